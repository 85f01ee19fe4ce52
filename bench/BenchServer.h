#pragma once
// The private server of scripts/bench as the benchmarks reach it: a connection object on a
// database, a statement that must succeed, and the mariadb client's connection arguments.
#include <QString>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "TsrADO.h"

namespace telvar::bench {

inline QString Env(const char* k) { return qEnvironmentVariable(k); }

inline std::unique_ptr<dbaccess::TsrADO> Abrir(const QString& base) {
    auto ed = std::make_unique<dbaccess::TsrADO>();
    ado::ConnectionPtr cn;
    if (!ed->AbrirCN(cn, dbaccess::MYSQL50, Env("TELVAR_DB_HOST"), base, Env("TELVAR_DB_USER"), Env("TELVAR_DB_PASSWORD"),
                     Env("TELVAR_DB_PORT")))
        return nullptr;
    return ed;
}

inline void Ejecutar(dbaccess::TsrADO& ed, const QString& sql) {
    if (!ed.ExecuteSQL(sql)) {
        std::fprintf(stderr, "failed: %s\n%s\n", qPrintable(sql), qPrintable(ed.LastErrorDesc()));
        std::exit(1);
    }
}

inline QStringList ArgsCliente() {
    return {"-h", Env("TELVAR_DB_HOST"), "-P", Env("TELVAR_DB_PORT"), "-u", Env("TELVAR_DB_USER"),
            "-p" + Env("TELVAR_DB_PASSWORD"), "--protocol=TCP"};
}

}  // namespace telvar::bench
