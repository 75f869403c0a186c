// The front's other services through our headers: passwords, bank transfers, parked
// and condition orders, options, quote requests, combinations, notices and the fault switches.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <thread>

#include "platform/win/Clock.h"
#include "tests/platform/ctp/CtpTestClients.h"

using namespace ctptest;

namespace {

constexpr const char* kFundsPassword = "qm666666";  // 880001's funds password
constexpr const char* kBankPassword = "123456";     // 880001's account at bank 1

// One answer reduced to what the tests compare. An errorId of 0 also stands for an answer that
// came without response information, and hasRecord tells whether the record pointer was set.
struct Reply {
    int errorId = 0;
    std::string errorMsg;
    int requestId = 0;
    bool hasRecord = false;
};

// A trader client that also keeps the answers and notices of the services.
class ServiceClient : public TraderClient {
public:
    using TraderClient::TraderClient;
    // Stop runs here, while the lists below still exist. By the time the base destructor runs they
    // are destroyed and these overrides are out of reach.
    ~ServiceClient() override { Stop(); }

    // Copies the record, since the pointer belongs to the callback, and adds one Reply for each
    // call: a query with three rows leaves three replies with the same request id. The record goes
    // in before its reply. Callers that keep no records pass nullptr as the list and must name T,
    // which cannot be deduced from nullptr.
    template <class T>
    void Note(std::vector<T>* list, std::vector<Reply>& replies, T* rec, CThostFtdcRspInfoField* info, int id)
    {
        Record([&] {
            if (rec && list)
                list->push_back(*rec);
            replies.push_back(Reply{info ? info->ErrorID : 0, info ? std::string(info->ErrorMsg) : "", id, rec != nullptr});
        });
    }
    void OnRspUserPasswordUpdate(CThostFtdcUserPasswordUpdateField* r, CThostFtdcRspInfoField* i, int id, bool) override
    {
        Note<CThostFtdcUserPasswordUpdateField>(nullptr, pwdReplies, r, i, id);
    }
    // Answers to both kinds of password change go into pwdReplies, so only the request id tells
    // them apart and a test must not use an id twice on one client.
    void OnRspTradingAccountPasswordUpdate(CThostFtdcTradingAccountPasswordUpdateField* r, CThostFtdcRspInfoField* i,
                                           int id, bool) override
    {
        Note<CThostFtdcTradingAccountPasswordUpdateField>(nullptr, pwdReplies, r, i, id);
    }
    void OnRspFromBankToFutureByFuture(CThostFtdcReqTransferField* r, CThostFtdcRspInfoField* i, int id, bool) override
    {
        Note<CThostFtdcReqTransferField>(nullptr, transferReplies, r, i, id);
    }
    void OnRspFromFutureToBankByFuture(CThostFtdcReqTransferField* r, CThostFtdcRspInfoField* i, int id, bool) override
    {
        Note<CThostFtdcReqTransferField>(nullptr, transferReplies, r, i, id);
    }
    void OnRspQueryBankAccountMoneyByFuture(CThostFtdcReqQueryAccountField* r, CThostFtdcRspInfoField* i, int id,
                                            bool) override
    {
        Note<CThostFtdcReqQueryAccountField>(nullptr, transferReplies, r, i, id);
    }
    // Notices of both directions share one list in the order they arrive. They carry no request id
    // here, so a test has to know the order in which it sent its transfers.
    void OnRtnFromBankToFutureByFuture(CThostFtdcRspTransferField* r) override
    {
        Record([&] { transfers.push_back(*r); });
    }
    void OnRtnFromFutureToBankByFuture(CThostFtdcRspTransferField* r) override
    {
        Record([&] { transfers.push_back(*r); });
    }
    void OnRtnQueryBankBalanceByFuture(CThostFtdcNotifyQueryAccountField* r) override
    {
        Record([&] { bankBalances.push_back(r->BankUseAmount); });
    }
    // The query callbacks that keep their rows all report into queryReplies, so request ids must
    // differ across the kinds of query too, not only within one.
    void OnRspQryTransferSerial(CThostFtdcTransferSerialField* r, CThostFtdcRspInfoField* i, int id, bool) override
    {
        Note(&serials, queryReplies, r, i, id);
    }
    void OnRspParkedOrderInsert(CThostFtdcParkedOrderField* r, CThostFtdcRspInfoField* i, int id, bool) override
    {
        Note(&parkedAnswers, parkedReplies, r, i, id);
    }
    void OnRspRemoveParkedOrder(CThostFtdcRemoveParkedOrderField* r, CThostFtdcRspInfoField* i, int id, bool) override
    {
        Note<CThostFtdcRemoveParkedOrderField>(nullptr, parkedReplies, r, i, id);
    }
    void OnRspQryParkedOrder(CThostFtdcParkedOrderField* r, CThostFtdcRspInfoField* i, int id, bool) override
    {
        Note(&parkedList, queryReplies, r, i, id);
    }
    void OnRtnInstrumentStatus(CThostFtdcInstrumentStatusField* r) override
    {
        Record([&] { statuses.push_back(*r); });
    }
    void OnRspExecOrderInsert(CThostFtdcInputExecOrderField* r, CThostFtdcRspInfoField* i, int id, bool) override
    {
        Note<CThostFtdcInputExecOrderField>(nullptr, execReplies, r, i, id);
    }
    void OnRtnExecOrder(CThostFtdcExecOrderField* r) override
    {
        Record([&] { execOrders.push_back(*r); });
    }
    void OnRspForQuoteInsert(CThostFtdcInputForQuoteField* r, CThostFtdcRspInfoField* i, int id, bool) override
    {
        Note<CThostFtdcInputForQuoteField>(nullptr, forQuoteReplies, r, i, id);
    }
    void OnRspQryTradingAccount(CThostFtdcTradingAccountField* r, CThostFtdcRspInfoField* i, int id, bool last) override
    {
        TraderClient::OnRspQryTradingAccount(r, i, id, last);
    }
    // An error that arrives without a callback of its own request ends here. It has no record, and
    // the request id is the only link to what was asked; the busy answers with error 90 take this
    // way.
    void OnRspError(CThostFtdcRspInfoField* info, int id, bool last) override
    {
        Record([&] { errors.push_back(Reply{info ? info->ErrorID : 0, info ? info->ErrorMsg : "", id, false}); });
    }
    void OnRtnTradingNotice(CThostFtdcTradingNoticeInfoField* r) override
    {
        Record([&] { tradingNotices.push_back(*r); });
    }
    void OnRspQryTradingNotice(CThostFtdcTradingNoticeField* r, CThostFtdcRspInfoField* i, int id, bool) override
    {
        Note(&queriedNotices, queryReplies, r, i, id);
    }
    void OnRspQryNotice(CThostFtdcNoticeField* r, CThostFtdcRspInfoField* i, int id, bool) override
    {
        Note(&bulletins, queryReplies, r, i, id);
    }
    void OnRspQryExchangeRate(CThostFtdcExchangeRateField* r, CThostFtdcRspInfoField* i, int id, bool) override
    {
        Note(&rates, queryReplies, r, i, id);
    }
    void OnRspQueryMaxOrderVolume(CThostFtdcQueryMaxOrderVolumeField* r, CThostFtdcRspInfoField* i, int id,
                                  bool) override
    {
        Note(&maxVolumes, queryReplies, r, i, id);
    }
    void OnRspQryInvestor(CThostFtdcInvestorField* r, CThostFtdcRspInfoField* i, int id, bool) override
    {
        Note(&investors, queryReplies, r, i, id);
    }
    void OnRspQueryCFMMCTradingAccountToken(CThostFtdcQueryCFMMCTradingAccountTokenField* r, CThostFtdcRspInfoField* i,
                                            int id, bool last) override
    {
        Note<CThostFtdcQueryCFMMCTradingAccountTokenField>(nullptr, tokenReplies, r, i, id);
        // The flag goes in with a Record call of its own, after the reply. A thread that has just
        // seen the reply may therefore not find the flag yet and should wait for something later,
        // as the token test does with the notice.
        Record([&] { tokenLast.push_back(last); });
    }
    void OnRtnCFMMCTradingAccountToken(CThostFtdcCFMMCTradingAccountTokenField* r) override
    {
        Record([&] { tokens.push_back(*r); });
    }
    void OnRspQryInvestorPositionCombineDetail(CThostFtdcInvestorPositionCombineDetailField* r,
                                               CThostFtdcRspInfoField* i, int id, bool) override
    {
        Note(&combDetails, queryReplies, r, i, id);
    }

