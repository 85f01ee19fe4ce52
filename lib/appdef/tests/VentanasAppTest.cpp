// The library's message box and SQL viewer offscreen: captions, default and cancel keys, the
// close box, the logo, sizes in twips, and the question MsgMio puts through the seam.
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "FrmMsgBoxApp.h"
#include "OutSQL.h"
#include "ScriptedAnswers.h"
#include "TsrGeneral.h"
#include "TsrRutinas.h"
#include "VbError.h"

using namespace telvar;
using namespace telvar::appdef;

namespace {

// Acts on the modal window once it is up.
void AlMostrar(std::function<void(QWidget*)> accion) {
    // A modal window blocks its caller, so the action has to be queued before the window opens and
    // runs from the window's own event loop. If no modal window is up yet, the call queues itself
    // again. The action is captured by value because it outlives this call.
    QTimer::singleShot(0, [accion] {
        if (QWidget* w = QApplication::activeModalWidget()) accion(w);
        else AlMostrar(accion);
    });
}

// enter and escape are positions in the button list, counted from 0. The labels are split from the
// same text as buttonsText, so the two agree.
Question Pregunta(const QString& botones, int enter, int escape, int ancho = 1500, const QString& sql = QString()) {
    Question q;
    q.kind = Question::Kind::Buttons;
    q.title = QStringLiteral("Error inesperado");
    q.text = QStringLiteral("Ocurrio el error 5: Invalid procedure call");
    q.buttonsText = botones;
    q.labels = Question::splitButtons(botones);
    q.defaultIndex = enter;
    q.cancelIndex = escape;
    q.buttonWidth = ancho;
    q.sql = sql;
    return q;
}

TEST(FrmMsgBoxAppTest, MsgMioPreguntaPorLaCosturaNombrandoLaCajaDeLaLibreria) {
    // The scripted answer stands in for the user, so MsgMio returns 1 without opening a window.
    telvar::test::answers().answerButton(1).title(QStringLiteral("Error inesperado"));
    TsrRutinas r;
    EXPECT_EQ(r.MsgMio(QStringLiteral("Error inesperado"), QStringLiteral("Ocurrio el error 5: x"),
                       QStringLiteral("Cancelar; Ignorar"), 0, 1, 0, 0, QStringLiteral("SELECT 1")),
              1);
    const Question& q = telvar::test::answers().asked().last();
    EXPECT_EQ(q.window, kVentanaMsgMio);
    EXPECT_EQ(q.buttonWidth, 1500) << "width 0 is the box's 1500 twips";
    // The list is cut at ";" alone, so the blank after it stays in the caption.
    EXPECT_EQ(q.labels, (QStringList{QStringLiteral("Cancelar"), QStringLiteral(" Ignorar")}));
    EXPECT_EQ(q.defaultIndex, 0);
    EXPECT_EQ(q.cancelIndex, 1);
    EXPECT_EQ(q.sql, "SELECT 1");

    // Here the cancel position is 2, the last of three buttons, so the result can't be mistaken
    // for the default 0.
    telvar::test::answers().cancel(Question::Kind::Buttons);
    EXPECT_EQ(r.MsgMio(QStringLiteral("t"), QStringLiteral("x"), QStringLiteral("A; B; C"), 0, 2, 3000), 2)
        << "a box closed without a button answers the Escape position";
}

// The layout both message boxes share (CajaMensaje), through the library's window.
TEST(FrmMsgBoxAppTest, BotonesYMedidasEnTwips) {
    struct Caso {
        QString botones;
        int ancho;
        QStringList leyendas;
        int marco;  // twips
    };
    // The frame is 120 + (n - 1) * (width + 300) + width + 200 twips: two buttons of 3000 give
    // 6620. An empty entry ends the list, so "Uno;;Tres" keeps one button. There are at most seven
    // buttons, and the seventh takes the rest of the text, "7;8".
    const Caso casos[] = {
        {QStringLiteral("Cancelar; Ignorar"), 3000, {QStringLiteral("Cancelar"), QStringLiteral(" Ignorar")},
         120 + 3300 + 3000 + 200},
        {QStringLiteral("Reparar; Ignorar; Salir"), 1500,
         {QStringLiteral("Reparar"), QStringLiteral(" Ignorar"), QStringLiteral(" Salir")}, 120 + 2 * 1800 + 1500 + 200},
        {QStringLiteral("Uno;;Tres"), 1500, {QStringLiteral("Uno")}, 120 + 1500 + 200},
        {QStringLiteral("1;2;3;4;5;6;7;8"), 900,
         {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"),
          QStringLiteral("6"), QStringLiteral("7;8")},
         120 + 6 * 1200 + 900 + 200},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.botones.toStdString());
        FrmMsgBox box;
        box.TituloDlg = QStringLiteral("Titulo");
        box.MensajeDlg = QStringLiteral("Mensaje");
        box.MsgBotones = c.botones;
        box.AncBoton = c.ancho;
        box.Cargar();
        QStringList vistas;
        for (auto* b : box.Botones()) vistas << b->text();
        EXPECT_EQ(vistas, c.leyendas);
        EXPECT_EQ(box.AnchoMarco(), c.marco);
        EXPECT_EQ(box.AnchoMensaje(), c.marco - 1815);
        // Twips become pixels at 15 to one, and adding 7 before the division rounds to the nearest
        // pixel. For the 6620 frame, (6620 + 300 + 7) / 15 = 461.
        EXPECT_EQ(box.width(), (c.marco + 300 + 7) / 15);
        EXPECT_EQ(box.height(), (2925 + 7) / 15);
        for (int i = 0; i < box.Botones().size(); ++i) {
            EXPECT_EQ(box.Botones()[i]->x(), (120 + i * (c.ancho + 300) + 7) / 15);
            EXPECT_EQ(box.Botones()[i]->width(), (c.ancho + 7) / 15);
            EXPECT_EQ(box.Botones()[i]->height(), 41);
        }
        EXPECT_EQ(box.windowTitle(), "Titulo");
        EXPECT_EQ(box.Mensaje()->text(), "Mensaje");
        EXPECT_FALSE(box.Logo()->isEnabled()) << "no statement, no logo";
    }
    // Captions wider than the width given widen every button, and the box with them.
    FrmMsgBox largo;
    largo.MsgBotones = QStringLiteral("Ingresar de todas maneras; Regresar al documento");
    largo.AncBoton = 1500;
    largo.Cargar();
    ASSERT_EQ(largo.Botones().size(), 2);
    // The width given is only a minimum: each button must exceed its caption by more than 8 pixels
    // in its own font.
    for (auto* b : largo.Botones()) EXPECT_GT(b->width(), b->fontMetrics().horizontalAdvance(b->text()) + 8) << b->text().toStdString();
    // mapTo turns the last button's right edge into box coordinates, since its x is relative to
    // its own parent.
    EXPECT_GT(largo.width(), largo.Botones().last()->mapTo(&largo, QPoint(largo.Botones().last()->width(), 0)).x());
}

