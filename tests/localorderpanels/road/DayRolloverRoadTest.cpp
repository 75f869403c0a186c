// The trading day rolls over while the built terminal stays logged in: a front on the data's
// sessions is told to settle, drops the links and starts the next day; the terminal logs in
// again, shows the new statement and confirms it, drops the old day's server condition order,
// keeps its local condition order waiting under the new day, and trades in the night session.
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <wx/defs.h>

#include "terminal/config/ProgramPaths.h"
#include "terminal/localorder/LocalOrderService.h"
#include "tests/app/ConsoleLauncher.h"
#include "tests/app/ProgramRun.h"
#include "tests/app/RoadSupport.h"
#include "tests/app/XDriver.h"
#include "tests/localorderpanels/road/LocalOrderRoad.h"
#include "tests/ToolkitComplaints.h"

using namespace std::chrono_literals;

namespace {

std::vector<LocalConditionOrder> Conditions(const std::string& file)
{
    return ReadRecords<LocalConditionOrder>(file, &LocalOrderDataFileHeader::Condition);
}

} // namespace

TEST(DayRolloverRoad, SettlementWhileLoggedInConfirmsTheNewStatementAndTradesInTheNightSession)
{
    ProgramRun run;
    Launcher launcher;
    ASSERT_NE(0, launcher.Handle());
    // The sessions of the data from 15:20, after the day's close; the day settles when told
    // (long before its own settlement time) and the night session opens six minutes later,
    // twelve seconds at thirty times the speed.
    const std::string day = StartFrontForKeys(
        run, {"--start", "15:20:00", "--speed", "30", "--settle-at", "20:54:00", "--quote-rate", "0"});
    ASSERT_EQ(8u, day.size()) << run.Read("front.err");
    WriteConditionOrder(run, day);
    ASSERT_TRUE(run.StartTerminal({"ConsoleStart", std::to_string(launcher.Handle()), "880001", "unused"}, "qm888888\n"));
    const unsigned long window = ConfirmToMainWindow();
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    const int32_t terminal = launcher.WaitAnnouncement(60s);
    ASSERT_NE(0, terminal) << run.Stderr();
    // The local orders tab on its condition page.
    const wxRect main = ShowLocalOrders(window);
    ASSERT_FALSE(main.IsEmpty());

    // A server condition order through the order entry's condition mode: rb2510 at 3000 when
    // its last price falls to 3000, held by the front.
    const wxRect panel = TypeServerConditionOrder(main);
    ASSERT_FALSE(panel.IsEmpty());
    SendConditionOrder(panel);
    ASSERT_TRUE(xdrive::WaitUntil([&] { return run.Read("front.err").find("of rb2510 entered") != std::string::npos; }, 60s))
        << run.Read("front.err") << run.Stderr();
    ClosePopups();
    // Its row below the local one.
    const wxRect serverRow(main.x + 20, main.y + 603, 400, 14);
    ASSERT_TRUE(xdrive::WaitUntil([&] { return xdrive::DarkPixels(serverRow) > 30; }, 30s));
    xdrive::WaitScreenStable(AboveStatusBar(main), 300ms, 10s);
    xdrive::Screenshot(main, "DayRolloverRoad_BeforeSettlement");

    // The day settles now: the links drop and the terminal logs in to the next day.
    std::string why;
    const std::string next = SettleAndConfirm(run, why, "DayRolloverRoad_NewStatement");
    ASSERT_FALSE(next.empty()) << why;

    // The new day's reference-data cache holds the day's instruments.
    const std::string cache = run.Read("quillmarsh-" + std::to_string(::getuid()) + "/instrument.xml");
    EXPECT_NE(std::string::npos, cache.find("<tradingday>" + next + "</tradingday>"));
    EXPECT_NE(std::string::npos, cache.find("rb2510,SHFE,")) << cache.substr(0, 1000);

    // The old day's server condition order is gone from the page; the local one stays listed.
    EXPECT_TRUE(xdrive::WaitUntil([&] { return xdrive::DarkPixels(serverRow) == 0; }, 60s));
    EXPECT_GT(xdrive::DarkPixels(wxRect(main.x + 20, main.y + 585, 400, 14)), 30);
    xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 20s);
    xdrive::Screenshot(main, "DayRolloverRoad_NewDay");

    // The funds page shows the new day's figures, as the statement has them, without a query: the
    // figures the front answers to 查询资金 draw the same page.
    xdrive::Click(wxPoint(main.x + 266, main.y + 544));
    xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 20s);
    xdrive::Screenshot(main, "DayRolloverRoad_Funds");
    const wxRect figures(main.x + 2, main.y + 556, 400, 112);
    const wxImage shown = xdrive::GrabScreen(figures);
    const size_t queries = Count(run.Read("front.err"), "query ReqQryTradingAccount");
    xdrive::Click(wxPoint(main.x + 60, main.y + 703));
    ASSERT_TRUE(xdrive::WaitUntil([&] { return Count(run.Read("front.err"), "query ReqQryTradingAccount") > queries; }, 60s));
    // The answer's statement shows in a window of its own over the page, closed before looking.
    const std::string queryTitle = "\xE8\xB5\x84\xE9\x87\x91\xE8\xB4\xA6\xE6\x88\xB7\xE6\x9F\xA5\xE8\xAF\xA2";  // 资金账户查询
    unsigned long queryWindow = 0;
    ASSERT_TRUE(xdrive::WaitUntil([&] { return !xdrive::FindWindowRect(queryTitle, &queryWindow).IsEmpty(); }, 30s))
        << xdrive::MappedTitles();
    xdrive::WaitWindowSettled(queryTitle, 20s);
    xdrive::Screenshot(xdrive::FindWindowRect(queryTitle), "DayRolloverRoad_FundsQueried");
    ASSERT_TRUE(xdrive::SendCloseRequest(queryWindow));
    ASSERT_TRUE(xdrive::WaitUntil([&] { return xdrive::FindWindowRect(queryTitle).IsEmpty(); }, 30s));
    xdrive::WaitScreenStable(figures, 1000ms, 20s);
    EXPECT_EQ(0, xdrive::DifferingBytes(shown, xdrive::GrabScreen(figures)));

    // The night session opens; a buy at the upper limit fills there.
    ASSERT_TRUE(xdrive::WaitUntil(
        [&] {
            const std::string err = run.Read("front.err");
            const size_t settled = err.find(" begins");
            return settled != std::string::npos && err.find("instrument state of rb", settled) != std::string::npos &&
                   err.find(" set to 2", err.find("instrument state of rb", settled)) != std::string::npos;
        },
        120s))
        << run.Read("front.err");
    Command order = Order(21, "rb2510", 1);
    ASSERT_TRUE(Send(terminal, 0, &order, sizeof(order)));
    EXPECT_EQ((std::vector<int32_t>{0, 1}), launcher.WaitReplies(21, 2, 30s));
    EXPECT_TRUE(xdrive::WaitUntil(
        [&] {
            const std::string logs = run.ReadAll("");
            const size_t trade = logs.rfind("OnRtnTrade(");
            return trade != std::string::npos && logs.find("TradingDay=[" + next + "]", trade) != std::string::npos;
        },
        60s))
        << run.Read("front.err");
    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
    // The local condition order waits on under the new day.
    const std::vector<LocalConditionOrder> kept = Conditions(run.Read("userdata/880001_" + next + ".Dat"));
    ASSERT_EQ(1u, kept.size());
    EXPECT_EQ(1, kept[0].nStatus);
    EXPECT_EQ(std::atoi(next.c_str()), kept[0].nTradingDay);
}

