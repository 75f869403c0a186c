// ctpfront: the simulated CTP front as a program.
//   ctpfront [--port N] [--host ADDR] [--data DIR] [--quote-rate R]
//            [--flow-control INFLIGHT,PERSECOND] [--error REQUEST=ID]... [--quiet]
//            [--refuse REQUEST=-2|-3]... [--busy REQUEST=TIMES]... [--delay MS]
//            [--unanswered REQUEST]... [--drop-after REQUESTS] [--drop-at HH:MM:SS] [--no-quotes] [--relaxed-flow]
//            [--status INSTRUMENT|PRODUCT|EXCHANGE=STATE]...
//            [--start HH:MM:SS] [--speed N] [--always-open] [--settle-at HH:MM:SS] [--state DIR]
//            [--bulletin BROKER=TEXT]... [--trading-notice SECONDS:BROKER=TEXT]...
//   ctpfront --make-secret SALT   (reads the text from stdin, prints the stored form)
// SIGUSR1 runs the exercise orders still pending, as the exchange does when options expire.
// SIGUSR2 takes every exchange through a short break: the parked orders go in.
// SIGHUP drops every connection now (the clients reconnect by themselves).
// SIGRTMIN sends the --trading-notice notices not sent yet now, whatever their seconds.
// SIGRTMIN+1 starts the quotes that --no-quotes held back.
// SIGRTMIN+2 moves the clock on to --settle-at: the day settles now.
#include <chrono>
#include <cmath>
#include <csignal>
#include <thread>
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
#include "platform/ctp/front/Reopen.h"
#include "platform/ctp/front/Sessions.h"
#include "platform/ctp/front/Sha256.h"
#include "platform/win/Clock.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;
volatile std::sig_atomic_t g_exercise = 0;
volatile std::sig_atomic_t g_reopen = 0;
volatile std::sig_atomic_t g_drop = 0;
volatile std::sig_atomic_t g_noticesNow = 0;
volatile std::sig_atomic_t g_quotesNow = 0;
volatile std::sig_atomic_t g_settleNow = 0;

void OnSignal(int) { g_stop = 1; }
void OnExerciseSignal(int) { g_exercise = 1; }
void OnReopenSignal(int) { g_reopen = 1; }
void OnDropSignal(int) { g_drop = 1; }
void OnNoticeSignal(int) { g_noticesNow = 1; }
void OnQuotesSignal(int) { g_quotesNow = 1; }
void OnSettleSignal(int) { g_settleNow = 1; }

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
                 "                [--unanswered REQUEST]...\n"
                 "                [--drop-after REQUESTS] [--drop-at HH:MM:SS] [--no-quotes] [--relaxed-flow]\n"
                 "                [--status INSTRUMENT|PRODUCT|EXCHANGE=STATE]...\n"
                 "                [--start HH:MM:SS] [--speed N] [--always-open] [--settle-at HH:MM:SS]\n"
                 "                [--state DIR] [--bulletin BROKER=TEXT]...\n"
                 "                [--trading-notice SECONDS:BROKER=TEXT]...\n"
                 "       ctpfront --make-secret SALT < text\n"
                 "SIGUSR1 runs the exercise orders still pending, as when the options expire.\n"
                 "SIGUSR2 takes every exchange through a short break: the parked orders go in.\n"
                 "SIGHUP drops every connection now (as --drop-at does at its time).\n"
                 "SIGRTMIN (kill -RTMIN) sends the --trading-notice notices not sent yet now.\n"
                 "SIGRTMIN+1 (kill -RTMIN+1) starts the quotes that --no-quotes held back.\n"
                 "SIGRTMIN+2 (kill -RTMIN+2) moves the clock on to --settle-at: the day settles now.\n"
                 "The day follows the trading sessions of the data on a clock that starts at --start\n"
                 "(default: the time of day now) inside the data's trading day and runs --speed times\n"
                 "faster; --always-open keeps every instrument in continuous trading instead. The day\n"
                 "settles at --settle-at (default 15:30:00) and the next trading day begins.\n");
    return 2;
}

int BadValue(const char* option, const char* value, const char* want)
{
    std::fprintf(stderr, "ctpfront: bad value \"%s\" for %s: %s\n", value ? value : "", option, want);
    return 2;
}

