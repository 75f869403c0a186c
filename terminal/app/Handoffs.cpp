#include "terminal/app/Handoffs.h"

namespace Updater {
void SetReportWindow(wxWindow*) {}
void NotifyLoginStarted() {}
} // namespace Updater

void FetchMainInstruments(const std::string&, const std::string&, const std::string&, bool) {}

bool IsOldWindowOnTop(int64_t) { return false; }
void CloseOldInstance(int64_t) {}
