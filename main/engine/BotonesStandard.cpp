/*
 * Drives a data-entry form from a bar of buttons: it opens the master recordset, lays out and
 * fills the field controls, binds the detail lines and totals, and creates, edits, saves, deletes
 * and searches records. A click enters cmdBD_Click, which runs Precheck and then the action;
 * moves, saves, cancels and deletes pass through Mostrar to show the result. rs1_ holds the
 * master, cr2_ the detail, IdRS the current key, and esNuevo_ and esEditado_ the kind of edit
 * under way. AbrirRS has to come first: until it sets AbrioRS the bar answers only the exit
 * button.
 */
#include "BotonesStandard.h"

#include <utility>

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPainter>

#include "AdoError.h"
#include "AnchoTexto.h"
#include "Ask.h"
#include "Campo.h"
#include "Espera.h"
#include "TsrCampo.h"
#include "Busqueda.h"
#include "CodigoProducto.h"
#include "ConsultaDetalle.h"
#include "CriteriaText.h"
#include "SubTotales.h"
#include "DlgPersonal.h"
#include "Dependencias.h"
#include "Eliminacion.h"
#include "Volcado.h"
#include "GeneradorCodigo.h"
#include "GeneralPRG.h"
#include "GeneralPRGDatos.h"
#include "GeneralPRGPermisos.h"
#include "ModeloRecordset.h"
#include "RowMerge.h"
#include "SentenciasDefinicion.h"
#include "SqlStatementCheck.h"
#include "SesionPrg.h"
#include "SqlLexer.h"
#include "SqlText.h"
#include "StepRunner.h"
#include "ErrObject.h"
#include "TsrADO.h"
#include "TsrAdoBL.h"
#include "TsrCadenas.h"
#include "TsrTwips.h"
#include "TsrVistas.h"
#include "cAplicacion.h"
#include "cCampo.h"

namespace telvar::engine {

namespace {

constexpr int kColumnaDesconocida = 1054;  // the server's "Unknown column"

// The hook is a function-local static: one for the whole process, built on first use, so
// installing it does not depend on the order in which static objects are set up. It stays empty
// until InstalarEstadoMes is called, and Precheck then reads the month's state from the meses
// table instead.
std::function<QString(const QString&)>& EstadoMesFn() {
    static std::function<QString(const QString&)> fn;
    return fn;
}

// Same arrangement as the month hook: one printing routine shared by every bar in the process.
// While it is empty, VerImprimir answers with a message instead of printing.
BotonesStandard::Impresion& ImpresionFn() {
    static BotonesStandard::Impresion fn;
    return fn;
}

// Control sizes and positions are kept in twips while Qt reports widths in pixels, so a pixel
// amount has to pass through here before it is added to AnchoTxt.
int Tw(int pixels) { return TsrTwips::toTwips(pixels); }

// A value the record fills in shows whole: its box grows to the text (a branch's number,
// "N2FV-0000001", is longer than the box its definition gives), never shrinks.
void MostrarEntero(dataforms::ControlCampo& c) {
    // Leaves alone a control without a line edit, a multi-line field, and a box that has no width:
    // growing the last one would bring into view a box its definition keeps at zero.
    const QLineEdit* caja = c.CajaTexto();
    if (!caja || caja->width() <= 0 || c.TipoDatos().toText() == QLatin1String("TEXTOML")) return;
    // Twelve pixels are kept beyond the text itself. A text 90 pixels wide in a box of 80 gives 90
    // + 12 - 80 = 22, so the box gains 22 pixels, converted to twips; a text of 60 gives -8 and
    // the box keeps its width.
    const int falta = AnchoTexto(caja->font(), caja->displayText()) + 12 - caja->width();
    if (falta > 0) c.setAnchoTxt(Variant(c.AnchoTxt() + Tw(falta)));
}

}  // namespace

// One table of action names for the whole process, indexed by AccionReg and read through
// TituloAccion for the titles of error messages. It has 31 places; the constructor fills 0 to 12
// and the rest stay empty unless someone else writes them.
std::array<QString, 31>& BotonesStandard::TextoAccion() {
    static std::array<QString, 31> t;
    return t;
}

void BotonesStandard::InstalarEstadoMes(std::function<QString(const QString&)> fn) { EstadoMesFn() = std::move(fn); }

void BotonesStandard::InstalarImpresion(Impresion fn) {
    ImpresionFn() = std::move(fn);
}

BotonesStandard::BotonesStandard(QWidget* parent) : QWidget(parent) {
    static const char* textos[] = {"",
                                   "Moviendo Registro",
                                   "Insetando Nuevo Registro",
                                   "Editando Registro",
                                   "Guardando Nuevo Registro",
                                   "Actualizando Registro",
                                   "Cancelando Nuevo Registro",
                                   "Cancelando Actualizacion",
                                   "Eliminando Registro",
                                   "Activando Busqueda",
                                   "Generando Vista Preliminar",
                                   "Imprimiendo",
                                   "Saliendo del Formulario"};
    // Each new bar writes these thirteen texts again, so a change made to one of them from outside
    // lasts only until the next bar is built.
    for (int i = 0; i <= 12; ++i) TextoAccion()[i] = QString::fromUtf8(textos[i]);
    CrearBarra();
    CrearBusqueda();
}

// Detaches the observers that FijarRs1 placed on the recordset. Their callbacks hold this widget's
// pointer, and the recordset is shared, so it may live on and move after the widget is gone.
BotonesStandard::~BotonesStandard() { FijarRs1(nullptr); }

// The plain page of the style reads as a disabled button: New carries a green plus, greyed with
// the rest of the icon when the button is off.
QIcon BotonesStandard::IconoNuevo() const {
    QPixmap p = style()->standardIcon(QStyle::SP_FileIcon).pixmap(32, 32);
    QPainter pintor(&p);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setPen(QPen(QColor(0, 150, 0), 6, Qt::SolidLine, Qt::RoundCap));
    pintor.drawLine(QPointF(22, 15), QPointF(22, 29));
    pintor.drawLine(QPointF(15, 22), QPointF(29, 22));
    // Painting has to end before the pixmap is handed to the icon: a pixmap still open in a
    // painter must not be copied from.
    pintor.end();
    return QIcon(p);
}

void BotonesStandard::CrearBarra() {
    frame1_ = new QFrame(this);
    frame1_->setObjectName(QStringLiteral("Frame1"));
    frame1_->setFrameShape(QFrame::StyledPanel);
    frame1_->setGeometry(TsrTwips::toPixels(60, 0, 4815, 1335));
    struct Def {
        const char* tip;
        int x, y;
        QStyle::StandardPixmap icono;
    };
    // The row number is the button's identity everywhere: cmdBD_Click and Precheck switch on it,
    // and AplicarModo turns buttons on and off by it. Moving a row would give a button another
    // one's action, so a new button belongs at the end, with the loops that count 14 raised to
    // match. The positions are twips inside the frame.
    static const Def defs[14] = {
        {"Primer registro", 120, 200, QStyle::SP_MediaSkipBackward},
        {"Registro anterior", 720, 200, QStyle::SP_MediaSeekBackward},
        {"Registro Siguiente", 1320, 200, QStyle::SP_MediaSeekForward},
        {"Ultimo registro", 1920, 200, QStyle::SP_MediaSkipForward},
        {"Nuevo registro", 120, 750, QStyle::SP_FileIcon},
        {"Editar registro", 720, 750, QStyle::SP_FileDialogDetailedView},
        {"Cancelar", 1320, 750, QStyle::SP_DialogCancelButton},
        {"Guardar", 1920, 750, QStyle::SP_DialogSaveButton},
        {"Eliminar", 2640, 200, QStyle::SP_TrashIcon},
        {"Busqueda", 4080, 200, QStyle::SP_FileDialogContentsView},
        {"Vista Preliminar", 2640, 750, QStyle::SP_FileDialogInfoView},
        {"Imprimir", 3240, 750, QStyle::SP_ComputerIcon},
        {"Cambiar Vista", 3240, 200, QStyle::SP_FileDialogListView},
        {"Salir", 4080, 750, QStyle::SP_DialogCloseButton},
    };
    for (int i = 0; i < 14; ++i) {
        auto* b = new QToolButton(frame1_);
        b->setObjectName(QStringLiteral("cmdBD_%1").arg(i));
        b->setToolTip(QString::fromUtf8(defs[i].tip));
        b->setIcon(i == 4 ? IconoNuevo() : style()->standardIcon(defs[i].icono));
        b->setGeometry(TsrTwips::toPixels(defs[i].x, defs[i].y, 450, 450));
        // The filter lets eventFilter see keys pressed while a button has the focus and pass them
        // on as KeyDown.
        b->installEventFilter(this);
        // cmdBD_Click takes its index by reference and may rewrite it (exit becomes cancel during
        // an edit), so each click works on a copy and the captured number stays as it was.
        connect(b, &QToolButton::clicked, this, [this, i] { int k = i; cmdBD_Click(k); });
        cmdBD_[i] = b;
    }
    // The bar starts out as in navigation: cancel and save have nothing to act on until
    // AplicarModo enters the edit mode and turns them on.
    cmdBD_[6]->setEnabled(false);
    cmdBD_[7]->setEnabled(false);
    // Cancel leaves the record as it was: a field's refusal does not hold the user back from it.
    // A click gives it the focus, so the field sees where the user went.
    cmdBD_[6]->setProperty("CausesValidation", false);
    cmdBD_[6]->setFocusPolicy(Qt::ClickFocus);
    setMinimumSize(TsrTwips::toPixels(0, 0, 4935, 1335).size());
}

void BotonesStandard::CrearBusqueda() {
    frame2_ = new QFrame(this);
    frame2_->setObjectName(QStringLiteral("Frame2"));
    frame2_->setFrameShape(QFrame::StyledPanel);
    // The search panel takes the same rectangle as the button frame. The two are never meant to be
    // seen together: AbrirBusqueda hides one and shows the other, and cmdBus_Click turns them
    // back.
    frame2_->setGeometry(TsrTwips::toPixels(60, 0, 4815, 1335));
    auto* l1 = new QLabel(QStringLiteral("Buscar por:"), frame2_);
    l1->setGeometry(TsrTwips::toPixels(120, 150, 1695, 255));
    cmbLC_ = new QComboBox(frame2_);
    cmbLC_->setGeometry(TsrTwips::toPixels(120, 360, 2055, 315));
    auto* l2 = new QLabel(QStringLiteral("Palabra clave:"), frame2_);
    l2->setGeometry(TsrTwips::toPixels(120, 740, 1935, 255));
    txtPalCla_ = new QLineEdit(frame2_);
    txtPalCla_->setGeometry(TsrTwips::toPixels(120, 950, 3735, 285));
    struct Def {
        const char* tip;
        int x;
        QStyle::StandardPixmap icono;
    };
    static const Def defs[] = {{"Buscar Primero", 2280, QStyle::SP_MediaSkipBackward},
                               {"Buscar Anterior", 2880, QStyle::SP_MediaSeekBackward},
                               {"Buscar Siguiente", 3480, QStyle::SP_MediaSeekForward},
                               {"Buscar ultimo", 4080, QStyle::SP_MediaSkipForward}};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QPushButton(frame2_);
        b->setObjectName(QStringLiteral("Buscar_%1").arg(i));
        b->setToolTip(QString::fromUtf8(defs[i].tip));
        b->setIcon(i == 4 ? IconoNuevo() : style()->standardIcon(defs[i].icono));
        b->setGeometry(TsrTwips::toPixels(defs[i].x, 260, 495, 450));
        connect(b, &QPushButton::clicked, this, [this, i] { Buscar_Click(i); });
        buscar_[i] = b;
    }
    cmdBus_ = new QPushButton(frame2_);
    cmdBus_->setToolTip(QStringLiteral("Busqueda"));
    cmdBus_->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    cmdBus_->setGeometry(TsrTwips::toPixels(3960, 840, 615, 440));
    connect(cmdBus_, &QPushButton::clicked, this, &BotonesStandard::cmdBus_Click);
    // A new field or keyword makes the stored criterion stale. The flag tells Buscar_Click to
    // build it again; without a change, next and previous repeat the last criterion.
    connect(cmbLC_, &QComboBox::currentIndexChanged, this, [this] { CambioCriterio = true; });
    connect(txtPalCla_, &QLineEdit::textChanged, this, [this] {
        CambioCriterio = true;
        // After typing, the natural search is from the start, so Enter is pointed at the
        // first-match button again, even if an earlier search had moved the default to next or
        // previous.
        buscar_[0]->setDefault(true);
    });
    // Enter in the keyword searches as the button marked default would: outside a dialog no
    // button takes it.
    connect(txtPalCla_, &QLineEdit::returnPressed, this, [this] {
        // The loop stops at the first button marked as default. If none is, i reaches 4, which is
        // no button, and the search runs as the first one, index 0.
        int i = 0;
        while (i < 4 && !buscar_[i]->isDefault()) ++i;
        Buscar_Click(i < 4 ? i : 0);
    });
    frame2_->hide();
}

void BotonesStandard::AbrirBusqueda() {
    emit Busqueda();
    EstaBuscando = true;
    frame1_->lower();
    frame2_->raise();
    frame2_->move(frame2_->x(), frame1_->y());
    frame1_->hide();
    frame2_->show();
    // Clearing and refilling the list fires currentIndexChanged, which sets the flag by itself, so
    // its earlier value is kept aside. The line after the filling then decides: with at least one
    // field listed the next search builds its criterion anew, and with an empty list the earlier
    // state is restored.
    const bool cambio = CambioCriterio;
    cmbLC_->clear();
    // The position in this list is later used by Buscar_Click as a column number of the master
    // recordset, so the fields have to come in the same order as the columns of the query.
    for (const auto& c : FrmCfg->SeccionM().Campos()) cmbLC_->addItem(c->Titulo);
    cmbLC_->setCurrentIndex(0);
    CambioCriterio = cambio || cmbLC_->count() > 0;
    cmbLC_->setFocus();
    buscar_[0]->setDefault(true);
}

void BotonesStandard::Buscar_Click(int Index) {
    if (CambioCriterio) {
        // The chosen position is taken as a column ordinal, which is why it is checked against the
        // column count. With no data set, no choice, or a choice past the last column, the click
        // does nothing and the flag stays set for the next try.
        const int n = cmbLC_->currentIndex();
        if (!rs1_ || n < 0 || n >= rs1_->Fields().Count()) return;
        if (txtPalCla_->text().trimmed().isEmpty()) {
            Ask::msgBox(QStringLiteral("Especifique Palabra Clave"), vbInformation, QStringLiteral("Buscar..."));
            return;
        }
        auto f = rs1_->Fields().Item(n);
        // The column's type goes into building the criterion, not only its name and the typed
        // text. The result is stored, so that next and previous can go on with it without reading
        // the boxes again.
        ultimoCriterio_ = CriterioBusqueda(f.Name(), f.Type(), txtPalCla_->text());
        if (ultimoCriterio_.isEmpty()) {
            // A date typed that reads as none: nothing can match it.
            Ask::msgBox(QStringLiteral("No se encontro ninguna coincidencia con el Patrón de Busqueda"));
            txtPalCla_->setFocus();
            return;
        }
        // Cleared only once a usable criterion exists. The exits above leave it set, so the
        // following click checks the keyword again instead of running the old criterion.
        CambioCriterio = false;
    }
    BuscarPASU(ultimoCriterio_, Index, QStringLiteral("INTERNO"));
    // In this mode BuscarRegistro reads the master again before it searches, so the host is told
    // to follow the data even when no record matched.
    if (FrmCfg->SeccionM().ModoRefresh.toUpper() == u"NORMAL") emit SeMovio();
}

bool BotonesStandard::Depurando() const { return Sesion().modoDepuracion; }

// --- host parts ---

void BotonesStandard::setTextB(const QList<QLineEdit*>& t) { textB_ = t; }
void BotonesStandard::setRejillaEspecial01(RejillaEspecial* r) { rejilla01_ = r; }
void BotonesStandard::setRejillaEspecial02(RejillaEspecial* r) { rejilla02_ = r; }

// Before the host has given its field controls this is an empty list, so loops over the fields run
// zero times and the callers need no test of their own.
QList<dataforms::ControlCampo*> BotonesStandard::Prin() const {
    return campoPrin_ ? campoPrin_->Elementos() : QList<dataforms::ControlCampo*>();
}

dataforms::ControlCampo* BotonesStandard::Prin(int i) const { return campoPrin_ ? campoPrin_->Item(i) : nullptr; }

namespace {

// The field definition a control is bound to, whichever kind it is.
appdef::cCampo* Definicion(dataforms::ControlCampo* c) {
    // The two kinds of control keep their definition differently, one in a shared pointer and the
    // other in a plain one. The result is a borrowed pointer in both cases, null for any other
    // kind of control or one not bound yet, so callers test it before use.
    if (auto* k = dynamic_cast<dataforms::Campo*>(c)) return k->cmp.get();
    if (auto* t = dynamic_cast<dataforms::TsrCampo*>(c)) return t->cmp;
    return nullptr;
}

// The length of a text column of the data set, which bounds what its box takes; 0 for any
// other column or when the data set does not say.
int LongitudColumna(const ado::RecordsetPtr& rs, const QString& nombre) {
    if (!rs) return 0;
    const int i = rs->Fields().indexOf(nombre);
    if (i < 0) return 0;
    const ado::Field campo = rs->Fields().Item(i);
    const long long largo = campo.DefinedSize();
    // Only text columns with a size from 1 to 32766 give a limit. A text column of 50 gives 50;
    // one reporting 65535, or a numeric column, gives 0.
    return ado::isTextType(campo.Type()) && largo > 0 && largo < 32767 ? int(largo) : 0;
}

// A Campo shares ownership of the definition, but a TsrCampo receives a bare pointer: the form's
// configuration must outlive such a control, and replacing the configuration means binding again.
void Vincular(dataforms::ControlCampo* c, const appdef::cCampoPtr& f) {
    if (auto* k = dynamic_cast<dataforms::Campo*>(c)) k->cmp = f;
    else if (auto* t = dynamic_cast<dataforms::TsrCampo*>(c)) t->cmp = f.get();
}

}  // namespace

