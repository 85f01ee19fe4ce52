/*
 * Runs a modal search window over a recordset: the user types, the rows are filtered, and Enter
 * hands back one column of the chosen row. The first show loads and sizes the window, so the
 * recordset, search column and starting text must be set before it; a queued activation then
 * closes the window if a load step failed. Grid keys pass through the event filter, which sends
 * them to the window's handler or the grid's. Both work on the typed text, the search column and
 * the recordset's current record, and the grid is then moved to match under a flag that keeps such
 * moves from counting as the user's.
 */
#include "OrigenFilas.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "AdoEnums.h"
#include "ClassFactory.h"
#include "GeneralPRG.h"
#include "ModeloRecordset.h"
#include "Question.h"
#include "ReglasOrigenFilas.h"
#include "RejillaOrigen.h"
#include "SesionPrg.h"
#include "StepRunner.h"
#include "TituloVentana.h"
#include "TsrParametros.h"
#include "TsrRutinas.h"
#include "VbError.h"

namespace telvar::dataforms {

namespace {
// Twips in one pixel at 96 dots per inch (1440 / 96). Divisions by it are whole-number ones, so
// 250 twips become 16 pixels.
constexpr int kTwip = 15;
using R = appdef::ReglasOrigenFilas;
// Also a marker: while the strip still shows this text, Form_Load knows that no message has been
// written to it.
const QString kBuscando = QStringLiteral("Buscando............");

// Handlers run their own moves of the grid; those are no user row changes.
struct Moviendo {
    // The earlier value is put back rather than false, so guards can nest: when seguirRegistro
    // runs inside teclaVentana, its guard ends with the flag still up for the rest of the key's
    // work.
    explicit Moviendo(bool& f) : f_(f), antes_(f) { f_ = true; }
    ~Moviendo() { f_ = antes_; }
    bool& f_;
    bool antes_;
};

bool depurando() { return Sesion().modoDepuracion; }

// Window and grid keys: an error is told with OK under the program's title; 6145 is passed over.
void teclaAtrapada(const QString& nombre, const std::function<void()>& cuerpo) {
    StepRunner run(depurando());
    run.setButtons(StepRunner::Buttons::OkOnly);
    run.setMessagePrefix(QStringLiteral("Ocurrio el error: "));
    run.setTitle(GeneralPRG::TituloPrograma());
    run.step(nombre, [&] {
        try {
            cuerpo();
        } catch (const VbError& e) {
            // Caught inside the step, so 6145 ends the handler quietly where it stood, while the
            // runner gets the other errors.
            if (e.number() != 6145) throw;
        }
    });
}

// Sizing and typing: "Error inesperado" with Abort, Retry and Ignore.
StepRunner pasosInesperados() {
    StepRunner run(depurando());
    run.setMessagePrefix(QStringLiteral("Ocurrió el error No. "));
    return run;
}

// At least 16 pixels; a font 14 pixels high gives 20.
int altoFila(const QWidget* grid) { return std::max(250 / kTwip, grid->fontMetrics().height() + 6); }

// The desktop's usable area, without task bars. The large fixed rectangle serves when there is no
// screen at all, so the size limits worked out from it still hold.
QRect areaPantalla(const QWidget* w) {
    const QScreen* pantalla = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return pantalla ? pantalla->availableGeometry() : QRect(0, 0, 4000, 4000);
}
}  // namespace

OrigenFilas::OrigenFilas(QWidget* parent) : QDialog(parent), Campos(std::make_shared<appdef::cCampos>()) {
    setObjectName(QStringLiteral("OrigenFilas"));
    setWindowTitle(QStringLiteral("Buscar código"));
    // Customized hints that name the title but no system menu or close button leave the window
    // without either.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
    grid_ = new RejillaOrigen(this);
    grid_->setObjectName(QStringLiteral("grdOrigen"));
    modelo_ = new ModeloRecordset(this);
    grid_->setModel(modelo_);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab is a search key here (see eventFilter), not a move to the next cell.
    grid_->setTabKeyNavigation(false);
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Set before the rows come: changed afterwards, it resizes every row one by one.
    grid_->verticalHeader()->setDefaultSectionSize(altoFila(grid_));
    grid_->installEventFilter(this);
    picEstado_ = new QFrame(this);
    picEstado_->setObjectName(QStringLiteral("PicEstado"));
    picEstado_->setFixedHeight(R::AltoEstadoTw / kTwip);
    lblEstado_ = new QLabel(kBuscando, picEstado_);
    lblEstado_->setObjectName(QStringLiteral("LblEstado"));
    QFont f(QStringLiteral("Times New Roman"));
    f.setPointSizeF(20.25);
    lblEstado_->setFont(f);
    lblEstado_->setWordWrap(true);
    lblEstado_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->setSpacing(0);
    capa->addWidget(grid_);
    capa->addWidget(picEstado_);
    // The selection model is the one setModel made above. Giving the grid another model later
    // would replace it and lose this connection.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (moviendo_) return;
        grdOrigen_RowColChange();
    });
}

