#include "Contabilizacion.h"

namespace telvar::documents {

namespace {
FnContabilizar& Instalada() {
    static FnContabilizar fn;
    return fn;
}
FnAfectoCostos& Lector() {
    static FnAfectoCostos fn;
    return fn;
}
}  // namespace

void InstalarContabilizacion(FnContabilizar fn) { Instalada() = std::move(fn); }

const FnContabilizar& Contabilizacion() { return Instalada(); }

void InstalarAfectoCostos(FnAfectoCostos fn) { Lector() = std::move(fn); }

bool ContenedorAfectoCostos(dbaccess::TsrADO& ED, const QString& Salida) { return Lector() && Lector()(ED, Salida); }

}  // namespace telvar::documents
