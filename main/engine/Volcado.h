#pragma once
// The current record as statements that re-create it: REPLACE of the master row and of its
// detail rows ordered by their first column, or INSERT of the master row alone.
#include <QString>

#include "Recordset.h"

namespace telvar::engine {

// `maestro` positioned anywhere (its first row is dumped); `detalle` may be null. Empty text
// when the master recordset has no row.
QString TextoVolcado(const QString& comando, const QString& tablaMaestra, const ado::RecordsetPtr& maestro,
                     const QString& tablaDetalle, const ado::RecordsetPtr& detalle);

}  // namespace telvar::engine
