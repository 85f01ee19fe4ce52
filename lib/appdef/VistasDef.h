#pragma once
// The named views of a form; filled by clients, not by the loaders.
#include <QString>
#include <memory>

#include "Collection.h"
#include "VistaDef.h"

namespace telvar::appdef {

using VistaDefPtr = std::shared_ptr<VistaDef>;

class VistasDef {
public:
    // A new view named Key, stored under sKey when that is not empty; a key already there
    // fails with 457 and nothing is added.
    VistaDefPtr Add(const QString& Key, const QString& sKey = QString()) {
        auto v = std::make_shared<VistaDef>();
        v->Key = Key;
        lista_.add(v, sKey);
        return v;
    }
    VistaDefPtr Item(const CollectionIndex& vntIndexKey) const { return lista_.item(vntIndexKey); }
    int Count() const { return lista_.count(); }
    void Remove(const CollectionIndex& vntIndexKey) { lista_.remove(vntIndexKey); }
    auto begin() const { return lista_.begin(); }
    auto end() const { return lista_.end(); }

private:
    Collection<VistaDefPtr> lista_;
};

}  // namespace telvar::appdef
