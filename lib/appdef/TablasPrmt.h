#pragma once
// The tables a section writes, in the order their first key field was loaded.
#include <QString>
#include <memory>

#include "Collection.h"
#include "TablaPrmt.h"

namespace telvar::appdef {

using TablaPrmtPtr = std::shared_ptr<TablaPrmt>;

class TablasPrmt {
public:
    // The entry of that table (any case) unchanged, or a new one appended.
    TablaPrmtPtr Add(const QString& Key, const QString& CmpLlave, const QString& SEP = QStringLiteral("'"));
    // By position from 1 or table name; nullptr when there is none.
    TablaPrmtPtr Item(const CollectionIndex& IndexKey) const;
    bool ExisteItem(const CollectionIndex& IndexKey, TablaPrmtPtr* ITM = nullptr) const;
    int Count() const { return lista_.count(); }
    // Errors of the list (9, 5) reach the caller.
    void Remove(const CollectionIndex& vntIndexKey) { lista_.remove(vntIndexKey); }

    auto begin() const { return lista_.begin(); }
    auto end() const { return lista_.end(); }

private:
    Collection<TablaPrmtPtr> lista_;
};

}  // namespace telvar::appdef
