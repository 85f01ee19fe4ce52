#include "Seguridad.h"

#include "Autorizacion.h"

namespace telvar::security {

void InstalarSeguridad() { InstalarAutorizacion(); }

}  // namespace telvar::security
