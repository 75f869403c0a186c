/*
 * Asks the user to confirm the items of an order list and writes the edited prices and volumes
 * back into that list. RunOrderConfirmDialog copies the request into the dialog and points it at
 * the list's items; ShowModal then reaches Show, which builds a row per item. Arrows, keys and the
 * digit pad change only the text of a row's fields. OnYes alone turns that text into order fields,
 * so No or closing the window leaves the list as it was. Meanwhile a timer watches the price
 * fields for the market word, and the rows' text is read for the log after the dialog has ended.
 */
#include "terminal/orderentry/OrderConfirmDlg.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/config/PriceHelpers.h"
#include "terminal/util/gui/ArrowSpin.h"
#include "terminal/orderentry/MouseHandyInputPane.h"
#include "terminal/orderentry/OrderEntryEvents.h"
#include "terminal/orderentry/OrderEntryText.h"
#include "terminal/shell/DialogSupport.h"
#include "terminal/trading/IPlatformSingleSvr.h"
#include "terminal/trading/PlatformStru.h"
#include "terminal/util/gui/GbkText.h"

namespace {

// Every row reuses the ID_ROW_ ids for its own children, so they are looked up through the row and
// not through the dialog. The edit fields take 2000 + 2 * row and 2001 + 2 * row instead, unique
// in the dialog: row 3 has 2006 and 2007.
enum { ID_ROW_PRICE_SPIN = 1900, ID_ROW_VOLUME_SPIN = 1901, ID_ROW_PRICE_LABEL = 1906, ID_ROW_AUTO = 1907,
       ID_ROW_DIRECTION = 1908, ID_ROW_CONTRACT = 1909, ID_ROW_OFFSET = 1910, ID_ROW_UNIT = 1911, ID_ROW_HEDGE = 1912,
       ID_DLG_WARNING = 1852, ID_DLG_INFO = 1853, ID_DLG_CHECK = 1855, ID_DLG_TIMER = 1856, ID_DLG_YES = 5100,
       ID_DLG_NO = 5101 };

const wxColour kBack(255, 255, 240);

// The result is also 0 without a service, so a caller that needs to know whether there is one has
// to ask OrderEntrySvr() itself, as CreateRows does.
int PlatformType()
{
    IPlatformSingleSvr* svr = OrderEntrySvr();
    return svr ? svr->GetPlatformType() : 0;
}

// Without a service every order type counts as disabled, and ShowOrder then leaves the offset and
// hedge labels empty.
bool Enabled(int index)
{
    IPlatformSingleSvr* svr = OrderEntrySvr();
    return svr && svr->IsOrderTypeEnabled(index);
}

std::string Utf8(const wxString& s) { return std::string(s.utf8_str()); }

// The row owning the focused field of the dialog, or null.
COrderConfirmPanel* RowOf(wxWindow* focus)
{
    // The fields are children of their row, so climbing the parents finds it. From the dialog's
    // own buttons and check box the climb ends at null.
    for (wxWindow* w = focus; w; w = w->GetParent())
        if (auto* row = dynamic_cast<COrderConfirmPanel*>(w)) return row;
    return nullptr;
}

} // namespace

COrderConfirmPanel::COrderConfirmPanel(wxWindow* parent, const wxPoint& pos, const wxSize& size, const wxString& name)
    : CBaseInputPanel(parent, wxID_ANY, pos, size, wxTAB_TRAVERSAL | wxNO_BORDER, name)
{
    SetBackgroundColour(kBack);
    // Spin events travel up from both arrow pairs to the row, which tells them apart by id;
    // whatever is not the price pair steps the volume.
    Bind(wxEVT_SPIN_UP, [this](wxSpinEvent& e) {
        if (e.GetId() == ID_ROW_PRICE_SPIN) StepPrice(true);
        else StepVolume(true);
    });
    Bind(wxEVT_SPIN_DOWN, [this](wxSpinEvent& e) {
        if (e.GetId() == ID_ROW_PRICE_SPIN) StepPrice(false);
        else StepVolume(false);
    });
    Bind(wxEVT_PRICE_FIELD_CLICK, &COrderConfirmPanel::OnPriceFieldClick, this);
    Bind(wxEVT_MOUSE_INPUT_DIGIT, &COrderConfirmPanel::OnDigitPadCommand, this);
    // A row given the focus keeps it rather than handing it to a field.
    Bind(wxEVT_SET_FOCUS, [](wxFocusEvent&) {});
    // The pad exists before the fields do: m_price stays null until CreateControls, which is why
    // OnDigitPadCommand and GetPriceText test it.
    m_pad = new CMouseHandyInputPaneDigit(this, wxEmptyString, wxSize(300, 400), "dialog");
}

