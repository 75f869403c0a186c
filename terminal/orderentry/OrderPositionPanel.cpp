/*
 * Lets the user enter a stop loss and a take profit: the base price, the two offsets, the trigger
 * price and the way to close. The controls themselves hold the values; getters parse them on each
 * call and setters write them back formatted by the price tick. Arrow buttons and cursor keys both
 * end in StepOffset. The constructor creates the controls without captions and ReloadText fills
 * these in, so it can run again whenever the texts change.
 */
#include "terminal/orderentry/OrderPositionPanel.h"

#include <algorithm>

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "terminal/config/PriceHelpers.h"
#include "terminal/util/gui/ArrowSpin.h"
#include "terminal/orderentry/OrderAuxPanels.h"
#include "terminal/orderentry/OrderEntryText.h"
#include "terminal/orderentry/OrderList.h"
#include "terminal/shell/DialogSupport.h"
#include "terminal/trading/IPlatformSingleSvr.h"
#include "terminal/util/gui/GbkText.h"

namespace {

// Closes a value in the log text of GetUserInputText; the opening bracket stands in each label
// there.
const char* const kClose = "],\t ";

// The cast is unchecked and callers use the result directly, so the id must be that of a text
// field already created on the panel.
wxTextCtrl* Field(const wxWindow* panel, int id) { return static_cast<wxTextCtrl*>(panel->FindWindow(id)); }

} // namespace

