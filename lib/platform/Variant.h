#pragma once

#include "Currency.h"
#include "Decimal.h"
#include "VarType.h"
#include "VbDate.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>

namespace telvar {

// A value of the runtime's Variant: Empty, Null, Boolean, Byte, Integer, Long, LongLong,
// Single, Double, Currency, Decimal, Date (serial days), String or bytes. Scalars live
// inline (no allocation); conversions follow the runtime's rules and raise VbError
// (13 type mismatch, 6 overflow, 94 invalid use of Null).
class Variant {
public:
    Variant() noexcept : type_(VarType::Empty) { u_.ll = 0; }
    Variant(bool v) noexcept : type_(VarType::Boolean) { u_.ll = 0; u_.b = v; }
    Variant(std::uint8_t v) noexcept : type_(VarType::Byte) { u_.ll = 0; u_.by = v; }
    Variant(std::int16_t v) noexcept : type_(VarType::Integer) { u_.ll = 0; u_.i = v; }
    Variant(int v) noexcept : type_(VarType::Long) { u_.ll = 0; u_.l = v; }
    Variant(unsigned int v) noexcept : type_(VarType::LongLong) { u_.ll = v; }
    Variant(long v) noexcept : type_(VarType::LongLong) { u_.ll = v; }
    Variant(long long v) noexcept : type_(VarType::LongLong) { u_.ll = v; }
    Variant(unsigned long v) noexcept : Variant(static_cast<unsigned long long>(v)) {}
    // Beyond the LongLong range the value becomes a Double.
    Variant(unsigned long long v) noexcept;
    Variant(float v) noexcept : type_(VarType::Single) { u_.ll = 0; u_.f = v; }
    Variant(double v) noexcept : type_(VarType::Double) { u_.d = v; }
    Variant(Currency v) noexcept : type_(VarType::Currency) { u_.ll = v.raw(); }
    Variant(const Decimal& v) noexcept : type_(VarType::Decimal) { new (&u_.dec) Decimal(v); }
    Variant(const QString& v) : type_(VarType::String) { new (&u_.s) QString(v); }
    Variant(QString&& v) noexcept : type_(VarType::String) { new (&u_.s) QString(std::move(v)); }
    Variant(const char* v) : type_(VarType::String) { new (&u_.s) QString(QString::fromUtf8(v)); }
    Variant(const char16_t* v) : type_(VarType::String) { new (&u_.s) QString(QString::fromUtf16(v)); }
    Variant(const QByteArray& v) : type_(VarType::ByteArray) { new (&u_.ba) QByteArray(v); }
    Variant(const QDateTime& v);
    Variant(const QDate& v);

    static Variant null() noexcept { Variant v; v.type_ = VarType::Null; return v; }
    static Variant empty() noexcept { return Variant(); }
    static Variant fromDate(double serial) noexcept { Variant v(serial); v.type_ = VarType::Date; return v; }
    static Variant fromLong(std::int32_t v) noexcept { return Variant(int(v)); }
    static Variant fromLongLong(std::int64_t v) noexcept { return Variant(static_cast<long long>(v)); }

    Variant(const Variant& o);
    Variant(Variant&& o) noexcept;
    Variant& operator=(const Variant& o);
    Variant& operator=(Variant&& o) noexcept;
    ~Variant() { destroy(); }

    VarType type() const noexcept { return type_; }
    bool isNull() const noexcept { return type_ == VarType::Null; }
    bool isEmpty() const noexcept { return type_ == VarType::Empty; }
    bool isString() const noexcept { return type_ == VarType::String; }
    bool isDate() const noexcept { return type_ == VarType::Date; }
    // Numeric subtypes (Boolean and Date count, as in arithmetic and comparison).
    bool isNumber() const noexcept;
    // Type name as TypeName() reports it ("Integer", "String", "Null", ...).
    QString typeName() const;

    // Stored values without conversion; only valid for the matching type.
    bool boolValue() const noexcept { return u_.b; }
    std::uint8_t byteValue() const noexcept { return u_.by; }
    std::int16_t integerValue() const noexcept { return u_.i; }
    std::int32_t longValue() const noexcept { return u_.l; }
    std::int64_t longLongValue() const noexcept { return u_.ll; }
    float singleValue() const noexcept { return u_.f; }
    double doubleValue() const noexcept { return u_.d; }
    double dateValue() const noexcept { return u_.d; }
    Currency currencyValue() const noexcept { return Currency::fromRaw(u_.ll); }
    const Decimal& decimalValue() const noexcept { return u_.dec; }
    const QString& stringValue() const noexcept { return u_.s; }
    const QByteArray& bytesValue() const noexcept { return u_.ba; }

