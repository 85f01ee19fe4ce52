/*
 * Turns text and Variant values into pieces of SQL: numbers, delimited values, dates and criterion
 * literals. Number fields pass through NumeroSQL and then NormalizarDecimal. NumeroSQL answers
 * text that is not a number with nullopt, while the functions that refuse a value throw a VbError.
 */
#include "mApp.h"

#include <QRegularExpression>
#include <QStringList>

#include "AdoEnums.h"
#include "CriteriaText.h"
#include "Decimal.h"
#include "InvariantText.h"
#include "RecordStore.h"
#include "SqlLexer.h"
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
    // A normalised number that Decimal cannot parse is returned as it stands.
    if (const auto d = Decimal::parse(*n)) return d->toString();
    return *n;
}

// Treats commas and points alike and keeps only the last as the decimal point: "1.234,56" becomes
// "1234.56", and "1,234" becomes "1.234".
QString NormalizarDecimal(const QString& texto) {
    if (texto.trimmed().isEmpty()) return QStringLiteral("0");
    QString t = texto;
    t.replace(u',', u'.');
    const QStringList piezas = t.trimmed().split(u'.');
    // The separator count was a byte.
    if (piezas.size() - 1 > 255) throw VbError(6, QStringLiteral("Overflow"));
    if (piezas.size() == 1) return piezas.front();
    return piezas.mid(0, piezas.size() - 1).join(QString()) + u'.' + piezas.back();
}

QString NumeroDeCampo(const QString& texto) {
    const auto n = NumeroSQL(texto);
    // Text that is not a number still has its separators normalised and is not rejected here.
    return NormalizarDecimal(n ? *n : texto);
}

QString ValorDelimitado(const QString& valor, const QString& sep) {
    // Without a delimiter the value enters the statement bare, so only numbers, NULL, TRUE and
    // FALSE are let through.
    if (sep.isEmpty()) {
        static const QRegularExpression numero(QStringLiteral("^-?(\\d+\\.?\\d*|\\.\\d+)$"));
        // The common plain number first: the expression costs more than the rest of a value.
        if (ado::isSqlNumber(valor) || numero.match(valor).hasMatch()) return valor;
        const QString u = valor.toUpper();
        if (u == u"NULL" || u == u"TRUE" || u == u"FALSE") return valor;
        throw VbError(13, QStringLiteral("Type mismatch: '%1' no es un valor SQL").arg(valor));
    }
    // Text between single quotes goes through the data layer's one quoting function.
    if (sep == u"'") return ado::sqlLiteral(valor, ado::SqlQuote::Doubled);
    QString out;
    out.reserve(valor.size() + 2 * sep.size());
    out += sep;
    // Doubling keeps a delimiter inside the value from ending it: with a double quote as sep, a"b
    // becomes "a""b".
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
    // A date with a time of day keeps it (a date-time column); a date alone is the date.
    const std::int64_t micros = ado::microsFromSerial(serial);
    // A day has 86400000000 microseconds, so a remainder means a time of day: a serial ending in
    // .5 keeps its 12:00.
    if (micros % 86400000000LL != 0) return ado::microsToIso(micros, ado::adDBTimeStamp).replace(u'T', u' ');
    return invariant::dateText(serial);
}

QString TextoCriterio(const QString& texto) { return ado::criterionText(texto); }

}  // namespace telvar::appdef
