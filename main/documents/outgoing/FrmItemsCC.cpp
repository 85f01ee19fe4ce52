/*
 * Lets the user browse, add, edit and delete the lines of an outgoing document, stored in
 * itemssalidas. Loading ties the dialog to the host window's connection and lines, then builds the
 * entry boxes from the section's field definitions. A typed or searched code brings in a product
 * recordset that stays held until the code changes; its prices and stock feed the boxes and the
 * checks made on saving. Values travel from the boxes to the section's definitions, and the
 * section writes the SQL from there. The flags Agregando and Editando decide what keys, focus and
 * lookups do, so they must be set before the mode is applied.
 */
#include "FrmItemsCC.h"

#include "Ask.h"
#include "BarraEstado.h"
#include "BotonesStandard.h"
#include "ClassFactory.h"
#include "DlgPersonal.h"
#include "Espera.h"
#include "GeneralPRG.h"
#include "ControlCampo.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "StepRunner.h"
#include "TsrADO.h"
#include "TsrAdoBL.h"
#include "TsrCampo.h"
#include "TsrFuente.h"
#include "TsrTwips.h"
#include "VbError.h"
#include "VbFormat.h"
#include "cCampo.h"
#include "cFormulario.h"
#include "frmDocumentosES.h"
#include "items/ReglasItems.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace telvar::documents::outgoing {

namespace {

// Shared by the two ways a save can fail at the database: no line number obtained, or the
// statement not executed.
const QString kLineaNoGuardada = QStringLiteral("Ocurrio un error. El registro no se guardó");

}  // namespace

// Makes the dialog available by the name "FRMITEMSCC"; the factory builds it without a parent.
void FrmItemsCC::Registrar() {
    ClassFactory::registerClass<QWidget>(QStringLiteral("FRMITEMSCC"),
                                         []() -> std::unique_ptr<QWidget> { return std::make_unique<FrmItemsCC>(); });
}

FrmItemsCC::FrmItemsCC(QWidget* parent) : DialogoItems(parent) {
    setObjectName(QStringLiteral("FrmItemsCC"));
    variante.tabla = QStringLiteral("itemssalidas");
    variante.llave = QStringLiteral("IdSalida");
    variante.candadoEditarPorCostos = true;
    // Delete's lock reads the entry line of the section's IdEntrada, as purchase types keep it.
    variante.tablaEliminar = QStringLiteral("itemsentradas");
    variante.llaveEliminar = QStringLiteral("IdEntrada");
    variante.columnaCodigo = QStringLiteral("CodProducto");
    Construir();
}

FrmItemsCC::~FrmItemsCC() = default;

