#pragma once
// The cells of the detail grid in the grid's own coordinates: row 0 is the header row and
// column 0 the fixed row-number column, as the callers address them. Qt sees only the
// scrollable part (grid row r, column c is model row r - 1, column c - 1); the header row and
// the fixed column are the view's headers. Rows live in one vector of texts, never in items.
#include <QAbstractTableModel>
#include <QString>
#include <vector>

#include "Variant.h"

namespace telvar::grid {

// Column data types the grid distinguishes (the rest show their text as it is).
constexpr int kTipoTexto = 8;
constexpr int kTipoLogico = 11;

class ModeloRejilla : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ModeloRejilla(QObject* parent = nullptr);

    int Rows() const { return rows_; }
    void setRows(int n);
    int Cols() const { return cols_; }
    void setCols(int n);

    // Text of a cell; "" outside the grid.
    QString TextMatrix(int r, int c) const;
    // The same without a copy; the cell must exist.
    const QString& Celda(int r, int c) const { return celda(r, c); }
    void setTextMatrix(int r, int c, const QString& texto);

    int ColWidth(int c) const;  // twips; -1 is the default width
    void setColWidth(int c, int twips);
    QString ColFormat(int c) const;
    void setColFormat(int c, const QString& formato);
    int ColDataType(int c) const;
    void setColDataType(int c, int tipo);
    // Alignment of header cells (the grid's 4: centred).
    void setHeaderCentrado(bool v);

    // Appends a row (or inserts it before `antes`), cells given by tabs in `fila`.
    void AddItem(const QString& fila, int antes = -1);
    void RemoveItem(int r);
    // Rows 1..hasta numbered in column 0 and given `texto` in column c, with one notice for all.
    void NumerarYMarcar(int hasta, int c, const QString& texto);
    // Empties the scrollable cells (texts only); the header row and column 0 stay.
    void ClearDatos();
    // Empties every cell.
    void Clear();
    // A recordset's GetRows (one vector per field) into grid rows 1.. and columns 1..; the row
    // count follows the data; the header row stays.
    void LoadArray(const std::vector<std::vector<Variant>>& columnas);

    // Texts of a logical cell: "-1" checked, "0" not.
    static bool TextoMarcado(const QString& texto);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Whether cells may be typed into (the grid's edit mode); the view asks.
    bool editable = true;

signals:
    // A cell changed through the view's editor or check box (grid coordinates).
    void CeldaCambiada(int r, int c);

private:
    struct Columna {
        int ancho = -1;
        QString formato;
        int tipo = 0;
    };
    QString& celda(int r, int c) { return celdas_[std::size_t(r) * cols_ + c]; }
    const QString& celda(int r, int c) const { return celdas_[std::size_t(r) * cols_ + c]; }
    QString textoMostrado(int r, int c) const;

    int rows_ = 1;
    int cols_ = 1;
    std::vector<QString> celdas_{QString()};
    std::vector<Columna> columnas_{Columna{}};
    bool headerCentrado_ = false;
};

}  // namespace telvar::grid
