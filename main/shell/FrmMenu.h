#pragma once
// The window "Menu Principal": the login panel (user, password, working date), the module bar
// and panels of the signed-in user, the session's connection object fmED and session-date object
// FS, the exit dialog with its three roads, and the mail entry of the session. Registered by
// name "FrmMenu"; the main window opens it last. Places and sizes are kept in twips.
#include <QDateTime>
#include <QList>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPushButton;

namespace telvar::ado {
class Recordset;
}
namespace telvar::dbaccess {
class TsrADO;
}

namespace telvar::shell {

class InicioSesion;
class TsrFechaSesion;
class cModulo;
struct cOpcion;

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

    // --- controls ---
    QWidget* PanelIzq = nullptr;
    QWidget* ImgInicioSesion = nullptr;
    QLineEdit* txtUserName = nullptr;
    QLineEdit* txtPassword = nullptr;
    QLineEdit* txtFecha = nullptr;
    QWidget* ImgServidor = nullptr;
    QLabel* TipServer = nullptr;
    QLabel* IPserver = nullptr;
    QLabel* lblIP = nullptr;
    QLabel* txtEmpresa = nullptr;
    QLabel* txtUsuario = nullptr;
    QLabel* ImgLogo = nullptr;
    QLabel* ImgLogoFact = nullptr;
    QLabel* PicMini = nullptr;
    // Background picture stretched over the whole window, behind every other control.
    QLabel* ImgFondo = nullptr;
    QPushButton* cmdSalir = nullptr;
    QWidget* Fondo = nullptr;
    cModulo* Barra = nullptr;
    QPixmap ImgDef;
    // Module panels: element k (from 1) is ModuloN(k); element 1 always exists.
    cModulo* ModuloN(int k) const;
    int NumModulos() const { return int(modulos_.size()); }
    // Panels the last CrearMenu built.
    int CountM = 0;

    // Enter in the password box: the sign-in, then the loader, the session date, the schema
    // checks and the module menus.
    bool Entrar();
    // The user's module bar and panels from the view "12RsMenu", then the signed-in look.
    void CrearMenu();
    // The sign-in's schema checks on fmED (tables and views a session needs, version gates).
    bool RevisarEsquema();
    // The exit dialog: leave the program, close the session, or go back.
    Q_INVOKABLE void cmdSalir_Click();
    // The session closed (the other windows first, as their own close asks) and the sign-in
    // panel on the connection `seccion` of vbTelvarMnu.ini; false, and nothing changed, when a
    // window stays open or the section cannot be read.
    bool IrAConexion(const QString& seccion);
    // Sends through the signed-in user's mail profile, or says there is none.
    void EnviarMail(const QString& Para, const QString& Asunto, const QString& Mensaje, const QString& RutaAdjunto);

    // Bar click: shows panel IndexOP and caches its module's options.
    void Barra_Click(int IndexOP, const cOpcion& Opcion);
    // Item click of a panel: opens the item's window or runs its report.
    void ModuloN_Click(const cOpcion& Opcion);
    // Opens the item whose id is the Qt property "Tag" of cmd[idx]; windows only.
    void CmdItemMenu(int idx, const QList<QAbstractButton*>& cmd, const QList<QLabel*>& Lbl);
    // The older item loader had no body; kept for callers written against it.
    void CopiaCmdItemMenu(int, const QList<QAbstractButton*>&, const QList<QLabel*>&) {}
    void CargarObjs(const std::shared_ptr<ado::Recordset>&, const QList<QAbstractButton*>&, const QList<QLabel*>&,
                    const QString&) {}

    // Report items reach the report generator through this hook (its part installs it); until
    // then they say the report is not available. `rs` is the item's data, null when the report
    // opens its own.
    using ReporteMenu = std::function<void(const QString& NombreRpt, const std::shared_ptr<ado::Recordset>& rs)>;
    static void InstalarReporteMenu(ReporteMenu r);
    static const ReporteMenu& ReporteMenuInstalado();

    // Places the controls by the twips rules of the window.
    void Resize();

    // Registers the window with the ClassFactory as "FrmMenu".
    static void Registrar();

    // Long-query watch: started by the connection's BeforeExecute, stopped by AfterExecute;
    // every tick asks whether to keep waiting once the statement runs over thirty seconds.
    QTimer TmpADO;
    QDateTime HoraInicio;
    void TmpADO_Timer();

    // Handlers of FS.
    void FS_AnstesDeCambiar(QString& YYYY, QString& MES, QString& MensajeErr, bool& Cancel);
    void FS_AlCambiar(double& FechaNueva);
    void FS_Error(QString& MensajeErr);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;
    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    void dragEnterEvent(QDragEnterEvent* evento) override;
    void dropEvent(QDropEvent* evento) override;

private:
    void crearControles();
    void LookSinSesion();
    void LookConSesion();
    void CerrarSesion();
    // The session's connection closed and who signed in forgotten (the look is the caller's).
    void SoltarSesion();
    void ConectarED();
    void ConectarCorreo();
    void MostrarEmpresa(const QString& nombre);
    void MostrarLogo(const QImage& logo, bool leido);
    void ColocarLogo();
    bool GuardarLogo(const QString& archivo);
    void ImgLogo_DblClick();
    bool SalirPermitido();
    void Despachar(const cOpcion& Opcion);
    void FechaGotFocus();
    bool FechaValidate();
    void FechaLostFocus();
    QString FechaAnterior() const;
    QString RechazoFecha() const;

    std::unique_ptr<dbaccess::TsrADO> fmED_;
    std::unique_ptr<dbaccess::TsrADO> admin_;
    TsrFechaSesion* fs_ = nullptr;
    std::unique_ptr<InicioSesion> login_;
    QList<cModulo*> modulos_;
    bool FirstActivate = true;
    bool cerrando_ = false;
    bool fechaDeIngreso_ = false;  // the sign-in is setting its date
    QString fechaAnterior_;        // the date box's last valid date, which Escape brings back
    bool fechaPorClic_ = false;    // the date box got the focus from a click still to come
    bool anioCerradoDicho_ = false;  // the closed month's box said the year has no open month
};

// The menu window of the main window, if any, signs out and waits on the connection `seccion`.
bool IngresarConexion(const QString& seccion);

}  // namespace telvar::shell
