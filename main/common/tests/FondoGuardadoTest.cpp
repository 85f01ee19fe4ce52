// Labels that lay down what is under them look as labels painted over it, whatever changes under
// them, and their repaint leaves the frames under them alone.
#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QTest>
#include <QWidget>
#include <array>
#include <functional>
#include <gtest/gtest.h>

#include "EnPantalla.h"
#include "FondoGuardado.h"

using telvar::test::EnPantalla;

using namespace telvar;

namespace {

// As the counter screen: a frame without title around a panel of titled frames, each label just
// under its title (its letters reach below the label's top) and over the frame's line, one of
// them half out of its frame.
struct Ventana {
    QWidget w;
    QGroupBox* exterior = nullptr;
    QWidget* panel = nullptr;
    std::array<QGroupBox*, 3> marcos{};
    std::array<QLabel*, 3> etiquetas{};
    QLabel* debajo = nullptr;  // a widget under the first label, hidden until a step shows it

    explicit Ventana(bool guardado) {
        w.resize(440, 170);
        exterior = new QGroupBox(&w);
        exterior->setGeometry(4, 4, 430, 160);
        panel = new QWidget(exterior);
        panel->setGeometry(6, 6, 418, 148);
        const QString titulos[] = {QStringLiteral("Forma de pago: "), QStringLiteral("Unidad Empaque"), QStringLiteral("TOTAL :  ")};
        const QRect lugares[] = {{8, 10, 169, 41}, {190, 10, 200, 41}, {8, 70, 169, 41}};
        const QRect dentro[] = {{4, 13, 161, 25}, {4, 13, 192, 25}, {-6, 20, 120, 30}};
        for (int i = 0; i < 3; ++i) {
            marcos[i] = new QGroupBox(titulos[i], panel);
            marcos[i]->setGeometry(lugares[i]);
            if (i == 0) {
                debajo = new QLabel(QStringLiteral("debajo"), marcos[i]);
                debajo->setGeometry(20, 16, 60, 20);
                debajo->hide();
            }
            etiquetas[i] = new QLabel(QStringLiteral("Contado pagado y gyp"), marcos[i]);
            etiquetas[i]->setGeometry(dentro[i]);
            etiquetas[i]->setWordWrap(true);
            if (guardado) FondoGuardado(etiquetas[i]);
        }
        w.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        QApplication::setActiveWindow(&w);
        QCoreApplication::processEvents();
    }
};

class Pintadas : public QObject {
public:
    int n = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++n;
        return false;
    }
};

} // namespace

TEST(FondoGuardado, LabelsLookAsPaintedOverWhatIsUnderThem) {
    Ventana plana(false), guardada(true);
    QWidget otra;
    otra.resize(50, 50);
    otra.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&otra));
    QPalette inactiva = QApplication::palette();
    inactiva.setColor(QPalette::Inactive, QPalette::Window, QColor(200, 210, 190));
    inactiva.setColor(QPalette::Inactive, QPalette::WindowText, QColor(90, 20, 20));
    const std::pair<const char*, std::function<void(Ventana&)>> pasos[] = {
        {"the texts changed", [](Ventana& v) { for (QLabel* l : v.etiquetas) l->setText(QStringLiteral("1.234,50")); }},
        {"a title changed", [](Ventana& v) { v.marcos[0]->setTitle(QStringLiteral("Pago")); }},
        {"a frame grown under its label", [](Ventana& v) { v.marcos[1]->resize(200, 30); }},
        {"a label moved in its frame", [](Ventana& v) { v.etiquetas[1]->move(9, 8); }},
        {"a frame disabled", [](Ventana& v) { v.marcos[2]->setEnabled(false); }},
        {"the window's colours", [](Ventana& v) {
             QPalette p = v.w.palette();
             p.setColor(QPalette::Window, QColor(230, 225, 160));
             v.w.setPalette(p);
         }},
        {"a widget shown under a label", [](Ventana& v) {
             v.debajo->show();
             v.etiquetas[0]->setText(QStringLiteral("Crédito"));
         }},
        {"its text over it changed", [](Ventana& v) { v.etiquetas[0]->setText(QStringLiteral("Contado")); }},
        {"it hidden again", [](Ventana& v) { v.debajo->hide(); }},
        {"inactive colours of their own", [&](Ventana& v) { v.w.setPalette(inactiva); }},
        {"the window inactive", [&](Ventana&) { QApplication::setActiveWindow(&otra); }},
        {"a text changed there", [](Ventana& v) { v.etiquetas[2]->setText(QStringLiteral("9")); }},
        {"active again", [](Ventana& v) { QApplication::setActiveWindow(&v.w); }},
        {"and inactive once more", [&](Ventana&) { QApplication::setActiveWindow(&otra); }},
    };
    // Each window's screen taken right after its step: a step on the window's activation leaves
    // the other one as it was.
    for (const auto& [que, paso] : pasos) {
        SCOPED_TRACE(que);
        paso(plana);
        QCoreApplication::processEvents();
        const QImage comoEra = EnPantalla(plana.w);
        EXPECT_EQ(comoEra, plana.w.grab().toImage().convertToFormat(QImage::Format_RGB32));
        paso(guardada);
        QCoreApplication::processEvents();
        const QImage pantalla = EnPantalla(guardada.w);
        EXPECT_EQ(pantalla, comoEra);
        EXPECT_EQ(pantalla, guardada.w.grab().toImage().convertToFormat(QImage::Format_RGB32));
    }
}

TEST(FondoGuardado, ALabelsRepaintLeavesItsFramesAlone) {
    Ventana v(true);
    // The first repaints keep what is under each label.
    for (QLabel* l : v.etiquetas) l->setText(QStringLiteral("1"));
    QCoreApplication::processEvents();
    for (QLabel* l : v.etiquetas) l->setText(QStringLiteral("2"));
    QCoreApplication::processEvents();
    Pintadas marcos;
    for (QWidget* m : {static_cast<QWidget*>(v.exterior), v.panel, static_cast<QWidget*>(v.marcos[0]), static_cast<QWidget*>(v.marcos[1])})
        m->installEventFilter(&marcos);
    const QImage antes = EnPantalla(v.w);
    v.etiquetas[0]->setText(QStringLiteral("3"));
    v.etiquetas[1]->setText(QStringLiteral("4"));
    QCoreApplication::processEvents();
    EXPECT_NE(EnPantalla(v.w), antes);
    EXPECT_EQ(marcos.n, 0);
}
