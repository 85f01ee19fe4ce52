#pragma once
// Number and literal texts of the definition library for the statements it builds.
#include <QString>
#include <optional>

#include "Variant.h"

namespace telvar::appdef {

// A number written with either decimal separator as the text statements and formulas need:
// every "," becomes ".", and of the separators only the last stays, as the decimal point
// ("1.234,56" and "1.234.567" give "1234.56" and "1234.567", "1.000" stays "1.000"); "0" for a
// blank text. Nothing else is removed or tested. Text typed under the regional settings, where
// "." groups thousands, goes through NumeroSQL first.
QString NormalizarDecimal(const QString& texto);

// A number typed under the regional settings as invariant text ("1.000" in Colombian notation
// gives "1000"), or nullopt when the text is no number; "0" for a blank text.
std::optional<QString> NumeroSQL(const QString& texto);

// A field's typed text for a statement: read with the regional parser, then NormalizarDecimal.
QString NumeroDeCampo(const QString& texto);

// A value framed by a delimiter for a statement: each delimiter character and each backslash
// inside is doubled, so the value stays one literal. Without delimiter the value must be one
// SQL value (a number, NULL, TRUE or FALSE); anything else fails with error 13.
QString ValorDelimitado(const QString& valor, const QString& sep);

// A text as a quoted string literal ("'" delimiter).
inline QString Comillas(const QString& texto) { return ValorDelimitado(texto, QStringLiteral("'")); }

// The text of a value for a statement; Null fails with error 94.
QString TextoValor(const Variant& v);

// A value as a date text 'YYYY-MM-DD' (without quotes), with its time of day when it has one
// ('YYYY-MM-DD hh:mm:ss[.ffffff]'); a text must read as a date.
QString FechaISO(const Variant& v);

// A text for a Find/Filter criterion between single quotes (quotes doubled).
QString TextoCriterio(const QString& texto);

}  // namespace telvar::appdef
