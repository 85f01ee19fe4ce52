#pragma once
// Text viewer: a long text (SQL statement, script, error report) in a scrollable box, with
// "Aceptar" and, in debug mode, a button that switches debug mode.
#include <QDialog>

class QPushButton;
class QTextEdit;

namespace telvar {

class frmMostrarTexto : public QDialog {
    Q_OBJECT
public:
    explicit frmMostrarTexto(QWidget* parent = nullptr);

    QString Sentencia;
    bool Descargado = false;

    // The window's load: text into the box, second button only in debug mode.
    void Cargar();

    QTextEdit* TxtSQL() const { return txtSQL_; }
    QPushButton* OKButton(int i) const { return i == 0 ? aceptar_ : depurar_; }

protected:
    bool event(QEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void alternarDepuracion();

    QTextEdit* txtSQL_ = nullptr;
    QPushButton* aceptar_ = nullptr;
    QPushButton* depurar_ = nullptr;
};

} // namespace telvar
