/*
 * Shows an existing order's terms in a modal dialog and, on OK, turns the edited price, volume and
 * account into an input record marked as a replacement. The caller sets the tick and the order
 * first, because Show copies them into the controls. Spins and arrow keys rewrite the field texts,
 * and those texts are the only place the edits live until OnOK reads them back. OnOK then writes
 * them into m_order, builds m_record from it and ends the dialog, so m_record holds the
 * replacement only after a wxID_OK result.
 */
#include "terminal/orderentry/EditOrderReplaceDailog.h"

#include <cstring>

#include <wx/button.h>
#include <wx/odcombo.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "shared/RecordFill.h"
#include "terminal/config/PriceHelpers.h"
#include "terminal/util/gui/ArrowSpin.h"
#include "terminal/orderentry/OrderEntryText.h"
#include "terminal/orderentry/OrderInputPanel.h"
#include "terminal/orderentry/OrderList.h"
#include "terminal/shell/DialogSupport.h"
#include "terminal/shell/FocusWalk.h"
#include "terminal/trading/IPlatformSingleSvr.h"
#include "terminal/trading/OrderHelpers.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/views/ViewSupport.h"

namespace {

// The platform part of the input record: request flag, account text, then three texts of 32.
const size_t kPlatformText1 = 1 + kInputOrderAccountSize;
// The offsets build on one another: the flag byte, the account, one text of 32, then this number
// and a last text of 32. Changing a size moves whatever follows it, and the assertion below stops
// the build if the last text would run past OrderEntryData.
const size_t kReplacedNumber = kPlatformText1 + 32;
const size_t kPlatformText2 = kReplacedNumber + 32;
static_assert(kPlatformText2 + 32 <= sizeof(PlatformStru_InputOrder::OrderEntryData), "platform part fits");


// The order's texts before and after its account text.
const char* OrderTextBeforeAccount(const PlatformStru_OrderInfo& o) { return o.Account - 32; }
// MakeInputOrderFromOrder takes 32 bytes from this address, so the fields that follow Account in
// the order record have to keep their place.
const char* OrderTextAfterAccount(const PlatformStru_OrderInfo& o) { return o.Account + sizeof o.Account; }

} // namespace

// The pointer leads into the record itself and is valid only as long as that record.
// MakeInputOrderFromOrder writes at most 13 characters into the 32 bytes here, so the text is
// zero-terminated.
const char* InputOrderReplacedNumber(const PlatformStru_InputOrder& o) { return o.OrderEntryData + kReplacedNumber; }
// MakeInputOrderFromOrder leaves this flag alone. In the dialog's own record it is zero from
// construction until OnOK sets 'R'.
char InputOrderRequestFlag(const PlatformStru_InputOrder& o) { return InputOrderMark(o); }

// Fields not named here keep what the record already held, so a new record has to be zeroed first,
// as the dialog's constructor does with m_record.
void MakeInputOrderFromOrder(PlatformStru_InputOrder& r, const PlatformStru_OrderInfo& o)
{
    // Stops at the source's terminator or its full size, whichever comes first, and keeps the last
    // destination byte zero. A 13-byte source without a terminator copied into 32 bytes gives 13
    // characters and 19 zeros.
    auto copy = [](char* dst, size_t dstSize, const char* src, size_t srcSize) {
        std::memset(dst, 0, dstSize);
        std::memcpy(dst, src, std::min(dstSize - 1, strnlen(src, srcSize)));
    };
    copy(r.BrokerID, sizeof r.BrokerID, o.BrokerID, sizeof o.BrokerID);
    copy(r.InvestorID, sizeof r.InvestorID, o.InvestorID, sizeof o.InvestorID);
    copy(r.InstrumentID, sizeof r.InstrumentID, o.InstrumentID, sizeof o.InstrumentID);
    copy(r.UserID, sizeof r.UserID, o.UserID, sizeof o.UserID);
    r.OrderPriceType = o.OrderPriceType;
    r.Direction = o.Direction;
    // The sizes of these raw copies come from the destination, so the order's arrays must be at
    // least as long as the record's.
    std::memcpy(r.CombOffsetFlag, o.CombOffsetFlag, sizeof r.CombOffsetFlag);
    std::memcpy(r.CombHedgeFlag, o.CombHedgeFlag, sizeof r.CombHedgeFlag);
    r.LimitPrice = o.LimitPrice;
    // The new order asks for the volume still open, not the old order's original volume. OnOK puts
    // the typed volume into VolumeTotal before calling, which is how the edit gets here.
    r.VolumeTotalOriginal = o.VolumeTotal;
    r.TimeCondition = o.TimeCondition;
    std::memcpy(r.GTDDate, o.GTDDate, sizeof r.GTDDate);
    r.VolumeCondition = o.VolumeCondition;
    r.MinVolume = o.MinVolume;
    r.ContingentCondition = o.ContingentCondition;
    r.StopPrice = o.StopPrice;
    r.ForceCloseReason = o.ForceCloseReason;
    r.IsAutoSuspend = o.IsAutoSuspend;
    std::memcpy(r.BusinessUnit, o.BusinessUnit, sizeof r.BusinessUnit);
    r.RequestID = o.RequestID;
    r.UserForceClose = o.UserForceClose;
    r.IsSwapOrder = o.IsSwapOrder;
    copy(InputOrderAccount(r), kInputOrderAccountSize, o.Account, sizeof o.Account);
    // The two neighbouring texts are copied as 32 raw bytes each, with no cut at a terminator, so
    // whatever they hold arrives unchanged.
    std::memcpy(r.OrderEntryData + kPlatformText1, OrderTextBeforeAccount(o), 32);
    copy(r.OrderEntryData + kReplacedNumber, 32, o.OrderSysID, 13);
    std::memcpy(r.OrderEntryData + kPlatformText2, OrderTextAfterAccount(o), 32);
}