// Needs m_index set first, because the ids of the edit fields come from it and the dialog's focus
// order is built from the same formula. The Show and Save methods use these controls without a
// null test, so this must run before them.
void COrderConfirmPanel::CreateControls()
{
    const int r = m_index;
    new wxStaticText(this, ID_ROW_PRICE_LABEL, wxEmptyString, wxPoint(4, 4), wxSize(48, 16));
    m_price = new wxTextCtrl(this, 2000 + 2 * r, wxEmptyString, wxPoint(52, 2), wxSize(80, 20));
    RaiseClickOf(m_price, this, wxEVT_PRICE_FIELD_CLICK);
    HideWhenFocusLeaves(m_price, [this]() -> wxWindow* { return m_pad; });
    new ArrowSpin(this, ID_ROW_PRICE_SPIN, wxPoint(132, 2), wxSize(16, 20), "wxSpinButton");
    new wxStaticText(this, ID_ROW_AUTO, wxEmptyString, wxPoint(164, 4), wxSize(32, 16));
    new wxStaticText(this, ID_ROW_DIRECTION, wxEmptyString, wxPoint(196, 4), wxSize(32, 16));
    new wxStaticText(this, ID_ROW_CONTRACT, wxEmptyString, wxPoint(228, 4), wxSize(144, 16));
    wxWindow* offset = new wxStaticText(this, ID_ROW_OFFSET, wxEmptyString, wxPoint(404, 4), wxSize(32, 16));
    m_volume = new wxTextCtrl(this, 2001 + 2 * r, wxEmptyString, wxPoint(436, 2), wxSize(50, 20));
    // Four characters match the upper end of StepVolume, 9999.
    m_volume->SetMaxLength(4);
    new ArrowSpin(this, ID_ROW_VOLUME_SPIN, wxPoint(486, 2), wxSize(16, 20), "wxSpinButton");
    new wxStaticText(this, ID_ROW_UNIT, wxEmptyString, wxPoint(504, 4), wxSize(16, 16));
    wxWindow* hedge = new wxStaticText(this, ID_ROW_HEDGE, wxEmptyString, wxPoint(524, 4), wxSize(32, 16));
    if (PlatformType() == 2) {
        offset->Hide();
        hedge->Hide();
    }
    // ChangeValue sends no text event, unlike the SetValue used for later changes by arrows and
    // pad.
    m_price->ChangeValue(wxEmptyString);
    m_volume->ChangeValue("0");
}

// Reads m_contract and m_automatic, so both must be set before the call. An offset that is not
// shown keeps its empty label, and GetUserInputText logs it as empty.
void COrderConfirmPanel::FillLabels(char direction, char offset, char hedge, bool openCloseShown, bool hedgeShown)
{
    FindWindow(ID_ROW_AUTO)->SetLabel(m_automatic ? WxTxt("PARK_AUTO") : wxString());
    FindWindow(ID_ROW_DIRECTION)->SetLabel(WxTxt(direction == '0' ? "OLS_BUY" : "OLS_SELL"));
    // A static text takes a single & as a mnemonic mark and does not display it, so a contract
    // "A&B" is set as "A&&B".
    wxString contract = qm::GbkToWx(m_contract);
    contract.Replace("&", "&&");
    FindWindow(ID_ROW_CONTRACT)->SetLabel(contract);
    if (openCloseShown)
        FindWindow(ID_ROW_OFFSET)->SetLabel(
            WxTxt(offset == '0' ? "OLS_OPEN" : offset == '3' ? "OLS_CLOSE_TODAY" : "OLS_CLOSE"));
    FindWindow(ID_ROW_UNIT)->SetLabel(WxTxt("QTY_COUNT"));
    if (hedgeShown) FindWindow(ID_ROW_HEDGE)->SetLabel(WxTxt(HedgeKey(hedge)));
}

