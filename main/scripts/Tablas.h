#pragma once
// A caller's set of table models, keyed by "Table-" and the table name, read from the server
// with "SHOW CREATE TABLE" or from a definition text.
#include <functional>
#include <optional>

#include "Tabla.h"

namespace telvar::scripts {

class Tablas {
public:
    // The server's CREATE TABLE text of a table, nullopt when it cannot be read. The caller
    // sets it (from its connection object) before the first Add without text.
    using LectorDefinicion = std::function<std::optional<QString>(const QString& nombre)>;
    LectorDefinicion CnADO;

    // By its parsed name; false when a table of that name is held.
    bool AddTbl(const TablaPtr& t);
    // The held table, or a new one from StrDef (or from the server when StrDef is empty);
    // nullptr when the definition cannot be read or parsed.
    TablaPtr Add(const QString& Nombre, const QString& StrDef = QString());
    // By position from 1 or by full key ("Table-" and the name); error to the caller when missing.
    TablaPtr Item(const CollectionIndex& vntIndexKey) const { return col_.item(vntIndexKey); }
    int Count() const { return col_.count(); }
    // By table name; names not held are ignored.
    void Remove(const QString& Nombre);
    bool Existe(const QString& Nombre, TablaPtr* ObjTbl = nullptr) const;
    std::uint8_t MaximoNivel();

    auto begin() const { return col_.begin(); }
    auto end() const { return col_.end(); }

private:
    Collection<TablaPtr> col_;
    std::uint8_t maximoNivel_ = 0;
    QString ultimaDef_;
};

// The text "SHOW CREATE TABLE" is sent with.
QString SentenciaShowCreate(const QString& nombre);

}  // namespace telvar::scripts
