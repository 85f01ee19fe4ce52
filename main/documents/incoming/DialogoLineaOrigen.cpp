/*
 * Looks up and saves document lines that are bound to a line of another document. EstaEnLista
 * opens the bound line and leaves its product, price and balance in CodigoArt, PrecioLis and
 * ExisGlo, then passes the row to LeerLineaOrigen for the dialog's own values. Guardar uses that
 * state, so a lookup has to come before a save. The column names, error text and price-list counts
 * come from the Origen record given at construction.
 */
#include "DialogoLineaOrigen.h"

#include "BarraEstado.h"
#include "BotonesStandard.h"
#include "GeneralPRG.h"
#include "TsrFuente.h"
#include "SqlText.h"
#include "ReglasEntradas.h"
#include "TsrADO.h"
#include "TsrAdoBL.h"
#include "VbFormat.h"

#include <QLabel>
#include <QLineEdit>

namespace telvar::documents::incoming {

DialogoLineaOrigen::DialogoLineaOrigen(Clase clase, Origen origen, QWidget* parent)
    : DialogoEntradas(clase, parent), origen_(std::move(origen)) {}

Variant DialogoLineaOrigen::ValorOrigen(const ado::RecordsetPtr& rs, const QString& columna) {
    return TsrAdoBL::ExisteCampoRS(rs, columna) ? (*rs)[columna].Value() : Variant();
}

// CODIGO is the key of the bound line, not a product code. IDENTRADA is empty unless a line is
// being edited.
ado::RecordsetPtr DialogoLineaOrigen::AbrirLinea(const QString& CODIGO) {
    return AbrirLineaOrigen({{QStringLiteral("Nit"), FrmPadre->Botones()->Field(origen_.columnaNit, Variant(QString()))},
                             {QStringLiteral("IDENTRADA"), LineaEditada()},
                             {QStringLiteral("IDVENTA"), Variant(CODIGO)}},
                            origen_.errorApertura, QStringLiteral("IDVENTA"));
}

// The tariff is stored in per cent and divided in the statement, so a PorIva of 19 comes back as
// 0.19.
Decimal DialogoLineaOrigen::TarifaProducto(const QString& codigo) {
    const QString t = FrmPadre->Botones()->EntornoDatos()->ObtenerDato(
        QStringLiteral("SELECT p.IdProd, p.Iva, t.PorIva / 100 AS PorIva FROM productos p JOIN tarifas t ON p.Iva = t.IdTar WHERE p.IdProd = ") +
            ado::sqlLiteral(codigo),
        QString(), QString(), QStringLiteral("PorIVA"), QStringLiteral("'"));
    return items::DecimalDe(Variant(t));
}

bool DialogoLineaOrigen::FijarIVALinea(bool nueva, ReglaTasa regla) {
    const bool manejaIVA = !FUENTE || FUENTE->ManejaIVA();
    if (nueva) {
        // A bound line carries its rate: kept at the field's default it would lose its VAT.
        FijarCampo(QStringLiteral("IVA"), manejaIVA ? Variant(IVA) : Variant(0));
        return true;
    }
    // An edited line keeps its IVA field untouched when the document handles no VAT, whereas a new
    // line gets 0.
    if (!manejaIVA || !TieneCampo(QStringLiteral("IVA"))) return true;
    std::optional<Decimal> guardada;
    if (RsPrimary && TsrAdoBL::ExisteCampoRS(RsPrimary, QStringLiteral("IVA"))) {
        const Variant v = (*RsPrimary)[QStringLiteral("IVA")].Value();
        // A null rate leaves the optional empty, so the rule can tell a line without a rate from
        // one stored at 0.
        if (!v.isNull()) guardada = items::DecimalDe(v);
    }
    const ResultadoTasa t = regla(guardada, IVA);
    if (!t.estado.isEmpty()) GeneralPRG::MensajeEstado(t.estado);
    if (t.cancelada) return false;
    FijarCampo(QStringLiteral("IVA"), Variant(t.tasa));
    return true;
}

bool DialogoLineaOrigen::EstaEnLista(QString& CODIGO, const QString&) {
    ado::RecordsetPtr rs = AbrirLinea(CODIGO);
    if (!rs || rs->isEOF()) return false;
    rs->MoveFirst();
    lblProducto()->setText(ValorOrigen(rs, QStringLiteral("NombreProd")).toText());
    CodigoArt = ValorOrigen(rs, QStringLiteral("codproducto")).toText();
    PrecioLis = items::DineroDe(ValorOrigen(rs, origen_.columnaPrecio));
    BarraEstadoItems()->TextoPanel(2, QStringLiteral("Precio: ") + VbFormat::format(Variant(PrecioLis), QStringLiteral("Currency")));
    ExisGlo = items::DineroDe(ValorOrigen(rs, QStringLiteral("Saldo")));
    // Runs before the recordset is closed and after CodigoArt and ExisGlo are set, because an
    // override may read the row and both members.
    LeerLineaOrigen(rs);
    rs->Close();
    return true;
}

void DialogoLineaOrigen::BuscarLista(bool porCodigo) {
    BuscarLineaOrigen(porCodigo, origen_.columnaNit, origen_.tiposVenta, origen_.columnasCosto);
}

bool DialogoLineaOrigen::Guardar() {
    if (!SecCfg || !FrmPadre) return false;
    if (!items::NumerosTecleados(Campos())) return false;
    LlaveActual();
    // Checked before NumeroLinea, so a refused quantity does not use up a line number.
    if (!LimitarCantidad()) return false;
    if (Agregando) {
        const int n = NumeroLinea();
        if (n < 1) return false;
        FijarCampo(origen_.columnaCodigo, Variant(txtCodigo()->text()));
        FijarCampo(QStringLiteral("CodProducto"), Variant(CodigoArt));
        FijarCampo(QStringLiteral("DocRelacionado"), Llave);
        FijarCampo(QStringLiteral("Orden"), Variant(n));
        LineaGuardada = LlaveLinea(Llave, n);
        FijarCampo(variante.llave, Variant(LineaGuardada));
        if (!FijarIVA(true)) return false;
    } else {
        if (!FijarIVA(false)) return false;
        FijarCampo(origen_.columnaCodigo, Variant(txtCodigo()->text()));
        FijarCampo(QStringLiteral("CodProducto"), Variant(CodigoArt));
    }
    // On failure Agregando and Editando stay as they were, so the dialog is still in the middle of
    // the same line.
    if (!EscribirLinea()) return false;
    SecCfg->GuardarVirtual();
    Agregando = Editando = false;
    // Prices go by CodigoArt because the code box holds the key of the bound line.
    ConfirmarPrecios(CodigoArt, origen_.listasMostradas, origen_.listasEscritas);
    return true;
}

}  // namespace telvar::documents::incoming
