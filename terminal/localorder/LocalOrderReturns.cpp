// Order and trade returns of the service, insert refusals, and the pass after login that brings
// the tables in line with the service's orders.
#include "terminal/localorder/LocalOrderService.h"

#include <vector>

#include "terminal/config/OwnSession.h"
#include "terminal/trading/BusinessData.h"
#include "terminal/trading/IPlatformSingleSvr.h"
#include "terminal/trading/OrderHelpers.h"
#include "terminal/trading/PlatformStru_Positions.h"

#include "terminal/localorder/LocalOrderInternal.h"

using namespace localorder;

namespace {

using RtnOrderPackage = BusinessRtnPackage<PlatformStru_OrderInfo>;
using RtnTradePackage = BusinessRtnPackage<PlatformStru_TradeInfo>;
// OnRcvOrder takes a package for this type only when its size equals this one, then copies the
// record from a fixed offset. A change of the struct's layout therefore stops the build here
// instead of misplacing fields at run time.
static_assert(sizeof(RtnOrderPackage) == 936, "order return package");
// OnRcvTrade and TradeCallback test for the same 416 bytes, so the two places and the struct must
// change together.
static_assert(sizeof(RtnTradePackage) == 416, "trade return package");

// A condition from '5' on is held by the server.
bool IsServerCondition(char contingent) { return contingent >= '5'; }

// The status of a PL order whose order was cancelled, by what it had traded.
int32_t CancelledPLStatus(int32_t status) {
    // The status held before the cancel decides the result: conPLNoTrade gives conPLCancelNoTrade,
    // conPLPartTraded gives conPLCancelPartTraded, and any other, such as an order cancelled
    // before a queued or traded status was recorded, ends as conPLFail. Callers must pass the old
    // status before overwriting it.
    return status == conPLNoTrade ? conPLCancelNoTrade : status == conPLPartTraded ? conPLCancelPartTraded : conPLFail;
}

// The precisions in the format, such as %.13s for OrderRef, bound each read, so a text field
// filled to its end without a terminator is not read past.
void LogRef(const char* what, const LocalOrderRef& r) {
    LogLine("CLocalOrderService::OnRcvOrder() --> %s(RequestID[%d],OrderRef[%.13s],ExchangeID[%.9s],"
            "OrderSysID[%.21s],TradeID[%.21s],Account[%.32s])",
            what, r.RequestID, r.OrderRef, r.ExchangeID, r.OrderSysID, r.TradeID, r.Account);
}

} // namespace

// Refreshes the session, status and identifying texts of a reference from an order return.
// RequestID, QMID and TradeID are not touched, so a record found by its RequestID can still be
// found by it at the next return. The result is 1 in every case.
int FillOrderRef(const PlatformStru_OrderInfo& order, LocalOrderRef& ref) {
    ref.FrontID = order.FrontID;
    ref.SessionID = order.SessionID;
    ref.OrderSubmitStatus = order.OrderSubmitStatus;
    ref.OrderStatus = order.OrderStatus;
    CopyText(ref.OrderRef, order.OrderRef, sizeof order.OrderRef);
    CopyText(ref.ExchangeID, order.ExchangeID, sizeof order.ExchangeID);
    CopyText(ref.OrderSysID, order.OrderSysID, sizeof order.OrderSysID);
    CopyText(ref.Account, order.Account, sizeof order.Account);
    return 1;
}

