#include "RawOdbc.h"

#include <sql.h>
#include <sqlext.h>

#include "ConnectionString.h"

namespace telvar::test {
namespace {

OdbcError diag(SQLSMALLINT type, SQLHANDLE h, const QString& context) {
    SQLCHAR state[6] = {0};
    SQLINTEGER native = 0;
    SQLCHAR msg[1024] = {0};
    SQLSMALLINT len = 0;
    QString text = context;
    QString st;
    if (SQL_SUCCEEDED(SQLGetDiagRec(type, h, 1, state, &native, msg, sizeof msg, &len))) {
        st = QString::fromLatin1(reinterpret_cast<char*>(state));
        text += QStringLiteral(": [%1] (%2) %3").arg(st).arg(native).arg(QString::fromUtf8(reinterpret_cast<char*>(msg)));
    }
    return OdbcError(text, native, st);
}

struct Stmt {
    SQLHSTMT h = SQL_NULL_HSTMT;
    explicit Stmt(SQLHDBC dbc) { SQLAllocHandle(SQL_HANDLE_STMT, dbc, &h); }
    ~Stmt() { if (h) SQLFreeHandle(SQL_HANDLE_STMT, h); }
};

}  // namespace

RawOdbc::RawOdbc(const QString& cs) {
    // The client library looks for its option files once, at its first connection.
    ado::useClientOptionFile();
    SQLHENV env = SQL_NULL_HENV;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    env_ = env;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    dbc_ = dbc;
    QByteArray c = cs.toUtf8();
    SQLRETURN rc = SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(c.data()), SQL_NTS,
                                    nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) {
        OdbcError e = diag(SQL_HANDLE_DBC, dbc, QStringLiteral("connect"));
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, env);
        dbc_ = env_ = nullptr;
        throw e;
    }
}

RawOdbc::~RawOdbc() {
    if (dbc_) {
        SQLDisconnect(static_cast<SQLHDBC>(dbc_));
        SQLFreeHandle(SQL_HANDLE_DBC, static_cast<SQLHDBC>(dbc_));
    }
    if (env_) SQLFreeHandle(SQL_HANDLE_ENV, static_cast<SQLHENV>(env_));
}

long long RawOdbc::exec(const QString& sql) {
    Stmt s(static_cast<SQLHDBC>(dbc_));
    QByteArray q = sql.toUtf8();
    SQLRETURN rc = SQLExecDirect(s.h, reinterpret_cast<SQLCHAR*>(q.data()), SQL_NTS);
    if (rc == SQL_NO_DATA) return 0;
    if (!SQL_SUCCEEDED(rc)) throw diag(SQL_HANDLE_STMT, s.h, sql.left(200));
    SQLLEN n = -1;
    SQLRowCount(s.h, &n);
    return n;
}

QList<QStringList> RawOdbc::rows(const QString& sql) {
    Stmt s(static_cast<SQLHDBC>(dbc_));
    QByteArray q = sql.toUtf8();
    SQLRETURN rc = SQLExecDirect(s.h, reinterpret_cast<SQLCHAR*>(q.data()), SQL_NTS);
    if (!SQL_SUCCEEDED(rc)) throw diag(SQL_HANDLE_STMT, s.h, sql.left(200));
    SQLSMALLINT cols = 0;
    SQLNumResultCols(s.h, &cols);
    QList<QStringList> out;
    while (SQL_SUCCEEDED(SQLFetch(s.h))) {
        QStringList row;
        for (SQLUSMALLINT c = 1; c <= cols; ++c) {
            QByteArray value;
            char buf[4096];
            SQLLEN ind = 0;
            bool isNull = false;
            for (;;) {
                rc = SQLGetData(s.h, c, SQL_C_CHAR, buf, sizeof buf, &ind);
                if (rc == SQL_NO_DATA) break;
                if (!SQL_SUCCEEDED(rc)) throw diag(SQL_HANDLE_STMT, s.h, QStringLiteral("fetch"));
                if (ind == SQL_NULL_DATA) { isNull = true; break; }
                qsizetype got = (ind == SQL_NO_TOTAL || ind >= SQLLEN(sizeof buf)) ? qsizetype(sizeof buf - 1) : qsizetype(ind);
                value.append(buf, got);
                if (rc == SQL_SUCCESS) break;
            }
            row << (isNull ? QString() : value.isEmpty() ? QString(QLatin1String("")) : QString::fromUtf8(value));
        }
        out << row;
    }
    return out;
}

QString RawOdbc::scalar(const QString& sql) {
    auto r = rows(sql);
    if (r.isEmpty() || r.first().isEmpty()) return QString();
    return r.first().first();
}

}  // namespace telvar::test