OrigenFilas::~OrigenFilas() = default;

QString OrigenFilas::Estado() const { return lblEstado_->text(); }

// Empty when there is no open recordset or ColBus is outside its fields, so titles can be built at
// any moment.
QString OrigenFilas::nombreBus() const {
    if (!datOrigen || datOrigen->State() != ado::adStateOpen || ColBus < 0 || ColBus >= datOrigen->Fields().Count())
        return QString();
    return datOrigen->Fields().Item(ColBus).Name();
}

// Unlike nombreBus it checks nothing: the recordset must be open and ColBus one of its fields.
int OrigenFilas::tipoBus() const { return datOrigen->Fields().Item(ColBus).Type(); }

void OrigenFilas::titulo() { setWindowTitle(R::TituloBusqueda(ParteIni, nombreBus())); }

void OrigenFilas::noEncontrado() { lblEstado_->setText(R::NoEncontrado(ParteIni)); }

// Needs a current record. The strip shows the second field, or the first when it is the only one;
// Null empties the strip.
void OrigenFilas::mostrarSegundo() {
    const int i = datOrigen->Fields().Count() > 1 ? 1 : 0;
    const Variant v = datOrigen->Fields().Item(i).Value();
    lblEstado_->setText(v.isNull() ? QString() : v.toText());
}

// Puts the grid on the recordset's current record, the opposite way to grdOrigen_RowColChange. The
// guard keeps that handler from answering the move and changing the search column or the strip.
void OrigenFilas::seguirRegistro() {
    Moviendo m(moviendo_);
    const int fila = modelo_->filaActual();
    if (fila < 0) {
        grid_->selectionModel()->clearCurrentIndex();
        return;
    }
    // ColBus is brought within the columns: 5 in a grid of three columns becomes 2.
    const QModelIndex i = modelo_->index(fila, std::clamp<int>(ColBus, 0, std::max(0, modelo_->columnCount() - 1)));
    grid_->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
    grid_->scrollTo(i);
}

