/*
 * Runs the dialog where the lines of a document in itemssalidas are browsed, added, edited and
 * deleted. The first show loads the connection, settings and recordset from the parent form; after
 * that the buttons and the keys caught by the event filter meet in cmdBD_Click. A product lookup
 * leaves prices, tax rate and stock in members, and Guardar passes them to the rules before it
 * writes, so the lookup has to come first. Agregando and Editando tell which kind of entry is
 * open, and Ocupado silences the recalculation while the code itself writes to the boxes.
 */
#include "FrmItemsFV.h"

#include "Ask.h"
#include "BarraEstado.h"
#include "BotonesStandard.h"
#include "ClassFactory.h"
#include "GeneralBDDatos.h"
#include "GeneralPRG.h"
#include "LineasSalida.h"
#include "ReglasItems.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "StepRunner.h"
#include "TsrADO.h"
#include "UnansweredQuestion.h"
#include "TsrAdoBL.h"
#include "TsrTwips.h"
#include "UserSettings.h"
#include "VbConvert.h"
#include "VbFormat.h"
#include "cFormulario.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace telvar::documents::items {

namespace {

int Px(int twips) { return TsrTwips::toPixels(twips); }

QString Fmt(const Variant& v, const char* f) { return VbFormat::format(v, QString::fromLatin1(f)); }

// A box's text as money by the regional pattern; empty is 0, text that does not fit is none.
std::optional<Currency> Leido(const QString& texto) {
    if (texto.trimmed().isEmpty()) return Currency();
    // A failed conversion becomes an empty optional, so Guardar can tell unreadable text from a
    // real zero.
    try {
        return GeneralPRG::TextoAMoneda(Variant(texto.trimmed()));
    } catch (const VbError&) {
        return std::nullopt;
    }
}

// For what is shown while typing: a text that does not fit shows 0 until it is saved.
Currency Numero(const QString& texto) { return Leido(texto).value_or(Currency()); }

// Reads a field's value as money; null, empty or unconvertible values count as 0, so a bad value
// in a row does not stop the display or the save.
Currency Dinero(const Variant& v) {
    if (v.isNull() || v.isEmpty()) return Currency();
    try {
        return v.cCur();
    } catch (const VbError&) {
        return Currency();
    }
}

// The format a line box takes when it loses the focus, indexed by box number: quantity and price
// are Standard, the subtotal Currency. The empty entry belongs to the hidden box 0 and keeps the
// indexes aligned.
const QString kTags[] = {QString(), QStringLiteral("Standard"), QStringLiteral("Standard"), QStringLiteral("Currency")};

}  // namespace

void FrmItemsFV::Registrar() {
    ClassFactory::registerClass<QWidget>(QStringLiteral("FRMITEMSFV"),
                                         []() -> std::unique_ptr<QWidget> { return std::make_unique<FrmItemsFV>(); });
}

