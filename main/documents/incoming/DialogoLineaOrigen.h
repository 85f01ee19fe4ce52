#pragma once
// The dialogs whose lines are bound to another line: customer returns (FrmItemsDC, bound to a
// sold line), entries against an order (FrmItemsEB, bound to an order line) and container sales
// (FrmItemsFVC, bound to a staged container row). The lookup of that line, the search, the
// line's keys and the save's closing steps are the same; each dialog adds its quantity limit,
// its VAT and its status panels.
#include "DialogoEntradas.h"
#include "ReglasEntradas.h"

namespace telvar::documents::incoming {

class DialogoLineaOrigen : public DialogoEntradas {
    Q_OBJECT
public:
    bool EstaEnLista(QString& CODIGO, const QString& QueryTEXT = QString()) override;
    void BuscarLista(bool porCodigo) override;

protected:
    // What tells one bound dialog from the other.
    struct Origen {
        QString columnaNit;        // the header's third-party column ("CodTercero", "Proveedor")
        QString errorApertura;     // told when the line's view cannot be opened ("" the default text)
        QStringList tiposVenta;    // document types priced from "ValorUnit"
        QStringList columnasCosto; // the cost columns of the other types
        QString columnaCodigo = QStringLiteral("IdSal");      // the line's column of the bound key
        QString columnaPrecio = QStringLiteral("ValorUnit");  // the bound line's list price
        int listasEscritas = 3;    // sale prices offered after a purchase line (as many written)
        int listasMostradas = 3;
    };
    DialogoLineaOrigen(Clase clase, Origen origen, QWidget* parent);

    void RefrescarLinea(const QString&) override { ActualizarTotal(); }
    // The dialog's own values of the bound line `rs` (on its row): VAT, status panels 3 and 4.
    virtual void LeerLineaOrigen(const ado::RecordsetPtr& rs) = 0;
    // The quantity checked against the bound line's balance: false refuses the save.
    virtual bool LimitarCantidad() = 0;
    // The line's VAT on a new (`nueva`) or edited line: false refuses the save.
    virtual bool FijarIVA(bool nueva) = 0;
    // A value of the bound line, empty when its view has no such column.
    static Variant ValorOrigen(const ado::RecordsetPtr& rs, const QString& columna);
    // The bound line `CODIGO` opened through the dialog's lookup view.
    virtual ado::RecordsetPtr AbrirLinea(const QString& CODIGO);
    // The VAT rate of product `codigo` as a fraction, read on the host's connection.
    Decimal TarifaProducto(const QString& codigo);
    // The "IVA" field of a new line: the bound line's rate `IVA` where the document handles VAT,
    // else 0. Of an edited line, where the document handles VAT and the section has the field:
    // `regla` over the stored rate (empty when null) and `IVA`; false when it was cancelled.
    using ReglaTasa = ResultadoTasa (*)(const std::optional<Decimal>&, const Decimal&);
    bool FijarIVALinea(bool nueva, ReglaTasa regla);
    bool Guardar() override;

private:

    Origen origen_;
};

}  // namespace telvar::documents::incoming
