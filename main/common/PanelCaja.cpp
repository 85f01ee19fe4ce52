#include "PanelCaja.h"

#include <QImage>
#include <QLineEdit>
#include <QPaintEngine>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>

#include <map>
#include <tuple>

namespace telvar {

namespace {

class EstiloPanel : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement e, const QStyleOption* o, QPainter* p, const QWidget* w) const override {
        const auto* f = e == PE_PanelLineEdit ? qstyleoption_cast<const QStyleOptionFrame*>(o) : nullptr;
        if (!f || !SinEstado() || !Guardable(*f, p)) {
            QProxyStyle::drawPrimitive(e, o, p, w);
            return;
        }
        const Clave clave{f->rect.width(), f->rect.height(), int(f->state), f->lineWidth, f->midLineWidth, int(f->features),
                          int(f->frameShape), int(f->direction), f->palette.cacheKey()};
        auto it = panel_.find(clave);
        if (it == panel_.end()) {
            // A few sizes and states a box: a palette or size that changes often does not pile up.
            if (panel_.size() >= 64) panel_.clear();
            QImage img(f->rect.size(), QImage::Format_ARGB32_Premultiplied);
            img.fill(Qt::transparent);
            QStyleOptionFrame c = *f;
            c.rect.moveTopLeft(QPoint(0, 0));
            {
                QPainter q(&img);
                QProxyStyle::drawPrimitive(e, &c, &q, w);
            }
            it = panel_.emplace(clave, std::move(img)).first;
        }
        p->drawImage(f->rect.topLeft(), it->second);
    }

private:
    // Styles whose box panel is all in the option: another may animate it by the widget's own state.
    bool SinEstado() const {
        if (sinEstado_ < 0) {
            const QString n = baseStyle()->name().toLower();
            sinEstado_ = n == u"fusion" || n == u"windows";
        }
        return sinEstado_ > 0;
    }

    // The picture laid over the ground gives what the style paints on it where each pixel outside
    // the box's opaque background takes one stroke at most (in a box lower or narrower than its
    // corners the outline folds on itself), over a solid background, at whole pixels and full
    // opacity; anything else is painted as the style does.
    static bool Guardable(const QStyleOptionFrame& f, const QPainter* p) {
        if (f.rect.width() < 8 || f.rect.height() < 8 || f.palette.brush(QPalette::Base).style() != Qt::SolidPattern) return false;
        if (p->compositionMode() != QPainter::CompositionMode_SourceOver || p->opacity() != 1.0) return false;
        const QTransform& t = p->worldTransform();
        if (t.type() > QTransform::TxTranslate || t.dx() != qRound(t.dx()) || t.dy() != qRound(t.dy())) return false;
        const QPaintDevice* d = p->device();
        return d && d->devicePixelRatioF() == 1.0 && p->paintEngine() && p->paintEngine()->type() == QPaintEngine::Raster;
    }

    using Clave = std::tuple<int, int, int, int, int, int, int, int, qint64>;
    mutable std::map<Clave, QImage> panel_;
    mutable int sinEstado_ = -1;
};

QStyle* Estilo() {
    // One for the process, over the application's style as it is when the first box takes it.
    static QStyle* estilo = new EstiloPanel;
    return estilo;
}

} // namespace

void PanelGuardado(QLineEdit* caja) { caja->setStyle(Estilo()); }

} // namespace telvar
