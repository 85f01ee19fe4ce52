// The counter windows' frames repaint only what a repaint reaches: what is on screen after a label
// inside them changes is what a whole painting of the same window shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <array>
#include <vector>

#include "EnPantalla.h"
#include "FondoGuardado.h"
#include "MarcoMostrador.h"

using telvar::test::EnPantalla;

using namespace telvar::sales;

namespace {

// The window after each step, its labels laying down what is under them or not: the screen after
// the labels' change, then after a title's.
std::array<QImage, 2> Pintada(bool guardado) {
    // As the counter screen's: a frame without title around titled frames, each label inside
    // just under its title (whose letters go below the label's top), one label across a line.
    QWidget w;
    w.resize(420, 160);
    QGroupBox* exterior = MarcoMostrador(QString(), &w);
    exterior->setGeometry(4, 4, 412, 150);
    struct Caja {
        QString titulo;
        QRect marco, etiqueta;
    };
    const Caja cajas[] = {{QStringLiteral("Forma de pago: "), {8, 10, 169, 41}, {4, 13, 161, 25}},
                          {QStringLiteral("Unidad Empaque"), {190, 10, 200, 41}, {4, 13, 192, 25}},
                          {QStringLiteral("TOTAL :  "), {8, 70, 169, 41}, {-6, 20, 120, 30}}};
    std::vector<QLabel*> etiquetas;
    for (const Caja& c : cajas) {
        QGroupBox* g = MarcoMostrador(c.titulo, exterior);
        g->setGeometry(c.marco);
        auto* l = new QLabel(QStringLiteral("Contado pagado y gyp"), g);
        l->setGeometry(c.etiqueta);
        if (guardado) telvar::FondoGuardado(l);
        etiquetas.push_back(l);
    }
    w.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
    QCoreApplication::processEvents();
    const QImage antes = EnPantalla(w);

    std::array<QImage, 2> pasos;
    for (QLabel* l : etiquetas) l->setText(QStringLiteral("1"));
    QCoreApplication::processEvents();
    pasos[0] = EnPantalla(w);
    EXPECT_NE(pasos[0], antes) << "the labels' change was not painted";
    EXPECT_EQ(pasos[0], w.grab().toImage().convertToFormat(QImage::Format_RGB32));

    // A title changed repaints it whole, as the new size of its text asks.
    static_cast<QGroupBox*>(etiquetas[0]->parentWidget())->setTitle(QStringLiteral("Pago"));
    QCoreApplication::processEvents();
    pasos[1] = EnPantalla(w);
    EXPECT_EQ(pasos[1], w.grab().toImage().convertToFormat(QImage::Format_RGB32));
    return pasos;
}

} // namespace

TEST(MarcoMostrador, ALabelRepaintedInsideItsFramesLeavesTheWindowAsAWholePainting) {
    const std::array<QImage, 2> sobre = Pintada(false);
    // Labels that keep their frames' painting under them look the same.
    EXPECT_EQ(Pintada(true), sobre);
}

TEST(MarcoMostrador, ATitleLooksAsThePainterWritesIt) {
    // A disabled frame writes its title through the painter's text; with the same colours in
    // both states, an enabled one must look the same, fitting or cut by a narrow frame, plain or
    // bold, its accents and tails past its line's height.
    QPalette paleta = QApplication::palette();
    for (int rol = 0; rol < QPalette::NColorRoles; ++rol)
        paleta.setBrush(QPalette::Disabled, QPalette::ColorRole(rol), paleta.brush(QPalette::Active, QPalette::ColorRole(rol)));
    for (const QString& titulo : {QStringLiteral("Forma de pago: "), QStringLiteral("ÁÉÍ ñandú gyp"), QStringLiteral("TOTAL :  ")})
        for (const double puntos : {9.0, 10.5, 14.0})
            for (const int ancho : {160, 40}) {
                QImage caras[2];
                for (const bool activo : {true, false}) {
                    QWidget w;
                    w.setPalette(paleta);
                    w.resize(170, 40);
                    QGroupBox* g = MarcoMostrador(titulo, &w);
                    QFont f = g->font();
                    f.setPointSizeF(puntos);
                    f.setBold(puntos > 10);
                    g->setFont(f);
                    g->setGeometry(4, 4, ancho, 32);
                    g->setEnabled(activo);
                    caras[activo] = w.grab().toImage();
                }
                EXPECT_EQ(caras[true], caras[false]) << titulo.toStdString() << ' ' << puntos << ' ' << ancho;
            }
}
