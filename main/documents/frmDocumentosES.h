#pragma once
// The document window of entries and exits ("FRMDOCUMENTOES"): the master-detail window with
// the document's own save (number taken inside the transaction), the work after a save, costing
// of purchases, the Items button that opens the item dialog the definition names, and the
// approval dialog on Ctrl+F5.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <memory>

#include "Costeo.h"
#include "FrmItems.h"
#include "GuardarDocumento.h"
#include "Traslados.h"
#include "VentanasDatos.h"

namespace telvar::documents {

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
    void ActualizarPlan(Currency disponible, const QString& texto) override;

    dbaccess::TsrFuente* FuenteDoc() const { return FuenteTD(); }
    QString TablaItems;       // "itemsentradas" or "itemssalidas"
    QString TipoES = QStringLiteral("PORUND");
    bool ClientesVendedores = false;
    bool GenerarEnBodegaActiva = true;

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
    void LiquidarPreciosVenta();
    QPushButton* CmdItems() const { return cmdItems_; }

    // The transfer panel (option panel 3): review ("REVISAR") or carry out ("EFECTUAR") the
    // shown exit transfer against its entry transfer, and the panel's button.
    void EfectuarTraslado(const QString& modo);
    void CmdET_Click();
    const PanelTraslado& EstadoTraslado() const { return traslado_; }
    GuardarDocumento* Guardado() const { return guardar_.get(); }

    // The item dialog for a definition: its class name, empty with the refusal text when none.
    static QString DialogoItems(const QString& interfaceItems, const QString& objetoSQL, int metodo,
                                QString* mensaje = nullptr);

protected:
    void DespuesDeGuardar() override;
    std::function<void()> BotonPropio(const QString& nombre) override;

private:
    HostCosteo HostCosto();
    void CrearPanelTraslado();
    void MostrarTraslado();
    bool EsTrasladoSalida() const;
    bool ValidarCredito(bool EsNuevo, QString& Msg);

    std::unique_ptr<GuardarDocumento> guardar_;
    QPushButton* cmdItems_ = nullptr;
    PanelTraslado traslado_;
    QLabel* lblEstadoTR_ = nullptr;
    QLineEdit* ptoSal_ = nullptr;
    QLineEdit* ptoEnt_ = nullptr;
    QLineEdit* numTE_ = nullptr;
};

}  // namespace telvar::documents
