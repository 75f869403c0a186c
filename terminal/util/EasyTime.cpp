/*
 * Converts between a moment, held as seconds since 1970 plus milliseconds, and local calendar
 * parts, and prints the result in many text forms. Stamp is the source and Parts is derived from
 * it: whatever changes the seconds must end in UpdateFields, or the formatters show the old date.
 * Millisecond differences work on Stamp, while the calendar numbers and most texts read Parts.
 * Seconds of -1 means no moment, the result of input that cannot be converted or lies before 1970.
 * Formatters write through Fmt into the caller's buffer, and the string forms wrap them with a
 * local one.
 */
#include "terminal/util/EasyTime.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/win/Clock.h"

namespace {

// GBK texts of the Chinese formats.
#define GBK_YEAR "\xC4\xEA"         // 年
#define GBK_MONTH "\xD4\xC2"        // 月
#define GBK_DAY "\xC8\xD5"          // 日
#define GBK_WIDE_SPACE "\xA1\xA1"   // full-width space
#define GBK_WEEK "\xD0\xC7\xC6\xDA" // 星期
// Indexed by the weekday of struct tm, where 0 is Sunday, so the table must start with the Sunday
// character. Each entry is two bytes long, which FormatChineseDateWeekday relies on when it
// reserves room.
const char* const kWeekdayChar[7] = {
    "\xC8\xD5", "\xD2\xBB", "\xB6\xFE", "\xC8\xFD", "\xCB\xC4", "\xCE\xE5", "\xC1\xF9", // 日一二三四五六
};

// Declared apart from the definition because GCC does not accept the attribute on a definition
// written this way. It makes the compiler check each caller's arguments against its format.
char* Fmt(char* buf, int size, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
char* Fmt(char* buf, int size, const char* fmt, ...)
{
    // With no buffer or no room nothing is written and the pointer comes back as it was, so a
    // caller must not read the buffer after passing a size of 0.
    if (!buf || size <= 0) return buf;
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, static_cast<size_t>(size), fmt, ap);
    va_end(ap);
    // Text that is too long is cut to size - 1 characters: a buffer of 8 turns 2024-03-05 into
    // 2024-03.
    buf[size - 1] = '\0';
    return buf;
}

// Local moment of the parts, daylight saving decided by the system; -1 when the C library
// cannot convert it or it lies before 1970.
int64_t LocalMoment(int year, int month, int day, int hour, int minute, int second)
{
    struct tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    // mktime sets the weekday to 0..6 when it succeeds, so a -1 still here afterwards shows that
    // it failed.
    t.tm_wday = -1;
    // mktime carries parts that are out of range instead of refusing them: 2023-02-30 becomes
    // 2023-03-02. Callers that want such dates rejected must check them first.
    const time_t r = mktime(&t);
    // The limit is 1970 in UTC, not in local time: at UTC+8, local midnight of 1970-01-01 is
    // -28800 and so gives -1.
    if (t.tm_wday == -1 || r < 0) return -1;
    return static_cast<int64_t>(r);
}

// Refuses negative seconds, matching the range LocalMoment can return, and then leaves out
// untouched. Second 0 is accepted.
bool LocalParts(int64_t seconds, struct tm& out)
{
    if (seconds < 0) return false;
    const time_t t = static_cast<time_t>(seconds);
    return localtime_r(&t, &out) != nullptr;
}

void ReadClock(EasyTimeStamp& stamp)
{
    const int64_t ms = qm::Clock().WallMs();
    int64_t sec = ms / 1000;
    int64_t rem = ms % 1000;
    // Division rounds toward zero, so a time before 1970 leaves a negative remainder that the
    // unsigned Milliseconds cannot hold. For -1500 ms, -1 s and -500 ms become -2 s and 500 ms.
    if (rem < 0) {
        rem += 1000;
        --sec;
    }
    stamp.Seconds = sec;
    stamp.Milliseconds = static_cast<uint16_t>(rem);
    struct tm lt {};
    const time_t t = static_cast<time_t>(sec);
    if (localtime_r(&t, &lt)) {
        // tm_gmtoff counts seconds east of UTC, while TimeZone is kept in minutes west of it:
        // UTC+8 gives -28800 / 60 = -480.
        stamp.TimeZone = static_cast<int16_t>(-lt.tm_gmtoff / 60);
        // tm_isdst is negative when the system does not know; that counts as no daylight saving.
        stamp.DstFlag = static_cast<int16_t>(lt.tm_isdst > 0 ? 1 : 0);
    } else {
        stamp.TimeZone = 0;
        stamp.DstFlag = 0;
    }
}

// Current local date and time from the clock.
struct tm NowParts()
{
    struct tm lt {};
    const time_t t = static_cast<time_t>(qm::WallSeconds());
    localtime_r(&t, &lt);
    return lt;
}

std::string Str(const char* s) { return std::string(s); }

} // namespace

