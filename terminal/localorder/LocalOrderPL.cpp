// Profit-and-loss orders and their details: the legs of each detail and the coverage of
// positions by details.
#include "terminal/localorder/LocalOrderService.h"

#include <cfloat>
#include <vector>

#include "terminal/trading/IPlatformSingleSvr.h"
#include "terminal/trading/PlatformStru_Positions.h"

#include "terminal/localorder/LocalOrderInternal.h"

using namespace localorder;

namespace {

// Trigger price and comparison of a leg from its basis: a buying leg takes profit below and
// stops loss above, a selling leg the other way round.
void LegTrigger(bool buy, bool lose, double basis, const LocalPLParam& p, double& trigger, int& compare) {
    // Comparison 1 goes with a trigger below the basis and 2 with one above it. With basis 100,
    // stop offset 5 and gain offset 10, a selling leg stops at 95 (1) and gains at 110 (2); a
    // buying leg stops at 105 (2) and gains at 90 (1).
    if (lose) {
        trigger = buy ? basis + p.fStopLoseOffset : basis - p.fStopLoseOffset;
        compare = buy ? 2 : 1;
    } else {
        trigger = buy ? basis - p.fStopGainOffset : basis + p.fStopGainOffset;
        compare = buy ? 1 : 2;
    }
}

// Turns the parameter's numbering into that of a condition order's nPriceType. Only 2 depends on
// the side: it gives 3 for a buying leg and 2 for a selling one. Values above 2 drop by one, so 3
// gives 2.
int LegPriceType(int triggerPriceType, bool buy) {
    if (triggerPriceType == 1)
        return 1;
    if (triggerPriceType == 2)
        return buy ? 3 : 2;
    return triggerPriceType - 1;
}

// The limit on the far side for the order: the highest price of the day for buying, the lowest for
// selling. MakeLocalCondOrder_PLDetail uses it when a leg is made, TakeLegLimitPrice to renew it.
double LimitPriceFor(bool buy, const PlatformStru_DepthMarketData& q) {
    return buy ? q.UpperLimitPrice : q.LowerLimitPrice;
}

// Outside mode 1 the order goes past the trigger by the offset, which makes it readier to trade:
// with offset 2, a buying leg triggered at 105 orders at 107 and a selling leg triggered at 95
// orders at 93.
double LegOrderPrice(bool buy, double trigger, const LocalPLParam& p, const PlatformStru_DepthMarketData& q) {
    if (p.nOrderPriceMode == 1)
        return LimitPriceFor(buy, q);
    return buy ? trigger + p.fOrderPriceOffset : trigger - p.fOrderPriceOffset;
}

// Stops at the end of the array, so a field filled to its last byte is read correctly too.
template <size_t N>
std::string TextOf(const char (&text)[N]) {
    return std::string(text, strnlen(text, N));
}

// Text for the log only; orders are looked up with RefOrderKey. The precisions bound how much is
// read from each field.
std::string RefKeyText(const LocalOrderRef& ref, const char* instrument, size_t instrumentSize) {
    char text[1024];
    std::snprintf(text, sizeof text, "%.32s,%.*s,FrontID=[%d],SessionID=[%d],OrderRef=[%.13s]", ref.Account,
                  static_cast<int>(strnlen(instrument, instrumentSize)), instrument, ref.FrontID, ref.SessionID,
                  ref.OrderRef);
    return text;
}

} // namespace

// StoreNew writes the new QMID into the caller's record as well. The record is in the table and
// its save has been tried before listeners are told, and the id is returned even if that save
// failed.
int CLocalOrderService::OrderPLAdd(LocalPLOrder& order) {
    StoreNew(m_mapPLOrder, m_Counters.nPLID, m_SpareIds.nPLID, order, m_nTradingDay);
    SaveAfterChange();
    NotifyPLChanged(order.QMID);
    return order.QMID;
}

// An unknown id is inserted rather than refused, so the result is 1 either way. The change count
// continues from the stored record, not from the caller's.
int CLocalOrderService::OrderPLModify(int id, LocalPLOrder& order) {
    StoreModified(m_mapPLOrder, id, order);
    SaveAfterChange();
    NotifyPLChanged(id);
    return 1;
}

