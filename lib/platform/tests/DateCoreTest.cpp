/*
 * Pins the arithmetic of date serials, doubles whose whole part counts days from 1899-12-30 and
 * whose fraction is the time of day. Serials are split into calendar parts and joined again, then
 * built from parts, converted to and from Qt's types, moved by intervals and measured. The
 * difficult region is below zero, where the fraction still runs forward from midnight, so a plain
 * addition on the double would give the wrong moment. Later tests build their inputs with join and
 * read results with split, so they depend on the first test holding.
 */
#include "InvariantText.h"
#include "VbDate.h"
#include "VbError.h"

#include <gtest/gtest.h>

using namespace telvar;

// Negative serials take the day from the whole part and the time from the size of the fraction:
// -1.25 is day -1, 1899-12-29, plus a quarter of a day, 06:00. Serials 60 and 61 are 28 February
// and 1 March, since 1900 has no leap day here.
TEST(VbDate, SerialsMatchTheRuntimeCalendar) {
    struct Case { double serial; int y, m, d, h, n, s; };
    const Case cases[] = {
        {0, 1899, 12, 30, 0, 0, 0},
        {1, 1899, 12, 31, 0, 0, 0},
        {2, 1900, 1, 1, 0, 0, 0},
        {60, 1900, 2, 28, 0, 0, 0},
        {61, 1900, 3, 1, 0, 0, 0},
        {36526, 2000, 1, 1, 0, 0, 0},
        {46005.5, 2025, 12, 14, 12, 0, 0},
        {-1.25, 1899, 12, 29, 6, 0, 0},
        {-657434, 100, 1, 1, 0, 0, 0},
        {2958465, 9999, 12, 31, 0, 0, 0},
        {0.999999, 1899, 12, 31, 0, 0, 0},   // rounds to the next midnight
    };
    for (const auto& c : cases) {
        DateParts p = VbDate::split(c.serial);
        EXPECT_EQ((std::array<int, 6>{p.year, p.month, p.day, p.hour, p.minute, p.second}),
                  (std::array<int, 6>{c.y, c.m, c.d, c.h, c.n, c.s})) << c.serial;
        // 0.999999 of a day is 86399.91 seconds, which rounds to 86400 and so to the next
        // midnight. Joining those parts gives 1, not the original serial, so this case is left out
        // of the way back.
        if (c.serial != 0.999999) {
            EXPECT_DOUBLE_EQ(VbDate::join(p), c.serial);
        }
    }
    // One day past either end of the accepted range, years 100 to 9999.
    EXPECT_THROW(VbDate::split(2958466), VbError);
    EXPECT_THROW(VbDate::split(-657435), VbError);
}

TEST(VbDate, DateSerialAndTimeSerialRollOver) {
    EXPECT_EQ(VbDate::dateSerial(2026, 13, 1), VbDate::dateSerial(2027, 1, 1));
    EXPECT_EQ(VbDate::dateSerial(2026, 3, 0), VbDate::dateSerial(2026, 2, 28));
    EXPECT_EQ(VbDate::dateSerial(2026, 1, -1), VbDate::dateSerial(2025, 12, 30));
    EXPECT_EQ(VbDate::dateSerial(2026, 0, 1), VbDate::dateSerial(2025, 12, 1));
    // Months count back through zero: month 0 is December 2025, month -12 is December 2024, and
    // -13 is the November before it.
    EXPECT_EQ(VbDate::dateSerial(2026, -13, 1), VbDate::dateSerial(2024, 11, 1));
    // Two-digit years are placed in a century, with the change falling between 26, read as 2026,
    // and 30, read as 1930.
    EXPECT_EQ(VbDate::dateSerial(26, 1, 1), VbDate::dateSerial(2026, 1, 1));
    EXPECT_EQ(VbDate::dateSerial(30, 1, 1), VbDate::dateSerial(1930, 1, 1));
    EXPECT_THROW(VbDate::dateSerial(10000, 1, 1), VbError);
    EXPECT_DOUBLE_EQ(VbDate::timeSerial(12, 0, 0), 0.5);
    EXPECT_DOUBLE_EQ(VbDate::timeSerial(25, 0, 0), 1 + 1.0 / 24);
    EXPECT_DOUBLE_EQ(VbDate::timeSerial(0, 90, 0), 1.5 / 24);
    // Six hours before day zero is 18:00 of day -1, so the serial is -1 with a fraction of 0.75,
    // not -0.25.
    EXPECT_DOUBLE_EQ(VbDate::timeSerial(-6, 0, 0), -1.75);   // 1899-12-29 18:00
}

