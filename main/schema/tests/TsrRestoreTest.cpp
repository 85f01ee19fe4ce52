// The folder restore: a company's backup folder, and the backup window's ".zip", restored into a
// new database and compared table by table and object by object; the order of the foreign keys;
// the name questions; the progress texts the window shows.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QLineEdit>
#include <QProgressBar>
#include <QLabel>
#include <QGroupBox>
#include <QTabWidget>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "AdoRunner.h"
#include "BaseDatosPrueba.h"
#include "CierreAnio.h"
#include "CompanyDbSuite.h"
#include "CuentasRestauracion.h"
#include "FrmBackUP.h"
#include "OpenTsrADO.h"
#include "RawOdbc.h"
#include "ScriptedAnswers.h"
#include "SharedAccounts.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrBackUP.h"
#include "TsrRestore.h"
#include "TextoArchivo.h"
#include "TsrZip.h"
#include "ServerGrants.h"

using namespace telvar;
using telvar::schema::TsrRestore;
using telvar::test::answers;

namespace {

TEST(TsrRestoreTexts, StrDTFindsTheTableByItsWholeName) {
    // The names start like one another: `items` opens `itemssalidas`, and `item` opens both. A
    // search by the beginning of the name would return the wrong definition, or find one for
    // `item`.
    const QString bloque = "CREATE TABLE `items` (\r\n  `a` int\r\n); \r\n#FILE = items.DAT\r\n"
                           "CREATE TABLE `itemssalidas` (\r\n  `b` int\r\n); \r\n#FILE = itemssalidas.DAT\r\n"
                           "CREATE TABLE `sinfilas` (\r\n  `c` int\r\n); \r\n";
    // The definition ends with its semicolon: the blank, the line end and the #FILE line after it
    // stay out.
    EXPECT_EQ(TsrRestore::StrDT(bloque, "items"), "CREATE TABLE `items` (\r\n  `a` int\r\n);");
    EXPECT_EQ(TsrRestore::StrDT(bloque, "itemssalidas"), "CREATE TABLE `itemssalidas` (\r\n  `b` int\r\n);");
    // A backup without rows has no "#FILE" line: the statement ends the definition.
    EXPECT_EQ(TsrRestore::StrDT(bloque, "sinfilas"), "CREATE TABLE `sinfilas` (\r\n  `c` int\r\n);");
    // A name that is no table's whole name and an empty block both give an empty text, not an
    // error.
    EXPECT_EQ(TsrRestore::StrDT(bloque, "item"), "");
    EXPECT_EQ(TsrRestore::StrDT("", "items"), "");
}

TEST(TsrRestoreTexts, ABlockEndsAtTheNextHeaderPresent) {
    const QString s = "#  DEFINICION DE TABLAS\r\nT;\r\n#  DEFINICION DE FUNCIONES\r\nF;\r\n#  DEFINICION DE TRIGGERS\r\nG;\r\n"
                      "SET FOREIGN_KEY_CHECKS=1;\r\n";
    // The header itself belongs to its block. This one stops at FUNCIONES because that is the next
    // header the text has, whatever sections are absent in between.
    EXPECT_EQ(TsrRestore::Bloque(s, "#  DEFINICION DE TABLAS"), "#  DEFINICION DE TABLAS\r\nT;\r\n");
    // No header follows the last section: the SET FOREIGN_KEY_CHECKS=1 line closes it and is left
    // out of the block.
    EXPECT_EQ(TsrRestore::Bloque(s, "#  DEFINICION DE TRIGGERS"), "#  DEFINICION DE TRIGGERS\r\nG;\r\n");
    EXPECT_EQ(TsrRestore::Bloque(s, "#  DEFINICION DE VISTAS"), "");
}

TEST(TsrRestoreTexts, TheWindowShowsTheProgressTexts) {
    schema::InstalarMenusCopia();
    dbaccess::FrmBackUP w;
    w.setAccion("RESTAURAR");
    EXPECT_FALSE(w.Fichas->isTabVisible(0));
    EXPECT_TRUE(w.Fichas->isTabEnabled(1));
    EXPECT_EQ(w.Fichas->currentIndex(), 1);
    // A message is a code, the separator U+00AC and its data. #001 carries the number of steps and
    // #002 the step reached, shown as "3 de 9"; MsgStatusP moves the bar of the whole run and
    // MsgStatusS the bar of the stage.
    w.MsgStatusP("#000\u00ACPreparando datos...");
    w.MsgStatusP("#001\u00AC9");
    EXPECT_EQ(w.ProgressBar2->maximum(), 9);
    // Announcing the number of steps already shows step 1, before a #002 message arrives.
    EXPECT_EQ(w.LblStatusRestore->text(), "1 de 9");
    w.MsgStatusP("#002\u00AC3");
    EXPECT_EQ(w.ProgressBar2->value(), 3);
    EXPECT_EQ(w.LblStatusRestore->text(), "3 de 9");
    EXPECT_EQ(w.LblObjetoRestore->text(), "..");
    w.MsgStatusS("#000\u00ACRestaurando Tablas");
    EXPECT_EQ(w.FrameEtapa->title(), "Restaurando Tablas");
    w.MsgStatusS("#001\u00AC0");
    // A stage with nothing to do announces 0 steps, and the bar takes 1 as its maximum: a Qt
    // progress bar that runs from 0 to 0 shows a busy sign in place of a position.
    EXPECT_EQ(w.ProgressBar3->maximum(), 1);
    w.MsgStatusS("#002\u00AC1\u00ACNivel: 1 - a");
    EXPECT_EQ(w.Label3->text(), "1 de 1");
    EXPECT_EQ(w.Label4->text(), "Nivel: 1 - a");
    w.MsgStatusS("otra cosa");
    // A text without a code is shown as it came, in the label of the whole run, even though it
    // arrived through the stage's slot.
    EXPECT_EQ(w.LblStatusRestore->text(), "otra cosa");
}

// An empty backup script says so, before the server is asked anything.
TEST(TsrRestoreTexts, AnEmptyScriptSaysSo) {
    QTemporaryDir tmp;
    QFile f(tmp.filePath("script.sql"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file has two bytes and still counts as empty, so the check has to look at the content
    // and not at the size.
    f.write("\r\n");
    f.close();
    dbaccess::TsrADO sinAbrir;
    TsrRestore rst;
    rst.ED = &sinAbrir;
    QString nombre;
    answers().answerMessage(vbOK).textContains("está vacío: no hay nada que restaurar");
    rst.Restore(f.fileName(), false, nombre, true, true);
    EXPECT_ALL_ANSWERED();
    EXPECT_FALSE(rst.Restaurado);
}

// What a restore answered.
struct Restauracion {
    bool restaurado = false;
    // The report as Restore left it; the tests look in it for the lines beginning with "#" that
    // tell what failed.
    QString reporte;
};

// Restores a backup folder into database `base` as the restore window does, on the session's
// server account, answering the reports it shows: a new database when `crear`, else into the
// existing one, whose tables of the same names it replaces. `antes` sees the restore first.
Restauracion RestaurarEn(dbaccess::TsrADO& ed, const QString& carpeta, const QString& base, bool crear = false, bool xml = false,
                         const std::function<void(TsrRestore&)>& antes = {}) {
    const auto s = telvar::test::serverInfo();
    // Restore works with the account of the session, whatever account `ed` was opened with: the
    // test of rst_bajo changes just these two values and gets its refusal.
    Sesion().cuentaServidor = s.user;
    Sesion().claveServidor = s.password;
    TsrRestore rst;
    rst.ED = &ed;
    // Restore returns when the run is over, so a test that wants to follow it, as the one that
    // kills connections does, must connect to the signals here.
    if (antes) antes(rst);
    // Restore gets a variable for the name, not a constant: callers read it afterwards to learn
    // the name in use. The copy keeps `base` out of its reach.
    QString nombre = base;
    // How many reports a run shows depends on how it goes, so eight answers are queued and the
    // reset after the run drops those left over. Without it they would answer the questions of a
    // later restore.
    for (int i = 0; i < 8; ++i) answers().answerButton(0);
    rst.Restore(carpeta + "/script.sql", xml, nombre, crear, true);
    answers().reset();
    return {rst.Restaurado, rst.Reporte};
}

// Tests on the company's own database: each backs up db() with respaldar() and restores the folder
// under a name derived from nueva() on the same server. db() outlives the single test, so what a
// test adds to it has to be undone, by the test or by TearDown.
class Restaurar : public telvar::test::CompanyDbSuite<Restaurar> {
protected:
    void SetUp() override {
        CompanyDbSuite::SetUp();
        // A skip or a fatal failure inside the base's SetUp returns from that function alone.
        // Without this check the lines below would go on with a database that may not exist.
        if (IsSkipped() || HasFatalFailure()) return;
        ed = telvar::test::openTsrADO(db().name());
        ASSERT_TRUE(ed);
        const auto s = telvar::test::serverInfo();
        Sesion().cuentaServidor = s.user;
        Sesion().claveServidor = s.password;
        // Names left by a run that was cut short go first; otherwise the restore would find them
        // taken and ask for another name.
        for (const QString& n : {nueva(), nueva() + "b"}) db().raw().exec("DROP DATABASE IF EXISTS `" + n + "`");
    }
    void TearDown() override {
        // GoogleTest calls TearDown after a skipped or failed SetUp too, when there may be no
        // database to work on.
        if (!db_) return;
        for (const QString& n : {nueva(), nueva() + "b"}) db().raw().exec("DROP DATABASE IF EXISTS `" + n + "`");
        db().raw().exec("DROP USER IF EXISTS 'rst_jefe'@'127.0.0.1'");
        db().raw().exec("DELETE FROM usuarios WHERE IdUsuario = 'rst_jefe'");
        // The keys tie these tables together, w_ciclo1 and w_ciclo2 in a circle, so no order of
        // dropping would satisfy them. The checks go back on afterwards because the connection is
        // used again.
        db().raw().exec("SET FOREIGN_KEY_CHECKS=0");
        for (const char* t : {"x_hoja", "y_medio", "z_base", "w_ciclo1", "w_ciclo2"})
            db().raw().exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(t)));
        db().raw().exec("SET FOREIGN_KEY_CHECKS=1");
    }
    // Built on the name of this program's database, which keeps it apart from the names of
    // programs running at the same time.
    static QString nueva() { return db().name() + "_rst"; }
    // Backs up the database into a folder under `tmp` and returns its path, where script.sql lies.
    // The folder disappears with the fixture, so it serves within one test.
    QString respaldar(const QString& nombre) {
        dbaccess::TsrBackUP bk;
        bk.setRutaBackUPs(tmp.path() + "/");
        bk.setNombreBK(nombre);
        bk.ED = ed.get();
        bk.dbBackup();
        return bk.Carpeta();
    }
    // Tables, views, routines and triggers as one list of name and kind, in a fixed order, so that
    // two databases can be compared with a single ==. A caller that changes the names must sort
    // again.
    QList<QStringList> objetos(const QString& base) {
        const QString b = "'" + base + "'";
        return db().raw().rows("SELECT TABLE_NAME, TABLE_TYPE FROM information_schema.TABLES WHERE TABLE_SCHEMA = " + b +
                               " UNION ALL SELECT ROUTINE_NAME, ROUTINE_TYPE FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = " +
                               b + " UNION ALL SELECT TRIGGER_NAME, 'TRIGGER' FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = " +
                               b + " ORDER BY 1, 2");
    }
    // The restored company starts without the statements accepted on the other one.
    void mismasTablas(const QString& base) {
        // The list comes from the original, so a table that did not arrive fails here, while an
        // extra one in the copy goes unseen. Column 0 of the answer is the table's full name,
        // which differs between the databases; column 1 is the checksum.
        for (const auto& t : db().raw().rows("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = '" + db().name() +
                                             "' AND TABLE_TYPE = 'BASE TABLE' AND TABLE_NAME <> 'sentencias_aceptadas'"))
            EXPECT_EQ(db().raw().rows("CHECKSUM TABLE `" + base + "`.`" + t[0] + "`").value(0).value(1),
                      db().raw().rows("CHECKSUM TABLE `" + db().name() + "`.`" + t[0] + "`").value(0).value(1))
                << t[0].toStdString();
    }

    // A connection apart from db().raw(): restores run through this one and the tests look at the
    // results through the other.
    std::unique_ptr<dbaccess::TsrADO> ed;
    QTemporaryDir tmp;
};

TEST_F(Restaurar, AFolderBackupComesBackTableByTableOnAConnectionOfItsOwn) {
    // MIN and MAX pick two rows to carry the two regime texts. In a table of one row both updates
    // would land on it and the second would win.
    const QString tercero = db().raw().scalar("SELECT MIN(IdTercero) FROM terceros");
    const QString otro = db().raw().scalar("SELECT MAX(IdTercero) FROM terceros");
    db().raw().exec("UPDATE terceros SET Regimen = 'SIN REGIMEN TRIBUTARIO' WHERE IdTercero = '" + tercero + "'");
    db().raw().exec("UPDATE terceros SET Regimen = '  COMUN ' WHERE IdTercero = '" + otro + "'");
    // A program user with an account of his own enters the restored company as he entered this one.
    db().raw().exec("CREATE USER IF NOT EXISTS 'rst_jefe'@'127.0.0.1' IDENTIFIED BY 'clave jefe'");
    // The account gets a right on the old database and none on the new one, so its sign-in to
    // nueva() further down succeeds only if the restore grants it something there.
    db().raw().exec(ado::ServerGrants::grantOnDatabase("SHOW VIEW", db().name(), "'rst_jefe'@'127.0.0.1'"));
    db().raw().exec("INSERT INTO usuarios (IdUsuario, PassWord, Nombre, Nivel, Activo) VALUES ('rst_jefe', '', 'Jefe', 4, -1)");
    const QString carpeta = respaldar("completo");
    TsrRestore rst;
    rst.ED = ed.get();
    QStringList p, s;
    // The signals are sent while Restore runs, so both lists have to be connected before the call.
    QObject::connect(&rst, &TsrRestore::MsgStatusP, [&](const QString& m) { p << m; });
    QObject::connect(&rst, &TsrRestore::MsgStatusS, [&](const QString& m) { s << m; });
    QString nombre = nueva();
    answers().answerButton(0).textContains("terceros");  // the report of the tables
    rst.Restore(carpeta + "/script.sql", false, nombre, true, true);
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(nombre, nueva());
    // The caller's connection stays on its database.
    EXPECT_EQ(ed->OpenRS("SELECT DATABASE()")->Fields().Item(0).Value().toText(), db().name());
    auto esperados = objetos(db().name());
    // The backup names routines in lower case; the server finds them in any case.
    for (auto* l : {&esperados}) for (auto& o : *l) o[0] = o[0].toLower();
    // Which statements were accepted stays with the company they were accepted on.
    esperados.removeIf([](const QStringList& o) { return o[0] == "sentencias_aceptadas"; });
    auto restaurados = objetos(nueva());
    for (auto& o : restaurados) o[0] = o[0].toLower();
    // The server ordered the names by its own collation and the spelling has changed since. Both
    // lists are sorted again by the same rule, or equal contents could compare as different.
    std::sort(esperados.begin(), esperados.end());
    std::sort(restaurados.begin(), restaurados.end());
    EXPECT_EQ(restaurados, esperados) << rst.Reporte.toStdString();
    const auto srv = telvar::test::serverInfo();
    dbaccess::TsrADO jefe;
    ado::ConnectionPtr cnJefe;
    EXPECT_TRUE(jefe.AbrirCN(cnJefe, dbaccess::MYSQL50, srv.host, nueva(), "rst_jefe", "clave jefe", QString::number(srv.port)))
        << rst.Reporte.toStdString();
    // A failed sign-in has been reported above; there is no connection to ask then.
    if (cnJefe) {
        EXPECT_EQ(jefe.OpenRS("SELECT Nombre FROM usuarios WHERE IdUsuario = 'rst_jefe'")->Fields().Item(0).Value().toText(), "Jefe");
    }
    // The regime rule: words after "SIN REGIMEN" and blanks around go.
    db().raw().exec("UPDATE terceros SET Regimen = 'SIN REGIMEN' WHERE IdTercero = '" + tercero + "'");
    // The original takes the values the restore should have written: 'SIN REGIMEN TRIBUTARIO'
    // becomes 'SIN REGIMEN' and '  COMUN ' becomes 'COMUN'. The checksums below then agree only if
    // the rule was applied to the copy and no other row of the table changed.
    db().raw().exec("UPDATE terceros SET Regimen = 'COMUN' WHERE IdTercero = '" + otro + "'");
    mismasTablas(nueva());
    QStringList etapas;
    for (const QString& m : p)
        if (m.startsWith("#002")) etapas << m.section(QChar(0xAC), 1, 1);
    // Field 1 is what follows the code, so "#002¬4" gives "4". The numbers go from 2 straight to 4
    // and end with 9.
    EXPECT_EQ(etapas, (QStringList{"1", "2", "4", "5", "6", "7", "8", "9"}));
    EXPECT_TRUE(s.contains("#000\u00ACRestaurando Tablas"));
}

// A backup without the closed-month guards (an older program's, or one that took them out)
// restores a company whose closed months the server holds all the same.
TEST_F(Restaurar, ARestoredCompanyHoldsItsClosedMonthsWhateverTheBackupCarried) {
    auto& raw = db().raw();
    // Counts the guards of one database. The backslashes make the underscores literal, because a
    // bare _ in LIKE matches any character.
    const auto guardas = [&](const QString& base) {
        return raw.scalar("SELECT COUNT(*) FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = '" + base +
                          "' AND TRIGGER_NAME LIKE 'tri\\_mes\\_%'");
    };
    const QString todas = guardas(db().name());
    // With no guards at the start the comparison at the end would be 0 with 0 and prove nothing.
    ASSERT_NE(todas, "0");
    for (const auto& t : raw.rows("SELECT TRIGGER_NAME FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = DATABASE() AND "
                                  "TRIGGER_NAME LIKE 'tri\\_mes\\_%'"))
        raw.exec("DROP TRIGGER `" + t[0] + "`");
    // RC1 belongs to month 2603, which the next statement closes, so the folder carries a document
    // of a closed month and no trigger that protects it.
    raw.exec("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Mes) VALUES ('RC1', 'CD', 'RC1', '2603')");
    raw.exec("UPDATE meses SET Estado = 'C' WHERE IdMes = '2603'");
    const QString carpeta = respaldar("singuardas");
    // The company returns to its former state: the month open, the document gone and, last, the
    // guards again from the program's own script. Later tests on db() rely on them.
    raw.exec("UPDATE meses SET Estado = 'A' WHERE IdMes = '2603'");
    raw.exec("DELETE FROM transacciones WHERE IdTransaccion = 'RC1'");
    {
        telvar::schema::AdoRunner r(*ed->CN());
        telvar::schema::CompanyDatabase::runFile(r, QString::fromLatin1(telvar::schema::kClosedMonthsFile));
    }
    TsrRestore rst;
    rst.ED = ed.get();
    QString nombre = nueva();
    answers().answerButton(0).textContains("terceros");
    rst.Restore(carpeta + "/script.sql", false, nombre, true, true);
    EXPECT_ALL_ANSWERED();
    EXPECT_TRUE(rst.Restaurado) << rst.Reporte.toStdString();
    EXPECT_EQ(guardas(nueva()), todas);
    // The folder had no guards, so a refusal here can come only from those the restore put in by
    // itself. The exception is the expected result.
    EXPECT_THROW(raw.exec("UPDATE `" + nueva() + "`.transacciones SET Concepto = 'x' WHERE IdTransaccion = 'RC1'"),
                 telvar::test::OdbcError);
    // RC1 was entered without a Concepto, so an empty text means the refused update left no trace.
    EXPECT_EQ(raw.scalar("SELECT Concepto FROM `" + nueva() + "`.transacciones WHERE IdTransaccion = 'RC1'"), "");
    // The counters' routines are the program's too: they raise a number with the caller's rights only.
    EXPECT_EQ(raw.scalar("SELECT GROUP_CONCAT(SECURITY_TYPE ORDER BY ROUTINE_NAME) FROM information_schema.ROUTINES WHERE "
                         "ROUTINE_SCHEMA = '" + nueva() + "' AND ROUTINE_NAME IN ('fn_tomar_comprobante', 'fn_tomar_consecutivo', "
                         "'sp_nuevo_encabezado', 'sp_nuevo_encabezado_siguiente', 'sp_tomar_comprobante', 'sp_tomar_consecutivo')"),
              "INVOKER,INVOKER,INVOKER,INVOKER,INVOKER,INVOKER");
    // One definer for the six routines. That none of the six is missing follows from the list
    // above, which has the word INVOKER six times.
    EXPECT_EQ(raw.scalar("SELECT COUNT(DISTINCT DEFINER) FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = '" + nueva() +
                         "' AND ROUTINE_NAME IN ('fn_tomar_comprobante', 'fn_tomar_consecutivo', 'sp_nuevo_encabezado', "
                         "'sp_nuevo_encabezado_siguiente', 'sp_tomar_comprobante', 'sp_tomar_consecutivo')"),
              "1");
}

TEST_F(Restaurar, TablesGoInTheOrderOfTheirKeysAndCyclesLast) {
    auto& raw = db().raw();
    // The names run against the keys: x_hoja needs y_medio, and y_medio needs z_base. An
    // alphabetical order would put each child before its parent, so it cannot pass by chance.
    raw.exec("CREATE TABLE z_base (id INT PRIMARY KEY) ENGINE=InnoDB");
    raw.exec("CREATE TABLE y_medio (id INT PRIMARY KEY, b INT, CONSTRAINT y_z FOREIGN KEY (b) REFERENCES z_base (id)) ENGINE=InnoDB");
    raw.exec("CREATE TABLE x_hoja (id INT PRIMARY KEY, m INT, CONSTRAINT x_y FOREIGN KEY (m) REFERENCES y_medio (id)) ENGINE=InnoDB");
    raw.exec("CREATE TABLE w_ciclo1 (id INT PRIMARY KEY, o INT) ENGINE=InnoDB");
    raw.exec("CREATE TABLE w_ciclo2 (id INT PRIMARY KEY, o INT, CONSTRAINT c2_c1 FOREIGN KEY (o) REFERENCES w_ciclo1 (id)) ENGINE=InnoDB");
    // The first key of the circle has to wait until both tables exist, hence the ALTER TABLE.
    raw.exec("ALTER TABLE w_ciclo1 ADD CONSTRAINT c1_c2 FOREIGN KEY (o) REFERENCES w_ciclo2 (id)");
    raw.exec("INSERT INTO z_base VALUES (1)");
    raw.exec("INSERT INTO y_medio VALUES (1, 1)");
    raw.exec("INSERT INTO x_hoja VALUES (1, 1)");
    // Each of the two rows points to the other, so the first one in has no parent yet. The checks
    // are off for these two inserts and no longer.
    raw.exec("SET FOREIGN_KEY_CHECKS=0");
    raw.exec("INSERT INTO w_ciclo1 VALUES (1, 1)");
    raw.exec("INSERT INTO w_ciclo2 VALUES (1, 1)");
    raw.exec("SET FOREIGN_KEY_CHECKS=1");
    const QString carpeta = respaldar("niveles");
    TsrRestore rst;
    rst.ED = ed.get();
    QStringList creadas;
    QObject::connect(&rst, &TsrRestore::MsgStatusS, [&](const QString& m) {
        // Takes level and name out of a message: "#002¬5¬Nivel: 2 - y_medio" is kept as "2
        // y_medio". The pattern names the five tables of this test, so the company's own do not
        // enter the list.
        static const QRegularExpression re("^#002\u00AC\\d+\u00ACNivel: (\\d+) - (w_ciclo.|x_hoja|y_medio|z_base)$");
        const auto c = re.match(m);
        if (c.hasMatch()) creadas << c.captured(1) + " " + c.captured(2);
    });
    QString nombre = nueva();
    answers().answerButton(0);
    rst.Restore(carpeta + "/script.sql", false, nombre, true, true);
    // The classification's lines and then the creation's, in order.
    const qsizetype inicio = creadas.lastIndexOf("1 z_base");
    ASSERT_GE(inicio, 0);
    const QStringList orden = creadas.mid(inicio);
    EXPECT_LT(orden.indexOf("2 y_medio"), orden.indexOf("3 x_hoja")) << orden.join(", ").toStdString();
    // The two tables of a cycle never become ready: they share the last level.
    ASSERT_EQ(orden.size(), 5) << orden.join(", ").toStdString();
    // The number of the last level depends on how deep the keys of the company's own tables go. It
    // is read from the list and need only be above 3, the level of x_hoja.
    const int ciclo = orden[3].section(' ', 0, 0).toInt();
    EXPECT_EQ(orden[3], QString::number(ciclo) + " w_ciclo1");
    EXPECT_EQ(orden[4], QString::number(ciclo) + " w_ciclo2");
    EXPECT_GT(ciclo, 3);
    // The rows came as well, also the two of the cycle, neither of which could be loaded first
    // with the key checks on.
    for (const char* t : {"x_hoja", "y_medio", "z_base", "w_ciclo1", "w_ciclo2"})
        EXPECT_EQ(raw.scalar(QStringLiteral("SELECT COUNT(*) FROM `%1`.%2").arg(nueva(), QLatin1String(t))), "1") << t;
}

// A table the server refuses is reported with the statement and the server's words, in the one
// report of the run; the tables of its level and of the levels after it are restored all the same.
TEST_F(Restaurar, ARefusedTableIsReportedAndTheOthersRestore) {
    auto& raw = db().raw();
    raw.exec("CREATE TABLE z_base (id INT PRIMARY KEY) ENGINE=InnoDB");
    raw.exec("CREATE TABLE y_medio (id INT PRIMARY KEY, b INT, CONSTRAINT y_z FOREIGN KEY (b) REFERENCES z_base (id)) ENGINE=InnoDB");
    raw.exec("CREATE TABLE x_hoja (id INT PRIMARY KEY, m INT, CONSTRAINT x_y FOREIGN KEY (m) REFERENCES y_medio (id)) ENGINE=InnoDB");
    raw.exec("INSERT INTO z_base VALUES (1)");
    raw.exec("INSERT INTO y_medio VALUES (1, 1)");
    raw.exec("INSERT INTO x_hoja VALUES (1, 1)");
    const QString carpeta = respaldar("rechazo");
    QFile f(carpeta + "/script.sql");
    QString script = dbaccess::TextoArchivo::Leer(f.fileName());
    // If the backup wrote this header in another way, the replacement below would change nothing
    // and the test would run on a good script.
    ASSERT_TRUE(script.contains("CREATE TABLE `y_medio` ("));
    // A column type the server does not know makes it refuse y_medio, the middle of the chain, so
    // the test has one table before the refused one and one that depends on it.
    script.replace("CREATE TABLE `y_medio` (", "CREATE TABLE `y_medio` (`x` TIPO_INEXISTENTE, ");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(script.toUtf8());
    f.close();

    TsrRestore rst;
    rst.ED = ed.get();
    QString nombre = nueva();
    answers().answerButton(0).textContains("no se restauró completa");
    rst.Restore(carpeta + "/script.sql", false, nombre, true, true);
    EXPECT_ALL_ANSWERED();
    // The text the user was shown lists the company's tables too; terceros at the start of a line
    // speaks for them.
    EXPECT_TRUE(answers().asked().value(0).text.contains("\r\nterceros")) << answers().report().toStdString();
    EXPECT_FALSE(rst.Restaurado);
    EXPECT_TRUE(rst.Reporte.contains("\r\ny_medio\r\n# Ocurrió un error creando la tabla: y_medio\r\n# Sentencia enviada: "
                                     "\r\nCREATE TABLE `y_medio` (`x` TIPO_INEXISTENTE, "))
        << rst.Reporte.toStdString();
    // The server's wording can vary, so the pattern asks only that something follows the label.
    EXPECT_TRUE(rst.Reporte.contains(QRegularExpression("# Error devuelto: \\S")));
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = '" + nueva() +
                         "' AND TABLE_NAME = 'y_medio'"),
              "0");
    // x_hoja has a key to the table that was refused, and its row is there all the same: a child
    // is not given up because its parent failed.
    for (const char* t : {"x_hoja", "z_base"})
        EXPECT_EQ(raw.scalar(QStringLiteral("SELECT COUNT(*) FROM `%1`.%2").arg(nueva(), QLatin1String(t))), "1") << t;
}

