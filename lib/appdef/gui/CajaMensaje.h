#pragma once
// The layout and keys both message boxes share (the library's and the program's): a caption, a
// message, one to seven buttons of one width with a default (Enter) and a cancel (Escape)
// position, and a logo that shows an attached SQL statement. Sizes in twips (15 per pixel);
// only the width changes, with the number and width of the buttons. Each window says what the
// captions are when none are given, how the statement is shown and whether it has a close box.
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include "Question.h"

class QFrame;
class QLabel;
class QPushButton;

namespace telvar::appdef {

class CajaMensaje : public QDialog {
    Q_OBJECT
public:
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

    // Takes a button-list question: title, text, captions, width (0 for 1500), default, cancel
    // and statement.
    void Tomar(const Question& q);
    // The window's load: buttons and layout.
    void Cargar();
    // Shows the box modally; the pressed position, or idxCancel when closed without a button.
    int Mostrar();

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
    CajaMensaje(QWidget* parent, bool conCierre);
    // Without captions the box offers the program's title, cut at ",".
    virtual QString TituloPrograma() const = 0;
    virtual void VerSentencia(const QString& sql) = 0;
    // After the layout, with `botones` buttons made.
    virtual void ComprobarPosiciones(int botones) { Q_UNUSED(botones); }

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
