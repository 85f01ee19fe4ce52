#include "LectorPdf.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <poppler-qt6.h>

namespace telvar::test {

namespace {
constexpr double kTwipsPorPunto = 20;
}

struct LectorPdf::Datos {
    std::unique_ptr<Poppler::Document> doc;
    QList<QList<Palabra>> paginas;
    QList<QSizeF> tamanos;
};

LectorPdf::LectorPdf(const QString& ruta) : d_(std::make_unique<Datos>()) {
    d_->doc = Poppler::Document::load(ruta);
    if (!d_->doc || d_->doc->isLocked()) {
        d_->doc.reset();
        return;
    }
    for (int i = 0; i < d_->doc->numPages(); ++i) {
        auto pagina = d_->doc->page(i);
        QList<Palabra> l;
        for (const auto& caja : pagina->textList()) {
            const QRectF r = caja->boundingBox();
            l.append({caja->text(), r.left() * kTwipsPorPunto, r.top() * kTwipsPorPunto, r.width() * kTwipsPorPunto,
                      r.height() * kTwipsPorPunto});
        }
        d_->paginas.append(l);
        d_->tamanos.append(pagina->pageSizeF() * kTwipsPorPunto);
    }
}

LectorPdf::~LectorPdf() = default;

bool LectorPdf::valido() const { return d_->doc != nullptr; }
int LectorPdf::paginas() const { return int(d_->paginas.size()); }
double LectorPdf::ancho(int pagina) const { return d_->tamanos.value(pagina - 1).width(); }
double LectorPdf::alto(int pagina) const { return d_->tamanos.value(pagina - 1).height(); }
QList<Palabra> LectorPdf::palabras(int pagina) const { return d_->paginas.value(pagina - 1); }

QString LectorPdf::textoCompleto() const {
    QString t;
    for (int p = 1; p <= paginas(); ++p) t += texto(p) + u'\n';
    return t;
}

QString LectorPdf::texto(int pagina) const {
    // Row by row as printed: the reader's own flow splits a page into columns wherever the
    // fonts leave a wide gap, which differs from one machine's fonts to another's.
    QStringList l;
    for (const auto& f : filas(pagina)) l.append(unir(f));
    return l.join(u' ');
}

const Palabra* LectorPdf::buscar(int pagina, const QString& texto) const {
    if (pagina < 1 || pagina > d_->paginas.size()) return nullptr;
    for (const auto& p : d_->paginas[pagina - 1])
        if (p.texto == texto) return &p;
    return nullptr;
}

QList<QList<Palabra>> LectorPdf::filas(int pagina) const {
    QList<Palabra> orden = palabras(pagina);
    std::stable_sort(orden.begin(), orden.end(), [](const Palabra& a, const Palabra& b) { return a.y < b.y; });
    QList<QList<Palabra>> out;
    for (const Palabra& w : orden) {
        if (out.isEmpty() || w.y - out.back().front().y > 40) out.append(QList<Palabra>());
        out.back().append(w);
    }
    for (auto& f : out) std::sort(f.begin(), f.end(), [](const Palabra& a, const Palabra& b) { return a.x < b.x; });
    return out;
}

QString LectorPdf::unir(const QList<Palabra>& fila) {
    QStringList l;
    for (const Palabra& w : fila) l << w.texto;
    return l.join(u' ');
}

qint64 LectorPdf::centavos(QString monto) {
    static const QRegularExpression forma(QStringLiteral("^-?\\d{1,3}(\\.\\d{3})*,\\d{2}$"));
    if (!forma.match(monto).hasMatch()) return -1;
    monto.remove(u'.').replace(u',', u'.');
    return std::llround(monto.toDouble() * 100);
}

CifrasVenta LectorPdf::cifrasVenta(const QStringList& filas) {
    CifrasVenta c;
    for (const QString& fila : filas) {
        const QString f = fila.simplified();
        const std::pair<const char*, qint64*> banda[] = {{"Subtotal: ", &c.subtotal}, {"Iva: ", &c.iva}, {"Total: ", &c.total}};
        for (const auto& [titulo, valor] : banda)
            if (f.startsWith(QLatin1String(titulo))) *valor = centavos(f.mid(qsizetype(strlen(titulo))));
        if (f.contains(u'%')) c.netos << centavos(f.section(u' ', -1));
    }
    return c;
}

QImage LectorPdf::imagen(int pagina, double dpi) const {
    if (!d_->doc || pagina < 1 || pagina > d_->doc->numPages()) return {};
    return d_->doc->page(pagina - 1)->renderToImage(dpi, dpi);
}

bool LectorPdf::oscuro(const QImage& img, double twipsX, double twipsY) {
    const int cx = static_cast<int>(twipsX / 10), cy = static_cast<int>(twipsY / 10);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (img.valid(cx + dx, cy + dy) && qGray(img.pixel(cx + dx, cy + dy)) < 128) return true;
    return false;
}

}  // namespace telvar::test