// Takes a recordset opened elsewhere and goes to its last record as if that button had been
// pressed. Through cmdBD_Click the move gets the usual checks and display, and like any click it
// does nothing while AbrioRS is false. The index sits in a variable because the click takes it by
// reference.
void BotonesStandard::setConjuntoDatos(ado::RecordsetPtr rs) {
    FijarRs1(std::move(rs));
    int i = 3;
    cmdBD_Click(i);
}

QString BotonesStandard::TablaPri() const { return FrmCfg ? FrmCfg->SeccionM().TablaPri : QString(); }

// --- small members ---

Variant BotonesStandard::Field(const QString& StrCampo, const Variant& Default, QString* Error) {
    // Three cases end in Default: no current record, a null value and a missing column. Only the
    // first and last fill Error, so a caller that must tell a null from a real value cannot do it
    // from Error. Error may be null when the caller does not care.
    if (Error) Error->clear();
    if (rs1_->isBOF() || rs1_->isEOF()) {
        if (Error) *Error = QStringLiteral("No hay un registro activo");
        return Default;
    }
    if (TsrAdoBL::ExisteCampoRS(rs1_, StrCampo)) {
        const Variant v = (*rs1_)[StrCampo].Value();
        return v.isNull() ? Default : v;
    }
    if (Error) *Error = QStringLiteral("El campo << ") + StrCampo + QStringLiteral(" >> No existe");
    return Default;
}

// Refreshes IdRS from the current row and returns it. Without records both are 0. When the key
// column is missing or no row is current, the user is told, IdRS becomes 0 and the caller gets an
// empty value. Before the data is open it returns an empty value and leaves IdRS as it was.
Variant BotonesStandard::Llave() {
    if (!AbrioRS) return Variant();
    if (rs1_->RecordCount() <= 0) {
        IdRS = Variant(0);
        return IdRS;
    }
    if (!TsrAdoBL::ExisteCampoRS(rs1_, LLavePri) || rs1_->isBOF() || rs1_->isEOF()) {
        Ask::msgBox(QStringLiteral("El campo Llave de este formulario esta mal definido"));
        IdRS = Variant(0);
        return Variant();
    }
    IdRS = (*rs1_)[LLavePri].Value();
    return IdRS;
}

QString BotonesStandard::NomLlave(int OrdenLlave) {
    if (OrdenLlave == 1) return CampoPri;
    if (OrdenLlave == 2) return CampoSec;
    return QString();
}

long BotonesStandard::idLlave(int OrdenLlave) {
    // Finds a column's position by name, -1 when it is not there. For the detail key the column's
    // name is put in upper case and compared as it stands, so LlaveSec has to be held in upper
    // case to be found; the master key is compared without regard to case.
    auto buscar = [](const ado::RecordsetPtr& rs, const QString& nombre, bool mayusculas) -> long {
        if (!rs) return -1;
        auto f = rs->Fields();
        for (int i = 0; i < f.Count(); ++i) {
            const QString n = f.Item(i).Name();
            if (mayusculas ? n.toUpper() == nombre : n.compare(nombre, Qt::CaseInsensitive) == 0) return i;
        }
        return -1;
    };
    long r = -1;
    if (OrdenLlave == 1) r = buscar(rs1_, LLavePri, false);
    else if (OrdenLlave == 2) r = buscar(cr2_, LlaveSec, true);
    if (r < 0) {
        Ask::msgBox(QStringLiteral("Llamada erronea a la función << IdLlave >>"));
        return 0;
    }
    return r;
}

void BotonesStandard::MoverFinal() {
    int i = 3;
    cmdBD_Click(i);
}

// Closes what is still open and drops the references. The detail is closed explicitly only in a
// form that has one, and the totals only when there are boxes for them; in other cases the
// reference is just released. Closing the master before FijarRs1 is harmless to the status line,
// since MovioRs1 ignores a recordset that is not open.
void BotonesStandard::CerrarDatos() {
    auto cerrar = [](ado::RecordsetPtr& rs) {
        if (rs && rs->State() == ado::adStateOpen) rs->Close();
        rs.reset();
    };
    if (rs1_ && rs1_->State() == ado::adStateOpen) rs1_->Close();
    FijarRs1(nullptr);
    if (TieneSub) cerrar(cr2_);
    if (campoSubT_ && campoSubT_->Count() > 0) cerrar(rsSubTotal_);
    cr2_.reset();
    rsSubTotal_.reset();
}

// Gathers the values that the SQL conversion routines put in place of their markers, so those
// routines need no access to the window. A null or empty key becomes an empty text, which SubTotBD
// tests before trusting totals read ahead.
ValoresForm BotonesStandard::Valores() const {
    ValoresForm v;
    v.MES = MES;
    v.Pto = Pto;
    v.FecPrg = FecPrg;
    v.Formulario = Formulario;
    v.NomSQL = NomSQL;
    v.IdRS = IdRS.isNull() || IdRS.isEmpty() ? QString() : IdRS.toText();
    v.IdSubForm = IdSubForm;
    v.SqlSubForm = SqlSubForm;
    return v;
}

QString BotonesStandard::NormalizarSQL(const QString& SQL) { return engine::NormalizarSQL(SQL, Valores()); }

QString BotonesStandard::Contenedor() const {
    return TsrAdoBL::ExisteCampoRS(rs1_, QStringLiteral("Contenedor")) ? (*rs1_)[QStringLiteral("Contenedor")].Value().toText()
                                                                     : QString();
}

QString BotonesStandard::ConvertSQL(const QString& TxtSQ) {
    // The container is passed as a function rather than a value, so its column is looked up only
    // if the conversion calls for it. The record count is read right here, so the master must
    // already be set.
    return engine::ConvertSQL(TxtSQ, Valores(), rs1_->RecordCount(), [this] { return Contenedor(); });
}

std::optional<SqlConMarcas> BotonesStandard::ConvertSQLPreparada(const QString& TxtSQ) {
    return engine::ConvertSQLPreparada(TxtSQ, Valores(), rs1_->RecordCount(), [this] { return Contenedor(); });
}

// The status line follows the master data on every path: a move, and also an opening, a
// requery, a filter or a reopened set after a delete, which move the cursor without a move call.
void BotonesStandard::FijarRs1(ado::RecordsetPtr rs) {
    // The one place that changes rs1_. The old set's observers are removed before the pointer is
    // replaced, as afterwards there would be no way to reach them, and the ids go back to 0 so
    // that a second call does not remove them twice. A null argument just detaches. A new set is
    // announced at once, without waiting for its first move.
    if (rs1_ && avisoMovimiento_) rs1_->removeMoveObserver(avisoMovimiento_);
    if (rs1_ && avisoVista_) rs1_->removeViewObserver(avisoVista_);
    avisoMovimiento_ = avisoVista_ = 0;
    rs1_ = std::move(rs);
    if (!rs1_) return;
    avisoMovimiento_ = rs1_->addMoveObserver([this] { MovioRs1(); });
    avisoVista_ = rs1_->addViewObserver([this] { MovioRs1(); });
    MovioRs1();
}

void BotonesStandard::MovioRs1() {
    if (!rs1_ || rs1_->State() != ado::adStateOpen) return;
    // A status text never fails the operation that moved the data.
    try {
        // The position counts from 1, so the third of 120 records reads "Registro: 3 de 120".
        // Asking for the count or position can itself throw, and that error is swallowed here
        // because this runs inside the recordset's own moves.
        const long long n = rs1_->RecordCount();
        if (n <= 0) GeneralPRG::AvisoPosicion(this, QStringLiteral("No hay registros para mostrar"));
        else
            GeneralPRG::AvisoPosicion(this, QStringLiteral("Registro: %1 de %2").arg(rs1_->AbsolutePosition()).arg(n));
    } catch (const VbError&) {
    }
}

// --- building the form ---

void BotonesStandard::Cargar() {
    // Takes the form's definition into the window in three stages: section settings, layout and
    // per-field setup, then the detail grid. It runs on every AbrirRS, a refresh included, and
    // after the master is open, because the layout and the field lengths depend on its columns.
    StepRunner run(Depurando());
    run.setTitle(QStringLiteral("Error inesperado  [Bt Sub Cargar]"));
    appdef::cSeccion& m = FrmCfg->SeccionM();
    appdef::cSeccion& d = FrmCfg->SeccionD();
    bool seguir = run.step(QStringLiteral("secciones"), [&] {
        sepLlavePri_ = m.SepLlave;
        PrimerEnfoque = m.PrimerEnfoque;
        LLavePri = m.LlaveUnica;
        IdCom = FrmCfg->IdComplemento;
        if (IdCom != 255) {
            int idx = FrmCfg->IdComplemento;
            emit EstablecerOpc(idx);
        }
        VerFormPred = m.VistaPred == appdef::VistaForm;
        TituloForm = FrmCfg->Titulo;
        if (rejilla01_) {
            rejilla01_->FrmCfg = FrmCfg;
            rejilla01_->SecCfg = &m;
            rejilla01_->NombreTabla = m.TablaPri;
        }
        idxLlavePri_ = m.IdxLlaveUnica;
        TieneSub = m.TieneSub;
        if (!TieneSub) CamPorCol = 20;
        // Permissions only ever switch a button off here. AplicarModo repeats the same three
        // tests, since each change of mode turns the buttons on again.
        if (!SePuedeInsertar) cmdBD_[4]->setEnabled(false);
        if (!SePuedeActualizar) cmdBD_[5]->setEnabled(false);
        if (!SePuedeEliminar) cmdBD_[8]->setEnabled(false);
        SqlSubForm = d.ObjetoSQL;
        TituloSub = d.Titulo;
        CampoPri = m.ClavePadre;
        CampoSec = m.ClaveHija;
        querySubT_ = FrmCfg->QueryST;
        // The definition may have changed since the last load, so an earlier refusal of the totals
        // query is forgotten and TotalesAdmitidos submits it once more.
        totalesSinCorrer_ = false;
        if (TieneSub) {
            cantCamposSub_ = d.Campos().Count();
            IdSubForm = d.CodForm;
            tipSQLSub_ = d.TipoSQL;
            SubPermitirADD = d.PermitirADD;
            SubPermitirEDIT = d.PermitirEDIT;
            SubPermitirDELETE = d.PermitirDELETE;
            if (rejilla02_) {
                rejilla02_->FrmCfg = FrmCfg;
                rejilla02_->SecCfg = &d;
                rejilla02_->cmps = d.CamposPtr();
                rejilla02_->SePuedeInsertar = d.PermitirADD;
                rejilla02_->SePuedeActualizar = d.PermitirEDIT;
                rejilla02_->SePuedeEliminar = d.PermitirDELETE;
                rejilla02_->NombreTabla = d.TablaPri;
                rejilla02_->NombreLlave = d.LlaveUnica;
            }
            for (const auto& c : d.Campos()) {
                const int i = c->Index;
                // Column settings are kept for indexes 0 to 40, the same bound EnlazarDetalle uses
                // when it applies them to the grid. A field outside that range keeps its data but
                // gets no width, title or format from here.
                if (i < 0 || i > 40) continue;
                anchoColSub_[i] = c->AnchoCampo;
                nombreColSub_[i] = c->Nombre.left(30);
                alineacionColSub_[i] = c->Alineacion;
                tituloColSub_[i] = c->Titulo.left(30);
                formatoColSub_[i] = c->Formato.left(25);
            }
        }
    });
    if (!seguir) return;

    if (CantPrin() > 0) {
        // Layout on plain boxes, then onto the host's controls.
        QList<CajaCampo> cajas;
        for (dataforms::ControlCampo* c : Prin())
            cajas << CajaCampo{float(c->Top()), float(c->Left()), float(c->Height()), c->TabIndex(), c->Visible(), false, false};
        QList<CampoDiseno> defs;
        QList<appdef::cCampoPtr> campos;
        for (const auto& c : m.Campos()) {
            defs << CampoDiseno{c->Index, c->AnchoCampo, c->Alto, c->Fila, c->PorcentPosX, c->Ajuste};
            campos << c;
        }
        const int columnas = rs1_ ? rs1_->Fields().Count() : 0;
        // The layout takes the previous result in and gives an updated one back, so the height
        // reached by the fields carries over from one load to the next.
        diseno_.MaxYCampos = maxYCampos_;
        // A definition stored in the database is laid out in columns of CamPorCol fields; any
        // other is laid out in rows that fill the window's width, with 808 pixels assumed when
        // there is no window yet.
        diseno_ = FrmCfg->Origen == appdef::CfgBD
                      ? DisenoCampos::Columnas(cajas, defs, CamPorCol, columnas, diseno_)
                      : DisenoCampos::Filas(cajas, defs, float(Tw(window() ? window()->width() : 808)), columnas, diseno_);
        // The layout reports trouble as text. Throwing it inside a step sends it through the same
        // error handling as any other failure of the load.
        if (!diseno_.error.isEmpty()) run.step(QStringLiteral("campos"), [&] { throw VbError(9, diseno_.error); });
        maxYCampos_ = diseno_.MaxYCampos;
        UltimoCampoVisible = diseno_.UltimoCampoVisible;
        for (int i = 0; i < cajas.size(); ++i) {
            // The layout may return more boxes than there are controls, and each extra one is
            // loaded on the spot. The index then stays valid for the loop below, which reaches the
            // controls through Prin.
            dataforms::ControlCampo* c = i < CantPrin() ? Prin(i) : campoPrin_->Load(i);
            const CajaCampo& k = cajas[i];
            if (k.multilinea) c->Multilinea(int(k.Height));
            c->setTop(int(k.Top));
            c->setLeft(int(k.Left));
            c->setTabIndex(k.TabIndex);
        }
        for (int n = 0; n < diseno_.colocados && n < campos.size(); ++n) {
            const appdef::cCampoPtr& f = campos[n];
            // n walks the definitions in list order, but the control is chosen by the definition's
            // own Index, and the two can differ. A definition whose Index has no control is passed
            // over.
            const int i = f->Index;
            if (i < 0 || i >= CantPrin()) continue;
            dataforms::ControlCampo* c = Prin(i);
            run.step(QStringLiteral("campo"), [&] {
                Vincular(c, f);
                c->setVisible(cajas[i].Visible);
                c->setCONNECT(connect_);
                c->setDescrip(QString());
                c->AccionENTER = f->AccionENTER;
                // A field with no column behind it gets its definition, visibility and connection,
                // and nothing more. With 12 columns the last usable index is 11, so a field with
                // index 12 stops here. Without a master, columnas is 0 and every field stops here.
                if (i > columnas - 1) return;
                // A lookup's statement (any kind but a list) runs later on each search: one the
                // company's tables hold is checked here and kept as the gate gives it (a read in
                // the read-only mode, its markers filled in later); a refused one leaves no lookup.
                const bool lista = f->TipoOri.trimmed().compare(u"LISTA", Qt::CaseInsensitive) == 0;
                const QString busqueda = f->TipoOri.isEmpty() || f->SqlEL.isEmpty() || lista
                                             ? f->SqlEL
                                             : SentenciaAdmitida(f->SqlEL, f->SqlEL);
                c->FormaGenerar = f->FormaGenerar;
                if (!f->TipoOri.isEmpty() && !busqueda.isEmpty())
                    c->CargarBus(i, f->TipoOri, busqueda, f->SqlColDep, f->AnchoCols, f->CantCampos, f->SqlColRet,
                                 f->Forzarlista, true);
                else
                    c->CargarBus(i, QString(), QString(), 0, QString(), 0, 0, false, false);
                appdef::cCampoPtr mes;
                if (f->Nombre.toUpper() == u"FECHA" && m.Campos().ExisteCmp(QStringLiteral("MES"), &mes) && mes) {
                    const QString fg = mes->FormaGenerar.toUpper();
                    if (auto* k = dynamic_cast<dataforms::Campo*>(c); k && (fg == u"AUTO" || fg == u"MESABIERTO"))
                        k->ControlFecha = true;
                }
                c->FormOrigen = f->FormOrigen;
                c->setTitulo(f->Titulo);
                c->NombreCampo = f->Nombre;
                c->setAnchoTit(Variant(int(f->AnchoTitulo)));
                c->setAnchoTxt(Variant(int(f->AnchoCampo)));
                c->setAnchoDes(Variant(int(f->AnchoDesc)));
                c->setFormatoCampo(f->Formato);
                c->setAlineacion(f->Alineacion);
                c->LongitudMin = std::uint8_t(f->LargoMin);
                c->setEstilo(Variant(f->Estilo));
                // A field with a height of its own is treated as multi-line text whatever type its
                // definition names. MostrarEntero relies on this mark to leave its width alone.
                c->setTipoDatos(Variant(f->Alto > 0 ? QStringLiteral("TEXTOML") : f->Tipo()));
                c->setLongitudMaxima(LongitudColumna(rs1_, f->Nombre));
                const QString n = f->Nombre.toUpper();
                if (n == CampoPri.toUpper()) TipoDatoLlave = c->TipoDatos().toText();
                // The default is chosen by precedence: the form's own condition (CampoWhere and
                // ValorWhere) first, then ValorWhere for a document-type field, then a variable
                // such as @MES or @PUESTO, and otherwise the defined default. The first two are
                // written back to the definition too, because GuardarRegistro takes its defaults
                // from there and not from the control.
                QString valor = f->ValorPred;
                const bool esTipo = n == u"TIPOCOMPROBANTE" || n == u"TIPODOCUMENTO";
                if (!CampoWhere.isEmpty() && n == CampoWhere.toUpper()) {
                    if (!ValorWhere.isEmpty()) {
                        valor = ValorWhere;
                        f->ValorPred = ValorWhere;
                        if (esTipo) TD = ValorWhere;
                    }
                } else if (esTipo) {
                    if (!ValorWhere.isEmpty()) {
                        valor = ValorWhere.toUpper();
                        TD = valor;
                        f->ValorPred = valor;
                    }
                } else if (f->VariableVP.size() > 1) {
                    const QString vp = f->VariableVP.toUpper();
                    if (vp == u"@MES") valor = MES;
                    else if (vp == u"@PUESTO") valor = QString::number(Pto);
                    else if (vp == u"@NOMPUESTO") valor = Sesion().nombrePuesto;
                    else if (vp == u"@FECHAPROG" || vp == u"@FECHASESION") valor = GeneralPRG::FechaSQL(FecPrg);
                    else if (vp == u"@PERIODO") valor = Sesion().periodo;
                }
                c->ValorPred = Variant(valor);
                // Looks up whether this document type has its number typed by hand. The lookup
                // uses TD, which a document-type field handled earlier in this same loop may have
                // just set, so that field has to come before the number field in the definition.
                if ((n == u"NUMERODOC" || n == u"NUMEROCOMP") && ed_) {
                    const QString r = ed_->ObtenerDato(QStringLiteral("comprobantes"), QStringLiteral("IdComprobante"),
                                                       TD, QStringLiteral("ConsecutivoManual"), QStringLiteral("'"),
                                                       QStringLiteral("0"), QString());
                    // ObtenerDato answers with the text ERROR when the read fails, which is taken
                    // here to mean that the column does not exist yet. The column is then added,
                    // and the user is advised to reopen the form so that the setting is read
                    // normally.
                    if (r.toUpper() == u"ERROR") {
                        ConsecutivoManual = false;
                        if (ed_->ExecuteSQL(QStringLiteral("ALTER TABLE `comprobantes` ADD COLUMN `ConsecutivoManual` "
                                                           "tinyint(1) DEFAULT 0 AFTER `ManejaResoluciones`;"))) {
                            ed_->ExecuteSQL(QStringLiteral("ALTER TABLE `comprobantes` ADD COLUMN `ManejaComisiones` "
                                                           "tinyint(1) default '0' AFTER `AfectaCostos`;"));
                            Ask::msgBox(QStringLiteral("Se recomienda cerrar y abrir de nuevo este Formulario"));
                        }
                    } else {
                        // The answers 0, blank and FALSE mean automatic numbering, and anything
                        // else, such as 1, means manual. Manual numbering changes how the control
                        // gets its value here, and the same flag later goes to ScriptGuardar.
                        ConsecutivoManual = r != u"0" && !r.trimmed().isEmpty() && r.toUpper() != u"FALSE";
                        if (ConsecutivoManual) c->FormaGenerar = QStringLiteral("Digitar");
                    }
                }
            });
        }
        float maxY = maxYCampos_;
        emit CargoCampos(maxY);
    }
    if (rejilla02_) {
        rejilla02_->CN = connect_;
        rejilla02_->ClavePadre = CampoPri;
        rejilla02_->ClaveHija = CampoSec;
        rejilla02_->Formulario = IdSubForm;
        rejilla02_->Sep = d.SepLlave;
    }
    emit DespuesDeCargar();
}