void OrigenFilas::Form_Load() {
    // Raised before anything can fail, so showing the window again does not load it twice; a
    // second load would shift ColBus once more.
    cargado_ = true;
    Moviendo m(moviendo_);
    // The caller counts columns from 1 and the rest of the code from 0: 3 becomes 2, and 0 or less
    // becomes the first column. ColDep stays counted from 1 until aceptar subtracts it.
    ColBus = ColBus <= 0 ? 0 : std::int16_t(ColBus - 1);
    if (ColDep == 0) ColDep = 1;
    DevolvioDato = hayQueCerrar_ = Descargado = false;
    if (!datOrigen) return;
    // A failing step closes the window at its activation, with no message.
    const auto paso = [this](const std::function<void()>& cuerpo) {
        if (!StepRunner::skipOnError(depurando(), cuerpo)) hayQueCerrar_ = true;
    };
    paso([this] {
        if (datOrigen->State() != ado::adStateOpen) throw VbError(3704, QStringLiteral("El conjunto de registros está cerrado"));
        modelo_->setRecordset(datOrigen);
    });
    // Without a bound recordset there is nothing to size. A failure in the two steps after this
    // one still lets the layout run, and the window closes at its activation.
    if (hayQueCerrar_) return;
    paso([this] {
        modelo_->refrescar();
        if (datOrigen->RecordCount() > 0) {
            datOrigen->MoveLast();
            datOrigen->MoveFirst();
        }
    });
    paso([this] {
        if (datOrigen->RecordCount() < 1) return;
        datOrigen->MoveFirst();
        // A starting text moves to its first match and leaves the other rows in view; typing, by
        // contrast, filters them. A wildcard is not searched for.
        if (!ParteIni.isEmpty() && !R::EsComodin(ParteIni)) {
            datOrigen->Find(CriterioOrigen::Inicial(nombreBus(), tipoBus(), ParteIni));
            if (datOrigen->isEOF()) {
                // A search without a match ends past the last record, so the first is made current
                // again. The return leaves the loading title unset.
                datOrigen->MoveFirst();
                noEncontrado();
                return;
            }
        }
        setWindowTitle(R::TituloCarga(ParteIni, nombreBus()));
    });
    numCol_ = 0;
    StepRunner run = pasosInesperados();
    run.step(QStringLiteral("AjustarOF"), [this] { AjustarOF(); });
    seguirRegistro();
    // The strip describes the row the window opens on, as it does once the user moves; a search
    // that found nothing keeps its message.
    if (lblEstado_->text() == kBuscando)
        StepRunner::skipOnError(depurando(), [this] {
            if (datOrigen->RecordCount() > 0 && !datOrigen->isEOF() && !datOrigen->isBOF()) mostrarSegundo();
        });
}

