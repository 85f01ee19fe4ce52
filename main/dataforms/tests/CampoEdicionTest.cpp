// The field control's layout in twips, its keys and characters, the list SQL placeholders and
// the validation messages.
#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "Campo.h"
#include "ClassFactory.h"
#include "FormsList.h"
#include "FrmListaValores.h"
#include "NumerosTecleados.h"
#include "Recordset.h"
#include "ScriptedAnswers.h"
#include "SesionApp.h"
#include "SesionPrg.h"
#include "VbDate.h"
#include "cAplicacion.h"

using namespace telvar;
using namespace telvar::dataforms;
using telvar::test::answers;
using telvar::test::kNumerosTecleados;

namespace {

using P = Campo::Parte;

// The arithmetic of the layout is the model's (CampoModeloTest); here what the widget applies.
TEST(CampoDisposicion, TituloAnchoYClave) {
    Campo c;
    c.setTitulo(QStringLiteral("Código"));
    // The label gets a colon after the title, while Titulo() gives the text back without it, so a
    // title read from one field can be set on another without gathering colons.
    EXPECT_EQ(c.lblCampoW()->text(), "Código:");
    EXPECT_EQ(c.Titulo(), "Código");
    c.setAnchoTxt(Variant(1500));
    c.setAnchoTit(Variant(1000));
    c.setAnchoDes(Variant::null());
    // isVisibleTo asks whether the label would show if the field did. The field is never shown
    // here, so isVisible would be false with or without a description.
    EXPECT_FALSE(c.lblDesW()->isVisibleTo(&c));
    // 2900 twips is 1000 of title + 1500 of text + 0 of description + 400 fixed. A pixel is 15
    // twips, and adding 7 first rounds the integer division to the nearest: 2907 / 15 = 193.
    EXPECT_EQ(c.width(), (2900 + 7) / 15);

    c.setFormatoCampo(QStringLiteral("password"));
    EXPECT_EQ(c.Formato, "PASSWORD");
    EXPECT_EQ(c.txtCampoW()->echoMode(), QLineEdit::Password);

    // A truth value is edited in the check box, so the text box must leave the tab order;
    // otherwise the focus could land on a box that this type does not use.
    Campo l;
    l.setTipoDatos(Variant(QStringLiteral("LOGICO")));
    EXPECT_EQ(l.txtCampoW()->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(l.CasillaW()->isVisibleTo(&l));
}

// --- keys ---

void Teclear(Campo& c, const QString& texto) {
    // Each character goes in as a key event of its own, so the field's key and character rules
    // run, which a setText on the box would pass by. The texts must be Latin-1: toLatin1 turns
    // other characters into 0.
    for (QChar ch : texto) QTest::keyClick(c.txtCampoW(), ch.toLatin1());
}

// A number field shows every key typed (its check refuses what does not read); the keypad's
// decimal key types the decimal comma.
TEST(CampoTeclas, NumeroMuestraLoTecleadoYElPuntoDelTecladoNumericoEsLaComa) {
    Campo c;
    c.setTipoDatos(Variant(QStringLiteral("NUMERO")));
    Teclear(c, QStringLiteral("-1.5.,x2"));
    // Only the modifier tells this key from the point on the main keyboard, which Teclear has just
    // typed twice and which stays a point.
    QTest::keyClick(c.txtCampoW(), Qt::Key_Period, Qt::KeypadModifier);
    EXPECT_EQ(c.txtCampoW()->text(), "-1.5.,x2,");

    Campo u;
    u.setFormatoCampo(QStringLiteral("UCASE"));
    Teclear(u, QStringLiteral("ab1"));
    EXPECT_EQ(u.txtCampoW()->text(), "AB1");
}

// Writing and deleting are separate permissions. RECUPERAR, GENERAR and a name without rules of
// its own (OTRA) accept characters yet refuse Delete; DESCRIBIR, AUTO and VENDEDOR refuse both.
// The lower-case "bascula" allows both.
TEST(CampoTeclas, FormaGenerarRechazaTecleoYSupr) {
    struct Caso {
        const char* forma;
        bool escribe;
        bool borra;
    } casos[] = {{"", true, true},          {"ESCOGER", true, true},     {"DESCRIBIR", false, false},
                 {"RECUPERAR", true, false}, {"AUTO", false, false},       {"VENDEDOR", false, false},
                 {"GENERAR", true, false},   {"OTRA", true, false},        {"bascula", true, true}};
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.forma);
        Campo c;
        c.FormaGenerar = QString::fromUtf8(k.forma);
        c.txtCampoW()->setText(QStringLiteral("xy"));
        // Delete removes what stands after the cursor, and setText leaves the cursor at the end.
        // From position 0 an accepted Delete turns "xy" into "y".
        c.txtCampoW()->setCursorPosition(0);
        int bajadas = 0;
        QObject::connect(&c, &Campo::KeyDown, [&](int&, int&) { ++bajadas; });
        QTest::keyClick(c.txtCampoW(), Qt::Key_Delete);
        EXPECT_EQ(c.txtCampoW()->text(), k.borra ? "y" : "xy");
        // A refused Delete must be stopped before the host hears of it: the count stays at 0, not
        // merely the text unchanged.
        EXPECT_EQ(bajadas, k.borra ? 1 : 0);
        c.txtCampoW()->setText(QString());
        QTest::keyClick(c.txtCampoW(), 'a');
        EXPECT_EQ(c.txtCampoW()->text(), k.escribe ? "a" : "");
    }
}

