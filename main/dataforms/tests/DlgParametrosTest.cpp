// The parameter dialog offscreen: rows and their arithmetic, session defaults, focus, keys,
// the OK/cancel protocol of PedirParametros, formats, lookup statements and the scale.
#include "BarraEstado.h"
#include "InstalarDialogos.h"
#include "GeneralPRG.h"
#include "GeneralPRGParametros.h"
#include "LecturaBascula.h"
#include "PtyPair.h"
#include "ScriptedAnswers.h"
#include "SerialComm.h"
#include "SesionPrg.h"
#include "TsrCampo.h"
#include "TsrParametros.h"
#include "TextosCortados.h"
#include "TsrTwips.h"
#include "VbDate.h"
#include "dlgFiltro.h"
#include "dlgParametros.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <TestSupport.h>
#include <gtest/gtest.h>
#include <functional>

using namespace telvar;
using namespace telvar::dataforms;
using telvar::test::answers;
using telvar::test::PtyPair;

namespace {

// Runs accion on the modal dialog that a later, blocking call opens. The zero timer fires inside
// that dialog's event loop and arms itself again until a modal widget exists. The action is copied
// into the timer, because it outlives this call.
void cuandoAparezca(std::function<void(QWidget*)> accion) {
    QTimer::singleShot(0, [accion] {
        if (QWidget* w = QApplication::activeModalWidget()) accion(w);
        else cuandoAparezca(accion);
    });
}

// Fills the shared session with fixed values before each test, so that the defaults the dialog
// takes from it are known. The session is one object for the whole process, and nothing here puts
// its earlier values back.
class Parametros : public ::testing::Test {
protected:
    void SetUp() override {
        auto& s = telvar::Sesion();
        s.mesACT = QStringLiteral("2412");
        s.mesANT = QStringLiteral("2411");
        s.mesINI = QStringLiteral("2401");
        s.periodo = QStringLiteral("2024");
        s.sucursal = 2;
        s.puesto = 5;
        s.fechaProg = VbDate::dateSerial(2024, 12, 9);
    }
};

}  // namespace

