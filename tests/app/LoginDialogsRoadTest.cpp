// The password and proxy dialogs of the login with the built program and ctpfront: the forced
// change of a first login (refused, then accepted, then the login with the new password), its
// cancel-and-exit, the change dialog after an expired password, and a login through a SOCKS 5
// proxy set in the proxy dialog.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/defs.h>

#include "tests/app/ProgramRun.h"
#include "tests/app/RoadSupport.h"
#include "tests/app/XDriver.h"

using namespace std::chrono_literals;

namespace {

const std::string kFirstLoginTitle = "\xE7\x99\xBB\xE5\xBD\x95\xE9\x94\x99\xE8\xAF\xAF";          // 登录错误
const std::string kChangeTitle = "\xE4\xBF\xAE\xE6\x94\xB9\xE5\xAF\x86\xE7\xA0\x81";              // 修改密码
const std::string kProxyTitle = "\xE4\xBB\xA3\xE7\x90\x86\xE5\x8F\x8A\xE6\x9C\x8D\xE5\x8A\xA1\xE5\x99\xA8"
                                "\xE8\xAE\xBE\xE7\xBD\xAE";                                        // 代理及服务器设置
const std::string kErrorBox = "MODALBOX\t" + kFirstLoginTitle + "\t";
const std::string kRefusedBox = "MODALBOX\t\xE9\x94\x99\xE8\xAF\xAF\t";  // the caption 错误
// CTP:修改密码失败。密码长度不可少于8位
const std::string kTooShort = "CTP:\xE4\xBF\xAE\xE6\x94\xB9\xE5\xAF\x86\xE7\xA0\x81\xE5\xA4\xB1\xE8\xB4\xA5\xE3\x80\x82"
                              "\xE5\xAF\x86\xE7\xA0\x81\xE9\x95\xBF\xE5\xBA\xA6\xE4\xB8\x8D\xE5\x8F\xAF\xE5\xB0\x91"
                              "\xE4\xBA\x8E" "8" "\xE4\xBD\x8D";
const std::string kChanged = "\xE5\xAF\x86\xE7\xA0\x81\xE4\xBF\xAE\xE6\x94\xB9\xE6\x88\x90\xE5\x8A\x9F";  // 密码修改成功

const wxPoint kServerChoice(325, 143);
// The first-login dialog's fields and buttons (client coordinates).
const wxPoint kOldField(200, 106), kNewField(200, 131), kConfirmField(200, 156), kModify(130, 207), kCancelExit(240, 207);

// Started with the account of the server list replaced; the login dialog is up and quiet.
wxRect StartAs(ProgramRun& run, const std::string& account, const std::vector<std::string>& frontArgs = {}) {
    run.Edit("syscfg.xml", "LogonVerify=\"1\"", "LogonVerify=\"0\"");
    run.Edit("ServerParam.xml", "<InvestorID>880001</InvestorID>", "<InvestorID>" + account + "</InvestorID>");
    if (!run.StartFront(frontArgs) || !run.StartTerminal()) return wxRect();
    wxRect dlg = xdrive::WaitForWindow(kLoginTitle, 30s);
    if (dlg.IsEmpty()) return dlg;
    xdrive::WaitForWindow(kKeyboardTitle, 30s);
    xdrive::WaitScreenStable(dlg, 300ms, 10s);
    return dlg;
}

void ClickIn(const std::string& title, const wxPoint& client) {
    unsigned long window = 0;
    const wxRect r = xdrive::FindWindowRect(title, &window);
    xdrive::Focus(window);
    xdrive::Click(r.GetTopLeft() + client);
}

} // namespace

