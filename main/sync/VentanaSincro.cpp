/*
 * Turns an engine's progress signals into a bar and a label, and controls how the dialog may be
 * left. A derived window must call CrearProgreso before the engine sends events, since the
 * handlers use both widgets unchecked. SeguirMotor stores pointers to the engine's two flags: Esc
 * reads one and sets the other, and stopping is left to the engine. The window accepts a close
 * only after cmdCerrar_Click has set its flag.
 */
#include "VentanaSincro.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>

#include "Ask.h"
#include "StepRunner.h"
#include "TsrTwips.h"

namespace telvar::sync {

VentanaSincro::VentanaSincro(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setModal(true);
}

void VentanaSincro::Poner(QWidget* w, int izquierda, int arriba, int ancho, int alto) {
    w->setGeometry(TsrTwips::toPixels(izquierda, arriba, ancho, alto));
}

void VentanaSincro::CrearProgreso(QWidget* marco, const QRect& barra, const QRect& etiqueta) {
    BarraProgreso = new QProgressBar(marco);
    BarraProgreso->setObjectName(QStringLiteral("BarraProgreso"));
    BarraProgreso->setTextVisible(false);
    Poner(BarraProgreso, barra.x(), barra.y(), barra.width(), barra.height());
    BarraProgreso->hide();
    lblState = new QLabel(QStringLiteral("Sincronizando..."), marco);
    lblState->setObjectName(QStringLiteral("lblState"));
    Poner(lblState, etiqueta.x(), etiqueta.y(), etiqueta.width(), etiqueta.height());
    lblState->hide();
}

void VentanaSincro::InicioGrupo(QString& NombreGrupo, int& TotalReg) {
    grupo_ = NombreGrupo;
    // A negative total is raised to 0; Qt shows a bar whose range is 0 to 0 as a busy indicator.
    BarraProgreso->setRange(0, std::max(0, TotalReg));
    BarraProgreso->setValue(0);
    BarraProgreso->show();
}

void VentanaSincro::ItemGrupo(int& NumReg) {
    lblState->setText(QStringLiteral("Sincronizando ") + grupo_ + QStringLiteral(" Reg. ") + QString::number(NumReg) +
                      QStringLiteral(" de ") + QString::number(BarraProgreso->maximum()));
    lblState->show();
    BarraProgreso->setValue(NumReg);
}

void VentanaSincro::FinalGrupo(int&) { BarraProgreso->hide(); }

void VentanaSincro::MsgStatus(QString& Msg) {
    lblState->setText(Msg);
    lblState->show();
}

void VentanaSincro::TeclaEsc() {
    // Without an engine, or with one that is idle, Esc does nothing. SeguirMotor sets both
    // pointers together, so the check covers cancelar_ too.
    if (!procesando_ || !*procesando_) return;
    if (Ask::msgBox(QStringLiteral("¿Desea cancelar el proceso de Sincronizacion?"), vbYesNo | vbQuestion) == vbYes)
        *cancelar_ = true;
}

void VentanaSincro::cmdCerrar_Click() {
    // Set before the two calls below, because closeEvent refuses any close while it is false.
    cerrando_ = true;
    done(QDialog::Accepted);
    close();
}

void VentanaSincro::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        StepRunner::guardEvent(QStringLiteral("Form_KeyPress"), [this] { TeclaEsc(); });
        // Esc is not passed on to QDialog, which would answer it with reject.
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

// It closes only through "Cerrar".
void VentanaSincro::reject() {}

void VentanaSincro::closeEvent(QCloseEvent* e) {
    if (cerrando_)
        e->accept();
    else
        e->ignore();
}

}  // namespace telvar::sync
