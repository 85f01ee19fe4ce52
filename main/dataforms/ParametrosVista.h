#pragma once
// The parameter list of a view and the session keywords that answer parameters by
// themselves: building the collection when a view is first loaded, refreshing it when the
// cached view is used again.
#include <QString>
#include <memory>

#include "TsrParametros.h"
#include "Variant.h"

namespace telvar::dataforms {

class TsrVista;

// Builds v.Parametros from v.ParametrosStr (at least 3 characters). For a view of the table
// `vistas` (Tipo "BD") the text may end in "|" and the separator, which goes to SepVariable.
// `idrs1` is what the keyword "IDRS1" yields.
void CrearParametrosVista(TsrVista& v, const QString& idrs1);

// The cached view's parameters for a new use: session keywords again, date defaults
// recomputed, "ANTERIOR" defaults turned into the last answer, everything else asked again.
void RefrescarParametrosVista(TsrVista& v, const QString& idrs1);

// The value of a name keyword ("SUCURSAL", "MESACT", ...); nullopt for a name that is none.
// `sinValor` is set for the keywords that answer without a value ("MESFECHAINI"...).
std::optional<Variant> ValorPalabraClave(const QString& nombre, const QString& idrs1, bool* sinValor = nullptr);

// The default for word 3 of a declaration: the value and the keyword kept in VarDefault.
std::pair<Variant, QString> ValorPredeterminado(const QString& palabra);

}  // namespace telvar::dataforms
