#include "ReportesPrueba.h"

#include <QDir>
#include <QPrinter>
#include <poppler-qt6.h>

#include "Impresoras.h"

namespace telvar::reports::testing {

ImpresorasPrueba::ImpresorasPrueba(const QString& carpeta) : carpeta_(carpeta) {
    QDir().mkpath(carpeta);
    Impresoras::Entorno e;
    e.lista = [] { return QStringList{QStringLiteral("Impresora A"), QStringLiteral("Impresora B"), QStringLiteral("PDFCreator")}; };
    e.predeterminada = [] { return QStringLiteral("Impresora A"); };
    e.destino = [carpeta](QPrinter& p, const QString& nombre, const QString&) {
        static int n = 0;
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(carpeta + QLatin1Char('/') + nombre + QLatin1Char('-') + QString::number(++n) +
                            QStringLiteral(".pdf"));
    };
    e.abrir = [this](const QString& ruta) { abiertos.append(ruta); };
    Impresoras::Restablecer();
    Impresoras::Instalar(std::move(e));
}

ImpresorasPrueba::~ImpresorasPrueba() { Impresoras::Restablecer(); }

QStringList ImpresorasPrueba::archivos() const {
    QStringList l;
    const auto infos = QDir(carpeta_).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Time | QDir::Reversed);
    for (const auto& i : infos)
        if (i.size() > 0) l.append(i.absoluteFilePath());
    return l;
}

struct LectorPdf::Datos {
    std::unique_ptr<Poppler::Document> doc;
    QList<QList<Palabra>> paginas;
    QList<QSizeF> tamanos;
};

LectorPdf::LectorPdf(const QString& ruta) : d_(std::make_unique<Datos>()) {
    d_->doc = Poppler::Document::load(ruta);
    if (!d_->doc || d_->doc->isLocked()) return;
    for (int i = 0; i < d_->doc->numPages(); ++i) {
        auto pagina = d_->doc->page(i);
        QList<Palabra> l;
        for (const auto& caja : pagina->textList()) {
            const QRectF r = caja->boundingBox();
            l.append({caja->text(), r.left() * 20, r.top() * 20});
        }
        d_->paginas.append(l);
        d_->tamanos.append(pagina->pageSizeF() * 20);
    }
}

LectorPdf::~LectorPdf() = default;

bool LectorPdf::valido() const { return d_->doc != nullptr; }
int LectorPdf::paginas() const { return int(d_->paginas.size()); }
double LectorPdf::ancho(int pagina) const { return d_->tamanos.value(pagina - 1).width(); }
double LectorPdf::alto(int pagina) const { return d_->tamanos.value(pagina - 1).height(); }
QList<Palabra> LectorPdf::palabras(int pagina) const { return d_->paginas.value(pagina - 1); }

QString LectorPdf::texto(int pagina) const {
    QStringList l;
    for (const auto& p : d_->paginas.value(pagina - 1)) l.append(p.texto);
    return l.join(u' ');
}

const Palabra* LectorPdf::buscar(int pagina, const QString& texto) const {
    if (pagina < 1 || pagina > d_->paginas.size()) return nullptr;
    for (const auto& p : d_->paginas[pagina - 1])
        if (p.texto == texto) return &p;
    return nullptr;
}

}  // namespace telvar::reports::testing
