/*
 * Provides three panels that add to an order entry: one for a trigger condition, one for stop
 * orders and one for splitting an order into batches, plus helpers for stepping prices and moving
 * the focus. The controls hold the state, and the getters turn radio positions and field texts
 * into codes and numbers when asked. Spins and arrow keys meet in the same Step methods, which
 * read the field, move it by a tick and write it back. Each constructor creates its controls
 * without texts and calls ReloadText last, since that needs them to exist. The batch panel also
 * reaches through its parent view to switch the input panel's price field.
 */
#include "terminal/orderentry/OrderAuxPanels.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "terminal/config/PriceHelpers.h"
#include "terminal/util/gui/ArrowSpin.h"
#include "terminal/orderentry/OrderEntryText.h"
#include "terminal/orderentry/OrderInsertView.h"
#include "terminal/orderentry/OrderList.h"
#include "terminal/shell/DialogSupport.h"
#include "terminal/trading/IPlatformSingleSvr.h"
#include "terminal/util/gui/CarrierEvent.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/util/gui/ShellEvents.h"

namespace {

const wxColour kPanelBack(255, 255, 240);

// Ends a value opened with "=["; it is plain ASCII and so can join GBK text without conversion.
const char* const kClose = "],\t ";

// Both handlers keep their own copy of step, so the caller's function object may go away. The
// parent window owns the spin, and callers may ignore the returned pointer.
ArrowSpin* MakeSpin(wxWindow* parent, int id, const wxPoint& at, std::function<void(bool)> step)
{
    auto* spin = new ArrowSpin(parent, id, at, wxSize(16, 20), "wxSpinButton");
    spin->Bind(wxEVT_SPIN_UP, [step](wxSpinEvent&) { step(true); });
    spin->Bind(wxEVT_SPIN_DOWN, [step](wxSpinEvent&) { step(false); });
    return spin;
}

// The first radio opens a group and the following ones join it by creation order, so the radios of
// one choice must be created one after another, with first set on the leading one alone.
wxRadioButton* MakeRadio(wxWindow* parent, int id, const wxPoint& at, const wxSize& size, bool first)
{
    auto* radio = new wxRadioButton(parent, id, wxEmptyString, at, size, first ? wxRB_GROUP : 0);
    TakeNaturalHeight(radio);
    return radio;
}

// Price-source radios side by side: each takes at least the width its label needs in place. The
// toolkit cuts the label short in a narrower box; a wider one runs only its margin under the next.
void LabelSources(wxRadioButton* const (&radios)[3], const char* const (&keys)[3])
{
    for (int i = 0; i < 3; ++i) {
        radios[i]->SetLabel(WxTxt(keys[i]));
        // A height of -1 keeps the present height. The width can only grow: after a long label the
        // box stays wide when a shorter text is loaded.
        radios[i]->SetSize(std::max(radios[i]->GetSize().x, radios[i]->GetBestSize().x), -1);
    }
}

// A whole number within [0, max] in a field with its arrows.
wxTextCtrl* MakeCountField(wxWindow* parent, int id, const wxPoint& at, int max)
{
    auto* field = new wxTextCtrl(parent, id, "0", at, wxSize(64, 20));
    // Limits typing to the digits max needs, here 3 for 100. That still lets 999 through, so the
    // value is clamped wherever it is read.
    field->SetMaxLength(max >= 1000 ? 4 : 3);
    MakeSpin(parent, wxID_ANY, wxPoint(at.x + 64, at.y), [field, max](bool up) {
        // Clamps before stepping, so an out-of-range text first returns to the range: with a max
        // of 100, a typed 250 steps up to 100 and down to 99.
        int v = std::min(std::max(LeadingInteger(field->GetValue()), 0), max);
        v = up ? std::min(v + 1, max) : std::max(v - 1, 0);
        field->SetValue(wxString::Format("%d", v));
    });
    return field;
}

// Clamps on reading without changing the field, so a typed 250 counts as 100 for a max of 100. A
// null field counts as 0.
int CountOf(const wxTextCtrl* field, int max)
{
    return field ? std::min(std::max(LeadingInteger(field->GetValue()), 0), max) : 0;
}

} // namespace

