#pragma once
// The exit documents' option buttons that change a stored document outside the edit cycle:
// a ticket excluded from (or included again in) the points export, an exit order re-priced from
// a price list with a margin, and a document's seller changed; each under its permission.
#include <QString>

#include "Ventas.h"

namespace telvar::sales {

class OpcionesVenta {
public:
    explicit OpcionesVenta(documents::HostVentas& host) : host_(host) {}

    void cmdOpcionesDES_Click();
    void cmdROS_Click(int Index);

private:
    void Reliquidar();
    void CambiarVendedor();

    documents::HostVentas& host_;
};

}  // namespace telvar::sales
