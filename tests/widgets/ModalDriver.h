// Drives a modal window from inside its modal loop: every 50 ms the step
// runs on the shown window of the class until it reports done; after 5 s the window ends with
// the give-up code so that a run never hangs.
#pragma once
#include <functional>
#include <memory>

#include <wx/dialog.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

namespace wxtest {

template <class Dlg>
class ModalDriver {
public:
    ModalDriver(std::function<bool(Dlg&)> step, int giveUp = wxID_CANCEL) : m_step(std::move(step))
    {
        m_timer.Bind(wxEVT_TIMER, [this, giveUp](wxTimerEvent&) {
            Dlg* dlg = nullptr;
            for (wxWindow* w : wxTopLevelWindows)
                if (auto* d = dynamic_cast<Dlg*>(w))
                    if (d->IsShown()) dlg = d;
            if (!dlg || done) return;
            ++seen;
            if (++m_ticks > 100) {
                dlg->EndModal(giveUp);
                return;
            }
            done = m_step(*dlg);
        });
        m_timer.Start(50);
    }
    ~ModalDriver() { m_timer.Stop(); }
    bool done = false;
    int seen = 0;

private:
    std::function<bool(Dlg&)> m_step;
    wxTimer m_timer;
    int m_ticks = 0;
};

} // namespace wxtest
