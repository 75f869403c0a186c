// The Tapdeal program against a terminal played by this test (an endpoint of the test process
// that keeps what Tapdeal sends and answers with the protocol's messages): its command line,
// a refused registration and the quit while one of its boxes is open.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/desktop/PeerWindows.h"
#include "shared/PlatformRecords.h"
#include "shared/PluginProtocol.h"
#include "shared/RecordFill.h"
#include "shared/SharedRecords.h"
#include "tests/app/XDriver.h"
#include "tests/platform/desktop/PeerCollector.h"
#include "tests/tapdeal/LadderDriver.h"

using namespace std::chrono_literals;

namespace {

// Starts the built Tapdeal binary as a child process and plays the terminal it talks to: a
// Collector's handle goes in as the one argument, and Tapdeal's registration brings back the
// handle that replies are sent to. The command-line, refusal and quit tests work step by step,
// waiting for a message or window and then sending the next reply with ToTapdeal. The ladder test
// leaves the replies to ScriptedTerminal, whose thread polls its collector while the test thread
// drives mouse and keyboard; the orders cross between the two under a mutex. Outcomes are read
// from the exit status, the messages received and the windows on screen.
const std::string kExe = std::string(QM_BIN_DIR) + "/plugin/Tapdeal";

// Owns one child from fork until it is reaped. m_status stays -1 until WaitExit has reaped the
// child, and the destructor goes by that to kill and reap one that a failed test left running.
class TapdealProcess {
public:
    explicit TapdealProcess(const std::vector<std::string>& args) {
        m_pid = ::fork();
        // Only the child enters here. execv comes back only when it failed; _exit then leaves
        // without running the exit handlers copied from the test process, and 127 fails the tests,
        // which expect 0.
        if (m_pid == 0) {
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(kExe.c_str()));
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            // execv finds the end of the arguments by this null pointer.
            argv.push_back(nullptr);
            ::execv(kExe.c_str(), argv.data());
            ::_exit(127);
        }
    }
    ~TapdealProcess() {
        // A reaped child must not be signalled: its pid may already belong to another process.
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
                // WNOHANG returns 0 while the child runs, so the poll never blocks here. A normal
                // exit gives its own code, a death by signal 128 plus the number: SIGKILL (9)
                // gives 137. Once reaped, a further waitpid no longer returns the pid and the
                // stored status stays.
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
    // The request id is 0 in each message sent this way; ScriptedTerminal::Answer, in contrast,
    // returns the id of the request.
    const std::string body = plugin::MakeBody(0, payload.data(), payload.size());
    // A failed ASSERT returns from this helper only: the test is marked failed, but its caller
    // goes on to the next step.
    ASSERT_EQ(qm::PeerSend::Delivered,
              qm::SendPeer(receiver, qm::PEER_WM_COPYDATA, static_cast<uint64_t>(host.Handle()),
                           plugin::JoinCommand(command, status), body.data(), static_cast<uint32_t>(body.size())));
}

// The registration's receiver handle, once it came.
int32_t Registered(Collector& host) {
    // 0 stands for every failure: nothing came, another command came first, or the record has the
    // wrong size. Callers must assert on it before sending anything.
    if (!host.WaitFor(1, 20000)) return 0;
    const qm::PeerMessage reg = host.Got().front();
    if (plugin::CommandOf(reg.dwData) != PLUSIN_CMD_REGISTER) return 0;
    PluginRegisterInfo info;
    // The record follows a four-byte prefix and must fill the rest exactly. It is copied out
    // because the byte buffer promises no alignment for the struct.
    if (reg.data.size() != 4 + sizeof info) return 0;
    std::memcpy(&info, reg.data.data() + 4, sizeof info);
    // Mismatches in these fields fail the test but do not stop it; the handle is still returned.
    EXPECT_STREQ("Tapdeal", info.AppID);
    EXPECT_STREQ("123", info.Identity2);
    EXPECT_EQ(0, info.DisplayPos);
    EXPECT_NE(0, info.PluginWindow);
    return static_cast<int32_t>(reg.wParam);
}

// Reduces the collected messages to their command numbers, in the order the collector holds them,
// so that a whole exchange can be compared at once.
std::vector<uint16_t> Commands(Collector& host) {
    std::vector<uint16_t> out;
    for (const qm::PeerMessage& m : host.Got()) out.push_back(plugin::CommandOf(m.dwData));
    return out;
}

} // namespace

