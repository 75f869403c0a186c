// The proxy and server-group setup without its window: the proxy type items, the front text
// split at its last colon, and the rows a set of selected grid blocks covers.
#pragma once
#include <set>
#include <string>
#include <utility>
#include <vector>

// Item of the proxy type choice: "socks4" 1, "socks5" 2, "http" 3 (exact, case-sensitive),
// anything else 0.
int ProxyTypeToItem(const std::string& type);
// The stored type of a choice item: empty for item 0 and anything unknown.
std::string ProxyItemToType(int item);

// "address:port" split at the last colon; false (both empty) when there is no colon.
bool SplitFrontText(const std::string& front, std::string& address, std::string& port);
std::string JoinFrontText(const std::string& address, const std::string& port);

// Every row from each block's top to its bottom, once, highest first; rows outside
// [0, rowCount) are left out.
std::vector<int> RowsToDelete(const std::vector<std::pair<int, int>>& blocks, int rowCount);
