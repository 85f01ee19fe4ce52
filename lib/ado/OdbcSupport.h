#pragma once
// Internal: owned ODBC handles and diagnostics. Text crosses the driver as UTF-8 (the
// connection asks for utf8mb4), so the narrow calls carry every character.
#include <sql.h>
#include <sqlext.h>

#include <QByteArray>
#include <QList>
#include <QString>

#include "AdoError.h"

namespace telvar::ado::odbc {

// The one environment of the process (ODBC 3, no connection pooling).
SQLHENV environment();

QList<ErrorItem> diagnostics(SQLSMALLINT handleType, SQLHANDLE handle);

// Throws AdoError with the diagnostics when rc is not a success.
void check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const QString& context);

[[noreturn]] void fail(SQLSMALLINT handleType, SQLHANDLE handle, const QString& context);

class Statement {
public:
    explicit Statement(SQLHDBC dbc);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    SQLHSTMT handle() const { return h_; }
    void closeCursor();
    void resetBindings();
    [[noreturn]] void fail(const QString& context) const { odbc::fail(SQL_HANDLE_STMT, h_, context); }
    void check(SQLRETURN rc, const QString& context) const { odbc::check(rc, SQL_HANDLE_STMT, h_, context); }

private:
    SQLHSTMT h_ = SQL_NULL_HSTMT;
};

inline SQLCHAR* sqlText(QByteArray& utf8) { return reinterpret_cast<SQLCHAR*>(utf8.data()); }

}  // namespace telvar::ado::odbc
