// Hookline against a terminal played by this process: what reaches the plug-in's callback,
// what Send puts on the wire, the registration record, stopping, the heartbeat and the sender
// check.
#include "hookline/Hookline.h"
#include "hookline/PlusinImpl.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/desktop/PeerWindows.h"
#include "platform/win/Clock.h"
#include "shared/PluginProtocol.h"
#include "tests/WaitBound.h"
#include "tests/platform/desktop/PeerCollector.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Call {
    int command, status, length, requestId;
    bool nullPayload;
    std::string payload;
};

std::mutex g_lock;
std::condition_variable g_cond;
std::vector<Call> g_calls;
std::atomic<int> g_inside{0};
std::atomic<int> g_overlap{0};
std::atomic<int> g_sleepMs{0};
std::atomic<bool> g_sendOnActivate{false};

int Receive(int command, int status, const void* payload, int length, int requestId) {
    if (++g_inside > 1) ++g_overlap;
    if (g_sendOnActivate && command == PLUSIN_CMD_ACTIVATE)
        Hookline::GetInstance()->Send(PLUSIN_CMD_QRY_ACCOUNT_LIST, nullptr, 0, 4);
    // Read once: a callback that outlives its test must not see the next test's value.
    const int sleepMs = g_sleepMs.load();
    if (sleepMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
    Call c{command, status, length, requestId, payload == nullptr,
           payload ? std::string(static_cast<const char*>(payload), static_cast<size_t>(length)) : std::string()};
    --g_inside;
    // The long callback that outlives its instance records nothing for later tests.
    if (sleepMs >= 5000) return 0;
    std::lock_guard<std::mutex> g(g_lock);
    g_calls.push_back(c);
    g_cond.notify_all();
    return 0;
}

bool WaitCalls(size_t n, int ms = 3000) {
    std::unique_lock<std::mutex> g(g_lock);
    return g_cond.wait_for(g, std::chrono::milliseconds(ms), [&] { return g_calls.size() >= n; });
}

// The terminal's window: keeps what the plug-in sends.
using Host = Collector;

class HooklineTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::lock_guard<std::mutex> g(g_lock);
        g_calls.clear();
        g_overlap = 0;
        g_sleepMs = 0;
        g_sendOnActivate = false;
    }
    void TearDown() override { Hookline::DestroyInstance(); }
    PlusinImpl* Started(const char* name = "Tapdeal", int pos = 0) {
        Hookline* h = Hookline::GetInstance();
        h->Init(name, "123", Receive, host.Handle(), pos, 0);
        EXPECT_TRUE(h->Start());
        EXPECT_TRUE(host.WaitFor(1));
        return static_cast<PlusinImpl*>(h);
    }
    // The terminal sends a raw block to the plug-in's receiver.
    void ToPlugin(PlusinImpl* p, uint32_t word, const std::string& block) { ToPlugin(p->ReceiverHandle(), word, block); }
    void ToPlugin(int32_t receiver, uint32_t word, const std::string& block = plugin::MakeBody(0, nullptr, 0)) {
        ASSERT_EQ(qm::PeerSend::Delivered, qm::SendPeer(receiver, qm::PEER_WM_COPYDATA,
                                                        static_cast<uint64_t>(host.Handle()), word, block.data(),
                                                        static_cast<uint32_t>(block.size())));
    }
    // A program built beside the test.
    static std::string BesideTheTest(const char* name) {
        char exe[4096] = {0};
        if (::readlink("/proc/self/exe", exe, sizeof(exe) - 1) <= 0) return name;
        const std::string bin(exe);
        return bin.substr(0, bin.rfind('/') + 1) + name;
    }
    Host host;
};

} // namespace

