// Parked and batch orders, and the automatic sending of parked orders when their exchange opens.
#include "terminal/localorder/LocalOrderService.h"

#include "terminal/trading/OrderHelpers.h"

#include "terminal/localorder/LocalOrderInternal.h"

using namespace localorder;

// Keeps parked and batch orders in maps keyed by QMID and saves after changes. An active parked
// order leaves by one of two paths, a run-now request or a status message that reports its
// exchange as '2' or '3'; both go through SendParkedOrder. While sends are held, either path only
// notes the id in m_setHeldParked and leaves the record active. Of the methods here, only the
// status handler takes m_Mutex itself.
int CLocalOrderService::OrderParkedAdd(LocalParkedOrder& order) {
    order.QMID = NextId(m_Counters.nParkedID, m_SpareIds.nParkedID, m_mapParkedOrder);
    order.nTradingDay = m_nTradingDay;
    order.nCreateTime = NowSeconds();
    m_mapParkedOrder[order.QMID] = order;
    SaveAfterChange();
    return order.QMID;
}

int CLocalOrderService::OrderParkedModify(int id, const LocalParkedOrder& order) {
    m_mapParkedOrder[id] = order;
    SaveAfterChange();
    return 1;
}

// The record stays in the table; its new status is what makes both send paths pass it over.
int CLocalOrderService::OrderParkedDelete(int id) {
    auto it = m_mapParkedOrder.find(id);
    if (it == m_mapParkedOrder.end())
        return 0;
    it->second.nStatus = kParkedDeleted;
    it->second.nChangeTime = NowSeconds();
    SaveAfterChange();
    return 1;
}

int CLocalOrderService::OrderParkedRunNow(int id) {
    auto it = m_mapParkedOrder.find(id);
    if (it == m_mapParkedOrder.end() || it->second.nStatus != 1)
        return 0;
    if (SendsHeld()) {
        m_setHeldParked.insert(id);
        LogLine("OrderParkedRunNow: QMID=%d held until sends are released", id);
        return 1;
    }
    LocalParkedOrder copy = it->second;
    SendParkedOrder(copy);
    m_mapParkedOrder[id] = copy;
    SaveAfterChange();
    return 1;
}

// The status becomes sent whatever the code, so a refused order is not sent again by either path;
// the refusal shows in nSendState and szResult.
void CLocalOrderService::SendParkedOrder(LocalParkedOrder& order) {
    // The record keeps what the send stamps into its order: request id, order reference, ids.
    const int code = InsertOrderByAccount(order.req);
    order.RequestID = order.req.RequestID;
    order.nStatus = kParkedSent;
    order.nSendState = code == 0 ? conReqSendOk : conReqSendFail;
    SetSendResult(order.szResult, code);
    LogLine("SendParkedOrder: QMID=%d InstrumentID=%.64s RequestID=%d code=%d", order.QMID,
            order.req.InstrumentID, order.RequestID, code);
    NotifyParkedChanged(order.QMID);
}

int CLocalOrderService::OrderBatchAdd(LocalBatchOrder& order) {
    order.QMID = NextId(m_Counters.nBatchID, m_SpareIds.nBatchID, m_mapBatchOrder);
    m_mapBatchOrder[order.QMID] = order;
    SaveAfterChange();
    return order.QMID;
}

int CLocalOrderService::NextBatchNumber() {
    // Several records can share one batch number, so the map key cannot tell whether it is taken;
    // the callback scans the values and returns true for a number in use.
    return qm::NextId(m_Counters.nBatchNumID, m_SpareIds.nBatchNumID, [this](int32_t n) {
        for (const auto& e : m_mapBatchOrder)
            if (e.second.nBatchNum == n)
                return true;
        return false;
    }, kMaxFileCounter);
}

void CLocalOrderService::OnRtnInstrumentStatus(wxCommandEvent& evt) {
    std::unique_ptr<char[]> pkg = TakeCopy(evt);
    if (!pkg)
        return;
    const std::string exchange(pkg.get() + 20, strnlen(pkg.get() + 20, 9));
    const char status = pkg[100];
    {
        CCritSecGuard guard(m_Mutex);
        auto it = m_mapExchangeStatus.find(exchange);
        if (it != m_mapExchangeStatus.end() && it->second == status)
            return;
        // Stored before the filter below, so a closing status counts too: '2', '2' runs one pass,
        // while '2', '1', '2' runs two.
        m_mapExchangeStatus[exchange] = status;
    }
    if ((status != '2' && status != '3') || exchange.empty())
        return;
    CCritSecGuard guard(m_Mutex);
    if (SendOpenedParked(exchange))
        SaveAfterChange();
}

bool CLocalOrderService::SendOpenedParked(const std::string& exchange) {
    bool sent = false;
    for (auto& e : m_mapParkedOrder) {
        LocalParkedOrder& o = e.second;
        // Lengths are compared first, so "DCE" does not match a longer code that starts with it.
        if (!o.bAutoSend || o.nStatus != 1 || strnlen(o.ExchangeID, sizeof o.ExchangeID) != exchange.size() ||
            std::memcmp(o.ExchangeID, exchange.data(), exchange.size()) != 0)
            continue;
        if (SendsHeld()) {
            // The insert succeeds only for an id not yet in the set, so repeated passes do not log
            // it again.
            if (m_setHeldParked.insert(o.QMID).second)
                LogLine("SendOpenedParked: QMID=%d held until sends are released", o.QMID);
            continue;
        }
        LocalParkedOrder copy = o;
        SendParkedOrder(copy);
        o = copy;
        // Set even when the send was refused, because the record changed and must be saved.
        sent = true;
    }
    return sent;
}
