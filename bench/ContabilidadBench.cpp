// Posting: 10,000 sales documents of one day, five rules each, posted through cContabilidad
// (ContabDocs, as the day's posting runs it, and once ContabDoc row by row), against the
// set-based lower bound: the same vouchers, lines, links and counters made by a few
// INSERT ... SELECT from the posting view's documents and the rules. The run fails when the ways
// leave different rows. Run it with scripts/bench contabilidad_bench
// (a private server; offscreen).
// `contabilidad_bench mes [pairs]`: a month of sales posted day by day, as the posting window's
// daily clicks run it, in a company that holds only that month against one with a year of earlier
// documents behind it; both must leave the same journal.
// `contabilidad_bench revision`: the month close's journal review over months of 8,000, 32,000
// and 128,000 vouchers, the seconds a voucher beside each; `contabilidad_bench aprobacion`: the
// month close's approval over months of as many sales, the seconds a document beside each.
#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

#include "BenchEmpresa.h"
#include "BenchRespuestas.h"
#include "CierreMes.h"
#include "HeadlessQuestions.h"
#include "ProgramFolder.h"
#include "QuestionSeam.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrVista.h"
#include "TsrVistas.h"
#include "VbDate.h"
#include "cContabilidad.h"

using namespace telvar;
using namespace telvar::bench;

namespace {

const QString kBase = QStringLiteral("bench_contab");
constexpr int kDocumentos = 10000;
QString kMes, kFecha;  // the working month and day, in the company's fiscal year
constexpr int kProductosAprobacion = 5000;

// Both ways start from the same counters and no voucher.
int contadorTransacciones = 0, contadorDiario = 0;

void Limpiar(dbaccess::TsrADO& ed) {
    bench::Ejecutar(ed, "DELETE FROM diario");
    bench::Ejecutar(ed, "DELETE FROM transacciones");
    bench::Ejecutar(ed, "UPDATE documentossalida SET Transaccion = NULL WHERE Transaccion IS NOT NULL");
    bench::Ejecutar(ed, QStringLiteral("UPDATE consecutivos SET Consecutivo = %1 WHERE Tabla = 'transacciones'").arg(contadorTransacciones));
    bench::Ejecutar(ed, QStringLiteral("UPDATE consecutivos SET Consecutivo = %1 WHERE Tabla = 'diario'").arg(contadorDiario));
}

// What a posting leaves: vouchers, lines, links and counters, one text per row in key order.
QStringList Resultado(dbaccess::TsrADO& ed) {
    QStringList filas;
    for (const char* sql : {"SELECT * FROM transacciones ORDER BY IdTransaccion", "SELECT * FROM diario ORDER BY Asiento",
                            "SELECT IdDocSal, Transaccion FROM documentossalida WHERE Transaccion IS NOT NULL ORDER BY IdDocSal",
                            "SELECT Tabla, Consecutivo FROM consecutivos WHERE Tabla IN ('transacciones', 'diario') ORDER BY Tabla"}) {
        auto rs = ed.OpenRS(QString::fromLatin1(sql));
        if (!rs) {
            std::fprintf(stderr, "failed: %s\n", sql);
            std::exit(1);
        }
        for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext()) {
            QStringList celdas;
            for (int c = 0; c < rs->Fields().Count(); ++c) {
                const Variant v = rs->Fields()[c].Value();
                celdas << (v.isNull() ? QStringLiteral("NULL") : v.toText());
            }
            filas << QString::fromLatin1(sql).section(u' ', 0, 3) + u':' + celdas.join(u'|');
        }
    }
    return filas;
}

