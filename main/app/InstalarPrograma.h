#pragma once
// Step 2 of the program's start-up checklist: the libraries' windows registered by name, the
// dialogs and hooks they install and the posting of a saved document. The program calls it
// once after installing the question seam; the tests that walk the program's menus call it too.

namespace telvar::app {

void InstalarVentanasPrograma();

// Qt's own texts (file dialogs, standard buttons, print dialogs) in Spanish, from the Qt
// translations installed on the system; false when they are not there.
bool CargarTraduccionesQt();

}  // namespace telvar::app
