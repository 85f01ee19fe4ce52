#include "Canvas.h"

#include "LargeBlocks.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QPagedPaintDevice>
#include <QPen>
#include <QRawFont>
#include <array>
#include <cmath>
#include <numbers>

namespace telvar::reportctl {

namespace {

// Size at which text is measured; advances of unhinted outlines scale linearly from it.
constexpr int kMeasureSize = 1000;
constexpr double kTwipsPerPoint = 20;
constexpr double kScreenTwipsPerPixel = 15;

struct Metrica {
    const char* nombre;
    const char* familia;
};
constexpr Metrica kMetricas[] = {
    {"Arial", "Liberation Sans"},          {"Helvetica", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"}, {"Times", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},    {"Courier", "Liberation Mono"},
    {"Calibri", "Carlito"},
};

QFont measuringFont(const QString& name, bool bold, bool italic) {
    QFont f(name);
    // The stand-in first, so every machine measures alike; the name itself where it is missing.
    const QString familia = metricFamily(name);
    if (familia != name) f.setFamilies({familia, name});
    f.setPixelSize(kMeasureSize);
    f.setBold(bold);
    f.setItalic(italic);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    f.setStyleStrategy(QFont::ForceOutline);
    return f;
}

// The measuring font and its metrics, kept per name and style: building a font resolves its
// family and engine anew, and an engine no font holds loses the glyph advances it measured.
struct Medida {
    QFont font;
    QFontMetricsF metrics;
    // Asked of every text: the metrics look their engine up on each call.
    qreal ascent, height;
    mutable GlyphCache* glyphs = nullptr;
    explicit Medida(const QFont& f) : font(f), metrics(f), ascent(metrics.ascent()), height(metrics.height()) {}
};

// Per thread and never destroyed by the thread's end: fonts must not outlive the application
// object (releaseThreadFonts lets a thread's go before it ends).
thread_local QHash<QString, Medida*>* medidas = nullptr;
thread_local const Medida* ultima = nullptr;
thread_local QString ultimoNombre;
thread_local int ultimoEstilo = -1;

const Medida& medida(const QString& name, bool bold, bool italic) {
    const int estilo = (bold ? 1 : 0) | (italic ? 2 : 0);
    if (ultima && estilo == ultimoEstilo && name == ultimoNombre) return *ultima;
    if (!medidas) medidas = new QHash<QString, Medida*>;
    const QString clave = name + QLatin1Char('|') + QString::number(estilo);
    Medida*& m = (*medidas)[clave];
    if (!m) m = new Medida(measuringFont(name, bold, italic));
    ultima = m;
    ultimoNombre = name;
    ultimoEstilo = estilo;
    return *m;
}

} // namespace

// The glyphs and advances of the Latin-1 characters in one font at one size. In a face that
// substitutes nothing by default in Latin text (no ligatures, no contextual forms) and without
// kerning, such a text shapes into its characters' own glyphs side by side: drawn from here it
// skips the shaper, which costs more than the drawing itself.
class GlyphCache {
public:
    explicit GlyphCache(const QFont& f) : raw_(QRawFont::fromFont(f)) {
        usable_ = raw_.isValid() && !f.kerning() && !substitutes(raw_.fontTable("GSUB"));
        known_.fill(false);
    }
    // The advance of text, false when the text needs the shaper.
    bool width(const QString& text, qreal& out) {
        if (!usable_) return false;
        qreal x = 0;
        for (QChar ch : text) {
            const char16_t c = ch.unicode();
            if (!simple(c)) return false;
            x += advance_[c];
        }
        out = x;
        return true;
    }
    // The glyph run of text, false when the text needs the shaper.
    bool run(const QString& text, QGlyphRun& out) {
        if (!usable_ || text.isEmpty()) return false;
        QList<quint32> glyphs(text.size());
        QList<QPointF> positions(text.size());
        qreal x = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            if (!simple(c)) return false;
            glyphs[i] = glyph_[c];
            positions[i] = QPointF(x, 0);
            x += advance_[c];
        }
        out.setRawFont(raw_);
        out.setGlyphIndexes(glyphs);
        out.setPositions(positions);
        return true;
    }

private:
    // Controls, characters beyond Latin-1 and those the face lacks go through the shaper.
    bool simple(char16_t c) {
        if (c < 0x20 || (c >= 0x7f && c < 0xa0) || c > 0xff) return false;
        if (!known_[c]) learn(c);
        return glyph_[c] != 0;
    }
    void learn(char16_t c) {
        known_[c] = true;
        glyph_[c] = 0;
        const QList<quint32> g = raw_.glyphIndexesForString(QString(QChar(c)));
        if (g.size() != 1 || g[0] == 0) return;
        const QList<QPointF> a = raw_.advancesForGlyphIndexes(g);
        if (a.size() != 1) return;
        glyph_[c] = g[0];
        advance_[c] = a[0].x();
    }
    // The substitution features shapers apply to Latin text by default, in the face's GSUB table.
    static bool substitutes(const QByteArray& gsub) {
        if (gsub.isEmpty()) return false;
        const auto u16 = [&](qsizetype at) {
            return at + 2 <= gsub.size() ? (quint8(gsub[at]) << 8 | quint8(gsub[at + 1])) : -1;
        };
        const int list = u16(6);
        const int count = list < 0 ? -1 : u16(list);
        if (count < 0) return true;
        for (int i = 0; i < count; ++i) {
            const qsizetype at = list + 2 + 6 * i;
            if (at + 4 > gsub.size()) return true;
            const QByteArray tag = gsub.mid(at, 4);
            for (const char* t : {"liga", "clig", "rlig", "calt", "rclt", "locl"})
                if (tag == t) return true;
        }
        return false;
    }

