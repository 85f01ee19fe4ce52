#pragma once

#include "VbDate.h"

#include <QString>
#include <QStringList>

namespace telvar {

// The user's regional settings as the program reads them. Defaults are the Colombian
// ones the system was built for; tests pin them with setCurrent().
class RegionalSettings {
public:
    // Item codes of the locale queries the program makes.
    enum Item {
        SList = 0x0C,
        SDecimal = 0x0E,
        SThousand = 0x0F,
        SGrouping = 0x10,
        IDigits = 0x11,
        ILZero = 0x12,
        SCurrency = 0x14,
        SMonDecimalSep = 0x16,
        SMonThousandSep = 0x17,
        ICurrDigits = 0x19,
        ICurrency = 0x1B,
        INegCurr = 0x1C,
        SDate = 0x1D,
        STime = 0x1E,
        SShortDate = 0x1F,
        SLongDate = 0x20,
        S1159 = 0x28,
        S2359 = 0x29,
        SDayName1 = 0x2A,          // Monday; .. SDayName7 = 0x30 (Sunday)
        SAbbrevDayName1 = 0x31,    // .. 0x37
        SMonthName1 = 0x38,        // .. 0x43
        SAbbrevMonthName1 = 0x44,  // .. 0x4F
        SNegativeSign = 0x51,
        STimeFormat = 0x1003,
        INegNumber = 0x1010
    };

    QString decimalSeparator = QStringLiteral(",");
    QString thousandsSeparator = QStringLiteral(".");
    QString dateSeparator = QStringLiteral("/");
    QString timeSeparator = QStringLiteral(":");
    QString listSeparator = QStringLiteral(";");
    // Pictures in the locale notation (d, dd, ddd, dddd, M..MMMM, yy, yyyy, h, hh, H, HH, mm, ss, tt).
    QString shortDateFormat = QStringLiteral("dd/MM/yyyy");
    QString longDateFormat = QStringLiteral("dddd, dd' de 'MMMM' de 'yyyy");
    QString timeFormat = QStringLiteral("hh:mm:ss tt");
    QString amDesignator = QStringLiteral("a.m.");
    QString pmDesignator = QStringLiteral("p.m.");
    QString currencySymbol = QStringLiteral("$");
    int currencyDigits = 2;
    int currencyPositivePattern = 2;   // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
    int currencyNegativePattern = 9;   // the sixteen negative currency layouts; 9 is "-$ 1"
    int numberDigits = 2;
    bool leadingZero = true;
    int negativeNumberPattern = 1;     // 0 "(1)", 1 "-1", 2 "- 1", 3 "1-", 4 "1 -"
    QStringList monthNames = {QStringLiteral("enero"), QStringLiteral("febrero"), QStringLiteral("marzo"),
                              QStringLiteral("abril"), QStringLiteral("mayo"), QStringLiteral("junio"),
                              QStringLiteral("julio"), QStringLiteral("agosto"), QStringLiteral("septiembre"),
                              QStringLiteral("octubre"), QStringLiteral("noviembre"), QStringLiteral("diciembre")};
    QStringList abbreviatedMonthNames = {QStringLiteral("ene"), QStringLiteral("feb"), QStringLiteral("mar"),
                                         QStringLiteral("abr"), QStringLiteral("may"), QStringLiteral("jun"),
                                         QStringLiteral("jul"), QStringLiteral("ago"), QStringLiteral("sep"),
                                         QStringLiteral("oct"), QStringLiteral("nov"), QStringLiteral("dic")};
    // Sunday first.
    QStringList dayNames = {QStringLiteral("domingo"), QStringLiteral("lunes"), QStringLiteral("martes"),
                            QStringLiteral("miércoles"), QStringLiteral("jueves"), QStringLiteral("viernes"),
                            QStringLiteral("sábado")};
    QStringList abbreviatedDayNames = {QStringLiteral("dom"), QStringLiteral("lun"), QStringLiteral("mar"),
                                       QStringLiteral("mié"), QStringLiteral("jue"), QStringLiteral("vie"),
                                       QStringLiteral("sáb")};
    // Words for truth values in text conversions.
    QString trueText = QStringLiteral("Verdadero");
    QString falseText = QStringLiteral("Falso");

    static RegionalSettings colombia() { return RegionalSettings(); }
    static const RegionalSettings& current();
    static void setCurrent(const RegionalSettings& settings);

    // The value of one locale item as text, empty for an unknown item.
    QString info(int item) const;

    // First characters, as the program keeps them.
    QChar decimalChar() const { return decimalSeparator.isEmpty() ? QChar(u'.') : decimalSeparator[0]; }
    QChar thousandsChar() const { return thousandsSeparator.isEmpty() ? QChar() : thousandsSeparator[0]; }

    // Writes a date with a picture of the locale notation.
    QString writeDate(const DateParts& parts, const QString& picture) const;
    QString writeDate(double serial, const QString& picture) const { return writeDate(VbDate::split(serial), picture); }
    // True when the short date picture puts the month before the day / the year first.
    bool monthBeforeDay() const;
    bool yearFirst() const;
};

} // namespace telvar
