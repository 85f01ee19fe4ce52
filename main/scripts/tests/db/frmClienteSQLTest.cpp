// The SQL console, offscreen, on a scratch database.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "Connection.h"
#include "ProgramFolder.h"
#include "ClienteServidor.h"
#include "ScriptedAnswers.h"
#include "TestSupport.h"
#include "frmClienteSQL.h"

using namespace telvar;
using namespace telvar::test;
using namespace telvar::scripts;

namespace {

// Each test gets a fresh table t with two rows, a connection of its own and a form shown on it.
// The form works through cn_, while db().raw() is a second connection used to prepare data and
// check it from outside.
class frmClienteSQLTest : public ScratchDbSuite<frmClienteSQLTest> {
protected:
    void SetUp() override {
        ScratchDbSuite::SetUp();
        // A fatal failure or a skip in the base SetUp only leaves that function, so it is checked
        // here; going on would use a scratch database that may not be there.
        if (HasFatalFailure() || IsSkipped()) return;
        db().raw().exec(QStringLiteral("DROP TABLE IF EXISTS t"));
        db().raw().exec(QStringLiteral("CREATE TABLE t (id INT PRIMARY KEY, nombre VARCHAR(20), activo TINYINT(1))"));
        // The flags -1 and 0 are the two cases for a yes/no column: any value but 0 has to show as
        // checked, not just 1.
        db().raw().exec(QStringLiteral("INSERT INTO t VALUES (1, 'uno', -1), (2, 'dos', 0)"));
        cn_ = ado::Connection::create();
        cn_->Open(db().connectionString());
        consola_ = std::make_unique<ConexionConsolaADO>(cn_);
        w_ = std::make_unique<frmClienteSQL>(*consola_);
        w_->show();
    }
    // Types a statement and takes it into the list, as a user would; index 0 of CmdLst is the
    // button that appends.
    void tomar(const QString& s) {
        w_->txtSentencia->setPlainText(s);
        w_->CmdLst_Click(0);
    }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // form goes before the console it was built on.
    ado::ConnectionPtr cn_;
    std::unique_ptr<ConexionConsolaADO> consola_;
    std::unique_ptr<frmClienteSQL> w_;
};

}  // namespace

TEST_F(frmClienteSQLTest, StatementsAreTakenIntoTheList) {
    EXPECT_EQ(w_->windowTitle(), "Editor SQL");
    EXPECT_TRUE(frmClienteSQL::PuedeAbrir("root"));
    EXPECT_FALSE(frmClienteSQL::PuedeAbrir("Admin"));
    w_->CmdLst_Click(0);  // empty box: nothing
    EXPECT_EQ(w_->Lista().Texto(1, 1), "");
    tomar(QStringLiteral("SELECT 1"));
    w_->CmdLst_Click(1);  // not edited since taken: nothing
    tomar(QStringLiteral("SELECT 2"));
    tomar(QStringLiteral("SELECT a,\nb\nFROM t"));
    // Four rows are the heading row plus three statements, which shows that neither the click on
    // an empty box nor the one on unedited text added a row.
    ASSERT_EQ(w_->Lista().Filas(), 4);
    EXPECT_EQ(w_->Lista().Texto(1, 0), "1");
    EXPECT_EQ(w_->Lista().Texto(3, 0), "3");
    // The list keeps line ends as CR LF, although the text was typed with a bare LF.
    EXPECT_EQ(w_->Lista().Texto(3, 1), "SELECT a,\r\nb\r\nFROM t");
    // The widget counts its rows without the heading, so its row 2 is row 3 of Lista(). That
    // statement has three lines and gets three times the height of a one-line row.
    EXPECT_EQ(w_->LstScript->rowHeight(2), 3 * w_->LstScript->rowHeight(0));
    // Entering a row puts its statement in the box.
    w_->LstScript->setCurrentCell(1, 1);
    EXPECT_EQ(w_->txtSentencia->toPlainText(), "SELECT 2");
}

