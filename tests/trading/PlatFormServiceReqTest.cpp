/*
 * Runs the request wrappers of CPlatFormService and checks the return value, what they write into
 * the caller's record, what arrives at the front and what ends up in the log. A test brings the
 * service up with LoginReady, calls wrappers through svc and then waits on traderLog, which the
 * callbacks fill from another thread, so it is read under its mutex. Orders come after a
 * settlement confirmation. AllRequests carries one record per record-taking wrapper for the tests
 * that sweep over the whole set, and the last test reads the log folder back as one text.
 */
#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/win/ModulePath.h"
#include "terminal/config/PlatformConfig.h"
#include "tests/trading/BridgeTestSupport.h"

using namespace bridgetest;

namespace {

// One call of every wrapper on zeroed records; the records are kept so that a test can look
// at what the wrapper wrote into them.
struct AllRequests {
    AllRequests()
    {
        // AllZero compares raw bytes, so the records are cleared as raw memory: the braces on the
        // members would keep whatever a constructor sets and need not clear padding.
        for (auto& r : Records()) std::memset(r.first, 0, r.second);
    }
    // Both the clearing in the constructor and the check in AllZero walk this list. A record added
    // to the struct but not listed here would be neither cleared nor checked. The pointers lead
    // into this object, so they are good only while it lives.
    std::vector<std::pair<void*, size_t>> Records()
    {
        return {{&order, sizeof order},         {&userPw, sizeof userPw},
                {&userPwNoLogin, sizeof userPwNoLogin}, {&accountPw, sizeof accountPw},
                {&parked, sizeof parked},       {&parkedAction, sizeof parkedAction},
                {&action, sizeof action},       {&removeParked, sizeof removeParked},
                {&removeParkedAction, sizeof removeParkedAction},
                {&toFuture, sizeof toFuture},   {&toBank, sizeof toBank},
                {&forQuote, sizeof forQuote},   {&exec, sizeof exec},
                {&execAction, sizeof execAction}};
    }
    PlatformStru_InputOrder order{};
    CThostFtdcUserPasswordUpdateField userPw{};
    // The two password wrappers take the same type but get a record each, so that a write by one
    // cannot be mistaken for a write by the other. The two transfer records further down are
    // separate for the same reason.
    CThostFtdcUserPasswordUpdateField userPwNoLogin{};
    CThostFtdcTradingAccountPasswordUpdateField accountPw{};
    CThostFtdcParkedOrderField parked{};
    CThostFtdcParkedOrderActionField parkedAction{};
    CThostFtdcInputOrderActionField action{};
    CThostFtdcRemoveParkedOrderField removeParked{};
    CThostFtdcRemoveParkedOrderActionField removeParkedAction{};
    CThostFtdcReqTransferField toFuture{};
    CThostFtdcReqTransferField toBank{};
    CThostFtdcInputForQuoteField forQuote{};
    CThostFtdcInputExecOrderField exec{};
    CThostFtdcInputExecOrderActionField execAction{};

