/*
 * Keeps a status bar of numbered text panels and decides which window's text the first one
 * carries. Windows report their position through Posicion, which stores one entry per window, the
 * latest last. AlFrente brings back the newest entry belonging to the window that comes forward.
 * An entry lasts until its widget is destroyed, and the owner of panel 1 tells a stored position
 * from plain text.
 */
#include "BarraEstado.h"

#include "VbError.h"

#include <QEvent>
#include <QMdiSubWindow>
#include <algorithm>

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

void BarraEstado::TextoPanel(int n, const QString& texto) {
    panel(n)->setText(texto);
    // Plain text has no owner, so AlFrente does not clear it when the new window has nothing
    // stored.
    if (n == 1) duenoPanel1_ = nullptr;
}

void BarraEstado::Posicion(QWidget* fuente, const QString& texto) {
    // A window behind the front one has its position stored but not shown.
    if (!DeOtraVentanaMdi(fuente)) {
        panel(1)->setText(texto);
        duenoPanel1_ = fuente;
    }
    const auto i = std::find_if(posiciones_.begin(), posiciones_.end(), [fuente](const PosicionGuardada& p) { return p.fuente == fuente; });
    if (i != posiciones_.end()) {
        posiciones_.erase(i);
    } else {
        // Connected on the first entry only; later calls replace the entry, and a second
        // connection would repeat the clean-up.
        connect(fuente, &QObject::destroyed, this, [this, fuente] {
            posiciones_.removeIf([fuente](const PosicionGuardada& p) { return p.fuente == fuente; });
            // A closed window's record is no longer anywhere to be seen; when a dialog goes, the
            // window still in front shows its own again.
            if (duenoPanel1_ != fuente) return;
            if (!frente_ || frente_ == fuente || !MostrarGuardada(frente_)) {
                paneles_[0]->clear();
                duenoPanel1_ = nullptr;
            }
        });
    }
    posiciones_.append({fuente, texto});
}

void BarraEstado::AlFrente(QWidget* ventana) {
    // The same window again (back from a dialog of its own) keeps whatever it wrote meanwhile.
    if (!ventana || ventana == frente_) return;
    frente_ = ventana;
    if (MostrarGuardada(ventana)) return;
    if (duenoPanel1_) {
        paneles_[0]->clear();
        duenoPanel1_ = nullptr;
    }
}

bool BarraEstado::MostrarGuardada(const QWidget* ventana) {
    for (auto i = posiciones_.crbegin(); i != posiciones_.crend(); ++i) {
        if (i->fuente == ventana || ventana->isAncestorOf(i->fuente)) {
            paneles_[0]->setText(i->texto);
            duenoPanel1_ = i->fuente;
            return true;
        }
    }
    return false;
}

bool BarraEstado::DeOtraVentanaMdi(const QWidget* fuente) const {
    if (!frente_) return false;
    // Climbs the parents: meeting frente_ first means the source is part of it, while meeting
    // another MDI child first means it lies behind.
    for (const QWidget* w = fuente; w; w = w->parentWidget()) {
        if (w == frente_) return false;
        if (qobject_cast<const QMdiSubWindow*>(w)) return true;
        // A dialog is a window of its own, in front of whichever child window opened it.
        if (w->isWindow()) return false;
    }
    return false;
}

QString BarraEstado::TextoPanel(int n) const { return panel(n)->text(); }

bool BarraEstado::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::MouseButtonDblClick) {
        // indexOf gives -1 for anything but a panel; the signal counts from 1, as panel() does.
        const int n = int(paneles_.indexOf(qobject_cast<QLabel*>(o)));
        if (n >= 0) emit PanelDblClick(n + 1);
    }
    return QStatusBar::eventFilter(o, e);
}

} // namespace telvar