// Builds and connects the widgets only. No data is read here, because FrmPadre and the other
// inputs are needed first; Form_Load does that on the first show.
FrmItemsFV::FrmItemsFV(QWidget* parent) : DialogoItems(parent) {
    setObjectName(QStringLiteral("FrmItemsFV"));
    // The same table and key names are written out again in Guardar and EliminarItem, so a change
    // here has to be made there too.
    variante.tabla = QStringLiteral("itemssalidas");
    variante.llave = QStringLiteral("IdSalida");
    setWindowTitle(QStringLiteral("Insertar Items de Salidas"));
    // With CustomizeWindowHint and only the title hint, the title bar carries no close button; the
    // Cerrar button takes its place.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(Px(7740), Px(7395));

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(6, 6, 6, 0);

    auto* frame2 = new QGroupBox(QStringLiteral("Buscar articulos: "), this);
    auto* f2 = new QHBoxLayout(frame2);
    f2->addWidget(new QLabel(QStringLiteral("Codigo:"), frame2));
    txtCodigo_ = new QLineEdit(frame2);
    txtCodigo_->setObjectName(QStringLiteral("txtCodigo"));
    txtCodigo_->setAlignment(Qt::AlignCenter);
    txtCodigo_->setReadOnly(true);
    txtCodigo_->setFixedWidth(Px(1800));
    f2->addWidget(txtCodigo_);
    lblProducto_ = new QLabel(frame2);
    lblProducto_->setObjectName(QStringLiteral("lblProducto"));
    lblProducto_->setWordWrap(true);
    f2->addWidget(lblProducto_, 1);
    auto* cerrar = new QPushButton(QStringLiteral("Cerrar"), frame2);
    cerrar->setToolTip(QStringLiteral("Cerrar"));
    f2->addWidget(cerrar);
    // Cerrar sits in the top frame but shares the index map, so the loop further down names and
    // connects it as button 8.
    cmdBD_.insert(8, cerrar);
    raiz->addWidget(frame2);

    auto* medio = new QHBoxLayout();
    medio->addWidget(MarcoExistencias(), 1);

    auto* frame4 = new QGroupBox(QStringLiteral("Digitar items:"), this);
    auto* f4 = new QGridLayout(frame4);
    // A hidden box fills index 0, which lets FijarModo run over boxes 0 to 3 without a gap.
    auto* oculto = new QLineEdit(frame4);
    oculto->hide();
    txtCampo_.insert(0, oculto);
    const char* titulos[] = {"Cant.", "Vr. Unit", "SubTotal"};
    for (int i = 1; i <= 3; ++i) {
        auto* l = new QLabel(QString::fromUtf8(titulos[i - 1]), frame4);
        // Label names run one behind the box numbers: box 2 goes with lblCampo1, "Vr. Unit".
        // Guardar finds the caption for its message by this name.
        l->setObjectName(QStringLiteral("lblCampo%1").arg(i - 1));
        auto* t = new QLineEdit(frame4);
        t->setObjectName(QStringLiteral("txtCampo%1").arg(i));
        t->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        t->setReadOnly(true);
        t->installEventFilter(this);
        connect(t, &QLineEdit::textChanged, this, [this, i] {
            // Only quantity and price start a recalculation; box 3 is where CampoCambio writes the
            // result.
            if (i == 1 || i == 2) CampoCambio();
        });
        f4->addWidget(l, i - 1, 0);
        f4->addWidget(t, i - 1, 1);
        txtCampo_.insert(i, t);
    }
    f4->setRowStretch(3, 1);
    medio->addWidget(frame4, 1);
    raiz->addLayout(medio, 1);

    auto* frame3 = new QGroupBox(this);
    auto* f3 = new QHBoxLayout(frame3);
    const struct {
        int i;
        const char* texto;
        const char* ayuda;
    } botones[] = {{0, "|<", "Primer registro"},   {1, "<", "Registro anterior"}, {2, ">", "Registro Siguiente"},
                   {3, ">|", "Ultimo registro"},   {4, "Nuevo", "Nuevo registro"}, {5, "Editar", "Editar registro"},
                   {6, "Cancelar", "Cancelar"},    {7, "Guardar", "Guardar"},      {9, "Eliminar", "Eliminar"},
                   {11, "Busqueda", "Busqueda"}};
    for (const auto& b : botones) {
        auto* p = new QPushButton(QString::fromUtf8(b.texto), frame3);
        p->setToolTip(QString::fromUtf8(b.ayuda));
        p->setAutoDefault(false);
        if (b.i < 4) p->setFixedWidth(Px(400));
        else p->setMinimumWidth(0);
        f3->setSpacing(2);
        f3->addWidget(p);
        cmdBD_.insert(b.i, p);
    }
    // Nothing is being entered yet, so cancel and save start disabled; FijarModo switches them
    // from here on.
    cmdBD_[6]->setEnabled(false);
    cmdBD_[7]->setEnabled(false);
    for (auto it = cmdBD_.begin(); it != cmdBD_.end(); ++it) {
        const int i = it.key();
        it.value()->setObjectName(QStringLiteral("cmdBD%1").arg(i));
        // Qt makes push buttons in a dialog auto-default, which would let Enter press whichever
        // one is at hand. With that off, Enter belongs to the event filter and to button 7 when it
        // is made the default.
        it.value()->setAutoDefault(false);
        connect(it.value(), &QPushButton::clicked, this, [this, i] { cmdBD_Click(i); });
    }
    raiz->addWidget(frame3);

    auto* frame5 = new QGroupBox(QStringLiteral("Total cotización: "), this);
    auto* f5 = new QHBoxLayout(frame5);
    txtST_ = new QLineEdit(QStringLiteral("$ 0"), frame5);
    txtST_->setObjectName(QStringLiteral("txtST0"));
    txtST_->setAlignment(Qt::AlignCenter);
    txtST_->setFrame(false);
    txtST_->setReadOnly(true);
    txtST_->setFocusPolicy(Qt::NoFocus);
    f5->addWidget(txtST_);
    raiz->addWidget(frame5);

    PonerBarraEstado(this);
    connect(BarraEstadoItems(), &BarraEstado::PanelDblClick, this, [this](int) {
        StepRunner::guardEvent(QStringLiteral("BarraEstado_DblClick"), [this] { BarraEstado_DblClick(); });
    });
    txtCodigo_->installEventFilter(this);
    // A changed code has not been checked, so Enter must not save it, and clearing PresionoF1 lets
    // ValidarCodigo open the search list again for the new text.
    connect(txtCodigo_, &QLineEdit::textChanged, this, [this] {
        cmdBD_[7]->setDefault(false);
        PresionoF1 = false;
    });
}

FrmItemsFV::~FrmItemsFV() = default;

QString FrmItemsFV::TextoCodigo() const { return txtCodigo_->text(); }

// Loads the data on the first show only; hiding and showing the dialog again keeps its state. A
// failed load closes the dialog through CerrarTrasCarga.
void FrmItemsFV::showEvent(QShowEvent* e) {
    DialogoItems::showEvent(e);
    if (cargado_) return;
    // Set before loading, so a show event that arrives while Form_Load is running does not start a
    // second load.
    cargado_ = true;
    Form_Load();
    if (ErrorCarga) CerrarTrasCarga(QStringLiteral("Ocurrio un error cargando el Formulario Items"));
}

