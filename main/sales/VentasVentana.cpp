#include "VentasVentana.h"

#include "FrmSeriales.h"
#include "frmDocEnt.h"
#include "frmVisor.h"
#include "dlgSeriales.h"

namespace telvar::sales {

void InstalarVentas() {
    documents::InstalarVentas([](documents::HostVentas& host) -> std::unique_ptr<documents::VentasDocumento> {
        return std::make_unique<VentasVentana>(host);
    });
    // The serial windows: the dialog for the counter viewer's lines, the inquiry from the menu.
    dlgSeriales::Registrar();
    FrmSeriales::Registrar();
    // The counter windows: the price checker of the menu, the counter sale screen of the forms.
    frmVisor::Registrar();
    frmDocEnt::Registrar();
    frmVentaEL::Registrar();
}

}  // namespace telvar::sales
