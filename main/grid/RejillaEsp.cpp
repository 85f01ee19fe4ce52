/*
 * Shows a recordset in an editable grid, with a header bar for sorting, exporting and filtering, a
 * footer bar for row actions and a movable filter panel. Cargar lays out the columns, from the
 * form's definition when there is one and otherwise from the recordset's fields, and CargarRejilla
 * then copies the rows and totals them. A cell the user edits marks its row, and Guardar later
 * runs the formulas, checks the rights, gets the statement from CadenaSQL, executes it and
 * refreshes the grid. Field i sits in grid column i + 1, because column 0 is the row header, and a
 * marker column follows the fields. Cargando and MoviendoCursor are raised while code changes the
 * grid, so that its notices are not taken for the user's edits.
 */
#include "RejillaEsp.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include "Ask.h"
#include "BD_ADO.h"
#include "DlgPersonal.h"
#include "FiltroRejilla.h"
#include "ScriptGuardar.h"
#include "FormulasRejilla.h"
#include "GeneralBDOperadores.h"
#include "GeneralPRG.h"
#include "VbConvert.h"
#include "GeneralBDDatos.h"
#include "RecordStore.h"
#include "GeneralPRGPermisos.h"
#include "SentenciaFila.h"
#include "SesionPrg.h"
#include "SqlStatementCheck.h"
#include "SqlText.h"
#include "StepRunner.h"
#include "TsrADO.h"
#include "TsrAdoBL.h"
#include "TsrGeneral.h"
#include "VbError.h"
#include "cRsTmp.h"

namespace telvar::grid {

namespace {
// The divisions by this are integer ones, so fractions are dropped: 360 twips give 24 pixels, and
// 70 give 4.
constexpr int kTw = 15;  // twips per pixel

// The decimal places a column without a format shows its numbers with: a fractional column's
// (a decimal's scale, a currency's four, a binary number's own); whole-number columns (keys,
// document numbers, years) and the rest show their text as it is.
int EscalaColumna(const ado::Field& f) {
    switch (f.Type()) {
    case ado::adDecimal:
    case ado::adNumeric: return f.NumericScale();
    case ado::adCurrency: return 4;
    // -1 is not a number of places: it stands for the number's own decimals, and has to stay
    // distinct from kSinNumero, which turns number display off.
    case ado::adDouble:
    case ado::adSingle: return -1;
    default: return ModeloRejilla::kSinNumero;
    }
}

QToolButton* Boton(QWidget* padre, const QString& tip, const QIcon& icono) {
    auto* b = new QToolButton(padre);
    b->setToolTip(tip);
    b->setIcon(icono);
    b->setAutoRaise(true);
    return b;
}

// Takes the icon from the parent's style, so these buttons follow the look of the platform.
QToolButton* Boton(QWidget* padre, const QString& tip, QStyle::StandardPixmap icono) {
    return Boton(padre, tip, padre->style()->standardIcon(icono));
}

// A sheet of cells with an arrow leaving it: the style's save icon would say the rows are stored.
QIcon IconoExportar() {
    QIcon icono;
    // Each size is drawn on its own instead of scaling one picture, which keeps the thin lines
    // sharp.
    for (int lado : {16, 24, 32}) {
        QPixmap px(lado, lado);
        px.fill(Qt::transparent);
        QPainter p(&px);
        p.setRenderHint(QPainter::Antialiasing);
        // All the coordinates are on a 16-unit square, and u scales them: 1 for 16 pixels, 1.5 for
        // 24 and 2 for 32.
        const qreal u = lado / 16.0;
        p.setPen(QPen(QColor(0x21, 0x73, 0x46), u));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5 * u, 1.5 * u, 9 * u, 12 * u));
        // Three row lines at 4.5, 7.5 and 10.5 units split the sheet, which runs from 1.5 to 13.5,
        // into four equal rows.
        for (int k = 1; k < 4; ++k) p.drawLine(QPointF(1.5 * u, (1.5 + 3 * k) * u), QPointF(10.5 * u, (1.5 + 3 * k) * u));
        p.drawLine(QPointF(5 * u, 1.5 * u), QPointF(5 * u, 13.5 * u));
        p.setPen(QPen(QColor(0x1a, 0x5f, 0xb4), 1.8 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(7 * u, 10 * u), QPointF(14.5 * u, 10 * u));
        const QPointF punta[3] = {QPointF(11.5 * u, 7 * u), QPointF(14.5 * u, 10 * u), QPointF(11.5 * u, 13 * u)};
        p.drawPolyline(punta, 3);
        // The painter must let go of the pixmap before the icon takes its copy.
        p.end();
        icono.addPixmap(px);
    }
    return icono;
}

bool Depurando() { return telvar::Sesion().modoDepuracion; }
}  // namespace

