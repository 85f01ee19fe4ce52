/*
 * Takes a container's goods from an Excel workbook to purchases and sales invoices, with
 * productos_facturacion as the staging table between the steps. SalidaActual, the current
 * container, ties the buttons together: preparing, importing or loading sets it, and the queries,
 * the purchase and new invoices use it. CargarSalida checks the clients and loads the rows, and
 * MostrarFilas puts them in the grid and keeps them in RsRejilla. A click on a mark fills the
 * goods and invoice lists, and RsFacturas then serves both the invoice selection and batch
 * printing. Workbook work runs inside guarded blocks, so a failure there leaves the window usable.
 */
#include "frmFacturacionEsp.h"

#include "ExcelHelpers.h"
#include "ImportarFV.h"
#include "PrepararLibro.h"
#include "Cifrar.h"
#include "ImportarFacturacion.h"
#include "FileSystem.h"
#include "TsrCadenas.h"
#include "FinLinea.h"

#include "Ask.h"
#include "ClassFactory.h"
#include "CompanyDatabase.h"
#include "SchemaFiles.h"
#include "SqlScript.h"
#include "DlgPersonal.h"
#include "GenerarCompra.h"
#include "GeneralPRG.h"
#include "GeneralPRGDatos.h"
#include "ImpresionLote.h"
#include "NuevaFacturaVenta.h"
#include "RejillaEsp.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "StepRunner.h"
#include "TsrADO.h"
#include "button/TsrButton.h"
#include "TsrTwips.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>

