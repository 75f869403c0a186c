// ctpfront: the simulated CTP front as a program.
//   ctpfront [--port N] [--host ADDR] [--data DIR] [--quote-rate R]
//            [--flow-control INFLIGHT,PERSECOND] [--error REQUEST=ID]... [--quiet]
//            [--refuse REQUEST=-2|-3]... [--busy REQUEST=TIMES]... [--delay MS]
//            [--drop-after REQUESTS] [--drop-at HH:MM:SS] [--no-quotes] [--relaxed-flow]
//            [--status INSTRUMENT|PRODUCT|EXCHANGE=STATE]...
//   ctpfront --make-secret SALT   (reads the text from stdin, prints the stored form)
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/ctp/front/Data.h"
#include "platform/ctp/front/Errors.h"
#include "platform/ctp/front/Front.h"
#include "platform/ctp/front/Sha256.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) { g_stop = 1; }

std::string BesideProgram(const std::string& name)
{
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return name;
    std::string exe(buf, static_cast<size_t>(n));
    size_t slash = exe.rfind('/');
    return slash == std::string::npos ? name : exe.substr(0, slash + 1) + name;
}

int Usage()
{
    std::fprintf(stderr,
                 "usage: ctpfront [--port N] [--host ADDR] [--data DIR] [--quote-rate R]\n"
                 "                [--flow-control INFLIGHT,PERSECOND] [--error REQUEST=ID]... [--quiet]\n"
                 "                [--refuse REQUEST=-2|-3]... [--busy REQUEST=TIMES]... [--delay MS]\n"
                 "                [--drop-after REQUESTS] [--drop-at HH:MM:SS] [--no-quotes] [--relaxed-flow]\n"
                 "                [--status INSTRUMENT|PRODUCT|EXCHANGE=STATE]...\n"
                 "       ctpfront --make-secret SALT < text\n");
    return 2;
}

// "NAME=VALUE" into its two parts.
bool SplitPair(const char* v, std::string& name, std::string& value)
{
    const char* eq = std::strchr(v, '=');
    if (!eq || eq == v || !eq[1])
        return false;
    name.assign(v, eq);
    value = eq + 1;
    return true;
}

// Today's local HH:MM:SS as wall milliseconds; -1 when malformed.
int64_t TodayAt(const char* text)
{
    int h = 0, m = 0, sec = 0;
    char extra = 0;
    if (std::sscanf(text, "%d:%d:%d%c", &h, &m, &sec, &extra) != 3 || h < 0 || h > 23 || m < 0 || m > 59 || sec < 0 ||
        sec > 59)
        return -1;
    time_t now = time(nullptr);
    tm lt{};
    localtime_r(&now, &lt);
    lt.tm_hour = h;
    lt.tm_min = m;
    lt.tm_sec = sec;
    return static_cast<int64_t>(mktime(&lt)) * 1000;
}

} // namespace

int main(int argc, char** argv)
{
    int port = 41205;
    std::string host = "127.0.0.1";
    std::string data = BesideProgram("ctpdata");
    double rate = 2;
    bool quiet = false;
    int maxInFlight = -1, maxPerSecond = -1;  // -1: the front's default
    bool relaxedFlow = false;
    std::vector<std::pair<std::string, int>> errors, refusals, busy;
    std::vector<std::pair<std::string, char>> statuses;
    int delayMs = 0, dropAfter = 0;
    int64_t dropAt = 0;
    bool noQuotes = false;

    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--make-secret") {
            if (!(v = next()))
                return Usage();
            std::string text;
            std::getline(std::cin, text);
            std::printf("%s\n", qm::ctpfront::MakeSecret(v, text).c_str());
            return 0;
        } else if (a == "--quiet") {
            quiet = true;
        } else if (a == "--port" && (v = next())) {
            port = std::atoi(v);
        } else if (a == "--host" && (v = next())) {
            host = v;
        } else if (a == "--data" && (v = next())) {
            data = v;
        } else if (a == "--quote-rate" && (v = next())) {
            rate = std::atof(v);
        } else if (a == "--flow-control" && (v = next())) {
            if (std::sscanf(v, "%d,%d", &maxInFlight, &maxPerSecond) != 2 || maxInFlight < 0 || maxPerSecond < 0)
                return Usage();
        } else if (a == "--error" && (v = next())) {
            const char* eq = std::strchr(v, '=');
            if (!eq)
                return Usage();
            errors.emplace_back(std::string(v, eq), std::atoi(eq + 1));
        } else if ((a == "--refuse" || a == "--busy" || a == "--status") && (v = next())) {
            std::string name, value;
            if (!SplitPair(v, name, value))
                return Usage();
            if (a == "--status") {
                if (value.size() != 1)
                    return Usage();
                statuses.emplace_back(name, value[0]);
            } else {
                (a == "--refuse" ? refusals : busy).emplace_back(name, std::atoi(value.c_str()));
            }
        } else if (a == "--delay" && (v = next())) {
            delayMs = std::atoi(v);
        } else if (a == "--drop-after" && (v = next())) {
            dropAfter = std::atoi(v);
        } else if (a == "--drop-at" && (v = next())) {
            if ((dropAt = TodayAt(v)) < 0)
                return Usage();
        } else if (a == "--relaxed-flow") {
            relaxedFlow = true;
        } else if (a == "--no-quotes") {
            noQuotes = true;
        } else {
            return Usage();
        }
    }

    std::string err;
    {
        // A broken data folder is bad input, as a bad switch is.
        qm::ctpfront::FrontData check;
        if (!qm::ctpfront::LoadFrontData(data, check, err) || !qm::ctpfront::LoadErrorTable(data, err)) {
            std::fprintf(stderr, "ctpfront: %s\n", err.c_str());
            return 2;
        }
    }
    qm::ctpfront::Front front;
    front.SetVerbose(!quiet);
    if (!front.Start(port, data, &err, host)) {
        std::fprintf(stderr, "ctpfront: %s\n", err.c_str());
        return 1;
    }
    front.SetQuoteRate(rate);
    if (relaxedFlow)
        front.RelaxFlowControl(true);
    if (maxInFlight >= 0)
        front.SetFlowControl(maxInFlight, maxPerSecond);
    for (const auto& e : errors)
        if (!front.SetErrorAnswer(e.first, e.second))
            std::fprintf(stderr, "ctpfront: unknown request %s\n", e.first.c_str());
    for (const auto& r : refusals)
        if (!front.SetRefusal(r.first, r.second))
            std::fprintf(stderr, "ctpfront: cannot refuse %s with %d\n", r.first.c_str(), r.second);
    for (const auto& b : busy)
        if (!front.SetBusyAnswers(b.first, b.second))
            std::fprintf(stderr, "ctpfront: unknown request %s\n", b.first.c_str());
    for (const auto& st : statuses)
        if (!front.SetInstrumentStatus(st.first, st.second))
            std::fprintf(stderr, "ctpfront: no instrument, product or exchange %s (or state %c)\n", st.first.c_str(),
                         st.second);
    front.SetAnswerDelay(delayMs);
    front.DropAfterRequests(dropAfter);
    front.DropConnectionsAt(dropAt);
    front.StopQuotes(noQuotes);

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::fprintf(stderr, "ctpfront: serving tcp://%s:%d (Ctrl-C stops)\n", host.c_str(), front.Port());
    while (!g_stop)
        pause();
    front.Stop();
    return 0;
}
