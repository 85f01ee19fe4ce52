// The special-permission check on a company database: the decision over actions, levels and
// user lists, the check's own rows, a missing table, value-only requests and the supervisor's
// authorisation through the dialog, driven by a replaced opener.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTemporaryDir>

#include "Autorizacion.h"
#include "CompanyDbSuite.h"
#include "GeneralPRGPermisos.h"
#include "InstallationSettings.h"
#include "OpenTsrADO.h"
#include "ScriptedAnswers.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrParametros.h"
#include "dlgAutorizar.h"

using namespace telvar;
using telvar::security::dlgAutorizar;
using telvar::test::answers;

namespace {

// Fixture for the special-permission check: each test sets the session user with como(), makes a
// request with pedir() and reads back what the check changed. The dialog is never shown by its own
// means; the replaced opener records what it was given in visto and then lets firmar act as the
// person in front of it.
class AutorizarDb : public telvar::test::CompanyDbSuite<AutorizarDb> {
protected:
    // Seeds the rows the tests share. Between them they cover a list with a level (90_001), a
    // level alone with a null action (90_003), a forced permission without a list (90_004) and a
    // forced one with a list (90_005). Tests that need other rows add them under codes of their
    // own.
    static void SetUpTestSuite() {
        CompanyDbSuite::SetUpTestSuite();
        // Without a database there is nothing to seed, and db() must not be used.
        if (!db_) return;
        auto& r = db().raw();
        r.exec("INSERT INTO usuarios (IdUsuario, PassWord, Nombre, Nivel) VALUES "
               "('jefe', PASSWORD('clave-jefe'), 'Jefe', 5), ('cajero', PASSWORD('clave-caja'), 'Cajero', 2)");
        r.exec("INSERT INTO permisos_especiales (Codigo, NivelReq, Descripcion, UsuariosPermitidos, Accion) VALUES "
               "('90_001', 5, 'Lista', '{root} {Admin}', 'Solicitar'), "
               "('90_003', 3, NULL, '', NULL), "
               "('90_004', 0, 'Forzada', '', 'ForzarAut'), "
               "('90_005', 5, NULL, '{root}', 'FORZARAUT')");
    }
    void SetUp() override {
        CompanyDbSuite::SetUp();
        // A return in the base SetUp only leaves that function, so a skip or fatal failure there
        // has to be tested here before the database is used.
        if (IsSkipped() || HasFatalFailure()) return;
        ed = telvar::test::openTsrADO(db().name());
        ASSERT_TRUE(ed);
        Sesion() = SesionPrg{};
        // The session holds a plain pointer; the fixture keeps the ownership in ed, which outlives
        // the session reset in TearDown.
        Sesion().fmED = ed.get();
        security::InstalarAutorizacion();
        security::setAbridorAutorizar([this](dlgAutorizar& d) {
            ++abierto;
            visto.usuariosReq = d.UsuariosReq;
            visto.nivel = d.NivelRequerido;
            // Read before firmar runs, so true here means the dialog was opened with the
            // credentials already settled and only values left to ask.
            visto.soloValores = d.LoginSucceeded;
            visto.mensaje = d.MensajeDlg;
            visto.usuario = d.txtUserName()->text();
            if (firmar) firmar(d);
        });
    }
    // The opener captures this fixture, so it must be removed before the fixture is destroyed; the
    // two permission hooks and the session are global and are cleared for the next test as well.
    void TearDown() override {
        security::setAbridorAutorizar({});
        GeneralPRG::InstalarAutorizar({});
        GeneralPRG::InstalarTienePermiso({});
        Sesion() = SesionPrg{};
    }
    void como(const char* usuario, int nivel) {
        Sesion().usuario = QString::fromUtf8(usuario);
        Sesion().nivelUsuario = nivel;
    }
    // GeneralPRG::Autorizar as the program's windows call it.
    bool pedir(const QString& codigo, QString accion = {}, int nivel = 5, const QString& lista = {},
               const QString& origen = QStringLiteral("BD"), TsrParametros* p = nullptr) {
        QString mensaje = QStringLiteral("mensaje del llamador");
        // A marker rather than an empty text, so that a test can tell an untouched output from one
        // the check has written.
        autorizo = QStringLiteral("sin cambio");
        const bool r = GeneralPRG::Autorizar(codigo, QStringLiteral("Prueba"), nivel, lista, accion, mensaje, origen,
                                             autorizo, p);
        // accion is this function's own copy, which the check may rewrite; keeping it lets tests
        // see the action that was finally applied.
        accionFinal = accion;
        return r;
    }
    // A supervisor signing in the dialog.
    static std::function<void(dlgAutorizar&)> firma(const char* usuario, const char* clave) {
        // Captures the two pointers, not the texts, so callers must pass strings that outlive the
        // request, such as literals.
        return [=](dlgAutorizar& d) {
            d.txtUserName()->setText(QString::fromUtf8(usuario));
            d.txtPassword()->setText(QString::fromUtf8(clave));
            d.cmdOK_Click();
            // A refused signature leaves the dialog waiting for another try; cancelling ends the
            // request as a refusal.
            if (!d.LoginSucceeded) d.cmdCancel_Click();
        };
    }

