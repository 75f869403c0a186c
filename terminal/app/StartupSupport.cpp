#include "terminal/app/StartupSupport.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "terminal/config/ProgramPaths.h"

std::vector<std::string> OldLogFiles(const std::string& folder, std::time_t now) {
    std::vector<std::string> out;
    std::time_t before = now - 6 * 86400;
    std::tm t{};
    localtime_r(&before, &t);
    const long long limit = (t.tm_year + 1900) * 1000000LL + (t.tm_mon + 1) * 10000LL + t.tm_mday * 100LL;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return out;
    while (dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name.size() != 14 || name.compare(10, 4, ".log") != 0) continue;
        struct stat st;
        if (::stat((folder + "/" + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (!std::isdigit(static_cast<unsigned char>(name[0])) || !std::isdigit(static_cast<unsigned char>(name[9])))
            continue;
        if (std::atoll(name.c_str()) < limit) out.push_back(name);
    }
    ::closedir(dir);
    return out;
}

void PurgeOldLogs(const std::string& folder, std::time_t now) {
    std::vector<std::string> names = OldLogFiles(folder, now);
    for (auto it = names.rbegin(); it != names.rend(); ++it) ::unlink((folder + "/" + *it).c_str());
}

bool CheckFlowFilesWritable() {
    // The CTP libraries keep their flow files below the private folder's "flow/", one folder per
    // account and side, made at the login: the root of those folders must be ours to write into.
    const std::string dir = MakePrivateSubDir("flow");
    return !dir.empty() && ::access(dir.c_str(), W_OK | X_OK) == 0;
}

namespace {

// Days since 1970-01-01 of a "YYYYMMDD" date; false for anything else.
bool DayNumber(const std::string& date, long long& days) {
    if (date.size() < 8) return false;
    for (size_t i = 0; i < 8; ++i)
        if (!std::isdigit(static_cast<unsigned char>(date[i]))) return false;
    long long y = std::atoi(date.substr(0, 4).c_str());
    const int m = std::atoi(date.substr(4, 2).c_str());
    const int d = std::atoi(date.substr(6, 2).c_str());
    if (m < 1 || m > 12 || d < 1 || d > 31) return false;
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    days = era * 146097 + doe - 719468;
    return true;
}

} // namespace

bool DaysToExpiry(const std::string& tradingDay, const std::string& expireDate, long long& days) {
    long long from = 0, to = 0;
    if (!DayNumber(tradingDay, from) || !DayNumber(expireDate, to)) return false;
    days = to - from;
    return true;
}

std::string OptionExpiryText(const std::vector<ExpiringOption>& positions, int maxDays, const std::string& tradingDay) {
    constexpr size_t kCapacity = 10240;
    std::string text;
    std::set<std::string> seen;
    for (const ExpiringOption& p : positions) {
        if (!seen.insert(p.InstrumentID).second) continue;
        if (p.ProductClass != '2' && p.ProductClass != '6') continue;
        long long days = 0;
        // An option whose expiry has passed has no days left to tell.
        if (!DaysToExpiry(tradingDay, p.ExpireDate, days) || days < 0 || days > maxDays) continue;
        // 持仓期权合约%s还有%d天到期 in GBK
        char line[512];
        std::snprintf(line, sizeof(line),
                      "\xB3\xD6\xB2\xD6\xC6\xDA\xC8\xA8\xBA\xCF\xD4\xBC%s\xBB\xB9\xD3\xD0%d\xCC\xEC\xB5\xBD\xC6\xDA\n",
                      p.InstrumentID.c_str(), static_cast<int>(days));
        const size_t room = kCapacity - 1 - text.size();
        text.append(line, std::min(room, std::strlen(line)));
        if (text.size() >= kCapacity - 1) break;
    }
    return text;
}
