/*
 * Runs the modal editing of a condition order on a private copy of the record. RunEditDialog puts
 * the tick and the copy into the dialog, ShowModal calls Show, and Show fills the two embedded
 * panels from the copy. Keys reach OnCharHook first, which offers them to the focus walk, then to
 * the panels, and lets the rest through to the focused control. OnOK reads the panels back, checks
 * prices and volume, and ends the dialog through Finish. The caller's record changes only when the
 * result is wxID_OK, so a refused or cancelled edit leaves it as it was.
 */
#include "terminal/localorderpanels/PanelFields.h"
#include "terminal/localorderpanels/EditOrderDialogs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>

#include "shared/SharedRecords.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/config/PriceHelpers.h"
#include "terminal/localorder/LocalOrderService.h"
#include "terminal/localorderpanels/LocalOrderPage.h"
#include "terminal/orderentry/OrderAuxPanels.h"
#include "terminal/orderentry/OrderInputPanel.h"
#include "terminal/trading/OrderHelpers.h"
#include "terminal/shell/DialogSupport.h"
#include "terminal/trading/PlatformStru.h"
#include "terminal/trading/ServiceProxy.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/views/ViewSupport.h"

using lofields::Field;

// ---------------------------------------------------------------- shared frame

CEditOrderDialogFrame::CEditOrderDialogFrame(wxWindow* parent, const wxString& title, const wxSize& size,
                                             const wxString& name, const char* sourceName, int line)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, size, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, name)
{
    LogDialogCreation(sourceName, line, this);
    SetBackgroundColour(wxColour(255, 255, 240));
    wxFont font = GetFont();
    font.SetWeight(wxFONTWEIGHT_BOLD);
    SetFont(font);
    Bind(wxEVT_CHAR_HOOK, &CEditOrderDialogFrame::OnCharHook, this);
    // The buttons carry the dialog's own ids 1850 and 1851 instead of wxID_OK and wxID_CANCEL, so
    // wxDialog does not end on them by itself and each needs its handler.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Finish(wxID_CANCEL); }, ID_CANCEL);
}

// Rounds to the nearest multiple of the tick, halves away from zero, by adding half a tick toward
// the value's sign and cutting the fraction. With tick 5, 3702 gives 3704.5 / 5 = 740.9, cut to
// 740, so the value becomes 3700 and the result is false because it moved by 2. The 9e-10 absorbs
// floating point error, both at the halfway point and in the comparison. With a tick below 1e-6
// the value stays untouched, which also avoids dividing by zero.
bool CEditOrderDialogFrame::OnTick(double tick, double& value)
{
    if (tick < 1e-6) return true;
    const double half = tick / 2 + 9e-10;
    const double snapped = tick * std::trunc((value + (value < 0 ? -half : half)) / tick);
    const bool on = std::fabs(snapped - value) < 9e-10;
    value = snapped;
    return on;
}

// EndModal is valid only inside a modal loop, so a dialog shown with plain Show stores its return
// code and hides instead.
void CEditOrderDialogFrame::Finish(int result)
{
    if (IsModal()) EndModal(result);
    else {
        SetReturnCode(result);
        Hide();
    }
}

void CEditOrderDialogFrame::RefuseBy(const char* key)
{
    PageBox(key, "OIP_ERROR", wxOK | wxNO_DEFAULT | wxICON_ERROR, nullptr);
}

// Tab wraps round at both ends of m_FocusOrder, while Enter, Up and Down stop there. Enter is used
// up by this walk, so it moves on from a focused button instead of pressing it.
bool CEditOrderDialogFrame::Navigate(int keyCode, bool shift)
{
    const bool tab = keyCode == WXK_TAB;
    const bool enter = keyCode == WXK_RETURN || keyCode == WXK_NUMPAD_ENTER;
    const bool up = keyCode == WXK_UP || keyCode == 38;
    const bool down = keyCode == WXK_DOWN || keyCode == 40;
    if (!tab && !enter && !up && !down) return false;
    wxWindow* focused = wxWindow::FindFocus();
    if (!focused) return !m_passKeysWithoutFocus;
    // A control's inner window (a combo box's entry) stands for the control.
    while (focused && focused != this &&
           std::find(m_FocusOrder.begin(), m_FocusOrder.end(), focused->GetId()) == m_FocusOrder.end())
        focused = focused->GetParent();
    // The climb ended at the dialog or ran out of parents, so the focused control is not in
    // m_FocusOrder. The key is taken but the focus stays.
    if (!focused || focused == this) return true;
    const int n = static_cast<int>(m_FocusOrder.size());
    const int i = static_cast<int>(std::find(m_FocusOrder.begin(), m_FocusOrder.end(), focused->GetId()) -
                                   m_FocusOrder.begin());
    // A disabled or hidden control cannot take the focus: the walk steps over it.
    auto takes = [this](int at) {
        wxWindow* w = FindWindow(m_FocusOrder[at]);
        return w && w->IsEnabled() && w->IsShown();
    };
    int next = i;
    // Takes at most n steps, so the walk ends even when no control can take the focus.
    for (int step = 0; step < n; ++step) {
        int to = next;
        if (tab) to = shift ? (next == 0 ? n - 1 : next - 1) : (next + 1 == n ? 0 : next + 1);
        else if (enter || down) to = next + 1 < n ? next + 1 : next;
        else if (up) to = next > 0 ? next - 1 : next;
        if (to == next) break;
        next = to;
        if (takes(next)) break;
    }
    // The walk can stop at an end on a control that cannot take the focus. With nine entries, Down
    // from index 6 while 7 and 8 are disabled ends at 8 and falls back to 6 here.
    if (next != i && !takes(next)) next = i;
    if (next != i)
        if (wxWindow* target = FindWindow(m_FocusOrder[next])) {
            target->SetFocus();
            // An entry may take the focus back while the toolkit finishes its key: set it again.
            const int id = m_FocusOrder[next];
            // Captures the id and not the pointer, so the window is looked up again when the call
            // runs.
            CallAfter([this, id] {
                if (wxWindow* w = FindWindow(id))
                    if (wxWindow::FindFocus() != w) w->SetFocus();
            });
        }
    return true;
}

