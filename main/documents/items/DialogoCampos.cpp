/*
 * Runs an item-entry dialog in two variants, CT and DS, whose fields are generated from the
 * section configuration SecCfg. Form_Load runs on the first show and sets the connection, line
 * list and limits that the rest needs. Typed, scanned and stored codes go through EstaEnLista,
 * which loads the prices, VAT and stock that the fields, and later Guardar, work with.
 * Btns_ItemClick is the hub for keys, buttons and the reader. Agregando and Editando separate
 * browsing from entering, and FijarModo must be kept in step with them.
 */
#include "DialogoCampos.h"

#include "Ask.h"
#include "BarraEstado.h"
#include "BotonesStandard.h"
#include "BtnsItems.h"
#include "ConfRs232.h"
#include "Criptografia.h"
#include "DlgPersonal.h"
#include "GeneralBDDatos.h"
#include "GeneralPRG.h"
#include "LineasSalida.h"
#include "Principal.h"
#include "ReglasItems.h"
#include "SerialComm.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "StepRunner.h"
#include "AdoError.h"
#include "TsrADO.h"
#include "VbError.h"
#include "UnansweredQuestion.h"
#include "TsrAdoBL.h"
#include "TsrCampo.h"
#include "TsrFuente.h"
#include "TsrTwips.h"
#include "TsrVistas.h"
#include "UserSettings.h"
#include "VbFormat.h"
#include "cCampo.h"
#include "cFormulario.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

