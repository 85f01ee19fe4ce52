/*
 * Does date arithmetic on a serial number of days, where the sign belongs to the day and the
 * fraction is a time of day. Reading goes through split, which checks the range, rounds to the
 * second and hands the day number to civilFromDays; writing goes through daysFromCivil and join.
 * Month steps work on calendar parts, while day and clock steps go through toLinear and
 * fromLinear, because plain addition on a negative serial would move its time the wrong way. An
 * unknown interval or a date out of range ends in a VbError exception.
 */
#include "VbDate.h"

#include "VbError.h"

#include <cmath>

namespace telvar {

namespace {
constexpr long long EpochOffset = 693899;   // days from 0000-03-01 based count to 1899-12-30
}

// Years are counted from 1 March, so the leap day comes last and January and February belong to
// the year before.
long long VbDate::daysFromCivil(int y, int m, int d) {
    // Proleptic Gregorian day count (after H. Hinnant), shifted to 1899-12-30 = 0.
    y -= m <= 2;
    // Rounds down, so yoe stays within 0 to 399 for negative years too: y = -1 gives era -1 and
    // yoe 399.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Days before the month in a March-based year: May has index 2, and (153 * 2 + 2) / 5 = 61,
    // the days of March and April.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - EpochOffset;
}

void VbDate::civilFromDays(long long z, int& year, int& month, int& day) {
    z += EpochOffset;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days passed so far before dividing by 365. The last day of a cycle, doe
    // 146096, becomes 145999 and yields year 399, where a plain division would yield 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long y = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February go back to the calendar year after the March-based one.
    year = static_cast<int>(y + (month <= 2));
}

long long VbDate::dayPart(double serial) { return static_cast<long long>(std::trunc(serial)); }

double VbDate::timePart(double serial) { return std::fabs(serial - std::trunc(serial)); }

DateParts VbDate::split(double serial) {
    // NaN fails this test too, so the integer conversions below get a value in range.
    if (!isValid(serial)) throw VbError::overflow();
    long long days = dayPart(serial);
    long long seconds = std::llround(timePart(serial) * 86400.0);
    if (seconds >= 86400) {   // rounds up into the next day
        seconds -= 86400;
        days += 1;   // the calendar day after, whatever the sign of the serial
    }
    DateParts p;
    civilFromDays(days, p.year, p.month, p.day);
    p.hour = int(seconds / 3600);
    p.minute = int(seconds / 60 % 60);
    p.second = int(seconds % 60);
    return p;
}

double VbDate::join(long long days, double timeFraction) {
    // On negative days the fraction moves away from zero: day -1 at 06:00 is -1 - 0.25 = -1.25,
    // which dayPart and timePart take apart again.
    double serial = days >= 0 ? double(days) + timeFraction : double(days) - timeFraction;
    if (!isValid(serial)) throw VbError::overflow();
    return serial;
}

double VbDate::join(const DateParts& p) {
    double t = (p.hour * 3600.0 + p.minute * 60.0 + p.second) / 86400.0;
    return join(daysFromCivil(p.year, p.month, p.day), t);
}

double VbDate::dateSerial(int year, int month, int day) {
    if (year >= 0 && year < 30) year += 2000;
    else if (year >= 30 && year < 100) year += 1900;
    // Counting months from year 0 lets a month outside 1 to 12 carry into the year: 2024 with
    // month 0 gives m0 = 24287, which is month 12 of 2023.
    long long m0 = static_cast<long long>(year) * 12 + (month - 1);
    long long y = m0 >= 0 ? m0 / 12 : (m0 - 11) / 12;
    int m = int(m0 - y * 12) + 1;
    if (y < 100 || y > 9999) throw VbError::invalidProcedureCall();
    // The day is an offset from the first of the month, so day 0 of March 2024 is 29 February.
    // That offset can leave the valid range, hence the second check.
    double serial = double(daysFromCivil(int(y), m, 1) + (day - 1));
    if (!isValid(serial)) throw VbError::invalidProcedureCall();
    return serial;
}

double VbDate::timeSerial(int hour, int minute, int second) {
    long long total = static_cast<long long>(hour) * 3600 + static_cast<long long>(minute) * 60 + second;
    // Negative totals count back from midnight of day 0, the way a date value does.
    if (total >= 0) return total / 86400.0;
    // One hour before midnight, total -3600, gives day -1 and rest 82800; join makes that about
    // -1.9583, which is 23:00 on 1899-12-29.
    long long days = (total - 86399) / 86400;   // floor
    long long rest = total - days * 86400;
    return join(days, rest / 86400.0);
}

QDateTime VbDate::toQDateTime(double serial) {
    DateParts p = split(serial);
    return QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second));
}

// Works from the rounded parts, so a time less than half a second before midnight yields the next
// day.
QDate VbDate::toQDate(double serial) {
    DateParts p = split(serial);
    return QDate(p.year, p.month, p.day);
}

QTime VbDate::toQTime(double serial) {
    DateParts p = split(serial);
    return QTime(p.hour, p.minute, p.second);
}

