// The outside programs of the main window with the built program and ctpfront: a console
// launcher (this test) starts the terminal in console mode and drives it with order, cancel
// and quit commands; the notice viewer's stand-in is started after the login and fetches the
// broker's notices.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <map>
#include <cstring>
#include <mutex>
#include <regex>

#include <gtest/gtest.h>
#include <wx/defs.h>

#include "platform/desktop/PeerWindows.h"
#include "tests/app/ConsoleLauncher.h"
#include "tests/app/ProgramRun.h"
#include "tests/app/RoadSupport.h"
#include "tests/app/XDriver.h"

using namespace std::chrono_literals;

namespace {

const std::regex kEntered("order +(\\S+) of rb2510 entered: direction 0 offset 0 price ([0-9.]+) volume 1 "
                          "\\(limits ([0-9.]+) ([0-9.]+)\\)");

} // namespace

TEST(ConsoleRoad, LauncherOrdersCancelsTheFirstWaitingOrderAndQuits) {
    ProgramRun run;
    Launcher launcher;
    ASSERT_NE(0, launcher.Handle());
    ASSERT_TRUE(run.StartFront());
    ASSERT_TRUE(run.StartTerminal({"ConsoleStart", std::to_string(launcher.Handle()), "880001", "unused"}, "qm888888\n"));
    ASSERT_NE(0u, ConfirmToMainWindow()) << xdrive::MappedTitles() << run.Stderr();
    const int32_t terminal = launcher.WaitAnnouncement(60s);
    ASSERT_NE(0, terminal) << run.Stderr();
    EXPECT_EQ(run.TerminalPid(), launcher.AnnouncedPid());

    // A buy-open at the upper limit (price mode '0'), then two at the lower limit, which wait:
    // each answered 0, then 1; all reach the front at their limit.
    for (const auto& [seq, mode] : {std::pair<int32_t, char>{11, '0'}, {12, '1'}, {13, '1'}}) {
        Command c = Order(seq, "rb2510", 1);
        c.PriceMode = mode;
        ASSERT_TRUE(Send(terminal, 0, &c, sizeof(c)));
        EXPECT_EQ((std::vector<int32_t>{0, 1}), launcher.WaitReplies(seq, 2, 30s)) << seq;
    }
    std::vector<std::string> prices;
    ASSERT_TRUE(xdrive::WaitUntil(
        [&] {
            prices.clear();
            const std::string err = run.Read("front.err");
            for (std::sregex_iterator it(err.begin(), err.end(), kEntered), end; it != end; ++it)
                prices.push_back((*it)[2].str() == (*it)[3].str() ? "upper" : (*it)[2].str() == (*it)[4].str() ? "lower" : "other");
            return prices.size() == 3;
        },
        60s))
        << run.Read("front.err");
    EXPECT_EQ((std::vector<std::string>{"upper", "lower", "lower"}), prices);

    // Scope '0' cancels only the first waiting order. The orders' returns may still be on their
    // way to the terminal, which answers 2 while it knows no waiting order: ask again until it does.
    int32_t cancelSeq = 100;
    std::vector<int32_t> cancelReplies;
    EXPECT_TRUE(xdrive::WaitUntil(
        [&] {
            Command cancel{};
            cancel.Sequence = cancelSeq;
            cancel.Kind = 2;
            cancel.CancelScope = '0';
            if (!Send(terminal, 0, &cancel, sizeof(cancel))) return false;
            cancelReplies = launcher.WaitReplies(cancelSeq++, 2, 30s);
            return cancelReplies != std::vector<int32_t>{0, 2};
        },
        60s));
    EXPECT_EQ((std::vector<int32_t>{0, 1}), cancelReplies);
    EXPECT_TRUE(xdrive::WaitUntil([&] { return Count(run.Read("front.err"), " cancelled") == 1; }, 60s))
        << run.Read("front.err");

    // A close naming an instrument and a block shorter than the record send nothing.
    Command close = Order(15, "rb2510", 1);
    close.OpenClose = '1';
    ASSERT_TRUE(Send(terminal, 0, &close, sizeof(close)));
    EXPECT_EQ((std::vector<int32_t>{0, 2}), launcher.WaitReplies(15, 2, 30s));
    const Command shortBlock = Order(16, "rb2510", 1);
    ASSERT_TRUE(Send(terminal, 0, &shortBlock, 40));
    EXPECT_EQ((std::vector<int32_t>{0, 2}), launcher.WaitReplies(16, 2, 30s));

    // Another process of the user is no launcher: its order is refused without a reply.
    // (This process owns the launcher window, so the stranger is a child of ours.)
    const pid_t stranger = ::fork();
    if (stranger == 0) {
        const Command c = Order(17, "rb2510", 1);
        Send(terminal, 0, &c, sizeof(c));
        ::_exit(0);
    }
    ASSERT_GT(stranger, 0);
    int status = 0;
    ::waitpid(stranger, &status, 0);
    EXPECT_TRUE(launcher.WaitReplies(17, 1, 2s).empty());
    EXPECT_TRUE(xdrive::WaitUntil([&] { return run.ReadAll("").find("refused (not the launcher)") != std::string::npos; }, 60s));

    // Quit: the normal close without a question, which writes the layout and the settings.
    run.Remove("layout.xml");
    run.Remove("usercfg.xml");
    const char quit = 0;
    ASSERT_TRUE(Send(terminal, 1, &quit, 1));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
    EXPECT_TRUE(run.Exists("layout.xml"));
    EXPECT_TRUE(run.Exists("usercfg.xml"));
    EXPECT_EQ(std::string::npos, run.Stderr().find("MODALBOX")) << run.Stderr();
    EXPECT_EQ(3u, Count(run.Read("front.err"), " entered:"));
}

