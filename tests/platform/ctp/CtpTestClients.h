// Test clients of the stand-in: a recording trader and market-data callback
// object over the real APIs, and a front started in-process on port 0.
#pragma once
#include <algorithm>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iconv.h>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ctp/CtpMdApi.h"
#include "platform/ctp/CtpTraderApi.h"
#include "platform/ctp/front/Front.h"
#include "tests/WaitBound.h"

namespace ctptest {

// The accounts differ at login: kDemoUser gets in without authentication, while kAuthUser is
// refused with error 64 until kAppId together with kAuthCodeB has been accepted on the same
// connection.
constexpr const char* kBroker = "9999";
constexpr const char* kDemoUser = "880001";
constexpr const char* kAuthUser = "880002";
constexpr const char* kOtherUser = "880003";
constexpr const char* kPassword = "qm888888";
constexpr const char* kAppId = "client_qm_01";
constexpr const char* kAuthCodeB = "QMAUTHCODEB00002";

// The flow folder of the test clients: a temporary folder of this process, removed at exit,
// so that no flow file lands in the working folder.
inline const std::string& TestFlowPath()
{
    // A function-local static of this type ties the folder to the process: the constructor runs at
    // the first call of TestFlowPath, the destructor at normal exit.
    struct Folder {
        std::string path;
        Folder()
        {
            // mkdtemp overwrites the six X in place, so the template has to be a writable string
            // and not a literal.
            std::string tmpl = ::testing::TempDir() + "qm_ctpflow_XXXXXX";
            // The trailing slash matters because flow file names are appended directly to the
            // path. If no folder could be made, path stays empty and the destructor has nothing to
            // remove.
            if (mkdtemp(&tmpl[0]))
                path = tmpl + "/";
        }
        ~Folder()
        {
            // The error_code overload reports a failed removal without throwing; an exception
            // leaving a destructor would end the process.
            std::error_code ec;
            if (!path.empty())
                std::filesystem::remove_all(path, ec);
        }
    };
    // Initialisation of a local static is thread-safe, and every later call returns a reference to
    // the same string.
    static Folder folder;
    return folder.path;
}

// UTF-8 to GBK, for comparing texts of records.
inline std::string Gbk(const std::string& utf8)
{
    iconv_t cd = iconv_open("GBK", "UTF-8");
    // GBK needs at most two bytes per character, so twice the UTF-8 length plus 4 leaves room for
    // the whole text.
    std::string in = utf8, out(utf8.size() * 2 + 4, '\0');
    char* src = in.data();
    char* dst = out.data();
    size_t srcLeft = in.size(), dstLeft = out.size();
    iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    // iconv lowers dstLeft by the bytes it writes, so the difference is the length of the result.
    // Two Chinese characters take 6 bytes in UTF-8: the buffer is 16, 4 bytes are written, dstLeft
    // ends at 12 and the string is cut to 4.
    out.resize(out.size() - dstLeft);
    return out;
}

// Fills a fixed-size text field of a record. N is deduced from the array, so passing a plain
// pointer does not compile.
template <size_t N>
void Set(char (&dst)[N], const std::string& s)
{
    std::memset(dst, 0, N);
    // At most N - 1 bytes are copied, and the zeroed rest ends the text. A 10-character string put
    // into a char[9] is cut to 8 characters without any notice.
    std::memcpy(dst, s.data(), std::min(s.size(), N - 1));
}

// The demo user's order to exercise lots of a long option.
inline CThostFtdcInputExecOrderField ExerciseField(const std::string& option, int volume)
{
    // Value initialisation zeroes the record, so fields not set below are sent as zeros and empty
    // texts.
    CThostFtdcInputExecOrderField x{};
    Set(x.BrokerID, kBroker);
    Set(x.InvestorID, kDemoUser);
    Set(x.InstrumentID, option);
    // The same 12-character, right-aligned form that TraderClient::Order prints. It is fixed, so
    // two records from this helper carry the same reference unless the caller changes it.
    Set(x.ExecOrderRef, "           1");
    Set(x.UserID, kDemoUser);
    x.Volume = volume;
    x.OffsetFlag = CtpOffsetFlag::Close;
    x.HedgeFlag = CtpHedgeFlag::Speculation;
    x.ActionType = CtpExecActionType::Exercise;
    x.PosiDirection = CtpPosiDirection::Long;
    return x;
}

// Waits on one mutex and condition variable for whatever the callbacks record; a bound grows with
// the machine's load.
class Recorder {
public:
    // The predicate runs with m held, so it must read the recorded fields directly; calling a
    // method that locks m, such as TradeCount, would lock the mutex twice. It is tested before the
    // first sleep, so an event that has already been recorded returns at once. On timeout the
    // result is the predicate's last value.
    bool WaitFor(const std::function<bool()>& pred, int ms = 10000)
    {
        std::unique_lock<std::mutex> lk(m);
        return cv.wait_for(lk, std::chrono::milliseconds(qmtest::LoadedMs(ms)), pred);
    }
    // Notifies under the lock, so a waiter that wakes may destroy the recorder at once.
    template <class F>
    void Record(F f)
    {
        // f runs under the lock too, so it should just store values and must not call WaitFor or
        // Record again.
        std::lock_guard<std::mutex> lk(m);
        f();
        cv.notify_all();
    }
    // Public so that a test can lock it while it reads several recorded fields that callbacks may
    // still be changing.
    std::mutex m;
    std::condition_variable cv;
};

// What one query callback delivered, apart from the record itself. errorId is 0 both when the info
// was null and when it carried ErrorID 0; hasInfo tells the two apart. An answer for an empty
// result has neither record nor info, but last is set.
struct Answer {
    bool hasRecord = false;
    int errorId = 0;
    bool hasInfo = false;
    int requestId = 0;
    bool last = false;
};

// Joins the sending side and the callback side of one trader connection. Tests call the request
// helpers, the API calls the On... methods, and these store what they get through Record, where
// WaitFor sees it. Counters and lists grow over the client's life and are not reset between
// requests, so a wait compares with an earlier count or looks for a request id.
class TraderClient : public CThostFtdcTraderSpi, public Recorder {
public:
    // Creating the API does not connect it: registration and Init happen in Start, so a test can
    // still change the resume types in between.
    explicit TraderClient(int port, const std::string& flowPath = TestFlowPath())
        : api(CThostFtdcTraderApi::CreateFtdcTraderApi(flowPath.c_str())), m_port(port)
    {
    }
    // Stop may have run already; it then finds api null and does nothing.
    ~TraderClient() override { Stop(); }
    // Releases the API: no callback after it returns. A subclass with members its
    // callbacks write calls it in its own destructor, before those members go.
    void Stop()
    {
        CThostFtdcTraderApi* own = nullptr;
        {
            // The swap under the lock hands the pointer to one caller, so the API is released
            // once. Release itself runs after the lock is dropped, because a callback still under
            // way may be waiting for m in Record, and the two would block each other.
            std::lock_guard<std::mutex> lk(m);
            std::swap(own, api);
        }
        if (own)
            own->Release();
    }
    void Start(const std::string& front = "")
    {
        // The callback object, the topics and the front address have to be in place before Init,
        // which starts the connection.
        api->RegisterSpi(this);
        api->SubscribePrivateTopic(privateResume);
        api->SubscribePublicTopic(publicResume);
        std::string addr = front.empty() ? "tcp://127.0.0.1:" + std::to_string(m_port) : front;
        // RegisterFront takes a non-const char*, hence the cast; addr stays alive until Start
        // returns.
        api->RegisterFront(const_cast<char*>(addr.c_str()));
        // From here on callbacks can arrive on another thread.
        api->Init();
    }
    // connected counts every connection made and is not lowered by a disconnect, so
    // WaitConnected(2) waits for one reconnection after the first connect.
    bool WaitConnected(int count = 1)
    {
        return WaitFor([&] { return connected >= count; });
    }
    // Sends a login and waits for its answer; returns its ErrorID (-1: no answer).
    int Login(const std::string& user, const std::string& password)
    {
        CThostFtdcReqUserLoginField f{};
        Set(f.BrokerID, kBroker);
        Set(f.UserID, user);
        Set(f.Password, password);
        // Taken before the request goes out. If the answer came before WaitFor was entered, a
        // count read later would already include it and the wait would run into its timeout.
        int before = logins;
        // A nonzero return means the API refused the request itself, so no answer is to be
        // expected; this also gives -1.
        if (api->ReqUserLogin(&f, ++reqId) != 0)
            return -1;
        if (!WaitFor([&] { return logins > before; }))
            return -1;
        std::lock_guard<std::mutex> lk(m);
        return lastLoginError;
    }
    // Same pattern as Login, with its own counter. It has to come before Login on the same
    // connection for an account that requires authentication.
    int Authenticate(const std::string& user, const std::string& appId, const std::string& code)
    {
        CThostFtdcReqAuthenticateField f{};
        Set(f.BrokerID, kBroker);
        Set(f.UserID, user);
        Set(f.AppID, appId);
        Set(f.AuthCode, code);
        int before = auths;
        if (api->ReqAuthenticate(&f, ++reqId) != 0)
            return -1;
        if (!WaitFor([&] { return auths > before; }))
            return -1;
        std::lock_guard<std::mutex> lk(m);
        return lastAuthError;
    }
    // Uses the member user as investor, so a test that does not go through Ready must set user
    // first. True means that an answer arrived: the callback counts it without looking at the
    // error info.
    bool Confirm()
    {
        CThostFtdcSettlementInfoConfirmField f{};
        Set(f.BrokerID, kBroker);
        Set(f.InvestorID, user);
        int before = confirms;
        return api->ReqSettlementInfoConfirm(&f, ++reqId) == 0 && WaitFor([&] { return confirms > before; });
    }
    // Logs in the account and confirms its settlement statement.
    void Ready(const std::string& who)
    {
        // Set first, because Confirm and Order both read it. A failed ASSERT below leaves this
        // method but not the calling test, which then goes on with a client that is not ready.
        user = who;
        Start();
        ASSERT_TRUE(WaitConnected());
        ASSERT_EQ(0, Login(who, kPassword));
        ASSERT_TRUE(Confirm());
    }
    // Builds a limit order for user without sending it. The defaults give a good-for-day order
    // that accepts partial fills; tests change single fields of the returned record for other
    // cases.
    CThostFtdcInputOrderField Order(const std::string& instrument, char dir, char offset, double price, int volume,
                                    char timeCond = CtpTimeCondition::GoodForDay,
                                    char volCond = CtpVolumeCondition::AnyVolume)
    {
        CThostFtdcInputOrderField f{};
        Set(f.BrokerID, kBroker);
        Set(f.InvestorID, user);
        Set(f.UserID, user);
        Set(f.InstrumentID, instrument);
        char ref[16];
        // The reference is padded to 12 characters, so the first order gets 11 spaces and a 1.
        // Notices are matched by comparing the whole text, so callers should pass the record's
        // OrderRef and not the bare number.
        std::snprintf(ref, sizeof ref, "%12d", ++orderRef);
        Set(f.OrderRef, ref);
        f.OrderPriceType = CtpOrderPriceType::LimitPrice;
        f.Direction = dir;
        // The combination flags are character arrays; the first place holds the flag of a
        // single-leg order and the zeroed rest ends the text.
        f.CombOffsetFlag[0] = offset;
        f.CombHedgeFlag[0] = CtpHedgeFlag::Speculation;
        f.LimitPrice = price;
        f.VolumeTotalOriginal = volume;
        f.TimeCondition = timeCond;
        f.VolumeCondition = volCond;
        f.MinVolume = 1;
        f.ContingentCondition = CtpContingentCondition::Immediately;
        f.ForceCloseReason = CtpForceCloseReason::NotForceClose;
        return f;
    }
    // The last order notice of an order reference.
    bool LastOrder(const std::string& ref, CThostFtdcOrderField& out)
    {
        std::lock_guard<std::mutex> lk(m);
        // Searched from the newest notice back, since each status change appends another record of
        // the same order. The match is copied out so that it can be read after the lock is gone;
        // out is left as it was when nothing matches.
        for (auto it = orders.rbegin(); it != orders.rend(); ++it)
            if (ref == it->OrderRef) {
                out = *it;
                return true;
            }
        return false;
    }
    bool WaitOrderStatus(const std::string& ref, char status)
    {
        // The newest notice of the order decides, not its history. With statuses 'a', '3', '3',
        // '0' already recorded, a wait for '3' fails, so a state that the order soon leaves can be
        // missed.
        return WaitFor([&] {
            for (auto it = orders.rbegin(); it != orders.rend(); ++it)
                if (ref == it->OrderRef)
                    return it->OrderStatus == status;
            return false;
        });
    }
    // For use outside a wait; predicates must take TradeCountNoLock, as WaitFor already holds m.
    int TradeCount(const std::string& ref)
    {
        std::lock_guard<std::mutex> lk(m);
        return TradeCountNoLock(ref);
    }
    // Trade notices may follow the order's final status: wait for them.
    bool WaitTradeCount(const std::string& ref, int n)
    {
        // Asks for exact equality: n = 0 is true before any trade has arrived, and a count that
        // has passed n does not satisfy it.
        return WaitFor([&] { return TradeCountNoLock(ref) == n; });
    }
    // The caller must hold m.
    int TradeCountNoLock(const std::string& ref) const
    {
        int n = 0;
        for (const auto& t : trades)
            if (ref == t.OrderRef)
                ++n;
        return n;
    }

