/*
 * Walks the rows of docsalfechaerrada in Orden order and looks up the nearest 'TV' document on
 * each side of the row in documentossalida. When both neighbours fall on one day, that day is
 * written to the document and to its list row in a single transaction. Only after the commit does
 * the same recordset, still on that row, go to ContabDocum, which reads the document's id from it
 * and posts through cContabilidad. A row that cannot be repaired is left as it was and the walk
 * goes on.
 */
#include "RevisarFechas.h"

#include <QApplication>

#include "AnfitrionHerramienta.h"
#include "Ask.h"
#include "GeneralPRG.h"
#include "SesionPrg.h"
#include "SqlHerramientas.h"
#include "SqlText.h"
#include "TsrADO.h"
#include "TsrFechaSesion.h"
#include "TsrVista.h"
#include "TsrVistas.h"
#include "cContabilidad.h"

namespace telvar::tools {

// Works on the row `rs` stands on and does not move it, so a caller can pass its own loop's
// recordset. A null recordset, or one before the first or past the last row, returns without a
// message.
void RevisarFechas::ContabDocum(dbaccess::TsrADO& ed, const ado::RecordsetPtr& rs, const QString& grupoDatos) {
    if (!rs || rs->isEOF() || rs->isBOF()) return;
    const bool salidas = grupoDatos.compare(QLatin1String("SALIDAS"), Qt::CaseInsensitive) == 0;
    auto& vistas = dataforms::VistasAPP();
    vistas.setEntornoDatos(&ed);
    auto v = vistas.IdSql(salidas ? QStringLiteral("06ContabDS_IND") : QStringLiteral("06ContabDE_IND"), QStringLiteral("VISTA"));
    if (!v) return;
    // The same flag picks the view and the id column, so the two must change together: IdDocSal
    // belongs to 06ContabDS_IND, IdDocEnt to 06ContabDE_IND.
    v->setParametro(QStringLiteral("IdDoc = ") + (*rs)[salidas ? QStringLiteral("IdDocSal") : QStringLiteral("IdDocEnt")].Value().toText());
    v->setParametro(QStringLiteral("INCLUIR = NORMAL"));
    if (!vistas.ABRIR(v) || !v->DataSet1()) {
        QApplication::restoreOverrideCursor();
        Ask::msgBox(QStringLiteral("Ocurrio un Error Abriendo el DataSet"));
        return;
    }
    auto doc = v->DataSet1();
    if (doc->RecordCount() <= 0) return;
    doc->MoveFirst();
    accounting::cContabilidad c;
    // PREPARAR comes after ED is set and before ContabDoc.
    c.ED = &ed;
    c.PREPARAR();
    bool ok = true;
    c.ContabDoc(*doc, grupoDatos, ok, true);
    // The posting runs silent: a voucher it did not write is told here, with the engine's reason.
    if (!c.Contabilizado()) {
        // The approved case is recognised by the wording of Motivo, compared with its capitals; if
        // the engine's text changes, the general message below appears instead, with ErrorDes when
        // Motivo is empty.
        if (!ok && c.Motivo().contains(QLatin1String("YA ESTA APROBADA")))
            Ask::msgBox(QStringLiteral("Este documento ya esta Aprobado. No se puede reprocesar su Contabilizacion"), vbYesNo,
                        QStringLiteral("Documento Aprobado"));
        else
            Ask::msgBox(QStringLiteral("No se pudo contabilizar el documento ") +
                        (*rs)[salidas ? QStringLiteral("IdDocSal") : QStringLiteral("IdDocEnt")].Value().toText() +
                        QStringLiteral(": ") + (c.Motivo().isEmpty() ? c.ErrorDes() : c.Motivo()));
    }
    doc->Close();
}

void RevisarFechas::mnuRevFechas_Click() {
    auto rs = ed_.OpenRS(QStringLiteral("SELECT * FROM docsalfechaerrada ORDER BY Orden"));
    if (!rs) {
        Ask::msgBox(QStringLiteral("Ocurrio un error mmientras Obtenia TVs con Fecha errada"));
        return;
    }
    if (rs->RecordCount() <= 0) return;
    shell::TsrFechaSesion* fs = shell::FechaSesionActiva();
    // The limits come from the active date session when there is one, otherwise from the general
    // session.
    const double pda = fs ? fs->PDA() : Sesion().pda;
    const double uda = fs ? fs->UDA() : Sesion().uda;
    // 1900-01-01 stands for "no neighbour found" in the comparisons below.
    const double sinFecha = VbDate::dateSerial(1900, 1, 1);
    for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext()) {
        const Variant orden = (*rs)[QStringLiteral("Orden")].Value();
        if (orden.isNull() || orden.isEmpty() || orden.toText().trimmed().isEmpty()) {
            Ask::msgBox(QStringLiteral("No es posible determinar la Fecha para el Documento ") +
                        (*rs)[QStringLiteral("TipoDocumento")].Value().toText() + QStringLiteral(": ") +
                        (*rs)[QStringLiteral("NumeroDoc")].Value().toText());
            continue;
        }
        const QString n = QString::number(orden.cLng());
        // Each side has one date limit: the previous ticket may not be earlier than pda, the next
        // not later than uda. The rows are read afresh each time, so a ticket repaired earlier in
        // this loop can serve as the previous neighbour of a later one.
        auto vecino = [&](bool anterior) -> double {
            const QString sql = anterior
                ? QStringLiteral("SELECT Fecha FROM documentossalida WHERE TipoDocumento = 'TV' AND Orden < ") + n +
                      QStringLiteral(" AND Fecha >= ") + FechaSqlLiteral(pda) + QStringLiteral(" ORDER BY Orden DESC LIMIT 1")
                : QStringLiteral("SELECT Fecha FROM documentossalida WHERE TipoDocumento = 'TV' AND Orden > ") + n +
                      QStringLiteral(" AND Fecha <= ") + FechaSqlLiteral(uda) + QStringLiteral(" ORDER BY Orden LIMIT 1");
            auto r = ed_.OpenRS(sql);
            if (!r) {
                Ask::msgBox(anterior ? QStringLiteral("No se puedo obtener Fecha Anterior")
                                     : QStringLiteral("No se puedo obtener Fecha Siguiente"));
                return sinFecha;
            }
            if (r->RecordCount() <= 0 || (*r)[0].Value().isNull()) {
                Ask::msgBox(anterior ? QStringLiteral("No se puedo obtener La fecha Anterior")
                                     : QStringLiteral("No se puedo obtener La fecha Siguiente"));
                return sinFecha;
            }
            // The time is dropped, so tickets of 09:15 and 17:40 on one day compare as equal.
            return double(VbDate::dayPart((*r)[0].Value().cDate()));
        };
        const double antes = vecino(true);
        const double despues = vecino(false);
        // Neighbours of 5 and 6 March leave the date undecided, and the row is passed over without
        // a message.
        if (antes == sinFecha || despues == sinFecha || antes != despues) continue;
        // The document and its row of the list change together; the posting has its own transaction.
        const QString id = LiteralSql((*rs)[QStringLiteral("IdDocSal")].Value().toText());
        // Told, so that a date left as it was is never taken for a repaired one.
        if (!ed_.BEGIN() ||
            !ed_.ExecuteSQL(QStringLiteral("UPDATE documentossalida SET Fecha = ") + FechaSqlLiteral(antes) +
                            QStringLiteral(" WHERE IdDocSal = ") + id) ||
            !ed_.ExecuteSQL(QStringLiteral("UPDATE docsalfechaerrada SET Fecha = ") + FechaSqlLiteral(antes) +
                            QStringLiteral(" WHERE IdDocSal = ") + id) ||
            !ed_.COMMIT()) {
            // Read before ROLLBACK, so that the text belongs to the step that failed.
            const QString error = ed_.LastErrorDesc();
            ed_.ROLLBACK();
            Ask::msgBox(QStringLiteral("No se pudo cambiar la fecha del documento ") +
                        (*rs)[QStringLiteral("TipoDocumento")].Value().toText() + QStringLiteral(": ") +
                        (*rs)[QStringLiteral("NumeroDoc")].Value().toText() + QStringLiteral("; no se hizo ningún cambio") +
                        (error.isEmpty() ? QString() : kCrLf + error));
            continue;
        }
        // The new date is already committed here, so a posting that fails does not take it back.
        ContabDocum(ed_, rs, QStringLiteral("SALIDAS"));
    }
}

}  // namespace telvar::tools
