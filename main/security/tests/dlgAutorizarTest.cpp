// The authorisation dialog offscreen: its layout in twips by mode, message and value rows, and
// the keys and formats of the value boxes.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "NumerosTecleados.h"
#include "ScriptedAnswers.h"
#include "TextosCortados.h"
#include "TsrParametros.h"
#include "dlgAutorizar.h"

using namespace telvar;
using telvar::security::dlgAutorizar;

namespace {

// Geometry is compared in twips, so the expectations stay in the form's own units whatever the
// pixel scale.
QRect tw(const QWidget* w) { return dlgAutorizar::Tw(w); }

// Sends the focus event straight to the widget, because an offscreen window may never become
// active. sendEvent is synchronous, so the dialog's focus handling has finished on return. The
// real keyboard focus does not move.
void foco(QWidget* w, QEvent::Type t) {
    QFocusEvent e(t, Qt::TabFocusReason);
    QCoreApplication::sendEvent(w, &e);
}

TEST(dlgAutorizarTest, CredentialsLayoutFollowsTheMessageBand) {
    dlgAutorizar con;
    con.MensajeDlg = QStringLiteral("Solicitando Autorizacion para: algo");
    con.NumLineas = 3;
    // The message and its line count are set first: setUsuario is the last call before the layout
    // is measured, and Cargar is not called here.
    con.setUsuario(QStringLiteral("ana"));
    // The label keeps a margin of 60 on both sides, so 5025 leaves 4905; three lines take 780.
    EXPECT_EQ(tw(con.lblMsg()), QRect(60, 60, 5025 - 120, 780));
    EXPECT_EQ(con.AltoVentana(), 1777 + 885 + 500);
    // 3162 - 500 - 1777 = 885, so the credentials panel starts right where the 885 message band
    // ends.
    EXPECT_EQ(tw(con.PicInf()).top(), con.AltoVentana() - 500 - 1777);
    EXPECT_FALSE(con.txtUserName()->isHidden());
    EXPECT_TRUE(con.PicMed()->isHidden());
    EXPECT_EQ(con.txtUserName()->text(), QStringLiteral("ana"));
    EXPECT_TRUE(con.cmdOK()->isDefault());

    // With no message the band disappears and the window takes a fixed height.
    dlgAutorizar sin;
    sin.Cargar();
    EXPECT_TRUE(sin.lblMsg()->isHidden());
    EXPECT_EQ(sin.AltoVentana(), 2300);
}

// The sale prices asked after a purchase line: their names are shown whole, the boxes keep
// their right edge.
TEST(dlgAutorizarTest, LongValueNamesWidenTheCaptionColumn) {
    TsrParametros p;
    for (const char* n : {"PrecioVenta0", "PrecioVenta1", "PrecioVentaMinimo"})
        p.Add(QString::fromLatin1(n), QStringLiteral("NUMERO"), QStringLiteral("NUMERO"), Variant(), QString(), Variant(1500));
    dlgAutorizar d;
    d.MensajeDlg = QStringLiteral("Precios de venta");
    d.NumLineas = 1;
    d.Parametros = &p;
    d.setUsuario(QStringLiteral("ana"));
    ASSERT_EQ(d.Filas(), 3);
    // The clipped texts are joined so that a failure prints the captions that were cut, not just a
    // count.
    EXPECT_EQ(test::textosCortados(&d).join(u','), QString()) << "cut";
    for (int i = 0; i < d.Filas(); ++i) {
        // Left plus width gives the edge itself, 4455; QRect::right() would be one less. A box may
        // become narrower, but this edge must not move.
        EXPECT_EQ(tw(d.TxtValor(i)).left() + tw(d.TxtValor(i)).width(), 1410 + 3045) << i;
        EXPECT_LT(tw(d.Etiqueta(i)).right(), tw(d.TxtValor(i)).left()) << i;
    }
}

TEST(dlgAutorizarTest, ValueOnlyModeHidesCredentialsAndStacksValueRows) {
    TsrParametros p;
    p.Add(QStringLiteral("Monto"), QStringLiteral("NUMERO"), QStringLiteral("NUMERO"), Variant(), QString(), Variant(1234.5));
    p.Add(QStringLiteral("Cliente"), QStringLiteral("TEXTO"), QStringLiteral("UCASE"), Variant(), QStringLiteral("TERCEROS"),
          Variant(QStringLiteral("pepe")));
    p.Add(QStringLiteral("Fecha"), QStringLiteral("FECHA"), QString(), Variant(), QString(), Variant(), true);
    dlgAutorizar d;
    // An already accepted login, set before setUsuario, is what selects the mode without
    // credentials.
    d.LoginSucceeded = true;
    d.MensajeDlg = QStringLiteral("Valores");
    d.NumLineas = 3;
    d.Parametros = &p;
    d.setUsuario(QStringLiteral("ana"));
    for (QWidget* w : {static_cast<QWidget*>(d.txtUserName()), static_cast<QWidget*>(d.txtPassword())})
        EXPECT_TRUE(w->isHidden());
    EXPECT_EQ(tw(d.cmdOK()).top(), 180);
    EXPECT_EQ(tw(d.PicInf()).height(), 750);
    EXPECT_EQ(tw(d.FrameInf()).height(), 690);
    EXPECT_TRUE(d.TieneParam);
    EXPECT_TRUE(p.EnEdicion());

    ASSERT_EQ(d.Filas(), 3);
    EXPECT_EQ(d.Etiqueta(1)->text(), QStringLiteral("Cliente"));
    // Rows are 405 apart, a 345 box plus a gap of 60, and start at 120: the second row is at 525
    // and its caption, lowered by 20, at 545.
    EXPECT_EQ(tw(d.TxtValor(1)).top(), 120 + 345 + 60);
    EXPECT_EQ(tw(d.Etiqueta(1)).top(), 120 + 345 + 60 + 20);
    EXPECT_EQ(tw(d.TxtValor(2)).top(), 2 * (345 + 60) + 120);
    // bottom() is inclusive, hence the + 1. The third box starts at 930; with a height of 345 the
    // frame is 1335, PicMed 1455 and the window 1455 + 885 + 750 + 500 = 3590.
    EXPECT_EQ(tw(d.Frame2()).height(), tw(d.TxtValor(2)).bottom() + 1 + 60);
    EXPECT_EQ(tw(d.PicMed()).height(), tw(d.Frame2()).height() + 120);
    EXPECT_EQ(d.AltoVentana(), tw(d.PicMed()).height() + 885 + 750 + 500);
    // The point groups thousands and the comma marks decimals; the value is padded to two
    // decimals.
    EXPECT_EQ(d.TxtValor(0)->text(), QStringLiteral("1.234,50"));
    EXPECT_EQ(d.TxtValor(0)->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(d.TxtValor(1)->text(), QStringLiteral("PEPE"));
    // Only the row that was added with a lookup name, TERCEROS, shows its search button.
    EXPECT_TRUE(d.cmdBuscar(0)->isHidden());
    EXPECT_FALSE(d.cmdBuscar(1)->isHidden());
    // The last argument given to Add for this row, true, makes its box read-only.
    EXPECT_TRUE(d.TxtValor(2)->isReadOnly());
    // With value rows OK is not the default button, unlike in the credentials layout.
    EXPECT_FALSE(d.cmdOK()->isDefault());

    // A member of the same name reuses its row.
    TsrParametro otro(QStringLiteral(" cliente "));
    otro.setTipo(QStringLiteral("TEXTO"));
    // The name differs in case and has blanks around it, so rows are matched on the trimmed name,
    // ignoring case.
    d.AddParametro(otro);
    EXPECT_EQ(d.Filas(), 3);
}

TEST(dlgAutorizarTest, ValueBoxesFilterKeysAndShapeFormats) {
    TsrParametros p;
    p.Add(QStringLiteral("Monto"), QStringLiteral("NUMERO"));
    p.Add(QStringLiteral("Acepta"), QStringLiteral("LOGICO"), QStringLiteral("SI/NO"), Variant(), QString(), Variant(true));
    p.Add(QStringLiteral("Descuento"), QStringLiteral("NUMERO"), QStringLiteral("PERCENT"), Variant(), QString(), Variant(0.15));
    p.Add(QStringLiteral("Codigo"), QStringLiteral("TEXTO"), QStringLiteral("UCASE"));
    dlgAutorizar d;
    d.LoginSucceeded = true;
    d.Parametros = &p;
    d.Cargar();

    // A number box lets every key through, even letters; the text is judged later, when it is
    // read. Only the keypad point is changed, into the decimal comma.
    QTest::keyClicks(d.TxtValor(0), QStringLiteral("1.2,5x-"));
    QTest::keyClick(d.TxtValor(0), Qt::Key_Period, Qt::KeypadModifier);
    EXPECT_EQ(d.TxtValor(0)->text(), QStringLiteral("1.2,5x-,"));
    // Leaves a readable number behind, since OK reads this box too.
    d.TxtValor(0)->setText(QStringLiteral("12,5"));

    EXPECT_EQ(d.TxtValor(1)->text(), QStringLiteral("SI"));
    // A yes/no box ignores Backspace and drops keys that are not an answer: of "xn" only "n"
    // remains, and OK later reads it as false.
    QTest::keyClick(d.TxtValor(1), Qt::Key_Backspace);
    EXPECT_EQ(d.TxtValor(1)->text(), QStringLiteral("SI"));
    d.TxtValor(1)->clear();
    QTest::keyClicks(d.TxtValor(1), QStringLiteral("xn"));
    EXPECT_EQ(d.TxtValor(1)->text(), QStringLiteral("n"));

    // A percentage is edited as a whole figure and stored as a fraction: 0.15 is shown as 15 on
    // entry, and leaving the box stores 15 / 100.
    foco(d.TxtValor(2), QEvent::FocusIn);
    EXPECT_EQ(d.TxtValor(2)->text(), QStringLiteral("15"));
    foco(d.TxtValor(2), QEvent::FocusOut);
    // Parameters count from 1 and rows from 0, so Item(3) is the value behind TxtValor(2).
    EXPECT_DOUBLE_EQ(p.Item(3).Valor().cDbl(), 0.15);
    EXPECT_NE(d.TxtValor(2)->text(), QStringLiteral("15"));

    QTest::keyClicks(d.TxtValor(3), QStringLiteral("fv"));
    EXPECT_EQ(d.TxtValor(3)->text(), QStringLiteral("FV"));
    // Typing marks the row as not yet validated.
    EXPECT_EQ(d.Marca(3), QStringLiteral("SINVALIDAR"));

    // Rows 1 and 3 received no focus-out, so OK itself must carry their pending text into the
    // parameters. It also ends the editing state and leaves the earlier login accepted.
    d.cmdOK_Click();
    EXPECT_EQ(p.Item(4).Valor().toText(), QStringLiteral("FV"));
    EXPECT_FALSE(p.Item(2).Valor().cBool());
    EXPECT_TRUE(d.LoginSucceeded);
    EXPECT_FALSE(p.EnEdicion());
}

// A number typed key by key into a value box is read by the regional pattern or refused; the
// value the box was given is read as given.
TEST(dlgAutorizarTest, TypedNumbersAreReadByTheRegionalPattern) {
    TsrParametros p;
    p.Add(QStringLiteral("Monto"), QStringLiteral("NUMERO"));
    dlgAutorizar d;
    d.LoginSucceeded = true;
    d.Parametros = &p;
    d.Cargar();
    QLineEdit* t = d.TxtValor(0);
    // Each case has the typed text and the expected value, null when the text must be refused.
    for (const auto& k : test::kNumerosTecleados) {
        SCOPED_TRACE(k.texto);
        p.Item(1).setValor(Variant(-1.0));  // kept when the text is refused
        t->clear();
        QTest::keyClicks(t, QString::fromUtf8(k.texto));
        // The answer is queued before the focus-out because the message box opens inside that
        // event. The check after it fails if the expected message never appeared.
        if (!k.valor)
            test::answers().answerMessage(vbOK).text(QStringLiteral("El valor introducido en este campo debe ser numérico"));
        foco(t, QEvent::FocusOut);
        EXPECT_ALL_ANSWERED();
        if (k.valor) EXPECT_DOUBLE_EQ(p.Item(1).Valor().cDbl(), QString::fromUtf8(k.valor).toDouble());
        else EXPECT_DOUBLE_EQ(p.Item(1).Valor().cDbl(), -1.0);
    }
    // setText stands for a value given to the box rather than typed: 1.234,5 is read as 1234.5.
    t->setText(QStringLiteral("1.234,5"));
    foco(t, QEvent::FocusOut);
    EXPECT_DOUBLE_EQ(p.Item(1).Valor().cDbl(), 1234.5);
}

TEST(dlgAutorizarTest, AnEmptyUserBoxAcceptsNothingAndCancelMarksIt) {
    dlgAutorizar d;
    // A user name made only of blanks counts as empty. OK then neither accepts the login nor marks
    // the dialog as cancelled; only Cancel sets that mark.
    d.setUsuario(QStringLiteral("   "));
    d.cmdOK_Click();
    EXPECT_FALSE(d.LoginSucceeded);
    EXPECT_FALSE(d.Cancelado);
    d.cmdCancel_Click();
    EXPECT_TRUE(d.Cancelado);
}

}  // namespace
