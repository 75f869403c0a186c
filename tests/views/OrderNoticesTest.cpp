// Which notices order returns give, the suppression after a cancel request on the test clock,
// and the notices of refused cancels, requests for quote and exercise orders.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/win/Clock.h"
#include "terminal/trading/BusinessData.h"
#include "terminal/trading/PlatformStru.h"
#include "terminal/views/CancelRequestTimes.h"
#include "terminal/views/OrderCancel.h"
#include "terminal/views/OrderNotices.h"

namespace {

using namespace ordernotice;

// Builds an order whose exchange, reference, front and session are fixed, so two calls differ only
// in what the caller passes. An empty sysId stands for an order without a system id, which a key
// then has to tell apart by other fields.
PlatformStru_OrderInfo Order(char status, char submit, const char* sysId)
{
    PlatformStru_OrderInfo o;
    std::strcpy(o.InstrumentID, "rb2510");
    std::strcpy(o.ExchangeID, "SHFE");
    std::strcpy(o.OrderSysID, sysId);
    std::strcpy(o.OrderRef, "12");
    o.FrontID = 1;
    o.SessionID = 7;
    o.OrderStatus = status;
    o.OrderSubmitStatus = submit;
    return o;
}

TEST(CancelRequestTimes, AnAnswerWithinTwoSecondsOfTheRequestIsQuietAndErasesTheEntry)
{
    // The request is stamped at 4294967000 and answered at 4294967300, past the 32-bit limit of
    // 4294967295. A 32-bit count would read 4 there, while the true difference is still 300 and
    // inside the window.
    qm::ManualClock clock(4294967000LL);  // 32-bit tick counts would wrap within the window
    // The test clock must be in place before the first Stamp, so that the stamp and the later
    // check read the same time source.
    qm::ScopedClock use(clock);
    CancelRequestTimes t;
    const std::string key = CancelRequestTimes::KeyOf(Order('3', '3', "100"));
    EXPECT_EQ(key, "SHFE,100");
    t.Stamp(key);
    clock.Advance(300);
    EXPECT_TRUE(t.TakeQuiet(key));
    EXPECT_FALSE(t.Has(key));
    EXPECT_FALSE(t.TakeQuiet(key));  // the next return is announced

    // At 2500 ms the answer is too late to be quiet, yet taking it still removes the entry. A
    // stale request cannot silence a later return.
    t.Stamp(key);
    clock.Advance(2500);
    EXPECT_FALSE(t.TakeQuiet(key));
    EXPECT_FALSE(t.Has(key));
}

TEST(CancelRequestTimes, OrdersWithoutSystemIdDoNotShareAnEntry)
{
    // Both orders have the same exchange and no system id. A key of just "SHFE," would let a
    // cancel request for one silence the other, so the differing references 12 and 13 must reach
    // the key.
    PlatformStru_OrderInfo a = Order('a', '0', ""), b = Order('a', '0', "");
    std::strcpy(b.OrderRef, "13");
    EXPECT_NE(CancelRequestTimes::KeyOf(a), CancelRequestTimes::KeyOf(b));
    EXPECT_NE(CancelRequestTimes::KeyOf(a), "SHFE,");
}

TEST(OrderNotices, DecisionTable)
{
    // The three vectors run in parallel, one element per expected notice in the order given; empty
    // vectors mean that the status is silent.
    struct Case {
        const char* what;
        char status, submit;
        const char* sysId;
        Flags flags;
        std::vector<std::string> titles;
        std::vector<bool> popups;
        std::vector<int> beeps;
    };
    Flags on;
    // A sound that is switched off turns the beep into -1, but the notice itself is still
    // returned.
    Flags quiet;
    quiet.orderFailSound = quiet.cancelSuccessSound = quiet.orderSuccessSound = false;
    // Switching the popups off clears only the popup mark; title and beep stay as they were.
    Flags noPopups;
    noPopups.orderFailDlg = noPopups.cancelSuccessDlg = noPopups.orderSuccessDlg = false;
    // Status '5' has two meanings: without a system id, or with submit status '4', the order was
    // refused, otherwise it was cancelled. Submit status '4' on a queueing order gives both the
    // failure and the accepted notice, in that order. Letters 'a', 'b' and 'c' are silent, while
    // an unlisted letter such as 'z' counts as a failure.
    const Case cases[] = {
        {"refused without system id", '5', '0', "", on, {"OLS_SEND_ORDER_FAIL"}, {true}, {1}},
        {"cancelled with system id", '5', '3', "100", on, {"CANCEL_ORDER_OK"}, {true}, {3}},
        {"insert rejected with system id", '5', '4', "100", noPopups, {"OLS_SEND_ORDER_FAIL"}, {false}, {1}},
        {"error status", 'd', '0', "", quiet, {"OLS_SEND_ORDER_FAIL"}, {true}, {-1}},
        {"queueing", '3', '3', "100", on, {"SEND_ORDER_OK"}, {true}, {0}},
        {"part traded", '1', '3', "100", noPopups, {"SEND_ORDER_OK"}, {false}, {0}},
        {"all traded", '0', '3', "100", quiet, {"SEND_ORDER_OK"}, {true}, {-1}},
        {"queueing but insert rejected", '3', '4', "100", on, {"OLS_SEND_ORDER_FAIL", "SEND_ORDER_OK"},
         {true, true}, {1, 0}},
        {"unknown state", 'a', '0', "", on, {}, {}, {}},
        {"not touched", 'b', '0', "", on, {}, {}, {}},
        {"touched", 'c', '0', "", on, {}, {}, {}},
        {"unknown letter", 'z', '0', "", on, {"OLS_SEND_ORDER_FAIL"}, {true}, {1}},
    };
    for (const Case& c : cases) {
        // A new, empty set of request times for each case, so no earlier cancel request can
        // suppress an accepted notice.
        CancelRequestTimes t;
        const auto got = DecideStatusNotices(Order(c.status, c.submit, c.sysId), c.flags, t);
        // The count has to match before the loop, which indexes the expected vectors by the number
        // of notices received.
        ASSERT_EQ(got.size(), c.titles.size()) << c.what;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].titleKey, c.titles[i]) << c.what;
            EXPECT_EQ(got[i].popup, c.popups[i]) << c.what;
            EXPECT_EQ(got[i].beep, c.beeps[i]) << c.what;
            EXPECT_EQ(got[i].keyed, c.titles[i] == "SEND_ORDER_OK") << c.what;
        }
    }
}