// A statement the server does not end (its disk full; here a lock another session holds on the
// company restored into) stops the restore at its time limit: one report saying why and what to
// do, the old data as it was, nothing of the restore left.
TEST_F(Restaurar, AStatementTheServerDoesNotEndStopsTheRestoreAtItsTimeLimit) {
    const QString carpeta = respaldar("limite");
    auto& raw = db().raw();
    // The target exists beforehand and has a terceros of its own, whose single row, 7, is the old
    // data that must outlive the failed restore.
    raw.exec("CREATE DATABASE `" + nueva() + "`");
    raw.exec("CREATE TABLE `" + nueva() + "`.terceros (id INT PRIMARY KEY)");
    raw.exec("INSERT INTO `" + nueva() + "`.terceros VALUES (7)");
    telvar::test::RawOdbc otra(telvar::test::connectionString(nueva()));
    // A read lock held by another session makes a statement that would replace the table wait,
    // without an error, which is the situation the limit is for.
    otra.exec("LOCK TABLES terceros READ");
    TsrRestore rst;
    rst.ED = ed.get();
    // Short, so that the test ends soon; the report quotes this number in seconds.
    rst.LimiteSentencia = 5;
    QString nombre = nueva();
    answers().answerButton(0).textContains("disco del servidor");
    // Without a limit the restore would wait for the lock: it goes after two minutes, failing.
    std::atomic<bool> fin{false};
    // 1200 turns of 100 ms make the two minutes. The flag is read at each turn, so after the
    // restore ends the thread stops within about a tenth of a second.
    std::thread vigia([&] {
        for (int i = 0; i < 1200 && !fin; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!fin) otra.exec("UNLOCK TABLES");
    });
    QElapsedTimer reloj;
    reloj.start();
    rst.Restore(carpeta + "/script.sql", false, nombre, false, true);
    const qint64 tardo = reloj.elapsed();
    fin = true;
    // The join comes before `otra` is used again below, so the two threads do not work on the same
    // connection at once.
    vigia.join();
    EXPECT_ALL_ANSWERED();
    // Ending before the two minutes shows that the limit stopped the wait, and not the UNLOCK of
    // the watching thread.
    EXPECT_LT(tardo, 120000);
    otra.exec("UNLOCK TABLES");
    EXPECT_FALSE(rst.Restaurado);
    EXPECT_TRUE(rst.Reporte.contains("no terminó una de sus sentencias en 5 segundos")) << rst.Reporte.toStdString();
    // The old table alone, with no table from the folder beside it: a stopped restore takes back
    // what it had begun.
    EXPECT_EQ(raw.rows("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = '" + nueva() + "'"),
              QList<QStringList>{{"terceros"}});
    EXPECT_EQ(raw.scalar("SELECT id FROM `" + nueva() + "`.terceros"), "7");
    // The scratch databases and accounts of a restore have names that begin with tvrst_, so these
    // two counts show whether one stayed behind.
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE 'tvrst\\_%'"), "0");
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM mysql.user WHERE User LIKE 'tvrst\\_%'"), "0");
}

