/*
 * Builds and drives the line-entry dialogs that share a product code box and a column of numbered
 * boxes; the class passed to the constructor picks table, key, captions and layout. Construir
 * creates the widgets and the maps between box and number, the first show event loads the lines,
 * and FijarModo locks or opens the boxes. Key, focus and mouse events come in through eventFilter,
 * which turns them into key codes and character codes for the handlers. Ocupado silences the
 * change handlers while code fills a box, and PresionoF1 keeps the product search from opening
 * twice.
 */
#include "DialogoCajas.h"

#include "Ask.h"
#include "BarraEstado.h"
#include "BotonesStandard.h"
#include "Cifrar.h"
#include "DlgPersonal.h"
#include "GeneralPRG.h"
#include "InstallationSettings.h"
#include "QuestionSeam.h"
#include "SesionPrg.h"
#include "StepRunner.h"
#include "TsrADO.h"
#include "TsrTwips.h"
#include "VbConvert.h"
#include "VbError.h"
#include "VbFormat.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace telvar::documents::outgoing {

namespace {

// InstalarVentanaClave registers the window under this name and txtCampo_DblClick asks for it by
// the same name, so both must keep using the constant.
const QString kVentanaClave = QStringLiteral("ClaveCampos");

// Captions of the boxes 1 to 8 and whether each is shown.
struct Caja {
    const char* titulo;
    bool visible;
};

}  // namespace

// Blank text, text that is no number and a number Currency refuses all give nothing. A caller that
// must tell a blank box from a bad one looks at the text again, as NumeroGuardar does.
std::optional<Currency> NumeroCaja(const QString& texto) {
    if (texto.trimmed().isEmpty()) return std::nullopt;
    const auto d = VbConvert::readTypedNumber(texto);
    if (!d) return std::nullopt;
    try {
        return Currency::fromDecimal(*d);
    } catch (const VbError&) {
        return std::nullopt;
    }
}

Currency NumeroOCero(const QString& texto) { return NumeroCaja(texto).value_or(Currency()); }

// True for blank or unreadable text as well as for a typed 0, because NumeroOCero turns them all
// into 0.
bool LeeCero(const QString& texto) { return NumeroOCero(texto).isZero(); }

QString Formato(const Variant& v, const QString& formato) { return VbFormat::format(v, formato); }

DialogoCajas::DialogoCajas(Clase clase, QWidget* parent) : DialogoItems(parent), clase_(clase) {
    // MI and IMP keep their lines in itemsentradas under IdEntrada, the other classes in
    // itemssalidas under IdSalida. Table and key belong together, so a new class has to be added
    // to both conditions.
    variante.tabla = clase == Clase::MI || clase == Clase::IMP ? QStringLiteral("itemsentradas") : QStringLiteral("itemssalidas");
    variante.llave = clase == Clase::MI || clase == Clase::IMP ? QStringLiteral("IdEntrada") : QStringLiteral("IdSalida");
    variante.candados = false;
    // The lines of the starter forms come straight from their tables, the key first.
    variante.columnaCodigo = QStringLiteral("CodProducto");
    variante.guardarPorDefecto = clase == Clase::TS;
    Construir();
}

DialogoCajas::~DialogoCajas() = default;