TEST(ConsoleRoad, NoticeViewerStartsOnceAfterTheLoginAndFetchesTheNotices) {
    ProgramRun run;
    run.Edit("syscfg.xml", "LogonVerify=\"1\"", "LogonVerify=\"0\"");
    run.PlaceNoticeViewer();
    ASSERT_TRUE(run.StartFront({"--bulletin", "9999=Trading hours change on Friday."}));
    ASSERT_TRUE(run.StartTerminal());
    const unsigned long window = LogInToMainWindow(run);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    ASSERT_TRUE(xdrive::WaitUntil([&] { return run.Read("heraldane.log").find("message 74 2") != std::string::npos; }, 60s))
        << run.Read("heraldane.log") << run.ReadAll("log_quillmarsh");
    const std::string log = run.Read("heraldane.log");
    EXPECT_EQ(1u, Count(log, "start ")) << log;
    EXPECT_EQ(1u, Count(log, "message ")) << "the malformed request gets nothing: " << log;
    EXPECT_EQ("Trading hours change on Friday.", run.Read("heraldane.txt"));
    // The viewer got the main window's handle as its only argument.
    EXPECT_TRUE(std::regex_search(log, std::regex("^start 1 [0-9]+\n"))) << log;
    EXPECT_NE(std::string::npos, run.ReadAll("log_quillmarsh").find("CreateProcess()=1")) << run.ReadAll("log_quillmarsh");

    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
}

// Without the viewer beside the terminal the log says it was not started, and why.
TEST(ConsoleRoad, MissingNoticeViewerIsLoggedAsNotStarted) {
    ProgramRun run;
    run.Edit("syscfg.xml", "LogonVerify=\"1\"", "LogonVerify=\"0\"");
    ASSERT_TRUE(run.StartFront({"--bulletin", "9999=Trading hours change on Friday."}));
    ASSERT_TRUE(run.StartTerminal());
    const unsigned long window = LogInToMainWindow(run);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    ASSERT_TRUE(xdrive::WaitUntil([&] { return run.ReadAll("log_quillmarsh").find("CreateProcess()=") != std::string::npos; },
                                  60s))
        << "awaited the viewer's start line: " << run.ReadAll("log_quillmarsh");
    const std::string log = run.ReadAll("log_quillmarsh");
    EXPECT_EQ(std::string::npos, log.find("CreateProcess()=1")) << log;
    EXPECT_NE(std::string::npos, log.find("CreateProcess()=0")) << log;
    const size_t at = log.find("the notice viewer was not started: ");
    ASSERT_NE(std::string::npos, at) << log;
    EXPECT_NE(std::string::npos, log.find("/Heraldane: No such file", at)) << log;
    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
}
