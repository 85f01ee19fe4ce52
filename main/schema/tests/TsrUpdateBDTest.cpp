// The schema-version checks of the sign-in on a starter company: the gates, the component
// versions with the forced-version question, and the numbered update steps.
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <tuple>

#include "CompanyDbSuite.h"
#include "OpenTsrADO.h"
#include "RawOdbc.h"
#include "ScriptedAnswers.h"
#include "Recordset.h"
#include "TsrADO.h"
#include "TsrUpdateBD.h"
#include "VisorTexto.h"

using namespace telvar;
using telvar::schema::TsrUpdateBD;
using telvar::test::answers;

namespace {

// Fixture for a sign-in against a real company database. Most tests work the same way: take away
// what a numbered step adds, delete its row from check_update so the step counts as pending, run
// CheckUpdate on a fresh TsrUpdateBD, then read the result back. The raw connection prepares and
// inspects; the work under test goes through ed. The database outlives a single test, so a test
// that renames or removes something the next ones need puts it back.
class UpdateBD : public telvar::test::CompanyDbSuite<UpdateBD> {
protected:
    // Runs before each test and builds the state they start from: an open TsrADO, a level 5
    // session for "ana" whose program is at 3.5.5, and a database at 3.5.5 with its early steps
    // recorded. A test then changes only what it is about.
    void SetUp() override {
        CompanyDbSuite::SetUp();
        // ASSERT and GTEST_SKIP return only from the function they stand in, so a base SetUp that
        // gave up still comes back here. Without this line the code below would use a database
        // that may not have been made.
        if (IsSkipped() || HasFatalFailure()) return;
        ed = telvar::test::openTsrADO(db().name());
        ASSERT_TRUE(ed);
        sesion.usuario = "ana";
        sesion.nivel = 5;
        sesion.soporte = "soporte@ejemplo.co";
        // Each record holds version, forced flag and comment, separated by the sign U+00AC written
        // as its two UTF-8 bytes. EJECUTABLE is forced (-1) with the comment "Provisional"; the
        // other two are not forced (0) and have an empty comment. The space after \xAC is needed:
        // a hex escape takes in any hex digits that follow it.
        sesion.versiones = {{"EJECUTABLE", "3.5.5 \xC2\xAC -1 \xC2\xAC Provisional"},
                            {"BASEDATOS", "3.5.5 \xC2\xAC 0 \xC2\xAC"},
                            {"FORMULARIOS", "3.5.5 \xC2\xAC 0 \xC2\xAC"}};
        // Ending the program is replaced by a counter, so the test process goes on and the tests
        // can tell whether, and how many times, the code asked to end.
        sesion.terminarPrograma = [this] { ++terminado; };
        sesion.anioFiscal = "2026";
        sesion.carpetaPrograma = carpeta.path();
        // Lies inside the temporary folder but isn't created here; the test that accepts an
        // upgrade looks below it for the copy of the database.
        sesion.carpetaRespaldos = carpeta.filePath("respaldos");
        // The handler captures this fixture, so it must be taken out again before the fixture is
        // destroyed; TearDown does that.
        dbaccess::VisorTexto::Instalar([this](const QString& t) { textos << t; });
        // Each test starts from the starter company's records.
        auto& raw = db().raw();
        // The definition comes from the class under test, so the table has the layout the program
        // itself would give it. IF NOT EXISTS is put in because the table is normally there from
        // an earlier test, and a plain CREATE would fail.
        raw.exec(TsrUpdateBD::StrObjDef("check_update").replace("CREATE TABLE", "CREATE TABLE IF NOT EXISTS"));
        // Steps 1 to 11 are recorded except 3, which comes up for a company of type 2. REPLACE
        // also overwrites rows an earlier test left, which sets the user back to 'root'; that is
        // why reading "ana" later proves that the step ran in the current test. Steps above 11 are
        // left as they are.
        raw.exec("REPLACE INTO check_update (ID, Descripcion, Usuario) VALUES (1, 'a', 'root'), (2, 'b', 'root'), "
                 "(4, 'c', 'root'), (5, 'd', 'root'), (6, 'e', 'root'), (7, 'f', 'root'), (8, 'g', 'root'), (9, 'h', 'root'), (10, 'i', 'root'), "
                 "(11, 'j', 'root')");
        raw.exec("UPDATE controlversion SET Version = '3.5.5'");
        // ed was opened before the statements above, and they ran on the other connection, so its
        // list of tables is read again. Tests that create, drop or alter tables through raw repeat
        // this call for the same reason.
        ed->CargarListaTablas();
    }
    // Removes the handler that points into this fixture, so that no later text is sent to an
    // object that is gone.
    void TearDown() override { dbaccess::VisorTexto::Instalar(nullptr); }
    // Makes a new updater for each simulated sign-in, so nothing an earlier run remembered, such
    // as the answer "Solo Probar", carries over. Tests change sesion first and call this
    // afterwards. The updater gets a plain pointer to the connection, which the fixture keeps
    // owning.
    TsrUpdateBD nuevo() { return TsrUpdateBD(ed.get(), sesion); }
    // Writes a step's script to the SCRIPTS folder of the program folder: a CONFIG section that
    // names the script and asks for a transaction, then a SCRIPT section with the SQL, each closed
    // by [FINSECCION]. Truncate lets a test write the same id again with another body. The ASSERT
    // leaves only this helper, not the test that called it.
    void guardarScript(const QString& id, const QString& cuerpo) {
        QDir(carpeta.path()).mkpath("SCRIPTS");
        QFile f(carpeta.filePath("SCRIPTS/" + id + ".sql"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(("[CONFIG]\nIdScript = " + id + "\nModoExecute = Transaccion\nParametros = ANOFISCAL | {\n"
                 "[FINSECCION]\n[SCRIPT]\n" + cuerpo + "\n[FINSECCION]\n").toUtf8());
    }
    // Reads the stored version of one kind through the raw connection, so the check doesn't rest
    // on the code under test.
    QString version(const char* tipo) {
        return db().raw().scalar(QStringLiteral("SELECT Version FROM controlversion WHERE Tipo = '%1'").arg(QLatin1String(tipo)));
    }

    QTemporaryDir carpeta;
    // The connection the updater works on, separate from db().raw(). Session settings made on raw,
    // such as FOREIGN_KEY_CHECKS or a user variable, therefore don't reach it.
    std::unique_ptr<dbaccess::TsrADO> ed;
    TsrUpdateBD::Sesion sesion;
    // Adds up over a whole test and isn't reset between sign-ins, so the expected numbers are
    // running totals: 1 after the first refusal, 2 after the second.
    int terminado = 0;
    QStringList textos;  // what the text window showed
};

// Checks the order of versions. As text "3.10.0" would come before "3.9.0", since '1' is below
// '9'; by numbers 10 is above 9. A missing component counts as zero ("3.5" equals "3.5.0"), outer
// spaces don't count, and with equal numbers a letter behind them decides ("3.5.4b" is above
// "3.5.4a").
TEST(CompararNumeros, VersionsCompareByTheirNumericComponents) {
    struct Caso {
        const char* a;
        const char* b;
        int signo;
    } casos[] = {{"3.10.0", "3.9.0", 1}, {"3.5.3", "3.5.4", -1}, {"3.5.5", "3.5.5", 0}, {"3.5", "3.5.0", 0},
                 {" 3.5.4 ", "3.5.4", 0}, {"10.0", "9.9.9", 1}, {"3.5.4b", "3.5.4a", 1}};
    for (const Caso& c : casos) {
        const int r = TsrUpdateBD::CompararNumeros(c.a, c.b);
        // Reduces the result to -1, 0 or 1, because only its sign is promised, not its size.
        EXPECT_EQ((r > 0) - (r < 0), c.signo) << c.a << " vs " << c.b;
    }
}

// Walks through the checks of the sign-in on a database that is up to date. No answer is scripted,
// because none of the checks has anything to ask or to report here.
TEST_F(UpdateBD, AStarterCompanyPassesEveryCheckSilently) {
    TsrUpdateBD u = nuevo();
    EXPECT_TRUE(u.CrearTablasVistas("", ""));
    EXPECT_TRUE(u.ExisteCheck());
    EXPECT_TRUE(u.RevisarVersion30());
    EXPECT_TRUE(u.RevisarVersion32());
    EXPECT_TRUE(u.CompararVersiones());
    // Stays false, because it becomes true only through the "Solo Probar" answer to the
    // forced-version question, and equal versions don't raise that question.
    EXPECT_FALSE(u.SoloProbar());
    EXPECT_TRUE(u.CheckUpdate(false));
    EXPECT_EQ(terminado, 0);
    // The name is found whatever its case and comes out in lower case. The 29 characters compared
    // run up to and including the opening parenthesis.
    EXPECT_EQ(TsrUpdateBD::StrObjDef("CHECK_UPDATE").left(29), "CREATE TABLE `check_update` (");
    // A table the function holds no definition for gives an empty string, even though menu is a
    // table of the company.
    EXPECT_TRUE(TsrUpdateBD::StrObjDef("menu").isEmpty());
}

// Covers both gates for old databases: the 3.2 gate, which looks at the recorded steps, and the
// 3.0 gate, which misses controlversion. Three refusals follow one another, and terminado counts
// them up to 3.
TEST_F(UpdateBD, OldDatabasesAreRefusedAndEndTheProgram) {
    auto& raw = db().raw();
    // Leaves only the records 1, 2 and 4 of the early steps, which the gate takes for a 3.2
    // upgrade that was never completed.
    raw.exec("DELETE FROM check_update WHERE ID >= 5");
    answers().answerMessage(vbOK).title("Versión muy antigua").textContains("Una version 3.2 incompleta");
    EXPECT_FALSE(nuevo().RevisarVersion32());
    EXPECT_EQ(terminado, 1);

    // Without check_update the table is made empty, and the 3.2 gate still refuses.
    raw.exec("DROP TABLE check_update");
    TsrUpdateBD u = nuevo();
    // The table was dropped through the other connection. Until the list is read again ed would
    // still count check_update as present, and the next call would have no reason to create it.
    ed->CargarListaTablas();
    EXPECT_TRUE(u.CrearTablasVistas("", ""));
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM check_update"), "0");
    answers().answerMessage(vbOK).textContains("Una version 3.2 incompleta");
    EXPECT_FALSE(u.RevisarVersion32());

    // Renamed and not dropped, so its rows survive and the last line of the test can bring the
    // table back for the tests that follow.
    raw.exec("RENAME TABLE controlversion TO controlversion_vieja");
    TsrUpdateBD v = nuevo();
    ed->CargarListaTablas();
    answers().answerMessage(vbOK).title("Versión muy antigua").textContains("Anterior a la 3.0");
    EXPECT_FALSE(v.RevisarVersion30());
    EXPECT_EQ(terminado, 3);
    raw.exec("RENAME TABLE controlversion_vieja TO controlversion");
}

// Goes through the answers to a version difference in one test. Each block sets the stored version
// it needs, and the rows are put right in between so that a kind already dealt with doesn't raise
// a second question in the next block.
TEST_F(UpdateBD, ComponentVersionsAgainstTheProgram) {
    auto& raw = db().raw();
    // Forced and newer in the program: "Solo Probar" leaves the row as it is.
    raw.exec("UPDATE controlversion SET Version = '3.5.4' WHERE Tipo = 'EJECUTABLE'");
    // Buttons are chosen by position: 0 is "Solo Probar", 1 "Actualizar" and 2 "Cancelar". The
    // word "Provisional" in the text is the comment field of the session's EJECUTABLE record.
    answers().answerButton(0).title("Actualizar EJECUTABLE").textContains("Provisional");
    // Kept in a variable, unlike the later runs, because the answer is remembered in this object
    // and SoloProbar must be asked of the same one.
    TsrUpdateBD u = nuevo();
    EXPECT_TRUE(u.CompararVersiones());
    EXPECT_TRUE(u.SoloProbar());
    EXPECT_EQ(version("EJECUTABLE"), "3.5.4");
    // "Actualizar" writes the program's version; "Cancelar" ends the program.
    answers().answerButton(1).title("Actualizar EJECUTABLE");
    EXPECT_TRUE(nuevo().CompararVersiones());
    EXPECT_EQ(version("EJECUTABLE"), "3.5.5");
    // The forced flag of the program's record is written together with the version, not just the
    // version itself.
    EXPECT_EQ(raw.scalar("SELECT ForzarAct FROM controlversion WHERE Tipo = 'EJECUTABLE'"), "-1");
    raw.exec("UPDATE controlversion SET Version = '3.5.4' WHERE Tipo = 'EJECUTABLE'");
    answers().answerButton(2).title("Actualizar EJECUTABLE");
    EXPECT_FALSE(nuevo().CompararVersiones());
    EXPECT_EQ(terminado, 1);
    // Brings the forced kind level again; otherwise its question would come up in each of the runs
    // below, where no answer for it is scripted.
    raw.exec("UPDATE controlversion SET Version = '3.5.5' WHERE Tipo = 'EJECUTABLE'");

    // Not forced: a lower database is brought up silently; a higher one only warns.
    raw.exec("UPDATE controlversion SET Version = '3.5.4' WHERE Tipo = 'BASEDATOS'");
    raw.exec("UPDATE controlversion SET Version = '3.9.0' WHERE Tipo = 'FORMULARIOS'");
    // Here the database is ahead of the program (3.9.0 against 3.5.5). The user is told and may go
    // on, and the stored version isn't lowered to the program's.
    answers().answerMessage(vbOK).title("Actualización Pendiente").textContains("<< FORMULARIOS >> anterior puede continuar");
    EXPECT_TRUE(nuevo().CompararVersiones());
    EXPECT_EQ(version("BASEDATOS"), "3.5.5");
    EXPECT_EQ(version("FORMULARIOS"), "3.9.0");

    // A higher database compares by numbers, not text: 3.10.0 is above 3.5.5.
    raw.exec("UPDATE controlversion SET Version = '3.10.0' WHERE Tipo = 'FORMULARIOS'");
    answers().answerMessage(vbOK).title("Actualización Pendiente").textContains("<< FORMULARIOS >> anterior");
    EXPECT_TRUE(nuevo().CompararVersiones());
    raw.exec("UPDATE controlversion SET Version = '3.5.5' WHERE Tipo = 'FORMULARIOS'");

    // Below 3.5.4: declining ends the program and changes nothing.
    raw.exec("UPDATE controlversion SET Version = '3.5.3' WHERE Tipo = 'BASEDATOS'");
    // The session's support address has to appear in the question, so whoever declines knows where
    // to turn. 3.5.3 lies below 3.5.4, which is why this question appears, while 3.5.4 a few
    // blocks above was raised without one.
    answers().answerMessage(vbNo).title("ADVERTENCIA!!!").textContains("soporte@ejemplo.co");
    EXPECT_FALSE(nuevo().CompararVersiones());
    EXPECT_EQ(terminado, 2);
    EXPECT_EQ(version("BASEDATOS"), "3.5.3");

    // Accepting copies the database first, upgrades it, and every kind takes the new version.
    answers().answerMessage(vbYes).title("ADVERTENCIA!!!");
    EXPECT_TRUE(nuevo().CompararVersiones()) << textos.join("\n---\n").toStdString();
    // Still 2 from the cancelled question and the declined upgrade: a successful upgrade lets the
    // program go on.
    EXPECT_EQ(terminado, 2);
    // DISTINCT folds equal versions into one, so the single value "3.5.5" means that no kind was
    // left behind.
    EXPECT_EQ(raw.scalar("SELECT GROUP_CONCAT(DISTINCT Version) FROM controlversion"), "3.5.5");
    // Lists the copies made during the whole test. Exactly one folder shows that the accepted
    // upgrade made a copy and that the declined one and the silent updates before it made none.
    const QStringList copias = QDir(sesion.carpetaRespaldos).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Must be an ASSERT, because the next line takes the first entry of the list.
    ASSERT_EQ(copias.size(), 1);
    EXPECT_TRUE(QFile::exists(sesion.carpetaRespaldos + "/" + copias[0] + "/script.sql"));
}

// Simulates an earlier upgrade that stopped halfway: menup is missing while menu and privilegios
// are there, and FORMULARIOS is behind the program. Button 0 of the error box chooses the way
// back, which renames controlversion, menu and privilegios.
TEST_F(UpdateBD, RevertingAFailedEarlierUpgradeSetsTheTablesAside) {
    auto& raw = db().raw();
    // A session setting of the raw connection, switched off while tables are renamed and on again
    // at the end; ed's connection keeps its own value.
    raw.exec("SET FOREIGN_KEY_CHECKS = 0");
    raw.exec("RENAME TABLE menup TO menup_fuera");
    ed->CargarListaTablas();
    raw.exec("UPDATE controlversion SET Version = '3.5.4' WHERE Tipo = 'FORMULARIOS'");
    answers().answerButton(0).title("Error TelvarUpdate");
    answers().answerMessage(vbOK).textContains("El programa finalizará");
    // The kind is given in mixed case although the stored rows and the session's keys are in
    // capitals, so the check also covers that difference.
    QString tipo = "Formularios", aviso;
    // The check itself answers true: the program has already been ended.
    EXPECT_TRUE(nuevo().CompararVersion(tipo, aviso));
    EXPECT_EQ(terminado, 1);
    // Nothing is dropped: the tables wait under a dated name.
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() AND "
                         "(TABLE_NAME LIKE 'controlversion\\_respaldo\\_%' OR TABLE_NAME LIKE 'menu\\_respaldo\\_%' OR "
                         "TABLE_NAME LIKE 'privilegios\\_respaldo\\_%')"),
              "3");
    // Undoes the renaming for the tests that follow: the part from "_respaldo_" on is cut off, so
    // a name such as menu_respaldo_ with a date becomes menu again. The backslash in the LIKE
    // pattern makes each underscore literal; unescaped it would match any character.
    for (const QStringList& t : raw.rows("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
                                         "AND TABLE_NAME LIKE '%\\_respaldo\\_%'"))
        raw.exec("RENAME TABLE `" + t[0] + "` TO `" + t[0].left(t[0].indexOf("_respaldo_")) + "`");
    raw.exec("RENAME TABLE menup_fuera TO menup");
    raw.exec("SET FOREIGN_KEY_CHECKS = 1");
    // The tables came back through the raw connection, so ed's list is read once more.
    ed->CargarListaTablas();
}

// Checks the two ways rows reach controlversion: written from the session's records by
// ActualizarControlVersion, and from a separated string by StringToRs.
TEST_F(UpdateBD, TheVersionWriterFillsOneRowPerKind) {
    auto& raw = db().raw();
    // A fourth kind that the fixture doesn't have, to show that the rows follow the session's
    // records and not a fixed set of three.
    sesion.versiones["REPORTES"] = "3.5.5 \xC2\xAC 0 \xC2\xAC";
    // With the table empty, each row found afterwards must have been inserted and not merely
    // updated.
    raw.exec("DELETE FROM controlversion");
    nuevo().ActualizarControlVersion();
    // FIELD sorts the rows in the order of the names given, so the expected list can follow the
    // order of the session and not the alphabet.
    EXPECT_EQ(raw.rows("SELECT Tipo, Version, ForzarAct, Comentario FROM controlversion ORDER BY FIELD(Tipo, 'EJECUTABLE', "
                       "'BASEDATOS', 'FORMULARIOS', 'REPORTES')"),
              (QList<QStringList>{{"EJECUTABLE", "3.5.5", "-1", "Provisional"},
                                  {"BASEDATOS", "3.5.5", "0", ""},
                                  {"FORMULARIOS", "3.5.5", "0", ""},
                                  {"REPORTES", "3.5.5", "0", ""}}));

    // By position: a known key updates its row, extra values are left out, a record without
    // the separator writes nothing.
    auto rs = ed->OpenRS("SELECT * FROM controlversion", ado::adLockPessimistic, ado::adOpenDynamic);
    // An ASSERT, because the recordset is dereferenced below and a null one would bring the whole
    // run down.
    ASSERT_TRUE(rs);
    // Five values for four columns: BASEDATOS, 3.6.0, -1 and "nuevo" go to Tipo, Version,
    // ForzarAct and Comentario, and "sobra" has no column left. The spaces around the values are
    // trimmed.
    QString r = " BASEDATOS \xC2\xAC 3.6.0 \xC2\xAC -1 \xC2\xAC nuevo \xC2\xAC sobra ";
    TsrUpdateBD::StringToRs(r, *rs, 0);
    // The string passed in is itself trimmed: it began with a space, and afterwards its first nine
    // characters are the key. A caller that needs the original text must keep a copy.
    EXPECT_EQ(r.left(9), "BASEDATOS");
    // Without a separator there are no fields to place. LIBRERIAS is named in the query below so
    // that a row written by mistake would show up there.
    QString sinSeparador = "LIBRERIAS 3.7.0";
    TsrUpdateBD::StringToRs(sinSeparador, *rs, 0);
    EXPECT_EQ(raw.rows("SELECT Tipo, Version, ForzarAct, Comentario FROM controlversion WHERE Tipo IN ('BASEDATOS', "
                       "'EJECUTABLE', 'LIBRERIAS') ORDER BY Tipo"),
              (QList<QStringList>{{"BASEDATOS", "3.6.0", "-1", "nuevo"}, {"EJECUTABLE", "3.5.5", "-1", "Provisional"}}));
    // Takes the 3.6.0 back, so the table again agrees with the program's version.
    raw.exec("UPDATE controlversion SET Version = '3.5.5'");
}

// Covers the steps that ask first: declined, accepted, run from a script file, failed, and refused
// for lack of level. The answers are queued in the order in which the boxes appear, so a step that
// asks more or less shifts the ones behind it.
TEST_F(UpdateBD, NumberedStepsStillMissing) {
    auto& raw = db().raw();
    // Step 5 is asked, run and recorded; declining leaves it pending.
    raw.exec("DELETE FROM check_update WHERE ID = 5");
    answers().answerMessage(vbNo).title("ADVERTENCIA").textContains("ocultar elementos del Menu Principal");
    // True although the step was declined: a "no" isn't a failure, and since no record is written,
    // the next sign-in asks again.
    EXPECT_TRUE(nuevo().CheckUpdate(false));
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM check_update WHERE ID = 5"), "0");
    // Two boxes belong to one accepted step, the question and then the report of success.
    answers().answerMessage(vbYes).title("ADVERTENCIA");
    answers().answerMessage(vbOK).text("actualización Ok");
    EXPECT_TRUE(nuevo().CheckUpdate(false));
    EXPECT_EQ(raw.scalar("SELECT Usuario FROM check_update WHERE ID = 5"), "ana");

    // A script of the program folder's SCRIPTS takes the place of the embedded one; its
    // record commits with it, the working year filled in.
    raw.exec("DELETE FROM check_update WHERE ID IN (1, 4)");
    // Step 1 creates the table that step 4 changes below, so the pair only works if the steps run
    // in number order. The placeholder [ANOFISCAL] is filled from the session's anioFiscal,
    // "2026", which just fits the four characters of the column.
    guardarScript("ActSucursales32", "CREATE TABLE IF NOT EXISTS paso_prueba (Anio varchar(4));\n"
                                     "INSERT INTO paso_prueba VALUES ('[ANOFISCAL]');");
    // Overwrites the year that step 1 stored. The final value 'x' therefore shows that both
    // scripts ran, and that step 4 ran second.
    guardarScript("06Contabilidad321", "UPDATE paso_prueba SET Anio = 'x';");
    answers().answerMessage(vbYes).textContains("Implementar Sucursales");
    answers().answerMessage(vbYes).textContains("Implementar Anulación de Documentos");
    // Shown after both scripts have run. It doesn't end the program, as the next two checks
    // confirm.
    answers().answerMessage(vbOK).text("Es necesario Ejecutar actualizaciónes Automaticas ");
    EXPECT_TRUE(nuevo().CheckUpdate(false));
    EXPECT_EQ(terminado, 0);
    EXPECT_EQ(raw.scalar("SELECT Anio FROM paso_prueba"), "x");
    EXPECT_EQ(raw.rows("SELECT ID, Descripcion, Usuario FROM check_update WHERE ID IN (1, 4) ORDER BY ID"),
              (QList<QStringList>{{"1", "Implementar Sucursales", "ana"}, {"4", "Implementar Anulación de Documentos", "ana"}}));
    raw.exec("DROP TABLE paso_prueba");

    // A failing script leaves no record, and a failing step 1 ends the program.
    raw.exec("DELETE FROM check_update WHERE ID IN (1, 4)");
    // Written over the working script of the same name; the statement fails because its table
    // doesn't exist.
    guardarScript("ActSucursales32", "INSERT INTO tabla_que_no_existe VALUES (1);");
    answers().answerMessage(vbYes).textContains("Implementar Sucursales");
    answers().answerMessage(vbOK).text("Ocurrio un error Ejecutando el Script ActSucursales32");
    // Step 1 is the one the others build on: when it fails CheckUpdate answers false and asks for
    // the program to end. Step 4 is pending too, but it isn't reached, so no answer for it is
    // queued.
    EXPECT_FALSE(nuevo().CheckUpdate(false));
    EXPECT_EQ(terminado, 1);
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM check_update WHERE ID = 1"), "0");
    // Recorded by hand so that the next run passes over the failing step 1 and comes to step 4.
    raw.exec("INSERT INTO check_update (ID, Descripcion) VALUES (1, 'x')");
    sesion.nivel = 4;
    answers().answerMessage(vbOK).text("Debe ingresar con una cuenta de Nivel 5 para poder Actualizar");
    answers().answerMessage(vbOK).textContains("No se ha podido implementar correctamente la Opcion para Anular Documentos");
    // Unlike step 1, a step 4 that couldn't be carried out is only reported: the sign-in goes on
    // and the step stays pending for someone of level 5.
    EXPECT_TRUE(nuevo().CheckUpdate(false));
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM check_update WHERE ID = 4"), "0");
}

// Step 6 adds its columns without a question. The same database is signed in to twice, first with
// level 4 and then with level 5, to show that waiting doesn't use the step up.
TEST_F(UpdateBD, TheProfitAndLossColumnsAreAddedWhereMissing) {
    auto& raw = db().raw();
    raw.exec("ALTER TABLE estres DROP COLUMN Funcion, DROP COLUMN CODIGO");
    raw.exec("ALTER TABLE periodos DROP COLUMN Tipo");
    raw.exec("DELETE FROM check_update WHERE ID = 6");
    // Below level 5 the step waits, silently.
    sesion.nivel = 4;
    EXPECT_TRUE(nuevo().CheckUpdate(false));
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM check_update WHERE ID = 6"), "0");
    sesion.nivel = 5;
    EXPECT_TRUE(nuevo().CheckUpdate(false));
    EXPECT_EQ(raw.scalar("SELECT Usuario FROM check_update WHERE ID = 6"), "ana");
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND "
                         "((TABLE_NAME = 'estres' AND COLUMN_NAME IN ('Funcion', 'CODIGO')) OR "
                         "(TABLE_NAME = 'periodos' AND COLUMN_NAME = 'Tipo'))"),
              "3");
    // Gives only the key, so the value read next can come only from the default of the column the
    // step has just added.
    raw.exec("INSERT INTO periodos (IdPeriodo) VALUES ('X1')");
    EXPECT_EQ(raw.scalar("SELECT Tipo FROM periodos WHERE IdPeriodo = 'X1'"), "ANUAL");
}

