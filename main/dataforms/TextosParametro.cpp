/*
 * Turns a parameter's value into display text and an origin name into a lookup statement with its
 * column widths. DarFormato goes from the empty format through the named ones and leaves any other
 * to VbFormat. SQLBusqueda does the same with origins: a few names have their own statement, and
 * the rest are read as a table or view. Typed filters pass through comoPatron and then Literal
 * before they enter the SQL.
 */
#include "TextosParametro.h"

#include "Decimal.h"
#include "TsrADO.h"
#include "TsrParametros.h"
#include "VbConvert.h"
#include "VbFormat.h"
#include "VbStrings.h"

#include <QStringList>

namespace telvar::dataforms {

namespace {

// A typed text inside a LIKE pattern: its own wildcards stand for themselves.
QString comoPatron(const QString& texto) {
    QString t = texto;
    // The backslash goes first: done later, it would double the ones added before % and _. A typed
    // 50%_ becomes 50\%\_.
    t.replace(u'\\', QStringLiteral("\\\\"));
    t.replace(u'%', QStringLiteral("\\%"));
    t.replace(u'_', QStringLiteral("\\_"));
    return t;
}

QString contiene(const QString& expr, const QString& filtro) {
    // The outer % are added after the escaping, so they stay wildcards and the filter matches
    // anywhere in expr.
    return QStringLiteral(" WHERE ") + expr + QStringLiteral(" LIKE ") +
           dbaccess::TsrADO::Literal(u'%' + comoPatron(filtro) + u'%');
}

// A table or view named by a definition: each dotted part as a quoted name.
QString nombreObjeto(const QString& origen) {
    QStringList partes;
    for (const QString& p : origen.split(u'.')) partes << dbaccess::TsrADO::Nombre(p.trimmed());
    return partes.join(u'.');
}

}  // namespace

// --- formats ---

QString TextosParametro::DarFormato(const TsrParametro& prm) {
    const Variant& v = prm.Valor();
    const QString f = prm.Formato().toUpper();
    if (f.isEmpty()) {
        // Without a format only a FECHA that reads as a date is reshaped; a FECHA holding other
        // text is shown as it stands.
        if (prm.Tipo().toUpper() == QStringLiteral("FECHA") && VbConvert::isDate(v))
            return VbFormat::format(Variant::fromDate(v.cDate()), QStringLiteral("Medium Date"));
        return v.toText();
    }
    // A password is never shown: only as many marks as it has characters.
    if (f == QStringLiteral("PASSWORD")) return QString(v.toText().size(), u'*');
    if (f == QStringLiteral("UCASE")) return v.toText().toUpper();
    if (f == QStringLiteral("LCASE")) return v.toText().toLower();
    if (f == QStringLiteral("TCASE")) return VbStrings::properCase(v.toText());
    if (f == QStringLiteral("SI/NO")) {
        static const QStringList si{QStringLiteral("TRUE"), QStringLiteral("VERDADERO"), QStringLiteral("S"),
                                    QStringLiteral("SI"), QStringLiteral("SÍ"), QStringLiteral("1"), QStringLiteral("-1")};
        // Anything outside the list, an empty value included, shows as NO.
        return si.contains(v.toText().toUpper()) ? QStringLiteral("SI") : QStringLiteral("NO");
    }
    if (f == QStringLiteral("PERCENT")) {
        // A value that is not a number is shown untouched; 0.19 is shown as 19, with no percent
        // sign.
        if (!VbConvert::isNumeric(v)) return v.toText();
        return Variant((v.cDec() * Decimal::fromInt(100)).normalized()).cStr();
    }
    if (f == QStringLiteral("NUMERO")) return VbFormat::format(v, QStringLiteral("Standard"));
    // The format goes on in its own case; f is upper-cased only for the comparisons.
    return VbFormat::format(v, prm.Formato());
}

// --- lookup sources ---

TextosParametro::Busqueda TextosParametro::SQLBusqueda(const QString& origen, const QString& filtro) {
    const QString o = origen.toUpper();
    if (o == QStringLiteral("TERCEROS")) {
        // CONCAT gives NULL when one argument is NULL, so without IFNULL a row lacking Apellido
        // would lose its whole name and never match a filter.
        const QString nombre = QStringLiteral("CONCAT(IFNULL(Nombre, ''), ' ', IFNULL(Apellido, ''))");
        return {QStringLiteral("SELECT IdTercero, ") + nombre + QStringLiteral(" AS NombreCompleto, TipoTercero FROM terceros") +
                    (filtro.isEmpty() ? QString() : contiene(nombre, filtro)) + QStringLiteral(" ORDER BY NombreCompleto;"),
                QStringLiteral("1800; 5000; 1000")};
    }
    if (o == QStringLiteral("PRODUCTOS")) {
        const QString nombre =
            QStringLiteral("CONCAT(IFNULL(NomProd, ''), ' ', IFNULL(Marca, ''), ' ', IFNULL(Referencia, ''))");
        return {QStringLiteral("SELECT IdProd, ") + nombre + QStringLiteral(" AS NombreProd FROM productos") +
                    (filtro.isEmpty() ? QString() : contiene(nombre, filtro)) + QStringLiteral(" ORDER BY NombreProd;"),
                QStringLiteral("2000; 5000")};
    }
    if (o == QStringLiteral("06CUENTAS")) {
        // Account codes match from their start: the filter 11 finds 11 and 1105, but not 211.
        return {QStringLiteral("SELECT * FROM 06cuentas") +
                    (filtro.isEmpty() ? QString()
                                      : QStringLiteral(" WHERE Codigo LIKE ") + dbaccess::TsrADO::Literal(comoPatron(filtro) + u'%')) +
                    QStringLiteral(" ORDER BY Codigo;"),
                QStringLiteral("1800; 5000; 1000")};
    }
    if (o == QStringLiteral("ESCOGERCTACXC"))
        return {QStringLiteral("SELECT Codigo as Cuenta, Descripcion FROM 06cuentas WHERE ManejaSaldosIniciales AND Codigo LIKE '1%'"),
                QStringLiteral("1200; 4000")};
    if (o == QStringLiteral("ESCOGERCTACXP"))
        return {QStringLiteral("SELECT Codigo as Cuenta, Descripcion FROM 06cuentas WHERE ManejaSaldosIniciales AND Codigo LIKE '2%'"),
                QStringLiteral("1200; 4000")};
    // The filter plays no part here, and each dotted part of the origin is quoted on its own.
    return {QStringLiteral("SELECT * FROM ") + nombreObjeto(origen) + u';', QStringLiteral("2000; 5000")};
}

}  // namespace telvar::dataforms
