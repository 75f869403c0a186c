// The exchanges' calendar: trading days are weekdays that are not holidays.
// Dates are "YYYYMMDD" texts, as the CTP records carry them.
#pragma once
#include <set>
#include <string>

namespace qm::ctpfront {

// A last-trading-day rule of a product, written in the product table as
//   D15      the 15th calendar day (the next trading day when it is none)
//   T10      the 10th trading day of the month;  T-4: the 4th-last trading day
//   T-3@15   the 3rd-last trading day on or before the 15th
//   F3       the 3rd Friday (the next trading day when it is none)
// with a leading P for the month before the contract month (PT-1: the last trading day
// of the month before).
struct DayRule {
    bool monthBefore = false;
    char kind = 0;  // 'D', 'T' or 'F'
    int n = 0;      // day, count (negative: from the end) or Friday number
    int upTo = 31;  // T-n only: the last calendar day counted
};

// False for a text that is not one of the forms above.
bool ParseDayRule(const std::string& text, DayRule& out);

class Calendar {
public:
    // A date of the Gregorian calendar as a day number (days since 1970-01-01); false when
    // the text is not a real date in the form YYYYMMDD.
    static bool ToDays(const std::string& date, long& days);
    static std::string FromDays(long days);
    // 1 Monday .. 7 Sunday.
    static int Weekday(long days);

    // Days the exchanges are closed besides weekends (the data's holidays.csv).
    void AddHoliday(long days);
    // Whether the holidays of the date's year are known (some holiday of that year was added).
    bool Covers(long days) const;

    bool IsTradingDay(long days) const;
    bool IsTradingDay(const std::string& date) const;
    // The first trading day after the date, or before it; empty for a malformed date.
    std::string NextTradingDay(const std::string& date) const;
    std::string PrevTradingDay(const std::string& date) const;
    long NextTradingDay(long days) const;
    long PrevTradingDay(long days) const;
    // The date itself when it is a trading day, else the next trading day.
    long OnOrAfter(long days) const;

    // Within month m (1..12) of year y, optionally only up to day lastDay: the nth
    // trading day (n >= 1), or the nth-last (n >= 1; 1 = the last). -1 when there is none.
    long NthTradingDay(int y, int m, int n) const;
    long NthLastTradingDay(int y, int m, int n, int lastDay = 31) const;
    // The nth Friday of the month as a calendar date (holiday or not); -1 when there is none.
    static long NthFriday(int y, int m, int n);
    // The day a rule gives for contract month m of year y; -1 when the month has no such day.
    long RuleDay(const DayRule& rule, int y, int m) const;

private:
    std::set<long> m_holidays;
    std::set<int> m_years;
};

} // namespace qm::ctpfront
