// Condition orders: storing, sending (plain or held by the server) and the trigger step on quotes.
#include "terminal/localorder/LocalOrderService.h"

#include "terminal/trading/IPlatformSingleSvr.h"
#include "terminal/trading/OrderHelpers.h"
#include "terminal/util/gui/GbkText.h"

#include "terminal/localorder/LocalOrderInternal.h"

using namespace localorder;

namespace {

// A GBK form of a UTF-8 literal, for log lines written in the records' encoding.
std::string Gbk(const char* utf8) { return qm::WxToGbk(wxString::FromUTF8(utf8)); }

// Contingent conditions by price type (1 last, 2 bid, 3 ask) and comparison (1 "<=", 2 ">=",
// 3 "<", 4 ">").
const char kContingent[3][4] = {{'8', '6', '7', '5'}, {'H', 'E', 'F', 'D'}, {'C', 'A', 'B', '9'}};

// The comparison of a condition order; another comparison value never fires.
bool ConditionMet(int type, double price, double trigger) {
    // Equality is decided by IsDoubleEqual, and the strict comparisons exclude it. At a trigger of
    // 3500, a price of 3500 meets types 1 and 2 but not 3 and 4, even if the two doubles differ by
    // rounding that IsDoubleEqual accepts.
    const bool equal = IsDoubleEqual(price, trigger);
    switch (type) {
    case 1: return equal || price < trigger;
    case 2: return equal || price > trigger;
    case 3: return !equal && price < trigger;
    case 4: return !equal && price > trigger;
    default: return false;
    }
}

// The 0 returned for an unknown price type is no price: callers must look at known first, as
// ConditionMetBy does.
double QuotePrice(const PlatformStru_DepthMarketData& q, int priceType, bool& known) {
    known = true;
    switch (priceType) {
    case 1: return q.LastPrice;
    case 2: return q.BidPrice1;
    case 3: return q.AskPrice1;
    default: known = false; return 0;
    }
}

} // namespace

// Turns one side of a stop into a condition, where src is the order to be sent, so its direction
// decides which way a loss lies. For a buy at 3500 with a lose offset of 20 and a gain offset of
// 30, the loss fires at 3520 or above and the gain at 3470 or below. A sell mirrors this: 3480 or
// below for the loss, 3530 or above for the gain. Fields not set here, such as the status, keep
// the caller's values.
int CLocalOrderService::ConvertPLD2Cond(const LocalOrderSource& src, int bIsLose, const LocalPLParam& param,
                                        LocalConditionOrder& cond) {
    PlatformStru_DepthMarketData quote;
    std::memset(static_cast<void*>(&quote), 0, sizeof quote);
    // The instrument id may fill its array without a terminator, so its length is bounded by the
    // array size.
    if (IPlatformSingleSvr* svc = CurrentService())
        svc->GetQuotInfo(std::string(src.InstrumentID, strnlen(src.InstrumentID, sizeof src.InstrumentID)), quote);
    cond.orderSrc = src;
    const bool buy = src.bIsBuy != 0;
    // Taken before the order price in cond is overwritten below; both trigger prices are measured
    // from it.
    const double p = src.fPrice;
    // Unless the last price is asked for, a buy watches the ask and a sell the bid, the side each
    // would trade against.
    cond.nPriceType = param.nTriggerPriceType == 1 ? 1 : buy ? 3 : 2;
    if (buy) {
        cond.nConditionType = bIsLose ? 2 : 1;
        cond.fConditionPrice = bIsLose ? p + param.fStopLoseOffset : p - param.fStopGainOffset;
    } else {
        cond.nConditionType = bIsLose ? 1 : 2;
        cond.fConditionPrice = bIsLose ? p - param.fStopLoseOffset : p + param.fStopGainOffset;
    }
    // Mode 1 prices the order at the day's limit on its own side, upper for a buy and lower for a
    // sell. Otherwise the price lies beyond the trigger by the order offset: a buy triggered at
    // 3520 with an offset of 2 goes out at 3522, a sell triggered at 3480 at 3478.
    if (param.nOrderPriceMode == 1)
        cond.orderSrc.fPrice = buy ? quote.UpperLimitPrice : quote.LowerLimitPrice;
    else
        cond.orderSrc.fPrice = buy ? cond.fConditionPrice + param.fOrderPriceOffset
                                   : cond.fConditionPrice - param.fOrderPriceOffset;
    return 1;
}