// Builds the widgets and wires their signals. Everything has a Qt parent, directly or through a
// layout, so nothing is deleted by hand. The position of a button in BtRej is also the index
// PulsarBtRej switches on, so the two must change together.
RejillaEsp::RejillaEsp(QWidget* parent) : QWidget(parent) {
    Encab = new QWidget(this);
    BtSup[0] = Boton(Encab, QStringLiteral("Ordenar Ascendente"), QStyle::SP_ArrowUp);
    BtSup[1] = Boton(Encab, QStringLiteral("Ordenar Descendente"), QStyle::SP_ArrowDown);
    BtExp = Boton(Encab, QStringLiteral("Exportar a Excel"), IconoExportar());
    BtImp = Boton(Encab, QStringLiteral("Importar de Excel"), QStyle::SP_DialogOpenButton);
    cmdFiltros = Boton(Encab, QStringLiteral("Activar Filtros"), QStyle::SP_FileDialogContentsView);
    lblSup = new QLabel(QStringLiteral("Titulo"), Encab);
    lblSup->setAlignment(Qt::AlignCenter);
    auto* le = new QHBoxLayout(Encab);
    le->setContentsMargins(2, 1, 2, 1);
    le->addWidget(BtSup[0]);
    le->addWidget(BtSup[1]);
    le->addWidget(BtExp);
    le->addWidget(BtImp);
    le->addWidget(cmdFiltros);
    le->addWidget(lblSup, 1);

    rejilla = new Rejilla(this);

    Pie = new QWidget(this);
    const QStyle::StandardPixmap iconos[5] = {QStyle::SP_FileIcon, QStyle::SP_FileDialogDetailedView,
                                              QStyle::SP_DialogCancelButton, QStyle::SP_DialogSaveButton,
                                              QStyle::SP_TrashIcon};
    const char* tips[5] = {"Nuevo", "Editar", "Cancelar", "Guardar", "Eliminar"};
    auto* lp = new QHBoxLayout(Pie);
    lp->setContentsMargins(2, 1, 2, 1);
    for (int i = 0; i < 5; ++i) {
        BtRej[i] = Boton(Pie, QString::fromUtf8(tips[i]), iconos[i]);
        // New and Delete start enabled. A load with a form definition sets the buttons again from
        // the rights, while cargarPlano leaves them as they are here.
        BtRej[i]->setEnabled(i == 0 || i == 4);
        lp->addWidget(BtRej[i]);
    }
    LblInf = new QLabel(QStringLiteral("Resumen"), Pie);
    LblInf->setAlignment(Qt::AlignCenter);
    lp->addWidget(LblInf, 1);

    auto* marco = new QGroupBox(QStringLiteral("Opciones de filtro"), this);
    FraFiltroEsp = marco;
    // The panel floats over the grid outside any layout, so its size is given here once and
    // resizeEvent only moves it.
    FraFiltroEsp->resize(10575 / kTw, 3615 / kTw);
    CmbCamposFil = new QListWidget(marco);
    ListaOperadores = new QListWidget(marco);
    ListaOperadores->setFont(QFont(QStringLiteral("MS Sans Serif"), 12));
    ListaSugerencias = new QListWidget(marco);
    Valor = new QLineEdit(marco);
    Valor->setStyleSheet(QStringLiteral("background-color: #FFFFC0"));
    Valor->setFont(QFont(QStringLiteral("Times New Roman"), 14));
    CmdFiltrarEsp = new QPushButton(QStringLiteral("&Aplicar"), marco);
    CmdQuitarFil = new QPushButton(QStringLiteral("&Quitar"), marco);
    CmdOcultarFilEsp = new QPushButton(QStringLiteral("&Ocultar"), marco);
    auto* lf = new QGridLayout(marco);
    lf->addWidget(new QLabel(QStringLiteral("Campo"), marco), 0, 0);
    lf->addWidget(new QLabel(QStringLiteral("Sugerencias"), marco), 0, 2);
    lf->addWidget(CmbCamposFil, 1, 0, 4, 1);
    lf->addWidget(ListaOperadores, 1, 1, 4, 1);
    lf->addWidget(ListaSugerencias, 1, 2, 4, 1);
    lf->addWidget(new QLabel(QStringLiteral("Valor"), marco), 0, 3);
    lf->addWidget(Valor, 1, 3);
    lf->addWidget(CmdFiltrarEsp, 2, 3);
    auto* lb = new QHBoxLayout;
    lb->addWidget(CmdQuitarFil);
    lb->addWidget(CmdOcultarFilEsp);
    lf->addLayout(lb, 3, 3);
    lf->setRowStretch(4, 1);
    // The empty widget fills the stretching row 4, which holds the value box and the buttons at
    // the top of their column.
    lf->addWidget(new QWidget(marco), 4, 3);
    FraFiltroEsp->setAutoFillBackground(true);
    FraFiltroEsp->installEventFilter(this);
    FraFiltroEsp->hide();
    connect(cmdFiltros, &QToolButton::clicked, this, [this] { MostrarFiltros(); });
    connect(CmdOcultarFilEsp, &QPushButton::clicked, this, [this] { MostrarFiltros(); });
    connect(CmdFiltrarEsp, &QPushButton::clicked, this, [this] { AplicarFiltro(); });
    connect(CmdQuitarFil, &QPushButton::clicked, this, [this] { QuitarFiltro(); });
    connect(CmbCamposFil, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* it) { ElegirCampoFiltro(CmbCamposFil->row(it)); });
    // Clearing the list reports an empty text; without the test it would wipe the value the user
    // had typed.
    connect(ListaSugerencias, &QListWidget::currentTextChanged, this, [this](const QString& t) {
        if (!t.isEmpty()) Valor->setText(t);
    });

    connect(BtSup[0], &QToolButton::clicked, this, [this] { OrdenarColumna(0); });
    connect(BtSup[1], &QToolButton::clicked, this, [this] { OrdenarColumna(1); });
    connect(BtExp, &QToolButton::clicked, this, [this] { ExportarExcel(); });
    connect(BtImp, &QToolButton::clicked, this, [this] { ImportarExcel(); });
    for (int i = 0; i < 5; ++i) connect(BtRej[i], &QToolButton::clicked, this, [this, i] { PulsarBtRej(i); });
    connect(rejilla, &Rejilla::BeforeRowColChange, this, &RejillaEsp::alCambiarFilaCol);
    connect(rejilla, &Rejilla::AfterRowColChange, this, &RejillaEsp::alMoverFilaCol);
    connect(rejilla, &Rejilla::CeldaCambiada, this, &RejillaEsp::alCambiarCelda);
    // The grid and its model both have a signal called CeldaCambiada. The grid's goes to
    // alCambiarCelda, and the model's goes to alEditarCelda, which is the one that marks the row
    // as modified.
    connect(&rejilla->Modelo(), &ModeloRejilla::CeldaCambiada, this, &RejillaEsp::alEditarCelda);
    connect(rejilla, &Rejilla::ChangeEdit, this, &RejillaEsp::alEditar);
    connect(rejilla, &Rejilla::KeyPressEdit, this, &RejillaEsp::alTeclaEdicion);
    connect(rejilla, &Rejilla::KeyDownEdit, this, &RejillaEsp::alTeclaAbajoEdicion);
    connect(rejilla, &Rejilla::KeyDown, this, &RejillaEsp::alTecla);
    connect(rejilla, &Rejilla::DblClick, this, &RejillaEsp::alDobleClick);
    // Cells stay read-only until ModoBt(true) opens them.
    rejilla->Modelo().editable = false;
    resize(13920 / kTw, 4515 / kTw);
}

// Sets the type's nature as the opposite of its counterpart: "DEBITO" gives "CREDITO", any other
// text gives "DEBITO", and an empty text clears it. The comparison is exact, so case matters. The
// type is remembered so that the next load can skip the lookup.
void RejillaEsp::ContrapartidaDelTipo(const QString& td, const QString& contrapartida) {
    ContraPartidaTD = contrapartida;
    if (ContraPartidaTD.isEmpty()) NaturalezaTD.clear();
    else NaturalezaTD = ContraPartidaTD == u"DEBITO" ? QStringLiteral("CREDITO") : QStringLiteral("DEBITO");
    contraPartidaDe_ = td;
}

void RejillaEsp::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    const int w = width(), h = height();
    Encab->setGeometry(0, 0, w, 360 / kTw);
    Pie->setGeometry(0, h - 390 / kTw, w, 390 / kTw);
    // The floor of zero matters in a very small widget: at a height of 30 pixels, 30 - 44 would
    // give a negative size.
    rejilla->setGeometry(0, 360 / kTw, std::max(0, w - 70 / kTw), std::max(0, h - 660 / kTw));
    lblSup->setMaximumWidth(std::max(0, w - 70 / kTw));
    LblInf->setMaximumWidth(std::max(0, w - 2600 / kTw));
    // The panel is centred again at every resize, so a place the user dragged it to lasts until
    // then.
    FraFiltroEsp->move((w - FraFiltroEsp->width()) / 2, (h - FraFiltroEsp->height()) / 2);
}

// --- set-up ---

bool RejillaEsp::permisoVisible(const QString& codigo) {
    // Decides whether a button is shown, not whether its action may run. A refused right still
    // shows the button when the action left in accion is to request or force an authorization,
    // since the user needs the button to start that; ExportarExcel asks for the authorization
    // itself on the click.
    int nivel = 5;
    QString usuarios, accion, origen = QStringLiteral("BD"), autoriza;
    if (GeneralPRG::TienePermiso(codigo, nivel, usuarios, accion, origen, autoriza)) return true;
    const QString a = accion.trimmed().toUpper();
    return a == u"SOLICITAR" || a == u"FORZARAUT";
}

