// The plug-in link between real processes: the channel's sends and bounds, the identity of a
// sender, launching and ending plug-in processes, and placing a plug-in's window.
#include "platform/desktop/PeerWindows.h"
#include "platform/win/ProcessLaunch.h"
#include "shared/PlatformRecords.h"
#include "shared/PluginProtocol.h"
#include "tests/platform/desktop/PeerCollector.h"
#include "tests/ProcFile.h"
#include "tests/SanitizerSlowdown.h"
#include "tests/WaitBound.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Whole milliseconds on the steady clock, cut and not rounded: 1.9 ms counts as 1. Changes of the
// system time do not disturb the waits built on it.
int64_t MsSince(Clock::time_point t0) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
}

// readlink writes no terminating zero, so the string is built from the returned length. A test at
// /b/t/link_test gives /b/t; a failed read gives an empty string.
std::string BinDir() {
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    std::string path(buf, n > 0 ? static_cast<size_t>(n) : 0);
    return path.substr(0, path.rfind('/'));
}

// The doubles are looked up beside the test binary, so the build has to put the programs in one
// directory.
std::string PluginDouble() { return BinDir() + "/plugin_double"; }
std::string HostDouble() { return BinDir() + "/host_double"; }

// Must stay the same arithmetic as BodyDigest in the plug-in double, since the two results are
// compared. Masking the top bit keeps the value from being negative as int64_t, the type in which
// a handler answers.
int64_t Digest(const std::string& data) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : data) h = (h ^ c) * 1099511628211ull;
    return static_cast<int64_t>((h ^ data.size()) & 0x7FFFFFFFFFFFFFFFull);
}

// A program started by the test with its standard input and output on pipes (its error output
// optionally into a file).
class Child {
public:
    // The pipe ends are close-on-exec, while the copies dup2 makes on 0 and 1 are not, so the
    // started program inherits just the ends it uses. If a pipe cannot be made, m_pid stays -1 and
    // the destructor has nothing to end.
    Child(const std::string& path, const std::vector<std::string>& args, const std::string& errFile = "") {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            if (!errFile.empty()) {
                const int fd = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                if (fd >= 0) ::dup2(fd, 2);
            }
            // The pointers lead into path and args, which live until execv replaces the process
            // image. The null pointer pushed last marks the end of the list.
            std::vector<char*> argv{const_cast<char*>(path.c_str())};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(path.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        // The parent has closed its copies of the child's ends. Were out[1] still open here, a
        // read in Line would not see end of file when the child exits.
        m_in = in[1];
        m_out = out[0];
    }
    // Kills and reaps the program, so a test that stops at a failed assertion leaves no process or
    // zombie behind. After Kill the pid is -1 and that step is skipped.
    ~Child() {
        if (m_in >= 0) ::close(m_in);
        if (m_out >= 0) ::close(m_out);
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    pid_t Pid() const { return m_pid; }
    // The newline ends the command for a reader that takes lines. The method returns void because
    // a fatal gtest assertion needs that.
    void Write(const std::string& line) {
        const std::string l = line + "\n";
        ASSERT_EQ(static_cast<ssize_t>(l.size()), ::write(m_in, l.data(), l.size()));
    }
    // The next line that starts with prefix, waiting at most ms (times the load factor); empty
    // when none came. A double's first line comes after its toolkit started, which a busy machine
    // slows most.
    std::string Line(const std::string& prefix, int ms = 30000) {
        const auto t0 = Clock::now();
        // The bound is scaled once and then covers the whole call, however many lines are skipped
        // on the way.
        ms = qmtest::LoadedMs(ms);
        for (;;) {
            // Text already buffered is looked at before the pipe. Lines with another prefix are
            // dropped for good, so callers must ask for lines in the order the program prints
            // them.
            const size_t nl = m_buf.find('\n');
            if (nl != std::string::npos) {
                std::string line = m_buf.substr(0, nl);
                m_buf.erase(0, nl + 1);
                if (line.compare(0, prefix.size(), prefix) == 0) return line;
                continue;
            }
            const int64_t left = ms - MsSince(t0);
            if (left <= 0) return std::string();
            pollfd p{m_out, POLLIN, 0};
            // A timeout or an interrupted poll goes round again, and the check of the time left
            // above ends the loop.
            if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
            char buf[4096];
            const ssize_t k = ::read(m_out, buf, sizeof(buf));
            // End of file or an error gives an empty string; an unfinished last line in m_buf is
            // not returned.
            if (k <= 0) return std::string();
            m_buf.append(buf, static_cast<size_t>(k));
        }
    }
    // Kills it and waits for it; its status.
    int Kill(int sig = SIGKILL) {
        // The status is waitpid's raw word, to be read with WIFSIGNALED and its relatives.
        int status = 0;
        ::kill(m_pid, sig);
        ::waitpid(m_pid, &status, 0);
        // Once reaped, the number may be given to another process, so the destructor must no
        // longer signal it.
        m_pid = -1;
        return status;
    }

private:
    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    std::string m_buf;
};

// "endpoint H window W" of a plug-in double.
void ReadEndpoint(Child& c, int32_t* handle, unsigned long* window = nullptr) {
    const std::string line = c.Line("endpoint ");
    // A fatal assertion leaves just this helper, not the test that called it; *handle then keeps
    // the value the caller gave it.
    ASSERT_FALSE(line.empty()) << "the plug-in double did not start";
    unsigned long w = 0;
    int h = 0;
    ASSERT_EQ(2, std::sscanf(line.c_str(), "endpoint %d window %lu", &h, &w));
    *handle = h;
    // Callers that need no window leave the pointer null. A double without a frame prints 0 here.
    if (window) *window = w;
}

// The kernel ends each argument with a zero byte, so "a\0b\0" gives a and b. An empty argument
// would show up as an empty string, which is how the launch test sees that none was passed.
std::vector<std::string> CmdLine(pid_t pid) {
    const std::string all = ReadProcFile("/proc/" + std::to_string(pid) + "/cmdline");
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i] == '\0') {
            out.push_back(all.substr(start, i - start));
            start = i + 1;
        }
    return out;
}