TEST(OrderNotices, ACancelRequestSilencesOnlyTheNextAcceptedReturn)
{
    qm::ManualClock clock;
    qm::ScopedClock use(clock);
    CancelRequestTimes t;
    const PlatformStru_OrderInfo queueing = Order('3', '3', "100");
    t.Stamp(CancelRequestTimes::KeyOf(queueing));
    clock.Advance(300);
    // This call is quiet and also uses up the entry, so the identical return on the next line is
    // announced.
    EXPECT_TRUE(DecideStatusNotices(queueing, Flags(), t).empty());
    EXPECT_EQ(DecideStatusNotices(queueing, Flags(), t).size(), 1u);
    // The cancel's own result is announced although the request was made only 300 ms ago.
    const auto cancelled = DecideStatusNotices(Order('5', '3', "100"), Flags(), t);
    ASSERT_EQ(cancelled.size(), 1u);
    EXPECT_EQ(cancelled[0].titleKey, "CANCEL_ORDER_OK");
}

TEST(OrderNotices, FormatFillsConversionsSafely)
{
    EXPECT_EQ(Format("%s-%s", {"a", "b"}), "a-b");
    // Missing arguments do not read past the list: %d becomes 0 and %s becomes empty.
    EXPECT_EQ(Format("%s|%d|%s", {"x"}), "x|0|");
    EXPECT_EQ(Format("%d lots", {Arg(300)}), "300 lots");
    // %n is copied as plain text and takes no argument, so "z" is still there for the %s after it.
    EXPECT_EQ(Format("100%% %n%s", {"z"}), "100% %nz");
    // Width and left alignment are honoured: "ab" is padded to five places on the left, 7 to three
    // on the right.
    EXPECT_EQ(Format("%5s|%-3d|", {"ab", Arg(7)}), "   ab|7  |");
}

// A refused order insert with error 53 and a contingent condition of '5' or above is silent.
TEST(OrderNotices, InsertFailureSilentForTouchedConditionsRefusedWith53)
{
    // Both conditions must hold. Error 53 with '4' lies just below the limit and is reported, and
    // so is '5' with error 31.
    struct Case {
        int error;
        char condition;
        bool silent;
    } cases[] = {{53, '5', true}, {53, '9', true}, {53, '4', false}, {31, '5', false}, {53, '1', false}};
    for (const Case& c : cases) {
        Package_RspOrderInsert p;
        InitRspOrderInsertPackage(p);
        p.Record.ContingentCondition = c.condition;
        p.RspInfo.ErrorID = c.error;
        EXPECT_EQ(IsSilentInsertFailure(reinterpret_cast<const char*>(&p)), c.silent) << c.error << c.condition;
    }
}