// Places the controls at fixed pixel positions. Most are not kept as members but found again by
// id, so the ids must stay unique within the panel.
COrderPositionPanel::COrderPositionPanel(wxWindow* parent, const wxString& name)
    : CBaseInputPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, name)
{
    SetBackgroundColour(wxColour(255, 255, 240));
    new wxStaticText(this, ID_POS_ON_LABEL, wxEmptyString, wxPoint(8, 16), wxSize(16, 16), 0, "staticText");
    // Two empty entries are needed because ReloadText replaces entries 0 and 1 and adds none.
    const wxString items[] = {wxEmptyString, wxEmptyString};
    m_priceBase = new wxComboBox(this, ID_POS_PRICE_BASE, wxEmptyString, wxPoint(24, 14), wxSize(64, 20), 2, items,
                                 wxCB_READONLY, wxDefaultValidator, "comboBox");
    new wxStaticText(this, ID_POS_OFFSET_LABEL, wxEmptyString, wxPoint(88, 16), wxSize(64, 16), 0, "staticText");
    // Builds one row of check box, offset field and arrows at height y and returns only the check
    // box. The inner handlers copy fieldId, because they run long after this call has returned.
    auto offsetRow = [this](int checkId, int fieldId, int spinId, int y) {
        auto* check = new wxCheckBox(this, checkId, wxEmptyString, wxPoint(8, y + 2), wxSize(80, 16), 0,
                                     wxDefaultValidator, "check");
        new wxTextCtrl(this, fieldId, wxEmptyString, wxPoint(88, y), wxSize(80, 20), 0, wxDefaultValidator, "text");
        auto* spin = new ArrowSpin(this, spinId, wxPoint(168, y), wxSize(16, 20), "wxSpinButton");
        spin->Bind(wxEVT_SPIN_UP, [this, fieldId](wxSpinEvent&) { StepOffset(fieldId, true); });
        spin->Bind(wxEVT_SPIN_DOWN, [this, fieldId](wxSpinEvent&) { StepOffset(fieldId, false); });
        return check;
    };
    m_stopLoss = offsetRow(ID_POS_STOP_LOSS, ID_POS_STOP_LOSS_OFFSET, ID_POS_STOP_LOSS_SPIN, 38);
    m_takeProfit = offsetRow(ID_POS_TAKE_PROFIT, ID_POS_TAKE_PROFIT_OFFSET, ID_POS_TAKE_PROFIT_SPIN, 62);
    new wxStaticBox(this, ID_POS_TRIGGER_BOX, wxEmptyString, wxPoint(4, 86), wxSize(184, 48), 0, "groupBox");
    // wxRB_GROUP on the first button of each pair keeps the trigger choice and the closing choice
    // independent; without the second one all four buttons would exclude each other.
    m_trigger[0] = new wxRadioButton(this, ID_POS_TRIGGER_LAST, wxEmptyString, wxPoint(8, 112), wxSize(80, 16),
                                     wxRB_GROUP, wxDefaultValidator, "radioButton");
    m_trigger[1] = new wxRadioButton(this, ID_POS_TRIGGER_BS, wxEmptyString, wxPoint(88, 112), wxSize(80, 16), 0,
                                     wxDefaultValidator, "radioButton");
    new wxStaticBox(this, ID_POS_CLOSE_BOX, wxEmptyString, wxPoint(4, 134), wxSize(184, 76), 0, "groupBox");
    m_close[0] = new wxRadioButton(this, ID_POS_CLOSE_LIMIT, wxEmptyString, wxPoint(8, 160), wxSize(160, 16),
                                   wxRB_GROUP, wxDefaultValidator, "radioButton");
    m_close[1] = new wxRadioButton(this, ID_POS_CLOSE_REVERSE, wxEmptyString, wxPoint(8, 184), wxSize(80, 16), 0,
                                   wxDefaultValidator, "radioButton");
    new wxTextCtrl(this, ID_POS_REVERSE_OFFSET, wxEmptyString, wxPoint(88, 182), wxSize(80, 20), 0, wxDefaultValidator,
                   "text");
    auto* spin = new ArrowSpin(this, ID_POS_REVERSE_SPIN, wxPoint(168, 182), wxSize(16, 20), "wxSpinButton");
    spin->Bind(wxEVT_SPIN_UP, [this](wxSpinEvent&) { StepOffset(ID_POS_REVERSE_OFFSET, true); });
    spin->Bind(wxEVT_SPIN_DOWN, [this](wxSpinEvent&) { StepOffset(ID_POS_REVERSE_OFFSET, false); });
    m_runInServer = new wxCheckBox(this, ID_POS_RUN_IN_SERVER, wxEmptyString, wxPoint(8, 218), wxSize(128, 16), 0,
                                   wxDefaultValidator, "check");
    if (IPlatformSingleSvr* svr = OrderEntrySvr())
        if (!svr->IsOrderTypeEnabled(17)) m_runInServer->Hide();
    // The casts give the braced list one element type, which the loop needs to deduce it.
    for (wxWindow* w : {(wxWindow*)m_trigger[0], (wxWindow*)m_trigger[1], (wxWindow*)m_close[0], (wxWindow*)m_close[1],
                        (wxWindow*)m_stopLoss, (wxWindow*)m_takeProfit, (wxWindow*)m_runInServer})
        TakeNaturalHeight(w);
    // Must come last: it looks up by id the controls created above and sets their captions.
    ReloadText();
}

// Back to the first base price, both parts off, zero offsets and the first button of each pair.
// The run-in-server box keeps its state.
void COrderPositionPanel::ClearInput()
{
    m_priceBase->SetSelection(0);
    SetStopLoss(false, 0);
    SetTakeProfit(false, 0);
    m_trigger[0]->SetValue(true);
    m_close[0]->SetValue(true);
    SetReverseOffset(0);
}

// Greys the boxes that are off and hides the run-in-server box whatever the service offers. It
// enables nothing, so boxes that are on stay as they were.
void COrderPositionPanel::EnableByChecks()
{
    if (!m_stopLoss->GetValue()) m_stopLoss->Enable(false);
    if (!m_takeProfit->GetValue()) m_takeProfit->Enable(false);
    m_runInServer->Hide();
}

// Counts from 1, so that 0 can mean no choice: the first entry gives 1, the second 2.
int COrderPositionPanel::GetPriceBase() const
{
    const int chosen = m_priceBase->GetSelection();
    return chosen == wxNOT_FOUND ? 0 : chosen + 1;
}

