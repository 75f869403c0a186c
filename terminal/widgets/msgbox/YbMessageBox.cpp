/*
 * Builds the confirmation boxes with a tick box that switches the question off in the settings,
 * and converts orders to local ones on request. Flags, setting kind, title and text are filled in
 * first; Show then rebuilds the controls from them through LayOut. The plain box only returns an
 * id, while the extended one calls the services to convert an order or report a cancel, then
 * destroys itself when modeless. Services, modal hook and cascade offset are shared by all boxes,
 * and the first two may be unset.
 */
#include "terminal/widgets/msgbox/YbMessageBox.h"

#include <algorithm>
#include <cstring>

#include <wx/accel.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/settings.h>
#include <wx/stattext.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/util/WriteLog.h"
#include "terminal/util/gui/GbkText.h"

namespace {

// Not owned. Null means conversions count as failed and nothing is beeped or posted.
IYbMessageBoxServices* g_services = nullptr;
ModalDialogHook g_modalHook;
int g_cascade = 0;

struct ButtonSpec {
    int flag, id;
    const char* key;
    char letter;
    bool focus;
};
// Listed in the order the buttons stand from left to right. The letter is the shortcut key, in
// upper and lower case.
const ButtonSpec kButtons[] = {
    {YBMB_YES, wxID_YES, "ID_BUTTON_YES", 'Y', true},
    {YBMB_NO, wxID_NO, "ID_BUTTON_NO", 'N', false},
    {YBMB_OK, wxID_OK, "ID_BUTTON_OK", 'O', true},
    {YBMB_CANCEL, wxID_CANCEL, "ID_BUTTON_CANCEL", 'C', false},
};

std::string Gbk(const wxString& s) { return qm::WxToGbk(s); }

void CreateBox(wxDialog* box, wxWindow* parent)
{
    box->Create(parent, wxID_ANY, wxString(), wxDefaultPosition, wxSize(50, 50),
                wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "dialog");
    int caption = wxSystemSettings::GetMetric(wxSYS_CAPTION_Y, box);
    if (caption < 0) caption = 26;  // no window manager: nothing to make up for
    const wxSize size = box->GetSize();
    // Makes up for captions other than 26 pixels high: with 30 the box grows by 4.
    box->SetSize(size.x, size.y + caption - 26);
    CWriteLog log;
    CWriteLog::WriteLog(&log, "wxDialog:Create", 2, "[%s][%d]:HWND=[%08X],ID=[%d]", "YbMessageBox.cpp", __LINE__,
                        (unsigned)(uintptr_t)box->GetHandle(), box->GetId());
}

// Lays a box out; the left edge of the first button.
int LayOut(wxDialog* box, const wxString& title, const wxString& text, int flags, const char* checkKey, int checkLeft,
           int checkWidth)
{
    // Show can run more than once, so the controls of the last layout go first; a tick set there
    // is lost with them.
    box->DestroyChildren();
    box->SetBackgroundColour(*wxWHITE);
    box->SetTitle(title);
    wxStaticText* label =
        new wxStaticText(box, YBMB_ID_TEXT, text, wxPoint(20, 20), wxDefaultSize, 0, "staticText");
    label->Hide();
    const wxSize nonClient = box->GetSize() - box->GetClientSize();
    const wxSize ls = label->GetSize();
    // 40 leaves 20 pixels on each side; 80 leaves 20 above and 60 below for the buttons. A 300 by
    // 40 text gets a 340 by 120 client area.
    box->SetSize(std::max(nonClient.x + ls.x + 40, 250), nonClient.y + ls.y + 80);
    const wxSize cs = box->GetClientSize();
    label->Move(20, 20);
    int n = 0;
    for (const auto& b : kButtons) n += (flags & b.flag) ? 1 : 0;
    // Each button takes 60 pixels and a gap of 5. In a 340 wide client area two buttons start at
    // 205 and 270, and the last ends 10 before the edge.
    const int x0 = cs.x - 65 * n - 5;
    int x = x0;
    std::vector<wxAcceleratorEntry> keys;
    for (const auto& b : kButtons) {
        if (!(flags & b.flag)) continue;
        wxButton* button =
            new wxButton(box, b.id, YbText(b.key), wxPoint(x, cs.y - 36), wxSize(60, 26), 0, wxDefaultValidator, "button");
        if (b.focus) button->SetFocus();
        // Accelerators arrive as wxEVT_MENU with the button's id, which is why the boxes bind
        // OnButton to that event too.
        keys.emplace_back(wxACCEL_NORMAL, (int)b.letter, b.id);
        keys.emplace_back(wxACCEL_NORMAL, (int)b.letter + ('a' - 'A'), b.id);
        x += 65;
    }
    box->SetAcceleratorTable(wxAcceleratorTable((int)keys.size(), keys.data()));
    new wxCheckBox(box, YBMB_ID_CHECK, YbText(checkKey), wxPoint(x0 - checkLeft, cs.y - 30), wxSize(checkWidth, 16), 0,
                   wxDefaultValidator, "check");
    label->Show();
    return x0;
}

wxString CountdownText(unsigned seconds)
{
    CfgMgr* cfg = CfgMgr::GetInstance();
    const std::string format = cfg ? cfg->GetTextWithFormatCheck("CONDS2L_OverBoundFail_DLG_TIMEMSG", "%u") : "%u";
    // The translated text is the format itself, so it must take exactly one unsigned argument.
    return wxString::Format(qm::LanguageTextToWx(format), seconds);
}

bool IsAnswer(int id) { return id == wxID_OK || id == wxID_CANCEL || id == wxID_YES || id == wxID_NO; }

bool Ticked(wxDialog* box)
{
    wxCheckBox* check = dynamic_cast<wxCheckBox*>(box->FindWindow(YBMB_ID_CHECK));
    return check && check->GetValue();
}

void SwitchOff(CfgValue<bool>& setting)
{
    if (setting.value) setting.Set(false);
}

// Switches off the confirmation of a setting kind.
void SwitchOffSetting(int kind)
{
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (!cfg) return;
    switch (kind) {
    case YBMB_KIND_ORDER_CONFIRM:
        if (OrderCfg* o = cfg->GetOrderCfg()) SwitchOff(o->bOrderConfirm);
        break;
    // This setting is handed out as a copy, so the change has to be written back; the other kinds
    // are changed through a pointer.
    case YBMB_KIND_CANCEL_CONFIRM: {
        CancelOrderCfg c;
        if (cfg->GetCancelOrderCfg(&c)) {
            SwitchOff(c.bCancelConfirm);
            cfg->SetCancelOrderCfg(&c);
        }
        break;
    }
    case YBMB_KIND_DEL_INSTRUMENT:
        if (MainWindowCfg* m = cfg->GetMainWindowCfg()) SwitchOff(m->DelInstrumentWarning);
        break;
    case YBMB_KIND_REACH_UPPER_LIMIT:
        if (OrderCfg* o = cfg->GetOrderCfg()) SwitchOff(o->bReachUpperLimitDlg);
        break;
    default: break;
    }
}

// An order setting, or true without a configuration.
bool OrderSetting(CfgValue<bool> OrderCfg::*field)
{
    CfgMgr* cfg = CfgMgr::GetInstance();
    OrderCfg* o = cfg ? cfg->GetOrderCfg() : nullptr;
    return !o || (o->*field).value;
}

} // namespace