// --- CEasyTime_base --------------------------------------------------------------------------

void CEasyTime_base::GetDateTimeParts(int16_t* year, int16_t* month, int16_t* day, int16_t* hour,
                                      int16_t* minute, int16_t* second, int16_t* weekday) const
{
    // Any pointer may be null when the caller does not want that part. Parts keeps the offsets of
    // struct tm, so a stored year of 124 and month of 2 come out as 2024 and 3. The weekday is
    // passed on as stored, with 0 for Sunday.
    if (year) *year = static_cast<int16_t>(Parts.Year + 1900);
    if (month) *month = static_cast<int16_t>(Parts.Month + 1);
    if (day) *day = static_cast<int16_t>(Parts.Day);
    if (hour) *hour = static_cast<int16_t>(Parts.Hour);
    if (minute) *minute = static_cast<int16_t>(Parts.Minute);
    if (second) *second = static_cast<int16_t>(Parts.Second);
    if (weekday) *weekday = static_cast<int16_t>(Parts.Weekday);
}

// The month comes first and counts from 1. A month outside 1..12 is not refused and gives 31.
int32_t CEasyTime_base::DaysInMonth(int32_t month, int32_t year)
{
    switch (month) {
    case 4: case 6: case 9: case 11:
        return 30;
    case 2:
        // Century years are leap years only when divisible by 400: 2000 and 2024 have 29 days,
        // 1900 has 28.
        return (year % 400 == 0 || (year % 4 == 0 && year % 100 != 0)) ? 29 : 28;
    default:
        return 31;
    }
}

// --- CEasyTime: setting ----------------------------------------------------------------------

CEasyTime::CEasyTime() { SetNow(); }

CEasyTime::CEasyTime(int64_t seconds, uint16_t milliseconds)
{
    // Read for TimeZone and DstFlag, which the caller does not supply; the next two lines replace
    // the clock's seconds and milliseconds.
    ReadClock(Stamp);
    Stamp.Seconds = seconds;
    Stamp.Milliseconds = milliseconds;
    UpdateFields();
}

CEasyTime::CEasyTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second)
{
    SetDateTimeParts(year, month, day, hour, minute, second, 0);
}

void CEasyTime::UpdateFields()
{
    struct tm t {};
    // Without a valid moment Parts returns to its defaults, so no field of an earlier date
    // survives. LocalParts refuses the other negative seconds too, not just -1.
    if (Stamp.Seconds == -1 || !LocalParts(Stamp.Seconds, t)) {
        Parts = EasyTimeParts();
        return;
    }
    Parts.Second = t.tm_sec;
    Parts.Minute = t.tm_min;
    Parts.Hour = t.tm_hour;
    Parts.Day = t.tm_mday;
    // Month stays 0 to 11 and Year counts from 1900, as in struct tm; readers of Parts add the 1
    // and the 1900 themselves.
    Parts.Month = t.tm_mon;
    Parts.Year = t.tm_year;
    Parts.Weekday = t.tm_wday;
    Parts.YearDay = t.tm_yday;
    Parts.Dst = t.tm_isdst;
}

void CEasyTime::Clear()
{
    Stamp = EasyTimeStamp();
    UpdateFields();
}

void CEasyTime::SetDateTimeParts(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                                 int32_t second, uint16_t milliseconds)
{
    // Starts from a default stamp, so TimeZone and DstFlag of the previous moment are dropped.
    // SetTime, by contrast, keeps them.
    Stamp = EasyTimeStamp();
    // May be -1; UpdateFields then resets Parts, although the given milliseconds stay in the
    // stamp.
    Stamp.Seconds = LocalMoment(year, month, day, hour, minute, second);
    Stamp.Milliseconds = milliseconds;
    UpdateFields();
}

