// The module menus of a sign-in: FrmMenu::CrearMenu over 3,000 menu rows in 30 modules (the
// user's rows of the view "12RsMenu", the module list, one panel per module, the first shown)
// against running the view's statement in the mariadb client, in alternated pairs. Run it with
// scripts/bench menu_bench [pairs] (a private server, Release build, offscreen).
#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>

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
const QString kBase = QStringLiteral("bench_menu");

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int modulos = 30, porModulo = 100;
    const int pares = argc > 1 ? std::atoi(argv[1]) : 7;
    auto servidor = bench::Abrir(QString());
    if (!servidor) {
        std::fprintf(stderr, "no server (run scripts/bench menu_bench)\n");
        return 1;
    }
    auto empresa = bench::EmpresaNueva(*servidor, kBase, false);
    try {
        telvar::ado::AdoRunner run(*empresa->CN());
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

    // The same statement, as the view builds it, in the client.
    auto& vistas = dataforms::VistasAPP();
    auto v = vistas.IdSql(QStringLiteral("12RsMenu"));
    v->setParametro(QStringLiteral("Usuario = ana"));
    v->setParametro(QStringLiteral("TipoEmpresa = 1"));
    vistas.GenerarSQL(v);
    const QString sql = v->StrSQL + QStringLiteral(";\n");
    // Both sides are checked every round: the client must print the rows the view gives, the
    // program build the same menus each time.
    long long filas = 0;
    if (auto rs = menu.fmED().OpenRS(v->StrSQL)) filas = rs->RecordCount();
    if (filas <= 0) {
        std::fprintf(stderr, "the menu view gives no rows\n");
        return 1;
    }
    const auto cuenta = [&] {
        int n = 0;
        for (int k = 1; k <= menu.NumModulos(); ++k) n += menu.ModuloN(k)->Count();
        return n;
    };
    bench::Huellas menus;
    bench::Pares p = bench::Alternar(pares, [&] {
        const double t = bench::Tiempo([&] {
            menu.CrearMenu();
            QCoreApplication::processEvents();
        });
        if (!menus(QStringLiteral("%1/%2").arg(menu.NumModulos()).arg(cuenta())) || cuenta() == 0) {
            std::fprintf(stderr, "CrearMenu built other menus than the first time\n");
            std::exit(1);
        }
        return t;
    }, [&] {
        long long n = 0;
        const double t = bench::Cliente(kBase, sql, &n);
        if (n != filas) {
            std::fprintf(stderr, "the client printed %lld rows of the menu view's %lld\n", n, filas);
            std::exit(1);
        }
        return t;
    });
    p.comprobado = true;
    const int items = cuenta();
    bench::Informar(QStringLiteral("menus of %1 modules, %2 items, CrearMenu").arg(menu.NumModulos()).arg(items),
                    QStringLiteral("mariadb client"), p, 2.0);
    menu.fmED().CerrarCN();
    Sesion().fmED = nullptr;
    Sesion().objAplicacion = nullptr;
    return 0;
}