// A market order shows the market word in a field that stays visible and editable, so the user can
// still type a limit price over it.
void COrderConfirmPanel::ShowOrder(const PlatformStru_InputOrder& o)
{
    // The field may fill its whole array without a closing zero, hence the bounded length.
    m_contract.assign(o.InstrumentID, strnlen(o.InstrumentID, sizeof o.InstrumentID));
    m_price->ChangeValue(m_market ? WxTxt("OLS_MARKET")
                                  : wxString::FromUTF8(FormatPriceByTick(o.LimitPrice, m_priceTick)));
    FindWindow(ID_ROW_PRICE_LABEL)->SetLabel(WxTxt("USE_PRICE"));
    FillLabels(o.Direction, o.CombOffsetFlag[0], o.CombHedgeFlag[0], Enabled(10), Enabled(9));
    m_volume->ChangeValue(wxString::Format("%d", o.VolumeTotalOriginal));
}

// Unlike ShowOrder, a market order hides the price field and its arrows, so a parked market order
// cannot be given a price by typing. The hidden field still holds the market word, which ReadPrice
// and the dialog's timer go on reading.
void COrderConfirmPanel::ShowParkedOrder(const PlatformStru_ParkedOrder& p)
{
    const CThostFtdcParkedOrderField& o = p.Order;
    m_contract.assign(o.InstrumentID, strnlen(o.InstrumentID, sizeof o.InstrumentID));
    if (m_market) {
        m_price->ChangeValue(WxTxt("OLS_MARKET"));
        m_price->Hide();
        FindWindow(ID_ROW_PRICE_SPIN)->Hide();
        FindWindow(ID_ROW_PRICE_LABEL)->SetLabel(WxTxt("USE_MKT"));
    } else {
        FindWindow(ID_ROW_PRICE_LABEL)->SetLabel(WxTxt("USE_PRICE"));
        m_price->ChangeValue(wxString::FromUTF8(FormatPriceByTick(o.LimitPrice, m_priceTick)));
    }
    FillLabels(o.Direction, o.CombOffsetFlag[0], o.CombHedgeFlag[0], true, true);
    m_volume->ChangeValue(wxString::Format("%d", o.VolumeTotalOriginal));
}

// Three outcomes: a number is taken as typed; the market word with a simulated price gives that
// price with market false, so the order is saved as a limit order; the market word without one
// gives market true and price 0. The direction picks the side for the simulated price, '0' being
// buy.
bool COrderConfirmPanel::ReadPrice(char direction, double& price, bool& market) const
{
    market = false;
    if (!IsMarketPriceText(m_price->GetValue())) {
        price = LeadingNumber(m_price->GetValue());
        return true;
    }
    if (SimulatedMarketPrice(m_contract, direction == '0', price)) return true;
    market = true;
    price = 0;
    return true;
}

// Changes the order type only when the field asks for the other one. Example: a market order (type
// '1') whose field now reads 3500 becomes type '2' with limit price 3500 and time condition '3'.
void COrderConfirmPanel::SaveOrder(PlatformStru_InputOrder& o)
{
    double price = 0;
    bool market = false;
    ReadPrice(o.Direction, price, market);
    if (!market) {
        o.LimitPrice = price;
        // This test must come before the type is overwritten below. An order that was a limit
        // order already keeps its own time condition, so one sent with '1' still has '1' after an
        // edit of its price.
        if (o.OrderPriceType == '1') o.TimeCondition = '3';
        o.OrderPriceType = '2';
    } else if (o.OrderPriceType != '1') {
        // Reached only when a limit order turns into a market order; one that was a market order
        // before keeps its price and time condition.
        o.OrderPriceType = '1';
        o.LimitPrice = 0;
        o.TimeCondition = '1';
    }
    o.VolumeTotalOriginal = LeadingInteger(m_volume->GetValue());
}

