#include "cReporte.h"

#include "Secciones.h"
#include "cDocumento.h"

namespace telvar::reportctl {

cReporte::cReporte() = default;
cReporte::~cReporte() = default;

const std::shared_ptr<reportctl::Secciones>& cReporte::Secciones() const {
    if (!secciones_) secciones_ = std::make_shared<reportctl::Secciones>();
    return secciones_;
}

void cReporte::CrearDocumento() { documento_ = std::make_shared<reportctl::cDocumento>(); }

void cReporte::setSecciones(std::shared_ptr<reportctl::Secciones> p) { secciones_ = std::move(p); }

} // namespace telvar::reportctl
