#pragma once

#include <QMetaType>
#include <QString>
#include <cstdint>
#include <optional>
#include <utility>

namespace telvar {

class Currency;

// Scaled decimal of the runtime: a 96-bit magnitude, a sign and a scale of 0..28 decimals
// (28-29 significant digits), the runtime's own arithmetic. A server's DECIMAL column holds up
// to 65 digits and 38 decimals: such a value is "wide", its magnitude kept in a shared block, so
// a recordset reads, compares, shows and writes back every value a column holds. Arithmetic
// with a wide operand keeps the column's limits; between the runtime's values, the runtime's.
class Decimal {
public:
    static constexpr int MaxScale = 28;
    static constexpr int ColumnDigits = 65;
    static constexpr int ColumnMaxScale = 38;

    constexpr Decimal() = default;
    Decimal(const Decimal& o) noexcept : lo_(o.lo_), hi_(o.hi_), scale_(o.scale_), negative_(o.negative_), wide_(o.wide_) {
        if (wide_) retain();
    }
    Decimal(Decimal&& o) noexcept : lo_(o.lo_), hi_(o.hi_), scale_(o.scale_), negative_(o.negative_), wide_(o.wide_) {
        // Only a wide value hands its block over; a small one stays what it was.
        if (o.wide_) {
            o.wide_ = false;
            o.lo_ = 0;
        }
    }
    Decimal& operator=(const Decimal& o) noexcept {
        Decimal copy(o);
        swap(copy);
        return *this;
    }
    Decimal& operator=(Decimal&& o) noexcept {
        Decimal moved(std::move(o));
        swap(moved);
        return *this;
    }
    ~Decimal() {
        if (wide_) release();
    }

    static Decimal fromInt(std::int64_t value);
    static Decimal fromCurrency(Currency value);
    // Rounded to 15 significant digits, as the runtime converts a Double; error 6 when too large.
    static Decimal fromDouble(double value);
    // Invariant text: optional sign, digits, optional "." and decimals, optional exponent.
    // Digits past the 28th decimal are rounded half to even; nullopt when not a number or too large.
    static std::optional<Decimal> parse(const QString& text);
    static std::optional<Decimal> parse(const char* text, int length);
    // The same text read with a column's limits: 65 digits and 38 decimals kept as they are.
    static std::optional<Decimal> parseColumn(const QString& text);
    static std::optional<Decimal> parseColumn(const char* text, int length);

    int scale() const { return scale_; }
    bool isNegative() const { return negative_; }
    bool isZero() const { return wide_ ? wideIsZero() : (lo_ == 0 && hi_ == 0); }
    // Beyond the runtime's 96 bits or 28 decimals.
    bool isWide() const { return wide_; }
    // The magnitude of a value that is not wide; all ones for a wide one, so range checks refuse it.
    unsigned __int128 magnitude() const {
        return wide_ ? ~static_cast<unsigned __int128>(0) : (static_cast<unsigned __int128>(hi_) << 64) | lo_;
    }
    // The magnitude as four 64-bit words, lowest first, and back (false past 65 digits or 38 decimals).
    void words(std::uint64_t (&out)[4]) const;
    static bool fromWords(const std::uint64_t (&words)[4], int scale, bool negative, Decimal& out);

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
    void swap(Decimal& o) noexcept {
        std::swap(lo_, o.lo_);
        std::swap(hi_, o.hi_);
        std::swap(scale_, o.scale_);
        std::swap(negative_, o.negative_);
        std::swap(wide_, o.wide_);
    }
    void retain() const noexcept;
    void release() noexcept;
    bool wideIsZero() const;

    // A wide value keeps the address of its shared magnitude in lo_.
    std::uint64_t lo_ = 0;
    std::uint32_t hi_ = 0;
    std::uint8_t scale_ = 0;
    bool negative_ = false;
    bool wide_ = false;
};

} // namespace telvar

Q_DECLARE_METATYPE(telvar::Decimal)
