#pragma once
// How the maintenance tools write values into their statements: typed text only as an escaped
// literal, dates as the session writes them.
#include <QString>

#include "GeneralPRG.h"
#include "SqlText.h"

namespace telvar::tools {

inline QString LiteralSql(const QString& texto) { return ado::sqlLiteral(texto, ado::SqlQuote::Escaped); }

inline QString FechaSqlLiteral(double fecha) { return QLatin1Char('\'') + GeneralPRG::FechaSQL(fecha) + QLatin1Char('\''); }

}  // namespace telvar::tools
