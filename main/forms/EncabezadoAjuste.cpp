/*
 * Creates the header document of a stock adjustment in one transaction on the caller's connection.
 * The type picks the table, its key column and the third-party code; then a new id, a row order
 * and a voucher number are taken in that order, and one INSERT joins them with the session's date,
 * month, period and post. A failure between BEGIN and COMMIT rolls the work back, and the caller's
 * id and number are assigned after COMMIT has succeeded.
 */
#include "EncabezadoAjuste.h"

#include "Ask.h"
#include "DlgPersonal.h"
#include "GeneralPRG.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "TsrADO.h"
#include "TsrFuente.h"

namespace telvar::forms {

bool fCrearEnc(dbaccess::TsrADO& ed, QString& IdDoc, QString& TD, QString& NUMDOC) {
    // The caller sees the change even when the type is refused: "xx" comes back as "XX" with
    // false, before a transaction is opened.
    TD = TD.toUpper();
    QString tabla, llave, tercero;
    if (TD == QStringLiteral("SI")) {
        tabla = QStringLiteral("documentosentrada");
        llave = QStringLiteral("IdDocEnt");
        tercero = QStringLiteral("PV");
    } else if (TD == QStringLiteral("FI")) {
        tabla = QStringLiteral("documentossalida");
        llave = QStringLiteral("IdDocSal");
        tercero = QStringLiteral("CV");
    } else {
        return false;  // no header table for another type
    }
    const SesionPrg& s = Sesion();
    if (!ed.BEGIN()) return false;
    auto fallo = [&] {
        ed.ROLLBACK();
        return false;
    };

    QString id;
    if (!ed.NuevoDoc(QStringLiteral("PV"), id, tabla, s.prefijo)) {
        // Rolled back before the message, so the transaction is not left open while the user reads
        // it.
        ed.ROLLBACK();
        Ask::msgBox(QStringLiteral("No se pudo generar un Nuevo Documento"));
        return false;
    }
    const int orden = ed.TablaConsec(tabla);
    if (orden == 0) return fallo();

    dbaccess::TsrFuente tipo;
    tipo.ED = &ed;
    tipo.setID(TD);
    QString mensaje;
    tipo.ConfigConsec(s.caja, s.sucursal, &mensaje);
    // What ConfigConsec reported is dropped, so a reason shown below can come only from taking the
    // number.
    mensaje.clear();
    const QString numero = ed.NuevoComprobante(tipo, s.sucursal, s.caja, &mensaje);
    // An empty text and the word "Error" in any case both mean that no number was taken.
    if (numero.isEmpty() || numero.compare(QStringLiteral("Error"), Qt::CaseInsensitive) == 0) {
        ed.ROLLBACK();
        Ask::msgBox(mensaje.isEmpty() ? QStringLiteral("No se pudo tomar un número para el comprobante [") + TD +
                                            QStringLiteral("]")
                                      : mensaje,
                    vbInformation, QStringLiteral("Configuración de Comprobantes"));
        return false;
    }

    const QString sql = QStringLiteral("INSERT INTO ") + tabla +
                        QStringLiteral(" (TipoDocumento, NumeroDoc, Fecha, CodTercero, FormaPago, Mes, Puesto, ") + llave +
                        QStringLiteral(", Orden, Sincronizado, IdPeriodo) VALUES (") + ado::sqlLiteral(TD) +
                        QStringLiteral(", ") + ado::sqlLiteral(numero) + QStringLiteral(", ") +
                        ado::sqlLiteral(GeneralPRG::FechaSQL(FechaSesion())) + QStringLiteral(", ") +
                        ado::sqlLiteral(tercero) + QStringLiteral(", 1, ") + ado::sqlLiteral(s.mesACT) +
                        QStringLiteral(", ") + QString::number(s.puesto) + QStringLiteral(", ") + ado::sqlLiteral(id) +
                        QStringLiteral(", ") + QString::number(orden) + QStringLiteral(", 0, ") +
                        ado::sqlLiteral(s.periodo) + QStringLiteral(");");
    if (s.modoDepuracion) DlgPersonal::MostrarTexto(sql);
    if (!ed.ExecuteSQL(sql)) return fallo();
    if (!ed.COMMIT()) return false;
    IdDoc = id;
    NUMDOC = numero;
    return true;
}

}  // namespace telvar::forms