TEST(VbDate, QtConversions) {
    QDateTime dt(QDate(2026, 12, 14), QTime(8, 30, 15));
    double s = VbDate::fromQDateTime(dt);
    EXPECT_EQ(VbDate::toQDateTime(s), dt);
    EXPECT_EQ(VbDate::toQDate(s), QDate(2026, 12, 14));
    EXPECT_EQ(VbDate::toQTime(s), QTime(8, 30, 15));
    EXPECT_EQ(VbDate::fromQDate(QDate(1899, 12, 30)), 0.0);
    // An invalid date gives 0, the same serial as 1899-12-30, so the two cannot be told apart
    // afterwards.
    EXPECT_EQ(VbDate::fromQDate(QDate()), 0.0);
    EXPECT_EQ(VbDate::weekdaySunday(VbDate::dateSerial(2026, 12, 14)), 2);   // a Monday
    // Day zero was a Saturday, the seventh day when weeks start on Sunday.
    EXPECT_EQ(VbDate::weekdaySunday(0), 7);
    // The date text drops the time and pads every part, as "yyyy-MM-dd" does.
    EXPECT_EQ(invariant::dateText(s), QStringLiteral("2026-12-14"));
    EXPECT_EQ(invariant::dateText(VbDate::fromQDate(QDate(105, 1, 2)), u"/"), QStringLiteral("0105/01/02"));
    EXPECT_EQ(invariant::dateText(-1.25), QStringLiteral("1899-12-29"));
}

namespace {

double at(int y, int m, int d, int h = 0, int n = 0, int s = 0) { return VbDate::join(DateParts{y, m, d, h, n, s}); }

// Returns the parts as an array so that a whole moment is compared in one expectation and printed
// in full on failure.
std::array<int, 6> parts(double serial) {
    DateParts p = VbDate::split(serial);
    return {p.year, p.month, p.day, p.hour, p.minute, p.second};
}

} // namespace