// Default 0 and cancel 1 differ, so each way out gives its own code. The close box answers like
// Escape, and a click answers the button's position, which is also the number in its object name.
TEST(FrmMsgBoxAppTest, EnterEscapeCierreYBoton) {
    const Question q = Pregunta(QStringLiteral("Reparar; Ignorar; Salir"), 0, 1);
    struct Caso {
        const char* nombre;
        std::function<void(QWidget*)> accion;
        int esperado;
    };
    const Caso casos[] = {
        {"Enter", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }, 0},
        {"Escape", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }, 1},
        {"close box", [](QWidget* w) { w->close(); }, 1},
        {"click", [](QWidget* w) { w->findChild<QPushButton*>(QStringLiteral("Boton2"))->click(); }, 2},
    };
    for (const Caso& c : casos) {
        bool porDefecto = false;
        // The default button and the focus are read before the action, which closes the box.
        // Capturing locals by reference works because Responder does not return until then.
        AlMostrar([&](QWidget* w) {
            auto* b0 = w->findChild<QPushButton*>(QStringLiteral("Boton0"));
            porDefecto = b0 && b0->isDefault() && w->focusWidget() == b0;
            c.accion(w);
        });
        EXPECT_EQ(FrmMsgBox::Responder(q).code, c.esperado) << c.nombre;
        EXPECT_TRUE(porDefecto) << c.nombre << ": the Enter button has the focus";
    }

    // Enter on the second button when it is the default one.
    AlMostrar([](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); });
    // Default and cancel are swapped here, so a result of 1 can only come from the default
    // position and not from the first button.
    EXPECT_EQ(FrmMsgBox::Responder(Pregunta(QStringLiteral("A; B"), 1, 0)).code, 1);
}

