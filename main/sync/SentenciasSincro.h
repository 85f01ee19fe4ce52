#pragma once
// The statements of the change exchange, built from one map row and one pending row: the
// row's INSERT or UPDATE for the destination, the mark of the origin row, the replacement of a
// duplicate and the check of an update that found nothing. Names are back-quoted and values go
// through the one quoting function; numbers and dates are written in the server's own form,
// never through the regional settings.
#include <QList>
#include <QString>
#include <QStringList>

#include "Recordset.h"
#include "Variant.h"

namespace telvar::dbaccess {
class TsrADO;
}

namespace telvar::sync {

// The fields of a `sincrobd` row the statements read.
struct MapaSincro {
    QString NomTabla;
    QString NomLlave;
    int IdxLlave = 0;
    QString SepTD;
    // The destination is the master of several nodes: what it takes stays pending for the
    // others (a new row 'N', a changed one 'M' unless it is still new there).
    bool PendienteEnDestino = false;
};

class SentenciasSincro {
public:
    // Column kinds by the type code the recordset reports.
    enum class Clase { Fecha, FechaHora, Hora, Texto, Numero, Logico, Bytes };
    static Clase ClaseDe(int tipo);

    // The value as SQL for a column of that kind ("NULL" for a null value).
    static QString ValorSQL(const Variant& v, Clase clase);
    // The number in the server's form ("1234.5"); empty when the value is no number.
    static QString TextoNumero(const Variant& v);
    // The key value as text, the way IdSinc keeps it.
    static QString TextoLlave(const Variant& v);

    // The statement that carries the current row of `rs` to the destination: an INSERT for a
    // row 'N', an UPDATE by IdSinc for a row 'M'; empty when the row cannot be written.
    // `comoCambio`: a new row the destination already holds goes as an UPDATE.
    static QString ArmarSentencia(const MapaSincro& mapa, ado::Recordset& rs, bool comoCambio = false);
    // Marks the origin row as carried ('Z') and records its key in IdSinc.
    static QString SentenciaMarca(const MapaSincro& mapa, ado::Recordset& rs);
    // The start of a new row's INSERT ("INSERT INTO `t` VALUES "): rows of one batch share it.
    static QString PrefijoInsercion(const MapaSincro& mapa);
    // Marks a batch of origin rows at once: their key literals and the IdSinc text of each.
    static QString SentenciaMarcaLote(const MapaSincro& mapa, const QStringList& literales, const QStringList& textos);
    // Overwrites the destination row of the same key with the row's values (the answer Yes to
    // a duplicate): never a row that collides on another unique key.
    static QString SentenciaReemplazo(const MapaSincro& mapa, ado::Recordset& rs);
    // Counts the destination rows of the row's IdSinc (an update that changed nothing).
    static QString SentenciaExisteIdSinc(const MapaSincro& mapa, ado::Recordset& rs);
    // Counts the destination rows that hold the row's key and the same values in every column
    // but the marks: the same record, already there.
    static QString SentenciaIgual(const MapaSincro& mapa, ado::Recordset& rs);
    // The column that ties a line to its document (a line table's `DocRelacionado`, a journal
    // line's `CodTransaccion`); empty for a table of whole records.
    static QString ColumnaDocumento(ado::Recordset& rs);
    // The key literal of the current row, framed as the map's SepTD says.
    static QString LiteralLlave(const MapaSincro& mapa, ado::Recordset& rs);

    // Copies in batches. One row of a batch: its key as SQL, the columns it sets (back-quoted)
    // and their values.
    struct FilaLote {
        QString literal;
        QStringList columnas, valores;
    };
    // New rows in one INSERT; a column some rows leave out takes its default in those.
    static QString InsercionLote(const QString& tabla, const QList<FilaLote>& filas);
    // Rows already there that set the first row's columns, in one UPDATE joined to their values
    // by the key column `llave` (back-quoted).
    static QString ActualizacionLote(const QString& tabla, const QString& llave, const QList<FilaLote>& filas);
    // Whether a statement the server refuses leaves none of its rows in the table: only such a
    // table takes batches.
    static bool Transaccional(dbaccess::TsrADO& ed, const QString& tabla);

    // A table or column name as the change statement writes it: bare, back-quoted only when
    // it is not a plain name (so that no name can break the statement).
    static QString NombreSQL(const QString& nombre);

private:
    static QString Asignaciones(const MapaSincro& mapa, ado::Recordset& rs, const QString& idSinc);
};

}  // namespace telvar::sync
