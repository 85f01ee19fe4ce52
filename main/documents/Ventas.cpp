/*
 * Holds the single installed sales factory in a function-local static, built at first use.
 */
#include "Ventas.h"

namespace telvar::documents {

namespace {
FabricaVentas& Instalada() {
    static FabricaVentas fn;
    return fn;
}
}  // namespace

void InstalarVentas(FabricaVentas fn) { Instalada() = std::move(fn); }

const FabricaVentas& Ventas() { return Instalada(); }

}  // namespace telvar::documents
