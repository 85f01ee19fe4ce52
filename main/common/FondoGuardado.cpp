#include "FondoGuardado.h"

#include <QBackingStore>
#include <QEvent>
#include <QFont>
#include <QGroupBox>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QVarLengthArray>
#include <QWidget>

#include <array>
#include <cstring>
#include <optional>

namespace telvar {

namespace {

// One of the widgets under it, with all it paints by: where it is in the window, its palette
// in the colour group it paints with, its style and, for a frame, its title and look.
struct Nivel {
    QWidget* w = nullptr;
    const QGroupBox* marco = nullptr;
    QRect lugar;
    qint64 paleta = 0;
    int grupo = 0;
    const QStyle* estilo = nullptr;
    QString titulo;
    std::optional<QFont> fuente;
    int aspecto = 0;
    bool operator==(const Nivel&) const = default;
};

struct Clave {
    QVarLengthArray<Nivel, 8> niveles;  // from its parent up to the window
    QRect lugar;                        // its own, in the window
    int formato = 0;
    bool guardable = false;
    bool operator==(const Clave& o) const {
        return lugar == o.lugar && formato == o.formato && guardable == o.guardable && niveles == o.niveles;
    }
};

// An inactive window paints as an active one when its palette has the same colours for both
// (the answer kept for the last palettes asked: the same few at every repaint).
int Grupo(const QPalette& p) {
    const QPalette::ColorGroup g = p.currentColorGroup();
    if (g != QPalette::Inactive) return int(g);
    static std::array<std::pair<qint64, bool>, 4> iguales{};  // widgets live on the main thread alone
    static size_t siguiente = 0;
    const qint64 k = p.cacheKey();
    for (const auto& [clave, igual] : iguales)
        if (clave == k && k != 0) return igual ? int(QPalette::Active) : int(g);
    const bool igual = p.isEqual(QPalette::Active, QPalette::Inactive);
    iguales[siguiente++ % iguales.size()] = {k, igual};
    return igual ? int(QPalette::Active) : int(g);
}

// The window's pixels a painter begun on `w` now would paint into, and where `w` is in them,
// when it would paint straight into them at whole pixels in `formato`; null otherwise.
QImage* Pixeles(QWidget* w, int formato, QPoint& origen) {
    // QWidget's own answer, which it keeps to itself and its subclasses.
    struct Acceso : QWidget {
        using QWidget::redirected;
    };
    QPoint desp;
    QPaintDevice* d = (w->*&Acceso::redirected)(&desp);
    if (!d || d->devType() != QInternal::Image) return nullptr;
    auto* img = static_cast<QImage*>(d);
    if (int(img->format()) != formato || img->devicePixelRatio() != 1.0 || img->depth() != 32) return nullptr;
    origen = -desp;
    return img;
}

// The rows of `zona` (in `w`'s coordinates) copied between `w`'s place in the window's pixels
// and `img`, its size: the copy a painter makes of it, without one.
void Copiar(QImage& ventana, const QPoint& origen, QImage& img, const QRegion& zona, bool haciaVentana) {
    const QRect dentro = img.rect() & ventana.rect().translated(-origen);
    const qsizetype paso = ventana.bytesPerLine();
    uchar* bits = haciaVentana ? ventana.bits() : nullptr;
    for (const QRect& r0 : zona) {
        const QRect r = r0 & dentro;
        for (int y = r.top(); y <= r.bottom() && !r.isEmpty(); ++y) {
            const qsizetype enVentana = (y + origen.y()) * paso + (r.left() + origen.x()) * 4;
            if (haciaVentana) std::memcpy(bits + enVentana, img.constScanLine(y) + r.left() * 4, size_t(r.width()) * 4);
            else std::memcpy(img.scanLine(y) + r.left() * 4, ventana.constBits() + enVentana, size_t(r.width()) * 4);
        }
    }
}

// What tells that what is under it may have changed, when it happens to one of the widgets under
// it or beside them: a change of theirs Qt repaints without repainting an opaque widget over them.
// (A child's size hint asking its parent's layout again is no change of the parent.)
bool Cambio(QEvent::Type t) {
    switch (t) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ZOrderChange:
    case QEvent::ParentChange:
    case QEvent::PaletteChange:
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::EnabledChange:
    case QEvent::ActivationChange:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::LayoutDirectionChange:
    case QEvent::ScreenChangeInternal:
    case QEvent::ApplicationPaletteChange:
    case QEvent::ApplicationFontChange:
        return true;
    default:
        return false;
    }
}

class Fondo : public QObject {
public:
    explicit Fondo(QWidget* w) : QObject(w), w_(w) { w->installEventFilter(this); }

    ~Fondo() override {
        for (const QPointer<QObject>& o : vigilados_)
            if (o) o->removeEventFilter(this);
    }

