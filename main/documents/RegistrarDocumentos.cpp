#include "RegistrarDocumentos.h"

#include "dlgAP.h"

namespace telvar::documents {

void RegistrarVentanasDocumentos() { dlgAP::Registrar(); }

}  // namespace telvar::documents
