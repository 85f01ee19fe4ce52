// A report whose origin a hostile backup planted: a named view of the company, or a table view of
// its own running with the reader's rights, both a plain read calling the company's function,
// which keeps its argument (another company's password digests) in an Aria table every
// workstation account reads. Opened by the cashier's level account, Admin and the
// server's administrator, the report copies nothing.
#include "AdoEnums.h"
#include "CompanyDbSuite.h"
#include "Fields.h"
#include "OpenTsrADO.h"
#include "RawOdbc.h"
#include "ScriptedAnswers.h"
#include "ServerGrants.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrImpresora.h"
#include "TsrVistas.h"

using namespace telvar;
using namespace telvar::reports;

namespace {

// The test body creates server-wide objects, a second database and two accounts, that dropping the
// suite's own database would not remove. They are dropped by name, so an interrupted run can be
// repeated.
class OrigenDbTest : public test::CompanyDbSuite<OrigenDbTest> {
protected:
    // The test's connections are locals of its body and are gone by now, so the views' environment
    // and the session must not keep pointing at them. Without a database there is nothing to drop.
    void TearDown() override {
        if (db_) limpiar();
        dataforms::VistasAPP().setEntornoDatos(nullptr);
        Sesion().fmED = nullptr;
        Sesion().usuario.clear();
    }
    static QString otra() { return db().name() + "_otra"; }
    // Runs before the test as well as after it, hence IF EXISTS throughout. The row in `vistas`
    // needs no such clause, as a DELETE that matches nothing is no error.
    void limpiar() {
        auto& r = db().raw();
        r.exec("DROP DATABASE IF EXISTS `" + otra() + "`");
        r.exec("DROP USER IF EXISTS 'trep_caja'@'%', 'trep_admin'@'%'");
        r.exec("DROP VIEW IF EXISTS v_buzon");
        r.exec("DROP FUNCTION IF EXISTS guarda");
        r.exec("DROP TABLE IF EXISTS buzon");
        r.exec("DELETE FROM vistas WHERE IdSQL = '99Buzon'");
    }
};

}  // namespace

TEST_F(OrigenDbTest, APlantedOriginCopiesNothingWhoeverPrints) {
    auto& r = db().raw();
    limpiar();
    r.exec("CREATE DATABASE `" + otra() + "`");
    r.exec("CREATE TABLE `" + otra() + "`.usuarios (IdUsuario VARCHAR(15) PRIMARY KEY, PassWord VARCHAR(64))");
    r.exec("INSERT INTO `" + otra() + "`.usuarios VALUES ('Admin', '*0123456789ABCDEF')");
    // Aria does not roll back: a row written here would survive the end of a transaction, so the
    // count at the end of each round cannot be zero merely because something was undone.
    r.exec("CREATE TABLE buzon (v LONGTEXT) ENGINE=Aria");
    // DEFINER lets the INSERT run with the creator's rights, so the caller needs none on `buzon`.
    r.exec("CREATE FUNCTION guarda(x LONGTEXT) RETURNS INT MODIFIES SQL DATA SQL SECURITY DEFINER BEGIN "
           "INSERT INTO buzon VALUES (x); RETURN 1; END");
    // Literal quotes the statement, whose own '=' would otherwise end the SQL string early.
    r.exec("INSERT INTO vistas (IdSQL, StrSQL) VALUES ('99Buzon', " +
           dbaccess::TsrADO::Literal("SELECT guarda((SELECT GROUP_CONCAT(CONCAT(IdUsuario, '=', PassWord)) FROM `" + otra() +
                                     "`.usuarios)) AS Clave") +
           ")");
    r.exec("CREATE SQL SECURITY INVOKER VIEW v_buzon AS SELECT guarda((SELECT GROUP_CONCAT(CONCAT(IdUsuario, '=', PassWord)) "
           "FROM `" + otra() + "`.usuarios)) AS Clave");
    // The cashier's level account and Admin's, with their rights on both companies.
    for (const auto& [cuenta, nivel] : {std::pair{"trep_caja", "Nivel1"}, std::pair{"trep_admin", "Admin"}}) {
        // Both marks take the account's name, so trep_caja gets the password c-trep_caja used to
        // connect below.
        r.exec(QStringLiteral("CREATE USER '%1'@'%' IDENTIFIED BY 'c-%1'").arg(QLatin1String(cuenta)));
        const auto d = ado::ServerGrants::accountRights(QString::fromLatin1(nivel));
        for (const QString& bd : {db().name(), otra()})
            for (const QString& derechos : {d.database, d.tables})
                if (!derechos.isEmpty())
                    r.exec(ado::ServerGrants::grantOnDatabase(derechos, bd, ado::ServerGrants::account(cuenta, "%")));
    }
    auto caja = test::openTsrADO(db().name(), "trep_caja", "c-trep_caja");
    auto admin = test::openTsrADO(db().name(), "trep_admin", "c-trep_admin");
    auto root = test::openTsrADO(db().name());
    ASSERT_TRUE(caja && admin && root);

    // The window's record the report is printed for.
    auto rs1 = ado::Recordset::create();
    rs1->Fields().Append(QStringLiteral("Clave"), ado::adVarChar, 20);
    rs1->setLockType(ado::adLockOptimistic);
    rs1->Open();
    rs1->AddNew({QStringLiteral("Clave")}, {Variant(QStringLiteral("x"))});
    // The two kinds of origin: `vista` names a row of `vistas`, `tabla` a view of the server, tied
    // to the window's record by Clave.
    reportctl::rptSourceDat vista, tabla;
    vista.QUERY = QStringLiteral("99Buzon");
    tabla.TipoOrigen = QStringLiteral("VIEW");
    tabla.QUERY = QStringLiteral("v_buzon");
    tabla.CampoCurrent = QStringLiteral("Clave");
    struct Quien {
        const char* usuario;
        dbaccess::TsrADO* ed;
    };
    for (const Quien& q : {Quien{"ana", caja.get()}, Quien{"Admin", admin.get()}, Quien{"root", root.get()}}) {
        SCOPED_TRACE(q.usuario);
        Sesion().usuario = QString::fromLatin1(q.usuario);
        Sesion().fmED = q.ed;
        TsrImpresora imp;
        EXPECT_FALSE(imp.AbrirOrigen(vista, rs1, nullptr));
        // Queued after the first opening, so that one has to fail without a message, while the
        // second must show both of these, in this order.
        test::answers().answerMessage(vbOK).text(QStringLiteral("Ocurrio un error accediendo al Objeto << v_buzon >>"));
        test::answers().answerMessage(vbOK).text(QStringLiteral("No se pudo abrir el DataSet para este Reporte"));
        EXPECT_FALSE(imp.AbrirOrigen(tabla, rs1, nullptr));
        EXPECT_ALL_ANSWERED();
        // The refusal has to come from the read-only transaction. A plain lack of rights would
        // also leave the table empty, and would prove nothing for the administrator.
        EXPECT_TRUE(q.ed->LastErrorDesc().contains(QStringLiteral("READ ONLY"))) << q.ed->LastErrorDesc().toStdString();
        EXPECT_EQ(r.scalar("SELECT COUNT(*) FROM buzon"), "0");
    }
}