// Step 7 does three kinds of work at once: it adds missing columns, widens CodTercero from 15 to
// 60 characters and lets Debito be NULL. The table is first put back to the older form of each.
TEST_F(UpdateBD, TheDocumentColumnsAreAddedAndTheThirdPartyCodeWidened) {
    auto& raw = db().raw();
    raw.exec("ALTER TABLE itemssalidas DROP COLUMN Faltante");
    raw.exec("ALTER TABLE subcuentas DROP COLUMN Naturaleza");
    raw.exec("ALTER TABLE documentosentrada MODIFY COLUMN CodTercero varchar(15) DEFAULT NULL");
    raw.exec("ALTER TABLE diario MODIFY COLUMN Debito decimal(19,4) NOT NULL DEFAULT '0.0000'");
    raw.exec("DELETE FROM check_update WHERE ID = 7");
    ed->CargarListaTablas();
    EXPECT_TRUE(nuevo().CheckUpdate(false));
    EXPECT_EQ(raw.scalar("SELECT Usuario FROM check_update WHERE ID = 7"), "ana");
    EXPECT_EQ(raw.scalar("SELECT CHARACTER_MAXIMUM_LENGTH FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
                         "AND TABLE_NAME = 'documentosentrada' AND COLUMN_NAME = 'CodTercero'"),
              "60");
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND "
                         "TABLE_NAME = 'itemssalidas' AND COLUMN_NAME = 'Faltante'"),
              "1");
    EXPECT_EQ(raw.scalar("SELECT IS_NULLABLE FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
                         "AND TABLE_NAME = 'diario' AND COLUMN_NAME = 'Debito'"),
              "YES");
    // The sub-accounts take their nature from the chart again.
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM subcuentas s JOIN puc p ON p.Codigo = s.IdSubCuenta "
                         "WHERE s.Naturaleza <> p.NaturalezaCta"),
              "0");
    // Needed next to the comparison above. In SQL a comparison with NULL isn't true, so rows whose
    // Naturaleza was left NULL wouldn't be counted as different; this check requires that real
    // values were filled in.
    EXPECT_NE(raw.scalar("SELECT COUNT(*) FROM subcuentas WHERE Naturaleza = 'CREDITO'"), "0");
}

