// The bound field control offscreen: layout in twips, styles, value by type and format,
// bindings, keys, validation messages, list lookup and the markers of its SQL.
#include <tuple>

#include "Campo.h"
#include "FrmListaValores.h"
#include "GeneralPRG.h"
#include "ScriptedAnswers.h"
#include "SesionPrg.h"
#include "TsrCampo.h"
#include "TsrParametros.h"
#include "cCampo.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <TestSupport.h>
#include <gtest/gtest.h>
#include <functional>

using namespace telvar;
using namespace telvar::dataforms;
using telvar::test::answers;
using P = TsrCampo::Parte;

namespace {

// Runs an action on the next modal window. It must be called before the step that opens the
// window, because that step blocks in its own event loop and the timer fires inside it. While no
// modal is active it arms a new zero timer and tries again.
void cuandoAparezca(std::function<void(QWidget*)> accion) {
    QTimer::singleShot(0, [accion] {
        if (QWidget* w = QApplication::activeModalWidget()) accion(w);
        else cuandoAparezca(accion);
    });
}

// A field ready for typing, shown in its own window so that it can take the focus.
struct Editable {
    // The window owns the control as its Qt child, so c is never deleted by hand and is valid only
    // as long as the Editable lives.
    QWidget ventana;
    TsrCampo* c;
    explicit Editable(const QString& tipo, const QString& formato = QString()) {
        c = new TsrCampo(&ventana);
        c->setTipoDatos(tipo);
        c->setFormatoCampo(formato);
        // A new control is read-only, and validation is skipped while NuevoEditado is false, so
        // both are set before a test types or validates.
        c->setLocked(false);
        c->NuevoEditado = true;
        ventana.resize(800, 100);
        ventana.show();
        // Focus events reach a child only in the active window, and the tests on focus and keys
        // depend on them.
        QApplication::setActiveWindow(&ventana);
    }
    // The text goes in as single key events, so it passes through the key handlers that setText
    // would skip. Further calls go on typing in the same box.
    void escribir(const char* texto) {
        c->txtCampo()->setFocus();
        QTest::keyClicks(c->txtCampo(), QString::fromUtf8(texto));
    }
};

}  // namespace

// The arithmetic of the layout and the conversion table are the model's (CampoModeloTest);
// here what the widget shows of them.
TEST(TsrCampoLayout, PartsShownAsTheModelSays) {
    TsrCampo c;
    EXPECT_EQ(c.AnchoTw(), 8400);
    EXPECT_EQ(c.AnchoTit(), 2000);
    EXPECT_EQ(c.TipoDatos().toText(), QStringLiteral("TEXTOSL"));
    EXPECT_TRUE(c.txtCampo()->isReadOnly());
    // The width is set through the single-line property but read from the multi-line box, so both
    // must follow AnchoTxt.
    c.setAnchoTxt(1000);
    EXPECT_EQ(c.Geometria(P::txtCampoML).width, 100);

    // A description width of 0 hides it; a later positive width does not show it again.
    EXPECT_TRUE(c.ParteVisible(P::lblDes));
    c.setAnchoDes(0);
    EXPECT_FALSE(c.ParteVisible(P::lblDes));
    c.setAnchoDes(500);
    EXPECT_FALSE(c.ParteVisible(P::lblDes));
    c.setVisibleDescripcion(true);
    EXPECT_TRUE(c.ParteVisible(P::lblDes));

    c.setTitulo(QStringLiteral("Cliente"));
    EXPECT_EQ(c.Titulo(), QStringLiteral("Cliente:"));

    // The style name is given in lower case here and in upper case below, and both must be
    // recognised.
    c.setEstilo(QStringLiteral("numeracion"));
    EXPECT_FALSE(c.ParteVisible(P::shaCampo));
    EXPECT_FALSE(c.ParteVisible(P::lblCampo));
    // The same control changes from one style to another, so the second style must set the parts
    // it needs whatever the first one hid.
    c.setEstilo(QStringLiteral("SUBTOTAL"));
    EXPECT_TRUE(c.ParteVisible(P::ShaST));
    EXPECT_FALSE(c.MovPrivado);

    // A LOGICO field swaps the text box for the check box. Its value still goes through setTexto:
    // -1, the Basic True, checks the box and an empty text clears it.
    TsrCampo l;
    l.setTipoDatos(QStringLiteral("logico"));
    EXPECT_TRUE(l.ParteVisible(P::Casilla));
    EXPECT_FALSE(l.ParteVisible(P::txtCampo));
    l.setTexto(-1);
    EXPECT_TRUE(l.Casilla()->isChecked());
    l.setTexto(QString());
    EXPECT_FALSE(l.Casilla()->isChecked());

    TsrCampo m;
    // The height is set before the style on purpose: applying "Normal" afterwards must neither
    // hide the multi-line box nor bring the height of 1200 back to one line.
    m.Multilinea(1200);
    m.setEstilo(QStringLiteral("Normal"));
    EXPECT_TRUE(m.ParteVisible(P::txtCampoML));
    EXPECT_EQ(m.AltoTw(), 1200);

    // The per-cent value is kept as the fraction.
    TsrCampo p;
    p.setTipoDatos(QStringLiteral("NUMERO"));
    p.setFormatoCampo(QStringLiteral("PERCENT"));
    // The number is read as points: 12.5 is stored as 0.125 and shown again as "12,50%".
    p.setTexto(12.5);
    EXPECT_EQ(p.Texto().cDbl(), 0.125);
    EXPECT_EQ(p.txtCampo()->text(), QStringLiteral("12,50%"));
}

