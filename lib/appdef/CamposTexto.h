#pragma once
// Field definitions written as text: a "DefCmp" header naming the columns and the rows "Cmp0",
// "Cmp1", ... (a view's fields, the columns a tool hands to a page export).
#include "TsrDividirSeccion.h"
#include "cCampos.h"

namespace telvar::appdef {

// Adds the rows in their numbers' order, up to the first one missing or refused (a repeated field).
void CargarCamposTexto(cCampos& campos, const TsrDividirSeccion& lector);

}  // namespace telvar::appdef
