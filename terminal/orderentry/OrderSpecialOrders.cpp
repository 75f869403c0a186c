// The special order buttons of the order entry: conditional, profit-and-loss, stop and parked
// orders. They share the checks, prompts and notices below; local orders go into the local
// order engine under its mutex and the top window is told so that the local order pages reload.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <set>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/msgdlg.h>

#include "shared/RecordFill.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/config/FieldValueTool.h"
#include "terminal/config/PriceHelpers.h"
#include "terminal/localorder/LocalOrderService.h"
#include "terminal/orderentry/OrderAuxPanels.h"
#include "terminal/orderentry/OrderBatchDailog.h"
#include "terminal/orderentry/OrderEntryText.h"
#include "terminal/orderentry/OrderInputPanel.h"
#include "terminal/orderentry/OrderInsertCommandPanel.h"
#include "terminal/orderentry/OrderInsertPanel.h"
#include "terminal/orderentry/OrderParkedSelectDlg.h"
#include "terminal/orderentry/OrderPositionPanel.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/trading/IPlatformSingleSvr.h"
#include "terminal/trading/PlatformStru.h"
#include "terminal/util/Tools.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/util/gui/ShellEvents.h"
#include "terminal/views/ViewSupport.h"

namespace {

template <size_t N>
void Put(char (&dst)[N], const std::string& text)
{
    std::memset(dst, 0, N);
    std::memcpy(dst, text.data(), std::min(text.size(), N - 1));
}

PlatformStru_DepthMarketData QuoteOf(const std::string& contract)
{
    PlatformStru_DepthMarketData q;
    qm::stru::ZeroFill(q);
    IPlatformSingleSvr* svr = OrderEntrySvr();
    if (!svr || svr->GetQuotInfo(contract, q) != 0) qm::stru::ZeroFill(q);
    return q;
}

PlatformStru_InstrumentInfo InfoOf(const std::string& contract, bool* found = nullptr)
{
    PlatformStru_InstrumentInfo info;
    info = PlatformStru_InstrumentInfo{};
    IPlatformSingleSvr* svr = OrderEntrySvr();
    const bool ok = svr && svr->GetInstrumentInfo(contract, info) == 0;
    if (!ok) info = PlatformStru_InstrumentInfo{};
    if (found) *found = ok;
    return info;
}

const char* OpenCloseKey(int choice) { return choice == 0 ? "OLS_OPEN" : choice == 1 ? "OLS_CLOSE_TODAY" : "OLS_CLOSE"; }

void PostToTop(wxEventType type, int id, long extra = 0)
{
    wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    if (!top) return;
    auto* e = new wxCommandEvent(type, id);
    e->SetExtraLong(extra);
    wxQueueEvent(top, e);
}

int32_t Now() { return (int32_t)std::time(nullptr); }

// The local order source of the view's order.
LocalOrderSource SourceOf(const std::string& contract, int openClose, bool buy, bool market, double price, int volume)
{
    LocalOrderSource s;
    std::memset(&s, 0, sizeof s);
    s.nSourceKind = 1;
    s.nOffsetKind = openClose;
    s.bIsBuy = buy ? 1 : 0;
    s.bIsMarket = market ? 1 : 0;
    s.nHedgeStatus = 0;
    s.fPrice = price;
    s.nVolume = volume;
    Put(s.InstrumentID, contract);
    return s;
}

} // namespace

char ConditionCharacter(int priceSource, int compareOp)
{
    static const char kTable[3][4] = {{'8', '6', '7', '5'}, {'H', 'E', 'F', 'D'}, {'C', 'A', 'B', '9'}};
    if (priceSource < 1 || priceSource > 3 || compareOp < 1 || compareOp > 4) return 0;
    return kTable[priceSource - 1][compareOp - 1];
}

bool ConditionHolds(int compareOp, double reference, double trigger)
{
    if (IsInvalidDouble(reference)) return false;
    const bool equal = IsDoubleEqual(reference, trigger);
    switch (compareOp) {
    case 1: return equal || reference < trigger;
    case 2: return equal || reference > trigger;
    case 3: return !equal && reference < trigger;
    case 4: return !equal && reference > trigger;
    default: return false;
    }
}

