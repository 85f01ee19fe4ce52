#pragma once
// "Vincular Clientes", "Vincular Proveedores" and "Vincular Vendedores .." of the third
// parties' panel: the third party shown gets the role of the button's index + 1.
#include "AnfitrionHerramienta.h"

namespace telvar::tools {

class RolesTercero {
public:
    explicit RolesTercero(AnfitrionHerramienta& host) : host_(host) {}
    void Bt9_1_Click(int Index);

private:
    AnfitrionHerramienta& host_;
};

}  // namespace telvar::tools