// Lays out one of two designs, in twips: the narrow one for TS, with three boxes and the stock
// frame, or the wide one, with eight boxes and the photo frame. It reads clase_, so it can run
// only after the constructor has set it.
void DialogoCajas::Construir() {
    const bool ts = clase_ == Clase::TS;
    const int ancho = ts ? 7665 : 10080;
    setWindowTitle(clase_ == Clase::PC ? QStringLiteral("Insertar Items de Pedidos")
                   : ts                ? QStringLiteral("Insertar Items de Salidas")
                                       : QStringLiteral("Insertar Items de Entradas"));
    // With CustomizeWindowHint only the hints named here apply, so the title bar has no system
    // menu and no close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The designed height holds the title bar.
    setFixedSize(TsrTwips::toPixels(ancho), TsrTwips::toPixels((ts ? 6855 : 7890) - 400));

    auto* frame2 = new QGroupBox(QStringLiteral("Buscar articulos: "), this);
    UbicarTw(frame2, 60, 60, ancho - 120, ts ? 1935 : 2055);
    auto* etiqueta = new QLabel(QStringLiteral("Codigo:"), frame2);
    etiqueta->setFont(FuenteDiseno(etiqueta, "MS Sans Serif", 18, true, true));
    UbicarTw(etiqueta, 120, 360, 1560, 495);
    txtCodigo_ = new QLineEdit(frame2);
    txtCodigo_->setObjectName(QStringLiteral("txtCodigo"));
    txtCodigo_->setAlignment(Qt::AlignCenter);
    // The boxes start locked; FijarModo opens them when a line is entered or edited.
    txtCodigo_->setReadOnly(true);
    txtCodigo_->setFont(FuenteDiseno(txtCodigo_, "Times New Roman", 24, false, false));
    UbicarTw(txtCodigo_, 1740, 300, 3000, 600);
    lblProducto_ = new QLabel(frame2);
    lblProducto_->setObjectName(QStringLiteral("lblProducto"));
    lblProducto_->setFont(FuenteDiseno(lblProducto_, "MS Sans Serif", ts ? 16 : 20, true, true));
    lblProducto_->setForegroundRole(QPalette::Highlight);
    lblProducto_->setWordWrap(true);
    UbicarTw(lblProducto_, 120, 960, ancho - 360, ts ? 900 : 1000);

    auto* frame4 = new QGroupBox(QStringLiteral("Digitar items:"), this);
    const int topMedio = ts ? 2040 : 2160;
    UbicarTw(frame4, ts ? 3720 : 60, topMedio, ts ? 3885 : 4500, ts ? 2400 : 3900);
    static const Caja medidas[] = {{"Cant.", true},   {"Valor Unitario", true}, {"Und Empaque", true}, {"Medida1", true},
                                   {"Medida2", true}, {"Medida3", true},        {"Peso Kg", true},     {"SubTotal Cubicaje", true}};
    // The place in the table is the box number less one. This set hides boxes 4 to 7 instead of
    // dropping them, so the subtotal keeps number 8 as in the measured set and code that works by
    // number serves both.
    static const Caja pedidos[] = {{"Cant.", true},    {"Valor Unitario", true}, {"Und Empaque", true}, {"Medida1", false},
                                   {"Medida2", false}, {"Medida3", false},       {"Peso Kg", false},    {"SubTotal", true}};
    static const Caja traslados[] = {{"Cant.", true}, {"Vr. Unit", true}, {"SubTotal", true}};
    const Caja* cajas = ts ? traslados : clase_ == Clase::PC ? pedidos : medidas;
    // Must match the length of the table chosen above, as the loop below has no other bound.
    const int n = ts ? 3 : 8;
    // Box 0 is never laid out, but it stands in both maps, so code that walks the boxes or looks
    // one up by number finds it like the others.
    auto* oculto = new QLineEdit(frame4);
    oculto->setObjectName(QStringLiteral("txtCampo0"));
    oculto->setReadOnly(true);
    oculto->hide();
    txtCampo_.insert(0, oculto);
    indiceCaja_.insert(oculto, 0);
    const double puntos = ts ? 18 : 12;
    const int fila = ts ? 700 : 420;
    int visibles = 0;
    for (int i = 1; i <= n; ++i) {
        const Caja& c = cajas[i - 1];
        auto* l = new QLabel(QString::fromUtf8(c.titulo), frame4);
        // Captions are numbered from 0 in a transfer and from 1 elsewhere. The key in lblCampo_ is
        // shifted the same way, and NumeroGuardar has to repeat the shift to find the caption of a
        // box.
        l->setObjectName(QStringLiteral("lblCampo%1").arg(ts ? i - 1 : i));
        l->setFont(ts ? FuenteDiseno(l, "MS Sans Serif", 13.5, true, true) : FuenteDiseno(l, "Times New Roman", 12, true, true));
        auto* t = new QLineEdit(frame4);
        t->setObjectName(QStringLiteral("txtCampo%1").arg(i));
        t->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        t->setReadOnly(true);
        t->setFont(FuenteDiseno(t, "Times New Roman", puntos, false, false));
        // The row comes from the boxes shown so far, not from i, so hidden ones leave no gap. With
        // boxes 4 to 7 hidden, box 3 sits at 300 + 2 x 420 = 1140 and box 8 right below it at 300
        // + 3 x 420 = 1560.
        const int top = 300 + visibles * fila;
        UbicarTw(l, 120, top, ts ? 1500 : 2000, fila - 60);
        UbicarTw(t, ts ? 1680 : 2160, top, ts ? 2040 : 2160, fila - 60);
        if (c.visible) ++visibles;
        else {
            l->hide();
            t->hide();
        }
        t->installEventFilter(this);
        // The box number is captured by value because the loop variable is gone when the signal
        // fires. Text set through Poner raises Ocupado and therefore does not count as typed.
        connect(t, &QLineEdit::textChanged, this, [this, i] {
            if (Ocupado) return;
            StepRunner::skipOnError(false, [&] { txtCampo_Change(i); });
        });
        txtCampo_.insert(i, t);
        indiceCaja_.insert(t, i);
        lblCampo_.insert(ts ? i - 1 : i, l);
    }
    oculto->installEventFilter(this);

    auto* frame3 = new QGroupBox(this);
    QPushButton* cerrar = CrearBotones(frame3);
    cerrar->setParent(frame2);
    UbicarTw(cerrar, ancho - 780, 300, 495, 540);
    // Changing a widget's parent hides it, so without this call the moved button would not appear
    // in the search frame.
    cerrar->show();

    auto* frame5 = new QGroupBox(ts ? QStringLiteral("Total cotización: ") : QStringLiteral("Total documento: "), this);
    frame5->setFont(FuenteDiseno(frame5, "MS Sans Serif", 12, false, false));
    txtST_ = new QLineEdit(QStringLiteral("$ 0"), frame5);
    txtST_->setObjectName(QStringLiteral("txtST0"));
    txtST_->setFrame(false);
    txtST_->setAlignment(Qt::AlignCenter);
    txtST_->setReadOnly(true);
    txtST_->setFocusPolicy(Qt::NoFocus);
    txtST_->setBackgroundRole(QPalette::Button);
    txtST_->setFont(FuenteDiseno(txtST_, "Times New Roman", 18, false, false));

    if (ts) {
        QGroupBox* existencias = MarcoExistencias();
        UbicarTw(existencias, 60, topMedio, 3600, 2400);
        UbicarTw(frame3, 60, 4500, 3600, 1260);
        UbicarTw(frame5, 3720, 4500, 3885, 1260);
        UbicarTw(txtST_, 120, 400, 3645, 660);
        UbicarTw(BarraEstadoItems(), 0, 5880, ancho, 540);
    } else {
        UbicarTw(frame3, 60, 6120, 2580, 1140);
        UbicarTw(frame5, 2700, 6120, 1860, 1140);
        UbicarTw(txtST_, 60, 400, 1740, 600);
        // The design's font is narrower than the one that stands in for it: the caption of the
        // narrow total frame gets the size at which it fits whole.
        for (QFont f = frame5->font(); QFontMetrics(f).horizontalAdvance(frame5->title().trimmed()) > frame5->width() - 12 &&
                                       f.pointSizeF() > 7;) {
            // Half a point less each round. The lower limit of 7 ends the loop even when the
            // caption never fits.
            f.setPointSizeF(f.pointSizeF() - 0.5);
            frame5->setFont(f);
        }
        fraFotos_ = new QGroupBox(QStringLiteral("Fotos: "), this);
        fraFotos_->setObjectName(QStringLiteral("fraFotos"));
        UbicarTw(fraFotos_, 4620, topMedio, 5400, 5280);
        fotos_.ventana = this;
        fotos_.fraFotos = fraFotos_;
        for (int i = 0; i < 4; ++i) {
            auto* img = new QLabel(fraFotos_);
            img->setObjectName(QStringLiteral("ImgProd%1").arg(i));
            img->setScaledContents(true);
            img->setFrameShape(QFrame::Box);
            // Two columns and two rows: i % 2 gives the column and i / 2 the row, so photo 3 sits
            // at 60 + 2640 = 2700 across and 240 + 2520 = 2760 down.
            UbicarTw(img, 60 + (i % 2) * 2640, 240 + (i / 2) * 2520, 2640, 2460);
            img->installEventFilter(this);
            fotos_.ImgProd[size_t(i)] = img;
        }
        // The status bar is kept, hidden: the buttons still write the position there.
        BarraEstadoItems()->setParent(this);
        BarraEstadoItems()->hide();
    }

    txtCodigo_->installEventFilter(this);
    connect(txtCodigo_, &QLineEdit::textChanged, this, [this] {
        if (!Ocupado) txtCodigo_Change();
    });
    // Watching the buttons lets the Ctrl shortcuts work while one of them has the focus. This
    // comes last because findChildren sees only the buttons that already exist.
    for (QPushButton* b : findChildren<QPushButton*>()) b->installEventFilter(this);
}

