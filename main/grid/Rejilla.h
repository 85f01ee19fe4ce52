#pragma once
// The grid control of `RejillaEsp`: a table view over `ModeloRejilla` with the members and
// notifications its hosts use, in grid coordinates (row 0 header, column 0 fixed).
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <optional>
#include <utility>

#include "ModeloRejilla.h"

namespace telvar::grid {

class Rejilla : public QTableView {
    Q_OBJECT
public:
    explicit Rejilla(QWidget* parent = nullptr);

    ModeloRejilla& Modelo() { return *modelo_; }
    const ModeloRejilla& Modelo() const { return *modelo_; }

    int Rows() const { return modelo_->Rows(); }
    void setRows(int n) { modelo_->setRows(n); }
    int Cols() const { return modelo_->Cols(); }
    void setCols(int n);
    QString TextMatrix(int r, int c) const { return modelo_->TextMatrix(r, c); }
    void setTextMatrix(int r, int c, const QString& t) { modelo_->setTextMatrix(r, c, t); }
    // The current cell's text.
    QString Text() const { return TextMatrix(Row(), Col()); }
    void setText(const QString& t) { setTextMatrix(Row(), Col(), t); }
    int ColWidth(int c) const { return modelo_->ColWidth(c); }
    void setColWidth(int c, int twips);
    QString ColFormat(int c) const { return modelo_->ColFormat(c); }
    void setColFormat(int c, const QString& f) { modelo_->setColFormat(c, f); }
    int ColDataType(int c) const { return modelo_->ColDataType(c); }
    void setColDataType(int c, int t) { modelo_->setColDataType(c, t); }
    void AddItem(const QString& fila, int antes = -1) { modelo_->AddItem(fila, antes); }
    void RemoveItem(int r) { modelo_->RemoveItem(r); }
    void Clear() { modelo_->Clear(); }
    void LoadRows(ado::ViewRows filas) { modelo_->LoadRows(std::move(filas)); }

    // The current cell (0 when there is none). Setting them raises the row-change notices.
    int Row() const { return row_; }
    void setRow(int r) { irA(r, col_ > 0 ? col_ : 1); }
    int Col() const { return col_; }
    void setCol(int c) { irA(row_, c); }
    int TopRow() const;
    void setTopRow(int r);
    bool RowIsVisible(int r) const;
    void ShowCell(int r, int c);
    void Refresh() { viewport()->update(); }
    // The text in the cell editor while a cell is being edited, else "".
    QString EditText() const;
    void setEditText(const QString& t);
    // While KeyPressEdit is notified: the key came from the numeric keypad.
    bool TecladoNumerico() const { return tecladoNumerico_; }

signals:
    void BeforeRowColChange(int OldRow, int OldCol, int NewRow, int NewCol, bool& Cancel);
    void AfterRowColChange(int OldRow, int OldCol, int NewRow, int NewCol);
    // A typed cell was committed (grid coordinates).
    void AfterEdit(int Row, int Col);
    // Keys in the cell editor: the code may be changed, 0 swallows it; a character changed by
    // KeyPressEdit is typed in place of the key's.
    void KeyDownEdit(int Row, int Col, int& KeyCode, int Shift);
    void KeyPressEdit(int Row, int Col, int& KeyAscii);
    void ChangeEdit();
    // Keys on the grid itself (not in the editor).
    void KeyDown(int& KeyCode, int Shift);
    void DblClick();
    // A cell changed by typing, a check box or a program write through the model.
    void CeldaCambiada(int Row, int Col);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool focusNextPrevChild(bool next) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    friend class EditorRejilla;
    void irA(int r, int c);
    void avisarAntes(int oldR, int oldC, int newR, int newC, bool& cancel);
    void tomarDesvio(int oldR, int oldC);
    void tomarCursor();
    void aplicarAnchos(int desde, int hasta);

    ModeloRejilla* modelo_;
    int row_ = 0;
    int col_ = 0;
    bool revirtiendo_ = false;
    bool enAviso_ = false;
    bool tecladoNumerico_ = false;
    std::optional<std::pair<int, int>> desvio_;
    QPointer<QLineEdit> editor_;
};

}  // namespace telvar::grid