// Takes over the parent's connection and recordset, then goes to the row of CodInicial. An error
// is not passed on: it ends up in ErrorCarga, which showEvent reads. Setting cargado_ here as well
// means that a direct call before the first show also counts as the load.
void FrmItemsFV::Form_Load() {
    cargado_ = true;
    auto cargar = [&] {
        if (!FrmPadre || !FrmPadre->Botones()) throw VbError(91, QStringLiteral("Object variable or With block variable not set"));
        CnDoc = FrmPadre->Botones()->EntornoDatos();
        const QString seccion = FrmCfg ? FrmCfg->CodForm : QString();
        // 0 works without a reader. With any other value, Enter in the quantity box saves at once;
        // 1 also proposes quantity and price when that box gets the focus, and 2 saves as soon as
        // a code is entered.
        UsarLector = UserSettings::getSetting(QStringLiteral("TelvarSQL"), seccion, QStringLiteral("UsarLector"), QStringLiteral("0"))
                         .toInt();
        ErrorCarga = false;
        CargarParametros();
        CargarTipoCliente();
        PresionoF1 = false;
        FijarModo(QStringLiteral("Navegacion"));
        Agregando = Editando = false;
        RsPrimary = FrmPadre->RsSecondary();
        Mostrar();
        ActualizarTotal();
        CargarExisNeg();
        PosRS();
        if (RsPrimary && RsPrimary->RecordCount() > 0) {
            // An ADO Find searches forward from the current row and needs one to start from, so a
            // cursor past either end goes to the first row.
            if (RsPrimary->isEOF() || RsPrimary->isBOF()) RsPrimary->MoveFirst();
            RsPrimary->Find(QStringLiteral("CodProducto = ") + ado::sqlLiteral(CodInicial));
            // Without a match the cursor ends at EOF, and the boxes keep what the first Mostrar
            // put there.
            if (!RsPrimary->isEOF()) {
                QString codigo = RsPrimary->Fields()[0].Value().toText();
                EstaEnLista(codigo);
                MostrarExistencias((*RsPrimary)[QStringLiteral("codproducto")].Value().toText());
                Mostrar();
                PosRS();
            }
        }
    };
    if (!Atrapar(cargar)) ErrorCarga = true;
}

// ---------------------------------------------------------------------------------------------
// Modes and display

void FrmItemsFV::FijarModo(const QString& Modo) {
    // Knows two modes, whatever the letter case; any other text changes nothing. Callers set
    // Agregando and Editando themselves, since this only switches buttons and boxes.
    const QString m = Modo.toUpper();
    if (m == u"EDICION") {
        // Close is disabled too, so an open entry is left by saving or cancelling it.
        for (int i : {0, 1, 2, 3, 4, 5, 8, 9}) cmdBD_[i]->setEnabled(false);
        cmdBD_[6]->setEnabled(true);
        cmdBD_[7]->setEnabled(true);
        cmdBD_[7]->setDefault(true);
        txtCodigo_->setReadOnly(false);
        for (int i = 0; i <= 3; ++i) txtCampo_[i]->setReadOnly(false);
    } else if (m == u"NAVEGACION") {
        // Adding, editing and deleting follow the section's permissions; without a configuration
        // all three stay disabled.
        const appdef::cSeccion* d = FrmCfg ? &FrmCfg->SeccionD() : nullptr;
        for (int i : {0, 1, 2, 3, 8}) cmdBD_[i]->setEnabled(true);
        cmdBD_[4]->setEnabled(d && d->PermitirADD);
        cmdBD_[5]->setEnabled(d && d->PermitirEDIT);
        cmdBD_[9]->setEnabled(d && d->PermitirDELETE);
        cmdBD_[6]->setEnabled(false);
        cmdBD_[7]->setEnabled(false);
        cmdBD_[7]->setDefault(false);
        txtCodigo_->setReadOnly(true);
        for (int i = 0; i <= 3; ++i) txtCampo_[i]->setReadOnly(true);
        if (FrmPadre && FrmPadre->Botones()) EsNuevoM = FrmPadre->Botones()->EsNuevoM;
    }
}

void FrmItemsFV::Mostrar(bool Limpiar) {
    // State 0 is a closed recordset in ADO, whose rows cannot be read; the boxes then stay as they
    // are.
    if (!RsPrimary || RsPrimary->State() == 0) return;
    // Without this flag each setText on quantity or price would set off CampoCambio, which would
    // write the subtotal from a half-filled line.
    Ocupado = true;
    // Limpiar empties the boxes without moving the cursor, so cancelling a new line can show the
    // earlier row again.
    if (Limpiar || RsPrimary->isBOF() || RsPrimary->isEOF()) {
        txtCodigo_->clear();
        txtCampo_[1]->clear();
        txtCampo_[2]->setText(Fmt(Variant(Currency()), "Standard"));
        txtCampo_[3]->setText(Fmt(Variant(Currency()), "Standard"));
    } else {
        const Currency cant = Dinero((*RsPrimary)[QStringLiteral("Cant")].Value());
        const Currency valor = Dinero((*RsPrimary)[QStringLiteral("ValorUnit")].Value());
        txtCodigo_->setText((*RsPrimary)[QStringLiteral("codproducto")].Value().toText());
        txtCampo_[1]->setText(Fmt(Variant(cant), "General Number"));
        txtCampo_[2]->setText(Fmt(Variant(valor), "Standard"));
        // The subtotal is worked out and not read from the row: 2 units at 1500 show 3000 in the
        // Standard format.
        txtCampo_[3]->setText(Fmt(Variant(cant * valor), "Standard"));
    }
    Ocupado = false;
}

void FrmItemsFV::PosPanel() { PosRS(); }

void FrmItemsFV::ActualizarTotal() {
    // Zeroed first, so a query that fails or finds no row shows 0 instead of the previous total.
    SubTotalDoc = Currency();
    StepRunner::skipOnError(false, [&] {
        auto rs = GeneralBD::SubtotalDocumento(Llave);
        if (rs && !rs->isEOF()) SubTotalDoc = Dinero((*rs)[QStringLiteral("SubTot")].Value());
    });
    txtST_->setText(Fmt(Variant(SubTotalDoc), "Currency"));
}

// ---------------------------------------------------------------------------------------------
// Lookup