TEST(TsrCampoValor, SettingTheValueIsNoUserEdit) {
    TsrCampo c;
    int modificado = 0;
    // The counter separates the two ways in. setTexto is the program's way and must neither emit
    // FueModificado nor set HuboCambios, even while the field is being edited.
    QObject::connect(&c, &TsrCampo::FueModificado, [&] { ++modificado; });
    c.NuevoEditado = true;
    c.setTexto(QStringLiteral("abc"));
    EXPECT_EQ(modificado, 0);
    EXPECT_FALSE(c.HuboCambios);
    EXPECT_EQ(c.Texto().toText(), QStringLiteral("abc"));

    // A style leaves the control ready to take the user's typing again.
    c.setEstilo(QStringLiteral("ETIQUETA"));
    // Writing straight into the line edit stands for typing, because it takes the path of a text
    // change and not that of setTexto. If setEstilo left its own guard raised, this change would
    // go unnoticed.
    c.txtCampo()->setText(QStringLiteral("xyz"));
    EXPECT_EQ(modificado, 1);
    EXPECT_TRUE(c.HuboCambios);
    EXPECT_EQ(c.Texto().toText(), QStringLiteral("xyz"));
}

TEST(TsrCampoValor, BindingsTakeAndGiveTheValue) {
    // The definition is declared before the control bound to it, so it is destroyed after it. The
    // control writes into it, so a definition must outlive its control.
    appdef::cCampo def;
    def.Nombre = QStringLiteral("Cliente");
    def.Titulo = QStringLiteral("Cliente");
    def.AnchoTitulo = 1500;
    def.AnchoDesc = 2500;
    def.setTipo(QStringLiteral("numero"));
    def.Formato = QStringLiteral("percent");
    def.FormaGenerar = QStringLiteral("ESCOGER");
    TsrCampo c;
    // Binding copies widths, name, type and format from the definition, so it comes before the
    // checks. The type is normalised to upper case, while the format stays as written and has to
    // be compared without regard to case.
    c.setTsrCmp(&def);
    EXPECT_EQ(c.AnchoTit(), 1500);
    EXPECT_EQ(c.AnchoTxt(), 2000);
    EXPECT_EQ(c.AnchoDes(), 2500);
    EXPECT_EQ(c.TipoDatos().toText(), QStringLiteral("NUMERO"));
    EXPECT_EQ(c.Formato, QStringLiteral("percent"));  // kept as written
    EXPECT_EQ(c.NombreCampo, QStringLiteral("Cliente"));
    // The 7 crosses the binding as a fraction: the definition receives 0.07 and not the 7 that was
    // passed.
    c.setTexto(7);  // a per-cent field: 7 points
    EXPECT_DOUBLE_EQ(def.ValorActual().cDbl(), 0.07);
    c.setValorAnterior(QStringLiteral("3"));
    EXPECT_EQ(def.ValorAnterior().toText(), QStringLiteral("3"));

    TsrParametros prms;
    // The last argument is only a default. The parameter has something to show, but Ok stays false
    // until a value is really given.
    TsrParametro& p = prms.Add(QStringLiteral("Cuenta"), QStringLiteral("TEXTO"), QString(), Variant(QStringLiteral("11")));
    ASSERT_FALSE(p.Ok());
    TsrCampo f;
    // Binding fills the text box from the parameter. If that first display were written back, Ok
    // would turn true and the default would count as an answer.
    f.setPrm(&p);
    EXPECT_EQ(f.txtCampo()->text(), QStringLiteral("11"));
    EXPECT_FALSE(p.Ok());  // showing it did not give it
    f.setTexto(QStringLiteral("1105"));
    EXPECT_TRUE(p.Ok());
    EXPECT_EQ(p.Valor().toText(), QStringLiteral("1105"));
}