// Step 8 makes the two password functions again. They are looked for by name and by their security
// type, and one of them is called at the end to show that it works and not just exists.
TEST_F(UpdateBD, AnOlderDatabaseGetsThePasswordRoutinesOfTheSharedAccounts) {
    auto& raw = db().raw();
    raw.exec("DROP FUNCTION fn_cambiar_clave");
    raw.exec("DROP FUNCTION fn_clave_supervisor");
    raw.exec("DELETE FROM check_update WHERE ID = 8");
    // Counts a routine only if it runs with the rights of its definer. With the rights of the
    // caller, an account would need its own access to what the function reads.
    const auto rutinas = [&] {
        return raw.scalar("SELECT COUNT(*) FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = DATABASE() AND "
                          "ROUTINE_NAME IN ('fn_cambiar_clave', 'fn_clave_supervisor') AND SECURITY_TYPE = 'DEFINER'");
    };
    sesion.nivel = 4;
    EXPECT_TRUE(nuevo().CheckUpdate(false));
    EXPECT_EQ(rutinas(), "0");
    sesion.nivel = 5;
    EXPECT_TRUE(nuevo().CheckUpdate(false));
    EXPECT_EQ(raw.scalar("SELECT Usuario FROM check_update WHERE ID = 8"), "ana");
    EXPECT_EQ(rutinas(), "2");
    EXPECT_EQ(raw.scalar("SELECT fn_clave_supervisor('root', 'root-test')"), "5|-1");
}

// Step 9 repairs structure and seed rows together: four columns, two missing plans and the kind of
// one payment form. It must not disturb the plans that are already there.
TEST_F(UpdateBD, TheCreditPlansRulesAndAuthorisationColumnsAreAddedWhereMissing) {
    auto& raw = db().raw();
    raw.exec("ALTER TABLE planescartera DROP COLUMN RequiereAut, DROP COLUMN ControlCupo");
    raw.exec("ALTER TABLE clientes DROP COLUMN Cartera");
    raw.exec("ALTER TABLE documentossal_aut DROP COLUMN Comentario");
    raw.exec("DELETE FROM planescartera WHERE IdPlan IN ('P02', 'P04')");
    // An empty value stands for the older row; the last check of the test expects the step to fill
    // it.
    raw.exec("UPDATE formaspago SET VariableFP = '' WHERE IDFormaPago = 2");
    raw.exec("DELETE FROM check_update WHERE ID = 9");
    ed->CargarListaTablas();
    EXPECT_TRUE(nuevo().CheckUpdate(false));
    EXPECT_EQ(raw.scalar("SELECT Usuario FROM check_update WHERE ID = 9"), "ana");
    // Four columns in all: two in planescartera and one each in clientes and documentossal_aut.
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND "
                         "((TABLE_NAME = 'planescartera' AND COLUMN_NAME IN ('RequiereAut', 'ControlCupo')) OR "
                         "(TABLE_NAME = 'clientes' AND COLUMN_NAME = 'Cartera') OR "
                         "(TABLE_NAME = 'documentossal_aut' AND COLUMN_NAME = 'Comentario'))"),
              "4");
    // Plans already there keep their rows, the new rules at their default; missing seed plans
    // come with their rules; the credit form gets its kind.
    EXPECT_EQ(raw.scalar("SELECT GROUP_CONCAT(CONCAT(IdPlan, ':', ControlCupo, RequiereAut) ORDER BY IdPlan) FROM planescartera"),
              "P01:00,P02:-1-1,P03:00,P04:00,P05:00");
    EXPECT_EQ(raw.scalar("SELECT VariableFP FROM formaspago WHERE IDFormaPago = 2"), "CREDITO");
}

// Step 10 adds the product to the exit serials and turns the unique key on product and serial of
// the entry serials into an ordinary index, so that the same serial can come in more than once.
TEST_F(UpdateBD, ExitSerialsGetTheirProductAndEntrySerialsMayRepeat) {
    auto& raw = db().raw();
    raw.exec("ALTER TABLE seriales_salidas DROP COLUMN CodProducto");
    raw.exec("ALTER TABLE seriales_entradas DROP INDEX ProductoSerial, ADD UNIQUE KEY ProductoSerial (CodProducto, Serial)");
    raw.exec("DELETE FROM check_update WHERE ID = 10");
    ed->CargarListaTablas();
    EXPECT_TRUE(nuevo().CheckUpdate(false));
    EXPECT_EQ(raw.scalar("SELECT Usuario FROM check_update WHERE ID = 10"), "ana");
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND "
                         "TABLE_NAME = 'seriales_salidas' AND COLUMN_NAME = 'CodProducto'"),
              "1");
    // NON_UNIQUE is 0 for a unique index and 1 for one that allows repeats, with one row for each
    // column of the index. The smallest value being 1 means the index is there and allows repeats;
    // without the index the result would be NULL.
    EXPECT_EQ(raw.scalar("SELECT MIN(NON_UNIQUE) FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() AND "
                         "TABLE_NAME = 'seriales_entradas' AND INDEX_NAME = 'ProductoSerial'"),
              "1");
}

// Step 11 installs the six triggers that keep SubTotal, IVA and TotalDoc of a document in step
// with its lines, and the two procedures they call. Waiting at level 4, the first installation and
// a repeated one are each checked.
TEST_F(UpdateBD, AnOlderDatabaseGetsTheTriggersThatKeepDocumentTotals) {
    auto& raw = db().raw();
    for (const char* t : {"itemssalidas_ai", "itemssalidas_ad", "itemssalidas_au", "itemsentradas_ai", "itemsentradas_ad",
                          "itemsentradas_au"})
        raw.exec(QStringLiteral("DROP TRIGGER tri_totales_%1").arg(QLatin1String(t)));
    raw.exec("DROP PROCEDURE TotalesDocSalida");
    raw.exec("DROP PROCEDURE TotalesDocEntrada");
    raw.exec("DELETE FROM check_update WHERE ID = 11");
    // A header saved by the older program keeps its totals through the upgrade.
    raw.exec("INSERT INTO documentossalida (IdDocSal, TipoDocumento, SubTotal, IVA, TotalDoc) VALUES ('T-OLD', 'FV', 100, 19, 119)");
    // Two headers without totals, one for each direction; lines are added to them only after the
    // upgrade, so whatever they show then comes from the triggers.
    raw.exec("INSERT INTO documentossalida (IdDocSal, TipoDocumento) VALUES ('T-NEW', 'FV')");
    raw.exec("INSERT INTO documentosentrada (IdDocEnt, TipoDocumento) VALUES ('T-IN', 'FC')");
    const auto disparadores = [&] {
        return raw.scalar("SELECT COUNT(*) FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = DATABASE() AND "
                          "TRIGGER_NAME LIKE 'tri\\_totales\\_%'");
    };
    sesion.nivel = 4;
    EXPECT_TRUE(nuevo().CheckUpdate(false));
    EXPECT_EQ(disparadores(), "0");
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM check_update WHERE ID = 11"), "0");

    sesion.nivel = 5;
    EXPECT_TRUE(nuevo().CheckUpdate(false));
    EXPECT_EQ(raw.scalar("SELECT Usuario FROM check_update WHERE ID = 11"), "ana");
    EXPECT_EQ(disparadores(), "6");
    // This header has totals but no lines, so summing it again would bring it to zero. That the
    // 119 is still there shows the step installs the triggers without recalculating stored
    // documents.
    EXPECT_EQ(raw.scalar("SELECT CONCAT_WS('|', SubTotal, IVA, TotalDoc) FROM documentossalida WHERE IdDocSal = 'T-OLD'"),
              "100.0000|19.0000|119.0000");
    // Lines written from now on keep their header's totals.
    raw.exec("INSERT INTO itemssalidas (IdSalida, DocRelacionado, CodProducto, Cant, ValorUnit, DtoDir, Iva) VALUES "
             "('T-NEW-1', 'T-NEW', 'GEN001', 2, 1000, 0.1, 0.19), ('T-NEW-2', 'T-NEW', 'PAP001', 1, 500, 0, 0)");
    raw.exec("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, CodProducto, Cant, ValorUnit, DtoDir, Iva) VALUES "
             "('T-IN-1', 'T-IN', 'GEN001', 3, 100, 0, 0.19)");
    // The first line is 2 x 1000 less 10 %, 1800, with 19 % VAT, 342; the second is 500 without
    // VAT. Together that gives 2300, 342 and 2642. Both lines arrive in one INSERT, and the
    // trigger still takes each of them into account.
    EXPECT_EQ(raw.scalar("SELECT CONCAT_WS('|', SubTotal, IVA, TotalDoc) FROM documentossalida WHERE IdDocSal = 'T-NEW'"),
              "2300.0000|342.0000|2642.0000");
    // The same for purchases: 3 x 100 is 300, the VAT at 19 % is 57 and the total 357.
    EXPECT_EQ(raw.scalar("SELECT CONCAT_WS('|', SubTotal, IVA, TotalDoc) FROM documentosentrada WHERE IdDocEnt = 'T-IN'"),
              "300.0000|57.0000|357.0000");

    // Run again on a database that has them, the step replaces them.
    raw.exec("DELETE FROM check_update WHERE ID = 11");
    EXPECT_TRUE(nuevo().CheckUpdate(false));
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM check_update WHERE ID = 11"), "1");
    // Still six and not twelve or an error: since a trigger's name can exist only once, the step
    // has to drop the old ones before it creates them.
    EXPECT_EQ(disparadores(), "6");
}

