// A login of the built program against ctpfront's own flow control (one query a second per
// session): the front never answers a query with error 90, the time from the login button to
// the statement confirmation stays within a second per query plus one, and every instrument of
// the quotation window is subscribed once when the main window opens.
#include <chrono>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/WaitBound.h"
#include "tests/app/ProgramRun.h"
#include "tests/app/RoadSupport.h"
#include "tests/app/XDriver.h"

using namespace std::chrono_literals;

namespace {

// The second beyond the pacing covers the program's own work, which the sanitizer builds do
// several times slower (their time-outs are four times as long) and a loaded machine later.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr long long kSlackMs = 4000;
#else
constexpr long long kSlackMs = 1000;
#endif

// How often each instrument was subscribed and unsubscribed in the front's log.
struct SubscriptionCounts {
    std::map<std::string, int> subscribed, unsubscribed;
};

SubscriptionCounts CountSubscriptions(const std::string& log) {
    SubscriptionCounts c;
    std::istringstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        const size_t sub = line.find("] subscribe ");
        const size_t unsub = line.find("] unsubscribe ");
        if (sub != std::string::npos) ++c.subscribed[line.substr(sub + 12)];
        if (unsub != std::string::npos) ++c.unsubscribed[line.substr(unsub + 14)];
    }
    return c;
}

}  // namespace

TEST(LoginPacingRoad, NoErrorNinetyPacedLoginAndOneSubscriptionPerInstrument) {
    ProgramRun run;
    run.Edit("syscfg.xml", "LogonVerify=\"1\"", "LogonVerify=\"0\"");
    run.SetModalAnswers("yes");  // the close question
    ASSERT_TRUE(run.StartFront());
    ASSERT_TRUE(run.StartTerminal());
    const wxRect dlg = xdrive::WaitForWindow(kLoginTitle, 30s);
    ASSERT_FALSE(dlg.IsEmpty()) << xdrive::MappedTitles() << run.Stderr();
    xdrive::WaitForWindow(kKeyboardTitle, 30s);
    xdrive::WaitScreenStable(dlg, 300ms, 10s);

    // From the login button to the statement confirmation.
    LogIn(dlg, "qm888888");
    const auto pressed = std::chrono::steady_clock::now();
    const wxRect confirm = xdrive::WaitForWindow(kConfirmTitle, 120s);
    const auto confirmed = std::chrono::steady_clock::now();
    ASSERT_FALSE(confirm.IsEmpty()) << xdrive::MappedTitles() << run.Read("front.err") << run.Stderr();
    const std::string atConfirm = run.Read("front.err");
    const size_t queries = Count(atConfirm, "] query ") + Count(atConfirm, "answered with error");
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(confirmed - pressed);
    std::printf("login to confirmation: %lld ms for %zu queries\n", static_cast<long long>(took.count()), queries);
    const auto slack = static_cast<long long>(static_cast<double>(kSlackMs) * qmtest::LoadFactor());
    EXPECT_LE(took.count(), static_cast<long long>(queries) * 1000 + slack) << atConfirm;

    unsigned long window = 0;
    ConfirmAndWaitMain(run, confirm, window);
    ASSERT_NE(0u, window);
    const wxRect main = xdrive::FindWindowRect(kMainTitle);

    // The start-up queries of the main window go out after the login's (the signed banks last
    // but one).
    EXPECT_TRUE(xdrive::WaitUntil(
        [&] {
            const std::string log = run.Read("front.err");
            return log.find("query ReqQryContractBank") != std::string::npos &&
                   log.find("query ReqQryTradingCode") != std::string::npos;
        },
        60s))
        << run.Read("front.err");
    xdrive::WaitScreenStable(main, 300ms, 10s);
    xdrive::Screenshot(main, "LoginPacingRoad_MainWindow");

    const std::string log = run.Read("front.err");
    EXPECT_EQ(0u, Count(log, "error 90")) << log;
    const SubscriptionCounts counts = CountSubscriptions(log);
    EXPECT_FALSE(counts.subscribed.empty()) << log;
    for (const auto& s : counts.subscribed) EXPECT_EQ(1, s.second) << s.first << " subscribed " << s.second << " times";
    for (const auto& u : counts.unsubscribed) ADD_FAILURE() << u.first << " unsubscribed " << u.second << " times";

    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
}