int CLocalOrderService::OrderConditionAdd(LocalConditionOrder& order) {
    order.nCreateTime = NowSeconds();
    StoreNew(m_mapConditionOrder, m_Counters.nConditionID, m_SpareIds.nConditionID, order, m_nTradingDay);
    SaveAfterChange();
    NotifyConditionChanged(order.QMID);
    // The id is read from the caller's record after StoreNew has run, which is why the order is
    // passed by a reference that can be changed.
    return order.QMID;
}

int CLocalOrderService::OrderConditionModify(int id, LocalConditionOrder& order) {
    StoreModified(m_mapConditionOrder, id, order);
    SaveAfterChange();
    NotifyConditionChanged(id);
    return 1;
}

int CLocalOrderService::OrderConditionSetStatus(int id, int status, bool notify) {
    auto it = m_mapConditionOrder.find(id);
    if (it == m_mapConditionOrder.end())
        return 0;
    LocalConditionOrder& o = it->second;
    // Deletion is accepted only from the paused or active status, so an order already sent cannot
    // be marked deleted. A refusal returns 0 and changes, saves and announces nothing.
    if (status == conCondDelete && o.nStatus != conCondPause && o.nStatus != conCondActive)
        return 0;
    o.nStatus = status;
    o.nChangeTime = NowSeconds();
    ++o.nChangeCount;
    SaveAfterChange();
    if (notify)
        NotifyConditionChanged(id);
    return 1;
}

// A return of 1 means the request was accepted, not that the order reached the market: it may be
// held, or the send may have failed, which shows in nSendState and szResult of the record.
int CLocalOrderService::OrderConditionRunNow(int id) {
    auto it = m_mapConditionOrder.find(id);
    if (it == m_mapConditionOrder.end() || it->second.nStatus != 1)
        return 0;
    if (SendsHeld()) {
        // Goes once sends are released.
        HeldCondition& held = m_mapHeldConditions[id];
        std::memset(static_cast<void*>(&held.quote), 0, sizeof held.quote);
        held.runNow = true;
        LogLine("OrderConditionRunNow: QMID=%d held until sends are released", id);
        return 1;
    }
    // On the stored record, so that its reference keeps the request id of the send.
    OrderCondition(it->second, false);
    // OrderCondition has already set this status on the record; the call adds the change time and
    // count and saves the result. It sends no notice.
    OrderConditionSetStatus(id, conCondConfirm, false);
    return 1;
}

// Sends one order and writes the outcome into the record, which the caller then has to save. With
// server set, the request carries the condition for the server to watch; otherwise it is a plain
// order that goes out at once.
void CLocalOrderService::OrderCondition(LocalConditionOrder& order, bool server) {
    LogLine("CLocalOrderService::OrderCondition()");
    PlatformStru_InputOrder req;
    std::memset(&req, 0, sizeof req);
    if (server)
        MakeServCondInputOrder(order, req);
    else
        MakeInputOrder(order, req);
    // The order's own account picks the service in multi-account mode. One without an account
    // goes through the current service when there is only one account, and nowhere when there
    // are several: it is never put on the current service's account.
    const std::string account(order.ref.Account, strnlen(order.ref.Account, sizeof order.ref.Account));
    // The account is written after the request is built, so it replaces whatever the builder put
    // there. It goes both into InvestorID and into the area that InputOrderAccount returns; that
    // area is zeroed and filled to one byte less than its size, so it stays terminated.
    CopyText(req.InvestorID, account.c_str(), account.size() + 1);
    std::memset(InputOrderAccount(req), 0, kInputOrderAccountSize);
    std::memcpy(InputOrderAccount(req), account.data(), std::min(account.size(), kInputOrderAccountSize - 1));
    const int code = InsertOrderByAccount(req);
    // Read back from the request after the insert call, so that the record can be matched with the
    // send.
    order.ref.RequestID = req.RequestID;
    // Set whether or not the send succeeded; a failure is told by nSendState and the result text,
    // not by the status.
    order.nStatus = conCondConfirm;
    order.nSendState = code == 0 ? conReqSendOk : conReqSendFail;
    SetSendResult(order.szResult, code);
    LogLine("OrderCondition: QMID=%d InstrumentID=%.64s RequestID=%d server=%d code=%d", order.QMID,
            order.orderSrc.InstrumentID, order.ref.RequestID, server ? 1 : 0, code);
}

