// The exchanges' calendar and the instruments the product table lists for a day:
// last trading days by each exchange's rule, listed months, option limits and prices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/ctp/front/Calendar.h"
#include "platform/ctp/front/Data.h"
#include "platform/ctp/front/Pricing.h"
#include "platform/ctp/front/Products.h"

using namespace qm::ctpfront;

namespace {

const FrontData& Shipped()
{
    static FrontData d = [] {
        FrontData out;
        std::string err;
        EXPECT_TRUE(LoadFrontData("ctpdata", out, err)) << err;
        return out;
    }();
    return d;
}

long DayNumber(const std::string& date)
{
    long days = -1;
    EXPECT_TRUE(Calendar::ToDays(date, days)) << date;
    return days;
}

TEST(CtpCalendar, RulesGiveTheKnownDays)
{
    const Calendar& cal = Shipped().calendar;
    struct Case {
        const char* rule;
        int year, month;
        const char* day;
    } cases[] = {
        {"D15", 2025, 10, "20251015"},   // SHFE rb2510
        {"D15", 2025, 11, "20251117"},   // the 15th a Saturday
        {"D15", 2026, 2, "20260224"},    // the 15th a Sunday, then the Spring Festival
        {"T10", 2025, 9, "20250912"},    // DCE m2509
        {"T10", 2025, 10, "20251022"},   // National Day counts no days
        {"T10", 2026, 2, "20260213"},
        {"T-4", 2025, 10, "20251028"},   // DCE jd2510
        {"T-4", 2026, 1, "20260127"},
        {"F3", 2025, 6, "20250620"},     // CFFEX IF2506
        {"F3", 2026, 2, "20260224"},     // the 3rd Friday in the Spring Festival
        {"F2", 2025, 6, "20250613"},     // CFFEX T2506
        {"F2", 2025, 10, "20251010"},
        {"PT-1", 2025, 8, "20250731"},   // INE sc2508
        {"PT-1", 2025, 10, "20250930"},
        {"PT-5", 2025, 8, "20250725"},   // SHFE cu2508 options
        {"PT12", 2025, 9, "20250818"},   // DCE m2509 options
        {"PT-3@15", 2025, 9, "20250813"},  // CZCE SR509 options
        {"PT-3@15", 2025, 11, "20251013"}, // three trading days up to 15 October
    };
    for (const Case& c : cases) {
        DayRule r;
        ASSERT_TRUE(ParseDayRule(c.rule, r)) << c.rule;
        EXPECT_EQ(c.day, Calendar::FromDays(cal.RuleDay(r, c.year, c.month))) << c.rule << " " << c.year << "-" << c.month;
    }
    for (const char* bad : {"", "X15", "D0", "D32", "F5", "T0", "T-0", "D-1", "T-3@", "T3@15", "PT", "P", "T1x", "T100"}) {
        DayRule r;
        EXPECT_FALSE(ParseDayRule(bad, r)) << bad;
    }
}

TEST(CtpCalendar, TradingDaysSkipWeekendsAndHolidays)
{
    const Calendar& cal = Shipped().calendar;
    const std::pair<const char*, const char*> next[] = {
        {"20250612", "20250613"}, {"20250613", "20250616"}, {"20250930", "20251009"},
        {"20260213", "20260224"}, {"20261231", "20270104"}, {"20270204", "20270215"},
    };
    for (const auto& n : next) {
        EXPECT_EQ(n.second, cal.NextTradingDay(n.first)) << n.first;
        EXPECT_EQ(n.first, cal.PrevTradingDay(n.second)) << n.second;
    }
    EXPECT_TRUE(cal.IsTradingDay("20250612"));
    EXPECT_FALSE(cal.IsTradingDay("20250614"));  // Saturday
    EXPECT_FALSE(cal.IsTradingDay("20251001"));
    EXPECT_FALSE(cal.IsTradingDay("20250230"));  // no such date
    EXPECT_EQ("", cal.NextTradingDay("2025-06-12"));
    EXPECT_EQ("20250103", Calendar::FromDays(Calendar::NthFriday(2025, 1, 1)));
    EXPECT_EQ("20250530", Calendar::FromDays(Calendar::NthFriday(2025, 5, 5)));
    EXPECT_EQ(-1, Calendar::NthFriday(2025, 6, 5));
    EXPECT_EQ("20251009", Calendar::FromDays(cal.NthTradingDay(2025, 10, 1)));
    EXPECT_EQ("20250930", Calendar::FromDays(cal.NthLastTradingDay(2025, 9, 1)));
    EXPECT_EQ(-1, cal.NthTradingDay(2025, 10, 18));  // October 2025 has 17
}

// The futures months of a product listed on the day, as "2506 2507 ...".
std::string Months(const FrontData& d, const std::string& product)
{
    std::string out;
    for (const auto& ins : d.instruments)
        if (ins.productId == product) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "%02d%02d", ins.deliveryYear % 100, ins.deliveryMonth);
            out += (out.empty() ? "" : " ") + std::string(buf);
        }
    return out;
}

