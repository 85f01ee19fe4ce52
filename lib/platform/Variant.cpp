/*
 * Implements a value that carries its own type: type_ tells which member of the union u_ is live,
 * and code here must test it before reading one. The conversions turn that member into a requested
 * type and throw a VbError when the value has none or is out of range. Comparison and arithmetic
 * are built on them: they settle Null first, choose a common type from both operands, convert each
 * to it, and then work out the result. Another pair of functions carries values to and from
 * QVariant.
 */
#include "Variant.h"

#include "RegionalSettings.h"
#include "VbConvert.h"
#include "VbDate.h"
#include "VbError.h"

#include <QTime>
#include <cmath>

namespace telvar {

namespace {

bool isIntegral(VarType t) {
    return t == VarType::Boolean || t == VarType::Byte || t == VarType::Integer || t == VarType::Long ||
           t == VarType::LongLong;
}

// Date counts as floating because its payload is a double in u_.d, the same member that Double
// uses.
bool isFloating(VarType t) { return t == VarType::Single || t == VarType::Double || t == VarType::Date; }

// The range is tested after rounding, so what matters is the whole number produced. With an upper
// limit of 32767, 32767.4 gives 32767 but 32767.5 rounds to 32768 and overflows; 2.5 gives 2 and
// 3.5 gives 4. Infinity and NaN are refused first.
double roundEvenChecked(double v, double lo, double hi) {
    if (!std::isfinite(v)) throw VbError::overflow();
    double r = std::nearbyint(v);   // default rounding mode rounds half to even
    if (r < lo || r > hi) throw VbError::overflow();
    return r;
}

// Also used against 0 to reduce the result of a Qt comparison, of which only the sign matters, to
// -1, 0 or 1.
template <typename T>
int cmp(T a, T b) { return a < b ? -1 : (b < a ? 1 : 0); }

} // namespace

Variant::Variant(unsigned long long v) noexcept : type_(VarType::LongLong) {
    // A value past the signed 64-bit range is kept as a Double, which holds its size but not all
    // its digits: 18446744073709551615 is stored as 18446744073709551616.
    if (v > static_cast<unsigned long long>(INT64_MAX)) {
        type_ = VarType::Double;
        u_.d = static_cast<double>(v);
    } else {
        u_.ll = static_cast<std::int64_t>(v);
    }
}

Variant::Variant(const QDateTime& v) : type_(VarType::Date) {
    // An invalid date becomes Null rather than day zero; the payload is still set so that u_ is
    // never left uninitialized.
    u_.d = v.isValid() ? VbDate::fromQDateTime(v) : 0.0;
    if (!v.isValid()) type_ = VarType::Null;
}

Variant::Variant(const QDate& v) : type_(VarType::Date) {
    u_.d = v.isValid() ? VbDate::fromQDate(v) : 0.0;
    if (!v.isValid()) type_ = VarType::Null;
}

Variant::Variant(const Variant& o) : type_(VarType::Empty) { copyFrom(o); }

Variant::Variant(Variant&& o) noexcept : type_(VarType::Empty) { moveFrom(o); }

Variant& Variant::operator=(const Variant& o) {
    if (this != &o) {
        // The copy is made before the old value is destroyed, so if copying throws, this object
        // keeps what it had.
        Variant tmp(o);
        destroy();
        moveFrom(tmp);
    }
    return *this;
}

Variant& Variant::operator=(Variant&& o) noexcept {
    // Without this test, assigning a value to itself would destroy it before it could be moved.
    if (this != &o) {
        destroy();
        moveFrom(o);
    }
    return *this;
}

// Runs the destructor that the union cannot run by itself, for the three payloads that have one.
// It leaves a valid Empty, so calling it again does nothing.
void Variant::destroy() noexcept {
    if (type_ == VarType::String) u_.s.~QString();
    else if (type_ == VarType::ByteArray) u_.ba.~QByteArray();
    else if (type_ == VarType::Decimal) u_.dec.~Decimal();
    type_ = VarType::Empty;
    u_.ll = 0;
}

// Builds the payload in raw storage, so this object must not own one: callers start from Empty or
// call destroy() first. The type is set last, once the payload exists.
void Variant::copyFrom(const Variant& o) {
    switch (o.type_) {
    case VarType::String: new (&u_.s) QString(o.u_.s); break;
    case VarType::ByteArray: new (&u_.ba) QByteArray(o.u_.ba); break;
    case VarType::Decimal: new (&u_.dec) Decimal(o.u_.dec); break;
    // The remaining payloads are scalars of at most eight bytes sharing the same storage, so
    // copying ll carries whichever is live.
    default: u_.ll = o.u_.ll; break;
    }
    type_ = o.type_;
}

// Same precondition as copyFrom. A moved-from QString, QByteArray or Decimal is still an object,
// so it is destroyed here before the source is marked Empty; otherwise its destructor would never
// run.
void Variant::moveFrom(Variant& o) noexcept {
    switch (o.type_) {
    case VarType::String: new (&u_.s) QString(std::move(o.u_.s)); o.u_.s.~QString(); break;
    case VarType::ByteArray: new (&u_.ba) QByteArray(std::move(o.u_.ba)); o.u_.ba.~QByteArray(); break;
    case VarType::Decimal: new (&u_.dec) Decimal(std::move(o.u_.dec)); o.u_.dec.~Decimal(); break;
    default: u_.ll = o.u_.ll; break;
    }
    type_ = o.type_;
    o.type_ = VarType::Empty;
    o.u_.ll = 0;
}

// Goes by type alone: Boolean and Date count as numbers, while Empty and a string of digits do
// not.
bool Variant::isNumber() const noexcept {
    return isIntegral(type_) || isFloating(type_) || type_ == VarType::Currency || type_ == VarType::Decimal;
}

QString Variant::typeName() const {
    switch (type_) {
    case VarType::Empty: return QStringLiteral("Empty");
    case VarType::Null: return QStringLiteral("Null");
    case VarType::Integer: return QStringLiteral("Integer");
    case VarType::Long: return QStringLiteral("Long");
    case VarType::Single: return QStringLiteral("Single");
    case VarType::Double: return QStringLiteral("Double");
    case VarType::Currency: return QStringLiteral("Currency");
    case VarType::Date: return QStringLiteral("Date");
    case VarType::String: return QStringLiteral("String");
    case VarType::Error: return QStringLiteral("Error");
    case VarType::Boolean: return QStringLiteral("Boolean");
    case VarType::Decimal: return QStringLiteral("Decimal");
    case VarType::Byte: return QStringLiteral("Byte");
    case VarType::LongLong: return QStringLiteral("LongLong");
    case VarType::ByteArray: return QStringLiteral("Byte()");
    }
    return {};
}

// Numbers, dates and Booleans are written with the regional settings current at the time of the
// call, so the same value may give different text after they change. Null throws here; toText is
// the variant of this call that accepts it.
QString Variant::cStr() const {
    const RegionalSettings& rs = RegionalSettings::current();
    switch (type_) {
    case VarType::Empty: return {};
    case VarType::Null: throw VbError::invalidUseOfNull();
    case VarType::Boolean: return u_.b ? rs.trueText : rs.falseText;
    case VarType::Byte: return QString::number(u_.by);
    case VarType::Integer: return QString::number(u_.i);
    case VarType::Long: return QString::number(u_.l);
    case VarType::LongLong: return QString::number(u_.ll);
    case VarType::Single: return VbConvert::doubleToString(u_.f, 7, rs);
    case VarType::Double: return VbConvert::doubleToString(u_.d, 15, rs);
    case VarType::Currency: return VbConvert::localizeDecimal(currencyValue().toString(), rs);
    case VarType::Decimal: return VbConvert::localizeDecimal(u_.dec.normalized().toString(), rs);
    case VarType::Date: return VbConvert::dateToString(u_.d, rs);
    case VarType::String: return u_.s;
    case VarType::ByteArray:
        // The bytes are taken as UTF-16 units in the machine's byte order; a last odd byte is
        // dropped, so 5 bytes give 2 units.
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(u_.ba.constData()), u_.ba.size() / 2);
    default: throw VbError::typeMismatch();
    }
}