namespace {

// The demo user's file of the day with one active local condition order: buy rb2510 at 3100 when
// its last price reaches 3141 or more.
void WriteReachedCondition(const ProgramRun& run, const std::string& day)
{
    qm::ScopedProgramDir dir(run.Dir());
    CLocalOrderService engine;
    engine.SetUserAndTradingDay("880001", std::atoi(day.c_str()));
    CCritSecGuard guard(engine.GetMutex());
    LocalConditionOrder o;
    std::memset(static_cast<void*>(&o), 0, sizeof o);
    std::strcpy(o.InstrumentID, "rb2510");
    std::strcpy(o.orderSrc.InstrumentID, "rb2510");
    o.orderSrc.nSourceKind = 1;
    o.orderSrc.bIsBuy = 1;
    o.orderSrc.fPrice = 3100;
    o.orderSrc.nVolume = 1;
    o.nPriceType = 1;
    o.nConditionType = 2;
    o.fConditionPrice = 3141;
    o.nStatus = 1;
    EXPECT_EQ(1, engine.OrderConditionAdd(o));
    EXPECT_EQ(1, engine.SaveDataFile());
}

} // namespace

// The day's only fill is at 3141 while the last price stays at 3140: the day settles at 3141 and
// the new day's first quote meets the condition. Its order goes once, after the new statement's
// confirmation, and the front takes it.
TEST(DayRolloverRoad, ConditionMetByTheNewDaysFirstQuoteGoesOnceRightAfterTheConfirmation)
{
    ProgramRun run;
    Launcher launcher;
    ASSERT_NE(0, launcher.Handle());
    // In the day session; the night session opens about 20 s after the settlement.
    const std::string day = StartFrontForKeys(
        run, {"--start", "13:40:00", "--speed", "30", "--settle-at", "20:54:00", "--quote-rate", "0"});
    ASSERT_EQ(8u, day.size()) << run.Read("front.err");
    WriteReachedCondition(run, day);
    ASSERT_TRUE(run.StartTerminal({"ConsoleStart", std::to_string(launcher.Handle()), "880001", "unused"}, "qm888888\n"));
    const unsigned long window = ConfirmToMainWindow();
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    const int32_t terminal = launcher.WaitAnnouncement(60s);
    ASSERT_NE(0, terminal) << run.Stderr();
    const wxRect main = ShowLocalOrders(window);
    ASSERT_FALSE(main.IsEmpty());

    // One lot bought at the ask, 3141: the day's settlement price.
    Command order = Order(31, "rb2510", 1);
    ASSERT_TRUE(Send(terminal, 0, &order, sizeof(order)));
    ASSERT_TRUE(xdrive::WaitUntil([&] { return run.ReadAll("").find("OnRtnTrade(") != std::string::npos; }, 60s))
        << run.Read("front.err");
    const std::string price3100 = "of rb2510 entered: direction 0 offset 0 price 3100.0000";
    EXPECT_EQ(std::string::npos, run.Read("front.err").find(price3100));
    ClosePopups();

    ASSERT_EQ(0, ::kill(run.FrontPid(), SIGRTMIN + 2));
    ASSERT_TRUE(xdrive::WaitUntil([&] { return !SettledNextDay(run).empty(); }, 60s)) << run.Read("front.err");
    const std::string next = SettledNextDay(run);
    unsigned long confirmWindow = 0;
    ASSERT_TRUE(xdrive::WaitUntil([&] { return !xdrive::FindWindowRect(kConfirmTitle, &confirmWindow).IsEmpty(); }, 120s))
        << xdrive::MappedTitles() << run.Stderr();
    // Nothing of the condition went while the statement waits.
    EXPECT_EQ(std::string::npos, run.Read("front.err").find(price3100)) << run.Read("front.err");
    xdrive::Focus(confirmWindow);
    xdrive::Key(WXK_RETURN);
    const std::string confirmed = "settlement of trading day " + next + " confirmed by 880001";
    ASSERT_TRUE(xdrive::WaitUntil(
        [&] {
            const std::string err = run.Read("front.err");
            const size_t at = err.find(confirmed);
            return at != std::string::npos && err.find(price3100, at) != std::string::npos;
        },
        120s))
        << run.Read("front.err");
    ASSERT_TRUE(xdrive::WaitUntil(
        [&] { return run.ReadAll("").find("day rollover: trading day " + next + " ready") != std::string::npos; }, 120s));
    ClosePopups();
    // The page lists it among the sent orders.
    ASSERT_TRUE(TickMark(SentBox(main), SentBox(main)));
    EXPECT_TRUE(xdrive::WaitUntil([&] { return xdrive::DarkPixels(wxRect(main.x + 20, main.y + 585, 400, 14)) > 30; }, 30s));
    xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 20s);
    xdrive::Screenshot(main, "DayRolloverRoad_ConditionSentAfterConfirmation");
    const std::string err = run.Read("front.err");
    EXPECT_EQ(1u, Count(err, price3100)) << err;
    EXPECT_LT(err.find(confirmed), err.find(price3100)) << err;
    EXPECT_EQ(std::string::npos, err.find("refused: error 42")) << err;

    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
    // Sent and taken by the front.
    const std::vector<LocalConditionOrder> kept = Conditions(run.Read("userdata/880001_" + next + ".Dat"));
    ASSERT_EQ(1u, kept.size());
    EXPECT_EQ(3, kept[0].nStatus);
    EXPECT_EQ(3, kept[0].nSendState);
}