TEST(TsrCampoTeclas, NumbersCaseAndSwallowedCharacters) {
    // The row gives the type, the format, the FormaGenerar, the keys typed and the text that must
    // be left in the box.
    struct Caso {
        const char* tipo;
        const char* formato;
        const char* forma;
        const char* tecleado;
        const char* queda;
    };
    // A letter in a number is let through while typing, as "-1a2" shows, so the check of the type
    // belongs to Validar. UCASE and LCASE change the characters as they arrive. DESCRIBIR and
    // "auto" swallow them, whatever the case of the word.
    for (const Caso& k : {Caso{"NUMERO", "", "", "3.456,78", "3.456,78"}, Caso{"NUMERO", "", "", "-1a2", "-1a2"},
                          Caso{"TEXTO", "UCASE", "", "abc", "ABC"}, Caso{"TEXTO", "LCASE", "DIGITAR", "AbC", "abc"},
                          Caso{"TEXTO", "", "DESCRIBIR", "abc", ""}, Caso{"TEXTO", "", "auto", "abc", ""}}) {
        Editable e(QString::fromUtf8(k.tipo), QString::fromUtf8(k.formato));
        e.c->FormaGenerar = QString::fromUtf8(k.forma);
        int teclas = 0;
        // The signal passes the character by reference, so the lambda needs an int& even though it
        // only counts.
        QObject::connect(e.c, &TsrCampo::KeyPress, [&](int&) { ++teclas; });
        e.escribir(k.tecleado);
        EXPECT_EQ(e.c->txtCampo()->text(), QString::fromUtf8(k.queda)) << k.tipo << " " << k.tecleado;
        // strlen counts bytes, which equals the number of key presses only because the typed texts
        // are plain ASCII. The count also holds in the rows where the box stays empty, so the
        // signal comes before the character is dropped.
        EXPECT_EQ(teclas, int(strlen(k.tecleado)));  // the host sees every character first
    }
    // The keypad's decimal key types the regional separator.
    Editable e(QStringLiteral("NUMERO"));
    e.escribir("12");
    // The keypad modifier makes the difference: this period arrives as a comma, and "12" followed
    // by "5" reads "12,5".
    QTest::keyClick(e.c->txtCampo(), Qt::Key_Period, Qt::KeypadModifier);
    e.escribir("5");
    EXPECT_EQ(e.c->txtCampo()->text(), QStringLiteral("12,5"));
}