// Entry for the packages that OrderCallback posts. It sorts them by business id: insert refusals
// go to OnOrderInsertError and order returns to OnOrderReturn, while a package with another id or
// an unexpected size changes nothing.
void CLocalOrderService::OnRcvOrder(wxCommandEvent& evt) {
    std::unique_ptr<char[]> pkg = TakeCopy(evt);
    if (!pkg)
        return;
    // Held until the end of the method, so the handlers called below work on the tables under this
    // lock. The batch is declared after the guard and is therefore destroyed first, while the lock
    // is still held.
    CCritSecGuard guard(m_Mutex);
    LogBatch batch;
    const int32_t bid = PackageBID(pkg.get());
    if (bid == BID_RspOrderInsert || bid == BID_ErrRtnOrderInsert) {
        // The exact size test comes before the copy, because memcpy reads sizeof p bytes whatever
        // the package really holds.
        if (PackageSize(pkg.get()) == sizeof(Package_RspOrderInsert)) {
            Package_RspOrderInsert p;
            std::memcpy(static_cast<void*>(&p), pkg.get(), sizeof p);
            // The record is passed as a pointer into pkg, which is freed when this method returns.
            // Whoever needs it later must copy it, as NotifyServCondInsertFail does.
            OnOrderInsertError(bid, p.Record.RequestID, p.Record.ContingentCondition, p.RspInfo.ErrorID,
                               pkg.get() + offsetof(Package_RspOrderInsert, Record), p.RspInfo.ErrorMsg);
        }
    } else if (bid == BID_RtnOrder && PackageSize(pkg.get()) == sizeof(RtnOrderPackage)) {
        PlatformStru_OrderInfo order;
        std::memcpy(static_cast<void*>(&order), pkg.get() + offsetof(RtnOrderPackage, Record), sizeof order);
        OnOrderReturn(order);
    }
}

// Spreads one insert refusal over the condition orders, parked orders, details and PL orders.
// Records are found by RequestID alone and the scans do not stop at the first match. The tables
// are saved once, after the last scan.
void CLocalOrderService::OnOrderInsertError(int bid, int requestId, char contingent, int errorId,
                                            const void* inputOrderField, const char* errorMsg) {
    bool changed = false;
    for (auto& e : m_mapConditionOrder) {
        LocalConditionOrder& o = e.second;
        if (o.nStatus != 3 || !SameRequest(o.ref.RequestID, requestId))
            continue;
        // The count goes up with each change of a record's state, here and in the scans below.
        ++o.nChangeCount;
        o.nSendState = conReqEntrustFail;
        o.nStatus = conCondCancel;
        // A null or empty message leaves the earlier szResult as it was.
        if (errorMsg && errorMsg[0])
            CopyText(o.szResult, errorMsg, sizeof(CThostFtdcRspInfoField::ErrorMsg));
        changed = true;
        NotifyConditionChanged(o.QMID);
    }
    // A refused parked order: its send failed, with the front's text.
    for (auto& e : m_mapParkedOrder) {
        LocalParkedOrder& o = e.second;
        // Both tests are needed: once nSendState becomes conReqSendFail below, a second refusal
        // for the same request no longer fits and the first result text stays.
        if (o.nStatus != 3 || o.nSendState != 1 || !SameRequest(o.RequestID, requestId))
            continue;
        o.nSendState = conReqSendFail;
        if (errorMsg && errorMsg[0])
            CopyText(o.szResult, errorMsg, sizeof(CThostFtdcRspInfoField::ErrorMsg));
        changed = true;
        NotifyParkedChanged(o.QMID);
    }
    // Limited to BID_RspOrderInsert, so that the same refusal arriving also as
    // BID_ErrRtnOrderInsert raises no second notice. For example, error 53 with condition '5'
    // qualifies, and error 53 with condition '1' does not.
    const bool overBand = bid == BID_RspOrderInsert && errorId == 53 && IsServerCondition(contingent);
    bool legMatched = false;
    for (auto& e : m_mapPLDetailOrder) {
        LocalPLDetail& d = e.second;
        if (d.nStatus != 1)
            continue;
        // Both legs of a detail are tested, since either one may have been sent with this request.
        for (PLLeg& leg : LegsOf(d)) {
            if (!SameRequest(leg.ref.RequestID, requestId))
                continue;
            legMatched = true;
            ++d.nChangeCount;
            leg.state = kLegInsertFailed;
            changed = true;
            // A leg the server does not hold is shown through the condition table, so its
            // listeners are told with the leg's QMID. A server leg raises a notice only for an
            // overBand refusal, with 2 for the stop-loss leg and 1 for the other.
            if (!leg.serv)
                NotifyConditionChanged(leg.ref.QMID);
            else if (overBand)
                NotifyServCondInsertFail(inputOrderField, d.QMID, leg.lose ? 2 : 1);
        }
    }
    // The refused server condition belongs to no active detail, so the notice goes out with detail
    // 0 and leg 0, which NotifyServCondInsertFail delivers to the condition page alone.
    if (!legMatched && overBand)
        NotifyServCondInsertFail(inputOrderField, 0, 0);
    for (auto& e : m_mapPLOrder) {
        LocalPLOrder& o = e.second;
        if (o.nStatus != 1 || !SameRequest(o.ref.RequestID, requestId))
            continue;
        ++o.nChangeCount;
        o.nSendState = conReqEntrustFail;
        // Leaving status 1 also takes the order out of reach of this scan, so a repeated refusal
        // is not counted twice.
        o.nStatus = conPLFail;
        changed = true;
        NotifyPLChanged(o.QMID);
    }
    if (changed)
        SaveAfterChange();
}