    // Callbacks.
    void OnFrontConnected() override { Record([&] { ++connected; }); }
    void OnFrontDisconnected(int reason) override
    {
        Record([&] {
            ++disconnected;
            lastReason = reason;
        });
    }
    void OnRspAuthenticate(CThostFtdcRspAuthenticateField*, CThostFtdcRspInfoField* info, int, bool) override
    {
        Record([&] {
            ++auths;
            // A null info counts as success, the same as ErrorID 0. The other callbacks that keep
            // an error code do likewise.
            lastAuthError = info ? info->ErrorID : 0;
        });
    }
    void OnRspUserLogin(CThostFtdcRspUserLoginField* rsp, CThostFtdcRspInfoField* info, int, bool) override
    {
        Record([&] {
            ++logins;
            lastLoginError = info ? info->ErrorID : 0;
            // The message is a fixed array, so strnlen bounds the read by the field's size in case
            // no terminator is present.
            lastLoginMsg = info ? std::string(info->ErrorMsg, strnlen(info->ErrorMsg, sizeof info->ErrorMsg)) : "";
            // Copied by value, since the record belongs to the caller of the callback. An answer
            // without a record leaves the previous login in place.
            if (rsp)
                login = *rsp;
        });
    }
    void OnRspSettlementInfoConfirm(CThostFtdcSettlementInfoConfirmField*, CThostFtdcRspInfoField*, int, bool) override
    {
        Record([&] { ++confirms; });
    }
    void OnRspOrderInsert(CThostFtdcInputOrderField* f, CThostFtdcRspInfoField* info, int id, bool) override
    {
        // The id is stored even when no record came, so rspInsertIds can be longer than
        // rspInsertErrors.
        Record([&] {
            if (f)
                rspInsertErrors.emplace_back(f->OrderRef, info ? info->ErrorID : 0);
            rspInsertIds.push_back(id);
        });
    }
    void OnErrRtnOrderInsert(CThostFtdcInputOrderField* f, CThostFtdcRspInfoField* info) override
    {
        // A refusal by this path carries no request id, so it is kept apart from rspInsertErrors
        // and identified by the order reference.
        Record([&] {
            if (f)
                errRtnInsert.emplace_back(f->OrderRef, info ? info->ErrorID : 0);
        });
    }
    void OnRspOrderAction(CThostFtdcInputOrderActionField*, CThostFtdcRspInfoField* info, int, bool) override
    {
        Record([&] { actionErrors.push_back(info ? info->ErrorID : 0); });
    }
    void OnRtnOrder(CThostFtdcOrderField* o) override
    {
        // Every notice is appended in order of arrival; LastOrder and WaitOrderStatus depend on
        // that order.
        Record([&] { orders.push_back(*o); });
    }
    void OnRtnTrade(CThostFtdcTradeField* t) override
    {
        Record([&] { trades.push_back(*t); });
    }
    void OnRtnErrorConditionalOrder(CThostFtdcErrorConditionalOrderField* o) override
    {
        Record([&] { conditionErrors.push_back(*o); });
    }
    void OnRspError(CThostFtdcRspInfoField* info, int id, bool last) override
    {
        Record([&] {
            ++rspErrors;
            lastRspError = info ? info->ErrorID : 0;
        });
    }

