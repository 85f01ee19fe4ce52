/*
 * Runs a database step again until it succeeds or the user gives it up.
 */
#include "ErrorTrampa.h"

#include "Ask.h"
#include "SesionPrg.h"

namespace telvar {

int TrampaBD::Preguntar(const VbError& e) {
    return Ask::msgBox(QStringLiteral("Ocurrió el Error No. ") + QString::number(e.number()) + QStringLiteral(": ") +
                           e.description(),
                       vbAbortRetryIgnore | vbCritical, QStringLiteral("Error inesperado"));
}

// The whole step runs again at each repetition, so it must bear being repeated. With silenciosos
// 2, failures one and two repeat unasked and the third asks; Retry does not reset the count.
TrampaBD::Fin TrampaBD::Ejecutar(const std::function<void()>& paso, int silenciosos) {
    int fallos = 0;
    for (;;) {
        try {
            paso();
            return Fin::Hecho;
        } catch (const VbError& e) {
            if (Sesion().modoDepuracion) throw;
            if (++fallos <= silenciosos) continue;
            const int r = Preguntar(e);
            if (r == vbRetry) continue;
            return r == vbAbort ? Fin::Abortado : Fin::Ignorado;
        }
    }
}

} // namespace telvar