void CEasyTime::SetTime(int64_t seconds, uint16_t milliseconds)
{
    Stamp.Seconds = seconds;
    Stamp.Milliseconds = milliseconds;
    UpdateFields();
}

void CEasyTime::SetStamp(const EasyTimeStamp& stamp)
{
    Stamp = stamp;
    UpdateFields();
}

void CEasyTime::SetNow()
{
    ReadClock(Stamp);
    UpdateFields();
}

// A date that is null or shorter than eight characters means today, and a time that is null or
// shorter than eight means midnight. A date of eight or more characters that cannot be read sets
// no moment instead of falling back to today. The date must be plain digits such as 20240305, the
// time colon-separated such as 09:30:07.
void CEasyTime::SetDateTime(const char* date, const char* time, uint16_t milliseconds)
{
    int year, month, day;
    if (date && std::strlen(date) > 7) {
        short y = 0, m = 0, d = 0;
        if (std::sscanf(date, "%04hd%02hd%02hd", &y, &m, &d) != 3) {
            // An unreadable date is no moment.
            SetTime(-1, 0);
            // SetTime leaves these two fields alone, so they are cleared by hand here.
            Stamp.TimeZone = Stamp.DstFlag = 0;
            return;
        }
        year = y;
        month = m;
        day = d;
    } else {
        const struct tm now = NowParts();
        year = now.tm_year + 1900;
        month = now.tm_mon + 1;
        day = now.tm_mday;
    }
    int hour = 0, minute = 0, second = 0;
    if (time && std::strlen(time) > 7) {
        // sscanf stores what it read before it failed: 09:ab:00 leaves hour at 9. All three are
        // reset so that a half-read time counts as midnight.
        if (std::sscanf(time, "%02d:%02d:%02d", &hour, &minute, &second) != 3) hour = minute = second = 0;
    }
    SetDateTimeParts(year, month, day, hour, minute, second, milliseconds);
}

// Reads 20240305, 202403, 2024-3-5 and 2024-3, taking the first of the month when there is no day.
// Null or any other shape keeps 1900-01-01, which lies before 1970, so LocalMoment turns it into
// -1 and the object ends up with no moment.
void CEasyTime::SetDateText(const char* text)
{
    int year = 1900, month = 1, day = 1;
    if (text) {
        const size_t len = std::strlen(text);
        // True when no character other than a digit occurs. That holds for empty text too, but its
        // length fits neither branch below, so the default date stays.
        const bool digitsOnly = std::strspn(text, "0123456789") == len;
        if (digitsOnly) {
            if (len == 8) {
                std::sscanf(text, "%04d%02d%02d", &year, &month, &day);
            } else if (len == 6) {
                std::sscanf(text, "%04d%02d", &year, &month);
                day = 1;
            }
        } else if (const char* dash = std::strchr(text, '-')) {
            year = std::atoi(text);
            // atoi stops at the first character that is not a digit, so the month ends at the
            // second dash without the text being cut up.
            month = std::atoi(dash + 1);
            const char* dash2 = std::strchr(dash + 1, '-');
            day = dash2 ? std::atoi(dash2 + 1) : 1;
        }
    }
    // Tests the day against 31 whatever the month, so 2023-02-30 passes and mktime moves it to 2
    // March. One bad part replaces the whole date, not just that part.
    if (month < 1 || month > 12 || day < 1 || day > 31) {
        year = 1900;
        month = 1;
        day = 1;
    }
    SetDateTimeParts(year, month, day, 0, 0, 0, 0);
}