    QRawFont raw_;
    bool usable_ = false;
    std::array<bool, 256> known_;
    std::array<quint32, 256> glyph_{};
    std::array<qreal, 256> advance_{};
};

namespace {

// One glyph table per font and pixel size, kept like the measuring fonts.
thread_local QHash<QString, GlyphCache*>* tablas = nullptr;

GlyphCache* glyphCache(const QFont& f) {
    if (!tablas) tablas = new QHash<QString, GlyphCache*>;
    const QString key = f.key();
    GlyphCache*& g = (*tablas)[key];
    if (!g) g = new GlyphCache(f);
    return g;
}

} // namespace

void releaseThreadFonts() {
    if (tablas) qDeleteAll(*tablas);
    delete tablas;
    tablas = nullptr;
    if (medidas) qDeleteAll(*medidas);
    delete medidas;
    medidas = nullptr;
    ultima = nullptr;
    ultimoNombre.clear();
    ultimoEstilo = -1;
}

QString metricFamily(const QString& name) {
    const QString n = name.trimmed();
    for (const Metrica& m : kMetricas)
        if (n.compare(QLatin1String(m.nombre), Qt::CaseInsensitive) == 0) return QLatin1String(m.familia);
    return name;
}

void installFontSubstitutes() {
    static bool hecho = false;
    if (hecho) return;
    hecho = true;
    for (const Metrica& m : kMetricas) {
        // A machine that has the typeface itself keeps it; the family only stands in for it.
        QFont::insertSubstitution(QLatin1String(m.nombre), QLatin1String(m.familia));
    }
}

Canvas::~Canvas() = default;

QFont Canvas::font() const {
    QFont f = medida(FontName, FontBold, FontItalic).font;
    // World units are twips: a point is 20 of them; a picture box's sizes carry its factor.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(FontSize * kTwipsPerPoint / fontFactor_))));
    return f;
}

double Canvas::TextWidth(const QString& text) const {
    const Medida& medir = medida(FontName, FontBold, FontItalic);
    if (!medir.glyphs) medir.glyphs = glyphCache(medir.font);
    qreal w = 0;
    if (!medir.glyphs->width(text, w)) w = medir.metrics.horizontalAdvance(text);
    return w * (FontSize * kTwipsPerPoint / fontFactor_) / kMeasureSize;
}

double Canvas::TextHeight(const QString& text) const {
    const Medida& m = medida(FontName, FontBold, FontItalic);
    const int lines = std::max<qsizetype>(1, text.count(u'\n') + 1);
    return lines * m.height * (FontSize * kTwipsPerPoint / fontFactor_) / kMeasureSize;
}

void Canvas::begin(QPaintDevice* device, double width, double height, double pixelsPerTwip) {
    width_ = width;
    height_ = height;
    painter_.begin(device);
    painter_.setRenderHint(QPainter::Antialiasing, true);
    painter_.setRenderHint(QPainter::TextAntialiasing, true);
    painter_.scale(pixelsPerTwip, pixelsPerTwip);
    // The PDF engine starts a document as if its pen needed a transform of its own and writes
    // the page's matrix again around every text, until it is handed a pen; handing it the
    // text pen now puts the matrix once at the head of each page.
    painter_.setPen(Qt::NoPen);
    painter_.setPen(Qt::black);
    text_ = {};
    text_.pen = true;
}

void Canvas::end() {
    if (painter_.isActive()) painter_.end();
}

void Canvas::Print(const QString& text) {
    if (text_.size != FontSize || text_.bold != FontBold || text_.italic != FontItalic || text_.name != FontName) {
        const QFont f = font();
        painter_.setFont(f);
        text_ = {FontName, FontSize, FontBold, FontItalic, text_.pen, glyphCache(f)};
    }
    if (!text_.pen) {
        painter_.setPen(Qt::black);
        text_.pen = true;
    }
    painted_ = true;
    const double size = FontSize * kTwipsPerPoint / fontFactor_;
    const double ascent = medida(FontName, FontBold, FontItalic).ascent * size / kMeasureSize;
    const QPointF at(CurrentX, CurrentY + ascent);
    QGlyphRun run;
    if (text_.glyphs && text_.glyphs->run(text, run)) painter_.drawGlyphRun(at, run);
    else painter_.drawText(at, text);
    CurrentY += TextHeight(text);
    CurrentX = 0;
}

void Canvas::applyPen() {
    painted_ = true;
    text_.pen = false;
    QPen pen(Qt::black);
    pen.setWidthF(std::max(1, DrawWidth) * 1440.0 / resolution_);
    pen.setCapStyle(Qt::FlatCap);
    switch (DrawStyle) {
    case 1: pen.setStyle(Qt::DashLine); break;
    case 2: pen.setStyle(Qt::DotLine); break;
    case 3: pen.setStyle(Qt::DashDotLine); break;
    case 4: pen.setStyle(Qt::DashDotDotLine); break;
    case 5: pen.setStyle(Qt::NoPen); break;
    default: pen.setStyle(Qt::SolidLine); break;
    }
    painter_.setPen(pen);
    painter_.setBrush(Qt::NoBrush);
}

void Canvas::Line(double x1, double y1, double x2, double y2) {
    applyPen();
    painter_.drawLine(QPointF(x1, y1), QPointF(x2, y2));
    CurrentX = x2;
    CurrentY = y2;
}

void Canvas::Circle(double cx, double cy, double radius, double start, double end) {
    applyPen();
    double span = end - start;
    if (span <= 0) span += 2 * std::numbers::pi;
    const QRectF box(cx - radius, cy - radius, 2 * radius, 2 * radius);
    auto sixteenths = [](double radians) { return static_cast<int>(std::lround(radians * 180 / std::numbers::pi * 16)); };
    painter_.drawArc(box, sixteenths(start), sixteenths(span));
}

void Canvas::PaintPicture(const QImage& picture, double x, double y, double width, double height) {
    painted_ = true;
    painter_.drawImage(QRectF(x, y, width, height), picture);
}

void Canvas::RotatedCredit(int tenthsOfDegree) {
    painted_ = true;
    painter_.save();
    painter_.resetTransform();
    QFont f;
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(30 * resolution_ / 1440.0))));
    painter_.setFont(f);
    painter_.setPen(Qt::black);
    painter_.translate(10, 1000);
    painter_.rotate(-tenthsOfDegree / 10.0);
    painter_.drawText(QPointF(0, 0), QStringLiteral("Impreso con TelvarSQL"));
    painter_.restore();
}

