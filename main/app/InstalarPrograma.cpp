#include "InstalarPrograma.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

#include "Canvas.h"
#include "CamposTexto.h"
#include "ConexionPrg.h"
#include "Contabilizacion.h"
#include "FrmBackUP.h"
#include "FrmMenu.h"
#include "RegistrarEsquema.h"
#include "GeneralPRGParametros.h"
#include "InstalarDialogos.h"
#include "InstalarReportes.h"
#include "ManejadoresContenedor.h"
#include "imports/ManejadoresImportacion.h"
#include "ListaPrecios.h"
#include "ManejadoresHerramientas.h"
#include "VentanasApp.h"
#include "AdaptadoresTsrADO.h"
#include "RegistrarComms.h"
#include "RegistrarDocumentos.h"
#include "RegistrarSincro.h"
#include "Seguridad.h"
#include "SesionPrg.h"
#include "TsrGeneral.h"
#include "TsrPrinterCOM.h"
#include "VentanasContabilidad.h"
#include "VentanasDatos.h"
#include "VentasVentana.h"
#include "ExportacionHTML.h"
#include "clsHtml.h"
#include "mHTML.h"
#include "cContabilidad.h"
#include "cContenedor.h"
#include "button/TsrButtonRegistration.h"
#include "dlgDatos.h"
#include "frmContenedor.h"
#include "frmFacturacionEsp.h"
#include "frmSplash.h"

namespace telvar::app {

bool CargarTraduccionesQt() {
    static QTranslator* qt = nullptr;
    if (qt) return true;
    auto t = std::make_unique<QTranslator>();
    if (!t->load(QLocale(QLocale::Spanish), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    qt = t.release();
    QCoreApplication::installTranslator(qt);
    return true;
}

void InstalarVentanasPrograma() {
    registerTsrButton();
    // Windows and reports name office typefaces; their metric-compatible families stand in.
    reportctl::installFontSubstitutes();
    reportctl::RegistrarTsrPrinterCOM();
    dbaccess::InstalarVentanasTsrAdoDB356();
    // The data library's failures (a backup's) go to the session log.
    dbaccess::TsrGeneral::InstalarRegistroLog([](const QString& linea) { RegistrarLog(linea); });
    appdef::InstalarVentanasApp();
    dataforms::InstalarDialogosDatos();
    dataforms::RegistrarDlgDatos();
    shell::FrmMenu::Registrar();
    shell::RegistrarVentanasShell();
    security::InstalarSeguridad();
    forms::VentanaDatos::Registrar();
    documents::RegistrarVentanasDocumentos();
    documents::imports::RegistrarManejadoresImportacion();
    reports::InstalarReportes();
    containers::frmContenedor::Registrar();
    containers::frmFacturacionEsp::Registrar();
    containers::RegistrarManejadoresContenedor();
    tools::RegistrarHerramientas();
    scripts::RegistrarConsola();
    sync::RegistrarVentanasSincro();
    accounting::RegistrarVentanasContabilidad();
    accounting::RegistrarManejadoresContabilidad();
    schema::RegistrarVentanasEsquema();
    comms::RegistrarVentanasComms();
    // The document window posts a saved document through the accounting engine.
    documents::InstalarContabilizacion([](dbaccess::TsrADO& ed, ado::RecordsetPtr rs, const QString& grupo, bool mudo) {
        const auto r = accounting::ContabilizarDocumento(ed, std::move(rs), grupo, mudo);
        return documents::ResultadoContabilizacion{r.Ok, r.ErrorNum, r.ErrorDes, r.Motivo};
    });
    // The document window asks the container object whether an import's container is costed.
    documents::InstalarAfectoCostos(&containers::AfectoCostosContenedor);
    // The document window checks credit sales through the sales folder.
    sales::InstalarVentas();
    shell::InstalarDialogoConexion([](TsrParametros& p) { return GeneralPRG::PedirParametros(p); });
    // "Exportar HTML" of the price lists (its columns as definition text) and of the orders (every column).
    tools::ListaPrecios::InstalarExportarHTML(
        [](ado::RecordsetPtr rs, const QString& campoLlave, const QString& sufijoFoto, const QString& definiciones) {
            if (!rs) return;
            appdef::cCampos cmps;
            if (!definiciones.isEmpty()) appdef::CargarCamposTexto(cmps, TsrDividirSeccion(definiciones));
            comms::mHTML::ExportarHTML(*rs, campoLlave, nullptr, sufijoFoto, definiciones.isEmpty() ? nullptr : &cmps);
        });
    // The counter screens' pages: the catalogue in its own style, the document lines preset.
    sales::ExportacionHTML::Instalar([](const sales::ExportacionHTML& e) {
        if (!e.rs) return;
        if (e.predefinida) {
            comms::mHTML::ExportarHTML(*e.rs, QString(), e.ventana, e.sufijo, nullptr);
            return;
        }
        comms::clsHtml html;
        for (const auto& [nombre, valor] : e.estilo) html.Propiedad(nombre, valor);
        comms::mHTML::ExportarConEstilo(html, *e.rs, e.carpetaFotos, e.ventana, e.calidad, e.ancho, e.alto, e.sufijo, nullptr);
    });
}

}  // namespace telvar::app
