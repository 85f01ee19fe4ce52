#pragma once
// "Importar..." of the purchases' panel: the item lines of the purchase shown come in from the
// workbook sheet named after the document (type and number), whose first used row names the
// item fields; every row is one line, all in one transaction. Its third answer turns the button
// into "Facturar...", the invoicing of the purchase by customer mark.
#include <QString>

namespace telvar::documents::imports {

class AnfitrionDocumento;

class ImportarItems {
public:
    explicit ImportarItems(AnfitrionDocumento& host) : host_(host) {}
    // Dispatch on the button's caption.
    void cmdImpFC_Click();
    void ImportarItemsExcel();
    void FacturarPorMarcaCliente();

private:
    AnfitrionDocumento& host_;
};

}  // namespace telvar::documents::imports