// ---------------------------------------------------------------------------------------------
// Load, modes, unload

void DialogoCajas::showEvent(QShowEvent* e) {
    DialogoItems::showEvent(e);
    if (cargado_) return;
    // Qt sends a show event each time the window is shown again. The flag is raised before the
    // load, so a show event that arrives while loading does not start a second one.
    cargado_ = true;
    CargarAlMostrar();
}

void DialogoCajas::CargarAlMostrar() {
    // A load that fails is told and the dialog goes back to the document.
    if (!StepRunner::guardEvent(QStringLiteral("Form_Load"), [this] { Form_Load(); })) CerrarTrasCarga();
}

// Returns the product code of the line the dialog opens on, or nothing when IrALineaInicial gives
// no line to show. The recordset is taken from the parent form before any step that reads the
// current line.
std::optional<QString> DialogoCajas::CargarLineas() {
    // The connection and the lines both come from the parent form, so a missing form or button set
    // stops the load before any state is changed.
    if (!FrmPadre || !FrmPadre->Botones()) throw VbError(91, QStringLiteral("Object variable or With block variable not set"));
    CnDoc = FrmPadre->Botones()->EntornoDatos();
    if (ConFotos()) mFotos::TomarPosiciones(fotos_);
    PresionoF1 = false;
    FijarModo(QStringLiteral("Navegacion"));
    Agregando = Editando = false;
    RsPrimary = FrmPadre->RsSecondary();
    Mostrar(false);
    PosRS();
    if (!IrALineaInicial()) return std::nullopt;
    QString codigo = (*RsPrimary)[QStringLiteral("codproducto")].Value().toText();
    EstaEnLista(codigo);
    return codigo;
}

