// A master-detail document of 1,000 statements saved through the generic windows' save
// transaction, against the same statements in one transaction on a plain ODBC loop.
// Run it with scripts/bench forms_bench (a private server, Release build).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <sql.h>
#include <sqlext.h>

#include "ConnectionString.h"
#include "BenchServer.h"
#include "TransaccionGuardar.h"
#include "TsrADO.h"
#include "cScriptSQL.h"

using namespace telvar;
using namespace telvar::bench;

namespace {

constexpr int kSentencias = 1000;

QString Sentencia(int documento, int i) {
    return QStringLiteral("INSERT INTO items (IdDoc, Linea, Producto, Cantidad, Valor) VALUES ('D%1', %2, 'P%3', %4, %5)")
        .arg(documento)
        .arg(i)
        .arg(i % 97)
        .arg(i % 13 + 1)
        .arg(i * 1.25, 0, 'f', 2);
}

void Vaciar(dbaccess::TsrADO& ed) { Ejecutar(ed, "TRUNCATE TABLE items"); }

double Ventana(dbaccess::TsrADO& ed, int documento) {
    scripts::cScriptSQL lista;
    for (int i = 0; i < kSentencias; ++i) lista.Add(Sentencia(documento, i));
    forms::TransaccionGuardar t(forms::TipoVentana::MaestroDetalles, ed);
    dbaccess::TsrFuente* fntd = nullptr;
    QElapsedTimer reloj;
    reloj.start();
    if (!t.Guardando(lista, false, fntd)) {
        std::fprintf(stderr, "save failed: %s\n", qPrintable(ed.LastErrorDesc()));
        std::exit(1);
    }
    return reloj.nsecsElapsed() / 1e6;
}

double Odbc(const QString& cadena, int documento) {
    telvar::ado::useClientOptionFile();  // as the program does before its first connection
    SQLHENV env;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLHDBC dbc;
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    QByteArray c = cadena.toUtf8();
    if (!SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(c.data()), SQL_NTS, nullptr, 0, nullptr,
                                        SQL_DRIVER_NOPROMPT))) {
        std::fprintf(stderr, "raw connect failed\n");
        std::exit(1);
    }
    QList<QByteArray> textos;
    for (int i = 0; i < kSentencias; ++i) textos << Sentencia(documento, i).toUtf8();
    SQLHSTMT st;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st);
    QElapsedTimer reloj;
    reloj.start();
    SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
    for (auto& t : textos) {
        if (!SQL_SUCCEEDED(SQLExecDirect(st, reinterpret_cast<SQLCHAR*>(t.data()), SQL_NTS))) {
            std::fprintf(stderr, "raw insert failed\n");
            std::exit(1);
        }
        SQLFreeStmt(st, SQL_CLOSE);
    }
    SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_COMMIT);
    const double ms = reloj.nsecsElapsed() / 1e6;
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    auto admin = Abrir("");
    if (!admin) {
        std::fprintf(stderr, "no server (run scripts/bench forms_bench)\n");
        return 1;
    }
    Ejecutar(*admin, "DROP DATABASE IF EXISTS bench_forms");
    Ejecutar(*admin, "CREATE DATABASE bench_forms");
    auto ed = Abrir("bench_forms");
    Ejecutar(*ed, "CREATE TABLE items (IdDoc VARCHAR(15), Linea INT, Producto VARCHAR(20), Cantidad INT, "
                  "Valor DECIMAL(19,4), PRIMARY KEY (IdDoc, Linea)) ENGINE=InnoDB");
    // Each side must leave the document's 1,000 lines whole.
    Huellas filas;
    const auto comprobar = [&](const char* lado, int vuelta) {
        auto rs = ed->OpenRS(QStringLiteral("SELECT CONCAT(COUNT(*), '|', SUM(Cantidad), '|', SUM(Valor), '|', MIN(IdDoc), '|', "
                                            "MAX(IdDoc)) FROM items"));
        const QString h = rs && !rs->isEOF() ? rs->Fields()[0].Value().toText() : QString();
        // The document's name changes each round; the rest must not.
        if (!h.endsWith(QStringLiteral("|D%1|D%1").arg(vuelta)) || !filas(h.section(u'|', 0, 2))) {
            std::fprintf(stderr, "the %s left %s (first side %s)\n", lado, qPrintable(h), qPrintable(filas.Primera()));
            std::exit(1);
        }
    };
    Pares p;
    for (int vuelta = 0; vuelta < 7; ++vuelta) {
        Par(p, vuelta, [&] {
            Vaciar(*ed);
            const double t = Ventana(*ed, vuelta) / 1000;
            comprobar("window's save", vuelta);
            return t;
        }, [&] {
            Vaciar(*ed);
            const double t = Odbc(ed->CadenaConexion(), vuelta) / 1000;
            comprobar("ODBC loop", vuelta);
            return t;
        });
    }
    p.comprobado = true;
    Informar(QStringLiteral("1,000-statement document, the window's save"), QStringLiteral("plain ODBC loop"), p, 1.2);
    Ejecutar(*admin, "DROP DATABASE bench_forms");
    return 0;
}