// Sets type, time condition and price afresh whatever they were, so here, unlike in SaveOrder, a
// limit order ends with time condition '3' even if it came with another.
void COrderConfirmPanel::SaveParkedOrder(PlatformStru_ParkedOrder& p)
{
    CThostFtdcParkedOrderField& o = p.Order;
    double price = 0;
    bool market = false;
    ReadPrice(o.Direction, price, market);
    o.OrderPriceType = market ? '1' : '2';
    o.TimeCondition = market ? '1' : '3';
    o.LimitPrice = price;
    o.VolumeTotalOriginal = LeadingInteger(m_volume->GetValue());
}

wxString COrderConfirmPanel::GetPriceText() const { return m_price ? m_price->GetValue() : wxString(); }

// The step is limited to the price band after it is taken, so stepping at a limit does not leave
// the band. A typed price or one from the pad does not pass through here and is not limited.
void COrderConfirmPanel::StepPrice(bool up)
{
    double p = StepByTick(LeadingNumber(m_price->GetValue()), m_priceTick, up);
    p = LimitPriceToBand(p, m_upperLimit, m_lowerLimit);
    m_price->SetValue(wxString::FromUTF8(FormatPriceByTick(p, m_priceTick)));
}

// Steps within 0 to 9999: up at 9999 and down at 0 leave the number as it is.
void COrderConfirmPanel::StepVolume(bool up)
{
    int v = LeadingInteger(m_volume->GetValue());
    if (up && v < 9999) ++v;
    if (!up && v > 0) --v;
    m_volume->SetValue(wxString::Format("%d", v));
}

// The pad opens unless a loaded configuration switches it off; with no configuration loaded it
// opens too.
void COrderConfirmPanel::OnPriceFieldClick(wxCommandEvent&)
{
    const OrderCfg* o = LoadedOrderCfg();
    if (o && !o->bMouseInputPrice.value) return;
    OpenDigitPadUnder(m_pad, m_price);
}

// Codes 0 to 2 type a character, clear the field and enter the market word; 3 to 5 enter a quote
// price. Where no such price is available the field keeps its text.
void COrderConfirmPanel::OnDigitPadCommand(wxCommandEvent& event)
{
    int code = -1;
    char c = 0;
    if (!TakeDigitPadCommand(event.GetInt(), code, c) || !m_price) return;
    switch (code) {
    case 0: TypeDigitPadChar(m_price, c); break;
    case 1: m_price->SetValue(wxEmptyString); break;
    case 2: m_price->SetValue(WxTxt("OLS_MARKET")); break;
    case 3:
    case 4:
    case 5: {
        // The price the button names, as it stands (not clamped to the band).
        double v = 0;
        if (!DigitPadQuotePrice(code, m_contract, v)) break;
        m_price->SetValue(wxString::FromUTF8(FormatPriceByTick(v, m_priceTick)));
        break;
    }
    default: break;
    }
}

// Relies on the event id being that of the focused field, which the dialog's OnCharHook sets
// before the call. Right steps up and Left steps down, so neither key moves the caret in these
// fields.
void COrderConfirmPanel::SpinByKey(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    const bool left = key == WXK_LEFT, right = key == WXK_RIGHT;
    if ((left || right) && m_price && event.GetId() == m_price->GetId()) StepPrice(right);
    else if ((left || right) && m_volume && event.GetId() == m_volume->GetId()) StepVolume(right);
    else event.Skip();
}