QString Variant::toText() const {
    // Null has to be caught before cStr, which would throw on it.
    if (type_ == VarType::Null || type_ == VarType::Empty) return {};
    return cStr();
}

// True converts to -1, not 1, and a Date gives its serial number. Byte arrays and Error values
// reach the default and are a type mismatch, which the other conversions rely on when they fall
// back to this one.
double Variant::cDbl() const {
    switch (type_) {
    case VarType::Empty: return 0;
    case VarType::Null: throw VbError::invalidUseOfNull();
    case VarType::Boolean: return u_.b ? -1 : 0;
    case VarType::Byte: return u_.by;
    case VarType::Integer: return u_.i;
    case VarType::Long: return u_.l;
    case VarType::LongLong: return double(u_.ll);
    case VarType::Single: return u_.f;
    case VarType::Double:
    case VarType::Date: return u_.d;
    case VarType::Currency: return currencyValue().toDouble();
    case VarType::Decimal: return u_.dec.toDouble();
    case VarType::String: {
        auto v = VbConvert::parseDouble(u_.s);
        if (!v) throw VbError::typeMismatch();
        return *v;
    }
    default: throw VbError::typeMismatch();
    }
}

float Variant::cSng() const {
    double d = cDbl();
    // A finite value beyond the limit throws instead of turning into infinity in the cast;
    // infinities and NaN that are already there pass through.
    if (std::isfinite(d) && std::fabs(d) > 3.402823466e38) throw VbError::overflow();
    return float(d);
}