int CLocalOrderService::OrderPLSetStatus(int id, int status) {
    auto it = m_mapPLOrder.find(id);
    if (it == m_mapPLOrder.end())
        return 0;
    LocalPLOrder& o = it->second;
    // Only a paused or active order can be deleted. Other status changes are not checked against
    // the present status.
    if (status == conPLDelete && o.nStatus != conPLPause && o.nStatus != conPLActive)
        return 0;
    ++o.nChangeCount;
    o.nStatus = status;
    SaveAfterChange();
    NotifyPLChanged(id);
    return 1;
}

// Listeners get the number of the owning PL order along with the detail's id.
int CLocalOrderService::OrderPLDetailAdd(LocalPLDetail& detail) {
    StoreNew(m_mapPLDetailOrder, m_Counters.nPLDetailID, m_SpareIds.nPLDetailID, detail, m_nTradingDay);
    SaveAfterChange();
    NotifyPLDetailChanged(detail.QMID, detail.nPLNum);
    return detail.QMID;
}

int CLocalOrderService::OrderPLDetailModify(int id, LocalPLDetail& detail) {
    StoreModified(m_mapPLDetailOrder, id, detail);
    SaveAfterChange();
    NotifyPLDetailChanged(id, detail.nPLNum);
    return 1;
}

// Deleting a detail first withdraws its legs and then sets the status; any other status is just
// stored. Returns 0 for an unknown id and for deleting a detail that is neither paused nor active.
int CLocalOrderService::OrderPLDetailSetStatus(int id, int status, bool notify) {
    auto it = m_mapPLDetailOrder.find(id);
    if (it == m_mapPLDetailOrder.end())
        return 0;
    const bool working = it->second.nStatus == conPLDetailPause || it->second.nStatus == conPLDetailActive;
    if (status == conPLDetailDelete) {
        if (!working)
            return 0;
        // Works on a copy because the calls below act on other orders and may change the tables.
        // For the same reason the detail is looked up again before its status is set.
        const LocalPLDetail copy = it->second;
        // A local leg is a condition order known by its QMID; a leg held by the server is
        // cancelled through the service.
        if (!copy.bGainIsServ)
            OrderConditionSetStatus(copy.refGain.QMID, conCondDelete, notify);
        if (!copy.bLoseIsServ)
            OrderConditionSetStatus(copy.refLose.QMID, conCondDelete, notify);
        if (copy.bGainIsServ || copy.bLoseIsServ)
            OrderCondServDelete_PLDetail(copy);
        it = m_mapPLDetailOrder.find(id);
        if (it == m_mapPLDetailOrder.end())
            return 0;
    }
    LocalPLDetail& d = it->second;
    ++d.nChangeCount;
    d.nStatus = status;
    SaveAfterChange();
    // Without notify the change is still saved, and telling the listeners is left to the caller.
    if (notify)
        NotifyPLDetailChanged(id, d.nPLNum);
    return 1;
}

