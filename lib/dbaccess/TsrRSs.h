#pragma once
// Collection of named recordsets (TsrRS) in the order of adding; names compare without regard
// to letter case and may not repeat.
#include <QList>
#include <QString>
#include <memory>

#include "TsrRS.h"

namespace telvar::dbaccess {

class TsrRSs {
public:
    TsrRSs();

    // A spare item reference, kept for callers; the export does not use it.
    std::shared_ptr<TsrRS> TsrRS_;

    // Adds the recordset (the same object, not a copy). No recordset: nothing added, nullptr.
    // A name already present raises the collection's duplicate-key error (VbError 457).
    std::shared_ptr<TsrRS> Add(ado::RecordsetPtr rst, const QString& NombreTabla = QStringLiteral("datos"),
                               const QString& CampoLlave = QString(), const QString& SepLlave = QString());
    // 1-based position; error 9 when out of range.
    std::shared_ptr<TsrRS> Item(int posicion) const;
    // By name; error 5 when absent.
    std::shared_ptr<TsrRS> Item(const QString& nombre) const;
    int Count() const { return int(items_.size()); }
    void Remove(int posicion);
    void Remove(const QString& nombre);

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    int Indice(const QString& nombre) const;
    QList<std::shared_ptr<TsrRS>> items_;
};

}  // namespace telvar::dbaccess