// Applies one order return to the tables in a fixed order: waits of resized server legs, condition
// orders, server legs, ended details, failed replacements, then PL orders. The later steps use
// what the earlier ones collected in mapChangePLDetail and failedReplacements. Callers hold
// m_Mutex.
void CLocalOrderService::OnOrderReturn(const PlatformStru_OrderInfo& order) {
    // The scans below match by RequestID, a number that another session may use as well, so
    // returns of other sessions must be dropped before them.
    if (!IsOwnSession(order.FrontID, order.SessionID)) {
        LogLine("CLocalOrderService::OnRcvOrder() --> HasOwner(%u,%u) == FALSE", static_cast<unsigned>(order.FrontID),
                static_cast<unsigned>(order.SessionID));
        return;
    }
    bool changed = false;
    // Details whose leg ended, completed after the scans: detail QMID -> leg QMID.
    std::map<int, int> mapChangePLDetail;
    // Replacements of resized server legs that could not be sent: (detail, stop-loss leg).
    std::vector<std::pair<int, bool>> failedReplacements;

    // Status '5' is a cancelled order.
    if (order.OrderStatus == '5') {
        // The old leg of a resize is cancelled: send its replacement and await its acceptance.
        for (auto it = m_mapWaitDelServCond.begin(); it != m_mapWaitDelServCond.end(); ++it) {
            const LocalOrderRef& old = it->second.oldRef;
            LogLine("CLocalOrderService::OnRcvOrder() --> m_mapWaitDelServCond->it(%.32s,%.9s,%.21s)", old.Account,
                    old.ExchangeID, old.OrderSysID);
            // The old leg is identified by account, exchange and the exchange's order number
            // together, because a number is distinct only within its exchange.
            if (!SameText(old.Account, order.Account) || !SameText(old.ExchangeID, order.ExchangeID) ||
                !SameText(old.OrderSysID, order.OrderSysID))
                continue;
            // A copy, since it is given the new reference and stored in the other map while the
            // entry it came from is erased.
            LocalServCondWait wait = it->second;
            LocalConditionOrder cond;
            std::memset(&cond, 0, sizeof cond);
            ConvertPLD2Cond(wait.orderSrc, wait.bIsLose, wait.plparam, cond);
            // Sent for the old leg's account.
            std::memcpy(cond.ref.Account, old.Account, sizeof cond.ref.Account);
            LogLine("CLocalOrderService::OnRcvOrder() --> ConvertPLD2Cond() then OrderCondition(TRUE)");
            // Price mode 1 needs a limit from the conversion. Without a usable one nothing is
            // sent, and the leg is marked as failed after the scans instead of waiting for an
            // acceptance that cannot come.
            if (wait.plparam.nOrderPriceMode == 1 && !UsableLimit(cond.orderSrc.fPrice)) {
                LogLine("CLocalOrderService::OnRcvOrder() --> no limit price, replacement not sent");
                failedReplacements.emplace_back(wait.nPosiPLNum, wait.bIsLose != 0);
            } else {
                OrderCondition(cond, true);
                // OrderCondition fills cond.ref while sending, so it is copied only afterwards.
                // Its RequestID is what the 'b' return is matched by below.
                wait.newCondRef = cond.ref;
                // Send state 2 is taken as a failed send: no return will follow, so no entry is
                // made among the waits for acceptance.
                if (cond.nSendState == 2) {
                    failedReplacements.emplace_back(wait.nPosiPLNum, wait.bIsLose != 0);
                } else {
                    LogLine("CLocalOrderService::OnRcvOrder() --> m_mapWaitNewServCond->insert(%ld)", it->first);
                    // The key stays the same in both maps, so a wait keeps its number while it
                    // moves from the cancel stage to the acceptance stage.
                    m_mapWaitNewServCond[it->first] = wait;
                    if (m_waitAdded) m_waitAdded();
                }
            }
            LogLine("CLocalOrderService::OnRcvOrder() --> m_mapWaitDelServCond->erase(%ld)", it->first);
            // The entry goes whether the replacement was sent or not, which keeps a repeated
            // cancel return from sending it twice. The iterator is invalid from here on, so the
            // loop has to end.
            m_mapWaitDelServCond.erase(it);
            NotifyPLDetailChanged(-1, -1);
            break;
        }
    }

    // Status 'b' is a condition the server holds and that is not yet touched, which is how a
    // replacement's acceptance shows.
    if (order.OrderStatus == 'b') {
        for (auto it = m_mapWaitNewServCond.begin(); it != m_mapWaitNewServCond.end(); ++it) {
            LogLine("CLocalOrderService::OnRcvOrder() --> m_mapWaitNewServCond->it.newCondRef.RequestID(%d)",
                    it->second.newCondRef.RequestID);
            if (!SameRequest(it->second.newCondRef.RequestID, order.RequestID))
                continue;
            const LocalServCondWait& w = it->second;
            LogLine("CLocalOrderService::OnRcvOrder() --> m_mapWaitNewServCond->it.nPosiPLNum[%d],bIsLose[%d]",
                    w.nPosiPLNum, w.bIsLose);
            auto itPLD = m_mapPLDetailOrder.find(w.nPosiPLNum);
            // The detail may have been removed while the replacement was under way. The wait is
            // then erased all the same, without a leg to update.
            if (itPLD != m_mapPLDetailOrder.end()) {
                LocalPLDetail& d = itPLD->second;
                LocalOrderRef& ref = w.bIsLose ? d.refLose : d.refGain;
                FillOrderRef(order, ref);
                LogRef(w.bIsLose ? "m_mapPLDetailOrder->itPLD->second.refLose"
                                 : "m_mapPLDetailOrder->itPLD->second.refGain",
                       ref);
                ++d.nChangeCount;
                changed = true;
            }
            LogLine("CLocalOrderService::OnRcvOrder() --> m_mapWaitNewServCond->erase(%ld)", it->first);
            m_mapWaitNewServCond.erase(it);
            NotifyPLDetailChanged(-1, -1);
            break;
        }
    }

    for (auto& e : m_mapConditionOrder) {
        LocalConditionOrder& o = e.second;
        LogLine("CLocalOrderService::OnRcvOrder() --> m_mapConditionOrder->it.ref.RequestID(%d)", o.ref.RequestID);
        // Only condition orders outside these four statuses still expect returns. A record that
        // has left for one of them is not revived by a late return.
        if (o.nStatus == 0 || o.nStatus == 2 || o.nStatus == 4 || o.nStatus == 5 ||
            !SameRequest(o.ref.RequestID, order.RequestID))
            continue;
        FillOrderRef(order, o.ref);
        LogRef("m_mapConditionOrder->it.ref", o.ref);
        switch (order.OrderStatus) {
        case '0':
            LogLine("CLocalOrderService::OnRcvOrder() --> m_mapConditionOrder->it conReqDealClose,conCondCompleted");
            o.nSendState = conReqDealClose;
            o.nStatus = conCondCompleted;
            // A fully traded leg ends its detail. The detail is only noted here and completed
            // after the scans, so that the detail table is still unchanged when its own scan runs.
            if (o.bIsPLLeg == 1)
                mapChangePLDetail[o.nPLDetailNum] = o.QMID;
            break;
        case '1':
        // Partly traded and queued orders count alike as confirmed. An order for 5 lots with 2
        // traded arrives as '1' and stays conCondConfirm until '0' reports the rest.
        case '3':
            LogLine("CLocalOrderService::OnRcvOrder() --> m_mapConditionOrder->it conReqEntrustOk,conCondConfirm");
            o.nSendState = conReqEntrustOk;
            o.nStatus = conCondConfirm;
            break;
        case '5':
            LogLine("CLocalOrderService::OnRcvOrder() --> m_mapConditionOrder->it conReqEntrustFail,conCondCancel");
            o.nSendState = conReqEntrustFail;
            o.nStatus = conCondCancel;
            break;
        // Other statuses, such as 'a', refresh the reference above but are neither counted nor
        // announced, and do not by themselves cause a save. The continue belongs to the for loop,
        // not to the switch.
        default: continue;
        }
        ++o.nChangeCount;
        o.nChangeTime = NowSeconds();
        changed = true;
        NotifyConditionChanged(o.QMID);
        if (o.nPLDetailNum > 0)
            NotifyPLDetailChanged(o.nPLDetailNum, 0);
    }

    for (auto& e : m_mapPLDetailOrder) {
        LocalPLDetail& d = e.second;
        for (PLLeg& leg : LegsOf(d)) {
            if (leg.lose)
                LogLine("CLocalOrderService::OnRcvOrder() --> m_mapPLDetailOrder->it(bLoseIsServ[%d],"
                        "refLose.RequestID[%d],refLose.OrderStatus[%c])",
                        leg.serv, leg.ref.RequestID, leg.ref.OrderStatus);
            else
                LogLine("CLocalOrderService::OnRcvOrder() --> m_mapPLDetailOrder->it[bGainIsServ[%d],"
                        "refGain.RequestID[%d],refGain.OrderStatus[%c])",
                        leg.serv, leg.ref.RequestID, leg.ref.OrderStatus);
            // FillOrderRef stores the status in the leg, so after a 'c' return the stored 'c'
            // shuts the leg off here. For example, 'b' accepts the leg, 'c' ends the detail, and a
            // later '3' or '0' under the same RequestID is passed over.
            if (!leg.serv || !SameRequest(leg.ref.RequestID, order.RequestID) || leg.ref.OrderStatus == 'c')
                continue;
            FillOrderRef(order, leg.ref);
            LogRef(leg.lose ? "m_mapPLDetailOrder->it.refLose" : "m_mapPLDetailOrder->it.refGain", leg.ref);
            if (order.OrderStatus == '5') {
                ++d.nChangeCount;
                leg.state = kLegCancelled;
                mapChangePLDetail[d.QMID] = leg.ref.QMID;
            } else if (order.OrderStatus == 'b') {
                // Submit status '0' means the insert was submitted. A 'b' return with another
                // submit status, for instance for a cancel in progress, only refreshes the
                // reference.
                if (order.OrderSubmitStatus == '0') {
                    ++d.nChangeCount;
                    leg.state = kLegAccepted;
                }
            } else if (order.OrderStatus == 'c') {
                if (leg.lose)
                    LogLine("CLocalOrderService::OnRcvOrder() --> ServerConditionOrder Has Touched "
                            "(tPLDOrder.QMID[%ld],tPLDOrder.refLose.QMID[%d]) to mapChangePLDetail",
                            static_cast<long>(d.QMID), leg.ref.QMID);
                else
                    LogLine("CLocalOrderService::OnRcvOrder() --> ServerConditionOrder Has Touched "
                            "[tPLDOrder.QMID[%ld],tPLDOrder.refGain.QMID[%d]) to mapChangePLDetail",
                            static_cast<long>(d.QMID), leg.ref.QMID);
                // Once touched, the server's condition has done its work, so the detail is
                // completed without waiting for the resulting order to trade.
                mapChangePLDetail[d.QMID] = leg.ref.QMID;
            }
            changed = true;
            NotifyPLDetailChanged(d.QMID, -1);
        }
    }

    // The map holds one entry for each detail, so a detail named by both a condition order and a
    // server leg is completed and counted once for this return.
    for (const auto& c : mapChangePLDetail) {
        auto it = m_mapPLDetailOrder.find(c.first);
        if (it == m_mapPLDetailOrder.end())
            continue;
        LocalPLDetail& d = it->second;
        LogLine("CLocalOrderService::OnRcvOrder() --> mapChangePLDetail to m_mapPLDetailOrder "
                "OrderPLDetailDelete(QMID[%d])",
                d.QMID);
        ++d.nChangeCount;
        d.nStatus = conPLDetailCompleted;
        changed = true;
        NotifyPLDetailChanged(d.QMID, d.nPLNum);
        NotifyPLChanged(d.QMID);
    }
    // This runs after the leg scan because that scan may set kLegCancelled on the same leg for
    // this very return. The later write lets kLegInsertFailed stand.
    for (const auto& f : failedReplacements) {
        auto it = m_mapPLDetailOrder.find(f.first);
        if (it == m_mapPLDetailOrder.end())
            continue;
        (f.second ? it->second.nLoseLegState : it->second.nGainLegState) = kLegInsertFailed;
        ++it->second.nChangeCount;
        changed = true;
        NotifyPLDetailChanged(it->first, it->second.nPLNum);
    }

    for (auto& e : m_mapPLOrder) {
        LocalPLOrder& o = e.second;
        LogLine("CLocalOrderService::OnRcvOrder() --> m_mapPLOrder->tPLOrder.ref.RequestID[%d]", o.ref.RequestID);
        // PL orders in statuses other than these three take no further returns.
        if ((o.nStatus != 1 && o.nStatus != 3 && o.nStatus != 4) || !SameRequest(o.ref.RequestID, order.RequestID))
            continue;
        FillOrderRef(order, o.ref);
        LogRef("m_mapPLDetailOrder->it.ref", o.ref);
        switch (order.OrderStatus) {
        case '0': o.nStatus = conPLAllTraded; o.nSendState = conReqDealClose; break;
        case '1': o.nStatus = conPLPartTraded; o.nSendState = conReqEntrustOk; break;
        case '3': o.nStatus = conPLNoTrade; o.nSendState = conReqEntrustOk; break;
        case '5': {
            // Worked out from the status before it is replaced: a cancel that meets
            // conPLPartTraded becomes conPLCancelPartTraded, which keeps the fact that something
            // was traded.
            const int status = CancelledPLStatus(o.nStatus);
            o.nSendState = conReqEntrustFail;
            LogLine("CLocalOrderService::OnRcvOrder() --> OrderPLDelete(%d)", o.QMID);
            // Counted once here and once more by the status change, as that change does.
            ++o.nChangeCount;
            o.nStatus = status;
            break;
        }
        // Skips the count and the notice, while the refreshed reference stays in memory.
        default: continue;
        }
        ++o.nChangeCount;
        changed = true;
        NotifyPLChanged(o.QMID);
    }
    // One save covers the whole return, however many records it changed.
    if (changed)
        SaveAfterChange();
}

