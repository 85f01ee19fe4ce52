#pragma once
// The sales procedures of the document window (credit of credit sales, and what later joins
// them), installed at start-up by the sales folder. The window only knows this hook: without one
// installed a credit document is refused at save, and the item dialogs see no credit plan.
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Currency.h"
#include "Decimal.h"
#include "Recordset.h"
#include "Variant.h"
#include "cScriptSQL.h"

namespace telvar::dbaccess {
class TsrADO;
class TsrFuente;
}  // namespace telvar::dbaccess

namespace telvar::documents {

// A code's stock at a workstation as ExistenciasLocales reads it, for another read to take in:
// the view's statement, the first row's Existencia (none: 0); `valores` fill its markers.
struct LecturaExistencia {
    QString codigo;
    QString sql;
    QList<ado::ParamValue> valores;
};

// The document window as the sales procedures see it.
class HostVentas {
public:
    virtual ~HostVentas() = default;
    virtual dbaccess::TsrADO* ED() = 0;
    // The master section's main table, as the definition writes it.
    virtual QString TablaPri() = 0;
    // Fields of the master section, by name in any case.
    virtual bool ExisteCampo(const QString& nombre) = 0;
    virtual Variant ValorCampo(const QString& nombre) = 0;
    virtual void PonerCampo(const QString& nombre, const Variant& valor) = 0;
    // The shown record's key and the bar's mode.
    virtual QString IdRS() = 0;
    virtual bool EsNuevo() = 0;
    virtual bool EsEditado() = 0;
    // The window's document type; nullptr when it has none.
    virtual dbaccess::TsrFuente* Fuente() = 0;
    // The subtotal box of that name: false when its text is not a number.
    virtual bool SubTotal(const QString& nombre, Currency& valor) = 0;
    virtual Currency& TotalDocumento() = 0;
    // Title of the window, the module text of permission requests.
    virtual QString Titulo() = 0;

    // --- quotation into sale ---
    // The stock of a product at a workstation ("LOCAL") or over every warehouse; 0 after a
    // failure, which has been told.
    virtual Decimal fExist(const QString& Codigo, const QString& Ambito, int Pto) = 0;
    // The stock at workstation `Pto` of each code, as fExist "LOCAL" gives it, read together;
    // nothing when they cannot be read so (each is then read alone).
    virtual std::optional<QHash<QString, Decimal>> ExistenciasLocales(const QStringList& Codigos, int Pto) {
        (void)Codigos;
        (void)Pto;
        return std::nullopt;
    }
    // The stock reads at workstation `Pto` of the products of the lines the window shows, one a
    // code; empty when they cannot be read so.
    virtual std::vector<LecturaExistencia> ExistenciasMostradas(int Pto) {
        (void)Pto;
        return {};
    }
    // The preferred warehouses of the sales settings, as written ("3", "P", ...).
    virtual QStringList BodegasFacturacion() = 0;
    virtual bool GenerarEnBodegaActiva() = 0;
    // Reads the shown records again.
    virtual void Refrescar() = 0;
    // The key of a new header, of the registry number `registro` already drawn and committed;
    // its registry row goes with the next generated save.
    virtual bool NuevaLlave(const QString& tabla, const QString& tercero, int registro, QString& id) = 0;
    // The window's save of a generated document: its number, the registry row of the key last
    // drawn and every statement of `vSQL` in one transaction. True when it committed.
    virtual bool GuardarGenerado(scripts::cScriptSQL& vSQL, dbaccess::TsrFuente* fuente, int puesto) = 0;

    // --- option panels ---
    // Whether the window shows a record.
    virtual bool HayRegistro() = 0;
    // Sellers bound to the customer master (sales setting).
    virtual bool ClientesVendedores() = 0;
    // Reads the shown document's lines again.
    virtual void Enlazar() = 0;
    // The window's work after a save, on the shown document.
    virtual void DespuesDeGuardar() = 0;
};

// What the window asks of the sales procedures; one object per window.
class VentasDocumento {
public:
    virtual ~VentasDocumento() = default;
    // Loads the customer's credit state; false when it could not be read.
    virtual bool CargarPlanCartera() = 0;
    // The credit check of a save (`Escrituras` receives the term and authorisation statements
    // the save runs in its transaction after the header, `IdDoc` standing for the key) or of
    // the button "Autorizar Crédito" (`Escrituras` nullptr: the routine writes by itself).
    virtual bool ValidarCredito(const QString& IdCotizacion, QString& Mensaje, int& Plazo, bool Forzar,
                                QStringList* Escrituras) = 0;
    virtual bool PuedeAdicionar(Currency NuevoValor) = 0;
    virtual void ActualizarPlan(QString& CODIGO, Currency& Disponible) = 0;
    virtual void CmdAutorizar_Click() = 0;
    // Turns the shown quotation into an "OS", "FV" or "TV" (empty: parameter TDTQ decides).
    virtual bool GenerarDesdeCotizacion(QString& TDE) = 0;
    // What the first sale made from a quotation reads once for the window, read while it opens.
    virtual void PrepararGenerar() {}
    // "Opciones..." of the sales tickets: exclude or include the ticket.
    virtual void cmdOpcionesDES_Click() = 0;
    // The exit orders' buttons: 0 retired re-pricing, 1 re-pricing from a list, 2 seller change.
    virtual void cmdROS_Click(int Index) = 0;
};

using FabricaVentas = std::function<std::unique_ptr<VentasDocumento>(HostVentas& host)>;

// Installs the sales procedures (an empty function removes them).
void InstalarVentas(FabricaVentas fn);
const FabricaVentas& Ventas();

}  // namespace telvar::documents
