// Replacement of a working order in one request (services that enable order type 6): the
// order found by account, exchange and system id, edited in the replacement dialog, asked
// about and sent; no cancel goes out.
#include <cstring>

#include <wx/msgdlg.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/config/FieldValueTool.h"
#include "terminal/config/PriceHelpers.h"
#include "terminal/config/ShareDataStore.h"
#include "terminal/orderentry/EditOrderReplaceDailog.h"
#include "terminal/orderentry/OrderChange.h"
#include "terminal/orderentry/OrderEntryText.h"
#include "terminal/orderentry/OrderInsertPanel.h"
#include "terminal/shell/AuxDialogs.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/trading/IPlatformSingleSvr.h"
#include "terminal/trading/OrderHelpers.h"
#include "terminal/trading/PlatformStru.h"
#include "terminal/util/Tools.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/views/OrderTradeInfo.h"

// Each step can end the replacement without a message: data that cannot be read, an account
// without a service, an order not found, a cancelled dialog or a declined prompt. Nothing is sent
// before SendInputOrder.
void OrderInsertPanel::OnReplaceOrder(wxCommandEvent& event)
{
    std::string name;
    int32_t value = 0;
    if (!GetShareData(event.GetInt(), &name, nullptr, nullptr, 0, &value)) return;
    RemoveShareData(event.GetInt());
    ModifyRequest request;
    if (!ParseModifyRequest(name, 2, request)) return;
    const std::vector<std::string>& f = request.fields;
    IPlatformSingleSvr* svr = ServiceOfAccount(f[0]);
    if (!svr) return;
    std::vector<PlatformStru_OrderInfo> orders;
    if (svr->GetAllOrders(orders) <= 0) return;
    const PlatformStru_OrderInfo* found = nullptr;
    // The request's fields are account, exchange and system id, in that order; all three must
    // match, and the first match is taken.
    for (const PlatformStru_OrderInfo& o : orders)
        if (Bounded(o.Account, sizeof o.Account) == f[0] && Bounded(o.OrderSysID, sizeof o.OrderSysID) == f[2] &&
            Bounded(o.ExchangeID, sizeof o.ExchangeID) == f[1]) {
            found = &o;
            break;
        }
    if (!found) return;
    const PlatformStru_OrderInfo order = *found;
    PlatformStru_DepthMarketData quote;
    // Also sets m_priceTick, which the dialog, the price check and the confirmation text below all
    // use, so it has to run first.
    ReadQuoteAndTick(svr, Bounded(order.InstrumentID, sizeof order.InstrumentID), quote, m_priceTick);
    FeedFivePriceList(false);

    PlatformStru_InputOrder record;
    {
        CEditOrderReplaceDailog dlg(this, WxTxt("OLS_REPLACE_CURRENT_ORDER"), wxSize(310, 250), "dialog");
        dlg.SetPriceTick(m_priceTick);
        dlg.SetOrder(order);
        // The dialog's record starts as a copy of the working order. It is copied out on OK, and
        // the inner scope destroys the dialog before any prompt opens.
        MakeInputOrderFromOrder(dlg.m_record, order);
        if (dlg.ShowModal() != wxID_OK) return;
        record = dlg.m_record;
    }
    // The volume prompt shows the volume text; the price prompt compares with the last price.
    const int limit = GetVolumeLimitSetting();
    // A limit of 0 or less turns the check off. With a limit of 10, a volume of 10 passes and 11
    // asks.
    if (limit > 0 && record.VolumeTotalOriginal > limit && !AskChangeRisk("OIP_OVERLIMITQTY")) return;
    const int differ = GetDifferPriceSetting();
    const double last = IsInvalidDouble(quote.LastPrice) ? 0 : quote.LastPrice;
    // With a last price of 3000, a setting of 5 and a tick of 1, prices from 2995 to 3005 pass
    // unasked and 3006 asks. A missing last price counts as 0, so an ordinary price then brings up
    // the prompt.
    if (differ != 0 && (record.LimitPrice > last + differ * m_priceTick || record.LimitPrice < last - differ * m_priceTick) &&
        !AskChangeRisk("OIP_OVERLIMITPRICE"))
        return;
    if (IsOrderConfirmSet()) {
        const char offset = record.CombOffsetFlag[0];
        // The arguments must follow the seven placeholders; the second is left empty here. Offset
        // '0' reads as open, '3' as close today and any other as close.
        const std::string text = FormatText(
            "PRCQTY_FORMAT", "%s%s%s%s%s%d%s", FormatPriceByTick(record.LimitPrice, m_priceTick).c_str(), "",
            Txt(record.Direction == '0' ? "OLS_BUY" : "OLS_SELL").c_str(), Bounded(record.InstrumentID, 64).c_str(),
            Txt(offset == '0' ? "OLS_OPEN" : offset == '3' ? "OLS_CLOSE_TODAY" : "OLS_CLOSE").c_str(),
            record.VolumeTotalOriginal, Txt(HedgeKey(record.CombHedgeFlag[0])).c_str());
        if (ShowModalBox(qm::LanguageTextToWx(text), WxTxt("OLS_ORDER_CONFIRM"),
                         wxYES_NO | wxYES_DEFAULT | wxICON_QUESTION) != wxYES)
            return;
    }
    const int result = SendInputOrder(record);
    if (result != 0 && m_showMessages) {
        const OrderCfg* o = LoadedOrderCfg();
        if (ITradeInfoDlg* dlg = GetTradeInfoDlg()) {
            const std::string text = CFieldValueTool::ErrorCode2String(result);
            // Without a loaded configuration the failure pops up, as if the setting were on.
            if (!o || o->bOrderFailDlg.value) dlg->AddMessage(text, Txt("OLS_SEND_ORDER_FAIL"), true);
            // The log window records the failure whether or not it popped up.
            LogMessage log;
            // The log message carries the language key as its title, while the dialog above gets
            // the translated text.
            log.Title = "OLS_SEND_ORDER_FAIL";
            log.FormatKey = text;
            PostTradeInfo(log);
        }
    }
}