void SetYbMessageBoxServices(IYbMessageBoxServices* services) { g_services = services; }
void SetModalBoxHook(ModalDialogHook hook) { g_modalHook = std::move(hook); }

void ArmModalBoxHook(wxDialog* box)
{
    // CallAfter queues the hook until events are processed again, which for a modal box is inside
    // its loop, when it is up. So this has to be called before wxDialog::ShowModal.
    if (g_modalHook) box->CallAfter([box] { g_modalHook(*box); });
}

wxString YbText(const char* key)
{
    CfgMgr* cfg = CfgMgr::GetInstance();
    return qm::LanguageTextToWx(cfg ? cfg->GetText(key) : std::string(key));
}

// ---------------------------------------------------------------------------------------------

CYbMessageBox::CYbMessageBox(wxWindow* parent)
{
    CreateBox(this, parent);
    Bind(wxEVT_BUTTON, &CYbMessageBox::OnButton, this);
    Bind(wxEVT_MENU, &CYbMessageBox::OnButton, this);  // letter shortcuts
    Bind(wxEVT_CLOSE_WINDOW, &CYbMessageBox::OnClose, this);
}

void CYbMessageBox::SetYesNoMessage(int kind, const wxString& title, const wxString& text)
{
    m_ButtonFlags = YBMB_YES | YBMB_NO;
    m_SettingKind = kind;
    m_Title = title;
    m_Text = text;
}

