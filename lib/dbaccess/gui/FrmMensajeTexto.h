#pragma once
// The library's text viewer: a long text (an SQL statement, a script log) in a modal window.
#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace telvar::dbaccess {

class FrmMensajeTexto : public QDialog {
    Q_OBJECT
public:
    explicit FrmMensajeTexto(QWidget* parent = nullptr);
    ~FrmMensajeTexto() override;

    QString Sentencia;
    bool Descargado = false;

    void Form_Load();
    QPlainTextEdit* TxtSQL() const { return txtSQL_; }
    QPushButton* OKButton(int index) const { return index == 0 ? aceptar_ : desactivar_; }

    // Shows the text modally and returns when the window is closed.
    static void MostrarTexto(const QString& Sentencia);

private:
    QPlainTextEdit* txtSQL_;
    QPushButton* aceptar_;
    QPushButton* desactivar_;
    bool cursorCambiado_ = false;
};

}  // namespace telvar::dbaccess
