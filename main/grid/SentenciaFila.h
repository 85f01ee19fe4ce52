#pragma once
// The INSERT or UPDATE of one grid row, built from the form's save map, and the column
// references of lookup texts. Plain code: the grid gives it the row and its context.
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "ModeloRejilla.h"
#include "Recordset.h"

namespace telvar::grid {

// One row of the save map (table `dat_guardar` or the section's in-memory map).
struct FilaMapa {
    int IndexC = 0;
    QString Tabla;
    QString Campo;     // empty with campoNulo: the row is skipped
    QString NomCampo;
    QString Origen;
    QString Tipo;      // empty with tipoNulo: the row is skipped with a message
    bool campoNulo = false;
    bool tipoNulo = false;
};

// Reads the save map's rows from its recordset (from the first row, in its order).
std::vector<FilaMapa> LeerMapa(ado::Recordset& rs);

struct ContextoFila {
    const ModeloRejilla* m = nullptr;
    int fila = 0;             // the grid row whose cells are written
    bool nueva = false;       // INSERT rather than UPDATE
    QString relacion;         // the parent record's key
    QString valorLlave;       // the key text read when the row was entered
    QString nombreLlave;      // the key column of the UPDATE
    QString claveHija;        // field that always takes the relation value
    QString llave2;           // field whose value is the second part of a combined key
    QString mes;              // the session's month code
    int puesto = 0;           // the active workstation
    QString prefijo;          // the branch's key prefix ("PREFIJO") a new text line key carries
    // Next consecutive of a table (for "NUEVOIT" on a new row).
    std::function<int(const QString&)> consecutivo;
    // Told when a save-map row has no value type.
    std::function<void(const QString& campo)> sinTipo;
    // The definition's default value of a field (empty when it has none).
    std::function<QString(const QString& nomCampo)> valorPred;
    // The position a new line takes in its document, as the SQL value its INSERT writes: one
    // after the highest stored in `tabla` for the lines whose `columna` is `relacion` (a subquery
    // the server answers in the INSERT's own round trip); empty when it cannot be written.
    std::function<QString(const QString& tabla, const QString& columna, const QString& relacion)> posicion;
};

class SentenciaFila {
public:
    explicit SentenciaFila(ContextoFila ctx) : ctx_(std::move(ctx)) {}

    // "" when the map has no rows; nullopt when a cell's value does not read (`error` says why).
    std::optional<QString> CadenaSQL(const std::vector<FilaMapa>& mapa);
    // The SQL value of one save-map row: a literal, a number or NULL; nullopt when the cell's
    // value does not read as its type.
    std::optional<QString> ValorCampoSQL(const FilaMapa& f);
    // Why the last statement was refused, naming the field.
    QString error;
    // The quote of the UPDATE's key condition ("'" or empty), set by "LLAVE"/"LLAVECOMB" rows.
    const QString& SepLlave() const { return sepLlave_; }
    void setSepLlave(const QString& s) { sepLlave_ = s; }
    const QString& UltimaLlave() const { return ultimaLlave_; }
    // The column of the table that takes UltimaLlave.
    const QString& CampoUltimaLlave() const { return campoUltimaLlave_; }

private:
    void PonerPosicion(const QString& tabla, QStringList& campos, QStringList& valores) const;

    ContextoFila ctx_;
    QString sepLlave_;
    QString parteRelacion_;
    QString parteLlave2_;
    QString ultimaLlave_;
    QString campoUltimaLlave_;
};

// A key value for a condition: a literal when quoted (or when it is not a number), bare when
// it is a number and no quote is asked for.
QString LiteralLlave(const QString& valor, const QString& sep);

// The text with every "|n|" part (1 to 60) replaced by the row's cell of grid column n,
// escaped for a quoted literal; a text without "|" comes back unchanged.
QString ConvertirSQL(const QString& texto, const ModeloRejilla& m, int fila);

}  // namespace telvar::grid