bool CYbMessageBox::Show(bool show)
{
    if (show) {
        // wxDialog::ShowModal calls Show too, so a modal box is laid out here as well.
        LayOut(this, m_Title, m_Text, m_ButtonFlags, "ID_CONFIRMDLG_CONFIG", 100, 90);
        Centre(wxBOTH);
    }
    return wxDialog::Show(show);
}

int CYbMessageBox::ShowModal()
{
    ArmModalBoxHook(this);
    return wxDialog::ShowModal();
}

void CYbMessageBox::OnButton(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (!IsAnswer(id)) {
        event.Skip();
        return;
    }
    // A tick counts only with Yes or OK; answering No keeps the question.
    if (Ticked(this) && (id == wxID_OK || id == wxID_YES)) SwitchOffSetting(m_SettingKind);
    if (IsModal()) EndModal(id);
    else Hide();
}

// Closing answers cancel even when the box has only Yes and No.
void CYbMessageBox::OnClose(wxCloseEvent&)
{
    if (IsModal()) EndModal(wxID_CANCEL);
    else Hide();
}

// ---------------------------------------------------------------------------------------------

CYbMessageBoxEx::CYbMessageBoxEx(wxWindow* parent) : m_Timer(this)
{
    // The order is a plain C struct; the zeroes stay when the caller has none to copy in.
    std::memset(&m_InputOrder, 0, sizeof(m_InputOrder));
    CreateBox(this, parent);
    Bind(wxEVT_BUTTON, &CYbMessageBoxEx::OnButton, this);
    Bind(wxEVT_MENU, &CYbMessageBoxEx::OnButton, this);
    Bind(wxEVT_CLOSE_WINDOW, &CYbMessageBoxEx::OnClose, this);
    Bind(wxEVT_TIMER, &CYbMessageBoxEx::OnTimer, this);
}

void CYbMessageBoxEx::ResetCascade() { g_cascade = 0; }

bool CYbMessageBoxEx::Show(bool show)
{
    if (show) {
        LayOut(this, m_Title, m_Text, m_ButtonFlags, "CONDS2L_OverBoundFail_DLG_CHECKMSG", 130, 120);
        const int ch = GetClientSize().y;
        // Made after LayOut, which destroys the earlier children.
        wxStaticText* countdown = new wxStaticText(this, YBMB_ID_COUNTDOWN, CountdownText(m_CountdownSeconds),
                                                   wxPoint(10, ch - 30), wxSize(72, 16), 0, "staticText");
        countdown->Hide();
        // Steps each shown box 32 pixels down and right: after a reset the tenth lies at 320 and
        // the eleventh starts over at 0.
        g_cascade += 32;
        if (g_cascade > 320) g_cascade = 0;
        Move(g_cascade, g_cascade);
    }
    return wxDialog::Show(show);
}

void CYbMessageBoxEx::ReportCancel()
{
    if (g_services && g_services->TradeInfoDlgExists())
        g_services->PostTradeInfo(Gbk(YbText("CONDS2L_OverBoundFail_LOGCANCEL_TITLE")),
                                  Gbk(YbText("CONDS2L_OverBoundFail_LOG_MANUALCANCEL")));
}

void CYbMessageBoxEx::Finish(int id)
{
    // Destroy is deferred, so further events can still reach the box. The flag keeps them from
    // converting or reporting a second time.
    m_Answered = true;
    if (IsModal()) EndModal(id);
    else Destroy();
}

