#pragma once
// Statements built as UTF-8 bytes (a restore's multi-row INSERTs of a few hundred kilobytes) run
// without a round trip through UTF-16 on the way to the driver.
#include <QByteArray>

namespace telvar::ado {

class Connection;

// Runs a statement given in UTF-8 and returns the rows it changed. INSERT, REPLACE, UPDATE and
// DELETE go to the driver as their bytes are; any other statement runs through
// Connection::Execute. Errors as Execute reports them.
long long executeUtf8(Connection& cn, const QByteArray& sql);

}  // namespace telvar::ado
