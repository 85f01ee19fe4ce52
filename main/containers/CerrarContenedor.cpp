/*
 * Closes a container in the accounts. The click handler checks the record, asks for authorisation
 * and confirmation, and then chooses a path by company type. Type 1 posts through cContabilidad
 * and, after a second question, marks the container CERRADO. Types 0 and 2 compare the container's
 * totals and, if they allow it, write a voucher that moves its costs to another account. That
 * voucher is written inside one transaction, which TrasladarCostos commits or rolls back on the
 * result of EscribirCierre.
 */
#include "CerrarContenedor.h"

#include "AnfitrionContenedor.h"
#include "Ask.h"
#include "Currency.h"
#include "GeneralPRG.h"
#include "GeneralPRGDatos.h"
#include "GeneralPRGPermisos.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "StepRunner.h"
#include "TsrADO.h"
#include "TsrFuente.h"
#include "cContabilidad.h"
#include "cContenedor.h"

#include <cmath>

namespace telvar::containers {

namespace {

// Covers both the null and the empty variant, so that a missing amount is told apart from a zero
// before it is converted.
bool Nulo(const Variant& v) { return v.isNull() || v.isEmpty(); }
}  // namespace

void CerrarContenedor::cmdCompletarGC_Click() {
    dbaccess::TsrADO* ed = host_.EntornoDatos();
    if (!ed) return;
    StepRunner run(Sesion().modoDepuracion);
    run.setMessagePrefix(QStringLiteral("Ocurrió en error "));
    // A step can fail before its transaction begins or after it has been rolled back, so the
    // handler first asks whether one is open.
    run.setRollback([ed] {
        if (ed->TransaccionIniciada()) ed->ROLLBACK();
    });
    QString salida;
    // An early return inside the step does not make the step fail, so this flag is what stops the
    // closing. It turns true only when the last question is answered Yes.
    bool sigue = false;
    if (!run.step(QStringLiteral("Contenedor"), [&] {
            const auto rs = host_.ConjuntoDatos();
            if (!rs || rs->RecordCount() == 0 || rs->isEOF() || rs->isBOF()) return;
            const Variant s = (*rs)["Salida"].Value();
            if (Nulo(s) || s.toText().isEmpty()) {
                Ask::msgBox(QStringLiteral("El valor del Campo Salida esta errado."));
                return;
            }
            // The state is compared in upper case, so "Cerrado" counts as closed too.
            if ((*rs)["Estado"].Value().toText().toUpper() == QStringLiteral("CERRADO")) {
                Ask::msgBox(QStringLiteral("Este contenedor ya está cerrado, si tiene saldo deberá cambiar el Estado antes de "
                                           "Cerrarlo de nuevo"));
                return;
            }
            salida = s.toText();
            QString accion, mensaje, usuario;
            if (!GeneralPRG::Autorizar(QStringLiteral("07_010"), host_.Titulo(), 5, QString(), accion, mensaje,
                                       QStringLiteral("BD"), usuario))
                return;
            sigue = Ask::msgBox(QStringLiteral("Desea Cerrar este Contenedor"), vbYesNo, QStringLiteral("Interface Contable")) == vbYes;
        }) ||
        !sigue)
        return;
    // Two identifiers go on from here: salida filters the accounting views, while conte, the
    // record's key, goes into what is written.
    const QString conte = host_.IdRS().toText();
    const int tipo = Sesion().numTipoEmpresa;
    if (tipo == 1)
        run.step(QStringLiteral("Consolidador"), [&] { CerrarConsolidador(*ed, salida, conte); });
    else if (tipo == 0 || tipo == 2)
        run.step(QStringLiteral("Cierre"), [&] { TrasladarCostos(*ed, salida, conte); }, StepRunner::Ignorable::No);
    else
        Ask::msgBox(QStringLiteral("Este procedimiento solo está previsto para SIAs y Consolidadores de Carga"));
}

// Posting comes first and marking second, each behind its own question. Answering No to the second
// leaves the posting made and Estado as it was.
void CerrarContenedor::CerrarConsolidador(dbaccess::TsrADO& ed, const QString& salida, const QString& conte) {
    auto rs = AbrirVistaContenedor(QStringLiteral("06ContabCierreConte"), QStringLiteral("SALIDA = ") + salida);
    if (!rs || rs->RecordCount() == 0) return;
    rs->MoveFirst();
    bool ok = true;
    {
        accounting::cContabilidad cc;
        cc.ED = &ed;
        cc.PREPARAR();
        cc.ContabDoc(*rs, QStringLiteral("CONTENEDORES"), ok, false);
    }
    // ok starts true, so the question appears only if ContabDoc has cleared it. An answer other
    // than Yes ends here, before the container can be marked.
    if (!ok && Ask::msgBox(QStringLiteral("Este documento ya esta Aprobado. ¿Desea Continuar con el siguiente?"), vbYesNo,
                           QStringLiteral("Documento Aprobado")) != vbYes)
        return;
    // The view's recordset is released before the window reloads its data.
    rs.reset();
    host_.Refrescar();
    if (Ask::msgBox(QStringLiteral("Se ha contabilizado la Utilidad o Perdida de este contenedor \n¿Desea cerrarlo de manera "
                                   "definitiva?"),
                    vbYesNo, QStringLiteral("Conciliación conte...")) != vbYes)
        return;
    if (ed.ExecuteSQL(QStringLiteral("UPDATE contenedores SET Estado = 'CERRADO', Aprobado = -1 WHERE Salida = ") + ado::sqlLiteral(conte))) {
        host_.Refrescar();
        Ask::msgBox(QStringLiteral("Este contenedor ha sido cerrado, de manera que ya no es posible causarle mas gastos"));
    } else {
        Ask::msgBox(QStringLiteral("Ocurrio un error intentando cerrar este contenedor"));
    }
}

// Decides from the view's debit, credit and base totals whether the costs can be moved, and opens
// the transaction only after the last question, so no dialog here waits with it open.
void CerrarContenedor::TrasladarCostos(dbaccess::TsrADO& ed, const QString& salida, const QString& conte) {
    auto rs = AbrirVistaContenedor(QStringLiteral("06ContabCierreConteRes"), QStringLiteral("CONTE = ") + salida);
    if (!rs) return;
    if (rs->RecordCount() == 0) {
        Ask::msgBox(QStringLiteral("No se ha podido evaluar si este contenedor se puede cerrar"));
        return;
    }
    rs->MoveFirst();
    const Variant deb = (*rs)["Debito"].Value(), cre = (*rs)["Credito"].Value(), base = (*rs)["Base"].Value();
    const bool hay = !Nulo(deb) && !Nulo(cre);
    // Totals less than one unit apart count as equal: 1000.00 against 1000.40 is equal, 1000
    // against 1001 is not. If either is missing they are never equal.
    const bool iguales = hay && std::fabs(cre.cDbl() - deb.cDbl()) < 1;
    bool cerrar = true;
    // Equal totals never lead to a closing. With 500 and 500 the costs have already been moved;
    // with 0 and 0 there are none to move.
    if (iguales && cre.cDbl() > 0) {
        Ask::msgBox(QStringLiteral("Este contenedor ya está cerrado"));
        return;
    }
    if (iguales) {
        Ask::msgBox(QStringLiteral("Este contenedor no tiene costos causados"));
        return;
    }
    // With base 1000 and debit 800 this test is false, so a credit of 300 is refused as an earlier
    // closing, and a credit of 0 goes ahead without a question.
    if (!Nulo(base) && !Nulo(deb) && base.cDbl() < deb.cDbl()) {
        cerrar = Ask::msgBox(QStringLiteral("El total de costos es mayor que la base declarada\n¿Desea cerrarlo de todas maneras?"),
                             vbYesNo, QStringLiteral("Advertencia")) == vbYes;
    } else if (!Nulo(cre) && cre.cDbl() > 0) {
        Ask::msgBox(QStringLiteral("Este contenedor tiene un cierre previo\nsi desea cerrarlo otra vez debe eliminar el cierre "
                                   "anterior"));
        return;
    }
    rs.reset();
    if (!cerrar) {
        Ask::msgBox(QStringLiteral("Este contenedor no se puede cerrar todavía porque la Suma de Debitos no es igual a la Base de IVA"),
                    vbInformation, QStringLiteral("Faltan Gastos"));
        return;
    }
    if (!ed.BEGIN()) return;
    if (!EscribirCierre(ed, conte)) {
        // EscribirCierre may already have rolled back after a failed header insert, hence the
        // check.
        if (ed.TransaccionIniciada()) ed.ROLLBACK();
        return;
    }
    ed.COMMIT();
}

// Needs a transaction opened by the caller. Numbers are obtained first, then the header, the debit
// lines and the balancing credit are written; false tells the caller to undo it all.
bool CerrarContenedor::EscribirCierre(dbaccess::TsrADO& ed, const QString& conte) {
    const SesionPrg& s = Sesion();
    QString documento;
    if (!ed.NuevoDoc(QStringLiteral("PV"), documento, QStringLiteral("transacciones"), s.prefijoSucursal)) return false;
    const int orden = ed.TablaConsec(QStringLiteral("transacciones"));
    if (orden <= 0) return false;
    dbaccess::TsrFuente cn;
    cn.ED = &ed;
    cn.setID(QStringLiteral("CN"));
    cn.ConfigConsec(s.caja, s.sucursal);
    const QString numero = ed.NuevoComprobante(cn, s.sucursal, s.caja);
    // A voucher without a number is not written.
    if (numero.isEmpty() || numero.compare(QStringLiteral("Error"), Qt::CaseInsensitive) == 0) return false;
    // With prefix "B" and order 57 the id is "B-57"; without a prefix it is "57". The lines below
    // are tied to the header by this id.
    const QString id = s.prefijo.isEmpty() ? QString::number(orden) : s.prefijo + QStringLiteral("-") + QString::number(orden);
    if (!ed.ExecuteSQL(QStringLiteral("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, Concepto, Mes, "
                                      "Conte, Documento, Auto, Orden, Sucursal) VALUES (") +
                       ado::sqlLiteral(id) + QStringLiteral(", 'CN', ") + ado::sqlLiteral(numero) + QStringLiteral(", ") +
                       ado::sqlLiteral(GeneralPRG::FechaSQL(s.fechaProg)) + QStringLiteral(", ") +
                       ado::sqlLiteral(QStringLiteral("Costos Contenedor ") + conte) + QStringLiteral(", ") + ado::sqlLiteral(s.mesACT) +
                       QStringLiteral(", '', ") + ado::sqlLiteral(documento) + QStringLiteral(", -1, ") + QString::number(orden) +
                       QStringLiteral(", ") + QString::number(s.sucursal) + QStringLiteral(");"))) {
        // Rolled back before the message, so the transaction does not stay open while the dialog
        // waits for the user.
        ed.ROLLBACK();
        Ask::msgBox(QStringLiteral("No se pudo crear una transaccion"));
        return false;
    }
    // The closing line carries exactly what the cost lines carry.
    Currency total;
    const auto detalle = host_.cr2();
    // Without detail lines the header alone counts as success, and the caller commits it.
    if (!detalle || detalle->RecordCount() == 0) return true;
    // The filter and the moves are applied to a copy, so the window's own detail recordset is not
    // filtered or moved.
    const auto copia = detalle->copy();
    copia->setFilter(QStringLiteral("Debito > 0"));
    if (copia->isEOF()) return true;
    for (copia->MoveFirst(); !copia->isEOF(); copia->MoveNext()) {
        const Currency debito = (*copia)["Debito"].Value().cCur();
        if (!GeneralPRG::InsertarAsiento(id, QStringLiteral("620548"),
                                         (*copia)["Concepto"].Value().toText() + QStringLiteral(" Contenedor ") + conte,
                                         (*copia)["Nit"].Value().toText(), debito, Currency(), &ed, Currency::fromInt(1), false, conte))
            return false;
        // Only lines already written are added. Debits of 120.00 and 80.50 give a total of 200.50,
        // which the last entry credits in one line, so the voucher balances.
        total += debito;
    }
    return GeneralPRG::InsertarAsiento(id, kCuentaCostosContenedor, QStringLiteral("Traslado a cuenta de Compras - Contenedor ") + conte,
                                       QStringLiteral("PV"), Currency(), total, &ed, Currency::fromInt(1), false, conte);
}

}  // namespace telvar::containers
