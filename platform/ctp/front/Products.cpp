/*
 * Builds the list of instruments for one trading day out of the product table. StartTradingDay
 * checks the date and has GenerateInstruments walk the products in table order, handing each to
 * the builder for its class. The builders share one output vector: futures are written into it,
 * and options and combinations read their underlying contracts back from it. A futures product
 * therefore has to stand before the products built on it, or those find no contracts. Failures
 * come back as false with a reason in err, and the front's data is replaced after the whole list
 * has been made.
 */
#include "platform/ctp/front/Products.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

namespace qm::ctpfront {

namespace {

constexpr double kRate = 0.015;  // the rate option prices are discounted at

// GBK words of option names.
const char kCallWord[] = "\xBF\xB4\xD5\xC7";  // 看涨
const char kPutWord[] = "\xBF\xB4\xB5\xF8";   // 看跌

// Months are held as one running count so that adding or subtracting crosses year ends without
// special cases. September 2025 is 2025 * 12 + 8 = 24308, which gives back year 24308 / 12 = 2025
// and month 24308 % 12 + 1 = 9.
struct Month {
    int index;  // year * 12 + month - 1
    int Year() const { return index / 12; }
    int Number() const { return index % 12 + 1; }
};

Month MonthOf(long days)
{
    std::string d = Calendar::FromDays(days);
    return Month{std::atoi(d.substr(0, 4).c_str()) * 12 + std::atoi(d.substr(4, 2).c_str()) - 1};
}

// Bit 0 stands for January, so a product listing January, May and September has the mask 1 + 16 +
// 256 = 273. The month must be 1 to 12.
bool Listed(unsigned months, int month) { return (months >> (month - 1)) & 1u; }

// "2850", "76000", "2.5": a strike as an instrument id writes it.
std::string NumberText(double v)
{
    char buf[32];
    // Ten significant digits hide floating-point residue and %g drops trailing zeros, so a strike
    // computed as 2.5000000000000004 still gives "2.5". Ids are matched as text, so one strike
    // must have one spelling.
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

// September 2025 gives "509" after the product id on CZCE and "2509" elsewhere. ListMonths looks
// less than 120 months ahead, so the one-digit year cannot give two contracts of a list the same
// id.
std::string FuturesId(const Product& p, Month m)
{
    char buf[32];
    // CZCE writes the year with one digit: SR509.
    if (p.exchange == "CZCE")
        std::snprintf(buf, sizeof buf, "%d%02d", m.Year() % 10, m.Number());
    else
        std::snprintf(buf, sizeof buf, "%02d%02d", m.Year() % 100, m.Number());
    return p.id + buf;
}

// An empty strike gives the common prefix of one side's ids, which is how PriorStrikes searches
// for them.
std::string OptionId(const std::string& exchange, const std::string& underlying, bool call, const std::string& strike)
{
    // DCE: m2509-C-2850; CZCE and SHFE: SR509C5700, cu2508C76000.
    if (exchange == "DCE")
        return underlying + (call ? "-C-" : "-P-") + strike;
    return underlying + (call ? "C" : "P") + strike;
}

bool Fail(std::string& err, const std::string& what)
{
    err = what;
    return false;
}

// The contract months a futures product lists on day `today`, with their last trading days.
bool ListMonths(const Product& p, const Calendar& cal, long today, std::vector<std::pair<Month, long>>& out,
                std::string& err)
{
    // Both windows are counted from the first month still trading, not from today's month. With
    // two near months, two far contracts and the months 3, 6, 9 and 12 listed over a horizon of
    // 12, a start in September gives September and October as near months, then December and
    // March.
    const Month now = MonthOf(today);
    int first = -1, far = 0;
    const int span = std::max(p.horizonMonths, p.nearMonths);
    for (int off = 0; off < 120; ++off) {
        Month m{now.index + off};
        bool inSet = Listed(p.listedMonths, m.Number());
        if (first >= 0 && m.index - first >= span)
            break;
        // Without near months the count has to start at a listed month. With them, whichever month
        // has not yet expired can start it.
        if (first < 0 && !inSet && p.nearMonths == 0)
            continue;
        long last = cal.RuleDay(p.lastDay, m.Year(), m.Number());
        if (last < 0)
            return Fail(err, "product " + p.id + ": the last-trading-day rule gives no day in " +
                                 std::to_string(m.Year()) + "-" + std::to_string(m.Number()));
        // The test is strict, so a contract is still listed on its last trading day.
        if (last < today)
            continue;
        if (first < 0)
            first = m.index;
        int rel = m.index - first;
        if (rel < p.nearMonths) {
            out.emplace_back(m, last);
        } else if (inSet && rel < p.horizonMonths && (p.farContracts == 0 || far < p.farContracts)) {
            out.emplace_back(m, last);
            ++far;
        }
    }
    return true;
}

// The day a contract month was listed: after the last trading day of the month a horizon earlier.
std::string OpenDate(const Product& p, const Calendar& cal, Month m, long today)
{
    // A horizon below 12 months still looks back a full year.
    Month back{m.index - std::max(p.horizonMonths, 12)};
    long prev = cal.RuleDay(p.lastDay, back.Year(), back.Number());
    // If the rule gives no day for the earlier month, today stands in for the open date. The
    // minimum below also keeps a computed date from falling after today.
    long open = prev < 0 ? today : cal.NextTradingDay(prev);
    return Calendar::FromDays(std::min(open, today));
}

// Works in two passes, because a contract without a price may borrow from a later month. The first
// pass builds the contracts and notes each one's prior price at the same index, null where there
// is none; the second fills in prices and limits and appends to out.
bool AddFutures(const std::vector<Product>& products, size_t pi, const Calendar& cal, long today,
                const PriorPrices& prior, std::vector<Instrument>& out, std::string& err)
{
    const Product& p = products[pi];
    std::vector<std::pair<Month, long>> months;
    if (!ListMonths(p, cal, today, months, err))
        return false;
    std::vector<Instrument> list;
    std::vector<const PriorPrice*> priced;
    for (const auto& [m, last] : months) {
        Instrument ins;
        ins.id = FuturesId(p, m);
        ins.exchange = p.exchange;
        ins.productId = p.id;
        char yymm[8];
        std::snprintf(yymm, sizeof yymm, "%02d%02d", m.Year() % 100, m.Number());
        ins.name = p.name + yymm;
        ins.deliveryYear = m.Year();
        ins.deliveryMonth = m.Number();
        ins.openDate = OpenDate(p, cal, m, today);
        ins.expireDate = Calendar::FromDays(last);
        ins.product = static_cast<int>(pi);
        auto it = prior.find(ins.id);
        // The comparison allows a millionth of a tick, since decimal ticks such as 0.2 are not
        // exact in binary. A settlement of 3850.5 with that tick is 0.1 away from the nearest
        // multiple and is refused.
        if (it != prior.end() && std::fabs(RoundToTick(it->second.settle, p.tick) - it->second.settle) > p.tick * 1e-6)
            return Fail(err, "prices.csv: the settlement price of " + ins.id + " is not a multiple of its tick " +
                                 NumberText(p.tick));
        priced.push_back(it == prior.end() ? nullptr : &it->second);
        list.push_back(ins);
    }
    for (size_t i = 0; i < list.size(); ++i) {
        // A contract listed anew starts from its nearest priced neighbour (the earlier on a tie).
        const PriorPrice* own = priced[i];
        const PriorPrice* from = own;
        // The distance grows by one each round and the earlier month is tried first. If just the
        // contracts at 0 and 4 have prices, the one at 2 takes its price from 0.
        for (size_t d = 1; !from && d < list.size(); ++d) {
            if (i >= d && priced[i - d])
                from = priced[i - d];
            else if (i + d < list.size() && priced[i + d])
                from = priced[i + d];
        }
        // The search reaches every contract in the list, so this happens when none of them has a
        // price.
        if (!from)
            return Fail(err, "prices.csv: no price for any contract of product " + p.id);
        Instrument& ins = list[i];
        ins.preSettle = from->settle;
        ins.preClose = own ? own->close : from->settle;
        ins.preOpenInterest = own ? own->openInterest : 0;
        // With a pre-settlement of 5703, a ratio of 0.07 and a tick of 1, the raw width 399.21
        // becomes 399 and the limits are 6102 and 5304.
        double width = LimitWidth(ins.preSettle, p.limitRatio, p.tick);
        ins.upper = RoundToTick(ins.preSettle + width, p.tick);
        ins.lower = RoundToTick(ins.preSettle - width, p.tick);
        out.push_back(ins);
    }
    return true;
}

// The strikes prior names for the options on one underlying.
void PriorStrikes(const PriorPrices& prior, const std::string& exchange, const std::string& underlying,
                  std::set<double>& strikes)
{
    // Calls and puts feed the same set, so a strike that prior names on one side is listed on
    // both.
    for (bool call : {true, false}) {
        std::string prefix = OptionId(exchange, underlying, call, "");
        // The map is sorted by id, so ids sharing a prefix stand together from lower_bound on and
        // the walk can stop at the first mismatch.
        for (auto it = prior.lower_bound(prefix); it != prior.end() && it->first.compare(0, prefix.size(), prefix) == 0;
             ++it) {
            const std::string rest = it->first.substr(prefix.size());
            char* end = nullptr;
            double k = std::strtod(rest.c_str(), &end);
            // The strike must print back to the same text. "5700.0" is passed over, because the id
            // generated for 5700 would not match its entry in prior.
            if (!rest.empty() && end && *end == '\0' && k > 0 && NumberText(k) == rest)
                strikes.insert(k);
        }
    }
}

// Each series hangs on a futures contract already in out and takes its pre-settlement, limit width
// and open date from there. Settlement prices come from the model even where prior has an entry
// for the option.
bool AddOptions(const std::vector<Product>& products, size_t pi, const Calendar& cal, long today,
                const PriorPrices& prior, std::vector<Instrument>& out, std::string& err)
{
    const Product& o = products[pi];
    auto under = std::find_if(products.begin(), products.end(),
                              [&](const Product& x) { return x.id == o.underlying && x.productClass == '1'; });
    if (under == products.end())
        return Fail(err, "product " + o.id + ": no futures product " + o.underlying);
    const Product& u = *under;
    // These are copies because the loop below appends to out, which may move its elements and
    // leave references dangling.
    std::vector<Instrument> futures;
    for (const Instrument& f : out)
        if (f.productId == u.id && Listed(o.listedMonths, f.deliveryMonth))
            futures.push_back(f);
    int series = 0;
    for (const Instrument& f : futures) {
        long last = cal.RuleDay(o.lastDay, f.deliveryYear, f.deliveryMonth);
        if (last < 0)
            return Fail(err, "product " + o.id + ": the last-trading-day rule gives no day for " + f.id);
        // Options can expire before their underlying, so a listed future may have no series left.
        // Such a month does not use up a place in the count below.
        if (last < today)
            continue;
        // Here farContracts is the number of series, and 0 lists none, unlike for futures.
        if (series++ >= o.farContracts)
            break;
        std::set<double> strikes;
        // The centre strike is the multiple of the step nearest to the underlying's price. For
        // 5730 with a step of 100 and two strikes each side it is 5700, giving 5500 to 5900;
        // strikes at or below zero are dropped.
        double atm = std::round(f.preSettle / o.strikeStep) * o.strikeStep;
        for (int k = -o.strikesEachSide; k <= o.strikesEachSide; ++k)
            if (atm + k * o.strikeStep > 0)
                strikes.insert(atm + k * o.strikeStep);
        PriorStrikes(prior, o.exchange, f.id, strikes);
        // Options move as far in a day as their underlying does.
        const double width = f.upper - f.preSettle;
        // Today is counted in, so the last trading day prices with 1/365 of a year instead of zero
        // time.
        const double years = static_cast<double>(last - today + 1) / 365.0;
        for (double k : strikes) {
            const std::string strike = NumberText(k);
            for (bool call : {true, false}) {
                Instrument ins;
                ins.id = OptionId(o.exchange, f.id, call, strike);
                ins.exchange = o.exchange;
                ins.productId = o.id;
                ins.name = u.name + f.id.substr(u.id.size()) + (call ? kCallWord : kPutWord) + strike;
                ins.deliveryYear = f.deliveryYear;
                ins.deliveryMonth = f.deliveryMonth;
                double price = Black76(call, f.preSettle, k, years, kRate, SmileVol(o.smile, f.preSettle, k));
                // A far out-of-the-money option may round to zero, so one tick is the least price.
                ins.preSettle = std::max(RoundToTick(price, o.tick), o.tick);
                auto it = prior.find(ins.id);
                ins.preClose = it != prior.end() ? it->second.close : ins.preSettle;
                ins.preOpenInterest = it != prior.end() ? it->second.openInterest : 0;
                ins.upper = RoundToTick(ins.preSettle + width, o.tick);
                // The width comes from the underlying and can exceed the option's own price. At
                // 120 with a width of 399 the upper limit is 519, while the lower would be -279
                // and is raised to one tick.
                ins.lower = std::max(RoundToTick(ins.preSettle - width, o.tick), o.tick);
                ins.openDate = f.openDate;
                ins.expireDate = Calendar::FromDays(last);
                ins.product = static_cast<int>(pi);
                ins.underlying = f.id;
                ins.strike = k;
                ins.optionsType = call ? '1' : '2';
                out.push_back(ins);
            }
        }
    }
    return true;
}

// Pairs each listed month with the next one, so three legs give two combinations. Legs keep the
// month order in which AddFutures appended them, and they are copied because out grows meanwhile.
void AddCombinations(const std::vector<Product>& products, size_t pi, std::vector<Instrument>& out)
{
    const Product& c = products[pi];
    std::vector<Instrument> legs;
    for (const Instrument& f : out)
        if (f.productId == c.underlying && f.underlying.empty() && Listed(c.listedMonths, f.deliveryMonth))
            legs.push_back(f);
    for (size_t i = 0; i + 1 < legs.size(); ++i) {
        const Instrument &a = legs[i], &b = legs[i + 1];
        Instrument ins;
        ins.id = c.id + " " + a.id + "&" + b.id;
        ins.exchange = c.exchange;
        ins.productId = c.id;
        ins.name = c.name + a.id.substr(c.underlying.size()) + "&" + b.id.substr(c.underlying.size());
        ins.deliveryYear = a.deliveryYear;
        ins.deliveryMonth = a.deliveryMonth;
        // The price is the near leg minus the far leg, so zero and negative values are normal and
        // no floor of one tick applies.
        ins.preSettle = RoundToTick(a.preSettle - b.preSettle, c.tick);
        ins.preClose = RoundToTick(a.preClose - b.preClose, c.tick);
        // The widest spread has the near leg at its upper limit and the far leg at its lower. Legs
        // limited to 5301-6099 and 5208-5992 give 6099 - 5208 = 891 above and 5301 - 5992 = -691
        // below.
        ins.upper = RoundToTick(a.upper - b.lower, c.tick);
        ins.lower = RoundToTick(a.lower - b.upper, c.tick);
        // YYYYMMDD text sorts in date order, so max and min pick the later opening and the earlier
        // expiry: the pair exists while both legs do.
        ins.openDate = std::max(a.openDate, b.openDate);
        ins.expireDate = std::min(a.expireDate, b.expireDate);
        ins.product = static_cast<int>(pi);
        ins.leg1 = a.id;
        ins.leg2 = b.id;
        out.push_back(ins);
    }
}

} // namespace

double LimitWidth(double preSettle, double ratio, double tick)
{
    // The small addition keeps a quotient stored as 398.9999999999 from flooring to 398 when the
    // true value is 399.
    return RoundToTick(std::floor(preSettle * ratio / tick + 1e-9) * tick, tick);
}

// On failure out may hold the instruments of the products handled so far, so callers should use it
// after a true result. Products of a class other than '1', '2' or '3' add nothing.
bool GenerateInstruments(const std::vector<Product>& products, const Calendar& cal, const std::string& tradingDay,
                         const PriorPrices& prior, std::vector<Instrument>& out, std::string& err)
{
    long today;
    if (!Calendar::ToDays(tradingDay, today))
        return Fail(err, "trading day " + tradingDay + " is not a date (YYYYMMDD)");
    out.clear();
    for (size_t pi = 0; pi < products.size(); ++pi) {
        const Product& p = products[pi];
        bool ok = true;
        if (p.productClass == '1')
            ok = AddFutures(products, pi, cal, today, prior, out, err);
        else if (p.productClass == '2')
            ok = AddOptions(products, pi, cal, today, prior, out, err);
        else if (p.productClass == '3')
            AddCombinations(products, pi, out);
        if (!ok)
            return false;
    }
    return true;
}

std::string TradingDayProblem(const Calendar& cal, const std::string& day)
{
    long days;
    if (!Calendar::ToDays(day, days))
        return day + " is not a date (YYYYMMDD)";
    // Asked before the trading-day test, so that a year without holiday data gets its own reason.
    if (!cal.Covers(days))
        return day + ": holidays.csv lists no holiday of its year";
    if (!cal.IsTradingDay(days))
        return day + " falls on a weekend or a holiday of holidays.csv";
    return {};
}

bool StartTradingDay(FrontData& d, const std::string& tradingDay, const PriorPrices& prior, std::string& err)
{
    if (std::string problem = TradingDayProblem(d.calendar, tradingDay); !problem.empty())
        return Fail(err, "trading day " + problem);
    // Generated into a local list first: everything that can fail is done before the first write
    // to d.
    std::vector<Instrument> instruments;
    if (!GenerateInstruments(d.products, d.calendar, tradingDay, prior, instruments, err))
        return false;
    d.tradingDay = tradingDay;
    d.preTradingDay = d.calendar.PrevTradingDay(tradingDay);
    d.instruments = std::move(instruments);
    // The index holds positions in the instrument vector, so it has to be rebuilt whenever that
    // vector is replaced.
    d.instrumentIndex.clear();
    for (size_t i = 0; i < d.instruments.size(); ++i)
        d.instrumentIndex[d.instruments[i].id] = static_cast<int>(i);
    return true;
}

} // namespace qm::ctpfront
