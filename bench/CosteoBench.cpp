// Weighted-average costing of 200 purchases of 50 lines each over 5,000 products with three
// months of stock history: the document window's costing (PonderarCostos, purchase by
// purchase, its preparation and one transaction per purchase) against the same rows written by
// set-based statements per purchase on an identical database (the lines' rates, cost columns
// and history, the cost rows, the header's totals). The two databases must end with the same
// rows. In alternated pairs, each side on a fresh company.
// Run it with scripts/bench costeo_bench [pairs] (a private server, Release build).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "BenchEmpresa.h"
#include "Costeo.h"
#include "BenchRespuestas.h"
#include "SesionPrg.h"
#include "TsrADO.h"

using namespace telvar;
using namespace telvar::bench;

namespace {

constexpr int kProductos = 5000, kCompras = 200, kLineas = 50;
const QString kPrograma = QStringLiteral("bench_costeo_prg");
const QString kConjunto = QStringLiteral("bench_costeo_set");

QString IdCompra(int k) { return QStringLiteral("C%1").arg(k, 5, 10, QChar(u'0')); }

void Preparar(dbaccess::TsrADO& servidor, const QString& base) {
    auto ed = EmpresaNueva(servidor, base);
    Productos(*ed, kProductos);
    Ejecutar(*ed, QStringLiteral("INSERT INTO costos (CodProducto, CostoBase, Impuesto, CostoVAL, CostoPP) "
                                 "SELECT CONCAT('P', LPAD(seq, 5, '0')), 1000 + seq, 0, 1000 + seq, 1000 + seq "
                                 "FROM seq_1_to_%1")
                      .arg(kProductos));
    // Stock history: three earlier months in the workstation.
    for (const char* mes : {"2512", "2601", "2602"})
        Ejecutar(*ed, QStringLiteral("INSERT INTO existencias (Puesto, Mes, CodProducto, EntPAP, SalPAP, Llave) "
                                     "SELECT 1, '%2', CONCAT('P', LPAD(seq, 5, '0')), 10 + seq MOD 7, seq MOD 5, "
                                     "CONCAT('1-%2-P', LPAD(seq, 5, '0')) FROM seq_1_to_%1")
                          .arg(kProductos)
                          .arg(QString::fromLatin1(mes)));
    Ejecutar(*ed, QStringLiteral("INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, "
                                 "CodTercero) SELECT CONCAT('C', LPAD(seq, 5, '0')), 'FC', seq, '2026-03-10', '2603', 1, "
                                 "'900000003' FROM seq_1_to_%1")
                      .arg(kCompras));
    // Line j of purchase k: each product twice in the run, never twice in one purchase. The
    // headers are summed once each after the load, not again on every line.
    Ejecutar(*ed, QStringLiteral("SET @totales_diferidos = 1"));
    Ejecutar(*ed, QStringLiteral("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, Orden, CodProducto, Cant, ValorUnit) "
                                 "SELECT CONCAT('C', LPAD(k.seq, 5, '0'), '-', j.seq), CONCAT('C', LPAD(k.seq, 5, '0')), "
                                 "j.seq, CONCAT('P', LPAD(((k.seq - 1) * %2 + j.seq - 1) MOD %3 + 1, 5, '0')), "
                                 "1 + (k.seq + j.seq) MOD 9, 900 + (k.seq * 7 + j.seq * 13) MOD 400 "
                                 "FROM seq_1_to_%1 k JOIN seq_1_to_%2 j")
                      .arg(kCompras)
                      .arg(kLineas)
                      .arg(kProductos));
    Ejecutar(*ed, QStringLiteral("SET @totales_diferidos = NULL"));
    for (int k = 1; k <= kCompras; ++k) Ejecutar(*ed, QStringLiteral("CALL TotalesDocEntrada('%1')").arg(IdCompra(k)));
}

// What the costing leaves: every cost row, the lines' VAT, cost columns and marks, the headers'
// totals.
const QString kHuella = QStringLiteral(
    "SELECT MD5(CONCAT_WS('|', (SELECT GROUP_CONCAT(CONCAT_WS(',', CodProducto, FechaUC, CostoBase, Impuesto, Gasto, DescFN, "
    "CostoVAL, CostoPP, CostoUC, CostoMA, CostoME) ORDER BY CodProducto SEPARATOR ';') FROM %1.costos), "
    "(SELECT GROUP_CONCAT(CONCAT_WS(',', IdEntrada, IVA, CostoFL, Costo, CostoIN, CostoIM, DtoFN, AfectoCosto) ORDER BY IdEntrada "
    "SEPARATOR ';') FROM %1.itemsentradas), (SELECT GROUP_CONCAT(CONCAT_WS(',', IdDocEnt, SubTotal, IVA, TotalDoc, Flete, "
    "Contenedor) ORDER BY IdDocEnt SEPARATOR ';') FROM %1.documentosentrada)))");

// The rows of the two companies that differ: every cost row, line and header the costing
// writes (a weighted value rounded from an exact half may differ in its last digit, a sum of
// them in its last two).
const QString kDistintas = QStringLiteral(
    "SELECT (SELECT COUNT(*) FROM %1.costos a JOIN %2.costos b ON a.CodProducto = b.CodProducto "
    "WHERE NOT (a.FechaUC <=> b.FechaUC) OR ABS(a.CostoBase - b.CostoBase) > 0.0001 OR ABS(a.Impuesto - b.Impuesto) > 0.0001 "
    "OR ABS(a.Gasto - b.Gasto) > 0.0001 OR ABS(a.DescFN - b.DescFN) > 0.0001 OR ABS(a.CostoVAL - b.CostoVAL) > 0.0002 "
    "OR ABS(a.CostoPP - b.CostoPP) > 0.0002 OR a.CostoUC <> b.CostoUC OR NOT (ABS(a.CostoMA - b.CostoMA) <= 0.0002) "
    "OR NOT (ABS(a.CostoME - b.CostoME) <= 0.0002)) + "
    "(SELECT COUNT(*) FROM %1.itemsentradas a JOIN %2.itemsentradas b ON a.IdEntrada = b.IdEntrada "
    "WHERE a.Iva <> b.Iva OR a.CostoFL <> b.CostoFL OR a.Costo <> b.Costo OR a.CostoIN <> b.CostoIN OR a.CostoIM <> b.CostoIM "
    "OR a.DtoFN <> b.DtoFN OR a.AfectoCosto <> b.AfectoCosto OR NOT (a.ExisCosto <=> b.ExisCosto) "
    "OR NOT (ABS(a.AntBase - b.AntBase) <= 0.0001) OR NOT (ABS(a.AntImpuesto - b.AntImpuesto) <= 0.0001) "
    "OR NOT (a.AntGasto <=> b.AntGasto) OR NOT (a.AntDescFN <=> b.AntDescFN) OR (a.SecCosto IS NULL) <> (b.SecCosto IS NULL)) + "
    "(SELECT COUNT(*) FROM %1.documentosentrada a JOIN %2.documentosentrada b ON a.IdDocEnt = b.IdDocEnt "
    "WHERE a.SubTotal <> b.SubTotal OR a.IVA <> b.IVA OR a.TotalDoc <> b.TotalDoc OR a.Flete <> b.Flete "
    "OR NOT (a.Contenedor <=> b.Contenedor)) distintos");

double Programa(dbaccess::TsrADO& ed) {
    QElapsedTimer reloj;
    reloj.start();
    for (int k = 1; k <= kCompras; ++k) {
        documents::HostCosteo h;
        h.ED = &ed;
        h.IdRS = IdCompra(k);
        h.Field = [](const QString& c, const Variant& d) {
            return c == QStringLiteral("Fecha") ? Variant(QStringLiteral("2026-03-10")) : d;
        };
        h.TipoDoc = QStringLiteral("FC");
        h.ManejaIVA = true;
        h.MesSesion = QStringLiteral("2603");
        h.Regimen = QStringLiteral("COMUN");
        h.TipoEmpresa = QStringLiteral("COMERCIAL");
        h.Depuracion = true;
        documents::Costeo c(h);
        QString id = h.IdRS;
        if (!c.PonderarCostos(id, QStringLiteral("NAL"))) {
            std::fprintf(stderr, "costing of %s failed: %s\n", qPrintable(id), qPrintable(ed.LastErrorDesc()));
            std::exit(1);
        }
    }
    return reloj.nsecsElapsed() / 1e9;
}

// The same rows set-based, per purchase: one UPDATE of the lines (their VAT rates, freight
// share and cost columns as the preparation writes them, with what each weighs against: the
// product's stock and costs before it, the mark and the run's place), one UPDATE of the cost
// rows from those lines, and the header summed once. The freight and the financial discount
// are 0 in this company, so the lines' freight share and discount are too.
// A multi-table UPDATE does not promise the order of its assignments: each value is written out
// from columns the statement does not change.
const QString kLineasSet = QStringLiteral(
    "UPDATE itemsentradas i JOIN productos p ON p.IdProd = i.CodProducto JOIN tarifas t ON t.IdTar = p.IVA "
    "JOIN costos c ON c.CodProducto = i.CodProducto "
    "JOIN (SELECT x.CodProducto, SUM(x.EntPAP - x.SalPAP) E FROM existencias x "
    "JOIN itemsentradas y ON y.CodProducto = x.CodProducto AND y.DocRelacionado = '%1' "
    "WHERE x.Mes <= '2603' GROUP BY x.CodProducto) e ON e.CodProducto = i.CodProducto "
    "JOIN (SELECT UUID_SHORT() Sec LIMIT 1) q "
    "SET i.Iva = t.PorIva / 100, i.CostoFL = 0, i.Costo = i.ValorUnit * (1 - i.DtoDir) * (1 + t.PorIva / 100), "
    "i.CostoIN = i.ValorUnit * (1 - i.DtoDir), i.CostoIM = i.ValorUnit * (1 - i.DtoDir) * (t.PorIva / 100), i.DtoFN = 0, "
    "i.ExisCosto = e.E, i.AntBase = c.CostoBase, i.AntImpuesto = c.Impuesto, i.AntGasto = c.Gasto, "
    "i.AntDescFN = c.DescFN, i.SecCosto = q.Sec, i.AfectoCosto = -1 "
    "WHERE i.DocRelacionado = '%1'");
// Each component weighted over the stock (below zero as none), from what the line kept.
QString Ponderado(const char* antes, const char* compra) {
    return QStringLiteral("ROUND((i.%1 * GREATEST(i.ExisCosto, 0) + i.%2 * i.Cant) / (GREATEST(i.ExisCosto, 0) + i.Cant), 4)")
        .arg(QLatin1String(antes), QLatin1String(compra));
}
QString Costos(const QString& id) {
    const QString b = Ponderado("AntBase", "CostoIN"), t = Ponderado("AntImpuesto", "CostoIM"),
                  g = Ponderado("AntGasto", "CostoFL"), d = Ponderado("AntDescFN", "DtoFN");
    const QString val = QStringLiteral("(%1 + %2 + %3 - %4)").arg(b, t, g, d);
    return QStringLiteral("UPDATE costos c JOIN itemsentradas i ON i.CodProducto = c.CodProducto AND i.DocRelacionado = '") +
           id + QStringLiteral("' SET c.CostoBase = ") +
           b + QStringLiteral(", c.Impuesto = ") + t + QStringLiteral(", c.Gasto = ") + g + QStringLiteral(", c.DescFN = ") + d +
           QStringLiteral(", c.CostoVAL = ") + val + QStringLiteral(", c.CostoPP = ") + val +
           QStringLiteral(", c.CostoUC = i.CostoIN + i.CostoIM + i.CostoFL - i.DtoFN, c.FechaUC = '2026-03-10', "
                          "c.CostoMA = IF(c.CostoMA IS NULL OR %1 > c.CostoMA, %1, c.CostoMA), "
                          "c.CostoME = IF(c.CostoME IS NULL OR c.CostoME = 0 OR %1 < c.CostoME, %1, c.CostoME)")
               .arg(val);
}

double Conjunto(dbaccess::TsrADO& ed) {
    QElapsedTimer reloj;
    reloj.start();
    // The headers' missing container text, as the costing's preparation fixes it; the headers
    // are summed once a purchase, after its lines.
    Ejecutar(ed, QStringLiteral("UPDATE documentosentrada SET Contenedor = '' WHERE Contenedor IS NULL"));
    Ejecutar(ed, QStringLiteral("SET @totales_diferidos = 1"));
    for (int k = 1; k <= kCompras; ++k) {
        const QString id = IdCompra(k);
        Ejecutar(ed, kLineasSet.arg(id));
        Ejecutar(ed, Costos(id));
        Ejecutar(ed, QStringLiteral("CALL TotalesDocEntrada('%1')").arg(id));
    }
    Ejecutar(ed, QStringLiteral("SET @totales_diferidos = NULL"));
    return reloj.nsecsElapsed() / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int pares = argc > 1 ? std::atoi(argv[1]) : 5;
    auto servidor = Abrir(QString());
    if (!servidor) {
        std::fprintf(stderr, "no server (run scripts/bench costeo_bench)\n");
        return 1;
    }
    ResponderSi(QStringLiteral("SI"));
    // Each side on a fresh company; after every pair both must hold the same rows.
    auto comparar = Abrir(QString());
    Ejecutar(*comparar, QStringLiteral("SET SESSION group_concat_max_len = 67108864"));
    // What each side sends the server for the whole run, once, outside the pairs.
    {
        Preparar(*servidor, kPrograma);
        std::unique_ptr<dbaccess::TsrADO> ed;
        Consumo c;
        ed = Abrir(kPrograma);
        const QString nuestras = Contadas(*servidor, [&] { c = TiempoYCpu([&] { Programa(*ed); }); });
        Preparar(*servidor, kConjunto);
        ed = Abrir(kConjunto);
        const QString suyas = Contadas(*servidor, [&] { Conjunto(*ed); });
        std::printf("sent for %d purchases: PonderarCostos %s, %.3f s of this process's processor time in %.3f s; "
                    "set-based statements %s\n",
                    kCompras, qPrintable(nuestras), c.cpu, c.pared, qPrintable(suyas));
    }
    long long distintos = 0;
    Huellas filas;
    Pares p = Alternar(pares, [&] {
        Preparar(*servidor, kPrograma);
        const double t = Programa(*Abrir(kPrograma));
        filas(Huella(*comparar, kHuella.arg(kPrograma)));
        return t;
    }, [&] {
        Preparar(*servidor, kConjunto);
        const double t = Conjunto(*Abrir(kConjunto));
        auto rs = comparar->OpenRS(kDistintas.arg(kPrograma, kConjunto));
        distintos += rs && !rs->isEOF() ? rs->Fields()[QStringLiteral("distintos")].Value().cLngLng() : 1;
        return t;
    });
    p.comprobado = distintos == 0 && filas.Iguales();
    Informar(QStringLiteral("costing of %1 purchases of %2 lines over %3 products, PonderarCostos%4")
                 .arg(kCompras)
                 .arg(kLineas)
                 .arg(kProductos)
                 .arg(distintos == 0 ? QString() : QStringLiteral(" (ROWS DIFFER)")),
             QStringLiteral("set-based statements"), p, 2.0);
    std::printf("rows the costing left: %s, the same in every pair: %s\n", qPrintable(filas.Primera()), filas.Iguales() ? "yes" : "NO");
    Ejecutar(*comparar, QStringLiteral("DROP DATABASE ") + kPrograma);
    Ejecutar(*comparar, QStringLiteral("DROP DATABASE ") + kConjunto);
    return distintos == 0 && filas.Iguales() ? 0 : 1;
}