bool FrmItemsFV::EstaEnLista(QString& CODIGO, const QString&) {
    Espera espera;
    // Looks the product up and, when found, loads the members that Guardar and CampoRecibeFoco
    // work with: origin, cost, tax rate, list price, minimum price and global stock. When no row
    // is found they keep the previous product's values, so callers must look at the result. CODIGO
    // is a reference, so callers pass a copy of their own.
    bool resultado = false;
    StepRunner run(Sesion().modoDepuracion);
    run.step(QStringLiteral("EstaEnLista"), [&] {
        resultado = false;
        if (!CnDoc) return;
        // With a reader in use, ResolverLector has to accept the code before the view is opened.
        if (UsarLector != 0 && !ResolverLector(CODIGO, txtCodigo_)) return;
        ado::RecordsetPtr rs = AbrirVistaProducto(QStringLiteral("03ExistenciasGlbVentasCodigo"), CODIGO, CnDoc, CnDoc,
                                                  {{QStringLiteral("TC"), Variant(TC)}});
        if (!rs) {
            Ask::msgBox(QStringLiteral("No se pudo Abrir el DataSet para calcular Existencias Globales << 03ExistenciasGlbVentasCodigo >>"));
            return;
        }
        if (rs->isEOF()) return;
        Origen = (*rs)[QStringLiteral("Origen")].Value().toText();
        PrecioCos = Dinero((*rs)[QStringLiteral("CostoVal")].Value());
        // A database whose view has no PorIVA column still works, with a rate of 0. The counter
        // keeps the notice to the first such lookup instead of repeating it for each product.
        if (TsrAdoBL::ExisteCampoRS(rs, QStringLiteral("PorIVA"))) {
            IVA = DecimalDe((*rs)[QStringLiteral("PorIVA")].Value());
        } else {
            IVA = Decimal();
            if (++AvisosIVA == 1)
                Ask::msgBox(QStringLiteral("Usted esta usando una version de los binarios mas actualizada que su Base de Datos. \r\n"
                                           "Puede seguir trabajando pero podría experimentar resultados impredecibles\r\n"
                                           "Se recomienda obtener Actualizacioes Automáticas"),
                            vbInformation, QStringLiteral("Consulte a Soporte"));
        }
        lblProducto_->setText((*rs)[QStringLiteral("NombreProd")].Value().toText());
        // The list price is rounded down to whole units: 1500.75 becomes 1500. This rounded figure
        // is the one proposed for new lines and handed to the rules.
        PrecioLis = Currency::fromDecimal(Dinero((*rs)[QStringLiteral("PrecioVenta")].Value()).toDecimal().floor());
        // A first minimum, used for the proposed price; Guardar may replace it with the one the
        // rules work out.
        PrecioMinimo = MinimoSinPiso();
        txtCampo_[2]->setToolTip(QStringLiteral("PrecioVenta: ") + PanelPrecio());
        ExisGlo = Dinero((*rs)[QStringLiteral("Existencia")].Value());
        PanelExisGlobal();
        resultado = true;
    });
    return resultado;
}

void FrmItemsFV::MostrarExistencias(const QString& Codigo) {
    Espera espera;
    ado::RecordsetPtr rs = AbrirExistencias(QStringLiteral("03ExistenciasPtosVentas"), Codigo);
    // If the view could not be opened, the local stock and the ManejaExistencia flag stay as they
    // were.
    if (!rs) return;
    ExisLoc = LlenarExistencias(*rs);
    PanelExisLocal();
    ManejaExistencia = ManejaExistenciasDe(txtCodigo_->text());
}

// ---------------------------------------------------------------------------------------------
// Saving and deleting

