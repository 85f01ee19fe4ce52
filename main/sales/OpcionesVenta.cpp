/*
 * Handles option-button actions that write straight to documentossalida through the host's
 * connection, bypassing the window's own edit and save. The two click handlers check that a stored
 * record is present and route to an action. Each action that writes asks for its own permission
 * and then works on the key from host_.IdRS(). Re-pricing and the seller change update the window
 * through the host only after the write succeeds. Refusals and cancelled choices return before
 * anything is written, some of them without a message.
 */
#include "OpcionesVenta.h"

#include <QCursor>
#include <QGuiApplication>

#include "Ask.h"
#include "DlgPersonal.h"
#include "GeneralPRGDatos.h"
#include "GeneralPRGPermisos.h"
#include "Scripts.h"
#include "SesionApp.h"
#include "SqlText.h"
#include "TsrADO.h"
#include "TsrParametros.h"

namespace telvar::sales {

namespace {

// Wraps Autorizar so callers get only the yes or no. The strings it takes by name are locals here,
// so whatever it leaves in them is dropped on return.
bool Permiso(const QString& codigo, const QString& modulo, const QString& dialogo) {
    QString accion, mensaje = dialogo, usuario;
    return GeneralPRG::Autorizar(codigo, modulo, 5, QString(), accion, mensaje, QStringLiteral("BD"), usuario);
}

// The wait pointer for as long as the object lives.
struct CursorEspera {
    // True while this object still has an entry on Qt's stack of override cursors. Each set needs
    // exactly one restore, so this flag keeps Quitar() followed by the destructor from popping a
    // cursor someone else set.
    bool puesto = false;
    CursorEspera() {
        // Override cursors need a GUI application. Under a plain QCoreApplication the cast gives
        // null and the object does nothing.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
            puesto = true;
        }
    }
    void Quitar() {
        if (puesto) QGuiApplication::restoreOverrideCursor();
        puesto = false;
    }
    ~CursorEspera() { Quitar(); }
};
}  // namespace

void OpcionesVenta::cmdOpcionesDES_Click() {
    // The result is the position in the list counted from 0: 0 excludes, 1 includes, 2 is the list
    // and 3 cancels.
    const int boton = DlgPersonal::MensajePersonal(QStringLiteral("¡Que desea hacer?"), QStringLiteral("Elija una opción"),
                                                   QStringLiteral("Excluir este documento; Incluir este documento; Ver Lista "
                                                                  "de Excluidos; Cancelar"),
                                                   1, 3);
    if (boton == 2) {
        Ask::msgBox(QStringLiteral("Opcion en desarrolo"));
        return;
    }
    if (boton != 0 && boton != 1) return;
    // Nothing to mark without a saved document.
    const QString id = host_.HayRegistro() && !host_.EsNuevo() ? host_.IdRS() : QString();
    if (id.isEmpty()) return;
    const bool excluir = boton == 0;
    if (!Permiso(excluir ? QStringLiteral("01_101") : QStringLiteral("01_102"), QStringLiteral("Tiquetes de Venta"),
                 excluir ? QStringLiteral("ExcluirDocumento") : QStringLiteral("IncluirDocumento")))
        return;
    // The flag is stored as -1 for excluded and 0 for included, so including a document again
    // simply overwrites the mark.
    QString sql = QStringLiteral("UPDATE documentossalida SET Excluir = ") +
                  (excluir ? QStringLiteral("-1") : QStringLiteral("0")) + QStringLiteral(" WHERE IdDocSal = ") + ado::sqlLiteral(id);
    int n = 0;
    if (!host_.ED()->ExecuteSQL(sql, n)) return;
    // The plural ending goes on both words: 1 gives "Registro actualizado", 2 gives "Registros
    // actualizados", and 0 keeps the singular.
    const QString s = n > 1 ? QStringLiteral("s") : QString();
    Ask::msgBox(QStringLiteral(" < ") + QString::number(n) + QStringLiteral(" > Registro") + s + QStringLiteral(" actualizado") + s);
}

void OpcionesVenta::cmdROS_Click(int Index) {
    // The actions below update the stored row directly, so a new record has nothing to change and
    // one with pending edits is refused.
    if (!host_.HayRegistro() || host_.EsNuevo() || host_.EsEditado()) return;
    switch (Index) {
    case 0: Ask::msgBox(QStringLiteral("Esta rutina está obsoleta")); break;
    case 1: Reliquidar(); break;
    case 2: CambiarVendedor(); break;
    default: break;
    }
}