// The band is applied after the step and before formatting, so the text written is the limited
// value in the format of the tick. The start is the number in the field, whether typed or set by
// code.
void StepFieldByTick(wxTextCtrl* field, double tick, double upper, double lower, bool up)
{
    double value = StepByTick(LeadingNumber(field->GetValue()), tick, up);
    value = LimitPriceToBand(value, upper, lower);
    field->SetValue(wxString::FromUTF8(FormatPriceByTick(value, tick)));
}

// Returns true if the key was Up or Down and the focused window is in the list, even when no move
// is possible. At either end the focus stays put: with three ids, Down on the third returns true
// and does not wrap to the first. The list order is the travel order.
bool NavigateFocusList(wxWindow* panel, const std::vector<int>& list, int keyCode)
{
    wxWindow* focus = wxWindow::FindFocus();
    if (!focus || (keyCode != WXK_UP && keyCode != WXK_DOWN)) return false;
    const auto at = std::find(list.begin(), list.end(), focus->GetId());
    if (at == list.end()) return false;
    if (keyCode == WXK_UP && at != list.begin()) {
        if (wxWindow* w = panel->FindWindow(*(at - 1))) w->SetFocus();
    } else if (keyCode == WXK_DOWN && at + 1 != list.end()) {
        if (wxWindow* w = panel->FindWindow(*(at + 1))) w->SetFocus();
    }
    return true;
}

// Takes the key out of a carrier event. Without a key or a focused window the event is skipped for
// other handlers; otherwise it ends here, whether or not the focus moved.
void NavigateForwardedKey(wxWindow* panel, const std::vector<int>& list, wxCommandEvent& event)
{
    wxKeyEvent* key = CarriedCopy<wxKeyEvent>(event);
    if (!key || !wxWindow::FindFocus()) {
        event.Skip();
        return;
    }
    NavigateFocusList(panel, list, key->GetKeyCode());
}

// ---- condition panel ----

COrderConditionPanel::COrderConditionPanel(wxWindow* parent, const wxString& name)
    : CBaseInputPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, name)
{
    SetBackgroundColour(kPanelBack);
    m_source[0] = MakeRadio(this, ID_COND_LAST, wxPoint(5, 9), wxSize(56, 16), true);
    m_source[1] = MakeRadio(this, ID_COND_BID, wxPoint(65, 9), wxSize(56, 16), false);
    m_source[2] = MakeRadio(this, ID_COND_ASK, wxPoint(121, 9), wxSize(56, 16), false);
    m_source[0]->SetValue(true);
    // Four empty items reserve the positions, because ReloadText renames items with SetString,
    // which needs them to exist.
    const wxString items[] = {wxEmptyString, wxEmptyString, wxEmptyString, wxEmptyString};
    m_operator = new wxComboBox(this, ID_COND_OPERATOR, wxEmptyString, wxPoint(5, 27), wxSize(80, 20), 4, items,
                                wxCB_READONLY);
    m_operator->SetSelection(0);
    m_trigger = new wxTextCtrl(this, ID_COND_TRIGGER, wxEmptyString, wxPoint(87, 27), wxSize(64, 20));
    MakeSpin(this, ID_COND_TRIGGER_SPIN, wxPoint(151, 27), [this](bool up) { StepTrigger(up); });
    m_runInServer = new wxCheckBox(this, ID_COND_RUN_IN_SERVER, wxEmptyString, wxPoint(5, 53), wxSize(128, 16));
    TakeNaturalHeight(m_runInServer);
    // With order type 13 disabled the box is hidden and stays unticked, so IsRunInServer gives
    // false. Without a service it remains visible.
    if (IPlatformSingleSvr* svr = OrderEntrySvr())
        if (!svr->IsOrderTypeEnabled(13)) m_runInServer->Hide();
    ReloadText();
}

void COrderConditionPanel::ReloadText()
{
    LabelSources(m_source, {"OLS_LASTPRICE2", "OLS_BIDPRICE", "OLS_ASKPRICE"});
    m_runInServer->SetLabel(WxTxt("OLS_RUN_IN_SERVER"));
    // The position in this list defines the code GetCompareOp returns, one higher than the index,
    // so reordering the keys changes the meaning of orders.
    static const char* const kOps[] = {"OLS_OP_SMEQU", "OLS_OP_LARGEEQU", "OLS_OP_SM", "OLS_OP_LARGE"};
    const int chosen = m_operator->GetSelection();
    for (unsigned i = 0; i < 4; ++i) m_operator->SetString(i, WxTxt(kOps[i]));
    // The shown text follows only a change of selection.
    m_operator->SetSelection(wxNOT_FOUND);
    m_operator->SetSelection(chosen);
}

