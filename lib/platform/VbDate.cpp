#include "VbDate.h"

#include "VbError.h"

#include <cmath>

namespace telvar {

namespace {
constexpr long long EpochOffset = 693899;   // days from 0000-03-01 based count to 1899-12-30
}

long long VbDate::daysFromCivil(int y, int m, int d) {
    // Proleptic Gregorian day count (after H. Hinnant), shifted to 1899-12-30 = 0.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - EpochOffset;
}

void VbDate::civilFromDays(long long z, int& year, int& month, int& day) {
    z += EpochOffset;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long y = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(y + (month <= 2));
}

long long VbDate::dayPart(double serial) { return static_cast<long long>(std::trunc(serial)); }

double VbDate::timePart(double serial) { return std::fabs(serial - std::trunc(serial)); }

DateParts VbDate::split(double serial) {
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
    long long m0 = static_cast<long long>(year) * 12 + (month - 1);
    long long y = m0 >= 0 ? m0 / 12 : (m0 - 11) / 12;
    int m = int(m0 - y * 12) + 1;
    if (y < 100 || y > 9999) throw VbError::invalidProcedureCall();
    double serial = double(daysFromCivil(int(y), m, 1) + (day - 1));
    if (!isValid(serial)) throw VbError::invalidProcedureCall();
    return serial;
}

double VbDate::timeSerial(int hour, int minute, int second) {
    long long total = static_cast<long long>(hour) * 3600 + static_cast<long long>(minute) * 60 + second;
    // Negative totals count back from midnight of day 0, the way a date value does.
    if (total >= 0) return total / 86400.0;
    long long days = (total - 86399) / 86400;   // floor
    long long rest = total - days * 86400;
    return join(days, rest / 86400.0);
}

QDateTime VbDate::toQDateTime(double serial) {
    DateParts p = split(serial);
    return QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second));
}

QDate VbDate::toQDate(double serial) {
    DateParts p = split(serial);
    return QDate(p.year, p.month, p.day);
}

QTime VbDate::toQTime(double serial) {
    DateParts p = split(serial);
    return QTime(p.hour, p.minute, p.second);
}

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
