#pragma once
// The import and exchange tools of the document window's option panels, registered at start-up
// by the names of their buttons.
namespace telvar::forms {
class VentanaDatos;
}

namespace telvar::documents::imports {

void RegistrarManejadoresImportacion();
// "Sincronizar" of the quotation-number frame: the listed tables from the window's second database.
void SincronizarSegundaBD(forms::VentanaDatos& v);

}  // namespace telvar::documents::imports
