/*
 * Keeps one entry per key: Add asks ExisteItem before it appends, and Item turns a failed lookup
 * into a null pointer instead of an error.
 */
#include "TablasPrmt.h"

namespace telvar::appdef {

TablaPrmtPtr TablasPrmt::Add(const QString& Key, const QString& CmpLlave, const QString& SEP) {
    TablaPrmtPtr hay;
    // For a key already listed, CmpLlave and SEP are ignored and the first call's values stay.
    if (ExisteItem(Key, &hay)) return hay;
    auto t = std::make_shared<TablaPrmt>();
    t->Key = Key;
    t->CampoLlave = CmpLlave;
    t->SepLlave = SEP;
    lista_.add(t, Key);
    return t;
}

TablaPrmtPtr TablasPrmt::Item(const CollectionIndex& IndexKey) const {
    TablaPrmtPtr t;
    ExisteItem(IndexKey, &t);
    return t;
}

bool TablasPrmt::ExisteItem(const CollectionIndex& IndexKey, TablaPrmtPtr* ITM) const {
    try {
        const TablaPrmtPtr& t = lista_.item(IndexKey);
        if (ITM) *ITM = t;
        return true;
    } catch (const VbError&) {
        // ITM is left as it was.
        return false;
    }
}

}  // namespace telvar::appdef
