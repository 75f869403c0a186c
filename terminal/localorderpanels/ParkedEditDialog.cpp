/*
 * Lets the user change a parked order in an order input panel and choose between manual and
 * automatic sending. Show fills the controls from m_Order, so the order and m_PriceTick must be
 * set before the dialog is shown. OnOK checks price and volume, settles how a market price is to
 * be stored, and only then writes the input back to m_Order; a refused input leaves the order as
 * it was and the dialog open.
 */
#include "terminal/localorderpanels/PanelFields.h"
#include "terminal/localorderpanels/ParkedEditDialog.h"

#include <cstring>

#include <wx/button.h>
#include <wx/radiobut.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/localorderpanels/LocalOrderPage.h"
#include "terminal/orderentry/OrderInputPanel.h"
#include "terminal/trading/IPlatformSingleSvr.h"
#include "terminal/trading/OrderHelpers.h"
#include "terminal/trading/PlatformStru.h"
#include "terminal/trading/ServiceProxy.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/views/ViewSupport.h"

using lofields::Field;
using lofields::Put;

CEditOrderParkedDailog::CEditOrderParkedDailog(wxWindow* parent, const wxString& title, const wxSize& size,
                                               const wxString& name)
    : CEditOrderDialogFrame(parent, title, size, name, "CEditOrderParkedDailog", __LINE__)
{
    std::memset(static_cast<void*>(&m_Order), 0, sizeof m_Order);
    m_input = new COrderInputPanel(this, "panel");
    m_input->SetSize(5, 5, 180, 146);
    m_input->LayoutItems();
    m_input->ReloadText();
    // wxRB_GROUP starts a new group, which the next radio button joins, so exactly one of the two
    // is on.
    m_manual = new wxRadioButton(this, ID_MANUAL, PageText("BTN_MANSEND"), wxPoint(9, 155), wxDefaultSize, wxRB_GROUP);
    m_auto = new wxRadioButton(this, ID_AUTO, PageText("BTN_INTOTRADER"), wxPoint(9, 173));
    m_manual->SetValue(true);
    new wxButton(this, ID_OK, PageText("ASKNAMEDLG_OK"), wxPoint(31, 197), wxSize(60, 26));
    new wxButton(this, ID_CANCEL, PageText("ASKNAMEDLG_CANCEL"), wxPoint(95, 197), wxSize(60, 26));
    Bind(wxEVT_BUTTON, &CEditOrderParkedDailog::OnOK, this, ID_OK);
    SetSize(200, 266);
    // Only fields that the panel shows take part in the focus order, followed by the two buttons.
    m_FocusOrder.clear();
    for (int id : {ID_OIP_DIRECTION, ID_OIP_OPENCLOSE, ID_OIP_PRICE, ID_OIP_VOLUME, ID_OIP_ACCOUNT})
        if (m_input->IsItemShown(id)) m_FocusOrder.push_back(id);
    for (int id : {static_cast<int>(ID_OK), static_cast<int>(ID_CANCEL)})
        m_FocusOrder.push_back(id);
}

// Leaves the quote all zero when there is no service or the query fails, so callers read limit
// prices of 0 and not leftover memory.
void CEditOrderParkedDailog::QuoteOf(const std::string& instrument, PlatformStru_DepthMarketData& quote)
{
    std::memset(static_cast<void*>(&quote), 0, sizeof quote);
    if (IPlatformSingleSvr* svc = views::CurrentSvr())
        if (svc->GetQuotInfo(instrument, quote) != 0) std::memset(static_cast<void*>(&quote), 0, sizeof quote);
}

bool CEditOrderParkedDailog::Show(bool show)
{
    if (show) {
        m_input->EnableItemsByMode(1);
        PlatformStru_DepthMarketData quote;
        QuoteOf(Field(m_Order.req.InstrumentID), quote);
        m_input->m_upperLimit = quote.UpperLimitPrice;
        m_input->m_lowerLimit = quote.LowerLimitPrice;
        m_input->m_priceTick = m_PriceTick;
        m_input->SetFromLocalOrder(m_Order.req);
        (m_Order.bAutoSend ? m_auto : m_manual)->SetValue(true);
        CfgMgr* cfg = CfgMgr::GetInstance();
        const std::string format = cfg ? cfg->GetTextWithFormatCheck("EOPD_ECLPO", "%d") : std::string("%d");
        char title[256];
        std::snprintf(title, sizeof title, format.c_str(), m_Order.QMID);
        SetTitle(qm::LanguageTextToWx(title));
    }
    return wxDialog::Show(show);
}

