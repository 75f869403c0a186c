/*
 * Turns order-entry parameters into CTP order records, describes such a record as text and sends
 * it through the matching account service. Both builders share FillCommon for the direction,
 * price, offset, hedge and volume codes; the order-input builder then adds the contingent
 * condition from a table keyed by order kind. The builders write only the fields they know, so the
 * record has to be cleared before they run. Sending and the own-trade test both find their service
 * through GetServiceOfInvestor, which picks the current service or, in multi-account mode, the
 * investor's own.
 */
#include "terminal/trading/OrderHelpers.h"

#include <cstdio>
#include <cstring>

#include "terminal/config/CfgMgr.h"
#include "terminal/config/FieldValueTool.h"
#include "terminal/config/OwnSession.h"
#include "terminal/config/PlatformConfig.h"
#include "terminal/config/PriceHelpers.h"
#include "terminal/trading/PlatformStru.h"
#include "terminal/trading/PlatformSvrMgr.h"
#include "terminal/trading/ServiceProxy.h"

namespace {

const int32_t kFAK = 2;
const int32_t kFOK = 3;

// Copies at most size - 1 characters and zero-fills the rest of the field.
void CopyText(char* field, size_t size, const char* text) {
    std::memset(field, 0, size);
    // size must be at least 1, as size - 1 would wrap for 0. A 40-character account copied into a
    // 32-byte field keeps its first 31 characters and a zero.
    size_t n = strnlen(text, size - 1);
    std::memcpy(field, text, n);
}

template <size_t N>
void CopyText(char (&field)[N], const char* text) {
    CopyText(field, N, text);
}

// Bounded text of a parameter record's char array (which need not be terminated).
template <size_t N>
std::string TextOf(const char (&text)[N]) {
    return std::string(text, strnlen(text, N));
}

// ContingentCondition of the order kind; the trigger price goes into StopPrice where it is
// set.
struct KindCondition {
    int32_t kind;
    char condition;
    bool usesTrigger;
};
// A kind missing here, such as FAK (2) or FOK (3), keeps the condition '1' set by
// BuildInputOrderField. The codes are CTP's own, which go from 'F' to 'H' without a 'G'.
const KindCondition kKindConditions[] = {
    {4, '2', true},   // touch
    {5, '3', true},   // touch profit
    {6, '4', false},  // parked order
    {50, '5', true},  // last price > stop price
    {51, '6', true},  // last price >= stop price
    {52, '7', true},  // last price < stop price
    {53, '8', true},  // last price <= stop price
    {54, '9', true},  // ask price > stop price
    {55, 'A', true},  // ask price >= stop price
    {56, 'B', true},  // ask price < stop price
    {57, 'C', true},  // ask price <= stop price
    {58, 'D', true},  // bid price > stop price
    {59, 'E', true},  // bid price >= stop price
    {60, 'F', true},  // bid price < stop price
    {61, 'H', true},  // bid price <= stop price
};

// The fields both builders fill alike (mark, account and instrument aside).
template <typename Record>
void FillCommon(Record& r, int32_t kind, int32_t buy, int32_t offset, double limitPrice, int32_t hedge,
                int32_t market, int32_t minVolume) {
    r.Direction = buy ? '0' : '1';
    if (market) {
        // At any price: the limit price is zeroed and the time condition is '1' (immediate or
        // cancel) whatever the kind.
        r.OrderPriceType = '1';
        r.LimitPrice = 0;
        r.TimeCondition = '1';
    } else {
        r.OrderPriceType = '2';
        r.LimitPrice = limitPrice;
        // '1' is immediate or cancel, '3' good for day: a limit order may rest in the book only
        // when it is neither FAK nor FOK.
        r.TimeCondition = (kind == kFAK || kind == kFOK) ? '1' : '3';
    }
    // The choice numbers and CTP's codes cross over: choice 1 (close today) gives '3' and choice 2
    // (close) gives '1'. An unlisted choice leaves the field as the caller set it.
    switch (offset) {
    case 0: r.CombOffsetFlag[0] = '0'; break;
    case 1: r.CombOffsetFlag[0] = '3'; break;
    case 2: r.CombOffsetFlag[0] = '1'; break;
    case -1: r.CombOffsetFlag[0] = '\0'; break;
    default: break;
    }
    switch (hedge) {
    case 0: r.CombHedgeFlag[0] = '1'; break;
    case 1: r.CombHedgeFlag[0] = '2'; break;
    case 2: r.CombHedgeFlag[0] = '3'; break;
    default: break;
    }
    // FOK asks for the complete volume ('3'). FAK with a minimum of 5 gives '2' and MinVolume 5;
    // with a minimum of 1 it ends in the last branch as '1', any volume, since a minimum of one
    // lot restricts nothing.
    if (kind == kFOK) {
        r.VolumeCondition = '3';
        r.MinVolume = 1;
    } else if (kind == kFAK && minVolume > 1) {
        r.VolumeCondition = '2';
        r.MinVolume = minVolume;
    } else {
        r.VolumeCondition = '1';
        r.MinVolume = kind == kFAK ? minVolume : 1;
    }
    r.ForceCloseReason = '0';
}

std::string Piece(const std::string& label, const std::string& value) {
    // A piece longer than 255 characters is cut by snprintf and loses its closing comma.
    char buf[256];
    std::snprintf(buf, sizeof(buf), " %s: %s,", label.c_str(), value.c_str());
    return buf;
}

} // namespace