// An older database gets the closed-month guards at a level 5 sign-in that may make triggers.
TEST_F(UpdateBD, AnOlderDatabaseGetsTheClosedMonthGuards) {
    auto& raw = db().raw();
    // Counts the guards by their common prefix. The count is taken before anything is dropped and
    // compared later, so the test needn't be changed when guards are added.
    const QString guardas = "SELECT COUNT(*) FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = DATABASE() AND "
                            "TRIGGER_NAME LIKE 'tri\\_mes\\_%'";
    const QString todas = raw.scalar(guardas);
    // The guards' triggers and functions as a new company has them.
    const QString definiciones =
        "SELECT TRIGGER_NAME, ACTION_STATEMENT FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = DATABASE() AND "
        "TRIGGER_NAME LIKE 'tri\\_mes\\_%' UNION ALL SELECT ROUTINE_NAME, ROUTINE_DEFINITION FROM information_schema.ROUTINES "
        "WHERE ROUTINE_SCHEMA = DATABASE() AND ROUTINE_NAME LIKE 'Mes%' ORDER BY 1";
    // The bodies as the starter company has them, read before the test drops anything. Later
    // comparisons use the full text and not only the names, so a guard that exists but is an older
    // variant is noticed. The fixed order makes the two lists comparable.
    const auto nuevas = raw.rows(definiciones);
    for (const auto& t : raw.rows("SELECT TRIGGER_NAME FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = DATABASE() AND "
                                  "TRIGGER_NAME LIKE 'tri\\_mes\\_%'"))
        raw.exec("DROP TRIGGER `" + t[0] + "`");
    raw.exec("DELETE FROM check_update WHERE ID = 46");
    // Entered, and its month 2603 closed after it, while no guard exists; with the guards in place
    // a change in a closed month would be refused.
    raw.exec("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Mes) VALUES ('T-MES', 'CD', 'T-MES', '2603')");
    raw.exec("UPDATE meses SET Estado = 'C' WHERE IdMes = '2603'");
    // Runs even if the test stops early. The month must be opened again before the voucher is
    // deleted, because by then the guards are back and would refuse the deletion.
    const auto reabrir = qScopeGuard([&] {
        raw.exec("UPDATE meses SET Estado = 'A' WHERE IdMes = '2603'");
        raw.exec("DELETE FROM transacciones WHERE IdTransaccion = 'T-MES'");
    });
    sesion.nivel = 4;
    EXPECT_TRUE(nuevo().CheckUpdate(false));
    EXPECT_EQ(raw.scalar(guardas), "0");
    sesion.nivel = 5;
    EXPECT_TRUE(nuevo().CheckUpdate(false));
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM check_update WHERE ID = 46"), "1");
    EXPECT_EQ(raw.scalar(guardas), todas);
    // Having the triggers isn't enough: this shows they act, since a change to a voucher of the
    // closed month comes back as an error.
    EXPECT_THROW(raw.exec("UPDATE transacciones SET Concepto = 'x' WHERE IdTransaccion = 'T-MES'"), telvar::test::OdbcError);

    // A company that had those first guards (a voucher's marks refused; no guard on containers,
    // on the codes closed months use, nor their functions): the next step brings it to what a new
    // company has, the marks passing and the containers held.
    raw.exec("DROP TRIGGER tri_mes_transacciones_bu");
    raw.exec("CREATE TRIGGER tri_mes_transacciones_bu BEFORE UPDATE ON transacciones FOR EACH ROW CALL MesAbierto(OLD.Mes)");
    // Takes away the guards that the earlier set lacked. The functions they call are dropped after
    // them, in the next loop.
    for (const char* t : {"tri_mes_contenedores_bi", "tri_mes_contenedores_bu", "tri_mes_contenedores_bd", "tri_mes_itemsconte_bi",
                          "tri_mes_itemsconte_bu", "tri_mes_itemsconte_bd", "tri_mes_productos_bu", "tri_mes_resoluciones_bu",
                          "tri_mes_resoluciones_bd", "tri_mes_comprobantes_bu", "tri_mes_sucursales_bu"})
        raw.exec(QStringLiteral("DROP TRIGGER ") + t);
    for (const char* f : {"MesContenedor", "MesCerradoProducto", "MesCerradoTercero", "MesCerradoResolucion",
                          "MesCerradoComprobante", "MesCerradoSucursal"})
        raw.exec(QStringLiteral("DROP FUNCTION ") + f);
    raw.exec("DELETE FROM check_update WHERE ID = 47");
    // First shows that the older guard does refuse a mere mark. Without this, the same statement
    // passing after the step would prove nothing.
    EXPECT_THROW(raw.exec("UPDATE transacciones SET Sinc = 'Z' WHERE IdTransaccion = 'T-MES'"), telvar::test::OdbcError);
    EXPECT_TRUE(nuevo().CheckUpdate(false));
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM check_update WHERE ID = 47"), "1");
    EXPECT_EQ(raw.rows(definiciones), nuevas);
    EXPECT_NO_THROW(raw.exec("UPDATE transacciones SET Sinc = 'Z' WHERE IdTransaccion = 'T-MES'"));
    // The container is new and carries no month code, only a date; 2026-03-02 falls in the closed
    // month 2603.
    EXPECT_THROW(raw.exec("INSERT INTO contenedores (Salida, Fecha) VALUES ('K-MES', '2026-03-02')"), telvar::test::OdbcError);

    // A company whose line guard asks about the account before the row, and whose month check
    // is an older one: the next step makes both what a new company has.
    raw.exec("DROP TRIGGER tri_mes_itemssalidas_bu");
    // An older form of the guard that asks CuentaCompartida before it compares the row. Only its
    // text matters here: it has to differ from the new one, so that the comparison below fails
    // unless step 68 replaces it.
    raw.exec("CREATE TRIGGER tri_mes_itemssalidas_bu BEFORE UPDATE ON itemssalidas FOR EACH ROW "
             "IF CuentaCompartida() OR NOT (NEW.Cant <=> OLD.Cant) THEN CALL MesAbierto('2603'); END IF");
    raw.exec("DROP PROCEDURE MesAbierto");
    // An empty body, which would let any month through. It counts in the comparison because the
    // list of definitions takes in routines whose name begins with Mes, procedures included.
    raw.exec("CREATE PROCEDURE MesAbierto(IN pMes VARCHAR(4)) READS SQL DATA BEGIN END");
    raw.exec("DELETE FROM check_update WHERE ID = 68");
    EXPECT_TRUE(nuevo().CheckUpdate(false));
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM check_update WHERE ID = 68"), "1");
    EXPECT_EQ(raw.rows(definiciones), nuevas);

    // A company whose document guards call the month's routine before reading the month: the
    // next step makes them what a new company has.
    raw.exec("DROP TRIGGER tri_mes_documentossalida_bi");
    raw.exec("CREATE TRIGGER tri_mes_documentossalida_bi BEFORE INSERT ON documentossalida FOR EACH ROW CALL MesAbierto(NEW.Mes)");
    raw.exec("DELETE FROM check_update WHERE ID = 73");
    EXPECT_TRUE(nuevo().CheckUpdate(false));
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM check_update WHERE ID = 73"), "1");
    EXPECT_EQ(raw.rows(definiciones), nuevas);

    // An older company lacking a column a new guard names: the step that replaces the guards
    // stops before it drops any of them (and goes through once the column is there, as above).
    const QString nombres = "SELECT GROUP_CONCAT(TRIGGER_NAME ORDER BY TRIGGER_NAME) FROM information_schema.TRIGGERS WHERE "
                            "TRIGGER_SCHEMA = DATABASE() AND TRIGGER_NAME LIKE 'tri\\_mes\\_%'";
    // The names present before the failing run. The step must leave exactly these, so a partly
    // replaced set would show up as a difference.
    const QString habia = raw.scalar(nombres);
    // Renames a column of contenedores. CHANGE needs the whole column definition again and not
    // only the new name, so type and default are repeated here.
    const auto renombrar = [&](const char* de, const char* a) {
        raw.exec(QStringLiteral("ALTER TABLE contenedores CHANGE %1 %2 varchar(40) NOT NULL DEFAULT ''").arg(de, a));
    };
    renombrar("Naviera", "NavieraVieja");
    // Gives the column its name back when the test ends. Scope guards run in reverse order, so
    // this happens before the month is reopened.
    const auto columna = qScopeGuard([&] { renombrar("NavieraVieja", "Naviera"); });
    raw.exec("DELETE FROM check_update WHERE ID IN (47, 62)");
    // One box for each of the two pending steps, 47 and 62; both meet the missing column.
    answers().answerMessage(vbOK).textContains("No fué posible proteger los meses cerrados");
    answers().answerMessage(vbOK).textContains("No fué posible proteger los meses cerrados");
    // The result is left aside on purpose: what counts here is the two boxes, the untouched guards
    // and the missing records, all checked below.
    nuevo().CheckUpdate(false);
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(raw.scalar(nombres), habia);
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM check_update WHERE ID IN (47, 62)"), "0");
    // The guards that were there still work after the failed steps, so the closed month was not
    // left open.
    EXPECT_THROW(raw.exec("UPDATE transacciones SET Concepto = 'x' WHERE IdTransaccion = 'T-MES'"), telvar::test::OdbcError);
}

// An installed company gets the branch exchange's map, the tables of the documents it notes at an
// exchange, and its products without barcode stop colliding, its stored documents and the map rows
// it wrote itself untouched.
TEST_F(UpdateBD, AnOlderDatabaseGetsTheExchangeMapAndNullBarcodes) {
    // Three steps are taken back together: 48 for the exchange map and the barcodes, 57 for the
    // noted documents and 63 for what each node holds. Rows that the company wrote itself are put
    // in beforehand, to see that they come through.
    auto& raw = db().raw();
    raw.exec("DROP TRIGGER IF EXISTS tri_codbarras_productos_bi");
    raw.exec("DROP TRIGGER IF EXISTS tri_codbarras_productos_bu");
    raw.exec("DELETE FROM sincrobd");
    // A row of the company's own with an order number, 7, that the check after the upgrade looks
    // for. An upgrade that replaced the row would lose it.
    raw.exec("INSERT INTO sincrobd (NomTabla, NomLlave, IdxLlave, SepTD, Origen, Destino, Orden) VALUES "
             "('productos', 'IdProd', 0, '''', 'NODO', 'MASTER', 7)");
    raw.exec("DELETE FROM check_update WHERE ID IN (48, 57, 63)");
    // Nor the documents the master notes at an exchange (step 57), nor what each node holds (63).
    raw.exec("DROP TABLE sincro_documentos");
    raw.exec("DROP TABLE sincro_nodos");
    // A company that noted documents before the notes were kept per node keeps them.
    raw.exec("CREATE TABLE sincro_documentos (Tipo char(1) NOT NULL DEFAULT 'E', IdDoc varchar(15) NOT NULL DEFAULT '', "
             "Lado varchar(6) NOT NULL DEFAULT 'NODO', SecMaster bigint(20) unsigned NOT NULL DEFAULT '0', "
             "SecNodo bigint(20) unsigned NOT NULL DEFAULT '0', PRIMARY KEY (Tipo, IdDoc)) ENGINE=InnoDB");
    raw.exec("INSERT INTO sincro_documentos (Tipo, IdDoc, Lado, SecMaster, SecNodo) VALUES ('E', 'N2-0000000001', 'NODO', 5, 7)");
    // A product with an empty barcode that is already marked as synchronised ('S'). The step must
    // turn the barcode into NULL without touching the mark.
    raw.exec("INSERT INTO productos (IdProd, NomProd, CodBarras, Sinc, IdSinc) VALUES ('T-CB1', 'SIN CODIGO', '', 'S', 'T-CB1')");
    const auto quitar = qScopeGuard([&] { raw.exec("DELETE FROM productos WHERE IdProd LIKE 'T-CB%'"); });
    // Number and keys of the sales lines before the upgrade, compared at the end. IFNULL is needed
    // because GROUP_CONCAT over no rows gives NULL, which would make the whole CONCAT NULL.
    const QString docs = raw.scalar("SELECT CONCAT(COUNT(*), '|', IFNULL(GROUP_CONCAT(IdSalida ORDER BY IdSalida), '')) "
                                    "FROM itemssalidas");
    EXPECT_TRUE(nuevo().CheckUpdate(false));
    EXPECT_EQ(raw.scalar("SELECT GROUP_CONCAT(ID ORDER BY ID) FROM check_update WHERE ID IN (48, 57, 63)"), "48,57,63");
    // The old note has no node, so the new column Nodo is empty. CONCAT_WS leaves NULL out but
    // keeps an empty string, so the two bars side by side show that it is '' and not NULL.
    EXPECT_EQ(raw.scalar("SELECT CONCAT_WS('|', Tipo, IdDoc, Lado, Nodo, SecMaster, SecNodo) FROM sincro_documentos"),
              "E|N2-0000000001|NODO||5|7");
    // Same type and same document as the row kept above, only with another node. Under the older
    // primary key of Tipo and IdDoc this would be a duplicate and raise an error; that it goes in
    // shows the node is now part of the key.
    raw.exec("INSERT INTO sincro_documentos (Tipo, IdDoc, Lado, Nodo) VALUES ('E', 'N2-0000000001', 'NODO', '127.0.0.3/b')");
    raw.exec("DELETE FROM sincro_documentos");
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM sincro_nodos"), "0");
    // The company's own row stays; the other tables are added both ways, with their keys.
    EXPECT_EQ(raw.scalar("SELECT Orden FROM sincrobd WHERE NomTabla = 'productos' AND Origen = 'NODO'"), "7");
    // Four values run together: key column IdSalida, position 0, the quote as separator and order
    // 231.
    EXPECT_EQ(raw.scalar("SELECT CONCAT(NomLlave, IdxLlave, SepTD, Orden) FROM sincrobd WHERE NomTabla = 'itemssalidas' "
                         "AND Origen = 'MASTER'"),
              "IdSalida0'231");
    // The brackets make an empty separator visible: this table has none, where itemssalidas has a
    // quote.
    EXPECT_EQ(raw.scalar("SELECT CONCAT(NomLlave, IdxLlave, '[', SepTD, ']') FROM sincrobd WHERE NomTabla = 'tarifas' "
                         "AND Origen = 'NODO'"),
              "IdTar0[]");
    // An empty barcode is none: a second product without one is saved, and the stored one stays synchronised.
    EXPECT_EQ(raw.scalar("SELECT CONCAT(IFNULL(CodBarras, 'NULL'), Sinc) FROM productos WHERE IdProd = 'T-CB1'"), "NULLS");
    // A blank counts as no barcode as well: it is stored as NULL when the row is saved. A unique
    // index accepts more than one NULL, but not the same empty text twice.
    raw.exec("INSERT INTO productos (IdProd, NomProd, CodBarras) VALUES ('T-CB2', 'OTRO SIN CODIGO', ' ')");
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM productos WHERE IdProd LIKE 'T-CB%' AND CodBarras IS NULL"), "2");
    EXPECT_EQ(raw.scalar("SELECT CONCAT(COUNT(*), '|', IFNULL(GROUP_CONCAT(IdSalida ORDER BY IdSalida), '')) FROM itemssalidas"),
              docs);
}

// An older company's sales grids show the line discount without a format ("10" read as 1000 %):
// the upgrade gives the column the per-cent format and title of a new company's, and leaves a
// column a company formatted itself as it is.
TEST_F(UpdateBD, AnOlderCompanysDiscountColumnTakesPerCent) {
    auto& raw = db().raw();
    // Shows title, format and width of the discount column in both grids. IFNULL puts a dash for a
    // missing format, since CONCAT_WS would drop the NULL and the width would move into its place.
    const QString vista = "SELECT GROUP_CONCAT(CONCAT_WS('|', IdForm, Titulo, IFNULL(Formato, '-'), Ancho) ORDER BY IdForm) FROM campos "
                          "WHERE Tabla = 'itemssalidas' AND Campo = 'DtoDir' AND IdForm IN ('C0302D', 'C0204D')";
    const QString nueva = raw.scalar(vista);
    // Confirms the starting point with an ASSERT: if the starter company looked different, the
    // comparison after the upgrade would say nothing.
    ASSERT_EQ(nueva, "C0204D|Descuento %|0.00%|1200,C0302D|Descuento %|0.00%|1200");
    raw.exec("UPDATE campos SET Titulo = 'Descuento', Formato = NULL, Ancho = 800 WHERE Tabla = 'itemssalidas' AND Campo = 'DtoDir'");
    // After both columns were set to the older form, this one gets a title and format of the
    // company's own, so the two cases are tested side by side.
    raw.exec("UPDATE campos SET Titulo = 'Dto', Formato = '0.0%' WHERE IdForm = 'C0204D' AND Campo = 'DtoDir'");
    raw.exec("DELETE FROM check_update WHERE ID = 52");
    sesion.nivel = 5;
    EXPECT_TRUE(nuevo().CheckUpdate(false));
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM check_update WHERE ID = 52"), "1");
    // The formatted column keeps its title, its format and even the older width of 800; the one
    // without a format takes all three values of a new company, including the width of 1200.
    EXPECT_EQ(raw.scalar(vista), "C0204D|Dto|0.0%|800,C0302D|Descuento %|0.00%|1200");
}