    // No answer of the request has come (checked once a later message of the front arrived).
    bool NoReply(std::vector<Reply>& list, int id)
    {
        std::lock_guard<std::mutex> lk(m);
        for (const auto& r : list)
            if (r.requestId == id) return false;
        return true;
    }
    // Waits for a reply of a request id in a list; returns it.
    Reply WaitReply(std::vector<Reply>& list, int id)
    {
        Reply out;
        // Tells a wait that ran out from a successful answer: the caller then sees -1, which fails
        // a check for 0 as well as a check for a certain error.
        out.errorId = -1;
        WaitFor([&] {
            for (const auto& r : list)
                if (r.requestId == id) {
                    // Copied inside the condition, because the vector may grow and move its
                    // elements later. The first reply with the id wins, so for a query with
                    // several rows this returns at the first row, and the caller has to wait for
                    // the row count itself.
                    out = r;
                    return true;
                }
            return false;
        });
        return out;
    }

    // Relies on user being set, which a test that only called Login has to do by hand. The bank is
    // always "1" here; a caller with an account elsewhere overwrites BankID. Towards the bank the
    // tests leave the bank password empty.
    CThostFtdcReqTransferField TransferField(double amount, const std::string& bankPassword,
                                             const std::string& fundsPassword)
    {
        CThostFtdcReqTransferField f{};
        Set(f.TradeCode, "202001");
        Set(f.BankID, "1");
        Set(f.BankBranchID, "0000");
        Set(f.BrokerID, kBroker);
        Set(f.AccountID, user);
        Set(f.BankPassWord, bankPassword);
        Set(f.Password, fundsPassword);
        Set(f.CurrencyID, "CNY");
        f.TradeAmount = amount;
        return f;
    }

