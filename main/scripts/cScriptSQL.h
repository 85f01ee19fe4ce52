#pragma once
// Ordered list of statements that one party builds and another runs in one transaction.
#include <memory>

#include "Collection.h"
#include "cSentencia.h"

namespace telvar::scripts {

using cSentenciaPtr = std::shared_ptr<cSentencia>;

class cScriptSQL {
public:
    cSentenciaPtr Add(const QString& Sentencia, const QString& sKey = QString());
    // Appends the same object (not a copy).
    void AddItem(const cSentenciaPtr& cs, const QString& sKey = QString());
    cSentenciaPtr Item(const CollectionIndex& vntIndexKey) const { return col_.item(vntIndexKey); }
    int Count() const { return col_.count(); }
    void Remove(const CollectionIndex& vntIndexKey) { col_.remove(vntIndexKey); }

    auto begin() const { return col_.begin(); }
    auto end() const { return col_.end(); }

private:
    Collection<cSentenciaPtr> col_;
};

}  // namespace telvar::scripts