PrinterCanvas::PrinterCanvas(QPagedPaintDevice* device) : device_(device) {
    // The PDF writer takes and frees two 16 MB buffers at every page: kept, they cost no fresh
    // pages (a sixth of a long document's printing, more with huge pages).
    keepLargeBlocks(std::size_t(32) << 20, std::size_t(64) << 20);
    const double dpi = device->logicalDpiX();
    resolution_ = dpi;
    const double pixelsPerTwip = dpi / 1440.0;
    begin(device, device->width() / pixelsPerTwip, device->height() / pixelsPerTwip, pixelsPerTwip);
}

PrinterCanvas::~PrinterCanvas() { EndDoc(); }

void PrinterCanvas::NewPage() {
    device_->newPage();
    CurrentX = CurrentY = 0;
}

void PrinterCanvas::restart() {
    if (!ended_) return;
    ended_ = false;
    const double pixelsPerTwip = resolution_ / 1440.0;
    begin(device_, width_, height_, pixelsPerTwip);
    CurrentX = CurrentY = 0;
}

void PrinterCanvas::EndDoc() {
    if (ended_) return;
    ended_ = true;
    end();
}

ImageCanvas::ImageCanvas(double pageWidth, double pageHeight, double factor, double printerResolution)
    : ImageCanvas(pageWidth, pageHeight, factor, printerResolution, true) {}

ImageCanvas::ImageCanvas(double pageWidth, double pageHeight, double factor, double printerResolution, bool pixels) {
    fontFactor_ = factor > 0 ? factor : 1;
    resolution_ = printerResolution;
    const double pixelsPerTwip = fontFactor_ / kScreenTwipsPerPixel;
    const auto side = [&](double twips) { return pixels ? std::max(1, static_cast<int>(std::lround(twips * pixelsPerTwip))) : 1; };
    image_ = QImage(side(pageWidth), side(pageHeight), QImage::Format_RGB32);
    image_.fill(Qt::white);
    begin(&image_, pageWidth, pageHeight, pixelsPerTwip);
}

std::unique_ptr<ImageCanvas> ImageCanvas::measuring(double pageWidth, double pageHeight, double printerResolution) {
    return std::unique_ptr<ImageCanvas>(new ImageCanvas(pageWidth, pageHeight, 1, printerResolution, false));
}

ImageCanvas::~ImageCanvas() { end(); }

void ImageCanvas::Cls() {
    CurrentX = CurrentY = 0;
    // A page nothing was drawn on is still white (the preview's measuring page, mostly).
    if (!painted_) return;
    painted_ = false;
    painter().save();
    painter().resetTransform();
    painter().fillRect(QRect(0, 0, image_.width(), image_.height()), Qt::white);
    painter().restore();
    CurrentX = CurrentY = 0;
}

} // namespace telvar::reportctl
