// The year closing and the single-file dump as the administrator runs them from the main
// window's menus on the starter company.
#include <gtest/gtest.h>

#include <QAction>
#include "InstallationSettings.h"
#include <QTemporaryDir>
#include <QTest>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTimer>
#include <functional>

#include "AdminSessionSuite.h"
#include "CierreAnio.h"
#include "ConexionPrg.h"
#include "FicherosINI.h"
#include "InicioSesion.h"
#include "VbDate.h"
#include "VentanasDatos.h"
#include "Campo.h"
#include "Rejilla.h"
#include "RejillaEsp.h"
#include <tuple>
#include "EntornoTsrADO.h"
#include <QRegularExpression>
#include "DropDatabase.h"
#include "FrmBackUP.h"
#include "GeneralPRGPermisos.h"
#include "SharedAccounts.h"
#include "TsrLog.h"
#include "Seguridad.h"
#include "SesionPrg.h"
#include "TsrParametros.h"
#include "VentanasDatos.h"
#include "frmDocEnt.h"

using namespace telvar;
using telvar::test::answers;

namespace {

class CierreAnioMenu : public telvar::test::AdminSessionSuite<CierreAnioMenu> {
protected:
    // Runs a menu item whose modal backup window is then worked by `trabajar` and closed.
    void EnVentana(const char* item, const std::function<void(dbaccess::FrmBackUP&)>& trabajar) {
        QTimer buscar;
        buscar.setInterval(10);
        QObject::connect(&buscar, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* v = qobject_cast<dbaccess::FrmBackUP*>(w);
                if (!v || !v->isVisible()) continue;
                buscar.stop();
                trabajar(*v);
                v->ChameleonBtn1->click();
                return;
            }
        });
        buscar.start();
        principal->Menu(QString::fromLatin1(item))->trigger();
        buscar.stop();
    }
    // The sign-in as its window runs it, to `base` on the test server (the shared accounts'
    // installation passwords, today's date): true when `usuario` got in. The suite's session
    // stays as it was.
    bool Entrar(const QString& base, const QString& usuario, const QString& anio = QString()) {
        using telvar::test::SharedAccounts;
        const auto srv = telvar::test::serverInfo();
        shell::ConexionLogin c;
        c.host = srv.host;
        c.puerto = QString::number(srv.port);
        c.baseDatos = base;
        // A year typed in "AÑO": the year of the date signed in with picks the database.
        c.anioEnNombre = !anio.isEmpty();
        c.sufijo = anio;
        shell::AjustesLogin a;
        a.claveInvitado = SharedAccounts::password("Invitado");
        for (int i = 0; i < 4; ++i) a.claveNiveles[i] = SharedAccounts::password(QStringLiteral("Nivel%1").arg(i));
        a.claveAdmin = SharedAccounts::password("Admin");
        const SesionPrg antes = Sesion();
        bool ok = false;
        {
            dbaccess::TsrADO fm, adm;
            shell::InicioSesion l(fm, adm, c, a, shell::PasosLogin{});
            const QDate dia = anio.isEmpty() ? QDate::currentDate() : QDate(anio.toInt(), 1, 15);
            ok = l.Entrar(usuario, SharedAccounts::password("Admin"), dia.toString("dd/MM/yyyy"));
            ok = ok && Sesion().fmED == &fm && fm.OpenRS("SELECT COUNT(*) FROM productos") != nullptr;
        }
        Sesion() = antes;
        Sesion().objAplicacion->setEntornoDatos(std::make_shared<appdef::EntornoTsrADO>(menu->fmED()));
        return ok;
    }
    // The program users' passwords of a copied company, set to the installation's Admin one.
    void Claves(const QString& base) {
        db().raw().exec("UPDATE `" + base + "`.usuarios SET PassWord = PASSWORD('" +
                        telvar::test::SharedAccounts::password("Admin") + "') WHERE IdUsuario IN ('Admin', 'Caja')");
    }
    void TearDown() override {
        if (db_) telvar::test::dropDatabase(db().raw(), db().name() + "_2027");
        security::InstalarSeguridad();
        AdminSessionSuite::TearDown();
    }
};

