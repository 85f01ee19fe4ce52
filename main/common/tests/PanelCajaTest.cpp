// A box whose panel comes from the kept picture looks as the style paints it, on its first
// painting and on the repaint after its text or state changed.
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

#include "EnPantalla.h"
#include "PanelCaja.h"

using telvar::test::EnPantalla;

using namespace telvar;

namespace {

struct Caso {
    const char* que;
    QSize tam;
    int puntos;
    std::function<void(QLineEdit&)> antes, cambio;
};

// The window with one box as the case leaves it, the box's panel kept or not: what is on screen
// after the change.
QImage Pintada(const Caso& c, bool guardado) {
    QWidget w;
    w.resize(c.tam + QSize(20, 20));
    auto* caja = new QLineEdit(&w);
    if (guardado) PanelGuardado(caja);
    QFont f = caja->font();
    f.setPointSize(c.puntos);
    caja->setFont(f);
    caja->setAlignment(Qt::AlignCenter);
    caja->setGeometry(QRect(QPoint(7, 9), c.tam));
    caja->setText(QStringLiteral("P1057"));
    c.antes(*caja);
    w.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
    QApplication::setActiveWindow(&w);
    QCoreApplication::processEvents();
    c.cambio(*caja);
    QCoreApplication::processEvents();
    const QImage pantalla = EnPantalla(w);
    // The repaint left what a whole painting of the window shows.
    EXPECT_EQ(pantalla, w.grab().toImage().convertToFormat(QImage::Format_RGB32));
    return pantalla;
}

} // namespace

TEST(PanelCaja, AKeptPanelLooksAsTheStylePaintsIt) {
    const auto nada = [](QLineEdit&) {};
    const Caso casos[] = {
        {"the counter's code box, its text changed", {225, 29}, 20, [](QLineEdit& c) { c.setReadOnly(true); },
         [](QLineEdit& c) { c.setText(QStringLiteral("P20000")); }},
        {"a record number box, disabled", {24, 21}, 8, [](QLineEdit& c) { c.setEnabled(false); },
         [](QLineEdit& c) { c.setText(QStringLiteral("3")); }},
        {"a box taking the focus", {60, 22}, 9, nada, [](QLineEdit& c) { c.setFocus(); }},
        {"a box losing it", {60, 22}, 9, [](QLineEdit& c) { c.setFocus(); }, [](QLineEdit& c) { c.clearFocus(); }},
        // The frame's outline folds on itself in a box this low: painted by the style.
        {"a box too low for its frame", {40, 4}, 9, nada, [](QLineEdit& c) { c.setText(QString()); }},
        {"the lowest box kept", {40, 8}, 9, [](QLineEdit& c) { c.setFocus(); }, [](QLineEdit& c) { c.setText(QString()); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        const QImage estilo = Pintada(c, false);
        EXPECT_EQ(Pintada(c, true), estilo);
    }
}
