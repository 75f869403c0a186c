// The prompt without title bar that shows a lost front connection; its dots cycle every half
// second and it hides itself once the trading service has settled (ready or logged out). Its
// timer runs only while it is shown: hidden, a tick has nothing to do.
#pragma once
#include <functional>

#include <wx/dialog.h>
#include <wx/timer.h>

class TickingLabel;

class DisConnPromptDlg : public wxDialog {
public:
    // The trade status source: 0 not logged in, 1 logging in, 2 login failed, 3 ready, 4 other.
    using StatusSource = std::function<int()>;

    explicit DisConnPromptDlg(wxWindow* mainWindow);
    ~DisConnPromptDlg() override;

    bool Show(bool show = true) override;
    void OnTimer(wxTimerEvent& event);
    void OnLeftDown(wxMouseEvent& event);

    // One tick of the timer (the tests drive it instead of the timer).
    void Tick();
    void SetStatusSource(StatusSource source) { m_status = std::move(source); }
    void StopTimer() {
        m_timed = false;
        m_timer.Stop();
    }
    bool TimerRunning() const { return m_timer.IsRunning(); }
    int Counter() const { return m_counter; }
    wxString MessageText() const;

private:
    void OnMotion(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void BindDrag(wxWindow* w);

    TickingLabel* m_text = nullptr;
    wxTimer m_timer;
    bool m_timed = true;
    int m_counter = 0;
    int m_lastState = 0;
    wxWindow* m_mainWindow = nullptr;
    StatusSource m_status;
    bool m_dragging = false;
    wxPoint m_dragOffset;
};
