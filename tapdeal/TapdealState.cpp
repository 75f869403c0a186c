/*
 * Holds the process-wide state and routes messages between the windows and the terminal link. A
 * sender takes an id from NextRequestId, registers its window under it and calls SendToTerminal;
 * FindRequestWindow later leads from the id back to the window until the entry is forgotten. The
 * request map is touched only under the window-list mutex, while the link is an atomic pointer
 * that can be read without it. Tracing is decided once per process.
 */
#include "tapdeal/TapdealState.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "hookline/Hookline.h"

namespace tapdeal {

namespace {
std::atomic<Hookline*> g_link{nullptr};
// A plain counter without a lock, so ids may be taken on one thread only.
int32_t g_requestId = 0;
} // namespace

bool g_bInstrumentsLoaded = false;

Hookline* Link() { return g_link.load(); }
void SetLink(Hookline* link) { g_link = link; }
int32_t NextRequestId() { return ++g_requestId; }

namespace {
bool Tracing() {
    // The environment is read at the first call; setting the variable later changes nothing.
    static const bool on = std::getenv("TAPDEAL_TRACE") != nullptr;
    return on;
}
} // namespace

bool SendToTerminal(uint16_t command, const void* payload, int length, int32_t requestId) {
    // Loaded once, so the null check and the send use the same pointer even if SetLink runs in
    // between.
    Hookline* link = Link();
    if (!link) return false;
    if (Tracing()) std::fprintf(stderr, "Tapdeal: sent 0x%04X id %d, %d bytes\n", command, requestId, length);
    return link->Send(command, payload, length, requestId);
}

void TraceReceived(int command, int status, int length, int32_t requestId) {
    if (Tracing())
        std::fprintf(stderr, "Tapdeal: got 0x%04X status %d id %d, %d bytes\n", command, status, requestId, length);
}

void TraceRightClick(int row, int col, bool armed, int pending, bool marked) {
    if (Tracing())
        std::fprintf(stderr, "Tapdeal: right click row %d column %d, armed %d, working %d, cancel sent %d\n", row, col,
                     armed ? 1 : 0, pending, marked ? 1 : 0);
}

void TraceShown(const std::string& text) {
    if (Tracing()) std::fprintf(stderr, "Tapdeal: %s\n", text.c_str());
}

ProcessState& State() {
    static ProcessState s;
    return s;
}

void RegisterRequest(int32_t requestId, CTapdealDialog* window) {
    std::lock_guard<std::recursive_mutex> g(State().windowListMutex);
    std::map<int32_t, CTapdealDialog*>& requests = State().requests;
    // The map is ordered by id, so its first entry is the oldest. With 4096 open requests, adding
    // id 4097 drops id 1.
    requests[requestId] = window;
    // Some requests are never answered (subscriptions, orders): the oldest go, ids only grow.
    while (requests.size() > kMaxOpenRequests) requests.erase(requests.begin());
}

// Null for an id that was never registered, was forgotten or was pushed out by newer ones, so
// callers have to expect it.
CTapdealDialog* FindRequestWindow(int32_t requestId) {
    std::lock_guard<std::recursive_mutex> g(State().windowListMutex);
    auto it = State().requests.find(requestId);
    return it == State().requests.end() ? nullptr : it->second;
}

void ForgetRequest(int32_t requestId) {
    std::lock_guard<std::recursive_mutex> g(State().windowListMutex);
    State().requests.erase(requestId);
}

// Has to run before the window is destroyed, or the map would keep handing out a dead pointer.
void ForgetWindowRequests(CTapdealDialog* window) {
    std::lock_guard<std::recursive_mutex> g(State().windowListMutex);
    for (auto it = State().requests.begin(); it != State().requests.end();)
        it = it->second == window ? State().requests.erase(it) : std::next(it);
}

// Leaves the link as it is; a test that set one has to clear it itself.
void ResetStateForTest() {
    ProcessState& s = State();
    std::lock_guard<std::recursive_mutex> g(s.windowListMutex);
    s.hostWindow = 0;
    s.windows.clear();
    s.requests.clear();
    s.exchangeIds.clear();
    s.instrumentIds.clear();
    s.productExchange.clear();
    s.productText.clear();
    s.colorStyle = 1;
    s.colorScheme = TapdealColorScheme{};
    // Set apart because InitColorScheme1 does not write entry 0.
    s.colorScheme.entries[0] = 1;
    InitColorScheme1(s.colorScheme);
    s.dlgWidth = s.dlgHeight = 0;
    s.terminalGone = false;
    s.delistedIds.clear();
    g_bInstrumentsLoaded = false;
    g_requestId = 0;
}

} // namespace tapdeal
