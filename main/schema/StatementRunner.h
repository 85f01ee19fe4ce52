#pragma once
// What the company-database builder needs of a connection: run a statement, read one value.
// Failures are thrown (the connection's own error type).
#include <QString>

namespace telvar::schema {

class StatementRunner {
public:
    virtual ~StatementRunner() = default;
    virtual void execute(const QString& sql) = 0;
    // First column of the first row; a null QString when there is no row or the value is NULL.
    virtual QString scalar(const QString& sql) = 0;
};

}  // namespace telvar::schema
