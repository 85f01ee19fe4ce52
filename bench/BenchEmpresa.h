#pragma once
// A starter company for the document benchmarks, made on the run's server, and its products.
#include <QString>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#include "AdoRunner.h"
#include "BenchServer.h"
#include "CompanyDatabase.h"
#include "Connection.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrParametros.h"
#include "TsrVistas.h"
#include "VbDate.h"

namespace telvar::bench {

// The starter company in database `base` (made again when it exists), or only its tables without
// `datosIniciales`; ends the program when it cannot be opened.
inline std::unique_ptr<dbaccess::TsrADO> EmpresaNueva(dbaccess::TsrADO& servidor, const QString& base,
                                                      bool datosIniciales = true) {
    telvar::ado::AdoRunner run(*servidor.CN());
    run.execute(QStringLiteral("DROP DATABASE IF EXISTS ") + base);
    schema::CompanyOptions o;
    o.database = base;
    o.rootPassword = o.adminPassword = QStringLiteral("bench-only");
    o.starterData = datosIniciales;
    // The benchmarks write and compare their own vouchers.
    o.starterLedger = false;
    schema::CompanyDatabase::create(run, o);
    auto ed = Abrir(base);
    if (!ed) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(base));
        std::exit(1);
    }
    return ed;
}

// The session of a benchmark's user "bench" (level 5) at workstation, register and branch 1, in
// month 2603 of 2026, on 10 March.
inline void SesionDeBench() {
    auto& s = Sesion();
    s.usuario = QStringLiteral("bench");
    s.nombrePC = QStringLiteral("BENCH");
    s.nivelUsuario = 5;
    s.puesto = s.caja = s.sucursal = 1;
    s.mesACT = QStringLiteral("2603");
    s.periodo = QStringLiteral("2026");
    s.fechaProg = VbDate::dateSerial(2026, 3, 10);
}

// Products "P00001" ... of the starter's category, VAT tariffs 0 to 2 in turn.
inline void Productos(dbaccess::TsrADO& ed, int cuantos) {
    Ejecutar(ed, QStringLiteral("INSERT INTO productos (IdProd, NomProd, Categoria, UndComercial, Origen, IVA) "
                                "SELECT CONCAT('P', LPAD(seq, 5, '0')), CONCAT('Producto ', seq), 'GEN', 'UND', 'NAL', "
                                "seq MOD 3 FROM seq_1_to_%1")
                     .arg(cuantos));
}

// Counter products "P1" ... "P<cuantos>" of category "GEN", tariff 2, with searchable names,
// barcodes "77..." of 13 digits, two sale prices, a cost and stock in month 2603 at workstations
// 1 to 5 (which must exist).
inline void ProductosDeMostrador(dbaccess::TsrADO& ed, int cuantos) {
    const QString n = QString::number(cuantos);
    Ejecutar(ed, "INSERT INTO productos (IdProd, NomProd, Marca, Referencia, Categoria, Origen, IVA, CodBarras) SELECT "
                 "CONCAT('P', seq), CONCAT(ELT(1 + seq % 7, 'TORNILLO', 'TUERCA', 'ARANDELA', 'CUADERNO', 'JABON', "
                 "'LAPICERO', 'CABLE'), ' ', ELT(1 + seq % 5, 'ACERO', 'BRONCE', 'PLASTICO', 'GALVANIZADO', 'NEGRO'), ' ', "
                 "seq), '', seq, 'GEN', 'NAL', 2, CONCAT('77', LPAD(seq, 11, '0')) FROM seq_1_to_" + n);
    Ejecutar(ed, "INSERT INTO preciob (CodProducto, PrecioVenta01, PrecioVenta02) SELECT CONCAT('P', seq), seq % 9000 + 1000, "
                 "seq % 9000 + 900 FROM seq_1_to_" + n);
    Ejecutar(ed, "INSERT INTO costos (CodProducto, CostoVAL) SELECT CONCAT('P', seq), seq % 9000 + 100 FROM seq_1_to_" + n);
    Ejecutar(ed, "INSERT INTO existencias (Puesto, Mes, CodProducto, EntPAP, SalPAP) SELECT p.seq, '2603', CONCAT('P', s.seq), "
                 "s.seq MOD 400 + 500, s.seq MOD 7 FROM seq_1_to_" + n + " s CROSS JOIN seq_1_to_5 p");
}

// The first cell of a one-value query (a digest of the rows written), "?" when it gives none.
inline QString Huella(dbaccess::TsrADO& ed, const QString& sql) {
    auto rs = ed.OpenRS(sql);
    return rs && rs->RecordCount() > 0 ? rs->Fields().Item(0).Value().toText() : QStringLiteral("?");
}

// Runs `carga` with the named triggers set aside (a bulk load would fire them for each row) and
// makes them again as they were.
inline void SinDisparadores(dbaccess::TsrADO& ed, const QStringList& nombres, const std::function<void()>& carga) {
    QStringList disparadores;
    for (const QString& t : nombres) {
        auto rs = ed.OpenRS(QStringLiteral("SHOW CREATE TRIGGER ") + t);
        if (!rs || rs->isEOF()) {
            std::fprintf(stderr, "no trigger %s\n", qPrintable(t));
            std::exit(1);
        }
        disparadores << rs->Fields()[QStringLiteral("SQL Original Statement")].Value().toText();
        Ejecutar(ed, QStringLiteral("DROP TRIGGER ") + t);
    }
    carga();
    for (const QString& d : disparadores) Ejecutar(ed, d);
}

// Seconds to open `sql` on `ed` and read every cell as text, as a search list fills its grid;
// ends the program when it opens nothing or reads no text. `filas` gets the rows read.
inline double LeerTodo(dbaccess::TsrADO& ed, const QString& sql, long long* filas = nullptr) {
    return Tiempo([&] {
        auto rs = ed.OpenRS(sql);
        if (!rs) std::exit(2);
        if (filas) *filas = rs->RecordCount();
        qsizetype largo = 0;
        const int columnas = rs->Fields().Count();
        for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext())
            for (int i = 0; i < columnas; ++i) largo += rs->Fields().Item(i).Value().toText().size();
        if (largo == 0) std::exit(2);
    });
}

// The statement a named view gives for these parameters, as the item dialogs generate it
// ("Clausula..." parameters carry a condition of the program).
inline QString SqlVista(const QString& id, const QList<std::pair<QString, Variant>>& valores, dbaccess::TsrADO& ed) {
    auto& vistas = dataforms::VistasAPP();
    vistas.setEntornoDatos(&ed);
    auto v = vistas.IdSql(id, QStringLiteral("VISTA"));
    if (!v) std::exit(4);
    for (const auto& [n, val] : valores)
        if (TsrParametro* p = v->ObtenerParametro(n)) {
            if (n.startsWith(QStringLiteral("Clausula"))) p->setClausulaPrograma(val.toText());
            else p->setValor(val);
        }
    vistas.GenerarSQL(v);
    return v->StrSQL;
}

}  // namespace telvar::bench