    std::unique_ptr<dbaccess::TsrADO> ed;
    int abierto = 0;
    struct {
        QString usuariosReq, mensaje, usuario;
        int nivel = -1;
        bool soloValores = false;
    } visto;
    // By default nobody signs: a dialog that opens is cancelled, so a request succeeds only if the
    // user passes alone.
    std::function<void(dlgAutorizar&)> firmar = [](dlgAutorizar& d) { d.cmdCancel_Click(); };
    QString autorizo, accionFinal;
};

TEST_F(AutorizarDb, DecidesByLevelListAndActionWithoutADialogWhenTheUserPasses) {
    struct Caso {
        const char* codigo;
        const char* accion;
        const char* usuario;
        int nivel;
        bool pasa;
        bool dialogo;
        const char* accionFinal;
    };
    // In the 90_003 rows the required level is 3: level 3 passes, level 2 does not. After that the
    // action decides: "Ignorar" refuses without a dialog, while an empty or unknown action becomes
    // SOLICITAR and opens it.
    const Caso casos[] = {
        {"90_001", "", "admin", 0, true, false, "SOLICITAR"},      // listed in another case, any level
        {"90_001", "", "jefe", 5, false, true, "SOLICITAR"},       // level does not count with a list
        {"90_003", "", "ana", 3, true, false, "SOLICITAR"},        // equal level passes; null action
        {"90_003", "", "ana", 2, false, true, "SOLICITAR"},
        {"90_003", "Ignorar", "ana", 2, false, false, "Ignorar"},
        {"90_003", "otra", "ana", 2, false, true, "SOLICITAR"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.codigo) + " " + c.accion + " " + c.usuario);
        como(c.usuario, c.nivel);
        abierto = 0;
        EXPECT_EQ(pedir(QString::fromUtf8(c.codigo), QString::fromUtf8(c.accion)), c.pasa);
        EXPECT_EQ(abierto, c.dialogo ? 1 : 0);
        EXPECT_EQ(accionFinal, QString::fromUtf8(c.accionFinal));
        // On a pass without a dialog the authoriser is the session user; a cancelled dialog leaves
        // the output untouched.
        EXPECT_EQ(autorizo, c.pasa ? QString::fromUtf8(c.usuario) : QStringLiteral("sin cambio"));
    }
}

TEST_F(AutorizarDb, TheCallersDenyWinsOverTheRowAndTellsTheUser) {
    como("ana", 2);
    // A denial is told in a message box, where a request would have opened the dialog.
    answers().answerMessage(vbOK).text("Usted no esta autorizado para realizar esta tarea");
    EXPECT_FALSE(pedir("90_003", "Denegar"));
    EXPECT_EQ(abierto, 0);
}

TEST_F(AutorizarDb, DefaultsDecideWhenTheCodeHasNoRowWithBareOrBracedLists) {
    for (const char* lista : {"root", "{root}"}) {
        SCOPED_TRACE(lista);
        como("root", 0);
        abierto = 0;
        EXPECT_TRUE(pedir("99_999", {}, 5, QString::fromUtf8(lista)));
        como("jefe", 5);
        // jefe has the level 5 asked for but is not in the list, so the dialog opens; root passed
        // at level 0 just before, which is why the count is 1.
        EXPECT_FALSE(pedir("99_999", {}, 5, QString::fromUtf8(lista)));
        EXPECT_EQ(abierto, 1);
        // The list reaches the dialog wrapped in one more pair of braces, even if it already had
        // them: "{root}" arrives as "{{root}}".
        EXPECT_EQ(visto.usuariosReq, QStringLiteral("{") + QString::fromUtf8(lista) + QStringLiteral("}"));
    }
    // With no list the caller's level decides: 4 against 4 passes, 4 against 5 does not.
    como("ana", 4);
    EXPECT_TRUE(pedir("99_999", {}, 4));
    EXPECT_FALSE(pedir("99_999", QStringLiteral("IGNORAR"), 5));
}