// The form definition chooses the path. Just the defined path keeps Relacion, which CadenaSQL
// later gives to the statement and Field returns as IDRELACION; the two unnamed parameters are
// ignored.
void RejillaEsp::Cargar(ado::RecordsetPtr& rsSecun, const QVariant&, const QList<int>&, const QVariant& Relacion) {
    if (FrmCfg) {
        relacion_ = Variant::fromQVariant(Relacion);
        cargarConDefinicion(rsSecun);
    } else {
        cargarPlano(rsSecun);
    }
}

// The steps are chained with &&, so one that returns false skips the rest. Their order counts: the
// key names and the recordset come before the columns, and the headers after the rows. Enlazo is
// set last because cell changes noticed outside a muted stretch turn it off in alCambiarCelda, and
// a load that stopped halfway must not count as bound.
void RejillaEsp::cargarConDefinicion(ado::RecordsetPtr& rsSecun) {
    StepRunner run(Depurando());
    run.setMessagePrefix(QStringLiteral("Ocurrio el error "));
    run.setTitle(QStringLiteral("Error inesperado  [Bt Sub Cargar]"));
    // With no definitions this stays at -1, and the "Ocultas" step then hides every field column.
    int ultimo = -1;
    int columnas = 0;  // the fields' columns, without the totals' marker column
    run.step(QStringLiteral("Relacion"), [&] { FilaNueva = false; }) &&
        run.step(QStringLiteral("Botones"), [&] {
            for (auto* b : BtRej) b->setEnabled(false);
            appdef::cSeccion& s = EsPrincipal ? FrmCfg->SeccionM() : FrmCfg->SeccionD();
            // A main grid gets its buttons at load. Any other grid keeps all five off until ModoBt
            // turns editing on.
            if (EsPrincipal) {
                BtRej[0]->setEnabled(SePuedeInsertar);
                BtRej[1]->setEnabled(SePuedeActualizar);
                BtRej[4]->setEnabled(SePuedeEliminar);
            }
            NombreLlave = s.LlaveUnica;
            llave1_ = s.Llave1;
            llave2_ = s.Llave2;
            IdxLlave = s.IdxLlaveUnica;
        }) &&
        run.step(QStringLiteral("12_800"), [&] { BtExp->setVisible(permisoVisible(QStringLiteral("12_800"))); }) &&
        run.step(QStringLiteral("12_801"), [&] { BtImp->setVisible(permisoVisible(QStringLiteral("12_801"))); }) &&
        run.step(QStringLiteral("RsRejilla"), [&] {
            NombreLlaveBD = NombreLlave;
            rsRejilla_ = rsSecun;
            // One column per field plus the row header: 6 fields make 7, and a grid that already
            // has the marker column has 8.
            columnas = rsRejilla_->Fields().Count() + 1;
            // The totals keep a marker column after the fields: a grid that has it is left as it is,
            // or every reload would reset the rows and headers twice.
            if (rejilla->Cols() != columnas + 1) rejilla->setCols(columnas);
        }) &&
        run.step(QStringLiteral("Columnas"), [&] {
            if (!cmps) return;
            ModeloRejilla::AnchosJuntos juntos(rejilla->Modelo());
            for (const auto& c : *cmps) {
                campoActual_ = c;
                ultimo = c->Index;
                // Index addresses a fixed array directly, so it is checked before the write. The
                // arrays differ in base: formOrigenCol_ goes by field index and tipoCol_ by grid
                // column, one higher. That is why col is checked again below: an Index of
                // kColumnas - 1 passes here and fails there.
                if (c->Index < 0 || c->Index >= kColumnas) throw VbError(9, QStringLiteral("Subscript out of range"));
                formOrigenCol_[std::size_t(c->Index)] = c->FormOrigen;
                const int col = c->Index + 1;
                // A definition beyond the recordset's fields has no column to set up and is passed
                // over.
                if (col >= columnas) continue;
                if (col >= kColumnas) throw VbError(9, QStringLiteral("Subscript out of range"));
                rejilla->setColWidth(col, c->AnchoCampo);
                const QString tipo = c->Tipo().toUpper();
                tipoCol_[std::size_t(col)] = tipo;
                // Columns of other types are given kSinNumero explicitly, so that a scale set by
                // an earlier load does not stay on them.
                rejilla->Modelo().setColEscala(col, tipo == u"NUMERO" ? EscalaColumna(rsRejilla_->Fields().Item(col - 1))
                                                                      : ModeloRejilla::kSinNumero);
                if (tipo == u"LOGICO") {
                    rejilla->setColDataType(col, kTipoLogico);
                } else if (tipo == u"NUMERO") {
                    // A number without a Formato is left to the scale set above.
                    if (!c->Formato.isEmpty()) rejilla->setColFormat(col, c->Formato.trimmed());
                } else if (tipo == u"TEXTO" || tipo == u"TEXTOSL" || tipo == u"TEXTOML") {
                    rejilla->setColFormat(col, QString());
                    rejilla->setColDataType(col, kTipoTexto);
                }
            }
        }) &&
        run.step(QStringLiteral("Ocultas"), [&] {
            const int n = rsRejilla_->Fields().Count();
            ModeloRejilla::AnchosJuntos juntos(rejilla->Modelo());
            // Hides the fields past the last definition: with ultimo = 2 and 5 fields, i goes to 3
            // and 4 and columns 4 and 5 get width 0. ultimo is the Index of the last definition
            // walked, not the highest one, so this relies on cmps running in Index order.
            for (int i = ultimo; i < n - 1;) rejilla->setColWidth(++i + 1, 0);
        }) &&
        run.step(QStringLiteral("CargarRejilla"), [&] { CargarRejilla(false); }) &&
        run.step(QStringLiteral("Contrapartida"), [&] {
            // The type's setting stays with the grid, as the window's type settings do: read
            // when the type changes, not at every record shown.
            if (!TD.isEmpty() && TD == contraPartidaDe_) return;
            // Forgotten before the lookup, so that if the query throws, the next load asks again
            // instead of trusting the values of another type.
            contraPartidaDe_.clear();
            ado::ConnectionPtr cn = EntornoDatos ? EntornoDatos->CN() : nullptr;
            ContrapartidaDelTipo(TD, TD.isEmpty() ? QString()
                                                  : scripts::BD_ADO::BuscarValor(
                                                        QStringLiteral("comprobantes"), QStringLiteral("IdComprobante"), TD,
                                                        QStringLiteral("Contrapartida"), QStringLiteral("'"), std::nullopt, &cn));
        }) &&
        run.step(QStringLiteral("Atributos"), [&] {
            if (!cmps) return;
            for (const auto& c : *cmps) {
                const int col = c->Index + 1;
                if (col >= columnas) continue;
                if (col >= kColumnas) throw VbError(9, QStringLiteral("Subscript out of range"));
                // The first index is the attribute and the second the grid column. AtributosCol
                // reads the table by these same numbers, and ActFormulas takes the formula from
                // position 8, so the order cannot change on its own. Numbers and flags are kept as
                // text.
                auto& a = atributosCol_;
                a[0][col] = c->FormaGenerar;
                a[1][col] = c->TipoOri;
                a[2][col] = c->SqlEL;
                a[3][col] = QString::number(c->SqlColDep);
                a[4][col] = QString::number(c->SqlColRet);
                a[5][col] = c->AnchoCols;
                a[6][col] = QString::number(c->CantCampos);
                a[7][col] = c->Forzarlista ? QStringLiteral("True") : QStringLiteral("False");
                a[8][col] = c->Formula;
                a[9][col] = c->Nombre;
                // Titles are written after the rows because loading an empty recordset clears the
                // whole model, header included.
                rejilla->setTextMatrix(0, col, c->Titulo);
                formaGenerarCol_[std::size_t(col)] = c->FormaGenerar;
                if (c->Index == IdxLlave) TDLLAVE = c->SepTD;
            }
        }) &&
        run.step(QStringLiteral("Encabezado"), [&] {
            rejilla->Modelo().setHeaderCentrado(true);
            rejilla->Refresh();
        }) &&
        run.step(QStringLiteral("Enlazo"), [&] { Enlazo = true; });
}

