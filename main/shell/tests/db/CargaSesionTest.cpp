// The session loader on a starter company: parameters present, missing, Null and odd, the
// repairs of older databases, the workstation's failure paths, the cash register and the
// workstation chooser.
#include <gtest/gtest.h>

#include "BarraEstado.h"
#include "CargaSesion.h"
#include "CompanyDbSuite.h"
#include "GeneralPRG.h"
#include "ScriptedAnswers.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrParametros.h"
#include "cAplicacion.h"
#include "VbError.h"
#include "frmPuestos.h"

#include <QListWidget>
#include <QTest>

using namespace telvar;
using namespace telvar::shell;
using telvar::test::answers;
using telvar::test::RawOdbc;

namespace {

// Gives each test an open connection, a parameter store and a status bar, and hooks them into the
// shared session that the loader reads and fills. Tests prepare rows through the raw connection
// and let the loader work through its own, so results are checked on what really reached the
// server.
class CargaSesionDb : public telvar::test::CompanyDbSuite<CargaSesionDb> {
protected:
    void SetUp() override {
        CompanyDbSuite::SetUp();
        // Returning from the base SetUp does not stop this one when it skipped or failed, and the
        // statements below need its database.
        if (IsSkipped() || HasFatalFailure()) return;
        // Each test starts from the starter rows and columns as they were made.
        RawOdbc& r = db().raw();
        r.exec("ALTER TABLE parametros ADD COLUMN IF NOT EXISTS Formato varchar(20) DEFAULT ''");
        r.exec("ALTER TABLE usuarios ADD COLUMN IF NOT EXISTS Caja tinyint(3)");
        r.exec("ALTER TABLE empresas ADD COLUMN IF NOT EXISTS Email varchar(100) DEFAULT '' AFTER Fax");
        // The copy is made the first time only, before a test has touched the table; later runs
        // find it there and restore from it. Restoring at the start, not at the end, means a test
        // that stops halfway does not spoil the next.
        r.exec("CREATE TABLE IF NOT EXISTS parametros_inicio AS SELECT Variable, Modulo, Valor, Tipo FROM parametros");
        r.exec("DELETE FROM parametros");
        r.exec("INSERT INTO parametros (Variable, Modulo, Valor, Tipo) SELECT Variable, Modulo, Valor, Tipo FROM parametros_inicio");
        // Brings workstation 1 back if a test deleted it. When the row is still there the insert
        // is ignored, so the update below is what undoes a changed branch or cost centre.
        r.exec("INSERT IGNORE INTO puestos (IdPuesto, Nombre, Sucursal, CentroCostos, Empresa) VALUES (1, 'Puesto Principal', 1, 10, '01')");
        r.exec("UPDATE puestos SET Sucursal = 1, CentroCostos = 10 WHERE IdPuesto = 1");
        r.exec("UPDATE usuarios SET Puesto = 1, GrupoUser = 'SOPORTE', Nivel = 5, Caja = 1");
        ed = std::make_unique<dbaccess::TsrADO>();
        ado::ConnectionPtr cn;
        const auto s = telvar::test::serverInfo();
        ASSERT_TRUE(ed->AbrirCN(cn, dbaccess::MYSQL50, s.host, db().name(), s.user, s.password, QString::number(s.port)));
        app = std::make_unique<appdef::cAplicacion>();
        app->ParametrosAPP()->Add(QStringLiteral("NombreUsuario"), QStringLiteral("TEXTO"));
        // The program parameters the login window registers before the loader runs.
        app->AddParametro(QStringLiteral("Puesto"), QStringLiteral("NUMERO"), QString(), 0);
        app->AddParametro(QStringLiteral("SUCURSAL"), QStringLiteral("NUMERO"), QString(), 0);
        app->AddParametro(QStringLiteral("NombrePuesto"), QStringLiteral("TEXTO"), QString(), QString());
        barra = std::make_unique<BarraEstado>(4);
        GeneralPRG::RegistrarBarraEstado(barra.get());
        // The session outlives each test. The workstation starts at 0 and the regime empty so that
        // the values checked later must come from the load and not from an earlier test.
        SesionPrg& ses = Sesion();
        ses.fmED = ed.get();
        ses.objAplicacion = app.get();
        ses.modoDepuracion = false;
        ses.usuario = QStringLiteral("root");
        ses.anioFiscal = QStringLiteral("2026");
        ses.fechaProg = VbDate::fromQDate(QDate(2026, 3, 10));
        ses.puesto = 0;
        ses.sucursal = 1;
        ses.regimen.clear();
    }
    void TearDown() override {
        // The status bar, connection and parameter store belong to the fixture and are destroyed
        // after this method, while the session and GeneralPRG hold plain pointers to them.
        // Clearing those first leaves nothing dangling between tests.
        GeneralPRG::RegistrarBarraEstado(nullptr);
        Sesion().fmED = nullptr;
        Sesion().objAplicacion = nullptr;
    }
    // Reads through the raw connection, apart from the one the loader uses.
    QString dato(const char* sql) { return db().raw().scalar(QString::fromUtf8(sql)); }
    std::unique_ptr<dbaccess::TsrADO> ed;
    std::unique_ptr<appdef::cAplicacion> app;
    std::unique_ptr<BarraEstado> barra;
};

} // namespace

