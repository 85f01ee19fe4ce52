// The module menus of a sign-in: FrmMenu::CrearMenu over 3,000 menu rows in 30 modules (the
// user's rows of the view "12RsMenu", the module list, one panel per module, the first shown)
// against running the view's statement in the mariadb client. Run it with
// scripts/bench menu_bench (a private server, Release build, offscreen).
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "BenchEmpresa.h"
#include "FrmMenu.h"
#include "HeadlessQuestions.h"
#include "ProgramFolder.h"
#include "QuestionSeam.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrVistas.h"
#include "cAplicacion.h"
#include "cModulo.h"

using namespace telvar;

namespace {

using bench::Env;
using bench::Mediana;
const QString kBase = QStringLiteral("bench_menu");

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int modulos = 30, porModulo = 100, vueltas = 7;
    auto servidor = bench::Abrir(QString());
    if (!servidor) {
        std::fprintf(stderr, "no server (run scripts/bench menu_bench)\n");
        return 1;
    }
    auto empresa = bench::EmpresaNueva(*servidor, kBase, false);
    try {
        schema::AdoRunner run(*empresa->CN());
        // 30 modules of 100 items (two tabs, every tenth a replica, every twentieth a report).
        run.execute(QStringLiteral("INSERT INTO menu (IdItem, CodForm, Titulo, Tipo, Replica) "
                                   "SELECT LPAD(seq, 2, '0'), NULL, CONCAT('Modulo ', seq), 'MOD', 0 FROM seq_1_to_%1")
                        .arg(modulos));
        run.execute(QStringLiteral("INSERT INTO menup (CodForm, Titulo, NombreRpt, VerEnMenu, Usos, Informacion) "
                                   "SELECT CONCAT('F', seq), CONCAT('Formulario ', seq), CONCAT('rpt', seq), 2, "
                                   "'0,1,2,3', CONCAT('Descripcion del formulario ', seq) FROM seq_1_to_%1")
                        .arg(modulos * porModulo));
        run.execute(QStringLiteral("INSERT INTO menu (IdItem, CodForm, Titulo, NombreRpt, Tipo, Replica) "
                                   "SELECT CONCAT(LPAD((seq - 1) DIV %1 + 1, 2, '0'), '.', 1 + seq MOD 2, '.', "
                                   "LPAD((seq - 1) MOD %1, 2, '0')), CONCAT('F', seq), CONCAT('Item ', seq), "
                                   "CONCAT('rpt', seq), IF(seq MOD 20 = 0, 'RPT', 'FRM'), IF(seq MOD 10 = 0, -1, 0) "
                                   "FROM seq_1_to_%2")
                        .arg(porModulo)
                        .arg(modulos * porModulo));
        run.execute(QStringLiteral("INSERT INTO privilegios (CodUser, CodForm, Ver) SELECT 'ana', CodForm, -1 FROM menup"));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "schema failed: %s\n", e.what());
        return 1;
    }

    QTemporaryDir carpeta;
    ProgramFolder::setPath(carpeta.path());
    QuestionSeam::install(std::make_shared<HeadlessQuestions>());
    appdef::cAplicacion aplicacion;
    Sesion().objAplicacion = &aplicacion;
    Sesion().usuario = QStringLiteral("ana");
    Sesion().numTipoEmpresa = 1;

    shell::FrmMenu menu;
    menu.resize(1280, 800);
    ado::ConnectionPtr cnMenu;
    if (!menu.fmED().AbrirCN(cnMenu, dbaccess::MYSQL50, Env("TELVAR_DB_HOST"), kBase, Env("TELVAR_DB_USER"),
                             Env("TELVAR_DB_PASSWORD"), Env("TELVAR_DB_PORT"))) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(kBase));
        return 1;
    }
    Sesion().fmED = &menu.fmED();

    std::vector<double> tMenu;
    for (int i = 0; i < vueltas; ++i) {
        QElapsedTimer t;
        t.start();
        menu.CrearMenu();
        QCoreApplication::processEvents();
        tMenu.push_back(t.nsecsElapsed() / 1e6);
    }
    int items = 0;
    for (int k = 1; k <= menu.NumModulos(); ++k) items += menu.ModuloN(k)->Count();

    // The same statement, as the view builds it, in the client.
    auto& vistas = dataforms::VistasAPP();
    auto v = vistas.IdSql(QStringLiteral("12RsMenu"));
    v->setParametro(QStringLiteral("Usuario = ana"));
    v->setParametro(QStringLiteral("TipoEmpresa = 1"));
    vistas.GenerarSQL(v);
    const QString archivo = carpeta.filePath(QStringLiteral("menu.sql"));
    QFile f(archivo);
    f.open(QIODevice::WriteOnly);
    f.write(v->StrSQL.toUtf8() + ";\n");
    f.close();
    std::vector<double> tCliente;
    for (int i = 0; i < vueltas; ++i) {
        QProcess p;
        p.setStandardInputFile(archivo);
        p.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer t;
        t.start();
        p.start(QStringLiteral("mariadb"), bench::ArgsCliente() << "--batch" << kBase);
        p.waitForFinished(-1);
        tCliente.push_back(t.nsecsElapsed() / 1e6);
        if (p.exitCode() != 0) {
            std::fprintf(stderr, "mariadb failed: %s\n", p.readAllStandardError().constData());
            return 1;
        }
    }
    const double m = Mediana(tMenu), c = Mediana(tCliente);
    std::printf("menus: %d modules, %d items; CrearMenu %.1f ms, mariadb client %.1f ms (medians of %d), ratio %.2fx\n",
                menu.NumModulos(), items, m, c, vueltas, m / c);
    menu.fmED().CerrarCN();
    Sesion().fmED = nullptr;
    Sesion().objAplicacion = nullptr;
    return 0;
}
