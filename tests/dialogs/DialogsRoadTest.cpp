// The auxiliary dialogs in the built program against ctpfront: a trading notice sent by the
// front, the log dialog from the status bar, the disconnection prompt while the front drops its
// connections, the lock command, the password change, the settlement history (105) and the
// layout saved under a name (116).
#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>
#include <ctime>
#include <fstream>
#include <iterator>
#include <thread>

#include <gtest/gtest.h>
#include <wx/defs.h>

#include "tests/app/ConsoleLauncher.h"
#include "tests/app/ProgramRun.h"
#include "tests/app/RoadSupport.h"
#include "tests/app/XDriver.h"

using namespace std::chrono_literals;

namespace {

const std::string kNoticeTitle = "\xE4\xBA\xA4\xE6\x98\x93\xE9\x80\x9A\xE7\x9F\xA5";  // 交易通知
const std::string kLogTitle = "\xE6\x97\xA5\xE5\xBF\x97";                            // 日志
const std::string kPromptTitle = "\xE8\xBF\x9E\xE6\x8E\xA5\xE6\x96\xAD\xE5\xBC\x80";  // 连接断开
const std::string kLockTitle =
    "\xE7\xBB\x88\xE7\xAB\xAF\xE5\xB7\xB2\xE9\x94\x81\xE5\xAE\x9A  -  880001";  // 终端已锁定  -  880001
const std::string kPasswordTitle = "\xE4\xBF\xAE\xE6\x94\xB9\xE5\xAF\x86\xE7\xA0\x81";  // 修改密码
const std::string kPasswordError = "MODALBOX\t\xE9\x94\x99\xE8\xAF\xAF\t\xE5\xAF\x86\xE7\xA0\x81\xE9\x94\x99\xE8\xAF\xAF";  // 错误 密码错误
const std::string kChanged = "\xE5\xAF\x86\xE7\xA0\x81\xE4\xBF\xAE\xE6\x94\xB9\xE6\x88\x90\xE5\x8A\x9F";  // 密码修改成功
const std::string kOldMismatch = "CTP:\xE5\x8E\x9F\xE5\x8F\xA3\xE4\xBB\xA4\xE4\xB8\x8D\xE5\x8C\xB9\xE9\x85\x8D";  // CTP:原口令不匹配

unsigned long LogInWithFront(ProgramRun& run, const std::vector<std::string>& frontArgs) {
    run.Edit("syscfg.xml", "LogonVerify=\"1\"", "LogonVerify=\"0\"");
    if (!run.StartFront(frontArgs) || !run.StartTerminal()) return 0;
    return LogInToMainWindow(run);
}

// The system menu's entry that many places above its last one (the first menu opened by a click).
void SystemMenuFromEnd(unsigned long window, int up) {
    OpenMenuBar(window);
    for (int i = 0; i < up; ++i) {
        xdrive::Key(WXK_UP);
        std::this_thread::sleep_for(100ms);
    }
    xdrive::Key(WXK_RETURN);
}

} // namespace

TEST(DialogsRoad, TradingNoticeLogDialogAndDisconnectionPrompt) {
    ProgramRun run;
    // The notice waits for the signal that sends it once the terminal is logged in.
    const unsigned long window =
        LogInWithFront(run, {"--trading-notice", "86400:9999=Night session opens at 21:00"});
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    const wxRect main = xdrive::FindWindowRect(kMainTitle);

    // The front's trading notice shows in the notice dialog.
    ASSERT_EQ(0, ::kill(run.FrontPid(), SIGRTMIN));
    const wxRect notice = xdrive::WaitForWindow(kNoticeTitle, 60s);
    ASSERT_FALSE(notice.IsEmpty()) << "awaited the trading notice dialog\n" << xdrive::MappedTitles();
    xdrive::WaitScreenStable(notice, 300ms, 5s);
    xdrive::Screenshot(notice, "DialogsRoad_TradingNotice");

    // A click on the status bar's time field shows the log dialog with the login notices.
    const wxRect log = ClickForWindow(wxPoint(main.x + 30, main.y + main.height - 10), kLogTitle);
    ASSERT_FALSE(log.IsEmpty()) << "awaited the log dialog\n" << xdrive::MappedTitles();
    xdrive::WaitScreenStable(log, 300ms, 5s);
    xdrive::Screenshot(log, "DialogsRoad_Log");

    // The front drops its connections: the prompt shows, and goes once the link is back.
    ASSERT_EQ(0, ::kill(run.FrontPid(), SIGHUP));
    const wxRect prompt = xdrive::WaitForWindow(kPromptTitle, 60s);
    ASSERT_FALSE(prompt.IsEmpty()) << "awaited the disconnection prompt\n"
                                   << xdrive::MappedTitles() << run.Read("front.err");
    xdrive::WaitScreenStable(prompt, 200ms, 3s);
    xdrive::Screenshot(prompt, "DialogsRoad_DisconnectionPrompt");
    EXPECT_TRUE(xdrive::WaitUntil([&] { return xdrive::FindWindowRect(kPromptTitle).IsEmpty(); }, 60s))
        << "awaited the prompt to go after the reconnection\n" << xdrive::MappedTitles() << run.Read("front.err");
}

