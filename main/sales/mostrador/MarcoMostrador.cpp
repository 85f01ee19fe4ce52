#include "MarcoMostrador.h"

#include <QEvent>
#include <QGroupBox>
#include <QPaintEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>
#include <QStaticText>
#include <QStylePainter>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>

namespace telvar::sales {

namespace {

constexpr int kMargenSuperior = 3;

// The rectangle whose outline and the outline one pixel inside it are the frame's line.
QRect LineaMarco(const QStyle* estilo, const QStyleOption* o, const QWidget* w) {
    const auto* g = qobject_cast<const QGroupBox*>(w);
    const int arriba = g && !g->isCheckable() && g->title().isEmpty()
                           ? kMargenSuperior
                           : std::max(estilo->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight, o, w), o->fontMetrics.height()) +
                                 kMargenSuperior;
    return o->rect.adjusted(0, arriba, -1, -1);
}

// A frame that keeps what the style measured of it while its size, title and font stay the same,
// and paints only the parts a repaint reaches: after a scan most repaints are a label inside a
// frame, and measuring the title (its text laid out three times) and stroking the whole line were
// most of each one.
class Marco : public QGroupBox {
public:
    Marco(const QString& titulo, QWidget* padre) : QGroupBox(titulo, padre) {}

    // What the style answers for `sc` of this frame, measured once for the option's geometry.
    QRect Medida(const QStyleOptionComplex* o, QStyle::SubControl sc, const std::function<QRect()>& medir) const {
        const auto* g = qstyleoption_cast<const QStyleOptionGroupBox*>(o);
        const int i = Indice(sc);
        if (!g || i < 0) return medir();
        const Clave clave{g->rect, g->text, int(g->features), int(g->textAlignment), g->lineWidth, g->midLineWidth,
                          int(g->subControls), int(g->direction), g->fontMetrics.height(), g->fontMetrics.fontDpi(), generacion_};
        if (!(clave == clave_)) {
            clave_ = clave;
            medidas_.fill(std::nullopt);
        }
        if (!medidas_[size_t(i)]) medidas_[size_t(i)] = medir();
        return *medidas_[size_t(i)];
    }

protected:
    void changeEvent(QEvent* e) override {
        // Before the group box measures itself again for the new font or style.
        if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange || e->type() == QEvent::LayoutDirectionChange) {
            ++generacion_;
            zonas_.reset();
        }
        QGroupBox::changeEvent(e);
    }

    void paintEvent(QPaintEvent* e) override {
        QStyleOptionGroupBox o;
        initStyleOption(&o);
        if (isCheckable() || style() != Estilo()) {
            QGroupBox::paintEvent(e);
            return;
        }
        const Zonas& z = ZonasDe(o);
        if (o.text.isEmpty() || !e->region().intersects(z.titulo)) o.subControls &= ~QStyle::SC_GroupBoxLabel;
        if (!e->region().intersects(z.linea)) o.subControls &= ~QStyle::SC_GroupBoxFrame;
        if (!(o.subControls & (QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame))) return;
        QStylePainter p(this);
        pintando = this;
        repintado = &e->region();
        if (!(o.subControls & QStyle::SC_GroupBoxLabel) && z.lineaSola) {
            // The line alone, as the style's group box draws it (its frame part), without the rest
            // of the group box's drawing around it: a label's repaint reaching the line was most of
            // these repaints.
            QStyleOptionFrame f;
            f.QStyleOption::operator=(o);
            f.features = o.features;
            f.lineWidth = o.lineWidth;
            f.midLineWidth = o.midLineWidth;
            f.rect = style()->subControlRect(QStyle::CC_GroupBox, &o, QStyle::SC_GroupBoxFrame, this);
            style()->drawPrimitive(QStyle::PE_FrameGroupBox, &f, &p, this);
        } else {
            p.drawComplexControl(QStyle::CC_GroupBox, o);
        }
        pintando = nullptr;
        repintado = nullptr;
    }

public:
    static QStyle* Estilo();
    // The frame the style is drawing, while it does, and the part of it being repainted.
    static inline const Marco* pintando = nullptr;
    static inline const QRegion* repintado = nullptr;

