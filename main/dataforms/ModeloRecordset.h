#pragma once
// A read-only table model over a recordset: one row for each record its Filter and Sort let
// through, one column for each field. Cells are read from the recordset when the view asks
// for them (never copied); the model resets itself when the recordset's view changes.
#include <QAbstractTableModel>
#include <QString>
#include <functional>
#include <vector>

#include "Recordset.h"
#include "Variant.h"

namespace telvar::dataforms {

class ModeloRecordset : public QAbstractTableModel {
    Q_OBJECT
public:
    // Grid alignment codes.
    enum Alineacion { Izquierda = 0, Derecha = 1, Centro = 2 };

    explicit ModeloRecordset(QObject* parent = nullptr);
    ~ModeloRecordset() override;

    // Binds the model to a recordset (nullptr unbinds). Column formats and alignments are
    // cleared; the headers are the field names.
    void setRecordset(ado::RecordsetPtr rs);
    // Binds another recordset of the same fields (names, in order) as rows changed, added and
    // removed, not as a reset: the formats, alignments and titles stay, and so do the view's
    // column widths and hidden columns (true). A recordset of other fields binds as
    // setRecordset (false).
    // Only the cells whose text changed are announced, each alone, up to kCeldasComparadas
    // cells kept; a larger grid announces its kept rows as one range. `mostrada`, when given,
    // tells the columns the view shows: the others are neither compared nor announced (a view
    // paints a column whole when it shows it again).
    bool cambiarFilas(ado::RecordsetPtr rs, const std::function<bool(int)>& mostrada = {});
    static constexpr int kCeldasComparadas = 256;
    ado::RecordsetPtr recordset() const { return rs_; }
    // Reads the recordset again (after changes the recordset does not announce).
    void refrescar();

    // A display format for a column (the runtime's Format patterns and named formats:
    // "Standard", "Medium Date", "###,###"); empty shows the value as text.
    void setFormato(int columna, const QString& formato);
    QString formato(int columna) const;
    void setAlineacion(int columna, int alineacion);
    int alineacion(int columna) const;
    // A column caption in place of the field name (cleared with the formats).
    void setTitulo(int columna, const QString& titulo);

    // The value and the shown text of a cell, by grid row and column. A number in a column
    // without a format shows grouped, with its decimals (VbFormat::columnNumber).
    Variant valor(int fila, int columna) const;
    QString texto(int fila, int columna) const;
    // The text a chosen row hands back: by the column's own format only, so a number in a
    // column without one comes back as the program writes it ("1234,5").
    QString textoDevuelto(int fila, int columna) const;
    // The grid row of the recordset's current record; -1 at BOF, EOF or when unbound.
    int filaActual() const;
    // Makes the record of a grid row the recordset's current record.
    void irAFila(int fila);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    // A cell's shown text and handed-back text for a value of the column.
    QString textoDe(const Variant& v, int columna) const;
    QString textoDevuelto(const Variant& v, int columna) const;
    void desligar();
    bool mismosCampos(ado::Recordset* rs) const;
    void cambioVista();

    ado::RecordsetPtr rs_;
    int observador_ = 0;
    int filas_ = 0;
    int columnas_ = 0;
    std::vector<QString> formatos_;
    std::vector<int> alineaciones_;
    std::vector<QString> titulos_;
};

}  // namespace telvar::dataforms
