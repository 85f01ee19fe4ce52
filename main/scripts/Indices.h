#pragma once
// The indexes of a table model, in line order, each under its name ("PrimaryKey" for the
// primary key).
#include <memory>

#include "Collection.h"
#include "Indice.h"

namespace telvar::scripts {

using IndicePtr = std::shared_ptr<Indice>;

class Indices {
public:
    // Kind "PRIMARY KEY", "UNIQUE KEY" or "KEY" and one index line. Error 5 for a line
    // without "(", 457 for a second index of the same name.
    IndicePtr AddDef(const QString& Tipo, const QString& StrDef);
    IndicePtr Add(const QString& Key, const QString& sKey = QString());
    // nullptr when missing.
    IndicePtr Item(const CollectionIndex& i) const;
    int Count() const { return col_.count(); }
    void Remove(const CollectionIndex& i) { col_.remove(i); }
    auto begin() const { return col_.begin(); }
    auto end() const { return col_.end(); }

private:
    Collection<IndicePtr> col_;
};

}  // namespace telvar::scripts