TEST(TsrCampoTeclas, DeleteF11AndLock) {
    Editable e(QStringLiteral("TEXTO"));
    e.c->setTexto(QStringLiteral("abc"));
    int bajadas = 0, presiono = 0;
    QObject::connect(e.c, &TsrCampo::KeyDown, [&](int&, int&) { ++bajadas; });
    QObject::connect(e.c, &TsrCampo::PresionoTecla, [&](int&, int&) { ++presiono; });
    e.c->txtCampo()->setFocus();
    e.c->txtCampo()->setCursorPosition(0);

    // With GENERAR the user may not alter the value, so Delete is dropped before KeyDown is
    // emitted and the counter stays at 0.
    e.c->FormaGenerar = QStringLiteral("GENERAR");
    QTest::keyClick(e.c->txtCampo(), Qt::Key_Delete);
    EXPECT_EQ(e.c->txtCampo()->text(), QStringLiteral("abc"));
    EXPECT_EQ(bajadas, 0);

    e.c->FormaGenerar = QStringLiteral("DIGITAR");
    // The cursor was put at position 0, so Delete removes the "a" and leaves "bc".
    QTest::keyClick(e.c->txtCampo(), Qt::Key_Delete);
    EXPECT_EQ(e.c->txtCampo()->text(), QStringLiteral("bc"));
    EXPECT_EQ(bajadas, 1);
    EXPECT_EQ(presiono, 1);

    // F11 without a lookup: the host hears it, nothing opens.
    QTest::keyClick(e.c->txtCampo(), Qt::Key_F11);
    EXPECT_EQ(bajadas, 2);
    EXPECT_EQ(presiono, 2);
    EXPECT_FALSE(e.c->EstaBuscando);

    // Ctrl+F12 leaves the value for later validation.
    QTest::keyClick(e.c->txtCampo(), Qt::Key_F12, Qt::ControlModifier);
    EXPECT_TRUE(e.c->ValidacionPendiente);

    // A handler may cancel the key.
    QObject::connect(e.c, &TsrCampo::KeyDown, [](int& codigo, int&) {
        // The handler gets the Basic key code, where 46 is Delete, and sets it to 0 to cancel the
        // key. It was connected after the counting handler, so the count still rises for a
        // cancelled key.
        if (codigo == 46) codigo = 0;
    });
    QTest::keyClick(e.c->txtCampo(), Qt::Key_Delete);
    EXPECT_EQ(e.c->txtCampo()->text(), QStringLiteral("bc"));

    // (Ctrl+F12 above made two key-downs: the Ctrl key is one.)
    e.c->setLocked(true);
    // Locking comes last because it silences the keys: F5 on a locked field adds nothing to the
    // count.
    QTest::keyClick(e.c->txtCampo(), Qt::Key_F5);
    // The five are two up to F11, two for Ctrl+F12 and one for the cancelled Delete.
    EXPECT_EQ(bajadas, 5);
}

TEST(TsrCampoValor, PercentFieldKeepsItsValueThroughFocus) {
    // Entering shows points, leaving converts back only what the user changed.
    for (double fraccion : {0.125, 0.005, 1.5}) {
        // The fraction 0.005 is the risky one. It is shown as half a point, and if that text were
        // read by the rule for typed values on leaving, it would turn into 0.5.
        Editable e(QStringLiteral("NUMERO"), QStringLiteral("PERCENT"));
        // A second box in the same window gives the focus somewhere to go. It is declared after e,
        // so it is destroyed before the window that is its parent.
        QLineEdit otro(&e.ventana);
        otro.move(0, 60);
        otro.show();
        e.c->setTexto(Variant(Decimal::fromDouble(fraccion)));
        // The reference value is read back instead of taken from the loop variable, since setTexto
        // may apply its own per-cent conversion to what it receives.
        const double antes = e.c->Texto().cDbl();
        e.c->txtCampo()->setFocus();
        otro.setFocus();
        EXPECT_DOUBLE_EQ(e.c->Texto().cDbl(), antes) << fraccion;
        // A second round through the focus shows an error that only appears once the text has been
        // reformatted on leaving.
        e.c->txtCampo()->setFocus();
        otro.setFocus();
        EXPECT_DOUBLE_EQ(e.c->Texto().cDbl(), antes) << fraccion;
    }
    // Typed text follows the per-cent rule: "10" and "0,1" are 10 %, "0,5" is half.
    for (const auto& [tecleado, fraccion, visto] :
         {std::tuple{"10", 0.1, "10,00%"}, std::tuple{"0,1", 0.1, "10,00%"}, std::tuple{"0,5", 0.5, "50,00%"}}) {
        SCOPED_TRACE(tecleado);
        Editable e(QStringLiteral("NUMERO"), QStringLiteral("PERCENT"));
        e.c->setTexto(0.2);
        e.c->txtCampo()->setFocus();
        // The old value is selected so that the typed keys replace it instead of being added to
        // it.
        e.c->txtCampo()->selectAll();
        QTest::keyClicks(e.c->txtCampo(), QString::fromLatin1(tecleado));
        EXPECT_DOUBLE_EQ(e.c->Texto().cDbl(), fraccion);
        // The fraction is already right while typing; leaving the field only changes what is
        // shown. LostFocus is called directly, so no second box is needed here.
        e.c->LostFocus();
        EXPECT_EQ(e.c->txtCampo()->text(), QString::fromLatin1(visto));
        EXPECT_DOUBLE_EQ(e.c->Texto().cDbl(), fraccion);
    }
}