    // The name serves failure messages and lets a test pick out the wrappers it must skip; fn
    // gives the wrappers one common shape of service and request id in, result code out.
    struct Call {
        const char* name;
        std::function<int32_t(CPlatFormService&, int32_t)> fn;
    };
    // The lambdas capture this object, not copies of its records, so the list must not outlive it
    // and what a wrapper writes can be read from the members afterwards. The confirmation takes no
    // record and ignores the id. The exercise and its action stay last, because the stamping test
    // works out their request ids from the end of the list.
    std::vector<Call> Calls()
    {
        return {
            {"ReqUserPasswordUpdate", [&](CPlatFormService& s, int id) { return s.ReqUserPasswordUpdate(userPw, id); }},
            {"ReqUserPasswordUpdate_nologin",
             [&](CPlatFormService& s, int id) { return s.ReqUserPasswordUpdate_nologin(userPwNoLogin, id); }},
            {"ReqTradingAccountPasswordUpdate",
             [&](CPlatFormService& s, int id) { return s.ReqTradingAccountPasswordUpdate(accountPw, id); }},
            {"ReqOrderInsert", [&](CPlatFormService& s, int id) { return s.ReqOrderInsert(order, id); }},
            {"ReqParkedOrderInsert", [&](CPlatFormService& s, int id) { return s.ReqParkedOrderInsert(parked, id); }},
            {"ReqParkedOrderAction",
             [&](CPlatFormService& s, int id) { return s.ReqParkedOrderAction(parkedAction, id); }},
            {"ReqOrderAction", [&](CPlatFormService& s, int id) { return s.ReqOrderAction(action, id); }},
            {"ReqSettlementInfoConfirm", [&](CPlatFormService& s, int) { return s.ReqSettlementInfoConfirm(); }},
            {"ReqRemoveParkedOrder",
             [&](CPlatFormService& s, int id) { return s.ReqRemoveParkedOrder(removeParked, id); }},
            {"ReqRemoveParkedOrderAction",
             [&](CPlatFormService& s, int id) { return s.ReqRemoveParkedOrderAction(removeParkedAction, id); }},
            {"ReqFromBankToFutureByFuture",
             [&](CPlatFormService& s, int id) { return s.ReqFromBankToFutureByFuture(toFuture, id); }},
            {"ReqFromFutureToBankByFuture",
             [&](CPlatFormService& s, int id) { return s.ReqFromFutureToBankByFuture(toBank, id); }},
            {"ReqForQuoteInsert", [&](CPlatFormService& s, int id) { return s.ReqForQuoteInsert(forQuote, id); }},
            {"ReqExecOrderInsert", [&](CPlatFormService& s, int id) { return s.ReqExecOrderInsert(exec, id); }},
            {"ReqExecOrderAction", [&](CPlatFormService& s, int id) { return s.ReqExecOrderAction(execAction, id); }},
        };
    }
    // Scans the records byte by byte, padding included, and stops at the first byte that is not
    // zero. It is meaningful only as long as the test itself has set nothing in them.
    bool AllZero()
    {
        for (auto& r : Records()) {
            const auto* p = static_cast<const unsigned char*>(r.first);
            for (size_t i = 0; i < r.second; ++i)
                if (p[i]) return false;
        }
        return true;
    }
};

class BridgeRequests : public BridgeFixture {
protected:
    // Builds a one-lot buy that opens a position. The price type is a parameter, so an any-price
    // order is made here too, with price 0. Broker, investor, user, order reference and request id
    // stay empty on purpose: the wrapper has to fill them, and the tests check that it did.
    PlatformStru_InputOrder LimitOrder(const char* instrument, char priceType, double price)
    {
        PlatformStru_InputOrder o{};
        Set(o.InstrumentID, instrument);
        o.OrderPriceType = priceType;
        o.Direction = CtpDirection::Buy;
        o.CombOffsetFlag[0] = CtpOffsetFlag::Open;
        o.CombHedgeFlag[0] = CtpHedgeFlag::Speculation;
        o.LimitPrice = price;
        o.VolumeTotalOriginal = 1;
        o.TimeCondition = '3';    // good for the day
        o.VolumeCondition = '1';  // any volume
        o.MinVolume = 1;
        o.ContingentCondition = '1';
        o.ForceCloseReason = '0';
        return o;
    }
    // The price type the front saw for an order reference: from its order notice or the
    // echo of a refused insert.
    bool PriceTypeAtFront(const std::string& ref, char& type)
    {
        // The lock is taken inside the condition and released between two tries, so that the
        // callbacks can add entries while the test waits. The comma expression stores the price
        // type and then answers true; on a timeout type keeps the caller's value.
        return WaitUntil([&] {
            std::lock_guard<std::mutex> g(traderLog.m);
            for (const auto& o : traderLog.orders)
                if (ref == o.OrderRef) return type = o.OrderPriceType, true;
            // A refused insert is looked up by its echoed input, since waiting for an order notice
            // alone could run into the timeout.
            for (const auto& o : traderLog.insertAnswers)
                if (ref == o.OrderRef) return type = o.OrderPriceType, true;
            return false;
        });
    }
    // Orders need the day's settlement statement confirmed.
    void Confirm()
    {
        // The id is read before the call because the confirmation draws its request id from this
        // counter. Read afterwards, it could name a later request, and the wait below would look
        // for the wrong answer.
        const int32_t id = svc->GetLoginInfo().RequestID.load();
        // An ASSERT in a helper leaves only the helper: the test that called Confirm goes on, with
        // the failure recorded.
        ASSERT_EQ(0, svc->ReqSettlementInfoConfirm());
        ASSERT_TRUE(Answered(id));
    }
    bool Answered(int requestId)
    {
        // Looks only for the id, not for the verdict, so a request answered with an error counts
        // as answered. An id that is already in the list succeeds at once; a test waiting for a
        // new answer needs an id it has not used before.
        return WaitUntil([&] {
            std::lock_guard<std::mutex> g(traderLog.m);
            return std::find(traderLog.answeredRequests.begin(), traderLog.answeredRequests.end(), requestId) !=
                   traderLog.answeredRequests.end();
        });
    }
};

// Works in two rounds: first without any login, then after a full login with the trade state set
// by hand. The second round shows that an existing API is not enough and that the state itself is
// checked.
TEST_F(BridgeRequests, EveryWrapperRefusesUntilTheTradeSideIsReady)
{
    AllRequests r;
    for (const auto& call : r.Calls()) EXPECT_EQ(-999, call.fn(*svc, 7)) << call.name << " before any login";
    EXPECT_TRUE(r.AllZero()) << "a refused call leaves the caller's record alone";

    LoginReady();
    for (int32_t state : {TradeStatus_LoggedOut, TradeStatus_FrontConnected, TradeStatus_Refused,
                          TradeStatus_LoggedIn, TradeStatus_Closing}) {
        // Setting the state directly leaves the rest of the login in place, so the refusal can
        // come only from the state and not from a lost connection.
        svc->GetLoginInfo().SetTradeStatus(state);
        for (const auto& call : r.Calls()) {
            if (std::string(call.name) == "ReqUserPasswordUpdate_nologin") continue;  // needs only the API
            EXPECT_EQ(-999, call.fn(*svc, 7)) << call.name << " in trade state " << state;
        }
    }
    // One check after the loop covers the five states together, as nothing clears the records in
    // between: a byte written in an earlier state would still be there.
    EXPECT_TRUE(r.AllZero());
}

// Follows the order reference from the login's maximum to the caller's record and on to the front,
// then sets the counter by hand to show that the next references continue from it.
TEST_F(BridgeRequests, OrdersAreStampedAndContinueFromMaxOrderRef)
{
    LoginReady();
    Confirm();
    int maxOrderRef = 0;
    {
        std::lock_guard<std::mutex> g(traderLog.m);
        // atoi skips leading blanks and gives 0 for an empty text, so a front with no earlier
        // orders leads to 1 as the first reference.
        maxOrderRef = std::atoi(traderLog.maxOrderRef.c_str());
    }
    PlatformStru_InputOrder o = LimitOrder("rb2510", CtpOrderPriceType::LimitPrice, 3000);
    // A recognisable pattern instead of zeros, so that clearing this area would show as well as
    // writing to it. Byte 131 is the sample checked below.
    std::memset(o.OrderEntryData, 0x5A, sizeof o.OrderEntryData);
    ASSERT_EQ(0, svc->ReqOrderInsert(o, 41));
    char expected[16];
    // The reference is right-aligned in 12 characters: a maximum of 0 gives eleven blanks and a 1.
    // With the ending zero that takes 13 bytes of the 16. The fixed width also makes positive
    // numbers sort as text in the order of their values.
    std::snprintf(expected, sizeof expected, "%12d", maxOrderRef + 1);
    EXPECT_STREQ(expected, o.OrderRef);
    EXPECT_STREQ(kBroker, o.BrokerID);
    EXPECT_STREQ(kUser, o.InvestorID);
    EXPECT_STREQ(kUser, o.UserID);
    EXPECT_EQ(41, o.RequestID);
    EXPECT_EQ(0x5A, static_cast<unsigned char>(o.OrderEntryData[131])) << "the order-entry data is not touched";

    // The order notice comes on another thread, so the list may still be empty when the insert
    // returns; front() on an empty list would be undefined.
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> g(traderLog.m);
        return !traderLog.orders.empty();
    }));
    {
        std::lock_guard<std::mutex> g(traderLog.m);
        // This is a reference into the shared list, so the lock has to be held for as long as it
        // is used.
        const CThostFtdcOrderField& atFront = traderLog.orders.front();
        EXPECT_STREQ(expected, atFront.OrderRef);
        EXPECT_STREQ(kBroker, atFront.BrokerID);
        EXPECT_STREQ(kUser, atFront.InvestorID);
        EXPECT_STREQ(kUser, atFront.UserID);
        EXPECT_STREQ("rb2510", atFront.InstrumentID);
    }

    // The trader callbacks seed the counter from the login answer's MaxOrderRef.
    svc->m_CurOrderRef = 17;
    // The counter is raised before it is used: 17 gives 18 for this order and 19 for the parked
    // order after it.
    PlatformStru_InputOrder next = LimitOrder("rb2510", CtpOrderPriceType::LimitPrice, 3001);
    ASSERT_EQ(0, svc->ReqOrderInsert(next, 42));
    EXPECT_STREQ("          18", next.OrderRef);
    char type = 0;
    // The price type itself does not matter here; finding the reference at the front is the proof
    // that the order went out under it.
    EXPECT_TRUE(PriceTypeAtFront("          18", type));

    // A parked order shares the counter.
    CThostFtdcParkedOrderField parked{};
    // Only instrument and price type are filled in. The test looks at the stamps and at the
    // answer's arrival, not at whether the front accepts the order.
    Set(parked.InstrumentID, "rb2510");
    parked.OrderPriceType = CtpOrderPriceType::LimitPrice;
    ASSERT_EQ(0, svc->ReqParkedOrderInsert(parked, 43));
    EXPECT_STREQ("          19", parked.OrderRef);
    EXPECT_STREQ(kBroker, parked.BrokerID);
    EXPECT_STREQ(kUser, parked.InvestorID);
    EXPECT_STREQ(kUser, parked.UserID);
    EXPECT_EQ(43, parked.RequestID);
    EXPECT_TRUE(Answered(43));
}

