// The password and proxy dialogs of the login with the built program and ctpfront: a password
// the front wants changed (the forced change of a first login or a weak password, the change
// dialog after an expired one) changed and the login gone on with it, the forced change's
// cancel-and-exit, the change dialog cancelled, a login query the front never answers, and a
// login through a SOCKS 5 proxy set in the proxy dialog.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include <gtest/gtest.h>
#include <wx/dcscreen.h>
#include <wx/defs.h>

#include "terminal/util/gui/FontFaces.h"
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


// An account whose login the front refuses until the password changes.
struct MustChange {
    const char* account;
    bool forced;           // the forced change, else the change dialog after the error box
    const char* firstNew;  // refused by the front first (empty: none)
    const char* newPassword;
};

// The change reaches the front and the login goes on with the new password to the statement,
// without the password typed again; no file holds either password.
void ChangeAndLogIn(const MustChange& c) {
    // The change dialog's fields and OK button (client coordinates).
    const wxPoint kChangeOld(160, 28), kChangeNew(160, 58), kChangeConfirm(160, 88), kChangeOK(85, 122);
    ProgramRun run;
    const wxRect login = StartAs(run, c.account);
    ASSERT_FALSE(login.IsEmpty()) << xdrive::MappedTitles() << run.Stderr();
    LogIn(login, "qm888888");
    const std::string title = c.forced ? kFirstLoginTitle : kChangeTitle;
    const wxRect change = xdrive::WaitForWindow(title, 60s);
    ASSERT_FALSE(change.IsEmpty()) << "awaited the change dialog\n" << xdrive::MappedTitles() << run.Stderr();
    xdrive::WaitScreenStable(change, 300ms, 10s);
    // Centred on the login dialog.
    EXPECT_NEAR(login.x + login.width / 2, change.x + change.width / 2, 2);
    EXPECT_NEAR(login.y + login.height / 2, change.y + change.height / 2, 2);
    const auto fill = [&](const std::string& oldPw, const std::string& newPw) {
        ClickIn(title, c.forced ? kOldField : kChangeOld);
        xdrive::Type(oldPw);
        ClickIn(title, c.forced ? kNewField : kChangeNew);
        xdrive::Type(newPw);
        ClickIn(title, c.forced ? kConfirmField : kChangeConfirm);
        xdrive::Type(newPw);
        ClickIn(title, c.forced ? kModify : kChangeOK);
    };
    if (c.forced) {
        EXPECT_EQ(375, change.width);
        EXPECT_EQ(265, change.height);
        // Error 140 or 131 opens the forced change instead of an error box.
        EXPECT_EQ(std::string::npos, run.Stderr().find(kErrorBox)) << run.Stderr();
    } else {
        EXPECT_EQ(250, change.width);
        EXPECT_EQ(200, change.height);
        // CTP:您当前密码已过期，请修改后登录
        EXPECT_NE(std::string::npos, run.Stderr().find(kErrorBox + "CTP:\xE6\x82\xA8\xE5\xBD\x93")) << run.Stderr();
        xdrive::Screenshot(change, "LoginDialogsRoad_ChangePassword");
    }
    if (*c.firstNew) {
        xdrive::Screenshot(change, "LoginDialogsRoad_FirstLoginChange");
        // A new password the front refuses: its message, and the dialog stays for another try.
        fill("qm888888", c.firstNew);
        ASSERT_TRUE(run.WaitStderr(kRefusedBox + kTooShort + "\n", 60s))
            << "awaited the refusal of the short password\n" << run.Stderr();
        EXPECT_FALSE(xdrive::FindWindowRect(kFirstLoginTitle).IsEmpty()) << xdrive::MappedTitles();
        // The fields keep their texts: lengthened, the change goes through.
        const std::string more = std::string(c.newPassword).substr(std::strlen(c.firstNew));
        ClickIn(title, kNewField);
        xdrive::Key(WXK_END);
        xdrive::Type(more);
        ClickIn(title, kConfirmField);
        xdrive::Key(WXK_END);
        xdrive::Type(more);
        ClickIn(title, kModify);
    } else {
        fill("qm888888", c.newPassword);
    }
    if (c.forced) {
        ASSERT_TRUE(run.WaitStderr(kChanged, 60s)) << "awaited the change's success box\n" << run.Stderr();
    }
    EXPECT_TRUE(xdrive::WaitUntil([&] { return xdrive::FindWindowRect(title).IsEmpty(); }, 60s))
        << "awaited the change dialog to close\n" << xdrive::MappedTitles();

    // Logged in with the new password: the statement comes without another word.
    unsigned long confirm = 0;
    ASSERT_TRUE(xdrive::WaitUntil([&] { return !xdrive::FindWindowRect(kConfirmTitle, &confirm).IsEmpty(); }, 120s))
        << "awaited the statement after the login's queries\n"
        << xdrive::MappedTitles() << run.Stderr() << run.Read("front.err");
    EXPECT_EQ(c.forced ? 0u : 1u, Count(run.Stderr(), kErrorBox)) << run.Stderr();
    const std::string front = run.Read("front.err");
    EXPECT_NE(std::string::npos, front.find("user password update broker=9999 user=" + std::string(c.account)))
        << front;
    xdrive::WaitWindowSettled(kConfirmTitle, 10s);
    xdrive::Focus(confirm);
    xdrive::Key(WXK_ESCAPE);
    EXPECT_NE(-1, run.WaitExit(60s)) << "awaited the exit after the statement's Escape\n" << run.Stderr();

    const std::string logs = run.ReadAll("log_quillmarsh"), everything = run.ReadAll("");
    if (c.forced) {
        EXPECT_NE(std::string::npos, logs.find("[ModifyPwdDlg-LoginFirsttime]["));
    }
    for (const std::string& secret : {std::string("qm888888"), std::string(c.newPassword)})
        EXPECT_EQ(std::string::npos, everything.find(secret)) << secret;
}