TEST_F(CargaSesionDb, LaEmpresaInicialCargaLaSesionCompleta) {
    ASSERT_TRUE(CargarParametros());
    const SesionPrg& s = Sesion();
    EXPECT_EQ(s.nivelUsuario, 5);
    EXPECT_EQ(s.nombreUsuario, QStringLiteral("Administrador del sistema"));
    EXPECT_EQ(app->ParametrosAPP()->Item(QStringLiteral("NombreUsuario")).Valor().toText(), s.nombreUsuario);
    EXPECT_EQ(s.mesINI, QStringLiteral("2600"));
    EXPECT_EQ(s.mesInicial, QStringLiteral("2600"));
    EXPECT_EQ(s.puesto, 1);
    EXPECT_EQ(s.nombrePuesto, QStringLiteral("Puesto Principal"));
    EXPECT_EQ(s.sucursal, 1);
    EXPECT_EQ(s.centroCostos, 10);
    EXPECT_EQ(s.empresa, QStringLiteral("01"));
    EXPECT_EQ(s.regimen, QStringLiteral("COMUN"));
    EXPECT_EQ(s.caja, -1);  // group SOPORTE takes no register
    EXPECT_EQ(s.periodo, QStringLiteral("2026"));
    EXPECT_EQ(s.tipoEmpresa, QStringLiteral("COMERCIAL"));
    EXPECT_EQ(s.datosEmpresas.size(), 1);
    ASSERT_TRUE(s.rsDatosEmpresas);
    EXPECT_EQ(s.rsDatosEmpresas->RecordCount(), 1);
    EXPECT_EQ(app->ParametroPrg(QStringLiteral("NombrePuesto")).toText(), QStringLiteral("Puesto Principal"));
    EXPECT_EQ(barra->TextoPanel(1), QStringLiteral("Se han cargado parametros generales satisfactoriamente"));
    // User variables belong to one server connection, so this must be asked through the loader's
    // own connection; dato() would find @TipEmp unset.
    EXPECT_EQ(ed->ObtenerDato(QStringLiteral("SELECT @TipEmp v"), QString(), QString(), QStringLiteral("v")), QStringLiteral("0"));
}