TEST(TsrCampoBusqueda, ListDescriptionAndForcedList) {
    TsrCampo c;
    c.NuevoEditado = true;
    c.setLocked(false);
    c.FormaGenerar = QStringLiteral("ESCOGER");
    // The blanks and the mixed case in the kind and in the items are deliberate: the lookup must
    // still be taken as a list, and typed "no" must match " No " and be described as "NO". The
    // true before the last one makes the list compulsory.
    c.CargarBus(0, QStringLiteral(" lista "), QStringLiteral(" si , No "), 0, QString(), 0, 1, true, true);
    EXPECT_TRUE(c.TieneBusqueda);
    EXPECT_TRUE(c.ParteVisible(P::cmdBuscar));
    c.txtCampo()->setText(QStringLiteral("no"));
    EXPECT_TRUE(c.EstaEnLista());
    EXPECT_EQ(c.Descripcion(), QStringLiteral("NO"));

    // Not in the list: the four-answer question; "Validacion Pendiente" accepts it, and a later
    // validation does not ask again until the text changes.
    c.txtCampo()->setText(QStringLiteral("tal vez"));
    // Buttons are counted from 0, so 3 is the fourth label, "Validacion Pendiente". The answer is
    // queued before Validar because the question is answered at the moment it is asked.
    answers().answerButton(3).title(QStringLiteral("Valor Obligatorio")).textContains(QStringLiteral("Este campo exige un valor de la Lista"));
    bool cancelar = false;
    c.Validar(cancelar);
    EXPECT_FALSE(cancelar);
    EXPECT_TRUE(c.ValidacionPendiente);
    // No answer is queued for this call, so it passes only if ValidacionPendiente suppresses the
    // question.
    c.Validar(cancelar);
    EXPECT_FALSE(cancelar);
    EXPECT_ALL_ANSWERED();
    // A new text withdraws the earlier acceptance; otherwise one "Validacion Pendiente" would
    // cover any value typed later.
    c.txtCampo()->setText(QStringLiteral("quizas"));
    EXPECT_FALSE(c.ValidacionPendiente);
    // Button 1 is "Digitar un Valor": the user goes back to typing, so the validation cancels.
    answers().answerButton(1);
    c.Validar(cancelar);
    EXPECT_TRUE(cancelar);
    // Three validations but two questions, which confirms that the middle one was silent. The
    // second question is then at index 1.
    ASSERT_EQ(answers().asked().size(), 2);
    EXPECT_EQ(answers().asked()[1].labels,
              (QStringList{QStringLiteral("Mostrar Lista"), QStringLiteral(" Digitar un Valor"), QStringLiteral(" Crear un Item"),
                           QStringLiteral(" Validacion Pendiente")}));

    // An empty text: ". . . " and, for a forced list, the host is asked to search.
    int buscar = 0;
    QObject::connect(&c, &TsrCampo::BuscarEnLista, [&] { ++buscar; });
    c.txtCampo()->clear();
    // The lookup is loaded after the text was cleared, and Describir is called by hand, so exactly
    // one BuscarEnLista is expected.
    c.CargarBus(0, QStringLiteral("SQL"), QStringLiteral("SELECT 1"), 0, QString(), 0, 1, true, true);
    c.Describir();
    EXPECT_EQ(c.Descripcion(), QStringLiteral(". . . "));
    EXPECT_FALSE(c.EstaEnLista());
    EXPECT_EQ(buscar, 1);

    // Not forced: "NO EXISTE" is shown and the value accepted.
    TsrCampo d;
    d.NuevoEditado = true;
    d.FormaGenerar = QStringLiteral("DESCRIBIR");
    // The first flag is now false, so a value outside "A,B" is only described as missing and is
    // not refused. DESCRIBIR also keeps the search button hidden although a lookup is loaded.
    d.CargarBus(0, QStringLiteral("LISTA"), QStringLiteral("A,B"), 0, QString(), 0, 1, false, true);
    EXPECT_FALSE(d.ParteVisible(P::cmdBuscar));
    d.setTexto(QStringLiteral("C"));
    cancelar = false;
    d.Validar(cancelar);
    EXPECT_FALSE(cancelar);
    EXPECT_EQ(d.Descripcion(), QStringLiteral("NO EXISTE"));
}

