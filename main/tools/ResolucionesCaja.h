#pragma once
// "Vincular Resolucion..." and "DesVincular Resol..." of the cash boxes' panel: the numbering
// resolutions of the box's branch linked to the box shown, one per document type.
#include "AnfitrionHerramienta.h"

namespace telvar::tools {

class ResolucionesCaja {
public:
    explicit ResolucionesCaja(AnfitrionHerramienta& host) : host_(host) {}
    void mcbVincularRes_Click();
    void mcbDesVincularRes_Click();

private:
    // Link repair, reload, save-first guard and the variables @CJA, @PTO and @SUC; the box
    // number, or -1 when the tool stops here.
    int Apertura();
    AnfitrionHerramienta& host_;
};

}  // namespace telvar::tools