// The change depends on instrument and price type together: IF2506 at any price arrives as best
// price, rb2510 at any price arrives unchanged, and IF2506 with a limit of 3500 stays a limit
// order.
TEST_F(BridgeRequests, AnyPriceOrdersForCffexGoOutAsBestPrice)
{
    LoginReady();
    Confirm();
    struct Case {
        const char* instrument;
        char type;
        double price;
        char atFront;
    } const cases[] = {
        {"IF2506", CtpOrderPriceType::AnyPrice, 0, CtpOrderPriceType::BestPrice},
        {"rb2510", CtpOrderPriceType::AnyPrice, 0, CtpOrderPriceType::AnyPrice},
        {"IF2506", CtpOrderPriceType::LimitPrice, 3500, CtpOrderPriceType::LimitPrice},
    };
    for (const Case& c : cases) {
        PlatformStru_InputOrder o = LimitOrder(c.instrument, c.type, c.price);
        // The request id 50 can repeat because the orders are told apart by OrderRef, which the
        // wrapper writes anew on each insert.
        ASSERT_EQ(0, svc->ReqOrderInsert(o, 50));
        // The record still shows the requested type after the call, so a replacement must be made
        // on what is sent and not in the caller's record.
        EXPECT_EQ(c.type, o.OrderPriceType) << "the caller's record keeps its price type";
        char type = 0;
        ASSERT_TRUE(PriceTypeAtFront(o.OrderRef, type)) << c.instrument;
        EXPECT_EQ(c.atFront, type) << c.instrument << " " << c.type;
    }
}

