#pragma once
// The main window: one MDI parent holding every other window of the program, with the menus,
// the top bar (module bar and three buttons) and the status bar. Lengths are kept in twips.
#include <QHash>
#include <QMainWindow>
#include <memory>

class QAction;
class QFrame;
class QMdiArea;
class QMenu;

namespace telvar {
class BarraEstado;
class TsrButton;
namespace dbaccess {
class TsrADO;
class TsrLog;
}
namespace appdef {
class cAplicacion;
class cFormulario;
}
class SerialComm;
} // namespace telvar

namespace telvar::shell {

class cModulo;
struct cOpcion;

// Whether the session's server account may read every object of its database, as a copy or a
// restore does; the main menu offers neither otherwise.
bool SesionHaceCopias(dbaccess::TsrADO* ed);

class Principal : public QMainWindow {
    Q_OBJECT
public:
    // Runs Initialize: the module-option cache, the unconnected server-account object.
    explicit Principal(QWidget* parent = nullptr);
    ~Principal() override;

    // The program's main window while it exists.
    static Principal* Instancia();

    // The start-up steps in order; false when the program must end (unusable version text, no
    // connection chosen, unknown database type).
    bool Load();

    // --- public members other windows use ---
    bool HayUserAnt = false;
    appdef::cAplicacion* AppTsrWE() const { return appTsr_.get(); }
    // Replaces the application object by a fresh one prepared like the start-up one (a closed
    // session starts over).
    void NuevaAplicacion();
    dbaccess::TsrADO& EDServidor() const { return *edServidor_; }
    dbaccess::TsrLog& LogSesion() const { return *logSesion_; }
    BarraEstado* Barra() const { return barraEstado_; }
    cModulo* BarraM() const { return barraM_; }
    TsrButton* CmdB(int i) const { return cmdB_[i]; }
    QMdiArea* AreaMDI() const { return mdi_; }
    QWidget* Picture1() const { return picture1_; }
    QFrame* LineDiv1() const { return lineDiv1_; }
    // The hidden box that holds the report control.
    QWidget* Picture2() const { return picture2_; }
    // The report control "TsrReport356.TsrPrinterCOM" when this build carries it, else nullptr
    // (an empty slot: the settings the window hands it are dropped).
    QWidget* TsrPrinterCOM1() const { return printerCOM1_; }
    // The report control for printing; without it the user is told printing is not available
    // and nullptr comes back.
    QWidget* ControlImpresion() const;
    // Hands the session's working date and companies to the report control.
    void AjustarImpresoraSesion();
    static QString MensajeImpresionNoDisponible();

    // The menu item or menu of that name ("mnuSistema", "mnuAct(0)"); nullptr when none.
    QAction* Menu(const QString& nombre) const;
    QMenu* Submenu(const QString& nombre) const;
    QStringList NombresMenu() const { return ordenMenus_; }

    // Adds a window as a child of the MDI area and shows it; the window bar gets its option and
    // loses it when the window goes.
    void MostrarHija(QWidget* ventana);
    // The window bar option id of a window.
    static QString IdVentana(const QWidget* w);

    // True when no open window besides this one, the menu window and the preview says it is a
    // data form (its Qt property "EsFormDatos").
    bool ValidarFD() const;

    // Active cash register of the session user at the active workstation; -1 when none.
    int CAJA() const;
    QString TipoEmpre() const;
    void setTipoEmpre(const QString& tipo);
    // Sets the program date (and, with a month code, the initial month) for this session.
    void FechaPrg(const QString& mes, double fecha);

    // The serial port of the workstation's scanner and scale.
    SerialComm& MSCOM() const { return *mscom_; }
    void CargarConfRs232();
    bool AbrirPuerto(const QString& Recibir);
    void CerrarPuerto();
    void ScripMaestro() {}

    void mnuCambiarFecha_Click();
    void mnuCambiarFechaTmp_Click();
    void mnuMesINI_Click();
    void mnuMesCIERRE_Click();
    void mnuOpcion_Click();

    // The application object's events.
    void AppTsrWE_BuscarConf(QString& CodForm, QString& FileName, bool& DistinguirTipoEmp, QString& UsosTE, bool& Cancel,
                             bool& DeLaEmpresa);
    void AppTsrWE_VerificarConexion(bool& Cancel);
    void AppTsrWE_FormPrev(std::shared_ptr<appdef::cFormulario>& oFrm, bool& Cancelar);

    void mnuDepurar_Click();
    void mnuModoConfig_Click();
    // Progress of a backup object: into status panel 1.
    void oBK_MsgStatus(const QString& Msg);

    // Places the window from the "VENTANA" keys of the connection file.
    void RestaurarVentana();
    // Writes the "VENTANA" keys of the connection file.
    void GuardarVentana();

    // Placement in twips.
    int LeftTw() const;
    int TopTw() const;
    int WidthTw() const;
    int HeightTw() const;

    // The handler of a menu item, as the user's click runs it (tests).
    void EjecutarMenu(const QString& nombre);
    // A library above this one puts its own handler in place of a menu item's ("mnuAct(0)"),
    // by name in any letter case; installed at start-up, the last one installed wins.
    static void InstalarManejadorMenu(const QString& nombre, std::function<void()> manejador);

protected:
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void Activate();
    void Resize();
    void crearControles();
    void crearMenus();
    void conectarMenus();
    // The price lookup and the support and developer commands.
    void conectarSoporte();
    void alClicBarra(int IndexOP, const cOpcion& Opcion);
    void alClicBoton(int Index);
    void panelDobleClic(int panel);
    // Hands a setting to the report control; nothing without one.
    void ajustarImpresora(const char* propiedad, const QVariant& valor);

    std::unique_ptr<dbaccess::TsrADO> edServidor_;
    std::unique_ptr<dbaccess::TsrLog> logSesion_;
    std::unique_ptr<appdef::cAplicacion> appTsr_;
    std::unique_ptr<SerialComm> mscom_;

    QMdiArea* mdi_ = nullptr;
    QWidget* picture1_ = nullptr;
    cModulo* barraM_ = nullptr;
    TsrButton* cmdB_[3] = {nullptr, nullptr, nullptr};
    QFrame* lineDiv1_ = nullptr;
    QWidget* picture2_ = nullptr;
    QWidget* printerCOM1_ = nullptr;
    BarraEstado* barraEstado_ = nullptr;
    QHash<QString, QAction*> menus_;
    QHash<QString, QMenu*> submenus_;
    QStringList ordenMenus_;
    QHash<QString, std::function<void()>> manejadores_;
    bool primeraActivacion_ = false;
};

} // namespace telvar::shell
