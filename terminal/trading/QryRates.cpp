// Rate fetching of the query queue: the admission check of the rate queue, the queue's own
// walk over the instruments, and the send of the two rate kinds. Queue thread only.
#include <algorithm>
#include <cstring>
#include <set>

#include "platform/win/Clock.h"
#include "terminal/config/PlatformConfig.h"
#include "terminal/trading/QryQueue.h"
#include "terminal/util/FileOpr.h"

// Checks the log switch before the call, so the arguments are not evaluated while logging is off.
// The do/while makes a use one statement, which lets RateSend put it in an if/else without braces.
// The format must be a string literal because the prefix is pasted onto it.
#define QR_LOG(fmt, ...)                                                                               \
    do {                                                                                               \
        if (PlatformCfg::Log::QryQueue)                                                                \
            CFileOpr::GetInstance()->FormatDailyLog("log", "QryQueue", "[%s][%d]:" fmt, __FILE_NAME__, \
                                                    __LINE__, ##__VA_ARGS__);                          \
    } while (0)

namespace {

constexpr int32_t kRateStopped = 123456789;

// The instrument id of a rate payload (offset 24, at most 30 characters).
std::string RateInstrument(const uint8_t* payload) {
    // Offset 24 is the 11 bytes of the broker id plus the 13 of the investor id, the layout
    // BuildRateQuery writes. strnlen stops at 30, so an unterminated id cannot pull in the bytes
    // behind it.
    const char* p = reinterpret_cast<const char*>(payload) + 24;
    return std::string(p, strnlen(p, 30));
}

bool IsFuture(char cls) { return cls == '1'; }
// In CTP's product classes '2' is an option and '6' a spot option; both take the option requests
// in RateSend.
bool IsOption(char cls) { return cls == '2' || cls == '6'; }

} // namespace

// Decides from the data center and the send bookkeeping whether a queued rate package is still
// worth sending. A package without an instrument is refused: account-wide queries come from the
// first four steps of RateStep.
bool CQryQueue::AdmitRate(const PackageHead& head, const uint8_t* payload) {
    IQryDataCenter* dc = m_RefPlatFormService.GetQryDataCenter();
    if (!dc) return false;
    const std::string id = RateInstrument(payload);
    if (id.empty()) return false;
    const bool commission = head.CMDID == QryID_ReqQryInstrumentCommissionRate;
    const int32_t rate = commission ? dc->GetCommissionRate(id) : dc->GetMarginRate(id);
    if (rate == 0 || rate == kRateStopped) return false;
    if (commission ? m_CommissionCount.count(id) != 0 : m_MarginSentTime.count(id) != 0) return false;
    // Nothing could be sent for any other class: the package would block the rate queue.
    const char cls = dc->GetProductClassType(id);
    return IsFuture(cls) || IsOption(cls);
}

// Rebuilds the walk from step 0, so the account-wide queries go out again before any single
// instrument. Only futures and options enter the lists, since RateSend has no request for another
// class.
void CQryQueue::BuildRateWalk(IQryDataCenter& dc) {
    m_RateInit = true;
    m_RateStep = 0;
    m_RateList1.clear();
    m_RateList2.clear();
    std::set<std::string> all;
    dc.GetInstrumentList(all, "");
    const int32_t runMode = PlatformCfg::RunMode;
    std::set<std::string> underlyings;
    if (runMode == 2 || runMode == 3) dc.GetUnderlyingInstrumentIDs(underlyings);
    std::vector<std::string> futures, options;
    for (const std::string& id : all) {
        if (id.empty()) continue;
        const char cls = dc.GetProductClassType(id);
        if (IsFuture(cls))
            futures.push_back(id);
        else if (IsOption(cls))
            options.push_back(id);
    }
    // Mode 3 puts futures that underlie options first, then the options, then the other futures.
    // With futures A and B, option X on B, the order is B, X, A.
    if (runMode == 3) {
        for (const auto& f : futures)
            if (underlyings.count(f)) m_RateList1.push_back(f);
        m_RateList1.insert(m_RateList1.end(), options.begin(), options.end());
        for (const auto& f : futures)
            if (!underlyings.count(f)) m_RateList1.push_back(f);
    } else if (runMode == 1 || runMode == 2) {
        m_RateList1 = futures;
        m_RateList1.insert(m_RateList1.end(), options.begin(), options.end());
    } else {
        // In every other run mode options are left out of the walk, so only the account-wide steps
        // ask for their rates.
        m_RateList1 = futures;
    }
}

// Fills a package as if a caller had queued it. The payload buffer must hold GetQryKindLen(kind)
// bytes. An empty instrumentId makes the query account-wide. The head is zeroed, so Param3, which
// NoteInFlight stores as the request id, is 0 on return.
void CQryQueue::BuildRateQuery(int32_t kind, const std::string& instrumentId, PackageHead& head, uint8_t* payload) {
    std::memset(&head, 0, sizeof(head));
    head.CMDID = kind;
    head.DataLen = GetQryKindLen(kind);
    std::memset(payload, 0, head.DataLen);
    char* text = reinterpret_cast<char*>(payload);
    QryCopyField(text, m_RefPlatFormService.GetBrokerID().c_str(), 10);
    QryCopyField(text + 11, m_RefPlatFormService.GetInvestorID().c_str(), 12);
    QryCopyField(text + 24, instrumentId.c_str(), 30);
    // Byte 55 is the hedge flag, right behind the 31-byte instrument field that starts at 24.
    // RateSend copies it into the option trade cost request.
    if (kind == QryID_ReqQryInstrumentMarginRate) text[55] = '1';  // speculation
}

// Picks the next query of the walk and builds it without sending it. False means there is nothing
// to send now. Progress lives in m_RateStep, the two lists and the per-instrument counts that
// RateSend raises, so each call resumes where the last one ended.
bool CQryQueue::RateStep(PackageHead& head, uint8_t* payload, int& result) {
    result = -999;
    IQryDataCenter* dc = m_RefPlatFormService.GetQryDataCenter();
    if (!dc || !dc->IsInitQrySucc()) return false;
    // The flag is taken only after the data center check above, so a restart asked before the
    // initial query succeeded stays pending. Setting the rates pending again is needed because a
    // finished walk has cleared it and the next check would return.
    if (m_RateWalkAgain.exchange(false)) {
        m_RateInit = false;
        dc->SetRatesPending(true);
    }
    if (!dc->GetRatesPending()) return false;
    if (!m_RateInit) BuildRateWalk(*dc);

    // Steps 0 and 1 build the same commission query, steps 2 and 3 the same margin query. RateSend
    // tells the futures one from the option one by the step number.
    if (m_RateStep < 2) {
        BuildRateQuery(QryID_ReqQryInstrumentCommissionRate, "", head, payload);
    } else if (m_RateStep < 4) {
        BuildRateQuery(QryID_ReqQryInstrumentMarginRate, "", head, payload);
    } else {
        bool built = false;
        for (int pass = 0; pass < 2 && !built; ++pass) {
            std::vector<std::string>& list = pass == 0 ? m_RateList1 : m_RateList2;
            while (!list.empty()) {
                // A copy, because the erase and the swap below destroy the list element while the
                // id is still in use.
                const std::string id = list.front();
                const bool hasCommission = dc->IsCommissionRateExist(id);
                const bool hasMargin = dc->IsMarginRateExist(id);
                auto c = m_CommissionCount.find(id);
                auto m = m_MarginCount.find(id);
                // The instrument stays at the front after its query is built. The count rises only
                // when CTP accepts the send, so a refused query is built again on the next call,
                // while an accepted one lets the walk go on to the margin rate.
                if (!hasCommission && (c == m_CommissionCount.end() || c->second == 0)) {
                    BuildRateQuery(QryID_ReqQryInstrumentCommissionRate, id, head, payload);
                    built = true;
                    break;
                }
                if (!hasMargin && (m == m_MarginCount.end() || m->second == 0)) {
                    BuildRateQuery(QryID_ReqQryInstrumentMarginRate, id, head, payload);
                    built = true;
                    break;
                }
                // In the second pass an instrument is dropped once both kinds are known or asked,
                // even if no answer came. This bounds the walk to one extra turn.
                if (pass == 1 || (hasCommission && hasMargin)) {
                    list.erase(list.begin());
                    continue;
                }
                // Asked already without an answer: the whole product gets one more turn at the end.
                const std::string product = dc->GetProductID(id);
                std::vector<std::string> keep;
                for (const std::string& other : m_RateList1) {
                    if (dc->GetProductID(other) == product)
                        m_RateList2.push_back(other);
                    else
                        keep.push_back(other);
                }
                m_RateList1.swap(keep);
                // A count of 0 makes the second pass ask again. For example, an id with its
                // commission rate known and margin count 1 but no margin rate moves to
                // m_RateList2, gets margin count 0 and is asked for margin once more.
                if (!hasCommission) m_CommissionCount[id] = 0;
                if (!hasMargin) m_MarginCount[id] = 0;
            }
        }
        // Both lists are used up. Clearing the pending mark makes later calls return early until
        // it is set again.
        if (!built) {
            dc->SetRatesPending(false);
            return false;
        }
    }
    // Advances before the send, so RateSend sees 1 to 4 for the account-wide queries, and a
    // refused one does not hold the step back.
    ++m_RateStep;
    return true;
}

// Turns one rate package into the CTP request that fits its product class. Futures records go out
// as they are; for options the fields are copied into another request type. If no branch matches,
// result stays -999 and nothing is counted.
void CQryQueue::RateSend(int32_t kind, uint8_t* payload, int nRequestID, int& result) {
    result = -999;
    IQryDataCenter* dc = m_RefPlatFormService.GetQryDataCenter();
    if (!dc) return;
    const std::string id = RateInstrument(payload);
    const bool commission = kind == QryID_ReqQryInstrumentCommissionRate;
    if (commission) dc->SetQryCommissionRateInstrumentID(id);

    auto* commissionRec = reinterpret_cast<CThostFtdcQryInstrumentCommissionRateField*>(payload);
    auto* marginRec = reinterpret_cast<CThostFtdcQryInstrumentMarginRateField*>(payload);
    auto sendOptionCommission = [&]() {
        CThostFtdcQryOptionInstrCommRateField req;
        std::memset(&req, 0, sizeof(req));
        QryCopyField(req.BrokerID, commissionRec->BrokerID, 10);
        QryCopyField(req.InvestorID, commissionRec->InvestorID, 12);
        QryCopyField(req.InstrumentID, commissionRec->InstrumentID, 30);
        result = m_Wrappers.ReqQryOptionInstrCommRate(&req, nRequestID);
    };
    // Options have no margin rate query of their own here: a margin package for an option becomes
    // a trade cost request.
    auto sendOptionTradeCost = [&]() {
        CThostFtdcQryOptionInstrTradeCostField req;
        std::memset(&req, 0, sizeof(req));
        QryCopyField(req.BrokerID, marginRec->BrokerID, 10);
        QryCopyField(req.InvestorID, marginRec->InvestorID, 12);
        QryCopyField(req.InstrumentID, marginRec->InstrumentID, 30);
        req.HedgeFlag = marginRec->HedgeFlag;
        req.InputPrice = 0.0;
        req.UnderlyingPrice = 0.0;
        result = m_Wrappers.ReqQryOptionInstrTradeCost(&req, nRequestID);
    };

    char cls = 0;
    if (!id.empty()) {
        cls = dc->GetProductClassType(id);
        if (IsFuture(cls)) {
            result = commission ? m_Wrappers.ReqQryInstrumentCommissionRate(commissionRec, nRequestID)
                                : m_Wrappers.ReqQryInstrumentMarginRate(marginRec, nRequestID);
        } else if (IsOption(cls)) {
            if (commission)
                sendOptionCommission();
            else
                sendOptionTradeCost();
        }
    } else if (commission && m_RateStep == 1) {
        // Without an instrument there is no class to look up, so the step chooses: 1 futures
        // commission, 2 option commission, 3 futures margin, 4 option trade cost. cls stays 0 in
        // the log line.
        result = m_Wrappers.ReqQryInstrumentCommissionRate(commissionRec, nRequestID);
    } else if (commission && m_RateStep == 2) {
        sendOptionCommission();
    } else if (!commission && m_RateStep == 3) {
        result = m_Wrappers.ReqQryInstrumentMarginRate(marginRec, nRequestID);
    } else if (!commission && m_RateStep == 4) {
        sendOptionTradeCost();
    }

    if (commission)
        // GBK of "CQryQueue::SendQryCmd : (查询期货/期权合约手续费率)ReqQryInstrumentCommissionRate，InstrumentID=%s "
        QR_LOG("CQryQueue::SendQryCmd : (\xB2\xE9\xD1\xAF\xC6\xDA\xBB\xF5/\xC6\xDA\xC8\xA8\xBA\xCF\xD4\xBC\xCA\xD6\xD0\xF8\xB7\xD1\xC2\xCA)ReqQryInstrumentCommissionRate\xA3\xACInstrumentID=%s "
               "ProductClass=%d Rlt=%d",
               id.c_str(), cls, result);
    else
        // GBK of "CQryQueue::SendQryCmd : (查询期货合约保证金率/期权合约交易成本)ReqQryInstrumentMarginRate，"
        QR_LOG("CQryQueue::SendQryCmd : (\xB2\xE9\xD1\xAF\xC6\xDA\xBB\xF5\xBA\xCF\xD4\xBC\xB1\xA3\xD6\xA4\xBD\xF0\xC2\xCA/\xC6\xDA\xC8\xA8\xBA\xCF\xD4\xBC\xBD\xBB\xD2\xD7\xB3\xC9\xB1\xBE)ReqQryInstrumentMarginRate\xA3\xAC"
               "InstrumentID=%s ProductClass=%d Rlt=%d",
               id.c_str(), cls, result);

    // Only accepted sends are counted; RateStep relies on this to repeat a refused query.
    if (result == 0) {
        auto& sent = commission ? m_CommissionSentTime : m_MarginSentTime;
        auto& count = commission ? m_CommissionCount : m_MarginCount;
        sent[id] = qm::WallSeconds();
        ++count[id];
    }
}

void CQryQueue::NoteInFlight(const PackageHead& head, const uint8_t* payload, bool sent) {
    const bool rate =
        head.CMDID == QryID_ReqQryInstrumentCommissionRate || head.CMDID == QryID_ReqQryInstrumentMarginRate;
    // GetRateQueryInstrument may run on another thread, so kind, request id and instrument change
    // together under the lock. Kind 0 marks that no rate query is in flight, which also covers a
    // failed send or another kind of query.
    std::lock_guard<std::mutex> lock(m_RateInFlightLock);
    m_RateInFlightKind = sent && rate ? head.CMDID : 0;
    m_RateInFlightRequestID = head.Param3;
    m_RateInFlightInstrument = m_RateInFlightKind ? RateInstrument(payload) : std::string();
}

// Both kind and request id must match. After a margin query with id 7, asking for commission with
// id 7 gives an empty string. The result is copied under the lock.
std::string CQryQueue::GetRateQueryInstrument(int32_t kind, int nRequestID) {
    std::lock_guard<std::mutex> lock(m_RateInFlightLock);
    if (kind != m_RateInFlightKind || nRequestID != m_RateInFlightRequestID) return std::string();
    return m_RateInFlightInstrument;
}