// Runs from the constructor, before the section's definitions are at hand, so just the three fixed
// boxes are made here and DisponerCampos adds the others during the load. Positions are in twips,
// relative to the parent frame.
void FrmItemsCC::Construir() {
    setWindowTitle(QStringLiteral("Insertar Items de Salidas"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The height comes to 7655 twips; the status bar, the lowest piece, ends at 7080 + 540 = 7620.
    setFixedSize(TsrTwips::toPixels(7740), TsrTwips::toPixels(8055 - 400));

    auto* frame2 = new QGroupBox(QStringLiteral("Buscar articulos: "), this);
    UbicarTw(frame2, 60, 60, 7620, 2700);
    auto* etiqueta = new QLabel(QStringLiteral("Codigo:"), frame2);
    etiqueta->setFont(FuenteDiseno(etiqueta, "MS Sans Serif", 18, true, true));
    UbicarTw(etiqueta, 120, 360, 1560, 495);
    txtCodigo_ = new QLineEdit(frame2);
    txtCodigo_->setObjectName(QStringLiteral("txtCodigo"));
    txtCodigo_->setAlignment(Qt::AlignCenter);
    txtCodigo_->setReadOnly(true);
    txtCodigo_->setFont(FuenteDiseno(txtCodigo_, "Times New Roman", 24, false, false));
    UbicarTw(txtCodigo_, 1740, 300, 3000, 600);

    frame4_ = new QGroupBox(QStringLiteral("Digitar items:"), this);
    UbicarTw(frame4_, 3720, 2820, 3960, 3000);
    // Position in campos_ matters: box i belongs to field definition i + 1. Box 0 stays hidden but
    // has to exist to keep that offset, and box 1 lives in the search frame beside the code.
    for (int i = 0; i < 3; ++i) {
        auto* c = new dataforms::TsrCampo(i == 1 ? static_cast<QWidget*>(frame2) : frame4_);
        c->setObjectName(QStringLiteral("Campos%1").arg(i));
        if (i == 0) {
            c->hide();
            c->moverTw(120, 240);
        } else if (i == 1) {
            // The product's name, large, under the code box.
            c->moverTw(120, 1080);
            c->setHeight(1500);
            c->hide();
        } else {
            c->moverTw(120, 240);
            c->setHeight(420);
        }
        c->setTabIndex(i);
        campos_.append(c);
    }
    auto* oculto = new QLineEdit(frame4_);
    oculto->setObjectName(QStringLiteral("txtCampo0"));
    oculto->hide();

    auto* existencias = MarcoExistencias();
    UbicarTw(existencias, 60, 2820, 3600, 3000);

    auto* frame3 = new QGroupBox(this);
    UbicarTw(frame3, 60, 5880, 3600, 1140);
    QPushButton* cerrar = CrearBotones(frame3);
    // Qt hides a widget when its parent changes, so the close button is placed in its new frame's
    // coordinates and then shown again.
    cerrar->setParent(frame2);
    UbicarTw(cerrar, 6960, 300, 495, 540);
    cerrar->show();

    auto* frame5 = new QGroupBox(QStringLiteral("Total cotización: "), this);
    frame5->setFont(FuenteDiseno(frame5, "MS Sans Serif", 12, false, false));
    UbicarTw(frame5, 3720, 5880, 3960, 1140);
    txtST_ = new QLineEdit(QStringLiteral("$ 0"), frame5);
    txtST_->setObjectName(QStringLiteral("txtST0"));
    txtST_->setFrame(false);
    txtST_->setAlignment(Qt::AlignCenter);
    txtST_->setReadOnly(true);
    // Keeps the total out of the Tab order, so entry runs from the boxes to the buttons.
    txtST_->setFocusPolicy(Qt::NoFocus);
    txtST_->setBackgroundRole(QPalette::Button);
    txtST_->setFont(FuenteDiseno(txtST_, "Times New Roman", 18, false, false));
    UbicarTw(txtST_, 120, 400, 3720, 600);

    UbicarTw(BarraEstadoItems(), 0, 7080, 7740, 540);
    connect(BarraEstadoItems(), &BarraEstado::PanelDblClick, this, [this](int) {
        StepRunner::guardEvent(QStringLiteral("BarraEstado_DblClick"), [this] { BarraEstado_DblClick(); });
    });
    txtCodigo_->installEventFilter(this);
    connect(txtCodigo_, &QLineEdit::textChanged, this, [this] { txtCodigo_Change(); });
}

// ---------------------------------------------------------------------------------------------
// Load, layout, display, modes

void FrmItemsCC::showEvent(QShowEvent* e) {
    // Qt sends a show event each time the window reappears. Form_Load raises cargado_ at its
    // start, so the load is not repeated, even when the first one failed or was called directly.
    DialogoItems::showEvent(e);
    if (cargado_) return;
    Form_Load();
    if (ErrorCarga) CerrarTrasCarga(QStringLiteral("Ocurrio un error cargando el Formulario Items"));
}

// Loads in a fixed order: the connection and the boxes come before the mode, since FijarModo walks
// the boxes to lock them, and the lines come before Mostrar, which reads the current one. A
// failure is left in ErrorCarga for showEvent, which then closes the dialog.
void FrmItemsCC::Form_Load() {
    cargado_ = true;
    ErrorCarga = false;
    const bool ok = Atrapar([this] {
        campos_[1]->show();
        // Everything after this line depends on the host window and its buttons, so opening the
        // dialog without them stops the load with Visual Basic's error 91.
        if (!FrmPadre || !FrmPadre->Botones()) throw VbError(91, QStringLiteral("Object variable or With block variable not set"));
        CnDoc = FrmPadre->Botones()->EntornoDatos();
        UsarLector = FrmCfg ? frmDocumentosES::UsarLector(FrmCfg->CodForm) : 0;
        DisponerCampos();
        CargarParametros();
        CargarTipoCliente();
        PresionoF1 = false;
        FijarModo(QStringLiteral("Navegacion"));
        Agregando = Editando = false;
        RsPrimary = FrmPadre->RsSecondary();
        Mostrar(false);
        CargarExisNeg();
        PosRS();
        // With no line to stand on there is no product code to read, so the lookup and the stock
        // are skipped.
        if (!IrALineaInicial()) return;
        QString codigo = (*RsPrimary)[QStringLiteral("codproducto")].Value().toText();
        EstaEnLista(codigo);
        MostrarExistencias(codigo);
    });
    if (!ok) ErrorCarga = true;
}

// Matches definitions, counted from 1, with boxes, counted from 0, creating the boxes that are
// lacking. Definition 4 finds three boxes, so it creates campos_[3] under campos_[2].
void FrmItemsCC::DisponerCampos() {
    if (!SecCfg) return;
    appdef::cCampos& defs = SecCfg->Campos();
    for (int k = 1; k <= defs.Count(); ++k) {
        appdef::cCampoPtr def = defs.Item(k);
        if (!def) break;
        // The first later definition of zero width ends the layout: it and those after it get no
        // new box, though FijarValor can still give them a value.
        if (k > 1 && def->AnchoCampo == 0) break;
        if (campos_.size() <= k - 1) {
            dataforms::TsrCampo* previo = campos_[k - 2];
            auto* c = new dataforms::TsrCampo(frame4_);
            c->setObjectName(QStringLiteral("Campos%1").arg(k - 1));
            c->setTabIndex(previo->TabIndex() + 1);
            c->setHeight(420);
            // Boxes step down 420 twips from the one before: box 2 is at 240, box 3 at 660, box 4
            // at 1080.
            c->moverTw(campos_[2]->LeftTw(), previo->TopTw() + 420);
            c->show();
            campos_.append(c);
        }
        dataforms::TsrCampo* c = campos_[k - 1];
        // The hidden box is linked to its definition so that FijarValor can find it, but takes no
        // layout. The link is a plain pointer, so the section's definitions must outlive the
        // boxes.
        if (k == 1) {
            c->cmp = def.get();
            continue;
        }
        c->setTsrCmp(def.get());
        c->setAnchoTxt(int(def->AnchoCampo));
        if (def->Alto > 0) c->setTipoDatos(Variant(QStringLiteral("TEXTOML")));
        if (def->Alto != 0) {
            c->setHeight(def->Alto);
            c->Multilinea(def->Alto);
        }
    }
    // Starts at 3 because each step links a box to its predecessor, the first link being box 2 to
    // box 3.
    for (int i = 3; i < campos_.size(); ++i) setTabOrder(campos_[i - 1], campos_[i]);
    ConectarCampos(campos_, 1);
}

// Fills the boxes from the current line, or with the definitions' default values when asked to
// clear or when no line is current. Clearing leaves the code box as it was.
void FrmItemsCC::Mostrar(bool Limpiar) {
    if (!SecCfg) return;
    appdef::cCampos& defs = SecCfg->Campos();
    const bool sinFila = !RsPrimary || RsPrimary->State() != ado::adStateOpen || RsPrimary->isBOF() || RsPrimary->isEOF();
    if (Limpiar || sinFila) {
        for (int j = 1; j < campos_.size(); ++j)
            if (appdef::cCampoPtr d = defs.Item(j + 1)) campos_[j]->setTexto(Variant(d->ValorPred));
        return;
    }
    // Written without raising IgnorarCambio, so a different code fires txtCodigo_Change and the
    // product held for the previous line is dropped.
    txtCodigo_->setText((*RsPrimary)[QStringLiteral("codproducto")].Value().toText());
    for (int j = 1; j < campos_.size(); ++j) {
        appdef::cCampoPtr d = defs.Item(j + 1);
        if (!d) continue;
        // A field the line set lacks (the product's name) shows what the lookup gives it.
        if (TsrAdoBL::ExisteCampoRS(RsPrimary, d->Nombre)) campos_[j]->setTexto((*RsPrimary)[d->Nombre].Value());
        else campos_[j]->setTexto(Variant(d->ValorPred));
    }
}

// Takes "Navegacion" or "Edicion" in any case and ignores other texts. Adding and editing share
// the second mode; Agregando tells them apart and must already be set when this is called.
void FrmItemsCC::FijarModo(const QString& Modo) {
    const QString m = Modo.toUpper();
    const bool navegar = m == u"NAVEGACION";
    if (!navegar && m != u"EDICION") return;
    FijarModoBotones(m);
    txtCodigo_->setReadOnly(navegar);
    if (navegar && FrmPadre && FrmPadre->Botones()) EsNuevoM = FrmPadre->Botones()->EsNuevoM;
    // A new line starts without a held product.
    if (!navegar && Agregando) RsProducto.reset();
    appdef::cCampos* defs = SecCfg ? &SecCfg->Campos() : nullptr;
    for (int i = 1; i < campos_.size(); ++i) {
        dataforms::TsrCampo* c = campos_[i];
        c->NuevoEditado = !navegar;
        if (navegar) {
            c->setLocked(true);
            continue;
        }
        appdef::cCampoPtr d = defs ? defs->Item(i + 1) : nullptr;
        // AUTO fields are computed when they get the focus, so they keep the lock that browsing
        // put on them.
        if (!d || d->FormaGenerar.toUpper() != u"AUTO") c->setLocked(false);
    }
}

Currency FrmItemsCC::TotalDocumento() {
    // The total is read from the host window's box, at the position the section gives in IndexST,
    // and not summed here; without that box it is zero.
    if (FrmPadre && FrmPadre->txtST() && SecCfg)
        if (dataforms::ControlCampo* c = FrmPadre->txtST()->Item(SecCfg->IndexST)) return items::DineroDe(c->Texto());
    return Currency();
}

// ---------------------------------------------------------------------------------------------
// Section fields

Variant FrmItemsCC::ValorCampo(const QString& nombre) const {
    appdef::cCampoPtr d;
    // A field the section lacks gives an empty Variant, which a caller cannot tell from an empty
    // value; TieneCampo answers that question.
    if (!SecCfg || !SecCfg->Campos().ExisteCmp(nombre, &d) || !d) return Variant();
    return d->ValorActual();
}

bool FrmItemsCC::TieneCampo(const QString& nombre) const {
    appdef::cCampoPtr d;
    return SecCfg && SecCfg->Campos().ExisteCmp(nombre, &d) && d;
}

// Sets a field by name, in its box if it has one and in its definition. A name the section lacks
// is ignored, so a save can offer values that some sections do not keep.
void FrmItemsCC::FijarValor(const QString& nombre, const Variant& v) {
    appdef::cCampoPtr d;
    if (!SecCfg || !SecCfg->Campos().ExisteCmp(nombre, &d) || !d) return;
    for (dataforms::TsrCampo* c : campos_)
        if (c->cmp == d.get()) c->setTexto(v);
    // Done outside the loop so that a field with no box still carries its value when the section
    // generates the SQL.
    d->setValorActual(v);
}

// Sets a field by box position and marks it as changed. A position past the last box is ignored,
// which lets callers fill optional boxes without checking first; a negative one is not filtered.
void FrmItemsCC::FijarCampo(int i, const Variant& v) {
    if (i >= campos_.size()) return;
    campos_[i]->setTexto(v);
    if (campos_[i]->cmp) campos_[i]->cmp->setValorActual(v);
    campos_[i]->HuboCambios = true;
}

// From the last box the focus goes to button 7, the one that saves.
void FrmItemsCC::MoverSiguiente(int Index) {
    if (Index + 1 < campos_.size()) campos_[Index + 1]->SetFocus();
    else cmdBD(7)->setFocus();
}

void FrmItemsCC::Campos_GotFocus(int Index) {
    dataforms::TsrCampo* c = campos_.value(Index);
    if (!c) return;
    // Box 3 is handled as the unit price: it shows the list price as a tip and, on a new line,
    // takes it when the box reads zero. An edited line keeps its zero.
    if (Index == 3) {
        c->setToolTip(QStringLiteral("Precio de Lista: ") + VbFormat::format(Variant(PrecioLis), QStringLiteral("Currency")));
        if (items::DineroDe(c->Texto()).isZero() && Agregando) FijarCampo(3, Variant(PrecioLis));
    }
    if (!c->NuevoEditado || !SecCfg) return;
    const QString forma = c->FormaGenerar.toUpper();
    if (forma == u"AUTO") {
        appdef::cCampoPtr d = SecCfg->Campos().Item(Index + 1);
        if (d && CnDoc) {
            QString f = SecCfg->FormulaRemVal(d->Formula);
            FijarCampo(Index, Variant(CnDoc->Formula(f)));
        }
        // An AUTO field never holds the focus: once computed it passes it on, and if the next box
        // is AUTO too, its own focus event passes it on again.
        MoverSiguiente(Index);
    } else if (forma == u"RECORDAR" && c->cmp) {
        FijarCampo(Index, c->cmp->ValorRecordar);
    }
}

// Enter moves to the next box, unless the field's own action is GUARDAR: then it saves while a
// line is open, or returns to the code box while browsing.
void FrmItemsCC::Campos_KeyPress(int Index, int KeyAscii) {
    if (KeyAscii != 13) return;
    dataforms::TsrCampo* c = campos_.value(Index);
    if (c && c->AccionENTER.toUpper() == u"GUARDAR") {
        if (Agregando || Editando) cmdBD_Click(7);
        else txtCodigo_->setFocus();
        return;
    }
    MoverSiguiente(Index);
}

// Key codes are Visual Basic's: 113 is F2, 114 is F3 and 120 is F9. F3 works while browsing, F9
// opens the calculator while a line is open, and its result is written only when the calculator
// returns true.
void FrmItemsCC::Campos_KeyDown(int Index, int KeyCode) {
    const bool modo = Agregando || Editando;
    if (KeyCode == 114 && !modo) cmdBD_Click(4);
    else if (KeyCode == 113) cmdBD_Click(5);
    else if (KeyCode == 120 && modo) {
        QString inicial = campos_[Index]->Texto().toText();
        Currency resultado;
        if (GeneralPRG::Calculadora(inicial, resultado, -1)) FijarCampo(Index, Variant(resultado));
    }
}

// ---------------------------------------------------------------------------------------------
// Code box, lookup, search, stock

void FrmItemsCC::EscribirCodigo(const QString& texto) {
    // setText emits textChanged before it returns, so raising the flag around it is enough to keep
    // txtCodigo_Change from dropping the held product.
    IgnorarCambio = true;
    txtCodigo_->setText(texto);
    IgnorarCambio = false;
}

// A held product is valid only for the code it was found with. Any typed change drops it, which
// makes EstaEnLista query again, and clears PresionoF1 so that the search can open.
void FrmItemsCC::txtCodigo_Change() {
    if (IgnorarCambio) return;
    cmdBD(7)->setDefault(false);
    PresionoF1 = false;
    RsProducto.reset();
}

// Copies the product's figures into the members that the price panel, the stock panel and Guardar
// use. A column absent from the recordset reads as an empty Variant, so the code lookup and the
// search can both feed it.
void FrmItemsCC::TomarProducto(ado::Recordset& rs) {
    const auto col = [&rs](const char* c) {
        const QString n = QString::fromLatin1(c);
        return rs.Fields().contains(n) ? rs[n].Value() : Variant();
    };
    IVA = items::DecimalDe(col("PorIVA"));
    // The list price loses its decimals downwards: 1234.75 is held as 1234.
    PrecioLis = Currency::fromDecimal(items::DineroDe(col("PrecioVenta")).toDecimal().floor());
    // Cost floor, imported limit and global stock need the product's own values.
    PrecioCos = items::DineroDe(col("CostoVal"));
    Origen = col("Origen").toText();
    ExisGlo = items::DineroDe(col("Existencia"));
    PrecioMinimo = MinimoSinPiso();
    PanelPrecio();
    PanelExisGlobal();
}

// Starts the line with the product's data and a quantity of 1. Columns 1 and 3 are taken by
// position, so reordering the columns of the product views would put other data in the name and
// price boxes.
void FrmItemsCC::LlenarLinea(bool conReferencia) {
    if (!RsProducto || RsProducto->isEOF() || RsProducto->isBOF()) return;
    ado::Recordset& rs = *RsProducto;
    FijarCampo(1, rs.Fields()[1].Value());
    FijarCampo(2, Variant(1));
    if (rs.Fields().Count() > 3) FijarCampo(3, rs.Fields()[3].Value());
    // Box 5 belongs to definition 6, hence the different numbers; its value comes from that
    // definition's formula, evaluated by the connection.
    if (campos_.size() > 5 && SecCfg && CnDoc)
        if (appdef::cCampoPtr d = SecCfg->Campos().Item(6)) {
            QString f = SecCfg->FormulaRemVal(d->Formula);
            FijarCampo(5, Variant(CnDoc->Formula(f)));
        }
    if (conReferencia && campos_.size() > 6 && rs.Fields().contains(QStringLiteral("Referencia")))
        FijarCampo(6, rs[QStringLiteral("Referencia")].Value());
}

// Tells whether the code can stand, and on a new line also fills the boxes. A product already held
// answers without a query. The emptiness test reads the code box while the query uses CODIGO, so
// callers pass the box's own code.
bool FrmItemsCC::EstaEnLista(QString& CODIGO, const QString&) {
    if (txtCodigo_->text().trimmed().isEmpty()) return false;
    if (RsProducto && RsProducto->RecordCount() > 0) {
        if (Agregando) LlenarLinea(false);
        return true;
    }
    // Product values are fetched just for a new line; otherwise any code that is not blank is
    // accepted here, as happens when the load calls this while browsing.
    if (!Agregando) return true;
    Espera espera;
    if (!CnDoc) return false;
    // Every line looks its code up: the view's statement stays prepared, only the code is sent.
    ado::RecordsetPtr rs =
        AbrirVistaProducto(QStringLiteral("03ListaServiciosCodigo"), CODIGO, CnDoc, CnDoc, {{QStringLiteral("CONTE"), Variant(Conte)}});
    if (!rs || rs->isEOF()) return false;
    rs->MoveFirst();
    // Must be held before LlenarLinea, which reads RsProducto and does nothing without it.
    RsProducto = rs;
    TomarProducto(*rs);
    LlenarLinea(false);
    return true;
}

// Refreshes the stock grid, the local stock, the stock-keeping flag and the total. Guardar checks
// quantities against these members, so this has to run for the current product before a save. If
// the query gives no recordset, the previous figures remain.
void FrmItemsCC::MostrarExistencias(const QString& Codigo) {
    Espera espera;
    ado::RecordsetPtr rs = AbrirExistencias(QStringLiteral("03ExistenciasPtosVentas"), Codigo);
    if (!rs) return;
    rsExis = rs;
    ExisLoc = LlenarExistencias(*rs);
    PanelExisLocal();
    ManejaExistencia = ManejaExistenciasDe(txtCodigo_->text());
    txtST_->setText(VbFormat::format(Variant(TotalDocumento()), QStringLiteral("Currency")));
}

void FrmItemsCC::BuscarLista(int Shift) {
    cmdBD(7)->setDefault(false);
    if ((!Agregando && !Editando) || PresionoF1) return;
    const QString t = txtCodigo_->text().trimmed();
    // A lone wildcard is cleared before the text is handed to the search, so it is not looked for
    // literally.
    if (t == u"*" || t == u"%" || t.isEmpty()) EscribirCodigo(QString());
    Busqueda b;
    b.vista = QStringLiteral("03ListaServiciosPCT");
    b.texto = txtCodigo_->text();
    // Without modifier keys the search goes by name; with any of them, by code.
    b.columna = Shift == 0 ? QStringLiteral("NombreProd") : QStringLiteral("IdProd");
    b.valores = {{QStringLiteral("CONTE"), Variant(Conte)}};
    b.anchos = QStringLiteral("1400;5000;1800;1600");
    b.entorno = Sesion().fmED ? Sesion().fmED : CnDoc;
    ado::RecordsetPtr elegida;
    // The callback returns the price the search asks for, and is also the way the recordset gets
    // out to be held afterwards. It captures a local by reference, so it must not be called once
    // this method has ended.
    b.precio = [this, &elegida](const ado::RecordsetPtr& rs) {
        elegida = rs;
        TomarProducto(*rs);
        return PrecioLis;
    };
    // The search receives the code box; with the flag raised, a code written there does not count
    // as typing.
    IgnorarCambio = true;
    const bool ok = BuscarProducto(b, txtCodigo_);
    IgnorarCambio = false;
    if (!ok) return;
    RsProducto = elegida;
    if (Agregando) LlenarLinea(true);
    focusNextChild();
}

// Enter on a new line. An empty box does nothing, a space or wildcard opens the search at once,
// and a code that is not found opens it too.
void FrmItemsCC::IngresarCodigo() {
    const QString t = txtCodigo_->text();
    if (t.isEmpty()) return;
    if (t == u" " || t == u"*" || t == u"%") {
        BuscarLista(0);
        return;
    }
    QString codigo = t;
    if (!EstaEnLista(codigo)) {
        BuscarLista(0);
        return;
    }
    if (UsarLector == 2) {
        // The stock must be read before button 7 is pressed, because the save compares the
        // quantity with it.
        MostrarExistencias(codigo);
        // The reader's line: one unit at the list price, saved, and the next line started.
        FijarCampo(2, Variant(1));
        FijarCampo(3, Variant(PrecioLis));
        cmdBD_Click(7);
        cmdBD_Click(4);
    } else {
        campos_[1]->SetFocus();
        // Lets the focus change show on screen before the stock query runs.
        QApplication::processEvents();
    }
    MostrarExistencias(txtCodigo_->text());
}

void FrmItemsCC::txtCodigo_KeyDown(int KeyCode, int Shift) {
    const bool modo = Agregando || Editando;
    switch (KeyCode) {
    case 80:
        if (Shift == 2) Terminar(txtCodigo_->text());
        break;
    case 13:
        // Enter acts here only on a new line; for browsing and editing it is txtCodigo_KeyPress
        // that answers, so one press never does both jobs at this point.
        if (Agregando) IngresarCodigo();
        break;
    case 122: BuscarLista(Shift); break;
    case 113: cmdBD_Click(5); break;
    case 114:
        if (!modo) cmdBD_Click(4);
        break;
    default: break;
    }
}

void FrmItemsCC::txtCodigo_KeyPress(int& KeyAscii) {
    if (KeyAscii == 13) {
        if (!Agregando && !Editando) {
            cmdBD_Click(4);
        } else if (Editando) {
            QString codigo = txtCodigo_->text();
            if (EstaEnLista(codigo)) campos_[1]->SetFocus();
            else BuscarLista(0);
        }
    }
    // Shifts plain letters to capitals: 97 ("a") becomes 65 ("A"). Accented letters fall outside
    // the range and stay as they are.
    if (KeyAscii >= 'a' && KeyAscii <= 'z') KeyAscii -= 32;
}

// Returning true keeps the focus in the code box. While browsing it can always be left. A failed
// lookup opens the search and still returns true, even if a product was chosen there.
bool FrmItemsCC::txtCodigo_Validate() {
    if (!Agregando && !Editando) return false;
    QString codigo = txtCodigo_->text();
    if (EstaEnLista(codigo)) {
        // Left by Tab as well as by Enter: the line is checked against this product's stock.
        if (Agregando) MostrarExistencias(codigo);
        return false;
    }
    if (!PresionoF1) BuscarLista(0);
    return true;
}

bool FrmItemsCC::eventFilter(QObject* o, QEvent* e) {
    if (o != txtCodigo_) return DialogoItems::eventFilter(o, e);
    if (e->type() == QEvent::FocusIn) {
        cmdBD(7)->setDefault(false);
        // Selecting has to wait until the box has handled the focus event itself, which comes
        // after this filter and could undo the selection. Tying the timer to the box cancels it if
        // the box is destroyed.
        QTimer::singleShot(0, txtCodigo_, [this] { txtCodigo_->selectAll(); });
        return false;
    }
    if (e->type() == QEvent::FocusOut) {
        AlSalir(txtCodigo_, *static_cast<QFocusEvent*>(e), QStringLiteral("txtCodigo_Validate"), [this] { return txtCodigo_Validate(); });
        return false;
    }
    if (e->type() != QEvent::KeyPress) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    // Other modifiers, such as the keypad's, are masked out so that the exact comparison with Ctrl
    // below still holds.
    const auto mods = k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    // Builds Visual Basic's mask: Shift 1, Ctrl 2, Alt 4, so Ctrl+Shift gives 3.
    int shift = 0;
    if (mods & Qt::ShiftModifier) shift |= 1;
    if (mods & Qt::ControlModifier) shift |= 2;
    if (mods & Qt::AltModifier) shift |= 4;
    int codigo = 0;
    switch (k->key()) {
    case Qt::Key_P:
        if (mods == Qt::ControlModifier) codigo = 80;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter: codigo = 13; break;
    case Qt::Key_F11: codigo = 122; break;
    case Qt::Key_F2: codigo = 113; break;
    case Qt::Key_F3: codigo = 114; break;
    default: break;
    }
    if (codigo) {
        TeclaCodigo(QStringLiteral("txtCodigo_KeyDown"), [&] { txtCodigo_KeyDown(codigo, shift); }, QStringLiteral("Ocurrio el Error No. "));
        if (codigo == 13 && !Agregando) {
            int ascii = 13;
            StepRunner::guardEvent(QStringLiteral("txtCodigo_KeyPress"), [&] { txtCodigo_KeyPress(ascii); });
        }
        // The key ends here; otherwise Enter would also travel on to the dialog and could press
        // its default button.
        return true;
    }
    if (mods & (Qt::ControlModifier | Qt::AltModifier)) return false;
    if (k->text().isEmpty()) return false;
    const QChar ch = k->text().at(0);
    // Lowercase letters are replaced by inserting the capital directly, which still fires the
    // change event. In a read-only box the key is swallowed.
    if (ch >= u'a' && ch <= u'z') {
        if (!txtCodigo_->isReadOnly()) txtCodigo_->insert(QString(ch.toUpper()));
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Save and delete

bool FrmItemsCC::Guardar() {
    // Validates first and writes afterwards: typed numbers, discount, then the price and stock
    // rules. Returning false leaves the line open for correction.
    if (!SecCfg || !CnDoc) return false;
    // A number field holding a word is refused naming it, never read as 0.
    if (!items::NumerosTecleados(campos_)) return false;
    // The line set may be closed or stand before the first or after the last row; the reads of its
    // columns below depend on this flag.
    const bool fila = RsPrimary && RsPrimary->State() == ado::adStateOpen && !RsPrimary->isEOF() && !RsPrimary->isBOF();
    SecCfg->ValorLlaveUnica = fila ? (*RsPrimary)[SecCfg->LlaveUnica].Value() : Variant(QString());
    const Currency cant = items::DineroDe(ValorCampo(QStringLiteral("Cant")));
    const Currency valor = items::DineroDe(ValorCampo(QStringLiteral("ValorUnit")));
    const Decimal dto = items::DecimalDe(ValorCampo(QStringLiteral("DtoDir")));
    if (!GeneralPRG::DescuentoValido(dto)) {
        Ask::msgBox(GeneralPRG::MensajeDescuento(dto, items::TituloCampo(campos_, QStringLiteral("DtoDir"))), vbOKOnly | vbExclamation);
        return false;
    }
    // When editing, the quantity already stored counts as available. With a global stock of 4 and
    // a stored 5, up to 9 units pass the comparison below, and 10 triggers the two extra queries.
    const Currency anterior = Editando && fila && TieneCampo(QStringLiteral("Cant"))
                                  ? items::DineroDe((*RsPrimary)[QStringLiteral("Cant")].Value())
                                  : Currency();
    items::ReglasCC reglas;
    reglas.producto = {PrecioLis, PrecioCos, ExisGlo, ExisLoc, Origen, false, ManejaExistencia};
    if (cant > ExisGlo + anterior) {
        reglas.producto.aperturaPendiente = items::MesAperturaPendiente(CnDoc);
        reglas.producto.entradasSinAprobar = items::EntradasSinAprobar(CnDoc, txtCodigo_->text());
    }
    reglas.descuentos = {TieneDescuentoTC, DescuentoTC, MaxDN, MaxDI};
    reglas.autoServicio = items::Verdadero(items::ParametroGeneral(QStringLiteral("AutoServicio")));
    reglas.permiteExisNeg = PermiteExisNeg;
    reglas.lanzarPrecioMinimo = LanzarPrecioMinimo;
    const items::ResultadoRegla r = reglas.Validar({cant, valor, dto, anterior});
    // A refusal that points to no box leaves the minimum price shown until now.
    if (r.foco != items::Foco::Ninguno || r.aceptada) PrecioMinimo = r.precioMinimo;
    if (!r.aceptada) {
        // A refused price is replaced by the one the rule proposes, or by zero if it proposes
        // none; other refusals send the focus to the quantity.
        if (r.foco == items::Foco::Precio && campos_.size() > 3) {
            FijarCampo(3, Variant(r.precioCaja.value_or(Currency())));
            campos_[3]->SetFocus();
        } else if (campos_.size() > 2) {
            campos_[2]->SetFocus();
        }
        return false;
    }
    if (Agregando) {
        dbaccess::TsrADO* ed = Sesion().fmED ? Sesion().fmED : CnDoc;
        // The number is requested once the rules have accepted the line, so a refused line does
        // not ask for one.
        const int n = ed->TablaConsec(QStringLiteral("itemssalidas"));
        // Without a number the key would end in "-0" and clash with the next such line.
        if (n < 1) {
            Ask::msgBox(kLineaNoGuardada);
            return false;
        }
        // The line's key joins the document's key and the number: document "D12" with number 57
        // gives "D12-57".
        const QString llave = Llave.toText() + QStringLiteral("-") + QString::number(n);
        FijarValor(QStringLiteral("CodProducto"), Variant(txtCodigo_->text()));
        FijarValor(QStringLiteral("DocRelacionado"), Llave);
        FijarValor(QStringLiteral("Orden"), Variant(n));
        FijarValor(QStringLiteral("IdSalida"), Variant(llave));
        LineaGuardada = llave;
        if (FUENTE && !FUENTE->ManejaIVA()) FijarValor(QStringLiteral("IVA"), Variant(0));
    } else {
        if (!fila) return false;
        // When the line set has no Iva column, the stored rate is read from the table and compared
        // with the one held; the field is written only if the rule gives a different rate.
        if (FUENTE && FUENTE->ManejaIVA() && !TsrAdoBL::ExisteCampoRS(RsPrimary, QStringLiteral("Iva"))) {
            const QString t = CnDoc->ObtenerDato(QStringLiteral("itemssalidas"), QStringLiteral("IdSalida"),
                                                 (*RsPrimary)[QStringLiteral("IdSalida")].Value().toText(), QStringLiteral("Iva"),
                                                 QStringLiteral("'"), QString());
            const auto guardada = Decimal::parse(t.trimmed());
            if (!guardada) return false;  // a stored rate that is no number ends the save
            const items::ResultadoIVA iva = items::ReglasFV::TasaIVA(*guardada, IVA);
            if (iva.tasa != *guardada) FijarValor(QStringLiteral("IVA"), Variant(iva.tasa));
        }
        FijarValor(QStringLiteral("CodProducto"), Variant(txtCodigo_->text()));
        if (campos_.size() > 1) FijarValor(QStringLiteral("NombreProd"), campos_[1]->Texto());
    }
    // The section builds the statement from its definitions' values, so every FijarValor has to
    // come before this call.
    QString sql = SecCfg->GenerarSQL();
    if (Sesion().modoDepuracion) DlgPersonal::MostrarTexto(sql);
    int filas = 0;
    // On failure Agregando and Editando are left untouched, so the line stays open and can be
    // saved again.
    if (!CnDoc->ExecuteSQL(sql, filas)) {
        Ask::msgBox(kLineaNoGuardada);
        return false;
    }
    // The window's lines and totals are read again by the caller (the save button, Ctrl+P).
    Agregando = Editando = false;
    return true;
}

bool FrmItemsCC::EliminarItem() {
    // The callback reads the code from the current row of RsPrimary without checking it, so it
    // must run with the line set open and standing on a row.
    return Eliminar(CnDoc, QStringLiteral("itemssalidas"), QStringLiteral("IdSalida"), [this] {
        QString codigo = (*RsPrimary)[QStringLiteral("codproducto")].Value().toText();
        EstaEnLista(codigo);
        MostrarExistencias(codigo);
    });
}

}  // namespace telvar::documents::outgoing
