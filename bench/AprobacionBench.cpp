// Approving sales documents (200 unless the first argument says otherwise) one by one through
// the approve dialog's path (AprobacionDoc: the row's snapshot, then "AprobarDoc" run all or
// nothing) against the same statements, as the program generated them, sent by the mariadb
// client in one session, each document in its own transaction. The program runs twice on identical months: once with little data in other
// months and once with 200,000 lines of other months, to show the time per approval does not
// grow with them. In alternated rounds, every side on a fresh company. Run it with
// scripts/bench aprobacion_bench [documents] [pairs] (a private server, Release build).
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

constexpr int kLineas = 5, kProductos = 2000;
// Documents approved in a run (the first argument may change it).
int aprobados = 200;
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
    documentos(1, aprobados, QStringLiteral("'2603'"), 0);
    if (otrosMeses) {
        // Approved documents of the twelve months before, and their stock figures.
        documentos(aprobados + 1, kOtrosDocs, QStringLiteral("CONCAT('25', LPAD(1 + seq MOD 12, 2, '0'))"), -1);
        Ejecutar(*ed, QStringLiteral("INSERT INTO existencias (Puesto, Mes, CodProducto, EntPAP, SalPAP, Llave) "
                                     "SELECT 1, CONCAT('25', LPAD(m.seq, 2, '0')), CONCAT('P', LPAD(p.seq, 5, '0')), 50, "
                                     "p.seq MOD 40, CONCAT('1-25', LPAD(m.seq, 2, '0'), '-P', LPAD(p.seq, 5, '0')) "
                                     "FROM seq_1_to_12 m JOIN seq_1_to_%1 p")
                          .arg(kProductos));
    }
    return ed;
}

// The dialog's path for each document; the generated statements are kept for the client.
// Either side must leave every document of the month approved.
void TodosAprobados(dbaccess::TsrADO& ed, const char* lado) {
    auto rs = ed.OpenRS(QStringLiteral("SELECT COUNT(*) FROM documentossalida WHERE Mes = '2603' AND Aprobado <> 0"));
    if (!rs || rs->Fields()[0].Value().cLng() != aprobados) {
        std::fprintf(stderr, "the %s did not approve every document\n", lado);
        std::exit(1);
    }
}

double Programa(dbaccess::TsrADO& ed, QStringList* guiones) {
    QElapsedTimer reloj;
    reloj.start();
    for (int k = 1; k <= aprobados; ++k) {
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
    TodosAprobados(ed, "program");
    return s;
}

double Cliente(dbaccess::TsrADO& ed, const QString& base, const QStringList& guiones) {
    QString texto;
    for (const QString& g : guiones) texto += QStringLiteral("START TRANSACTION;\n") + g + QStringLiteral("\nCOMMIT;\n");
    const double s = telvar::bench::Cliente(base, texto);
    TodosAprobados(ed, "mariadb client");
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc > 1) aprobados = std::max(1, std::atoi(argv[1]));
    const int pares = argc > 2 ? std::atoi(argv[2]) : 5;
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
    // Each round on fresh companies: the program, the client with the program's statements, and
    // the program again among other months' documents.
    QStringList guiones;
    Pares aprobar, otrosMeses;
    for (int i = 0; i < std::max(5, pares); ++i) {
        double p = 0, c = 0;
        const auto programa = [&] {
            auto ed = Preparar(*servidor, pocos, false);
            QStringList estos;
            p = Programa(*ed, &estos);
            if (guiones.isEmpty()) guiones = estos;
        };
        const auto deCliente = [&] {
            auto ed = Preparar(*servidor, cliente, false);
            c = Cliente(*ed, cliente, guiones);
        };
        // The client replays the program's statements, so the first round can only start with the program.
        if (ParPrimero(i) && !guiones.isEmpty()) deCliente(), programa();
        else programa(), deCliente();
        Agregar(aprobar, p, c, ParPrimero(i));
        auto ed = Preparar(*servidor, muchos, true);
        Agregar(otrosMeses, Programa(*ed, nullptr), p, false);
    }
    aprobar.comprobado = otrosMeses.comprobado = true;  // every side's approvals are counted above
    Informar(QStringLiteral("approval of %1 documents of %2 lines, dlgAP path").arg(aprobados).arg(kLineas),
             QStringLiteral("mariadb client"), aprobar, 1.5);
    std::printf("%-40s %.2f ms an approval (median)\n", "", Mediana(aprobar.nuestro) * 1000 / aprobados);
    // The time per approval must stay flat in the other months' rows: a ratio near 1.
    Informar(QStringLiteral("the same with %1 documents in other months").arg(kOtrosDocs), QStringLiteral("without them"), otrosMeses, 0);
    for (const QString& b : {pocos, muchos, cliente}) Ejecutar(*servidor, QStringLiteral("DROP DATABASE ") + b);
    return 0;
}
