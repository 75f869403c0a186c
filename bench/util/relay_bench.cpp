// Loopback throughput and round-trip latency: straight to an echo server, through the relay in
// direct mode, and through the relay and tinyproxy (CONNECT).
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <memory>
#include <string>
#include <thread>

#include "terminal/util/TcpPortMap.h"
#include "tests/util/SocketTestKit.h"

using namespace qmtest;

namespace {

enum Route { kDirect = 0, kRelay = 1, kRelayViaProxy = 2 };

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
    }
    return -1;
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
    char msg[64] = {0}, back[64];
    for (auto _ : state) {
        WriteAll(fd, msg, sizeof msg);
        if (!ReadExactly(fd, back, sizeof back)) {
            state.SkipWithError("round trip failed");
            break;
        }
    }
    CloseFd(fd);
}

} // namespace

BENCHMARK(BM_Throughput)->ArgName("route")->Arg(kDirect)->Arg(kRelay)->Arg(kRelayViaProxy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RoundTrip)->ArgName("route")->Arg(kDirect)->Arg(kRelay)->Arg(kRelayViaProxy)->Unit(benchmark::kMicrosecond)->UseRealTime();

BENCHMARK_MAIN();