// Counts from 1 in creation order, so the middle radio gives 2; the batch panel's method of the
// same name counts from 0. With no radio set the result is -1.
int COrderConditionPanel::GetPriceSource() const
{
    for (int i = 0; i < 3; ++i)
        if (m_source[i]->GetValue()) return i + 1;
    return -1;
}

// Gives 1 to 4 for the four operators and 0 when none is selected.
int COrderConditionPanel::GetCompareOp() const
{
    const int chosen = m_operator->GetSelection();
    return chosen == wxNOT_FOUND ? 0 : chosen + 1;
}

double COrderConditionPanel::GetTriggerPrice() const { return LeadingNumber(m_trigger->GetValue()); }

// Writes the price as given, in tick format; the price band is applied only when StepTrigger moves
// it.
void COrderConditionPanel::SetTriggerPrice(double price)
{
    m_trigger->SetValue(wxString::FromUTF8(FormatPriceByTick(price, m_priceTick)));
}

bool COrderConditionPanel::IsRunInServer() const { return m_runInServer && m_runInServer->GetValue(); }

void COrderConditionPanel::StepTrigger(bool up) { StepFieldByTick(m_trigger, m_priceTick, m_upperLimit, m_lowerLimit, up); }

// In the trigger field, left steps down and right steps up. These keys are not skipped, so they do
// not move the text cursor; other keys pass on.
void COrderConditionPanel::ProcessKeyDown(wxKeyEvent& event)
{
    const int code = event.GetKeyCode();
    if (event.GetId() == ID_COND_TRIGGER) {
        if (code == WXK_LEFT || code == 37) return StepTrigger(false);
        if (code == WXK_RIGHT || code == 39) return StepTrigger(true);
    }
    event.Skip();
}

// Gives the texts as shown on screen, so labels follow the current language, and the trigger price
// is the raw field content, not the parsed number.
std::string COrderConditionPanel::GetUserInputText() const
{
    std::string text = Txt("OBP_INPUT_BEGIN1");
    for (wxRadioButton* radio : m_source)
        if (radio->GetValue()) text += Txt("OBP_INPUT_MIDDLE") + Gbk(radio->GetLabel()) + Txt("OBP_INPUT_END");
    text += Gbk("条件类型=[") + Gbk(m_operator->GetStringSelection()) + kClose;
    text += Gbk("触发价格=[") + Gbk(m_trigger->GetValue()) + kClose;
    text += Gbk("是否在服务器上运行=[") + Gbk(IsRunInServer() ? "是" : "否") + kClose;
    return text + "\n";
}

// ---- stop panel ----

COrderStopPanel::COrderStopPanel(wxWindow* parent, const wxString& name)
    : CBaseInputPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, name)
{
    SetBackgroundColour(kPanelBack);
    m_stop = MakeRadio(this, ID_STOP_STOP, wxPoint(5, 9), wxSize(48, 16), true);
    m_stopLimit = MakeRadio(this, ID_STOP_STOP_LIMIT, wxPoint(61, 9), wxSize(96, 16), false);
    m_stop->SetValue(true);
    new wxStaticText(this, ID_STOP_TRIGGER_LABEL, wxEmptyString, wxPoint(5, 31), wxSize(96, 16));
    m_trigger = new wxTextCtrl(this, ID_STOP_TRIGGER, wxEmptyString, wxPoint(71, 27), wxSize(80, 20));
    MakeSpin(this, ID_STOP_TRIGGER_SPIN, wxPoint(151, 27), [this](bool up) { StepTrigger(up); });
    new wxStaticText(this, ID_STOP_PRICE_LABEL, wxEmptyString, wxPoint(5, 53), wxSize(16, 20));
    m_price = new wxTextCtrl(this, ID_STOP_PRICE, wxEmptyString, wxPoint(71, 49), wxSize(80, 20));
    MakeSpin(this, ID_STOP_PRICE_SPIN, wxPoint(151, 49), [this](bool up) { StepPrice(up); });
    Bind(wxEVT_RADIOBUTTON, &COrderStopPanel::OnType, this);
    // Setting the radio by code raises no event, so the row is hidden explicitly. This must follow
    // the creation of its three controls, which ShowLimitRow looks up without a null check.
    ShowLimitRow(false);
    ReloadText();
}

