/*
 * Keeps the recordsets of an export in a list of shared items, whose order is the order of
 * iteration. Access by name goes through one linear search, Indice, while positions are checked
 * against the list and shifted from 1-based to 0-based.
 */
#include "TsrRSs.h"

#include "VbError.h"

namespace telvar::dbaccess {

TsrRSs::TsrRSs() : TsrRS_(std::make_shared<TsrRS>()) {}

// Returns a 0-based index, or -1 when absent; callers must not pass it on as a public position.
int TsrRSs::Indice(const QString& nombre) const {
    for (int k = 0; k < items_.size(); ++k)
        if (items_[k]->Key.compare(nombre, Qt::CaseInsensitive) == 0) return k;
    return -1;
}

std::shared_ptr<TsrRS> TsrRSs::Add(ado::RecordsetPtr rst, const QString& NombreTabla, const QString& CampoLlave,
                                   const QString& SepLlave) {
    if (!rst) return nullptr;
    // "Datos" and "DATOS" collide here, and so does a second Add that leaves the name at its
    // default.
    if (Indice(NombreTabla) >= 0)
        throw telvar::VbError(457, QStringLiteral("This key is already associated with an element of this collection"));
    auto item = std::make_shared<TsrRS>();
    item->Key = NombreTabla;
    item->rs = std::move(rst);
    item->CampoLlave = CampoLlave;
    item->SepLlave = SepLlave;
    items_.append(item);
    return item;
}

std::shared_ptr<TsrRS> TsrRSs::Item(int posicion) const {
    if (posicion < 1 || posicion > items_.size()) throw telvar::VbError(9, QStringLiteral("Subscript out of range"));
    return items_[posicion - 1];
}

std::shared_ptr<TsrRS> TsrRSs::Item(const QString& nombre) const {
    const int k = Indice(nombre);
    if (k < 0) throw telvar::VbError::invalidProcedureCall();
    return items_[k];
}

void TsrRSs::Remove(int posicion) {
    if (posicion < 1 || posicion > items_.size()) throw telvar::VbError(9, QStringLiteral("Subscript out of range"));
    // Later items move up: after Remove(1), the former item 2 answers to position 1.
    items_.removeAt(posicion - 1);
}

void TsrRSs::Remove(const QString& nombre) {
    const int k = Indice(nombre);
    if (k < 0) throw telvar::VbError::invalidProcedureCall();
    items_.removeAt(k);
}

}  // namespace telvar::dbaccess