// Answers are queued before the click because the boxes come up while the click is still running;
// they have to be listed in the order the boxes appear.
TEST_F(frmClienteSQLTest, RunAllReportsEachStatementAndFillsTheGrid) {
    tomar(QStringLiteral("UPDATE t SET nombre = 'x'"));
    tomar(QStringLiteral("SELECT id, nombre, activo FROM t ORDER BY id"));
    answers().answerMessage(vbYes).text("Esta seguro de Ejecutar todo el Script\r\nSe ejecutaran 2 Sentencias");
    // One box gathers the results of the whole run, a line for each statement. The UPDATE changes
    // both rows and reports 2; a SELECT has no count, so its line ends after the colon.
    answers().answerMessage(vbOK).text("Sentencia No. 1: Se afectaron 2 Registros\r\nSentencia No. 2: ");
    w_->cmdEjecutar_Click(2);
    EXPECT_ALL_ANSWERED();
    // Three fields give four columns: the grid has one extra column in front, so field n of the
    // query, counted from 0, is at column n + 1. That puts nombre at 2 and activo at 3.
    ASSERT_EQ(w_->Rejilla->columnCount(), 4);
    ASSERT_EQ(w_->Rejilla->rowCount(), 2);
    EXPECT_EQ(w_->Rejilla->item(0, 2)->text(), "x");
    EXPECT_EQ(w_->Rejilla->item(0, 3)->checkState(), Qt::Checked);
    EXPECT_EQ(w_->Rejilla->item(1, 3)->checkState(), Qt::Unchecked);

    // A query without rows leaves the grid empty with its columns.
    EXPECT_EQ(w_->ExecuteSentencia(QStringLiteral("SELECT id FROM t WHERE id < 0")), "");
    EXPECT_EQ(w_->Rejilla->rowCount(), 0);
    // One field plus the extra column in front.
    EXPECT_EQ(w_->Rejilla->columnCount(), 2);

    // Export beside the program, read back by a spreadsheet library (openpyxl): the file is the
    // workbook its name says, numbers are numbers, times and dates are such, texts texts.
    db().raw().exec(QStringLiteral("CREATE TABLE tipos (n INT, d DECIMAL(10,2), h TIME, f DATETIME, x VARCHAR(10))"));
    // The text '00123' is there to catch an export that turns digits into a number, which would
    // lose the leading zeros.
    db().raw().exec(QStringLiteral("INSERT INTO tipos VALUES (7, 1234.5, '01:00:01', '2026-03-04 13:14:15', '00123')"));
    EXPECT_EQ(w_->ExecuteSentencia(QStringLiteral("SELECT * FROM tipos")), "");
    QTemporaryDir dir;
    // The export goes to the program folder, so that is pointed at the temporary directory, which
    // has to live until Python has read the file.
    ProgramFolder::setPath(dir.path());
    answers().answerMessage(vbOK).text("Ok");
    w_->cmdExportar_Click();
    const QString archivo = dir.filePath("DatosExportados.xlsx");
    ASSERT_TRUE(QFile::exists(archivo));
    QProcess py;
    // The script prints the type and value of each cell in sheet row 2, the first row of data
    // below the headings. Checking the Python type as well tells a real date or number from a text
    // that merely looks like one.
    py.start(QFile::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3",
             {"-c", "import openpyxl, sys\nh = openpyxl.load_workbook(sys.argv[1]).active\n"
                    "print('|'.join(f'{type(c.value).__name__} {c.value}' for c in h[2]))",
              archivo});
    ASSERT_TRUE(py.waitForFinished(60000));
    // On the CI machine a missing library has to fail the test, as a skip could go unnoticed;
    // elsewhere the skip comes after the grid checks have already run.
    if (py.exitCode() != 0) {
        if (underCI()) FAIL() << "python3 with openpyxl needed: " << py.readAllStandardError().toStdString();
        GTEST_SKIP() << "no python3 with openpyxl";
    }
    // Five fields give five values, so the extra column in front of the grid is not exported. A
    // TIME comes back as a timedelta, and trimmed() takes off the line end that print adds.
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).trimmed(),
              "int 7|float 1234.5|timedelta 1:00:01|datetime 2026-03-04 13:14:15|str 00123");
}

