#pragma once

#include <QMetaType>
#include <QString>
#include <cstdint>
#include <optional>

namespace telvar {

class Currency;

// Scaled decimal of the runtime: a 96-bit magnitude, a sign and a scale of 0..28
// decimals (28-29 significant digits). Exact columns of the server arrive as Decimal.
class Decimal {
public:
    static constexpr int MaxScale = 28;

    constexpr Decimal() = default;

    static Decimal fromInt(std::int64_t value);
    static Decimal fromCurrency(Currency value);
    // Rounded to 15 significant digits, as the runtime converts a Double; error 6 when too large.
    static Decimal fromDouble(double value);
    // Invariant text: optional sign, digits, optional "." and decimals, optional exponent.
    // Digits past the 28th decimal are rounded half to even; nullopt when not a number or too large.
    static std::optional<Decimal> parse(const QString& text);
    static std::optional<Decimal> parse(const char* text, int length);

    int scale() const { return scale_; }
    bool isNegative() const { return negative_; }
    bool isZero() const { return lo_ == 0 && hi_ == 0; }
    unsigned __int128 magnitude() const { return (static_cast<unsigned __int128>(hi_) << 64) | lo_; }

    double toDouble() const;
    Currency toCurrency() const;          // half to even at 4 decimals; error 6 when out of range
    std::int64_t toInt64() const;         // half to even; error 6 when out of range
    // Invariant text with "." and the stored scale ("1.50" stays "1.50").
    QString toString() const;

    // Half to even at `decimals` decimals.
    Decimal round(int decimals = 0) const;
    // Integer part towards zero / towards minus infinity.
    Decimal fix() const;
    Decimal floor() const;
    // Same value with trailing decimal zeros removed.
    Decimal normalized() const;

    Decimal operator-() const;
    Decimal operator+(const Decimal& other) const;   // error 6 on overflow
    Decimal operator-(const Decimal& other) const;
    Decimal operator*(const Decimal& other) const;
    Decimal operator/(const Decimal& other) const;   // error 11 on zero

    // Compares values: 1.50 equals 1.5.
    int compare(const Decimal& other) const;
    bool operator==(const Decimal& o) const { return compare(o) == 0; }
    bool operator!=(const Decimal& o) const { return compare(o) != 0; }
    bool operator<(const Decimal& o) const { return compare(o) < 0; }
    bool operator<=(const Decimal& o) const { return compare(o) <= 0; }
    bool operator>(const Decimal& o) const { return compare(o) > 0; }
    bool operator>=(const Decimal& o) const { return compare(o) >= 0; }

    // Builds from a magnitude below 2^96; false when it does not fit.
    static bool make(unsigned __int128 magnitude, int scale, bool negative, Decimal& out);

private:
    std::uint64_t lo_ = 0;
    std::uint32_t hi_ = 0;
    std::uint8_t scale_ = 0;
    bool negative_ = false;
};

} // namespace telvar

Q_DECLARE_METATYPE(telvar::Decimal)
