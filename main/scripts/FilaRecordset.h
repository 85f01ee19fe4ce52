#pragma once
// The current record of a recordset as the row source of the table model's row editing.
#include "FilaRegistro.h"
#include "Tablas.h"

namespace telvar::ado {
class Connection;
class Recordset;
}  // namespace telvar::ado

namespace telvar::scripts {

class FilaRecordset : public FilaRegistro {
public:
    explicit FilaRecordset(ado::Recordset& rs) : rs_(rs) {}
    bool ExisteCampo(const QString& nombre) const override;
    Variant Valor(const QString& nombre) const override;

private:
    ado::Recordset& rs_;
};

// Reads "SHOW CREATE TABLE" text through the connection (nullopt when the table is missing).
Tablas::LectorDefinicion LectorDefinicion(ado::Connection& cn);

}  // namespace telvar::scripts