    // Conversions of the runtime.
    QString cStr() const;
    double cDbl() const;
    float cSng() const;
    std::int32_t cLng() const;
    std::int16_t cInt() const;
    std::uint8_t cByte() const;
    std::int64_t cLngLng() const;
    bool cBool() const;
    Currency cCur() const;
    Decimal cDec() const;
    double cDate() const;
    QDateTime toDateTime() const { return VbDate::toQDateTime(cDate()); }
    // Text for display or concatenation: Null and Empty give "" (no error).
    QString toText() const;

    // Comparison of the runtime: nullopt when either side is Null; numbers by value,
    // strings by code (or without case when textCompare), a number is less than a string,
    // Empty acts as 0 or "". Returns -1, 0 or 1.
    static std::optional<int> compare(const Variant& a, const Variant& b, bool textCompare = false);
    // A Variant against a typed String: a comparison of texts (the Variant through cStr, Empty
    // as ""). Against a typed number: a numeric comparison, a text Variant read as a number
    // (error 13 when it is none). nullopt when the Variant is Null.
    static std::optional<int> compareToString(const Variant& a, const QString& text, bool textCompare = false);
    static std::optional<int> compareToNumber(const Variant& a, double number);
    // The comparison as a condition: false when Null takes part.
    static bool equals(const Variant& a, const Variant& b, bool textCompare = false);

    // Same subtype and same stored value (Null equals Null); for containers and tests.
    bool operator==(const Variant& o) const;
    bool operator!=(const Variant& o) const { return !(*this == o); }

    // Arithmetic of the runtime: Null in, Null out; Empty counts as 0; the result takes the
    // wider type (Byte < Integer < Long < LongLong < Single < Double < Currency < Decimal;
    // Long with Single gives Double), whole types widen instead of overflowing, a Date plus
    // or minus a number stays a Date and the difference of two Dates is a Double. "+" joins
    // two texts; a text meeting a number is read as a Double.
    static Variant add(const Variant& a, const Variant& b);
    static Variant subtract(const Variant& a, const Variant& b);
    static Variant multiply(const Variant& a, const Variant& b);
    // "/": Double (Single for small types, Decimal when a Decimal takes part); error 11 on 0.
    static Variant divide(const Variant& a, const Variant& b);
    // "\" and Mod: both sides rounded to whole numbers first; error 11 on 0.
    static Variant intDivide(const Variant& a, const Variant& b);
    static Variant mod(const Variant& a, const Variant& b);
    // "&": texts joined; Null counts as "", both Null give Null.
    static Variant concat(const Variant& a, const Variant& b);
    static Variant negate(const Variant& a);

    Variant operator+(const Variant& o) const { return add(*this, o); }
    Variant operator-(const Variant& o) const { return subtract(*this, o); }
    Variant operator*(const Variant& o) const { return multiply(*this, o); }
    Variant operator/(const Variant& o) const { return divide(*this, o); }
    Variant operator-() const { return negate(*this); }

    QVariant toQVariant() const;
    static Variant fromQVariant(const QVariant& v);

private:
    void destroy() noexcept;
    void copyFrom(const Variant& o);
    void moveFrom(Variant& o) noexcept;
    Decimal exactValue() const;   // numeric subtypes as Decimal

    union U {
        U() {}
        ~U() {}
        bool b;
        std::uint8_t by;
        std::int16_t i;
        std::int32_t l;
        std::int64_t ll;
        float f;
        double d;
        Decimal dec;
        QString s;
        QByteArray ba;
    } u_;
    VarType type_;
};

// The conversion functions under their runtime names.
inline QString CStr(const Variant& v) { return v.cStr(); }
inline double CDbl(const Variant& v) { return v.cDbl(); }
inline std::int32_t CLng(const Variant& v) { return v.cLng(); }
inline std::int16_t CInt(const Variant& v) { return v.cInt(); }
inline bool CBool(const Variant& v) { return v.cBool(); }
inline Currency CCur(const Variant& v) { return v.cCur(); }
inline Decimal CDec(const Variant& v) { return v.cDec(); }
inline double CDate(const Variant& v) { return v.cDate(); }

} // namespace telvar

Q_DECLARE_METATYPE(telvar::Variant)
