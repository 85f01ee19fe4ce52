// The print-range dialog and its range expansion.
#include "frmPrinter.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace telvar::reportctl;

namespace {

TEST(ExpandirRango, RangesExpandAndItemsStayAsTyped) {
    struct Case { QString in, out; };
    const Case cases[] = {
        {"Ejemplo 1, 3, 5; 8-10", "Ejemplo 1,  3,  5, 8, 9, 10"},
        {"1, 3, 5; 8-10", "1,  3,  5, 8, 9, 10"},
        {"   ", ""},
        {"5-3", ""},
        {"4-4", "4"},
        {"1;2,3", "1, 2, 3"},
        {" 2.5 - 4x", "2, 3, 4"},
        {"x-2", "0, 1, 2"},
    };
    for (const Case& c : cases) EXPECT_EQ(ExpandirRango(c.in), c.out) << c.in.toStdString();
}

TEST(frmPrinter, ChoicesComeBackAsText) {
    frmPrinter all;
    all.Imprimir();
    EXPECT_EQ(all.Paginas, QStringLiteral("TODO"));
    frmPrinter current;
    current.opcion(1)->setChecked(true);
    current.Imprimir();
    EXPECT_EQ(current.Paginas, QStringLiteral("ACTUAL"));
    frmPrinter closed;
    closed.Cerrar();
    EXPECT_EQ(closed.Paginas, QString());

    frmPrinter range;
    range.opcion(1)->setChecked(true);
    QFocusEvent focus(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(range.rango(), &focus);
    range.rango()->setText(QStringLiteral("2-3"));
    EXPECT_TRUE(range.opcion(2)->isChecked());
    range.Imprimir();
    EXPECT_EQ(range.Paginas, QStringLiteral("2, 3"));
}

} // namespace
