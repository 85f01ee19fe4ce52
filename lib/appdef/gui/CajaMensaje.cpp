/*
 * Shows a modal message box with up to seven buttons and returns the index of the one pressed.
 * Tomar copies a question into the box; Mostrar then builds the buttons through Cargar, runs the
 * dialog and reads the result. Boton_Click and closeEvent record how the box ended, and Mostrar
 * turns those marks into an index. Sizes are kept in twips and converted to pixels only when
 * widgets are placed.
 */
#include "CajaMensaje.h"

#include <QFontMetrics>

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace telvar::appdef {

namespace {
constexpr int kTwips = 15;
// Rounds to the nearest pixel: 1500 twips give 100 and 615 give 41.
int px(int twips) { return (twips + kTwips / 2) / kTwips; }
}  // namespace

CajaMensaje::CajaMensaje(QWidget* parent, bool conCierre) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmMsgBox"));
    // CustomizeWindowHint switches off the default title bar buttons, so the close button appears
    // only when conCierre asks for it.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint;
    if (conCierre) flags |= Qt::WindowCloseButtonHint;
    setWindowFlags(flags);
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
    // Plain text keeps characters such as "<" in a message from being read as markup.
    msgDlg_->setTextFormat(Qt::PlainText);
    msgDlg_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    fraBotones_ = new QFrame(this);
    fraBotones_->setObjectName(QStringLiteral("FraBotones"));
    fraBotones_->setFrameShape(QFrame::NoFrame);
    shapeBt_ = new QFrame(fraBotones_);
    shapeBt_->setObjectName(QStringLiteral("ShapeBt"));
    shapeBt_->setStyleSheet(QStringLiteral("#ShapeBt { border: 1px solid palette(mid); border-radius: 8px; }"));
    connect(cmdLogo_, &QPushButton::clicked, this, &CajaMensaje::cmdLogo_Click);
}

void CajaMensaje::Tomar(const Question& q) {
    TituloDlg = q.title;
    MensajeDlg = q.text;
    MsgBotones = q.buttonsText.isEmpty() ? q.labels.join(u';') : q.buttonsText;
    AncBoton = q.buttonWidth > 0 ? q.buttonWidth : 1500;
    IdxDefault = q.defaultIndex;
    idxCancel = q.cancelIndex;
    Sen_SQL = q.sql;
}

void CajaMensaje::Cargar() {
    Descargado = false;
    pulsado_ = false;
    leyendas_ = MsgBotones.isEmpty() ? TituloPrograma().split(u',') : Question::splitButtons(MsgBotones);
    if (leyendas_.size() > 7) leyendas_ = leyendas_.mid(0, 7);
    cmdLogo_->setEnabled(!Sen_SQL.isEmpty());
    setWindowTitle(TituloDlg);
    msgDlg_->setText(MensajeDlg);

    // The old buttons are deleted first, so the same box can be loaded and shown again.
    qDeleteAll(botones_);
    botones_.clear();
    // A caption wider than the buttons widens them all: none is cut.
    const QFontMetrics letra(fraBotones_->font());
    // The 24 pixels leave room around the caption: one of 100 pixels needs (100 + 24) * 15 = 1860
    // twips, so a width of 1500 grows to 1860 for all buttons.
    for (const QString& l : leyendas_) AncBoton = qMax(AncBoton, (letra.horizontalAdvance(l) + 24) * kTwips);
    for (int i = 0; i < leyendas_.size(); ++i) {
        // An empty caption ends the row; captions after it get no button, which keeps button
        // indexes equal to caption indexes.
        if (leyendas_[i].isEmpty()) break;
        auto* b = new QPushButton(leyendas_[i], fraBotones_);
        b->setObjectName(QStringLiteral("Boton%1").arg(i));
        b->setAutoDefault(false);
        b->setGeometry(px(120 + i * (AncBoton + 300)), px(240), px(AncBoton), px(615));
        connect(b, &QPushButton::clicked, this, [this, i] { Boton_Click(i); });
        botones_ << b;
    }
    const int n = int(botones_.size());
    // Two buttons of 1500 give 120 + 1800 + 1500 + 200 = 3620 twips.
    anchoMarco_ = n == 0 ? 0 : 120 + (n - 1) * (AncBoton + 300) + AncBoton + 200;
    cmdLogo_->setGeometry(0, 0, px(kLogo), px(kLogo));
    msgDlg_->setGeometry(px(1920), px(120), qMax(0, px(AnchoMensaje())), px(1695));
    fraBotones_->setGeometry(px(120), px(1800), px(anchoMarco_), px(1005));
    shapeBt_->setGeometry(0, px(120), px(anchoMarco_), px(855));
    setFixedSize(px(AnchoVentana()), px(kAlto));
    ComprobarPosiciones(n);
}

void CajaMensaje::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Activation: the default button takes Enter and the focus; Escape is handled in reject().
    if (IdxDefault >= 0 && IdxDefault < botones_.size()) {
        botones_[IdxDefault]->setDefault(true);
        botones_[IdxDefault]->setFocus();
    }
}

void CajaMensaje::Boton_Click(int i) {
    IdxBoton = i;
    pulsado_ = true;
    // The button hides the box; it stays loaded until the caller has read it.
    accept();
}

void CajaMensaje::reject() {
    // Escape presses the cancel button; without one it does nothing.
    if (idxCancel >= 0 && idxCancel < botones_.size()) botones_[idxCancel]->click();
}

void CajaMensaje::closeEvent(QCloseEvent* e) {
    if (!pulsado_) {
        Descargado = true;
        e->accept();
        // done() is called directly because the base closeEvent would go through reject(), which
        // leaves the box open when there is no cancel button.
        done(QDialog::Rejected);
        return;
    }
    QDialog::closeEvent(e);
}

void CajaMensaje::cmdLogo_Click() {
    if (!Sen_SQL.isEmpty()) VerSentencia(Sen_SQL);
}

int CajaMensaje::Mostrar() {
    Cargar();
    exec();
    // A box closed without a button counts as cancelled; if idxCancel is out of range, the caller
    // gets that value as it is.
    return Descargado || !pulsado_ ? idxCancel : IdxBoton;
}

}  // namespace telvar::appdef