// Checks the layout of the rows in twips: the first at 240 and each next one 400 lower, so 640 and
// 1040.
TEST_F(Parametros, RowsTopsButtonsAndTabOrder) {
    TsrParametros p;
    p.Add(QStringLiteral("Desde"), QStringLiteral("FECHA"));
    p.Add(QStringLiteral("Tercero"), QStringLiteral("TEXTO"), QString(), Variant(), QStringLiteral("TERCEROS"));
    p.Add(QStringLiteral("Clave"), QStringLiteral("TEXTO"), QStringLiteral("password"));
    dlgParametros d;
    d.Parametros = &p;
    // Cargar builds the rows from the list that Parametros points to. The dialog does not get a
    // copy, so the list is declared first and outlives it.
    d.Cargar();
    ASSERT_EQ(d.Campos(), 3);
    EXPECT_EQ(d.txtCampo(0)->TopTw(), 240);
    EXPECT_EQ(d.txtCampo(1)->TopTw(), 640);
    EXPECT_EQ(d.txtCampo(2)->TopTw(), 1040);
    EXPECT_EQ(d.txtCampo(1)->LeftTw(), 200);
    // A row has a search button just when its parameter names a lookup, as TERCEROS does in the
    // second; for the others the pointer is null and has to be checked.
    EXPECT_EQ(d.cmdBuscar(0), nullptr);
    ASSERT_NE(d.cmdBuscar(1), nullptr);
    EXPECT_EQ(d.cmdBuscar(1)->geometry(), TsrTwips::toPixels(5160, 640, 375, 375));
    // A button takes the tab position right after its own field, so the field of the third row
    // moves from 2 to 3.
    EXPECT_EQ((QList<int>{d.TabIndexCampo(0), d.TabIndexCampo(1), d.TabIndexBoton(1), d.TabIndexCampo(2)}),
              (QList<int>{0, 1, 2, 3}));

    // The field of each parameter: title, widths, type, editing on.
    TsrCampo* c = d.txtCampo(1);
    EXPECT_EQ(c->Titulo(), QStringLiteral("Tercero:"));
    // A parameter given a caption shows it ("Cupo asignado" for "CupoAsignado"); its name stays.
    TsrParametros conTitulo;
    conTitulo.Add(QStringLiteral("CupoAsignado"), QStringLiteral("NUMERO"));
    // The caption can change while NombreCampo keeps the parameter's name, by which code finds it.
    conTitulo.Item(QStringLiteral("CupoAsignado")).setTitulo(QStringLiteral("Cupo asignado"));
    dlgParametros d2;
    d2.Parametros = &conTitulo;
    d2.Cargar();
    EXPECT_EQ(d2.txtCampo(0)->Titulo(), QStringLiteral("Cupo asignado:"));
    EXPECT_EQ(d2.txtCampo(0)->NombreCampo, QStringLiteral("CupoAsignado"));
    EXPECT_EQ(c->AnchoTit(), 2000);
    EXPECT_EQ(c->AnchoTxt(), 2000);
    EXPECT_FALSE(c->ParteVisible(TsrCampo::Parte::lblDes));
    EXPECT_TRUE(c->NuevoEditado);
    EXPECT_FALSE(c->txtCampo()->isReadOnly());
    EXPECT_EQ(d.txtCampo(0)->TipoDatos().toText(), QStringLiteral("FECHA"));
    // A password is entered masked.
    EXPECT_EQ(d.txtCampo(2)->txtCampo()->echoMode(), QLineEdit::Password);

    // Heights: the frame of rows, the buttons below it, the window below them.
    EXPECT_EQ(d.AltoFraRs(), 1040 + d.TopFraRs());
    EXPECT_EQ(d.TopFraBotones(), d.TopFraRs() + d.AltoFraRs() + 100);
    EXPECT_EQ(d.AltoVentana(), d.TopFraBotones() + 735 + 600);
    // The Alto and Top values are twips, while Qt's height() is pixels, so the window is compared
    // after conversion.
    EXPECT_EQ(d.height(), TsrTwips::toPixels(d.AltoVentana()));

    EXPECT_EQ(d.windowTitle(), QStringLiteral("Parametros"));
    EXPECT_EQ(d.lblMensaje()->text(),
              QStringLiteral("Complete la información solicitada y haga Clik en Aceptar,o haga Click en el Boton Cancelar"));
    dlgParametros t;
    t.DlgTitulo = QStringLiteral("Informe");
    t.DlgMensaje = QStringLiteral("Elija");
    // Title and message are set before Cargar, which applies them. With no parameter list the
    // dialog still loads and has zero rows.
    t.Cargar();
    EXPECT_EQ(t.windowTitle(), QStringLiteral("Informe"));
    EXPECT_EQ(t.lblMensaje()->text(), QStringLiteral("Elija"));
    EXPECT_EQ(t.Campos(), 0);

    // Long names widen the caption column and the window: nothing is cut.
    TsrParametros largos;
    for (const char* n : {"Crear_Estructura", "Exportar_Datos", "SaldosContabilidad"})
        largos.Add(QString::fromLatin1(n), QStringLiteral("LOGICO"), QStringLiteral("SI/NO"), false);
    dlgParametros l;
    l.Parametros = &largos;
    l.Cargar();
    // Joining the cut texts into one string makes a failure list them.
    EXPECT_EQ(test::textosCortados(&l).join(u','), QString()) << "cut";
    for (int i = 0; i < l.Campos(); ++i)
        EXPECT_LE(l.txtCampo(i)->geometry().right(), l.width()) << i;
}

