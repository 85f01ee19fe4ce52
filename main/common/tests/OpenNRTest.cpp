// Opening a form definition's window by code: the quick record window modally with its
// returned key, any other window modelessly, and the messages when nothing can be opened.
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include "ClassFactory.h"
#include "FormsList.h"
#include "GeneralPRG.h"
#include "Recordset.h"
#include "ScriptedAnswers.h"
#include "SesionApp.h"
#include "SesionPrg.h"
#include "VbError.h"
#include "cAplicacion.h"

using namespace telvar;
using appdef::cAplicacion;
using appdef::cFormularioPtr;
using appdef::SesionApp;

namespace {

// What the test windows saw when they were created, and what the quick record window returns.
struct Visto {
    int creadasNR = 0;
    int creadasMaestro = 0;
    // -1 means that no definition was loaded when the window was created, which keeps that case
    // apart from mode 0.
    int modo = -1;
    QString inicial;
    // Left empty, it plays a user who leaves the window without choosing a record.
    QString devolver;
    bool modal = false;
};
// Global because the class factory creates the windows through functions without arguments, so a
// test has no other way to hand them this record.
Visto visto;

// Called from the constructors, so it records the definition as it stood at creation. Mode and
// initial value must be set before the window is made, or the tests see the old ones.
void LeerDefinicion() {
    const cFormularioPtr f = AplicacionSesion().FormLoad;
    visto.modo = f ? int(f->ModoApertura) : -1;
    visto.inicial = f ? f->ValorInicial : QString();
}

// The quick record window as a dialog: returns `visto.devolver` and hides at once.
class DlgNRPrueba : public QDialog {
public:
    DlgNRPrueba() {
        ++visto.creadasNR;
        LeerDefinicion();
    }

protected:
    void showEvent(QShowEvent* e) override {
        QDialog::showEvent(e);
        visto.modal = isModal();
        // The zero timer fires once the event loop runs again, so the dialog finishes showing
        // before it is closed.
        QTimer::singleShot(0, this, [this] {
            // The key travels in this property and is set before accept, because accept ends the
            // dialog's wait.
            setProperty("VrDevuelto", visto.devolver);
            accept();
        });
    }
};

// The same window as a plain widget, closed by itself.
class WidgetNRPrueba : public QWidget {
public:
    WidgetNRPrueba() {
        ++visto.creadasNR;
        LeerDefinicion();
    }

protected:
    void showEvent(QShowEvent* e) override {
        QWidget::showEvent(e);
        // A plain widget is not modal by itself, so true here means that the opener made it so.
        visto.modal = isModal();
        QTimer::singleShot(0, this, [this] {
            setProperty("VrDevuelto", visto.devolver);
            close();
        });
    }
};

// Stands for a window other than the quick record one. It does not close itself, so a caller that
// waited for it to close would hang the test.
class MaestroPrueba : public QWidget {
public:
    MaestroPrueba() {
        ++visto.creadasMaestro;
        LeerDefinicion();
    }
};

// Fixture with an application object that knows two form definitions: 01_100, whose file names a
// window, and 01_200, whose file leaves the name empty. The test windows are registered under the
// names that OpenNR will ask for.
class OpenNRTest : public ::testing::Test {
protected:
    void SetUp() override {
        visto = Visto();
        appdef::Sesion() = SesionApp();
        Sesion().modoDepuracion = false;
        ASSERT_TRUE(dir_.isValid());
        app_ = std::make_unique<cAplicacion>();
        Sesion().objAplicacion = app_.get();
        // The handler answers through its reference argument: code 01_100 becomes the path of
        // 01_100.txt in the temporary folder. Without it the definitions written below would not
        // be found.
        QObject::connect(app_.get(), &cAplicacion::BuscarConf,
                         [this](QString& cod, QString& file, bool&, QString&, bool&) {
                             file = dir_.filePath(cod + QStringLiteral(".txt"));
                         });
        // Just these two codes are listed, so 99_999 serves as one that the user may not open.
        app_->setFormsRS(test::formsList({test::formRow(QStringLiteral("01_100"), QStringLiteral("10"), QStringLiteral("Forma 01_100")),
                                          test::formRow(QStringLiteral("01_200"), QStringLiteral("11"), QStringLiteral("Forma 01_200"))}));
        Definir(QStringLiteral("01_100"), QStringLiteral("FRMMAESTRO"));
        Definir(QStringLiteral("01_200"), QString());
        ClassFactory::registerClass<QWidget>(QStringLiteral("FrmNR"), [] { return std::make_unique<DlgNRPrueba>(); });
        ClassFactory::registerClass<QWidget>(QStringLiteral("FRMMAESTRO"),
                                             [] { return std::make_unique<MaestroPrueba>(); });
    }
    void TearDown() override {
        ClassFactory::unregisterClass(QStringLiteral("FrmNR"));
        ClassFactory::unregisterClass(QStringLiteral("FRMMAESTRO"));
        // The session holds a plain pointer to the application object. It is cleared here because
        // app_ is destroyed right after this method.
        Sesion().objAplicacion = nullptr;
        Sesion().modoDepuracion = false;
        // Removes windows still open, such as the modeless one, so that the next test can count
        // top-level windows from none. The loop runs over a returned list, so deleting the windows
        // does not disturb it.
        for (QWidget* w : QApplication::topLevelWidgets()) delete w;
    }

