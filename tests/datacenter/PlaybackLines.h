// The line the playback windows show for a recorded entry:
// "<n>: hh:mm:ss.000:<BID name>\t<account>", the local time of day of the recording.
#pragma once
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

#include "terminal/trading/BusinessData.h"

namespace qmtest {

inline std::string PlaybackLine(int n, int64_t seconds, int32_t bid, const std::string& account) {
    const time_t t = static_cast<time_t>(seconds);
    struct tm tm;
    localtime_r(&t, &tm);
    char line[128];
    std::snprintf(line, sizeof line, "%d: %02d:%02d:%02d.000:%s\t%s", n, tm.tm_hour, tm.tm_min, tm.tm_sec,
                  GetBIDName(bid), account.c_str());
    return line;
}

}  // namespace qmtest