// An older company gets the entry transfers' window as a new one has it, seen by whoever sees
// the exit transfers; run again it adds nothing, and a company with a window of its own on the
// entry transfers keeps it and its view.
TEST_F(UpdateBD, AnOlderCompanyGetsTheEntryTransfersWindowAndKeepsItsOwn) {
    auto& raw = db().raw();
    // Joins all that describes the window into one text: forms, columns, stored fields, menu entry
    // and module rights. Two states can then be compared with one check. CONCAT_WS leaves out
    // parts without rows, so with no window at all the text is empty.
    const QString definicion =
        "SELECT CONCAT_WS('|', (SELECT GROUP_CONCAT(CONCAT_WS(',', IdForm, ObjetoSQL, IdComplemento, QueryST) ORDER BY IdForm) "
        "FROM formularios WHERE IdForm LIKE 'C0112%'), (SELECT GROUP_CONCAT(CONCAT_WS(',', LlaveComb, IndexC, Titulo, Ancho, "
        "Formato, IdxST, Formula) ORDER BY LlaveComb) FROM campos WHERE IdForm LIKE 'C0112%'), (SELECT GROUP_CONCAT(CONCAT_WS(',', "
        "IdForm, IndexC, Campo, Origen) ORDER BY IdForm, IndexC) FROM dat_guardar WHERE IdForm LIKE 'C0112%'), (SELECT "
        "GROUP_CONCAT(CONCAT_WS(',', IdItem, Titulo)) FROM menu WHERE CodForm = 'C0112'), (SELECT CONCAT_WS(',', Usos, PriAdd, "
        "PriEdit, PriDelete, SecAdd, SecEdit, SecDelete) FROM menup WHERE CodForm = 'C0112'))";
    const QString nueva = raw.scalar(definicion);
    // Checks that the starter company has the window, and on the expected view, before that state
    // is used as the model.
    ASSERT_TRUE(nueva.contains("01_trasladosentrada")) << nueva.toStdString();
    // Takes the window, its view and the record of step 65 away, so the step is pending again.
    // DROP VIEW without IF EXISTS requires the view to be there, which holds at each call, whether
    // it is the starter's or the company's own.
    const auto quitar = [&] {
        for (const char* t : {"formularios", "campos", "dat_guardar"}) raw.exec(QString("DELETE FROM %1 WHERE IdForm LIKE 'C0112%'").arg(t));
        raw.exec("DELETE FROM menu WHERE CodForm = 'C0112'");
        raw.exec("DELETE FROM menup WHERE CodForm = 'C0112'");
        raw.exec("DROP VIEW `01_trasladosentrada`");
        raw.exec("DELETE FROM check_update WHERE ID = 65");
    };
    const QString privilegios = "SELECT GROUP_CONCAT(CONCAT_WS(',', CodUser, Ver, PriInsertar, PriEditar, SecInsertar) ORDER BY "
                                "CodUser SEPARATOR ' ') FROM privilegios WHERE CodForm = 'C0112'";
    quitar();
    // A user who may see the exit transfers, C0110, and has no row for the new window. The step
    // has to derive one from this right.
    raw.exec("INSERT INTO privilegios (CodUser, CodForm, Ver) VALUES ('Caja', 'C0110', -1)");
    const auto caja = qScopeGuard([&] { raw.exec("DELETE FROM privilegios WHERE CodUser = 'Caja' AND CodForm IN ('C0110', 'C0112')"); });
    EXPECT_TRUE(nuevo().CheckUpdate(false));
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM check_update WHERE ID = 65"), "1");
    EXPECT_EQ(raw.scalar(definicion), nueva);
    // The right to see is passed on, the rights to insert or edit are not: they stand at 0 for all
    // three users.
    EXPECT_EQ(raw.scalar(privilegios), "Admin,-1,0,0,0 Caja,-1,0,0,0 root,-1,0,0,0");
    // One entry transfer and one purchase; the view must list the first and leave out the second.
    raw.exec("INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, NumeroDoc) VALUES ('T-TE1', 'TE', '1'), ('T-FC1', 'FC', '1')");
    const auto docs = qScopeGuard([&] { raw.exec("DELETE FROM documentosentrada WHERE IdDocEnt LIKE 'T-%'"); });
    EXPECT_EQ(raw.scalar("SELECT GROUP_CONCAT(IdDocEnt) FROM `01_trasladosentrada` WHERE IdDocEnt LIKE 'T-%'"), "T-TE1");
    raw.exec("DELETE FROM check_update WHERE ID = 65");
    EXPECT_TRUE(nuevo().CheckUpdate(false));
    // Unchanged after the second run: rows added twice would lengthen the lists in this text.
    EXPECT_EQ(raw.scalar(definicion), nueva);

    // The company's own window on its own view of the entry transfers.
    quitar();
    raw.exec("CREATE VIEW `01_trasladosentrada` AS SELECT IdDocEnt, NumeroDoc FROM documentosentrada WHERE TipoDocumento = 'TE'");
    // A window under another code, C0199, but on a view with the name that the step would create
    // itself. That is how the step can tell that the company already has its own.
    raw.exec("INSERT INTO formularios (IdForm, ObjetoSQL, Titulo) VALUES ('C0199', '01_trasladosentrada', 'Entradas por traslado')");
    // The next tests find the starter's window again.
    const auto propia = qScopeGuard([&] {
        raw.exec("DELETE FROM formularios WHERE IdForm = 'C0199'");
        quitar();
        nuevo().CheckUpdate(false);
    });
    EXPECT_TRUE(nuevo().CheckUpdate(false));
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM check_update WHERE ID = 65"), "1");
    // Empty, so nothing was added under C0112: the company's window was recognised and the step
    // recorded without creating a second one.
    EXPECT_EQ(raw.scalar(definicion), "");
    // Two columns, as in the view made above; the step did not replace it with its own.
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND "
                         "TABLE_NAME = '01_trasladosentrada'"),
              "2");
}

// An older database gets the routine that gives a mail profile's password to its user (step
// 53), the one counter every password check asks (step 64), the counters' raise (step 66), its
// procedures (step 67), the function a new line's INSERT reads its document's lines by (step 69),
// the counter's new header (step 71), the one that takes the next document's numbers (step 73),
// the same answering only the header's columns the window reads (step 72) and the totals' sum
// that answers a new line its document's lines (step 77).
TEST_F(UpdateBD, AnOlderDatabaseGetsTheRoutinesOfItsSteps) {
    auto& raw = db().raw();
    // Each entry pairs a step with the kind and name of a routine it must bring. The kind is also
    // the SQL word used in DROP. sp_nuevo_encabezado_siguiente appears twice, since steps 73 and
    // 72 each have to be able to supply it alone.
    for (const auto& [paso, tipo, nombre] :
         {std::tuple{53, "FUNCTION", "fn_clave_correo"}, std::tuple{64, "FUNCTION", "fn_intento_clave"},
          std::tuple{66, "FUNCTION", "fn_tomar_consecutivo"}, std::tuple{67, "PROCEDURE", "sp_tomar_comprobante"},
          std::tuple{69, "FUNCTION", "fn_lineas_itemssalidas"}, std::tuple{71, "PROCEDURE", "sp_nuevo_encabezado"},
          std::tuple{73, "PROCEDURE", "sp_nuevo_encabezado_siguiente"}, std::tuple{72, "PROCEDURE", "sp_nuevo_encabezado_siguiente"},
          std::tuple{77, "PROCEDURE", "TotalesDocSalida"}}) {
        // The checks are the same in each round, so a failure message needs the routine's name to
        // say which round it came from.
        SCOPED_TRACE(nombre);
        const QString rutina = QStringLiteral("SELECT COUNT(*) FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = DATABASE() "
                                              "AND ROUTINE_NAME = '%1'").arg(QLatin1String(nombre));
        raw.exec(QStringLiteral("DROP %1 %2").arg(QLatin1String(tipo), QLatin1String(nombre)));
        raw.exec(QStringLiteral("DELETE FROM check_update WHERE ID = %1").arg(paso));
        sesion.nivel = 5;
        EXPECT_TRUE(nuevo().CheckUpdate(false));
        EXPECT_EQ(raw.scalar(QStringLiteral("SELECT COUNT(*) FROM check_update WHERE ID = %1").arg(paso)), "1");
        EXPECT_EQ(raw.scalar(rutina), "1");
    }
    // Called last, after the functions that the loop dropped have been made again, to show that
    // the check of a supervisor's password still gives its answer.
    EXPECT_EQ(raw.scalar("SELECT fn_clave_supervisor('root', 'root-test')"), "5|-1");
}

// An installed company's counter header routines named the salesperson in an entry header, a
// column documentosentrada does not have: step 78 brings the routines that leave it out.
TEST_F(UpdateBD, AnInstalledCompanyGetsTheCounterHeadersRoutinesWithoutAnEntrySalesperson) {
    auto& raw = db().raw();
    // Counts how many of the two procedures contain the given text. QString::arg knows no escape
    // for a percent sign, so the doubled ones stay in the pattern; LIKE treats two as it does one.
    const auto contar = [&](const char* columnas) {
        return raw.scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = DATABASE() AND "
                                         "ROUTINE_NAME IN ('sp_nuevo_encabezado', 'sp_nuevo_encabezado_siguiente') AND "
                                         "ROUTINE_DEFINITION LIKE '%%%1%%'")
                              .arg(QLatin1String(columnas)));
    };
    const char* entrada = "documentosentrada (IdDocEnt, TipoDocumento, NumeroDoc, Fecha, Vendedor, FormaPago";
    for (const char* nombre : {"sp_nuevo_encabezado", "sp_nuevo_encabezado_siguiente"}) {
        // SHOW CREATE PROCEDURE returns name, SQL mode and text, so the text is the third value.
        // Using value() gives an empty string when something is missing, which the ASSERT below
        // then catches.
        QString texto = raw.rows(QStringLiteral("SHOW CREATE PROCEDURE %1").arg(QLatin1String(nombre))).value(0).value(2);
        ASSERT_FALSE(texto.isEmpty());
        // Makes the older text from the current one by adding the salesperson to the column list,
        // and in the next statement to the values. Both have to change together, or columns and
        // values would differ in number. The server accepts the procedure, since it looks up the
        // columns of a table only when it is run.
        texto.replace("documentosentrada (IdDocEnt, TipoDocumento, NumeroDoc, Fecha, FormaPago", QLatin1String(entrada));
        texto.replace("VALUES (pId, pTipo, vNumero, pFecha, pFormaPago", "VALUES (pId, pTipo, vNumero, pFecha, pVendedor, pFormaPago");
        raw.exec(QStringLiteral("DROP PROCEDURE %1").arg(QLatin1String(nombre)));
        raw.exec(texto);
    }
    // A replace that finds nothing leaves the text as it was, without an error. This makes sure
    // that both procedures really have the older form before the step is tried.
    ASSERT_EQ(contar(entrada), "2");
    raw.exec("DELETE FROM check_update WHERE ID = 78");
    sesion.nivel = 5;
    EXPECT_TRUE(nuevo().CheckUpdate(false));
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM check_update WHERE ID = 78"), "1");
    EXPECT_EQ(contar(entrada), "0");
}

// Step 29 replaces the totals triggers so that a connection can set a mark, write many lines and
// sum the document once at the end. The expected amounts follow one purchase through that order of
// work.
TEST_F(UpdateBD, AnOlderDatabasesTotalsTriggersLetAWriterSumOnceAfterItsLines) {
    auto& raw = db().raw();
    // The triggers as step 11 made them: a sum on every line, whatever the connection says.
    raw.exec("DROP TRIGGER tri_totales_itemsentradas_ai");
    raw.exec("CREATE TRIGGER tri_totales_itemsentradas_ai AFTER INSERT ON itemsentradas "
             "FOR EACH ROW CALL TotalesDocEntrada(NEW.DocRelacionado)");
    raw.exec("DELETE FROM check_update WHERE ID = 29");
    raw.exec("INSERT INTO documentosentrada (IdDocEnt, TipoDocumento) VALUES ('T-DIF', 'FC')");
    ed->CargarListaTablas();
    sesion.nivel = 5;
    EXPECT_TRUE(nuevo().CheckUpdate(false));
    EXPECT_EQ(raw.scalar("SELECT Usuario FROM check_update WHERE ID = 29"), "ana");
    const auto totales = [&] { return raw.scalar("SELECT TotalDoc FROM documentosentrada WHERE IdDocEnt = 'T-DIF'"); };
    // A user variable belongs to its connection, so the mark, the lines and the final CALL must
    // all go through raw.
    raw.exec("SET @totales_diferidos = 1");
    raw.exec("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, CodProducto, Cant, ValorUnit, DtoDir, Iva) VALUES "
             "('T-DIF-1', 'T-DIF', 'GEN001', 3, 100, 0, 0.19), ('T-DIF-2', 'T-DIF', 'PAP001', 1, 50, 0, 0)");
    raw.exec("UPDATE itemsentradas SET Cant = 4 WHERE IdEntrada = 'T-DIF-1'");
    // Still zero after an INSERT of two lines and an UPDATE, so both kinds of trigger respect the
    // mark.
    EXPECT_EQ(totales(), "0.0000");
    // The mark has to be cleared by the writer itself; while it stands, further changes on this
    // connection would leave the totals behind.
    raw.exec("SET @totales_diferidos = NULL");
    raw.exec("CALL TotalesDocEntrada('T-DIF')");
    // The lines as they stand now: 4 x 100 with 19 % VAT is 476, plus 50 without VAT gives 526.
    // The quantity of 4 shows that the sum uses the changed line.
    EXPECT_EQ(totales(), "526.0000");
    // Without the mark every line sums its document again.
    raw.exec("DELETE FROM itemsentradas WHERE IdEntrada = 'T-DIF-2'");
    // With the line of 50 gone, 400 and its VAT of 76 remain.
    EXPECT_EQ(totales(), "476.0000");
}

