#pragma once
// Inventory upkeep of Herramientas > Mantenimiento: a hidden product made active again, and the
// products' last-purchase dates brought up from the entry documents that affect costs; and the
// consolidated order (Herramientas > Exportar > Inventario) as a page with photos.
namespace telvar::dbaccess {
class TsrADO;
}

namespace telvar::tools {

class ActivarProductos {
public:
    explicit ActivarProductos(dbaccess::TsrADO& ed) : ed_(ed) {}
    // "Activar Productos": a level-5 user picks the product in the authorisation dialog.
    void MnuInvenActProd_Click();

private:
    dbaccess::TsrADO& ed_;
};

class ActualizarFechaUC {
public:
    explicit ActualizarFechaUC(dbaccess::TsrADO& ed) : ed_(ed) {}
    // "Actualizar FechaUC": each pending document in its own transaction, in date order; a run
    // that stops leaves the rest pending for the next one.
    void mnuActFechaUC_Click();

private:
    dbaccess::TsrADO& ed_;
};

class PedidoConsolidado {
public:
    explicit PedidoConsolidado(dbaccess::TsrADO& ed) : ed_(ed) {}
    // "Pedido consolidado": the open orders' quantities per product and packing unit.
    void MnuExportarPedidoConso_Click();

private:
    dbaccess::TsrADO& ed_;
};

}  // namespace telvar::tools