// The login dialog is closed with Escape; the program's exit status, -1 when it did not end.
int EscapeFromLogin(ProgramRun& run) {
    unsigned long window = 0;
    xdrive::FindWindowRect(kLoginTitle, &window);
    xdrive::Focus(window);
    xdrive::Key(WXK_ESCAPE);
    return run.WaitExit(60s);
}

// 前置无应答（正在查询<stage>...已等待30秒）: the stage's query saw no answer within the bound.
std::string UnansweredBox(const std::string& stage) {
    return kErrorBox + "\xE5\x89\x8D\xE7\xBD\xAE\xE6\x97\xA0\xE5\xBA\x94\xE7\xAD\x94\xEF\xBC\x88" +
           "\xE6\xAD\xA3\xE5\x9C\xA8\xE6\x9F\xA5\xE8\xAF\xA2" + stage + "...\xE5\xB7\xB2\xE7\xAD\x89\xE5\xBE\x85" +
           "30\xE7\xA7\x92\xEF\xBC\x89";
}
const std::string kFunds = "\xE8\xB5\x84\xE9\x87\x91";                    // 资金
const std::string kStatement = "\xE7\xBB\x93\xE7\xAE\x97\xE5\x8D\x95";  // 结算单

} // namespace

// The first login (140): the first new password is refused by the front, then lengthened in the
// same dialog.
TEST(LoginDialogsRoad, FirstLoginPasswordIsChangedAndTheLoginGoesOn) {
    ChangeAndLogIn({"880004", true, "short1", "short1Pass88"});
}

// The weak password (131) in the forced change.
TEST(LoginDialogsRoad, WeakPasswordIsChangedAndTheLoginGoesOn) {
    ChangeAndLogIn({"880005", true, "", "strongPass55"});
}

// The expired password (141): its error box, then the change dialog.
TEST(LoginDialogsRoad, ExpiredPasswordIsChangedAndTheLoginGoesOn) {
    ChangeAndLogIn({"880006", false, "", "renewedPass66"});
}