// Reads twelve digits, so 202403050930 is 09:30 on 5 March 2024. Shorter, null or unreadable text
// gives the current minute instead. Seconds and milliseconds are 0 either way.
void CEasyTime::SetMinuteText(const char* text)
{
    int year, month, day, hour, minute;
    short y = 0, mo = 0, d = 0, h = 0, mi = 0;
    // The length test runs before sscanf because the widths are upper limits: a shorter text could
    // still fill all five fields, with the digits split in the wrong places. The values go to
    // short temporaries since %hd writes a short.
    if (text && std::strlen(text) > 11 &&
        std::sscanf(text, "%04hd%02hd%02hd%02hd%02hd", &y, &mo, &d, &h, &mi) == 5) {
        year = y;
        month = mo;
        day = d;
        hour = h;
        minute = mi;
    } else {
        const struct tm now = NowParts();
        year = now.tm_year + 1900;
        month = now.tm_mon + 1;
        day = now.tm_mday;
        hour = now.tm_hour;
        minute = now.tm_min;
    }
    SetDateTimeParts(year, month, day, hour, minute, 0, 0);
}

// --- CEasyTime: reading ----------------------------------------------------------------------

int64_t CEasyTime::MsUntil(int64_t seconds, uint16_t milliseconds) const
{
    // Positive when the given moment is later than this one. From 100 s 900 ms to 102 s 100 ms it
    // is 2000 + 100 - 900 = 1200.
    return (seconds - Stamp.Seconds) * 1000 + int64_t(milliseconds) - int64_t(Stamp.Milliseconds);
}

int64_t CEasyTime::MsUntilStamp(const EasyTimeStamp& stamp) const { return MsUntil(stamp.Seconds, stamp.Milliseconds); }

// Compares with a fresh reading of the wall clock, so setting the system clock changes the result,
// and a moment still to come gives a negative one.
int64_t CEasyTime::GetElapsedMs() const
{
    EasyTimeStamp now;
    ReadClock(now);
    return MsUntilStamp(now);
}

int64_t CEasyTime::MsUntilTime(const CEasyTime& other) const { return MsUntilStamp(other.Stamp); }

// Steps from the start of the month in days of 86400 seconds. For March 2024 that is 31 - 1 = 30
// days, giving the 31st.
int64_t CEasyTime::GetLastDayStart() const
{
    return GetMonthStart() + int64_t(DaysInMonth(GetMonth(), GetYear()) - 1) * 86400;
}

int64_t CEasyTime::GetNextMonthStart() const
{
    // Adds the full number of days, one more than GetLastDayStart: 30 for April, which gives 1
    // May.
    return GetMonthStart() + int64_t(DaysInMonth(GetMonth(), GetYear())) * 86400;
}

// Lowers the year and leaves the rest to mktime, so 29 February 2024 becomes 1 March 2023. The
// constructor used here sets the milliseconds to 0.
CEasyTime CEasyTime::GetYearBefore() const
{
    return CEasyTime(GetYear() - 1, GetMonth(), GetDay(), GetHour(), GetMinute(), GetSecond());
}

// The date as decimal digits: 2024-03-05 gives 20240305, so comparing two numbers compares the
// dates.
int32_t CEasyTime::GetDateNumber() const { return GetYear() * 10000 + GetMonth() * 100 + GetDay(); }

int64_t CEasyTime::GetDateTimeNumber() const
{
    // Each factor of 100 makes room for the next two-digit part: 2024-03-05 09:30:07 gives
    // 20240305093007. The cast on the year makes the whole chain 64-bit, as fourteen digits do not
    // fit in 32.
    return ((((int64_t(GetYear()) * 100 + GetMonth()) * 100 + GetDay()) * 100 + GetHour()) * 100 + GetMinute()) * 100 +
           GetSecond();
}

// Time from this moment to the other in whole seconds, milliseconds ignored. 45 gives 45s, 125
// gives 2m5s and 3725 gives 1h2m5s. Hours are not grouped into days, so 90000 gives 25h0m0s. A
// negative span is left in seconds, as -90s, because splitting it would put a sign on each part.
std::string CEasyTime::DurationText(const CEasyTime& other) const
{
    const long long d = static_cast<long long>(other.Stamp.Seconds - Stamp.Seconds);
    char buf[64];
    if (d < 0 || d < 60)
        Fmt(buf, sizeof buf, "%llds", d);
    else if (d >= 3600)
        Fmt(buf, sizeof buf, "%lldh%lldm%llds", d / 3600, (d % 3600) / 60, d % 60);
    else
        Fmt(buf, sizeof buf, "%lldm%llds", d / 60, d % 60);
    return buf;
}

// --- CEasyTime: formatters -------------------------------------------------------------------