namespace telvar::containers {

namespace {

// Places inside a tab page are given from the tab control's top; its tab row takes this much.
constexpr int kAltoPestanas = 360;

// Takes left, top, width and height in twips, relative to the parent of w.
void Poner(QWidget* w, int l, int t, int a, int h) { w->setGeometry(TsrTwips::toPixels(l, t, a, h)); }

// Reads the last error kept by the connection, so call it before running anything else on ed.
QString ErrorConexion(dbaccess::TsrADO& ed) {
    return QString::number(ed.LastErrorNumber()) + QStringLiteral(": ") + ed.LastErrorDesc();
}

// Builds a flat list with single selection. Without column names the header is hidden; the list of
// available goods is made that way.
QTreeWidget* Lista(QWidget* padre, const char* nombre, const QStringList& columnas) {
    auto* l = new QTreeWidget(padre);
    l->setObjectName(QString::fromLatin1(nombre));
    l->setRootIsDecorated(false);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    if (columnas.isEmpty()) {
        l->setHeaderHidden(true);
    } else {
        l->setHeaderLabels(columnas);
    }
    return l;
}

}  // namespace

void frmFacturacionEsp::Registrar() {
    ClassFactory::registerClass<QWidget>(QStringLiteral("frmFacturacionEsp"),
                                         []() -> std::unique_ptr<QWidget> { return std::make_unique<frmFacturacionEsp>(); });
}

// The controls are created before the window is resized or maximized, because resizeEvent uses
// them without null tests.
frmFacturacionEsp::frmFacturacionEsp(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmFacturacionEsp"));
    setWindowTitle(QStringLiteral("Facturacion IMP"));
    setWindowFlags(windowFlags() | Qt::CustomizeWindowHint);
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    setProperty("UnaInstancia", true);
    crearControles();
    resize(TsrTwips::toPixels(12165), TsrTwips::toPixels(7800));
    setWindowState(Qt::WindowMaximized);
}

frmFacturacionEsp::~frmFacturacionEsp() = default;

// Searches the buttons made with the boton helper in crearControles. The exit button and the four
// arrow buttons are not in botones_, so their names give nullptr, as an unknown name does.
TsrButton* frmFacturacionEsp::Boton(const QString& nombre) const {
    for (TsrButton* b : botones_)
        if (b->objectName() == nombre) return b;
    return nullptr;
}

// Builds the button bar at the bottom, the tab with the document grid and the invoicing tab. The
// two local helpers keep naming, placing and connecting of buttons uniform; Qt parents own the
// widgets.
void frmFacturacionEsp::crearControles() {
    QFont fuente(QStringLiteral("MS Sans Serif"));
    fuente.setPointSizeF(8.25);
    auto boton = [&](QWidget* padre, const char* nombre, const QString& texto, int l, int t, int a, int h) {
        auto* b = new TsrButton(padre);
        b->setObjectName(QString::fromLatin1(nombre));
        b->setCaption(texto);
        b->setFont(fuente);
        Poner(b, l, t, a, h);
        // Registers the button so that Boton can find it by name.
        botones_ << b;
        return b;
    };
    // The connection keeps nombre as a bare pointer and reads it at each click, so pass string
    // literals, which live as long as the program. The action f is moved into the connection and
    // stays with it.
    auto orden = [this](TsrButton* b, const char* nombre, std::function<void()> f) {
        connect(b, &TsrButton::Click, this, [nombre, f = std::move(f)] { StepRunner::guardEvent(QString::fromLatin1(nombre), f); });
    };

    picture1_ = new QWidget(this);
    picture1_->setObjectName(QStringLiteral("Picture1"));
    TsrButton* vincular = boton(picture1_, "CmdVincular", QStringLiteral("Preparar Datos..."), 120, 120, 1935, 735);
    TsrButton* importar = boton(picture1_, "cmdImportarDatos", QStringLiteral("Importar Datos..."), 2280, 120, 1935, 735);
    TsrButton* compra = boton(picture1_, "cmdCompra", QStringLiteral("Generar COMPRA"), 4560, 120, 2055, 735);
    TsrButton* venta = boton(picture1_, "cmdVenta", QStringLiteral("Preparar VENTAS"), 6840, 120, 2055, 735);
    orden(venta, "cmdVenta", [this] { cmdVenta_Click(); });
    orden(compra, "cmdCompra", [this] { cmdCompra_Click(); });
    orden(importar, "cmdImportarDatos", [this] { cmdImportarDatos_Click(); });
    orden(vincular, "CmdVincular", [this] { CmdVincular_Click(); });

    cmdSalir_ = new QPushButton(picture1_);
    cmdSalir_->setObjectName(QStringLiteral("cmdSalir"));
    cmdSalir_->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    cmdSalir_->setToolTip(QStringLiteral("Salir"));
    cmdSalir_->setDefault(true);
    Poner(cmdSalir_, 12165 - 800, 240, 615, 615);
    // The exit button goes through close(), so the question in closeEvent is asked here as well.
    connect(cmdSalir_, &QPushButton::clicked, this, &QWidget::close);
    // Needs cmdSalir_ to exist already, since the Esc shortcut is set on that button.
    EscCierra(true);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("tabs"));
    auto* salida = new QWidget;
    auto* facturacion = new QWidget;
    tabs_->addTab(salida, QStringLiteral("Salida: "));
    tabs_->addTab(facturacion, QStringLiteral("Facturacion"));
    // The window opens on the invoicing tab, although the document tab comes first.
    tabs_->setCurrentIndex(1);

    fraDoc_ = new QGroupBox(QStringLiteral("Documentos: "), salida);
    fraDoc_->setObjectName(QStringLiteral("FraDoc"));
    Poner(fraDoc_, 120, 120, 11600, 5400);
    rejillaDoc_ = new grid::RejillaEsp(fraDoc_);
    rejillaDoc_->setObjectName(QStringLiteral("RejillaDoc"));
    Poner(rejillaDoc_, 120, 300, 11200, 5000);

