#pragma once
// "Opciones ..." of the clients' panel: the client type, the salesperson and the credit terms
// of the client shown, each group changed only under its own special permission.
#include "AnfitrionHerramienta.h"

namespace telvar::tools {

class OpcionesClientes {
public:
    explicit OpcionesClientes(AnfitrionHerramienta& host) : host_(host) {}
    void OpcClientes_Click();

private:
    AnfitrionHerramienta& host_;
};

}  // namespace telvar::tools