TEST(TapdealProgram, WrongCommandLinesEndAtOnceSilently) {
    Collector host;
    Collector other;
    // A well-formed number far from the handles in use, so this case fails on the missing endpoint
    // and not on the parsing.
    const std::string gone = std::to_string(other.Handle() + 100000);
    struct Case {
        const char* what;
        std::vector<std::string> args;
    };
    for (const Case& c : {Case{"no argument", {}}, Case{"two arguments", {std::to_string(host.Handle()), "x"}},
                          Case{"no live endpoint", {gone}}, Case{"no number", {"12ab"}}, Case{"negative", {"-5"}}}) {
        SCOPED_TRACE(c.what);
        TapdealProcess p(c.args);
        // A program still running gives -1 and one that could not be started 127, so 0 shows that
        // it ran and left by itself.
        EXPECT_EQ(0, p.WaitExit(20s));
    }
    // The two-argument case passes this collector's real handle, so an empty list also shows that
    // a valid first argument is not used when a second follows.
    EXPECT_TRUE(host.Got().empty());
    EXPECT_EQ(std::string::npos, xdrive::MappedTitles().find("一键下单"));
}

TEST(TapdealProgram, RefusedRegistrationShowsTheErrorAndEnds) {
    // Declared before the process, so it is destroyed after it: the endpoint outlives the child.
    Collector host;
    TapdealProcess p({std::to_string(host.Handle())});
    const int32_t receiver = Registered(host);
    ASSERT_NE(0, receiver);
    // The frame is realized but never shown.
    EXPECT_EQ(std::string::npos, xdrive::MappedTitles().find("一件下单"));
    // Any status but 0 would do as a refusal only if Tapdeal treats it so; this test covers 999,
    // the next one sends 0 to accept.
    ToTapdeal(host, receiver, PLUSIN_CMD_REGISTER_RSP, 999);
    const wxRect box = xdrive::WaitForWindow("错误提示", 20s);
    ASSERT_FALSE(box.IsEmpty()) << xdrive::MappedTitles();
    xdrive::WaitScreenStable(box, 300ms, 5s);
    xdrive::Screenshot(box, "TapdealProgram_RegistrationRefused");
    EXPECT_TRUE(xdrive::DismissWithKey("错误提示", WXK_RETURN, 20s));
    EXPECT_EQ(0, p.WaitExit(20s));
    // The registration is still the only message: no reference data was asked for after the
    // refusal.
    EXPECT_EQ(1u, host.Got().size());
}

TEST(TapdealProgram, QuitWhileABoxIsOpenEndsEverything) {
    Collector host;
    TapdealProcess p({std::to_string(host.Handle())});
    const int32_t receiver = Registered(host);
    ASSERT_NE(0, receiver);
    ToTapdeal(host, receiver, PLUSIN_CMD_REGISTER_RSP, 0);
    // The count runs from the start of the test: the registration and the three queries after it
    // make 4, so the later waits ask for 5 and 6.
    ASSERT_TRUE(host.WaitFor(4));
    EXPECT_EQ((std::vector<uint16_t>{PLUSIN_CMD_REGISTER, PLUSIN_CMD_QRY_PRODUCT_TEXT, PLUSIN_CMD_QRY_EXCHANGE_IDS,
                                     PLUSIN_CMD_QRY_ALL_PRODUCT_INFO}),
              Commands(host));
    ToTapdeal(host, receiver, PLUSIN_CMD_ACTIVATE, 0);
    // Names travel in fixed slots padded with zeros, 32 bytes for an exchange and 64 for an
    // instrument; one slot is a list of one.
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
    ASSERT_FALSE(xdrive::WaitForWindow("错误提示", 60s).IsEmpty()) << xdrive::MappedTitles();
    // No key is pressed in the box, so the exit below has to come from the quit alone, taken while
    // the box still waits.
    ToTapdeal(host, receiver, PLUSIN_CMD_QUIT, 0);
    EXPECT_EQ(0, p.WaitExit(20s));
    EXPECT_EQ(std::string::npos, xdrive::MappedTitles().find("错误提示"));
}

