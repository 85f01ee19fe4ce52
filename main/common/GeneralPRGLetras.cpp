// Amounts in upper-case Spanish words, as printed documents show them. The word tables carry
// their blanks; pieces are joined as they are and only the ends of the result are trimmed.
#include "Decimal.h"
#include "GeneralPRG.h"

#include <array>
#include <cmath>

namespace telvar::GeneralPRG {

namespace {

// Spells amounts in Spanish words. NumeroEnLetras rounds to cents, cuts the whole part into groups
// of three digits, has Tablas word each group, and joins the results with MIL, MILLONES and CON in
// fixed slots. PesosEnLetras uses it for the whole part and adds PESOS and CENTAVOS itself, while
// the overload for doubles converts to Currency first. Each call builds its own Tablas, since
// shortening the hundreds changes the table in place and must not carry over to the next amount.
struct Tablas {
    std::array<QString, 10> unidades{QString(), QStringLiteral("UN     "), QStringLiteral("DOS    "),
                                     QStringLiteral("TRES   "), QStringLiteral("CUATRO "), QStringLiteral("CINCO  "),
                                     QStringLiteral("SEIS   "), QStringLiteral("SIETE  "), QStringLiteral("OCHO   "),
                                     QStringLiteral("NUEVE  ")};
    std::array<QString, 10> decenas{QString(), QStringLiteral("DIEZ      "), QStringLiteral("VEINTE    "),
                                    QStringLiteral("TREINTA "), QStringLiteral("CUARENTA "), QStringLiteral("CINCUENTA "),
                                    QStringLiteral("SESENTA "), QStringLiteral("SETENTA "), QStringLiteral("OCHENTA "),
                                    QStringLiteral("NOVENTA ")};
    std::array<QString, 10> onces{QString(), QStringLiteral("ONCE       "), QStringLiteral("DOCE       "),
                                  QStringLiteral("TRECE      "), QStringLiteral("CATORCE    "), QStringLiteral("QUINCE     "),
                                  QStringLiteral("DIECISEIS  "), QStringLiteral("DIECISIETE "), QStringLiteral("DIECIOCHO  "),
                                  QStringLiteral("DIECINUEVE ")};
    std::array<QString, 10> veintes{QString(), QStringLiteral("VEINTIUN     "), QStringLiteral("VEINTIDOS    "),
                                    QStringLiteral("VEINTITRES   "), QStringLiteral("VEINTICUATRO "),
                                    QStringLiteral("VEINTICINCO  "), QStringLiteral("VEINTISEIS   "),
                                    QStringLiteral("VEINTISIETE  "), QStringLiteral("VEINTIOCHO   "),
                                    QStringLiteral("VEINTINUEVE  ")};
    std::array<QString, 10> centenas{QString(), QStringLiteral("       CIENTO "), QStringLiteral("   DOSCIENTOS "),
                                     QStringLiteral("  TRESCIENTOS "), QStringLiteral("CUATROCIENTOS "),
                                     QStringLiteral("   QUINIENTOS "), QStringLiteral("  SEISCIENTOS "),
                                     QStringLiteral("  SETECIENTOS "), QStringLiteral("  OCHOCIENTOS "),
                                     QStringLiteral("  NOVECIENTOS ")};

    // From the thousands group on, "...CIENTOS " loses its closing blank.
    void acortarCentenas() {
        // These entries are padded to 14 characters with "OS" just before the last, so 11
        // characters plus "OS" restore the word without its blank. Changing the padding breaks the
        // cut. Entry 1 is skipped because CIENTO would become CIENOS.
        for (int i = 2; i <= 9; ++i) centenas[i] = centenas[i].left(11) + QStringLiteral("OS");
    }

    // Words a number from 0 to 999 out of four slots: hundreds, tens, "Y " and units. 45 gives "
    // CUARENTA ", "Y " and "CINCO  ", trimmed to "CUARENTA Y CINCO"; 0 gives an empty text.
    QString centenasEnLetras(int n) const {
        QString slot[4] = {QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" ")};
        // Exactly 100 is CIEN; 101 to 199 take CIENTO from the table.
        if (n == 100) {
            slot[0] = QStringLiteral("CIEN ");
        } else {
            const int h = n / 100 % 10, t = n / 10 % 10, u = n % 10, tu = n % 100;
            if (h != 0) slot[0] = centenas[h];
            if (t != 0) {
                // 11 to 19 and 21 to 29 are single words looked up by their unit, so 115 takes
                // onces[5], QUINCE. 10 and 20 are kept out because entry 0 of both tables is
                // empty; they use decenas below.
                if (tu != 10 && tu != 20 && t == 1) return (slot[0] + u' ' + onces[u]).trimmed();
                if (tu != 10 && tu != 20 && t == 2) return (slot[0] + u' ' + veintes[u]).trimmed();
                slot[1] = u' ' + decenas[t];
                if (u != 0) slot[2] = QStringLiteral("Y ");
            }
            if (u != 0) slot[3] = unidades[u];
        }
        return (slot[0] + slot[1] + slot[2] + slot[3]).trimmed();
    }
};

}  // namespace

