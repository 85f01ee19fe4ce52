/*
 * Chains three registration calls so that start-up has a single entry point for security.
 */
#include "Seguridad.h"

#include "Autorizacion.h"
#include "DlgPassword.h"
#include "frmUsuarios.h"

namespace telvar::security {

void InstalarSeguridad() {
    InstalarAutorizacion();
    frmUsuarios::Registrar();
    DlgPassword::Registrar();
}

}  // namespace telvar::security
