#pragma once
// A column change: the text of one ALTER TABLE ... ADD COLUMN or CHANGE COLUMN clause.
#include <QString>
#include <optional>

namespace telvar::scripts {

class CampoDef {
public:
    QString Key;
    QString Tabla;
    QString Nombre;
    QString Tipo;
    QString Opciones;

    // Accion "ADD" or "CHANGE" in any case (written as passed); nullopt for anything else.
    // Parcial: a clause to join after another one (" " instead of "ALTER TABLE t ").
    std::optional<QString> SentenciaDDL(const QString& Accion, bool Parcial) const;
};

}  // namespace telvar::scripts
