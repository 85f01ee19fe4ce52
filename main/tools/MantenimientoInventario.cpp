/*
 * Makes a hidden product active again, brings the purchase dates in costos up to date, and passes
 * the consolidated order on to PedidosImportacion. The first two prepare what they need in the
 * database before working: a permission row and a view, or a flag column. The product arrives
 * through a parameter filled in the authorisation dialog. The date update walks the pending entry
 * documents and marks each in the same transaction as its dates, so a later run takes up where the
 * last one stopped.
 */
#include "MantenimientoInventario.h"

#include <QApplication>

#include "AnfitrionHerramienta.h"
#include "Ask.h"
#include "GeneralPRG.h"
#include "GeneralPRGPermisos.h"
#include "PedidosImportacion.h"
#include "SqlHerramientas.h"
#include "SqlText.h"
#include "TsrADO.h"
#include "TsrParametros.h"

namespace telvar::tools {

namespace {

// Compared with LastErrorNumber to tell a view that must be created from other failures.
constexpr int kNoExiste = 1146;      // the server's error for a missing table or view
constexpr int kSinPrivilegio = 1142; // a command the account may not run

}  // namespace

void ActivarProductos::MnuInvenActProd_Click() {
    // With IGNORE, a row already stored under the same unique key stays as it is, so changes made
    // to the permission survive every click.
    ed_.ExecuteSQL(QStringLiteral("INSERT IGNORE INTO permisos_especiales (Codigo, NivelReq, Descripcion, UsuariosPermitidos, "
                                  "Accion, RegistrarEvento) VALUES ('01_304', 5, 'Activar productos Ocultos', '', 'ForzarAut', -1)"));
    // The view is created only when the probe fails with the missing-table error and ExisteTabla
    // confirms it. The error number is read first, because a further call on the connection may
    // replace it.
    if (!ed_.OpenRS(QStringLiteral("SELECT COUNT(Codigo)Cant FROM v_productos_ocultos")) &&
        ed_.LastErrorNumber() == kNoExiste && !ed_.ExisteTabla(QStringLiteral("v_productos_ocultos"))) {
        // The view lists only inactive products, with a description such as "LAMPARA MARCA: X REF.
        // 10". In MySQL, CONCAT gives NULL as soon as one of its parts is NULL.
        if (!ed_.ExecuteSQL(QStringLiteral(
                "CREATE OR REPLACE VIEW v_productos_ocultos AS SELECT IdProd AS Codigo, UCASE(CONCAT(NomProd, ' Marca: ', "
                "Marca, ' Ref. ', Referencia)) AS Descripcion FROM productos WHERE NOT Activo ORDER BY Descripcion"))) {
            if (ed_.LastErrorNumber() == kSinPrivilegio)
                Ask::msgBox(QStringLiteral("Es necesario efectuar un ajuste en la base de datos, pero el usuario actual no tiene "
                                           "privilegios suficientes. ") +
                            kCrLf + QStringLiteral("Por favor inicie con el usuario < Admin > o el usuario < root >"));
            else
                Ask::msgBox(QStringLiteral("Ocurrió el error ") + QString::number(ed_.LastErrorNumber()) +
                            QStringLiteral(": ") + ed_.LastErrorDesc());
            return;
        }
    }
    TsrParametros p;
    // The parameter takes its choices from the view. Autorizar receives its address, so
    // authorisation and product choice happen in one step and the code is read back from p
    // afterwards.
    p.Add(QStringLiteral("Codigo"), QStringLiteral("TEXTO"), QString(), Variant(), QStringLiteral("v_productos_ocultos"));
    QString accion, mensaje, usuarioAut;
    if (!GeneralPRG::Autorizar(QStringLiteral("01_304"), QString(), 5, QString(), accion, mensaje, QStringLiteral("BD"),
                               usuarioAut, &p)) {
        Ask::msgBox(QStringLiteral("El procedimeinto ha sido cancelado por el usuario"));
        return;
    }
    const QString codigo = p.Item(QStringLiteral("Codigo")).Valor().toText().trimmed();
    // Authorising without choosing a product ends here without a message.
    if (codigo.isEmpty()) return;
    const QString noActivado =
        QStringLiteral("No se pudo activar el producto con código << ") + codigo + QStringLiteral(" >>");
    // Success is told only for a product that is there.
    auto rs = ed_.OpenRS(QStringLiteral("SELECT IdProd FROM productos WHERE IdProd = ") + LiteralSql(codigo));
    // A null recordset means the query failed and gets the plain message; a count other than 1
    // adds "no existe". The check is needed because an UPDATE that matches no row still succeeds.
    if (!rs || rs->RecordCount() != 1) {
        Ask::msgBox(rs ? noActivado + QStringLiteral(": no existe") : noActivado);
        return;
    }
    if (!ed_.ExecuteSQL(QStringLiteral("UPDATE productos SET Activo = -1 WHERE IdProd = ") + LiteralSql(codigo))) {
        Ask::msgBox(noActivado);
        return;
    }
    Ask::msgBox(QStringLiteral("Se ha activado correctamente el producto con código << ") + codigo + QStringLiteral(" >>"));
}

void ActualizarFechaUC::mnuActFechaUC_Click() {
    // The column is added on the first run. Its default of 0 makes all the existing documents
    // pending.
    if (!ed_.ExisteCampo(QStringLiteral("documentosentrada"), QStringLiteral("ActFechaUC")) &&
        !ed_.ExecuteSQL(QStringLiteral("ALTER TABLE documentosentrada ADD ActFechaUC tinyint(1) DEFAULT '0'"))) {
        Ask::msgBox(QStringLiteral("No fué posible Actualizar la Base de Datos, es posible que usted no tenga privilegios "
                                   "suficientes. ") +
                    kCrLf + QStringLiteral("Contacte al Administrador del Sistema"));
        return;
    }
    // A NULL flag counts as pending through IFNULL. Only types with AfectaCostos take part, and AC
    // is left out even if it has that mark.
    auto docs = ed_.OpenRS(QStringLiteral(
        "SELECT d.* FROM documentosentrada d JOIN comprobantes c ON d.TipoDocumento = c.IdComprobante "
        "WHERE d.TipoDocumento <> 'AC' AND NOT IFNULL(d.ActFechaUC, 0) AND c.AfectaCostos ORDER BY d.Fecha, d.Orden"));
    if (!docs) {
        Ask::msgBox(QStringLiteral("Ocurrió un error consultando documentosentrada"));
        return;
    }
    if (docs->RecordCount() == 0) {
        Ask::msgBox(QStringLiteral("No hay documentos pendientes por Actualizar FechaUC"));
        return;
    }
    for (docs->MoveFirst(); !docs->isEOF(); docs->MoveNext()) {
        // Lets the status text be painted between documents. Events are delivered during the run,
        // which is why EjecutarEnSesion keeps the menus and the window area disabled.
        QApplication::processEvents();
        const QString llave = (*docs)[QStringLiteral("IdDocEnt")].Value().toText();
        const QString mes = (*docs)[QStringLiteral("Mes")].Value().toText();
        const QString etiqueta = (*docs)[QStringLiteral("TipoDocumento")].Value().toText() + QStringLiteral(": ") +
                                 (*docs)[QStringLiteral("NumeroDoc")].Value().toText();
        const QString delMes = QStringLiteral("] del mes [") + mes + u']';
        GeneralPRG::AvisoEstado(QStringLiteral("Actualizando.. [") + etiqueta + delMes);
        auto items = ed_.OpenRS(QStringLiteral("SELECT CodProducto FROM itemsentradas WHERE DocRelacionado = ") + LiteralSql(llave) +
                                QStringLiteral(" AND NOT AfectoCosto"));
        if (!items) {
            Ask::msgBox(QStringLiteral("Ocurrió un error consultando items del documento [") + etiqueta + delMes +
                        QStringLiteral(" que Afectaron el Costo"));
            return;
        }
        // Items that did not affect the cost only raise a question. Answering no ends the whole
        // run: this document and the later ones stay pending, while those already committed keep
        // their dates.
        if (items->RecordCount() > 0 &&
            Ask::msgBox(QStringLiteral("El documento [") + etiqueta + delMes +
                            QStringLiteral(" tiene items que no afectaron el Costo") + kCrLf + QStringLiteral("¿Desea continuar?"),
                        vbYesNo) != vbYes)
            return;
        const Variant fecha = (*docs)[QStringLiteral("Fecha")].Value();
        if (!ed_.BEGIN()) return;
        // A date only moves forward: a document taken late never sets an older purchase date.
        if (!fecha.isNull()) {
            // With 10 May stored, a document of 3 May changes nothing and one of 12 May moves the
            // date; a NULL date is filled. The products of all the document's lines are taken,
            // including those the question above was about.
            const QString f = FechaSqlLiteral(fecha.cDate());
            if (!ed_.ExecuteSQL(QStringLiteral("UPDATE costos SET FechaUC = ") + f +
                                QStringLiteral(" WHERE (FechaUC IS NULL OR FechaUC < ") + f +
                                QStringLiteral(") AND CodProducto IN (SELECT CodProducto FROM itemsentradas WHERE DocRelacionado = ") +
                                LiteralSql(llave) + u')')) {
                ed_.ROLLBACK();
                Ask::msgBox(QStringLiteral("Ocurrio un error Actualizando costos para el documento [") + etiqueta + delMes);
                return;
            }
        }
        // The mark goes in the same transaction as the dates, so a document is never marked
        // without them. One with no date is marked as well and does not come back in the next run.
        if (!ed_.ExecuteSQL(QStringLiteral("UPDATE documentosentrada SET ActFechaUC = -1 WHERE IdDocEnt = ") + LiteralSql(llave))) {
            ed_.ROLLBACK();
            Ask::msgBox(QStringLiteral("Ocurrio un error Actualizando el documento  [") + etiqueta + delMes);
            return;
        }
        // A commit that fails is rolled back, and the document remains pending.
        if (!ed_.COMMIT()) {
            ed_.ROLLBACK();
            Ask::msgBox(QStringLiteral("Ocurrio un error Actualizando el documento  [") + etiqueta + delMes);
            return;
        }
    }
}

// Needs only the connection, so it can run from the menu without a host window.
void PedidoConsolidado::MnuExportarPedidoConso_Click() { PedidosImportacion::ExportarPedidoConsolidado(ed_); }

}  // namespace telvar::tools