TEST(CtpCalendar, EachProductListsTheMonthsItsExchangeLists)
{
    const FrontData& d = Shipped();
    const std::pair<const char*, const char*> listed[] = {
        {"rb", "2506 2507 2508 2509 2510 2511 2512 2601 2602 2603 2604 2605"},
        {"au", "2506 2507 2508 2510 2512 2602 2604 2606"},
        {"ru", "2506 2507 2508 2509 2510 2511 2601 2603 2604 2605"},
        {"m", "2507 2508 2509 2511 2512 2601 2603 2605"},
        {"c", "2507 2509 2511 2601 2603 2605"},
        {"SR", "2507 2509 2511 2601 2603 2605"},
        {"AP", "2510 2511 2512 2601 2603 2604 2605"},
        {"IF", "2506 2507 2509 2512"},
        {"T", "2506 2509 2512"},
        {"sc", "2507 2508 2509 2510 2511 2512 2601 2602 2603 2604 2605 2606 2609 2612 2703 2706"},
    };
    for (const auto& l : listed)
        EXPECT_EQ(l.second, Months(d, l.first)) << l.first;
    for (const char* never : {"c2508", "AP507", "AP509", "au2509", "au2511", "ru2512", "ru2602"})
        EXPECT_EQ(nullptr, d.FindInstrument(never)) << never;
    // CZCE writes the year with one digit.
    EXPECT_NE(nullptr, d.FindInstrument("SR509"));
    EXPECT_NE(nullptr, d.FindInstrument("SPD SR509&SR601"));
    EXPECT_NE(nullptr, d.FindInstrument("SP m2509&m2601"));
}

TEST(CtpCalendar, GeneratedInstrumentsKeepTheRules)
{
    const FrontData& d = Shipped();
    const long today = DayNumber(d.tradingDay);
    // Options of one series by strike: calls and puts.
    std::map<std::string, std::map<double, std::pair<const Instrument*, const Instrument*>>> series;
    for (const Instrument& ins : d.instruments) {
        const Product& p = d.products[static_cast<size_t>(ins.product)];
        long expire = DayNumber(ins.expireDate);
        EXPECT_TRUE(d.calendar.IsTradingDay(expire)) << ins.id << " expires " << ins.expireDate;
        EXPECT_GE(expire, today) << ins.id;
        EXPECT_LE(ins.openDate, d.tradingDay) << ins.id;
        if (p.productClass == '1') {
            if (p.nearMonths == 0) {
                EXPECT_TRUE((p.listedMonths >> (ins.deliveryMonth - 1)) & 1u) << ins.id;
            }
            EXPECT_NEAR(ins.upper - ins.preSettle, ins.preSettle - ins.lower, 1e-9) << ins.id;
            EXPECT_NEAR(ins.upper - ins.preSettle, LimitWidth(ins.preSettle, p.limitRatio, p.tick), 1e-9) << ins.id;
        } else if (p.productClass == '2') {
            const Instrument* u = d.FindInstrument(ins.underlying);
            ASSERT_NE(nullptr, u) << ins.id;
            EXPECT_LT(expire, DayNumber(u->expireDate)) << ins.id;
            // An option's limit width is its underlying's; the lower limit stops at one tick.
            const double width = u->upper - u->preSettle;
            EXPECT_NEAR(ins.upper - ins.preSettle, width, 1e-9) << ins.id;
            EXPECT_NEAR(ins.lower, std::max(ins.preSettle - width, p.tick), 1e-9) << ins.id;
            EXPECT_GE(ins.preSettle, ins.lower) << ins.id;
            EXPECT_LE(ins.preSettle, ins.upper) << ins.id;
            EXPECT_NEAR(ins.preSettle, RoundToTick(ins.preSettle, p.tick), 1e-9) << ins.id;
            auto& slot = series[ins.underlying][ins.strike];
            (ins.optionsType == '1' ? slot.first : slot.second) = &ins;
        } else {
            const Instrument *a = d.FindInstrument(ins.leg1), *b = d.FindInstrument(ins.leg2);
            ASSERT_TRUE(a && b) << ins.id;
            EXPECT_NEAR(ins.upper, a->upper - b->lower, 1e-9) << ins.id;
            EXPECT_NEAR(ins.lower, a->lower - b->upper, 1e-9) << ins.id;
        }
    }
    EXPECT_EQ(6u, series.size());  // two series each of m, SR and cu options
    for (const auto& [underlying, strikes] : series) {
        EXPECT_GE(strikes.size(), 9u) << underlying;
        const Instrument *prevCall = nullptr, *prevPut = nullptr;
        for (const auto& [strike, pair] : strikes) {
            ASSERT_TRUE(pair.first && pair.second) << underlying << " " << strike;
            const double tick = d.products[static_cast<size_t>(pair.first->product)].tick;
            // Calls fall and puts rise with the strike (flat only at the one-tick floor).
            if (prevCall) {
                EXPECT_TRUE(pair.first->preSettle < prevCall->preSettle || pair.first->preSettle == tick)
                    << pair.first->id;
                EXPECT_GT(pair.second->preSettle, prevPut->preSettle) << pair.second->id;
            }
            prevCall = pair.first;
            prevPut = pair.second;
        }
    }
}