void OrderInsertPanel::BindSpecialOrders()
{
    // Bound ahead of the event table's entries for these buttons.
    Bind(wxEVT_BUTTON, &OrderInsertPanel::OnConditionOrder, this, ID_CMD_CONDITION);
    Bind(wxEVT_BUTTON, &OrderInsertPanel::OnProfitLossOrder, this, ID_CMD_PROFIT);
    Bind(wxEVT_BUTTON, &OrderInsertPanel::OnStopOrder, this, ID_CMD_STOP);
    Bind(wxEVT_BUTTON, &OrderInsertPanel::OnParkedOrder, this, ID_CMD_PARKED);
    Bind(wxEVT_BUTTON, &OrderInsertPanel::OnBatchOrder, this, ID_CMD_BATCH);
}

bool OrderInsertPanel::SpecialContractAndVolume()
{
    IPlatformSingleSvr* svr = OrderEntrySvr();
    std::set<std::string> all;
    if (svr) svr->GetInstrumentList(all, "");
    if (!all.count(GetInstrumentID())) {
        if (m_showMessages) ShowOrderMessage("OIP_ERROR", "OIP_CONTRERR", true);
        return false;
    }
    if (GetVolume() <= 0) {
        if (m_showMessages) ShowOrderMessage("OIP_ERROR", "OIP_QTYBIGZERO", true);
        return false;
    }
    return true;
}

bool OrderInsertPanel::SpecialTickCheck(double price, const char* textKey)
{
    double rounded = price;
    if (!RoundPriceToTick(m_priceTick, rounded)) return true;
    ShowModalBox(WxTxt(textKey), WxTxt("OIP_ERROR"), wxOK | wxNO_DEFAULT | wxICON_ERROR);
    return false;
}

bool OrderInsertPanel::SpecialRiskPrompts(double price)
{
    auto ask = [](const char* key) {
        return ShowModalBox(WxTxt(key), WxTxt("OIP_QUILLMARSH"), wxYES_NO | wxNO_DEFAULT | wxICON_EXCLAMATION) == wxYES;
    };
    const int limit = GetVolumeLimitSetting();
    if (limit > 0 && GetVolume() > limit && !ask("OIP_OVERLIMITQTY")) return false;
    const PlatformStru_DepthMarketData q = QuoteOf(GetInstrumentID());
    const int differ = GetDifferPriceSetting();
    if (differ != 0 && (price > q.LastPrice + differ * m_priceTick || price < q.LastPrice - differ * m_priceTick) &&
        !ask("OIP_OVERLIMITPRICE"))
        return false;
    // A band of 0 is no quote: nothing to judge against.
    const bool band = !IsInvalidDouble(q.UpperLimitPrice) && !IsInvalidDouble(q.LowerLimitPrice) &&
                      !(IsDoubleEqual(q.UpperLimitPrice, 0) && IsDoubleEqual(q.LowerLimitPrice, 0));
    if (band && !IsMarketPriceText(GetPriceText())) {
        const bool above = !IsDoubleEqual(price, q.UpperLimitPrice) && q.UpperLimitPrice < price;
        const bool below = !IsDoubleEqual(price, q.LowerLimitPrice) && q.LowerLimitPrice > price;
        if ((above || below) && !ask("OIP_OVERLIMITPRICE_UL")) return false;
    }
    return true;
}

void OrderInsertPanel::SpecialSendFailed(const PlatformStru_InputOrder& order, int code)
{
    const OrderCfg* o = LoadedOrderCfg();
    ShowInputOrderFailMessage(this, order, CFieldValueTool::ErrorCode2String(code), "OIP_SOF",
                              o ? o->bOrderFailDlg.value : true);
}

void OrderInsertPanel::SpecialMarketReset()
{
    const OrderCfg* o = LoadedOrderCfg();
    if (IsMarketPrice()) SetMarketPrice(o ? o->bReTrack.value : true);
}

bool OrderInsertPanel::SpecialConfirm(const char* captionKey, const std::string& description, bool marketWarning,
                                      const char* logFormat)
{
    std::string text = description;
    if (marketWarning) text = Txt("MARKETTYPE_CONFIRM_MESSAGE") + "\n" + text;
    const bool yes = ShowModalBox(qm::GbkToWx(text), WxTxt(captionKey), wxYES_NO | wxICON_QUESTION) == wxYES;
    char log[512];
    std::snprintf(log, sizeof log, Gbk(logFormat).c_str(), Txt(captionKey).c_str(), Gbk(yes ? "是" : "否").c_str());
    views::LogUserOperation(log);
    return yes;
}