int BuildInputOrderField(OrderInsertParam param, PlatformStru_InputOrder& order, int32_t orderKind) {
    InputOrderMark(order) = param.Mark ? 'R' : 'N';
    CopyText(InputOrderAccount(order), kInputOrderAccountSize, TextOf(param.Account).c_str());
    CopyText(order.InstrumentID, TextOf(param.InstrumentID).c_str());
    FillCommon(order, orderKind, param.Buy, param.OffsetChoice, param.LimitPrice, param.HedgeChoice, param.Market,
               param.MinVolume);
    order.VolumeTotalOriginal = param.Volume;
    order.IsSwapOrder = param.Swap ? 1 : 0;
    order.ContingentCondition = '1'; // immediately: normal orders, FAK and FOK
    // Kind 51 with a trigger of 3500 gives condition '6' and StopPrice 3500; kind 6 gives '4' and
    // leaves StopPrice untouched.
    for (const KindCondition& k : kKindConditions) {
        if (k.kind != orderKind)
            continue;
        order.ContingentCondition = k.condition;
        if (k.usesTrigger)
            order.StopPrice = param.TriggerPrice;
        break;
    }
    return 1;
}

int BuildParkedOrderField(ParkedOrderInsertParam param, PlatformStru_ParkedOrder& order) {
    CThostFtdcParkedOrderField& f = order.Order;
    order.Mark = param.Mark ? 'R' : 'N';
    CopyText(order.Account, TextOf(param.Account).c_str());
    CopyText(f.InstrumentID, TextOf(param.InstrumentID).c_str());
    FillCommon(f, param.OrderKind, param.Buy, param.OffsetChoice, param.LimitPrice, param.HedgeChoice,
               param.Market, param.MinVolume);
    f.VolumeTotalOriginal = param.Volume;
    // The table of kinds is not consulted here: OrderKind only steers the FAK and FOK choices in
    // FillCommon.
    f.ContingentCondition = '1';
    return 1;
}

