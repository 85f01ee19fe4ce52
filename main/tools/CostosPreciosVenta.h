#pragma once
// "Costo/PreciosVenta" of the product catalogue's panel: the costs and the five sale prices
// of the product shown, edited in one parameter dialog under four special permissions and
// written with one price-history row in one transaction.
#include "AnfitrionHerramienta.h"

namespace telvar::tools {

class CostosPreciosVenta {
public:
    explicit CostosPreciosVenta(AnfitrionHerramienta& host) : host_(host) {}
    void OpcArtPV_Click();

private:
    AnfitrionHerramienta& host_;
};

}  // namespace telvar::tools
