/*
 * A one-second timer drives the bar: each Tick recomputes the clocks, polls the service for the
 * two link states and asks the top window for the layout, touching a control only when its text or
 * state changed. The exchange times are read once, in the constructor, and turned into an offset
 * against the tick counter, so the clocks then run without asking the service again. The set of
 * clocks is fixed there too, and a label's id decides its field, which PlaceControls relies on
 * after each change of size or widths. The last shown link states are kept per process, not per
 * bar. Clicks are mapped by position to the log dialog, the reconnect question or the link-status
 * dialog.
 */
#include "terminal/app/MyStatusBar.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/stattext.h>

#include "platform/win/Clock.h"
#include "terminal/shell/AuxDialogs.h"
#include "terminal/shell/CurrentService.h"
#include "terminal/app/LinkStatusDlg.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/trading/ServiceProxy.h"
#include "terminal/util/gui/CarrierEvent.h"
#include "terminal/util/gui/FontFaces.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/util/gui/ShellEvents.h"
#include "terminal/util/gui/TickingLabel.h"

namespace {

// PlaceControls starts a label 2 pixels inside its field, which leaves 2 pixels on the right as
// well.
constexpr int kClockWidth = 96;  // a clock field's 100 pixels less the margins
// The starting width of field 2 and also the least that ShowLayoutName gives it.
constexpr int kLayoutFieldWidth = 80;

// A label set again only when its text changes: each SetLabel measures and sizes it anew.
void SetChangedLabel(wxStaticTextBase* ctrl, const wxString& text) {
    if (ctrl->GetLabel() != text) ctrl->SetLabel(text);
}

// Indexed by the link state number, so the order is fixed: state 6, STATUS_CONNECTED, is the one
// that gives the filled star and counts as ready in LinkStateColour.
const char* const kStateKeys[8] = {"STATUS_DISCONNECTED", "STATUS_CONNECTING", "STATUS_LOGINING",
                                   "STATUS_LOGINFAILURE", "STATUS_TRADESETTLEMENTINFOCONFIRMING",
                                   "STATUS_TRADESETTLEMENTINFOCONFIRMFAILURE", "STATUS_CONNECTED",
                                   "STATUS_DISCONNECTING"};
// Indexed by the style number 0 to 3 that the top window returns to the layout query in Tick.
const char* const kStyleKeys[4] = {"STATUS_CLASSICS", "STATUS_SIMPLE", "STATUS_QUICK", "STATUS_STANDARD"};

// -1 differs from the 0 that Tick assumes without a service, so the first Tick sets the tooltip
// and colour in any case.
int g_lastQuote = -1, g_lastTrade = -1;

wxString Sprintf1(const wxString& format, const wxString& arg) {
    // The format was checked to take exactly one text.
    return wxString::Format(format, arg);
}

} // namespace

// An unknown state gives an empty string, not null, so the result can be used as text unchecked.
const char* LinkStateKey(int state) { return state >= 0 && state < 8 ? kStateKeys[state] : ""; }

wxString GetLinkStateText(int state, bool longForm) {
    if (state < 0 || state >= 8) return wxString();
    if (longForm) return LangText(kStateKeys[state]);
    return state == 6 ? wxString::FromUTF8("\xE2\x98\x85") : wxString::FromUTF8("\xE2\x98\x86");  // ★ ☆
}

wxColour LinkStateColour(int quoteState, int tradeState) {
    // Each comparison counts as 0 or 1: states 6 and 3 give 1 and so blue, 6 and 6 give 2 and so
    // green.
    const int ready = (quoteState == 6) + (tradeState == 6);
    return ready == 2 ? *wxGREEN : ready == 1 ? *wxBLUE : *wxBLACK;
}