// Takes the layout worked out from the fields, then widens it to what the font and texts need.
// Formats are set before the columns are measured, since they change the texts' widths.
void OrigenFilas::AjustarOF() {
    std::vector<DisposicionOrigen::Campo> campos;
    const bool abierto = datOrigen && datOrigen->State() == ado::adStateOpen;
    if (abierto)
        for (int i = 0; i < datOrigen->Fields().Count(); ++i)
            campos.push_back({datOrigen->Fields().Item(i).Name(), datOrigen->Fields().Item(i).Type()});
    disposicion_ = DisposicionOrigen::Calcular(Campos.get(), AncColS, campos, abierto ? datOrigen->RecordCount() : 0);
    if (disposicion_.NumCol > 0) numCol_ = disposicion_.NumCol;
    for (int c = 0; c < int(disposicion_.columnas.size()) && c < modelo_->columnCount(); ++c) {
        const ColumnaOrigen& col = disposicion_.columnas[std::size_t(c)];
        // A negative width or alignment means the layout has none for this column, and the grid
        // keeps what it had.
        if (col.ancho >= 0) grid_->setColumnWidth(c, col.ancho / kTwip);
        grid_->setColumnHidden(c, !col.visible);
        modelo_->setFormato(c, col.formato);
        if (col.alineacion >= 0) modelo_->setAlineacion(c, col.alineacion);
    }
    // The widths and heights in twips are a floor: each column takes at least its header's and
    // its texts' width, each row its font's height, and the grid shows up to 16 rows whole.
    QHeaderView* cabecera = grid_->horizontalHeader();
    int anchoColumnas = 0;
    for (int c = 0; c < modelo_->columnCount(); ++c) {
        if (grid_->isColumnHidden(c)) continue;
        // The cast is needed because QTableView makes sizeHintForColumn protected, while its base
        // class has it public.
        const int w = std::max({grid_->columnWidth(c), cabecera->sectionSizeHint(c), static_cast<QAbstractItemView*>(grid_)->sizeHintForColumn(c)});
        grid_->setColumnWidth(c, w);
        anchoColumnas += w;
    }
    const int alto = altoFila(grid_);
    // Setting the height resizes the rows, so it is done only if the font's height has changed
    // since the constructor.
    if (grid_->verticalHeader()->defaultSectionSize() != alto) grid_->verticalHeader()->setDefaultSectionSize(alto);
    const long long filas = abierto ? datOrigen->RecordCount() : 0;
    // An empty recordset still gets the height of one row; 40 records get 16 rows and a vertical
    // scroll bar, whose width is added below.
    const int visibles = int(std::clamp<long long>(filas, 1, 16));
    const int marco = 2 * grid_->frameWidth();
    const int barra = filas > visibles ? grid_->style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
    const int cabeceraFilas = grid_->verticalHeader()->isHidden() ? 0 : grid_->verticalHeader()->sizeHint().width();
    const QRect area = areaPantalla(this);
    const int anchoTodo = anchoColumnas + cabeceraFilas + marco + barra;
    // The larger of the layout's width and the measured one, cut to the screen: a layout of 6000
    // twips (400 pixels) with columns needing 520 gives 520.
    const int anchoGrid = std::min(std::max(disposicion_.anchoGrid / kTwip, anchoTodo), area.width() - 20);
    // Columns wider than the screen scroll sideways: the bar goes under the rows, not over them.
    const bool barraHorizontal = anchoGrid < anchoTodo;
    const int altoBarra = barraHorizontal ? grid_->horizontalScrollBar()->sizeHint().height() : 0;
    const int altoGrid =
        std::max(disposicion_.altoGrid / kTwip, cabecera->sizeHint().height() + visibles * alto + marco + altoBarra);
    grid_->setHorizontalScrollBarPolicy(barraHorizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    seguirRegistro();
    grid_->setFixedSize(anchoGrid, altoGrid);
    setFixedSize(std::max(disposicion_.anchoVentana / kTwip, anchoGrid),
                 std::min(altoGrid + picEstado_->height(), area.height() - 40));
    // From here on changeEvent follows the title. Titles set earlier, while the window had no
    // final size, are caught up with by the call below.
    ajustado_ = true;
    seguirTitulo();
    const int x = area.center().x() - width() / 2;
    // Placed at its usual height unless it would pass the bottom of the screen: with the area
    // ending at 1039 and a window 700 high, the top is at most 339.
    move(x, std::min(R::TopVentana / kTwip, std::max(area.top(), area.bottom() - height())));
}

void OrigenFilas::seguirTitulo() {
    // The bar shows the whole title: a longer one widens the window and its grid, within the
    // screen. It never narrows, so the window does not jump while the user types.
    const int ancho = std::min(AnchoParaTitulo(this), areaPantalla(this).width() - 20);
    if (ancho <= width()) return;
    // The grid goes first because the difference is taken from the window's old width: a window of
    // 400 needing 460 adds 60 to both. Both sizes are fixed, so neither would follow the other.
    grid_->setFixedWidth(grid_->width() + ancho - width());
    setFixedWidth(ancho);
}

void OrigenFilas::changeEvent(QEvent* e) {
    QDialog::changeEvent(e);
    if (e->type() != QEvent::WindowTitleChange || !ajustado_) return;
    const int antes = width();
    seguirTitulo();
    // Centred again across the screen only when the width changed; the height on the screen stays.
    if (width() != antes) move(areaPantalla(this).center().x() - width() / 2, y());
}

void OrigenFilas::Form_Activate() {
    if (hayQueCerrar_ && !Descargado) descargar();
}

// cerrando_ goes up before done, so later keys are swallowed and closeEvent lets the close
// through. Calling reject here would do nothing, as it leads to Form_KeyDown, which returns once
// that flag is set.
void OrigenFilas::descargar() {
    cerrando_ = true;
    Descargado = true;
    QDialog::done(QDialog::Rejected);
}

void OrigenFilas::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!cargado_) StepRunner::guardEvent(QStringLiteral("Form_Load"), [this] { Form_Load(); });
    // Queued so that a window whose load failed is closed after the show event has ended, not in
    // the middle of it.
    QTimer::singleShot(0, this, [this] { Form_Activate(); });
    grid_->setFocus();
}

