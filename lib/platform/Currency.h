#pragma once

#include <QMetaType>
#include <QString>
#include <compare>
#include <cstdint>
#include <optional>

namespace telvar {

class Decimal;

// Money: a 64-bit count of ten-thousandths. Arithmetic stays in integers and rounds
// half to even at the fourth decimal, as the runtime did; only the explicit double
// conversions touch floating point.
class Currency {
public:
    static constexpr std::int64_t Scale = 10000;

    constexpr Currency() = default;

    static constexpr Currency fromRaw(std::int64_t raw) { Currency c; c.raw_ = raw; return c; }
    static Currency fromInt(std::int64_t units);       // error 6 when out of range
    static Currency fromDouble(double value);          // half to even; error 6 when out of range
    static Currency fromDecimal(const Decimal& value); // half to even; error 6 when out of range
    // Invariant text: optional sign, digits, optional "." and decimals, optional exponent.
    static std::optional<Currency> parse(const QString& text);
    static Currency minimum() { return fromRaw(INT64_MIN); }
    static Currency maximum() { return fromRaw(INT64_MAX); }

    constexpr std::int64_t raw() const { return raw_; }
    double toDouble() const { return static_cast<double>(raw_) / Scale; }
    Decimal toDecimal() const;
    // Integer part, truncated towards zero.
    std::int64_t truncated() const { return raw_ / Scale; }
    // Invariant text with "." and no trailing zeros ("12.5", "-3", "0.0001").
    QString toString() const;
    // Invariant text with exactly `decimals` decimals (0..4), rounded half to even.
    QString toString(int decimals) const;

    // Half to even at `decimals` (0..4) decimals.
    Currency round(int decimals = 0) const;

    bool isZero() const { return raw_ == 0; }
    bool isNegative() const { return raw_ < 0; }

    Currency operator-() const;
    Currency operator+(Currency other) const;
    Currency operator-(Currency other) const;
    Currency operator*(Currency other) const;
    Currency operator/(Currency other) const;   // error 11 on zero
    Currency operator*(std::int64_t factor) const;
    Currency operator/(std::int64_t divisor) const;
    Currency& operator+=(Currency other) { return *this = *this + other; }
    Currency& operator-=(Currency other) { return *this = *this - other; }
    Currency& operator*=(Currency other) { return *this = *this * other; }
    Currency& operator/=(Currency other) { return *this = *this / other; }

    constexpr auto operator<=>(const Currency&) const = default;
    constexpr bool operator==(const Currency&) const = default;

private:
    std::int64_t raw_ = 0;
};

} // namespace telvar

Q_DECLARE_METATYPE(telvar::Currency)