namespace {

// A terminal played by the test that answers Tapdeal's requests from a thread of its own: one
// exchange and instrument (rb2510, tick 1), the account 880001, a quote at 3712 with five levels,
// a short position of 2 lots today and 3 earlier, and nothing pending. Orders are kept.
class ScriptedTerminal {
public:
    ScriptedTerminal() : m_thread([this] { Run(); }) {}
    ~ScriptedTerminal() {
        // The flag must be set before the join, or Run would never leave its loop. The join in
        // turn must end before the members that Run uses are destroyed.
        m_stop = true;
        m_thread.join();
    }
    Collector host;
    // Returns a copy made under the lock, so the test can read it while the thread keeps adding
    // orders.
    std::vector<PlatformStru_InputOrder> Orders() {
        std::lock_guard<std::mutex> g(m_lock);
        return m_orders;
    }
    std::vector<uint16_t> Seen() {
        std::lock_guard<std::mutex> g(m_lock);
        return m_seen;
    }

private:
    // Sends status 0 and the id of the request being answered. The delivery result is dropped: a
    // lost reply shows only in what Tapdeal then fails to do.
    void Answer(int32_t receiver, uint16_t command, int32_t requestId, const std::string& payload) {
        const std::string body = plugin::MakeBody(requestId, payload.data(), payload.size());
        qm::SendPeer(receiver, qm::PEER_WM_COPYDATA, static_cast<uint64_t>(host.Handle()),
                     plugin::JoinCommand(command, 0), body.data(), static_cast<uint32_t>(body.size()));
    }
    template <typename T>
    static std::string Bytes(const T& t) {
        // Copies the record as it lies in memory, padding included, so T must be a plain struct
        // without pointers.
        return std::string(reinterpret_cast<const char*>(&t), sizeof t);
    }
    static std::string Slot(const char* text, size_t width) {
        std::string s(width, '\0');
        // The text must be shorter than the width to leave a closing zero; nothing here checks it.
        // "SHFE" in 32 bytes leaves 28 zeros.
        std::memcpy(&s[0], text, std::strlen(text));
        return s;
    }
    // Runs on the terminal's own thread, once per message: notes the command, then answers it to
    // the handle the message names as its sender. Commands without a case are noted and get no
    // answer.
    void Handle(const qm::PeerMessage& m) {
        const uint16_t command = plugin::CommandOf(m.dwData);
        int32_t id = 0;
        const char* payload = nullptr;
        size_t size = 0;
        plugin::SplitBody(m.data.data(), m.data.size(), &id, &payload, &size);
        const int32_t to = static_cast<int32_t>(m.wParam);
        {
            // The lock ends with this block because the order case below takes the same mutex,
            // which is not recursive: holding it on would deadlock.
            std::lock_guard<std::mutex> g(m_lock);
            m_seen.push_back(command);
        }
        switch (command) {
        case PLUSIN_CMD_REGISTER:
            Answer(to, PLUSIN_CMD_REGISTER_RSP, 0, "");
            Answer(to, PLUSIN_CMD_ACTIVATE, 0, "");
            break;
        case PLUSIN_CMD_QRY_PRODUCT_TEXT: Answer(to, PLUSIN_CMD_RSP_PRODUCT_TEXT, id, std::string("\xC2\xDD\xCE\xC6\xB8\xD6,rb,RB,1\r\n", 14) + '\0'); break;
        case PLUSIN_CMD_QRY_EXCHANGE_IDS: Answer(to, PLUSIN_CMD_RSP_EXCHANGE_IDS, id, Slot("SHFE", 32)); break;
        case PLUSIN_CMD_QRY_INSTRUMENT_IDS: Answer(to, PLUSIN_CMD_RSP_INSTRUMENT_IDS, id, Slot("rb2510", 64)); break;
        case PLUSIN_CMD_QRY_CURRENT_INSTRUMENT: Answer(to, PLUSIN_CMD_RSP_CURRENT_INSTRUMENT, id, Slot("rb2510", 64)); break;
        // The quick-quantity pop-up off: the quantity is typed.
        case PLUSIN_CMD_QRY_SETTING_FLAG2: Answer(to, PLUSIN_CMD_RSP_SETTING_FLAG2, id, std::string(1, '\0')); break;
        case PLUSIN_CMD_QRY_ACCOUNT_ID: Answer(to, PLUSIN_CMD_RSP_ACCOUNT_ID, id, Slot("880001", 13)); break;
        case PLUSIN_CMD_QRY_ACCOUNT_ID2: Answer(to, PLUSIN_CMD_RSP_ACCOUNT_ID2, id, Slot("880001", 13)); break;
        case PLUSIN_CMD_QRY_INSTRUMENT_INFO: {
            PlatformStru_InstrumentInfo info;
            info = PlatformStru_InstrumentInfo{};
            std::snprintf(info.InstrumentID, sizeof info.InstrumentID, "rb2510");
            info.PriceTick = 1;
            info.VolumeMultiple = 10;
            Answer(to, PLUSIN_CMD_RSP_INSTRUMENT_INFO, id, Bytes(info));
            break;
        }
        case PLUSIN_CMD_QRY_QUOTE: {
            PlatformStru_DepthMarketData q;
            // The whole record goes out as bytes, so each field not set below arrives as zero.
            qm::stru::ZeroFill(q);
            std::snprintf(q.InstrumentID, sizeof q.InstrumentID, "rb2510");
            q.LastPrice = 3712;
            q.PreSettlementPrice = 3700;
            q.Volume = 1000;
            // One tick apart on either side of the last price: bids fall from 3711 to 3707, asks
            // rise from 3713 to 3717, and 3712 keeps a row to itself.
            q.BidPrice1 = 3711, q.BidPrice2 = 3710, q.BidPrice3 = 3709, q.BidPrice4 = 3708, q.BidPrice5 = 3707;
            q.AskPrice1 = 3713, q.AskPrice2 = 3714, q.AskPrice3 = 3715, q.AskPrice4 = 3716, q.AskPrice5 = 3717;
            q.BidVolume1 = q.BidVolume2 = q.BidVolume3 = q.BidVolume4 = q.BidVolume5 = 12;
            q.AskVolume1 = q.AskVolume2 = q.AskVolume3 = q.AskVolume4 = q.AskVolume5 = 21;
            Answer(to, PLUSIN_CMD_RSP_QUOTE, id, Bytes(q));
            break;
        }
        case PLUSIN_CMD_QRY_POSITIONS_OF_INSTRUMENT: {
            PlatformStru_Position p;
            qm::stru::ZeroFill(p);
            std::snprintf(p.InstrumentID, sizeof p.InstrumentID, "rb2510");
            p.PosiDirection = '3';
            p.Position = 5;
            // These two sum to the position of 5 and decide how the test's order is split: of 7
            // lots, 2 close today's, 3 close the earlier ones and 7 - 5 = 2 open.
            p.CanCloseTodayVolume = 2;
            p.CanCloseYdVolume = 3;
            p.AveragePositionPrice = 3720;
            Answer(to, PLUSIN_CMD_RSP_POSITIONS_OF_INSTRUMENT, id, Bytes(p));
            break;
        }
        case PLUSIN_CMD_QRY_TRADING_ACCOUNT: {
            PlatformStru_TradingAccountInfo a;
            qm::stru::ZeroFill(a);
            a.DynamicProfit = 1000000;
            a.Available = 900000;
            Answer(to, PLUSIN_CMD_RSP_TRADING_ACCOUNT, id, Bytes(a));
            break;
        }
        case PLUSIN_CMD_QRY_WAIT_VOLUME:
            // The reply repeats the request and adds eight zero bytes, the volume waiting at that
            // price. A request of another size gets no answer.
            if (size == sizeof(PluginDirectionPriceRequest))
                Answer(to, PLUSIN_CMD_RSP_WAIT_VOLUME, id, std::string(payload, size) + std::string(8, '\0'));
            break;
        case PLUSIN_CMD_ORDER_INSERT:
            // The size is checked before the copy, so a short or empty body is never read as an
            // order. No reply follows: Tapdeal hears nothing more of an order it sent.
            if (size == sizeof(PlatformStru_InputOrder)) {
                PlatformStru_InputOrder o;
                std::memcpy(&o, payload, size);
                std::lock_guard<std::mutex> g(m_lock);
                m_orders.push_back(o);
            }
            break;
        default:
            break;
        }
    }
    // Fetches the whole list every 5 ms and handles only what lies past done, so each message is
    // answered once and in order. This relies on the collector keeping its messages and adding new
    // ones at the end.
    void Run() {
        size_t done = 0;
        while (!m_stop) {
            const std::vector<qm::PeerMessage> got = host.Got();
            for (; done < got.size(); ++done) Handle(got[done]);
            std::this_thread::sleep_for(5ms);
        }
    }
    std::mutex m_lock;
    std::vector<PlatformStru_InputOrder> m_orders;
    std::vector<uint16_t> m_seen;
    // Atomic because the destructor sets it on the test's thread while Run reads it on its own.
    std::atomic<bool> m_stop{false};
    // Must stay the last member: members are built in the order declared, and the thread starts
    // using the collector, the lock and the lists as soon as it is built.
    std::thread m_thread;
};

} // namespace