// Writes the lookup settings held in CfgBusCampos back to the campos table. dat_guardar supplies
// the field name for each index, and an index outside the array, or one with no statement in its
// first slot, is left as stored. Each row is updated in its own trap, separate from the others.
void BotonesStandard::ActualizarConf() {
    if (!ed_) return;
    const bool dep = Depurando();
    const ado::ConnectionPtr cn = connect_ ? connect_ : ed_->CN();
    ado::RecordsetPtr rs;
    sqlAux_ = QStringLiteral("SELECT * FROM dat_guardar WHERE IdForm = ") + ado::sqlLiteral(Formulario)
              + QStringLiteral(" Order By IndexC");
    StepRunner::skipOnError(dep, [&] { rs = ed_->OpenRS(sqlAux_, ado::adLockPessimistic, ado::adOpenDynamic, false, true); });
    if (!cn || !rs || rs->RecordCount() <= 0) return;
    const QString sql = QStringLiteral("UPDATE campos SET B_SQL = ?, B_IdCampoDep = ?, B_IdCampoDev = ?, "
                                       "B_AnchoColumnas = ?, B_Cantcampos = ? WHERE IdForm = ? AND NomCampo = ?");
    auto texto = [](const QString& t) { return ado::ParamValue::of(Variant(t)); };
    auto numero = [](const QString& t) { return ado::ParamValue::of(Variant(t.trimmed().toInt())); };
    for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext()) {
        StepRunner::skipOnError(dep, [&] {
            const int k = (*rs)["IndexC"].Value().toText().toInt();
            if (k < 0 || k >= int(CfgBusCampos.size()) || CfgBusCampos[k][0].isEmpty()) return;
            const auto& t = CfgBusCampos[k];
            Sesion().ultimoSQL = sql;
            // The slots do not follow the column order: 0 is the statement, 1 and 5 the dependent
            // and returned field, 2 the column widths and 3 the field count. A numeric slot that
            // does not read as a number is stored as 0. Parameters are used because the statement
            // being saved contains quotes of its own.
            cn->executePrepared(sql, {texto(t[0]), numero(t[1]), numero(t[5]), texto(t[2]), numero(t[3]),
                                      texto(Formulario), texto((*rs)["NomCampo"].Value().toText())});
        });
    }
}

// --- opening the data ---

bool BotonesStandard::TotalesPropios() const {
    // The query comes from the form's definition, as its master and detail do.
    return !FrmCfg || !FrmCfg->DeLaEmpresa() || TotalesDelPrograma(querySubT_);
}

// Passes the totals query through the gate. A null result means refused, which SubTotBD tells
// apart from an empty one. A refusal is remembered, so the query is not submitted again for each
// record shown; Cargar clears that memory.
QString BotonesStandard::TotalesAdmitidos(const QString& q) {
    if (TotalesPropios()) return q;
    if (totalesSinCorrer_) return QString();
    const QString admitida = SentenciaAdmitida(querySubT_, q);
    totalesSinCorrer_ = admitida.isNull();
    return admitida;
}

// plantilla is the text as the definition holds it, and sentencia the same text with its values
// filled in, which is what would run. A null result means that it must not run, so callers test
// isNull before going on. Without a data environment there is nothing to check with, and a company
// definition is refused.
QString BotonesStandard::SentenciaAdmitida(const QString& plantilla, const QString& sentencia) {
    // A definition the program carries as text is its own; one read from the company's tables
    // may come from a restored backup, and runs with the rights of whoever opens it.
    if (!FrmCfg || !FrmCfg->DeLaEmpresa()) return sentencia;
    if (!ed_) return QString();
    return dataforms::SentenciasDefinicion::Admitir(*ed_, QStringLiteral("definición del formulario ") + Formulario, plantilla,
                                                    sentencia);
}

void BotonesStandard::AbrirDatos(const QString& SqlString, bool Refresh) {
    // The definition's reads of one opening (its views' included) share one time limit.
    const ado::Connection::ReadOnlyRun corrida(ed_ ? ed_->CN().get() : nullptr, QStringLiteral("el formulario ") + Formulario);
    // A failed opening is signalled by these two flags, as the routine returns nothing.
    // RefrescarDatos reads both to warn the user, and BotonGuardar stops before returning to
    // navigation when it finds estaSaliendo_ set.
    auto fallar = [this] {
        ErrorRS = true;
        estaSaliendo_ = true;
    };
    Espera espera;
    modoVista_ = 1;
    appdef::cSeccion& m = FrmCfg->SeccionM();
    auto abrir = [this](const QString& sql) { return ed_->OpenRS(sql, ado::adLockPessimistic, ado::adOpenDynamic, false, true); };
    ado::RecordsetPtr rs;
    const QString form = Formulario.toUpper();
    // These two forms need an authorization before any data is read. They are opened straight from
    // the section's own statement, still through the gate, and take no part in the views,
    // execution or parameters handled below.
    if (form == u"C1215" || form == u"12_01") {
        QString accion = QStringLiteral("DENEGAR"), mensaje, usuario;
        if (!GeneralPRG::Autorizar(QStringLiteral("!"), Titulo, 5, QStringLiteral("{root}"), accion, mensaje,
                                   QStringLiteral("PRG"), usuario))
            return fallar();
        const QString sql = SentenciaAdmitida(m.SQL, m.SQL);
        if (sql.isNull()) return fallar();
        rs = abrir(sql);
        if (!rs) return fallar();
    } else {
        EntradaApertura e;
        e.tipSQL = TipSQL;
        e.sqlForm = m.SqlForm;
        e.sqlSeccion = m.SQL;
        e.sqlString = SqlString;
        e.whereForm = WhereForm;
        e.strParametros = FrmCfg->StrParametros;
        e.clausula = FrmCfg->prmts ? FrmCfg->prmts->CLAUSULA() : QString();
        // ArmarApertura turns the definition into a statement and a route: a view that builds its
        // own SQL, a direct Execute, or an ordinary opening that may first need parameters. The
        // branches below follow that route.
        SentenciaApertura s = ArmarApertura(e, Valores());
        // What the statement is built from, for the definitions' gate.
        const QString tipo = TipSQL.toUpper();
        const QString plantilla = !e.sqlForm.trimmed().isEmpty()            ? e.sqlForm
                                  : tipo == u"SQL" || tipo == u"SQLPAR" ? e.sqlSeccion
                                                                          : e.sqlString;
        // On the view route this text is not what gets run, since the view generates its statement
        // further down; for the other routes the admitted form replaces the original.
        if (s.via != SentenciaApertura::Via::Vista) {
            s.sql = SentenciaAdmitida(plantilla, s.sql);
            if (s.sql.isNull()) return fallar();
        }
        // Stored after the gate, because the Execute route runs sql1_ itself and has to run the
        // form the gate gave back.
        if (s.fijaSQL1) sql1_ = s.sql;
        if (s.via == SentenciaApertura::Via::Vista) {
            dataforms::TsrVistas& vistas = dataforms::VistasAPP();
            vistas.setEntornoDatos(ed_);
            dataforms::TsrVistaPtr v = vistas.IdSql(SqlString, QStringLiteral("VISTA"));
            if (!v) return fallar();
            // The view's parameters are filled from three places in turn: the current key, the
            // form's condition, and the form's parameter list. A later one replaces an earlier
            // value of the same name, and an entry of the list that has no value yet also takes
            // the mark of being resolved away.
            if (TsrParametro* p = v->ObtenerParametro(QStringLiteral("LLAVE"))) {
                p->setValor(IdRS);
                p->setOk(true);
            }
            if (!FrmCfg->CampoWhere.isEmpty())
                if (TsrParametro* p = v->ObtenerParametro(FrmCfg->CampoWhere)) {
                    p->setValor(Variant(FrmCfg->ValorWhere));
                    p->setOk(true);
                }
            if (FrmCfg->prmts)
                for (int i = 1; i <= FrmCfg->prmts->Count(); ++i) {
                    const TsrParametro& dp = FrmCfg->prmts->Item(i);
                    if (TsrParametro* p = v->ObtenerParametro(dp.Nombre())) {
                        if (dp.Ok()) {
                            p->setValor(dp.Valor());
                            p->setOk(true);
                        } else {
                            p->setOk(false);
                        }
                    }
                }
            if (!vistas.GenerarSQL(v)) {
                // When the user cancels the generation there is no error to report, so the opening
                // ends quietly; a real failure gets the message.
                if (!vistas.Cancelado) Ask::msgBox(QStringLiteral("Ocurrio un Error Abriendo el DataSet"));
                return fallar();
            }
            if (v->StrSQL.isEmpty()) {
                Ask::msgBox(QStringLiteral("No se ha configurado una SentenciaSQL para este formulario"));
                return fallar();
            }
            rs = abrir(v->StrSQL);
            if (!rs) return fallar();
        } else if (s.via == SentenciaApertura::Via::Execute) {
            if (Depurando()) DlgPersonal::MostrarTexto(sql1_);
            const ado::ConnectionPtr cn = connect_ ? connect_ : ed_->CN();
            if (!cn) return fallar();
            rs = cn->Execute(sql1_, nullptr, -1);
        } else {
            if (s.pideParametros) {
                // Collects only the parameters still without a value, so the dialog does not ask
                // again for what is already known. With nothing missing the dialog is skipped.
                // With no dialog installed, or one the user cancels, the opening fails.
                TsrParametros faltan;
                for (int i = 1; i <= FrmCfg->prmts->Count(); ++i) {
                    const TsrParametro& p = FrmCfg->prmts->Item(i);
                    if (p.Ok()) continue;
                    TsrParametro& c = faltan.Add(p.Nombre(), p.Tipo(), p.Formato(), p.ValorPred(), p.Origen(),
                                                 p.Valor(), false, p.TAG());
                    c.setOk(false);
                }
                if (faltan.Count() > 0) {
                    if (!Sesion().dialogoParametros || !Sesion().dialogoParametros(faltan)) return fallar();
                    for (int i = 1; i <= faltan.Count(); ++i)
                        FrmCfg->prmts->Item(faltan.Item(i).Nombre()).setValor(faltan.Item(i).Valor());
                }
                QString motivo;
                const auto r = SustituirParametrosSQLPAR(s.sql, *FrmCfg->prmts, &motivo);
                if (!r) {
                    Ask::msgBox(motivo);
                    return fallar();
                }
                s.sql = *r;
                // sql1_ is brought up to date with the substituted text, since it is what the
                // error box below offers for inspection.
                sql1_ = s.sql;
            }
            rs = abrir(s.sql);
            if (!rs) {
                if (s.avisaError)
                    Ask::buttons(QStringLiteral("Error abriendo el DataSet"),
                                 QStringLiteral("Ocurrio el error %1: %2\r\n\r\nPara ver la Sentencia SQL haga click en el Logo")
                                     .arg(ed_->LastErrorNumber())
                                     .arg(ed_->LastErrorDesc()),
                                 QStringLiteral("Aceptar"), 0, 0, 6000, sql1_);
                return fallar();
            }
        }
    }
    FijarRs1(rs);
    if (!rs1_) return fallar();

    // Checks of the columns against the definition, and the opening filter, belong to the first
    // opening only. A refresh comes back to a form that has already passed them.
    if (!Refresh) {
        QStringList columnas;
        auto f = rs1_->Fields();
        for (int i = 0; i < f.Count(); ++i) columnas << f.Item(i).Name();
        const RevisionColumnas r = RevisarColumnas(m, columnas, FrmCfg->CodForm);
        if (!r.errores.isEmpty()) Ask::msgBox(QStringLiteral("Errores de Carga: \r\n\r\n") + r.errores);
        bool soloLectura = false;
        // The offer to correct the field indexes is made only to root in debug mode. If root
        // accepts and the correction does not succeed, the form goes on without permission to
        // insert, update or delete.
        if (Depurando() && Sesion().usuario.toUpper() == u"ROOT" && r.errorIndice) {
            if (FrmCfg->Origen == appdef::CfgBD) {
                if (Ask::msgBox(QStringLiteral("Desea revisar la Comfiguración del Formulario << ") + FrmCfg->CodForm
                                    + QStringLiteral(" >>"),
                                vbYesNo, QStringLiteral("Error en Configuracion de Formularios")) == vbYes
                    && !FrmCfg->ArreglarIndexC(rs1_, 1))
                    soloLectura = true;
            } else {
                Ask::msgBox(QStringLiteral(
                    "La configuracion de este Formulario esta en el Archivo de Recursos... pero tiene un error"));
            }
        }
        if (soloLectura) {
            SePuedeInsertar = SePuedeActualizar = SePuedeEliminar = false;
        } else {
            CampoPri = m.LlaveUnica;
            const QString filtro = FiltroApertura(FrmCfg->ModoApertura, m, FrmCfg->ValorInicial);
            if (!filtro.isEmpty()) rs1_->setFilter(filtro);
        }
    }
    // Order matters from here on: Cargar needs the new columns and sets idxLlavePri_, which the
    // key read below uses. AbrioRS is raised only after it, so a click arriving during the load is
    // ignored.
    Cargar();
    AbrioRS = true;
    if (rs1_->RecordCount() > 0) {
        rs1_->MoveFirst();
        IdRS = (*rs1_)[idxLlavePri_].Value();
    }
    Mostrar();
    emit SeMovio();
    // A form defined to start in its grid is first shown as a form and then switched as if its
    // view button had been pressed, which runs the same setup of the grid as a click would.
    if (!VerFormPred) {
        int i = 12;
        cmdBD_Click(i);
    }
}

void BotonesStandard::RefrescarDatos() {
    appdef::cSeccion& m = FrmCfg->SeccionM();
    if (m.ModoRefresh.toUpper() == u"NORMAL") {
        // The bookmark is taken before the set is replaced and tried on the new one. If that
        // record is no longer there the error is ignored and the cursor stays where the opening
        // left it. A failed reading keeps the old set in place.
        const Variant marca = rs1_->Bookmark();
        if (auto rs = ed_->OpenRS(rs1_->Source(), ado::adLockReadOnly, ado::adOpenStatic, false, true)) {
            FijarRs1(rs);
            try {
                rs1_->setBookmark(marca);
            } catch (const VbError&) {
            }
        }
    } else {
        // In the other refresh modes the form is opened again from its definition, which loads the
        // fields once more as well.
        AbrirRS(m.ObjetoSQL.toLower(), true);
        if (ErrorRS && estaSaliendo_) {
            Ask::msgBox(QStringLiteral(
                "Ocurrio un error cargando datos, se recomienda cerrar el Formularios y Volverlo a abrir"));
            return;
        }
    }
    if (!rejilla01_) Mostrar();
    else if (rejilla01_->Visible()) ActualizarRejilla();
    else Mostrar();
    if (TieneSub) Enlazar();
}

// --- showing the record ---