TEST_F(CierreAnioMenu, CerrarAnioCreatesTheNewYearWithTheChosenSteps) {
    telvar::test::SharedAccounts cuentas(db().name());
    QAction* item = principal->Menu("mnuEstructura");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->text(), QString::fromUtf8("Cerrar Año"));
    const auto srv = telvar::test::serverInfo();
    Sesion().cuentaServidor = srv.user;
    Sesion().claveServidor = srv.password;
    QString codigo, accion;
    QStringList pedidos;
    GeneralPRG::InstalarAutorizar([&](const QString& c, const QString&, int, const QString&, QString& a, QString&,
                                      const QString&, QString& usuario, TsrParametros* p, ado::RecordsetPtr*) {
        codigo = c;
        accion = a;
        for (int i = 1; p && i <= p->Count(); ++i) pedidos << p->Item(i).Nombre();
        // The supervisor names the new year in capitals and picks the structure and the data.
        p->Item("BD_Destino").setValor(Variant(db().name().toUpper() + "_2027"));
        p->Item("Crear_Estructura").setValor(Variant(true));
        p->Item("Exportar_Datos").setValor(Variant(true));
        usuario = "Admin";
        return true;
    });
    answers().answerMessage(vbOK).text("La base de datos se ha Creado Correctamente");
    answers().answerMessage(vbOK).text("Proceso Terminado");
    item->trigger();
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(codigo, "12_900");
    EXPECT_EQ(accion, "FORZARAUT");
    EXPECT_EQ(pedidos, (QStringList{"IP_Origen", "IP_Destino", "BD_Destino", "Crear_Estructura", "Exportar_Datos",
                                    "SaldosInventario", "SaldosContabilidad", "SaldosCartera"}));
    const QString nueva = "`" + db().name() + "_2027`.";
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM " + nueva + "productos"), db().raw().scalar("SELECT COUNT(*) FROM productos"));
    EXPECT_EQ(db().raw().scalar("SELECT IdPeriodo FROM " + nueva + "periodos"), "2701");
    // Admin and the cashier enter the new year.
    Claves(db().name() + "_2027");
    EXPECT_TRUE(Entrar(db().name() + "_2027", "Admin")) << answers().report().toStdString();
    EXPECT_TRUE(Entrar(db().name() + "_2027", "Caja")) << answers().report().toStdString();
}

