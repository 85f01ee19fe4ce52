#pragma once
// Registers the document windows with the class factory ("DLGAP", "FRMDOCUMENTOES"); the
// program calls it once at start-up.
namespace telvar::documents {
void RegistrarVentanasDocumentos();
}
