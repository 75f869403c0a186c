/*
 * Feeds the automatic lock and the key interceptor from one toolkit event filter. While installed,
 * it stamps g_lastInput on key presses, mouse buttons, motion and wheel, and offers char-hook
 * events to g_interceptor. An interceptor set without the filter is stored but gets no keys.
 */
#include "platform/desktop/InputActivity.h"

#include <atomic>
#include <memory>

#include <wx/app.h>
#include <wx/event.h>
#include <wx/eventfilter.h>

#include "platform/win/Clock.h"

namespace qm {
namespace {

std::atomic<uint32_t> g_lastInput{0};
std::function<bool(const wxKeyEvent&)> g_interceptor;
bool g_intercepting = false;

class ActivityFilter : public wxEventFilter {
public:
    int FilterEvent(wxEvent& event) override {
        const wxEventType t = event.GetEventType();
        if (t == wxEVT_KEY_DOWN || t == wxEVT_LEFT_DOWN || t == wxEVT_RIGHT_DOWN || t == wxEVT_MIDDLE_DOWN ||
            t == wxEVT_LEFT_UP || t == wxEVT_RIGHT_UP || t == wxEVT_MOTION || t == wxEVT_MOUSEWHEEL)
            g_lastInput.store(GetTickCount());
        if (t == wxEVT_CHAR_HOOK && g_interceptor && !g_intercepting) {
            // The interceptor may send events of its own; they pass unhooked.
            g_intercepting = true;
            // Runs a copy, so an interceptor that replaces or clears itself through
            // SetKeyInterceptor does not destroy the function it is running in.
            std::function<bool(const wxKeyEvent&)> interceptor = g_interceptor;
            const bool swallowed = interceptor(static_cast<const wxKeyEvent&>(event));
            g_intercepting = false;
            if (swallowed) return Event_Processed;
        }
        return Event_Skip;
    }
};

std::unique_ptr<ActivityFilter> g_filter;

} // namespace

uint32_t LastInputTick() { return g_lastInput.load(); }
void SetLastInputTick(uint32_t tick) { g_lastInput.store(tick); }

void InstallInputActivityFilter() {
    if (g_filter) return;
    // The quiet spell of the automatic lock starts with the program, not at tick 0.
    uint32_t none = 0;
    // Replaces only 0, so a tick stored earlier through SetLastInputTick is kept.
    g_lastInput.compare_exchange_strong(none, GetTickCount());
    g_filter.reset(new ActivityFilter);
    wxEvtHandler::AddFilter(g_filter.get());
}

void RemoveInputActivityFilter() {
    if (!g_filter) return;
    // Unlinked before it is destroyed, since the toolkit's list holds a bare pointer.
    wxEvtHandler::RemoveFilter(g_filter.get());
    g_filter.reset();
}

void SetKeyInterceptor(std::function<bool(const wxKeyEvent&)> interceptor) { g_interceptor = std::move(interceptor); }
bool HasKeyInterceptor() { return static_cast<bool>(g_interceptor); }

bool AutoLockDue(uint32_t now, uint32_t lastInput, uint32_t lockSeconds, bool shown, bool inTray) {
    if (!shown && !inTray) return false;
    // Unsigned subtraction survives the wrap: now 500 and lastInput 4294966796 give 1000 ms, 1
    // second. Part seconds are dropped, so 59999 ms does not reach 60.
    return static_cast<uint32_t>(now - lastInput) / 1000u >= lockSeconds;
}

} // namespace qm