TEST(OrderNotices, ExerciseNoticesAndTheirLogVolume)
{
    // The exact package size matters: the same bytes announced as 559 are turned down at the end
    // of this test. The record starts after a 12 byte head.
    char p[560];
    InitBusinessHead(p, BID_RtnExecOrder, sizeof p);
    PlatformStru_ExecOrderField e;
    // Clearing the whole record leaves every text field that is not filled in below empty and
    // terminated.
    std::memset(static_cast<void*>(&e), 0, sizeof e);
    std::strcpy(e.InstrumentID, "m2509-C-3000");
    e.Volume = 300;
    e.ActionType = '2';
    std::strcpy(e.StatusMsg, "ok");
    std::memcpy(p + 12, &e, sizeof e);
    EventNotice n;
    ASSERT_TRUE(BuildEventNotice(BID_RtnExecOrder, p, sizeof p, nullptr, n));
    // Action type '2' is worded as giving the option up, '1' further down as exercising it. The
    // expected words go through Gbk because the notice text is in that encoding.
    EXPECT_NE(n.text.find(Gbk("放弃")), std::string::npos);
    EXPECT_NE(n.text.find("300"), std::string::npos);
    EXPECT_EQ(n.beep, 0);
    ASSERT_EQ(n.log.Params.size(), 4u);
    // The volume is the third log parameter and is marked as a number, although its value travels
    // as the text "300".
    EXPECT_EQ(n.log.Params[2].Kind, kLogNumber);
    EXPECT_EQ(n.log.Params[2].Text, "300");
    e.ActionType = '1';
    // The package holds a copy of the record, so the new action type counts only after copying it
    // in again.
    std::memcpy(p + 12, &e, sizeof e);
    ASSERT_TRUE(BuildEventNotice(BID_RtnExecOrder, p, sizeof p, nullptr, n));
    EXPECT_NE(n.text.find(Gbk("执行")), std::string::npos);
    // Another size is not a notice.
    EXPECT_FALSE(BuildEventNotice(BID_RtnExecOrder, p, 559, nullptr, n));
}

// A front that answers an accepted exercise, exercise cancel or cancel with error 0 reports no
// failure: no error notice. An answer with an error id, and an error notice whatever its id, is a
// refusal; a refused exercise cancel with no error text shows the action's status.
TEST(OrderNotices, AnswersWithErrorZeroGiveNoFailureNotice)
{
    const int kNoStatus = -1;
    // rspOffset is where the error id starts, 88 bytes before the end in each row (320 - 232, 432
    // - 344). statusOffset is given only for the exercise cancel's error notice, whose status text
    // lies 219 bytes into the record after the 12 byte head.
    const struct {
        int bid, size, rspOffset, statusOffset, error;
        const char *errorMsg, *statusMsg;
        bool notice;
        const char* shown;
    } cases[] = {
        {BID_RspOrderAction, 320, 232, kNoStatus, 0, "", "", false, ""},
        {BID_RspExecOrderInsert, 320, 232, kNoStatus, 0, "", "", false, ""},
        {BID_RspExecOrderAction, 244, 156, kNoStatus, 0, "", "", false, ""},
        {BID_RspOrderAction, 320, 232, kNoStatus, 30, "refused", "", true, "refused"},
        {BID_RspExecOrderInsert, 320, 232, kNoStatus, 30, "refused", "", true, "refused"},
        {BID_RspExecOrderAction, 244, 156, kNoStatus, 30, "refused", "", true, "refused"},
        {BID_ErrRtnExecOrderInsert, 312, 224, kNoStatus, 30, "refused", "", true, "refused"},
        {BID_ErrRtnExecOrderInsert, 312, 224, kNoStatus, 0, "", "", true, ""},
        {BID_ErrRtnExecOrderAction, 432, 344, 12 + 219, 30, "refused", "closed", true, "refused"},
        {BID_ErrRtnExecOrderAction, 432, 344, 12 + 219, 0, "", "already exercised", true, "already exercised"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bid << " error " << c.error << " " << c.statusMsg);
        // The vector starts zeroed, so texts that a row leaves empty are terminated.
        std::vector<char> p(c.size);
        InitBusinessHead(p.data(), c.bid, c.size);
        // The error id takes the first four bytes of the answer block and its text follows
        // directly, hence the + 4 below.
        std::memcpy(p.data() + c.rspOffset, &c.error, sizeof c.error);
        std::strcpy(p.data() + c.rspOffset + 4, c.errorMsg);
        if (c.statusOffset != kNoStatus) std::strcpy(p.data() + c.statusOffset, c.statusMsg);
        EventNotice n;
        ASSERT_EQ(BuildEventNotice(c.bid, p.data(), c.size, nullptr, n), c.notice);
        if (!c.notice) continue;
        EXPECT_NE(n.text.find(c.shown), std::string::npos) << n.text;
        // Beep 0 belongs to the accepted notices, so a refusal has to carry another value.
        EXPECT_NE(n.beep, 0);
    }
}