// A front that never answers the funds query: the attempt ends after the bound with a message
// that names the stage, and the login dialog stays for the next attempt.
TEST(LoginDialogsRoad, UnansweredLoginQueryEndsTheAttemptWithItsMessage) {
    ProgramRun run;
    const wxRect login = StartAs(run, "880001", {"--unanswered", "ReqQryTradingAccount"});
    ASSERT_FALSE(login.IsEmpty()) << xdrive::MappedTitles() << run.Stderr();
    LogIn(login, "qm888888");
    ASSERT_TRUE(xdrive::WaitUntil([&] { return Count(run.Stderr(), UnansweredBox(kFunds)) == 1; }, 120s))
        << "awaited the unanswered funds query's message\n" << run.Stderr() << run.Read("front.err");
    EXPECT_TRUE(xdrive::WaitScreenStable(login, 500ms, 20s));
    EXPECT_TRUE(run.TerminalRunning());
    EXPECT_FALSE(xdrive::FindWindowRect(kLoginTitle).IsEmpty()) << xdrive::MappedTitles();
    EXPECT_NE(std::string::npos, run.Read("front.err").find("ReqQryTradingAccount left unanswered by switch"));
    xdrive::Screenshot(login, "LoginDialogsRoad_UnansweredQuery");
    EXPECT_EQ(255, EscapeFromLogin(run));
}

// The attempt after an ended one is an attempt of its own: after a refused password, the next
// login, whose first start-up query (the settlement information) the front leaves unanswered,
// ends on the bound with its message too.
TEST(LoginDialogsRoad, AttemptAfterARefusedOneEndsOnTheBoundWithItsMessage) {
    ProgramRun run;
    const wxRect login = StartAs(run, "880001", {"--unanswered", "ReqQrySettlementInfo"});
    ASSERT_FALSE(login.IsEmpty()) << xdrive::MappedTitles() << run.Stderr();
    LogIn(login, "wrongPass1");
    ASSERT_TRUE(run.WaitStderr(kErrorBox, 60s)) << "awaited the refused login's error box\n" << run.Stderr();
    EXPECT_TRUE(xdrive::WaitScreenStable(login, 500ms, 20s));
    LogIn(login, "qm888888");
    ASSERT_TRUE(xdrive::WaitUntil([&] { return Count(run.Stderr(), UnansweredBox(kStatement)) == 1; }, 120s))
        << "awaited the second attempt's message of the unanswered settlement information query\n"
        << run.Stderr() << run.Read("front.err");
    EXPECT_EQ(2u, Count(run.Stderr(), kErrorBox)) << run.Stderr();
    EXPECT_NE(std::string::npos, run.Read("front.err").find("ReqQrySettlementInfo left unanswered by switch"));
    EXPECT_TRUE(xdrive::WaitScreenStable(login, 500ms, 20s));
    EXPECT_TRUE(run.TerminalRunning());
    EXPECT_FALSE(xdrive::FindWindowRect(kLoginTitle).IsEmpty()) << xdrive::MappedTitles();
    EXPECT_EQ(255, EscapeFromLogin(run));
}

// A refused login's error box, shown: centred on the login dialog, its caption the error
// caption, closed with Enter on its default button; the login dialog then takes the next try.
// Nothing in the session trips a toolkit assertion.
TEST(LoginDialogsRoad, ErrorBoxCentredOnTheLoginDialog) {
    ProgramRun run;
    run.SetModalAnswers("show");
    const wxRect login = StartAs(run, "880001");
    ASSERT_FALSE(login.IsEmpty()) << xdrive::MappedTitles() << run.Stderr();
    LogIn(login, "wrongPass1");
    unsigned long box = 0;
    ASSERT_TRUE(xdrive::WaitUntil([&] { return !xdrive::FindWindowRect(kFirstLoginTitle, &box).IsEmpty(); }, 60s))
        << xdrive::MappedTitles() << run.Stderr();
    const wxRect r = xdrive::FindWindowRect(kFirstLoginTitle);
    EXPECT_NEAR(login.x + login.width / 2, r.x + r.width / 2, 2);
    EXPECT_NEAR(login.y + login.height / 2, r.y + r.height / 2, 2);
    xdrive::WaitScreenStable(r, 300ms, 10s);
    xdrive::Screenshot(login.Union(r), "LoginDialogsRoad_ErrorBox");
    xdrive::Focus(box);
    xdrive::Key(WXK_RETURN);
    ASSERT_TRUE(xdrive::WaitUntil([&] { return xdrive::FindWindowRect(kFirstLoginTitle).IsEmpty(); }, 60s));
    EXPECT_TRUE(run.TerminalRunning());
    xdrive::WaitScreenStable(login, 300ms, 10s);
    xdrive::Screenshot(login, "LoginDialogsRoad_LoginDialog");
    ASSERT_FALSE(xdrive::FindWindowRect(kLoginTitle).IsEmpty());
    EXPECT_EQ(255, EscapeFromLogin(run));
    EXPECT_EQ(std::string::npos, run.Stderr().find("Gtk-CRITICAL")) << run.Stderr();
}