void CYbMessageBoxEx::OnButton(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (!IsAnswer(id)) {
        event.Skip();
        return;
    }
    if (m_Answered) return;
    if (Ticked(this) && (id == wxID_OK || id == wxID_YES)) SwitchOffSetting(m_SettingKind);
    m_Timer.Stop();
    if (id == wxID_OK || id == wxID_YES) ConvertOrder(false);
    else ReportCancel();
    Finish(id);
}

void CYbMessageBoxEx::OnClose(wxCloseEvent&)
{
    if (m_Answered) return;
    ReportCancel();
    m_Timer.Stop();
    Finish(wxID_CANCEL);
}

void CYbMessageBoxEx::OnTimer(wxTimerEvent&)
{
    // Nothing arms the countdown; this is what it does when armed.
    if (m_Answered) return;
    // From 2, two ticks show 1 and 0, and the third converts the order.
    if (m_CountdownSeconds > 0) {
        --m_CountdownSeconds;
        if (wxWindow* label = FindWindow(YBMB_ID_COUNTDOWN)) label->SetLabel(CountdownText(m_CountdownSeconds));
        return;
    }
    m_Timer.Stop();
    ConvertOrder(false);
    Finish(wxID_YES);
}

int CYbMessageBoxEx::ConvertOrder(bool automatic)
{
    bool ok = false;
    // Legs count from 1 here and from 0 in the service; leg 0 selects converting the stored order
    // instead.
    if (m_Leg != 0) {
        ok = g_services && g_services->ConvertPLDetailLegToLocal(m_PLDetailID, m_Leg - 1) != 0;
    } else {
        ok = g_services && g_services->ConvertServCondToLocal(m_InputOrder);
    }
    const char* result = ok ? "CONDITION_ORDER_CONVENT_SUCCESS" : "CONDITION_ORDER_CONVENT_FAILED";
    // The automatic flag changes only the wording of a success; a failure reads the same either
    // way.
    const char* logText = ok ? (automatic ? "CONDS2L_OverBoundFail_LOG_AUTOCONV" : "CONDS2L_OverBoundFail_LOG_MANUALCONV")
                             : "CONDS2L_OverBoundFail_LOG_NOTCONV";
    if (g_services && OrderSetting(ok ? &OrderCfg::bConventSuccessSound : &OrderCfg::bConventFailSound))
        g_services->Beep(ok ? 0 : 1);
    if (g_services && g_services->TradeInfoDlgExists()) {
        if (OrderSetting(ok ? &OrderCfg::bConventSuccessDlg : &OrderCfg::bConventFailDlg))
            g_services->AddTradeInfoMessage(result, Gbk(YbText(logText)), true);
        g_services->PostTradeInfo(Gbk(YbText("CONDS2L_OverBoundFail_LOG_TITLE")), Gbk(YbText(logText)));
    }
    // The same for success and failure, so the return value does not tell the outcome.
    return 1;
}

void ReportOverBoundOrder(wxWindow* mainWindow, const CThostFtdcInputOrderField* order, int plDetailId, int leg,
                          const wxString& text)
{
    // On the heap, since a modeless box outlives this call; Finish destroys it.
    CYbMessageBoxEx* box = new CYbMessageBoxEx(mainWindow);
    box->m_ButtonFlags = YBMB_YES | YBMB_NO;
    box->m_SettingKind = YBMB_KIND_REACH_UPPER_LIMIT;
    box->m_Title = YbText("CONDS2L_OverBoundFailTitle");
    box->m_Text = text;
    // Copied, so the caller's order may go once this returns.
    if (order) box->m_InputOrder = *order;
    box->m_PLDetailID = plDetailId;
    box->m_Leg = leg;
    // The tick in the box switches off this same setting, so later orders are converted at once
    // without asking.
    if (!OrderSetting(&OrderCfg::bReachUpperLimitDlg)) {
        box->ConvertOrder(true);
        box->Destroy();
    } else {
        box->Show();
    }
    // Show does not block, so this sounds while the question is up; it also sounds after a
    // conversion made without asking.
    if (g_services && OrderSetting(&OrderCfg::bReachUpperLimitSound)) g_services->Beep(1);
}