int OrderInsertPanel::SendSpecialOrder(PlatformStru_InputOrder& order) { return SendInputOrder(order); }

std::string OrderInsertPanel::OrderFieldsText()
{
    const wxString priceText = GetPriceText();
    const std::string price =
        IsMarketPriceText(priceText) ? qm::WxToGbk(priceText) : FormatPriceByTick(GetPrice(), m_priceTick);
    return FormatText("TRADER_DLG_FORMAT", "%s%s%s%s%s", GetInstrumentID().c_str(),
                      Txt(IsBuy() ? "OLS_BUY" : "OLS_SELL").c_str(), Txt(OpenCloseKey(GetOpenClose())).c_str(),
                      std::to_string(GetVolume()).c_str(), price.c_str());
}

// ---- conditional orders ----

void OrderInsertPanel::OnConditionOrder(wxCommandEvent&)
{
    COrderConditionPanel* cond = ConditionPanel();
    views::LogUserOperation(Gbk("用户单击下单板[条件单按钮]\n") +
                            (InputPanel() ? InputPanel()->GetUserInputText() : std::string()) +
                            (cond ? cond->GetUserInputText() : std::string()));
    if (!cond) return;
    const std::string contract = GetInstrumentID();
    const PlatformStru_InstrumentInfo info = InfoOf(contract);
    const std::string exchange(info.ExchangeID, strnlen(info.ExchangeID, sizeof info.ExchangeID));
    if ((exchange == "CZCE" || exchange == "DCE") && info.ProductClass == '3') {
        if (m_showMessages) ShowOrderMessage("OIP_ERROR", "CONDITION_REFUSE", true);
        return;
    }
    if (!SpecialContractAndVolume()) return;
    const int source = cond->GetPriceSource(), op = cond->GetCompareOp();
    if (source == -1) {
        if (m_showMessages) ShowOrderMessage("OIP_ERROR", "SELECT_CONDITION_MODE", true);
        return;
    }
    if (op <= 0) {
        if (m_showMessages) ShowOrderMessage("OIP_ERROR", "SELECT_CONDI_OPERATOR", true);
        return;
    }
    const double price = GetPrice(), trigger = cond->GetTriggerPrice();
    if (!SpecialTickCheck(price, "CHECKSUM_PRICE_NORMAL") || !SpecialTickCheck(trigger, "CHECKSUM_PRICE_CONDITION")) return;
    if (!SpecialRiskPrompts(price)) return;

    const bool market = IsMarketPriceText(GetPriceText());
    const int volume = GetVolume(), openClose = GetOpenClose();
    const bool buy = IsBuy();
    LocalConditionOrder local;
    std::memset(&local, 0, sizeof local);
    local.nStatus = conCondActive;
    local.nCreateTime = Now();
    Put(local.InstrumentID, contract);
    local.nPriceType = source;
    local.nConditionType = op;
    local.fConditionPrice = trigger;
    local.orderSrc = SourceOf(contract, openClose, buy, market, price, volume);
    PlatformStru_InputOrder order;
    MakeInputOrderFromView(this, order);

    const PlatformStru_DepthMarketData q = QuoteOf(contract);
    const double reference = source == 1 ? q.LastPrice : source == 2 ? q.BidPrice1 : q.AskPrice1;
    const bool marketExact = GetPriceText() == WxTxt("OLS_MARKET");
    if (ConditionHolds(op, reference, trigger)) {
        // Already true: offer to send the plain order now.
        if (!SpecialConfirm("OIP_CONDITIONCONF", Txt("OIP_CONDITIONMEETCONF") + "\n" + OrderFieldsText(), marketExact,
                            "条件单立即下单提示选择，标题[%s]，\n用户选择[%s]\n"))
            return;
        const int code = SendSpecialOrder(order);
        if (code != 0) SpecialSendFailed(order, code);
        return;
    }
    static const char* const kOps[] = {"", "<=", ">=", "<", ">"};
    const bool server = cond->IsRunInServer();
    const std::string description = FormatText(
        "OIP_EXECONPRC_FORMAT", "%s%s%s%s%s%s%s%s%d", Txt(server ? "OIP_SERVER" : "OIP_LOCAL").c_str(), contract.c_str(),
        Txt(source == 2 ? "OIP_BIDPRICE" : source == 3 ? "OIP_ASKPRICE" : "OIP_LASTPRICE").c_str(), kOps[op],
        FormatPriceByTick(trigger, m_priceTick).c_str(), FormatPriceByTick(price, m_priceTick).c_str(),
        Txt(buy ? "OLS_BUY" : "OLS_SELL").c_str(), Txt(OpenCloseKey(openClose)).c_str(), volume);
    if (IsOrderConfirmSet() &&
        !SpecialConfirm("OIP_CONDITIONCONF", description, marketExact, "条件单正常提示选择，标题[%s]，\n用户选择[%s]\n"))
        return;
    if (server) {
        order.StopPrice = trigger;
        if (const char c = ConditionCharacter(source, op)) order.ContingentCondition = c;
        const int code = SendSpecialOrder(order);
        SpecialMarketReset();
        if (code != 0) SpecialSendFailed(order, code);
        return;
    }
    if (m_localOrders) {
        CCritSecGuard guard(m_localOrders->GetMutex());
        m_localOrders->OrderConditionAdd(local);
    }
    SpecialMarketReset();
    PostToTop(wxEVT_CONDITION_ORDER_ADDED, GetId());
}