namespace {

// 确定要退出交易终端吗？
const std::string kCloseQuestion = "MODALBOX\t" + kQuitTitle +
                                   "\t\xE7\xA1\xAE\xE5\xAE\x9A\xE8\xA6\x81\xE9\x80\x80\xE5\x87\xBA\xE4\xBA\xA4\xE6\x98\x93"
                                   "\xE7\xBB\x88\xE7\xAB\xAF\xE5\x90\x97\xEF\xBC\x9F\n";

// Waits for the window of that title and gives it the keyboard once it is still; its X id, 0
// when it did not come.
unsigned long FocusWhenShown(const std::string& title, std::chrono::seconds deadline)
{
    unsigned long id = 0;
    if (!xdrive::WaitUntil([&] { return !xdrive::FindWindowRect(title, &id).IsEmpty(); }, deadline)) return 0;
    xdrive::WaitScreenStable(xdrive::FindWindowRect(title), 300ms, 10s);
    xdrive::Focus(id);
    return id;
}

// 登录错误 and 结算单确认未能发送，返回码： of the box that a refused confirmation brings.
const std::string kErrorTitle = "\xE7\x99\xBB\xE5\xBD\x95\xE9\x94\x99\xE8\xAF\xAF";
const std::string kConfirmRefused = "MODALBOX\t" + kErrorTitle +
                                    "\t\xE7\xBB\x93\xE7\xAE\x97\xE5\x8D\x95\xE7\xA1\xAE\xE8\xAE\xA4\xE6\x9C\xAA\xE8\x83\xBD"
                                    "\xE5\x8F\x91\xE9\x80\x81\xEF\xBC\x8C\xE8\xBF\x94\xE5\x9B\x9E\xE7\xA0\x81\xEF\xBC\x9A";

const std::string kRolloverAgain = "day rollover: the post-login queries run again";

// Holds the front (SIGSTOP) until released or gone: the terminal's links come back to a front
// that takes the connection and answers nothing.
class FrontHold {
public:
    explicit FrontHold(pid_t front) : m_front(front) { m_held = ::kill(m_front, SIGSTOP) == 0; }
    ~FrontHold() { Release(); }
    bool Held() const { return m_held; }
    void Release()
    {
        if (m_held) ::kill(m_front, SIGCONT);
        m_held = false;
    }

private:
    pid_t m_front;
    bool m_held = false;
};

// Logged in through the login dialog (closing asks then), the day settled and the new day's
// statement up.
class StatementAtRollover : public testing::Test {
protected:
    void SetUp() override
    {
        const std::string day = StartFrontForKeys(run, frontSwitches);
        ASSERT_EQ(8u, day.size()) << run.Read("front.err");
        // The close question is shown and answered by its keys.
        run.SetModalAnswers("show");
        ASSERT_TRUE(run.StartTerminal());
        window = LogInToMainWindow(run);
        ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
        ASSERT_EQ(0, ::kill(run.FrontPid(), SIGRTMIN + 2));
        ASSERT_TRUE(xdrive::WaitUntil([&] { return !SettledNextDay(run).empty(); }, 60s)) << run.Read("front.err");
        next = SettledNextDay(run);
        ready = "day rollover: trading day " + next + " ready";
        ASSERT_TRUE(xdrive::WaitUntil([&] { return !xdrive::FindWindowRect(kConfirmTitle).IsEmpty(); }, 120s))
            << xdrive::MappedTitles() << run.Stderr();
    }