// Lays out a grid that has no form definition: field names serve as titles, and the scale comes
// from the field types. Without a recordset it leaves the grid as it was.
void RejillaEsp::cargarPlano(ado::RecordsetPtr& rsSecun) {
    Modo = 1;
    if (!rsSecun) return;
    rsRejilla_ = rsSecun;
    Cargando = true;
    const int n = rsRejilla_->Fields().Count();
    // The grid is widened but not narrowed, so a marker column that is already there survives a
    // reload.
    if (rejilla->Cols() < n + 1) rejilla->setCols(n + 1);
    for (int i = 0; i < n; ++i) {
        rejilla->setTextMatrix(0, i + 1, rsRejilla_->Fields()[i].Name());
        rejilla->Modelo().setColEscala(i + 1, EscalaColumna(rsRejilla_->Fields().Item(i)));
    }
    // Cargando must come down even when the load throws; left up, alCambiarCelda and alEditarCelda
    // would ignore the user's edits from then on.
    try {
        CargarRejilla(false);
    } catch (...) {
        Cargando = false;
        throw;
    }
    Cargando = false;
}

// Copies the recordset's rows into the grid and totals them. With ActualizarDatos it first runs
// the same source again and replaces rsRejilla_, and it does not set the old recordset's filter or
// sort on the new one; sorting and filtering therefore call it with false. Totalling also clears
// FilaNueva and FilaModificada, so a reload drops the mark of a pending edit.
void RejillaEsp::CargarRejilla(bool ActualizarDatos) {
    if (ActualizarDatos && rsRejilla_ && EntornoDatos) {
        const QString fuente = rsRejilla_->Source();
        rsRejilla_ = EntornoDatos->OpenRS(fuente, ado::adLockReadOnly, ado::adOpenStatic, false, true);
    }
    if (!rsRejilla_) {
        Ask::msgBox(QStringLiteral("Ocurrio un error mientras intentaba actualizar datos\nSe recomienda cerrar el "
                                   "Formulario y abrilo de nuevo, Si el problema persiste consulte a Soporte Tecnico"));
        return;
    }
    // Filling cells raises change notices, and while this is up they are ignored.
    MoviendoCursor = true;
    if (rsRejilla_->RecordCount() <= 0) {
        rejilla->Modelo().ClearDatos();
        rejilla->setRows(1);
        rejilla->Modelo().Clear();
        // Clear has just emptied the header. A plain grid gets its field names back here, while a
        // defined one gets its titles in the "Atributos" step.
        for (int i = 0; i < rsRejilla_->Fields().Count() && i + 1 < rejilla->Cols(); ++i)
            if (!FrmCfg) rejilla->setTextMatrix(0, i + 1, rsRejilla_->Fields()[i].Name());
    } else {
        // Reading the rows moves the recordset's cursor, so the current record is remembered and
        // restored. At BOF or EOF there is no current record to mark, and the variant stays empty.
        const Variant marca = rsRejilla_->isEOF() || rsRejilla_->isBOF() ? Variant() : rsRejilla_->Bookmark();
        rsRejilla_->MoveFirst();
        rejilla->LoadRows(rsRejilla_->GetRowsShared());
        if (!marca.isEmpty()) rsRejilla_->setBookmark(marca);
    }
    MoviendoCursor = false;
    TotalizarRejilla();
}

// Redraws the grid after the recordset itself has changed, without a new query. LeerFilaNueva uses
// it once the host has brought in the new line.
void RejillaEsp::FilasCambiadas() {
    // Without rows the grid empties its header too: the columns are laid out again.
    if (!rsRejilla_ || rsRejilla_->RecordCount() <= 0) {
        // Cargar takes its recordset by non-const reference and assigns rsRejilla_ from it, so it
        // is handed a separate handle and not the member itself.
        ado::RecordsetPtr rs = rsRejilla_;
        Cargar(rs, {}, {}, relacion_.toQVariant());
        return;
    }
    CargarRejilla(false);
}

// The match is exact, case included, and an unknown ID gives a null pointer.
ado::RecordsetPtr RejillaEsp::CollRsRet(const QString& ID) const {
    for (const auto& c : rsRetornos_)
        if (c.ID() == ID) return c.rs;
    return nullptr;
}

// Keeps one recordset per ID by erasing the earlier entry before adding the new one. A null
// recordset is refused before anything is erased, so this cannot be used to remove an entry.
void RejillaEsp::setCollRsRet(const QString& ID, const ado::RecordsetPtr& New_Rs) {
    if (!New_Rs) throw VbError(91, QStringLiteral("Object variable not set"));
    std::erase_if(rsRetornos_, [&](const cCursor& c) { return c.ID() == ID; });
    cCursor c;
    c.setID(ID);
    c.rs = New_Rs;
    rsRetornos_.push_back(std::move(c));
}

// Asking for the last row as the top one scrolls the grid to its end.
void RejillaEsp::VerUF() { rejilla->setTopRow(rejilla->Rows() - 1); }

void RejillaEsp::MoverA(long Posicion) {
    rejilla->setRow(int(Posicion));
    long n = Posicion;
    // For a row at or below the top one, the visibility test uses the next row, so the target does
    // not end up cut off at the bottom edge. With TopRow 1, 20 rows and Posicion 10, row 11 is
    // tested, and if it is out of sight, row 10 is shown. A row above the top one is tested
    // itself.
    if (Posicion >= rejilla->TopRow() && Posicion < rejilla->Rows() - 1) n = Posicion + 1;
    if (!rejilla->RowIsVisible(int(n))) rejilla->ShowCell(int(Posicion), 1);
    if (Posicion >= rejilla->Rows() - 1) rejilla->setTopRow(rejilla->Rows() - 1);
}

// Makes a temporary recordset from a clone, so that the copying does not move the current record
// behind the grid. The result is left on its first row, and it is null when the grid has no
// recordset.
ado::RecordsetPtr RejillaEsp::CrearRsTEMP() {
    if (!rsRejilla_) return nullptr;
    cRsTmp t;
    t.setRsOrigen(t.Clone(rsRejilla_, ado::adLockUnspecified));
    t.CrearRsTMP(2);
    if (t.rstmp->RecordCount() > 0) t.rstmp->MoveFirst();
    return t.rstmp;
}

// Attribute numbers are those of the table filled in the "Atributos" step. Anything out of range
// gives an empty text, so callers need no check of their own.
QString RejillaEsp::AtributosCol(int atributo, int c) const {
    if (atributo < 0 || atributo > 9 || c < 0 || c >= kColumnas) return {};
    return atributosCol_[std::size_t(atributo)][std::size_t(c)];
}

// --- totals ---

