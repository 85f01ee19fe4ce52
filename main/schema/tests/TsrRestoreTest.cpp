// The folder restore: a company's backup folder, and the backup window's ".zip", restored into a
// new database and compared table by table and object by object; the order of the foreign keys;
// the name questions; the progress texts the window shows.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QProgressBar>
#include <QLabel>
#include <QGroupBox>
#include <QTabWidget>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "CierreAnio.h"
#include "CompanyDbSuite.h"
#include "FrmBackUP.h"
#include "OpenTsrADO.h"
#include "ScriptedAnswers.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrBackUP.h"
#include "TsrRestore.h"
#include "TextoArchivo.h"
#include "TsrZip.h"

using namespace telvar;
using telvar::schema::TsrRestore;
using telvar::test::answers;

namespace {

TEST(TsrRestoreTexts, StrDTFindsTheTableByItsWholeName) {
    const QString bloque = "CREATE TABLE `items` (\r\n  `a` int\r\n); \r\n#FILE = items.DAT\r\n"
                           "CREATE TABLE `itemssalidas` (\r\n  `b` int\r\n); \r\n#FILE = itemssalidas.DAT\r\n"
                           "CREATE TABLE `sinfilas` (\r\n  `c` int\r\n); \r\n";
    EXPECT_EQ(TsrRestore::StrDT(bloque, "items"), "CREATE TABLE `items` (\r\n  `a` int\r\n);");
    EXPECT_EQ(TsrRestore::StrDT(bloque, "itemssalidas"), "CREATE TABLE `itemssalidas` (\r\n  `b` int\r\n);");
    // A backup without rows has no "#FILE" line: the statement ends the definition.
    EXPECT_EQ(TsrRestore::StrDT(bloque, "sinfilas"), "CREATE TABLE `sinfilas` (\r\n  `c` int\r\n);");
    EXPECT_EQ(TsrRestore::StrDT(bloque, "item"), "");
    EXPECT_EQ(TsrRestore::StrDT("", "items"), "");
}

TEST(TsrRestoreTexts, ABlockEndsAtTheNextHeaderPresent) {
    const QString s = "#  DEFINICION DE TABLAS\r\nT;\r\n#  DEFINICION DE FUNCIONES\r\nF;\r\n#  DEFINICION DE TRIGGERS\r\nG;\r\n"
                      "SET FOREIGN_KEY_CHECKS=1;\r\n";
    EXPECT_EQ(TsrRestore::Bloque(s, "#  DEFINICION DE TABLAS"), "#  DEFINICION DE TABLAS\r\nT;\r\n");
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
    w.MsgStatusP("#000\u00ACPreparando datos...");
    w.MsgStatusP("#001\u00AC9");
    EXPECT_EQ(w.ProgressBar2->maximum(), 9);
    EXPECT_EQ(w.LblStatusRestore->text(), "1 de 9");
    w.MsgStatusP("#002\u00AC3");
    EXPECT_EQ(w.ProgressBar2->value(), 3);
    EXPECT_EQ(w.LblStatusRestore->text(), "3 de 9");
    EXPECT_EQ(w.LblObjetoRestore->text(), "..");
    w.MsgStatusS("#000\u00ACRestaurando Tablas");
    EXPECT_EQ(w.FrameEtapa->title(), "Restaurando Tablas");
    w.MsgStatusS("#001\u00AC0");
    EXPECT_EQ(w.ProgressBar3->maximum(), 1);
    w.MsgStatusS("#002\u00AC1\u00ACNivel: 1 - a");
    EXPECT_EQ(w.Label3->text(), "1 de 1");
    EXPECT_EQ(w.Label4->text(), "Nivel: 1 - a");
    w.MsgStatusS("otra cosa");
    EXPECT_EQ(w.LblStatusRestore->text(), "otra cosa");
}

class Restaurar : public telvar::test::CompanyDbSuite<Restaurar> {
protected:
    void SetUp() override {
        CompanyDbSuite::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ed = telvar::test::openTsrADO(db().name());
        ASSERT_TRUE(ed);
        const auto s = telvar::test::serverInfo();
        Sesion().cuentaServidor = s.user;
        Sesion().claveServidor = s.password;
        for (const QString& n : {nueva(), nueva() + "b"}) db().raw().exec("DROP DATABASE IF EXISTS `" + n + "`");
    }
    void TearDown() override {
        if (!db_) return;
        for (const QString& n : {nueva(), nueva() + "b"}) db().raw().exec("DROP DATABASE IF EXISTS `" + n + "`");
        db().raw().exec("DROP USER IF EXISTS 'rst_jefe'@'127.0.0.1'");
        db().raw().exec("DELETE FROM usuarios WHERE IdUsuario = 'rst_jefe'");
        db().raw().exec("SET FOREIGN_KEY_CHECKS=0");
        for (const char* t : {"x_hoja", "y_medio", "z_base", "w_ciclo1", "w_ciclo2"})
            db().raw().exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(t)));
        db().raw().exec("SET FOREIGN_KEY_CHECKS=1");
    }
    static QString nueva() { return db().name() + "_rst"; }
    QString respaldar(const QString& nombre) {
        dbaccess::TsrBackUP bk;
        bk.setRutaBackUPs(tmp.path() + "/");
        bk.setNombreBK(nombre);
        bk.ED = ed.get();
        bk.dbBackup();
        return bk.Carpeta();
    }
    QList<QStringList> objetos(const QString& base) {
        const QString b = "'" + base + "'";
        return db().raw().rows("SELECT TABLE_NAME, TABLE_TYPE FROM information_schema.TABLES WHERE TABLE_SCHEMA = " + b +
                               " UNION ALL SELECT ROUTINE_NAME, ROUTINE_TYPE FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = " +
                               b + " UNION ALL SELECT TRIGGER_NAME, 'TRIGGER' FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = " +
                               b + " ORDER BY 1, 2");
    }
    void mismasTablas(const QString& base) {
        for (const auto& t : db().raw().rows("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = '" + db().name() +
                                             "' AND TABLE_TYPE = 'BASE TABLE'"))
            EXPECT_EQ(db().raw().rows("CHECKSUM TABLE `" + base + "`.`" + t[0] + "`").value(0).value(1),
                      db().raw().rows("CHECKSUM TABLE `" + db().name() + "`.`" + t[0] + "`").value(0).value(1))
                << t[0].toStdString();
    }

    std::unique_ptr<dbaccess::TsrADO> ed;
    QTemporaryDir tmp;
};