// ---- stop orders ----

void OrderInsertPanel::OnStopOrder(wxCommandEvent&)
{
    COrderStopPanel* stop = StopPanel();
    views::LogUserOperation(Gbk("用户单击下单板[停止单按钮]\n") +
                            (InputPanel() ? InputPanel()->GetUserInputText() : std::string()) +
                            (stop ? stop->GetUserInputText() : std::string()));
    if (!stop || !SpecialContractAndVolume() || !SpecialTickCheck(GetPrice(), "CHECKSUM_PRICE_NORMAL")) return;
    const int type = stop->GetStopType();
    if (type == -1) {
        if (m_showMessages) ShowOrderMessage("OIP_ERROR", "SELECT_STOP_MODE", true);
        return;
    }
    if (!SpecialRiskPrompts(GetPrice())) return;
    PlatformStru_InputOrder order;
    MakeInputOrderFromView(this, order);
    const std::string contract = GetInstrumentID();
    const double trigger = stop->GetTriggerPrice(), limit = stop->GetPrice();
    const std::string direction = Txt(IsBuy() ? "OLS_BUY" : "OLS_SELL"), offset = Txt(OpenCloseKey(GetOpenClose()));
    const std::string description =
        type == 1 ? FormatText("STOP_TYPE_FORMAT", "%s%s%s%s%s%d", Txt("ORDER_STOP_TYPE").c_str(), contract.c_str(),
                               FormatPriceByTick(trigger, m_priceTick).c_str(), direction.c_str(), offset.c_str(),
                               GetVolume())
                  : FormatText("STOPLIMIT_TYPE_FORMAT", "%s%s%s%s%s%s%d", Txt("ORDER_STOPLIMIT_TYPE").c_str(),
                               contract.c_str(), FormatPriceByTick(trigger, m_priceTick).c_str(),
                               FormatPriceByTick(limit, m_priceTick).c_str(), direction.c_str(), offset.c_str(),
                               GetVolume());
    if (IsOrderConfirmSet() && !SpecialConfirm("OIP_STOPCONF", description, true, "停止单提示选择，标题[%s]，\n用户选择[%s]\n"))
        return;
    order.OrderPriceType = type == 1 ? '1' : '2';
    order.TimeCondition = type == 1 ? '1' : '3';
    order.LimitPrice = type == 1 ? 0.0 : limit;
    order.ContingentCondition = '2';
    order.StopPrice = trigger;
    const int code = SendSpecialOrder(order);
    SpecialMarketReset();
    if (code != 0) SpecialSendFailed(order, code);
}

// ---- profit-and-loss orders ----

