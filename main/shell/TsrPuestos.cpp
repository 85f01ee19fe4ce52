/*
 * Turns the current row of a recordset into a shared workstation record and files it in a keyed
 * collection, from which callers fetch it back.
 */
#include "TsrPuestos.h"

#include "Fields.h"
#include "Variant.h"

namespace telvar::shell {

TsrPuestoPtr TsrPuestos::Add(ado::Recordset& rs) {
    if (rs.RecordCount() <= 0 || rs.isBOF() || rs.isEOF()) return nullptr;
    auto p = std::make_shared<TsrPuesto>();
    p->Index = int(rs.AbsolutePosition() - 1);
    p->CODIGO = rs.Fields()["IdPuesto"].Value().toText();
    p->Nombre = rs.Fields()["Nombre"].Value().toText();
    // A null PerExNe leaves the permission off, and cBool is not called on it.
    const Variant dse = rs.Fields()["PerExNe"].Value();
    p->PermitirDSE = !dse.isNull() && dse.cBool();
    items_.add(p, QStringLiteral("P") + p->CODIGO);
    return p;
}

TsrPuestoPtr TsrPuestos::Item(const CollectionIndex& index) const { return items_.item(index); }

}  // namespace telvar::shell
