// Branch exchange and table mirror against the mariadb client: 50,000 pending rows of a
// 20-column table carried node to master by BuscarCambios, against mariadb-dump --where on the
// node piped into mariadb on the master; and a 50,000-row mirror into a local table holding
// half of it, against the same pipe with --replace. Each in alternated pairs, every side on the
// same rows. Run it with scripts/bench sincro_bench [pairs] (a private server).
#include <QCoreApplication>
#include <QProcess>
#include <cstdio>

#include "Ask.h"
#include "BenchServer.h"
#include "BenchRespuestas.h"
#include "SesionPrg.h"
#include "SincMenu.h"
#include "cSincro.h"

using namespace telvar;
using namespace telvar::bench;

namespace {

constexpr int kFilas = 50000;

const char* kTabla =
    "CREATE TABLE t20 (Codigo varchar(12) NOT NULL, c1 varchar(40), c2 varchar(40), c3 varchar(40), c4 int, c5 int, "
    "c6 decimal(14,2), c7 decimal(14,2), c8 double, c9 date, c10 datetime, c11 varchar(80), c12 int, c13 int, "
    "c14 decimal(12,4), c15 varchar(20), c16 tinyint(1), c17 varchar(10), Sinc char(1) DEFAULT 'N', "
    "IdSinc varchar(200) DEFAULT '', PRIMARY KEY (Codigo)) ENGINE=InnoDB";

void Llenar(dbaccess::TsrADO& ed, int desde, int hasta, const QString& sinc = QStringLiteral("'N'")) {
    Ejecutar(ed, QStringLiteral("INSERT INTO t20 SELECT CONCAT('K', LPAD(seq, 7, '0')), CONCAT('nombre ', seq), 'O''Brien', "
                                "NULL, seq, seq MOD 7, seq * 1.25, 0.5, seq / 3, '2026-03-10', '2026-03-10 10:20:30', "
                                "REPEAT('x', 60), 1, 2, 3.1416, 'abc', -1, 'z', %3, '' FROM seq_%1_to_%2")
                     .arg(desde)
                     .arg(hasta)
                     .arg(sinc));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int pares = argc > 1 ? std::atoi(argv[1]) : 5;
    ResponderSi();
    const QString m = QStringLiteral("bench_sinc_master"), n = QStringLiteral("bench_sinc_nodo");
    auto master = BaseNueva(m, "sincro_bench");
    auto nodo = BaseNueva(n, "sincro_bench");
    for (auto* ed : {master.get(), nodo.get()}) {
        Ejecutar(*ed, QString::fromLatin1(kTabla));
        // What the exchange reads before any row moves: the same company and year at both ends,
        // and a prefix of the node's own.
        Ejecutar(*ed, QStringLiteral("CREATE TABLE empresas (Empresa varchar(2) PRIMARY KEY, Nit varchar(20), NombreEmpresa varchar(60))"));
        Ejecutar(*ed, QStringLiteral("INSERT INTO empresas VALUES ('01', '900123456', 'EMPRESA DE PRUEBA')"));
        Ejecutar(*ed, QStringLiteral("CREATE TABLE parametros (Variable varchar(40) PRIMARY KEY, Valor varchar(100))"));
        Ejecutar(*ed, QStringLiteral("INSERT INTO parametros VALUES ('MesInicial', '2601'), ('PREFIJO', '%1')")
                          .arg(ed == nodo.get() ? QStringLiteral("N2") : QString()));
    }
    Ejecutar(*master, QStringLiteral("CREATE TABLE puestos (IdPuesto int PRIMARY KEY, Nombre varchar(60), IP_Nodo varchar(60), "
                                     "NombreBD varchar(64))"));
    Ejecutar(*master, QStringLiteral("INSERT INTO puestos VALUES (2, 'Nodo', '%1', '%2')").arg(Env("TELVAR_DB_HOST"), n));
    Ejecutar(*master, QStringLiteral("CREATE TABLE sincrobd (NomTabla varchar(64), NomLlave varchar(64), IdxLlave int, "
                                     "SepTD varchar(1), Origen varchar(6), Destino varchar(6), Filtro text, Orden int)"));
    Ejecutar(*master, QStringLiteral("INSERT INTO sincrobd VALUES ('t20', 'Codigo', 0, '''', 'NODO', 'MASTER', NULL, 1)"));
    Sesion().tipoServidor = QStringLiteral("MASTER");
    Sesion().cuentaServidor = Env("TELVAR_DB_USER");
    Sesion().claveServidor = Env("TELVAR_DB_PASSWORD");
    Sesion().fmED = master.get();

    // Each side starts from the node's pending rows and an empty master.
    const auto pendientes = [&] {
        for (auto* ed : {master.get(), nodo.get()}) Ejecutar(*ed, QStringLiteral("TRUNCATE t20"));
        Llenar(*nodo, 1, kFilas);
    };
    // Both sides leave at the master the node's rows, every column of them (the marks aside).
    const QString suma = QStringLiteral(
        "SELECT CONCAT(COUNT(*), '/', BIT_XOR(CRC32(CONCAT_WS('|', Codigo, c1, c2, c3, c4, c5, c6, c7, c8, c9, c10, c11, "
        "c12, c13, c14, c15, c16, c17)))) FROM t20");
    const auto llegaron = [&](double t) {
        if (Valor(*master, suma) != Valor(*nodo, suma)) {
            std::fprintf(stderr, "the master did not receive every row as the node has it\n");
            std::exit(1);
        }
        return t;
    };
    Pares cambios = Alternar(pares, [&] {
        pendientes();
        return llegaron(Tiempo([&] {
            sync::cSincro s;
            s.setEDMASTER(master.get());
            s.ListarNodos();
            s.BuscarCambios(QStringLiteral("CAMBIOS"), 0);
        }));
    }, [&] {
        pendientes();
        return llegaron(Tubo(n, m, QStringLiteral("t20"), {QStringLiteral("--where=Sinc IN ('N','M') OR Sinc = 'Z'")}));
    });
    cambios.comprobado = true;  // llegaron ends the run unless the master holds the node's rows
    Informar(QStringLiteral("exchange of %1 rows node->master, BuscarCambios").arg(kFilas), QStringLiteral("mariadb-dump | mariadb"),
             cambios, 5.0);

    // Mirror: the local (master) holds half of the remote (node) rows; Sinc is the mirror's mark.
    for (auto* ed : {master.get(), nodo.get()}) {
        Ejecutar(*ed, QStringLiteral("TRUNCATE t20"));
        Ejecutar(*ed, QStringLiteral("ALTER TABLE t20 MODIFY Sinc tinyint(1) DEFAULT 0"));
    }
    Llenar(*nodo, 1, kFilas, QStringLiteral("0"));
    sync::SincMenu espejo;
    espejo.Host_L = espejo.Host_R = Env("TELVAR_DB_HOST");
    espejo.Usuario_L = espejo.Usuario_R = Env("TELVAR_DB_USER");
    espejo.PassWord_L = espejo.PassWord_R = Env("TELVAR_DB_PASSWORD");
    espejo.NombreBD_L = m;
    espejo.NombreBD_R = n;
    if (!espejo.Conectar()) return 1;
    const auto mitad = [&] {
        Ejecutar(*master, QStringLiteral("TRUNCATE t20"));
        Llenar(*master, 1, kFilas / 2, QStringLiteral("0"));
    };
    Pares copia = Alternar(pares, [&] {
        mitad();
        QString sql;
        bool ok = false;
        const double t = Tiempo([&] {
            espejo.BEGIN();
            ok = espejo.Sincronizar(QStringLiteral("t20"), QStringLiteral("Codigo"), sql);
            espejo.COMMIT();
        });
        if (!ok) {
            std::fprintf(stderr, "the mirror failed\n");
            std::exit(1);
        }
        return llegaron(t);
    }, [&] {
        mitad();
        return llegaron(Tubo(n, m, QStringLiteral("t20"), {QStringLiteral("--replace")}));
    });
    copia.comprobado = true;
    Informar(QStringLiteral("mirror of %1 rows into %2, Sincronizar").arg(kFilas).arg(kFilas / 2),
             QStringLiteral("mariadb-dump --replace | mariadb"), copia, 5.0);
    return 0;
}
