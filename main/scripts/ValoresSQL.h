#pragma once
// How the table model writes values into statement text.
#include <QString>
#include <optional>

#include "Variant.h"

namespace telvar::scripts {

// Text literal: quotes doubled, backslashes (NUL, Ctrl-Z) escaped, between single quotes.
QString LiteralTexto(const QString& texto);
// A value read as a number (numbers as they are, texts through GeneralPRG::NormalizarNumero).
std::optional<double> LeerNumero(const Variant& v);
// A value read as a date serial.
std::optional<double> LeerFecha(const Variant& v);

}  // namespace telvar::scripts
