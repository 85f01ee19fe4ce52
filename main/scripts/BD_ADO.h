#pragma once
// Small database helpers every window calls: quoting, field kinds and positions, connection
// strings, and the multi-statement script runner of plain-text script files.
#include <QString>

#include <optional>

#include "ConexionScript.h"
#include "Connection.h"
#include "Currency.h"
#include "FilaRegistro.h"
#include "RejillaSentencias.h"
#include "Variant.h"

namespace telvar::ado {
class Connection;
class Recordset;
class Field;
}  // namespace telvar::ado

namespace telvar::scripts::BD_ADO {

// Every single quote doubled and every backslash (NUL, Ctrl-Z) escaped, for a text put between
// single quotes (the data layer's one quoting function).
QString ComillasSQL(const QString& texto);

// Value kind of a field by its ADO type code.
QString TipoDato(int tipoAdo);   // "Numero", "Fecha", "Logico", "Hora", "Fecha/Hora", "TextoSL"
QString TipoCampo(int tipoAdo);  // the same in upper case, "TEXTO" for the last

// Connection string of a database kind: 1 Access file, 2 MySQL 3.51, 3 the configured driver.
// Empty for any other kind.
QString CadenaConexion(int tipo, const QString& servidor, const QString& baseDatos, const QString& usuario,
                       const QString& clave, const QString& driver = QString());

// Opens `cn` with the kind's connection string; false when it cannot be opened.
bool Conectar(ado::Connection& cn, int tipo, const QString& servidor, const QString& baseDatos,
              const QString& usuario, const QString& clave);

// Position (from 0) of the field whose name matches, trimmed, in any case; -1 when none.
// `sep` receives "'" for text fields (`ado::isTextType`), "" for others.
int PosicionCampo(ado::Recordset& rs, const QString& nombre, QString* sep = nullptr);

// One value of one row: "SELECT campoRet FROM tabla WHERE campoLlave = 'valor'". No row: the
// default as text ("Error" without one); a failed query: a message and the empty text; a null
// truth value "0", any other null the empty text. Without `cn` the session connection is used
// (and handed back in `cn`).
QString BuscarValor(const QString& tabla, const QString& campoLlave, const QString& valorLlave,
                    const QString& campoRet, const QString& sep = QStringLiteral("'"),
                    const std::optional<Variant>& predeterminado = std::nullopt, ado::ConnectionPtr* cn = nullptr);

// Customer type (1 to 255) of the record's third party (column "CodTercero"); 1 when unknown.
int TipoCliente(const FilaRegistro& registro);

// Gives an existing third party the role 1 customer, 2 supplier or 5 salesperson. Quiet mode
// reports "already has the role" on the status line and shows no success or failure box.
void VincularTercero(int rol, const QString& idTercero, ado::ConnectionPtr cn, bool silencioso);

// --- figures read through named views, on the session's connection object ---

// Valued stock of the branch (view "01InventarioValorizadoSuc": "Total"); `sinCosto` receives
// its "A_CE_SC" (products with stock and no cost). 0, and `sinCosto` untouched, when the view
// does not open or has no row. `mes` is not used.
Currency InventarioValorizadoSuc(const QString& mes, qint16& sinCosto);
// Inventory cost (view "01InventarioVal": "StCostoNeto"); 0 when it does not open, has no
// row or the value is null.
Currency CostoInventario();
// Balance of the account by its nature (view "06SaldoCTA"): "SaldoDeb" for "DEBITO",
// "SaldoCre" for "CREDITO", 0 for any other nature (still written to `naturaleza`) and for a
// code shorter than 2 characters (then nothing is read).
Currency SaldoCuenta(const QString& cuenta, QString& naturaleza);

// The product-deletion messages (indexes 0 to 50); EliminarReg fills 1 to 5.
QString& MensajeEliminar(int indice);
// Whether the product may be deleted: no stock at any workstation (absolute values added,
// view "03ExistenciasPtosVentas"), no entry other than physical counts ("CF") and opening
// stock ("SI"), no exit other than quotations ("CT") and "FI". Otherwise false and `razon` is
// the message index: 2 stock, 3 entries, 4 exits, 5 stock not verifiable, 1 any error. An
// empty `cn` receives the session's connection. `tabla` is not used.
bool EliminarReg(const QString& tabla, const QString& codigo, qint16& razon, ado::ConnectionPtr& cn);

// Options of one script run.
struct OpcionesEjecucion {
    QString tablaTemporal;         // uses of `T` become the session table `T_tmp`
    bool todoOnada = false;        // one transaction, rolled back at the first failure
    RejillaSentencias* rejilla = nullptr;  // listing mode: statements go to the grid, nothing runs
    QString scriptAdicional;       // appended after the file's text
};

// Runs the script file (plus the appended text) statement by statement. Answers
// "Sentencias Ejecutadas: " + count + CR LF + one entry per failing statement; `finalizadoOk`
// is false after a failure. Inside a transaction the caller opened, the run joins it and
// never commits or rolls it back.
QString EjecutarScript(dbaccess::ConexionScript& cn, const QString& archivo, bool& finalizadoOk,
                       const OpcionesEjecucion& op = OpcionesEjecucion());
// The same for a script given as text (what the file would hold).
QString EjecutarTextoScript(dbaccess::ConexionScript& cn, const QString& texto, bool& finalizadoOk,
                            const OpcionesEjecucion& op = OpcionesEjecucion());

// Adds one statement (trimmed; an empty one adds nothing) as the next row of the grid.
void ListarSentencia(RejillaSentencias& rejilla, const QString& sentencia);

}  // namespace telvar::scripts::BD_ADO
