#include "frmVistaPrev.h"

#include "Ask.h"
#include "ReportSettings.h"
#include "VbConvert.h"
#include "VbFormat.h"
#include "cDocumento.h"
#include "frmPrinter.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QTime>
#include <QToolBar>
#include <QVBoxLayout>
#include <cmath>

namespace telvar::reportctl {

frmVistaPrev::frmVistaPrev(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmVistaPrev"));
    setWindowTitle(QStringLiteral("Print Preview"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* caja = new QVBoxLayout(this);
    caja->setContentsMargins(0, 0, 0, 0);
    auto* barra = new QWidget(this);
    barra->setObjectName(QStringLiteral("picToolbar"));
    auto* fila = new QHBoxLayout(barra);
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

    picParent_ = new QScrollArea(this);
    picParent_->setObjectName(QStringLiteral("picParent"));
    picParent_->setAlignment(Qt::AlignCenter);
    picParent_->setBackgroundRole(QPalette::WindowText);
    picPreview_ = new QLabel;
    picPreview_->setObjectName(QStringLiteral("picPreview"));
    picPreview_->installEventFilter(this);
    picParent_->setWidget(picPreview_);
    caja->addWidget(picParent_, 1);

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
}

void frmVistaPrev::PreviewPagina(cDocumento* ObjD, std::int16_t Numero, double Zoom) {
    if (doc_ != ObjD && ObjD) {
        ObjD->AntesDeNuevaPagina = [this](const std::shared_ptr<cPagina>&) { refrescarPaneles(); };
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
    auto* printer = dynamic_cast<PrinterCanvas*>(ImpresoraVP.get());
    if (!printer) return;
    if (paginas == u"TODO") {
        // A partial document is never printed as the whole one.
        if (!completa_) {
            Ask::msgBox(QStringLiteral("El documento todavia se esta cargando; imprimalo cuando la carga termine."),
                        vbInformation, QStringLiteral("Imprimir"));
            return;
        }
        const int copias = ImpresoraVP->Copies;
        const int total = this->paginas();
        bool primera = true;
        printer->restart();
        for (int c = 1; c <= copias; ++c)
            for (int p = 1; p <= total; ++p) {
                if (!primera) printer->NewPage();
                primera = false;
                DibujarPagina(*doc_, *printer, static_cast<std::int16_t>(p), 1);
            }
        printer->EndDoc();
        close();
        return;
    }
    printer->restart();
    if (paginas == u"ACTUAL") {
        DibujarPagina(*doc_, *printer, PagActual, 1);
        printer->EndDoc();
        return;
    }
    bool primera = true;
    for (int c = 1; c <= std::max(1, ImpresoraVP->Copies); ++c) {
        for (const QString& item : paginas.split(u',')) {
            const long p = std::lround(std::nearbyint(VbConvert::val(item)));
            if (p > this->paginas()) break;
            if (!primera) printer->NewPage();
            primera = false;
            DibujarPagina(*doc_, *printer, static_cast<std::int16_t>(p), 1);
        }
    }
    printer->EndDoc();
}

void frmVistaPrev::StatusCarga(std::int32_t RegistroAct, bool& Cancel, bool CargaCompleta) {
    Cancel = Cancelado;
    if (CargaCompleta) {
        completa_ = true;
        progreso_->hide();
        panels_[2]->setText(QStringLiteral("Carga completa, el documento esta listo para imprimirse"));
        return;
    }
    if (RegistroAct < 0) return;
    // Laid over panel 3, whatever size the window has now.
    progreso_->setGeometry(panels_[2]->rect());
    const int max = progreso_->maximum();
    progreso_->setValue(RegistroAct <= max ? RegistroAct : static_cast<int>(std::fmod(RegistroAct, max)));
}

void frmVistaPrev::closeEvent(QCloseEvent* event) {
    Cancelado = true;
    QWidget::closeEvent(event);
}

void RegistrarVistaPrevia() {
    cDocumento::setPreviewFactory([](cDocumento& doc) {
        // The window lives as long as the document that opened it.
        auto ventana = std::shared_ptr<frmVistaPrev>(new frmVistaPrev, [](frmVistaPrev* w) { w->deleteLater(); });
        ventana->ImpresoraVP = doc.PrinterOut();
        ventana->SizePreview(static_cast<long>(ventana->ImpresoraVP->Width()), static_cast<long>(ventana->ImpresoraVP->Height()));
        ventana->PrepararPrgresoCarga(doc.TotalRegistros);
        cDocumento::Preview p;
        cDocumento* d = &doc;
        p.showPage = [ventana, d](int page) { ventana->PreviewPagina(d, static_cast<std::int16_t>(page), 0); };
        p.show = [ventana] {
            if (!ventana->isVisible()) ventana->showMaximized();
        };
        p.status = [ventana](std::int32_t r, bool& c, bool done) { ventana->StatusCarga(r, c, done); };
        return p;
    });
}

} // namespace telvar::reportctl
