// The year closing's opening documents:
// cCrearBD::ArrastrarSaldos for the stock of 5,000 products in 20 workstations, the balances
// of 2,000 accounts in 10 branches and 5,000 receivables lines in the same branches (a quarter
// of them paid off and crossed first), each against the same headers and lines written by
// INSERT ... SELECT over the same queries into a twin of the new year, in alternated rounds on
// fresh new years. The first round's new years must hold the same lines. Run it with scripts/bench cierre_bench
// [products] [accounts] [receivables] [rounds] (a private server, Release build). The stock's
// time on both sides grows with the square of the lines a document gets (the purchase totals
// trigger sums the document again for each line): 50,000 products took over half an hour.
#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>

#include "BenchEmpresa.h"
#include "BenchRespuestas.h"
#include "ProgramFolder.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "VbDate.h"
#include "cCrearBD.h"

using namespace telvar;
using namespace telvar::bench;

namespace {

constexpr int kPuestos = 20, kSucursales = 10, kTerceros = 500;
const QString kOrigen = QStringLiteral("bench_cierre"), kPrograma = QStringLiteral("bench_cierre_p2027"),
              kConjuntos = QStringLiteral("bench_cierre_c2027");

// Branches 2..10, workstations 2..20 and the bench's third parties, in any of the databases.
void Estructura(dbaccess::TsrADO& ed) {
    Ejecutar(ed, QStringLiteral("INSERT IGNORE INTO sucursales (IdSucursal, Nombre, Empresa) SELECT seq, CONCAT('Sucursal ', seq), "
                                "'01' FROM seq_2_to_%1")
                     .arg(kSucursales));
    Ejecutar(ed, QStringLiteral("INSERT IGNORE INTO puestos (IdPuesto, Nombre, Sucursal, Empresa) SELECT seq, CONCAT('Puesto ', seq), "
                                "1 + (seq - 1) MOD %1, '01' FROM seq_2_to_%2")
                     .arg(kSucursales)
                     .arg(kPuestos));
    Ejecutar(ed, QStringLiteral("INSERT IGNORE INTO terceros (IdTercero, Nombre) SELECT CONCAT('T', LPAD(seq, 4, '0')), "
                                "CONCAT('Cliente ', seq) FROM seq_1_to_%1")
                     .arg(kTerceros));
}

// The closing year: every product's stock in one workstation of the 20 (month 2602), accounts
// of ten subaccounts without detailed balances with one line per branch, and the receivables:
// invoices on 130505, every fourth paid off by a receipt that crosses it.
void Origen(dbaccess::TsrADO& servidor, int productos, int cuentas, int cartera) {
    auto ed = EmpresaNueva(servidor, kOrigen);
    Estructura(*ed);
    Productos(*ed, productos);
    Ejecutar(*ed, QStringLiteral("INSERT INTO costos (CodProducto, CostoBase) SELECT CONCAT('P', LPAD(seq, 5, '0')), "
                                 "IF(seq MOD 97 = 0, 0, 100 + seq MOD 900 + 0.25) FROM seq_1_to_%1")
                      .arg(productos));
    Ejecutar(*ed, QStringLiteral("INSERT INTO existencias (Puesto, Mes, CodProducto, EntPAP, SalPAP) SELECT 1 + seq MOD %1, "
                                 "'2602', CONCAT('P', LPAD(seq, 5, '0')), 10 + seq MOD 50, seq MOD 7 FROM seq_1_to_%2")
                      .arg(kPuestos)
                      .arg(productos));
    const QString porSubcuenta = QString::number((cuentas + 9) / 10);
    Ejecutar(*ed, "CREATE TEMPORARY TABLE bench_sub AS SELECT IdSubCuenta, Naturaleza, ROW_NUMBER() OVER (ORDER BY IdSubCuenta) n "
                  "FROM subcuentas WHERE IFNULL(ManejaSaldosIniciales, 0) = 0 AND Moneda = 1 AND LENGTH(IdSubCuenta) = 6");
    Ejecutar(*ed, "INSERT IGNORE INTO puc (Codigo, SubCta, Descripcion, NaturalezaCta) SELECT CONCAT(s.IdSubCuenta, LPAD(c.seq, 3, "
                  "'0')), s.IdSubCuenta, CONCAT('Cuenta ', c.seq), s.Naturaleza FROM bench_sub s JOIN seq_1_to_" +
                      porSubcuenta + " c WHERE s.n <= 10");
    Ejecutar(*ed, "CREATE TEMPORARY TABLE bench_cta AS SELECT Codigo FROM puc WHERE Codigo LIKE '_________' AND Descripcion LIKE "
                  "'Cuenta %' ORDER BY Codigo LIMIT " +
                      QString::number(cuentas));
    Ejecutar(*ed, QStringLiteral("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, Mes, Sucursal, Ok) "
                                 "SELECT CONCAT('B-', seq), 'CE', 9000 + seq, '2026-03-01', '2603', seq, -1 FROM seq_1_to_%1")
                      .arg(kSucursales));
    Ejecutar(*ed, QStringLiteral("INSERT INTO diario (Asiento, CodTransaccion, Cuenta, Concepto, Debito, Credito) SELECT "
                                 "CONCAT('B-', b.seq, '-', c.Codigo), CONCAT('B-', b.seq), c.Codigo, 'saldo', "
                                 "IF(CRC32(c.Codigo) MOD 3 = 0, 0, 1000 + CRC32(c.Codigo) MOD 5000 + b.seq * 0.37), "
                                 "IF(CRC32(c.Codigo) MOD 3 = 0, 500 + b.seq * 1.5, 0) FROM bench_cta c JOIN seq_1_to_%1 b")
                      .arg(kSucursales));
    // Receivables: invoice k of branch 1 + k mod 10 for third party k mod 500.
    Ejecutar(*ed, QStringLiteral("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, Mes, Sucursal, Ok) "
                                 "SELECT CONCAT('F-', seq), 'FV', seq, '2026-02-01' + INTERVAL seq MOD 28 DAY, '2602', 1 + seq MOD %1, "
                                 "-1 FROM seq_1_to_%2")
                      .arg(kSucursales)
                      .arg(cartera));
    Ejecutar(*ed, QStringLiteral("INSERT INTO diario (Asiento, CodTransaccion, Cuenta, Concepto, Debito, Credito, Tercero, EsPrincipal, "
                                 "Plazo, CruzarCon) SELECT CONCAT('F-', seq, '-1'), CONCAT('F-', seq), '130505', CONCAT('venta ', seq), "
                                 "10000 + seq MOD 777, 0, CONCAT('T', LPAD(1 + seq MOD %1, 4, '0')), -1, 30, '' FROM seq_1_to_%2")
                      .arg(kTerceros)
                      .arg(cartera));
    Ejecutar(*ed, QStringLiteral("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, Mes, Sucursal, Ok) "
                                 "SELECT CONCAT('R-', seq), 'RC', seq, '2026-03-02', '2603', 1 + seq MOD %1, -1 FROM seq_1_to_%2 "
                                 "WHERE seq MOD 4 = 0")
                      .arg(kSucursales)
                      .arg(cartera));
    Ejecutar(*ed, QStringLiteral("INSERT INTO diario (Asiento, CodTransaccion, Cuenta, Concepto, Debito, Credito, Tercero, CruzarCon) "
                                 "SELECT CONCAT('R-', seq, '-1'), CONCAT('R-', seq), '130505', 'abono', 0, 10000 + seq MOD 777, "
                                 "CONCAT('T', LPAD(1 + seq MOD %1, 4, '0')), CONCAT('F-', seq, '-1') FROM seq_1_to_%2 WHERE seq MOD 4 = 0")
                      .arg(kTerceros)
                      .arg(cartera));
}

// A new year as the structure and continuing tables' copy leaves it, the products included.
std::unique_ptr<dbaccess::TsrADO> NuevoAnio(dbaccess::TsrADO& servidor, const QString& base, int productos) {
    auto ed = EmpresaNueva(servidor, base);
    Estructura(*ed);
    Productos(*ed, productos);
    return ed;
}

// The set-based twin of each module, on the origin's connection: headers by VALUES, lines by
// INSERT ... SELECT over the query the program reads.
double InventarioPorConjuntos(dbaccess::TsrADO& o, const schema::cCrearBD& b) {
    return Tiempo([&] {
        const QString d = kConjuntos + u'.';
        Ejecutar(o, "START TRANSACTION");
        for (int p = 1; p <= kPuestos; ++p) {
            const QString id = QStringLiteral("'II-%1'").arg(p);
            Ejecutar(o, QStringLiteral("SET @PtoACT = %1, @MesACT = '2603'").arg(p));
            Ejecutar(o, "INSERT INTO " + d + "documentosentrada (IdDocEnt, TipoDocumento, NumeroDoc, Fecha, CodTercero, FormaPago, Puesto, "
                         "Mes, Orden) VALUES (" + id + ", 'II', " + QString::number(p) + ", '2027-01-01', 'PV', 1, " + QString::number(p) +
                         ", '2700', " + QString::number(p) + ")");
            Ejecutar(o, "INSERT INTO " + d + "itemsentradas (CodProducto, Cant, ValorUnit, DocRelacionado, IdEntrada, Orden) SELECT "
                         "IdProd, Existencia, IFNULL(Costo, 0), " + id + ", CONCAT(" + id + ", '-', n), n FROM (SELECT x.*, "
                         "ROW_NUMBER() OVER (ORDER BY NombreProd) + " + QString::number(p * 1000000) + " n FROM (" +
                         b.SqlExistencias() + ") x) y");
        }
        Ejecutar(o, "COMMIT");
    });
}

double ContabilidadPorConjuntos(dbaccess::TsrADO& o, const schema::cCrearBD& b) {
    return Tiempo([&] {
        const QString d = kConjuntos + u'.';
        Ejecutar(o, "START TRANSACTION");
        for (int s = 1; s <= kSucursales; ++s) {
            const QString id = QStringLiteral("'IN-%1'").arg(s);
            Ejecutar(o, QStringLiteral("SET @SUCURSAL = %1, @MesINI = '2600', @CONSOL = 0").arg(s));
            Ejecutar(o, "INSERT INTO " + d + "transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, Concepto, Sucursal, Mes, "
                         "Ok, Orden) VALUES (" + id + ", 'IN', 'B" + QString::number(s) + "', '2027-01-01', 'BALANCE INICIAL', " +
                         QString::number(s) + ", '2700', -1, " + QString::number(s) + ")");
            // Every account is in pesos: the rate is 1. A balance against the account's nature
            // opens on the other side.
            Ejecutar(o, "INSERT INTO " + d + "diario (Cuenta, Concepto, Debito, Credito, Cambio, Tercero, CodTransaccion, Asiento, Orden) "
                         "SELECT Cuenta, 'BALANCE INICIAL', IF(al_debito, ROUND(ABS(SaldoME), 4), 0), "
                         "IF(al_debito, 0, ROUND(ABS(SaldoME), 4)), 1, 'CV', " + id + ", CONCAT(" + id + ", '-', n), n "
                         "FROM (SELECT x.*, (NaturalezaCta = 'DEBITO') <> (SaldoME < 0) al_debito, ROW_NUMBER() OVER "
                         "(ORDER BY Cuenta) n FROM (" + b.SqlSaldosSucursal() + ") x WHERE ABS(SaldoME) >= 0.5) y");
        }
        Ejecutar(o, "COMMIT");
    });
}

double CarteraPorConjuntos(dbaccess::TsrADO& o) {
    return Tiempo([&] {
        const QString d = kConjuntos + u'.';
        Ejecutar(o, "DROP TABLE IF EXISTS asientoscruzados");
        Ejecutar(o, "CREATE TABLE asientoscruzados AS SELECT * FROM (" + schema::cCrearBD::SqlCarteraAgrupada() +
                        ") cv WHERE ABS(Saldo) < 1");
        Ejecutar(o, "START TRANSACTION");
        Ejecutar(o, "UPDATE diario SET Cruzado = 0");
        // A line is crossed by its own id or by the document it pays: one keyed join each.
        Ejecutar(o, "ALTER TABLE asientoscruzados ADD INDEX (IdCartera)");
        for (const char* columna : {"Asiento", "CruzarCon"})
            Ejecutar(o, QStringLiteral("UPDATE diario d JOIN asientoscruzados c ON c.IdCartera = d.%1 SET d.Cruzado = -1 "
                                       "WHERE d.Tercero IN (SELECT Tercero FROM asientoscruzados)")
                            .arg(QString::fromLatin1(columna)));
        Ejecutar(o, "COMMIT");
        Ejecutar(o, "START TRANSACTION");
        // The lines join each branch's opening balance voucher, so that the opening is one voucher.
        for (int s = 1; s <= kSucursales; ++s) {
            const QString id = QStringLiteral("'IN-%1'").arg(s);
            Ejecutar(o, QStringLiteral("SET @SUCURSAL = %1").arg(s));
            Ejecutar(o, "INSERT INTO " + d + "diario (CodTransaccion, Asiento, Cuenta, Concepto, Debito, Credito, Cambio, CruzarCon, "
                         "Tercero, Fecha, Plazo, Orden, Cruzado, EsPrincipal, Puesto, Revisado) SELECT " + id + ", Asiento, Cuenta, "
                         "IFNULL(Detalle, ''), ROUND(IFNULL(Debito, 0), 4), ROUND(IFNULL(Credito, 0), 4), ROUND(IFNULL(Cambio, 0), 4), "
                         "CruzarCon, Tercero, IFNULL(Fecha, '2026-01-01'), IFNULL(Plazo, 0), ROW_NUMBER() OVER (ORDER BY Fecha, "
                         "Asiento) + " + QString::number(s * 1000000) + ", IF(IFNULL(Cruzado, 0) <> 0, -1, 0), "
                         "IF(IFNULL(EsPrincipal, 0) <> 0, -1, 0), 0, -1 FROM (" + schema::cCrearBD::SqlLineasCartera() + ") x");
        }
        Ejecutar(o, "COMMIT");
    });
}

// What a new year holds of one module, one text per workstation or branch.
QString Huella(dbaccess::TsrADO& servidor, const QString& base, const QString& modulo) {
    const QString b = base + u'.';
    if (modulo == u"INVENTARIO")
        return Valor(servidor, "SELECT GROUP_CONCAT(CONCAT(Puesto, ':', n, '/', h) ORDER BY Puesto) FROM (SELECT d.Puesto, COUNT(*) n, "
                               "SUM(CRC32(CONCAT_WS('/', i.CodProducto, i.Cant, i.ValorUnit))) h FROM " + b + "documentosentrada d JOIN " +
                               b + "itemsentradas i ON i.DocRelacionado = d.IdDocEnt WHERE d.TipoDocumento = 'II' GROUP BY d.Puesto) x");
    // The opening vouchers' lines: the balances' own are numbered after their voucher (their ids
    // left out), the receivables keep the ids of the closing year.
    const bool saldos = modulo == u"CONTABILIDAD";
    const QString asiento = saldos ? QStringLiteral("''") : QStringLiteral("d.Asiento");
    const QString propias = saldos ? QStringLiteral(" = ") : QStringLiteral(" <> ");
    return Valor(servidor, "SELECT GROUP_CONCAT(CONCAT(Sucursal, ':', n, '/', h) ORDER BY Sucursal) FROM (SELECT t.Sucursal, COUNT(*) n, "
                           "SUM(CRC32(CONCAT_WS('/', " + asiento + ", d.Cuenta, d.Concepto, d.Debito, d.Credito, d.Cambio, "
                           "IFNULL(d.CruzarCon, '~'), IFNULL(d.Tercero, '~'), d.Fecha, d.Plazo, d.Cruzado, d.EsPrincipal, d.Revisado))) h "
                           "FROM " + b + "transacciones t JOIN " + b + "diario d ON d.CodTransaccion = t.IdTransaccion WHERE "
                           "t.TipoComprobante = 'IN' AND d.Asiento" + propias + "CONCAT(d.CodTransaccion, '-', d.Orden) GROUP BY t.Sucursal) x");
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int productos = argc > 1 ? std::atoi(argv[1]) : 5000;
    const int cuentas = argc > 2 ? std::atoi(argv[2]) : 2000;
    const int cartera = argc > 3 ? std::atoi(argv[3]) : 5000;
    const int rondas = argc > 4 ? std::atoi(argv[4]) : 5;
    auto servidor = Abrir(QString());
    if (!servidor) {
        std::fprintf(stderr, "no server (run scripts/bench cierre_bench)\n");
        return 1;
    }
    ResponderSi();
    QTemporaryDir carpeta;
    ProgramFolder::setPath(carpeta.path());
    SesionDeBench();
    auto& s = Sesion();
    s.prefijo.clear();
    s.anioFiscal = QStringLiteral("2026");
    s.fechaProg = VbDate::dateSerial(2026, 12, 31);

    Origen(*servidor, productos, cuentas, cartera);
    auto origen = Abrir(kOrigen);
    s.fmED = origen.get();
    std::printf("data: %d products in %d workstations, %d accounts in %d branches, %d receivables invoices\n", productos, kPuestos,
                cuentas, kSucursales, cartera);
    std::fflush(stdout);

    // Each round on two fresh new years, the modules in their order, ours and the set-based twin
    // in alternated order.
    const QStringList modulos = {QStringLiteral("INVENTARIO"), QStringLiteral("CONTABILIDAD"), QStringLiteral("CARTERA")};
    std::vector<Pares> pares(size_t(modulos.size()));
    int fallos = 0;
    for (int r = 0; r < std::max(5, rondas); ++r) {
        auto destino = NuevoAnio(*servidor, kPrograma, productos);
        NuevoAnio(*servidor, kConjuntos, productos);
        schema::cCrearBD b;
        b.ED_Origen = origen.get();
        b.IPmaster = b.IPdestino = Env("TELVAR_DB_HOST");
        b.Usuario = Env("TELVAR_DB_USER");
        b.PassWord = Env("TELVAR_DB_PASSWORD");
        b.NombreBdMaster = kOrigen;
        b.setNombreNuevaBD(kPrograma);
        for (qsizetype m = 0; m < modulos.size(); ++m) {
            const QString& modulo = modulos[m];
            double programa = 0, conjuntos = 0;
            const auto nuestro = [&] { programa = Tiempo([&] { b.ArrastrarSaldos(modulo); }); };
            const auto gemelo = [&] {
                conjuntos = modulo == u"INVENTARIO"     ? InventarioPorConjuntos(*origen, b)
                            : modulo == u"CONTABILIDAD" ? ContabilidadPorConjuntos(*origen, b)
                                                        : CarteraPorConjuntos(*origen);
            };
            if (ParPrimero(r)) gemelo(), nuestro();
            else nuestro(), gemelo();
            Agregar(pares[size_t(m)], programa, conjuntos, ParPrimero(r));
            // Each side leaves the origin changed (the receivables' crossing): only the first round
            // starts both from the same origin, and its new years must hold the same lines.
            if (r > 0) continue;
            const QString hp = Huella(*servidor, kPrograma, modulo), hc = Huella(*servidor, kConjuntos, modulo);
            if (hp != hc || hp.isEmpty()) {
                ++fallos;
                std::fprintf(stderr, "%s: LINES DIFFER\n%s\n%s\n", qPrintable(modulo), qPrintable(hp.left(400)), qPrintable(hc.left(400)));
            }
            if (!b.Warnings.isEmpty() && modulo != u"INVENTARIO") std::printf("  warnings: %s\n", qPrintable(b.Warnings.left(300)));
        }
        b.ED_Destino.reset();
    }
    for (qsizetype m = 0; m < modulos.size(); ++m) {
        const QString lineas = Valor(*servidor, "SELECT COUNT(*) FROM " + kPrograma + (m == 0 ? ".itemsentradas" : ".diario"));
        // Both sides' lines are compared in the first round, the only one both start from the same origin.
        pares[size_t(m)].comprobado = fallos == 0;
        Informar(QStringLiteral("%1: ArrastrarSaldos (%2 lines in the new year; sides compared in the first round)").arg(modulos[m], lineas),
                 QStringLiteral("INSERT ... SELECT"), pares[size_t(m)], 3.0);
    }
    s.fmED = nullptr;
    origen.reset();
    for (const QString& base : {kOrigen, kPrograma, kConjuntos}) Ejecutar(*servidor, "DROP DATABASE IF EXISTS " + base);
    return fallos == 0 ? 0 : 1;
}
