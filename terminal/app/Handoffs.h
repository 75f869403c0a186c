// Hand-offs of the start-up to the updater, the main-instrument download and the restart of a
// running instance.
#pragma once
#include <cstdint>
#include <string>

class wxWindow;

namespace Updater {
// Creates the process-wide updater (reads "AutoUpdate.xml") and starts it when that names a
// server and a port.
void Create();
// Stops and deletes it; nothing when there is none.
void Destroy();
// The window the updater asks to close (GUI thread).
void SetReportWindow(wxWindow* window);
// A login has begun.
void NotifyLoginStarted();
// GUI thread: asks the report window to close as the updater asks it (a modal dialog ends as
// cancelled; another window gets wxEVT_UPDATER_CLOSE_REQUEST, or is closed by force when it
// does not handle it). False when there is no live window.
bool CloseReportWindow();
} // namespace Updater

// The monitoring-centre pages of the trader callbacks open in web pop-up windows, which carry
// the application's icon (GUI thread).
void RegisterWebPopups();
// Ends the web pop-up windows and the trader callbacks' use of them.
void StopWebPopups();

// The address of the brokerage's main-instrument page: platform.xml, MainInstruments/Url
// (empty when not configured).
std::string MainInstrumentsUrl();

// Restart: whether the replaced instance's main window stays on top, and asking it to close,
// over the per-user channel (the handle is the old window's channel handle).
bool IsOldWindowOnTop(int64_t handle);
void CloseOldInstance(int64_t handle);
