/*
 * Converts a per cent between its stored fraction, the points being edited and the text displayed.
 * AlSalir compares the box with TextoEdicion and, only if they differ, parses the text and passes
 * it through DesdeTecleado.
 */
#include "Porcentaje.h"

#include "RegionalSettings.h"
#include "VbConvert.h"

namespace telvar {

namespace {

const Decimal& cien() {
    static const Decimal c = Decimal::fromInt(100);
    return c;
}

QString regional(const Decimal& d) {
    return VbConvert::localizeDecimal(d.toString());
}

}  // namespace

Decimal Porcentaje::Puntos(const Decimal& fraccion) { return (fraccion * cien()).normalized(); }

Decimal Porcentaje::DesdePuntos(const Decimal& puntos) { return (puntos / cien()).normalized(); }

Decimal Porcentaje::DesdeTecleado(const Decimal& numero) {
    // The limit itself counts as points: 1 gives 0.01, while 0.99 stays 0.99, which is 99 %.
    const bool puntos = numero >= Decimal::fromInt(1) || numero <= Decimal::fromInt(-1);
    return puntos ? DesdePuntos(numero) : numero.normalized();
}

QString Porcentaje::TextoEdicion() const { return regional(Puntos(fraccion_)); }

QString Porcentaje::TextoMostrado() const {
    QString t = Puntos(fraccion_).round(2).toString();
    qsizetype punto = t.indexOf(u'.');
    if (punto < 0) {
        t += QStringLiteral(".00");
    } else {
        // Pads to two decimals: "16.5" has its point at 2, so it is filled to length 5, "16.50".
        t = t.leftJustified(punto + 3, u'0');
    }
    return VbConvert::localizeDecimal(t) + u'%';
}

bool Porcentaje::AlSalir(const QString& texto) {
    const QString t = texto.trimmed();
    // Needed for small values: 0.005 is edited as 0.5 points, and converting that again would
    // store 0.5, which is 50 %.
    if (t == TextoEdicion()) return true;
    QString limpio = t;
    if (limpio.endsWith(u'%')) limpio.chop(1);
    // By the regional pattern, as every typed number.
    const auto numero = VbConvert::readTypedNumber(limpio.isEmpty() ? QStringLiteral("0") : limpio);
    if (!numero) return false;
    fraccion_ = DesdeTecleado(*numero);
    return true;
}

} // namespace telvar
