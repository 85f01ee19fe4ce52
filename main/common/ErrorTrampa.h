#pragma once
// The error box of the database helpers: "Ocurrió el Error No. " + number + ": " + description,
// titled "Error inesperado", with Abort, Retry and Ignore. In debug mode errors reach the caller.
#include "VbError.h"

#include <functional>

namespace telvar {

class TrampaBD {
public:
    enum class Fin { Hecho, Abortado, Ignorado };

    // Runs `paso`; after `silenciosos` quiet repetitions a failure asks the user.
    static Fin Ejecutar(const std::function<void()>& paso, int silenciosos = 0);
    static int Preguntar(const VbError& e);
};

} // namespace telvar
