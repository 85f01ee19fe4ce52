#pragma once
// Number and literal texts of the definition library for the statements it builds.
#include <QString>
#include <optional>

#include "Variant.h"

namespace telvar::appdef {

// A number typed the regional way ("1.234,56", "1,5", "1.000" in Colombian notation) as the
// invariant text SQL needs ("1234.56", "1.5", "1000"); "0" for a blank text. A text that is
// no number comes back trimmed and unchanged, so that a caller that needs a number refuses it.
QString NormalizarDecimal(const QString& texto);

// The invariant number text, or nullopt when the text is no number.
std::optional<QString> NumeroSQL(const QString& texto);

// A value framed by a delimiter for a statement: each delimiter character and each backslash
// inside is doubled, so the value stays one literal. Without delimiter the value must be one
// SQL value (a number, NULL, TRUE or FALSE); anything else fails with error 13.
QString ValorDelimitado(const QString& valor, const QString& sep);

// A text as a quoted string literal ("'" delimiter).
inline QString Comillas(const QString& texto) { return ValorDelimitado(texto, QStringLiteral("'")); }

// The text of a value for a statement; Null fails with error 94.
QString TextoValor(const Variant& v);

// A value as a date text 'YYYY-MM-DD' (without quotes); a text must read as a date.
QString FechaISO(const Variant& v);

// A text for a Find/Filter criterion between single quotes (quotes doubled).
QString TextoCriterio(const QString& texto);

}  // namespace telvar::appdef
