/*
 * Browses, adds, edits and deletes the lines of the document held by a parent window, in one
 * dialog with four layouts chosen by `clase_`. The constructor builds the widgets; the first show
 * runs `Form_Load`, which takes the connection and the line recordset from `FrmPadre`, so that
 * parent must be set before the dialog is shown. Keys in the code box pass through `eventFilter`
 * to its handlers, which look the code up, open a search or start a new line. `Agregando` and
 * `Editando` decide what a key does. Field `campos_[k]` belongs to definition `k + 1` of
 * `SecCfg->Campos()`, and `SecCfg` generates the SQL that saves the line.
 */
#include "DialogoEntradas.h"

#include "Ask.h"
#include "BarraEstado.h"
#include "BotonesStandard.h"
#include "DlgPersonal.h"
#include "TsrVistas.h"
#include "GeneralPRG.h"
#include "GeneralPRGPermisos.h"
#include "ModeloRecordset.h"
#include "ReglasEntradas.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "StepRunner.h"
#include "TsrADO.h"
#include "TsrAdoBL.h"
#include "TsrCampo.h"
#include "TsrFuente.h"
#include "TsrParametros.h"
#include "TsrTwips.h"
#include "UnansweredQuestion.h"
#include "VbError.h"
#include "VbFormat.h"
#include "cCampo.h"
#include "cFormulario.h"
#include "frmDocumentosES.h"

#include <QCloseEvent>
#include <algorithm>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

