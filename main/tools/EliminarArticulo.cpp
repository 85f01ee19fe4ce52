/*
 * Deletes the product selected in the host form together with the rows that depend on it, or
 * offers to hide it when it cannot be deleted. The checks run first and outside a transaction:
 * form state, permission, references to the product and closed months. Two of the refusal reasons
 * and a closed month lead to Ocultar, which only clears the product's Activo flag. After the user
 * confirms, one transaction covers the deletes listed by Borrados and then the host's deletion of
 * the product row, and a failed delete rolls it back.
 */
#include "EliminarArticulo.h"

#include "Ask.h"

#include <optional>
#include "BD_ADO.h"
#include "GeneralPRG.h"
#include "GeneralPRGPermisos.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "StepRunner.h"
#include "TsrADO.h"

namespace telvar::tools {

namespace {

// What quotations, physical counts and count adjustments left of a product, then its own rows.
// The documents are read first: the lines' triggers update their header, which a delete of the
// lines may therefore not read.
std::optional<QStringList> Borrados(dbaccess::TsrADO& ed, const QString& codigo) {
    const QString c = ado::sqlLiteral(codigo);
    QStringList r;
    // Each entry ties a line table to its header table, the header's key and the document types
    // whose lines may go. Lines of other types are not touched.
    const struct {
        const char* lineas;
        const char* documentos;
        const char* llave;
        const char* tipos;
    } partes[] = {{"itemssalidas", "documentossalida", "IdDocSal", "'CT', 'FI'"},
                  {"itemsentradas", "documentosentrada", "IdDocEnt", "'CF', 'SI'"}};
    for (const auto& p : partes) {
        ado::RecordsetPtr docs = ed.OpenRS(
            QStringLiteral("SELECT DISTINCT d.%1 FROM %2 i JOIN %3 d ON d.%1 = i.DocRelacionado WHERE i.CodProducto = ")
                .arg(QLatin1String(p.llave), QLatin1String(p.lineas), QLatin1String(p.documentos)) +
            c + QStringLiteral(" AND d.TipoDocumento IN (%1)").arg(QLatin1String(p.tipos)));
        // A failed query gives nullopt, which the caller must tell apart from a product that has
        // no such documents.
        if (!docs) return std::nullopt;
        QStringList ids;
        if (docs->RecordCount() > 0)
            for (docs->MoveFirst(); !docs->isEOF(); docs->MoveNext()) ids << ado::sqlLiteral((*docs)[0].Value().toText());
        // Without documents no statement is added, since an empty IN () is not valid SQL. For keys
        // 7 and 9 the condition ends in the two quoted literals, separated by a comma.
        if (!ids.isEmpty())
            r << QStringLiteral("DELETE FROM %1 WHERE CodProducto = ").arg(QLatin1String(p.lineas)) + c +
                     QStringLiteral(" AND DocRelacionado IN (") + ids.join(QStringLiteral(", ")) + u')';
    }
    // These tables are cleared by product code alone, so the list has at least these six
    // statements. A product with matching lines in only one of the two line tables gives seven.
    for (const char* t : {"costos", "preciob", "existencias", "estadisticas_inv", "basepedidos", "baseconteo"})
        r << QStringLiteral("DELETE FROM %1 WHERE CodProducto = ").arg(QLatin1String(t)) + c;
    return r;
}
}  // namespace

void EliminarArticulo::cmdEliminarArt_Click() {
    // The deletion works on the stored row, so a new record or one with pending edits is left
    // alone.
    if (host_.EsNuevo() || host_.EsEditado()) return;
    dbaccess::TsrADO* ed = host_.EntornoDatos();
    if (!ed) return;
    StepRunner run(Sesion().modoDepuracion);
    run.setMessagePrefix(QStringLiteral("Ocurrio el Error "));
    run.setButtons(StepRunner::Buttons::OkOnly);
    run.setIcon(vbInformation);
    run.setTitle(GeneralPRG::TituloPrograma());

    // Stays false unless Autorizar grants the permission, so a step that does not finish counts as
    // a refusal.
    bool sigue = false;
    run.step(QStringLiteral("Permiso"), [&] {
        QString accion, mensaje, usuarioAut;
        sigue = GeneralPRG::Autorizar(QStringLiteral("01_010"), QStringLiteral("Eliminar articulos"), 5, QString(), accion,
                                      mensaje, QStringLiteral("BD"), usuarioAut);
    });
    if (!sigue) return;
    auto rs = host_.ConjuntoDatos();
    if (!rs || rs->RecordCount() <= 0 || rs->isEOF() || rs->isBOF()) return;
    // The first column of the host's recordset is taken as the product code, and every later check
    // and delete uses it.
    const QString codigo = (*rs)[0].Value().toText();

    qint16 razon = 0;
    bool libre = false;
    run.step(QStringLiteral("Verificar"), [&] {
        ado::ConnectionPtr cn = ed->CN();
        libre = scripts::BD_ADO::EliminarReg(QStringLiteral("productos"), codigo, razon, cn);
    });
    if (!libre) {
        // Reasons 3 and 4 offer hiding instead; another nonzero reason is only shown, and zero
        // ends without a message.
        if (razon == 3 || razon == 4) return Ocultar(codigo, scripts::BD_ADO::MensajeEliminar(razon));
        if (razon != 0) Ask::msgBox(scripts::BD_ADO::MensajeEliminar(razon));
        return;
    }
    // Its quotations, counts and stock rows of a closed month stay (the server refuses them):
    // refused before anything; the product may still be hidden.
    const QString cerrado = ed->MesCerrado(QStringLiteral("MesCerradoProducto(") + ado::sqlLiteral(codigo) + u')',
                                            QStringLiteral("eliminar el artículo << ") + codigo + QStringLiteral(" >>"),
                                            QStringLiteral("y tiene documentos o existencias del artículo"));
    if (!cerrado.isEmpty()) return Ocultar(codigo, cerrado);
    if (Ask::msgBox(QStringLiteral("Esta seguro que desea Eliminar el Articulo seleccionado"), vbYesNo,
                    QStringLiteral("Advertencia")) != vbYes)
        return;
    // Opened only after the confirmation, so no transaction of this method waits while the user
    // decides.
    if (!ed->BEGIN()) {
        Ask::msgBox(QString::fromUtf8("No se pudo iniciar una transacción"));
        return;
    }
    // Every delete before the product's own row, all in the one transaction.
    run.setRollback([ed] {
        if (ed->TransaccionIniciada()) ed->ROLLBACK();
    });
    const std::optional<QStringList> borrados = Borrados(*ed, codigo);
    // When Borrados failed, the fallback list holds one null string, so the loop still runs once.
    // The test of borrados then skips ExecuteSQL, ok stays false and the rollback branch is taken.
    // The failure thus needs no branch of its own.
    for (const QString& sql : borrados.value_or(QStringList{QString()})) {
        bool ok = false;
        run.step(QStringLiteral("Borrar"), [&] { ok = borrados && ed->ExecuteSQL(sql); });
        if (!ok) {
            if (ed->TransaccionIniciada()) ed->ROLLBACK();
            Ask::msgBox(QString::fromUtf8("La operacion no se realizó"));
            return;
        }
    }
    bool eliminado = false;
    run.step(QStringLiteral("EliminarRegistro"), [&] { eliminado = host_.EliminarRegistro(true); });
    // COMMIT is tried only if the host removed the product row. A false result from either one
    // falls through to the rollback, so the dependent rows are not deleted without their product.
    if (eliminado && ed->COMMIT()) {
        Ask::msgBox(QStringLiteral("Proceso terminado"));
        return;
    }
    if (ed->TransaccionIniciada()) ed->ROLLBACK();
    Ask::msgBox(QStringLiteral("Proceso cancelado por Roolback"));
}

// Shows the reason for the refusal and asks whether to hide the product. Both calls come before
// BEGIN, so the update is not part of the deletion's transaction. The caller has already checked
// that EntornoDatos is not null.
void EliminarArticulo::Ocultar(const QString& codigo, const QString& motivo) {
    const int r = Ask::msgBox(motivo + kCrLf +
                                  QStringLiteral("Puede Ocultarlo para que no se vea en ningun Listado") + kCrLf +
                                  QString::fromUtf8("¿Desea Ocultar el Artículo << ") + codigo + QStringLiteral(" >> ?"),
                              vbYesNo, QStringLiteral("Advertencia"));
    if (r != vbYes) return;
    // The row and its related data stay in place; only a failed update is reported.
    if (!host_.EntornoDatos()->ExecuteSQL(QStringLiteral("UPDATE productos SET Activo = 0 WHERE IdProd = ") +
                                          ado::sqlLiteral(codigo)))
        Ask::msgBox(QStringLiteral("No se pudo Ocultar el Articulo << ") + codigo + QStringLiteral(" >>"));
}

}  // namespace telvar::tools
