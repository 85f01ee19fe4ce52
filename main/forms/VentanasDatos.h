#pragma once
// The three generic data windows: frmMaestro (one section), FrmNR (one record, opened by a
// field or an item dialog to create or fix a code and hand it back) and frmMaestroDetalles
// (header and detail rows on a connection of its own, with a document type). Each takes its
// definition from the application object's FormLoad while it is created, hosts the command bar
// Botones and answers its events with the save transaction and the per-table rules.
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "BotonesStandard.h"
#include "Campo.h"
#include "EventosCampos.h"
#include "ManejadoresVentana.h"
#include "ReglasDetalles.h"
#include "ReglasMaestro.h"
#include "RejillaEsp.h"
#include "TransaccionGuardar.h"
#include "TsrFuente.h"
#include "cFormulario.h"

class QAbstractButton;
class QFrame;
class QTimer;
class QGroupBox;
class QLabel;

namespace telvar::security {
class ConexionAdministrador;
}

namespace telvar::forms {

class VentanaDatos : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool EsFormDatos READ EsFormDatos CONSTANT)
    Q_PROPERTY(bool Cancelado READ Cancelado)
    Q_PROPERTY(QString VrDevuelto READ VrDevuelto)

public:
    ~VentanaDatos() override;

    bool EsFormDatos() const { return true; }
    bool Cancelado() const { return cancelado_; }
    QString VrDevuelto() const { return vrDevuelto_; }

    // --- public members ---
    bool PermitirADD = false;
    bool PermitirEDIT = false;
    bool PermitirDELETE = false;
    QString Formulario;
    QString SQLform;
    QString TipoSQL;
    QString FiltroWhere;
    QString CampoWhere;
    QString ValorWhere;
    QString TituloFrm;
    QString IdItem;
    int ModoApertura = 0;
    QString VrInicial;
    QString TD;
    appdef::cFormularioPtr FrmCfg;
    ado::RecordsetPtr RsPrimary() const { return Botones ? Botones->ConjuntoDatos() : nullptr; }
    ado::RecordsetPtr RsSecondary() const { return Botones ? Botones->cr2() : nullptr; }
    // The window's own connection (quick and master-detail windows); the session's otherwise.
    dbaccess::TsrADO* CNf() const { return ed_; }

    engine::BotonesStandard* Botones = nullptr;
    dataforms::Campo* Campo(int i) const;
    // The loaded field controls, in index order.
    QList<dataforms::Campo*> Campos() const;

    TipoVentana Tipo() const { return tipo_; }

    // Option panels (Opciones(i)) inside the right part of the bottom band; the engine's
    // EstablecerOpc shows one. Buttons are found by object name (a control array's element as
    // "cmdBalance(0)"); one that neither the window nor a registered handler serves is disabled.
    QGroupBox* Opciones(int i) const { return i >= 0 && i < opciones_.size() ? opciones_[i] : nullptr; }
    int NumOpciones() const { return int(opciones_.size()); }
    QAbstractButton* BotonOpcion(const QString& nombre) const;
    void MostrarOpcion(int idx);
    // Subtotal area and its fields TxtST (the engine adds one per subtotal of the definition).
    QFrame* fraST() const { return fraST_; }
    dataforms::ArregloCampos* TxtST() const { return txtST_.get(); }
    // The handlers of other subsystems that serve this window's definition.
    const QList<const Manejador*>& Manejadores() const { return manejadores_; }

    // Registers "FRMMAESTRO", "FRMNR" and "FRMMAESTRODETALLES" with the class factory.
    static void Registrar();
    // Opens a written file (definition export, menu listing) on the desktop; tests replace it.
    static void setAbridorArchivos(std::function<void(const QString&)> abridor);
    static void AbrirArchivo(const QString& ruta);

