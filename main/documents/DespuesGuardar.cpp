/*
 * Carries a saved document through its follow-up: line quantities and VAT, costing, returns, steps
 * tied to the document kind, and accounting entries. Ejecutar drives the sequence and works
 * through the callbacks and connection held in h_; it hands costing to Costear and posting to
 * Contabilizar, which turns to LimpiarDocumentoCero when there is nothing to post. The order
 * matters, because costing reads the quantities and VAT just rewritten, and a document that
 * affects costs is posted only after its costing succeeded. LineasCambiadas, OrigenCompraActual,
 * TasaCambio and TipoDocActual keep what each stage found.
 */
#include "DespuesGuardar.h"

#include <QGuiApplication>

#include "Ask.h"
#include "Contabilizacion.h"
#include "Costeo.h"
#include "GeneralBDDatos.h"
#include "GeneralPRGPermisos.h"
#include "SqlText.h"
#include "StepRunner.h"
#include "TsrADO.h"
#include "TsrAdoBL.h"
#include "TsrFuente.h"
#include "TsrVista.h"
#include "TsrVistas.h"

namespace telvar::documents {

namespace {
const QString kCRLF = QStringLiteral("\r\n");

// Autorizar also fills in an action, a message and a user, but these are dropped here, so callers
// learn only whether the permission was granted.
bool Permiso(const QString& codigo, const QString& descripcion) {
    QString accion, mensaje, usuario;
    return GeneralPRG::Autorizar(codigo, descripcion, 5, QString(), accion, mensaje, QStringLiteral("BD"), usuario);
}

// Pops one level of Qt's override cursor stack, so a cursor set by an outer caller stays in force.
// The instance test lets it run where no GUI application exists, and the second test makes it do
// nothing when no override is active.
void CursorNormal() {
    if (QGuiApplication::instance() && QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
}
}  // namespace

// No transaction is opened here, so stopping at a later step does not by itself undo the updates
// of the earlier ones. The run ends early when the document source or connection is missing, when
// Costear answers false, or when a document that affects costs was not costed.
void DespuesGuardar::Ejecutar() {
    if (!h_.FuenteDoc || !h_.ED) {
        // The payment step runs even when nothing else can, before the error box is shown.
        if (h_.MedioPago) h_.MedioPago();
        Ask::msgBox(QStringLiteral("Ocurrió un error inesperado en el procedimiento << Botones_DespuesDeGuardar >> en el "
                                   "Formulario << ") +
                    h_.Formulario + QStringLiteral(" >>, informe a ") + h_.Soporte);
        return;
    }
    dbaccess::TsrADO& ed = *h_.ED;
    const QString llave = ado::sqlLiteral(h_.IdRS);
    const QString tipo = h_.FuenteDoc->ID().trimmed().toUpper();
    // Whatever TablaItems holds, only one of two literal table names reaches the SQL below;
    // anything other than itemsentradas is treated as an outgoing document.
    const bool entradas = h_.TablaItems.toLower() == QStringLiteral("itemsentradas");
    const QString tabla = entradas ? QStringLiteral("itemsentradas") : QStringLiteral("itemssalidas");

    // Step 2: the saved document's key as a session variable.
    ed.ExecuteSQL(QStringLiteral("SET @IDDOC = ") + llave);

    // Step 3: box quantities.
    int cambiadas = 0;
    // The quantity is rebuilt from the boxes: 3 boxes of 12 units give Cant = 36. On incoming
    // lines those with AfectoCosto set are left alone, since their quantity has already entered
    // the average cost and changing it would no longer match what was weighed. Type EM keeps its
    // typed quantities.
    if (tipo != QStringLiteral("EM") && h_.TipoES.toUpper() == QStringLiteral("PORCAJA")) {
        QString cajas = QStringLiteral("UPDATE ") + tabla + QStringLiteral(" SET Cant = CantCajas * UndEmp WHERE DocRelacionado = ") +
                        llave + (entradas ? QStringLiteral(" AND NOT AfectoCosto") : QString());
        if (ed.ExecuteSQL(cajas, cambiadas) && cambiadas > 0) LineasCambiadas = true;
    }

    // Step 4: VAT of the lines (the tariff holds a percentage, the line a fraction).
    const bool comun = h_.Regimen.trimmed().toUpper() == QStringLiteral("COMUN");
    QString iva;
    if (h_.FuenteDoc->ManejaIVA()) {
        // A tariff of 16 becomes 0.16 on the line. Incoming lines take the tariff under every
        // regime, while outgoing ones get it only under COMUN and 0 otherwise. The inner joins
        // leave a line untouched when its product or tariff is not found, and incoming lines
        // already costed keep their rate.
        iva = QStringLiteral("UPDATE (") + tabla + QStringLiteral(" i JOIN productos p ON i.CodProducto = p.IdProd)") +
              kCRLF + QStringLiteral("JOIN tarifas t ON p.IVA = t.IdTar") + kCRLF +
              (comun || entradas ? QStringLiteral("SET i.iva = t.PorIva / 100 ") : QStringLiteral("SET i.iva = 0 ")) + kCRLF +
              QStringLiteral("WHERE DocRelacionado = ") + llave + QStringLiteral(" ") + kCRLF +
              (entradas ? QStringLiteral("AND NOT i.AfectoCosto") : QString()) + QStringLiteral(";");
    } else {
        iva = QStringLiteral("UPDATE ") + tabla + QStringLiteral(" i ") + kCRLF + QStringLiteral("SET IVA = 0") + kCRLF +
              QStringLiteral("WHERE DocRelacionado = ") + llave + QStringLiteral(" ") +
              (entradas ? QStringLiteral(" AND NOT AfectoCosto") : QString());
    }
    if (ed.ExecuteSQL(iva, cambiadas) && cambiadas > 0) LineasCambiadas = true;

    // Payment means: the split is of the total as stored, with the VAT just given to typed lines.
    if (LineasCambiadas && h_.MostrarGuardado) h_.MostrarGuardado();
    if (h_.MedioPago) h_.MedioPago();

    // Step 5: costing of purchases.
    bool costeado = false;
    if (tipo == QStringLiteral("AC") || h_.FuenteDoc->AfectaCostos()) {
        // Documents whose lines are in another table have nothing to cost here, so they count as
        // costed and pass the check before posting. For itemsentradas the flag comes from Costear,
        // and a false answer ends the whole run, posting included.
        if (h_.TablaPriD.toLower() != QStringLiteral("itemsentradas"))
            costeado = true;
        else if (!Costear(costeado))
            return;
    }
    // A return to the supplier takes what it returns out of the average cost, once per line.
    if (h_.TablaPriD.toLower() == QStringLiteral("itemssalidas") &&
        ed.ObtenerDato(QStringLiteral("comprobantes"), QStringLiteral("IdComprobante"), tipo, QStringLiteral("CategoriaDoc")) ==
            QStringLiteral("DEVPROV") &&
        !Costeo::Devolver(ed, h_.IdRS, true, true))
        Ask::msgBox(QStringLiteral("No se pudo descontar del costo promedio lo devuelto: ") + ed.LastErrorDesc());

    // Step 6: by the master section's SQL object.
    const QString objeto = h_.ObjetoSQLM.toUpper();
    if (objeto == QStringLiteral("01_TRASLADOSSALIDA")) {
        if (h_.EfectuarTraslado) h_.EfectuarTraslado(QStringLiteral("REVISAR"));
    } else if (objeto == QStringLiteral("02_COTIZACIONES") || objeto == QStringLiteral("03_COTIZACIONES") ||
               objeto == QStringLiteral("03COTIZACIONES")) {
        auto cr2 = h_.Detalle ? h_.Detalle() : nullptr;
        // The tests run from cheapest to most intrusive: the permission is requested only once the
        // quotation needs approval, has lines and the user has said yes.
        if (h_.RequerirApCt && cr2 && cr2->RecordCount() > 0 &&
            Ask::msgBox(QStringLiteral("¿Desea Aprobar esta Cotizacion"), vbYesNo, QStringLiteral("Aprobar documento...")) ==
                vbYes &&
            Permiso(QStringLiteral("12_102"), h_.Caption)) {
            if (!ed.ExecuteSQL(QStringLiteral("UPDATE documentossalida SET Aprobado = -1 WHERE IdDocSal = ") + llave))
                Ask::msgBox(QStringLiteral("No se pudo Aprobar el Documento"));
        }
    }

    // Steps 7 and 8: posting.
    if (h_.FuenteDoc->AfectaCostos() && !costeado) {
        // costeado alone would not do as the test, because it also stays false for documents that
        // never entered the costing step; AfectaCostos limits the stop to those that must be
        // costed first.
        Ask::msgBox(QStringLiteral("Este documento no se puede contabilizar en este momento porque no ha ponderado costos"));
        return;
    }
    Contabilizar();
}

// Step 5 in detail: `costeado` tells whether the costing ran and succeeded. Answers false when
// the whole run must end there.
bool DespuesGuardar::Costear(bool& costeado) {
    dbaccess::TsrADO& ed = *h_.ED;
    costeado = false;
    const QString llave = ado::sqlLiteral(h_.IdRS);
    // One row per document. An empty OrigenCompra is worked out from the container: IMP when one
    // matches, NAL when none does. TotCant and TotDoc add up the stored lines, while vTotCant and
    // vTotDoc recompute them from boxes and foreign cost, at the container's exchange rate for
    // type CO and the document's own otherwise. The left joins keep a document without lines,
    // whose sums are then null.
    SentenciaActual =
        QStringLiteral("SELECT IdDocEnt, TipoDocumento, NumeroDoc, ") + kCRLF +
        QStringLiteral("       IF(ISNULL(OrigenCompra) OR OrigenCompra = '', IF(ISNULL(c.SALIDA), 'NAL', 'IMP'), "
                       "OrigenCompra) OrigenCompra, ") +
        kCRLF + QStringLiteral("       IF(ISNULL(c.SALIDA), '', c.Salida) Contenedor, ") + kCRLF +
        QStringLiteral("       d.TasaCambio,") + kCRLF +
        QStringLiteral("       SUM(i.Cant)TotCant, SUM(CantCajas * UndEmp)vTotCant, ") + kCRLF +
        QStringLiteral("       SUM(i.Cant * i.valorUnit) TotDoc, ") + kCRLF +
        QStringLiteral("       SUM(i.CantCajas * i.UndEmp * i.CostoUS * IF(d.TipoDocumento = 'CO', c.TasaCambio, "
                       "d.TasaCambio))vTotDoc ") +
        kCRLF + QStringLiteral("FROM (documentosentrada d LEFT JOIN contenedores c ON d.Contenedor = c.SALIDA) ") + kCRLF +
        QStringLiteral("LEFT JOIN itemsentradas i ON IdDocEnt = DocRelacionado ") + kCRLF +
        QStringLiteral("WHERE IdDocEnt = ") + llave + QStringLiteral(" ") + kCRLF + QStringLiteral("GROUP BY IdDocEnt; ");
    auto rs = ed.OpenRS(SentenciaActual);
    bool debido = false;
    if (!rs) {
        Ask::msgBox(QStringLiteral("Ocurrio un error determinando el tipo de Compra"));
    } else if (rs->isEOF()) {
        Ask::msgBox(QStringLiteral("Ocurrio un error determinando el tipo de Compra!"));
    } else {
        auto f = [&rs](const char* c) { return rs->Fields()[QString::fromLatin1(c)].Value(); };
        OrigenCompraActual = f("OrigenCompra").toText().trimmed();
        const QString contenedor = f("Contenedor").toText().trimmed();
        const QString tipo = f("TipoDocumento").toText().trimmed().toUpper();
        debido = true;
        // Only imported purchases have to pass further checks before costing; any other origin
        // goes straight to it with TasaCambio set to zero.
        if (OrigenCompraActual == QStringLiteral("IMP")) {
            const Variant tc = h_.Field(QStringLiteral("TasaCambio"), Variant(0));
            const Currency tasa = tc.isNull() ? Currency() : tc.cCur();
            if (tipo == QStringLiteral("CO")) {
                debido = tasa > Currency();
                if (!debido) Ask::msgBox(QStringLiteral("No ha especificado una Tasa de Cambio Vàlida para esta compra"));
            } else if (!contenedor.isEmpty()) {
                debido = false;
                if (!ContenedorAfectoCostos(ed, contenedor)) {
                    Ask::msgBox(QStringLiteral("Este contenedor no ha Afectado Costos"));
                } else {
                    const Variant vCant = f("vTotCant"), cant = f("TotCant"), vTot = f("vTotDoc"), tot = f("TotDoc");
                    // Boxes times units must equal the stored quantity exactly: 10 boxes of 12
                    // against 120 passes, but editing the boxes to 11 gives 132 and blocks the
                    // costing. Null sums, as when the document has no lines, are refused as well.
                    if (vCant.isNull() || cant.isNull() || vCant.cDec() != cant.cDec()) {
                        // The value check that follows tolerates rounding: a difference of up to
                        // 1.00 in either direction is accepted, and 1.01 is not.
                        Ask::msgBox(QStringLiteral("Este documento no ha sido Generado"));
                    } else if (vTot.isNull() || tot.isNull() ||
                               (vTot.cDec() - tot.cDec() > Decimal::fromInt(1)) ||
                               (tot.cDec() - vTot.cDec() > Decimal::fromInt(1))) {
                        Ask::msgBox(
                            QStringLiteral("Este documento se generó con errores. ") + kCRLF +
                            QStringLiteral("Es probable que haya efectuado modificaciones en la cantidad de bultos o la "
                                           "unidad de empaque despues de haber generado y costeado el contenedor. ") +
                            kCRLF + QStringLiteral("Si es así deberá costear y generar nuevamente.") + kCRLF + kCRLF +
                            QStringLiteral("NOTA: No se reprocesará el interface contable hasta que corrija este "
                                           "inconveniente"));
                        // This is the one refusal that ends the entire run, so neither the price
                        // review nor the posting follows. The other refusals leave costeado false
                        // and carry on to the price review.
                        return false;
                    } else {
                        debido = true;
                    }
                }
            } else {
                debido = false;
                Ask::msgBox(QStringLiteral("Esta es una compra importada pero no ha especificado un contenedor valido"));
            }
            TasaCambio = tasa;
        } else {
            TasaCambio = Currency();
        }
    }
    if (debido && h_.PonderarCostos) {
        // The callback takes the key by reference, so it receives a copy and h_.IdRS stays as the
        // later steps need it.
        QString id = h_.IdRS;
        costeado = h_.PonderarCostos(id, OrigenCompraActual);
    }
    // Price review, whether costing ran or not.
    if (Permiso(QStringLiteral("03_200"), h_.Caption) &&
        Ask::msgBox(QStringLiteral("¿Desea revisar precios de venta ahora?"), vbYesNo) == vbYes && h_.LiquidarPreciosVenta)
        h_.LiquidarPreciosVenta();
    // True means only that the run may go on; whether the costing succeeded is told by costeado.
    return true;
}

void DespuesGuardar::Contabilizar() {
    dbaccess::TsrADO& ed = *h_.ED;
    // AUTO asks before posting and reports the outcome; AUTO_MUDO does neither, though failures
    // can still raise a box. Any other mode posts nothing.
    const QString modo = h_.Interface.trimmed().toUpper();
    const bool mudo = modo == QStringLiteral("AUTO_MUDO");
    if (modo != QStringLiteral("AUTO") && !mudo) return;

    // Step 7: the type's group and per-document posting view.
    QString grupo = QStringLiteral("ERROR"), vista;
    auto rsDoc = h_.ConjuntoDatos ? h_.ConjuntoDatos() : nullptr;
    if (TsrAdoBL::ExisteCampoRS(rsDoc, QStringLiteral("TipoDocumento"))) {
        TipoDocActual = rsDoc->Fields()[QStringLiteral("TipoDocumento")].Value().toText().trimmed().toUpper();
        // The shared document source takes the type found in the data set, so calls on it from
        // here on answer for that type.
        h_.FuenteDoc->setID(TipoDocActual);
        if (!StepRunner::skipOnError(false, [&] { grupo = GeneralBD::ConfigContabComprobante(TipoDocActual, vista); }))
            grupo = QStringLiteral("ERROR");
    }
    if (vista.isEmpty() || grupo.compare(QStringLiteral("ERROR"), Qt::CaseInsensitive) == 0) return;
    auto& vistas = dataforms::VistasAPP();
    vistas.setEntornoDatos(&ed);
    auto v = vistas.IdSql(vista, QStringLiteral("VISTA"));
    const auto& contabilizar = Contabilizacion();
    if (!v || !contabilizar) {
        // Silent mode passes over a missing view without a word, but a missing posting function is
        // reported in both modes.
        if (!mudo || !contabilizar) Ask::msgBox(QStringLiteral("El documento no se contabilizó"));
        return;
    }

    // Step 8: posting.
    v->setParametro(QStringLiteral("IdDoc = ") + h_.IdRS);
    v->setParametro(QStringLiteral("Incluir = NORMAL"));
    if (!vistas.ABRIR(v) || !v->Rs1) {
        CursorNormal();
        Ask::msgBox(QStringLiteral("Ocurrio un Error Abriendo el DataSet"));
        return;
    }
    CursorNormal();
    auto datos = v->Rs1;
    // An empty view means the document has nothing to post, so an earlier posting may need
    // clearing instead; no question is asked and the links are not refreshed.
    if (datos->isEOF()) {
        LimpiarDocumentoCero(TipoDocActual.isEmpty() ? h_.FuenteDoc->ID() : TipoDocActual);
        return;
    }
    if (!mudo && Ask::msgBox(QStringLiteral("Desea Contabilizar este Documento"), vbYesNo,
                             QStringLiteral("Interface Contable")) != vbYes)
        return;
    const ResultadoContabilizacion r = contabilizar(ed, datos, grupo, mudo);
    if (r.ErrorNum > 0) Ask::msgBox(r.ErrorDes);
    datos->Close();
    // Runs whether or not the posting succeeded, once the view's data is closed.
    if (h_.Enlazar) h_.Enlazar();
    if (mudo) return;
    if (r.Ok)
        Ask::msgBox(QStringLiteral("Proceso terminado"), vbInformation, QStringLiteral("Interface Contable..."));
    else
        // The run log's reason (a total of 0, a closed month...) is told, not left in the file.
        Ask::msgBox(QStringLiteral("Este documento no se Contabilizo. Si el documento no está Aprobado consulte a ") +
                        h_.Soporte + (r.Motivo.isEmpty() ? QString() : kCRLF + kCRLF + r.Motivo.trimmed()),
                    vbInformation, QStringLiteral("No se contabilizó"));
}

// A document that has nothing to post may still carry the journal lines of an earlier posting;
// they are removed only from a voucher that is neither approved nor pre-approved.
void DespuesGuardar::LimpiarDocumentoCero(const QString& tipo) {
    dbaccess::TsrADO& ed = *h_.ED;
    auto rsDoc = h_.ConjuntoDatos ? h_.ConjuntoDatos() : nullptr;
    if (!TsrAdoBL::ExisteCampoRS(rsDoc, QStringLiteral("NumeroDoc"))) return;
    const QString numero = rsDoc->Fields()[QStringLiteral("NumeroDoc")].Value().toText();
    // Amounts are converted line by line before adding: debits of 100 at rate 1 and 50 at rate 2
    // total 200. The left join still returns a voucher that has no journal lines, with null
    // totals.
    auto rs = ed.OpenRS(QStringLiteral("SELECT t.IdTransaccion, t.Ok, IFNULL(t.Aprobado, 0) Aprobado, "
                                       "IFNULL(t.PreAprobado, 0) PreAprobado, ") +
                        kCRLF + QStringLiteral("       SUM(Debito*Cambio) TotalDeb, ") + kCRLF +
                        QStringLiteral("       SUM(Credito*Cambio) TotalCre, ") + kCRLF +
                        QStringLiteral("       ABS(SUM((Debito-Credito)*Cambio)) Diferencia ") + kCRLF +
                        QStringLiteral("FROM transacciones t LEFT JOIN diario ON IdTransaccion = COdtransaccion ") +
                        kCRLF + QStringLiteral("WHERE TipoComprobante = ") + ado::sqlLiteral(tipo) +
                        QStringLiteral(" AND t.NumeroComp = ") + ado::sqlLiteral(numero) +
                        QStringLiteral(" GROUP BY IdTransaccion; "));
    if (!rs) return;
    Currency total;
    QString voucher;
    bool aprobado = false;
    if (!rs->isEOF()) {
        const Variant t = rs->Fields()[QStringLiteral("TotalDeb")].Value();
        // A null total leaves the amount at zero, which the test below takes as nothing previously
        // posted.
        if (!t.isNull()) total = t.cCur();
        voucher = rs->Fields()[QStringLiteral("IdTransaccion")].Value().toText();
        aprobado = rs->Fields()[QStringLiteral("Aprobado")].Value().cLng() != 0 ||
                   rs->Fields()[QStringLiteral("PreAprobado")].Value().cLng() != 0;
    }
    if (total <= Currency()) return;
    const QString mensaje = QStringLiteral("El total de este documento e cero pero ya estaba contabilizado por valor de ") +
                            Variant(total).toText();
    // An approved voucher, or one without a key, is only reported; the permission is requested
    // just when the lines could really be removed.
    if (aprobado || voucher.isEmpty() ||
        !Permiso(QStringLiteral("01_054"), QStringLiteral("Reprocesar documentos en CERO (0)"))) {
        Ask::msgBox(mensaje);
        return;
    }
    if (!ed.BEGIN()) return;
    // Only the journal lines go; the voucher's own row in transacciones stays. A failed delete or
    // commit rolls the transaction back.
    if (!ed.ExecuteSQL(QStringLiteral("DELETE FROM diario WHERE CodTransaccion = ") + ado::sqlLiteral(voucher)) ||
        !ed.COMMIT())
        ed.ROLLBACK();
}

}  // namespace telvar::documents
