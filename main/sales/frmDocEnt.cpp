/*
 * Runs a sales counter window that looks up products by code, shows their price, stock and photos,
 * and creates, resumes, reopens and prints sale documents. The constructor builds the controls and
 * then runs Form_Load, whose steps settle the connection, salesperson, settings, document type and
 * any document to resume; the long lists load later, once the window has been shown. Codes typed,
 * scanned, dropped or picked from a list all end in EstaEnLista, which fills the product labels
 * and the stock grid. The ED connection and doc_ are shared by nearly all of this, so they must be
 * set before a lookup or a document action. Positions come from disp_ and reach the controls by
 * name through controles_.
 */
#include "frmDocEnt.h"

#include "AjustesMostrador.h"
#include "AnchoTexto.h"
#include "Ask.h"
#include "CatalogoFotos.h"
#include "ClassFactory.h"
#include "ConsultaPrecios.h"
#include "CuadroImagen.h"
#include "DlgPersonal.h"
#include "EtiquetasMostrador.h"
#include "ExportacionHTML.h"
#include "FondoGuardado.h"
#include "VbDate.h"
#include "LectorEscaner.h"
#include "MarcoMostrador.h"
#include "TsrParametro.h"
#include "TsrVistas.h"
#include "EntradaCodigo.h"
#include "EtiquetaTexto.h"
#include "FrmMenu.h"
#include "GeneralBD.h"
#include "GeneralBDDatos.h"
#include "GeneralPRG.h"
#include "GeneralPRGDatos.h"
#include "ModeloRecordset.h"
#include "PanelCaja.h"
#include "Provisional.h"
#include "SesionPrg.h"
#include "StepRunner.h"
#include "TeclaEscrita.h"
#include "TsrADO.h"
#include "TsrData.h"
#include "TsrFuente.h"
#include "TsrKeyCodes.h"
#include "TsrTwips.h"
#include "UserSettings.h"
#include "VbFormat.h"
#include "cAplicacion.h"
#include "cFormulario.h"
#include "cModulo.h"
#include "items/DialogoItems.h"

#include <QApplication>
#include <algorithm>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTimer>
#include <QGroupBox>
#include <QAbstractItemView>
#include <QPainter>
#include <QSet>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