// Some parameter names stand for session values, and case does not matter: "mesant" and "MESINI"
// are found too. MesInicial is derived, coming out as 2400 where mesINI is 2401.
TEST_F(Parametros, SessionDefaults) {
    struct Caso {
        const char* nombre;
        Variant esperado;
    };
    const std::vector<Caso> casos = {
        {"MesAct", Variant(QStringLiteral("2412"))},   {"mesant", Variant(QStringLiteral("2411"))},
        {"MESINI", Variant(QStringLiteral("2401"))},   {"MesInicial", Variant(QStringLiteral("2400"))},
        {"AnoAct", Variant(QStringLiteral("2024"))},   {"AÑOACT", Variant(QStringLiteral("2024"))},
        {"Periodo", Variant(QStringLiteral("2024"))},  {"IdSucursal", Variant(2)},
        {"PtoAct", Variant(5)},                        {"FechaProg", Variant::fromDate(VbDate::dateSerial(2024, 12, 9))},
        {"IDRS1", Variant(QString())},
    };
    for (const Caso& k : casos) {
        TsrParametros p;
        const QString tipo = k.esperado.type() == VarType::Date ? QStringLiteral("FECHA") : QStringLiteral("TEXTO");
        // The default "x" is there to be replaced: the session value has to win over it, and for
        // IDRS1 it gives way to an empty one.
        p.Add(QString::fromUtf8(k.nombre), tipo, QString(), Variant(QStringLiteral("x")));
        dlgParametros d;
        d.Parametros = &p;
        d.Cargar();
        // Parameters are counted from 1 and the dialog's rows from 0, so Item(1) belongs to
        // txtCampo(0).
        const TsrParametro& r = p.Item(1);
        EXPECT_EQ(r.ValorPred().toText(), k.esperado.toText()) << k.nombre;
        EXPECT_EQ(r.Valor().toText(), k.esperado.toText()) << k.nombre;
        // A default fills Valor but does not count as an answer. Ok stays false here and is true
        // below for the value given with Add.
        EXPECT_FALSE(r.Ok()) << k.nombre;
    }
    // "*" means no default; a name outside the table keeps its own; a given value stays.
    TsrParametros p;
    p.Add(QStringLiteral("Cuenta"), QStringLiteral("TEXTO"), QString(), Variant(QStringLiteral("*")));
    p.Add(QStringLiteral("Bodega"), QStringLiteral("TEXTO"), QString(), Variant(QStringLiteral("B1")));
    // The last argument is a given value, and it beats the session: MesAct stays 2301 although the
    // session's month is 2412.
    p.Add(QStringLiteral("MesAct"), QStringLiteral("TEXTO"), QString(), Variant(), QString(), Variant(QStringLiteral("2301")));
    dlgParametros d;
    d.Parametros = &p;
    d.Cargar();
    EXPECT_EQ(p.Item(1).ValorPred().toText(), QString());
    EXPECT_EQ(d.txtCampo(0)->txtCampo()->text(), QString());
    EXPECT_EQ(p.Item(2).ValorPred().toText(), QStringLiteral("B1"));
    EXPECT_EQ(d.txtCampo(1)->txtCampo()->text(), QStringLiteral("B1"));
    EXPECT_EQ(p.Item(3).Valor().toText(), QStringLiteral("2301"));
    EXPECT_TRUE(p.Item(3).Ok());
}

