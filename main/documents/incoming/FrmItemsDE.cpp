/*
 * Looks up products by code or barcode, shows their cost, stock and statistics, and saves the
 * entry line. EstaEnLista resolves the code and leaves the price, stock and VAT rate in PrecioLis,
 * ExisGlo and TarifaIVA, then calls MostrarEstadisticas to fill the grid. Guardar later writes
 * TarifaIVA into the line, so the lookup of the same product has to come first. It then computes
 * the formula fields from the values already set, writes the line and offers the sale prices.
 */
#include "FrmItemsDE.h"

#include "Ask.h"
#include "BarraEstado.h"
#include "BotonesStandard.h"
#include "ClassFactory.h"
#include "DlgPersonal.h"
#include "GeneralBDDatos.h"
#include "GeneralPRG.h"
#include "ModeloRecordset.h"
#include "ReglasEntradas.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "TsrADO.h"
#include "TsrAdoBL.h"
#include "TsrCampo.h"
#include "TsrFuente.h"
#include "TsrTwips.h"
#include "TsrVistas.h"
#include "VbError.h"
#include "VbFormat.h"
#include "cCampo.h"

#include <QLabel>
#include <algorithm>
#include <QLineEdit>
#include <QTableView>

namespace telvar::documents::incoming {

FrmItemsDE::FrmItemsDE(QWidget* parent) : DialogoEntradas(Clase::DE, parent) { setObjectName(QStringLiteral("FrmItemsDE")); }

void FrmItemsDE::Registrar() {
    ClassFactory::registerClass<QWidget>(QStringLiteral("FRMITEMSDE"),
                                         []() -> std::unique_ptr<QWidget> { return std::make_unique<FrmItemsDE>(); });
}

// Turns a scanned barcode into a product code. When no product has that barcode it returns true
// with CODIGO unchanged, so a product code typed by hand still goes on to the normal lookup. False
// means the user left the choice between several products open, and CODIGO is then emptied.
bool FrmItemsDE::Lector(QString& CODIGO) {
    const QString sql = QStringLiteral("SELECT IdProd, CONCAT_WS(' ', NomProd, Marca, Referencia) AS Descripcion, CodBarras "
                                       "FROM productos WHERE CodBarras = ") +
                        ado::sqlLiteral(CODIGO);
    ado::RecordsetPtr rs = CnDoc ? CnDoc->OpenRS(sql, ado::adLockReadOnly, ado::adOpenStatic, false, true) : nullptr;
    if (!rs || rs->isEOF()) return true;
    // Several products can share a barcode; the same statement then feeds a list for the user to
    // pick from.
    if (rs->RecordCount() > 1) {
        Variant dev;
        QString des, reg;
        long long filas = 0;
        if (!GeneralBD::BuscarEnLista(QStringLiteral("1200; 3000"), QString(), 1, dev, sql, des, reg, filas, QStringLiteral("BOUND"))) {
            CODIGO.clear();
            return false;
        }
        CODIGO = dev.toText();
    } else {
        CODIGO = (*rs)[QStringLiteral("IdProd")].Value().toText();
    }
    // Guardar takes the product code from this box, so the barcode has to be replaced here or it
    // would be saved as CodProducto.
    txtCodigo()->setText(CODIGO);
    return true;
}

bool FrmItemsDE::EstaEnLista(QString& CODIGO, const QString&) {
    if (UsarLector != 0 && !Lector(CODIGO)) return false;
    if (!CnDoc) return false;
    const QString id = SecCfg && !SecCfg->VistaVal.trimmed().isEmpty() ? SecCfg->VistaVal.trimmed()
                                                                       : QStringLiteral("01ExistenciasPtoVentasCodigo");
    RsProducto = AbrirVistaProducto(id, CODIGO, CnDoc, CnDoc, {{QStringLiteral("TC"), Variant(TC)}});
    if (!RsProducto) {
        Ask::msgBox(QStringLiteral("No se pudo Abrir el DataSet para calcular Existencias Globales << 03ExistenciasGlbVentasCodigo >>"));
        return false;
    }
    // An empty result means the code is unknown and is refused without a message, unlike a view
    // that cannot be opened.
    if (RsProducto->isEOF()) return false;
    RsProducto->MoveFirst();
    const ado::RecordsetPtr& rs = RsProducto;
    // The view is configurable and its columns may differ, so they are tested for before being
    // read.
    const auto hay = [&](const char* c) { return TsrAdoBL::ExisteCampoRS(rs, QString::fromLatin1(c)); };
    const auto val = [&](const char* c) { return (*rs)[QString::fromLatin1(c)].Value(); };
    lblProducto()->setText(hay("NombreProd") ? val("NombreProd").toText() : QString());
    QString etiqueta = QStringLiteral("Costo: ");
    if (FUENTE && FUENTE->ID() == u"DS") {
        etiqueta = QStringLiteral("PrecioVenta: ");
        // Document type DS works with the sale price instead of the cost, and drops its decimals:
        // 12500.75 becomes 12500.
        PrecioLis = hay("PrecioVenta") ? Currency::fromDecimal(items::DineroDe(val("PrecioVenta")).toDecimal().floor()) : Currency();
    } else if (hay("Costo")) {
        PrecioLis = items::DineroDe(val("Costo"));
    } else if (hay("CostoVal")) {
        GeneralPRG::MensajeEstado(QStringLiteral("ADVERTENCIA... Este formulario está desactualizado. Consulte a Soporte Técnico"));
        PrecioLis = items::DineroDe(val("CostoVal"));
    } else {
        PrecioLis = Currency();
    }
    BarraEstadoItems()->TextoPanel(2, etiqueta + VbFormat::format(Variant(PrecioLis), QStringLiteral("Currency")));
    // Reset first, so that the rate of the product looked up before cannot end up on this line.
    TarifaIVA = Decimal();
    if (!FUENTE || FUENTE->ManejaIVA()) {
        // A view without PorIVA brings a notice but does not stop the lookup; the rate stays at
        // its reset value.
        if (hay("PorIVA")) TarifaIVA = items::DecimalDe(val("PorIVA"));
        else Ask::msgBox(QStringLiteral("Se recomienda obtener Actualizacioes Automáticas"), vbInformation, QStringLiteral("Consulte a Soporte"));
    }
    ExisGlo = hay("Existencia") ? items::DineroDe(val("Existencia")) : Currency();
    BarraEstadoItems()->TextoPanel(3, QStringLiteral("Exis. Local: ") + VbFormat::format(Variant(ExisGlo), QStringLiteral("Standard")));
    MostrarEstadisticas(CODIGO);
    return true;
}

// Sets up one grid column, counted from 0, with its width in twips. A width of 0 or less hides the
// column. An empty title or format, or a negative alignment, leaves what the model already has.
void FrmItemsDE::Columna(int indice, int anchoTw, const QString& titulo, const QString& formato, int alineacion) {
    QTableView* g = DGEstadisticas();
    g->setColumnWidth(indice, TsrTwips::toPixels(anchoTw));
    g->setColumnHidden(indice, anchoTw <= 0);
    if (!formato.isEmpty()) ModeloEstadisticas()->setFormato(indice, formato);
    if (alineacion >= 0) ModeloEstadisticas()->setAlineacion(indice, alineacion);
    if (!titulo.isEmpty()) ModeloEstadisticas()->setTitulo(indice, titulo);
}

// Fills the grid from one of three sources: the counts of the product for document type CF, else
// the section's statistics view when one is named, else the last purchases. The session's own
// connection is preferred, with the document's as the fallback.
void FrmItemsDE::MostrarEstadisticas(const QString& codigo) {
    Espera espera;
    dbaccess::TsrADO* ed = Sesion().fmED ? Sesion().fmED : CnDoc;
    dataforms::ModeloRecordset* modelo = ModeloEstadisticas();
    if (TipDoc.toUpper() == u"CF") {
        static const QString sql = SentenciaConteos();
        const QList<ado::ParamValue> valores{ado::ParamValue::of(Variant(codigo)), ado::ParamValue::of(Variant(Sesion().puesto))};
        if (Sesion().modoDepuracion) DlgPersonal::MostrarTexto(SentenciaConteos(codigo, Sesion().puesto));
        // Kept prepared: only the code and the workstation are sent.
        rsExis = ed ? ed->AbrirPreparada(sql, valores) : nullptr;
        modelo->setRecordset(rsExis);
        if (rsExis) {
            Columna(0, 1400, QStringLiteral("Doc"));
            Columna(1, 1300, QStringLiteral("Conteo"), QStringLiteral("##,##0"), 1);
            if (rsExis->RecordCount() > 0) {
                Currency suma;
                for (rsExis->MoveFirst(); !rsExis->isEOF(); rsExis->MoveNext()) {
                    const Variant c = (*rsExis)[QStringLiteral("Cant")].Value();
                    // Null counts are left out of the sum: 5, null and 7 give 12.
                    if (!c.isNull()) suma += items::DineroDe(c);
                }
                // Summing leaves the recordset past its last row, and the grid's model shares it,
                // so it goes back to the first.
                rsExis->MoveFirst();
                BarraEstadoItems()->TextoPanel(4, QStringLiteral("Consolidado: ") + VbFormat::format(Variant(suma), QStringLiteral("Standard")));
            }
        }
    } else if (SecCfg && !SecCfg->VistaEst.trimmed().isEmpty()) {
        const QString id = SecCfg->VistaEst.trimmed();
        dataforms::TsrVistas& vistas = dataforms::VistasAPP();
        vistas.setEntornoDatos(ed);
        dataforms::TsrVistaPtr v = vistas.IdSql(id, QStringLiteral("VISTA"));
        if (!v) {
            GeneralPRG::MensajeEstado(QStringLiteral("No se cargó la vista [") + id + u']');
            return;
        }
        v->setParametro(QStringLiteral("CODIGO = ") + codigo.trimmed());
        if (vistas.GenerarSQL(v) && vistas.ABRIR(v) && v->Rs1) {
            modelo->setRecordset(v->Rs1);
            const int columnas = v->Rs1->Fields().Count();
            // Field definitions count from 1 and grid columns from 0, so definition 1 formats
            // column 0. The smaller of the two counts keeps the loop within both.
            const int n = v->cmps ? std::min(v->cmps->Count(), columnas) : 0;
            for (int i = 1; i <= n; ++i) {
                appdef::cCampoPtr d = v->cmps->Item(i);
                if (!d) continue;
                Columna(i - 1, int(d->AnchoCampo), QString(), d->Tipo().toUpper() == u"NUMERO" ? d->Formato : QString(), d->Alineacion);
            }
            // Columns beyond the definitions are hidden: with 3 definitions and 5 columns, columns
            // 3 and 4 disappear. With no definitions at all, the columns are left as they are.
            if (n > 0)
                for (int i = n; i < columnas; ++i) Columna(i, 0, QString());
        }
    } else {
        rsExis = ed ? ed->AbrirPreparada(SentenciaUltimasCompras(), {ado::ParamValue::of(Variant(codigo))}) : nullptr;
        modelo->setRecordset(rsExis);
        if (rsExis) {
            Columna(0, 1400, QStringLiteral("Proveedor"));
            Columna(1, 1300, QStringLiteral("Costo"), QStringLiteral("##,##0"), 1);
            Columna(2, 800, QStringLiteral("Fecha"), QStringLiteral("DD/MM/YY"), 0);
            // The fourth column is fetched but hidden, through its width of 0.
            Columna(3, 0, QString());
        }
    }
    ActualizarTotal();
}

void FrmItemsDE::BuscarLista(bool porCodigo) {
    // The search ends by putting a product in the code box, so it is refused unless a line is
    // being added or edited.
    if (!Agregando && !Editando) return;
    Busqueda b = BusquedaBase(porCodigo, QStringLiteral("nombreprod"));
    const QString t = b.texto;
    // The section's own view wins. Otherwise the text decides: a real criterion uses the fixed
    // view, while an empty text, "*" or "%" counts as no criterion and goes to VistaSinCriterio.
    // An empty answer from it ends the search.
    if (SecCfg && !SecCfg->VistaLst.trimmed().isEmpty()) b.vista = SecCfg->VistaLst.trimmed();
    else if (!t.isEmpty() && t != u"*" && t != u"%") b.vista = QStringLiteral("03ExistenciasGlbVentasCD");
    else b.vista = VistaSinCriterio({QStringLiteral("03_00_061")}, false);
    if (b.vista.isEmpty()) return;
    b.opciones = {{QStringLiteral("SoloDestacados"), false}, {QStringLiteral("OcultarAgotados"), false}};
    b.entorno = CnDoc;
    const ColumnasPrecio columnas{{QStringLiteral("DC"), QStringLiteral("DE")}, QStringLiteral("PrecioVenta"),
                                  {QStringLiteral("Costo"), QStringLiteral("CostoVal")}, false};
    const QString tipo = FUENTE ? FUENTE->ID() : QString();
    // Captures by value, so the stored function does not depend on these locals. It gives a zero
    // price when no column suits the document type or the recordset is not on a row.
    b.precio = [columnas, tipo](const ado::RecordsetPtr& rs) {
        const PrecioElegido e = ColumnaPrecio(columnas, tipo, [&](const QString& c) { return TsrAdoBL::ExisteCampoRS(rs, c); });
        return e.columna.isEmpty() || rs->isEOF() || rs->isBOF() ? Currency() : items::DineroDe((*rs)[e.columna].Value());
    };
    BuscarProducto(b, txtCodigo());
}

bool FrmItemsDE::Guardar() {
    if (!SecCfg || !FrmPadre) return false;
    // A typed number that does not fit the regional pattern is refused, never written as another.
    const auto tecleados = items::NumerosTecleados(Campos());
    if (!tecleados) return false;
    // The supplier's line discount, typed in per cent, is costed as the fraction it keeps.
    if (TieneCampo(QStringLiteral("DtoDir"))) {
        const auto t = tecleados->constFind(QStringLiteral("DTODIR"));
        // The number typed in the box takes precedence; the field's current value is checked when
        // nothing was collected under DTODIR.
        if (items::DescuentoRechazado(Campos(), t != tecleados->cend() ? *t : items::DecimalDe(ValorCampo(QStringLiteral("DtoDir")))))
            return false;
    }
    LlaveActual();
    const QString codigo = txtCodigo()->text();
    if (Agregando) {
        const int n = NumeroLinea();
        // Without a line number nothing has been written yet, and the dialog stays in adding mode.
        if (n < 1) return false;
        FijarCampo(QStringLiteral("CodProducto"), Variant(codigo));
        FijarCampo(QStringLiteral("DocRelacionado"), Llave);
        FijarCampo(QStringLiteral("Orden"), Variant(n));
        LineaGuardada = LlaveLinea(Llave, n);
        FijarCampo(QStringLiteral("IDENTRADA"), Variant(LineaGuardada));
    } else {
        // An edited line keeps its key, order and document; the product is what can change.
        FijarCampo(QStringLiteral("CodProducto"), Variant(codigo));
    }
    // Set before the formulas run, so that those using IVA see the rate of this product and not an
    // earlier one.
    FijarCampo(QStringLiteral("IVA"), !FUENTE || FUENTE->ManejaIVA() ? Variant(TarifaIVA) : Variant(0));
    // Formula fields in their order: each sees the values just computed before it.
    appdef::cCampos& defs = SecCfg->Campos();
    for (int k = 1; k <= defs.Count(); ++k) {
        appdef::cCampoPtr d = defs.Item(k);
        // Formula definitions that name no table to update are skipped.
        if (!d || d->FormaGenerar.toUpper() != u"FORMULA" || d->TablaAct.trimmed().isEmpty()) continue;
        bool nulo = false;
        const double r = Formula(*d, true, &nulo);
        // A formula without a value (a division by zero) saves nothing rather than a 0.
        if (nulo) throw VbError(94, QStringLiteral("Invalid use of Null"));
        d->setValorActual(Variant(r));
        // Definitions count from 1 and the field array from 0, so definition 3 belongs to element
        // 2. value() gives null past the end of the list, which is raised as an error here.
        dataforms::TsrCampo* caja = Campos().value(k - 1);
        if (!caja) throw VbError(9, QStringLiteral("Subscript out of range"));
        caja->setTexto(Variant(r));
    }
    // The modes are cleared after a successful write, so a failure here, or an error raised by a
    // formula above, leaves the line open for another attempt.
    if (!EscribirLinea()) return false;
    SecCfg->GuardarVirtual();
    Agregando = Editando = false;
    // Five lists are offered, and with no limit given for writing, all five can be written.
    ConfirmarPrecios(codigo, 5);
    return true;
}

}  // namespace telvar::documents::incoming