    static Fondo* De(QWidget* w) {
        for (QObject* o : w->children())
            if (auto* f = dynamic_cast<Fondo*>(o)) return f;
        return nullptr;
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        const QEvent::Type t = e->type();
        if (o == w_) {
            if (t == QEvent::Paint) Pintar(static_cast<QPaintEvent*>(e)->region());
            // Moved, its old pixels are copied to its new place, where its ground is another.
            else if (t == QEvent::Move || t == QEvent::Resize || t == QEvent::ParentChange || t == QEvent::Show) sucio_ = true;
        } else if (t == QEvent::UpdateRequest) {
            // Before the window repaints what changed: a change under it repaints it too.
            // A frame's title is set without a word to anyone.
            if (!sucio_ && o == w_->window() && w_->testAttribute(Qt::WA_OpaquePaintEvent))
                for (const Nivel& n : actual_.niveles)
                    if (n.marco && n.marco->title() != n.titulo) sucio_ = true;
            if (sucio_ && o == w_->window() && w_->testAttribute(Qt::WA_OpaquePaintEvent)) {
                Leer();
                if (!actual_.guardable || !(actual_ == guardadas_[0].first)) {
                    // Painted over them again in this repaint, it takes its new ground there.
                    const bool otra = !(actual_ == guardadas_[1].first) || guardadas_[1].second.isNull();
                    if (otra) w_->setAttribute(Qt::WA_OpaquePaintEvent, false);
                    w_->update();
                }
            }
        } else if (Cambio(t)) {
            sucio_ = true;
        } else if ((t == QEvent::ChildAdded || t == QEvent::ChildRemoved) && static_cast<QChildEvent*>(e)->child()->isWidgetType()) {
            sucio_ = true;
        }
        return false;
    }

private:
    void Pintar(const QRegion& zona) {
        if (sucio_ || actual_.niveles.isEmpty()) Leer();
        const Clave& c = actual_;
        const bool opaca = w_->testAttribute(Qt::WA_OpaquePaintEvent);
        QPoint origen;
        QImage* ventana = c.niveles.isEmpty() ? nullptr : Pixeles(w_, c.formato, origen);
        if (opaca && !c.niveles.isEmpty()) {
            // Nothing was painted under it in this pass: its place is laid down first. A change
            // the window's repaint did not see beforehand (a grab just after it) is painted
            // from the ones under it here.
            QImage fresca;
            if (!c.guardable) {
                fresca = Componer(c);
            } else if (!(guardadas_[0].first == c)) {
                // The last two grounds: a window that goes inactive and back, when the
                // palette tells the two apart, finds both.
                std::swap(guardadas_[0], guardadas_[1]);
                if (!(guardadas_[0].first == c) || guardadas_[0].second.isNull()) guardadas_[0] = {c, Componer(c)};
            }
            QImage& img = c.guardable ? guardadas_[0].second : fresca;
            if (ventana && ventana->isDetached()) {
                Copiar(*ventana, origen, img, zona, true);
            } else {
                QPainter p(w_);
                p.drawImage(QPoint(0, 0), img);
            }
        } else if (c.guardable && ventana) {
            // Painted over the ones under it: what they painted in its place, taken before its
            // own painting, is its ground from the next pass on.
            QRect visible = QRect(QPoint(0, 0), w_->size());
            for (const Nivel& n : c.niveles) visible &= n.lugar.translated(-c.lugar.topLeft());
            if (!visible.isEmpty() && QRegion(visible).subtracted(zona).isEmpty()) {
                QImage img(w_->size(), QImage::Format(c.formato));
                img.fill(Qt::transparent);
                Copiar(*ventana, origen, img, QRegion(visible), false);
                if (!(guardadas_[0].first == c)) std::swap(guardadas_[0], guardadas_[1]);
                guardadas_[0] = {c, std::move(img)};
                w_->setAttribute(Qt::WA_OpaquePaintEvent, true);
            }
        }
        if (opaca && !c.guardable) w_->setAttribute(Qt::WA_OpaquePaintEvent, false);
        if (!c.guardable) guardadas_ = {};
    }

    // The state now of the widgets under it, watched from now on with those beside them.
    void Leer() {
        actual_ = Clave{};
        actual_.guardable = Leer(actual_);
        sucio_ = false;
        QVarLengthArray<QPointer<QObject>, 32> ahora;
        for (const Nivel& n : actual_.niveles) {
            ahora.append(n.w);
            for (QObject* o : n.w->children())
                if (o->isWidgetType() && o != w_) ahora.append(o);
        }
        for (const QPointer<QObject>& o : vigilados_)
            if (o && !ahora.contains(o)) o->removeEventFilter(this);
        for (const QPointer<QObject>& o : ahora)
            if (!vigilados_.contains(o)) o->installEventFilter(this);
        vigilados_ = ahora;
    }