// The contingent condition separates immediate orders ('1') from triggered ones ('2'), and the
// price type then separates market from limit. Condition '2' with price type '2' gives 4, a
// stop-limit; a pair outside the four known ones gives 0. FillControls and OnOK both depend on
// this number to decide which price a field stands for.
int CEditOrderReplaceDailog::OrderTypeOf(const PlatformStru_OrderInfo& o)
{
    if (o.ContingentCondition == '1') return o.OrderPriceType == '1' ? 1 : o.OrderPriceType == '2' ? 2 : 0;
    if (o.ContingentCondition == '2') return o.OrderPriceType == '1' ? 3 : o.OrderPriceType == '2' ? 4 : 0;
    return 0;
}

CEditOrderReplaceDailog::CEditOrderReplaceDailog(wxWindow* parent, const wxString& title, const wxSize& size,
                                                 const wxString& name)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, size, wxDEFAULT_DIALOG_STYLE, name)
{
    // Both records start as zeros, so the dialog can be filled even if no order was set, and the
    // record has no stray bytes in fields the conversion does not write.
    qm::stru::ZeroFill(m_order);
    std::memset(&m_record, 0, sizeof m_record);
    LogDialogCreation("CEditOrderReplaceDailog", 38, this);
    SetBackgroundColour(wxColour(255, 255, 240));
    const long centred = wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE;
    struct Label {
        int id, x, y, w;
        long style;
    };
    for (const Label& l : {Label{ID_TYPE, 5, 5, 80, centred}, Label{ID_ORDER_NO, 5, 27, 80, wxST_NO_AUTORESIZE},
                           Label{ID_CONTRACT, 5, 49, 80, wxST_NO_AUTORESIZE}, Label{ID_DIRECTION, 5, 71, 80, centred},
                           Label{ID_HEDGE, 93, 71, 80, centred}, Label{ID_OFFSET, 5, 93, 80, centred},
                           Label{ID_PRICE_LABEL, 5, 115, 36, wxST_NO_AUTORESIZE},
                           Label{ID_PRICE2_LABEL, 5, 137, 36, wxST_NO_AUTORESIZE},
                           Label{ID_VOLUME_LABEL, 5, 159, 36, wxST_NO_AUTORESIZE}})
        TakeNaturalHeight(new wxStaticText(this, l.id, wxEmptyString, wxPoint(l.x, l.y), wxSize(l.w, 16), l.style));
    // The account label shares the volume label's id.
    TakeNaturalHeight(new wxStaticText(this, ID_VOLUME_LABEL, WxTxt("TITLE_ACCOUNT"), wxPoint(5, 181), wxSize(36, 16)));
    new wxTextCtrl(this, ID_PRICE, wxEmptyString, wxPoint(41, 115), wxSize(100, 20));
    new ArrowSpin(this, ID_PRICE_SPIN, wxPoint(141, 115), wxSize(16, 20), "wxSpinButton");
    new wxTextCtrl(this, ID_PRICE2, wxEmptyString, wxPoint(41, 137), wxSize(100, 20));
    new ArrowSpin(this, ID_PRICE2_SPIN, wxPoint(141, 137), wxSize(16, 20), "wxSpinButton");
    new wxTextCtrl(this, ID_VOLUME, wxEmptyString, wxPoint(41, 159), wxSize(100, 20));
    new ArrowSpin(this, ID_VOLUME_SPIN, wxPoint(141, 159), wxSize(16, 20), "wxSpinButton");
    // The box is not read-only: the list only offers known accounts, and another one can be typed.
    // Without a service the list is simply empty.
    auto* account = new wxOwnerDrawnComboBox(this, ID_ACCOUNT, wxEmptyString, wxPoint(41, 181), wxSize(116, 20), 0,
                                             nullptr, wxCB_DROPDOWN);
    if (account->GetTextCtrl()) account->GetTextCtrl()->SetMaxLength(20);
    if (IPlatformSingleSvr* svr = OrderEntrySvr()) {
        std::vector<std::string> accounts;
        svr->GetAccountList(accounts);
        for (const std::string& a : accounts) account->Append(qm::GbkToWx(a));
    }
    new wxButton(this, ID_OK, WxTxt("ASKNAMEDLG_OK"), wxPoint(61, 208), wxSize(60, 26));
    new wxButton(this, ID_CANCEL, WxTxt("ASKNAMEDLG_CANCEL"), wxPoint(125, 208), wxSize(60, 26));
    // These ids are the dialog's own rather than wxID_OK and wxID_CANCEL, so each button needs a
    // handler that ends the dialog itself.
    Bind(wxEVT_BUTTON, &CEditOrderReplaceDailog::OnOK, this, ID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_CANCEL); }, ID_CANCEL);
    Bind(wxEVT_CHAR_HOOK, &CEditOrderReplaceDailog::OnKey, this);
    // One handler serves all three spins and tells them apart by id; an id that is neither the
    // volume nor the first price spin steps the second price.
    auto spin = [this](wxSpinEvent& e, bool up) {
        if (e.GetId() == ID_VOLUME_SPIN) StepVolume(up);
        else StepPrice(e.GetId() == ID_PRICE_SPIN ? ID_PRICE : ID_PRICE2, up);
    };
    Bind(wxEVT_SPIN_UP, [spin](wxSpinEvent& e) { spin(e, true); });
    Bind(wxEVT_SPIN_DOWN, [spin](wxSpinEvent& e) { spin(e, false); });
    // This fixed size replaces the one passed to the constructor.
    SetSize(260, 274);
    m_focusIds = {ID_PRICE, ID_PRICE2, ID_VOLUME, ID_ACCOUNT, ID_OK, ID_CANCEL};
}