double Posteo(dbaccess::TsrADO& ed, bool filaPorFila = false) {
    QElapsedTimer t;
    t.start();
    auto& vistas = dataforms::VistasAPP();
    vistas.setEntornoDatos(&ed);
    auto v = vistas.IdSql(QStringLiteral("06ContabDS"), QStringLiteral("VISTA"));
    v->setParametro(QStringLiteral("FechaProg = ") + QString(kFecha).replace(u'-', u'/'));
    if (!vistas.ABRIR(v) || !v->DataSet1()) {
        std::fprintf(stderr, "the posting view did not open\n");
        std::exit(1);
    }
    auto rs = v->DataSet1();
    accounting::cContabilidad c;
    c.ED = &ed;
    c.PREPARAR();
    long hechos = 0;
    std::vector<accounting::cContabilidad::ResultadoDoc> resultados;
    if (filaPorFila) {
        for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext()) {
            bool ok = true;
            c.ContabDoc(*rs, QStringLiteral("SALIDAS"), ok, true);
            resultados.push_back({c.Contabilizado(), ok, c.ErrorNum(), c.ErrorDes(), c.Motivo()});
        }
    } else {
        resultados = c.ContabDocs(*rs, QStringLiteral("SALIDAS"), true);
    }
    for (const auto& r : resultados) {
        hechos += r.contabilizado ? 1 : 0;
        if (!r.contabilizado && hechos == 0) {
            std::fprintf(stderr, "not posted: %d %s %s\n", r.errorNum, qPrintable(r.errorDes), qPrintable(r.motivo));
            std::exit(1);
        }
    }
    const double s = t.elapsed() / 1000.0;
    if (hechos != kDocumentos) {
        std::fprintf(stderr, "posted %ld of %d documents\n", hechos, kDocumentos);
        std::exit(1);
    }
    return s;
}

