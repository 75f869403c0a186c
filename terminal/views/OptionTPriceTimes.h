// The trading-time table of the option board host, and how a board click becomes an order.
#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

using TimeRange = std::pair<std::string, std::string>;  // (from, to), e.g. ("09:00", "10:15")

// Exchange id -> (product id, or the exchange id for the exchange's own ranges) -> ranges.
using TradingTimeTable = std::map<std::string, std::map<std::string, std::vector<TimeRange>>>;

namespace OptionTPrice {

// Reads "hqData/Sorvane-query.xml" below the program's folder (or the given file). A missing,
// empty or malformed file leaves the table empty; ranges without both ends are dropped.
void LoadTradingTimes(TradingTimeTable& table, const std::string& file = std::string());

// The ranges of a product: its own, else the exchange's; null when neither is known.
const std::vector<TimeRange>* FindTradingTimes(const TradingTimeTable& table, const std::string& exchangeId,
                                               const std::string& productId);

// A board click as the host hands it on: value 1 single click, 2 double click (0: a chart cell,
// no order), and the direction '0' buy for a bid-price cell, '1' sell otherwise.
struct ClickOrder {
    int value = 0;
    char direction = '1';
};
ClickOrder MapClick(int kind, int flag);

} // namespace OptionTPrice
