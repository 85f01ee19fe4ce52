#include "InstalarDialogos.h"

#include "GeneralPRGParametros.h"
#include "SesionPrg.h"
#include "TsrVista.h"
#include "TsrVistas.h"
#include "dlgFiltro.h"

namespace telvar::dataforms {

void InstalarDialogosDatos() {
    telvar::Sesion().dialogoParametros = [](TsrParametros& parametros) { return GeneralPRG::PedirParametros(parametros); };
    dlgFiltro::setGeneradorVista([](const QString& idVista) -> std::optional<QString> {
        TsrVistas& vistas = VistasAPP();
        vistas.setEntornoDatos(telvar::Sesion().fmED);
        TsrVistaPtr v = vistas.IdSql(idVista, QStringLiteral("VISTA"));
        if (!v) return std::nullopt;
        v->setParametro(QStringLiteral("Llave = %"));
        if (!vistas.GenerarSQL(v)) return std::nullopt;
        return v->StrSQL;
    });
}

}  // namespace telvar::dataforms