// The same vouchers, lines, links and counters, set-based: the documents of the posting view in
// its order, the counters taken in that order, one line per rule with a value, every column as
// the posting writes it.
double PorConjuntos(dbaccess::TsrADO& ed) {
    QElapsedTimer t;
    t.start();
    bench::Ejecutar(ed, "START TRANSACTION");
    bench::Ejecutar(ed, "SELECT Consecutivo INTO @tr FROM consecutivos WHERE Tabla = 'transacciones' FOR UPDATE");
    bench::Ejecutar(ed, "SELECT Consecutivo INTO @di FROM consecutivos WHERE Tabla = 'diario' FOR UPDATE");
    bench::Ejecutar(ed, "DROP TEMPORARY TABLE IF EXISTS bench_docs");
    bench::Ejecutar(ed, "CREATE TEMPORARY TABLE bench_docs (PRIMARY KEY (r)) AS SELECT @tr + ROW_NUMBER() OVER (ORDER BY "
                        "d.Fecha, d.TipoDocumento, d.NumeroDoc) AS r, d.TipoDocumento, d.IdDocSal AS IdDoc, d.NumeroDoc, "
                        "IF(IFNULL(d.NumeroRef, '') IN ('', 'Error'), '', d.NumeroRef) AS NumeroRef, d.Fecha, "
                        "IFNULL(d.Contenedor, '') AS Conte, IFNULL(f.FormaPago, 'CONTADO') AS VariableFP, d.SubTotal, "
                        "d.IVA AS StIva, d.Descuento AS StDtoFin, d.TotalDoc AS Total, IFNULL(d.Plazo, 0) AS Plazo, "
                        "d.CodTercero, d.Puesto FROM (documentossalida d JOIN comprobantes c ON c.IdComprobante = "
                        "d.TipoDocumento) LEFT JOIN formaspago f ON f.IDFormaPago = d.FormaPago WHERE d.Fecha = '" +
                        kFecha + "' AND d.ANULADO = 0 AND c.Interface <> 0");
    bench::Ejecutar(ed, "INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, NumeroRef, Fecha, Concepto, "
                        "Modulo, Mes, Conte, Documento, Auto, Orden, Sucursal, Ok) SELECT r, TipoDocumento, NumeroDoc, "
                        "NumeroRef, Fecha, CONCAT(' FormaPago: ', VariableFP), 3, '" + kMes + "', '', IdDoc, -1, r, 1, -1 "
                        "FROM bench_docs");
    bench::Ejecutar(ed, "INSERT INTO diario (CodTransaccion, Cuenta, Concepto, Debito, Credito, Cambio, Tercero, Puesto, Fecha, "
                        "EsPrincipal, Orden, Asiento, Conte, Plazo, Revisado, VariableIC, ConceptoGrp) "
                        "SELECT x.r, x.Cuenta, IF(TRIM(x.Concepto) = '', CONCAT(x.TipoDocumento, '# ', x.NumeroDoc), "
                        "x.Concepto), IF(x.Debito, x.Valor, 0), IF(x.Debito, 0, x.Valor), 1, x.CodTercero, x.Puesto, x.Fecha, "
                        "x.EsPrincipal, @di + x.n, CONCAT(x.r, '-', @di + x.n), x.Conte, x.Plazo, -1, x.VariableIC, "
                        "IF(TRIM(x.Concepto) = '', x.VariableFP, x.Concepto) FROM (SELECT y.*, ROW_NUMBER() OVER (ORDER BY "
                        "y.r, y.IdItem) AS n FROM (SELECT d.*, i.IdItem, i.Cuenta, IFNULL(i.Concepto, '') AS Concepto, "
                        "UPPER(TRIM(i.partida)) = 'DEBITO' AS Debito, UPPER(TRIM(i.Campo)) AS VariableIC, "
                        "IF(IFNULL(s.ManejaSaldosIniciales, 0) <> 0, -1, 0) AS EsPrincipal, CASE UPPER(TRIM(i.Campo)) "
                        "WHEN 'TOTAL' THEN d.Total WHEN 'SUBTOTAL' THEN d.SubTotal WHEN 'IVA' THEN d.StIva WHEN 'DTOFIN' "
                        "THEN d.StDtoFin ELSE 0 END AS Valor FROM bench_docs d JOIN interface i ON i.TD = d.TipoDocumento "
                        "JOIN puc p ON p.Codigo = i.Cuenta LEFT JOIN subcuentas s ON p.SubCta = s.IdSubCuenta) y "
                        "WHERE y.Valor <> 0) x");
    bench::Ejecutar(ed, "SET @lineas = ROW_COUNT()");
    bench::Ejecutar(ed, "UPDATE documentossalida d JOIN bench_docs b ON b.IdDoc = d.IdDocSal SET d.Transaccion = b.r");
    bench::Ejecutar(ed, "UPDATE consecutivos SET Consecutivo = @tr + (SELECT COUNT(*) FROM bench_docs) WHERE Tabla = "
                        "'transacciones'");
    bench::Ejecutar(ed, "UPDATE consecutivos SET Consecutivo = @di + @lineas WHERE Tabla = 'diario'");
    bench::Ejecutar(ed, "COMMIT");
    const double s = t.elapsed() / 1000.0;
    bench::Ejecutar(ed, "DROP TEMPORARY TABLE bench_docs");
    return s;
}

// Fails the run when the two ways left different rows.
void Comparar(const QStringList& conjuntos, const QStringList& posteo) {
    const qsizetype n = std::max(conjuntos.size(), posteo.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QString a = i < conjuntos.size() ? conjuntos[i] : QStringLiteral("(none)");
        const QString b = i < posteo.size() ? posteo[i] : QStringLiteral("(none)");
        if (a != b) {
            std::fprintf(stderr, "the journals differ at row %lld:\n  set-based:     %s\n  cContabilidad: %s\n", (long long)i,
                         qPrintable(a), qPrintable(b));
            std::exit(1);
        }
    }
}