namespace telvar::documents::incoming {

namespace {

// Layout numbers are kept in twips and turned into pixels here, at the moment a widget is placed.
int Px(int twips) { return TsrTwips::toPixels(twips); }
void Poner(QWidget* w, int x, int y, int ancho, int alto) { w->setGeometry(Px(x), Px(y), Px(ancho), Px(alto)); }

QFont Letra(const QWidget* w, int puntos, bool negrita, bool cursiva) {
    QFont f = w->font();
    f.setPointSize(puntos);
    f.setBold(negrita);
    f.setItalic(cursiva);
    return f;
}

// Positions in twips that differ between the three dialogs.
struct Medidas {
    // The arrays `label2` and `codigo` hold left, top, width and height. In `campo2` the left is
    // at 0, the top at 1 and the height at 3.
    int ancho, alto;
    int frame2Alto, lblAlto, cuerpoTop;
    int label2[4];
    int codigo[4];
    int frame1Alto, gridAlto, frame4Alto;
    int frame5Top, frame5Alto, frame3Top, barraTop;
    int campo2[4];
};

// Each table is built on first use and lives as long as the program, so the reference stays valid.
// The status bar is 540 high and closes the window: for DE, 7470 + 540 = 8010, the value of
// `alto`. Keep that sum when a height changes.
const Medidas& MedidasDe(DialogoEntradas::Clase c) {
    static const Medidas de{8715, 8010, 2175, 1095, 2220, {960, 360, 2055, 495}, {3360, 300, 4335, 540}, 3615, 3255, 3615, 5940, 1520, 6000, 7470,
                            {360, 360, 3735, 420}};
    static const Medidas dc{8715, 7440, 2175, 1095, 2220, {360, 360, 1455, 495}, {2160, 300, 5535, 540}, 3135, 2775, 3135, 5340, 1540, 5415, 6900,
                            {360, 360, 3735, 420}};
    static const Medidas eb{8715, 7440, 2175, 1095, 2220, {240, 360, 1335, 495}, {1560, 300, 6135, 540}, 3135, 2775, 3135, 5340, 1540, 5415, 6900,
                            {360, 480, 2295, 375}};
    static const Medidas fvc{8745, 8025, 2655, 1455, 2820, {960, 360, 2055, 495}, {3360, 300, 4335, 540}, 3135, 2775, 3135, 5940, 1540,
                             6015, 7485, {360, 360, 3735, 420}};
    switch (c) {
    case DialogoEntradas::Clase::DE: return de;
    case DialogoEntradas::Clase::DC: return dc;
    case DialogoEntradas::Clase::EB: return eb;
    // FVC leaves the switch and takes the final return, so a value outside the four cases would
    // also get its layout.
    case DialogoEntradas::Clase::FVC: break;
    }
    return fvc;
}

// A line is being entered when it is being added or edited; with both flags false the dialog is
// browsing, and the same keys mean something else.
bool EnEntrada(const DialogoEntradas& d) { return d.Agregando || d.Editando; }

}  // namespace

// `variante` has to be filled before `Construir` and before any line is read: deletion, numbering
// and the code lookup take their table, key and column names from it. DE, DC and EB keep its
// default names.
DialogoEntradas::DialogoEntradas(Clase clase, QWidget* parent) : DialogoItems(parent), clase_(clase) {
    variante.candadoEditarPorCostos = clase_ == Clase::DE;
    variante.copiaAlGuardar = clase_ != Clase::DE;
    if (clase_ == Clase::FVC) {
        // Sale lines bound to a staged container row by its key.
        variante.tabla = QStringLiteral("itemssalidas");
        variante.llave = QStringLiteral("IdSalida");
        variante.columnaCodigo = QStringLiteral("IdEnt");
    }
    Construir();
}

DialogoEntradas::~DialogoEntradas() = default;

void DialogoEntradas::Construir() {
    const Medidas& m = MedidasDe(clase_);
    setWindowTitle(QStringLiteral("Insertar Items de Entradas"));
    // With these hints the window keeps its title bar but gets no system close button, so closing
    // goes through the dialog's own button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(Px(m.ancho), Px(m.alto));

    frame2_ = new QGroupBox(QStringLiteral("Buscar articulos: "), this);
    Poner(frame2_, 60, 60, 8535, m.frame2Alto);
    // A customer's return names the sold line it takes back: the box says so, and F11 lists them.
    label2_ = new QLabel(clase_ == Clase::DE   ? QStringLiteral("Codigo:")
                         : clase_ == Clase::DC ? QStringLiteral("Item:")
                                               : QStringLiteral("ID:"),
                         frame2_);
    if (clase_ == Clase::DC)
        label2_->setToolTip(QStringLiteral("El item vendido que el cliente devuelve: escriba su número, o pulse F11 para "
                                           "escogerlo de lo vendido"));
    label2_->setAlignment(Qt::AlignCenter);
    label2_->setFont(Letra(label2_, 18, true, true));
    Poner(label2_, m.label2[0], m.label2[1], m.label2[2], m.label2[3]);
    auto* shape1 = new QFrame(frame2_);
    shape1->setFrameShape(QFrame::Box);
    // The frame leaves 120 twips on either side of the code box: for DE the box starts at 3360 and
    // is 4335 wide, so the frame starts at 3240 and is 4575 wide.
    Poner(shape1, m.codigo[0] - 120, 240, m.codigo[2] + 240, 615);
    txtCodigo_ = new QLineEdit(frame2_);
    txtCodigo_->setToolTip(label2_->toolTip());
    txtCodigo_->setObjectName(QStringLiteral("txtCodigo"));
    txtCodigo_->setFrame(false);
    txtCodigo_->setAlignment(Qt::AlignCenter);
    // Starts locked; `FijarModo` unlocks it for entry.
    txtCodigo_->setReadOnly(true);
    txtCodigo_->setFont(Letra(txtCodigo_, 24, false, false));
    Poner(txtCodigo_, m.codigo[0], m.codigo[1], m.codigo[2], m.codigo[3]);
    lblProducto_ = new QLabel(frame2_);
    lblProducto_->setObjectName(QStringLiteral("lblProducto"));
    lblProducto_->setFont(Letra(lblProducto_, 24, true, true));
    lblProducto_->setForegroundRole(QPalette::Highlight);
    lblProducto_->setWordWrap(true);
    Poner(lblProducto_, 120, 960, 8295, m.lblAlto);

    frame1_ = new QGroupBox(QStringLiteral("Estadisticas: "), this);
    Poner(frame1_, 60, m.cuerpoTop, 4215, m.frame1Alto);
    dgEst_ = new QTableView(frame1_);
    dgEst_->setObjectName(QStringLiteral("DGprod"));
    modelo_ = new dataforms::ModeloRecordset(dgEst_);
    dgEst_->setModel(modelo_);
    dgEst_->verticalHeader()->setVisible(false);
    dgEst_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgEst_->setFocusPolicy(Qt::NoFocus);
    Poner(dgEst_, 120, 240, 3975, m.gridAlto);

    frame3_ = new QGroupBox(this);
    Poner(frame3_, 60, m.frame3Top, 3495, 1455);
    // `CrearBotones` builds the buttons in `frame3_` and hands back the closing one, which is
    // moved to the search box. The move comes before `Poner` because a position counts from the
    // parent's corner.
    QPushButton* cerrar = CrearBotones(frame3_);
    cerrar->setParent(frame2_);
    Poner(cerrar, 7960, 300, 375, 500);

    frame4_ = new QGroupBox(QStringLiteral("Digitar items:"), this);
    Poner(frame4_, 4320, m.cuerpoTop, 4275, m.frame4Alto);
    // The first two fields stay hidden and stand for definitions 1 and 2. `campos_[2]` is the
    // first one the user sees, which is why so many loops here start at 2.
    for (int i = 0; i < 3; ++i) {
        auto* c = new dataforms::TsrCampo(frame4_);
        c->setObjectName(QStringLiteral("Campos%1").arg(i));
        if (i < 2) {
            c->hide();
            c->moverTw(3960, i == 0 ? 840 : 1200);
        } else {
            c->moverTw(m.campo2[0], m.campo2[1]);
            c->setHeight(m.campo2[3]);
        }
        c->setTabIndex(i);
        campos_.append(c);
    }
    txtCampo0_ = new QLineEdit(QStringLiteral("Texto"), frame4_);
    txtCampo0_->hide();

    frame5_ = new QGroupBox(QStringLiteral("Total documento: "), this);
    frame5_->setFont(Letra(frame5_, 12, false, false));
    Poner(frame5_, 3600, m.frame5Top, 4995, m.frame5Alto);
    txtST_ = new QLineEdit(QStringLiteral("$ 0"), frame5_);
    txtST_->setObjectName(QStringLiteral("txtST0"));
    txtST_->setFrame(false);
    txtST_->setAlignment(Qt::AlignCenter);
    txtST_->setReadOnly(true);
    txtST_->setFocusPolicy(Qt::NoFocus);
    txtST_->setFont(Letra(txtST_, 18, false, false));
    Poner(txtST_, 480, 600, 4215, 660);

    Poner(BarraEstadoItems(), 0, m.barraTop, m.ancho, 540);

    txtCodigo_->installEventFilter(this);
    // The signal also fires when code changes the text, so showing another line clears
    // `PresionoF1` just as typing does.
    connect(txtCodigo_, &QLineEdit::textChanged, this, [this] { txtCodigo_Change(); });
}

// ---------------------------------------------------------------------------------------------
// Load, layout, display, modes

void DialogoEntradas::showEvent(QShowEvent* e) {
    DialogoItems::showEvent(e);
    // The load runs once; later shows, such as after the window was hidden, keep the current
    // state.
    if (cargado_) return;
    // A load that fails is told and the dialog goes back to the document.
    if (!StepRunner::guardEvent(QStringLiteral("Form_Load"), [this] { Form_Load(); })) CerrarTrasCarga();
}

void DialogoEntradas::Form_Load() {
    // Set before anything can throw, so a load that fails is not tried again by the next show
    // event.
    cargado_ = true;
    if (!FrmPadre || !FrmPadre->Botones()) throw VbError(91, QStringLiteral("Object variable or With block variable not set"));
    engine::BotonesStandard* b = FrmPadre->Botones();
    UsarLector = FrmCfg ? frmDocumentosES::UsarLector(FrmCfg->CodForm) : 0;
    CnDoc = b->EntornoDatos();
    if (clase_ == Clase::DE) {
        // A purchase without the field counts as "NAL". The exchange rate is read for "IMP" alone;
        // otherwise `TasaDoc` keeps the value it had.
        OrigenDoc = b->Field(QStringLiteral("OrigenCompra"), Variant(QStringLiteral("NAL"))).toText();
        if (OrigenDoc == u"IMP") TasaDoc = items::DecimalDe(b->Field(QStringLiteral("TasaCambio"), Variant(1)));
    }
    // The fields must exist before `FijarModo` locks them and `Mostrar` fills them, as both walk
    // through `campos_`.
    DisponerCampos();
    PresionoF1 = false;
    FijarModo(QStringLiteral("Navegacion"));
    Agregando = Editando = false;
    RsPrimary = FrmPadre->RsSecondary();
    Mostrar(false);
    PosRS();
    // With no open recordset or no lines there is nothing to position on; the dialog stays in
    // browsing mode with the default values on show.
    if (!RsPrimary || RsPrimary->State() != ado::adStateOpen || RsPrimary->RecordCount() < 1) return;
    if (clase_ == Clase::FVC) {
        // The container dialog stays on the window's own line.
        if (RsPrimary->isBOF() || RsPrimary->isEOF()) return;
        QString codigo = CodigoLinea().toText();
        EstaEnLista(codigo, QString());
        ActualizarTotal();
        return;
    }
    // An ADO `Find` starts from the current row, so there has to be one before searching for
    // `CodInicial`.
    if (RsPrimary->isBOF() || RsPrimary->isEOF()) RsPrimary->MoveFirst();
    RsPrimary->Find(QStringLiteral("CodProducto = ") + ado::sqlLiteral(CodInicial));
    // No line with that code (a line without product): the first line.
    if (RsPrimary->isEOF() || RsPrimary->isBOF()) {
        RsPrimary->MoveFirst();
        Mostrar(false);
        PosRS();
    }
    // DE looks the line up by the first column of the recordset, DC and EB by `IdSal`. The refresh
    // below takes the product code in each of these cases.
    QString codigo = clase_ == Clase::DE ? RsPrimary->Fields()[0].Value().toText() : (*RsPrimary)[ColumnaCodigo()].Value().toText();
    EstaEnLista(codigo, QString());
    RefrescarLinea((*RsPrimary)[QStringLiteral("codproducto")].Value().toText());
}

// Ties the definitions, counted from 1, to the fields, counted from 0, and creates the fields
// beyond the third. Without `SecCfg` the three built by `Construir` stay untied.
void DialogoEntradas::DisponerCampos() {
    if (!SecCfg) return;
    appdef::cCampos& defs = SecCfg->Campos();
    const int n = defs.Count();
    for (int i = 1; i <= n; ++i) {
        appdef::cCampoPtr def = defs.Item(i);
        // A raw pointer is kept here and in the fields after `def` is gone, so the definitions
        // must stay alive in `SecCfg` while the dialog uses them.
        CmpCfg = def.get();
        if (i >= 3) {
            // The first definition from the third on that is missing or has width 0 ends the
            // layout: those after it get no field, even if they have a width.
            if (!def || def->AnchoCampo == 0) break;
            // For `i` = 4 the list holds three fields, so `Campos3` is created. The test also
            // keeps a second call from creating the same fields again.
            if (campos_.size() <= i - 1) {
                dataforms::TsrCampo* previo = campos_[i - 2];
                auto* c = new dataforms::TsrCampo(frame4_);
                c->setObjectName(QStringLiteral("Campos%1").arg(i - 1));
                c->setHeight(previo->Height());
                c->setTabIndex(i - 1);
                // A new field sits right under the previous one and shares the left edge of
                // `campos_[2]`. If the previous top is 360 and its height 420, the new top is 780.
                c->moverTw(campos_[2]->LeftTw(), previo->TopTw() + c->Height());
                c->show();
                campos_.append(c);
            }
        }
        // The two hidden fields just remember their definition in `cmp`; the visible ones go
        // through `setTsrCmp`, and it is `TsrCmp()` that `FijarCampo` later compares.
        if (i < 3) campos_[i - 1]->cmp = def.get();
        else campos_[i - 1]->setTsrCmp(def.get());
    }
    // The tab order follows the fields downwards.
    for (int i = 3; i < campos_.size(); ++i) setTabOrder(campos_[i - 1], campos_[i]);
    // Connected last, when the list is complete, and from index 2 so that the hidden fields are
    // left out.
    ConectarCampos(campos_, 2);
}

// Fills the visible fields from the current row, or with the defaults of their definitions when
// there is no row or `Limpiar` asks for it. In the second case the code box keeps its text.
void DialogoEntradas::Mostrar(bool Limpiar) {
    if (!SecCfg) return;
    appdef::cCampos& defs = SecCfg->Campos();
    const bool sinFila = !RsPrimary || RsPrimary->State() != ado::adStateOpen || RsPrimary->isBOF() || RsPrimary->isEOF();
    if (sinFila || Limpiar) {
        for (int i = 3; i <= campos_.size(); ++i)
            if (appdef::cCampoPtr d = defs.Item(i)) campos_[i - 1]->setTexto(Variant(d->ValorPred));
        return;
    }
    txtCodigo_->setText((*RsPrimary)[ColumnaCodigo()].Value().toText());
    for (int i = 3; i <= campos_.size(); ++i) {
        appdef::cCampoPtr d = defs.Item(i);
        if (!d) continue;
        Variant v;
        // A definition whose name is not a column of the recordset leaves `v` null instead of
        // failing on the lookup.
        if (TsrAdoBL::ExisteCampoRS(RsPrimary, d->Nombre)) v = (*RsPrimary)[d->Nombre].Value();
        // EB shows 0 for a null, whether the column is empty or absent.
        if (clase_ == Clase::EB && v.isNull()) v = Variant(0);
        campos_[i - 1]->setTexto(v);
    }
}

// Names the column shown in the code box. `CodigoLinea` may read another one: it follows
// `variante.columnaCodigo` and falls back to the first column.
QString DialogoEntradas::ColumnaCodigo() const {
    switch (clase_) {
    case Clase::DE: return QStringLiteral("codproducto");
    case Clase::FVC: return QStringLiteral("IdEnt");
    default: return QStringLiteral("IdSal");
    }
}

Variant DialogoEntradas::CodigoLinea() const {
    // Reads without checks, so the caller must make sure that `RsPrimary` exists and stands on a
    // row.
    return variante.columnaCodigo.isEmpty() ? RsPrimary->Fields()[0].Value() : (*RsPrimary)[variante.columnaCodigo].Value();
}

// Switches between browsing and entry, in upper or lower case; another word changes nothing. The
// flags `Agregando` and `Editando` are not touched here, so callers set them themselves.
void DialogoEntradas::FijarModo(const QString& Modo) {
    const QString m = Modo.toUpper();
    const bool navegar = m == u"NAVEGACION";
    if (!navegar && m != u"EDICION") return;
    FijarModoBotones(m);
    txtCodigo_->setReadOnly(navegar);
    txtCampo0_->setReadOnly(navegar);
    appdef::cCampos* defs = SecCfg ? &SecCfg->Campos() : nullptr;
    for (int i = 2; i < campos_.size(); ++i) {
        dataforms::TsrCampo* c = campos_[i];
        c->NuevoEditado = !navegar;
        if (navegar) {
            // Browsing locks the field whatever its definition says.
            c->setLocked(true);
            continue;
        }
        appdef::cCampoPtr d = defs ? defs->Item(i + 1) : nullptr;
        const QString fg = d ? d->FormaGenerar : c->FormaGenerar;
        // An "AUTO" field is not unlocked for entry. It stays locked because `Form_Load` went
        // through "Navegacion" first.
        if (fg.toUpper() != u"AUTO") c->setLocked(false);
    }
}

// Copies the total from the parent's control at `IndexST`; nothing is added up here. If that
// control is missing, the text shown before remains.
void DialogoEntradas::ActualizarTotal() {
    if (!FrmPadre || !FrmPadre->txtST() || !SecCfg) return;
    // As the host's field shows it.
    if (dataforms::ControlCampo* c = FrmPadre->txtST()->Item(SecCfg->IndexST))
        txtST_->setText(c->FormatoCampo().isEmpty() ? c->Texto().toText() : VbFormat::format(c->Texto(), c->FormatoCampo()));
}

// The amount is read back from the text on show, so it is as recent as the last `ActualizarTotal`
// and depends on a format `DineroDe` can read.
Currency DialogoEntradas::TotalDocumento() { return items::DineroDe(Variant(txtST_->text())); }

QLineEdit* DialogoEntradas::CajaCodigo() const { return txtCodigo_; }
QLabel* DialogoEntradas::EtiquetaProducto() const { return lblProducto_; }

// ---------------------------------------------------------------------------------------------
// Fields the dialogs set

bool DialogoEntradas::TieneCampo(const QString& nombre) const {
    return SecCfg && SecCfg->Campos().ExisteCmp(nombre);
}

Variant DialogoEntradas::ValorCampo(const QString& nombre) const {
    // An unknown field and a missing `SecCfg` both give an empty `Variant`, so the result alone
    // does not tell whether the field exists; `TieneCampo` does.
    appdef::cCampoPtr def;
    if (!SecCfg || !SecCfg->Campos().ExisteCmp(nombre, &def) || !def) return Variant();
    return def->ValorActual();
}

void DialogoEntradas::FijarCampo(const QString& nombre, const Variant& v) {
    appdef::cCampoPtr def;
    if (!SecCfg || !SecCfg->Campos().ExisteCmp(nombre, &def) || !def) return;
    // The field is found by comparing definition pointers, not names.
    for (int i = 2; i < campos_.size(); ++i)
        if (campos_[i]->TsrCmp() == def.get()) {
            campos_[i]->setTexto(v);
            break;
        }
    // The definition gets the value even when no visible field is tied to it, so values without a
    // box on screen can be set as well.
    def->setValorActual(v);
}

void DialogoEntradas::LlaveActual() {
    // Stores the key of the current line in `SecCfg`, or an empty text when there is no row.
    // `SecCfg` must be set: it is used here without a check.
    if (RsPrimary && RsPrimary->RecordCount() > 0 && !RsPrimary->isBOF() && !RsPrimary->isEOF())
        SecCfg->ValorLlaveUnica = (*RsPrimary)[SecCfg->LlaveUnica].Value();
    else
        SecCfg->ValorLlaveUnica = Variant(QString());
}

int DialogoEntradas::NumeroLinea() {
    // The session's connection is preferred and the document's is the fallback; with neither, the
    // number is 0. A result below 1 has already been told to the user, and the caller must not
    // save.
    dbaccess::TsrADO* ed = Sesion().fmED ? Sesion().fmED : CnDoc;
    const int n = ed ? ed->TablaConsec(variante.tabla) : 0;
    // Without a number the key would end in "-0" and clash with the next such line.
    if (n < 1) Ask::msgBox(QStringLiteral("No se pudo obtener el consecutivo de la linea. El registro no se guardó"));
    return n;
}

bool DialogoEntradas::EscribirLinea() {
    const QString sql = SecCfg->GenerarSQL();
    // An empty statement counts as success, with nothing run.
    if (sql.trimmed().isEmpty()) return true;
    if (Sesion().modoDepuracion) DlgPersonal::MostrarTexto(sql);
    // The line is written through the parent's connection, not through `Sesion().fmED`. A missing
    // connection is told like a failed statement.
    dbaccess::TsrADO* ed = FrmPadre->Botones()->EntornoDatos();
    if (ed && ed->ExecuteSQL(sql)) return true;
    Ask::msgBox(QStringLiteral("Ocurrio un error Guardando el Registro actual"));
    return false;
}

void DialogoEntradas::ConfirmarPrecios(const QString& codigo, int listas, int escritas) {
    // A negative `escritas` means that all the shown lists can be edited. With `listas` 3 and
    // `escritas` 2, the user edits `PrecioVenta01` and `PrecioVenta02` and sees `PrecioVenta03`
    // locked.
    if (escritas < 0) escritas = listas;
    // Sale prices are asked for on document types "CO" and "FC"; the others leave here without a
    // question.
    if (TipDoc != u"CO" && TipDoc != u"FC") return;
    const auto confirmar = [&] {
        dbaccess::TsrADO* ed = Sesion().fmED ? Sesion().fmED : CnDoc;
        const QString lit = ado::sqlLiteral(codigo.trimmed());
        // The query reads five price columns, so `listas` must not go above 5: a sixth name would
        // not be in the recordset.
        auto rs = ed->AbrirPreparada(QStringLiteral("SELECT CodProducto, PrecioVenta01, PrecioVenta02, PrecioVenta03, PrecioVenta04, "
                                                    "PrecioVenta05 FROM preciob WHERE CodProducto = ?"),
                                     {ado::ParamValue::of(Variant(codigo.trimmed()))});
        if (!rs) return;
        // Whether the product already has a row decides between UPDATE and INSERT further down.
        // Without a row the prices are offered as zero.
        const bool hay = !rs->isEOF();
        TsrParametros prm;
        QStringList nombres;
        for (int k = 1; k <= listas; ++k) {
            const QString nombre = QStringLiteral("PrecioVenta%1").arg(k, 2, 10, QLatin1Char('0'));
            const Currency actual = hay ? items::DineroDe((*rs)[nombre].Value()) : Currency();
            // A list shown for reference only cannot be edited: its value would be dropped.
            const bool escrita = k <= escritas;
            if (escrita) nombres << nombre;
            prm.Add(nombre, QStringLiteral("Numero"), QStringLiteral("Currency"), Variant(actual), QString(), Variant(), !escrita);
        }
        QString accion, mensaje, usuario;
        // If the authorization is not given, nothing is written and no message is added here.
        if (!GeneralPRG::Autorizar(QStringLiteral("02_020"), QStringLiteral("Items Entradas"), 5, QString(), accion, mensaje,
                                   QStringLiteral("BD"), usuario, &prm))
            return;
        QStringList columnas, valores;
        for (const QString& nombre : nombres) {
            const TsrParametro& p = prm.Item(nombre);
            if (!p.Ok()) continue;
            columnas << nombre;
            // Numbers enter the SQL without quotes, so the text typed is first turned into a
            // number and then written out again.
            valores << items::DecimalDe(Variant(GeneralPRG::TextoANumero(p.Valor().toText(), QStringLiteral(".")))).normalized().toString();
        }
        QString sql;
        if (hay) {
            // An existing row with no accepted price is left alone. A missing row is inserted even
            // then, with just the product code.
            if (columnas.isEmpty()) return;
            QStringList pares;
            for (int k = 0; k < columnas.size(); ++k) pares << columnas[k] + QStringLiteral(" = ") + valores[k];
            // Two accepted prices give, for example, SET PrecioVenta01 = 1500, PrecioVenta02 =
            // 1400. Names and values are added together above, so equal positions belong together.
            sql = QStringLiteral("UPDATE preciob SET ") + pares.join(QStringLiteral(", ")) + QStringLiteral(" WHERE CodProducto = ") + lit;
        } else {
            const QString coma = QStringLiteral(", ");
            sql = QStringLiteral("INSERT INTO preciob (CodProducto") + (columnas.isEmpty() ? QString() : coma + columnas.join(coma)) +
                  QStringLiteral(") VALUES (") + lit + (valores.isEmpty() ? QString() : coma + valores.join(coma)) + QStringLiteral(")");
        }
        // Raised as an exception so that the handler below tells the user; error 5 stands in when
        // the connection reports no number.
        if (!ed->ExecuteSQL(sql)) throw VbError(ed->LastErrorNumber() ? ed->LastErrorNumber() : 5, ed->LastErrorDesc());
    };
    // In debug mode the exception goes on to the caller instead of becoming a message.
    if (Sesion().modoDepuracion) {
        confirmar();
        return;
    }
    try {
        confirmar();
    } catch (const UnansweredQuestion&) {
        // This handler has to come before the general one: an unanswered question must reach the
        // caller and not be reported as a price failure.
        throw;
    } catch (const std::exception&) {
        // The line is saved: only the prices are missing.
        Ask::msgBox(QStringLiteral("El item se guardó, pero no se actualizaron los precios de venta"));
    }
}

// ---------------------------------------------------------------------------------------------
// Deletion

bool DialogoEntradas::EliminarItem() {
    // "No" is the default button, so a stray Enter deletes nothing.
    if (Ask::msgBox(QStringLiteral("Esta seguro que desea eliminar el Item seleccionado"), vbYesNo | vbDefaultButton2,
                    QStringLiteral("ADVERTENCIA....")) != vbYes)
        return false;
    bool borrado = false;
    const auto eliminar = [&] {
        // Position and key are read before the DELETE, because `EnlazarLineas` may leave another
        // recordset in `RsPrimary`.
        const long long posicion = RsPrimary->AbsolutePosition();
        dbaccess::TsrADO* ed = Sesion().fmED ? Sesion().fmED : CnDoc;
        const QString linea = (*RsPrimary)[variante.llave].Value().toText();
        if (!ed->ExecuteSQL(QStringLiteral("DELETE FROM ") + variante.tabla + QStringLiteral(" WHERE ") + variante.llave + QStringLiteral(" = ") +
                            ado::sqlLiteral(linea)))
            return;
        // Set as soon as the row is gone, so that a failure in the steps after it is reported as a
        // list not refreshed and not as a line not deleted.
        borrado = true;
        EnlazarLineas(linea);
        if (!RsPrimary) throw VbError(91, QStringLiteral("Object variable or With block variable not set"));
        const long long filas = RsPrimary->RecordCount();
        if (posicion > filas) {
            if (filas > 0) RsPrimary->MoveLast();
        } else if (posicion >= 1) {
            // ADO gives negative positions for "unknown", BOF and EOF; the test for 1 or more
            // keeps them from being set.
            RsPrimary->setAbsolutePosition(posicion);
        }
        FijarModo(QStringLiteral("Navegacion"));
        Mostrar(false);
        // After the last line is deleted there is no code to look up, and the fields already show
        // their defaults.
        if (filas < 1) return;
        QString codigo = CodigoLinea().toText();
        EstaEnLista(codigo, QString());
        RefrescarLinea(codigo);
    };
    if (Sesion().modoDepuracion) {
        eliminar();
        return borrado;
    }
    try {
        eliminar();
        return borrado;
    } catch (const UnansweredQuestion&) {
        throw;
    } catch (const std::exception&) {
        Ask::msgBox(borrado ? QStringLiteral("El Item se elimino, pero no se pudo actualizar la lista de items")
                            : QStringLiteral("No se Elimino el Item Seleccionado"));
        // Callers get false here even when the row was deleted but the list could not be
        // refreshed, so false does not prove that the line is still there.
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Code box

void DialogoEntradas::txtCodigo_Change() {
    // While a code is being typed the save button must not be the dialog's default. Clearing
    // `PresionoF1` gives the new code its own automatic search.
    if (QPushButton* g = BotonLinea(7)) g->setDefault(false);
    PresionoF1 = false;
}

void DialogoEntradas::txtCodigo_GotFocus() {
    if (QPushButton* g = BotonLinea(7)) g->setDefault(false);
    // Selecting waits for the event loop: a mouse click that brings the focus would otherwise
    // place the cursor afterwards and drop the selection. With the box as context, the call is
    // dropped if the box is destroyed first.
    QTimer::singleShot(0, txtCodigo_, [this] { txtCodigo_->selectAll(); });
    PresionoF1 = false;
}

void DialogoEntradas::txtCodigo_KeyPress(int& KeyAscii) {
    // Enter while entering a line accepts a known code and moves to the first visible field; for
    // an unknown code it opens the search as F11 would. While browsing it starts a new line.
    if (KeyAscii == 13) {
        if (EnEntrada(*this)) {
            QString codigo = txtCodigo_->text();
            if (EstaEnLista(codigo, QString())) {
                if (campos_.size() > 2) campos_[2]->SetFocus();
            } else {
                txtCodigo_KeyDown(122, 0);
            }
        } else {
            cmdBD_Click(4);
        }
    }
    // The change goes back through the reference: 'a' (97) becomes 'A' (65), and `eventFilter`
    // inserts the new letter in place of the typed one.
    if (KeyAscii >= 'a' && KeyAscii <= 'z') KeyAscii -= 32;
}

void DialogoEntradas::txtCodigo_KeyDown(int KeyCode, int Shift) {
    // The codes are Visual Basic key codes, produced by `eventFilter`. Other methods also pass 122
    // to run the F11 search themselves.
    switch (KeyCode) {
    case 122:  // F11
        if (EnEntrada(*this)) BuscarLista(Shift != 0);
        break;
    case 113:  // F2
        cmdBD_Click(5);
        break;
    case 114:  // F3
        // F3 and F6 open the product window during entry; while browsing they run button actions 4
        // and 5.
        if (EnEntrada(*this)) AbrirProducto(1);
        else cmdBD_Click(4);
        break;
    case 117:  // F6
        if (EnEntrada(*this)) AbrirProducto(2);
        else cmdBD_Click(5);
        break;
    default:
        break;
    }
}

bool DialogoEntradas::txtCodigo_Validate() {
    // True means that the code is refused. While browsing, whatever the box holds is accepted.
    if (!EnEntrada(*this)) return false;
    QString codigo = txtCodigo_->text();
    if (EstaEnLista(codigo, QString())) {
        if (clase_ == Clase::DE) {
            appdef::cCampoPtr def;
            // DE keeps the accepted code in the `CodProducto` definition too, since the code box
            // is not one of the fields in `campos_`.
            if (SecCfg && SecCfg->Campos().ExisteCmp(QStringLiteral("CodProducto"), &def) && def)
                def->setValorActual(Variant(txtCodigo_->text()));
        }
        RefrescarLinea(txtCodigo_->text());
        return false;
    }
    // One automatic search per failure.
    if (!PresionoF1) {
        // Set before the search, because the search window takes the focus and may bring this
        // check up again.
        PresionoF1 = true;
        txtCodigo_KeyDown(122, 0);
    }
    // The code is refused even if the search has just put a good one in the box; that one is
    // checked the next time the focus leaves.
    return true;
}

void DialogoEntradas::AbrirProducto(int modo) {
    // The flag is up while the product window is open, so that losing the focus to it does not
    // start the automatic search.
    PresionoF1 = true;
    QString ventana = QStringLiteral("FrmNR"), devuelto;
    const auto abrir = [&] {
        if (GeneralPRG::OpenNR(QStringLiteral("C0105"), ventana, devuelto, modo, txtCodigo_->text()) && !devuelto.isEmpty())
            txtCodigo_->setText(devuelto);
    };
    try {
        abrir();
    } catch (...) {
        // Lowered on failure too; otherwise the next unknown code would get no search.
        PresionoF1 = false;
        throw;
    }
    PresionoF1 = false;
}

items::DialogoItems::Busqueda DialogoEntradas::BusquedaBase(bool porCodigo, const QString& columnaNombre) const {
    // Fills the part common to the searches; the caller adds the view, its values, the connection
    // and the price function, as `BuscarLineaOrigen` does.
    Busqueda b;
    b.texto = txtCodigo_->text().trimmed();
    b.columna = porCodigo ? QStringLiteral("IdProd") : columnaNombre;
    b.modo = QStringLiteral("CONTIENE");
    b.anchos = QStringLiteral("1400;4000;1200;1600");
    b.errorVista = QStringLiteral("Ocurrio un error con la Vista 03ExistenciasGlbVentas");
    return b;
}

ado::RecordsetPtr DialogoEntradas::AbrirLineaOrigen(const QList<std::pair<QString, Variant>>& valores, const QString& errorApertura,
                                                    const QString& respaldo) {
    engine::BotonesStandard* b = FrmPadre->Botones();
    dataforms::TsrVistas& vistas = dataforms::VistasAPP();
    vistas.setEntornoDatos(b->EntornoDatos());
    // The section's own view comes first, and the general one is used when its name is blank.
    const QString id = SecCfg && !SecCfg->VistaVal.trimmed().isEmpty() ? SecCfg->VistaVal.trimmed()
                                                                       : QStringLiteral("01ExistenciasPtoVentasCodigo");
    dataforms::TsrVistaPtr v = vistas.IdSql(id, QStringLiteral("VISTA"));
    // An unknown view ends with a null and no message, unlike the failure to open it below.
    if (!v) return nullptr;
    ado::RecordsetPtr rs;
    const auto codigo = std::find_if(valores.cbegin(), valores.cend(), [&](const auto& x) { return x.first == respaldo; });
    // The prepared path needs three things: a name in `respaldo`, a value for it in the list, and
    // a view that has that parameter. Otherwise the view's SQL is generated with the values
    // inside.
    if (!respaldo.isEmpty() && codigo != valores.cend() && v->ObtenerParametro(respaldo)) {
        // A line looked up by its key: the view's text is kept and the key sent to its prepared statement.
        QList<std::pair<QString, Variant>> otros = valores;
        // The key travels as an argument of its own, so it is taken out of the other values to
        // avoid passing it twice.
        otros.removeAt(codigo - valores.cbegin());
        rs = AbrirVistaProducto(id, codigo->second.toText(), b->EntornoDatos(), b->EntornoDatos(), otros, respaldo);
    } else {
        for (const auto& [nombre, valor] : valores) {
            // The code goes in as the parameter's value, whatever it holds.
            if (TsrParametro* p = v->ObtenerParametro(nombre)) p->setValor(valor);
            else if (nombre == respaldo) v->setParametro(nombre + QStringLiteral(" = ") + valor.toText());
        }
        QString sql;
        if (vistas.GenerarSQL(v)) sql = v->StrSQL;
        // When the SQL cannot be generated the result is null, as with a failed opening, and both
        // lead to the same message.
        rs = sql.isEmpty() || !b->EntornoDatos() ? nullptr : b->EntornoDatos()->OpenRS(sql);
    }
    if (!rs) Ask::msgBox(errorApertura.isEmpty() ? QStringLiteral("No se pudo Abrir el DataSet para calcular Existencias Globales << ") + id +
                                                       QStringLiteral(" >>")
                                                 : errorApertura);
    return rs;
}

Variant DialogoEntradas::LineaEditada() const {
    // Gives the key of the line being edited, or an empty text while adding; the search passes it
    // to the view as `IDENTRADA`.
    return Editando && RsPrimary ? (*RsPrimary)[variante.llave].Value() : Variant(QString());
}

void DialogoEntradas::BuscarLineaOrigen(bool porCodigo, const QString& columnaNit, const QStringList& tiposVenta,
                                        const QStringList& columnasCosto) {
    if (!EnEntrada(*this)) return;
    engine::BotonesStandard* b = FrmPadre->Botones();
    Busqueda q = BusquedaBase(porCodigo, QStringLiteral("NombreProd"));
    // The section's list view wins over the general one, as with `VistaVal` for a single line.
    q.vista = SecCfg && !SecCfg->VistaLst.trimmed().isEmpty() ? SecCfg->VistaLst.trimmed() : QStringLiteral("03ExistenciasGlbVentas");
    q.valores = {{QStringLiteral("Nit"), b->Field(columnaNit, Variant(QString()))},
                 {QStringLiteral("IDENTRADA"), LineaEditada()},
                 {QStringLiteral("TC"), Variant(TC)}};
    q.entorno = b->EntornoDatos();
    const ColumnasPrecio columnas{tiposVenta, QStringLiteral("ValorUnit"), columnasCosto, true};
    const QString tipo = FUENTE ? FUENTE->ID() : QString();
    // Columns and type are captured by copy because the function is stored in `q` and called
    // later, when the local variables may be gone.
    q.precio = [columnas, tipo](const ado::RecordsetPtr& rs) {
        const PrecioElegido e = ColumnaPrecio(columnas, tipo, [&](const QString& c) { return TsrAdoBL::ExisteCampoRS(rs, c); });
        if (e.aviso) GeneralPRG::MensajeEstado(QStringLiteral("ADVERTENCIA... Este formulario está desactualizado. Consulte a Soporte Técnico"));
        // Without a price column or a current row the price is zero.
        return e.columna.isEmpty() || rs->isEOF() || rs->isBOF() ? Currency() : items::DineroDe((*rs)[e.columna].Value());
    };
    BuscarProducto(q, txtCodigo_);
}

bool DialogoEntradas::eventFilter(QObject* o, QEvent* e) {
    // Returning true swallows an event and false lets the box handle it; events of other widgets
    // go to the base class.
    if (o != txtCodigo_) return DialogoItems::eventFilter(o, e);
    if (e->type() == QEvent::FocusIn) {
        StepRunner::guardEvent(QStringLiteral("txtCodigo_GotFocus"), [this] { txtCodigo_GotFocus(); });
        // The box still needs its own focus handling, so the event goes on.
        return false;
    }
    if (e->type() == QEvent::FocusOut) {
        AlSalir(txtCodigo_, *static_cast<QFocusEvent*>(e), QStringLiteral("txtCodigo_Validate"), [this] { return txtCodigo_Validate(); });
        return false;
    }
    if (e->type() != QEvent::KeyPress) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    // Shift, Ctrl and Alt become the same 1, so F11 with any of the three asks for the same kind
    // of search.
    const int shift = (k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) ? 1 : 0;
    int codigo = 0;
    switch (k->key()) {
    case Qt::Key_F11: codigo = 122; break;
    case Qt::Key_F2: codigo = 113; break;
    case Qt::Key_F3: codigo = 114; break;
    case Qt::Key_F6: codigo = 117; break;
    default: break;
    }
    if (codigo) {
        TeclaCodigo(QStringLiteral("txtCodigo_KeyDown"), [&] { txtCodigo_KeyDown(codigo, shift); });
        // Swallowed so that the function key does nothing else in the dialog.
        return true;
    }
    if (!EnEntrada(*this) && !k->text().isEmpty() && k->text().at(0).isPrint() &&
        !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        // A code typed while browsing starts the new line with it: nothing typed is lost.
        StepRunner::guardEvent(QStringLiteral("txtCodigo_KeyPress"), [this] { cmdBD_Click(4); });
        // Button action 4 may not have started a line, so the mode is checked again before
        // inserting. A typed "a" becomes the "A" that opens the new code.
        if (EnEntrada(*this) && !txtCodigo_->isReadOnly()) txtCodigo_->insert(k->text().toUpper());
        return true;
    }
    int ascii = 0;
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) ascii = 13;
    else if (!k->text().isEmpty() && k->text().at(0).unicode() < 128) ascii = k->text().at(0).unicode();
    // Keys without text and characters from 128 on go to the box unchanged.
    if (!ascii) return false;
    const int antes = ascii;
    StepRunner::guardEvent(QStringLiteral("txtCodigo_KeyPress"), [&] { txtCodigo_KeyPress(ascii); });
    // Enter stops here; otherwise the dialog could go on to press its default button.
    if (antes == 13) return true;
    if (ascii != antes) {
        // The converted letter is inserted by hand and the typed one swallowed, or both would
        // appear. A locked box takes neither.
        if (!txtCodigo_->isReadOnly()) txtCodigo_->insert(QString(QChar(ascii)));
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Entry fields

double DialogoEntradas::Formula(const appdef::cCampo& d, bool conTasa, bool* nulo) {
    // Cleared before the early return, so without configuration or connection the caller gets 0
    // that is not marked as null.
    if (nulo) *nulo = false;
    if (!SecCfg || !CnDoc) return 0;
    QString f = SecCfg->FormulaRemVal(d.Formula);
    // The exchange rate goes into the formula text before the connection evaluates it;
    // `Campos_GotFocus` asks for this in DE.
    if (conTasa) f = ConTasaCambio(f, TasaDoc);
    return CnDoc->Formula(f, {}, nulo);
}

void DialogoEntradas::MoverSiguiente(int Index) {
    // After the last field the focus goes to button 7, the one that saves.
    if (Index + 1 < campos_.size()) campos_[Index + 1]->SetFocus();
    else if (QPushButton* g = BotonLinea(7)) g->setFocus();
}

void DialogoEntradas::Campos_GotFocus(int Index) {
    // `value` gives a null for an index out of range, where `[]` would not be allowed.
    dataforms::TsrCampo* c = campos_.value(Index);
    if (!c || !SecCfg) return;
    appdef::cCampoPtr d = SecCfg->Campos().Item(Index + 1);
    CmpCfg = d.get();
    const QString ayuda = QStringLiteral("Precio de Lista: ") + VbFormat::format(Variant(PrecioLis), QStringLiteral("Currency"));
    if (clase_ == Clase::DE) {
        const QString fg = d ? d->FormaGenerar.toUpper() : QString();
        if (fg == u"PRECIOLIS") {
            c->setToolTip(ayuda);
            // The list price is proposed while adding; when editing, the price already on the line
            // stays.
            if (Agregando) {
                c->setTexto(Variant(PrecioLis));
                c->HuboCambios = true;
            }
        } else if (fg == u"VISTAVAL") {
            ado::RecordsetPtr rs = ProductoActual();
            // The value comes from the current product's row, in the column named by `SqlEL`. If
            // there is no row or no such column, the field keeps its text and the status bar says
            // so.
            if (rs && !rs->isEOF() && !rs->isBOF() && TsrAdoBL::ExisteCampoRS(rs, d->SqlEL))
                c->setTexto((*rs)[d->SqlEL].Value());
            else
                GeneralPRG::MensajeEstado(QStringLiteral("Hay un error en la configuracion del Formulario\r\nNo existe el campo [") + d->SqlEL +
                                          QStringLiteral("] en el DataSet activo"));
        }
    } else if (Index == 3) {
        c->setToolTip(ayuda);
        // In the other three classes the second visible field is the price. The list price goes in
        // only if the field reads as zero, so a price already typed survives.
        if (Agregando && LeeComoCero(c->Texto())) {
            c->setTexto(Variant(PrecioLis));
            c->HuboCambios = true;
        }
    }
    // What follows fills the field by itself, and so applies to entry and not to browsing.
    if (!c->NuevoEditado || !d) return;
    const QString propio = c->FormaGenerar.toUpper();
    // The word that marks a computed field depends on the class: "FORMULA" in DE, "AUTO" in the
    // rest.
    const QString calculado = clase_ == Clase::DE ? QStringLiteral("FORMULA") : QStringLiteral("AUTO");
    if (propio == calculado) {
        // Computed from the fields before it: a word typed in one of them is refused there.
        for (dataforms::TsrCampo* k : campos_)
            if (items::NumeroRechazado(k)) return;
        const double r = Formula(*d, clase_ == Clase::DE);
        // DE also puts the result straight into the definition, the others just in the field.
        if (clase_ == Clase::DE) d->setValorActual(Variant(r));
        c->setTexto(Variant(r));
        // A computed field does not keep the focus. If the next one is computed too, its own focus
        // event carries on the chain, so formulas run from top to bottom.
        MoverSiguiente(Index);
    } else if (propio == u"RECORDAR") {
        // The remembered value is put back whenever the field gets the focus, over whatever it
        // held.
        c->setTexto(d->ValorRecordar);
    }
}

void DialogoEntradas::Campos_KeyDown(int Index, int KeyCode) {
    dataforms::TsrCampo* c = campos_.value(Index);
    if (!c) return;
    switch (KeyCode) {
    case 114:  // F3
        if (!EnEntrada(*this)) cmdBD_Click(4);
        break;
    case 113:  // F2
        cmdBD_Click(5);
        break;
    case 120:  // F9
        if (EnEntrada(*this)) {
            QString inicial = c->Texto().toText();
            Currency resultado;
            // The field changes only if the calculator returns true; otherwise it keeps its value.
            if (GeneralPRG::Calculadora(inicial, resultado, -1)) c->setTexto(Variant(resultado));
        }
        break;
    default:
        break;
    }
}

void DialogoEntradas::Campos_KeyPress(int Index, int KeyAscii) {
    dataforms::TsrCampo* c = campos_.value(Index);
    if (!c || KeyAscii != 13) return;
    // Enter on the field marked "GUARDAR" saves the line during entry; while browsing it returns
    // to the code box. On other fields it moves forward.
    if (c->AccionENTER.toUpper() == u"GUARDAR") {
        if (EnEntrada(*this)) cmdBD_Click(7);
        else txtCodigo_->setFocus();
        return;
    }
    MoverSiguiente(Index);
}

bool DialogoEntradas::Campos_Validate(int Index) {
    // Negative amounts are checked in DE alone, for fields of type "NUMERO", and not when the
    // source is "CF". True refuses the value.
    if (clase_ != Clase::DE) return false;
    dataforms::TsrCampo* c = campos_.value(Index);
    if (!c || !c->TsrCmp() || c->TsrCmp()->Tipo().toUpper() != u"NUMERO") return false;
    if (FUENTE && FUENTE->ID() == u"CF") return false;
    const Variant v = c->Texto();
    // `Currency()` is zero: 0 and 5 pass, -5 is refused. Text that reads as zero passes before any
    // conversion to money.
    if (LeeComoCero(v) || items::DineroDe(v) >= Currency()) return false;
    Ask::msgBox(QStringLiteral("No se permiten valores negativos para este campo"));
    return true;
}

}  // namespace telvar::documents::incoming