    // Writes the smallest definition these tests use: a general section with the window's name,
    // and one section with a single field.
    void Definir(const QString& codigo, const QString& formPrg) {
        QFile f(dir_.filePath(codigo + QStringLiteral(".txt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write((QStringLiteral("[GENERAL]\r\nFormPrg = ") + formPrg +
                 QStringLiteral("\r\n[FINSECCION]\r\n[SECCION1]\r\nTitulo = T\r\nDefCmp= NomCampo\r\n"
                                "Cmp0 = Codigo\r\n[FINSECCION]\r\n"))
                    .toUtf8());
    }


    // Declared before app_, so it is destroyed after it, and the folder outlasts the object that
    // reads from it.
    QTemporaryDir dir_;
    std::unique_ptr<cAplicacion> app_;
};

TEST_F(OpenNRTest, VentanaNRModalDevuelveLaLlaveYQuedaEnLaDefinicion) {
    visto.devolver = QStringLiteral("C-0042");
    // dev starts with another value, so finding C-0042 in it proves that the call wrote it.
    QString prg = QStringLiteral("FrmNR"), dev = QStringLiteral("previo");
    EXPECT_TRUE(GeneralPRG::OpenNR(QStringLiteral("01_100"), prg, dev, 1, QStringLiteral("C-00")));
    EXPECT_EQ(dev, "C-0042");
    EXPECT_EQ(visto.creadasNR, 1);
    EXPECT_EQ(visto.creadasMaestro, 0);
    EXPECT_TRUE(visto.modal);
    // Mode and initial value were in the definition when the window was created.
    EXPECT_EQ(visto.modo, 1);
    EXPECT_EQ(visto.inicial, "C-00");
    // The window is gone once the call returns.
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());

