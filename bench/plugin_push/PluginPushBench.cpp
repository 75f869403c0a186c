// The whole market's quotes (4 000 packages a second over 400 instruments) fed from a thread
// that stands for the data center's, 11 instruments subscribed by 1 and by 4 plug-in processes
// (this program started again as a Hookline plug-in): the delay from the package to the
// plug-in's callback (median and 99th percentile) and the feeding thread's cost per package,
// with and without subscribers. Goals: 99th percentile under 5 ms; under 5 us per package of an
// instrument no plug-in subscribed.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "hookline/Hookline.h"
#include "platform/desktop/PeerWindows.h"
#include "shared/PluginProtocol.h"
#include "shared/SharedRecords.h"
#include "terminal/config/ProgramPaths.h"
#include "terminal/pluginhost/Plusin.h"
#include "tests/pluginhost/FakeShell.h"

namespace {

constexpr int kInstruments = 400;
constexpr int kSubscribed = 11;
constexpr int kPackagesPerSecond = 4000;
constexpr size_t kStampAt = 16 + offsetof(PlatformStru_DepthMarketData, LastPrice);

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string InstrumentId(int i) {
    char id[16];
    std::snprintf(id, sizeof id, "m%03d", i);
    return id;
}

// A quote package of the data center: business id 10, 696 bytes, the instrument at 25.
std::vector<char> QuotePackage(const std::string& instrument) {
    std::vector<char> p(696 + 8, '\0');
    const int32_t bid = 10, size = 696;
    std::memcpy(&p[0], &bid, 4);
    std::memcpy(&p[8], &size, 4);
    instrument.copy(&p[25], 63);
    return p;
}

// The plug-in process: subscribes the instruments, keeps each quote's delay and writes them
// all to the pipe when it is told to quit (a write per quote would wake the bench's reader,
// which is no part of the road measured).
int g_report = -1;
std::vector<int64_t> g_delays;

int OnReceive(int command, int, const void* payload, int length, int) {
    if (command == PLUSIN_CMD_PUSH_DEPTH_MARKET_DATA && length == 672) {
        double stamp;
        std::memcpy(&stamp, static_cast<const char*>(payload) + offsetof(PlatformStru_DepthMarketData, LastPrice), 8);
        g_delays.push_back(NowNs() - static_cast<int64_t>(stamp));
    }
    if (command == PLUSIN_CMD_SUBSCRIBE_QUOTE_RSP || command == PLUSIN_CMD_REGISTER_RSP) {
        const int64_t ready = -1;  // one per answer: the parent counts them
        if (::write(g_report, &ready, sizeof ready) != sizeof ready) ::_exit(1);
    }
    if (command == PLUSIN_CMD_QUIT) {
        const size_t bytes = g_delays.size() * sizeof(int64_t);
        if (bytes > 0 && ::write(g_report, g_delays.data(), bytes) != static_cast<ssize_t>(bytes)) ::_exit(1);
        ::_exit(0);
    }
    return 0;
}

int PluginMain(int32_t host, int report) {
    g_report = report;
    g_delays.reserve(1 << 20);
    Hookline* h = Hookline::GetInstance();
    h->Init("BenchPlug", "", &OnReceive, host, 0, 0);
    if (!h->Start()) return 1;
    for (int i = 0; i < kSubscribed; ++i) {
        const std::string id = InstrumentId(i);
        h->Send(PLUSIN_CMD_SUBSCRIBE_QUOTE, id.c_str(), static_cast<int>(id.size() + 1), i + 1);
    }
    for (;;) ::pause();
}

struct Child {
    pid_t pid = -1;
    int report = -1;
};

// Reads 8-byte reports of one plug-in until n ready marks came, within 20 s.
bool WaitReady(int fd, int n) {
    int seen = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (seen < n) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd pfd{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&pfd, 1, static_cast<int>(left.count())) <= 0) return false;
        int64_t v;
        if (::read(fd, &v, sizeof v) != sizeof v) return false;
        if (v == -1) ++seen;
    }
    return true;
}

