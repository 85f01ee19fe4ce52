#include "frmVistaPrev.h"

#include "Ask.h"
#include "LargeBlocks.h"
#include "PdfParts.h"
#include "ReportSettings.h"
#include "VbConvert.h"
#include "VbFormat.h"
#include "VbStrings.h"
#include "cDocumento.h"
#include "frmPrinter.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QTime>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

namespace telvar::reportctl {

namespace {

// Tree nodes are numbered in the order they were added, the root being 1.
constexpr int kIndice = Qt::UserRole;

QTreeWidgetItem* nodo(QTreeWidgetItem* padre, const QString& key, const QString& text, int indice) {
    auto* n = new QTreeWidgetItem(padre, QStringList{text});
    n->setData(0, kIndice, indice);
    n->setData(0, kIndice + 1, key);
    return n;
}

QTreeWidgetItem* raiz(QTreeWidget* tree, const QString& text) {
    tree->clear();
    auto* r = new QTreeWidgetItem(tree, QStringList{text});
    r->setData(0, kIndice, 1);
    r->setData(0, kIndice + 1, QStringLiteral("Root"));
    return r;
}

bool esRaiz(QTreeWidgetItem* item) {
    return item->data(0, kIndice + 1).toString().toUpper() == u"ROOT";
}

} // namespace

frmVistaPrev::frmVistaPrev(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmVistaPrev"));
    setWindowTitle(QStringLiteral("Vista Previa"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* caja = new QVBoxLayout(this);
    caja->setContentsMargins(0, 0, 0, 0);
    auto* barra = new QWidget(this);
    barra->setObjectName(QStringLiteral("picToolbar"));
    auto* fila = new QHBoxLayout(barra);
    auto* fijar = new QToolButton(barra);
    fijar->setObjectName(QStringLiteral("CmdFijar"));
    fijar->setIcon(style()->standardIcon(QStyle::SP_FileDialogListView));
    connect(fijar, &QToolButton::clicked, this, &frmVistaPrev::FijarPanel);
    fila->addWidget(fijar);
    auto* tb3 = new QToolBar(barra);
    tb3->setObjectName(QStringLiteral("Toolbar3"));
    QAction* imprimir = tb3->addAction(QStringLiteral("Imprimir"));
    imprimir->setToolTip(QStringLiteral("Imprimir"));
    tb3->addSeparator();
    QAction* plano = tb3->addAction(QStringLiteral("Desactivar Zoom"));
    QAction* acercar = tb3->addAction(QStringLiteral("Acercar"));
    QAction* alejar = tb3->addAction(QStringLiteral("Alejar"));
    connect(imprimir, &QAction::triggered, this, &frmVistaPrev::ImprimirVista);
    connect(plano, &QAction::triggered, this, [this] { Puntero(3); });
    connect(acercar, &QAction::triggered, this, [this] { Puntero(4); });
    connect(alejar, &QAction::triggered, this, [this] { Puntero(5); });
    fila->addWidget(tb3);
    cboPercent_ = new QComboBox(barra);
    cboPercent_->setObjectName(QStringLiteral("cboPercent"));
    for (int z = 200; z >= 30; z -= 10) cboPercent_->addItem(QString::number(z) + u'%');
    cboPercent_->setCurrentIndex(cboPercent_->findText(QStringLiteral("100%")));
    connect(cboPercent_, &QComboBox::activated, this, [this] {
        zoom_ = cboPercent_->currentText().chopped(1).toDouble();
        redibujar();
    });
    fila->addWidget(cboPercent_);
    auto* tb2 = new QToolBar(barra);
    tb2->setObjectName(QStringLiteral("Toolbar2"));
    connect(tb2->addAction(QStringLiteral("|<")), &QAction::triggered, this, [this] { Navegar(1); });
    tb2->addSeparator();
    tb2->addAction(QStringLiteral("<"), this, [this] { Navegar(3); })->setToolTip(QStringLiteral("Retrocede una Pagina"));
    txtPag_ = new QLineEdit(QStringLiteral("1"), tb2);
    txtPag_->setObjectName(QStringLiteral("TxtPag"));
    txtPag_->setAlignment(Qt::AlignCenter);
    txtPag_->setMaximumWidth(60);
    connect(txtPag_, &QLineEdit::editingFinished, this, &frmVistaPrev::ValidarTxtPag);
    tb2->addWidget(txtPag_);
    tb2->addAction(QStringLiteral(">"), this, [this] { Navegar(4); })->setToolTip(QStringLiteral("Avanza una Pagina"));
    tb2->addSeparator();
    tb2->addAction(QStringLiteral(">|"), this, [this] { Navegar(6); });
    fila->addWidget(tb2);
    fila->addStretch();
    auto* cerrar = new QPushButton(QStringLiteral("Cerrar"), barra);
    cerrar->setObjectName(QStringLiteral("cmdClose"));
    connect(cerrar, &QPushButton::clicked, this, &QWidget::close);
    fila->addWidget(cerrar);
    caja->addWidget(barra);

    auto* cuerpo = new QHBoxLayout;
    cuerpo->setContentsMargins(0, 0, 0, 0);
    panelIzq_ = new QWidget(this);
    panelIzq_->setObjectName(QStringLiteral("PanelIzq"));
    panelIzq_->setFixedWidth(240);
    auto* izq = new QVBoxLayout(panelIzq_);
    const char* titulos[] = {"Busqueda", "Marcadores ", "Exportar "};
    for (int i = 0; i < 3; ++i) {
        fraOpciones_[i] = new QGroupBox(QString::fromLatin1(titulos[i]), panelIzq_);
        fraOpciones_[i]->setObjectName(QStringLiteral("FraOpciones%1").arg(i));
        fraOpciones_[i]->hide();
        izq->addWidget(fraOpciones_[i], 1);
    }
    auto* busqueda = new QVBoxLayout(fraOpciones_[0]);
    txtBusqueda_ = new QLineEdit(fraOpciones_[0]);
    txtBusqueda_->setObjectName(QStringLiteral("TxtBusqueda"));
    auto* buscar = new QPushButton(QStringLiteral("Buscar..."), fraOpciones_[0]);
    buscar->setObjectName(QStringLiteral("CmdBuscar"));
    connect(buscar, &QPushButton::clicked, this, &frmVistaPrev::Buscar);
    tvBusqueda_ = new QTreeWidget(fraOpciones_[0]);
    tvBusqueda_->setObjectName(QStringLiteral("tvBusqueda"));
    tvBusqueda_->setHeaderHidden(true);
    tvBusqueda_->hide();
    connect(tvBusqueda_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        if (!esRaiz(item)) MostrarResultado(item->data(0, kIndice).toInt());
    });
    busqueda->addWidget(txtBusqueda_);
    busqueda->addWidget(buscar);
    busqueda->addWidget(tvBusqueda_, 1);
    auto* marcadores = new QVBoxLayout(fraOpciones_[1]);
    tvMarcadores_ = new QTreeWidget(fraOpciones_[1]);
    tvMarcadores_->setObjectName(QStringLiteral("tvMarcadores"));
    tvMarcadores_->setHeaderHidden(true);
    connect(tvMarcadores_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        if (!esRaiz(item)) MostrarMarcador(item->data(0, kIndice).toInt());
    });
    marcadores->addWidget(tvMarcadores_);
    auto* exportar = new QVBoxLayout(fraOpciones_[2]);
    auto* enviar = new QPushButton(QStringLiteral("Enviar..."), fraOpciones_[2]);
    enviar->setObjectName(QStringLiteral("CmdOp1"));
    exportar->addWidget(enviar);
    exportar->addStretch();
    auto* fraMenu = new QWidget(panelIzq_);
    fraMenu->setObjectName(QStringLiteral("FraMenu"));
    auto* menu = new QVBoxLayout(fraMenu);
    menu->setContentsMargins(0, 0, 0, 0);
    auto* toolbarMenu = new QToolBar(fraMenu);
    toolbarMenu->setObjectName(QStringLiteral("ToolbarMenu"));
    toolbarMenu->setOrientation(Qt::Vertical);
    toolbarMenu->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const char* botones[] = {"Busqueda", "Marcadores", "Exportar"};
    for (int i = 0; i < 3; ++i)
        toolbarMenu->addAction(QString::fromLatin1(botones[i]), this, [this, i] { MostrarOpcion(i); });
    menu->addWidget(toolbarMenu);
    izq->addWidget(fraMenu);
    cuerpo->addWidget(panelIzq_);

    picParent_ = new QScrollArea(this);
    picParent_->setObjectName(QStringLiteral("picParent"));
    picParent_->setAlignment(Qt::AlignCenter);
    picParent_->setBackgroundRole(QPalette::WindowText);
    picPreview_ = new QLabel;
    picPreview_->setObjectName(QStringLiteral("picPreview"));
    picPreview_->installEventFilter(this);
    picParent_->setWidget(picPreview_);
    cuerpo->addWidget(picParent_, 1);
    caja->addLayout(cuerpo, 1);

    auto* estado = new QStatusBar(this);
    estado->setObjectName(QStringLiteral("BarraEstado"));
    estado->setSizeGripEnabled(false);
    const char* iniciales[] = {"Papel", "Paginación", "Información", "", ""};
    for (int i = 0; i < 5; ++i) {
        panels_[i] = new QLabel(QString::fromUtf8(iniciales[i]), estado);
        estado->addWidget(panels_[i], i == 2 ? 1 : 0);
    }
    panels_[3]->setText(QTime::currentTime().toString(QStringLiteral("hh:mm")));
    panels_[4]->setText(VbFormat::format(Variant(QDate::currentDate()), QStringLiteral("Short Date")));
    panels_[4]->setToolTip(QStringLiteral("Fecha Sistema"));
    progreso_ = new QProgressBar(panels_[2]);
    progreso_->setObjectName(QStringLiteral("BarraProgreso"));
    progreso_->hide();
    caja->addWidget(estado);
}

frmVistaPrev::~frmVistaPrev() = default;

int frmVistaPrev::paginas() const { return doc_ ? doc_->Paginas()->Count() : 0; }

void frmVistaPrev::SizePreview(long lWidth, long lHeight) {
    picPreview_->resize(static_cast<int>(lWidth / 15), static_cast<int>(lHeight / 15));
}

void frmVistaPrev::PrepararPrgresoCarga(long TotalRegs) {
    progreso_->setMinimum(0);
    progreso_->setMaximum(TotalRegs > 0 ? static_cast<int>(TotalRegs) : 100);
    progreso_->setValue(0);
    progreso_->setGeometry(panels_[2]->rect());
    progreso_->show();
    MostrarOpcion(OpcionInicial);
}

void frmVistaPrev::PreviewPagina(cDocumento* ObjD, std::int16_t Numero, double Zoom) {
    if (doc_ != ObjD && ObjD) {
        // The window may go before the document.
        ObjD->AntesDeNuevaPagina = [w = QPointer<frmVistaPrev>(this)](const std::shared_ptr<cPagina>&) {
            if (w) w->refrescarPaneles();
        };
    }
    doc_ = ObjD;
    PagActual = Numero;
    txtPag_->setText(QString::number(PagActual));
    fZoom(Numero, Zoom);
    refrescarPaneles();
}

void frmVistaPrev::fZoom(std::int16_t NumPage, double& Zoom) {
    if (!doc_ || !ImpresoraVP) return;
    if (Zoom == 0) Zoom = 100;
    // The page picture shows the page's twips at the zoom on a screen of 15 twips a pixel.
    FactorPagina = Zoom / 100;
    ImageCanvas canvas(ImpresoraVP->Width(), ImpresoraVP->Height(), FactorPagina, ImpresoraVP->resolution());
    DibujarPagina(*doc_, canvas, NumPage, FactorPagina);
    // The margins, dotted.
    imagen_ = canvas.image().copy();
    {
        QPainter p(&imagen_);
        p.setPen(QPen(QColor(0x00, 0x00, 0x40), 1, Qt::DotLine));
        const double s = FactorPagina / 15;
        p.drawRect(QRectF(doc_->MIzq * s, doc_->MSup * s, (ImpresoraVP->Width() - doc_->MIzq - doc_->MDer) * s,
                          (ImpresoraVP->Height() - doc_->MSup - doc_->MInf) * s));
    }
    picPreview_->setPixmap(QPixmap::fromImage(imagen_));
    picPreview_->resize(imagen_.size());
}

void frmVistaPrev::redibujar() { PreviewPagina(doc_, PagActual, zoom_); }

void frmVistaPrev::refrescarPaneles() {
    if (ImpresoraVP)
        panels_[0]->setText(VbFormat::format(Variant(ImpresoraVP->Width() / 567), QStringLiteral("###.0")) +
                            QStringLiteral(" x ") +
                            VbFormat::format(Variant(ImpresoraVP->Height() / 567), QStringLiteral("###.0")));
    panels_[1]->setText(QStringLiteral("Pag. %1 de %2").arg(PagActual).arg(paginas()));
}

void frmVistaPrev::Navegar(int boton) {
    switch (boton) {
    case 1: PagActual = 1; redibujar(); break;
    case 3:
        if (PagActual < 2) PagActual = 1;
        else { --PagActual; redibujar(); }
        break;
    case 4:
        if (PagActual < paginas()) { ++PagActual; redibujar(); }
        break;
    case 6: PagActual = static_cast<std::int16_t>(paginas()); redibujar(); break;
    }
    txtPag_->setText(QString::number(PagActual));
    refrescarPaneles();
}

void frmVistaPrev::ValidarTxtPag() {
    const auto n = VbConvert::parseDouble(txtPag_->text());
    if (!n) return;
    const long pagina = std::lround(std::nearbyint(*n));
    if (pagina < 0) {
        txtPag_->setText(QString::number(PagActual));
    } else if (pagina > paginas()) {
        txtPag_->setText(QString::number(paginas()));
        PagActual = static_cast<std::int16_t>(paginas());
        redibujar();
    } else if (pagina != PagActual) {
        PagActual = static_cast<std::int16_t>(pagina);
        redibujar();
    }
}

void frmVistaPrev::Puntero(int boton) {
    puntero_ = boton;
    if (boton == 4) ModoAcercar = true;
    if (boton == 5) ModoAcercar = false;
    picPreview_->setCursor(boton == 3 ? Qt::ArrowCursor : Qt::CrossCursor);
}

void frmVistaPrev::ClicPagina() {
    if (puntero_ == 3) return;
    const int i = cboPercent_->currentIndex();
    // The list runs from 200 down to 30.
    if (ModoAcercar && i > 0) cboPercent_->setCurrentIndex(i - 1);
    if (!ModoAcercar && i + 1 < cboPercent_->count()) cboPercent_->setCurrentIndex(i + 1);
    zoom_ = cboPercent_->currentText().chopped(1).toDouble();
    redibujar();
}

bool frmVistaPrev::eventFilter(QObject* watched, QEvent* event) {
    if (watched == picPreview_ && event->type() == QEvent::MouseButtonRelease) ClicPagina();
    return QWidget::eventFilter(watched, event);
}

void frmVistaPrev::ImprimirVista() {
    frmPrinter dialogo(this);
    dialogo.exec();
    Imprimir(dialogo.Paginas);
}

void frmVistaPrev::Imprimir(const QString& paginas) {
    if (paginas.isEmpty() || !doc_ || !ImpresoraVP) return;
    // Held for the job: the close that ends "TODO" lets the window drop its printer.
    const std::shared_ptr<Canvas> impresora = ImpresoraVP;
    auto* printer = dynamic_cast<PrinterCanvas*>(impresora.get());
    if (!printer) return;
    if (paginas == u"TODO") {
        // A partial document is never printed as the whole one.
        if (!completa_) {
            Ask::msgBox(QStringLiteral("El documento todavia se esta cargando; imprimalo cuando la carga termine."),
                        vbInformation, QStringLiteral("Imprimir"));
            return;
        }
        const int copias = impresora->Copies;
        const int total = this->paginas();
        std::vector<std::int16_t> orden;
        for (int c = 1; c <= copias; ++c)
            for (int p = 1; p <= total; ++p) orden.push_back(static_cast<std::int16_t>(p));
        imprimirPaginas(*printer, orden);
        close();
        return;
    }
    if (paginas == u"ACTUAL") {
        imprimirPaginas(*printer, {PagActual});
        return;
    }
    std::vector<std::int16_t> orden;
    for (int c = 1; c <= std::max(1, impresora->Copies); ++c) {
        for (const QString& item : paginas.split(u',')) {
            const long p = std::lround(std::nearbyint(VbConvert::val(item)));
            if (p > this->paginas()) break;
            orden.push_back(static_cast<std::int16_t>(p));
        }
    }
    imprimirPaginas(*printer, orden);
}

void frmVistaPrev::imprimirPaginas(PrinterCanvas& printer, const std::vector<std::int16_t>& orden) {
    // A long document to a PDF file is drawn by several threads; anything else page by page.
    if (!printPdfInParts(*doc_, printer, orden)) {
        printer.restart();
        bool primera = true;
        for (std::int16_t p : orden) {
            if (!primera) printer.NewPage();
            primera = false;
            DibujarPagina(*doc_, printer, p, 1);
        }
        printer.EndDoc();
    }
    printer.JobPrinted();
}

void frmVistaPrev::StatusCarga(std::int32_t RegistroAct, bool& Cancel, bool CargaCompleta) {
    Cancel = Cancelado;
    if (CargaCompleta) {
        completa_ = true;
        progreso_->hide();
        panels_[2]->setText(QStringLiteral("Carga completa, el documento esta listo para imprimirse"));
        CargarMarcadores();
        return;
    }
    if (RegistroAct < 0) return;
    // Laid over panel 3, whatever size the window has now.
    if (progreso_->geometry() != panels_[2]->rect()) progreso_->setGeometry(panels_[2]->rect());
    const int max = progreso_->maximum();
    const int valor = RegistroAct <= max ? RegistroAct : static_cast<int>(std::fmod(RegistroAct, max));
    // Moved by a two-hundredth of the bar at least: a move repaints it there and then, and a run
    // has many records.
    if (std::abs(static_cast<qint64>(valor) - progreso_->value()) * 200 >= max || valor < progreso_->value())
        progreso_->setValue(valor);
}

void frmVistaPrev::MostrarOpcion(long Op) {
    for (int i = 0; i < 3; ++i)
        if (i != Op) fraOpciones_[i]->hide();
    if (Op < 0 || Op > 2) return;
    fraOpciones_[Op]->show();
    OpcionActual = static_cast<int>(Op);
    const QString caption = VbStrings::trim(fraOpciones_[Op]->title()).toUpper();
    if (caption == u"BUSQUEDA") tvBusqueda_->show();
    else if (caption == u"MARCADORES") tvMarcadores_->show();
}

void frmVistaPrev::FijarPanel() {
    panelIzq_->setVisible(panelIzq_->isHidden());
    AnchoPanel = panelIzq_->isHidden() ? 0 : panelIzq_->width();
}

void frmVistaPrev::Buscar() {
    const QString texto = VbStrings::trim(txtBusqueda_->text());
    const std::shared_ptr<DisplayList> items = doc_ ? doc_->Paginas()->RsObjetos : nullptr;
    if (!texto.isEmpty() && items && items->totalCount() > 0) {
        // Matched as typed: a quote or a wildcard character is just a character of the text.
        auto hits = items->copyContaining(texto);
        if (hits->recordCount() == 0) return;
        RsBusqueda = std::move(hits);
    }
    if (!RsBusqueda) return;
    QTreeWidgetItem* root = raiz(tvBusqueda_, QStringLiteral("%1 Resultados").arg(RsBusqueda->recordCount()));
    int n = 0;
    for (RsBusqueda->moveFirst(); !RsBusqueda->eof(); RsBusqueda->moveNext()) {
        ++n;
        nodo(root, QStringLiteral("R-%1").arg(n), RsBusqueda->value(DisplayList::Dato).cStr(), n + 1);
    }
    root->setExpanded(true);
}

void frmVistaPrev::MostrarResultado(int Indice) {
    if (!RsBusqueda || Indice < 2) return;
    RsBusqueda->setAbsolutePosition(Indice - 1);
    PreviewPagina(doc_, static_cast<std::int16_t>(RsBusqueda->value(DisplayList::Pagina).cLng()), zoom_);
}

void frmVistaPrev::CargarMarcadores() {
    if (!doc_) return;
    const auto marcadores = doc_->Marcadores();
    if (!marcadores) return;
    QTreeWidgetItem* root = raiz(tvMarcadores_, QStringLiteral("Hay %1 Marcadores").arg(marcadores->Count()));
    QHash<QString, QTreeWidgetItem*> porNombre;
    int n = 1;
    for (const auto& m : *marcadores) {
        ++n;
        QTreeWidgetItem* padre = m->Parent.isEmpty() || m->Parent == u"0" ? root : porNombre.value(m->Parent, root);
        porNombre.insert(m->Name, nodo(padre, m->Name, m->Descripcion, n));
    }
    root->setExpanded(true);
    MostrarOpcion(1);
}

void frmVistaPrev::MostrarMarcador(int Indice) {
    if (!doc_ || Indice < 2) return;
    const auto m = doc_->Marcadores()->Item(CollectionIndex(Indice - 1));
    if (m) PreviewPagina(doc_, m->Page, zoom_);
}

void frmVistaPrev::closeEvent(QCloseEvent* event) {
    Cancelado = true;
    // A closed preview keeps nothing of its report: its pages may run to thousands.
    if (doc_) doc_->LiberarPaginas(completa_);
    tvMarcadores_->clear();
    tvBusqueda_->clear();
    RsBusqueda.reset();
    imagen_ = QImage();
    picPreview_->clear();
    QWidget::closeEvent(event);
    // Once the close is over, the window's surface goes (a hidden window keeps its painted
    // backing store; showing it again makes a new one) unless the window itself goes, and what
    // printing kept free for its next page goes back to the system with the pages.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [w = QPointer<frmVistaPrev>(this)] {
            if (w && !w->isVisible()) w->destroy();
            releaseFreeBlocks();
        },
        Qt::QueuedConnection);
}

void RegistrarVistaPrevia() {
    cDocumento::setPreviewFactory([](cDocumento& doc) {
        // The window lives as long as the document that opened it.
        auto ventana = std::shared_ptr<frmVistaPrev>(new frmVistaPrev, [](frmVistaPrev* w) {
            w->SoltarDocumento();
            w->deleteLater();
        });
        ventana->ImpresoraVP = doc.PrinterOut();
        ventana->SizePreview(static_cast<long>(ventana->ImpresoraVP->Width()), static_cast<long>(ventana->ImpresoraVP->Height()));
        ventana->PrepararPrgresoCarga(doc.TotalRegistros);
        cDocumento::Preview p;
        cDocumento* d = &doc;
        p.showPage = [ventana, d](int page) { ventana->PreviewPagina(d, static_cast<std::int16_t>(page), 0); };
        // Once closed by the user, the window stays closed while the run stops.
        p.show = [ventana] {
            if (!ventana->isVisible() && !ventana->Cancelado) ventana->showMaximized();
        };
        p.status = [ventana](std::int32_t r, bool& c, bool done) { ventana->StatusCarga(r, c, done); };
        return p;
    });
}

} // namespace telvar::reportctl