// The common route to a whole number: the narrower conversions and the integer arithmetic go
// through it. Fractions are rounded, not cut off, so a Double of 2.5 gives 2 and 3.5 gives 4.
std::int64_t Variant::cLngLng() const {
    switch (type_) {
    case VarType::Empty: return 0;
    case VarType::Null: throw VbError::invalidUseOfNull();
    case VarType::Boolean: return u_.b ? -1 : 0;
    case VarType::Byte: return u_.by;
    case VarType::Integer: return u_.i;
    case VarType::Long: return u_.l;
    case VarType::LongLong: return u_.ll;
    case VarType::Currency: return currencyValue().round(0).truncated();
    case VarType::Decimal: return u_.dec.toInt64();
    case VarType::String: {
        // Text is read as a Decimal instead of a double, which could not hold a number such as
        // 9007199254740993 exactly. Text that is no number is a type mismatch; a number that
        // Decimal cannot parse is an overflow.
        auto norm = VbConvert::normalizeNumber(u_.s);
        if (!norm) throw VbError::typeMismatch();
        auto dec = Decimal::parse(*norm);
        if (!dec) throw VbError::overflow();
        return dec->toInt64();
    }
    default: {
        // The upper limit is 2^63 - 1024, the largest double below 2^63. INT64_MAX itself would
        // round up to 2^63 as a double, and casting that to int64 is undefined. Byte arrays and
        // Error values also come here, and cDbl throws for them.
        double r = roundEvenChecked(cDbl(), -9223372036854775808.0, 9223372036854774784.0);
        return static_cast<std::int64_t>(r);
    }
    }
}

std::int32_t Variant::cLng() const {
    if (type_ == VarType::Long) return u_.l;
    // Floating values are rounded and checked against the target's own range in one step. A Single
    // has to be read from u_.f; Double and Date share u_.d.
    if (isFloating(type_)) return static_cast<std::int32_t>(roundEvenChecked((type_ == VarType::Single ? double(u_.f) : u_.d), -2147483648.0, 2147483647.0));
    std::int64_t v = cLngLng();
    if (v < INT32_MIN || v > INT32_MAX) throw VbError::overflow();
    return static_cast<std::int32_t>(v);
}

std::int16_t Variant::cInt() const {
    if (type_ == VarType::Integer) return u_.i;
    if (isFloating(type_)) return static_cast<std::int16_t>(roundEvenChecked((type_ == VarType::Single ? double(u_.f) : u_.d), -32768.0, 32767.0));
    // Other types take the 64-bit route and are narrowed only after the range check: a Long of
    // 40000 throws here instead of wrapping to a negative number.
    std::int64_t v = cLngLng();
    if (v < INT16_MIN || v > INT16_MAX) throw VbError::overflow();
    return static_cast<std::int16_t>(v);
}

std::uint8_t Variant::cByte() const {
    if (type_ == VarType::Byte) return u_.by;
    // Rounding comes before the check, so -0.5 becomes 0 and is accepted, while 255.5 becomes 256
    // and overflows.
    if (isFloating(type_)) return static_cast<std::uint8_t>(roundEvenChecked((type_ == VarType::Single ? double(u_.f) : u_.d), 0.0, 255.0));
    std::int64_t v = cLngLng();
    // True arrives here as -1, so it overflows; False gives 0.
    if (v < 0 || v > 255) throw VbError::overflow();
    return static_cast<std::uint8_t>(v);
}

