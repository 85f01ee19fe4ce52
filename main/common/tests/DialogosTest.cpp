// The program's own windows, offscreen: message box, text viewer, calculator and tooltips; title widths.
#include "AnchoTexto.h"
#include "BarraEstado.h"
#include "DialogosEstandar.h"
#include "DlgPersonal.h"
#include "FrmMsgBox.h"
#include "GeneralPRG.h"
#include "GuiQuestions.h"
#include "RegionalSettings.h"
#include "ScriptedAnswers.h"
#include "SesionPrg.h"
#include "cToolTipText.h"
#include "frmCalculadora.h"
#include "frmMostrarTexto.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <TestSupport.h>
#include <gtest/gtest.h>

using namespace telvar;
using telvar::test::answers;

namespace {

// Must be called before the call that opens a window, since that call blocks. The window's own
// event loop then runs the timer, which re-arms itself until a modal window is active. It goes
// through the event loop each time, so the stack does not grow. With nested windows, the action
// gets the one on top.
void cuandoAparezca(std::function<void(QWidget*)> accion) {
    QTimer::singleShot(0, [accion] {
        if (QWidget* w = QApplication::activeModalWidget()) accion(w);
        else cuandoAparezca(accion);
    });
}

QStringList leyendas(const FrmMsgBox& box) {
    QStringList out;
    for (auto* b : box.Botones()) out << b->text();
    return out;
}

// The layout is appdef::CajaMensaje's (tested with the library's box); what this window adds.
TEST(FrmMsgBox, WithoutCaptionsOffersTheProgramTitle) {
    FrmMsgBox sinBotones;
    // The window's contents are built here, not in the constructor, so this comes before the
    // captions are read.
    sinBotones.Cargar();
    EXPECT_EQ(leyendas(sinBotones), QStringList{GeneralPRG::TituloPrograma()});
    EXPECT_FALSE(sinBotones.windowFlags() & Qt::WindowCloseButtonHint);
}

// These tests need real windows, so SetUp replaces the scripted answers with GuiQuestions for
// their duration.
class MensajeGui : public ::testing::Test {
protected:
    void SetUp() override { QuestionSeam::install(std::make_shared<GuiQuestions>()); }
    void TearDown() override {
        // Puts the scripted answers back through a shared pointer that owns nothing: it points at
        // answers() but never deletes it, since that object is not on the heap for this pointer to
        // free.
        QuestionSeam::install(std::shared_ptr<QuestionSeam>(std::shared_ptr<void>(), &answers()));
        Sesion().modoDepuracion = false;
    }
};

TEST_F(MensajeGui, EnterEscapeYCierre) {
    const QString botones = QStringLiteral("Guardar;Descartar;Volver");
    QString titulo, mensaje;
    // Capturing locals by reference is sound here because MensajePersonal does not return until
    // the window has been answered.
    cuandoAparezca([&](QWidget* w) {
        titulo = w->windowTitle();
        mensaje = w->findChild<QLabel*>(QStringLiteral("MsgDlg"))->text();
        // The fourth argument, 1, is the button that starts with the focus, and Return answers
        // with it. Positions count from 0, so this is "Descartar".
        EXPECT_EQ(w->focusWidget(), w->findChild<QPushButton*>(QStringLiteral("Boton1")));
        QTest::keyClick(w, Qt::Key_Return);
    });
    EXPECT_EQ(DlgPersonal::MensajePersonal(QStringLiteral("Error Guardando Regsitro"), QStringLiteral("linea 1\nlinea 2"),
                                           botones, 1, 2),
              1);
    EXPECT_EQ(titulo, QStringLiteral("Error Guardando Regsitro"));
    EXPECT_EQ(mensaje, QStringLiteral("linea 1\nlinea 2"));

    cuandoAparezca([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    // The last argument is the position Escape answers, whichever button has the focus: 2 here,
    // with the focus on 0.
    EXPECT_EQ(DlgPersonal::MensajePersonal(QStringLiteral("t"), QStringLiteral("m"), botones, 0, 2), 2);

    // Cancel beyond the last button: Escape does nothing, closing answers that position.
    cuandoAparezca([](QWidget* w) {
        QTest::keyClick(w, Qt::Key_Escape);
        EXPECT_TRUE(w->isVisible());
        w->close();
    });
    EXPECT_EQ(DlgPersonal::MensajePersonal(QStringLiteral("t"), QStringLiteral("m"), botones, 0, 9), 9);

    // A click answers the position of the clicked button, whatever the default and cancel
    // positions are.
    cuandoAparezca([](QWidget* w) { w->findChild<QPushButton*>(QStringLiteral("Boton2"))->click(); });
    EXPECT_EQ(DlgPersonal::MensajePersonal(QStringLiteral("t"), QStringLiteral("m"), botones, 0, 0), 2);
}

TEST_F(MensajeGui, ElLogoMuestraElSQL) {
    // Stays false if the viewer never opens. Without it the test could pass with no check made
    // inside the inner action.
    bool visto = false;
    cuandoAparezca([&](QWidget* caja) {
        auto* logo = caja->findChild<QPushButton*>(QStringLiteral("cmdLogo"));
        ASSERT_TRUE(logo->isEnabled());
        // Has to be arranged before the logo is clicked: the click opens the viewer as a second
        // modal window and does not return until it is closed.
        cuandoAparezca([&, caja](QWidget* visor) {
            EXPECT_NE(visor, caja);
            EXPECT_EQ(visor->windowTitle(), QStringLiteral("TelvarSQL"));
            EXPECT_EQ(visor->findChild<QTextEdit*>(QStringLiteral("TxtSQL"))->toPlainText(), QStringLiteral("INSERT INTO x VALUES (1)"));
            // The second button belongs to debug mode, which is off here. isVisibleTo asks whether
            // it was hidden on purpose, apart from the state of its window.
            EXPECT_FALSE(visor->findChild<QPushButton*>(QStringLiteral("OKButton1"))->isVisibleTo(visor));
            visto = true;
            visor->findChild<QPushButton*>(QStringLiteral("OKButton0"))->click();
            // The box is still there afterwards.
            cuandoAparezca([](QWidget* w) { w->findChild<QPushButton*>(QStringLiteral("Boton0"))->click(); });
        });
        logo->click();
    });
    EXPECT_EQ(DlgPersonal::MensajePersonal(QStringLiteral("Error Guardando Regsitro"),
                                           QStringLiteral("El registro no se guardo. Para ver la Sentencia SQL haga Click en el Logo"),
                                           QStringLiteral("Aceptar"), 0, 0, 6000, 0, QStringLiteral("INSERT INTO x VALUES (1)")),
              0);
    EXPECT_TRUE(visto);
}

TEST_F(MensajeGui, VisorEnModoDepuracion) {
    Sesion().modoDepuracion = true;
    int llamadas = 0;
    // The session's toggle is replaced by one that counts its calls and flips the flag, since the
    // button's caption is taken from the flag after the call. It refers to a local variable, so it
    // is cleared before the test ends.
    Sesion().alternarDepuracion = [&] {
        ++llamadas;
        Sesion().modoDepuracion = !Sesion().modoDepuracion;
    };
    frmMostrarTexto visor;
    visor.Sentencia = QStringLiteral("SELECT 1");
    visor.Cargar();
    EXPECT_TRUE(visor.OKButton(1)->isVisibleTo(&visor));
    EXPECT_EQ(visor.OKButton(1)->text(), QStringLiteral("Desactivar ModoDepuracion"));
    visor.OKButton(1)->click();
    EXPECT_EQ(visor.OKButton(1)->text(), QStringLiteral("Activar ModoDepuracion"));
    EXPECT_EQ(llamadas, 1);
    visor.TxtSQL()->setPlainText(QStringLiteral("editado"));
    QEvent activar(QEvent::WindowActivate);
    // Activating the window writes Sentencia into the box again, so text edited there does not
    // last.
    QApplication::sendEvent(&visor, &activar);
    EXPECT_EQ(visor.TxtSQL()->toPlainText(), QStringLiteral("SELECT 1"));
    Sesion().alternarDepuracion = nullptr;
}

TEST(DlgPersonal, SinVentanaSePreguntaPorLaCostura) {
    // No window opens outside MensajeGui: both calls become questions for the scripted answers,
    // which is also how the default button width of 1500 can be read.
    answers().answerButton(0).title(QStringLiteral("TelvarSQL")).text(QStringLiteral("SELECT 1"));
    DlgPersonal::MostrarTexto(QStringLiteral("SELECT 1"));
    answers().answerButton(1).text(QStringLiteral("¿Desea continuar?"));
    EXPECT_EQ(DlgPersonal::MensajePersonal(QStringLiteral("t"), QStringLiteral("¿Desea continuar?"), QStringLiteral("Si;No"), 0, 1), 1);
    ASSERT_EQ(answers().asked().size(), 2);
    EXPECT_EQ(answers().asked()[1].buttonWidth, 1500);
}

class Calculadora : public ::testing::Test {
protected:
    // The regional settings are global and decide the decimal comma in the expected displays, so
    // they are fixed before each test.
    void SetUp() override { RegionalSettings::setCurrent(RegionalSettings::colombia()); }
    // Types a whole sequence. "=" stands for the accept button, which calculates at first and
    // closes once the result is shown.
    void teclas(const char* s) {
        for (const char* p = s; *p; ++p) {
            if (*p == '=') calc.Aceptar();
            else calc.Tecla(QChar(*p));
        }
    }
    frmCalculadora calc;
};

TEST_F(Calculadora, SinPrecedencia) {
    calc.setValorInicial(Currency());
    // Operations run in the order typed: 12+3 is 15, then times 2 is 30, not 18. The first accept
    // shows the result and renames the button to VOLVER; only the next one sets Acepto.
    teclas("12+3*2=");
    EXPECT_EQ(calc.Display()->text(), QStringLiteral("30"));
    EXPECT_EQ(calc.CmdAceptar()->text(), QStringLiteral("VOLVER"));
    EXPECT_EQ(calc.Status()->currentMessage(), QStringLiteral("Operacion Pendiente = Multiplicacion"));
    calc.Aceptar();
    EXPECT_TRUE(calc.Acepto);
    EXPECT_DOUBLE_EQ(calc.Acum, 30);
}

TEST_F(Calculadora, ValorInicialYEnterSinOperacion) {
    calc.setValorInicial(Currency::fromInt(100));
    EXPECT_EQ(calc.Display()->text(), QStringLiteral("100,00"));
    // The first accept gives 105. The second only confirms it and does not add 5 again.
    teclas("+5==");
    EXPECT_DOUBLE_EQ(calc.Acum, 105);

    frmCalculadora otra;
    otra.setValorInicial(Currency());
    otra.Tecla(u'5');
    otra.Aceptar();
    otra.Aceptar();
    EXPECT_TRUE(otra.Acepto);
    EXPECT_DOUBLE_EQ(otra.Acum, 5);  // the shown value, not the empty accumulator
}

TEST_F(Calculadora, CasosDeTeclas) {
    calc.setValorInicial(Currency());
    teclas("8/0=");
    // Dividing by zero leaves 0 in the accumulator instead of an infinite value.
    EXPECT_DOUBLE_EQ(calc.Acum, 0);

    frmCalculadora dos;
    dos.setValorInicial(Currency());
    dos.Tecla(u'4');
    dos.Tecla(u'+');
    // A second operator in a row replaces the pending one and calculates nothing, so 4 stays.
    dos.Tecla(u'-');
    EXPECT_EQ(dos.OpPendiente(), QChar(u'-'));
    EXPECT_DOUBLE_EQ(dos.Acum, 4);

    frmCalculadora tres;
    tres.setValorInicial(Currency());
    tres.Tecla(u'1');
    // Either key enters the regional comma, and a second separator is ignored: "1.5," shows 1,5.
    tres.Tecla(u'.');
    tres.Tecla(u'5');
    tres.Tecla(u',');
    EXPECT_EQ(tres.Display()->text(), QStringLiteral("1,5"));
    EXPECT_DOUBLE_EQ(tres.NewValDisp(), 1.5);
    EXPECT_FALSE(tres.Tecla(u'a'));
    // Digits are added to the displayed text, trailing zeros included, so 1,5 becomes 1,5000.
    tres.InsertarDigitos(QStringLiteral("000"));
    EXPECT_EQ(tres.Display()->text(), QStringLiteral("1,5000"));
}

TEST(CalculadoraModal, ResultadoConDecimalesYCancelar) {
    RegionalSettings::setCurrent(RegionalSettings::colombia());
    BarraEstado barra(2);
    GeneralPRG::RegistrarBarraEstado(&barra);
    QString inicial = QStringLiteral("10");
    Currency resultado;
    cuandoAparezca([](QWidget* w) {
        auto* c = qobject_cast<frmCalculadora*>(w);
        ASSERT_TRUE(c);
        c->Tecla(u'/');
        c->Tecla(u'3');
        // Accepting twice is needed: once for 10/3, and once to close the window with the result.
        c->Aceptar();
        c->Aceptar();
    });
    EXPECT_TRUE(GeneralPRG::Calculadora(inicial, resultado, 2));
    // Two decimals round 3.3333 to 3.33, held as 33300 ten-thousandths. With -1, the next case
    // keeps all four decimals that Currency has: 33333.
    EXPECT_EQ(resultado, Currency::fromRaw(33300));
    inicial = QStringLiteral("10");
    cuandoAparezca([](QWidget* w) {
        auto* c = qobject_cast<frmCalculadora*>(w);
        c->Tecla(u'/');
        c->Tecla(u'3');
        c->Aceptar();
        c->Aceptar();
    });
    EXPECT_TRUE(GeneralPRG::Calculadora(inicial, resultado, -1));
    EXPECT_EQ(resultado, Currency::fromRaw(33333));

    // Text that is no number is replaced by "0" in the caller's string, even though the user then
    // cancels. The result and the status bar keep what the last accepted calculation left.
    inicial = QStringLiteral("abc");
    cuandoAparezca([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    EXPECT_FALSE(GeneralPRG::Calculadora(inicial, resultado, 2));
    EXPECT_EQ(inicial, QStringLiteral("0"));
    EXPECT_EQ(resultado, Currency::fromRaw(33333));
    EXPECT_EQ(barra.TextoPanel(1), QStringLiteral("Resultado: 3,3333"));
    // barra is local, so it must be unregistered before it goes out of scope.
    GeneralPRG::RegistrarBarraEstado(nullptr);
}

TEST(ToolTip, TituloColoresYTiempos) {
    QWidget duenio;
    cToolTipText tip;
    // Before Create the setters only store their values, and no window exists.
    tip.setStyle(1);
    tip.setIcon(1);
    tip.setTitle(QStringLiteral("Guardar"));
    tip.setDelayTime(50);
    tip.setTipText(QStringLiteral("Guarda el registro"));
    EXPECT_EQ(tip.Ventana(), nullptr);
    tip.Create(&duenio);
    ASSERT_TRUE(tip.Ventana());
    EXPECT_EQ(tip.TituloMostrado(), QStringLiteral("Guardar"));
    EXPECT_EQ(tip.IconoMostrado(), 1);
    EXPECT_TRUE(tip.Ventana()->text().endsWith(QStringLiteral("Guardar\nGuarda el registro")));
    // No background was set, so black must not appear; an unset colour and an explicit 0 are
    // different things.
    EXPECT_FALSE(tip.Ventana()->styleSheet().contains(QStringLiteral("#000000")));
    tip.setBackColor(0);  // after Create, 0 is black
    EXPECT_TRUE(tip.Ventana()->styleSheet().contains(QStringLiteral("background-color: #000000")));
    tip.setDelayTime(900);
    // A new delay is only stored while the window exists. The 900 takes effect at the next Create,
    // unlike the tip text, which changes at once.
    EXPECT_EQ(tip.DelayAplicado(), 50);
    tip.setIcon(0);
    tip.setTitle(QStringLiteral("Otro"));  // icon 0: nothing sent
    EXPECT_EQ(tip.TituloMostrado(), QStringLiteral("Guardar"));
    tip.setTipText(QStringLiteral("Nuevo"));
    EXPECT_TRUE(tip.Ventana()->text().endsWith(QStringLiteral("Nuevo")));
    // Creating again applies all that was stored meanwhile, including the title held back while
    // the icon was 0.
    tip.Create(&duenio);
    EXPECT_EQ(tip.DelayAplicado(), 900);
    EXPECT_EQ(tip.TituloMostrado(), QStringLiteral("Otro"));
    tip.Destroy();
    EXPECT_EQ(tip.Ventana(), nullptr);
}

}  // namespace

#include "DlgNota.h"
#include <QListWidget>

namespace {

TEST(DlgNota, LineasDeLaNota) {
    telvar::DlgNota d;
    // The text is split into lines: the blank one is dropped, the rest are put in capitals and
    // lose their single quotes.
    d.setNota(QStringLiteral("primera linea\r\n   \r\nla 'tercera'"));
    ASSERT_EQ(d.ListaF()->count(), 2);
    EXPECT_EQ(d.ListaF()->item(0)->text(), QStringLiteral("PRIMERA LINEA"));
    EXPECT_EQ(d.ListaF()->item(1)->text(), QStringLiteral("LA TERCERA"));
    d.txtCampo()->setText(QStringLiteral("PRIMERA LINEA"));
    EXPECT_TRUE(d.CmdMas()->isEnabled());
    d.Mas();  // equal letter for letter: nothing added
    EXPECT_EQ(d.ListaF()->count(), 2);
    EXPECT_EQ(d.txtCampo()->text(), QStringLiteral("PRIMERA LINEA"));
    // The comparison respects case, and a typed line is added as it is, without capitals. Adding
    // it empties the field, which disables the button.
    d.txtCampo()->setText(QStringLiteral("primera linea"));
    d.Mas();
    EXPECT_EQ(d.ListaF()->count(), 3);
    EXPECT_TRUE(d.txtCampo()->text().isEmpty());
    EXPECT_FALSE(d.CmdMas()->isEnabled());
    d.ListaF()->setCurrentRow(1);
    // Removing a line moves it to the field, where it can be edited and added again.
    d.Menos();
    EXPECT_EQ(d.ListaF()->count(), 2);
    EXPECT_EQ(d.txtCampo()->text(), QStringLiteral("LA TERCERA"));
    // The lines are joined with CR LF between them and none after the last.
    EXPECT_EQ(d.Nota(), QStringLiteral("PRIMERA LINEA\r\nprimera linea"));
    EXPECT_FALSE(d.Ok);
}

}  // namespace

// An input box takes the width its title needs beside a title bar's icon and buttons: the window
// manager would cut a longer title ("Nombre pa...se de Datos").
// A message box as well: "Proceso Terminado" under "Calcular P y G".
TEST(DialogosEstandar, AMessageBoxIsWideEnoughForItsTitle) {
    telvar::DialogosEstandar dialogos;
    telvar::Question q;
    q.kind = telvar::Question::Kind::Message;
    q.title = QStringLiteral("Calcular P y G");
    q.text = QStringLiteral("Proceso Terminado");
    q.style = vbInformation;
    int ancho = 0;
    // Fires once, inside the event loop that ask() starts. If no dialog is up by then, ancho stays
    // 0 and the width check fails.
    QTimer::singleShot(0, [&ancho] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d) return;
        ancho = d->width();
        QTest::keyClick(d, Qt::Key_Escape);
    });
    // Closing a box that only informs does not count as cancelling, even by Escape; the input box
    // below does report it.
    EXPECT_FALSE(dialogos.ask(q).cancelled);
    // The title is measured in the font the application uses for window title bars, which can
    // differ from the one in the dialog's text.
    const int titulo = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(q.title);
    EXPECT_GE(ancho, titulo + 140);   // beside the bar's icon and buttons; narrower, "Calcu...P y G"
}

TEST(DialogosEstandar, AnInputBoxIsWideEnoughForItsTitle) {
    telvar::DialogosEstandar dialogos;
    telvar::Question q;
    q.kind = telvar::Question::Kind::Input;
    q.title = QStringLiteral("Nombre para crear nueva Base de Datos");
    q.text = QStringLiteral("Digite un nombre para la Base de Datos");
    q.defaultText = QStringLiteral("telvar");
    int ancho = 0;
    QTimer::singleShot(0, [&ancho] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d) return;
        ancho = d->width();
        d->reject();
    });
    EXPECT_TRUE(dialogos.ask(q).cancelled);
    const int titulo = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(q.title);
    EXPECT_GE(ancho, titulo + 100);
}

