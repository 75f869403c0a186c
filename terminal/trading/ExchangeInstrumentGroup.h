#pragma once
// The instruments of one exchange, as the service hands them to the windows.

#include <string>
#include <utility>
#include <vector>

struct ExchangeInstrumentGroup {
    std::string ExchangeID;  // the service's answer holds the exchange's display name here
    std::vector<std::pair<std::string, std::string>> Items;  // InstrumentID, InstrumentName
};