    // Generic query answers go into lists by kind name.
    template <class T>
    void Keep(std::vector<T>& list, std::vector<Answer>& answers, T* rec, CThostFtdcRspInfoField* info, int id,
              bool last)
    {
        // Record and answer are stored in one locked step, so a waiter that sees the answer also
        // finds its record. list grows just when there is a record, answers on every call, so
        // equal indexes match only as long as no answer came without one.
        Record([&] {
            if (rec)
                list.push_back(*rec);
            answers.push_back(Answer{rec != nullptr, info ? info->ErrorID : 0, info != nullptr, id, last});
        });
    }
    void OnRspQryInstrument(CThostFtdcInstrumentField* r, CThostFtdcRspInfoField* i, int id, bool last) override
    {
        Keep(instruments, instrumentAnswers, r, i, id, last);
    }
    void OnRspQryOrder(CThostFtdcOrderField* r, CThostFtdcRspInfoField* i, int id, bool last) override
    {
        // Kept apart from orders, which the notices fill, so that a query does not change what
        // WaitOrderStatus sees.
        Keep(qryOrders, qryOrderAnswers, r, i, id, last);
    }
    void OnRspQryInvestorPosition(CThostFtdcInvestorPositionField* r, CThostFtdcRspInfoField* i, int id,
                                  bool last) override
    {
        Keep(positions, positionAnswers, r, i, id, last);
    }
    void OnRspQryTradingAccount(CThostFtdcTradingAccountField* r, CThostFtdcRspInfoField* i, int id,
                                bool last) override
    {
        Keep(accounts, accountAnswers, r, i, id, last);
    }
    void OnRspQrySettlementInfo(CThostFtdcSettlementInfoField* r, CThostFtdcRspInfoField* i, int id,
                                bool last) override
    {
        Keep(settlement, settlementAnswers, r, i, id, last);
    }
    void OnRspQrySettlementInfoConfirm(CThostFtdcSettlementInfoConfirmField* r, CThostFtdcRspInfoField* i, int id,
                                       bool last) override
    {
        Keep(confirmRecords, confirmAnswers, r, i, id, last);
    }
    void OnRspQryInvestorPositionDetail(CThostFtdcInvestorPositionDetailField* r, CThostFtdcRspInfoField* i, int id,
                                        bool last) override
    {
        Keep(details, detailAnswers, r, i, id, last);
    }
    void OnRspQryInstrumentCommissionRate(CThostFtdcInstrumentCommissionRateField* r, CThostFtdcRspInfoField* i,
                                          int id, bool last) override
    {
        Keep(commissions, commissionAnswers, r, i, id, last);
    }
    void OnRspQryInstrumentMarginRate(CThostFtdcInstrumentMarginRateField* r, CThostFtdcRspInfoField* i, int id,
                                      bool last) override
    {
        Keep(margins, marginAnswers, r, i, id, last);
    }
    void OnRspQryTradingCode(CThostFtdcTradingCodeField* r, CThostFtdcRspInfoField* i, int id, bool last) override
    {
        Keep(codes, codeAnswers, r, i, id, last);
    }
    void OnRspQryProduct(CThostFtdcProductField* r, CThostFtdcRspInfoField* i, int id, bool last) override
    {
        Keep(products, productAnswers, r, i, id, last);
    }
    void OnRspQryDepthMarketData(CThostFtdcDepthMarketDataField* r, CThostFtdcRspInfoField* i, int id,
                                 bool last) override
    {
        Keep(depth, depthAnswers, r, i, id, last);
    }
    void OnRspQryBrokerTradingParams(CThostFtdcBrokerTradingParamsField* r, CThostFtdcRspInfoField* i, int id,
                                     bool last) override
    {
        Keep(params, paramAnswers, r, i, id, last);
    }
    void OnRspQryTrade(CThostFtdcTradeField* r, CThostFtdcRspInfoField* i, int id, bool last) override
    {
        // As with qryOrders: queried trades must not raise the count that TradeCount takes from
        // the notices.
        Keep(qryTrades, qryTradeAnswers, r, i, id, last);
    }