TEST(LoginDialogsRoad, CancelAndExitOfTheForcedChangeEndsTheProgram) {
    ProgramRun run;
    const wxRect login = StartAs(run, "880005");  // weak password: 131
    ASSERT_FALSE(login.IsEmpty()) << xdrive::MappedTitles() << run.Stderr();
    LogIn(login, "qm888888");
    ASSERT_FALSE(xdrive::WaitForWindow(kFirstLoginTitle, 60s).IsEmpty()) << xdrive::MappedTitles() << run.Stderr();
    xdrive::WaitWindowSettled(kFirstLoginTitle, 10s);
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
    ASSERT_TRUE(xdrive::WaitUntil([&] { return !xdrive::FindWindowRect(kChangeTitle, &window).IsEmpty(); }, 60s))
        << xdrive::MappedTitles();
    const wxRect change = xdrive::FindWindowRect(kChangeTitle);
    EXPECT_EQ(250, change.width);
    EXPECT_EQ(200, change.height);
    xdrive::WaitScreenStable(change, 300ms, 10s);
    xdrive::Screenshot(change, "LoginDialogsRoad_ChangePassword");
    xdrive::Focus(window);
    xdrive::Key(WXK_ESCAPE);
    EXPECT_TRUE(xdrive::WaitUntil([] { return xdrive::FindWindowRect(kChangeTitle).IsEmpty(); }, 60s));
    EXPECT_TRUE(run.TerminalRunning());
    ASSERT_FALSE(xdrive::FindWindowRect(kLoginTitle).IsEmpty()) << xdrive::MappedTitles();
    EXPECT_NE(-1, EscapeFromLogin(run));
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

// Opens the proxy dialog through the last item of the login dialog's server choice and waits
// until it is still; its rectangle, empty when it did not come.
wxRect OpenProxyDialog() {
    // Keys pressed before its list has dropped down go to the dialog: the click is given again
    // when no list came.
    bool dropped = false;
    for (int tries = 0; tries < 3 && !dropped; ++tries) {
        ClickIn(kLoginTitle, kServerChoice);
        dropped = !xdrive::WaitForMenuDrawn(20s).IsEmpty();
    }
    if (!dropped) return wxRect();
    xdrive::Key(WXK_DOWN);
    xdrive::Key(WXK_DOWN);
    xdrive::Key(WXK_RETURN);
    if (!xdrive::WaitUntil([&] { return !xdrive::FindWindowRect(kProxyTitle).IsEmpty(); }, 60s)) return wxRect();
    const wxRect dlg = xdrive::FindWindowRect(kProxyTitle);
    xdrive::WaitScreenStable(dlg, 300ms, 10s);
    return dlg;
}

// The lines of dark text in the picture, top to bottom, each split at its widest gap into the
// ink widths of its two texts. Frame lines (dark through most of the picture) are no text.
std::vector<std::pair<int, int>> TwoTextsByLine(const wxImage& img) {
    const int w = img.GetWidth(), h = img.GetHeight();
    const auto dark = [&](int x, int y) { return img.GetRed(x, y) + img.GetGreen(x, y) + img.GetBlue(x, y) < 300; };
    std::vector<bool> frame(w, false);
    for (int x = 0; x < w; ++x) {
        int n = 0;
        for (int y = 0; y < h; ++y) n += dark(x, y);
        frame[x] = n * 5 > h * 4;
    }
    const auto ink = [&](int x, int y) { return !frame[x] && dark(x, y); };
    std::vector<std::pair<int, int>> lines;
    int top = -1;
    for (int y = 0; y <= h; ++y) {
        bool any = false;
        for (int x = 0; y < h && x < w && !any; ++x) any = ink(x, y);
        if (any && top < 0) top = y;
        if (any || top < 0) continue;
        std::vector<int> columns;
        for (int x = 0; x < w; ++x)
            for (int yy = top; yy < y; ++yy)
                if (ink(x, yy)) {
                    columns.push_back(x);
                    break;
                }
        size_t split = 0;
        for (size_t i = 1; i < columns.size(); ++i)
            if (columns[i] - columns[i - 1] > columns[split + 1] - columns[split]) split = i - 1;
        if (columns.size() >= 2)
            lines.emplace_back(columns[split] - columns.front() + 1, columns.back() - columns[split + 1] + 1);
        top = -1;
    }
    return lines;
}

} // namespace