void BotonesStandard::MostrarRegistro() {
    appdef::cSeccion& m = FrmCfg->SeccionM();
    if (CantPrin() > 0) {
        anulado_ = false;
        const long long n = rs1_->RecordCount();
        if (n > 0) {
            // The key comes from the column position found at load, not by name. A null key is
            // turned into an empty text when the key field is of a text kind and left null
            // otherwise; a null matters later, since BotonEditar refuses to edit with it.
            const Variant k = (*rs1_)[idxLlavePri_].Value();
            if (!k.isNull()) {
                IdRS = k;
            } else {
                appdef::cCampoPtr c;
                const bool texto = m.Campos().ExisteCmp(m.LlaveUnica, &c) && c && c->Tipo().toUpper() != u"NUMERO"
                                   && c->Tipo().toUpper() != u"AUTONUMERICO";
                IdRS = texto ? Variant(QString()) : Variant::null();
            }
            // The voided mark comes from the recordset if its query brings the column. For the
            // transacciones table it is otherwise read from the table itself, at the cost of one
            // more query per record. Precheck relies on the result to refuse an edit or a delete.
            if (TsrAdoBL::ExisteCampoRS(rs1_, QStringLiteral("ANULADO"))) {
                const Variant a = (*rs1_)[QStringLiteral("ANULADO")].Value();
                if (!a.isNull()) anulado_ = dataforms::CampoModelo::ValorLogico(a);
            } else if (m.TablaPri.toLower() == u"transacciones" && ed_) {
                const QString a = ed_->ObtenerDato(m.TablaPri, m.LlaveUnica, IdRS.toText(), QStringLiteral("ANULADO"),
                                                   m.SepLlave, QStringLiteral("0"), QString());
                anulado_ = dataforms::CampoModelo::ValorLogico(Variant(a));
            }
            const int columnas = rs1_->Fields().Count();
            for (int i = 0; i < CantPrin() && i < columnas; ++i) {
                dataforms::ControlCampo* c = Prin(i);
                auto f = (*rs1_)[i];
                // Most fields are named as their column is: no upper-cased copies for those.
                const QString columna = f.Name();
                // Control i is paired with column i, and the names must agree as well, ignoring
                // case. If column 3 is called Fecha and control 3 is bound to Valor, the control
                // is skipped and keeps what it showed, rather than taking another column's value.
                if (c->NombreCampo != columna && c->NombreCampo.toUpper() != columna.toUpper()) continue;
                const Variant v = f.Value();
                // The document number is kept apart while the fields are filled, because the save
                // and the delete both need it when they build the statements for the document.
                if (columna.compare(QLatin1StringView("NUMERODOC"), Qt::CaseInsensitive) == 0 ||
                    columna.compare(QLatin1StringView("NUMEROCOMP"), Qt::CaseInsensitive) == 0)
                    Numero = v.isNull() ? QString() : v.toText();
                if (v.isNull()) {
                    c->setDescripcion(QString());
                    c->setTexto(Variant(QString()));
                    // The previous value is what ScriptGuardar is given as the field's state
                    // before the edit, so it has to be set together with the text; otherwise it
                    // would still belong to the record shown before.
                    c->setValorAnterior(QString());
                } else {
                    c->setDescripcion(QString());
                    c->setTexto(v);
                    c->setValorAnterior(v.toText());
                    // The description and the width both follow from the shown text, so these two
                    // calls have to come after setTexto.
                    c->DescribirMostrado();
                    MostrarEntero(*c);
                }
                c->setLocked(true);
            }
        } else {
            for (dataforms::ControlCampo* c : Prin()) c->setTexto(Variant(QString()));
        }
    }
}

DetalleDef BotonesStandard::DefinicionDetalle(appdef::cFormulario& f) {
    appdef::cSeccion& m = f.SeccionM();
    appdef::cSeccion& d = f.SeccionD();
    DetalleDef def{d.TipoSQL, d.ObjetoSQL, d.SQL, d.SepPar, m.ClaveHija, m.SepLlave, {}};
    // Lines with a stored place are listed in it whatever their keys (text keys put "10" before
    // "9"); the key settles equal places.
    bool conOrden = false, conLlave = false;
    for (const auto& c : d.Campos()) {
        conOrden = conOrden || c->Nombre.compare(u"Orden", Qt::CaseInsensitive) == 0;
        conLlave = conLlave || (!d.LlaveUnica.isEmpty() && c->Nombre.compare(d.LlaveUnica, Qt::CaseInsensitive) == 0);
    }
    // An order is set only when the detail has both an Orden field and its own key among the
    // fields. With just one of them the lines come in whatever order the query gives.
    if (conOrden && conLlave) def.orden = QStringList{QStringLiteral("Orden"), d.LlaveUnica};
    return def;
}

void BotonesStandard::EnlazarDetalle() {
    if (!TieneSub) return;
    const ado::Connection::ReadOnlyRun corrida(ed_ ? ed_->CN().get() : nullptr, QStringLiteral("el formulario ") + Formulario);
    // Emptied first, so that any early exit leaves it empty. LeerLinea takes an empty text as a
    // sign that there is no whole detail to build on, and its callers fall back to a full reading.
    sqlDetalle_.clear();
    appdef::cSeccion& m = FrmCfg->SeccionM();
    appdef::cSeccion& d = FrmCfg->SeccionD();
    sepLlavePri_ = m.SepLlave;
    if (!rs1_ || rs1_->State() != ado::adStateOpen || rs1_->isBOF() || rs1_->isEOF()) return;
    DetalleDef def = DefinicionDetalle(*FrmCfg);
    if (detalleSinOrden_) def.orden.clear();
    // Builds the detail's SQL when it comes from a view. A null key means that none was given, as
    // for a new record; with a key, conParametro tells whether the view has a parameter of that
    // name to take it, for instance "IdDoc = 25". An empty optional means failure, with the user
    // already told when it was the generation that failed.
    auto vistaSQL = [&](const QString& llave, bool& conParametro) -> std::optional<QString> {
        dataforms::TsrVistas& vistas = dataforms::VistasAPP();
        vistas.setEntornoDatos(ed_);
        dataforms::TsrVistaPtr v = vistas.IdSql(SqlSubForm, QStringLiteral("VISTA"));
        if (!v) return std::nullopt;
        conParametro = !llave.isNull() && v->ObtenerParametro(CampoSec) != nullptr;
        if (conParametro) v->setParametro(CampoSec + QStringLiteral(" = ") + llave);
        if (!vistas.GenerarSQL(v)) {
            if (Depurando()) DlgPersonal::MostrarTexto(v->StrSQL);
            Ask::msgBox(QStringLiteral("Ocurrio un Error Abriendo el DataSet"));
            return std::nullopt;
        }
        return v->StrSQL;
    };
    ConsultaDetalle q;
    // The loop runs again in two cases only: when the ordering columns turn out to be missing, and
    // when the user chooses to retry. The other paths leave it by break or return.
    while (true) {
        // A new record has no stored key to select lines by, so its statement is composed without
        // one. If it cannot be opened, a note goes to the status line and the grids below are
        // still bound, to an empty detail.
        if (esNuevo_) {
            QString vs;
            if (tipSQLSub_ == u"VISTA") {
                bool cp = false;
                const auto r = vistaSQL(QString(), cp);
                if (!r) {
                    sqlAux_.clear();
                    return;
                }
                vs = *r;
            }
            q = ConsultaDetalleNuevo(def, vs);
            if (!q.error.isEmpty()) {
                Ask::msgBox(q.error);
                return;
            }
            sqlAux_ = q.sql;
            if (!q.vista) q.sql = SentenciaAdmitida(def.sql, q.sql);
            if (q.sql.isNull()) return;
            cr2_ = ed_->OpenRS(q.sql, ado::adLockPessimistic, ado::adOpenDynamic, false, true);
            if (!cr2_) GeneralPRG::AvisoEstado(QStringLiteral("No se pudo abrir el DataSet Secundario"));
            break;
        }
        if (!TsrAdoBL::ExisteCampoRS(rs1_, LLavePri)) {
            Ask::msgBox(QStringLiteral("El campo llave de este formulario <<") + LLavePri
                        + QStringLiteral(">> no existe en el DataSet"));
            return;
        }
        IdRS = (*rs1_)[LLavePri].Value();
        const QString llave = IdRS.toText();
        QString vs;
        bool conParametro = false;
        if (tipSQLSub_ == u"VISTA") {
            const auto r = vistaSQL(llave, conParametro);
            if (!r) return;
            vs = *r;
        }
        q = ConsultaDetalleExistente(def, llave, vs, conParametro);
        if (!q.error.isEmpty()) {
            Ask::msgBox(q.error);
            return;
        }
        if (q.sql.isEmpty()) return;
        // A detail composed as the program's own forms compose it reads as its other statements do.
        if (!q.vista && !DetalleDelPrograma(q.plantilla))
            q.sql = SentenciaAdmitida(def.sql.trimmed().isEmpty() ? q.plantilla : def.sql, q.sql);
        if (q.sql.isNull()) return;
        sqlAux_ = q.sql;
        if (Depurando()) DlgPersonal::MostrarTexto(q.sql);
        // The lines the search read with the record: the statement they stand for is this one.
        DetalleSeparado separado = std::exchange(detalleSeparado_, {});
        // Lines read together with the record are used only if they belong to this key and were
        // composed from the same template as the known shape. They were taken out by the exchange
        // above whatever the test says, so lines left from an earlier search can never be shown
        // for another record.
        if (separado.lineas && separado.llave == llave && !q.plantilla.isEmpty() && q.plantilla == plantillaMolde_) {
            cr2_ = std::move(separado.lineas);
            // The set takes the text of the statement it stands for. LineaGuardada later compares
            // that source with sqlDetalle_ to recognise the current detail, and without this it
            // would always read everything again.
            cr2_->setSourceText(q.sql);
            sqlDetalle_ = q.sql;
            break;
        }
        // Some details need a statement run first to set the key on the server. If that fails the
        // detail is not read, since it would select by an older key.
        bool ok = q.setIdRS.isEmpty() || ed_->ExecuteSQL(q.setIdRS);
        if (ok) cr2_ = ed_->OpenRS(q.sql, ado::adLockPessimistic, ado::adOpenDynamic, false, true);
        if (ok && cr2_) {
            sqlDetalle_ = q.sql;
            // Its shape, for the lines a search reads with their record.
            if (DetalleDelPrograma(q.plantilla) && cr2_->State() == ado::adStateOpen) {
                // An empty copy with the same columns is kept, together with the template it came
                // from. DetalleUnible and SepararDetalle work from these two, so lines cannot be
                // read along with a record until one detail has been read on its own.
                moldeDetalle_ = cr2_->emptyLike(QString());
                plantillaMolde_ = q.plantilla;
            }
            break;
        }
        // A detail whose statement lacks the columns its fields name is read unordered, from now on
        // for this form; any other failure is the user's to see.
        if (ok && !def.orden.isEmpty() && ed_->LastNativeError() == kColumnaDesconocida) {
            // Clearing the order also makes this branch unreachable on the next pass, so the retry
            // happens once at most and a second unknown column goes to the user.
            def.orden.clear();
            detalleSinOrden_ = true;
            continue;
        }
        const int r = Ask::buttons(QStringLiteral("Error de acceso a Datos"),
                                   QStringLiteral("Ocurrio el Error %1: %2").arg(ed_->LastErrorNumber()).arg(ed_->LastErrorDesc()),
                                   QStringLiteral("Reintentar; Cancelar; Finalizar"), 2, 1, 0, ed_->LastErrorSQL());
        // The answers count from 0 in the order of the captions: 0 retries, 1 leaves the record
        // without its detail bound, and 2 ends the application with code 1.
        if (r == 0) continue;
        if (r == 2) QApplication::exit(1);
        return;
    }
    // The detail's columns are compared with the definition only the first time they are
    // available, so the messages do not come back with each record.
    if (revisarIndicesSub_ && cr2_) {
        revisarIndicesSub_ = false;
        QStringList columnas;
        auto f = cr2_->Fields();
        for (int i = 0; i < f.Count(); ++i) columnas << f.Item(i).Name();
        const RevisionColumnas r = RevisarColumnas(d, columnas, d.CodForm);
        for (const QString& linea : r.lineas) Ask::msgBox(linea);
        if ((Sesion().usuario.toUpper() == u"ROOT" && r.errorIndice) || Depurando()) {
            const QString codigo = FrmCfg->Origen == appdef::CfgBD ? d.CodForm : FrmCfg->CodForm;
            bool si = false;
            // Two kinds of definition, two answers: one that is not in the database can only be
            // reported, while one stored there can be corrected, so the user is asked. Outside
            // debug mode neither applies, and root gets the advice to switch modes instead.
            if (Depurando() && FrmCfg->Origen != appdef::CfgBD && r.errorIndice)
                Ask::msgBox(QStringLiteral("El Subformulario << ") + codigo
                                + QStringLiteral(" >> tiene una configuracion errada en el Index de los Campos"),
                            vbInformation, QStringLiteral("Error en Configuracion de Formularios"));
            else if (Depurando() && FrmCfg->Origen == appdef::CfgBD)
                si = Ask::msgBox(QStringLiteral("Desea revisar la Comfiguración del SubFormulario << ") + codigo
                                     + QStringLiteral(" >>"),
                                 vbYesNo, QStringLiteral("Error en Configuracion de Formularios")) == vbYes;
            const QString consejo = QStringLiteral(
                "Si abrio este Formulario para Ingresar o Modificar datos. Se recomienda, Cambiar a ModoDepuracion, "
                "Cerrar esta ventana y volverla a Abrir");
            if (si) {
                if (!FrmCfg->ArreglarIndexC(cr2_, 2)) Ask::msgBox(consejo);
            } else if (!Depurando()) {
                Ask::msgBox(consejo);
            }
        }
    }
    if (rejilla2_) {
        auto* modelo = qobject_cast<dataforms::ModeloRecordset*>(rejilla2_->model());
        if (!modelo) {
            // The model is made once, with the grid as its Qt parent so that it is destroyed with
            // it. Later records only change the recordset inside it.
            modelo = new dataforms::ModeloRecordset(rejilla2_);
            rejilla2_->setModel(modelo);
        }
        modelo->setRecordset(cr2_);
        for (int i = 0; i < cantCamposSub_ && i < 41; ++i) {
            rejilla2_->setColumnWidth(i, TsrTwips::toPixels(anchoColSub_[i]));
            if (alineacionColSub_[i] > 0) modelo->setAlineacion(i, int(alineacionColSub_[i]));
        }
    }
    if (rejilla02_) {
        rejilla02_->EntornoDatos = ed_;
        // The grid keeps state from the record shown before, so its document type, concept and
        // third party are set again before the lines are loaded.
        rejilla02_->TD = TD;
        rejilla02_->Concepto.clear();
        rejilla02_->Tercero.clear();
        rejilla02_->EsPrincipal = false;
        rejilla02_->ClavePadre = CampoPri;
        QList<int> anchos(anchoColSub_.begin(), anchoColSub_.end());
        rejilla02_->Cargar(cr2_, QVariant(), anchos, IdRS.toQVariant());
        rejilla02_->setTituloSup(TituloSub);
        rejilla02_->setTituloInf(QStringLiteral("Total Items: ") + QString::number(cr2_ ? cr2_->RecordCount() : 0));
    }
}

std::optional<DetalleUnido> BotonesStandard::DetalleUnible(const QString& maestro) const {
    // Gives the pieces for a single statement that reads the master and its lines together, or
    // nothing when they cannot be joined. It needs a key column and the shape left by an earlier
    // reading of the detail.
    if (!TieneSub || !FrmCfg || !moldeDetalle_ || LLavePri.trimmed().isEmpty()) return std::nullopt;
    // Composed once for each shape the detail is read in.
    if (unido_.molde == moldeDetalle_ && unido_.maestro == maestro && unido_.sinOrden == detalleSinOrden_) return unido_.piezas;
    DetalleDef def = DefinicionDetalle(*FrmCfg);
    if (detalleSinOrden_) def.orden.clear();
    std::optional<DetalleUnido> piezas;
    // The key 0 is used only to obtain the template for comparison, and the statement made with it
    // is not run. If the detail would now be composed differently from the way its known shape was
    // read, the two are not joined.
    if (ConsultaDetalleExistente(def, QStringLiteral("0")).plantilla == plantillaMolde_) {
        QStringList columnas;
        const ado::Fields campos = moldeDetalle_->Fields();
        for (int i = 0; i < campos.Count(); ++i) columnas << campos.Item(i).Name();
        piezas = UnirDetalle(def, columnas, maestro, LLavePri);
    }
    unido_ = {moldeDetalle_, maestro, detalleSinOrden_, piezas};
    return piezas;
}

ado::RecordsetPtr BotonesStandard::SepararDetalle(const ado::RecordsetPtr& rs, int columna) {
    // Takes apart the rows of a joined reading: the columns before `columna` are the record's, and
    // those from it on are the line's. Any lines kept from an earlier search are dropped first, so
    // a return halfway leaves none behind. A null result means that the rows do not have the
    // expected layout.
    detalleSeparado_ = {};
    if (!rs || columna <= 0 || columna >= rs->Fields().Count()) return nullptr;
    const int llave = rs->Fields().indexOf(LLavePri.trimmed());
    const int enlace = moldeDetalle_ ? moldeDetalle_->Fields().indexOf(FrmCfg->SeccionM().ClaveHija.trimmed()) : -1;
    if (llave < 0 || llave >= columna) return nullptr;
    std::vector<long long> registros, lineas;
    QStringList vistas;  // a number most often finds one record
    QString primera;
    // A record with several lines comes as several rows, and only its first row counts as the
    // record. With keys 7, 7 and 9, the records are rows 0 and 2 and the lines are rows 0 and 1:
    // only the first key's lines are kept, as that is the record shown first. A null link column
    // marks a record without lines, so its row is no line.
    for (long long p = 0; p < rs->viewCount(); ++p) {
        const QString k = rs->valueAt(p, llave).toText();
        if (registros.empty()) primera = k;
        if (!vistas.contains(k)) {
            vistas << k;
            registros.push_back(p);
        }
        if (enlace >= 0 && k == primera && !rs->valueAt(p, columna + enlace).isNull()) lineas.push_back(p);
    }
    // Without a link column in the known shape the lines cannot be told apart, so only the
    // record's columns are returned, and EnlazarDetalle will read the detail by itself.
    if (enlace < 0) return rs->part(0, columna, registros, rs->Source());
    ado::RecordsetPtr l = rs->splitOff(columna, lineas, *moldeDetalle_, registros);
    // The lines wait here under their key until EnlazarDetalle asks for them.
    if (l && !registros.empty()) detalleSeparado_ = {primera, std::move(l)};
    return rs;
}

