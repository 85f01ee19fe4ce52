#pragma once
// The cells of the detail grid in the grid's own coordinates: row 0 is the header row and
// column 0 the fixed row-number column, as the callers address them. Qt sees only the
// scrollable part (grid row r, column c is model row r - 1, column c - 1); the header row and
// the fixed column are the view's headers. Loaded rows read their cells from the recordset's
// rows when asked; a row gets texts of its own only when one of its cells is written.
#include <QAbstractTableModel>
#include <QHash>
#include <QString>
#include <memory>
#include <vector>

#include "Recordset.h"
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
    // The same for a cell that exists.
    QString Celda(int r, int c) const { return celda(r, c); }
    // Whether the cell's text reads as a number (as LeerNumeroCelda reads it), and its value.
    // Loaded cells are read once for the life of their rows: call LecturasVigentes first.
    bool NumeroCelda(int r, int c, double& valor) const;
    // Forgets the numbers read under other regional settings or from other rows.
    void LecturasVigentes() const;
    void setTextMatrix(int r, int c, const QString& texto);
    // Whether the cell holds what the user typed in its editor (read by the regional pattern
    // when saved), not a text the program wrote or loaded.
    bool Tecleada(int r, int c) const;

    int ColWidth(int c) const;  // twips; -1 is the default width
    void setColWidth(int c, int twips);
    // While one lives, the widths set are told to the views when the last of them ends, once
    // for each run of neighbouring columns set: a view that hears of each width alone lays its
    // header out again for each.
    class AnchosJuntos {
    public:
        explicit AnchosJuntos(ModeloRejilla& m) : m_(m) { ++m_.anchosJuntos_; }
        ~AnchosJuntos();
        AnchosJuntos(const AnchosJuntos&) = delete;
        AnchosJuntos& operator=(const AnchosJuntos&) = delete;

    private:
        ModeloRejilla& m_;
    };
    QString ColFormat(int c) const;
    void setColFormat(int c, const QString& formato);
    int ColDataType(int c) const;
    void setColDataType(int c, int tipo);
    // A number column's decimal places, for when it carries no format: its cells show grouped
    // with them (VbFormat::columnNumber); -1 the value's own. kSinNumero shows the text as it is.
    static constexpr int kSinNumero = -2;
    int ColEscala(int c) const;
    void setColEscala(int c, int escala);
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
    // A recordset's rows (GetRowsShared) as grid rows 1.. and columns 1..; the row count follows
    // the data; the header row stays. Rows of the same recordset loaded again change only where
    // they differ.
    void LoadRows(ado::ViewRows filas);
    // The rows of the last LoadRows while no data cell, row or column was changed since
    // (numbering and marking aside); nullptr otherwise.
    const ado::ViewRows* FilasIntactas() const { return intacta_ ? &fuente_ : nullptr; }
    // Columns 1.. that show the loaded rows' fields.
    int ColumnasFilas() const { return columnasFuente_; }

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
    // Widths set for the columns of these sections (0-based): no header data of them changed, so
    // the header keeps the size it measured from its titles.
    void AnchosCambiados(int desde, int hasta);

private:
    struct Columna {
        int ancho = -1;
        QString formato;
        int tipo = 0;
        int escala = kSinNumero;
    };
    static constexpr std::uint32_t kSinOrigen = UINT32_MAX;
    // A data row: a loaded row of `fuente_` with its number and marker, or texts of its own.
    struct Fila {
        std::uint32_t origen = kSinOrigen;
        std::int32_t numero = 0;  // column 0 shows it when not 0
        bool marca = false;       // column marcaCol_ shows marcaTexto_
        std::uint64_t tecleadas = 0;  // bit c: column c typed in the editor (columns 1..63)
        std::unique_ptr<std::vector<QString>> textos;
    };
    QString celda(int r, int c) const;
    // The row's own texts, made from what it showed when it has none yet (r >= 1).
    std::vector<QString>& textos(int r);
    Fila& fila(int r) { return filas_[std::size_t(r) - 1]; }
    const Fila& fila(int r) const { return filas_[std::size_t(r) - 1]; }
    QString textoMostrado(int r, int c) const;
    // LoadRows of rows of the recordset already shown while the grid is untouched: only the rows
    // that differ are removed, inserted or told as changed. False (nothing done) otherwise.
    bool CambiarFilas(ado::ViewRows& filas);

    int rows_ = 1;
    int cols_ = 1;
    std::vector<QString> cabecera_{QString()};
    std::vector<Fila> filas_;
    ado::ViewRows fuente_;
    int columnasFuente_ = 0;  // columns 1.. that read `fuente_`
    int marcaCol_ = -1;
    QString marcaTexto_;
    bool intacta_ = false;
    // Numbers read from the texts of loaded cells (dates, decimals), by field and stored row:
    // kSinLeer, kNoNumero or the number.
    struct Lecturas {
        ado::ViewRows de;
        QStringList regional;
        // What a cell's reading needs of the settings, taken once for every cell.
        char16_t moneda = 0;
        bool dobles = true;
        bool decimales = true;
        std::vector<std::vector<double>> valores;
        // Dates by value: a date's text, and so its reading, depends on nothing else.
        QHash<double, double> fechas;
    };
    mutable Lecturas lecturas_;
    std::vector<Columna> columnas_{Columna{}};
    bool headerCentrado_ = false;
    int anchosJuntos_ = 0;
    std::vector<bool> anchosPendientes_;  // by column: a width set that waits to be told
};

}  // namespace telvar::grid
