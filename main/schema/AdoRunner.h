#pragma once
// Runs the builder's statements on a data-layer connection.
#include "StatementRunner.h"

namespace telvar::ado {
class Connection;
}

namespace telvar::schema {

class AdoRunner : public StatementRunner {
public:
    explicit AdoRunner(telvar::ado::Connection& connection) : cn_(connection) {}
    void execute(const QString& sql) override;
    QString scalar(const QString& sql) override;

private:
    telvar::ado::Connection& cn_;
};

}  // namespace telvar::schema
