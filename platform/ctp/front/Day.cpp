/*
 * Follows the simulated trading day on the clock: session states are applied when due, the day is
 * settled, the next one begins, and the result is kept in a single state file. Start loads
 * statements and saved state and leaves the mode manual, so SetMode has to follow for the sessions
 * to run. Tick works through m_schedule from m_next up to the settlement time, then calls Settle,
 * which builds the next day's schedule. ReserveNumbers writes counters ahead of their use, and
 * Stop replaces that reserve with the exact counters.
 */
#include "platform/ctp/front/Day.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <limits>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/ctp/front/FrontCore.h"
#include "platform/win/Clock.h"

namespace qm::ctpfront {

namespace {

constexpr const char* kStateFile = "front.state";
// Numbers of each counter reserved by one write of the state.
constexpr int kNumbersAhead = 1000;

// False when the file cannot be opened, which Start takes as "no state yet". An empty file gives
// true and an empty text.
bool ReadFile(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::stringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

// Names starting with a dot are left out, which also drops "." and "..". A missing folder gives an
// empty list, and the order is whatever readdir returns.
std::vector<std::string> DirNames(const std::string& dir)
{
    std::vector<std::string> out;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.')
                out.push_back(e->d_name);
        closedir(d);
    }
    return out;
}

// Writes through a temporary file and a rename, readable by the user only.
bool WriteWhole(const std::string& path, const std::string& text, std::string& err)
{
    // The temporary file lies in the same folder, so the rename stays within one file system and
    // swaps old for new in one step.
    std::string tmp = path + ".tmp";
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        err = "cannot write " + tmp + ": " + std::strerror(errno);
        return false;
    }
    size_t done = 0;
    // write may take only part of the text, so the loop goes on from done; an interrupted call is
    // simply repeated.
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            err = "cannot write " + tmp + ": " + std::strerror(errno);
            close(fd);
            unlink(tmp.c_str());
            return false;
        }
        done += static_cast<size_t>(n);
    }
    // The data is flushed before the rename, so the final name does not come to point at unwritten
    // content. close stands left of && so that it runs even after a failed fsync.
    bool ok = fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (!ok || rename(tmp.c_str(), path.c_str()) != 0) {
        err = "cannot replace " + path + ": " + std::strerror(errno);
        unlink(tmp.c_str());
        return false;
    }
    return true;
}

} // namespace

bool DayKeeper::Start(FrontCore& core, const std::string& dataDir, std::string& err)
{
    // A second Start must not see the previous run's statements, schedule or marks. The state
    // folder and settlement time are set separately and stay.
    m_mode = DayMode::Manual;
    m_schedule.clear();
    m_next = 0;
    m_kept.clear();
    m_lastSaved.clear();
    m_unsettled.clear();
    m_ahead = NumberMarks();
    m_savedNotices.clear();
    std::string base = dataDir.empty() ? std::string(".") : dataDir;
    Engine& e = core.GetEngine();
    // Unreadable sessions stop the start here, before SetMode can build a schedule from them.
    for (const auto& p : e.Data().products) {
        std::vector<std::pair<int, int>> sessions;
        if (!ParseSessions(p.sessions, sessions)) {
            err = "products.csv: product " + p.id + ": bad trading sessions \"" + p.sessions + "\"";
            return false;
        }
    }
    // Past statements shipped as statements/<investor>/<day>.txt; the previous day's from the data.
    const auto& accounts = e.Accounts();
    // Only names of the form <day>.txt with a valid date count: "20250102.txt.bak" yields the day
    // 20250102 but fails the name comparison. The folder is named by investor alone while the key
    // also holds the broker, so equal investor ids under two brokers read the same files.
    for (const auto& a : accounts) {
        std::string dir = base + "/statements/" + a.data.investor;
        for (const auto& name : DirNames(dir)) {
            std::string day = name.substr(0, name.find('.'));
            std::string text;
            long n;
            if (name == day + ".txt" && Calendar::ToDays(day, n) && ReadFile(dir + "/" + name, text))
                m_kept[day][StatementKey(a.data.broker, a.data.investor)] = text;
        }
    }
    // Runs after the files are read, so the opening statement replaces a shipped one for the
    // previous trading day.
    for (size_t i = 0; i < accounts.size(); ++i)
        m_kept[e.Data().preTradingDay][StatementKey(accounts[i].data.broker, accounts[i].data.investor)] =
            EngineDay::OpeningStatement(e, static_cast<int>(i));
    if (m_stateDir.empty())
        return true;
    // The result is not checked: the folder may exist already, and one that cannot be made shows
    // up when the first Save fails to write.
    mkdir(m_stateDir.c_str(), 0700);
    std::string path = m_stateDir + "/" + kStateFile, text;
    if (!ReadFile(path, text)) {
        core.Log("no state in %s yet: the day starts from the data", m_stateDir.c_str());
        return Save(core, true, err);  // a folder that cannot keep the state stops the start
    }
    std::string why;
    Statements kept;
    if (!EngineDay::Load(e, core.GetDesk(), kept, text, why, &m_ahead)) {
        err = "state " + path + " refused: " + why;
        return false;
    }
    // Merged entry by entry: a saved statement replaces the one from the data folder, and
    // statements the state does not hold stay.
    for (auto& day : kept)
        for (auto& kv : day.second)
            m_kept[day.first][kv.first] = kv.second;
    // With the text just read as the last one saved, Save writes nothing until the state differs
    // from the file.
    m_lastSaved = text;
    m_savedNotices = core.GetDesk().privateNotices;
    core.Log("state of trading day %s read from %s", e.Data().tradingDay.c_str(), path.c_str());
    return true;
}

