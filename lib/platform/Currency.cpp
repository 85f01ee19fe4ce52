/*
 * Fixed-point money arithmetic on a 64-bit count of ten-thousandths. Each operator widens to 128
 * bits, computes there, rounds half to even where digits are lost, and passes through one range
 * check that either narrows the result or raises the overflow error. Text input and Decimal
 * conversions are left to Decimal, while output is built here digit by digit.
 */
#include "Currency.h"

#include "Decimal.h"
#include "VbError.h"

#include <cmath>

namespace telvar {

namespace {

// Divides with the quotient rounded half to even.
__int128 divRoundEven(__int128 num, __int128 den) {
    // A positive divisor lets the remainder be compared by size alone; the sign of num then tells
    // which way to round.
    if (den < 0) { num = -num; den = -den; }
    __int128 q = num / den;
    __int128 r = num % den;
    if (r < 0) r = -r;
    __int128 twice = r * 2;
    // A tie moves only an odd quotient: 25000 / 10000 stays 2, 35000 / 10000 becomes 4. The step
    // follows num's sign because q may be 0 and carry none.
    if (twice > den || (twice == den && (q % 2 != 0))) q += (num < 0) ? -1 : 1;
    return q;
}

Currency checked(__int128 raw) {
    if (raw > INT64_MAX || raw < INT64_MIN) throw VbError::overflow();
    return Currency::fromRaw(static_cast<std::int64_t>(raw));
}

constexpr std::int64_t pow10(int n) {
    std::int64_t p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

} // namespace

Currency Currency::fromInt(std::int64_t units) { return checked(static_cast<__int128>(units) * Scale); }

Currency Currency::fromDouble(double value) {
    if (!std::isfinite(value)) throw VbError::overflow();
    double scaled = std::nearbyint(value * Scale);   // default rounding mode: half to even
    // INT64_MAX has no exact double, so the upper test is against 2^63 itself and excludes it;
    // -2^63 is exact and allowed.
    if (scaled >= 9223372036854775808.0 || scaled < -9223372036854775808.0) throw VbError::overflow();
    return fromRaw(static_cast<std::int64_t>(scaled));
}

Currency Currency::fromDecimal(const Decimal& value) { return value.toCurrency(); }

std::optional<Currency> Currency::parse(const QString& text) {
    auto d = Decimal::parse(text);
    if (!d) return std::nullopt;
    try {
        // Well-formed text that is too large also ends as an empty result, not as an error.
        return d->toCurrency();
    } catch (const VbError&) {
        return std::nullopt;
    }
}

Decimal Currency::toDecimal() const { return Decimal::fromCurrency(*this); }

QString Currency::toString() const {
    QString s = toString(4);
    int dot = s.indexOf(u'.');
    int end = s.size();
    while (end > dot + 1 && s[end - 1] == u'0') --end;
    // With no decimals left the point goes too: "3.0000" becomes "3".
    if (end == dot + 1) end = dot;
    s.truncate(end);
    return s;
}

QString Currency::toString(int decimals) const {
    if (decimals < 0) decimals = 0;
    if (decimals > 4) decimals = 4;
    __int128 v = (decimals == 4) ? __int128(raw_) : divRoundEven(raw_, pow10(4 - decimals));
    bool neg = v < 0;
    unsigned __int128 mag = neg ? static_cast<unsigned __int128>(-v) : static_cast<unsigned __int128>(v);
    char buf[48];
    int pos = sizeof(buf);
    int digits = 0;
    // Digits are written from the right end of the buffer. Running on while digits <= decimals
    // gives small values their zeros: raw 5 at four decimals becomes "0.0005".
    do {
        buf[--pos] = char('0' + int(mag % 10));
        mag /= 10;
        ++digits;
        if (digits == decimals) buf[--pos] = '.';
    } while (mag != 0 || digits <= decimals);
    if (buf[pos] == '.') buf[--pos] = '0';
    if (neg) buf[--pos] = '-';
    return QString::fromLatin1(buf + pos, int(sizeof(buf)) - pos);
}

Currency Currency::round(int decimals) const {
    if (decimals >= 4) return *this;
    if (decimals < 0) decimals = 0;
    std::int64_t unit = pow10(4 - decimals);
    return checked(divRoundEven(raw_, unit) * unit);
}

// Widened before negating, so the minimum raises overflow instead of wrapping.
Currency Currency::operator-() const { return checked(-static_cast<__int128>(raw_)); }
Currency Currency::operator+(Currency o) const { return checked(static_cast<__int128>(raw_) + o.raw_); }
Currency Currency::operator-(Currency o) const { return checked(static_cast<__int128>(raw_) - o.raw_); }
Currency Currency::operator*(Currency o) const {
    // The raw product carries the scale twice, so one is divided out: 1.5 * 2.5 is 15000 * 25000 /
    // 10000 = 37500, or 3.75.
    return checked(divRoundEven(static_cast<__int128>(raw_) * o.raw_, Scale));
}
Currency Currency::operator/(Currency o) const {
    if (o.raw_ == 0) throw VbError::divisionByZero();
    return checked(divRoundEven(static_cast<__int128>(raw_) * Scale, o.raw_));
}
Currency Currency::operator*(std::int64_t f) const { return checked(static_cast<__int128>(raw_) * f); }
Currency Currency::operator/(std::int64_t d) const {
    if (d == 0) throw VbError::divisionByZero();
    return checked(divRoundEven(raw_, d));
}

} // namespace telvar