QStringList BotonesStandard::ColumnasTotalesDelRegistro() const {
    if (!FrmCfg || !FrmCfg->TieneST) return {};
    auto& k = columnasTotales_;
    const QString& principal = FrmCfg->SeccionM().TablaPri;
    // The query is analysed again only when its text or the main table changes. The columns are of
    // use only if the totals come from the form's own main table; for another table an empty list
    // is stored, which tells the caller that nothing can be read along with the record.
    if (!k.columnas || k.plantilla != querySubT_ || k.tabla != principal) {
        QString tabla;
        const QStringList columnas = ColumnasTotalesDelPrograma(querySubT_, &tabla);
        k = {querySubT_, principal,
             tabla.compare(principal.trimmed(), Qt::CaseInsensitive) == 0 ? columnas : QStringList()};
    }
    return *k.columnas;
}

void BotonesStandard::TotalesConRegistro(ado::RecordsetPtr rs, std::vector<int> columnas) {
    // The recordset is kept only if there are columns to read from it. SubTotBD looks at the first
    // column without testing the list, so a recordset must never be stored beside an empty list.
    totalesConRegistro_ = columnas.empty() ? nullptr : std::move(rs);
    columnasConRegistro_ = std::move(columnas);
}

bool BotonesStandard::SubTotBD() {
    // A new record has no saved totals to read, and a form without totals has none at all. False
    // tells the caller that nothing was shown.
    if (esNuevo_ || !FrmCfg->TieneST) return false;
    // Read with the record just now: only for that record, and once.
    if (const ado::RecordsetPtr leidos = std::exchange(totalesConRegistro_, nullptr);
        leidos && !leidos->isEOF() && !leidos->isBOF() && columnasConRegistro_[0] < leidos->Fields().Count() &&
        !Valores().IdRS.isEmpty() && (*leidos)[columnasConRegistro_[0]].Value().toText() == Valores().IdRS) {
        rsSubTotal_ = leidos;
        columnaSubTotal_ = 0;
        columnasSubTotal_ = columnasConRegistro_;
        return MostrarSubTotales(true);
    }
    bool consulta = false;
    // Back to the plain layout, where total k is simply column k of the result. A previous record
    // may have left an offset or a column list that does not fit the query run below.
    columnaSubTotal_ = 0;
    columnasSubTotal_.clear();
    if (!querySubT_.isEmpty()) {
        consulta = true;
        const QString q = ConvertSQL(querySubT_);
        const QString admitida = q.isEmpty() ? q : TotalesAdmitidos(q);
        // A null text means that the gate refused the query: the old totals are dropped, so the
        // boxes do not go on showing another record's amounts, and no error message follows.
        if (admitida.isNull()) {
            rsSubTotal_.reset();
        } else if (admitida != q) {
            // In the read-only form the gate gives it.
            rsSubTotal_ = ed_->OpenRS(admitida);
        } else if (!q.isEmpty()) {
            // A read of the record's totals stays prepared on the window's session, the record's
            // key its value: one round trip for every record shown. One that names the record
            // otherwise is prepared when read again (each save of the document reads the same
            // totals) and read once as it stands for another record (preparing a text that names
            // one record costs a statement more); anything else runs as it always did.
            const bool lectura = TsrCadenas::PrimeraPalabra(q) == u"SELECT";
            const std::optional<SqlConMarcas> marcada = lectura ? ConvertSQLPreparada(querySubT_) : std::nullopt;
            const bool otraVez = rsSubTotal_ && rsSubTotal_->Source() == q;
            if (marcada) {
                // The key goes in once for each marker. A query that names it in three places gets
                // a list of three equal values.
                const QList<ado::ParamValue> llaves(marcada->marcas, ado::ParamValue::of(Variant(Valores().IdRS)));
                rsSubTotal_ = ed_->AbrirPreparada(marcada->sql, llaves);
                // The set takes the converted text instead of the one with markers, because the
                // test for a repeated reading compares the source with that text.
                if (rsSubTotal_) rsSubTotal_->setSourceText(q);
            } else
                rsSubTotal_ = !lectura ? ed_->ExecuteRS(q) : otraVez ? ed_->AbrirPreparada(q, {}) : ed_->OpenRS(q);
        }
        if (!admitida.isEmpty() && !rsSubTotal_)
            Ask::msgBox(QStringLiteral("Ocurrio el error %1: %2").arg(ed_->LastErrorNumber()).arg(ed_->LastErrorDesc()));
    }
    return MostrarSubTotales(consulta);
}

bool BotonesStandard::MostrarSubTotales(bool consulta) {
    QList<FilaSubTotal> filas;
    if (ado::RecordsetPtr st = FrmCfg->ClnRsST; st && st->State() == ado::adStateOpen && st->RecordCount() > 0) {
        // Null and empty definition values both become an invalid QVariant, so CalcularSubTotales
        // has a single way of being told that a setting is absent.
        auto q = [](const Variant& v) { return v.isNull() || v.isEmpty() ? QVariant() : v.toQVariant(); };
        // Each column found once for the rows (by its name at every row when missing: its error).
        const auto columna = [&](const char* nombre) {
            const int i = st->Fields().indexOf(QString::fromLatin1(nombre));
            return [st, i, nombre] { return i >= 0 ? (*st)[i].Value() : (*st)[nombre].Value(); };
        };
        const auto indexC = columna("IndexC"), etiqueta = columna("EtiquetaST"), anchoTit = columna("AnchoTitST"),
                   ancho = columna("AnchoST"), operacion = columna("OperacionST"), formato = columna("FormatoST");
        st->MoveFirst();
        while (!st->isEOF()) {
            filas << FilaSubTotal{int(indexC().toText().toInt()), q(etiqueta()), anchoTit().toText().toInt(),
                                  ancho().toText().toInt(), q(operacion()), q(formato())};
            st->MoveNext();
        }
    }
    // False means that no totals are defined. When they are defined but the host has no boxes for
    // them the answer is true, as there is nothing to lay out yet nothing is missing.
    if (filas.isEmpty()) return false;
    if (!campoSubT_ || campoSubT_->Count() == 0) return true;
    // Left empty when no query was run, so that CalcularSubTotales can tell that its totals have
    // to come from the grids alone.
    std::function<std::optional<double>(int)> columna;
    if (consulta)
        columna = [this](int k) -> std::optional<double> {
            if (!rsSubTotal_ || rsSubTotal_->RecordCount() <= 0 || rsSubTotal_->isEOF() || rsSubTotal_->isBOF()) return std::nullopt;
            // There are two ways to find total k. By offset: when the totals follow the columns of
            // a line's reading and start at 11, k = 2 is column 11 + 2 = 13. By list: with columns
            // {0, 5, 6}, k = 2 is column 6. A position outside either one gives no value instead
            // of an error.
            int i = columnaSubTotal_ + k;
            if (!columnasSubTotal_.empty()) i = k < int(columnasSubTotal_.size()) ? columnasSubTotal_[std::size_t(k)] : -1;
            if (i < 0 || i >= rsSubTotal_->Fields().Count()) return std::nullopt;
            const Variant v = (*rsSubTotal_)[i].Value();
            if (v.isNull()) return std::nullopt;
            // A number's text carries the regional decimal comma: read numbers as numbers.
            if (v.type() == VarType::String) return v.toText().toDouble();
            try {
                return v.cDbl();
            } catch (const VbError&) {
                return std::nullopt;
            }
        };
    const QList<CajaSubTotal> cajas = CalcularSubTotales(filas, columna, rejilla02_, rejilla01_);
    for (int k = 1; k <= cajas.size(); ++k) {
        // k counts from 1 and the boxes from 0, so Item(k - 2) is the box above. It always exists,
        // because an empty set of boxes has already returned. The extra box is placed right under
        // it and stays loaded for later records.
        if (campoSubT_->Count() < k) {
            dataforms::ControlCampo* previa = campoSubT_->Item(k - 2);
            dataforms::ControlCampo* nueva = campoSubT_->Load(k - 1);
            nueva->setTop(previa->Top() + previa->Height());
            nueva->setLeft(previa->Left());
        }
        dataforms::ControlCampo* c = campoSubT_->Item(k - 1);
        if (k > 1) c->setLeft(campoSubT_->Item(k - 2)->Left());
        const CajaSubTotal& s = cajas[k - 1];
        c->setVisible(true);
        // Each setter lays the box out again: a box keeps the shape it was given until it changes
        // (only this routine shapes the total boxes).
        const QString forma = QStringList{s.Titulo, s.Formato, QString::number(s.AnchoTit), QString::number(s.AnchoTxt)}.join(u'\x1f');
        if (c->property("telvarFormaSubTotal").toString() != forma) {
            c->setTipoDatos(Variant(QStringLiteral("NUMERO")));
            c->setAnchoTit(Variant(s.AnchoTit));
            c->setAnchoTxt(Variant(s.AnchoTxt));
            c->setEstilo(Variant(QStringLiteral("SubTotal")));
            c->setFormatoCampo(s.Formato);
            c->setTitulo(s.Titulo);
            c->setProperty("telvarFormaSubTotal", forma);
            c->setTexto(Variant(s.valor));
        } else if (const Variant valor(s.valor); !(c->Texto() == valor)) {
            // The same number in the same shape shows the same text: set only a changed one.
            c->setTexto(valor);
        }
    }
    // An amount shows whole, in the boxes' wide face too: the boxes grow together to the
    // widest text, so that they stay one column.
    int ancho = 0;
    // Two passes are needed: the common width is known only after the widest text of all has been
    // measured. A box lacking pixels counts as its width plus what it lacks, one with room to
    // spare as it is. The second pass then touches only the narrower boxes.
    for (int k = 1; k <= cajas.size(); ++k) {
        dataforms::ControlCampo* c = campoSubT_->Item(k - 1);
        const QLineEdit* caja = c->CajaTexto();
        if (!caja) continue;
        const int falta = AnchoTexto(caja->font(), caja->text()) + 12 - caja->width();
        ancho = std::max(ancho, c->AnchoTxt() + (falta > 0 ? TsrTwips::toTwips(falta) : 0));
    }
    for (int k = 1; k <= cajas.size(); ++k) {
        dataforms::ControlCampo* c = campoSubT_->Item(k - 1);
        if (c->AnchoTxt() >= ancho) continue;
        c->setAnchoTxt(Variant(ancho));
        c->setEstilo(Variant(QStringLiteral("SubTotal")));  // its frame takes the new width
    }
    return true;
}

// --- saving ---

bool BotonesStandard::RevisarCodigoProducto() {
    // Settles the product code before a save and returns false when the save has to stop. A form
    // without an IdProd field, or without a control for it, passes at once.
    appdef::cSeccion& m = FrmCfg->SeccionM();
    appdef::cCampoPtr f;
    if (!m.Campos().ExisteCmp(QStringLiteral("IdProd"), &f) || !f) return true;
    dataforms::ControlCampo* c = Prin(f->Index);
    if (!c) return true;
    if (f->FormaGenerar.toUpper() == u"CODPROD") {
        QList<CampoCodigo> campos;
        for (dataforms::ControlCampo* k : Prin()) campos << CampoCodigo{k->Texto().toText(), k->Descripcion()};
        const QString texto = c->Texto().toText();
        const QString g = GeneralPRG::GenerarCodigoProducto(campos, texto);
        // With neither a typed nor a generated code there is nothing to save under, and the focus
        // goes to the first field. If only the box is empty, the generated code is taken without
        // asking.
        if (g.isEmpty() && texto.isEmpty()) {
            Ask::msgBox(QStringLiteral("El campo Codigo no puede quedar vacio"));
            if (Prin(0)) Prin(0)->SetFocus();
            return false;
        }
        if (!g.isEmpty() && texto.isEmpty()) {
            c->setTexto(Variant(g));
        } else if (!g.isEmpty() && esNuevo_) {
            if (Ask::msgBox(QStringLiteral("Parece que usted Digito el Codigo << ") + texto.toUpper()
                                + QStringLiteral(" >>  El Sistema ha Generado el Codigo el Codigo: ") + g
                                + QStringLiteral("\r\n¿Desea utilizar el Codigo que Usted Digitó?"),
                            vbYesNo, QStringLiteral("Generador de codigos")) == vbNo)
                c->setTexto(Variant(g));
        } else if (!g.isEmpty()) {
            if (g.compare(texto, Qt::CaseInsensitive) == 0) c->setTexto(Variant(g.toUpper()));
            else if (Ask::msgBox(QStringLiteral("Los cambios Actuales sugieren cambiar el Codigo Existente ") + texto.toUpper()
                                     + QStringLiteral(" por este Nuevo Codigo: ") + g
                                     + QStringLiteral("\r\nNo se recomienda cambiar este código si ya tiene el Articulo etiquetado"
                                                      "\r\n¿Desea Conservar el Codigo Anterior?"),
                                 vbYesNo, QStringLiteral("Generador de codigos")) == vbNo)
                c->setTexto(Variant(g));
        }
    }
    // The length is checked for every way of generating the code, after any change made above. A
    // field without width cannot be seen, so the focus goes to the form's first field instead.
    if (f->LargoMin > c->Texto().toText().size()) {
        Ask::msgBox(QStringLiteral("El campo ") + f->Nombre + QStringLiteral(" Requiere mínimo ") + QString::number(f->LargoMin)
                        + QStringLiteral(" caracteres"),
                    vbInformation);
        if (f->AnchoCampo > 0) c->SetFocus();
        else if (Prin(PrimerEnfoque)) Prin(PrimerEnfoque)->SetFocus();
        return false;
    }
    return true;
}

// Reads which column of which table each field is saved to. A database definition has it in
// dat_guardar; any other carries it in a recordset, walked through a clone so that the original's
// position is not disturbed. An empty list means that there is no definition, and GuardarRegistro
// refuses to save with it.
QList<FilaMapa> BotonesStandard::MapaGuardar() {
    QList<FilaMapa> mapa;
    ado::RecordsetPtr rs;
    if (FrmCfg->Origen == appdef::CfgBD) {
        sqlAux_ = QStringLiteral("SELECT * FROM dat_guardar WHERE IdForm = ") + ado::sqlLiteral(Formulario)
                  + QStringLiteral(" Order By IndexC");
        rs = ed_ ? ed_->OpenRS(sqlAux_, ado::adLockPessimistic, ado::adOpenDynamic, false, true) : nullptr;
    } else if (const auto& g = FrmCfg->SeccionM().Campos().rsg(); g && g->State() == ado::adStateOpen) {
        rs = g->Clone();
    }
    if (!rs || rs->RecordCount() <= 0) return mapa;
    rs->MoveFirst();
    while (!rs->isEOF()) {
        mapa << FilaMapa{(*rs)["IndexC"].Value().toText().toInt(), (*rs)["Tabla"].Value().toText(),
                         (*rs)["Campo"].Value().toText(), (*rs)["NomCampo"].Value().toText(),
                         (*rs)["Origen"].Value().toText(), (*rs)["Tipo"].Value().toText()};
        rs->MoveNext();
    }
    return mapa;
}