TEST(DialogsRoad, LockAndPasswordChange) {
    ProgramRun run;
    // A layout of the classic style: its menu bar carries the password command.
    std::ofstream(run.Dir() + "/layout.xml") << "<splitterlayout style=\"0\">\n    <page>8100</page>\n</splitterlayout>\n";
    const unsigned long window = LogInWithFront(run, {});
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    xdrive::WaitScreenStable(xdrive::FindWindowRect(kMainTitle), 500ms, 10s);

    // Lock (the entry above the message reader and the exit): the main window goes.
    SystemMenuFromEnd(window, 3);
    const wxRect lock = xdrive::WaitForWindow(kLockTitle, 10s);
    ASSERT_FALSE(lock.IsEmpty()) << xdrive::MappedTitles();
    EXPECT_TRUE(xdrive::WaitUntil([&] { return xdrive::FindWindowRect(kMainTitle).IsEmpty(); }, 60s));
    xdrive::WaitScreenStable(lock, 300ms, 5s);
    xdrive::Screenshot(lock, "DialogsRoad_Lock");
    // A wrong password: the error, and the lock stays.
    unsigned long lockWindow = 0;
    xdrive::FindWindowRect(kLockTitle, &lockWindow);
    xdrive::Focus(lockWindow);
    xdrive::Click(lock.GetTopLeft() + wxPoint(150, 45));
    xdrive::Type("wrong1");
    xdrive::Key(WXK_RETURN);
    ASSERT_TRUE(run.WaitStderr(kPasswordError, 60s)) << run.Stderr();
    EXPECT_FALSE(xdrive::FindWindowRect(kLockTitle).IsEmpty());
    // The right one and Enter unlock.
    xdrive::Focus(lockWindow);
    xdrive::Click(lock.GetTopLeft() + wxPoint(150, 45));
    for (int i = 0; i < 6; ++i) xdrive::Key(WXK_BACK);
    xdrive::Type("qm888888");
    xdrive::Key(WXK_RETURN);
    EXPECT_TRUE(xdrive::WaitUntil([&] { return !xdrive::FindWindowRect(kMainTitle).IsEmpty(); }, 60s));
    EXPECT_TRUE(xdrive::FindWindowRect(kLockTitle).IsEmpty());

    // The password change (the entry above the lock): a wrong old password shows the front's
    // answer and closes the dialog; the right one changes the trading password, then the fund
    // password with its currency.
    struct Case {
        bool fund;
        const char* oldPwd;
        const char* newPwd;
        const char* expected;
    } cases[] = {{false, "nottheold1", "qm777777", kOldMismatch.c_str()},
                 {false, "qm888888", "qm777777", kChanged.c_str()},
                 {true, "qm666666", "qm555555", kChanged.c_str()}};
    size_t changed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.oldPwd);
        unsigned long mainWindow = 0;
        ASSERT_FALSE(xdrive::FindWindowRect(kMainTitle, &mainWindow).IsEmpty());
        SystemMenuFromEnd(mainWindow, 4);
        unsigned long pwdWindow = 0;
        const wxRect pwd = xdrive::WaitForWindow(kPasswordTitle, 10s);
        ASSERT_FALSE(pwd.IsEmpty()) << xdrive::MappedTitles();
        xdrive::FindWindowRect(kPasswordTitle, &pwdWindow);
        xdrive::WaitScreenStable(pwd, 300ms, 5s);
        xdrive::Focus(pwdWindow);
        if (c.fund) {
            xdrive::Click(pwd.GetTopLeft() + wxPoint(260, 23));
            std::this_thread::sleep_for(300ms);
        }
        const wxPoint fields[] = {{220, 57}, {220, 85}, {220, 113}};
        const char* texts[] = {c.oldPwd, c.newPwd, c.newPwd};
        for (int i = 0; i < 3; ++i) {
            xdrive::Click(pwd.GetTopLeft() + fields[i]);
            xdrive::Type(texts[i]);
        }
        xdrive::WaitScreenStable(pwd, 300ms, 5s);
        xdrive::Screenshot(pwd, c.fund ? "DialogsRoad_FundPassword" : "DialogsRoad_Password");
        xdrive::Click(pwd.GetTopLeft() + wxPoint(120, 186));
        EXPECT_TRUE(xdrive::WaitUntil([&] { return Count(run.Stderr(), c.expected) > (c.expected == kChanged ? changed : 0); },
                                      60s))
            << run.Stderr() << run.Read("front.err");
        if (c.expected == kChanged) ++changed;
        EXPECT_TRUE(xdrive::WaitUntil([&] { return xdrive::FindWindowRect(kPasswordTitle).IsEmpty(); }, 60s));
    }

    // A new login with the new password succeeds.
    unsigned long mainWindow = 0;
    xdrive::FindWindowRect(kMainTitle, &mainWindow);
    ASSERT_TRUE(xdrive::SendCloseRequest(mainWindow));
    ASSERT_EQ(0, run.WaitExit(60s)) << run.Stderr();
    ASSERT_TRUE(run.StartTerminal());
    const wxRect login = xdrive::WaitForWindow(kLoginTitle, 30s);
    ASSERT_FALSE(login.IsEmpty());
    xdrive::WaitForWindow(kKeyboardTitle, 30s);
    xdrive::WaitScreenStable(login, 300ms, 10s);
    LogIn(login, "qm777777");
    EXPECT_NE(0u, ConfirmToMainWindow()) << xdrive::MappedTitles() << run.Stderr();
}

