#pragma once
// The document window of entries and exits ("FRMDOCUMENTOES"): the master-detail window with
// the document's own save (number taken inside the transaction), the work after a save, costing
// of purchases, the Items button that opens the item dialog the definition names, and the
// approval dialog on Ctrl+F5.
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <functional>
#include <memory>

#include "Decimal.h"
#include "Recordset.h"
#include "Variant.h"

#include "Costeo.h"
#include "FrmItems.h"
#include "GuardarDocumento.h"
#include "Traslados.h"
#include "Ventas.h"
#include "VentanasDatos.h"

namespace telvar::dataforms {
class MoldesVista;
}

namespace telvar::documents {

// Whom the document windows' messages send the user to: the installation's support address.
QString Soporte();

class frmDocumentosES : public forms::frmMaestroDetalles, public HostItems {
    Q_OBJECT
public:
    explicit frmDocumentosES(QWidget* parent = nullptr);
    ~frmDocumentosES() override;

    static void Registrar();

    // --- HostItems ---
    engine::BotonesStandard* Botones() const override { return forms::frmMaestroDetalles::Botones; }
    ado::RecordsetPtr RsSecondary() const override { return forms::frmMaestroDetalles::RsSecondary(); }
    dataforms::ArregloCampos* txtST() const override { return TxtST(); }
    Currency SubTotal(const QString& campo) override;
    bool PuedeAdicionar(Currency valorLinea) override;
    void ActualizarPlan(QString& CODIGO, Currency& Disponible) override;

    dbaccess::TsrFuente* FuenteDoc() const { return FuenteTD(); }
    QString TablaItems;       // "itemsentradas" or "itemssalidas"
    // The current document's quantity mode, currency and exchange rate (kept on every move).
    QString TipoES = QStringLiteral("PORUND");
    int Moneda = 1;
    Currency TasaCambio = Currency::fromInt(1);
    // Sales-module settings ("03VENTAS"), read at load.
    bool ClientesVendedores = false;
    bool GenerarEnBodegaActiva = true;
    bool SolicitarVendedor = false;
    // Workstations where sales may be generated, and the index of the last one.
    QStringList BodegasFacturacion;
    int UltimaBodega = 0;
    // The customer's credit term, and the type and field index of the header's payment form.
    int PlazoCliente = 0;
    QString TipoFormaPago;
    int IdxFormaPago = 0;
    // The document total from the subtotal box titled "TOTAL".
    void ActSubTot();

    bool PonderarCostos(QString& IdDoc, const QString& ORIGEN_COMPRA);
    bool EstablecerCostos(QString& IdDoc, const QString& ORIGEN_COMPRA);
    void CmdItems_Click();
    // Panel 4: "Revertir Costeo", "Establecer Costo" and "Precios de Venta..." on the current
    // purchase; the last opens form "C0310" for it, modeless.
    void cmdRevCosteo_Click();
    void CmdEstablecerCosto_Click();
    void CmdLiquidarPV_Click();
    // "Medios de Pago": the split of a "MULTIPLE" payment; also the first step after a save.
    void cmdMedioPago_Click();
    // "Autorizar Crédito" (panel 5): the credit check forced, its authorisation written at once.
    void CmdAutorizar_Click();
    // Panel 6 "Opciones...": exclude or include the ticket; panel 5 `cmdROS(0..2)`: retired
    // re-pricing, re-pricing from a list, seller change.
    void cmdOpcionesDES_Click();
    void cmdROS_Click(int Index);
    // The work after a save, run by the re-pricing on the re-priced document.
    void Botones_DespuesDeGuardar() { DespuesDeGuardar(); }
    // The installed sales procedures of this window; nullptr when none are installed.
    VentasDocumento* VentasDoc() const { return ventas_.get(); }

    // The connection quotations are turned into sales on: with parameter GENERAR "LOCAL" (also
    // when the company has no such row) the window's own; with "ACCES" the company's
    // synchronisation file; else, an empty value too, none.
    bool AbrirSincro();
    dbaccess::TsrADO* ConnOS() const { return connOS_; }
    // The quotation-number box (frame `fraGenerarOS`: a cashier's in forms "P0305", "COTIZACIONES",
    // "COTEOFISICO"; everyone's from the first activation of a window on the quotations view):
    // Enter finds the quotation; F4, F10 (ticket), F11 (invoice), F12 (order) turn it into a
    // sale, Ctrl+Alt asking a ticket; F5 and F6 preview or print its sale.
    QGroupBox* FraGenerarOS() const { return fraGenerarOS_; }
    QLineEdit* TxtNumeroCT() const { return txtNumeroCT_; }
    void TxtNumeroCT_KeyPress(int KeyAscii);
    void TxtNumeroCT_KeyDown(int KeyCode, int Shift);
    void LiquidarPreciosVenta();
    // Ctrl+F3: the filter dialog over this window's records, modal.
    void AbrirFiltro();
    // Ctrl+F8: the barcode-reader mode of this form for this user ("UsarLector", 0 to 2).
    void ConfigurarLector();
    // The reader mode the item dialogs of a form read when they open; 0 when never set.
    static int UsarLector(const QString& codForm);

