#pragma once
// Typing into a grid as a user types: key by key, the first key opening the current cell's
// editor as any key does, the others going to that editor. Also the mouse where a user puts it:
// a cell clicked to place the cursor, a button found by what it shows and clicked. Header only;
// the test links Qt6::Test.
//   grid->setRow(r); grid->setCol(c); telvar::test::typeInCell(*grid, "3.456,78");
//   telvar::test::clickButton(window, "Guardar");

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCoreApplication>
#include <QTest>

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