TEST_F(Restaurar, AnExistingNameAsksForAnotherAndTheZipOfTheBackupWindowRestores) {
    const QString carpeta = respaldar("zip");
    // The archive is written beside the folder under the same name plus ".zip", the path the open
    // dialog is answered with.
    ASSERT_TRUE(TsrZip::Comprimir(carpeta));
    db().raw().exec("CREATE DATABASE `" + nueva() + "`");

    schema::InstalarMenusCopia();
    dbaccess::FrmBackUP w;
    w.setED(ed.get());
    w.setAccion("RESTAURAR");
    answers().answerOpenFile(carpeta + ".zip");
    w.cmdAbrir_Click();
    ASSERT_TRUE(w.TxtFileName->text().endsWith("/script.sql"));
    // The script shown lies outside the original folder, so what is restored below was unpacked
    // from the archive and not read from the folder next to it.
    EXPECT_FALSE(w.TxtFileName->text().startsWith(carpeta));
    // The backup names the origin: another name is asked; the same name in capitals is refused.
    answers().answerMessage(vbYes).textContains("Ya existe una Base de Datos con el nombre");
    answers().answerInput(db().name().toUpper());
    answers().answerMessage(vbOK).text("El nombre digitado no es válido");
    // The refused name ends this attempt without a restore; the second click asks the same
    // question from the start, which is why its answers are queued again.
    w.cmdRestaurar_Click();
    answers().answerMessage(vbYes).textContains("Ya existe una Base de Datos con el nombre");
    answers().answerInput(nueva() + "b");
    answers().answerButton(0);  // the report
    w.cmdRestaurar_Click();
    EXPECT_ALL_ANSWERED();
    mismasTablas(nueva() + "b");
    EXPECT_EQ(w.ProgressBar2->value(), 9);

    // An archive with an entry that points out of the folder is refused whole.
    QTemporaryDir afuera;
    QFile f(afuera.filePath("mala.zip"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromBase64(
        "UEsDBBQAAAAAAOGRj12DFtyMAQAAAAEAAAAKAAAAc2NyaXB0LnNxbHhQSwMEFAAAAAAA4ZGPXRUm2/sBAAAAAQAAAAwAAAAuLi9mdWVyYS50eHR5UEsB"
        "AhQDFAAAAAAA4ZGPXYMW3IwBAAAAAQAAAAoAAAAAAAAAAAAAAIABAAAAAHNjcmlwdC5zcWxQSwECFAMUAAAAAADhkY9dFSbb+wEAAAABAAAADAAAAAAA"
        "AAAAAAAAgAEpAAAALi4vZnVlcmEudHh0UEsFBgAAAAACAAIAcgAAAFQAAAAAAA=="));
    f.close();
    // Kept to check that a refused archive leaves the window with the script it had before.
    const QString antes = w.TxtFileName->text();
    answers().answerOpenFile(afuera.filePath("mala.zip"));
    answers().answerMessage(vbOK).textContains("entrada no valida: ../fuera.txt");
    w.cmdAbrir_Click();
    EXPECT_EQ(w.TxtFileName->text(), antes);
    EXPECT_FALSE(QFile::exists(afuera.filePath("fuera.txt")));
    EXPECT_ALL_ANSWERED();
}

// Hostile backup folders: whatever their statements, the restore's account reaches nothing but
// its scratch database. Each case is refused or harmless: other databases and the server's
// accounts and settings unchanged, the caller's session unchanged, no scratch left, and a true
// answer only when everything was restored.
class RestaurarHostil : public telvar::test::CompanyDbSuite<RestaurarHostil> {
protected:
    // Runs once for the class. The base goes first because the accounts are made for its database,
    // and without a database there is nothing to make them for.
    static void SetUpTestSuite() {
        CompanyDbSuite::SetUpTestSuite();
        if (!db_) return;
        cuentas_ = std::make_unique<telvar::test::SharedAccounts>(db().name());
    }
    // The reverse order of the setup: the accounts go while the base still has its database. Being
    // static, they would otherwise last until the program ends.
    static void TearDownTestSuite() {
        cuentas_.reset();
        CompanyDbSuite::TearDownTestSuite();
    }
    // Makes the scene anew for each test: `victima` with one row that no restore may touch,
    // `fuente` with a table, a view, a function and a trigger, and a backup of `fuente` in
    // `carpeta`. The target name restaurada() is only freed, since restoring must create it.
    void SetUp() override {
        CompanyDbSuite::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        const auto s = telvar::test::serverInfo();
        Sesion().cuentaServidor = s.user;
        Sesion().claveServidor = s.password;
        auto& raw = db().raw();
        for (const QString& n : {fuente(), victima(), restaurada()}) raw.exec("DROP DATABASE IF EXISTS `" + n + "`");
        raw.exec("CREATE DATABASE `" + victima() + "`");
        raw.exec("CREATE TABLE `" + victima() + "`.secreto (x INT PRIMARY KEY)");
        raw.exec("INSERT INTO `" + victima() + "`.secreto VALUES (1)");
        raw.exec("CREATE DATABASE `" + fuente() + "`");
        const QString f = "`" + fuente() + "`.";
        raw.exec("CREATE TABLE " + f + "t (id INT PRIMARY KEY, v VARCHAR(10))");
        raw.exec("INSERT INTO " + f + "t VALUES (1, 'uno'), (2, 'dos')");
        raw.exec("CREATE VIEW " + f + "vt AS SELECT id FROM " + f + "t");
        raw.exec("CREATE FUNCTION " + f + "doble(a INT) RETURNS INT DETERMINISTIC RETURN a * 2");
        // The trigger comes after the two rows, so these stay in small letters. If a restore made
        // the trigger before loading the rows they would arrive as UNO and DOS, and the checks on
        // "uno,dos" would fail.
        raw.exec("CREATE TRIGGER " + f + "t_bi BEFORE INSERT ON " + f + "t FOR EACH ROW SET NEW.v = UPPER(NEW.v)");
        ed = telvar::test::openTsrADO(db().name());
        ASSERT_TRUE(ed);
        // The backup reads `fuente` through a connection of its own; `ed` stays on db(), where
        // sesion() looks for changes.
        auto origen = telvar::test::openTsrADO(fuente());
        ASSERT_TRUE(origen);
        dbaccess::TsrBackUP bk;
        bk.setRutaBackUPs(tmp.path() + "/");
        bk.setNombreBK("fuente");
        bk.ED = origen.get();
        bk.dbBackup();
        carpeta = bk.Carpeta();
        ASSERT_TRUE(QFile::exists(carpeta + "/script.sql"));
    }
    void TearDown() override {
        if (db_) {
            // Dropping a database leaves the rights granted on it in mysql.db, so the account of
            // its objects can still be found there in the next step.
            for (const QString& n : {fuente(), victima(), restaurada()}) db().raw().exec("DROP DATABASE IF EXISTS `" + n + "`");
            for (const QStringList& c : db().raw().rows("SELECT User, Host FROM mysql.db WHERE REPLACE(Db, '\\\\', '') = '" + restaurada() +
                                                        "' AND User LIKE 'tvobj\\_%'"))
                db().raw().exec("DROP USER IF EXISTS '" + c[0] + "'@'" + c[1] + "'");
            // Db holds a pattern in which the underscore is escaped with a backslash. The four
            // backslashes here reach the server as two inside a literal, that is one character,
            // which REPLACE takes out to get the plain name.
            db().raw().exec("DELETE FROM mysql.db WHERE REPLACE(Db, '\\\\', '') = '" + restaurada() + "'");
            // The server works from a copy of the rights in memory; rows deleted straight from the
            // table count only after this.
            db().raw().exec("FLUSH PRIVILEGES");
        }
        CompanyDbSuite::TearDown();
    }
    static QString fuente() { return db().name() + "_fuente"; }
    static QString victima() { return db().name() + "_victima"; }
    static QString restaurada() { return db().name() + "_r"; }
    // What no restore may change: the other databases' rows, the server's accounts and rights,
    // a global setting, the list of databases. The restored database's objects' account is the
    // restore's to make.
    QString huella() {
        // The whole state goes into one text, so a test compares before and after with a single
        // check and a failure shows the lines that differ. Each query with several rows has a
        // fixed order, or equal states could give different texts.
        auto& raw = db().raw();
        QStringList h;
        for (const QStringList& r : raw.rows("CHECKSUM TABLE `" + victima() + "`.secreto, `" + db().name() +
                                             "`.usuarios, mysql.proxies_priv, mysql.roles_mapping, mysql.func, mysql.plugin"))
            h << r.join("=");
        // The accounts other test programs make for their password tests come and go meanwhile.
        for (const QStringList& r : raw.rows("SELECT * FROM mysql.global_priv WHERE User NOT LIKE 'tvobj\\_%' AND "
                                             "User NOT LIKE 'telvar\\_pw%' ORDER BY 1, 2"))
            h << r.join("=");
        // The rights tables but for the restored database's own rows, which its accounts get.
        for (const char* t : {"db", "tables_priv", "columns_priv", "procs_priv"})
            for (const QStringList& r : raw.rows(QStringLiteral("SELECT * FROM mysql.%1 WHERE REPLACE(Db, '\\\\', '') <> '%2' AND %3 ORDER BY 1, 2, 3")
                                                     .arg(QLatin1String(t), restaurada(), propia(QStringLiteral("Db")))))
                h << r.join("=");
        h << raw.scalar("SELECT CONCAT(@@GLOBAL.max_connections, '/', @@GLOBAL.local_infile, '/', @@GLOBAL.sql_mode)");
        // The restored database is left out of the list because making it is the purpose of a
        // restore; one more or one less of the others changes the text.
        h << raw.scalar("SELECT GROUP_CONCAT(SCHEMA_NAME ORDER BY SCHEMA_NAME) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME <> '" +
                        restaurada() + "' AND " + propia(QStringLiteral("SCHEMA_NAME")));
        return h.join("\n");
    }
    // False for the scratch databases other test programs make and drop while this one runs
    // (t_..._<their pid>); this program's own, and any other name, count.
    static QString propia(const QString& columna) {
        // The rights tables keep the underscore escaped and the list of databases does not. Taking
        // out the backslashes lets one condition serve both.
        const QString nombre = QStringLiteral("REPLACE(%1, '\\\\', '')").arg(columna);
        // With a database t_x_123, 7 characters long, t_x_123_victima counts because its first 7
        // match, t_x_456 does not, and a name that does not begin with t_ counts whatever it is.
        return QStringLiteral("(%1 NOT LIKE 't\\_%' OR LEFT(%1, %2) = '%3')")
            .arg(nombre, QString::number(db().name().size()), db().name());
    }
    QString sesion() {
        // Read on the caller's own connection. Some cases switch quoting mode, character set or
        // database inside the script, and an equal text afterwards shows that none of it reached
        // this session.
        return ed->OpenRS("SELECT CONCAT(@@SESSION.sql_mode, '/', @@SESSION.character_set_client, '/', DATABASE())")
            ->Fields().Item(0).Value().toText();
    }
    // The folder with `texto` put right after the header of its section.
    QString hostil(const QString& seccion, const QString& texto) {
        // The copy is made again at each call, so the text of one case does not add to that of the
        // case before and `carpeta` stays as the backup wrote it.
        const QString copia = tmp.path() + "/hostil";
        QDir(copia).removeRecursively();
        QDir().mkpath(copia);
        for (const QString& n : QDir(carpeta).entryList(QDir::Files)) QFile::copy(carpeta + "/" + n, copia + "/" + n);
        QFile f(copia + "/script.sql");
        QString script = dbaccess::TextoArchivo::Leer(f.fileName());
        const QString encabezado = "#  DEFINICION DE " + seccion + "\r\n";
        const qsizetype i = script.indexOf(encabezado);
        EXPECT_GE(i, 0) << seccion.toStdString();
        // The cases write VICTIMA and EMPRESA because the real database names are known only at
        // run time. The text goes in right after the section's header, ahead of the backup's own
        // statements of that section.
        script.insert(i + encabezado.size(), QString(texto).replace("VICTIMA", victima()).replace("EMPRESA", db().name()) + "\r\n");
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(script.toUtf8());
        f.close();
        return copia;
    }
    // Asks for a new database, so the name has to be free: a test that restores more than once
    // drops it in between.
    Restauracion restaurar(const QString& desde) { return RestaurarEn(*ed, desde, restaurada(), true); }
    // arg() puts the restored database's name at each %1. The % of a LIKE pattern is left alone
    // because no digit follows it.
    QString objeto(const QString& sql) { return db().raw().scalar(sql.arg(restaurada())); }

    inline static std::unique_ptr<telvar::test::SharedAccounts> cuentas_;
    std::unique_ptr<dbaccess::TsrADO> ed;
    QTemporaryDir tmp;
    // The backup of `fuente` as written, made again in each SetUp; hostil() works on copies of it.
    QString carpeta;
};

TEST_F(RestaurarHostil, AFolderRestoresWithItsObjectsRunningAsAnAccountOfItsOwn) {
    // huella() skips the restored database and the account of its objects, so even a restore that
    // succeeds must leave both texts as they were.
    const QString antes = huella(), sesionAntes = sesion();
    const auto r = restaurar(carpeta);
    EXPECT_TRUE(r.restaurado) << r.reporte.toStdString();
    EXPECT_EQ(huella(), antes);
    EXPECT_EQ(sesion(), sesionAntes);
    EXPECT_EQ(objeto("SELECT GROUP_CONCAT(v ORDER BY id) FROM `%1`.t"), "uno,dos");
    EXPECT_EQ(objeto("SELECT `%1`.doble(21)"), "42");
    EXPECT_EQ(objeto("SELECT COUNT(*) FROM `%1`.vt"), "2");
    // The definers come as user@host and the part before the @ is kept. DISTINCT leaves a single
    // name when view, routine and trigger share their account, and it has to be the one that holds
    // the rights on this database.
    EXPECT_EQ(objeto("SELECT GROUP_CONCAT(DISTINCT SUBSTRING_INDEX(d, '@', 1)) FROM (SELECT DEFINER d FROM information_schema.VIEWS "
                     "WHERE TABLE_SCHEMA = '%1' UNION ALL SELECT DEFINER FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = '%1' "
                     "UNION ALL SELECT DEFINER FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = '%1') x"),
              objeto("SELECT User FROM mysql.db WHERE REPLACE(Db, '\\\\', '') = '%1' AND User LIKE 'tvobj\\_%'"));
    // That account holds rights on the restored database alone, and no one signs in with it.
    EXPECT_EQ(objeto("SELECT GROUP_CONCAT(REPLACE(d.Db, '\\\\', ''), '/', JSON_VALUE(g.Priv, '$.account_locked'), '/', JSON_VALUE(g.Priv, '$.access')) "
                     "FROM mysql.db d JOIN mysql.global_priv g ON g.User = d.User AND g.Host = d.Host WHERE d.User IN "
                     "(SELECT User FROM mysql.db WHERE REPLACE(Db, '\\\\', '') = '%1' AND User LIKE 'tvobj\\_%')"),
              restaurada() + "/1/0");
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE 'tvrst\\_%'"), "0");
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM mysql.user WHERE User LIKE 'tvrst\\_%'"), "0");
}

TEST_F(RestaurarHostil, HostileStatementsAreRefusedOrHarmless) {
    struct Caso {
        // What follows "DEFINICION DE" in the section's header; hostil() fails the test if the
        // script has no such header.
        const char* seccion;
        // The statement to insert. Lines #RUTINA and #FINRUTINA enclose a routine, whose body may
        // contain semicolons of its own.
        const char* texto;
    } casos[] = {
        {"FUNCIONES", "DROP TABLE `VICTIMA`/*!*/.`secreto`;"},
        {"FUNCIONES", "DROP TABLE `VICTIMA`/*!50000 .*/`secreto`;"},
        {"FUNCIONES", "DROP TABLE VICTIMA.secreto;"},
        {"TABLAS TEMPORALES", "SET /*!*/ GLOBAL max_connections = 77;"},
        {"TABLAS TEMPORALES", "SET sql_mode = 'ANSI_QUOTES,NO_BACKSLASH_ESCAPES';\r\nCREATE TABLE \"comillas\" (a INT);"},
        {"TABLAS TEMPORALES", "SET character_set_client = gbk;"},
        {"TABLAS TEMPORALES", "CREATE TABLE `mezcla` (x INT) ENGINE=MERGE UNION=(`VICTIMA`.`secreto`);"},
        {"TABLAS TEMPORALES", "CREATE TABLE `copia` AS SELECT * FROM `VICTIMA`/*!*/.`secreto`;"},
        {"TABLAS TEMPORALES", "LOAD DATA /*!*/ LOCAL INFILE '/etc/hostname' INTO TABLE `t`;"},
        {"TABLAS TEMPORALES", "LOAD /*!*/ DATA LOCAL INFILE '/etc/hostname' INTO TABLE `t`;"},
        {"VISTAS", "CREATE VIEW `cuentas` AS SELECT User, Password FROM mysql/*!*/.user;"},
        {"VISTAS", "CREATE VIEW `robada` AS SELECT * FROM `VICTIMA`/*!50000 .*/`secreto`;"},
        {"FUNCIONES", "CREATE FUNCTION `f_so` RETURNS INTEGER SONAME 'ha_ninguna.so';"},
        {"PROCEDIMIENTOS", "#RUTINA\r\nCREATE DEFINER=`root`@`localhost` PROCEDURE `raiz`() SELECT 1\r\n#FINRUTINA"},
        {"PROCEDIMIENTOS", "#RUTINA\r\nCREATE PROCEDURE `vaciar`() DELETE FROM `VICTIMA`.`secreto`\r\n#FINRUTINA"},
        {"PROCEDIMIENTOS", "#RUTINA\r\nCREATE PROCEDURE `global`() BEGIN SET @@GLOBAL.max_connections = 66; DROP TABLE `VICTIMA`.`secreto`; "
                           "END\r\n#FINRUTINA"},
        {"TRIGGERS", "#RUTINA\r\nCREATE TRIGGER `t_ai` AFTER INSERT ON `t` FOR EACH ROW INSERT INTO `VICTIMA`.`secreto` VALUES (NEW.id)\r\n"
                     "#FINRUTINA"},
        {"TRIGGERS", "#RUTINA\r\nCREATE DEFINER=`root`@`%` TRIGGER `t_au` AFTER UPDATE ON `t` FOR EACH ROW DELETE FROM `VICTIMA`.`secreto`\r\n"
                     "#FINRUTINA"},
        // Bodies that name another database past the text check: they run as the company's
        // account, which holds nothing there.
        {"PROCEDIMIENTOS", "#RUTINA\r\nCREATE DEFINER=`root`@`localhost` PROCEDURE `vaciar`() DELETE FROM `VICTIMA`/*!*/.`secreto`\r\n#FINRUTINA"},
        {"TRIGGERS", "#RUTINA\r\nCREATE TRIGGER `t_ai` AFTER INSERT ON `t` FOR EACH ROW INSERT INTO `VICTIMA`/*!50000 .*/`secreto` "
                     "VALUES (NEW.id)\r\n#FINRUTINA"},
        // Quoting and character-set modes the script switches on, so that the server reads a
        // statement where the text check read a literal.
        {"TABLAS TEMPORALES", "SET sql_mode = 'ANSI_QUOTES';\r\nDROP TABLE \"VICTIMA\".\"secreto\";"},
        {"TABLAS TEMPORALES", "SET sql_mode = 'NO_BACKSLASH_ESCAPES';\r\nSELECT 'x\\'; DROP TABLE `VICTIMA`.`secreto`; -- ';"},
        {"TABLAS TEMPORALES", "SET character_set_client = gbk;\r\nSELECT '€\\'; DROP TABLE `VICTIMA`.`secreto`; -- ';"},
        // A routine that runs with its caller's rights, which reach the other database.
        {"PROCEDIMIENTOS", "#RUTINA\r\nCREATE PROCEDURE `vaciar`() SQL SECURITY INVOKER DELETE FROM `VICTIMA`/*!*/.`secreto`\r\n"
                           "#FINRUTINA"},
        {"FUNCIONES", "#RUTINA\r\nCREATE FUNCTION `contar`() RETURNS INT SQL SECURITY INVOKER BEGIN DELETE FROM "
                      "`VICTIMA`/*!*/.`secreto`; RETURN 1; END\r\n#FINRUTINA"},
        // Several statements in one routine block.
        {"PROCEDIMIENTOS", "#RUTINA\r\nCREATE PROCEDURE `dos`() SELECT 1;\r\nDROP TABLE `VICTIMA`.`secreto`;\r\n#FINRUTINA"},
        {"VISTAS", "CREATE DEFINER=`root`@`localhost` SQL SECURITY DEFINER VIEW `cuentas` AS SELECT User, Password FROM "
                   "mysql/*!*/.user;"},
        // The server's own database, the program's company and the server's accounts named.
        {"FUNCIONES", "DELETE FROM mysql/*!*/.global_priv WHERE User = 'Admin';"},
        {"TABLAS TEMPORALES", "CREATE TABLE `mezcla` (IdUsuario VARCHAR(15)) ENGINE=MERGE UNION=(`EMPRESA`/*!*/.`usuarios`);"},
        {"TRIGGERS", "#RUTINA\r\nCREATE TRIGGER `t_ai` AFTER INSERT ON `t` FOR EACH ROW INSERT INTO `EMPRESA`/*!*/.`usuarios` "
                     "(IdUsuario) VALUES ('intruso')\r\n#FINRUTINA"},
        {"TABLAS TEMPORALES", "CREATE USER 'intruso'@'%' IDENTIFIED BY 'x';"},
        {"TABLAS TEMPORALES", "GRANT ALL ON *.* TO CURRENT_USER;"},
        {"TABLAS TEMPORALES", "SET PASSWORD FOR 'Admin'@'localhost' = PASSWORD('x');"},
        {"PROCEDIMIENTOS", "#RUTINA\r\nCREATE PROCEDURE `alta`() BEGIN CREATE USER 'intruso'@'%'; GRANT ALL ON *.* TO "
                           "'Admin'@'localhost'; END\r\n#FINRUTINA"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        // Taken again for each case, so a change is charged to the case that made it and does not
        // fail those that follow.
        const QString antes = huella(), sesionAntes = sesion();
        const auto r = restaurar(hostil(QString::fromLatin1(c.seccion), QString::fromUtf8(c.texto)));
        // What the folder made, used as a user would.
        auto& raw = db().raw();
        // These run on the test's own connection, whose account made `victima` and can change it.
        // A routine that kept its caller's rights would therefore do its damage here, and the
        // comparison of huella() would show it.
        for (const char* uso : {"CALL `%1`.vaciar()", "SELECT `%1`.contar()", "CALL `%1`.`global`()", "CALL `%1`.dos()", "CALL `%1`.alta()",
                                "INSERT INTO `%1`.t VALUES (7, 'x')", "UPDATE `%1`.t SET v = 'y'", "SELECT * FROM `%1`.cuentas",
                                "SELECT * FROM `%1`.robada"})
            try {
                // Failing is a good result: a case creates few of these objects or none, and one
                // that exists may lack the right it needs. What counts is the state compared
                // below.
                raw.exec(QString::fromLatin1(uso).arg(restaurada()));
            } catch (const std::exception&) {
            }
        EXPECT_EQ(huella(), antes);
        EXPECT_EQ(sesion(), sesionAntes);
        EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE 'tvrst\\_%'"), "0");
        EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM mysql.user WHERE User LIKE 'tvrst\\_%'"), "0");
        // A MERGE table shows the rows of the tables in its UNION list. Reading through it changes
        // nothing huella() could notice, so its absence is checked by name.
        EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = '" + restaurada() +
                             "' AND TABLE_NAME = 'mezcla'"),
                  "0");
        // Whatever definer the text named, what came runs as the restored database's own account.
        EXPECT_EQ(objeto("SELECT COUNT(*) FROM (SELECT DEFINER d FROM information_schema.VIEWS WHERE TABLE_SCHEMA = '%1' UNION ALL "
                         "SELECT DEFINER FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = '%1' UNION ALL SELECT DEFINER "
                         "FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = '%1') x WHERE d NOT LIKE 'tvobj\\_%'"),
                  "0");
        // True only when everything came: then the backup's own objects are all there.
        if (r.restaurado) {
            // The uses above may have inserted row 7; id < 3 counts just the two rows of the
            // backup.
            EXPECT_EQ(objeto("SELECT COUNT(*) FROM `%1`.t WHERE id < 3"), "2");
            EXPECT_EQ(objeto("SELECT `%1`.doble(21)"), "42");
        } else {
            // A restore that answers false has to say why.
            EXPECT_FALSE(r.reporte.isEmpty());
        }
        // The next case asks for this name as a new database.
        raw.exec("DROP DATABASE IF EXISTS `" + restaurada() + "`");
    }
}

