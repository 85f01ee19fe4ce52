/*
 * Gathers the registrations of this area, so that start-up needs to know one function only.
 */
#include "RegistrarEsquema.h"

#include "CierreAnio.h"
#include "FrmRTF.h"
#include "dlgActualizar.h"
#include "frmSoporte.h"

namespace telvar::schema {

void RegistrarVentanasEsquema() {
    FrmRTF::Registrar();
    frmSoporte::Registrar();
    dlgActualizar::Registrar();
    InstalarMenusCopia();
}

}  // namespace telvar::schema
