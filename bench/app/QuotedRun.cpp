/*
 * Brings a front and a terminal to a steady logged-in state and reads figures about them from
 * outside. LogInQuoted edits the data files, starts both programs, logs in and waits for the
 * front's log to fall quiet; QuotedInstruments replays that same log. The remaining functions
 * parse /proc for a process id and keep nothing between calls, so a caller measures a span by
 * subtracting two readings.
 */
#include "bench/app/QuotedRun.h"

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <set>
#include <sstream>

#include "tests/app/RoadSupport.h"
#include "tests/app/XDriver.h"

namespace qmbench {

namespace {

using namespace std::chrono_literals;

// The first group of the quotation window, the one the main window opens on, made 20 long.
const char kFirstGroupEnd[] = "<Instrument id=\"ru2509\"/>";
// Begins with the very entry it replaces, so the edit adds 13 instruments and drops none.
const char kFirstGroupTo20[] =
    "<Instrument id=\"ru2509\"/><Instrument id=\"m2509\"/><Instrument id=\"y2509\"/><Instrument id=\"p2509\"/>"
    "<Instrument id=\"i2509\"/><Instrument id=\"c2509\"/><Instrument id=\"jd2509\"/><Instrument id=\"l2509\"/>"
    "<Instrument id=\"pp2509\"/><Instrument id=\"v2509\"/><Instrument id=\"SR509\"/><Instrument id=\"CF509\"/>"
    "<Instrument id=\"TA509\"/><Instrument id=\"MA509\"/>";

} // namespace

std::string LogInQuoted(ProgramRun& run, const QuotedSetup& setup) {
    if (setup.twentyInFirstGroup) run.Edit("InstrumentGroup.xml", kFirstGroupEnd, kFirstGroupTo20);
    run.Edit("syscfg.xml", "LogonVerify=\"1\"", "LogonVerify=\"0\"");
    if (!run.StartFront({"--quote-rate", setup.quoteRate}) || !run.StartTerminal())
        return "the front or the terminal did not start";
    if (LogInToMainWindow(run) == 0) return "the main window did not appear";
    std::string seen;
    auto quietSince = std::chrono::steady_clock::now();
    xdrive::WaitUntil(
        [&] {
            const std::string log = run.Read("front.err");
            const auto now = std::chrono::steady_clock::now();
            // Only a changed number of query lines restarts the 3 s; other log lines, such as
            // subscriptions, do not. With the last query seen at 10 s, the wait ends at about 13
            // s.
            if (Count(log, "] query ") != Count(seen, "] query ")) quietSince = now;
            seen = log;
            return now - quietSince >= 3s;
        },
        120s);
    return "";
}

size_t QuotedInstruments(const ProgramRun& run) {
    std::set<std::string> quoted;
    std::istringstream log(run.Read("front.err"));
    for (std::string line; std::getline(log, line);) {
        const size_t at = line.find("] ");
        if (at == std::string::npos) continue;
        std::istringstream words(line.substr(at + 2));
        std::string verb, id;
        words >> verb >> id;
        // Replaying in log order leaves the current state: subscribing twice counts once, and a
        // later unsubscribe removes the id.
        if (verb == "subscribe") quoted.insert(id);
        if (verb == "unsubscribe") quoted.erase(id);
    }
    return quoted.size();
}

double CpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    // The fields after the command name, which sits in parentheses and may hold spaces.
    const size_t close = line.rfind(')');
    if (close == std::string::npos) return -1;
    // Skips the parenthesis and the space after it, so the first word read is field 3 of the stat
    // line.
    std::istringstream rest(line.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    // Both fields are in clock ticks: at 100 ticks a second, 250 user and 50 system ticks give 3.0
    // s.
    return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

long Wakeups(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = ::opendir(tasks.c_str());
    if (!dir) return -1;
    long total = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        // A thread that ended since the directory was read fails to open here and adds nothing.
        std::ifstream in(tasks + "/" + entry->d_name + "/status");
        for (std::string line; std::getline(in, line);)
            if (line.compare(0, 24, "voluntary_ctxt_switches:") == 0) total += std::atol(line.c_str() + 24);
    }
    ::closedir(dir);
    return total;
}

Resident ResidentOf(pid_t pid) {
    Resident r;
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps");
    // Carried from a mapping's header to the Rss line below it.
    enum { kHeap, kAnon, kFile } kind = kAnon;
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
        const size_t colon = line.find(':');
        // In an attribute line such as "Rss: 12 kB" the colon comes before the first space; in a
        // header the space after the address range comes first.
        if (colon != std::string::npos && line.find(' ') > colon) {
            if (line.compare(0, 4, "Rss:") != 0) continue;
            const long kb = std::atol(line.c_str() + 4);
            r.total += kb;
            (kind == kHeap ? r.heap : kind == kFile ? r.file : r.anon) += kb;
            continue;
        }
        // A mapping's header: range, permissions, offset, device, inode, then its name.
        std::istringstream words(line);
        std::string range, perms, offset, dev, inode, name;
        words >> range >> perms >> offset >> dev >> inode;
        std::getline(words, name);
        const size_t start = name.find_first_not_of(' ');
        name = start == std::string::npos ? "" : name.substr(start);
        // Names like [stack], and mappings without a name, fall to the anonymous kind.
        kind = name == "[heap]" ? kHeap : (!name.empty() && name[0] == '/' && inode != "0") ? kFile : kAnon;
    }
    return r;
}

} // namespace qmbench