namespace telvar::sales {

namespace {

const QString kAplicacionDocEnt = QStringLiteral("TelvarSQL");

// Shown in the status line after the first load, and as a message when a document button is
// pressed and still no salesperson is chosen.
const QString kSinVendedor =
    QStringLiteral("No se eligió vendedor: la ventana solo consulta precios. Para crear, editar o imprimir documentos elija un vendedor.");

// Builds names such as "LblDet(2)". They serve as keys in controles_ too, so the layout must use
// the same form.
QString NombreIdx(const char* n, int i) { return QStringLiteral("%1(%2)").arg(QLatin1String(n)).arg(i); }

// One check box of the window. Its position in the table below is also its index in chk_ and the
// number passed to Opcion, so the rows can't be reordered without changing the code that tests
// chk_[0] to chk_[3].
struct OpcionCaja {
    const char* nombre;
    const char* titulo;
    const char* clave;
    const char* predeterminado;
};
// BusquedaSerial, ChkDestacados, ChkOcultarAgotados, chkCargarIni: caption, settings key, default.
const OpcionCaja kOpcionesDocEnt[4] = {{"BusquedaSerial", "Buscar por Serial", "BusquedaSerial", "0"},
                             {"ChkDestacados", "Solo destacados", "SoloDetacados", "0"},
                             {"ChkOcultarAgotados", "OcultarAgotados", "OcultarAgotados", "1"},
                             {"chkCargarIni", "", "CargarDisponibleInicio", "0"}};

// Money goes through the "Currency" format and quantities through "Standard", so all amounts on
// the window follow one pattern each.
QString MonedaDocEnt(const Currency& c) { return VbFormat::format(Variant(c), QStringLiteral("Currency")); }
QString EstandarDocEnt(double v) { return VbFormat::format(Variant(v), QStringLiteral("Standard")); }

} // namespace

void frmDocEnt::Registrar() {
    ClassFactory::registerClass<QWidget>(QStringLiteral("frmDocEnt"), []() -> std::unique_ptr<QWidget> { return std::make_unique<frmDocEnt>(); });
}

// The plain window is the general one with the DocEnt profile; differences between counters are
// read from the profile and not from overridden methods here.
frmDocEnt::frmDocEnt(QWidget* parent) : frmDocEnt(PerfilMostrador::DocEnt(), parent) {}

// The profile is moved into perfil_ first, and from then on only the member may be read, since the
// argument has been emptied. The controls must exist before Form_Load, which fills them.
frmDocEnt::frmDocEnt(PerfilMostrador perfil, QWidget* parent) : QWidget(parent), perfil_(std::move(perfil)) {
    setObjectName(perfil_.clase);
    setWindowTitle(QStringLiteral("Visor de Precios"));
    TextoDirecto(this);  // before its widgets, which lay their texts out with it
    // The view names are replaced before any lookup can use them, and only when the session has a
    // connection, as the names are sought with it.
    if (perfil_.vistasDeTabla && Sesion().fmED) {
        using documents::items::DialogoItems;
        VistaExisGlbCD = DialogoItems::VistaTabla(QStringLiteral("03_00_061B"), VistaExisGlbCD);
        VistaExisGlbCDAlt = DialogoItems::VistaTabla(QStringLiteral("03_00_061C"), VistaExisGlbCDAlt);
        VistaExisGlbCodigo = DialogoItems::VistaTabla(QStringLiteral("03_00_010B"), VistaExisGlbCodigo);
        VistaExisPtos = DialogoItems::VistaTabla(QStringLiteral("03_00_020B"), VistaExisPtos);
    }
    crearControles();
    Form_Load();
}

void frmVentaEL::Registrar() {
    ClassFactory::registerClass<QWidget>(QStringLiteral("frmVentaEL"), []() -> std::unique_ptr<QWidget> { return std::make_unique<frmVentaEL>(); });
}

// Same window and same code with another profile; the class exists so that the factory can create
// it under its own name.
frmVentaEL::frmVentaEL(QWidget* parent) : frmDocEnt(PerfilMostrador::VentaEnLinea(), parent) {}

frmDocEnt::~frmDocEnt() = default;

QLabel* frmDocEnt::LblNombreProd() const { return lblNombreProd_; }

// ---------------------------------------------------------------------------------------------
// Controls

void frmDocEnt::crearControles() {
    // The three helpers below create a control and enter it in controles_ under its object name.
    // AplicarDisposicion finds controls by that name, so one that is not entered keeps the
    // geometry it was given here.
    auto panel = [this](const QString& n, QWidget* padre, bool borde = false) {
        auto* w = borde ? static_cast<QWidget*>(MarcoMostrador(QString(), padre)) : new QWidget(padre);
        w->setObjectName(n);
        controles_.insert(n, w);
        return w;
    };
    auto marco = [this](const QString& n, const QString& titulo, QWidget* padre) {
        QGroupBox* g = MarcoMostrador(titulo, padre);
        g->setObjectName(n);
        controles_.insert(n, g);
        return g;
    };
    auto etiqueta = [this](const QString& n, QWidget* padre) {
        auto* l = new QLabel(padre);
        l->setObjectName(n);
        l->setWordWrap(true);
        controles_.insert(n, l);
        return l;
    };
    picIzq_ = panel(QStringLiteral("PicIzq"), this, true);
    picIzq_->hide();
    listView1_ = new QListWidget(picIzq_);
    listView1_->setObjectName(QStringLiteral("ListView1"));
    listView1_->setIconSize(QSize(64, 64));
    listView1_->setDragEnabled(true);
    controles_.insert(QStringLiteral("ListView1"), listView1_);
    picCD_ = panel(QStringLiteral("PicCD"), picIzq_);
    tsrDataCD_ = new grid::TsrData(picCD_);
    controles_.insert(QStringLiteral("TsrDataCD"), tsrDataCD_);
    auto* cmdAM = new QToolButton(picCD_);
    cmdAM->setObjectName(QStringLiteral("CmdAM"));
    cmdAM->setText(QStringLiteral("HTML"));
    cmdAM->setToolTip(QStringLiteral("Exportar el catálogo"));
    cmdAM->setGeometry(TsrTwips::toPixels(0, 0, 1695, 375));  // inside the strip, above the bar
    // The catalogue is read from the grid at the moment of the click, so the export carries
    // whatever record set the grid holds then.
    connect(cmdAM, &QToolButton::clicked, this, [this] {
        StepRunner::guardEvent(QStringLiteral("CmdAM"), [this] {
            ExportacionHTML e = ExportacionHTML::Catalogo(tsrDataCD_->RecordSet(), Sesion().rutaFotos, Sesion().nombreEmpresa,
                                                          VbFormat::format(Variant::fromDate(VbDate::today()), QStringLiteral("Short Date")));
            e.ventana = this;
            ExportacionHTML::Exportar(e);
        });
    });

    picDer_ = panel(QStringLiteral("PicDer"), this, true);
    picSup_ = panel(QStringLiteral("PicSup"), picDer_);
    picMini_ = new CuadroImagen(picDer_);
    picMini_->setObjectName(QStringLiteral("PicMini"));
    picMini_->setGeometry(TsrTwips::toPixels(12360, 1440, 1280, 1280));
    picMini_->hide();
    auto* label2 = new QLabel(QStringLiteral("Codigo:"), picSup_);
    QFont f18(QStringLiteral("Arial"), 18);
    f18.setBold(true);
    f18.setItalic(true);
    label2->setFont(f18);
    label2->setGeometry(TsrTwips::toPixels(600, 120, 1695, 495));
    txtCodigo_ = new QLineEdit(picSup_);
    txtCodigo_->setObjectName(QStringLiteral("txtCodigo"));
    txtCodigo_->setAlignment(Qt::AlignCenter);
    txtCodigo_->setFont(QFont(QStringLiteral("Arial"), 20));
    // The box stays read-only until the last lines of Form_Load. If start-up stops early, the
    // window therefore takes no typed codes.
    txtCodigo_->setReadOnly(true);
    txtCodigo_->setAcceptDrops(false);  // drops are the window's (SoltarEnCodigo)
    txtCodigo_->setGeometry(TsrTwips::toPixels(2400, 90, 3375, 435));
    PanelGuardado(txtCodigo_);  // repainted at every code typed
    cmdBuscar_ = new QToolButton(picSup_);
    cmdBuscar_->setObjectName(QStringLiteral("cmdBuscar"));
    cmdBuscar_->setText(QStringLiteral("Buscar"));
    verCD_ = new QPushButton(QStringLiteral(">>"), picSup_);
    verCD_->setObjectName(QStringLiteral("VerCD"));
    verCD_->setGeometry(TsrTwips::toPixels(0, 0, 495, 375));
    for (int i = 0; i < 4; ++i) {
        // The fourth box belongs in a frame that does not exist yet, so it is made without a
        // parent and handed to that frame further down. Left without one, it would be a separate
        // window and nobody would delete it.
        auto* c = new QCheckBox(QString::fromUtf8(kOpcionesDocEnt[i].titulo), i < 3 ? picSup_ : nullptr);
        c->setObjectName(QString::fromUtf8(kOpcionesDocEnt[i].nombre));
        chk_[size_t(i)] = c;
    }
    ColocarOpciones();
    // Without serials in the profile the box is hidden and unchecked, and Consulta tests the
    // profile again before searching by serial.
    chk_[0]->setChecked(perfil_.seriales);  // as the layout has it; start-up reads the stored state
    chk_[0]->setVisible(perfil_.seriales);
    chk_[2]->setChecked(true);
    chk_[2]->setToolTip(QStringLiteral("Marque esta casilla para ocultar productos sin existencia global"));
    chk_[1]->setToolTip(QStringLiteral("Solo destacados"));
    barraH1_ = new shell::cModulo(picSup_);
    barraH1_->setObjectName(QStringLiteral("BarraH1"));
    controles_.insert(QStringLiteral("BarraH1"), barraH1_);

    QWidget* picM1 = panel(QStringLiteral("PicM1"), picDer_);
    QGroupBox* fraMcia = marco(QStringLiteral("FraMciaDisp"), QStringLiteral("Mercancia disponible:"), picM1);
    dataMciaDisp_ = new grid::TsrData(fraMcia);
    controles_.insert(QStringLiteral("DataMciaDisp"), dataMciaDisp_);
    chk_[3]->setParent(fraMcia);
    chk_[3]->setToolTip(QStringLiteral("Cargar al inicio"));
    controles_.insert(QStringLiteral("chkCargarIni"), chk_[3]);
    QGroupBox* fraDescrip = marco(QStringLiteral("FraDescrip"), QStringLiteral("Descripcion: "), picM1);
    lblNombreProd_ = new EtiquetaTexto(fraDescrip);
    lblNombreProd_->setObjectName(QStringLiteral("LblNombreProd"));
    lblNombreProd_->setWordWrap(true);
    // A product's name shows as typed: one such as "CABLE <AWG12>" is not markup.
    lblNombreProd_->setTextFormat(Qt::PlainText);
    controles_.insert(QStringLiteral("LblNombreProd"), lblNombreProd_);
    QFont grande = lblNombreProd_->font();
    grande.setPointSize(16);
    grande.setBold(true);
    lblNombreProd_->setFont(grande);
    FondoGuardado(lblNombreProd_);
    lblDP_ = etiqueta(QStringLiteral("lblDP"), fraDescrip);
    lblDatosProd_ = etiqueta(QStringLiteral("LblDatosProd"), fraDescrip);
    lblDP_->hide();
    lblDatosProd_->hide();
    fotos_.ventana = this;
    fotos_.fraFotos = marco(QStringLiteral("fraFotos"), QStringLiteral("Fotos: "), picM1);
    for (int i = 0; i < 4; ++i) {
        QLabel* img = etiqueta(NombreIdx("ImgProd", i), fotos_.fraFotos);
        // The tag holds the path of the photo on display, or "NONE" for an empty frame;
        // CambiarTamano relies on it to decide whether there is anything to enlarge.
        img->setProperty("Tag", QStringLiteral("NONE"));
        img->setAlignment(Qt::AlignCenter);
        fotos_.ImgProd[size_t(i)] = img;
    }

    QWidget* picM2 = panel(QStringLiteral("PicM2"), picDer_);
    QGroupBox* fraDet = marco(QStringLiteral("FraDetalles"), QString(), picM2);
    // The order fixes what each label means to EstaEnLista: 0 reference, 1 packing unit, 2 local
    // stock, 3 price, 4 product key, 5 global stock.
    const char* det[6] = {"Referencia: ", "Unidad Empaque", "Exist. Local ", "Precio Venta: ", "ID: ", "Exist. Global: "};
    for (int i = 0; i < 6; ++i) {
        lblDet_[size_t(i)] = etiqueta(NombreIdx("LblDet", i), marco(NombreIdx("FraDet", i), QString::fromUtf8(det[i]), fraDet));
        VistaGuardada(lblDet_[size_t(i)]);  // each code sets them; the same code again, to the same
        FondoGuardado(lblDet_[size_t(i)]);
    }
    dgProd_ = new QTableView(picM2);
    dgProd_->setObjectName(QStringLiteral("DGprod"));
    modelo_ = new dataforms::ModeloRecordset(dgProd_);
    dgProd_->setModel(modelo_);
    dgProd_->verticalHeader()->hide();
    controles_.insert(QStringLiteral("DGprod"), dgProd_);

    QWidget* picInf = panel(QStringLiteral("PicInf"), picDer_, true);
    const char* enc[4] = {"Documento: ", "Forma de pago: ", "Cliente: ", "TOTAL :  "};
    const char* items[4] = {"Items", "Cant.  ", "Precio:   ", "Subtotal:  "};
    for (int i = 0; i < 4; ++i) {
        lblEnc_[size_t(i)] = etiqueta(NombreIdx("LblEnc", i), marco(NombreIdx("FraEnc", i), QString::fromUtf8(enc[i]), picInf));
        VistaGuardada(lblEnc_[size_t(i)]);
        FondoGuardado(lblEnc_[size_t(i)]);
        QGroupBox* fi = marco(NombreIdx("FraItems", i), QString::fromUtf8(items[i]), picInf);
        // Slot 0 holds the grid of lines instead of a label, so lblItems_[0] is never set here.
        // Loops that clear these labels therefore run from 1 to 3.
        if (i == 0) {
            tsrData1_ = new grid::TsrData(fi);
            controles_.insert(QStringLiteral("TsrData1"), tsrData1_);
        } else {
            lblItems_[size_t(i)] = etiqueta(NombreIdx("LblItems", i), fi);
            VistaGuardada(lblItems_[size_t(i)]);  // cleared at each code, set again at its line
            FondoGuardado(lblItems_[size_t(i)]);
        }
    }

    entrada_ = new EntradaCodigo(txtCodigo_, &EntradaCodigo::PuertoPrincipal);
    // The lookup rewrites its argument with the code it found, hence the local copy. When nothing
    // is found, the quantity, price and subtotal of the previous line are wiped so that they don't
    // seem to belong to the new code.
    connect(entrada_, &EntradaCodigo::Enter, this, [this](const QString& c) {
        QString codigo = c;
        if (!EstaEnLista(codigo))
            for (int i = 1; i <= 3; ++i) PonerTexto(lblItems_[size_t(i)], QString());
    });
    connect(entrada_, &EntradaCodigo::Escaneado, this, [this](const QString& c) {
        QString codigo = c;
        EstaEnLista(codigo);
    });
    connect(cmdBuscar_, &QToolButton::clicked, this, [this] { StepRunner::guardEvent(QStringLiteral("cmdBuscar"), [this] { cmdBuscar_Click(); }); });
    connect(verCD_, &QPushButton::clicked, this, [this] { VerCD_Click(); });
    // Connected to clicked and not to toggled: a change made by the program with setChecked is not
    // saved, just one made by the user.
    for (int i = 0; i < 4; ++i) connect(chk_[size_t(i)], &QCheckBox::clicked, this, [this, i](bool v) { Opcion(i, v); });
    connect(barraH1_, &shell::cModulo::Click, this, [this](int, const shell::cOpcion& o) {
        const QString id = o.ID;
        StepRunner::guardEvent(QStringLiteral("BarraH1"), [this, id] { BarraH1_Click(id); });
    });
    connect(tsrData1_, &grid::TsrData::SeMovio, this, [this] { StepRunner::guardEvent(QStringLiteral("TsrData1"), [this] { MostrarLinea(); }); });
    // The total is worked out again after a line is deleted, since the deletion happens in the
    // grid and not through this window.
    connect(tsrData1_, &grid::TsrData::AfterDelete, this, [this](bool&) { MostrarTotal(); });
    // The grid's own add action is turned into the F3 key, so that a line is added along one path
    // however it was asked for.
    connect(tsrData1_, &grid::TsrData::EjecutarAccion, this, [this](QString& a, bool&) {
        if (a == u"ADD") ManejarTecla(TsrKeyCodes::F3, 0);
        else if (a == u"EXPORTAR" && perfil_.exportarLineas)
            StepRunner::guardEvent(QStringLiteral("TsrData1"), [this] { ExportarLineas(); });
    });
    connect(dataMciaDisp_, &grid::TsrData::SeMovio, this, [this] {
        const ado::RecordsetPtr& rs = dataMciaDisp_->RecordSet();
        // Moving past either end leaves no current row, and reading CODIGO there would fail.
        if (!rs || rs->isEOF() || rs->isBOF()) return;
        QString c = (*rs)[QStringLiteral("CODIGO")].Value().toText();
        // The box gets the code before the lookup because BuscarFotos reads the code from the box
        // and not from an argument.
        txtCodigo_->setText(c);
        EstaEnLista(c);
    });
    connect(dataMciaDisp_, &grid::TsrData::EjecutarAccion, this, [this](QString& a, bool&) {
        if (a == u"ADD") ManejarTecla(TsrKeyCodes::F3, 0);
    });
    connect(tsrDataCD_, &grid::TsrData::SeMovio, this, [this] {
        if (!RsCatalogo || RsCatalogo->isEOF() || RsCatalogo->isBOF()) return;
        // AbsolutePosition counts from 1 and list rows from 0, so record 1 is row 0. The match
        // holds because CargarImagenes adds one item for each record, in the same order.
        const int fila = int(RsCatalogo->AbsolutePosition()) - 1;
        if (fila >= 0 && fila < listView1_->count()) {
            listView1_->setCurrentRow(fila);
            listView1_->scrollToItem(listView1_->item(fila));
        }
        QString c = (*RsCatalogo)[QStringLiteral("CODIGO")].Value().toText();
        txtCodigo_->setText(c);
        EstaEnLista(c);
    });
    connect(listView1_, &QListWidget::itemClicked, this, [this](QListWidgetItem* it) {
        if (RsCatalogo && it) {
            // The reverse of the grid's handler: the click moves the record set, and Movio then
            // has the grid announce the move, so the lookup runs from one place. Setting the
            // current row there raises no itemClicked, so the two don't call each other in
            // circles.
            RsCatalogo->setAbsolutePosition(listView1_->row(it) + 1);
            tsrDataCD_->Movio();
        }
    });

    // Key preview: the window sees every key before the control that has the focus.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    // findChildren leaves out the window itself, hence this separate call. A control created after
    // this point would not be watched.
    installEventFilter(this);
    txtCodigo_->setAcceptDrops(true);
}

// ---------------------------------------------------------------------------------------------
// Start-up

void frmDocEnt::Opcion(int i, bool estado) {
    // Without a window definition there is no CodForm to save the state under, so the change lasts
    // only while the window is open.
    if (!FrmCfg) return;
    UserSettings::saveSetting(kAplicacionDocEnt, FrmCfg->CodForm, QString::fromUtf8(kOpcionesDocEnt[i].clave),
                              estado ? QStringLiteral("1") : QStringLiteral("0"));
}

// The server, the database and the user make up the key, so two users, or one user in two
// databases, each resume their own document. It reads ED and so can't be called before Form_Load
// has set it.
QString frmDocEnt::ClaveReanudar() const {
    return RegistroReanudar::Clave(ED->DireccionIP(), ED->BaseDatosActiva(), Sesion().usuario);
}

// Read at start-up and again when a document is created or one with lines is reopened, so that
// changed discount limits apply without reopening the window.
void frmDocEnt::LeerLimites() {
    appdef::cAplicacion* app = Sesion().objAplicacion;
    const auto prms = app ? app->ParametrosAPP() : nullptr;
    auto prm = [&](const char* n) -> QString { return prms ? prms->Item(QString::fromUtf8(n)).Valor().toText() : QString(); };
    // Accepts a comma as the decimal sign: "12,5" becomes 12.5. Text that is no number, or a
    // missing parameter, gives 0.
    auto dec = [](const QString& t) { return Decimal::parse(t.trimmed().replace(u',', u'.')).value_or(Decimal::fromInt(0)); };
    DistinguirNalImp = Variant(prm("DISTINGUIR_NAL_IMP")).cBool();
    const Decimal nal = dec(prm("MaxDesNal"));
    // When the two kinds are not told apart, the first limit serves for both: with MaxDesNal at
    // 10, MaxDesImp at 5 and the flag off, the limits are 10 and 10.
    reglas_.setLimites({nal, DistinguirNalImp ? dec(prm("MaxDesImp")) : nal});
}

// Start-up in guarded steps whose order matters: definition, limits, sizes, connection,
// salesperson, settings, document type and resume. Each step uses what earlier ones set, and a
// step that fails or is aborted ends the method, leaving the code box read-only.
void frmDocEnt::Form_Load() {
    appdef::cAplicacion* app = Sesion().objAplicacion;
    StepRunner pasos(Sesion().modoDepuracion);
    pasos.setMessagePrefix(QStringLiteral("ocurrió el error "));
    pasos.setTitle(GeneralPRG::TituloPrograma());
    // Gives up the opening: it marks the window as cancelled, drops the definition the application
    // was holding for it, and hides it. Callers must still return afterwards.
    auto abandonar = [&] {
        Cancelado = true;
        if (app) app->FormLoad.reset();
        hide();
    };
    auto paso = [&](const char* n, const std::function<void()>& f) { return pasos.step(QString::fromUtf8(n), f) && !pasos.aborted(); };

    picMini_->resize(AnchoMini, AltoMini);
    // The definition is not an argument; it is whatever the application holds in FormLoad at this
    // moment.
    if (!paso("Definicion", [&] { FrmCfg = app ? app->FormLoad : nullptr; })) return;
    if (!FrmCfg || !Sesion().fmED) {
        abandonar();
        return;
    }
    if (!paso("Limites", [&] { LeerLimites(); })) return;
    lblDP_->setText(QStringLiteral("Referencia:\r\nUndEmp:\r\nPrecioVenta\r\nID:"));
    // Start-up sizes; away from scale 1 the fonts of labels, frames, the code box and the list too.
    const double ex = shell::FrmMenu::EscalaX, ey = shell::FrmMenu::EscalaY;
    disp_.Escalar(ex, ey, TsrTwips::toTwips(128));
    barraH1_->setMaxAlto(disp_.MaxAltoBarra);
    // At scale 1 in both directions there is nothing to change, so the fonts are left alone. Font
    // sizes follow the vertical scale only: 16 points at 1.25 become 20.
    if (ex != 1.0 || ey != 1.0) {
        QList<QWidget*> escalar = controles_.values();
        escalar << txtCodigo_;
        // Every size read before any is set: a frame scaled first would hand its new size to the
        // boxes inside it, which would then be scaled twice (in whatever order the names come).
        QList<std::pair<QWidget*, QFont>> fuentes;
        for (QWidget* w : escalar) {
            if (!qobject_cast<QLabel*>(w) && !qobject_cast<QGroupBox*>(w) && w != txtCodigo_ && w != listView1_) continue;
            QFont f = w->font();
            f.setPointSizeF(f.pointSizeF() * ey);
            fuentes.append({w, f});
        }
        for (const auto& [w, f] : fuentes) w->setFont(f);
    }
    const appdef::cSeccion& m = FrmCfg->SeccionM();
    // New and edit appear only with the matching permission of the main section, while printing is
    // offered to everyone.
    if (m.PermitirADD) barraH1_->Add(QStringLiteral("Nuevo"), QStringLiteral("Crear un nuevo documento"), QStringLiteral("BHNUEVO"));
    if (m.PermitirEDIT) barraH1_->Add(QStringLiteral("Editar"), QStringLiteral("Modificar un documento existente"), QStringLiteral("BHEDITAR"));
    barraH1_->Add(QStringLiteral("Imprimir"), QStringLiteral("Imprimir un documento"), QStringLiteral("BHIMPRIMIR"));
    barraH1_->setTipo(QStringLiteral("BARRAH"));
    barraH1_->ActivarTAB(2);
    barraH1_->Mostrar();
    const appdef::cSeccion& d = FrmCfg->SeccionD();
    tsrData1_->setPermitirAdicionar(d.PermitirADD);
    tsrData1_->setPermitirEliminar(d.PermitirDELETE);
    tsrData1_->setPermitirImprimir(true);
    dataMciaDisp_->setPermitirEliminar(false);
    dataMciaDisp_->setPermitirAdicionar(d.PermitirADD);
    tsrDataCD_->setPermitirAdicionar(d.PermitirADD);
    for (grid::TsrData* b : {tsrData1_, dataMciaDisp_, tsrDataCD_}) {
        b->setFactorEscala(float(shell::FrmMenu::EscalaX));
        b->AjustarTamano();
    }

    // The session's connection must answer; a lost one is offered again. The menu's opening
    // checked it already unless a filter's dialog came between.
    dbaccess::TsrADO& sesion = *Sesion().fmED;
    // VariablesEntorno is called only if the application has not already checked the connection
    // for this same definition, which spares a trip to the server. Refusing the reconnection, or
    // failing at it, abandons the opening.
    if (!(app && app->ConexionVerificadaPara(FrmCfg)) && !sesion.VariablesEntorno()) {
        if (Ask::msgBox(QStringLiteral("Ha perdido conexión con el Servidor ¿desea reestablecerla?"), vbYesNo,
                        QStringLiteral("Error de Conección")) != vbYes) {
            abandonar();
            return;
        }
        if (!sesion.ReAbrirCN()) {
            Ask::msgBox(QStringLiteral("No se ha podido establecer conexión con el Servidor"), vbInformation,
                        QStringLiteral("Error de Conección"));
            abandonar();
            return;
        }
    }
    // From here on the window reads through ED. It owns nothing itself: it points to the session's
    // connection or to the twin that propia_ keeps alive.
    ED = &sesion;
    if (sesion.TransaccionIniciada()) {
        // Another window holds a transaction on the session's connection: this window works on a
        // connection of its own and leaves the session's alone.
        propia_ = std::make_unique<dbaccess::TsrADO>();
        if (!sesion.AbrirGemela(*propia_)) {
            Ask::msgBox(QStringLiteral("Parece que ha perdido conexion con el Servidor << ") + sesion.DireccionIP() +
                            QStringLiteral(" >> La Base de Datos << ") + sesion.BaseDatosActiva() + QStringLiteral(" >> No se Abrio"),
                        vbOKOnly);
            abandonar();
            return;
        }
        ED = propia_.get();
    }
    // Set after the choice of connection, so that the grid, the document and the lookups all work
    // on the same one.
    tsrData1_->ED = ED;
    doc_ = std::make_unique<DocumentoMostrador>(*ED);

    // Salesperson: the login name itself when it is one (exact case), else the pick list. Its
    // row and name in one read, with whether the working month takes documents: found open, the
    // first "Nuevo" asks nothing before its dialog (its creation reads the month again).
    if (!paso("Vendedor", [&] {
            const QString usuario = Sesion().usuario;
            const QString mes = Sesion().mesACT;
            QString v, nombre;
            if (!usuario.trimmed().isEmpty()) {
                // The inner count covers the working month only if it is closed to changes, so 0
                // means open. One query thus brings the salesperson and the state of the month,
                // and mesAbierto_ stays empty if the month is closed or no row is found.
                if (auto rs = ED->OpenRS(QStringLiteral("SELECT IdVendedor, Nombre, (SELECT COUNT(*) FROM meses m WHERE m.IdMes = ") +
                                         dbaccess::TsrADO::Literal(mes) + QStringLiteral(" AND ") +
                                         dbaccess::TsrADO::MesSinCambios(QStringLiteral("m")) +
                                         QStringLiteral(") AS telvar_mes_cerrado FROM vendedores WHERE IdVendedor = ") +
                                         dbaccess::TsrADO::Literal(usuario) + u';')) {
                    if (rs->RecordCount() > 0) {
                        v = (*rs)[QStringLiteral("IdVendedor")].Value().toText();
                        nombre = (*rs)[QStringLiteral("Nombre")].Value().toText();
                        if (!mes.isEmpty() && (*rs)[QStringLiteral("telvar_mes_cerrado")].Value().cDbl() == 0) mesAbierto_ = mes;
                    }
                    rs->Close();
                }
            }
            // Compared again here because a database may match text without regard to case: a
            // login "ana" that finds the row "ANA" is not taken as that salesperson.
            if (v == usuario && !v.isEmpty()) {
                IdVendedor = v;
                setWindowTitle(FrmCfg->Titulo + QStringLiteral(" Vendedor: ") + nombre);
            } else {
                // Without one prices can still be looked up; the documents wait for a salesperson.
                ElegirVendedor();
            }
        }))
        return;
    if (!paso("Ajustes", [&] {
            GenerarClave = AjustesMostrador::Parametro(QStringLiteral("generarclave"), QStringLiteral("1"));
            const bool dep = Sesion().modoDepuracion;
            // The setting is passed as a function, so AjustesMostrador decides whether it has to
            // be read. A message that comes back goes to the status line and does not stop the
            // start-up.
            const AjusteMostrador f = AjustesMostrador::FormulaCF(FormulaCF, dep, [] { return AjustesMostrador::Cfg03Ventas(QStringLiteral("FormulaCF")); });
            FormulaCF = f.valor;
            if (!f.mensaje.isEmpty()) GeneralPRG::MensajeEstado(f.mensaje);
            const AjusteMostrador l = AjustesMostrador::ListaPred(
                ListaPred, dep, [] { return AjustesMostrador::Cfg03Ventas(QStringLiteral("ListaPred")); },
                [] { return AjustesMostrador::Parametro(QStringLiteral("ListaPred"), QStringLiteral("0")); });
            ListaPred = l.valor;
            if (!l.mensaje.isEmpty()) GeneralPRG::MensajeEstado(l.mensaje);
            // Text that is not a whole number gives price list 0.
            ListaPrecio = ListaPred.toInt();
        }))
        return;
    // Starts at 1 when the profile has no serials, so the hidden box stays unchecked whatever was
    // stored.
    for (int i = perfil_.seriales ? 0 : 1; i < 4; ++i) {
        const bool v = UserSettings::getSetting(kAplicacionDocEnt, FrmCfg->CodForm, QString::fromUtf8(kOpcionesDocEnt[i].clave),
                                                QString::fromUtf8(kOpcionesDocEnt[i].predeterminado)) == u"1";
        if (chk_[size_t(i)]->isChecked() != v) {
            chk_[size_t(i)]->setChecked(v);
            // setChecked raises no clicked signal, so the state has to be saved here by hand. That
            // happens only when the stored or default value differs from the box as it was built.
            Opcion(i, v);
        }
    }
    RegistroReanudar registro;
    if (!paso("Tipo", [&] {
            registro = RegistroReanudar::Cargar(ClaveReanudar(), perfil_.seccionReanudar);
            // The type must be known before CrearFuente, which creates the numbering for it and
            // does so only once.
            if (FrmCfg->prmts) TipoDoc = FrmCfg->prmts->Item(QStringLiteral("TipoDocumento")).Valor().toText();
            CrearFuente();
            // The document's tables from the type's row the numbering has just read.
            GeneralBD::TablasDoc t;
            if (!fuente_->ID().isEmpty() && GeneralBD::TablasPorModulo(fuente_->Modulo(), fuente_->SubModulo(), t) &&
                !t.tablaItems.isEmpty()) {
                doc_->Tablas = t;
                tsrData1_->NombreTabla = t.tablaItems;
                tsrData1_->CampoLlave = t.llaveItem;
            } else {
                // An unknown type leaves the window open for price lookups, but Bloqueado makes
                // the document buttons do nothing and skips the preparation of the first sale.
                Bloqueado = true;
                Ask::msgBox(QStringLiteral("No se cargaron parametros para el tipo de documento especificado << ") + TipoDoc +
                                QStringLiteral(" >>"),
                            vbOKOnly);
            }
            // The document gets its type, salesperson and profile rules before the resume step,
            // which already works through it.
            doc_->TipoDoc = TipoDoc;
            doc_->IdVendedor = IdVendedor;
            doc_->ReanudarSoloHoy = perfil_.reanudarSoloHoy;
            doc_->ReabrirConLineas = perfil_.reabrirConLineas;
        }))
        return;
    if (!paso("Reanudar", [&] { Reanudar(registro); })) return;
    if (perfil_.cantidadTexto)
        PrmsItem.Add(QStringLiteral("Cant"), QStringLiteral("TEXTO"), QStringLiteral("UCASE"), Variant(1));
    else
        PrmsItem.Add(QStringLiteral("Cant"), QStringLiteral("NUMERO"), QStringLiteral("Standard"), Variant(1));
    PrmsItem.Add(QStringLiteral("ValorUnit"), QStringLiteral("NUMERO"), QStringLiteral("Standard"), Variant(0), QString(), Variant(),
                 !m.PermitirEDIT);
    PrmsItem.Add(QStringLiteral("DtoDir"), QStringLiteral("NUMERO"), QStringLiteral("#.##%"), Variant(0), QString(), Variant(),
                 !m.PermitirEDIT);
    // The last act of start-up: the box takes codes only now that the connection, the price list
    // and the document are ready.
    txtCodigo_->setReadOnly(false);
    txtCodigo_->setEnabled(true);
}

// On a cancelled or empty choice it changes nothing and returns false. Otherwise it passes the
// salesperson on to the document if there is one; during start-up doc_ already exists and gets the
// same value once more in the type step.
bool frmDocEnt::ElegirVendedor() {
    QString elegido;
    if (!GeneralPRG::SeleccionarVendedor(elegido, QString()) || elegido.isEmpty()) return false;
    IdVendedor = elegido;
    if (doc_) doc_->IdVendedor = elegido;
    setWindowTitle(FrmCfg->Titulo + QStringLiteral(" Vendedor: ") +
                   ED->ObtenerDato(QStringLiteral("vendedores"), QStringLiteral("IdVendedor"), IdVendedor, QStringLiteral("Nombre"),
                                   QStringLiteral("'"), QString()));
    return true;
}

// Creates the numbering source once and later calls leave it as it is, so a new TipoDoc has no
// effect after the first call.
bool frmDocEnt::CrearFuente() {
    if (fuente_) return true;
    fuente_ = std::make_unique<dbaccess::TsrFuente>();
    fuente_->ED = ED;
    // With the numbering of the session's box and branch: the first document's creation then
    // reads nothing for it.
    fuente_->setID(TipoDoc, Sesion().caja, Sesion().sucursal);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Resume and document displays

void frmDocEnt::VaciarDocumento() {
    // Clears what belongs to a product or a document but leaves the stock grid and the lines grid
    // alone.
    lblNombreProd_->clear();
    lblDatosProd_->clear();
    lblDP_->setText(QStringLiteral("Referencia:\r\nUndEmp:\r\nPrecioVenta\r\nID:"));
    for (QLabel* l : lblEnc_) PonerTexto(l, QString());
    for (int i = 1; i <= 3; ++i) PonerTexto(lblItems_[size_t(i)], QString());
}

// Does nothing without a header row. Callers that still have to open the lines pass false and show
// the total afterwards, as it depends on those lines.
void frmDocEnt::MostrarDocumento(bool conTotal) {
    const ado::RecordsetPtr& rs = doc_->RsDoc;
    if (!rs || rs->RecordCount() < 1) return;
    PonerTexto(lblEnc_[0], (*rs)[QStringLiteral("Docum")].Value().toText());
    PonerTexto(lblEnc_[1], (*rs)[QStringLiteral("MedioPago")].Value().toText());
    PonerTexto(lblEnc_[2], doc_->NombreCliente);
    if (conTotal) MostrarTotal();
}

void frmDocEnt::AsignarItems() {
    // The record set is handed over even when it is null, so that the grid doesn't go on showing
    // the lines of the previous document.
    tsrData1_->setRecordSet(doc_->RsItems);
    if (!doc_->RsItems)
        GeneralPRG::MensajeEstado(QStringLiteral("Ocurrió un error inesperado mientras consultaba los Items del documento"));
}

// Offers the document noted for this user at the last creation or reopening. With none to offer,
// or if the user declines, the displays are cleared and the window starts without a document.
void frmDocEnt::Reanudar(const RegistroReanudar& r) {
    ado::RecordsetPtr rs = doc_->Reanudable(r, Sesion().fechaProg);
    if (!rs) {
        VaciarDocumento();
        return;
    }
    const QString docum = (*rs)[QStringLiteral("Docum")].Value().toText();
    if (Ask::msgBox(QStringLiteral("¿Desea continuar el documento anterior: ") + docum + u'?', vbYesNo, perfil_.titulo) != vbYes) {
        // On a refusal the key and the header are dropped together, so that nothing later takes
        // the declined document for the current one.
        doc_->IdDocumento.clear();
        doc_->RsDoc.reset();
        VaciarDocumento();
        return;
    }
    doc_->Tomar(rs, r.idDoc);
    // Depending on the profile, the price list comes from the customer's type, with the default
    // list passed along, or is simply list 1.
    if (perfil_.listaClienteAlReanudar)
        ListaPrecio = AjustesMostrador::ListaCliente(
            ED->ObtenerDato(QStringLiteral("clientes"), QStringLiteral("IdCliente"), (*rs)[QStringLiteral("CodTercero")].Value().toText(),
                            QStringLiteral("TipoCliente"), QStringLiteral("'"), QString()),
            ListaPred.toInt(), false);
    else
        ListaPrecio = 1;
    MostrarDocumento(false);
    doc_->AbrirItems();
    AsignarItems();
    // The total comes after the lines are open, which is why the header was shown without it.
    MostrarTotal();
}

// The totals the document's invoice will carry: the total shown, VAT included; the subtotal and
// the VAT in the label's tip.
void frmDocEnt::MostrarTotal() {
    bool error = false;
    // Without a document the totals are the zeros of an empty structure, and an error in the
    // calculation is told in the status line while the figures are still shown.
    const DocumentoMostrador::Totales t = doc_ ? doc_->TotalesDoc(&error) : DocumentoMostrador::Totales{};
    if (error) GeneralPRG::MensajeEstado(QStringLiteral("Hay un error en la Función SubTotal"));
    MostrarTotales(t);
}

void frmDocEnt::MostrarTotales(const DocumentoMostrador::Totales& t) {
    // A document without lines shows one amount three times: formatted once.
    const QString total = MonedaDocEnt(t.total);
    const QString subTotal = t.subTotal == t.total ? total : MonedaDocEnt(t.subTotal);
    const QString iva = t.iva == t.total ? total : MonedaDocEnt(t.iva);
    PonerTexto(lblEnc_[3], total);
    lblEnc_[3]->setToolTip(QStringLiteral("Subtotal: ") + subTotal + QStringLiteral("   IVA: ") + iva);
}

// ---------------------------------------------------------------------------------------------
// Lookup

ConsultaProducto frmDocEnt::Consulta() const {
    // The options are collected anew at each call, so a change of price list, formula or serial
    // box counts from the next lookup. The address of moldes_ goes with them, so the result must
    // not outlive the window.
    OpcionesConsulta o;
    o.lista = QString::number(ListaPrecio);
    o.formulaCF = FormulaCF;
    o.buscarSerial = perfil_.seriales && chk_[0]->isChecked();
    o.vistaExistencias = VistaExisPtos;
    o.moldes = &moldes_;
    return ConsultaProducto(*ED, o);
}

// Looks up one code and shows the product, returning whether it was found. Codigo is input and
// output: past the early exits it holds the code found, which for a search by serial or another
// code can differ from the one given. It goes through the product, the photos and the stock in
// that order.
bool frmDocEnt::EstaEnLista(QString& Codigo) {
    if (!ED) return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor on each way out. Around a message box the wait cursor is taken off and
    // put back, because override cursors stack and each one set needs exactly one restore.
    const auto restaurar = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    ConsultaProducto c = Consulta();
    const QString pedido = Codigo;
    const bool serial = c.Opciones().buscarSerial;
    // Within F3, the code just looked up with the same list and options is not read again.
    std::optional<ConsultaMostrada> anterior = std::move(consulta_);
    // Emptied at once, so that a lookup which ends early leaves nothing behind for the next to
    // reuse. It is filled again only after a product and its stock have been read.
    consulta_.reset();
    // Reuse needs the flag and an exact match of code, list, formula, serial option and point of
    // sale, plus a stock result. The code may match either what was asked or what was found: after
    // "123" led to "A-123", both are recognised.
    const bool reusada = reusarConsulta_ && anterior && (anterior->pedido == pedido || anterior->r.codigo == pedido) &&
                         anterior->lista == ListaPrecio && anterior->formula == FormulaCF && anterior->serial == serial &&
                         anterior->puesto == Sesion().puesto && anterior->e.rs;
    const ResultadoConsulta r = reusada ? anterior->r : c.Buscar(Codigo);
    ConsultaMostrada::Textos textos = reusada ? anterior->textos : ConsultaMostrada::Textos{};
    // With no statement to run, nothing on the window changes and no message comes from here.
    if (r.estado == EstadoConsulta::SinSQL) return false;
    if (r.estado != EstadoConsulta::FalloVista) CostoVAL = Decimal::fromInt(0);
    if (!r.Mensaje().isEmpty()) {
        QApplication::restoreOverrideCursor();
        Ask::msgBox(r.Mensaje(), vbOKOnly);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    // Some results end here after their message; the rest go on to the stock even if no product
    // was found.
    if (!r.Sigue()) return false;
    Codigo = r.codigo;
    // The code as typed and found is left as it stands: setting it again repaints the box.
    if (r.Encontrado() || r.estado == EstadoConsulta::SerialUnico) PonerTexto(txtCodigo_, r.codigo);
    if (r.Encontrado()) {
        const ProductoConsulta& p = r.producto;
        OrigenProd = p.origen;
        lblNombreProd_->setText(p.nombre);
        Remate = p.remate;
        if (!p.tieneRemate) GeneralPRG::MensajeEstado(QStringLiteral("Este formulario está desactualizado"));
        if (p.tieneReferencia) PonerTexto(lblDet_[0], p.referencia);
        // Reset first, so that a product row without a packing unit doesn't inherit the one of the
        // product before it.
        UndEmpaque = 0;
        if (p.tieneUndEmpaque) {
            UndEmpaque = p.undEmpaque;
            // Formatted texts are kept with the lookup and taken over when it is reused, so the
            // same amounts are not formatted twice.
            if (!reusada) textos.empaque = EstandarDocEnt(UndEmpaque);
            PonerTexto(lblDet_[1], textos.empaque);
        }
        PrecioVenta = p.precioVenta;
        if (!reusada) textos.precio = MonedaDocEnt(Currency::fromDecimal(PrecioVenta));
        PonerTexto(lblDet_[3], textos.precio);
        PonerTexto(lblDet_[4], p.clave);
        // Kept aside because the label gets it only if the stock query returns rows.
        lineaDatosProd_ = textos.precio + QStringLiteral("\r\n") + p.clave;
        CostoVAL = p.costo;
    }
    // The photos of a product shown again are already there.
    if (!reusada) BuscarFotos();
    const ExistenciasConsulta e = reusada ? anterior->e : c.Existencias(Codigo, Sesion().puesto);
    // A failed stock query doesn't cancel the product, which is already on display. The lookup is
    // not remembered, however, so asking again reads both anew.
    if (!e.rs) {
        QApplication::restoreOverrideCursor();
        Ask::msgBox(ExistenciasConsulta::MensajeFallo(), vbOKOnly);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return r.Encontrado();
    }
    if (e.filas > 0 && !reusada) {
        textos.local = EstandarDocEnt(e.local);
        textos.global = EstandarDocEnt(e.global);
    }
    // Products only: a code that was not found is read again each time.
    if (r.Encontrado()) consulta_ = ConsultaMostrada{pedido, ListaPrecio, FormulaCF, serial, Sesion().puesto, r, e, textos};
    // The product shown again has its rows in the grid already; another product's come into the
    // columns as they are, their titles and formats kept (a width set again as it is is no change).
    const bool mostradas = modelo_->recordset() == e.rs;
    const bool mismas = !mostradas && modelo_->cambiarFilas(e.rs, [this](int c) { return !dgProd_->isColumnHidden(c); });
    // The rows were changed under the view, so the old selection would point at a row of another
    // product.
    if (mismas && dgProd_->selectionModel()) dgProd_->selectionModel()->clear();
    const double fx = shell::FrmMenu::EscalaX;
    // Done only when the rows are new to the grid. Titles and formats are set only if the columns
    // changed as well, while the widths are set either way.
    if (!mostradas && modelo_->columnCount() >= 2) {
        if (!mismas) {
            modelo_->setTitulo(0, QStringLiteral("Puesto"));
            modelo_->setTitulo(1, QStringLiteral("Existencia"));
            modelo_->setFormato(1, QStringLiteral("##,##0.#0"));
            modelo_->setAlineacion(1, dataforms::ModeloRecordset::Derecha);
        }
        dgProd_->setColumnWidth(0, TsrTwips::toPixels(int(1200 * fx)));
        // The stock column at least as wide as its title.
        const int titulo = AnchoTexto(dgProd_->horizontalHeader()->font(), QStringLiteral("Existencia")) + 12;
        dgProd_->setColumnWidth(1, std::max(TsrTwips::toPixels(int(900 * fx)), titulo));
        // Only the first two columns, point of sale and stock, are meant for the user; further
        // columns of the view stay in the record set but out of sight.
        for (int i = 2; i < modelo_->columnCount(); ++i) dgProd_->setColumnHidden(i, true);
    }
    ExistenciaGlb = e.global;
    if (e.filas > 0) {
        PonerTexto(lblDet_[2], textos.local);
        PonerTexto(lblDet_[5], textos.global);
        lblDatosProd_->setText(lineaDatosProd_);
    }
    return r.Encontrado();
}

// Returns the stock of a code as one number, locally for "LOCAL" in any case and globally for any
// other scope. A missing view, a failed query and an empty result all give 0, and only the failed
// query shows a message, so 0 alone doesn't prove that there is no stock.
float frmDocEnt::fExist(const QString& codigo, const QString& alcance, int puesto) {
    const bool local = alcance.toUpper() == u"LOCAL";
    const QString id = local ? QStringLiteral("01ExistenciasPtoCodigo") : QStringLiteral("03ExistenciasGlbVentasCodigo");
    dataforms::TsrVistas& vistas = dataforms::VistasAPP();
    vistas.setEntornoDatos(ED);
    dataforms::TsrVistaPtr v = vistas.IdSql(id, QStringLiteral("VISTA"));
    if (!v) return 0;
    // The point of sale is set only when it differs from the session's and the view has such a
    // parameter.
    if (local && puesto != Sesion().puesto && v->ObtenerParametro(QStringLiteral("PtoACT")))
        v->setParametro(QStringLiteral("PtoACT = ") + QString::number(puesto));
    if (v->ObtenerParametro(QStringLiteral("TC"))) v->setParametro(QStringLiteral("TC = 1"));
    ado::RecordsetPtr rs = Consulta().AbrirVista(vistas, v, id, codigo);
    if (!rs) {
        Ask::msgBox(QStringLiteral("Ocurrio un error con la Vista ") + id, vbOKOnly);
        return 0;
    }
    if (rs->RecordCount() < 1) return 0;
    rs->MoveFirst();
    return float((*rs)[QStringLiteral("Existencia")].Value().cDbl());
}

// Opens the list of available goods. The flag is passed as -1 for true and 0 for false, and a view
// without that parameter is used as it is. Null comes back if the view is missing or yields no
// statement, so callers must test for it.
ado::RecordsetPtr frmDocEnt::AbrirListaExis(bool SoloDes) {
    dataforms::TsrVistas& vistas = dataforms::VistasAPP();
    vistas.setEntornoDatos(ED);
    dataforms::TsrVistaPtr v = vistas.IdSql(QStringLiteral("03ExistenciasGlbVL"), QStringLiteral("VISTA"));
    if (!v) return nullptr;
    if (TsrParametro* p = v->ObtenerParametro(QStringLiteral("SoloPromocion"))) p->setValor(Variant(SoloDes ? -1 : 0));
    vistas.GenerarSQL(v);
    // In debug mode the statement is shown before it runs, so it can be read even if it fails.
    if (Sesion().modoDepuracion) DlgPersonal::MostrarTexto(v->StrSQL);
    return v->StrSQL.trimmed().isEmpty() ? nullptr : ED->OpenRS(v->StrSQL);
}

// Opens the catalogue, filtered by the two flags and not by the window's check boxes. Prices
// follow ListaPrecio as it stands at the call, so a later change of list doesn't alter a catalogue
// already loaded.
ado::RecordsetPtr frmDocEnt::AbrirListaExisOld(bool SoloDes, bool OcultarAgo) {
    dataforms::TsrVistas& vistas = dataforms::VistasAPP();
    vistas.setEntornoDatos(ED);
    dataforms::TsrVistaPtr v = vistas.IdSql(QStringLiteral("03ExistenciasGlbVentasCD"), QStringLiteral("VISTA"));
    if (!v) return nullptr;
    if (TsrParametro* p = v->ObtenerParametro(QStringLiteral("SoloDestacados"))) p->setValor(Variant(SoloDes ? -1 : 0));
    if (TsrParametro* p = v->ObtenerParametro(QStringLiteral("OcultarAgotados"))) p->setValor(Variant(OcultarAgo ? -1 : 0));
    // The catalogue is not filtered by words.
    ConsultaProducto::Clausula(*v, QStringLiteral("ClausulaSW"), QStringLiteral("-1"));
    ConsultaProducto::Clausula(*v, QStringLiteral("ClausulaCW"), QString());
    ConsultaProducto::Clausula(*v, QStringLiteral("ClausWHERE"), QString());
    if (v->ObtenerParametro(QStringLiteral("TC"))) v->setParametro(QStringLiteral("TC = ") + QString::number(ListaPrecio));
    vistas.GenerarSQL(v);
    if (Sesion().modoDepuracion) DlgPersonal::MostrarTexto(v->StrSQL);
    return v->StrSQL.trimmed().isEmpty() ? nullptr : ED->OpenRS(v->StrSQL);
}

void frmDocEnt::cmdBuscar_Click() {
    QString t = txtCodigo_->text().trimmed();
    // An empty box, "*" and "%" all mean the whole list, which has a view of its own; any other
    // text goes to the alternative view as the search words.
    const bool todos = t.isEmpty() || t == u"*" || t == u"%";
    if (todos) {
        txtCodigo_->clear();
        t.clear();
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ado::RecordsetPtr rs;
    {
        // The inner block ends the wait cursor as soon as the query is done, before any message or
        // pick list appears.
        const auto restaurar = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        rs = ConsultaProducto::AbrirBusqueda(*ED, todos ? VistaExisGlbCD : VistaExisGlbCDAlt, t, chk_[1]->isChecked() ? 1 : 0,
                                             chk_[2]->isChecked() ? 1 : 0, QString::number(ListaPrecio));
    }
    if (!rs) {
        Ask::msgBox(QStringLiteral("Ocurrio un error con la Vista [03ExistenciasGlbVentasCD]"), vbOKOnly);
        return;
    }
    ado::RecordsetPtr fila;
    QString codigo;
    // Without rows the focus returns to the box for another try; if the user picks nothing, the
    // window is left as it was.
    const ConsultaProducto::Eleccion e = ConsultaProducto::ElegirDeBusqueda(rs, codigo, &fila);
    if (e == ConsultaProducto::Eleccion::SinFilas) txtCodigo_->setFocus();
    if (e != ConsultaProducto::Eleccion::Elegida) return;
    if (fila && !fila->isEOF()) {
        // A null price counts as 0. The value stands until the lookup below, which replaces it
        // with the product's own price if it finds the product.
        const Variant precio = (*fila)[QStringLiteral("PrecioVenta")].Value();
        PrecioVenta = precio.isNull() ? Decimal::fromInt(0) : Decimal::fromDouble(precio.cDbl());
    }
    txtCodigo_->setText(codigo);
    QString c = txtCodigo_->text().trimmed();
    EstaEnLista(c);
    txtCodigo_->setFocus();
}

// Handles what is dropped on the code box. An item from the catalogue carries the code itself,
// while a file gives its code through its name. Several files are looked up one after the other,
// so the last one with a code stays on display.
void frmDocEnt::SoltarEnCodigo(const QString& texto, const QStringList& archivos, bool desdeCatalogo) {
    if (desdeCatalogo) {
        txtCodigo_->setText(texto);
        QString c = texto.trimmed();
        if (EstaEnLista(c)) txtCodigo_->setFocus();
        return;
    }
    for (const QString& a : archivos) {
        txtCodigo_->setText(CodigoDeFoto(a));
        QString c = txtCodigo_->text().trimmed();
        if (c.isEmpty()) continue;
        if (!EstaEnLista(c))
            for (int i = 1; i <= 3; ++i) PonerTexto(lblItems_[size_t(i)], QString());
        // Selects the text so that the next code typed or scanned replaces it.
        txtCodigo_->setSelection(0, 100);
    }
}

void frmDocEnt::VerCD_Click() {
    verCD_->setFixedWidth(TsrTwips::toPixels(500));
    // The button's caption is the state: ">>" means that the left panel is hidden and can be
    // opened.
    const bool mostrar = verCD_->text() == u">>";
    picIzq_->setVisible(mostrar);
    // The layout keeps its own note of what is visible and must be told too, or it would go on
    // placing the other panels as before.
    disp_[QStringLiteral("PicIzq")].visible = mostrar;
    verCD_->setText(mostrar ? QStringLiteral("<<") : QStringLiteral(">>"));
    AplicarDisposicion();
}

// ---------------------------------------------------------------------------------------------
// Photos

void frmDocEnt::BuscarFotos() {
    // Works from the code in the box, so callers must have set it before. The session's photo path
    // is trimmed in place, which the rest of the program sees as well.
    Sesion().rutaFotos = Sesion().rutaFotos.trimmed();
    mFotos::CargarFotosFondo(txtCodigo_->text(), fotos_, Sesion().rutaFotos);
}

void frmDocEnt::CambiarTamano(int Accion, int Index) {
    // Action 1 enlarges a photo and action 4 puts it back in its place; an index outside 0 to 3 is
    // ignored. The frame is raised above its neighbours first and then the image within the frame,
    // since raising only affects siblings.
    if (Index < 0 || Index > 3) return;
    QLabel* img = fotos_.ImgProd[size_t(Index)];
    fotos_.fraFotos->raise();
    img->raise();
    const auto& p = disp_.PosImg;
    if (Accion == 1) {
        if (img->property("Tag").toString() == u"NONE") return;
        img->setGeometry(TsrTwips::toPixels(60, 240, p[5][2], p[5][3]));
    } else if (Accion == 4) {
        img->setGeometry(TsrTwips::toPixels(p[size_t(Index)][1], p[size_t(Index)][0], p[size_t(Index)][3], p[size_t(Index)][2]));
    }
    // The photo again at the new size; a file gone since loses its picture.
    const QString tag = img->property("Tag").toString();
    if (tag != u"NONE" && !QFileInfo::exists(tag)) {
        img->clear();
        img->setProperty("Tag", QStringLiteral("NONE"));
    }
}

// ---------------------------------------------------------------------------------------------
// Catalogue and first display

void frmDocEnt::CargarImagenes(bool ForzarCopia) {
    // Builds the picture list from the catalogue, one item for each record in the same order. The
    // grid and the list find each other by that position, so no record may be skipped, not even
    // one without a photo.
    if (!RsCatalogo) return;
    const long long n = RsCatalogo->RecordCount();
    listView1_->clear();
    if (n < 1) {
        GeneralPRG::MensajeEstado(CatalogoFotos::Resumen(0, 0));
        return;
    }
    // The folder depends on the database, so the thumbnails of one company are not mixed with
    // those of another.
    RutaMini = mFotos::CarpetaMiniaturas(ED->BaseDatosActiva());
    bool recienCreada = false;
    if (!QDir(RutaMini).exists()) {
        // A forced copy creates the folder without asking. If the user says no, the list is still
        // filled, with whatever images the catalogue can supply.
        const bool crear = ForzarCopia || Ask::msgBox(QStringLiteral("No existe el directorio para fotos en miniatura\r\n¿Desea crearlo ahora?"),
                                                      vbYesNo, QStringLiteral("Catalogo Dinamico")) == vbYes;
        if (crear) {
            recienCreada = QDir().mkpath(RutaMini);
            if (!recienCreada) Ask::msgBox(QStringLiteral("No se pudo crear el directorio de fotos en miniatura"), vbOKOnly);
        }
    }
    QStringList codigos, textos;
    for (RsCatalogo->MoveFirst(); !RsCatalogo->isEOF(); RsCatalogo->MoveNext()) {
        // The code serves to find the photo, while the first column of the view, whatever it
        // holds, is the caption under it. Both lists grow together so that one index fits both.
        codigos << (*RsCatalogo)[QStringLiteral("CODIGO")].Value().toText();
        textos << (*RsCatalogo)[0].Value().toText();
    }
    const CatalogoFotos catalogo(mFotos::CarpetaFotos(Sesion().rutaFotos), RutaMini);
    const std::vector<MiniaturaCatalogo> m =
        catalogo.Cargar(codigos, ForzarCopia || recienCreada, *picMini_, [](const QString& t) { GeneralPRG::MensajeEstado(t); });
    long long conFoto = 0;
    // Items made apart and added at the end: one made on the list searches the whole list for
    // itself, which grows with the square of a large catalogue.
    for (size_t i = 0; i < m.size(); ++i) {
        auto* it = new QListWidgetItem(textos[qsizetype(i)]);
        if (!m[i].imagen.isNull()) {
            it->setIcon(QIcon(QPixmap::fromImage(m[i].imagen)));
            ++conFoto;
        }
        listView1_->addItem(it);
    }
    GeneralPRG::MensajeEstado(CatalogoFotos::Resumen(n, conFoto));
    // The loop above ran to the end, where there is no current row, so the set is put back on the
    // first record for the grid that takes it next.
    RsCatalogo->MoveFirst();
}

void frmDocEnt::ExportarLineas() {
    if (!ED || !doc_) return;
    // The lines are read from the database again rather than from the grid, so the export holds
    // what is stored.
    ado::RecordsetPtr rs = ED->OpenRS(ExportacionHTML::SqlLineas(doc_->IdDocumento));
    if (rs) ExportacionHTML::Exportar(ExportacionHTML::Lineas(rs, this));
}

bool frmDocEnt::CrearFotoMini(const QString& Codigo, int) {
    // The folder is normally set while the catalogue loads; a thumbnail asked for before that
    // needs it worked out here.
    if (RutaMini.isEmpty() && ED) RutaMini = mFotos::CarpetaMiniaturas(ED->BaseDatosActiva());
    mFotos::CrearMiniatura(Codigo, mFotos::CarpetaFotos(Sesion().rutaFotos), RutaMini, *picMini_);
    return false;
}

// Loads the slow lists once, after the first show. The flag is cleared before processEvents,
// because that call may deliver a second queued timer shot, which would otherwise start the whole
// load again.
void frmDocEnt::CargaInicial() {
    if (!FirstResize) return;
    FirstResize = false;
    QCoreApplication::processEvents();
    auto mensaje = [](const char* t) { GeneralPRG::MensajeEstado(QString::fromUtf8(t)); };
    // Each part is guarded by itself, so a catalogue that can't be read doesn't stop the goods
    // list, the images or the preparation of the first sale.
    auto paso = [](const std::function<void()>& f) { StepRunner::skipOnError(Sesion().modoDepuracion, f); };
    if (chk_[3]->isChecked()) {
        mensaje("Cargando mercancia disponible");
        paso([&] {
            dataMciaDisp_->setRecordSet(AbrirListaExis(false));
            if (dataMciaDisp_->RecordSet() && dataMciaDisp_->RecordSet()->RecordCount() > 0) dataMciaDisp_->RecordSet()->MoveFirst();
        });
    }
    mensaje("Cargando Catálogo Dinámico");
    // The start-up catalogue always holds the featured products with stock, whatever the check
    // boxes say; those apply to the search button.
    paso([&] { RsCatalogo = AbrirListaExisOld(true, true); });
    QCoreApplication::processEvents();
    mensaje("Cargando imágenes");
    paso([&] { CargarImagenes(false); });
    QCoreApplication::processEvents();
    mensaje("Configurando panel izquierdo");
    // The grid gets the record set after the images, because loading them walks through every
    // record and the same set is shared by both.
    paso([&] { tsrDataCD_->setRecordSet(RsCatalogo); });
    paso([&] { PrepararPrimeraVenta(); });
    mensaje("Carga completa...");
    // Sent after the completion text so that it is the message left standing in the status line.
    if (IdVendedor.isEmpty()) GeneralPRG::MensajeEstado(kSinVendedor);
}

// A counter's first sale did once what the later ones find done: the lookup's views loaded
// (else its first product reads its stock apart, in two more statements), the fonts its amounts
// are written in loaded and drawn, the lines' columns read, its numbers taken by a statement of
// their own (a later sale's come with the header before it), the approval dialog built. Done
// here, after the window is on screen and before the first key; what the dialog shows is still
// read when it opens.
void frmDocEnt::PrepararPrimeraVenta() {
    // Without a salesperson or a valid document type no sale can be started, so there is nothing
    // worth preparing.
    if (Bloqueado || IdVendedor.isEmpty()) return;
    // Only the program's own: a view read from the company's tables is loaded by its first
    // lookup, which tells the user if it is missing after the product shows.
    dataforms::TsrVistas& vistas = dataforms::VistasAPP();
    vistas.setEntornoDatos(ED);
    ConsultaProducto consulta = Consulta();
    for (const QString& v : {consulta.Opciones().vistaProducto, consulta.Opciones().vistaExistencias})
        if (!Sesion().modoDepuracion && !Provisional::RutaRecurso(v, QStringLiteral("VISTAS")).isEmpty())
            vistas.IdSql(v, QStringLiteral("VISTA"));
    // The fonts of the boxes, labels and lists a sale writes in, loaded, and the figures and
    // signs of its amounts drawn in each: a text's first drawing in a font loads it and draws
    // each character's glyph, which is kept (letters are far more, and cost more to draw here
    // than a first sale spends on them). A glyph is kept for each quarter of a pixel it starts
    // at, so the figures are drawn at the four: each new amount starts its figures elsewhere.
    QImage lienzo(480, 64, QImage::Format_RGB32);
    {
        QPainter p(&lienzo);
        QSet<QString> dibujadas;
        for (const QWidget* w : findChildren<QWidget*>()) {
            if (!qobject_cast<const QLabel*>(w) && !qobject_cast<const QLineEdit*>(w) && !qobject_cast<const QAbstractItemView*>(w))
                continue;
            const QString clave = w->font().key();
            if (dibujadas.contains(clave)) continue;
            // Fonts are told apart by their key, so many labels with the same font cost a single
            // drawing.
            dibujadas.insert(clave);
            p.setFont(w->font());
            for (int k = 0; k < 4; ++k) p.drawText(QPointF(k / 4.0, 40), QStringLiteral("0123456789 $.,:-#%"));
        }
    }
    doc_->PrepararLineas();
    // In a month the opening found open; a closed one is told by the first "Nuevo", as before.
    if (!mesAbierto_.isEmpty() && mesAbierto_ == Sesion().mesACT) doc_->TomarAntes(mesAbierto_);
    const QString dialogo = QStringLiteral("DLGAP");
    // Built only if the class is registered and not already there, then kept in aprobacion_ for
    // the sales to come.
    if (!aprobacion_ && ClassFactory::isRegistered(dialogo)) aprobacion_ = ClassFactory::create<QWidget>(dialogo);
}

void frmDocEnt::ColocarOpciones() {
    // Left, width and height in twips, left to right. A caption wider than its box under the
    // font the window has now widens the box, and a box it would reach moves right.
    const int cajaChk[3][3] = {{240, 1575, 255}, {perfil_.izqDestacados, 1695, 270}, {perfil_.izqOcultarAgotados, 1575, 255}};
    int libre = 0;  // where the next box may start
    // The order is that on screen, not that of the indexes. With serials, the first box runs from
    // 240 for at least 1575 twips, so the next can't start before 240 + 1575 + 120 = 1935, and it
    // moves only if its own left edge is smaller.
    for (int i : {0, 2, 1}) {
        QCheckBox* c = chk_[size_t(i)];
        // A hidden box must not take up room: the next then keeps the place the profile gives it.
        if (i == 0 && !perfil_.seriales) continue;
        const int izq = std::max(cajaChk[i][0], libre);
        const int ancho = std::max(cajaChk[i][1], TsrTwips::toTwips(c->sizeHint().width()));
        const int alto = std::max(cajaChk[i][2], TsrTwips::toTwips(c->sizeHint().height()));
        c->setGeometry(TsrTwips::toPixels(izq, 720, ancho, alto));
        libre = izq + ancho + 120;
    }
    // The search button likewise takes the width its caption needs under that font.
    cmdBuscar_->setGeometry(
        TsrTwips::toPixels(6000, 60, std::max(760, TsrTwips::toTwips(cmdBuscar_->sizeHint().width())), 495));
}

void frmDocEnt::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    // A font change can arrive while the window is still being built, when there are no check
    // boxes to place.
    if (e->type() == QEvent::FontChange && chk_[0]) ColocarOpciones();
}

void frmDocEnt::AplicarDisposicion() {
    // Setting sizes and redrawing the bar can lead back here, so the flag turns a nested call into
    // nothing and the outer one finishes the layout.
    if (disponiendo_) return;
    disponiendo_ = true;
    ColocarOpciones();  // the captions' widths as the window is styled now
    disp_.Disponer(TsrTwips::toTwips(width()), TsrTwips::toTwips(height()), Sesion().modoDepuracion);
    for (auto it = disp_.Cajas().cbegin(); it != disp_.Cajas().cend(); ++it) {
        // A box without a control of that name is skipped, so one layout can serve windows that
        // lack some of the controls.
        QWidget* w = controles_.value(it.key());
        if (!w) continue;
        const CajaTw& c = it.value();
        w->setGeometry(TsrTwips::toPixels(c.l, c.t, c.a, c.h));
    }
    // The bar is shown again after its new size is set, since it arranges its buttons within that
    // size.
    barraH1_->Mostrar();
    disponiendo_ = false;
}

void frmDocEnt::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    AplicarDisposicion();
    // The photo frames have just changed size, so the pictures are requested again to fit them.
    BuscarFotos();
}

// May run several times, and several timers may then wait together; CargaInicial itself makes sure
// that only the first one loads anything.
void frmDocEnt::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    FirstActivate = false;
    // After the window is on screen: the lists load once, whatever resizes come meanwhile.
    if (FirstResize) QTimer::singleShot(0, this, [this] { CargaInicial(); });
}

// ---------------------------------------------------------------------------------------------
// Document header

void frmDocEnt::BarraH1_Click(const QString& id) {
    if (Bloqueado) return;
    // No salesperson was chosen at the opening: asked again, else told why nothing happens.
    if (IdVendedor.isEmpty() && !ElegirVendedor()) {
        Ask::msgBox(kSinVendedor, vbInformation, FrmCfg ? FrmCfg->Titulo : GeneralPRG::TituloPrograma());
        return;
    }
    // The source is missing if start-up stopped before the type step, so the type is read and the
    // source created here as well.
    if (!fuente_) {
        if (FrmCfg && FrmCfg->prmts) TipoDoc = FrmCfg->prmts->Item(QStringLiteral("TipoDocumento")).Valor().toText();
        CrearFuente();
    }
    const QString op = id.toUpper();
    if (op == u"BHNUEVO") Nuevo();
    else if (op == u"BHEDITAR") Editar();
    else if (op == u"BHIMPRIMIR") Imprimir();
}

// Creates a document from the data asked for in a dialog and makes it the current one. Nothing is
// written before Crear, so leaving the dialog has no effect on the document already open.
void frmDocEnt::Nuevo() {
    // A month that is not open (a closed year's, after "Cerrar Año") takes no new document, as
    // the data windows refuse it. Asked before the dialog until the window found it open; from
    // then on the creation's own statement reads it, after the dialog.
    const auto mesCerrado = [this] {
        // Forgetting the month makes the next attempt ask the database again, so the button works
        // as soon as the month is reopened.
        mesAbierto_.clear();
        Ask::msgBox(DocumentoMostrador::Mensaje(ResultadoNuevoDoc::MesCerrado) + QStringLiteral("\r\n") + ED->CaminoMesAbierto());
    };
    QString codigo;
    // Skipped when the month was already found open. A change of working month makes the two
    // differ, and the question is asked again.
    if (ED && mesAbierto_ != Sesion().mesACT) {
        if (ED->DependenciaMes(QStringLiteral("documentossalida"), Sesion().mesACT, codigo)) return mesCerrado();
        mesAbierto_ = Sesion().mesACT;
    }
    TsrParametros p;
    p.Add(QStringLiteral("CodigoCliente"), QStringLiteral("TEXTO"), QStringLiteral("UCASE"), Variant(), QStringLiteral("q_clientes"));
    p.Add(QStringLiteral("Bodega"), QStringLiteral("TEXTO"), QString(), Variant(), QStringLiteral("puestos"), Variant(Sesion().puesto));
    p.Add(QStringLiteral("FormaPago"), QStringLiteral("NUMERO"), QString(), Variant(), QStringLiteral("formaspago"), Variant(1));
    // Read once and used twice: the number field exists in the dialog only with manual numbering,
    // so it may be read back only in that case.
    const bool manual = fuente_->ConsecutivoManual();
    if (manual) {
        const QString propuesta = doc_->PropuestaNumero(Sesion().sucursal);
        p.Add(QStringLiteral("NumeroDoc"), QStringLiteral("TEXTO"), QStringLiteral("UCASE"), Variant(propuesta), QString(), Variant(propuesta));
    }
    if (!DialogoParametros(p)) return;
    DatosNuevoDoc d;
    d.cliente = p.Item(QStringLiteral("CodigoCliente")).Valor().toText().trimmed();
    d.bodega = int(p.Item(QStringLiteral("Bodega")).Valor().cDbl());
    d.formaPago = int(p.Item(QStringLiteral("FormaPago")).Valor().cDbl());
    if (manual) d.numeroManual = p.Item(QStringLiteral("NumeroDoc")).Valor().toText();
    d.sucursal = Sesion().sucursal;
    d.caja = Sesion().caja;
    d.prefijo = Sesion().prefijo;
    d.fecha = Sesion().fechaProg;
    d.mes = Sesion().mesACT;
    doc_->PuestoDoc = d.bodega;

    QString detalle;
    const ResultadoNuevoDoc r = doc_->Crear(d, *fuente_, &detalle);
    if (r == ResultadoNuevoDoc::MesCerrado) return mesCerrado();
    if (r != ResultadoNuevoDoc::Creado) {
        // Any result other than Creado ends here with its own text, before the resume record or
        // the displays are touched.
        Ask::msgBox(DocumentoMostrador::Mensaje(r), vbOKOnly);
        if (r == ResultadoNuevoDoc::SinCommit) txtCodigo_->setFocus();
        return;
    }
    // Noted as soon as the document exists, so that the next opening of the window can offer it
    // even if no line is ever added.
    RegistroReanudar{TipoDoc, QStringLiteral("EDICION"), doc_->IdDocumento}.Guardar(ClaveReanudar(), perfil_.seccionReanudar);
    LeerLimites();
    doc_->Tomar(doc_->EncabezadoNuevo(), doc_->IdDocumento);
    aprobacionNueva_ = doc_->IdDocumento;
    // Set before the creation and once more after Tomar, so that the warehouse chosen in the
    // dialog holds whatever Tomar takes from the header.
    doc_->PuestoDoc = d.bodega;
    // The customer's price list: his type, read with the header, or the default list.
    const ado::RecordsetPtr& enc = doc_->RsDoc;
    // The type is left empty if there is no header row, and the list is then chosen from the empty
    // type and the default.
    TipoCliente = enc && enc->RecordCount() > 0 ? (*enc)[QStringLiteral("TipoClienteDoc")].Value().toText() : QString();
    ListaPrecio = AjustesMostrador::ListaCliente(TipoCliente, ListaPred.toInt(), false);
    MostrarDocumento(false);
    // A document just made has no lines: nothing to add up.
    MostrarTotales({});
    for (int i = 1; i <= 3; ++i) PonerTexto(lblItems_[size_t(i)], QString());
    doc_->AbrirItemsNuevo();
    AsignarItems();
    // A new document should have no lines; if some turn up they stay in the grid and the user is
    // told.
    if (doc_->RsItems && doc_->RsItems->RecordCount() > 0)
        GeneralPRG::MensajeEstado(QStringLiteral("Este documento es nuevo y no deberia tener Items"));
    txtCodigo_->setFocus();
    // The subtotal was cleared with the other line labels and now shows a formatted zero, ready
    // for the first line.
    PonerTexto(lblItems_[3], MonedaDocEnt(Currency()));
}

// Lets the user pick a document to reopen and makes it current. Cancelling the list and having no
// documents to list end in the same message, and the current document stays as it was.
void frmDocEnt::Editar() {
    Variant elegido;
    QString descripcion, registro;
    long long filas = 0;
    if (!GeneralBD::BuscarEnLista(QStringLiteral("0; 2000; 1400; 4000; 1800"), QString(), 0, elegido,
                                  doc_->SqlListaReabrir(Sesion().fechaProg), descripcion, registro, filas) ||
        elegido.toText().isEmpty()) {
        Ask::msgBox(QStringLiteral("No hay documentos para mostrar"), vbOKOnly);
        return;
    }
    const QString id = elegido.toText();
    ado::RecordsetPtr rs = doc_->LeerEncabezado(id);
    // A null set means that the read failed, and the method ends quietly; an empty one means that
    // the document is gone, and the user is told.
    if (!rs) return;
    if (rs->RecordCount() < 1) {
        doc_->IdDocumento.clear();
        Ask::msgBox(QStringLiteral("No se encontró el documento buscado"), vbOKOnly);
        return;
    }
    rs->MoveFirst();
    doc_->Tomar(rs, id);
    MostrarDocumento(false);
    // A customer without a type counts as type "0" when the price list is chosen.
    const QString tipo = ED->ObtenerDato(QStringLiteral("clientes"), QStringLiteral("IdCliente"),
                                         (*rs)[QStringLiteral("CodTercero")].Value().toText(), QStringLiteral("TipoCliente"),
                                         QStringLiteral("'"), QStringLiteral("0"));
    ListaPrecio = AjustesMostrador::ListaCliente(tipo, ListaPred.toInt(), true);
    // The reopened document replaces the one noted before, so it is the one offered at the next
    // start.
    RegistroReanudar{TipoDoc, QStringLiteral("EDICION"), id}.Guardar(ClaveReanudar(), perfil_.seccionReanudar);
    doc_->AbrirItems();
    AsignarItems();
    if (doc_->RsItems && doc_->RsItems->RecordCount() > 0) LeerLimites();
    MostrarTotal();
}

void frmDocEnt::Imprimir() {
    QCoreApplication::processEvents();
    // The source is only a sign that start-up got as far as the document type; the printing itself
    // works from the document's full header.
    if (!fuente_) return;
    EtiquetasMostrador::VerImprimir(1, doc_->EncabezadoEntero(), QStringLiteral("03Cotizacion0"));
}

} // namespace telvar::sales