    // Confirms the statement whenever one shows until the new day is ready; false when it was
    // not within two minutes.
    bool ConfirmUntilReady()
    {
        return xdrive::WaitUntil(
            [&] {
                unsigned long statement = 0;
                if (!xdrive::FindWindowRect(kConfirmTitle, &statement).IsEmpty()) {
                    xdrive::Focus(statement);
                    xdrive::Key(WXK_RETURN);
                }
                return run.ReadAll("").find(ready) != std::string::npos;
            },
            120s);
    }

    // Closes the program through the close question answered 是; then the day has switched
    // that many times, and the question was asked that many times in all.
    void CloseAndCheck(size_t switched, size_t questions)
    {
        ASSERT_TRUE(xdrive::SendCloseRequest(window));
        ASSERT_NE(0u, FocusWhenShown(kQuitTitle, 60s)) << xdrive::MappedTitles() << run.Stderr();
        xdrive::Key(WXK_RETURN);
        ExitedAfter(switched, questions);
    }

    // The day switched that many times, the front took the new statement's confirmation as often
    // (unless it refuses every one) and the close question was asked that many times in all.
    void ExitedAfter(size_t switched, size_t questions)
    {
        EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
        EXPECT_EQ(switched, Count(run.ReadAll(""), ready));
        EXPECT_EQ(frontRefusesConfirmations ? 0 : switched,
                  Count(run.Read("front.err"), "settlement of trading day " + next + " confirmed by 880001"));
        EXPECT_EQ(questions, Count(run.Stderr(), kCloseQuestion)) << run.Stderr();
        EXPECT_EQ("", qmtest::ToolkitComplaints(run.Stderr()));
    }

