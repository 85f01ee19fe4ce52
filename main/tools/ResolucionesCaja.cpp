/*
 * Links numbering resolutions to a cash box and removes those links, storing each link as a row of
 * cajas_res. Both actions start with the same preparation, which yields the box number or -1, then
 * offer a pick list and act on the chosen row. Linking keeps one resolution per document type in a
 * box, so it may first have to remove links the user agrees to drop. The preparation also leaves
 * the box, its post and its branch in server variables; the linking query reads them, so it must
 * run afterwards on the same connection.
 */
#include "ResolucionesCaja.h"

#include "Ask.h"
#include "GeneralBDDatos.h"
#include "Recordset.h"
#include "SqlText.h"
#include "TsrADO.h"

namespace telvar::tools {

namespace {
// Goes into a SELECT list and needs resoluciones under the alias r; callers read the result as the
// column Resolucion. CONCAT gives NULL as soon as one of its parts is NULL.
const QString kEtiqueta = QStringLiteral(
    "CONCAT(r.NumeroRes, ' del ', DATE_FORMAT(r.FechaRes, '%d-%m-%Y'), ' Prefijo: ', r.Prefijo) AS Resolucion");

// The row chosen in the pick list of the resolutions read; nullptr when they could not be read
// or there are none (each told), or when the user closed the list.
ado::RecordsetPtr Elegir(const QString& anchos, ado::RecordsetPtr rs) {
    if (!rs) {
        Ask::msgBox(QString::fromUtf8("Ocurrió un error mientras intentaba consultar [resoluciones] disponibles para esta CAJA"));
        return nullptr;
    }
    if (rs->RecordCount() <= 0) {
        Ask::msgBox(QStringLiteral("No hay mas Resoluciones disponibles para esta Caja"));
        return nullptr;
    }
    Variant valor;
    QString descripcion, registro;
    long long filas = 0;
    ado::RecordsetPtr fila;
    // Only the row handed back through fila is used; the other output arguments are there to
    // complete the call. The widths in anchos follow the query's columns, one for each, so a
    // column added to a query needs its width too.
    if (!GeneralBD::BuscarEnLista(anchos, QString(), 1, valor, QString(), descripcion, registro, filas,
                                  QStringLiteral("BOUND"), QString(), QString(), &fila, rs))
        return nullptr;
    if (!fila || fila->RecordCount() <= 0) return nullptr;
    // Callers read the columns straight from the returned recordset, so it must already stand on
    // its row.
    fila->MoveFirst();
    return fila;
}
}  // namespace

int ResolucionesCaja::Apertura() {
    dbaccess::TsrADO* ed = host_.EntornoDatos();
    if (!ed) return -1;
    // Links whose resolution changed its type follow it; a clash leaves them as they are.
    ed->ExecuteSQL(QStringLiteral("UPDATE cajas_res cr JOIN resoluciones r ON cr.CodRes = r.ID SET cr.TipDoc = r.TipDoc;"));
    // The reload comes before the guard, so the new or edited state tested is the one left after
    // it.
    host_.Refrescar();
    if (host_.EsNuevo() || host_.EsEditado()) {
        Ask::msgBox(QStringLiteral("Debe guardar primero"));
        return -1;
    }
    const Variant v = host_.Field(QStringLiteral("IdCaja"), Variant(-1));
    // A null or empty box number becomes -1, the same value that tells the callers to stop.
    // Numbers are narrowed to 16 bits, so 1 to 32767 pass unchanged.
    const int caja = v.isNull() || v.isEmpty() ? -1 : int(qint16(v.cLng()));
    if (caja == -1) return -1;
    // The order matters: @PTO is looked up from @CJA, and @SUC from @PTO. A box without a post
    // leaves both NULL without an error, and the linking query then finds no resolution, since
    // nothing equals NULL.
    const struct {
        QString sql;
        const char* fallo;
    } variables[] = {
        {QStringLiteral("SET @CJA = %1;").arg(caja), "Ocurrió un error cargando la Variable @CJA"},
        {QStringLiteral("SET @PTO = (SELECT Puesto FROM cajas WHERE IdCaja = @CJA);"), "Ocurrió un error cargando la Variable @PTO"},
        {QStringLiteral("SET @SUC = (SELECT Sucursal FROM puestos WHERE IdPuesto = @PTO);"),
         "Ocurrió un error cargando la Variable @SUC"},
    };
    for (const auto& s : variables)
        if (!ed->ExecuteSQL(s.sql)) {
            Ask::msgBox(QString::fromUtf8(s.fallo));
            return -1;
        }
    return caja;
}

void ResolucionesCaja::mcbVincularRes_Click() {
    const int caja = Apertura();
    if (caja == -1) return;
    dbaccess::TsrADO& ed = *host_.EntornoDatos();
    // The LEFT JOIN with the IS NULL test keeps the resolutions of the branch not yet linked to
    // this box. One linked only to another box is still offered.
    ado::RecordsetPtr rs = ed.OpenRS(
        QStringLiteral("SELECT r.ID, r.NumeroRes, r.FechaRes, r.TipDoc, r.Prefijo, r.ConsecutivoIni, r.ConsecutivoFin") + kCrLf +
        QStringLiteral("FROM comprobantes c JOIN resoluciones r ON c.IdComprobante = r.TipDoc") + kCrLf +
        QStringLiteral("LEFT JOIN (SELECT CodCaja, CodRes, TipDoc FROM cajas_res WHERE CodCaja = @CJA) cr ON r.ID = cr.CodRes") +
        kCrLf + QStringLiteral("WHERE c.ManejaResoluciones <> 0 AND r.Sucursal = @SUC AND cr.CodRes IS NULL"));
    ado::RecordsetPtr fila = Elegir(QStringLiteral("800; 2000; 2000; 800; 800; 1400; 1400"), rs);
    if (!fila) return;
    const Variant id = (*fila)[QStringLiteral("ID")].Value();
    const Variant tipo = (*fila)[QStringLiteral("TipDoc")].Value();
    if (tipo.isNull()) {
        Ask::msgBox(QStringLiteral("La resolución No. ") + id.toText() + QStringLiteral(" No tiene un Comprobante Válido"));
        return;
    }
    // The search goes by the type stored in the link, which the preparation has just brought in
    // line with the resolution's own.
    ado::RecordsetPtr vinculadas = ed.OpenRS(
        QStringLiteral("SELECT r.ID, ") + kEtiqueta + QStringLiteral(" FROM cajas_res cr JOIN resoluciones r ON cr.CodRes = r.ID ") +
        QStringLiteral("WHERE cr.CodCaja = %1 AND cr.TipDoc = ").arg(caja) + ado::sqlLiteral(tipo.toText()));
    if (!vinculadas) {
        Ask::msgBox(QString::fromUtf8("Ocurrió un error mientras intenta consultar [resoluciones] vinculadas a esta caja"));
        return;
    }
    const bool reemplazar = vinculadas->RecordCount() > 0;
    if (reemplazar) {
        QString lineas;
        for (vinculadas->MoveFirst(); !vinculadas->isEOF(); vinculadas->MoveNext()) {
            if (!lineas.isEmpty()) lineas += kCrLf;
            // Pads the ID on the left to six characters so the lines align: 42 becomes four spaces
            // and 42.
            lineas += QStringLiteral(" ID ") + (QStringLiteral("      ") + (*vinculadas)[QStringLiteral("ID")].Value().toText()).right(6) +
                      QStringLiteral(" - ") + (*vinculadas)[QStringLiteral("Resolucion")].Value().toText();
        }
        const int r = Ask::msgBox(
            QString::fromUtf8("No es posible vincular mas de una resolución para el mismo comprobante. ") + kCrLf +
                QStringLiteral("Si desea vincular otra resolucion debe desvincular las siguientes: ") + kCrLf + lineas + kCrLf + kCrLf +
                QString::fromUtf8("¿Desea desvincularlas ahora?"),
            vbYesNo, QStringLiteral("Vinculando Resoluciones"));
        if (r != vbYes) return;
    }
    // The old link goes and the new one comes together: a failed insert keeps the old one.
    if (!ed.BEGIN()) return;
    const QString literalTipo = ado::sqlLiteral(tipo.toText());
    // The DELETE is skipped when there was nothing to replace, and the INSERT runs only if the
    // DELETE succeeded. The DELETE takes out every link of this type in the box, matching the list
    // the user accepted.
    const bool ok =
        (!reemplazar || ed.ExecuteSQL(QStringLiteral("DELETE FROM cajas_res WHERE CodCaja = %1 AND TipDoc = ").arg(caja) + literalTipo)) &&
        ed.ExecuteSQL(QStringLiteral("INSERT INTO cajas_res (CodCaja, CodRes, TipDoc) VALUES (%1, %2, ").arg(caja).arg(id.cLng()) +
                      literalTipo + QStringLiteral(")"));
    if (!ok || !ed.COMMIT()) {
        // A failed COMMIT may have closed the transaction already, so the rollback is sent only
        // while one is open.
        if (ed.TransaccionIniciada()) ed.ROLLBACK();
        return;
    }
    host_.Refrescar();
    Ask::msgBox(QStringLiteral("La resolucion se ha vinculado correctamente"));
}

void ResolucionesCaja::mcbDesVincularRes_Click() {
    const int caja = Apertura();
    if (caja == -1) return;
    dbaccess::TsrADO& ed = *host_.EntornoDatos();
    // The box number is written into the text here, so this query does not depend on the server
    // variables.
    ado::RecordsetPtr rs = ed.OpenRS(QStringLiteral("SELECT r.ID, r.TipDoc, ") + kEtiqueta +
                                     QStringLiteral(" FROM cajas_res cr JOIN resoluciones r ON cr.CodRes = r.ID ") +
                                     QStringLiteral("WHERE cr.CodCaja = %1 ORDER BY r.ID").arg(caja));
    ado::RecordsetPtr fila = Elegir(QStringLiteral("800; 800; 5000"), rs);
    if (!fila) return;
    const Variant id = (*fila)[QStringLiteral("ID")].Value();
    const QString etiqueta = (*fila)[QStringLiteral("Resolucion")].Value().toText();
    if (Ask::msgBox(QString::fromUtf8("Está seguro que desea desvincular esta caja de la Resolucion: ") + kCrLf + etiqueta, vbYesNo,
                    QString::fromUtf8("Desvincular resolución")) != vbYes)
        return;
    // Both conditions are needed: the same resolution may be linked to other boxes, whose links
    // must stay. A single statement needs no explicit transaction.
    if (!ed.ExecuteSQL(QStringLiteral("DELETE FROM cajas_res WHERE CodCaja = %1 AND CodRes = %2").arg(caja).arg(id.cLng())))
        return;
    host_.Refrescar();
    Ask::msgBox(QString::fromUtf8("La resolución ") + etiqueta + QStringLiteral(" Se ha desvinculado correctamente"));
}

}  // namespace telvar::tools