// Builds the order without its condition: the trigger price is 0 and the limit price is the
// order's own price. MakeServCondInputOrder starts from the same request and adds the trigger.
void CLocalOrderService::MakeInputOrder(const LocalConditionOrder& order, PlatformStru_InputOrder& input) {
    OrderInsertParam p;
    std::memset(&p, 0, sizeof p);
    CopyText(p.InstrumentID, order.orderSrc.InstrumentID, sizeof order.orderSrc.InstrumentID);
    p.Buy = order.orderSrc.bIsBuy;
    p.OffsetChoice = order.orderSrc.nOffsetKind;
    p.Volume = order.orderSrc.nVolume;
    p.LimitPrice = order.orderSrc.fPrice;
    p.TriggerPrice = 0;
    p.HedgeChoice = order.orderSrc.nHedgeStatus;
    p.Market = order.orderSrc.bIsMarket;
    p.Mark = 0;
    p.MinVolume = 1;
    p.Swap = 0;
    BuildInputOrderField(p, input, 1);
}

int CLocalOrderService::MakeServCondInputOrder(const LocalConditionOrder& order, PlatformStru_InputOrder& input) {
    MakeInputOrder(order, input);
    input.StopPrice = order.fConditionPrice;
    // The range check keeps both table indexes valid. Price type 2 with comparison 2, bid at or
    // above the trigger, reads kContingent[1][1], which is 'E'.
    if (InRange(order.nPriceType, 1, 3) && InRange(order.nConditionType, 1, 4))
        input.ContingentCondition = kContingent[order.nPriceType - 1][order.nConditionType - 1];
    return 1;
}

// Reverses MakeServCondInputOrder by searching the same table: 'C' stands in the third row and
// first column, so it gives price type 3 and comparison 1. A new entry in the table therefore
// works in both directions.
int CLocalOrderService::ConvertServCondToLocalCond(LocalConditionOrder& order, const PlatformStru_OrderInfo& server) {
    int priceType = 0, conditionType = 0;
    for (int p = 0; p < 3 && !priceType; ++p)
        for (int c = 0; c < 4; ++c)
            if (kContingent[p][c] == server.ContingentCondition) {
                priceType = p + 1;
                conditionType = c + 1;
                break;
            }
    // A contingent condition outside the table returns 0 before any field of the order is written.
    if (!priceType)
        return 0;
    order.nPriceType = priceType;
    order.nConditionType = conditionType;
    order.fConditionPrice = server.StopPrice;
    order.nStatus = conCondActive;
    order.nCreateTime = NowSeconds();
    CopyText(order.InstrumentID, server.InstrumentID, std::min<size_t>(sizeof server.InstrumentID, 63));
    CopyText(order.orderSrc.InstrumentID, server.InstrumentID, std::min<size_t>(sizeof server.InstrumentID, 63));
    order.orderSrc.nSourceKind = 1;
    // The numbers are those LogConditionTouched puts into words: 0 opens, 1 closes today's
    // position, 2 closes. Any other flag becomes -1.
    switch (server.CombOffsetFlag[0]) {
    case '0': order.orderSrc.nOffsetKind = 0; break;
    case '3': order.orderSrc.nOffsetKind = 1; break;
    case '1': order.orderSrc.nOffsetKind = 2; break;
    default: order.orderSrc.nOffsetKind = -1; break;
    }
    order.orderSrc.bIsBuy = server.Direction == '0';
    order.orderSrc.bIsMarket = server.OrderPriceType == '1';
    order.orderSrc.fPrice = server.LimitPrice;
    order.orderSrc.nVolume = server.VolumeTotalOriginal;
    // The flag is a digit character counted from '1', so '1' becomes 0 and '3' becomes 2.
    order.orderSrc.nHedgeStatus = server.CombHedgeFlag[0] - '1';
    // The account the server order was sent for: the local order goes out through it.
    CopyText(order.ref.Account, server.Account, sizeof server.Account);
    return 1;
}