TEST_F(HooklineTest, WhatReachesTheCallback) {
    PlusinImpl* p = Started();
    // 0 to 3 bytes never; 4 bytes without payload; more with it; in order, one at a time.
    for (size_t n = 0; n < 4; ++n) ToPlugin(p, 0x1234, std::string(n, 'x'));
    ToPlugin(p, plugin::JoinCommand(PLUSIN_CMD_ACTIVATE, 0), plugin::MakeBody(9, nullptr, 0));
    g_sleepMs = 50;
    ToPlugin(p, plugin::JoinCommand(PLUSIN_CMD_RSP_INSTRUMENT_INFO, 999), plugin::MakeBody(11, "ab", 2));
    ToPlugin(p, plugin::JoinCommand(PLUSIN_CMD_QUIT, 0), plugin::MakeBody(0, "c", 1));
    ASSERT_TRUE(WaitCalls(3));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::lock_guard<std::mutex> g(g_lock);
    ASSERT_EQ(3u, g_calls.size());
    EXPECT_EQ(PLUSIN_CMD_ACTIVATE, g_calls[0].command);
    EXPECT_TRUE(g_calls[0].nullPayload);
    EXPECT_EQ(0, g_calls[0].length);
    EXPECT_EQ(9, g_calls[0].requestId);
    EXPECT_EQ(PLUSIN_CMD_RSP_INSTRUMENT_INFO, g_calls[1].command);
    EXPECT_EQ(999, g_calls[1].status);
    EXPECT_EQ("ab", g_calls[1].payload);
    EXPECT_EQ(11, g_calls[1].requestId);
    EXPECT_EQ(PLUSIN_CMD_QUIT, g_calls[2].command);
    EXPECT_EQ(0, g_overlap.load());
}

TEST_F(HooklineTest, WhatSendPutsOnTheWire) {
    PlusinImpl* p = Started();
    const qm::PeerMessage reg = host.Got().front();
    // The registration: request id 0 and the record.
    EXPECT_EQ(PLUSIN_CMD_REGISTER, reg.dwData);
    EXPECT_EQ(static_cast<uint64_t>(p->ReceiverHandle()), reg.wParam);
    ASSERT_EQ(4 + sizeof(PluginRegisterInfo), reg.data.size());
    PluginRegisterInfo expect;
    std::memset(&expect, 0, sizeof(expect));
    std::strcpy(expect.AppID, "Tapdeal");
    std::strcpy(expect.Identity2, "123");
    char exe[256] = {0};
    ASSERT_GT(::readlink("/proc/self/exe", exe, sizeof(exe) - 1), 0);
    std::memcpy(expect.ExePath, exe, sizeof(exe));
    expect.Version = 0x01000001;
    EXPECT_EQ(0, std::memcmp(&expect, reg.data.data() + 4, sizeof(expect)));
    EXPECT_EQ(std::string(exe), std::string(reg.data.data() + 4 + 200));

    struct Case {
        int command;
        std::string payload;
        int length;
        int requestId;
        uint32_t word;
        std::string block;
    };
    const Case cases[] = {
        {PLUSIN_CMD_QRY_ACCOUNT_LIST, "", 0, 5, PLUSIN_CMD_QRY_ACCOUNT_LIST, plugin::MakeBody(5, nullptr, 0)},
        {0x13003, "cu2601", 7, 8, PLUSIN_CMD_QRY_INSTRUMENT_INFO, plugin::MakeBody(8, "cu2601", 7)},
    };
    size_t n = 1;
    for (const Case& c : cases) {
        EXPECT_TRUE(p->Send(c.command, c.payload.empty() ? nullptr : c.payload.c_str(), c.length, c.requestId));
        ASSERT_TRUE(host.WaitFor(++n));
        const qm::PeerMessage m = host.Got().back();
        EXPECT_EQ(c.word, m.dwData);
        EXPECT_EQ(c.block, m.data);
    }
    EXPECT_FALSE(p->Send(PLUSIN_CMD_QRY_ACCOUNT_LIST, nullptr, -1, 0));
}

TEST_F(HooklineTest, OneInstanceAndRefusalsBeforeInit) {
    Hookline* a = Hookline::GetInstance();
    EXPECT_EQ(a, Hookline::GetInstance());
    EXPECT_FALSE(a->Start());
    EXPECT_FALSE(a->Send(PLUSIN_CMD_HEARTBEAT, nullptr, 0, 0));
    a->Init(nullptr, "123", Receive, host.Handle(), 0, 0);
    EXPECT_FALSE(a->Start());
    Hookline::DestroyInstance();
    Hookline::DestroyInstance();
    // A terminal whose window is gone.
    Hookline* b = Hookline::GetInstance();
    b->Init("Tapdeal", "123", Receive, 1, 0, 0);
    EXPECT_FALSE(b->Start());
}