void RejillaEsp::totalizar(int forma) {
    // Without a recordset both the field and row counts are 0. The new and modified flags are
    // cleared here because totals are taken after a load or a save, when no row is pending.
    const int n = rsRejilla_ ? rsRejilla_->Fields().Count() : 0;
    totales_.Totalizar(rejilla->Modelo(), n, rsRejilla_ ? rsRejilla_->RecordCount() : 0,
                       TotalesRejilla::Forma(forma));
    FilaNueva = false;
    FilaModificada = false;
}

void RejillaEsp::TotalizarRejilla() { totalizar(int(TotalesRejilla::Forma::PorCampo)); }
void RejillaEsp::TotalizarRejillaX() { totalizar(int(TotalesRejilla::Forma::PorColumna)); }
void RejillaEsp::TotalizarRejilla1() { totalizar(int(TotalesRejilla::Forma::ConEncabezado)); }

Currency RejillaEsp::SubTotal(long Operacion, int IdxCampo) {
    // The range is checked here just in debug mode; otherwise the indices go on to totales_ as
    // they came.
    if (Depurando() && (IdxCampo < 0 || IdxCampo >= TotalesRejilla::kCampos || Operacion < 0 ||
                        Operacion >= TotalesRejilla::kOperaciones))
        throw VbError(9, QStringLiteral("Subscript out of range"));
    return totales_.SubTotal(int(Operacion), IdxCampo);
}

// --- formulas ---

QStringList RejillaEsp::nombresCampos() const {
    // Names come in field order, so position i belongs to grid column i + 1. Without a recordset
    // the list is empty.
    QStringList n;
    if (!rsRejilla_) return n;
    for (int i = 0; i < rsRejilla_->Fields().Count(); ++i) n << rsRejilla_->Fields()[i].Name();
    return n;
}

void RejillaEsp::ActFormulas(int fila) {
    grid::ActFormulas(rejilla->Modelo(), fila, nombresCampos(), [this](int c) { return AtributosCol(8, c); });
}

// --- row save ---

bool RejillaEsp::Guardar(int& OldRow) {
    // Returning true tells the caller that nothing is pending in the row any more, and false that
    // it has to stay there. A row of -1 means the current one, and the number found is written
    // back to the caller.
    if (OldRow == -1) OldRow = rejilla->Row();
    if (ModEdit && FilaModificada) {
        // Formulas run before the signal, so listeners and the statement both see the calculated
        // values.
        ActFormulas(OldRow);
        bool ok = true;
        // The signal is given copies, so a listener cannot change the grid's own NombreTabla or
        // EsPrincipal through them. Setting ok to false stops the save.
        QString tabla = NombreTabla;
        bool principal = EsPrincipal;
        emit AntesDeGuardar(rejilla, tabla, OldRow, principal, ok);
        if (!ok) {
            Enfocar();
            return false;
        }
        // CadenaSQL reads its row from FilaActual, so it has to be set before that call.
        FilaActual = OldRow;
        // Each kind of statement needs its own right.
        if (FilaNueva ? !SePuedeInsertar : !SePuedeActualizar) {
            Ask::msgBox(FilaNueva ? QStringLiteral("No tiene permiso para agregar registros en esta tabla")
                                  : QStringLiteral("No tiene permiso para modificar registros en esta tabla"),
                        vbExclamation);
            Enfocar();
            return false;
        }
        // There are three outcomes: no value means the row was refused and errorFila_ says why, a
        // text of up to three characters means there is nothing to execute, and anything longer is
        // the statement.
        const auto fila = CadenaSQL();
        if (!fila) {
            Ask::msgBox(errorFila_, vbInformation);
            Enfocar();
            return false;
        }
        const QString sql = *fila;
        if (sql.size() > 3) {
            if (Depurando()) DlgPersonal::MostrarTexto(sql);
            // A missing connection takes the same path as a failed statement, reported as error
            // 91. Returning false from here leaves FilaModificada and FilaNueva set, so the row
            // can be saved again.
            if (!EntornoDatos || !EntornoDatos->ExecuteSQL(sql)) {
                const QString num = EntornoDatos ? QString::number(EntornoDatos->LastErrorNumber()) : QStringLiteral("91");
                const QString desc = EntornoDatos ? EntornoDatos->LastErrorDesc() : QStringLiteral("Sin conexión");
                DlgPersonal::MensajePersonal(QStringLiteral("Error guardando datos..."),
                                             QStringLiteral("Ocurrio el error ") + num + QStringLiteral(": ") + desc + QStringLiteral("\r\n") +
                                                 QStringLiteral("Para ver la sentencia que provoco el error haga "
                                                                "click en el Logo"),
                                             QStringLiteral("Aceptar"), 0, 0, 5000, 0, sql);
                return false;
            }
        }
        FilaModificada = false;
        FilaNueva = false;
        bool totales = false;
        // A main grid just renews its totals. A detail grid first tries to read back the single
        // new line, and when that is not possible, as after an update, which leaves no new key, it
        // runs its whole query again.
        if (EsPrincipal) TotalizarRejilla();
        else if (!LeerFilaNueva(totales)) CargarRejilla(true);
        Enfocar();
        // When the host has already brought the header's totals along with the line, the change is
        // not announced a second time.
        if (!totales) emit CambioDatos();
        ModoBt(true);
        return true;
    }
    // Reached when there is no edit to store. A line that was added and never filled in is the
    // last row, and it is removed so that it does not stay behind as an empty record.
    if (FilaNueva) {
        MoviendoCursor = true;
        rejilla->RemoveItem(rejilla->Rows() - 1);
        MoviendoCursor = false;
        FilaNueva = false;
        Enfocar();
    }
    return true;
}

// A new line just saved is read back alone by the host, with every line's key (and the header's
// totals), in one round trip: what the server stored of it; the whole detail is read again when
// another workstation added, removed or moved a line meanwhile, or the host cannot read it so.
bool RejillaEsp::LeerFilaNueva(bool& totales) {
    totales = false;
    // CadenaSQL leaves both key members empty unless it built a statement for a new row, so
    // updates stop here and get the full reload.
    if (llaveNueva_.isEmpty() || campoLlaveNueva_.isEmpty() || !rsRejilla_) return false;
    bool leida = false;
    // The host changes the recordset in place and answers through the last two arguments. If the
    // line was not read, totales goes back to false, so Guardar still announces the change.
    emit FilaNuevaGuardada(*rsRejilla_, campoLlaveNueva_, llaveNueva_, leida, totales);
    if (leida) FilasCambiadas();
    else totales = false;
    return leida;
}