void CLocalOrderService::LogConditionTouched(const LocalConditionOrder& order,
                                             const PlatformStru_DepthMarketData& quote, double price) {
    // These texts are converted once, at the first call, and reused. Formats and words are all in
    // GBK, so that a line does not mix two encodings.
    static const std::string kBuy = Gbk("买入"), kSell = Gbk("卖出");
    static const std::string kOpen = Gbk("开仓"), kCloseToday = Gbk("平今"), kClose = Gbk("平仓");
    static const std::string kPriceTypes[3] = {Gbk("最新价"), Gbk("买一价"), Gbk("卖一价")};
    static const char* const kCompare[4] = {"<=", ">=", "<", ">"};
    static const std::string kUserFormat =
        Gbk("条件单行情触发，编号[%d], 合约[%s]，方向[%s]，开平[%s], 触发价格[%0.3f]，触发类型[%s]，比较方式[%s]，"
            "行情触发价格[%0.3f], 最新价[%0.3f], 买一价[%0.3f], 卖一价[%0.3f]\n");
    static const std::string kLogFormat =
        Gbk("Local Condition Order Has Touched, QMID[%d], 合约[%s]，方向[%s]，开平[%s], 触发价格[%0.3f]，"
            "触发类型[%s]，比较方式[%s]，行情触发价格[%0.3f], 最新价[%0.3f], 买一价[%0.3f], 卖一价[%0.3f]\n");
    const std::string instrument(order.orderSrc.InstrumentID,
                                 strnlen(order.orderSrc.InstrumentID, sizeof order.orderSrc.InstrumentID));
    const std::string& direction = order.orderSrc.bIsBuy ? kBuy : kSell;
    const std::string& offset = order.orderSrc.nOffsetKind == 0   ? kOpen
                                : order.orderSrc.nOffsetKind == 1 ? kCloseToday
                                                                  : kClose;
    // Types outside the tables are logged as empty text, which keeps the indexes valid.
    const char* priceType = InRange(order.nPriceType, 1, 3) ? kPriceTypes[order.nPriceType - 1].c_str() : "";
    const char* compare = InRange(order.nConditionType, 1, 4) ? kCompare[order.nConditionType - 1] : "";
    // After the lines of the pass so far, in order.
    if (LogBatch* batch = LogBatch::Current())
        batch->Flush();
    if (!g_LogLines.load(std::memory_order_relaxed))
        return;
    char line[2048];
    for (int pass = 0; pass < 2; ++pass) {
        const std::string& format = pass == 0 ? kUserFormat : kLogFormat;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        // Both formats take these eleven arguments in this order. The compiler check is switched
        // off for them, so a change to one format has to be made in the other and in the argument
        // list. A line too long for the buffer is cut and still terminated.
        std::snprintf(line, sizeof line, format.c_str(), order.QMID, instrument.c_str(), direction.c_str(),
                      offset.c_str(), order.fConditionPrice, priceType, compare, price, quote.LastPrice,
                      quote.BidPrice1, quote.AskPrice1);
#pragma GCC diagnostic pop
        if (CFileOpr* log = CFileOpr::GetInstance()) {
            if (pass == 0)
                log->FormatDailyLogEx(true, "UserOper", "UserOperate", "%s", line);
            else
                log->FormatDailyLog("CondOrder", "ConditionOrder", "%s", line);
        }
    }
}

