#pragma once
// How the maintenance tools write values into their statements: typed text only as an escaped
// literal, dates as the session writes them.
#include <QString>

#include "GeneralPRG.h"
#include "Recordset.h"
#include "SqlText.h"
#include "Variant.h"

namespace telvar::tools {

inline QString LiteralSql(const QString& texto) { return ado::sqlLiteral(texto, ado::SqlQuote::Escaped); }

// A number with "." as its decimal point; a null or empty value is 0.
inline QString NumeroSql(const Variant& v) { return QString::number(v.isNull() || v.isEmpty() ? 0.0 : v.cDbl(), 'g', 15); }

// A column of the current row as text; empty for a null.
inline QString TextoColumna(ado::Recordset& rs, const char* columna) {
    const Variant v = rs[QString::fromLatin1(columna)].Value();
    return v.isNull() ? QString() : v.toText();
}

inline QString FechaSqlLiteral(double fecha) { return QLatin1Char('\'') + GeneralPRG::FechaSQL(fecha) + QLatin1Char('\''); }

}  // namespace telvar::tools