// The package is checked and copied before the lock is taken, so a package that does not fit never
// waits for m_Mutex.
void CLocalOrderService::OnRcvTrade(wxCommandEvent& evt) {
    std::unique_ptr<char[]> pkg = TakeCopy(evt);
    if (!pkg || PackageBID(pkg.get()) != BID_RtnTrade || PackageSize(pkg.get()) != sizeof(RtnTradePackage))
        return;
    PlatformStru_TradeInfo trade;
    std::memcpy(static_cast<void*>(&trade), pkg.get() + offsetof(RtnTradePackage, Record), sizeof trade);
    CCritSecGuard guard(m_Mutex);
    LogBatch batch;
    OnTrade(trade);
}

// Drops the waits of both resize stages that are older than kServCondWaitMs and returns true while
// at least one is left, so the caller knows whether checking again is of use. After an entry is
// dropped, a late return finds no match and sends or updates nothing through it.
bool CLocalOrderService::CheckWaitServCondTimeout() {
    CCritSecGuard guard(m_Mutex);
    const uint32_t now = GetTickCount();
    for (auto* waits : {&m_mapWaitDelServCond, &m_mapWaitNewServCond}) {
        for (auto it = waits->begin(); it != waits->end();) {
            // The unsigned difference stays right when the tick counter wraps: a start at
            // 4294967000 and a present value of 704 give 1000 ms.
            if (static_cast<uint32_t>(now - it->second.nTick) > kServCondWaitMs)
                it = waits->erase(it);
            else
                ++it;
        }
    }
    return !m_mapWaitDelServCond.empty() || !m_mapWaitNewServCond.empty();
}