    // Drops the links while the statement is up and holds the front once they are down (the
    // terminal's next login waits for the release), then presses the statement's 确定: the
    // confirmation cannot go out and the refusal's box shows.
    void RefuseTheConfirmation(std::optional<FrontHold>& hold)
    {
        const std::string login = "trader login broker=9999 user=880001";
        const size_t logins = Count(run.Read("front.err"), login);
        const size_t drops = Count(run.ReadAll(""), "]:OnFrontDisconnected(");
        // Still before the drop: the disconnection prompt that comes with it animates over it.
        const unsigned long statement = FocusWhenShown(kConfirmTitle, 60s);
        ASSERT_NE(0u, statement) << xdrive::MappedTitles();
        ASSERT_EQ(0, ::kill(run.FrontPid(), SIGHUP));
        // Held as soon as it has dropped the links, long before the terminal tries again.
        ASSERT_TRUE(xdrive::WaitUntil([&] { return Count(run.Read("front.err"), "dropped on request") > 0; }, 60s))
            << run.Read("front.err");
        hold.emplace(run.FrontPid());
        ASSERT_TRUE(hold->Held());
        ASSERT_EQ(logins, Count(run.Read("front.err"), login)) << "logged in again before the hold: " << run.Read("front.err");
        ASSERT_TRUE(xdrive::WaitUntil([&] { return Count(run.ReadAll(""), "]:OnFrontDisconnected(") > drops; }, 60s))
            << run.ReadAll("log");
        xdrive::Focus(statement);
        xdrive::Key(WXK_RETURN);
        ASSERT_TRUE(run.WaitStderr(kConfirmRefused, 60s)) << run.Stderr();
        ASSERT_NE(0u, FocusWhenShown(kErrorTitle, 60s)) << xdrive::MappedTitles();
    }