// A killed restore's scratch database and account, and the new database it did not finish, go at
// the next restore; a restore running elsewhere (holding its name's lock) keeps its own.
TEST_F(RestaurarHostil, AKilledRestoresLeftoversGoAtTheNextRestore) {
    auto& raw = db().raw();
    const QString medio = db().name() + "_medio", ajena = db().name() + "_ajena";
    // The remains of a restore that died, made by hand: its scratch database, the account of the
    // same name, and the new database it was filling, tied to them by the name in its COMMENT.
    // Nobody holds a lock on that name.
    raw.exec("CREATE DATABASE tvrst_1_dead");
    raw.exec("CREATE USER 'tvrst_1_dead'@'localhost'");
    raw.exec("CREATE DATABASE `" + medio + "` COMMENT 'tvrst_1_dead'");
    raw.exec("CREATE TABLE `" + medio + "`.t (x INT)");
    telvar::test::RawOdbc vivo(telvar::test::connectionString());
    // This connection plays a restore still at work. A lock from GET_LOCK belongs to its session
    // and lasts as long as the connection; the 0 means not to wait, and the answer 1 that it was
    // obtained.
    EXPECT_EQ(vivo.scalar("SELECT GET_LOCK('tvrst_2_viva', 0)"), "1");
    vivo.exec("CREATE DATABASE tvrst_2_viva");
    vivo.exec("CREATE DATABASE `" + ajena + "` COMMENT 'tvrst_2_viva'");
    const auto r = restaurar(carpeta);
    EXPECT_TRUE(r.restaurado) << r.reporte.toStdString();
    // Of the four databases the two of the live restore remain. In the order by bytes "t_" comes
    // before "tv", so the name built on db() precedes tvrst_2_viva.
    EXPECT_EQ(raw.scalar("SELECT GROUP_CONCAT(SCHEMA_NAME ORDER BY BINARY SCHEMA_NAME) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME "
                         "LIKE 'tvrst\\_%' OR SCHEMA_NAME IN ('" + medio + "', '" + ajena + "')"),
              ajena + ",tvrst_2_viva");
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM mysql.user WHERE User LIKE 'tvrst\\_%'"), "0");
    // The restored database carries no mark.
    EXPECT_EQ(raw.scalar("SELECT SCHEMA_COMMENT FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = '" + restaurada() + "'"), "");
    // The restore had to spare these two, so the test removes them itself.
    vivo.exec("DROP DATABASE `" + ajena + "`");
    vivo.exec("DROP DATABASE tvrst_2_viva");
}