// Splits trades by their offset flag. A closing trade leads to the volumes being adjusted to the
// position, whichever session sent it, while an opening trade of an own order creates a detail for
// the PL order it belongs to. Callers hold m_Mutex.
void CLocalOrderService::OnTrade(const PlatformStru_TradeInfo& trade) {
    if (trade.OffsetFlag != '0') {
        // A close works on the opposite side: a buy, '0', reduces the short position, '3', and a
        // sell reduces the long one, '2'.
        const char direction = trade.Direction == '0' ? '3' : '2';
        const PositionKey key(trade.Account, trade.InstrumentID, direction, trade.HedgeFlag);
        LogLine("CLocalOrderService::OnRcvTrade() --> Trade to PositionKey[%.32s,%.31s,Direct%d,Hedge%d]",
                trade.Account, trade.InstrumentID, direction, trade.HedgeFlag);
        PlatformStru_Position position;
        IPlatformSingleSvr* svc = CurrentService();
        // GetPositionByKey reports success with 0, whereas GetOrder, used further down, is true
        // when the order was found.
        if (!svc || svc->GetPositionByKey(key, position) != 0) {
            // With no position to be had, an empty one is built under the trade's own key, so the
            // adjustment below sees zero volume left to close for this account, instrument and
            // side.
            position = PlatformStru_Position();
            CopyText(position.InvestorID, trade.InvestorID, sizeof trade.InvestorID);
            CopyText(position.Account, trade.Account, sizeof trade.Account);
            CopyText(position.InstrumentID, trade.InstrumentID, sizeof trade.InstrumentID);
            position.PosiDirection = direction;
            position.HedgeFlag = trade.HedgeFlag;
            position.Position = position.TodayPosition = position.YdPosition = 0;
            position.CanCloseVolume = position.CanCloseTodayVolume = position.CanCloseYdVolume = 0;
            LogLine("CLocalOrderService::OnRcvTrade() --> Position(PosiDirection[%c], Position[%d], "
                    "CanCloseVolume[%d]",
                    position.PosiDirection, position.Position, position.CanCloseVolume);
        } else {
            LogLine("CLocalOrderService::OnRcvTrade() --> DEFAULT_SVR()->GetPositionInfo(key, posiInfo)==0");
        }
        if (AsyncVolumePosiAndPL(position)) {
            NotifyPLDetailChanged(-1, -1);
            NotifyConditionChanged(-1);
        }
        return;
    }
    // Ownership matters only for opening trades, since details are made from the orders of this
    // terminal alone.
    if (!IsOwnOrder(trade)) {
        LogLine("CLocalOrderService::OnRcvTrade() --> HasOwnerTrade() == FALSE");
        return;
    }
    for (auto& e : m_mapPLOrder) {
        const LocalPLOrder& o = e.second;
        // OrderSysID is filled from an order return, so an order without one cannot be tied to a
        // trade yet. The exchange is compared too, because the number is distinct only within it.
        if ((o.nStatus < 3 || o.nStatus > 5) || !o.ref.OrderSysID[0] || !SameText(o.ref.OrderSysID, trade.OrderSysID) ||
            !SameText(o.ref.ExchangeID, trade.ExchangeID))
            continue;
        // Called for each trade: an order for 5 lots filled as 2 and 3 gets here twice, each time
        // with that trade's own record.
        MakePLDetailAndRun(o, trade);
    }
}

