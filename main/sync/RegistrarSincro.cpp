/*
 * Gathers the registration of the two synchronisation windows and the installation of the download
 * and definition-refresh handlers behind one call.
 */
#include "RegistrarSincro.h"

#include "Descargas.h"
#include "FrmSincronizar.h"
#include "RefrescoDefiniciones.h"
#include "dlgSincro.h"

namespace telvar::sync {

void RegistrarVentanasSincro() {
    FrmSincronizar::Registrar();
    dlgSincro::Registrar();
    InstalarDescargas();
    InstalarRefrescoDefiniciones();
}

}  // namespace telvar::sync