// For example, 09:30:00 received at tick 5000500 gives the epoch second of 09:30:00 today minus
// 5000. At tick 5010500 ExchangeClockMoment adds 5010 and arrives at 09:30:10. Both ticks are cut
// to whole seconds separately, so the clock can be off by less than a second.
int64_t ExchangeClockBase(const std::string& timeText, int64_t answerTickMs, time_t now) {
    if (answerTickMs <= 0 || timeText == "--:--:--") return 0;
    struct tm t;
    localtime_r(&now, &t);
    // Eight characters are needed because two(6) reads positions 6 and 7.
    if (timeText.size() > 7) {
        // Reads two digits as a number, or -1 when either is no digit; the -1 makes the whole text
        // unusable below.
        auto two = [&](size_t at) {
            const char a = timeText[at], b = timeText[at + 1];
            return (a >= '0' && a <= '9' && b >= '0' && b <= '9') ? (a - '0') * 10 + (b - '0') : -1;
        };
        const int h = two(0), m = two(3), s = two(6);
        // Second 60 is let through for a leap second; mktime turns it into second 0 of the next
        // minute.
        if (h < 0 || m < 0 || s < 0 || h > 23 || m > 59 || s > 60) return 0;
        t.tm_hour = h;
        t.tm_min = m;
        t.tm_sec = s;
    }
    // Lets mktime find out itself whether daylight saving applies, as the hour may now differ from
    // the one localtime_r filled in.
    t.tm_isdst = -1;
    const time_t at = mktime(&t);
    return static_cast<int64_t>(at) - answerTickMs / 1000;
}

time_t ExchangeClockMoment(int64_t base, int64_t tickMs, time_t now) {
    return base != 0 ? static_cast<time_t>(tickMs / 1000 + base) : now;
}

// Makes the next Tick set the tooltip and colour again even if the states are the same.
void MyStatusBar::ResetLastStates() { g_lastQuote = g_lastTrade = -1; }

std::vector<std::string> MyStatusBar::ClockExchanges() {
    std::vector<std::string> out;
    CServiceProxy* svr = CurrentSvr();
    if (!svr) return out;
    std::vector<std::string> ids;
    svr->GetExchangeIDList(ids);
    for (const std::string& id : ids) {
        std::string text;
        // A zero return means no time is known yet; such an exchange gets neither a field nor a
        // clock.
        if (svr->GetExchangeTime(id, text) != 0) out.push_back(id);
    }
    return out;
}

MyStatusBar::MyStatusBar(wxWindow* mainWindow)
    : wxStatusBar(mainWindow, wxID_ANY, wxSTB_SIZEGRIP, "statusBar"), m_timer(this) {
    const std::vector<std::string> exchanges = ClockExchanges();
    // Fields: 0 and 1 status text, with 1 taking the remaining width, 2 layout name, 3 reconnect,
    // 4 link stars, and from 5 on one per clock.
    std::vector<int> widths = {100, -1, kLayoutFieldWidth, 80, 40};
    for (size_t i = 0; i < exchanges.size(); ++i) widths.push_back(100);
    SetFieldsCount(static_cast<int>(widths.size()), widths.data());
    wxFont bold = wxNORMAL_FONT->Bold();
    SetFont(bold);
    KeepDefaultLook(this);
    m_linkState = new wxStaticText(this, 200, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, "staticText");
    m_linkState->SetFont(bold);
    m_linkState->Bind(wxEVT_LEFT_DOWN, &MyStatusBar::OnStateTextClick, this);
    CServiceProxy* svr = CurrentSvr();
    for (size_t i = 0; i < exchanges.size(); ++i) {
        Clock c;
        // The width of its field and the height of a time: a new time each second is drawn in place.
        c.ctrl = new TickingLabel(this, 201 + static_cast<int>(i), wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                  "staticText");
        c.ctrl->SetFont(bold);
        c.ctrl->SetSize(wxSize(kClockWidth, c.ctrl->GetTextExtent("00:00:00").GetHeight()));
        // Red marks a clock without a usable exchange time, which shows the computer's time; it
        // turns light blue below once a base is found.
        c.ctrl->SetForegroundColour(*wxRED);
        if (svr) {
            c.ctrl->SetToolTip(qm::GbkToWx(CServiceProxy::ExchangeChineseName(exchanges[i])));
            std::string text;
            // The return value serves as the tick at which the time was received, on the same
            // counter that Tick reads.
            const int answer = svr->GetExchangeTime(exchanges[i], text);
            c.base = ExchangeClockBase(text, answer, std::time(nullptr));
            if (c.base != 0) c.ctrl->SetForegroundColour(wxColour(128, 128, 255));
        }
        m_clocks.push_back(c);
    }
    SetStatusText(LangText("RECONNECT"), 3);
    Bind(wxEVT_TIMER, &MyStatusBar::OnTimer, this, m_timer.GetId());
    Bind(wxEVT_LEFT_DOWN, &MyStatusBar::OnLeftDown, this);
    Bind(wxEVT_SIZE, &MyStatusBar::OnSizeBar, this);
    Bind(wxEVT_PAINT, &MyStatusBar::OnPaintBar, this);
    Bind(wxEVT_REFRESH_TEXTS, &MyStatusBar::OnRefreshTexts, this);
    m_timer.Start(1000, wxTIMER_CONTINUOUS);
    if (!LogDlgInstance()) CreateLogDlg(this);
    m_linkStatusDlg = new LinkStatusDlg(this);  // hidden until its first record and a press on the state
    PlaceControls();
}