void OrderInsertPanel::OnProfitLossOrder(wxCommandEvent&)
{
    COrderPositionPanel* pos = PositionPanel();
    auto* dynamic = static_cast<wxCheckBox*>(FindWindow(ID_CHECK_DYNAMIC_STOP));
    const bool dynamicOn = dynamic && dynamic->GetValue();
    const std::string dynamicText =
        dynamic ? Gbk("动态止损=[") + Gbk(dynamicOn ? "是" : "否") + "], \t" : std::string();
    views::LogUserOperation(Gbk("用户单击下单板[盈损单按钮]\n") +
                            (InputPanel() ? InputPanel()->GetUserInputText() : std::string()) + dynamicText +
                            (pos ? pos->GetUserInputText() : std::string()));
    if (!pos) return;
    IPlatformSingleSvr* svr = OrderEntrySvr();
    std::set<std::string> all;
    if (svr) svr->GetInstrumentList(all, "");
    const std::string contract = GetInstrumentID();
    if (!all.count(contract)) {
        if (m_showMessages) ShowOrderMessage("OIP_ERROR", "OIP_CONTRERR", true);
        return;
    }
    if (InfoOf(contract).ProductClass == '3') {
        if (m_showMessages) ShowOrderMessage("OIP_ERROR", "OIP_COMBNOSUPPORT", true);
        return;
    }
    if (!SpecialContractAndVolume() || !SpecialTickCheck(GetPrice(), "CHECKSUM_PRICE_NORMAL")) return;
    double loss = 0, profit = 0;
    const bool doLoss = pos->GetStopLoss(loss), doProfit = pos->GetTakeProfit(profit);
    const double reverse = pos->GetReverseOffset();
    if ((doLoss && !SpecialTickCheck(loss, "CHECKSUM_PRICE_LOSE")) ||
        (doProfit && !SpecialTickCheck(profit, "CHECKSUM_PRICE_GAIN")) ||
        !SpecialTickCheck(reverse, "CHECKSUM_PRICE_CLOSEREVERSE"))
        return;
    const char* refusal = !doLoss && !doProfit           ? "OIP_SOPPO"
                          : doLoss && !(loss > 0)        ? "OIP_STEOPPRCBIGZERO"
                          : doProfit && !(profit > 0)    ? "OIP_PRCDELTABIGZERO"
                                                         : nullptr;
    if (refusal) {
        if (m_showMessages) ShowOrderMessage("OIP_ERROR", refusal, true);
        return;
    }
    if (!SpecialRiskPrompts(GetPrice())) return;
    PlatformStru_InputOrder order;
    MakeInputOrderFromView(this, order);
    order.CombOffsetFlag[0] = '0';  // this button always opens
    if (IsOrderConfirmSet()) {
        const std::string closeText = FormatText("OIP_LRTSFC", "%f", reverse);
        const char offset = order.CombOffsetFlag[0];
        std::string trimmed = contract;
        while (!trimmed.empty() && isspace((unsigned char)trimmed.back())) trimmed.pop_back();
        const std::string description = FormatText(
            "COPQSOC_FOMRAT", "%s%s%s%s%s%d%s%f%f%s", trimmed.c_str(), Txt(HedgeKey((char)('1' + GetHedge()))).c_str(),
            Txt(order.Direction == '0' ? "OLS_BUY" : "OLS_SELL").c_str(),
            Txt(offset == '0' ? "OLS_OPEN" : offset == '3' ? "OLS_CLOSE_TODAY" : "OLS_CLOSE").c_str(),
            FormatPriceByTick(order.LimitPrice, m_priceTick).c_str(), order.VolumeTotalOriginal,
            Txt(dynamicOn ? "YES_TEXT" : "NO_TEXT").c_str(), loss, profit,
            pos->GetCloseMode() == 1 ? Txt("OLS_PRICE_LIMIT").c_str() : closeText.c_str());
        if (!SpecialConfirm("OIP_PLCONF", description, GetPriceText() == WxTxt("OLS_MARKET"),
                            "盈损单提示选择，标题[%s]，\n用户选择[%s]\n"))
            return;
    }
    const int code = SendSpecialOrder(order);
    SpecialMarketReset();
    if (code != 0) {
        SpecialSendFailed(order, code);
        return;
    }
    LocalPLOrder pl;
    std::memset(&pl, 0, sizeof pl);
    Put(pl.InstrumentID, std::string(order.InstrumentID, strnlen(order.InstrumentID, sizeof order.InstrumentID)));
    pl.bIsRunInServer = pos->IsRunInServer() ? 1 : 0;
    pl.nStatus = conPLActive;
    pl.ref.RequestID = order.RequestID;
    pl.plparam.bDynamicStopLose = dynamicOn ? 1 : 0;
    pl.plparam.nPriceBase = pos->GetPriceBase();
    pl.plparam.bDoStopLose = doLoss ? 1 : 0;
    pl.plparam.fStopLoseOffset = doLoss ? loss : 0.0;
    pl.plparam.bDoStopGain = doProfit ? 1 : 0;
    pl.plparam.fStopGainOffset = doProfit ? profit : 0.0;
    pl.plparam.nTriggerPriceType = pos->GetTriggerPriceType();
    pl.plparam.nOrderPriceMode = pos->GetCloseMode();
    pl.plparam.fOrderPriceOffset = reverse;
    pl.orderSrc = SourceOf(contract, GetOpenClose(), IsBuy(), IsMarketPriceText(GetPriceText()), GetPrice(), GetVolume());
    if (m_localOrders) {
        CCritSecGuard guard(m_localOrders->GetMutex());
        m_localOrders->OrderPLAdd(pl);
    }
    PostToTop(wxEVT_CONDITION_ORDER_ADDED, GetId());
    PostToTop(wxEVT_PL_ORDER_ADDED, GetId());
    // Back to plain orders.
    ResetStopPLCheck();
    pos->ClearInput();
    auto* uncheck = new wxCommandEvent(wxEVT_CHECKBOX, ID_CHECK_STOP_PL);
    uncheck->SetInt(0);
    wxQueueEvent(this, uncheck);
}

