#pragma once
// The maintenance tools of the main window's menus (Herramientas > Mantenimiento, Sistema, Test),
// installed at start-up as the handlers of their menu items.
namespace telvar::tools {

void InstalarMenusMantenimiento();

}  // namespace telvar::tools