// The starter's year closed from the menu, the new year entered as README says (the company's
// name, the year typed), and one document saved in each starter document window, each taking the
// next number of its series as the old year left it.
TEST_F(CierreAnioMenu, TheNewYearSavesADocumentInEachStarterWindowFromItsSeries) {
    telvar::test::SharedAccounts cuentas(db().name());
    const auto srv = telvar::test::serverInfo();
    Sesion().cuentaServidor = srv.user;
    Sesion().claveServidor = srv.password;
    const QString nueva = db().name() + "_2027";
    GeneralPRG::InstalarAutorizar([&](const QString&, const QString&, int, const QString&, QString&, QString&, const QString&,
                                      QString& usuario, TsrParametros* p, ado::RecordsetPtr*) {
        if (p && p->Buscar("BD_Destino")) {
            p->Item("BD_Destino").setValor(Variant(nueva));
            p->Item("Crear_Estructura").setValor(Variant(true));
            p->Item("Exportar_Datos").setValor(Variant(true));
        }
        usuario = "Admin";
        return true;
    });
    answers().answerMessage(vbOK).text("La base de datos se ha Creado Correctamente");
    answers().answerMessage(vbOK).text("Proceso Terminado");
    principal->Menu("mnuEstructura")->trigger();
    EXPECT_ALL_ANSWERED();

    // Signed in as README says: the name without the year, the year typed (2027).
    Claves(nueva);
    {
        EXPECT_TRUE(Entrar(db().name() + "_", "Admin", "2027")) << answers().report().toStdString();
        EXPECT_TRUE(Entrar(db().name() + "_", "Caja", "2027")) << answers().report().toStdString();
    }

    // The session on the new year, 15 January 2027, as the sign-in leaves it.
    SesionPrg& s = Sesion();
    ado::ConnectionPtr cn;
    menu->fmED().CerrarCN();
    ASSERT_TRUE(menu->fmED().AbrirCN(cn, dbaccess::MYSQL50, srv.host, nueva, srv.user, srv.password, QString::number(srv.port)));
    s.fmED = &menu->fmED();
    s.objAplicacion->setEntornoDatos(std::make_shared<appdef::EntornoTsrADO>(menu->fmED()));
    s.anioFiscal = "2027";
    s.fechaProg = VbDate::dateSerial(2027, 1, 15);
    ASSERT_TRUE(shell::CargarParametros()) << answers().report().toStdString();
    menu->FS().setED(&menu->fmED());
    menu->FS().FechaSesion(QString(), s.fechaProg);
    s.mesACT = "2701";
    // README's walk in the new year: each item it names is on the menus of the user it names.
    const auto items = [&](const QString& usuario, int nivel) {
        s.usuario = usuario;
        s.nivelUsuario = nivel;
        menu->CrearMenu();
        QStringList l;
        for (int k = 1; k <= menu->CountM; ++k)
            for (int i = 1; i <= menu->ModuloN(k)->Count(); ++i) l << menu->ModuloN(k)->Opcion(i).Caption;
        return l;
    };
    const QStringList caja = items("Caja", 2);
    for (const char* c : {"Venta de mostrador", "Generar ventas de cotizaciones"})
        EXPECT_TRUE(caja.contains(QString::fromUtf8(c))) << c;
    const QStringList admin = items("Admin", 5);
    for (const char* c : {"Facturas de compra", "Facturas de venta", "Interface Contable", "Libros Oficiales", "Cierre de Mes",
                          "Cerrar Contenedores", "Venta de mostrador", "Venta en linea"})
        EXPECT_TRUE(admin.contains(QString::fromUtf8(c))) << c;

    auto& raw = db().raw();
    const QString n = "`" + nueva + "`.";
    // Each series' counter by document type: the resolution of the cash register's type, else the
    // branch counter.
    auto contadores = [&](const QString& base) {
        const QString b = "`" + base + "`.";
        QMap<QString, int> m;
        for (const auto& f : raw.rows("SELECT Comprobante, ValorActual FROM " + b + "comprobantes_consec WHERE Sucursal = 1"))
            m[f[0]] = f[1].toInt();
        for (const auto& f : raw.rows("SELECT c.TipDoc, r.Consecutivo FROM " + b + "cajas_res c JOIN " + b +
                                      "resoluciones r ON r.ID = c.CodRes WHERE c.CodCaja = 1"))
            m[f[0]] = f[1].toInt();
        return m;
    };
    // The series go on from where the old year left them.
    EXPECT_EQ(contadores(nueva), contadores(db().name()));
    const struct {
        const char* ventana;
        const char* tabla;  // the header's table, key and number columns
        const char* llave;
        const char* numero;
        const char* tipo;
    } ventanas[] = {
        {"Facturas de venta", "documentossalida", "IdDocSal", "NumeroDoc", "TipoDocumento"},
        {"Facturas de compra", "documentosentrada", "IdDocEnt", "NumeroDoc", "TipoDocumento"},
        {"Devoluciones de clientes", "documentosentrada", "IdDocEnt", "NumeroDoc", "TipoDocumento"},
        {"Devoluciones a proveedores", "documentossalida", "IdDocSal", "NumeroDoc", "TipoDocumento"},
        {"Traslados de salida", "documentossalida", "IdDocSal", "NumeroDoc", "TipoDocumento"},
        {"Cotizaciones por campos", "documentossalida", "IdDocSal", "NumeroDoc", "TipoDocumento"},
        {"Tiquetes de mostrador", "documentossalida", "IdDocSal", "NumeroDoc", "TipoDocumento"},
        {"Remisiones", "documentossalida", "IdDocSal", "NumeroDoc", "TipoDocumento"},
        {"Comprobantes", "transacciones", "IdTransaccion", "NumeroComp", "TipoComprobante"},
    };
    for (const auto& v : ventanas) {
        SCOPED_TRACE(v.ventana);
        auto* w = qobject_cast<forms::frmMaestroDetalles*>(openMenuItem(QString::fromUtf8(v.ventana)));
        ASSERT_TRUE(w);
        engine::BotonesStandard* b = w->Botones;
        b->cmdBD_Click(4);
        ASSERT_TRUE(b->EsNuevo());
        for (dataforms::Campo* c : w->Campos())
            if (c->NombreCampo.compare("NumeroRef", Qt::CaseInsensitive) == 0 || c->NombreCampo.compare("Concepto", Qt::CaseInsensitive) == 0)
                c->setTexto(Variant(QStringLiteral("Primero de 2027")));
        const auto antes = contadores(nueva);
        w->EntrarRejilla();  // the header is saved and numbered as the focus enters the lines
        EXPECT_ALL_ANSWERED();
        ASSERT_FALSE(b->EsNuevo()) << answers().report().toStdString();
        const auto fila = raw.rows(QStringLiteral("SELECT %1, %2 FROM %3%4 WHERE %5 = '%6'")
                                       .arg(QLatin1String(v.tipo), QLatin1String(v.numero), n, QLatin1String(v.tabla),
                                            QLatin1String(v.llave), b->IdRS.toText()));
        ASSERT_EQ(fila.size(), 1);
        const QString tipo = fila[0][0];
        const int despues = contadores(nueva).value(tipo, -1);
        ASSERT_TRUE(antes.contains(tipo)) << tipo.toStdString();
        EXPECT_EQ(despues, antes.value(tipo) + 1) << tipo.toStdString();
        EXPECT_EQ(QString(fila[0][1]).remove(QRegularExpression("\\D")).toInt(), despues) << fila[0][1].toStdString();
        if (QString::fromUtf8(v.tabla) == "transacciones") {
            // A voucher is valid once its lines balance: two typed as leaving each row saves them.
            grid::RejillaEsp& g = *w->Rejilla();
            for (const auto& [cuenta, debito, credito] : {std::tuple{"110505", "100", "0"}, std::tuple{"310505", "0", "100"}}) {
                const int r = g.Grid()->Rows() - 1;
                for (const auto& [col, texto] : {std::pair{1, cuenta}, std::pair{2, "Aporte"}, std::pair{5, debito},
                                                 std::pair{6, credito}, std::pair{7, "1"}}) {
                    g.Grid()->setRow(r);
                    g.Grid()->setCol(col);
                    g.Grid()->Modelo().setData(g.Grid()->Modelo().index(r - 1, col - 1), QString::fromLatin1(texto), Qt::EditRole);
                }
                int fila = r;
                ASSERT_TRUE(g.Guardar(fila));
            }
        }
        int salir = 6;  // out of editing, then the window closes
        b->cmdBD_Click(salir);
        EXPECT_ALL_ANSWERED();
        closeWindows();
    }
    GeneralPRG::InstalarAutorizar({});
}

