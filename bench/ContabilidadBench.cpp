// Posting: 10,000 sales documents of one day, five rules each, posted one by one through
// cContabilidad (a transaction, a voucher number, a header and its lines per document, the
// document linked), against the set-based lower bound: the same vouchers, lines and links made
// by a few INSERT ... SELECT from the posting view and the rules. Run it with
// scripts/bench contabilidad_bench (a private server; offscreen).
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

#include "BenchEmpresa.h"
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

namespace {

const QString kBase = QStringLiteral("bench_contab");
constexpr int kDocumentos = 10000;
QString kMes, kFecha;  // the working month and day, in the company's fiscal year

void Limpiar(dbaccess::TsrADO& ed) {
    bench::Ejecutar(ed, "DELETE FROM diario");
    bench::Ejecutar(ed, "DELETE FROM transacciones");
    bench::Ejecutar(ed, "UPDATE documentossalida SET Transaccion = NULL");
}

double Posteo(dbaccess::TsrADO& ed) {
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
    for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext()) {
        bool ok = true;
        c.ContabDoc(*rs, QStringLiteral("SALIDAS"), ok, true);
        hechos += c.Contabilizado() ? 1 : 0;
        if (!c.Contabilizado() && hechos == 0) {
            std::fprintf(stderr, "not posted: %d %s\n", c.ErrorNum(), qPrintable(c.ErrorDes()));
            bool otra = true;
            c.ContabDoc(*rs, QStringLiteral("SALIDAS"), otra, false);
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

// The same vouchers, lines and links, set-based.
double PorConjuntos(dbaccess::TsrADO& ed) {
    const QString docs = QStringLiteral(
        "(SELECT d.TipoDocumento, d.IdDocSal AS IdDoc, d.NumeroDoc, d.Fecha, d.SubTotal, d.IVA AS StIva, d.Descuento AS StDtoFin, "
        "0 AS ReteFuente, d.TotalDoc AS Total FROM documentossalida d JOIN comprobantes c ON c.IdComprobante = d.TipoDocumento "
        "WHERE d.Fecha = '%1' AND d.ANULADO = 0 AND c.Interface <> 0)").arg(kFecha);
    QElapsedTimer t;
    t.start();
    bench::Ejecutar(ed, "START TRANSACTION");
    bench::Ejecutar(ed, "INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, Concepto, Modulo, Mes, "
                        "Documento, Auto, Orden, Sucursal, Ok) SELECT CONCAT('B', d.IdDoc), d.TipoDocumento, d.NumeroDoc, d.Fecha, "
                        "'', 3, '" + kMes + "', d.IdDoc, -1, 0, 1, -1 FROM " + docs + " d");
    bench::Ejecutar(ed, "INSERT INTO diario (Asiento, CodTransaccion, Cuenta, Concepto, Debito, Credito, Cambio, Orden) "
                        "SELECT CONCAT('B', x.IdDoc, '-', x.Cuenta), CONCAT('B', x.IdDoc), x.Cuenta, '', "
                        "GREATEST(x.Neto, 0), GREATEST(-x.Neto, 0), 1, MIN(x.IdItem) OVER (PARTITION BY x.IdDoc) FROM "
                        "(SELECT d.IdDoc, i.Cuenta, MIN(i.IdItem) AS IdItem, SUM(IF(i.partida = 'Debito', 1, -1) * "
                        "CASE UPPER(i.Campo) WHEN 'TOTAL' THEN d.Total WHEN 'SUBTOTAL' THEN d.SubTotal WHEN 'IVA' THEN d.StIva "
                        "WHEN 'DTOFIN' THEN d.StDtoFin WHEN 'RETEFUENTE' THEN d.ReteFuente ELSE 0 END) AS Neto "
                        "FROM " + docs + " d JOIN interface i ON i.TD = d.TipoDocumento GROUP BY d.IdDoc, i.Cuenta) x "
                        "WHERE x.Neto <> 0");
    bench::Ejecutar(ed, "UPDATE documentossalida SET Transaccion = CONCAT('B', IdDocSal) WHERE Fecha = '" + kFecha + "'");
    bench::Ejecutar(ed, "COMMIT");
    return t.elapsed() / 1000.0;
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
    auto ed = bench::EmpresaNueva(*servidor, kBase);
    // The company's fiscal year: documents and vouchers of its March.
    const QString yy = ed->OpenRS(QStringLiteral("SELECT LEFT(MIN(IdMes), 2) FROM meses"))->Fields()[0].Value().toText();
    kMes = yy + QStringLiteral("03");
    kFecha = QStringLiteral("20") + yy + QStringLiteral("-03-10");
    // Five rules: cash, sales, VAT, discount and a withholding that is always 0.
    bench::Ejecutar(*ed, "DELETE FROM interface WHERE TD = 'FV'");
    bench::Ejecutar(*ed, "INSERT INTO interface (TD, IdItem, partida, Cuenta, Concepto, Campo) VALUES "
                         "('FV', 1, 'Debito', '110505', 'CAJA', 'TOTAL'), ('FV', 2, 'Credito', '413595', 'VENTAS', 'SUBTOTAL'), "
                         "('FV', 3, 'Credito', '240805', 'IVA', 'IVA'), ('FV', 4, 'Debito', '417535', 'DESCUENTOS', 'DTOFIN'), "
                         "('FV', 5, 'Debito', '110505', 'RETENCION', 'RETEFUENTE')");
    bench::Ejecutar(*ed, "UPDATE comprobantes SET Interface = -1 WHERE IdComprobante = 'FV'");
    bench::Ejecutar(*ed, "UPDATE meses SET Estado = 'A'");
    bench::Ejecutar(*ed, QStringLiteral("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, "
                                        "CodTercero, SubTotal, Descuento, IVA, TotalDoc) SELECT CONCAT('D', seq), 'FV', "
                                        "LPAD(seq, 6, '0'), '%2', '%3', 1, 'C1', 1000 + seq MOD 97, seq MOD 5, "
                                        "ROUND((1000 + seq MOD 97) * 0.19, 2), 1000 + seq MOD 97 - seq MOD 5 + "
                                        "ROUND((1000 + seq MOD 97) * 0.19, 2) FROM seq_1_to_%1")
                                        .arg(kDocumentos)
                                        .arg(kFecha, kMes));

    QTemporaryDir carpeta;
    ProgramFolder::setPath(carpeta.path());
    auto& s = Sesion();
    s.fmED = ed.get();
    s.mesACT = kMes;
    s.fechaProg = VbDate::dateSerial(2000 + yy.toInt(), 3, 10);
    s.sucursal = 1;
    s.caja = 1;
    s.usuario = QStringLiteral("bench");

    const int vueltas = 3;
    double mejorPosteo = 1e9, mejorConjuntos = 1e9;
    for (int i = 0; i < vueltas; ++i) {
        Limpiar(*ed);
        mejorConjuntos = std::min(mejorConjuntos, PorConjuntos(*ed));
        Limpiar(*ed);
        mejorPosteo = std::min(mejorPosteo, Posteo(*ed));
    }
    const QString lineas = ed->OpenRS(QStringLiteral("SELECT COUNT(*) AS n FROM diario"))->Fields()[0].Value().toText();
    std::printf("posting %d documents (5 rules, %s lines): cContabilidad %.2f s, set-based %.2f s, ratio %.2fx (target <= 3x)\n",
                kDocumentos, qPrintable(lineas), mejorPosteo, mejorConjuntos, mejorPosteo / mejorConjuntos);
    Sesion().fmED = nullptr;
    return 0;
}
