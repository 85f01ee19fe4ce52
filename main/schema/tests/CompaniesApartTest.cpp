// Companies apart at the server: a company whose name holds "_" or "%" (wildcards of the server's
// grants on a database as a whole) gives its accounts nothing on a database whose name the
// pattern would match. Checked by signing in as each account and being refused.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "CompanyDbSuite.h"
// The shell's, not the restore's header of the same name.
#include "CuentasServidor.h"
#include "OpenTsrADO.h"
#include "RawOdbc.h"
#include "ScriptedAnswers.h"
#include "SesionPrg.h"
#include "SharedAccounts.h"
#include "TsrADO.h"
#include "TsrBackUP.h"
#include "TsrRestore.h"

using namespace telvar;
using telvar::test::OdbcError;
using telvar::test::RawOdbc;

namespace {

QString loginText(const QString& user, const QString& password, const QString& database) {
    const auto s = telvar::test::serverInfo();
    return QStringLiteral("DRIVER={%1};SERVER=%2;PORT=%3;UID=%4;PWD=%5;DATABASE=%6;")
        .arg(s.driver, s.host)
        .arg(s.port)
        .arg(user, password, database);
}

// The name with every "_" put to another character: a database the bare pattern would reach.
QString matchedBy(QString name) { return name.replace(u'_', u'X'); }

class CompaniesApart : public telvar::test::CompanyDbSuite<CompaniesApart> {
protected:
    static void SetUpTestSuite() {
        CompanyDbSuite::SetUpTestSuite();
        if (!db_) return;
        accounts_ = std::make_unique<telvar::test::SharedAccounts>(db().name());
    }
    static void TearDownTestSuite() {
        accounts_.reset();
        CompanyDbSuite::TearDownTestSuite();
    }
    void SetUp() override {
        CompanyDbSuite::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        const auto s = telvar::test::serverInfo();
        Sesion().cuentaServidor = s.user;
        Sesion().claveServidor = s.password;
        limpiar();
        for (const QString& v : victimas()) {
            db().raw().exec("CREATE DATABASE `" + v + "`");
            db().raw().exec("CREATE TABLE `" + v + "`.secreto (x INT PRIMARY KEY)");
            db().raw().exec("INSERT INTO `" + v + "`.secreto VALUES (1)");
        }
        db().raw().exec("CREATE USER 'apart_propio'@'%' IDENTIFIED BY 'c-propio'");
        db().raw().exec("INSERT INTO usuarios (IdUsuario, PassWord, Nombre, Nivel, Puesto) VALUES "
                        "('apart_propio', PASSWORD('c-propio'), 'Propio', 5, 1)");
        admin = telvar::test::openTsrADO(db().name());
        ASSERT_TRUE(admin);
        ASSERT_TRUE(shell::CuentasServidor::DerechosPropios(
            *admin, "apart_propio", "%", db().name(),
            shell::CuentasServidor::PrivilegiosUsuario(shell::CuentasServidor::CasoUsuario::Superior)));
    }
    void TearDown() override {
        if (db_) limpiar();
        CompanyDbSuite::TearDown();
    }
    void limpiar() {
        auto& r = db().raw();
        for (const QString& n : victimas() + QStringList{fuente(), restaurada()}) r.exec("DROP DATABASE IF EXISTS `" + n + "`");
        for (const QStringList& c : r.rows("SELECT User, Host FROM mysql.db WHERE REPLACE(Db, '\\\\', '') = '" + restaurada() +
                                           "' AND User LIKE 'tvobj\\_%'"))
            r.exec("DROP USER IF EXISTS '" + c[0] + "'@'" + c[1] + "'");
        r.exec("DROP USER IF EXISTS 'apart_propio'@'%', 'apart_ajeno'@'%'");
        r.exec("DELETE FROM usuarios WHERE IdUsuario LIKE 'apart%'");
    }
    // A restored company named as a backup may name it, with both wildcards ("..x2%2_"), and the
    // databases its bare name, or the suite's, would reach.
    static QString restaurada() { return db().name() + "x2%2_"; }
    static QString fuente() { return db().name() + "_fuente"; }
    static QStringList victimas() { return {matchedBy(db().name()), db().name() + "x2024"}; }

    // Every way `cuenta` could touch a victim is refused; its own database it reads.
    void nadaFuera(const QString& cuenta, const QString& clave, const QString& propia) {
        RawOdbc c(loginText(cuenta, clave, propia));
        EXPECT_NO_THROW(c.scalar("SELECT COUNT(*) FROM " + QString(propia == db().name() ? "productos" : "t")))
            << cuenta.toStdString();
        for (const QString& v : victimas()) {
            for (const char* s : {"SELECT COUNT(*) FROM `%1`.secreto", "DELETE FROM `%1`.secreto",
                                     "INSERT INTO `%1`.secreto VALUES (2)", "DROP TABLE `%1`.secreto",
                                     "CREATE TABLE `%1`.intruso (a INT)"})
                EXPECT_THROW(c.exec(QString::fromLatin1(s).arg(v)), OdbcError) << cuenta.toStdString() << " @ " << v.toStdString();
            EXPECT_THROW(RawOdbc(loginText(cuenta, clave, v)).scalar("SELECT 1"), OdbcError)
                << cuenta.toStdString() << " signs in to " << v.toStdString();
        }
    }
    void victimasIntactas() {
        for (const QString& v : victimas())
            EXPECT_EQ(db().raw().scalar("SELECT GROUP_CONCAT(x) FROM `" + v + "`.secreto"), "1") << v.toStdString();
        EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_NAME = 'intruso'"), "0");
    }