std::optional<QString> RejillaEsp::CadenaSQL() {
    // Builds the statement for row FilaActual from a save map, taken from dat_guardar when the
    // form's settings live in the database and from the section's own fields otherwise. It also
    // leaves the new row's key in llaveNueva_ and campoLlaveNueva_ for LeerFilaNueva, so it must
    // run before that.
    std::vector<FilaMapa> mapa;
    if (FrmCfg && FrmCfg->Origen == appdef::CfgBD) {
        if (!EntornoDatos) return QString();
        auto rs = EntornoDatos->OpenRS(QStringLiteral("SELECT * FROM dat_guardar WHERE IdForm = ") + ado::sqlLiteral(Formulario) +
                                       QStringLiteral(" AND Tabla IS NOT NULL AND Tabla <> '' ORDER BY IndexC"));
        if (rs) mapa = LeerMapa(*rs);
    } else if (SecCfg && SecCfg->Campos().rsg()) {
        // A clone is read so that the cursor of the section's recordset stays where it was.
        auto rs = SecCfg->Campos().rsg()->Clone();
        mapa = LeerMapa(*rs);
    }
    // A row without a save map would be dropped while the grid shows it as saved. (A grid bound
    // to no database has nowhere to write.)
    const QString ventana = FrmCfg && !FrmCfg->Titulo.isEmpty() ? FrmCfg->Titulo : Formulario;
    if (mapa.empty() && EntornoDatos) {
        errorFila_ = engine::ScriptGuardar::SinDefinicion(
            ventana, QStringLiteral("la definición de guardado (dat_guardar) del detalle ") + Formulario);
        return std::nullopt;
    }
    ContextoFila ctx;
    ctx.m = &rejilla->Modelo();
    ctx.fila = FilaActual;
    ctx.nueva = FilaNueva;
    ctx.relacion = relacion_.toText();
    ctx.valorLlave = ValorLlave;
    ctx.nombreLlave = NombreLlave;
    ctx.claveHija = ClaveHija;
    // The section's second key wins; llave2_, taken during the load, serves when there is no
    // section.
    ctx.llave2 = SecCfg ? SecCfg->Llave2 : llave2_;
    ctx.mes = telvar::Sesion().mesACT;
    ctx.puesto = telvar::Sesion().puesto;
    ctx.prefijo = telvar::Sesion().prefijo;
    ctx.consecutivo = [this](const QString& t) { return EntornoDatos ? EntornoDatos->TablaConsec(t) : 0; };
    ctx.sinTipo = [](const QString& campo) {
        Ask::msgBox(QStringLiteral("El campo << ") + campo + QStringLiteral(" >> No tiene un tipo de datos personalizado"));
    };
    ctx.valorPred = [this](const QString& nombre) {
        appdef::cCampoPtr c;
        return cmps && cmps->ExisteCmp(nombre, &c) && c ? c->ValorPred : QString();
    };
    ctx.posicion = [](const QString& tabla, const QString& columna, const QString& relacion) {
        const auto t = ado::sqlOwnName(tabla), c = ado::sqlOwnName(columna);
        if (!t || !c) return QString();
        return QStringLiteral("(SELECT IFNULL(MAX(Orden), 0) + 1 FROM ") + *t + QStringLiteral(" WHERE ") + *c +
               QStringLiteral(" = ") + ado::sqlLiteral(relacion) + u')';
    };
    SentenciaFila s(ctx);
    // The key's quoting goes in and comes back, because building the statement may settle it and
    // eliminarFila uses the same member.
    s.setSepLlave(SepLlave);
    const auto sql = s.CadenaSQL(mapa);
    SepLlave = s.SepLlave();
    errorFila_ = s.error;
    // The key is kept just for a new row that got a statement. Clearing it in the other cases
    // stops a later update from reading back an earlier line.
    llaveNueva_ = ctx.nueva && sql ? s.UltimaLlave() : QString();
    campoLlaveNueva_ = llaveNueva_.isEmpty() ? QString() : s.CampoUltimaLlave();
    return sql;
}

// 1 is the parent key and 2 the child key; any other order gives an empty name, which idLlave
// treats as not found.
QString RejillaEsp::NomLlave(std::uint8_t OrdenLlave) const {
    if (OrdenLlave == 1) return ClavePadre;
    if (OrdenLlave == 2) return ClaveHija;
    return {};
}

std::int32_t RejillaEsp::idLlave(std::uint8_t OrdenLlave) const {
    const QString nombre = NomLlave(OrdenLlave);
    const QStringList campos = nombresCampos();
    if (!nombre.isEmpty())
        for (int i = 0; i < campos.size(); ++i)
            if (campos[i].compare(nombre, Qt::CaseInsensitive) == 0) return i;
    // An unknown key shows this message and returns 0. Since 0 is also the first field's index,
    // the caller cannot tell the two apart by the result.
    Ask::msgBox(QStringLiteral("Llamada erronea a la función << IdLlave >>"));
    return 0;
}

QString RejillaEsp::ConvertirSQL(const QString& texto, int fila) const {
    return grid::ConvertirSQL(texto, rejilla->Modelo(), fila);
}

// Reads a value of the current row by field name, with Ok telling whether the name was known.
// IDRELACION is answered first because it belongs to the whole grid and needs no column.
Variant RejillaEsp::Field(const QString& Nombre, bool& Ok) const {
    Ok = false;
    if (Nombre.compare(u"IDRELACION", Qt::CaseInsensitive) == 0) {
        Ok = true;
        return relacion_;
    }
    appdef::cCampoPtr c;
    if (!cmps || !cmps->ExisteCmp(Nombre, &c)) return Variant(QString());
    const QString t = rejilla->TextMatrix(rejilla->Row(), c->Index + 1);
    Ok = true;
    // An empty cell becomes false or 0 for logical and numeric fields, so callers can calculate
    // with it. A filled one is returned as its text, even when the field is a number.
    if (t.isEmpty()) {
        const QString tipo = c->Tipo().toUpper();
        if (tipo == u"LOGICO") return Variant(false);
        if (tipo == u"NUMERO") return Variant(0);
    }
    return Variant(t);
}

void RejillaEsp::setField(const QString& Nombre, bool& Ok, const Variant& valor) {
    Ok = false;
    appdef::cCampoPtr c;
    // Looks the field up by the form's code, a hyphen and the name, as in F1-Total, while Field
    // passes the bare name to ExisteCmp. Ok stays false when nothing is found.
    if (!cmps || !FrmCfg || !(c = cmps->Item(FrmCfg->CodForm + u'-' + Nombre))) return;
    rejilla->setTextMatrix(rejilla->Row(), c->Index + 1, valor.toText());
    Ok = true;
}

// Recognizes the blank line waiting for input: both its marker and its field columns are empty.
// Column 0 is left out of the test because AddItem puts the row number there.
bool RejillaEsp::esFilaEntrada(int r) const {
    const int marca = rejilla->Cols() - 1;
    if (r < 1 || r >= rejilla->Rows() || !rejilla->TextMatrix(r, marca).isEmpty()) return false;
    for (int c = 1; c < marca; ++c)
        if (!rejilla->TextMatrix(r, c).isEmpty()) return false;
    return true;
}

void RejillaEsp::ModoBt(bool ModEdicion) {
    ModEdit = ModEdicion;
    rejilla->Modelo().editable = ModEdit;
    if (!ModEdit) {
        for (auto* b : BtRej) b->setEnabled(false);
        return;
    }
    // The last row is tested first, so repeated calls, such as the one after each save, do not
    // pile up blank lines. With 5 rows, 0 to 4, the new one becomes row 5 and is labelled 5.
    if (SePuedeInsertar && !esFilaEntrada(rejilla->Rows() - 1)) {
        MoviendoCursor = true;
        rejilla->AddItem(QString::number(rejilla->Rows()));
        MoviendoCursor = false;
    }
    BtRej[0]->setEnabled(SePuedeInsertar);
    BtRej[1]->setEnabled(SePuedeActualizar);
    BtRej[2]->setEnabled(false);
    BtRej[3]->setEnabled(false);
    BtRej[4]->setEnabled(SePuedeEliminar);
}

void RejillaEsp::Enfocar() {
    rejilla->setFocus();
    // Row 0 is the header, so the cursor goes down to the first data row if there is one.
    if (rejilla->Row() < 1 && rejilla->Rows() > 1) rejilla->setRow(1);
}