    auto etiqueta = [&](int i, const QString& texto, int l, int t, int a) {
        lblPriv_[size_t(i)] = new QLabel(texto, facturacion);
        lblPriv_[size_t(i)]->setObjectName(QStringLiteral("LblPriv(%1)").arg(i));
        // t counts from the top of the tab control while the label lives inside the page, so the
        // tab row is taken off: 720 becomes 360. The lists and the frame on this page are shifted
        // in the same way.
        Poner(lblPriv_[size_t(i)], l, t - kAltoPestanas, a, 255);
    };
    etiqueta(0, QStringLiteral("Marcas"), 360, 720, 2415);
    lstMarcas_ = Lista(facturacion, "LstMarcas", {QStringLiteral("Marca")});
    Poner(lstMarcas_, 360, 960 - kAltoPestanas, 2415, 4815);
    etiqueta(1, QStringLiteral("Mcia Disponible"), 3120, 1080, 6015);
    lstPrivAsig_ = Lista(facturacion, "LstPrivAsig", {});
    Poner(lstPrivAsig_, 3120, 1320 - kAltoPestanas, 6015, 5295);
    etiqueta(2, QStringLiteral("Facturas"), 9960, 2520, 5175);
    lstFV_ = Lista(facturacion, "LstFV", {QStringLiteral("Documento"), QStringLiteral("Fecha"), QStringLiteral("Cliente")});
    Poner(lstFV_, 9960, 2760 - kAltoPestanas, 5175, 3855);
    const char* flechas[] = {"<<", "<", ">", ">>"};
    for (int i = 0; i < 4; ++i) {
        cmdPasar_[size_t(i)] = new TsrButton(facturacion);
        cmdPasar_[size_t(i)]->setObjectName(QStringLiteral("cmdPasar(%1)").arg(i));
        cmdPasar_[size_t(i)]->setCaption(QString::fromLatin1(flechas[i]));
        cmdPasar_[size_t(i)]->setEnabled(false);
        // The tops are 2760, 3240, 3720 and 4200 twips. With a height of 375 and a step of 480, a
        // gap of 105 stays between the buttons.
        Poner(cmdPasar_[size_t(i)], 9300, 3120 - kAltoPestanas + i * 480, 555, 375);
    }
    frame1_ = new QGroupBox(facturacion);
    frame1_->setObjectName(QStringLiteral("Frame1"));
    Poner(frame1_, 9720, 840 - kAltoPestanas, 5415, 1455);
    TsrButton* nuevo = boton(frame1_, "cmdNuevo", QStringLiteral("Nueva FV"), 240, 240, 2415, 495);
    TsrButton* importarFV = boton(frame1_, "ChameleonBtn1", QStringLiteral("Importar FV"), 240, 840, 2415, 495);
    TsrButton* informes = boton(frame1_, "cmdInformes", QStringLiteral("Imprimir..."), 3000, 480, 2175, 495);
    orden(nuevo, "cmdNuevo", [this] { cmdNuevo_Click(); });
    orden(informes, "cmdInformes", [this] { cmdInformes_Click(); });
    orden(importarFV, "ChameleonBtn1", [this] { ChameleonBtn1_Click(); });

    // The lists report the clicked item itself. It is passed on within the same call, before a
    // handler can clear the list that owns it.
    connect(lstMarcas_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* i) {
        StepRunner::guardEvent(QStringLiteral("LstMarcas"), [this, i] { LstMarcas_ItemClick(i); });
    });
    connect(lstFV_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* i) {
        StepRunner::guardEvent(QStringLiteral("LstFV"), [this, i] { LstFV_ItemClick(i); });
    });
}

// While the button holds Esc as its shortcut, the key closes the window and does not reach
// keyPressEvent. Batch printing is given this switch so that Esc can mean cancel during the run.
void frmFacturacionEsp::EscCierra(bool cierra) { cmdSalir_->setShortcut(cierra ? QKeySequence(Qt::Key_Escape) : QKeySequence()); }

void frmFacturacionEsp::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // For a window of 12165 by 7800 twips the tabs get about 12045 by 6000, the document frame
    // 11765 by 5500 and the grid 11365 by 5100. The limits at 0 keep a very small window from
    // producing negative sizes.
    const int w = TsrTwips::toTwips(width()), h = TsrTwips::toTwips(height());
    picture1_->setGeometry(0, height() - TsrTwips::toPixels(1095), width(), TsrTwips::toPixels(1095));
    cmdSalir_->move(TsrTwips::toPixels(w - 800), cmdSalir_->y());
    Poner(tabs_, 60, 60, std::max(0, w - 120), std::max(0, h - 1800));
    // Read after the tabs have their new size. The frame depends on this height and the grid on
    // the frame, so the order of these lines matters.
    const int altoTabs = TsrTwips::toTwips(tabs_->height());
    fraDoc_->resize(TsrTwips::toPixels(std::max(0, w - 400)), TsrTwips::toPixels(std::max(0, altoTabs - 500)));
    rejillaDoc_->resize(std::max(0, fraDoc_->width() - TsrTwips::toPixels(400)), std::max(0, fraDoc_->height() - TsrTwips::toPixels(400)));
}

