/*
 * Gives the field control key codes, a highlight colour, word matching, number reading and date
 * text as inline definitions, so several sources can include it without clashing at link time.
 */
#pragma once
// Small helpers shared by the field control's source files.
#include "Decimal.h"
#include "Variant.h"
#include "VbConvert.h"
#include "VbError.h"
#include "VbFormat.h"

#include <QString>
#include <initializer_list>
#include <optional>

namespace telvar::dataforms::apoyo {

inline constexpr int kF3 = 114, kF6 = 117, kF11 = 122, kF12 = 123, kSupr = 46, kEnter = 13;
inline constexpr int kCtrl = 2;
// VB colours run blue, green, red, so &HC0FFFF turns round into red FF, green FF, blue C0.
inline const QString kAmarillo = QStringLiteral("#FFFFC0");  // &HC0FFFF

inline bool EsUna(const QString& palabra, std::initializer_list<const char*> lista) {
    for (const char* p : lista)
        if (palabra == QLatin1String(p)) return true;
    return false;
}

// Null, empty, unreadable text and a number that cDec refuses end alike as no value, so callers
// need not catch VbError.
inline std::optional<Decimal> ComoDecimal(const Variant& v) {
    if (v.isNull() || v.isEmpty()) return std::nullopt;
    if (v.isNumber()) {
        try {
            return v.cDec();
        } catch (const VbError&) {
            return std::nullopt;
        }
    }
    const auto inv = VbConvert::normalizeNumber(v.toText());
    if (!inv) return std::nullopt;
    return Decimal::parse(*inv);
}

// The named format for a per-cent value; other per-cent patterns stay as written.
inline QString PatronPorcentaje(const QString& formato) {
    return formato == QLatin1String("PERCENT") ? QStringLiteral("Percent") : formato;
}

inline QString Fecha(double serial) { return VbFormat::formatDate(serial, QStringLiteral("dd/mm/yyyy")); }

}  // namespace telvar::dataforms::apoyo
