#pragma once
// The sales procedures of one document window, as the window's hook hands them out.
#include "Credito.h"
#include "GenerarVenta.h"
#include "OpcionesVenta.h"
#include "Ventas.h"

namespace telvar::sales {

class VentasVentana : public documents::VentasDocumento {
public:
    explicit VentasVentana(documents::HostVentas& host) : credito_(host), generar_(host, credito_), opciones_(host) {}

    bool CargarPlanCartera() override { return credito_.CargarPlanCartera(); }
    bool ValidarCredito(const QString& IdCotizacion, QString& Mensaje, int& Plazo, bool Forzar,
                        QStringList* Escrituras) override {
        return credito_.ValidarCredito(IdCotizacion, Mensaje, Plazo, Forzar, Escrituras);
    }
    bool PuedeAdicionar(Currency NuevoValor) override { return credito_.PuedeAdicionar(NuevoValor); }
    void ActualizarPlan(QString& CODIGO, Currency& Disponible) override { credito_.ActualizarPlan(CODIGO, Disponible); }
    void CmdAutorizar_Click() override { credito_.CmdAutorizar_Click(); }
    bool GenerarDesdeCotizacion(QString& TDE) override { return generar_.GenerarDesdeCotizacion(TDE); }
    void PrepararGenerar() override { generar_.Preparar(); }
    void cmdOpcionesDES_Click() override { opciones_.cmdOpcionesDES_Click(); }
    void cmdROS_Click(int Index) override { opciones_.cmdROS_Click(Index); }

    Credito& CreditoDoc() { return credito_; }
    GenerarVenta& Generador() { return generar_; }

private:
    Credito credito_;
    GenerarVenta generar_;
    OpcionesVenta opciones_;
};

// Installs the sales procedures into the document window and registers the serial windows
// (start-up step 2).
void InstalarVentas();

}  // namespace telvar::sales
