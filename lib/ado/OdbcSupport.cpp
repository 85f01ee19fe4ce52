/*
 * Wraps the ODBC handles and error reporting that the rest of the library builds on. A return code
 * goes to check(), which passes success and hands a failure to fail(); that collects the handle's
 * diagnostic records and throws them as one AdoError. Statement owns a single statement handle,
 * allocated in its constructor and freed in its destructor.
 */
#include "OdbcSupport.h"

namespace telvar::ado::odbc {

SQLHENV environment() {
    // Runs once, on the first call, even with several threads. If it throws, the next call tries
    // again.
    static SQLHENV env = [] {
        // Set on the null handle, pooling applies to the whole process, and it has to be set
        // before the environment is allocated.
        SQLSetEnvAttr(SQL_NULL_HENV, SQL_ATTR_CONNECTION_POOLING, reinterpret_cast<SQLPOINTER>(SQL_CP_OFF), 0);
        SQLHENV h = SQL_NULL_HENV;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h)))
            throw AdoError(adErrProviderFailed, QStringLiteral("No se pudo iniciar el administrador ODBC."));
        // The version must be declared before a connection is allocated on this environment.
        SQLSetEnvAttr(h, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        return h;
    }();
    return env;
}

QList<ErrorItem> diagnostics(SQLSMALLINT handleType, SQLHANDLE handle) {
    QList<ErrorItem> out;
    if (!handle) return out;
    for (SQLSMALLINT i = 1;; ++i) {
        SQLCHAR state[6] = {0};
        SQLINTEGER native = 0;
        SQLCHAR msg[2048] = {0};
        SQLSMALLINT len = 0;
        // Records count from 1 and the loop ends at the first number without one. A message longer
        // than the buffer is cut but still counts as success, so its record is kept.
        SQLRETURN rc = SQLGetDiagRec(handleType, handle, i, state, &native, msg, sizeof msg, &len);
        if (!SQL_SUCCEEDED(rc)) break;
        ErrorItem e;
        e.sqlState = QString::fromLatin1(reinterpret_cast<char*>(state));
        e.nativeError = native;
        e.description = QString::fromUtf8(reinterpret_cast<char*>(msg));
        e.source = QStringLiteral("ODBC");
        out << e;
    }
    return out;
}

void fail(SQLSMALLINT handleType, SQLHANDLE handle, const QString& context) {
    QList<ErrorItem> items = diagnostics(handleType, handle);
    // Informational records (01xxx) say nothing about the failure itself.
    QList<ErrorItem> real;
    for (const auto& e : items)
        if (!e.sqlState.startsWith(QLatin1String("01"))) real << e;
    // When all the records are informational they are better than nothing, so they are reported
    // after all.
    if (real.isEmpty()) real = items;
    QString text = real.isEmpty() ? QStringLiteral("Error del controlador ODBC") : real.first().description;
    // The context appears only when the driver left no record at all.
    if (!context.isEmpty() && real.isEmpty()) text += QStringLiteral(" (") + context + QLatin1Char(')');
    throw AdoError(adErrProviderFailed, text, real);
}

void check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const QString& context) {
    // SQL_NO_DATA is an ordinary outcome, such as the end of the rows, so callers must test for it
    // themselves.
    if (SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA) return;
    fail(handleType, handle, context);
}

Statement::Statement(SQLHDBC dbc) {
    SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, dbc, &h_);
    // No statement handle exists yet, so the diagnostics are read from the connection.
    if (!SQL_SUCCEEDED(rc)) odbc::fail(SQL_HANDLE_DBC, dbc, QStringLiteral("statement"));
}

Statement::~Statement() {
    if (h_) SQLFreeHandle(SQL_HANDLE_STMT, h_);
}

// SQL_CLOSE discards pending rows but keeps the prepared statement and its bindings, and is
// harmless when no cursor is open.
void Statement::closeCursor() { SQLFreeStmt(h_, SQL_CLOSE); }

void Statement::resetBindings() {
    SQLFreeStmt(h_, SQL_UNBIND);
    SQLFreeStmt(h_, SQL_RESET_PARAMS);
}

}  // namespace telvar::ado::odbc
