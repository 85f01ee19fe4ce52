/*
 * Connects the hooks of the shared modules to the dialogs that serve them. Pick lists of GeneralBD
 * and of appdef::TsrRutinas both end in MostrarOrigenFilas, the latter after its request and
 * answer are copied between the two sets of structures. InstalarDialogosDatos sets the hooks, so
 * it has to run before code that relies on them.
 */
#include "InstalarDialogos.h"

#include <QApplication>

#include "GeneralBDDatos.h"
#include "GeneralPRGParametros.h"
#include "OrigenFilas.h"
#include "SeamWindows.h"
#include "TsrRutinas.h"
#include "SesionPrg.h"
#include "TsrVista.h"
#include "TsrVistas.h"
#include "dlgFiltro.h"

namespace telvar::dataforms {

GeneralBD::RespuestaLista MostrarOrigenFilas(const GeneralBD::PeticionLista& p) {
    // With windows switched off the choice is made by EscogerPorPregunta, and its answer is
    // returned in the same three values, so callers see no difference in form.
    if (!seamShowsWindows()) {
        appdef::PeticionEscoger e;
        e.AncColS = p.anchos;
        e.ParteIni = p.parteIni;
        e.ColDep = p.colDep;
        e.datOrigen = p.rs;
        const appdef::RespuestaEscoger r = appdef::TsrRutinas::EscogerPorPregunta(e);
        return GeneralBD::RespuestaLista{r.DevolvioDato, r.ValorDev, r.RegOF};
    }
    OrigenFilas v(QApplication::activeWindow());
    v.AncColS = p.anchos;
    v.ParteIni = p.parteIni;
    v.ColDep = p.colDep;
    v.Tag = p.tag;
    v.datOrigen = p.rs;
    v.exec();
    return GeneralBD::RespuestaLista{v.DevolvioDato, v.ValorDev, v.RegOF};
}

void InstalarSelectorOrigenFilas() {
    // The pick lists of the definitions (a form's filter tokens, the routines' lists) show the
    // same window as the data forms' lists, which sizes its rows and columns to what it shows.
    appdef::TsrRutinas::InstalarSelector([](const appdef::PeticionEscoger& e) {
        // The request has no tag of its own, so the grid gets an empty one.
        const GeneralBD::RespuestaLista r = MostrarOrigenFilas(GeneralBD::PeticionLista{e.AncColS, e.ParteIni, e.ColDep, QString(), e.datOrigen});
        appdef::RespuestaEscoger respuesta;
        respuesta.DevolvioDato = r.devolvioDato;
        respuesta.ValorDev = r.valorDev;
        respuesta.RegOF = r.regOF;
        return respuesta;
    });
}

void InstalarDialogosDatos() {
    RegistrarOrigenFilas();
    GeneralBD::InstalarVentanaLista(&MostrarOrigenFilas);
    InstalarSelectorOrigenFilas();
    telvar::Sesion().dialogoParametros = [](TsrParametros& parametros) { return GeneralPRG::PedirParametros(parametros); };
    dlgFiltro::setGeneradorVista([](const QString& idVista) -> std::optional<QString> {
        TsrVistas& vistas = VistasAPP();
        // The connection is read when the hook runs, not when it is installed, so the view uses
        // the session's current one.
        vistas.setEntornoDatos(telvar::Sesion().fmED);
        TsrVistaPtr v = vistas.IdSql(idVista, QStringLiteral("VISTA"));
        if (!v) return std::nullopt;
        v->setParametro(QStringLiteral("Llave = %"));
        if (!vistas.GenerarSQL(v)) return std::nullopt;
        return v->StrSQL;
    });
}

}  // namespace telvar::dataforms
