#include "terminal/app/ProxySvrSetupRules.h"

namespace {
const char* const kTypes[] = {"", "socks4", "socks5", "http"};
}

int ProxyTypeToItem(const std::string& type) {
    for (int i = 1; i < 4; ++i)
        if (type == kTypes[i]) return i;
    return 0;
}

std::string ProxyItemToType(int item) { return item >= 1 && item <= 3 ? kTypes[item] : ""; }

bool SplitFrontText(const std::string& front, std::string& address, std::string& port) {
    address.clear();
    port.clear();
    const size_t colon = front.rfind(':');
    if (colon == std::string::npos) return false;
    address = front.substr(0, colon);
    port = front.substr(colon + 1);
    return true;
}

std::string JoinFrontText(const std::string& address, const std::string& port) { return address + ":" + port; }

std::vector<int> RowsToDelete(const std::vector<std::pair<int, int>>& blocks, int rowCount) {
    std::set<int> rows;
    for (const auto& b : blocks)
        for (int r = b.first; r <= b.second; ++r)
            if (r >= 0 && r < rowCount) rows.insert(r);
    return std::vector<int>(rows.rbegin(), rows.rend());
}
