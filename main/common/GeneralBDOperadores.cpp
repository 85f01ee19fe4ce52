/*
 * Scans the session's operator table from the start and returns the first named entry that
 * matches, so unnamed entries never match.
 */
#include "GeneralBDOperadores.h"

#include "SesionPrg.h"

namespace telvar::GeneralBD {

int IndiceOperador(const QString& nombre) {
    const auto& t = Sesion().operadoresFiltro;
    const QString buscado = nombre.toUpper();
    for (int i = 0; i < int(t.size()); ++i)
        if (!t[std::size_t(i)].nombre.isEmpty() && t[std::size_t(i)].nombre.toUpper() == buscado) return i;
    return -1;
}

}  // namespace telvar::GeneralBD
