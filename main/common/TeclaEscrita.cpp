#include "TeclaEscrita.h"

#include <QCoreApplication>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMovie>
#include <QPaintEvent>
#include <QPicture>
#include <QPixmap>
#include <QPointer>
#include <QScopeGuard>
#include <utility>
#include <vector>

namespace telvar {

namespace {

// The character a key types, or empty when the box's own handling must see it.
QString Caracter(const QLineEdit* caja, const QKeyEvent* k) {
    if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return {};
    // The box's shortcut check takes keys below Escape only; the others it leaves to the window.
    if (k->key() >= Qt::Key_Escape || k->key() == 0) return {};
    const QString t = k->text();
    if (t.size() != 1 || !t[0].isPrint()) return {};
    if (caja->isReadOnly() || caja->echoMode() != QLineEdit::Normal || caja->completer() || !caja->inputMask().isEmpty()) return {};
    return t;
}

// The box's shortcut check of a key it does not type (Enter, a function key, a modifier alone)
// finds no standard shortcut after matching all of them; its answer depends on the key, its
// modifiers and the box's mode alone, so a plain box is asked once for each and told the same
// answer afterwards.
bool ComoLaCaja(QLineEdit* caja, QKeyEvent* k) {
    if (caja->metaObject() != &QLineEdit::staticMetaObject || caja->completer()) return false;
    static QHash<quint64, bool> respuestas;  // widgets live on the main thread alone
    const quint64 clave = quint64(quint32(k->key())) << 32 | quint64(quint32(k->modifiers()) >> 24) << 8 |
                          quint64(caja->echoMode()) << 1 | quint64(caja->isReadOnly());
    auto it = respuestas.constFind(clave);
    if (it == respuestas.constEnd()) {
        QKeyEvent copia(QEvent::ShortcutOverride, k->key(), k->modifiers(), k->nativeScanCode(), k->nativeVirtualKey(),
                        k->nativeModifiers(), k->text(), k->isAutoRepeat(), k->count());
        copia.ignore();
        static_cast<QObject*>(caja)->event(&copia);
        it = respuestas.insert(clave, copia.isAccepted());
    }
    // The box only ever accepts: a key it leaves goes on to its parents as it came.
    if (*it) k->accept();
    return true;
}

class Pintado;

// One check a pass for every box and label a text was put in since: each posted event wakes the
// event loop with a syscall, and a step sets a dozen of them. Made with the application (its
// child), on the interface thread.
class Revision : public QObject {
public:
    static Revision& La() {
        if (!Una()) Una() = new Revision(QCoreApplication::instance());
        return *Una();
    }
    static QPointer<Revision>& Una() {
        static QPointer<Revision> una;
        return una;
    }

    // `p` waits for the check, and its window's repaint behind it.
    void Anotar(Pintado* p, QWidget* ventana) {
        if (!enviada_) {
            enviada_ = true;
            QCoreApplication::postEvent(this, new QEvent(QEvent::User));
        }
        pendientes_.push_back(p);
        // As a repaint asked now would have it (Qt keeps one for each window: the window's own
        // is not doubled, nor does it wake the loop again), so the check's repaints are done in
        // the same pass of the events.
        QCoreApplication::postEvent(ventana, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
    }
    void Quitar(Pintado* p) { std::erase(pendientes_, p); }

protected:
    void customEvent(QEvent*) override;

private:
    using QObject::QObject;
    std::vector<Pintado*> pendientes_;
    bool enviada_ = false;
};

// What a box or a label showed at its last painting whole, kept beside it (its child). A text
// put in asks no repaint then; when the events waiting are handled (before the window's own
// repaint, which waits behind them) the widget is repainted only if it shows other than what is
// on screen. A painting of part of it with another state leaves the screen mixed, and one while
// texts wait for their check may not be the screen's: the check repaints it whole.
class Pintado : public QObject {
public:
    explicit Pintado(QWidget* w) : QObject(w), w_(w) { w->installEventFilter(this); }
    ~Pintado() override {
        if (pendiente_ && Revision::Una()) Revision::Una()->Quitar(this);
    }

    static Pintado* De(QWidget* w) {
        for (QObject* o : w->children())
            if (auto* p = dynamic_cast<Pintado*>(o)) return p;
        return nullptr;
    }

