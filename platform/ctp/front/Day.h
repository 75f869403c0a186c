// The front's day on the clock: the trading sessions of the data followed on
// qm::Clock with the state notices, the settlement at the day's end and the move
// to the next trading day, the kept statements, and the state kept in a folder.
// Runs on the front's server thread.
#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/ctp/front/Front.h"
#include "platform/ctp/front/Sessions.h"
#include "platform/ctp/front/Settlement.h"

namespace qm::ctpfront {

class FrontCore;


class DayKeeper {
public:
    // Loads the kept statements and, with a state folder, the saved state.
    bool Start(FrontCore& core, const std::string& dataDir, std::string& err);
    // Writes the state a last time.
    void Stop(FrontCore& core);

    void SetStateDir(const std::string& dir) { m_stateDir = dir; }
    // The settlement must fall after the data's last day close and before its first night
    // session's call auction; false with a reason otherwise.
    bool SetSettleTime(FrontCore& core, int secondsOfDay, std::string& err);
    int SettleTime() const { return m_settleAt; }
    // Takes the states the sessions give for the clock's time, silently.
    void SetMode(FrontCore& core, DayMode mode);
    DayMode Mode() const { return m_mode; }

    // Applies what is due by the clock (state changes, settlement) and saves the state.
    void Tick(FrontCore& core);
    // Longest wait of the server loop before the next Tick (-1: none needed).
    int WaitMs() const;
    // Settles the day now and moves to the next trading day; connected clients are
    // disconnected and learn the new day at their next login. False (and the day stays)
    // when the next day's instruments cannot be made, e.g. its year's holidays are unknown.
    bool Settle(FrontCore& core);

    // Before anything goes out to a client: when a counter has passed the numbers the written
    // state reserves, writes the state reserving a block ahead, so that a restart after a kill
    // gives no number twice; likewise when a private notice was made since the state was written,
    // so that a restart numbers its private notices after every one a client may have counted.
    void ReserveNumbers(FrontCore& core);
    // The session id a restart goes on from (0: none kept).
    int SessionIdAhead() const { return m_ahead.sessionId; }

    // An account's statement of a day (empty: the latest); day becomes the statement's day.
    // Empty when no statement of that day is kept.
    std::string Statement(FrontCore& core, int account, std::string& day) const;

private:
    void Schedule(FrontCore& core);
    int64_t SettleMs(FrontCore& core) const;
    // Writes the state when it changed (at most once a second unless forced); false with a reason.
    bool Save(FrontCore& core, bool force, std::string& err);

    DayMode m_mode = DayMode::Manual;
    int m_settleAt = 15 * 3600 + 30 * 60;
    std::string m_unsettled;  // a day whose settlement failed: not tried again by the clock
    Statements m_kept;
    std::vector<StateChange> m_schedule;
    size_t m_next = 0;  // first change of m_schedule not applied
    std::string m_stateDir;
    std::string m_lastSaved;
    int64_t m_lastSaveMs = 0;
    NumberMarks m_ahead;  // the numbers reserved by the state last written
    std::map<int, int> m_savedNotices;  // the private flows' lengths in the state last written
};

} // namespace qm::ctpfront
