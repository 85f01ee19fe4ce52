#include "Question.h"

namespace telvar {

QList<int> Question::answersOf(int style) {
    switch (style & 7) {
    case vbOKCancel: return {vbOK, vbCancel};
    case vbAbortRetryIgnore: return {vbAbort, vbRetry, vbIgnore};
    case vbYesNoCancel: return {vbYes, vbNo, vbCancel};
    case vbYesNo: return {vbYes, vbNo};
    case vbRetryCancel: return {vbRetry, vbCancel};
    default: return {vbOK};
    }
}

QString Question::captionOf(int answer) {
    switch (answer) {
    case vbOK: return QStringLiteral("Aceptar");
    case vbCancel: return QStringLiteral("Cancelar");
    case vbAbort: return QStringLiteral("Anular");
    case vbRetry: return QStringLiteral("Reintentar");
    case vbIgnore: return QStringLiteral("Omitir");
    case vbYes: return QStringLiteral("Sí");
    case vbNo: return QStringLiteral("No");
    default: return QString();
    }
}

QStringList Question::splitButtons(const QString& buttonsText) {
    QStringList parts;
    if (buttonsText.isEmpty()) return parts;
    QString rest = buttonsText;
    while (parts.size() < 6) {
        const qsizetype at = rest.indexOf(u';');
        if (at < 0) break;
        parts << rest.left(at);
        rest = rest.mid(at + 1);
    }
    parts << rest;
    const qsizetype empty = parts.indexOf(QString());
    if (empty >= 0) parts = parts.mid(0, empty);
    return parts;
}

bool Question::accepts(int code) const {
    switch (kind) {
    case Kind::Message: return answersOf(style).contains(code);
    case Kind::Buttons: return (code >= 0 && code < labels.size()) || code == cancelIndex;
    case Kind::Pick: return code >= -1 && code < rows.size();
    default: return true;
    }
}

QString Question::kindName(Kind kind) {
    switch (kind) {
    case Kind::Message: return QStringLiteral("message box");
    case Kind::Buttons: return QStringLiteral("button box");
    case Kind::Input: return QStringLiteral("input box");
    case Kind::OpenFile: return QStringLiteral("open-file dialog");
    case Kind::SaveFile: return QStringLiteral("save-file dialog");
    case Kind::Folder: return QStringLiteral("folder dialog");
    case Kind::Colour: return QStringLiteral("colour dialog");
    case Kind::Printer: return QStringLiteral("printer dialog");
    case Kind::Pick: return QStringLiteral("pick list");
    }
    return QString();
}

QString Question::describe() const {
    QString d = kindName(kind) + QStringLiteral(" \"") + title + QStringLiteral("\": \"") + text + u'"';
    if (kind == Kind::Message) d += QStringLiteral(" (style %1)").arg(style);
    if (kind == Kind::Buttons) d += QStringLiteral(" [") + labels.join(u'|') + u']';
    return d;
}

}  // namespace telvar