void OrigenFilas::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    // The label is in no layout, so it is placed by hand at every resize.
    lblEstado_->setGeometry(0, 0, std::max(0, picEstado_->width() - 25 / kTwip), picEstado_->height());
}

// True when the current record has no password or the typed one equals it, capitals included. An
// empty answer is refused.
bool OrigenFilas::claveVendedor() {
    const Variant clave = datOrigen->Fields().Item(QStringLiteral("Clave")).Value();
    if (clave.isNull() || clave.toText().isEmpty()) return true;
    TsrParametros p;
    p.Add(QStringLiteral("Vendedor"), QStringLiteral("TEXTO"), QStringLiteral("TCASE"),
          datOrigen->Fields().Item(QStringLiteral("Nombre")).Value(), QString(), Variant(), true);
    p.Add(QStringLiteral("Clave"), QStringLiteral("TEXTO"), QStringLiteral("PASSWORD"));
    DialogoParametros(p);
    const Variant tecleada = p.Item(QStringLiteral("Clave")).Valor();
    return !tecleada.isNull() && !tecleada.isEmpty() && tecleada.toText() == clave.toText();
}

// Each part is tried on its own: if the text cannot be read, the record is still copied and the
// window still closes as accepted.
void OrigenFilas::aceptar() {
    // From here on a failure is passed over: the row is chosen.
    const auto intentar = [](const std::function<void()>& f) { StepRunner::skipOnError(false, f); };
    DevolvioDato = true;
    intentar([this] {
        // ColDep counts from 1, so 2 hands back the column at index 1. It need not be the column
        // searched in.
        const int col = ColDep - 1;
        const int fila = modelo_->filaActual();
        {
            Moviendo m(moviendo_);
            if (fila >= 0) grid_->setCurrentIndex(modelo_->index(fila, col));
        }
        ValorDev = modelo_->textoDevuelto(fila, col);
    });
    hayQueCerrar_ = true;
    intentar([this] { RegOF = appdef::TsrRutinas::RegistroTexto(*datOrigen); });
    cerrando_ = true;
    QDialog::done(QDialog::Accepted);
}

void OrigenFilas::Form_KeyDown(int key) {
    if (cerrando_) return;
    teclaAtrapada(QStringLiteral("Form_KeyDown"), [&] { teclaVentana(key); });
}