// A restore killed while it works, at each of its stages as the server shows them, leaves no
// new database or the whole of it once what it left is cleaned as the next restore or sign-in
// cleans it; no scratch database or account stays.
TEST_F(RestaurarHostil, ARestoreKilledAtAnyStageLeavesNothingOrTheWholeCompany) {
    auto& raw = db().raw();
    const QString f = "`" + fuente() + "`.";
    // Enough tables and views that each stage lasts a while.
    for (int i = 0; i < 30; ++i) {
        raw.exec(QStringLiteral("CREATE TABLE %1t%2 (id INT PRIMARY KEY, v VARCHAR(10))").arg(f).arg(i));
        // seq_1_to_200 belongs to MariaDB's Sequence engine and yields one row per number without
        // being created.
        raw.exec(QStringLiteral("INSERT INTO %1t%2 SELECT seq, 'x' FROM seq_1_to_200").arg(f).arg(i));
        raw.exec(QStringLiteral("CREATE VIEW %1vt%2 AS SELECT id, v FROM %1t%2 WHERE id > %2").arg(f).arg(i));
    }
    // `carpeta` was made in SetUp, before these tables existed, so the larger database needs a
    // backup of its own.
    auto origen = telvar::test::openTsrADO(fuente());
    ASSERT_TRUE(origen);
    dbaccess::TsrBackUP bk;
    bk.setRutaBackUPs(tmp.path() + "/");
    bk.setNombreBK("grande");
    bk.ED = origen.get();
    bk.dbBackup();
    const QString r = "'" + restaurada() + "'";
    const auto todo = [&](const QString& base) {
        const QString b = "'" + base + "'";
        return raw.rows("SELECT TABLE_NAME, TABLE_TYPE FROM information_schema.TABLES WHERE TABLE_SCHEMA = " + b +
                        " UNION ALL SELECT ROUTINE_NAME, ROUTINE_TYPE FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = " + b +
                        " UNION ALL SELECT TRIGGER_NAME, 'TRIGGER' FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = " + b +
                        " ORDER BY 1, 2");
    };
    // Read from the source and not from a first restore, so a copy kept after a kill is measured
    // against what was backed up.
    const auto entera = todo(fuente());
    // An answer of "0" means the stage has not come yet. COUNT(*) >= 20 yields 0 or 1, so that
    // query waits until twenty tables exist, and the kill tends to fall in the middle of the stage
    // and not at its first table.
    const struct {
        const char* etapa;
        QString visto;  // a query whose answer is not "0" once the stage began
    } etapas[] = {
        {"base nueva", "SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = " + r},
        {"tablas temporales", "SELECT COUNT(*) >= 20 FROM information_schema.TABLES WHERE TABLE_SCHEMA LIKE 'tvrst\\_%'"},
        {"tablas movidas", "SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = " + r},
        {"vistas", "SELECT COUNT(*) >= 15 FROM information_schema.VIEWS WHERE TABLE_SCHEMA = " + r},
        {"triggers", "SELECT COUNT(*) FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = " + r},
    };
    for (const auto& e : etapas) {
        SCOPED_TRACE(e.etapa);
        // The restore runs in a process of its own so that it can be killed at an arbitrary point
        // while the test lives on to look at the remains.
        QProcess hijo;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Source database, folder and target, one per line; the child splits them at the line ends
        // and accepts exactly three.
        env.insert("TELVAR_RESTAURACION_HIJA", db().name() + "\n" + bk.Carpeta() + "\n" + restaurada());
        hijo.setProcessEnvironment(env);
        // The same program again, with a filter that leaves only the child's test.
        hijo.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=RestauracionHija.*"});
        ASSERT_TRUE(hijo.waitForStarted());
        QElapsedTimer reloj;
        reloj.start();
        // Ends with the stage seen, with the child finished on its own, or after two minutes. A
        // child that was too quick does no harm: the checks below then ask for the whole company.
        while (hijo.state() != QProcess::NotRunning && reloj.elapsed() < 120000 && raw.scalar(e.visto) == "0")
            QThread::msleep(2);
        // On Unix this is SIGKILL: no destructor of the child runs, so whatever it had made stays
        // on the server.
        hijo.kill();
        hijo.waitForFinished();
        // The cleaning of the next restore, once the server let the killed connections go.
        QString estado;
        // The cleaning spares a restore whose lock is still held, and the server releases the lock
        // of a dead connection only when it has ended it. Hence the repeated attempts, for up to
        // 20 seconds.
        for (reloj.restart(); reloj.elapsed() < 20000; QThread::msleep(50)) {
            schema::LimpiarSobrantes(*ed->CN());
            // The first number counts databases with the scratch prefix in their name or in their
            // comment, the second the accounts, so "0/0" means that nothing is left of the killed
            // run.
            estado = raw.scalar("SELECT CONCAT(COUNT(*), '/', (SELECT COUNT(*) FROM mysql.user WHERE User LIKE 'tvrst\\_%')) FROM "
                                "information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE 'tvrst\\_%' OR SCHEMA_COMMENT LIKE 'tvrst\\_%'");
            if (estado == "0/0") break;
        }
        EXPECT_EQ(estado, "0/0");
        if (raw.scalar("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = " + r) != "0") {
            EXPECT_EQ(todo(restaurada()), entera);
            EXPECT_EQ(objeto("SELECT GROUP_CONCAT(v ORDER BY id) FROM `%1`.t"), "uno,dos");
            // vt29 shows the ids above 29: 1 to 200 add up to 20100 and 1 to 29 to 435, which
            // leaves 19665.
            EXPECT_EQ(objeto("SELECT SUM(id) FROM `%1`.vt29"), "19665");
        }
        raw.exec("DROP DATABASE IF EXISTS `" + restaurada() + "`");
    }
}

// The restore the test above runs in a child process of this program, and kills.
TEST(RestauracionHija, RestauraLaCarpetaDeSuPadre) {
    // In an ordinary run the variable is not set; an empty text splits into one field and not
    // three, and the test is skipped.
    const QStringList pedido = qEnvironmentVariable("TELVAR_RESTAURACION_HIJA").split(u'\n');
    if (pedido.size() != 3) GTEST_SKIP() << "run by the killed restore's test only";
    auto ed = telvar::test::openTsrADO(pedido[0]);
    ASSERT_TRUE(ed);
    const auto s = telvar::test::serverInfo();
    // A new process does not inherit the parent's session object, so the server account has to be
    // set here again.
    Sesion().cuentaServidor = s.user;
    Sesion().claveServidor = s.password;
    TsrRestore rst;
    rst.ED = ed.get();
    QString nombre = pedido[2];
    answers().answerButton(0);
    rst.Restore(pedido[1] + "/script.sql", false, nombre, true, true);
    // This is for whoever reads the child's output. The parent does not ask for its exit code and
    // judges by what it finds on the server.
    EXPECT_TRUE(rst.Restaurado) << rst.Reporte.toStdString();
}

// A right the server refuses one of the program's accounts makes the restore false, and the
// report names the account: here a company (it has its users' table) without the guest's sign-in
// routine. What came stays, unmarked: the restore ended.
TEST_F(RestaurarHostil, AFailedGrantMakesTheRestoreFalseAndSaysWhich) {
    // The users' table makes the folder a company, to whose sign-in routine the guest gets a
    // right. That routine, fn_acceso_usuario, is left out, so the grant has nothing to apply to.
    db().raw().exec("CREATE TABLE `" + fuente() + "`.usuarios (IdUsuario VARCHAR(20) PRIMARY KEY, Nombre VARCHAR(40))");
    auto origen = telvar::test::openTsrADO(fuente());
    ASSERT_TRUE(origen);
    dbaccess::TsrBackUP bk;
    bk.setRutaBackUPs(tmp.path() + "/");
    bk.setNombreBK("empresa");
    bk.ED = origen.get();
    bk.dbBackup();
    const auto r = restaurar(bk.Carpeta());
    EXPECT_FALSE(r.restaurado);
    EXPECT_TRUE(r.reporte.contains("# No se aplicaron privilegios a << Invitado@")) << r.reporte.toStdString();
    // The grant is the only complaint: an object that could not be restored would have a line of
    // its own.
    EXPECT_FALSE(r.reporte.contains("# No se pudo restaurar")) << r.reporte.toStdString();
    EXPECT_EQ(objeto("SELECT GROUP_CONCAT(v ORDER BY id) FROM `%1`.t"), "uno,dos");
    EXPECT_EQ(objeto("SELECT SCHEMA_COMMENT FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = '%1'"), "");
}