// Goes through confirmation, insert and cancel one after the other, since the cancel needs a
// resting order and the order needs the confirmation. The remaining wrappers then run in one loop,
// and their stamps are checked at the end.
TEST_F(BridgeRequests, ActionsConfirmationAndTheOtherRequestsAreStamped)
{
    LoginReady();
    // The confirmation takes its request id from the login record's counter: the login used 0 and 1.
    const int32_t confirmId = svc->GetLoginInfo().RequestID.load();
    EXPECT_EQ(2, confirmId);
    ASSERT_EQ(0, svc->ReqSettlementInfoConfirm());
    ASSERT_TRUE(Answered(confirmId));
    {
        std::lock_guard<std::mutex> g(traderLog.m);
        EXPECT_EQ(0, traderLog.errorsByRequest[confirmId]);
        ASSERT_FALSE(traderLog.confirms.empty());
        EXPECT_STREQ(kBroker, traderLog.confirms.back().BrokerID);
        EXPECT_STREQ(kUser, traderLog.confirms.back().InvestorID);
    }

    PlatformStru_InputOrder o = LimitOrder("rb2510", CtpOrderPriceType::LimitPrice, 3000);
    ASSERT_EQ(0, svc->ReqOrderInsert(o, 60));
    CThostFtdcOrderField resting{};
    // An order can bring several notices, and an early one may lack the exchange's number. The
    // wait therefore asks for a filled OrderSysID and takes a copy, because the list may change
    // once the lock is released.
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> g(traderLog.m);
        for (const auto& n : traderLog.orders)
            if (std::strcmp(n.OrderRef, o.OrderRef) == 0 && n.OrderSysID[0]) return resting = n, true;
        return false;
    }));

    // Cancel it: the action is stamped and the front cancels the order.
    CThostFtdcInputOrderActionField action{};
    // The action names the order in both ways at once: by reference, front and session, and by
    // exchange and system number. Each copy takes the width of the target field, which relies on
    // both structs declaring that field with the same type.
    std::memcpy(action.OrderRef, resting.OrderRef, sizeof action.OrderRef);
    action.FrontID = resting.FrontID;
    action.SessionID = resting.SessionID;
    std::memcpy(action.ExchangeID, resting.ExchangeID, sizeof action.ExchangeID);
    std::memcpy(action.OrderSysID, resting.OrderSysID, sizeof action.OrderSysID);
    std::memcpy(action.InstrumentID, resting.InstrumentID, sizeof action.InstrumentID);
    // Starts with a value other than '0', so that the '0' expected after the call can only have
    // been written by the wrapper.
    action.ActionFlag = '3';
    ASSERT_EQ(0, svc->ReqOrderAction(action, 61));
    EXPECT_STREQ(kBroker, action.BrokerID);
    EXPECT_STREQ(kUser, action.InvestorID);
    EXPECT_EQ(61, action.RequestID);
    EXPECT_EQ('0', action.ActionFlag);
    EXPECT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> g(traderLog.m);
        // The whole list is searched because earlier notices of the same order carry another
        // status; looking at just the first match would miss the cancellation.
        for (const auto& n : traderLog.orders)
            if (std::strcmp(n.OrderRef, o.OrderRef) == 0 && n.OrderStatus == '5') return true;
        return false;
    })) << "the front cancelled the order";

    // The rest: each reaches the front (its answer carries the request id) with its record stamped.
    AllRequests r;
    // A broker id unlike the one used for the login makes stamping visible: if a password wrapper
    // wrote into the caller's record, the \"0000\" checked at the end would be gone.
    Set(r.userPw.BrokerID, "0000");
    Set(r.userPw.OldPassword, "old");
    Set(r.userPwNoLogin.BrokerID, "0000");
    Set(r.userPwNoLogin.UserID, kUser);
    Set(r.accountPw.CurrencyID, "CNY");
    // Starts well above the ids 2, 60 and 61 used so far, so an old answer cannot satisfy the
    // wait. The id is raised before each call, so after the loop it is the last one used: twelve
    // calls take 101 to 112.
    int id = 100;
    for (const auto& call : r.Calls()) {
        const std::string name = call.name;
        // These three have run above with the filled records they need; here they would only get
        // the empty ones.
        if (name == "ReqOrderInsert" || name == "ReqOrderAction" || name == "ReqSettlementInfoConfirm") continue;
        EXPECT_EQ(0, call.fn(*svc, ++id)) << name;
        EXPECT_TRUE(Answered(id)) << name;
    }
    EXPECT_STREQ(kBroker, r.parkedAction.BrokerID);
    EXPECT_STREQ(kUser, r.parkedAction.InvestorID);
    EXPECT_EQ('0', r.parkedAction.ActionFlag);
    EXPECT_STREQ(kBroker, r.removeParked.BrokerID);
    EXPECT_STREQ(kUser, r.removeParked.InvestorID);
    EXPECT_STREQ(kBroker, r.removeParkedAction.BrokerID);
    EXPECT_STREQ(kUser, r.removeParkedAction.InvestorID);
    EXPECT_STREQ(kBroker, r.toFuture.BrokerID);
    EXPECT_STREQ(kUser, r.toFuture.AccountID);
    EXPECT_STREQ(kBroker, r.toBank.BrokerID);
    EXPECT_STREQ(kUser, r.toBank.AccountID);
    // Quote requests, exercises and exercise actions count on counters of their own, from 1.
    EXPECT_STREQ("           1", r.forQuote.ForQuoteRef);
    EXPECT_STREQ(kUser, r.forQuote.UserID);
    EXPECT_STREQ("           1", r.exec.ExecOrderRef);
    EXPECT_STREQ(kBroker, r.exec.BrokerID);
    // The exercise is the last call but one and its action the last, hence 111 and 112 for their
    // request ids.
    EXPECT_EQ(id - 1, r.exec.RequestID);
    // The action's reference is a number, whereas the quote request and the exercise carry theirs
    // as text in 12 characters.
    EXPECT_EQ(1, r.execAction.ExecOrderActionRef);
    EXPECT_STREQ(kUser, r.execAction.InvestorID);
    EXPECT_EQ(id, r.execAction.RequestID);
    // The password changes build their own records; the caller's stay as they were.
    EXPECT_STREQ("0000", r.userPw.BrokerID);
    EXPECT_STREQ("0000", r.userPwNoLogin.BrokerID);
}