    // The stock of a product at a workstation ("LOCAL", any case) or over every warehouse
    // (anything else); 0 after any failure, which has been told.
    Decimal fExist(const QString& Codigo, const QString& Ambito, int Pto);
    // fExist "LOCAL" of several codes in one statement; nothing when the view cannot be read so.
    std::optional<QHash<QString, Decimal>> ExistenciasLocales(const QStringList& Codigos, int Pto);
    // Each code's read of ExistenciasLocales by itself; empty when they cannot be read so.
    std::vector<LecturaExistencia> LecturasExistencia(const QStringList& Codigos, int Pto);
    // A column of this window's document type in `comprobantes`: a NULL is 0 for "NUMERO",
    // false for "LOGICO", empty text otherwise; a missing column an empty value. The row is
    // read once and kept for the window's life.
    Variant CampoTD(const QString& Campo, const QString& Tipo);
    // Reads the document type row again (first time: loads it); false for a blank type.
    bool fFuente(const QString& Tipo);

    // Kept from the document being edited (see CambiarModo).
    QString TerceroActual;
    QString NumeroDocActual;
    QString TipoDocActual;
    Currency TotalDoc;

    QPushButton* CmdItems() const { return cmdItems_; }
    // The document number area: the first two header fields at the header's top right.
    QFrame* FraNumero() const { return fraNumero_; }

    // The transfer panel (option panel 3): review ("REVISAR") or carry out ("EFECTUAR") the
    // shown exit transfer against its entry transfer, and the panel's button.
    void EfectuarTraslado(const QString& modo);
    void CmdET_Click();
    // The lighter review of the shown exit transfer (lines by position); writes nothing.
    void RevisarTR();
    // The year's transfer review and the legacy line-link repair (panel 3).
    void cmdRevisarTR_Click();
    void CmdAsociarTR_Click();
    const PanelTraslado& EstadoTraslado() const { return traslado_; }
    GuardarDocumento* Guardado() const { return guardar_.get(); }

    // The item dialog for a definition: its class name, empty with the refusal text when none.
    static QString DialogoItems(const QString& interfaceItems, const QString& objetoSQL, int metodo,
                                QString* mensaje = nullptr);

protected:
    void DespuesDeGuardar() override;
    void ActSubtotales() override;
    bool eventFilter(QObject* obj, QEvent* e) override;
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    std::function<void()> BotonPropio(const QString& nombre) override;
    // Told in the status bar; the document stays as typed.
    void NoGuardadoAlEntrar() override;
    // A document the user never saved is not kept by Cancel.
    bool CancelarDescarta() const override { return true; }
    // The begun document goes with its lines (and their serials), its number given back; what
    // another document or user already took from it keeps it, told with the way to annul it.
    bool DescartarIniciado() override;

private:
    void DisenoInicial();
    void CrearNumero();
    void LeerConfiguracionVentas();
    void TipoDocumentoInicial();
    void ConectarCampos();
    void Activar();
    void NuevoDocumento(bool& Ok, QString& Valor1);
    void EditarDocumento(bool& Ok);
    void SeMovioDocumento();
    void EnfoqueCampo(int i);
    void CambioCampo(int i);
    void EnterCampo(int i, int& KeyAscii);
    int PlazoDe(const QString& cliente);
    QString TipoDeFormaPago(int idx);
    HostCosteo HostCosto();
    void CrearPanelTraslado();
    HostTraslado HostTR();
    void MostrarTraslado();
    bool EsTrasladoSalida() const;
    void CrearVentas();
    void CrearGenerarOS();
    // The main object is the quotations view.
    bool VentanaCotizaciones() const;
    // The view the quotation's number is searched in.
    static QString VistaCotizaciones();
    void PrepararGenerar();
    void ImprimirGenerada(int Destino);
    bool TeclaNumeroCT(QKeyEvent* k);
    // The keys of the quotation-number box, shown in its tip and the status bar.
    static const QString kTeclasNumeroCT;
    // The shown document has no line saved.
    bool SinLineas();
    // Why the begun document `llave` can no longer be discarded; empty when it can.
    QStringList NoDescartable(const QString& llave);
    // The shown document's lines leave it below zero and its type is no return: told, and true.
    bool TotalNegativo();
    void AvisarSinAprobar();
    bool ValidarCredito(QString& Msg, QStringList& Despues);
    // Sales documents take the customer's own seller when each customer has one.
    void VendedorDelCliente();
    void CambiarModo(const QString& Modo, long BtReg);
    void Tecla(QKeyEvent* k);
    ado::RecordsetPtr AbrirTD(const QString& tipoMensaje, bool& ok);

    std::unique_ptr<GuardarDocumento> guardar_;
    std::unique_ptr<HostVentas> hostVentas_;
    std::unique_ptr<VentasDocumento> ventas_;
    QGroupBox* fraGenerarOS_ = nullptr;
    QLineEdit* txtNumeroCT_ = nullptr;
    dbaccess::TsrADO* connOS_ = nullptr;
    // The second database's own connection (an Access file), when it is not the window's.
    std::unique_ptr<dbaccess::TsrADO> connOSPropia_;
    bool buscandoCT_ = false;
    bool generandoCT_ = false;
    // The local stock view's kept text: the invoice's stock read is one kept statement.
    std::unique_ptr<dataforms::MoldesVista> moldesExistencia_;
    QPushButton* cmdItems_ = nullptr;
    QFrame* fraNumero_ = nullptr;
    PanelTraslado traslado_;
    QLabel* lblEstadoTR_ = nullptr;
    QLineEdit* ptoSal_ = nullptr;
    QLineEdit* ptoEnt_ = nullptr;
    QLineEdit* numTE_ = nullptr;
    ado::RecordsetPtr rsTD_;
    // The key last handled and where: a key the focused control leaves goes on to its parents,
    // which this window watches too.
    const QEvent* teclaVista_ = nullptr;
    QPointer<QObject> teclaEn_;
    bool yaActivada_ = false;
};

}  // namespace telvar::documents