protected:
    VentanaDatos(TipoVentana tipo, QWidget* parent);
    // The load: definition, connection, engine; Cancelado when it failed.
    void Cargar();
    void PreguntarDepuracion();
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* obj, QEvent* e) override;

    // The window's own connection for the engine; false after the message when it cannot open.
    virtual bool AbrirConexion();
    virtual void DespuesDeGuardar();
    virtual void Salida(bool& OpResp);
    // "Descartar" answered at closing: the record's changes are cancelled as the Cancel button
    // cancels them, `descartando_` set meanwhile.
    bool descartando_ = false;
    void PrimeraActivacion();
    void Fallar();
    RegistroVentana Registro() const;
    CamposVentana VistaCampos() const;
    bool TeclaVentana(QKeyEvent* k);
    // Enter takes the focus on from field `c`, past its own lookup button, where Enter would do nothing.
    void PasarCampo(const dataforms::Campo* c);
    // A user definition ("12_USUARIOS", "12_USUARIO"): users are written on an administrator's
    // connection when the session's own account may not write them.
    bool EsFormaUsuarios() const;
    // That connection (asked once per window; nullptr after the message when there is none).
    dbaccess::TsrADO* ConexionAdministrador();
    // Ctrl+Shift+F9: where the window's definition comes from.
    void MostrarOrigenDefinicion();
    void resizeEvent(QResizeEvent* e) override;

    struct BotonPanel {
        const char* nombre;
        const char* titulo;
        bool oculto = false;
        int izq = 0, arriba = 0, ancho = 0, alto = 0;  // twips; no width: laid out in a grid
        bool tsr = false;                              // the program's own button control
    };
    struct PanelOpciones {
        const char* titulo;
        std::vector<BotonPanel> botones;
    };
    void CrearOpciones(const std::vector<PanelOpciones>& paneles);
    int AnchoPanel() const;
    // A window of its own panels (built after the base window loaded): the base panels give way
    // to these, their buttons are wired again and the panel the definition chose is shown.
    void ReemplazarOpciones(const std::vector<PanelOpciones>& paneles);
    // RejillaEsp1: the master data as a table, shown by the engine's "Cambiar Vista" in place
    // of the fields.
    void CrearRejillaVista();
    // fraST with its template TxtST(0), handed to the engine as CampoSubT.
    void CrearSubtotales(dataforms::ControlCampo* plantilla);
    virtual void ActSubtotales();
    // The window's own click of an option button; empty when the window has none for it.
    virtual std::function<void()> BotonPropio(const QString& nombre);
    // Runs the serving handlers' attach steps and wires the option buttons.
    void AdjuntarManejadores();
    // Each option button to the window's own click, a serving handler's, or disabled.
    void ConectarBotonesOpcion();

    TipoVentana tipo_;
    bool cancelado_ = false;
    bool primeraActivacion_ = false;
    QString vrDevuelto_;
    dbaccess::TsrADO* ed_ = nullptr;
    std::unique_ptr<dbaccess::TsrADO, std::function<void(dbaccess::TsrADO*)>> propia_;  // TsrADO::Prestada
    std::unique_ptr<security::ConexionAdministrador> administrador_;
    std::unique_ptr<TransaccionGuardar> guardar_;
    bool guardaAdministrador_ = false;
    std::unique_ptr<dbaccess::TsrFuente> fuenteTD_;
    // The settings of document type `tipo` read through the window's connection; a detail grid
    // takes its contra entry from the same row.
    void NuevaFuenteTD(const QString& tipo);
    // A new voucher's type as typed in its header, in place of the form's default.
    void FuenteDelTipoEscrito();
    std::unique_ptr<RellenoPuc> relleno_;
    std::unique_ptr<dataforms::ArregloCampos> campos_;
    QFrame* marco_ = nullptr;
    QWidget* banda_ = nullptr;
    QFrame* fraInfDere_ = nullptr;
    QList<QGroupBox*> opciones_;
    int opcionMostrada_ = -1;
    QList<const Manejador*> manejadores_;
    grid::RejillaEsp* rejillaVista_ = nullptr;
    QFrame* fraST_ = nullptr;
    std::unique_ptr<dataforms::ArregloCampos> txtST_;
};

class frmMaestro : public VentanaDatos {
    Q_OBJECT
public:
    explicit frmMaestro(QWidget* parent = nullptr);

