// The main road with the built program and ctpfront: login dialog, stages, settlement
// confirmation, main window, close with Yes; a wrong password first.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <set>

#include <gtest/gtest.h>

#include <fstream>
#include <wx/dcmemory.h>
#include <wx/font.h>
#include <wx/defs.h>

#include "terminal/util/gui/FontFaces.h"
#include "tests/app/ProgramRun.h"
#include "tests/app/RoadSupport.h"
#include "tests/app/XDriver.h"

using namespace std::chrono_literals;

namespace {

// Chinese drawn in the mapped face is not the fallback box: its width differs from that of
// as many characters the font lacks.
bool ChineseRenders(const wxString& face) {
    wxBitmap bmp(10, 10);
    wxMemoryDC dc(bmp);
    dc.SetFont(MakeMappedFont(10, face));
    const wxSize chinese = dc.GetTextExtent(wxString::FromUTF8("\xE6\x9C\x8D\xE5\x8A\xA1\xE5\x99\xA8"));  // 服务器
    const wxSize missing = dc.GetTextExtent(wxString::FromUTF8("\xF3\xB0\x80\x80\xF3\xB0\x80\x81\xF3\xB0\x80\x82"));
    return chinese.x > 0 && chinese.x != missing.x;
}

// The names of the ".con" files beside the program, one per line.
std::string FlowFilesBeside(const ProgramRun& run) {
    std::string names;
    if (DIR* d = ::opendir(run.Dir().c_str())) {
        while (dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".con") == 0) names += name + "\n";
        }
        ::closedir(d);
    }
    return names;
}

const std::string kLoginErrorBox = "MODALBOX\t\xE7\x99\xBB\xE5\xBD\x95\xE9\x94\x99\xE8\xAF\xAF\t";  // 登录错误

} // namespace

TEST(AppRoad, ChineseFacesAreInstalled) {
    EXPECT_TRUE(ChineseRenders(wxString::FromUTF8("\xE5\xAE\x8B\xE4\xBD\x93")));
    EXPECT_TRUE(ChineseRenders("Fixedsys"));
}

