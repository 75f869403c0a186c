// The server list of "ServerParam.xml" as the current service keeps it: the server groups with
// their fronts, broker id and remembered account, the proxy settings, the version text and the
// group chosen last.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ServerGroup {
    std::vector<std::string> Trading;     // trading front addresses
    std::vector<std::string> MarketData;  // market-data front addresses
    std::string BrokerID;
    std::string InvestorID;  // the account remembered for the group
    std::string Name;
    int32_t CTPSimulate = 0;  // 1: a simulation group
    // Place of the group's own Server element among the Server elements of the file it was
    // read from; -1 for a group added in memory. Its account is written back only there.
    int32_t FileIndex = -1;
    ServerGroup() = default;
};

struct ServerParamData {
    std::vector<ServerGroup> groups;
    std::string UniServer;
    std::string VersionStr;
    int32_t language = 2;
    int32_t current = 0;
    std::string ProxyType;
    std::string ProxyAddr;
    std::string ProxyPort;
    std::string ProxyUser;
    std::string ProxyPwd;

    // The group of the current index, or null when the index is outside the list.
    const ServerGroup* CurrentGroup() const {
        if (current < 0 || current >= static_cast<int32_t>(groups.size())) return nullptr;
        return &groups[static_cast<size_t>(current)];
    }
};