// Handles one quote in a fixed order. Trailing stops move first, so the evaluation already
// compares this quote with the new triggers. Then the orders are checked and sent, and the
// partners of fired legs are dealt with after the loop over the orders has ended.
void CLocalOrderService::DoConditionOrder(const PlatformStru_DepthMarketData& quote) {
    LogBatch batch;
    // Step 1: trailing stop of PL details.
    const double last = quote.LastPrice;
    if (UsablePrice(last)) {
        for (auto& e : m_mapPLDetailOrder) {
            LocalPLDetail& d = e.second;
            if (!d.plparam.bDynamicStopLose || d.nStatus != 1 || !SameText(d.orderSrc.InstrumentID, quote.InstrumentID) ||
                IsDoubleEqual(last, d.fExtremePrice))
                continue;
            const bool selling = !d.orderSrc.bIsBuy;
            // The stop follows the price in the favourable direction only. For a sell with an
            // extreme of 3500 and an offset of 20, a last price of 3510 moves the trigger to 3490;
            // a fall to 3505 afterwards leaves it there. For a buy the extreme is the lowest price
            // and the trigger lies above it.
            if (selling ? !(d.fExtremePrice < last) : !(d.fExtremePrice > last))
                continue;
            const double sign = selling ? -1.0 : 1.0;
            d.fExtremePrice = last;
            d.fStopLoseTriggerPrice = last + sign * d.plparam.fStopLoseOffset;
            // Only in mode 2 does the order price move with the trigger: with an order offset of
            // 2, a sell trigger of 3490 gives 3488.
            if (d.plparam.nOrderPriceMode == 2)
                d.fStopLoseOrderPrice = d.fStopLoseTriggerPrice + sign * d.plparam.fOrderPriceOffset;
            auto leg = m_mapConditionOrder.find(d.refLose.QMID);
            // The condition order that carries the stop gets the same new trigger, since step 2
            // reads the order and not the detail. An id of 0 means that the detail has no such
            // order.
            if (leg != m_mapConditionOrder.end() && d.refLose.QMID != 0) {
                leg->second.fConditionPrice = last + sign * d.plparam.fStopLoseOffset;
                if (d.plparam.nOrderPriceMode == 2)
                    leg->second.orderSrc.fPrice = leg->second.fConditionPrice + sign * d.plparam.fOrderPriceOffset;
            }
            NotifyPLDetailChanged(d.QMID, d.nPLNum);
        }
    }

    // Step 2: evaluation.
    std::map<int, int> mapChangePLDetail;
    bool fired = false;
    if (!m_mapConditionOrder.empty())
        LogLine("CLocalOrderService::DoConditionOrder() --> DepthMarket(InstrumentID[%.64s],ExchangeID[%.9s],"
                "LastPrice[%g],BidPrice1[%g],AskPrice1[%g])",
                quote.InstrumentID, quote.ExchangeID, quote.LastPrice, quote.BidPrice1, quote.AskPrice1);
    for (auto& e : m_mapConditionOrder) {
        LocalConditionOrder& o = e.second;
        if (o.nStatus != 1)
            continue;
        LogLine("CLocalOrderService::DoConditionOrder() --> m_mapConditionOrder.it(conCondActive)(orderSrc."
                "InstrumentID[%.64s], cond.nPriceType[%d], cond.nConditionType[%d], cond.fConditionPrice[%g])",
                o.orderSrc.InstrumentID, o.nPriceType, o.nConditionType, o.fConditionPrice);
        double price = 0;
        if (!ConditionMetBy(o, quote, price))
            continue;
        // A held order keeps its status, so later quotes can reach this point again; emplace then
        // changes nothing and the log line is not repeated. Nor does it count as fired, so its
        // partner leg stays untouched.
        if (SendsHeld()) {
            // The first quote that met it is kept; the order goes with it at the release.
            if (m_mapHeldConditions.emplace(o.QMID, HeldCondition{quote, false}).second)
                LogLine("DoConditionOrder: QMID=%d met while sends are held", o.QMID);
            continue;
        }
        FireCondition(o, quote, price, mapChangePLDetail);
        fired = true;
    }

    // Step 3: the partner of each fired PL leg.
    CompleteFiredDetails(mapChangePLDetail);
    // Saved after every send, so a restart never sends a fired order again.
    if (fired)
        SaveAfterChange();
}

