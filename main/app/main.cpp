// TelvarSQL: the desktop program. Runs the libraries' start-up checklist, then the start
// procedure that opens the main window.
#include "ConexionPrg.h"
#include "CifrarMain.h"
#include "Contabilizacion.h"
#include "FrmBackUP.h"
#include "FrmMenu.h"
#include "GeneralPRGParametros.h"
#include "GuiQuestions.h"
#include "InstalarDialogos.h"
#include "InstalarReportes.h"
#include "OrigenFilas.h"
#include "ProgramFolder.h"
#include "QuestionSeam.h"
#include "RegistrarDocumentos.h"
#include "RegionalSettings.h"
#include "Seguridad.h"
#include "SesionPrg.h"
#include "TsrPrinterCOM.h"
#include "VentanasContabilidad.h"
#include "VentanasDatos.h"
#include "VentasVentana.h"
#include "cContabilidad.h"
#include "button/TsrButtonRegistration.h"
#include "dlgDatos.h"
#include "frmSplash.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTextStream>

using namespace telvar;

namespace {

// Steps 1 and 2 of the checklist: real windows for every question, the libraries' windows.
void instalarVentanas() {
    QuestionSeam::install(std::make_shared<GuiQuestions>());
    registerTsrButton();
    reportctl::RegistrarTsrPrinterCOM();
    dbaccess::InstalarVentanasTsrAdoDB356();
    appdef::InstalarVentanasApp();
    dataforms::InstalarDialogosDatos();
    dataforms::RegistrarDlgDatos();
    shell::FrmMenu::Registrar();
    shell::RegistrarVentanasShell();
    security::InstalarSeguridad();
    forms::VentanaDatos::Registrar();
    documents::RegistrarVentanasDocumentos();
    reports::InstalarReportes();
    accounting::RegistrarVentanasContabilidad();
    accounting::RegistrarManejadoresContabilidad();
    // The document window posts a saved document through the accounting engine.
    documents::InstalarContabilizacion([](dbaccess::TsrADO& ed, ado::RecordsetPtr rs, const QString& grupo, bool mudo) {
        const auto r = accounting::ContabilizarDocumento(ed, std::move(rs), grupo, mudo);
        return documents::ResultadoContabilizacion{r.Ok, r.ErrorNum, r.ErrorDes, r.Motivo};
    });
    // The document window checks credit sales through the sales folder.
    sales::InstalarVentas();
    shell::InstalarDialogoConexion([](TsrParametros& p) { return GeneralPRG::PedirParametros(p); });
}

} // namespace

int main(int argc, char* argv[]) {
    // Writing the connection file needs no screen.
    bool soloArchivo = false;
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]).startsWith("--conexion-local")) soloArchivo = true;
    std::unique_ptr<QCoreApplication> app(soloArchivo ? new QCoreApplication(argc, argv) : new QApplication(argc, argv));
    QCoreApplication::setApplicationName(QStringLiteral("TelvarSQL"));
    QCoreApplication::setOrganizationName(QStringLiteral("TelvarSQL"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("TelvarSQL"));
    parser.addHelpOption();
    QCommandLineOption local(QStringLiteral("conexion-local"),
                             QStringLiteral("Writes or refreshes the connection section of the local server "
                                            "(TELVAR_DB_HOST, TELVAR_DB_PORT) and this database in vbTelvarMnu.ini, "
                                            "then ends."),
                             QStringLiteral("database"));
    parser.addOption(local);
    parser.process(*app);

    if (parser.isSet(local)) {
        const QString ruta = ProgramFolder::filePath(QStringLiteral("\\vbTelvarMnu.ini"));
        const QString seccion = shell::ActualizarSeccionLocal(
            ruta, QStringLiteral("Servidor local"), qEnvironmentVariable("TELVAR_DB_HOST", QStringLiteral("127.0.0.1")),
            qEnvironmentVariable("TELVAR_DB_PORT", QStringLiteral("3306")), parser.value(local), QStringLiteral("0000"));
        QTextStream(stdout) << "TelvarSQL: " << ruta << " [" << seccion << "]" << Qt::endl;
        return 0;
    }

    Sesion().desarrollo = qEnvironmentVariableIntValue("TELVAR_DESARROLLO") == 1;
    instalarVentanas();
    if (!shell::Cifrar::Main()) return 0;
    return app->exec();
}