    ProgramRun run;
    std::vector<std::string> frontSwitches = {"--start", "15:20:00", "--speed", "30",
                                              "--settle-at", "20:54:00", "--quote-rate", "0"};
    bool frontRefusesConfirmations = false;
    unsigned long window = 0;
    std::string next;
    std::string ready;
};

// The key that answers the close question: Esc is its 否, Enter its default 是.
struct CloseAnswer {
    const char* name;
    int key;
    bool exits;
};
const CloseAnswer kCloseAnswers[] = {{"No", WXK_ESCAPE, false}, {"Yes", WXK_RETURN, true}};
void PrintTo(const CloseAnswer& a, std::ostream* os) { *os << a.name; }

class StatementCancelledAtRollover : public StatementAtRollover, public testing::WithParamInterface<CloseAnswer> {};

} // namespace

// The trader cancels the new statement with Esc and is asked whether to quit. 是 ends the program
// at once; 否 brings the statement back, and once it is confirmed the day switches, once.
TEST_P(StatementCancelledAtRollover, EndsTheProgramOrShowsTheStatementAgain)
{
    const CloseAnswer& answer = GetParam();
    ASSERT_NE(0u, FocusWhenShown(kConfirmTitle, 60s));
    xdrive::Key(WXK_ESCAPE);
    ASSERT_NE(0u, FocusWhenShown(kQuitTitle, 60s)) << xdrive::MappedTitles() << run.Stderr();
    EXPECT_TRUE(xdrive::FindWindowRect(kConfirmTitle).IsEmpty());
    xdrive::Screenshot(xdrive::FindWindowRect(kQuitTitle), std::string("DayRolloverRoad_CloseQuestion") + answer.name);
    xdrive::Key(answer.key);
    if (answer.exits) {
        ExitedAfter(0, 1);
        return;
    }
    // The statement comes again, the close question gone; nothing of the new day ran yet.
    unsigned long again = 0;
    ASSERT_TRUE(xdrive::WaitUntil(
        [&] { return xdrive::FindWindowRect(kQuitTitle).IsEmpty() && !xdrive::FindWindowRect(kConfirmTitle, &again).IsEmpty(); },
        60s))
        << xdrive::MappedTitles() << run.Stderr();
    EXPECT_EQ(std::string::npos, run.ReadAll("").find(ready));
    xdrive::WaitScreenStable(xdrive::FindWindowRect(kConfirmTitle), 300ms, 10s);
    xdrive::Screenshot(xdrive::FindWindowRect(kConfirmTitle), "DayRolloverRoad_StatementAgain");
    xdrive::Focus(again);
    xdrive::Key(WXK_RETURN);
    ASSERT_TRUE(xdrive::WaitUntil([&] { return run.ReadAll("").find(ready) != std::string::npos; }, 120s))
        << run.ReadAll("log");
    EXPECT_TRUE(xdrive::FindWindowRect(kConfirmTitle).IsEmpty()) << xdrive::MappedTitles();
    CloseAndCheck(1, 2);
}

INSTANTIATE_TEST_SUITE_P(DayRolloverRoad, StatementCancelledAtRollover, testing::ValuesIn(kCloseAnswers),
                         [](const testing::TestParamInfo<CloseAnswer>& info) { return std::string(info.param.name); });

// The links drop while the statement waits: the login that follows runs the new day's queries
// again and shows its statement instead of the waiting one; confirmed, the day switches once and
// no statement is left over.
TEST_F(StatementAtRollover, LinkDroppedWhileTheStatementWaitsShowsOneStatementAndSwitchesOnce)
{
    const size_t rollovers = Count(run.ReadAll(""), "day rollover: the post-login queries run again");
    ASSERT_EQ(0, ::kill(run.FrontPid(), SIGHUP));
    ASSERT_TRUE(xdrive::WaitUntil(
        [&] { return Count(run.ReadAll(""), "day rollover: the post-login queries run again") > rollovers; }, 120s))
        << run.ReadAll("log") << run.Read("front.err");
    ASSERT_TRUE(ConfirmUntilReady()) << xdrive::MappedTitles() << run.ReadAll("log");
    EXPECT_TRUE(xdrive::FindWindowRect(kConfirmTitle).IsEmpty()) << xdrive::MappedTitles();
    CloseAndCheck(1, 1);
}