TEST(LoginDialogsRoad, FirstLoginChangeRefusedThenAcceptedThenLoginWithTheNewPassword) {
    ProgramRun run;
    const wxRect login = StartAs(run, "880004");
    ASSERT_FALSE(login.IsEmpty()) << xdrive::MappedTitles() << run.Stderr();
    LogIn(login, "qm888888");

    // Error 140 opens the forced change instead of an error box.
    const wxRect change = xdrive::WaitForWindow(kFirstLoginTitle, 60s);
    ASSERT_FALSE(change.IsEmpty()) << xdrive::MappedTitles() << run.Stderr();
    EXPECT_EQ(375, change.width);
    EXPECT_EQ(265, change.height);
    EXPECT_EQ(std::string::npos, run.Stderr().find(kErrorBox)) << run.Stderr();
    xdrive::WaitScreenStable(change, 300ms, 10s);
    xdrive::Screenshot(change, "LoginDialogsRoad_FirstLoginChange");

    // A new password the front refuses: its message, and the dialog stays for another try.
    ClickIn(kFirstLoginTitle, kOldField);
    xdrive::Type("qm888888");
    ClickIn(kFirstLoginTitle, kNewField);
    xdrive::Type("short1");
    ClickIn(kFirstLoginTitle, kConfirmField);
    xdrive::Type("short1");
    ClickIn(kFirstLoginTitle, kModify);
    ASSERT_TRUE(run.WaitStderr(kRefusedBox + kTooShort + "\n", 60s)) << run.Stderr();
    EXPECT_FALSE(xdrive::FindWindowRect(kFirstLoginTitle).IsEmpty()) << xdrive::MappedTitles();

    // The fields keep their texts: lengthened, the change goes through and the dialog closes.
    ClickIn(kFirstLoginTitle, kNewField);
    xdrive::Key(WXK_END);
    xdrive::Type("Pass88");
    ClickIn(kFirstLoginTitle, kConfirmField);
    xdrive::Key(WXK_END);
    xdrive::Type("Pass88");
    ClickIn(kFirstLoginTitle, kModify);
    ASSERT_TRUE(run.WaitStderr(kChanged, 60s)) << run.Stderr();
    EXPECT_TRUE(xdrive::WaitUntil([] { return xdrive::FindWindowRect(kFirstLoginTitle).IsEmpty(); }, 30s));

    // Back at the login dialog, the new password logs in.
    EXPECT_FALSE(xdrive::WaitForWindow(kKeyboardTitle, 30s).IsEmpty()) << xdrive::MappedTitles();
    xdrive::WaitScreenStable(login, 500ms, 20s);
    LogIn(login, "short1Pass88");
    unsigned long confirm = 0;
    ASSERT_TRUE(xdrive::WaitUntil([&] { return !xdrive::FindWindowRect(kConfirmTitle, &confirm).IsEmpty(); }, 120s))
        << xdrive::MappedTitles() << run.Stderr();
    EXPECT_EQ(0u, Count(run.Stderr(), kErrorBox)) << run.Stderr();
    xdrive::WaitScreenStable(xdrive::FindWindowRect(kConfirmTitle), 300ms, 10s);
    xdrive::Focus(confirm);
    xdrive::Key(WXK_ESCAPE);
    EXPECT_NE(-1, run.WaitExit(60s)) << run.Stderr();

    const std::string logs = run.ReadAll("log_quillmarsh"), everything = run.ReadAll("");
    EXPECT_NE(std::string::npos, logs.find("[ModifyPwdDlg-LoginFirsttime]["));
    for (const char* secret : {"qm888888", "short1Pass88"}) EXPECT_EQ(std::string::npos, everything.find(secret)) << secret;
}

TEST(LoginDialogsRoad, CancelAndExitOfTheForcedChangeEndsTheProgram) {
    ProgramRun run;
    const wxRect login = StartAs(run, "880005");  // weak password: 131
    ASSERT_FALSE(login.IsEmpty()) << xdrive::MappedTitles() << run.Stderr();
    LogIn(login, "qm888888");
    ASSERT_FALSE(xdrive::WaitForWindow(kFirstLoginTitle, 60s).IsEmpty()) << xdrive::MappedTitles() << run.Stderr();
    xdrive::WaitScreenStable(xdrive::FindWindowRect(kFirstLoginTitle), 300ms, 10s);
    ClickIn(kFirstLoginTitle, kCancelExit);
    EXPECT_NE(-1, run.WaitExit(60s)) << run.Stderr();
    EXPECT_EQ(std::string::npos, run.Stderr().find("MODALBOX")) << run.Stderr();
}