bool FrmItemsFV::Guardar() {
    // Both boxes must read as numbers before anything else, because Numero below would quietly
    // turn bad text into 0 and save it. The first box that fails gets the message and the focus,
    // and the save ends.
    for (int i : {1, 2}) {
        if (Leido(txtCampo_[i]->text())) continue;
        // Named by the box's caption, as the user sees it.
        const auto* etiqueta = findChild<QLabel*>(QStringLiteral("lblCampo%1").arg(i - 1));
        const QString visto = etiqueta ? etiqueta->text().trimmed() : QString();
        Ask::msgBox(GeneralPRG::MensajeValorTipo(QStringLiteral("NUMERO"), txtCampo_[i]->text(),
                                                 !visto.isEmpty() ? visto : i == 1 ? QStringLiteral("Cant") : QStringLiteral("ValorUnit")),
                    vbOKOnly | vbExclamation);
        txtCampo_[i]->setFocus();
        txtCampo_[i]->selectAll();
        return false;
    }
    const Currency q = Numero(txtCampo_[1]->text());
    const Currency p = Numero(txtCampo_[2]->text());
    const bool filaActual = RsPrimary && !RsPrimary->isEOF() && !RsPrimary->isBOF();
    // The quantity already stored in the line being edited; a new line has none, so it is 0.
    const Currency q0 = Editando && filaActual ? Dinero((*RsPrimary)[QStringLiteral("Cant")].Value()) : Currency();

    ReglasFV reglas;
    reglas.producto = {PrecioLis, PrecioCos, ExisGlo, ExisLoc, Origen, false, ManejaExistencia};
    // The line's own stored quantity is added back to the stock. With 5 in stock and 3 already on
    // this line, up to 8 passes without further queries; 9 makes the code look up the pending
    // month opening and the unapproved entries for the rules.
    if (q > ExisGlo + q0) {
        reglas.producto.aperturaPendiente = MesAperturaPendiente(CnDoc);
        reglas.producto.entradasSinAprobar = EntradasSinAprobar(CnDoc, txtCodigo_->text());
    }
    reglas.descuentos = {TieneDescuentoTC, DescuentoTC, MaxDN, MaxDI};
    reglas.autoServicio = Verdadero(ParametroGeneral(QStringLiteral("AutoServicio")));
    reglas.permiteExisNeg = PermiteExisNeg;
    reglas.lanzarPrecioMinimo = LanzarPrecioMinimo;
    const ResultadoRegla r = reglas.Validar({q, p, q0});
    // A refusal that brings neither a minimum nor a price leaves the minimum from the lookup in
    // place.
    if (r.precioMinimo != Currency() || r.aceptada || r.precioCaja) PrecioMinimo = r.precioMinimo;
    if (!r.aceptada) {
        // A refusal may carry a price to use instead. It goes into the price box, selected, and
        // the user has to save again; other refusals send the focus to the quantity.
        if (r.precioCaja) {
            txtCampo_[2]->setText(Fmt(Variant(*r.precioCaja), "General Number"));
            txtCampo_[2]->setFocus();
            txtCampo_[2]->selectAll();
        } else {
            txtCampo_[1]->setFocus();
        }
        return false;
    }

    if (!CnDoc || !Sesion().fmED) return false;
    LineasSalida lineas(*CnDoc, *Sesion().fmED, Llave.toText());
    const QString codigo = txtCodigo_->text();
    if (Agregando) {
        // A new line takes the tax rate of the last lookup. Its id comes back in LineaGuardada,
        // which cmdBD_Click needs to bind the lines again.
        if (!lineas.Insertar({codigo, q, p, IVA}, &LineaGuardada)) return false;
    } else {
        if (!filaActual) return false;
        const QString id = (*RsPrimary)[QStringLiteral("IdSalida")].Value().toText();
        Decimal guardada;
        // The rate stored with the line is read from the recordset if it has the column, otherwise
        // from the table by the line's id.
        if (TsrAdoBL::ExisteCampoRS(RsPrimary, QStringLiteral("Iva"))) {
            guardada = DecimalDe((*RsPrimary)[QStringLiteral("Iva")].Value());
        } else {
            const QString t = CnDoc->ObtenerDato(QStringLiteral("itemssalidas"), QStringLiteral("IdSalida"), id, QStringLiteral("Iva"),
                                                 QStringLiteral("'"), QString());
            const auto d = Decimal::parse(t.trimmed());
            if (!d) return false;  // a stored rate that is no number ends the save
            guardada = *d;
        }
        // An edited line does not simply take the product's present rate: TasaIVA gets the stored
        // one and the present one, and its result is written.
        const ResultadoIVA iva = ReglasFV::TasaIVA(guardada, IVA);
        if (!lineas.Actualizar(id, {codigo, q, p, iva.tasa})) return false;
        LineaGuardada = id;
    }
    // The window's lines and totals are read again by the caller (the save button, Ctrl+P).
    Agregando = Editando = false;
    return true;
}

// Deletes the current line after a question whose default answer is No, binds the lines again and
// shows the row that took its place. The total is read again on every path, even after a No or an
// error. The caller must make sure there is a current row.
bool FrmItemsFV::EliminarItem() {
    bool ok = false;
    StepRunner run(Sesion().modoDepuracion);
    run.setButtons(StepRunner::Buttons::OkOnly);
    run.setMessagePrefix(QString());
    run.step(QStringLiteral("EliminarItem"), [&] {
        if (Ask::msgBox(QStringLiteral("Esta seguro que desea eliminar el Item seleccionado"), vbYesNo | vbDefaultButton2,
                        QStringLiteral("ADVERTENCIA....")) != vbYes)
            return;
        // Read before the delete, since binding the lines again loses the cursor's place.
        const long long posicion = RsPrimary->AbsolutePosition();
        LineasSalida lineas(*CnDoc, *Sesion().fmED, Llave.toText());
        const QString id = (*RsPrimary)[QStringLiteral("IdSalida")].Value().toText();
        if (!lineas.Eliminar(id)) return;
        EnlazarLineas(id);
        if (RsPrimary) {
            // With five lines, deleting the fifth leaves four, fewer than position 5, so the
            // cursor goes to the last. Deleting the second puts it back on position 2, now held by
            // the former third line.
            if (RsPrimary->RecordCount() < posicion) {
                if (RsPrimary->RecordCount() > 0) RsPrimary->MoveLast();
            } else if (posicion >= 1) {
                RsPrimary->setAbsolutePosition(posicion);
            }
        }
        FijarModo(QStringLiteral("Navegacion"));
        Mostrar(false);
        // From here the line is gone and shown as gone, so an error in the lookups below does not
        // bring up the message that nothing was deleted.
        ok = true;
        if (!RsPrimary || RsPrimary->RecordCount() == 0 || RsPrimary->isEOF()) return;
        QString codigo = RsPrimary->Fields()[0].Value().toText();
        EstaEnLista(codigo);
        MostrarExistencias(codigo);
    });
    if (run.aborted() && !ok) Ask::msgBox(QStringLiteral("No se Elimino el Item Seleccionado"));
    ActualizarTotal();
    return ok;
}

// ---------------------------------------------------------------------------------------------
// Buttons