bool BotonesStandard::GuardarRegistro() {
    // While the grid is visible the edit takes place there, so the grid saves its own row and
    // nothing below applies.
    if (rejilla01_ && rejilla01_->Visible()) return rejilla01_->Guardar();
    appdef::cSeccion& m = FrmCfg->SeccionM();
    sepLlavePri_ = m.SepLlave;
    if (!esNuevo_ && !esEditado_) return false;
    // Without a save map nothing would be written: that is a missing definition, never a save.
    // Said before a new document is drawn, which would be left without its header.
    const QList<FilaMapa> mapa = MapaGuardar();
    const QString ventana = TituloForm.isEmpty() ? (FrmCfg->Titulo.isEmpty() ? Formulario : FrmCfg->Titulo) : TituloForm;
    if (mapa.isEmpty()) {
        const QString definicion = FrmCfg->Origen == appdef::CfgBD
                                       ? QStringLiteral("la definición de guardado (dat_guardar) del formulario ") + Formulario
                                       : QStringLiteral("la definición de guardado de los campos del formulario ") + Formulario;
        Ask::msgBox(ScriptGuardar::SinDefinicion(ventana, definicion), vbExclamation);
        return false;
    }
    // The host may refuse the insertion before any statement is built or number is drawn.
    if (esNuevo_) {
        bool ok = true;
        emit AntesDeInsertar(ok);
        if (!ok) return false;
    }
    Campos01 = m.CamposPtr();
    if (!RevisarCodigoProducto()) return false;

    // These definitions are local and ScriptGuardar is given pointers into them through the field
    // callback. They live until this routine ends, and nothing is added to the map after it is
    // filled, so the pointers stay valid while the script is built.
    QMap<int, CampoGuardar> defs;
    for (const auto& c : m.Campos()) defs[c->Index] = CampoGuardar{c->Nombre, c->Tipo(), c->ValorPred, c->FormaGenerar, c->Titulo};
    ScriptGuardar a;
    a.esNuevo = esNuevo_;
    a.consecutivoManual = ConsecutivoManual;
    a.sepLlave = sepLlavePri_;
    a.Pto = Pto;
    a.mes = Sesion().mesACT.isEmpty() ? MES : Sesion().mesACT;
    a.periodo = Sesion().periodo;
    a.prefijo = Sesion().prefijo;
    a.sucursal = Sesion().sucursal;
    a.fechaProg = Sesion().fechaProg != 0 ? Sesion().fechaProg : FecPrg;
    a.IdRS = IdRS.toText();
    a.IdRSold = IdRSold.toText();
    a.LlaveWhere = LlaveWhere;
    // The index comes from the save map, which may name a field that has no control. Null is
    // returned then, and the callbacks below answer with an empty text or false.
    auto campo = [this](int i) -> dataforms::ControlCampo* { return i >= 0 && i < CantPrin() ? Prin(i) : nullptr; };
    a.fuente.texto = [campo](int i) { auto* c = campo(i); return c ? c->Texto().toText() : QString(); };
    // Set only when the host works with plain text boxes; otherwise the callback stays empty.
    if (!textB_.isEmpty())
        a.fuente.textoIndex = [this](int i) { return i >= 0 && i < textB_.size() ? textB_[i]->text() : QString(); };
    a.fuente.valorAnterior = [campo](int i) { auto* c = campo(i); return c ? c->ValorAnterior() : QString(); };
    a.fuente.tecleado = [campo](int i) { auto* c = campo(i); return c && c->ValorTecleado(); };
    a.fuente.columna = [this](int i) -> std::optional<QString> {
        if (!rs1_ || rs1_->isBOF() || rs1_->isEOF() || i < 0 || i >= rs1_->Fields().Count()) return std::nullopt;
        const Variant v = (*rs1_)[i].Value();
        if (v.isNull()) return std::nullopt;
        return v.toText();
    };
    a.fuente.consecutivo = [this](const QString& t) -> long long { return ed_ ? ed_->TablaConsec(t) : 0; };
    a.fuente.campo = [&defs](int i) -> const CampoGuardar* { return defs.contains(i) ? &defs[i] : nullptr; };

    scripts::cScriptSQL script;
    // At least one pass is made, even if no table is counted. Tables are numbered from 1 in
    // ArmarSentenciaTabla.
    const int n = std::max<int>(1, int(ScriptGuardar::Tablas(mapa).size()));
    for (int k = 1; k <= n; ++k) {
        auto s = std::make_shared<scripts::cSentencia>();
        const auto texto = a.ArmarSentenciaTabla(k, mapa, *s);
        // No result is an error and stops the save before anything has been written, since the
        // statements are only being collected. A text under four characters is no statement and is
        // left out without complaint.
        if (!texto) {
            Ask::msgBox(a.error, vbInformation);
            return false;
        }
        Sesion().ultimoSQL = *texto;
        if (Depurando() && !texto->isEmpty()) DlgPersonal::MostrarTexto(*texto);
        if (texto->size() >= 4) {
            s->Sentencia = *texto;
            script.AddItem(s);
        }
    }
    // Building the statements may have given the record its key. It is taken back here because
    // ReleerGuardado uses IdRS to find the record that was saved.
    IdRS = Variant(a.IdRS);
    LlaveWhere = a.LlaveWhere;
    // Only the host runs the script: with no one to run it nothing is written.
    if (script.Count() > 0 && !isSignalConnected(QMetaMethod::fromSignal(&BotonesStandard::Guardando))) {
        Ask::msgBox(ScriptGuardar::SinDefinicion(ventana, QStringLiteral("quien ejecute el guardado del formulario ") + Formulario),
                    vbExclamation);
        return false;
    }
    bool cancel = false;
    if (script.Count() > 0) {
        const QString tabla = m.TablaPri.toLower().trimmed();
        if (tabla == u"transacciones" || tabla == u"documentosentrada" || tabla == u"documentossalida") {
            appdef::cCampoPtr c;
            if (esNuevo_) {
                int j = 0;
                QString numero = Numero;
                // If the form has both fields the second wins, as its turn comes last: NumeroComp
                // sets the number and the field position over NumeroDoc. That position travels
                // with the statement as its NUMERO parameter.
                for (const char* nombre : {"NumeroDoc", "NumeroComp"})
                    if (m.Campos().ExisteCmp(QString::fromUtf8(nombre), &c) && c) {
                        auto* control = campo(c->Index);
                        numero = control ? control->Texto().toText() : QString();
                        j = c->IndexCmp();
                    }
                Numero = numero;
                const QString texto = SentenciaDocumentoNuevo(TD, numero, ID);
                if (!texto.isEmpty()) {
                    auto s = std::make_shared<scripts::cSentencia>();
                    s->Sentencia = texto;
                    s->setParametros(QStringLiteral("NUMERO| ") + QString::number(j));
                    script.AddItem(s);
                }
            } else {
                // The field that holds the document's identity has a different name in each of the
                // three tables.
                const QString nombre = tabla == u"documentosentrada"   ? QStringLiteral("IdDocEnt")
                                       : tabla == u"documentossalida" ? QStringLiteral("IdDocSal")
                                                                       : QStringLiteral("Documento");
                if (m.Campos().ExisteCmp(nombre, &c) && c)
                    if (auto* control = campo(c->Index)) ID = control->Texto().toText();
                auto s = std::make_shared<scripts::cSentencia>();
                s->Sentencia = SentenciaDocumentoEditado(TD, Numero, ID, Sesion().usuario);
                script.AddItem(s);
            }
        }
        // The signal passes these by reference, so whoever runs the script can cancel the save or
        // change the new-record flag. The flag is taken back even when the save is cancelled.
        bool nuevo = esNuevo_;
        dbaccess::TsrFuente* fntd = nullptr;
        int puesto = -1;
        bool generando = false;
        emit Guardando(script, nuevo, cancel, fntd, puesto, generando);
        esNuevo_ = nuevo;
    }
    if (cancel) return false;
    // The record is no longer new from here. The flag has to fall before the reading and the
    // display, because EnlazarDetalle would otherwise still compose the detail of a new record.
    esNuevo_ = false;
    if (!ReleerGuardado()) return false;
    Mostrar();
    IdRSold = IdRS;
    return true;
}

bool BotonesStandard::ReleerGuardado() {
    appdef::cSeccion& m = FrmCfg->SeccionM();
    const QString llave = m.LlaveUnica;
    // The separator decides the form of the criterion: without one the key is a number and is
    // written bare, as in "Id = 25", and with one it is quoted as text.
    const QString criterio = llave + QStringLiteral(" = ")
                             + (sepLlavePri_.isEmpty() ? IdRS.toText() : ado::criterionText(IdRS.toText()));
    const int modo = FrmCfg->ModoApertura;
    if (modo == appdef::AperturaADD || modo == appdef::AperturaEditar) {
        // Forms opened to add or edit hold just the record at hand, so the filter is moved to the
        // saved key first and the data is read again afterwards. A filter left from before could
        // hide the record just created.
        rs1_->setFilter(criterio);
        if (m.ModoRefresh.toUpper() == u"NORMAL") rs1_->Requery();
        else AbrirRS(m.ObjetoSQL, true);
        if (rs1_ && rs1_->RecordCount() > 0) rs1_->MoveFirst();
        return rs1_ != nullptr;
    }
    if (m.ModoRefresh.toUpper() == u"CARGAR") {
        AbrirRS(m.ObjetoSQL, true);
    } else {
        auto rs = ed_->OpenRS(rs1_->Source(), ado::adLockReadOnly, ado::adOpenStatic, false, true);
        if (!rs) {
            Ask::msgBox(QStringLiteral("Ocurrió un error mientras volvía al leer registros"));
            return false;
        }
        FijarRs1(rs);
    }
    if (rs1_ && rs1_->RecordCount() > 0) {
        rs1_->MoveFirst();
        try {
            rs1_->Find(criterio);
        } catch (const VbError&) {
        }
        // The saved record may not come back, for instance when the form's own query leaves it
        // out. The user is told, and the cursor goes to the last record so that there is one to
        // show.
        if (rs1_->isEOF()) {
            Ask::msgBox(QStringLiteral("No se pudo volver a leer el registro guardado"));
            rs1_->MoveLast();
        }
    }
    return rs1_ != nullptr;
}

// --- the command bar ---

bool BotonesStandard::Precheck(int Index, std::shared_ptr<scripts::cScriptSQL>& script) {
    // Decides whether a button may act and records the action in AccionReg, which names it in
    // error titles and is passed to the host by CambiarModo. The checks for edit and delete may
    // put statements in the script, which cmdBD_Click then hands on to the deletion.
    appdef::cSeccion& m = FrmCfg->SeccionM();
    // An installed hook takes the place of the database. Otherwise a failed read, a missing month
    // and the lack of a connection all end as N, which mesCerrado treats as a month that does not
    // exist, so doubt leads to a refusal.
    auto estado = [this](const QString& mes) -> QString {
        if (EstadoMesFn()) return EstadoMesFn()(mes);
        if (!ed_) return QStringLiteral("N");
        const QString e = ed_->ObtenerDato(QStringLiteral("meses"), QStringLiteral("IdMes"), mes, QStringLiteral("Estado"),
                                           QStringLiteral("'"), QStringLiteral("N"), QString());
        return e.toUpper() == u"ERROR" ? QStringLiteral("N") : e.toUpper();
    };
    auto mesCerrado = [&]() {
        // The session's current month goes before the form's own, the same choice GuardarRegistro
        // makes for the month it saves under.
        const QString e = estado(Sesion().mesACT.isEmpty() ? MES : Sesion().mesACT);
        if (e == u"C") {
            // What is refused, of what (a window without lines keeps records, not documents), and
            // the way that exists to a month that takes them.
            const QString que = m.TieneSub ? QStringLiteral("documentos") : QStringLiteral("registros");
            const QString accion = Index == 4   ? QStringLiteral("crear nuevos ") + que
                                   : Index == 5 ? QStringLiteral("modificar ") + que
                                                : QStringLiteral("eliminar ") + que;
            const QString camino = ed_ ? ed_->CaminoMesAbierto() : QString();
            Ask::msgBox(QStringLiteral("Este mes está cerrado, no es posible ") + accion + QStringLiteral(" con esta fecha") +
                        (camino.isEmpty() ? QString() : QStringLiteral(".\r\n") + camino));
            return true;
        }
        if (e == u"N") {
            Ask::msgBox(QStringLiteral("No se ha creado un Mes para la Fecha Actual, Consulte con el Administrador del Sistema"));
            return true;
        }
        return false;
    };
    switch (Index) {
    case 0: case 1: case 2: case 3: AccionReg = 1; return true;
    case 4:
        AccionReg = 2;
        if (!m.PermitirADD || mesCerrado()) return false;
        return SuperarDependencias(Index, script);
    case 5:
    case 8:
        AccionReg = Index == 5 ? 3 : 8;
        // Permission is looked at first, so a form that does not allow the action refuses without
        // querying the month or showing a message.
        if (!(Index == 5 ? m.PermitirEDIT : m.PermitirDELETE) || mesCerrado()) return false;
        if (anulado_) {
            Ask::msgBox(Index == 5 ? QStringLiteral("Este documento está anulado. No se puede modificar")
                                   : QStringLiteral("Este documento está anulado. No se puede eliminar"));
            return false;
        }
        return SuperarDependencias(Index, script);
    // The same button means two actions: cancelling is 6 for a new record and 7 for an edited one,
    // and saving is 4 or 5 in the same way.
    case 6: AccionReg = esNuevo_ ? 6 : 7; return true;
    case 7: AccionReg = esNuevo_ ? 4 : 5; return true;
    default: AccionReg = Index; return true;
    }
    return true;
}

void BotonesStandard::cmdBD_Click(int& Index) {
    if (!AbrioRS) {
        // Before the data is open only exit works, so a form that failed to load can still be
        // closed.
        if (Index != 13) return;
    } else if (Index == 13 && (esNuevo_ || esEditado_)) {
        // Exit during an edit turns into cancel. Index is a reference, so a caller that passed a
        // variable sees 6 afterwards and can tell that the form was not left.
        Index = 6;
    }
    // One script serves the whole click: the dependency check may add statements to it and
    // EliminarRegistro goes on with the same object.
    auto script = std::make_shared<scripts::cScriptSQL>();
    StepRunner run(Depurando());
    auto titulo = [&] { run.setTitle(QStringLiteral("Error Inesperado [Bt ") + TituloAccion() + u']'); };
    if (AbrioRS) {
        // A check that failed is never passed over: the action would run unchecked.
        bool sigue = false;
        const auto comprobar = [&] {
            try {
                sigue = Precheck(Index, script);
            } catch (...) {
                // The title is set at the moment of failure because Precheck itself decides
                // AccionReg; a title set earlier would name the action before this one.
                titulo();
                throw;
            }
        };
        if (!run.step(QStringLiteral("comprobar"), comprobar, StepRunner::Ignorable::No) || !sigue) return;
    } else {
        AccionReg = 13;
    }
    titulo();
    const bool hecho = run.step(QStringLiteral("boton"), [&] {
        switch (Index) {
        case 0: case 1: case 2: case 3: Mover(Index); break;
        case 4: Nuevo(); break;
        case 5: BotonEditar(); break;
        case 6: BotonCancelar(); break;
        case 7: BotonGuardar(); break;
        case 8: {
            bool ok = false;
            EliminarRegistro(false, ok, script);
            break;
        }
        case 9: AbrirBusqueda(); break;
        case 10: case 11: {
            // Button 10 gives destination 0, the preview, and button 11 gives 1, the printer.
            long destino = Index - 10;
            VerImprimir(destino);
            break;
        }
        case 12: CambiarVista(); break;
        case 13: BotonSalir(); break;
        default: break;
        }
    });
    // The action is forgotten once it has finished. After opening the search panel it stays, and
    // after a failure too, so what follows still knows what was being done.
    if (hecho && Index != 9) AccionReg = 0;
}

void BotonesStandard::Mover(int Index) {
    if (!rs1_ || rs1_->RecordCount() <= 0) return;
    // When the cursor is before the first or after the last record, the click only brings it back
    // to a record; the next click moves normally.
    if (rs1_->isBOF()) {
        rs1_->MoveFirst();
        return;
    }
    if (rs1_->isEOF()) {
        rs1_->MoveLast();
        return;
    }
    const long long pos = rs1_->AbsolutePosition();
    const long long n = rs1_->RecordCount();
    bool movio = false;
    // Going to the first record works from the first record too, which shows it again, while the
    // other three do nothing at their edge. With 5 records at position 5, next and last fail pos <
    // n and nothing is redrawn.
    if (Index == 0 && pos >= 1) { rs1_->MoveFirst(); movio = true; }
    else if (Index == 1 && pos > 1) { rs1_->MovePrevious(); movio = true; }
    else if (Index == 2 && pos < n) { rs1_->MoveNext(); movio = true; }
    else if (Index == 3 && pos < n) { rs1_->MoveLast(); movio = true; }
    if (!movio) return;
    Mostrar();
    emit SeMovio();
}

// A server date other than the working date needs the special permission `codigo`.
bool BotonesStandard::PermisoFechaServidor(const QString& codigo) {
    // FecPrg counts days from 30 December 1899, so a 2 stands for the first day of 1900. If there
    // is no connection, no valid server date or no working date, there is nothing to compare and
    // the action is allowed; it is allowed too when both dates agree.
    if (!ed_ || !ed_->FechaServer().isValid() || FecPrg == 0
        || ed_->FechaServer() == QDate(1899, 12, 30).addDays(qint64(FecPrg)))
        return true;
    QString accion, mensaje, usuario;
    return GeneralPRG::Autorizar(codigo, FrmCfg->Titulo, 5, QString(), accion, mensaje, QStringLiteral("BD"), usuario);
}

void BotonesStandard::Nuevo() {
    // EsNuevoM is raised for a new record and for an edit, so a second call during either one does
    // nothing.
    if (EsNuevoM) return;
    if (!PermisoFechaServidor(QStringLiteral("12_013"))) return;
    // The flags go up before the signal, so that the host's handlers already see a new record; if
    // the host refuses, both are taken back and the form is as it was.
    EsNuevoM = true;
    esNuevo_ = true;
    bool ok = true;
    QString valor1;
    emit NuevoRegistro(ok, valor1);
    if (!ok) {
        EsNuevoM = false;
        esNuevo_ = false;
        return;
    }
    if (CantPrin() > 0) {
        Espera espera;
        // Remembers the number given to the PREFIJOORDEN field so that a NUEVOIT field after it
        // shows the same one instead of drawing another. With prefix A and number 15 the first
        // shows "A-15" and the second "15". It depends on the order of the fields: a NUEVOIT field
        // placed earlier asks for its own.
        std::optional<long long> sacado;
        const QString tabla = FrmCfg->SeccionM().TablaPri;
        for (dataforms::ControlCampo* c : Prin()) {
            c->setDescrip(QString());
            appdef::cCampo* def = Definicion(c);
            const QString forma = c->FormaGenerar.toUpper();
            if (forma == u"RECORDAR" && def) {
                def->setValorActual(def->ValorRecordar);
                c->setTexto(def->ValorRecordar);
            } else if (forma == u"PREFIJOORDEN") {
                const long long n = ed_ ? ed_->TablaConsec(tabla) : 0;
                const QString prefijo = Sesion().prefijo;
                c->setTexto(Variant(prefijo.isEmpty() ? QString::number(n) : prefijo + u'-' + QString::number(n)));
                sacado = n;
            } else if (forma == u"NUEVOIT") {
                c->setTexto(Variant(QString::number(sacado ? *sacado : (ed_ ? ed_->TablaConsec(tabla) : 0))));
            } else if (forma == u"NUEVOCONSEC") {
                c->setTexto(Variant(QStringLiteral("0000000000")));
            } else if (forma != u"VENDEDOR") {
                const QString pred = c->ValorPred.toText();
                c->setTexto(Variant(pred.toUpper() == u"NULL" ? QString() : pred));
            }
        }
    }
    // The totals shown are the new record's, not those of the record shown before it.
    if (campoSubT_)
        for (int k = 0; k < campoSubT_->Count(); ++k) campoSubT_->Item(k)->setTexto(Variant(0));
    // Bound while esNuevo_ is set, so the grid changes from the lines of the last record to the
    // detail of a new one before editing starts.
    Enlazar();
    ModoBotones(QStringLiteral("EDICION"));
    // The first field is entered once the record is being edited: what it does on entering (a
    // "GENERAR" field's value) happens as for any field entered.
    if (CantPrin() > 0 && PrimerEnfoque >= 0 && PrimerEnfoque < CantPrin()) Prin(PrimerEnfoque)->SetFocus();
}

