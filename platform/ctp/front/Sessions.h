// The trading sessions of a trading day on the clock: when each product's call
// auction, continuous trading, breaks and close begin.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/ctp/front/Data.h"

namespace qm::ctpfront {

// "HH:MM:SS" (or "HH:MM") as seconds of the day; -1 when malformed or out of range.
int ParseTimeOfDay(const std::string& text);
// "HH:MM:SS" of seconds of the day.
std::string FormatTimeOfDay(int seconds);

// "21:00-23:00;09:00-10:15;..." as (start, end) seconds of the day; false when malformed.
bool ParseSessions(const std::string& text, std::vector<std::pair<int, int>>& out);
// A session starting at or after this time of day belongs to the night before the trading day.
constexpr int kNightFrom = 18 * 3600;
// The call auction takes orders this long before a trading day's first session,
// and matches them in its last minute.
constexpr int kAuctionLead = 5 * 60;
constexpr int kAuctionMatch = 60;

// Local midnight of a "YYYYMMDD" day in wall milliseconds; -1 for a bad date.
int64_t DayStartMs(const std::string& day);
// The "YYYYMMDD" local date of wall milliseconds.
std::string DateOfMs(int64_t wallMs);

struct StateChange {
    int64_t atMs = 0;     // wall time
    std::string product;  // product id
    char state = '2';
};

// A trading day's state changes of every product in time order: the night sessions on the
// evening of preDay (none when a holiday of the data's calendar lies between the two days),
// the day sessions on day.
std::vector<StateChange> DaySchedule(const FrontData& data, const std::string& preDay, const std::string& day);
// Latest end of a day session and earliest start of a night session over all products
// (seconds of the day; the night start is -1 when no product has one).
void SessionBounds(const FrontData& data, int& lastClose, int& firstNight);

} // namespace qm::ctpfront
