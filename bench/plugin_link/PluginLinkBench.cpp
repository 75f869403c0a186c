// Round trip of a 4-byte request answered on the host double's GUI thread (median and 99th
// percentile in the counters), and 672-byte pushes per second from one thread to a queue
// endpoint of another process (a fork of this one). Goals: median under 200 us, at least
// 20 000 pushes a second.
#include "platform/desktop/PeerWindows.h"

#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Measures messages between processes in two ways: round trips to a separate host program, and
// one-way pushes to a forked child. Either child reports its window handle through a pipe, and the
// parent then addresses SendPeer to that handle. Process ties the child to the benchmark's scope:
// its destructor kills and reaps it, on early returns too, which matters because the forked sink
// never ends by itself.
struct Process {
    pid_t pid = -1;
    int32_t handle = 0;
    ~Process() {
        // A failed fork leaves -1 here, and kill with -1 would signal every process this user may
        // signal.
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

// Starts the host double and reads its handle.
bool StartHost(Process& p) {
    int out[2];
    if (::pipe(out) != 0) return false;
    p.pid = ::fork();
    if (p.pid == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        const std::string path = std::string(QM_TEST_BIN_DIR) + "/host_double";
        ::execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    FILE* f = ::fdopen(out[0], "r");
    int handle = 0;
    // Blocks until the host prints its line, so "host 57" gives handle 57. If the program cannot
    // be started, the child exits and the read meets end of file; that works only because the
    // parent has closed its own write end.
    const bool ok = f && std::fscanf(f, "host %d", &handle) == 1;
    p.handle = handle;
    return ok && handle > 0;
}

// A forked queue endpoint that only counts.
bool StartSink(Process& p) {
    int out[2];
    if (::pipe(out) != 0) return false;
    p.pid = ::fork();
    if (p.pid == 0) {
        ::close(out[0]);
        // The window is created after the fork, so that its handle belongs to the child.
        qm::PeerWindow sink([](const qm::PeerMessage& m) { return static_cast<int64_t>(m.data.size()); },
                            qm::PeerQueue{});
        const int32_t h = sink.Handle();
        if (::write(out[1], &h, sizeof(h)) != sizeof(h)) ::_exit(1);
        // pause returns after a handled signal, hence the loop; leaving it would destroy sink.
        for (;;) ::pause();
    }
    ::close(out[1]);
    // A child that ends before writing closes the pipe, and the short read counts as a failed
    // start.
    const bool ok = ::read(out[0], &p.handle, sizeof(p.handle)) == sizeof(p.handle);
    ::close(out[0]);
    return ok && p.handle > 0;
}

void BM_RoundTripThroughTheGuiThread(benchmark::State& state) {
    Process host;
    if (!StartHost(host)) {
        state.SkipWithError("host double did not start (needs a display)");
        return;
    }
    std::vector<double> us;
    const int32_t id = 1;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        int64_t result = 0;
        if (qm::SendPeer(host.handle, qm::PEER_WM_COPYDATA, 0, 4, &id, sizeof(id), qm::kPeerSendLimitMs, &result) !=
            qm::PeerSend::Delivered) {
            // SkipWithError does not leave the loop by itself; the return also keeps the code
            // below from indexing an empty vector.
            state.SkipWithError("not delivered");
            return;
        }
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(us.begin(), us.end());
    // With 2000 sorted samples this is index 1000, the upper of the two middle values; the 99th
    // percentile is index 1980, with 19 samples above it.
    state.counters["median_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
}
// The fixed count gives the percentiles the same number of samples on each run.
BENCHMARK(BM_RoundTripThroughTheGuiThread)->Iterations(2000)->Unit(benchmark::kMicrosecond);

void BM_PushesToAQueueEndpoint(benchmark::State& state) {
    Process sink;
    if (!StartSink(sink)) {
        state.SkipWithError("sink did not start");
        return;
    }
    // Four bytes precede the 672 of the payload, 676 in all. The body is built once, outside the
    // timed loop.
    const std::string body(4 + 672, 'q');
    for (auto _ : state) {
        if (qm::SendPeer(sink.handle, qm::PEER_WM_COPYDATA, 0, 0x7003, body.data(),
                         static_cast<uint32_t>(body.size())) != qm::PeerSend::Delivered) {
            state.SkipWithError("not delivered");
            return;
        }
    }
    state.counters["messages_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                          benchmark::Counter::kIsRate);
}
// Part of the work happens in the sink's process, which this process's CPU time leaves out, so
// wall time is used.
BENCHMARK(BM_PushesToAQueueEndpoint)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