// Five rules for "FV" (cash, sales, VAT, discount and a withholding that is always 0), the type
// posted, every month open and the counters' start kept; gives the fiscal year's two digits.
QString Reglas(dbaccess::TsrADO& ed) {
    const QString yy = ed.OpenRS(QStringLiteral("SELECT LEFT(MIN(IdMes), 2) FROM meses"))->Fields()[0].Value().toText();
    bench::Ejecutar(ed, "DELETE FROM interface WHERE TD = 'FV'");
    bench::Ejecutar(ed, "INSERT INTO interface (TD, IdItem, partida, Cuenta, Concepto, Campo) VALUES "
                        "('FV', 1, 'Debito', '110505', 'CAJA', 'TOTAL'), ('FV', 2, 'Credito', '413595', 'VENTAS', 'SUBTOTAL'), "
                        "('FV', 3, 'Credito', '240805', 'IVA', 'IVA'), ('FV', 4, 'Debito', '417535', 'DESCUENTOS', 'DTOFIN'), "
                        "('FV', 5, 'Debito', '110505', 'RETENCION', 'RETEFUENTE')");
    bench::Ejecutar(ed, "UPDATE comprobantes SET Interface = -1 WHERE IdComprobante = 'FV'");
    bench::Ejecutar(ed, "UPDATE meses SET Estado = 'A'");
    contadorTransacciones = Valor(ed, QStringLiteral("SELECT Consecutivo FROM consecutivos WHERE Tabla = 'transacciones'")).toInt();
    contadorDiario = Valor(ed, QStringLiteral("SELECT Consecutivo FROM consecutivos WHERE Tabla = 'diario'")).toInt();
    return yy;
}

// `cuantos` sales "<prefijo><n>" spread over `dias` days from `desde` (days before it when
// `dias` is negative), each in the month of its date.
void Ventas(dbaccess::TsrADO& ed, const QString& prefijo, int cuantos, const QString& desde, int dias) {
    const QString fecha = dias > 0 ? QStringLiteral("DATE_ADD('%1', INTERVAL seq MOD %2 DAY)").arg(desde).arg(dias)
                                   : QStringLiteral("DATE_SUB('%1', INTERVAL 1 + seq MOD %2 DAY)").arg(desde).arg(-dias);
    bench::Ejecutar(ed, QStringLiteral("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, "
                                       "CodTercero, SubTotal, Descuento, IVA, TotalDoc) SELECT CONCAT('%2', seq), 'FV', "
                                       "CONCAT('%2', LPAD(seq, 6, '0')), f, DATE_FORMAT(f, '%y%m'), 1, 'C1', 1000 + seq MOD 97, "
                                       "seq MOD 5, ROUND((1000 + seq MOD 97) * 0.19, 2), 1000 + seq MOD 97 - seq MOD 5 + "
                                       "ROUND((1000 + seq MOD 97) * 0.19, 2) FROM (SELECT seq, %3 AS f FROM seq_1_to_%1) x")
                                       .arg(cuantos)
                                       .arg(prefijo, fecha));
}

// The month's days posted one click at a time: the posting view of each day, then ContabDocs on
// its rows, as the posting window does. Seconds; ends the run unless every document was posted.
double PosteoMes(dbaccess::TsrADO& ed, const QDate& desde, int dias, int documentos) {
    QElapsedTimer t;
    t.start();
    auto& vistas = dataforms::VistasAPP();
    vistas.setEntornoDatos(&ed);
    long hechos = 0;
    for (int d = 0; d < dias; ++d) {
        auto v = vistas.IdSql(QStringLiteral("06ContabDS"), QStringLiteral("VISTA"));
        v->setParametro(QStringLiteral("FechaProg = ") + desde.addDays(d).toString(QStringLiteral("yyyy/MM/dd")));
        if (!vistas.ABRIR(v) || !v->DataSet1()) {
            std::fprintf(stderr, "the posting view did not open\n");
            std::exit(1);
        }
        accounting::cContabilidad c;
        c.ED = &ed;
        c.PREPARAR();
        for (const auto& r : c.ContabDocs(*v->DataSet1(), QStringLiteral("SALIDAS"), true)) hechos += r.contabilizado ? 1 : 0;
    }
    const double s = t.elapsed() / 1000.0;
    if (hechos != documentos) {
        std::fprintf(stderr, "posted %ld of %d documents\n", hechos, documentos);
        std::exit(1);
    }
    return s;
}

