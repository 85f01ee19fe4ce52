#pragma once
// The parameter question of the shared module: lives with the parameter dialog because the
// dialog is built after the common helpers.
#include "GeneralPRG.h"

namespace telvar {
class TsrParametros;
}

namespace telvar::GeneralPRG {

// Shows the parameter dialog for the collection; true when the user accepted. The typed values
// stay in the collection's parameters (also after a cancel).
bool PedirParametros(TsrParametros& parametros);

}  // namespace telvar::GeneralPRG
