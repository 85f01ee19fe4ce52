#pragma once
// The program calls this once at start: the named views then ask missing parameters in the
// parameter dialog, and the filter dialog regenerates a form's view through the view catalogue.

namespace telvar::dataforms {

void InstalarDialogosDatos();

}  // namespace telvar::dataforms