MyStatusBar::~MyStatusBar() {
    // Stopped first, so that no Tick runs while the bar is being taken down.
    m_timer.Stop();
    DestroyLogDlg();
}

bool MyStatusBar::GetFieldRect(int field, wxRect& rect) const {
    // An index outside the bar yields an empty rectangle and false without reaching the base
    // class; PlaceControls and FieldActionAt depend on the false.
    if (field < 0 || field >= GetFieldsCount()) {
        rect = wxRect();
        return false;
    }
    if (!wxStatusBar::GetFieldRect(field, rect)) return false;
    // A bar narrower than its fixed fields leaves the stretching field less than no width: it
    // has no area, and refreshing a rectangle of negative width makes pixman complain.
    rect.width = std::max(0, rect.width);
    rect.height = std::max(0, rect.height);
    return true;
}

void MyStatusBar::Tick() {
    const time_t now = std::time(nullptr);
    // Read once, like now, so that the clocks of one step agree with each other.
    const int64_t tick = GetTickCount();
    for (Clock& c : m_clocks) {
        const time_t moment = ExchangeClockMoment(c.base, tick, now);
        struct tm t;
        localtime_r(&moment, &t);
        char text[64];
        std::strftime(text, sizeof(text), "%X", &t);
        SetChangedLabel(c.ctrl, wxString::FromUTF8(text));
    }
    // Without a service both links count as state 0, disconnected.
    int quote = 0, trade = 0;
    if (CServiceProxy* svr = CurrentSvr()) {
        int a = -1, b = -1;
        svr->GetServerConnectStatus(&a, &b);
        svr->GetTradeStatus(&quote, &trade);
    }
    SetChangedLabel(m_linkState, GetLinkStateText(quote, false) + " " + GetLinkStateText(trade, false));
    // The long texts and the colour are built only when the pair changes, not every second.
    if (quote != g_lastQuote || trade != g_lastTrade) {
        CfgMgr* cfg = CfgMgr::GetInstance();
        wxString tip;
        if (cfg) {
            tip = Sprintf1(qm::GbkToWx(cfg->GetTextWithFormatCheck("GUI_QUOTE", "%s")), GetLinkStateText(quote, true)) +
                  Sprintf1(qm::GbkToWx(cfg->GetTextWithFormatCheck("GUI_TRADE", "%s")), GetLinkStateText(trade, true));
        }
        m_linkState->SetToolTip(tip);
        m_linkState->SetForegroundColour(LinkStateColour(quote, trade));
        m_linkState->Refresh();
        g_lastQuote = quote;
        g_lastTrade = trade;
    }
    if (wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr) {
        CarrierEvent<wxString> query(wxEVT_QUERY_LAYOUT_INFO);
        // -1 stands for no answer: if no handler fills the event in, no style matches and the
        // field keeps its text. ProcessEvent returns after the handlers ran, so the answer can be
        // read right away.
        query.SetInt(-1);
        top->GetEventHandler()->ProcessEvent(query);
        const wxString* name = query.Copy();
        const int style = query.GetInt();
        if (name && !name->empty())
            ShowLayoutName(*name);
        else if (style >= 0 && style <= 3)
            ShowLayoutName(LangText(kStyleKeys[style]));
        // Kept for OnRefreshTexts, which must show the style in the new language without a query.
        m_lastLayoutStyle = style;
    }
}

void MyStatusBar::OnTimer(wxTimerEvent&) { Tick(); }

void MyStatusBar::OnPaintBar(wxPaintEvent& event) {
    // A hidden clock covers nothing, so its area stays in the region and is drawn by the bar.
    wxRegion rest(GetUpdateRegion());
    for (const Clock& c : m_clocks)
        if (c.ctrl->IsShown()) rest.Subtract(c.ctrl->GetRect());
    if (!rest.IsEmpty()) event.Skip();  // else nothing of the bar's own: GTK needs no paint DC
}

