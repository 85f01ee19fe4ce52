#include "frmMostrarTexto.h"

#include "SesionPrg.h"

#include <QApplication>
#include <QHideEvent>
#include <QFrame>
#include <QPushButton>
#include <QTextEdit>

namespace telvar {

namespace {
int px(int twips) { return (twips + 7) / 15; }
}  // namespace

frmMostrarTexto::frmMostrarTexto(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmMostrarTexto"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(px(7350), px(4080));
    txtSQL_ = new QTextEdit(this);
    txtSQL_->setObjectName(QStringLiteral("TxtSQL"));
    txtSQL_->setAcceptRichText(false);
    txtSQL_->setGeometry(px(120), px(120), px(7095), px(3015));
    auto* marco = new QFrame(this);
    marco->setGeometry(0, px(3240), px(7335), px(885));
    aceptar_ = new QPushButton(QStringLiteral("Aceptar"), marco);
    aceptar_->setObjectName(QStringLiteral("OKButton0"));
    aceptar_->setGeometry(px(4800), px(120), px(2175), px(495));
    depurar_ = new QPushButton(QStringLiteral("Desactivar ModoDepuracion"), marco);
    depurar_->setObjectName(QStringLiteral("OKButton1"));
    depurar_->setGeometry(px(2040), px(120), px(2535), px(495));
    connect(aceptar_, &QPushButton::clicked, this, &QDialog::accept);
    connect(depurar_, &QPushButton::clicked, this, &frmMostrarTexto::alternarDepuracion);
}

void frmMostrarTexto::Cargar() {
    // Callers usually run with the hourglass; the viewer wants the arrow.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    Descargado = false;
    txtSQL_->setPlainText(Sentencia);
    depurar_->setVisible(Sesion().modoDepuracion);
}

bool frmMostrarTexto::event(QEvent* e) {
    // Edits made in the box do not survive a change of focus.
    if (e->type() == QEvent::WindowActivate) txtSQL_->setPlainText(Sentencia);
    return QDialog::event(e);
}

void frmMostrarTexto::hideEvent(QHideEvent* e) {
    if (!Descargado) {
        QApplication::restoreOverrideCursor();
        Descargado = true;
    }
    QDialog::hideEvent(e);
}

void frmMostrarTexto::alternarDepuracion() {
    SesionPrg& s = Sesion();
    if (s.alternarDepuracion) s.alternarDepuracion();
    else s.modoDepuracion = !s.modoDepuracion;
    depurar_->setText(s.modoDepuracion ? QStringLiteral("Desactivar ModoDepuracion")
                                       : QStringLiteral("Activar ModoDepuracion"));
}

} // namespace telvar
