#pragma once
// The columns of a table model, in line order, keyed by column name.
#include <memory>

#include "CampoBD.h"
#include "Collection.h"

namespace telvar::scripts {

using CampoBDPtr = std::shared_ptr<CampoBD>;

class CamposBD {
public:
    QString NombreTabla;

    // One column line (without its trailing comma). Error 457 for a second column of the same name.
    CampoBDPtr AddDef(const QString& StrDef);
    // A column made by hand; stored without key.
    CampoBDPtr Add(const QString& Key, const QString& Tabla, const QString& TipoDato, const QString& Opciones);
    // By position from 1 or by name; nullptr (after a status-line message) when missing.
    CampoBDPtr Item(const CollectionIndex& vntIndexKey) const;
    int Count() const { return col_.count(); }
    void Remove(const CollectionIndex& vntIndexKey) { col_.remove(vntIndexKey); }
    bool Existe(const QString& nombre, CampoBDPtr* ObjCmp = nullptr) const;

    auto begin() const { return col_.begin(); }
    auto end() const { return col_.end(); }

private:
    Collection<CampoBDPtr> col_;
};

}  // namespace telvar::scripts