// Builds the condition orders for the legs the parameters switch on. Callers zero both records
// first, since a leg that is switched off is not touched and not all fields are set here. The
// detail must already have its QMID, which the legs carry as nPLDetailNum.
int CLocalOrderService::MakeLocalCondOrder_PLDetail(LocalPLDetail& detail, LocalConditionOrder& gain,
                                                    LocalConditionOrder& lose) {
    PlatformStru_DepthMarketData quote;
    // Without a service the price limits stay 0. PlaceLeg then refuses a server leg that needs
    // one, and a local leg can get its limit later through TakeLegLimitPrice.
    std::memset(static_cast<void*>(&quote), 0, sizeof quote);
    if (IPlatformSingleSvr* svc = CurrentService())
        svc->GetQuotInfo(TextOf(detail.InstrumentID), quote);
    const bool buy = detail.orderSrc.bIsBuy != 0;
    const LocalPLParam& p = detail.plparam;
    // fPrice plus fFillPriceDiff gives back the fill price. An order at 100 filled at 101 has a
    // difference of 1, so the basis is 101, or 100 when nPriceBase is 2.
    const double basis = p.nPriceBase != 2 ? detail.orderSrc.fPrice + detail.fFillPriceDiff : detail.orderSrc.fPrice;
    // A leg that is switched off keeps DBL_MAX as its order price.
    detail.fStopGainOrderPrice = DBL_MAX;
    detail.fStopLoseOrderPrice = DBL_MAX;
    for (int isLose = 0; isLose < 2; ++isLose) {
        if (!(isLose ? p.bDoStopLose : p.bDoStopGain))
            continue;
        LocalConditionOrder& c = isLose ? lose : gain;
        c.nStatus = conCondActive;
        c.bIsPLLeg = 1;
        c.nPLNum = detail.nPLNum;
        c.nPLDetailNum = detail.QMID;
        std::memcpy(c.InstrumentID, detail.InstrumentID, sizeof c.InstrumentID);
        c.orderSrc = detail.orderSrc;
        // A leg closes the position of its detail's account.
        std::memcpy(c.ref.Account, detail.ref.Account, sizeof c.ref.Account);
        c.nPriceType = LegPriceType(p.nTriggerPriceType, buy);
        // Has to come before the order price, which is worked out from the trigger stored here.
        // The leg has its own copy of orderSrc, so setting its price leaves the detail's price
        // alone.
        LegTrigger(buy, isLose != 0, basis, p, c.fConditionPrice, c.nConditionType);
        c.orderSrc.fPrice = LegOrderPrice(buy, c.fConditionPrice, p, quote);
        c.nCreateTime = NowSeconds();
        (isLose ? detail.fStopLoseOrderPrice : detail.fStopGainOrderPrice) = c.orderSrc.fPrice;
    }
    return 1;
}

// Puts one leg to work, either as a local condition order or at the server, and records in the
// detail how to find it again. The changes go into the caller's detail, so the caller must store
// it afterwards. Returns false when a server leg was not sent.
bool CLocalOrderService::PlaceLeg(LocalPLDetail& detail, LocalConditionOrder& cond, bool lose, bool log) {
    const bool serv = lose ? detail.bLoseIsServ != 0 : detail.bGainIsServ != 0;
    LocalOrderRef& ref = lose ? detail.refLose : detail.refGain;
    int32_t& state = lose ? detail.nLoseLegState : detail.nGainLegState;
    if (!serv) {
        OrderConditionAdd(cond);
        // The QMID read here is the one the condition order got when it was added.
        ref.QMID = cond.QMID;
        if (log)
            LogLine(lose ? "CLocalOrderService::MakePLDetailAndRun() --> OrderConditionAdd(Lose.QMID[%d], "
                           "Lose.nPLDetailNum[%d])"
                         : "CLocalOrderService::MakePLDetailAndRun() --> OrderConditionAdd(Gain.QMID[%d], "
                           "Gain.nPLDetailNum[%d])",
                    cond.QMID, cond.nPLDetailNum);
        return true;
    }
    // CTP would hold an order without a price until it fires; such a leg is not sent.
    if (detail.plparam.nOrderPriceMode == 1 && !UsableLimit(cond.orderSrc.fPrice)) {
        LogLine("CLocalOrderService::PlaceLeg() --> QMID[%d] bIsLose[%d]: no limit price, server leg not sent",
                detail.QMID, lose ? 1 : 0);
        state = kLegInsertFailed;
        return false;
    }
    OrderCondition(cond, true);
    // The request id ties later answers to this leg; the account is part of the key under which
    // its server order is found.
    ref.RequestID = cond.ref.RequestID;
    std::memcpy(ref.Account, cond.ref.Account, sizeof ref.Account);
    if (log)
        LogLine(lose ? "CLocalOrderService::MakePLDetailAndRun() --> IsDoStopLose QMID[%d], refLose.RequestID[%d]"
                     : "CLocalOrderService::MakePLDetailAndRun() --> IsGainIsServ QMID[%d], refGain.RequestID[%d]",
                detail.QMID, ref.RequestID);
    if (cond.nSendState == conReqSendFail) {
        // Refused by the service: nothing reached the front.
        state = kLegInsertFailed;
        return false;
    }
    return true;
}

