#pragma once
// The foreign keys of a table model, in line order, each under its name.
#include <memory>

#include "Collection.h"
#include "Constrain.h"

namespace telvar::scripts {

using ConstrainPtr = std::shared_ptr<Constrain>;

class Constrains {
public:
    // One CONSTRAINT line. Error 457 for a second constraint of the same name.
    ConstrainPtr AddDef(const QString& StrDef);
    // Every CONSTRAINT line of a CREATE TABLE text, one definition a line as the server writes
    // it. Error 457 as AddDef.
    void AddDefs(const QString& TableDef);
    ConstrainPtr Add(const QString& Key, const QString& sKey = QString());
    ConstrainPtr Item(const CollectionIndex& i) const;
    int Count() const { return col_.count(); }
    void Remove(const CollectionIndex& i) { col_.remove(i); }
    auto begin() const { return col_.begin(); }
    auto end() const { return col_.end(); }

private:
    Collection<ConstrainPtr> col_;
};

}  // namespace telvar::scripts
