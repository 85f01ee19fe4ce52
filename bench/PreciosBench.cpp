// The counter's price lookup over 200,000 products (stock in two workstations and three months,
// five price lists) against the same statement run by the mariadb client. The program side
// generates the statement from the view, opens it and reads every cell as text (what the pick
// list shows); the client prints every row to /dev/null. In alternated pairs.
// Run it with scripts/bench precios_bench [products] [pairs] (a private server, Release build).
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QProcess>
#include <cstdio>

#include "BenchServer.h"
#include "ConsultaPrecios.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrVistas.h"
#include "VbDate.h"

using namespace telvar;
using namespace telvar::dbaccess;
using namespace telvar::bench;

namespace {

// The program: statement from the view, open, every cell read as text. Answers the rows.
long long Programa(const QString& palabra, double& segundos, QString& sql) {
    QElapsedTimer t;
    t.start();
    ado::RecordsetPtr rs = shell::AbrirConsultaPrecios(palabra, 2);
    if (!rs) {
        std::fprintf(stderr, "the lookup did not open\n");
        std::exit(1);
    }
    long long filas = 0;
    qsizetype largo = 0;
    const int columnas = rs->Fields().Count();
    for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext(), ++filas)
        for (int i = 0; i < columnas; ++i) largo += rs->Fields().Item(i).Value().toText().size();
    segundos = t.nsecsElapsed() / 1e9;
    sql = dataforms::VistasAPP().VistaEnCol(QStringLiteral("03ExistenciasGlbVentas"))->StrSQL;
    rs->Close();
    return largo > 0 ? filas : 0;
}


}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int productos = argc > 1 ? std::atoi(argv[1]) : 200000;
    const int pares = argc > 2 ? std::atoi(argv[2]) : 5;
    auto ed = Abrir("");
    if (!ed) {
        std::fprintf(stderr, "no server (run scripts/bench precios_bench)\n");
        return 1;
    }
    Ejecutar(*ed, "DROP DATABASE IF EXISTS bench_precios");
    Ejecutar(*ed, "CREATE DATABASE bench_precios");
    auto db = Abrir("bench_precios");
    // The columns and keys of the company tables the view reads.
    Ejecutar(*db, "CREATE TABLE productos (IdProd VARCHAR(15) NOT NULL PRIMARY KEY, NomProd VARCHAR(100) NOT NULL DEFAULT '', "
                  "Marca VARCHAR(40) NOT NULL DEFAULT '', Referencia VARCHAR(40) NOT NULL DEFAULT '', "
                  "Activo TINYINT(1) NOT NULL DEFAULT -1, UNIQUE KEY Descripcion (NomProd, Marca, Referencia)) ENGINE=InnoDB");
    Ejecutar(*db, "CREATE TABLE preciob (CodProducto VARCHAR(15) NOT NULL PRIMARY KEY, "
                  "PrecioVenta01 DECIMAL(19,4) NOT NULL DEFAULT 0, PrecioVenta02 DECIMAL(19,4) NOT NULL DEFAULT 0, "
                  "PrecioVenta03 DECIMAL(19,4) NOT NULL DEFAULT 0, PrecioVenta04 DECIMAL(19,4) NOT NULL DEFAULT 0, "
                  "PrecioVenta05 DECIMAL(19,4) NOT NULL DEFAULT 0) ENGINE=InnoDB");
    Ejecutar(*db, "CREATE TABLE existencias (Puesto TINYINT UNSIGNED NOT NULL, Mes VARCHAR(4) NOT NULL, "
                  "CodProducto VARCHAR(15) NOT NULL, EntPAP DOUBLE(19,7) DEFAULT 0, SalPAP DOUBLE(19,7) DEFAULT 0, "
                  "PRIMARY KEY (Puesto, Mes, CodProducto), KEY CodProducto (CodProducto)) ENGINE=InnoDB");
    const QString n = QString::number(productos);
    Ejecutar(*db, "INSERT INTO productos (IdProd, NomProd, Referencia, Activo) SELECT CONCAT('P', seq), "
                  "CONCAT(ELT(1 + seq % 7, 'TORNILLO', 'TUERCA', 'ARANDELA', 'CUADERNO', 'JABON', 'LAPICERO', 'CABLE'), ' ', "
                  "ELT(1 + seq % 5, 'ACERO', 'BRONCE', 'PLASTICO', 'GALVANIZADO', 'NEGRO'), ' ', seq), seq, "
                  "IF(seq % 50 = 0, 0, -1) FROM seq_1_to_" + n);
    Ejecutar(*db, "INSERT INTO preciob SELECT CONCAT('P', seq), seq % 9000 + 100, seq % 9000 + 90, seq % 9000 + 80, "
                  "seq % 9000 + 70, seq % 9000 + 60 FROM seq_1_to_" + n);
    for (const char* mes : {"2601", "2602", "2603"})
        for (int puesto : {1, 2})
            Ejecutar(*db, QStringLiteral("INSERT INTO existencias SELECT %1, '%2', CONCAT('P', seq), seq MOD 40, seq MOD 7 "
                                         "FROM seq_1_to_%3")
                              .arg(puesto)
                              .arg(QString::fromLatin1(mes))
                              .arg(n));
    Ejecutar(*db, "ANALYZE TABLE productos, preciob, existencias");
    Sesion().fmED = db.get();
    Sesion().fechaProg = VbDate::fromQDate(QDate(2026, 2, 15));
    std::printf("data: %d products, 6 stock rows each, 5 price lists\n", productos);

    for (const char* palabra : {"", "TORNILLO ACERO", "CABLE NEGRO 19"}) {
        long long filas = 0;
        QString sql;
        // The first pair starts with the program, which builds the statement the client runs;
        // every side must read the rows the program's first lookup read.
        Huellas mismas;
        // A side that reads nothing stops the bench, as one that reads other rows does.
        const auto exigir = [&](long long n, const char* lado) {
            if (n <= 0 || !mismas(QString::number(n))) {
                std::fprintf(stderr, "price lookup \"%s\": the %s read %lld rows, the first side %s\n", palabra, lado, n,
                             qPrintable(mismas.Primera()));
                std::exit(1);
            }
        };
        Pares p = Alternar(pares, [&] {
            double s = 0;
            filas = Programa(QString::fromLatin1(palabra), s, sql);
            exigir(filas, "program");
            return s;
        }, [&] {
            long long n = 0;
            const double t = Cliente(QStringLiteral("bench_precios"), sql + u';', &n);
            exigir(n, "mariadb client");
            return t;
        });
        p.comprobado = true;
        Informar(QStringLiteral("price lookup \"%1\", %2 rows").arg(QString::fromLatin1(palabra)).arg(filas),
                 QStringLiteral("mariadb client"), p, 1.5);
    }
    Sesion().fmED = nullptr;
    Ejecutar(*ed, "DROP DATABASE bench_precios");
    return 0;
}