// The forced change of a first login runs before the login has finished: it needs only the API
// and goes to the broker of this login.
TEST_F(BridgeRequests, PasswordChangeBeforeReadyUsesTheLoginBroker)
{
    CThostFtdcUserPasswordUpdateField f{};
    EXPECT_EQ(-999, svc->ReqUserPasswordUpdate_nologin(f, 0)) << "no API: nothing is sent";
    LoginReady();
    // Puts the service back into a state in which the other wrappers answer -999, as the first
    // test shows, while the API from the login is still there.
    svc->GetLoginInfo().SetTradeStatus(TradeStatus_LoggedIn);
    Set(f.BrokerID, "0000");
    Set(f.UserID, kUser);
    EXPECT_EQ(0, svc->ReqUserPasswordUpdate_nologin(f, 0));
}

// Joins the files of the log folder into one text. The folder lies beside the module and is named
// after the program, so a program called tests logs into log_tests. The files come in directory
// order, not by time. A failed path lookup or a missing folder gives an empty text, so a caller
// that looks for the absence of something must also check that the log has content.
std::string ReadLogFolder()
{
    char exe[4096];
    char folder[4096];
    // The two helpers report failure differently: the file path with 0, the folder with a negative
    // value.
    if (qm::ModuleFilePath(exe, sizeof exe) == 0 || qm::ModuleFolder(folder, sizeof folder) < 0) return "";
    std::string name = exe;
    // Without a slash rfind gives npos, and adding 1 wraps to 0, so the whole name is kept.
    name = name.substr(name.rfind('/') + 1);
    const std::string dir = std::string(folder) + "/log_" + name;
    std::string all;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            // Leaves out the entries for the folder itself and its parent, along with hidden
            // files.
            if (e->d_name[0] == '.') continue;
            std::ifstream in(dir + "/" + e->d_name, std::ios::binary);
            // A new stream for each file: inserting the buffer of an empty file sets the fail bit,
            // and a shared stream would then drop the files that follow.
            std::stringstream ss;
            ss << in.rdbuf();
            all += ss.str();
        }
        closedir(d);
    }
    return all;
}