// The account box and the text fields keep their content as a value, so they are tested before
// falling back to the label. An unknown id gives an empty text.
wxString CEditOrderReplaceDailog::GetControlText(int id) const
{
    wxWindow* w = FindWindow(id);
    if (!w) return wxEmptyString;
    if (auto* combo = dynamic_cast<wxOwnerDrawnComboBox*>(w)) return combo->GetValue();
    if (auto* text = dynamic_cast<wxTextCtrl*>(w)) return text->GetValue();
    return w->GetLabel();
}

// The fields are filled before the window appears. Each call with true refills them from m_order,
// so text typed but not confirmed is lost.
bool CEditOrderReplaceDailog::Show(bool show)
{
    if (show) {
        FillControls();
        SetTitle(qm::LanguageTextToWx(
            FormatText("EOCD_FCOSID", "%s", Bounded(m_order.OrderSysID, sizeof m_order.OrderSysID).c_str())));
    }
    return wxDialog::Show(show);
}

void CEditOrderReplaceDailog::FillControls()
{
    auto label = [this](int id, const std::string& gbk) {
        if (wxWindow* w = FindWindow(id)) w->SetLabel(qm::LanguageTextToWx(gbk));
    };
    // The index is the number OrderTypeOf returns. Entry 0 is null and must not be looked up,
    // hence the test of type below.
    static const char* const kTypeKeys[] = {nullptr, "OLS_ORDERTYPE_MARKET", "OLS_ORDERTYPE_LIMIT",
                                            "OLS_ORDERTYPE_STOP", "OLS_ORDERTYPE_STOP_LIMIT"};
    const int type = OrderTypeOf(m_order);
    label(ID_TYPE, type ? Txt(kTypeKeys[type]) : std::string());
    label(ID_ORDER_NO, FormatText("EOCD_ORDERNO", "%s", Bounded(m_order.OrderSysID, sizeof m_order.OrderSysID).c_str()));
    label(ID_CONTRACT, FormatText("EOCD_CONTACT", "%s", Bounded(m_order.InstrumentID, sizeof m_order.InstrumentID).c_str()));
    label(ID_DIRECTION, Txt(m_order.Direction == '0' ? "EOCD_BUYSELL_B" : "EOCD_BUYSELL_S"));
    label(ID_HEDGE, Txt(m_order.CombHedgeFlag[0] == '1' ? "EOCD_HEDG_S" : "EOCD_HEDG_H"));
    const char offset = m_order.CombOffsetFlag[0];
    // Offset '0' and '3' have their own texts; every other code shows the third one.
    label(ID_OFFSET, Txt(offset == '0' ? "EOCD_OCT_O" : offset == '3' ? "EOCD_OCT_T" : "EOCD_OCT_C"));
    IPlatformSingleSvr* svr = OrderEntrySvr();
    // On platform type 2 the hedge and offset labels are hidden but still filled, so OnOK still
    // writes their texts to the log.
    const bool two = svr && svr->GetPlatformType() == 2;
    FindWindow(ID_HEDGE)->Show(!two);
    FindWindow(ID_OFFSET)->Show(!two);
    label(ID_PRICE_LABEL, Txt("TITLE_PRICE"));
    label(ID_PRICE2_LABEL, Txt("TITLE_PRICE2"));
    // Two labels carry this id, and FindWindow returns the one created first, the quantity label.
    // Creating the account label earlier would put the quantity title on it.
    if (wxWindow* w = FindWindow(ID_VOLUME_LABEL)) w->SetLabel(WxTxt("TITLE_QTY"));
    auto* price = static_cast<wxTextCtrl*>(FindWindow(ID_PRICE));
    auto* price2 = static_cast<wxTextCtrl*>(FindWindow(ID_PRICE2));
    static_cast<wxTextCtrl*>(FindWindow(ID_VOLUME))->ChangeValue(wxString::Format("%d", m_order.VolumeTotalOriginal));
    auto* account = static_cast<wxOwnerDrawnComboBox*>(FindWindow(ID_ACCOUNT));
    account->SetValue(qm::GbkToWx(Bounded(m_order.Account, sizeof m_order.Account)));
    if (account->GetTextCtrl()) account->GetTextCtrl()->SetInsertionPoint(0);
    // Everything is enabled first because the dialog may be shown again for another order type,
    // and the cases below only disable.
    for (int id : {ID_PRICE, ID_PRICE_SPIN, ID_PRICE2, ID_PRICE2_SPIN}) FindWindow(id)->Enable();
    auto priceText = [this](double p) { return wxString::FromUTF8(FormatPriceByTick(p, m_priceTick)); };
    // Each case fills the prices its type has and lists the matching stops for the keyboard walk.
    // The first field holds the limit price for type 2 but the stop price for types 3 and 4; OnOK
    // must map them back the same way.
    switch (type) {
    case 1:
        price->ChangeValue(WxTxt("OLS_MARKET"));
        for (int id : {ID_PRICE, ID_PRICE_SPIN, ID_PRICE2, ID_PRICE2_SPIN}) FindWindow(id)->Disable();
        m_focusIds = {ID_VOLUME, ID_ACCOUNT, ID_OK, ID_CANCEL};
        break;
    case 2:
    case 3:
        price->ChangeValue(priceText(type == 2 ? m_order.LimitPrice : m_order.StopPrice));
        for (int id : {ID_PRICE2, ID_PRICE2_SPIN}) FindWindow(id)->Disable();
        m_focusIds = {ID_PRICE, ID_VOLUME, ID_ACCOUNT, ID_OK, ID_CANCEL};
        break;
    case 4:
        price->ChangeValue(priceText(m_order.StopPrice));
        price2->ChangeValue(priceText(m_order.LimitPrice));
        m_focusIds = {ID_PRICE, ID_PRICE2, ID_VOLUME, ID_ACCOUNT, ID_OK, ID_CANCEL};
        break;
    default: m_focusIds = {ID_OK, ID_CANCEL}; break;
    }
    // Every case leaves at least two ids in the list, so front() is valid.
    if (wxWindow* first = FindWindow(m_focusIds.front())) first->SetFocus();
}

