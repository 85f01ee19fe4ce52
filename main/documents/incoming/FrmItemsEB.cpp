#include "FrmItemsEB.h"

#include "BarraEstado.h"
#include "ClassFactory.h"
#include "ReglasEntradas.h"
#include "TsrADO.h"
#include "TsrAdoBL.h"
#include "TsrFuente.h"
#include "VbFormat.h"

#include <QLabel>
#include <QLineEdit>

namespace telvar::documents::incoming {

FrmItemsEB::FrmItemsEB(QWidget* parent) : DialogoEntradas(Clase::EB, parent) { setObjectName(QStringLiteral("FrmItemsEB")); }

void FrmItemsEB::Registrar() {
    ClassFactory::registerClass<QWidget>(QStringLiteral("FRMITEMSEB"),
                                         []() -> std::unique_ptr<QWidget> { return std::make_unique<FrmItemsEB>(); });
}

bool FrmItemsEB::EstaEnLista(QString& CODIGO, const QString&) {
    if (CODIGO.trimmed().isEmpty()) return false;
    ado::RecordsetPtr rs = AbrirLineaOrigen(CODIGO, QStringLiteral("Proveedor"), QString());
    if (!rs || rs->isEOF()) return false;
    rs->MoveFirst();
    const auto hay = [&](const char* c) { return TsrAdoBL::ExisteCampoRS(rs, QString::fromLatin1(c)); };
    const auto val = [&](const char* c) { return hay(c) ? (*rs)[QString::fromLatin1(c)].Value() : Variant(); };
    const auto cantidad = [&](const char* c) {
        const Variant v = val(c);
        return v.isNull() || v.isEmpty() ? QString() : VbFormat::format(Variant(items::DineroDe(v)), QStringLiteral("Standard"));
    };
    lblProducto()->setText(val("NombreProd").toText());
    CodigoArt = val("codproducto").toText();
    PrecioLis = items::DineroDe(val("ValorUnit"));
    BarraEstadoItems()->TextoPanel(2, QStringLiteral("Precio: ") + VbFormat::format(Variant(PrecioLis), QStringLiteral("Currency")));
    ExisGlo = items::DineroDe(val("Saldo"));
    BarraEstadoItems()->TextoPanel(3, QStringLiteral("Pedido: ") + cantidad("CantPed"));
    BarraEstadoItems()->TextoPanel(4, QStringLiteral("Facturado: ") + cantidad("CantFac"));
    rs->Close();
    return true;
}

void FrmItemsEB::BuscarLista(bool porCodigo) {
    BuscarLineaOrigen(porCodigo, QStringLiteral("Proveedor"), {QStringLiteral("DC"), QStringLiteral("DE")},
                      {QStringLiteral("Costo"), QStringLiteral("CostoVal"), QStringLiteral("ValorUnit")});
}

bool FrmItemsEB::Guardar() {
    if (!SecCfg || !FrmPadre) return false;
    LlaveActual();
    if (TieneCampo(QStringLiteral("CantCajas"))) {
        // An emptied or unreadable box is an error: the line is not saved.
        const Currency cajas = ValorCampo(QStringLiteral("CantCajas")).cCur();
        const ResultadoLimite r = LimiteCajas(cajas, ExisGlo);
        if (!r.seguir) {
            FijarCampo(QStringLiteral("CantCajas"), Variant(*r.cantidad));
            return false;
        }
    }
    if (Agregando) {
        const int n = NumeroLinea();
        if (n < 1) return false;
        FijarCampo(QStringLiteral("IdSal"), Variant(txtCodigo()->text()));
        FijarCampo(QStringLiteral("CodProducto"), Variant(CodigoArt));
        FijarCampo(QStringLiteral("DocRelacionado"), Llave);
        FijarCampo(QStringLiteral("Orden"), Variant(n));
        FijarCampo(QStringLiteral("IDENTRADA"), Variant(LlaveLinea(Llave, n)));
        if (FUENTE && !FUENTE->ManejaIVA()) FijarCampo(QStringLiteral("IVA"), Variant(0));
    } else {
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
