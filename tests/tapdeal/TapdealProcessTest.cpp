// The Tapdeal program against a terminal played by this test (an endpoint of the test process
// that keeps what Tapdeal sends and answers with the protocol's messages): its command line,
// a refused registration and the quit while one of its boxes is open.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/desktop/PeerWindows.h"
#include "shared/PluginProtocol.h"
#include "tests/app/XDriver.h"
#include "tests/platform/desktop/PeerCollector.h"

using namespace std::chrono_literals;

namespace {

const std::string kExe = std::string(QM_BIN_DIR) + "/plugin/Tapdeal";

class TapdealProcess {
public:
    explicit TapdealProcess(const std::vector<std::string>& args) {
        m_pid = ::fork();
        if (m_pid == 0) {
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(kExe.c_str()));
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(kExe.c_str(), argv.data());
            ::_exit(127);
        }
    }
    ~TapdealProcess() {
        if (m_pid > 0 && m_status < 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    // The exit status, -1 when still running at the deadline.
    int WaitExit(std::chrono::milliseconds deadline) {
        xdrive::WaitUntil(
            [&] {
                int st = 0;
                if (::waitpid(m_pid, &st, WNOHANG) == m_pid) m_status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
                return m_status >= 0;
            },
            deadline);
        return m_status;
    }

private:
    pid_t m_pid = -1;
    int m_status = -1;
};

// The terminal's side: sends a message to Tapdeal's receiver.
void ToTapdeal(Collector& host, int32_t receiver, uint16_t command, int status, const std::string& payload = "") {
    const std::string body = plugin::MakeBody(0, payload.data(), payload.size());
    ASSERT_EQ(qm::PeerSend::Delivered,
              qm::SendPeer(receiver, qm::PEER_WM_COPYDATA, static_cast<uint64_t>(host.Handle()),
                           plugin::JoinCommand(command, status), body.data(), static_cast<uint32_t>(body.size())));
}

// The registration's receiver handle, once it came.
int32_t Registered(Collector& host) {
    if (!host.WaitFor(1, 20000)) return 0;
    const qm::PeerMessage reg = host.Got().front();
    if (plugin::CommandOf(reg.dwData) != PLUSIN_CMD_REGISTER) return 0;
    PluginRegisterInfo info;
    if (reg.data.size() != 4 + sizeof info) return 0;
    std::memcpy(&info, reg.data.data() + 4, sizeof info);
    EXPECT_STREQ("Tapdeal", info.AppID);
    EXPECT_STREQ("123", info.Identity2);
    EXPECT_EQ(0, info.DisplayPos);
    EXPECT_NE(0, info.PluginWindow);
    return static_cast<int32_t>(reg.wParam);
}

std::vector<uint16_t> Commands(Collector& host) {
    std::vector<uint16_t> out;
    for (const qm::PeerMessage& m : host.Got()) out.push_back(plugin::CommandOf(m.dwData));
    return out;
}

} // namespace

TEST(TapdealProgram, WrongCommandLinesEndAtOnceSilently) {
    Collector host;
    Collector other;
    const std::string gone = std::to_string(other.Handle() + 100000);
    struct Case {
        const char* what;
        std::vector<std::string> args;
    };
    for (const Case& c : {Case{"no argument", {}}, Case{"two arguments", {std::to_string(host.Handle()), "x"}},
                          Case{"no live endpoint", {gone}}, Case{"no number", {"12ab"}}, Case{"negative", {"-5"}}}) {
        SCOPED_TRACE(c.what);
        TapdealProcess p(c.args);
        EXPECT_EQ(0, p.WaitExit(20s));
    }
    EXPECT_TRUE(host.Got().empty());
    EXPECT_EQ(std::string::npos, xdrive::MappedTitles().find("一键下单"));
}

TEST(TapdealProgram, RefusedRegistrationShowsTheErrorAndEnds) {
    Collector host;
    TapdealProcess p({std::to_string(host.Handle())});
    const int32_t receiver = Registered(host);
    ASSERT_NE(0, receiver);
    // The frame is realized but never shown.
    EXPECT_EQ(std::string::npos, xdrive::MappedTitles().find("一件下单"));
    ToTapdeal(host, receiver, PLUSIN_CMD_REGISTER_RSP, 999);
    const wxRect box = xdrive::WaitForWindow("错误提示", 20s);
    ASSERT_FALSE(box.IsEmpty()) << xdrive::MappedTitles();
    xdrive::WaitScreenStable(box, 300ms, 5s);
    xdrive::Screenshot(box, "TapdealProgram_RegistrationRefused");
    unsigned long boxWindow = 0;
    xdrive::FindWindowRect("错误提示", &boxWindow);
    xdrive::Focus(boxWindow);
    xdrive::Key(WXK_RETURN);
    EXPECT_EQ(0, p.WaitExit(20s));
    EXPECT_EQ(1u, host.Got().size());
}

TEST(TapdealProgram, QuitWhileABoxIsOpenEndsEverything) {
    Collector host;
    TapdealProcess p({std::to_string(host.Handle())});
    const int32_t receiver = Registered(host);
    ASSERT_NE(0, receiver);
    ToTapdeal(host, receiver, PLUSIN_CMD_REGISTER_RSP, 0);
    ASSERT_TRUE(host.WaitFor(4));
    EXPECT_EQ((std::vector<uint16_t>{PLUSIN_CMD_REGISTER, PLUSIN_CMD_QRY_PRODUCT_TEXT, PLUSIN_CMD_QRY_EXCHANGE_IDS,
                                     PLUSIN_CMD_QRY_ALL_PRODUCT_INFO}),
              Commands(host));
    ToTapdeal(host, receiver, PLUSIN_CMD_ACTIVATE, 0);
    std::string exchange(32, '\0');
    std::memcpy(&exchange[0], "SHFE", 4);
    ToTapdeal(host, receiver, PLUSIN_CMD_RSP_EXCHANGE_IDS, 0, exchange);
    ASSERT_TRUE(host.WaitFor(5));
    EXPECT_EQ(PLUSIN_CMD_QRY_INSTRUMENT_IDS, Commands(host)[4]);
    std::string id(64, '\0');
    std::memcpy(&id[0], "cu2105", 6);
    ToTapdeal(host, receiver, PLUSIN_CMD_RSP_INSTRUMENT_IDS, 0, id);
    ASSERT_TRUE(host.WaitFor(6));
    EXPECT_EQ(PLUSIN_CMD_QRY_CURRENT_INSTRUMENT, Commands(host)[5]);
    // A current instrument that is empty: the warning, and behind it an empty window.
    ToTapdeal(host, receiver, PLUSIN_CMD_RSP_CURRENT_INSTRUMENT, 0, std::string(64, '\0'));
    ASSERT_FALSE(xdrive::WaitForWindow("错误提示", 20s).IsEmpty()) << xdrive::MappedTitles();
    ToTapdeal(host, receiver, PLUSIN_CMD_QUIT, 0);
    EXPECT_EQ(0, p.WaitExit(20s));
    EXPECT_EQ(std::string::npos, xdrive::MappedTitles().find("错误提示"));
}
