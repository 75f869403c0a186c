/*
 * Checks how CEasyTime turns a moment into text, reads text back into a moment and does calendar
 * arithmetic, with the expected values in China time. A moment is held as seconds since 1970 plus
 * milliseconds, and -1 seconds marks one that could not be read. The tables pair an input with its
 * expected result, and the loop after each table makes the checks. The test of the current time
 * installs a manual clock before it builds an object, because the default constructor takes its
 * moment from that clock.
 */
#include "terminal/util/EasyTime.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/win/Clock.h"
#include "tests/util/ShanghaiTz.h"

namespace {

// Tuesday 2024-03-05 09:08:07.006 in China.
const int64_t kMoment = 1709600887;

TEST_F(ShanghaiTime, FormatterTable)
{
    // Month, day, hour, minute and second all have one digit here, which shows the formats that
    // pad (2024-03-05, 09:08) and those that do not (2024.3.5, 3-5).
    CEasyTime t(kMoment, 6);
    struct Case {
        std::string got, expected;
    } cases[] = {
        {t.DateTimeMsStr(), "2024-03-05 09:08:07.006"},
        {t.DateTimeStr(), "2024-03-05 09:08:07"},
        {t.CompactDateTimeMsStr(), "20240305-090807006"},
        {t.CompactDateTimeStr(), "20240305-090807"},
        {t.NumDateColonTimeStr(), "20240305 09:08:07"},
        {t.NumDateTimeStr(), "20240305 090807"},
        {t.DateNumStr(), "20240305"},
        {t.DateStr(), "2024-03-05"},
        {t.DottedDateStr(), "2024.3.5"},
        {t.ChineseDateWeekdayStr(), "2024\xC4\xEA" "3\xD4\xC2" "5\xC8\xD5\xA1\xA1\xD0\xC7\xC6\xDA\xB6\xFE"},
        {t.DateNumAfterDaysStr(1), "20240306"},
        {t.DateNumAfterDaysStr(-5), "20240229"},
        {t.ChineseDateStr(), "2024\xC4\xEA" "3\xD4\xC2" "5\xC8\xD5"},
        {t.YearMonthStr(), "2024-03"},
        {t.YearMonthNumStr(), "202403"},
        {t.ChineseYearMonthStr(), "2024\xC4\xEA" "3\xD4\xC2"},
        {t.ChineseMonthDayStr(), "3\xD4\xC2" "5\xC8\xD5"},
        {t.MonthDayStr(), "3-5"},
        {t.YearStr(), "2024"},
        {t.TimeMsStr(), "09:08:07.006"},
        {t.TimeStr(), "09:08:07"},
        {t.HourMinuteStr(), "09:08"},
        {t.SecondMsStr(), "07.006"},
        {t.TimeNumStr(), "090807"},
        {t.MinuteNumStr(), "202403050908"},
        {std::to_string(t.GetDateNumber()), "20240305"},
        {std::to_string(t.GetDateTimeNumber()), "20240305090807"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, c.got);
    // Weekdays count from Sunday as 0, so Tuesday is 2.
    EXPECT_EQ(2, t.GetWeekday());
    EXPECT_EQ(9 * 3600 + 8 * 60 + 7, t.GetSecondsOfDay());
    EXPECT_EQ(kMoment * 1000 + 6, t.GetTimeMs());
    int16_t y = 0, mo = 0, d = 0, wd = -1;
    // A null pointer skips a part the caller does not want. The weekday starts at -1 because 0
    // would already be a valid answer, Sunday.
    t.GetDateTimeParts(&y, &mo, &d, nullptr, nullptr, nullptr, &wd);
    EXPECT_EQ(2024, y);
    EXPECT_EQ(3, mo);
    EXPECT_EQ(5, d);
    EXPECT_EQ(2, wd);
}

TEST_F(ShanghaiTime, FormattersCutToTheBuffer)
{
    CEasyTime t(kMoment, 6);
    char buf[64];
    // The size counts the terminator: 5 leaves room for four characters, and 1 gives an empty
    // string.
    EXPECT_STREQ("2024", t.FormatDateTimeMs(buf, 5));
    EXPECT_STREQ("", t.FormatTime(buf, 1));
    EXPECT_EQ(nullptr, t.FormatDate(nullptr, 10));
    // The weekday character always follows the (cut) date part.
    EXPECT_STREQ("202\xB6\xFE", t.FormatChineseDateWeekday(buf, 6));
    // The weekday character takes two GBK bytes. A size of 6 holds three date bytes, the character
    // and the terminator; a size of 2 cannot hold the character with its terminator, so the text
    // stays empty.
    EXPECT_STREQ("", t.FormatChineseDateWeekday(buf, 2));
    buf[10] = 'x';
    // The comparison reads up to the first zero byte, so the formatter must end its eight digits
    // itself, whatever the buffer held before.
    t.FormatDateNum(buf, 64);
    EXPECT_STREQ("20240305", buf);
}

// A text without a day means the first of the month, so 202403 gives 20240301. Month 13 and day 0
// are refused, while 29 February 2023 rolls over to 1 March.
TEST_F(ShanghaiTime, SetDateTextTable)
{
    struct Case {
        const char* text;
        int64_t seconds; // -1: unreadable
        int date;
    } cases[] = {
        {"20240305", 1709568000, 20240305},
        {"202403", 1709222400, 20240301},
        {"2024-3-5", 1709568000, 20240305},
        {"2024-03", 1709222400, 20240301},
        {"20240229", 1709136000, 20240229},
        {"20230229", 1677600000, 20230301}, // normalised by the C library
        {"2024/03/05", -1, 0},
        {"20241305", -1, 0},
        {"20240300", -1, 0},
        {"12345", -1, 0},
        {"", -1, 0},
        {nullptr, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "null");
        // Starting from a valid moment with 6 milliseconds proves that a failed read also replaces
        // the old value instead of keeping it.
        CEasyTime t(kMoment, 6);
        t.SetDateText(c.text);
        EXPECT_EQ(c.seconds, t.GetSeconds());
        EXPECT_EQ(0, t.GetMilliseconds());
        if (c.seconds == -1) {
            const EasyTimeParts* p = t.GetParts();
            // An unreadable text leaves the broken-down fields at zero too; one sum covers the
            // eight of them.
            EXPECT_EQ(0, p->Year + p->Month + p->Day + p->Hour + p->Minute + p->Second + p->Weekday + p->YearDay);
        } else {
            EXPECT_EQ(c.date, t.GetDateNumber());
        }
    }
}

TEST_F(ShanghaiTime, MonthEnds)
{
    struct Case {
        int y, m, d;
        int daysInMonth;
        const char *dayStart, *monthStart, *lastDayStart, *nextMonthStart;
    } cases[] = {
        {2024, 3, 5, 31, "20240305", "20240301", "20240331", "20240401"},
        {2024, 2, 29, 29, "20240229", "20240201", "20240229", "20240301"},
        {2023, 2, 10, 28, "20230210", "20230201", "20230228", "20230301"},
        {2024, 12, 31, 31, "20241231", "20241201", "20241231", "20250101"},
        {2024, 4, 30, 30, "20240430", "20240401", "20240430", "20240501"},
        {2000, 2, 1, 29, "20000201", "20000201", "20000229", "20000301"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d);
        // A time just before midnight shows that the four start functions drop the time of day and
        // do not merely move the date.
        CEasyTime t(c.y, c.m, c.d, 23, 59, 58);
        EXPECT_EQ(c.daysInMonth, CEasyTime::DaysInMonth(c.m, c.y));
        const int64_t starts[] = {t.GetDayStart(), t.GetMonthStart(), t.GetLastDayStart(), t.GetNextMonthStart()};
        const char* expected[] = {c.dayStart, c.monthStart, c.lastDayStart, c.nextMonthStart};
        for (int i = 0; i < 4; ++i) {
            CEasyTime s(starts[i], 0);
            EXPECT_EQ(expected[i], s.DateNumStr()) << i;
            EXPECT_EQ(0, s.GetSecondsOfDay()) << i;
        }
    }
    // Century years are leap years only when 400 divides them: 1900 and 2100 have 28 days in
    // February, and 2000 in the table above has 29.
    EXPECT_EQ(28, CEasyTime::DaysInMonth(2, 1900));
    EXPECT_EQ(28, CEasyTime::DaysInMonth(2, 2100));
}

TEST_F(ShanghaiTime, YearBeforeAndWeekend)
{
    CEasyTime leap(2024, 2, 29, 10, 11, 12);
    const CEasyTime before = leap.GetYearBefore();
    // 29 February 2023 does not exist, so the date moves on to 1 March while the time of day is
    // kept.
    EXPECT_EQ("2023-03-01 10:11:12.000", before.DateTimeMsStr());
    EXPECT_EQ("2023-03-05 09:08:07", CEasyTime(kMoment, 6).GetYearBefore().DateTimeStr());

    for (int day = 3; day <= 9; ++day) { // Sunday 3 March to Saturday 9 March 2024
        CEasyTime t(2024, 3, day, 12, 0, 0);
        EXPECT_EQ(day - 3, t.GetWeekday());
        EXPECT_EQ(day == 3 || day == 9, t.IsWeekend()) << day;
    }
}

TEST_F(ShanghaiTime, ClearAndSetters)
{
    CEasyTime t(kMoment, 6);
    t.Clear();
    EXPECT_EQ(0, t.GetSeconds());
    // Zero seconds is midnight UTC, which is 08:00 in China.
    EXPECT_EQ("1970-01-01 08:00:00.000", t.DateTimeMsStr());

    t.SetDateTime("20240229", "13:14:15", 16);
    EXPECT_EQ("2024-02-29 13:14:15.016", t.DateTimeMsStr());
    EXPECT_EQ(0, t.GetStamp().TimeZone);
    t.SetDateTime("20240229", "13:14", 0); // short time: midnight
    EXPECT_EQ("2024-02-29 00:00:00", t.DateTimeStr());

    t.SetMinuteText("202402291314");
    EXPECT_EQ("2024-02-29 13:14:00.000", t.DateTimeMsStr());

    t.SetDateTimeParts(2024, 3, 31, 23, 59, 59, 999);
    EXPECT_EQ("2024-03-31 23:59:59.999", t.DateTimeMsStr());
    t.SetDateTimeParts(1969, 12, 31, 0, 0, 0, 0); // before 1970: no moment
    EXPECT_EQ(-1, t.GetSeconds());
    // With the fields zeroed, GetYear gives 1900, since the stored year counts from there.
    EXPECT_EQ(0, t.GetYear() - 1900);

    EasyTimeStamp s;
    s.Seconds = kMoment;
    s.Milliseconds = 6;
    s.TimeZone = -480;
    t.SetStamp(s);
    // The zone is in minutes and negative east of Greenwich: -480 is eight hours ahead. SetTime
    // below changes the moment but leaves the zone alone.
    EXPECT_EQ(-480, t.GetStamp().TimeZone);
    EXPECT_EQ("09:08:07.006", t.TimeMsStr());
    t.SetTime(kMoment + 60, 7);
    EXPECT_EQ(-480, t.GetStamp().TimeZone);
    EXPECT_EQ("09:09:07.007", t.TimeMsStr());
}

TEST_F(ShanghaiTime, NowAndDifferencesFromTheClock)
{
    qm::ManualClock clock(0, kMoment * 1000 + 6);
    qm::ScopedClock use(clock);
    CEasyTime t;
    EXPECT_EQ(kMoment, t.GetSeconds());
    EXPECT_EQ(6, t.GetMilliseconds());
    EXPECT_EQ(-480, t.GetStamp().TimeZone);
    EXPECT_EQ(0, t.GetElapsedMs());
    clock.Advance(1500);
    EXPECT_EQ(1500, t.GetElapsedMs());
    // The result is target minus own time: one second back and no milliseconds, against 6 of its
    // own, makes -1000 - 6 = -1006.
    EXPECT_EQ(-1006, t.MsUntil(kMoment - 1, 0));
    CEasyTime later;
    EXPECT_EQ(1500, t.MsUntilTime(later));
    EXPECT_EQ(-1500, later.MsUntilStamp(t.GetStamp()));

    t.SetDateTime(nullptr, "10:00:00", 0); // today
    EXPECT_EQ("2024-03-05 10:00:00", t.DateTimeStr());
    t.SetMinuteText("2024"); // short: the current minute
    // The clock stands at 09:08:08.506 by now; the fallback keeps its minute and drops the rest.
    EXPECT_EQ("2024-03-05 09:08:00", t.DateTimeStr());
}

TEST_F(ShanghaiTime, DurationTextTable)
{
    const struct {
        int64_t d;
        const char* text;
    } cases[] = {{-5, "-5s"}, {0, "0s"}, {45, "45s"}, {59, "59s"}, {60, "1m0s"}, {125, "2m5s"},
                 {3599, "59m59s"}, {3600, "1h0m0s"}, {3725, "1h2m5s"}, {90061, "25h1m1s"}};
    // The 900 milliseconds must not count: with d = 45 the real gap is 44.1 seconds, yet the text
    // is 45s. Hours do not roll over into days, so 90061 seconds read 25h1m1s.
    CEasyTime a(kMoment, 900);
    for (const auto& c : cases) EXPECT_EQ(c.text, a.DurationText(CEasyTime(kMoment + c.d, 0)));
}

} // namespace
