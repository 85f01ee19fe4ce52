#pragma once
// Runs the builders' statements on a data-layer connection.
#include "StatementRunner.h"

namespace telvar::ado {

class Connection;

class AdoRunner : public StatementRunner {
public:
    explicit AdoRunner(Connection& connection) : cn_(connection) {}
    void execute(const QString& sql) override;
    QString scalar(const QString& sql) override;
    QStringList column(const QString& sql) override;

private:
    Connection& cn_;
};

}  // namespace telvar::ado