namespace telvar::documents::items {

namespace {

int Px(int twips) { return TsrTwips::toPixels(twips); }

QString Fmt(const Variant& v, const QString& f) { return VbFormat::format(v, f); }

const QString kActualizar = QStringLiteral("Se recomienda obtener Actualizacioes Automáticas");

}  // namespace

// Builds the fixed part of the window; the configured fields are added by DisponerCampos during
// Form_Load. The reference, packing, plan and available labels are created for CT alone, so code
// that writes to them must stay under the same clase_ test.
DialogoCampos::DialogoCampos(Clase clase, QWidget* parent) : DialogoItems(parent), clase_(clase) {
    variante.tabla = QStringLiteral("itemssalidas");
    variante.llave = QStringLiteral("IdSalida");
    setWindowTitle(QStringLiteral("Insertar Items de Salidas"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    if (clase_ == Clase::CT) setFixedSize(Px(10350), Px(8055));
    else setFixedSize(Px(7725), Px(8055));

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(6, 6, 6, 0);

    auto* frame2 = new QGroupBox(QStringLiteral("Buscar articulos: "), this);
    auto* f2 = new QGridLayout(frame2);
    auto* etiqueta = new QLabel(QStringLiteral("Codigo:"), frame2);
    QFont grande = etiqueta->font();
    grande.setPointSize(14);
    grande.setBold(true);
    grande.setItalic(true);
    etiqueta->setFont(grande);
    f2->addWidget(etiqueta, 0, 0);
    txtCodigo_ = new QLineEdit(frame2);
    txtCodigo_->setObjectName(QStringLiteral("txtCodigo"));
    txtCodigo_->setAlignment(Qt::AlignCenter);
    txtCodigo_->setFrame(false);
    QFont codigo = txtCodigo_->font();
    codigo.setPointSize(18);
    txtCodigo_->setFont(codigo);
    txtCodigo_->setReadOnly(true);
    f2->addWidget(txtCodigo_, 0, 1);
    cerrar_ = new QPushButton(QStringLiteral("Cerrar"), frame2);
    cerrar_->setObjectName(QStringLiteral("cmdBD8"));
    // A push button in a QDialog is auto-default, so an Enter that reaches the dialog could press
    // it and close or cancel the entry. Turning that off keeps Enter for the code box and the
    // fields.
    cerrar_->setAutoDefault(false);
    f2->addWidget(cerrar_, 0, 2);
    lblProducto_ = new QLabel(frame2);
    lblProducto_->setObjectName(QStringLiteral("lblProducto"));
    lblProducto_->setFont(grande);
    lblProducto_->setWordWrap(true);
    f2->addWidget(lblProducto_, 1, 0, 1, 3);
    chkAgotados_ = new QCheckBox(QStringLiteral("OcultarAgotados"), frame2);
    chkAgotados_->setChecked(true);
    chkAgotados_->setToolTip(QStringLiteral("Marque esta casilla para ocultar productos sin existencia global"));
    chkDestacados_ = new QCheckBox(QStringLiteral("Solo destacados"), frame2);
    chkDestacados_->setToolTip(QStringLiteral("Marque esta casilla para mostrar solo productos destacados"));
    auto* opciones = new QHBoxLayout();
    opciones->addWidget(chkAgotados_);
    opciones->addWidget(chkDestacados_);
    opciones->addStretch(1);
    f2->addLayout(opciones, 2, 0, 1, 3);
    raiz->addWidget(frame2);

    auto* medio = new QHBoxLayout();
    auto* izquierda = new QVBoxLayout();
    izquierda->addWidget(MarcoExistencias(), 1);
    if (clase_ == Clase::CT) {
        auto* frame9 = new QGroupBox(QStringLiteral("Referencia"), this);
        auto* f9 = new QHBoxLayout(frame9);
        lblReferencia2_ = new QLabel(QStringLiteral("AXXX"), frame9);
        lblReferencia2_->setObjectName(QStringLiteral("lblReferencia2"));
        lblUndEmp_ = new QLabel(frame9);
        lblUndEmp_->setObjectName(QStringLiteral("LblUndEmp"));
        f9->addWidget(lblReferencia2_);
        f9->addWidget(lblUndEmp_, 1);
        izquierda->addWidget(frame9);
    }
    medio->addLayout(izquierda, 1);

    frame4_ = new QGroupBox(QStringLiteral("Digitar items:"), this);
    frame4_->setMinimumWidth(Px(3800));
    medio->addWidget(frame4_, 1);
    raiz->addLayout(medio, 1);

    btns_ = new grid::BtnsItems(this);
    btns_->setObjectName(QStringLiteral("Btns"));
    raiz->addWidget(btns_);
    // The signal passes the action by reference. The handler works on a copy, so the caller's
    // variable keeps its value and the guarded step does not hold a reference to it.
    connect(btns_, &grid::BtnsItems::ItemClick, this, [this](int& accion) {
        const int a = accion;
        StepRunner::guardEvent(QStringLiteral("Btns_ItemClick"), [this, a] { Btns_ItemClick(a); });
    });

    auto* frame5 = new QGroupBox(clase_ == Clase::CT ? QStringLiteral("Total: ") : QStringLiteral("Total cotización: "), this);
    auto* f5 = new QHBoxLayout(frame5);
    txtST_ = new QLineEdit(QStringLiteral("$ 0"), frame5);
    txtST_->setObjectName(QStringLiteral("txtST0"));
    txtST_->setAlignment(Qt::AlignCenter);
    txtST_->setFrame(false);
    txtST_->setReadOnly(true);
    txtST_->setFocusPolicy(Qt::NoFocus);
    f5->addWidget(txtST_, 1);
    if (clase_ == Clase::CT) {
        auto* plan = new QGroupBox(QStringLiteral("Plan: "), frame5);
        (new QHBoxLayout(plan))->addWidget(lblPlan_ = new QLabel(plan));
        auto* disp = new QGroupBox(QStringLiteral("Disp: "), frame5);
        (new QHBoxLayout(disp))->addWidget(lblDisp_ = new QLabel(disp));
        lblPlan_->setObjectName(QStringLiteral("lblPlan"));
        lblDisp_->setObjectName(QStringLiteral("lblDisp"));
        f5->addWidget(plan);
        f5->addWidget(disp);
    }
    raiz->addWidget(frame5);

    PonerBarraEstado(this);
    connect(BarraEstadoItems(), &BarraEstado::PanelDblClick, this, [this](int) {
        StepRunner::guardEvent(QStringLiteral("BarraEstado_DblClick"), [this] { CambiarDescuentos(); });
    });
    connect(cerrar_, &QPushButton::clicked, this, [this] {
        StepRunner::guardEvent(QStringLiteral("cmdBD_Click"), [this] { Btns_ItemClick(8); });
    });
    txtCodigo_->installEventFilter(this);
    // BuscarLista refuses to open while PresionoF1 is set. Any change of the code text clears the
    // flag and so allows searching again.
    connect(txtCodigo_, &QLineEdit::textChanged, this, [this] { PresionoF1 = false; });
    // Ctrl+P finishes the document from anywhere in the window.
    auto* terminar = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), this);
    connect(terminar, &QShortcut::activated, this, [this] {
        StepRunner::guardEvent(QStringLiteral("Form_KeyDown"), [this] { Terminar(txtCodigo_->text()); });
    });
    // Both check boxes are stored per form ID. They are wired to clicked, not toggled, so the
    // setChecked calls in Form_Load do not write the setting back. The key strings must match
    // those read in Form_Load letter for letter, odd spelling included, or the saved choice is
    // lost.
    const auto guardar = [this](const QString& clave, bool v) {
        if (FrmCfg) UserSettings::saveSetting(QStringLiteral("TelvarSQL"), FrmCfg->ID(), clave, v ? "1" : "0");
    };
    connect(chkDestacados_, &QCheckBox::clicked, this, [guardar](bool v) { guardar(QStringLiteral("SoloDetacados"), v); });
    connect(chkAgotados_, &QCheckBox::clicked, this, [guardar](bool v) { guardar(QStringLiteral("OcultarAgotados"), v); });
    // The timer is set up but not started here. IniciarEscaner and IniciarPeso start it once a
    // port has opened, and each tick polls that port.
    tmp_.setInterval(200);
    connect(&tmp_, &QTimer::timeout, this, [this] { TMP_Timer(); });
}

DialogoCampos::~DialogoCampos() {
    // A running timer is the sign that this dialog has the serial port in use, so the port is
    // closed just in that case. The port may belong to the main window and outlive the dialog.
    if (tmp_.isActive()) {
        tmp_.stop();
        if (SerialComm* p = Puerto()) telvar::CerrarPuerto(*p);
    }
}

SerialComm* DialogoCampos::Puerto() const {
    // An explicitly set port wins over the main window's one. The result is null when there is
    // neither, so callers test it before use.
    if (puerto_) return puerto_;
    if (shell::Principal* pr = shell::Principal::Instancia()) return &pr->MSCOM();
    return nullptr;
}

void DialogoCampos::showEvent(QShowEvent* e) {
    DialogoItems::showEvent(e);
    // Loading happens once, on the first show: Form_Load sets cargado_ as its first act, so a
    // later show, even after a failed load, does not build the fields a second time.
    if (cargado_) return;
    Form_Load();
    if (ErrorCarga) CerrarTrasCarga(QStringLiteral("Ocurrio un error cargando el Formulario Items"));
}

void DialogoCampos::reject() {
    // Escape reaches a QDialog as reject. Sending it through action 8 makes it cancel a line being
    // entered first, and close the window when nothing is being entered. Action 8 closes with
    // QDialog::done, so it does not come back here.
    StepRunner::guardEvent(QStringLiteral("cmdBD_Click"), [this] { Btns_ItemClick(8); });
}

// ---------------------------------------------------------------------------------------------
// Loading

void DialogoCampos::DisponerCampos() {
    // Turns the configured definitions into controls. Definitions count from 1 and campos_ from 0,
    // so definition 3 is campos_[2], the first visible field. The first two are created hidden.
    // From the third on, a width of 0 ends the list: widths 0, 0, 900, 1200, 0, 800 give four
    // controls. Definitions after the cut remain in SecCfg, where ValorCampo and FijarValorCampo
    // still reach them.
    if (!SecCfg) return;
    auto* lay = new QVBoxLayout(frame4_);
    lay->setSpacing(2);
    appdef::cCampos& defs = SecCfg->Campos();
    for (int i = 1; i <= defs.Count(); ++i) {
        appdef::cCampoPtr def = defs.Item(i);
        if (!def) continue;
        if (i >= 3 && def->AnchoCampo == 0) break;
        // The unit price of a DS document is shown in the document's currency, so FormatoValor
        // must be settled before this runs. The format is set before the definition is attached to
        // its control.
        if (clase_ == Clase::DS && def->Nombre.toUpper() == u"VALORUNIT") def->Formato = FormatoValor;
        auto* c = new dataforms::TsrCampo(frame4_);
        c->setObjectName(QStringLiteral("Campos%1").arg(i - 1));
        c->setTsrCmp(def.get());
        c->setTabIndex(i - 1);
        if (i < 3) {
            c->hide();
        } else {
            c->setFixedHeight(Px(420));
            lay->addWidget(c);
        }
        const int index = i - 1;
        connect(c, &dataforms::ControlCampo::RecibioEnfoque, this, [this, index] {
            // While VolviendoAlRechazado() is true the focus handler is skipped, so defaults and
            // formulas do not overwrite fields and computed fields do not pass the focus on.
            if (VolviendoAlRechazado()) return;
            StepRunner::guardEvent(QStringLiteral("Campos_GotFocus"), [this, index] { CampoRecibeFoco(index); });
        });
        connect(c, &dataforms::ControlCampo::PerdioEnfoque, this, [this, index](Qt::FocusReason razon) {
            auto* k = campos_.value(index);
            // A "RECORDAR" field starts with the last value entered.
            if (k && k->TsrCmp()) k->TsrCmp()->ValorRecordar = k->TsrCmp()->ValorActual();
            // A word in a number field stops here, as in every item dialog.
            if (k) PalabraAlSalir(k, razon, btns_->cmdBD(7), btns_->cmdBD(6), btns_->cmdBD(8));
        });
        connect(c, &dataforms::ControlCampo::KeyDown, this, [this, index](int& KeyCode, int&) {
            const int k = KeyCode;
            StepRunner::guardEvent(QStringLiteral("Campos_KeyDown"), [this, index, k] { CampoKeyDown(index, k); });
        });
        connect(c, &dataforms::ControlCampo::KeyPress, this, [this, index](int& KeyAscii) {
            if (KeyAscii != 13) return;
            KeyAscii = 0;
            StepRunner::guardEvent(QStringLiteral("Campos_KeyPress"), [this, index] { CampoEnter(index); });
        });
        campos_.append(c);
    }
    lay->addStretch(1);
}

// Loads in a fixed order: document currency or origin, saved settings and connection, fields,
// limits, then the line list and its current row. Everything runs inside Atrapar, and a failure
// sets ErrorCarga, which showEvent turns into a message and a close.
void DialogoCampos::Form_Load() {
    cargado_ = true;
    auto cargar = [&] {
        // The dialog cannot work without its parent window and button bar, which supply the
        // document fields and the connection. The error thrown here ends the load through Atrapar.
        if (!FrmPadre || !FrmPadre->Botones()) throw VbError(91, QStringLiteral("Object variable or With block variable not set"));
        engine::BotonesStandard* b = FrmPadre->Botones();
        if (clase_ == Clase::DS) {
            MonedaDoc = b->Field(QStringLiteral("Moneda"), Variant(1)).cLng();
            TipoESDoc = b->Field(QStringLiteral("TipoES"), Variant(QStringLiteral("PORUND"))).toText().trimmed().toUpper();
            if (TipoESDoc.isEmpty()) TipoESDoc = QStringLiteral("PORUND");
            // Currency 1 is treated as local: the rate is fixed at 1 and the Currency format
            // applies. For another currency the document's rate is read, and a rate of exactly 1
            // has to be confirmed with Yes before loading goes on.
            if (MonedaDoc == 1) {
                TasaCambioDoc = Decimal::fromInt(1);
                FormatoValor = QStringLiteral("Currency");
            } else {
                FormatoValor = QStringLiteral("##,###.###0");
                TasaCambioDoc = DecimalDe(b->Field(QStringLiteral("TasaCambio"), Variant(1)));
                if (TasaCambioDoc == Decimal::fromInt(1) &&
                    Ask::msgBox(QStringLiteral("Si la venta no es en Moneda Local [TasaCambio] no debe ser << 1 >> \r\n"
                                               "¿Desea continual con Tasa de Cambio  << 1 >>?"),
                                vbYesNo, QStringLiteral("Advertencia...")) != vbYes) {
                    // Without a rate the dialog has nothing to work with: it closes.
                    ErrorCarga = false;
                    // This runs inside the show event, so the close is queued until that event has
                    // finished. ErrorCarga is cleared so that showEvent does not report a load
                    // error as well. QDialog::done is called directly because reject() would go
                    // through the item bar, which is not loaded yet.
                    QTimer::singleShot(0, this, [this] {
                        hide();
                        QDialog::done(Rejected);
                    });
                    return;
                }
            }
        } else {
            OrigenDoc = b->Field(QStringLiteral("OrigenCompra"), Variant(QStringLiteral("NAL"))).toText();
            if (OrigenDoc.trimmed().isEmpty()) OrigenDoc = QStringLiteral("NAL");
            // In CT the document's exchange rate is read for an IMP origin alone. A missing or
            // blank origin counts as NAL, and then TasaCambioDoc is left as it was.
            if (OrigenDoc.toUpper() == u"IMP") TasaCambioDoc = DecimalDe(b->Field(QStringLiteral("TasaCambio"), Variant(1)));
        }
        const QString id = FrmCfg ? FrmCfg->ID() : QString();
        chkDestacados_->setChecked(UserSettings::getSetting(QStringLiteral("TelvarSQL"), id, QStringLiteral("SoloDetacados"),
                                                            QStringLiteral("0")) == u"1");
        chkAgotados_->setChecked(UserSettings::getSetting(QStringLiteral("TelvarSQL"), id, QStringLiteral("OcultarAgotados"),
                                                          QStringLiteral("1")) == u"1");
        CnDoc = b->EntornoDatos();
        // The reader setting is stored under CodForm, unlike the check boxes, which use the form
        // ID. 0 leaves reader handling off; a positive value makes EstaEnLista resolve the code
        // first; any value but 0 fills in quantity 1 and the list price; 2 also saves the line at
        // once. Text that is not a number reads as 0.
        UsarLector = UserSettings::getSetting(QStringLiteral("TelvarSQL"), FrmCfg ? FrmCfg->CodForm : QString(),
                                              QStringLiteral("UsarLector"), QStringLiteral("0"))
                         .toInt();
        ErrorCarga = false;
        DisponerCampos();
        CargarParametros();
        CargarTipoCliente();
        if (SecCfg) {
            ControlPV = SecCfg->ControlPV;
            ControlCxC = SecCfg->ControlCxC;
            ControlExis = SecCfg->ControlExis;
            PermitirCN = SecCfg->PermitirCN;
        }
        PresionoF1 = false;
        FijarModo(QStringLiteral("Navegacion"));
        Agregando = Editando = false;
        RsPrimary = FrmPadre->RsSecondary();
        btns_->setRecordSet(RsPrimary);
        if (FrmCfg) {
            btns_->setPermitirADD(FrmCfg->SeccionD().PermitirADD);
            btns_->setPermitirEDIT(FrmCfg->SeccionD().PermitirEDIT);
            btns_->setPermitirDELETE(FrmCfg->SeccionD().PermitirDELETE);
        }
        FijarModo(QStringLiteral("Navegacion"));
        Mostrar();
        CargarExisNeg();
        PosRS();
        if (RsPrimary && RsPrimary->RecordCount() > 0) {
            // An ADO Find starts at the current row and fails without one, so the list is put on a
            // real row first. When the initial code is not in the list Find ends at EOF, and the
            // first line is shown instead.
            if (RsPrimary->isEOF() || RsPrimary->isBOF()) RsPrimary->MoveFirst();
            RsPrimary->Find(QStringLiteral("CodProducto = ") + ado::sqlLiteral(CodInicial));
            if (RsPrimary->isEOF()) RsPrimary->MoveFirst();
            // The product code is read from the first column of the line list, here and in the
            // item bar. A query that puts another column first would look up the wrong value.
            QString codigo = RsPrimary->Fields()[0].Value().toText();
            EstaEnLista(codigo);
            if (clase_ == Clase::CT) MostrarExistencias((*RsPrimary)[QStringLiteral("codproducto")].Value().toText());
            Mostrar();
            PosRS();
        }
        if (clase_ == Clase::CT) {
            if (FrmPadre) FrmPadre->ActualizarPlan(CodPlan, CupoDisp);
            lblPlan_->setText(CodPlan.toUpper());
            // Available credit is the plan's limit less the document total: a limit of 500,000
            // with lines for 120,000 shows 380,000. ActualizarPlan has to run first because it
            // refreshes CodPlan and CupoDisp.
            lblDisp_->setText(Fmt(Variant(CupoDisp - TotalDocumento()), QStringLiteral("Currency")));
            txtST_->setText(Fmt(Variant(TotalDocumento()), QStringLiteral("Currency")));
        }
    };
    if (!Atrapar(cargar)) ErrorCarga = true;
}

Currency DialogoCampos::TotalDocumento() {
    // The total is read from the parent window's own total box, at the index the section
    // configures, and not added up from the lines. It is zero while the window, the box or the
    // section is missing, and it is as current as that box.
    if (!FrmPadre || !FrmPadre->txtST() || !SecCfg) return Currency();
    dataforms::ControlCampo* c = FrmPadre->txtST()->Item(SecCfg->IndexST);
    return c ? DineroDe(c->Texto()) : Currency();
}

// ---------------------------------------------------------------------------------------------
// Display and modes

dataforms::TsrCampo* DialogoCampos::CampoDe(const QString& nombre) const {
    for (auto* c : campos_)
        if (c->TsrCmp() && c->TsrCmp()->Nombre.compare(nombre, Qt::CaseInsensitive) == 0) return c;
    return nullptr;
}

Variant DialogoCampos::ValorCampo(const QString& nombre) const {
    // Reads the definition, not the control, so it also answers for configured fields that have no
    // control. An unknown name gives an empty Variant, not an error.
    appdef::cCampoPtr def;
    if (!SecCfg || !SecCfg->Campos().ExisteCmp(nombre, &def) || !def) return Variant();
    return def->ValorActual();
}

void DialogoCampos::FijarValorCampo(const QString& nombre, const Variant& v) {
    // The control takes the value when there is one; otherwise it goes straight to the definition.
    // This is how keys and other fields outside the visible part receive their values before the
    // SQL is generated. A name found in neither place is ignored.
    if (auto* c = CampoDe(nombre)) {
        c->setTexto(v);
        return;
    }
    appdef::cCampoPtr def;
    if (SecCfg && SecCfg->Campos().ExisteCmp(nombre, &def) && def) def->setValorActual(v);
}

// Shows the current line, or the configured defaults when there is no row or Limpiar is set. The
// loops start at 2, so the two hidden fields are not touched. In the default case the code box is
// also left as it is, which is why action 4 clears it separately.
void DialogoCampos::Mostrar(bool Limpiar) {
    if (!SecCfg) return;
    const bool sinFila = !RsPrimary || RsPrimary->State() == 0 || RsPrimary->isBOF() || RsPrimary->isEOF();
    if (sinFila || Limpiar) {
        for (int i = 2; i < campos_.size(); ++i)
            if (auto* d = campos_[i]->TsrCmp()) campos_[i]->setTexto(Variant(d->ValorPred));
        return;
    }
    txtCodigo_->setText((*RsPrimary)[QStringLiteral("codproducto")].Value().toText());
    for (int i = 2; i < campos_.size(); ++i) {
        auto* d = campos_[i]->TsrCmp();
        if (!d) continue;
        // A field whose column is not in the list, or whose value is null or empty, is shown as 0.
        Variant v;
        if (TsrAdoBL::ExisteCampoRS(RsPrimary, d->Nombre)) v = (*RsPrimary)[d->Nombre].Value();
        campos_[i]->setTexto(v.isNull() || v.isEmpty() ? Variant(0) : v);
    }
}

// Switches locks and buttons but does not touch Agregando or Editando; the callers set those. In
// edit mode AUTO fields are locked in both variants and FORMULA fields in CT alone, so a DS user
// can type over a formula. NuevoEditado is what later lets CampoRecibeFoco compute a field. A mode
// name other than these two does nothing.
void DialogoCampos::FijarModo(const QString& Modo) {
    const QString m = Modo.toUpper();
    if (m == u"EDICION") {
        btns_->CambiarModo(m);
        cerrar_->setEnabled(false);
        txtCodigo_->setReadOnly(false);
        for (int i = 2; i < campos_.size(); ++i) {
            const QString fg = campos_[i]->FormaGenerar.toUpper();
            campos_[i]->setLocked(fg == u"AUTO" || (clase_ == Clase::CT && fg == u"FORMULA"));
            campos_[i]->NuevoEditado = true;
        }
    } else if (m == u"NAVEGACION") {
        txtCodigo_->setReadOnly(true);
        btns_->CambiarModo(m);
        cerrar_->setEnabled(true);
        for (int i = 2; i < campos_.size(); ++i) {
            campos_[i]->setLocked(true);
            campos_[i]->NuevoEditado = false;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Lookup

void DialogoCampos::AvisoActualizar() {
    Ask::msgBox(kActualizar, vbInformation, QStringLiteral("Consulte a Soporte"));
}

// Loads a product into the dialog's shared state and returns true once a row is found. An empty
// code, no connection, a reader code left unresolved, a view that does not open and a code without
// rows all return false. In those cases RsArticulos, the prices and the stock still belong to the
// product found before, so callers must test the result. The query text argument is not used here.
bool DialogoCampos::EstaEnLista(QString& CODIGO, const QString&) {
    Espera espera;
    bool resultado = false;
    StepRunner run(Sesion().modoDepuracion);
    run.step(QStringLiteral("EstaEnLista"), [&] {
        // Reset inside the step, so that a repeated run after an error starts from false.
        resultado = false;
        if (CODIGO.isEmpty() || !CnDoc) return;
        if (UsarLector > 0 && !ResolverLector(CODIGO, txtCodigo_)) return;
        auto piezas = CnDoc->OpenRS(QStringLiteral("SELECT u.Piezas FROM productos p JOIN unidadescom u ON p.UndComercial = "
                                                   "u.IdUnidad WHERE p.IdProd = ") +
                                    ado::sqlLiteral(CODIGO));
        // Used to convert scale readings. A missing, null, zero or negative value becomes 1, while
        // 500 stays 500. It is set before the product view is opened, so it changes even if that
        // lookup then finds nothing.
        GramosUnd = 1;
        if (piezas && !piezas->isEOF()) {
            const Variant v = (*piezas)[0].Value();
            if (!v.isNull()) GramosUnd = std::max(1, int(v.cLng()));
        }
        // The view set in the section wins. Without one, CT asks VistaTabla for the view name and
        // DS uses the fixed name.
        QString id = SecCfg ? SecCfg->VistaVal.trimmed() : QString();
        if (id.isEmpty())
            id = clase_ == Clase::CT ? VistaTabla(QStringLiteral("03_00_010B"), QStringLiteral("03ExistenciasGlbVentasCodigo"))
                                     : QStringLiteral("03ExistenciasGlbVentasCodigo");
        ado::RecordsetPtr rs = AbrirVistaProducto(id, CODIGO, CnDoc, CnDoc, {{QStringLiteral("TC"), Variant(TC)}});
        if (!rs) {
            Ask::msgBox(clase_ == Clase::CT
                            ? QStringLiteral("No se pudo Abrir el DataSet para calcular Existencias Globales << 03ExistenciasGlbVentasCodigo >>")
                            : QStringLiteral("No se pudo Abrir el DataSet para listar productos << ") + id + QStringLiteral(" >>"));
            return;
        }
        if (rs->isEOF()) return;
        RsArticulos = rs;
        MostrarProducto(rs);
        resultado = true;
    });
    return resultado;
}

// Copies the found row into the members that the rules, labels and fields read afterwards. It
// expects rs to be on a row. Columns tested with hay() may be missing from older views and have a
// fallback; Origen, CostoVal, NombreProd and PrecioVenta are read without a test and must be in
// the view.
void DialogoCampos::MostrarProducto(const ado::RecordsetPtr& rs) {
    const auto hay = [&](const char* c) { return TsrAdoBL::ExisteCampoRS(rs, QString::fromLatin1(c)); };
    const auto val = [&](const char* c) { return (*rs)[QString::fromLatin1(c)].Value(); };
    Origen = val("Origen").toText();
    PrecioCos = DineroDe(val("CostoVal"));
    const bool simplificado = Sesion().regimen.trimmed().toUpper() == u"SIMPLIFICADO";
    const bool conIVA = clase_ == Clase::CT || !FUENTE || FUENTE->ManejaIVA();
    IVA = Decimal();
    if (conIVA) {
        // Under the simplified regime the rate is 0 even if the product has one. A view without
        // PorIVA also leaves 0, but tells the user that an update is advisable.
        if (hay("PorIVA")) IVA = simplificado ? Decimal() : DecimalDe(val("PorIVA"));
        else AvisoActualizar();
    }
    REMATE = false;
    if (hay("Remate")) REMATE = Verdadero(val("Remate"));
    else AvisoActualizar();
    lblProducto_->setText(val("NombreProd").toText());
    const Variant pv = val("PrecioVenta");
    // The list price is chosen in order: null gives 0; a DS document in foreign currency takes
    // PrecioVentaME, or PrecioVenta where the view lacks it; a CT document whose origin is not NAL
    // keeps the decimals; everything else is rounded down, so 1999.90 becomes 1999.
    if (pv.isNull() || pv.isEmpty()) PrecioLis = Currency();
    else if (clase_ == Clase::DS && MonedaDoc != 1) PrecioLis = hay("PrecioVentaME") ? DineroDe(val("PrecioVentaME")) : DineroDe(pv);
    else if (clase_ == Clase::CT && OrigenDoc.toUpper() != u"NAL") PrecioLis = DineroDe(pv);
    else PrecioLis = Currency::fromDecimal(DineroDe(pv).toDecimal().floor());
    PrecioMinimo = MinimoSinPiso();
    PanelPrecio();
    // The local stock comes from the lookup row where the view has it.
    ExisLoc = hay("ExisLocal") ? DineroDe(val("ExisLocal")) : Currency();
    // Global stock comes from ExisGlobal, then from Existencia, and is 0 when the view has
    // neither.
    if (hay("ExisGlobal")) ExisGlo = DineroDe(val("ExisGlobal"));
    else ExisGlo = hay("Existencia") ? DineroDe(val("Existencia")) : Currency();
    // Stock control stays on unless the view says otherwise: a missing column or a null counts as
    // true, and a stored false value turns it off.
    ManejaExistencia = !hay("ManejaExistencias") || val("ManejaExistencias").isNull() || Verdadero(val("ManejaExistencias"));
    PanelExisGlobal();
    if (clase_ == Clase::CT) {
        PanelExisLocal();
        UndEmp = hay("UndEmp") ? DecimalDe(val("UndEmp")) : Decimal::fromInt(1);
        UndCom = hay("UndCom") ? val("UndCom").toText() : QStringLiteral("1");
        const bool imp = Origen == u"IMP" && hay("CostoIMP");
        // An imported product with a CostoIMP column has that cost rounded to cents, so 12.346
        // becomes 12.35. Any other cost is rounded to whole units, so 1234.56 becomes 1235. The
        // figure reaches the label through EncriptarNumero.
        const double codificado = imp ? std::round(DineroDe(val("CostoIMP")).toDouble() * 100) / 100 : std::round(PrecioCos.toDouble());
        lblReferencia2_->setText(Criptografia().EncriptarNumero(codificado, 2));
        lblUndEmp_->setText(QStringLiteral("CxC: ") + UndEmp.normalized().toString() + QStringLiteral(" (") + UndCom +
                            QStringLiteral(")"));
    }
}

// Fills the stock grid and refreshes the total, plan and available labels. It returns at once
// outside CT, which lets shared code call it without testing the variant. When the stock view does
// not open, the total and plan labels keep their previous text too.
void DialogoCampos::MostrarExistencias(const QString& Codigo) {
    if (clase_ != Clase::CT || Codigo.trimmed().isEmpty()) return;
    Espera espera;
    ado::RecordsetPtr rs =
        AbrirExistencias(VistaTabla(QStringLiteral("03_00_020B"), QStringLiteral("03ExistenciasPtosVentas")), Codigo);
    if (!rs) return;
    LlenarExistencias(*rs);
    const Currency total = TotalDocumento();
    txtST_->setText(Fmt(Variant(total), QStringLiteral("Currency")));
    if (FrmPadre) FrmPadre->ActualizarPlan(CodPlan, CupoDisp);
    lblPlan_->setText(CodPlan.toUpper());
    lblDisp_->setText(Fmt(Variant(CupoDisp - total), QStringLiteral("Currency")));
}

// ---------------------------------------------------------------------------------------------
// Code box

void DialogoCampos::BuscarLista(bool conModificador) {
    // Searching makes sense just while a line is being entered, since the pick goes into the code
    // box. A lone * or %, like an empty box, means a search without criteria and is cleared first.
    if ((!Agregando && !Editando) || PresionoF1) return;
    QString t = txtCodigo_->text().trimmed();
    if (t == u"*" || t == u"%" || t.isEmpty()) {
        txtCodigo_->clear();
        t.clear();
    }
    Busqueda b;
    b.texto = t;
    // With a modifier key the text is matched as the beginning of a product code. Without one it
    // is matched against the product name, or against the code in CT when numTipoEmpresa is 4.
    if (conModificador) {
        b.columna = QStringLiteral("CodProducto");
        b.modo = QStringLiteral("COMIENZAPOR");
    } else {
        b.columna = clase_ == Clase::CT && Sesion().numTipoEmpresa == 4 ? QStringLiteral("CodProducto") : QStringLiteral("NombreProd");
    }
    const QString cd = QStringLiteral("03ExistenciasGlbVentasCD");
    // The list view comes from the section when configured. Otherwise the choice depends on the
    // text: with text CT asks VistaTabla, falling back to the fixed view on NOEXISTE, and DS uses
    // the fixed view; without text VistaSinCriterio chooses, and an empty answer ends the search.
    if (SecCfg && !SecCfg->VistaLst.trimmed().isEmpty()) {
        b.vista = SecCfg->VistaLst.trimmed();
    } else if (!t.isEmpty()) {
        b.vista = clase_ == Clase::CT ? VistaTabla(QStringLiteral("03_00_061C"), cd) : cd;
        if (b.vista.compare(QStringLiteral("NOEXISTE"), Qt::CaseInsensitive) == 0) b.vista = cd;
    } else {
        QStringList filas;
        if (clase_ == Clase::CT) filas << QStringLiteral("03_00_061B");
        filas << QStringLiteral("03_00_061");
        b.vista = VistaSinCriterio(filas, true);
        if (b.vista.isEmpty()) return;
    }
    b.opciones = {{QStringLiteral("SoloDestacados"), chkDestacados_->isChecked()},
                  {QStringLiteral("OcultarAgotados"), chkAgotados_->isChecked()}};
    BuscarProducto(b, txtCodigo_);
}

// Handles Enter in the code box. While browsing it starts a new line through action 4. While
// entering it looks the code up, and a wildcard or an unknown code opens the search list instead.
// An empty box is left alone.
void DialogoCampos::IngresarCodigo() {
    if (!Agregando && !Editando) {
        Btns_ItemClick(4);
        return;
    }
    const QString t = txtCodigo_->text();
    if (t.isEmpty()) return;
    // The lookup takes its code by reference, so it gets a copy; the box itself is handed to
    // ResolverLector separately.
    QString codigo = t;
    if (t == u" " || t == u"*" || t == u"%" || !EstaEnLista(codigo)) {
        BuscarLista(false);
        return;
    }
    // With a reader the line is complete without typing: quantity 1 at the list price. Mode 2
    // saves it at once, and mode 1 stops on the quantity so that it can be changed.
    if (UsarLector != 0 && campos_.size() > 3) {
        campos_[2]->setTexto(Variant(1));
        campos_[3]->setTexto(Variant(PrecioLis));
    }
    // Moving the focus away fires the FocusOut branch of eventFilter, which runs ValidarCodigo and
    // stores the code in the CodProducto definition.
    if (campos_.size() > 2) campos_[2]->SetFocus();
    if (UsarLector == 2) {
        Btns_ItemClick(7);
        return;
    }
    MostrarExistencias(txtCodigo_->text());
}

// Checks the code when the box loses focus; false makes eventFilter bring the focus back. Browsing
// passes without a check. A box holding nothing but asterisks counts as empty for the lookup, yet
// it still opens the search list, while a truly empty box returns false without one.
bool DialogoCampos::ValidarCodigo() {
    if (!Agregando && !Editando) return true;
    QString u = txtCodigo_->text().trimmed();
    u.remove(u'*');
    QString codigo = txtCodigo_->text();
    if (!u.isEmpty() && EstaEnLista(codigo)) {
        appdef::cCampoPtr def;
        // The value is taken from the box, not from the local copy given to the lookup.
        if (SecCfg && SecCfg->Campos().ExisteCmp(QStringLiteral("CodProducto"), &def) && def)
            def->setValorActual(Variant(txtCodigo_->text()));
        MostrarExistencias(txtCodigo_->text());
        return true;
    }
    if (!PresionoF1 && !txtCodigo_->text().isEmpty()) BuscarLista(false);
    return false;
}

// ---------------------------------------------------------------------------------------------
// Fields

double DialogoCampos::Formula(const QString& formula, bool conTasa) {
    // The section fills in the formula first, then the rate replaces {TasaCambio} in any letter
    // case, and the connection evaluates the result. With a rate of 4000, {TasaCambio}*10 is
    // evaluated as 4000*10. The result is 0 without a section or a connection, so a 0 does not
    // prove that the formula ran.
    if (!SecCfg || !CnDoc) return 0;
    QString f = SecCfg->FormulaRemVal(formula);
    if (conTasa) f.replace(QStringLiteral("{TasaCambio}"), TasaCambioDoc.normalized().toString(), Qt::CaseInsensitive);
    return CnDoc->Formula(f);
}

void DialogoCampos::MoverSiguiente(int Index) {
    // After the last field the focus goes to button 7, the save action.
    if (Index + 1 < campos_.size()) campos_[Index + 1]->SetFocus();
    else btns_->Enfocar(7);
}

// Fills a field as the user arrives. Prefilled fields keep the focus, while FORMULA and AUTO
// fields are computed and pass it on, so several computed fields in a row are filled in one pass.
// Computation relies on the earlier fields being entered already, which makes the order of the
// configuration matter.
void DialogoCampos::CampoRecibeFoco(int Index) {
    auto* c = campos_.value(Index);
    if (!c || !c->TsrCmp()) return;
    appdef::cCampo* def = c->TsrCmp();
    const QString fg = def->FormaGenerar.toUpper();
    const QString ayuda = QStringLiteral("Precio de Lista: ") + Fmt(Variant(PrecioLis), QStringLiteral("Currency"));
    if (clase_ == Clase::CT) {
        const QString t = c->Texto().toText().trimmed();
        // CT fills just a blank or zero field, so a value already typed survives a second visit.
        // The unit price takes the list price on new lines alone; an edited line with price 0
        // keeps its 0. Setting HuboCambios marks the filled price as a change, as if it had been
        // typed.
        if (t.isEmpty() || t == u"0") {
            if (def->Nombre.toUpper() == u"VALORUNIT") {
                c->setToolTip(ayuda);
                if (Agregando) {
                    c->setTexto(Variant(PrecioLis));
                    c->HuboCambios = true;
                }
            } else {
                c->setTexto(fg == u"RECORDAR" ? def->ValorRecordar : Variant(def->ValorPred));
            }
        }
    } else if (fg == u"PRECIOLIS") {
        c->setToolTip(ayuda);
        if (Agregando) {
            c->setTexto(Variant(PrecioLis));
            c->HuboCambios = true;
        }
    } else if (fg == u"VISTAVAL") {
        // SqlEL names a column of the last product found by EstaEnLista. Without that row or
        // column the field takes its default and the status line reports a configuration error.
        if (RsArticulos && TsrAdoBL::ExisteCampoRS(RsArticulos, def->SqlEL) && !RsArticulos->isEOF()) {
            c->setTexto((*RsArticulos)[def->SqlEL].Value());
        } else {
            GeneralPRG::MensajeEstado(QStringLiteral("Hay un error en la configuracion del Formulario"));
            c->setTexto(Variant(def->ValorPred));
        }
    }
    // NuevoEditado is false while browsing, so moving through the fields does not recompute a
    // stored line.
    if (!c->NuevoEditado) return;
    const QString propio = c->FormaGenerar.toUpper();
    // Computed from the fields before it: a word typed in one of them is refused there.
    if (propio == u"FORMULA" || propio == u"AUTO")
        for (dataforms::TsrCampo* k : campos_)
            if (NumeroRechazado(k)) return;
    if (propio == u"FORMULA") {
        const double r = Formula(def->Formula, true);
        def->setValorActual(Variant(r));
        c->setTexto(Variant(r));
    } else if (propio == u"AUTO") {
        c->setTexto(Variant(Formula(def->Formula, false)));
    } else {
        // In DS the remembered value is put in on each visit, not just into a blank field as in
        // CT. Leaving a field updates ValorRecordar, so a second visit shows what was last entered
        // there.
        if (clase_ == Clase::DS && propio == u"RECORDAR") c->setTexto(def->ValorRecordar);
        return;
    }
    MoverSiguiente(Index);
}

void DialogoCampos::CampoEnter(int Index) {
    if (!Agregando && !Editando) {
        txtCodigo_->setFocus();
        return;
    }
    auto* c = campos_.value(Index);
    if (!c) return;
    // Enter moves on when there is no reader and the field is not marked GUARDAR; with a reader,
    // or on a marked field, it saves the line. On the last field DS moves to the save button,
    // while in CT the focus stays where it is.
    if (UsarLector == 0 && c->AccionENTER.toUpper() != u"GUARDAR") {
        if (Index + 1 < campos_.size()) campos_[Index + 1]->SetFocus();
        else if (clase_ == Clase::DS) btns_->Enfocar(7);
        return;
    }
    Btns_ItemClick(7);
}

void DialogoCampos::CampoKeyDown(int Index, int KeyCode) {
    auto* c = campos_.value(Index);
    if (!c) return;
    const bool editando = Agregando || Editando;
    switch (KeyCode) {
    case 114:  // F3
        if (!editando) Btns_ItemClick(4);
        break;
    case 113:  // F2
        Btns_ItemClick(5);
        break;
    case 115:  // F4
        IniciarPeso(Index);
        break;
    case 120:  // F9
        // The calculator is offered while entering, because the fields are locked when browsing.
        // The field changes only if the calculator returns true, so cancelling it leaves the old
        // value.
        if (editando) {
            QString inicial = c->Texto().toText();
            Currency resultado;
            if (GeneralPRG::Calculadora(inicial, resultado)) c->setTexto(Variant(resultado));
        }
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Serial scanner and scale

void DialogoCampos::IniciarEscaner() {
    // Runs each time the code box gets the focus, and again on F2. ModoPuerto must be set before
    // the timer starts, since LeerPuerto uses it to decide whether the data is a code or a weight.
    if (!telvar::ConfRs232().UsarScannerSerrial) return;
    ModoPuerto = QStringLiteral("CODIGO");
    SerialComm* p = Puerto();
    if (p && telvar::AbrirPuerto(*p, ModoPuerto)) tmp_.start(200);
}

void DialogoCampos::IniciarPeso(int Index) {
    auto* c = campos_.value(Index);
    if (!c) return;
    // Only a scale field takes the weight, so only it opens the port.
    if (c->FormaGenerar.toUpper() != u"BASCULA") return;
    ModoPuerto = QStringLiteral("PESO");
    if (Sesion().modoDepuracion) GeneralPRG::MensajeEstado(QStringLiteral("Esperando peso"));
    // The reading arrives on a later timer tick, when the focus may be elsewhere, so the target
    // field is remembered by its index.
    IdxCampoPeso = Index;
    SerialComm* p = Puerto();
    if (p && telvar::AbrirPuerto(*p, ModoPuerto)) tmp_.start(200);
}

void DialogoCampos::TMP_Timer() {
    SerialComm* p = Puerto();
    if (!p || !p->portOpen()) {
        tmp_.stop();
        return;
    }
    // Errors while reading are dropped and the timer keeps running, so the next tick tries again.
    // UnansweredQuestion is the exception: it is passed on instead of being treated as a bad
    // reading.
    try {
        LeerPuerto(p->input());
    } catch (const UnansweredQuestion&) {
        throw;
    } catch (const std::exception&) {
    }
}

// Routes what the port delivered according to ModoPuerto: CODIGO starts or completes a line, PESO
// fills the scale field, and any other mode stops the timer and closes the port.
void DialogoCampos::LeerPuerto(const QString& recibido) {
    if (Sesion().modoDepuracion) GeneralPRG::MensajeEstado(recibido);
    SerialComm* p = Puerto();
    const QString modo = ModoPuerto.toUpper();
    if (modo == u"CODIGO") {
        if (!telvar::ConfRs232().UsarScannerSerrial) {
            tmp_.stop();
            return;
        }
        const QString codigo = telvar::CodigoEscaner(recibido);
        if (codigo.trimmed().isEmpty()) return;
        // Action 4 clears the code box, so the new line must be started before the scanned code is
        // written into it.
        if (!Agregando && !Editando) Btns_ItemClick(4);
        txtCodigo_->setText(codigo);
        QString c = codigo;
        // An unknown code stays in the box and the timer goes on polling. Unlike Enter in the box,
        // this path does not open the search list itself.
        if (!EstaEnLista(c) || campos_.size() < 3) return;
        campos_[2]->setTexto(Variant(1));
        if (UsarLector != 0 && campos_.size() > 3) campos_[3]->setTexto(Variant(PrecioLis));
        campos_[2]->SetFocus();
        // In mode 2 a successful save puts the focus back in the code box, and its FocusIn starts
        // the scanner again, so items can be scanned one after another without the keyboard.
        if (UsarLector == 2) Btns_ItemClick(7);
        else MostrarExistencias(txtCodigo_->text());
        return;
    }
    if (modo == u"PESO") {
        if (Sesion().modoDepuracion) GeneralPRG::MensajeEstado(QStringLiteral("Gramos por UndCom: ") + QString::number(GramosUnd));
        auto* c = campos_.value(IdxCampoPeso);
        if (!c || c->FormaGenerar.toUpper() != u"BASCULA") return;
        // The focus moves on just for a weight above zero, so an empty scale leaves the user in
        // the field.
        const auto moverSiPeso = [&] {
            if (DineroDe(c->Texto()) > Currency()) focusNextChild();
        };
        // With a PedirPeso setting one reading is enough: the weight is stored, the timer stops
        // and the port closes. Without it LeerPesoGS is given the port and the timer, and this
        // function does not stop either of them.
        if (!telvar::ConfRs232().PedirPeso.isEmpty()) {
            c->setTexto(Variant(double(telvar::mAutomatizacion::LeerPeso(recibido, GramosUnd))));
            moverSiPeso();
            tmp_.stop();
            if (p) telvar::CerrarPuerto(*p);
            return;
        }
        c->setTexto(Variant(double(telvar::mAutomatizacion::LeerPesoGS(recibido, p, &tmp_, GramosUnd))));
        moverSiPeso();
        return;
    }
    tmp_.stop();
    if (p) telvar::CerrarPuerto(*p);
}

// ---------------------------------------------------------------------------------------------
// Item bar

void DialogoCampos::Btns_ItemClick(int Accion) {
    // Carries out one action of the item bar: 0 to 3 move through the lines, 4 adds, 5 edits, 6
    // cancels, 7 saves, 8 closes and 9 deletes. Keys and the reader call it with the same numbers.
    // The bar's record set is adopted first, because the bar may hold a different one.
    if (btns_->RecordSet() && RsPrimary != btns_->RecordSet()) RsPrimary = btns_->RecordSet();
    StepRunner run(Sesion().modoDepuracion);
    // Repairs a closed line list by running its source again, returning to the old position and
    // ignoring the error. Other errors are put to the user. ErroresBarra counts each error before
    // the test, so a reopening is possible for the first two counted and from the third on the
    // user is asked.
    run.setErrorHandler([this](const StepRunner::StepError& e) {
        ++ErroresBarra;
        if (ErroresBarra >= 3 || e.number != ado::adErrObjectClosed || !RsPrimary || !CnDoc)
            return StepRunner::Reaction::Ask;
        long long posicion = 0;
        try {
            posicion = RsPrimary->AbsolutePosition();
        } catch (const VbError&) {
        }
        auto rs = CnDoc->OpenRS(RsPrimary->Source(), ado::adLockReadOnly, ado::adOpenStatic, false, true);
        if (!rs) return StepRunner::Reaction::Ask;
        RsPrimary = rs;
        btns_->setRecordSet(RsPrimary);
        // The old position is restored while it still exists: position 5 is not set on a list that
        // now has 4 rows.
        if (posicion >= 1 && posicion <= RsPrimary->RecordCount()) RsPrimary->setAbsolutePosition(posicion);
        return StepRunner::Reaction::Ignore;
    });
    // A closed item list fails here first, inside the trap that reopens it.
    bool sinFilas = true;
    run.step(QStringLiteral("Btns_ItemClick"), [&] { sinFilas = !RsPrimary || RsPrimary->RecordCount() <= 0; });
    if (run.aborted()) return;
    // If the step above failed and the list was reopened, its assignment did not complete and
    // sinFilas is still true. It is read again from the reopened list, or the action would be
    // dropped as if there were no lines.
    if (RsPrimary && RsPrimary->State() == ado::adStateOpen) sinFilas = RsPrimary->RecordCount() <= 0;
    // With no lines, just add, cancel, save and close make sense. The other actions read the
    // current row and would fail.
    if (sinFilas && Accion != 4 && Accion != 6 && Accion != 7 && Accion != 8) {
        PosRS();
        return;
    }
    bool terminar = false;
    const auto codigoFila = [this] { return RsPrimary->Fields()[0].Value(); };
    const auto mostrarProducto = [&] {
        QString codigo = codigoFila().toText();
        MostrarExistencias(codigo);
        EstaEnLista(codigo);
    };
    run.step(QStringLiteral("Btns_ItemClick"), [&] {
        switch (Accion) {
        case 0:
        case 2:
            // Actions 1 and 2 do not move the row here; they bring it back when it has run off the
            // start or the end. Actions 0 and 3 do the move themselves.
            if (Accion == 0) RsPrimary->MoveFirst();
            else if (RsPrimary->isEOF()) RsPrimary->MoveLast();
            Mostrar();
            mostrarProducto();
            break;
        case 1:
        case 3:
            if (Accion == 3) RsPrimary->MoveLast();
            else if (RsPrimary->isBOF()) RsPrimary->MoveFirst();
            if (codigoFila().isNull()) break;
            mostrarProducto();
            Mostrar();
            break;
        case 4:
            // F3, Enter and the scanner call this action without pressing the button. Its enabled
            // state is therefore checked here, so that the add permission given to the bar holds
            // for them too. Editing does the same below.
            if (!btns_->cmdBD(4) || !btns_->cmdBD(4)->isEnabled()) break;
            txtCodigo_->clear();
            Agregando = true;
            if (SecCfg) {
                SecCfg->CancelarTodo();
                SecCfg->NuevoRegistro();
            }
            FijarModo(QStringLiteral("Edicion"));
            txtCodigo_->setFocus();
            lblProducto_->clear();
            Mostrar(true);
            break;
        case 5: {
            if (RsPrimary->isBOF() || RsPrimary->isEOF()) {
                terminar = true;
                break;
            }
            if (!btns_->cmdBD(5) || !btns_->cmdBD(5)->isEnabled()) break;
            if (SecCfg) {
                SecCfg->CancelarTodo();
                QString tabla = QStringLiteral("itemssalidas");
                SecCfg->EditarRegistro(tabla, RsPrimary);
            }
            appdef::cCampoPtr def;
            if (SecCfg && SecCfg->Campos().ExisteCmp(QStringLiteral("IdSalida"), &def) && def) {
                IdSalidaAct = (*RsPrimary)[QStringLiteral("IdSalida")].Value().toText();
                // When the section's unique key is IdSalida, the key value is set now, so that the
                // edit is tied to this line.
                if (SecCfg->LlaveUnica.compare(QStringLiteral("idsalida"), Qt::CaseInsensitive) == 0)
                    SecCfg->ValorLlaveUnica = Variant(IdSalidaAct);
                const QString afecto = (Sesion().fmED ? Sesion().fmED : CnDoc)
                                           ->ObtenerDato(QStringLiteral("itemssalidas"), QStringLiteral("IdSalida"), IdSalidaAct,
                                                         QStringLiteral("AfectoCosto"), QStringLiteral("'"), QStringLiteral("0"));
                // A line flagged AfectoCosto cannot be edited while the source affects costs.
                // EditarRegistro has already opened the line in the section, so it is cancelled
                // again before leaving.
                if (FUENTE && FUENTE->AfectaCostos() && Verdadero(Variant(afecto))) {
                    Ask::msgBox(QStringLiteral("Este Item ya Afectó Costo. No se puede modificar en este momento"));
                    if (SecCfg) SecCfg->CancelarTodo();
                    terminar = true;
                    break;
                }
            }
            CodigoArt = txtCodigo_->text();
            Editando = true;
            FijarModo(QStringLiteral("Edicion"));
            txtCodigo_->setFocus();
            break;
        }
        case 6:
            if (SecCfg) SecCfg->CancelarTodo();
            // Looking up another code while entering replaces the prices, VAT and stock in memory.
            // Cancelling therefore loads the current line's product again before the line is
            // shown.
            if (!sinFilas && !RsPrimary->isEOF() && !RsPrimary->isBOF()) {
                QString codigo = codigoFila().toText();
                EstaEnLista(codigo);
            }
            Mostrar();
            FijarModo(QStringLiteral("Navegacion"));
            Agregando = Editando = false;
            break;
        case 7: {
            // Both values are taken before saving, because Guardar clears Agregando and the list
            // is read again afterwards. A new line ends on the last row; an edited one returns to
            // its own position.
            const bool nuevo = Agregando;
            const long long posicion = !nuevo && RsPrimary && !RsPrimary->isEOF() && !RsPrimary->isBOF() ? RsPrimary->AbsolutePosition() : -1;
            LineaGuardada.clear();
            if (!GuardarItem()) {
                terminar = true;
                break;
            }
            // Guardar leaves the key of the saved line in LineaGuardada. It is emptied before the
            // save, so a key from an earlier line is not passed on here.
            EnlazarLineas(LineaGuardada);
            btns_->setRecordSet(RsPrimary);
            FijarModo(QStringLiteral("Navegacion"));
            MostrarExistencias(txtCodigo_->text());
            if (RsPrimary && RsPrimary->RecordCount() > 0) {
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
        case 8:
            // Closing during an entry just cancels it, so a second close is needed to leave the
            // window. The nested call has already updated the bar, which is why the rest is
            // skipped.
            if (Agregando || Editando) {
                Btns_ItemClick(6);
                terminar = true;
                break;
            }
            hide();
            QDialog::done(Rejected);
            terminar = true;
            break;
        case 9: {
            if (RsPrimary->isBOF() || RsPrimary->isEOF()) break;
            const QString td = TipDoc.toUpper();
            appdef::cCampoPtr def;
            // For CO and FC documents whose section has an IdEntrada field, a line flagged
            // AfectoCosto cannot be deleted. Other lines go straight to EliminarYMostrar.
            if ((td == u"CO" || td == u"FC") && SecCfg && SecCfg->Campos().ExisteCmp(QStringLiteral("IdEntrada"), &def)) {
                const QString afecto = (Sesion().fmED ? Sesion().fmED : CnDoc)
                                           ->ObtenerDato(QStringLiteral("itemsentradas"), QStringLiteral("IdEntrada"),
                                                         (*RsPrimary)[QStringLiteral("IdEntrada")].Value().toText(),
                                                         QStringLiteral("AfectoCosto"), QStringLiteral("'"), QStringLiteral("0"));
                if (Verdadero(Variant(afecto))) {
                    Ask::msgBox(QStringLiteral("Este Item ya Afectó Costo. No se puede Eliminar en este momento"));
                    terminar = true;
                    break;
                }
            }
            if (!EliminarYMostrar()) terminar = true;
            break;
        }
        default:
            break;
        }
    });
    if (!terminar) PosRS();
}

// ---------------------------------------------------------------------------------------------
// Saving and deleting

void DialogoCampos::DevolverPrecio(Currency precio) {
    // Puts a replacement price in the unit price field and leaves the user there to save again.
    // Without that field nothing happens.
    auto* c = CampoDe(QStringLiteral("ValorUnit"));
    if (!c) return;
    c->setTexto(Variant(precio));
    c->SetFocus();
}

// Checks and writes one line in a fixed order: key, typed numbers, previous values, sale rules,
// line number and VAT, credit, formulas and finally the SQL. Each refusal returns false with
// Agregando and Editando unchanged, so the user can correct the line and try again. The flags are
// cleared after the statement has succeeded.
bool DialogoCampos::Guardar() {
    if (!SecCfg || !CnDoc) return false;
    const bool filaActual = RsPrimary && RsPrimary->RecordCount() > 0 && !RsPrimary->isEOF() && !RsPrimary->isBOF();
    // A new line has no key yet, so the unique key is emptied; an edited line takes it from the
    // current row. This has to be settled before GenerarSQL runs.
    if (Agregando && !Editando) SecCfg->ValorLlaveUnica = Variant(QString());
    else if (filaActual && TsrAdoBL::ExisteCampoRS(RsPrimary, SecCfg->LlaveUnica))
        SecCfg->ValorLlaveUnica = (*RsPrimary)[SecCfg->LlaveUnica].Value();

    // What the user typed is read by the regional pattern, and a text that does not fit it is told
    // and refused, never saved as another number; stored values are read as stored.
    const auto tecleados = NumerosTecleados(campos_);
    if (!tecleados) return false;
    // Typed numbers are looked up under the upper-case field name. A name that is not among them
    // falls back to the value held by the definition.
    const auto decimal = [&](const char* n) {
        const QString nombre = QString::fromLatin1(n);
        const auto t = tecleados->constFind(nombre.toUpper());
        return t != tecleados->cend() ? *t : DecimalDe(ValorCampo(nombre));
    };
    const auto dinero = [&](const char* n) {
        const QString nombre = QString::fromLatin1(n);
        const auto t = tecleados->constFind(nombre.toUpper());
        return t != tecleados->cend() ? t->toCurrency() : DineroDe(ValorCampo(nombre));
    };
    const bool porCaja = clase_ == Clase::DS && TipoESDoc == u"PORCAJA";
    // A DS document sold by box works its quantity out of CantCajas and UndEmp, and the Cant field
    // is not read. The previous quantity below must be worked out the same way, or the two could
    // not be compared.
    const Currency q = porCaja ? ReglasDS::CantidadPorCaja(decimal("CantCajas"), decimal("UndEmp")) : dinero("Cant");
    const Currency u = dinero("ValorUnit");
    const Decimal d = decimal("DtoDir");
    if (DescuentoRechazado(campos_, d)) return false;

    Currency q0, u0;
    Decimal d0;
    appdef::cCampos& defs = SecCfg->Campos();
    const auto fila = [&](const char* c) { return (*RsPrimary)[QString::fromLatin1(c)].Value(); };
    if (Editando && filaActual) {
        // q0 is the quantity the line holds before the edit. CT reads it in every edit and DS just
        // when it controls stock; otherwise it stays 0. If the row has no UndEmp column, a box
        // counts as one unit.
        const bool leerCantidad = clase_ == Clase::CT || ControlExis;
        if (leerCantidad) {
            if (porCaja) {
                if (!TsrAdoBL::ExisteCampoRS(RsPrimary, QStringLiteral("CantCajas"))) {
                    Ask::msgBox(QStringLiteral("Falta el campo [CantCajas] en la Configuración de este formulario"));
                } else if (!TsrAdoBL::ExisteCampoRS(RsPrimary, QStringLiteral("UndEmp"))) {
                    Ask::msgBox(QStringLiteral("Falta el campo [UndEmp] en la Configuración de este formulario"));
                    q0 = ReglasDS::CantidadPorCaja(DecimalDe(fila("CantCajas")), Decimal::fromInt(1));
                } else {
                    q0 = ReglasDS::CantidadPorCaja(DecimalDe(fila("CantCajas")), DecimalDe(fila("UndEmp")));
                }
            } else if (defs.ExisteCmp(QStringLiteral("Cant"))) {
                q0 = DineroDe(fila("Cant"));
            }
        }
        if (defs.ExisteCmp(QStringLiteral("ValorUnit"))) u0 = DineroDe(fila("ValorUnit"));
        if (defs.ExisteCmp(QStringLiteral("DtoDir"))) d0 = DecimalDe(fila("DtoDir"));
    }
    // This is the value the line had before, and 0 for a new line. It is kept for the credit
    // check, where an edit is compared with what the document already carries.
    const Currency anterior = ValorLinea(q0, u0, d0);

    Producto producto{PrecioLis, PrecioCos, ExisGlo, ExisLoc, Origen, REMATE, ManejaExistencia};
    // An edited line's own quantity is counted back in: with a stock of 10 and a line already
    // holding 4, up to 14 passes here. The two extra queries run just beyond that point, as
    // details for the rules.
    if (q > ExisGlo + q0) {
        producto.aperturaPendiente = MesAperturaPendiente(CnDoc);
        producto.entradasSinAprobar = EntradasSinAprobar(CnDoc, txtCodigo_->text());
    }
    const Descuentos descuentos{TieneDescuentoTC, DescuentoTC, MaxDN, MaxDI};
    const bool autoServicio = Verdadero(ParametroGeneral(QStringLiteral("AutoServicio")));
    ResultadoRegla r;
    Currency neto;
    // Both rule sets take quantity, price, discount and previous quantity in that order, and both
    // yield the net unit price used in the credit check. The DS rules also depend on stock
    // control, currency and price format.
    if (clase_ == Clase::CT) {
        ReglasCT reglas;
        reglas.producto = producto;
        reglas.descuentos = descuentos;
        reglas.autoServicio = autoServicio;
        reglas.permiteExisNeg = PermiteExisNeg;
        reglas.lanzarPrecioMinimo = LanzarPrecioMinimo;
        r = reglas.Validar({q, u, d, q0});
        neto = ReglasCT::PrecioNeto(u, d);
    } else {
        ReglasDS reglas;
        reglas.producto = producto;
        reglas.descuentos = descuentos;
        reglas.autoServicio = autoServicio;
        reglas.exisNegativa = PermiteExisNeg;
        reglas.lanzarPrecioMinimo = LanzarPrecioMinimo;
        reglas.controlExis = ControlExis;
        reglas.permitirCN = PermitirCN;
        reglas.monedaLocal = MonedaDoc == 1;
        reglas.formatoValor = FormatoValor;
        r = reglas.Validar({q, u, d, q0});
        neto = ReglasDS::PrecioNeto(u, d);
    }
    if (!r.estado.isEmpty()) GeneralPRG::MensajeEstado(r.estado);
    // The minimum price is replaced when the line is accepted or the refusal concerns the price. A
    // refusal for another reason leaves it alone.
    if (r.foco == Foco::Precio || r.aceptada) PrecioMinimo = r.precioMinimo;
    if (!r.aceptada) {
        if (r.precioCaja) DevolverPrecio(*r.precioCaja);
        return false;
    }

    const bool manejaIVA = !FUENTE || FUENTE->ManejaIVA();
    Decimal tasa;
    if (Agregando) {
        // The number is asked for after the rules have accepted the line. It serves both as the
        // order and as the end of the key: a document key of D-120 with number 7 gives D-120-7.
        const int n = Sesion().fmED ? Sesion().fmED->TablaConsec(QStringLiteral("itemssalidas")) : 0;
        // Without a number the key would end in "-0" and clash with the next such line.
        if (n < 1) {
            Ask::msgBox(QStringLiteral("Ocurrio un error. El registro no se guardó"));
            return false;
        }
        IdSalidaAct = Llave.toText() + QStringLiteral("-") + QString::number(n);
        FijarValorCampo(QStringLiteral("CodProducto"), Variant(txtCodigo_->text()));
        FijarValorCampo(QStringLiteral("DocRelacionado"), Llave);
        FijarValorCampo(QStringLiteral("Orden"), Variant(n));
        FijarValorCampo(QStringLiteral("IdSalida"), Variant(IdSalidaAct));
        LineaGuardada = IdSalidaAct;
        tasa = manejaIVA ? IVA : Decimal();
    } else {
        if (filaActual) LineaGuardada = fila("IdSalida").toText();
        FijarValorCampo(QStringLiteral("CodProducto"), Variant(txtCodigo_->text()));
        // An edited line compares its stored rate with the product's current one. The stored rate
        // comes from the row when the list has the column, otherwise from the table. TasaIVA picks
        // the rate, and cancelling there abandons the save before anything is written.
        if (manejaIVA && filaActual) {
            const bool columna = TsrAdoBL::ExisteCampoRS(RsPrimary, QStringLiteral("Iva"));
            Decimal guardada;
            if (columna) {
                guardada = DecimalDe(fila("Iva"));
            } else {
                const QString t = CnDoc->ObtenerDato(QStringLiteral("itemssalidas"), QStringLiteral("IdSalida"),
                                                     fila("IdSalida").toText(), QStringLiteral("Iva"), QStringLiteral("'"), QString());
                guardada = DecimalDe(Variant(t));
            }
            const ResultadoIVA v = clase_ == Clase::CT ? ReglasCT::TasaIVA(guardada, IVA, columna)
                                                       : ReglasDS::TasaIVA(guardada, IVA, columna);
            if (!v.estado.isEmpty()) GeneralPRG::MensajeEstado(v.estado);
            if (v.cancelada) return false;
            tasa = v.tasa;
        }
    }
    if (clase_ == Clase::CT) FijarValorCampo(QStringLiteral("Faltante"), Variant(r.faltante.toDouble()));
    if (defs.ExisteCmp(QStringLiteral("Iva"))) {
        FijarValorCampo(QStringLiteral("Iva"), Variant(tasa));
    } else if (manejaIVA) {
        const QString fuente = FUENTE ? FUENTE->ID().toUpper() : QString();
        if (clase_ == Clase::CT || (fuente != u"CT" && fuente != u"PC"))
            GeneralPRG::MensajeEstado(QStringLiteral("Este formulario parece estar desactualizado, deberia tener un campo para [IVA]"));
    }

    // CT always checks credit and DS just when ControlCxC is set. Three units at a net 1,000 make
    // a new value of 3,000, which MontoCredito weighs against the previous value. When it returns
    // no amount there is nothing to ask, otherwise the parent window decides. This must stay ahead
    // of the SQL.
    if (clase_ == Clase::CT || ControlCxC) {
        const Currency nuevo = Currency::fromDecimal(q.toDecimal() * neto.toDecimal());
        if (const auto monto = MontoCredito(Agregando, nuevo, anterior); monto && !FrmPadre->PuedeAdicionar(*monto)) return false;
    }

    // Formula fields that are stored in a table are computed again with the final values, because
    // the user may have changed a field after passing them or not visited them at all. Definitions
    // without a control are updated too, since GenerarSQL comes next.
    for (int k = 1; k <= defs.Count(); ++k) {
        appdef::cCampoPtr def = defs.Item(k);
        if (!def || def->TablaAct.trimmed().isEmpty() || def->FormaGenerar.toUpper() != u"FORMULA") continue;
        const double v = Formula(def->Formula, true);
        def->setValorActual(Variant(v));
        if (auto* c = campos_.value(k - 1)) c->setTexto(Variant(v));
    }

    QString sql = SecCfg->GenerarSQL();
    if (Sesion().modoDepuracion) DlgPersonal::MostrarTexto(sql);
    // An empty statement counts as a failure, just like one that does not execute: the user is
    // told and stays in the entry.
    if (sql.trimmed().isEmpty() || !CnDoc->ExecuteSQL(sql)) {
        Ask::msgBox(QStringLiteral("Ocurrio un error. El registro no se guardó"));
        return false;
    }
    SecCfg->GuardarVirtual();
    // The window's lines and totals are read again by the caller (the save button, Ctrl+P).
    Agregando = Editando = false;
    return true;
}

// Asks first, with No as the default button, then deletes the line and refreshes the list. ok is
// set right after the deletion, so an error during the refresh does not report the line as kept.
bool DialogoCampos::EliminarItem() {
    bool ok = false;
    StepRunner run(Sesion().modoDepuracion);
    run.setButtons(StepRunner::Buttons::OkOnly);
    run.step(QStringLiteral("EliminarItem"), [&] {
        if (Ask::msgBox(QStringLiteral("Esta seguro que desea eliminar el Item seleccionado"), vbYesNo | vbDefaultButton2,
                        QStringLiteral("ADVERTENCIA....")) != vbYes)
            return;
        const long long posicion = RsPrimary->AbsolutePosition();
        LineasSalida lineas(*CnDoc, Sesion().fmED ? *Sesion().fmED : *CnDoc, Llave.toText());
        const QString id = (*RsPrimary)[QStringLiteral("IdSalida")].Value().toText();
        if (!lineas.Eliminar(id)) return;
        ok = true;
        EnlazarLineas(id);
        btns_->setRecordSet(RsPrimary);
        if (RsPrimary) {
            // The list is one row shorter. Deleting row 5 of 5 leaves 4 rows, so the last one is
            // shown; deleting row 2 of 5 returns to position 2, now held by the line that
            // followed.
            if (RsPrimary->RecordCount() < posicion) {
                if (RsPrimary->RecordCount() > 0) RsPrimary->MoveLast();
            } else if (posicion >= 1) {
                RsPrimary->setAbsolutePosition(posicion);
            }
        }
        FijarModo(QStringLiteral("Navegacion"));
        Mostrar(false);
        if (!RsPrimary || RsPrimary->RecordCount() == 0 || RsPrimary->isEOF()) return;
        QString codigo = RsPrimary->Fields()[0].Value().toText();
        EstaEnLista(codigo);
        MostrarExistencias(codigo);
    });
    // The failure message is limited to errors that came before the deletion took effect.
    if (run.aborted() && !ok) Ask::msgBox(QStringLiteral("No se Elimino el Item Seleccionado"));
    return ok;
}

// ---------------------------------------------------------------------------------------------
// Keys

bool DialogoCampos::eventFilter(QObject* o, QEvent* e) {
    if (o != txtCodigo_) return DialogoItems::eventFilter(o, e);
    if (e->type() == QEvent::FocusIn) {
        // Selecting at once would be undone by the line edit's own handling of the focus or the
        // mouse click, so it waits until those events are done.
        QTimer::singleShot(0, txtCodigo_, [this] { txtCodigo_->selectAll(); });
        IniciarEscaner();
        return false;
    }
    if (e->type() == QEvent::FocusOut) {
        // Leaving the box releases the port, so that a scale field can open it for a weight.
        if (tmp_.isActive()) {
            tmp_.stop();
            if (SerialComm* p = Puerto()) telvar::CerrarPuerto(*p);
        }
        auto* fe = static_cast<QFocusEvent*>(e);
        // Validation can open a message or the search list, which moves the focus again;
        // validando_ keeps it from running inside itself. A popup menu, a switch to another window
        // and a hidden dialog are not treated as leaving the box.
        if (validando_ || fe->reason() == Qt::PopupFocusReason || fe->reason() == Qt::ActiveWindowFocusReason || !isVisible())
            return false;
        validando_ = true;
        bool ok = true;
        StepRunner::guardEvent(QStringLiteral("txtCodigo_Validate"), [&] { ok = ValidarCodigo(); });
        validando_ = false;
        // The focus change is still under way at this point, so the return to the box is queued.
        // The event itself is not swallowed, as the line edit must see it too.
        if (!ok) QTimer::singleShot(0, txtCodigo_, [this] { txtCodigo_->setFocus(); });
        return false;
    }
    if (e->type() != QEvent::KeyPress) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    const int key = k->key();
    // The keypad flag is masked out, so that F11 chooses the code search for Shift, Ctrl or Alt
    // and nothing else.
    const Qt::KeyboardModifiers mods = k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    bool tomado = false;
    StepRunner::guardEvent(QStringLiteral("txtCodigo_KeyDown"), [&] {
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            IngresarCodigo();
            tomado = true;
        } else if (key == Qt::Key_F11) {
            BuscarLista(mods != Qt::NoModifier);
            tomado = true;
        } else if (key == Qt::Key_F2) {
            Btns_ItemClick(5);
            // The box usually has the focus already when F2 is pressed, so no FocusIn follows and
            // the scanner has to be started here.
            IniciarEscaner();
            tomado = true;
        } else if (key == Qt::Key_F3) {
            if (!Agregando && !Editando) Btns_ItemClick(4);
            tomado = true;
        } else if (!k->text().isEmpty() && k->text().at(0) >= u'a' && k->text().at(0) <= u'z') {
            if (!txtCodigo_->isReadOnly()) txtCodigo_->insert(k->text().toUpper());
            tomado = true;
        }
    });
    return tomado;
}

}  // namespace telvar::documents::items