    // The widgets under it and their state; false when their painting cannot be kept.
    bool Leer(Clave& c) const {
        if (w_->isWindow()) return false;
        for (QWidget* a = w_->parentWidget(); a; a = a->isWindow() ? nullptr : a->parentWidget()) {
            Nivel n;
            n.w = a;
            c.niveles.append(std::move(n));
        }
        QWidget* ventana = c.niveles.back().w;
        bool guardable = w_->devicePixelRatioF() == 1.0 && !ventana->testAttribute(Qt::WA_TranslucentBackground) &&
                         !ventana->testAttribute(Qt::WA_NoSystemBackground);
        QPoint origen;
        for (qsizetype i = c.niveles.size() - 1; i >= 0; --i) {
            QWidget* a = c.niveles[i].w;
            if (i < c.niveles.size() - 1) origen += a->pos();
            c.niveles[i].lugar = QRect(origen, a->size());
        }
        c.lugar = QRect(origen + w_->pos(), w_->size());
        c.formato = int(Formato());
        for (qsizetype i = 0; i < c.niveles.size() && guardable; ++i) {
            Nivel& n = c.niveles[i];
            const QWidget* a = n.w;
            const QPalette& pal = a->palette();
            n.paleta = pal.cacheKey();
            n.grupo = Grupo(pal);
            n.estilo = a->style();
            n.aspecto = int(a->autoFillBackground()) | int(a->backgroundRole()) << 1;
            if (a->testAttribute(Qt::WA_StyledBackground)) guardable = false;
            if (a->isWindow() || a->autoFillBackground()) {
                const QBrush& b = pal.brush(a->isWindow() ? QPalette::Window : a->backgroundRole());
                if (b.style() != Qt::SolidPattern || !b.isOpaque()) guardable = false;
            }
            if (const auto* g = qobject_cast<const QGroupBox*>(a)) {
                n.marco = g;
                n.titulo = g->title();
                n.fuente = g->font();
                n.aspecto |= int(g->alignment()) << 8 | int(g->isFlat()) << 24;
                if (g->isCheckable()) guardable = false;
            } else if (!a->isWindow() && a->metaObject() != &QWidget::staticMetaObject) {
                guardable = false;
            }
            // A widget under it that reaches its place paints there as it will.
            const QObject* hijo = i > 0 ? static_cast<const QObject*>(c.niveles[i - 1].w) : w_;
            const QRect enA = c.lugar.translated(-n.lugar.topLeft());
            for (const QObject* o : a->children()) {
                if (o == hijo) break;
                if (!o->isWidgetType()) continue;
                const auto* s = static_cast<const QWidget*>(o);
                if (!s->isWindow() && s->isVisible() && s->geometry().intersects(enA)) guardable = false;
            }
        }
        return guardable;
    }

    // What the ones under it paint in its place: from the window down, each one's own
    // painting there, then its children under the way down that reach it, with theirs.
    QImage Componer(const Clave& c) const {
        const qreal ppp = w_->devicePixelRatioF();
        QImage img((QSizeF(w_->size()) * ppp).toSize(), QImage::Format(c.formato));
        img.setDevicePixelRatio(ppp);
        img.fill(Qt::transparent);
        QPainter p(&img);
        for (qsizetype i = c.niveles.size() - 1; i >= 0; --i) {
            QWidget* a = c.niveles[i].w;
            const QObject* hijo = i > 0 ? static_cast<const QObject*>(c.niveles[i - 1].w) : w_;
            const QRect enA = c.lugar.translated(-c.niveles[i].lugar.topLeft());
            const QRect r = enA & a->rect();
            if (r.isEmpty()) continue;
            a->render(&p, r.topLeft() - enA.topLeft(), QRegion(r), a->isWindow() ? QWidget::DrawWindowBackground : QWidget::RenderFlags());
            for (QObject* o : a->children()) {
                if (o == hijo) break;
                if (!o->isWidgetType()) continue;
                auto* s = static_cast<QWidget*>(o);
                const QRect rs = r & s->geometry();
                if (s->isWindow() || !s->isVisible() || rs.isEmpty()) continue;
                s->render(&p, rs.topLeft() - enA.topLeft(), QRegion(rs.translated(-s->pos())), QWidget::DrawChildren);
            }
        }
        return img;
    }

    // The window's pixels, so that the picture laid down is copied as it is.
    QImage::Format Formato() const {
        if (QBackingStore* b = w_->window()->backingStore())
            if (QPaintDevice* d = b->paintDevice(); d && d->devType() == QInternal::Image) return static_cast<QImage*>(d)->format();
        return QImage::Format_ARGB32_Premultiplied;
    }

    QWidget* w_;
    Clave actual_;       // the state now, as last read
    bool sucio_ = true;  // something under it or beside may have changed since
    QVarLengthArray<QPointer<QObject>, 32> vigilados_;
    // The grounds kept, the one on screen first.
    std::array<std::pair<Clave, QImage>, 2> guardadas_;
};

} // namespace

void FondoGuardado(QWidget* w) {
    // A widget opaque of its own covers its place already.
    if (!w->testAttribute(Qt::WA_OpaquePaintEvent) && !Fondo::De(w)) new Fondo(w);
}

} // namespace telvar
