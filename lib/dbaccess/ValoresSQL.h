#pragma once
// Values written as SQL literals for bulk INSERT statements: exact text for numbers, money and
// decimals, dates with their time, hexadecimal for bytes, quoted and escaped text.
#include <QString>

#include "Variant.h"

namespace telvar::dbaccess {

class ValoresSQL {
public:
    // Appends the literal of `v` to `sql`; `tipo` is the field's data type code (dates and
    // times are written by it).
    static void Agregar(QString& sql, const telvar::Variant& v, int tipo);
    static QString Literal(const telvar::Variant& v, int tipo);
};

}  // namespace telvar::dbaccess
