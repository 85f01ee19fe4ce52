#pragma once
// The session user's own password: in `usuarios` for every level and, for levels 4 and 5, in
// the user's own server account, so that a failure of either step leaves both as they were.
#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

namespace telvar::security {

class DlgPassword : public QDialog {
    Q_OBJECT
public:
    explicit DlgPassword(QWidget* parent = nullptr);
    ~DlgPassword() override;

    void CmdGuardar_Click();
    void CmdCancelar_Click();

    // Boxes by index: 0 user, 3 current password, 1 new password, 2 confirmation.
    QLineEdit* TxtUser(int i) const { return txt_[i]; }
    QPushButton* CmdGuardar() const { return guardar_; }
    QPushButton* CmdCancelar() const { return cancelar_; }
    bool Modificado() const { return modificado_; }

    static void Registrar();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void cambio();
    bool cambiarCuentaPropia(const QString& nueva);
    // Levels 0 to 3: through the server routine, which checks the current password.
    bool cambiarEnRutina(const QString& nueva);

    QLineEdit* txt_[4];
    QPushButton* guardar_;
    QPushButton* cancelar_;
    bool modificado_ = false;
    bool cargando_ = false;
};

}  // namespace telvar::security
