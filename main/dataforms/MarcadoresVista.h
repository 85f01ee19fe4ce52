#pragma once
// Substitution of parameter markers in a view's statement texts. One pass over the raw text,
// so a value that happens to contain a marker is never replaced again. Every value reaches
// the statement quoted by its type through TsrADO::Literal, or as a checked number.
#include <QList>
#include <QString>
#include <optional>

#include "TsrParametros.h"

namespace telvar::dataforms {

struct OpcionesMarcadores {
    QString sepIni;             // "{", "[" or " "
    QString sepFin;             // "}", "]" or " "
    bool fechaPlana = false;    // "FECHA" values as their plain text (the catalogue's own replacement)
};

// The text with every marker of a parameter of `prms` replaced:
//  - sepIni + name + sepFin: a blank, the value (quoted for text and date types) and a blank;
//  - "[" + name + "]" when sepIni is not "[": the bare value (inside a quoted literal of the
//    raw text escaped for it; outside one only a number is accepted).
// A marker standing inside a quoted literal gets its whole replacement escaped for that
// literal. nullopt when a value cannot be written safely (`motivo` tells why). `cortes`, when
// given, receives the output positions of the raw text's ";".
std::optional<QString> SustituirMarcadores(const QString& bruto, const TsrParametros& prms,
                                           const OpcionesMarcadores& op, QString* motivo = nullptr,
                                           QList<int>* cortes = nullptr);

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
