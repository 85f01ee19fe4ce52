#pragma once
// "Importar..." of the purchases' panel: the item lines of the purchase shown come in from the
// workbook sheet named after the document (type and number), whose first used row names the
// item fields; every row is one line, all in one transaction. Its third answer turns the button
// into "Facturar...", the invoicing of the purchase by customer mark.
#include <QList>
#include <QString>
#include <functional>

#include "StepRunner.h"
#include "Variant.h"

namespace telvar::documents::imports {

class AnfitrionDocumento;

class ImportarItems {
public:
    explicit ImportarItems(AnfitrionDocumento& host) : host_(host) {}
    // Dispatch on the button's caption.
    void cmdImpFC_Click();
    void ImportarItemsExcel();
    // Sales invoices "FV" of the purchase's lines per customer mark and VAT rate, numbered from a
    // typed number, each invoice in one transaction.
    void FacturarPorMarcaCliente();

    // One line of the purchase to invoice.
    struct LineaMarca {
        Variant marca;  // as the line holds it; grouped trimmed
        int iva = 0;
        QString producto;
        double cant = 0, precio = 0, porIva = 1;
    };
    struct Factura {
        int numero = 0;
        QString marca, cliente;  // no customer: the number goes unused
        QList<LineaMarca> lineas;
    };
    static constexpr int kLineasFactura = 32;
    static constexpr long long kTopeFactura = 25000000;
    // The invoices the lines make, numbered from `primerNumero`: a new one at each change of
    // mark or rate, after 32 lines, or once the running total has passed the limit.
    static QList<Factura> Agrupar(const QList<LineaMarca>& lineas, const std::function<QString(const QString&)>& clienteDe,
                                  int primerNumero);

    // The import's trap: error 3077 is told with its own text, the dialog's cancel ends quietly.
    static StepRunner::Reaction ReaccionError(const StepRunner::StepError& e);

private:
    AnfitrionDocumento& host_;
};

}  // namespace telvar::documents::imports
