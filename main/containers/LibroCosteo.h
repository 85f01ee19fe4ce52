#pragma once
// What the container window's workbook buttons share: the costing workbook's file question and
// the reading of a cell as a number for a statement.
#include "Variant.h"

#include <QString>

namespace telvar::containers::LibroCosteo {

// The costing workbook the user picks ("Importar Compra"); empty when cancelled.
QString PedirLibro();

// The cell as a number in SQL form ("." decimal point); an empty cell is 0; empty text when the
// cell holds no number.
QString NumeroCelda(const Variant& celda);

}  // namespace telvar::containers::LibroCosteo
