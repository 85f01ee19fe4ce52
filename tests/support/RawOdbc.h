#pragma once
// Minimal ODBC access for test fixtures only: creating and dropping scratch databases and
// checking results independently of the data layer under test.
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace telvar::test {

class OdbcError : public std::runtime_error {
public:
    OdbcError(const QString& what, int native, const QString& state)
        : std::runtime_error(what.toStdString()), native(native), sqlState(state) {}
    int native;
    QString sqlState;
};

class RawOdbc {
public:
    explicit RawOdbc(const QString& connectionString);
    ~RawOdbc();
    RawOdbc(const RawOdbc&) = delete;
    RawOdbc& operator=(const RawOdbc&) = delete;

    // Runs a statement; throws OdbcError on failure. Returns rows affected (or -1).
    long long exec(const QString& sql);
    // First column of the first row as text; null reads as a null QString.
    QString scalar(const QString& sql);
    // All rows, every column as text (null as a null QString).
    QList<QStringList> rows(const QString& sql);

private:
    void* env_ = nullptr;
    void* dbc_ = nullptr;
};

}  // namespace telvar::test