void COrderStopPanel::ReloadText()
{
    m_stop->SetLabel(WxTxt("OLS_STOP"));
    m_stopLimit->SetLabel(WxTxt("OLS_STOP_LIMIT"));
    for (auto label : {std::make_pair(ID_STOP_PRICE_LABEL, "OLS_PRICE"), std::make_pair(ID_STOP_TRIGGER_LABEL, "OLS_TRIGGER_PRICE")}) {
        wxWindow* w = FindWindow(label.first);
        w->SetLabel(WxTxt(label.second));
        // Fits the label to its new text, as the length differs between languages. The trigger
        // label starts at 5 and its field at 71, which leaves it 66 pixels.
        w->SetSize(w->GetBestSize());
    }
}

// Gives 1 for stop, 2 for stop-limit and -1 if neither radio is set; SetStopType takes the same
// codes.
int COrderStopPanel::GetStopType() const
{
    if (m_stop->GetValue()) return 1;
    if (m_stopLimit->GetValue()) return 2;
    return -1;
}

// Hiding the limit row does not clear it, so this can return a number left from an earlier
// stop-limit entry. Check GetStopType before using it.
double COrderStopPanel::GetPrice() const { return LeadingNumber(m_price->GetValue()); }
double COrderStopPanel::GetTriggerPrice() const { return LeadingNumber(m_trigger->GetValue()); }

// Unlike the trigger, the limit price is held to the price band.
void COrderStopPanel::StepPrice(bool up) { StepFieldByTick(m_price, m_priceTick, m_upperLimit, m_lowerLimit, up); }

void COrderStopPanel::StepTrigger(bool up)
{
    // The trigger moves by one tick from where it is, never below 0.
    const double value = LeadingNumber(m_trigger->GetValue()) + (up ? m_priceTick : -m_priceTick);
    // A step that would go below 0 is dropped, not cut to 0: 0.5 with a tick of 1 stays 0.5.
    if (value < 0) return;
    m_trigger->SetValue(wxString::FromUTF8(FormatPriceByTick(value, m_priceTick)));
}

void COrderStopPanel::ShowLimitRow(bool show)
{
    for (int id : {ID_STOP_PRICE_LABEL, ID_STOP_PRICE, ID_STOP_PRICE_SPIN}) FindWindow(id)->Show(show);
}

// The event carries the id of the radio just chosen, so comparing it is enough to decide on the
// row.
void COrderStopPanel::OnType(wxCommandEvent& event) { ShowLimitRow(event.GetId() == ID_STOP_STOP_LIMIT); }

// Treats any code but 2 as a plain stop. The group clears the other radio, and the row is switched
// here because no radio event follows.
void COrderStopPanel::SetStopType(int type)
{
    (type == 2 ? m_stopLimit : m_stop)->SetValue(true);
    ShowLimitRow(type == 2);
}

std::string COrderStopPanel::GetUserInputText() const
{
    std::string text = Gbk("停止单数据：\n");
    for (wxRadioButton* radio : {m_stop, m_stopLimit})
        if (radio->GetValue()) text += Gbk("下单类型=[") + Gbk(radio->GetLabel()) + kClose;
    text += Gbk("触发价格=[") + Gbk(m_trigger->GetValue()) + kClose;
    // The price is listed only for stop-limit, so a leftover value in the hidden row stays out of
    // the text.
    if (m_stopLimit->GetValue()) text += Gbk("价格=[") + Gbk(m_price->GetValue()) + kClose;
    return text + "\n";
}

// ---- batch panel ----