// Children of this process that have ended but were not reaped.
int Zombies() {
    int n = 0;
    DIR* d = ::opendir("/proc");
    if (!d) return 0;
    while (dirent* e = ::readdir(d)) {
        // Process directories have names that start with a digit; the other entries of /proc are
        // passed over.
        if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
        const std::string stat = ReadProcFile(std::string("/proc/") + e->d_name + "/stat");
        // The program name stands in parentheses and may itself hold blanks or a ')', so the
        // fields are read from behind the last one. In "12 (a) b) Z 7" that leaves " Z 7": state
        // Z, parent 7.
        const size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        int ppid = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == ::getpid() && state == 'Z')
            ++n;
    }
    ::closedir(d);
    return n;
}

// The /proc entry of an ended process stays until its parent reaps it, so true means ended and
// reaped. A zombie runs into the time limit and gives false.
bool Gone(pid_t pid, int ms = 5000) {
    const auto t0 = Clock::now();
    ms = qmtest::LoadedMs(ms);
    while (MsSince(t0) < ms) {
        if (::access(("/proc/" + std::to_string(pid)).c_str(), F_OK) != 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// A launch returns a pid before the new program has necessarily opened its endpoint, so the tests
// poll here before they address it.
bool WaitEndpoint(int32_t handle, int ms = 5000) {
    const auto t0 = Clock::now();
    ms = qmtest::LoadedMs(ms);
    while (MsSince(t0) < ms) {
        if (qm::IsPeerWindow(handle)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// A file that cannot be opened reads as an empty string, which suits the loop that polls a log.
std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// A connection to the endpoint's socket that speaks the frames itself; -1 when refused.
int RawConnect(int32_t handle) {
    const std::string path = qm::PeerFolder() + "/w" + std::to_string(handle) + ".sock";
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // addr was zeroed and one byte is held back, so the path stays terminated at whatever length
    // strncpy stops.
    std::strncpy(addr.sun_path, path.c_str(), sizeof(addr.sun_path) - 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0) return fd;
    ::close(fd);
    return -1;
}

// mkdtemp replaces the six X in place and creates the directory, which is why it gets the string's
// own buffer. An empty result means it failed.
std::string TempDir() {
    std::string base = ::testing::TempDir() + "pluginlinkXXXXXX";
    return ::mkdtemp(&base[0]) ? base : std::string();
}

} // namespace

TEST(PluginLink, RoundTripAnsweredFromTheHostsGuiThread) {
    Child host(HostDouble(), {});
    const std::string first = host.Line("host ");
    ASSERT_FALSE(first.empty());
    // Drops the five characters of "host " and leaves the handle as text, ready for the double's
    // argument list.
    const std::string handle = first.substr(5);
    Collector reports;
    // The collector is made before this child because its handle has to be in the arguments.
    Child plugin(PluginDouble(), {handle, "--roundtrip", "--report", std::to_string(reports.Handle())});
    const std::string report = reports.Report();
    // Delivered only after the answer reached the plug-in: it is there when the send returns.
    EXPECT_EQ("send=delivered id=7 status=0 exact=1 from=" + std::to_string(host.Pid()), report);
    // The host's own view of the same exchange: its send of the answer also ended as delivered.
    EXPECT_EQ("answered delivered", host.Line("answered"));
}

TEST(PluginLink, PushesArriveInOrderAndBodiesUpToTheirBound) {
    Collector sink;
    // Pushes and report go to one collector. The double sends the report after its last push and
    // from the same thread, so the report is the last of the 10001 messages.
    Child plugin(PluginDouble(), {std::to_string(sink.Handle()), "--pushes", "10000", "--report",
                                 std::to_string(sink.Handle())});
    // 10 000 pushes and the report.
    ASSERT_TRUE(sink.WaitFor(10001, 60000)) << sink.Got().size() << " arrived";
    const std::vector<qm::PeerMessage> got = sink.Got();
    int wrong = 0;
    for (int i = 0; i < 10000; ++i) {
        const qm::PeerMessage& m = got[static_cast<size_t>(i)];
        // Rebuilds the body as the double does: the index in four bytes, then (i + k) & 0xFF. For
        // i = 300 the byte at k = 4 is 304 & 255 = 48. A lost, repeated or swapped push shows as a
        // mismatch at its index.
        std::string expect(4 + 672, '\0');
        std::memcpy(&expect[0], &i, 4);
        for (size_t k = 4; k < expect.size(); ++k) expect[k] = static_cast<char>((i + k) & 0xFF);
        if (m.data != expect || m.dwData != PLUSIN_CMD_PUSH_DEPTH_MARKET_DATA || m.senderPid != plugin.Pid()) ++wrong;
    }
    EXPECT_EQ(0, wrong);
    EXPECT_EQ("pushes delivered=10000", got.back().data);

    // A 16 MB body reaches a queue endpoint whole; a window endpoint keeps its 64 KB bound. The
    // receiver's copy and digest of the body take the sanitizer builds longer than the limit.
    int32_t queue = 0;
    // The double keeps running after its report, so its endpoint still takes the large message.
    // Its "endpoint" line has been waiting in the pipe since the start.
    ReadEndpoint(plugin, &queue);
    std::string big(qm::kMaxQueuePeerData, '\0');
    // i * 31 alone repeats every 256 bytes. The shifted term adds one per 4096 bytes, so byte 0 is
    // 0 and byte 4096 is 1, and blocks that changed places would alter the digest.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31 + (i >> 12));
    int64_t digest = 0;
    // The double answers command 0x0FF3 with the digest of the body it got, so result and content
    // are checked in one send.
    EXPECT_EQ(qm::PeerSend::Delivered,
              qm::SendPeer(queue, qm::PEER_WM_COPYDATA, 0, 0x0FF3, big.data(), static_cast<uint32_t>(big.size()),
                           qm::kPeerSendLimitMs * kSanitizerSlowdown, &digest));
    EXPECT_EQ(Digest(big), digest);
    // One byte above the bound. The buffer has no such byte, so the refusal has to come from the
    // length, before the body is read.
    EXPECT_EQ(qm::PeerSend::Refused, qm::SendPeer(queue, qm::PEER_WM_COPYDATA, 0, 0x0FF3, big.data(),
                                                  static_cast<uint32_t>(big.size()) + 1));

    Child host(HostDouble(), {});
    const int32_t window = std::stoi(host.Line("host ").substr(5));
    // The two sends stand on either side of the window bound: exactly kMaxPeerData passes, one
    // byte more is refused.
    EXPECT_EQ(qm::PeerSend::Delivered,
              qm::SendPeer(window, qm::PEER_WM_COPYDATA, 0, 0x0FF4, big.data(), qm::kMaxPeerData));
    EXPECT_EQ(qm::PeerSend::Refused,
              qm::SendPeer(window, qm::PEER_WM_COPYDATA, 0, 0x0FF4, big.data(), qm::kMaxPeerData + 1));
}

TEST(PluginLink, SendsAnswerDeliveredTimedOutGoneOrRefused) {
    const char body[] = "body";
    // Each row names a receiver, what becomes of it before the send, and the result the sender
    // must see within limitMs.
    struct Case {
        const char* name;
        std::vector<std::string> args;  // of the receiver; none: no receiver
        bool kill;
        qm::PeerSend expect;
        int limitMs;
    };
    const Case cases[] = {
        {"live receiver", {"0"}, false, qm::PeerSend::Delivered, 2000},
        {"handler sleeps past the limit", {"0", "--sleep-first", "700"}, false, qm::PeerSend::TimedOut, 200},
        {"receiver killed", {"0"}, true, qm::PeerSend::Gone, 2000},
        {"handle never opened", {}, false, qm::PeerSend::Gone, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Child> receiver;
        // The row without arguments starts no process and sends to this handle, which nothing in
        // the test opens.
        int32_t handle = 1;
        if (!c.args.empty()) {
            receiver.reset(new Child(PluginDouble(), c.args));
            ReadEndpoint(*receiver, &handle);
            // Kill also waits for the process, so the receiver has really ended before the send
            // begins.
            if (c.kill) receiver->Kill();
        }
        const auto t0 = Clock::now();
        int64_t result = 0;
        EXPECT_EQ(c.expect, qm::SendPeer(handle, qm::PEER_WM_COPYDATA, 0, 1, body, sizeof(body), c.limitMs, &result));
        const int64_t took = MsSince(t0);
        if (c.expect == qm::PeerSend::TimedOut) {
            // For the limit of 200 ms and a load factor of 1 the accepted range is 195 up to, but
            // not including, 500 ms. That is below the handler's sleep of 700, so the send cannot
            // have waited for the handler.
            EXPECT_GE(took, c.limitMs - 5);
            EXPECT_LT(took, c.limitMs + qmtest::LoadedMs(300));
            // Handled later, and the next ones after it, in order.
            EXPECT_EQ(qm::PeerSend::Delivered, qm::SendPeer(handle, qm::PEER_WM_COPYDATA, 0, 1, body, sizeof(body), 5000, &result));
            // The message that timed out was still handled and counted as 1, so the next answers
            // are 2 and 3. An answer of 1 would mean that the first had been lost.
            EXPECT_EQ(2, result);
            EXPECT_EQ(qm::PeerSend::Delivered, qm::SendPeer(handle, qm::PEER_WM_COPYDATA, 0, 1, body, sizeof(body), 5000, &result));
            EXPECT_EQ(3, result);
        } else if (c.expect == qm::PeerSend::Gone) {
            // The limit is 2000 ms, so a short time shows that the missing receiver was noticed
            // and not merely waited for.
            EXPECT_LT(took, qmtest::LoadedMs(100));
            EXPECT_FALSE(qm::IsPeerWindow(handle));
        } else {
            // The double answers with its count, so 1 says that its handler ran once for this
            // send.
            EXPECT_EQ(1, result);
        }
    }
}

TEST(PluginLink, ASenderOfAnotherUserIsRefused) {
    // Without root the double ignores --as-user and would run as the same user, which is not the
    // case under test.
    if (::getuid() != 0) GTEST_SKIP() << "needs root to run the receiver as another user";
    const uid_t other = 65534;
    Child receiver(PluginDouble(), {"0", "--as-user", std::to_string(other)});
    int32_t handle = 0;
    ReadEndpoint(receiver, &handle);
    // Root can open the other user's folder: only the receiver's user check stands.
    const std::string path = "/tmp/quillmarsh-" + std::to_string(other) + "/w" + std::to_string(handle) + ".sock";
    // RawConnect builds its path from this user's own folder, so the address is put together by
    // hand here.
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof(addr.sun_path) - 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(0, ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr))) << path;
    // The last word is the length of the body. With 0 the frame is complete after its header, so
    // the receiver is not left waiting for more bytes.
    const uint32_t header[6] = {0x57504D51, qm::PEER_WM_COPYDATA, 0, 0, 1, 0};
    ::send(fd, header, sizeof(header), MSG_NOSIGNAL);
    // Bounds the recv below to five seconds. The check accepts 0, a closed connection, as well as
    // -1, an error or a timeout.
    timeval tv{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
    char answer[16];
    // Closed without an answer: no handler ran (its answer would be its count).
    EXPECT_GE(0, ::recv(fd, answer, sizeof(answer), 0));
    ::close(fd);
    // Our own sends do not address an endpoint of another user at all.
    EXPECT_NE(qm::PeerSend::Delivered, qm::SendPeer(handle, qm::PEER_WM_COPYDATA, 0, 1, nullptr, 0, 500));
}

TEST(PluginLink, TheSenderIsWhoTheSocketSaysAndQueriesAreNoRequests) {
    const std::string dir = TempDir();
    Collector sink;
    Child third(PluginDouble(), {"0"}, dir + "/third.err");
    int32_t thirdHandle = 0;
    // The handle must be known before the next child starts, because it goes into that child's
    // arguments.
    ReadEndpoint(third, &thirdHandle);
    // Another plug-in names the third one's endpoint as its own.
    Child liar(PluginDouble(), {std::to_string(sink.Handle()), "--third", std::to_string(thirdHandle)});
    ASSERT_TRUE(sink.WaitFor(1));
    const qm::PeerMessage m = sink.Got().front();
    EXPECT_EQ(0x0FF2u, m.dwData);
    // wParam carries whatever the sender wrote, here the third process's handle, while senderPid
    // names the process that sent it. The checks that follow show that the two disagree, so a
    // receiver has to compare them before it believes wParam.
    EXPECT_EQ(static_cast<uint64_t>(thirdHandle), m.wParam);
    EXPECT_EQ(liar.Pid(), m.senderPid);
    EXPECT_EQ(third.Pid(), qm::PeerWindowPid(static_cast<int32_t>(m.wParam)));
    EXPECT_NE(m.senderPid, qm::PeerWindowPid(static_cast<int32_t>(m.wParam)));

    // Liveness and owner queries leave no line in the receiver's log; garbage does.
    for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(qm::IsPeerWindow(thirdHandle));
        EXPECT_EQ(third.Pid(), qm::PeerWindowPid(thirdHandle));
    }
    // An ordinary message without a body, null and length 0, is accepted. It also shows that the
    // receiver still works after the forty queries.
    EXPECT_EQ(qm::PeerSend::Delivered, qm::SendPeer(thirdHandle, qm::PEER_WM_COPYDATA, 0, 1, nullptr, 0));
    EXPECT_EQ("", ReadFile(dir + "/third.err"));
}

TEST(PluginLink, BadInputDropsThatConnectionOnly) {
    const std::string dir = TempDir();
    Child receiver(PluginDouble(), {"0"}, dir + "/receiver.err");
    int32_t handle = 0;
    ReadEndpoint(receiver, &handle);
    auto raw = [&] { return RawConnect(handle); };
    // Silent connections, half frames and lengths above the bound, all at once.
    std::vector<int> open;
    // These thirty send nothing at all and stay open during the sends below.
    for (int i = 0; i < 30; ++i) open.push_back(raw());
    for (int i = 0; i < 5; ++i) {
        const int fd = raw();
        // The first of the five declares one byte more than a queue endpoint takes. The others
        // declare 100 bytes and send three, so they are left in the middle of a frame.
        const uint32_t header[6] = {0x57504D51, qm::PEER_WM_COPYDATA, 0, 0, 1, i == 0 ? qm::kMaxQueuePeerData + 1 : 100u};
        ::send(fd, header, sizeof(header), MSG_NOSIGNAL);
        ::send(fd, "abc", 3, MSG_NOSIGNAL);
        open.push_back(fd);
    }
    // The other connections keep flowing meanwhile.
    const auto t0 = Clock::now();
    int64_t result = 0;
    for (int i = 1; i <= 3; ++i) {
        // The results 1, 2 and 3 show that none of the raw connections reached the handler, which
        // would have raised the count.
        ASSERT_EQ(qm::PeerSend::Delivered, qm::SendPeer(handle, qm::PEER_WM_COPYDATA, 0, 1, "x", 1, 1000, &result));
        EXPECT_EQ(i, result);
    }
    EXPECT_LT(MsSince(t0), qmtest::LoadedMs(500));
    // Closing is what ends the half frames; until then the receiver may still be waiting for the
    // missing 97 bytes.
    for (int fd : open) ::close(fd);
    // Each dropped connection has its line; none took the receiver down.
    const auto t1 = Clock::now();
    const int bound = qmtest::LoadedMs(4000);
    // The receiver writes its log in its own time after the close, so the file is read again until
    // the line is there or the bound has passed.
    while (MsSince(t1) < bound && ReadFile(dir + "/receiver.err").find("ended early") == std::string::npos)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::string log = ReadFile(dir + "/receiver.err");
    EXPECT_NE(std::string::npos, log.find("oversized request refused"));
    EXPECT_NE(std::string::npos, log.find("request ended early"));
    // A last send after the bad connections were dropped: the endpoint still answers.
    EXPECT_EQ(qm::PeerSend::Delivered, qm::SendPeer(handle, qm::PEER_WM_COPYDATA, 0, 1, "x", 1, 1000, &result));
}

// A frame whose bytes keep coming is read whole however long it takes (a big one on a busy
// machine); the receiver's answer comes back on the connection.
TEST(PluginLink, SlowSteadyFrameIsReadWhole) {
    const std::string dir = TempDir();
    Child receiver(PluginDouble(), {"0"}, dir + "/receiver.err");
    int32_t handle = 0;
    ReadEndpoint(receiver, &handle);
    const int fd = RawConnect(handle);
    ASSERT_GE(fd, 0);
    // Twelve pieces a quarter of a second apart: the frame takes longer than a sender may stay
    // silent, and no gap is that long.
    const uint32_t piece = 5000, pieces = 12;
    // The header announces the whole 60000 bytes, so the receiver has to gather the pieces into
    // one message.
    const uint32_t header[6] = {0x57504D51, qm::PEER_WM_COPYDATA, 0, 0, 1, piece * pieces};
    ASSERT_EQ(static_cast<ssize_t>(sizeof header), ::send(fd, header, sizeof header, MSG_NOSIGNAL));
    const std::string body(piece, 'q');
    for (uint32_t i = 0; i < pieces; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        ASSERT_EQ(static_cast<ssize_t>(piece), ::send(fd, body.data(), piece, MSG_NOSIGNAL)) << i;
    }
    pollfd in{fd, POLLIN, 0};
    // Waits for the answer with a bound, so that the blocking recv starts once there is something
    // to read.
    ASSERT_EQ(1, ::poll(&in, 1, qmtest::LoadedMs(10000)));
    uint32_t answer[4] = {};
    // MSG_WAITALL gathers the 16 bytes of the answer even if they arrive in parts.
    EXPECT_EQ(static_cast<ssize_t>(sizeof answer), ::recv(fd, answer, sizeof answer, MSG_WAITALL))
        << ReadFile(dir + "/receiver.err");
    // The answer opens with the same first word as the request frame.
    EXPECT_EQ(0x57504D51u, answer[0]);
    EXPECT_EQ(1u, answer[2]);  // the first message the receiver handled
    ::close(fd);
    EXPECT_EQ(std::string::npos, ReadFile(dir + "/receiver.err").find("ended early"));
}

// A sending thread keeps one connection per receiver: a receiver that went is found gone at
// the next send, and more senders than the listener keeps connections for all get through.
TEST(PluginLink, KeptConnectionsFollowTheirReceivers) {
    int64_t result = 0;
    {
        // Held by pointer so that the endpoint can be destroyed in the middle of the test while
        // this thread's connection to it is still kept.
        auto first = std::make_unique<Collector>();
        const int32_t handle = first->Handle();
        // The collector answers with the number of messages it holds, so the results run 1, 2, 3.
        for (int i = 1; i <= 3; ++i) {
            ASSERT_EQ(qm::PeerSend::Delivered, qm::SendPeer(handle, qm::PEER_WM_COPYDATA, 0, 1, "x", 1, 1000, &result));
            EXPECT_EQ(i, result);
        }
        // From here the kept connection leads to an endpoint that no longer exists. The next send
        // must find that out, and quickly, well before its limit of 1000 ms.
        first.reset();
        const auto t0 = Clock::now();
        EXPECT_EQ(qm::PeerSend::Gone, qm::SendPeer(handle, qm::PEER_WM_COPYDATA, 0, 1, "x", 1, 1000));
        EXPECT_LT(MsSince(t0), qmtest::LoadedMs(500));
    }
    Collector sink;
    // Eighty threads with two messages each make 160. The second send of a thread uses the
    // connection kept from its first.
    constexpr int kSenders = 80;
    std::atomic<int> delivered{0};
    std::vector<std::thread> senders;
    for (int t = 0; t < kSenders; ++t)
        senders.emplace_back([&, t] {
            for (int i = 0; i < 2; ++i) {
                // The body names its thread and its turn: thread 37 sends "37/0" and then "37/1".
                const std::string body = std::to_string(t) + "/" + std::to_string(i);
                if (qm::SendPeer(sink.Handle(), qm::PEER_WM_COPYDATA, 0, 1, body.data(),
                                 static_cast<uint32_t>(body.size()), 10000) == qm::PeerSend::Delivered)
                    ++delivered;
            }
        });
    // Joined before the count is read, and because the threads refer to sink and delivered on this
    // stack.
    for (std::thread& t : senders) t.join();
    EXPECT_EQ(2 * kSenders, delivered.load());
    ASSERT_TRUE(sink.WaitFor(2 * kSenders));
    // Each sender's two messages in their order.
    std::vector<int> seen(kSenders, 0);
    for (const qm::PeerMessage& m : sink.Got()) {
        // atoi stops at the slash, so "37/1" gives 37. By then seen[37] has to be 1; a repeated or
        // swapped message would not match.
        const int t = std::atoi(m.data.c_str());
        EXPECT_EQ(std::to_string(t) + "/" + std::to_string(seen[t]), m.data);
        ++seen[t];
    }
}

// Frames a poster writes together are each handled once, in order, and each answered: the
// receiver sends the answers of a batch together, also past the frames it handles in one round
// and when the next batch comes on the same connection.
TEST(PluginLink, PosterFramesWrittenTogetherAreEachAnswered) {
    Collector sink;
    qm::PeerPoster poster(sink.Handle());
    // Runs on across the batches, so the names do too: after 1, 40 and 700 frames the last batch
    // starts at "frame 741", and 744 arrive in all.
    size_t sent = 0;
    for (size_t batch : {size_t(1), size_t(40), size_t(700), size_t(3)}) {
        SCOPED_TRACE(batch);
        std::vector<std::string> bodies;
        std::vector<qm::PeerPoster::Frame> frames(batch);
        // The bodies are filled completely before the next loop takes their data pointers. A
        // push_back that grows the vector moves the strings, and pointers taken earlier would then
        // be stale.
        for (size_t i = 0; i < batch; ++i) bodies.push_back("frame " + std::to_string(sent + i));
        for (size_t i = 0; i < batch; ++i) {
            frames[i].message = qm::PEER_WM_COPYDATA;
            frames[i].dwData = 9;
            frames[i].data = bodies[i].data();
            frames[i].size = static_cast<uint32_t>(bodies[i].size());
        }
        // TimedOut here means that frames are still waiting to be written and stay with the
        // poster. The loop below waits for room and flushes until they are out.
        qm::PeerSend how = poster.Queue(frames.data(), frames.size());
        const auto t0 = Clock::now();
        const int bound = qmtest::LoadedMs(10000);
        while (how == qm::PeerSend::TimedOut && MsSince(t0) < bound) {
            // A poster that has no connection yet gives a negative descriptor, which poll passes
            // over; the call is then a pause of 50 ms.
            pollfd pfd{poster.Fd(), POLLOUT, 0};
            ::poll(&pfd, 1, 50);
            how = poster.Flush();
        }
        ASSERT_EQ(qm::PeerSend::Delivered, how);
        sent += batch;
        ASSERT_TRUE(sink.WaitFor(sent));
        // Unanswered is asked again after each wait, and the test itself takes no bytes from the
        // poster's connection. The bound counts from t0, so it is shared with the writing above.
        while (poster.Unanswered() > 0 && MsSince(t0) < bound) {
            pollfd pfd{poster.Fd(), POLLIN, 0};
            ::poll(&pfd, 1, 50);
        }
        EXPECT_EQ(0u, poster.Unanswered());
        EXPECT_GE(poster.Fd(), 0) << "the connection stays for the next frames";
    }
    const std::vector<qm::PeerMessage> got = sink.Got();
    // An exact count, where WaitFor accepts more: a frame handled twice would show up here.
    ASSERT_EQ(sent, got.size());
    for (size_t i = 0; i < sent; ++i) ASSERT_EQ("frame " + std::to_string(i), got[i].data) << i;
}

// A poster whose receiver's queue of waiting connections is full keeps its frames and sends
// them once the receiver takes connections again.
TEST(PluginLink, PosterKeepsItsFramesWhileTheReceiversQueueIsFull) {
    // A listener that takes no connection until told, at a handle of its own.
    const int32_t handle = 1900000000 + static_cast<int32_t>(::getpid() % 100000);
    const std::string path = qm::PeerFolder() + "/w" + std::to_string(handle) + ".sock";
    ASSERT_FALSE(qm::PeerFolder().empty());
    ::unlink(path.c_str());
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // Makes sure that the path and its terminating zero fit before memcpy copies both.
    ASSERT_LT(path.size(), sizeof(addr.sun_path));
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    ASSERT_EQ(0, ::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr));
    // The smallest backlog lets the queue fill after very few connections.
    ASSERT_EQ(0, ::listen(listener, 0));
    // Fill its queue.
    std::vector<int> waiting;
    for (int i = 0; i < 64; ++i) {
        // Non-blocking, because a blocking connect to a full local queue would wait for an accept
        // that does not come. This one fails at once and ends the loop.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            ::close(fd);
            break;
        }
        waiting.push_back(fd);
    }
    ASSERT_FALSE(waiting.empty());
    // Fewer than 64 means that a connect was turned away, so the queue is full when the poster
    // tries.
    ASSERT_LT(waiting.size(), 64u);

    qm::PeerPoster poster(handle);
    const std::string body = "kept frame";
    qm::PeerPoster::Frame f;
    f.message = qm::PEER_WM_COPYDATA;
    f.dwData = 7;
    f.data = body.data();
    f.size = static_cast<uint32_t>(body.size());
    // TimedOut means kept, not lost: there is no connection yet, and Unwritten exceeds the body's
    // length because the frame's own header is counted too.
    EXPECT_EQ(qm::PeerSend::TimedOut, poster.Queue(&f, 1));
    EXPECT_LT(poster.Fd(), 0);
    EXPECT_GT(poster.Unwritten(), body.size());
    // A Flush while the queue is still full changes nothing and may be repeated.
    EXPECT_EQ(qm::PeerSend::TimedOut, poster.Flush());

    // The queue empties: the next Flush connects and writes the frame.
    for (size_t i = 0; i < waiting.size(); ++i) {
        // Takes out as many connections as were put in, which leaves the queue empty for the
        // poster.
        const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) ::close(fd);
        ::close(waiting[i]);
    }
    // Delivered comes before the listener has accepted this connection: the frame is written and
    // waits in the socket. It means written here, not handled.
    EXPECT_EQ(qm::PeerSend::Delivered, poster.Flush());
    EXPECT_EQ(0u, poster.Unwritten());
    // The queue was emptied before the Flush, so the next connection accepted is the poster's.
    const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::string got(4096, '\0');
    const ssize_t n = ::recv(fd, &got[0], got.size(), 0);
    ASSERT_GT(n, 0);
    got.resize(static_cast<size_t>(n));
    // The header comes first in the frame, so the body is compared with the tail of what was read.
    EXPECT_EQ(body, got.substr(got.size() - body.size()));
    ::close(fd);
    ::close(listener);
    ::unlink(path.c_str());
}

TEST(PluginLink, LaunchTakesAnArgumentListAndEndsOnlyEndpointOwners) {
    const std::string dir = TempDir();
    // A path with a blank and a quote.
    const std::string odd = dir + "/a b\"c";
    ASSERT_EQ(0, ::mkdir(odd.c_str(), 0700));
    const std::string oddPath = odd + "/plugin double";
    // A hard link fails across file systems, and a symbolic link then takes its place. Either way
    // the double starts under the odd path.
    ASSERT_EQ(0, ::link(PluginDouble().c_str(), oddPath.c_str()) == 0 ? 0 : ::symlink(PluginDouble().c_str(), oddPath.c_str()));
    struct Case {
        const char* name;
        std::string path;
        std::vector<std::string> args;
        std::vector<std::string> argv;  // expected; empty: not started
    };
    const Case cases[] = {
        {"empty argument left out", PluginDouble(), {"4242", ""}, {PluginDouble(), "4242"}},
        {"instrument with blank and &", PluginDouble(), {"4242", "CurrentInstrumentID=SP m2509&m2601"},
         {PluginDouble(), "4242", "CurrentInstrumentID=SP m2509&m2601"}},
        {"path with blank and quote", oddPath, {"4242", ""}, {oddPath, "4242"}},
        {"missing file", dir + "/nothing here", {"4242"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t pid = qm::LaunchProcess(c.path, c.args);
        if (c.argv.empty()) {
            // A file that cannot be started is reported to the caller as -1, not as a pid that
            // ends soon after.
            EXPECT_EQ(-1, pid);
            continue;
        }
        ASSERT_GT(pid, 0);
        // Its endpoint is the first it opened: pid * 16.
        ASSERT_TRUE(WaitEndpoint(pid * 16));
        // Read after the endpoint was found, when the double is known to be running, so /proc
        // shows the arguments it was started with. The first element is the path as it was given
        // to the launch.
        EXPECT_EQ(c.argv, CmdLine(pid));
        // The handle follows from the pid: 4242 gives 67872. The second argument is the grace in
        // milliseconds before the harder signal.
        EXPECT_TRUE(qm::TerminateEndpointOwner(pid * 16, 300));
        EXPECT_TRUE(Gone(pid));
    }

    // A launched child that ignores SIGTERM: SIGKILL after the grace, and reaped.
    const int32_t stubborn = qm::LaunchProcess(PluginDouble(), {"0", "--ignore-term"});
    ASSERT_GT(stubborn, 0);
    // The endpoint must be open first, since the process to end is found through it. The double
    // sets SIGTERM to ignored before it opens one.
    ASSERT_TRUE(WaitEndpoint(stubborn * 16));
    const auto t0 = Clock::now();
    EXPECT_TRUE(qm::TerminateEndpointOwner(stubborn * 16, 300));
    // Less than the grace of 300, with 10 ms of slack, would mean that SIGKILL came without
    // waiting for SIGTERM to work.
    EXPECT_GE(MsSince(t0), 290);
    EXPECT_TRUE(Gone(stubborn));

    // A process started by hand likewise (its parent reaps it).
    {
        Child byHand(PluginDouble(), {"0", "--ignore-term"});
        int32_t handle = 0;
        ReadEndpoint(byHand, &handle);
        EXPECT_TRUE(qm::TerminateEndpointOwner(handle, 300));
        int status = 0;
        // This test is the parent, so the ended process stays a zombie until this call collects
        // it.
        EXPECT_EQ(byHand.Pid(), ::waitpid(byHand.Pid(), &status, 0));
        // The double ignores SIGTERM and was not told to quit, so an end by signal points to the
        // SIGKILL after the grace.
        EXPECT_TRUE(WIFSIGNALED(status));
        // Its owner gone, the handle ends nothing.
        EXPECT_FALSE(qm::TerminateEndpointOwner(handle, 300));
    }
    // Our own endpoint is never ended.
    Collector own;
    EXPECT_FALSE(qm::TerminateEndpointOwner(own.Handle(), 300));
    // Looks over the whole test: the launched processes were reaped by the code that launched
    // them, and the one started by hand was reaped above.
    EXPECT_EQ(0, Zombies());
}

TEST(PluginLink, TheRegistrationRecordArrivesByteForByte) {
    Collector sink;
    Child plugin(PluginDouble(), {std::to_string(sink.Handle()), "--register", "3"});
    ASSERT_TRUE(sink.WaitFor(1));
    const qm::PeerMessage m = sink.Got().front();
    EXPECT_EQ(PLUSIN_CMD_REGISTER, m.dwData);
    int32_t id = -1;
    const char* payload = nullptr;
    size_t size = 0;
    // Takes the leading request id off the body; payload then points into m.data, so m has to
    // outlive it.
    ASSERT_TRUE(plugin::SplitBody(m.data.data(), m.data.size(), &id, &payload, &size));
    EXPECT_EQ(0, id);
    ASSERT_EQ(sizeof(PluginRegisterInfo), size);
    PluginRegisterInfo expect;
    // The comparison below covers the record's whole memory, with the unused ends of the text
    // fields and any padding, so those bytes must be zero on both sides. PluginWindow stays 0 too,
    // because this double has no frame.
    std::memset(&expect, 0, sizeof(expect));
    std::strcpy(expect.AppID, "Double");
    std::strcpy(expect.Identity2, "123");
    const std::string exe = PluginDouble();
    // No terminator is copied; the zeroed record already has one behind the path.
    std::memcpy(expect.ExePath, exe.data(), exe.size());
    expect.DisplayPos = 3;
    expect.Version = 0x01000001;
    EXPECT_EQ(0, std::memcmp(&expect, payload, sizeof(expect)));
    // Reads the path and version at fixed offsets, 200 and 464, and not through the struct. A
    // changed layout would still pass the comparison above, where both sides share one header, but
    // fails here.
    EXPECT_EQ(std::string(payload + 200), exe);
    uint32_t version = 0;
    std::memcpy(&version, payload + 464, 4);
    EXPECT_EQ(0x01000001u, version);
}

namespace {

// A connection of the test's own to the X server, to see windows as the server has them and not as
// the programs report them. d is null without a display, so it has to be checked before the
// methods are used.
struct XServer {
    Display* d = XOpenDisplay(nullptr);
    ~XServer() {
        if (d) XCloseDisplay(d);
    }
    Window Parent(Window w) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int n = 0;
        if (!XQueryTree(d, w, &root, &parent, &children, &n)) return 0;
        // Xlib allocates the list of children for the caller, who frees it; a window without
        // children gives null.
        if (children) XFree(children);
        return parent;
    }
    Window Root() { return DefaultRootWindow(d); }
};

} // namespace

TEST(PluginPlacement, EmbeddedInThePanelFollowsItsSize) {
    XServer x;
    if (!x.d) GTEST_SKIP() << "no display";
    Child host(HostDouble(), {});
    const std::string handle = host.Line("host ").substr(5);
    Child plugin(PluginDouble(), {handle, "--frame", "--register", "3"});
    int32_t endpoint = 0;
    unsigned long window = 0;
    ReadEndpoint(plugin, &endpoint, &window);
    // A zero would mean that the double had no X window to hand over.
    ASSERT_NE(0ul, window);
    const std::string line = host.Line("register ");
    // The position in the line must be 0, so the host's answer has to start with this text, the
    // frame's title included.
    ASSERT_EQ(0u, line.find("register embedded title plug-in double")) << line;
    unsigned long panel = 0, frame = 0;
    ASSERT_EQ(1, std::sscanf(line.c_str() + line.find(" panel "), " panel %lu", &panel));
    ASSERT_EQ(1, std::sscanf(line.c_str() + line.find(" frame "), " frame %lu", &frame));
    // Embedding is checked at the server: the plug-in's window now has the host's panel as its
    // parent.
    EXPECT_EQ(panel, x.Parent(window));
    host.Write("resize 400 300");
    ASSERT_EQ("resized 400 300", host.Line("resized"));
    XWindowAttributes a{};
    const auto t0 = Clock::now();
    const int bound = qmtest::LoadedMs(3000);
    // The host says "resized" for its own side, and the plug-in's window belongs to another
    // process and may follow later. Its size is therefore asked for until it fits or the bound has
    // passed.
    do {
        XSync(x.d, False);
        XGetWindowAttributes(x.d, window, &a);
    } while ((a.width != 400 || a.height != 300) && MsSince(t0) < bound);
    EXPECT_EQ(400, a.width);
    EXPECT_EQ(300, a.height);
    // Leaves the plug-in time to draw at its new size before the picture is taken.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::mkdir(QM_SCREENSHOT_DIR, 0755);
    host.Write(std::string("shot ") + QM_SCREENSHOT_DIR + "/PluginEmbeddedInHostPanel.png");
    EXPECT_EQ("shot saved", host.Line("shot"));
}

// A client that speaks XEmbed gets the focus when embedded, and again when a click into it asks
// for it after the focus went elsewhere.
TEST(PluginPlacement, FocusFollowsClicksIntoAnEmbeddedXembedClient) {
    XServer x;
    if (!x.d) GTEST_SKIP() << "no display";
    Child host(HostDouble(), {});
    const std::string first = host.Line("host ");
    ASSERT_FALSE(first.empty());
    Child client(BinDir() + "/xembed_client", {first.substr(5)});
    const std::string line = client.Line("window ");
    ASSERT_FALSE(line.empty());
    // Skips the seven characters of "window " to reach the id.
    const Window window = std::strtoul(line.c_str() + 7, nullptr, 10);
    // The host has to finish embedding before the messages below can be expected; they are then
    // checked in the order they came.
    ASSERT_EQ(0u, host.Line("register").find("register embedded"));
    EXPECT_EQ("xembed 0", client.Line("xembed"));  // embedded notify
    EXPECT_EQ("xembed 1", client.Line("xembed"));  // window activate
    EXPECT_EQ("xembed 4", client.Line("xembed"));  // focus in
    // The focus goes elsewhere; a click into the client asks for it back.
    XSetInputFocus(x.d, PointerRoot, RevertToPointerRoot, CurrentTime);
    // Makes sure the server has moved the focus before the click goes out; otherwise the client
    // could still hold it when asked.
    XSync(x.d, False);
    XEvent click;
    std::memset(&click, 0, sizeof click);
    click.xbutton.type = ButtonPress;
    click.xbutton.window = window;
    click.xbutton.button = Button1;
    click.xbutton.same_screen = True;
    // The event goes straight to the client's window without moving the pointer, and with
    // propagation off it does not climb to the parents.
    XSendEvent(x.d, window, False, ButtonPressMask, &click);
    XFlush(x.d);
    EXPECT_EQ("asked", client.Line("asked"));
    // The request for focus is answered by a second focus-in message. Waiting for it also means
    // that the focus is read from the server after the host has acted.
    EXPECT_EQ("xembed 4", client.Line("xembed"));
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(x.d, &focus, &revert);
    EXPECT_EQ(window, focus);
}

TEST(PluginPlacement, OwnedFreeRefusedAndWithoutX11) {
    XServer x;
    if (!x.d) GTEST_SKIP() << "no display";
    // A window of a third process, for the refusal.
    Child other(PluginDouble(), {"0", "--frame"});
    int32_t otherEndpoint = 0;
    unsigned long otherWindow = 0;
    // The id is needed before the table below is built, since one row passes it on as the
    // plug-in's window.
    ReadEndpoint(other, &otherEndpoint, &otherWindow);
    // The last number after --register is the position asked for: 3 docks, 7 is owned and 0 is
    // free. The expectation is the start of the host's "register" line.
    struct Case {
        const char* name;
        std::vector<std::string> hostArgs;
        std::vector<std::string> pluginArgs;
        const char* expect;
    };
    const Case cases[] = {
        {"owned", {}, {"--frame", "--register", "7"}, "register owned"},
        {"free", {}, {"--frame", "--register", "0"}, "register free"},
        {"window of a third process", {}, {"--register", "3", "--window", std::to_string(otherWindow)},
         "register owner "},
        {"no X11, docked", {"--no-x11"}, {"--frame", "--register", "3"}, "register floating"},
        {"no X11, owned", {"--no-x11"}, {"--frame", "--register", "7"}, "register floating"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Child host(HostDouble(), c.hostArgs);
        // The host's handle has to be the first argument, as the double reads it from that place
        // alone.
        std::vector<std::string> args{host.Line("host ").substr(5)};
        args.insert(args.end(), c.pluginArgs.begin(), c.pluginArgs.end());
        Child plugin(PluginDouble(), args);
        int32_t endpoint = 0;
        unsigned long window = 0;
        ReadEndpoint(plugin, &endpoint, &window);
        const std::string line = host.Line("register ");
        EXPECT_EQ(0u, line.find(c.expect)) << line;
        unsigned long frame = 0;
        ASSERT_EQ(1, std::sscanf(line.c_str() + line.find(" frame "), " frame %lu", &frame));
        if (std::string(c.expect) == "register owner ") {
            // Cuts the line before " panel ", which leaves the pid the host found as the window's
            // owner: the third process, not the plug-in that registered it.
            EXPECT_EQ("register owner " + std::to_string(other.Pid()), line.substr(0, line.find(" panel ")));
            // The refused window was left where it was, directly under the root.
            EXPECT_EQ(x.Root(), x.Parent(otherWindow));
            continue;
        }
        Window transientFor = 0;
        // Brings this connection level with the server before the hint is read.
        XSync(x.d, False);
        XGetTransientForHint(x.d, window, &transientFor);
        // The owned window names the host's frame as the one it belongs to. In the other rows that
        // reach this line the hint is absent and the value is 0.
        EXPECT_EQ(std::string(c.name) == "owned" ? frame : 0ul, transientFor);
        // None of these windows was moved into a panel. The check needs a display whose window
        // manager puts no frames of its own around windows, as those would become the parent.
        EXPECT_EQ(x.Root(), x.Parent(window));
    }
}

// The records that travel whole come from shared/ alone: this program links no library of the
// terminal. A new record is all zero but for its no-value marks.
TEST(PluginRecords, SharedLayoutsStandWithoutTheTerminal) {
    const PlatformStru_OrderInfo order;
    // The marks are the exception to all zero: they tell "no value yet" from a real 0 in the same
    // field.
    EXPECT_EQ(1, order.bInvalid);
    EXPECT_EQ(UNSET_DOUBLE, order.freezeMargin);
    const PlatformStru_TradeInfo trade;
    EXPECT_EQ(UNSET_INT, trade.CloseTdVolume);
    const PlatformStru_Position position;
    EXPECT_EQ(UNSET_INT, position.Position);
    EXPECT_EQ(UNSET_DOUBLE, PlatformStru_TradingAccountInfo().Balance);
    const TradeBrief brief;
    // The braces matter for this record: they zero its members, where a plain definition could
    // leave them unset.
    const PlatformStru_InputOrder input{};
    const OrderKey key;
    const PositionKey positionKey;
    // Compares the raw memory of the four records, padding included, with as many zero bytes.
    for (const auto& bytes : {std::string(reinterpret_cast<const char*>(&brief), sizeof(brief)),
                              std::string(reinterpret_cast<const char*>(&input), sizeof(input)),
                              std::string(reinterpret_cast<const char*>(&key), sizeof(key)),
                              std::string(reinterpret_cast<const char*>(&positionKey), sizeof(positionKey))})
        EXPECT_EQ(std::string(bytes.size(), '\0'), bytes);
    // The records travel as raw memory, so both programs must agree on each size. A field added or
    // widened changes a number here and has to be rolled out to both sides together.
    EXPECT_EQ(920u, sizeof(PlatformStru_OrderInfo));
    EXPECT_EQ(400u, sizeof(PlatformStru_TradeInfo));
    EXPECT_EQ(592u, sizeof(PlatformStru_Position));
    EXPECT_EQ(432u, sizeof(PlatformStru_PositionDetail));
    EXPECT_EQ(776u, sizeof(PlatformStru_TradingAccountInfo));
    EXPECT_EQ(168u, sizeof(PlatformStru_ProductInfo));
    EXPECT_EQ(152u, sizeof(TradeBrief));
    EXPECT_EQ(352u, sizeof(PlatformStru_InputOrder));
    EXPECT_EQ(104u, sizeof(OrderKey));
    // 66 is not a multiple of 4, so this record holds no member that needs an alignment of 4 or
    // more.
    EXPECT_EQ(66u, sizeof(PositionKey));
}
