#pragma once
// Typing into a grid as a user types: key by key, the first key opening the current cell's
// editor as any key does, the others going to that editor. Also the mouse where a user puts it:
// a cell clicked to place the cursor, a button found by what it shows and clicked. Header only;
// the test links Qt6::Test.
//   grid->setRow(r); grid->setCol(c); telvar::test::typeInCell(*grid, "3.456,78");
//   telvar::test::TeclearLinea(*grid, r, {{4, "GEN001"}, {5, "2"}}); telvar::test::DejarFila(*grid);
//   telvar::test::TeclearCampo(window, "NumeroRef", "F-100");
//   telvar::test::clickButton(window, "Guardar");

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <initializer_list>
#include <utility>

namespace telvar::test {

enum class CellEnd {
    Enter,  // Enter commits the cell (the view's delegate queues it; pending events run)
    Open,   // the editor stays open, as when the user goes on with an arrow key or a click
};

inline void typeInCell(QAbstractItemView& view, const QString& text, CellEnd end = CellEnd::Enter) {
    const QModelIndex at = view.currentIndex();
    for (const QChar c : text) {
        QWidget* editor = view.indexWidget(at);
        QTest::keyClick(editor ? editor : &view, c.toLatin1());
    }
    if (end == CellEnd::Open) return;
    if (QWidget* editor = view.indexWidget(at)) {
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
}

// The cell `at` clicked: the view takes the focus and its cursor moves there, as the view's own
// checks of leaving a row or a cell allow.
inline void clickCell(QAbstractItemView& view, const QModelIndex& at) {
    view.scrollTo(at);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(at).center());
    QCoreApplication::processEvents();
}

// A line typed into row `fila` of a grid numbered as it shows (its first row and column are
// headings, so the model's cell is one less each way): each cell clicked, then typed key by key
// and closed with Enter; an empty text is a cell left alone. False when a click could not put the
// cursor on its cell (the grid's check of the cell before kept it there).
template <class Grid>
bool TeclearLinea(Grid& grid, int fila, std::initializer_list<std::pair<int, QString>> celdas) {
    for (const auto& [col, texto] : celdas) {
        if (texto.isEmpty()) continue;
        clickCell(grid, grid.model()->index(fila - 1, col - 1));
        if (grid.Row() != fila || grid.Col() != col) return false;
        typeInCell(grid, texto);
    }
    return true;
}

// The row being typed left as the user leaves it, by the Down key into the entry row below (Up
// from a line that has none); the grid keeps it, or refuses it and stays. True when the cursor
// left the row.
template <class Grid>
bool DejarFila(Grid& grid, Qt::Key tecla = Qt::Key_Down) {
    const int fila = grid.Row();
    QWidget* editor = grid.indexWidget(grid.currentIndex());
    QTest::keyClick(editor ? editor : &grid, tecla);
    QCoreApplication::processEvents();
    return grid.Row() != fila;
}

// A box clicked and `texto` typed over what it holds (selected with Home and Shift+End when the
// click did not select it: a simulated Ctrl+A carries the text "a", which a box may take).
inline void TeclearCampo(QLineEdit& caja, const QString& texto) {
    QTest::mouseClick(&caja, Qt::LeftButton);
    QCoreApplication::processEvents();
    if (!caja.text().isEmpty() && caja.selectedText() != caja.text()) {
        QTest::keyClick(&caja, Qt::Key_Home);
        QTest::keyClick(&caja, Qt::Key_End, Qt::ShiftModifier);
    }
    QTest::keyClicks(&caja, texto);
}

// Each text typed where the focus of `ventana` stands, then Enter, as the window moves the focus
// on; false when the focus left the window first. An empty text is Enter alone.
inline bool TeclearEnFoco(QWidget& ventana, std::initializer_list<QString> textos) {
    for (const QString& texto : textos) {
        QWidget* foco = QApplication::focusWidget();
        if (!foco || foco->window() != ventana.window()) return false;
        QTest::keyClicks(foco, texto);
        QTest::keyClick(foco, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    return true;
}

// A key pressed where the focus stands in `ventana` (on `ventana` itself when none of its controls
// has it); pending events run afterwards.
inline void TeclaEnFoco(QWidget& ventana, Qt::Key tecla, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* foco = QApplication::focusWidget();
    QTest::keyClick(foco && ventana.isAncestorOf(foco) ? foco : &ventana, tecla, mods);
    QCoreApplication::processEvents();
}

// The header box of field `nombre` (any case) of a data window typed; false when the window has
// no such field.
template <class Window>
bool TeclearCampo(Window& w, const QString& nombre, const QString& texto) {
    for (auto* campo : w.Campos()) {
        if (campo->NombreCampo.compare(nombre, Qt::CaseInsensitive) != 0 || !campo->CajaTexto()) continue;
        TeclearCampo(*campo->CajaTexto(), texto);
        return true;
    }
    return false;
}

// The one button of `window` (its dialogs' included) that is shown and enabled and shows `seen`
// as its caption or its tooltip, clicked; false when there is none or more than one. Pending
// events run afterwards, as the user's next move lets them.
inline bool clickButton(QWidget& window, const QString& seen) {
    QAbstractButton* found = nullptr;
    for (QAbstractButton* b : window.findChildren<QAbstractButton*>()) {
        if (!b->isVisible() || !b->isEnabled() || (b->text() != seen && b->toolTip() != seen)) continue;
        if (found) return false;
        found = b;
    }
    if (!found) return false;
    QTest::mouseClick(found, Qt::LeftButton);
    QCoreApplication::processEvents();
    return true;
}

}  // namespace telvar::test
