/*
 * Drives the dialog that looks up, shows, edits and saves one order line at a time. Box 1 is the
 * quantity, box 2 the unit value, box 3 the units per pack and box 8 their product. EstaEnLista
 * fills in the product's data and PrecioLis, which the focus handler then proposes as the unit
 * value, while the change handler keeps the subtotal current. RsPrimary holds the row on show, and
 * Agregando decides whether Guardar inserts a new line or updates that row.
 */
#include "FrmItemsPC.h"

#include "Ask.h"
#include "BotonesStandard.h"
#include "ClassFactory.h"
#include "Espera.h"
#include "items/LineasSalida.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "TsrADO.h"
#include "TsrAdoBL.h"
#include "VbError.h"
#include "frmDocumentosES.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace telvar::documents::outgoing {

namespace {

// The format each box takes when the focus leaves it.
QString FormatoSalida(int Index) {
    // For a box without a format the result is empty, which tells txtCampo_LostFocus to leave its
    // text alone; boxes 4 to 7 fall in that group.
    if (Index >= 1 && Index <= 3) return QStringLiteral("Standard");
    return Index == 8 ? QStringLiteral("Currency") : QString();
}

}  // namespace

void FrmItemsPC::Registrar() {
    ClassFactory::registerClass<QWidget>(QStringLiteral("FRMITEMSPC"),
                                         []() -> std::unique_ptr<QWidget> { return std::make_unique<FrmItemsPC>(); });
}

FrmItemsPC::FrmItemsPC(QWidget* parent) : DialogoCajas(Clase::PC, parent) { setObjectName(QStringLiteral("FrmItemsPC")); }

void FrmItemsPC::Form_Load() {
    // With no FrmCfg the reader counts as off (0), and EstaEnLista then looks up the code as
    // typed.
    UsarLector = FrmCfg ? frmDocumentosES::UsarLector(FrmCfg->CodForm) : 0;
    if (const auto codigo = CargarLineas()) CargarFotos(*codigo);
}

void FrmItemsPC::Mostrar(bool Limpiar) {
    // State() is tested before isBOF() and isEOF(), so a closed recordset is not asked for its
    // position.
    const bool sinFila = !RsPrimary || RsPrimary->State() != ado::adStateOpen || RsPrimary->isBOF() || RsPrimary->isEOF();
    const QString cero = Formato(Variant(Currency()), QStringLiteral("Standard"));
    Ocupado = true;
    if (Limpiar || sinFila) {
        txtCodigo()->clear();
        Poner(1, QStringLiteral("0"));
        for (int i = 2; i <= 8; ++i) Poner(i, cero);
        // The flag has to come down on this early exit too, or it would stay raised after the
        // boxes are cleared.
        Ocupado = false;
        return;
    }
    // A column the recordset lacks reads as an empty Variant, so rows from a narrower query can
    // still be shown. Only codproducto is read without this check and has to be present.
    const auto columna = [this](const char* c) {
        const QString n = QString::fromLatin1(c);
        return TsrAdoBL::ExisteCampoRS(RsPrimary, n) ? (*RsPrimary)[n].Value() : Variant();
    };
    const auto con = [](const Variant& v, const char* f) { return Formato(Variant(items::DineroDe(v)), QString::fromLatin1(f)); };
    txtCodigo()->setText((*RsPrimary)[QStringLiteral("codproducto")].Value().toText());
    const Variant cant = columna("Cant");
    Poner(1, cant.isNull() || cant.isEmpty() ? QStringLiteral("0") : cant.toText());
    lblProducto()->setText(columna("NombreProd").toText());
    Poner(2, con(columna("ValorUnit"), "Currency"));
    Poner(3, con(columna("UndEmp"), "Standard"));
    Poner(4, con(columna("M1"), "Standard"));
    Poner(5, con(columna("M2"), "Standard"));
    Poner(6, con(columna("M3"), "Standard"));
    Poner(7, con(columna("Peso"), "Standard"));
    Poner(8, con(columna("Total"), "Standard"));
    Ocupado = false;
    CargarFotos(txtCodigo()->text());
}

bool FrmItemsPC::EstaEnLista(QString& CODIGO, const QString&) {
    // Outside add or edit mode the code is accepted as it stands, without a query.
    if (!EnModo()) return true;
    Espera espera;
    if (!CnDoc) return false;
    // With a reader in use the text may be a barcode, so it is resolved before the lookup, which
    // searches by product code.
    if (UsarLector != 0 && !ResolverLector(CODIGO, txtCodigo())) return false;
    // Every line looks its code up: the view's statement stays prepared, only the code is sent.
    ado::RecordsetPtr rs = AbrirVistaProducto(QStringLiteral("03ListaPedCltCodigo"), CODIGO, CnDoc, CnDoc, {{QStringLiteral("TC"), Variant(TC)}});
    if (!rs || rs->isEOF()) return false;
    lblProducto()->setText((*rs)[QStringLiteral("NombreProd")].Value().toText());
    // The list price is rounded down to a whole amount: 1999.90 is kept as 1999.
    PrecioLis = Currency::fromDecimal(items::DineroDe((*rs)[QStringLiteral("PrecioVenta")].Value()).toDecimal().floor());
    Poner(3, Formato(Variant(items::DineroDe((*rs)[QStringLiteral("UndEmpaque")].Value())), QStringLiteral("###,###")));
    Poner(4, Formato(Variant(items::DineroDe((*rs)[QStringLiteral("M1")].Value())), QStringLiteral("Standard")));
    Poner(5, Formato(Variant(items::DineroDe((*rs)[QStringLiteral("M2")].Value())), QStringLiteral("Standard")));
    Poner(6, Formato(Variant(items::DineroDe((*rs)[QStringLiteral("M3")].Value())), QStringLiteral("Standard")));
    txtCampo(2)->setToolTip(QStringLiteral("PrecioVenta: ") + PanelPrecio());
    // Units per pack filled in: the subtotal follows.
    txtCampo_Change(3);
    return true;
}