    // The definition keeps the window name given: an empty name now gets it back.
    visto.devolver = QStringLiteral("C-0043");
    QString prg2;
    EXPECT_TRUE(GeneralPRG::OpenNR(QStringLiteral("01_100"), prg2, dev, 2, QStringLiteral("C-0042")));
    // The file on disk names FRMMAESTRO, so FrmNR can only come from the definition that the first
    // call changed in memory.
    EXPECT_EQ(prg2, "FrmNR");
    EXPECT_EQ(dev, "C-0043");
    EXPECT_EQ(visto.modo, 2);
    EXPECT_EQ(visto.inicial, "C-0042");
}

TEST_F(OpenNRTest, NombreNREnCualquierCasoYVentanaQueNoEsDialogo) {
    // Takes the place of the dialog registered by the fixture under the same name.
    ClassFactory::registerClass<QWidget>(QStringLiteral("FrmNR"), [] { return std::make_unique<WidgetNRPrueba>(); });
    for (const QString& nombre : {QStringLiteral("frmnr"), QStringLiteral("FrmNR"), QStringLiteral("FRMNR")}) {
        SCOPED_TRACE(nombre.toStdString());
        // Each round returns a different key, such as K-frmnr, so a key left from the round before
        // would not pass.
        visto.devolver = QStringLiteral("K-") + nombre;
        QString prg = nombre, dev;
        EXPECT_TRUE(GeneralPRG::OpenNR(QStringLiteral("01_100"), prg, dev, 1, QString()));
        EXPECT_EQ(dev, visto.devolver);
        EXPECT_TRUE(visto.modal);
    }
    EXPECT_EQ(visto.creadasNR, 3);
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
}

TEST_F(OpenNRTest, SalirSinRetornarConservaElValorDelLlamador) {
    // The dialog is still accepted, but with an empty key. The result therefore depends on the key
    // and not on how the dialog was closed: the call gives false and leaves dev alone.
    visto.devolver = QString();
    QString prg = QStringLiteral("FrmNR"), dev = QStringLiteral("del llamador");
    EXPECT_FALSE(GeneralPRG::OpenNR(QStringLiteral("01_100"), prg, dev, 1, QString()));
    EXPECT_EQ(dev, "del llamador");
    EXPECT_EQ(visto.creadasNR, 1);
}

TEST_F(OpenNRTest, OtraVentanaSeAbreSinEsperarYDevuelveElNombre) {
    QString prg, dev = QStringLiteral("intacto");
    // False although the window does open: true is kept for a key that came back, and a modeless
    // window has none to give yet.
    EXPECT_FALSE(GeneralPRG::OpenNR(QStringLiteral("01_100"), prg, dev, 0, QStringLiteral("X")));
    EXPECT_EQ(prg, "FRMMAESTRO");
    EXPECT_EQ(dev, "intacto");
    EXPECT_EQ(visto.creadasMaestro, 1);
    EXPECT_EQ(visto.modo, 0);
    EXPECT_EQ(visto.inicial, "X");
    // The window lives on after the call and goes away when closed.
    const auto ventanas = QApplication::topLevelWidgets();
    // An assertion that stops the test, because first() must not be called on an empty list.
    ASSERT_EQ(ventanas.size(), 1);
    EXPECT_TRUE(ventanas.first()->isVisible());
    EXPECT_FALSE(ventanas.first()->isModal());
    // Nothing waits for this window once the call is over, so it has to free itself when closed.
    EXPECT_TRUE(ventanas.first()->testAttribute(Qt::WA_DeleteOnClose));
}

TEST_F(OpenNRTest, MensajesCuandoNoHayQueAbrir) {
    // A code the user may not open: the definition library says why, then this procedure.
    test::answers().answerMessage(vbOK).text(QStringLiteral("No tiene permisos para usar este Formulario"));
    test::answers().answerMessage(vbOK).text(QStringLiteral("No se cargo el Formulario")).title(QString());
    QString prg, dev = QStringLiteral("v");
    EXPECT_FALSE(GeneralPRG::OpenNR(QStringLiteral("99_999"), prg, dev, 1, QString()));
    EXPECT_EQ(dev, "v");
    EXPECT_ALL_ANSWERED();

    // A definition without a window name, and none given: its mode and initial value stay.
    app_->AddFormCodigo(QStringLiteral("01_200"));
    // Keeps hold of the definition so that its fields can be compared after the call.
    const cFormularioPtr f = app_->FormLoad;
    ASSERT_TRUE(f);
    f->ModoApertura = appdef::AperturaBuscar;
    f->ValorInicial = QStringLiteral("antes");
    test::answers()
        .answerMessage(vbOK)
        .title(QStringLiteral("Error en Metodo OpenNR"))
        .text(QStringLiteral("No se ha establecido correctamente la Valriable FormPRG"));
    EXPECT_FALSE(GeneralPRG::OpenNR(QStringLiteral("01_200"), prg, dev, 1, QStringLiteral("nuevo")));
    // The style may combine several flags, so only the information bit is checked.
    EXPECT_EQ(test::answers().asked().last().style & vbInformation, vbInformation);
    // The call asked for mode 1 and "nuevo". Finding the old values shows that the window name is
    // checked before the definition is changed.
    EXPECT_EQ(f->ModoApertura, appdef::AperturaBuscar);
    EXPECT_EQ(f->ValorInicial, "antes");
    EXPECT_EQ(visto.creadasNR + visto.creadasMaestro, 0);
}

TEST_F(OpenNRTest, EnDepuracionSinMensajes) {
    // Debug mode silences the messages of OpenNR itself but not those of the definition library.
    // The first call asks nothing and the second shows one message, where the normal mode shows
    // two.
    Sesion().modoDepuracion = true;
    QString prg, dev;
    EXPECT_FALSE(GeneralPRG::OpenNR(QStringLiteral("01_200"), prg, dev, 1, QString()));
    test::answers().answerMessage(vbOK).text(QStringLiteral("No tiene permisos para usar este Formulario"));
    EXPECT_FALSE(GeneralPRG::OpenNR(QStringLiteral("99_999"), prg, dev, 1, QString()));
    EXPECT_EQ(test::answers().asked().size(), 1);
}

TEST_F(OpenNRTest, VentanaDesconocidaLlegaAlLlamadorComoError) {
    QString prg = QStringLiteral("FrmInexistente"), dev;
    try {
        // No class is registered under this name. The failure reaches the caller as error 429 and
        // is not turned into a false result.
        GeneralPRG::OpenNR(QStringLiteral("01_100"), prg, dev, 1, QString());
        FAIL() << "sin error";
    } catch (const VbError& e) {
        EXPECT_EQ(e.number(), 429);
    }
    // The definition took the name before the window failed.
    EXPECT_EQ(app_->FormLoad->FormPrg, "FrmInexistente");
}

}  // namespace