    // Waits for the last answer of a request id in a list of answers.
    bool WaitLast(std::vector<Answer>& answers, int id)
    {
        // Request ids have to be distinct within one answer list: an id used before is found at
        // once through its old last answer.
        return WaitFor([&] {
            for (const auto& a : answers)
                if (a.requestId == id && a.last)
                    return true;
            return false;
        });
    }

    // Null once Stop has run; requests must not be sent through it after that.
    CThostFtdcTraderApi* api;
    // Both resume types are read in Start, so a test has to change them before calling it.
    CtpResumeType privateResume = CtpResumeQuick;
    CtpResumeType publicResume = CtpResumeQuick;
    std::string user;
    // The request helpers raise it before each send. Tests may also send with numbers of their
    // own, as the waits by id look in the list of one kind of query.
    int reqId = 0;
    int orderRef = 0;
    int connected = 0, disconnected = 0, lastReason = 0;
    int auths = 0, lastAuthError = 0, logins = 0, lastLoginError = 0, confirms = 0, rspErrors = 0, lastRspError = 0;
    std::string lastLoginMsg;  // GBK
    CThostFtdcRspUserLoginField login{};
    std::vector<std::pair<std::string, int>> rspInsertErrors, errRtnInsert;
    std::vector<int> rspInsertIds;  // the request ids OnRspOrderInsert answered
    std::vector<int> actionErrors;
    std::vector<CThostFtdcOrderField> orders;
    std::vector<CThostFtdcTradeField> trades;
    std::vector<CThostFtdcErrorConditionalOrderField> conditionErrors;
    std::vector<CThostFtdcInstrumentField> instruments;
    std::vector<CThostFtdcOrderField> qryOrders;
    std::vector<CThostFtdcInvestorPositionField> positions;
    std::vector<CThostFtdcTradingAccountField> accounts;
    std::vector<CThostFtdcSettlementInfoField> settlement;
    std::vector<CThostFtdcSettlementInfoConfirmField> confirmRecords;
    std::vector<CThostFtdcInvestorPositionDetailField> details;
    std::vector<CThostFtdcInstrumentCommissionRateField> commissions;
    std::vector<CThostFtdcInstrumentMarginRateField> margins;
    std::vector<CThostFtdcTradingCodeField> codes;
    std::vector<CThostFtdcProductField> products;
    std::vector<CThostFtdcDepthMarketDataField> depth;
    std::vector<CThostFtdcBrokerTradingParamsField> params;
    std::vector<CThostFtdcTradeField> qryTrades;
    std::vector<Answer> instrumentAnswers, qryOrderAnswers, positionAnswers, accountAnswers, settlementAnswers,
        confirmAnswers, detailAnswers, commissionAnswers, marginAnswers, codeAnswers, productAnswers, depthAnswers,
        paramAnswers, qryTradeAnswers;

private:
    int m_port;
};

// The market-data counterpart of TraderClient, with the same split between sending, recording and
// waiting. It can either keep each quote or just count them.
class MdClient : public CThostFtdcMdSpi, public Recorder {
public:
    explicit MdClient(int port) : api(CThostFtdcMdApi::CreateFtdcMdApi(TestFlowPath().c_str())), m_port(port) {}
    ~MdClient() override { Stop(); }
    // As TraderClient::Stop.
    void Stop()
    {
        CThostFtdcMdApi* own = nullptr;
        {
            std::lock_guard<std::mutex> lk(m);
            std::swap(own, api);
        }
        if (own)
            own->Release();
    }
    void Start()
    {
        // The order is that of TraderClient::Start, without topics: callback object, front, then
        // Init.
        api->RegisterSpi(this);
        std::string addr = "tcp://127.0.0.1:" + std::to_string(m_port);
        api->RegisterFront(const_cast<char*>(addr.c_str()));
        api->Init();
    }
    bool LoginAndSubscribe(const std::vector<std::string>& ids)
    {
        // Connection, login and subscription are awaited one after the other, each needing the one
        // before. The counts start at zero and are not reset, so these waits fit the first call on
        // a client.
        if (!WaitFor([&] { return connected > 0; }))
            return false;
        CThostFtdcReqUserLoginField f{};
        Set(f.BrokerID, kBroker);
        Set(f.UserID, kDemoUser);
        if (api->ReqUserLogin(&f, 1) != 0 || !WaitFor([&] { return logins > 0; }))
            return false;
        std::vector<char*> ptrs;
        // The pointers lead into the caller's strings, which live until this method returns; the
        // API wants an array of char*.
        for (const auto& id : ids)
            ptrs.push_back(const_cast<char*>(id.c_str()));
        // The front answers per instrument, so three ids need three answers before this returns
        // true.
        return api->SubscribeMarketData(ptrs.data(), static_cast<int>(ptrs.size())) == 0 &&
               WaitFor([&] { return subscribed >= static_cast<int>(ids.size()); });
    }
    void OnFrontConnected() override { Record([&] { ++connected; }); }
    void OnRspUserLogin(CThostFtdcRspUserLoginField*, CThostFtdcRspInfoField*, int, bool) override
    {
        Record([&] { ++logins; });
    }
    void OnRspSubMarketData(CThostFtdcSpecificInstrumentField*, CThostFtdcRspInfoField*, int, bool) override
    {
        Record([&] { ++subscribed; });
    }
    void OnRtnDepthMarketData(CThostFtdcDepthMarketDataField* q) override
    {
        // Read before Record takes the lock, hence the atomics. A test that sets afterRelease once
        // Release has returned finds in lateCallbacks the quotes delivered after that.
        if (afterRelease)
            lateCallbacks++;
        Record([&] {
            ++quotes;
            // With keep off, quotes are counted but not stored, so a long run does not fill the
            // memory.
            if (keep)
                last.push_back(*q);
        });
    }