TEST_F(frmClienteSQLTest, EmptyListSyntaxErrorsAndLeaving) {
    // With nothing taken, the list still has one empty row below its heading. It counts as a
    // statement: the question says 1 and the run reports 0 records.
    answers().answerMessage(vbYes).textContains("Se ejecutaran 1 Sentencias");
    answers().answerMessage(vbOK).text("Sentencia No. 1: Se afectaron 0 Registros");
    w_->cmdEjecutar_Click(0);

    // Index 1 runs the text in the box directly, so nothing is taken into the list first and no
    // question about the whole script comes up.
    w_->txtSentencia->setPlainText(QStringLiteral("SELEC mal FROM t"));
    answers().answerMessage(vbOK).text(
        "La Sentencia se ejecuto con errores, Revise las Palabras Reservadas o los Nombres de Campo");
    w_->cmdEjecutar_Click(1);
    w_->txtSentencia->setPlainText(QStringLiteral("SELECT * FROM no_hay"));
    // A missing table has its own message, apart from the one for bad syntax; neither offers
    // Abort, Retry or Ignore.
    answers().answerMessage(vbOK).text("Nombre de tabla o consulta incorrecto");
    w_->cmdEjecutar_Click(1);

    // Both answers are tried on the same window: No has to leave it open, and only then can Yes be
    // seen to close it.
    answers().answerMessage(vbNo).title("Salir del Editor");
    w_->cmdSalir_Click();
    EXPECT_TRUE(w_->isVisible());
    answers().answerMessage(vbYes).title("Salir del Editor");
    w_->cmdSalir_Click();
    EXPECT_FALSE(w_->isVisible());
}

TEST_F(frmClienteSQLTest, OtherErrorsAskAbortRetryOrIgnore) {
    // The id 1 is already in t, so the primary key refuses this row with the server's
    // duplicate-key error 1062, which has no message of its own in the console.
    tomar(QStringLiteral("INSERT INTO t VALUES (1, 'otra', 0)"));
    tomar(QStringLiteral("UPDATE t SET nombre = 'x' WHERE id = 2"));
    answers().answerMessage(vbYes).textContains("Se ejecutaran 2 Sentencias");
    answers().answerMessage(vbIgnore).title("Error inesperado").textContains("Ocurrió el error 1062: ");
    // Ignore goes on with the next statement. The failed one leaves no line in the report, and the
    // second keeps its number 2 instead of moving up to 1.
    answers().answerMessage(vbOK).text("Sentencia No. 2: Se afectaron 1 Registros");
    w_->cmdEjecutar_Click(2);
    EXPECT_ALL_ANSWERED();

    // Retry runs the statement again; Abort ends the run.
    w_->txtSentencia->setPlainText(QStringLiteral("INSERT INTO t VALUES (1, 'otra', 0)"));
    // A single click uses up both answers: the retried insert meets the same duplicate and fails
    // again, and Abort then ends the run without a report box.
    answers().answerMessage(vbRetry).textContains("Ocurrió el error 1062: ");
    answers().answerMessage(vbAbort).textContains("Ocurrió el error 1062: ");
    w_->cmdEjecutar_Click(1);
    EXPECT_ALL_ANSWERED();
}