void FrmItemsFV::MoverA(int Index) {
    // The caller has already made sure that RsPrimary exists and has rows. Index is that of the
    // button: 0 first, 1 previous, 2 next, 3 last.
    auto& rs = *RsPrimary;
    QString codigo;
    switch (Index) {
    case 0:
        rs.MoveFirst();
        Mostrar();
        codigo = rs.Fields()[0].Value().toText();
        MostrarExistencias(codigo);
        EstaEnLista(codigo);
        break;
    case 1:
    case 3:
        if (Index == 1) {
            // Stepping back from the first row lands on BOF, where there is no row to read;
            // MoveFirst returns to the first one. Moving forward mirrors this with EOF and the
            // last row.
            if (!rs.isBOF()) rs.MovePrevious();
            if (rs.isBOF()) rs.MoveFirst();
        } else {
            rs.MoveLast();
        }
        if (rs.Fields()[0].Value().isNull()) break;
        codigo = rs.Fields()[0].Value().toText();
        MostrarExistencias(codigo);
        EstaEnLista(codigo);
        Mostrar();
        break;
    case 2:
        if (!rs.isEOF()) rs.MoveNext();
        if (rs.isEOF()) rs.MoveLast();
        Mostrar();
        codigo = rs.Fields()[0].Value().toText();
        MostrarExistencias(codigo);
        EstaEnLista(codigo);
        break;
    }
}

// The single entry point for the buttons and for the keys that stand for them. A failed save or
// delete skips the final PosPanel.
void FrmItemsFV::cmdBD_Click(int Index) {
    if (Index == 8) {
        hide();
        // Called by its qualified name, so an override of done further down the class tree is not
        // run.
        QDialog::done(Rejected);
        return;
    }
    const bool sinFilas = !RsPrimary || RsPrimary->RecordCount() <= 0;
    // A document without lines still allows new, cancel and save, otherwise its first line could
    // never be entered.
    if (sinFilas && Index != 4 && Index != 6 && Index != 7) {
        PosPanel();
        return;
    }
    StepRunner run(Sesion().modoDepuracion);
    bool terminar = false;
    run.step(QStringLiteral("cmdBD_Click"), [&] {
        switch (Index) {
        case 0:
        case 1:
        case 2:
        case 3:
            MoverA(Index);
            break;
        case 4:
            // The keys call this method directly and do not pass through the button, so the
            // permission that FijarModo put into its enabled state has to be tested here; edit and
            // delete do the same.
            if (!cmdBD_[4]->isEnabled()) break;
            Agregando = true;
            FijarModo(QStringLiteral("Edicion"));
            txtCodigo_->setFocus();
            cmdBD_[7]->setDefault(false);
            lblProducto_->clear();
            Mostrar(true);
            break;
        case 5:
            if (!cmdBD_[5]->isEnabled()) break;
            Editando = true;
            FijarModo(QStringLiteral("Edicion"));
            txtCodigo_->setFocus();
            break;
        case 6:
            // The cursor did not move while the entry was open, so this brings back the stored
            // values of the row.
            Mostrar();
            FijarModo(QStringLiteral("Navegacion"));
            Agregando = Editando = false;
            break;
        case 7: {
            // Both are read before saving: a successful Guardar clears Agregando, and binding the
            // lines again moves the cursor.
            const bool nuevo = Agregando;
            const long long posicion = !nuevo && RsPrimary && !RsPrimary->isEOF() && !RsPrimary->isBOF() ? RsPrimary->AbsolutePosition() : -1;
            LineaGuardada.clear();
            // After a refused save the dialog stays in edit mode with the typed text, ready to be
            // corrected.
            if (!GuardarItem()) {
                terminar = true;
                break;
            }
            EnlazarLineas(LineaGuardada);
            FijarModo(QStringLiteral("Navegacion"));
            Espera espera;
            ActualizarTotal();
            if (RsPrimary && RsPrimary->RecordCount() > 0) {
                // An added line is shown by going to the last row; an edited one by returning to
                // its old position, provided that row still exists.
                if (nuevo) {
                    RsPrimary->MoveFirst();
                    RsPrimary->MoveLast();
                } else if (posicion >= 1 && posicion <= RsPrimary->RecordCount()) {
                    RsPrimary->setAbsolutePosition(posicion);
                }
            }
            Mostrar();
            Agregando = Editando = false;
            txtCodigo_->setFocus();
            break;
        }
        case 9: {
            if (!cmdBD_[9]->isEnabled() || RsPrimary->isEOF() || RsPrimary->isBOF()) break;
            if (!EliminarYMostrar()) terminar = true;
            break;
        }
        default:
            break;
        }
    });
    if (!terminar) PosPanel();
}

// ---------------------------------------------------------------------------------------------
// Code box and line boxes

void FrmItemsFV::IngresarCodigo() {
    const QString t = txtCodigo_->text();
    // A single space, * or % asks for the list instead of naming a product.
    if (t == u" " || t == u"*" || t == u"%") {
        BuscarLista(false);
        return;
    }
    QString codigo = t;
    if (!EstaEnLista(codigo)) {
        BuscarLista(false);
        return;
    }
    // Each code entered becomes a line of its own: quantity 1 at list price, saved at once,
    // followed by a new empty line. If the save is refused, the dialog stays in edit mode with
    // button 4 disabled, so the second call does nothing and the entry is kept.
    if (UsarLector == 2) {
        MostrarExistencias(codigo);
        txtCampo_[1]->setText(QStringLiteral("1"));
        txtCampo_[2]->setText(Fmt(Variant(PrecioLis), "General Number"));
        cmdBD_Click(7);
        cmdBD_Click(4);
    } else {
        txtCampo_[1]->setFocus();
        QApplication::processEvents();
    }
    MostrarExistencias(txtCodigo_->text());
}

