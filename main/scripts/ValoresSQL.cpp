#include "ValoresSQL.h"

#include <QRegularExpression>

#include "SqlText.h"
#include "VbConvert.h"

namespace telvar::scripts {

QString LiteralTexto(const QString& texto) { return ado::sqlLiteral(texto); }

std::optional<QString> NumeroNormalizado(const QString& texto) {
    QString t = texto.trimmed();
    static const QRegularExpression permitido(QStringLiteral("^[-+]?[0-9.,]*[0-9][0-9.,]*$"));
    if (!permitido.match(t).hasMatch()) return std::nullopt;
    const bool negativo = t.startsWith(u'-');
    if (t.startsWith(u'-') || t.startsWith(u'+')) t.remove(0, 1);
    const int sep = std::max(t.lastIndexOf(u'.'), t.lastIndexOf(u','));
    QString r;
    for (int i = 0; i < t.size(); ++i) {
        if (t[i].isDigit()) r += t[i];
        else if (i == sep) r += u'.';
    }
    if (r.startsWith(u'.')) r.prepend(u'0');
    if (r.endsWith(u'.')) r.chop(1);
    if (negativo) r.prepend(u'-');
    return r;
}

std::optional<double> LeerNumero(const Variant& v) {
    if (v.isNull() || v.isEmpty()) return std::nullopt;
    if (v.type() == VarType::Boolean) return v.boolValue() ? -1.0 : 0.0;
    if (v.isNumber() && !v.isDate()) return v.cDbl();
    if (!v.isString()) return std::nullopt;
    const auto n = NumeroNormalizado(v.stringValue());
    if (!n) return std::nullopt;
    bool ok = false;
    const double d = n->toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

std::optional<double> LeerFecha(const Variant& v) {
    if (v.isDate()) return v.dateValue();
    if (v.isString()) return VbConvert::parseDate(v.stringValue().trimmed());
    return std::nullopt;
}

}  // namespace telvar::scripts
