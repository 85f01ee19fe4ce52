#pragma once
// Text substitutions of report texts: company variables ("@NIT", "@FECHA", ...) from the current
// company and the run's dates, and "{Field}" tokens from a data row.
#include "RowSource.h"

#include <QString>

namespace telvar::reportctl {

// Company variables and the two dates, any letter case, and every "|" removed; the text comes
// back unchanged when shorter than 3 characters or without companies. A replacement that
// cannot be made leaves its variable; nothing is ever raised.
QString SustituirVariables(const QString& texto, const QString& separador = QString());

// Every "{" + field name + "}" (exact name) by the field's value in the current row, null values
// left as tokens; the result is trimmed of spaces.
QString SustituirCampos(const QString& texto, const RowSource* rs);

} // namespace telvar::reportctl