// Looks up each record's order at the service by its reference key and applies the status, as
// OnOrderReturn does for a single return. Records whose order is unknown there are mostly removed.
// Condition orders come before details, because a traded leg has to name its detail before details
// are completed. Without a service nothing is touched.
void CLocalOrderService::SyncWithServerOrders() {
    IPlatformSingleSvr* svc = CurrentService();
    if (!svc)
        return;
    bool changed = false;
    std::map<int, int> mapChangePLDetail;
    PlatformStru_OrderInfo order;

    for (auto it = m_mapPLOrder.begin(); it != m_mapPLOrder.end();) {
        LocalPLOrder& o = it->second;
        // The order variable is shared by the lookups and is read only after one that succeeded.
        // Erasing returns the next element, hence the continue without an increment.
        if (!svc->GetOrder(RefOrderKey(o.ref, o.InstrumentID, sizeof o.InstrumentID), order)) {
            it = m_mapPLOrder.erase(it);
            changed = true;
            continue;
        }
        // When the key finds an order of another request, the record stays as it is.
        if (SameRequest(o.ref.RequestID, order.RequestID)) {
            FillOrderRef(order, o.ref);
            switch (order.OrderStatus) {
            case '0': o.nStatus = conPLAllTraded; o.nSendState = conReqDealClose; ++o.nChangeCount; break;
            case '1': o.nStatus = conPLPartTraded; o.nSendState = conReqEntrustOk; ++o.nChangeCount; break;
            case '3': o.nStatus = conPLNoTrade; o.nSendState = conReqEntrustOk; ++o.nChangeCount; break;
            case '5':
                o.nStatus = CancelledPLStatus(o.nStatus);
                o.nSendState = conReqEntrustFail;
                // A cancel counts twice in total, matching the two increments OnOrderReturn makes.
                o.nChangeCount += 2;
                break;
            default: break;
            }
            changed = true;
        }
        ++it;
    }

    for (auto it = m_mapConditionOrder.begin(); it != m_mapConditionOrder.end();) {
        LocalConditionOrder& o = it->second;
        if (!svc->GetOrder(RefOrderKey(o.ref, o.InstrumentID, sizeof o.InstrumentID), order)) {
            // A sent order the service no longer knows goes; one ended at a rollover was never sent.
            if (o.nStatus >= conCondConfirm && o.nStatus <= conCondCompleted) {
                it = m_mapConditionOrder.erase(it);
                changed = true;
                continue;
            }
            // A condition that was not sent has no order at the service, so its absence there is
            // no reason to remove it.
            ++it;
            continue;
        }
        if (SameRequest(o.ref.RequestID, order.RequestID)) {
            FillOrderRef(order, o.ref);
            // A flag takes the place of the continue used in OnOrderReturn: this loop moves on
            // only at its final ++it, so a bare continue would visit the same record forever.
            bool set = true;
            switch (order.OrderStatus) {
            case '0':
                o.nSendState = conReqDealClose;
                o.nStatus = conCondCompleted;
                if (o.bIsPLLeg == 1)
                    mapChangePLDetail[o.nPLDetailNum] = o.QMID;
                break;
            case '1':
            case '3': o.nSendState = conReqEntrustOk; o.nStatus = conCondConfirm; break;
            case '5': o.nSendState = conReqEntrustFail; o.nStatus = conCondCancel; break;
            default: set = false; break;
            }
            if (set) {
                ++o.nChangeCount;
                NotifyConditionChanged(o.QMID);
            }
            changed = true;
        }
        ++it;
    }

    for (auto it = m_mapPLDetailOrder.begin(); it != m_mapPLDetailOrder.end();) {
        LocalPLDetail& d = it->second;
        bool gone = false;
        for (PLLeg& leg : LegsOf(d)) {
            // A leg counts only when the server holds it and its parameter is switched on. A leg
            // that was not wanted has no order to find and must not make the detail look lost.
            const bool wanted = leg.lose ? d.plparam.bDoStopLose : d.plparam.bDoStopGain;
            if (!leg.serv || !wanted)
                continue;
            if (!svc->GetOrder(RefOrderKey(leg.ref, d.InstrumentID, sizeof d.InstrumentID), order)) {
                // One wanted server leg unknown to the service is enough to remove the whole
                // detail, whatever the other leg has reported.
                gone = true;
                break;
            }
            if (!SameRequest(leg.ref.RequestID, order.RequestID))
                continue;
            FillOrderRef(order, leg.ref);
            changed = true;
            if (order.OrderStatus == '5') {
                ++d.nChangeCount;
                leg.state = kLegCancelled;
                mapChangePLDetail[d.QMID] = leg.ref.QMID;
            } else if (order.OrderStatus == 'b' && order.OrderSubmitStatus == '0') {
                ++d.nChangeCount;
                leg.state = kLegAccepted;
            } else if (order.OrderStatus == 'c') {
                mapChangePLDetail[d.QMID] = leg.ref.QMID;
            }
        }
        if (gone) {
            it = m_mapPLDetailOrder.erase(it);
            changed = true;
            continue;
        }
        ++it;
    }

    for (const auto& c : mapChangePLDetail) {
        auto it = m_mapPLDetailOrder.find(c.first);
        // A detail can be noted through its first leg and then erased because of its second, so a
        // miss here is a normal case.
        if (it == m_mapPLDetailOrder.end())
            continue;
        ++it->second.nChangeCount;
        it->second.nStatus = conPLDetailCompleted;
        NotifyPLDetailChanged(it->second.QMID, it->second.nPLNum);
    }
    // Each listener is told with id -1, which names no single record, because records may have
    // been erased as well as changed.
    NotifyPLChanged(-1);
    NotifyConditionChanged(-1);
    NotifyPLDetailChanged(-1, -1);
    if (changed)
        SaveAfterChange();
}
