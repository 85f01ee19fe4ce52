/*
 * Reads column values and table definitions from recordsets. FilaRecordset reads whichever record
 * is current at the time of the call, and the reader from LectorDefinicion sends a new query for
 * each table.
 */
#include "FilaRecordset.h"

#include "BD_ADO.h"
#include "Connection.h"
#include "Field.h"
#include "Fields.h"
#include "Recordset.h"
#include "VbError.h"

namespace telvar::scripts {

bool FilaRecordset::ExisteCampo(const QString& nombre) const { return rs_.Fields().contains(nombre); }

Variant FilaRecordset::Valor(const QString& nombre) const {
    const int i = rs_.Fields().indexOf(nombre);
    return i < 0 ? Variant() : rs_.Fields().Item(i).Value();
}

std::optional<QString> TextoDefinicion(const std::function<ado::RecordsetPtr()>& abrir) {
    try {
        ado::RecordsetPtr rs = abrir();
        if (!rs || rs->isEOF()) return std::nullopt;
        // For a view the server names this column "Create View", so a view gives nullopt.
        const int i = rs->Fields().indexOf(QStringLiteral("Create Table"));
        if (i < 0) return std::nullopt;
        return rs->Fields().Item(i).Value().toText();
    } catch (const VbError&) {
        return std::nullopt;
    }
}

Tablas::LectorDefinicion LectorDefinicion(ado::Connection& cn) {
    // The reader keeps a reference to cn, so the connection must outlive it.
    return [&cn](const QString& nombre) { return TextoDefinicion([&] { return cn.Execute(SentenciaShowCreate(nombre)); }); };
}

}  // namespace telvar::scripts
