#include "RegistrarDocumentos.h"

#include "dlgAP.h"
#include "frmDocumentosES.h"
#include "incoming/FrmItemsDC.h"
#include "incoming/FrmItemsDE.h"
#include "incoming/FrmItemsEB.h"
#include "items/FrmItemsCT.h"
#include "items/FrmItemsFV.h"

namespace telvar::documents {

void RegistrarVentanasDocumentos() {
    dlgAP::Registrar();
    frmDocumentosES::Registrar();
    items::FrmItemsFV::Registrar();
    items::FrmItemsCT::Registrar();
    items::FrmItemsDS::Registrar();
    incoming::FrmItemsDE::Registrar();
    incoming::FrmItemsDC::Registrar();
    incoming::FrmItemsEB::Registrar();
}

}  // namespace telvar::documents