TEST_F(Restaurar, AFolderBackupComesBackTableByTableOnAConnectionOfItsOwn) {
    const QString tercero = db().raw().scalar("SELECT MIN(IdTercero) FROM terceros");
    const QString otro = db().raw().scalar("SELECT MAX(IdTercero) FROM terceros");
    db().raw().exec("UPDATE terceros SET Regimen = 'SIN REGIMEN TRIBUTARIO' WHERE IdTercero = '" + tercero + "'");
    db().raw().exec("UPDATE terceros SET Regimen = '  COMUN ' WHERE IdTercero = '" + otro + "'");
    // A program user with an account of his own enters the restored company as he entered this one.
    db().raw().exec("CREATE USER IF NOT EXISTS 'rst_jefe'@'127.0.0.1' IDENTIFIED BY 'clave jefe'");
    db().raw().exec("INSERT INTO usuarios (IdUsuario, PassWord, Nombre, Nivel, Activo) VALUES ('rst_jefe', '', 'Jefe', 4, -1)");
    const QString carpeta = respaldar("completo");
    TsrRestore rst;
    rst.ED = ed.get();
    QStringList p, s;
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
    auto restaurados = objetos(nueva());
    for (auto& o : restaurados) o[0] = o[0].toLower();
    std::sort(esperados.begin(), esperados.end());
    std::sort(restaurados.begin(), restaurados.end());
    EXPECT_EQ(restaurados, esperados) << rst.Reporte.toStdString();
    const auto srv = telvar::test::serverInfo();
    dbaccess::TsrADO jefe;
    ado::ConnectionPtr cnJefe;
    EXPECT_TRUE(jefe.AbrirCN(cnJefe, dbaccess::MYSQL50, srv.host, nueva(), "rst_jefe", "clave jefe", QString::number(srv.port)))
        << rst.Reporte.toStdString();
    if (cnJefe) EXPECT_EQ(jefe.OpenRS("SELECT Nombre FROM usuarios WHERE IdUsuario = 'rst_jefe'")->Fields().Item(0).Value().toText(), "Jefe");
    // The regime rule: words after "SIN REGIMEN" and blanks around go.
    db().raw().exec("UPDATE terceros SET Regimen = 'SIN REGIMEN' WHERE IdTercero = '" + tercero + "'");
    db().raw().exec("UPDATE terceros SET Regimen = 'COMUN' WHERE IdTercero = '" + otro + "'");
    mismasTablas(nueva());
    QStringList etapas;
    for (const QString& m : p)
        if (m.startsWith("#002")) etapas << m.section(QChar(0xAC), 1, 1);
    EXPECT_EQ(etapas, (QStringList{"1", "2", "4", "5", "6", "7", "8", "9"}));
    EXPECT_TRUE(s.contains("#000\u00ACRestaurando Tablas"));
}

