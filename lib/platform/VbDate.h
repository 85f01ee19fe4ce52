#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QString>

namespace telvar {

// The parts of a date value, as the runtime splits it.
struct DateParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0;
};

// Date values of the runtime: days since 1899-12-30 with the time of day as the fraction.
// Before that day the whole part counts backwards and the fraction still adds time
// (-1.25 is 1899-12-29 06:00). Valid from year 100 to 9999.
class VbDate {
public:
    static constexpr double MinSerial = -657434.0;        // 0100-01-01
    static constexpr double MaxSerial = 2958465.99998843;  // 9999-12-31 23:59:59

    static bool isValid(double serial) { return serial >= MinSerial && serial < 2958466.0; }

    // Day number of a calendar date (no range check) and back.
    static long long daysFromCivil(int year, int month, int day);
    static void civilFromDays(long long days, int& year, int& month, int& day);

    // Splits to the nearest second; error 6 outside the valid range.
    static DateParts split(double serial);
    // Whole date part and time fraction put together; error 6 outside the valid range.
    static double join(const DateParts& parts);
    static double join(long long days, double timeFraction);
    // Whole day number (towards zero) and the non-negative fraction of a day.
    static long long dayPart(double serial);
    static double timePart(double serial);

    // DateSerial: months and days beyond their range roll over; years 0-29 mean 2000-2029,
    // 30-99 mean 1930-1999. Error 5 when the result lies outside the valid range.
    static double dateSerial(int year, int month, int day);
    // TimeSerial: the time as a fraction of a day, rolling over into days (negative allowed).
    static double timeSerial(int hour, int minute, int second);

    static QDateTime toQDateTime(double serial);
    static QDate toQDate(double serial);
    static QTime toQTime(double serial);
    // An invalid QDateTime/QDate converts to 0 (1899-12-30).
    static double fromQDateTime(const QDateTime& value);
    static double fromQDate(const QDate& value);
    static double fromQTime(const QTime& value);

    // 1 = Sunday ... 7 = Saturday.
    static int weekdaySunday(double serial);

    // First day of the week arguments (vbSunday = 1 ... vbSaturday = 7; 0 uses Sunday).
    static constexpr int Sunday = 1;
    static constexpr int Monday = 2;
    // First week of the year: 1 the week of January 1, 2 the first with four days,
    // 3 the first full week.
    static constexpr int FirstJan1 = 1;
    static constexpr int FirstFourDays = 2;
    static constexpr int FirstFullWeek = 3;

    // Weekday counted from firstDayOfWeek (1 = that day).
    static int weekday(double serial, int firstDayOfWeek = Sunday);
    static int year(double serial) { return split(serial).year; }
    static int month(double serial) { return split(serial).month; }
    static int day(double serial) { return split(serial).day; }
    static int hour(double serial) { return split(serial).hour; }
    static int minute(double serial) { return split(serial).minute; }
    static int second(double serial) { return split(serial).second; }

    // Intervals "yyyy", "q", "m", "y", "d", "w", "ww", "h", "n", "s" (any case); error 5 otherwise.
    // Adding months keeps the day, or the month's last day when it is shorter.
    static double dateAdd(const QString& interval, long long number, double serial);
    static long long dateDiff(const QString& interval, double date1, double date2, int firstDayOfWeek = Sunday,
                              int firstWeekOfYear = FirstJan1);
    static int datePart(const QString& interval, double serial, int firstDayOfWeek = Sunday,
                        int firstWeekOfYear = FirstJan1);

    // Now, Date and Time of the runtime (local clock; Date has no time, Time has no date).
    static double now();
    static double today();
    static double timeOfDay();

    // Serial as a point on a continuous day line (for before 1899-12-30) and back.
    static double toLinear(double serial);
    static double fromLinear(double linear);
};

} // namespace telvar