    CThostFtdcMdApi* api;
    int connected = 0, logins = 0, subscribed = 0;
    // Atomic so that a test can read it while quotes are coming in, without holding m.
    std::atomic<long> quotes{0};
    bool keep = true;
    std::vector<CThostFtdcDepthMarketDataField> last;
    std::atomic<bool> afterRelease{false};
    std::atomic<int> lateCallbacks{0};

private:
    int m_port;
};

// A front on a free local port with the shipped trading day and no random walk.
class FrontFixture : public ::testing::Test {
protected:
    // Runs before each test on a new fixture object, so every test has its own front and does not
    // see the orders or fills of another.
    void SetUp() override
    {
        // Set in the environment before a test creates its clients; the last argument replaces a
        // value that is already there.
        setenv("QM_CTP_RECONNECT_MS", "50", 1);
        std::string err;
        ASSERT_TRUE(front.Start(0, "ctpdata", &err)) << err;
        // With the quotes standing still, the book moves when a test calls SetQuote, which makes
        // fills predictable.
        front.SetQuoteRate(0);
        // These tests send queries in bursts; the default flow control has tests of its own.
        front.RelaxFlowControl(true);
    }
    // Clients that are locals of a test body are destroyed before this runs, so they are released
    // while the front is still up.
    void TearDown() override { front.Stop(); }
    qm::ctpfront::Front front;
};

} // namespace ctptest