// Totals are money owed: subtotal and VAT each rounded once per document to cents, half away from
// zero, so the printed total is what is posted and paid. A database whose totals kept four
// decimals gets them in cents by the upgrade.
TEST_F(UpdateBD, DocumentTotalsAreKeptInCentsAndAnOlderDatabaseGetsThem) {
    auto& raw = db().raw();
    raw.exec("DROP PROCEDURE TotalesDocSalida");
    // The older procedure, which rounds to four decimals. TotalDoc can be the sum of the two
    // columns set before it, because MySQL assigns the columns of a single-table UPDATE from left
    // to right.
    raw.exec("CREATE PROCEDURE TotalesDocSalida(IN pDoc VARCHAR(15)) UPDATE documentossalida d SET "
             "SubTotal = (SELECT ROUND(IFNULL(SUM(Cant * ValorUnit * (1 - DtoDir)), 0), 4) FROM itemssalidas WHERE DocRelacionado = pDoc), "
             "IVA = (SELECT ROUND(IFNULL(SUM(Cant * ValorUnit * (1 - DtoDir) * Iva), 0), 4) FROM itemssalidas WHERE DocRelacionado = pDoc), "
             "TotalDoc = SubTotal + IVA WHERE IdDocSal = pDoc");
    raw.exec("DELETE FROM check_update WHERE ID = 33");
    raw.exec("INSERT INTO documentossalida (IdDocSal, TipoDocumento) VALUES ('T-4D', 'FV')");
    raw.exec("INSERT INTO itemssalidas (IdSalida, DocRelacionado, CodProducto, Cant, ValorUnit, DtoDir, Iva) VALUES "
             "('T-4D-1', 'T-4D', 'GEN001', 3, 34567.8950, 0, 0.19)");
    const auto sal = [&](const char* id) {
        return raw.scalar(QStringLiteral("SELECT CONCAT_WS('|', SubTotal, IVA, TotalDoc) FROM documentossalida WHERE IdDocSal = '%1'")
                              .arg(QLatin1String(id)));
    };
    // Proves that the older procedure is at work: 3 x 34,567.895 is 103,703.685, and its VAT of
    // 19,703.70015 becomes 19,703.7002 with four decimals.
    EXPECT_EQ(sal("T-4D"), "103703.6850|19703.7002|123407.3852");
    sesion.nivel = 5;
    EXPECT_TRUE(nuevo().CheckUpdate(false));
    EXPECT_EQ(raw.scalar("SELECT Usuario FROM check_update WHERE ID = 33"), "ana");
    // The header saved before keeps its totals until its lines change.
    EXPECT_EQ(sal("T-4D"), "103703.6850|19703.7002|123407.3852");

    // A case holds a document id, its lines as the VALUES list of an INSERT and the expected
    // SubTotal, IVA and TotalDoc. The id also stands inside the lines, and the two must agree.
    struct Caso { const char* id; const char* lineas; const char* totales; };
    const Caso casos[] = {
        // 3 x 34,567.895: subtotal 103,703.685 and VAT 19,703.70015 each to cents.
        {"T-C1", "('T-C1-1', 'T-C1', 'GEN001', 3, 34567.8950, 0, 0.19)", "103703.6900|19703.7000|123407.3900"},
        // Half a cent of VAT goes up, not to the even cent: 10.25 x 10 % = 1.025.
        {"T-C2", "('T-C2-1', 'T-C2', 'GEN001', 1, 10.25, 0, 0.10)", "10.2500|1.0300|11.2800"},
        // A sale's lines count in cents as they print (0.065 is 0.07 each); VAT per document: their
        // 0.007 of VAT each are 0.01 together, not a cent each.
        {"T-C3", "('T-C3-1', 'T-C3', 'GEN001', 1, 0.065, 0, 0.10), ('T-C3-2', 'T-C3', 'PAP001', 1, 0.065, 0, 0.10)",
         "0.1400|0.0100|0.1500"},
        // A discounted line: 7 x 999.99 less 12.5 % = 6,124.93875.
        {"T-C4", "('T-C4-1', 'T-C4', 'GEN001', 7, 999.99, 0.125, 0.19)", "6124.9400|1163.7400|7288.6800"},
    };
    // Each case gets its own header and lines, so no total depends on an earlier case. The sums
    // come from the triggers, without a call from the test.
    for (const Caso& c : casos) {
        raw.exec(QStringLiteral("INSERT INTO documentossalida (IdDocSal, TipoDocumento) VALUES ('%1', 'FV')").arg(QLatin1String(c.id)));
        raw.exec(QStringLiteral("INSERT INTO itemssalidas (IdSalida, DocRelacionado, CodProducto, Cant, ValorUnit, DtoDir, Iva) VALUES ") +
                 QLatin1String(c.lineas));
        EXPECT_EQ(sal(c.id), c.totales) << c.id;
    }
    raw.exec("INSERT INTO documentosentrada (IdDocEnt, TipoDocumento) VALUES ('T-CE', 'FC')");
    // Purchases round the same way: 10.25 at 10 % is 1.025, which goes up to 1.03, and the total
    // is the sum of the two rounded amounts.
    raw.exec("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, CodProducto, Cant, ValorUnit, DtoDir, Iva) VALUES "
             "('T-CE-1', 'T-CE', 'GEN001', 1, 10.25, 0, 0.10)");
    EXPECT_EQ(raw.scalar("SELECT CONCAT_WS('|', SubTotal, IVA, TotalDoc) FROM documentosentrada WHERE IdDocEnt = 'T-CE'"),
              "10.2500|1.0300|11.2800");
    // A purchase's subtotal is rounded once for the document, as its supplier billed it.
    raw.exec("INSERT INTO documentosentrada (IdDocEnt, TipoDocumento) VALUES ('T-CF', 'FC')");
    // The same two lines as the sale above, but here 0.065 + 0.065 is 0.13 before any rounding,
    // where the sale has 0.07 + 0.07 = 0.14. The VAT of 0.013 becomes 0.01 in both.
    raw.exec("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, CodProducto, Cant, ValorUnit, DtoDir, Iva) VALUES "
             "('T-CF-1', 'T-CF', 'GEN001', 1, 0.065, 0, 0.10), ('T-CF-2', 'T-CF', 'PAP001', 1, 0.065, 0, 0.10)");
    EXPECT_EQ(raw.scalar("SELECT CONCAT_WS('|', SubTotal, IVA, TotalDoc) FROM documentosentrada WHERE IdDocEnt = 'T-CF'"),
              "0.1300|0.0100|0.1400");
}

// A company's Admin account holds no TRIGGER right: the step waits for one that does, without a
// failure box at every sign-in.
TEST_F(UpdateBD, TheDeferrableTotalsWaitForAnAccountThatMayChangeTriggers) {
    auto& raw = db().raw();
    raw.exec("DELETE FROM check_update WHERE ID = 29");
    // The counter's header routine comes without that right; the step that brings it with the
    // guards waits.
    raw.exec("DROP PROCEDURE sp_nuevo_encabezado_siguiente");
    raw.exec("DELETE FROM check_update WHERE ID = 73");
    const QString rutina = "SELECT COUNT(*) FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = DATABASE() AND "
                           "ROUTINE_NAME = 'sp_nuevo_encabezado_siguiente'";
    // Clears away an account that an interrupted run may have left, since CREATE USER would
    // otherwise fail.
    raw.exec("DROP USER IF EXISTS 'upd_admin'@'%'");
    raw.exec("CREATE USER 'upd_admin'@'%' IDENTIFIED BY 'clave-upd'");
    // Gives the right to make and alter routines but not TRIGGER. That difference is what the test
    // needs: the routine of step 73 can be made by this account, the triggers of steps 29 and 73
    // can't.
    raw.exec(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE, CREATE, DROP, ALTER, CREATE ROUTINE, ALTER ROUTINE, "
                            "EXECUTE ON `%1`.* TO 'upd_admin'@'%'").arg(db().name()));
    auto propia = telvar::test::openTsrADO(db().name(), QStringLiteral("upd_admin"), QStringLiteral("clave-upd"));
    ASSERT_TRUE(propia);
    propia->CargarListaTablas();
    sesion.nivel = 5;
    // Works on the limited account's own connection. Waiting counts as success, so the sign-in
    // goes on although two steps stay pending.
    EXPECT_TRUE(TsrUpdateBD(propia.get(), sesion).CheckUpdate(false));
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM check_update WHERE ID = 29"), "0");
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM check_update WHERE ID = 73"), "0");
    // The routine is there although step 73 has no record: the part that needs no trigger right is
    // done, and the step stays open for the rest.
    EXPECT_EQ(raw.scalar(rutina), "1");
    // Its guards are the suite account's to make (the account goes at the end).
    raw.exec("INSERT INTO check_update (ID, Descripcion, Usuario, FechaHora) VALUES (73, 'x', 'root', NOW())");
    // The connection is closed and opened again around the GRANT, because rights on a database
    // reach a connection when it next selects that database, not in the middle of its work.
    propia.reset();
    raw.exec(QStringLiteral("GRANT TRIGGER ON `%1`.* TO 'upd_admin'@'%'").arg(db().name()));
    propia = telvar::test::openTsrADO(db().name(), QStringLiteral("upd_admin"), QStringLiteral("clave-upd"));
    ASSERT_TRUE(propia);
    propia->CargarListaTablas();
    EXPECT_TRUE(TsrUpdateBD(propia.get(), sesion).CheckUpdate(false));
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM check_update WHERE ID = 29"), "1");
    // Closes the account's connection before the account itself is dropped.
    propia.reset();
    raw.exec("DROP USER 'upd_admin'@'%'");
}

// Step 12 brings columns in four tables, a procedure, a voucher type and the special rights. Each
// is removed first, except one right that the company has changed.
TEST_F(UpdateBD, ContainerColumnsVoucherTypeAndRightsComeToAnOlderDatabase) {
    auto& raw = db().raw();
    raw.exec("ALTER TABLE itemsentradas DROP COLUMN VrCM");
    raw.exec("ALTER TABLE documentosentrada DROP COLUMN DocumentoSal");
    raw.exec("ALTER TABLE categorias DROP COLUMN Precio3");
    raw.exec("ALTER TABLE estados DROP COLUMN Usuarios");
    raw.exec("DROP PROCEDURE `05_ActCub`");
    raw.exec("DELETE FROM comprobantes WHERE IdComprobante = 'TR'");
    // A right the company already tuned keeps its settings.
    raw.exec("DELETE FROM permisos_especiales WHERE Codigo <> '07_300'");
    // Level 3 instead of the 5 that the step gives the other rights in the check below, so an
    // overwritten row would be noticed.
    raw.exec("UPDATE permisos_especiales SET NivelReq = 3, Accion = 'Solicitar' WHERE Codigo = '07_300'");
    raw.exec("DELETE FROM check_update WHERE ID = 12");
    ed->CargarListaTablas();
    EXPECT_TRUE(nuevo().CheckUpdate(false));
    EXPECT_EQ(raw.scalar("SELECT Usuario FROM check_update WHERE ID = 12"), "ana");
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND "
                         "((TABLE_NAME = 'itemsentradas' AND COLUMN_NAME = 'VrCM') OR "
                         "(TABLE_NAME = 'documentosentrada' AND COLUMN_NAME = 'DocumentoSal') OR "
                         "(TABLE_NAME = 'categorias' AND COLUMN_NAME = 'Precio3') OR "
                         "(TABLE_NAME = 'estados' AND COLUMN_NAME = 'Usuarios'))"),
              "4");
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = DATABASE() AND "
                         "ROUTINE_NAME = '05_ActCub'"),
              "1");
    EXPECT_EQ(raw.scalar("SELECT CONCAT_WS('|', SubModulo, VistaContab) FROM comprobantes WHERE IdComprobante = 'TR'"),
              "CUENTASCOBROC|06ContabCC");
    // 07_300 still has level 3; the three others were missing and come with their own level and
    // action.
    EXPECT_EQ(raw.scalar("SELECT GROUP_CONCAT(CONCAT(Codigo, ':', NivelReq, Accion) ORDER BY Codigo) FROM permisos_especiales "
                         "WHERE Codigo IN ('07_040', '07_300', '07_350', 'TMP_REV')"),
              "07_040:5Solicitar,07_300:3Solicitar,07_350:5ForzarAut,TMP_REV:5Solicitar");
}