// The one-click window's main road against a terminal played by the test: the ladder centred on
// the last price, arming with its warning, and a plain click on the bid-side market column with
// quantity 7 against a short of 2 today and 3 earlier: close today 2, close 3, open 2, buying at
// the row's price, in that order.
TEST(TapdealProgram, ArmedClickOnTheLadderSendsThreeParts) {
    ScriptedTerminal terminal;
    TapdealProcess p({std::to_string(terminal.host.Handle())});
    const std::string title = "一键下单 -- rb2510";
    wxRect win = xdrive::WaitForWindow(title, 20s);
    ASSERT_FALSE(win.IsEmpty()) << xdrive::MappedTitles();
    unsigned long window = 0;
    xdrive::FindWindowRect(title, &window);
    // A fixed place and size, since the ladder helpers take this rectangle to find the cells on
    // the screen.
    win = wxRect(20, 20, 700, 980);
    xdrive::MoveResize(window, win);
    // The current-price cell (0x8080FF) once the quote is laid out.
    wxRect price;
    // The condition also stores the cell it finds, so price is filled once the wait succeeds.
    ASSERT_TRUE(xdrive::WaitUntil([&] { return !(price = ladder::PriceCell(win)).IsEmpty(); }, 60s));
    xdrive::WaitScreenStable(win, 500ms, 10s);
    xdrive::Screenshot(win, "TapdealProgram_Ladder");
    // Armed: the warning once.
    ASSERT_TRUE(ladder::Arm(window, win, "TapdealProgram_ArmWarning")) << xdrive::MappedTitles();
    // Quantity 7 (the caret stands after the "1").
    ASSERT_TRUE(ladder::TypeQuantity(window, win, "7"));
    xdrive::Screenshot(win, "TapdealProgram_Quantity7");
    // Neither arming nor typing a quantity may send an order by itself.
    EXPECT_TRUE(terminal.Orders().empty());
    // A plain click on the bid-side market column of the 3712 row, where it is now.
    price = ladder::PriceCell(win);
    ASSERT_FALSE(price.IsEmpty());
    // Rows are counted from the price cell, so row 0 is the 3712 row and the orders below must
    // carry that limit.
    xdrive::Click(ladder::Cell(win, price, 3, 0));
    ASSERT_TRUE(xdrive::WaitUntil([&] { return terminal.Orders().size() >= 3; }, 60s)) << terminal.Orders().size();
    xdrive::WaitScreenStable(win, 300ms, 5s);
    xdrive::Screenshot(win, "TapdealProgram_Clicked");
    // Read again after the screen has settled: the wait accepts three or more, so an extra order
    // that came meanwhile fails the exact count.
    const std::vector<PlatformStru_InputOrder> orders = terminal.Orders();
    ASSERT_EQ(3u, orders.size());
    // Close today, close, open, matching the volumes 2 + 3 + 2 = 7. The index ties each flag to
    // its place, so the right parts in another order fail too.
    const char* flags[3] = {"3", "1", "0"};
    const int volumes[3] = {2, 3, 2};
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(flags[i], orders[i].CombOffsetFlag) << i;
        EXPECT_EQ(volumes[i], orders[i].VolumeTotalOriginal) << i;
        EXPECT_EQ('0', orders[i].Direction);
        EXPECT_EQ(3712, orders[i].LimitPrice);
        EXPECT_STREQ("rb2510", orders[i].InstrumentID);
    }
}