// Adding months, quarters or years keeps the time and cuts the day to the length of the target
// month: 31 January plus one month is 28 February. "m" is months and "n" minutes, and "y" and "w"
// both add days. Going back from serial 0 must cross into day -1 properly: one second less is
// 23:59:59 of 29 December.
TEST(VbDate, DateAdd) {
    struct Case { const char* interval; long long n; double from; std::array<int, 6> to; };
    const Case cases[] = {
        {"m", 1, at(2026, 1, 31), {2026, 2, 28, 0, 0, 0}},
        {"yyyy", 1, at(2024, 2, 29), {2025, 2, 28, 0, 0, 0}},
        {"q", 1, at(2026, 11, 30, 8), {2027, 2, 28, 8, 0, 0}},
        {"M", -13, at(2026, 1, 15), {2024, 12, 15, 0, 0, 0}},
        {"d", -1, at(2026, 1, 1), {2025, 12, 31, 0, 0, 0}},
        {"y", 1, at(2026, 12, 31), {2027, 1, 1, 0, 0, 0}},
        {"w", 3, at(2026, 12, 31), {2027, 1, 3, 0, 0, 0}},
        {"ww", 2, at(2026, 12, 1), {2026, 12, 15, 0, 0, 0}},
        {"h", 25, at(2026, 12, 31), {2027, 1, 1, 1, 0, 0}},
        {"n", 90, at(2026, 12, 31, 23), {2027, 1, 1, 0, 30, 0}},
        {"s", -1, 0, {1899, 12, 29, 23, 59, 59}},
        {"h", -6, 0, {1899, 12, 29, 18, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parts(VbDate::dateAdd(QString::fromLatin1(c.interval), c.n, c.from)), c.to) << c.interval << c.n;
    EXPECT_THROW(VbDate::dateAdd(QStringLiteral("x"), 1, 0), VbError);
    // The year would be 11026, past the last one a serial can hold.
    EXPECT_THROW(VbDate::dateAdd(QStringLiteral("yyyy"), 9000, at(2026, 1, 1)), VbError);
}

// Most intervals count limits passed, not time elapsed: 23:00 to 01:00 the next day is one "d".
// "w" counts full weeks from the start date, so 13 days give 1 and 14 give 2, while "ww" counts
// how many week starts were crossed.
TEST(VbDate, DateDiffCountsBoundariesCrossed) {
    struct Case { const char* interval; double a, b; long long diff; };
    const Case cases[] = {
        {"d", at(2026, 12, 31, 23), at(2027, 1, 1, 1), 1},
        {"d", at(2027, 1, 1, 1), at(2026, 12, 31, 23), -1},
        {"y", at(2026, 1, 1), at(2026, 3, 1), 59},
        {"yyyy", at(2026, 12, 31), at(2027, 1, 1), 1},
        {"m", at(2026, 1, 31), at(2026, 2, 1), 1},
        {"q", at(2026, 3, 31), at(2026, 4, 1), 1},
        {"h", at(2026, 1, 1, 10, 59), at(2026, 1, 1, 11, 0), 1},
        {"n", at(2026, 1, 1, 10, 59, 59), at(2026, 1, 1, 11, 0, 0), 1},
        {"s", at(2026, 1, 1), at(2026, 1, 2), 86400},
        {"ww", at(2026, 12, 5), at(2026, 12, 6), 1},   // Saturday to Sunday
        {"w", at(2026, 12, 1), at(2026, 12, 14), 1},
        {"w", at(2026, 12, 1), at(2026, 12, 15), 2},
        {"d", -1.25, 0.5, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VbDate::dateDiff(QString::fromLatin1(c.interval), c.a, c.b), c.diff) << c.interval;
    // The same weekend gives another count when weeks start on Monday: Sunday to Monday crosses a
    // limit, and Saturday to Sunday does not.
    EXPECT_EQ(VbDate::dateDiff(QStringLiteral("ww"), at(2026, 12, 6), at(2026, 12, 7), VbDate::Monday), 1);
    EXPECT_EQ(VbDate::dateDiff(QStringLiteral("ww"), at(2026, 12, 5), at(2026, 12, 6), VbDate::Monday), 0);
}

// 4 December is day 334 + 4 = 338 of a common year, and the Friday is day 6 counted from Sunday.
TEST(VbDate, DatePartAndWeekday) {
    const double d = at(2026, 12, 4, 15, 7, 9);   // a Friday
    struct Case { const char* interval; int value; };
    const Case cases[] = {
        {"yyyy", 2026}, {"q", 4}, {"m", 12}, {"y", 338}, {"d", 4}, {"w", 6}, {"ww", 49}, {"h", 15}, {"n", 7}, {"s", 9},
    };
    for (const auto& c : cases) EXPECT_EQ(VbDate::datePart(QString::fromLatin1(c.interval), d), c.value) << c.interval;
    EXPECT_EQ(VbDate::datePart(QStringLiteral("w"), d, VbDate::Monday), 5);
    // 2026 starts on a Thursday and week 1 is the one holding 1 January, so it ends on Saturday
    // the 3rd and week 2 starts on the 4th.
    EXPECT_EQ(VbDate::datePart(QStringLiteral("ww"), at(2026, 1, 3)), 1);
    EXPECT_EQ(VbDate::datePart(QStringLiteral("ww"), at(2026, 1, 4)), 2);
    // 1 January 2027 is a Friday, so its Monday-based week has just three days in 2027. Under the
    // four-day rule it belongs to the previous year, as week 53.
    EXPECT_EQ(VbDate::datePart(QStringLiteral("ww"), at(2027, 1, 1), VbDate::Monday, VbDate::FirstFourDays), 53);
    EXPECT_EQ(VbDate::weekday(d), 6);
    EXPECT_EQ(VbDate::weekday(d, VbDate::Monday), 5);
    EXPECT_EQ(VbDate::weekday(d, 7), 7);   // counted from Saturday
    EXPECT_EQ(VbDate::year(d), 2026);
    EXPECT_EQ(VbDate::month(d), 12);
    EXPECT_EQ(VbDate::day(d), 4);
    EXPECT_EQ(VbDate::timePart(VbDate::today()), 0.0);
    EXPECT_LT(VbDate::timeOfDay(), 1.0);
    EXPECT_GE(VbDate::now(), VbDate::today());
}