// A month of 8,000 sales over 25 days, in a company holding only them and in one with 96,000
// sales of the twelve months before: alternated pairs, the order switched each pair.
int Mes(dbaccess::TsrADO& servidor, int pares) {
    constexpr int kVentasMes = 8000, kDias = 25, kAtras = 96000;
    auto solo = bench::EmpresaNueva(servidor, kBase + QStringLiteral("_mes"));
    auto anio = bench::EmpresaNueva(servidor, kBase + QStringLiteral("_anio"));
    const QString yy = Reglas(*solo);
    Reglas(*anio);
    const QDate desde(2000 + yy.toInt(), 3, 1);
    const QString inicio = desde.toString(Qt::ISODate);
    for (auto* ed : {solo.get(), anio.get()}) Ventas(*ed, QStringLiteral("M"), kVentasMes, inicio, kDias);
    Ventas(*anio, QStringLiteral("A"), kAtras, inicio, -365);
    for (auto* ed : {solo.get(), anio.get()}) ed->OpenRS(QStringLiteral("ANALYZE TABLE documentossalida"));

    auto& s = Sesion();
    s.mesACT = yy + QStringLiteral("03");
    s.fechaProg = VbDate::dateSerial(desde.year(), 3, 1);
    s.sucursal = 1;
    s.caja = 1;
    s.usuario = QStringLiteral("bench");

    Pares p;
    QStringList primero;
    auto lado = [&](dbaccess::TsrADO& ed) {
        Limpiar(ed);
        s.fmED = &ed;
        const double t = PosteoMes(ed, desde, kDias, kVentasMes);
        const QStringList r = Resultado(ed);
        if (primero.isEmpty()) primero = r;
        Comparar(primero, r);
        return t;
    };
    for (int i = 0; i < std::max(5, pares); ++i) Par(p, i, [&] { return lado(*anio); }, [&] { return lado(*solo); });
    p.comprobado = true;  // lado ends the run when a journal differs from the first
    Informar(QStringLiteral("posting a month (%1 sales over %2 days, day by day, the same journal both ways) with %3 earlier "
                            "sales in the table")
                 .arg(kVentasMes)
                 .arg(kDias)
                 .arg(kAtras),
             QStringLiteral("the month alone"), p, 1.2);
    s.fmED = nullptr;
    return 0;
}

// The month close's journal review over a month of `n` vouchers of four lines each, one in a
// hundred off by a peso: seconds to open the review (median of five); ends the run unless it
// lists exactly those.
double Revision(dbaccess::TsrADO& ed, int n) {
    bench::Ejecutar(ed, "DELETE FROM diario");
    bench::Ejecutar(ed, "DELETE FROM transacciones");
    bench::Ejecutar(ed, QStringLiteral("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, Mes, Concepto, "
                                       "Sucursal, Ok) SELECT CONCAT('R', seq), 'GC', CONCAT('R', seq), '%2', '%3', CONCAT('Comprobante "
                                       "de prueba ', seq), 1, -1 FROM seq_1_to_%1")
                            .arg(n)
                            .arg(kFecha, kMes));
    bench::Ejecutar(ed, QStringLiteral("INSERT INTO diario (Asiento, CodTransaccion, Cuenta, Debito, Credito) SELECT CONCAT('R', "
                                       "d.seq, '-', l.seq), CONCAT('R', d.seq), ELT(l.seq, '110505', '110505', '413595', "
                                       "'240805'), IF(l.seq <= 2, 100, 0), IF(l.seq > 2, IF(l.seq = 4 AND d.seq MOD 100 = 0, 99, "
                                       "100), 0) FROM seq_1_to_%1 d CROSS JOIN seq_1_to_4 l")
                            .arg(n));
    ed.OpenRS(QStringLiteral("ANALYZE TABLE transacciones, diario"));
    auto& vistas = dataforms::VistasAPP();
    vistas.setEntornoDatos(&ed);
    std::vector<double> t;
    for (int r = 0; r < 5; ++r) {
        long listados = -1;
        t.push_back(Tiempo([&] {
            auto v = vistas.IdSql(QStringLiteral("06RevCompDiario"), QStringLiteral("VISTA"));
            if (vistas.ABRIR(v) && v->DataSet1()) listados = v->DataSet1()->RecordCount();
        }));
        if (listados != n / 100) {
            std::fprintf(stderr, "the review listed %ld vouchers of %d\n", listados, n / 100);
            std::exit(1);
        }
    }
    return Mediana(t);
}

