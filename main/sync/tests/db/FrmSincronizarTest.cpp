// The exchange window offscreen: what it shows at load, the chosen node, the progress texts, the
// request list, Esc and closing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include "FrmSincronizar.h"
#include "GeneralPRGPermisos.h"
#include "Question.h"
#include "SincroSuite.h"

namespace telvar::sync::test {
namespace {

using telvar::test::answers;

// The tests drive the real window through its public widgets. Replies to message boxes are queued
// beforehand, because a box opens inside the click or key press that causes it.
class FrmSincronizarWindow : public SincroSuite<FrmSincronizarWindow> {
protected:
    void SetUp() override {
        SincroSuite::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The requests are read from the node; emptying the table there makes a text such as "1 de
        // 2" count just the rows a test adds.
        n().exec(QStringLiteral("DELETE FROM sincronizar_re"));
    }
    // Sends the key straight to the window, so no keyboard focus is needed, and sendEvent returns
    // after the key has been handled, so the result can be checked at once.
    static void Esc(QWidget& w) {
        QKeyEvent e(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&w, &e);
    }
};

TEST_F(FrmSincronizarWindow, WithoutNodesNothingCanRun) {
    FrmSincronizar f;
    f.show();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Sincronizar Datos"));
    EXPECT_EQ(f.cmbNodos->count(), 0);
    EXPECT_TRUE(f.lblNODO->text().isEmpty());
    EXPECT_FALSE(f.cmdSincC->isEnabled());
    EXPECT_FALSE(f.cmdRevSol->isEnabled());
    EXPECT_FALSE(f.cmdExec->isEnabled());
    EXPECT_TRUE(f.cmdCerrar->isEnabled());
    EXPECT_TRUE(f.fraInformacion->isVisible());
    EXPECT_FALSE(f.fraSolicitudes->isVisible());
    EXPECT_FALSE(f.BarraProgreso->isVisible());
    // Esc without a run, and the window's own close, do nothing; "Cerrar" closes.
    Esc(f);
    f.close();
    EXPECT_TRUE(f.isVisible());
    f.cmdCerrar->click();
    EXPECT_FALSE(f.isVisible());
}

TEST_F(FrmSincronizarWindow, TheChosenNodeIsTheOneUsed) {
    AgregarNodoPrueba();
    // The second node uses a server that answers and a database that doesn't exist, so the
    // connection is refused instead of waiting on an unreachable host.
    AgregarNodo(3, QStringLiteral("Nodo Sur"), telvar::test::serverInfo().host, QStringLiteral("no_existe_bd"));
    m().exec(QStringLiteral("INSERT INTO sincrobd (NomTabla, NomLlave, Origen, Destino, Orden) VALUES "
                            "('marcas', 'IdMarca', 'NODO', 'MASTER', 1)"));
    FrmSincronizar f;
    f.show();
    EXPECT_EQ(f.lblNODO->text(), QStringLiteral("Nodo Norte"));
    EXPECT_TRUE(f.cmdSincC->isEnabled());
    // The first node is selected at load; moving to the second has to change both the label and
    // the node the exchange connects to, which the error text below proves by its name.
    f.cmbNodos->setCurrentIndex(1);
    EXPECT_EQ(f.lblNODO->text(), QStringLiteral("Nodo Sur"));
    // Two boxes are expected in this order: the confirmation of the exchange, then the failed
    // connection.
    answers().answerMessage(vbYes).textContains(QStringLiteral("Enviar y Recibir Cambios"));
    answers().answerMessage(vbOK).text(QStringLiteral("No se pudo conectar al NODO Nodo Sur (servidor %1, puerto %2)")
                                           .arg(telvar::test::serverInfo().host, QString::number(telvar::test::serverInfo().port)));
    f.cmdSincC->click();
    EXPECT_ALL_ANSWERED();
    // After the failure the buttons must be usable again, while the state label keeps the last
    // progress text.
    EXPECT_TRUE(f.cmdSincC->isEnabled());
    EXPECT_TRUE(f.cmdCerrar->isEnabled());
    EXPECT_FALSE(f.cmdExec->isEnabled());
    EXPECT_EQ(f.lblState->text(), QStringLiteral("Estableciendo conexion con el NODO Nodo Sur"));
}

TEST_F(FrmSincronizarWindow, ShowsProgressAndAsksToCancelOnlyDuringARun) {
    FrmSincronizar f;
    f.show();
    // The signals take their arguments by non-const reference, so they need named variables rather
    // than literals. Emitting them by hand tests the display without a copy.
    QString tabla = QStringLiteral("productos");
    int total = 250, fila = 3;
    emit f.oSinc->InicioGrupo(tabla, total);
    EXPECT_TRUE(f.BarraProgreso->isVisible());
    emit f.oSinc->ItemGrupo(fila);
    EXPECT_EQ(f.lblState->text(), QStringLiteral("Sincronizando productos Reg. 3 de 250"));
    EXPECT_EQ(f.BarraProgreso->value(), 3);
    emit f.oSinc->FinalGrupo(total);
    EXPECT_FALSE(f.BarraProgreso->isVisible());

    // Set by hand to stand for a run, since Esc asks its question just while this flag is true.
    // Answering no leaves Cancelar false; answering yes sets it, and stopping is then up to the
    // copy.
    f.oSinc->Procesando = true;
    answers().answerMessage(vbNo).text(QStringLiteral("¿Desea cancelar el proceso de Sincronizacion?"));
    Esc(f);
    EXPECT_FALSE(f.oSinc->Cancelar);
    answers().answerMessage(vbYes).text(QStringLiteral("¿Desea cancelar el proceso de Sincronizacion?"));
    Esc(f);
    EXPECT_TRUE(f.oSinc->Cancelar);
    f.oSinc->Procesando = false;
}

TEST_F(FrmSincronizarWindow, ReviewingRequestsShowsTheFirstAndEnablesExecution) {
    AgregarNodoPrueba();
    // Two requests are the least that lets the move buttons show a change.
    for (const char* v : {"T-1", "T-2"})
        n().exec(QStringLiteral("INSERT INTO sincronizar_re (Tabla, vCampoLlave, ValorLlave, UsuarioLocal, Explicacion, Accion) "
                                "VALUES ('transacciones', 'IdTransaccion', '%1', 'cajero', 'motivo', 'DESAPROBAR')")
                     .arg(QString::fromLatin1(v)));
    FrmSincronizar f;
    f.show();
    // Pressed before the requests are loaded: there is no current row, and the text must stay
    // empty.
    f.cmdMR[2]->click();  // nothing to move through yet
    EXPECT_TRUE(f.txtReg->toPlainText().isEmpty());
    f.cmdRevSol->click();
    EXPECT_TRUE(f.fraSolicitudes->isVisible());
    EXPECT_TRUE(f.cmdExec->isEnabled());
    EXPECT_TRUE(f.txtReg->toPlainText().startsWith(QStringLiteral("El Usuario: cajero Solicita DESAPROBAR")));
    EXPECT_TRUE(f.txtReg->toPlainText().contains(QStringLiteral("T-1")));
    EXPECT_EQ(f.txtStatus->text(), QStringLiteral("1 de 2"));
    // Goes from the first request to the second, and the counter and the text have to move
    // together.
    f.cmdMR[3]->click();
    EXPECT_EQ(f.txtStatus->text(), QStringLiteral("2 de 2"));
    EXPECT_TRUE(f.txtReg->toPlainText().contains(QStringLiteral("T-2")));
}

}  // namespace
}  // namespace telvar::sync::test
