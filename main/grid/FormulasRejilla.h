#pragma once
// Column formulas of the detail grid: "|"-separated parts, "@Name" parts replaced by the row's
// cell of that recordset field, the rest expression text of the script language's arithmetic.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "Currency.h"
#include "ModeloRejilla.h"

namespace telvar::grid {

// Only a text longer than 3 characters is a formula.
inline bool EsFormula(const QString& f) { return f.size() > 3; }

// The expression with the row's values in place of the field references, each cell read as a
// number as the row's save reads it (typed: by the regional pattern; written by the program or
// loaded: as stored, either separator) and written with "."; nullopt when a referenced cell is
// not empty and does not read as a number (the formula then gives 0).
// `campos` are the recordset's field names in order; field p is grid column p + 1.
std::optional<QString> ReemplazarVariables(const QString& formula, const QStringList& campos,
                                           const ModeloRejilla& m, int fila);

// The value of an expression ("=" in front allowed) as money; 0 when it cannot be evaluated.
Currency EvalFormula(const QString& expresion);

// Recomputes the formula columns of a row from left to right. `formulaDe(c)` is the formula
// text of grid column c.
void ActFormulas(ModeloRejilla& m, int fila, const QStringList& campos,
                 const std::function<QString(int)>& formulaDe);

}  // namespace telvar::grid