// The server list of the proxy dialog shows its column titles and both shipped groups whole:
// each text drawn as wide as it is in the dialog's face (titles in its bold form).
TEST(LoginDialogsRoad, ProxyDialogShowsTheServerListWhole) {
    ProgramRun run;
    ASSERT_FALSE(StartAs(run, "880001").IsEmpty()) << xdrive::MappedTitles() << run.Stderr();
    const wxRect dlg = OpenProxyDialog();
    ASSERT_FALSE(dlg.IsEmpty()) << xdrive::MappedTitles();
    EXPECT_EQ(570, dlg.width);
    EXPECT_EQ(450, dlg.height);
    // The list from inside its left edge to the front lists, below its frame's top.
    const wxRect list(dlg.x + 16, dlg.y + 112, 210, 226);
    xdrive::Screenshot(wxRect(dlg.x, dlg.y + 90, 330, 290), "LoginDialogsRoad_ProxyServerList");
    ASSERT_TRUE(xdrive::WaitUntil([&] { return TwoTextsByLine(xdrive::GrabScreen(list)).size() >= 3; }, 30s));
    const wxFont face = MakeMappedFont(9, wxString::FromUTF8("\xE5\xAE\x8B\xE4\xBD\x93"));  // 宋体
    wxFont bold = face;
    bold.SetWeight(wxFONTWEIGHT_BOLD);
    const auto width = [](const wxFont& font, const char* utf8) {
        wxScreenDC dc;
        dc.SetFont(font);
        return dc.GetTextExtent(wxString::FromUTF8(utf8)).x;
    };
    const struct {
        const wxFont& font;
        const char* left;
        const char* right;
    } rows[] = {{bold, "服务器", "经纪公司代码"}, {face, "本机模拟交易", "9999"}, {face, "本机模拟交易(备用)", "9999"}};
    const std::vector<std::pair<int, int>> lines = TwoTextsByLine(xdrive::GrabScreen(list));
    ASSERT_EQ(3u, lines.size());
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(rows[i].left);
        // Drawn ink is the text's advance less the side bearings of its first and last glyphs.
        EXPECT_NEAR(width(rows[i].font, rows[i].left), lines[i].first, 5);
        EXPECT_NEAR(width(rows[i].font, rows[i].right), lines[i].second, 5);
    }
    // The second group chosen, then the first again; Esc closes the dialog.
    ClickIn(kProxyTitle, wxPoint(40, 180));
    xdrive::WaitScreenStable(dlg, 300ms, 5s);
    ClickIn(kProxyTitle, wxPoint(40, 155));
    xdrive::WaitScreenStable(dlg, 300ms, 5s);
    xdrive::Key(WXK_ESCAPE);
    EXPECT_TRUE(xdrive::WaitUntil([] { return xdrive::FindWindowRect(kProxyTitle).IsEmpty(); }, 60s))
        << xdrive::MappedTitles();
}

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
    const wxRect dlg = OpenProxyDialog();
    ASSERT_FALSE(dlg.IsEmpty()) << xdrive::MappedTitles();
    EXPECT_EQ(570, dlg.width);
    EXPECT_EQ(450, dlg.height);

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
    ASSERT_TRUE(xdrive::WaitUntil([] { return xdrive::FindWindowRect(kProxyTitle).IsEmpty(); }, 60s))
        << xdrive::MappedTitles();

    // The password typed after Tab from the account field.
    ClickIn(kLoginTitle, wxPoint(300, 168));
    xdrive::Key(WXK_TAB);
    EXPECT_FALSE(xdrive::WaitForWindow(kKeyboardTitle, 60s).IsEmpty()) << xdrive::MappedTitles();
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
    xdrive::WaitWindowSettled(kConfirmTitle, 10s);
    xdrive::Focus(confirm);
    xdrive::Key(WXK_ESCAPE);
    EXPECT_NE(-1, run.WaitExit(60s)) << run.Stderr();
    // The proxy password reached no file the program wrote.
    EXPECT_EQ(std::string::npos, run.ReadAll("").find("qmSecret77"));
}
