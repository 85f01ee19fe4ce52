/*
 * Lets the user root run one SQL script, picked by name from the resources or as a .Sql file, and
 * reports how it ended. Control goes one way: the script is loaded, its year parameter is set,
 * GenerarSQL prepares the SQL, and ed_ executes that text. A failure or a cancelled choice ends
 * the method before ExecuteScript is reached. The connection's settings are saved just before the
 * execution and put back just after it.
 */
#include "EjecutarScript.h"

#include <optional>

#include "AnfitrionHerramienta.h"
#include "Ask.h"
#include "DlgPersonal.h"
#include "GeneralPRG.h"
#include "ScriptSql.h"
#include "Scripts.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrSistemaArchivos.h"

namespace telvar::tools {

void EjecutarScript::mnuExecuteScript_Click() {
    if (Sesion().usuario != QLatin1String("root")) {
        Ask::msgBox(QStringLiteral("Usted no está autorizado para ejecutar Scripts."));
        return;
    }
    const int origen = Ask::buttons(QStringLiteral("Origen de Script"),
                                    QStringLiteral("Puede Ejecutar un Script desde un Archivo o desde el Archivo de Recursos ") +
                                        kCrLf + QStringLiteral("Elija el Origen del Script"),
                                    QStringLiteral("Archivo de Recursos; Examinar...; Cancelar"), 1, 2, 2600);
    auto& scripts = scripts::Scripts::Global();
    scripts::ScriptPtr scr;
    // The answer is the position of the button: 0 is the resources, 1 is the file dialog, and any
    // other value leaves without a message.
    if (origen == 0) {
        const QString id = Ask::inputBox(QStringLiteral("Digite el Nombre del Script"), QStringLiteral("Ejecutar Script"));
        if (id.trimmed().isEmpty()) return;
        scr = scripts.IdScr(id, QStringLiteral("RES"));
        // The loader answers an empty script for a name it does not know.
        if (!scr || !scr->Ok) {
            Ask::msgBox(QStringLiteral("No se encontro el Script"));
            return;
        }
    } else if (origen == 1) {
        const QString archivo = Ask::openFile(QStringLiteral("Buscar Script"), QStringLiteral("TsrScript (*.Sql)|*.Sql"),
                                              TsrSistemaArchivos::RutaApp());
        scr = scripts.IdScr(QString(), QStringLiteral("FILE"), archivo);
        if (!scr || !scr->Ok) {
            Ask::msgBox(QStringLiteral("Ocurrió un error cargando el Script"));
            return;
        }
    } else {
        return;
    }
    // The script's year is always the session's, whatever default it carries.
    if (TsrParametro* p = scr->ObtenerParametro(QStringLiteral("ANOFISCAL")))
        p->setValor(Variant(Sesion().anioFiscal.trimmed().right(2)));
    // The year must be in place by now, because the text to execute is taken from the script after
    // this call. A fiscal year of "2024" is passed as "24"; a script without ANOFISCAL goes on
    // unchanged.
    if (!scripts.GenerarSQL(*scr)) {
        Ask::msgBox(QStringLiteral("Ocurrio un Error obteniendo informacion del Script"));
        return;
    }
    const bool depurar = Sesion().modoDepuracion;
    if (depurar) DlgPersonal::MostrarTexto(scr->StrSQL);
    QString texto = scr->StrSQL;
    // Starts as false, so the run counts as failed unless ExecuteScript sets it.
    bool ok = false;
    // What the script sets for its own statements (SQL mode, character set, database) does not
    // stay with the session, whose statements are built for the program's own settings.
    std::optional<dbaccess::SesionScript> sesion;
    // An exception here does not stop the script: sesion stays empty and the restore below is
    // skipped.
    try {
        if (ed_.CN()) sesion.emplace(*ed_.CN());
    } catch (const std::exception&) {
    }
    ed_.ExecuteScript(QString(), texto, ok, true, QString(), scr->pasoApaso, false, nullptr, QString());
    // Comes before ok is looked at, so the settings are put back after a failed script as well as
    // after a good one.
    try {
        if (sesion && ed_.CN()) sesion->Restaurar(*ed_.CN());
    } catch (const std::exception&) {
        // A lost connection: the next one opens with the program's settings.
    }
    if (depurar) DlgPersonal::MostrarTexto(scr->StrSQL);
    if (!ok) {
        GeneralPRG::AvisoEstado(QStringLiteral("El Script no se pudo Ejecutar. Consulte a Soporte Tecnico"));
        Ask::buttons(QStringLiteral("Error ejecutando Scripts"),
                     QStringLiteral("Ocurrio un error Ejecutando el Script ") + kCrLf +
                         QStringLiteral("Para ver la sentencia que provocó el error haga Click en el Logo"),
                     QStringLiteral("Aceptar"), 0, 0, 6000, ed_.LastErrorSQL());
        return;
    }
    GeneralPRG::AvisoEstado(QStringLiteral("El Script se ha Ejecutado de manera satisfactoria"));
    Ask::msgBox(QStringLiteral("Proceso terminado"));
}

}  // namespace telvar::tools
