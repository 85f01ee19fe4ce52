/*
 * Handles the lines of a stock transfer: it looks the product up, shows its stock, values the line
 * and saves it if the stock rule accepts it. EstaEnLista leaves the rounded price in PrecioLis,
 * and MostrarExistencias leaves the local stock in ExisLoc. Guardar checks the quantity against
 * ExisLoc, so the stock has to be loaded for the code in the box before a save. ValorizarCosto,
 * read in Form_Load, selects cost or sale price and decides whether that price is filled in by
 * itself.
 */
#include "FrmItemsTS.h"

#include "Ask.h"
#include "BD_ADO.h"
#include "BarraEstado.h"
#include "BotonesStandard.h"
#include "ClassFactory.h"
#include "Espera.h"
#include "items/LineasSalida.h"
#include "ModulosCfg.h"
#include "items/ReglasItems.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "StepRunner.h"
#include "TsrADO.h"
#include "VbError.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace telvar::documents::outgoing {

void FrmItemsTS::Registrar() {
    ClassFactory::registerClass<QWidget>(QStringLiteral("FRMITEMSTS"),
                                         []() -> std::unique_ptr<QWidget> { return std::make_unique<FrmItemsTS>(); });
}

FrmItemsTS::FrmItemsTS(QWidget* parent) : DialogoCajas(Clase::TS, parent) { setObjectName(QStringLiteral("FrmItemsTS")); }

// Form_Load only records a failure in ErrorCarga; the closing and its message happen here, once
// the load has returned.
void FrmItemsTS::CargarAlMostrar() {
    Form_Load();
    if (ErrorCarga) CerrarTrasCarga(QStringLiteral("Ocurrio un erro cargando el Formulario Items"));
}

void FrmItemsTS::Form_Load() {
    ErrorCarga = false;
    PresionoF1 = false;
    // The option is read before the lines are loaded, so ValorizarCosto is settled before any
    // product is looked up. A failure inside the block comes back as false and ends up in
    // ErrorCarga.
    const bool ok = Atrapar([this] {
        ValorizarCosto =
            ModulosCfg::EsSi(ModulosCfgGlobal().ValorLinea(QStringLiteral("01INVENTARIO"), QStringLiteral("ValorizarTraslados"),
                                                           QStringLiteral("NO")));
        if (CargarLineas()) MostrarExistencias((*RsPrimary)[QStringLiteral("codproducto")].Value().toText());
    });
    if (!ok) ErrorCarga = true;
}

void FrmItemsTS::Mostrar(bool Limpiar) {
    const bool sinFila = !RsPrimary || RsPrimary->State() != ado::adStateOpen || RsPrimary->isBOF() || RsPrimary->isEOF();
    Ocupado = true;
    if (Limpiar || sinFila) {
        txtCodigo()->clear();
        // The quantity is left empty, not 0. Since an empty box stops Guardar, a new line cannot
        // be saved until a quantity is entered.
        txtCampo(1)->clear();
        txtCampo(2)->setText(Formato(Variant(Currency()), QStringLiteral("Standard")));
        txtCampo(3)->setText(Formato(Variant(Currency()), QStringLiteral("Standard")));
    } else {
        const Variant cant = (*RsPrimary)[QStringLiteral("Cant")].Value();
        const Currency valor = items::DineroDe((*RsPrimary)[QStringLiteral("ValorUnit")].Value());
        txtCodigo()->setText((*RsPrimary)[QStringLiteral("codproducto")].Value().toText());
        txtCampo(1)->setText(cant.toText());
        txtCampo(2)->setText(Formato(Variant(valor), QStringLiteral("Standard")));
        // The total is worked out from the row's quantity and unit value, not read from a column:
        // 4 at 2500 shows 10000.
        txtCampo(3)->setText(Formato(Variant(items::DineroDe(cant) * valor), QStringLiteral("Standard")));
    }
    Ocupado = false;
}