// Deletes over the session's connection when there is one, else over the document's. The step
// handed to Eliminar reads the product code from the recordset when it runs, so it shows the line
// the recordset stands on at that moment.
bool DialogoCajas::EliminarLinea(const QString& tabla, const QString& llave) {
    return Eliminar(Sesion().fmED ? Sesion().fmED : CnDoc, tabla, llave, [this] {
        QString codigo = (*RsPrimary)[QStringLiteral("codproducto")].Value().toText();
        EstaEnLista(codigo);
        RefrescarLinea(codigo);
    });
}

void DialogoCajas::FijarModo(const QString& Modo) {
    const QString m = Modo.toUpper();
    const bool navegar = m == u"NAVEGACION";
    // An unknown mode name changes nothing: buttons and boxes stay as they were.
    if (!navegar && m != u"EDICION") return;
    FijarModoBotones(m);
    QPushButton* guardar = BotonLinea(7);
    // Enter saves a transfer line from anywhere while it is entered.
    if (clase_ == Clase::TS) guardar->setDefault(!navegar);
    txtCodigo_->setReadOnly(navegar);
    for (auto it = txtCampo_.cbegin(); it != txtCampo_.cend(); ++it) {
        const int i = it.key();
        // Box 8, the subtotal of the eight-box dialogs, stays locked even while a line is edited.
        // A transfer has no box 8, and its subtotal in box 3 opens with the rest.
        const bool abierta = clase_ == Clase::TS ? i <= 3 : i != 8;
        it.value()->setReadOnly(navegar || !abierta);
    }
    // Taken from the parent's buttons only on the way back to navigation, so entering edit mode
    // leaves the value alone.
    if (navegar && FrmPadre && FrmPadre->Botones()) EsNuevoM = FrmPadre->Botones()->EsNuevoM;
}

