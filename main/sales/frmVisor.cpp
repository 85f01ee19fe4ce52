/*
 * Runs the product lookups of a window and lays out its controls. A code comes from EntradaCodigo
 * or from the search button and goes through EstaEnLista, which queries the product, fills the
 * labels and photos, then queries the stock and fills the grid. The constructor creates the
 * controls before Form_Load settles the price list and price-code formula; both live in the shared
 * EstadoVisor, where Consulta picks them up for each lookup. Positions are written in twips and
 * turned into pixels when placed, and Disponer places the controls again at each resize.
 */
#include "frmVisor.h"

#include "AjustesMostrador.h"
#include "Ask.h"
#include "ClassFactory.h"
#include "Cifrar.h"
#include "DisposicionMostrador.h"
#include "DlgPersonal.h"
#include "items/DialogoItems.h"
#include "ConsultaPrecios.h"
#include "EntradaCodigo.h"
#include "EtiquetasMostrador.h"
#include "GeneralBDDatos.h"
#include "GeneralPRG.h"
#include "MarcoMostrador.h"
#include "ModeloRecordset.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrKeyCodes.h"
#include "TsrParametro.h"
#include "TsrTwips.h"
#include "TsrVistas.h"
#include "VbFormat.h"

#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableView>
#include <QToolButton>

