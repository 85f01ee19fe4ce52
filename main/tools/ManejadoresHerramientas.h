#pragma once
// The panel tools of the master window, registered at start-up for every master definition:
// each option-panel button is wired to its tool over the window as AnfitrionHerramienta; the
// maintenance tools become the handlers of their main-window menu items.
namespace telvar::tools {

void RegistrarHerramientas();

}  // namespace telvar::tools
