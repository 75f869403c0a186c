/*
 * Turns the products' session texts into state changes on the wall clock. ParseSessions cuts a
 * text into pairs of seconds of the day, and DaySchedule adds them to the local midnight from
 * DayStartMs, sorts them and derives the auction, trading, break and close times. The functions
 * keep no state between calls. A product whose text does not parse is left out of both the
 * schedule and the bounds, without an error.
 */
#include "platform/ctp/front/Sessions.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace qm::ctpfront {

int ParseTimeOfDay(const std::string& text)
{
    int h = 0, m = 0, s = 0, used = 0;
    // Signs and blanks are refused here because sscanf would accept them, as in "+9:30".
    if (text.empty() || text.find_first_not_of("0123456789:") != std::string::npos)
        return -1;
    // %n reports how many characters were read, and comparing that with the length refuses
    // trailing ones: "09:30:001" stops after 8 of 9.
    if (std::sscanf(text.c_str(), "%2d:%2d:%2d%n", &h, &m, &s, &used) == 3 && used == static_cast<int>(text.size())) {
    } else if (std::sscanf(text.c_str(), "%2d:%2d%n", &h, &m, &used) == 2 && used == static_cast<int>(text.size())) {
        s = 0;
    } else {
        return -1;
    }
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59)
        return -1;
    return h * 3600 + m * 60 + s;
}

std::string FormatTimeOfDay(int seconds)
{
    // The remainder of a negative number is negative in C++, hence the second step: -60 becomes
    // 86340, or 23:59:00.
    seconds = ((seconds % 86400) + 86400) % 86400;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return buf;
}

bool ParseSessions(const std::string& text, std::vector<std::pair<int, int>>& out)
{
    out.clear();
    size_t pos = 0;
    // A trailing ';' leaves an empty last part, which has no dash and makes the whole text
    // malformed.
    while (pos <= text.size() && !text.empty()) {
        size_t semi = text.find(';', pos);
        std::string part = text.substr(pos, semi == std::string::npos ? std::string::npos : semi - pos);
        size_t dash = part.find('-');
        if (dash == std::string::npos)
            return false;
        int a = ParseTimeOfDay(part.substr(0, dash)), b = ParseTimeOfDay(part.substr(dash + 1));
        // An end before the start is allowed, since a night session may run past midnight.
        if (a < 0 || b < 0 || a == b)
            return false;
        out.emplace_back(a, b);
        if (semi == std::string::npos)
            break;
        pos = semi + 1;
    }
    return !out.empty();
}

int64_t DayStartMs(const std::string& day)
{
    long days;
    if (!Calendar::ToDays(day, days))
        return -1;
    // The local zone's offset from localtime_r (mktime rewrites the zone state on every call,
    // which other threads read).
    auto offset = [](time_t t) {
        tm lt{};
        localtime_r(&t, &lt);
        return static_cast<time_t>(lt.tm_gmtoff);
    };
    time_t utc = static_cast<time_t>(days) * 86400;
    // The first pass takes the offset at midnight UTC, which can differ from the one at local
    // midnight when the clocks change in between.
    time_t local = utc - offset(utc);
    local = utc - offset(local);  // the offset in force at local midnight
    return static_cast<int64_t>(local) * 1000;
}

std::string DateOfMs(int64_t wallMs)
{
    time_t t = static_cast<time_t>(wallMs / 1000);
    tm lt{};
    localtime_r(&t, &lt);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday);
    return buf;
}

std::vector<StateChange> DaySchedule(const FrontData& data, const std::string& preDay, const std::string& day)
{
    std::vector<StateChange> out;
    int64_t dayMs = DayStartMs(day), preMs = DayStartMs(preDay);
    long from = 0, to = 0;
    if (dayMs < 0 || preMs < 0 || !Calendar::ToDays(preDay, from) || !Calendar::ToDays(day, to))
        return out;
    // No night session before a trading day that follows a holiday.
    bool night = true;
    // Only the days strictly between the two count. From Friday to Monday these are weekend days
    // and the night session stays; a weekday among them means a holiday.
    for (long d = from + 1; d < to; ++d)
        night = night && Calendar::Weekday(d) >= 6;
    for (const auto& p : data.products) {
        std::vector<std::pair<int, int>> sessions;
        if (!ParseSessions(p.sessions, sessions))
            continue;
        std::vector<std::pair<int64_t, int64_t>> spans;
        for (const auto& s : sessions) {
            if (s.first >= kNightFrom) {
                if (!night)
                    continue;
                // A session of 21:00-02:30 ends at 9000 + 86400 seconds after preDay's midnight.
                // Before a Monday that is Saturday 02:30.
                int64_t end = s.second > s.first ? s.second : s.second + 86400;
                spans.emplace_back(preMs + s.first * 1000LL, preMs + end * 1000LL);
            } else {
                spans.emplace_back(dayMs + s.first * 1000LL, dayMs + s.second * 1000LL);
            }
        }
        // The text may list sessions in another order, but the auction belongs to the earliest
        // span and the close to the latest.
        std::sort(spans.begin(), spans.end());
        if (spans.empty())
            continue;
        // A first session at 21:00 gives '3' at 20:55, '5' at 20:59 and '2' at 21:00.
        out.push_back({spans[0].first - kAuctionLead * 1000LL, p.id, '3'});
        out.push_back({spans[0].first - kAuctionMatch * 1000LL, p.id, '5'});
        for (size_t i = 0; i < spans.size(); ++i) {
            out.push_back({spans[i].first, p.id, '2'});
            out.push_back({spans[i].second, p.id, i + 1 == spans.size() ? '6' : '1'});
        }
    }
    // Stability matters where one session ends as the next begins: the break '1' has to stay ahead
    // of the '2'.
    std::stable_sort(out.begin(), out.end(), [](const StateChange& a, const StateChange& b) { return a.atMs < b.atMs; });
    return out;
}

void SessionBounds(const FrontData& data, int& lastClose, int& firstNight)
{
    lastClose = 0;
    firstNight = -1;
    for (const auto& p : data.products) {
        std::vector<std::pair<int, int>> sessions;
        if (!ParseSessions(p.sessions, sessions))
            continue;
        for (const auto& s : sessions) {
            if (s.first >= kNightFrom)
                firstNight = firstNight < 0 ? s.first : std::min(firstNight, s.first);
            else
                lastClose = std::max(lastClose, s.second);
        }
    }
}

} // namespace qm::ctpfront
