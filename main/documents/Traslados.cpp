/*
 * Turns an exit document (TS) into its matching entry document (TE) at the destination
 * workstation, and checks that the two still agree. A row in traslados links both headers, and
 * each entry line points at its exit line through IdSal. EfectuarTraslado first runs Revisar,
 * which asks the questions and fills a Revision, and then Efectuar, which writes inside one
 * transaction that Deshacer rolls back on failure. RevisarTR only reads and sets the texts in
 * panel_. What comes from the window and its session is reached through h_. The last two commands
 * work over all the transfers in the database rather than the current one.
 */
#include "Traslados.h"

#include <QCoreApplication>

#include "Ask.h"
#include "DlgPersonal.h"
#include "FormatoNumeracion.h"
#include "GeneralPRG.h"
#include "GuardarDocumento.h"
#include "SqlText.h"
#include "TsrADO.h"
#include "cScriptSQL.h"
#include "cSentencia.h"

namespace telvar::documents {

namespace {
const QString kCRLF = QStringLiteral("\r\n");

// Text values joined into the SQL of these methods pass through here, while integers are appended
// as plain digits. Keep to that when adding a statement, or a quote inside a value would break it.
QString Lit(const QString& v) { return ado::sqlLiteral(v); }

// Callers that must also refuse blank text test toText() themselves after this.
bool Nulo(const Variant& v) { return v.isNull() || v.isEmpty(); }

}  // namespace

// Reads from the row the header recordset stands on and does not check that there is one, so the
// header has to be positioned first. Without a recordset the result is a default Variant.
Variant Traslados::Columna(const QString& nombre) const {
    ado::RecordsetPtr rs = h_.Encabezado ? h_.Encabezado() : nullptr;
    if (!rs) return Variant();
    return (*rs)[nombre].Value();
}

// IdPuesto is a number, so the quote argument is empty here, where lookups by text key pass an
// apostrophe. The last argument is the fallback, so an unknown workstation reads as an empty name.
QString Traslados::NombrePuesto(int idPuesto) const {
    return h_.ED->ObtenerDato(QStringLiteral("puestos"), QStringLiteral("IdPuesto"), QString::number(idPuesto),
                              QStringLiteral("Nombre"), QString(), QString());
}

// Resolves the destination in two steps: by IdTercero in the view, then by Nombre in puestos with
// "1" as fallback. A destination found in neither place therefore ends as workstation 1.
// PuedeCrear does its own lookup with 255 as fallback and refuses, so no entry document is created
// on the strength of this default.
int Traslados::PuestoDestino(const QString& destino) const {
    // An assembler's workstation is not named after it: the view knows both kinds.
    QString id = h_.ED->ObtenerDato(QStringLiteral("v_puestos_te"), QStringLiteral("IdTercero"), destino,
                                    QStringLiteral("IdPuesto"), QStringLiteral("'"), QString());
    if (id.trimmed().isEmpty())
        id = h_.ED->ObtenerDato(QStringLiteral("puestos"), QStringLiteral("Nombre"), destino, QStringLiteral("IdPuesto"),
                                QStringLiteral("'"), QStringLiteral("1"));
    // A key that is not a whole number also falls back to workstation 1.
    bool ok = false;
    const int n = id.trimmed().toInt(&ok);
    return ok ? n : 1;
}

// The mode is compared without regard to case, and only "EFECTUAR" goes on to Efectuar. Another
// mode stops after the review, which sets the panel but may also correct or delete the row in
// traslados.
void Traslados::EfectuarTraslado(QString modo) {
    modo = modo.toUpper();
    const bool efectuar = modo == QStringLiteral("EFECTUAR");
    Revision r;
    // A false from Revisar means either that a problem was found or that nothing is left to do;
    // the panel or a message has the difference.
    if (!Revisar(efectuar, r) || !efectuar) return;
    if (!Efectuar(r)) {
        // Efectuar can fail before or after its BEGIN; Deshacer copes with both because it rolls
        // back only when a transaction is open.
        Deshacer();
        return;
    }
    panel_.Caption = QStringLiteral("Traslado Efectuado");
    panel_.Estado = QStringLiteral("Traslado Ok");
}

// Compares the current exit document with its entry side and records in r what Efectuar has to do:
// crear for a missing entry document, mover for one at the wrong workstation, vaciar for entry
// lines with no exit lines. True is returned only when efectuar is set and there is work left. The
// statements it runs on traslados take place before Efectuar opens its transaction, so a later
// rollback there does not undo them.
bool Traslados::Revisar(bool efectuar, Revision& r) {
    dbaccess::TsrADO& ed = *h_.ED;
    ado::RecordsetPtr rs = h_.Encabezado ? h_.Encabezado() : nullptr;
    // Being at the end and at the beginning at once is how an empty recordset shows itself.
    if (!rs || (rs->isEOF() && rs->isBOF())) return false;
    const Variant destino = Columna(QStringLiteral("Destino"));
    // Only null is stopped here. Blank text passes, and PuedeCrear refuses it if an entry document
    // has to be created.
    if (destino.isNull()) {
        Ask::msgBox(QStringLiteral("Este Traslado no tiene un Puesto como DESTINO Asignado"));
        return false;
    }
    r.sal = Columna(QStringLiteral("IdDocSal")).toText();
    const QString& sal = r.sal;
    // Cleared before the queries, so that an early return does not leave the workstations and
    // number of another transfer on the panel.
    panel_.PtoEnt.clear();
    panel_.PtoSal.clear();
    panel_.NumTE.clear();

    // The LEFT JOIN keeps the link row even when its entry document no longer exists; PuestoTE,
    // TipoDocumento and NumeroDoc then come back null, which the code below allows for.
    auto vinculo = ed.OpenRS(QStringLiteral("SELECT t.IdTraslado, t.IdDocEnt, t.IdDocSal, t.IdPuestoSal, t.IdPuestoEnt, "
                                            "d.Puesto AS PuestoTE, d.TipoDocumento, d.NumeroDoc ") +
                             kCRLF + QStringLiteral("FROM traslados t LEFT JOIN documentosentrada d ON t.IdDocEnt = d.IdDocEnt "
                                                    "WHERE IdDocSal = ") +
                             Lit(sal) + QStringLiteral(";"));
    if (!vinculo || vinculo->State() != ado::adStateOpen) {
        Ask::msgBox(QStringLiteral("No se pudo abrir el DataSet de Traslados"));
        return false;
    }
    // No link row means the transfer has not been carried out yet, so the entry document must be
    // created from scratch.
    if (vinculo->isEOF()) {
        panel_.Caption = QStringLiteral("Efectuar Traslado");
        r.crear = true;
        return efectuar;
    }
    // A link without an entry document is of no use: it is deleted, in review mode as well, and
    // the transfer is then treated as never carried out. EscribirTE writes a complete link row
    // later.
    if ((*vinculo)["IdDocEnt"].Value().isNull()) {
        ed.ExecuteSQL(QStringLiteral("DELETE FROM traslados WHERE IdDocSal = ") + Lit(sal) + QStringLiteral(";"));
        panel_.Caption = QStringLiteral("Efectuar Traslado");
        panel_.Estado = QStringLiteral("Inconsistencia");
        r.crear = true;
        return efectuar;
    }

    r.ent = (*vinculo)["IdDocEnt"].Value().toText();
    const QString& ent = r.ent;
    // Only whether this set is empty matters below; the differences themselves are found by the
    // comparison query.
    auto lineasEnt = ed.OpenRS(QStringLiteral("SELECT CodProducto, Cant, ValorUnit, IdEntrada, DocRelacionado, IdSal ") +
                               QStringLiteral("FROM itemsentradas WHERE itemsentradas.DocRelacionado = ") + Lit(ent) +
                               QStringLiteral(" ORDER BY IdEntrada;"));
    if (!lineasEnt) {
        Ask::msgBox(QStringLiteral("No se puedo abrir el DataSet de Traslados de Entrada"));
        return false;
    }
    ado::RecordsetPtr lineas = h_.Lineas ? h_.Lineas() : nullptr;
    const bool haySal = lineas && lineas->RecordCount() > 0;
    const bool hayEnt = !lineasEnt->isEOF();
    // Kept in the Revision because Efectuar needs it to move the entry document.
    const int ptoDestino = PuestoDestino(destino.toText());
    r.ptoDestino = ptoDestino;
    const int ptoSal = Columna(QStringLiteral("Puesto")).cLng();
    const Variant pte = (*vinculo)["PuestoTE"].Value();
    // An entry document that is missing or has no workstation gets -1, so it is treated as
    // standing at the wrong place.
    const int ptoEnt = pte.isNull() ? -1 : pte.cLng();

    // The link row names the workstations the transfer goes between.
    const Variant vEnt = (*vinculo)["IdPuestoEnt"].Value();
    const Variant vSal = (*vinculo)["IdPuestoSal"].Value();
    if (vEnt.isNull() || vEnt.cLng() != ptoDestino || vSal.isNull() || vSal.cLng() != h_.PuestoActivo)
        ed.ExecuteSQL(QStringLiteral("UPDATE traslados SET IdPuestoEnt = %1, IdPuestoSal = %2 WHERE IdTraslado = %3;")
                          .arg(ptoDestino)
                          .arg(ptoSal)
                          .arg((*vinculo)["IdTraslado"].Value().cLng()));

    // In review mode the wrong workstation is reported and the lines are not compared at all. When
    // carrying out, the user decides whether to move the entry document.
    if (ptoEnt != ptoDestino) {
        if (!efectuar) {
            panel_.Caption = QStringLiteral("Arreglar Traslado");
            panel_.Estado = QStringLiteral("Puesto Destino Errado");
            return false;
        }
        // Asked before the carry-out takes its locks.
        r.mover = Ask::msgBox(QStringLiteral("EL traslado de Entrada esta en el Puesto: ") + NombrePuesto(ptoEnt) +
                                  QStringLiteral("\r¿Desea moverlo para ") + destino.toText() + QStringLiteral("?"),
                              vbYesNo, QStringLiteral("Advertencia")) == vbYes;
    }

    panel_.PtoSal = NombrePuesto(ptoSal);
    panel_.PtoEnt = NombrePuesto(ptoDestino);
    const Variant numero = (*vinculo)["NumeroDoc"].Value();
    // Reads like "TE. 125", or stays empty when the entry document has no number.
    panel_.NumTE =
        numero.isNull() ? QString() : (*vinculo)["TipoDocumento"].Value().toText() + QStringLiteral(". ") + numero.toText();

    // Exit lines count as positive and entry lines as negative, grouped by exit line key and
    // product, so only groups that do not cancel out remain. An exit of 10 received as 8 gives 2;
    // a line received twice gives 10 - 20 = -10; a changed product gives two rows, 10 and -10.
    // Entry lines with a null IdSal fall into a group of their own. ValorUnit is selected but
    // takes no part in the difference, so a price that differs does not show up here.
    const QString comparar =
        QStringLiteral("SELECT * FROM ( ") + kCRLF + QStringLiteral("    SELECT ID, CodProducto, SUM(Sal-Ent) Dif FROM ") + kCRLF +
        QStringLiteral("    ( ") + kCRLF +
        QStringLiteral("        (SELECT IdSalida ID, CodProducto, Cant Sal, 0 Ent, ValorUnit FROM itemssalidas WHERE "
                       "DocRelacionado = ") +
        Lit(sal) + QStringLiteral(") ") + kCRLF + QStringLiteral("        UNION ALL ") + kCRLF +
        QStringLiteral("        (SELECT IdSal ID, CodProducto, 0 Sal, Cant Ent  , ValorUnit FROM itemsentradas WHERE "
                       "DocRelacionado = ") +
        Lit(ent) + QStringLiteral(") ") + kCRLF + QStringLiteral("    ) tr GROUP BY ID, CodProducto ") + kCRLF +
        QStringLiteral(")trd WHERE ABS(Dif) > 0 ") + kCRLF;
    auto dif = ed.OpenRS(comparar);
    if (!dif) {
        Ask::msgBox(QStringLiteral("Ocurrio un Error Abriendo el DataSet para Comparar Traslados"));
        return false;
    }
    // No rows left over means that quantities and products agree on both sides.
    if (dif->isEOF()) {
        panel_.Caption = QStringLiteral("Traslado Efectuado");
        panel_.Estado = QStringLiteral("Traslado OK");
        // Lines that agree leave only the move the user accepted.
        return efectuar && r.mover;
    }
    // The three cases lead to different work in Efectuar. With lines on both sides, Reparar
    // corrects them and CopiarFaltantes adds what is missing; with exit lines only,
    // CopiarFaltantes fills the existing entry document; with entry lines only, they are to be
    // deleted.
    if (haySal && hayEnt) {
        panel_.Caption = QStringLiteral("Arreglar Traslado");
        panel_.Estado = QStringLiteral("Items Errados");
    } else if (haySal) {
        // An empty entry transfer is filled; a second one would leave it behind.
        panel_.Caption = QStringLiteral("Efectuar Traslado");
    } else if (hayEnt) {
        panel_.Caption = QStringLiteral("Arreglar Traslado");
        panel_.Estado = QStringLiteral("Items Errados");
        r.vaciar = true;
    }
    return efectuar;
}

// The carry-out: the exit header is held for the whole run, so a second carry-out of the same
// transfer waits and then finds the entry side this one made.
bool Traslados::Efectuar(Revision& r) {
    // Every false return after BEGIN leaves the transaction as it is, and the caller has to run
    // Deshacer.
    dbaccess::TsrADO& ed = *h_.ED;
    const QString noSePudo = QStringLiteral("No se puedo generar el Documento TE, Intente de nuevo");
    // Filled by puedeCrear and read by EscribirTE, so they hold usable values only on the path
    // that creates the entry document.
    QString tercero;
    int ptoSal = 0, ptoDestino = 0;
    // Puesto is tested for null before PuedeCrear converts it to a number. PuedeCrear tells the
    // precise reason itself, and the general message follows it.
    auto puedeCrear = [&] {
        if (Columna(QStringLiteral("Puesto")).isNull()) {
            Ask::msgBox(QStringLiteral("El campo DESTINO esta en blanco.\r.\rEste campo es obligatorio, Corrija el problema "
                                       "y repita el proceso"),
                        vbCritical, QStringLiteral("Advertencia"));
            return false;
        }
        if (PuedeCrear(tercero, ptoSal, ptoDestino)) return true;
        Ask::msgBox(noSePudo);
        return false;
    };
    // Checked before BEGIN so that the message boxes do not wait on the user while rows are
    // locked.
    if (r.crear && !puedeCrear()) return false;
    if (!ed.BEGIN()) return false;
    // FOR UPDATE keeps the exit header's row locked until COMMIT or ROLLBACK. The link has to be
    // read after this lock and not before, or two runs could both find no entry document and each
    // create one.
    auto cabeza = ed.OpenRS(QStringLiteral("SELECT IdDocSal FROM documentossalida WHERE IdDocSal = ") + Lit(r.sal) +
                            QStringLiteral(" FOR UPDATE;"));
    // An exit header that has vanished leaves this null and ends in the same message as a failed
    // query. A link with a null IdDocEnt is filtered out and so counts as no link.
    auto vinculo = cabeza && !cabeza->isEOF()
                       ? ed.OpenRS(QStringLiteral("SELECT IdDocEnt FROM traslados WHERE IdDocSal = ") + Lit(r.sal) +
                                   QStringLiteral(" AND IdDocEnt IS NOT NULL FOR UPDATE;"))
                       : nullptr;
    if (!vinculo) {
        Ask::msgBox(QStringLiteral("No se pudo efectuar el Traslado, Intente de nuevo"));
        return false;
    }
    // An empty text stands for no link, the same as r.ent when the review found none, so an
    // unchanged situation compares equal and the Revision is kept.
    const QString actual = vinculo->isEOF() ? QString() : (*vinculo)["IdDocEnt"].Value().toText();
    if (actual != r.ent) {
        // Another carry-out changed the link since the review: its entry transfer is the one.
        const bool crear = actual.isEmpty();
        // The decisions to move or empty were taken for a different entry document, so both are
        // reset to false. If the review found no link and one exists now, crear becomes false and
        // that document is repaired instead of a second one being made.
        r = Revision{r.sal, actual, crear, false, false, r.ptoDestino};
        // Needed here because the review expected an existing entry document, so the checks for
        // creating one have not been run yet.
        if (crear && !puedeCrear()) return false;
    }
    if (r.crear) {
        QString nuevo;
        if (!EscribirTE(tercero, ptoSal, ptoDestino, nuevo)) {
            Ask::msgBox(noSePudo);
            return false;
        }
        // From here a new document goes the same way as an existing one: it has no lines, so
        // CopiarFaltantes copies all the exit lines into it, and there is nothing for Reparar to
        // do.
        r.ent = nuevo;
    } else {
        // Only the header changes here; the workstations in the link row were already brought up
        // to date by Revisar.
        if (r.mover && !ed.ExecuteSQL(QStringLiteral("UPDATE documentosentrada SET Puesto = ") + QString::number(r.ptoDestino) +
                                      QStringLiteral(" WHERE IdDocEnt = ") + Lit(r.ent) + QStringLiteral(";"))) {
            Ask::msgBox(QStringLiteral("No se pudo efectuar el Traslado, Intente de nuevo"));
            return false;
        }
        if (r.vaciar && !ed.ExecuteSQL(QStringLiteral("DELETE FROM itemsentradas WHERE DocRelacionado = ") + Lit(r.ent))) {
            Ask::msgBox(QStringLiteral("Este TS no tiene Items pero el TE si, y no se pudieron Eliminar"));
            panel_.Caption = QStringLiteral("Arreglar Traslado");
            panel_.Estado = QStringLiteral("Items Errados");
            return false;
        }
        // Must come before CopiarFaltantes, because it removes entry lines whose exit lines then
        // have to be copied again.
        if (!Reparar(r.sal, r.ent)) return false;
    }
    if (!CopiarFaltantes(r.sal, r.ent)) return false;
    if (!ed.COMMIT()) {
        Ask::msgBox(QStringLiteral("No se pudo efectuar el Traslado, Intente de nuevo"));
        return false;
    }
    return true;
}

// May be called when nothing is open or after an earlier rollback, as CmdAsociarTR does through
// its guard; it then does nothing.
void Traslados::Deshacer() {
    if (h_.ED->TransaccionIniciada()) h_.ED->ROLLBACK();
}

// An existing entry transfer made to agree with its exit lines; a failing statement is told and
// undoes the carry-out.
bool Traslados::Reparar(const QString& sal, const QString& ent) {
    // Works in three steps: linked lines take the values of their exit lines, orphans go, and
    // lines that share an exit line go. What is missing afterwards is left to CopiarFaltantes.
    dbaccess::TsrADO& ed = *h_.ED;
    // Rows are matched by IdSal and the exit document alone, so product, quantity and price are
    // overwritten on the entry lines linked to this exit, with the exit side as the one that
    // counts.
    if (!ed.ExecuteSQL(QStringLiteral("UPDATE itemsentradas e JOIN itemssalidas s SET ") + kCRLF +
                       QStringLiteral("e.CodProducto = s.CodProducto, e.Cant = s.Cant, e.ValorUnit = s.ValorUnit ") + kCRLF +
                       QStringLiteral("WHERE (e.IdSal = s.IdSalida) AND (s.DocRelacionado = ") + Lit(sal) +
                       QStringLiteral(")"))) {
        Ask::msgBox(QStringLiteral("No se pudieron actualizar Items de Entradas.\r\nConsulte a Soporte Tecnico"));
        return false;
    }
    // A line without its exit line's key is an orphan too: it would never compare equal.
    if (!ed.ExecuteSQL(QStringLiteral("DELETE FROM itemsentradas WHERE DocRelacionado = ") + Lit(ent) +
                       QStringLiteral(" AND (IdSal IS NULL OR IdSal NOT IN ") + kCRLF +
                       QStringLiteral("(SELECT IdSalida FROM itemssalidas WHERE DocRelacionado = ") + Lit(sal) +
                       QStringLiteral("))"))) {
        Ask::msgBox(QStringLiteral("No se pudieron eliminar Items Huerfanos en Entradas.\r\nConsulte a Soporte Tecnico"));
        return false;
    }
    // When several entry lines point at one exit line, all of them are deleted, not all but one:
    // two entries for the same exit line leave none, and CopiarFaltantes then inserts a single
    // fresh one. The grouping sits in an inner derived table because MySQL does not let a DELETE
    // select directly from the table it is deleting from.
    if (!ed.ExecuteSQL(QStringLiteral("DELETE FROM itemsentradas WHERE IdSal IN ") + kCRLF + QStringLiteral("( ") + kCRLF +
                       QStringLiteral("    SELECT IdSal FROM ") + kCRLF + QStringLiteral("    ( ") + kCRLF +
                       QStringLiteral("        SELECT IdSal, COUNT(IdSal) Items  FROM itemsentradas ") + kCRLF +
                       QStringLiteral("        WHERE DocRelacionado = ") + Lit(ent) + QStringLiteral(" GROUP BY IdSal ") +
                       kCRLF + QStringLiteral("    ) i WHERE Items > 1 ") + kCRLF + QStringLiteral(") "))) {
        Ask::msgBox(QStringLiteral("No se pudieron eliminar Items Duplicados en Entradas. Si el traslado queda Ok no haga "
                                   "caso a este aviso.\r\nPosible Error"));
        return false;
    }
    return true;
}

// The exit lines that no entry line receives yet, each added to the entry transfer with its
// link to the exit line.
bool Traslados::CopiarFaltantes(const QString& sal, const QString& ent) {
    dbaccess::TsrADO& ed = *h_.ED;
    const QString fallo = QStringLiteral("No se pudieron agregar Items a Entradas.\r\nConsulte a Soporte Tecnico");
    // The IS NOT NULL inside the subquery is essential: with one null in the list, NOT IN is never
    // true and no missing line would be found.
    auto faltan = ed.OpenRS(QStringLiteral("SELECT * from itemssalidas WHERE DocRelacionado = ") + Lit(sal) +
                            QStringLiteral(" AND IdSalida NOT IN ") + kCRLF +
                            QStringLiteral("(SELECT IdSal FROM itemsentradas WHERE DocRelacionado = ") + Lit(ent) +
                            QStringLiteral(" AND IdSal IS NOT NULL) ORDER BY IdSalida"));
    if (!faltan) {
        Ask::msgBox(fallo);
        return false;
    }
    for (; !faltan->isEOF(); faltan->MoveNext()) {
        // A consecutive of 0 means that none could be obtained, and it ends the copy. The line key
        // is the entry document's key, a hyphen and the number: document A12 with 57 gives A12-57.
        // CmdAsociarTR relies on this form to get the number back.
        const int n = ed.TablaConsec(QStringLiteral("itemsentradas"));
        const QString id = ent + QStringLiteral("-") + QString::number(n);
        // Product, quantity and price are copied inside the database by INSERT ... SELECT, so they
        // are not turned into text and back on the way.
        if (n == 0 ||
            !ed.ExecuteSQL(QStringLiteral("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, CodProducto, Cant, ValorUnit, "
                                          "IdSal) SELECT ") +
                           Lit(id) + QStringLiteral(", ") + Lit(ent) +
                           QStringLiteral(", CodProducto, Cant, ValorUnit, IdSalida FROM itemssalidas WHERE IdSalida = ") +
                           Lit((*faltan)["IdSalida"].Value().toText()) + QStringLiteral(";"))) {
            Ask::msgBox(fallo);
            return false;
        }
    }
    return true;
}

// Runs the checks for creating an entry document without writing anything, telling the user the
// reason for each refusal. The three output values may be used only when it returns true, since
// the workstations can already be set when a later check fails.
bool Traslados::PuedeCrear(QString& tercero, int& ptoSal, int& ptoDestino) {
    dbaccess::TsrADO& ed = *h_.ED;
    ado::RecordsetPtr lineas = h_.Lineas ? h_.Lineas() : nullptr;
    if (!lineas || lineas->RecordCount() < 1) {
        Ask::msgBox(QStringLiteral("El documento esta vacio"));
        return false;
    }
    const Variant vDestino = Columna(QStringLiteral("Destino"));
    if (Nulo(vDestino) || vDestino.toText().isEmpty()) {
        Ask::msgBox(QStringLiteral("Debe especificar el Puesto Destino"));
        return false;
    }
    const QString destino = vDestino.toText();
    // Text made only of spaces gets past the previous test and is refused here with its own
    // message.
    if (destino.trimmed().isEmpty()) {
        Ask::msgBox(QStringLiteral("El tercero especificado para este Documento no es válido"));
        return false;
    }
    // The fallback "0" makes a third party that is not found look like one of type 0, and both are
    // refused together with a blank type.
    const QString tipo = ed.ObtenerDato(QStringLiteral("terceros"), QStringLiteral("IdTercero"), destino,
                                        QStringLiteral("TipoTercero"), QStringLiteral("'"), QStringLiteral("0"))
                             .trimmed();
    if (tipo == QStringLiteral("0") || tipo.isEmpty()) {
        Ask::msgBox(QStringLiteral("El tercero especificado para el campo [Pto. Destino] debe ser de Tipo 4 o 7"));
        return false;
    }
    ptoSal = Columna(QStringLiteral("Puesto")).cLng();
    // Here 255 stands for no workstation found, which means a real workstation with that number
    // could not be used as a destination. The refusal keeps the entry document from being created
    // at a default place.
    ptoDestino = ed.ObtenerDato(QStringLiteral("v_puestos_te"), QStringLiteral("IdTercero"), destino,
                                QStringLiteral("IdPuesto"), QStringLiteral("'"), QStringLiteral("255"))
                     .toInt();
    if (ptoDestino == 255) {
        Ask::msgBox(QStringLiteral("Hay un error en la configuración del tercero\r\nEs probable que este tercero sea un "
                                   "ensamblador pero no tenga una bodega asignada"));
        return false;
    }
    // A transfer can only be carried out from the workstation its exit document belongs to.
    if (ptoSal != h_.PuestoActivo) {
        Ask::msgBox(QStringLiteral("No se puede Efectuar este traslado en este momento, porque pertenece a la bodega [") +
                    NombrePuesto(ptoSal) + QStringLiteral("] y usted esta en la bodega [") + h_.NombrePuestoActivo +
                    QStringLiteral("]"));
        return false;
    }
    // For type 4 the entry document is booked under the name of the active workstation; for the
    // other accepted types, under the destination itself.
    tercero = tipo == QStringLiteral("4") ? h_.NombrePuestoActivo : destino;
    return true;
}

// Creates the entry header and its link but no lines. It joins a transaction that is already open
// and leaves COMMIT and ROLLBACK to whoever opened it; otherwise it opens and closes its own.
// IdDocEnt is changed only on success.
bool Traslados::fCrearEncTE(QString& IdDocEnt) {
    QString tercero;
    int ptoSal = 0, ptoDestino = 0;
    if (!PuedeCrear(tercero, ptoSal, ptoDestino)) return false;
    dbaccess::TsrADO& ed = *h_.ED;
    const bool propia = !ed.TransaccionIniciada();
    if (propia && !ed.BEGIN()) return false;
    QString nuevo;
    // COMMIT is tried only for a transaction opened here and only after the writing succeeded; if
    // either fails, only that own transaction is rolled back.
    if (!EscribirTE(tercero, ptoSal, ptoDestino, nuevo) || (propia && !ed.COMMIT())) {
        if (propia) Deshacer();
        return false;
    }
    IdDocEnt = nuevo;
    return true;
}

// Inside the open transaction: the registry row, the numbered header and the link. A failure
// has been told and may have ended the transaction.
bool Traslados::EscribirTE(const QString& tercero, int ptoSal, int ptoDestino, QString& IdDocEnt) {
    dbaccess::TsrADO& ed = *h_.ED;
    // Without the numbering service no document can be written, and this case returns without a
    // message.
    if (!h_.Numeracion) return false;
    // Two separate consecutives are used: this one forms the document's key and its place in the
    // registry, while the one taken from documentosentrada further down goes into the header's
    // Orden.
    const int orden = ed.TablaConsec(QStringLiteral("documentos"));
    if (orden == 0) {
        Ask::msgBox(QStringLiteral("No se pudo crear el Encabezado del Documento, \rConsulte a Soporte Tecnico"));
        return false;
    }
    const QString nuevo = dbaccess::FormatoNumeracion::IdRegistro(h_.PrefijoId, orden);
    const int ordenEnt = ed.TablaConsec(QStringLiteral("documentosentrada"));

    // The statements are only collected here, in the order registry row, header, link; nothing is
    // written until NumerarEnTransaccion receives the script.
    scripts::cScriptSQL vSQL;
    vSQL.Add(ed.SentenciaNuevoDoc(nuevo, QStringLiteral("documentosentrada"), orden, tercero));
    // {NUMDOC} stays open in the text because the document number is not known yet when the
    // statement is built; setParametros declares it for the numbering.
    vSQL.Add(QStringLiteral("INSERT INTO documentosentrada (TipoDocumento, NumeroDoc, Fecha, CodTercero, FormaPago, Mes, "
                            "Puesto, IdDocEnt, Orden, Sincronizado, IdPeriodo) ") +
             QStringLiteral("VALUES ('TE', {NUMDOC}, ") + Lit(GeneralPRG::FechaSQL(h_.FechaProg)) + QStringLiteral(", ") +
             Lit(tercero) + QStringLiteral(", 1, ") + Lit(h_.Mes) + QStringLiteral(", ") + QString::number(ptoDestino) +
             QStringLiteral(", ") + Lit(nuevo) + QStringLiteral(", ") + QString::number(ordenEnt) + QStringLiteral(", 0, ") +
             Lit(h_.Periodo) + QStringLiteral(");"))
        ->setParametros(QStringLiteral("NUMDOC|1"));
    // REPLACE removes a row that clashes on a unique key before inserting, where a plain INSERT
    // would fail.
    vSQL.Add(QStringLiteral("REPLACE INTO traslados (IdDocEnt, IdDocSal, IdPuestoEnt, IdPuestoSal) VALUES (") + Lit(nuevo) +
             QStringLiteral(", ") + Lit(Columna(QStringLiteral("IdDocSal")).toText()) + QStringLiteral(", ") +
             QString::number(ptoDestino) + QStringLiteral(", ") + QString::number(ptoSal) + QStringLiteral(");"));
    QString texto;
    // The number is asked for type TE at the destination workstation, not at the one the goods
    // leave. On failure IdDocEnt and the panel stay untouched.
    if (!h_.Numeracion->NumerarEnTransaccion(vSQL, QStringLiteral("TE"), ptoDestino, texto)) return false;
    IdDocEnt = nuevo;
    panel_.PtoSal = NombrePuesto(ptoSal);
    panel_.PtoEnt = ed.ObtenerDato(QStringLiteral("v_puestos_te"), QStringLiteral("IdPuesto"), QString::number(ptoDestino),
                                   QStringLiteral("Nombre"), QString(), QString());
    // The numbering answers with name=value entries separated by ¬. From an entry NUMDOC=125 the
    // panel gets 125; the name is matched without regard to case, and an entry with no equals sign
    // is passed over.
    for (const QString& entrada : texto.split(QStringLiteral("¬"))) {
        if (entrada.trimmed().left(6).compare(QStringLiteral("NUMDOC"), Qt::CaseInsensitive) != 0) continue;
        const int igual = entrada.indexOf(u'=');
        if (igual < 0) continue;
        panel_.NumTE = entrada.mid(igual + 1);
        break;
    }
    return true;
}

// Sets the panel for the current transfer without changing data, and stops at the first thing that
// does not agree. A branch that sets only Caption leaves the previous Estado standing.
void Traslados::RevisarTR() {
    dbaccess::TsrADO& ed = *h_.ED;
    ado::RecordsetPtr rs = h_.Encabezado ? h_.Encabezado() : nullptr;
    // Stricter than the test in Revisar: it also stops when the recordset has rows but is not
    // standing on one.
    if (!rs || rs->isEOF() || rs->isBOF()) return;
    auto vinculo = ed.OpenRS(QStringLiteral("SELECT traslados.IdTraslado, traslados.IdDocEnt, traslados.IdDocSal, "
                                            "traslados.IdPuestoSal, traslados.IdPuestoEnt, documentosentrada.TipoDocumento, "
                                            "documentosentrada.NumeroDoc FROM traslados LEFT JOIN documentosentrada ON "
                                            "traslados.IdDocEnt = documentosentrada.IdDocEnt WHERE IdDocSal = ") +
                             Lit(Columna(QStringLiteral("IdDocSal")).toText()) + QStringLiteral(";"));
    if (!vinculo) {
        Ask::msgBox(QStringLiteral("Ocurrió un error accediendo a la tabla << traslados >>"));
        return;
    }
    if (vinculo->isEOF()) {
        panel_.Caption = QStringLiteral("Efectuar Traslado");
        return;
    }
    panel_.PtoSal.clear();
    panel_.PtoEnt.clear();
    panel_.NumTE.clear();
    const Variant vSal = (*vinculo)["IdPuestoSal"].Value();
    const Variant vEnt = (*vinculo)["IdPuestoEnt"].Value();
    if (!vSal.isNull()) panel_.PtoSal = NombrePuesto(vSal.cLng());
    if (!vEnt.isNull()) panel_.PtoEnt = NombrePuesto(vEnt.cLng());
    const Variant numero = (*vinculo)["NumeroDoc"].Value();
    if (!numero.isNull())
        panel_.NumTE = (*vinculo)["TipoDocumento"].Value().toText() + QStringLiteral(". ") + numero.toText();
    const Variant ent = (*vinculo)["IdDocEnt"].Value();
    // A link without an entry document is only reported here; Revisar is the one that deletes it.
    if (ent.isNull()) {
        panel_.Caption = QStringLiteral("Arreglar Traslado");
        return;
    }
    const int ptoDestino = PuestoDestino(Columna(QStringLiteral("Destino")).toText());
    // A null workstation in the link is not counted as a mismatch here, while Revisar treats it as
    // one and fills it in.
    if ((!vEnt.isNull() && vEnt.cLng() != ptoDestino) || (!vSal.isNull() && vSal.cLng() != h_.PuestoActivo)) {
        panel_.Caption = QStringLiteral("Inconsistencia...");
        return;
    }
    auto lineasEnt = ed.OpenRS(QStringLiteral("SELECT CodProducto, Cant, ValorUnit, IdEntrada, DocRelacionado FROM itemsentradas "
                                              "WHERE itemsentradas.DocRelacionado = ") +
                               Lit(ent.toText()) + QStringLiteral(" ORDER BY IdEntrada;"));
    if (!lineasEnt) {
        Ask::msgBox(QStringLiteral("Ocurrio un error accediendo a la tabla << itemsentradas >>"));
        return;
    }
    ado::RecordsetPtr lineas = h_.Lineas ? h_.Lineas() : nullptr;
    const int nSal = lineas ? lineas->RecordCount() : 0;
    // An entry document without lines is a fault only if the exit has some; when both are empty
    // the method leaves without setting Caption or Estado.
    if (lineasEnt->isEOF()) {
        if (nSal < 1) return;
        panel_.Caption = QStringLiteral("Arreglar Traslado");
        panel_.Estado = QStringLiteral("TE sin Items");
        return;
    }
    // Equal counts are needed for the pairing below. Since the entry side has lines at this point,
    // a missing recordset of exit lines, counted as 0, also ends here and the Clone is not
    // reached.
    if (nSal != lineasEnt->RecordCount()) {
        panel_.Caption = QStringLiteral("Arregalr Traslado");
        return;
    }
    // Paired by position, on a copy so the window's lines keep their place.
    ado::RecordsetPtr sal = lineas->Clone();
    sal->MoveFirst();
    lineasEnt->MoveFirst();
    for (; !sal->isEOF() && !lineasEnt->isEOF(); sal->MoveNext(), lineasEnt->MoveNext()) {
        // Unlike the comparison in Revisar, this one includes ValorUnit and ignores IdSal. Lines
        // that are properly linked but stand in a different order are therefore reported as wrong.
        const bool igual = (*sal)["CodProducto"].Value().toText() == (*lineasEnt)["CodProducto"].Value().toText() &&
                           (*sal)["Cant"].Value().cDbl() == (*lineasEnt)["Cant"].Value().cDbl() &&
                           (*sal)["ValorUnit"].Value().cDbl() == (*lineasEnt)["ValorUnit"].Value().cDbl();
        if (!igual) {
            panel_.Caption = QStringLiteral("Arreglar Traslado");
            panel_.Estado = QStringLiteral("Items Errados");
            return;
        }
    }
    panel_.Caption = QStringLiteral("Traslado Efectuado");
    panel_.Estado = QStringLiteral("Traslado OK");
}

namespace {
// One check of the year's review: its section, its error, and how a row reads.
struct Chequeo {
    // Title written once above the rows of this check, and only if there are any.
    const char* encabezado;
    // Shown when the query cannot be opened.
    const char* error;
    const char* prefijo;  // "TE No. " or "TS No. "
    const char* numero;   // the number's column
    const char* cola;     // after the workstation; "Items" adds the count
    // The lines of one query, joined with line breaks just before it is run.
    QStringList sql;
};

// For number 125 with no date, workstation 3 and four lines, it gives "TE No. 125 (Fecha:  )
// (Puesto: 3 )  (Items 4 )". The Items column is read only when cola asks for it, because not
// every query returns one.
QString FilaInforme(ado::Recordset& rs, const Chequeo& c) {
    const Variant fecha = rs["Fecha"].Value();
    const Variant puesto = rs["Puesto"].Value();
    const QString cola = QString::fromLatin1(c.cola);
    return QString::fromLatin1(c.prefijo) + rs[QString::fromLatin1(c.numero)].Value().toText() + QStringLiteral(" (Fecha: ") +
           (fecha.isNull() ? QString() : fecha.toText()) + QStringLiteral(" )  (Puesto: ") +
           (puesto.isNull() ? QStringLiteral(" No Tiene ") : puesto.toText()) + QStringLiteral(" )") +
           (cola == QStringLiteral("Items") ? QStringLiteral("  (Items ") + rs["Items"].Value().toText() + QStringLiteral(" )")
                                            : cola);
}
}  // namespace

// Builds one text from the checks that find something, and returns it empty when none does. The
// queries have no date filter, so the report covers whatever the connected database holds.
QString Traslados::InformeTraslados() {
    dbaccess::TsrADO& ed = *h_.ED;
    // The checks look, in order, for entry lines without an exit line, exit lines that no entry
    // line receives, entry documents without a link to an exit, and exit lines received more than
    // once. In the first two, Items counts only the lines at fault: an entry document of five
    // lines with two orphans shows 2. In the last, COUNT(IdSal) ignores nulls, so unlinked lines
    // are not taken for duplicates.
    const Chequeo chequeos[] = {
        {"Traslados Huerfanos: ", "Error Abriendo el DataSet de Traslados Huerfanos", "TE No. ", "TE", "Items",
         {QStringLiteral("SELECT de.IdDocEnt IdDoc, NumeroDoc TE, Fecha, Puesto, COUNT(IdEntrada)Items FROM "),
          QStringLiteral("(SELECT IdDocEnt, NumeroDoc, Fecha, Puesto, IdEntrada, IdSal FROM documentosentrada d JOIN "
                         "itemsentradas i ON IdDocEnt = DocRelacionado WHERE TipoDocumento = 'TE') de "),
          QStringLiteral("LEFT JOIN "),
          QStringLiteral("(SELECT IdSalida FROM documentossalida d JOIN itemssalidas i ON IdDocSal = DocRelacionado WHERE "
                         "TipoDocumento = 'TS') ds "),
          QStringLiteral("ON de.IdSal = ds.IdSalida WHERE ISNULL(IdSalida) GROUP BY idDocEnt ")}},
        {"Traslados Sin Efectuar: ", "Error Abriendo el DataSet de Traslados Sin Efectuar", "TS No. ", "TS", "Items",
         {QStringLiteral("SELECT ds.IdDocSal IdDoc, NumeroDoc TS, Fecha, Puesto, COUNT(IdSalida)Items FROM "),
          QStringLiteral("(SELECT IdDocSal, NumeroDoc, Fecha, Puesto, IdSalida FROM documentossalida d JOIN itemssalidas i ON "
                         "IdDocSal = DocRelacionado WHERE TipoDocumento = 'TS') ds "),
          QStringLiteral("LEFT JOIN "),
          QStringLiteral("(SELECT IdSal, IdEntrada FROM documentosentrada d JOIN itemsentradas i ON IdDocEnt = DocRelacionado "
                         "WHERE TipoDocumento = 'TE') de "),
          QStringLiteral("ON ds.IdSalida = de.IdSal WHERE ISNULL(IdEntrada) GROUP BY idDocSal ")}},
        {"Traslados Huerfanos: ", "Error Abriendo el DataSet de Traslados Huerfanos", "TE No. ", "NumeroDoc", "  ",
         {QStringLiteral("SELECT  te.*, t.IdDocSal FROM "), QStringLiteral("( "),
          QStringLiteral("    SELECT * FROM documentosentrada WHERE TipoDocumento = 'TE' "),
          QStringLiteral(") te LEFT JOIN traslados t ON te.IdDocEnt = t.IdDocEnt WHERE ISNULL(IdDocSal) ORDER BY te.Puesto, "
                         "te.Fecha; ")}},
        {"Traslados Errados: ", "Error Abriendo el DataSet de Traslados Errados", "TS No. ", "NumeroDoc", " ",
         {QStringLiteral("SELECT ts.TipoDocumento, ts.NumeroDoc, ts.Fecha, ts.Puesto, t.*  FROM "), QStringLiteral("( "),
          QStringLiteral("    SELECT t.IdDocSal, te.* FROM "), QStringLiteral("    ( "),
          QStringLiteral("        SELECT IdDocEnt, TipoDocumento, NumeroDoc, Fecha, IdEntrada, IdSal, COUNT(IdSal)Items "),
          QStringLiteral("        FROM documentosentrada d JOIN itemsentradas i ON IdDocEnt = DocRelacionado "),
          QStringLiteral("        WHERE TipoDocumento = 'TE' "), QStringLiteral("        GROUP BY IdSal "),
          QStringLiteral("    )te LEFT JOIN traslados t ON te.IdDocEnt = t.IdDocEnt WHERE Items > 1  GROUP BY te.IdDocEnt "),
          QStringLiteral(")t JOIN documentossalida ts ON t.IdDocSal = ts.IdDocSal ORDER BY ts.Puesto, ts.Fecha; ")}},
    };
    QString informe;
    for (const Chequeo& c : chequeos) {
        auto rs = ed.OpenRS(c.sql.join(kCRLF) + kCRLF);
        // A check that cannot be run is told and left out, and the remaining ones still go ahead.
        if (!rs) {
            Ask::msgBox(QString::fromUtf8(c.error));
            continue;
        }
        if (rs->isEOF()) continue;
        // The blank line goes between sections only, so the report does not start with one.
        if (!informe.isEmpty()) informe += kCRLF + kCRLF;
        informe += QString::fromUtf8(c.encabezado) + kCRLF;
        QStringList filas;
        for (; !rs->isEOF(); rs->MoveNext()) filas << FilaInforme(*rs, c);
        informe += filas.join(kCRLF);
    }
    return informe;
}

void Traslados::cmdRevisarTR() {
    // Reading the report takes level 3, while CmdAsociarTR, which changes lines, takes level 5.
    if (h_.NivelUsuario < 3) {
        Ask::msgBox(QStringLiteral("Usted no esta Autorizado para esta opcion"));
        return;
    }
    const QString informe = InformeTraslados();
    if (informe.isEmpty())
        Ask::msgBox(QStringLiteral("Se ha revisado todo el año y no se han encontrado inconsistencias en TRASLADOS"));
    else
        DlgPersonal::MostrarTexto(informe);
}

// Fills in IdSal on entry lines that have none, pairing them with the exit lines of the linked
// document by position. Each transfer has its own transaction, so those finished before a failure
// stay done.
void Traslados::CmdAsociarTR() {
    if (h_.NivelUsuario < 5) {
        Ask::msgBox(QStringLiteral("Usted no esta Autorizado para esta Opcion"));
        return;
    }
    if (Ask::msgBox(QStringLiteral("Esta Opcion esta prevista para Empresas que han realizado Traslados\r\n"
                                   "con Ejecutables Compilados antes del 15 de Marzo de 2010\r\n¿Desea Continuar?"),
                    vbYesNo, QStringLiteral("Advertencia...")) != vbYes)
        return;
    dbaccess::TsrADO& ed = *h_.ED;
    // Exit documents without a link, or with a null IdDocEnt, come back with an empty text, and
    // the loop skips them.
    auto lista = ed.OpenRS(QStringList{QStringLiteral("SELECT ts.*, IF(ISNULL(t.IdDocEnt), '', t.IdDocEnt) IdDocEnt FROM"),
                                       QStringLiteral("(   SELECT ds.IdDocSal, ds.NumeroDoc NumeroTS, Puesto, Fecha, ds.Orden, "
                                                      "COUNT(IdSalida)Items "),
                                       QStringLiteral("    FROM (documentossalida ds JOIN itemssalidas i ON ds.IdDocSal = "
                                                      "i.DocRelacionado) "),
                                       QStringLiteral("    WHERE TipoDocumento = 'TS' GROUP BY IdDocSal "),
                                       QStringLiteral(")ts LEFT JOIN traslados t ON ts.IdDocSal = t.IdDocSal ORDER BY ts.Orden")}
                               .join(kCRLF));
    if (!lista) {
        Ask::msgBox(QStringLiteral("Ocurrio un error Abriendo Traslados de Salida"));
        return;
    }
    for (; !lista->isEOF(); lista->MoveNext()) {
        const QString ent = (*lista)["IdDocEnt"].Value().toText();
        if (ent.isEmpty()) continue;
        const QString numero = (*lista)["NumeroTS"].Value().toText();
        // Each transfer whole or not at all; the first failure ends the run, a later run goes on
        // from there (linked lines are skipped).
        auto fallar = [&] {
            // Rolled back before the message, so that no rows stay locked while the box waits for
            // an answer.
            Deshacer();
            Ask::msgBox(QStringLiteral("No se pudieron asociar los Items del TS No. ") + numero +
                        QStringLiteral("\r\nConsulte a Soporte Tecnico"));
        };
        if (!ed.BEGIN()) return fallar();
        // An error that escapes leaves no transaction open behind it.
        struct Cierre {
            // The destructor runs on every way out of the iteration, including return and
            // exceptions. After a COMMIT or an earlier rollback, Deshacer finds nothing open.
            Traslados& t;
            ~Cierre() { t.Deshacer(); }
        } cierre{*this};
        auto sal = ed.OpenRS(QStringLiteral("SELECT * FROM itemssalidas WHERE DocRelacionado = ") +
                             Lit((*lista)["IdDocSal"].Value().toText()) + QStringLiteral(" ORDER BY IdSalida"));
        // Only the entry lines are locked, as they are the ones that get updated; the exit lines
        // are just read.
        auto entLineas = ed.OpenRS(QStringLiteral("SELECT * FROM itemsentradas WHERE DocRelacionado = ") + Lit(ent) +
                                   QStringLiteral(" ORDER BY IdEntrada FOR UPDATE"));
        if (!sal || !entLineas) return fallar();
        if (!sal->isEOF() && !entLineas->isEOF()) {
            GeneralPRG::AvisoEstado(QStringLiteral("Actualizando TS No. ") + numero);
            // Lets the status text be painted during a long run, while keeping out clicks and keys
            // that could start something else inside the open transaction.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            // Both sides advance together, even on continue. With exits A, B, C and entries A, C,
            // the first pair is linked, B against C is skipped, and the loop ends with the entry C
            // still unlinked.
            for (; !sal->isEOF() && !entLineas->isEOF(); sal->MoveNext(), entLineas->MoveNext()) {
                const Variant idSal = (*entLineas)["IdSal"].Value();
                // A line that is already linked keeps its link but still uses up its position in
                // the pairing.
                if (!Nulo(idSal) && !idSal.toText().isEmpty()) continue;
                // Product and quantity must match for a link to be made; a different price does
                // not prevent it.
                if ((*entLineas)["CodProducto"].Value().toText() != (*sal)["CodProducto"].Value().toText() ||
                    (*entLineas)["Cant"].Value().cDbl() != (*sal)["Cant"].Value().cDbl())
                    continue;
                const QString idEntrada = (*entLineas)["IdEntrada"].Value().toText();
                QString orden;
                // A line without its order (empty, or the column's 0) takes its key's consecutive.
                const Variant ordenActual = (*entLineas)["Orden"].Value();
                if (Nulo(ordenActual) || ordenActual.toText().trimmed().isEmpty() || ordenActual.cDbl() == 0) {
                    const QString prefijo = (*entLineas)["DocRelacionado"].Value().toText() + QStringLiteral("-");
                    bool ok = false;
                    // For document A12 and line key A12-57, the prefix A12- is removed and 57
                    // becomes the order. If the key does not start that way or the rest is not a
                    // number, ok stays false and Orden is left out of the UPDATE.
                    const qlonglong n = idEntrada.startsWith(prefijo) ? idEntrada.mid(prefijo.size()).toLongLong(&ok) : 0;
                    if (ok) orden = QStringLiteral(", Orden = ") + QString::number(n);
                }
                if (!ed.ExecuteSQL(QStringLiteral("UPDATE itemsentradas SET IdSal = ") +
                                   Lit((*sal)["IdSalida"].Value().toText()) + orden + QStringLiteral(" WHERE IdEntrada = ") +
                                   Lit(idEntrada) + QStringLiteral(";")))
                    return fallar();
            }
        }
        // Also reached when no line was changed, since the transaction opened for this transfer
        // has to be closed before the next BEGIN.
        if (!ed.COMMIT()) return fallar();
    }
}

}  // namespace telvar::documents
