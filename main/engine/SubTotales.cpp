#include "SubTotales.h"

#include "RejillaEspecial.h"

namespace telvar::engine {

QList<CajaSubTotal> CalcularSubTotales(const QList<FilaSubTotal>& filas,
                                       const std::function<std::optional<double>(int)>& columnaConsulta,
                                       RejillaEspecial* detalle, RejillaEspecial* maestra) {
    QList<CajaSubTotal> cajas;
    double primero = 0;
    double segundo = 0;
    for (int k = 1; k <= filas.size(); ++k) {
        const FilaSubTotal& f = filas[k - 1];
        CajaSubTotal c;
        c.AnchoTit = f.AnchoTitST;
        c.AnchoTxt = f.AnchoST;
        c.Formato = f.FormatoST.isNull() ? QString() : f.FormatoST.toString();
        c.Titulo = f.EtiquetaST.isNull() ? QStringLiteral("SubTotal%1").arg(k - 1) : f.EtiquetaST.toString();
        const long operacion = f.OperacionST.isNull() ? 1 : f.OperacionST.toLongLong();
        auto corre = [&](double v) {
            if (k == 1) primero = v;
            else if (k == 2) segundo = v;
            return v;
        };
        if (columnaConsulta) {
            c.valor = columnaConsulta(k).value_or(0);
        } else if (operacion == 125) {
            c.valor = segundo / (primero == 0 ? 1 : primero);
        } else if (detalle) {
            c.valor = corre(detalle->SubTotal(operacion, f.IndexC).toDouble());
        } else if (maestra) {
            c.valor = corre(f.OperacionST.isNull() ? 0 : maestra->SubTotal(operacion, f.IndexC).toDouble());
        }
        cajas << c;
    }
    return cajas;
}

}  // namespace telvar::engine