// ---- parked orders ----

void OrderInsertPanel::OnParkedOrder(wxCommandEvent&)
{
    views::LogUserOperation(Gbk("用户单击下单板[预埋单按钮]\n") +
                            (InputPanel() ? InputPanel()->GetUserInputText() : std::string()));
    if (wxWindow* button = FindWindow(ID_CMD_PARKED))
        if (!button->IsShown() || !button->IsEnabled()) return;
    if (!SpecialContractAndVolume() || !SpecialTickCheck(GetPrice(), "CHECKSUM_PRICE_NORMAL") ||
        !SpecialRiskPrompts(GetPrice()))
        return;
    const bool market = GetPriceText() == WxTxt("OLS_MARKET");
    const double price = market ? 0.0 : LeadingNumber(GetPriceText());
    const int mode = AskParkedMode(market);
    if (mode < -1) return;
    const std::string contract = GetInstrumentID();
    if (mode == 2) {
        OrderInputRecord r;
        std::memset(&r, 0, sizeof r);
        SetRecordContract(r, contract);
        r.parked = 1;
        r.buy = IsBuy() ? 1 : 0;
        r.openClose = GetOpenClose();
        r.price = price;
        r.volume = GetVolume();
        r.hedge = GetHedge();
        r.market = market ? 1 : 0;
        r.simulateMarket = IsSimulateMarketSet();
        int closeMode = 1;
        GetAutoOpenCloseSetting(closeMode);
        r.closeMode = closeMode;
        r.requestedVolume = r.volume;
        int sent = 0;
        InsertOrder(r, sent, this, 0, ConfirmContext());
        return;
    }
    PlatformStru_InputOrder order;
    MakeInputOrderFromView(this, order);
    if (MarketWithoutLimitPrice(order)) return;
    bool known = false;
    const PlatformStru_InstrumentInfo info = InfoOf(contract, &known);
    // Without its exchange the record could never follow the exchange's trading status.
    if (!known || !info.ExchangeID[0]) return;
    LocalParkedOrder parked;
    std::memset(&parked, 0, sizeof parked);
    parked.nStatus = kParkedActive;
    parked.bAutoSend = mode == 1 ? 1 : 0;
    parked.nCreateTime = Now();
    parked.req = order;
    std::memcpy(parked.ExchangeID, info.ExchangeID, std::min(sizeof parked.ExchangeID, sizeof info.ExchangeID));
    parked.ExchangeID[sizeof parked.ExchangeID - 1] = 0;
    if (m_localOrders) {
        CCritSecGuard guard(m_localOrders->GetMutex());
        m_localOrders->OrderParkedAdd(parked);
    }
    PostToTop(wxEVT_PARKED_ORDER_ADDED, GetId());
}

