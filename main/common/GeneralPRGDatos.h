#pragma once
// General procedures that read or write the database through the session's connection object.
#include "Currency.h"
#include "GeneradorCodigo.h"
#include "Recordset.h"

#include <QList>
#include <QString>

class QTreeWidget;

namespace telvar::dbaccess {
class TsrADO;
}

namespace telvar::GeneralPRG {

// The stored text of a form definition written to "<program>/tmp/<code>.txt"; its path, or
// empty when there is none.
QString LeerFormBD(const QString& codigo);
// The same for a form ("FORMULARIO", "FORM"), report ("REPORTE", "RPT") or view ("VISTA",
// "VIS") definition, into "<program>/<carpeta>/<code>.<extension>".
QString LeerDefinicion(const QString& codigo, const QString& tipo, const QString& carpeta, const QString& extension);

// The session's connection answers, or the user had it reopened after "Ha perdido conexión con el
// Servidor ¿desea reestablecerla?"; false when the user declined or reopening failed (told).
bool ConexionVerificada(dbaccess::TsrADO* ed);

// Lets the user choose a salesperson of the workstation; a salesperson with a key must type it.
bool SeleccionarVendedor(QString& codigo, const QString& parteIni = QString());
// The synchronisation database named by the session company's row of `empresas` (the first row
// when the session has no company); empty when none. The document type takes no part. A query
// that cannot be opened is raised to the caller.
QString BDSincro(QString& TipoDoc);

// Settings of a final account (view 06cuentas). False, outputs untouched, when the account is
// not final; false after a message when the query fails.
struct DatosCta {
    bool existe = false;
    bool saldosIniciales = false;
    QString naturaleza;
    bool manejaBase = false;
    double porcentaje = 0;
    double baseMinima = 0;
};
bool DatosCuenta(const QString& cuenta, DatosCta& datos, dbaccess::TsrADO* ed = nullptr);
// One journal line of a voucher in `diario` (no transaction of its own).
bool InsertarAsiento(const QString& comprobante, const QString& cuenta, const QString& concepto, const QString& tercero,
                     Currency debito, Currency credito, dbaccess::TsrADO* ed = nullptr, Currency cambio = Currency(),
                     bool principal = false, const QString& contenedor = QString());

// The product code from the configured scheme "CodProd" (read once per run).
QString GenerarCodigoProducto(const QList<CampoCodigo>& campos, const QString& tecleado);
void OlvidarEsquemaCodigo();

// Fills a list (report style) from a recordset: one item per row, keyed prefijo + key value;
// header data Qt::UserRole "LOGICO" shows "Si"/"No". Item keys are kept in Qt::UserRole.
void LlenarLista(QTreeWidget* lista, const ado::RecordsetPtr& rs, const QString& campoLlave, const QString& campoTexto = QString(),
                 const QString& iconoGrande = QString(), const QString& iconoChico = QString(), const QString& prefijo = QString());

} // namespace telvar::GeneralPRG
