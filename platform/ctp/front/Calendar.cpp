/*
 * Converts dates to day numbers and back, parses last-trading-day rules, and finds trading days by
 * stepping over weekends and the holidays added so far. Texts are validated once by ToDays or
 * ParseDayRule, and the searches then work on plain day numbers. RuleDay joins the two halves: it
 * takes a parsed rule and picks the month search or the roll forward that its kind asks for.
 * Holidays have to be added before any search, since the results depend on the set as it stands at
 * the call.
 */
#include "platform/ctp/front/Calendar.h"

#include <cstdio>

namespace qm::ctpfront {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's days_from_civil).
long DaysFromCivil(int y, int m, int d)
{
    // January and February count as the end of the previous year, so a leap day is the last day of
    // the shifted year. 1970-01-01 becomes year 1969, day 306 of it, and comes out as 0.
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Inverse of DaysFromCivil, using the same 400-year eras of 146097 days and years starting in
// March. The last line moves January and February back into the following year.
void CivilFromDays(long z, int& y, int& m, int& d)
{
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

int DaysInMonth(int y, int m)
{
    // m must already be 1..12, because it indexes the table unchecked.
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : days[m - 1];
}

} // namespace

// Reads left to right: optional P, kind letter, count, optional @day. "T-3@15" gives kind T, n -3
// and upTo 15. out is written only on success.
bool ParseDayRule(const std::string& text, DayRule& out)
{
    DayRule r;
    size_t i = 0;
    if (i < text.size() && text[i] == 'P') {
        r.monthBefore = true;
        ++i;
    }
    if (i >= text.size() || (text[i] != 'D' && text[i] != 'T' && text[i] != 'F'))
        return false;
    r.kind = text[i++];
    std::string rest = text.substr(i);
    size_t at = rest.find('@');
    std::string num = rest.substr(0, at);
    // One or two digits starting at from, and nothing else, so the std::stoi calls below can
    // neither throw nor overflow.
    auto digits = [](const std::string& s, size_t from) {
        if (s.size() <= from || s.size() > from + 2)
            return false;
        for (size_t k = from; k < s.size(); ++k)
            if (s[k] < '0' || s[k] > '9')
                return false;
        return true;
    };
    bool negative = !num.empty() && num[0] == '-';
    if (!digits(num, negative ? 1 : 0) || (negative && r.kind != 'T'))
        return false;
    r.n = std::stoi(num);
    if (at != std::string::npos) {
        std::string day = rest.substr(at + 1);
        // An upper day makes sense only when counting from the end, so "T3@15" is refused.
        if (!negative || !digits(day, 0))
            return false;
        r.upTo = std::stoi(day);
    }
    bool ok = r.n != 0 && r.upTo >= 1 && r.upTo <= 31 && (r.kind != 'D' || r.n <= 31) && (r.kind != 'F' || r.n <= 4) &&
              (r.kind != 'T' || (r.n >= -23 && r.n <= 23));
    if (ok)
        out = r;
    return ok;
}

bool Calendar::ToDays(const std::string& date, long& days)
{
    if (date.size() != 8)
        return false;
    for (char c : date)
        if (c < '0' || c > '9')
            return false;
    int y = std::stoi(date.substr(0, 4)), m = std::stoi(date.substr(4, 2)), d = std::stoi(date.substr(6, 2));
    // The month test has to come before DaysInMonth, which would otherwise index outside its
    // table.
    if (y < 1900 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m))
        return false;
    days = DaysFromCivil(y, m, d);
    return true;
}

std::string Calendar::FromDays(long days)
{
    int y, m, d;
    CivilFromDays(days, y, m, d);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
    return buf;
}

int Calendar::Weekday(long days)
{
    // 1970-01-01 was a Thursday.
    long w = (days + 3) % 7;
    // The remainder is negative for dates well before 1970: day -4 gives -1, then 6, and so 7, a
    // Sunday.
    if (w < 0)
        w += 7;
    return static_cast<int>(w) + 1;
}

void Calendar::AddHoliday(long days)
{
    int y, m, d;
    CivilFromDays(days, y, m, d);
    // The year is recorded along with the day, because Covers answers per year and not per day.
    m_holidays.insert(days);
    m_years.insert(y);
}

bool Calendar::Covers(long days) const
{
    int y, m, d;
    CivilFromDays(days, y, m, d);
    return m_years.count(y) > 0;
}

bool Calendar::IsTradingDay(long days) const
{
    return Weekday(days) <= 5 && !m_holidays.count(days);
}

bool Calendar::IsTradingDay(const std::string& date) const
{
    long days;
    return ToDays(date, days) && IsTradingDay(days);
}

long Calendar::NextTradingDay(long days) const
{
    // Steps before testing, so the result is strictly later even when days is itself a trading
    // day.
    do
        ++days;
    while (!IsTradingDay(days));
    return days;
}

long Calendar::PrevTradingDay(long days) const
{
    do
        --days;
    while (!IsTradingDay(days));
    return days;
}

std::string Calendar::NextTradingDay(const std::string& date) const
{
    long days;
    return ToDays(date, days) ? FromDays(NextTradingDay(days)) : std::string();
}

std::string Calendar::PrevTradingDay(const std::string& date) const
{
    long days;
    return ToDays(date, days) ? FromDays(PrevTradingDay(days)) : std::string();
}

long Calendar::OnOrAfter(long days) const
{
    return IsTradingDay(days) ? days : NextTradingDay(days);
}

long Calendar::NthTradingDay(int y, int m, int n) const
{
    if (m < 1 || m > 12 || n < 1)
        return -1;
    long first = DaysFromCivil(y, m, 1);
    for (long d = first; d < first + DaysInMonth(y, m); ++d)
        if (IsTradingDay(d) && --n == 0)
            return d;
    return -1;
}

long Calendar::NthLastTradingDay(int y, int m, int n, int lastDay) const
{
    if (m < 1 || m > 12 || n < 1 || lastDay < 1)
        return -1;
    long first = DaysFromCivil(y, m, 1);
    // A lastDay past the end of the month is cut to its length, so the default 31 means the whole
    // month.
    int len = lastDay < DaysInMonth(y, m) ? lastDay : DaysInMonth(y, m);
    for (long d = first + len - 1; d >= first; --d)
        if (IsTradingDay(d) && --n == 0)
            return d;
    return -1;
}

long Calendar::NthFriday(int y, int m, int n)
{
    if (m < 1 || m > 12 || n < 1 || n > 5)
        return -1;
    long first = DaysFromCivil(y, m, 1);
    // The first term is the distance from the 1st to the first Friday: 6 days when the month
    // starts on a Saturday, 0 when on a Friday. A fifth Friday that falls into the next month is
    // rejected below.
    long friday = first + (5 - Weekday(first) + 7) % 7 + 7L * (n - 1);
    return friday < first + DaysInMonth(y, m) ? friday : -1;
}

long Calendar::RuleDay(const DayRule& rule, int y, int m) const
{
    // m is decremented only for a P rule; January then wraps to December of the year before.
    if (rule.monthBefore && --m == 0) {
        m = 12;
        --y;
    }
    if (m < 1 || m > 12)
        return -1;
    switch (rule.kind) {
    case 'D':
        // The roll forward may leave the month: D31 on a Sunday gives a day in the next month.
        return rule.n <= DaysInMonth(y, m) ? OnOrAfter(DaysFromCivil(y, m, rule.n)) : -1;
    case 'T':
        // The sign of n chooses the direction of the count, and upTo matters only for the backward
        // one.
        return rule.n > 0 ? NthTradingDay(y, m, rule.n) : NthLastTradingDay(y, m, -rule.n, rule.upTo);
    case 'F': {
        long f = NthFriday(y, m, rule.n);
        return f < 0 ? -1 : OnOrAfter(f);
    }
    default:
        return -1;
    }
}

} // namespace qm::ctpfront
