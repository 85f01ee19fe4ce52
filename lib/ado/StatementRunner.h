#pragma once
// What the builders of company databases and grants need of a connection: run a statement, read
// values. Failures are thrown (the connection's own error type).
#include <QString>
#include <QStringList>

namespace telvar::ado {

class StatementRunner {
public:
    virtual ~StatementRunner() = default;
    virtual void execute(const QString& sql) = 0;
    // First column of the first row; a null QString when there is no row or the value is NULL.
    virtual QString scalar(const QString& sql) = 0;
    // First column of every row.
    virtual QStringList column(const QString& sql) = 0;
};

}  // namespace telvar::ado
