#pragma once
// The current record a row edit reads its old values from: a recordset positioned on a row,
// or a plain set of named values.
#include <QHash>
#include <QString>

#include "Variant.h"

namespace telvar::scripts {

class FilaRegistro {
public:
    virtual ~FilaRegistro() = default;
    virtual bool ExisteCampo(const QString& nombre) const = 0;
    virtual Variant Valor(const QString& nombre) const = 0;
};

// Named values, names in any letter case.
class FilaMapa : public FilaRegistro {
public:
    FilaMapa& Poner(const QString& nombre, const Variant& valor) {
        valores_.insert(nombre.trimmed().toUpper(), valor);
        return *this;
    }
    bool ExisteCampo(const QString& nombre) const override { return valores_.contains(nombre.trimmed().toUpper()); }
    Variant Valor(const QString& nombre) const override { return valores_.value(nombre.trimmed().toUpper()); }

private:
    QHash<QString, Variant> valores_;
};

}  // namespace telvar::scripts