// Turns one trade of a PL order into a detail with its own legs. The detail is added first because
// the legs need its QMID, and stored again at the end because PlaceLeg has by then filled in
// references and states.
int CLocalOrderService::MakePLDetailAndRun(const LocalPLOrder& order, const PlatformStru_TradeInfo& trade) {
    LogLine("CLocalOrderService::MakePLDetailAndRun()");
    LocalPLDetail d;
    std::memset(&d, 0, sizeof d);
    d.bIsRunInServer = d.bGainIsServ = d.bLoseIsServ = order.bIsRunInServer;
    d.nStatus = conPLDetailActive;
    d.nPLNum = order.QMID;
    CopyText(d.InstrumentID, trade.InstrumentID, sizeof trade.InstrumentID);
    d.ref = order.ref;
    CopyText(d.ref.TradeID, trade.TradeID, sizeof trade.TradeID);
    d.plparam = order.plparam;
    d.orderSrc = order.orderSrc;
    // Legs close what the order traded, so kind 0 becomes 1 and the side is reversed: a buying
    // order gets selling legs. Other kinds keep their side.
    if (d.orderSrc.nOffsetKind == 0) {
        d.orderSrc.nOffsetKind = 1;
        d.orderSrc.bIsBuy = order.orderSrc.bIsBuy ? 0 : 1;
    }
    // The trade's volume counts, not the order's: an order for 10 with a trade of 4 gets a detail
    // of 4.
    d.orderSrc.nVolume = trade.Volume;
    // A dynamic stop starts from the fill price; without one the field holds DBL_MAX.
    d.fExtremePrice = d.plparam.bDynamicStopLose ? trade.Price : DBL_MAX;
    // A market order takes the fill price as its own, so the difference below is 0 and both price
    // bases agree. This must happen before the difference is taken.
    if (d.orderSrc.bIsMarket)
        d.orderSrc.fPrice = trade.Price;
    d.fFillPriceDiff = trade.Price - d.orderSrc.fPrice;
    const bool buy = d.orderSrc.bIsBuy != 0;
    // The same basis as in MakeLocalCondOrder_PLDetail, so the triggers kept in the detail match
    // those of the legs. The comparison is not needed here and is dropped.
    const double basis = d.plparam.nPriceBase != 2 ? trade.Price : d.orderSrc.fPrice;
    int compare = 0;
    if (d.plparam.bDoStopGain)
        LegTrigger(buy, false, basis, d.plparam, d.fStopGainTriggerPrice, compare);
    if (d.plparam.bDoStopLose)
        LegTrigger(buy, true, basis, d.plparam, d.fStopLoseTriggerPrice, compare);
    OrderPLDetailAdd(d);
    LogLine("CLocalOrderService::MakePLDetailAndRun() --> OrderPLDetailAdd(tPLDetail.QMID[%d], tPLDetail.nPLNum[%d])",
            d.QMID, d.nPLNum);
    LocalConditionOrder gain, lose;
    std::memset(&gain, 0, sizeof gain);
    std::memset(&lose, 0, sizeof lose);
    LogLine("CLocalOrderService::MakePLDetailAndRun() --> MakeLocalCondOrder_PLDetail(tPLDetail, tCondGain, "
            "tCondLose)");
    MakeLocalCondOrder_PLDetail(d, gain, lose);
    if (d.plparam.bDoStopGain)
        PlaceLeg(d, gain, false, true);
    if (d.plparam.bDoStopLose)
        PlaceLeg(d, lose, true, true);
    OrderPLDetailModify(d.QMID, d);
    return 1;
}

