#include "FrmItemsDC.h"

#include "Ask.h"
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

#include <QLabel>
#include <QLineEdit>

namespace telvar::documents::incoming {

FrmItemsDC::FrmItemsDC(QWidget* parent) : DialogoEntradas(Clase::DC, parent) { setObjectName(QStringLiteral("FrmItemsDC")); }

void FrmItemsDC::Registrar() {
    ClassFactory::registerClass<QWidget>(QStringLiteral("FRMITEMSDC"),
                                         []() -> std::unique_ptr<QWidget> { return std::make_unique<FrmItemsDC>(); });
}

bool FrmItemsDC::EstaEnLista(QString& CODIGO, const QString&) {
    ado::RecordsetPtr rs = AbrirLineaOrigen(
        CODIGO, QStringLiteral("CodTercero"),
        QStringLiteral("No se pudo Abrir el DataSet para calcular Existencias Globales << 03ExistenciasGlbVentasCodigo >>"));
    if (!rs || rs->isEOF()) return false;
    rs->MoveFirst();
    const auto hay = [&](const char* c) { return TsrAdoBL::ExisteCampoRS(rs, QString::fromLatin1(c)); };
    const auto val = [&](const char* c) { return hay(c) ? (*rs)[QString::fromLatin1(c)].Value() : Variant(); };
    lblProducto()->setText(val("NombreProd").toText());
    CodigoArt = val("codproducto").toText();
    PrecioLis = items::DineroDe(val("ValorUnit"));
    BarraEstadoItems()->TextoPanel(2, QStringLiteral("Precio: ") + VbFormat::format(Variant(PrecioLis), QStringLiteral("Currency")));
    ExisGlo = items::DineroDe(val("Saldo"));
    IVA = Decimal();
    if (!FUENTE || FUENTE->ManejaIVA()) {
        if (hay("Iva")) {
            IVA = items::DecimalDe(val("Iva"));
        } else {
            const QString t = FrmPadre->Botones()->EntornoDatos()->ObtenerDato(
                QStringLiteral("SELECT p.IdProd, p.Iva, t.PorIva / 100 AS PorIva FROM productos p JOIN tarifas t ON p.Iva = t.IdTar WHERE p.IdProd = ") +
                    ado::sqlLiteral(CodigoArt),
                QString(), QString(), QStringLiteral("PorIVA"), QStringLiteral("'"));
            IVA = items::DecimalDe(Variant(t));
        }
    }
    BarraEstadoItems()->TextoPanel(3, QStringLiteral("Exis. Local: ") + VbFormat::format(Variant(ExisGlo), QStringLiteral("Standard")));
    rs->Close();
    return true;
}

void FrmItemsDC::BuscarLista(bool porCodigo) {
    BuscarLineaOrigen(porCodigo, QStringLiteral("CodTercero"), {QStringLiteral("DC"), QStringLiteral("DE"), QStringLiteral("SR")},
                      {QStringLiteral("Costo"), QStringLiteral("CostoVal")});
}

bool FrmItemsDC::Guardar() {
    if (!SecCfg || !FrmPadre) return false;
    LlaveActual();
    if (TieneCampo(QStringLiteral("Cant"))) {
        const ResultadoLimite r = LimiteDevolucion(items::DineroDe(ValorCampo(QStringLiteral("Cant"))), ExisGlo);
        if (!r.seguir) return false;
        if (r.cantidad) FijarCampo(QStringLiteral("Cant"), Variant(*r.cantidad));
    }
    const bool manejaIVA = !FUENTE || FUENTE->ManejaIVA();
    if (Agregando) {
        const int n = NumeroLinea();
        if (n < 1) return false;
        FijarCampo(QStringLiteral("IdSal"), Variant(txtCodigo()->text()));
        FijarCampo(QStringLiteral("CodProducto"), Variant(CodigoArt));
        FijarCampo(QStringLiteral("DocRelacionado"), Llave);
        FijarCampo(QStringLiteral("Orden"), Variant(n));
        FijarCampo(QStringLiteral("IDENTRADA"), Variant(LlaveLinea(Llave, n)));
        // A returned line carries the sale's rate: kept at the field's default it would return
        // taxed goods without their VAT.
        FijarCampo(QStringLiteral("IVA"), manejaIVA ? Variant(IVA) : Variant(0));
    } else {
        if (manejaIVA && TieneCampo(QStringLiteral("IVA"))) {
            std::optional<Decimal> guardada;
            if (RsPrimary && TsrAdoBL::ExisteCampoRS(RsPrimary, QStringLiteral("IVA"))) {
                const Variant v = (*RsPrimary)[QStringLiteral("IVA")].Value();
                if (!v.isNull()) guardada = items::DecimalDe(v);
            }
            const ResultadoTasa t = TasaDevolucion(guardada, IVA);
            if (!t.estado.isEmpty()) GeneralPRG::MensajeEstado(t.estado);
            if (t.cancelada) return false;
            FijarCampo(QStringLiteral("IVA"), Variant(t.tasa));
        }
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
