#pragma once
// The workstations of the chooser: one record per row of `puestos`, kept under "P" + its id.
#include "Collection.h"
#include "Recordset.h"

#include <QString>
#include <memory>

namespace telvar::shell {

struct TsrPuesto {
    QString CODIGO;           // puestos.IdPuesto as text
    QString Nombre;
    int Index = 0;            // row position from 0, equal to the line of the chooser's list
    bool PermitirDSE = false; // puestos.PerExNe
};
using TsrPuestoPtr = std::shared_ptr<TsrPuesto>;

class TsrPuestos {
public:
    // The workstation of the row `rs` stands on, added under "P" + its id; nothing when the
    // recordset has no current row. A second workstation with the same id is refused (error 457).
    TsrPuestoPtr Add(ado::Recordset& rs);
    // By key ("P1") or position from 1; a key or position that holds nothing is an error.
    TsrPuestoPtr Item(const CollectionIndex& index) const;
    int Count() const { return items_.count(); }
    void Remove(const CollectionIndex& index) { items_.remove(index); }
    bool Existe(const QString& clave) const { return items_.exists(clave); }

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    Collection<TsrPuestoPtr> items_;
};

}  // namespace telvar::shell