// The same steps as MakePLDetailAndRun for a detail the caller has already filled in: add it for
// its QMID, build the legs, place them, then store the references they received.
int CLocalOrderService::MakePosiPLDetailAndRun(LocalPLDetail& detail) {
    detail.nStatus = conPLDetailActive;
    OrderPLDetailAdd(detail);
    LocalConditionOrder gain, lose;
    std::memset(&gain, 0, sizeof gain);
    std::memset(&lose, 0, sizeof lose);
    MakeLocalCondOrder_PLDetail(detail, gain, lose);
    if (detail.plparam.bDoStopGain)
        PlaceLeg(detail, gain, false, false);
    if (detail.plparam.bDoStopLose)
        PlaceLeg(detail, lose, true, false);
    OrderPLDetailModify(detail.QMID, detail);
    return 1;
}

// Replaces a server leg by a local condition order built from the same parameters. It sends no
// cancel for the server order. Returns 0 unless the detail has status 0 or 1 and the chosen leg is
// marked as held by the server.
int CLocalOrderService::ConvertPLDetailLegToLocal(int id, int bIsLose) {
    auto it = m_mapPLDetailOrder.find(id);
    if (it == m_mapPLDetailOrder.end() || (it->second.nStatus != 0 && it->second.nStatus != 1))
        return 0;
    LocalPLDetail& d = it->second;
    // Values of bIsLose other than 0 and 1 fall through to true and are refused.
    if (bIsLose == 0 ? !d.bGainIsServ : bIsLose == 1 ? !d.bLoseIsServ : true)
        return 0;
    LocalConditionOrder gain, lose;
    std::memset(&gain, 0, sizeof gain);
    std::memset(&lose, 0, sizeof lose);
    MakeLocalCondOrder_PLDetail(d, gain, lose);
    // Both legs were built, but only the chosen one is added; the other keeps its present order.
    if (bIsLose == 0) {
        d.bGainIsServ = 0;
        d.refGain.QMID = OrderConditionAdd(gain);
    } else {
        d.bLoseIsServ = 0;
        d.refLose.QMID = OrderConditionAdd(lose);
    }
    SaveAfterChange();
    return 1;
}

// Cancels the server orders of the legs that are switched on. The result is 1 even if no order was
// found or a cancel failed, so it does not show that the legs are gone.
int CLocalOrderService::OrderCondServDelete_PLDetail(LocalPLDetail detail) {
    LogLine("CLocalOrderService::OrderCondServDelete_PLDetail[QMID,bIsRunInServer,plparam.bDoStopGain,"
            "plparam.bDoStopLose](%d,%d,%d,%d)",
            detail.QMID, detail.bIsRunInServer, detail.plparam.bDoStopGain, detail.plparam.bDoStopLose);
    if (!detail.bIsRunInServer)
        return 0;
    IPlatformSingleSvr* svc = CurrentService();
    for (int isLose = 0; isLose < 2; ++isLose) {
        if (!(isLose ? detail.plparam.bDoStopLose : detail.plparam.bDoStopGain))
            continue;
        const LocalOrderRef& ref = isLose ? detail.refLose : detail.refGain;
        const char* leg = isLose ? "StopLose" : "StopGain";
        const std::string key = RefKeyText(ref, detail.InstrumentID, sizeof detail.InstrumentID);
        LogLine("CLocalOrderService::OrderCondServDelete_PLDetail %s orderKey(%s)", leg, key.c_str());
        PlatformStru_OrderInfo order;
        if (!svc || !svc->GetOrder(RefOrderKey(ref, detail.InstrumentID, sizeof detail.InstrumentID), order))
            continue;
        LogLine("CLocalOrderService::OrderCondServDelete_PLDetail DEFAULT_SVR()->GetOrder(%s) TRUE", key.c_str());
        // In CTP status 'b' means a condition that has not triggered yet. An order in any other
        // state is left alone.
        if (order.OrderStatus != 'b')
            continue;
        LogLine("CLocalOrderService::OrderCondServDelete_PLDetail %s CancelCondServer(%s)", leg, key.c_str());
        CancelCondServer(ref, TextOf(detail.InstrumentID));
    }
    return 1;
}