// A title measured once keeps its width for its font only: the same title in another size or
// weight is measured again, as the font gives it.
TEST(AnchoTexto, CadaFuenteSuAncho) {
    QFont normal = QApplication::font();
    QFont grande = normal;
    // pointSizeF is -1 for a font sized in pixels. The lower limit of 8 keeps the tripled size
    // valid, and large enough to differ.
    grande.setPointSizeF(std::max(8.0, normal.pointSizeF()) * 3);
    QFont negrita = normal;
    negrita.setBold(true);
    // The second round can be answered from remembered widths. Fonts and texts alternate, so a
    // width remembered by text alone would come back for the wrong font.
    for (int vuelta = 0; vuelta < 2; ++vuelta)
        for (const QFont& f : {normal, grande, negrita})
            for (const QString& t : {QStringLiteral("Existencia"), QStringLiteral("Valor unitario")})
                EXPECT_EQ(AnchoTexto(f, t), QFontMetrics(f).horizontalAdvance(t)) << qPrintable(f.toString()) << ' ' << qPrintable(t);
    // Makes sure the two fonts really differ in width here; if they did not, the equalities above
    // would prove little.
    EXPECT_GT(AnchoTexto(grande, QStringLiteral("Existencia")), AnchoTexto(normal, QStringLiteral("Existencia")));
}

