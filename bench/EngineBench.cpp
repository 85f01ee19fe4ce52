// The data-form engine over 100,000 rows: AbrirRS (open, build the fields, show the first
// record) against Recordset::Open of the same statement, and BuscarPASU of the last record
// against the recordset's Find, each in alternated pairs.
// Run it with scripts/bench engine_bench [rows] [pairs] (a private server, Release build).
#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <functional>

#include "AdoEnums.h"
#include "BenchServer.h"
#include "BotonesStandard.h"
#include "Campo.h"
#include "ControlCampo.h"
#include "Recordset.h"
#include "SesionPrg.h"
#include "cCampo.h"

using namespace telvar;
using namespace telvar::bench;

namespace {

const QString kSql = QStringLiteral("SELECT Codigo, Nombre, Precio, Cantidad FROM items");

appdef::cFormularioPtr Definicion() {
    auto frm = std::make_shared<appdef::cFormulario>();
    frm->Origen = appdef::CfgBD;
    frm->CodForm = QStringLiteral("BENCH");
    appdef::cSeccion& m = frm->SeccionM();
    m.TipoSQL = QStringLiteral("SQL");
    m.SQL = kSql;
    m.LlaveUnica = QStringLiteral("Codigo");
    m.SepLlave = QStringLiteral("'");
    m.TablaPri = QStringLiteral("items");
    const char* nombres[] = {"Codigo", "Nombre", "Precio", "Cantidad"};
    const char* tipos[] = {"TEXTO", "TEXTO", "NUMERO", "NUMERO"};
    for (int i = 0; i < 4; ++i) {
        auto c = std::make_shared<appdef::cCampo>();
        c->Index = std::int16_t(i);
        c->Nombre = QString::fromUtf8(nombres[i]);
        c->Titulo = c->Nombre;
        c->AnchoCampo = 1500;
        c->setTipo(QString::fromUtf8(tipos[i]));
        m.Campos().Add(c, c->Nombre);
    }
    return frm;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int filas = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int pares = argc > 2 ? std::atoi(argv[2]) : 7;
    auto db = bench::BaseNueva("bench_engine", "engine_bench");
    bench::CrearItems(*db, filas, "CONCAT('Articulo ', seq)");
    const ado::ConnectionPtr cn = db->CN();
    auto abrir = [&] {
        auto rs = ado::Recordset::create();
        rs->Open(kSql + QStringLiteral(" ;"), cn, ado::adOpenStatic, ado::adLockReadOnly);
        return rs;
    };
    abrir()->Close();  // the server's first read of the table counts for neither side

    const auto open = [&] {
        QElapsedTimer t;
        t.start();
        auto rs = abrir();
        // Open returns with the first block stored; the form counts every row, so the peer's
        // open ends with the rest read too.
        rs->RecordCount();
        const double s = t.nsecsElapsed() / 1e9;
        rs->Close();
        return s;
    };

    const appdef::cFormularioPtr frm = Definicion();
    auto nueva = [&](QWidget& host, std::unique_ptr<dataforms::ArregloCampos>& arreglo) {
        auto* bar = new engine::BotonesStandard(&host);
        arreglo = std::make_unique<dataforms::ArregloCampos>(new dataforms::Campo(&host));
        bar->setEntornoDatos(db.get());
        bar->FrmCfg = frm;
        bar->TipSQL = QStringLiteral("SQL");
        bar->Formulario = QStringLiteral("BENCH");
        bar->setCampoPrin(arreglo.get());
        return bar;
    };
    const auto abrirRS = [&] {
        QWidget host;
        std::unique_ptr<dataforms::ArregloCampos> arreglo;
        engine::BotonesStandard* bar = nueva(host, arreglo);
        QElapsedTimer t;
        t.start();
        bar->AbrirRS(QStringLiteral("items"));
        const double s = t.nsecsElapsed() / 1e9;
        if (bar->ErrorRS || bar->CampoPrin()->Item(0)->Texto().toText() != u"C000001") {
            std::fprintf(stderr, "the form did not open on its first record\n");
            std::exit(1);
        }
        return s;
    };
    Informar(QStringLiteral("AbrirRS of %1 rows (open, Cargar, Mostrar)").arg(filas), QStringLiteral("Recordset::Open"),
             Alternar(pares, abrirRS, open), 1.2);

    const QString ultimo = QStringLiteral("Codigo = 'C%1'").arg(filas, 6, 10, QChar(u'0'));
    auto rsFind = abrir();
    const auto find = [&] {
        rsFind->MoveFirst();
        QElapsedTimer t;
        t.start();
        rsFind->Find(ultimo);
        return t.nsecsElapsed() / 1e9;
    };
    QWidget host;
    std::unique_ptr<dataforms::ArregloCampos> arreglo;
    engine::BotonesStandard* bar = nueva(host, arreglo);
    bar->AbrirRS(QStringLiteral("items"));
    const auto buscar = [&] {
        bar->ConjuntoDatos()->MoveFirst();
        QElapsedTimer t;
        t.start();
        bar->BuscarPASU(ultimo, 0);
        const double s = t.nsecsElapsed() / 1e9;
        if (bar->ConjuntoDatos()->AbsolutePosition() != filas) {
            std::fprintf(stderr, "the search did not reach the last record\n");
            std::exit(1);
        }
        return s;
    };
    Informar(QStringLiteral("BuscarPASU of the last record"), QStringLiteral("Find"), Alternar(pares, buscar, find), 1.2);
    Ejecutar(*db, "DROP DATABASE bench_engine");
    return 0;
}
