// Renumbering 20,000 vouchers of one type with the maintenance tool (backup copy, marking, the
// new numbers and the counter in one transaction) against the same vouchers renumbered by one
// set-based UPDATE with ROW_NUMBER() after the same marking. Both end with the same numbers.
#include <QCoreApplication>
#include <cstdio>

#include "BenchEmpresa.h"
#include "BenchRespuestas.h"
#include "ReenumerarConsecutivos.h"
#include "SesionPrg.h"

using namespace telvar;
using namespace telvar::bench;

namespace {

constexpr int kComprobantes = 20000;

// Vouchers of type RC in branch 1 over 200 days, their numbers out of date order.
std::unique_ptr<dbaccess::TsrADO> Preparar(dbaccess::TsrADO& servidor, const QString& base) {
    auto ed = EmpresaNueva(servidor, base);
    Ejecutar(*ed, QStringLiteral("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, Mes, Sucursal) "
                                 "SELECT CONCAT('B', LPAD(seq, 7, '0')), 'RC', (seq * 7919) MOD 1000003, "
                                 "DATE_ADD('2026-01-01', INTERVAL seq MOD 200 DAY), '2601', 1 FROM seq_1_to_%1")
                      .arg(kComprobantes));
    return ed;
}

QString Huella(dbaccess::TsrADO& ed) {
    auto rs = ed.OpenRS(QStringLiteral("SELECT MD5(GROUP_CONCAT(IdTransaccion, '=', NumeroComp, '/', Orden ORDER BY IdTransaccion)) "
                                       "FROM transacciones"));
    return rs && rs->RecordCount() > 0 ? rs->Fields().Item(0).Value().toText() : QStringLiteral("?");
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ResponderSi(QStringLiteral("RC"));
    auto servidor = Abrir(QString());
    if (!servidor) {
        std::fprintf(stderr, "no server (run scripts/bench mantenimiento_bench)\n");
        return 1;
    }
    const QString base = QStringLiteral("bench_mantenimiento");
    Sesion().usuario = QStringLiteral("root");
    Sesion().sucursal = 1;
    double nuestro = 0, conjunto = 0;
    QString huellaNuestra, huellaConjunto;
    {
        auto ed = Preparar(*servidor, base);
        nuestro = Tiempo([&] { tools::ReenumerarConsecutivos(*ed).mnuReenumerarConsec_Click(); });
        huellaNuestra = Huella(*ed);
    }
    {
        auto ed = Preparar(*servidor, base);
        conjunto = Tiempo([&] {
            Ejecutar(*ed, QStringLiteral("BEGIN"));
            Ejecutar(*ed, QStringLiteral("UPDATE transacciones SET NumeroComp = CONCAT('¬', NumeroComp) "
                                         "WHERE Sucursal = 1 AND TipoComprobante = 'RC'"));
            Ejecutar(*ed, QStringLiteral("UPDATE transacciones t JOIN (SELECT IdTransaccion, ROW_NUMBER() OVER "
                                         "(ORDER BY Fecha, SUBSTR(NumeroComp, 2) + 0) AS n FROM transacciones "
                                         "WHERE Sucursal = 1 AND TipoComprobante = 'RC') r ON r.IdTransaccion = t.IdTransaccion "
                                         "SET t.NumeroComp = r.n, t.Orden = r.n"));
            Ejecutar(*ed, QStringLiteral("UPDATE comprobantes_consec SET ValorActual = %1 WHERE Comprobante = 'RC' AND Sucursal = 1")
                              .arg(kComprobantes));
            Ejecutar(*ed, QStringLiteral("COMMIT"));
        });
        huellaConjunto = Huella(*ed);
    }
    std::printf("renumbering %d vouchers: %.2f s, set-based UPDATE %.2f s, ratio %.2f; same numbers: %s\n", kComprobantes,
                nuestro, conjunto, nuestro / conjunto, huellaNuestra == huellaConjunto ? "yes" : "NO");
    Ejecutar(*servidor, QStringLiteral("DROP DATABASE IF EXISTS ") + base);
    Ejecutar(*servidor, QStringLiteral("DROP DATABASE IF EXISTS bk_") + base);
    return huellaNuestra == huellaConjunto ? 0 : 1;
}