TEST_F(Parametros, FocusStartsInTheFirstUnlockedFieldAndEnterMovesOn) {
    TsrParametros p;
    // The closing true locks the parameter. A and B are locked, so the first focus has to skip
    // both and land on C.
    p.Add(QStringLiteral("A"), QStringLiteral("TEXTO"), QString(), Variant(), QString(), Variant(), true);
    p.Add(QStringLiteral("B"), QStringLiteral("TEXTO"), QString(), Variant(), QString(), Variant(), true);
    p.Add(QStringLiteral("C"), QStringLiteral("TEXTO"));
    p.Add(QStringLiteral("D"), QStringLiteral("NUMERO"));
    dlgParametros d;
    d.Parametros = &p;
    // Cargar is not called here: showing the dialog builds the rows, which the next lines already
    // use.
    d.show();
    QApplication::setActiveWindow(&d);
    EXPECT_EQ(QApplication::focusWidget(), d.txtCampo(2)->txtCampo());
    EXPECT_TRUE(d.txtCampo(0)->txtCampo()->isReadOnly());

    QTest::keyClicks(d.txtCampo(2)->txtCampo(), QStringLiteral("abc"));
    // Typed text reaches the parameter while the focus is still in the field; no leaving or
    // accepting is needed.
    EXPECT_EQ(p.Item(3).Valor().toText(), QStringLiteral("abc"));
    QTest::keyClick(d.txtCampo(2)->txtCampo(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), d.txtCampo(3)->txtCampo());
    EXPECT_TRUE(d.isVisible());  // Enter is no button's

    // Leaving a number field that holds no number keeps the focus there.
    d.txtCampo(3)->txtCampo()->clear();
    // The reply is queued first, because the message comes up during the setFocus call below. An
    // empty box counts as no number, and the focus goes back to D.
    answers().answerMessage(vbOK).text(QStringLiteral("En este campo debe digitar un Número"));
    d.txtCampo(2)->txtCampo()->setFocus();
    EXPECT_EQ(QApplication::focusWidget(), d.txtCampo(3)->txtCampo());
    d.hide();
}

TEST_F(Parametros, AcceptAndCancelThroughPedirParametros) {
    TsrParametros p;
    p.Add(QStringLiteral("Cliente"), QStringLiteral("TEXTO"));
    p.Add(QStringLiteral("Valor"), QStringLiteral("NUMERO"));
    // Arranged before PedirParametros, which does not return until the dialog closes; the typing
    // and the click run from inside that call.
    cuandoAparezca([](QWidget* w) {
        auto* d = qobject_cast<dlgParametros*>(w);
        ASSERT_TRUE(d);
        EXPECT_FALSE(d->CargarCamposOk);
        QTest::keyClicks(d->txtCampo(0)->txtCampo(), QStringLiteral("ACME"));
        d->txtCampo(1)->txtCampo()->setFocus();
        QTest::keyClicks(d->txtCampo(1)->txtCampo(), QStringLiteral("12,5"));
        d->OKButton()->click();
    });
    EXPECT_TRUE(GeneralPRG::PedirParametros(p));
    EXPECT_EQ(p.Item(1).Valor().toText(), QStringLiteral("ACME"));
    // The decimal comma is understood: the typed "12,5" is the number 12.5.
    EXPECT_DOUBLE_EQ(p.Item(2).Valor().cDbl(), 12.5);

    // Cancel answers false; what was typed already sits in the parameter.
    cuandoAparezca([](QWidget* w) {
        auto* d = qobject_cast<dlgParametros*>(w);
        ASSERT_TRUE(d);
        // The same list is asked a second time and its first value is already ACME, so the text is
        // selected for OTRO to replace it instead of joining it.
        d->txtCampo(0)->txtCampo()->selectAll();
        QTest::keyClicks(d->txtCampo(0)->txtCampo(), QStringLiteral("OTRO"));
        QTest::keyClick(d, Qt::Key_Escape);
    });
    // A false answer undoes nothing in the list. A caller that needs the earlier values after a
    // cancel has to keep its own copy.
    EXPECT_FALSE(GeneralPRG::PedirParametros(p));
    EXPECT_EQ(p.Item(1).Valor().toText(), QStringLiteral("OTRO"));
}

