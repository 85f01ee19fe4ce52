/*
 * Edits import lines of itemsentradas through eight numbered boxes: 1 to 7 are stored columns and
 * 8 is the cubic total, which the save does not write. Mostrar fills them from RsPrimary, a change
 * in the quantity or a measure recalculates box 8, and Guardar reads boxes 1 to 7 back as numbers
 * for one insert or update. Agregando chooses between the two statements and is cleared once the
 * save succeeds. The lookup and the pick list share one SQL expression for the description, so a
 * product reads the same in both.
 */
#include "FrmItemsMI.h"

#include "Ask.h"
#include "BotonesStandard.h"
#include "ClassFactory.h"
#include "Connection.h"
#include "DlgPersonal.h"
#include "GeneralBD.h"
#include "GeneralBDDatos.h"
#include "GeneralPRG.h"
#include "ParamValue.h"
#include "SesionPrg.h"
#include "SqlLexer.h"
#include "SqlText.h"
#include "TsrADO.h"
#include "TsrAdoBL.h"
#include "VbConvert.h"
#include "VbError.h"

#include <QLabel>
#include <QLineEdit>

namespace telvar::documents::outgoing {

namespace {

// Shared by three refusals of the save: a blank box, no order number, and a statement that fails.
const QString kNoGuardado = QStringLiteral("Ocurrió un error el Registro no se guardo");
const QString kErrorProductos = QStringLiteral("Ocurrio un error mientras consultaba la tabla [productos]");

// The product's description: name, brand, two blanks, reference and the unit in brackets.
const char* kNombreProd = "CONCAT(p.NomProd, ' ', p.Marca, '  ', p.Referencia, ' [', IFNULL(u.Abreviatura, ''), ']')";

}  // namespace

void FrmItemsMI::Registrar() {
    ClassFactory::registerClass<QWidget>(QStringLiteral("FRMITEMSMI"),
                                         []() -> std::unique_ptr<QWidget> { return std::make_unique<FrmItemsMI>(); });
}

// The derived dialog needs its own key because the factory makes a different type for it, although
// that type adds only its class value and object name.
void FrmItemsIMP::Registrar() {
    ClassFactory::registerClass<QWidget>(QStringLiteral("FRMITEMSIMP"),
                                         []() -> std::unique_ptr<QWidget> { return std::make_unique<FrmItemsIMP>(); });
}

FrmItemsMI::FrmItemsMI(Clase clase, QWidget* parent) : DialogoCajas(clase, parent) { setObjectName(QStringLiteral("FrmItemsMI")); }

void FrmItemsMI::Form_Load() {
    // Photos are loaded only when loading the lines yields a product code.
    if (const auto codigo = CargarLineas()) CargarFotos(*codigo);
}

// Looks first in the open line set, then asks the table by IdEntrada. That second way returns
// text, with "Error" or an empty text meaning no value, so callers must convert the result and be
// ready for an empty Variant.
Variant FrmItemsMI::ColumnaLinea(const QString& columna) const {
    if (TsrAdoBL::ExisteCampoRS(RsPrimary, columna)) return (*RsPrimary)[columna].Value();
    if (!TsrAdoBL::ExisteCampoRS(RsPrimary, QStringLiteral("IdEntrada")) || !CnDoc) return Variant();
    const QString v = CnDoc->ObtenerDato(QStringLiteral("itemsentradas"), QStringLiteral("IdEntrada"),
                                         (*RsPrimary)[QStringLiteral("IdEntrada")].Value().toText(), columna, QStringLiteral("'"),
                                         QString());
    return v == u"Error" || v.isEmpty() ? Variant() : Variant(v);
}

void FrmItemsMI::Mostrar(bool Limpiar) {
    // The order matters: the null test comes first so that the later ones never use a null
    // pointer, and the position is asked only of an open set.
    const bool sinFila = !RsPrimary || RsPrimary->State() != ado::adStateOpen || RsPrimary->isBOF() || RsPrimary->isEOF();
    const QString cero = Formato(Variant(Currency()), QStringLiteral("Standard"));
    // Marks that code, not the user, is filling the boxes. Both ways out of the fill have to lower
    // it again.
    Ocupado = true;
    if (Limpiar || sinFila) {
        txtCodigo()->clear();
        // An emptied quantity reads "0" at once.
        Poner(1, QStringLiteral("0"));
        for (int i = 2; i <= 8; ++i) Poner(i, cero);
        Ocupado = false;
        return;
    }
    const auto estandar = [](const Variant& v) { return Formato(Variant(items::DineroDe(v)), QStringLiteral("Standard")); };
    txtCodigo()->setText((*RsPrimary)[QStringLiteral("codproducto")].Value().toText());
    // The boxes show the columns the dialog writes.
    const Variant cajas = ColumnaLinea(QStringLiteral("CantCajas"));
    Poner(1, cajas.isNull() || cajas.isEmpty() ? QStringLiteral("0") : Formato(Variant(items::DineroDe(cajas)), QStringLiteral("General Number")));
    // Unit value and units per pack are shown as stored; the measures and the weight go through
    // the Standard pattern, with two decimals.
    Poner(2, (*RsPrimary)[QStringLiteral("CostoUS")].Value().toText());
    Poner(3, (*RsPrimary)[QStringLiteral("UndEmp")].Value().toText());
    Poner(4, estandar((*RsPrimary)[QStringLiteral("M1")].Value()));
    Poner(5, estandar((*RsPrimary)[QStringLiteral("M2")].Value()));
    Poner(6, estandar((*RsPrimary)[QStringLiteral("M3")].Value()));
    Poner(7, estandar(ColumnaLinea(QStringLiteral("PesoKg"))));
    if (TsrAdoBL::ExisteCampoRS(RsPrimary, QStringLiteral("CubTotal"))) {
        Poner(8, estandar((*RsPrimary)[QStringLiteral("CubTotal")].Value()));
    } else {
        // Without a stored cubic total the line's own product stands for it.
        Currency cub = NumeroOCero(txtCampo(1)->text());
        // The factors are read back from the boxes just filled, so this must follow them. Ten
        // boxes of 0.50 by 0.40 by 0.30 go 10, 5, 2, 0.6 and show as 0.60.
        for (int i : {4, 5, 6}) cub = Currency::fromDecimal(cub.toDecimal() * NumeroOCero(txtCampo(i)->text()).toDecimal());
        Poner(8, Formato(Variant(cub), QStringLiteral("Standard")));
    }
    Ocupado = false;
    CargarFotos(txtCodigo()->text());
}

// False means either not found or not consulted, and only a failed query shows a message. The
// description label changes only on success, and the second argument is not used.
bool FrmItemsMI::EstaEnLista(QString& CODIGO, const QString&) {
    dbaccess::TsrADO* ed = Sesion().fmED ? Sesion().fmED : CnDoc;
    if (!ed) return false;
    // Kept prepared: a lookup sends only the code.
    static const QString sql = ado::sqlLowerCode(SentenciaArticulo());
    ado::RecordsetPtr rs = ed->AbrirPreparada(sql, {ado::ParamValue::of(Variant(CODIGO))});
    if (!rs) {
        Ask::msgBox(kErrorProductos);
        return false;
    }
    if (rs->isEOF()) return false;
    lblProducto()->setText((*rs)[QStringLiteral("NombreProd")].Value().toText());
    return true;
}

// The inner join makes the unit part of the condition: a product is found only when its
// UndComercial matches a row of unidadescom.
QString FrmItemsMI::SentenciaArticulo() {
    return QStringLiteral("SELECT p.IdProd, ") + QString::fromLatin1(kNombreProd) +
           QStringLiteral(" AS NombreProd FROM productos p JOIN unidadescom u ON p.UndComercial = u.IdUnidad WHERE p.IdProd = ?");
}

// The inner select is wrapped because NombreProd is a calculated alias, which a WHERE at the same
// level could not name. The search clause is appended right after the alias z, so it has to bring
// its own WHERE. Products without a category or unit stay listed thanks to the left joins, and the
// IFNULL in the description keeps a missing unit from turning the whole name null.
QString FrmItemsMI::SentenciaBusqueda(const QString& texto, bool porCodigo) {
    const QString columna = porCodigo ? QStringLiteral("IdProd") : QStringLiteral("NombreProd");
    const QString clausula = GeneralBD::ClausulaBusqueda(texto.trimmed(), columna, QStringLiteral("CONTIENE"));
    return QStringLiteral("SELECT * FROM (SELECT p.IdProd, ") + QString::fromLatin1(kNombreProd) +
           QStringLiteral(" AS NombreProd, c.Descripcion AS NomCategoria FROM productos p "
                          "LEFT JOIN categorias c ON p.Categoria = c.IdCategoria "
                          "LEFT JOIN unidadescom u ON p.UndComercial = u.IdUnidad WHERE p.Origen = 'IMP') z ") +
           clausula + QStringLiteral(" ORDER BY NombreProd");
}

void FrmItemsMI::BuscarLista(bool porCodigo) {
    dbaccess::TsrADO* ed = Sesion().fmED ? Sesion().fmED : CnDoc;
    if (!ed) return;
    const QString sql = SentenciaBusqueda(txtCodigo()->text(), porCodigo);
    if (Sesion().modoDepuracion) DlgPersonal::MostrarTexto(sql);
    ado::RecordsetPtr rs = ed->OpenRS(ado::sqlLowerCode(sql), ado::adLockReadOnly, ado::adOpenStatic, false, true);
    if (!rs) {
        Ask::msgBox(kErrorProductos);
        return;
    }
    if (rs->isEOF()) {
        Ask::msgBox(QStringLiteral("No hay articulos que coincidan con el criterio de busqueda"), vbInformation,
                    QStringLiteral("Intente con otro codigo"));
        txtCodigo()->setFocus();
        return;
    }
    Variant dev;
    QString descripcion, registro;
    long long filas = 0;
    // Raised only while the pick list is open, and lowered whether or not something was chosen.
    PresionoF1 = true;
    // The three widths follow the three selected columns: code, description and category. The rows
    // already opened are handed over as the last argument, so the list needs no statement of its
    // own.
    const bool elegido = GeneralBD::BuscarEnLista(QStringLiteral("1600;6000;1200"), QString(), 1, dev, QString(), descripcion, registro,
                                                  filas, QStringLiteral("BOUND"), QString(), QString(), nullptr, rs);
    PresionoF1 = false;
    // Leaving the list without a choice keeps the typed words, so the search can be refined.
    if (elegido) txtCodigo()->setText(dev.toText());
    txtCodigo()->setFocus();
}

void FrmItemsMI::txtCampo_Change(int Index) {
    // Only the quantity and the three measures are factors of the total; changes in the other
    // boxes end here.
    if (Index != 1 && Index != 4 && Index != 5 && Index != 6) return;
    for (int i = 1; i <= 7; ++i)
        if (txtCampo(i)->text().isEmpty()) Poner(i, QStringLiteral("0"));
    Decimal cub = Decimal::fromInt(1);
    // The product is kept as Decimal and turned into Currency once, at the end. With 12 boxes of
    // 0.5 by 0.4 by 0.25 the total is 0.6, and a single zero factor makes it zero.
    for (int i : {1, 4, 5, 6}) cub = cub * NumeroOCero(txtCampo(i)->text()).toDecimal();
    Poner(8, Formato(Variant(Currency::fromDecimal(cub)), QStringLiteral("Currency")));
}

// ---------------------------------------------------------------------------------------------
// Save and delete

bool FrmItemsMI::Guardar() {
    // Two connections take part: CnDoc gives the order number of a new line and the session's one
    // runs the statement.
    if (!CnDoc || !Sesion().fmED) return false;
    const bool fila = RsPrimary && !RsPrimary->isEOF() && !RsPrimary->isBOF();
    // An update needs a current row for its key; an insert does not.
    if (!Agregando && !fila) return false;
    // Fields 1 to 7 by the regional pattern; a text that does not fit it is told and refused.
    QList<ado::ParamValue> valores{ado::ParamValue::of(Variant(txtCodigo()->text()))};
    // The order is that of boxes 1 to 7 and of the markers in both statements below. Values are
    // bound by position, so a column moved in one place must be moved in all. The names themselves
    // serve only the message: box 4 is reported as M1.
    static const char* const columnas[] = {"CantCajas", "CostoUS", "UndEmp", "M1", "M2", "M3", "PesoKg"};
    for (int i = 1; i <= 7; ++i) {
        const QString t = txtCampo(i)->text();
        // A blank box is refused, but a typed 0 is accepted. The first box that fails takes the
        // focus, and nothing has been written by then.
        const auto d = t.trimmed().isEmpty() ? std::nullopt : VbConvert::readTypedNumber(t);
        if (!d) {
            Ask::msgBox(t.trimmed().isEmpty() ? kNoGuardado
                                              : GeneralPRG::MensajeValorTipo(QStringLiteral("NUMERO"), t,
                                                                             QString::fromLatin1(columnas[i - 1])));
            txtCampo(i)->setFocus();
            return false;
        }
        valores << ado::ParamValue::of(Variant(*d));
    }
    QString sql;
    if (Agregando) {
        // Asked for only once all the boxes have been read, so a refused text never gets as far as
        // requesting a number.
        const int orden = CnDoc->TablaConsec(QStringLiteral("itemsentradas"));
        // Without a number the key would end in "-0" and clash with the next such line.
        if (orden < 1) {
            Ask::msgBox(kNoGuardado);
            return false;
        }
        const QString llave = Llave.toText();
        sql = QStringLiteral("INSERT INTO itemsentradas (CodProducto, CantCajas, CostoUS, UndEmp, M1, M2, M3, PesoKg, Orden, "
                             "DocRelacionado, IdEntrada) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // The line key joins the document key and the order number: document E100 with order 7
        // gives E100-7. It is kept in LineaGuardada as well as bound to IdEntrada.
        LineaGuardada = llave + QStringLiteral("-") + QString::number(orden);
        valores << ado::ParamValue::of(Variant(orden)) << ado::ParamValue::of(Variant(llave))
                << ado::ParamValue::of(Variant(LineaGuardada));
    } else {
        sql = QStringLiteral("UPDATE itemsentradas SET CodProducto = ?, CantCajas = ?, CostoUS = ?, UndEmp = ?, M1 = ?, M2 = ?, "
                             "M3 = ?, PesoKg = ? WHERE IdEntrada = ?");
        // The key goes last, for the marker in the WHERE. Orden and DocRelacionado are not in the
        // update, so an edited line keeps its number and its document.
        valores << ado::ParamValue::of((*RsPrimary)[QStringLiteral("IdEntrada")].Value());
    }
    if (Sesion().modoDepuracion) DlgPersonal::MostrarTexto(sql);
    try {
        Sesion().fmED->CN()->executePrepared(sql, valores);
    } catch (const std::exception&) {
        // The add or edit state is left standing after a failure, so the user can correct the line
        // and save again.
        Ask::msgBox(kNoGuardado);
        return false;
    }
    Agregando = Editando = false;
    return true;
}

// The base does the deletion and is told only the table and its key column, the same pair the
// update uses.
bool FrmItemsMI::EliminarItem() { return EliminarLinea(QStringLiteral("itemsentradas"), QStringLiteral("IdEntrada")); }

}  // namespace telvar::documents::outgoing