// Reads the total back from the text on screen, so text that is no number counts as 0.
Currency DialogoCajas::TotalDocumento() { return NumeroOCero(txtST_->text()); }

// ---------------------------------------------------------------------------------------------
// Keys, password, photos, code box

void DialogoCajas::Form_KeyDown(int KeyCode, int Shift) {
    // Shift is a mask in which 2 means Ctrl and nothing else. Buttons 0 to 5, 8 and 9 answer
    // outside entry, 6 and 7 only during it; an index outside 0 to 9, such as the -1 of a key
    // without a shortcut, presses nothing.
    if (clase_ == Clase::TS || Shift != 2) return;
    const int idx = Cifrar::BuscarAtajo(KeyCode, 2);
    bool pulsar = false;
    if ((idx >= 0 && idx <= 5) || idx == 8 || idx == 9) pulsar = !EnModo();
    else if (idx == 6 || idx == 7) pulsar = EnModo();
    if (!pulsar) return;
    if (QPushButton* b = BotonLinea(idx); b && b->isEnabled()) cmdBD_Click(idx);
}

QString DialogoCajas::ClaveCampos() {
    return InstallationSettings::read(QStringLiteral("Items"), QStringLiteral("ClaveCampos"), QStringLiteral("qarvol"));
}

void DialogoCajas::InstalarVentanaClave() {
    QuestionSeam::installWindow(kVentanaClave, [](const Question& q) {
        QDialog d;
        d.setWindowTitle(q.title.isEmpty() ? QStringLiteral("TelvarSQL") : q.title);
        auto* lay = new QVBoxLayout(&d);
        lay->addWidget(new QLabel(q.text, &d));
        auto* clave = new QLineEdit(&d);
        clave->setEchoMode(QLineEdit::Password);
        lay->addWidget(clave);
        auto* botones = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
        QObject::connect(botones, &QDialogButtonBox::accepted, &d, &QDialog::accept);
        QObject::connect(botones, &QDialogButtonBox::rejected, &d, &QDialog::reject);
        lay->addWidget(botones);
        const bool ok = d.exec() == QDialog::Accepted;
        // Cancel gives an empty text together with the cancelled mark, so the caller can tell it
        // from OK on an empty box. The text is read here because the dialog ends with this
        // function.
        return Answer{0, ok ? clave->text() : QString(), !ok};
    });
}

void DialogoCajas::txtCampo_DblClick(int) {
    Question q;
    q.kind = Question::Kind::Input;
    q.text = QStringLiteral("Digite clave...");
    q.window = kVentanaClave;
    const Answer a = Ask::ask(q);
    if (a.cancelled || a.text.isEmpty() || a.text != ClaveCampos()) return;
    // What the password opens is the hidden box 0, as it always did: it stays out of sight.
    txtCampo_[0]->setReadOnly(false);
}

// The photo structure is filled only in the wide layout, which is why ConFotos is asked before
// each call into mFotos.
void DialogoCajas::ImgProd_Click(int Index) {
    if (ConFotos()) mFotos::ClickFoto(Index, fotos_);
}

void DialogoCajas::ImgProd_DblClick(int Index) {
    if (ConFotos()) mFotos::AjustarFotos(0, Index, fotos_);
}

void DialogoCajas::CargarFotos(const QString& codigo) {
    if (ConFotos()) mFotos::CargarFoto(codigo, fotos_, Sesion().rutaFotos);
}

void DialogoCajas::txtCodigo_Change() {
    // While Save is the default button, eventFilter turns Enter into a save. Taking that away lets
    // Enter in the code box reach txtCodigo_KeyPress, which moves on to the next control.
    BotonLinea(7)->setDefault(false);
    // A changed code has not been searched yet, so txtCodigo_Validate may open the list for it
    // again.
    PresionoF1 = false;
}

void DialogoCajas::txtCodigo_GotFocus() {
    BotonLinea(7)->setDefault(false);
    // The filter runs before the box handles the focus or the click that brought it, and that
    // handling could undo a selection made now. The timer puts it off until the event is done, and
    // is dropped if the box is destroyed first.
    QTimer::singleShot(0, txtCodigo_, [this] { txtCodigo_->selectAll(); });
    PresionoF1 = false;
}

