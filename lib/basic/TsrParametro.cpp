/*
 * Turns whatever value a caller supplies into one that fits the parameter's type, and later writes
 * that value out as SQL text. The type has to come first: setTipo fixes both the conversion
 * Ajustar applies and the separator ValorSQL consults, and a stored value is not converted again
 * when the type changes. setClausulaPrograma bypasses the conversion and stores program-built SQL
 * once ClausulaCerrada accepts it.
 */
#include "TsrParametro.h"

#include "ClausulaPrograma.h"
#include "SqlLexer.h"
#include "SqlText.h"
#include "VbConvert.h"
#include "VbDate.h"
#include "VbError.h"

#include <QDate>

namespace telvar {

namespace {

bool esTexto(const QString& tipo)
{
    return tipo == u"TEXTO" || tipo == u"TEXTOSL" || tipo == u"TEXTOML";
}

// Text is tried as "SI", "SÍ" or "NO" before the general conversion. An empty optional means the
// value could not be read, which leaves the choice of fallback to Ajustar.
std::optional<bool> leerLogico(const Variant& v)
{
    if (v.type() == VarType::Boolean) return v.boolValue();
    if (v.isNumber() && !v.isDate()) return v.cDbl() != 0;
    if (!v.isString()) return std::nullopt;
    const QString t = v.stringValue().trimmed().toUpper();
    if (t == u"SI" || t == QString::fromUtf8("SÍ")) return true;
    if (t == u"NO") return false;
    try {
        return v.cBool();
    } catch (const VbError&) {
        return std::nullopt;
    }
}

} // namespace

// The type is stored with any surrounding spaces, so the comparisons here and in Ajustar work on a
// trimmed copy.
void TsrParametro::setTipo(const QString& v)
{
    tipo_ = v.toUpper();
    const QString t = tipo_.trimmed();
    separador_ = (esTexto(t) || t == u"FECHA") ? QStringLiteral("'") : QString();
}

Variant TsrParametro::Ajustar(const Variant& v) const
{
    const QString tipo = tipo_.trimmed();
    if (tipo == u"NUMERO") {
        if (v.isNumber() && !v.isDate()) return v;
        if (v.isString()) {
            if (const auto n = VbConvert::normalizeNumber(v.stringValue()))
                if (const auto d = Decimal::parse(*n)) {
                    // Whole numbers stay integers: "42" becomes an int, "3000000000" a long long
                    // because it exceeds INT32_MAX. Text with decimals or an exponent, and whole
                    // numbers that toInt64 rejects, end as a double.
                    if (d->scale() == 0 && !n->contains(u'E', Qt::CaseInsensitive)) {
                        try {
                            const std::int64_t entero = d->toInt64();
                            if (entero >= INT32_MIN && entero <= INT32_MAX) return Variant(int(entero));
                            return Variant(static_cast<long long>(entero));
                        } catch (const VbError&) {
                        }
                    }
                    return Variant(d->toDouble());
                }
        }
        return Variant(0);
    }
    if (tipo == u"FECHA") {
        if (v.isDate()) return v;
        if (v.isString())
            if (const auto serial = VbConvert::parseDate(v.stringValue())) return Variant::fromDate(*serial);
        return Variant(QDate::currentDate());
    }
    if (tipo == u"LOGICO") {
        if (const auto b = leerLogico(v)) return Variant(*b);
        return Variant(true);
    }
    return v;
}

void TsrParametro::setValor(const Variant& v)
{
    valor_ = Ajustar(v);
    esClausula_ = false;
    ok_ = true;
}

// An unclosed token would swallow the SQL placed after the fragment, and a comment could hide it,
// so both are refused. A semicolon counts only in code; one inside a quoted literal is accepted.
bool ClausulaCerrada(const QString& sql)
{
    for (const ado::SqlToken& t : ado::sqlTokens(sql)) {
        if (!t.closed) return false;
        if (t.region == ado::SqlRegion::LineComment || t.region == ado::SqlRegion::BlockComment) return false;
        if (t.region == ado::SqlRegion::Code && QStringView(sql).mid(t.start, t.length).contains(u';')) return false;
    }
    return true;
}

void TsrParametro::setClausulaPrograma(const QString& sql)
{
    // A fragment that is not whole code is refused: the parameter stays as it was.
    if (!ClausulaCerrada(sql)) return;
    valor_ = Variant(sql);
    esClausula_ = true;
    locked_ = true;
    ok_ = true;
}

QString TsrParametro::ValorSQL() const
{
    if (separador_ == u"'") {
        if (valor_.isDate()) {
            const QDateTime dt = VbDate::toQDateTime(valor_.dateValue());
            // A value at midnight is written as a date alone: 5 March 2024 gives '2024-03-05', and
            // the same day at 14:30 gives '2024-03-05 14:30:00'.
            const bool conHora = VbDate::timePart(valor_.dateValue()) != 0;
            return u'\'' + dt.toString(conHora ? QStringLiteral("yyyy-MM-dd HH:mm:ss") : QStringLiteral("yyyy-MM-dd")) + u'\'';
        }
        return ado::sqlLiteral(valor_.toText());
    }
    if (valor_.type() == VarType::Boolean) return valor_.boolValue() ? QStringLiteral("-1") : QStringLiteral("0");
    if (valor_.isNumber() && !valor_.isDate()) return valor_.cDec().toString();
    if (valor_.isNull() || valor_.isEmpty()) return QStringLiteral("NULL");
    // Numeric text goes out as Decimal rewrites it, not as typed, which keeps regional separators
    // out of the statement.
    if (valor_.isString())
        if (const auto n = VbConvert::normalizeNumber(valor_.stringValue()))
            if (const auto d = Decimal::parse(*n)) return d->toString();
    // Never put text into a statement unquoted.
    return ado::sqlLiteral(valor_.toText());
}

} // namespace telvar