bool OrigenFilas::teclaVentana(int key) {
    Moviendo m(moviendo_);
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!datOrigen) return true;
        // A refused password leaves the window open on the same row.
        if (Tag.toUpper() == u"VENDEDORES" && !claveVendedor()) return true;
        aceptar();
        return true;
    case Qt::Key_Escape:
        DevolvioDato = false;
        ValorDev.clear();
        cerrando_ = true;
        QDialog::done(QDialog::Rejected);
        return true;
    case Qt::Key_F4:
    case Qt::Key_F5: {
        const bool atras = key == Qt::Key_F5;
        if (atras ? ParteIni.trimmed().isEmpty() : R::EsComodin(u'%' + ParteIni + u'%')) return true;
        const QString crit = CriterioOrigen::Busqueda(nombreBus(), tipoBus(), ParteIni);
        if (crit.isEmpty()) return true;
        // Kept because a search without a match leaves no current record; the bookmark brings back
        // the row the user was on.
        marcador_ = datOrigen->Bookmark();
        // Skipping one record starts the search beyond the current row, so pressing the key again
        // goes on to the next match instead of finding the same one.
        datOrigen->Find(crit, 1, atras ? ado::adSearchBackward : ado::adSearchForward);
        if (datOrigen->isEOF() || datOrigen->isBOF()) {
            datOrigen->setBookmark(marcador_);
            noEncontrado();
        } else {
            titulo();
            mostrarSegundo();
        }
        seguirRegistro();
        return true;
    }
    case Qt::Key_F7: {
        if (ParteIni.isEmpty()) return true;
        const QString crit = CriterioOrigen::Busqueda(nombreBus(), tipoBus(), ParteIni);
        if (crit.isEmpty()) return true;
        // Keeps the present criterion and starts a new text, which may be for another column.
        // Typing "AB", F7 and then "C" filters by the criterion of "AB" joined by AND to that of
        // "C". The rows do not change until the next character.
        filtroAcumulado_ = filtroAcumulado_.isEmpty() ? crit : filtroAcumulado_ + QStringLiteral(" AND ") + crit;
        ParteIni.clear();
        return true;
    }
    case Qt::Key_F12:
        datOrigen->setFilter(int(ado::adFilterNone));
        if (datOrigen->RecordCount() > 0) datOrigen->MoveFirst();
        // The model is read again before seguirRegistro, which asks it for the row of the current
        // record.
        modelo_->refrescar();
        seguirRegistro();
        return true;
    default:
        return false;
    }
}

void OrigenFilas::grdOrigen_KeyDown(int key) {
    teclaAtrapada(QStringLiteral("grdOrigen_KeyDown"), [&] {
        // Goes through an int because ColBus has 16 bits; the result is written back below.
        int col = ColBus;
        if (R::TeclaRejilla(key, col, numCol_, ParteIni)) titulo();
        ColBus = std::int16_t(col);
    });
}

void OrigenFilas::grdOrigen_KeyPress(QChar c) {
    if (c == u'\'') return;   // an apostrophe is discarded
    if (c == u'\b') {
        if (!ParteIni.isEmpty()) ParteIni.chop(1);
    } else {
        ParteIni += c;
    }
    // The typed text was changed before the step starts, so a Retry repeats the filtering without
    // adding the character a second time.
    StepRunner run = pasosInesperados();
    bool devolverFoco = true;
    run.step(QStringLiteral("grdOrigen_KeyPress"), [&] {
        Moviendo m(moviendo_);
        // With nothing left of the text only the title changes; the rows stay as the last filter
        // left them.
        if (ParteIni.isEmpty()) {
            titulo();
            return;
        }
        if (R::EsComodin(ParteIni) || ParteIni == u"*****") return;
        const QString crit = CriterioOrigen::Busqueda(nombreBus(), tipoBus(), ParteIni);
        if (crit.isEmpty()) {
            devolverFoco = false;
            return;
        }
        // The filter is replaced whole at each character: after "A" and "B" it holds the criterion
        // of "AB", not both. Criteria kept with F7 go in front.
        datOrigen->setFilter(filtroAcumulado_.isEmpty() ? crit : filtroAcumulado_ + QStringLiteral(" AND ") + crit);
        if (datOrigen->RecordCount() > 0) datOrigen->MoveFirst();
        // Counted after filtering, since mostrarSegundo needs a current record to read.
        if (datOrigen->RecordCount() < 1) {
            noEncontrado();
        } else {
            titulo();
            mostrarSegundo();
        }
        // The model resets when the filter changes and the grid loses its current cell, so it is
        // set again here.
        seguirRegistro();
    });
    if (devolverFoco) grid_->setFocus();
}