// Whether text is well-formed UTF-8.
bool IsUtf8(const std::string& text)
{
    // Goes from one lead byte to the next. For E7 94 A8 the lead gives a length of 3, the two
    // bytes after it are checked as continuations, and the scan moves on by 3. An empty text
    // passes.
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The length comes from the high bits of the lead byte, and 0 means the byte cannot start
        // a character. That covers a stray continuation byte, C0 and C1, which could only encode
        // ASCII in two bytes, and values above F4, which lie beyond the Unicode range.
        const size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 && c >= 0xC2 ? 2 : (c & 0xF0) == 0xE0 ? 3
                                  : (c & 0xF8) == 0xF0 && c <= 0xF4 ? 4 : 0;
        // The second condition catches a character cut off at the end of the text and keeps the
        // loop below within it.
        if (n == 0 || i + n > text.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

// The service's log holds no password; its request lines and the callbacks' lines are all
// UTF-8 and name their source file without its folder.
TEST_F(BridgeRequests, NoLogLineHoldsAPassword)
{
    // These switches are shared by the whole process, so they are set back after the logouts to
    // keep later tests from logging more than they expect.
    PlatformCfg::Log::ReqFromBankToFutureByFuture = true;
    PlatformCfg::Log::ReqOrderInsert = true;
    LoginReady();
    ASSERT_EQ(0, svc->LoginQuot(kUser, kPassword));

    CThostFtdcUserPasswordUpdateField pw{};
    // The values have telling prefixes, and the search below uses the prefix only, so a value
    // logged with its end cut off would still be found.
    Set(pw.OldPassword, "OldSecret#5501");
    Set(pw.NewPassword, "NewSecret#5502");
    EXPECT_EQ(0, svc->ReqUserPasswordUpdate(pw, 1));
    EXPECT_EQ(0, svc->ReqUserPasswordUpdate_nologin(pw, 2));
    CThostFtdcTradingAccountPasswordUpdateField apw{};
    Set(apw.OldPassword, "OldSecret#5503");
    Set(apw.NewPassword, "NewSecret#5504");
    EXPECT_EQ(0, svc->ReqTradingAccountPasswordUpdate(apw, 3));
    CThostFtdcReqTransferField transfer{};
    Set(transfer.BankPassWord, "BankSecret#5505");
    Set(transfer.Password, "FundSecret#5506");
    Set(transfer.BankAccount, "BankAccount#5507");
    Set(transfer.CustomerName, "Customer#5508");
    Set(transfer.IdentifiedCardNo, "IdCard#5509");
    Set(transfer.Digest, "Digest#5510");
    // The same record goes out in both directions, which puts its private fields through both
    // transfer wrappers.
    EXPECT_EQ(0, svc->ReqFromBankToFutureByFuture(transfer, 4));
    EXPECT_EQ(0, svc->ReqFromFutureToBankByFuture(transfer, 5));
    // The quote login's answer comes on the API's thread and writes its line there; a logout
    // before it releases the API and the answer never comes.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Watches the log itself, since the line is what the checks need. Running out of time is not a
    // failure here; the check for the answer's line further down reports it. The steady clock
    // keeps the limit independent of changes to the system time.
    while (ReadLogFolder().find("OnRspUserLogin(") == std::string::npos && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    svc->LogoutTrade();
    svc->LogoutQuot();
    PlatformCfg::Log::ReqFromBankToFutureByFuture = false;
    PlatformCfg::Log::ReqOrderInsert = false;

    const std::string logs = ReadLogFolder();
    // These checks come first and end the test when they fail: in an empty log the searches for
    // secrets would find nothing and prove nothing.
    ASSERT_NE(std::string::npos, logs.find("LoginTrade:InvestorID=[880001],InvestorPW=[******]"));
    ASSERT_NE(std::string::npos, logs.find("ReqUserPasswordUpdate("));
    ASSERT_NE(std::string::npos, logs.find("BankPassWord=[******]"));
    ASSERT_NE(std::string::npos, logs.find("BankAccount=[******]"));
    for (const char* secret : {kPassword, "OldSecret#", "NewSecret#", "BankSecret#", "FundSecret#", "BankAccount#",
                               "Customer#", "IdCard#", "Digest#"})
        EXPECT_EQ(std::string::npos, logs.find(secret)) << secret;
    EXPECT_TRUE(IsUtf8(logs));
    // The characters are spelled as their UTF-8 bytes, so the comparison does not depend on the
    // encoding the compiler assumes for the source.
    EXPECT_NE(std::string::npos, logs.find("ReqUserPasswordUpdate(\xE7\x94\xA8\xE6\x88\xB7\xE5\x8F\xA3\xE4\xBB\xA4"));  // 用户口令
    EXPECT_NE(std::string::npos, logs.find("OnRspUserLogin(\xE7\x99\xBB\xE5\xBD\x95"))  // 登录
        << "no quote login answer within a minute";
    EXPECT_NE(std::string::npos, logs.find("[PlatFormServiceReq.cpp]["));
    // An absolute path in the brackets would begin with a slash right after the opening one.
    EXPECT_EQ(std::string::npos, logs.find("[/")) << "a source file named with its folder";
}

} // namespace
