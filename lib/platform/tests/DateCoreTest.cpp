#include "VbDate.h"
#include "VbError.h"

#include <gtest/gtest.h>

using namespace telvar;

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
        if (c.serial != 0.999999) {
            EXPECT_DOUBLE_EQ(VbDate::join(p), c.serial);
        }
    }
    EXPECT_THROW(VbDate::split(2958466), VbError);
    EXPECT_THROW(VbDate::split(-657435), VbError);
}

TEST(VbDate, DateSerialAndTimeSerialRollOver) {
    EXPECT_EQ(VbDate::dateSerial(2026, 13, 1), VbDate::dateSerial(2027, 1, 1));
    EXPECT_EQ(VbDate::dateSerial(2026, 3, 0), VbDate::dateSerial(2026, 2, 28));
    EXPECT_EQ(VbDate::dateSerial(2026, 1, -1), VbDate::dateSerial(2025, 12, 30));
    EXPECT_EQ(VbDate::dateSerial(2026, 0, 1), VbDate::dateSerial(2025, 12, 1));
    EXPECT_EQ(VbDate::dateSerial(2026, -13, 1), VbDate::dateSerial(2024, 11, 1));
    EXPECT_EQ(VbDate::dateSerial(26, 1, 1), VbDate::dateSerial(2026, 1, 1));
    EXPECT_EQ(VbDate::dateSerial(30, 1, 1), VbDate::dateSerial(1930, 1, 1));
    EXPECT_THROW(VbDate::dateSerial(10000, 1, 1), VbError);
    EXPECT_DOUBLE_EQ(VbDate::timeSerial(12, 0, 0), 0.5);
    EXPECT_DOUBLE_EQ(VbDate::timeSerial(25, 0, 0), 1 + 1.0 / 24);
    EXPECT_DOUBLE_EQ(VbDate::timeSerial(0, 90, 0), 1.5 / 24);
    EXPECT_DOUBLE_EQ(VbDate::timeSerial(-6, 0, 0), -1.75);   // 1899-12-29 18:00
}

TEST(VbDate, QtConversions) {
    QDateTime dt(QDate(2026, 12, 14), QTime(8, 30, 15));
    double s = VbDate::fromQDateTime(dt);
    EXPECT_EQ(VbDate::toQDateTime(s), dt);
    EXPECT_EQ(VbDate::toQDate(s), QDate(2026, 12, 14));
    EXPECT_EQ(VbDate::toQTime(s), QTime(8, 30, 15));
    EXPECT_EQ(VbDate::fromQDate(QDate(1899, 12, 30)), 0.0);
    EXPECT_EQ(VbDate::fromQDate(QDate()), 0.0);
    EXPECT_EQ(VbDate::weekdaySunday(VbDate::dateSerial(2026, 12, 14)), 2);   // a Monday
    EXPECT_EQ(VbDate::weekdaySunday(0), 7);
}
