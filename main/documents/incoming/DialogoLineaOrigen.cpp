#include "DialogoLineaOrigen.h"

#include "BarraEstado.h"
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

bool DialogoLineaOrigen::EstaEnLista(QString& CODIGO, const QString&) {
    ado::RecordsetPtr rs = AbrirLineaOrigen(CODIGO, origen_.columnaNit, origen_.errorApertura);
    if (!rs || rs->isEOF()) return false;
    rs->MoveFirst();
    lblProducto()->setText(ValorOrigen(rs, QStringLiteral("NombreProd")).toText());
    CodigoArt = ValorOrigen(rs, QStringLiteral("codproducto")).toText();
    PrecioLis = items::DineroDe(ValorOrigen(rs, QStringLiteral("ValorUnit")));
    BarraEstadoItems()->TextoPanel(2, QStringLiteral("Precio: ") + VbFormat::format(Variant(PrecioLis), QStringLiteral("Currency")));
    ExisGlo = items::DineroDe(ValorOrigen(rs, QStringLiteral("Saldo")));
    LeerLineaOrigen(rs);
    rs->Close();
    return true;
}

void DialogoLineaOrigen::BuscarLista(bool porCodigo) {
    BuscarLineaOrigen(porCodigo, origen_.columnaNit, origen_.tiposVenta, origen_.columnasCosto);
}

bool DialogoLineaOrigen::Guardar() {
    if (!SecCfg || !FrmPadre) return false;
    LlaveActual();
    if (!LimitarCantidad()) return false;
    if (Agregando) {
        const int n = NumeroLinea();
        if (n < 1) return false;
        FijarCampo(QStringLiteral("IdSal"), Variant(txtCodigo()->text()));
        FijarCampo(QStringLiteral("CodProducto"), Variant(CodigoArt));
        FijarCampo(QStringLiteral("DocRelacionado"), Llave);
        FijarCampo(QStringLiteral("Orden"), Variant(n));
        LineaGuardada = LlaveLinea(Llave, n);
        FijarCampo(QStringLiteral("IDENTRADA"), Variant(LineaGuardada));
        if (!FijarIVA(true)) return false;
    } else {
        if (!FijarIVA(false)) return false;
        FijarCampo(QStringLiteral("IdSal"), Variant(txtCodigo()->text()));
        FijarCampo(QStringLiteral("CodProducto"), Variant(CodigoArt));
    }
    if (!EscribirLinea()) return false;
    SecCfg->GuardarVirtual();
    Agregando = Editando = false;
    ConfirmarPrecios(CodigoArt, 3);
    return true;
}

}  // namespace telvar::documents::incoming
