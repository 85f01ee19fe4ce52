#include "BarraEstado.h"

#include "VbError.h"

#include <QEvent>

namespace telvar {

BarraEstado::BarraEstado(int paneles, QWidget* parent) : QStatusBar(parent) {
    setObjectName(QStringLiteral("BarraEstado"));
    for (int i = 0; i < paneles; ++i) {
        auto* l = new QLabel(this);
        l->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
        if (i > 0) l->setMinimumWidth(120);
        l->installEventFilter(this);
        addWidget(l, i == 0 ? 1 : 0);
        paneles_ << l;
    }
}

QLabel* BarraEstado::panel(int n) const {
    if (n < 1 || n > paneles_.size()) throw VbError(35600, QStringLiteral("Index out of bounds"));
    return paneles_[n - 1];
}

void BarraEstado::TextoPanel(int n, const QString& texto) { panel(n)->setText(texto); }

QString BarraEstado::TextoPanel(int n) const { return panel(n)->text(); }

bool BarraEstado::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::MouseButtonDblClick) {
        const int n = int(paneles_.indexOf(qobject_cast<QLabel*>(o)));
        if (n >= 0) emit PanelDblClick(n + 1);
    }
    return QStatusBar::eventFilter(o, e);
}

} // namespace telvar
