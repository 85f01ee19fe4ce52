#include "VentasVentana.h"

namespace telvar::sales {

void InstalarVentas() {
    documents::InstalarVentas([](documents::HostVentas& host) -> std::unique_ptr<documents::VentasDocumento> {
        return std::make_unique<VentasVentana>(host);
    });
}

}  // namespace telvar::sales
