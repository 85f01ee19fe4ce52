/*
 * Turns a field name, an operator and a Variant into text that the grammar in Criteria.h can
 * parse. criterionCompare gets the name from criterionField and the value from criterionLiteral,
 * which picks a number, date, truth or text form by the type of the field, not by the type of the
 * value. A value with no such form comes back as nullopt, and criterionCompare then writes a
 * contradiction in its place.
 */
#include "CriteriaText.h"

#include <QRegularExpression>
#include <cmath>

#include "AdoEnums.h"
#include "RecordStore.h"
#include "VbConvert.h"
#include "VbDate.h"
#include "VbError.h"

namespace telvar::ado {

namespace {

// A Boolean counts as -1 or 0. Floating values get 17 significant digits, enough to read back the
// same double, so 0.1 is written 0.10000000000000001; infinity and NaN have no literal.
std::optional<QString> numberLiteral(const Variant& v) {
    if (v.type() == VarType::Boolean) return v.boolValue() ? QStringLiteral("-1") : QStringLiteral("0");
    if (v.isNumber() && !v.isDate()) {
        if (v.type() == VarType::Double || v.type() == VarType::Single) {
            const double d = v.cDbl();
            if (!std::isfinite(d)) return std::nullopt;
            return QString::number(d, 'g', 17);
        }
        return v.cDec().toString();
    }
    if (!v.isString()) return std::nullopt;
    // Text must be a whole number literal with a point for decimals: "12.", ".5" and "1e3" pass,
    // "1,5" does not.
    static const QRegularExpression re(QStringLiteral("^[-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?$"));
    const QString t = v.stringValue().trimmed();
    if (!re.match(t).hasMatch()) return std::nullopt;
    return t;
}

std::optional<QString> dateLiteral(const Variant& v) {
    std::optional<double> serial;
    if (v.isDate()) serial = v.dateValue();
    else if (v.isString()) serial = VbConvert::parseDate(v.stringValue().trimmed());
    if (!serial) return std::nullopt;
    return u'#' + VbDate::toQDateTime(*serial).toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")) + u'#';
}

// A number is True when it is not zero, but text must be one of the listed words: the number 2
// gives True, the text "2" gives nullopt.
std::optional<QString> truthLiteral(const Variant& v) {
    if (v.type() == VarType::Boolean) return v.boolValue() ? QStringLiteral("True") : QStringLiteral("False");
    if (v.isNumber() && !v.isDate()) return v.cDbl() != 0 ? QStringLiteral("True") : QStringLiteral("False");
    if (!v.isString()) return std::nullopt;
    const QString t = v.stringValue().trimmed().toUpper();
    if (t == u"TRUE" || t == u"-1" || t == u"1") return QStringLiteral("True");
    if (t == u"FALSE" || t == u"0") return QStringLiteral("False");
    return std::nullopt;
}

}  // namespace

QString criterionText(const QString& text) {
    QString t = text;
    t.replace(u'\'', QStringLiteral("''"));
    return u'\'' + t + u'\'';
}

QString criterionField(const QString& name) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (plain.match(name).hasMatch()) return name;
    // A "]" in the name would end the bracketed form early, so a]b is written `a]b`.
    if (!name.contains(u']')) return u'[' + name + u']';
    if (!name.contains(u'`')) return u'`' + name + u'`';
    QString n = name;
    n.remove(u']');
    return u'[' + n + u']';
}

std::optional<QString> criterionLiteral(const Variant& value, int type) {
    if (value.isNull() || value.isEmpty()) return std::nullopt;
    try {
        if (isBinaryType(type)) return std::nullopt;
        if (type == adBoolean) return truthLiteral(value);
        if (isNumericType(type)) return numberLiteral(value);
        if (isDateType(type)) return dateLiteral(value);
        // A date meant for a text field becomes quoted text, since #...# is only for date fields.
        return criterionText(value.isDate() ? VbConvert::dateToString(value.dateValue()) : value.toText());
    } catch (const VbError&) {
        return std::nullopt;  // a value no conversion can take
    }
}

QString criterionCompare(const QString& field, const QString& op, const Variant& value, int type) {
    const QString f = criterionField(field);
    const auto literal = criterionLiteral(value, type);
    // No record meets both halves, so nothing is found whatever `op` is, "<>" included.
    if (!literal) return f + QStringLiteral(" IS NULL AND ") + f + QStringLiteral(" IS NOT NULL");
    return f + u' ' + op + u' ' + *literal;
}

}  // namespace telvar::ado