// Puts the exact next numbers in place of the reserved ones. With 1042 next and 2000 reserved, a
// restart goes on from 1042 and leaves no gap.
void DayKeeper::Stop(FrontCore& core)
{
    // Nothing goes out any more: a restart goes on from the counters.
    m_ahead = EngineDay::NextNumbers(core.GetEngine(), core.GetDesk(), core.PeekSessionId());
    std::string err;
    if (!Save(core, true, err))
        core.Log("%s", err.c_str());
}

bool DayKeeper::SetSettleTime(FrontCore& core, int secondsOfDay, std::string& err)
{
    // Both limits are excluded. firstNight stays -1 when no product has a night session, and the
    // upper limit is then midnight, 86400 seconds.
    int lastClose = 0, firstNight = -1;
    SessionBounds(core.GetEngine().Data(), lastClose, firstNight);
    int latest = firstNight >= 0 ? firstNight - kAuctionLead : 24 * 3600;
    if (secondsOfDay <= lastClose || secondsOfDay >= latest) {
        err = "the settlement time must fall after the day's last close (" + FormatTimeOfDay(lastClose) +
              ") and before the night session's call auction (" + FormatTimeOfDay(latest) + ")";
        return false;
    }
    m_settleAt = secondsOfDay;
    Schedule(core);
    return true;
}

// Counted from the start of the trading day itself, not of the evening before it: the default
// 15:30 is 55800 seconds, so 55800000 ms later.
int64_t DayKeeper::SettleMs(FrontCore& core) const
{
    return DayStartMs(core.GetEngine().Data().tradingDay) + m_settleAt * 1000LL;
}

// The schedule spans from the previous trading day because a night session on that evening already
// belongs to the new one. In the other modes it is empty, which leaves Tick nothing but the
// settlement.
void DayKeeper::Schedule(FrontCore& core)
{
    const FrontData& d = core.GetEngine().Data();
    m_schedule = m_mode == DayMode::Sessions ? DaySchedule(d, d.preTradingDay, d.tradingDay)
                                             : std::vector<StateChange>();
    m_next = 0;
}

void DayKeeper::SetMode(FrontCore& core, DayMode mode)
{
    m_mode = mode;
    Schedule(core);
    Engine& e = core.GetEngine();
    int64_t now = qm::Clock().WallMs();
    if (mode != DayMode::Sessions)
        return;
    // The state of every product at the clock's time, without notices.
    std::map<std::string, char> state;
    // Products start at '0', and later changes overwrite earlier ones, so each ends with its
    // latest state due by now. m_next stops at the first change still ahead, where Tick takes
    // over.
    for (const auto& p : e.Data().products)
        state[p.id] = '0';
    for (; m_next < m_schedule.size() && m_schedule[m_next].atMs <= now; ++m_next)
        state[m_schedule[m_next].product] = m_schedule[m_next].state;
    for (const auto& ins : e.Data().instruments)
        e.SetStatus(ins.id, state[ins.productId]);
}