#define Y (Parts.Year + 1900)
#define MO (Parts.Month + 1)
#define D Parts.Day
#define H Parts.Hour
#define MI Parts.Minute
#define S Parts.Second
#define MS static_cast<int>(Stamp.Milliseconds)

// Like the other formatters it returns the buffer it was given, which lets STRING_FORM pass the
// call straight to Str. The milliseconds are padded to three digits so that 45 ms reads .045 and
// not .45.
char* CEasyTime::FormatDateTimeMs(char* b, int n) const { return Fmt(b, n, "%04d-%02d-%02d %02d:%02d:%02d.%03d", Y, MO, D, H, MI, S, MS); }
char* CEasyTime::FormatDateTime(char* b, int n) const { return Fmt(b, n, "%04d-%02d-%02d %02d:%02d:%02d", Y, MO, D, H, MI, S); }
char* CEasyTime::FormatCompactDateTimeMs(char* b, int n) const { return Fmt(b, n, "%04d%02d%02d-%02d%02d%02d%03d", Y, MO, D, H, MI, S, MS); }
char* CEasyTime::FormatCompactDateTime(char* b, int n) const { return Fmt(b, n, "%04d%02d%02d-%02d%02d%02d", Y, MO, D, H, MI, S); }
char* CEasyTime::FormatNumDateColonTime(char* b, int n) const { return Fmt(b, n, "%04d%02d%02d %02d:%02d:%02d", Y, MO, D, H, MI, S); }
char* CEasyTime::FormatNumDateTime(char* b, int n) const { return Fmt(b, n, "%04d%02d%02d %02d%02d%02d", Y, MO, D, H, MI, S); }
// Eight digits without separators, a form that both SetDateTime and SetDateText can read back.
char* CEasyTime::FormatDateNum(char* b, int n) const { return Fmt(b, n, "%04d%02d%02d", Y, MO, D); }
char* CEasyTime::FormatDate(char* b, int n) const { return Fmt(b, n, "%04d-%02d-%02d", Y, MO, D); }
// No zero padding here, unlike FormatDate: 5 March 2024 is 2024.3.5. The length varies with the
// date, so these texts do not sort by date.
char* CEasyTime::FormatDottedDate(char* b, int n) const { return Fmt(b, n, "%d.%d.%d", Y, MO, D); }
char* CEasyTime::FormatChineseDate(char* b, int n) const { return Fmt(b, n, "%d" GBK_YEAR "%d" GBK_MONTH "%d" GBK_DAY, Y, MO, D); }
char* CEasyTime::FormatYearMonth(char* b, int n) const { return Fmt(b, n, "%04d-%02d", Y, MO); }
char* CEasyTime::FormatYearMonthNum(char* b, int n) const { return Fmt(b, n, "%04d%02d", Y, MO); }
char* CEasyTime::FormatChineseYearMonth(char* b, int n) const { return Fmt(b, n, "%d" GBK_YEAR "%d" GBK_MONTH, Y, MO); }
char* CEasyTime::FormatChineseMonthDay(char* b, int n) const { return Fmt(b, n, "%d" GBK_MONTH "%d" GBK_DAY, MO, D); }
char* CEasyTime::FormatMonthDay(char* b, int n) const { return Fmt(b, n, "%d-%d", MO, D); }
char* CEasyTime::FormatYear(char* b, int n) const { return Fmt(b, n, "%04d", Y); }
char* CEasyTime::FormatTimeMs(char* b, int n) const { return Fmt(b, n, "%02d:%02d:%02d.%03d", H, MI, S, MS); }
char* CEasyTime::FormatTime(char* b, int n) const { return Fmt(b, n, "%02d:%02d:%02d", H, MI, S); }
char* CEasyTime::FormatHourMinute(char* b, int n) const { return Fmt(b, n, "%02d:%02d", H, MI); }
char* CEasyTime::FormatSecondMs(char* b, int n) const { return Fmt(b, n, "%02d.%03d", S, MS); }
char* CEasyTime::FormatTimeNum(char* b, int n) const { return Fmt(b, n, "%02d%02d%02d", H, MI, S); }
// Twelve digits such as 202403050930, the form SetMinuteText reads.
char* CEasyTime::FormatMinuteNum(char* b, int n) const { return Fmt(b, n, "%04d%02d%02d%02d%02d", Y, MO, D, H, MI); }

