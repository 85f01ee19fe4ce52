#pragma once
// The program's own message box: a caption, a message, one to seven buttons of one width
// with a default (Enter) and a cancel (Escape) position, and a logo that shows an attached SQL
// statement. Sizes follow the box's design in twips (15 twips per pixel); only the width
// changes, with the number and width of the buttons.
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QLabel;
class QPushButton;
class QFrame;

namespace telvar {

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

    // Builds the buttons and the layout (the window's load).
    void Cargar();
    // Shows the box modally and answers the pressed position, or idxCancel when it was closed
    // without a button.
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
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void pulsar(int i);
    void logoClick();

    QStringList leyendas_;
    QList<QPushButton*> botones_;
    QPushButton* cmdLogo_ = nullptr;
    QLabel* msgDlg_ = nullptr;
    QFrame* fraBotones_ = nullptr;
    QFrame* shapeBt_ = nullptr;
    int anchoMarco_ = 0;
    bool pulsado_ = false;
};

} // namespace telvar