// The price is handed back for the log and is written only when the instrument matches. It has to
// pass UsablePrice before it is compared, because a number that is no real price could still
// satisfy a "<=" condition.
bool CLocalOrderService::ConditionMetBy(const LocalConditionOrder& o, const PlatformStru_DepthMarketData& quote,
                                        double& price) {
    if (!SameText(o.orderSrc.InstrumentID, quote.InstrumentID))
        return false;
    bool known = false;
    price = QuotePrice(quote, o.nPriceType, known);
    return known && UsablePrice(price) && ConditionMet(o.nConditionType, price, o.fConditionPrice);
}

// Sends an order whose condition is met and notes what is left to do. It does not save, and it
// leaves the partner leg alone: the caller has to run CompleteFiredDetails with the filled map and
// then save.
void CLocalOrderService::FireCondition(LocalConditionOrder& o, const PlatformStru_DepthMarketData& quote,
                                       double price, std::map<int, int>& mapChangePLDetail) {
    LogConditionTouched(o, quote, price);
    // Has to come before OrderCondition, which copies the order's price into the request.
    if (o.bIsPLLeg == 1)
        TakeLegLimitPrice(o, quote);
    OrderCondition(o, false);
    ++o.nChangeCount;
    o.nStatus = conCondConfirm;
    NotifyConditionChanged(o.QMID);
    if (o.nPLDetailNum > 0)
        NotifyPLDetailChanged(o.nPLDetailNum, 0);
    // Maps the detail's number to the id of the leg that fired, which is how the partner is found
    // later.
    if (o.bIsPLLeg == 1)
        mapChangePLDetail.emplace(o.nPLDetailNum, o.QMID);
}

void CLocalOrderService::CompleteFiredDetails(const std::map<int, int>& mapChangePLDetail) {
    for (const auto& change : mapChangePLDetail) {
        LogLine("CLocalOrderService::DoConditionOrder() --> mapChangePLDetail.it(first[%d], second[%d])", change.first,
                change.second);
        auto pos = m_mapPLDetailOrder.find(change.first);
        if (pos == m_mapPLDetailOrder.end())
            continue;
        LocalPLDetail& d = pos->second;
        // Whichever leg fired, the other one is the partner: with refGain 12 and refLose 13, a
        // fired 12 gives 13 and a fired 13 gives 12.
        const int partner = d.refGain.QMID == change.second ? d.refLose.QMID : d.refGain.QMID;
        LogLine("CLocalOrderService::DoConditionOrder() --> m_mapPLDetailOrder.itPos(refGain.QMID[%d], "
                "refLose.QMID[%d],nNum[%d])",
                d.refGain.QMID, d.refLose.QMID, partner);
        auto leg = m_mapConditionOrder.find(partner);
        if (leg != m_mapConditionOrder.end() && leg->second.bIsPLLeg == 1) {
            LogLine("CLocalOrderService::DoConditionOrder() --> OrderConditionDeletes(nNum[%d], conCondDelete, TRUE)",
                    partner);
            LocalConditionOrder& p = leg->second;
            // The same rule as in OrderConditionSetStatus: only a paused or active leg can be
            // deleted. The fields are set here directly, without a save for each leg, because
            // DoConditionOrder saves once after all details are done.
            if (p.nStatus == conCondPause || p.nStatus == conCondActive) {
                p.nStatus = conCondDelete;
                p.nChangeTime = NowSeconds();
                ++p.nChangeCount;
                NotifyConditionChanged(partner);
            }
        }
        LogLine("CLocalOrderService::DoConditionOrder() --> OrderPLDetailDelete(tPosOrder.QMID[%d], "
                "conPLDetailConfirm)",
                change.first);
        // The detail is completed even when its partner was not found or could no longer be
        // deleted.
        ++d.nChangeCount;
        d.nStatus = conPLDetailConfirm;
        NotifyPLChanged(d.QMID);
    }
}