TEST(CtpCalendar, SmileRaisesTheWingsAndPricesAreArbitrageFree)
{
    Smile s{0.2, -0.1, 1.0};
    EXPECT_DOUBLE_EQ(0.2, SmileVol(s, 3000, 3000));
    EXPECT_GT(SmileVol(s, 3000, 2500), SmileVol(s, 3000, 3000));
    EXPECT_GT(SmileVol(s, 3000, 3600), SmileVol(s, 3000, 3000));
    // Put-call parity and the intrinsic value at expiry.
    const double f = 3000, k = 2900, t = 0.25, r = 0.015, vol = 0.2;
    EXPECT_NEAR(Black76(true, f, k, t, r, vol) - Black76(false, f, k, t, r, vol), std::exp(-r * t) * (f - k), 1e-9);
    EXPECT_DOUBLE_EQ(100, Black76(true, f, k, 0, r, vol));
    EXPECT_DOUBLE_EQ(0, Black76(false, f, k, 0, r, vol));
    EXPECT_GT(Black76(true, f, k, t, r, vol), std::exp(-r * t) * (f - k));
}

// Yesterday's figures of the day's instruments, as a settlement leaves them.
PriorPrices PricesOf(const FrontData& d)
{
    PriorPrices prior;
    for (const auto& ins : d.instruments)
        prior[ins.id] = PriorPrice{ins.preSettle, ins.preClose, ins.preOpenInterest};
    return prior;
}

TEST(CtpCalendar, ANewTradingDayListsTheRightContracts)
{
    FrontData d = Shipped();
    PriorPrices prior = PricesOf(d);
    prior["m2509-C-2500"] = PriorPrice{460, 460, 12};  // a strike the day before had
    std::string err;
    ASSERT_TRUE(StartTradingDay(d, "20250623", prior, err)) << err;
    EXPECT_EQ("20250620", d.preTradingDay);
    // rb2506 and IF2506 expired; rb2606 and IF2508 are listed anew, priced from their neighbours.
    EXPECT_EQ(nullptr, d.FindInstrument("rb2506"));
    EXPECT_EQ(nullptr, d.FindInstrument("IF2506"));
    EXPECT_EQ("2507 2508 2509 2512", Months(d, "IF"));
    const Instrument* rb2606 = d.FindInstrument("rb2606");
    ASSERT_NE(nullptr, rb2606);
    EXPECT_EQ(d.FindInstrument("rb2605")->preSettle, rb2606->preSettle);
    EXPECT_EQ(0, rb2606->preOpenInterest);
    const Instrument* rb2510 = d.FindInstrument("rb2510");
    ASSERT_NE(nullptr, rb2510);
    EXPECT_EQ(3140, rb2510->preSettle);
    EXPECT_NE(nullptr, d.FindInstrument("m2509-C-2500"));
    EXPECT_NE(nullptr, d.FindInstrument("m2509-P-2500"));
    // The index follows the new list.
    for (size_t i = 0; i < d.instruments.size(); ++i)
        EXPECT_EQ(&d.instruments[i], d.FindInstrument(d.instruments[i].id));

    // A weekend or holiday is refused and leaves the day as it was.
    EXPECT_FALSE(StartTradingDay(d, "20251001", prior, err));
    EXPECT_NE(std::string::npos, err.find("weekend or a holiday")) << err;
    EXPECT_FALSE(StartTradingDay(d, "20280103", prior, err));  // no holidays known for 2028
    EXPECT_NE(std::string::npos, err.find("no holiday of its year")) << err;
    EXPECT_EQ("20250623", d.tradingDay);
    EXPECT_NE(nullptr, d.FindInstrument("rb2606"));
}

} // namespace
