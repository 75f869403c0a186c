// A scripted trader API, data center and bridge for the query-queue tests.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/ctp/CtpTraderApi.h"
#include "platform/win/Clock.h"
#include "terminal/trading/PlatFormService.h"
#include "terminal/trading/QryBridge.h"

namespace qrytest {

// A copy of one query as the API received it, kept by value so that it can be inspected after the
// sender's request structure is gone.
struct SentQry {
    std::string name;  // the trader API request
    int reqId = 0;
    // Empty when the request was recorded without an instrument field, and also when that field
    // was blank, as in an account-wide rate query.
    std::string instrument;
    // The raw bytes of the whole request structure; a test casts them back to the type that
    // belongs to name.
    std::vector<uint8_t> rec;
};

// Query methods all end in Record, which keeps the call and settles the return code, while login,
// order and transfer requests just return 0 and leave no trace. The mutex covers the sent list and
// the scripts but not onQuery, so the hook has to be assigned while no other thread can be
// sending.
class FakeTraderApi : public CThostFtdcTraderApi {
public:
    // Called for every query with what was sent; its result is the API's return value.
    std::function<int(const SentQry&)> onQuery;

    // Returns a copy made under the lock, so the caller can walk it while another thread goes on
    // sending. The list is never cleared and therefore covers the whole life of the fake.
    std::vector<SentQry> Sent() {
        std::lock_guard<std::mutex> lk(m_mu);
        return m_sent;
    }
    size_t SentCount() {
        std::lock_guard<std::mutex> lk(m_mu);
        return m_sent.size();
    }
    // The next calls of that request return these codes, in order.
    void Script(const std::string& name, std::vector<int> codes) {
        std::lock_guard<std::mutex> lk(m_mu);
        // Codes are appended, so those left from an earlier Script call for the same request are
        // used up first. A scripted 0 does not force success: it leaves the result to onQuery.
        for (int c : codes) m_script[name].push_back(c);
    }

