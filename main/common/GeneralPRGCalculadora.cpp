/*
 * Runs the calculator window modally on a cleaned starting value and hands back its accumulator
 * only when the user accepted.
 */
#include "BarraEstado.h"
#include "GeneralPRG.h"
#include "VbConvert.h"
#include "frmCalculadora.h"

namespace telvar::GeneralPRG {

bool Calculadora(QString& inicial, Currency& resultado, int decimales) {
    if (inicial.trimmed().isEmpty() || !VbConvert::parseDouble(inicial.trimmed())) inicial = QStringLiteral("0");
    frmCalculadora ventana;
    ventana.setValorInicial(TextoAMoneda(Variant(inicial.trimmed())));
    ventana.exec();
    bool ok = false;
    if (ventana.Acepto) {
        resultado = decimales == -1 ? Currency::fromDouble(ventana.Acum)
                                    : TextoAMoneda(Variant(FormatoDecimales(ventana.Acum, decimales)));
        ok = true;
    }
    // Also runs after a cancel, when `resultado` still holds the caller's own value and that is
    // what the panel shows.
    if (BarraRegistrada()) MensajeEstado(QStringLiteral("Resultado: ") + Variant(resultado).cStr(), 1);
    return ok;
}

} // namespace telvar::GeneralPRG
