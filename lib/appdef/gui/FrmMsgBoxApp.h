#pragma once
// The definition library's own message box: a caption, a message, one to seven buttons of one
// width with a default (Enter) and a cancel (Escape) position, and a logo that shows an
// attached SQL statement in the library's viewer. Sizes in twips (15 per pixel); only the
// width changes, with the number and width of the buttons.
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include "Question.h"

class QFrame;
class QLabel;
class QPushButton;

namespace telvar::appdef {

class FrmMsgBox : public QDialog {
    Q_OBJECT
public:
    explicit FrmMsgBox(QWidget* parent = nullptr);

    // Set before Cargar().
    QString TituloDlg;
    QString MensajeDlg;
    QString MsgBotones;
    int AncBoton = 1500;
    int IdxDefault = 0;
    int idxCancel = 0;
    QString Sen_SQL;

    // Out.
    int IdxBoton = 0;
    bool Descargado = false;

    // The window's load: buttons and layout. A default or cancel position without a button
    // raises error 340 in debug mode and is passed over otherwise.
    void Cargar();
    // Shows the box modally; the pressed position, or idxCancel when closed without a button.
    int Mostrar();

    // The box as the GUI shows it for the library's questions.
    static Answer Responder(const Question& q);

    // Layout in twips, as computed by Cargar().
    int AnchoMarco() const { return anchoMarco_; }
    int AnchoMensaje() const { return anchoMarco_ - kLogo; }
    int AnchoVentana() const { return anchoMarco_ + 300; }
    static constexpr int kAlto = 2925;
    static constexpr int kLogo = 1815;

    const QStringList& Leyendas() const { return leyendas_; }
    QList<QPushButton*> Botones() const { return botones_; }
    QPushButton* Logo() const { return cmdLogo_; }
    QLabel* Mensaje() const { return msgDlg_; }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void Boton_Click(int i);
    void cmdLogo_Click();

    QStringList leyendas_;
    QList<QPushButton*> botones_;
    QPushButton* cmdLogo_ = nullptr;
    QLabel* msgDlg_ = nullptr;
    QFrame* fraBotones_ = nullptr;
    QFrame* shapeBt_ = nullptr;
    int anchoMarco_ = 0;
    bool pulsado_ = false;
};

}  // namespace telvar::appdef