// Once its balances went to the new year, the closed year's data windows refuse new sales and
// vouchers with the closed month's message, and the closing says so.
TEST_F(CierreAnioMenu, TheClosedYearRefusesNewSalesAndVouchers) {
    // The suite's later tests sign in to the same months: they open again at the end.
    const auto reabrir = qScopeGuard([this] { db().raw().exec("UPDATE meses SET Estado = 'A'"); });
    const int anio = 2000 + Sesion().mesACT.left(2).toInt();
    const QString texto = schema::CierreAnio::CerrarMesesAnioAnterior(menu->fmED(), QString::number(anio + 1));
    EXPECT_TRUE(texto.startsWith(QStringLiteral("Los meses de %1 quedaron cerrados").arg(anio))) << texto.toStdString();
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM meses WHERE IdMes LIKE '" + Sesion().mesACT.left(2) + "%' AND Estado <> 'C'"),
              "0");
    // Each names what it refuses and the way that exists: the next year's sign-in.
    const QString camino = QStringLiteral(" con esta fecha.\r\nTodos los meses de este año están cerrados: para registrar "
                                          "documentos del año siguiente, cierre la sesión e ingrese con una fecha de ese año.");
    const struct {
        const char* caption;
        int boton;
        const char* refusal;
    } casos[] = {{"Facturas de venta", 4, "crear nuevos documentos"}, {"Facturas de venta", 5, "modificar documentos"},
                 {"Comprobantes", 4, "crear nuevos documentos"},      {"Clientes", 4, "crear nuevos registros"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.caption) + ' ' + c.refusal);
        auto* w = qobject_cast<forms::VentanaDatos*>(openMenuItem(QString::fromLatin1(c.caption)));
        ASSERT_TRUE(w);
        answers().answerMessage(vbOK).text(QStringLiteral("Este mes está cerrado, no es posible ") +
                                           QString::fromLatin1(c.refusal) + camino);
        int boton = c.boton;
        w->Botones->cmdBD_Click(boton);
        EXPECT_ALL_ANSWERED();
        EXPECT_FALSE(w->Botones->EsNuevo());
        EXPECT_FALSE(w->Botones->EsEditado());
        closeWindows();
    }
    // Nor does the counter open a new quotation there.
    answers().answerPick(0);
    answers().answerPick(0);
    auto* mostrador = qobject_cast<sales::frmDocEnt*>(openMenuItem(QStringLiteral("Venta de mostrador")));
    ASSERT_TRUE(mostrador);
    EXPECT_ALL_ANSWERED();
    answers().answerMessage(vbOK).text(QStringLiteral("Este mes está cerrado, no es posible crear nuevos documentos") + camino);
    mostrador->BarraH1_Click("BHNUEVO");
    EXPECT_ALL_ANSWERED();
    EXPECT_TRUE(mostrador->Documento().IdDocumento.isEmpty());
    closeWindows();
    // A year that is no number closes nothing.
    EXPECT_TRUE(schema::CierreAnio::CerrarMesesAnioAnterior(menu->fmED(), QStringLiteral("nuevo")).isEmpty());
}