void BM_QuotesToPluginProcesses(benchmark::State& state) {
    const int plugins = static_cast<int>(state.range(0));
    char base[] = "/tmp/pluginpushXXXXXX";
    const std::string dir = ::mkdtemp(base) ? base : "";
    qm::ScopedProgramDir programDir(dir);
    std::ofstream(dir + "/BenchPlug.xml")
        << "<?xml version=\"1.0\"?>\n<Plugin><APPID>BenchPlug</APPID><StartWhenRegist>0</StartWhenRegist>"
           "<MultiInstance>1</MultiInstance><NeedCurrentInstrumentID>0</NeedCurrentInstrumentID>"
           "<MenuPosition>None</MenuPosition><MenuName>Bench</MenuName><Summary>s</Summary>"
           "<Description>d</Description></Plugin>\n";
    qm::PeerWindow mainWindow([](const qm::PeerMessage& m) { return static_cast<int64_t>(CPlusin::OnCopyData(m)); },
                              qm::PeerQueue{});
    FakeShell shell(mainWindow.Handle());
    shell.windows = false;
    CPlusin::Start(&shell);
    CPlusin::RegisterPluginFile(dir + "/BenchPlug", false);

    std::vector<Child> children(static_cast<size_t>(plugins));
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    self[n > 0 ? n : 0] = 0;
    // The first plug-in subscribes the instruments (its eleven answers), the others join them
    // silently: started one after the other.
    bool ready = true;
    for (size_t i = 0; i < children.size() && ready; ++i) {
        Child& c = children[i];
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return state.SkipWithError("no pipe");
        c.pid = ::fork();
        if (c.pid == 0) {
            ::close(fds[0]);
            const int report = ::dup(fds[1]);  // without close-on-exec
            const std::string host = std::to_string(mainWindow.Handle()), fd = std::to_string(report);
            ::execl(self, self, "--plugin-child", host.c_str(), fd.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        c.report = fds[0];
        ready = WaitReady(c.report, i == 0 ? 1 + kSubscribed : 1);
    }
    // Joins of the later plug-ins are not answered: wait until every set holds them all.
    for (int i = 0; i < 200 && ready; ++i) {
        if (CPlusin::QuoteSubscribers(InstrumentId(kSubscribed - 1)).size() == children.size()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    std::vector<std::vector<int64_t>> delays(children.size());
    std::vector<std::thread> readers;
    for (size_t i = 0; i < children.size(); ++i)
        readers.emplace_back([&, i] {
            int64_t v;
            while (::read(children[i].report, &v, sizeof v) == sizeof v)
                if (v >= 0) delays[i].push_back(v);
        });

    std::vector<std::vector<char>> packages;
    for (int i = 0; i < kInstruments; ++i) packages.push_back(QuotePackage(InstrumentId(i)));
    double costSubscribedNs = 0, costOtherNs = 0;
    int subscribed = 0, other = 0;
    for (auto _ : state) {
        // Two seconds of the market, paced as the data center delivers it.
        std::thread dataCenter([&] {
            const auto period = std::chrono::nanoseconds(1000000000 / kPackagesPerSecond);
            auto next = std::chrono::steady_clock::now();
            for (int k = 0; k < 2 * kPackagesPerSecond; ++k) {
                const int i = k % kInstruments;
                std::vector<char>& p = packages[static_cast<size_t>(i)];
                const double stamp = static_cast<double>(NowNs());
                std::memcpy(&p[kStampAt], &stamp, 8);
                const auto t0 = std::chrono::steady_clock::now();
                CPlusin::OnBusinessPackage(8132, p.data());
                const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
                if (i < kSubscribed) {
                    costSubscribedNs += ns;
                    ++subscribed;
                } else {
                    costOtherNs += ns;
                    ++other;
                }
                next += period;
                std::this_thread::sleep_until(next);
            }
        });
        dataCenter.join();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The quit makes each plug-in write its delays and end.
    CPlusin::Stop();
    for (Child& c : children) {
        for (int i = 0; i < 500 && c.pid > 0 && ::waitpid(c.pid, nullptr, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (c.pid > 0 && ::waitpid(c.pid, nullptr, WNOHANG) == 0) {
            ::kill(c.pid, SIGKILL);
            ::waitpid(c.pid, nullptr, 0);
        }
    }
    for (std::thread& t : readers) t.join();
    for (Child& c : children)
        if (c.report >= 0) ::close(c.report);
    if (!ready) return state.SkipWithError("plug-ins did not subscribe");
    std::vector<int64_t> all;
    for (const auto& d : delays) all.insert(all.end(), d.begin(), d.end());
    if (all.empty()) return state.SkipWithError("no quote reached a plug-in");
    std::sort(all.begin(), all.end());
    state.counters["pushes"] = static_cast<double>(all.size());
    state.counters["median_us"] = all[all.size() / 2] / 1000.0;
    state.counters["p99_us"] = all[std::min(all.size() - 1, all.size() * 99 / 100)] / 1000.0;
    state.counters["dc_subscribed_us"] = subscribed ? costSubscribedNs / subscribed / 1000.0 : 0;
    state.counters["dc_unsubscribed_us"] = other ? costOtherNs / other / 1000.0 : 0;
}
BENCHMARK(BM_QuotesToPluginProcesses)->Arg(1)->Arg(4)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The data-center thread's cost of a quote no plug-in subscribed, with eleven instruments in
// the table.
void BM_QuoteNobodySubscribed(benchmark::State& state) {
    qm::PeerWindow mainWindow([](const qm::PeerMessage&) { return int64_t(0); }, qm::PeerQueue{});
    FakeShell shell(mainWindow.Handle());
    CPlusin::Start(&shell);
    for (int i = 0; i < kSubscribed; ++i) CPlusin::AddQuoteSubscriber(InstrumentId(i), 16 + i, 10);
    std::vector<char> p = QuotePackage(InstrumentId(kSubscribed + 1));
    for (auto _ : state) benchmark::DoNotOptimize(CPlusin::OnBusinessPackage(8132, p.data()));
    CPlusin::Stop();
}
BENCHMARK(BM_QuoteNobodySubscribed)->Unit(benchmark::kNanosecond);

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--plugin-child") return PluginMain(std::atoi(argv[2]), std::atoi(argv[3]));
    ::signal(SIGPIPE, SIG_IGN);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