// Put together in UTF-8, because the literals and the converted labels are UTF-8, and turned into
// GBK once at the end.
std::string COrderConfirmPanel::GetUserInputText() const
{
    const std::string text = "价格[" + Utf8(m_price->GetValue()) + "],\t " + Utf8(FindWindow(ID_ROW_DIRECTION)->GetLabel()) +
                             "[" + Utf8(FindWindow(ID_ROW_CONTRACT)->GetLabel()) + "], \t" +
                             Utf8(FindWindow(ID_ROW_OFFSET)->GetLabel()) + "[" + Utf8(m_volume->GetValue()) + "]\r\n";
    return qm::WxToGbk(wxString::FromUTF8(text));
}

wxBEGIN_EVENT_TABLE(COrderConfirmDlg, wxDialog)
    EVT_BUTTON(ID_DLG_YES, COrderConfirmDlg::OnYes)
    EVT_BUTTON(ID_DLG_NO, COrderConfirmDlg::OnNo)
    EVT_TIMER(ID_DLG_TIMER, COrderConfirmDlg::OnTimer)
    EVT_CLOSE(COrderConfirmDlg::OnClose)
    EVT_CHAR_HOOK(COrderConfirmDlg::OnCharHook)
wxEND_EVENT_TABLE()

COrderConfirmDlg::COrderConfirmDlg()
    : wxDialog(nullptr, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(320, 255), wxDEFAULT_DIALOG_STYLE, "dialog"),
      m_timer(this, ID_DLG_TIMER)
{
    LogDialogCreation("COrderConfirmDlg", 27, this);
    AdjustHeightForCaption(this);
    SetIcon(wxNullIcon);
    Centre(wxBOTH);
    // The timer runs before the rows exist; OnTimer does nothing until CreateRows has made the
    // warning.
    m_timer.Start(500);
}

// The rows are built here and not in the constructor, because the items, limits and flags are
// filled in between the two. m_built keeps a second showing from building them again.
bool COrderConfirmDlg::Show(bool show)
{
    if (show) {
        if (m_count > 0 && !m_built) CreateRows();
        if (!IsShown()) Centre(wxBOTH | wxCENTRE_ON_SCREEN);
    }
    return wxDialog::Show(show);
}

