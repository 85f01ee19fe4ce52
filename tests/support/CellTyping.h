#pragma once
// Typing into a grid as a user types: key by key, the first key opening the current cell's
// editor as any key does, the others going to that editor. Header only; the test links
// Qt6::Test.
//   grid->setRow(r); grid->setCol(c); telvar::test::typeInCell(*grid, "3.456,78");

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

}  // namespace telvar::test