COrderBatchPanel::COrderBatchPanel(wxWindow* parent, const wxString& name)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, name)
{
    SetBackgroundColour(kPanelBack);
    m_source[0] = MakeRadio(this, ID_BATCH_INPUT_PRICE, wxPoint(5, 9), wxSize(56, 16), true);
    m_source[1] = MakeRadio(this, ID_BATCH_LAST_PRICE, wxPoint(65, 9), wxSize(56, 16), false);
    m_source[2] = MakeRadio(this, ID_BATCH_BS_PRICE, wxPoint(121, 9), wxSize(56, 16), false);
    m_source[0]->SetValue(true);
    // Without automatic resizing the label keeps its 80 pixels when the text is set, so right
    // alignment holds it against the field at 87.
    new wxStaticText(this, ID_BATCH_VOLUME_LABEL, wxEmptyString, wxPoint(5, 29), wxSize(80, 16),
                     wxALIGN_RIGHT | wxST_NO_AUTORESIZE);
    m_volumeEach = MakeCountField(this, ID_BATCH_VOLUME_EACH, wxPoint(87, 27), 100);
    new wxStaticText(this, ID_BATCH_INTERVAL_LABEL, wxEmptyString, wxPoint(5, 51), wxSize(80, 16),
                     wxALIGN_RIGHT | wxST_NO_AUTORESIZE);
    m_interval = MakeCountField(this, ID_BATCH_INTERVAL, wxPoint(87, 49), 100);
    Bind(wxEVT_RADIOBUTTON, &COrderBatchPanel::OnPriceSource, this);
    Bind(wxEVT_KEY_CARRIER, &COrderBatchPanel::OnFrameKeyDown, this);
    // Up and Down travel through these three. Only the first price radio is listed, so with the
    // focus on another radio NavigateFocusList finds no place and does nothing.
    m_focus = {ID_BATCH_INPUT_PRICE, ID_BATCH_VOLUME_EACH, ID_BATCH_INTERVAL};
    ReloadText();
}

void COrderBatchPanel::ReloadText()
{
    LabelSources(m_source, {"OLS_INPUTPRICE", "OLS_LASTPRICE2", "OLS_B_S_PRICE2"});
    FindWindow(ID_BATCH_VOLUME_LABEL)->SetLabel(WxTxt("OLS_QTY_EACH"));
    FindWindow(ID_BATCH_INTERVAL_LABEL)->SetLabel(WxTxt("OLS_INTERVAL_SEC"));
}

// Counts from 0: typed price, last price, then the third source; -1 if none is set.
int COrderBatchPanel::GetPriceSource() const
{
    for (int i = 0; i < 3; ++i)
        if (m_source[i]->GetValue()) return i;
    return -1;
}

int COrderBatchPanel::GetVolumeEach() const { return CountOf(m_volumeEach, 100); }
int COrderBatchPanel::GetInterval() const { return CountOf(m_interval, 100); }
// Clamps to 0 to 100 as the getter does, so -5 is shown as 0 and 250 as 100.
void COrderBatchPanel::SetVolumeEach(int volume) { m_volumeEach->SetValue(wxString::Format("%d", std::min(std::max(volume, 0), 100))); }
void COrderBatchPanel::SetInterval(int seconds) { m_interval->SetValue(wxString::Format("%d", std::min(std::max(seconds, 0), 100))); }

void COrderBatchPanel::OnPriceSource(wxCommandEvent& event)
{
    // The batch takes the typed price only with input price chosen.
    auto* view = dynamic_cast<COrderInsertView*>(GetParent());
    // Does nothing if the parent is not an insert view or has no input panel, so the batch panel
    // also works elsewhere.
    if (!view || !view->InputPanel()) return;
    if (wxWindow* price = view->InputPanel()->FindWindow(ID_OIP_PRICE)) price->Enable(event.GetId() == ID_BATCH_INPUT_PRICE);
}

void COrderBatchPanel::OnFrameKeyDown(wxCommandEvent& event) { NavigateForwardedKey(this, m_focus, event); }

// Volume and interval come from the clamped getters, so a typed 250 is reported as 100, the value
// the order would use, not as the raw text.
std::string COrderBatchPanel::GetUserInputText() const
{
    std::string text = Txt("OBP_INPUT_BEGIN");
    for (wxRadioButton* radio : m_source)
        if (radio->GetValue()) text += Txt("OBP_INPUT_MIDDLE") + Gbk(radio->GetLabel()) + Txt("OBP_INPUT_END");
    text += Txt("OBP_INPUT_MIDDLE1") + std::to_string(GetVolumeEach()) + Txt("OBP_INPUT_END");
    text += Txt("OBP_INPUT_MIDDLE2") + std::to_string(GetInterval()) + Txt("OBP_INPUT_END");
    return text + "\n";
}