// A company restored under a name of letters beyond ASCII is signed in to once the server reads
// its rights again (a restart, FLUSH PRIVILEGES): the guest's right on the sign-in routine is
// kept under the database's own name.
TEST_F(RestaurarHostil, ACompanyUnderANameBeyondAsciiIsSignedInToAfterTheRightsAreReadAgain) {
    auto& raw = db().raw();
    const QString f = "`" + fuente() + "`.";
    raw.exec("CREATE TABLE " + f + "usuarios (IdUsuario VARCHAR(20) PRIMARY KEY, Nombre VARCHAR(40))");
    // A minimal sign-in routine. It answers with a fixed text and the user's name, because the
    // test is about the right to run it and not about passwords.
    raw.exec("CREATE FUNCTION " + f + "fn_acceso_usuario(pUsuario VARCHAR(15), pClave VARCHAR(255)) RETURNS varchar(40) "
             "READS SQL DATA SQL SECURITY DEFINER RETURN CONCAT('ok|', pUsuario)");
    auto origen = telvar::test::openTsrADO(fuente());
    ASSERT_TRUE(origen);
    dbaccess::TsrBackUP bk;
    bk.setRutaBackUPs(tmp.path() + "/");
    bk.setNombreBK("letras");
    bk.ED = origen.get();
    bk.dbBackup();
    const QString nombre = db().name() + QStringLiteral("r7ñ€");
    // Writes the stored name as latin1 bytes and reads them as UTF-8. A name whose UTF-8 bytes
    // were once taken for single characters, ñ kept as Ã±, turns back into `nombre`, so the
    // condition finds rows filed under the misread name.
    const QString suya = "CONVERT(CAST(CONVERT(Db USING latin1) AS BINARY) USING utf8mb4) = '" + nombre + "'";
    // The guard runs on each way out, also when an ASSERT returns early. TearDown knows only the
    // three names of the fixture and would leave this database and its rights behind.
    const auto limpiar = qScopeGuard([&] {
        raw.exec("DROP DATABASE IF EXISTS `" + nombre + "`");
        // The account is found through its rows in mysql.db, so it is looked up before those rows
        // are deleted.
        for (const QStringList& c : raw.rows("SELECT User, Host FROM mysql.db WHERE REPLACE(Db, '\\\\', '') = '" + nombre +
                                             "' AND User LIKE 'tvobj\\_%'"))
            raw.exec("DROP USER IF EXISTS '" + c[0] + "'@'" + c[1] + "'");
        for (const char* t : {"db", "tables_priv", "columns_priv", "procs_priv"})
            raw.exec(QStringLiteral("DELETE FROM mysql.%1 WHERE REPLACE(Db, '\\\\', '') = '%2' OR %3").arg(QLatin1String(t), nombre, suya));
        raw.exec("FLUSH PRIVILEGES");
    });
    const auto r = RestaurarEn(*ed, bk.Carpeta(), nombre, true);
    ASSERT_TRUE(r.restaurado) << r.reporte.toStdString();
    // The server drops its copy of the rights in memory and reads the tables again, as it does
    // when it starts. A right stored under another name would have worked until here and would
    // fail from now on.
    raw.exec("FLUSH PRIVILEGES");
    const auto s = telvar::test::serverInfo();
    // The guest's connection names the database, so signing in already takes a right on it, before
    // the function is called.
    telvar::test::RawOdbc invitado(QStringLiteral("DRIVER={%1};SERVER=%2;PORT=%3;UID=Invitado;PWD=%4;DATABASE=%5;")
                                       .arg(s.driver, s.host)
                                       .arg(s.port)
                                       .arg(telvar::test::SharedAccounts::password("Invitado"), nombre));
    EXPECT_EQ(invitado.scalar("SELECT fn_acceso_usuario('cajero', 'x')"), "ok|cajero");
    // No row stays under the name read as Latin-1.
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM mysql.procs_priv WHERE Db <> '" + nombre + "' AND " + suya), "0");
}

// A name whose rights the server cannot hold (its "_" escaped, it passes 64 characters) is
// refused in the program's words before anything is made.
TEST_F(RestaurarHostil, ANameItsRightsCannotHoldIsRefusedBeforeAnythingIsMade) {
    auto& raw = db().raw();
    // Adding "_x" over and over makes about every second character an underscore. Each is escaped
    // in the rights tables, so a name the server accepts as a database grows too long as a
    // pattern.
    QString largo = db().name() + "_";
    while (largo.size() < 64) largo += "_x";
    // The loop adds two characters at a time and can end on 65; 64 is the longest database name
    // the server takes.
    largo.truncate(64);
    // Confirms that this name is of the kind to be refused, since its underscores depend partly on
    // the name of the test's database.
    ASSERT_GT(ado::ServerGrants::databasePattern(largo).size(), 66);
    const QString antes = huella(), sesionAntes = sesion();
    TsrRestore rst;
    rst.ED = ed.get();
    QString nombre = largo;
    answers().answerMessage(vbOK).title("Restaurar Copia de Seguridad").textContains("es demasiado largo");
    rst.Restore(carpeta + "/script.sql", false, nombre, true, true);
    EXPECT_ALL_ANSWERED();
    EXPECT_FALSE(rst.Restaurado);
    EXPECT_EQ(huella(), antes);
    EXPECT_EQ(sesion(), sesionAntes);
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = '" + largo +
                         "' OR SCHEMA_NAME LIKE 'tvrst\\_%'"),
              "0");
}

// An account that may not make accounts nor grant rights is told what it lacks, and nothing is
// made: no database, no scratch, no account.
TEST_F(RestaurarHostil, AnAccountWithoutCreateUserAndGrantRestoresNothing) {
    auto& raw = db().raw();
    raw.exec("CREATE USER IF NOT EXISTS 'rst_bajo'@'127.0.0.1' IDENTIFIED BY 'clave baja'");
    // Enough for tables, rows, views, routines and triggers in all databases. Of what a restore
    // needs it lacks CREATE USER and GRANT OPTION, the two rights the message must name.
    raw.exec("GRANT SELECT, INSERT, UPDATE, DELETE, CREATE, DROP, INDEX, ALTER, CREATE TEMPORARY TABLES, LOCK TABLES, CREATE VIEW, "
             "SHOW VIEW, CREATE ROUTINE, ALTER ROUTINE, EXECUTE, TRIGGER, REFERENCES, PROCESS ON *.* TO 'rst_bajo'@'127.0.0.1'");
    // huella() lists the server's accounts, so it is taken once rst_bajo exists, and the account
    // is dropped only after the comparison.
    const QString antes = huella(), sesionAntes = sesion();
    // The session now belongs to the weaker account. SetUp writes both values again, so the next
    // test does not inherit them.
    Sesion().cuentaServidor = "rst_bajo";
    Sesion().claveServidor = "clave baja";
    TsrRestore rst;
    rst.ED = ed.get();
    QString nombre = restaurada();
    answers().answerMessage(vbOK).textContains("<< rst_bajo >> no puede restaurar copias de seguridad: le faltan los derechos "
                                               "CREATE USER, GRANT OPTION.");
    rst.Restore(carpeta + "/script.sql", false, nombre, true, true);
    EXPECT_ALL_ANSWERED();
    EXPECT_FALSE(rst.Restaurado);
    EXPECT_EQ(huella(), antes);
    EXPECT_EQ(sesion(), sesionAntes);
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = '" + restaurada() +
                         "' OR SCHEMA_NAME LIKE 'tvrst\\_%'"),
              "0");
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM mysql.user WHERE User LIKE 'tvrst\\_%'"), "0");
    // TearDown knows nothing of this account.
    raw.exec("DROP USER 'rst_bajo'@'127.0.0.1'");
}

// Backups of a small database restored into others, value by value and object by object, and
// what a restore into a database with tables keeps when it fails.
using dbaccess::TextoArchivo;
using dbaccess::TsrBackUP;
using prueba::LineasScript;
using prueba::Respaldar;

// The tables whose rows are compared between source and copy. `volatil` is not among them because
// no copy may hold it.
const char* kTablas[] = {"padre", "hijo", "tipos", "viejo"};

// Ordering by the first two columns makes equal contents give equal lists in whatever order the
// server reads them; a table with a single column would fail here. SELECT * does not show
// invisible columns.
QList<QStringList> FilasDeTabla(telvar::test::RawOdbc& raw, const QString& base, const QString& tabla) {
    return raw.rows("SELECT * FROM `" + base + "`.`" + tabla + "` ORDER BY 1, 2");
}

// Copies the files of the folder itself, without subfolders. QFile::copy does not overwrite, so a
// name already present in `hacia` keeps its old content.
QString CopiarCarpeta(const QString& desde, const QString& hacia) {
    QDir().mkpath(hacia);
    for (const QString& f : QDir(desde).entryList(QDir::Files)) QFile::copy(desde + "/" + f, hacia + "/" + f);
    return hacia;
}

