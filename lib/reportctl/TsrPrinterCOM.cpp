#include "TsrPrinterCOM.h"

#include "ClassFactory.h"
#include "ReportSettings.h"
#include "VbDate.h"
#include "VbError.h"
#include "cDocumento.h"
#include "frmVistaPrev.h"
#include "Secciones.h"

namespace telvar::reportctl {

namespace {
// 750 x 690 twips at the screen's 15 twips a pixel.
constexpr int kAncho = 50;
constexpr int kAlto = 46;
} // namespace

TsrPrinterCOM::TsrPrinterCOM(QWidget* parent) : QWidget(parent), cRpts(std::make_shared<cReportes>()) {
    ReportSettings::setLogoOk(false);
    ReportSettings::setModoDepuracion(false);
    setFixedSize(kAncho, kAlto);
}

void TsrPrinterCOM::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (width() != kAncho || height() != kAlto) resize(kAncho, kAlto);
}

void TsrPrinterCOM::NuevoRegistro() { registro_ = std::make_shared<Campos>(); }

void TsrPrinterCOM::AddCmp(const QString&, float, float, float, const QString&, float, std::uint8_t, std::int16_t) {}

void TsrPrinterCOM::Reset() {
    try {
        cRpts = std::make_shared<cReportes>();
    } catch (...) {
    }
}

std::shared_ptr<cReporte> TsrPrinterCOM::NuevoRpt(const QString& KeyRpt, const QString& FolderTmp, bool Concatenar) {
    std::shared_ptr<cReporte> result;
    const bool ran = ReportSettings::guarded([&] {
        QString folder = FolderTmp;
        actual_ = cRpts->Add(KeyRpt, folder);
        if (!actual_) return;
        const auto first = actual_->Secciones()->Item(1);
        if (!first) throw VbError(91, QStringLiteral("Object variable or With block variable not set"));
        (void)first->Campos()->Count();
        if (!Concatenar) actual_->CrearDocumento();
        const auto doc = actual_->cDocumento();
        if (!doc) throw VbError(91, QStringLiteral("Object variable or With block variable not set"));
        doc->Fonts = actual_->Fuentes();
        doc->EncP = actual_->EncabezadoPag();
        doc->PieP = actual_->PiePag();
        doc->Titulo = actual_->Titulo;
        doc->SubTitulo = actual_->SubTitulo;
        doc->MIzq = actual_->MargenIzq;
        doc->MDer = actual_->MargenDer;
        doc->MSup = actual_->MargenSup;
        doc->MInf = actual_->MargenInf;
        doc->VerEncab = actual_->VerEncab;
        doc->VerPie = actual_->VerPie;
        doc->Numeracion = actual_->Numeracion;
        doc->FechaImpresion = actual_->FechaImpresion;
        doc->HoraImpresion = actual_->HoraImpresion;
        doc->EstiloEncabezado = actual_->EstiloEncabezado;
        doc->Font = actual_->Font;
        doc->FuenteName = actual_->FuenteName;
        doc->FuenteSize = actual_->FuenteSize;
        doc->Paginas()->Add();
        result = actual_;
    });
    return ran ? result : nullptr;
}

QString TsrPrinterCOM::FolderRpt() const { return ReportSettings::FolderRpt(); }
void TsrPrinterCOM::setFolderRpt(const QString& v) { ReportSettings::setFolderRpt(v); }
std::shared_ptr<RowSource> TsrPrinterCOM::RsVariablesPrg() const { return ReportSettings::RsVariablesPrg(); }
void TsrPrinterCOM::setRsVariablesPrg(std::shared_ptr<RowSource> rows) { ReportSettings::setRsVariablesPrg(std::move(rows)); }
int TsrPrinterCOM::IndexEmpresa() const { return ReportSettings::IndexEmpresa(); }
void TsrPrinterCOM::setIndexEmpresa(int v) { ReportSettings::setIndexEmpresa(Variant(v).cByte()); }
bool TsrPrinterCOM::LogoOk() const { return ReportSettings::LogoOk(); }
void TsrPrinterCOM::setLogoOk(bool v) { ReportSettings::setLogoOk(v); }
bool TsrPrinterCOM::ModoDepuracion() const { return ReportSettings::ModoDepuracion(); }
void TsrPrinterCOM::setModoDepuracion(bool v) { ReportSettings::setModoDepuracion(v); }
QDateTime TsrPrinterCOM::FechaSesion() const { return VbDate::toQDateTime(ReportSettings::FechaSesion()); }
void TsrPrinterCOM::setFechaSesion(const QDateTime& v) { ReportSettings::setFechaSesion(Variant(v).cDate()); }
QString TsrPrinterCOM::RutaProg() const { return ReportSettings::RutaProg(); }
void TsrPrinterCOM::setRutaProg(const QString& v) { ReportSettings::setRutaProg(v); }

void RegistrarTsrPrinterCOM() {
    RegistrarVistaPrevia();
    ClassFactory::registerClass<QWidget>(QString::fromLatin1(TsrPrinterCOM::ClassName),
                                         [] { return std::make_unique<TsrPrinterCOM>(); });
}

} // namespace telvar::reportctl
