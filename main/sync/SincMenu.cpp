/*
 * Gives the table mirror its fixed policy through the base constructor, and runs the pending rows
 * of the local scripts table one at a time. A script that succeeds has its Pendiente flag cleared
 * at once; one that fails is shown to the user and stays pending for a later call. Both methods
 * work on the connection that EntornoDatosL returns.
 */
#include "SincMenu.h"

#include "DlgPersonal.h"
#include "Ask.h"
#include "Field.h"
#include "Fields.h"
#include "SqlText.h"
#include "VersionApp.h"

namespace telvar::sync {

namespace {

// The initialisers must keep the order in which Politica declares its fields, or the code does not
// compile.
EspejoTablas::Politica PoliticaConfiguracion() {
    return {.transaccionEnConectar = false,
            .columnaVerEnMenu = true,
            .crearDesdeRemoto = true,
            .motorRpts32 = QStringLiteral("InnoDB"),
            .valorPorNombre = true,
            .preguntaConflicto = true,
            .pe_vaciaEsExito = true,
            .pe_soloPermisos = false};
}

}  // namespace

SincMenu::SincMenu(QObject* parent) : EspejoTablas(PoliticaConfiguracion(), parent) {}

// Gives false, without trying, when there is no local connection.
bool SincMenu::BEGIN() { return EntornoDatosL() && EntornoDatosL()->BEGIN(); }

void SincMenu::EjecutarScripts() {
    dbaccess::TsrADO* ed = EntornoDatosL();
    if (!ed) return;
    const QString tabla = shell::VersionApp().TablaScript;
    ultimaSentencia_ = QStringLiteral("SELECT * FROM ") + ado::sqlIdentifier(tabla) + QStringLiteral(" WHERE Pendiente;");
    ado::RecordsetPtr rs = ed->OpenRS(ultimaSentencia_);
    if (!rs) {
        Ask::msgBox(QStringLiteral("No fué posible acceder a la taba ") + tabla);
        return;
    }
    for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext()) {
        const QString id = rs->Fields().Item(QStringLiteral("ID")).Value().toText();
        QString texto = rs->Fields().Item(QStringLiteral("Sentencia")).Value().toText();
        // Starts as false, so the flag is cleared only for a script reported as done.
        bool ok = false;
        ed->ExecuteScript(QString(), texto, ok, true);
        if (ok) {
            ed->ExecuteSQL(QStringLiteral("UPDATE ") + ado::sqlIdentifier(tabla) + QStringLiteral(" SET Pendiente = 0 WHERE ID = ") +
                           ado::sqlLiteral(id));
            continue;
        }
        // A failure does not end the loop: the scripts after it still run. The dialog receives the
        // number, the comment and the whole text.
        const QString logo = QStringLiteral("# \r\n# Script No. ") + id + QStringLiteral(": ") +
                             rs->Fields().Item(QStringLiteral("Comentario")).Value().toText() + QStringLiteral("\r\n# \r\n") +
                             texto;
        DlgPersonal::MensajePersonal(QStringLiteral("Error ejecutando Script"),
                                     QStringLiteral("Ocurrio un error ejecutando el scrit No. ") + id +
                                         QStringLiteral(". Para ver el script haga click en el logo"),
                                     QStringLiteral("Aceptar"), 0, 0, 5000, 0, logo);
    }
}

}  // namespace telvar::sync