void OpcionesVenta::Reliquidar() {
    if (!Permiso(QStringLiteral("01_045"), host_.Titulo(), QString())) return;
    dbaccess::TsrADO& ed = *host_.ED();
    const QString id = host_.IdRS();
    // An approved or annulled document keeps its prices: its postings and stock were taken from them.
    auto doc = ed.OpenRS(QStringLiteral("SELECT IFNULL(Aprobado, 0) <> 0 OR ANULADO <> 0 AS Cerrado FROM documentossalida "
                                        "WHERE IdDocSal = ") +
                         ado::sqlLiteral(id));
    // A failed query and a key with no row end the same way, since neither can show that the
    // document is still open.
    if (!doc || doc->isEOF()) {
        Ask::msgBox(QStringLiteral("Ocurrio un Error Ejecutando la Sentencia de Actualizacion"));
        return;
    }
    if ((*doc)[0].Value().cLng() != 0) {
        Ask::msgBox(QStringLiteral("Este documento está Aprobado o Anulado, no se puede Reliquidar"));
        return;
    }
    CursorEspera espera;
    auto& cargador = scripts::Scripts::Global();
    scripts::ScriptPtr s = cargador.IdScr(QStringLiteral("ReliquidarDoc"));
    if (!s) {
        espera.Quitar();
        Ask::msgBox(QStringLiteral("Ocurrio un Error Ejecutando la Sentencia de Actualizacion"));
        return;
    }
    // Stays empty when the session has no parameters or lacks this one. The script then receives
    // an empty basis and the margin check below is skipped.
    QString base;
    if (auto p = appdef::Sesion().ParametrosAPP)
        if (const TsrParametro* x = p->Buscar(QStringLiteral("CALCULAR_UTILIDAD_SOBRE"))) base = x->Valor().toText();
    // Both parameters must be set before GenerarSQL, which works from the script object they are
    // stored in.
    s->setParametro(QStringLiteral("IdDoc = ") + id);
    s->setParametro(QStringLiteral("CalcularUtilidadSobre = ") + base);
    if (!cargador.GenerarSQL(*s)) {
        espera.Quitar();
        Ask::msgBox(QStringLiteral("Operacion cancelada"));
        return;
    }
    // On the sale basis a margin of 100 or more leaves no price to divide by.
    if (base.trimmed().compare(QStringLiteral("VENTA"), Qt::CaseInsensitive) == 0)
        for (const char* nombre : {"UtilidadNAL", "UtilidadIMP"})
            if (const TsrParametro* u = s->ObtenerParametro(QString::fromLatin1(nombre)); u && u->Valor().cDbl() >= 100) {
                // The pointer comes off before the message here, as on the other early exits, so
                // the dialog does not open under the wait cursor. Nothing has been executed yet.
                espera.Quitar();
                Ask::msgBox(QStringLiteral("La utilidad sobre la venta debe ser menor que 100"));
                return;
            }
    espera.Quitar();
    if (Ask::msgBox(QStringLiteral("Esta seguro que desea Reliquidar este Documento"), vbYesNo, QStringLiteral("Advertencia")) !=
        vbYes)
        return;
    CursorEspera ejecutando;
    // Starts false, so the run counts as failed unless ExecuteScript sets it.
    bool ok = false;
    QString texto = s->StrSQL;
    ed.ExecuteScript(QString(), texto, ok, true);
    if (!ok) {
        ejecutando.Quitar();
        Ask::msgBox(QStringLiteral("Ocurrio un Error Ejecutando la Sentencia de Actualizacion"));
        return;
    }
    host_.Enlazar();
    ejecutando.Quitar();
    host_.DespuesDeGuardar();
    Ask::msgBox(QStringLiteral("Proceso Terminado"));
}

void OpcionesVenta::CambiarVendedor() {
    // When sellers are tied to the customer master, a document cannot be given its own, so this
    // refuses before asking for permission.
    if (host_.ClientesVendedores()) {
        Ask::msgBox(QStringLiteral("El Sistema está configurado para vincular los Vendedores con el Maestro de Clientes."));
        return;
    }
    if (!Permiso(QStringLiteral("03_020"), host_.Titulo(), QString())) return;
    if (!host_.ExisteCampo(QStringLiteral("Vendedor"))) return;
    QString vendedor;
    // The current seller is passed along with the request. A false result or an empty choice
    // leaves the document as it was, so this path cannot blank the seller.
    if (!GeneralPRG::SeleccionarVendedor(vendedor, host_.ValorCampo(QStringLiteral("Vendedor")).toText())) return;
    if (vendedor.isEmpty()) return;
    if (host_.ED()->ExecuteSQL(QStringLiteral("UPDATE documentossalida SET Vendedor = ") + ado::sqlLiteral(vendedor) +
                               QStringLiteral(" WHERE IdDocSal = ") + ado::sqlLiteral(host_.IdRS()) + QStringLiteral(";"))) {
        Ask::msgBox(QStringLiteral("proceso terminado"));
        host_.Refrescar();
    } else {
        Ask::msgBox(QStringLiteral("Ocurrio un error, no se cambió el vendedor"));
    }
}

}  // namespace telvar::sales