// A char hook event that is not skipped goes no further, so returning early keeps the key from the
// focused control. Skip must be called for ordinary typing to reach the fields.
void CEditOrderDialogFrame::OnCharHook(wxKeyEvent& event)
{
    if (Navigate(event.GetKeyCode(), event.ShiftDown())) return;
    wxWindow* focused = wxWindow::FindFocus();
    if (focused && FieldKey(focused->GetId(), event.GetKeyCode())) return;
    event.Skip();
}

// ---------------------------------------------------------------- condition dialog

CEditOrderConditionDailog::CEditOrderConditionDailog(wxWindow* parent, const wxString& title, const wxSize& size,
                                                     const wxString& name)
    : CEditOrderDialogFrame(parent, title, size, name, "CEditOrderConditionDailog", __LINE__)
{
    std::memset(static_cast<void*>(&m_Order), 0, sizeof m_Order);
    m_input = new COrderInputPanel(this, "panel");
    m_input->SetSize(5, 5, 174, 154);
    m_input->LayoutItems();
    m_input->ReloadText();
    m_condition = new COrderConditionPanel(this, "panel");
    m_condition->SetSize(5, 159, 174, 54);
    m_condition->ReloadText();
    // A condition order edited here stays local: the run-in-server box is not offered.
    if (wxWindow* server = m_condition->FindWindow(ID_COND_RUN_IN_SERVER)) server->Hide();
    new wxButton(this, ID_OK, PageText("OK"), wxPoint(29, 216), wxSize(60, 26));
    new wxButton(this, ID_CANCEL, PageText("CANCEL"), wxPoint(93, 216), wxSize(60, 26));
    Bind(wxEVT_BUTTON, &CEditOrderConditionDailog::OnOK, this, ID_OK);
    // Replaces the size given to the constructor, such as the 310 by 250 that RunEditDialog
    // passes.
    SetSize(190, 284);
    AdjustHeightForCaption(this);
    // The push order is the order of the focus walk, not that of the ids. Entry fields the input
    // panel does not show are left out from the start.
    for (int id : {ID_DIRECTION, ID_OFFSET, ID_PRICE, ID_VOLUME, ID_ACCOUNT})
        if (m_input->IsItemShown(id)) m_FocusOrder.push_back(id);
    for (int id : {static_cast<int>(ID_COMPARE), static_cast<int>(ID_TRIGGER), static_cast<int>(ID_OK), static_cast<int>(ID_CANCEL)})
        m_FocusOrder.push_back(id);
}