void BotonesStandard::BotonEditar() {
    if (!rs1_ || rs1_->isBOF() || rs1_->isEOF()) return;
    if (!PermisoFechaServidor(QStringLiteral("12_014"))) return;
    // A null key is what MostrarRegistro leaves when the record's key could not be read, and
    // without it the save could not say which row to update.
    if (IdRS.isNull()) {
        Ask::msgBox(QStringLiteral("No es posible Editar en este momento"), vbInformation);
        return;
    }
    // An approved record cannot be edited. The check uses the parent key field if the form has one
    // and the unique key if not, the same choice EliminarPasos makes.
    if (ed_ && EstadoRegistro(*ed_, QStringLiteral("APROBADO"), FrmCfg->SeccionM().TablaPri,
                              CampoPri.isEmpty() ? FrmCfg->SeccionM().LlaveUnica : CampoPri, IdRS.toText(),
                              codigoBloqueo_)
        && codigoBloqueo_ == u"0002") {
        Ask::msgBox(QStringLiteral("Este Documento Ya Fue APROBADO no se puede Modoficar"), vbInformation);
        return;
    }
    Editar();
    if (rejilla01_) {
        rejilla01_->EntornoDatos = ed_;
        rejilla01_->FrmCfg = FrmCfg;
        rejilla01_->SecCfg = &FrmCfg->SeccionM();
        rejilla01_->cmps = FrmCfg->SeccionM().CamposPtr();
        // With the grid on view the edit happens in it, and the field controls behind it must not
        // take the focus.
        if (rejilla01_->Visible()) return;
    }
    if (PrimerEnfoque >= 0 && PrimerEnfoque < CantPrin()) Prin(PrimerEnfoque)->SetFocus();
}

void BotonesStandard::EditarRegistroActual() {
    if (!rs1_ || rs1_->isBOF() || rs1_->isEOF()) return;
    // The key before the edit is kept apart from IdRS, because the key may itself be a field that
    // the user changes. ScriptGuardar receives both.
    IdRSold = (*rs1_)[idxLlavePri_].Value();
    const QString llave = FrmCfg->SeccionM().LlaveUnica;
    if (!TsrAdoBL::ExisteCampoRS(rs1_, llave)) {
        Ask::msgBox(QStringLiteral("La llave definida para este formulario está errada"));
        return;
    }
    IdRS = (*rs1_)[llave].Value();
    bool ok = true;
    emit EditarRegistro(ok);
    if (!ok) return;
    EsNuevoM = true;
    esEditado_ = true;
    ModoBotones(QStringLiteral("EDICION"));
}

void BotonesStandard::BotonCancelar() {
    // The flags are cleared before the record is shown again: with esNuevo_ still set,
    // EnlazarDetalle would compose an empty new detail in place of the record's lines.
    EsNuevoM = esNuevo_ = esEditado_ = false;
    // The boxes are emptied first, so what was typed does not stay behind in a field that
    // MostrarRegistro skips because its column does not match.
    for (dataforms::ControlCampo* c : Prin()) c->setTexto(Variant(QString()));
    {
        Espera espera;
        Mostrar();
        Enlazar();
    }
    emit DespuesDeCancelar();
    ModoBotones(QStringLiteral("NAVEGACION"));
}

void BotonesStandard::BotonGuardar() {
    // A visible field waiting for validation stops the save and takes the focus. A hidden one
    // cannot be corrected by the user, so it is only noted in the status line and the loop goes on
    // to the next field.
    for (dataforms::ControlCampo* c : Prin()) {
        if (!c->ValidacionPendiente) continue;
        Ask::msgBox(QStringLiteral("Hay un dato sin Validar"));
        if (!c->isHidden()) {
            c->SetFocus();
            return;
        }
        GeneralPRG::AvisoEstado(QStringLiteral("El campo << ") + c->NombreCampo
                                  + QStringLiteral(" >> Esta oculto pero requiere un valor. Consulte a Soporte Técnico"));
    }
    bool cancel = false;
    emit AntesDeGuardar(cancel);
    if (cancel) return;
    if (!Guardar()) return;
    // Reached only after a save that succeeded. A refusal or failure above returns with the flags
    // and buttons still in edit mode, so nothing typed is lost.
    EsNuevoM = esNuevo_ = esEditado_ = false;
    Enlazar();
    emit DespuesDeGuardar();
    // The host may be closing the form, or the reading after the save may have failed; in either
    // case the buttons are left as they are.
    if (estaSaliendo_) return;
    ModoBotones(QStringLiteral("NAVEGACION"));
}

void BotonesStandard::CambiarVista() {
    if (modoVista_ == 1) {
        // Only a form without a detail and with a main grid can change to the grid. For any other
        // the mode stays 1, so the button leaves the form view in place and just repeats the
        // subtotal signal.
        if (!TieneSub && rejilla01_) {
            modoVista_ = 2;
            rejilla01_->EntornoDatos = ed_;
            rejilla01_->CN = connect_;
            rejilla01_->setVisible(true);
            rejilla01_->Formulario = Formulario;
            rejilla01_->FrmCfg = FrmCfg;
            rejilla01_->SecCfg = &FrmCfg->SeccionM();
            rejilla01_->cmps = FrmCfg->SeccionM().CamposPtr();
            ActualizarRejilla();
            if (marcoPrim_) marcoPrim_->hide();
        }
    } else {
        modoVista_ = 1;
        if (rejilla01_) rejilla01_->setVisible(false);
        if (marcoPrim_) marcoPrim_->show();
    }
    int seccion = TieneSub ? 2 : 1;
    emit ActSubtotales(seccion);
    // The icon shows the view the button leads to, not the present one.
    cmdBD_[12]->setIcon(style()->standardIcon(modoVista_ == 1 ? QStyle::SP_FileDialogListView
                                                              : QStyle::SP_FileDialogDetailedView));
}

void BotonesStandard::BotonSalir() {
    estaSaliendo_ = false;
    // The host answers through the reference: leaving it false means that the form stays open, and
    // the application's list is then not touched.
    emit Salida(estaSaliendo_);
    if (estaSaliendo_ && Depurando() && Sesion().objAplicacion) {
        try {
            Sesion().objAplicacion->RemoveForm(Formulario);
        } catch (const VbError&) {
        }
    }
}

void BotonesStandard::AplicarModo(QString Modo) {
    Modo = Modo.toUpper();
    // Any mode other than NAVEGACION counts as editing. The text is put in upper case first, so
    // the caller's spelling does not matter.
    const bool nav = Modo == u"NAVEGACION";
    if (!textB_.isEmpty()) {
        for (QLineEdit* t : textB_) t->setReadOnly(nav);
    } else {
        for (dataforms::ControlCampo* c : Prin()) {
            // Label-style fields stay locked during an edit too, as they only display.
            c->setLocked(nav || c->Estilo().toText().toUpper() == u"ETIQUETA");
            c->NuevoEditado = !nav;
        }
    }
    if (rejilla01_) rejilla01_->ModoBt(!nav);
    if (rejilla02_) {
        rejilla02_->PrincipalModEdit = !nav;
        rejilla02_->ModoBt(!nav);
    }
    // The two modes are exact opposites: navigation enables every button except cancel and save,
    // and editing enables only those two.
    for (int i = 0; i < 14; ++i) cmdBD_[i]->setEnabled(i == 6 || i == 7 ? !nav : nav);
    long accion = AccionReg;
    emit CambiarModo(Modo, accion);
    // These have to come after the loop and the signal, because the loop enables the three buttons
    // with no regard for permissions.
    if (!SePuedeInsertar) cmdBD_[4]->setEnabled(false);
    if (!SePuedeActualizar) cmdBD_[5]->setEnabled(false);
    if (!SePuedeEliminar) cmdBD_[8]->setEnabled(false);
}

void BotonesStandard::CargarRejilla() {
    if (!rejilla01_) return;
    // The permissions and the environment are set before Cargar so that the grid has them when it
    // takes the records.
    rejilla01_->SePuedeInsertar = SePuedeInsertar;
    rejilla01_->SePuedeActualizar = SePuedeActualizar;
    rejilla01_->SePuedeEliminar = SePuedeEliminar;
    rejilla01_->EsPrincipal = true;
    rejilla01_->EntornoDatos = ed_;
    rejilla01_->Cargar(rs1_, QVariant(), {});
}

bool BotonesStandard::SuperarDependencias(int Index, std::shared_ptr<scripts::cScriptSQL>& xscr) {
    const QString tabla = TablaPri();
    QString descripcion;
    // The month's dependencies can block a new record, an edit or a delete alike, so they are
    // looked at before the rules on the record itself. The blocking code stays in codigoBloqueo_.
    if (ed_ && ed_->DependenciaMes(tabla, Sesion().mesACT.isEmpty() ? MES : Sesion().mesACT, codigoBloqueo_, &descripcion)) {
        Ask::msgBox(QStringLiteral("Codigo de Bloqueo ") + codigoBloqueo_ + QStringLiteral(": ") + descripcion, vbInformation,
                    QStringLiteral("Control de Dependencias"));
        return false;
    }
    if (Index != 5 && Index != 8) return true;
    // Tables for which no dependency view is known have nothing to check; transacciones goes on to
    // the rules even without one. When there are rules to check and no connection to check them
    // with, the action is refused.
    if (ReglasDependencias::VistaDe(tabla, QString()).isEmpty() && tabla.toLower() != u"transacciones") return true;
    if (!ed_) return false;
    ReglasDependencias reglas(*ed_, Index, tabla, IdRS.toText(), rs1_);
    return reglas.Superar(xscr);
}

void BotonesStandard::EliminarRegistro(bool ModoSilencioso, bool& EliminadoOk, std::shared_ptr<scripts::cScriptSQL>& xscr) {
    if (!rs1_ || rs1_->RecordCount() <= 0) return;
    // The position is noted before the record goes, since the data read afterwards starts over.
    const long long p = rs1_->AbsolutePosition();
    IdRS = (*rs1_)[LLavePri].Value();
    EliminadoOk = ProcesarEliminacion(ModoSilencioso, xscr);
    if (!EliminadoOk) {
        GeneralPRG::AvisoEstado(QStringLiteral("El registro no se Eliminó"));
        return;
    }
    appdef::cSeccion& m = FrmCfg->SeccionM();
    if (m.ModoRefresh.toUpper() == u"NORMAL") {
        if (auto rs = ed_->OpenRS(rs1_->Source(), ado::adLockReadOnly, ado::adOpenStatic, false, true)) FijarRs1(rs);
    } else {
        AbrirRS(m.ObjetoSQL, true);
    }
    const long long n = rs1_->RecordCount();
    // The position now belongs to the record that followed the deleted one. Deleting the 3rd of 5
    // leaves 4, and 3 < 4 shows the old fourth. Deleting the 5th leaves 4, and 5 is past the end,
    // so the new last one is shown. With none left nothing is positioned.
    if (p < n) rs1_->setAbsolutePosition(p);
    else if (n > 0) rs1_->setAbsolutePosition(n);
    Mostrar();
    emit DespuesDeEliminar();
    emit SeMovio();
}

bool BotonesStandard::EliminarPasos(bool ModoSilencioso, std::shared_ptr<scripts::cScriptSQL>& xscr) {
    appdef::cSeccion& m = FrmCfg->SeccionM();
    const QString llave = IdRS.toText();
    // Silent mode skips the synchronised and approved checks along with the question, so a caller
    // that asks for it takes those decisions on itself.
    if (!ModoSilencioso) {
        QString codigo;
        const QString resto = QStringLiteral("En este momento no esta permitida su Eliminacion. \n\n"
                                             "Para soliitar su Eliminacion presione CTRL + F5 despues de Aceptar");
        if (EstadoRegistro(*ed_, QStringLiteral("SINCRO"), m.TablaPri, m.Llave1, llave, codigo) && codigo == u"0001") {
            Ask::msgBox(QStringLiteral("Este Registro ya fue sincronizado con otra Base de Datos \n") + resto, vbInformation,
                        QStringLiteral("Acceso denegado"));
            return false;
        }
        const QString campoAprobado = CampoPri.isEmpty() ? m.LlaveUnica : CampoPri;
        if (EstadoRegistro(*ed_, QStringLiteral("APROBADO"), m.TablaPri, campoAprobado, llave, codigo) && codigo == u"0002") {
            Ask::msgBox(QStringLiteral("Este Registro ya fue APROBADO \n") + resto, vbInformation,
                        QStringLiteral("Acceso denegado"));
            return false;
        }
        // The second button, No, is the default, so pressing Enter without reading does not delete
        // anything.
        if (Ask::msgBox(QStringLiteral("Esta seguro que desea eliminar el Registro Altual y Todos Los Registros Relacionados"),
                        vbYesNo | vbDefaultButton2, QStringLiteral("ADVERTENCIA....")) != vbYes)
            return false;
    }
    // The script normally arrives from the dependency check, perhaps with statements in it, and
    // the deletion's own are added behind them. A caller that passes none gets a new script.
    if (!xscr) {
        xscr = std::make_shared<scripts::cScriptSQL>();
        if (Depurando()) Ask::msgBox(QStringLiteral("No se recibió el Script de eliminaciónConsulte a Soporte Tecnico"));
    }
    DatosEliminacion d;
    d.conDetalle = TieneSub && cr2_ && cr2_->RecordCount() > 0;
    d.tablaDetalle = FrmCfg->SeccionD().TablaPri;
    d.campoSec = CampoSec;
    d.tablaPri = m.TablaPri;
    d.llaveUnica = m.LlaveUnica;
    d.sepLlave = m.SepLlave;
    d.llave = llave;
    d.td = TD;
    d.numero = Numero;
    d.usuario = Sesion().usuario;
    const QString campoDoc = CampoDocumento(m.TablaPri);
    appdef::cCampoPtr c;
    // In the tables that have a document field, the document is also marked with its number, type
    // and user, and its identity is read from the control on screen.
    if (!campoDoc.isEmpty() && m.Campos().ExisteCmp(campoDoc, &c) && c) {
        if (c->Index >= 0 && c->Index < CantPrin()) ID = Prin(c->Index)->Texto().toText();
        d.id = ID;
        d.marcarDocumento = true;
    }
    QString error;
    const auto sentencias = SentenciasEliminacion(d, &error);
    if (!sentencias) {
        Ask::msgBox(error, vbInformation);
        return false;
    }
    for (const QString& texto : *sentencias) {
        auto s = std::make_shared<scripts::cSentencia>();
        s->Sentencia = texto;
        xscr->AddItem(s);
    }
    // Everything gathered, the dependency statements included, runs as one transaction, so a
    // failure midway does not leave a record without its lines or the other way round.
    return EjecutarEnTransaccion(*ed_, *xscr);
}

void BotonesStandard::VerImprimir(long& Destino, const ado::RecordsetPtr& RS1, const ado::RecordsetPtr& RS2,
                                  const QString& TituloRpt) {
    Q_UNUSED(RS2);
    // An installed routine receives the destination by reference together with the form itself,
    // and fetches what it needs from there.
    if (ImpresionFn()) {
        ImpresionFn()(*this, Destino, RS1, TituloRpt);
        return;
    }
    Ask::msgBox(QStringLiteral("La impresion de formularios aun no esta disponible"), vbInformation);
}

void BotonesStandard::cmdBus_Click() {
    EstaBuscando = false;
    frame1_->raise();
    frame2_->lower();
    frame1_->show();
    frame2_->hide();
}

void BotonesStandard::BuscarRegistro(const QString& Criterio, int Direccion, const QString& OrigenLlamada) {
    const bool interno = OrigenLlamada.toUpper() == u"INTERNO";
    if (!rs1_) return;
    Espera espera;
    // Noted before the data is read again, because the new set opens at its own position. A cursor
    // outside the records counts as 0, which volver takes as no place to return to.
    long long posicion = rs1_->isBOF() || rs1_->isEOF() ? 0 : rs1_->AbsolutePosition();
    if (FrmCfg->SeccionM().ModoRefresh.toUpper() == u"NORMAL") {
        auto rs = ed_->OpenRS(rs1_->Source(), ado::adLockReadOnly, ado::adOpenStatic, false, true);
        if (!rs) {
            Ask::msgBox(QStringLiteral("Pacere que ha perdido conexión con el Servidor, Cierre la Sesion y veulva a entrar. \n"
                                       "Si el problema persiste Consulte a Soporte Tecnico"));
            return;
        }
        FijarRs1(rs);
    }
    // Used twice: after the reading, so that next and previous start from the record on view, and
    // after a failed search, which leaves the cursor past the end. The count is checked because
    // the new reading may hold fewer records.
    auto volver = [&] {
        if (posicion > 0 && posicion <= rs1_->RecordCount()) rs1_->setAbsolutePosition(posicion);
    };
    volver();
    if (rs1_->RecordCount() <= 0) return;
    switch (Direccion) {
    // The skip of 1 keeps next and previous from finding the current record again. The search for
    // the last match starts on the last record with a skip of 0, so that record can match too.
    // Standing on record 4, next looks from 5 and previous from 3.
    case 0: rs1_->MoveFirst(); rs1_->Find(Criterio); break;
    case 1: rs1_->Find(Criterio, 1, ado::adSearchBackward); break;
    case 2: rs1_->Find(Criterio, 1); break;
    case 3: rs1_->MoveLast(); rs1_->Find(Criterio, 0, ado::adSearchBackward); break;
    default: return;
    }
    if (rs1_->isBOF() || rs1_->isEOF()) {
        volver();
        Ask::msgBox(QStringLiteral("No se encontro ninguna coincidencia con el Patrón de Busqueda"));
        if (interno && txtPalCla_->isVisible()) txtPalCla_->setFocus();
        return;
    }
    emit SeMovio();
    if (interno && (Direccion == 0 || Direccion == 3)) {
        // After a search for the first match Enter should go forward, so button 2 (next) becomes
        // the default; after the last match it is button 1 (previous). Searches started by other
        // code leave the buttons alone.
        QPushButton* b = buscar_[Direccion == 0 ? 2 : 1];
        b->setDefault(true);
        b->setFocus();
    }
    Mostrar();
}