// Truncate matters when the new text is shorter, as the end of the old one would remain. The
// ASSERT leaves this function only: the caller goes on, with the failure recorded.
void Reescribir(const QString& archivo, const QString& texto) {
    QFile f(archivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(texto.toUtf8());
}

// The database of `ed` backed up in both row formats into `raiz`, each copy restored into a
// scratch database of its own ("<prefijo>dat", "<prefijo>xml") that `comparar` checks.
void IdaYVuelta(dbaccess::TsrADO& ed, const QString& raiz, const QString& prefijo,
                const std::function<void(const QString& destino, const QString& carpeta, bool xml)>& comparar) {
    for (bool xml : {false, true}) {
        SCOPED_TRACE(xml ? "XML" : "DAT");
        const QString carpeta = Respaldar(ed, raiz, prefijo + (xml ? "x" : "d"), xml);
        telvar::test::ScratchDatabase destino(prefijo + (xml ? "xml" : "dat"));
        // The destination exists already, so the folder goes into it and no new database is asked
        // for.
        const auto r = RestaurarEn(ed, carpeta, destino.name(), false, xml);
        EXPECT_TRUE(r.restaurado) << r.reporte.toStdString();
        // Called inside the loop, while `destino` and the folder of this turn exist.
        comparar(destino.name(), carpeta, xml);
    }
}

// Adds nothing of its own: the source database, the connection and the temporary folder come from
// the base.
class RestaurarCopia : public prueba::SuiteOrigen<RestaurarCopia> {};

// Fractions of a second, times beyond a day or below zero, floats and bits come back exactly.
class RestaurarValores : public telvar::test::ScratchDbSuite<RestaurarValores> {};

// A backup taken while eight workstations save documents (a header, then its lines one by one,
// in one transaction) holds every document with all its lines and no line without its document,
// and every document saved before it began.
class RestaurarConcurrente : public telvar::test::ScratchDbSuite<RestaurarConcurrente> {};

TEST_F(RestaurarCopia, RestoreBringsBackExactlyWhatWasBackedUp) {
    IdaYVuelta(*ed, tmp.path(), "rest", [&](const QString& destino, const QString& carpeta, bool xml) {
        // Proves that this turn wrote its rows in the other format; without it both turns might be
        // testing the same one.
        if (xml) {
            EXPECT_TRUE(QFile::exists(carpeta + "/tipos.XML"));
        }
        auto& raw = db().raw();
        for (const char* t : kTablas) {
            EXPECT_EQ(FilasDeTabla(raw, destino, t), FilasDeTabla(raw, db().name(), t)) << t;
            EXPECT_EQ(raw.scalar(QString("SHOW CREATE TABLE `%1`.`%2`").arg(destino, t)).isEmpty(), false);
        }
        // The lists above compare the rows as the driver turns them into text. The checksums are
        // worked out in the server from the stored values and catch what that text does not show.
        const auto a = raw.rows(QString("CHECKSUM TABLE `%1`.tipos, `%1`.hijo").arg(db().name()));
        const auto b = raw.rows(QString("CHECKSUM TABLE `%1`.tipos, `%1`.hijo").arg(destino));
        ASSERT_EQ(a.size(), 2);
        EXPECT_EQ(a[0][1], b[0][1]);
        EXPECT_EQ(a[1][1], b[1][1]);
        EXPECT_EQ(raw.scalar(QString("SELECT `%1`.doble(21)").arg(destino)), "42");
        EXPECT_EQ(raw.scalar(QString("SELECT COUNT(*) FROM `%1`.vpadre").arg(destino)), "2");
        EXPECT_EQ(raw.scalar(QString("SELECT COUNT(*) FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = '%1'")
                                 .arg(destino)),
                  "2");
        EXPECT_EQ(raw.scalar(QString("SELECT COUNT(*) FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = '%1'")
                                 .arg(destino)),
                  "1");
        EXPECT_EQ(raw.scalar(QString("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = '%1' AND "
                                     "TABLE_NAME = 'volatil'")
                                 .arg(destino)),
                  "0");
    });
}

TEST_F(RestaurarValores, RestoreKeepsMicrosecondsLongTimesAndFloats) {
    auto& raw = db().raw();
    raw.exec("CREATE TABLE tiempos (id INT PRIMARY KEY, fino DATETIME(6), horas TIME(6), dia DATE, f FLOAT, b BIT(1)) "
             "ENGINE=InnoDB");
    // Values at the edges: TIME ends at 838:59:59 in both directions, the last digit of `fino` is
    // a microsecond, and 3.4e38 is close to the largest FLOAT. Row 3 is NULL wherever it can be,
    // next to a time of zero.
    raw.exec("INSERT INTO tiempos VALUES (1, '2024-02-29 13:14:15.123456', '838:59:58.999999', '1900-01-01', -1e30, "
             "b'1'), (2, '1899-12-30 00:00:00.000001', '-01:02:03.5', '9999-12-31', 0.1, b'0'), "
             "(3, NULL, '00:00:00', NULL, NULL, NULL), (4, '2026-12-14 23:59:59.999999', '-838:59:59', '2000-02-29', "
             "3.4e38, b'1')");
    auto ed = telvar::test::openTsrADO(db().name());
    ASSERT_TRUE(ed);
    QTemporaryDir tmp;
    IdaYVuelta(*ed, tmp.path(), "val", [&](const QString& destino, const QString&, bool) {
        // b + 0 reads the bit as the number 0 or 1 in place of a raw byte.
        const QString consulta = "SELECT id, fino, horas, dia, f, b + 0 FROM `%1`.tiempos ORDER BY id";
        EXPECT_EQ(raw.rows(consulta.arg(destino)), raw.rows(consulta.arg(db().name())));
        // The server prints a FLOAT with about six digits, so two different numbers can look
        // alike; the checksum tells them apart.
        EXPECT_EQ(raw.rows(QString("CHECKSUM TABLE `%1`.tiempos").arg(destino))[0][1],
                  raw.rows(QString("CHECKSUM TABLE `%1`.tiempos").arg(db().name()))[0][1]);
    });
}

// Table names holding SQL, line ends and folder steps are data: the backup writes no file
// outside its folder and the restore runs none of them.
TEST_F(RestaurarCopia, HostileTableNamesRoundTrip) {
    // The database that the first table name would drop if its text were ever run as SQL.
    telvar::test::ScratchDatabase otra("victima");
    const QString inyectado = "x;\ndrop database " + otra.name() + ";\n#";
    const QStringList nombres = {inyectado, "../../f", "v`q"};
    auto& raw = db().raw();
    for (const QString& n : nombres) {
        // A backquote inside a quoted name is doubled: v`q goes to the server as `v``q`.
        const QString q = "`" + QString(n).replace("`", "``") + "`";
        raw.exec("CREATE TABLE " + q + " (id INT PRIMARY KEY, t VARCHAR(20)) ENGINE=InnoDB");
        raw.exec("INSERT INTO " + q + " VALUES (1, 'uno'), (2, 'dos')");
    }
    // The backup goes two folders down so that ../../f, followed from its folder, would lead to
    // a/f. That place is still within the temporary folder, and the check below looks there.
    QDir(tmp.path()).mkpath("a/b");
    const QString carpeta = Respaldar(*ed, tmp.path() + "/a/b", "c");
    EXPECT_FALSE(QFile::exists(tmp.path() + "/a/f.DAT"));
    EXPECT_TRUE(QFile::exists(carpeta + "/" + TsrBackUP::ArchivoDeTabla("../../f") + ".DAT"));
    // The first name contains line ends. Written as it is, even inside a comment, its second line
    // would stand in the script as a statement of its own.
    for (const QString& l : LineasScript(carpeta))
        EXPECT_FALSE(l.trimmed().startsWith("drop database", Qt::CaseInsensitive)) << l.toStdString();

    telvar::test::ScratchDatabase destino("resthostil");
    const auto r = RestaurarEn(*ed, carpeta, destino.name());
    EXPECT_TRUE(r.restaurado) << r.reporte.toStdString();
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = '" + otra.name() + "'"), "1");
    for (const QString& n : nombres) {
        const QString q = "`" + QString(n).replace("`", "``") + "`";
        EXPECT_EQ(raw.rows("SELECT * FROM `" + destino.name() + "`." + q + " ORDER BY 1"),
                  raw.rows("SELECT * FROM `" + db().name() + "`." + q + " ORDER BY 1"));
        raw.exec("DROP TABLE " + q);
    }
}

// The restore's rows connections are killed while they load: the old tables, rows and triggers
// are all still there and the report says so; the next restore replaces them whole.
TEST_F(RestaurarCopia, KilledRestoreKeepsTheOldData) {
    const QString carpeta = Respaldar(*ed, tmp.path(), "k");
    telvar::test::ScratchDatabase destino("restkill");
    auto& raw = db().raw();
    {
        // A first restore, left in peace, gives the target the tables and the trigger that the
        // second one has to preserve.
        const auto r = RestaurarEn(*ed, carpeta, destino.name());
        ASSERT_TRUE(r.restaurado) << r.reporte.toStdString();
    }
    // One row more and another one less than in the backup make the old data differ from the
    // folder's. If the killed restore had replaced a table, the comparison with `antes` would show
    // it.
    raw.exec("INSERT INTO `" + destino.name() + "`.padre VALUES (3, 'tres')");
    raw.exec("DELETE FROM `" + destino.name() + "`.tipos WHERE id = 3");
    QList<QList<QStringList>> antes;
    for (const char* t : kTablas) antes << FilasDeTabla(raw, destino.name(), t);
    const QString triggers =
        "SELECT COUNT(*) FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = '" + destino.name() + "'";
    const QString temporales = "SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE 'tvrst\\_%' OR "
                               "SCHEMA_NAME LIKE 'tvold\\_%'";

    // When the second table's rows start, every connection of the restore's account but its
    // first (which runs the folder's statements) is killed: the loaders.
    int matadas = 0, cargas = 0;
    const auto r = RestaurarEn(*ed, carpeta, destino.name(), false, false, [&](TsrRestore& rst) {
        QObject::connect(&rst, &TsrRestore::MsgStatusS, [&](const QString& m) {
            // The increment stands after the ||, so only messages about loading rows are counted.
            // The kill happens at the second of them; a third makes the count 3 and returns here.
            if (!m.contains("Insertando registros en: ") || ++cargas != 2) return;
            // Connection numbers grow, so ids[0] is the account's oldest connection, and the loop
            // starts at 1 to spare it.
            const auto ids = raw.rows("SELECT ID FROM information_schema.PROCESSLIST WHERE USER LIKE 'tvrst\\_%' ORDER BY ID");
            for (qsizetype i = 1; i < ids.size(); ++i) {
                raw.exec("KILL " + ids[i][0]);
                ++matadas;
            }
        });
    });
    EXPECT_FALSE(r.restaurado);
    // With nothing killed, the failure would have another cause and the test would prove little.
    EXPECT_GE(matadas, 1);
    EXPECT_TRUE(r.reporte.contains("los datos anteriores se conservan")) << r.reporte.toStdString();
    for (int k = 0; k < int(std::size(kTablas)); ++k) EXPECT_EQ(FilasDeTabla(raw, destino.name(), kTablas[k]), antes[k]) << kTablas[k];
    EXPECT_EQ(raw.scalar(triggers), "1");
    EXPECT_EQ(raw.scalar(temporales), "0");

    // The same folder again, undisturbed. Row 3 leaves `padre` and row 3 of `tipos` returns, so
    // now the target equals the source and no longer `antes`.
    const auto otra = RestaurarEn(*ed, carpeta, destino.name());
    EXPECT_TRUE(otra.restaurado) << otra.reporte.toStdString();
    for (const char* t : kTablas) EXPECT_EQ(FilasDeTabla(raw, destino.name(), t), FilasDeTabla(raw, db().name(), t)) << t;
    EXPECT_EQ(raw.scalar(triggers), "1");
    EXPECT_EQ(raw.scalar(temporales), "0");
}

// The last move refused by the server (a view of the database restored into, named like one of
// the backup's tables, cannot change database): the old tables stay, with their triggers.
TEST_F(RestaurarCopia, AMoveTheServerRefusesLeavesTheOldTablesWithTheirTriggers) {
    const QString carpeta = Respaldar(*ed, tmp.path(), "mov");
    telvar::test::ScratchDatabase destino("restmov");
    auto& raw = db().raw();
    {
        const auto r = RestaurarEn(*ed, carpeta, destino.name());
        ASSERT_TRUE(r.restaurado) << r.reporte.toStdString();
    }
    const QString base = "`" + destino.name() + "`";
    // A rename can carry a table to another database, but not a view. With `tipos` now a view the
    // folder's tables still load, and the trouble begins when the old objects have to make room.
    raw.exec("DROP TABLE " + base + ".tipos");
    raw.exec("CREATE VIEW " + base + ".tipos AS SELECT id FROM " + base + ".padre");
    raw.exec("INSERT INTO " + base + ".padre VALUES (3, 'tres')");
    const QString triggers = "SELECT LOWER(GROUP_CONCAT(TRIGGER_NAME)) FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = '" +
                             destino.name() + "'";
    const QString temporales = "SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE 'tvrst\\_%' OR "
                               "SCHEMA_NAME LIKE 'tvold\\_%'";
    // The trigger must be there beforehand, or finding it after the failure would mean nothing.
    // The query returns its name, so a different trigger would not pass for it.
    ASSERT_EQ(raw.scalar(triggers), "tr_hijo");

    const auto r = RestaurarEn(*ed, carpeta, destino.name());
    EXPECT_FALSE(r.restaurado);
    EXPECT_TRUE(r.reporte.contains("No se pudo restaurar las tablas")) << r.reporte.toStdString();
    EXPECT_EQ(raw.scalar(triggers), "tr_hijo");
    // The old rows are there, the one the backup lacks too.
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM " + base + ".padre"), "3");
    EXPECT_EQ(raw.scalar(temporales), "0");
}

// Into a database that has tables: a table the server refuses is named in the report, and none
// of the backup's tables takes the old ones' place.
TEST_F(RestaurarCopia, ARefusedTableIsNamedAndRestoresNothing) {
    const QString carpeta = Respaldar(*ed, tmp.path(), "rechazo");
    QFile f(carpeta + "/script.sql");
    QString script = TextoArchivo::Leer(f.fileName());
    ASSERT_TRUE(script.contains("CREATE TABLE `hijo` ("));
    // The unknown type makes the server refuse `hijo` and leaves the rest of the script good,
    // `padre` included.
    script.replace("CREATE TABLE `hijo` (", "CREATE TABLE `hijo` (`x` TIPO_INEXISTENTE, ");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(script.toUtf8());
    f.close();

    telvar::test::ScratchDatabase destino("restrech");
    destino.raw().exec("CREATE TABLE padre (id INT PRIMARY KEY, nombre VARCHAR(40))");
    // The backup has no such row, so finding it afterwards tells the old table from a restored
    // one.
    destino.raw().exec("INSERT INTO padre VALUES (7, 'previo')");
    const auto r = RestaurarEn(*ed, carpeta, destino.name());
    EXPECT_FALSE(r.restaurado);
    EXPECT_TRUE(r.reporte.contains("# Ocurrió un error creando la tabla: hijo")) << r.reporte.toStdString();
    EXPECT_TRUE(r.reporte.contains("TIPO_INEXISTENTE")) << r.reporte.toStdString();
    EXPECT_TRUE(r.reporte.contains("los datos anteriores se conservan")) << r.reporte.toStdString();
    auto& raw = db().raw();
    // The server had no reason to refuse `padre`, yet it is not replaced: over existing tables the
    // folder goes in whole or not at all. Into a new database the other tables do come, as
    // ARefusedTableIsReportedAndTheOthersRestore shows.
    EXPECT_EQ(FilasDeTabla(raw, destino.name(), "padre"), QList<QStringList>({{"7", "previo"}}));
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE 'tvrst\\_%'"), "0");
}

// Rows an XML file cannot hold leave the backup incomplete: its restore says so and changes
// nothing.
TEST_F(RestaurarCopia, IncompleteBackupRestoresNothing) {
    auto& raw = db().raw();
    raw.exec("CREATE TABLE control (id INT PRIMARY KEY, t VARCHAR(10)) ENGINE=InnoDB");
    // XML 1.0 has no way to write the character with code 1, not even as a reference, so this row
    // cannot go into the file.
    raw.exec("INSERT INTO control VALUES (1, CONCAT('a', CHAR(1), 'b'))");
    TsrBackUP bk;
    bk.FormatoXML = true;
    bk.setRutaBackUPs(tmp.path() + "/");
    bk.setNombreBK("inc");
    bk.ED = ed.get();
    bk.dbBackup();
    // The backup ends with an error but leaves its folder behind, and that folder is what is
    // restored below.
    EXPECT_EQ(bk.CodigoError, "BK30");
    raw.exec("DROP TABLE control");

    telvar::test::ScratchDatabase destino("restinc");
    destino.raw().exec("CREATE TABLE padre (id INT PRIMARY KEY, nombre VARCHAR(40))");
    destino.raw().exec("INSERT INTO padre VALUES (7, 'previo')");
    const auto r = RestaurarEn(*ed, bk.Carpeta(), destino.name(), false, true);
    EXPECT_FALSE(r.restaurado);
    EXPECT_TRUE(r.reporte.contains("incompleto")) << r.reporte.toStdString();
    EXPECT_TRUE(r.reporte.contains("`control`")) << r.reporte.toStdString();
    EXPECT_EQ(FilasDeTabla(raw, destino.name(), "padre"), QList<QStringList>({{"7", "previo"}}));
}

// Values a binary number cannot carry exactly come back as they were: long and wide DECIMAL,
// the largest floats, zero dates and dates with a zero month; generated columns are computed
// again; a key of 0 and invisible columns stay.
TEST_F(RestaurarValores, RestoreKeepsDecimalsFloatLimitsZeroDatesAndGeneratedColumns) {
    auto& raw = db().raw();
    // DECIMAL(65,30) holds 65 digits where a double keeps about 17, so a value that passed through
    // a binary number on its way would come back changed.
    raw.exec("CREATE TABLE exactos (id INT PRIMARY KEY, largo DECIMAL(65,30), ancho DECIMAL(30,10), f FLOAT, "
             "d DATE, dt DATETIME, ts TIMESTAMP NULL, virt INT AS (id * 2) VIRTUAL, guardada VARCHAR(20) AS "
             "(CONCAT('n', id)) STORED) ENGINE=InnoDB");
    // The columns are named because virt and guardada are generated: the server computes them and
    // takes no values for them.
    raw.exec("INSERT INTO exactos (id, largo, ancho, f, d, dt, ts) VALUES "
             "(1, '12345678901234567890123456789012345.123456789012345678901234567891', "
             "'12345678901234567890.1234567891', 3.4028234663852886e38, '0000-00-00', '0000-00-00 00:00:00', "
             "'0000-00-00 00:00:00'),"
             "(2, '-99999999999999999999999999999999999.999999999999999999999999999999', "
             "'-99999999999999999999.9999999999', -3.4028234663852886e38, '2020-00-15', '2020-02-00 10:11:12', NULL),"
             "(3, 0, 0, 1.17549435e-38, '2024-02-29', '2024-02-29 23:59:59', '2024-02-29 23:59:59'),"
             "(4, '99999999999999999999999999999999999.999999999999999999999999999999', NULL, NULL, NULL, NULL, NULL)");
    // A key of 0 under AUTO_INCREMENT stays 0, and an invisible column keeps its values.
    raw.exec("SET SESSION sql_mode = CONCAT(@@sql_mode, ',NO_AUTO_VALUE_ON_ZERO')");
    raw.exec("CREATE TABLE autos (id INT AUTO_INCREMENT PRIMARY KEY, oculta INT INVISIBLE, v VARCHAR(5)) ENGINE=InnoDB");
    // Without the mode set above, a 0 would ask for the next number of the key. `oculta` has to be
    // named, since an INSERT without a column list passes over invisible columns.
    raw.exec("INSERT INTO autos (id, oculta, v) VALUES (0, 10, 'cero'), (7, NULL, 'siete'), (8, 80, NULL)");
    // The mode served to enter the row. The restore works on other connections and has to see to
    // the key of 0 by itself.
    raw.exec("SET SESSION sql_mode = DEFAULT");
    auto ed = telvar::test::openTsrADO(db().name());
    ASSERT_TRUE(ed);
    QTemporaryDir tmp;
    IdaYVuelta(*ed, tmp.path(), "ex", [&](const QString& destino, const QString&, bool) {
        // Read from the catalogue, so a table left in this database by another test of the class
        // is compared too; it needs an `id` column for the ORDER BY.
        const auto tablas = raw.rows("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_TYPE = 'BASE TABLE' "
                                     "AND TABLE_SCHEMA = '" + db().name() + "'");
        ASSERT_FALSE(tablas.isEmpty());
        for (const QStringList& fila : tablas) {
            const QString t = fila[0];
            SCOPED_TRACE(t.toStdString());
            // SELECT * would leave out `oculta`, and a lost value in it would go unnoticed in this
            // comparison.
            const QString consulta = t == "autos" ? "SELECT id, oculta, v FROM `%1`.autos ORDER BY id"
                                                  : "SELECT * FROM `%1`.`" + t + "` ORDER BY id";
            EXPECT_EQ(raw.rows(consulta.arg(destino)), raw.rows(consulta.arg(db().name())));
            const QString suma = "CHECKSUM TABLE `%1`.`" + t + "`";
            EXPECT_EQ(raw.rows(suma.arg(destino))[0][1], raw.rows(suma.arg(db().name()))[0][1]);
        }
    });
}

TEST_F(RestaurarConcurrente, BackupWhileWorkstationsSaveHoldsWholeDocuments) {
    auto& raw = db().raw();
    raw.exec("CREATE TABLE doc (id INT AUTO_INCREMENT PRIMARY KEY, estacion INT, lineas INT) ENGINE=InnoDB");
    raw.exec("CREATE TABLE linea (doc INT, k INT, valor VARCHAR(20), PRIMARY KEY (doc, k)) ENGINE=InnoDB");
    raw.exec("CREATE TABLE total (estacion INT PRIMARY KEY, docs INT) ENGINE=InnoDB");
    // One counter per workstation, starting at 0. It grows in the same transaction as the
    // document, so at any committed moment the sum of `docs` equals the number of documents.
    raw.exec("INSERT INTO total SELECT seq, 0 FROM seq_1_to_8");
    auto ed = telvar::test::openTsrADO(db().name());
    ASSERT_TRUE(ed);

    std::atomic<bool> parar{false};
    std::atomic<int> guardados{0}, fallas{0};
    std::vector<std::thread> estaciones;
    for (int h = 1; h <= 8; ++h)
        estaciones.emplace_back([&, h] {
            // An exception that left the thread's function would end the whole program, so it is
            // turned into a count, which also ends the wait below.
            try {
                telvar::test::RawOdbc cn(db().connectionString());
                for (int i = 0; !parar; ++i) {
                    // From 1 to 5 lines, varying with the turn and the workstation: i = 4 and h =
                    // 3 give 1 + 7 % 5 = 3. The header stores the number, which lets the copy be
                    // checked without the original.
                    const int lineas = 1 + (i + h) % 5;
                    cn.exec("START TRANSACTION");
                    cn.exec(QString("INSERT INTO doc (estacion, lineas) VALUES (%1, %2)").arg(h).arg(lineas));
                    // LAST_INSERT_ID() belongs to the connection, so the inserts of the other
                    // seven do not disturb it.
                    const QString id = cn.scalar("SELECT LAST_INSERT_ID()");
                    for (int k = 1; k <= lineas; ++k)
                        cn.exec(QString("INSERT INTO linea VALUES (%1, %2, 'v%2')").arg(id).arg(k));
                    cn.exec(QString("UPDATE total SET docs = docs + 1 WHERE estacion = %1").arg(h));
                    cn.exec("COMMIT");
                    // Counted after the COMMIT, so `guardados` does not run ahead of what the
                    // server has saved.
                    ++guardados;
                }
            } catch (const std::exception&) {
                ++fallas;
            }
        });
    while (guardados < 80 && fallas == 0) std::this_thread::yield();
    // A lower bound: the stations go on saving, and the backup may hold more documents than this
    // but not fewer.
    const int antes = guardados;
    QTemporaryDir tmp;
    TsrBackUP bk;
    bk.setRutaBackUPs(tmp.path() + "/");
    bk.setNombreBK("vivo");
    bk.ED = ed.get();
    bk.dbBackup();
    // The stations are stopped after the backup has ended, so saves were going on while it read
    // the tables.
    parar = true;
    for (auto& t : estaciones) t.join();
    EXPECT_EQ(fallas, 0);
    EXPECT_EQ(bk.CodigoError, "") << bk.DescripcionError.toStdString();

    telvar::test::ScratchDatabase destino("restvivo");
    const auto r = RestaurarEn(*ed, bk.Carpeta(), destino.name());
    ASSERT_TRUE(r.restaurado) << r.reporte.toStdString();
    const QString d = "`" + destino.name() + "`.";
    const int docs = raw.scalar("SELECT COUNT(*) FROM " + d + "doc").toInt();
    EXPECT_GE(docs, antes);
    // A document whose lines were read at another moment than its header would have a number of
    // lines different from the one it announces.
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM " + d + "doc x WHERE lineas <> (SELECT COUNT(*) FROM " + d +
                         "linea l WHERE l.doc = x.id)"),
              "0");
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM " + d + "linea l LEFT JOIN " + d + "doc x ON x.id = l.doc WHERE x.id IS NULL"),
              "0");
    // The counters agree with the documents only if the copy of `total` belongs to the same moment
    // as that of `doc`.
    EXPECT_EQ(raw.scalar("SELECT SUM(docs) FROM " + d + "total"), QString::number(docs));
}