void DialogoCajas::txtCampo_GotFocus(int Index) {
    QLineEdit* t = txtCampo_.value(Index);
    if (t) QTimer::singleShot(0, t, [t] { t->selectAll(); });
}

void DialogoCajas::Poner(int Index, const QString& texto) {
    // Index must belong to an existing box. Besides the text, setText resets the modified mark,
    // the selection and the cursor, so the call can be left out only when these already stand as
    // it would leave them.
    QLineEdit* caja = txtCampo_[Index];
    // A box that already shows the text as set would only lay it out again: every line shown
    // sets most boxes to the zeros they hold.
    if (caja->text() == texto && !caja->isModified() && !caja->hasSelectedText() && caja->cursorPosition() == texto.size() &&
        caja->inputMask().isEmpty())
        return;
    // The earlier value is put back instead of false, so a caller that raised Ocupado to fill
    // several boxes keeps it raised after the first one.
    const bool antes = Ocupado;
    Ocupado = true;
    caja->setText(texto);
    Ocupado = antes;
}

// A key that numberBoxKey leaves as it is goes on to the box. A replaced one is inserted here at
// the cursor, and KeyAscii becomes 0 so that eventFilter swallows the original and the character
// is not entered twice.
void DialogoCajas::FiltrarNumero(int Index, int& KeyAscii) {
    const QChar c = VbConvert::numberBoxKey(QChar(char16_t(KeyAscii)), tecladoNumerico_);
    if (c.unicode() == KeyAscii) return;
    if (QLineEdit* t = txtCampo_.value(Index); t && !t->isReadOnly()) t->insert(QString(c));
    KeyAscii = 0;
}

// A blank or nonexistent box gives nothing in silence. Text that cannot be read as a number also
// gives nothing, but the user is told, with the caption of the box, and the focus returns to it.
std::optional<Currency> DialogoCajas::NumeroGuardar(int i) {
    QLineEdit* t = txtCampo_.value(i);
    if (!t) return std::nullopt;
    const auto n = NumeroCaja(t->text());
    if (n || t->text().trimmed().isEmpty()) return n;
    const QLabel* l = lblCampo_.value(clase_ == Clase::TS ? i - 1 : i);
    Ask::msgBox(GeneralPRG::MensajeValorTipo(QStringLiteral("NUMERO"), t->text(), l ? l->text() : t->objectName()),
                vbOKOnly | vbExclamation);
    t->setFocus();
    return std::nullopt;
}

void DialogoCajas::Calculadora(int Index) {
    if (!EnModo()) return;
    QLineEdit* t = txtCampo_[Index];
    QString inicial = t->text();
    Currency resultado;
    // The result is set directly and not through Poner, so the change handler runs as it does for
    // typed text.
    if (GeneralPRG::Calculadora(inicial, resultado, -1)) t->setText(VbConvert::localizeDecimal(resultado.toDecimal().normalized().toString()));
}

// ---------------------------------------------------------------------------------------------
// The measured dialogs' code box and boxes

void DialogoCajas::AbrirProducto(int modo) {
    // Raised while the search window is open: the code box may lose the focus to it, and
    // txtCodigo_Validate must not open its own list on top. Setting the found code lowers it
    // through txtCodigo_Change, and the last line does so when nothing was chosen.
    PresionoF1 = true;
    QString ventana = QStringLiteral("FrmNR"), devuelto;
    if (GeneralPRG::OpenNR(QStringLiteral("C0705"), ventana, devuelto, modo, txtCodigo()->text()) && !devuelto.isEmpty())
        txtCodigo()->setText(devuelto);
    PresionoF1 = false;
}

void DialogoCajas::txtCodigo_KeyDown(int KeyCode, int Shift) {
    const bool modo = EnModo();
    // The codes are those eventFilter assigns: 113 is F2, 114 F3, 117 F6 and 122 F11. During entry
    // F3 and F6 open the product search in two ways; outside it they press line buttons 4 and 5.
    switch (KeyCode) {
    case 113: cmdBD_Click(5); break;
    case 114:
        if (modo) AbrirProducto(1);
        else cmdBD_Click(4);
        break;
    case 117:
        if (modo) AbrirProducto(2);
        else cmdBD_Click(5);
        break;
    case 122:
        if (modo) BuscarLista(Shift != 0);
        break;
    default: break;
    }
}