// Unlike the lookup of FrmItemsPC, this one queries outside edit mode as well. On success it sets
// PrecioLis and ExisGlo and refreshes their panels; with no match it returns before touching
// either.
bool FrmItemsTS::EstaEnLista(QString& CODIGO, const QString&) {
    Espera espera;
    if (!CnDoc) return false;
    ado::RecordsetPtr rs =
        AbrirVistaProducto(QStringLiteral("01ExistenciasPtoVentasCodigo"), CODIGO, CnDoc, CnDoc, {{QStringLiteral("TC"), Variant(1)}});
    if (!rs || rs->isEOF()) return false;
    lblProducto()->setText((*rs)[QStringLiteral("NombreProd")].Value().toText());
    // The lookup row carries both prices. The chosen one is rounded down, so a cost of 1250.75
    // becomes 1250.
    const Variant precio = (*rs)[ValorizarCosto ? QStringLiteral("CostoVal") : QStringLiteral("PrecioVenta")].Value();
    PrecioLis = Currency::fromDecimal(items::DineroDe(precio).toDecimal().floor());
    PanelPrecio();
    txtCampo(3)->setToolTip(Formato(Variant(PrecioLis), QStringLiteral("General Number")));
    ExisGlo = items::DineroDe((*rs)[QStringLiteral("Existencia")].Value());
    PanelExisGlobal();
    return true;
}

void FrmItemsTS::MostrarExistencias(const QString& Codigo) {
    Espera espera;
    ado::RecordsetPtr rs = AbrirExistencias(QStringLiteral("03ExistenciasPtosVentas"), Codigo);
    if (!rs) return;
    // This local figure is the one Guardar later hands to the stock rule.
    ExisLoc = LlenarExistencias(*rs);
    PanelExisLocal();
    if (FrmPadre) txtST()->setText(Formato(Variant(FrmPadre->SubTotal(QStringLiteral("Total"))), QStringLiteral("Currency")));
}

void FrmItemsTS::BuscarLista(bool porCodigo) {
    if (!EnModo()) return;
    Busqueda b;
    b.vista = QStringLiteral("03ExistenciasPtoTS");
    b.texto = txtCodigo()->text();
    b.columna = porCodigo ? QStringLiteral("IdProd") : QStringLiteral("NombreProd");
    // No choice is offered for them here: every product, out of stock too.
    b.opciones = {{QStringLiteral("SoloDestacados"), false}, {QStringLiteral("OcultarAgotados"), false}};
    b.anchos = QStringLiteral("1400;4000;1200;1600");
    b.entorno = CnDoc;
    // The flag is copied so that the price function keeps the value from when the search was
    // opened and does not need the dialog itself.
    const bool costo = ValorizarCosto;
    b.precio = [costo](const ado::RecordsetPtr& rs) {
        const Variant c = (*rs)[QStringLiteral("CostoVal")].Value();
        // The search gives a cost only when lines are valued at cost and the product has one;
        // otherwise the price is zero.
        return c.isNull() || !costo ? Currency() : items::DineroDe(c);
    };
    BuscarProducto(b, txtCodigo());
}

// ---------------------------------------------------------------------------------------------
// Code box and boxes

void FrmItemsTS::txtCodigo_KeyDown(int KeyCode, int Shift) {
    switch (KeyCode) {
    case 122:
        // Any modifier held down switches the search from the product's name to its code.
        if (EnModo()) BuscarLista(Shift != 0);
        break;
    case 113: cmdBD_Click(5); break;
    case 114:
        if (!EnModo()) cmdBD_Click(4);
        break;
    default: break;
    }
}

void FrmItemsTS::txtCodigo_KeyPress(int& KeyAscii) {
    if (KeyAscii == 13) {
        const QString t = txtCodigo()->text();
        if (!EnModo()) {
            cmdBD_Click(4);
        } else if (t == u" " || t == u"*" || t == u"%") {
            BuscarLista(false);
        } else if (!t.trimmed().isEmpty()) {
            QString codigo = t;
            if (EstaEnLista(codigo)) {
                txtCampo(1)->setFocus();
                MostrarExistencias(codigo);
            } else {
                BuscarLista(false);
            }
        }
    }
    // Only plain a to z are raised, for example 97 to 65; accented letters and the Enter code pass
    // unchanged.
    if (KeyAscii >= 'a' && KeyAscii <= 'z') KeyAscii -= 32;
}

// A known code loads the stock and returns false. The first unknown one opens the search and
// returns true, and PresionoF1 then makes the next unknown code return false without opening the
// list again. Form_Load clears that flag.
bool FrmItemsTS::txtCodigo_Validate() {
    if (!EnModo()) return false;
    QString codigo = txtCodigo()->text();
    if (EstaEnLista(codigo)) {
        MostrarExistencias(codigo);
        cmdBD(7)->setDefault(true);
        return false;
    }
    if (PresionoF1) return false;
    PresionoF1 = true;
    BuscarLista(false);
    return true;
}

