/*
 * Translates digits to letters and back through two tables paired by position. The constructor
 * loads a default pair and AlfabetosNumericos replaces it; a text must be decoded with the pair it
 * was coded with.
 */
#include "Criptografia.h"

#include "RegionalSettings.h"
#include "VbConvert.h"

#include <cmath>

namespace telvar {

Criptografia::Criptografia() {
    AlfabetosNumericos(QStringLiteral("1234567890"), QStringLiteral("MURCIELAGO"));
}

void Criptografia::AlfabetosNumericos(const QString& NumerosNormales, const QString& NumerosCifrados) {
    normales_ = NumerosNormales;
    cifrados_ = NumerosCifrados;
    aLetra_.clear();
    aDigito_.clear();
    // Pairs stop at the end of the shorter alphabet.
    for (qsizetype i = 0; i < normales_.size() && i < cifrados_.size(); ++i) {
        aLetra_.insert(normales_[i].toUpper(), cifrados_[i]);
        aDigito_.insert(cifrados_[i].toUpper(), normales_[i]);
    }
}

QString Criptografia::EncriptarNumero(double Numero, int MaxDec) const {
    // The runtime's Round: halves to even at MaxDec decimals.
    const double escala = std::pow(10.0, MaxDec < 0 ? 0 : MaxDec);
    const double redondo = std::nearbyint(Numero * escala) / escala;
    const QString texto = VbConvert::doubleToString(redondo);
    QString out;
    QChar anterior;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        if (c.isDigit()) {
            // Compared with the previous digit, not with the letter written, so longer runs work:
            // 1000 gives "MOXX". A minus sign is dropped.
            if (i > 0 && c == anterior) out += u'X';
            else out += aLetra_.value(c.toUpper());
        } else if (c == u',' || c == u'.') {
            out += u'.';
        }
        anterior = c;
    }
    return out;
}

QString Criptografia::DesEncriptarNumero(const QString& NumeroCif, int) const {
    QString out;
    QChar ultimo;
    for (QChar c : NumeroCif) {
        QChar producido;
        // "X" repeats only while it is not a letter of the alphabet itself. Skipped characters
        // leave `ultimo` alone: "MO-X" gives 100.
        if (c.toUpper() == u'X' && !aDigito_.contains(u'X')) producido = ultimo;
        else if (c == u',' || c == u'.') producido = RegionalSettings::current().decimalChar();
        else producido = aDigito_.value(c.toUpper());
        if (producido.isNull()) continue;
        out += producido;
        ultimo = producido;
    }
    return out;
}

} // namespace telvar
