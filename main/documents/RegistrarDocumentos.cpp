#include "RegistrarDocumentos.h"

#include "dlgAP.h"
#include "frmDocumentosES.h"
#include "items/FrmItemsCT.h"
#include "items/FrmItemsFV.h"

namespace telvar::documents {

void RegistrarVentanasDocumentos() {
    dlgAP::Registrar();
    frmDocumentosES::Registrar();
    items::FrmItemsFV::Registrar();
    items::FrmItemsCT::Registrar();
    items::FrmItemsDS::Registrar();
}

}  // namespace telvar::documents