bool Variant::cBool() const {
    switch (type_) {
    case VarType::Empty: return false;
    case VarType::Null: throw VbError::invalidUseOfNull();
    case VarType::Boolean: return u_.b;
    case VarType::String: {
        const RegionalSettings& rs = RegionalSettings::current();
        QString t = u_.s.trimmed();
        // The English words are accepted next to the regional ones, whatever the settings. Only
        // text that matches none of them is read as a number, where anything but zero is true.
        if (t.compare(u"True", Qt::CaseInsensitive) == 0 || t.compare(rs.trueText, Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(u"False", Qt::CaseInsensitive) == 0 || t.compare(rs.falseText, Qt::CaseInsensitive) == 0)
            return false;
        auto v = VbConvert::parseDouble(t, rs);
        if (!v) throw VbError::typeMismatch();
        return *v != 0;
    }
    // Currency keeps its amount in ll, so zero can be tested without converting it.
    case VarType::Currency: return u_.ll != 0;
    case VarType::Decimal: return !u_.dec.isZero();
    case VarType::ByteArray: throw VbError::typeMismatch();
    default: return cDbl() != 0;
    }
}

Currency Variant::cCur() const {
    switch (type_) {
    case VarType::Empty: return {};
    case VarType::Null: throw VbError::invalidUseOfNull();
    case VarType::Currency: return currencyValue();
    case VarType::Decimal: return u_.dec.toCurrency();
    case VarType::Single: return Currency::fromDouble(u_.f);
    case VarType::Double:
    case VarType::Date: return Currency::fromDouble(u_.d);
    case VarType::String: {
        // Going through Decimal keeps the written fraction: 0.1 has no exact binary form and would
        // already be altered as a double. The two failures differ as in cLngLng: not a number is a
        // mismatch, too large a one an overflow.
        auto norm = VbConvert::normalizeNumber(u_.s);
        if (!norm) throw VbError::typeMismatch();
        auto dec = Decimal::parse(*norm);
        if (!dec) throw VbError::overflow();
        return dec->toCurrency();
    }
    case VarType::ByteArray: throw VbError::typeMismatch();
    // Boolean and the integer types come here, so True becomes -1. An Error value does too, and
    // cLngLng rejects it.
    default: return Currency::fromInt(cLngLng());
    }
}

Decimal Variant::cDec() const {
    switch (type_) {
    case VarType::Empty: return {};
    case VarType::Null: throw VbError::invalidUseOfNull();
    case VarType::Decimal: return u_.dec;
    case VarType::Currency: return Decimal::fromCurrency(currencyValue());
    // Single, Double and Date are converted straight from their floating payload, since the
    // default route through cLngLng would round their fraction away.
    case VarType::Single: return Decimal::fromDouble(u_.f);
    case VarType::Double:
    case VarType::Date: return Decimal::fromDouble(u_.d);
    case VarType::String: {
        auto norm = VbConvert::normalizeNumber(u_.s);
        if (!norm) throw VbError::typeMismatch();
        auto dec = Decimal::parse(*norm);
        if (!dec) throw VbError::overflow();
        return *dec;
    }
    case VarType::ByteArray: throw VbError::typeMismatch();
    default: return Decimal::fromInt(cLngLng());
    }
}

double Variant::cDate() const {
    switch (type_) {
    case VarType::Null: throw VbError::invalidUseOfNull();
    case VarType::Date: return u_.d;
    case VarType::String: {
        auto d = VbConvert::parseDate(u_.s);
        if (!d) throw VbError::typeMismatch();
        return *d;
    }
    case VarType::ByteArray: throw VbError::typeMismatch();
    // Numbers are taken as date serials, so only those within the range of valid dates pass. Empty
    // becomes serial 0. A value that is already a Date is returned above without this check.
    default: {
        double d = cDbl();
        if (!VbDate::isValid(d)) throw VbError::overflow();
        return d;
    }
    }
}

// Meant for the last step of compare, where floating types, strings, Null and byte arrays have
// been dealt with. The default goes through cLngLng, so a Double passed here would lose its
// fraction.
Decimal Variant::exactValue() const {
    switch (type_) {
    case VarType::Currency: return Decimal::fromCurrency(currencyValue());
    case VarType::Decimal: return u_.dec;
    case VarType::Empty: return {};
    default: return Decimal::fromInt(cLngLng());
    }
}

// No result means that the order is unknown because a side is Null; callers must test for it
// before using the number. The order of the tests below matters, as each step relies on the types
// the earlier ones have ruled out.
std::optional<int> Variant::compare(const Variant& a, const Variant& b, bool textCompare) {
    if (a.isNull() || b.isNull()) return std::nullopt;
    const VarType ta = a.type_, tb = b.type_;
    if (ta == VarType::ByteArray || tb == VarType::ByteArray) {
        if (ta == tb) return cmp(a.u_.ba.compare(b.u_.ba), 0);
        throw VbError::typeMismatch();
    }
    const bool sa = ta == VarType::String, sb = tb == VarType::String;
    if (sa || sb) {
        if (sa && sb) {
            return cmp(QString::compare(a.u_.s, b.u_.s, textCompare ? Qt::CaseInsensitive : Qt::CaseSensitive), 0);
        }
        // Against a string, Empty counts as empty text; against a number, further down, it counts
        // as 0.
        if (ta == VarType::Empty) return cmp(QString::compare(QString(), b.u_.s), 0);
        if (tb == VarType::Empty) return cmp(QString::compare(a.u_.s, QString()), 0);
        // Nothing is converted between a number and a string: the number 10 is less than the
        // string "9", and 5 does not equal "5".
        return sa ? 1 : -1;   // a number is less than a string
    }
    const bool ia = isIntegral(ta) || ta == VarType::Empty, ib = isIntegral(tb) || tb == VarType::Empty;
    // Whole numbers are compared as 64-bit integers, because as doubles 9007199254740993 and
    // 9007199254740992 would be equal. True is -1 here, and so less than False.
    if (ia && ib) return cmp(a.cLngLng(), b.cLngLng());
    // One floating side is enough to compare both as doubles, even when the other is a Decimal or
    // Currency.
    if (isFloating(ta) || isFloating(tb)) return cmp(a.cDbl(), b.cDbl());
    return a.exactValue().compare(b.exactValue());
}

std::optional<int> Variant::compareToString(const Variant& a, const QString& text, bool textCompare) {
    if (a.isNull()) return std::nullopt;
    // Here the value is turned into text first, so the number 5 does equal "5", unlike in compare.
    // Empty equals an empty text.
    return cmp(QString::compare(a.toText(), text, textCompare ? Qt::CaseInsensitive : Qt::CaseSensitive), 0);
}

std::optional<int> Variant::compareToNumber(const Variant& a, double number) {
    if (a.isNull()) return std::nullopt;
    // A string is parsed as a number here, so one that is not numeric throws a type mismatch.
    return cmp(a.cDbl(), number);
}

bool Variant::equals(const Variant& a, const Variant& b, bool textCompare) {
    auto c = compare(a, b, textCompare);
    // Null equals nothing, not even another Null, because compare then gives no result.
    return c && *c == 0;
}

// Stricter than equals: type and payload must both match, so an Integer 1 differs from a Long 1.
// Null equals Null here, and strings are compared by exact case.
bool Variant::operator==(const Variant& o) const {
    if (type_ != o.type_) return false;
    switch (type_) {
    case VarType::Empty:
    case VarType::Null: return true;
    case VarType::Boolean: return u_.b == o.u_.b;
    case VarType::Byte: return u_.by == o.u_.by;
    case VarType::Integer: return u_.i == o.u_.i;
    case VarType::Long: return u_.l == o.u_.l;
    case VarType::Single: return u_.f == o.u_.f;
    case VarType::Double:
    case VarType::Date: return u_.d == o.u_.d;
    case VarType::Decimal: return u_.dec == o.u_.dec;
    case VarType::String: return u_.s == o.u_.s;
    case VarType::ByteArray: return u_.ba == o.u_.ba;
    default: return u_.ll == o.u_.ll;
    }
}

QVariant Variant::toQVariant() const {
    switch (type_) {
    case VarType::Empty: return QVariant();
    // A null pointer makes a QVariant that is valid yet null, which is how fromQVariant tells Null
    // from Empty, sent as an invalid one.
    case VarType::Null: return QVariant::fromValue(nullptr);
    case VarType::Boolean: return QVariant(u_.b);
    // Byte and Integer travel as int, so their narrower type is lost if the value comes back
    // through fromQVariant.
    case VarType::Byte: return QVariant(int(u_.by));
    case VarType::Integer: return QVariant(int(u_.i));
    case VarType::Long: return QVariant(int(u_.l));
    case VarType::LongLong: return QVariant(qlonglong(u_.ll));
    case VarType::Single: return QVariant(u_.f);
    case VarType::Double: return QVariant(u_.d);
    case VarType::Currency: return QVariant::fromValue(currencyValue());
    case VarType::Decimal: return QVariant::fromValue(u_.dec);
    case VarType::Date: return QVariant(VbDate::toQDateTime(u_.d));
    case VarType::String: return QVariant(u_.s);
    case VarType::ByteArray: return QVariant(u_.ba);
    default: return QVariant();
    }
}

Variant Variant::fromQVariant(const QVariant& v) {
    // An invalid QVariant is null as well, so this test must come first or Empty would turn into
    // Null.
    if (!v.isValid()) return Variant();
    if (v.isNull()) return Variant::null();
    const int id = v.typeId();
    // These types get their ids when the program runs, so they cannot be case labels in the switch
    // below.
    if (id == qMetaTypeId<Variant>()) return v.value<Variant>();
    if (id == qMetaTypeId<Currency>()) return Variant(v.value<Currency>());
    if (id == qMetaTypeId<Decimal>()) return Variant(v.value<Decimal>());
    switch (id) {
    case QMetaType::Bool: return Variant(v.toBool());
    case QMetaType::UChar: return Variant(static_cast<std::uint8_t>(v.toUInt()));
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Short: return Variant(static_cast<std::int16_t>(v.toInt()));
    // Unsigned types move to a wider signed one that holds their whole range: 65535 would not fit
    // an Integer, nor 4294967295 a Long.
    case QMetaType::UShort:
    case QMetaType::Int: return Variant(v.toInt());
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong: return Variant(static_cast<long long>(v.toLongLong()));
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        qulonglong u = v.toULongLong();
        // Same rule as the unsigned constructor: past INT64_MAX the value continues as a Double.
        if (u > qulonglong(INT64_MAX)) return Variant(double(u));
        return Variant(static_cast<long long>(u));
    }
    case QMetaType::Float: return Variant(v.toFloat());
    case QMetaType::Double: return Variant(v.toDouble());
    case QMetaType::QDate: return Variant::fromDate(VbDate::fromQDate(v.toDate()));
    case QMetaType::QDateTime: return Variant::fromDate(VbDate::fromQDateTime(v.toDateTime()));
    case QMetaType::QTime: return Variant::fromDate(VbDate::fromQTime(v.toTime()));
    case QMetaType::QString: return Variant(v.toString());
    case QMetaType::QByteArray: return Variant(v.toByteArray());
    default: return Variant(v.toString());
    }
}

} // namespace telvar

