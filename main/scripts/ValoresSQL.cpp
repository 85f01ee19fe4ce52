/*
 * Turns values into text literals, numbers or date serials; the two readers answer nullopt for
 * what they cannot read.
 */
#include "ValoresSQL.h"

#include "GeneralPRG.h"
#include "SqlText.h"
#include "VbConvert.h"

namespace telvar::scripts {

QString LiteralTexto(const QString& texto) { return ado::sqlLiteral(texto); }

std::optional<double> LeerNumero(const Variant& v) {
    if (v.isNull() || v.isEmpty()) return std::nullopt;
    // True counts as -1, as in Visual Basic, not as 1.
    if (v.type() == VarType::Boolean) return v.boolValue() ? -1.0 : 0.0;
    // A date is kept out here, so its serial is not taken for a plain number.
    if (v.isNumber() && !v.isDate()) return v.cDbl();
    if (!v.isString()) return std::nullopt;
    const QString n = GeneralPRG::NormalizarNumero(v.stringValue());
    if (n.isEmpty()) return std::nullopt;
    bool ok = false;
    const double d = n.toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

std::optional<double> LeerFecha(const Variant& v) {
    if (v.isDate()) return v.dateValue();
    if (v.isString()) return VbConvert::parseDate(v.stringValue().trimmed());
    return std::nullopt;
}

}  // namespace telvar::scripts