// The review at three sizes of month, in alternated rounds (the sizes in one order, then the
// other): the seconds a voucher of the larger months against the smallest's, which must not grow
// with the month. Each review must list exactly the vouchers off balance.
int Revisiones(dbaccess::TsrADO& servidor, int rondas) {
    auto ed = bench::EmpresaNueva(servidor, kBase + QStringLiteral("_rev"));
    const QString yy = Reglas(*ed);
    kMes = yy + QStringLiteral("03");
    kFecha = QStringLiteral("20") + yy + QStringLiteral("-03-10");
    Sesion().fmED = ed.get();
    Sesion().mesACT = kMes;
    Sesion().fechaProg = VbDate::dateSerial(2000 + yy.toInt(), 3, 10);  // the review's month
    Sesion().sucursal = 1;
    constexpr int kChico = 8000;
    const int tallas[] = {32000, 128000};
    Pares p[2];
    for (int r = 0; r < std::max(5, rondas); ++r) {
        double porVale[3] = {};
        const int orden[3] = {kChico, tallas[0], tallas[1]};
        for (int k = 0; k < 3; ++k) {
            const int i = ParPrimero(r) ? 2 - k : k;
            porVale[i] = Revision(*ed, orden[i]) / orden[i];
        }
        for (int t = 0; t < 2; ++t) Agregar(p[t], porVale[t + 1], porVale[0], !ParPrimero(r));
        std::printf("round %d: %.2f / %.2f / %.2f us a voucher at %d / %d / %d vouchers; load %s\n", r + 1, 1e6 * porVale[0],
                    1e6 * porVale[1], 1e6 * porVale[2], kChico, tallas[0], tallas[1], qPrintable(Carga()));
        std::fflush(stdout);
    }
    for (int t = 0; t < 2; ++t) {
        p[t].comprobado = true;  // Revision ends the run unless each review lists exactly the vouchers off balance
        Informar(QStringLiteral("journal review, seconds a voucher in a month of %1 vouchers").arg(tallas[t]),
                 QStringLiteral("a month of %1").arg(kChico), p[t], 1.25);
    }
    Sesion().fmED = nullptr;
    return 0;
}