TEST(CampoTeclas, EventosDelAnfitrionYBloqueo) {
    Campo c;
    QList<int> presionadas;
    // The arguments are references, so a handler acts on the key by writing to them. Codes name
    // the key, hence 'B' for a typed 'b'; KeyPress below gets the character with its case.
    QObject::connect(&c, &Campo::KeyDown, [&](int& code, int&) {
        if (code == 'B') code = 0;  // the host cancels this key
    });
    QObject::connect(&c, &Campo::PresionoTecla, [&](int& code, int&) { presionadas << code; });
    QObject::connect(&c, &Campo::KeyPress, [&](int& ascii) {
        if (ascii == 'x') ascii = 'y';  // and replaces this character
    });
    QTest::keyClick(c.txtCampoW(), 'a');
    QTest::keyClick(c.txtCampoW(), 'b');
    QTest::keyClick(c.txtCampoW(), 'x');
    // 'a' passes, 'b' dies at KeyDown, and 'x' becomes 'y' only at the character stage. That is
    // why PresionoTecla, which works with key codes, still reports 'X' and says nothing of 'B'.
    EXPECT_EQ(c.txtCampoW()->text(), "ay");
    EXPECT_EQ(presionadas, (QList<int>{'A', 'X'}));

    QTest::keyClick(c.txtCampoW(), Qt::Key_F12, Qt::ControlModifier);
    EXPECT_TRUE(c.ValidacionPendiente);
    c.txtCampoW()->setText(QStringLiteral("z"));
    EXPECT_FALSE(c.ValidacionPendiente);  // every change of the text clears it

    c.setLocked(true);
    presionadas.clear();
    // A locked field drops the key before PresionoTecla and ignores Ctrl+F12 too, so the pending
    // mark cannot be set on a field that the user may not edit.
    QTest::keyClick(c.txtCampoW(), 'q');
    QTest::keyClick(c.txtCampoW(), Qt::Key_F12, Qt::ControlModifier);
    EXPECT_EQ(c.txtCampoW()->text(), "z");
    EXPECT_TRUE(presionadas.isEmpty());
    EXPECT_FALSE(c.ValidacionPendiente);
    EXPECT_FALSE(c.CasillaW()->isEnabled());
}