TEST_F(UpdateBD, ADistributionCentreCompanyGetsTheInventoryComplementAfterStepTwo) {
    auto& raw = db().raw();
    raw.exec("DELETE FROM check_update WHERE ID IN (2, 3)");
    // Sets the module lists by the two digits after the first letter of the code, so C0110 belongs
    // to module 01. Modules 01 and 03 start without type 2; 06 serves as the control that must not
    // change.
    raw.exec("UPDATE menup SET Usos = '0,1' WHERE MID(CodForm, 2, 2) IN ('01', '03')");
    raw.exec("UPDATE menup SET Usos = '0' WHERE MID(CodForm, 2, 2) = '06'");
    // Step 2 stands in for the embedded one; the complement is the file an installation ships.
    guardarScript("ActInventario32", "UPDATE parametros SET Valor = Valor WHERE 1 = 0;");
    // The complement itself is tested, so the file is the real one. guardarScript has to run
    // before this, because it creates the SCRIPTS folder and QFile::copy doesn't.
    ASSERT_TRUE(QFile::copy(QStringLiteral(TELVAR_SCRIPTS_PROGRAMA_DIR "/ActInventario32_2.sql"),
                            carpeta.filePath("SCRIPTS/ActInventario32_2.sql")));
    // The type for which step 3 comes up; the lists above lack it and must gain it.
    sesion.tipoEmpresa = 2;
    const auto usos = [&] {
        return raw.scalar("SELECT GROUP_CONCAT(DISTINCT CONCAT(MID(CodForm, 2, 2), ':', Usos) ORDER BY MID(CodForm, 2, 2)) "
                          "FROM menup WHERE MID(CodForm, 2, 2) IN ('01', '03', '06')");
    };
    // Two passes, because the complement must be repeatable: in the second the lists already hold
    // type 2, and adding it blindly would give "0,1,2,2".
    for (int vez = 0; vez < 2; ++vez) {
        answers().answerMessage(vbYes).textContains("actualización inventario Version 3.2");
        answers().answerMessage(vbYes).textContains("Centros de Distribucion");
        EXPECT_TRUE(nuevo().CheckUpdate(false));
        // Inside the loop, so a question that fails to appear is noticed in its own pass and its
        // answer isn't used up by the next.
        EXPECT_ALL_ANSWERED();
        EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM check_update WHERE ID IN (2, 3)"), "2");
        // Inventory and sales forms now serve type 2 too, once; other modules stay as they were.
        EXPECT_EQ(usos(), "01:0,1,2,03:0,1,2,06:0");
        // Makes both steps pending for the second pass. After the last one this leaves step 3
        // without a record, which is how SetUp has it too.
        raw.exec("DELETE FROM check_update WHERE ID IN (2, 3)");
    }
}

// Step 13 adds two columns in the middle of a table that already holds a request. Their position
// is checked as well as their presence, so the layout matches that of a new company.
TEST_F(UpdateBD, SyncRequestsGetTheKeyColumnsTheApprovalDialogWrites) {
    auto& raw = db().raw();
    raw.exec("ALTER TABLE sincronizar_re DROP COLUMN vCampoLlave, DROP COLUMN AliasCampoLlave");
    raw.exec("INSERT INTO sincronizar_re (Tabla, ValorLlave, Accion) VALUES ('transacciones', 'T-1', 'DESAPROBAR')");
    raw.exec("DELETE FROM check_update WHERE ID = 13");
    ed->CargarListaTablas();
    const auto columnas = [&] {
        return raw.scalar("SELECT GROUP_CONCAT(COLUMN_NAME ORDER BY ORDINAL_POSITION) FROM information_schema.COLUMNS "
                          "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'sincronizar_re' AND ORDINAL_POSITION <= 5");
    };
    sesion.nivel = 4;
    EXPECT_TRUE(nuevo().CheckUpdate(false));
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM check_update WHERE ID = 13"), "0");
    sesion.nivel = 5;
    EXPECT_TRUE(nuevo().CheckUpdate(false));
    EXPECT_EQ(raw.scalar("SELECT Usuario FROM check_update WHERE ID = 13"), "ana");
    // The columns stand where a new company has them; the pending request is kept.
    EXPECT_EQ(columnas(), "Id,Tabla,vCampoLlave,AliasCampoLlave,ValorLlave");
    // CONCAT would be NULL if any part were, so the result also shows that the new column holds an
    // empty string for the old request and not NULL.
    EXPECT_EQ(raw.scalar("SELECT CONCAT(ValorLlave, '|', vCampoLlave, '|', Estado) FROM sincronizar_re"), "T-1||PENDIENTE");
}

TEST_F(UpdateBD, PriceListViewsAreMadeForOlderDatabases) {
    auto& raw = db().raw();
    raw.exec("DROP VIEW v_listas_manuales, v_listas_base_lp");
    raw.exec("DELETE FROM check_update WHERE ID = 14");
    sesion.nivel = 5;
    EXPECT_TRUE(nuevo().CheckUpdate(false));
    EXPECT_EQ(raw.scalar("SELECT Usuario FROM check_update WHERE ID = 14"), "ana");
    // Reads from the view instead of only looking for its name, so a view that exists but can't be
    // run would fail here.
    EXPECT_EQ(raw.scalar("SELECT GROUP_CONCAT(IdLista ORDER BY IdLista) FROM v_listas_base_lp"), "1,2,6");
}

// Step 28 brings the column Sugerido together with two views; all three are removed first.
TEST_F(UpdateBD, TheOrderAndCountViewsComeToAnOlderDatabase) {
    auto& raw = db().raw();
    raw.exec("DROP VIEW v_pedidos_consolidados, v_conteo_fisico");
    raw.exec("ALTER TABLE itemsentradas DROP COLUMN Sugerido");
    raw.exec("DELETE FROM check_update WHERE ID = 28");
    ed->CargarListaTablas();
    sesion.nivel = 5;
    EXPECT_TRUE(nuevo().CheckUpdate(false));
    EXPECT_EQ(raw.scalar("SELECT Usuario FROM check_update WHERE ID = 28"), "ana");
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND "
                         "TABLE_NAME = 'itemsentradas' AND COLUMN_NAME = 'Sugerido'"),
              "1");
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM information_schema.VIEWS WHERE TABLE_SCHEMA = DATABASE() AND "
                         "TABLE_NAME IN ('v_pedidos_consolidados', 'v_conteo_fisico')"),
              "2");
}

// The import declarations on an older database: the table made, the entry line's column added
// (its lines kept); a level below 5 leaves the step for the administrator.
TEST_F(UpdateBD, ImportDeclarationsComeToAnOlderDatabase) {
    auto& raw = db().raw();
    raw.exec("ALTER TABLE itemsentradas DROP COLUMN DeclaracionImp");
    raw.exec("DROP TABLE declaraciones");
    raw.exec("DELETE FROM check_update WHERE ID = 30");
    ed->CargarListaTablas();
    sesion.nivel = 4;
    EXPECT_TRUE(nuevo().CheckUpdate(false));
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM check_update WHERE ID = 30"), "0");
    sesion.nivel = 5;
    EXPECT_TRUE(nuevo().CheckUpdate(false));
    EXPECT_EQ(raw.scalar("SELECT Usuario FROM check_update WHERE ID = 30"), "ana");
    // Type and NULL rule together: the column may be empty, so lines entered before the upgrade
    // need no declaration.
    EXPECT_EQ(raw.scalar("SELECT CONCAT(COLUMN_TYPE, '|', IS_NULLABLE) FROM information_schema.COLUMNS WHERE "
                         "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'itemsentradas' AND COLUMN_NAME = 'DeclaracionImp'"),
              "varchar(30)|YES");
    EXPECT_EQ(raw.scalar("SELECT GROUP_CONCAT(COLUMN_NAME ORDER BY ORDINAL_POSITION) FROM information_schema.COLUMNS WHERE "
                         "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'declaraciones'"),
              "IdDeclaracion,Fecha,Descripcion");
}

// An older database's receivables counted the lines of annulled vouchers; the upgrade leaves
// them out.
TEST_F(UpdateBD, TheReceivablesOfAnOlderDatabaseLeaveOutAnnulledVouchers) {
    auto& raw = db().raw();
    // An older form of the view that reads the journal alone and so can't know whether a voucher
    // was annulled.
    raw.exec("CREATE OR REPLACE VIEW cartera_doc AS SELECT d.Cuenta, d.Tercero, d.Asiento AS IdCartera FROM diario d");
    raw.exec("DELETE FROM check_update WHERE ID = 43");
    // Two vouchers that differ in ANULADO: 0 for the valid one and -1 for the annulled one. Each
    // gets a journal line for the same third party, so only the filter of the view can tell them
    // apart.
    raw.exec("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, Mes, Sucursal, ANULADO) VALUES "
             "('V1', 'FV', 'X1', '2026-03-02', '2603', 1, 0), ('V2', 'FV', 'X2', '2026-03-02', '2603', 1, -1)");
    raw.exec("INSERT INTO diario (Asiento, CodTransaccion, Cuenta, Debito, Credito, Tercero) VALUES "
             "('V1-1', 'V1', '13050505', 100, 0, 'C1'), ('V2-1', 'V2', '13050505', 200, 0, 'C1')");
    ed->CargarListaTablas();
    sesion.nivel = 5;
    EXPECT_TRUE(nuevo().CheckUpdate(false));
    EXPECT_EQ(raw.scalar("SELECT Usuario FROM check_update WHERE ID = 43"), "ana");
    // The view names each entry by its journal line, and only that of the valid voucher is left.
    EXPECT_EQ(raw.scalar("SELECT GROUP_CONCAT(IdCartera) FROM cartera_doc WHERE Tercero = 'C1'"), "V1-1");
}

// A product's stock up to the month is summed from the key alone: an older database, whose key
// holds the product alone, gets the wider key (step 70).
TEST_F(UpdateBD, AProductsStockIsSummedFromItsKey) {
    auto& raw = db().raw();
    raw.exec("ALTER TABLE existencias DROP INDEX CodProducto, ADD INDEX CodProducto (CodProducto)");
    raw.exec("DELETE FROM check_update WHERE ID = 70");
    // Asks the server how it would read the stock and returns the key used and whether the index
    // alone was enough. Positions 5 and 9 are key and Extra in the ten-column form of EXPLAIN.
    // STRAIGHT_JOIN has existencias read first, so row 0 belongs to it. The semicolon in "Using
    // index;" keeps "Using index condition" from matching.
    const auto lectura = [&] {
        const QStringList plan = raw.rows("EXPLAIN SELECT p.Nombre, SUM(IFNULL(e.EntPAP, 0) - IFNULL(e.SalPAP, 0)), p.IdPuesto "
                                          "FROM existencias e STRAIGHT_JOIN puestos p ON p.IdPuesto = e.Puesto "
                                          "WHERE e.CodProducto = 'GEN001' AND e.Mes <= '2603' GROUP BY p.IdPuesto, p.Nombre")
                                     .value(0);
        return plan.value(5) + u' ' + QString::number(plan.value(9).contains(QLatin1String("Using index;")));
    };
    // The narrow key finds the product, but month, workstation and amounts must still be fetched
    // from the table, hence 0.
    EXPECT_EQ(lectura(), "CodProducto 0");
    sesion.nivel = 5;
    EXPECT_TRUE(nuevo().CheckUpdate(false));
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM check_update WHERE ID = 70"), "1");
    // The order matters: the product is compared for equality, the month as a range, and the other
    // three are carried so that the table itself needn't be read.
    EXPECT_EQ(raw.scalar("SELECT GROUP_CONCAT(COLUMN_NAME ORDER BY SEQ_IN_INDEX) FROM information_schema.STATISTICS "
                         "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'existencias' AND INDEX_NAME = 'CodProducto'"),
              "CodProducto,Mes,Puesto,EntPAP,SalPAP");
    EXPECT_EQ(lectura(), "CodProducto 1");
}

// A day's posting finds the day's documents by their date and workstation: an older database gets
// the index on both document tables, once, from an account that may alter them.
TEST_F(UpdateBD, DocumentTablesGetTheirDateIndex) {
    auto& raw = db().raw();
    raw.exec("ALTER TABLE documentosentrada DROP INDEX FechaPuesto");
    raw.exec("ALTER TABLE documentossalida DROP INDEX FechaPuesto");
    raw.exec("DELETE FROM check_update WHERE ID = 41");
    // Lists the columns of the index for both tables in their order within the key. With no such
    // index GROUP_CONCAT gives NULL, which arrives here as an empty string.
    const auto indices = [&] {
        return raw.scalar("SELECT GROUP_CONCAT(CONCAT(TABLE_NAME, ':', COLUMN_NAME) ORDER BY TABLE_NAME, SEQ_IN_INDEX) "
                          "FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() AND INDEX_NAME = 'FechaPuesto'");
    };
    sesion.nivel = 4;
    EXPECT_TRUE(nuevo().CheckUpdate(false));
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM check_update WHERE ID = 41"), "0");
    EXPECT_EQ(indices(), "");
    sesion.nivel = 5;
    EXPECT_TRUE(nuevo().CheckUpdate(false));
    EXPECT_EQ(raw.scalar("SELECT Usuario FROM check_update WHERE ID = 41"), "ana");
    const QString esperado = "documentosentrada:Fecha,documentosentrada:Puesto,documentossalida:Fecha,documentossalida:Puesto";
    EXPECT_EQ(indices(), esperado);
    // A step recorded again (its row lost) finds the index there and records itself.
    raw.exec("DELETE FROM check_update WHERE ID = 41");
    EXPECT_TRUE(nuevo().CheckUpdate(false));
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM check_update WHERE ID = 41"), "1");
    EXPECT_EQ(indices(), esperado);
}

