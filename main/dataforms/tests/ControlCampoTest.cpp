// Both field controls through the one host interface: members, the ten events and the
// placement in twips; and the hosts' control array.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

#include "Campo.h"
#include "ControlCampo.h"
#include "TsrCampo.h"
#include "VbError.h"

using namespace telvar;
using namespace telvar::dataforms;

namespace {

// One entry per control class. The inner box is reached by an unchecked cast to the concrete
// class, so crear and caja of an entry have to name the same class.
struct Clase {
    const char* nombre;
    std::function<ControlCampo*(QWidget*)> crear;
    std::function<QLineEdit*(ControlCampo*)> caja;
};

// Each control is created with the host widget as its parent, which deletes it, so the tests hold
// plain pointers and free nothing.
const Clase kClases[] = {
    {"Campo", [](QWidget* p) -> ControlCampo* { return new Campo(p); },
     [](ControlCampo* c) { return static_cast<Campo*>(c)->txtCampoW(); }},
    {"TsrCampo", [](QWidget* p) -> ControlCampo* { return new TsrCampo(p); },
     [](ControlCampo* c) { return static_cast<TsrCampo*>(c)->txtCampo(); }},
};

class ControlCampoTest : public ::testing::TestWithParam<Clase> {};

// Calls go through ControlCampo alone, except for reaching the inner box, so a difference between
// the two classes fails under the name of the class concerned.
TEST_P(ControlCampoTest, HostsDriveEitherControlThroughTheSameMembersAndEvents) {
    QWidget host;
    ControlCampo* c = GetParam().crear(&host);
    QStringList eventos;
    QObject::connect(c, &ControlCampo::FueModificado, [&] { eventos << "FueModificado"; });
    QObject::connect(c, &ControlCampo::KeyPress, [&](int& k) {
        eventos << QStringLiteral("KeyPress %1").arg(k);
        // The code is passed by reference, and setting it to 0 cancels the key before it reaches
        // the text, as in VB.
        if (k == 'x') k = 0;   // the host swallows it
    });
    QObject::connect(c, &ControlCampo::KeyDown, [&](int& k, int&) { eventos << QStringLiteral("KeyDown %1").arg(k); });
    QObject::connect(c, &ControlCampo::PresionoTecla, [&](int& k, int&) { eventos << QStringLiteral("PresionoTecla %1").arg(k); });

    c->setTitulo(QStringLiteral("Nombre"));
    c->setTipoDatos(Variant(QStringLiteral("texto")));
    c->setAnchoTit(Variant(1500));
    c->setAnchoTxt(Variant(2000));
    c->setAnchoDes(Variant(0));
    c->setFormatoCampo(QStringLiteral(">"));
    c->setAlineacion(1);
    c->setValorAnterior(QStringLiteral("antes"));
    EXPECT_EQ(c->TipoDatos().toText(), QStringLiteral("TEXTO"));
    EXPECT_EQ(c->AnchoTit(), 1500);
    EXPECT_EQ(c->AnchoTxt(), 2000);
    EXPECT_EQ(c->FormatoCampo(), QStringLiteral(">"));
    EXPECT_EQ(c->Alineacion(), 1);
    EXPECT_EQ(c->ValorAnterior(), QStringLiteral("antes"));
    // Compared by its start, since the shown caption may end in a colon, as it does in the rows of
    // the parameter dialog.
    EXPECT_TRUE(c->Titulo().startsWith(QStringLiteral("Nombre")));

    c->setTexto(Variant(QStringLiteral("abc")));
    EXPECT_EQ(c->Texto().toText(), QStringLiteral("abc"));
    c->setDescripcion(QStringLiteral("desc"));
    EXPECT_EQ(c->Descripcion(), QStringLiteral("desc"));

    // Placement in twips, as the engine writes it.
    c->setTop(450);
    // At 96 dpi a pixel is 15 twips, so 450, 300 and 375 are 30, 20 and 25 whole pixels and
    // survive a conversion to pixels and back.
    c->setLeft(300);
    c->setHeight(375);
    EXPECT_EQ(c->Top(), 450);
    EXPECT_EQ(c->Left(), 300);
    EXPECT_EQ(c->Height(), 375);
    c->setVisible(false);
    EXPECT_FALSE(c->Visible());
    c->setVisible(true);
    // The host has not been shown yet, so QWidget::isVisible() would be false here. Visible() has
    // to report the control's own setting, not whether it is on the screen.
    EXPECT_TRUE(c->Visible());
    c->setTabIndex(4);
    EXPECT_EQ(c->TabIndex(), 4);

    host.show();
    // focusWidget() answers for the active window, so the host has to be shown and active before
    // SetFocus can be checked.
    QApplication::setActiveWindow(&host);
    c->SetFocus();
    EXPECT_EQ(QApplication::focusWidget(), GetParam().caja(c));

    // Drops what the setters above may have logged, so that the checks below see the key alone.
    eventos.clear();
    QLineEdit* caja = GetParam().caja(c);
    QKeyEvent x(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(caja, &x);
    EXPECT_TRUE(eventos.contains("KeyPress 120")) << eventos.join(", ").toStdString();
    EXPECT_EQ(c->Texto().toText(), QStringLiteral("abc"));   // swallowed
    EXPECT_FALSE(eventos.contains("FueModificado"));
    c->NuevoEditado = true;
    caja->insert(QStringLiteral("y"));   // an edit of the box, as the user's
    EXPECT_TRUE(eventos.contains("FueModificado")) << eventos.join(", ").toStdString();
    // ">" is the upper-case format in VB, so either case of y is accepted. Where it lands depends
    // on the cursor and selection left by the focus, hence the search instead of an exact text.
    EXPECT_TRUE(c->Texto().toText().contains(u'y', Qt::CaseInsensitive)) << c->Texto().toText().toStdString();
}

TEST_P(ControlCampoTest, TheControlArrayLoadsHiddenCopiesOfElementZeroInTabOrder) {
    QWidget host;
    ControlCampo* c0 = GetParam().crear(&host);
    c0->setAnchoTit(Variant(1200));
    c0->setAnchoTxt(Variant(1800));
    c0->setAnchoDes(Variant(900));
    c0->setTipoDatos(Variant(QStringLiteral("NUMERO")));
    c0->setTabIndex(3);
    // The array starts from an existing control as element 0, which is the model for the ones
    // loaded later.
    ArregloCampos a(c0);
    EXPECT_EQ(a.Count(), 1);
    ControlCampo* c1 = a.Load(1);
    ControlCampo* c2 = a.Load(2);
    EXPECT_EQ(a.Count(), 3);
    EXPECT_EQ(a[2], c2);
    // Reading an index that is not loaded gives null, whereas loading a wrong one throws, as
    // checked below.
    EXPECT_EQ(a.Item(3), nullptr);
    for (ControlCampo* c : {c1, c2}) {
        EXPECT_FALSE(c->Visible());
        EXPECT_EQ(c->parentWidget(), &host);
        EXPECT_EQ(c->AnchoTit(), 1200);
        EXPECT_EQ(c->AnchoDes(), 900);
        EXPECT_EQ(c->TipoDatos().toText(), QStringLiteral("NUMERO"));
        EXPECT_EQ(c->Texto().toText(), QString());
        // The copy has to be of the concrete class of element 0, though the array knows it just as
        // a ControlCampo.
        EXPECT_STREQ(c->metaObject()->className(), c0->metaObject()->className());
    }
    // Tab positions follow on from element 0: 3 + 1 = 4 and 3 + 2 = 5.
    EXPECT_EQ(c1->TabIndex(), 4);
    EXPECT_EQ(c2->TabIndex(), 5);

    // Returns 0 when nothing is thrown, so a load that wrongly succeeds fails the comparison
    // instead of passing unnoticed.
    const auto error = [&](int i) {
        try {
            a.Load(i);
        } catch (const VbError& e) {
            return e.number();
        }
        return 0;
    };
    // VB's own numbers: 360 is an object already loaded, 340 a control array element that does not
    // exist.
    EXPECT_EQ(error(2), 360);
    EXPECT_EQ(error(5), 340);
    ArregloCampos vacio;
    EXPECT_EQ(vacio.Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Controles, ControlCampoTest, ::testing::ValuesIn(kClases),
                         [](const auto& info) { return std::string(info.param.nombre); });

}  // namespace

// The data forms' number box: a click into it selects the shown 0, so a typed 2 gives 2.
TEST(CampoEntrada, EnteringANumberBoxSelectsItsTextSoATypedDigitReplacesIt) {
    QWidget host;
    host.resize(400, 100);
    // Holds the focus first, so that the click really brings it into the number box.
    auto* otro = new QLineEdit(&host);
    otro->move(0, 60);
    auto* c = new Campo(&host);
    c->setTipoDatos(Variant(QStringLiteral("NUMERO")));
    c->setAnchoTit(Variant(1500));
    c->setAnchoTxt(Variant(1500));
    c->NuevoEditado = true;
    c->setTexto(Variant(0));
    host.show();
    host.activateWindow();
    // Real focus changes need an active window, and the steps below mean nothing without one, so
    // the test stops here if it does not come.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    otro->setFocus();
    QLineEdit* caja = c->txtCampoW();

    // The click that brings the focus must not undo the selection.
    QTest::mouseClick(caja, Qt::LeftButton, {}, QPoint(caja->width() - 4, caja->height() / 2));
    // Gives queued work, such as a selection made after the mouse event, its turn before the key
    // arrives.
    QApplication::processEvents();
    QTest::keyClick(caja, Qt::Key_2);
    // The click lands at the right end of the box. Without the selection the 2 would be added
    // behind the 0 and give "02".
    EXPECT_EQ(caja->text(), QStringLiteral("2"));

    // Ctrl+A selects again; the next digit replaces the text.
    QTest::keyClick(caja, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(caja->selectedText(), QStringLiteral("2"));
    QTest::keyClick(caja, Qt::Key_7);
    EXPECT_EQ(caja->text(), QStringLiteral("7"));

    // The box takes no more characters than its column holds.
    c->setTipoDatos(Variant(QStringLiteral("TEXTO")));
    c->setLongitudMaxima(3);
    caja->selectAll();
    QTest::keyClicks(caja, QStringLiteral("abcdef"));
    EXPECT_EQ(caja->text(), QStringLiteral("abc"));
    // Zero lifts the limit instead of allowing no characters, so "def" is added behind "abc".
    c->setLongitudMaxima(0);
    QTest::keyClicks(caja, QStringLiteral("def"));
    EXPECT_EQ(caja->text(), QStringLiteral("abcdef"));
}
