// Open windows in load order and the lookup of one of them, offscreen.
#include "GeneralPRG.h"

#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

using namespace telvar;
using namespace telvar::GeneralPRG;

namespace {

std::unique_ptr<QWidget> ventana(const QString& caption) {
    auto w = std::make_unique<QWidget>();
    w->setWindowTitle(caption);
    return w;
}

}  // namespace

TEST(VentanasAbiertas, OrdenDeCargaSinHijosNiMenus) {
    ASSERT_TRUE(VentanasAbiertas().isEmpty()) << "an earlier test left windows open";
    QMainWindow principal;
    auto a = ventana(QStringLiteral("A"));
    QDialog b(&principal);  // a dialog with owner is still a window of its own
    QMenu menu;
    auto suelto = new QLabel(QStringLiteral("x"));  // made without parent, then placed in a window
    a->setLayout(new QVBoxLayout);
    a->layout()->addWidget(suelto);
    auto c = ventana(QStringLiteral("C"));
    EXPECT_EQ(VentanasAbiertas(), (QList<QWidget*>{&principal, a.get(), &b, c.get()}));
    a.reset();  // unloading closes the gap
    EXPECT_EQ(VentanasAbiertas(), (QList<QWidget*>{&principal, &b, c.get()}));
}

TEST(FormularioAbierto, PorElTextoTrasElCorchete) {
    QMainWindow principal;
    principal.setWindowTitle(QStringLiteral("COTIZACIONES]"));
    auto maestro = ventana(QStringLiteral("Cotizaciones [COTIZACIONES]"));
    auto otra = ventana(QStringLiteral("  COTIZACIONES]  "));
    auto sinCorchete = ventana(QStringLiteral("Consulta"));

    struct Caso {
        const char* caption;
        int posicion;
    };
    const Caso casos[] = {
        {"Cotizaciones [COTIZACIONES]", 2},  // the text keeps its "]"; the main window is skipped
        {"[COTIZACIONES", 0},
        {"  Consulta ", 3},                    // no "[": the whole caption
        {"Otra [Consulta", 3},
        {"Cotizaciones [cotizaciones]", 0},    // compared by character code
        {"", 0},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(FormularioAbierto(QString::fromUtf8(c.caption), 0), c.posicion) << c.caption;
        EXPECT_EQ(FormularioAbierto(QString::fromUtf8(c.caption), -1), c.posicion) << c.caption;
    }
    otra.reset();
    EXPECT_EQ(FormularioAbierto(QStringLiteral("Cotizaciones [COTIZACIONES]"), 0), 0);
}

TEST(FormularioAbierto, PorManejadorNativo) {
    QMainWindow principal;
    auto uno = ventana(QStringLiteral("Uno"));
    auto dos = ventana(QStringLiteral("Dos"));
    const auto handle = qint64(dos->winId());
    ASSERT_GT(handle, 0);
    EXPECT_EQ(FormularioAbierto(QString(), handle), 2);
    EXPECT_EQ(FormularioAbierto(QStringLiteral("[Uno"), handle), 2);  // the handle wins over the caption
    EXPECT_EQ(FormularioAbierto(QString(), qint64(principal.winId())), 0);  // never the main window
    EXPECT_EQ(FormularioAbierto(QString(), handle + 1000), 0);
}

TEST(VentanasAbiertas, UnaVentanaBloqueadaPorUnDialogoNoTomaClicsHastaQueSeCierra) {
    // The notice of the block stops at the window; the block itself is Qt's and holds.
    QWidget w;
    auto* boton = new QPushButton(QStringLiteral("Aceptar"), &w);
    int clics = 0;
    QObject::connect(boton, &QPushButton::clicked, [&] { ++clics; });
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Clicked as the window system delivers it, where Qt refuses a blocked window's input.
    const auto clic = [&] { QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, boton->geometry().center()); };
    QDialog d;
    int durante = -1;
    QTimer::singleShot(0, [&] {
        clic();
        durante = clics;
        d.accept();
    });
    d.exec();
    EXPECT_EQ(durante, 0);
    clic();
    EXPECT_EQ(clics, 1);
}
