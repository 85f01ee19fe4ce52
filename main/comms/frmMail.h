/*
 * Keeps three pieces of state behind the controls: an account, a flag telling whether it is
 * usable, and a sender. Form_Load sets the first two, and CmdEnviar_Click reads them and holds the
 * sender only while one message goes out.
 */
#pragma once
// The send-mail window: one message with an optional attachment through the signed-in user's
// mail profile, a fresh sender per "Enviar".
#include <QDialog>
#include <memory>

#include "PerfilCorreo.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace telvar::comms {

class clsCDOmail;

class frmMail : public QDialog {
    Q_OBJECT
public:
    explicit frmMail(QWidget* parent = nullptr);
    // Defined in the .cpp, since unique_ptr can delete clsCDOmail only where that class is
    // complete, and here it is just declared.
    ~frmMail() override;
    static void Registrar();

    bool HayPerfil() const { return hayPerfil_; }

    QGroupBox* Frame1 = nullptr;
    QLineEdit* txtServidor = nullptr;
    QLineEdit* txtPuerto = nullptr;
    QLineEdit* txtCuenta = nullptr;
    QCheckBox* ChkAut = nullptr;
    QCheckBox* ChkSSL = nullptr;
    QLineEdit* txtEnviadoPor = nullptr;
    QGroupBox* Frame2 = nullptr;
    QLineEdit* TxtDestinatario = nullptr;
    QLineEdit* txtAsunto = nullptr;
    QPlainTextEdit* txtMensaje = nullptr;
    QLineEdit* TxtAdjunto = nullptr;
    QPushButton* CmdExaminar = nullptr;
    QPushButton* CmdEnviar = nullptr;
    QPushButton* cmdCerrar = nullptr;

    void Form_Load();
    void CmdEnviar_Click();
    void CmdExaminar_Click();
    void cmdCerrar_Click();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void oMail_EnvioCompleto();
    void oMail_Error(const QString& Descripcion, int Numero);

    // Meaningful only while hayPerfil_ is true.
    CuentaCorreo cuenta_;
    bool hayPerfil_ = false;
    std::unique_ptr<clsCDOmail> oMail;
};

}  // namespace telvar::comms
