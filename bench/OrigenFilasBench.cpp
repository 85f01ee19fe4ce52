// The lookup grid over 100,000 rows: opening it (bind, size, initial search) against
// Recordset::Open of the same statement with all its rows read, and one typed character
// against the recordset's Filter alone, each in alternated pairs.
// Run it with scripts/bench origenfilas_bench [rows] [pairs] (a private server, Release build).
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
    const int pares = argc > 2 ? std::atoi(argv[2]) : 7;
    auto db = bench::BaseNueva("bench_origen", "origenfilas_bench");
    bench::CrearItems(*db, filas, "CONCAT(ELT(1 + seq MOD 5, 'Tornillo ', 'Arandela ', 'Tuerca ', 'Clavo ', 'Broca '), seq)");
    const ado::ConnectionPtr cn = db->CN();
    Abrir(cn)->Close();   // the server's first read of the table counts for neither side

    const auto abrir = [&] {
        QElapsedTimer t;
        t.start();
        auto rs = Abrir(cn);
        // Open returns with the first block stored; the window needs every row, so the peer's
        // open ends with the rest read too.
        rs->RecordCount();
        const double s = t.nsecsElapsed() / 1e9;
        rs->Close();
        return s;
    };
    const QString inicio = QStringLiteral("C0%1").arg(filas / 2);
    const auto ventana = [&] {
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
    };
    bench::Informar(QStringLiteral("lookup grid open of %1 rows (bind, size, initial search)").arg(filas),
                    QStringLiteral("Recordset::Open"), bench::Alternar(pares, ventana, abrir), 1.2);

    auto rsFiltro = Abrir(cn);
    rsFiltro->setFilter(QStringLiteral("Nombre LIKE '%tuerca 1%'"));
    const long long quedan = rsFiltro->RecordCount();
    const auto filtro = [&] {
        rsFiltro->setFilter(int(ado::adFilterNone));
        QElapsedTimer t;
        t.start();
        rsFiltro->setFilter(QStringLiteral("Nombre LIKE '%tuerca 1%'"));
        return t.nsecsElapsed() / 1e9;
    };

    dataforms::OrigenFilas v;
    v.AncColS = QStringLiteral("1200;4000;1500;900");
    v.ColBus = 2;
    v.datOrigen = Abrir(cn);
    v.Form_Load();
    const auto tecla = [&] {
        v.ParteIni = QStringLiteral("tuerca ");
        v.datOrigen->setFilter(int(ado::adFilterNone));
        QElapsedTimer t;
        t.start();
        v.grdOrigen_KeyPress(u'1');
        const double s = t.nsecsElapsed() / 1e9;
        if (v.datOrigen->RecordCount() != quedan) {
            std::fprintf(stderr, "the typed character left %lld rows, the filter %lld\n", v.datOrigen->RecordCount(), quedan);
            std::exit(1);
        }
        return s;
    };
    bench::Informar(QStringLiteral("one typed character (%1 rows left)").arg(quedan), QStringLiteral("Filter alone"),
                    bench::Alternar(pares, tecla, filtro), 1.2);
    Ejecutar(*db, "DROP DATABASE bench_origen");
    return 0;
}