TEST_F(AutorizarDb, InsertsItsOwnRowsOnceAndCopiesOnlyExistingRows) {
    como("root", 5);
    auto& r = db().raw();
    EXPECT_FALSE(pedir("07_350"));
    r.exec("UPDATE permisos_especiales SET NivelReq = 5 WHERE Codigo = '07_350'");
    // The second request finds the row already there: the query below expects a single row, still
    // with the level 5 set by the UPDATE.
    EXPECT_FALSE(pedir("07_350"));
    EXPECT_EQ(r.rows("SELECT NivelReq, Descripcion, UsuariosPermitidos, Accion, RegistrarEvento FROM permisos_especiales "
                     "WHERE Codigo = '07_350'"),
              (QList<QStringList>{{"5", "Revertir Costeo en Contenedor", "{root} {Admin}", "ForzarAut", "-1"}}));
    // 07_350 is forced even for root: the dialog opened (and was cancelled) both times.
    EXPECT_EQ(abierto, 2);

    // 06_201 has no row to copy from, so the request must not create 01_052.
    EXPECT_FALSE(pedir("06_201", "IGNORAR", 9));
    EXPECT_EQ(r.scalar("SELECT COUNT(*) FROM permisos_especiales WHERE Codigo = '01_052'"), "0");
    r.exec("INSERT INTO permisos_especiales VALUES ('06_202', 2, 'Origen', '{x}', 'Denegar', 0, 0)");
    answers().answerMessage(vbOK).text("Usted no esta autorizado para realizar esta tarea");
    // Asking for 06_202 copies its row to 01_053, with its level, description, list, action and
    // event flag.
    EXPECT_FALSE(pedir("06_202"));
    EXPECT_EQ(r.rows("SELECT NivelReq, Descripcion, UsuariosPermitidos, Accion, RegistrarEvento FROM permisos_especiales "
                     "WHERE Codigo = '01_053'"),
              (QList<QStringList>{{"2", "Origen", "{x}", "Denegar", "0"}}));
}

TEST_F(AutorizarDb, AMissingTableIsToldOnlyForDatabasePermissionsAndDefaultsDecide) {
    QTemporaryDir dir;
    // Points the settings at a scratch file, so the address in the expected message comes from
    // this test and not from the machine.
    qputenv("TELVAR_INSTALL_SETTINGS", dir.filePath(QStringLiteral("instalacion.ini")).toUtf8());
    ASSERT_TRUE(InstallationSettings::write("Soporte", "Email", "ayuda@ejemplo.co"));
    ed->RemNombreTabla(QStringLiteral("permisos_especiales"));
    como("ana", 3);
    answers().answerMessage(vbOK).text("No existen Parametros para Procedimientos Especiales. Para esta tarea se Requiere "
                                       "Nivel 3\r\nConsulte a ayuda@ejemplo.co");
    EXPECT_TRUE(pedir("90_003", {}, 3));
    // With origin PRG the missing table is not mentioned, so no second message is scripted; level
    // 3 against the caller's 4 is refused silently by IGNORAR.
    EXPECT_FALSE(pedir("90_003", QStringLiteral("IGNORAR"), 4, {}, QStringLiteral("PRG")));
    EXPECT_EQ(abierto, 0);
    qunsetenv("TELVAR_INSTALL_SETTINGS");
}

TEST_F(AutorizarDb, ValuesAloneAreAskedWithoutCredentialsAndKeptOnAccept) {
    como("ana", 5);
    TsrParametros p;
    p.Add(QStringLiteral("Motivo"), QStringLiteral("TEXTO"));
    p.Add(QStringLiteral("Monto"), QStringLiteral("NUMERO"));
    firmar = [](dlgAutorizar& d) {
        d.TxtValor(0)->setFocus();
        d.TxtValor(0)->setText(QStringLiteral("cliente fiel"));
        d.TxtValor(1)->setFocus();
        d.TxtValor(1)->setText(QStringLiteral("1500"));
        d.cmdOK_Click();
    };
    // ana's level 5 passes the required 3, yet the dialog opens because there are values to fill
    // in.
    EXPECT_TRUE(pedir("90_003", {}, 5, {}, QStringLiteral("BD"), &p));
    EXPECT_TRUE(visto.soloValores);
    EXPECT_EQ(autorizo, QStringLiteral("ana"));
    EXPECT_EQ(accionFinal, QStringLiteral("SOLICITAR"));
    // Item counts from 1 and TxtValor from 0, so Item(1) holds what was typed in TxtValor(0).
    EXPECT_EQ(p.Item(1).Valor().toText(), QStringLiteral("cliente fiel"));
    EXPECT_EQ(p.Item(2).Valor().cDbl(), 1500.0);
    EXPECT_FALSE(p.EnEdicion());

    firmar = [](dlgAutorizar& d) { d.cmdCancel_Click(); };
    // Cancelling the values refuses the request, although the user has the level.
    EXPECT_FALSE(pedir("90_003", {}, 5, {}, QStringLiteral("BD"), &p));
}