// The offset is written even when the box is off, so the returned flag decides whether it counts.
bool COrderPositionPanel::GetStopLoss(double& offset) const
{
    offset = LeadingNumber(Field(this, ID_POS_STOP_LOSS_OFFSET)->GetValue());
    return m_stopLoss->GetValue();
}

// The text is formatted with the tick in force at this moment, so the tick has to be set before
// the offset. The same holds for the other two offset setters.
void COrderPositionPanel::SetStopLoss(bool on, double offset)
{
    m_stopLoss->SetValue(on);
    Field(this, ID_POS_STOP_LOSS_OFFSET)->SetValue(wxString::FromUTF8(FormatPriceByTick(offset, m_priceTick)));
}

// Works as GetStopLoss does: the offset is filled in either way, and the result tells whether it
// applies.
bool COrderPositionPanel::GetTakeProfit(double& offset) const
{
    offset = LeadingNumber(Field(this, ID_POS_TAKE_PROFIT_OFFSET)->GetValue());
    return m_takeProfit->GetValue();
}

void COrderPositionPanel::SetTakeProfit(bool on, double offset)
{
    m_takeProfit->SetValue(on);
    Field(this, ID_POS_TAKE_PROFIT_OFFSET)->SetValue(wxString::FromUTF8(FormatPriceByTick(offset, m_priceTick)));
}

// 1 for the last price, 2 for the other trigger button, -1 when neither is chosen.
int COrderPositionPanel::GetTriggerPriceType() const
{
    if (m_trigger[0]->GetValue()) return 1;
    if (m_trigger[1]->GetValue()) return 2;
    return -1;
}

// 1 closes at the limit, 2 uses the reverse offset, -1 when neither is chosen.
int COrderPositionPanel::GetCloseMode() const
{
    if (m_close[0]->GetValue()) return 1;
    if (m_close[1]->GetValue()) return 2;
    return -1;
}

double COrderPositionPanel::GetReverseOffset() const { return LeadingNumber(Field(this, ID_POS_REVERSE_OFFSET)->GetValue()); }

void COrderPositionPanel::SetReverseOffset(double offset)
{
    Field(this, ID_POS_REVERSE_OFFSET)->SetValue(wxString::FromUTF8(FormatPriceByTick(offset, m_priceTick)));
}

// Hiding the box does not clear it, so one that was checked before being hidden still answers
// true.
bool COrderPositionPanel::IsRunInServer() const { return m_runInServer && m_runInServer->GetValue(); }

// With limits of 4200 and 3800 the offset can be stepped between 0 and 400. The arrows and
// ProcessKeyDown share this path, so the bounds are the same for both.
void COrderPositionPanel::StepOffset(int fieldId, bool up)
{
    // An offset stays within the width of the limit band.
    StepFieldByTick(Field(this, fieldId), m_priceTick, m_upperLimit - m_lowerLimit, 0, up);
}

// The event's id picks the field, so the event must come from the offset field itself. Left steps
// down and right steps up; these return without Skip, so the caret does not move as well. Other
// keys and other controls are passed on.
void COrderPositionPanel::ProcessKeyDown(wxKeyEvent& event)
{
    const int id = event.GetId(), code = event.GetKeyCode();
    if (id == ID_POS_STOP_LOSS_OFFSET || id == ID_POS_TAKE_PROFIT_OFFSET || id == ID_POS_REVERSE_OFFSET) {
        if (code == WXK_LEFT || code == 37) return StepOffset(id, false);
        if (code == WXK_RIGHT || code == 39) return StepOffset(id, true);
    }
    event.Skip();
}

