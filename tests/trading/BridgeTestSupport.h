// Test doubles of the trading bridge: a data center that only counts, and a trader callback
// object that runs just the login sequence and records what the front answers.
#pragma once
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/ctp/front/Front.h"
#include "platform/win/ModulePath.h"
#include "terminal/trading/PlatFormService.h"

namespace bridgetest {

constexpr const char* kBroker = "9999";
constexpr const char* kUser = "880001";
constexpr const char* kPassword = "qm888888";

// N is deduced from the array, so the caller can't pass a wrong length. At most N - 1 bytes are
// copied over a zeroed buffer, which always leaves a terminator: in a char[11], "880001" takes 6
// bytes and 5 zeros follow, while a 12-character string is cut to its first 10.
template <size_t N>
void Set(char (&dst)[N], const std::string& s)
{
    std::memset(dst, 0, N);
    std::memcpy(dst, s.data(), s.size() < N - 1 ? s.size() : N - 1);
}

// Polls a condition (the states are written by the library's threads) for up to ms.
inline bool WaitUntil(const std::function<bool()>& pred, int ms = 10000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // The condition is tested before the clock, so one that already holds returns true without
    // sleeping. It runs on the calling thread with no lock held, so a condition that reads
    // TraderLog has to take the log's mutex itself.
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class FakeDataCenter : public IBridgeDataCenter {
public:
    void Start() override { ++starts; }
    void Stop() override { ++stops; }
    void SetAccount(const std::string& a) override { account = a; }
    bool GetCombInstrumentIDsByLeg(const std::string&, std::vector<std::string>& out) override
    {
        out.clear();
        return false;
    }
    std::string GetExchangeID(const std::string& id) override
    {
        auto it = exchanges.find(id);
        // An instrument missing from the map yields an empty string; a test that needs another one
        // adds it to exchanges first.
        return it == exchanges.end() ? std::string() : it->second;
    }
    int starts = 0;
    int stops = 0;
    std::string account;
    std::map<std::string, std::string> exchanges{{"IF2506", "CFFEX"}, {"rb2510", "SHFE"}};
};

// What the trader callbacks saw; guarded by its mutex.
struct TraderLog {
    std::mutex m;
    std::vector<CThostFtdcOrderField> orders;
    std::vector<CThostFtdcInputOrderField> insertAnswers;  // OnRspOrderInsert and OnErrRtnOrderInsert
    std::vector<CThostFtdcInputOrderActionField> actionAnswers;
    std::vector<CThostFtdcSettlementInfoConfirmField> confirms;
    // Answer writes here for each answer passed to it, those with a record included; 0 means no
    // error. A second answer with the same request id overwrites the first.
    std::map<int, int> errorsByRequest;  // request id -> ErrorID of any answer without a record
    std::vector<int> answeredRequests;   // request ids of every answer
    int disconnects = 0;
    // Kept as the text the front sent, whereas the service gets the same value as a number.
    std::string maxOrderRef;
};

// Runs the login sequence as the trading callbacks do (login, settlement-confirmation query,
// ready) and records the answers of the requests under test.
class TestTraderSpi : public CThostFtdcTraderSpi {
public:
    TestTraderSpi(CPlatFormService* svc, TraderLog* log) : m_svc(svc), m_log(log)
    {
        // Gives the service a defined trade state before the first callback arrives.
        m_svc->GetLoginInfo().SetTradeStatus(TradeStatus_LoggedOut);
    }
    void OnFrontConnected() override
    {
        // Runs on every connection, so a reconnect logs in again by itself. The broker, user and
        // password are read from the service's login info at that moment and must be filled in
        // before the front connects.
        PlatformLoginInfo& li = m_svc->GetLoginInfo();
        li.SetTradeStatus(TradeStatus_FrontConnected);
        CThostFtdcReqUserLoginField f{};
        Set(f.BrokerID, li.BrokerID);
        Set(f.UserID, li.UserID);
        Set(f.Password, li.Password);
        m_svc->GetTraderApi()->ReqUserLogin(&f, li.NextRequestID());
    }
    void OnFrontDisconnected(int) override
    {
        {
            // The inner block counts the disconnect and releases the lock before the state
            // changes. A test that waits for the logged-out state after a drop therefore finds the
            // count already raised.
            std::lock_guard<std::mutex> g(m_log->m);
            ++m_log->disconnects;
        }
        m_svc->GetLoginInfo().SetTradeStatus(TradeStatus_LoggedOut);
    }
    void OnRspUserLogin(CThostFtdcRspUserLoginField* rsp, CThostFtdcRspInfoField* info, int, bool) override
    {
        if (rsp) {
            // This comes before the error check, so a refused login that still carries a record
            // also updates the order reference. atoi turns "12" into 12 and text without a leading
            // number into 0.
            m_svc->m_CurOrderRef = std::atoi(rsp->MaxOrderRef);
            std::lock_guard<std::mutex> g(m_log->m);
            m_log->maxOrderRef = rsp->MaxOrderRef;
        }
        PlatformLoginInfo& li = m_svc->GetLoginInfo();
        // A null info counts as success, just like ErrorID 0. On refusal the error is stored
        // before the state becomes Refused, so whoever sees that state can read the error, and the
        // return keeps the settlement query from being sent.
        if (info && info->ErrorID != 0) {
            m_svc->SetLoginError(info->ErrorID, info->ErrorMsg);
            li.SetTradeStatus(TradeStatus_Refused);
            return;
        }
        CThostFtdcQrySettlementInfoConfirmField q{};
        Set(q.BrokerID, li.BrokerID);
        Set(q.InvestorID, li.InvestorID);
        m_svc->GetTraderApi()->ReqQrySettlementInfoConfirm(&q, li.NextRequestID());
        li.SetTradeStatus(TradeStatus_LoggedIn);
    }
    void OnRspQrySettlementInfoConfirm(CThostFtdcSettlementInfoConfirmField*, CThostFtdcRspInfoField*, int,
                                       bool) override
    {
        // Both the record and the error are ignored: any answer to the query makes the session
        // ready, even one saying that no confirmation exists.
        m_svc->GetLoginInfo().SetTradeStatus(TradeStatus_Ready);
    }
    void OnRspOrderInsert(CThostFtdcInputOrderField* f, CThostFtdcRspInfoField* info, int id, bool) override
    {
        // The lambda runs inside Answer, which already holds the log's mutex, so it must not lock
        // it again. With a null record nothing is stored, but the request id still counts as
        // answered.
        Answer(id, info, [&] { if (f) m_log->insertAnswers.push_back(*f); });
    }
    void OnErrRtnOrderInsert(CThostFtdcInputOrderField* f, CThostFtdcRspInfoField* info) override
    {
        // This callback has no request id parameter, so the id comes from the record, or is -1
        // without one. If OnRspOrderInsert reports the same request, insertAnswers and
        // answeredRequests each get two entries.
        Answer(f ? f->RequestID : -1, info, [&] { if (f) m_log->insertAnswers.push_back(*f); });
    }
    void OnRspOrderAction(CThostFtdcInputOrderActionField* f, CThostFtdcRspInfoField* info, int id, bool) override
    {
        Answer(id, info, [&] { if (f) m_log->actionAnswers.push_back(*f); });
    }
    void OnRspSettlementInfoConfirm(CThostFtdcSettlementInfoConfirmField* f, CThostFtdcRspInfoField* info, int id,
                                    bool) override
    {
        Answer(id, info, [&] { if (f) m_log->confirms.push_back(*f); });
    }
    void OnRtnOrder(CThostFtdcOrderField* o) override
    {
        // Order notifications bypass Answer, so they never show up in answeredRequests or
        // errorsByRequest.
        std::lock_guard<std::mutex> g(m_log->m);
        if (o) m_log->orders.push_back(*o);
    }
    // Answers of the requests the front does not serve yet carry only the request id and an error.
    void OnRspUserPasswordUpdate(CThostFtdcUserPasswordUpdateField*, CThostFtdcRspInfoField* i, int id, bool) override { Answer(id, i); }
    void OnRspTradingAccountPasswordUpdate(CThostFtdcTradingAccountPasswordUpdateField*, CThostFtdcRspInfoField* i, int id, bool) override { Answer(id, i); }
    void OnRspParkedOrderInsert(CThostFtdcParkedOrderField*, CThostFtdcRspInfoField* i, int id, bool) override { Answer(id, i); }
    void OnRspParkedOrderAction(CThostFtdcParkedOrderActionField*, CThostFtdcRspInfoField* i, int id, bool) override { Answer(id, i); }
    void OnRspRemoveParkedOrder(CThostFtdcRemoveParkedOrderField*, CThostFtdcRspInfoField* i, int id, bool) override { Answer(id, i); }
    void OnRspRemoveParkedOrderAction(CThostFtdcRemoveParkedOrderActionField*, CThostFtdcRspInfoField* i, int id, bool) override { Answer(id, i); }
    void OnRspFromBankToFutureByFuture(CThostFtdcReqTransferField*, CThostFtdcRspInfoField* i, int id, bool) override { Answer(id, i); }
    void OnRspFromFutureToBankByFuture(CThostFtdcReqTransferField*, CThostFtdcRspInfoField* i, int id, bool) override { Answer(id, i); }
    void OnRspForQuoteInsert(CThostFtdcInputForQuoteField*, CThostFtdcRspInfoField* i, int id, bool) override { Answer(id, i); }
    void OnRspExecOrderInsert(CThostFtdcInputExecOrderField*, CThostFtdcRspInfoField* i, int id, bool) override { Answer(id, i); }
    void OnRspExecOrderAction(CThostFtdcInputExecOrderActionField*, CThostFtdcRspInfoField* i, int id, bool) override { Answer(id, i); }
    // General errors are filed by request id like the others, so a test can look up a request
    // without knowing which callback answered it.
    void OnRspError(CThostFtdcRspInfoField* i, int id, bool) override { Answer(id, i); }

protected:
    void Answer(int id, CThostFtdcRspInfoField* info, const std::function<void()>& keep = nullptr)
    {
        // One lock covers the record, the id and the error. A test that holds the mutex and finds
        // the id in answeredRequests therefore also finds the matching record and error code.
        std::lock_guard<std::mutex> g(m_log->m);
        if (keep) keep();
        m_log->answeredRequests.push_back(id);
        m_log->errorsByRequest[id] = info ? info->ErrorID : 0;
    }
    // Both pointers are borrowed: this class deletes neither, so the service and the log must
    // outlive the callbacks.
    CPlatFormService* m_svc;
    TraderLog* m_log;
};

// A simulated front on a free port, the factories of the test doubles, and one service.
class BridgeFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The library retries a dropped front after this delay (3 s by default).
        setenv("QM_CTP_RECONNECT_MS", "50", 1);
        // The program acts as if it lay in a temporary folder: logs and flow files go there.
        char tmpl[] = "/tmp/qm_bridge_XXXXXX";
        // mkdtemp writes the final name over the X characters, which is why tmpl is a writable
        // array and root is assigned only afterwards.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
        // The deployment's authentication settings come along (the owner's only, as shipped).
        char folder[4096];
        if (qm::ModuleFolder(folder, sizeof folder) >= 0) {
            const std::string ini = root + "/ctpauth.ini";
            std::error_code ec;
            // The error_code overload doesn't throw, so a missing settings file just leaves the
            // test without one. The mode is narrowed only after a successful copy.
            if (std::filesystem::copy_file(std::string(folder) + "/ctpauth.ini", ini, ec)) chmod(ini.c_str(), 0600);
        }
        qm::SetModuleFilePathOverride((root + "/Quillmarsh").c_str());
        std::string err;
        ASSERT_TRUE(front.Start(0, "ctpdata", &err)) << err;
        // Both factories capture this fixture, so TearDown has to remove them before it is
        // destroyed. dataCenter points to the double made last and is not deleted by the fixture.
        CPlatFormService::SetDataCenterFactory([this](CPackageCache*, CPlatFormService*, int32_t, int32_t) {
            dataCenter = new FakeDataCenter();
            return dataCenter;
        });
        CPlatFormService::SetTraderSpiFactory(
            [this](CPlatFormService* s) -> CThostFtdcTraderSpi* { return new TestTraderSpi(s, &traderLog); });
        // Created after both factories are set, so whenever the service calls them it gets the
        // test doubles.
        svc.reset(new CPlatFormService(nullptr));
    }
    void TearDown() override
    {
        // The service goes first, while the front, the log and the factories it may still use are
        // alive.
        svc.reset();
        CPlatFormService::SetDataCenterFactory(nullptr);
        CPlatFormService::SetTraderSpiFactory(nullptr);
        front.Stop();
        qm::SetModuleFilePathOverride(nullptr);
        // TearDown also runs when an assertion in SetUp failed. If mkdtemp was what failed, root
        // is still empty and there is nothing to delete.
        if (!root.empty()) std::system(("rm -rf '" + root + "'").c_str());
    }
    std::string FrontAddr() const { return "tcp://127.0.0.1:" + std::to_string(front.Port()); }
    // Fills in the login info without connecting. Trade and quote sides share the one simulated
    // front, whose port is known only once SetUp has started it.
    void SetLogin(const std::string& broker = kBroker, const std::string& user = kUser)
    {
        PlatformLoginInfo& li = svc->GetLoginInfo();
        li.BrokerID = broker;
        li.UserID = user;
        li.Password = kPassword;
        li.TradeFrontAddrs = {FrontAddr()};
        li.QuotFrontAddrs = {FrontAddr()};
    }
    // Logs the trade side in and waits for the ready state.
    void LoginReady()
    {
        SetLogin();
        // A failed ASSERT returns from this helper only, not from the test that called it; a
        // caller that must stop there has to check HasFatalFailure.
        ASSERT_EQ(0, svc->LoginTrade(kUser, kPassword));
        ASSERT_TRUE(WaitUntil([&] { return svc->GetTradeStatus() == TradeStatus_Ready; }))
            << "trade state " << svc->GetTradeStatus();
    }

    std::string root;
    qm::ctpfront::Front front;
    FakeDataCenter* dataCenter = nullptr;
    TraderLog traderLog;
    std::unique_ptr<CPlatFormService> svc;
};

} // namespace bridgetest