TEST_F(CargaSesionDb, ParametrosConocidosFaltantesNulosYRaros) {
    // Three missing rows with different outcomes: REQUERIR_AP_CT is added with a default,
    // TIPOEMPRESA is asked for and then stored, and SolicitarVendedor is added once.
    db().raw().exec("DELETE FROM parametros WHERE Variable IN ('REQUERIR_AP_CT', 'TIPOEMPRESA', 'SolicitarVendedor')");
    db().raw().exec("UPDATE parametros SET Valor = NULL, Tipo = NULL WHERE Variable = 'TDTQ'");
    db().raw().exec("UPDATE parametros SET Valor = 'CLIENTE' WHERE Variable = 'TIPOSERVIDOR'");
    db().raw().exec("UPDATE parametros SET Valor = 'PRECIO' WHERE Variable = 'CALCULAR_UTILIDAD_SOBRE'");
    db().raw().exec("UPDATE parametros SET Valor = '15/04/2026' WHERE Variable = 'FechaProg'");
    // In the order the rows come back.
    answers().answerMessage(vbOK).textContains(QStringLiteral("El valor << PRECIO >> establecido para el parametro [CALCULAR_UTILIDAD_SOBR]"));
    answers().answerMessage(vbOK).text(QStringLiteral("El Valor << CLIENTE >> para la variable TipoServidor no es conocido"));
    // The second button stands for SIA, which then appears as the type's name, as number 2 and in
    // the new row.
    answers().answerButton(2).title(QStringLiteral("Configurando Parametro General")).text(QStringLiteral("¿Que tipo de empresa es?"));
    ASSERT_TRUE(CargarParametros());
    const SesionPrg& s = Sesion();
    // A Null value takes the default OS, and the Null type becomes TEXTO.
    EXPECT_EQ(s.tdtq, QStringLiteral("OS"));
    // Odd values are not all treated alike: the unknown server type is reported but kept, while
    // PRECIO is reported and replaced by VENTA.
    EXPECT_EQ(s.tipoServidor, QStringLiteral("CLIENTE"));
    EXPECT_EQ(s.calcularUtilidadSobre, QStringLiteral("VENTA"));
    EXPECT_EQ(app->ParametrosAPP()->Item(QStringLiteral("TDTQ")).Tipo(), QStringLiteral("TEXTO"));
    // The stored text is read day first, so 15/04/2026 is 15 April, and it replaces the 10 March
    // set by the fixture.
    EXPECT_EQ(s.fechaProg, VbDate::fromQDate(QDate(2026, 4, 15)));
    EXPECT_EQ(s.tipoEmpresa, QStringLiteral("SIA"));
    EXPECT_EQ(s.numTipoEmpresa, 2);
    // CONCAT_WS leaves Null columns out, so a column the loader failed to fill would shorten the
    // text and break the comparison.
    EXPECT_EQ(dato("SELECT CONCAT_WS('|', Modulo, Valor, Tipo) FROM parametros WHERE Variable = 'TIPOEMPRESA'"), QStringLiteral("1|SIA|Texto"));
    EXPECT_EQ(dato("SELECT CONCAT_WS('|', Modulo, Valor, Tipo) FROM parametros WHERE Variable = 'REQUERIR_AP_CT'"), QStringLiteral("3|0|Logico"));
    EXPECT_EQ(dato("SELECT COUNT(*) FROM parametros WHERE Variable = 'SolicitarVendedor'"), QStringLiteral("1"));
}

TEST_F(CargaSesionDb, TablasSinParametrosYUsuarioInexistente) {
    // With the quotes unescaped, the condition would become true for existing users and the
    // message would not appear. The test expects the whole text to be looked up as one name.
    Sesion().usuario = QStringLiteral("nadie' OR '1'='1");
    answers().answerMessage(vbOK).text(QStringLiteral("El Usuario nadie' OR '1'='1 No Existe en el Sistema"));
    answers().answerMessage(vbOK).text(QStringLiteral("EL usuario no tiene un puesto válido se asumirá 1"));
    EXPECT_FALSE(CargarParametros());
    EXPECT_EQ(Sesion().puesto, 1);  // the workstation still loads (the first one)

    db().raw().exec("DELETE FROM parametros");
    Sesion().usuario = QStringLiteral("root");
    EXPECT_FALSE(CargarParametros());  // no rows: no message of its own
}

TEST_F(CargaSesionDb, ColumnasQueFaltanSeAgregan) {
    db().raw().exec("ALTER TABLE parametros DROP COLUMN Formato");
    db().raw().exec("ALTER TABLE usuarios DROP COLUMN Caja");
    db().raw().exec("ALTER TABLE empresas DROP COLUMN Email");
    ASSERT_TRUE(CargarParametros());
    // Counts one row for each restored column, so 3 means that all were added, each to its own
    // table.
    EXPECT_EQ(dato("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND "
                   "((TABLE_NAME = 'parametros' AND COLUMN_NAME = 'Formato') OR (TABLE_NAME = 'usuarios' AND COLUMN_NAME = 'Caja') "
                   "OR (TABLE_NAME = 'empresas' AND COLUMN_NAME = 'Email'))"),
              QStringLiteral("3"));
    EXPECT_EQ(Sesion().empresa, QStringLiteral("01"));
}