// A window's texts go unshaped in every widget of it, those with a font of their own and those
// made later; the window's own family and size stay, and the application's font (the one a
// printed page's fonts start from) is left as it was.
TEST(AnchoTexto, VentanaSinFormarSusTextos) {
    const QFont app = QApplication::font();
    QWidget ventana;
    ventana.setFont(QFont(QStringLiteral("Times New Roman"), 15));
    auto* propia = new QLineEdit(&ventana);
    // A widget with its own font does not take family and size from its window, so it has to be
    // reached separately.
    propia->setFont(QFont(QStringLiteral("Arial"), 20));
    auto* heredada = new QLabel(QStringLiteral("Referencia: "), &ventana);
    TextoDirecto(&ventana);
    // Created after the call, to show that later children receive the setting too.
    auto* despues = new QLabel(&ventana);
    for (const QWidget* w : {static_cast<const QWidget*>(&ventana), static_cast<const QWidget*>(propia),
                             static_cast<const QWidget*>(heredada), static_cast<const QWidget*>(despues)})
        EXPECT_TRUE(w->font().styleStrategy() & QFont::PreferNoShaping) << qPrintable(w->font().toString());
    EXPECT_EQ(ventana.font().family(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(ventana.font().pointSize(), 15);
    EXPECT_EQ(heredada->font().pointSize(), 15);
    EXPECT_EQ(propia->font().family(), QStringLiteral("Arial"));
    EXPECT_EQ(propia->font().pointSize(), 20);
    EXPECT_EQ(QApplication::font(), app);
    // A default QFont starts from the application's font, so this shows that new fonts still have
    // shaping.
    EXPECT_FALSE(QFont().styleStrategy() & QFont::PreferNoShaping);
}