std::string GetOrderDescription(const PlatformStru_InputOrder& order, const OrderDescriptionLabels& labels,
                                bool showOffset, bool showHedge, double tick) {
    CfgMgr* cfg = CfgMgr::GetInstance();
    std::string type;
    bool showLimit = false, showStop = false;
    // Only conditions '1' and '2' with price types '1' and '2' get a type name; any other pair
    // leaves the type empty and both prices out of the text.
    if (order.ContingentCondition == '1' && order.OrderPriceType == '1') {
        type = cfg->GetText("ORDER_MARKET_TYPE");
    } else if (order.ContingentCondition == '1' && order.OrderPriceType == '2') {
        type = cfg->GetText("ORDER_LIMIT_TYPE");
        showLimit = true;
    } else if (order.ContingentCondition == '2' && order.OrderPriceType == '1') {
        type = cfg->GetText("ORDER_STOP_TYPE");
        showStop = true;
    } else if (order.ContingentCondition == '2' && order.OrderPriceType == '2') {
        type = cfg->GetText("ORDER_STOPLIMIT_TYPE");
        showLimit = showStop = true;
    }

    char line[256];
    std::snprintf(line, sizeof(line), "%s: %s\n", labels.OrderType.c_str(), type.c_str());
    std::string text = line;
    text += Piece(labels.Account, std::string(InputOrderAccount(order),
                                              strnlen(InputOrderAccount(order), kInputOrderAccountSize)));
    text += Piece(labels.InstrumentID, TextOf(order.InstrumentID));
    text += Piece(labels.Direction, CFieldValueTool::Direction2String(order.Direction));
    if (showOffset)
        text += Piece(labels.OpenClose, CFieldValueTool::OffsetFlag2String(order.CombOffsetFlag[0]));
    if (showHedge)
        text += Piece(labels.Hedge, CFieldValueTool::HedgeFlag2String(order.CombHedgeFlag[0]));
    if (showStop)
        text += Piece(labels.TriggerPrice, FormatPriceByTick(order.StopPrice, tick));
    if (showLimit)
        text += Piece(labels.Price, FormatPriceByTick(order.LimitPrice, tick));
    text += Piece(labels.Qty, Int2String(order.VolumeTotalOriginal));
    text += "\n";
    return text;
}

CServiceProxy* GetServiceOfInvestor(const char* investorId) {
    CPlatformSvrMgr* mgr = CPlatformSvrMgr::GetInstance();
    if (!mgr)
        return nullptr;
    // A current service is required even in multi-account mode, where the investor's own service
    // then replaces it.
    CServiceProxy* svr = mgr->GetCurrentSvr();
    if (!svr)
        return nullptr;
    if (PlatformCfg::NetVersion || PlatformCfg::LocalVersion)
        svr = mgr->GetSvrByAccount(investorId ? investorId : "");
    return svr;
}

int InsertOrderByAccount(PlatformStru_InputOrder& order) {
    // The order builders fill the account text, not the InvestorID.
    std::string investor = TextOf(order.InvestorID);
    if (investor.empty())
        investor.assign(InputOrderAccount(order), strnlen(InputOrderAccount(order), kInputOrderAccountSize));
    CServiceProxy* svr = GetServiceOfInvestor(investor.c_str());
    if (!svr)
        return kInsertOrderNoService;
    // The request id comes from the current service's counter even when another service sends. The
    // manager needs no null check, as GetServiceOfInvestor has just found a service through it;
    // the fallback to svr covers a current service that is null on this second call.
    CServiceProxy* current = CPlatformSvrMgr::GetInstance()->GetCurrentSvr();
    int requestId = (current ? current : svr)->GetNextRequestID();
    return svr->ReqOrderInsert(order, requestId);
}

bool IsOwnOrder(const PlatformStru_TradeInfo& trade) {
    CServiceProxy* svr = GetServiceOfInvestor(TextOf(trade.InvestorID).c_str());
    if (!svr)
        return false;
    // Front and session are taken from the order found by the trade's OrderSysID; a trade whose
    // order the service cannot find counts as not own.
    PlatformStru_OrderInfo order;
    if (!svr->GetOrderBySysID(TextOf(trade.OrderSysID), order))
        return false;
    return IsOwnSession(order.FrontID, order.SessionID);
}
