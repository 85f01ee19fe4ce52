/*
 * Normalises the value's text first and tests it afterwards, so only text that isSqlNumber accepts
 * is returned.
 */
#include "NumeroSQL.h"

#include "GeneralPRG.h"
#include "SqlLexer.h"

namespace telvar::documents::imports {

std::optional<QString> NumeroSQL(const Variant& v) {
    if (v.isNull() || v.isEmpty()) return std::nullopt;
    const QString n = GeneralPRG::NormalizarNumero(v.toText());
    if (!ado::isSqlNumber(n)) return std::nullopt;
    return n;
}

}  // namespace telvar::documents::imports
