#pragma once
#include <QString>

namespace telvar {

// Text helpers of the basic library. `MidSeccion` and `PrimeraPalabra` keep no state; the
// accumulator of `CadenaLarga` belongs to the object, and `Global()` is the one object the
// whole process shares (as the callers' global object).
class TsrCadenas {
public:
    static TsrCadenas& Global();

    // Add false starts a new text with STR; Add true appends CR LF and STR. Returns the text so far.
    QString CadenaLarga(const QString& STR, bool Add = true);
    const QString& Texto() const { return texto_; }

    // Body of the section "[Seccion]" (name in any case) up to the first "[FINSECCION]" after
    // it, or up to "[SigSeccion]" when that is given; blanks, tabs, CR and LF stripped at both
    // ends. Empty when the section is absent. Without its end marker the body runs to the end.
    static QString MidSeccion(const QString& fDatos, const QString& Seccion,
                              const QString& SigSeccion = QString());

    // From the first letter A-Z (either case) up to the next blank, in capitals.
    static QString PrimeraPalabra(const QString& Cadena);

private:
    QString texto_;
};

} // namespace telvar