    // The title as the painter writes a text at the top left of `r`: clipped to it only when
    // the text does not fit, as the painter does.
    void DibujarTitulo(QPainter* p, const QRect& r, const QString& texto) const {
        if (!titulo_ || titulo_->text() != texto || tituloFuente_ != p->font()) {
            titulo_.emplace(texto);
            titulo_->setTextFormat(Qt::PlainText);
            tituloFuente_ = p->font();
            titulo_->prepare(QTransform(), tituloFuente_);
        }
        const QSizeF t = titulo_->size();
        if (t.width() <= r.width() && t.height() <= r.height()) {
            p->drawStaticText(r.topLeft(), *titulo_);
            return;
        }
        p->save();
        p->setClipRect(r, Qt::IntersectClip);
        p->drawStaticText(r.topLeft(), *titulo_);
        p->restore();
    }

private:
    struct Clave {
        QRect rect;
        QString texto;
        int rasgos = 0, alineacion = 0, linea = 0, lineaMedia = 0, partes = 0, direccion = 0, alto = 0;
        qreal ppp = 0;  // the screen's resolution the font is measured in
        unsigned generacion = 0;
        bool operator==(const Clave&) const = default;
    };
    // Where the title's ink and the frame's line are, in the frame's own pixels.
    struct Zonas {
        QSize tam;
        QString texto;
        int alineacion = 0, rasgos = 0, alto = 0;
        qreal ppp = 0;
        QRect titulo;
        QRegion linea;
        // The line crosses no place of the title: a style that leaves the title's place out of the
        // line draws it whole there.
        bool lineaSola = true;
    };

    static int Indice(QStyle::SubControl sc) {
        switch (sc) {
        case QStyle::SC_GroupBoxCheckBox: return 0;
        case QStyle::SC_GroupBoxLabel: return 1;
        case QStyle::SC_GroupBoxContents: return 2;
        case QStyle::SC_GroupBoxFrame: return 3;
        default: return -1;
        }
    }

    const Zonas& ZonasDe(const QStyleOptionGroupBox& o) const {
        if (zonas_ && zonas_->tam == size() && zonas_->texto == o.text && zonas_->alineacion == int(o.textAlignment) &&
            zonas_->rasgos == int(o.features) && zonas_->alto == o.fontMetrics.height() && zonas_->ppp == o.fontMetrics.fontDpi())
            return *zonas_;
        Zonas z{size(), o.text, int(o.textAlignment), int(o.features), o.fontMetrics.height(), o.fontMetrics.fontDpi(), QRect(), QRegion(), true};
        const QStyle* s = style();
        QRect lugarTitulo;
        if (!o.text.isEmpty()) {
            // The ink of the text as the style writes it, left aligned at the top of its rectangle,
            // a pixel wider for the rounding of its glyphs' places (the labels just under a title
            // start a pixel or two below its letters); any other title, its whole rectangle.
            const QRect r = s->subControlRect(QStyle::CC_GroupBox, &o, QStyle::SC_GroupBoxLabel, this);
            lugarTitulo = r;
            const Qt::Alignment h = o.textAlignment & Qt::AlignHorizontal_Mask;
            if ((h == Qt::AlignLeft || !h) && !o.text.contains(u'&')) {
                const QRect tinta = o.fontMetrics.tightBoundingRect(o.text);
                z.titulo = tinta.translated(r.left(), r.top() + o.fontMetrics.ascent()).adjusted(-1, -1, 1, 1);
            } else {
                z.titulo = r.adjusted(-3, -3, 3, 3);
            }
        }
        QStyleOptionFrame f;
        f.QStyleOption::operator=(o);
        f.rect = s->subControlRect(QStyle::CC_GroupBox, &o, QStyle::SC_GroupBoxFrame, this);
        const QRect l = LineaMarco(s, &f, this);
        z.linea = QRegion(l).subtracted(QRegion(l.adjusted(2, 2, -2, -2)));
        z.lineaSola = lugarTitulo.isEmpty() || !z.linea.intersects(lugarTitulo);
        zonas_ = std::move(z);
        return *zonas_;
    }

