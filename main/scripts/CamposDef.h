/*
 * Holds column changes as shared CampoDef objects: Add stores one with just its Key set and
 * returns the same pointer, so the caller fills in the rest afterwards and the stored entry shows
 * it.
 */
#pragma once
// Column changes to be written as ALTER TABLE clauses.
#include <memory>

#include "CampoDef.h"
#include "Collection.h"

namespace telvar::scripts {

using CampoDefPtr = std::shared_ptr<CampoDef>;

class CamposDef {
public:
    CampoDefPtr Add(const QString& Key, const QString& sKey = QString()) {
        auto c = std::make_shared<CampoDef>();
        c->Key = Key;
        col_.add(c, sKey);
        return c;
    }
    CampoDefPtr Item(const CollectionIndex& i) const { return col_.item(i); }
    int Count() const { return col_.count(); }
    void Remove(const CollectionIndex& i) { col_.remove(i); }
    auto begin() const { return col_.begin(); }
    auto end() const { return col_.end(); }

private:
    Collection<CampoDefPtr> col_;
};

}  // namespace telvar::scripts