void FrmItemsFV::BuscarLista(bool porCodigo) {
    // Picking a product makes sense only while a line is open for entry.
    if (!Agregando && !Editando) return;
    const QString t = txtCodigo_->text().trimmed();
    // A lone wildcard or blanks become an empty search text; anything else goes to the search as
    // typed.
    if (t == u"*" || t == u"%" || t.isEmpty()) txtCodigo_->clear();
    Busqueda b;
    b.vista = QStringLiteral("03ExistenciasGlbVentas");
    b.texto = txtCodigo_->text();
    b.columna = porCodigo ? QStringLiteral("IdProd") : QStringLiteral("NombreProd");
    BuscarProducto(b, txtCodigo_);
}

// Decides whether the focus may leave the code box; false makes the event filter bring it back. An
// empty code may be left, but quantity and price are then locked until there is a product.
bool FrmItemsFV::ValidarCodigo() {
    txtCampo_[3]->setReadOnly(true);
    if (!Agregando && !Editando) return true;
    if (txtCodigo_->text().isEmpty()) {
        txtCampo_[1]->setReadOnly(true);
        txtCampo_[2]->setReadOnly(true);
        return true;
    }
    txtCampo_[1]->setReadOnly(false);
    txtCampo_[2]->setReadOnly(false);
    if (UsarLector != 0 && Agregando) txtCampo_[1]->setText(QStringLiteral("1"));
    QString codigo = txtCodigo_->text();
    if (EstaEnLista(codigo)) {
        MostrarExistencias(codigo);
        // Called directly, not through real focus events, to fill in the proposed price and
        // quantity. The quantity comes last so that button 7 does not end up as the default.
        CampoRecibeFoco(2);
        CampoRecibeFoco(1);
        return true;
    }
    // The flag goes up before the list opens, so a validation that arrives meanwhile does not open
    // a second one. New text or a return of the focus clears it.
    if (!PresionoF1) {
        PresionoF1 = true;
        BuscarLista(false);
    }
    return false;
}

// Recalculates the subtotal while typing: 3 at 1250.50 gives 3751.50. It is 0 while either box is
// blank or does not read as a number.
void FrmItemsFV::CampoCambio() {
    if (Ocupado) return;
    const QString a = txtCampo_[1]->text(), b = txtCampo_[2]->text();
    Currency total;
    if (!a.trimmed().isEmpty() && !b.trimmed().isEmpty()) total = Numero(a) * Numero(b);
    txtCampo_[3]->setText(Fmt(Variant(total), "Currency"));
}

// Prepares a box for typing: the number loses its display format, empty values get their proposals
// and the text is selected. Nothing is recalculated until the end, because Ocupado is set
// meanwhile.
void FrmItemsFV::CampoRecibeFoco(int i) {
    if (Ocupado || i < 1 || i > 3) return;
    Ocupado = true;
    QLineEdit* t = txtCampo_[i];
    if (Agregando || Editando)
        if (const auto n = Leido(t->text())) t->setText(Fmt(Variant(*n), "General Number"));
    const auto vacio = [](QLineEdit* c) { return c->text().trimmed().isEmpty() || Numero(c->text()).isZero(); };
    const Currency propuesto = LanzarPrecioMinimo ? PrecioMinimo : PrecioLis;
    const QString ayuda = QStringLiteral("Precio de Lista: ") + Fmt(Variant(PrecioLis), "Currency");
    // In this mode Enter in the quantity box saves without visiting the price, so the price has to
    // be proposed here already.
    if (i == 1 && UsarLector == 1) {
        if (vacio(t)) t->setText(QStringLiteral("1"));
        if (vacio(txtCampo_[2])) {
            txtCampo_[2]->setToolTip(ayuda);
            if (Agregando) txtCampo_[2]->setText(Fmt(Variant(propuesto), "###,##0.00"));
        }
    }
    if (i == 2 && vacio(t)) {
        t->setToolTip(ayuda);
        // Only a new line gets a proposed price; an edited line with price 0 keeps it.
        if (Agregando) t->setText(Fmt(Variant(propuesto), "General Number"));
    }
    t->selectAll();
    cmdBD_[7]->setDefault(i >= 2);
    // Released before the call below, which would otherwise return at once and leave the old
    // subtotal.
    Ocupado = false;
    CampoCambio();
}

