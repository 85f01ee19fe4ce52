#pragma once
// "Eliminar / Ocultar" of the product catalogue's panel: a product without stock or real
// movements goes with the rows quotations, counts and count adjustments left, in one
// transaction; one with movements may be hidden instead.
#include "AnfitrionHerramienta.h"

namespace telvar::tools {

class EliminarArticulo {
public:
    explicit EliminarArticulo(AnfitrionHerramienta& host) : host_(host) {}
    void cmdEliminarArt_Click();

private:
    // Offers to hide the product that cannot go, after the reason (`motivo`) it cannot.
    void Ocultar(const QString& codigo, const QString& motivo);
    AnfitrionHerramienta& host_;
};

}  // namespace telvar::tools
