#pragma once
// "Nuevo PV" of the price-list panel (13) and of the import prices' panel (2): one sale-price
// list of the products of the window recalculated from a base list or a cost with a margin or
// a markup; and "Exportar HTML" of panel 13, the products with one list's prices as a page.
#include "AnfitrionHerramienta.h"
#include "Currency.h"

#include <functional>

namespace telvar::tools {

class ListaPrecios {
public:
    enum class Panel { Listas, Importacion };  // panel 13, panel 2

    explicit ListaPrecios(AnfitrionHerramienta& host) : host_(host) {}
    void CmdCalcPV_Click() { Recalcular(Panel::Listas); }
    void cmdRPV_Click() { Recalcular(Panel::Importacion); }
    void ChameleonBtn5_Click();

    // The new price of a base under the method ("VENTA": a margin on the sale price; any other:
    // a markup on the cost), before rounding.
    static Currency Precio(Currency base, double porcentaje, bool sobreVenta);

    // The page writer of the exports, installed by the subsystem that has it.
    using ExportadorHTML = std::function<void(ado::RecordsetPtr rs, const QString& campoLlave, const QString& sufijoFoto,
                                              const QString& definiciones)>;
    static void InstalarExportarHTML(ExportadorHTML exportador);
    // Hands the rows to the installed writer; says so when there is none. Empty definitions:
    // every column of the rows.
    static void ExportarHTML(ado::RecordsetPtr rs, const QString& campoLlave, const QString& sufijoFoto, const QString& definiciones);

private:
    void Recalcular(Panel panel);
    AnfitrionHerramienta& host_;
};

}  // namespace telvar::tools