TEST_F(CargaSesionDb, PuestoInexistenteYSucursalQueFalta) {
    // Workstation 9 does not exist; the loader warns, falls back to 1 and the login still
    // succeeds.
    db().raw().exec("UPDATE usuarios SET Puesto = 9 WHERE IdUsuario = 'root'");
    answers().answerMessage(vbOK).text(QStringLiteral("EL usuario no tiene un puesto válido se asumirá 1"));
    ASSERT_TRUE(CargarParametros());
    EXPECT_EQ(Sesion().puesto, 1);

    // A branch and a cost centre that do not exist (the keys checked off for this fixture).
    db().raw().exec("SET FOREIGN_KEY_CHECKS = 0");
    db().raw().exec("UPDATE puestos SET Sucursal = 7, CentroCostos = 99 WHERE IdPuesto = 1");
    int puesto = 1;
    // Branch 4 is neither the missing 7 nor the fallback 1, so finding 1 afterwards proves that
    // CargarPuesto set it.
    Sesion().sucursal = 4;
    answers().answerMessage(vbOK).text(QStringLiteral("Revise Los datos de la Empresa"));
    // A missing branch is a warning and not a refusal: the call still returns true, with branch 1,
    // cost centre 0 and the company name INDEFINIDA.
    EXPECT_TRUE(CargarPuesto(puesto));
    EXPECT_EQ(Sesion().nombreEmpresa, QStringLiteral("INDEFINIDA"));
    EXPECT_EQ(Sesion().sucursal, 1);
    EXPECT_EQ(Sesion().centroCostos, 0);
    EXPECT_EQ(app->ParametroPrg(QStringLiteral("SUCURSAL")).cLng(), 1);

    // No workstation at all refuses the login.
    db().raw().exec("DELETE FROM puestos");
    EXPECT_FALSE(CargarParametros());
    db().raw().exec("SET FOREIGN_KEY_CHECKS = 1");
}

TEST_F(CargaSesionDb, CajaSegunGrupoNivelYPuesto) {
    db().raw().exec("SET FOREIGN_KEY_CHECKS = 0");
    db().raw().exec("DELETE FROM cajas");
    db().raw().exec("SET FOREIGN_KEY_CHECKS = 1");
    db().raw().exec("INSERT INTO cajas (IdCaja, Nombre, Puesto) VALUES (3, 'C3', 1), (7, 'C7', 1)");
    // Caja() is called here without the loader, so the workstation it depends on is set by hand.
    Sesion().puesto = 1;
    Sesion().nombrePuesto = QStringLiteral("Puesto Principal");
    struct Caso {
        const char* grupo;
        const char* caja;
        int nivel;
        int esperada;
    };
    // Registers 3 and 7 exist. A sales group keeps its own 7. A cashier at level 4 with the
    // unknown 9 gets none, while level 5 gets 3 instead, whatever the case of the group's name.
    // BODEGA takes none, even with a valid 7.
    const Caso casos[] = {{"vendedores VENTAS", "7", 4, 7}, {"CAJEROS", "9", 4, -1}, {"Cajeros", "9", 5, 3}, {"BODEGA", "7", 5, -1}};
    for (const Caso& c : casos) {
        // The register comes from the user's row, while the group and level are taken from the
        // session, so each case has to set both places.
        db().raw().exec(QStringLiteral("UPDATE usuarios SET Caja = %1 WHERE IdUsuario = 'root'").arg(QString::fromLatin1(c.caja)));
        Sesion().grupoUsuario = QString::fromLatin1(c.grupo);
        Sesion().nivelUsuario = c.nivel;
        EXPECT_EQ(Caja(), c.esperada) << c.grupo << " " << c.caja;
    }
    // Still the text of the third case: the fourth sets no register and leaves the panel alone.
    EXPECT_EQ(barra->TextoPanel(1), QStringLiteral("Se ha establecido la caja [3] como Caja Activa"));

    // A cashier without a register: the workstation's own number when it is a register.
    db().raw().exec("UPDATE usuarios SET Caja = NULL WHERE IdUsuario = 'root'");
    Sesion().grupoUsuario = QStringLiteral("CAJEROS");
    answers().answerMessage(vbOK).textContains(QStringLiteral("Ademas el puesto << Puesto Principal >> no tiene Cajas asignadas"));
    // Workstation 1 has no register numbered 1 yet, so the answer is -1; once that register is
    // inserted below, the same call returns 1.
    EXPECT_EQ(Caja(), -1);
    db().raw().exec("INSERT INTO cajas (IdCaja, Nombre, Puesto) VALUES (1, 'C1', 1)");
    answers().answerMessage(vbOK).textContains(QStringLiteral("Se asumira la Caja No. 1"));
    EXPECT_EQ(Caja(), 1);
}

