/*
 * Turns numbered text rows into fields of a collection, comparing its count before and after each
 * one to see whether the row was taken.
 */
#include "CamposTexto.h"

namespace telvar::appdef {

void CargarCamposTexto(cCampos& campos, const TsrDividirSeccion& lector) {
    const QString cabecera = lector.ValorClave(QStringLiteral("DefCmp"), QString());
    for (int n = 0;; ++n) {
        const QString fila = lector.ValorClave(QStringLiteral("Cmp") + QString::number(n), QString());
        if (fila.isEmpty()) break;
        const int antes = campos.Count();
        campos.AddCampoRes(fila, cabecera);
        // cFormulario's own loader goes on after a refused row.
        if (campos.Count() == antes) break;
    }
}

}  // namespace telvar::appdef
