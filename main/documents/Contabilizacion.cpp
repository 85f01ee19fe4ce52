#include "Contabilizacion.h"

namespace telvar::documents {

namespace {
FnContabilizar& Instalada() {
    static FnContabilizar fn;
    return fn;
}
}  // namespace

void InstalarContabilizacion(FnContabilizar fn) { Instalada() = std::move(fn); }

const FnContabilizar& Contabilizacion() { return Instalada(); }

}  // namespace telvar::documents
