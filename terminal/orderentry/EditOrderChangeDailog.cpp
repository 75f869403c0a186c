/*
 * Runs a small dialog in which the price and remaining volume of an existing order are edited
 * before it is changed. The order and its price tick have to be in the members before Show, which
 * fills the controls from them and fetches the price limits. Arrow buttons and arrow keys both go
 * through StepPrice and StepVolume, which rewrite the text fields, so the fields hold the current
 * input. OnOK parses them into m_market, m_price and m_volume, logs the confirmation and ends the
 * dialog; it sends no order itself.
 */
#include "terminal/orderentry/EditOrderChangeDailog.h"

#include <cstring>

#include <wx/button.h>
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
#include "terminal/shell/ModalBox.h"
#include "terminal/trading/IPlatformSingleSvr.h"
#include "terminal/util/Tools.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/views/ViewSupport.h"

// Text controls give their content and other windows their label, so OnOK can log both kinds by
// id. A null dialog or unknown id gives an empty string.
wxString GetDialogCtrlText(wxWindow* dialog, int id)
{
    wxWindow* w = dialog ? dialog->FindWindow(id) : nullptr;
    if (!w) return wxEmptyString;
    if (auto* text = dynamic_cast<wxTextCtrl*>(w)) return text->GetValue();
    return w->GetLabel();
}

CEditOrderChangeDailog::CEditOrderChangeDailog(wxWindow* parent, const wxString& title, const wxSize& size,
                                               const wxString& name)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, size, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, name)
{
    // Until an order is set the record is all zeros, so reading its fields gives empty texts and
    // zero numbers.
    qm::stru::ZeroFill(m_order);
    LogDialogCreation("CEditOrderChangeDailog", __LINE__, this);
    SetBackgroundColour(wxColour(255, 255, 240));
    const long centred = wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE;
    new wxStaticText(this, ID_ORDER_NO, wxEmptyString, wxPoint(5, 5), wxSize(80, 16), centred);
    new wxStaticText(this, ID_CONTRACT, wxEmptyString, wxPoint(5, 27), wxSize(80, 16), wxST_NO_AUTORESIZE);
    new wxStaticText(this, ID_DIRECTION, wxEmptyString, wxPoint(5, 49), wxSize(80, 16), centred);
    new wxStaticText(this, ID_HEDGE, wxEmptyString, wxPoint(93, 49), wxSize(80, 16), centred);
    new wxStaticText(this, ID_OFFSET, wxEmptyString, wxPoint(5, 71), wxSize(80, 16), centred);
    new wxStaticText(this, ID_PRICE_LABEL, wxEmptyString, wxPoint(5, 97), wxSize(36, 16), wxST_NO_AUTORESIZE);
    m_priceField = new wxTextCtrl(this, ID_PRICE, wxEmptyString, wxPoint(41, 93), wxSize(100, 22));
    new ArrowSpin(this, ID_PRICE_SPIN, wxPoint(141, 93), wxSize(16, 22), "wxSpinButton");
    new wxStaticText(this, ID_VOLUME_LABEL, wxEmptyString, wxPoint(5, 119), wxSize(36, 16), wxST_NO_AUTORESIZE);
    m_volumeField = new wxTextCtrl(this, ID_VOLUME, wxEmptyString, wxPoint(41, 115), wxSize(100, 22));
    new ArrowSpin(this, ID_VOLUME_SPIN, wxPoint(141, 115), wxSize(16, 22), "wxSpinButton");
    new wxButton(this, ID_OK, WxTxt("ASKNAMEDLG_OK"), wxPoint(21, 141), wxSize(60, 26));
    new wxButton(this, ID_CANCEL, WxTxt("ASKNAMEDLG_CANCEL"), wxPoint(85, 141), wxSize(60, 26));
    // Bound on the dialog and filtered by id; this works because button events travel up from
    // child to parent.
    Bind(wxEVT_BUTTON, &CEditOrderChangeDailog::OnOK, this, ID_OK);
    Bind(wxEVT_BUTTON, &CEditOrderChangeDailog::OnCancel, this, ID_CANCEL);
    Bind(wxEVT_CHAR_HOOK, &CEditOrderChangeDailog::OnCharHook, this);
    // Both spin controls arrive in the same handler and are told apart by id.
    Bind(wxEVT_SPIN_UP, [this](wxSpinEvent& e) { e.GetId() == ID_PRICE_SPIN ? StepPrice(true) : StepVolume(true); });
    Bind(wxEVT_SPIN_DOWN,
         [this](wxSpinEvent& e) { e.GetId() == ID_PRICE_SPIN ? StepPrice(false) : StepVolume(false); });
    // CJK labels need more than 16 pixels here.
    for (int id : {ID_ORDER_NO, ID_CONTRACT, ID_DIRECTION, ID_HEDGE, ID_OFFSET, ID_PRICE_LABEL, ID_VOLUME_LABEL})
        TakeNaturalHeight(FindWindow(id));
    SetSize(180, 202);
    AdjustHeightForCaption(this);
}

