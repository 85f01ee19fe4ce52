/*
 * Opens one ODBC connection, fixes its SQL mode and runs every later statement on it. Each
 * execute() or scalar() call allocates its own statement handle and frees it on leaving, also when
 * it throws. ODBC return codes are turned into std::runtime_error by failure(), which has to read
 * the diagnostics while the failing handle still exists.
 */
#include "OdbcRunner.h"

#include <sql.h>
#include <sqlext.h>
#include <stdexcept>

namespace telvar::schema {
namespace {

// The server's message only: statement texts may carry passwords.
std::runtime_error failure(SQLSMALLINT type, SQLHANDLE h, const char* what) {
    SQLCHAR state[6] = {0};
    SQLINTEGER native = 0;
    SQLCHAR msg[1024] = {0};
    SQLSMALLINT len = 0;
    QString text = QString::fromLatin1(what);
    // Only the first diagnostic record is read; when there is none, the text stays as the caller's
    // word.
    if (SQL_SUCCEEDED(SQLGetDiagRec(type, h, 1, state, &native, msg, sizeof msg, &len)))
        text += QStringLiteral(": [%1] (%2) %3")
                    .arg(QString::fromLatin1(reinterpret_cast<char*>(state)))
                    .arg(native)
                    .arg(QString::fromUtf8(reinterpret_cast<char*>(msg)));
    return std::runtime_error(text.toStdString());
}

struct Stmt {
    SQLHSTMT h = SQL_NULL_HSTMT;
    explicit Stmt(SQLHDBC dbc) { SQLAllocHandle(SQL_HANDLE_STMT, dbc, &h); }
    ~Stmt() {
        if (h) SQLFreeHandle(SQL_HANDLE_STMT, h);
    }
};

}  // namespace

OdbcRunner::OdbcRunner(const QString& connectionString) {
    SQLHENV env = SQL_NULL_HENV;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    // The version has to be set before a connection handle can be allocated from the environment.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    env_ = env;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    dbc_ = dbc;
    QByteArray c = connectionString.toUtf8();
    const SQLRETURN rc = SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(c.data()), SQL_NTS, nullptr, 0,
                                          nullptr, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) {
        // The message is read before the handles go, as freeing them discards their diagnostics.
        auto e = failure(SQL_HANDLE_DBC, dbc, "connect");
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, env);
        dbc_ = env_ = nullptr;
        throw e;
    }
    // The same strict mode the program's connections use, so missing defaults show here.
    execute(QStringLiteral("SET SESSION sql_mode = "
                           "'STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_AUTO_CREATE_USER,NO_ENGINE_SUBSTITUTION'"));
}

OdbcRunner::~OdbcRunner() {
    // ODBC wants the reverse of the opening order: disconnect, free the connection, then its
    // environment.
    if (dbc_) {
        SQLDisconnect(static_cast<SQLHDBC>(dbc_));
        SQLFreeHandle(SQL_HANDLE_DBC, static_cast<SQLHDBC>(dbc_));
    }
    if (env_) SQLFreeHandle(SQL_HANDLE_ENV, static_cast<SQLHENV>(env_));
}

void OdbcRunner::execute(const QString& sql) {
    Stmt s(static_cast<SQLHDBC>(dbc_));
    QByteArray q = sql.toUtf8();
    const SQLRETURN rc = SQLExecDirect(s.h, reinterpret_cast<SQLCHAR*>(q.data()), SQL_NTS);
    // SQL_NO_DATA is what an UPDATE or DELETE that touches no row returns, so it is no failure.
    if (rc != SQL_NO_DATA && !SQL_SUCCEEDED(rc)) throw failure(SQL_HANDLE_STMT, s.h, "statement refused");
}

QString OdbcRunner::scalar(const QString& sql) {
    Stmt s(static_cast<SQLHDBC>(dbc_));
    QByteArray q = sql.toUtf8();
    if (!SQL_SUCCEEDED(SQLExecDirect(s.h, reinterpret_cast<SQLCHAR*>(q.data()), SQL_NTS)))
        throw failure(SQL_HANDLE_STMT, s.h, "query refused");
    if (!SQL_SUCCEEDED(SQLFetch(s.h))) return QString();
    char buf[4096];
    SQLLEN ind = 0;
    // A NULL value gives a null QString, while an empty text gives an empty one that is not null.
    if (!SQL_SUCCEEDED(SQLGetData(s.h, 1, SQL_C_CHAR, buf, sizeof buf, &ind)) || ind == SQL_NULL_DATA) return QString();
    return QString::fromUtf8(buf);
}

}  // namespace telvar::schema