int OrderInsertPanel::AskParkedMode(bool market)
{
    if (g_parkedModeHook) {
        const int mode = g_parkedModeHook(market);
        views::LogUserOperation(Gbk("预埋单提示选择，标题[") + Txt("OIP_PARK_TRIGGER") +
                                Gbk(mode >= -1 ? "]，\n用户选择[是]" : "]，\n用户选择[否]"));
        return mode;
    }
    COrderParkedSelectDlg dlg(nullptr, market, qm::GbkToWx(OrderFieldsText()));
    dlg.SetTitle(WxTxt("OIP_PARK_TRIGGER"));
    const int answer = dlg.ShowModal();
    const std::string title = Gbk(dlg.GetTitle());
    if (answer != wxID_YES) {
        views::LogUserOperation(Gbk("预埋单提示选择，标题[") + title + Gbk("]，\n用户选择[否]"));
        return -2;
    }
    views::LogUserOperation(Gbk("预埋单提示选择，标题[") + title + Gbk("]，\n用户选择[是]，") + dlg.GetUserInputText());
    return dlg.GetParkedMode();
}

// ---- batch orders ----

bool OrderInsertPanel::MarketWithoutLimitPrice(const PlatformStru_InputOrder& order)
{
    // A market order turned into a limit without a quote would go out at price 0.
    if (!IsMarketPriceText(GetPriceText()) || order.OrderPriceType != '2') return false;
    if (!IsInvalidDouble(order.LimitPrice) && order.LimitPrice > 0) return false;
    if (m_showMessages) ShowOrderMessage("OIP_ERROR", "OIP_NO_LIMIT_PRICE", true);
    return true;
}

void OrderInsertPanel::OnBatchOrder(wxCommandEvent&)
{
    COrderBatchPanel* batch = BatchPanel();
    views::LogUserOperation(Gbk("用户单击下单板[批量单按钮]\n") +
                            (InputPanel() ? InputPanel()->GetUserInputText() : std::string()) +
                            (batch ? batch->GetUserInputText() : std::string()));
    if (!batch || !SpecialContractAndVolume()) return;
    const int source = batch->GetPriceSource();
    const char* refusal = source == -1                  ? "SELECT_BATCH_MODE"
                          : batch->GetVolumeEach() <= 0 ? "BATCH_QTY_BIG_ZERO"
                          : batch->GetInterval() <= 0   ? "BATCH_TIME_BIG_ZERO"
                                                        : nullptr;
    if (refusal) {
        if (m_showMessages) ShowOrderMessage("OIP_ERROR", refusal, true);
        return;
    }
    if (!SpecialTickCheck(GetPrice(), "CHECKSUM_PRICE_NORMAL") || !SpecialRiskPrompts(GetPrice())) return;
    PlatformStru_InputOrder order;
    MakeInputOrderFromView(this, order);
    if (MarketWithoutLimitPrice(order)) return;
    const char offset = order.CombOffsetFlag[0];
    const std::string contract(order.InstrumentID, strnlen(order.InstrumentID, sizeof order.InstrumentID));
    const std::string description = FormatText(
        "BATCH_PRCQTY_FORMAT", "%s%s%s%s%d%s%d%d%s", FormatPriceByTick(order.LimitPrice, m_priceTick).c_str(),
        Txt(order.Direction == '0' ? "OLS_BUY" : "OLS_SELL").c_str(), contract.c_str(),
        Txt(offset == '0' ? "OLS_OPEN" : offset == '3' ? "OLS_CLOSE_TODAY" : "OLS_CLOSE").c_str(),
        order.VolumeTotalOriginal, Txt(HedgeKey(order.CombHedgeFlag[0])).c_str(),
        batch->GetInterval(), batch->GetVolumeEach(),
        Txt(source == 0 ? "OLS_INPUTPRICE" : source == 1 ? "OLS_LASTPRICE3" : "OLS_B_S_PRICE3").c_str());
    if (IsOrderConfirmSet() && !SpecialConfirm("OIP_BATCHCONF", description, order.OrderPriceType == '1',
                                               "批量单提示选择，标题[%s]，\n用户选择[%s]"))
        return;
    auto* dlg = new COrderBatchDailog(this, WxTxt("SEND_BACTH_ORDER"), wxSize(310, 250), "dialog");
    dlg->m_pLocalOrderService = m_localOrders;
    dlg->m_nPriceType = source;
    dlg->m_InputOrder = order;
    dlg->m_nQtyEach = batch->GetVolumeEach();
    dlg->m_nIntervalSec = batch->GetInterval();
    dlg->Show(true);
    SpecialMarketReset();
}
