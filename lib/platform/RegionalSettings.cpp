#include "RegionalSettings.h"

namespace telvar {

namespace {
RegionalSettings& store() {
    static RegionalSettings settings;
    return settings;
}
} // namespace

const RegionalSettings& RegionalSettings::current() { return store(); }

void RegionalSettings::setCurrent(const RegionalSettings& settings) { store() = settings; }

QString RegionalSettings::info(int item) const {
    if (item >= SDayName1 && item < SDayName1 + 7) return dayNames.value((item - SDayName1 + 1) % 7);
    if (item >= SAbbrevDayName1 && item < SAbbrevDayName1 + 7)
        return abbreviatedDayNames.value((item - SAbbrevDayName1 + 1) % 7);
    if (item >= SMonthName1 && item < SMonthName1 + 12) return monthNames.value(item - SMonthName1);
    if (item >= SAbbrevMonthName1 && item < SAbbrevMonthName1 + 12)
        return abbreviatedMonthNames.value(item - SAbbrevMonthName1);
    switch (item) {
    case SList: return listSeparator;
    case SDecimal: return decimalSeparator;
    case SThousand: return thousandsSeparator;
    case SGrouping: return QStringLiteral("3;0");
    case IDigits: return QString::number(numberDigits);
    case ILZero: return leadingZero ? QStringLiteral("1") : QStringLiteral("0");
    case SCurrency: return currencySymbol;
    case SMonDecimalSep: return decimalSeparator;
    case SMonThousandSep: return thousandsSeparator;
    case ICurrDigits: return QString::number(currencyDigits);
    case ICurrency: return QString::number(currencyPositivePattern);
    case INegCurr: return QString::number(currencyNegativePattern);
    case SDate: return dateSeparator;
    case STime: return timeSeparator;
    case SShortDate: return shortDateFormat;
    case SLongDate: return longDateFormat;
    case S1159: return amDesignator;
    case S2359: return pmDesignator;
    case SNegativeSign: return QStringLiteral("-");
    case STimeFormat: return timeFormat;
    case INegNumber: return QString::number(negativeNumberPattern);
    default: return {};
    }
}

QString RegionalSettings::writeDate(const DateParts& p, const QString& picture) const {
    QString out;
    const int n = int(picture.size());
    for (int i = 0; i < n;) {
        QChar c = picture[i];
        if (c == u'\'') {
            int j = i + 1;
            while (j < n && picture[j] != u'\'') out += picture[j++];
            i = j + 1;
            continue;
        }
        int run = 1;
        while (i + run < n && picture[i + run] == c) ++run;
        auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QChar(u'0')); };
        switch (c.unicode()) {
        case 'd': {
            int wd = int((((VbDate::daysFromCivil(p.year, p.month, p.day) % 7) + 13) % 7));
            if (run == 1) out += QString::number(p.day);
            else if (run == 2) out += two(p.day);
            else if (run == 3) out += abbreviatedDayNames.value(wd);
            else out += dayNames.value(wd);
            break;
        }
        case 'M':
            if (run == 1) out += QString::number(p.month);
            else if (run == 2) out += two(p.month);
            else if (run == 3) out += abbreviatedMonthNames.value(p.month - 1);
            else out += monthNames.value(p.month - 1);
            break;
        case 'y':
            if (run <= 2) out += (run == 1 ? QString::number(p.year % 100) : two(p.year % 100));
            else out += QStringLiteral("%1").arg(p.year, 4, 10, QChar(u'0'));
            break;
        case 'h': {
            int h12 = p.hour % 12 == 0 ? 12 : p.hour % 12;
            out += run == 1 ? QString::number(h12) : two(h12);
            break;
        }
        case 'H': out += run == 1 ? QString::number(p.hour) : two(p.hour); break;
        case 'm': out += run == 1 ? QString::number(p.minute) : two(p.minute); break;
        case 's': out += run == 1 ? QString::number(p.second) : two(p.second); break;
        case 't': {
            QString marker = p.hour < 12 ? amDesignator : pmDesignator;
            out += run == 1 ? marker.left(1) : marker;
            break;
        }
        default: out += QString(run, c); break;
        }
        i += run;
    }
    return out;
}

bool RegionalSettings::monthBeforeDay() const {
    int d = int(shortDateFormat.indexOf(u'd')), m = int(shortDateFormat.indexOf(u'M'));
    return m >= 0 && d >= 0 && m < d;
}

bool RegionalSettings::yearFirst() const {
    int y = int(shortDateFormat.indexOf(u'y'));
    int d = int(shortDateFormat.indexOf(u'd')), m = int(shortDateFormat.indexOf(u'M'));
    return y >= 0 && y < d && y < m;
}

} // namespace telvar