// The id must name one of the two price fields because of the static cast. With a tick of 0.2, a
// field reading 3500.4 steps up to 3500.6. The price limits are not consulted.
void CEditOrderReplaceDailog::StepPrice(int id, bool up)
{
    auto* field = static_cast<wxTextCtrl*>(FindWindow(id));
    const double p = LeadingNumber(field->GetValue()) + (up ? m_priceTick : -m_priceTick);
    field->SetValue(wxString::FromUTF8(FormatPriceByTick(p, m_priceTick)));
}

// Stepping up stops at 9999 and stepping down at 0. A typed 12000 is not pulled back: up leaves it
// and down makes it 11999.
void CEditOrderReplaceDailog::StepVolume(bool up)
{
    auto* field = static_cast<wxTextCtrl*>(FindWindow(ID_VOLUME));
    int v = LeadingInteger(field->GetValue());
    if (up && v < 9999) ++v;
    if (!up && v > 0) --v;
    field->SetValue(wxString::Format("%d", v));
}

void CEditOrderReplaceDailog::OnOK(wxCommandEvent&)
{
    // The cut to 20 bytes is made after conversion, since the field's own limit counts characters
    // and a Chinese character takes two bytes in GBK.
    const std::string account = qm::WxToGbk(GetControlText(ID_ACCOUNT)).substr(0, 20);
    std::memset(m_order.Account, 0, sizeof m_order.Account);
    std::memcpy(m_order.Account, account.data(), account.size());
    m_order.VolumeTotal = LeadingInteger(GetControlText(ID_VOLUME));
    const double p1 = LeadingNumber(GetControlText(ID_PRICE)), p2 = LeadingNumber(GetControlText(ID_PRICE2));
    // The type rests on codes the dialog never edits, so it is the one the fields were filled for.
    // For type 4, entries of 3500 and 3510 become stop 3500 and limit 3510. A market order keeps
    // its prices, and the word shown in its field is ignored.
    switch (OrderTypeOf(m_order)) {
    case 2: m_order.LimitPrice = p1; break;
    case 3: m_order.StopPrice = p1; break;
    case 4:
        m_order.StopPrice = p1;
        m_order.LimitPrice = p2;
        break;
    default: break;
    }
    // Has to follow the edits above, since the record is built from m_order alone.
    MakeInputOrderFromOrder(m_record, m_order);
    InputOrderMark(m_record) = 'R';
    auto gbk = [this](int id) { return qm::WxToGbk(GetControlText(id)); };
    std::string line = qm::WxToGbk(wxString::FromUTF8("Norv快速改单，用户在对话框中单击按钮[确认]确认\n")) + "\"\n";
    line += qm::WxToGbk(GetTitle()) + "\n";
    for (int id : {ID_ORDER_NO, ID_CONTRACT, ID_DIRECTION, ID_HEDGE, ID_OFFSET}) line += gbk(id) + "\n";
    line += gbk(ID_PRICE_LABEL) + "=[" + gbk(ID_PRICE) + "]\n";
    line += Txt("TITLE_QTY") + "=[" + gbk(ID_VOLUME) + "]\n";
    line += Txt("TITLE_ACCOUNT") + "=[" + gbk(ID_ACCOUNT) + "]\n\"";
    views::LogUserOperation(line);
    // Comes last, so the record is complete and the log written when the caller gets control back.
    EndModal(wxID_OK);
}

// The hook sees a key before the focused control does. Returning without Skip consumes it; the
// rest goes on to the control.
void CEditOrderReplaceDailog::OnKey(wxKeyEvent& event)
{
    wxWindow* focus = wxWindow::FindFocus();
    if (!focus) {
        event.Skip();
        return;
    }
    // A field inside the account box reports the box.
    int id = focus->GetId();
    if (focus->GetParent() && focus->GetParent()->GetId() == ID_ACCOUNT) id = ID_ACCOUNT;
    const int key = event.GetKeyCode();
    // The walk has first claim on the key, so the arrows below act only on what it did not take.
    if (WalkFocusList(this, m_focusIds, id, key, event.ShiftDown())) return;
    const bool left = key == WXK_LEFT || key == 37, right = key == WXK_RIGHT || key == 39;
    // Right raises and left lowers the value, so these keys do not move the caret in the first
    // price and volume fields. The second price field is not stepped here and keeps its normal
    // arrow keys.
    if ((left || right) && id == ID_PRICE) return StepPrice(ID_PRICE, right);
    if ((left || right) && id == ID_VOLUME) return StepVolume(right);
    event.Skip();
}
