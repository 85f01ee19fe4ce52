#pragma once
// "Convertir UndCom" of the product catalogue's panel: a product sold in packs becomes a
// product counted in pieces, every stored quantity multiplied and its costs and first two
// prices divided by the pieces of its commercial unit, in one transaction.
#include "AnfitrionHerramienta.h"

namespace telvar::tools {

class ConvertirUnidades {
public:
    explicit ConvertirUnidades(AnfitrionHerramienta& host) : host_(host) {}
    void cmdConvertirUnd_Click();

private:
    AnfitrionHerramienta& host_;
};

}  // namespace telvar::tools
