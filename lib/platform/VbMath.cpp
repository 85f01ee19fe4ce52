/*
 * Rounds, truncates and takes magnitude or sign of a Variant by switching on its stored type. Int
 * and Fix share one helper that differs only in its rounding direction, while rounding to decimals
 * has its own switch. Empty counts as Integer 0, and whole-number types pass through the rounding
 * functions unchanged.
 */
#include "VbMath.h"

#include "VbError.h"

#include <cmath>

namespace telvar {

namespace {

enum class Whole { Floor, Trunc };

Variant wholeOf(const Variant& v, Whole how) {
    switch (v.type()) {
    case VarType::Null: return Variant::null();
    case VarType::Empty: return Variant(std::int16_t(0));
    case VarType::Boolean: return Variant(std::int16_t(v.boolValue() ? -1 : 0));
    case VarType::Byte:
    case VarType::Integer:
    case VarType::Long:
    case VarType::LongLong: return v;
    case VarType::Currency: {
        std::int64_t raw = v.currencyValue().raw();
        std::int64_t t = raw / Currency::Scale * Currency::Scale;
        // Integer division drops the fraction towards zero, so for a negative amount t can lie
        // above raw. For -1.5 it gives -1, and one more unit down gives the floor, -2.
        if (how == Whole::Floor && t > raw) t -= Currency::Scale;
        return Variant(Currency::fromRaw(t));
    }
    case VarType::Decimal: return Variant(how == Whole::Floor ? v.decimalValue().floor() : v.decimalValue().fix());
    case VarType::Single: return Variant(how == Whole::Floor ? std::floor(v.singleValue()) : std::trunc(v.singleValue()));
    case VarType::Date: return Variant::fromDate(how == Whole::Floor ? std::floor(v.dateValue()) : std::trunc(v.dateValue()));
    default: {
        double d = v.cDbl();
        return Variant(how == Whole::Floor ? std::floor(d) : std::trunc(d));
    }
    }
}

} // namespace

Variant VbMath::round(const Variant& v, int decimals) {
    if (decimals < 0) throw VbError::invalidProcedureCall();
    switch (v.type()) {
    case VarType::Null: return Variant::null();
    case VarType::Empty: return Variant(std::int16_t(0));
    case VarType::Boolean: return Variant(std::int16_t(v.boolValue() ? -1 : 0));
    case VarType::Byte:
    case VarType::Integer:
    case VarType::Long:
    case VarType::LongLong: return v;
    case VarType::Currency: return Variant(v.currencyValue().round(decimals));
    case VarType::Decimal: return Variant(v.decimalValue().round(decimals));
    default: {
        if (decimals > 22) throw VbError::invalidProcedureCall();
        double d = v.type() == VarType::Single ? double(v.singleValue()) : v.cDbl();
        double scale = std::pow(10.0, decimals);
        double scaled = d * scale;
        // 0.125 at 2 decimals scales to 12.5, goes to the even 12 and returns 0.12. If scaling
        // overflows, the value comes back unrounded instead of as infinity.
        double r = std::isfinite(scaled) ? std::nearbyint(scaled) / scale : d;   // half to even
        if (v.type() == VarType::Single) return Variant(float(r));
        if (v.type() == VarType::Date) return Variant::fromDate(r);
        return Variant(r);
    }
    }
}

Variant VbMath::intPart(const Variant& v) { return wholeOf(v, Whole::Floor); }

Variant VbMath::fix(const Variant& v) { return wholeOf(v, Whole::Trunc); }

Variant VbMath::abs(const Variant& v) {
    if (v.isNull()) return Variant::null();
    if (v.isEmpty()) return Variant(std::int16_t(0));
    auto sign = Variant::compare(v, Variant(0));
    if (v.isString()) return Variant(std::fabs(v.cDbl()));
    if (sign && *sign < 0) return Variant::negate(v);
    // A Boolean that is not below zero leaves as Integer 0, so the result is never a Boolean.
    return v.type() == VarType::Boolean ? Variant(std::int16_t(0)) : v;
}

Variant VbMath::sgn(const Variant& v) {
    if (v.isNull()) return Variant::null();
    // Text is converted first so that it is compared as a number.
    Variant n = v.isString() ? Variant(v.cDbl()) : v;
    auto c = Variant::compare(n, Variant(0));
    return Variant(std::int16_t(c ? *c : 0));
}

} // namespace telvar