TEST(OrderNotices, RefusedCancelShowsTheActionStatusWhenTheErrorIsEmpty)
{
    Package_ErrRtnOrderAction p;
    InitErrRtnOrderActionPackage(p);
    std::strcpy(p.Record.InstrumentID, "rb2510");
    // Only the action's status is filled in, so it has to supply the reason both in the notice
    // text and in the last log parameter.
    std::strcpy(p.Record.StatusMsg, "already traded");
    EventNotice n;
    ASSERT_TRUE(BuildEventNotice(BID_ErrRtnOrderAction, reinterpret_cast<const char*>(&p), sizeof p, nullptr, n));
    EXPECT_EQ(n.titleKey, "OLS_CANCEL_ORDER_FAIL");
    EXPECT_NE(n.text.find("already traded"), std::string::npos);
    EXPECT_EQ(n.beep, 4);
    EXPECT_EQ(n.log.FormatKey, "CVOLPRC_FORMAT");
    EXPECT_EQ(n.log.Params.back().Text, "already traded");
}

TEST(OrderNotices, QuoteRequestErrorsClearTheIntervalFlag)
{
    char p[248];
    InitBusinessHead(p, BID_ErrRtnForQuoteInsert, sizeof p);
    std::strcpy(p + 12 + 24, "IF2509");  // InstrumentID of the request
    // The answer block starts at 160, again 88 bytes before the end of the 248, and its text comes
    // after the four byte error id.
    std::strcpy(p + 160 + 4, "no");
    EventNotice n;
    ASSERT_TRUE(BuildEventNotice(BID_ErrRtnForQuoteInsert, p, sizeof p, nullptr, n));
    EXPECT_TRUE(n.clearQuoteFlag);
    EXPECT_EQ(n.beep, 1);
    // The whole text is compared, which also fixes the line break between the error label and the
    // message.
    EXPECT_EQ(n.text, Gbk("合约: IF2509\n错误信息: \nno"));
}

} // namespace

namespace {

// Kind 0 is a cancel, 1 a parked cancel and 2 a cancel of all. The openOrders flag picks the
// module name, and yes matters only when a question was asked. Cancel all without a question has
// its own wording, 不需要确认 instead of 无需确认. Title and text follow on lines of their own between two
// quote marks.
TEST(OrderCancelLog, UserOperationLines)
{
    struct Case {
        int kind;
        bool openOrders, asked, yes;
        const char* expected;
    } cases[] = {
        {0, true, true, true, "用户单击委托模块按钮[撤单]并且选择[是]确认\n\"\nT\nL\n\""},
        {0, false, true, false, "用户单击挂单模块按钮[撤单]并且选择[否]确认\n\"\nT\nL\n\""},
        {0, false, false, false, "用户单击挂单模块按钮[撤单]并且无需确认\n\"\nT\nL\n\""},
        {1, true, true, true, "用户单击委托模块按钮[预埋撤单]并且选择[是]确认\n\"\nT\nL\n\""},
        {1, true, false, false, "用户单击委托模块按钮[预埋撤单]并且无需确认\n\"\nT\nL\n\""},
        {2, true, true, false, "用户单击委托模块按钮[全撤]并且选择[否]确认\n\"\nT\nL\n\""},
        {2, false, false, false, "用户单击挂单模块按钮[全撤]并且不需要确认\n\"\nT\nL\n\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ordercancel::UserLogLine(c.kind, c.openOrders, c.asked, c.yes, "T", "L"), Gbk(c.expected))
            << c.expected;
}

} // namespace
