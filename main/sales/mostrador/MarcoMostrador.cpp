#include "MarcoMostrador.h"

#include <QGroupBox>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>

#include <algorithm>

namespace telvar::sales {

namespace {

constexpr int kMargenSuperior = 3;

class EstiloMarco : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement e, const QStyleOption* o, QPainter* p, const QWidget* w) const override {
        if (e != PE_FrameGroupBox) {
            QProxyStyle::drawPrimitive(e, o, p, w);
            return;
        }
        // The title above the line, as the application style places it.
        const auto* g = qobject_cast<const QGroupBox*>(w);
        const int arriba = g && !g->isCheckable() && g->title().isEmpty()
                               ? kMargenSuperior
                               : std::max(proxy()->pixelMetric(PM_ExclusiveIndicatorHeight, o, w), o->fontMetrics.height()) + kMargenSuperior;
        const QRect r = o->rect.adjusted(0, arriba, -1, -1);
        p->save();
        p->setPen(o->palette.color(QPalette::Mid));
        p->drawRect(r.adjusted(0, 0, -1, -1));
        p->setPen(o->palette.color(QPalette::Light));
        p->drawRect(r.adjusted(1, 1, 0, 0));
        p->restore();
    }
};

QStyle* Estilo() {
    // One for the process, over the application's style as it is when the first frame is made;
    // a widget's own style is not handed to its children.
    static QStyle* estilo = new EstiloMarco;
    return estilo;
}

} // namespace

QGroupBox* MarcoMostrador(const QString& titulo, QWidget* padre) {
    auto* g = new QGroupBox(titulo, padre);
    g->setStyle(Estilo());
    return g;
}

} // namespace telvar::sales
