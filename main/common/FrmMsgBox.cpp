#include "FrmMsgBox.h"

#include "DlgPersonal.h"
#include "GeneralPRG.h"
#include "Question.h"
#include "SesionPrg.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace telvar {

namespace {
constexpr int kTwips = 15;
int px(int twips) { return (twips + kTwips / 2) / kTwips; }
}  // namespace

FrmMsgBox::FrmMsgBox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmMsgBox"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
    cmdLogo_ = new QPushButton(this);
    cmdLogo_->setObjectName(QStringLiteral("cmdLogo"));
    cmdLogo_->setAutoDefault(false);
    cmdLogo_->setFocusPolicy(Qt::NoFocus);
    cmdLogo_->setText(QStringLiteral("TelvarSQL"));
    cmdLogo_->setEnabled(false);
    msgDlg_ = new QLabel(this);
    msgDlg_->setObjectName(QStringLiteral("MsgDlg"));
    msgDlg_->setWordWrap(true);
    msgDlg_->setTextFormat(Qt::PlainText);
    msgDlg_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    fraBotones_ = new QFrame(this);
    fraBotones_->setObjectName(QStringLiteral("FraBotones"));
    fraBotones_->setFrameShape(QFrame::NoFrame);
    shapeBt_ = new QFrame(fraBotones_);
    shapeBt_->setObjectName(QStringLiteral("ShapeBt"));
    shapeBt_->setStyleSheet(QStringLiteral("#ShapeBt { border: 1px solid palette(mid); border-radius: 8px; }"));
    connect(cmdLogo_, &QPushButton::clicked, this, &FrmMsgBox::logoClick);
}

void FrmMsgBox::Cargar() {
    Descargado = false;
    leyendas_ = MsgBotones.isEmpty() ? GeneralPRG::TituloPrograma().split(u',') : Question::splitButtons(MsgBotones);
    if (leyendas_.size() > 7) leyendas_ = leyendas_.mid(0, 7);
    cmdLogo_->setEnabled(!Sen_SQL.isEmpty());
    setWindowTitle(TituloDlg);
    msgDlg_->setText(MensajeDlg);

    qDeleteAll(botones_);
    botones_.clear();
    for (int i = 0; i < leyendas_.size(); ++i) {
        if (leyendas_[i].isEmpty()) break;
        auto* b = new QPushButton(leyendas_[i], fraBotones_);
        b->setObjectName(QStringLiteral("Boton%1").arg(i));
        b->setAutoDefault(false);
        b->setGeometry(px(120 + i * (AncBoton + 300)), px(240), px(AncBoton), px(615));
        connect(b, &QPushButton::clicked, this, [this, i] { pulsar(i); });
        botones_ << b;
    }
    const int n = int(botones_.size());
    anchoMarco_ = n == 0 ? 0 : 120 + (n - 1) * (AncBoton + 300) + AncBoton + 200;
    cmdLogo_->setGeometry(0, 0, px(kLogo), px(kLogo));
    msgDlg_->setGeometry(px(1920), px(120), qMax(0, px(AnchoMensaje())), px(1695));
    fraBotones_->setGeometry(px(120), px(1800), px(anchoMarco_), px(1005));
    shapeBt_->setGeometry(0, px(120), px(anchoMarco_), px(855));
    setFixedSize(px(AnchoVentana()), px(kAlto));
}

void FrmMsgBox::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Activation: the default button takes Enter and the focus; Escape is handled in reject().
    for (int i = 0; i < botones_.size(); ++i) {
        if (i == IdxDefault) {
            botones_[i]->setDefault(true);
            botones_[i]->setFocus();
        }
    }
}

void FrmMsgBox::pulsar(int i) {
    IdxBoton = i;
    pulsado_ = true;
    accept();
}

void FrmMsgBox::reject() {
    // Escape presses the cancel button; without one it does nothing.
    if (idxCancel >= 0 && idxCancel < botones_.size()) botones_[idxCancel]->click();
}

void FrmMsgBox::closeEvent(QCloseEvent* e) {
    if (!pulsado_) {
        Descargado = true;
        e->accept();
        done(QDialog::Rejected);
        return;
    }
    QDialog::closeEvent(e);
}

void FrmMsgBox::logoClick() {
    if (!Sen_SQL.isEmpty()) DlgPersonal::MostrarTexto(Sen_SQL, QString());
}

int FrmMsgBox::Mostrar() {
    Cargar();
    exec();
    return Descargado || !pulsado_ ? idxCancel : IdxBoton;
}

} // namespace telvar