// The action names the order both by front, session and reference and by exchange and system id.
// Returns the service's result, or -1 when there is no service.
int CLocalOrderService::CancelCondServer(const LocalOrderRef& ref, const std::string& instrumentId) {
    CThostFtdcInputOrderActionField action;
    std::memset(&action, 0, sizeof action);
    CopyText(action.OrderRef, ref.OrderRef, sizeof ref.OrderRef);
    action.FrontID = ref.FrontID;
    action.SessionID = ref.SessionID;
    CopyText(action.ExchangeID, ref.ExchangeID, sizeof ref.ExchangeID);
    CopyText(action.OrderSysID, ref.OrderSysID, sizeof ref.OrderSysID);
    CopyText(action.InstrumentID, instrumentId.c_str(), instrumentId.size() + 1);
    int result = -1;
    if (IPlatformSingleSvr* svc = CurrentService())
        result = svc->ReqOrderAction(action, svc->GetNextRequestID());
    LogLine("CLocalOrderService::CancelCondServer[FrontID,SessionID,OrderRef,OrderSysID,ExchangeID,InstrumentID]"
            "(%d,%d,%.13s,%.21s,%.9s,%s) = %d",
            ref.FrontID, ref.SessionID, ref.OrderRef, ref.OrderSysID, ref.ExchangeID, instrumentId.c_str(), result);
    return result;
}

// Volume the leg still has waiting. A local leg counts while its condition order has status 0 or
// 1, a server leg while its order is untriggered; otherwise the answer is 0. A QMID of 0 names no
// local order.
int CLocalOrderService::GetPLDetailLegVolume(const LocalOrderRef& ref, const std::string& instrumentId, bool server) {
    if (!server) {
        auto it = m_mapConditionOrder.find(ref.QMID);
        if (ref.QMID == 0 || it == m_mapConditionOrder.end() || (it->second.nStatus != 0 && it->second.nStatus != 1))
            return 0;
        return std::max(0, it->second.orderSrc.nVolume);
    }
    IPlatformSingleSvr* svc = CurrentService();
    PlatformStru_OrderInfo order;
    if (!svc || !svc->GetOrder(RefOrderKey(ref, instrumentId.c_str(), instrumentId.size() + 1), order) ||
        order.OrderStatus != 'b')
        return 0;
    return std::max(0, order.VolumeTotalOriginal);
}

int CLocalOrderService::GetPLDetailVolume(const LocalPLDetail& d) {
    const std::string instrument = TextOf(d.orderSrc.InstrumentID);
    const int gain = d.plparam.bDoStopGain ? GetPLDetailLegVolume(d.refGain, instrument, d.bGainIsServ != 0) : 0;
    const int lose = d.plparam.bDoStopLose ? GetPLDetailLegVolume(d.refLose, instrument, d.bLoseIsServ != 0) : 0;
    // The larger leg, not the sum, because both legs close the same position: a gain leg of 5 and
    // a stop leg of 5 cover 5, not 10.
    return std::max({gain, lose, 0});
}

// Adds up what the details of one instrument, side and hedge kind cover. Their status is not
// tested, as legs that no longer wait count 0. An offsetFilter of 0 takes details of every offset
// kind.
int CLocalOrderService::GetPosiPLVolume(const std::string&, const std::string& instrumentId, int bIsBuy, int hedge,
                                        int offsetFilter) {
    int total = 0;
    for (const auto& e : m_mapPLDetailOrder) {
        const LocalPLDetail& d = e.second;
        if (TextOf(d.InstrumentID) != instrumentId || (d.orderSrc.bIsBuy != 0) != (bIsBuy != 0) ||
            d.orderSrc.nHedgeStatus != hedge)
            continue;
        if (offsetFilter != 0 && d.orderSrc.nOffsetKind != offsetFilter)
            continue;
        total += GetPLDetailVolume(d);
    }
    return total;
}

