// A point in time with milliseconds and its broken-down local date and time.
#pragma once
#include <cstdint>
#include <string>

// The moment: seconds since 1970-01-01 00:00 UTC, milliseconds, and the time-zone minutes west
// of UTC and daylight flag the clock reported (0 when not read from the clock).
struct EasyTimeStamp {
    int64_t Seconds = 0;
    uint16_t Milliseconds = 0;
    int16_t TimeZone = 0;
    int16_t DstFlag = 0;
};

// Local broken-down time; all 0 when the seconds cannot be converted (before 1970, or -1).
struct EasyTimeParts {
    int32_t Second = 0;
    int32_t Minute = 0;
    int32_t Hour = 0;
    int32_t Day = 0;     // 1..31
    int32_t Month = 0;   // 0..11
    int32_t Year = 0;    // year - 1900
    int32_t Weekday = 0; // 0 = Sunday
    int32_t YearDay = 0;
    int32_t Dst = 0;
};

class CEasyTime_base {
public:
    virtual ~CEasyTime_base() = default;

    virtual void Clear() = 0;
    virtual void SetDateTimeParts(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                                  int32_t second, uint16_t milliseconds) = 0;
    virtual void SetTime(int64_t seconds, uint16_t milliseconds) = 0;
    virtual void SetStamp(const EasyTimeStamp& stamp) = 0;
    virtual void SetNow() = 0;
    virtual EasyTimeStamp GetStamp() const = 0;
    virtual int64_t GetSeconds() const = 0;
    virtual int16_t GetMilliseconds() const = 0;
    virtual int32_t GetSecondsOfDay() const = 0;
    virtual const EasyTimeParts* GetParts() const = 0;
    // Buffer formatters: at most size - 1 characters, always terminated; return the buffer.
    virtual char* FormatDateTimeMs(char* buf, int size) const = 0; // 2024-03-05 09:08:07.006
    virtual char* FormatDateTime(char* buf, int size) const = 0;   // 2024-03-05 09:08:07
    virtual char* FormatDateNum(char* buf, int size) const = 0;    // 20240305
    virtual char* FormatDate(char* buf, int size) const = 0;       // 2024-03-05
    virtual char* FormatYear(char* buf, int size) const = 0;       // 2024
    virtual char* FormatTimeMs(char* buf, int size) const = 0;     // 09:08:07.006
    // Milliseconds from this moment to the given one.
    virtual int64_t MsUntil(int64_t seconds, uint16_t milliseconds) const = 0;
    virtual int64_t MsUntilStamp(const EasyTimeStamp& stamp) const = 0;
    // Milliseconds from this moment to now.
    virtual int64_t GetElapsedMs() const = 0;

    // Each non-null out receives its part: year in full, month 1..12, weekday 0 = Sunday.
    virtual void GetDateTimeParts(int16_t* year, int16_t* month, int16_t* day, int16_t* hour,
                                  int16_t* minute, int16_t* second, int16_t* weekday) const;
    virtual int32_t GetYear() const { return Parts.Year + 1900; }
    virtual int32_t GetMonth() const { return Parts.Month + 1; }
    virtual int32_t GetDay() const { return Parts.Day; }
    virtual int32_t GetWeekday() const { return Parts.Weekday; }
    virtual bool IsWeekend() const { return Parts.Weekday == 0 || Parts.Weekday == 6; }
    virtual int32_t GetHour() const { return Parts.Hour; }
    virtual int32_t GetMinute() const { return Parts.Minute; }
    virtual int32_t GetSecond() const { return Parts.Second; }

    // Days of month 1..12 of a year.
    static int32_t DaysInMonth(int32_t month, int32_t year);

protected:
    EasyTimeStamp Stamp;
    EasyTimeParts Parts;
};