namespace telvar::sales {

namespace {

// Takes left, top, width and height in twips, so the layout figures here can't be mixed with pixel
// values such as width().
void colocarVisor(QWidget* w, int l, int t, int a, int h) { w->setGeometry(TsrTwips::toPixels(l, t, a, h)); }
int twVisor(int px) { return TsrTwips::toTwips(px); }

QLabel* etiquetaVisor(QWidget* padre, int l, int t, int a, int h, int puntos, bool negrita, bool cursiva = false) {
    auto* e = new QLabel(padre);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSize(puntos);
    f.setBold(negrita);
    f.setItalic(cursiva);
    e->setFont(f);
    e->setWordWrap(true);
    colocarVisor(e, l, t, a, h);
    return e;
}

QGroupBox* marcoVisor(QWidget* padre, const QString& titulo, int l, int t, int a, int h) {
    QGroupBox* g = MarcoMostrador(titulo, padre);
    colocarVisor(g, l, t, a, h);
    return g;
}

} // namespace

// Built at the first call and kept until the program ends, so the settled values outlive the
// window that settled them.
EstadoVisor& EstadoVisor::Sesion() {
    static EstadoVisor e;
    return e;
}

// Lets the window be created from the text "frmVisor" alone; until this has run, the factory has
// no entry from here for that name.
void frmVisor::Registrar() {
    ClassFactory::registerClass<QWidget>(QStringLiteral("frmVisor"), []() -> std::unique_ptr<QWidget> { return std::make_unique<frmVisor>(); });
}

frmVisor::frmVisor(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmVisor"));
    setProperty("UnaInstancia", true);
    setWindowTitle(QStringLiteral("Visor de Precios"));
    resize(TsrTwips::toPixels(14505), TsrTwips::toPixels(9030));
    EstadoVisor& e = EstadoVisor::Sesion();
    // The view names are resolved only by the first window; later ones reuse the strings held in
    // the state.
    if (!e.creado) {
        e.creado = true;
        e.VistaBuscarTodos = documents::items::DialogoItems::VistaTabla(QStringLiteral("03_00_061B"), QStringLiteral("03ExistenciasGlbVentasCD"));
        e.VistaBuscarCodigo = documents::items::DialogoItems::VistaTabla(QStringLiteral("03_00_061C"), QStringLiteral("03ExistenciasGlbVentasCD"));
        e.VistaExisCodigo = documents::items::DialogoItems::VistaTabla(QStringLiteral("03_00_010B"), QStringLiteral("03ExistenciasGlbVentasCodigo"));
        e.VistaExisPuestos = documents::items::DialogoItems::VistaTabla(QStringLiteral("03_00_020B"), QStringLiteral("03ExistenciasPtosVentas"));
    }
    // The order matters: Form_Load clears the labels, unlocks the code box and hands the photo
    // controls to mFotos, so they must exist by then.
    crearControles();
    Form_Load();
}

frmVisor::~frmVisor() = default;

void frmVisor::crearControles() {
    picSup_ = new QWidget(this);
    auto* label2 = etiquetaVisor(picSup_, 120, 240, 1815, 495, 18, true, true);
    label2->setText(QStringLiteral("Codigo:"));
    label2->setAlignment(Qt::AlignCenter);
    txtCodigo_ = new QLineEdit(picSup_);
    txtCodigo_->setObjectName(QStringLiteral("txtCodigo"));
    txtCodigo_->setAlignment(Qt::AlignCenter);
    txtCodigo_->setFont(QFont(QStringLiteral("Times New Roman"), 24));
    // Stays read-only until Form_Load has settled the list and the formula that a lookup needs.
    txtCodigo_->setReadOnly(true);
    colocarVisor(txtCodigo_, 2160, 180, 4455, 540);
    cmdBuscar_ = new QToolButton(picSup_);
    cmdBuscar_->setObjectName(QStringLiteral("cmdBuscar"));
    cmdBuscar_->setText(QStringLiteral("Buscar"));
    colocarVisor(cmdBuscar_, 6840, 120, 615, 615);
    auto* frame2 = marcoVisor(picSup_, QString(), 8040, 0, 3255, 735);
    cmdBD_ = new QToolButton(frame2);
    cmdBD_->setObjectName(QStringLiteral("cmdBD"));
    cmdBD_->setText(QStringLiteral("Imp"));
    cmdBD_->setToolTip(QStringLiteral("Imprimir"));
    colocarVisor(cmdBD_, 120, 180, 450, 450);

    frame1_ = marcoVisor(this, QStringLiteral("Descripcion: "), 120, 1200, 7335, 6615);
    lbl_[0] = etiquetaVisor(frame1_, 120, 240, 6735, 1575, 27, true, true);
    fotos_.ventana = this;
    fotos_.fraFotos = marcoVisor(this, QStringLiteral("Fotos: "), 10560, 1200, 5655, 5535);
    const int izq[4] = {120, 2860, 120, 2860}, arr[4] = {240, 240, 2880, 2880};
    // The four photo labels form a two by two grid inside the frame. QLabel has no click signal,
    // so the window filters their events. Tag starts as "NONE", which eventFilter takes as nothing
    // to open.
    for (int i = 0; i < 4; ++i) {
        auto* img = new QLabel(fotos_.fraFotos);
        img->setObjectName(QStringLiteral("ImgProd%1").arg(i));
        img->setProperty("Tag", QStringLiteral("NONE"));
        img->installEventFilter(this);
        colocarVisor(img, izq[i], arr[i], 2650, 2535);
        fotos_.ImgProd[size_t(i)] = img;
    }

    picInf_ = new QWidget(this);
    fraExistencias_ = marcoVisor(picInf_, QStringLiteral("Referencia: "), 360, 120, 3735, 1935);
    dgProd_ = new QTableView(fraExistencias_);
    dgProd_->setObjectName(QStringLiteral("DGprod"));
    modelo_ = new dataforms::ModeloRecordset(dgProd_);
    dgProd_->setModel(modelo_);
    dgProd_->verticalHeader()->hide();
    colocarVisor(dgProd_, 120, 240, 3495, 1575);
    const char* titulos[3] = {"Existencia: ", "Precio: ", "Referencia: "};
    const int izqS[3] = {4200, 7560, 11040}, anchoS[3] = {3135, 3135, 3975}, izqL[3] = {120, 240, 720};
    // Frame i holds label i + 1, because lbl_[0] is the description: lbl_[1] is the stock, lbl_[2]
    // the price and lbl_[3] the price code or coded cost.
    for (int i = 0; i < 3; ++i) {
        fraStatus_[size_t(i)] = marcoVisor(picInf_, QString::fromUtf8(titulos[i]), izqS[i], 120, anchoS[i], 1935);
        lbl_[size_t(i + 1)] = etiquetaVisor(fraStatus_[size_t(i)], izqL[i], 600, 2760, 975, 27, true);
        lbl_[size_t(i + 1)]->setAlignment(Qt::AlignCenter);
    }
    for (QLabel* l : lbl_) l->setStyleSheet(QStringLiteral("color: palette(highlight);"));

    entrada_ = new EntradaCodigo(txtCodigo_, &EntradaCodigo::PuertoPrincipal);
    connect(entrada_, &EntradaCodigo::Enter, this, [this](const QString& c) {
        // EstaEnLista returns false for a failed query as well as for an unknown code, and both
        // blank the four labels, including a stock figure it may just have written.
        if (!EstaEnLista(c))
            for (QLabel* l : lbl_) l->clear();
    });
    connect(entrada_, &EntradaCodigo::Escaneado, this, [this](const QString& c) { EstaEnLista(c); });
    connect(cmdBuscar_, &QToolButton::clicked, this, [this] { cmdBuscar_Click(); });
    connect(cmdBD_, &QToolButton::clicked, this, [this] { cmdBD_Click(); });
}

void frmVisor::Form_Load() {
    mFotos::TomarPosiciones(fotos_);
    GenerarClave = AjustesMostrador::Parametro(QStringLiteral("generarclave"), QStringLiteral("1"));
    EstadoVisor& e = EstadoVisor::Sesion();
    const bool dep = Sesion().modoDepuracion;
    // The held value goes in and the settled one is written back, so outside debug mode a formula
    // already settled is not read again and its warning is not repeated.
    const AjusteMostrador f = AjustesMostrador::FormulaCF(e.FormulaCF, dep, [] { return AjustesMostrador::Cfg03Ventas(QStringLiteral("FormulaCF")); });
    e.FormulaCF = f.valor;
    if (!f.mensaje.isEmpty()) GeneralPRG::MensajeEstado(f.mensaje);
    const AjusteMostrador l = AjustesMostrador::ListaPred(
        e.ListaPred, dep, [] { return AjustesMostrador::Cfg03Ventas(QStringLiteral("ListaPred")); },
        [] { return AjustesMostrador::Parametro(QStringLiteral("ListaPred"), QStringLiteral("0")); });
    e.ListaPred = l.valor;
    if (!l.mensaje.isEmpty()) GeneralPRG::MensajeEstado(l.mensaje);
    txtCodigo_->setReadOnly(false);
    txtCodigo_->setEnabled(true);
    for (QLabel* x : lbl_) x->clear();
}

// Made anew for each lookup from the shared state, so it carries the current list and formula. It
// dereferences the session's connection, so callers must check fmED first, as EstaEnLista does.
ConsultaProducto frmVisor::Consulta() const {
    const EstadoVisor& e = EstadoVisor::Sesion();
    OpcionesConsulta o;
    o.vistaProducto = QStringLiteral("03Visor01");
    o.vistaExistencias = e.VistaExisPuestos;
    o.lista = e.ListaPred;
    o.formulaCF = e.FormulaCF;
    o.buscarSerial = false;
    o.costoDeTabla = false;
    return ConsultaProducto(*Sesion().fmED, o);
}

// Returns true only when the product was found, even if its stock could not be read afterwards.
// Without a connection or a usable query it returns false silently; when the lookup leaves a
// message, it shows it and returns false. Each wait cursor is restored before a message box or a
// return, since Qt stacks override cursors and one left over would stay on the whole application.
bool frmVisor::EstaEnLista(QString Codigo) {
    if (!Sesion().fmED) return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ConsultaProducto c = Consulta();
    const ResultadoConsulta r = c.Buscar(Codigo);
    QApplication::restoreOverrideCursor();
    if (r.estado == EstadoConsulta::SinSQL) return false;
    if (!r.Mensaje().isEmpty()) {
        Ask::msgBox(r.Mensaje(), vbOKOnly);
        return false;
    }
    double undEmp = 0;
    bool empaque = false;
    if (r.Encontrado()) {
        const ProductoConsulta& p = r.producto;
        // The box must take the product's code before BuscarFotos runs, because the photos are
        // looked up by the text in the box.
        txtCodigo_->setText(p.codigo);
        lbl_[0]->setText(p.nombre);
        if (!p.claveNula) lbl_[3]->setText(p.clave);
        // Zero stands in until the stock query answers, so if that query fails the label does not
        // keep the previous product's stock.
        lbl_[1]->setText(VbFormat::format(Variant(0.0), QStringLiteral("Standard")));
        QString precio = VbFormat::format(Variant(Currency::fromDecimal(p.precioVenta)), QStringLiteral("Currency"));
        if (!p.undCom.isEmpty()) precio += QStringLiteral(" (") + p.undCom + u')';
        lbl_[2]->setText(precio);
        // Must come after the price code is written, since for this company type the coded cost
        // replaces it in the same label.
        if (Sesion().numTipoEmpresa == 4)
            lbl_[3]->setText(AjustesMostrador::CostoCifrado(p.origen, p.costo, p.tieneCostoImp, p.costoImp));
        BuscarFotos();
        // A product without a package figure counts as packed by 1, so its stock text ends in " |
        // 1".
        undEmp = p.tieneUndEmp ? p.undEmp : 1;
        empaque = true;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Asked even when the product was not found, using the code the lookup returned; the grid and
    // the total are then filled without a package figure.
    const ExistenciasConsulta e = c.Existencias(r.codigo, Sesion().puesto);
    QApplication::restoreOverrideCursor();
    if (!e.rs) {
        Ask::msgBox(ExistenciasConsulta::MensajeFallo(), vbOKOnly);
        return r.Encontrado();
    }
    rsProd_ = e.rs;
    modelo_->setRecordset(e.rs);
    if (e.filas > 0) {
        modelo_->setTitulo(0, QStringLiteral("Puesto"));
        modelo_->setTitulo(1, QStringLiteral("Existencia"));
        modelo_->setFormato(1, QStringLiteral("##,##0.#0"));
        modelo_->setAlineacion(1, dataforms::ModeloRecordset::Derecha);
        dgProd_->setColumnWidth(0, TsrTwips::toPixels(1400));
        dgProd_->setColumnWidth(1, TsrTwips::toPixels(1300));
        // Only the first two columns, workstation and stock, are for the user; the others stay in
        // the model but are hidden.
        for (int i = 2; i < modelo_->columnCount(); ++i) dgProd_->setColumnHidden(i, true);
    }
    ExistenciaGlb = e.global;
    QString texto = VbFormat::format(Variant(e.global), QStringLiteral("Standard"));
    // A package of 6 adds " | 6" after the total; a package of 0 adds nothing.
    if (empaque && undEmp != 0) texto += QStringLiteral(" | ") + VbFormat::format(Variant(undEmp)).trimmed();
    lbl_[1]->setText(texto);
    return r.Encontrado();
}

void frmVisor::BuscarFotos() { mFotos::CargarFotosFondo(txtCodigo_->text(), fotos_, Sesion().rutaFotos); }

void frmVisor::cmdBuscar_Click() {
    const EstadoVisor& e = EstadoVisor::Sesion();
    QString t = txtCodigo_->text().trimmed();
    // An empty box, "*" or "%" asks for the whole list. The text is emptied too, so the wildcard
    // itself is not passed on as a search text.
    const bool todos = t.isEmpty() || t == u"*" || t == u"%";
    if (todos) {
        txtCodigo_->clear();
        t.clear();
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ado::RecordsetPtr rs =
        ConsultaProducto::AbrirBusqueda(*Sesion().fmED, todos ? e.VistaBuscarTodos : e.VistaBuscarCodigo, t, 0, 0, e.ListaPred);
    QApplication::restoreOverrideCursor();
    if (!rs) {
        Ask::msgBox(QStringLiteral("Ocurrio un error mientras consultaba la tabla [fotos]"), vbOKOnly);
        return;
    }
    QString codigo;
    const ConsultaProducto::Eleccion elegida = ConsultaProducto::ElegirDeBusqueda(rs, codigo);
    if (elegida == ConsultaProducto::Eleccion::SinFilas) txtCodigo_->setFocus();
    // Without a choice the labels and grid stay as they were; with no rows the focus also goes
    // back to the code box. A chosen code then takes the same path as a typed one.
    if (elegida != ConsultaProducto::Eleccion::Elegida) return;
    txtCodigo_->setText(codigo);
    EstaEnLista(txtCodigo_->text().trimmed());
}

void frmVisor::cmdBD_Click() {
    // Passes the text in the box as it stands, with the same list and formula the lookups use, so
    // labels and screen start from the same settings.
    EtiquetasMostrador::Imprimir(txtCodigo_->text(), EstadoVisor::Sesion().ListaPred, GenerarClave, EstadoVisor::Sesion().FormulaCF);
}

// Escape is consumed whatever the answer, so it does not travel on to the parent. Inside an MDI
// area the subwindow is closed, so that no empty frame is left behind.
void frmVisor::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        if (Ask::msgBox(QStringLiteral("¿Realmente desea cerrar esta Ventana?"), vbYesNo, QStringLiteral("Cerrar")) == vbYes) {
            if (QWidget* sub = parentWidget(); sub && sub->inherits("QMdiSubWindow")) sub->close();
            else close();
        }
        return;
    }
    QWidget::keyPressEvent(e);
}

bool frmVisor::eventFilter(QObject* o, QEvent* e) {
    for (int i = 0; i < 4; ++i) {
        if (o != fotos_.ImgProd[size_t(i)]) continue;
        if (e->type() == QEvent::MouseButtonPress) {
            // The photos are loaded again after each press, from the state ClickFoto leaves in
            // fotos_.
            mFotos::ClickFoto(i, fotos_);
            mFotos::CargarFotosFondo(txtCodigo_->text(), fotos_, Sesion().rutaFotos);
        } else if (e->type() == QEvent::MouseButtonDblClick) {
            // Qt delivers a press before the double click, so the reload above has already run
            // when Tag is read.
            const QString tag = fotos_.ImgProd[size_t(i)]->property("Tag").toString();
            if (tag.toUpper() != u"NONE") Cifrar::AbrirArchivo(tag);
        }
    }
    return QWidget::eventFilter(o, e);
}

// The resize in the constructor acts on a hidden widget, and Qt holds back its event until the
// window is shown, so Disponer finds the controls already built.
void frmVisor::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    Disponer();
}