// Takes volume off a detail and its legs; 3 off a detail of 10 leaves 7. A cut of the whole volume
// or more is refused, as that is a deletion. Saving is left to the caller.
int CLocalOrderService::OrderPLDetailChange(int id, int volume) {
    auto it = m_mapPLDetailOrder.find(id);
    if (it == m_mapPLDetailOrder.end() || volume >= it->second.orderSrc.nVolume)
        return 0;
    LocalPLDetail& d = it->second;
    d.orderSrc.nVolume -= volume;
    IPlatformSingleSvr* svc = CurrentService();
    // The leg entries hold references into the detail, so they see the stored record and not a
    // copy.
    for (PLLeg& leg : LegsOf(d)) {
        if (!(leg.lose ? d.plparam.bDoStopLose : d.plparam.bDoStopGain))
            continue;
        if (!leg.serv) {
            auto c = m_mapConditionOrder.find(leg.ref.QMID);
            if (leg.ref.QMID == 0 || c == m_mapConditionOrder.end())
                continue;
            // A local leg is simply reduced. One with no more volume than the cut is deleted, so
            // no order with zero or negative volume stays behind.
            if (volume < c->second.orderSrc.nVolume)
                c->second.orderSrc.nVolume -= volume;
            else
                OrderConditionSetStatus(leg.ref.QMID, conCondDelete, false);
            continue;
        }
        PlatformStru_OrderInfo order;
        if (!svc || !svc->GetOrder(RefOrderKey(leg.ref, d.orderSrc.InstrumentID, sizeof d.orderSrc.InstrumentID), order) ||
            order.OrderStatus != 'b')
            continue;
        // A server leg is not changed in place: its order is cancelled, and the volume to remain
        // is noted for a new one. An order of 10 cut by 3 leaves an entry for 7. If nothing would
        // remain, only the cancel is sent.
        if (volume < order.VolumeTotalOriginal) {
            // One key per leg: detail 7 uses 14 for its gain leg and 15 for its stop leg.
            const long key = static_cast<long>(d.QMID) * 2 + (leg.lose ? 1 : 0);
            if (m_mapWaitDelServCond.find(key) == m_mapWaitDelServCond.end()) {
                LocalServCondWait w;
                std::memset(&w, 0, sizeof w);
                w.nPosiPLNum = d.QMID;
                w.bIsLose = leg.lose ? 1 : 0;
                w.nTick = GetTickCount();
                w.oldRef = leg.ref;
                w.plparam = d.plparam;
                w.orderSrc = d.orderSrc;
                w.orderSrc.nVolume = order.VolumeTotalOriginal - volume;
                m_mapWaitDelServCond[key] = w;
                if (m_waitAdded) m_waitAdded();
            }
        }
        // Sent after the entry is stored, so that it is already there when the answer to the
        // cancel arrives.
        CancelCondServer(leg.ref, TextOf(d.InstrumentID));
    }
    return 1;
}