// Handles focus and keys for the code box and the three line boxes; other objects go to the base
// class. Only a key dealt with here returns true, and focus events always go on to the box.
bool FrmItemsFV::eventFilter(QObject* o, QEvent* e) {
    const bool esCodigo = o == txtCodigo_;
    int campo = -1;
    for (int i = 1; i <= 3; ++i)
        if (o == txtCampo_[i]) campo = i;
    if (!esCodigo && campo < 0) return DialogoItems::eventFilter(o, e);

    if (e->type() == QEvent::FocusIn) {
        if (esCodigo) {
            cmdBD_[7]->setDefault(false);
            // Delayed until the current event is finished, because a mouse click that gives the
            // focus would undo the selection.
            QTimer::singleShot(0, txtCodigo_, [this] { txtCodigo_->selectAll(); });
            PresionoF1 = false;
        } else {
            CampoRecibeFoco(campo);
        }
        return false;
    }
    if (e->type() == QEvent::FocusOut) {
        auto* fe = static_cast<QFocusEvent*>(e);
        if (esCodigo) {
            // A popup (a message box or the search list) takes the focus without leaving.
            if (fe->reason() == Qt::PopupFocusReason || fe->reason() == Qt::ActiveWindowFocusReason || !isVisible()) return false;
            // On the way to cancel or close the code is not validated, so a line with an unknown
            // code can be dropped.
            if (HaciaDescarte(fe->reason(), cmdBD_.value(6), cmdBD_.value(8))) return false;
            bool ok = true;
            StepRunner::guardEvent(QStringLiteral("txtCodigo_Validate"), [&] { ok = ValidarCodigo(); });
            // The focus is still changing hands at this point, so it is brought back only once
            // this event is over.
            if (!ok) QTimer::singleShot(0, txtCodigo_, [this] { txtCodigo_->setFocus(); });
        } else if (!kTags[campo].isEmpty() && !Ocupado) {
            // Only the look changes, from 1500 to the Standard or Currency form, so the
            // recalculation stays off. Text that does not read as a number is left for Guardar to
            // refuse.
            Ocupado = true;
            QLineEdit* t = txtCampo_[campo];
            if (const auto n = Leido(t->text())) t->setText(VbFormat::format(Variant(*n), kTags[campo]));
            Ocupado = false;
        }
        return false;
    }
    if (e->type() != QEvent::KeyPress) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    const int key = k->key();
    // The keypad modifier is masked out, so keypad keys count as unmodified in the comparisons
    // below.
    const Qt::KeyboardModifiers mods = k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool editando = Agregando || Editando;
    bool tomado = false;
    StepRunner::guardEvent(esCodigo ? QStringLiteral("txtCodigo_KeyDown") : QStringLiteral("txtCampo_KeyDown"), [&] {
        if (esCodigo) {
            if (key == Qt::Key_P && mods == Qt::ControlModifier) {
                Terminar(txtCodigo_->text());
                tomado = true;
            } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Enter looks up the code of a new line, or starts a new line while browsing. It
                // is consumed in either case and also when editing, so the dialog never sees it.
                if (Agregando && !txtCodigo_->text().isEmpty()) IngresarCodigo();
                else if (!editando) cmdBD_Click(4);
                tomado = true;
            } else if (key == Qt::Key_F11) {
                // F11 alone searches by name; with Shift, Ctrl or Alt it searches by code.
                if (editando) BuscarLista(mods != Qt::NoModifier);
                cmdBD_[7]->setDefault(false);
                tomado = true;
            } else if (key == Qt::Key_F2) {
                cmdBD_Click(5);
                tomado = true;
            } else if (key == Qt::Key_F3) {
                if (!editando) cmdBD_Click(4);
                tomado = true;
            } else if (!editando && !k->text().isEmpty() && k->text().at(0).isPrint() && !(mods & ~Qt::ShiftModifier)) {
                // A code typed while browsing starts the new line with it: nothing typed is lost.
                cmdBD_Click(4);
                // Where adding is not permitted, the call above leaves Agregando false and the
                // character is not inserted.
                if (Agregando && !txtCodigo_->isReadOnly()) txtCodigo_->insert(k->text().toUpper());
                tomado = true;
            } else if (!k->text().isEmpty() && k->text().at(0).isLower() && k->text().at(0) <= u'z') {
                // Letters a to z go in as capitals. Those beyond z, such as ñ, are left to the box
                // as typed.
                if (!txtCodigo_->isReadOnly()) txtCodigo_->insert(k->text().toUpper());
                tomado = true;
            }
            return;
        }
        QLineEdit* t = txtCampo_[campo];
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (campo == 1) {
                if (!t->text().isEmpty()) {
                    // Without a reader Enter goes on to the price; with one it saves and opens the
                    // next line. After a refused save button 4 is disabled, so the second click
                    // changes nothing.
                    if (UsarLector == 0) {
                        txtCampo_[2]->setFocus();
                    } else {
                        cmdBD_Click(7);
                        cmdBD_Click(4);
                    }
                }
            } else if (editando) {
                cmdBD_Click(7);
            }
            tomado = true;
        } else if (key == Qt::Key_F3) {
            if (!editando) cmdBD_Click(4);
            tomado = true;
        } else if (key == Qt::Key_F2) {
            cmdBD_Click(5);
            tomado = true;
        } else if (key == Qt::Key_F9) {
            if (editando) {
                QString inicial = t->text();
                Currency resultado;
                if (GeneralPRG::Calculadora(inicial, resultado)) {
                    // The result is written with the recalculation off, then CampoCambio is called
                    // once by hand.
                    Ocupado = true;
                    t->setText(Fmt(Variant(resultado), "General Number"));
                    Ocupado = false;
                    CampoCambio();
                }
            }
            tomado = true;
        } else if (key == Qt::Key_Backspace || key == Qt::Key_Delete || key == Qt::Key_Left || key == Qt::Key_Right ||
                   key == Qt::Key_Home || key == Qt::Key_End || key == Qt::Key_Tab || key == Qt::Key_Backtab ||
                   key == Qt::Key_Escape || (mods & Qt::ControlModifier)) {
            // Editing keys, Tab, Escape and Ctrl combinations keep their normal effect in the box.
            tomado = false;
        } else if (!k->text().isEmpty()) {
            // Typed as in every number box; what does not read is refused when the line is saved.
            const QChar c = k->text().at(0);
            const QChar n = VbConvert::numberBoxKey(c, k->modifiers() & Qt::KeypadModifier);
            // A character that numberBoxKey replaces is inserted here and the original key is
            // consumed; an unchanged one goes on to the box.
            if (n != c) {
                if (!t->isReadOnly()) t->insert(n);
                tomado = true;
            }
        }
    });
    return tomado;
}

}  // namespace telvar::documents::items
