#include "terminal/app/Handoffs.h"

#include <unistd.h>

#include <cstdint>

#include "platform/desktop/PeerWindows.h"

namespace Updater {
void SetReportWindow(wxWindow*) {}
void NotifyLoginStarted() {}
} // namespace Updater

void FetchMainInstruments(const std::string&, const std::string&, const std::string&, bool) {}

namespace {
bool ValidHandle(int64_t handle) { return handle > 0 && handle <= INT32_MAX; }
} // namespace

bool IsOldWindowOnTop(int64_t handle) {
    int64_t answer = 0;
    return ValidHandle(handle) &&
           qm::SendPeerMessage(static_cast<int32_t>(handle), qm::PEER_QUERY_TOPMOST, 0, 0, nullptr, 0, 2000, &answer) &&
           answer == 1;
}

void CloseOldInstance(int64_t handle) {
    // The old window learns who asks from the channel; the process id goes along as wParam.
    if (ValidHandle(handle))
        qm::SendPeerMessage(static_cast<int32_t>(handle), qm::PEER_WM_CLOSE, static_cast<uint64_t>(::getpid()), 0,
                            nullptr, 0, 5000);
}