void DialogoCajas::txtCodigo_KeyPress(int& KeyAscii) {
    if (KeyAscii == 13) {
        if (EnModo()) focusNextChild();
        else cmdBD_Click(4);
    }
    // Codes are entered in capitals: "b" (98) becomes "B" (66). Only the plain letters a to z
    // change; an accented letter stays as typed.
    if (KeyAscii >= 'a' && KeyAscii <= 'z') KeyAscii -= 32;
}

// False outside entry and for a code that is found, whose photos are then loaded. True for a code
// not found, even after the list was offered.
bool DialogoCajas::txtCodigo_Validate() {
    if (!EnModo()) return false;
    QString codigo = txtCodigo()->text();
    if (EstaEnLista(codigo, QString())) {
        CargarFotos(codigo);
        return false;
    }
    if (!PresionoF1) {
        // Marks the search as running, so that the focus lost to the list does not open a second
        // one.
        PresionoF1 = true;
        BuscarLista(false);
        PresionoF1 = false;
    }
    return true;
}

void DialogoCajas::txtCampo_KeyDown(int Index, int KeyCode, int) {
    // F3 (114) works only outside entry, F2 (113) in both states. F9 (120) goes to the calculator,
    // which checks for itself that a line is being entered.
    switch (KeyCode) {
    case 114:
        if (!EnModo()) cmdBD_Click(4);
        break;
    case 113: cmdBD_Click(5); break;
    case 120: Calculadora(Index); break;
    default: break;
    }
}

void DialogoCajas::txtCampo_KeyPress(int Index, int& KeyAscii) {
    // Enter is handled before the number filter, which would otherwise be given a key that is no
    // part of a number.
    if (KeyAscii == 13) {
        focusNextChild();
        KeyAscii = 0;
        return;
    }
    FiltrarNumero(Index, KeyAscii);
}

int DialogoCajas::IndiceCampo(QObject* o) const { return indiceCaja_.value(o, -1); }

