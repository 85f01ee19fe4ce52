#pragma once
// The current record of a recordset as the row source of the table model's row editing.
#include "FilaRegistro.h"
#include "Tablas.h"

#include <functional>
#include <memory>
#include <optional>

namespace telvar::ado {
class Connection;
class Recordset;
using RecordsetPtr = std::shared_ptr<Recordset>;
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
// The text of a "SHOW CREATE TABLE" answer `abrir` opens (nullopt when the table is missing or
// the server refused).
std::optional<QString> TextoDefinicion(const std::function<ado::RecordsetPtr()>& abrir);

}  // namespace telvar::scripts
