// The product table and the instruments it lists for a trading day: the months
// each exchange lists, last trading days by its rules, daily limits, option series
// priced by Black-76 and the combinations of two months.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/ctp/front/Data.h"

namespace qm::ctpfront {

// A futures instrument's closing figures of the day before.
struct PriorPrice {
    double settle = 0;
    double close = 0;
    double openInterest = 0;
};
using PriorPrices = std::map<std::string, PriorPrice>;

// The instruments listed on tradingDay (a trading day of cal): futures priced from prior (a
// contract listed anew takes its nearest priced neighbour's price), options from the pricing
// model on their underlying, combinations from their legs. Option series keep the strikes
// prior names. False with a reason when a product has no priced contract or a rule gives no day.
bool GenerateInstruments(const std::vector<Product>& products, const Calendar& cal, const std::string& tradingDay,
                         const PriorPrices& prior, std::vector<Instrument>& out, std::string& err);

// Why a date cannot be a trading day of the calendar: not a date, a weekend or holiday, or a
// year whose holidays it does not know; empty when it can.
std::string TradingDayProblem(const Calendar& cal, const std::string& day);

// Makes tradingDay the data's day: its previous trading day and its generated instruments
// (and their index). False with a reason, leaving d as it was, for a day that is no trading
// day or whose year's holidays the calendar does not know.
bool StartTradingDay(FrontData& d, const std::string& tradingDay, const PriorPrices& prior, std::string& err);

// The daily limit width of a futures price: pre-settlement x ratio, down to the tick.
double LimitWidth(double preSettle, double ratio, double tick);

} // namespace qm::ctpfront