TEST_F(HooklineTest, DestroyDuringALongCallbackReturnsInAboutTwoSeconds) {
    PlusinImpl* p = Started();
    g_sleepMs = 10000;
    ToPlugin(p, PLUSIN_CMD_ACTIVATE, plugin::MakeBody(0, nullptr, 0));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto t0 = Clock::now();
    Hookline::DestroyInstance();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
    EXPECT_GE(ms, 1900);
    EXPECT_LT(ms, 1900 + qmtest::LoadedMs(1100));
}

// A callback that sends while the terminal, handling that very message, sends to the plug-in:
// the plug-in takes the terminal's message meanwhile, so neither waits for its limit, and the
// callback gets that message after the one it was in.
TEST_F(HooklineTest, ACallbackSendingWhileTheTerminalSendsToThePluginHoldsNeither) {
    std::atomic<int32_t> receiver{0};
    std::atomic<int> result{-1};
    std::atomic<int64_t> tookMs{-1};
    qm::PeerWindow terminal(
        [&](const qm::PeerMessage& m) {
            if (m.dwData == PLUSIN_CMD_QRY_ACCOUNT_LIST) {
                const auto t0 = Clock::now();
                const std::string block = plugin::MakeBody(0, nullptr, 0);
                result = static_cast<int>(qm::SendPeer(receiver, qm::PEER_WM_COPYDATA, 0, PLUSIN_CMD_QUIT,
                                                       block.data(), static_cast<uint32_t>(block.size()), 3000));
                tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
            }
            return int64_t(1);
        },
        qm::PeerQueue{});
    Hookline* h = Hookline::GetInstance();
    h->Init("Tapdeal", "123", Receive, terminal.Handle(), 0, 0);
    receiver = static_cast<PlusinImpl*>(h)->ReceiverHandle();
    ASSERT_TRUE(h->Start());
    g_sendOnActivate = true;
    const std::string block = plugin::MakeBody(0, nullptr, 0);
    ASSERT_EQ(qm::PeerSend::Delivered, qm::SendPeer(receiver, qm::PEER_WM_COPYDATA, 0, PLUSIN_CMD_ACTIVATE,
                                                    block.data(), static_cast<uint32_t>(block.size())));
    ASSERT_TRUE(WaitCalls(2, 8000));
    EXPECT_EQ(static_cast<int>(qm::PeerSend::Delivered), result.load());
    EXPECT_LT(tookMs.load(), qmtest::LoadedMs(2000));
    std::lock_guard<std::mutex> g(g_lock);
    EXPECT_EQ(PLUSIN_CMD_ACTIVATE, g_calls[0].command);
    // Recorded as each callback ends: the terminal's message came after the one that sent.
    EXPECT_EQ(PLUSIN_CMD_QUIT, g_calls[1].command);
}

TEST_F(HooklineTest, HeartbeatEverySixtySecondsOfTheClock) {
    qm::ManualClock clock;
    HooklineSetClock(&clock);
    HooklineSetBeatPollMs(10);
    Started();
    auto beats = [&] {
        int n = 0;
        for (const qm::PeerMessage& m : host.Got()) n += m.dwData == PLUSIN_CMD_HEARTBEAT;
        return n;
    };
    clock.Advance(59999);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(0, beats());
    clock.Advance(1);
    ASSERT_TRUE(host.WaitFor(2));
    EXPECT_EQ(1, beats());
    EXPECT_EQ(plugin::MakeBody(0, nullptr, 0), host.Got().back().data);
    clock.Advance(60000);
    ASSERT_TRUE(host.WaitFor(3));
    EXPECT_EQ(2, beats());
    Hookline::DestroyInstance();
    HooklineSetClock(nullptr);
    HooklineSetBeatPollMs(1000);
}