// --- footer bar ---

void RejillaEsp::PulsarBtRej(int Index) {
    if (!rsRejilla_) return;
    // The actions need a current record. With no records the click is dropped; with the cursor off
    // either end it is brought back to the first one.
    if (rsRejilla_->isBOF() || rsRejilla_->isEOF()) {
        if (rsRejilla_->RecordCount() <= 0) return;
        Ask::msgBox(QStringLiteral("Esta interrupcion debe quitarse cuando se compruebe que no ocurrira un error"));
        rsRejilla_->MoveFirst();
    }
    // Swaps the two groups of buttons: New, Edit and Delete while idle, Cancel and Save while
    // editing.
    auto edicion = [this](bool editando) {
        BtRej[0]->setEnabled(!editando);
        BtRej[1]->setEnabled(!editando);
        BtRej[4]->setEnabled(!editando);
        BtRej[2]->setEnabled(editando);
        BtRej[3]->setEnabled(editando);
    };
    switch (Index) {
    case 0:
        // A second click while a new line is pending does not add another.
        if (!FilaNueva) {
            rejilla->AddItem(QString::number(rejilla->Rows()));
            rejilla->setRow(rejilla->Rows() - 1);
            // The line counts as new only if the cursor really reached it. It starts unmodified,
            // so Guardar removes it if nothing is typed.
            if (rejilla->Row() == rejilla->Rows() - 1) {
                FilaNueva = true;
                FilaActual = rejilla->Row();
                FilaModificada = false;
            }
        }
        Enfocar();
        edicion(true);
        break;
    case 1:
        if (SecCfg && SecCfg->PermitirEDIT) edicion(true);
        break;
    case 2:
    case 3:
        edicion(false);
        break;
    case 4:
        if (SecCfg && SecCfg->PermitirDELETE) eliminarFila();
        break;
    default:
        break;
    }
}

// Deletes the recordset's current record, not whatever the grid highlights, so the two must be on
// the same row. PulsarBtRej has already made sure that there is a current record.
void RejillaEsp::eliminarFila() {
    const ado::Field campo = rsRejilla_->Fields()[IdxLlave];
    const QString valor = campo.Value().toText();
    QString estado;
    // A record whose state is "0001" has been synchronized with another database and is kept.
    if (GeneralBD::EstadoRegistro(QStringLiteral("SINCRO"), NombreTabla, NombreLlave, valor, estado, CN) &&
        estado == u"0001") {
        Ask::msgBox(QStringLiteral("Este Registro Ya Fue Sincronizado con otra Base de Datos no se puede Eliminar"),
                    vbInformation);
        return;
    }
    // Text and date keys are always quoted; a bare key must be a number.
    const bool comillas = ado::isTextType(campo.Type()) || ado::isDateType(campo.Type());
    SepLlave = comillas ? QStringLiteral("'") : QString();
    const QString literal = LiteralLlave(valor, SepLlave);
    // Taken before the reload, which replaces the recordset and loses its position.
    const long long p = rsRejilla_->AbsolutePosition();
    if (Ask::msgBox(QStringLiteral("Esta seguro que desea borrar el Item # ") + QString::number(p) + QStringLiteral("\r") +
                        QStringLiteral("Clausula de Eliminacion ") + NombreLlave + QStringLiteral(" = ") + literal +
                        QStringLiteral(";"),
                    vbYesNo, QStringLiteral("Advertencia...")) != vbYes)
        return;
    const QString sql = QStringLiteral("DELETE FROM ") + NombreTabla + QStringLiteral(" WHERE ") + NombreLlave +
                        QStringLiteral(" = ") + literal + QStringLiteral(";");
    if (Depurando()) DlgPersonal::MostrarTexto(sql);
    if (!EntornoDatos) {
        Ask::msgBox(QStringLiteral("Este [DataSet] No esta enlazado al Formulario"));
        return;
    }
    if (NombreTabla.isEmpty()) {
        Ask::msgBox(QStringLiteral("Este [DataSet] No esta enlazado a una Tabla"));
        return;
    }
    if (!EntornoDatos->ExecuteSQL(sql)) {
        Ask::msgBox(QStringLiteral("No se pudo eliminar el registro\r\n") + QString::number(EntornoDatos->LastErrorNumber()) +
                    QStringLiteral(": ") + EntornoDatos->LastErrorDesc());
        return;
    }
    FilaModificada = false;
    FilaNueva = false;
    CargarRejilla(true);
    Enfocar();
    emit CambioDatos();
    const long long n = rsRejilla_ ? rsRejilla_->RecordCount() : 0;
    if (n <= 0) return;
    // The cursor returns to the same position, or to the last row if that one is gone: deleting
    // row 3 of 5 gives min(3, 4) = 3, and deleting row 5 gives 4. Positions count from 1 and row 0
    // is the header, so the number serves for both recordset and grid.
    const long long destino = std::min(p, n);
    rsRejilla_->setAbsolutePosition(destino);
    MoviendoCursor = true;
    rejilla->setRow(int(destino));
    MoviendoCursor = false;
}

// --- filter panel ---

appdef::cCampoPtr RejillaEsp::DefinicionCampo(int i) const {
    // The section counts its fields from 1 and i counts from 0. Where the section has no such
    // field, a definition is made from the recordset's name and type, or left blank if i is out of
    // range. The result is never null, which the callers rely on.
    if (SecCfg) {
        if (auto c = SecCfg->Campos().Item(i + 1)) return c;
    }
    auto c = std::make_shared<appdef::cCampo>();
    if (rsRejilla_ && i >= 0 && i < rsRejilla_->Fields().Count()) {
        const ado::Field f = rsRejilla_->Fields()[i];
        c->setID(f.Name());
        c->Nombre = f.Name();
        c->setTipo(scripts::BD_ADO::TipoCampo(f.Type()));
    }
    return c;
}

void RejillaEsp::MostrarFiltros() {
    // isHidden tells whether the panel itself was hidden, whereas isVisible would also depend on
    // the windows around it.
    if (!FraFiltroEsp->isHidden()) {
        FraFiltroEsp->hide();
        cmdFiltros->setToolTip(QStringLiteral("Activar Filtros"));
        return;
    }
    FraFiltroEsp->show();
    FraFiltroEsp->raise();
    cmdFiltros->setToolTip(QStringLiteral("Ocultar Filtros"));
    CmbCamposFil->clear();
    if (!rsRejilla_) return;
    for (int i = 0; i < rsRejilla_->Fields().Count(); ++i) CmbCamposFil->addItem(rsRejilla_->Fields()[i].Name());
    const int i = rejilla->Col() - 1;
    if (i < 0 || i >= CmbCamposFil->count()) return;
    CmbCamposFil->setCurrentRow(i);
    // Selecting a row from code does not raise itemClicked, so the field's operators are loaded by
    // an explicit call.
    ElegirCampoFiltro(i);
    // No operator is left selected; AplicarFiltro takes the first one if the user does not choose.
    ListaOperadores->setCurrentRow(-1);
}

