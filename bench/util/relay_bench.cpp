// Loopback throughput and round-trip latency: straight to an echo server, through the relay in
// direct mode, through the relay and tinyproxy (CONNECT), and through tinyproxy alone (the
// proxy's own share of the proxied route). Side by side, the relay against direct also with every
// thread on one processor: the ratio of the work alone, without wake-ups on other processors.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <sched.h>
#include <unistd.h>

#include "terminal/util/TcpPortMap.h"
#include "tests/util/SocketTestKit.h"

using namespace qmtest;

namespace {

enum Route { kDirect = 0, kRelay = 1, kRelayViaProxy = 2, kProxyOnly = 3, kRouteCount = 4 };

struct Setup {
    EchoServer echo;
    EchoServer proxiedEcho; // a mapping per front: the proxied route has its own
    std::unique_ptr<TinyProxy> proxy;
    PortMapInfo direct, viaProxy;

    Setup()
    {
        const uint32_t lo = htonl(INADDR_LOOPBACK);
        CTcpPortMap* relay = CTcpPortMap::GetInstance();
        direct.Mode = 0;
        direct.TargetAddr = SockAddr(lo, echo.Port());
        relay->AddMap(direct);
        relay->OnApiStarted(direct.TargetAddr);
        proxy = std::make_unique<TinyProxy>(proxiedEcho.Port());
        if (proxy->Running()) {
            viaProxy.Mode = 1;
            viaProxy.TargetAddr = SockAddr(lo, proxiedEcho.Port());
            viaProxy.ProxyAddr = SockAddr(lo, proxy->Port());
            if (relay->AddMap(viaProxy))
                relay->OnApiStarted(viaProxy.TargetAddr);
        }
    }
};

Setup& Env()
{
    static Setup s;
    return s;
}

int Open(Route route)
{
    Setup& env = Env();
    switch (route) {
    case kDirect:
        return ConnectLoopback(env.echo.Port());
    case kRelay:
        return ConnectLoopback(env.direct.LocalAddr.Port);
    case kRelayViaProxy: {
        const int fd = env.viaProxy.LocalAddr.Port ? ConnectLoopback(env.viaProxy.LocalAddr.Port) : -1;
        // One round trip opens the tunnel: bytes sent before the proxy's answer are bounded.
        char b = 0;
        if (fd >= 0 && !(WriteAll(fd, &b, 1) && ReadExactly(fd, &b, 1))) {
            CloseFd(fd);
            return -1;
        }
        return fd;
    }
    case kProxyOnly: {
        if (!env.proxy || !env.proxy->Running())
            return -1;
        const int fd = ConnectLoopback(env.proxy->Port());
        char line[64];
        std::snprintf(line, sizeof line, "CONNECT 127.0.0.1:%u HTTP/1.0\r\n\r\n",
                      static_cast<unsigned>(env.proxiedEcho.Port()));
        std::string header;
        if (fd >= 0 && !(WriteAll(fd, line, std::strlen(line)) && ReadHeader(fd, &header) &&
                         header.compare(0, 5, "HTTP/") == 0 && header.find(" 200") != std::string::npos)) {
            CloseFd(fd);
            return -1;
        }
        return fd;
    }
    default:
        break;
    }
    return -1;
}

// One 64-byte order frame out and its echo back.
bool RoundTrip(int fd)
{
    char msg[64] = {0}, back[64];
    return WriteAll(fd, msg, sizeof msg) && ReadExactly(fd, back, sizeof back);
}

void BM_Throughput(benchmark::State& state)
{
    const int fd = Open(static_cast<Route>(state.range(0)));
    if (fd < 0) {
        state.SkipWithError("no connection");
        return;
    }
    const std::string chunk = Pattern(4 << 20, 1);
    std::string back(chunk.size(), '\0');
    for (auto _ : state) {
        bool ok = false;
        std::thread reader([&] { ok = ReadExactly(fd, &back[0], back.size()); });
        WriteAll(fd, chunk.data(), chunk.size());
        reader.join();
        if (!ok) {
            state.SkipWithError("transfer failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(chunk.size()));
    CloseFd(fd);
}

void BM_RoundTrip(benchmark::State& state)
{
    const int fd = Open(static_cast<Route>(state.range(0)));
    if (fd < 0) {
        state.SkipWithError("no connection");
        return;
    }
    for (auto _ : state) {
        if (!RoundTrip(fd)) {
            state.SkipWithError("round trip failed");
            break;
        }
    }
    CloseFd(fd);
}

// Every thread of this process on one processor while it lives, then back on the processors
// they had: wake-ups that stay on the waker's processor, so that what is left of the relay's cost
// is its own work.
class OneProcessor {
public:
    OneProcessor()
    {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu() < 0 ? 0 : sched_getcpu(), &one);
        DIR* tasks = opendir("/proc/self/task");
        while (dirent* e = tasks ? readdir(tasks) : nullptr) {
            const pid_t tid = static_cast<pid_t>(std::atoi(e->d_name));
            cpu_set_t had;
            if (tid <= 0 || sched_getaffinity(tid, sizeof had, &had) != 0)
                continue;
            if (sched_setaffinity(tid, sizeof one, &one) == 0)
                m_had.push_back({tid, had});
        }
        if (tasks)
            closedir(tasks);
    }
    ~OneProcessor()
    {
        for (auto& t : m_had)
            sched_setaffinity(t.first, sizeof t.second, &t.second);
    }

private:
    std::vector<std::pair<pid_t, cpu_set_t>> m_had;
};

// The routes in turn within each iteration, so that every route sees the same load; counters give
// each route's median round trip (µs) and its ratio to the direct one (…_x), the proxied route
// also against tinyproxy alone. With argument 1, the direct and relayed routes only, all of this
// process's threads (the echo servers' and the relay's) on one processor.
void BM_RoundTripSideBySide(benchmark::State& state)
{
    const bool oneProcessor = state.range(0) != 0;
    int fds[kRouteCount];
    for (int r = 0; r < kRouteCount; ++r)
        fds[r] = !oneProcessor || r == kDirect || r == kRelay ? Open(static_cast<Route>(r)) : -1;
    std::vector<double> us[kRouteCount];
    std::unique_ptr<OneProcessor> pinned;
    if (oneProcessor)
        pinned = std::make_unique<OneProcessor>();
    bool failed = fds[kDirect] < 0 || fds[kRelay] < 0;
    for (auto _ : state) {
        if (failed)
            break;
        for (int r = 0; r < kRouteCount; ++r) {
            if (fds[r] < 0)
                continue;
            const auto t0 = std::chrono::steady_clock::now();
            if (!RoundTrip(fds[r])) {
                failed = true;
                break;
            }
            us[r].push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        }
    }
    pinned.reset();
    for (int fd : fds)
        CloseFd(fd);
    if (failed) {
        state.SkipWithError("no connection or round trip failed");
        return;
    }
    auto quantile = [](std::vector<double>& v, double q) {
        if (v.empty())
            return 0.0;
        const size_t k = std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())));
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
        return v[k];
    };
    double med[kRouteCount];
    for (int r = 0; r < kRouteCount; ++r)
        med[r] = quantile(us[r], 0.5);
    state.counters["direct_p99_us"] = quantile(us[kDirect], 0.99);
    state.counters["relay_p99_us"] = quantile(us[kRelay], 0.99);
    state.counters["direct_us"] = med[kDirect];
    state.counters["relay_us"] = med[kRelay];
    state.counters["relay_x"] = med[kRelay] / med[kDirect];
    if (med[kRelayViaProxy] > 0 && med[kProxyOnly] > 0) {
        state.counters["proxied_us"] = med[kRelayViaProxy];
        state.counters["proxy_only_us"] = med[kProxyOnly];
        state.counters["proxied_x"] = med[kRelayViaProxy] / med[kDirect];
        state.counters["proxied_vs_proxy_x"] = med[kRelayViaProxy] / med[kProxyOnly];
    }
}

} // namespace

BENCHMARK(BM_Throughput)->ArgName("route")->Arg(kDirect)->Arg(kRelay)->Arg(kRelayViaProxy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RoundTrip)->ArgName("route")->Arg(kDirect)->Arg(kRelay)->Arg(kRelayViaProxy)->Arg(kProxyOnly)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_RoundTripSideBySide)->ArgName("one_processor")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

BENCHMARK_MAIN();
