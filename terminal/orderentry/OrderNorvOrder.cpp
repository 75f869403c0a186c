// The send button of the order-type panel (services whose platform type is not 1): one order
// built straight from the view by its order type, asked about and sent by account.
#include <cstring>
#include <set>

#include <wx/msgdlg.h>

#include "shared/RecordFill.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/config/FieldValueTool.h"
#include "terminal/config/PriceHelpers.h"
#include "terminal/orderentry/NorvOrderInputPanel.h"
#include "terminal/orderentry/OrderEntryText.h"
#include "terminal/orderentry/OrderInsertPanel.h"
#include "terminal/orderentry/OrderList.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/trading/IPlatformSingleSvr.h"
#include "terminal/trading/OrderHelpers.h"
#include "terminal/trading/PlatformStru.h"
#include "terminal/util/Tools.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/views/ViewSupport.h"

// Runs the checks in a fixed order: known contract, volume, volume limit, price distance. The
// order is built from the view only after them, and each failed check or refused question returns
// before SendInputOrder.
void OrderInsertPanel::OnNorvOrder(wxCommandEvent&)
{
    CNorvOrderInputPanel* norv = NorvPanel();
    // Logged ahead of the checks, so a click that sends nothing still leaves its trace; without a
    // panel the input part is empty.
    views::LogUserOperation(qm::WxToGbk(wxString::FromUTF8("用户单击下单板[Norv下单按钮]\n")) +
                            (norv ? norv->GetUserInputText() : std::string()));
    IPlatformSingleSvr* svr = OrderEntrySvr();
    if (!svr) return;
    std::set<std::string> all;
    svr->GetInstrumentList(all, "");
    const std::string contract = GetInstrumentID();
    // The name must match a listed instrument exactly. With m_showMessages off the click ends here
    // silently, as it does for a bad volume below.
    if (!all.count(contract)) {
        if (m_showMessages) ShowOrderMessage("OIP_ERROR", "OIP_CONTRERR", true);
        return;
    }
    const int volume = GetVolume();
    if (volume < 1) {
        if (m_showMessages) ShowOrderMessage("OIP_ERROR", "OIP_QTYBIGZERO", true);
        return;
    }
    const int limit = GetVolumeLimitSetting();
    // A limit of 0 or less switches this question off.
    if (limit > 0 && volume > limit && !AskRisk("OIP_OVERLIMITQTY")) return;
    PlatformStru_DepthMarketData quote;
    // A failed read leaves the quote zeroed, so the price check below compares with 0. With 5
    // ticks of 1 allowed, a price of 100 then exceeds 0 + 5 and the user is asked.
    if (svr->GetQuotInfo(contract, quote) != 0) qm::stru::ZeroFill(quote);
    const int differ = GetDifferPriceSetting();
    // A last price marked invalid is taken as 0 too, which keeps a huge filler value out of the
    // comparison.
    const double last = IsInvalidDouble(quote.LastPrice) ? 0 : quote.LastPrice;
    const double price = GetPrice();
    // A market order carries no price to compare.
    if (differ != 0 && GetOrderType() != 1 &&
        (price > last + differ * m_priceTick || price < last - differ * m_priceTick) && !AskRisk("OIP_OVERLIMITPRICE"))
        return;

    PlatformStru_InputOrder order;
    MakeInputOrderFromView(this, order);
    if (IsOrderConfirmSet()) {
        OrderDescriptionLabels labels;
        labels.Hedge = Txt("Printf_HedgeTitle");
        labels.TriggerPrice = Txt("Printf_TriggerPriceTitle");
        labels.Price = Txt("Printf_PriceTitle");
        labels.Qty = Txt("Printf_QtyTitle");
        labels.OpenClose = Txt("Printf_OpenCloseTitle");
        labels.Direction = Txt("Printf_DirectionTitle");
        labels.InstrumentID = Txt("Printf_InstrumentIDTitle");
        labels.OrderType = Txt("Printf_OrderTypeTitle");
        labels.Account = Txt("Printf_AccountTitle");
        const std::string text =
            GetOrderDescription(order, labels, svr->IsOrderTypeEnabled(10), svr->IsOrderTypeEnabled(9), m_priceTick);
        const bool yes = ShowModalBox(qm::GbkToWx(text), WxTxt("OIP_ORDERCONF"), wxYES_NO | wxICON_QUESTION) == wxYES;
        // The answer is logged before it is acted on, so a No is recorded as well.
        views::LogUserOperation(qm::WxToGbk(wxString::FromUTF8("Norv下单提示选择，标题[")) + Txt("OIP_ORDERCONF") +
                                qm::WxToGbk(wxString::FromUTF8("]，\n用户选择[")) +
                                qm::WxToGbk(wxString::FromUTF8(yes ? "是" : "否")) + "]\n");
        if (!yes) return;
    }
    // Zero is success and shows nothing here. Any other code is turned into its text for the
    // failure message, whose popup stays on while no order configuration is loaded.
    const int code = SendInputOrder(order);
    if (code != 0) {
        const OrderCfg* o = LoadedOrderCfg();
        ShowInputOrderFailMessage(this, order, CFieldValueTool::ErrorCode2String(code), "OIP_SOF",
                                  o ? o->bOrderFailDlg.value : true);
    }
}