    // `poner` sets the text; the widget's own repaint requests during it are dropped.
    template <class F>
    void Poner(const F& poner) {
        if (!pendiente_) {
            pendiente_ = true;
            Revision::La().Anotar(this, w_->window());
        }
        const bool sinRepintar = w_->testAttribute(Qt::WA_UpdatesDisabled);
        w_->setAttribute(Qt::WA_UpdatesDisabled, true);
        const auto volver = qScopeGuard([&] { w_->setAttribute(Qt::WA_UpdatesDisabled, sinRepintar); });
        poner();
    }

    void Revisar() {
        pendiente_ = false;
        if (!entero_ || !(Ahora() == pintado_)) w_->update();
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::Paint) return false;
        Estado ahora = Ahora();
        // Texts put in and not checked yet: this painting may be none of the screen's (a grab
        // renders the widget elsewhere), so it only tells when the widget shows other.
        if (pendiente_) {
            if (!(ahora == pintado_)) entero_ = false;
            return false;
        }
        const QRegion& r = static_cast<QPaintEvent*>(e)->region();
        const QRect todo = w_->rect();
        if ((r.rectCount() == 1 && r.boundingRect().contains(todo)) || QRegion(todo).subtracted(r).isEmpty()) {
            pintado_ = std::move(ahora);
            entero_ = true;
        } else if (!(ahora == pintado_)) {
            entero_ = false;
        }
        return false;
    }

private:
    // All a text set changes of what the widget paints.
    struct Estado {
        QString texto;
        int cursor = -1, inicio = -1, largo = 0;
        bool operator==(const Estado&) const = default;
    };
    Estado Ahora() const {
        if (const auto* c = qobject_cast<const QLineEdit*>(w_))
            return {c->displayText(), c->cursorPosition(), c->selectionStart(), c->selectionLength()};
        return {static_cast<const QLabel*>(w_)->text()};
    }

    QWidget* w_;
    Estado pintado_;
    bool entero_ = false;  // nothing painted whole since it is kept: the first check repaints
    bool pendiente_ = false;
};

void Revision::customEvent(QEvent*) {
    enviada_ = false;
    // Taken out first: a widget's repaint request cannot put texts in, but a later pass may.
    const std::vector<Pintado*> ahora = std::exchange(pendientes_, {});
    for (Pintado* p : ahora) p->Revisar();
}

} // namespace

bool EscribirTecla(QLineEdit* caja, QEvent* e, bool mayusculas) {
    if (!caja || (e->type() != QEvent::KeyPress && e->type() != QEvent::ShortcutOverride)) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    const QString t = Caracter(caja, k);
    if (t.isEmpty()) return e->type() == QEvent::ShortcutOverride && k->key() >= Qt::Key_Escape && ComoLaCaja(caja, k);
    if (e->type() == QEvent::ShortcutOverride) {
        // As the box decides: with another modifier (AltGr's among them) a window shortcut may take it.
        const Qt::KeyboardModifiers m = k->modifiers();
        if (m != Qt::NoModifier && m != Qt::ShiftModifier && m != Qt::KeypadModifier) return false;
        k->accept();
        return true;
    }
    caja->insert(mayusculas ? t.toUpper() : t);
    k->accept();
    return true;
}

void PonerTexto(QLineEdit* caja, const QString& texto) {
    if (caja->text() == texto && caja->cursorPosition() == texto.size() && !caja->hasSelectedText() && !caja->isModified() &&
        !caja->isUndoAvailable() && !caja->isRedoAvailable())
        return;
    if (Pintado* p = Pintado::De(caja)) p->Poner([&] { caja->setText(texto); });
    else caja->setText(texto);
}

void PonerTexto(QLabel* etiqueta, const QString& texto) {
    if (etiqueta->text() == texto) return;
    // What the kept state does not hold: a picture a text set clears, a selection it drops.
    Pintado* p = Pintado::De(etiqueta);
    if (p && etiqueta->text().isEmpty() && (etiqueta->movie() || !etiqueta->pixmap().isNull() || !etiqueta->picture().isNull()))
        p = nullptr;
    if (p && (etiqueta->textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable)))
        p = nullptr;
    if (p) p->Poner([&] { etiqueta->setText(texto); });
    else etiqueta->setText(texto);
}

// Made with the widget: an event filter put on a widget while one of its events goes through its
// filters would hand that event to the next filter twice.
void VistaGuardada(QLineEdit* caja) {
    if (!Pintado::De(caja)) new Pintado(caja);
}

void VistaGuardada(QLabel* etiqueta) {
    if (!Pintado::De(etiqueta)) new Pintado(etiqueta);
}

} // namespace telvar