TEST_F(Restaurar, TablesGoInTheOrderOfTheirKeysAndCyclesLast) {
    auto& raw = db().raw();
    raw.exec("CREATE TABLE z_base (id INT PRIMARY KEY) ENGINE=InnoDB");
    raw.exec("CREATE TABLE y_medio (id INT PRIMARY KEY, b INT, CONSTRAINT y_z FOREIGN KEY (b) REFERENCES z_base (id)) ENGINE=InnoDB");
    raw.exec("CREATE TABLE x_hoja (id INT PRIMARY KEY, m INT, CONSTRAINT x_y FOREIGN KEY (m) REFERENCES y_medio (id)) ENGINE=InnoDB");
    raw.exec("CREATE TABLE w_ciclo1 (id INT PRIMARY KEY, o INT) ENGINE=InnoDB");
    raw.exec("CREATE TABLE w_ciclo2 (id INT PRIMARY KEY, o INT, CONSTRAINT c2_c1 FOREIGN KEY (o) REFERENCES w_ciclo1 (id)) ENGINE=InnoDB");
    raw.exec("ALTER TABLE w_ciclo1 ADD CONSTRAINT c1_c2 FOREIGN KEY (o) REFERENCES w_ciclo2 (id)");
    raw.exec("INSERT INTO z_base VALUES (1)");
    raw.exec("INSERT INTO y_medio VALUES (1, 1)");
    raw.exec("INSERT INTO x_hoja VALUES (1, 1)");
    raw.exec("SET FOREIGN_KEY_CHECKS=0");
    raw.exec("INSERT INTO w_ciclo1 VALUES (1, 1)");
    raw.exec("INSERT INTO w_ciclo2 VALUES (1, 1)");
    raw.exec("SET FOREIGN_KEY_CHECKS=1");
    const QString carpeta = respaldar("niveles");
    TsrRestore rst;
    rst.ED = ed.get();
    QStringList creadas;
    QObject::connect(&rst, &TsrRestore::MsgStatusS, [&](const QString& m) {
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
    const int ciclo = orden[3].section(' ', 0, 0).toInt();
    EXPECT_EQ(orden[3], QString::number(ciclo) + " w_ciclo1");
    EXPECT_EQ(orden[4], QString::number(ciclo) + " w_ciclo2");
    EXPECT_GT(ciclo, 3);
    for (const char* t : {"x_hoja", "y_medio", "z_base", "w_ciclo1", "w_ciclo2"})
        EXPECT_EQ(raw.scalar(QStringLiteral("SELECT COUNT(*) FROM `%1`.%2").arg(nueva(), QLatin1String(t))), "1") << t;
}

// A table the server refuses is shown and reported with the statement and the server's words;
// the tables of its level and of the levels after it are restored all the same.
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
    ASSERT_TRUE(script.contains("CREATE TABLE `y_medio` ("));
    script.replace("CREATE TABLE `y_medio` (", "CREATE TABLE `y_medio` (`x` TIPO_INEXISTENTE, ");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(script.toUtf8());
    f.close();

    TsrRestore rst;
    rst.ED = ed.get();
    QString nombre = nueva();
    answers().answerButton(0).textContains("Ocurrió un error creando la tabla: y_medio");
    answers().answerButton(0).textContains("terceros");  // the report of the tables
    rst.Restore(carpeta + "/script.sql", false, nombre, true, true);
    EXPECT_ALL_ANSWERED();
    EXPECT_TRUE(rst.Reporte.contains("\r\ny_medio\r\n# Ocurrió un error creando la tabla: y_medio\r\n# Sentencia enviada: "
                                     "\r\nCREATE TABLE `y_medio` (`x` TIPO_INEXISTENTE, "))
        << rst.Reporte.toStdString();
    EXPECT_TRUE(rst.Reporte.contains(QRegularExpression("# Error devuelto: \\S")));
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = '" + nueva() +
                         "' AND TABLE_NAME = 'y_medio'"),
              "0");
    for (const char* t : {"x_hoja", "z_base"})
        EXPECT_EQ(raw.scalar(QStringLiteral("SELECT COUNT(*) FROM `%1`.%2").arg(nueva(), QLatin1String(t))), "1") << t;
}

TEST_F(Restaurar, AnExistingNameAsksForAnotherAndTheZipOfTheBackupWindowRestores) {
    const QString carpeta = respaldar("zip");
    ASSERT_TRUE(TsrZip::Comprimir(carpeta));
    db().raw().exec("CREATE DATABASE `" + nueva() + "`");

    schema::InstalarMenusCopia();
    dbaccess::FrmBackUP w;
    w.setED(ed.get());
    w.setAccion("RESTAURAR");
    answers().answerOpenFile(carpeta + ".zip");
    w.cmdAbrir_Click();
    ASSERT_TRUE(w.TxtFileName->text().endsWith("/script.sql"));
    EXPECT_FALSE(w.TxtFileName->text().startsWith(carpeta));
    // The backup names the origin: another name is asked; the same name in capitals is refused.
    answers().answerMessage(vbYes).textContains("Ya existe una Base de Datos con el nombre");
    answers().answerInput(db().name().toUpper());
    answers().answerMessage(vbOK).text("El nombre digitado no es válido");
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
    const QString antes = w.TxtFileName->text();
    answers().answerOpenFile(afuera.filePath("mala.zip"));
    answers().answerMessage(vbOK).textContains("entrada no valida: ../fuera.txt");
    w.cmdAbrir_Click();
    EXPECT_EQ(w.TxtFileName->text(), antes);
    EXPECT_FALSE(QFile::exists(afuera.filePath("fuera.txt")));
    EXPECT_ALL_ANSWERED();
}

}  // namespace
