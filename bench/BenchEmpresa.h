#pragma once
// A starter company for the document benchmarks, made on the run's server, and its products.
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "AdoRunner.h"
#include "BenchServer.h"
#include "CompanyDatabase.h"
#include "Connection.h"
#include "TsrADO.h"

namespace telvar::bench {

// The starter company in database `base` (made again when it exists), or only its tables without
// `datosIniciales`; ends the program when it cannot be opened.
inline std::unique_ptr<dbaccess::TsrADO> EmpresaNueva(dbaccess::TsrADO& servidor, const QString& base,
                                                      bool datosIniciales = true) {
    schema::AdoRunner run(*servidor.CN());
    run.execute(QStringLiteral("DROP DATABASE IF EXISTS ") + base);
    schema::CompanyOptions o;
    o.database = base;
    o.rootPassword = o.adminPassword = QStringLiteral("bench-only");
    o.starterData = datosIniciales;
    schema::CompanyDatabase::create(run, o);
    auto ed = Abrir(base);
    if (!ed) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(base));
        std::exit(1);
    }
    return ed;
}

// Products "P00001" ... of the starter's category, VAT tariffs 0 to 2 in turn.
inline void Productos(dbaccess::TsrADO& ed, int cuantos) {
    Ejecutar(ed, QStringLiteral("INSERT INTO productos (IdProd, NomProd, Categoria, UndComercial, Origen, IVA) "
                                "SELECT CONCAT('P', LPAD(seq, 5, '0')), CONCAT('Producto ', seq), 'GEN', 'UND', 'NAL', "
                                "seq MOD 3 FROM seq_1_to_%1")
                     .arg(cuantos));
}

}  // namespace telvar::bench