// Ten orders of the console launcher fill at once: their results pop up in one window, the log
// dialog lists them as order notices; a console quit while the window is locked ends the lock
// and closes the program with its files written.
TEST(DialogsRoad, TenFillsPopUpTheLogListsThemAndAConsoleQuitEndsTheLock) {
    ProgramRun run;
    // Only the fills pop up: the order-sent pop-up is switched off.
    run.Edit("syscfg.xml", "<bOrderSuccessDlg>1</bOrderSuccessDlg>", "<bOrderSuccessDlg>0</bOrderSuccessDlg>");
    Launcher launcher;
    ASSERT_NE(0, launcher.Handle());
    ASSERT_TRUE(run.StartFront());
    ASSERT_TRUE(run.StartTerminal({"ConsoleStart", std::to_string(launcher.Handle()), "880001", "unused"}, "qm888888\n"));
    const unsigned long window = ConfirmToMainWindow();
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    const int32_t terminal = launcher.WaitAnnouncement(60s);
    ASSERT_NE(0, terminal) << run.Stderr();
    for (int32_t seq = 1; seq <= 10; ++seq) {
        const Command c = Order(seq, "rb2510", 1);
        ASSERT_TRUE(Send(terminal, 0, &c, sizeof(c)));
        EXPECT_EQ((std::vector<int32_t>{0, 1}), launcher.WaitReplies(seq, 2, 30s)) << seq;
    }
    const std::string fill = "\xE6\x88\x90\xE4\xBA\xA4\xE5\x9B\x9E\xE6\x8A\xA5";  // 成交回报
    unsigned long popupWindow = 0;
    wxRect popup = xdrive::WaitForWindow("(10/10) " + fill, 30s);
    ASSERT_FALSE(popup.IsEmpty()) << xdrive::MappedTitles();
    std::this_thread::sleep_for(1s);  // nothing more comes
    EXPECT_FALSE(xdrive::FindWindowRect("(10/10) " + fill, &popupWindow).IsEmpty()) << xdrive::MappedTitles();
    xdrive::WaitScreenStable(popup, 300ms, 5s);
    xdrive::Screenshot(popup, "DialogsRoad_TradeInfo");
    // Previous (bottom left) shows the ninth.
    xdrive::Focus(popupWindow);
    xdrive::Click(popup.GetBottomLeft() + wxPoint(40, -23));
    EXPECT_FALSE(xdrive::WaitForWindow("(9/10) " + fill, 60s).IsEmpty()) << xdrive::MappedTitles();
    // OK empties and hides it.
    xdrive::Click(popup.GetBottomRight() + wxPoint(-40, -23));
    EXPECT_TRUE(xdrive::WaitUntil([&] { return xdrive::MappedTitles().find(fill) == std::string::npos; }, 60s));

    // The log dialog lists the order notices; the status bar shows the newest (its message
    // field takes what the clocks leave: a wide window).
    // Clicked where the window was before it took its new size, the click missed the status bar.
    xdrive::MoveResize(window, wxRect(0, 0, 1270, 700));
    wxRect main;
    ASSERT_TRUE(xdrive::WaitUntil([&] { return (main = xdrive::FindWindowRect(kMainTitle)).GetSize() == wxSize(1270, 700); },
                                  60s))
        << main.width << "x" << main.height;
    xdrive::WaitScreenStable(wxRect(main.x, main.y + main.height - 26, 200, 26), 300ms, 10s);
    const wxRect log = ClickForWindow(wxPoint(main.x + 30, main.y + main.height - 10), kLogTitle);
    ASSERT_FALSE(log.IsEmpty()) << xdrive::MappedTitles();
    xdrive::WaitScreenStable(log, 300ms, 5s);
    xdrive::Screenshot(log, "DialogsRoad_LogOrders");
    xdrive::Screenshot(wxRect(main.x, main.y + main.height - 26, main.width, 26), "DialogsRoad_StatusBar");

    // Locked, then the launcher's quit: the lock ends and the program closes with its files.
    run.Remove("layout.xml");
    SystemMenuFromEnd(window, 3);
    ASSERT_FALSE(xdrive::WaitForWindow(kLockTitle, 60s).IsEmpty()) << xdrive::MappedTitles();
    const char quit = 0;
    ASSERT_TRUE(Send(terminal, 1, &quit, 1));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
    EXPECT_TRUE(run.Exists("layout.xml"));
    EXPECT_TRUE(run.Exists("usercfg.xml"));
}

