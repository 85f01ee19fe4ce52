/*
 * Owns the environment and connection handles, so a setting made by one statement holds for the
 * next.
 */
#pragma once
// Runs the builder's statements on one ODBC connection.
#include <QString>

#include "StatementRunner.h"

namespace telvar::schema {

class OdbcRunner : public StatementRunner {
public:
    explicit OdbcRunner(const QString& connectionString);
    ~OdbcRunner() override;
    OdbcRunner(const OdbcRunner&) = delete;
    OdbcRunner& operator=(const OdbcRunner&) = delete;

    void execute(const QString& sql) override;
    QString scalar(const QString& sql) override;

private:
    // Kept as void* so that includers need no ODBC headers.
    void* env_ = nullptr;
    void* dbc_ = nullptr;
};

}  // namespace telvar::schema