// Wall time that starts at a given moment and runs speed times faster than the system's;
// steady time stays the system's, so pacing and delays keep their real length.
class SimClock : public qm::IClock {
public:
    SimClock(int64_t startWallMs, double speed) : m_startWall(startWallMs), m_speed(speed), m_startSteady(Real()) {}
    int64_t SteadyMs() const override { return Real(); }
    int64_t WallMs() const override
    {
        return m_startWall + m_jumped.load() +
               static_cast<int64_t>(static_cast<double>(Real() - m_startSteady) * m_speed);
    }
    // Moves the wall time on to wallMs (never back).
    void JumpTo(int64_t wallMs)
    {
        const int64_t now = WallMs();
        if (wallMs > now)
            m_jumped += wallMs - now;
    }

private:
    static int64_t Real()
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    int64_t m_startWall;
    double m_speed;
    int64_t m_startSteady;
    std::atomic<int64_t> m_jumped{0};
};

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
    std::vector<std::pair<std::string, std::string>> bulletins;  // broker, GBK text
    std::vector<std::string> unanswered;
    struct TimedNotice {
        int seconds;
        std::string broker, text;
    };
    std::vector<TimedNotice> timedNotices;  // sent to the broker's investors that long after the start
    int delayMs = 0, dropAfter = 0;
    int dropAt = -1;  // seconds of the day on the front's clock
    bool noQuotes = false;
    int startAt = -1;  // seconds of the day; -1: the time of day now
    double speed = 1;
    bool alwaysOpen = false;
    const char* settleAt = nullptr;
    std::string stateDir;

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
        } else if (a == "--unanswered" && (v = next())) {
            unanswered.push_back(v);
        } else if (a == "--delay" && (v = next())) {
            delayMs = std::atoi(v);
        } else if (a == "--drop-after" && (v = next())) {
            dropAfter = std::atoi(v);
        } else if (a == "--drop-at" && (v = next())) {
            if ((dropAt = qm::ctpfront::ParseTimeOfDay(v)) < 0)
                return BadValue("--drop-at", v, "a time of the day HH:MM:SS");
        } else if (a == "--bulletin" && (v = next())) {
            const std::string b = v;
            const size_t eq = b.find('=');
            if (eq == std::string::npos || eq == 0)
                return BadValue("--bulletin", v, "BROKER=TEXT");
            bulletins.emplace_back(b.substr(0, eq), qm::ctpfront::WireText(b.substr(eq + 1)));
        } else if (a == "--trading-notice" && (v = next())) {
            const char* colon = std::strchr(v, ':');
            std::string broker, text;
            if (!colon || colon == v || !SplitPair(colon + 1, broker, text))
                return BadValue("--trading-notice", v, "SECONDS:BROKER=TEXT");
            timedNotices.push_back({std::atoi(v), broker, qm::ctpfront::WireText(text)});
        } else if (a == "--relaxed-flow") {
            relaxedFlow = true;
        } else if (a == "--no-quotes") {
            noQuotes = true;
        } else if (a == "--start") {
            v = next();
            if (!v || (startAt = qm::ctpfront::ParseTimeOfDay(v)) < 0)
                return BadValue("--start", v, "a time of the day HH:MM:SS (00:00:00 to 23:59:59)");
        } else if (a == "--speed") {
            v = next();
            char* end = nullptr;
            speed = v ? std::strtod(v, &end) : 0;
            if (!v || !end || *end || !std::isfinite(speed) || speed <= 0 || speed > 100000)
                return BadValue("--speed", v, "a number above 0 (at most 100000)");
        } else if (a == "--always-open") {
            alwaysOpen = true;
        } else if (a == "--settle-at") {
            settleAt = next();
            if (!settleAt || qm::ctpfront::ParseTimeOfDay(settleAt) < 0)
                return BadValue("--settle-at", settleAt, "a time of the day HH:MM:SS");
        } else if (a == "--state") {
            v = next();
            if (!v || !*v)
                return BadValue("--state", v, "a folder");
            stateDir = v;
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
    if (!stateDir.empty())
        front.SetStateDir(stateDir);
    if (!front.Start(port, data, &err, host)) {
        std::fprintf(stderr, "ctpfront: %s\n", err.c_str());
        return 2;
    }
    if (settleAt && !front.SetSettleTime(settleAt, &err)) {
        front.Stop();
        return BadValue("--settle-at", settleAt, err.c_str());
    }
    // The clock starts inside the trading day: from the settlement time on, a time of day
    // is the evening before (the previous trading day's date), before it the day itself.
    std::string preDay, day = front.TradingDay(&preDay);
    if (startAt < 0) {
        time_t now = time(nullptr);
        tm lt{};
        localtime_r(&now, &lt);
        startAt = lt.tm_hour * 3600 + lt.tm_min * 60 + lt.tm_sec;
    }
    int64_t startMs = qm::ctpfront::DayStartMs(startAt >= front.SettleTime() ? preDay : day);
    if (startMs < 0) {
        std::fprintf(stderr, "ctpfront: the data's trading day %s (previous %s) is not a date\n", day.c_str(),
                     preDay.c_str());
        front.Stop();
        return 2;
    }
    static SimClock clock(startMs + startAt * 1000LL, speed);
    qm::SetClock(&clock);
    front.SetDayMode(alwaysOpen ? qm::ctpfront::DayMode::AlwaysOpen : qm::ctpfront::DayMode::Sessions);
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
    for (const auto& b : bulletins)
        front.AddBulletin(b.first, b.second);
    for (const auto& u : unanswered)
        if (!front.SetUnanswered(u, true))
            std::fprintf(stderr, "ctpfront: unknown request %s\n", u.c_str());
    front.SetAnswerDelay(delayMs);
    front.DropAfterRequests(dropAfter);
    if (dropAt >= 0)  // today on the front's clock
        front.DropConnectionsAt(qm::ctpfront::DayStartMs(qm::ctpfront::DateOfMs(qm::Clock().WallMs())) +
                                dropAt * 1000LL);
    front.StopQuotes(noQuotes);

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGUSR1, OnExerciseSignal);  // the pending exercise orders run, as at expiry
    std::signal(SIGUSR2, OnReopenSignal);    // a break of every exchange: the parked orders go in
    std::signal(SIGHUP, OnDropSignal);       // every connection dropped now
    std::signal(SIGRTMIN, OnNoticeSignal);   // the timed trading notices go now
    std::signal(SIGRTMIN + 1, OnQuotesSignal);  // the quotes held back start
    std::signal(SIGRTMIN + 2, OnSettleSignal);  // the clock on to the settlement
    std::fprintf(stderr, "ctpfront: serving tcp://%s:%d, trading day %s from %s at %gx (Ctrl-C stops)\n",
                 host.c_str(), front.Port(), day.c_str(), qm::ctpfront::FormatTimeOfDay(startAt).c_str(), speed);
    const auto started = std::chrono::steady_clock::now();
    while (!g_stop) {
        if (g_exercise) {
            g_exercise = 0;
            front.RunPendingExercises();
        }
        if (g_reopen) {
            g_reopen = 0;
            qm::ctpfront::ReopenExchanges(front);
        }
        if (g_drop) {
            g_drop = 0;
            front.DropConnections();
        }
        if (g_quotesNow) {
            g_quotesNow = 0;
            front.StopQuotes(false);
            std::fprintf(stderr, "ctpfront: quotes started\n");
        }
        if (g_settleNow) {
            g_settleNow = 0;
            clock.JumpTo(qm::ctpfront::DayStartMs(front.TradingDay()) + front.SettleTime() * 1000LL);
            front.Poke();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(timedNotices.empty() ? 200 : 100));
        // Cleared only when seen set: a signal between the read and the clear is not lost.
        bool noticesNow = false;
        if (g_noticesNow) {
            g_noticesNow = 0;
            noticesNow = true;
        }
        const auto elapsed = std::chrono::steady_clock::now() - started;
        for (auto it = timedNotices.begin(); it != timedNotices.end();) {
            if (!noticesNow && elapsed < std::chrono::seconds(it->seconds)) {
                ++it;
                continue;
            }
            if (!front.SendTradingNotice(it->broker, "", it->text))
                std::fprintf(stderr, "ctpfront: no investor of broker %s for the trading notice\n", it->broker.c_str());
            it = timedNotices.erase(it);
        }
    }
    front.Stop();
    qm::SetClock(nullptr);
    return 0;
}
