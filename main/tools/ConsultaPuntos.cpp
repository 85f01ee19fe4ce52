/*
 * Looks up the loyalty figures of the host's current third party through a stored view and passes
 * the columns of the first row back to the host as a list of parameters. The method returns
 * without a message of its own when the identifier, the view or a result row is missing.
 */
#include "ConsultaPuntos.h"

#include "TsrParametros.h"
#include "TsrVistas.h"

namespace telvar::tools {

void ConsultaPuntos::ChameleonBtn2_Click() {
    // Without a record of a third party there is nobody to ask for.
    const Variant tercero = host_.Field(QStringLiteral("IdTercero"), Variant());
    if (tercero.isNull() || tercero.isEmpty() || tercero.toText().isEmpty()) return;
    dataforms::TsrVistas& vistas = dataforms::VistasAPP();
    if (host_.EntornoDatos()) vistas.setEntornoDatos(host_.EntornoDatos());
    dataforms::TsrVistaPtr v = vistas.IdSql(QStringLiteral("07ConsultaPuntos"), QStringLiteral("VISTA"));
    if (!v) return;
    // The value given whole: an identifier holding "=" or "," stays one value.
    if (TsrParametro* nit = v->ObtenerParametro(QStringLiteral("NitClt"))) {
        nit->setValor(Variant(tercero.toText()));
        nit->setOk(true);
    } else {
        v->setParametro(QStringLiteral("NitClt = ") + tercero.toText());
    }
    if (!vistas.ABRIR(v)) return;
    ado::RecordsetPtr rs = v->Rs1;
    if (!rs || rs->RecordCount() <= 0) return;
    rs->MoveFirst();
    TsrParametros p;
    const int columnas = rs->Fields().Count();
    for (int i = 0; i < columnas; ++i) {
        // The type goes by position: of five columns, 0 to 2 become text and 3 and 4 numbers, so
        // the view's column order matters.
        const bool texto = i < 3;
        p.Add(rs->Fields()[i].Name(), texto ? QStringLiteral("TEXTO") : QStringLiteral("NUMERO"),
              texto ? QStringLiteral("TCASE") : QStringLiteral("###,##"), Variant(), QString(), (*rs)[i].Value(), true);
    }
    host_.PedirParametros(p);
}

}  // namespace telvar::tools
