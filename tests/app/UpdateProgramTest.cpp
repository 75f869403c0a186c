// The update road with the built program: the update server on loopback offers a newer version,
// the boxes are answered with their default buttons, the files land below "update/", the
// updater double runs without arguments and the window that is open closes without its question.

#include <atomic>
#include <string>

#include <gtest/gtest.h>

#include "tests/app/ProgramRun.h"
#include "tests/app/RoadSupport.h"
#include "tests/app/UpdateServerKit.h"
#include "tests/app/XDriver.h"

using namespace std::chrono_literals;

namespace {

const std::string kUpdateBox = "MODALBOX\tQuillmarsh升级提示\t";

// A signed update with two files served for the program in run's folder.
void PublishUpdate(ProgramRun& run, qmtest::UpdateServer& server, const qmtest::SigningKey& key) {
    qmtest::PublishTwoFileUpdate(run.Dir() + "/", server, key, "99.0.0.0", "new a.dll", "new b.exe");
}

} // namespace

TEST(AppUpdate, DuringTheLoginTheDialogClosesAsCancelled) {
    ProgramRun run;
    qmtest::UpdateServer server;
    qmtest::SigningKey key;
    PublishUpdate(run, server, key);
    ASSERT_TRUE(run.StartFront());
    ASSERT_TRUE(run.StartTerminal());
    ASSERT_TRUE(run.WaitStderr(kUpdateBox + "检测到有更新的版本，是否立即更新？", 60s)) << run.Stderr();
    EXPECT_NE(0, run.WaitExit(60s)) << run.Stderr();
    EXPECT_EQ("new a.dll", run.Read("update/ver2/a.dll"));
    EXPECT_EQ("new b.exe", run.Read("update/ver2/b.exe"));
    EXPECT_TRUE(xdrive::WaitUntil([&] { return run.Read("updater-ran") == "0\n"; }, 60s));
    // No other box: the login dialog was closed as if cancelled.
    EXPECT_EQ(1u, Count(run.Stderr(), "MODALBOX")) << run.Stderr();
}

TEST(AppUpdate, AfterTheLoginTheMainWindowClosesWithoutItsQuestion) {
    ProgramRun run;
    run.Edit("syscfg.xml", "LogonVerify=\"1\"", "LogonVerify=\"0\"");
    // The description is held back until the main window is open, at most as long as the steps
    // before it may take, and no longer than the test: a step that fails ends the test with its
    // reason, not with a server that waits on.
    std::atomic<bool> release{false};
    qmtest::UpdateServer server;
    struct Release {
        std::atomic<bool>& flag;
        ~Release() { flag = true; }
    } releaseAtEnd{release};
    qmtest::SigningKey key;
    PublishUpdate(run, server, key);
    server.Answer = [&release](const std::string& name) {
        if (name == "desc.xml") xdrive::WaitUntil([&release] { return release.load(); }, 300s);
        return std::string();
    };
    ASSERT_TRUE(run.StartFront());
    ASSERT_TRUE(run.StartTerminal());
    wxRect dlg = xdrive::WaitForWindow(kLoginTitle, 30s);
    ASSERT_FALSE(dlg.IsEmpty()) << xdrive::MappedTitles() << run.Stderr();
    unsigned long window = 0;
    xdrive::FindWindowRect(kLoginTitle, &window);
    xdrive::WaitScreenStable(dlg, 300ms, 10s);
    xdrive::Focus(window);
    xdrive::Click(dlg.GetTopLeft() + wxPoint(250, 190));
    xdrive::Type("qm888888");
    xdrive::Click(dlg.GetTopLeft() + wxPoint(440, 192));
    wxRect confirm = xdrive::WaitForWindow(kConfirmTitle, 120s);
    ASSERT_FALSE(confirm.IsEmpty()) << xdrive::MappedTitles() << run.Stderr();
    unsigned long confirmWindow = 0;
    xdrive::FindWindowRect(kConfirmTitle, &confirmWindow);
    xdrive::Focus(confirmWindow);
    xdrive::Key(WXK_RETURN);
    unsigned long mainWindow = 0;
    ASSERT_TRUE(xdrive::WaitUntil([&] { return !xdrive::FindWindowRect(kMainTitle, &mainWindow).IsEmpty(); }, 60s))
        << xdrive::MappedTitles() << run.Stderr();
    release = true;

    ASSERT_TRUE(run.WaitStderr(kUpdateBox + "升级程序需要关闭交易终端以完成升级。", 60s)) << run.Stderr();
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
    EXPECT_TRUE(xdrive::WaitUntil([&] { return run.Read("updater-ran") == "0\n"; }, 60s));
    // The question and the closing notice; the main window asked nothing.
    EXPECT_EQ(2u, Count(run.Stderr(), "MODALBOX")) << run.Stderr();
}
