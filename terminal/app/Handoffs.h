// Hand-offs to parts of the shell that come later: the updater, the main-instrument download
// and the restart of a running instance. Each does nothing until its part is there.
#pragma once
#include <cstdint>
#include <string>

class wxWindow;

namespace Updater {
// The window the updater reports to.
void SetReportWindow(wxWindow* window);
// A login has begun.
void NotifyLoginStarted();
} // namespace Updater

// Main-instrument refresh of the instrument groups.
void FetchMainInstruments(const std::string& url, const std::string& groupFile, const std::string& backupFile,
                          bool force);

// Restart: whether the replaced instance's main window stays on top, and asking it to close,
// over the per-user channel (the handle is the old window's channel handle).
bool IsOldWindowOnTop(int64_t handle);
void CloseOldInstance(int64_t handle);