void COrderConfirmDlg::CreateRows()
{
    m_built = true;
    SetBackgroundColour(kBack);
    m_warning = new wxStaticText(this, ID_DLG_WARNING, WxTxt("MARKETTYPE_CONFIRM_MESSAGE"), wxPoint(10, 10),
                                 wxSize(490, 14), wxST_NO_AUTORESIZE);
    m_warning->SetForegroundColour(*wxRED);
    if (!m_market) m_warning->Hide();
    wxString info;
    // The service is tested separately because PlatformType() gives 0 without one, which would
    // pass the comparison with 1.
    if (OrderEntrySvr() && PlatformType() != 1 && m_count > 0 && m_items[0])
        info = wxString::Format("%s: %s\n", WxTxt("Printf_AccountTitle"),
                                qm::GbkToWx(InputOrderAccount(m_items[0]->order.input)));
    info += m_message;
    m_info = new wxStaticText(this, ID_DLG_INFO, info, wxPoint(10, 24));
    // The rows start below the information text, however many lines it has: a text 32 high puts
    // row 0 at 62 and row 1 at 84.
    const int y0 = 30 + (info.empty() ? 0 : m_info->GetSize().y);
    const int count = std::min<int>(m_count, kOrderListItems);
    for (int i = 0; i < count; ++i) {
        auto* row = new COrderConfirmPanel(this, wxPoint(10, y0 + 22 * i), wxSize(630, 22), "panel");
        // These values must be in place before CreateControls and the Show methods, which read
        // them for ids, price format and labels.
        row->m_upperLimit = m_upperLimit;
        row->m_lowerLimit = m_lowerLimit;
        row->m_priceTick = m_priceTick;
        row->m_automatic = m_automatic;
        row->m_market = m_market;
        row->m_index = i;
        row->CreateControls();
        if (m_items[i] && m_items[i]->kind == 1) row->ShowParkedOrder(m_items[i]->order.parked);
        else if (m_items[i]) row->ShowOrder(m_items[i]->order.input);
        m_rows[i] = row;
    }
    // SetSize takes the outer size, so the height of caption and borders is added. The buttons are
    // placed from the new client size and therefore come after it.
    const wxSize frame = GetSize() - GetClientSize();
    SetSize(580, y0 + 22 * count + 50 + frame.y);
    const wxSize c = GetClientSize();
    auto* yes = new wxButton(this, ID_DLG_YES, WxTxt("BTN_YES_TEXT"), wxPoint(c.x - 135, c.y - 36), wxSize(60, 26));
    new wxButton(this, ID_DLG_NO, WxTxt("BTN_NO_TEXT"), wxPoint(c.x - 70, c.y - 36), wxSize(60, 26));
    m_check = new wxCheckBox(this, ID_DLG_CHECK, WxTxt("ID_CONFIRMDLG_CONFIG"), wxPoint(c.x - 235, c.y - 30),
                             wxSize(90, 16));
    // The toolkit's check box needs more height than its place: it takes its own size there.
    TakeNaturalSize(m_check);
    yes->SetFocus();
    // Three modifier states with four entries each fill the twelve places exactly; another key or
    // modifier needs a larger array.
    wxAcceleratorEntry entries[12];
    int n = 0;
    for (int flags : {wxACCEL_NORMAL, wxACCEL_SHIFT, wxACCEL_CTRL}) {
        entries[n++].Set(flags, 'Y', ID_DLG_YES);
        entries[n++].Set(flags, 'y', ID_DLG_YES);
        entries[n++].Set(flags, 'N', ID_DLG_NO);
        entries[n++].Set(flags, 'n', ID_DLG_NO);
    }
    SetAcceleratorTable(wxAcceleratorTable(n, entries));
    // Tab order for two rows: 2000, 2001, 2002, 2003, then Yes and No. The check box is not part
    // of it.
    m_focusOrder.clear();
    for (int i = 0; i < count; ++i) {
        m_focusOrder.push_back(2000 + 2 * i);
        m_focusOrder.push_back(2001 + 2 * i);
    }
    m_focusOrder.push_back(ID_DLG_YES);
    m_focusOrder.push_back(ID_DLG_NO);
}

std::string COrderConfirmDlg::GetUserInputText() const
{
    std::string text;
    for (const COrderConfirmPanel* row : m_rows)
        if (row) text += row->GetUserInputText();
    if (m_check)
        text += Txt("ID_CONFIRMDLG_CONFIG") + "=[" +
                qm::WxToGbk(wxString::FromUTF8(m_check->GetValue() ? "是" : "否")) + "]";
    return text;
}

// m_items points into the caller's list, so the edits reach it directly. They are stored before
// EndModal, and the check box counts only together with Yes.
void COrderConfirmDlg::OnYes(wxCommandEvent&)
{
    for (int i = 0; i < kOrderListItems; ++i) {
        if (!m_rows[i] || !m_items[i]) continue;
        if (m_items[i]->kind == 1) m_rows[i]->SaveParkedOrder(m_items[i]->order.parked);
        else m_rows[i]->SaveOrder(m_items[i]->order.input);
    }
    if (m_check && m_check->GetValue()) UpdateOrderCfgFromDialog(m_context);
    EndModal(wxID_YES);
}

void COrderConfirmDlg::OnNo(wxCommandEvent&) { EndModal(wxID_NO); }

// Looking at the fields twice a second catches the market word however it got there, by typing or
// from the pad. One row with it is enough to show the warning.
void COrderConfirmDlg::OnTimer(wxTimerEvent&)
{
    if (!m_warning) return;
    bool market = false;
    for (const COrderConfirmPanel* row : m_rows)
        if (row && IsMarketPriceText(row->GetPriceText())) market = true;
    m_warning->Show(market);
}

// Closing by the title bar answers No, and nothing is saved from the rows.
void COrderConfirmDlg::OnClose(wxCloseEvent&)
{
    m_timer.Stop();
    if (IsModal()) EndModal(wxID_NO);
    else Hide();
}

