#pragma once
// Price code: a number written one letter per digit, so that counter staff can read a cost
// that customers cannot. "X" repeats the digit before it, "." marks the decimal point.
#include <QHash>
#include <QString>

namespace telvar {

class Criptografia {
public:
    Criptografia();

    QString EncriptarNumero(double Numero, int MaxDec) const;
    // The digits back, with the program's decimal separator for "."; characters of neither
    // alphabet are skipped. MaxDec is not used.
    QString DesEncriptarNumero(const QString& NumeroCif, int MaxDec = 0) const;
    void AlfabetosNumericos(const QString& NumerosNormales, const QString& NumerosCifrados);

private:
    QString normales_;
    QString cifrados_;
    QHash<QChar, QChar> aLetra_;   // upper-cased keys
    QHash<QChar, QChar> aDigito_;  // upper-cased keys
};

} // namespace telvar
