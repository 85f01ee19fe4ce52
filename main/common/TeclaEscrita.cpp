#include "TeclaEscrita.h"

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

} // namespace

bool EscribirTecla(QLineEdit* caja, QEvent* e, bool mayusculas) {
    if (!caja || (e->type() != QEvent::KeyPress && e->type() != QEvent::ShortcutOverride)) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    const QString t = Caracter(caja, k);
    if (t.isEmpty()) return false;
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