    std::vector<Reply> pwdReplies, transferReplies, queryReplies, parkedReplies, execReplies, forQuoteReplies, errors,
        tokenReplies;
    // One flag per token answer, in order of arrival, to check that each answer was marked as the
    // last of its request.
    std::vector<bool> tokenLast;
    std::vector<CThostFtdcRspTransferField> transfers;
    std::vector<double> bankBalances;
    std::vector<CThostFtdcTransferSerialField> serials;
    // parkedAnswers holds what the front returned on parking, parkedList the rows of a later
    // query. Keeping them apart lets a test compare the state before and after the order was sent.
    std::vector<CThostFtdcParkedOrderField> parkedAnswers, parkedList;
    std::vector<CThostFtdcInstrumentStatusField> statuses;
    std::vector<CThostFtdcExecOrderField> execOrders;
    std::vector<CThostFtdcTradingNoticeInfoField> tradingNotices;
    std::vector<CThostFtdcTradingNoticeField> queriedNotices;
    std::vector<CThostFtdcNoticeField> bulletins;
    std::vector<CThostFtdcExchangeRateField> rates;
    std::vector<CThostFtdcQueryMaxOrderVolumeField> maxVolumes;
    std::vector<CThostFtdcInvestorField> investors;
    std::vector<CThostFtdcCFMMCTradingAccountTokenField> tokens;
    std::vector<CThostFtdcInvestorPositionCombineDetailField> combDetails;
};

class ForQuoteMd : public MdClient {
public:
    using MdClient::MdClient;
    // As in ServiceClient, Stop must come before the members of this class are destroyed.
    ~ForQuoteMd() override { Stop(); }
    void OnRspSubForQuoteRsp(CThostFtdcSpecificInstrumentField*, CThostFtdcRspInfoField*, int, bool) override
    {
        Record([&] { ++forQuoteSubs; });
    }
    void OnRtnForQuoteRsp(CThostFtdcForQuoteRspField* r) override
    {
        Record([&] { forQuotes.push_back(*r); });
    }
    int forQuoteSubs = 0;
    std::vector<CThostFtdcForQuoteRspField> forQuotes;
};

using ServicesTest = FrontFixture;

TEST_F(ServicesTest, TransfersMoveTheFundsAndAreListedInTheSerials)
{
    // The front runs inside the test process, so its detailed log can be captured from standard
    // error. At the end of the test it is searched for the passwords used.
    front.SetVerbose(true);
    ::testing::internal::CaptureStderr();
    ServiceClient t(front.Port());
    t.Ready(kDemoUser);
    qm::ctpfront::FundsView before{}, after{};
    ASSERT_TRUE(front.GetFunds(kBroker, kDemoUser, before));

    auto in = t.TransferField(10000, kBankPassword, kFundsPassword);
    ASSERT_EQ(0, t.api->ReqFromBankToFutureByFuture(&in, 1));
    EXPECT_EQ(0, t.WaitReply(t.transferReplies, 1).errorId);
    auto out = t.TransferField(4000, "", kFundsPassword);
    ASSERT_EQ(0, t.api->ReqFromFutureToBankByFuture(&out, 2));
    EXPECT_EQ(0, t.WaitReply(t.transferReplies, 2).errorId);
    // A done transfer is reported twice, as an answer to the request and as a notice carrying the
    // record. The funds are read only after both notices are in.
    ASSERT_TRUE(t.WaitFor([&] { return t.transfers.size() == 2; }));
    EXPECT_EQ(0, t.transfers[0].ErrorID);
    EXPECT_EQ(0, t.transfers[0].BankPassWord[0]);  // what comes back carries no password
    ASSERT_TRUE(front.GetFunds(kBroker, kDemoUser, after));
    EXPECT_DOUBLE_EQ(10000, after.deposit);
    EXPECT_DOUBLE_EQ(4000, after.withdraw);
    // The available funds rise by the difference of the two transfers, 10000 - 4000 = 6000.
    EXPECT_NEAR(before.available + 6000, after.available, 1e-6);

    // Refusals: each one an answer with an error id and a text.
    struct Case {
        const char* what;
        bool toFutures;
        double amount;
        const char* bankPassword;
        const char* fundsPassword;
        int error;
    } cases[] = {
        {"wrong bank password", true, 100, "654321", kFundsPassword, 1035},
        {"wrong funds password", true, 100, kBankPassword, "nope000", 2001},
        {"bank account short", true, 600000, kBankPassword, kFundsPassword, 1036},
        {"futures account short", false, 5e8, "", kFundsPassword, 31},
        {"no amount", true, 0, kBankPassword, kFundsPassword, 2014},
    };
    // The loop counts up before use, so the refusals get the ids 11 to 15. They must stay clear of
    // 1 and 2, as WaitReply would otherwise return the older answer with the same id.
    int id = 10;
    for (const auto& c : cases) {
        auto f = t.TransferField(c.amount, c.bankPassword, c.fundsPassword);
        ++id;
        // A return of 0 only means that the request was sent. The refusal itself comes back
        // through the answer callback.
        ASSERT_EQ(0, c.toFutures ? t.api->ReqFromBankToFutureByFuture(&f, id) : t.api->ReqFromFutureToBankByFuture(&f, id));
        Reply r = t.WaitReply(t.transferReplies, id);
        EXPECT_EQ(c.error, r.errorId) << c.what;
        EXPECT_FALSE(r.errorMsg.empty()) << c.what;
    }
    ASSERT_TRUE(front.GetFunds(kBroker, kDemoUser, after));
    // The deposit still stands at 10000, so none of the refused transfers was booked, not even in
    // part.
    EXPECT_DOUBLE_EQ(10000, after.deposit);

    CThostFtdcReqQueryAccountField qb{};
    Set(qb.BankID, "1");
    Set(qb.BrokerID, kBroker);
    Set(qb.AccountID, kDemoUser);
    Set(qb.BankPassWord, kBankPassword);
    Set(qb.Password, kFundsPassword);
    ASSERT_EQ(0, t.api->ReqQueryBankAccountMoneyByFuture(&qb, 30));
    // The balance comes with a notice of its own and not with the answer to the request, so the
    // wait is on that list.
    ASSERT_TRUE(t.WaitFor([&] { return !t.bankBalances.empty(); }));
    // The bank account began with 500000 and now holds 494000. The refused 600000 above was more
    // than that, which is why it failed at the bank.
    EXPECT_DOUBLE_EQ(500000 - 10000 + 4000, t.bankBalances[0]);

    CThostFtdcQryTransferSerialField qs{};
    ASSERT_EQ(0, t.api->ReqQryTransferSerial(&qs, 31));
    t.WaitReply(t.queryReplies, 31);
    // The reply awaited above is only the first row, so the rows are counted here before they are
    // read by index.
    ASSERT_TRUE(t.WaitFor([&] { return t.serials.size() >= 3; }));
    std::lock_guard<std::mutex> lk(t.m);
    EXPECT_DOUBLE_EQ(10000, t.serials[0].TradeAmount);
    EXPECT_EQ('1', t.serials[0].AvailabilityFlag);
    EXPECT_DOUBLE_EQ(4000, t.serials[1].TradeAmount);
    // The serials follow the order of the transfers. The two tries with wrong passwords came
    // before this one but are not listed ahead of it, so the third entry is the transfer the bank
    // account could not cover.
    EXPECT_EQ(1036, t.serials[2].ErrorID);  // the bank's refusal is in the serials too
    // A done transfer carries the front's success text, the one the terminal's transfer page
    // lists serials by (the language text "CHURUJIN_TRADE_SUCCESS"); a refused one does not.
    std::ifstream language("language.csv", std::ios::binary);
    // The file is read from the working directory in binary mode, so a line may still end in a
    // carriage return. It is removed below, as the front's text would not match with it.
    std::string line, success;
    while (std::getline(language, line))
        if (line.rfind("CHURUJIN_TRADE_SUCCESS,", 0) == 0)
            success = line.substr(std::strlen("CHURUJIN_TRADE_SUCCESS,"));
    if (!success.empty() && success.back() == '\r')
        success.pop_back();
    // Stops here when the file or the entry is missing. An empty text would make the comparisons
    // below meaningless.
    ASSERT_FALSE(success.empty());
    EXPECT_EQ(success, t.serials[0].ErrorMsg);
    EXPECT_EQ(success, t.serials[1].ErrorMsg);
    EXPECT_NE(success, t.serials[2].ErrorMsg);
    std::string log = ::testing::internal::GetCapturedStderr();
    front.SetVerbose(false);
    // Covers the valid passwords and the two wrong ones, since a mistyped password in a log gives
    // away nearly as much as the right one.
    for (const char* secret : {kBankPassword, kFundsPassword, "654321", "nope000"})
        EXPECT_EQ(std::string::npos, log.find(secret)) << secret;
}

TEST_F(ServicesTest, PasswordChangesWorkAtTheNextLogin)
{
    ServiceClient t(front.Port());
    t.Ready(kOtherUser);
    struct Case {
        const char* oldPassword;
        const char* newPassword;
        int error;
    } cases[] = {{"wrongOld1", "newPass77", 14}, {kPassword, "short", 131}, {kPassword, kPassword, 142},
                 {kPassword, "newPass77", 0}};
    int id = 0;
    // The accepted change has to be the last case, because the refusals before it still count on
    // kPassword being the current one. They cover a wrong old password, one that is too short, and
    // a new one equal to the old.
    for (const auto& c : cases) {
        CThostFtdcUserPasswordUpdateField f{};
        Set(f.BrokerID, kBroker);
        Set(f.UserID, kOtherUser);
        Set(f.OldPassword, c.oldPassword);
        Set(f.NewPassword, c.newPassword);
        ASSERT_EQ(0, t.api->ReqUserPasswordUpdate(&f, ++id));
        Reply r = t.WaitReply(t.pwdReplies, id);
        EXPECT_EQ(c.error, r.errorId) << c.newPassword;
        // Both sides are true or false together: a refusal must bring a text, and a success must
        // bring none.
        EXPECT_EQ(c.error != 0, !r.errorMsg.empty());
    }
    ServiceClient again(front.Port());
    again.Start();
    ASSERT_TRUE(again.WaitConnected());
    // A new connection shows which password the front now holds: the old one is refused with error
    // 3, the new one accepted. Both tries use the same client, so a failed login does not use up
    // the connection.
    EXPECT_EQ(3, again.Login(kOtherUser, kPassword));
    EXPECT_EQ(0, again.Login(kOtherUser, "newPass77"));

    // The funds password changes on its own and then opens transfers.
    CThostFtdcTradingAccountPasswordUpdateField a{};
    Set(a.BrokerID, kBroker);
    Set(a.AccountID, kOtherUser);
    // The change above concerned the login only: the funds password is still the original
    // kPassword and must be given as such.
    Set(a.OldPassword, kPassword);
    Set(a.NewPassword, "funds9999");
    Set(a.CurrencyID, "CNY");
    ASSERT_EQ(0, again.api->ReqTradingAccountPasswordUpdate(&a, 50));
    EXPECT_EQ(0, again.WaitReply(again.pwdReplies, 50).errorId);
    // This client logged in without Ready, so the account that TransferField writes into the
    // record is set here.
    again.user = kOtherUser;
    ASSERT_TRUE(again.Confirm());
    auto in = again.TransferField(100, "654321", "funds9999");
    // TransferField fills in bank 1, and the bank is replaced for this user before sending.
    Set(in.BankID, "4");
    ASSERT_EQ(0, again.api->ReqFromBankToFutureByFuture(&in, 51));
    EXPECT_EQ(0, again.WaitReply(again.transferReplies, 51).errorId);
}

TEST_F(ServicesTest, ParkedOrderGoesToTheMarketWhenTheInstrumentOpens)
{
    ServiceClient t(front.Port());
    t.Ready(kDemoUser);
    ASSERT_TRUE(front.SetInstrumentStatus("rb", CtpInstrumentStatus::Closed));
    // Looks at the latest status only. Status notices are sent for the product, so the id to
    // compare is "rb" and not the contract rb2510.
    ASSERT_TRUE(t.WaitFor([&] {
        return !t.statuses.empty() && t.statuses.back().InstrumentStatus == CtpInstrumentStatus::Closed &&
               std::string(t.statuses.back().InstrumentID) == "rb";
    }));
    // A plain order now is refused by the exchange.
    auto o = t.Order("rb2510", CtpDirection::Buy, CtpOffsetFlag::Open, 3140, 1);
    // The library and CTP take the order, so the call returns 0. The exchange's refusal then shows
    // as an order notice with status Canceled and submit status InsertRejected.
    ASSERT_EQ(0, t.api->ReqOrderInsert(&o, 1));
    ASSERT_TRUE(t.WaitOrderStatus(o.OrderRef, CtpOrderStatus::Canceled));
    CThostFtdcOrderField refused{};
    ASSERT_TRUE(t.LastOrder(o.OrderRef, refused));
    EXPECT_EQ(CtpOrderSubmitStatus::InsertRejected, refused.OrderSubmitStatus);
    EXPECT_EQ(ctptest::Gbk("已撤单报单被拒绝SHFE:当前状态禁止此项操作"), refused.StatusMsg);

    auto parked = [&](int ref) {
        CThostFtdcParkedOrderField p{};
        auto in = t.Order("rb2510", CtpDirection::Buy, CtpOffsetFlag::Open, 3150, 2);
        // Copies the leading bytes of an ordinary order into the parked one. This works only while
        // both structures have the same members in the same places up to ExchangeID; a member
        // inserted before it in one of them would shift the values silently.
        std::memcpy(&p, &in, offsetof(CThostFtdcParkedOrderField, ExchangeID));
        char buf[16];
        // The reference is chosen by the test so that the order can be found again once the front
        // sends it. It is padded to twelve characters, the form in which references are written.
        std::snprintf(buf, sizeof buf, "%12d", ref);
        Set(p.OrderRef, buf);
        return p;
    };
    auto p1 = parked(101), p2 = parked(102);
    ASSERT_EQ(0, t.api->ReqParkedOrderInsert(&p1, 2));
    ASSERT_EQ(0, t.api->ReqParkedOrderInsert(&p2, 3));
    ASSERT_TRUE(t.WaitFor([&] { return t.parkedAnswers.size() == 2; }));
    EXPECT_EQ(CtpParkedOrderStatus::NotSent, t.parkedAnswers[0].Status);
    CThostFtdcRemoveParkedOrderField rm{};
    Set(rm.BrokerID, kBroker);
    Set(rm.InvestorID, kDemoUser);
    // The front hands out the ParkedOrderID, so it is known only from the answer. Answers come in
    // the order of the requests, which makes the second one belong to p2.
    Set(rm.ParkedOrderID, t.parkedAnswers[1].ParkedOrderID);
    ASSERT_EQ(0, t.api->ReqRemoveParkedOrder(&rm, 4));
    EXPECT_EQ(0, t.WaitReply(t.parkedReplies, 4).errorId);
    Set(rm.ParkedOrderID, "no such");
    ASSERT_EQ(0, t.api->ReqRemoveParkedOrder(&rm, 5));
    EXPECT_EQ(45, t.WaitReply(t.parkedReplies, 5).errorId);

    // Set before the product opens, so that the parked order meets a fitting price at once: its
    // limit of 3150 is above the ask of 3141, and the 10 lots offered cover its 2.
    ASSERT_TRUE(front.SetQuote("rb2510", 3140, 10, 3141, 10));
    ASSERT_TRUE(front.SetInstrumentStatus("rb", CtpInstrumentStatus::Continuous));
    ASSERT_TRUE(t.WaitOrderStatus(p1.OrderRef, CtpOrderStatus::AllTraded));
    CThostFtdcQryParkedOrderField q{};
    ASSERT_EQ(0, t.api->ReqQryParkedOrder(&q, 6));
    // The removed order stays in the list as Deleted instead of vanishing, so two rows are
    // expected.
    ASSERT_TRUE(t.WaitFor([&] { return t.parkedList.size() == 2; }));
    EXPECT_EQ(CtpParkedOrderStatus::Sent, t.parkedList[0].Status);
    EXPECT_EQ(CtpParkedOrderStatus::Deleted, t.parkedList[1].Status);
    // The market would have filled p2 just like p1, so the absence of trades shows that the
    // removal took effect.
    EXPECT_EQ(0, t.TradeCount(p2.OrderRef));
}

TEST_F(ServicesTest, UnsupportedOrderTypesAndConditionOrders)
{
    ServiceClient t(front.Port());
    t.Ready(kDemoUser);
    // Types an exchange does not take are refused by the exchange; a value CTP does not know, by CTP.
    struct Case {
        const char* instrument;
        char priceType;
        char condition;
        int error;  // 0: refused by the exchange
    } cases[] = {
        {"rb2510", CtpOrderPriceType::BestPrice, CtpContingentCondition::Immediately, 0},
        {"IF2507", CtpOrderPriceType::AnyPrice, CtpContingentCondition::Immediately, 0},
        {"rb2510", CtpOrderPriceType::LimitPrice, CtpContingentCondition::Touch, 0},
        {"rb2510", CtpOrderPriceType::LimitPrice, 'Z', 15},
    };
    for (const auto& c : cases) {
        auto o = t.Order(c.instrument, CtpDirection::Buy, CtpOffsetFlag::Open, 3140, 1, CtpTimeCondition::ImmediateOrCancel);
        o.OrderPriceType = c.priceType;
        o.ContingentCondition = c.condition;
        // The stop price is set for all cases, so the Touch order is refused for its type and not
        // for a missing price.
        o.StopPrice = 3100;
        // Earlier refusals stay in the list, so the wait below looks for growth beyond this size.
        size_t before = t.rspInsertErrors.size();
        ASSERT_EQ(0, t.api->ReqOrderInsert(&o, 1));
        // A refusal by CTP comes as an answer with an error id. One by the exchange leaves an
        // order that ends as Canceled, and its reason is in StatusMsg.
        if (c.error) {
            ASSERT_TRUE(t.WaitFor([&] { return t.rspInsertErrors.size() > before; }));
            EXPECT_EQ(c.error, t.rspInsertErrors.back().second) << c.instrument << ' ' << c.priceType << c.condition;
            continue;
        }
        ASSERT_TRUE(t.WaitOrderStatus(o.OrderRef, CtpOrderStatus::Canceled)) << c.instrument;
        CThostFtdcOrderField last{};
        ASSERT_TRUE(t.LastOrder(o.OrderRef, last));
        EXPECT_EQ(CtpOrderSubmitStatus::InsertRejected, last.OrderSubmitStatus);
        std::string exchange = last.ExchangeID;
        // The exchange's id stands in the middle of the text, such as SHFE for rb2510. It is taken
        // from the order itself, so one expression serves all exchanges.
        EXPECT_EQ(ctptest::Gbk("已撤单报单被拒绝") + exchange + ctptest::Gbk(":不被支持的报单类型"), last.StatusMsg) << c.instrument;
    }
    // Held on the front until the last price reaches the stop, then traded.
    ASSERT_TRUE(front.SetQuote("rb2510", 3140, 10, 3141, 10));
    // The stop is 3150 and the limit 3160. At 3140 / 3141 the order waits as NotTouched. The quote
    // of 3150 / 3152 brings the last price to the stop, and the ask of 3152 lies within the limit,
    // so the order fills.
    auto stop = t.Order("rb2510", CtpDirection::Buy, CtpOffsetFlag::Open, 3160, 1);
    stop.ContingentCondition = CtpContingentCondition::LastPriceAtOrAboveStop;
    stop.StopPrice = 3150;
    ASSERT_EQ(0, t.api->ReqOrderInsert(&stop, 2));
    ASSERT_TRUE(t.WaitOrderStatus(stop.OrderRef, CtpOrderStatus::NotTouched));
    ASSERT_TRUE(front.SetQuote("rb2510", 3150, 10, 3152, 10));
    ASSERT_TRUE(t.WaitOrderStatus(stop.OrderRef, CtpOrderStatus::AllTraded));
}

TEST_F(ServicesTest, ExercisingAnInTheMoneyCallOpensTheFutures)
{
    ServiceClient t(front.Port());
    t.Ready(kDemoUser);
    const char* call = "m2509-C-2900";
    ASSERT_TRUE(front.SetQuote(call, 95, 10, 96, 10));
    qm::ctpfront::FundsView before{}, after{};
    ASSERT_TRUE(front.GetFunds(kBroker, kDemoUser, before));
    auto buy = t.Order(call, CtpDirection::Buy, CtpOffsetFlag::Open, 96, 2);
    ASSERT_EQ(0, t.api->ReqOrderInsert(&buy, 1));
    ASSERT_TRUE(t.WaitOrderStatus(buy.OrderRef, CtpOrderStatus::AllTraded));
    ASSERT_TRUE(front.GetFunds(kBroker, kDemoUser, after));
    // Two lots at 96 with a multiplier of 10 cost 1920, booked as a negative cash flow.
    EXPECT_DOUBLE_EQ(-96 * 10 * 2, after.cashIn);  // the premium paid
    EXPECT_DOUBLE_EQ(before.currMargin, after.currMargin);  // a bought option holds no margin
    CThostFtdcQryInvestorPositionDetailField qd{};
    Set(qd.InstrumentID, call);
    ASSERT_EQ(0, t.api->ReqQryInvestorPositionDetail(&qd, 9));
    ASSERT_TRUE(t.WaitFor([&] { return t.details.size() == 1; }));
    {
        std::lock_guard<std::mutex> lk(t.m);
        EXPECT_DOUBLE_EQ(0, t.details[0].Margin);
        EXPECT_DOUBLE_EQ(0, t.details[0].ExchMargin);
    }
    // With the future at 2980, the call with a strike of 2900 is worth 80 per unit, so exercising
    // it makes sense.
    ASSERT_TRUE(front.SetQuote("m2509", 2980, 10, 2981, 10));  // in the money

    auto x = ExerciseField(call, 3);  // more than held
    ASSERT_EQ(0, t.api->ReqExecOrderInsert(&x, 2));
    EXPECT_EQ(30, t.WaitReply(t.execReplies, 2).errorId);
    x.Volume = 2;
    ASSERT_EQ(0, t.api->ReqExecOrderInsert(&x, 3));
    ASSERT_TRUE(t.WaitFor([&] { return !t.execOrders.empty(); }));
    // An accepted exercise is first only registered. The same order is reported a second time,
    // with its result, when the exercise is run.
    EXPECT_EQ(CtpExecResult::NotExecuted, t.execOrders[0].ExecResult);
    EXPECT_TRUE(t.NoReply(t.execReplies, 3)) << "an accepted exercise is answered by its notice alone";

    // The account may already be long in m2509, so the test compares with the volume before and
    // not with a fixed number.
    int futuresBefore = front.PositionVolume(kBroker, kDemoUser, "m2509", CtpPosiDirection::Long);
    // Closing the option is what makes the front run the waiting exercise. The status is set for
    // the option's own id here, not for a product.
    ASSERT_TRUE(front.SetInstrumentStatus(call, CtpInstrumentStatus::Closed));
    ASSERT_TRUE(t.WaitFor([&] { return t.execOrders.size() == 2; }));
    EXPECT_EQ(CtpExecResult::Succeeded, t.execOrders[1].ExecResult);
    EXPECT_EQ(futuresBefore + 2, front.PositionVolume(kBroker, kDemoUser, "m2509", CtpPosiDirection::Long));
    EXPECT_EQ(0, front.PositionVolume(kBroker, kDemoUser, call, CtpPosiDirection::Long));
    // The exercise is reported as an option-execution trade opening the futures at the strike.
    ASSERT_TRUE(t.WaitFor([&] { return !t.trades.empty() && t.trades.back().TradeType == '1'; }));
    {
        std::lock_guard<std::mutex> lk(t.m);
        EXPECT_STREQ("m2509", t.trades.back().InstrumentID);
        EXPECT_EQ(CtpDirection::Buy, t.trades.back().Direction);
        EXPECT_EQ(CtpOffsetFlag::Open, t.trades.back().OffsetFlag);
        EXPECT_DOUBLE_EQ(2900, t.trades.back().Price);
        EXPECT_EQ(2, t.trades.back().Volume);
    }
    // The new futures lots stand at the strike: in profit against 2980.
    ASSERT_TRUE(front.GetFunds(kBroker, kDemoUser, after));
    // The bought option held no margin, so the rise comes from the two futures lots opened by the
    // exercise.
    EXPECT_GT(after.currMargin, before.currMargin);
}

// DCE abandons with an exercise of no lots; elsewhere a volume of 0 is refused. Running the
// exercises leaves the abandoned option without opening the futures.
TEST_F(ServicesTest, DceAbandonmentIsAnExerciseOfNoLots)
{
    ServiceClient t(front.Port());
    t.Ready(kDemoUser);
    const char* call = "m2509-C-2900";
    ASSERT_TRUE(front.SetQuote(call, 95, 10, 96, 10));
    auto buy = t.Order(call, CtpDirection::Buy, CtpOffsetFlag::Open, 96, 1);
    ASSERT_EQ(0, t.api->ReqOrderInsert(&buy, 1));
    ASSERT_TRUE(t.WaitOrderStatus(buy.OrderRef, CtpOrderStatus::AllTraded));
    // The same volume of 0 on a CZCE option is the counter-check. Only the fact of an error is
    // tested, not its number.
    auto sugar = ExerciseField("SR509C5800", 0);
    ASSERT_EQ(0, t.api->ReqExecOrderInsert(&sugar, 2));
    EXPECT_NE(0, t.WaitReply(t.execReplies, 2).errorId);
    auto x = ExerciseField(call, 0);
    ASSERT_EQ(0, t.api->ReqExecOrderInsert(&x, 3));
    // Exactly one notice: the refused CZCE request must not have made one.
    ASSERT_TRUE(t.WaitFor([&] { return t.execOrders.size() == 1; }));
    EXPECT_TRUE(t.NoReply(t.execReplies, 3));
    const int futures = front.PositionVolume(kBroker, kDemoUser, "m2509", CtpPosiDirection::Long);
    // Runs the waiting exercises directly, without closing the instrument as the previous test
    // does.
    front.RunPendingExercises();
    ASSERT_TRUE(t.WaitFor([&] { return t.execOrders.size() == 2; }));
    // The abandonment itself counts as succeeded although it opens nothing. The unchanged futures
    // volume and the missing trade of type '1' are what set it apart from a real exercise.
    EXPECT_EQ(CtpExecResult::Succeeded, t.execOrders[1].ExecResult);
    EXPECT_EQ(futures, front.PositionVolume(kBroker, kDemoUser, "m2509", CtpPosiDirection::Long));
    std::lock_guard<std::mutex> lk(t.m);
    for (const auto& tr : t.trades) EXPECT_NE('1', tr.TradeType);
}

TEST_F(ServicesTest, QuoteRequestReachesTheMarketDataSubscriber)
{
    ForQuoteMd md(front.Port());
    md.Start();
    ASSERT_TRUE(md.LoginAndSubscribe({"SR509"}));
    // The API takes an array of non-const char pointers, hence the cast of the literal.
    char* ids[] = {const_cast<char*>("SR509C5800")};
    ASSERT_EQ(0, md.api->SubscribeForQuoteRsp(ids, 1));
    // The subscription has to be confirmed before the request goes out from the other client, or
    // the notice could pass before the front knows of the subscriber.
    ASSERT_TRUE(md.WaitFor([&] { return md.forQuoteSubs == 1; }));

    ServiceClient t(front.Port());
    t.Ready(kDemoUser);
    CThostFtdcInputForQuoteField q{};
    Set(q.BrokerID, kBroker);
    Set(q.InvestorID, kDemoUser);
    Set(q.InstrumentID, "SR509C5800");
    // The reference is right-aligned to twelve characters, like an order reference.
    Set(q.ForQuoteRef, "           1");
    Set(q.UserID, kDemoUser);
    ASSERT_EQ(0, t.api->ReqForQuoteInsert(&q, 1));
    ASSERT_TRUE(md.WaitFor([&] { return md.forQuotes.size() == 1; }));
    EXPECT_STREQ("SR509C5800", md.forQuotes[0].InstrumentID);
    EXPECT_STREQ("CZCE", md.forQuotes[0].ExchangeID);
    Set(q.InstrumentID, "XX999");
    ASSERT_EQ(0, t.api->ReqForQuoteInsert(&q, 2));
    EXPECT_EQ(16, t.WaitReply(t.forQuoteReplies, 2).errorId);
    // Only the refused request was answered (the accepted one's answer would have come first).
    std::lock_guard<std::mutex> lk(t.m);
    // An accepted quote request gets no answer, so the single entry must belong to request 2.
    ASSERT_EQ(1u, t.forQuoteReplies.size());
    EXPECT_EQ(2, t.forQuoteReplies[0].requestId);
}

TEST_F(ServicesTest, CombinationQuotesFollowTheirLegsAndFillAsTwoLegs)
{
    MdClient md(front.Port());
    md.Start();
    const std::string combo = "SP m2509&m2601";
    ASSERT_TRUE(md.LoginAndSubscribe({combo}));
    ASSERT_TRUE(front.SetQuote("m2509", 2960, 7, 2961, 8));
    ASSERT_TRUE(front.SetQuote("m2601", 2990, 5, 2992, 6));
    ASSERT_TRUE(md.WaitFor([&] {
        // Selling the spread sells m2509 at its bid and buys m2601 at its ask: 2960 - 2992 = -32.
        // Buying it costs 2961 - 2990 = -29. Both legs are set one after the other, so the wait
        // goes on until a quote reflects the two together.
        return !md.last.empty() && md.last.back().BidPrice1 == 2960 - 2992 && md.last.back().AskPrice1 == 2961 - 2990;
    }));
    // The smaller leg decides the volume: min(7, 6) = 6 for the bid, from m2509's bid and m2601's
    // ask, and min(8, 5) = 5 for the ask.
    EXPECT_EQ(6, md.last.back().BidVolume1);
    EXPECT_EQ(5, md.last.back().AskVolume1);

    ServiceClient t(front.Port());
    t.Ready(kOtherUser);
    // The limit of -29 equals the spread's ask, and 2 lots are within the 5 on offer, so the order
    // fills at once.
    auto o = t.Order(combo, CtpDirection::Buy, CtpOffsetFlag::Open, -29, 2);
    ASSERT_EQ(0, t.api->ReqOrderInsert(&o, 1));
    ASSERT_TRUE(t.WaitOrderStatus(o.OrderRef, CtpOrderStatus::AllTraded));
    EXPECT_TRUE(t.WaitTradeCount(o.OrderRef, 2));  // one trade per leg
    CThostFtdcQryInvestorPositionCombineDetailField q{};
    Set(q.CombInstrumentID, combo);
    ASSERT_EQ(0, t.api->ReqQryInvestorPositionCombineDetail(&q, 2));
    ASSERT_TRUE(t.WaitFor([&] { return t.combDetails.size() == 2; }));
    EXPECT_STREQ("m2509", t.combDetails[0].InstrumentID);
    EXPECT_EQ(CtpDirection::Buy, t.combDetails[0].Direction);
    EXPECT_STREQ("m2601", t.combDetails[1].InstrumentID);
    // Buying the spread means buying the first leg and selling the second, so the directions of
    // the two rows are opposite.
    EXPECT_EQ(CtpDirection::Sell, t.combDetails[1].Direction);
    EXPECT_EQ(2, t.combDetails[1].TotalAmt);
    EXPECT_EQ(combo, t.combDetails[0].CombInstrumentID);
    // The legs are combination-derived, as trades and as position details.
    for (const auto& tr : t.trades)
        EXPECT_EQ(CtpTradeType::CombinationDerived, tr.TradeType) << tr.InstrumentID;
    CThostFtdcQryInvestorPositionDetailField qd{};
    Set(qd.InstrumentID, "m2601");
    ASSERT_EQ(0, t.api->ReqQryInvestorPositionDetail(&qd, 3));
    ASSERT_TRUE(t.WaitFor([&] { return t.details.size() == 1; }));
    std::lock_guard<std::mutex> lk(t.m);
    EXPECT_EQ(CtpTradeType::CombinationDerived, t.details[0].TradeType);
    EXPECT_DOUBLE_EQ(t.details[0].Margin, t.combDetails[1].Margin);  // the leg's own margin
    // The shared TradeID ties the combination row to the position detail of the same leg, which is
    // why margin and id are compared between the two lists.
    EXPECT_STREQ(t.combDetails[1].TradeID, t.details[0].TradeID);
}

TEST_F(ServicesTest, NoticesAndTheSmallerQueries)
{
    ServiceClient t(front.Port());
    // Must be set before Ready connects. Restart asks for the public stream from its beginning,
    // which brings the states of the products sent before this client came.
    t.publicResume = CtpResumeRestart;
    t.Ready(kDemoUser);
    ASSERT_TRUE(t.WaitFor([&] { return t.statuses.size() >= 30; }));  // every product's state at login
    ASSERT_TRUE(front.SendTradingNotice(kBroker, kDemoUser, "margin call"));
    front.AddBulletin(kBroker, "holiday");
    ASSERT_TRUE(t.WaitFor([&] { return t.tradingNotices.size() == 1; }));
    EXPECT_STREQ("margin call", t.tradingNotices[0].FieldContent);

    CThostFtdcQryTradingNoticeField qn{};
    ASSERT_EQ(0, t.api->ReqQryTradingNotice(&qn, 1));
    CThostFtdcQryNoticeField qb{};
    ASSERT_EQ(0, t.api->ReqQryNotice(&qb, 2));
    CThostFtdcQryExchangeRateField qr{};
    Set(qr.FromCurrencyID, "USD");
    Set(qr.ToCurrencyID, "CNY");
    ASSERT_EQ(0, t.api->ReqQryExchangeRate(&qr, 3));
    CThostFtdcQueryMaxOrderVolumeField qm{};
    {
        char* raw = reinterpret_cast<char*>(&qm);
        // The record is filled by byte offset. The id begins at 24 and takes up 31 bytes, so the
        // three one-character members follow at 55, 56 and 57, and the volume, read back below, is
        // at 60, the next multiple of four.
        std::strcpy(raw + 24, "rb2510");  // InstrumentID
        raw[55] = CtpDirection::Sell;
        raw[56] = CtpOffsetFlag::Close;
        raw[57] = CtpHedgeFlag::Speculation;
    }
    ASSERT_EQ(0, t.api->ReqQueryMaxOrderVolume(&qm, 4));
    CThostFtdcQryInvestorField qi{};
    ASSERT_EQ(0, t.api->ReqQryInvestor(&qi, 5));
    CThostFtdcQueryCFMMCTradingAccountTokenField qt{};
    ASSERT_EQ(0, t.api->ReqQueryCFMMCTradingAccountToken(&qt, 6));
    // The token query with id 6 is left out because its answer goes to tokenReplies. Waiting here
    // for 6 in queryReplies would only run out.
    for (int id = 1; id <= 5; ++id)
        EXPECT_EQ(0, t.WaitReply(t.queryReplies, id).errorId) << id;
    ASSERT_TRUE(t.WaitFor([&] { return !t.tokens.empty(); }));
    std::lock_guard<std::mutex> lk(t.m);
    ASSERT_EQ(1u, t.queriedNotices.size());
    EXPECT_STREQ("margin call", t.queriedNotices[0].FieldContent);
    ASSERT_EQ(1u, t.bulletins.size());
    EXPECT_STREQ("holiday", t.bulletins[0].Content);
    ASSERT_EQ(1u, t.rates.size());
    EXPECT_GT(t.rates[0].ExchangeRate, 6);
    ASSERT_EQ(1u, t.maxVolumes.size());
    int32_t maxVolume;
    // Copied with memcpy, since reading an int through a cast char pointer would break the
    // aliasing rules.
    std::memcpy(&maxVolume, reinterpret_cast<const char*>(&t.maxVolumes[0]) + 60, 4);
    EXPECT_EQ(5, maxVolume);  // the long rb2510 held since yesterday
    ASSERT_EQ(1u, t.investors.size());
    EXPECT_STREQ(kDemoUser, t.investors[0].InvestorID);
    EXPECT_STREQ(kDemoUser, t.tokens[0].AccountID);
}

// The built ctpfront on a port of its own choosing with the arguments, its standard error in a
// file; ended with SIGTERM when it goes.
class FrontProcess {
public:
    // The process id and the counter give each instance its own error file, so several fronts in
    // one run, or two test runs side by side, do not write over each other. The constructor
    // returns when the front serves or the time is up; callers check Port() to tell which.
    explicit FrontProcess(const std::vector<std::string>& args)
        : m_err(::testing::TempDir() + "qm_front_" + std::to_string(::getpid()) + "_" + std::to_string(++s_count) +
                ".err")
    {
        std::vector<std::string> all = {"./ctpfront", "--port", "0"};
        all.insert(all.end(), args.begin(), args.end());
        // execv needs an array of char pointers ended by a null. The pointers lead into the
        // strings of `all`, which must not change from here on. Everything is built before the
        // fork, so the child only has to open its file and start the program.
        std::vector<char*> argv;
        for (auto& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        m_pid = fork();
        if (m_pid == 0) {
            // The child's standard error goes to the file before the program starts, so the
            // serving line and later log text can be read by the parent.
            const int fd = ::open(m_err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(fd, 2);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        const std::string serving = "serving tcp://127.0.0.1:";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // The front picks its own port and tells it only in its log, so the file is read again
        // every 50 ms until the line appears or a minute has passed.
        while (Err().find(serving) == std::string::npos && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const std::string text = Err();
        // The loop also ends at the deadline, so the text is searched once more. If the line is
        // missing, m_port stays 0.
        if (text.find(serving) != std::string::npos)
            m_port = std::atoi(text.c_str() + text.find(serving) + serving.size());
    }
    ~FrontProcess()
    {
        // Without a child there is nothing to signal. Waiting for it before the file is removed
        // means that the program has finished writing.
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
        ::unlink(m_err.c_str());
    }
    pid_t Pid() const { return m_pid; }
    // The port it serves; 0 when it did not say so within a minute.
    int Port() const { return m_port; }
    // With WNOHANG, waitpid returns 0 only while the child is alive. Once it has ended, the call
    // returns its id or -1, and both count as not running.
    bool Running() const { return m_pid > 0 && ::waitpid(m_pid, nullptr, WNOHANG) == 0; }
    std::string Err() const
    {
        std::ifstream in(m_err);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    static inline int s_count = 0;
    std::string m_err;
    pid_t m_pid = -1;
    int m_port = 0;
};

// The program's notice texts, given in UTF-8 or in GBK on its command line, reach the
// client in GBK.
TEST(FrontProgram, NoticeTextsOfTheCommandLineGoOnTheWireInGbk)
{
    const std::string night = "\xE5\xA4\x9C\xE7\x9B\x98\x32\x31\x3A\x30\x30\xE5\xBC\x80\xE7\x9B\x98";  // 夜盘21:00开盘
    const std::string holiday = "\xE5\x9B\xBD\xE5\xBA\x86\xE4\xBC\x91\xE5\xB8\x82";                 // 国庆休市
    const std::string margin = "\xE4\xBF\x9D\xE8\xAF\x81\xE9\x87\x91\xE8\xB0\x83\xE6\x95\xB4";       // 保证金调整
    // One bulletin is given in UTF-8 and the other in GBK, to cover both inputs. The number before
    // the colon of the trading notice is its delay, here 0.
    const FrontProcess front({"--quiet", "--relaxed-flow", "--bulletin", std::string(kBroker) + "=" + night,
                              "--bulletin", std::string(kBroker) + "=" + ctptest::Gbk(holiday), "--trading-notice",
                              std::string("0:") + kBroker + "=" + margin});
    const int port = front.Port();
    ASSERT_GT(port, 0) << "awaited the front's serving line: " << front.Err();

    ServiceClient t(port);
    t.Ready(kDemoUser);
    // The notice goes out a moment after the start: pushed when logged in by then, else listed.
    for (int id = 1; id <= 100; ++id) {
        CThostFtdcQryTradingNoticeField qn{};
        ASSERT_EQ(0, t.api->ReqQryTradingNotice(&qn, id));
        // A query sent before the notice went out is answered without a record, so the loop asks
        // again with a new id. After each answer it allows a short wait for either way of arrival
        // and stops at the first.
        t.WaitReply(t.queryReplies, id);
        if (t.WaitFor([&] { return !t.queriedNotices.empty() || !t.tradingNotices.empty(); }, 200)) break;
    }
    CThostFtdcQryNoticeField qb{};
    // The id 1000 lies outside the 1 to 100 used by the loop, whose answers are in the same list.
    ASSERT_EQ(0, t.api->ReqQryNotice(&qb, 1000));
    EXPECT_EQ(0, t.WaitReply(t.queryReplies, 1000).errorId);
    // Each bulletin is an answer of its own: the first may come before the second.
    t.WaitFor([&] { return t.bulletins.size() >= 2; }, 60000);
    std::lock_guard<std::mutex> lk(t.m);
    ASSERT_TRUE(!t.queriedNotices.empty() || !t.tradingNotices.empty()) << "awaited the trading notice";
    EXPECT_EQ(ctptest::Gbk(margin), !t.tradingNotices.empty() ? std::string(t.tradingNotices[0].FieldContent)
                                                     : std::string(t.queriedNotices[0].FieldContent));
    ASSERT_EQ(2u, t.bulletins.size());
    // The bulletins are expected in the order of the command line, both now in GBK whichever
    // encoding they were given in.
    EXPECT_EQ(ctptest::Gbk(night), std::string(t.bulletins[0].Content));
    EXPECT_EQ(ctptest::Gbk(holiday), std::string(t.bulletins[1].Content));
}

// The program's signals for a moment its user chooses: SIGRTMIN sends the timed trading notices
// at once, SIGHUP drops every connection; the front goes on serving and the client reconnects.
TEST(FrontProgram, SignalsSendTheTimedNoticesAndDropTheConnectionsNow)
{
    // The notice is timed for an hour after the start, far beyond the waits of this test, so its
    // arrival can only be due to the signal.
    const FrontProcess front({"--relaxed-flow", "--trading-notice", std::string("3600:") + kBroker + "=margin call"});
    ASSERT_GT(front.Port(), 0) << "awaited the front's serving line: " << front.Err();
    ServiceClient t(front.Port());
    t.Ready(kDemoUser);

    ASSERT_EQ(0, ::kill(front.Pid(), SIGRTMIN));
    ASSERT_TRUE(t.WaitFor([&] { return t.tradingNotices.size() == 1; }, 60000))
        << "awaited the trading notice after SIGRTMIN: " << front.Err();
    {
        std::lock_guard<std::mutex> lk(t.m);
        EXPECT_STREQ("margin call", t.tradingNotices[0].FieldContent);
        // Sending the notices must leave the connection alone. This also fixes the starting point
        // for the counts of the drop below.
        EXPECT_EQ(0, t.disconnected);
    }

    ASSERT_EQ(0, ::kill(front.Pid(), SIGHUP));
    // The client reconnects by itself, so the count of connections goes to 2 without a call from
    // the test.
    ASSERT_TRUE(t.WaitFor([&] { return t.disconnected == 1 && t.connected == 2; }, 60000))
        << "awaited the drop and the reconnection after SIGHUP: " << front.Err();
    EXPECT_TRUE(front.Running());
    EXPECT_NE(std::string::npos, front.Err().find("closed: dropped on request")) << front.Err();
    // A reconnected session is not logged in any more. The new login also shows that the front
    // still answers requests.
    EXPECT_EQ(0, t.Login(kDemoUser, kPassword));
}

TEST_F(ServicesTest, FaultSwitchesAsTheClientSeesThem)
{
    // Delays and drop times follow this clock, so the test moves time by hand instead of waiting.
    // It is created before the client and so outlives it.
    qm::ManualClock clock;
    qm::ScopedClock scoped(clock);
    ServiceClient t(front.Port());
    t.Ready(kDemoUser);
    CThostFtdcQryTradingAccountField qa{};
    CThostFtdcQryInvestorPositionField qp{};

    // Refused by the library itself with -2 or -3.
    for (int code : {-2, -3}) {
        ASSERT_TRUE(front.SetRefusal("ReqQryInvestorPosition", code));
        ASSERT_TRUE(t.Confirm());  // one round trip: the switch has reached the client
        // The call itself returns the code, so no request goes out and no answer is to be awaited.
        EXPECT_EQ(code, t.api->ReqQryInvestorPosition(&qp, 1));
    }
    // A code of -5 is turned down by the switch, while 0 below removes the refusal.
    EXPECT_FALSE(front.SetRefusal("ReqQryInvestorPosition", -5));
    ASSERT_TRUE(front.SetRefusal("ReqQryInvestorPosition", 0));
    ASSERT_TRUE(t.Confirm());
    EXPECT_EQ(0, t.api->ReqQryInvestorPosition(&qp, 2));

    // Error 90 twice, then the answer.
    ASSERT_TRUE(front.SetBusyAnswers("ReqQryTradingAccount", 2));
    for (int id = 3; id <= 5; ++id)
        ASSERT_EQ(0, t.api->ReqQryTradingAccount(&qa, id));
    // The busy count of 2 uses up the requests 3 and 4, so 5 is the first with a real answer. Once
    // that is in, both errors have arrived, and the second must carry the id 4.
    ASSERT_TRUE(t.WaitLast(t.accountAnswers, 5));
    {
        std::lock_guard<std::mutex> lk(t.m);
        ASSERT_EQ(2u, t.errors.size());
        EXPECT_EQ(90, t.errors[0].errorId);
        EXPECT_FALSE(t.errors[0].errorMsg.empty());
        EXPECT_EQ(4, t.errors[1].requestId);
    }

    // Answers held back until the clock has moved.
    front.SetAnswerDelay(5000);
    ASSERT_EQ(0, t.api->ReqQryTradingAccount(&qa, 6));
    // The front holds the answer once it has read the request (no callback tells the client).
    for (int i = 0; i < 2000 && front.DelayedAnswers() != 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Makes sure that the front really holds the answer. Otherwise the check below, that nothing
    // has come, could pass just because the request was still on its way.
    ASSERT_EQ(1, front.DelayedAnswers());
    {
        std::lock_guard<std::mutex> lk(t.m);
        for (const auto& a : t.accountAnswers)
            EXPECT_NE(6, a.requestId);
    }
    clock.Advance(5000);
    // Moving the clock wakes nobody. Poke makes the front look at the time again and send what is
    // due.
    front.Poke();
    ASSERT_TRUE(t.WaitLast(t.accountAnswers, 6));
    front.SetAnswerDelay(0);

    // Dropped after two more requests, and at a set time.
    front.DropAfterRequests(2);
    // The first of the two counted requests is still answered normally; the drop comes with the
    // second. That is why nothing waits for an answer to 8, only for the disconnection and the new
    // connection.
    ASSERT_EQ(0, t.api->ReqQryTradingAccount(&qa, 7));
    ASSERT_TRUE(t.WaitLast(t.accountAnswers, 7));
    ASSERT_EQ(0, t.api->ReqQryTradingAccount(&qa, 8));
    ASSERT_TRUE(t.WaitFor([&] { return t.disconnected == 1 && t.connected == 2; }));
    front.DropAfterRequests(0);
    front.DropConnectionsAt(clock.WallMs() + 60000);
    // The drop is due in 60000 ms by the manual clock, so this look at the time must not cause it.
    // The login that follows and the unchanged count confirm that.
    front.Poke();
    EXPECT_EQ(0, t.Login(kDemoUser, kPassword));
    {
        std::lock_guard<std::mutex> lk(t.m);
        EXPECT_EQ(1, t.disconnected);
    }
    clock.Advance(60000);
    front.Poke();
    ASSERT_TRUE(t.WaitFor([&] { return t.disconnected == 2; }));

    // Left unanswered: the front reads the query and says nothing; a request sent behind it is
    // answered.
    EXPECT_FALSE(front.SetUnanswered("ReqNothing", true));
    ASSERT_TRUE(front.SetUnanswered("ReqQryTradingAccount", true));
    // The connection of t has just been dropped, so a new client with a session of its own makes
    // this check.
    ServiceClient u(front.Port());
    u.Ready(kDemoUser);
    ASSERT_EQ(0, u.api->ReqQryTradingAccount(&qa, 9));
    ASSERT_TRUE(u.Confirm());  // answered after the front has read the query
    {
        std::lock_guard<std::mutex> lk(u.m);
        EXPECT_TRUE(u.accountAnswers.empty());
    }
    // The switch belongs to the front and not to the client, so it is taken back at the end.
    ASSERT_TRUE(front.SetUnanswered("ReqQryTradingAccount", false));
}

// The token query is answered whether or not the front grants it; only a granted one brings
// the token notice.
TEST_F(ServicesTest, TokenQueryIsAnsweredWithOrWithoutAnError)
{
    ServiceClient t(front.Port());
    t.Ready(kDemoUser);
    CThostFtdcQueryCFMMCTradingAccountTokenField q{};
    Set(q.BrokerID, kBroker);
    Set(q.InvestorID, kDemoUser);

    ASSERT_TRUE(front.SetErrorAnswer("ReqQueryCFMMCTradingAccountToken", 1));
    ASSERT_EQ(0, t.api->ReqQueryCFMMCTradingAccountToken(&q, 21));
    // The id picks the right answer from tokenReplies. The refusal has to arrive through the
    // query's own callback, with the error but without a record.
    Reply refused = t.WaitReply(t.tokenReplies, 21);
    EXPECT_EQ(1, refused.errorId);
    EXPECT_FALSE(refused.hasRecord);

    ASSERT_TRUE(front.SetErrorAnswer("ReqQueryCFMMCTradingAccountToken", 0));
    ASSERT_EQ(0, t.api->ReqQueryCFMMCTradingAccountToken(&q, 22));
    Reply granted = t.WaitReply(t.tokenReplies, 22);
    EXPECT_EQ(0, granted.errorId);
    EXPECT_TRUE(granted.hasRecord);
    // The notice comes apart from the answer. Waiting for it also gives the callback time to store
    // its flag for the second answer.
    ASSERT_TRUE(t.WaitFor([&] { return !t.tokens.empty(); }));
    std::lock_guard<std::mutex> lk(t.m);
    EXPECT_EQ(1u, t.tokens.size());  // none for the refused query
    EXPECT_EQ((std::vector<bool>{true, true}), t.tokenLast);
}

TEST_F(ServicesTest, StoppedQuotesAreNotSent)
{
    MdClient md(front.Port());
    md.Start();
    ASSERT_TRUE(md.LoginAndSubscribe({"rb2510"}));
    // The quote sent on subscribing must be in before the stop, so that the count starts from
    // exactly one.
    ASSERT_TRUE(md.WaitFor([&] { return md.quotes == 1; }));
    front.StopQuotes(true);
    // SetQuote still succeeds while quotes are stopped; the quote is just not sent.
    ASSERT_TRUE(front.SetQuote("rb2510", 3100, 1, 3101, 1));
    front.StopQuotes(false);
    ASSERT_TRUE(front.SetQuote("rb2510", 3120, 1, 3121, 1));
    ASSERT_TRUE(md.WaitFor([&] { return !md.last.empty() && md.last.back().BidPrice1 == 3120; }));
    // The quote with a bid of 3100 was neither sent nor kept for later, or the count would be 3.
    EXPECT_EQ(2, md.quotes.load());  // the snapshot and the quote after the resume
}

} // namespace
