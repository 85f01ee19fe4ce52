// Dates between date values, regional texts and SQL texts.
#include "Ask.h"
#include "GeneralPRG.h"
#include "InvariantText.h"
#include "RegionalSettings.h"
#include "SesionPrg.h"
#include "VbConvert.h"
#include "VbDate.h"

#include <QDate>
#include <cmath>

namespace telvar::GeneralPRG {

namespace {

// Turns date values into texts and back: the SQL form, a form written after a picture, and dates
// put together from separate day, month and year pieces. The pieces are joined and split on the
// regional date separator, cut to one character, or "/" when the region has none. ConvertirFecha
// sorts typed pieces by the format and hands them to ArmarFecha, which fills the gaps from the
// session's program date, parses the joined text and writes it through EscribirFecha. Input that
// cannot be read ends as today's date, not as an error.
QString separadorFecha() {
    const QString s = RegionalSettings::current().dateSeparator;
    return s.isEmpty() ? QStringLiteral("/") : s.left(1);
}

double hoy() { return VbDate::fromQDate(QDate::currentDate()); }

// A number gets at least two digits ("00"); any other text stays as it is.
QString dosDigitos(const QString& valor) {
    const auto n = VbConvert::parseDouble(valor);
    // Month names such as "ENE" do not parse and pass through unchanged, while "5" becomes "05".
    if (!n) return valor;
    const long long v = std::llround(*n);
    return QStringLiteral("%1").arg(v, 2, 10, QChar(u'0'));
}

}  // namespace

QString FechaSQL(double fecha) {
    return invariant::dateText(fecha, separadorFecha());
}

QString EscribirFecha(double fecha, const QString& formato) {
    QString picture;
    // Upper-casing first makes the format blind to case: "dd/mm/yyyy" and "DD/MM/YYYY" both give
    // "dd/MM/yyyy". Other letters are quoted one by one, but a D, M or Y inside a word still
    // counts as a date part.
    for (QChar c : formato.toUpper()) {
        if (c == u'D') picture += u'd';
        else if (c == u'Y') picture += u'y';
        else if (c == u'M') picture += u'M';
        else if (c.isLetter() || c == u'\'') picture += u'\'' + QString(c) + u'\'';
        else picture += c;
    }
    return RegionalSettings::current().writeDate(fecha, picture);
}

QString ArmarFecha(QString& dia, QString& mes, QString& anio, QString& formato) {
    // A program date of 0 counts as not set, and today supplies the missing pieces.
    const double base = Sesion().fechaProg != 0 ? Sesion().fechaProg : hoy();
    const DateParts p = VbDate::split(base);
    const QString anioPred = QStringLiteral("%1").arg(p.year, 4, 10, QChar(u'0'));
    const QString mesPred = QStringLiteral("%1").arg(p.month, 2, 10, QChar(u'0'));
    const QString diaPred = QStringLiteral("%1").arg(p.day, 2, 10, QChar(u'0'));

    if (formato.isEmpty()) formato = RegionalSettings::current().shortDateFormat;
    formato = formato.toUpper();
    const QString sep = separadorFecha();

    QString texto;
    for (const QString& parte : formato.split(sep)) {
        // Four characters decide the kind of piece, so a last part like "YYYY HH:MM" still counts
        // as the year.
        const QString clave = parte.left(4);
        QString pieza;
        bool hay = true;
        if (clave == QStringLiteral("DD") || clave == QStringLiteral("D")) {
            // Writing the default back into the argument lets the caller see which day was used;
            // month, year and format are filled the same way.
            if (dia.isEmpty()) dia = diaPred;
            pieza = dosDigitos(dia);
        } else if (clave == QStringLiteral("M") || clave == QStringLiteral("MM") || clave == QStringLiteral("MMM") ||
                   clave == QStringLiteral("MMMM")) {
            if (mes.isEmpty()) mes = mesPred;
            pieza = dosDigitos(mes);
        } else if (clave == QStringLiteral("YYYY")) {
            if (anio.isEmpty()) anio = anioPred;
            pieza = anio;
        } else {
            hay = false;
        }
        if (!hay) continue;
        if (!texto.isEmpty()) texto += sep;
        texto += pieza;
    }
    // With "/" as separator, day "5", an empty month, year "2024" and a program date in March give
    // "05/03/2024", which is then written in the requested format.
    if (const auto fecha = VbConvert::parseDate(texto)) return EscribirFecha(*fecha, formato);
    return VbConvert::dateToString(hoy());
}

QString ArmarFecha(const QString& dia, const QString& mes, const QString& anio, const QString& formato) {
    // The copies take the filled-in defaults, so the caller's texts stay as they were. Being
    // non-const, they select the overload above and not this one again.
    QString d = dia, m = mes, a = anio, f = formato;
    return ArmarFecha(d, m, a, f);
}

double ConvertirFecha(QString& fecha, QString& formato) {
    const QString sep = separadorFecha();
    formato = formato.toUpper();
    // Both texts are brought to one separator, so "5-3-2024" can be read with the format
    // "D/M/YYYY".
    for (QString* t : {&formato, &fecha}) {
        t->replace(u'-', sep);
        t->replace(u'/', sep);
    }
    const QStringList partesF = formato.split(sep);
    const QStringList partesT = fecha.split(sep);
    if (partesF.size() != 3 || partesT.size() != 3) {
        Ask::msgBox(QStringLiteral("La fecha << ") + fecha + QStringLiteral(" >> o el Formato << ") + formato +
                        QStringLiteral(" >> es incorrecto"),
                    vbOKOnly, TituloPrograma());
        return hoy();
    }
    QString dia, mes, anio;
    // The format gives the order: "MM/DD/YYYY" with "03/15/2024" yields day "15", month "03" and
    // year "2024". A piece left empty is filled by ArmarFecha.
    for (int i = 0; i < 3; ++i) {
        const QString& f = partesF[i];
        if (f == QStringLiteral("D") || f == QStringLiteral("DD")) dia = partesT[i];
        else if (f == QStringLiteral("M") || f == QStringLiteral("MM") || f == QStringLiteral("MMM")) mes = partesT[i];
        else if (f == QStringLiteral("YY") || f == QStringLiteral("YYYY")) anio = partesT[i];
    }
    // An empty format makes ArmarFecha use the regional short date, which the regional parse that
    // follows has to read back.
    QString vacio;
    const QString texto = ArmarFecha(dia, mes, anio, vacio);
    if (const auto v = VbConvert::parseDate(texto)) return *v;
    return hoy();
}

// Just the year and month of the argument count: 10 February 2024 gives 29 February 2024.
double UltimoDiaMes(double fecha) {
    const DateParts p = VbDate::split(fecha);
    // The calendar's own rule, valid for every year.
    return VbDate::dateSerial(p.year, p.month, QDate(p.year, p.month, 1).daysInMonth());
}

} // namespace telvar::GeneralPRG
