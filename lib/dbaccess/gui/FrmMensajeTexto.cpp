/*
 * Shows a text in a fixed-size modal window. MostrarTexto stores the text, calls Form_Load to copy
 * it into the editor and set an arrow pointer, and then waits for the window to close; the
 * destructor gives the earlier pointer back.
 */
#include "FrmMensajeTexto.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "TsrGeneral.h"

namespace telvar::dbaccess {

namespace {
int Px(int twips) { return twips / 15; }
}  // namespace

FrmMensajeTexto::FrmMensajeTexto(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("TelvarSQL"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(Px(7350), Px(4080));
    txtSQL_ = new QPlainTextEdit(this);
    txtSQL_->setObjectName(QStringLiteral("TxtSQL"));
    aceptar_ = new QPushButton(QStringLiteral("Aceptar"), this);
    aceptar_->setObjectName(QStringLiteral("OKButton_0"));
    desactivar_ = new QPushButton(QStringLiteral("Desactiva ModoDepuracion"), this);
    desactivar_->setObjectName(QStringLiteral("OKButton_1"));
    auto* botones = new QHBoxLayout;
    botones->addWidget(desactivar_);
    botones->addStretch();
    botones->addWidget(aceptar_);
    auto* capa = new QVBoxLayout(this);
    capa->addWidget(txtSQL_);
    capa->addLayout(botones);
    connect(aceptar_, &QPushButton::clicked, this, &QDialog::accept);
}

FrmMensajeTexto::~FrmMensajeTexto() {
    // Qt keeps override cursors on a stack, so one is popped only if Form_Load pushed one;
    // otherwise the caller's own would be lost.
    if (cursorCambiado_) QApplication::restoreOverrideCursor();
}

// Call it once per window, after setting Sentencia: each call pushes a cursor, but the destructor
// pops just one.
void FrmMensajeTexto::Form_Load() {
    // The caller's pointer (an hourglass during a long script) comes back when the viewer closes.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    cursorCambiado_ = true;
    Descargado = false;
    txtSQL_->setPlainText(Sentencia);
    desactivar_->setVisible(TsrGeneral::ModoDepuracion());
}

void FrmMensajeTexto::MostrarTexto(const QString& Sentencia) {
    FrmMensajeTexto w;
    w.Sentencia = Sentencia;
    w.Form_Load();
    w.exec();
    w.Descargado = true;
}

}  // namespace telvar::dbaccess
