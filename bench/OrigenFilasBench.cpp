// The lookup grid over 100,000 rows: opening it (bind, size, initial search) against
// Recordset::Open of the same statement, and one typed character against the recordset's
// Filter alone. Best of five runs each; prints both ratios.
// Run it with scripts/bench origenfilas_bench (a private server, Release build).
#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <functional>

#include "AdoEnums.h"
#include "BenchServer.h"
#include "OrigenFilas.h"
#include "Recordset.h"

using namespace telvar;
using namespace telvar::bench;

namespace {

const QString kSql = QStringLiteral("SELECT Codigo, Nombre, Precio, Cantidad FROM items");

double Mejor(const std::function<double()>& f) {
    double mejor = 1e300;
    for (int i = 0; i < 5; ++i) mejor = std::min(mejor, f());
    return mejor;
}

ado::RecordsetPtr Abrir(const ado::ConnectionPtr& cn) {
    auto rs = ado::Recordset::create();
    rs->Open(kSql, cn, ado::adOpenStatic, ado::adLockReadOnly);
    return rs;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int filas = argc > 1 ? std::atoi(argv[1]) : 100000;
    auto db = bench::BaseNueva("bench_origen", "origenfilas_bench");
    bench::CrearItems(*db, filas, "CONCAT(ELT(1 + seq MOD 5, 'Tornillo ', 'Arandela ', 'Tuerca ', 'Clavo ', 'Broca '), seq)");
    const ado::ConnectionPtr cn = db->CN();
    Abrir(cn)->Close();   // the server's first read of the table counts for neither side

    const double abrir = Mejor([&] {
        QElapsedTimer t;
        t.start();
        auto rs = Abrir(cn);
        const double s = t.nsecsElapsed() / 1e9;
        rs->Close();
        return s;
    });
    const QString inicio = QStringLiteral("C0%1").arg(filas / 2);
    const double ventana = Mejor([&] {
        QElapsedTimer t;
        t.start();
        dataforms::OrigenFilas v;
        v.AncColS = QStringLiteral("1200;4000;1500;900");
        v.ParteIni = inicio;
        v.datOrigen = Abrir(cn);
        v.Form_Load();
        const double s = t.nsecsElapsed() / 1e9;
        if (v.HayQueCerrar() || v.datOrigen->Fields().Item(0).Value().toText() != inicio) {
            std::fprintf(stderr, "the initial search failed\n");
            std::exit(1);
        }
        return s;
    });

    auto rsFiltro = Abrir(cn);
    const double filtro = Mejor([&] {
        rsFiltro->setFilter(int(ado::adFilterNone));
        QElapsedTimer t;
        t.start();
        rsFiltro->setFilter(QStringLiteral("Nombre LIKE '%tuerca 1%'"));
        return t.nsecsElapsed() / 1e9;
    });
    const long long quedan = rsFiltro->RecordCount();

    dataforms::OrigenFilas v;
    v.AncColS = QStringLiteral("1200;4000;1500;900");
    v.ColBus = 2;
    v.datOrigen = Abrir(cn);
    v.Form_Load();
    const double tecla = Mejor([&] {
        v.ParteIni = QStringLiteral("tuerca ");
        v.datOrigen->setFilter(int(ado::adFilterNone));
        QElapsedTimer t;
        t.start();
        v.grdOrigen_KeyPress(u'1');
        return t.nsecsElapsed() / 1e9;
    });
    if (v.datOrigen->RecordCount() != quedan) {
        std::fprintf(stderr, "the typed character left %lld rows, the filter %lld\n", v.datOrigen->RecordCount(), quedan);
        return 1;
    }

    std::printf("rows %d\n", filas);
    std::printf("Recordset::Open                 %8.1f ms\n", abrir * 1e3);
    std::printf("lookup grid open (bind, size, initial search) %8.1f ms  ratio %.2fx (target 1.2x)\n", ventana * 1e3,
                ventana / abrir);
    std::printf("Filter alone (%lld rows left)   %8.2f ms\n", quedan, filtro * 1e3);
    std::printf("one typed character             %8.2f ms  ratio %.2fx (target 1.2x)\n", tecla * 1e3, tecla / filtro);
    Ejecutar(*db, "DROP DATABASE bench_origen");
    return 0;
}
