#pragma once
// Panel 7 over the import-order base `basepedidos`: "Actualizar" refreshes each product's row
// from the import purchases, "GenerarPedidoProv" writes one supplier's 'PP' order and resets
// the rows ordered (together), "Ver Dias de Inventario" shows a product's sales figures and
// "Exportar HTML" the consolidated orders as a page.
#include "AnfitrionHerramienta.h"

namespace telvar::tools {

class PedidosImportacion {
public:
    explicit PedidosImportacion(AnfitrionHerramienta& host) : host_(host) {}
    void cmdActualizarPI_Click();
    void cmdGenerarPP_Click();
    void ChameleonBtn4_Click();
    void ChameleonBtn3_Click();
    // The open orders' quantities per product and packing unit as a page with photos (this
    // panel's button and the main menu's "Pedido consolidado").
    static void ExportarPedidoConsolidado(dbaccess::TsrADO& ed);

private:
    AnfitrionHerramienta& host_;
};

}  // namespace telvar::tools
