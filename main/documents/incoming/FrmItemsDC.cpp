/*
 * Supplies the customer-return side of a bound line: where its VAT rate comes from, how its
 * quantity is limited and which status panel shows the balance. The base class calls
 * LeerLineaOrigen during the lookup, and the IVA and ExisGlo in place then are what the checks in
 * its save work with.
 */
#include "FrmItemsDC.h"

#include "BarraEstado.h"
#include "BotonesStandard.h"
#include "ClassFactory.h"
#include "GeneralPRG.h"
#include "ReglasEntradas.h"
#include "SqlText.h"
#include "TsrADO.h"
#include "TsrAdoBL.h"
#include "TsrFuente.h"
#include "VbFormat.h"

namespace telvar::documents::incoming {

// The members of Origen left out here keep their defaults: key column IdSal, price column
// ValorUnit, and three price lists both offered and written.
FrmItemsDC::FrmItemsDC(QWidget* parent)
    : DialogoLineaOrigen(Clase::DC,
                         {QStringLiteral("CodTercero"),
                          QStringLiteral("No se pudo Abrir el DataSet para calcular Existencias Globales << 03ExistenciasGlbVentasCodigo >>"),
                          {QStringLiteral("DC"), QStringLiteral("DE"), QStringLiteral("SR")},
                          {QStringLiteral("Costo"), QStringLiteral("CostoVal")}},
                         parent) {
    setObjectName(QStringLiteral("FrmItemsDC"));
}

void FrmItemsDC::Registrar() {
    ClassFactory::registerClass<QWidget>(QStringLiteral("FRMITEMSDC"),
                                         []() -> std::unique_ptr<QWidget> { return std::make_unique<FrmItemsDC>(); });
}

void FrmItemsDC::LeerLineaOrigen(const ado::RecordsetPtr& rs) {
    IVA = Decimal();
    if (!FUENTE || FUENTE->ManejaIVA()) {
        if (TsrAdoBL::ExisteCampoRS(rs, QStringLiteral("Iva"))) {
            IVA = items::DecimalDe(ValorOrigen(rs, QStringLiteral("Iva")));
        } else {
            // Without an Iva column in the view, the rate is read from the product's current
            // tariff.
            IVA = TarifaProducto(CodigoArt);
        }
    }
    BarraEstadoItems()->TextoPanel(3, QStringLiteral("Exis. Local: ") + VbFormat::format(Variant(ExisGlo), QStringLiteral("Standard")));
}

bool FrmItemsDC::LimitarCantidad() {
    if (!TieneCampo(QStringLiteral("Cant"))) return true;
    const ResultadoLimite r = LimiteDevolucion(items::DineroDe(ValorCampo(QStringLiteral("Cant"))), ExisGlo);
    if (!r.seguir) return false;
    // The rule may return a replacement quantity; without one the typed quantity stands.
    if (r.cantidad) FijarCampo(QStringLiteral("Cant"), Variant(*r.cantidad));
    return true;
}

bool FrmItemsDC::FijarIVA(bool nueva) { return FijarIVALinea(nueva, TasaDevolucion); }

}  // namespace telvar::documents::incoming
