#include "mApp.h"

#include <QRegularExpression>

#include "CriteriaText.h"
#include "Decimal.h"
#include "SqlText.h"
#include "VbConvert.h"
#include "VbDate.h"
#include "VbError.h"

namespace telvar::appdef {

std::optional<QString> NumeroSQL(const QString& texto) {
    const QString t = texto.trimmed();
    if (t.isEmpty()) return QStringLiteral("0");
    const auto n = VbConvert::normalizeNumber(t);
    if (!n) return std::nullopt;
    if (const auto d = Decimal::parse(*n)) return d->toString();
    return *n;
}

QString NormalizarDecimal(const QString& texto) {
    if (const auto n = NumeroSQL(texto)) return *n;
    return texto.trimmed();
}

QString ValorDelimitado(const QString& valor, const QString& sep) {
    if (sep.isEmpty()) {
        static const QRegularExpression numero(QStringLiteral("^-?(\\d+\\.?\\d*|\\.\\d+)$"));
        const QString u = valor.toUpper();
        if (numero.match(valor).hasMatch() || u == u"NULL" || u == u"TRUE" || u == u"FALSE") return valor;
        throw VbError(13, QStringLiteral("Type mismatch: '%1' no es un valor SQL").arg(valor));
    }
    // Text between single quotes goes through the data layer's one quoting function.
    if (sep == u"'") return ado::sqlLiteral(valor, ado::SqlQuote::Doubled);
    QString out;
    out.reserve(valor.size() + 2 * sep.size());
    out += sep;
    for (QChar c : valor) {
        if (c == u'\\') out += QStringLiteral("\\\\");
        else if (sep.contains(c)) out += QString(2, c);
        else out += c;
    }
    out += sep;
    return out;
}

QString TextoValor(const Variant& v) {
    if (v.isNull()) throw VbError(94, QStringLiteral("Invalid use of Null"));
    return v.toText();
}

QString FechaISO(const Variant& v) {
    if (v.isNull()) throw VbError(94, QStringLiteral("Invalid use of Null"));
    double serial = 0;
    if (v.isDate()) serial = v.cDate();
    else if (v.isString()) {
        const auto d = VbConvert::parseDate(v.stringValue());
        if (!d) throw VbError(13, QStringLiteral("Type mismatch"));
        serial = *d;
    } else serial = v.cDate();
    return VbDate::toQDate(serial).toString(QStringLiteral("yyyy-MM-dd"));
}

QString TextoCriterio(const QString& texto) { return ado::criterionText(texto); }

}  // namespace telvar::appdef