// ---- arithmetic ----

namespace telvar {

namespace {

// Rank of a numeric type in the runtime's order of precision.
int rank(VarType t) {
    // A higher rank decides the type of the result, whatever the storage size: Currency and
    // Decimal stand above Double, so a Double added to a Currency gives Currency. Null, byte
    // arrays and Error values have no rank and throw.
    switch (t) {
    case VarType::Empty:
    case VarType::Byte: return 0;
    case VarType::Boolean:
    case VarType::Integer: return 1;
    case VarType::Long: return 2;
    case VarType::LongLong: return 3;
    case VarType::Single: return 4;
    case VarType::Double:
    case VarType::Date:
    case VarType::String: return 5;
    case VarType::Currency: return 6;
    case VarType::Decimal: return 7;
    default: throw VbError::typeMismatch();
    }
}

VarType resultType(const Variant& a, const Variant& b) {
    // A string counts as a Double, as that is what it is parsed to.
    const VarType ta = a.type() == VarType::String ? VarType::Double : a.type();
    const VarType tb = b.type() == VarType::String ? VarType::Double : b.type();
    int ra = rank(ta), rb = rank(tb);
    // A Single has 24 bits of precision and cannot hold every Long, 16777217 for instance, so the
    // pair moves up to Double.
    if ((ra == 4 && (rb == 2 || rb == 3)) || (rb == 4 && (ra == 2 || ra == 3))) return VarType::Double;
    // Byte and Empty share rank 0: with a Byte on either side the result is Byte, while Empty with
    // Empty gives Integer.
    if (ra == 0 && rb == 0) return (ta == VarType::Byte || tb == VarType::Byte) ? VarType::Byte : VarType::Integer;
    // Indexed by the value of rank(), so the order here must follow it. Date falls under Double;
    // arith turns the result back into a Date where one is due.
    static const VarType byRank[] = {VarType::Byte, VarType::Integer, VarType::Long, VarType::LongLong,
                                     VarType::Single, VarType::Double, VarType::Currency, VarType::Decimal};
    return byRank[std::max(ra, rb)];
}

// A whole number in the narrowest of the given type or wider that holds it.
Variant wholeResult(__int128 v, VarType type) {
    // For Bytes, 200 + 100 does not fit and becomes the Integer 300, and 1 - 2 becomes the Integer
    // -1. For Integers, 32767 + 1 becomes the Long 32768. A Long result past 32 bits ends as a
    // Double.
    if (type == VarType::Byte && v >= 0 && v <= 255) return Variant(static_cast<std::uint8_t>(v));
    if ((type == VarType::Byte || type == VarType::Integer) && v >= INT16_MIN && v <= INT16_MAX)
        return Variant(static_cast<std::int16_t>(v));
    if (type != VarType::LongLong && v >= INT32_MIN && v <= INT32_MAX) return Variant(static_cast<int>(v));
    if (type == VarType::LongLong) {
        // LongLong does not widen to Double, which would lose digits; it throws instead.
        if (v < INT64_MIN || v > INT64_MAX) throw VbError::overflow();
        return Variant(static_cast<long long>(v));
    }
    return Variant(static_cast<double>(v));
}

enum class Op { Add, Sub, Mul };

Variant arith(const Variant& a, const Variant& b, Op op) {
    // Null is tested before the types, so Null with a byte array gives Null and not a type
    // mismatch.
    if (a.isNull() || b.isNull()) return Variant::null();
    if (a.type() == VarType::ByteArray || b.type() == VarType::ByteArray) throw VbError::typeMismatch();
    const bool dateA = a.type() == VarType::Date, dateB = b.type() == VarType::Date;
    VarType type = resultType(a, b);
    switch (type) {
    case VarType::Byte:
    case VarType::Integer:
    case VarType::Long:
    case VarType::LongLong: {
        // 128 bits hold the sum, difference and product of any two 64-bit values, so nothing
        // overflows before wholeResult checks the range.
        __int128 x = a.cLngLng(), y = b.cLngLng();
        __int128 r = op == Op::Add ? x + y : (op == Op::Sub ? x - y : x * y);
        return wholeResult(r, type);
    }
    case VarType::Single: {
        double x = a.cDbl(), y = b.cDbl();
        double r = op == Op::Add ? x + y : (op == Op::Sub ? x - y : x * y);
        // A result too large for a Single is kept as a Double instead of throwing.
        if (std::fabs(r) > 3.402823466e38) return Variant(r);
        return Variant(static_cast<float>(r));
    }
    case VarType::Double: {
        double x = a.cDbl(), y = b.cDbl();
        double r = op == Op::Add ? x + y : (op == Op::Sub ? x - y : x * y);
        if (!std::isfinite(r)) throw VbError::overflow();
        // With a Date on one side only, the result is a Date and must be a valid one: a Date plus
        // 1 is the next day. Date minus Date falls through to the last return and gives a plain
        // number of days.
        if (op != Op::Mul && (dateA != dateB)) {
            if (!VbDate::isValid(r)) throw VbError::overflow();
            return Variant::fromDate(r);
        }
        if (op == Op::Add && dateA && dateB) return Variant::fromDate(r);
        return Variant(r);
    }
    case VarType::Currency: {
        // a Double meeting Currency is converted once, then the money arithmetic stays exact
        Currency x = a.cCur(), y = b.cCur();
        return Variant(op == Op::Add ? x + y : (op == Op::Sub ? x - y : x * y));
    }
    default: {
        Decimal x = a.cDec(), y = b.cDec();
        return Variant(op == Op::Add ? x + y : (op == Op::Sub ? x - y : x * y));
    }
    }
}

std::int64_t wholeOperand(const Variant& v) {
    return v.cLngLng();   // rounds half to even, as the runtime did
}

} // namespace

Variant Variant::add(const Variant& a, const Variant& b) {
    // Two strings are joined, so "1" + "2" gives "12". A string with a number goes to arith and is
    // added: "1" + 2 gives the Double 3.
    if (a.isString() && b.isString()) return Variant(a.stringValue() + b.stringValue());
    if ((a.isString() && b.isEmpty()) || (a.isEmpty() && b.isString())) return Variant(a.toText() + b.toText());
    return arith(a, b, Op::Add);
}

Variant Variant::subtract(const Variant& a, const Variant& b) { return arith(a, b, Op::Sub); }

Variant Variant::multiply(const Variant& a, const Variant& b) {
    // A product with a Date is a plain Double, even when the other side is Currency or Decimal,
    // which in arith would decide the type.
    if (a.isDate() || b.isDate()) {
        if (a.isNull() || b.isNull()) return Variant::null();
        return Variant(a.cDbl() * b.cDbl());
    }
    return arith(a, b, Op::Mul);
}

Variant Variant::divide(const Variant& a, const Variant& b) {
    if (a.isNull() || b.isNull()) return Variant::null();
    if (a.type() == VarType::ByteArray || b.type() == VarType::ByteArray) throw VbError::typeMismatch();
    if (a.type() == VarType::Decimal || b.type() == VarType::Decimal) return Variant(a.cDec() / b.cDec());
    double y = b.cDbl();
    // The divisor is tested before the dividend is converted, so text that is no number divided by
    // 0 reports the division by zero.
    if (y == 0) throw VbError::divisionByZero();
    double r = a.cDbl() / y;
    auto small = [](VarType t) {
        return t == VarType::Empty || t == VarType::Byte || t == VarType::Integer || t == VarType::Boolean ||
               t == VarType::Single;
    };
    // Two operands of the small types give a Single, so Integer 1 / 3 is a Single while Long 1 / 3
    // is a Double. A quotient beyond the limit stays a Double.
    if (small(a.type()) && small(b.type()) && std::fabs(r) <= 3.402823466e38) return Variant(static_cast<float>(r));
    return Variant(r);
}

Variant Variant::intDivide(const Variant& a, const Variant& b) {
    if (a.isNull() || b.isNull()) return Variant::null();
    // Both operands are rounded before dividing, so 19 by 2.5 is worked out as 19 / 2 and gives 9.
    // The quotient is cut towards zero: -7 by 2 gives -3.
    std::int64_t x = wholeOperand(a), y = wholeOperand(b);
    if (y == 0) throw VbError::divisionByZero();
    // The one quotient that 64 bits cannot hold, 2^63; the division itself would be undefined.
    if (x == INT64_MIN && y == -1) throw VbError::overflow();
    VarType t = resultType(a, b);
    // Any type but Byte, Integer and LongLong starts from Long. The quotient may still widen in
    // wholeResult: a Double 5000000000 by 1 stays a Double.
    return wholeResult(x / y, t == VarType::LongLong ? VarType::LongLong : (t == VarType::Byte || t == VarType::Integer) ? t : VarType::Long);
}

Variant Variant::mod(const Variant& a, const Variant& b) {
    if (a.isNull() || b.isNull()) return Variant::null();
    std::int64_t x = wholeOperand(a), y = wholeOperand(b);
    if (y == 0) throw VbError::divisionByZero();
    VarType t = resultType(a, b);
    // The remainder by -1 is 0 for every number, and giving it directly avoids INT64_MIN % -1,
    // which is undefined. The sign follows the dividend: -7 mod 3 gives -1.
    return wholeResult(y == -1 ? 0 : x % y, t == VarType::LongLong ? VarType::LongLong : (t == VarType::Byte || t == VarType::Integer) ? t : VarType::Long);
}

Variant Variant::concat(const Variant& a, const Variant& b) {
    // Only two Nulls give Null; a single one counts as empty text, since toText does not throw on
    // it.
    if (a.isNull() && b.isNull()) return Variant::null();
    return Variant(a.toText() + b.toText());
}

Variant Variant::negate(const Variant& a) {
    switch (a.type()) {
    case VarType::Null: return Variant::null();
    case VarType::Empty: return Variant(std::int16_t(0));
    case VarType::Date: return Variant::fromDate(-a.dateValue());
    case VarType::String: return Variant(-a.cDbl());
    // Subtracting from a Byte zero, the lowest rank, lets the operand set the type, and
    // wholeResult widens where needed: Byte 5 gives the Integer -5, Integer -32768 the Long 32768,
    // and True the Integer 1.
    default: return subtract(Variant(std::uint8_t(0)), a);
    }
}

} // namespace telvar