    inline static std::unique_ptr<telvar::test::SharedAccounts> accounts_;
    std::unique_ptr<dbaccess::TsrADO> admin;
};

TEST_F(CompaniesApart, ACompanyWithAWildcardInItsNameGivesNothingOnTheDatabasesItsPatternMatches) {
    for (const char* a : {"Admin", "Nivel0", "Nivel3"})
        nadaFuera(QString::fromLatin1(a), telvar::test::SharedAccounts::password(QString::fromLatin1(a)), db().name());
    nadaFuera("apart_propio", "c-propio", db().name());
    EXPECT_THROW(RawOdbc(accounts_->login("Invitado")).scalar("SELECT COUNT(*) FROM `" + victimas()[0] + "`.secreto"), OdbcError);
    // The administrator's sign-in repairs a right written with the bare name, whose pattern
    // reached the others: afterwards the account reaches its own company alone.
    const QString bare = "GRANT SELECT, DELETE ON `" + db().name() + "`.* TO 'apart_propio'@'%'";
    db().raw().exec(bare);
    EXPECT_NO_THROW(RawOdbc(loginText("apart_propio", "c-propio", db().name())).scalar("SELECT COUNT(*) FROM `" + victimas()[0] +
                                                                                        "`.secreto"));
    ASSERT_TRUE(shell::CuentasServidor::LecturaCuentasPropias(*admin, db().name()));
    nadaFuera("apart_propio", "c-propio", db().name());
    victimasIntactas();
}

TEST_F(CompaniesApart, ARestoredCompanyNamedWithAWildcardReachesNoOtherDatabase) {
    // The backup's company names a program user and an account of the server that is not the
    // program's (it holds rights on another application's database only).
    auto& r = db().raw();
    r.exec("CREATE USER 'apart_ajeno'@'%' IDENTIFIED BY 'c-ajeno'");
    r.exec("GRANT SELECT ON `" + victimas()[1] + "`.* TO 'apart_ajeno'@'%'");
    r.exec("CREATE DATABASE `" + fuente() + "`");
    r.exec("CREATE TABLE `" + fuente() + "`.t (id INT PRIMARY KEY)");
    r.exec("INSERT INTO `" + fuente() + "`.t VALUES (1)");
    r.exec("CREATE TABLE `" + fuente() + "`.usuarios (IdUsuario VARCHAR(15) PRIMARY KEY, Nivel INT)");
    r.exec("INSERT INTO `" + fuente() + "`.usuarios VALUES ('apart_propio', 5), ('apart_ajeno', 5), ('telvar_admin', 5)");
    // The guest's one routine, which every company carries.
    r.exec("CREATE FUNCTION `" + fuente() + "`.fn_acceso_usuario(pUsuario VARCHAR(15), pClave VARCHAR(255)) "
           "RETURNS VARCHAR(40) RETURN NULL");
    auto origen = telvar::test::openTsrADO(fuente());
    ASSERT_TRUE(origen);
    QTemporaryDir tmp;
    dbaccess::TsrBackUP bk;
    bk.setRutaBackUPs(tmp.path() + "/");
    bk.setNombreBK("apart");
    bk.ED = origen.get();
    bk.dbBackup();
    origen.reset();

    schema::TsrRestore rst;
    rst.ED = admin.get();
    QString nombre = restaurada();
    for (int i = 0; i < 8; ++i) telvar::test::answers().answerButton(0);
    rst.Restore(bk.Carpeta() + "/script.sql", false, nombre, true, true);
    telvar::test::answers().reset();
    ASSERT_TRUE(rst.Restaurado) << rst.Reporte.toStdString();
    ASSERT_EQ(r.scalar("SELECT COUNT(*) FROM `" + restaurada() + "`.t"), "1");

    for (const char* a : {"Admin", "Nivel0", "Nivel3"})
        nadaFuera(QString::fromLatin1(a), telvar::test::SharedAccounts::password(QString::fromLatin1(a)), restaurada());
    nadaFuera("apart_propio", "c-propio", restaurada());
    // The accounts that are not the program's got nothing, and the report says so.
    EXPECT_THROW(RawOdbc(loginText("apart_ajeno", "c-ajeno", restaurada())).scalar("SELECT 1"), OdbcError);
    EXPECT_EQ(r.scalar("SELECT COUNT(*) FROM mysql.db WHERE REPLACE(Db, '\\\\', '') = '" + restaurada() +
                       "' AND User IN ('apart_ajeno', 'telvar_admin')"),
              "0");
    EXPECT_TRUE(rst.Reporte.contains("apart_ajeno")) << rst.Reporte.toStdString();
    victimasIntactas();
}

}  // namespace