// An expired password (141) shows the front's text, then the change dialog; cancelling it
// returns to the login dialog.
TEST(LoginDialogsRoad, ExpiredPasswordShowsTheTextThenTheChangeDialog) {
    ProgramRun run;
    const wxRect login = StartAs(run, "880006");
    ASSERT_FALSE(login.IsEmpty()) << xdrive::MappedTitles() << run.Stderr();
    LogIn(login, "qm888888");
    // CTP:您当前密码已过期，请修改后登录
    const std::string text = "CTP:\xE6\x82\xA8\xE5\xBD\x93\xE5\x89\x8D\xE5\xAF\x86\xE7\xA0\x81\xE5\xB7\xB2\xE8\xBF\x87"
                             "\xE6\x9C\x9F\xEF\xBC\x8C\xE8\xAF\xB7\xE4\xBF\xAE\xE6\x94\xB9\xE5\x90\x8E\xE7\x99\xBB\xE5\xBD\x95";
    ASSERT_TRUE(run.WaitStderr(kErrorBox + text + "\n", 60s)) << run.Stderr();
    unsigned long window = 0;
    ASSERT_TRUE(xdrive::WaitUntil([&] { return !xdrive::FindWindowRect(kChangeTitle, &window).IsEmpty(); }, 30s))
        << xdrive::MappedTitles();
    const wxRect change = xdrive::FindWindowRect(kChangeTitle);
    EXPECT_EQ(250, change.width);
    EXPECT_EQ(200, change.height);
    xdrive::WaitScreenStable(change, 300ms, 10s);
    xdrive::Screenshot(change, "LoginDialogsRoad_ChangePassword");
    xdrive::Focus(window);
    xdrive::Key(WXK_ESCAPE);
    EXPECT_TRUE(xdrive::WaitUntil([] { return xdrive::FindWindowRect(kChangeTitle).IsEmpty(); }, 30s));
    EXPECT_TRUE(run.TerminalRunning());
    unsigned long loginWindow = 0;
    ASSERT_FALSE(xdrive::FindWindowRect(kLoginTitle, &loginWindow).IsEmpty()) << xdrive::MappedTitles();
    xdrive::Focus(loginWindow);
    xdrive::Key(WXK_ESCAPE);
    EXPECT_NE(-1, run.WaitExit(60s));
}

