// The document windows as an office opens them across its network: Caja's five document windows
// (Ventas: "Facturas de venta", "Cotizaciones", "Tiquetes de venta", "Generar ventas de
// cotizaciones", "Venta de mostrador"), each opened by its menu item in the program's own main
// window and menu window, against a minimal client on one connection reading what fills the same
// window (the form's definition and privilege, the document it shows and its lines). Then a
// purchase of "Facturas de compra" whose 50 lines are typed in its grid, against the minimal
// client writing the same lines (the line's number, the line read back, the header's totals).
// At 0, 0.4 and 2 ms round trip (a relay on loopback), as alternated pairs; each side's work
// checked: what the window showed against what the client read, the lines each left compared.
// Run it with scripts/bench ventanas_bench [pairs] [ventanas|compra] (a private server, Release
// build); the second argument runs one of the two measures alone. TELVAR_BENCH_SENTENCIAS=1
// prints instead what each window sends (the server's general log), TELVAR_BENCH_PREGUNTAS=1 the
// windows opened and the questions answered.
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

#include "BarraEstado.h"
#include "BenchEmpresa.h"
#include "BenchPares.h"
#include "BenchRespuestas.h"
#include "BotonesStandard.h"
#include "CargaSesion.h"
#include "CellTyping.h"
#include "EntornoTsrADO.h"
#include "FrmMenu.h"
#include "GeneralPRG.h"
#include "GeneralPRGPermisos.h"
#include "InstalarPrograma.h"
#include "Principal.h"
#include "ProgramFolder.h"
#include "RejillaEsp.h"
#include "SesionApp.h"
#include "SesionPrg.h"
#include "SourceRelay.h"
#include "SqlText.h"
#include "TsrFechaSesion.h"
#include "TsrSistemaArchivos.h"
#include "VentanasDatos.h"
#include "VersionApp.h"
#include "cAplicacion.h"
#include "cModulo.h"

using namespace telvar;
using namespace telvar::bench;

namespace {

const QString kBase = QStringLiteral("bench_ventanas");
const char* const kVentanas[] = {"Facturas de venta", "Cotizaciones", "Tiquetes de venta", "Generar ventas de cotizaciones",
                                 "Venta de mostrador"};

[[noreturn]] void Fallo(const char* que, const QString& detalle = QString()) {
    std::fprintf(stderr, "%s failed %s\n", que, qPrintable(detalle));
    std::exit(5);
}

// Yes, or OK, to every question; a pick list (the counter screen's document type among those the
// cashier's privilege lists) takes its first row.
class Respuestas : public RespuestasSi {
public:
    using RespuestasSi::RespuestasSi;
    Answer ask(const Question& q) override {
        if (q.kind != Question::Kind::Pick) return RespuestasSi::ask(q);
        Answer a;
        a.code = 0;
        return a;
    }
};

// The program's main window and menu window, signed in as `usuario` at `nivel` on the company
// reached at `puerto` (the server's or a relay's), as the sign-in leaves them.
struct Programa {
    std::unique_ptr<shell::Principal> principal;
    shell::FrmMenu* menu = nullptr;

