// The query wrappers: the ready check, the records they send and the stores they empty.
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "terminal/config/PlatformConfig.h"
#include "terminal/trading/QryKinds.h"
#include "terminal/trading/QryServiceLink.h"
#include "terminal/trading/QryWrappers.h"
#include "terminal/util/WriteLog.h"
#include "tests/trading/QryFakes.h"

namespace {

using namespace qrytest;

// Calls the wrappers directly on a fake bridge, with no queue in between, and judges them by the
// traces the fakes keep: the requests that reached the api with their raw record bytes, and the
// stores that were cleared. The fixture starts in state 6, so a call goes through unless a test
// changes the state or takes the api away. The later tests leave the wrappers: one pins the
// payload lengths of the query kinds, the other sets the service link over a real platform service
// to show that it reflects the service's own state.
class QryWrappersTest : public ::testing::Test {
protected:
    FakeBridge bridge;
    CQryWrappers wrappers{bridge};
    void SetUp() override { bridge.state = 6; }

    template <class T>
    const T& LastSent() {
        // One static per record type, so the returned reference outlives the call, but the next
        // call for the same T overwrites what it refers to.
        static T copy;
        auto sent = bridge.api.Sent();
        EXPECT_FALSE(sent.empty());
        std::memset(&copy, 0, sizeof(copy));
        // The smaller of the two sizes is copied over a zeroed record, so a shorter request leaves
        // zeros at the end instead of reading past its bytes.
        if (!sent.empty()) std::memcpy(&copy, sent.back().rec.data(), std::min(sizeof(T), sent.back().rec.size()));
        return copy;
    }
};

TEST_F(QryWrappersTest, NotReadySendsNothing) {
    CThostFtdcQryTradeField t{};
    for (int state : {0, 1, 2, 3, 4, 7}) {
        bridge.state = state;
        EXPECT_EQ(wrappers.ReqQryTrade(&t, 1), -999) << state;
    }
    // Ready again but without an api: the refusal code is the same -999, so a caller cannot tell
    // the two cases apart.
    bridge.state = 6;
    bridge.apiPresent = false;
    EXPECT_EQ(wrappers.ReqQryTrade(&t, 1), -999);
    EXPECT_EQ(bridge.api.SentCount(), 0u);
    // A refused query must leave the stores alone, since no answer will come to fill them again.
    EXPECT_TRUE(bridge.dc.Clears().empty());
}

// The stores that the answers rebuild are prepared before the query goes out (an answer can
// then never overtake the preparation), whatever the front answers to the request.
TEST_F(QryWrappersTest, StoresArePreparedBeforeTheQueryIsSent) {
    // Each row pairs a wrapper call with the request name the fake api records and the label the
    // fake data center notes for the cleared store. Where the label has a colon, the instrument of
    // the query follows it: "details:rb2501", but a bare "positions:" for the zeroed position
    // query.
    const struct {
        const char* name;
        std::function<int(CQryWrappers&)> call;
        const char* request;
        const char* cleared;
    } cases[] = {
        {"trades",
         [](CQryWrappers& w) {
             CThostFtdcQryTradeField q{};
             return w.ReqQryTrade(&q, 1);
         },
         "ReqQryTrade", "trades"},
        {"orders",
         [](CQryWrappers& w) {
             CThostFtdcQryOrderField q{};
             return w.ReqQryOrder(&q, 1);
         },
         "ReqQryOrder", "orders"},
        {"positions",
         [](CQryWrappers& w) {
             CThostFtdcQryInvestorPositionField q{};
             return w.ReqQryInvestorPosition(&q, 1);
         },
         "ReqQryInvestorPosition", "positions:"},
        {"details",
         [](CQryWrappers& w) {
             CThostFtdcQryInvestorPositionDetailField q{};
             std::strcpy(q.InstrumentID, "rb2501");
             return w.ReqQryInvestorPositionDetail(&q, 1);
         },
         "ReqQryInvestorPositionDetail", "details:rb2501"},
        {"combination details",
         [](CQryWrappers& w) {
             CThostFtdcQryInvestorPositionCombineDetailField q{};
             std::strcpy(q.CombInstrumentID, "SP a&b");
             return w.ReqQryInvestorPositionCombineDetail(&q, 1);
         },
         "ReqQryInvestorPositionCombineDetail", "combdetails:SP a&b"},
    };
    for (const auto& c : cases) {
        for (int code : {0, -1, -2, -3}) {
            // A fresh bridge for each code, so the list of clears holds only what this one call
            // did.
            FakeBridge b;
            b.state = 6;
            CQryWrappers w(b);
            b.api.Script(c.request, {code});
            std::vector<std::string> clearsAtSend;
            // Runs while the request is being made, so it captures the clears done up to that
            // moment. A wrapper that cleared after sending would leave this list empty.
            b.api.onQuery = [&](const qrytest::SentQry&) {
                clearsAtSend = b.dc.Clears();
                return code;
            };
            EXPECT_EQ(c.call(w), code);
            EXPECT_EQ(clearsAtSend, std::vector<std::string>{c.cleared}) << c.name << " " << code;
            // The same single entry after the call shows that the store is neither cleared a
            // second time nor treated differently when the request fails.
            EXPECT_EQ(b.dc.Clears(), std::vector<std::string>{c.cleared}) << c.name << " " << code;
        }
    }
}

TEST_F(QryWrappersTest, RecordsCarryTheLoginValues) {
    CThostFtdcQryProductField product{};
    std::strcpy(product.ProductID, "rb");
    product.ProductClass = '1';
    std::strcpy(product.ExchangeID, "SHFE");
    ASSERT_EQ(wrappers.ReqQryProduct(&product, 3), 0);
    const auto& p = LastSent<CThostFtdcQryProductField>();
    EXPECT_STREQ(p.ProductID, "rb");
    // Only the product id is taken over from the caller; the class '1' and the exchange "SHFE"
    // given above arrive as zero and empty.
    EXPECT_EQ(p.ProductClass, 0);
    EXPECT_STREQ(p.ExchangeID, "");

    CThostFtdcQryTradingAccountField account{};
    std::strcpy(account.CurrencyID, "CNY");
    ASSERT_EQ(wrappers.ReqQryTradingAccount(&account, 4), 0);
    const auto& a = LastSent<CThostFtdcQryTradingAccountField>();
    EXPECT_STREQ(a.BrokerID, "8888");
    EXPECT_STREQ(a.InvestorID, "inv001");
    EXPECT_STREQ(a.CurrencyID, "");

    CThostFtdcQryInstrumentCommissionRateField commission{};
    // A foreign investor id must not get through: the login's inv001 replaces it, while the
    // instrument is kept.
    std::strcpy(commission.InvestorID, "someoneelse");
    std::strcpy(commission.InstrumentID, "rb2501");
    ASSERT_EQ(wrappers.ReqQryInstrumentCommissionRate(&commission, 5), 0);
    const auto& c = LastSent<CThostFtdcQryInstrumentCommissionRateField>();
    EXPECT_STREQ(c.BrokerID, "8888");
    EXPECT_STREQ(c.InvestorID, "inv001");
    EXPECT_STREQ(c.InstrumentID, "rb2501");

    CThostFtdcQryTransferSerialField serial{};
    std::strcpy(serial.BankID, "1");
    ASSERT_EQ(wrappers.ReqQryTransferSerial(&serial, 6), 0);
    const auto& s = LastSent<CThostFtdcQryTransferSerialField>();
    EXPECT_STREQ(s.BrokerID, "8888");
    EXPECT_STREQ(s.AccountID, "inv001");
    EXPECT_STREQ(s.BankID, "1");

    CThostFtdcQryCFMMCTradingAccountKeyField key{};
    std::strcpy(key.BrokerID, "ignored");
    ASSERT_EQ(wrappers.ReqQueryCFMMCTradingAccountToken(&key, 7), 0);
    // The record sent has another type than the one passed in, so it is read back as the token
    // query, with both ids from the login.
    const auto& k = LastSent<CThostFtdcQueryCFMMCTradingAccountTokenField>();
    EXPECT_STREQ(k.BrokerID, "8888");
    EXPECT_STREQ(k.InvestorID, "inv001");

    // Over-long texts are cut to their field.
    CThostFtdcQryInstrumentField instrument{};
    // Fills the whole array and leaves no terminator, so the wrapper has to bound its read by the
    // field size; 30 characters and a terminator are what remains.
    std::memset(instrument.InstrumentID, 'x', sizeof(instrument.InstrumentID));
    ASSERT_EQ(wrappers.ReqQryInstrument(&instrument, 8), 0);
    EXPECT_EQ(std::strlen(LastSent<CThostFtdcQryInstrumentField>().InstrumentID), 30u);

    const auto sent = bridge.api.Sent();
    ASSERT_EQ(sent.size(), 6u);
    EXPECT_EQ(sent[0].reqId, 3);
    EXPECT_EQ(sent[5].reqId, 8);
}

// The bank-balance request's detail line shows no personal data: name, identity number, bank
// accounts and digest are masked like the passwords.
TEST_F(QryWrappersTest, BankBalanceLineMasksPersonalData) {
    // The process id in the name keeps test processes running at the same time from sharing a log
    // file.
    const std::string path = ::testing::TempDir() + "qm_qrywrappers_" + std::to_string(::getpid()) + ".log";
    ::unlink(path.c_str());
    CWriteLog log(1, path.c_str());
    bridge.log = &log;
    // The detail line is written only under this switch, which is global and therefore turned off
    // again after the call.
    PlatformCfg::Log::ReqQueryBankAccountMoneyByFuture = true;
    CThostFtdcReqQueryAccountField q{};
    std::strcpy(q.CustomerName, "ZHANGSAN");
    std::strcpy(q.IdentifiedCardNo, "110101199001011234");
    std::strcpy(q.BankAccount, "6222000011112222");
    std::strcpy(q.Digest, "DIGEST42");
    std::strcpy(q.BankSecuAcc, "7788990011");
    std::strcpy(q.BankPassWord, "bankpw1");
    std::strcpy(q.Password, "fundpw1");
    std::strcpy(q.CurrencyID, "CNY");
    ASSERT_EQ(wrappers.ReqQueryBankAccountMoneyByFuture(&q, 7), 0);
    PlatformCfg::Log::ReqQueryBankAccountMoneyByFuture = false;
    // The log is local to this test while the bridge belongs to the fixture and outlives it, so
    // the pointer is dropped before the log goes.
    bridge.log = nullptr;
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string logged = text.str();
    ::unlink(path.c_str());
    // The currency is not masked, which proves that the line was written; on an empty file the
    // searches for secrets below would pass without showing anything.
    EXPECT_NE(logged.find("CurrencyID=[CNY]"), std::string::npos) << logged;
    for (const char* field : {"CustomerName", "IdentifiedCardNo", "BankAccount", "Digest", "BankSecuAcc"})
        EXPECT_NE(logged.find(std::string(field) + "=[******]"), std::string::npos) << field << "\n" << logged;
    // The two passwords are checked only here, by their absence, while the five fields above must
    // also show the mask.
    for (const char* secret : {"ZHANGSAN", "110101199001011234", "6222000011112222", "DIGEST42", "7788990011",
                               "bankpw1", "fundpw1"})
        EXPECT_EQ(logged.find(secret), std::string::npos) << secret;
}

TEST(QryKinds, PayloadLengths) {
    // An id without a kind gives -1, which has to stay distinct from 0, the length of a known kind
    // that has no payload.
    EXPECT_EQ(GetQryKindLen(1000), -1);
    EXPECT_EQ(GetQryKindLen(1029), -1);
    EXPECT_EQ(GetQryKindLen(QryID_ReqQryBrokerTradingParams), 0);
    // A literal instead of sizeof, so a change in the record's layout shows up here.
    EXPECT_EQ(GetQryKindLen(QryID_ReqQryInstrument), 103);
    EXPECT_EQ(GetQryKindLen(QryID_ReqQueryBankAccountMoneyByFuture),
              static_cast<int32_t>(sizeof(CThostFtdcReqQueryAccountField)));
    EXPECT_EQ(GetQryKindLen(QryID_ReqQryInstrumentMarginRate),
              static_cast<int32_t>(sizeof(CThostFtdcQryInstrumentMarginRateField)));
    EXPECT_EQ(GetQryKindLen(QryID_ReqQryTradingNotice), 41);
}

} // namespace