void frmVisor::Disponer() {
    const int W = twVisor(width()), H = twVisor(height());
    const DisposicionVisor d = DisposicionVisor::Calcular(W, H);
    colocarVisor(picSup_, 0, 0, W, 975);
    // The bottom strip hangs from the lower edge: at a height of 9030 twips it starts at 6735.
    colocarVisor(picInf_, 0, H - 2295, W, 2295);
    for (int i = 0; i < 3; ++i) {
        const CajaTw& c = d.fraStatus[size_t(i)];
        // A box that is not valid is skipped, so the control keeps its last geometry.
        if (c.valida()) colocarVisor(fraStatus_[size_t(i)], c.l, 120, c.a, 1935);
        const CajaTw& l = d.lbl[size_t(i)];
        if (l.valida()) colocarVisor(lbl_[size_t(i + 1)], 100, 600, l.a, 975);
    }
    if (d.frame1.valida()) colocarVisor(frame1_, d.frame1.l, d.frame1.t, d.frame1.a, d.frame1.h);
    colocarVisor(fotos_.fraFotos, d.fotos.l, d.fotos.t, 5655, 5535);
    if (d.lbl0.valida()) colocarVisor(lbl_[0], 120, 240, d.lbl0.a, d.lbl0.h);
    // Keeps the stored frame position in step with the move above, in twips: top, left, height and
    // width, five places apart.
    mFotos::PosicionFotos()[4] = d.fotos.t;
    mFotos::PosicionFotos()[9] = d.fotos.l;
    mFotos::PosicionFotos()[14] = 5535;
    mFotos::PosicionFotos()[19] = 5655;
}

} // namespace telvar::sales
