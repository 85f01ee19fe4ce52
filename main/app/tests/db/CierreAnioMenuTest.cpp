// The year closing and the single-file dump as the administrator runs them from the main
// window's menus on the starter company.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <functional>

#include "AdminSessionSuite.h"
#include "CierreAnio.h"
#include "DropDatabase.h"
#include "FrmBackUP.h"
#include "GeneralPRGPermisos.h"
#include "SharedAccounts.h"
#include "TsrLog.h"
#include "Seguridad.h"
#include "SesionPrg.h"
#include "TsrParametros.h"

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
    void TearDown() override {
        if (db_) telvar::test::dropDatabase(db().raw(), db().name() + "_2027");
        security::InstalarSeguridad();
        AdminSessionSuite::TearDown();
    }
};

TEST_F(CierreAnioMenu, CerrarAnioCreatesTheNewYearWithTheChosenSteps) {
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
    answers().answerMessage(vbOK).textContains("no puede crear Bases de Datos");
    answers().answerMessage(vbYes).textContains("Ya existe una Base de Datos con el nombre");
    answers().answerInput(nueva);
    answers().answerButton(0).textContains("productos");  // the report of the tables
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
    EXPECT_ALL_ANSWERED();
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
