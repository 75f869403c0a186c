// The main window's status bar (newest log entry, layout name, reconnect field, the two link
// stars, one clock per exchange whose time is known) and its notification-area icon.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include <wx/colour.h>
#include <wx/statusbr.h>
#include <wx/taskbar.h>
#include <wx/timer.h>

class wxStaticText;
class wxStaticTextBase;
class wxFrame;

// The link-state text: the long form is the language text of the state's key; the short form
// is "☆" or "★"; any other state gives empty texts.
const char* LinkStateKey(int state);
wxString GetLinkStateText(int state, bool longForm);
// The stars' colour: green with both links ready, blue with one, black otherwise.
wxColour LinkStateColour(int quoteState, int tradeState);
// The clock base of an exchange time text received at answerTickMs: that time of the day of
// `now` (local time) in seconds since the epoch minus answerTickMs / 1000; a text of 7 characters
// or fewer takes the current time of day; 0 when there is no usable time (no answer,
// "--:--:--", digits missing or out of range).
int64_t ExchangeClockBase(const std::string& timeText, int64_t answerTickMs, time_t now);
// The clock's moment: tick / 1000 + base; the computer's time when base is 0.
time_t ExchangeClockMoment(int64_t base, int64_t tickMs, time_t now);

class LinkStatusDlg;

class MyStatusBar : public wxStatusBar {
public:
    explicit MyStatusBar(wxWindow* mainWindow);
    ~MyStatusBar() override;

    bool GetFieldRect(int field, wxRect& rect) const override;
    // One timer step (also called by tests).
    void Tick();
    // What a left click at x in the bar does: 1 the log dialog, 3 the reconnect question, 0 nothing.
    int FieldActionAt(int x) const;

    wxStaticText* LinkStateCtrl() const { return m_linkState; }
    LinkStatusDlg* GetLinkStatusDlg() const { return m_linkStatusDlg; }
    size_t ClockCount() const { return m_clocks.size(); }
    wxStaticTextBase* ClockCtrl(size_t i) const { return m_clocks[i].ctrl; }
    int64_t ClockBase(size_t i) const { return m_clocks[i].base; }

    // The layout's name in its field, which widens when the name needs it.
    void ShowLayoutName(const wxString& name);

    // The last shown link-state pair of the process (-1, -1 at start).
    static void ResetLastStates();

private:
    struct Clock {
        int64_t base = 0;
        wxStaticTextBase* ctrl = nullptr;
    };
    static std::vector<std::string> ClockExchanges();
    void OnTimer(wxTimerEvent& event);
    // The clocks' new times repaint the bar under them too: the bar's fields are drawn only
    // for an area that is not all under clocks.
    void OnPaintBar(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnSizeBar(wxSizeEvent& event);
    void OnRefreshTexts(wxCommandEvent& event);
    void OnStateTextClick(wxMouseEvent& event);
    void PlaceControls();

    int m_lastLayoutStyle = -1;
    wxString m_layoutName;  // shown in field 2, measured when it changes
    std::vector<Clock> m_clocks;
    wxStaticText* m_linkState = nullptr;
    LinkStatusDlg* m_linkStatusDlg = nullptr;  // a child window: destroyed with the bar
    wxTimer m_timer;
};

class MainTaskBarIcon : public wxTaskBarIcon {
public:
    explicit MainTaskBarIcon(wxFrame* mainWindow);
    void OnIconClick(wxTaskBarIconEvent& event);

private:
    wxFrame* m_mainWindow;
};