    unsigned generacion_ = 0;
    mutable Clave clave_;
    mutable std::array<std::optional<QRect>, 4> medidas_;
    mutable std::optional<Zonas> zonas_;
    mutable std::optional<QStaticText> titulo_;
    mutable QFont tituloFuente_;
};

class EstiloMarco : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement e, const QStyleOption* o, QPainter* p, const QWidget* w) const override {
        if (e != PE_FrameGroupBox) {
            QProxyStyle::drawPrimitive(e, o, p, w);
            return;
        }
        // The title above the line, as the application style places it.
        const QRect r = LineaMarco(proxy(), o, w);
        if (r.width() > 2 && r.height() > 2) {
            // Each side filled as the pen would draw it: the pen's stroke walks the whole outline
            // whatever part of it a repaint reaches. A side the repaint does not reach is left.
            const QRegion* zona = Marco::pintando == w ? Marco::repintado : nullptr;
            const auto lado = [p, zona](const QRect& r, const QColor& color) {
                const QTransform& t = p->worldTransform();
                if (!zona || t.type() > QTransform::TxTranslate || zona->intersects(t.mapRect(r))) p->fillRect(r, color);
            };
            const auto contorno = [&lado](const QRect& c, const QColor& color) {
                lado(QRect(c.left(), c.top(), c.width() + 1, 1), color);
                lado(QRect(c.left(), c.top() + c.height(), c.width() + 1, 1), color);
                lado(QRect(c.left(), c.top(), 1, c.height() + 1), color);
                lado(QRect(c.left() + c.width(), c.top(), 1, c.height() + 1), color);
            };
            contorno(r.adjusted(0, 0, -1, -1), o->palette.color(QPalette::Mid));
            contorno(r.adjusted(1, 1, 0, 0), o->palette.color(QPalette::Light));
            return;
        }
        p->save();
        p->setPen(o->palette.color(QPalette::Mid));
        p->drawRect(r.adjusted(0, 0, -1, -1));
        p->setPen(o->palette.color(QPalette::Light));
        p->drawRect(r.adjusted(1, 1, 0, 0));
        p->restore();
    }

    void drawItemText(QPainter* p, const QRect& r, int flags, const QPalette& pal, bool enabled, const QString& texto,
                      QPalette::ColorRole rol) const override {
        const int permitidas = Qt::TextShowMnemonic | Qt::TextHideMnemonic | Qt::AlignLeft | Qt::AlignTop;
        // A frame's title is the same text at every repaint: laid out once, not at each.
        const Marco* m = Marco::pintando;
        if (m && texto == m->title() && enabled && rol == QPalette::NoRole && !(flags & ~permitidas) && !texto.contains(u'&') &&
            !texto.contains(u'\n') && !texto.contains(u'\t')) {
            m->DibujarTitulo(p, r, texto);
            return;
        }
        QProxyStyle::drawItemText(p, r, flags, pal, enabled, texto, rol);
    }

    QRect subControlRect(ComplexControl cc, const QStyleOptionComplex* o, SubControl sc, const QWidget* w) const override {
        const auto* m = cc == CC_GroupBox ? dynamic_cast<const Marco*>(w) : nullptr;
        if (!m) return QProxyStyle::subControlRect(cc, o, sc, w);
        return m->Medida(o, sc, [&] { return QProxyStyle::subControlRect(cc, o, sc, w); });
    }
};

QStyle* Marco::Estilo() {
    // One for the process, over the application's style as it is when the first frame is made;
    // a widget's own style is not handed to its children.
    static QStyle* estilo = new EstiloMarco;
    return estilo;
}

} // namespace

QGroupBox* MarcoMostrador(const QString& titulo, QWidget* padre) {
    auto* g = new Marco(titulo, padre);
    g->setStyle(Marco::Estilo());
    return g;
}

} // namespace telvar::sales
