/*
 * Calls the static Registrar of each document window in turn, then makes two further
 * installations: one on DialogoCajas, and one that hands cSincro a pointer to
 * Costeo::PonderarIntercambio.
 */
#include "RegistrarDocumentos.h"

#include "Costeo.h"
#include "cSincro.h"
#include "dlgAP.h"
#include "frmDocumentosES.h"
#include "incoming/FrmItemsDC.h"
#include "incoming/FrmItemsDE.h"
#include "incoming/FrmItemsEB.h"
#include "items/FrmItemsCT.h"
#include "items/FrmItemsFV.h"
#include "outgoing/FrmItemsCC.h"
#include "outgoing/FrmItemsMI.h"
#include "outgoing/FrmItemsFVC.h"
#include "outgoing/FrmItemsPC.h"
#include "outgoing/FrmItemsTS.h"

namespace telvar::documents {

// A window left out of this list does not get its Registrar called from here, so a new document
// window needs its own line.
void RegistrarVentanasDocumentos() {
    dlgAP::Registrar();
    frmDocumentosES::Registrar();
    items::FrmItemsFV::Registrar();
    items::FrmItemsCT::Registrar();
    items::FrmItemsDS::Registrar();
    incoming::FrmItemsDE::Registrar();
    incoming::FrmItemsDC::Registrar();
    incoming::FrmItemsEB::Registrar();
    outgoing::FrmItemsCC::Registrar();
    outgoing::FrmItemsTS::Registrar();
    outgoing::FrmItemsMI::Registrar();
    outgoing::FrmItemsIMP::Registrar();
    outgoing::FrmItemsPC::Registrar();
    outgoing::FrmItemsFVC::Registrar();
    // Costeo's function is only passed by address here; nothing is weighed at this point.
    outgoing::DialogoCajas::InstalarVentanaClave();
    // The exchange with a branch weighs the average cost again over both ends' purchases.
    sync::cSincro::InstalarReponderar(&Costeo::PonderarIntercambio);
}

}  // namespace telvar::documents
