// Approving 500 sales documents one by one through the approve dialog's path (AprobacionDoc:
// the row's snapshot, then "AprobarDoc" run all or nothing) against the same statements, as the
// program generated them, sent by the mariadb client in one session, each document in its own
// transaction. The program runs twice on identical months: once with little data in other
// months and once with 200,000 lines of other months, to show the time per approval does not
// grow with them. Run it with scripts/bench aprobacion_bench (a private server, Release build).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "AprobacionDoc.h"
#include "BenchEmpresa.h"
#include "GeneralPRGPermisos.h"
#include "BenchRespuestas.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "VbDate.h"

using namespace telvar;
using namespace telvar::bench;

namespace {

constexpr int kDocumentos = 500, kLineas = 5, kProductos = 2000;
constexpr int kOtrosDocs = 40000;  // other months: 40,000 documents of 5 lines

QString IdDoc(int k) { return QStringLiteral("S%1").arg(k, 6, 10, QChar(u'0')); }

std::unique_ptr<dbaccess::TsrADO> Preparar(dbaccess::TsrADO& servidor, const QString& base, bool otrosMeses) {
    auto ed = EmpresaNueva(servidor, base);
    Productos(*ed, kProductos);
    auto documentos = [&](int desde, int cuantos, const QString& mesExpr, int marca) {
        Ejecutar(*ed, QStringLiteral("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, "
                                     "CodTercero, FormaPago, PreAprobado, Aprobado) SELECT CONCAT('S', LPAD(seq, 6, '0')), "
                                     "'FV', seq, CONCAT('20', LEFT(%3, 2), '-', RIGHT(%3, 2), '-10'), %3, 1, "
                                     "'222222222222', 1, %4, %4 FROM seq_%1_to_%2")
                          .arg(desde)
                          .arg(desde + cuantos - 1)
                          .arg(mesExpr)
                          .arg(marca));
        Ejecutar(*ed, QStringLiteral("INSERT INTO itemssalidas (IdSalida, DocRelacionado, Orden, CodProducto, Cant, ValorUnit) "
                                     "SELECT CONCAT('S', LPAD(d.seq, 6, '0'), '-', j.seq), CONCAT('S', LPAD(d.seq, 6, '0')), "
                                     "j.seq, CONCAT('P', LPAD((d.seq * 7 + j.seq * 131) MOD %3 + 1, 5, '0')), 1 + j.seq, "
                                     "1000 FROM seq_%1_to_%2 d JOIN seq_1_to_%4 j")
                          .arg(desde)
                          .arg(desde + cuantos - 1)
                          .arg(kProductos)
                          .arg(kLineas));
    };
    documentos(1, kDocumentos, QStringLiteral("'2603'"), 0);
    if (otrosMeses) {
        // Approved documents of the twelve months before, and their stock figures.
        documentos(kDocumentos + 1, kOtrosDocs, QStringLiteral("CONCAT('25', LPAD(1 + seq MOD 12, 2, '0'))"), -1);
        Ejecutar(*ed, QStringLiteral("INSERT INTO existencias (Puesto, Mes, CodProducto, EntPAP, SalPAP, Llave) "
                                     "SELECT 1, CONCAT('25', LPAD(m.seq, 2, '0')), CONCAT('P', LPAD(p.seq, 5, '0')), 50, "
                                     "p.seq MOD 40, CONCAT('1-25', LPAD(m.seq, 2, '0'), '-P', LPAD(p.seq, 5, '0')) "
                                     "FROM seq_1_to_12 m JOIN seq_1_to_%1 p")
                          .arg(kProductos));
    }
    return ed;
}

// The dialog's path for each document; the generated statements are kept for the client.
double Programa(dbaccess::TsrADO& ed, QStringList* guiones) {
    QElapsedTimer reloj;
    reloj.start();
    for (int k = 1; k <= kDocumentos; ++k) {
        documents::AprobacionDoc a;
        a.ED = &ed;
        a.TablaPrincipal = QStringLiteral("documentossalida");
        a.CampoLlave = QStringLiteral("IdDocSal");
        a.VrCampoLlave = IdDoc(k);
        a.Cargar(0);
        if (!a.PuedeAprobar) {
            std::fprintf(stderr, "%s cannot be approved\n", qPrintable(a.VrCampoLlave));
            std::exit(1);
        }
        a.Aprobar();
        if (guiones) guiones->append(a.UltimoSQL);
    }
    const double s = reloj.nsecsElapsed() / 1e9;
    auto rs = ed.OpenRS(QStringLiteral("SELECT COUNT(*) FROM documentossalida WHERE Mes = '2603' AND Aprobado <> 0"));
    if (!rs || rs->Fields()[0].Value().cLng() != kDocumentos) {
        std::fprintf(stderr, "not every document was approved\n");
        std::exit(1);
    }
    return s;
}

double Cliente(const QString& base, const QStringList& guiones) {
    QString texto;
    for (const QString& g : guiones) texto += QStringLiteral("START TRANSACTION;\n") + g + QStringLiteral("\nCOMMIT;\n");
    return telvar::bench::Cliente(base, texto);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    auto servidor = Abrir(QString());
    if (!servidor) {
        std::fprintf(stderr, "no server (run scripts/bench aprobacion_bench)\n");
        return 1;
    }
    ResponderSi();
    GeneralPRG::InstalarAutorizar([](const QString&, const QString&, int, const QString&, QString&, QString&, const QString&,
                                     QString&, TsrParametros*, ado::RecordsetPtr*) { return true; });
    Sesion().sucursal = 1;
    Sesion().puesto = 1;
    Sesion().fechaProg = VbDate::fromQDate(QDate(2026, 3, 10));
    Sesion().mesACT = QStringLiteral("2603");

    const QString pocos = QStringLiteral("bench_aprob_pocos"), muchos = QStringLiteral("bench_aprob_muchos"),
                  cliente = QStringLiteral("bench_aprob_cliente");
    auto edPocos = Preparar(*servidor, pocos, false);
    auto edMuchos = Preparar(*servidor, muchos, true);
    auto edCliente = Preparar(*servidor, cliente, false);
    QStringList guiones;
    const double p = Programa(*edPocos, &guiones);
    const double m = Programa(*edMuchos, nullptr);
    const double c = Cliente(cliente, guiones);
    std::printf("approval: %d documents of %d lines; dlgAP path %.2f s (%.2f ms each), mariadb client %.2f s, ratio "
                "%.2fx; with %d documents in other months %.2f s (%.2f ms each), %.2fx of the first\n",
                kDocumentos, kLineas, p, p * 1000 / kDocumentos, c, p / c, kOtrosDocs, m, m * 1000 / kDocumentos, m / p);
    for (const QString& b : {pocos, muchos, cliente}) Ejecutar(*servidor, QStringLiteral("DROP DATABASE ") + b);
    return 0;
}