void FrmItemsPC::BuscarLista(bool porCodigo) {
    Busqueda b;
    b.vista = QStringLiteral("03ListaPedClt");
    b.texto = txtCodigo()->text();
    b.columna = porCodigo ? QStringLiteral("IdProd") : QStringLiteral("NombreProd");
    b.anchos = QStringLiteral("1100;6000; 1400; 1000; 800; 1800; 1000");
    b.entorno = CnDoc;
    // The search reports a price of zero for every row; the list price comes from EstaEnLista
    // instead.
    b.precio = [](const ado::RecordsetPtr&) { return Currency(); };
    b.errorVista = QStringLiteral("Ocurrio error consultando Lista de Articulos");
    BuscarProducto(b, txtCodigo());
}

// Only the three factors start a new subtotal, so writing box 8 does not set off another round.
// Empty boxes become 0 first. The product is worked out in Decimal and converted to Currency once,
// at the end: 10 x 2500 x 12 gives 300000.
void FrmItemsPC::txtCampo_Change(int Index) {
    if (Index < 1 || Index > 3) return;
    for (int i = 1; i <= 7; ++i)
        if (txtCampo(i)->text().isEmpty()) Poner(i, QStringLiteral("0"));
    const Decimal total =
        NumeroOCero(txtCampo(1)->text()).toDecimal() * NumeroOCero(txtCampo(2)->text()).toDecimal() * NumeroOCero(txtCampo(3)->text()).toDecimal();
    Poner(8, Formato(Variant(Currency::fromDecimal(total)), QStringLiteral("Currency")));
}

void FrmItemsPC::txtCampo_GotFocus(int Index) {
    if (!EnModo()) return;
    QLineEdit* t = txtCampo(Index);
    if (Index > 0) Poner(Index, Formato(Variant(NumeroOCero(t->text())), QStringLiteral("General Number")));
    const QString ayuda = QStringLiteral("Precio de Lista: ") + Formato(Variant(PrecioLis), QStringLiteral("Currency"));
    // A unit value other than zero is left alone, so a typed or stored price is not overwritten.
    // On an existing line a zero gets only the tooltip; the price itself is filled in just for new
    // lines.
    const auto precio = [&] {
        if (!LeeCero(txtCampo(2)->text())) return;
        txtCampo(2)->setToolTip(ayuda);
        if (Agregando) txtCampo(2)->setText(Formato(Variant(PrecioLis), QStringLiteral("###,##0.00")));
    };
    // In reader mode 1 the quantity defaults to 1 and the price is proposed already here, so a
    // scanned product needs no typing in either box.
    if (Index == 1 && UsarLector == 1) {
        if (LeeCero(t->text())) t->setText(QStringLiteral("1"));
        precio();
    } else if (Index == 2) {
        precio();
    }
    DialogoCajas::txtCampo_GotFocus(Index);
    // Set on every focus change, so going back to box 1 also takes the default away from button 7.
    cmdBD(7)->setDefault(Index >= 2);
}

void FrmItemsPC::txtCampo_LostFocus(int Index) {
    const QString f = FormatoSalida(Index);
    if (f.isEmpty()) return;
    // Text that does not read as a number stays as typed instead of turning into 0.
    if (const auto n = NumeroCaja(txtCampo(Index)->text())) Poner(Index, Formato(Variant(*n), f));
}

bool FrmItemsPC::Guardar() {
    if (!CnDoc || !Sesion().fmED) return false;
    std::optional<Currency> q, v, u;
    // The boxes are read in order, and the first one without a usable number ends the save before
    // anything is written.
    if (!(q = NumeroGuardar(1)) || !(v = NumeroGuardar(2)) || !(u = NumeroGuardar(3))) return false;
    items::LineasSalida lineas(*Sesion().fmED, *CnDoc, Llave.toText());
    lineas.noGuardado = QStringLiteral("Ocurrió un error el Registro no se guardo");
    const items::LineaSalida linea{txtCodigo()->text(), *q, *v, std::nullopt, *u};
    if (Agregando) {
        if (!lineas.Insertar(linea, &LineaGuardada)) return false;
    } else {
        // An update needs a current row, because the line's IdSalida is read from it.
        if (!RsPrimary || RsPrimary->isEOF() || RsPrimary->isBOF()) return false;
        if (!lineas.Actualizar((*RsPrimary)[QStringLiteral("IdSalida")].Value().toText(), linea)) return false;
    }
    // Reached only after a successful write; a failed one leaves the flags up, so the line stays
    // pending.
    Agregando = Editando = false;
    return true;
}

bool FrmItemsPC::EliminarItem() { return EliminarLinea(QStringLiteral("itemssalidas"), QStringLiteral("IdSalida")); }

}  // namespace telvar::documents::outgoing
