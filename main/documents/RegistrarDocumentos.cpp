#include "RegistrarDocumentos.h"

#include "dlgAP.h"
#include "frmDocumentosES.h"

namespace telvar::documents {

void RegistrarVentanasDocumentos() {
    dlgAP::Registrar();
    frmDocumentosES::Registrar();
}

}  // namespace telvar::documents