TEST_F(CargaSesionDb, ChooserSwitchesTheSessionWorkstationOnlyWhenConfirmed) {
    // Ids that are not consecutive: the list line follows the row order.
    db().raw().exec("DELETE FROM puestos WHERE IdPuesto NOT IN (1, 4)");
    db().raw().exec("INSERT INTO puestos (IdPuesto, Nombre, Sucursal, CentroCostos, Empresa) VALUES (4, 'Bodega Norte', 1, 10, '01')");
    // The chooser opens on the session's workstation, so the session must be loaded before the
    // first window is built.
    ASSERT_TRUE(CargarParametros());
    ASSERT_EQ(Sesion().puesto, 1);
    {
        frmPuestos w;
        ASSERT_EQ(w.ListPuestos->count(), 2);
        EXPECT_EQ(w.ListPuestos->currentRow(), 0);
        EXPECT_EQ(w.oPuestos.Item(QStringLiteral("P4"))->Index, 1);
        // Another workstation and back again asks nothing.
        w.ListPuestos->setCurrentRow(1);
        w.ListPuestos->setCurrentRow(0);
        w.cmdSalir_Click();
        EXPECT_EQ(Sesion().puesto, 1);
    }
    {
        frmPuestos w;
        w.ListPuestos->setCurrentRow(1);
        EXPECT_EQ(w.lblPuesto->text(), QStringLiteral("Bodega Norte"));
        // Answering No leaves the session on 1 although the list shows the other workstation as
        // chosen.
        answers().answerMessage(vbNo).title(QStringLiteral("Cambio de Puesto")).textContains(QStringLiteral("Ha cambiado a Bodega Norte."));
        w.cmdSalir_Click();
        EXPECT_EQ(Sesion().puesto, 1);
    }
    {
        // Chosen, but gone before the switch: the first workstation is taken instead, under its
        // own name, never the chosen one's.
        frmPuestos w;
        w.ListPuestos->setCurrentRow(1);
        // Done after the window has filled its list: the line for 4 can still be chosen, but the
        // reload no longer finds that id.
        db().raw().exec("UPDATE puestos SET IdPuesto = 9 WHERE IdPuesto = 4");
        // Emptied so that the text checked below must come from this switch.
        barra->TextoPanel(2, QString());
        answers().answerMessage(vbYes).title(QStringLiteral("Cambio de Puesto"));
        answers().answerMessage(vbOK).text(QStringLiteral("EL usuario no tiene un puesto válido se asumirá 1"));
        w.cmdSalir_Click();
        // Both questions, the confirmation and then the fallback warning, must have been used up
        // here, so none is left over for the next window.
        EXPECT_ALL_ANSWERED();
        EXPECT_EQ(Sesion().puesto, 1);
        EXPECT_EQ(Sesion().nombrePuesto, QStringLiteral("Puesto Principal"));
        EXPECT_EQ(barra->TextoPanel(2), QStringLiteral("1: Puesto Principal"));
        // Put back before the last window is built, since that one has to switch to 4
        // successfully.
        db().raw().exec("UPDATE puestos SET IdPuesto = 4 WHERE IdPuesto = 9");
    }
    // Enter anywhere in the window presses the exit button.
    frmPuestos w;
    w.ListPuestos->setCurrentRow(1);
    answers().answerMessage(vbYes).title(QStringLiteral("Cambio de Puesto"));
    QTest::keyClick(w.ListPuestos, Qt::Key_Return);
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(Sesion().puesto, 4);
    // A confirmed change has to reach three places: the session, the program parameter and the
    // status bar.
    EXPECT_EQ(app->ParametroPrg(QStringLiteral("Puesto")).cLng(), 4);
    EXPECT_EQ(barra->TextoPanel(2), QStringLiteral("4: Bodega Norte"));
    // A second workstation under the same id is refused by the list.
    auto rs = ed->OpenRS(QStringLiteral("SELECT * FROM puestos WHERE IdPuesto = 4"));
    ASSERT_TRUE(rs);
    TsrPuestos lista;
    // Add takes the current row and the recordset is not moved, so the second call brings the same
    // key P4 again and must throw.
    ASSERT_TRUE(lista.Add(*rs));
    EXPECT_THROW(lista.Add(*rs), VbError);
}
