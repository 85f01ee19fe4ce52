#pragma once
// The import and exchange tools of the document window's option panels, registered at start-up
// by the names of their buttons.
namespace telvar::documents::imports {

void RegistrarManejadoresImportacion();

}  // namespace telvar::documents::imports