    Programa(const QString& usuario, int nivel, int puerto) {
        principal = std::make_unique<shell::Principal>();
        principal->NuevaAplicacion();
        principal->resize(1280, 900);
        menu = new shell::FrmMenu;
        principal->MostrarHija(menu);
        GeneralPRG::RegistrarBarraEstado(principal->Barra());
        SesionPrg& s = Sesion();
        s.modoDepuracion = false;
        s.usuario = usuario;
        s.nivelUsuario = nivel;
        ado::ConnectionPtr cn;
        if (!menu->fmED().AbrirCN(cn, dbaccess::MYSQL50, Env("TELVAR_DB_HOST"), kBase, Env("TELVAR_DB_USER"),
                                  Env("TELVAR_DB_PASSWORD"), QString::number(puerto)))
            Fallo("the session's connection");
        s.fmED = &menu->fmED();
        s.objAplicacion->setEntornoDatos(std::make_shared<appdef::EntornoTsrADO>(menu->fmED()));
        auto p = s.objAplicacion->ParametrosAPP();
        for (const char* texto : {"MesAbierto", "NombrePuesto", "IdUsuario", "NombreUsuario", "ClaveUsuario", "ServerIP"})
            p->Add(QString::fromLatin1(texto), QStringLiteral("Texto"));
        for (const char* numero : {"CentroCostos", "Puesto", "Sucursal"}) p->Add(QString::fromLatin1(numero), QStringLiteral("Numero"));
        s.anioFiscal = QStringLiteral("2026");
        s.fechaProg = VbDate::dateSerial(2026, 3, 10);
        if (!shell::CargarParametros()) Fallo("the session's parameters");
        menu->FS().setED(&menu->fmED());
        menu->FS().FechaSesion(QString(), s.fechaProg);
        if (!menu->RevisarEsquema()) Fallo("the schema's check");
        s.mesACT = QStringLiteral("2603");
        menu->CrearMenu();
        if (menu->CountM <= 0) Fallo("the menu");
        principal->show();
        QApplication::processEvents();
        // The tip of the day a first window shows.
        if (QWidget* tip = QApplication::activeModalWidget()) tip->close();
    }
    ~Programa() {
        Cerrar();
        principal.reset();
        GeneralPRG::RegistrarBarraEstado(nullptr);
        Sesion().fmED = nullptr;
    }
    // The menu item of that caption clicked; the window it opened.
    QWidget* Abrir(const QString& caption) {
        for (int k = 1; k <= menu->CountM; ++k) {
            shell::cModulo* panel = menu->ModuloN(k);
            for (int i = 1; i <= panel->Count(); ++i) {
                const shell::cOpcion o = panel->Opcion(i);
                if (o.Caption != caption) continue;
                if (qEnvironmentVariableIsSet("TELVAR_BENCH_PREGUNTAS")) std::fprintf(stderr, "opening %s\n", qPrintable(caption));
                menu->ModuloN_Click(o);
                QApplication::processEvents();
                const auto subs = principal->AreaMDI()->subWindowList();
                return subs.isEmpty() || subs.last()->widget() == menu ? nullptr : subs.last()->widget();
            }
        }
        Fallo("the menu item", caption);
    }
    void Cerrar() {
        for (QMdiSubWindow* sub : principal->AreaMDI()->subWindowList())
            if (sub->widget() != menu) sub->close();
        QApplication::processEvents();
    }
};

// What a window shows of its data: its title, and for a data window the record it stands on and
// its lines.
QString Muestra(QWidget* w) {
    QString m = w->windowTitle();
    if (auto* v = qobject_cast<forms::VentanaDatos*>(w)) {
        m += u'|' + v->Botones->IdRS.toText();
        if (auto* d = qobject_cast<forms::frmMaestroDetalles*>(w)) m += u'|' + QString::number(d->Rejilla()->Grid()->Rows() - 1);
    }
    return m;
}

// The minimal client's reads that fill the window of `caption`, on its one connection: the menu
// row's form, the form's definition with its fields and the detail's, the user's privilege, then
// the document the window stands on (the last of its source) and its lines. What it read, as
// Muestra tells it.
QString LeerComoCliente(dbaccess::TsrADO& ed, const QString& caption) {
    auto uno = [&](const QString& sql) {
        auto rs = ed.OpenRS(sql);
        if (!rs) Fallo("the client's read", sql + u'\n' + ed.LastErrorDesc());
        return rs;
    };
    auto m = uno("SELECT CodForm FROM menu WHERE Titulo = " + ado::sqlLiteral(caption) + " AND Tipo = 'FRM' LIMIT 1");
    if (m->isEOF()) Fallo("the client's menu row", caption);
    const QString form = m->Fields()[0].Value().toText();
    auto f = uno("SELECT f.*, p.* FROM formularios f JOIN privilegios p ON p.CodForm = f.IdForm AND p.CodUser = 'Caja' "
                 "WHERE f.IdForm = " + ado::sqlLiteral(form));
    if (f->isEOF()) Fallo("the client's form", form);
    uno("SELECT * FROM campos WHERE IdForm IN (" + ado::sqlLiteral(form) + ", " + ado::sqlLiteral(form + u'D') + ") ORDER BY IdForm, IndexC");
    const QString fuente = f->Fields().Item(QStringLiteral("ObjetoSQL")).Value().toText();
    const QString llave = f->Fields().Item(QStringLiteral("Llave")).Value().toText();
    const QString detalle = f->Fields().Item(QStringLiteral("NomDet")).Value().toText();
    const QString hija = f->Fields().Item(QStringLiteral("NomCampoSec")).Value().toText();
    QString muestra = caption;
    if (f->Fields().Item(QStringLiteral("FormPRG")).Value().toText().compare(QStringLiteral("frmDocEnt"), Qt::CaseInsensitive) == 0)
        return muestra + QStringLiteral(" Vendedor: ") +
               uno("SELECT Nombre FROM vendedores WHERE IdVendedor = 'Caja'")->Fields()[0].Value().toText();
    auto d = uno("SELECT * FROM `" + fuente + "` ORDER BY `" + llave + "` DESC LIMIT 1");
    const QString id = d->isEOF() ? QString() : d->Fields().Item(llave).Value().toText();
    long long lineas = 0;
    if (!id.isEmpty()) lineas = uno("SELECT COUNT(*) FROM `" + detalle + "` WHERE `" + hija + "` = " + ado::sqlLiteral(id))->Fields()[0].Value().cLngLng();
    return muestra + u'|' + id + u'|' + QString::number(lineas);
}

constexpr int kLineas = 50;

// Product, quantity and unit value of purchase line `k` (from 0).
QStringList LineaCompra(int k) {
    return {QStringLiteral("P%1").arg(k + 1, 5, 10, QLatin1Char('0')), QString::number(k % 7 + 1), QString::number(1000 + 10 * k)};
}

// A cell of the detail grid (counted from 1 as it shows them) clicked and typed key by key.
void Teclear(grid::RejillaEsp& g, int fila, int col, const QString& texto) {
    grid::Rejilla* v = g.Grid();
    test::clickCell(*v, v->model()->index(fila - 1, col - 1));
    if (v->Row() != fila || v->Col() != col) Fallo("the purchase grid's cell", QStringLiteral("%1, %2").arg(fila).arg(col));
    test::typeInCell(*v, texto);
}

// A purchase of "Facturas de compra": "Nuevo registro", the supplier's invoice number typed, then
// its lines typed in the grid (product, quantity, unit value), each kept as the click on the next
// row leaves it, then the window's Save. Its key; `idas` gets the round trips a line took and
// `segundos` the lines' time, from the first line's first cell to the last line kept.
QString CompraVentana(Programa& p, const test::SourceRelay& relevo, const QString& factura, double& idas, double& segundos) {
    auto* w = qobject_cast<forms::frmMaestroDetalles*>(p.Abrir(QStringLiteral("Facturas de compra")));
    if (!w) Fallo("the purchase window");
    QApplication::setActiveWindow(w->window());
    if (!test::clickButton(*w, QStringLiteral("Nuevo registro"))) Fallo("the purchase's New");
    for (dataforms::Campo* c : w->Campos())
        if (c->NombreCampo.compare(QStringLiteral("NumeroRef"), Qt::CaseInsensitive) == 0) test::TeclearCampo(*c->CajaTexto(), factura);
    grid::RejillaEsp& g = *w->Rejilla();
    // The click into the grid keeps the header.
    QTest::mouseClick(g.Grid()->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
    QCoreApplication::processEvents();
    const QString id = w->Botones->IdRS.toText();
    if (id.isEmpty()) Fallo("the purchase's header");
    const long long i0 = relevo.roundTrips();
    segundos = Tiempo([&] {
        for (int k = 0; k < kLineas; ++k) {
            const QStringList l = LineaCompra(k);
            Teclear(g, k + 1, 4, l[0]);
            Teclear(g, k + 1, 5, l[1]);
            Teclear(g, k + 1, 7, l[2]);
        }
        // The click on the next row keeps the last line.
        test::clickCell(*g.Grid(), g.Grid()->model()->index(kLineas, 3));
    });
    idas = double(relevo.roundTrips() - i0) / kLineas;
    if (!test::clickButton(*w, QStringLiteral("Guardar")) || w->Botones->EsNuevo() || w->Botones->EsEditado())
        Fallo("the purchase's save");
    p.Cerrar();
    return id;
}

// The same lines written by the minimal client on a header of its own: each line's number taken
// and its row written, then read back, and the header's totals, as the window shows them.
QString CompraCliente(dbaccess::TsrADO& ed, const test::SourceRelay& relevo, const QString& factura, double& idas, double& segundos) {
    const QString id = QStringLiteral("MC-") + factura;
    auto correr = [&](const QString& sql) {
        if (!ed.ExecuteSQL(sql)) Fallo("the client's statement", sql + u'\n' + ed.LastErrorDesc());
    };
    correr("INSERT INTO documentos (IdDocumento, Tabla) VALUES (" + ado::sqlLiteral(id) + ", 'documentosentrada')");
    correr("INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, NumeroDoc, NumeroRef, Fecha, Mes, Puesto, CodTercero) VALUES (" +
           ado::sqlLiteral(id) + ", 'FC', 0, " + ado::sqlLiteral(factura) + ", '2026-03-10', '2603', 1, '900000003')");
    const long long i0 = relevo.roundTrips();
    segundos = Tiempo([&] {
        for (int k = 0; k < kLineas; ++k) {
            const QStringList l = LineaCompra(k);
            correr("UPDATE consecutivos SET Consecutivo = LAST_INSERT_ID(Consecutivo + 1) WHERE Tabla = 'itemsentradas'");
            correr("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, Orden, CodProducto, Cant, ValorUnit) VALUES (CONCAT('MC', "
                   "LAST_INSERT_ID()), " + ado::sqlLiteral(id) + ", " + QString::number(k + 1) + ", " + ado::sqlLiteral(l[0]) + ", " +
                   l[1] + ", " + l[2] + ")");
            auto rs = ed.OpenRS("SELECT i.*, (SELECT SUM(Cant * ValorUnit) FROM itemsentradas WHERE DocRelacionado = " + ado::sqlLiteral(id) +
                                ") Total FROM itemsentradas i WHERE i.IdEntrada = CONCAT('MC', LAST_INSERT_ID())");
            if (!rs || rs->isEOF()) Fallo("the client's line read back");
        }
    });
    idas = double(relevo.roundTrips() - i0) / kLineas;
    return id;
}

// What a purchase's lines are: product, quantity and value of each, in their order.
QString LineasDe(dbaccess::TsrADO& db, const QString& id) {
    return Valor(db, "SELECT GROUP_CONCAT(CONCAT_WS('/', CodProducto, Cant + 0, ValorUnit + 0) ORDER BY Orden SEPARATOR ' ') FROM "
                     "itemsentradas WHERE DocRelacionado = " + ado::sqlLiteral(id));
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication app(argc, argv);
    const int pares = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    // A second argument, "ventanas" or "compra", runs that measure alone.
    const QByteArray solo = argc > 2 ? QByteArray(argv[2]) : QByteArray();
    auto servidor = Abrir(QString());
    if (!servidor) {
        std::fprintf(stderr, "no server (run scripts/bench ventanas_bench)\n");
        return 1;
    }
    auto db = EmpresaNueva(*servidor, kBase);
    // The cashier sells under its own name at the counter screen.
    Ejecutar(*db, "INSERT INTO vendedores (IdVendedor, Nombre, Codigo, Puesto, Multipuesto) VALUES ('Caja', 'CAJERO', 'V02', 1, -1)");
    QTemporaryDir carpeta;
    qputenv("TELVAR_HOME", carpeta.path().toLocal8Bit());
    ProgramFolder::setPath(carpeta.path());
    TsrSistemaArchivos::setRutaApp(carpeta.path());
    shell::CargarVersionApp();
    Sesion().tablaForms = shell::VersionApp().TablaForms;
    Sesion().tablaReportes = shell::VersionApp().TablaReportes;
    Sesion().tablaVistas = shell::VersionApp().TablaVistas;
    app::InstalarVentanasPrograma();
    // The supervisor's authorisation (the purchase's costing after its save) is given.
    GeneralPRG::InstalarAutorizar([](const QString&, const QString&, int, const QString&, QString&, QString&, const QString&,
                                     QString&, TsrParametros*, ado::RecordsetPtr*) { return true; });
    Sesion().dialogoParametros = [](TsrParametros&) { return true; };
    QuestionSeam::install(std::make_shared<Respuestas>(QStringLiteral("no"), qEnvironmentVariableIsSet("TELVAR_BENCH_PREGUNTAS")));

    const int puerto = Env("TELVAR_DB_PORT").toInt();
    if (qEnvironmentVariableIsSet("TELVAR_BENCH_SENTENCIAS")) {
        Programa p(QStringLiteral("Caja"), 2, puerto);
        for (const char* v : kVentanas) {
            p.Abrir(QString::fromLatin1(v));
            p.Cerrar();
        }
        for (const char* v : kVentanas) {
            std::fprintf(stderr, "== %s\n", v);
            Ejecutar(*servidor, "SET GLOBAL log_output = 'TABLE'");
            Ejecutar(*servidor, "TRUNCATE TABLE mysql.general_log");
            Ejecutar(*servidor, "SET GLOBAL general_log = 1");
            QWidget* w = p.Abrir(QString::fromLatin1(v));
            Ejecutar(*servidor, "SET GLOBAL general_log = 0");
            std::fprintf(stderr, "shows %s\n", w ? qPrintable(Muestra(w)) : "nothing");
            auto rs = servidor->OpenRS("SELECT CONCAT(thread_id, ' ', command_type, ': ', LEFT(argument, 200)) FROM mysql.general_log "
                                       "WHERE thread_id <> " + servidor->ConectionID() + " ORDER BY event_time");
            for (; rs && !rs->isEOF(); rs->MoveNext()) std::fprintf(stderr, "%s\n", qPrintable(rs->Fields()[0].Value().toText()));
            p.Cerrar();
        }
        return 0;
    }

    for (const double ms : {0.0, 0.4, 2.0}) {
        if (solo == "compra") break;
        test::SourceRelay relevo(QStringLiteral("127.0.0.1"), Env("TELVAR_DB_HOST"), puerto, ms);
        const QString enlace = ms > 0 ? QStringLiteral("across a %1 ms link").arg(ms, 0, 'f', 1) : QStringLiteral("on loopback");
        Programa p(QStringLiteral("Caja"), 2, relevo.port());
        // A first opening of each reads what a session keeps.
        for (const char* v : kVentanas) {
            if (!p.Abrir(QString::fromLatin1(v))) Fallo("a window", QString::fromLatin1(v));
            p.Cerrar();
        }
        std::vector<double> idas, conexiones;
        Huellas vistas;
        const auto nuestro = [&] {
            QStringList m;
            const long long i0 = relevo.roundTrips(), c0 = relevo.connections();
            double t = 0;
            for (const char* v : kVentanas) {
                QWidget* w = nullptr;
                t += Tiempo([&] { w = p.Abrir(QString::fromLatin1(v)); });
                if (!w) Fallo("a window", QString::fromLatin1(v));
                m << Muestra(w);
                p.Cerrar();
            }
            idas.push_back(double(relevo.roundTrips() - i0) / 5);
            conexiones.push_back(double(relevo.connections() - c0) / 5);
            if (!vistas(m.join(u'#'))) Fallo("what the windows show", m.join(u'#') + QStringLiteral(" against ") + vistas.Primera());
            return t;
        };
        auto cliente = std::make_unique<dbaccess::TsrADO>();
        ado::ConnectionPtr cn;
        if (!cliente->AbrirCN(cn, dbaccess::MYSQL50, Env("TELVAR_DB_HOST"), kBase, Env("TELVAR_DB_USER"), Env("TELVAR_DB_PASSWORD"),
                              QString::number(relevo.port())))
            Fallo("the client's connection");
        std::vector<double> idasPar;
        Huellas leidas;
        const auto suyo = [&] {
            QStringList m;
            const long long i0 = relevo.roundTrips();
            const double t = Tiempo([&] {
                for (const char* v : kVentanas) m << LeerComoCliente(*cliente, QString::fromLatin1(v));
            });
            idasPar.push_back(double(relevo.roundTrips() - i0) / 5);
            // The client read what each window showed.
            if (!leidas(m.join(u'#')) || m.join(u'#') != vistas.Primera())
                Fallo("what the client read", m.join(u'#') + QStringLiteral(" against ") + vistas.Primera());
            return t;
        };
        Pares par;
        for (int i = 0; i < std::max(pares, 2); ++i) Par(par, i, nuestro, suyo);
        par.comprobado = vistas.Iguales() && leidas.Iguales();
        // The target is the round trips'; the times explain it.
        Informar(QStringLiteral("Caja's five windows %1").arg(enlace), QStringLiteral("minimal client"), par, 0);
        std::printf("Caja's five windows %s: %.1f round trips and %.1f new connections a window, the minimal client %.1f round "
                    "trips (medians); target <= 40 round trips: %s\n",
                    qPrintable(enlace), Mediana(idas), Mediana(conexiones), Mediana(idasPar), Mediana(idas) <= 40 ? "met" : "NOT met");
    }
    // The purchase, typed by the administrator, who buys.
    Productos(*db, kLineas);
    for (const double ms : {0.0, 0.4, 2.0}) {
        if (solo == "ventanas") break;
        test::SourceRelay relevo(QStringLiteral("127.0.0.1"), Env("TELVAR_DB_HOST"), puerto, ms);
        const QString enlace = ms > 0 ? QStringLiteral("across a %1 ms link").arg(ms, 0, 'f', 1) : QStringLiteral("on loopback");
        Programa p(QStringLiteral("Admin"), 5, relevo.port());
        auto cliente = std::make_unique<dbaccess::TsrADO>();
        ado::ConnectionPtr cn;
        if (!cliente->AbrirCN(cn, dbaccess::MYSQL50, Env("TELVAR_DB_HOST"), kBase, Env("TELVAR_DB_USER"), Env("TELVAR_DB_PASSWORD"),
                              QString::number(relevo.port())))
            Fallo("the client's connection");
        std::vector<double> idas, idasPar;
        Huellas lineas;
        int n = 0;
        const auto lado = [&](bool nuestro) {
            const QString factura = QStringLiteral("B%1-%2").arg(int(ms * 10)).arg(++n);
            double i = 0, t = 0;
            const QString id = nuestro ? CompraVentana(p, relevo, factura, i, t) : CompraCliente(*cliente, relevo, factura, i, t);
            (nuestro ? idas : idasPar).push_back(i);
            const QString hechas = LineasDe(*db, id);
            if (!lineas(hechas)) Fallo("a purchase's lines", hechas + QStringLiteral(" against ") + lineas.Primera());
            return t;
        };
        Pares par;
        for (int i = 0; i < std::max(pares, 2); ++i) Par(par, i, [&] { return lado(true); }, [&] { return lado(false); });
        par.comprobado = lineas.Iguales();
        Informar(QStringLiteral("a %1-line purchase typed %2").arg(kLineas).arg(enlace), QStringLiteral("minimal client"), par, 0);
        std::printf("a purchase line %s: %.1f round trips, the minimal client %.1f (medians); target <= 4: %s\n", qPrintable(enlace),
                    Mediana(idas), Mediana(idasPar), Mediana(idas) <= 4 ? "met" : "NOT met");
    }
    Ejecutar(*servidor, "DROP DATABASE " + kBase);
    return 0;
}
