#pragma once
// The users window: browse the users allowed to the session user, create and edit them in one
// transaction on the window's own connection, delete them, copy privileges between them, give
// them forms module by module, and keep their server accounts in line after every save.
#include <QWidget>
#include <functional>
#include <memory>

#include "ConexionAdministrador.h"
#include "Recordset.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace telvar {
class TsrButton;
namespace dbaccess {
class TsrADO;
}
}  // namespace telvar

namespace telvar::security {

class dlgPermiso;

class frmUsuarios : public QWidget {
    Q_OBJECT
public:
    // Creating the window loads it (own connection, lists, the session user shown).
    explicit frmUsuarios(QWidget* parent = nullptr);
    ~frmUsuarios() override;

    void ModoBotones(const QString& modo);
    void CargarUsuarios();
    bool EstablecerUsuario(const QString& codigo);
    bool EliminarUsuario(const QString& codigo, dbaccess::TsrADO& ed);
    void DespuesDeGuardar();
    void AsignarPermiso(const QString& codigo);
    void QuitarPermiso(const QString& codigo);
    void Interface(QTreeWidgetItem* item);

    // Handlers as the user's actions run them.
    void CmdUser_Click(int index);
    void LstUsuarios_ItemClick(QTreeWidgetItem* item);
    void LstModulos_ItemClick(QTreeWidgetItem* item);
    void BuscarPto_Click();
    void BuscarCaja_Click();
    void cmdPasar_Click(int index);
    void ToolbarMenu_ButtonClick(const QString& caption);
    // Drag and drop between the form lists: where the drag started, and a drop of a form code.
    void IniciarArrastre(QTreeWidget* origen);
    void Soltar(QTreeWidget* destino, const QString& texto);
    QString MarcaArrastre() const { return marcaArrastre_; }

    // The catalogue rows of the chosen module, positioned on the form being edited.
    ado::RecordsetPtr RsPriv;

    // Shows the privilege editor modally; tests replace it. Empty: exec().
    using AbridorPermiso = std::function<void(dlgPermiso&)>;
    static void setAbridorPermiso(AbridorPermiso abridor);

    // --- state and controls (tests and the privilege editor) ---
    dbaccess::TsrADO* ED() const { return ed_.get(); }
    bool Conectado() const { return conectado_; }
    const QString& UsuarioMostrado() const { return usuario_; }
    bool ModoNuevo() const { return nuevo_; }
    bool ModoEdicion() const { return edicion_; }
    bool HayCambios() const { return cambios_; }
    bool ClaveCambiada() const { return claveCambiada_; }
    QLineEdit* TxtUser(int i) const { return txtUser_[i]; }
    TsrButton* CmdUser(int i) const { return cmdUser_[i]; }
    TsrButton* cmdPasar(int i) const { return cmdPasar_[i]; }
    QTreeWidget* LstUsuarios() const { return lstUsuarios_; }
    QTreeWidget* LstModulos() const { return lstModulos_; }
    QTreeWidget* LstPrivAsig() const { return lstPrivAsig_; }
    QTreeWidget* LstprivDisp() const { return lstPrivDisp_; }
    QTabWidget* SstUsuarios() const { return sst_; }
    QGroupBox* FraListaUsuarios() const { return fraLista_; }
    QWidget* FraCmdUsuarios() const { return fraCmd_; }
    QToolButton* BuscarPto() const { return buscarPto_; }
    QToolButton* BuscarCaja() const { return buscarCaja_; }
    QLineEdit* txtMail(int i) const { return txtMail_[i]; }

    // Registers "frmUsuarios" with the ClassFactory.
    static void Registrar();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void crearControles();
    void Cargar();
    void Acomodar();
    void cambioTexto(int i);
    void Editar();
    void NuevoUsuario();
    void Guardar();
    void Cancelar();
    void Eliminar();
    void CopiarPrivilegios();
    // The connection that may change server accounts: root's or Admin's own session when it
    // holds the rights, else (when `preguntar`) an administrator asked once per window.
    dbaccess::TsrADO* ConexionCuentas(bool preguntar = true);
    QString BaseDatos() const;
    // The temporary tables of the privilege tab (forms and modules of the company type) on the
    // window's connection.
    void TablasTemporales();
    // Before an edit: a session on a shared level account moves the window to an
    // administrator's connection (asked once); false when there is none.
    bool ConexionEscritura();
    // The window's connection may read the users' password digests.
    bool LeeDigestos() const;
    void cambioPestana(int indice);
    void elegir(const QString& sql, int caja);
    void seleccionar(const QString& codigo);
    // Runs a command under the trap ("Ocurrio el Error n: ...", Abort / Retry / Ignore).
    void Trampa(const QString& nombre, const std::function<void()>& cuerpo);

    std::unique_ptr<dbaccess::TsrADO> ed_;
    ConexionAdministrador admin_;
    bool conectado_ = false;
    bool edAdministrador_ = false;  // the window's connection is an administrator's
    QString usuario_;
    ado::RecordsetPtr rsUsuarios_;
    ado::RecordsetPtr rsModulos_;
    bool nuevo_ = false, edicion_ = false, cambios_ = false, claveCambiada_ = false, cargando_ = false;
    bool emailExiste_ = false;
    QString marcaArrastre_;
    int pestana_ = 0;

    QWidget* panelIzq_ = nullptr;
    QLabel* image1_ = nullptr;
    QGroupBox* fraMenu_ = nullptr;
    QToolBar* toolbarMenu_ = nullptr;
    QGroupBox* fraLista_ = nullptr;
    QTreeWidget* lstUsuarios_ = nullptr;
    QTabWidget* sst_ = nullptr;
    QLineEdit* txtUser_[9] = {};
    QGroupBox* frame1_ = nullptr;
    QGroupBox* frame2_ = nullptr;
    QToolButton* buscarPto_ = nullptr;
    QToolButton* buscarCaja_ = nullptr;
    QWidget* fraCmd_ = nullptr;
    TsrButton* cmdUser_[6] = {};
    QTreeWidget* lstModulos_ = nullptr;
    QTreeWidget* lstPrivAsig_ = nullptr;
    QTreeWidget* lstPrivDisp_ = nullptr;
    QLabel* lblPriv_[3] = {};
    TsrButton* cmdPasar_[4] = {};
    QGroupBox* frame3_ = nullptr;
    QLineEdit* txtMail_[6] = {};
    QCheckBox* chkMail_[2] = {};
};

}  // namespace telvar::security
