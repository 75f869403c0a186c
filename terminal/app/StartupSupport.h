// Plain routines of the start-up: old log files, the CTP flow folder, the option-expiry text.
#pragma once
#include <ctime>
#include <string>
#include <vector>

// Deletes hourly log files ("YYYYMMDDHH.log") of the folder older than six days before today.
void PurgeOldLogs(const std::string& folder, std::time_t now);
// The hourly log names of the folder that PurgeOldLogs deletes.
std::vector<std::string> OldLogFiles(const std::string& folder, std::time_t now);
// The private folder's "flow/", where the CTP libraries keep their flow files, exists (made
// when missing) and is writable; nothing is written beside the program.
bool CheckFlowFilesWritable();

struct ExpiringOption {
    std::string InstrumentID;
    std::string ExpireDate;  // YYYYMMDD
    char ProductClass = 0;
};
// Calendar days from the trading day to the expiry date (both "YYYYMMDD"), negative once the
// expiry has passed; false when either is no date.
bool DaysToExpiry(const std::string& tradingDay, const std::string& expireDate, long long& days);
// "持仓期权合约%s还有%d天到期" lines, one per option instrument expiring on the trading day or
// within maxDays after it (an expired one gets none); at most 10240 bytes with the terminator
// (a line that does not fit is cut). Texts are GBK.
std::string OptionExpiryText(const std::vector<ExpiringOption>& positions, int maxDays, const std::string& tradingDay);
