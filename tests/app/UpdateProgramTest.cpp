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
const std::string kLockedTerminalTitle = "终端已锁定  -  880001";
const std::string kProgressTitle = "升级Quillmarsh";

// A signed update with two files served for the program in run's folder.
void PublishUpdate(ProgramRun& run, qmtest::UpdateServer& server, const qmtest::SigningKey& key) {
    qmtest::PublishTwoFileUpdate(run.Dir() + "/", server, key, "99.0.0.0", "new a.dll", "new b.exe");
}

// An update whose description is held back until Release, at most as long as the steps before
// it may take, and no longer than the test: a step that fails ends the test with its reason,
// not with a server that waits on. A server that sends no files leaves the download waiting.
class HeldUpdate {
public:
    enum Files { SendsFiles, SendsNoFiles };
    explicit HeldUpdate(ProgramRun& run, Files files = SendsFiles) {
        PublishUpdate(run, server, key);
        server.Answer = [this, files](const std::string& name) {
            if (name == "desc.xml") xdrive::WaitUntil([this] { return released.load(); }, 300s);
            const bool description = name.compare(0, 8, "desc.xml") == 0;
            return files == SendsNoFiles && !description ? std::string("silent") : std::string();
        };
    }
    ~HeldUpdate() { Release(); }
    void Release() { released = true; }

private:
    std::atomic<bool> released{false};
    qmtest::UpdateServer server;
    qmtest::SigningKey key;
};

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
    // The description is held back until the main window is open.
    HeldUpdate update(run);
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
    update.Release();

    ASSERT_TRUE(run.WaitStderr(kUpdateBox + "升级程序需要关闭交易终端以完成升级。", 60s)) << run.Stderr();
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
    EXPECT_TRUE(xdrive::WaitUntil([&] { return run.Read("updater-ran") == "0\n"; }, 60s));
    // The question and the closing notice; the main window asked nothing.
    EXPECT_EQ(2u, Count(run.Stderr(), "MODALBOX")) << run.Stderr();
}

// The update's close comes while the terminal is locked (it cannot be refused): the lock's loop
// ends first, then the main window goes and the program ends as after any close.
TEST(AppUpdate, WhileLockedTheLockEndsAndTheProgramCloses) {
    ProgramRun run;
    HeldUpdate update(run);
    const unsigned long window = StartAndLogIn(run);
    ASSERT_NE(0ul, window) << xdrive::MappedTitles() << run.Stderr();
    run.Remove("layout.xml");
    MenuCommand(window, 0, 0);  // 系统 → 锁定
    const wxRect lock = xdrive::WaitForWindow(kLockedTerminalTitle, 60s);
    ASSERT_FALSE(lock.IsEmpty()) << xdrive::MappedTitles() << run.Stderr();
    xdrive::WaitScreenStable(lock, 300ms, 10s);
    xdrive::Screenshot(lock, "AppUpdate_Locked");
    update.Release();

    ASSERT_TRUE(run.WaitStderr(kUpdateBox + "升级程序需要关闭交易终端以完成升级。", 60s)) << run.Stderr();
    EXPECT_EQ(0, run.WaitExit(60s)) << xdrive::MappedTitles() << run.Stderr();
    EXPECT_TRUE(xdrive::FindWindowRect(kLockedTerminalTitle).IsEmpty()) << xdrive::MappedTitles();
    // The whole closing sequence ran: the layout was saved.
    EXPECT_TRUE(run.Exists("layout.xml"));
    EXPECT_TRUE(xdrive::WaitUntil([&] { return run.Read("updater-ran") == "0\n"; }, 60s));
}

// Under a window manager: the download's window comes over the login dialog while the password is
// typed; its OK pressed, the window goes and the dialog has the keys again, so that the rest of
// the password lands in its field and logs in.
TEST(AppUpdate, UnderAWindowManagerTheLoginTakesTheKeysBackWhenTheProgressWindowCloses) {
    ProgramRun run;
    run.Edit("syscfg.xml", "LogonVerify=\"1\"", "LogonVerify=\"0\"");
    HeldUpdate update(run, HeldUpdate::SendsNoFiles);
    WindowManager wm(run.Dir() + "/metacity.err");
    ASSERT_TRUE(wm.WaitRunning(30s)) << Slurp(run.Dir() + "/metacity.err");
    ASSERT_TRUE(run.StartFront());
    ASSERT_TRUE(run.StartTerminal());
    const wxRect dlg = xdrive::WaitForWindow(kLoginTitle, 60s);
    ASSERT_FALSE(dlg.IsEmpty()) << xdrive::MappedTitles() << run.Stderr();
    unsigned long login = 0;
    xdrive::FindWindowRect(kLoginTitle, &login);
    xdrive::WaitScreenStable(dlg, 500ms, 20s);
    xdrive::Focus(login);
    xdrive::Click(dlg.GetTopLeft() + kPassword);
    xdrive::Type("qm88");
    ASSERT_TRUE(xdrive::WaitUntil([&] { return MaskDots(dlg) == 4; }, 20s)) << MaskDots(dlg);

    update.Release();
    const wxRect progress = xdrive::WaitWindowSettled(kProgressTitle, 60s);
    ASSERT_FALSE(progress.IsEmpty()) << xdrive::MappedTitles() << run.Stderr();
    unsigned long progressWindow = 0;
    xdrive::FindWindowRect(kProgressTitle, &progressWindow);
    xdrive::WaitScreenStable(progress, 300ms, 10s);
    xdrive::Screenshot(xdrive::FrameRect(progressWindow), "AppUpdate_ProgressOverTheLogin");
    // Its OK button, centred 18 pixels above the bottom (below the login dialog, which the
    // window manager keeps above the program's other windows); again while a click is lost.
    xdrive::WatchUnmap(progressWindow);
    const wxPoint ok(progress.x + progress.width / 2, progress.GetBottom() - 18);
    bool closed = false;
    for (int click = 0; click < 3 && !closed; ++click) {
        xdrive::Click(ok);
        xdrive::WaitUntil([&] { return closed = xdrive::UnmappedSinceWatch(progressWindow); }, 20s);
    }
    ASSERT_TRUE(closed) << xdrive::MappedTitles();

    EXPECT_TRUE(xdrive::WaitUntil([&] { return xdrive::HasInputFocus(login); }, 20s)) << xdrive::InputFocusName();
    xdrive::Type("8888");
    EXPECT_TRUE(xdrive::WaitUntil([&] { return MaskDots(dlg) == 8; }, 20s)) << MaskDots(dlg);
    xdrive::WaitScreenStable(dlg, 300ms, 10s);
    xdrive::Screenshot(dlg, "AppUpdate_LoginAfterTheProgressWindow");
    xdrive::Key(WXK_RETURN);
    EXPECT_FALSE(xdrive::WaitForWindow(kConfirmTitle, 120s).IsEmpty()) << xdrive::MappedTitles() << run.Stderr();
}