void FrmItemsTS::txtCampo_Change(int Index) {
    // Box 3 is left out because it is the result; writing it must not start the calculation again.
    if (Index != 1 && Index != 2) return;
    const QString a = txtCampo(1)->text(), b = txtCampo(2)->text();
    Currency total;
    // A blank factor gives a total of zero and the box stays blank, so Guardar can still tell a
    // missing quantity from a typed 0.
    if (!a.trimmed().isEmpty() && !b.trimmed().isEmpty()) total = NumeroOCero(a) * NumeroOCero(b);
    Poner(3, Formato(Variant(total), QStringLiteral("Currency")));
}

void FrmItemsTS::PrecioDeLista(bool llenar) {
    txtCampo(2)->setToolTip(QStringLiteral("Precio de Lista: ") + Formato(Variant(PrecioLis), QStringLiteral("Currency")));
    // Only a value that reads as zero is replaced, so a price typed by the user survives both the
    // focus change and the save.
    if (llenar && LeeCero(txtCampo(2)->text())) txtCampo(2)->setText(Formato(Variant(PrecioLis), QStringLiteral("###,##0.00")));
}

void FrmItemsTS::txtCampo_GotFocus(int Index) {
    if (ValorizarCosto && Index == 2) PrecioDeLista(true);
    DialogoCajas::txtCampo_GotFocus(Index);
}

void FrmItemsTS::txtCampo_KeyPress(int Index, int& KeyAscii) {
    if (KeyAscii == 13) {
        // Enter in box 1 moves to box 2 (1 + 2 is below 4); in box 2 the test fails and button 7
        // is clicked. The key is then set to 0 so that nothing handles it further.
        if (Index + 2 < 4) txtCampo(Index + 1)->setFocus();
        else cmdBD_Click(7);
        KeyAscii = 0;
        return;
    }
    FiltrarNumero(Index, KeyAscii);
}

// ---------------------------------------------------------------------------------------------
// Save and delete

bool FrmItemsTS::Guardar() {
    // Done before box 2 is read, so a price still at zero is saved as the list price even if that
    // box never had the focus.
    if (ValorizarCosto) PrecioDeLista(true);
    const QString puesto = QString::number(Sesion().puesto);
    const bool exisNeg = items::Verdadero(Variant(scripts::BD_ADO::BuscarValor(QStringLiteral("Puestos"), QStringLiteral("IdPuesto"),
                                                                               puesto, QStringLiteral("PerExNe"), QStringLiteral("'"),
                                                                               Variant(QString()))));
    // An empty box stops the save without a word; a word in it is told.
    const auto q = NumeroGuardar(1);
    if (!q) return false;
    const auto p = NumeroGuardar(2);
    if (!p) return false;
    const bool fila = RsPrimary && !RsPrimary->isEOF() && !RsPrimary->isBOF();
    items::ReglasTS reglas;
    reglas.exisLocal = ExisLoc;
    reglas.permiteExisNeg = exisNeg;
    // The rule receives the earlier quantity beside the new one: changing a line from 5 to 8
    // passes 8 and 5, while a new line passes 0 as the earlier amount.
    const Currency anterior = Editando && fila ? items::DineroDe((*RsPrimary)[QStringLiteral("Cant")].Value()) : Currency();
    const items::ResultadoRegla r = reglas.Validar({*q, *p, anterior});
    if (!r.aceptada) {
        // The rule names the box at fault. A refused price is reset to 0, which with cost
        // valuation lets PrecioDeLista propose the list price again; a refused quantity stays as
        // typed.
        if (r.foco == items::Foco::Precio) {
            txtCampo(2)->setText(QStringLiteral("0"));
            txtCampo(2)->setFocus();
        } else {
            txtCampo(1)->setFocus();
        }
        return false;
    }
    if (!CnDoc || !Sesion().fmED) return false;
    // The line is written on the session's connection, its number drawn on the document's.
    items::LineasSalida lineas(*Sesion().fmED, *CnDoc, Llave.toText());
    if (Agregando) {
        if (!lineas.Insertar({txtCodigo()->text(), *q, *p, std::nullopt, std::nullopt}, &LineaGuardada)) return false;
    } else {
        // The row was optional for the rule, but an update cannot go on without it, since IdSalida
        // identifies the line to change.
        if (!fila) return false;
        if (!lineas.Actualizar((*RsPrimary)[QStringLiteral("IdSalida")].Value().toText(),
                               {txtCodigo()->text(), *q, *p, std::nullopt, std::nullopt}))
            return false;
    }
    // The flags drop only after the write succeeded; each earlier return leaves the line pending.
    Agregando = Editando = false;
    return true;
}

bool FrmItemsTS::EliminarItem() { return EliminarLinea(QStringLiteral("itemssalidas"), QStringLiteral("IdSalida")); }

}  // namespace telvar::documents::outgoing