TEST(CampoTeclas, MultilineaSinEnterYAutoSoloNavega) {
    Campo c;
    c.Multilinea(900);
    QTest::keyClick(c.txtCampoMLW(), 'a');
    QTest::keyClick(c.txtCampoMLW(), Qt::Key_Return);
    QTest::keyClick(c.txtCampoMLW(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(c.txtCampoMLW()->toPlainText(), "a");
    // Under AUTO the multi-line box refuses Backspace as well as letters, so the "a" typed before
    // the change of form survives both keys.
    c.FormaGenerar = QStringLiteral("AUTO");
    QTest::keyClick(c.txtCampoMLW(), 'b');
    QTest::keyClick(c.txtCampoMLW(), Qt::Key_Backspace);
    EXPECT_EQ(c.txtCampoMLW()->toPlainText(), "a");
}

// --- origin forms (F3, F6) ---

struct NRVisto {
    // Shared by the window and the test: DlgNR writes modo and inicial when it is built, and the
    // test writes devolver before pressing the key. The -1 stands for "no window was built".
    int modo = -1;
    QString inicial;
    QString devolver;
} nr;

class DlgNR : public QDialog {
public:
    DlgNR() {
        const auto f = AplicacionSesion().FormLoad;
        nr.modo = int(f->ModoApertura);
        nr.inicial = f->ValorInicial;
    }

protected:
    void showEvent(QShowEvent* e) override {
        QDialog::showEvent(e);
        // The closing is posted rather than done inside the show event. It then runs from the
        // event loop, when a modal exec has its loop running and can be ended by accept.
        QTimer::singleShot(0, this, [this] {
            setProperty("VrDevuelto", nr.devolver);
            accept();
        });
    }
};

// Gives the field what it needs to open an origin form: a session with an application, a list of
// forms, a definition file and a window class. The definition names FrmMaestro, but the class
// created is FrmNR, as DlgNR filling in nr shows.
class CampoOrigen : public ::testing::Test {
protected:
    void SetUp() override {
        appdef::Sesion() = appdef::SesionApp();
        app_ = std::make_unique<appdef::cAplicacion>();
        // The session holds a plain pointer while app_ keeps the ownership, so TearDown sets it
        // back to null before the fixture destroys the application.
        Sesion().objAplicacion = app_.get();
        // The definition comes from text.
        ASSERT_TRUE(dir_.isValid());
        QFile f(dir_.filePath(QStringLiteral("03_001.txt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[GENERAL]\r\nFormPrg = FrmMaestro\r\n[FINSECCION]\r\n[SECCION1]\r\nTitulo = T\r\n"
                "DefCmp= NomCampo\r\nCmp0 = Codigo\r\n[FINSECCION]\r\n");
        f.close();
        // The application asks for a definition by code, and the handler answers with the path:
        // "03_001" becomes 03_001.txt in the temporary directory.
        QObject::connect(app_.get(), &appdef::cAplicacion::BuscarConf,
                         [this](QString& cod, QString& file, bool&, QString&, bool&) {
                             file = dir_.filePath(cod + QStringLiteral(".txt"));
                         });
        app_->setFormsRS(test::formsList(
            {test::formRow(QStringLiteral("03_001"), QStringLiteral("7"), QStringLiteral("Clientes"))}));
        ClassFactory::registerClass<QWidget>(QStringLiteral("FrmNR"), [] { return std::make_unique<DlgNR>(); });
    }
    void TearDown() override {
        ClassFactory::unregisterClass(QStringLiteral("FrmNR"));
        Sesion().objAplicacion = nullptr;
    }
    // Members are destroyed in reverse order, so app_ goes first and its connection, whose lambda
    // uses dir_, ends while the directory object still exists.
    QTemporaryDir dir_;
    std::unique_ptr<appdef::cAplicacion> app_;
};

TEST_F(CampoOrigen, F3CreaYF6EditaConLaVentanaNR) {
    Campo c;
    c.FormOrigen = QStringLiteral("03_001");
    c.NuevoEditado = true;
    c.txtCampoW()->setText(QStringLiteral("C-1"));
    nr.devolver = QStringLiteral("C-77");
    QTest::keyClick(c.txtCampoW(), Qt::Key_F3);
    // F3 opens the window in mode 1 and F6 in mode 2. Both hand over the present text as the
    // initial value, so the F6 below starts from the "C-77" that F3 brought back.
    EXPECT_EQ(nr.modo, 1);
    EXPECT_EQ(nr.inicial, "C-1");
    EXPECT_EQ(c.txtCampoW()->text(), "C-77");
    EXPECT_FALSE(c.EstaBuscando);

    nr.devolver = QString();  // left without returning: the text stays
    QTest::keyClick(c.txtCampoW(), Qt::Key_F6);
    EXPECT_EQ(nr.modo, 2);
    EXPECT_EQ(nr.inicial, "C-77");
    EXPECT_EQ(c.txtCampoW()->text(), "C-77");

    // Without an origin form nothing opens.
    c.FormOrigen.clear();
    nr.modo = -1;
    QTest::keyClick(c.txtCampoW(), Qt::Key_F3);
    EXPECT_EQ(nr.modo, -1);
}

TEST_F(CampoOrigen, VentanaDesconocidaSeInformaSinCruzarElBucle) {
    ClassFactory::unregisterClass(QStringLiteral("FrmNR"));
    Campo c;
    c.FormOrigen = QStringLiteral("03_001");
    // The class is missing, so creating the window fails inside a key event. Qt does not support
    // exceptions that pass through its event delivery, so the field has to turn the error into a
    // message there.
    answers().answerMessage(vbOK).title(QStringLiteral("Error inesperado")).textContains(QStringLiteral("Ocurrio el error 429"));
    QTest::keyClick(c.txtCampoW(), Qt::Key_F3);
    // The search flag has to come down on the failed path as well as after a normal return.
    EXPECT_FALSE(c.EstaBuscando);
}

// --- validation ---

class CampoValidar : public ::testing::Test {
protected:
    void SetUp() override {
        // Two digits of year and two of month: "2405" is May 2024. A test may change it, as Fechas
        // does, so it is set again before each one.
        Sesion().mesACT = QStringLiteral("2405");
        Sesion().anioFiscal = QStringLiteral("2024");
        Sesion().fechaProg = VbDate::dateSerial(2024, 5, 9);
        c.NuevoEditado = true;
    }
    bool Validar() {
        // Validar reports a refusal by setting its argument to true; the helper turns that round,
        // so true here means that the value was accepted.
        bool cancelar = false;
        c.Validar(cancelar);
        return !cancelar;
    }
    Campo c;
};

TEST_F(CampoValidar, Fechas) {
    c.setTipoDatos(Variant(QStringLiteral("FECHA")));
    // This switch adds the check against the active period. 20/06/2024 then fails on the month,
    // and 20/05/2023 on the year although its month fits.
    c.ControlFecha = true;
    c.txtCampoW()->setText(QStringLiteral("20/05/2024"));
    EXPECT_TRUE(Validar());
    c.txtCampoW()->setText(QStringLiteral("20/06/2024"));
    answers().answerMessage(vbOK).text(QStringLiteral("Esta fecha no pertenece a este mes")).title(QString());
    EXPECT_FALSE(Validar());
    c.txtCampoW()->setText(QStringLiteral("20/05/2023"));
    answers().answerMessage(vbOK).text(QStringLiteral("Esta fecha no pertenece a este Año"));
    EXPECT_FALSE(Validar());
    // With month 13 active, a date from another month of the fiscal year is accepted: 20/11/2024
    // passes, where June failed while the month was 05.
    Sesion().mesACT = QStringLiteral("2413");
    c.txtCampoW()->setText(QStringLiteral("20/11/2024"));
    EXPECT_TRUE(Validar());
    c.txtCampoW()->setText(QStringLiteral("no es"));
    answers().answerMessage(vbOK).textContains(QStringLiteral("En este campo debe digitar una Fecha\r\r<< no es >> no es una fecha"));
    EXPECT_FALSE(Validar());
    c.txtCampoW()->clear();
    answers().answerMessage(vbOK).text(
        QStringLiteral("Es Obligatorio digitar una Fecha que Corresponda al Año Fiscal << 2024 >> y al MesActivo << 13 >>"));
    EXPECT_FALSE(Validar());
    EXPECT_FALSE(c.txtCampoW()->text().isEmpty());  // the working date is offered
    c.ControlFecha = false;
    c.txtCampoW()->clear();
    EXPECT_TRUE(Validar());
}

TEST_F(CampoValidar, NumerosLongitudYSinEditar) {
    c.setTipoDatos(Variant(QStringLiteral("NUMERO")));
    c.txtCampoW()->setText(QStringLiteral("12a"));
    answers().answerMessage(vbOK).text(QStringLiteral("En este campo debe digitar un Número"));
    EXPECT_FALSE(Validar());
    // Outside editing, and likewise when the field is locked, the wrong "12a" is let through
    // without a message, so merely showing a record never holds the user.
    c.NuevoEditado = false;
    EXPECT_TRUE(Validar());
    c.NuevoEditado = true;
    c.setLocked(true);
    EXPECT_TRUE(Validar());
    c.setLocked(false);

    Campo t;
    t.NuevoEditado = true;
    t.LongitudMin = 3;
    t.txtCampoW()->setText(QStringLiteral("ab"));
    bool cancelar = false;
    answers().answerMessage(vbOK).text(QStringLiteral("Este campo requiere un mínimo de 3 Caracteres"));
    t.Validar(cancelar);
    EXPECT_TRUE(cancelar);
    t.FormaGenerar = QStringLiteral("ESCOGER");
    // The length is checked before the list: "ab" matches the item AB but has two characters, so
    // it is still refused, now with the wording for fields with a list.
    t.CargarBus(0, QStringLiteral("LISTA"), QStringLiteral("AB,ABC"), 0, QString(), 1, 0, false, true);
    cancelar = false;
    answers().answerMessage(vbOK).text(QStringLiteral("Debe digitar por lo menos 3 caracteres"));
    t.Validar(cancelar);
    EXPECT_TRUE(cancelar);
    t.txtCampoW()->setText(QStringLiteral("abc"));
    cancelar = false;
    t.Validar(cancelar);
    EXPECT_FALSE(cancelar);
    EXPECT_EQ(t.Descripcion(), "ABC");

    // A group field tells its host once the type checks pass.
    Campo g;
    g.NuevoEditado = true;
    // No type, format or list is set on g; the name is what sets it apart.
    g.NombreCampo = QStringLiteral("GrupoEM");
    int grupos = 0;
    QObject::connect(&g, &Campo::CambioGrupo, [&] { ++grupos; });
    cancelar = false;
    g.Validar(cancelar);
    EXPECT_EQ(grupos, 1);
    EXPECT_FALSE(cancelar);
}

// A number typed in a data field fits the regional pattern or is refused; a value the record or
// a stored parameter gave the field ("0.1") is read as stored. Typed points of a per-cent field
// alike.
TEST_F(CampoValidar, NumerosTecleadosPorElPatronRegional) {
    c.setTipoDatos(Variant(QStringLiteral("NUMERO")));
    const QString aviso = QStringLiteral("En este campo debe digitar un Número");
    for (const auto& k : kNumerosTecleados) {
        SCOPED_TRACE(k.texto);
        // Teclear adds to what the box holds, so the text of the previous entry must go first. An
        // entry without valor is one that Validar must refuse.
        c.txtCampoW()->clear();
        Teclear(c, QString::fromUtf8(k.texto));
        EXPECT_TRUE(c.ValorTecleado());
        if (!k.valor) answers().answerMessage(vbOK).text(aviso);
        EXPECT_EQ(Validar(), k.valor != nullptr);
        // Checked inside the loop, so an expected message that never came is reported under its
        // own entry.
        EXPECT_ALL_ANSWERED();
    }
    // setTexto stores a value instead of typing it, which clears ValorTecleado. The point of "0.1"
    // is then accepted; below, the same point written into the box makes "12.5" fail.
    c.setTexto(Variant(QStringLiteral("0.1")));
    EXPECT_FALSE(c.ValorTecleado());
    EXPECT_TRUE(Validar());

    c.setFormatoCampo(QStringLiteral("PERCENT"));
    c.txtCampoW()->setText(QStringLiteral("12,5"));
    EXPECT_TRUE(Validar());
    EXPECT_EQ(c.Texto().cDec(), *Decimal::parse(QStringLiteral("0.125")));
    c.txtCampoW()->setText(QStringLiteral("12.5"));
    answers().answerMessage(vbOK).text(aviso);
    EXPECT_FALSE(Validar());
}

TEST_F(CampoValidar, ListaDeValores) {
    c.FormaGenerar = QStringLiteral("DESCRIBIR");
    // Items and text are compared without outer spaces or case: "  si " finds SI, and " NO" after
    // the comma counts as NO.
    c.CargarBus(0, QStringLiteral("lista"), QStringLiteral("SI, NO"), 0, QString(), 1, 0, false, true);
    c.txtCampoW()->setText(QStringLiteral("  si "));
    EXPECT_TRUE(c.EstaEnLista());
    EXPECT_EQ(c.Descripcion(), "SI");
    EXPECT_TRUE(Validar());

    c.txtCampoW()->setText(QStringLiteral("tal vez"));
    EXPECT_TRUE(Validar());
    EXPECT_EQ(c.Descripcion(), "NO EXISTE");

    // Forced list: the four answers of "Valor Obligatorio".
    c.Forzarlista = true;
    answers().answerButton(1).title(QStringLiteral("Valor Obligatorio"));
    EXPECT_FALSE(Validar());
    const Question q = answers().asked().last();
    EXPECT_EQ(q.text, "Este campo exige un valor de la Lista\n¿Qué desea hacer?");
    EXPECT_EQ(q.buttonsText, "Mostrar Lista; Digitar un Valor; Crear un Item; Validacion Pendiente");
    EXPECT_EQ(q.defaultIndex, 0);
    EXPECT_EQ(q.cancelIndex, 3);

    // Index 3 is "Validacion Pendiente", the one of the three answers tried here that lets the
    // value through. The text is still not in the list; only its check is put off.
    answers().answerButton(3);
    EXPECT_TRUE(Validar());
    EXPECT_TRUE(c.ValidacionPendiente);
    EXPECT_FALSE(c.EstaEnLista());
    EXPECT_TRUE(Validar());  // pending: accepted without asking

    c.txtCampoW()->setText(QStringLiteral("tal"));  // a change clears the pending mark
    EXPECT_FALSE(c.ValidacionPendiente);
    int abiertas = 0;
    QObject::connect(&c, &Campo::KeyDown, [&](int& code, int&) { abiertas += code == 122; });
    answers().answerButton(0);
    // Armed before Validar, because the modal list holds that call until it is closed; the timer
    // fires from the list's own event loop.
    QTimer::singleShot(0, [] {  // the value list it opens is left with Cancelar
        if (auto* d = qobject_cast<FrmListaValores*>(QApplication::activeModalWidget())) d->CancelButton_Click();
    });
    EXPECT_FALSE(Validar());
    EXPECT_EQ(abiertas, 1);  // acts as F11, key events included

}

TEST_F(CampoValidar, TextoVacioPideLaLista) {
    c.FormaGenerar = QStringLiteral("ESCOGER");
    c.CargarBus(0, QStringLiteral("SQL"), QStringLiteral("select 1"), 0, QString(), 1, 0, true, true);
    int pedidas = 0;
    QObject::connect(&c, &Campo::BuscarEnLista, [&] { ++pedidas; });
    // The box starts empty, and clearing an empty box changes nothing. The "x" makes the clear a
    // real change, and the count shows that the two changes together ask for the list once.
    c.txtCampoW()->setText(QStringLiteral("x"));
    c.txtCampoW()->clear();
    EXPECT_EQ(c.Descripcion(), ". . . ");
    EXPECT_FALSE(c.EstaEnLista());
    EXPECT_EQ(pedidas, 1);
}

}  // namespace

namespace {

TEST(CampoFoco, ValidarRetieneElFocoAlSalir) {
    QWidget ventana;
    auto* a = new Campo(&ventana);
    auto* b = new Campo(&ventana);
    b->move(0, 40);
    ventana.show();
    // focusWidget() answers only for the active window, so without this the checks on the focus
    // would have nothing to compare.
    QApplication::setActiveWindow(&ventana);
    a->NuevoEditado = true;
    a->LongitudMin = 3;
    // The host's Validate handler calls Validar, as the data forms do.
    QObject::connect(a, &Campo::Validate, a, [a](bool& cancelar) { a->Validar(cancelar); });
    a->txtCampoW()->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), a->txtCampoW());
    a->txtCampoW()->setText(QStringLiteral("ab"));

    answers().answerMessage(vbOK).text(QStringLiteral("Este campo requiere un mínimo de 3 Caracteres"));
    // Leaving a raises Validate; the handler refuses "ab" for its length and the focus goes back
    // to a. With "abc" the same move succeeds.
    b->txtCampoW()->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(QApplication::focusWidget(), a->txtCampoW());

    a->txtCampoW()->setText(QStringLiteral("abc"));
    b->txtCampoW()->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(QApplication::focusWidget(), b->txtCampoW());
}

}  // namespace

namespace {

// Answers the value-list dialog once it is shown: Aceptar with what it preselected.
void AceptarLista() {
    // Call this before the action that opens the list, since that action does not return until the
    // list closes. If another window or none is active, it does nothing.
    QTimer::singleShot(0, [] {
        if (auto* d = qobject_cast<FrmListaValores*>(QApplication::activeModalWidget())) d->OKButton_Click();
    });
}

TEST(CampoBusqueda, ListaDeValoresDevuelveElElegido) {
    Campo c;
    c.FormaGenerar = QStringLiteral("ESCOGER");
    c.CargarBus(0, QStringLiteral("LISTA"), QStringLiteral("Contado, Credito, Consignacion"), 0, QString(), 1, 0, true,
                true);
    c.NuevoEditado = true;
    // The typed start chooses the row: "Cr" fits Credito but neither Contado nor Consignacion, so
    // accepting the preselected row returns it. The text takes the list's spelling, the
    // description its capitals.
    c.txtCampoW()->setText(QStringLiteral("Cr"));
    AceptarLista();
    c.cmdBuscar_Click();
    EXPECT_EQ(c.txtCampoW()->text(), "Credito");
    EXPECT_TRUE(c.EstaEnLista());
    EXPECT_EQ(c.Descripcion(), "CREDITO");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // Picked while the record is only shown: the old text stays.
    c.NuevoEditado = false;
    c.txtCampoW()->setText(QStringLiteral("Con"));
    AceptarLista();
    QTest::keyClick(c.txtCampoW(), Qt::Key_F11);
    EXPECT_EQ(c.txtCampoW()->text(), "Con");
}

}  // namespace
