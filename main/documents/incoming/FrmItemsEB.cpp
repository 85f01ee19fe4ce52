/*
 * Supplies the variation points of a source-line dialog for receiving goods against an order. The
 * constructor passes the base its column and document-type settings, and the overrides show the
 * source row's ordered and invoiced quantities, hold the boxes against ExisGlo and zero the VAT
 * rate of certain new lines.
 */
#include "FrmItemsEB.h"

#include "BarraEstado.h"
#include "ClassFactory.h"
#include "ReglasEntradas.h"
#include "TsrADO.h"
#include "TsrFuente.h"
#include "VbFormat.h"

namespace telvar::documents::incoming {

FrmItemsEB::FrmItemsEB(QWidget* parent)
    : DialogoLineaOrigen(Clase::EB,
                         {QStringLiteral("Proveedor"),
                          QString(),
                          {QStringLiteral("DC"), QStringLiteral("DE")},
                          {QStringLiteral("Costo"), QStringLiteral("CostoVal"), QStringLiteral("ValorUnit")}},
                         parent) {
    setObjectName(QStringLiteral("FrmItemsEB"));
}

void FrmItemsEB::Registrar() {
    ClassFactory::registerClass<QWidget>(QStringLiteral("FRMITEMSEB"),
                                         []() -> std::unique_ptr<QWidget> { return std::make_unique<FrmItemsEB>(); });
}

bool FrmItemsEB::EstaEnLista(QString& CODIGO, const QString& QueryTEXT) {
    if (CODIGO.trimmed().isEmpty()) return false;
    return DialogoLineaOrigen::EstaEnLista(CODIGO, QueryTEXT);
}

void FrmItemsEB::LeerLineaOrigen(const ado::RecordsetPtr& rs) {
    const auto cantidad = [&](const QString& c) {
        // A null or empty quantity leaves the label with no number, so it is not mistaken for a
        // real zero.
        const Variant v = ValorOrigen(rs, c);
        return v.isNull() || v.isEmpty() ? QString() : VbFormat::format(Variant(items::DineroDe(v)), QStringLiteral("Standard"));
    };
    BarraEstadoItems()->TextoPanel(3, QStringLiteral("Pedido: ") + cantidad(QStringLiteral("CantPed")));
    BarraEstadoItems()->TextoPanel(4, QStringLiteral("Facturado: ") + cantidad(QStringLiteral("CantFac")));
}

bool FrmItemsEB::LimitarCantidad() {
    if (!TieneCampo(QStringLiteral("CantCajas"))) return true;
    // An emptied or unreadable box is an error: the line is not saved.
    const Currency cajas = ValorCampo(QStringLiteral("CantCajas")).cCur();
    // With a balance of 10 and 12 boxes typed, Yes keeps 12 and goes on; No writes 10 in the field
    // and returns false, so the user saves again. LimiteCajas fills cantidad whenever seguir is
    // false, which the dereference below relies on.
    const ResultadoLimite r = LimiteCajas(cajas, ExisGlo);
    if (r.seguir) return true;
    FijarCampo(QStringLiteral("CantCajas"), Variant(*r.cantidad));
    return false;
}

bool FrmItemsEB::FijarIVA(bool nueva) {
    // An edited line keeps its rate here; just new lines are zeroed.
    if (nueva && FUENTE && !FUENTE->ManejaIVA()) FijarCampo(QStringLiteral("IVA"), Variant(0));
    return true;
}

}  // namespace telvar::documents::incoming