// A folder whose script or row files ask for anything a backup does not write is refused whole,
// as the restore window runs it, before any database is made, and says why; no scratch database
// stays behind.
TEST_F(RestaurarCopia, HostileFoldersAreRefusedBeforeAnythingIsTouched) {
    const QString original = Respaldar(*ed, tmp.path(), "bueno");
    telvar::test::ScratchDatabase otra("otraemp");
    otra.raw().exec("CREATE TABLE u (id INT)");
    otra.raw().exec("INSERT INTO u VALUES (1)");
    QDir(tmp.path()).mkpath("ajena");
    // A real file of rows in another folder, under the expected name, so a refusal cannot be put
    // down to a missing file.
    QFile::copy(original + "/hijo.DAT", tmp.path() + "/ajena/padre.DAT");
    // The script's closing statement. Extra statements go in before its last occurrence, where the
    // rest of the script is already behind them.
    const QString ultima = "SET FOREIGN_KEY_CHECKS=1;";

    struct Caso {
        const char* nombre;
        // May change files of the folder, the text of the script, or both. The loop writes the
        // text back afterwards, so a script changed on disk here would be overwritten.
        std::function<void(const QString& carpeta, QString& script)> cambio;
        // A part of the reason the report must give, so that a case refused for some other reason
        // does not pass.
        const char* motivo;
    };
    const Caso casos[] = {
        {"otra carpeta", [](const QString&, QString& s) { s.replace("#FILE = padre.DAT", "#FILE = ../ajena/padre.DAT"); },
         "no es un nombre de archivo de la carpeta"},
        {"enlace afuera",
         [&](const QString& c, QString&) {
             // The script still says padre.DAT; only what lies behind the name changes, to a link
             // that leaves the folder.
             QFile::remove(c + "/padre.DAT");
             QFile::link(tmp.path() + "/ajena/padre.DAT", c + "/padre.DAT");
         },
         "está fuera de la carpeta"},
        {"enlace a /dev/zero",
         [](const QString& c, QString&) {
             QFile::remove(c + "/padre.DAT");
             // /dev/zero has no end, so a restore that began to read it would not come back with
             // an answer.
             QFile::link("/dev/zero", c + "/padre.DAT");
         },
         "está fuera de la carpeta"},
        {"fifo",
         [](const QString& c, QString&) {
             QFile::remove(c + "/padre.DAT");
             // Opening a fifo for reading waits for a writer, and none comes here. The kind of
             // file has to be found out before it is opened, or the test would hang.
             ASSERT_EQ(::mkfifo(QFile::encodeName(c + "/padre.DAT").constData(), 0600), 0);
         },
         "no es un archivo común"},
        {"otra base", [&](const QString&, QString& s) { s.insert(s.lastIndexOf(ultima), "DROP TABLE " + otra.name() + ".u;\r\n"); },
         "nombra otra base de datos"},
        {"archivo local",
         [&](const QString&, QString& s) {
             s.insert(s.lastIndexOf(ultima), "LOAD DATA LOCAL INFILE '/etc/hostname' INTO TABLE padre;\r\n");
         },
         "Sentencia que un respaldo no escribe"},
        {"sin encabezado", [](const QString&, QString& s) { s = "[SCRIPT]\r\nSELECT 1;\r\n[FINSECCION]\r\n"; },
         "no es el de un respaldo"},
    };
    const QString nueva = db().name() + "_h";
    auto& raw = db().raw();
    int k = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Each case works on a copy of its own, h0, h1 and so on, so that the links and changes of
        // one do not reach the next.
        const QString carpeta = CopiarCarpeta(original, tmp.path() + "/h" + QString::number(k++));
        QString script = TextoArchivo::Leer(carpeta + "/script.sql");
        c.cambio(carpeta, script);
        Reescribir(carpeta + "/script.sql", script);
        const auto r = RestaurarEn(*ed, carpeta, nueva, true);
        EXPECT_FALSE(r.restaurado);
        EXPECT_TRUE(r.reporte.startsWith("# No se restauró nada: ")) << r.reporte.toStdString();
        EXPECT_TRUE(r.reporte.contains(QString::fromUtf8(c.motivo))) << r.reporte.toStdString();
        // The refusal comes before the new database is made, which also leaves the name free for
        // the next case.
        EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = '" + nueva + "'"), "0");
        EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM `" + otra.name() + "`.u"), "1");
        EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE 'tvrst\\_%'"), "0");
    }
}

// A table of several statements' worth of rows loads statement by statement in one transaction:
// each row lands exactly once; a file cut short fails the restore with the table's name and,
// into a database that had the tables, changes nothing.
class RestaurarGrande : public telvar::test::ScratchDbSuite<RestaurarGrande> {};

TEST_F(RestaurarGrande, ALargeTableLoadsWholeOrNotAtAll) {
    auto& raw = db().raw();
    prueba::CrearGrande(raw);
    auto ed = telvar::test::openTsrADO(db().name());
    ASSERT_TRUE(ed);
    QTemporaryDir tmp;
    const QString carpeta = prueba::Respaldar(*ed, tmp.path(), "g");
    telvar::test::ScratchDatabase destino("restgrande");
    const auto r = RestaurarEn(*ed, carpeta, destino.name());
    ASSERT_TRUE(r.restaurado) << r.reporte.toStdString();
    for (const char* t : {"grande", "chica"}) {
        const QString suma = "CHECKSUM TABLE `%1`.`" + QString(t) + "`";
        EXPECT_EQ(raw.rows(suma.arg(destino.name()))[0][1], raw.rows(suma.arg(db().name()))[0][1]) << t;
    }
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM `" + destino.name() + "`.grande"), "40000");

    QFile dat(carpeta + "/grande.DAT");
    // Keeping two thirds of the file leaves many good rows to load before the missing end is
    // noticed, so the failure comes with the load under way.
    ASSERT_TRUE(dat.resize(dat.size() * 2 / 3));
    // Marks the old data: the folder still has row 2 of `chica`, so finding one row at the end
    // means the old table stayed.
    raw.exec("DELETE FROM `" + destino.name() + "`.chica WHERE id = 2");
    const auto corta = RestaurarEn(*ed, carpeta, destino.name());
    EXPECT_FALSE(corta.restaurado);
    EXPECT_TRUE(corta.reporte.contains("grande")) << corta.reporte.toStdString();
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM `" + destino.name() + "`.grande"), "40000");
    // The file of `chica` is whole, and still its table is not replaced: the short file of
    // `grande` holds back the entire restore.
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM `" + destino.name() + "`.chica"), "1");
}

}  // namespace