// Proposes a product code for the first field, from the highest one in the table. The schemes come
// in two families: a start made of letters with a three-digit number, and a plain number of fixed
// length. An unknown scheme gives a width of 0, and nothing is proposed.
void BotonesStandard::ResagosGenerarCodigo() {
    dataforms::ControlCampo* codigo = Prin(0);
    if (!codigo || !ed_) return;
    const QString esquema = codigo->FormaGenerar.toUpper();
    const QString texto = codigo->Texto().toText();
    QString idProd;
    if (!esNuevo_ && rs1_ && !rs1_->isBOF() && !rs1_->isEOF() && TsrAdoBL::ExisteCampoRS(rs1_, QStringLiteral("IdProd")))
        idProd = (*rs1_)[QStringLiteral("IdProd")].Value().toText().trimmed();
    // Runs a MAX query and gives its only value. No rows, a failed query and a null maximum all
    // count as no code yet, so the callers have one case to handle.
    auto mayor = [this](const QString& sql) -> std::optional<QString> {
        if (Depurando()) DlgPersonal::MostrarTexto(sql);
        const auto rs = ed_->OpenRS(sql, ado::adLockReadOnly, ado::adOpenStatic);
        if (!rs || rs->RecordCount() <= 0) return std::nullopt;
        rs->MoveFirst();
        const Variant v = (*rs)[0].Value();
        if (v.isNull()) return std::nullopt;
        return v.toText();
    };
    const bool letras = esquema == u"PCATNOMCON" || esquema == u"CATNOMCON";
    const int ancho = letras ? 3 : AnchoConsecutivo(esquema);
    if (ancho == 0) return;
    QString nuevo;
    if (letras) {
        const QString prefijo = Sesion().prefijo.trimmed();
        // A new product takes its first letter from the session's prefix; an existing one keeps
        // the letter its code already has.
        const QString letra = esNuevo_ || idProd.isEmpty() ? prefijo.left(1) : idProd.left(1);
        const QString categoria = Prin(5) ? Prin(5)->Descripcion() : QString();
        if (categoria.size() < 3)
            Ask::msgBox(QStringLiteral("La descripcion de Categoria es indispensable para Construir un Codigo"));
        const QString inicio = PrefijoCodigo(esquema, letra, categoria, Prin(1) ? Prin(1)->Texto().toText() : QString());
        QString patron = inicio;
        // The start of the code is matched literally, so the wildcards of LIKE are escaped: "A_B"
        // becomes "A\_B". The backslash must be done first, or the backslashes added for the other
        // two would be doubled.
        patron.replace(u'\\', QStringLiteral("\\\\")).replace(u'%', QStringLiteral("\\%")).replace(u'_', QStringLiteral("\\_"));
        const auto siguiente = SiguienteCodigo(
            inicio, mayor(QStringLiteral("SELECT MAX(IdProd) FROM productos WHERE IdProd LIKE ") + ado::sqlLiteral(patron + u'%')),
            ancho);
        nuevo = siguiente ? *siguiente : inicio + QStringLiteral("001");
        // An existing product whose code already begins this way keeps it, as a new number in the
        // same series would change the code for nothing.
        if (!texto.isEmpty() && !esNuevo_ && idProd.left(inicio.size()).toUpper() == inicio) return;
    } else {
        // The column is text, and the maximum of texts agrees with the maximum of numbers only if
        // they have the same length: "99" is above "100" as text. That is why the query is limited
        // to codes of exactly this width.
        const auto m = mayor(QStringLiteral("SELECT  MAX(IdProd) as ConsAct  FROM productos WHERE LENGTH(IdProd) = %1").arg(ancho));
        const auto siguiente = SiguienteCodigo(QString(), m, ancho);
        if (!siguiente) {
            Ask::msgBox(QStringLiteral("Hay por lo menos un Codigo de 6 digitos que no es Numerico << ") + m.value_or(QString())
                        + QStringLiteral(" >>"));
            return;
        }
        nuevo = *siguiente;
        bool numerico = false;
        texto.trimmed().toLongLong(&numerico);
        // A code that is already a number of the right length is left alone, without a question.
        if (!texto.isEmpty() && numerico && texto.trimmed().size() == ancho) return;
    }
    // The question is put only when there is a code to replace; an empty field takes the proposal
    // directly.
    if (!texto.isEmpty()
        && Ask::msgBox(QStringLiteral("Se ha generado el Nuevo Codigo: ") + nuevo + QStringLiteral(" ¿Desea utilizarlo?"), vbYesNo,
                       QStringLiteral("Generador de codigos")) != vbYes)
        return;
    codigo->setTexto(Variant(nuevo));
}

QString BotonesStandard::ExportarRegistro(const QString& Comando) {
    appdef::cSeccion& m = FrmCfg->SeccionM();
    const QString campo = CampoPri.isEmpty() ? m.LlaveUnica : CampoPri;
    QString llave = IdRS.toText();
    // Without a separator the key goes into the query bare, so it must read as a number, and
    // anything else gives an empty result. With one it goes in as a quoted literal. The detail is
    // read with the same text, under its own column name.
    if (m.SepLlave.isEmpty()) {
        if (!ado::isSqlNumber(llave.trimmed())) return QString();
        llave = llave.trimmed();
    } else {
        llave = ado::sqlLiteral(llave);
    }
    const ado::RecordsetPtr maestro = ed_->OpenRS(QStringLiteral("SELECT * FROM ") + m.TablaPri.toLower() + QStringLiteral(" WHERE ")
                                                  + campo + QStringLiteral(" = ") + llave, ado::adLockPessimistic, ado::adOpenDynamic);
    ado::RecordsetPtr detalle;
    if (TieneSub && !CampoSec.isEmpty())
        detalle = ed_->OpenRS(QStringLiteral("SELECT * FROM ") + FrmCfg->SeccionD().TablaPri.toLower() + QStringLiteral(" WHERE ")
                                  + CampoSec + QStringLiteral(" = ") + llave,
                              ado::adLockPessimistic, ado::adOpenStatic);
    const QString r = TextoVolcado(Comando, m.TablaPri, maestro, FrmCfg->SeccionD().TablaPri, detalle);
    Sesion().ultimoSQL = r;
    return r;
}

// --- the traps of the public routines: none in debug mode ---

QString BotonesStandard::TituloAccion() const {
    // The action is kept within the table, so a value of 40 would read place 30, which is empty
    // unless filled from outside, and not memory beyond it.
    return TextoAccion()[std::clamp<long>(AccionReg, 0, long(TextoAccion().size()) - 1)];
}

void BotonesStandard::AbrirRS(const QString& SqlString, bool Refresh) {
    StepRunner run(Depurando());
    run.setTitle(QStringLiteral("Error inesperado [Bt Sub AbrirRS]"));
    run.setMessagePrefix(QStringLiteral("Ocuriio el error No. "));
    run.step(QStringLiteral("abrir"), [&] { AbrirDatos(SqlString, Refresh); });
}

// Shows the current record in a fixed order: fields, grid position, detail, totals. The totals
// come after the detail because some of them are worked out from the detail grid. Each part is a
// step of its own, and one that fails stops those after it.
void BotonesStandard::Mostrar() {
    if (!rs1_) return;
    StepRunner run(Depurando());
    run.setTitle(QStringLiteral("Error inesperado [Bt ") + TituloAccion() + u']');
    // No current record (before the first, after the last, or deleted): the first record is
    // shown; without records there is nothing to show and nothing to tell.
    run.setErrorHandler([this](const StepRunner::StepError& e) {
        if (e.number != ado::adErrNoCurrentRecord) return StepRunner::Reaction::Ask;
        bool actual = false;
        StepRunner::skipOnError(false, [&] {
            if (rs1_->RecordCount() <= 0) return;
            rs1_->MoveFirst();
            // The step is retried only if the move really reached a record; otherwise it is given
            // up, so an empty set cannot send it round again and again.
            actual = !rs1_->isBOF() && !rs1_->isEOF();
        });
        return actual ? StepRunner::Reaction::Retry : StepRunner::Reaction::Abort;
    });
    if (!run.step(QStringLiteral("registro"), [&] { MostrarRegistro(); })) return;
    if (!run.step(QStringLiteral("rejilla"), [&] {
            if (modoVista_ == 2 && rejilla01_) rejilla01_->MoverA(long(rs1_->AbsolutePosition()));
        }))
        return;
    if (!run.step(QStringLiteral("enlazar"), [&] { Enlazar(); })) return;
    if (!FrmCfg->TieneST) return;
    if (!run.step(QStringLiteral("subtotales"), [&] {
            if (campoSubT_ && campoSubT_->Count() > 0) SubTotBD();
        }))
        return;
    run.step(QStringLiteral("evento"), [&] {
        int seccion = TieneSub ? 2 : 1;
        emit ActSubtotales(seccion);
    });
}

void BotonesStandard::Enlazar() {
    // A failure ends the binding without a message.
    StepRunner::skipOnError(Depurando(), [&] { EnlazarDetalle(); });
}

bool BotonesStandard::LeerLinea(dbaccess::TsrADO& ed, ado::Recordset& detalle, const QString& sqlDetalle, const QString& campo,
                                const QString& llave, const QString& totales, ado::RecordsetPtr* leidos) {
    // Reads again one detail line after it is saved, and puts it in its place among the rows
    // already loaded, without reading the whole detail. False means that the caller must read
    // everything as usual; every doubt about the result leads there.
    if (sqlDetalle.isEmpty() || llave.isEmpty()) return false;
    QStringList columnas;
    for (int i = 0; i < detalle.Fields().Count(); ++i) columnas << detalle.Fields()[i].Name();
    // A detail read in the read-only mode keeps that mode around the line's statement.
    bool enLectura = false;
    const QString sinLectura = dataforms::SentenciasDefinicion::SinLectura(sqlDetalle, &enLectura);
    const auto q = ConsultaLineaDetalle(sinLectura, columnas, campo, totales);
    if (!q) return false;
    // The document's statement is the same for every save: kept prepared.
    const ado::RecordsetPtr leido = ed.AbrirPreparada(enLectura ? dataforms::SentenciasDefinicion::EnLectura(*q) : *q,
                                                      {ado::ParamValue::of(Variant(llave))});
    // The result holds the detail's columns, then one with the list of keys, then the totals if
    // asked for. With 10 columns the keys are in column 10 and the totals start at 11. Without
    // totals there must be exactly 11 columns, and fewer is wrong in any case.
    const int tras = int(columnas.size()) + 1;
    if (!leido || leido->Fields().Count() < tras || (totales.isEmpty() && leido->Fields().Count() != tras) || leido->viewCount() < 1)
        return false;
    // The line's own rows come first, then one row with every line's key in the column after theirs.
    const long long propias = leido->viewCount() - 1;
    const auto texto = leido->textBytesAt(propias, int(columnas.size()));
    const auto orden = texto ? LlavesDetalle(*texto) : std::nullopt;
    // The list of keys gives the rows their order, so a line that was added, moved or removed ends
    // in the place a full reading would give it.
    if (!orden || !ado::MergeRows(detalle, {llave}, *leido, campo, *orden, propias)) return false;
    if (leidos) *leidos = leido;
    return true;
}

bool BotonesStandard::LineaGuardada(ado::Recordset& filas, const QString& campo, const QString& llave, bool& totales) {
    totales = false;
    bool leida = false;
    StepRunner::skipOnError(Depurando(), [&] {
        // Works only on the detail now bound: the rows' source must be the statement
        // EnlazarDetalle stored. For rows of another record the totals read here would belong to
        // the wrong one.
        if (esNuevo_ || !TieneSub || !ed_ || sqlDetalle_.isEmpty() || filas.Source() != sqlDetalle_) return;
        // The header's totals the window shows come in the same statement when they are one query.
        // Only one that runs as it stands: another is read apart, in the form the gate gives it.
        const QString consulta = FrmCfg->TieneST && TotalesPropios() && !querySubT_.isEmpty() ? ConvertSQL(querySubT_) : QString();
        const int columnas = filas.Fields().Count();
        ado::RecordsetPtr leidos;
        if (!LeerLinea(*ed_, filas, sqlDetalle_, campo, llave, consulta, &leidos)) return;
        leida = true;
        if (!leidos || leidos->Fields().Count() <= columnas + 1) return;
        // The totals' row: the keys' one, the last.
        leidos->MoveLast();
        // The totals share the line's recordset, and the cursor has to stay on its last row for
        // them to be read. The offset skips the detail's columns and the one with the keys, and
        // the column list is emptied because it would be used in place of the offset.
        rsSubTotal_ = leidos;
        columnaSubTotal_ = columnas + 1;
        columnasSubTotal_.clear();
        totales = true;
    });
    // The boxes are painted outside the trap, so an error there is not taken for a failed reading
    // of the line.
    if (totales) MostrarSubTotales(true);
    return leida;
}

// Returns true when the single line could be brought up to date, and false after falling back to a
// complete binding. In both cases the detail on screen is current, and an error in the short way
// also ends in the complete one.
bool BotonesStandard::EnlazarLinea(const QString& campo, const QString& llave) {
    bool sola = false;
    StepRunner::skipOnError(Depurando(), [&] {
        if (esNuevo_ || !TieneSub || !cr2_ || !ed_) return;
        sola = LeerLinea(*ed_, *cr2_, sqlDetalle_, campo, llave);
    });
    if (!sola) {
        Enlazar();
        return false;
    }
    if (rejilla02_) {
        rejilla02_->FilasCambiadas();
        rejilla02_->setTituloInf(QStringLiteral("Total Items: ") + QString::number(cr2_->RecordCount()));
    }
    return true;
}

bool BotonesStandard::Guardar() {
    StepRunner run(Depurando());
    run.setTitle(QStringLiteral("Error Inesperado  [Bt ") + TituloAccion() + u']');
    run.setMessagePrefix(QStringLiteral("Ocurrió el Error"));
    // Failures the server reports get a message of their own; the save ends there.
    run.setErrorHandler([this](const StepRunner::StepError& e) {
        QString texto, titulo;
        if (e.number == ado::adErrProviderFailed) {
            texto = QStringLiteral("El registro no se pudo guardar revise los datos ingrasados");
            titulo = QStringLiteral("Error guardando datos [Bt ");
        } else if (e.number == ado::adErrErrorsInCommand) {
            texto = QStringLiteral("El registro no se guardo pueden haber varias causas");
            titulo = QStringLiteral("Error guardando datos  [Bt ");
        } else {
            return StepRunner::Reaction::Ask;
        }
        Ask::msgBox(texto + QStringLiteral("\r\r") + e.description, vbInformation, titulo + TituloAccion() + u']');
        return StepRunner::Reaction::Abort;
    });
    bool ok = false;
    // Two different failures end in false: a step that stopped on an error, already reported, and
    // a save that GuardarRegistro itself declined.
    if (!run.step(QStringLiteral("guardar"), [&] { ok = GuardarRegistro(); })) return false;
    return ok;
}

void BotonesStandard::BuscarPASU(const QString& Criterio, int Direccion, const QString& OrigenLlamada) {
    StepRunner run(Depurando());
    run.setTitle(QStringLiteral("Error inesperado [Bt Sub BuscarPASU]"));
    run.setMessagePrefix(QStringLiteral("Ocurrio el Error "));
    run.step(QStringLiteral("buscar"), [&] { BuscarRegistro(Criterio, Direccion, OrigenLlamada); });
}

void BotonesStandard::ModoBotones(QString Modo) {
    StepRunner run(Depurando());
    run.setTitle(QStringLiteral("Error inesperado << ModoBotones >>"));
    run.setMessagePrefix(QString());
    run.step(QStringLiteral("modo"), [&] { AplicarModo(Modo); });
}

bool BotonesStandard::ProcesarEliminacion(bool ModoSilencioso, std::shared_ptr<scripts::cScriptSQL>& xscr) {
    // Noted before the deletion, because a transaction the caller had already opened is the
    // caller's to end; only one begun in here is rolled back.
    const bool abierta = ed_ && ed_->TransaccionIniciada();
    bool eliminado = false;
    if (StepRunner::skipOnError(Depurando(), [&] { eliminado = EliminarPasos(ModoSilencioso, xscr); })) return eliminado;
    // A transaction begun here never stays open.
    if (!abierta && ed_ && ed_->TransaccionIniciada()) ed_->ROLLBACK();
    Ask::msgBox(QStringLiteral("No se Elimino el Registro Seleccionado\r\r") + Err().description(), vbInformation,
                QStringLiteral("Error inesperado [Bt Function Eliminar]"));
    return false;
}

QString BotonesStandard::ExportarSQL(const QString& Comando) {
    QString texto;
    StepRunner::skipOnError(Depurando(), [&] { texto = ExportarRegistro(Comando); });
    return texto;
}

void BotonesStandard::Editar() { StepRunner::skipOnError(Depurando(), [&] { EditarRegistroActual(); }); }

void BotonesStandard::ActualizarRejilla() { StepRunner::skipOnError(Depurando(), [&] { CargarRejilla(); }); }

void BotonesStandard::Refrescar() { StepRunner::skipOnError(Depurando(), [&] { RefrescarDatos(); }); }

void BotonesStandard::CerrarCRs() { StepRunner::skipOnError(Depurando(), [&] { CerrarDatos(); }); }

bool BotonesStandard::eventFilter(QObject* obj, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        for (int i = 0; i < 14; ++i) {
            if (obj != cmdBD_[i]) continue;
            auto* k = static_cast<QKeyEvent*>(e);
            int index = i;
            // F12 is sent as 123, the code that key has in the classic key numbering, while other
            // keys go out with their Qt value. The modifiers are packed as 1 for Shift, 2 for
            // Control and 4 for Alt.
            int codigo = k->key() == Qt::Key_F12 ? 123 : k->key();
            int shift = (k->modifiers() & Qt::ShiftModifier ? 1 : 0) | (k->modifiers() & Qt::ControlModifier ? 2 : 0)
                        | (k->modifiers() & Qt::AltModifier ? 4 : 0);
            emit KeyDown(index, codigo, shift);
            // The dump shows password hashes: only for root or in debug mode.
            if (codigo == 123 && (shift & 3) == 3 && (Depurando() || Sesion().usuario.toUpper() == u"ROOT"))
                DlgPersonal::MostrarTexto(ExportarSQL(QStringLiteral("REPLACE")));
            // The key is only watched: returning false lets the button handle it as usual.
            return false;
        }
    }
    return QWidget::eventFilter(obj, e);
}

}  // namespace telvar::engine
