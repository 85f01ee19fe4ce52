#pragma once
// Product codes proposed by the command bar: prefix letter, category and name letters and a
// consecutive ("PCATNOMCON", "CATNOMCON"), or a bare consecutive of 3 to 6 digits ("CON" to
// "CONSEC").
#include <QString>
#include <optional>

namespace telvar::engine {

// The letters part in capitals: `letra` (only for "PCATNOMCON") + the first three characters of
// the category and of the name.
QString PrefijoCodigo(const QString& esquema, const QString& letra, const QString& categoria, const QString& nombre);

// The next code after `mayor` (the greatest stored code with that start, nullopt when none),
// the consecutive written with `ancho` digits (the last `ancho` kept). nullopt when the part of
// `mayor` after the start is no number.
std::optional<QString> SiguienteCodigo(const QString& inicio, const std::optional<QString>& mayor, int ancho);

// The consecutive width of a bare scheme ("CON" 3 ... "CONSEC" 6); 0 for any other scheme.
int AnchoConsecutivo(const QString& esquema);

}  // namespace telvar::engine