TEST(AppRoad, WrongPasswordThenLoginConfirmMainWindowAndClose) {
    ProgramRun run;
    run.Edit("syscfg.xml", "LogonVerify=\"1\"", "LogonVerify=\"0\"");
    ASSERT_TRUE(run.StartFront());
    ASSERT_TRUE(run.StartTerminal());

    wxRect dlg = xdrive::WaitForWindow(kLoginTitle, 30s);
    ASSERT_FALSE(dlg.IsEmpty()) << xdrive::MappedTitles() << run.Stderr();
    EXPECT_EQ(548, dlg.width);
    EXPECT_EQ(318, dlg.height);
    // With a remembered account the password field has the focus and the soft keyboard opens.
    EXPECT_FALSE(xdrive::WaitForWindow(kKeyboardTitle, 60s).IsEmpty()) << xdrive::MappedTitles();
    xdrive::WaitScreenStable(dlg, 300ms, 10s);
    xdrive::Screenshot(dlg, "AppRoad_LoginDialog");

    LogIn(dlg, "wrong-pass", "AppRoad_FirstAttempt");
    ASSERT_TRUE(run.WaitStderr("MODALBOX", 60s)) << run.Stderr();
    EXPECT_NE(std::string::npos, run.Stderr().find("\xE7\x99\xBB\xE5\xBD\x95\xE9\x94\x99\xE8\xAF\xAF"))  // 登录错误
        << run.Stderr();

    // The failure path ends with the password field focused again and the soft keyboard open.
    EXPECT_FALSE(xdrive::WaitForWindow(kKeyboardTitle, 60s).IsEmpty()) << xdrive::MappedTitles();
    xdrive::WaitScreenStable(dlg, 500ms, 20s);
    LogIn(dlg, "qm888888", "AppRoad_SecondAttempt");
    wxRect confirm = xdrive::WaitForWindow(kConfirmTitle, 120s);
    ASSERT_FALSE(confirm.IsEmpty()) << xdrive::MappedTitles() << run.Stderr();
    xdrive::WaitScreenStable(confirm, 300ms, 10s);
    xdrive::Screenshot(confirm, "AppRoad_Confirmation");
    // OK is the default button and has the focus.
    unsigned long confirmWindow = 0;
    xdrive::FindWindowRect(kConfirmTitle, &confirmWindow);
    xdrive::Focus(confirmWindow);
    xdrive::Key(WXK_RETURN);

    unsigned long mainWindow = 0;
    ASSERT_TRUE(xdrive::WaitUntil([&] { return !xdrive::FindWindowRect(kMainTitle, &mainWindow).IsEmpty(); }, 60s))
        << xdrive::MappedTitles() << run.Stderr();
    wxRect main = xdrive::FindWindowRect(kMainTitle);
    EXPECT_EQ(800, main.width);
    EXPECT_EQ(600, main.height);
    xdrive::WaitScreenStable(main, 500ms, 20s);
    xdrive::Screenshot(main, "AppRoad_MainWindow");

    // The login's session is in the user's session file; one that a later instance of the day adds
    // meanwhile stays in it after the exit's save.
    const std::string sessions = run.Read("userdata/880001.ses");
    ASSERT_GE(sessions.size(), 24u);
    ASSERT_EQ(0u, sessions.size() % 8);
    const std::string later("\x07\x00\x00\x00\x09\x00\x00\x00", 8);  // front 9, session 7
    {
        std::ofstream out(run.Dir() + "/userdata/880001.ses", std::ios::binary | std::ios::app);
        out << later;
    }

    ASSERT_TRUE(xdrive::SendCloseRequest(mainWindow));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
    EXPECT_TRUE(run.Exists("usercfg.xml"));
    const std::string saved = run.Read("userdata/880001.ses");
    auto keys = [](const std::string& file) {
        std::set<std::string> set;
        for (size_t at = 16; at + 8 <= file.size(); at += 8) set.insert(file.substr(at, 8));
        return set;
    };
    std::set<std::string> expected = keys(sessions);
    expected.insert(later);
    EXPECT_EQ(sessions.size() + 8, saved.size());
    EXPECT_EQ(sessions.substr(0, 16), saved.substr(0, 16));
    EXPECT_EQ(expected, keys(saved));
    const std::string params = run.Read("ServerParam.xml");
    EXPECT_NE(std::string::npos, params.find("<InvestorID>880001</InvestorID>")) << params;
    EXPECT_NE(std::string::npos, params.find("language=\"2\"")) << params;
    struct stat st;
    ASSERT_EQ(0, ::stat((run.Dir() + "/ServerParam.xml").c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777);
    // The flow files live in the private folder only.
    EXPECT_EQ("", FlowFilesBeside(run));

    // Every dialog wrote its creation line; no password reached any file the program wrote.
    const std::string logs = run.ReadAll("log_quillmarsh"), everything = run.ReadAll("");
    for (const char* dialog : {"[UserLoginDlg][", "[VirtualKeyboard][", "[ConfirmationDlg]["})
        EXPECT_NE(std::string::npos, logs.find(std::string(dialog)) ) << dialog;
    EXPECT_NE(std::string::npos, logs.find("wxDialog:Create"));
    EXPECT_NE(std::string::npos, logs.find("HWND=["));
    EXPECT_EQ(std::string::npos, everything.find("qm888888"));
    EXPECT_EQ(std::string::npos, everything.find("wrong-pass"));
    // The toolkit drew every control at the size it was given without an assertion.
    EXPECT_EQ(std::string::npos, run.Stderr().find("Gtk-CRITICAL")) << run.Stderr();
}

TEST(AppStart, FailuresShowTheirBoxAndEnd) {
    struct Case {
        const char* name;
        std::function<void(ProgramRun&)> setup;
        const char* box;  // part of the MODALBOX line
    };
    const Case cases[] = {
        {"no language table", [](ProgramRun& r) { r.Remove("language.csv"); }, "MODALBOX\tMessage\tlanguage.csv"},
        {"broken syscfg.xml", [](ProgramRun& r) { r.Edit("syscfg.xml", "<", "{"); }, "MODALBOX\tMessage\t"},
        // The private folder's flow/ cannot be made (a folder at any mode is writable to root).
        {"unwritable private flow folder",
         [](ProgramRun& r) {
             const std::string priv = r.Dir() + "/quillmarsh-" + std::to_string(::geteuid());
             ::mkdir(priv.c_str(), 0700);
             ::symlink("/nonexistent/folder", (priv + "/flow").c_str());
         },
         "\xE5\xAE\x89\xE8\xA3\x85\xE7\x9B\xAE\xE5\xBD\x95"},  // 安装目录
        {"no ServerParam.xml", [](ProgramRun& r) { r.Remove("ServerParam.xml"); }, "ServerParam.xml"},
        {"ServerParam.xml without groups",
         [](ProgramRun& r) { r.Edit("ServerParam.xml", "<Server>", "<Other>"); r.Edit("ServerParam.xml", "</Server>", "</Other>"); },
         "ServerParam.xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun run;
        c.setup(run);
        ASSERT_TRUE(run.StartTerminal());
        const int status = run.WaitExit(60s);
        EXPECT_NE(0, status);
        EXPECT_NE(-1, status) << "still running: " << run.Stderr();
        EXPECT_NE(std::string::npos, run.Stderr().find(c.box)) << run.Stderr();
        EXPECT_FALSE(run.Exists("usercfg.xml"));
        EXPECT_EQ("", FlowFilesBeside(run));
    }
}

TEST(AppStart, CancelledLoginStillWritesUserSettings) {
    ProgramRun run;
    ASSERT_TRUE(run.StartFront());
    ASSERT_TRUE(run.StartTerminal());
    unsigned long window = 0;
    ASSERT_TRUE(xdrive::WaitUntil([&] { return !xdrive::FindWindowRect(kLoginTitle, &window).IsEmpty(); }, 60s));
    xdrive::Focus(window);
    xdrive::Key(WXK_ESCAPE);
    EXPECT_NE(0, run.WaitExit(60s));
    EXPECT_TRUE(run.Exists("usercfg.xml"));
    // The session store is saved at the exit too: with nobody logged in, a file of no user name
    // holding an empty day and no session.
    EXPECT_EQ(std::string(16, '\0'), run.Read("userdata/.ses"));
}

TEST(AppStart, ConsoleModeLogsInWithoutTheDialog) {
    ProgramRun run;
    ASSERT_TRUE(run.StartFront());
    // The fourth argument only counts: the password comes on standard input.
    ASSERT_TRUE(run.StartTerminal({"consolestart", "0", "880001", "unused"}, "qm888888\n"));
    bool loginSeen = false;
    wxRect confirm;
    xdrive::WaitUntil(
        [&] {
            loginSeen = loginSeen || !xdrive::FindWindowRect(kLoginTitle).IsEmpty();
            return !(confirm = xdrive::FindWindowRect(kConfirmTitle)).IsEmpty();
        },
        120s);
    ASSERT_FALSE(confirm.IsEmpty()) << xdrive::MappedTitles() << run.Stderr();
    EXPECT_FALSE(loginSeen);
    unsigned long mainWindow = 0;
    ASSERT_NO_FATAL_FAILURE(ConfirmAndWaitMain(run, confirm, mainWindow));
    ASSERT_TRUE(xdrive::SendCloseRequest(mainWindow));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
    EXPECT_EQ(std::string::npos, run.Stderr().find("MODALBOX")) << "console mode asks nothing";
}

// A console login refused before it starts (no account) shows the dialog instead of waiting
// hidden for ever.
TEST(AppStart, ConsoleModeWithoutAccountShowsTheDialog) {
    ProgramRun run;
    ASSERT_TRUE(run.StartFront());
    ASSERT_TRUE(run.StartTerminal({"ConsoleStart", "0", "", "unused"}, "qm888888\n"));
    ASSERT_TRUE(run.WaitStderr("MODALBOX", 60s)) << run.Stderr();
    unsigned long window = 0;
    ASSERT_TRUE(xdrive::WaitUntil([&] { return !xdrive::FindWindowRect(kLoginTitle, &window).IsEmpty(); }, 60s))
        << xdrive::MappedTitles() << run.Stderr();
    xdrive::Focus(window);
    xdrive::Key(WXK_ESCAPE);
    EXPECT_NE(-1, run.WaitExit(60s)) << run.Stderr();
}

// A confirmation the front refuses to take (the request's return code) is shown as an error
// and the statement is asked for again; the main window does not open.
TEST(AppRoad, RefusedConfirmationShowsItsCodeAndTheStatementAgain) {
    ProgramRun run;
    run.Edit("syscfg.xml", "LogonVerify=\"1\"", "LogonVerify=\"0\"");
    ASSERT_TRUE(run.StartFront({"--refuse", "ReqSettlementInfoConfirm=-3"}));
    ASSERT_TRUE(run.StartTerminal());
    wxRect dlg = xdrive::WaitForWindow(kLoginTitle, 30s);
    ASSERT_FALSE(dlg.IsEmpty()) << xdrive::MappedTitles() << run.Stderr();
    EXPECT_FALSE(xdrive::WaitForWindow(kKeyboardTitle, 60s).IsEmpty()) << xdrive::MappedTitles();
    xdrive::WaitScreenStable(dlg, 300ms, 10s);
    LogIn(dlg, "qm888888");

    unsigned long first = 0;
    ASSERT_TRUE(xdrive::WaitUntil([&] { return !xdrive::FindWindowRect(kConfirmTitle, &first).IsEmpty(); }, 120s))
        << xdrive::MappedTitles() << run.Stderr();
    xdrive::WaitWindowSettled(kConfirmTitle, 10s);
    xdrive::Focus(first);
    xdrive::Key(WXK_RETURN);

    // 结算单确认未能发送，返回码：-3
    const std::string box = kLoginErrorBox +
                            "\xE7\xBB\x93\xE7\xAE\x97\xE5\x8D\x95\xE7\xA1\xAE\xE8\xAE\xA4\xE6\x9C\xAA\xE8\x83\xBD"
                            "\xE5\x8F\x91\xE9\x80\x81\xEF\xBC\x8C\xE8\xBF\x94\xE5\x9B\x9E\xE7\xA0\x81\xEF\xBC\x9A-3\n";
    ASSERT_TRUE(run.WaitStderr(box, 60s)) << run.Stderr();
    unsigned long again = 0;
    ASSERT_TRUE(xdrive::WaitUntil(
        [&] { return !xdrive::FindWindowRect(kConfirmTitle, &again).IsEmpty() && again != first; }, 60s))
        << xdrive::MappedTitles() << run.Stderr();
    const wxRect confirm = xdrive::FindWindowRect(kConfirmTitle);
    xdrive::WaitScreenStable(confirm, 300ms, 10s);
    xdrive::Screenshot(confirm, "AppRoad_ConfirmationAgain");
    EXPECT_TRUE(xdrive::FindWindowRect(kMainTitle).IsEmpty()) << xdrive::MappedTitles();

    // Cancelling the statement ends the program without a main window.
    xdrive::Focus(again);
    xdrive::Key(WXK_ESCAPE);
    EXPECT_NE(-1, run.WaitExit(60s)) << run.Stderr();
    EXPECT_EQ(1u, Count(run.Stderr(), "MODALBOX")) << run.Stderr();
}

namespace {

// The funds panel in the program after a console login, in a layout of the given style with
// trades and records beside it.
void ShowFundsPanelInStyle(const char* style) {
    ProgramRun run;
    std::ofstream(run.Dir() + "/layout.xml")
        << "<splitterlayout style=\"" << style << "\">\n"
        << "    <splitter dir=\"horizontal\" position=\"0.35\" gravity=\"0.5\">\n"
        << "        <page>8110</page>\n"
        << "        <splitter dir=\"vertical\" position=\"0.5\" gravity=\"0.5\">\n"
        << "            <page>8102</page>\n"
        << "            <page>8106</page>\n"
        << "        </splitter>\n"
        << "    </splitter>\n"
        << "</splitterlayout>\n";
    ASSERT_TRUE(run.StartFront());
    ASSERT_TRUE(run.StartTerminal({"consolestart", "0", "880001", "unused"}, "qm888888\n"));
    wxRect confirm;
    ASSERT_TRUE(xdrive::WaitUntil([&] { return !(confirm = xdrive::FindWindowRect(kConfirmTitle)).IsEmpty(); }, 120s))
        << xdrive::MappedTitles() << run.Stderr();
    unsigned long mainWindow = 0;
    ASSERT_NO_FATAL_FAILURE(ConfirmAndWaitMain(run, confirm, mainWindow));
    const wxRect main = xdrive::FindWindowRect(kMainTitle);
    EXPECT_TRUE(xdrive::WaitScreenStable(AboveStatusBar(main), 1000ms, 60s)) << "awaited the panes drawn and still";
    xdrive::Screenshot(main, std::string("AppRoad_FundsPanelStyle") + style);
    ASSERT_TRUE(xdrive::SendCloseRequest(mainWindow));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
}

} // namespace

// The list look in a layout of the standard style.
TEST(AppRoad, FundsPanelListLookInTheStandardStyle) { ShowFundsPanelInStyle("3"); }

// The strip look in a layout of the classic style.
TEST(AppRoad, FundsPanelStripLookInTheClassicStyle) { ShowFundsPanelInStyle("0"); }