// 100 ms keeps clock-driven changes punctual. In manual mode only saving is left, so the wait
// matches Save's one-second interval, or has no limit without a folder.
int DayKeeper::WaitMs() const
{
    if (m_mode != DayMode::Manual)
        return 100;
    return m_stateDir.empty() ? -1 : 1000;
}

void DayKeeper::Tick(FrontCore& core)
{
    if (m_mode != DayMode::Manual) {
        int64_t now = qm::Clock().WallMs();
        // Bounded: a clock far ahead settles at most a year of days.
        for (int guard = 0; guard < 100000; ++guard) {
            int64_t settleMs = SettleMs(core);
            // A change due exactly at the settlement time or later is not applied: the settlement
            // wins the tie, and Settle then replaces the schedule.
            bool change = m_next < m_schedule.size() && m_schedule[m_next].atMs < settleMs;
            int64_t due = change ? m_schedule[m_next].atMs : settleMs;
            if (due > now)
                break;
            if (!change) {
                // The first test keeps Settle from being called again on each Tick for a day that
                // already failed. After a success the loop goes on with the new day, which may be
                // due as well.
                if (m_unsettled == core.GetEngine().Data().tradingDay || !Settle(core))
                    break;  // the day stays; the reason is logged once
                continue;
            }
            const StateChange& c = m_schedule[m_next++];
            // Measured from the midnight of the change's own date, because night changes fall on
            // an earlier date than the trading day: 21:00 gives 75600.
            int second = static_cast<int>((c.atMs - DayStartMs(DateOfMs(c.atMs))) / 1000);
            core.SetInstrumentStatus(c.product, c.state, FormatTimeOfDay(second));  // the time it was due
            // The state notice has gone out by now, so clients learn of the open before they see
            // the trades of the orders collected in the auction.
            std::vector<EngineEvent> events;
            if (c.state == '2')
                EngineDay::MatchCollected(core.GetEngine(), c.product, events);
            else if (c.state == '1' || c.state == '6')
                EngineDay::EndSection(core.GetEngine(), c.product, events);
            core.Publish(events);
        }
    }
    std::string err;
    if (!Save(core, false, err))
        core.Log("%s", err.c_str());
}

// Order matters: pending exercises change positions, so they run first; the statements are stored
// under the old day; the desk is cleared before NewTradingDay, and the schedule is rebuilt from
// the new dates. A direct call tries again even when m_unsettled holds the day.
bool DayKeeper::Settle(FrontCore& core)
{
    Engine& e = core.GetEngine();
    // A copy, because the engine's trading day changes in EngineDay::Settle while the old one is
    // still needed as key and in the log.
    std::string day = e.Data().tradingDay;
    std::string next = e.Data().calendar.NextTradingDay(day);
    // Exercise orders still pending run before the day is settled.
    std::set<std::string> exercised;
    // The ids are collected first, so the walk over execOrders is finished before RunExercises
    // works on them, and the set runs each option once.
    for (const auto& x : core.GetDesk().execOrders)
        if (x.rec.ExecResult == CtpExecResult::NotExecuted)
            exercised.insert(Get(x.rec.InstrumentID));
    for (const auto& option : exercised)
        core.RunExercises(option);
    std::vector<std::string> statements;
    std::string err;
    if (!EngineDay::Settle(e, next, statements, err)) {
        m_unsettled = day;
        std::fprintf(stderr, "ctpfront: trading day %s cannot be settled: %s\n", day.c_str(), err.c_str());
        return false;
    }
    for (size_t i = 0; i < statements.size(); ++i) {
        const AccountData& a = e.Accounts()[i].data;
        m_kept[day][StatementKey(a.broker, a.investor)] = statements[i];
    }
    core.GetDesk().execOrders.clear();
    // Parked orders and cancels sent or deleted belong to the settled day; those not sent wait
    // for the next open.
    auto settled = [](const auto& p) { return p.rec.Status != CtpParkedOrderStatus::NotSent; };
    auto& parked = core.GetDesk().parked;
    parked.erase(std::remove_if(parked.begin(), parked.end(), settled), parked.end());
    auto& actions = core.GetDesk().parkedActions;
    actions.erase(std::remove_if(actions.begin(), actions.end(), settled), actions.end());
    core.NewTradingDay();
    core.Log("trading day %s settled; trading day %s begins", day.c_str(), next.c_str());
    Schedule(core);
    if (m_mode == DayMode::Sessions)
        for (const auto& ins : e.Data().instruments)
            e.SetStatus(ins.id, '0');
    // A failed write is only logged: the engine has already moved on, so the settlement still
    // counts as done.
    if (!Save(core, true, err))
        core.Log("%s", err.c_str());
    return true;
}