// The name proposed for the new year, whether the year is the connection's suffix or part of
// the database name itself (the starter company's "telvar2026" with no suffix).
TEST(CierreAnioNombre, ProposesTheNextYearsDatabase) {
    const struct {
        const char* base;
        const char* anio;
        const char* nueva;
    } casos[] = {{"telvar2026", "", "telvar2027"}, {"telvar", "2026", "telvar2027"}, {"telvar", "2010", "telvar2011"},
                 {"empresa", "", "empresa1"}, {"telvar0012", "", "telvar00121"}};
    for (const auto& c : casos)
        EXPECT_EQ(schema::CierreAnio::NombreSiguienteAnio(c.base, c.anio), QString::fromLatin1(c.nueva)) << c.base << "/" << c.anio;
}

TEST_F(CierreAnioMenu, EventosWritesTheDumpIntoTheProgramFolder) {
    QAction* item = principal->Menu("mnuEventos");
    ASSERT_TRUE(item);
    const QStringList antes = QDir(ProgramFolder::path()).entryList({"BackUP_*.sql"});
    item->trigger();
    const QStringList despues = QDir(ProgramFolder::path()).entryList({"BackUP_*.sql"});
    ASSERT_EQ(despues.size(), antes.size() + 1);
    QFile f(QDir(ProgramFolder::path()).filePath(despues.last()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(texto.contains("# Base datos: " + db().name() + "\r\n"));
    EXPECT_TRUE(texto.contains("INSERT INTO `productos` VALUES "));
    f.remove();
}

// The backup of the Sistema menu as Admin signs in, through the server account Admin: the routines
// and triggers are copied, the archive is written and named, and the menu's restore brings it back
// as a new database (a server administrator signs for its creation).
TEST_F(CierreAnioMenu, MenuBackupOnTheAdminAccountWritesItsArchiveAndRestoresIt) {
    telvar::test::SharedAccounts cuentas(db().name());
    const auto srv = telvar::test::serverInfo();
    const QString clave = telvar::test::SharedAccounts::password("Admin");
    ado::ConnectionPtr cn;
    ASSERT_TRUE(menu->fmED().AbrirCN(cn, dbaccess::MYSQL50, srv.host, db().name(), "Admin", clave, QString::number(srv.port)));
    Sesion().cuentaServidor = "Admin";
    Sesion().claveServidor = clave;
    const QString zip = QDir(ProgramFolder::path()).filePath("copia.zip");

    answers().answerSaveFile(zip).title("Generando archivos de Copia de Seguridad");
    answers().answerMessage(vbOK).text("Proceso terminado\r\nCopia de Seguridad: " + zip);
    EnVentana("mnuBackUp", [](dbaccess::FrmBackUP& v) {
        v.ChkComprimir->setChecked(true);
        v.ChkBorrarArchivos->setChecked(true);
        v.CmdGenerar->click();
    });
    EXPECT_ALL_ANSWERED();
    ASSERT_TRUE(QFile::exists(zip));
    EXPECT_FALSE(QDir(QDir(ProgramFolder::path()).filePath("copia")).exists());

    const QString nueva = db().name() + "_2027";
    answers().answerOpenFile(zip);
    answers().answerMessage(vbOK).title("Restaurar Copia de Seguridad").textContains("no puede crear Bases de Datos");
    answers().answerMessage(vbYes).textContains("Ya existe una Base de Datos con el nombre");
    answers().answerInput(nueva);
    answers().answerButton(0).textContains("productos");  // the report of the tables
    shell::ConexionPrg().RutaINI = QDir(ProgramFolder::path()).filePath("vbTelvarMnu.ini");
    QFile::remove(shell::ConexionPrg().RutaINI);
    answers().answerMessage(vbYes).title("Restaurar Copia de Seguridad").textContains("¿Desea agregarla a las conexiones");
    answers().answerMessage(vbYes).title("Restaurar Copia de Seguridad").textContains("¿Desea ingresar ahora a ella?");
    const auto dialogo = Sesion().dialogoParametros;
    Sesion().dialogoParametros = [&](TsrParametros& p) {
        p.Item("Cuenta_Administrador").setValor(Variant(srv.user));
        p.Item("Clave").setValor(Variant(srv.password));
        return true;
    };
    EnVentana("mnuRestore", [](dbaccess::FrmBackUP& v) {
        v.cmdAbrir->click();
        v.cmdRestaurar->click();
    });
    Sesion().dialogoParametros = dialogo;
    QApplication::processEvents();
    EXPECT_ALL_ANSWERED();
    // The restored company is among the connections, and Admin and the cashier enter it.
    EXPECT_EQ(FicherosINI::LeerINI(shell::ConexionPrg().RutaINI, "CN1", "BaseDatos", QString()), nueva);
    Claves(nueva);
    EXPECT_TRUE(Entrar(nueva, "Admin")) << answers().report().toStdString();
    EXPECT_TRUE(Entrar(nueva, "Caja")) << answers().report().toStdString();
    // Entered from the program: the session closed, and the sign-in panel signs in to the copy.
    EXPECT_TRUE(menu->ImgInicioSesion->isVisibleTo(menu));
    EXPECT_EQ(shell::ConexionPrg().Seccion, "CN1");
    EXPECT_EQ(shell::ConexionPrg().BaseDatosCompleta(), nueva.toLower());
    QTemporaryDir ajustes;
    qputenv("TELVAR_INSTALL_SETTINGS", ajustes.filePath("instalacion.ini").toUtf8());
    // Admin's password is no longer the installation's initial one: Admin changed it before.
    for (const char* c : {"Invitado", "Nivel0", "Nivel1", "Nivel2", "Nivel3"})
        InstallationSettings::write("Cuentas", QString::fromLatin1(c), telvar::test::SharedAccounts::password(c));
    menu->txtUserName->setText("Admin");
    menu->txtPassword->setText(telvar::test::SharedAccounts::password("Admin"));
    // Enter in the date box goes on with the password typed.
    QTest::keyClick(menu->txtFecha, Qt::Key_Return);
    qunsetenv("TELVAR_INSTALL_SETTINGS");
    EXPECT_FALSE(menu->ImgInicioSesion->isVisibleTo(menu)) << answers().report().toStdString();
    EXPECT_GT(menu->CountM, 0);
    ASSERT_TRUE(Sesion().fmED);
    EXPECT_EQ(Sesion().fmED->BaseDatosActiva().toLower(), nueva.toLower());
    shell::ConexionPrg() = shell::DatosConexion();
    for (const char* q : {"SELECT COUNT(*) FROM `%1`.productos", "SELECT COUNT(*) FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = '%1'",
                          "SELECT COUNT(*) FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = '%1'"}) {
        const QString original = db().raw().scalar(QString::fromLatin1(q).arg(db().name()));
        EXPECT_NE(original, "0") << q;
        EXPECT_EQ(db().raw().scalar(QString::fromLatin1(q).arg(nueva)), original) << q;
    }
}

// A backup that cannot copy an object says which and why, in the window and in the session log.
TEST_F(CierreAnioMenu, AFailedMenuBackupNamesTheObjectAndItsCause) {
    db().raw().exec("CREATE TABLE roto (a INT)");
    db().raw().exec("CREATE VIEW vrota AS SELECT a FROM roto");
    db().raw().exec("DROP TABLE roto");
    const QString rutaLog = QDir(ProgramFolder::path()).filePath("sesion.txt");
    dbaccess::TsrLog log;
    log.IniciarLog(rutaLog);
    Sesion().log = &log;
    const QString zip = QDir(ProgramFolder::path()).filePath("fallida.zip");
    answers().answerSaveFile(zip);
    answers().answerMessage(vbOK).textContains("El BackUP termino con errores\r\nNo se pudo respaldar: ");
    EnVentana("mnuBackUp", [](dbaccess::FrmBackUP& v) { v.CmdGenerar->click(); });
    db().raw().exec("DROP VIEW vrota");
    EXPECT_ALL_ANSWERED();
    QString aviso;
    for (const Question& q : answers().asked())
        if (q.kind == Question::Kind::Message) aviso = q.text;
    EXPECT_TRUE(aviso.contains("vrota (")) << aviso.toStdString();
    EXPECT_FALSE(QFile::exists(zip));
    // The same words in the session log.
    Sesion().log = nullptr;
    log.FinalizarLog(false);
    QFile a(rutaLog);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(a.readAll());
    EXPECT_TRUE(texto.contains("El BackUP termino con errores: No se pudo respaldar: ")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("vrota ("));
}

TEST_F(CierreAnioMenu, RestoreOpensTheBackupWindowOnItsRestoreTab) {
    ASSERT_TRUE(principal->Menu("mnuRestore"));
    bool visto = false;
    EnVentana("mnuRestore", [&](dbaccess::FrmBackUP& v) {
        visto = v.Fichas->isTabEnabled(1) && !v.Fichas->isTabVisible(0) && v.Fichas->currentIndex() == 1 && v.ED() == &SesionED();
    });
    EXPECT_TRUE(visto);
}

}  // namespace