TEST_F(Parametros, NamedViewsAskThroughTheDialogOnceInstalled) {
    // Connects the dialog to the session's dialogoParametros hook, through which DialogoParametros
    // can open it without naming the class.
    InstalarDialogosDatos();
    TsrParametros p;
    p.Add(QStringLiteral("Cuenta"), QStringLiteral("TEXTO"));
    cuandoAparezca([](QWidget* w) {
        auto* d = qobject_cast<dlgParametros*>(w);
        ASSERT_TRUE(d);
        QTest::keyClicks(d->txtCampo(0)->txtCampo(), QStringLiteral("1105"));
        d->OKButton()->click();
    });
    EXPECT_TRUE(telvar::DialogoParametros(p));
    EXPECT_EQ(p.Item(1).Valor().toText(), QStringLiteral("1105"));
    // The hooks live as long as the process, so both are cleared to keep later tests from meeting
    // an installed dialog.
    telvar::Sesion().dialogoParametros = nullptr;
    dlgFiltro::setGeneradorVista(nullptr);
}


TEST(Bascula, FramesAndTheScaleKey) {
    // The weight is taken from between two WTST marks, and anything before the first is skipped.
    // The two characters after the mark do not belong to it: "010012.50" gives 12.5, not 10012.5.
    EXPECT_EQ(LecturaBascula::PesoDeTrama(QStringLiteral("ruidoWTST010012.50kg\r\nWTST01")), 12.5);
    EXPECT_FALSE(LecturaBascula::PesoDeTrama(QStringLiteral("WTST010012.50kg")));  // no second frame yet
    EXPECT_FALSE(LecturaBascula::PesoDeTrama(QStringLiteral("WTST01WTST01")));     // too close
    // Those two characters need not be digits, and blanks around the number are accepted.
    EXPECT_EQ(LecturaBascula::PesoDeTrama(QStringLiteral("WTSTxx  7.25 kgWTST")), 7.25);

    // A pseudo-terminal stands in for the scale: the test writes to one end, and port 7 is mapped
    // to the other.
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    SerialComm::setDevice(7, pty.slaveName());
    TsrParametros p;
    p.Add(QStringLiteral("Peso"), QStringLiteral("NUMERO"));
    dlgParametros d;
    d.Parametros = &p;
    d.Cargar();
    // The port is already open (as after an earlier reading): it is used as it is.
    d.MSComm1().setCommPort(7);
    d.MSComm1().setPortOpen(true);
    // Two frames are sent and the first complete one counts, so the result is 45.75 and not 45.80.
    pty.send("basuraWTST010045.75kg\r\nWTST010045.80kg\r\n");
    // 115 is VB's key code for F4, the key that reads the scale into the field.
    int f4 = 115, sinShift = 0;
    d.txtCampo(0)->txtCampo_KeyDown(f4, sinShift);
    // The frame carries a decimal point, but the box shows the number with a comma.
    EXPECT_EQ(d.txtCampo(0)->txtCampo()->text(), QStringLiteral("45,75"));
    EXPECT_DOUBLE_EQ(p.Item(1).Valor().cDbl(), 45.75);
    // The reading closes the port even though it was open beforehand, so each reading has to be
    // ready to open it again.
    EXPECT_FALSE(d.MSComm1().portOpen());

    // No scale on port 1: the status line says so and the value stays.
    BarraEstado barra;
    GeneralPRG::RegistrarBarraEstado(&barra);
    // With the port closed, the next key press tries port 1 and not the 7 set before. A device
    // path that does not exist makes the opening fail.
    SerialComm::setDevice(1, QStringLiteral("/nonexistent/ttyTelvar"));
    d.txtCampo(0)->txtCampo_KeyDown(f4, sinShift);
    EXPECT_EQ(barra.TextoPanel(1), QStringLiteral("No hay una pesa electrónica configurada"));
    EXPECT_DOUBLE_EQ(p.Item(1).Valor().cDbl(), 45.75);
    // The bar is a local object registered by pointer, so it has to be unregistered before it goes
    // out of scope. The device names are reset as well, since they are kept outside any dialog.
    GeneralPRG::RegistrarBarraEstado(nullptr);
    SerialComm::setDevice(1, QString());
    SerialComm::setDevice(7, QString());
}
