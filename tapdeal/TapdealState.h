// Tapdeal's process-wide state: the link with the terminal, the request counter, the open
// one-click windows, the request map and the reference data of the start-up conversation.
// Everything but the link pointer is used on the GUI thread; the window-list mutex (recursive)
// guards the window set, the request map and the stores while they change.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "tapdeal/TapdealSettings.h"

class Hookline;
class CTapdealDialog;

namespace tapdeal {

// The link (null before the frame exists and after exit; a test may put a double there).
Hookline* Link();
void SetLink(Hookline* link);
// The next request id (first 1).
int32_t NextRequestId();
// Sends through the link; false without one. With TAPDEAL_TRACE set in the environment every
// message sent and received is written to stderr ("Tapdeal: sent 0x3005 id 1, 0 bytes").
bool SendToTerminal(uint16_t command, const void* payload, int length, int32_t requestId);
void TraceReceived(int command, int status, int length, int32_t requestId);
// A ladder right click and what it found there, traced like the messages.
void TraceRightClick(int row, int col, bool armed, int pending, bool marked);
// A line of what a window shows, traced like the messages ("Tapdeal: " and the text).
void TraceShown(const std::string& text);

struct ProcessState {
    int32_t hostWindow = 0;
    std::set<CTapdealDialog*> windows;
    std::map<int32_t, CTapdealDialog*> requests;
    std::recursive_mutex windowListMutex;
    std::recursive_mutex requestMapMutex;
    std::set<std::string> exchangeIds;
    std::set<std::string> instrumentIds;
    std::map<std::string, std::string> productExchange;
    std::string productText;
    int colorStyle = 1;
    TapdealColorScheme colorScheme{};
    int dlgWidth = 0;
    int dlgHeight = 0;
    // The terminal's process has ended: nothing reaches it any more and the program closes.
    bool terminalGone = false;
    // The contracts the lists of a new trading day no longer hold (until a day lists them again).
    std::set<std::string> delistedIds;
};
ProcessState& State();
extern bool g_bInstrumentsLoaded;

// The requests kept waiting for their answers at most.
constexpr size_t kMaxOpenRequests = 4096;
void RegisterRequest(int32_t requestId, CTapdealDialog* window);
CTapdealDialog* FindRequestWindow(int32_t requestId);
// Forgets a handled request, and every request of a window that closes.
void ForgetRequest(int32_t requestId);
void ForgetWindowRequests(CTapdealDialog* window);

// Tests: the state as at start-up.
void ResetStateForTest();

} // namespace tapdeal