// Offers a key to the input panel as a made-up key event. The panel skips what it doesn't use, so
// true means that the key was consumed.
bool CEditOrderParkedDailog::FieldKey(int focusedId, int keyCode)
{
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = keyCode;
    key.SetId(focusedId);
    m_input->ProcessKeyDown(key);
    return !key.GetSkipped();
}

void CEditOrderParkedDailog::OnOK(wxCommandEvent&)
{
    const wxString priceText = m_input->GetPriceText();
    const std::string instrument = m_input->GetInstrumentID();
    const bool buy = m_input->IsBuy();
    const bool marketWord = IsMarketPriceText(priceText);
    double price = marketWord ? 0 : m_input->GetPrice();
    // A market word is checked as price 0, because its final price is settled further down.
    if (!OnTick(m_PriceTick, price)) {
        RefuseBy("CHECKSUM_PRICE_NORMAL");
        return;
    }
    const int volume = m_input->GetVolume();
    if (volume <= 0) {
        RefuseBy("OIP_QTYBIGZERO");
        return;
    }
    bool market = false;
    if (marketWord) {
        IPlatformSingleSvr* svc = views::CurrentSvr();
        PlatformStru_InstrumentInfo info;
        std::memset(static_cast<void*>(&info), 0, sizeof info);
        // A failed query leaves the exchange empty, which counts as not CZCE in the next test.
        if (svc && svc->GetInstrumentInfo(instrument, info) != 0) std::memset(static_cast<void*>(&info), 0, sizeof info);
        if (svc && svc->IsOrderTypeEnabled(7) && strcasecmp(Field(info.ExchangeID).c_str(), "CZCE") != 0) {
            PlatformStru_DepthMarketData quote;
            QuoteOf(instrument, quote);
            // The market price becomes a limit order at the far limit: with limits of 90 and 110 a
            // buy is stored at 110 and a sell at 90. On CZCE, without order type 7 or without a
            // service it stays a market order with price 0.
            price = buy ? quote.UpperLimitPrice : quote.LowerLimitPrice;
            // A quote without limit prices would store a limit order at 0.
            if (!(price > 0) || price > 1e300) {
                RefuseBy("PARK_NOLIMITPRICE");
                return;
            }
        } else {
            market = true;
            price = 0;
        }
    }
    OrderInsertParam param;
    std::memset(&param, 0, sizeof param);
    Put(param.InstrumentID, instrument);
    Put(param.Account, m_input->GetAccount());
    param.Buy = buy ? 1 : 0;
    param.OffsetChoice = m_input->GetOpenClose();
    param.Volume = volume;
    param.LimitPrice = price;
    param.TriggerPrice = 0;
    param.HedgeChoice = m_input->m_hedge;
    param.Market = market ? 1 : 0;
    param.Mark = 0;
    param.MinVolume = 1;
    param.Swap = m_input->IsSwap() ? 1 : 0;
    // The first change to m_Order, made after the last check that can refuse the input.
    BuildInputOrderField(param, m_Order.req, 1);
    m_Order.bAutoSend = m_auto->GetValue() ? 1 : 0;
    const wxString mode = m_auto->GetValue()     ? m_auto->GetLabel()
                          : m_manual->GetValue() ? m_manual->GetLabel()
                                                 : wxString::FromUTF8("没有单选框被选择");
    views::LogUserOperation(qm::WxToGbk(wxString::FromUTF8("用户编辑预埋单，对话框中单击[确认]确认")) + "\n" +
                            m_input->GetUserInputText() + "\n" + qm::WxToGbk(mode));
    Finish(wxID_OK);
}

int RunParkedEditDialog(wxWindow* parent, double tick, LocalParkedOrder& order)
{
    // The result is the dialog's return code, wxID_OK after a confirmed edit.
    return RunEditDialog<CEditOrderParkedDailog>(parent, PageText("EOPD_ECLPO"), tick, order);
}