// Refills the panels from m_Order whenever it is called with true, so m_Order and m_PriceTick must
// be set before the dialog is shown. Hiding only passes through.
bool CEditOrderConditionDailog::Show(bool show)
{
    if (show) {
        // Edit mode: the contract stays as it is.
        m_input->EnableItemsByMode(1);
        PlatformStru_DepthMarketData quote;
        std::memset(static_cast<void*>(&quote), 0, sizeof quote);
        // When the quote call fails the record is cleared again, so a partly filled quote cannot
        // supply limits; both panels then get 0 for the upper and lower limit.
        if (IPlatformSingleSvr* svc = views::CurrentSvr())
            if (svc->GetQuotInfo(Field(m_Order.InstrumentID), quote) != 0) std::memset(static_cast<void*>(&quote), 0, sizeof quote);
        for (CBaseInputPanel* panel : {static_cast<CBaseInputPanel*>(m_input), static_cast<CBaseInputPanel*>(m_condition)}) {
            panel->m_upperLimit = quote.UpperLimitPrice;
            panel->m_lowerLimit = quote.LowerLimitPrice;
        }
        m_input->m_priceTick = m_PriceTick;
        m_condition->m_priceTick = m_PriceTick;
        PlatformStru_InputOrder order;
        std::memset(static_cast<void*>(&order), 0, sizeof order);
        CLocalOrderService::MakeInputOrder(m_Order, order);
        // The record's contract when its order carries none; the account it was placed for.
        if (!order.InstrumentID[0]) lofields::Put(order.InstrumentID, Field(m_Order.InstrumentID));
        std::snprintf(InputOrderAccount(order), kInputOrderAccountSize, "%s", Field(m_Order.ref.Account).c_str());
        m_input->SetFromLocalOrder(order);
        // Price types 1 to 3 map to consecutive radio ids from ID_LAST on: type 2 selects 31500 +
        // 2 - 1 = 31501. Other values leave the radio buttons as they are.
        if (m_Order.nPriceType >= 1 && m_Order.nPriceType <= 3)
            if (auto* radio = static_cast<wxRadioButton*>(m_condition->FindWindow(ID_LAST + m_Order.nPriceType - 1)))
                radio->SetValue(true);
        if (auto* compare = static_cast<wxComboBox*>(m_condition->FindWindow(ID_COMPARE)))
            if (m_Order.nConditionType >= 1 && m_Order.nConditionType <= 4) compare->SetSelection(m_Order.nConditionType - 1);
        m_condition->SetTriggerPrice(m_Order.fConditionPrice);
        CfgMgr* cfg = CfgMgr::GetInstance();
        const std::string format = cfg ? cfg->GetTextWithFormatCheck("EOCD_ECLCO", "%d") : std::string("%d");
        char title[256];
        std::snprintf(title, sizeof title, format.c_str(), m_Order.QMID);
        SetTitle(qm::LanguageTextToWx(title));
    }
    return wxDialog::Show(show);
}

// Replays the key as a made-up key-down event to the input panel, then to the condition panel. A
// panel that does not use a key marks the event as skipped, so an unskipped event means the key
// was taken. The second panel needs a new event because the first one already carries the skipped
// mark.
bool CEditOrderConditionDailog::FieldKey(int focusedId, int keyCode)
{
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = keyCode;
    key.SetId(focusedId);
    m_input->ProcessKeyDown(key);
    if (!key.GetSkipped()) return true;
    wxKeyEvent second(wxEVT_KEY_DOWN);
    second.m_keyCode = keyCode;
    second.SetId(focusedId);
    m_condition->ProcessKeyDown(second);
    return !second.GetSkipped();
}

void CEditOrderConditionDailog::OnOK(wxCommandEvent&)
{
    m_Order.nPriceType = m_condition->GetPriceSource();
    const auto* compare = static_cast<wxComboBox*>(m_condition->FindWindow(ID_COMPARE));
    // The list position counts from 0 and the record from 1. With nothing selected, or no combo
    // box, wxNOT_FOUND is -1 and the record gets 0.
    m_Order.nConditionType = (compare ? compare->GetSelection() : wxNOT_FOUND) + 1;
    m_Order.fConditionPrice = m_condition->GetTriggerPrice();
    // A market price has no number to test: it is carried as 0, which lies on every tick, and
    // marked by bIsMarket below.
    const bool market = IsMarketPriceText(m_input->GetPriceText());
    double price = market ? 0 : m_input->GetPrice();
    if (!OnTick(m_PriceTick, price)) {
        RefuseBy("CHECKSUM_PRICE_NORMAL");
        return;
    }
    // Snaps the trigger price inside m_Order even when it is refused. That does no harm, since the
    // next OK reads it from the panel again.
    if (!OnTick(m_PriceTick, m_Order.fConditionPrice)) {
        RefuseBy("CHECKSUM_PRICE_CONDITION");
        return;
    }
    const int volume = m_input->GetVolume();
    if (volume <= 0) {
        RefuseBy("OIP_QTYBIGZERO");
        return;
    }
    // The order source is written only after all checks have passed. The contract and account are
    // not written back, so the record keeps those it came with.
    LocalOrderSource& src = m_Order.orderSrc;
    src.nOffsetKind = m_input->GetOpenClose();
    src.bIsBuy = m_input->IsBuy();
    src.bIsMarket = market ? 1 : 0;
    src.fPrice = price;
    src.nVolume = volume;
    src.nHedgeStatus = m_input->m_hedge;
    views::LogUserOperation(qm::WxToGbk(wxString::FromUTF8("用户编辑条件单，对话框中单击[确认]确认\n")) +
                            m_input->GetUserInputText() + m_condition->GetUserInputText());
    Finish(wxID_OK);
}

int RunConditionEditDialog(wxWindow* parent, double tick, LocalConditionOrder& order)
{
    return RunEditDialog<CEditOrderConditionDailog>(parent, PageText("CONDITIONCURRENT_TITLE"), tick, order);
}
