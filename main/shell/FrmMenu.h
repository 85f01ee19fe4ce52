#pragma once
// The window "Menu Principal": the login panel (user, password, working date), the session's
// connection object fmED and session-date object FS, the exit dialog with its three roads, and
// the mail entry of the session. Registered by name "FrmMenu"; the main window opens it last.
#include <QDateTime>
#include <QTimer>
#include <QWidget>
#include <memory>

class QLabel;
class QLineEdit;

namespace telvar::dbaccess {
class TsrADO;
}

namespace telvar::shell {

class InicioSesion;
class TsrFechaSesion;

class FrmMenu : public QWidget {
    Q_OBJECT
public:
    explicit FrmMenu(QWidget* parent = nullptr);
    ~FrmMenu() override;

    // Screen factors set at load: horizontal pixels / 1024, vertical pixels / 728.
    inline static double EscalaX = 1;
    inline static double EscalaY = 1;
    static void CalcularEscala(int ancho, int alto);

    dbaccess::TsrADO& fmED() const { return *fmED_; }
    TsrFechaSesion& FS() const { return *fs_; }
    bool HayPerfil() const;

    QLineEdit* txtUserName = nullptr;
    QLineEdit* txtPassword = nullptr;
    QLineEdit* txtFecha = nullptr;
    QWidget* PanelIzq = nullptr;
    QWidget* ImgInicioSesion = nullptr;
    QWidget* Fondo = nullptr;
    QLabel* txtEmpresa = nullptr;
    QLabel* txtUsuario = nullptr;

    // Enter in the password box.
    bool Entrar();
    // The exit dialog: leave the program, close the session, or go back.
    void cmdSalir_Click();
    // Sends through the signed-in user's mail profile, or says there is none.
    void EnviarMail(const QString& Para, const QString& Asunto, const QString& Mensaje, const QString& RutaAdjunto);

    // Registers the window with the ClassFactory as "FrmMenu".
    static void Registrar();

    // Long-query watch: started by the connection's BeforeExecute, stopped by AfterExecute;
    // every tick asks whether to keep waiting once the statement runs over thirty seconds.
    QTimer TmpADO;
    QDateTime HoraInicio;
    void TmpADO_Timer();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;

private:
    void CerrarSesion();
    void ConectarED();
    void ConectarCorreo();
    std::unique_ptr<dbaccess::TsrADO> fmED_;
    std::unique_ptr<dbaccess::TsrADO> admin_;
    TsrFechaSesion* fs_ = nullptr;
    std::unique_ptr<InicioSesion> login_;
};

}  // namespace telvar::shell
