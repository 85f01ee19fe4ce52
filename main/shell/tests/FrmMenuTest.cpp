// The menu window offscreen: registered by name, keys of the login boxes, the exit dialog.
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <QApplication>

#include "BarraEstado.h"
#include "ConexionPrg.h"
#include "VbConvert.h"
#include "VbDate.h"
#include "ClassFactory.h"
#include "GeneralPRG.h"
#include "TsrADO.h"
#include "TsrTwips.h"
#include "cAplicacion.h"
#include "FrmMenu.h"
#include "ScriptedAnswers.h"
#include "SesionPrg.h"

using namespace telvar;
using telvar::shell::FrmMenu;
using telvar::test::answers;

TEST(FrmMenu, CreatedByNameWithItsLoginPanel) {
    FrmMenu::Registrar();
    auto w = ClassFactory::create<QWidget>("frmmenu");
    auto* m = qobject_cast<FrmMenu*>(w.get());
    ASSERT_TRUE(m);
    EXPECT_EQ(m->windowTitle(), "Menu Principal");
    EXPECT_EQ(m->txtPassword->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(m->Fondo->isVisibleTo(m));
    FrmMenu::CalcularEscala(1366, 768);
    EXPECT_DOUBLE_EQ(FrmMenu::EscalaX, 1.333984375);
    EXPECT_NEAR(FrmMenu::EscalaY, 1.054945, 1e-6);
}

TEST(FrmMenu, DateBoxTypingAndKeysOfTheBoxes) {
    FrmMenu m;
    m.show();
    m.txtFecha->clear();
    m.txtFecha->setFocus();
    QTest::keyClicks(m.txtFecha, "12.05-2010x");
    EXPECT_EQ(m.txtFecha->text(), "12/05/2010");
    QTest::keyClick(m.txtFecha, Qt::Key_Left);
    EXPECT_EQ(m.txtFecha->selectedText(), "05");
    QTest::keyClick(m.txtUserName, Qt::Key_Return);
    EXPECT_EQ(m.focusWidget(), m.txtPassword);
}

// A date typed without separators reads as one, and one that does not exist gives way to the
// last good one, said beside the box and in the status line with no modal box: whichever way the
// user comes into the date box (Tab from the password, a click) and leaves it (Tab, a click in
// the password box), the password typed next lands in the password box.
TEST(FrmMenu, TheDateBoxReadsATypedDateAndThePasswordGoesToItsBox) {
    BarraEstado barra(4);
    GeneralPRG::RegistrarBarraEstado(&barra);
    FrmMenu m;
    m.show();
    QApplication::setActiveWindow(&m);
    struct Caso {
        const char* tecleado;
        const char* queda;    // the date the session takes
        const char* rechazo;  // the status line when it is not a date
    };
    const Caso casos[] = {
        {"04012027", "04/01/2027", nullptr},
        {"19122026", "19/12/2026", nullptr},
        {"01122026", "01/12/2026", nullptr},
        {"31022027", "18/12/2026",
         "La fecha << 31/02/2027 >> no existe: la sesión queda con << 18/12/2026 >>. Para otra fecha escríbala como día/mes/año."},
    };
    for (const bool entraConClic : {false, true})
        for (const bool saleConClic : {false, true})
            for (const Caso& c : casos) {
                SCOPED_TRACE(std::string(c.tecleado) + (entraConClic ? " in by click" : " in by Tab") + (saleConClic ? " out by click" : " out by Tab"));
                m.txtFecha->setText("18/12/2026");
                m.txtPassword->clear();
                barra.TextoPanel(1, QString());
                m.txtPassword->setFocus();
                QApplication::processEvents();
                if (entraConClic) QTest::mouseClick(m.txtFecha, Qt::LeftButton, {}, QPoint(m.txtFecha->width() - 4, 5));
                else QTest::keyClick(m.txtPassword, Qt::Key_Tab);
                QApplication::processEvents();
                ASSERT_EQ(QApplication::focusWidget(), m.txtFecha);
                QTest::keyClicks(QApplication::focusWidget(), c.tecleado);
                if (saleConClic) QTest::mouseClick(m.txtPassword, Qt::LeftButton);
                else QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QApplication::processEvents();
                QApplication::processEvents();
                EXPECT_EQ(QApplication::focusWidget(), m.txtPassword);
                QTest::keyClicks(QApplication::focusWidget(), "Tadm2026x");
                EXPECT_EQ(m.txtPassword->text(), "Tadm2026x");
                const std::optional<double> f = VbConvert::parseDate(m.txtFecha->text());
                ASSERT_TRUE(f) << m.txtFecha->text().toStdString();
                EXPECT_EQ(VbDate::toQDate(*f).toString("dd/MM/yyyy"), QString::fromLatin1(c.queda));
                if (c.rechazo) {
                    EXPECT_EQ(barra.TextoPanel(1), QString::fromUtf8(c.rechazo));
                }
                EXPECT_ALL_ANSWERED();
            }
    GeneralPRG::RegistrarBarraEstado(nullptr);
}

TEST(FrmMenu, ExitDialogGoBackAndCloseTheSession) {
    FrmMenu m;
    appdef::cAplicacion app;
    auto forms = ado::Recordset::create();
    app.setFormsRS(forms);
    Sesion().objAplicacion = &app;
    Sesion().usuario = "ana";
    Sesion().nivelUsuario = 3;
    Sesion().claveTecleada = "x";
    answers().answerButton(2).title("Salir del Sistema...").text("¿Que desea hacer?");
    QTest::keyClick(m.txtUserName, Qt::Key_Escape);
    EXPECT_EQ(Sesion().usuario, "ana");
    answers().answerButton(1).title("Salir del Sistema...");
    m.txtPassword->setText("secreta");
    m.cmdSalir_Click();
    EXPECT_TRUE(Sesion().usuario.isEmpty());
    EXPECT_EQ(Sesion().nivelUsuario, 0);
    EXPECT_TRUE(Sesion().claveTecleada.isEmpty());
    EXPECT_TRUE(m.txtPassword->text().isEmpty());
    EXPECT_TRUE(m.ImgInicioSesion->isVisibleTo(&m));
    EXPECT_FALSE(app.FormsRS());
    Sesion().objAplicacion = nullptr;
}

TEST(FrmMenu, MailWithoutAProfileIsRefused) {
    FrmMenu m;
    answers().answerMessage(vbOK).text("No ha configurado un Perfil de Correo");
    m.EnviarMail("a@b.co", "Asunto", "<p>x</p>", "");
}

TEST(FrmMenu, ConnectionEventsReachTheStatusLineAndTheWatchAsksAfterThirtySeconds) {
    BarraEstado barra;
    GeneralPRG::RegistrarBarraEstado(&barra);
    FrmMenu m;
    QString texto = "Exportando registro 1 de 2";
    emit m.fmED().ProgresoTarea(texto);
    texto = "Proceso de exportación finalizado exitosamente";
    emit m.fmED().ProgresoTarea(texto);
    EXPECT_EQ(barra.TextoPanel(1), "Proceso de exportación finalizado exitosamente");

    QDateTime inicio = QDateTime::currentDateTime();
    QString hilo = "7";
    emit m.fmED().BeforeExecute(inicio, hilo);
    EXPECT_TRUE(m.TmpADO.isActive());
    EXPECT_EQ(m.TmpADO.interval(), 60000);
    m.TmpADO_Timer();  // within thirty seconds: no question
    m.HoraInicio = QDateTime::currentDateTime().addSecs(-75);
    answers().answerMessage(vbYes).text("Este proceso ha durado: 00:01:15 ¿Desea seguir esperando?");
    m.TmpADO_Timer();
    EXPECT_TRUE(m.TmpADO.isActive());
    answers().answerMessage(vbNo).textContains("¿Desea seguir esperando?");
    m.TmpADO_Timer();
    EXPECT_FALSE(m.TmpADO.isActive());
    emit m.fmED().BeforeExecute(inicio, hilo);
    QDateTime fin = QDateTime::currentDateTime(), duracion;
    emit m.fmED().AfterExecute(fin, duracion, hilo);
    EXPECT_FALSE(m.TmpADO.isActive());
    GeneralPRG::RegistrarBarraEstado(nullptr);
}

namespace {
// A data window that refuses to close while its flag says so.
class Terca : public QWidget {
public:
    bool rehusar = true;

protected:
    void closeEvent(QCloseEvent* e) override {
        if (rehusar) e->ignore();
        else e->accept();
    }
};
}  // namespace

TEST(FrmMenu, ClosingTheSessionFirstClosesTheOtherWindows) {
    FrmMenu m;
    m.show();
    Terca otra;
    otra.setObjectName("frmDatos");
    otra.show();
    Sesion().usuario = "ana";
    answers().answerButton(1).title("Salir del Sistema...");
    m.cmdSalir_Click();
    EXPECT_EQ(Sesion().usuario, "ana");  // a window refused: the session stays
    otra.rehusar = false;
    answers().answerButton(1).title("Salir del Sistema...");
    m.cmdSalir_Click();
    EXPECT_FALSE(otra.isVisible());
    EXPECT_TRUE(Sesion().usuario.isEmpty());
}

TEST(FrmMenu, LayoutInTwips) {
    FrmMenu m;
    m.resize(1020, 600);
    m.show();
    auto px = [](int twips) { return TsrTwips::toPixels(twips); };
    EXPECT_EQ(m.PanelIzq->width(), px(2600));
    EXPECT_EQ(m.Fondo->x(), px(2600));
    EXPECT_EQ(m.Fondo->height(), px(600 * 15 - 300));
    EXPECT_EQ(m.ImgInicioSesion->size(), QSize(px(2415), px(2535)));
    // The login panel sits 150 twips above the hidden exit button, which sits 2000 above the bottom.
    EXPECT_EQ(m.cmdSalir->y(), px(600 * 15 - 2000));
    EXPECT_EQ(m.ImgInicioSesion->y(), px(600 * 15 - 2000 - 2535 - 150));
    EXPECT_FALSE(m.cmdSalir->isVisible());
}

TEST(FrmMenu, SessionDateHandlersAndTheDateBoxFocus) {
    BarraEstado barra(4);
    GeneralPRG::RegistrarBarraEstado(&barra);
    FrmMenu m;
    // The date object's refusals are shown as they come.
    QString error = "Mes cerrado";
    answers().answerMessage(vbOK).text("Mes cerrado");
    m.FS_Error(error);
    // A year change follows the database named by the working year.
    shell::ConexionPrg().AnioEnNombre = true;
    shell::ConexionPrg().Anio = "2025";
    QString anio = "2026", mes, msg;
    bool cancel = false;
    m.FS_AnstesDeCambiar(anio, mes, msg, cancel);
    EXPECT_FALSE(cancel);
    EXPECT_EQ(shell::ConexionPrg().Anio, "2026");
    shell::ConexionPrg().AnioEnNombre = false;
    // A date of the initial month becomes the month's last day and reaches the session.
    Sesion().mesINI = "2603";
    double fecha = VbDate::dateSerial(2026, 3, 10);
    m.FS_AlCambiar(fecha);
    EXPECT_EQ(fecha, VbDate::dateSerial(2026, 3, 31));
    EXPECT_EQ(Sesion().fechaProg, fecha);
    EXPECT_EQ(Sesion().anioFiscal, "2026");
    EXPECT_EQ(barra.TextoPanel(1), "Se cambio la fecha solo para esta Sesion");
    EXPECT_EQ(barra.TextoPanel(4), "Fecha: 31/03/2026");
    Sesion().mesINI.clear();

    // The box shows the typed form while it has the focus, the medium form after.
    m.show();
    m.txtFecha->setText("5/3/2026");
    m.txtFecha->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(m.txtFecha->text(), "05/03/2026");
    EXPECT_EQ(m.txtFecha->selectedText(), "05");
    m.txtUserName->setFocus();
    QApplication::processEvents();
    EXPECT_NE(m.txtFecha->text(), "05/03/2026");
    // Leaving the box puts the focus in the password box; coming back reads the medium form.
    EXPECT_EQ(m.focusWidget(), m.txtPassword);
    m.txtFecha->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(m.txtFecha->text(), "05/03/2026");
    GeneralPRG::RegistrarBarraEstado(nullptr);
}

// The date box never traps the user: Ctrl+A selects the date so that typing replaces it; a date
// that does not exist keeps the focus and the status line says how to leave; Enter tells it
// again, Escape brings back the last good date before the exit question; Enter on a good date
// goes on to the password box, or signs in when the password is typed.
TEST(FrmMenu, TheDateBoxSelectsAllTellsAnImpossibleDateAndEscapeBringsTheLastGoodOne) {
    BarraEstado barra(4);
    GeneralPRG::RegistrarBarraEstado(&barra);
    FrmMenu m;
    m.show();
    QApplication::setActiveWindow(&m);
    m.txtFecha->setText("18/12/2026");
    m.txtFecha->setFocus();
    QApplication::processEvents();
    QTest::keyClick(m.txtFecha, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(m.txtFecha->selectedText(), "18/12/2026");
    QTest::keyClicks(m.txtFecha, "31/02/2026");
    EXPECT_EQ(m.txtFecha->text(), "31/02/2026");

    // Enter tells it and keeps the focus for the correction.
    const QString rechazo = "La fecha << 31/02/2026 >> no existe. Escríbala como día/mes/año (por ejemplo 18/12/2026) o "
                            "pulse Escape para volver a << 18/12/2026 >>";
    answers().answerMessage(vbOK).title("Fecha de Sesion").text(rechazo);
    QTest::keyClick(m.txtFecha, Qt::Key_Return);
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(QApplication::focusWidget(), m.txtFecha);

    // Escape: the last good date, then the exit question ("Volver" stays).
    answers().answerButton(2).title("Salir del Sistema...");
    QTest::keyClick(m.txtFecha, Qt::Key_Escape);
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(m.txtFecha->text(), "18/12/2026");

    // A good date: Enter goes to the password box.
    m.txtFecha->setFocus();
    QApplication::processEvents();
    QTest::keyClick(m.txtFecha, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), m.txtPassword);
    GeneralPRG::RegistrarBarraEstado(nullptr);
}