// The program is ended (SIGTERM, as at a session's end) while the new statement is up: the
// statement goes with it, no question is asked, the day does not switch and the program exits 0.
TEST_F(StatementAtRollover, EndedWhileTheStatementIsUpExitsWithoutSwitchingTheDay)
{
    ASSERT_NE(0u, FocusWhenShown(kConfirmTitle, 60s));
    ASSERT_EQ(0, ::kill(run.TerminalPid(), SIGTERM));
    ExitedAfter(0, 0);
}

namespace {

// When the refusal's box is answered: while the login that took over still runs its queries, or
// once they are in and its statement waits behind the box. With the front's answers held back
// the confirmation's answer comes well after the statement has gone; a front that refuses every
// confirmation answers it with an error.
struct BoxAnswered {
    const char* name;
    bool afterQueries;
    const char* answerDelayMs;  // nullptr: none
    bool refused;
};
const BoxAnswered kBoxAnswered[] = {{"WhileTheQueriesRun", false, nullptr, false},
                                    {"AfterTheQueriesWithSlowAnswers", true, "400", false},
                                    {"RefusedByTheFront", true, "400", true}};
void PrintTo(const BoxAnswered& b, std::ostream* os) { *os << b.name; }

class StatementTakenOver : public StatementAtRollover, public testing::WithParamInterface<BoxAnswered> {
protected:
    StatementTakenOver()
    {
        if (GetParam().answerDelayMs) frontSwitches.insert(frontSwitches.end(), {"--delay", GetParam().answerDelayMs});
        frontRefusesConfirmations = GetParam().refused;
        if (frontRefusesConfirmations)
            frontSwitches.insert(frontSwitches.end(), {"--error", "ReqSettlementInfoConfirm=42"});
    }
};

} // namespace

// The links drop while the statement is up and its 确定 is refused while they are down. The
// login that follows takes the round over while the refusal's box is up; the box answered, the
// statement comes back and is confirmed. When the front takes that confirmation for the new
// login's day no statement comes again, the front has one confirmation and the day switches once;
// when it refuses it, the statement is asked again, once, and the log says why.
TEST_P(StatementTakenOver, OnlyAConfirmationTheFrontTookCountsForTheLoginThatTookOver)
{
    const std::string queriesIn = "day rollover: the new day's queries are in";
    const size_t rollovers = Count(run.ReadAll(""), kRolloverAgain);
    const size_t rolledOver = Count(run.ReadAll(""), queriesIn);
    std::optional<FrontHold> hold;
    RefuseTheConfirmation(hold);
    if (HasFatalFailure()) return;
    xdrive::Screenshot(xdrive::FindWindowRect(kErrorTitle),
                       std::string("DayRolloverRoad_ConfirmationRefused") + GetParam().name);

    // The front back: the terminal logs in and the new login's rollover takes the round over
    // behind the box.
    hold->Release();
    ASSERT_TRUE(xdrive::WaitUntil([&] { return Count(run.ReadAll(""), kRolloverAgain) > rollovers; }, 120s))
        << run.ReadAll("log") << run.Read("front.err");
    if (GetParam().afterQueries) {
        ASSERT_TRUE(xdrive::WaitUntil([&] { return Count(run.ReadAll(""), queriesIn) > rolledOver; }, 120s))
            << run.ReadAll("log") << run.Read("front.err");
    }
    ASSERT_NE(0u, FocusWhenShown(kErrorTitle, 60s)) << xdrive::MappedTitles();
    xdrive::Key(WXK_RETURN);
    // The box's 确定 brings the statement back; confirmed, it goes to the front.
    const unsigned long confirmed = FocusWhenShown(kConfirmTitle, 60s);
    ASSERT_NE(0u, confirmed) << xdrive::MappedTitles() << run.Stderr();
    xdrive::Key(WXK_RETURN);
    // Then the new day gets ready, or another statement shows.
    bool askedAgain = false;
    ASSERT_TRUE(xdrive::WaitUntil(
        [&] {
            unsigned long shown = 0;
            askedAgain = !xdrive::FindWindowRect(kConfirmTitle, &shown).IsEmpty() && shown != confirmed;
            return askedAgain || run.ReadAll("").find(ready) != std::string::npos;
        },
        120s))
        << run.ReadAll("log");
    EXPECT_EQ(GetParam().refused, askedAgain) << "asked again: " << askedAgain;
    // Slow, the answer was waited for.
    const std::string logs = run.ReadAll("");
    if (GetParam().answerDelayMs) {
        EXPECT_NE(std::string::npos, logs.find("day rollover: the statement waits for the answer to the confirmation sent"));
    }
    EXPECT_EQ(GetParam().refused,
              logs.find("day rollover: the confirmation sent did not count for trading day " + next) != std::string::npos);
    // Asked again, it is confirmed once more (the counts below tell when it should not have been).
    if (askedAgain) {
        ASSERT_TRUE(ConfirmUntilReady()) << xdrive::MappedTitles() << run.ReadAll("log");
    }
    xdrive::WaitScreenStable(xdrive::FindWindowRect(kMainTitle), 500ms, 20s);
    xdrive::Screenshot(xdrive::FindWindowRect(kMainTitle),
                       std::string("DayRolloverRoad_TakenOverConfirmationCounted") + GetParam().name);
    CloseAndCheck(1, 1);
}