// The month close's approval ("PreAprobar Documentos", CierreMes::AprobarMes: the check for
// documents without a voucher, then the month's script) over a month of `n` posted sales of two
// lines each, their vouchers of four lines: seconds; ends the run unless every document and
// voucher of the month is approved and the month's stock is the sum of its lines.
double Aprobacion(dbaccess::TsrADO& ed, int n) {
    for (const char* sql : {"DELETE FROM itemssalidas", "DELETE FROM documentossalida", "DELETE FROM diario",
                            "DELETE FROM transacciones", "DELETE FROM existencias", "DELETE FROM saldos"})
        bench::Ejecutar(ed, sql);
    bench::Ejecutar(ed, QStringLiteral("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, Mes, Concepto, "
                                       "Sucursal, Ok) SELECT CONCAT('A', seq), 'FV', seq, '%2', '%3', CONCAT('Venta ', seq), 1, -1 "
                                       "FROM seq_1_to_%1")
                            .arg(n)
                            .arg(kFecha, kMes));
    bench::Ejecutar(ed, QStringLiteral("INSERT INTO diario (Asiento, CodTransaccion, Cuenta, Debito, Credito) SELECT CONCAT('A', d.seq, "
                                       "'-', l.seq), CONCAT('A', d.seq), ELT(l.seq, '110505', '413595', '240805', '417535'), "
                                       "ELT(l.seq, 1190, 0, 0, 10), ELT(l.seq, 0, 1000, 200, 0) FROM seq_1_to_%1 d CROSS JOIN "
                                       "seq_1_to_4 l")
                            .arg(n));
    bench::Ejecutar(ed, QStringLiteral("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, CodTercero, "
                                       "SubTotal, IVA, TotalDoc, Transaccion) SELECT CONCAT('S', seq), 'FV', seq, '%2', '%3', 1, "
                                       "'C1', 1000, 190, 1190, CONCAT('A', seq) FROM seq_1_to_%1")
                            .arg(n)
                            .arg(kFecha, kMes));
    bench::Ejecutar(ed, "SET @totales_diferidos = 1");
    bench::Ejecutar(ed, QStringLiteral("INSERT INTO itemssalidas (IdSalida, DocRelacionado, Orden, CodProducto, Cant, ValorUnit) "
                                       "SELECT CONCAT('S', d.seq, '-', l.seq), CONCAT('S', d.seq), l.seq, CONCAT('P', LPAD((d.seq "
                                       "* 2 + l.seq) MOD %2 + 1, 5, '0')), l.seq, 500 FROM seq_1_to_%1 d CROSS JOIN seq_1_to_2 l")
                            .arg(n)
                            .arg(kProductosAprobacion));
    bench::Ejecutar(ed, "SET @totales_diferidos = NULL");
    ed.OpenRS(QStringLiteral("ANALYZE TABLE transacciones, diario, documentossalida, itemssalidas"));
    const double s = Tiempo([] { accounting::CierreMes().AprobarMes(); });
    auto rs = ed.OpenRS(QStringLiteral("SELECT (SELECT COUNT(*) FROM documentossalida WHERE PreAprobado <> 0), (SELECT COUNT(*) FROM "
                                       "transacciones WHERE PreAprobado <> 0), (SELECT SUM(SalPAP) FROM existencias WHERE Mes = '%1')")
                            .arg(kMes));
    const QString visto = rs ? rs->Fields()[0].Value().toText() + u' ' + rs->Fields()[1].Value().toText() + u' ' +
                                   QString::number(rs->Fields()[2].Value().cDbl(), 'f', 0)
                             : QString();
    const QString esperado = QStringLiteral("%1 %1 %2").arg(n).arg(3LL * n);
    if (visto != esperado) {
        std::fprintf(stderr, "the approval left %s (documents, vouchers, units out), not %s\n", qPrintable(visto), qPrintable(esperado));
        std::exit(1);
    }
    return s;
}

