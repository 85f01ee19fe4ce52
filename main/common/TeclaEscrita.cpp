#include "TeclaEscrita.h"

#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>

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
    caja->setText(texto);
}

} // namespace telvar