INSTANTIATE_TEST_SUITE_P(DayRolloverRoad, StatementTakenOver, testing::ValuesIn(kBoxAnswered),
                         [](const testing::TestParamInfo<BoxAnswered>& info) { return std::string(info.param.name); });

namespace {

// The rollover's statement under a window manager.
class StatementAtRolloverUnderWindowManager : public StatementAtRollover {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(wm.WaitRunning(30s)) << Slurp(run.Dir() + "/metacity.err");
        StatementAtRollover::SetUp();
    }

    WindowManager wm{run.Dir() + "/metacity.err"};
};

} // namespace

// The program is ended (SIGTERM, as at a session's end) while the box of a refused confirmation
// is up, a box without a parent, and the links are back: the box ends as its Cancel would, no
// statement comes again, nothing is confirmed, and the program exits 0 at once without a crash
// report or a toolkit line.
TEST_F(StatementAtRolloverUnderWindowManager, EndedWithTheRefusalsBoxUpExitsCleanly)
{
    const size_t rollovers = Count(run.ReadAll(""), kRolloverAgain);
    std::optional<FrontHold> hold;
    RefuseTheConfirmation(hold);
    if (HasFatalFailure()) return;
    hold->Release();
    ASSERT_TRUE(xdrive::WaitUntil([&] { return Count(run.ReadAll(""), kRolloverAgain) > rollovers; }, 120s))
        << run.ReadAll("log") << run.Read("front.err");
    ASSERT_NE(0u, FocusWhenShown(kErrorTitle, 60s)) << xdrive::MappedTitles();
    xdrive::Screenshot(xdrive::FindWindowRect(kErrorTitle), "DayRolloverRoad_EndedWithTheRefusalsBoxUp");
    const std::string before = run.Stderr();

    ASSERT_EQ(0, ::kill(run.TerminalPid(), SIGTERM));
    bool statementAgain = false;
    EXPECT_TRUE(xdrive::WaitUntil(
        [&] {
            statementAgain = statementAgain || !xdrive::FindWindowRect(kConfirmTitle).IsEmpty();
            return !run.TerminalRunning();
        },
        30s))
        << "still running: " << xdrive::MappedTitles() << run.Stderr();
    EXPECT_FALSE(statementAgain) << "the statement showed again after the signal";
    ExitedAfter(0, 0);
    EXPECT_FALSE(run.Exists("Exception.dmp")) << run.Read("Exception.dmp");
    EXPECT_EQ("", run.Stderr().substr(before.size()));
}