// Keeps the milliseconds, unlike the way back through split. A valid date outside the runtime's
// range raises error 6 in join.
double VbDate::fromQDateTime(const QDateTime& value) {
    if (!value.isValid()) return 0;
    double t = value.time().msecsSinceStartOfDay() / 86400000.0;
    return join(daysFromCivil(value.date().year(), value.date().month(), value.date().day()), t);
}

double VbDate::fromQDate(const QDate& value) {
    if (!value.isValid()) return 0;
    return join(daysFromCivil(value.year(), value.month(), value.day()), 0.0);
}

double VbDate::fromQTime(const QTime& value) {
    if (!value.isValid()) return 0;
    return value.msecsSinceStartOfDay() / 86400000.0;
}

int VbDate::weekdaySunday(double serial) {
    DateParts p = split(serial);
    long long days = daysFromCivil(p.year, p.month, p.day);
    // 1899-12-30 was a Saturday.
    long long w = ((days % 7) + 7 + 6) % 7;   // 0 = Sunday
    return int(w) + 1;
}

} // namespace telvar

namespace telvar {

namespace {

enum class Interval { Year, Quarter, Month, DayOfYear, Day, Weekday, Week, Hour, Minute, Second };

Interval parseInterval(const QString& text) {
    const QString t = text.trimmed().toLower();
    if (t == u"yyyy") return Interval::Year;
    if (t == u"q") return Interval::Quarter;
    if (t == u"m") return Interval::Month;
    if (t == u"y") return Interval::DayOfYear;
    if (t == u"d") return Interval::Day;
    if (t == u"w") return Interval::Weekday;
    if (t == u"ww") return Interval::Week;
    if (t == u"h") return Interval::Hour;
    if (t == u"n") return Interval::Minute;
    if (t == u"s") return Interval::Second;
    throw VbError::invalidProcedureCall();
}

int checkFirstDay(int firstDayOfWeek) {
    if (firstDayOfWeek == 0) return VbDate::Sunday;
    if (firstDayOfWeek < 1 || firstDayOfWeek > 7) throw VbError::invalidProcedureCall();
    return firstDayOfWeek;
}

// Rounds towards minus infinity where "/" rounds towards zero: floorDiv(-1, 60) is -1, not 0. b
// must be positive.
long long floorDiv(long long a, long long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Day number of the start of the week that holds `days`.
long long weekStart(long long days, int firstDayOfWeek) {
    // weekday of `days` with Sunday = 0: 1899-12-30 (day 0) was a Saturday.
    long long sunday0 = ((days % 7) + 13) % 7;
    // Days to step back to the start of the week, 0 to 6. For day 0, a Saturday, with Monday
    // first: (6 - 1 + 7) % 7 = 5, so the week starts on day -5.
    long long offset = (sunday0 - (firstDayOfWeek - 1) + 7) % 7;
    return days - offset;
}

int weekOfYear(long long days, int year, int firstDayOfWeek, int firstWeekOfYear) {
    long long jan1 = VbDate::daysFromCivil(year, 1, 1);
    long long firstWeek = weekStart(jan1, firstDayOfWeek);
    if (firstWeekOfYear == VbDate::FirstFourDays) {
        // The difference is how many days of the week lie in the old year; four or more leave at
        // most three in the new one, so week 1 starts a week later.
        if (jan1 - firstWeek >= 4) firstWeek += 7;
    } else if (firstWeekOfYear == VbDate::FirstFullWeek) {
        if (firstWeek != jan1) firstWeek += 7;
    }
    // Days ahead of week 1 are numbered in the previous year. With Monday first and the four-day
    // rule, week 1 of 2021 starts on 4 January, so 1 January 2021 is counted from 30 December
    // 2019: 368 / 7 + 1 = 53.
    if (days < firstWeek) {
        return weekOfYear(days, year - 1, firstDayOfWeek, firstWeekOfYear == VbDate::FirstJan1 ? VbDate::FirstJan1 : firstWeekOfYear);
    }
    return int((days - firstWeek) / 7) + 1;
}

double addMonths(double serial, long long months) {
    DateParts p = VbDate::split(serial);
    long long m0 = static_cast<long long>(p.year) * 12 + (p.month - 1) + months;
    long long y = floorDiv(m0, 12);
    int m = int(m0 - y * 12) + 1;
    if (y < 100 || y > 9999) throw VbError::invalidProcedureCall();
    int last = int(VbDate::daysFromCivil(int(m == 12 ? y + 1 : y), m == 12 ? 1 : m + 1, 1) -
                   VbDate::daysFromCivil(int(y), m, 1));
    // 31 January plus one month becomes the last day of February instead of spilling into March.
    int d = std::min(p.day, last);
    return VbDate::join(VbDate::daysFromCivil(int(y), m, d), VbDate::timePart(serial));
}

} // namespace

// Makes later times larger on negative days too: -1.25 becomes -0.75. fromLinear floors that to
// day -1 with 0.25 left over and restores -1.25.
double VbDate::toLinear(double serial) {
    double days = std::trunc(serial);
    return days + std::fabs(serial - days);
}

double VbDate::fromLinear(double linear) {
    double days = std::floor(linear);
    double t = linear - days;
    double serial = days >= 0 ? days + t : days - t;
    if (!isValid(serial)) throw VbError::invalidProcedureCall();
    return serial;
}

int VbDate::weekday(double serial, int firstDayOfWeek) {
    firstDayOfWeek = checkFirstDay(firstDayOfWeek);
    return (weekdaySunday(serial) - firstDayOfWeek + 7) % 7 + 1;
}

// Adding 6 hours to -1.25 (06:00) goes through -0.75 + 0.25 = -0.5 and comes back as -1.5, noon of
// the same day; adding to the serial directly would give -1.0, midnight.
double VbDate::dateAdd(const QString& interval, long long number, double serial) {
    const double linear = toLinear(serial);
    switch (parseInterval(interval)) {
    case Interval::Year: return addMonths(serial, number * 12);
    case Interval::Quarter: return addMonths(serial, number * 3);
    case Interval::Month: return addMonths(serial, number);
    case Interval::DayOfYear:
    case Interval::Day:
    case Interval::Weekday: return fromLinear(linear + double(number));
    case Interval::Week: return fromLinear(linear + double(number) * 7);
    case Interval::Hour: return fromLinear(linear + double(number) / 24.0);
    case Interval::Minute: return fromLinear(linear + double(number) / 1440.0);
    case Interval::Second: return fromLinear(linear + double(number) / 86400.0);
    }
    return serial;
}

// Apart from "w", counts the boundaries crossed, not the time elapsed: 31 December to 1 January is
// one year. The result is negative when date2 is the earlier one.
long long VbDate::dateDiff(const QString& interval, double date1, double date2, int firstDayOfWeek,
                           int /*firstWeekOfYear*/) {
    const Interval iv = parseInterval(interval);
    firstDayOfWeek = checkFirstDay(firstDayOfWeek);
    DateParts a = split(date1), b = split(date2);
    const long long da = daysFromCivil(a.year, a.month, a.day), db = daysFromCivil(b.year, b.month, b.day);
    const long long sa = da * 86400 + a.hour * 3600 + a.minute * 60 + a.second;
    const long long sb = db * 86400 + b.hour * 3600 + b.minute * 60 + b.second;
    switch (iv) {
    case Interval::Year: return b.year - a.year;
    case Interval::Quarter: return (b.year * 4LL + (b.month - 1) / 3) - (a.year * 4LL + (a.month - 1) / 3);
    case Interval::Month: return (b.year * 12LL + b.month) - (a.year * 12LL + a.month);
    case Interval::DayOfYear:
    case Interval::Day: return db - da;
    case Interval::Weekday: return (db - da) / 7;   // whole weeks, towards zero
    // Counts week starts passed, so Saturday to the next day is 1 with Sunday first, while "w"
    // gives 0.
    case Interval::Week: return (weekStart(db, firstDayOfWeek) - weekStart(da, firstDayOfWeek)) / 7;
    // Seconds before 1899-12-30 are negative, so floorDiv keeps the hour boundaries evenly spaced
    // across day 0.
    case Interval::Hour: return floorDiv(sb, 3600) - floorDiv(sa, 3600);
    case Interval::Minute: return floorDiv(sb, 60) - floorDiv(sa, 60);
    case Interval::Second: return sb - sa;
    }
    return 0;
}

int VbDate::datePart(const QString& interval, double serial, int firstDayOfWeek, int firstWeekOfYear) {
    const Interval iv = parseInterval(interval);
    firstDayOfWeek = checkFirstDay(firstDayOfWeek);
    if (firstWeekOfYear == 0) firstWeekOfYear = FirstJan1;
    if (firstWeekOfYear < 1 || firstWeekOfYear > 3) throw VbError::invalidProcedureCall();
    DateParts p = split(serial);
    // Taken from the split parts, so a time that rounds up to midnight moves the day number
    // together with the year.
    const long long days = daysFromCivil(p.year, p.month, p.day);
    switch (iv) {
    case Interval::Year: return p.year;
    case Interval::Quarter: return (p.month - 1) / 3 + 1;
    case Interval::Month: return p.month;
    case Interval::DayOfYear: return int(days - daysFromCivil(p.year, 1, 1)) + 1;
    case Interval::Day: return p.day;
    case Interval::Weekday: return weekday(serial, firstDayOfWeek);
    case Interval::Week: return weekOfYear(days, p.year, firstDayOfWeek, firstWeekOfYear);
    case Interval::Hour: return p.hour;
    case Interval::Minute: return p.minute;
    case Interval::Second: return p.second;
    }
    return 0;
}

double VbDate::now() {
    QDateTime t = QDateTime::currentDateTime();
    // Cuts the milliseconds off; left in, split could round the current time up to the next
    // second.
    QTime whole(t.time().hour(), t.time().minute(), t.time().second());
    return fromQDateTime(QDateTime(t.date(), whole));
}

double VbDate::today() { return fromQDate(QDate::currentDate()); }

double VbDate::timeOfDay() {
    QTime t = QTime::currentTime();
    return fromQTime(QTime(t.hour(), t.minute(), t.second()));
}

} // namespace telvar
