#pragma once
// A look at each statement a connection sends, just before it goes. Tests drop a connection
// between two statements through it; the program installs none.
#include <QString>
#include <functional>

namespace telvar::ado {

class Connection;

using StatementObserver = std::function<void(const Connection& connection, const QString& sql)>;

// Process-wide; an empty function removes it.
void setStatementObserver(StatementObserver observer);

}  // namespace telvar::ado
