/*
 * Turns a Variant into SQL literal text, appended to the caller's string so that a long statement
 * grows in one buffer. The type held by the value picks the form; the column's type code matters
 * only for dates and for strings bound for binary columns. Text goes through the shared escaping
 * routine, whereas numbers, hexadecimal and dates are written directly.
 */
#include "ValoresSQL.h"

#include <QDateTime>

#include "AdoEnums.h"
#include "SqlText.h"

namespace telvar::dbaccess {

namespace {

void Texto(QString& sql, const QString& t) { ado::appendSqlLiteral(sql, t, ado::SqlQuote::Escaped); }

void Bytes(QString& sql, const QByteArray& b) {
    // With no bytes there would be no digits after 0x, so an empty quoted string is written
    // instead. Otherwise the bytes 0A FF become 0x0aff.
    if (b.isEmpty()) {
        sql += QStringLiteral("''");
        return;
    }
    sql += QStringLiteral("0x");
    sql += QString::fromLatin1(b.toHex());
}

// Milliseconds are written only when they are not zero: a time column gets '08:30:00' or
// '08:30:00.250'. A type code other than date or time gets both parts.
void Fecha(QString& sql, const telvar::Variant& v, int tipo) {
    const QDateTime dt = v.toDateTime();
    QString t;
    if (tipo == ado::adDBDate) {
        t = dt.date().toString(QStringLiteral("yyyy-MM-dd"));
    } else if (tipo == ado::adDBTime) {
        t = dt.time().toString(dt.time().msec() ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
    } else {
        t = dt.toString(dt.time().msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz") : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    sql += u'\'' + t + u'\'';
}

}  // namespace

void ValoresSQL::Agregar(QString& sql, const telvar::Variant& v, int tipo) {
    using telvar::VarType;
    switch (v.type()) {
    case VarType::Empty:
    case VarType::Null:
        sql += QStringLiteral("NULL");
        return;
    case VarType::Boolean:
        sql += v.boolValue() ? QStringLiteral("1") : QStringLiteral("0");
        return;
    case VarType::Byte:
        sql += QString::number(v.byteValue());
        return;
    case VarType::Integer:
        sql += QString::number(v.integerValue());
        return;
    case VarType::Long:
        sql += QString::number(v.longValue());
        return;
    case VarType::LongLong:
        sql += QString::number(v.longLongValue());
        return;
    case VarType::Single:
        // Nine significant digits are enough to read the same float back; 0.1 is written as
        // 0.100000001.
        sql += QString::number(double(v.singleValue()), 'g', 9);
        return;
    case VarType::Double:
        // A double needs up to 17 digits for the same guarantee.
        sql += QString::number(v.doubleValue(), 'g', 17);
        return;
    case VarType::Currency:
        sql += v.currencyValue().toString();
        return;
    case VarType::Decimal:
        sql += v.decimalValue().toString();
        return;
    case VarType::Date:
        Fecha(sql, v, tipo);
        return;
    case VarType::ByteArray:
        Bytes(sql, v.bytesValue());
        return;
    case VarType::String:
        // Text for a binary column is written as the hexadecimal of its UTF-8 bytes, so "ñ"
        // becomes 0xc3b1 and needs no quoting or escaping.
        if (tipo == ado::adBinary || tipo == ado::adVarBinary || tipo == ado::adLongVarBinary)
            Bytes(sql, v.stringValue().toUtf8());
        else
            Texto(sql, v.stringValue());
        return;
    default:
        Texto(sql, v.toText());
        return;
    }
}

QString ValoresSQL::Literal(const telvar::Variant& v, int tipo) {
    QString s;
    Agregar(s, v, tipo);
    return s;
}

}  // namespace telvar::dbaccess
