/*
 * Turns the trading-time XML into a two-level table, looks up a product's ranges in it, and maps
 * the two numbers of a board click to an order value and a direction. Loading stores an exchange's
 * own ranges under its id at both levels, and the lookup relies on that key for its fallback. The
 * first entry for a key wins, so a table that is already filled is only added to.
 */
#include "terminal/views/OptionTPriceTimes.h"

#include "terminal/util/MyXML.h"
#include "terminal/util/Tools.h"

namespace OptionTPrice {

namespace {

std::vector<TimeRange> Ranges(const std::string& text)
{
    std::vector<TimeRange> out;
    for (auto& r : SplitRangeList(text.c_str()))
        if (!r.first.empty() && !r.second.empty()) out.push_back(r);
    return out;
}

} // namespace

void LoadTradingTimes(TradingTimeTable& table, const std::string& file)
{
    const std::string name = file.empty() ? std::string("hqData/Sorvane-query.xml") : file;
    CMyXML doc(name.c_str(), !file.empty() && file[0] == '/', false);
    if (!doc.IsValid()) return;
    std::vector<CMyXML> exchanges;
    doc.GetChildNodes(exchanges, "tradingtime_exchange", nullptr, "tradingtimes");
    for (const CMyXML& ex : exchanges) {
        auto attr = ex.GetAttributes().find("Exchange");
        if (attr == ex.GetAttributes().end() || attr->second.empty()) continue;
        const std::string exchange = attr->second;
        const std::vector<TimeRange> own = Ranges(ex.GetContent());
        if (!own.empty() && !table.count(exchange)) table[exchange][exchange] = own;
        auto found = table.find(exchange);
        // No entry here means this exchange has no ranges of its own and none came earlier; its
        // products are then skipped.
        if (found == table.end()) continue;
        std::vector<CMyXML> products;
        ex.GetChildNodes(products, "tradingtime_product", nullptr);
        for (const CMyXML& p : products) {
            auto pa = p.GetAttributes().find("Product");
            if (pa == p.GetAttributes().end() || pa->second.empty()) continue;
            const std::vector<TimeRange> ranges = Ranges(p.GetContent());
            if (ranges.empty()) continue;
            found->second.emplace(pa->second, ranges);
        }
    }
}

const std::vector<TimeRange>* FindTradingTimes(const TradingTimeTable& table, const std::string& exchangeId,
                                               const std::string& productId)
{
    auto ex = table.find(exchangeId);
    if (ex == table.end()) return nullptr;
    auto p = ex->second.find(productId);
    if (p != ex->second.end()) return &p->second;
    // With only the exchange X's own ranges stored, a lookup of product P misses P and returns the
    // ranges under X.
    p = ex->second.find(exchangeId);
    return p != ex->second.end() ? &p->second : nullptr;
}

ClickOrder MapClick(int kind, int flag)
{
    ClickOrder c;
    c.direction = flag != 0 ? '0' : '1';
    // Kind 0 gives 1, kind 2 gives 0 and other kinds give 2: kind 1 with flag 0 becomes value 2,
    // direction '1'.
    c.value = kind == 2 ? 0 : (kind != 0 ? 2 : 1);
    return c;
}

} // namespace OptionTPrice
