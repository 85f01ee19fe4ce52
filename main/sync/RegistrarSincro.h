#pragma once
// The windows of branch synchronisation, created by name from the main window's menus.

namespace telvar::sync {

void RegistrarVentanasSincro();

}  // namespace telvar::sync