bool CEditOrderChangeDailog::Show(bool show)
{
    // Filling on each show, before the window appears, means a reused dialog displays the order
    // now in m_order. ShowModal comes through here as well.
    if (show) {
        FillControls();
        SetTitle(wxString(qm::LanguageTextToWx(FormatText("EOCD_FCOSID", "%s",
                                                          Bounded(m_order.OrderSysID, sizeof m_order.OrderSysID).c_str()))));
    }
    return wxDialog::Show(show);
}

void CEditOrderChangeDailog::FillControls()
{
    // Cleared first so that limits of an earlier contract cannot survive a missing service or a
    // failed quote; 0 then stands for an unknown limit.
    m_upperLimit = m_lowerLimit = 0;
    const std::string contract = Bounded(m_order.InstrumentID, sizeof m_order.InstrumentID);
    if (IPlatformSingleSvr* svr = OrderEntrySvr()) {
        PlatformStru_DepthMarketData quote;
        qm::stru::ZeroFill(quote);
        if (svr->GetQuotInfo(contract, quote) == 0) {
            // Quote fields without a value hold an invalid double, which must not reach the band
            // check as a real limit.
            m_upperLimit = IsInvalidDouble(quote.UpperLimitPrice) ? 0 : quote.UpperLimitPrice;
            m_lowerLimit = IsInvalidDouble(quote.LowerLimitPrice) ? 0 : quote.LowerLimitPrice;
        }
    }
    auto label = [this](int id, const std::string& gbk) {
        if (wxWindow* w = FindWindow(id)) w->SetLabel(qm::LanguageTextToWx(gbk));
    };
    label(ID_ORDER_NO, FormatText("EOCD_ORDERNO", "%s", Bounded(m_order.OrderSysID, sizeof m_order.OrderSysID).c_str()));
    label(ID_CONTRACT, FormatText("EOCD_CONTACT", "%s", contract.c_str()));
    // '0' selects the buy text and any other value the sell text.
    label(ID_DIRECTION, Txt(m_order.Direction == '0' ? "EOCD_BUYSELL_B" : "EOCD_BUYSELL_S"));
    label(ID_HEDGE, Txt(m_order.CombHedgeFlag[0] == '1' ? "EOCD_HEDG_S" : "EOCD_HEDG_H"));
    const char offset = m_order.CombOffsetFlag[0];
    // '0' and '3' have texts of their own; the rest, '1' and '4' among them, share the close text.
    label(ID_OFFSET, Txt(offset == '0' ? "EOCD_OCT_O" : offset == '3' ? "EOCD_OCT_T" : "EOCD_OCT_C"));
    label(ID_PRICE_LABEL, Txt("TITLE_PRICE"));
    label(ID_VOLUME_LABEL, Txt("TITLE_QTY"));
    // ChangeValue sets the text without raising a text event, unlike the SetValue used when
    // stepping. A market order shows the translated word in place of a number.
    m_priceField->ChangeValue(m_order.OrderPriceType == '1'
                                  ? WxTxt("OLS_MARKET")
                                  : wxString::FromUTF8(FormatPriceByTick(m_order.LimitPrice, m_priceTick)));
    // Starts from the volume still open, not the original one: an order for 10 with 4 traded shows
    // 6.
    m_volumeField->ChangeValue(wxString::Format("%d", m_order.VolumeTotal));
}

