#include "platform/ctp/front/Exchanges.h"

#include <cstring>

#include "platform/ctp/front/Engine.h"
#include "platform/ctp/front/Errors.h"

namespace qm::ctpfront {

namespace {

// True when the exchange is named in a space-separated list ("*": every exchange).
bool Names(const char* list, const std::string& exchange)
{
    if (std::strcmp(list, "*") == 0)
        return true;
    std::string l = std::string(" ") + list + " ";
    return l.find(" " + exchange + " ") != std::string::npos;
}

bool In(const char* set, char c) { return c != 0 && std::strchr(set, c) != nullptr; }

struct SequenceRow {
    const char* exchanges;
    Scenario scenario;
    std::vector<NoticeStep> steps;
};

// The first row naming the exchange and the scenario holds; "*" rows last.
const std::vector<SequenceRow>& Sequences()
{
    static const std::vector<SequenceRow> rows = {
        // DCE reports '3' first; when the last lot trades CTP makes up the all-traded notice
        // itself and does not send its state again.
        {"DCE GFEX", Scenario::FillsAtOnce, {{'N', '3', '3', "未成交"}, {'N', '0', '3', "全部成交"}, {'T', 0, 0, nullptr}}},
        {"DCE GFEX", Scenario::FillsLater, {{'N', 'F', '3', nullptr}, {'T', 0, 0, nullptr}}},
        {"DCE GFEX", Scenario::FakPart,
         {{'N', '3', '3', "未成交"}, {'N', '1', '3', "部分成交"}, {'T', 0, 0, nullptr}, {'N', '5', '3', "已撤单"}}},
        {"CZCE", Scenario::FakPart,
         {{'N', '3', '3', "未成交"},
          {'R', 0, 0, nullptr},
          {'N', '1', '3', "部分成交"},
          {'T', 0, 0, nullptr},
          {'N', '5', '3', "已撤单"}}},
        {"CZCE", Scenario::FillsAtOnce,
         {{'N', '3', '3', "未成交"}, {'R', 0, 0, nullptr}, {'N', '0', '3', "全部成交"}, {'T', 0, 0, nullptr}}},
        // SHFE and INE, and where nothing else is known.
        {"*", Scenario::Rests, {{'N', '3', '3', "未成交"}}},
        {"*", Scenario::FillsAtOnce, {{'R', 0, 0, nullptr}, {'N', '0', '0', "全部成交报单已提交"}, {'T', 0, 0, nullptr}}},
        {"*", Scenario::PartRests,
         {{'N', '3', '3', "未成交"}, {'R', 0, 0, nullptr}, {'N', '1', '3', "部分成交"}, {'T', 0, 0, nullptr}}},
        {"*", Scenario::FakPart, {{'N', '5', '3', "已撤单"}, {'R', 0, 0, nullptr}, {'T', 0, 0, nullptr}}},
        {"*", Scenario::FakNone, {{'N', '5', '0', "已撤单报单已提交"}}},
        {"*", Scenario::FillsLater, {{'R', 0, 0, nullptr}, {'N', 'F', '3', nullptr}, {'T', 0, 0, nullptr}}},
    };
    return rows;
}

// Order types an exchange takes: each row a price type, time and volume conditions and
// contingent conditions that go together.
struct TypeRow {
    const char* exchanges;
    const char* priceTypes;
    const char* timeConditions;
    const char* volumeConditions;
    const char* contingents;
};

const TypeRow kTypes[] = {
    {"SHFE INE", "2", "3", "1", "1"},          // limit, good for the day
    {"SHFE INE", "2", "1", "123", "1"},        // FAK (any or minimum volume), FOK
    {"DCE GFEX", "2", "3", "1", "123"},        // limit; stop-loss and take-profit held by the exchange
    {"DCE GFEX", "2", "2", "1", "1"},          // good for the section
    {"DCE GFEX", "2", "1", "123", "1"},        // FAK, FOK
    {"DCE GFEX", "1", "1", "123", "123"},      // market, immediate or cancel; market stop orders
    {"CZCE", "2", "3", "1", "1"},
    {"CZCE", "2", "1", "123", "1"},
    {"CZCE", "1", "13", "13", "1"},            // market
    {"CFFEX", "2", "3", "1", "1"},
    {"CFFEX", "2", "1", "123", "1"},
    {"CFFEX", "3G", "13", "1", "1"},           // best price, five levels: IOC, or GFD as a limit order
};

enum class Why { Type, AboveUpper, BelowLower, Volume, State };

struct TextRow {
    const char* exchanges;
    Why why;
    const char* text;  // UTF-8, after "已撤单报单被拒绝<exchange>:"
};

const TextRow kTexts[] = {
    {"DCE GFEX", Why::State, "该合约当前是连续交易暂停"},
    {"*", Why::Type, "不被支持的报单类型"},
    {"*", Why::AboveUpper, "价格超过涨停板"},
    {"*", Why::BelowLower, "价格跌破跌停板"},
    {"*", Why::Volume, "报单数量超过最大下单量"},
    {"*", Why::State, "当前状态禁止此项操作"},
};

std::string Refusal(const std::string& exchange, Why why)
{
    for (const auto& t : kTexts)
        if (t.why == why && Names(t.exchanges, exchange))
            return std::string(Gbk("已撤单报单被拒绝")) + exchange + ":" + std::string(Gbk(t.text));
    return std::string(Gbk("已撤单报单被拒绝")) + exchange;
}

bool Takes(const std::string& exchange, const OrderInput& in)
{
    // A condition held by CTP goes to the exchange as a plain order when it fires.
    char contingent = HeldByFront(in.contingent) ? '1' : in.contingent;
    for (const auto& r : kTypes)
        if (Names(r.exchanges, exchange) && In(r.priceTypes, in.priceType) && In(r.timeConditions, in.timeCondition) &&
            In(r.volumeConditions, in.volumeCondition) && In(r.contingents, contingent))
            return true;
    return false;
}

} // namespace

const std::vector<NoticeStep>& NoticeSequence(const std::string& exchange, Scenario scenario)
{
    for (const auto& r : Sequences())
        if (r.scenario == scenario && Names(r.exchanges, exchange))
            return r.steps;
    static const std::vector<NoticeStep> none;
    return none;
}

bool MarketLike(const OrderInput& in)
{
    return in.priceType == '1' || ((in.priceType == '3' || in.priceType == 'G') && in.timeCondition == '1');
}

bool HeldByFront(char c) { return (c >= '5' && c <= '9') || (c >= 'A' && c <= 'F') || c == 'H'; }

bool HeldByExchange(char c) { return c == '2' || c == '3'; }

std::string ExchangeRefusal(const Instrument& ins, const Product& p, const OrderInput& in, char state)
{
    const std::string& ex = ins.exchange;
    if (!Takes(ex, in))
        return Refusal(ex, Why::Type);
    bool market = in.priceType != '2';
    int most = market ? p.maxMarketVolume : p.maxLimitVolume;
    if (most > 0 && in.volume > most)
        return Refusal(ex, Why::Volume);
    if (!market && ins.leg1.empty() && ins.upper > ins.lower) {
        double eps = p.tick * 1e-6;
        if (in.limitPrice > ins.upper + eps)
            return Refusal(ex, Why::AboveUpper);
        if (in.limitPrice < ins.lower - eps)
            return Refusal(ex, Why::BelowLower);
    }
    // Continuous trading takes every order, the call auction good-for-day ones only.
    if (state != '2' && !(state == '3' && in.timeCondition == '3'))
        return Refusal(ex, Why::State);
    return {};
}

} // namespace qm::ctpfront
