#include "VentasVentana.h"

#include "FrmSeriales.h"
#include "dlgSeriales.h"

namespace telvar::sales {

void InstalarVentas() {
    documents::InstalarVentas([](documents::HostVentas& host) -> std::unique_ptr<documents::VentasDocumento> {
        return std::make_unique<VentasVentana>(host);
    });
    // The serial windows: the dialog for the counter viewer's lines, the inquiry from the menu.
    dlgSeriales::Registrar();
    FrmSeriales::Registrar();
}

}  // namespace telvar::sales
