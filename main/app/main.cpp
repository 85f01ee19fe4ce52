// TelvarSQL: the desktop program. Runs the libraries' start-up checklist, then the start
// procedure that opens the main window.
#include "CifrarMain.h"
#include "ConexionPrg.h"
#include "GuiQuestions.h"
#include "InstalarPrograma.h"
#include "ProgramFolder.h"
#include "QuestionSeam.h"
#include "SesionPrg.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTextStream>

using namespace telvar;

// Takes one of two paths, chosen by the command line. With --conexion-local it writes a section of
// the connection file, prints the file's path and the section's name, and returns. Otherwise it
// loads translations, sets the development flag, installs the question seam, registers the windows
// and enters the event loop.
int main(int argc, char* argv[]) {
    // Writing the connection file needs no screen.
    bool soloArchivo = false;
    // The raw arguments are scanned because the choice of application class depends on this
    // option, while the parser's process() needs an application that already exists. Matching the
    // prefix also accepts --conexion-local=telvar.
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
    QCommandLineOption anual(QStringLiteral("anio-en-nombre"),
                             QStringLiteral("With --conexion-local: the database name given is followed by the year "
                                            "signed in to, so that each fiscal year opens its own database."));
    parser.addOption(anual);
    // On --help or an unknown option this call ends the process itself, so nothing below runs.
    parser.process(*app);

    if (parser.isSet(local)) {
        const QString ruta = ProgramFolder::filePath(QStringLiteral("\\vbTelvarMnu.ini"));
        // The last argument is "0000" for a database name used as given, and empty when
        // --anio-en-nombre is set.
        const QString seccion = shell::ActualizarSeccionLocal(
            ruta, QStringLiteral("Servidor local"), qEnvironmentVariable("TELVAR_DB_HOST", QStringLiteral("127.0.0.1")),
            qEnvironmentVariable("TELVAR_DB_PORT", QStringLiteral("3306")), parser.value(local),
            parser.isSet(anual) ? QString() : QStringLiteral("0000"));
        QTextStream(stdout) << "TelvarSQL: " << ruta << " [" << seccion << "]" << Qt::endl;
        return 0;
    }

    // The result is ignored: without the translation files the program still starts, with Qt's
    // untranslated texts.
    telvar::app::CargarTraduccionesQt();
    Sesion().desarrollo = qEnvironmentVariableIntValue("TELVAR_DESARROLLO") == 1;
    // Steps 1 and 2 of the checklist: real windows for every question, the libraries' windows.
    QuestionSeam::install(std::make_shared<GuiQuestions>());
    telvar::app::InstalarVentanasPrograma();
    // A false result ends the program with exit code 0, before the event loop starts.
    if (!shell::Cifrar::Main()) return 0;
    return app->exec();
}
