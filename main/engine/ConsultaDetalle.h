#pragma once
// The detail query of a master-detail form: the empty query that gives a new master record its
// columns, and the query of the rows of an existing master record. The master key always goes
// in as one literal (a bare key must be a number).
#include <QString>
#include <QStringList>
#include <optional>
#include <string_view>
#include <vector>

namespace telvar::engine {

struct DetalleDef {
    QString tipSQLSub;     // "VISTA", "CONSTANTE", "SQL" or a table name's kind
    QString sqlSubForm;    // view id, constant name or table name
    QString sql;           // the detail section's SQL
    QString sepPar;        // the detail section's SepPar
    QString campoSec;      // detail column holding the master key
    QString sepLlave;      // "'" for text keys, empty for numeric ones
    QStringList orden;     // columns of the detail's rows that order an existing record's lines, or none
};

struct ConsultaDetalle {
    QString sql;
    QString setIdRS;       // "SET @IDRS = ..." to run first, or empty
    bool vista = false;    // the query is built from the view's SQL (vistaSQL)
    QString plantilla;     // a table's query with "?" where the key goes: what an admission is of
    QString error;         // why no query was built (no query and no error: nothing to open)
};

// New master record (no rows, just the columns). `vistaSQL` is the view's generated SQL.
ConsultaDetalle ConsultaDetalleNuevo(const DetalleDef& d, const QString& vistaSQL = QString());
// Existing master record `llave`. `vistaSQL` is the view's generated SQL; `vistaConParametro`
// says the view takes the key as its parameter named like campoSec (its SQL is used unchanged,
// as a statement with "@IdRS" is; the others are ordered by `orden`).
ConsultaDetalle ConsultaDetalleExistente(const DetalleDef& d, const QString& llave, const QString& vistaSQL = QString(),
                                         bool vistaConParametro = false);

// A table's detail query as one of the program's own forms composes it (`plantilla`, the key a
// "?"): the starter company's document forms, each over a base table of the schema. It reads
// those rows and nothing else, so it runs as the program's other statements do, outside the
// definitions' gate; a definition changed in its table, key column or order composes another text.
bool DetalleDelPrograma(const QString& plantilla);
const QStringList& DetallesDelPrograma();
// An existing record's lines read in the statement that reads the record: the select list's
// columns after the record's (`columnas` of the detail, as it last read them, in its order), the
// join on the record's key column `llave` of the derived table `maestro`, one row a line (a
// record without lines one row whose line columns are Null), and the lines' order. Only for a
// detail the program composes over its table (DetalleDelPrograma); nothing for any other.
// The order is the read rows' sort (`ordenLeido`, over the line columns' names in the statement)
// where the lines' columns hold every column of it: the server's sort of the joined rows costs it
// a temporary table of all their columns. Otherwise it is the statement's own (`orden`).
struct DetalleUnido {
    QString columnas;     // ", d.`c` AS ..." for each of `columnas`
    QString union_;       // " LEFT JOIN ... ON ..."
    QString orden;        // " ORDER BY ...", or empty
    QString ordenLeido;   // "telvar_linea_2, telvar_linea_0" for a recordset's sort, or empty
    int cuenta = 0;       // the line columns, the statement's last ones
};
std::optional<DetalleUnido> UnirDetalle(const DetalleDef& d, const QStringList& columnas, const QString& maestro,
                                        const QString& llave);

// A form's totals query (its text before its marks are filled) that the starter company's
// document forms carry: one header's totals read by its key, outside the definitions' gate.
bool TotalesDelPrograma(const QString& plantilla);
// Such a query's table and columns, in its order (the key first); empty for any other.
QStringList ColumnasTotalesDelPrograma(const QString& plantilla, QString* tabla = nullptr);

// The statement that reads one line of a detail again, in one round trip: first the detail's
// rows whose column `campo` is the statement's one marker ("?", the line's key), then one row
// whose last column (one more than the detail's, Null in the line's rows) holds `campo` of every
// row in the detail's order as LlavesDetalle reads it (the other columns Null). `columnas` are the detail's
// columns in its order. Nothing when the detail's text may make a line's values or place depend
// on other lines (it totals, groups, numbers, limits or joins with variables), its outer statement
// is ordered by anything but names of `columnas` (an order inside a derived table places
// nothing), or `campo` is not among `columnas`: the detail is then read whole. The keys come in
// the outer statement's order. With `totales` (one SELECT of the header's totals, one row) every
// row ends with its columns, after the keys' column; they are left out when it is not one SELECT
// without markers.
std::optional<QString> ConsultaLineaDetalle(const QString& sqlDetalle, const QStringList& columnas, const QString& campo,
                                            const QString& totales = QString());
// That last column's expression over `columna` of the rows the statement groups: their count and
// each one's key with its end mark, in `orden` when given (a list of the statement's ORDER BY).
QString ColumnaLlavesDetalle(const QString& columna, const QString& orden = QString());
// The keys of that last row's text (its stored UTF-8) in their order, as views into it; nothing
// when it does not read whole (cut short by the server, or a key holds the character that ends
// each key).
std::optional<std::vector<std::string_view>> LlavesDetalle(std::string_view texto);

}  // namespace telvar::engine
