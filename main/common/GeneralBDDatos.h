#pragma once
// Database procedures of the shared module that run on the session's connection object
// (Sesion().fmED): pick lists, records, document ids and tables, rounding, new-product rows.
#include "Currency.h"
#include "GeneralBD.h"
#include "Recordset.h"
#include "Variant.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace telvar::dbaccess {
class TsrADO;
}

namespace telvar::GeneralBD {

// SQL naming a document or voucher by its type and number ("FV 0000003"); a number that already
// carries its type ("FV-0000003", a branch's "N2FV-0000001") stands alone.
inline QString SqlNombreDocumento(const QString& tipo, const QString& numero) {
    return QStringLiteral("IF(LOCATE(%1, %2) > 0, %2, CONCAT(%1, ' ', %2))").arg(tipo, numero);
}

// Lets the user choose one row of an SQL text, a recordset or literal rows ("UBOUND" with a
// field definition text and a data text). Column widths in twips ("800; 4000"); `colDep` is the
// returned column from 1 (0 counts as 1) and, with an initial search text, the 0-based column
// the rows are restricted to (text columns only). True when a row was chosen: `valorDev` holds
// its returned column, `descripcion` its second column, `registro` "name=value|..." and
// `filaElegida` (when given) a one-row copy. `filas` receives the number of rows offered.
// The rows are closed afterwards, a recordset of the caller too.
bool BuscarEnLista(const QString& anchos, const QString& parteIni, int colDep, Variant& valorDev, const QString& sql,
                   QString& descripcion, QString& registro, long long& filas, const QString& modo = QStringLiteral("BOUND"),
                   QString campos = QString(), const QString& datos = QString(), ado::RecordsetPtr* filaElegida = nullptr,
                   ado::RecordsetPtr rs = nullptr, const QString& titulo = QStringLiteral("Buscar código"));

// BuscarEnLista with a check of the chosen row: when `aceptar` refuses it the list is shown again.
// `tag` goes to the lookup window (its "Vendedores" asks a salesperson's key there, and the
// window then leaves `aceptar` unused).
bool BuscarEnListaCon(const QString& anchos, const QString& parteIni, int colDep, Variant& valorDev, const QString& sql,
                      QString& descripcion, QString& registro, long long& filas, const QString& modo, QString campos,
                      const QString& datos, ado::RecordsetPtr* filaElegida, ado::RecordsetPtr rs, const QString& titulo,
                      const std::function<bool(ado::Recordset&)>& aceptar, const QString& tag = QString());

// The lookup window the pick lists show. The program installs it at start
// (dataforms::InstalarDialogosDatos); without it the pick lists ask the question seam.
struct PeticionLista {
    QString anchos;
    QString parteIni;
    int colDep = 1;
    QString tag;
    ado::RecordsetPtr rs;   // the window leaves it on the chosen row
};
struct RespuestaLista {
    bool devolvioDato = false;
    QString valorDev;
    QString regOF;
};
using VentanaLista = std::function<RespuestaLista(const PeticionLista&)>;
void InstalarVentanaLista(VentanaLista ventana);
const VentanaLista& VentanaListaInstalada();

// An open in-memory recordset: fields "Name KIND; ..." (NUMERO, LOGICO, FECHA, else text of
// 200), rows "a, b; c, d". Line breaks and tabs of `campos` become four blanks (written back);
// empty means "Campo1 TEXTO; Campo2 Texto". Empty row items are skipped.
ado::RecordsetPtr CrearRsLibre(QString& campos, const QString& datos);


// The second column of the first row of a query on `conexion` ("1" when null, empty when
// there is no row); "0" when the user abandons a failing query.
QString EjecutarSQL(const QString& sql, const ado::ConnectionPtr& conexion);

// "SINCRO": the row was already synchronised (estado "0001"); "APROBADO": already approved
// ("0002"). False for a missing table, column or row, and for any failure.
bool EstadoRegistro(const QString& tipo, const QString& tabla, const QString& campoLlave, const QString& valorLlave,
                    QString& estado, const ado::ConnectionPtr& conexion);

// Next number of a document type for the session's cash register; "0" for an empty type or an
// abandoned failure, "ERROR" when the type needs a cash register the user has not.
QString NuevoIdDocumento(const QString& tipo);
// Tables and keys of a document type (see TablasPorModulo); false, outputs untouched, for an
// unknown type.
bool TablasDocumento(const QString& tipo, TablasDoc& tablas);
// Subtotal (sum of cant x valorunit) of an outgoing document's items; nullptr on failure.
ado::RecordsetPtr SubtotalDocumento(const Variant& llave);
// Accounting group of a type ("ERROR" without row) and its posting view; repairs the
// columns VistaContab and GrupoContab of older databases. Error 5 when it cannot answer.
QString ConfigContabComprobante(const QString& tipo, QString& vista);

// The amount rounded up by the level table "REDONDEAR" of `configuracion`, loaded once per run
// (every call in debug mode); unchanged without a table.
Currency Redondear(Currency monto);
void OlvidarRedondeo();

// Rows of a new product in costos, preciob, basepedidos and existencias (one per workstation);
// rows that exist stay as they are.
void CrearDependenciasProducto(const QString& codigo);

// The keys (0-based column `colDep`) of the open items of a cross-with list `sql` whose
// document number (the list's "Documento" column) is `documento`, the case aside; a list with
// a "Saldo" column leaves out the settled ones. A user names the invoice, not its entry's key.
QStringList PartidasDeDocumento(dbaccess::TsrADO& ed, const QString& sql, int colDep, const QString& documento);

} // namespace telvar::GeneralBD