// Gets the keys ahead of the focused control. Returning without Skip uses a key up; Skip lets it
// go on to the control, as typing into a field needs.
void COrderConfirmDlg::OnCharHook(wxKeyEvent& event)
{
    wxWindow* focus = wxWindow::FindFocus();
    if (!focus) {
        event.Skip();
        return;
    }
    int id = focus->GetId();
    event.SetId(id);
    const int key = event.GetKeyCode();
    auto at = std::find(m_focusOrder.begin(), m_focusOrder.end(), id);
    auto focusOn = [this](int target) {
        if (wxWindow* w = FindWindow(target)) w->SetFocus();
    };
    // Tab wraps around at both ends, while Up and Down below stop there: from No, Tab goes to the
    // first price field but Down stays.
    if (key == WXK_TAB) {
        if (at == m_focusOrder.end()) return;
        if (event.ShiftDown()) focusOn(at == m_focusOrder.begin() ? m_focusOrder.back() : *(at - 1));
        else focusOn(at + 1 == m_focusOrder.end() ? m_focusOrder.front() : *(at + 1));
        return;
    }
    if (key == WXK_UP) {
        if (at != m_focusOrder.end() && at != m_focusOrder.begin()) focusOn(*(at - 1));
        return;
    }
    if (key == WXK_DOWN) {
        if (at != m_focusOrder.end() && at + 1 != m_focusOrder.end()) focusOn(*(at + 1));
        return;
    }
    COrderConfirmPanel* row = RowOf(focus);
    if (!row) {
        event.Skip();
        return;
    }
    row->SpinByKey(event);
}

// The source names the setting that led to the dialog; an unknown source, or no loaded
// configuration, changes nothing.
void UpdateOrderCfgFromDialog(const ConfirmContext& context)
{
    OrderCfg* o = LoadedOrderCfg();
    if (!o) return;
    // A changed slot is marked so that the user file keeps the choice.
    switch (context.source) {
    case 1: o->bOrderConfirm.Set(false); break;
    case 2: o->ClickQuotTableAction.Set(2); break;
    case 3: o->DoubleClickQuotTableAction.Set(2); break;
    case 4: o->ClickPositionAction.Set(2); break;
    case 5: o->DoubleClickPositionAction.Set(2); break;
    case 6:
        // Only the first entry with exactly this key text is changed. The bounded length covers a
        // ShortKey without a closing zero.
        for (int i = 0; i < o->KeyOrderCount(); ++i)
            if (context.text == std::string(o->KeyOrderData[i].ShortKey,
                                            strnlen(o->KeyOrderData[i].ShortKey, sizeof o->KeyOrderData[i].ShortKey))) {
                o->KeyOrderData[i].Action = 2;
                break;
            }
        break;
    default: break;
    }
}

// The request's list must outlive the call, since the dialog holds pointers to its items and OnYes
// writes through them.
ConfirmAnswer RunOrderConfirmDialog(ConfirmRequest& request)
{
    COrderConfirmDlg dlg;
    dlg.m_priceTick = request.tick;
    dlg.m_upperLimit = request.upperLimit;
    dlg.m_lowerLimit = request.lowerLimit;
    dlg.m_automatic = request.automatic;
    dlg.m_market = request.market;
    dlg.m_context = request.context;
    dlg.m_message = qm::GbkToWx(request.cancelText);
    dlg.SetTitle(qm::GbkToWx(request.title));
    dlg.m_count = std::min(request.list->itemCount, kOrderListItems);
    for (int i = 0; i < dlg.m_count; ++i) dlg.m_items[i] = &request.list->items[i];
    ConfirmAnswer answer;
    answer.yes = dlg.ShowModal() == wxID_YES;
    // Ending the modal loop only hides the dialog; its controls live until dlg goes out of scope,
    // so their text can still be read, for No as well as for Yes.
    answer.logText = dlg.GetUserInputText();
    return answer;
}