// "Abrir Script..." shows the file's statements in the list and runs nothing; "Ejecutar todo"
// asks and runs it whole in one transaction, on the console's session: what a definition made
// permanent stays, everything after it is rolled back with the failing statement, and the end
// says so; a temporary table the script made is there for the next statement typed.
TEST_F(frmClienteSQLTest, OpenScriptShowsTheFileAndRunsItWholeOnlyWhenAsked) {
    QTemporaryDir dir;
    // Writes the bytes as they are, so CR LF stays CR LF. The QFile closes when the lambda
    // returns, which puts the content on disk before the form opens the path. EXPECT is used since
    // ASSERT cannot stand in a function that returns a value.
    auto escribir = [&](const char* nombre, const QByteArray& texto) {
        const QString ruta = dir.filePath(QString::fromLatin1(nombre));
        QFile f(ruta);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto);
        return ruta;
    };
    answers().answerOpenFile(escribir("bien.sql", "INSERT INTO t VALUES (3, 'tres', 0);\r\n"
                                                  "DELETE FROM t WHERE id = 2;\r\n"
                                                  "CREATE TEMPORARY TABLE tmp_ver (n INT);\r\n"
                                                  "INSERT INTO tmp_ver VALUES (41);\r\n"));
    w_->CargarTxt_Click();
    EXPECT_ALL_ANSWERED();
    // Read through the other connection: loading the file must not have touched the table.
    EXPECT_EQ(db().raw().scalar("SELECT GROUP_CONCAT(nombre ORDER BY id) FROM t"), "uno,dos");
    ASSERT_EQ(w_->Lista().Filas(), 5);
    // The list holds each statement without its closing semicolon.
    EXPECT_EQ(w_->Lista().Texto(2, 1), "DELETE FROM t WHERE id = 2");
    EXPECT_EQ(w_->txtSentencia->toPlainText(), "INSERT INTO t VALUES (3, 'tres', 0)");
    // Said No, nothing runs.
    answers().answerMessage(vbNo).text("Esta seguro de Ejecutar todo el Script\r\nSe ejecutaran 4 Sentencias");
    // Clicks the real button instead of calling the handler, so the link between the two is tested
    // as well.
    w_->cmdEjecutar[2]->click();
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(db().raw().scalar("SELECT GROUP_CONCAT(nombre ORDER BY id) FROM t"), "uno,dos");
    answers().answerMessage(vbYes).text("Esta seguro de Ejecutar todo el Script\r\nSe ejecutaran 4 Sentencias");
    answers().answerMessage(vbOK).text("Sentencias Ejecutadas: 4");
    w_->cmdEjecutar[2]->click();
    EXPECT_ALL_ANSWERED();
    // Row 2 is gone and row 3 is there, seen from another connection, so the script's transaction
    // was committed.
    EXPECT_EQ(db().raw().scalar("SELECT GROUP_CONCAT(nombre ORDER BY id) FROM t"), "uno,tres");
    // A temporary table is visible only to the connection that made it. One affected record proves
    // that the script and the typed statement share the console's session.
    w_->txtSentencia->setPlainText(QStringLiteral("UPDATE tmp_ver SET n = n + 1"));
    answers().answerMessage(vbOK).text("Se afectaron 1 Registros");
    w_->cmdEjecutar[1]->click();
    EXPECT_ALL_ANSWERED();

    answers().answerOpenFile(escribir("mal.sql", "INSERT INTO t VALUES (4, 'cuatro', 0);\r\n"
                                                 "CREATE TABLE t2 (id INT) ENGINE=InnoDB;\r\n"
                                                 "INSERT INTO t VALUES (5, 'cinco', 0);\r\n"
                                                 "INSERT INTO t VALUES (5, 'repetido', 0);\r\n"));
    w_->CargarTxt_Click();
    answers().answerMessage(vbYes).textContains("Se ejecutaran 4 Sentencias");
    // CREATE TABLE commits what came before it, so statements 1 and 2 stay. Statement 4 repeats id
    // 5 and fails, which also undoes statement 3.
    answers().answerMessage(vbOK).textContains("Error Ejecutando Script: falló la sentencia 4 de 4: INSERT INTO t VALUES (5, "
                                               "'repetido', 0)\r\n").textContains("Quedaron hechas las 2 primeras sentencias");
    w_->cmdEjecutar_Click(2);
    EXPECT_ALL_ANSWERED();
    // Id 4 was made permanent by the CREATE TABLE; id 5 is missing because its insert was rolled
    // back.
    EXPECT_EQ(db().raw().scalar("SELECT GROUP_CONCAT(id ORDER BY id) FROM t"), "1,3,4");
    // The script's transaction must not outlive it: with autocommit left off, later typed
    // statements would stay uncommitted.
    EXPECT_EQ(cn_->scalar(QStringLiteral("SELECT @@autocommit")), "1");

    // A file that cannot be read is trapped; Retry asks again, Abort ends.
    const QString falta = dir.filePath(QStringLiteral("no_hay.sql"));
    // One file choice is queued for two error boxes, so Retry reads the same path again without
    // opening the file dialog a second time.
    answers().answerOpenFile(falta);
    answers().answerMessage(vbRetry).title("Error inesperado").textContains(QString::fromUtf8("Ocurrió el error # :53: "));
    answers().answerMessage(vbAbort).title("Error inesperado").textContains(QString::fromUtf8("Ocurrió el error # :53: "));
    w_->CargarTxt_Click();
    EXPECT_ALL_ANSWERED();
}

