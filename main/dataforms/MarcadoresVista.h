#pragma once
// Substitution of parameter markers in a view's statement texts. One pass over the raw text,
// so a value that happens to contain a marker is never replaced again. Every value reaches
// the statement as one whole literal or as a checked number.
#include <QString>
#include <optional>

#include "TsrParametros.h"

namespace telvar::dataforms {

struct OpcionesMarcadores {
    QString sepIni;             // "{", "[" or " "
    QString sepFin;             // "}", "]" or " "
    bool fechaPlana = false;    // "FECHA" values as their plain text (the catalogue's own replacement)
};

// The text with every marker of a parameter of `prms` replaced, through the SQL lexer (markers
// in comments and back-quoted names stay as written):
//  - sepIni + name + sepFin: in the code a blank, the value (a literal for text and date types)
//    and a blank; inside a quoted literal the value escaped for that literal;
//  - "[" + name + "]" when sepIni is not "[": the bare value (inside a literal escaped for it;
//    in the code only a number, or a date as a literal).
// nullopt when a value cannot be written safely (`motivo` tells why).
std::optional<QString> SustituirMarcadores(const QString& bruto, const TsrParametros& prms,
                                           const OpcionesMarcadores& op, QString* motivo = nullptr);

// The text of a parameter's value as it stands in a statement before quoting: "-1"/"0" for
// "LOGICO", the normalised number for "NUMERO", "YYYY/MM/DD" for "FECHA", the trimmed text
// otherwise. nullopt when the value does not read as its type.
std::optional<QString> TextoValor(const TsrParametro& p, bool fechaPlana = false);

// A value typed as text for a parameter: for "NUMERO" the rightmost "." or "," is the decimal
// point whatever the regional settings say, so "1.234,5" and "1234.5" give the same number.
Variant ValorDeTexto(const TsrParametro& p, const QString& texto);

// A date as "YYYY/MM/DD".
QString FechaVista(double fecha);

}  // namespace telvar::dataforms