// Cuts the details of one position back until they cover no more than can be closed. Returns 1
// only if a detail was reduced; deletions notify by themselves and do not count.
int CLocalOrderService::AsyncVolumePosiAndPL(const PlatformStru_Position& position) {
    LogLine("CLocalOrderService::AsyncVolumePosiAndPL() --> position(PosiDirection[%c],InstrumentID[%.31s],"
            "Position[%d],CanCloseVolume[%d])",
            position.PosiDirection, position.InstrumentID, position.Position, position.CanCloseVolume);
    // Read as a signed volume this value would be negative, and all matching details would be
    // deleted, so the position is skipped.
    if (static_cast<uint32_t>(position.CanCloseVolume) == 0xFEEEFEEEu)
        return 0;
    const std::string instrument = TextOf(position.InstrumentID);
    // CTP marks a long position with '2'. It is closed by selling, so its details are the ones
    // that do not buy.
    const int bIsBuy = position.PosiDirection != '2' ? 1 : 0;
    const int hedge = position.HedgeFlag - '1';
    const int covered = GetPosiPLVolume(TextOf(position.InvestorID), instrument, bIsBuy, hedge, 0);
    LogLine("CLocalOrderService::AsyncVolumePosiAndPL() --> GetPosiPLVolume() = %d", covered);
    if (covered <= position.CanCloseVolume)
        return 0;
    // With 10 covered and 6 closable, 4 must go. Details of 3 and 7, in QMID order, give a
    // deletion of the first and a cut of 1 on the second, which leaves 6 covered.
    int nRemainVol = covered - position.CanCloseVolume;
    // Changes are collected first because deleting and reducing details act on the tables this
    // loop runs over.
    std::vector<int> toDelete;
    std::vector<std::pair<int, int>> toShrink;
    for (const auto& e : m_mapPLDetailOrder) {
        if (nRemainVol <= 0)
            break;
        const LocalPLDetail& d = e.second;
        LogLine("CLocalOrderService::AsyncVolumePosiAndPL() --> (nRemainVol[%d], bIsBuy[%d], nHedgeStatus[%c]) to "
                "m_mapPLDetailOrder.it(InstrumentID[%.64s], orderSrc.bIsBuy[%d], orderSrc.nHedgeStatus[%c])",
                nRemainVol, bIsBuy, static_cast<char>('0' + hedge), d.InstrumentID, d.orderSrc.bIsBuy,
                static_cast<char>('0' + d.orderSrc.nHedgeStatus));
        if (TextOf(d.InstrumentID) != instrument || (d.orderSrc.bIsBuy != 0) != (bIsBuy != 0) ||
            d.orderSrc.nHedgeStatus != hedge)
            continue;
        const int v = GetPLDetailVolume(d);
        // A finished detail can count 0 and be listed too; OrderPLDetailSetStatus turns it down,
        // as only a paused or active one can be deleted.
        if (v <= nRemainVol) {
            LogLine("CLocalOrderService::AsyncVolumePosiAndPL() --> Delete(QMID[%d]) because (nVol[%d]<=nRemainVol[%d])",
                    d.QMID, v, nRemainVol);
            toDelete.push_back(d.QMID);
            nRemainVol -= v;
            LogLine("CLocalOrderService::AsyncVolumePosiAndPL() --> new nRemainVol[%d]", nRemainVol);
        } else {
            LogLine("CLocalOrderService::AsyncVolumePosiAndPL() --> mayby change(QMID[%d], nRemainVol[%d])", d.QMID,
                    nRemainVol);
            toShrink.emplace_back(d.QMID, nRemainVol);
            nRemainVol = 0;
        }
    }
    for (int id : toDelete)
        OrderPLDetailSetStatus(id, conPLDetailDelete, true);
    for (const auto& s : toShrink) {
        LogLine("CLocalOrderService::AsyncVolumePosiAndPL() --> OrderPLDetailChange(%d,%d)", s.first, s.second);
        OrderPLDetailChange(s.first, s.second);
    }
    // OrderPLDetailChange does not save, so one save follows all reductions. Deletions have
    // already saved themselves.
    if (!toShrink.empty())
        SaveAfterChange();
    return toShrink.empty() ? 0 : 1;
}

// Checks each position against its details and sends one general notification at the end if any
// detail was reduced.
void CLocalOrderService::AsyncVolumeAllPositions() {
    IPlatformSingleSvr* svc = CurrentService();
    if (!svc)
        return;
    std::vector<int> ids;
    if (svc->GetAllPositionIDs(ids) == 0)
        return;
    bool changed = false;
    for (int id : ids) {
        PlatformStru_Position position;
        // The position is used only when the service answers 0; otherwise it was not filled in and
        // is passed over.
        if (svc->GetPositionByID(id, position) == 0 && AsyncVolumePosiAndPL(position))
            changed = true;
    }
    if (changed) {
        NotifyPLDetailChanged(-1, -1);
        NotifyConditionChanged(-1);
    }
}

// Renews the price of a leg that orders at the price limit, since the one stored when it was made
// may come from an older quote or none. Other condition orders are left unchanged, and without a
// usable limit the leg keeps its price.
void CLocalOrderService::TakeLegLimitPrice(LocalConditionOrder& leg, const PlatformStru_DepthMarketData& quote) {
    auto it = m_mapPLDetailOrder.find(leg.nPLDetailNum);
    if (it == m_mapPLDetailOrder.end() || it->second.plparam.nOrderPriceMode != 1)
        return;
    const double limit = LimitPriceFor(leg.orderSrc.bIsBuy != 0, quote);
    if (UsableLimit(limit))
        leg.orderSrc.fPrice = limit;
}
