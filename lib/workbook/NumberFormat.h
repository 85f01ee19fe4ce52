#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace telvar::xl {

// How displayed text is written: separators, names of months and days, the short date that
// the built-in date format 14 shows. Defaults follow the Colombian regional settings.
struct DisplaySettings {
    QChar decimal = u',';
    QChar thousands = u'.';
    QString shortDate = QStringLiteral("d/mm/yyyy");
    QStringList monthsShort = {QStringLiteral("ene"), QStringLiteral("feb"), QStringLiteral("mar"), QStringLiteral("abr"), QStringLiteral("may"), QStringLiteral("jun"),
                               QStringLiteral("jul"), QStringLiteral("ago"), QStringLiteral("sep"), QStringLiteral("oct"), QStringLiteral("nov"), QStringLiteral("dic")};
    QStringList monthsLong = {QStringLiteral("enero"), QStringLiteral("febrero"), QStringLiteral("marzo"), QStringLiteral("abril"), QStringLiteral("mayo"),
                              QStringLiteral("junio"), QStringLiteral("julio"), QStringLiteral("agosto"), QStringLiteral("septiembre"),
                              QStringLiteral("octubre"), QStringLiteral("noviembre"), QStringLiteral("diciembre")};
    QStringList daysShort = {QStringLiteral("lun"), QStringLiteral("mar"), QStringLiteral("mié"), QStringLiteral("jue"), QStringLiteral("vie"), QStringLiteral("sáb"), QStringLiteral("dom")};
    QStringList daysLong = {QStringLiteral("lunes"), QStringLiteral("martes"), QStringLiteral("miércoles"), QStringLiteral("jueves"), QStringLiteral("viernes"),
                            QStringLiteral("sábado"), QStringLiteral("domingo")};
};

// The format code of a built-in number format id; empty for unknown ids (shown as General).
QString builtinNumberFormat(int id);

// True when a format code shows dates or times.
bool isDateFormat(const QString& code);

// Workbook serial number to the date and time it stands for, with the 1900 leap-year
// quirk (serial 60 is the 29 February 1900 that never was; shown as 28 February here)
// or the 1904 system.
QDateTime serialToDateTime(double serial, bool date1904);
double dateTimeToSerial(const QDateTime& dt, bool date1904);

// The text a cell shows for a number under a format code.
QString formatNumber(double value, const QString& code, bool date1904, const DisplaySettings& ds);

// The text a cell shows for a text value under a format code (the fourth section, or "@").
QString formatText(const QString& value, const QString& code);

} // namespace telvar::xl