// Walks the days from the newest, as YYYYMMDD keys sort by date. With day empty, days without a
// statement for this account are passed over; with day given, only that day is looked at. day
// stays unchanged when nothing is found.
std::string DayKeeper::Statement(FrontCore& core, int account, std::string& day) const
{
    const AccountData& a = core.GetEngine().Accounts()[static_cast<size_t>(account)].data;
    std::string key = StatementKey(a.broker, a.investor);
    for (auto it = m_kept.rbegin(); it != m_kept.rend(); ++it) {
        if (!day.empty() && it->first != day)
            continue;
        auto s = it->second.find(key);
        if (s != it->second.end()) {
            day = it->first;
            return s->second;
        }
        if (!day.empty())
            break;
    }
    return std::string();
}

// True may also mean that nothing was written, because the second is not over or the text is
// unchanged. force lifts the interval but not the comparison of texts.
bool DayKeeper::Save(FrontCore& core, bool force, std::string& err)
{
    if (m_stateDir.empty())
        return true;
    int64_t now = qm::SteadyMs();
    if (!force && now - m_lastSaveMs < 1000)
        return true;
    // Set before the write, so a failing folder is also tried only once a second. m_lastSaved
    // changes only after a successful write, which keeps the next attempt from being skipped.
    m_lastSaveMs = now;
    std::string text = EngineDay::Save(core.GetEngine(), core.GetDesk(), m_kept, &m_ahead);
    if (text != m_lastSaved) {
        if (!WriteWhole(m_stateDir + "/" + kStateFile, text, err))
            return false;
        m_lastSaved = text;
    }
    m_savedNotices = core.GetDesk().privateNotices;
    return true;
}

void DayKeeper::ReserveNumbers(FrontCore& core)
{
    if (m_stateDir.empty())
        return;
    const NumberMarks now = EngineDay::NextNumbers(core.GetEngine(), core.GetDesk(), core.PeekSessionId());
    int NumberMarks::* const counters[] = {&NumberMarks::sysId,    &NumberMarks::tradeId,
                                                 &NumberMarks::seq,      &NumberMarks::conditionId,
                                                 &NumberMarks::parkedId, &NumberMarks::execId,
                                                 &NumberMarks::plateSerial, &NumberMarks::sessionId};
    // The marks are where a restart goes on, so a next number equal to its mark is still covered.
    bool covered = true;
    for (auto c : counters)
        covered = covered && now.*c <= m_ahead.*c;
    // A client counts the private notices it was given: the state holds their exact number
    // (none can be reserved ahead), so that a restart numbers its notices after them.
    if (covered && core.GetDesk().privateNotices == m_savedNotices)
        return;
    // Once one counter passes its mark, all are moved: a next number of 1001 gives a mark of 2001.
    // The sum is taken in 64 bits and capped at the int maximum, and a mark is not lowered.
    // m_ahead has to change before Save, which writes it.
    const NumberMarks before = m_ahead;
    if (!covered)
        for (auto c : counters)
            m_ahead.*c = static_cast<int>(std::min<int64_t>(
                std::numeric_limits<int>::max(), std::max<int64_t>(m_ahead.*c, int64_t{now.*c} + kNumbersAhead)));
    std::string err;
    if (!Save(core, true, err)) {
        m_ahead = before;  // not written: tried again before the next bytes go out
        core.Log("%s", err.c_str());
    }
}

} // namespace qm::ctpfront