TEST(FieldControls, LookupErrorsAreToldAndNeverCrossTheEventLoop) {
    // In debug mode the lookup lets its errors out (here: no session database); the widget's
    // handler tells them in a box, for both controls, and the lookup ends.
    Sesion().modoDepuracion = true;
    // The missing database makes the SQL lookup fail with error 91. The session is global, so the
    // debug mode set above has to be switched off again at the end.
    Sesion().fmED = nullptr;
    TsrCampo t;
    t.setLocked(false);
    Campo c;
    // Both controls are reached through their common CampoModelo, so one loop can set them up;
    // only the text box is specific to the widget.
    struct Caso {
        const char* control;
        CampoModelo& modelo;
        QLineEdit* caja;
    } casos[] = {{"TsrCampo", t, t.txtCampo()}, {"Campo", c, c.txtCampoW()}};
    for (Caso& k : casos) {
        SCOPED_TRACE(k.control);
        k.modelo.NuevoEditado = true;
        k.modelo.FormaGenerar = QStringLiteral("ESCOGER");
        // CargarBus called through the model takes one number fewer than TsrCampo's own version
        // used in the other tests.
        k.modelo.CargarBus(0, QStringLiteral("SQL"), QStringLiteral("SELECT Id, Nombre FROM t"), 0, QString(), 1, true,
                           true);
        // The flag is raised by hand so that finding it false afterwards proves that the error
        // path lowers it. If it stayed up, the control would go on believing that a lookup is
        // open.
        k.modelo.EstaBuscando = true;
        answers().answerMessage(vbOK).title(QStringLiteral("Error inesperado")).text(
            QStringLiteral("Ocurrio el error 91: Object variable or With block variable not set"));
        // One typed character starts the lookup from inside a Qt event handler. Qt does not
        // support exceptions passing through its event dispatch, so the control must catch the
        // error itself and show it in the box.
        EXPECT_NO_THROW(QTest::keyClicks(k.caja, QStringLiteral("'")));
        EXPECT_ALL_ANSWERED();
        EXPECT_FALSE(k.modelo.EstaBuscando);
    }
    Sesion().modoDepuracion = false;
}