// Answers the user's own moves, by mouse or arrows: the recordset follows the grid, and the column
// reached becomes the one searched in.
void OrigenFilas::grdOrigen_RowColChange() {
    if (hayQueCerrar_ || !datOrigen) return;
    StepRunner run(depurando());
    run.setButtons(StepRunner::Buttons::OkOnly);
    run.setMessagePrefix(QStringLiteral("Error inesperado "));
    run.setTitle(QStringLiteral("RowColChange"));
    run.setIcon(vbExclamation);
    run.step(QStringLiteral("RowColChange"), [this] {
        const QModelIndex actual = grid_->currentIndex();
        // A move along the same row leaves the recordset where it is.
        if (actual.isValid() && actual.row() != modelo_->filaActual()) modelo_->irAFila(actual.row());
        if (!actual.isValid() || datOrigen->isEOF() || datOrigen->isBOF()) {
            noEncontrado();
            return;
        }
        ColBus = std::int16_t(actual.column());
        if (datOrigen->Fields().Count() > 1) {
            const Variant v = datOrigen->Fields().Item(1).Value();
            // A Null second field leaves the strip's earlier text, where mostrarSegundo would
            // empty it.
            if (!v.isNull()) lblEstado_->setText(v.toText());
        }
        titulo();
    });
}

// Returning true keeps the key from the grid. Once the window is closing, key presses are
// swallowed, so none acts on a row already chosen.
bool OrigenFilas::eventFilter(QObject* o, QEvent* e) {
    if (o != grid_ || e->type() != QEvent::KeyPress) return QDialog::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    if (cerrando_) return true;
    // The window sees every key first, then the grid.
    switch (k->key()) {
    case Qt::Key_Return: case Qt::Key_Enter: case Qt::Key_Escape:
    case Qt::Key_F4: case Qt::Key_F5: case Qt::Key_F7: case Qt::Key_F12:
        Form_KeyDown(k->key());
        return true;
    case Qt::Key_Tab: case Qt::Key_Delete:
        grdOrigen_KeyDown(k->key());
        return true;
    case Qt::Key_Left: case Qt::Key_Right: {
        grdOrigen_KeyDown(k->key());
        // The cell is moved here to the column the key handler left in ColBus, under the guard,
        // and the grid does not see the key; otherwise it would move a second time.
        Moviendo m(moviendo_);
        const int fila = grid_->currentIndex().isValid() ? grid_->currentIndex().row() : modelo_->filaActual();
        if (fila >= 0) grid_->setCurrentIndex(modelo_->index(fila, ColBus));
        return true;
    }
    case Qt::Key_Up: case Qt::Key_Down:
        grdOrigen_KeyDown(k->key());
        // The move the grid then makes is unguarded, so grdOrigen_RowColChange brings the
        // recordset to the new row.
        return false;   // the grid moves the row
    case Qt::Key_Backspace:
        grdOrigen_KeyPress(u'\b');
        return true;
    default:
        break;
    }
    const QString t = k->text();
    // Page Up or Home carry no text and Ctrl combinations give control characters, so they go on
    // to the default handling instead of being typed into the search.
    if (!t.isEmpty() && t[0].isPrint()) {
        grdOrigen_KeyPress(t[0]);
        return true;
    }
    return QDialog::eventFilter(o, e);
}

// Takes the same way as Escape in the grid, which closes through done and not through reject, so
// it does not call itself.
void OrigenFilas::reject() {
    // Esc reaches the dialog when the grid does not hold the focus.
    Form_KeyDown(Qt::Key_Escape);
}

void OrigenFilas::closeEvent(QCloseEvent* e) {
    // No control box: Enter and Esc are the ways out.
    if (!cerrando_) {
        // Alt+F4 or a close asked for by the system is refused here until one of the closing paths
        // has raised cerrando_.
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

// Must run before the window is asked for by name from the factory, which then makes a new one
// without a parent.
void RegistrarOrigenFilas() {
    ClassFactory::registerClass<QWidget>(QStringLiteral("OrigenFilas"), [] { return std::make_unique<OrigenFilas>(); });
}

}  // namespace telvar::dataforms