// The help menu's About entry shows the About box with the program's name and version.
TEST(DialogsRoad, AboutFromTheHelpMenu) {
    ProgramRun run;
    const unsigned long window = StartAndLogIn(run);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    const wxRect main = xdrive::FindWindowRect(kMainTitle);
    xdrive::WaitScreenStable(main, 500ms, 20s);
    constexpr int kHelpMenu = kDemoOptionsMenu + 2;
    MenuCommand(window, kHelpMenu, 1);
    const std::string kAboutTitle = "\xE5\x85\xB3\xE4\xBA\x8E";  // 关于
    const wxRect about = xdrive::WaitForWindow(kAboutTitle, 20s);
    ASSERT_FALSE(about.IsEmpty()) << xdrive::MappedTitles() << run.Stderr();
    xdrive::WaitScreenStable(about, 300ms, 10s);
    xdrive::Screenshot(about, "DialogsRoad_About");
    xdrive::Key(WXK_ESCAPE);
    EXPECT_TRUE(xdrive::WaitUntil([&] { return xdrive::FindWindowRect(kAboutTitle).IsEmpty(); }, 60s));
    EXPECT_TRUE(run.TerminalRunning());
}

namespace {

const std::string kHistoryTitle = "\xE5\x8E\x86\xE5\x8F\xB2\xE7\xBB\x93\xE7\xAE\x97\xE5\x8D\x95";  // 历史结算单

// The classic layout: its menu bar is the one with the settlement history in the system menu.
void UseClassicLayout(ProgramRun& run) {
    std::ofstream(run.Dir() + "/layout.xml") << "<splitterlayout style=\"0\">\n    <page>8100S</page>\n</splitterlayout>\n";
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The settlement history from the system menu (the entry five above its end: the password change,
// lock, message reader and exit follow it).
wxRect OpenSettlementHistory(unsigned long window) {
    SystemMenuFromEnd(window, 5);
    const wxRect dlg = xdrive::WaitForWindow(kHistoryTitle, 20s);
    if (!dlg.IsEmpty()) xdrive::WaitScreenStable(dlg, 300ms, 10s);
    return dlg;
}

// Places in the dialog: the date field, the daily and save buttons.
const wxPoint kDateField(45, 27), kDailyButton(166, 27), kSaveButton(384, 27), kCloseButton(581, 27);

// Types a day (month/day/two-digit year) into the date field and asks for its statement; true
// once the front logged (or answered by its switch) one more query.
bool QueryDay(ProgramRun& run, const wxRect& dlg, const std::string& mmddyy) {
    const size_t before = Count(run.Read("front.err"), "ReqQrySettlementInfo");
    xdrive::Click(dlg.GetTopLeft() + kDateField);
    xdrive::KeyWith('A', wxMOD_CONTROL);
    xdrive::Type(mmddyy);
    xdrive::Key(WXK_TAB);
    xdrive::Click(dlg.GetTopLeft() + kDailyButton);
    return xdrive::WaitUntil([&] { return Count(run.Read("front.err"), "ReqQrySettlementInfo") > before; }, 60s);
}

// Saves the shown statement through the dialog's file chooser (which opens in the run's folder)
// under path.
bool SaveShownStatement(const ProgramRun& run, const wxRect& dlg, const std::string& path) {
    xdrive::Click(dlg.GetTopLeft() + kSaveButton);
    return AnswerSaveAs(path, run.Dir());
}

} // namespace

// 105 from the classic layout's system menu: the previous trading day's statement, joined from
// the front's pieces, saved with CR LF line ends; the daily button works again after it.
TEST(DialogsRoad, SettlementHistoryFromTheSystemMenu) {
    ProgramRun run;
    UseClassicLayout(run);
    const unsigned long window = LogInWithFront(run, {});
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    xdrive::WaitScreenStable(xdrive::FindWindowRect(kMainTitle), 500ms, 10s);
    const wxRect dlg = OpenSettlementHistory(window);
    ASSERT_FALSE(dlg.IsEmpty()) << xdrive::MappedTitles() << run.Stderr();
    xdrive::Screenshot(dlg, "DialogsRoad_SettlementHistoryOpened");
    ASSERT_TRUE(QueryDay(run, dlg, "06/11/25")) << run.Read("front.err");
    xdrive::WaitScreenStable(dlg, 1s, 20s);
    xdrive::Screenshot(dlg, "DialogsRoad_SettlementHistory");
    const std::string saved = run.Dir() + "/history.txt";
    ASSERT_TRUE(SaveShownStatement(run, dlg, saved)) << xdrive::MappedTitles();
    ASSERT_TRUE(xdrive::WaitUntil([&] { return !ReadBytes(saved).empty(); }, 60s));
    const std::string text = ReadBytes(saved);
    EXPECT_NE(std::string::npos, text.find("880001")) << text.substr(0, 400);
    EXPECT_GT(Count(text, "\r\n"), 10u) << "the whole statement, not one piece";
    EXPECT_EQ(Count(text, "\n"), Count(text, "\r\n")) << "every line ends in CR LF";
    // The button is enabled again: a second query reaches the front.
    EXPECT_TRUE(QueryDay(run, dlg, "06/11/25")) << run.Read("front.err");
    xdrive::Click(dlg.GetTopLeft() + kCloseButton);
    EXPECT_TRUE(xdrive::WaitUntil([&] { return xdrive::FindWindowRect(kHistoryTitle).IsEmpty(); }, 60s));
    EXPECT_TRUE(run.TerminalRunning());
}

// An error answer of the front replaces the area with its text and gives the button back. The
// login queries no statement once the day's is confirmed: a first run confirms it into the
// front's kept state, the front then starts again answering every statement query with an error.
TEST(DialogsRoad, SettlementHistoryShowsTheFrontsError) {
    ProgramRun run;
    UseClassicLayout(run);
    const std::string state = run.Dir() + "/frontstate";
    ASSERT_EQ(0, ::mkdir(state.c_str(), 0700));
    unsigned long window = LogInWithFront(run, {"--state", state});
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    ASSERT_EQ(0, run.WaitExit(60s)) << run.Stderr();
    ::kill(run.FrontPid(), SIGTERM);
    ::waitpid(run.FrontPid(), nullptr, 0);
    ASSERT_TRUE(run.StartFront({"--state", state, "--error", "ReqQrySettlementInfo=6"}));
    ASSERT_TRUE(run.StartTerminal());
    window = LogInToMainWindow(run);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    xdrive::WaitScreenStable(xdrive::FindWindowRect(kMainTitle), 500ms, 10s);
    const wxRect dlg = OpenSettlementHistory(window);
    ASSERT_FALSE(dlg.IsEmpty()) << xdrive::MappedTitles() << run.Stderr();
    ASSERT_TRUE(QueryDay(run, dlg, "06/11/25")) << run.Read("front.err");
    xdrive::WaitScreenStable(dlg, 1s, 20s);
    xdrive::Screenshot(dlg, "DialogsRoad_SettlementHistoryError");
    const std::string saved = run.Dir() + "/error.txt";
    ASSERT_TRUE(SaveShownStatement(run, dlg, saved)) << xdrive::MappedTitles();
    ASSERT_TRUE(xdrive::WaitUntil([&] { return !ReadBytes(saved).empty(); }, 60s));
    EXPECT_EQ("CTP:\xBB\xB9\xC3\xBB\xD3\xD0\xB5\xC7\xC2\xBC", ReadBytes(saved));  // CTP:还没有登录 (GBK)
    EXPECT_TRUE(QueryDay(run, dlg, "06/11/25")) << "the daily button is enabled again";
}

// 116 outside the option run modes (the options menu, sixth, starts with it): a name typed with
// blanks around it names the saved layout, trimmed; the layout in use cannot be deleted.
TEST(DialogsRoad, SaveLayoutUnderATrimmedNameAndKeepTheOneInUse) {
    ProgramRun run;
    run.Edit("platform.xml", "<RunMode>2</RunMode>", "<RunMode>0</RunMode>");
    const unsigned long window = StartAndLogIn(run);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    xdrive::WaitScreenStable(xdrive::FindWindowRect(kMainTitle), 500ms, 20s);
    constexpr int kOptionsMenu = 6;
    MenuCommand(window, kOptionsMenu, 0);
    wxRect ask = xdrive::WaitForWindow(kAskLayoutNameTitle, 20s);
    ASSERT_FALSE(ask.IsEmpty()) << xdrive::MappedTitles() << run.Stderr();
    // 400 x 120; Xvfb has no window manager, so there is no caption height to add.
    EXPECT_EQ(wxSize(400, 120), ask.GetSize());
    xdrive::WaitScreenStable(ask, 300ms, 10s);
    xdrive::Type("  evening  ");
    xdrive::WaitScreenStable(ask, 300ms, 5s);
    xdrive::Screenshot(ask, "DialogsRoad_AskName");
    xdrive::Key(WXK_RETURN);
    ASSERT_TRUE(xdrive::WaitUntil([&] { return run.Exists("userlayout/evening.layout"); }, 60s))
        << run.ReadAll("userlayout");
    EXPECT_TRUE(xdrive::WaitUntil([&] { return run.Read("layout.xml").find("caption=\"evening\"") != std::string::npos; },
                                  60s))
        << run.Read("layout.xml");

    // Again: the saved name offered in the list, chosen and deleted while in use.
    MenuCommand(window, kOptionsMenu, 0);
    ask = xdrive::WaitForWindow(kAskLayoutNameTitle, 20s);
    ASSERT_FALSE(ask.IsEmpty()) << xdrive::MappedTitles();
    xdrive::WaitScreenStable(ask, 300ms, 10s);
    // The list under the name's arrow: its first entry, then the delete button.
    xdrive::Click(ask.GetTopLeft() + wxPoint(245, 27));
    xdrive::WaitUntil([] { return false; }, 700ms);
    xdrive::Key(WXK_DOWN);
    xdrive::Key(WXK_RETURN);
    xdrive::WaitScreenStable(ask, 300ms, 5s);
    xdrive::Screenshot(ask, "DialogsRoad_AskNameChosen");
    const std::string kNotInUse = "MODALBOX\t\xE9\x94\x99\xE8\xAF\xAF\t"
                                  "\xE4\xB8\x8D\xE8\x83\xBD\xE5\x88\xA0\xE9\x99\xA4\xE6\xAD\xA3\xE5\x9C\xA8\xE4\xBD\xBF"
                                  "\xE7\x94\xA8\xE7\x9A\x84\xE7\x89\x88\xE9\x9D\xA2";  // 错误 不能删除正在使用的版面
    xdrive::Click(ask.GetTopLeft() + wxPoint(318, 27));
    EXPECT_TRUE(run.WaitStderr(kNotInUse, 60s)) << run.Stderr();
    EXPECT_TRUE(run.Exists("userlayout/evening.layout"));
    xdrive::Key(WXK_ESCAPE);
    EXPECT_TRUE(xdrive::WaitUntil([&] { return xdrive::FindWindowRect(kAskLayoutNameTitle).IsEmpty(); }, 60s));
    EXPECT_TRUE(run.TerminalRunning());
}

namespace {

// In the enlarged main window of the standard layout: the lower left notebook's third tab and a
// point in the lower middle of its page area; a drop there splits the notebook.
const wxPoint kThirdLowerTab(150, 470), kLowerDropPoint(260, 760);

} // namespace

namespace {

// A built-in layout chosen over unsaved changes (a tab dropped into its notebook) asks
// "SAVE_CURRENT_STYLE" first: No loads it and saves nothing; Yes asks the name and saves the
// changed layout under it before loading.
void LoadOverUnsavedChanges(bool yes) {
    ProgramRun run;
    run.Edit("platform.xml", "<RunMode>2</RunMode>", "<RunMode>0</RunMode>");
    const std::string standard = ReadBytes(std::string(QM_BIN_DIR) + "/layout/1.layout");
    const std::string classic = ReadBytes(std::string(QM_BIN_DIR) + "/layout/2.layout");
    ASSERT_FALSE(standard.empty() || classic.empty());
    // 提示 当前版面已改动，是否保存？
    const std::string kQuestion = "MODALBOX\t\xE6\x8F\x90\xE7\xA4\xBA\t\xE5\xBD\x93\xE5\x89\x8D\xE7\x89\x88\xE9\x9D\xA2"
                                  "\xE5\xB7\xB2\xE6\x94\xB9\xE5\x8A\xA8";
    run.SetModalAnswers(yes ? "yes" : "no");
    std::ofstream(run.Dir() + "/layout.xml") << standard;
    const unsigned long window = StartAndLogIn(run);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    const wxRect main = EnlargeMain(window);
    xdrive::WaitScreenStable(main, 500ms, 20s);
    EXPECT_TRUE(DragTo(main.GetTopLeft() + kThirdLowerTab, main.GetTopLeft() + kLowerDropPoint)) << "no drop hint";
    xdrive::WaitScreenStable(main, 500ms, 10s);
    LoadClassicLayout(window);
    EXPECT_TRUE(run.WaitStderr(kQuestion, 60s)) << run.Stderr();
    if (yes) {
        ASSERT_TRUE(NameLayout(run, "dropped")) << run.Stderr();
        EXPECT_NE(std::string::npos, run.Read("userlayout/dropped.layout").find("8113"))
            << run.Read("userlayout/dropped.layout");
    }
    EXPECT_TRUE(xdrive::WaitUntil([&] { return run.Read("layout.xml") == classic; }, 60s)) << run.Read("layout.xml");
    if (!yes) { EXPECT_EQ("", run.ReadAll("userlayout")) << "nothing saved after No"; }
    xdrive::WaitScreenStable(main, 500ms, 10s);
    xdrive::Screenshot(main, yes ? "DialogsRoad_LoadedAfterSave" : "DialogsRoad_LoadedUnsaved");
    ASSERT_TRUE(xdrive::SendCloseRequest(window)) << xdrive::MappedTitles();
    ASSERT_EQ(0, run.WaitExit(60s)) << run.Stderr();
}

}  // namespace

TEST(DialogsRoad, LoadingOverUnsavedChangesOffersToSaveThem) { LoadOverUnsavedChanges(true); }
TEST(DialogsRoad, LoadingOverUnsavedChangesWithoutSavingThem) { LoadOverUnsavedChanges(false); }