void frmFacturacionEsp::keyPressEvent(QKeyEvent* e) {
    // While a batch prints, Esc asks to cancel it before the next record.
    if (Imprimiendo && e->key() == Qt::Key_Escape) {
        // ImpresionLote holds a pointer to this flag, so setting it here is how the request
        // reaches the running batch. The key is accepted so that it is not handled further.
        CancelarImpresion = true;
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

// Any answer but yes keeps the window open. The exit button and its Esc shortcut both come through
// here.
void frmFacturacionEsp::closeEvent(QCloseEvent* e) {
    if (Ask::msgBox(QStringLiteral("Esta seguro(a) que desea cerrar esta ventana?"), vbYesNo | vbQuestion,
                    QStringLiteral("Advertencia...")) != vbYes) {
        e->ignore();
        return;
    }
    e->accept();
}

// Creates the staging table by running the script's statements in order and stops at the first
// that fails. Statements already run are not undone here. False also means that there is no
// connection.
bool frmFacturacionEsp::ScriptActualizacion() {
    dbaccess::TsrADO* ed = Sesion().fmED;
    if (!ed) return false;
    // The one definition of the table, which the schema upgrade also runs.
    for (const schema::SqlStatement& s : schema::splitSqlScript(schema::schemaFileText(QString::fromLatin1(schema::kContainerStagingFile))))
        if (!ed->ExecuteSQL(s.text)) return false;
    // Adds the new table to the connection's list of names, which was loaded before the table
    // existed.
    ed->AddNombreTabla(QStringLiteral("productos_facturacion"));
    return true;
}

// Each setting has its own guard, so one that fails does not keep the next ones or the loading
// from running. It loads from RsRejilla, which must be set before the call.
void frmFacturacionEsp::ActualizarRejilla() {
    const bool depuracion = Sesion().modoDepuracion;
    StepRunner::skipOnError(depuracion, [&] { rejillaDoc_->SePuedeInsertar = false; });
    StepRunner::skipOnError(depuracion, [&] { rejillaDoc_->SePuedeActualizar = false; });
    StepRunner::skipOnError(depuracion, [&] { rejillaDoc_->SePuedeEliminar = false; });
    StepRunner::skipOnError(depuracion, [&] { rejillaDoc_->EsPrincipal = true; });
    StepRunner::skipOnError(depuracion, [&] { rejillaDoc_->Cargar(RsRejilla); });
}

void frmFacturacionEsp::VaciarListas() {
    lstMarcas_->clear();
    lstPrivAsig_->clear();
    lstFV_->clear();
}

// The result is not needed: the call has already filled the mark list and the grid, and invoices
// are created later from there.
void frmFacturacionEsp::cmdVenta_Click() { CargarSalida(false); }

// CargarSalida also rebuilds ParametrosOp with the chosen container, so it must run before
// GenerarCompra receives those parameters. A null result means that the rows could not be read,
// that there are none, or that a client is unknown.
void frmFacturacionEsp::cmdCompra_Click() {
    ado::RecordsetPtr filas = CargarSalida(true);
    if (!filas) return;
    GenerarCompra(SalidaActual, filas).Ejecutar(ParametrosOp);
}

// Asks for the container, checks that its marks belong to known clients, then loads its rows into
// the grid and returns them. Sales and purchases share the path: a sale fills the mark list and
// goes on after a warning, while a purchase stops at an unknown client.
ado::RecordsetPtr frmFacturacionEsp::CargarSalida(bool compra) {
    dbaccess::TsrADO* ed = Sesion().fmED;
    if (!ed) return nullptr;
    // Allows one creation of the table. If the query still fails after that, the loop ends with an
    // error instead of going round again.
    bool creada = false;
    ado::RecordsetPtr marcas;
    for (;;) {
        ParametrosOp = TsrParametros();
        ParametrosOp.Add(QStringLiteral("SALIDA"), QStringLiteral("TEXTO"), QString(), Variant(SalidaActual),
                         QStringLiteral("v_contenedores_proceso"));
        const auto& dialogo = Sesion().dialogoParametros;
        // With no dialog set, or when it returns false, the work goes on with the container that
        // was already current.
        if (dialogo && dialogo(ParametrosOp)) {
            SalidaActual = ParametrosOp.Item(QStringLiteral("SALIDA")).Valor().toText().trimmed();
            if (!compra) VaciarListas();
        }
        // Gives one row for each distinct mark. A null or empty mark shows as 'NO EXISTE' in
        // Codigo, and a mark without a client shows it in Nit: ABC with no match in terceros gives
        // Codigo ABC and Nit 'NO EXISTE'. The loop below looks for exactly that text, so both
        // places must agree.
        const QString sql =
            QStringLiteral("SELECT IF(ISNULL(f.MarcaClt) OR f.MarcaClt = '', 'NO EXISTE', f.MarcaClt) Codigo, "
                           "IF(ISNULL(t.IdTercero), 'NO EXISTE', t.IdTercero) Nit, t.Nombre, t.Apellido, t.Ciudad") +
            kCrLf + QStringLiteral("FROM (SELECT DISTINCT MarcaClt FROM productos_facturacion WHERE Salida = ") +
            ado::sqlLiteral(SalidaActual) + QStringLiteral(") f LEFT JOIN terceros t ON t.IdTercero = f.MarcaClt") + kCrLf +
            QStringLiteral("ORDER BY Codigo");
        if (compra && Sesion().modoDepuracion) DlgPersonal::MostrarTexto(sql);
        marcas = ed->OpenRS(sql, ado::adLockReadOnly, ado::adOpenStatic, false, true);
        // An empty recordset also ends the loop; only a failed query goes on to look for the
        // cause.
        if (marcas) break;
        // The table names are loaded again so that ExisteTabla answers for the database as it is
        // now. If the table is there, creating it would not help, so the error is reported and
        // marcas stays null.
        ed->CargarListaTablas();
        if (ed->ExisteTabla(QStringLiteral("productos_facturacion"))) {
            Ask::msgBox(QStringLiteral("Ocurrio un error consultando << productos_facturacion >>"));
            break;
        }
        // The first use on a database without the staging table creates it and asks again.
        if (!creada && ScriptActualizacion()) {
            creada = true;
            continue;
        }
        if (!compra) {
            Ask::msgBox(QStringLiteral("Ocurrió el error ") + ErrorConexion(*ed));
            return nullptr;
        }
        Ask::msgBox(QStringLiteral("Ocurrio un error Creando << productos_facturacion >>"));
        break;
    }
    if (marcas && !marcas->isEOF()) {
        if (!compra)
            GeneralPRG::LlenarLista(lstMarcas_, marcas, QStringLiteral("Codigo"), QString(), QStringLiteral("Cliente"),
                                    QStringLiteral("Cliente"), QStringLiteral("K¬"));
        QString sinTercero;
        bool sinMarca = false;
        // Starts again from the first row, wherever LlenarLista left the recordset.
        for (marcas->MoveFirst(); !marcas->isEOF(); marcas->MoveNext()) {
            if ((*marcas)["Codigo"].Value().toText() == u"NO EXISTE") sinMarca = true;
            // A null mark joins to no client, so it is caught here as well and stops a purchase,
            // not just the row whose code is unknown.
            if ((*marcas)["Nit"].Value().toText() == u"NO EXISTE") sinTercero += kCrLf + (*marcas)["Codigo"].Value().toText();
        }
        if (sinMarca) Ask::msgBox(QStringLiteral("Hay Items sin Marca de Cliente"));
        if (!sinTercero.isEmpty()) {
            Ask::msgBox(QStringLiteral("Las Siguientes Marcas no Existen: ") + sinTercero);
            // A purchase is for known clients only.
            if (compra) return nullptr;
        }
    }
    // Read from the staging table itself, since the query above returns marks and not items.
    // IdItem keeps the rows in a fixed order.
    auto filas = ed->OpenRS(QStringLiteral("SELECT * FROM productos_facturacion WHERE Salida = ") + ado::sqlLiteral(SalidaActual) +
                                QStringLiteral(" ORDER BY IdItem"),
                            ado::adLockReadOnly, ado::adOpenStatic, false, true);
    if (!filas) {
        Ask::msgBox(QStringLiteral("Ocurrio un error consultando Clientes"));
        return nullptr;
    }
    // No rows for the container: the grid keeps what it had and the caller gets null, without a
    // message.
    if (filas->isEOF()) return nullptr;
    MostrarFilas(filas);
    return RsRejilla;
}

// The callers have tested the session connection, which is used here without a null test. The grid
// and RsRejilla share the recordset, so moving its position affects both.
void frmFacturacionEsp::MostrarFilas(ado::RecordsetPtr filas) {
    dbaccess::TsrADO* ed = Sesion().fmED;
    rejillaDoc_->CN = ed->CN();
    rejillaDoc_->EntornoDatos = ed;
    rejillaDoc_->SePuedeActualizar = false;
    rejillaDoc_->SePuedeInsertar = false;
    rejillaDoc_->setVisible(true);
    rejillaDoc_->Formulario.clear();
    rejillaDoc_->Cargar(filas);
    // Must come before ActualizarRejilla, which loads the grid from this member and would
    // otherwise show the previous rows.
    RsRejilla = filas;
    ActualizarRejilla();
}

// Asks for the container and a workbook, lets PrepararLibro work on the book, saves it and opens
// the result. Without a container or a file it ends before Excel is started.
void frmFacturacionEsp::CmdVincular_Click() {
    dbaccess::TsrADO* ed = Sesion().fmED;
    if (!ed) return;
    ParametrosOp = TsrParametros();
    ParametrosOp.Add(QStringLiteral("SALIDA"), QStringLiteral("TEXTO"), QString(), Variant(SalidaActual), QStringLiteral("v_contenedores_proceso"));
    const auto& dialogo = Sesion().dialogoParametros;
    if (dialogo && dialogo(ParametrosOp)) SalidaActual = ParametrosOp.Item(QStringLiteral("SALIDA")).Valor().toText().trimmed();
    // The parameters served only to ask for the container; they are emptied so that a later
    // operation does not receive them.
    ParametrosOp = TsrParametros();
    if (SalidaActual.trimmed().isEmpty()) return;
    const QString ruta = Ask::openFile(QStringLiteral("Importar Compra"),
                                       QStringLiteral("Excel 2007-2010 (*.xlsx)|*.xlsx|Excel 97-2003 (*.xls)|*.xls"));
    if (ruta.isEmpty()) return;
    PrepararLibro preparar(*ed, SalidaActual.trimmed());
    QString guardado;
    // The workbook is saved however the preparation ended, so that a summary it added stays.
    StepRunner::skipOnError(Sesion().modoDepuracion, [&] {
        xl::Application app;
        // Declared after app, so the workbook is destroyed first and the application after it.
        xl::Workbook libro = app.workbooks().open(ruta);
        // The inner guard catches a failed preparation so that control still reaches
        // FinalizarLibro; the outer one covers opening and saving.
        StepRunner::skipOnError(Sesion().modoDepuracion, [&] { preparar.Preparar(libro); });
        if (!xl::m_Excel::FinalizarLibro(libro)) {
            Ask::msgBox(QStringLiteral("El libro no se guardo"));
            return;
        }
        // Set only after a successful save, so an empty guardado later means that there is nothing
        // to open.
        guardado = libro.fullName();
    });
    // Done outside the block, when the workbook and application objects are already gone.
    if (!guardado.isEmpty()) Cifrar::AbrirArchivo(guardado);
}

// Imports sales invoices from a workbook, guided by a map of cells. The container is asked for
// only when none is current, and through local parameters, so ParametrosOp keeps its contents.
void frmFacturacionEsp::ChameleonBtn1_Click() {
    dbaccess::TsrADO* ed = Sesion().fmED;
    if (!ed) return;
    if (SalidaActual.trimmed().isEmpty()) {
        TsrParametros p;
        p.Add(QStringLiteral("SALIDA"), QStringLiteral("TEXTO"), QString(), Variant(SalidaActual));
        const auto& dialogo = Sesion().dialogoParametros;
        if (dialogo && dialogo(p)) SalidaActual = p.Item(QStringLiteral("SALIDA")).Valor().toText();
        if (SalidaActual.trimmed().isEmpty()) return;
    }
    // An .xls is read and its summary written beside it as .xlsx, which a later run opens.
    const QString ruta = Ask::openFile(QStringLiteral("Importar Compra"),
                                       QStringLiteral("Excel (*.xls)|*.xls|Excel 2007-2010 (*.xlsx)|*.xlsx"));
    if (ruta.isEmpty()) return;
    QString texto;
    // The map is expected in the workbook's own folder: for /datos/fv.xlsx it is
    // /datos/ConfigFV.ini. A map that exists but cannot be opened is treated like a missing one,
    // and the user may choose the basic map instead.
    QFile mapa(FileSystem::resolveCase(QFileInfo(ruta).absolutePath() + QStringLiteral("/ConfigFV.ini")));
    if (mapa.exists() && mapa.open(QIODevice::ReadOnly)) {
        texto = QString::fromUtf8(mapa.readAll());
    } else {
        if (Ask::msgBox(QStringLiteral("¿Desea usar una configuracion basica?"), vbYesNo, QStringLiteral("Advertencia")) != vbYes) {
            Ask::msgBox(QStringLiteral("Debe crear el Archivo ConfigFV.ini"));
            return;
        }
        texto = MapaFacturasBasico();
    }
    // Only the VARIABLES section is used, whether the text comes from the file or from the basic
    // map.
    const TsrDividirSeccion celdas(TsrCadenas::MidSeccion(texto, QStringLiteral("VARIABLES")));
    ImportarFV imp(*ed, SalidaActual.trimmed(), celdas);
    // A workbook that cannot be read, or a cell the map names wrongly, ends the run.
    StepRunner::skipOnError(Sesion().modoDepuracion, [&] {
        xl::Application app;
        xl::Workbook libro = app.workbooks().open(ruta);
        imp.Ejecutar(libro);
    });
}

// Has two ways to fill the grid: importing a chosen workbook, or, when the file dialog returns
// nothing, reading back rows that are already in the staging table. Both end in MostrarFilas and
// set the container and exchange rate.
void frmFacturacionEsp::cmdImportarDatos_Click() {
    dbaccess::TsrADO* ed = Sesion().fmED;
    if (!ed) return;
    const QString ruta = Ask::openFile(QStringLiteral("Importar Compra"),
                                       QStringLiteral("Excel 2007-2010 (*.xlsx)|*.xlsx|Excel 97-2003 (*.xls)|*.xls|"));
    if (ruta.isEmpty()) {
        // Without a workbook: the rows of a container already imported.
        SalidaActual = Ask::inputBox(QStringLiteral("Digite el numero de SALIDA")).trimmed();
        if (SalidaActual.isEmpty()) return;
        auto filas = ed->OpenRS(QStringLiteral("SELECT * FROM productos_facturacion WHERE Salida = ") + ado::sqlLiteral(SalidaActual) +
                                QStringLiteral(" ORDER BY IdItem"));
        if (!filas) {
            Ask::msgBox(QStringLiteral("Errot accediendo a la Tabla << productos_facturacion >>"));
            return;
        }
        if (filas->isEOF()) return;
        // Takes the number as the table stores it, which can differ from what was typed, for
        // instance in letter case. The exchange rate comes from the first row.
        SalidaActual = (*filas)[QStringLiteral("Salida")].Value().toText();
        TasaActual = (*filas)[QStringLiteral("TasaCambio")].Value().cDec();
        MostrarFilas(filas);
        return;
    }
    ImportarFacturacion imp(*ed);
    // Stays false if the import throws, so the grid is not replaced after a failure.
    bool mostrar = false;
    // An unexpected failure (a file that cannot be read, a cell that must be a number) ends the
    // import without a message of its own; the workbook is saved and closed either way.
    StepRunner::skipOnError(Sesion().modoDepuracion, [&] {
        xl::Application app;
        xl::Workbook libro = app.workbooks().open(ruta);
        StepRunner::skipOnError(Sesion().modoDepuracion, [&] { mostrar = imp.Importar(libro); });
        xl::m_Excel::FinalizarLibro(libro);
    });
    // imp lives outside the guarded block, so what it found is available even after a failed
    // import. A container number it did not find leaves the current one in place.
    if (!imp.Salida.isEmpty()) SalidaActual = imp.Salida;
    TasaActual = imp.Tasa;
    if (mostrar && imp.Filas) MostrarFilas(imp.Filas);
}

// Runs two prepared statements for the mark: the goods still available go to lstPrivAsig_ and its
// invoices to lstFV_. The values travel apart from the SQL text, so the mark needs no quoting.
void frmFacturacionEsp::LstMarcas_ItemClick(QTreeWidgetItem* item) {
    dbaccess::TsrADO* ed = Sesion().fmED;
    if (!ed || !item) return;
    const QString marca = item->text(0);
    const SentenciaEnlazada disponible =
        containers::SentenciaDef(QStringLiteral("STRDISPMARCA"), {{QStringLiteral("SALIDA"), SalidaActual}, {QStringLiteral("MARCA"), marca},
                                                      {QStringLiteral("TODO"), QStringLiteral("-1")},
                                                      {QStringLiteral("PorcentajeCant"), QStringLiteral("1")}});
    auto rs = ed->AbrirPreparada(disponible.sql, disponible.valores);
    if (!rs) {
        Ask::msgBox(QStringLiteral("Ocurrio un error consultando Clientes"));
        return;
    }
    GeneralPRG::LlenarLista(lstPrivAsig_, rs, QStringLiteral("IdItem"));
    const SentenciaEnlazada facturas =
        containers::SentenciaDef(QStringLiteral("STRFACVEN"), {{QStringLiteral("SALIDA"), SalidaActual}, {QStringLiteral("MARCA"), marca}});
    // Kept in a member because LstFV_ItemClick moves through it and cmdInformes_Click prints from
    // it after this method has ended.
    RsFacturas = ed->AbrirPreparada(facturas.sql, facturas.valores);
    if (!RsFacturas) {
        Ask::msgBox(QStringLiteral("Ocurrio un error consultando Facturas"));
        return;
    }
    // A mark without invoices clears the list left by the previous one, and the return keeps
    // MoveFirst off an empty recordset.
    if (RsFacturas->isEOF()) {
        lstFV_->clear();
        return;
    }
    GeneralPRG::LlenarLista(lstFV_, RsFacturas, QStringLiteral("Documento"));
    // Back to the first invoice, so that RsFacturas has a current record before one is clicked.
    RsFacturas->MoveFirst();
}

// Moves RsFacturas to the clicked invoice. It works by position, so the list must stay in the
// recordset's order; sorting lstFV_ would select the wrong record.
void frmFacturacionEsp::LstFV_ItemClick(QTreeWidgetItem* item) {
    if (!RsFacturas || !item) return;
    const int fila = lstFV_->indexOfTopLevelItem(item);
    if (fila < 0 || fila >= RsFacturas->RecordCount()) return;
    // List rows count from 0 and AbsolutePosition from 1, so the first row becomes position 1.
    RsFacturas->setAbsolutePosition(fila + 1);
}

// Needs a mark chosen in the list and a current container; without either one the click does
// nothing. The mark's text is its code, the same value the queries use.
void frmFacturacionEsp::cmdNuevo_Click() {
    QTreeWidgetItem* item = lstMarcas_->currentItem();
    if (!item || SalidaActual.isEmpty()) return;
    NuevaFacturaVenta(SalidaActual, item->text(0)).Ejecutar(ParametrosOp);
}

// Prints the invoices in RsFacturas as a batch. The batch receives pointers to this window's flags
// and a callback into it, so the window must stay alive until Imprimir returns.
void frmFacturacionEsp::cmdInformes_Click() {
    reports::ImpresionLote lote;
    // The report group ends in the company type, for example 03FacturaVenta1 for type 1.
    lote.BaseReporte = QStringLiteral("03FacturaVenta") + QString::number(Sesion().numTipoEmpresa);
    lote.Ventana = objectName();
    lote.Datos = RsFacturas;
    // Through this flag keyPressEvent knows that a batch is running and takes Esc as a request to
    // cancel; at other times the key gets its normal handling.
    lote.Imprimiendo = &Imprimiendo;
    lote.CancelarSolicitado = &CancelarImpresion;
    lote.EscCierra = [this](bool cierra) { EscCierra(cierra); };
    lote.Imprimir();
}

}  // namespace telvar::containers