TEST_F(HooklineTest, OnlyTheTerminalsProcessIsHeard) {
    PlusinImpl* p = Started();
    // A plug-in double, another process of the same user, sends to the receiver.
    const std::string bin = BesideTheTest("plugin_double");
    const std::string target = std::to_string(p->ReceiverHandle());
    const pid_t pid = ::fork();
    if (pid == 0) {
        // --pushes sends quotes to the handle given as its host.
        ::execl(bin.c_str(), bin.c_str(), target.c_str(), "--pushes", "3", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    // It ends by itself only on a quit; give its pushes time, then end it.
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    ToPlugin(p, PLUSIN_CMD_ACTIVATE, plugin::MakeBody(0, nullptr, 0));
    ASSERT_TRUE(WaitCalls(1));
    std::lock_guard<std::mutex> g(g_lock);
    ASSERT_EQ(1u, g_calls.size());
    EXPECT_EQ(PLUSIN_CMD_ACTIVATE, g_calls[0].command);
}

// Plug-ins that end without DestroyInstance, one returning from main, one calling exit from its
// callback on the quit command, with a heartbeat due at every poll: the library's threads have
// ended before the statics made before the first Init go (the double fails otherwise).
TEST_F(HooklineTest, APluginEndingWithoutDestroyEndsTheLibrarysThreadsFirst) {
    const std::string bin = BesideTheTest("hookline_exit_double");
    for (const char* how : {"--return", "--exit-in-callback"}) {
        SCOPED_TRACE(how);
        const size_t before = host.Got().size();
        const pid_t pid = ::fork();
        if (pid == 0) {
            const std::string target = std::to_string(host.Handle());
            ::execl(bin.c_str(), bin.c_str(), target.c_str(), how, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ASSERT_GT(pid, 0);
        int32_t receiver = 0;
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        while (receiver == 0 && Clock::now() < deadline) {
            host.WaitFor(before + 1, 200);
            const std::vector<qm::PeerMessage> got = host.Got();
            for (size_t i = before; i < got.size(); ++i)
                if (got[i].dwData == PLUSIN_CMD_REGISTER) receiver = static_cast<int32_t>(got[i].wParam);
        }
        EXPECT_NE(0, receiver) << "no registration from the double within 60 s";
        if (receiver != 0 && std::string(how) == "--exit-in-callback") ToPlugin(receiver, PLUSIN_CMD_QUIT);
        int status = 0;
        pid_t done = 0;
        while ((done = ::waitpid(pid, &status, WNOHANG)) == 0 && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (done == 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            ADD_FAILURE() << "the double did not end within 60 s";
            continue;
        }
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(0, WEXITSTATUS(status));
    }
}

// Sends the link cannot carry are refused at once, with nothing delivered; one at the bound goes
// whole; a send the terminal does not answer within the limit is no success.
TEST_F(HooklineTest, SendReportsOnlyWhatWasDelivered) {
    PlusinImpl* p = Started();
    const int atBound = static_cast<int>(qm::kMaxPeerData) - 4;
    std::vector<char> big(16 * 1024 * 1024 + 1, 'q');
    struct Case {
        const char* name;
        const void* payload;
        int length;
        bool sent;
    };
    const Case cases[] = {
        {"INT_MAX without a payload", nullptr, INT_MAX, false},
        {"16 MiB + 1", big.data(), static_cast<int>(big.size()), false},
        {"one byte over the bound", big.data(), atBound + 1, false},
        {"a length without a payload", nullptr, 5, false},
        {"at the bound", big.data(), atBound, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = host.Got().size();
        const auto t0 = Clock::now();
        EXPECT_EQ(c.sent, p->Send(PLUSIN_CMD_ORDER_INSERT, c.payload, c.length, 3));
        // A refused send returns at once; a delivery only has to beat the old 42 s.
        EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count(),
                  c.sent ? 30000 : 5000);
        if (c.sent) {
            ASSERT_EQ(before + 1, host.Got().size());
            EXPECT_EQ(plugin::MakeBody(3, big.data(), static_cast<size_t>(atBound)), host.Got().back().data);
        } else {
            EXPECT_EQ(before, host.Got().size());
        }
    }
    Hookline::DestroyInstance();

    // A terminal that does not answer until the send has given up.
    std::atomic<bool> released{false};
    qm::PeerWindow slow(
        [&released](const qm::PeerMessage&) {
            const auto giveUp = Clock::now() + std::chrono::seconds(120);
            while (!released && Clock::now() < giveUp) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return int64_t(1);
        },
        qm::PeerQueue{});
    Hookline* h = Hookline::GetInstance();
    h->Init("Tapdeal", "123", Receive, slow.Handle(), 0, 0);
    const auto t0 = Clock::now();
    EXPECT_FALSE(h->Send(PLUSIN_CMD_QRY_ACCOUNT_LIST, nullptr, 0, 4));
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
    released = true;
    EXPECT_GE(ms, 9900);
    EXPECT_LT(ms, 30000);
    Hookline::DestroyInstance();
}
