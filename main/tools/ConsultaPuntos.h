#pragma once
// "Consultar puntos..." of panel 11: the loyalty figures of the third party shown, read-only,
// from the first row of the view "07ConsultaPuntos".
#include "AnfitrionHerramienta.h"

namespace telvar::tools {

class ConsultaPuntos {
public:
    explicit ConsultaPuntos(AnfitrionHerramienta& host) : host_(host) {}
    void ChameleonBtn2_Click();

private:
    AnfitrionHerramienta& host_;
};

}  // namespace telvar::tools