TEST_F(AutorizarDb, AForcedPermissionIsSignedBySomeoneWhoPassesTheDialogsOwnTest) {
    como("cajero", 2);
    // Level test (90_004 needs level 0, but the dialog asks the row's level).
    firmar = firma("jefe", "clave-jefe");
    EXPECT_TRUE(pedir("90_004"));
    EXPECT_EQ(visto.usuario, QStringLiteral("cajero"));
    EXPECT_EQ(visto.mensaje, QStringLiteral("Solicitando Autorizacion para: Forzada"));
    // The authoriser is the supervisor who signed, not the session user.
    EXPECT_EQ(autorizo, QStringLiteral("jefe"));

    struct Caso {
        const char* codigo;
        const char* usuario;
        const char* clave;
        const char* mensaje;
    };
    // In order: a wrong password; an unknown user; a code without a row, where cajero's level 2 is
    // below the caller's 3; and a listed permission, where jefe's level 5 does not help because
    // only root is listed.
    const Caso refusals[] = {
        {"90_004", "jefe", "mala", "La contraseña no es válida. Vuelva a intentarlo"},
        {"90_004", "nadie", "x", "nadie: No es un usuario Administrador"},
        {"99_998", "cajero", "clave-caja", "No Tiene privilegios suficiente para realizar este proceso"},
        {"90_005", "jefe", "clave-jefe", "Usted no es un usuario Autorizado"},
    };
    for (const Caso& c : refusals) {
        SCOPED_TRACE(c.mensaje);
        firmar = firma(c.usuario, c.clave);
        answers().answerMessage(vbOK).text(QString::fromUtf8(c.mensaje));
        EXPECT_FALSE(pedir(QString::fromUtf8(c.codigo), {}, 3));
        EXPECT_EQ(accionFinal, QStringLiteral("SOLICITAR"));
        EXPECT_EQ(autorizo, QStringLiteral("sin cambio"));
    }
    // A row without a description shows the administrators' text, not the caller's.
    EXPECT_TRUE(visto.mensaje.startsWith(QStringLiteral("Esta opción solo está disponible")));
    // Typed with blanks and in another case, a listed supervisor passes.
    db().raw().exec("INSERT INTO usuarios (IdUsuario, PassWord, Nivel) VALUES ('RootX', PASSWORD(''), 0)");
    // RootX has level 0 and the row asks for 5, so only the list can let this supervisor through.
    db().raw().exec("UPDATE permisos_especiales SET UsuariosPermitidos = '{RootX}' WHERE Codigo = '90_005'");
    firmar = firma("  rootx ", "");
    EXPECT_TRUE(pedir("90_005"));
    // The name is reported as typed, blanks and case included, not as stored in usuarios.
    EXPECT_EQ(autorizo, QStringLiteral("  rootx "));
}

TEST_F(AutorizarDb, TheSilentCheckNeverAsksAndSaysWhetherAskingIsWorthIt) {
    // Returns the verdict together with the action left by the check: false with SOLICITAR means a
    // dialog could still grant it, false with IGNORAR or DENEGAR means it could not.
    auto silencio = [](const char* codigo, QString accion, TsrParametros* p = nullptr) {
        int nivel = 5;
        QString lista, origen = QStringLiteral("BD"), autorizo;
        const bool r = GeneralPRG::TienePermiso(QString::fromUtf8(codigo), nivel, lista, accion, origen, autorizo, p);
        return std::make_pair(r, accion);
    };
    como("ana", 5);
    EXPECT_EQ(silencio("90_003", {}), std::make_pair(true, QStringLiteral("SOLICITAR")));
    EXPECT_EQ(silencio("90_004", {}), std::make_pair(false, QStringLiteral("SOLICITAR")));
    TsrParametros p;
    p.Add(QStringLiteral("Valor"), QStringLiteral("TEXTO"));
    // ana passes by level, but the value still has to be asked, so the silent check answers false.
    EXPECT_EQ(silencio("90_003", {}, &p), std::make_pair(false, QStringLiteral("SOLICITAR")));
    como("ana", 1);
    EXPECT_EQ(silencio("90_003", QStringLiteral("IGNORAR")), std::make_pair(false, QStringLiteral("IGNORAR")));
    EXPECT_EQ(silencio("90_003", QStringLiteral("DENEGAR")), std::make_pair(false, QStringLiteral("DENEGAR")));
    EXPECT_EQ(silencio("90_003", {}), std::make_pair(false, QStringLiteral("SOLICITAR")));
    EXPECT_EQ(abierto, 0);
}

}  // namespace