void COrderPositionPanel::ReloadText()
{
    static const std::pair<int, const char*> kLabels[] = {
        {ID_POS_ON_LABEL, "OLS_ON"},           {ID_POS_OFFSET_LABEL, "OLS_SET_OFFSET"},
        {ID_POS_TRIGGER_BOX, "OLS_TRIGGER_CONDITION_TYPE"}, {ID_POS_CLOSE_BOX, "OLS_CLOSE_MODE"},
        {ID_POS_STOP_LOSS, "OLS_STOP_L"},      {ID_POS_TAKE_PROFIT, "OLS_STOP_P"},
        {ID_POS_TRIGGER_LAST, "OLS_LASTPRICE2"}, {ID_POS_TRIGGER_BS, "OLS_B_S_PRICE3"},
        {ID_POS_CLOSE_LIMIT, "OLS_PRICE_LIMIT"}, {ID_POS_CLOSE_REVERSE, "OLS_REVERSE"},
        {ID_POS_RUN_IN_SERVER, "OLS_RUN_IN_SERVER"}};
    // Each id in the table must belong to an existing control, since the result of FindWindow is
    // used unchecked.
    for (const auto& l : kLabels) FindWindow(l.first)->SetLabel(WxTxt(l.second));
    // Kept across the text change. On the first call, from the constructor, nothing is chosen yet,
    // so restoring it leaves the list without a choice until ClearInput or the user makes one.
    const int chosen = m_priceBase->GetSelection();
    m_priceBase->SetString(0, WxTxt("OLS_TRADE_PRICE"));
    m_priceBase->SetString(1, WxTxt("OLS_ORDER_PRICE"));
    // The shown text follows only a change of selection.
    m_priceBase->SetSelection(wxNOT_FOUND);
    m_priceBase->SetSelection(chosen);
    // The choice as wide as the toolkit needs to show it whole; the offset label after it on
    // its row moves along only when the choice would cover it.
    m_priceBase->SetSize(std::max(m_priceBase->GetSize().x, m_priceBase->GetBestSize().x), -1);
    wxWindow* offset = FindWindow(ID_POS_OFFSET_LABEL);
    // GetRight is the last pixel covered, hence the 1. At x 24 and width 64 the end is 88 and the
    // label at 88 stays; a width of 90 makes the end 114 and moves it there.
    const int end = m_priceBase->GetRect().GetRight() + 1;
    if (offset->GetPosition().x < end) offset->Move(end, offset->GetPosition().y);
}

// Describes the whole input as one GBK line group for the log. Offsets appear as the raw field
// text, not as the parsed number, and only for the parts that are switched on.
std::string COrderPositionPanel::GetUserInputText() const
{
    std::string text = Gbk("盈损单数据：\n");
    text += Gbk("价格类型=[") + Gbk(m_priceBase->GetStringSelection()) + kClose;
    text += m_stopLoss->GetValue()
                ? Gbk("选择止损，止损偏移=[") + Gbk(Field(this, ID_POS_STOP_LOSS_OFFSET)->GetValue()) + kClose
                : Gbk("未选择止损,\t ");
    text += m_takeProfit->GetValue()
                ? Gbk("选择止盈，止盈偏移=[") + Gbk(Field(this, ID_POS_TAKE_PROFIT_OFFSET)->GetValue()) + kClose
                : Gbk("未选择止盈,\t ");
    for (wxRadioButton* r : m_trigger)
        if (r->GetValue()) text += Gbk("价格类型=[") + Gbk(r->GetLabel()) + kClose;
    for (wxRadioButton* r : m_close)
        if (r->GetValue()) text += Gbk("平仓方式=[") + Gbk(r->GetLabel()) + kClose;
    // The reverse offset is written whichever closing mode is chosen, unlike the stop and profit
    // offsets above.
    text += Gbk("反向加减=[") + Gbk(Field(this, ID_POS_REVERSE_OFFSET)->GetValue()) + kClose;
    text += Gbk("是否在服务器上运行=[") + Gbk(IsRunInServer() ? "是" : "否") + kClose;
    return text + "\n";
}
