// The product list text of the trading service (operation 130): one line per product of the
// exchange groups, "short name,ProductID,pinyin initials,ProductClass\r\n" (GBK).
#pragma once
#include <string>
#include <vector>

struct ExchangeProductInfoGroup;

// A product without a short name is named by its id, so that every line can be read back.
std::string BuildProductInfoText(const std::vector<ExchangeProductInfoGroup>& groups);