TEST(FrmMsgBoxAppTest, PosicionesSinBotonSoloFallanDepurando) {
    FrmMsgBox box;
    box.MsgBotones = QStringLiteral("A; B");
    box.IdxDefault = 0;
    // Two buttons have positions 0 and 1, so 5 names none. Cargar ignores that in normal use and
    // raises error 340, a missing control array element, only in debug mode.
    box.idxCancel = 5;
    EXPECT_NO_THROW(box.Cargar());
    dbaccess::TsrGeneral::setModoDepuracion(true);
    try {
        box.Cargar();
        ADD_FAILURE() << "expected error 340";
    } catch (const VbError& e) {
        EXPECT_EQ(e.number(), 340);
    }
    // The debug mode is static and would carry over into the Responder call below and the later
    // tests.
    dbaccess::TsrGeneral::setModoDepuracion(false);
    // Escape without a cancel button does nothing: the box stays until a button is pressed.
    AlMostrar([](QWidget* w) {
        QTest::keyClick(w, Qt::Key_Escape);
        EXPECT_TRUE(w->isVisible());
        w->findChild<QPushButton*>(QStringLiteral("Boton1"))->click();
    });
    // The click on Boton1 is what ends the box, so the answer is 1 and not the unusable cancel
    // position 5.
    EXPECT_EQ(FrmMsgBox::Responder(Pregunta(QStringLiteral("A; B"), 0, 5)).code, 1);
}

TEST(FrmMsgBoxAppTest, ElLogoMuestraLaSentenciaEnElVisorDeLaLibreria) {
    QString vista;
    // The installed viewer replaces the real window, so the click on the logo opens nothing and
    // only records the statement.
    TsrRutinas::InstalarVisorSQL([&](const QString& s) { vista = s; });
    FrmMsgBox box;
    box.MsgBotones = QStringLiteral("Aceptar");
    box.Sen_SQL = QStringLiteral("SELECT * FROM campos");
    box.Cargar();
    ASSERT_TRUE(box.Logo()->isEnabled());
    box.Logo()->click();
    EXPECT_EQ(vista, "SELECT * FROM campos");
    // The viewer is held statically and refers to the local vista, so it must be taken out before
    // this test returns.
    TsrRutinas::InstalarVisorSQL({});
}

// Form_Load is called directly and the viewer is never run modally, so the layout, text and cursor
// can be checked step by step.
TEST(OutSQLTest, DisposicionTextoYPuntero) {
    OutSQL v;
    EXPECT_EQ(v.windowTitle(), "Cadena SQL");
    EXPECT_EQ(v.size(), QSize(490, 272));
    EXPECT_EQ(v.minimumSize(), v.maximumSize()) << "fixed border";
    EXPECT_EQ(v.TxtSQL()->geometry(), QRect(8, 8, 473, 201));
    EXPECT_EQ(v.FraBotones()->geometry(), QRect(0, 216, 489, 59));
    EXPECT_EQ(v.ShapeBt()->geometry(), QRect(8, 0, 473, 49));
    EXPECT_EQ(v.OKButton()->geometry(), QRect(320, 8, 145, 33));
    EXPECT_EQ(v.OKButton()->text(), "Aceptar");

    // The program shows the hourglass; the viewer shows the arrow and gives the hourglass back.
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    v.Sentencia = QStringLiteral("SELECT 1\nFROM dual");
    v.Form_Load();
    EXPECT_EQ(v.TxtSQL()->toPlainText(), "SELECT 1\nFROM dual");
    EXPECT_FALSE(v.Descargado);
    // overrideCursor returns null when the stack is empty, so this is asserted before the pointer
    // is used.
    ASSERT_TRUE(QGuiApplication::overrideCursor());
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::ArrowCursor);
    v.OKButton()->click();
    EXPECT_TRUE(v.Descargado);
    ASSERT_TRUE(QGuiApplication::overrideCursor());
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // This removes the test's own hourglass. The stack must then be empty, which shows that the
    // viewer left no cursor behind.
    QGuiApplication::restoreOverrideCursor();
    EXPECT_FALSE(QGuiApplication::overrideCursor());
}

TEST(OutSQLTest, VerMuestraLaSentenciaHastaAceptar) {
    QString texto;
    bool visible = false;
    // Ver blocks until the viewer is closed, so the text and visibility are copied out while it is
    // up and checked afterwards.
    AlMostrar([&](QWidget* w) {
        auto* v = qobject_cast<OutSQL*>(w);
        ASSERT_TRUE(v);
        texto = v->TxtSQL()->toPlainText();
        visible = v->isVisible();
        v->OKButton()->click();
    });
    OutSQL::Ver(QStringLiteral("UPDATE x SET a = 1"));
    EXPECT_EQ(texto, "UPDATE x SET a = 1");
    EXPECT_TRUE(visible);
    // Escape leaves it too.
    AlMostrar([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    OutSQL::Ver(QStringLiteral("SELECT 2"));
    // With no modal window left, the Escape did close the viewer.
    EXPECT_FALSE(QApplication::activeModalWidget());
}

}  // namespace