void RejillaEsp::ElegirCampoFiltro(int i) {
    ListaSugerencias->clear();
    campoActual_ = DefinicionCampo(i);
    ListaOperadores->clear();
    const QString tipo = campoActual_->Tipo();
    const auto ops = OperadoresPara(tipo);
    // Each op is an index into the session's operator table. Just its name goes into the list, and
    // AplicarFiltro finds the index again from that name.
    for (int op : ops) ListaOperadores->addItem(telvar::Sesion().operadoresFiltro[std::size_t(op)].nombre);
    if (ops.isEmpty()) return;
    ListaOperadores->setCurrentRow(0);
    const QString t = Valor->text();
    const QString fecha = VbConvert::dateToString(telvar::FechaSesion());
    // "0" counts as empty because it is what this method itself puts in for numbers: moving on to
    // a text field then clears it. Any other value is kept if it suits the new type, so "12" stays
    // for a number and "abc" becomes "0".
    if (t.isEmpty() || t == u"0") {
        if (tipo == u"NUMERO") Valor->setText(QStringLiteral("0"));
        else if (tipo == u"FECHA") Valor->setText(fecha);
        else if (tipo == u"LOGICO") {
            ListaSugerencias->addItems({QStringLiteral("SI"), QStringLiteral("NO")});
            // Selecting the first suggestion also copies "SI" into Valor through the list's
            // signal.
            ListaSugerencias->setCurrentRow(0);
        } else Valor->clear();
    } else if (tipo == u"NUMERO" && !VbConvert::parseDouble(t)) {
        Valor->setText(QStringLiteral("0"));
    } else if (tipo == u"FECHA" && !VbConvert::parseDate(t)) {
        Valor->setText(fecha);
    }
}

// Turns the chosen field, operator and value into a condition and adds it to the recordset's
// filter. A missing choice is thrown as an error, which stops the chain before the filter is
// touched.
void RejillaEsp::AplicarFiltro() {
    StepRunner run(Depurando());
    run.setMessagePrefix(QStringLiteral("Ocurrió el error # :"));
    run.setTitle(QStringLiteral("Error inesperado"));
    int op = 0;
    QString condicion;
    run.step(QStringLiteral("Campo"), [&] {
        const int i = CmbCamposFil->currentRow();
        if (i < 0) throw VbError(5, QStringLiteral("No hay un campo elegido"));
        campoActual_ = DefinicionCampo(i);
    }) && run.step(QStringLiteral("Operador"), [&] {
        if (ListaOperadores->count() == 0) throw VbError(5, QStringLiteral("No hay operadores para este campo"));
        if (ListaOperadores->currentRow() < 0) ListaOperadores->setCurrentRow(0);
        op = GeneralBD::IndiceOperador(ListaOperadores->currentItem()->text());
        // An operator name missing from the table is reported in the status notice, and the filter
        // goes on with the first operator.
        if (op < 0) {
            GeneralPRG::AvisoEstado(QStringLiteral("Hay un error en la aplicación de un filtro"));
            op = 0;
        }
    }) && run.step(QStringLiteral("Condicion"), [&] {
        condicion = CondicionFiltro(CmbCamposFil->currentItem()->text(), campoActual_->Tipo(), op, Valor->text());
    }) && run.step(QStringLiteral("Filter"), [&] {
        const Variant f = rsRejilla_->Filter();
        // An ADO filter can also be a constant or a set of bookmarks; these are not text to add to
        // and count as no filter.
        const QString actual = f.type() == VarType::String ? f.toText() : QString();
        // Conditions accumulate, so each use of Apply narrows the rows further until QuitarFiltro
        // drops them together.
        rsRejilla_->setFilter(AgregarCondicion(actual, condicion));
    }) && run.step(QStringLiteral("CargarRejilla"), [&] { CargarRejilla(false); });
}

void RejillaEsp::QuitarFiltro() {
    if (!rsRejilla_) return;
    rsRejilla_->setFilter(QString());
    CargarRejilla(false);
}

// Lets the user drag the filter panel with the left button. The handled events are consumed, and
// the rest go on as usual.
bool RejillaEsp::eventFilter(QObject* o, QEvent* e) {
    if (o == FraFiltroEsp) {
        if (e->type() == QEvent::MouseButtonPress) {
            auto* m = static_cast<QMouseEvent*>(e);
            if (m->button() != Qt::LeftButton) return false;
            Arrastrando = true;
            ArrastreX = m->position().toPoint().x();
            ArrastreY = m->position().toPoint().y();
            FraFiltroEsp->setCursor(Qt::SizeAllCursor);
            return true;
        }
        if (e->type() == QEvent::MouseMove && Arrastrando) {
            auto* m = static_cast<QMouseEvent*>(e);
            const QPoint p = m->position().toPoint();
            // The press point is kept in the panel's own coordinates, so the panel moves by the
            // difference: pressed at x = 10 and now at 14, a panel at 100 goes to 104. That puts
            // the pointer back at 10 inside it, and the next move starts without drift.
            FraFiltroEsp->move(FraFiltroEsp->x() + p.x() - ArrastreX, FraFiltroEsp->y() + p.y() - ArrastreY);
            return true;
        }
        if (e->type() == QEvent::MouseButtonRelease && Arrastrando) {
            Arrastrando = false;
            FraFiltroEsp->unsetCursor();
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

// --- header bar ---

void RejillaEsp::OrdenarColumna(int Index) {
    const int col = rejilla->Col();
    // The row header and the marker column have no field behind them, so they cannot be sorted.
    if (col <= 0 || !rsRejilla_ || col - 1 >= rsRejilla_->Fields().Count()) return;
    const QString nombre = rsRejilla_->Fields()[col - 1].Name();
    // The recordset is sorted, not the grid, so that rows and records keep the same order; the
    // grid is then filled from it again.
    if (Index == 0) rsRejilla_->setSort(nombre);
    else if (Index == 1) rsRejilla_->setSort(nombre + QStringLiteral(" DESC"));
    else return;
    CargarRejilla(false);
}

void RejillaEsp::ExportarExcel() {
    if (!rsRejilla_ || !EntornoDatos) return;
    QString accion, mensaje, autoriza;
    // The right is asked for again on the click because permisoVisible also shows the button to
    // users who can merely request it.
    if (!GeneralPRG::Autorizar(QStringLiteral("12_800"), QStringLiteral("Exportando datos..."), 5, QString(), accion,
                               mensaje, QStringLiteral("BD"), autoriza))
        return;
    // Exports a clone, which leaves the grid's current record alone. It is held in a member
    // because the export receives its address.
    copiaExport_ = TsrAdoBL::Clone(rsRejilla_, false, -1);
    EntornoDatos->ExportarExcel(&copiaExport_, true, QString(), nullptr);
}

// --- grid notices ---

// Any change of a cell after the load lets the next row change save the row.
void RejillaEsp::alCambiarCelda(int, int) {
    if (Cargando || MoviendoCursor) return;
    Enlazo = false;
}

// A cell the user committed (typed or checked) marks its row.
void RejillaEsp::alEditarCelda(int r, int) {
    // Changes in any row other than the current one do not mark it.
    if (Cargando || MoviendoCursor || r != rejilla->Row()) return;
    FilaModificada = true;
    // A row with nothing in the last column is taken as new, so typing in the blank entry line
    // makes Guardar ask for the right to insert instead of the right to update.
    FilaNueva = rejilla->TextMatrix(r, rejilla->Cols() - 1).isEmpty();
}

// A column outside the fixed array gives an empty type.
QString RejillaEsp::tipoColumna(int c) const { return c >= 0 && c < kColumnas ? tipoCol_[std::size_t(c)] : QString(); }

}  // namespace telvar::grid
