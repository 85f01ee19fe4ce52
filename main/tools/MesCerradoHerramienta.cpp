/*
 * Turns the closed-month text of TsrADO::MesCerrado into a stop signal: an empty text lets the
 * calling tool go on, any other is shown with the advice.
 */
#include "MesCerradoHerramienta.h"

#include "Ask.h"
#include "TsrADO.h"

namespace telvar::tools {

bool DetieneMesCerrado(dbaccess::TsrADO& ed, const QString& expresionMes, const QString& accion, const QString& motivo,
                       const QString& queHacer) {
    const QString texto = ed.MesCerrado(expresionMes, accion, motivo);
    if (texto.isEmpty()) return false;
    Ask::msgBox(texto + QStringLiteral("\r\n") + queHacer, vbExclamation, QStringLiteral("Mes cerrado"));
    return true;
}

}  // namespace telvar::tools