    // Refresh of the sales console ("Q0305"), every 10 seconds while enabled.
    QTimer* TMP = nullptr;
    void TMP_Timer();
    // Saves the current quotation or order and opens the item dialog of its form code.
    void GenerarDocumentoCotizacion();
    // Product photos of the product forms ("C0105", "C0705"): fraFotos and ImgProd(0..3).
    QGroupBox* fraFotos = nullptr;
    std::array<QLabel*, 4> ImgProd{};

protected:
    std::function<void()> BotonPropio(const QString& nombre) override;
    void ActSubtotales() override;
    bool eventFilter(QObject* obj, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    bool EsFormaProductos() const;
    void MostrarFotos();
    void HabilitarConversion();
    QString unidadesPiezas_;
};

class FrmNR : public VentanaDatos {
    Q_OBJECT
public:
    explicit FrmNR(QWidget* parent = nullptr);

protected:
    bool AbrirConexion() override;
    void Salida(bool& OpResp) override;
    void Dimensionar();
};

class frmMaestroDetalles : public VentanaDatos {
    Q_OBJECT
public:
    explicit frmMaestroDetalles(QWidget* parent = nullptr);

    bool ManejaFuente() const { return fuenteTD_ != nullptr; }
    dbaccess::TsrFuente* FuenteTD() const { return fuenteTD_.get(); }
    // The focus is in the header fields (Enter on the last one enters the detail grid).
    bool EnfoqueCampos = true;
    QLabel* lblEstadoTrans = nullptr;
    QLabel* lblBalanceo = nullptr;
    // RejillaEsp2, the detail lines.
    grid::RejillaEsp* Rejilla() const { return rejilla_; }
    // The voucher state on the two labels, as a balance check decided it.
    void MostrarEstadoComprobante(const EstadoComprobante& e);
    // Enters the detail grid: a new or edited header is saved first.
    void EntrarRejilla();
    // Ctrl+F5: the approval dialog "dlgAP" of the current record.
    void AbrirAprobacion();
    // The Cancel under way leaves a begun header that goes (or went) with its lines: nothing of
    // it is left to check.
    bool DescartandoIniciado() const { return descartado_ || (!iniciado_.isEmpty() && (descartando_ || CancelarDescarta())); }
    // Double click on a line of form "04_04": the master window of its accounts ("04_97").
    void AbrirCuentasTDFP(const Variant& VrLlave);

protected:
    // The document window first checks the session's connection and asks to reopen it.
    enum class Carga { Normal, VerificarConexion };
    frmMaestroDetalles(QWidget* parent, Carga carga);
    bool AbrirConexion() override;
    void DespuesDeGuardar() override;
    bool eventFilter(QObject* obj, QEvent* e) override;
    // The header could not be saved on entering the grid: a box, and the header fields keep the
    // focus for the next try.
    virtual void NoGuardadoAlEntrar();
    // The key of a new header saved (numbered) on the way into its lines, until the user saves
    // it, keeps it or leaves it.
    QString iniciado_;
    // Cancel on a begun header discards it (documents) or keeps it with its lines (vouchers,
    // whose Cancel closes the entry); "Descartar" at closing discards it always.
    virtual bool CancelarDescarta() const { return false; }
    // The begun header shown goes with its lines and gives its number back, or says what keeps
    // it and how to annul it. The base window discards vouchers. True when it went.
    virtual bool DescartarIniciado();
    // Deletes the begun header `llave` shown, after the statements `previas` (its lines), in one
    // transaction, and gives back its number `numero` of type `tipo` when no later one was taken.
    bool EliminarIniciado(const QString& llave, const QStringList& previas, const QString& tipo, const QString& numero,
                          int sucursal);
    // The message of a begun header that can no longer be discarded: what keeps it and the way out.
    static void AvisarNoDescartado(const QString& documento, const QStringList& motivos);
    // Panel 4 of the form-definitions window: "Autollenar...", "ExportarTXT", "Generar Menu".
    std::function<void()> BotonPropio(const QString& nombre) override;

private:
    void TipoDocumento();
    void EncadenarRejilla();
    void DespuesDeCancelar();
    // The last Cancel discarded the begun header.
    bool descartado_ = false;
    grid::RejillaEsp* rejilla_ = nullptr;
    Carga carga_ = Carga::Normal;
    // The approval dialog, built at the first Ctrl+F5 and shown again for the record then current.
    std::unique_ptr<QWidget> aprobacion_;
};

}  // namespace telvar::forms
