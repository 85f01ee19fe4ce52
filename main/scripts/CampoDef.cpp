/*
 * Joins the fields into one column clause as they stand, without quoting them or running the
 * result.
 */
#include "CampoDef.h"

namespace telvar::scripts {

std::optional<QString> CampoDef::SentenciaDDL(const QString& Accion, bool Parcial) const {
    const QString a = Accion.toUpper();
    if (a != u"CHANGE" && a != u"ADD") return std::nullopt;
    const QString inicio = Parcial ? QStringLiteral(" ") : QStringLiteral("ALTER TABLE ") + Tabla + u' ';
    // CHANGE COLUMN takes the old and the new name, so Nombre is written twice and stays the same.
    if (a == u"CHANGE")
        return inicio + Accion + QStringLiteral(" COLUMN ") + Nombre + u' ' + Nombre + u' ' + Tipo + u' ' + Opciones;
    return inicio + Accion + QStringLiteral(" COLUMN ") + Nombre + u' ' + Tipo + u' ' + Opciones;
}

}  // namespace telvar::scripts