    void Release() override {}
    void Init() override {}
    int Join() override { return 0; }
    const char* GetTradingDay() override { return "20260102"; }
    void RegisterFront(char*) override {}
    void RegisterSpi(CThostFtdcTraderSpi*) override {}
    void SubscribePrivateTopic(CtpResumeType) override {}
    void SubscribePublicTopic(CtpResumeType) override {}
    int ReqAuthenticate(CThostFtdcReqAuthenticateField*, int) override { return 0; }
    int ReqUserLogin(CThostFtdcReqUserLoginField*, int) override { return 0; }
    int ReqUserLogout(CThostFtdcUserLogoutField*, int) override { return 0; }
    int ReqUserPasswordUpdate(CThostFtdcUserPasswordUpdateField*, int) override { return 0; }
    int ReqTradingAccountPasswordUpdate(CThostFtdcTradingAccountPasswordUpdateField*, int) override { return 0; }
    int ReqSettlementInfoConfirm(CThostFtdcSettlementInfoConfirmField*, int) override { return 0; }
    int ReqOrderInsert(CThostFtdcInputOrderField*, int) override { return 0; }
    int ReqParkedOrderInsert(CThostFtdcParkedOrderField*, int) override { return 0; }
    int ReqParkedOrderAction(CThostFtdcParkedOrderActionField*, int) override { return 0; }
    int ReqOrderAction(CThostFtdcInputOrderActionField*, int) override { return 0; }
    int ReqRemoveParkedOrder(CThostFtdcRemoveParkedOrderField*, int) override { return 0; }
    int ReqRemoveParkedOrderAction(CThostFtdcRemoveParkedOrderActionField*, int) override { return 0; }
    int ReqExecOrderInsert(CThostFtdcInputExecOrderField*, int) override { return 0; }
    int ReqExecOrderAction(CThostFtdcInputExecOrderActionField*, int) override { return 0; }
    int ReqForQuoteInsert(CThostFtdcInputForQuoteField*, int) override { return 0; }
    int ReqFromBankToFutureByFuture(CThostFtdcReqTransferField*, int) override { return 0; }
    int ReqFromFutureToBankByFuture(CThostFtdcReqTransferField*, int) override { return 0; }

// The stringized method name becomes both SentQry::name and the key for Script, so tests must
// spell the request exactly as the API does. sizeof(*p) makes the copy cover the complete
// structure of that request type.
#define FAKE_QRY(Name, Type)                                                    \
    int Name(Type* p, int id) override { return Record(#Name, p, sizeof(*p), id, nullptr); }
// Also hands over InstrumentID, which is read as a C string and so must be zero-terminated within
// its field.
#define FAKE_QRY_INSTR(Name, Type)                                              \
    int Name(Type* p, int id) override { return Record(#Name, p, sizeof(*p), id, p->InstrumentID); }
    // The macro chosen for a request decides whether SentQry::instrument can be filled: a margin
    // rate query shows its instrument there, a trading account query leaves it empty.
    FAKE_QRY(ReqQueryMaxOrderVolume, CThostFtdcQueryMaxOrderVolumeField)
    FAKE_QRY_INSTR(ReqQryOrder, CThostFtdcQryOrderField)
    FAKE_QRY_INSTR(ReqQryTrade, CThostFtdcQryTradeField)
    FAKE_QRY_INSTR(ReqQryInvestorPosition, CThostFtdcQryInvestorPositionField)
    FAKE_QRY(ReqQryTradingAccount, CThostFtdcQryTradingAccountField)
    FAKE_QRY(ReqQryInvestor, CThostFtdcQryInvestorField)
    FAKE_QRY(ReqQryTradingCode, CThostFtdcQryTradingCodeField)
    FAKE_QRY_INSTR(ReqQryInstrumentMarginRate, CThostFtdcQryInstrumentMarginRateField)
    FAKE_QRY_INSTR(ReqQryInstrumentCommissionRate, CThostFtdcQryInstrumentCommissionRateField)
    FAKE_QRY(ReqQryProduct, CThostFtdcQryProductField)
    FAKE_QRY_INSTR(ReqQryInstrument, CThostFtdcQryInstrumentField)
    FAKE_QRY_INSTR(ReqQryDepthMarketData, CThostFtdcQryDepthMarketDataField)
    FAKE_QRY(ReqQrySettlementInfo, CThostFtdcQrySettlementInfoField)
    FAKE_QRY(ReqQryTransferBank, CThostFtdcQryTransferBankField)
    FAKE_QRY_INSTR(ReqQryInvestorPositionDetail, CThostFtdcQryInvestorPositionDetailField)
    FAKE_QRY(ReqQryNotice, CThostFtdcQryNoticeField)
    FAKE_QRY(ReqQrySettlementInfoConfirm, CThostFtdcQrySettlementInfoConfirmField)
    FAKE_QRY(ReqQryInvestorPositionCombineDetail, CThostFtdcQryInvestorPositionCombineDetailField)
    FAKE_QRY(ReqQueryCFMMCTradingAccountToken, CThostFtdcQueryCFMMCTradingAccountTokenField)
    FAKE_QRY(ReqQryExchangeRate, CThostFtdcQryExchangeRateField)
    FAKE_QRY_INSTR(ReqQryOptionInstrTradeCost, CThostFtdcQryOptionInstrTradeCostField)
    FAKE_QRY_INSTR(ReqQryOptionInstrCommRate, CThostFtdcQryOptionInstrCommRateField)
    FAKE_QRY_INSTR(ReqQryExecOrder, CThostFtdcQryExecOrderField)
    FAKE_QRY(ReqQryTransferSerial, CThostFtdcQryTransferSerialField)
    FAKE_QRY(ReqQryAccountregister, CThostFtdcQryAccountregisterField)
    FAKE_QRY(ReqQryContractBank, CThostFtdcQryContractBankField)
    FAKE_QRY_INSTR(ReqQryParkedOrder, CThostFtdcQryParkedOrderField)
    FAKE_QRY_INSTR(ReqQryParkedOrderAction, CThostFtdcQryParkedOrderActionField)
    FAKE_QRY(ReqQryTradingNotice, CThostFtdcQryTradingNoticeField)
    FAKE_QRY(ReqQryBrokerTradingParams, CThostFtdcQryBrokerTradingParamsField)
    FAKE_QRY(ReqQueryBankAccountMoneyByFuture, CThostFtdcReqQueryAccountField)
#undef FAKE_QRY
#undef FAKE_QRY_INSTR

private:
    // Builds the record, takes the next scripted code for this name if one is left, and then lets
    // the hook act. A nonzero scripted code wins over the hook: with -3 scripted and a hook
    // returning 0 the caller gets -3, and on the next call, with the script used up, it gets the
    // hook's 0.
    int Record(const char* name, const void* p, size_t size, int id, const char* instrument) {
        SentQry s;
        s.name = name;
        s.reqId = id;
        // The pointer is null for requests declared with FAKE_QRY, and a std::string must not be
        // assigned from null.
        if (instrument) s.instrument = instrument;
        s.rec.assign(static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + size);
        int code = 0;
        {
            // The lock ends with this block, before the hook is called. The mutex is not
            // recursive, so a hook that calls Sent or Script would otherwise block on its own
            // thread.
            std::lock_guard<std::mutex> lk(m_mu);
            auto it = m_script.find(name);
            if (it != m_script.end() && !it->second.empty()) {
                code = it->second.front();
                it->second.pop_front();
            }
            // Recorded whatever the code is, so a refused query appears in Sent as well, and a
            // retry shows up as a second entry.
            m_sent.push_back(s);
        }
        // The hook runs even when the script has already refused the call, so a hook with side
        // effects, such as storing a rate, takes effect for refused queries too.
        if (onQuery) {
            int hooked = onQuery(s);
            if (code == 0) code = hooked;
        }
        return code;
    }

    std::mutex m_mu;
    std::vector<SentQry> m_sent;
    // Codes still to be returned, in order, for each request name; a name without an entry or with
    // an empty queue counts as code 0.
    std::map<std::string, std::deque<int>> m_script;
};

// Holds instruments, rates and flags that tests set up, and notes the calls the queue makes. The
// methods that touch this state lock mu, which is not recursive: none of them calls another
// locking method while holding it, and additions must keep to that. Tests that assign fields
// directly bypass the lock.
class FakeDataCenter : public IQryDataCenter {
public:
    std::mutex mu;
    bool initQrySucc = false;
    bool ratesPending = true;
    std::map<std::string, char> classes;          // instrument -> product class
    std::map<std::string, std::string> products;  // instrument -> product
    std::set<std::string> underlyings;
    std::set<std::string> commission, margin;     // stored rates
    // Instruments for which the store has given up asking. They have no stored rate, yet
    // GetCommissionRate and GetMarginRate answer differently for them than for a rate that is
    // merely missing.
    std::set<std::string> commissionStopped, marginStopped;
    // Kept in call order with duplicates, and an empty entry stands for a call without an
    // instrument.
    std::vector<std::string> commissionIds;        // SetQryCommissionRateInstrumentID calls
    std::vector<std::string> clears;               // "orders", "trades", "positions:<id>", ...

    void AddInstrument(const std::string& id, char cls, const std::string& product) {
        std::lock_guard<std::mutex> lk(mu);
        classes[id] = cls;
        products[id] = product;
    }
    void SetInitQrySucc(bool v) {
        std::lock_guard<std::mutex> lk(mu);
        initQrySucc = v;
    }
    // Called from query hooks as well, to act as the answer to a rate query; storing the same id
    // twice changes nothing.
    void StoreRate(bool isCommission, const std::string& id) {
        std::lock_guard<std::mutex> lk(mu);
        (isCommission ? commission : margin).insert(id);
    }
    bool Pending() {
        std::lock_guard<std::mutex> lk(mu);
        return ratesPending;
    }
    std::vector<std::string> Clears() {
        std::lock_guard<std::mutex> lk(mu);
        return clears;
    }

    bool IsInitQrySucc() override {
        std::lock_guard<std::mutex> lk(mu);
        return initQrySucc;
    }
    bool GetRatesPending() override { return Pending(); }
    void SetRatesPending(bool p) override {
        std::lock_guard<std::mutex> lk(mu);
        ratesPending = p;
    }
    // Adds to out without emptying it and ignores the filter argument, whereas
    // GetUnderlyingInstrumentIDs replaces what out held.
    void GetInstrumentList(std::set<std::string>& out, const std::string&) override {
        std::lock_guard<std::mutex> lk(mu);
        for (const auto& c : classes) out.insert(c.first);
    }
    void GetUnderlyingInstrumentIDs(std::set<std::string>& out) override {
        std::lock_guard<std::mutex> lk(mu);
        out = underlyings;
    }
    char GetProductClassType(const std::string& id) override {
        std::lock_guard<std::mutex> lk(mu);
        auto it = classes.find(id);
        // An unknown instrument gives 255 converted to char, which matches none of the classes
        // '1', '2' and '3' that the tests use.
        return it == classes.end() ? static_cast<char>(255) : it->second;
    }
    std::string GetProductID(const std::string& id) override {
        std::lock_guard<std::mutex> lk(mu);
        auto it = products.find(id);
        return it == products.end() ? std::string() : it->second;
    }
    bool IsCommissionRateExist(const std::string& id) override {
        std::lock_guard<std::mutex> lk(mu);
        return commission.count(id) != 0;
    }
    bool IsMarginRateExist(const std::string& id) override {
        std::lock_guard<std::mutex> lk(mu);
        return margin.count(id) != 0;
    }
    // Three outcomes: 0 for a stored rate, 123456789 for an instrument that is no longer asked
    // about, and -1 for one that is simply missing. The stored rate is looked at first, so an id
    // in both sets gives 0.
    int32_t GetCommissionRate(const std::string& id) override {
        std::lock_guard<std::mutex> lk(mu);
        if (commission.count(id)) return 0;
        return commissionStopped.count(id) ? 123456789 : -1;
    }
    int32_t GetMarginRate(const std::string& id) override {
        std::lock_guard<std::mutex> lk(mu);
        if (margin.count(id)) return 0;
        return marginStopped.count(id) ? 123456789 : -1;
    }
    void SetQryCommissionRateInstrumentID(const std::string& id) override {
        std::lock_guard<std::mutex> lk(mu);
        commissionIds.push_back(id);
    }
    // These values differ from the bridge's 8888 and inv001 on purpose of comparison: a sent
    // record shows which of the two sources its identity came from.
    bool GetLoginBrokerUser(std::string& broker, std::string& user) override {
        broker = "9999";
        user = "loginuser";
        return true;
    }
    void ClearOrders() override { Clear("orders"); }
    void ClearTrades() override { Clear("trades"); }
    // The id is part of the entry, so clearing without an instrument is noted as "positions:" with
    // nothing behind the colon.
    void ClearPositions(const std::string& id) override { Clear("positions:" + id); }
    void ClearPositionDetails(const std::string& id) override { Clear("details:" + id); }
    void ClearPositionDetailCombs(const std::string& id) override { Clear("combdetails:" + id); }

private:
    void Clear(const std::string& what) {
        std::lock_guard<std::mutex> lk(mu);
        clears.push_back(what);
    }
};

// The bridge's query flags and what the trader callbacks do with them.
struct FakeQryFlags {
    std::atomic<bool> m_bInQry{false};
    std::atomic<int32_t> m_InQryKind{0};
    std::atomic<bool> m_bOnRspError{false};
    // A plain structure without a lock of its own; m_bOnRspError is what tells a reader that it
    // has been filled.
    ServiceError m_QryError;
    std::atomic<int64_t> m_QryAnswerMs{0};

    // OnRspError: the error, then its flag; the in-flight mark stays.
    void OnRspError(const CThostFtdcRspInfoField* info) {
        m_QryError.ErrorID = info->ErrorID;
        // Copies as many bytes as the destination holds, so the source field must be at least that
        // large.
        std::memcpy(m_QryError.ErrorMsg, info->ErrorMsg, sizeof(m_QryError.ErrorMsg));
        // Set last: a thread that sees the atomic flag as true then also sees the complete error.
        // Set earlier, it could expose a half-written message.
        m_bOnRspError = true;
    }
    // The last part of an answer releases the queue, stamped with the test clock.
    void OnQryAnswer(bool bIsLast) {
        // Earlier parts of an answer change nothing, so the query stays marked as in flight until
        // the last one.
        if (!bIsLast) return;
        // Stamped before the mark is dropped, so whoever sees the queue released also finds the
        // time of this answer and not that of the previous one.
        m_QryAnswerMs = qm::SteadyMs();
        m_bInQry = false;
    }
};

// Joins the scripted API, the data center and the flags behind the interface the queue works with.
// Tests reach into the same members directly, to prepare input and to play the part of the trader
// callbacks.
class FakeBridge : public IQryBridge {
public:
    FakeTraderApi api;
    FakeDataCenter dc;
    FakeQryFlags flags;
    std::atomic<int32_t> state{0};
    std::atomic<int64_t> stateTime{0};
    std::atomic<int> followUps{0};
    // Set to false, it makes GetTraderApi return null, as if no API existed.
    bool apiPresent = true;

    // Moves the trade state and stamps it with the test clock.
    void SetState(int32_t s) {
        stateTime = qm::SteadyMs();
        state = s;
    }

    int32_t GetTradeStatus(int64_t& t) override {
        t = stateTime.load();
        return state.load();
    }
    CThostFtdcTraderApi* GetTraderApi() override { return apiPresent ? &api : nullptr; }
    std::string GetBrokerID() override { return "8888"; }
    std::string GetInvestorID() override { return "inv001"; }
    CWriteLog* log = nullptr;
    CWriteLog* GetLogWriter() override { return log; }
    IQryDataCenter* GetQryDataCenter() override { return &dc; }
    QryFlags GetQryFlags() override {
        // The order must match the members of QryFlags: in-flight mark, error flag, error, kind
        // and answer time. The queue's changes show up in flags, which is how tests can read or
        // reset the mark.
        return QryFlags{flags.m_bInQry, flags.m_bOnRspError, flags.m_QryError, flags.m_InQryKind,
                        flags.m_QryAnswerMs};
    }
    void DoFollowUpQry() override { ++followUps; }
    std::mutex apiUse;
    // The returned lock owns apiUse, so the hold lasts as long as the caller keeps that object.
    std::unique_lock<std::mutex> HoldTraderApi() override { return std::unique_lock<std::mutex>(apiUse); }
};

// Waits, with a generous real-time bound, until pred holds.
inline bool WaitUntil(const std::function<bool()>& pred, int timeoutMs = 10000) {
    // Uses the real steady clock and not the test clock, so the limit still expires while test
    // time stands still.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The condition is tested before the deadline, so one that already holds succeeds at once,
    // even with a timeout of 0.
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace qrytest