// An older database's purchase lines keep nothing of what their costing weighed against; the
// upgrade gives them the columns, empty, so those lines stay out of any re-weighing.
TEST_F(UpdateBD, ThePurchaseLinesOfAnOlderDatabaseGetTheirCostingHistory) {
    auto& raw = db().raw();
    raw.exec("ALTER TABLE itemsentradas DROP COLUMN ExisCosto, DROP COLUMN AntBase, DROP COLUMN AntImpuesto, "
             "DROP COLUMN AntGasto, DROP COLUMN AntDescFN, DROP COLUMN SecCosto");
    raw.exec("DELETE FROM check_update WHERE ID = 44");
    ed->CargarListaTablas();
    sesion.nivel = 5;
    EXPECT_TRUE(nuevo().CheckUpdate(false));
    EXPECT_EQ(raw.scalar("SELECT Usuario FROM check_update WHERE ID = 44"), "ana");
    // Takes the columns that stand behind DeclaracionImp, so the check covers name, type, order
    // and NULL rule, and would also show an extra column. That they allow NULL is what lets old
    // lines say "not known" instead of zero.
    EXPECT_EQ(raw.scalar("SELECT GROUP_CONCAT(CONCAT(COLUMN_NAME, ' ', COLUMN_TYPE, ' ', IS_NULLABLE) ORDER BY ORDINAL_POSITION) "
                         "FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'itemsentradas' "
                         "AND ORDINAL_POSITION > (SELECT ORDINAL_POSITION FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = "
                         "DATABASE() AND TABLE_NAME = 'itemsentradas' AND COLUMN_NAME = 'DeclaracionImp')"),
              "ExisCosto decimal(19,4) YES,AntBase decimal(19,4) YES,AntImpuesto decimal(19,4) YES,AntGasto decimal(19,4) YES,"
              "AntDescFN decimal(19,4) YES,SecCosto bigint(20) unsigned YES");
}

// Step 22 adds the column Cruzado to the journal and makes cartera_doc. The view is dropped before
// the column, as a reading of the view could need it.
TEST_F(UpdateBD, TheReceivablesCrossingComesToAnOlderDatabase) {
    auto& raw = db().raw();
    raw.exec("DROP VIEW cartera_doc");
    raw.exec("ALTER TABLE diario DROP COLUMN Cruzado");
    raw.exec("DELETE FROM check_update WHERE ID = 22");
    ed->CargarListaTablas();
    sesion.nivel = 5;
    EXPECT_TRUE(nuevo().CheckUpdate(false));
    EXPECT_EQ(raw.scalar("SELECT Usuario FROM check_update WHERE ID = 22"), "ana");
    // Where a new company has it, and the view the year closing groups.
    EXPECT_EQ(raw.scalar("SELECT GROUP_CONCAT(COLUMN_NAME ORDER BY ORDINAL_POSITION) FROM information_schema.COLUMNS WHERE "
                         "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'diario' AND COLUMN_NAME IN ('Revisado', 'Cruzado', 'Sinc')"),
              "Revisado,Cruzado,Sinc");
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM information_schema.VIEWS WHERE TABLE_SCHEMA = DATABASE() AND "
                         "TABLE_NAME = 'cartera_doc'"),
              "1");
}

// The counter screens on an older database: the price-code function and the customer list,
// and their settings row (whole when missing, its keys added when a row lacks them).
TEST_F(UpdateBD, CounterFunctionCustomersAndSettingsComeToAnOlderDatabase) {
    auto& raw = db().raw();
    // The settings as the starter company has them, kept before the row is deleted; the step must
    // write the same text again.
    const QString ajustes = raw.scalar("SELECT datos FROM configuracion WHERE Opcion = '03VENTAS'");
    raw.exec("DROP VIEW q_clientes");
    raw.exec("DROP FUNCTION ClaveCif");
    raw.exec("DELETE FROM configuracion WHERE Opcion = '03VENTAS'");
    raw.exec("DELETE FROM check_update WHERE ID IN (20, 21)");
    sesion.nivel = 5;
    EXPECT_TRUE(nuevo().CheckUpdate(false));
    EXPECT_EQ(raw.scalar("SELECT GROUP_CONCAT(ID ORDER BY ID) FROM check_update WHERE ID IN (20, 21)"), "20,21");
    // Calls the function with fixed prices, so its result is compared and not merely its
    // existence.
    EXPECT_EQ(raw.scalar("SELECT ClaveCif(45, 98765, 7, 0, 0, 0)"), "054789007");
    // The list must hold one row for each customer that has its third party; the count is taken
    // from the tables themselves and doesn't depend on the number of starter customers.
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM q_clientes"), raw.scalar("SELECT COUNT(*) FROM clientes c JOIN terceros t ON t.IdTercero = c.IdCliente"));
    EXPECT_EQ(raw.scalar("SELECT datos FROM configuracion WHERE Opcion = '03VENTAS'"), ajustes);
    // A row of its own keeps its values and gains only the key it lacks.
    raw.exec("UPDATE configuracion SET datos = CONCAT_WS('\r\n', '[CONFIG]', 'ListaPred = 3', '[FINSECCION]') WHERE Opcion = '03VENTAS'");
    raw.exec("DELETE FROM check_update WHERE ID = 21");
    EXPECT_TRUE(nuevo().CheckUpdate(false));
    // The missing key goes in before the closing [FINSECCION], since a line after it would lie
    // outside the section. ListaPred keeps the company's 3. The sign U+00AC separates the value
    // from its description, and the lines end in CR LF as in the row written above.
    EXPECT_EQ(raw.scalar("SELECT datos FROM configuracion WHERE Opcion = '03VENTAS'"),
              QStringLiteral("[CONFIG]\r\nListaPred = 3\r\nFormulaCF = ClaveCif(PrecioVenta01, PrecioVenta02, PrecioVenta03, 0, 0, 0)"
                             "\u00ACExpresion de la clave de precio\r\n[FINSECCION]"));
}

TEST_F(UpdateBD, ContainerStagingTableShippingColumnsAndExportViewComeToAnOlderDatabase) {
    auto& raw = db().raw();
    // Describes three columns by type and default; the dash stands for a column without a default,
    // where a NULL would make its whole entry disappear from the list.
    const auto tipos = [&] {
        return raw.scalar("SELECT GROUP_CONCAT(CONCAT(COLUMN_NAME, ' ', COLUMN_TYPE, ' ', IFNULL(COLUMN_DEFAULT, '-')) "
                          "ORDER BY COLUMN_NAME) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND "
                          "TABLE_NAME = 'productos_facturacion' AND COLUMN_NAME IN ('IDITEM', 'IdSB', 'CostoBase')");
    };
    const QString nueva = tipos();
    // An older layout with a row: numbered key, link left NULL, no local cost.
    raw.exec("DELETE FROM productos_facturacion");
    raw.exec("ALTER TABLE productos_facturacion DROP COLUMN CostoBase, MODIFY IDITEM int(10) unsigned NOT NULL "
             "AUTO_INCREMENT, MODIFY IdSB varchar(15) DEFAULT NULL");
    raw.exec("INSERT INTO productos_facturacion (IDITEM, Salida, IdSB) VALUES (7, 'C1', NULL)");
    raw.exec("ALTER TABLE contenedores DROP COLUMN Vapor");
    raw.exec("DROP VIEW `05_exis_res`");
    raw.exec("DELETE FROM check_update WHERE ID = 15");
    ed->CargarListaTablas();
    EXPECT_TRUE(nuevo().CheckUpdate(false));
    EXPECT_EQ(raw.scalar("SELECT Usuario FROM check_update WHERE ID = 15"), "ana");
    EXPECT_EQ(tipos(), nueva);
    // The key 7 survives the change of the column, and the link that was NULL is now an empty
    // string; a NULL left in either would have made the whole result NULL.
    EXPECT_EQ(raw.scalar("SELECT CONCAT(IDITEM, '|', IdSB, '|', CostoBase) FROM productos_facturacion"), "7||0.0000000");
    // Compares with the number of all containers, so each existing one must have received the
    // empty value; a NULL wouldn't be counted on the left side.
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM contenedores WHERE Vapor = ''"), raw.scalar("SELECT COUNT(*) FROM contenedores"));
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM information_schema.VIEWS WHERE TABLE_SCHEMA = DATABASE() AND "
                         "TABLE_NAME = '05_exis_res'"), "1");
    // Without the table, the step makes it from the one definition.
    raw.exec("DROP TABLE productos_facturacion");
    raw.exec("DELETE FROM check_update WHERE ID = 15");
    ed->CargarListaTablas();
    EXPECT_TRUE(nuevo().CheckUpdate(false));
    EXPECT_EQ(tipos(), nueva);
}

TEST_F(UpdateBD, CustomerMarkColumnsAndDocumentImportViewsComeToAnOlderDatabase) {
    auto& raw = db().raw();
    raw.exec("DROP VIEW `02_FacturacionMC`, `05_catalogo`, `v_contenedores_proceso`");
    raw.exec("ALTER TABLE itemsentradas DROP COLUMN MarcaClt");
    raw.exec("ALTER TABLE itemssalidas DROP COLUMN MarcaClt, DROP COLUMN Disp");
    raw.exec("DELETE FROM check_update WHERE ID IN (16, 17)");
    ed->CargarListaTablas();
    // A level below 5 leaves both steps for an administrator.
    sesion.nivel = 4;
    EXPECT_TRUE(nuevo().CheckUpdate(false));
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM check_update WHERE ID IN (16, 17)"), "0");
    sesion.nivel = 5;
    EXPECT_TRUE(nuevo().CheckUpdate(false));
    EXPECT_EQ(raw.scalar("SELECT GROUP_CONCAT(ID ORDER BY ID) FROM check_update WHERE ID IN (16, 17) AND Usuario = 'ana'"),
              "16,17");
    // The names are compared in lower case because some servers store table names that way.
    // 05_eb_sb_det wasn't dropped here; it is in the list to show that it is still there beside
    // the three that were.
    EXPECT_EQ(raw.scalar("SELECT GROUP_CONCAT(LOWER(TABLE_NAME) ORDER BY LOWER(TABLE_NAME)) FROM information_schema.VIEWS WHERE "
                         "TABLE_SCHEMA = DATABASE() AND TABLE_NAME IN ('02_FacturacionMC', '05_catalogo', "
                         "'v_contenedores_proceso', '05_eb_sb_det')"),
              "02_facturacionmc,05_catalogo,05_eb_sb_det,v_contenedores_proceso");
    // Three columns: MarcaClt in both line tables and Disp only in itemssalidas.
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND "
                         "COLUMN_NAME IN ('MarcaClt', 'Disp') AND TABLE_NAME IN ('itemsentradas', 'itemssalidas')"),
              "3");
}

TEST_F(UpdateBD, ContainerInvoicingColumnsAndThirdPartyViewsComeToAnOlderDatabase) {
    auto& raw = db().raw();
    // Includes the position in the table, so a column that returns at the end instead of in its
    // former place makes the comparison fail.
    const auto columnas = [&] {
        return raw.scalar("SELECT GROUP_CONCAT(CONCAT(TABLE_NAME, '.', COLUMN_NAME, ' ', COLUMN_TYPE, ' ', ORDINAL_POSITION) "
                          "ORDER BY TABLE_NAME, COLUMN_NAME) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND "
                          "COLUMN_NAME IN ('CodigoContrib', 'FechaIngreso', 'Zona', 'IdItem') AND "
                          "TABLE_NAME IN ('terceros', 'clientes', 'itemsentradas')");
    };
    const QString nuevas = columnas();
    // Three commas mean four columns. Without this, names that match nothing would give two empty
    // lists that agree.
    EXPECT_EQ(nuevas.count(u','), 3) << nuevas.toStdString();
    raw.exec("ALTER TABLE terceros DROP COLUMN CodigoContrib, DROP COLUMN FechaIngreso");
    raw.exec("ALTER TABLE clientes DROP COLUMN Zona");
    raw.exec("ALTER TABLE itemsentradas DROP COLUMN IdItem");
    raw.exec("DROP VIEW `06_terceros1`, `06_terceros2`");
    raw.exec("DELETE FROM check_update WHERE ID IN (18, 19)");
    ed->CargarListaTablas();
    EXPECT_TRUE(nuevo().CheckUpdate(false));
    EXPECT_EQ(raw.scalar("SELECT GROUP_CONCAT(ID ORDER BY ID) FROM check_update WHERE ID IN (18, 19)"), "18,19");
    EXPECT_EQ(columnas(), nuevas);
    // Dropping the column above also took away the index on it, so the step has to create both.
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() AND "
                         "TABLE_NAME = 'itemsentradas' AND INDEX_NAME = 'IdItem'"),
              "1");
    // The client lookup lists the starter's clients, not its suppliers.
    EXPECT_EQ(raw.scalar("SELECT GROUP_CONCAT(IdTercero ORDER BY IdTercero) FROM `06_terceros1`"), "222222222222,900000002");
    // The second lookup gives a different group of third parties than the first, so the two views
    // can't have been made from the same filter.
    EXPECT_EQ(raw.scalar("SELECT GROUP_CONCAT(IdTercero ORDER BY IdTercero) FROM `06_terceros2`"), "800000004,900000003,900000006");
}

}  // namespace

// Step 35 restores the customers' account and widens the third party of the journal to 60
// characters, the same width step 7 gives CodTercero in the entry documents. The fixture is still
// visible here, because the unnamed namespace belongs to this same source file.
TEST_F(UpdateBD, AnOlderDatabaseGetsTheCustomersAccountAndAWideJournalThirdParty) {
    auto& raw = db().raw();
    raw.exec("DELETE FROM puc WHERE Codigo = '13050505'");
    raw.exec("ALTER TABLE diario MODIFY COLUMN Tercero varchar(15) DEFAULT NULL");
    raw.exec("DELETE FROM check_update WHERE ID = 35");
    ed->CargarListaTablas();
    sesion.nivel = 5;
    EXPECT_TRUE(nuevo().CheckUpdate(false));
    EXPECT_EQ(raw.scalar("SELECT Usuario FROM check_update WHERE ID = 35"), "ana");
    // Checks the account together with the one above it: 130505 only sums up (Resumen -1), while
    // 13050505 is the detail account (0) that journal lines are entered on.
    EXPECT_EQ(raw.rows("SELECT Codigo, Resumen FROM puc WHERE Codigo IN ('130505', '13050505') ORDER BY Codigo"),
              (QList<QStringList>{{"130505", "-1"}, {"13050505", "0"}}));
    EXPECT_EQ(raw.scalar("SELECT CHARACTER_MAXIMUM_LENGTH FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
                         "AND TABLE_NAME = 'diario' AND COLUMN_NAME = 'Tercero'"),
              "60");
}