namespace {

// microsocks on a free port, requiring a user and password, its outgoing connections made from
// 127.0.0.3 so that the front can tell them from direct ones.
class Socks5Proxy {
public:
    Socks5Proxy(int port, const char* user, const char* pass) : m_port(port) {
        m_pid = ::fork();
        if (m_pid == 0) {
            const std::string p = std::to_string(port);
            ::execlp("microsocks", "microsocks", "-i", "127.0.0.1", "-p", p.c_str(), "-u", user, "-P", pass, "-b",
                     "127.0.0.3", static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    ~Socks5Proxy() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    bool Running() const { return m_pid > 0 && ::kill(m_pid, 0) == 0; }

private:
    int m_port;
    pid_t m_pid = -1;
};


} // namespace

TEST(LoginDialogsRoad, ProxyDialogSetsSocks5AndTheFrontAndTheLoginGoesThroughIt) {
    ProgramRun run;
    const std::string port = std::to_string(run.FrontPort());
    // The trading front of the first group points nowhere until the dialog mends its port.
    run.Edit("ServerParam.xml", "<Trading>\r\n            <item>tcp://127.0.0.1:" + port,
             "<Trading>\n            <item>tcp://127.0.0.1:9");
    ASSERT_NE(std::string::npos, run.Read("ServerParam.xml").find("tcp://127.0.0.1:9<"));
    const int proxyPort = FreeLocalPort();
    Socks5Proxy proxy(proxyPort, "qmuser", "qmSecret77");
    const wxRect login = StartAs(run, "880001");
    ASSERT_FALSE(login.IsEmpty()) << xdrive::MappedTitles() << run.Stderr();
    ASSERT_TRUE(proxy.Running());

    // The last item of the server choice opens the proxy dialog.
    ClickIn(kLoginTitle, kServerChoice);
    xdrive::WaitScreenStable(login, 300ms, 5s);
    xdrive::Key(WXK_DOWN);
    xdrive::Key(WXK_DOWN);
    xdrive::Key(WXK_RETURN);
    unsigned long window = 0;
    ASSERT_TRUE(xdrive::WaitUntil([&] { return !xdrive::FindWindowRect(kProxyTitle, &window).IsEmpty(); }, 30s))
        << xdrive::MappedTitles();
    const wxRect dlg = xdrive::FindWindowRect(kProxyTitle);
    EXPECT_EQ(570, dlg.width);
    EXPECT_EQ(450, dlg.height);
    xdrive::WaitScreenStable(dlg, 300ms, 10s);

    ClickIn(kProxyTitle, wxPoint(60, 55));  // proxy type: item 2 is socks5
    xdrive::WaitScreenStable(dlg, 300ms, 5s);
    xdrive::Key(WXK_DOWN);
    xdrive::Key(WXK_DOWN);
    xdrive::Key(WXK_RETURN);
    xdrive::WaitScreenStable(dlg, 300ms, 5s);
    const struct {
        wxPoint at;
        std::string text;
    } fields[] = {{{200, 55}, "127.0.0.1"}, {{310, 55}, std::to_string(proxyPort)}, {{390, 55}, "qmuser"},
                  {{490, 55}, "qmSecret77"}};
    for (const auto& f : fields) {
        ClickIn(kProxyTitle, f.at);
        xdrive::Type(f.text);
    }
    // The port cell of the first trading front: typing replaces it, Return stores it.
    ClickIn(kProxyTitle, wxPoint(420, 150));
    xdrive::WaitScreenStable(dlg, 300ms, 5s);
    xdrive::Type(port);
    xdrive::Key(WXK_RETURN);
    xdrive::WaitScreenStable(dlg, 500ms, 10s);
    xdrive::Screenshot(dlg, "LoginDialogsRoad_ProxySetup");
    ClickIn(kProxyTitle, wxPoint(420, 395));  // OK
    ASSERT_TRUE(xdrive::WaitUntil([] { return xdrive::FindWindowRect(kProxyTitle).IsEmpty(); }, 30s))
        << xdrive::MappedTitles();

    // The password typed after Tab from the account field.
    ClickIn(kLoginTitle, wxPoint(300, 168));
    xdrive::Key(WXK_TAB);
    EXPECT_FALSE(xdrive::WaitForWindow(kKeyboardTitle, 30s).IsEmpty()) << xdrive::MappedTitles();
    xdrive::WaitScreenStable(login, 500ms, 10s);
    const size_t directBefore = Count(run.Read("front.err"), "opened from 127.0.0.1");
    xdrive::Type("qm888888");
    ClickIn(kLoginTitle, kLoginButton);
    unsigned long confirm = 0;
    ASSERT_TRUE(xdrive::WaitUntil([&] { return !xdrive::FindWindowRect(kConfirmTitle, &confirm).IsEmpty(); }, 120s))
        << xdrive::MappedTitles() << run.Stderr() << run.Read("front.err");
    // Every connection the front saw came from the proxy.
    const std::string front = run.Read("front.err");
    EXPECT_NE(std::string::npos, front.find("opened from 127.0.0.3")) << front;
    EXPECT_EQ(directBefore, Count(front, "opened from 127.0.0.1")) << front;
    xdrive::WaitScreenStable(xdrive::FindWindowRect(kConfirmTitle), 300ms, 10s);
    xdrive::Focus(confirm);
    xdrive::Key(WXK_ESCAPE);
    EXPECT_NE(-1, run.WaitExit(60s)) << run.Stderr();
    // The proxy password reached no file the program wrote.
    EXPECT_EQ(std::string::npos, run.ReadAll("").find("qmSecret77"));
}