TEST(TsrCampoValidar, TypeAndLengthMessages) {
    const QString titulo = GeneralPRG::TituloPrograma();
    {
        TsrCampo c;
        c.NuevoEditado = true;
        c.setTipoDatos(QStringLiteral("NUMERO"));
        // An empty text is no number either: a NUMERO field under edit refuses it instead of
        // reading it as 0.
        c.txtCampo()->setText(QString());
        answers().answerMessage(vbOK).title(titulo).text(QStringLiteral("En este campo debe digitar un Número"));
        bool cancelar = false;
        c.Validar(cancelar);
        EXPECT_TRUE(cancelar);
    }
    {
        TsrCampo c;
        c.NuevoEditado = true;
        c.setTipoDatos(QStringLiteral("FECHA"));
        // The letter in the year makes the text unreadable as a date in any order of day and
        // month.
        c.txtCampo()->setText(QStringLiteral("31/02/20x4"));
        answers().answerMessage(vbOK).text(QStringLiteral("En este campo debe digitar una Fecha"));
        bool cancelar = false;
        c.Validar(cancelar);
        EXPECT_TRUE(cancelar);
        // Not editing, or locked: nothing is checked.
        c.NuevoEditado = false;
        cancelar = false;
        c.Validar(cancelar);
        EXPECT_FALSE(cancelar);
    }
    {
        // This case needs a shown, active window, because the check at its end looks at where the
        // focus went.
        Editable e(QStringLiteral("TEXTO"));
        e.c->FormaGenerar = QStringLiteral("ESCOGER");
        e.c->CargarBus(0, QStringLiteral("LISTA"), QStringLiteral("ABC"), 0, QString(), 0, 1, false, true);
        // "AB" has two characters and the minimum is three. With a lookup the message has its own
        // wording, and the focus moves to the search button instead of staying in the text.
        e.c->LongitudMin = 3;
        e.escribir("AB");
        answers().answerMessage(vbOK).text(QStringLiteral("Debe digitar por lo menos 3 caracteres"));
        bool cancelar = false;
        e.c->Validar(cancelar);
        EXPECT_TRUE(cancelar);
        EXPECT_EQ(QApplication::focusWidget(), e.c->cmdBuscar());
    }
    {
        TsrCampo c;
        c.NuevoEditado = true;
        // The same rule without a lookup gives the other message, so the two texts must be kept
        // apart.
        c.LongitudMin = 2;
        c.setTexto(QStringLiteral("A"));
        answers().answerMessage(vbOK).text(QStringLiteral("Este campo requiere un mínimo de 2 Caracteres"));
        bool cancelar = false;
        c.Validar(cancelar);
        EXPECT_TRUE(cancelar);
    }
    {
        // The group fields tell the host before the length check.
        TsrCampo c;
        c.NuevoEditado = true;
        // The name is given in lower case and must still be recognised as a group field. Only the
        // signal is checked here, not the outcome of the validation.
        c.NombreCampo = QStringLiteral("codigosp");
        int grupo = 0;
        QObject::connect(&c, &TsrCampo::CambioGrupo, [&] { ++grupo; });
        bool cancelar = false;
        c.Validar(cancelar);
        EXPECT_EQ(grupo, 1);
    }
}

TEST(TsrCampoBusqueda, ValueListLookup) {
    Editable e(QStringLiteral("TEXTO"));
    e.c->FormaGenerar = QStringLiteral("ESCOGER");
    e.c->CargarBus(0, QStringLiteral("LISTA"), QStringLiteral("SI,NO"), 0, QString(), 0, 1, false, true);
    e.c->setTexto(QStringLiteral("N"));
    QString preseleccion;
    // Prepared before F11, because keyClick does not return until the dialog closes. For the same
    // reason the lambda may capture the local variables by reference.
    cuandoAparezca([&](QWidget* w) {
        auto* lista = qobject_cast<FrmListaValores*>(w);
        // A failed ASSERT inside the lambda leaves only the lambda, not the test around it.
        ASSERT_TRUE(lista);
        // The selected item is noted before Return accepts it and closes the dialog.
        preseleccion = lista->Lista()->currentItem() ? lista->Lista()->currentItem()->text() : QString();
        QTest::keyClick(lista->Lista(), Qt::Key_Return);
    });
    int modificado = 0;
    QObject::connect(e.c, &TsrCampo::FueModificado, [&] { ++modificado; });
    // "N" was in the box, so the dialog starts on "NO". Accepting it counts as one user edit,
    // unlike the setTexto before it, which came before the counter was connected.
    QTest::keyClick(e.c->txtCampo(), Qt::Key_F11);
    EXPECT_EQ(preseleccion, QStringLiteral("NO"));
    EXPECT_EQ(e.c->txtCampo()->text(), QStringLiteral("NO"));
    EXPECT_EQ(modificado, 1);
    EXPECT_TRUE(e.c->EstaEnLista());
}