// The approval at three sizes of month in alternated rounds, as the review's: the seconds a
// document of the larger months against the smallest's.
int Aprobaciones(dbaccess::TsrADO& servidor, int rondas) {
    auto ed = bench::EmpresaNueva(servidor, kBase + QStringLiteral("_apr"));
    const QString yy = Reglas(*ed);
    kMes = yy + QStringLiteral("03");
    kFecha = QStringLiteral("20") + yy + QStringLiteral("-03-10");
    bench::Productos(*ed, kProductosAprobacion);
    Sesion().fmED = ed.get();
    Sesion().mesACT = kMes;
    Sesion().fechaProg = VbDate::dateSerial(2000 + yy.toInt(), 3, 10);
    Sesion().sucursal = 1;
    bench::ResponderSi();
    constexpr int kChico = 8000;
    const int tallas[] = {32000, 128000};
    Pares p[2];
    for (int r = 0; r < std::max(5, rondas); ++r) {
        double porDoc[3] = {};
        const int orden[3] = {kChico, tallas[0], tallas[1]};
        for (int k = 0; k < 3; ++k) {
            const int i = ParPrimero(r) ? 2 - k : k;
            porDoc[i] = Aprobacion(*ed, orden[i]) / orden[i];
        }
        for (int t = 0; t < 2; ++t) Agregar(p[t], porDoc[t + 1], porDoc[0], !ParPrimero(r));
        std::printf("round %d: %.2f / %.2f / %.2f us a document at %d / %d / %d documents (%.2f s at %d); load %s\n", r + 1,
                    1e6 * porDoc[0], 1e6 * porDoc[1], 1e6 * porDoc[2], kChico, tallas[0], tallas[1], porDoc[2] * tallas[1], tallas[1],
                    qPrintable(Carga()));
        std::fflush(stdout);
    }
    for (int t = 0; t < 2; ++t) {
        p[t].comprobado = true;  // Aprobacion ends the run unless the month is approved whole
        Informar(QStringLiteral("month approval, seconds a document in a month of %1 documents").arg(tallas[t]),
                 QStringLiteral("a month of %1").arg(kChico), p[t], 1.25);
    }
    Sesion().fmED = nullptr;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QuestionSeam::install(std::make_shared<HeadlessQuestions>());
    auto servidor = bench::Abrir(QString());
    if (!servidor) {
        std::fprintf(stderr, "no server (run scripts/bench contabilidad_bench)\n");
        return 1;
    }
    QTemporaryDir carpeta;
    ProgramFolder::setPath(carpeta.path());
    if (argc > 1 && QLatin1String(argv[1]) == QLatin1String("mes")) return Mes(*servidor, argc > 2 ? std::atoi(argv[2]) : 5);
    if (argc > 1 && QLatin1String(argv[1]) == QLatin1String("revision")) return Revisiones(*servidor, argc > 2 ? std::atoi(argv[2]) : 5);
    if (argc > 1 && QLatin1String(argv[1]) == QLatin1String("aprobacion"))
        return Aprobaciones(*servidor, argc > 2 ? std::atoi(argv[2]) : 5);
    auto ed = bench::EmpresaNueva(*servidor, kBase);
    // The company's fiscal year: documents and vouchers of its March.
    const QString yy = Reglas(*ed);
    kMes = yy + QStringLiteral("03");
    kFecha = QStringLiteral("20") + yy + QStringLiteral("-03-10");
    bench::Ejecutar(*ed, QStringLiteral("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, "
                                        "CodTercero, SubTotal, Descuento, IVA, TotalDoc) SELECT CONCAT('D', seq), 'FV', "
                                        "LPAD(seq, 6, '0'), '%2', '%3', 1, 'C1', 1000 + seq MOD 97, seq MOD 5, "
                                        "ROUND((1000 + seq MOD 97) * 0.19, 2), 1000 + seq MOD 97 - seq MOD 5 + "
                                        "ROUND((1000 + seq MOD 97) * 0.19, 2) FROM seq_1_to_%1")
                                        .arg(kDocumentos)
                                        .arg(kFecha, kMes));

    auto& s = Sesion();
    s.fmED = ed.get();
    s.mesACT = kMes;
    s.fechaProg = VbDate::dateSerial(2000 + yy.toInt(), 3, 10);
    s.sucursal = 1;
    s.caja = 1;
    s.usuario = QStringLiteral("bench");

    // Alternated pairs, the order switched each pair; every side's rows compared with the first's.
    Pares p;
    QStringList conjuntos;
    auto lado = [&](const std::function<double()>& f) {
        Limpiar(*ed);
        const double t = f();
        const QStringList r = Resultado(*ed);
        if (conjuntos.isEmpty()) conjuntos = r;
        Comparar(conjuntos, r);
        return t;
    };
    const auto posteo = [&] { return Posteo(*ed); };
    const auto porConjuntos = [&] { return PorConjuntos(*ed); };
    for (int i = 0; i < 5; ++i) Par(p, i + 1, [&] { return lado(posteo); }, [&] { return lado(porConjuntos); });  // the set-based side first in the first pair
    p.comprobado = true;  // lado ends the run when a journal differs from the first
    Limpiar(*ed);
    const double filaPorFila = Posteo(*ed, true);
    Comparar(conjuntos, Resultado(*ed));
    const QString lineas = ed->OpenRS(QStringLiteral("SELECT COUNT(*) AS n FROM diario"))->Fields()[0].Value().toText();
    Informar(QStringLiteral("posting %1 documents (5 rules, %2 lines, the same rows every way), cContabilidad")
                 .arg(kDocumentos)
                 .arg(lineas),
             QStringLiteral("set-based"), p, 3.0);
    std::printf("ContabDoc row by row %.2f s (%.2fx the set-based median)\n", filaPorFila, filaPorFila / Mediana(p.par));
    Sesion().fmED = nullptr;
    return 0;
}