class CEasyTime : public CEasyTime_base {
public:
    // Now, from the clock.
    CEasyTime();
    // That moment; time-zone and daylight fields as the clock reports them now.
    CEasyTime(int64_t seconds, uint16_t milliseconds);
    // That local moment (month 1..12), milliseconds 0.
    CEasyTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second);

    void Clear() override;
    void SetDateTimeParts(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                          int32_t second, uint16_t milliseconds) override;
    void SetTime(int64_t seconds, uint16_t milliseconds) override;
    void SetStamp(const EasyTimeStamp& stamp) override;
    void SetNow() override;
    EasyTimeStamp GetStamp() const override { return Stamp; }
    int64_t GetSeconds() const override { return Stamp.Seconds; }
    int16_t GetMilliseconds() const override { return static_cast<int16_t>(Stamp.Milliseconds); }
    int32_t GetSecondsOfDay() const override { return Parts.Hour * 3600 + Parts.Minute * 60 + Parts.Second; }
    const EasyTimeParts* GetParts() const override { return &Parts; }
    char* FormatDateTimeMs(char* buf, int size) const override;
    char* FormatDateTime(char* buf, int size) const override;
    char* FormatDateNum(char* buf, int size) const override;
    char* FormatDate(char* buf, int size) const override;
    char* FormatYear(char* buf, int size) const override;
    char* FormatTimeMs(char* buf, int size) const override;
    int64_t MsUntil(int64_t seconds, uint16_t milliseconds) const override;
    int64_t MsUntilStamp(const EasyTimeStamp& stamp) const override;
    int64_t GetElapsedMs() const override;

    // Date "YYYYMMDD" (shorter or null: today), time "HH:MM:SS" (shorter or null: midnight).
    virtual void SetDateTime(const char* date, const char* time, uint16_t milliseconds);
    // "YYYYMMDD", "YYYYMM", "Y-M-D" or "Y-M"; anything else gives seconds -1 and zero parts.
    virtual void SetDateText(const char* text);
    // "YYYYMMDDHHMM" (shorter or null: the current minute), second and millisecond 0.
    virtual void SetMinuteText(const char* text);
    virtual int64_t GetTimeMs() const { return Stamp.Seconds * 1000 + Stamp.Milliseconds; }
    virtual int64_t GetDayStart() const { return Stamp.Seconds - GetSecondsOfDay(); }
    virtual int64_t GetMonthStart() const { return GetDayStart() - int64_t(Parts.Day - 1) * 86400; }
    virtual int64_t GetLastDayStart() const;
    virtual int64_t GetNextMonthStart() const;
    // Same month, day and time one year earlier (29 February becomes 1 March).
    virtual CEasyTime GetYearBefore() const;

    virtual std::string DateTimeMsStr() const;                                 // 2024-03-05 09:08:07.006
    virtual std::string DateTimeStr() const;                                   // 2024-03-05 09:08:07
    virtual std::string CompactDateTimeMsStr() const;                          // 20240305-090807006
    virtual char* FormatCompactDateTimeMs(char* buf, int size) const;
    virtual std::string CompactDateTimeStr() const;                            // 20240305-090807
    virtual char* FormatCompactDateTime(char* buf, int size) const;
    virtual std::string NumDateColonTimeStr() const;                           // 20240305 09:08:07
    virtual char* FormatNumDateColonTime(char* buf, int size) const;
    virtual std::string NumDateTimeStr() const;                                // 20240305 090807
    virtual char* FormatNumDateTime(char* buf, int size) const;
    virtual std::string DateNumStr() const;                                    // 20240305
    virtual std::string DateStr() const;                                       // 2024-03-05
    virtual std::string DottedDateStr() const;                                 // 2024.3.5
    virtual char* FormatDottedDate(char* buf, int size) const;
    virtual std::string ChineseDateWeekdayStr() const;                         // 2024年3月5日　星期二 (GBK)
    virtual char* FormatChineseDateWeekday(char* buf, int size) const;
    virtual std::string DateNumAfterDaysStr(int32_t days) const;               // days later, 20240306
    virtual char* FormatDateNumAfterDays(int32_t days, char* buf, int size) const;
    virtual std::string ChineseDateStr() const;                                // 2024年3月5日
    virtual char* FormatChineseDate(char* buf, int size) const;
    virtual std::string YearMonthStr() const;                                  // 2024-03
    virtual char* FormatYearMonth(char* buf, int size) const;
    virtual std::string YearMonthNumStr() const;                               // 202403
    virtual char* FormatYearMonthNum(char* buf, int size) const;
    virtual std::string ChineseYearMonthStr() const;                           // 2024年3月
    virtual char* FormatChineseYearMonth(char* buf, int size) const;
    virtual std::string ChineseMonthDayStr() const;                            // 3月5日
    virtual char* FormatChineseMonthDay(char* buf, int size) const;
    virtual std::string MonthDayStr() const;                                   // 3-5
    virtual char* FormatMonthDay(char* buf, int size) const;
    virtual std::string YearStr() const;                                       // 2024
    virtual std::string TimeMsStr() const;                                     // 09:08:07.006
    virtual std::string TimeStr() const;                                       // 09:08:07
    virtual char* FormatTime(char* buf, int size) const;
    virtual std::string HourMinuteStr() const;                                 // 09:08
    virtual char* FormatHourMinute(char* buf, int size) const;
    virtual std::string SecondMsStr() const;                                   // 07.006
    virtual char* FormatSecondMs(char* buf, int size) const;
    virtual std::string TimeNumStr() const;                                    // 090807
    virtual char* FormatTimeNum(char* buf, int size) const;
    virtual std::string MinuteNumStr() const;                                  // 202403050908
    virtual char* FormatMinuteNum(char* buf, int size) const;
    virtual int32_t GetDateNumber() const;                                     // 20240305
    virtual int64_t GetDateTimeNumber() const;                                 // 20240305090807
    virtual int64_t MsUntilTime(const CEasyTime& other) const;
    // Seconds from this moment to the other as "-5s", "45s", "2m5s" or "1h2m5s".
    virtual std::string DurationText(const CEasyTime& other) const;

private:
    void UpdateFields();
};