QString CentenasEnLetras(int n) { return Tablas().centenasEnLetras(n); }

QString NumeroEnLetras(Currency monto) {
    // Cents are what the words carry: the magnitude rounded to two decimals half away from
    // zero, as the printed total beside them is.
    const Currency m = monto.isNegative() ? -monto : monto;
    // The raw value counts ten-thousandths, so adding 50 before dividing by 100 rounds to cents:
    // 12.345 is 123450 and gives 1235, while 12.3449 gives 1234.
    const long long centavosTotales = (m.raw() + 50) / 100;
    // Above 999,999,999,999.99 the top group would need more than three digits, so the answer is a
    // single blank.
    if (centavosTotales > 99999999999999LL) return QStringLiteral(" ");
    const long long entero = centavosTotales / 100;
    const int centavos = int(centavosTotales % 100);
    // 1,234,567,890 splits into 1, 234, 567 and 890.
    const int milesMillones = int(entero / 1000000000LL);
    const int millones = int(entero / 1000000 % 1000);
    const int miles = int(entero / 1000 % 1000);
    const int unidades = int(entero % 1000);

    Tablas t;
    QString slot[12];
    for (QString& s : slot) s = QStringLiteral(" ");

    if (milesMillones >= 1) {
        slot[2] = QStringLiteral(" MIL ");
        // The plural is set here even if the millions group is zero: 2,000,000,000 reads DOS MIL
        // MILLONES. A leading 1 gets no word of its own, just MIL.
        slot[4] = QStringLiteral(" MILLONES ");
        if (milesMillones != 1) slot[1] = t.centenasEnLetras(milesMillones);
    }
    if (millones >= 2) {
        slot[4] = QStringLiteral(" MILLONES ");
        slot[3] = t.centenasEnLetras(millones);
    } else if (millones == 1) {
        slot[3] = QStringLiteral("UN ");
        // One million alone is singular, but in 1,001,000,000 the plural set by the group above
        // has to stay.
        if (slot[4].trimmed() != QStringLiteral("MILLONES")) slot[4] = QStringLiteral(" MILLON ");
    }
    // The two upper groups are already worded with the longer entries. Moving this call changes
    // the blanks inside the text: 240 has two after DOSCIENTOS before it and one after it.
    t.acortarCentenas();
    if (miles > 0) {
        slot[6] = QStringLiteral(" MIL ");
        if (miles != 1) slot[5] = t.centenasEnLetras(miles);
    }
    if (unidades >= 1) slot[7] = t.centenasEnLetras(unidades);
    // CERO stands for the whole part, so 0.50 starts with CERO before its CON.
    if (milesMillones == 0 && millones == 0 && miles == 0 && unidades == 0) slot[7] = QStringLiteral(" CERO ");
    // Every amount with cents writes them, whatever its whole part.
    if (centavos > 0) {
        slot[8] = QStringLiteral(" CON ");
        slot[10] = t.centenasEnLetras(centavos);
    }
    QString out;
    // Unused slots add one blank each, and inner blanks are not collapsed, so the slot layout is
    // part of the resulting text.
    for (int i = 1; i <= 11; ++i) out += slot[i];
    return out.trimmed().isEmpty() ? QStringLiteral(" ") : out.trimmed();
}

QString PesosEnLetras(Currency monto) {
    const Currency m = monto.isNegative() ? -monto : monto;
    const long long centavosTotales = (m.raw() + 50) / 100;
    if (centavosTotales > 99999999999999LL) return QStringLiteral(" ");
    const int centavos = int(centavosTotales % 100);
    // The integer division drops the cents before scaling back to raw units: 1234 cents become 12,
    // then 120000. NumeroEnLetras therefore adds no CON of its own, and 12.34 reads DOCE PESOS CON
    // TREINTA Y CUATRO CENTAVOS.
    const QString pesos = NumeroEnLetras(Currency::fromRaw(centavosTotales / 100 * 10000)) + QStringLiteral(" PESOS");
    if (centavos == 0) return pesos;
    return pesos + QStringLiteral(" CON ") + Tablas().centenasEnLetras(centavos) + QStringLiteral(" CENTAVOS");
}

QString NumeroEnLetras(double monto) {
    // The negated comparison also catches NaN, which a plain "greater or equal" test would let
    // through.
    if (!(std::abs(monto) < 1e15)) return QStringLiteral(" ");
    return NumeroEnLetras(Decimal::fromDouble(monto).toCurrency());
}

} // namespace telvar::GeneralPRG
