#pragma once
// Costing of a purchase's pending lines: the weighted average of the product's cost before the
// purchase (weighted by the stock on hand) with the purchase's own unit cost, or, in cost
// setting, the purchase's unit values alone. Preparation (cost rows, VAT rates, freight split,
// line cost columns) stays whatever happens later; the costs and the lines' marks are written
// all or nothing once every pending line was handled.
// Money is exact: each weighted value is computed in decimal and rounded once, half to even,
// to four decimals.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "Currency.h"
#include "Variant.h"

namespace telvar::dbaccess {
class TsrADO;
}

namespace telvar::documents {

// What the costing reads of its window and session.
struct HostCosteo {
    dbaccess::TsrADO* ED = nullptr;                                           // the window's connection
    QString IdRS;                                                             // the purchase's key
    std::function<Variant(const QString& campo, const Variant& def)> Field;   // columns of the header
    QString TipoDoc;                                                          // document type code
    bool ManejaIVA = false;
    QString MesSesion;       // working month code (YYMM)
    QString Regimen;         // company's tax regime, upper case
    QString TipoEmpresa;     // company type, upper case
    bool Depuracion = false; // no error trap
    QString Caption;         // the window's caption (permission dialog)
    // Shows a recomputed freight in the header's "Flete" field (cubic or manual freight).
    std::function<void(Currency)> MostrarFlete;
    // The caller has already asked the user: the costing does not ask again.
    bool Confirmado = false;
};

class Costeo {
public:
    explicit Costeo(HostCosteo host) : h_(std::move(host)) {}

    // Weighted-average costing of the purchase's pending lines. ORIGEN_COMPRA "IMP" marks an
    // imported purchase. True when there was no pending line or every one was handled and
    // committed.
    bool PonderarCostos(QString& IdDoc, const QString& ORIGEN_COMPRA);
    // Cost setting: the purchase's own unit values become the products' costs, whatever the
    // stock and previous cost; guarded by the special permission "02_035".
    bool EstablecerCostos(QString& IdDoc, const QString& ORIGEN_COMPRA);
    // Takes the purchase's costed lines out of their products' weighted average (an annulled
    // purchase's came out with its annulment) and marks every line as not costed again, so that
    // costing it anew weighs it once. In the caller's transaction, or in its own.
    bool RevertirCosteo(const QString& IdDoc);
    // The "Revertir Costeo" button: permission "02_030", the marks in one transaction, and the
    // box that tells how it ended.
    bool RevertirCosteoAutorizado(const QString& IdDoc);

    // The weighted value of one cost component: (anterior × E + compra × C) ÷ (E + C), rounded
    // once to four decimals, half to even.
    static Currency Ponderar(Currency anterior, const Decimal& E, Currency compra, const Decimal& C);

    // A product's cost components per unit: base, tax that is cost, freight, financial discount.
    struct Componentes {
        Currency base, impuesto, gasto, desc;
        Currency Valor() const { return base + impuesto + gasto - desc; }
    };
    // One costed receipt weighed into the cost before it: each component by Ponderar, the stock
    // E below zero weighing as none (the receipt's own values).
    static Componentes Ponderar(const Componentes& antes, Decimal E, const Componentes& compra, const Decimal& C);
    // The statement that gives product `producto` those components (CostoVAL and CostoPP their
    // value), with `extra` (", Sinc = 'Z'" ...) after them.
    static QString SentenciaCostos(const QString& producto, const Componentes& c, const QString& extra = QString());

    // The master's average cost after an exchange with a branch (cSincro): every product with a
    // costed receipt among the documents either end had pending (`sincro_documentos`) is weighed
    // again from the cost before the first of them, over the receipts of both ends in the order
    // of their dates (on one date the master's first, then each end's costing order), each
    // against the stock it weighed at its own end plus the other end's movements before it that
    // it had not received when it was costed. Writes the master's cost rows in one
    // transaction; the products written, or nullopt (with `error`) when the master refused.
    // With `empresa` (a company of several branches) the average is the company's instead:
    // every product the notes name is weighed again over all the receipts the master holds,
    // from the year's first (from the cost before it), in date order (on one date the other
    // movements first, then by document key), each against the company's stock then: the
    // months before the product's first movement as `existencias` count them, then every
    // movement by its date. Only the rows whose values change are written; every product
    // weighed is returned, so the node of the run takes them all.
    static std::optional<QStringList> PonderarIntercambio(dbaccess::TsrADO& ed, bool empresa, QString& error);

    // Takes the costed lines of purchase `IdDoc` out of their products' weighted average
    // (`anulado`) or puts them back: from the cost each product had before the purchase's first
    // line, the later costed receipts are weighed again in the order they were costed, those of
    // the purchase's month or later over the units they weighed less (or plus) the purchase's, a
    // line that did not average taking its own values again, the units of the purchase's lines
    // the costing ignored taken out (or put back) as well; annulled receipts only keep what
    // they would weigh against. The product's cost row takes the result, and an imported
    // product's foreign cost and expense theirs, from the backup the purchase's run kept of them.
    // Writes in the caller's transaction; false when a statement fails.
    static bool Repromediar(dbaccess::TsrADO& ed, const QString& IdDoc, bool anulado);

    // A return to the supplier takes the value it returns out of its products' weighted average
    // (`sacar`) or puts it back: each product's cost, over the company's stock without the
    // return, less (or plus) the returned units at the return's own value, the base net of the
    // line discount and its VAT (with the base in the SIMPLIFICADO regime); freight and
    // financial discount stay as they are per unit. `pendientes`: the lines not yet weighed,
    // which are then marked as weighed; otherwise those already marked (an annulment and its
    // reversal). A product whose stock the return would leave empty, or whose cost would fall
    // to zero or below, keeps its cost. Writes in the caller's transaction when one is open;
    // false when a statement fails.
    static bool Devolver(dbaccess::TsrADO& ed, const QString& IdDoc, bool sacar, bool pendientes);

private:
    bool Ejecutar(QString& IdDoc, const QString& ORIGEN_COMPRA, bool establecer);

    HostCosteo h_;
};

}  // namespace telvar::documents