// A file the server's own dump tool wrote (DELIMITER blocks, its character set, raw bytes of blobs,
// bits and geometry, views through placeholders) runs whole: every table, view, trigger, routine
// and event comes out as the source holds it, and the console's session keeps its own settings.
TEST_F(frmClienteSQLTest, AServerDumpRunsWholeAndLeavesTheSessionAsItWas) {
    auto& raw = db().raw();
    const QString origen = db().name() + QStringLiteral("_o");
    // The drop at the end is not reached when an ASSERT stops the test, so a source database from
    // such a run is removed first.
    raw.exec("DROP DATABASE IF EXISTS `" + origen + "`");
    raw.exec("CREATE DATABASE `" + origen + "` CHARACTER SET utf8mb4");
    // Made in the source database itself, as its objects name no other.
    auto fuente = ado::Connection::create();
    fuente->Open(connectionString(origen));
    // Each object is a hard case for the splitter: quotes, a backslash and raw bytes in data,
    // semicolons inside bodies and a view on another view. The rows go in before the trigger
    // exists, so bitacora is empty; if loading the dump fired the trigger, its checksum would
    // differ.
    for (const QString& sql : QStringList{
             QStringLiteral("CREATE TABLE cosas (id INT PRIMARY KEY, nombre VARCHAR(40), datos BLOB, marca BIT(8), sitio POINT, "
                            "hora TIMESTAMP NULL) CHARACTER SET utf8mb4"),
             QStringLiteral("INSERT INTO cosas VALUES (1, _utf8mb4 0x") +
                 QString::fromLatin1(QStringLiteral("\u00d1and\u00fa \U0001F600 \\'x").toUtf8().toHex()) +
                 QStringLiteral(", 0xFF00C3BF27, b'10100101', ST_GeomFromText('POINT(1.5 -2)'), '2026-03-04 13:14:15')"),
             QStringLiteral("INSERT INTO cosas VALUES (2, 'dos', NULL, b'0', NULL, NULL)"),
             QStringLiteral("CREATE TABLE bitacora (n INT)"),
             QStringLiteral("CREATE TRIGGER tr_cosas AFTER INSERT ON cosas FOR EACH ROW BEGIN INSERT INTO bitacora VALUES (NEW.id); END"),
             QStringLiteral("CREATE PROCEDURE pr_doble(IN a INT) BEGIN SELECT a * 2; SELECT '\u00f1;'; END"),
             QStringLiteral("CREATE FUNCTION fn_doble(a INT) RETURNS INT DETERMINISTIC BEGIN RETURN a * 2; END"),
             QStringLiteral("CREATE EVENT ev_limpiar ON SCHEDULE EVERY 1 DAY DISABLE DO DELETE FROM bitacora"),
             QStringLiteral("CREATE VIEW v_nombres AS SELECT id, nombre FROM cosas"),
             QStringLiteral("CREATE VIEW v_uno AS SELECT nombre FROM v_nombres WHERE id = 1")})
        fuente->Execute(sql);
    fuente->Close();
    QTemporaryDir dir;
    const QString volcado = dir.filePath(QStringLiteral("volcado.sql"));
    // The dump tool leaves out routines and events unless asked, while triggers come by default.
    // An empty result means the tool succeeded.
    const QString fallo = runServerClient(QStringLiteral("mariadb-dump"), {"--routines", "--events", origen}, {}, volcado);
    ASSERT_TRUE(fallo.isEmpty()) << fallo.toStdString();

    // These are settings a dump changes for its own run, and the current database. They are read
    // on the console's connection before and after, since each session has its own.
    const QString ajustes = QStringLiteral("SELECT CONCAT_WS('|', @@SESSION.sql_mode, @@character_set_client, "
                                           "@@character_set_results, @@time_zone, @@foreign_key_checks, DATABASE())");
    const QString antes = cn_->scalar(ajustes);
    answers().answerOpenFile(volcado);
    w_->CargarTxt_Click();
    answers().answerMessage(vbYes).textContains("Esta seguro de Ejecutar todo el Script");
    answers().answerMessage(vbOK).textContains("Sentencias Ejecutadas: ");
    w_->cmdEjecutar_Click(2);
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(cn_->scalar(ajustes), antes);

    // Describes each table by name, type and a fingerprint of its content. Only names found in the
    // source are taken, as the scratch database also has t. CHECKSUM TABLE does not work on views,
    // so for those the rows are counted.
    const auto tablas = [&](const QString& base) {
        QList<QStringList> r;
        for (const QStringList& t : raw.rows("SELECT TABLE_NAME, TABLE_TYPE FROM information_schema.TABLES WHERE TABLE_SCHEMA = '" +
                                             base + "' AND TABLE_NAME IN (SELECT TABLE_NAME FROM information_schema.TABLES "
                                             "WHERE TABLE_SCHEMA = '" + origen + "') ORDER BY 1"))
            r << QStringList{t[0], t[1],
                             t[1] == u"VIEW" ? raw.scalar("SELECT COUNT(*) FROM `" + base + "`.`" + t[0] + "`")
                                             : raw.rows("CHECKSUM TABLE `" + base + "`.`" + t[0] + "`")[0][1]};
        return r;
    };
    const auto objetos = [&](const QString& base) {
        auto r = raw.rows("SELECT TRIGGER_NAME, ACTION_STATEMENT FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = '" + base +
                          "' ORDER BY 1");
        r << raw.rows("SELECT ROUTINE_NAME, ROUTINE_TYPE, ROUTINE_DEFINITION FROM information_schema.ROUTINES WHERE "
                      "ROUTINE_SCHEMA = '" + base + "' ORDER BY 1, 2");
        r << raw.rows("SELECT EVENT_NAME, EVENT_DEFINITION FROM information_schema.EVENTS WHERE EVENT_SCHEMA = '" + base +
                      "' ORDER BY 1");
        r << raw.rows("SELECT TABLE_NAME, VIEW_DEFINITION FROM information_schema.VIEWS WHERE TABLE_SCHEMA = '" + base +
                      "' ORDER BY 1");
        // View definitions name their database, which differs between source and copy; putting one
        // common word in its place makes the two lists comparable.
        for (QStringList& f : r)
            for (QString& c : f) c.replace(u'`' + base + u'`', QStringLiteral("`base`"));
        return r;
    };
    const auto original = tablas(origen);
    // The tables cosas and bitacora and the two views. The fixed number keeps two empty lists from
    // passing as equal.
    ASSERT_EQ(original.size(), 4);
    EXPECT_EQ(tablas(db().name()), original);
    EXPECT_EQ(objetos(db().name()), objetos(origen));
    // One trigger, two routines, one event and two views.
    EXPECT_EQ(objetos(origen).size(), 6);
    // Compares bytes, so a character set conversion that looks right on screen would still show.
    // Row 1 is used because it has no NULL in these columns, and one NULL would make the whole
    // CONCAT NULL.
    EXPECT_EQ(raw.scalar("SELECT HEX(CONCAT(nombre, datos, marca, ST_AsBinary(sitio))) FROM `" + db().name() + "`.cosas WHERE id = 1"),
              raw.scalar("SELECT HEX(CONCAT(nombre, datos, marca, ST_AsBinary(sitio))) FROM `" + origen + "`.cosas WHERE id = 1"));
    raw.exec("DROP DATABASE `" + origen + "`");
}