TEST(FrmListaValores, ItemsPreselectionAndAnswers) {
    struct Caso {
        const char* lista;
        const char* parte;
        QStringList items;
        int seleccion;
    };
    // Items lose their outer blanks, and an empty item between two commas is kept, which puts "B"
    // at index 2 in "A,,B". An empty ParteIni selects the first item. The match minds the case:
    // "N" finds "NO", but "n" finds nothing.
    for (const Caso& k : {Caso{"A, B ,C", "", {"A", "B", "C"}, 0}, Caso{"A,,B", "B", {"A", "", "B"}, 2},
                          Caso{"SI,NO", "N", {"SI", "NO"}, 1}, Caso{"SI,NO", "n", {"SI", "NO"}, -1},
                          Caso{"", "", {}, -1}}) {
        FrmListaValores f;
        f.ListaValores = QString::fromUtf8(k.lista);
        f.ParteIni = QString::fromUtf8(k.parte);
        f.Cargar();
        QStringList items;
        for (int i = 0; i < f.Lista()->count(); ++i) items << f.Lista()->item(i)->text();
        EXPECT_EQ(items, k.items) << k.lista;
        const auto sel = f.Lista()->selectedItems();
        // No selection is written as -1, the value the table uses for it.
        EXPECT_EQ(sel.isEmpty() ? -1 : f.Lista()->row(sel.first()), k.seleccion) << k.lista << " / " << k.parte;
        f.OKButton_Click();
        // OK with nothing selected returns an empty text instead of failing.
        EXPECT_EQ(f.ValorRetornado, k.seleccion < 0 ? QString() : k.items[k.seleccion]);
    }
    FrmListaValores f;
    f.ListaValores = QStringLiteral("SI,NO");
    f.Cargar();
    // At 15 twips to the pixel, 6120 / 15 = 408.
    EXPECT_EQ(f.width(), 408);  // 6120 twips
    // The first item is already selected at this point, so the empty result shows that Cancel does
    // not return the selection.
    f.CancelButton_Click();
    EXPECT_EQ(f.ValorRetornado, QString());
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Escoja un Valor"));
}

TEST(TsrCampoTeclas, CreateItemFormFromF3F6AndTheForcedListQuestion) {
    QStringList llamadas;
    // The opener is static and so shared by every TsrCampo. It captures llamadas by reference,
    // which is why it is taken away at the end of the test, before that list is destroyed.
    TsrCampo::setAbridorNR([&](const QString& form, int modo, QString& valor) {
        llamadas << form + u'/' + QString::number(modo) + u'/' + valor;
        // The value is overwritten in both modes but the result is true only for mode 1, so the
        // control must look at the result before it takes the value.
        valor = QStringLiteral("NUEVO");
        return modo == 1;
    });
    Editable e(QStringLiteral("TEXTO"));
    e.c->FormaGenerar = QStringLiteral("ESCOGER");
    e.c->CargarBus(0, QStringLiteral("LISTA"), QStringLiteral("A,B"), 0, QString(), 0, 1, true, true);
    e.c->txtCampo()->setFocus();
    QTest::keyClick(e.c->txtCampo(), Qt::Key_F3);  // no form of origin: nothing
    EXPECT_TRUE(llamadas.isEmpty());
    e.c->FormOrigen = QStringLiteral("F12_001");
    // "X" is not in "A,B", which is what later makes Validar ask the question about the compulsory
    // list.
    e.escribir("X");
    QTest::keyClick(e.c->txtCampo(), Qt::Key_F6);
    EXPECT_EQ(e.c->txtCampo()->text(), QStringLiteral("X"));  // edit mode returned nothing
    // "Crear un Item" from the forced-list question opens it in new mode.
    answers().answerButton(2);
    // Answer 2 is the third button, "Crear un Item".
    bool cancelar = false;
    e.c->Validar(cancelar);
    // The validation cancels even though the form returned a value, so the new text stays in the
    // field instead of being passed on in the same step.
    EXPECT_TRUE(cancelar);
    // The calls are noted as form/mode/value: F6 opens mode 2 and the question mode 1. Both
    // receive "X", which confirms that the first call left the text alone.
    EXPECT_EQ(llamadas, (QStringList{QStringLiteral("F12_001/2/X"), QStringLiteral("F12_001/1/X")}));
    EXPECT_EQ(e.c->txtCampo()->text(), QStringLiteral("NUEVO"));
    EXPECT_TRUE(e.c->HuboCambios);
    EXPECT_FALSE(e.c->EstaBuscando);
    TsrCampo::setAbridorNR(nullptr);
}