char* CEasyTime::FormatChineseDateWeekday(char* b, int n) const
{
    if (!b || n <= 0) return b;
    // Below three bytes there is no room for the weekday character and its terminator, and Fmt
    // would get a size of 0 or less and leave the buffer unwritten for strcat to search.
    if (n < 3) {
        b[0] = '\0';
        return b;
    }
    // Two bytes are held back for the weekday character. With n = 64 the date takes at most 61
    // characters, the weekday 2 and the terminator 1, which fills the buffer exactly.
    Fmt(b, n - 2, "%d" GBK_YEAR "%d" GBK_MONTH "%d" GBK_DAY GBK_WIDE_SPACE GBK_WEEK, Y, MO, D);
    // Keeps the index inside the table; a weekday out of range is shown as Sunday.
    const int wd = Parts.Weekday >= 0 && Parts.Weekday < 7 ? Parts.Weekday : 0;
    std::strcat(b, kWeekdayChar[wd]);
    return b;
}

char* CEasyTime::FormatDateNumAfterDays(int32_t days, char* b, int n) const
{
    struct tm t {};
    // Works on a shifted copy of the seconds, so the object does not change, and days may be
    // negative. If the shifted moment lies before 1970 the text is 19000100, whose day 00 marks it
    // as no real date.
    if (!LocalParts(Stamp.Seconds + int64_t(days) * 86400, t)) return Fmt(b, n, "%04d%02d%02d", 1900, 1, 0);
    // The calendar is worked out again from the shifted seconds, so month ends and leap days come
    // out right: 2024-02-28 plus 2 days gives 20240301.
    return Fmt(b, n, "%04d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
}

#undef Y
#undef MO
#undef D
#undef H
#undef MI
#undef S
#undef MS

// Makes the std::string twin of a buffer formatter. Str copies the text before buf goes out of
// scope. The longest of these forms has 23 characters, so 64 bytes leave it uncut; a longer new
// format would be cut silently by Fmt.
#define STRING_FORM(name, formatter)       \
    std::string CEasyTime::name() const    \
    {                                      \
        char buf[64];                      \
        return Str(formatter(buf, sizeof buf)); \
    }

STRING_FORM(DateTimeMsStr, FormatDateTimeMs)
STRING_FORM(DateTimeStr, FormatDateTime)
STRING_FORM(CompactDateTimeMsStr, FormatCompactDateTimeMs)
STRING_FORM(CompactDateTimeStr, FormatCompactDateTime)
STRING_FORM(NumDateColonTimeStr, FormatNumDateColonTime)
STRING_FORM(NumDateTimeStr, FormatNumDateTime)
STRING_FORM(DateNumStr, FormatDateNum)
STRING_FORM(DateStr, FormatDate)
STRING_FORM(DottedDateStr, FormatDottedDate)
STRING_FORM(ChineseDateWeekdayStr, FormatChineseDateWeekday)
STRING_FORM(ChineseDateStr, FormatChineseDate)
STRING_FORM(YearMonthStr, FormatYearMonth)
STRING_FORM(YearMonthNumStr, FormatYearMonthNum)
STRING_FORM(ChineseYearMonthStr, FormatChineseYearMonth)
STRING_FORM(ChineseMonthDayStr, FormatChineseMonthDay)
STRING_FORM(MonthDayStr, FormatMonthDay)
STRING_FORM(YearStr, FormatYear)
STRING_FORM(TimeMsStr, FormatTimeMs)
STRING_FORM(TimeStr, FormatTime)
STRING_FORM(HourMinuteStr, FormatHourMinute)
STRING_FORM(SecondMsStr, FormatSecondMs)
STRING_FORM(TimeNumStr, FormatTimeNum)
STRING_FORM(MinuteNumStr, FormatMinuteNum)

#undef STRING_FORM

std::string CEasyTime::DateNumAfterDaysStr(int32_t days) const
{
    // Written out because STRING_FORM only makes members without parameters, and this one has to
    // pass the day count on.
    char buf[64];
    return Str(FormatDateNumAfterDays(days, buf, sizeof buf));
}