double CEditOrderChangeDailog::GetDialogPriceValue() const { return LeadingNumber(m_priceField->GetValue()); }
// Compares with the same translated text FillControls writes, so the two must use the same
// language key. Once a number replaces the word, the order counts as a limit order.
bool CEditOrderChangeDailog::IsMarketPrice() const { return m_priceField->GetValue() == WxTxt("OLS_MARKET"); }
int CEditOrderChangeDailog::GetVolumeValue() const { return LeadingInteger(m_volumeField->GetValue()); }

void CEditOrderChangeDailog::StepPrice(bool up)
{
    // With a tick of zero or nearly zero there is no step to take, so the field is left alone.
    if (m_priceTick < 1e-6) return;
    // The step is taken first and then held to the limits, so that stepping cannot carry the price
    // past a known limit.
    const double p = LimitPriceToBand(StepByTick(GetDialogPriceValue(), m_priceTick, up), m_upperLimit, m_lowerLimit);
    m_priceField->SetValue(wxString::FromUTF8(FormatPriceByTick(p, m_priceTick)));
}

void CEditOrderChangeDailog::StepVolume(bool up)
{
    int v = GetVolumeValue();
    // Steps stop at 9999 and 0: 9999 up stays 9999. Zero can be reached here, but OnOK refuses it.
    if (up && v < 9999) ++v;
    if (!up && v > 0) --v;
    m_volumeField->SetValue(wxString::Format("%d", v));
}

// The result members are written before the checks finish, so they are valid only after the dialog
// has ended with wxID_OK.
void CEditOrderChangeDailog::OnOK(wxCommandEvent&)
{
    m_market = IsMarketPrice() ? 1 : 0;
    m_price = GetDialogPriceValue();
    // The check works on a copy, so m_price keeps the number as typed. A true result stops the
    // confirmation with an error box.
    double rounded = m_price;
    if (RoundPriceToTick(m_priceTick, rounded)) {
        ShowModalBox(WxTxt("CHECKSUM_PRICE_NORMAL"), WxTxt("OIP_ERROR"), wxOK | wxICON_ERROR, this);
        return;
    }
    m_volume = GetVolumeValue();
    // Empties the way for positive volumes only; 0 and negative input bring the message and keep
    // the dialog open.
    if (m_volume <= 0) {
        ShowModalBox(WxTxt("OIP_QTYBIGZERO"), WxTxt("OIP_ERROR"), wxOK | wxICON_ERROR, this);
        return;
    }
    // The log is built from the controls themselves, so it records the texts the user confirmed,
    // with the inputs in the form label=[value]. It is written before EndModal, while the window
    // still holds them.
    auto gbk = [this](int id) { return qm::WxToGbk(GetDialogCtrlText(this, id)); };
    std::string line = qm::WxToGbk(wxString::FromUTF8("快速改单，用户在对话框中单击按钮[确认]确认\n\"\n"));
    line += qm::WxToGbk(GetTitle());
    for (int id : {ID_ORDER_NO, ID_CONTRACT, ID_DIRECTION, ID_HEDGE, ID_OFFSET}) line += "\n" + gbk(id);
    line += "\n" + gbk(ID_PRICE_LABEL) + "=[" + gbk(ID_PRICE) + "]\n" + gbk(ID_VOLUME_LABEL) + "=[" + gbk(ID_VOLUME) +
            "]\n\"";
    views::LogUserOperation(line);
    EndModal(wxID_OK);
}

void CEditOrderChangeDailog::OnCancel(wxCommandEvent&) { EndModal(wxID_CANCEL); }

void CEditOrderChangeDailog::OnCharHook(wxKeyEvent& event)
{
    wxWindow* focus = wxWindow::FindFocus();
    if (!focus) {
        event.Skip();
        return;
    }
    const int id = focus->GetId(), key = event.GetKeyCode();
    // Focus movement has the first claim on a key; only what it does not handle goes on to the
    // stepping below.
    if (WalkFocusList(this, m_focusIds, id, key, event.ShiftDown())) return;
    const bool left = key == WXK_LEFT || key == 37, right = key == WXK_RIGHT || key == 39;
    if ((left || right) && (id == ID_PRICE || id == ID_VOLUME)) {
        // Right steps up and left steps down. Returning without Skip keeps the key from also
        // moving the caret in the field.
        id == ID_PRICE ? StepPrice(right) : StepVolume(right);
        return;
    }
    // Other keys must be skipped, or typing in the fields would not work.
    event.Skip();
}