namespace {

// The link over the real bridge: the flags are the bridge's, the state age is kept.
TEST(QryServiceLink, ReadsTheBridgesStateAndFlags) {
    qm::ManualClock clock;
    // Must come before the service is built: the service then stamps its state with the manual
    // clock, and the age computed below is exactly the 1500 ms advanced. A stamp from the system
    // clock would make the difference meaningless.
    qm::ScopedClock scoped(clock);
    CPlatFormService service(nullptr);
    qrytest::FakeDataCenter dc;
    CQryServiceLink link(service, &dc);
    clock.Advance(1500);
    int64_t stateTime = 0;
    EXPECT_EQ(link.GetTradeStatus(stateTime), TradeStatus_LoggedOut);
    // The link hands out the moment the state began, not its age; the caller subtracts it from the
    // same clock.
    EXPECT_EQ(qm::SteadyMs() - stateTime, 1500);
    QryFlags flags = link.GetQryFlags();
    // The flags object is returned by value, yet writing through it has to reach the service's own
    // flag, so its members must refer to the service rather than hold copies.
    flags.m_bInQry = true;
    EXPECT_TRUE(service.m_bInQry.load());
    EXPECT_EQ(link.GetQryDataCenter(), &dc);
    EXPECT_EQ(link.GetTraderApi(), nullptr);
}

} // namespace