int MyStatusBar::FieldActionAt(int x) const {
    wxRect f1, f3;
    if (!GetFieldRect(1, f1) || !GetFieldRect(3, f3)) return 0;
    // The log area starts at the left edge, so field 0 belongs to it. The last pixel of a field is
    // left out: a reconnect field at 500 with width 80 reacts from 500 to 578.
    if (x >= 0 && x < f1.x + f1.width - 1) return 1;
    if (x >= f3.x && x < f3.x + f3.width - 1) return 3;
    return 0;
}

void MyStatusBar::OnLeftDown(wxMouseEvent& event) {
    // A press on the link-state text that reaches the bar itself (a GTK label has no window).
    if (m_linkState && m_linkState->GetRect().Contains(event.GetPosition())) {
        OnStateTextClick(event);
        return;
    }
    switch (FieldActionAt(event.GetX())) {
    case 1:
        if (!LogDlgInstance()) CreateLogDlg(this);
        if (ILogDialog* dlg = LogDlgInstance()) dlg->ShowDialog();
        break;
    case 3:
        // The service is looked up after the answer, so a pointer is not held while the box is
        // open.
        if (ShowModalBoxByKey("RECONNECT_SERVER", "USERLOGINDLG_INFORMATION", wxYES_NO) == wxYES)
            if (CServiceProxy* svr = CurrentSvr()) svr->ReLogin();
        break;
    default: break;
    }
}

void MyStatusBar::PlaceControls() {
    // Id 200 is the link-state label and goes to field 4, 201 is the first clock and goes to field
    // 5, hence the 196. Labels are centred vertically: 16 pixels high in a field of 24 leaves 4
    // above.
    for (int k = 200; k <= 200 + static_cast<int>(m_clocks.size()); ++k) {
        wxWindow* ctrl = FindWindow(k);
        wxRect field;
        if (!ctrl || !GetFieldRect(k - 196, field)) continue;
        ctrl->Move(field.x + 2, field.y + (field.height - ctrl->GetSize().GetHeight()) / 2);
    }
}

void MyStatusBar::OnSizeBar(wxSizeEvent& event) {
    PlaceControls();
    // Passes the event on, so that the status bar's own size handling still runs.
    event.Skip();
}

void MyStatusBar::OnRefreshTexts(wxCommandEvent&) {
    SetStatusText(LangText("RECONNECT"), 3);
    if (m_linkStatusDlg) m_linkStatusDlg->RefreshTexts();
    // Forgetting the shown name gets past the early return in ShowLayoutName; a layout with its
    // own name is written again by the next Tick.
    m_layoutName.clear();
    if (m_lastLayoutStyle >= 0 && m_lastLayoutStyle <= 3) ShowLayoutName(LangText(kStyleKeys[m_lastLayoutStyle]));
}

void MyStatusBar::ShowLayoutName(const wxString& name) {
    // Tick calls this every second; an unchanged name costs no measuring.
    if (name == m_layoutName) return;
    m_layoutName = name;
    // The field keeps its 80 pixels unless the name needs more in the bar's font.
    const int need = std::max(kLayoutFieldWidth, GetTextExtent(name).x + 12);
    if (need != GetStatusWidth(2)) {
        std::vector<int> widths(GetFieldsCount());
        // The widths are read back as they were set, so the -1 of field 1 survives and it goes on
        // stretching.
        for (size_t i = 0; i < widths.size(); ++i) widths[i] = GetStatusWidth(static_cast<int>(i));
        widths[2] = need;
        SetStatusWidths(static_cast<int>(widths.size()), widths.data());
        PlaceControls();
    }
    SetStatusText(name, 2);
}

void MyStatusBar::OnStateTextClick(wxMouseEvent&) {
    // Nothing opens until the dialog has a status to show.
    if (m_linkStatusDlg && m_linkStatusDlg->HasStatus()) m_linkStatusDlg->Show();
}

MainTaskBarIcon::MainTaskBarIcon(wxFrame* mainWindow) : m_mainWindow(mainWindow) {
    Bind(wxEVT_TASKBAR_LEFT_DOWN, &MainTaskBarIcon::OnIconClick, this);
    Bind(wxEVT_TASKBAR_RIGHT_DOWN, &MainTaskBarIcon::OnIconClick, this);
}

// Either mouse button brings the window back at its normal size, neither minimised nor maximised,
// and the icon then goes away.
void MainTaskBarIcon::OnIconClick(wxTaskBarIconEvent&) {
    if (m_mainWindow) {
        m_mainWindow->Show();
        m_mainWindow->Iconize(false);
        m_mainWindow->Maximize(false);
    }
    RemoveIcon();
}