bool DialogoCajas::eventFilter(QObject* o, QEvent* e) {
    const auto tipo = e->type();
    if (tipo == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // The keypad mark is left out of the mask, so a combination still compares equal to plain
        // Ctrl when Qt adds it.
        const auto mods = k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        // The measured dialogs see every Ctrl key first; the key then goes on.
        if (mods == Qt::ControlModifier && k->key() >= Qt::Key_A && k->key() <= Qt::Key_Z)
            StepRunner::guardEvent(QStringLiteral("Form_KeyDown"), [&] { Form_KeyDown(k->key(), 2); });
    }
    for (int i = 0; i < 4 && ConFotos(); ++i)
        if (o == fotos_.ImgProd[size_t(i)]) {
            // Qt sends a press before the double click, so ImgProd_Click has already run when
            // ImgProd_DblClick starts.
            if (tipo == QEvent::MouseButtonPress) StepRunner::guardEvent(QStringLiteral("ImgProd_Click"), [&] { ImgProd_Click(i); });
            else if (tipo == QEvent::MouseButtonDblClick)
                StepRunner::guardEvent(QStringLiteral("ImgProd_DblClick"), [&] { ImgProd_DblClick(i); });
            return false;
        }
    // Box 0 is a valid number, so anything that is no box shows as -1 and the tests below are
    // against 0. Buttons and other widgets go to the base class.
    const int campo = IndiceCampo(o);
    if (o != txtCodigo_ && campo < 0) return DialogoItems::eventFilter(o, e);
    if (tipo == QEvent::MouseButtonDblClick && campo >= 0) {
        StepRunner::guardEvent(QStringLiteral("txtCampo_DblClick"), [&] { txtCampo_DblClick(campo); });
        return true;
    }
    if (tipo == QEvent::FocusIn) {
        if (o == txtCodigo_) StepRunner::guardEvent(QStringLiteral("txtCodigo_GotFocus"), [this] { txtCodigo_GotFocus(); });
        else StepRunner::guardEvent(QStringLiteral("txtCampo_GotFocus"), [&] { txtCampo_GotFocus(campo); });
        // Focus events are passed on after the handler, because the box needs them to show its
        // cursor.
        return false;
    }
    if (tipo == QEvent::FocusOut) {
        auto* fe = static_cast<QFocusEvent*>(e);
        if (campo >= 0) {
            if (Saliendo(*fe)) StepRunner::skipOnError(false, [&] { txtCampo_LostFocus(campo); });
            return false;
        }
        AlSalir(txtCodigo_, *fe, QStringLiteral("txtCodigo_Validate"), [this] { return txtCodigo_Validate(); });
        return false;
    }
    if (tipo != QEvent::KeyPress) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    const auto mods = k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    // Builds the mask the key handlers expect: Shift 1, Ctrl 2, Alt 4, so Ctrl and Shift together
    // give 3.
    int shift = 0;
    if (mods & Qt::ShiftModifier) shift |= 1;
    if (mods & Qt::ControlModifier) shift |= 2;
    if (mods & Qt::AltModifier) shift |= 4;
    int codigo = 0;
    switch (k->key()) {
    case Qt::Key_F2: codigo = 113; break;
    case Qt::Key_F3: codigo = 114; break;
    case Qt::Key_F6: codigo = 117; break;
    case Qt::Key_F9: codigo = 120; break;
    case Qt::Key_F11: codigo = 122; break;
    default: break;
    }
    if (codigo) {
        TeclaCodigo(o == txtCodigo_ ? QStringLiteral("txtCodigo_KeyDown") : QStringLiteral("txtCampo_KeyDown"), [&] {
            if (o == txtCodigo_) txtCodigo_KeyDown(codigo, shift);
            else txtCampo_KeyDown(campo, codigo, shift);
        }, QStringLiteral("Ocurrio el Error No. "));
        // A function key ends here, so neither the box nor the dialog acts on it a second time.
        return true;
    }
    // Other Ctrl and Alt combinations stay with the box, which keeps copy and paste working.
    if (mods & (Qt::ControlModifier | Qt::AltModifier)) return false;
    // While Save is the default button, Enter presses it and goes no further.
    if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && BotonLinea(7)->isDefault() && BotonLinea(7)->isEnabled()) {
        StepRunner::guardEvent(QStringLiteral("cmdBD_Click"), [this] { cmdBD_Click(7); });
        return true;
    }
    // Enter becomes 13, Backspace 8 and a printable key its character code. Keys such as the
    // arrows and Tab stay at 0 and are left to the box.
    int ascii = 0;
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) ascii = 13;
    else if (k->key() == Qt::Key_Backspace) ascii = 8;
    else if (!k->text().isEmpty() && k->text().at(0).unicode() >= 32) ascii = k->text().at(0).unicode();
    if (!ascii) return false;
    const int antes = ascii;
    if (o == txtCodigo_) {
        StepRunner::guardEvent(QStringLiteral("txtCodigo_KeyPress"), [&] { txtCodigo_KeyPress(ascii); });
        if (antes == 13) return true;
        if (ascii != antes) {
            // The handler changed the character, so the new one is inserted here and the event is
            // swallowed. A locked box gets nothing, since insert would write into it in spite of
            // the lock.
            if (ascii && !txtCodigo_->isReadOnly()) txtCodigo_->insert(QString(QChar(ascii)));
            return true;
        }
        return false;
    }
    // The handler receives only a character code, so this member tells FiltrarNumero that the key
    // came from the keypad. It is lowered right after, so that it does not hold for the next key.
    tecladoNumerico_ = k->modifiers() & Qt::KeypadModifier;
    StepRunner::skipOnError(false, [&] { txtCampo_KeyPress(campo, ascii); });
    tecladoNumerico_ = false;
    if (antes == 13) return true;
    // A code of 0 means FiltrarNumero has dealt with the key, so it is swallowed. An unchanged
    // code returns false and the box enters the character itself.
    return ascii == 0 || ascii != antes;
}

}  // namespace telvar::documents::outgoing
