// Logical backup into a folder and its restore into another database, compared table by table;
// the plain SQL file restore; the dialog's flow without the window.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <functional>
#include <chrono>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include "BaseDatosPrueba.h"
#include "GeneradorBackUP.h"
#include "ImprimirQt.h"
#include "LecturaParalela.h"
#include "TextoArchivo.h"
#include "TsrBackUP.h"
#include "TsrSistemaArchivos.h"

using namespace telvar::dbaccess;
using telvar::test::answers;

namespace {

const char* kTablas[] = {"padre", "hijo", "tipos", "viejo"};

void CrearOrigen(telvar::test::RawOdbc& raw) {
    raw.exec("CREATE TABLE padre (id INT PRIMARY KEY, nombre VARCHAR(40)) ENGINE=InnoDB");
    raw.exec("CREATE TABLE hijo (id INT PRIMARY KEY, pid INT NOT NULL, CONSTRAINT hijo_padre FOREIGN KEY (pid) "
             "REFERENCES padre (id)) ENGINE=InnoDB");
    raw.exec("CREATE TABLE tipos (id INT PRIMARY KEY, grande BIGINT, dinero DECIMAL(18,4), real_ DOUBLE, fecha DATE, "
             "momento DATETIME, hora TIME, texto VARCHAR(200), largo TEXT, bytes BLOB, logico TINYINT(1), "
             "chico TINYINT, sinsigno INT UNSIGNED) ENGINE=InnoDB");
    raw.exec("CREATE TABLE viejo (a INT, b VARCHAR(10)) ENGINE=MyISAM");
    raw.exec("CREATE TABLE volatil (a INT) ENGINE=MEMORY");
    raw.exec("INSERT INTO padre VALUES (1, 'uno'), (2, NULL)");
    raw.exec("INSERT INTO hijo VALUES (10, 1), (11, 2)");
    raw.exec("INSERT INTO tipos VALUES "
             "(1, 9007199254740993, 12345678901234.5678, 0.1, '2026-03-05', '2026-03-05 09:07:03', '23:59:58', "
             "'O''Neil \\\\ barra \"doble\"', 'linea1\\r\\nlinea2\\nfin', 0x00275C0D0AFF, -1, -128, 4294967295),"
             "(2, NULL, -0.0001, -1.5e300, NULL, NULL, NULL, '', NULL, NULL, 0, NULL, NULL),"
             "(3, -1, 0, 3.14159, '1999-12-31', '2000-01-01 00:00:00', '00:00:00', 'año ñandú €', REPEAT('x', 5000), "
             "'', 1, 127, 0)");
    raw.exec("INSERT INTO viejo VALUES (1, 'a'), (NULL, NULL)");
    raw.exec("CREATE VIEW vpadre AS SELECT id, nombre FROM padre WHERE id > 0");
    raw.exec("CREATE FUNCTION doble(x INT) RETURNS INT DETERMINISTIC RETURN x * 2");
    raw.exec("CREATE PROCEDURE cuenta(OUT n INT)\nBEGIN\n  SELECT COUNT(*) INTO n FROM padre;\nEND");
    raw.exec("CREATE TRIGGER TR_Hijo BEFORE INSERT ON hijo FOR EACH ROW SET NEW.id = NEW.id + 0");
}

QList<QStringList> Filas(telvar::test::RawOdbc& raw, const QString& base, const QString& tabla) {
    return raw.rows("SELECT * FROM `" + base + "`.`" + tabla + "` ORDER BY 1, 2");
}

QStringList LineasScript(const QString& carpeta) {
    return TextoArchivo::Leer(carpeta + "/script.sql").split("\r\n");
}

}  // namespace

class BackUPTest : public telvar::test::ScratchDbSuite<BackUPTest> {
protected:
    static void SetUpTestSuite() {
        ScratchDbSuite::SetUpTestSuite();
        if (db_) CrearOrigen(db().raw());
    }
    void SetUp() override {
        ScratchDbSuite::SetUp();
        if (IsSkipped() || HasFailure()) return;
        ed = telvar::test::openTsrADO(db().name());
        ASSERT_TRUE(ed);
        ASSERT_TRUE(tmp.isValid());
    }
    std::unique_ptr<TsrADO> ed;
    QTemporaryDir tmp;
};

TEST_F(BackUPTest, FolderFormatAndProgress) {
    TsrBackUP bk;
    QStringList mensajes;
    QObject::connect(&bk, &TsrBackUP::MsgStatus, [&](QString& m) { mensajes << m; });
    bk.setRutaBackUPs(tmp.path() + "/bk/");
    bk.setNombreBK("copia1");
    bk.ED = ed.get();
    bk.dbBackup();
    EXPECT_EQ(bk.CodigoError, "") << bk.DescripcionError.toStdString();
    const QString carpeta = tmp.path() + "/bk/copia1";
    for (const char* f : {"script.sql", "001IndexTableBackUP.DAT", "padre.DAT", "hijo.DAT", "tipos.DAT", "viejo.DAT"})
        EXPECT_TRUE(QFile::exists(carpeta + "/" + f)) << f;
    EXPECT_FALSE(QFile::exists(carpeta + "/volatil.DAT"));
    EXPECT_EQ(bk.ArchivosEscritos().size(), 6);

    const QStringList l = LineasScript(carpeta);
    EXPECT_EQ(l[0], "[CONFIG]");
    EXPECT_EQ(l[5], "NombreBD         = " + db().name());
    EXPECT_EQ(l[9], "[FINSECCION]");
    EXPECT_EQ(l.mid(12, 5), QStringList({"[SCRIPT]", "#", "SET FOREIGN_KEY_CHECKS=0;", "#", ""}));
    for (const char* h : {"#  DEFINICION DE TABLAS", "#  DEFINICION DE TABLAS TEMPORALES", "#  DEFINICION DE FUNCIONES",
                          "#  DEFINICION DE VISTAS", "#  DEFINICION DE PROCEDIMIENTOS", "#  DEFINICION DE TRIGGERS"})
        EXPECT_TRUE(l.contains(h)) << h;
    EXPECT_TRUE(l.contains("#FILE = IndexBackUPRS.DAT"));
    EXPECT_TRUE(l.contains("#FILE = tipos.DAT"));
    EXPECT_TRUE(l.contains("DROP TABLE IF EXISTS `hijo`;"));
    EXPECT_TRUE(l.contains("DROP TRIGGER IF EXISTS `tr_hijo`;"));
    EXPECT_TRUE(l.contains("DROP VIEW  IF EXISTS `vpadre`;"));
    EXPECT_EQ(l.mid(l.size() - 5), QStringList({"", "SET FOREIGN_KEY_CHECKS=1;", "", "[FINSECCION]", ""}));
    // The server's CREATE text byte for byte, line ends included.
    const QString crear = db().raw().rows("SHOW CREATE TABLE padre")[0][1];
    EXPECT_TRUE(crear.contains('\n'));
    EXPECT_TRUE(l.contains(crear + "; ")) << crear.toStdString();

    ASSERT_FALSE(mensajes.isEmpty());
    EXPECT_EQ(mensajes.first(), "#000¬Respaldando TABLAS");
    EXPECT_EQ(mensajes[1], "#001¬4");
    EXPECT_EQ(mensajes[2], "#002¬1¬hijo");
    EXPECT_EQ(mensajes.last(), "Proceso terminado");
}

TEST_F(BackUPTest, RestoreBringsBackExactlyWhatWasBackedUp) {
    for (bool xml : {false, true}) {
        SCOPED_TRACE(xml ? "XML" : "DAT");
        TsrBackUP bk;
        bk.FormatoXML = xml;
        bk.setRutaBackUPs(tmp.path() + "/");
        bk.setNombreBK(xml ? "x" : "d");
        bk.ED = ed.get();
        bk.dbBackup();
        ASSERT_EQ(bk.CodigoError, "") << bk.DescripcionError.toStdString();
        if (xml) {
            EXPECT_TRUE(QFile::exists(bk.Carpeta() + "/tipos.XML"));
        }

        telvar::test::ScratchDatabase destino(xml ? "restxml" : "restdat");
        auto ed2 = telvar::test::openTsrADO(destino.name());
        ASSERT_TRUE(ed2);
        TsrBackUP rs;
        rs.ED = ed2.get();
        QString reporte;
        EXPECT_TRUE(rs.RestaurarCarpeta(bk.Carpeta(), &reporte)) << reporte.toStdString();
        auto& raw = db().raw();
        for (const char* t : kTablas) {
            EXPECT_EQ(Filas(raw, destino.name(), t), Filas(raw, db().name(), t)) << t;
            EXPECT_EQ(raw.scalar(QString("SHOW CREATE TABLE `%1`.`%2`").arg(destino.name(), t)).isEmpty(), false);
        }
        const auto a = raw.rows(QString("CHECKSUM TABLE `%1`.tipos, `%1`.hijo").arg(db().name()));
        const auto b = raw.rows(QString("CHECKSUM TABLE `%1`.tipos, `%1`.hijo").arg(destino.name()));
        ASSERT_EQ(a.size(), 2);
        EXPECT_EQ(a[0][1], b[0][1]);
        EXPECT_EQ(a[1][1], b[1][1]);
        EXPECT_EQ(raw.scalar(QString("SELECT `%1`.doble(21)").arg(destino.name())), "42");
        EXPECT_EQ(raw.scalar(QString("SELECT COUNT(*) FROM `%1`.vpadre").arg(destino.name())), "2");
        EXPECT_EQ(raw.scalar(QString("SELECT COUNT(*) FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = '%1'")
                                 .arg(destino.name())),
                  "2");
        EXPECT_EQ(raw.scalar(QString("SELECT COUNT(*) FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = '%1'")
                                 .arg(destino.name())),
                  "1");
        EXPECT_EQ(raw.scalar(QString("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = '%1' AND "
                                     "TABLE_NAME = 'volatil'")
                                 .arg(destino.name())),
                  "0");
    }
}

TEST_F(BackUPTest, WithoutRowsOrTablesNoRowFiles) {
    TsrBackUP bk;
    bk.setRutaBackUPs(tmp.path() + "/");
    bk.setNombreBK("sindatos");
    bk.ED = ed.get();
    bk.dbBackup(true, false);
    EXPECT_FALSE(QFile::exists(bk.Carpeta() + "/padre.DAT"));
    EXPECT_TRUE(QFile::exists(bk.Carpeta() + "/001IndexTableBackUP.DAT"));
    for (const QString& s : LineasScript(bk.Carpeta())) {
        EXPECT_FALSE(s.startsWith("#FILE = padre"));
    }

    TsrBackUP sinTablas;
    sinTablas.setRutaBackUPs(tmp.path() + "/");
    sinTablas.setNombreBK("sintablas");
    sinTablas.ED = ed.get();
    sinTablas.dbBackup(true, true, false);
    EXPECT_FALSE(QFile::exists(sinTablas.Carpeta() + "/001IndexTableBackUP.DAT"));
    EXPECT_FALSE(QFile::exists(sinTablas.Carpeta() + "/padre.DAT"));

    QString tipo = " index ";
    EXPECT_FALSE(bk.BackUpObj(tipo));
    EXPECT_EQ(tipo, "INDEX");
}

TEST_F(BackUPTest, AnObjectThatCannotBeReadIsRecorded) {
    db().raw().exec("CREATE TABLE roto (a INT)");
    db().raw().exec("CREATE VIEW vrota AS SELECT a FROM roto");
    db().raw().exec("DROP TABLE roto");
    TsrBackUP bk;
    bk.setRutaBackUPs(tmp.path() + "/");
    bk.setNombreBK("rota");
    bk.ED = ed.get();
    bk.dbBackup();
    EXPECT_EQ(bk.CodigoError, "BK30");
    // The object and the server's reason, not the name alone.
    EXPECT_TRUE(bk.DescripcionError.contains("vrota (")) << bk.DescripcionError.toStdString();
    EXPECT_TRUE(bk.DescripcionError.contains("no válida")) << bk.DescripcionError.toStdString();
    const QStringList l = LineasScript(bk.Carpeta());
    EXPECT_TRUE(l.contains("# No se pudo obtener la estructura de la Vista: `vrota`"));
    db().raw().exec("DROP VIEW vrota");
}

TEST_F(BackUPTest, PlainSqlFileRunsAllOrNothing) {
    db().raw().exec("CREATE TABLE plano (a INT, b VARCHAR(20)) ENGINE=InnoDB");
    const QString ruta = tmp.path() + "/plano.sql";
    auto escribir = [&](const QByteArray& texto) {
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(texto);
    };
    TsrBackUP bk;
    bk.setCN(ed->CN());
    EXPECT_TRUE(bk.ConexionOK);
    escribir("# comentario\r\n/* uno */ ;\r\nINSERT INTO plano\r\nVALUES\r\n(1, 'x');\r\n\r\n"
             "INSERT INTO plano VALUES (2,\r\n'y');\r\n");
    bk.dbRestore(ruta);
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM plano"), "2");

    // A statement after a comment on its line runs; a ";" or "#" inside quotes ends nothing.
    escribir("/* c */ INSERT INTO plano VALUES (5, 'v'); /* d */\r\n"
             "INSERT INTO plano VALUES (6, 'a;\r\n# b'), (7, \"-- c;\"), (8, 'x\\';y');\r\n");
    bk.dbRestore(ruta);
    EXPECT_EQ(db().raw().rows("SELECT a, b FROM plano WHERE a > 4 ORDER BY a"),
              QList<QStringList>({{"5", "v"}, {"6", "a;\r\n# b"}, {"7", "-- c;"}, {"8", "x';y"}}));

    escribir("INSERT INTO plano VALUES (3, 'z');\r\nINSERT INTO plano VALUES (4, 'w')\r\n");
    answers().answerMessage(telvar::vbOK).textContains("ERROR:");
    bk.dbRestore(ruta);
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM plano"), "6");
    EXPECT_ALL_ANSWERED();
}

TEST(ProgresoBackUPTest, ProgressTexts) {
    ProgresoBackUP p;
    p.Aplicar("#000¬Respaldando TABLAS");
    EXPECT_EQ(p.Etapa, "Respaldando TABLAS");
    EXPECT_EQ(p.Valor, 0);
    p.Aplicar("#001¬5");
    EXPECT_EQ(p.Status, "1 de 5");
    p.Aplicar("#002¬2¬padre");
    p.Aplicar("#002¬3¬hijo");
    EXPECT_EQ(p.Valor, 3);
    EXPECT_EQ(p.Maximo, 5);
    EXPECT_EQ(p.Status, "3 de 5");
    EXPECT_EQ(p.Objeto, "hijo");
    p.Aplicar("Proceso terminado");
    EXPECT_EQ(p.Status, "Proceso terminado");
}

TEST_F(BackUPTest, DialogFlowZipsAndRemovesOnlyItsOwnFiles) {
    telvar::TsrSistemaArchivos::setRutaApp(tmp.path());
    const QString zips = tmp.path() + "/zips";
    QDir().mkpath(zips);
    QFile(zips + "/ocupado.zip").open(QIODevice::WriteOnly);
    QDir().mkpath(zips + "/lleno");
    QFile ajeno(zips + "/lleno/ajeno.txt");
    ASSERT_TRUE(ajeno.open(QIODevice::WriteOnly));
    ajeno.close();

    GeneradorBackUP g(*ed, "empresa");
    answers().answerSaveFile(zips + "/ocupado.zip").title("Generando archivos de Copia de Seguridad");
    answers().answerMessage(telvar::vbOK).title("Ya existe el archivo");
    answers().answerSaveFile(zips + "/lleno.zip");
    answers().answerMessage(telvar::vbOK).textContains("no está vacía");
    answers().answerSaveFile(zips + "/copia1.zip");
    // The end says where the archive is.
    answers().answerMessage(telvar::vbOK).text("Proceso terminado\r\nCopia de Seguridad: " + zips + "/copia1.zip");
    EXPECT_EQ(g.Generar(), zips + "/copia1.zip");
    EXPECT_TRUE(QFile::exists(zips + "/copia1.zip"));
    EXPECT_FALSE(QDir(zips + "/copia1").exists());
    EXPECT_TRUE(QFile::exists(zips + "/lleno/ajeno.txt"));
    EXPECT_TRUE(QDir(tmp.path() + "/BackUPs/empresa").exists());
    EXPECT_TRUE(g.Progreso.Status.startsWith("Tiempo transcurrido compactando...: "));

    GeneradorBackUP sinZip(*ed, "");
    sinZip.Opciones.Comprimir = false;
    answers().answerSaveFile(zips + "/copia2.zip");
    EXPECT_EQ(sinZip.Generar(), "");
    EXPECT_TRUE(QFile::exists(zips + "/copia2/script.sql"));
    EXPECT_FALSE(QFile::exists(zips + "/copia2.zip"));
    EXPECT_TRUE(sinZip.Progreso.Status.startsWith("Tiempo transcurrido haciendo BackUP: "));

    answers().cancel(telvar::Question::Kind::SaveFile);
    EXPECT_EQ(sinZip.Generar(), "");
    EXPECT_ALL_ANSWERED();
}

// Fractions of a second, times beyond a day or below zero, floats and bits come back exactly.
class BackUPValoresTest : public telvar::test::ScratchDbSuite<BackUPValoresTest> {};

TEST_F(BackUPValoresTest, RestoreKeepsMicrosecondsLongTimesAndFloats) {
    auto& raw = db().raw();
    raw.exec("CREATE TABLE tiempos (id INT PRIMARY KEY, fino DATETIME(6), horas TIME(6), dia DATE, f FLOAT, b BIT(1)) "
             "ENGINE=InnoDB");
    raw.exec("INSERT INTO tiempos VALUES (1, '2024-02-29 13:14:15.123456', '838:59:58.999999', '1900-01-01', -1e30, "
             "b'1'), (2, '1899-12-30 00:00:00.000001', '-01:02:03.5', '9999-12-31', 0.1, b'0'), "
             "(3, NULL, '00:00:00', NULL, NULL, NULL), (4, '2026-12-14 23:59:59.999999', '-838:59:59', '2000-02-29', "
             "3.4e38, b'1')");
    auto ed = telvar::test::openTsrADO(db().name());
    ASSERT_TRUE(ed);
    QTemporaryDir tmp;
    for (bool xml : {false, true}) {
        SCOPED_TRACE(xml ? "XML" : "DAT");
        TsrBackUP bk;
        bk.FormatoXML = xml;
        bk.setRutaBackUPs(tmp.path() + "/");
        bk.setNombreBK(xml ? "x" : "d");
        bk.ED = ed.get();
        bk.dbBackup();
        ASSERT_EQ(bk.CodigoError, "") << bk.DescripcionError.toStdString();
        telvar::test::ScratchDatabase destino(xml ? "valxml" : "valdat");
        auto ed2 = telvar::test::openTsrADO(destino.name());
        ASSERT_TRUE(ed2);
        TsrBackUP rs;
        rs.ED = ed2.get();
        QString reporte;
        EXPECT_TRUE(rs.RestaurarCarpeta(bk.Carpeta(), &reporte)) << reporte.toStdString();
        const QString consulta = "SELECT id, fino, horas, dia, f, b + 0 FROM `%1`.tiempos ORDER BY id";
        EXPECT_EQ(raw.rows(consulta.arg(destino.name())), raw.rows(consulta.arg(db().name())));
        EXPECT_EQ(raw.rows(QString("CHECKSUM TABLE `%1`.tiempos").arg(destino.name()))[0][1],
                  raw.rows(QString("CHECKSUM TABLE `%1`.tiempos").arg(db().name()))[0][1]);
    }
}

// A table whose columns take the file's values exactly loads them as LOAD DATA lines (texts and
// bytes holding the line format's own separators and escapes); a BIT column keeps the INSERTs, and
// so do a value the server would only warn about and a duplicate key: the same errors, nothing
// left behind.
TEST_F(BackUPValoresTest, LinesLoadExactlyOrGiveWayToInserts) {
    auto& raw = db().raw();
    raw.exec("CREATE TABLE lineas (id INT PRIMARY KEY, t VARCHAR(40), b VARBINARY(20), n DOUBLE, h TIME(6), "
             "k BIGINT UNSIGNED, d DATETIME(6), e DECIMAL(30,10)) ENGINE=InnoDB");
    raw.exec("INSERT INTO lineas VALUES "
             "(1, 'tab\\there\\nlf\\rcr', 0x090A0D5C4E00, 0.1, '-838:59:59', 18446744073709551615, "
             "'2024-02-29 23:59:59.000001', '-12345678901234567890.0123456789'),"
             "(2, '\\\\N', 0x5C4E, -1.5e300, '25:00:00.5', 0, '1000-01-01 00:00:00', 0),"
             "(3, 'fin\\\\', '', 5e-324, NULL, NULL, NULL, NULL),"
             "(4, '', NULL, NULL, '00:00:00', 1, NULL, 0.5),"
             "(5, NULL, 0x00, 0, '-00:00:01', 2, '2026-12-16 07:00:00', 1),"
             "(6, CONCAT('a', CHAR(0 USING utf8mb4), 'ñ€😀'), 0xFF, 1e-7, '12:00:00', 3, NULL, -0.0000000001)");
    raw.exec("CREATE TABLE bits (id INT PRIMARY KEY, m BIT(8)) ENGINE=InnoDB");
    raw.exec("INSERT INTO bits VALUES (1, 1), (2, 200), (3, NULL)");
    auto ed = telvar::test::openTsrADO(db().name());
    ASSERT_TRUE(ed);
    QTemporaryDir tmp;
    const QString lineas = tmp.filePath("lineas.DAT"), bits = tmp.filePath("bits.DAT"), doble = tmp.filePath("doble.DAT");
    // Decimals and dates as the server's text, as the backup reads them.
    ed->CN()->SaveQuery("SELECT id, t, b, n, h, k, CAST(d AS CHAR) AS d, CAST(e AS CHAR) AS e FROM lineas ORDER BY id",
                        lineas, telvar::ado::adPersistADTG);
    ed->CN()->SaveQuery("SELECT * FROM bits ORDER BY id", bits, telvar::ado::adPersistADTG);
    // One key twice.
    ed->CN()->SaveQuery("SELECT IF(id = 6, 5, id) AS id, t, b, n, h, k, d, e FROM lineas ORDER BY 1", doble,
                        telvar::ado::adPersistADTG);

    telvar::test::ScratchDatabase destino("lineas");
    auto ed2 = telvar::test::openTsrADO(destino.name());
    ASSERT_TRUE(ed2);
    const QString q = "`" + destino.name() + "`.";
    const QString crear = "CREATE TABLE " + q +
                          "lineas (id INT PRIMARY KEY, t VARCHAR(%1), b VARBINARY(20), n DOUBLE, h TIME(6), "
                          "k BIGINT UNSIGNED, d DATETIME(6), e DECIMAL(30,10)) ENGINE=InnoDB";
    const struct {
        const char* nombre;
        QString crear;
        QString archivo;
        QString tabla;
        const char* error;  // empty: loads whole, equal to the origin; "*": fails, whatever the server's words
        bool lineas;        // LOAD DATA tried
        bool inserts;       // INSERTs sent
        bool sinLocal = false;  // the server refuses LOAD DATA LOCAL before it asks for the lines
    } casos[] = {
        {"lines", crear.arg(40), lineas, "lineas", "", true, false},
        {"bit column", "CREATE TABLE " + q + "bits (id INT PRIMARY KEY, m BIT(8)) ENGINE=InnoDB", bits, "bits", "", false,
         true},
        {"too long", crear.arg(3), lineas, "lineas", "Data too long", true, true},
        {"duplicate", crear.arg(40), doble, "lineas", "*", true, true},
        {"lines refused", crear.arg(40), lineas, "lineas", "", true, true, true},
    };
    const QString salida = raw.scalar("SELECT @@log_output");
    raw.exec("SET GLOBAL log_output = 'TABLE', general_log = 1");
    for (const auto& c : casos) {
        // local_infile is server-wide: turned off, it would refuse the loads of tests running beside
        // this one, so that case runs only in the entry that runs alone.
        if (c.sinLocal && !qEnvironmentVariableIsSet("TELVAR_TEST_SERIAL")) continue;
        SCOPED_TRACE(c.nombre);
        raw.exec("DROP TABLE IF EXISTS " + q + c.tabla);
        raw.exec(c.crear);
        raw.exec("TRUNCATE mysql.general_log");
        TsrBackUP rs;
        rs.ED = ed2.get();
        QString error;
        const QString local = raw.scalar("SELECT @@local_infile");
        if (c.sinLocal) raw.exec("SET GLOBAL local_infile = 0");
        const bool ok = rs.CargarTabla(c.tabla, c.archivo, &error);
        if (c.sinLocal) raw.exec("SET GLOBAL local_infile = " + local);
        if (*c.error) {
            EXPECT_FALSE(ok);
            EXPECT_TRUE(*c.error == '*' ? !error.isEmpty() : error.contains(c.error)) << error.toStdString();
            EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM " + q + c.tabla), "0");
        } else {
            EXPECT_TRUE(ok) << error.toStdString();
            const QString suma = "CHECKSUM TABLE `%1`." + c.tabla;
            EXPECT_EQ(raw.rows(suma.arg(destino.name()))[0][1], raw.rows(suma.arg(db().name()))[0][1]);
            EXPECT_EQ(raw.rows("SELECT id, HEX(" + QString(c.tabla == "bits" ? "m" : "t") + ") FROM " + q + c.tabla + " ORDER BY id"),
                      raw.rows("SELECT id, HEX(" + QString(c.tabla == "bits" ? "m" : "t") + ") FROM `" + db().name() + "`." +
                               c.tabla + " ORDER BY id"));
        }
        const QString enviadas = "SELECT COUNT(*) > 0 FROM mysql.general_log WHERE argument LIKE '%1 %`" + c.tabla + "`%'";
        EXPECT_EQ(raw.scalar(enviadas.arg("LOAD DATA LOCAL INFILE % INTO TABLE")), c.lineas ? "1" : "0");
        EXPECT_EQ(raw.scalar(enviadas.arg("INSERT INTO")), c.inserts ? "1" : "0");
    }
    raw.exec("SET GLOBAL general_log = 0");
    raw.exec("SET GLOBAL log_output = '" + salida + "'");
    raw.exec("TRUNCATE mysql.general_log");
    raw.exec("DROP TABLE lineas, bits");
}

namespace {

// Backs the database of `ed` up into tmp/nombre.
QString Respaldar(TsrADO& ed, const QString& raiz, const QString& nombre, bool xml = false) {
    TsrBackUP bk;
    bk.FormatoXML = xml;
    bk.setRutaBackUPs(raiz + "/");
    bk.setNombreBK(nombre);
    bk.ED = &ed;
    bk.dbBackup();
    EXPECT_EQ(bk.CodigoError, "") << bk.DescripcionError.toStdString();
    return bk.Carpeta();
}

}  // namespace

TEST(BackUPNombresTest, RowFileNamesStayInTheFolderAndDecodeBack) {
    for (const QString plano : {"padre", "año_2024", "Tabla-1 $x"}) EXPECT_EQ(TsrBackUP::ArchivoDeTabla(plano), plano);
    for (const QString hostil : {"../../f", "..", ".", "a\\b", "x;\ndrop database otra;\n#", "c:d*e?f\"g<h>i|j", "50%",
                                 "fin.", " inicio", "ñ/€\r"}) {
        const QString a = TsrBackUP::ArchivoDeTabla(hostil);
        SCOPED_TRACE(a.toStdString());
        EXPECT_FALSE(a.contains('/') || a.contains('\\') || a.contains('\n') || a.contains('\r'));
        EXPECT_FALSE(a.startsWith('.') || a.endsWith('.'));
        EXPECT_EQ(TsrBackUP::TablaDeArchivo(a), hostil);
    }
}

// Table names holding SQL, line ends and folder steps are data: the backup writes no file
// outside its folder and the restore runs none of them.
TEST_F(BackUPTest, HostileTableNamesRoundTrip) {
    telvar::test::ScratchDatabase otra("victima");
    const QString inyectado = "x;\ndrop database " + otra.name() + ";\n#";
    const QStringList nombres = {inyectado, "../../f", "v`q"};
    auto& raw = db().raw();
    for (const QString& n : nombres) {
        const QString q = "`" + QString(n).replace("`", "``") + "`";
        raw.exec("CREATE TABLE " + q + " (id INT PRIMARY KEY, t VARCHAR(20)) ENGINE=InnoDB");
        raw.exec("INSERT INTO " + q + " VALUES (1, 'uno'), (2, 'dos')");
    }
    QDir(tmp.path()).mkpath("a/b");
    const QString carpeta = Respaldar(*ed, tmp.path() + "/a/b", "c");
    EXPECT_FALSE(QFile::exists(tmp.path() + "/a/f.DAT"));
    EXPECT_TRUE(QFile::exists(carpeta + "/" + TsrBackUP::ArchivoDeTabla("../../f") + ".DAT"));
    for (const QString& l : LineasScript(carpeta))
        EXPECT_FALSE(l.trimmed().startsWith("drop database", Qt::CaseInsensitive)) << l.toStdString();

    telvar::test::ScratchDatabase destino("resthostil");
    auto ed2 = telvar::test::openTsrADO(destino.name());
    ASSERT_TRUE(ed2);
    TsrBackUP rs;
    rs.ED = ed2.get();
    QString reporte;
    EXPECT_TRUE(rs.RestaurarCarpeta(carpeta, &reporte)) << reporte.toStdString();
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = '" + otra.name() + "'"), "1");
    for (const QString& n : nombres) {
        const QString q = "`" + QString(n).replace("`", "``") + "`";
        EXPECT_EQ(raw.rows("SELECT * FROM `" + destino.name() + "`." + q + " ORDER BY 1"),
                  raw.rows("SELECT * FROM `" + db().name() + "`." + q + " ORDER BY 1"));
        raw.exec("DROP TABLE " + q);
    }
}

// The restore's rows connection is killed while it loads: the old tables, rows and triggers are
// all still there and the report says so; the next restore replaces them whole.
TEST_F(BackUPTest, KilledRestoreKeepsTheOldData) {
    const QString carpeta = Respaldar(*ed, tmp.path(), "k");
    telvar::test::ScratchDatabase destino("restkill");
    auto ed2 = telvar::test::openTsrADO(destino.name());
    ASSERT_TRUE(ed2);
    auto& raw = db().raw();
    {
        TsrBackUP rs;
        rs.ED = ed2.get();
        QString reporte;
        ASSERT_TRUE(rs.RestaurarCarpeta(carpeta, &reporte)) << reporte.toStdString();
    }
    raw.exec("INSERT INTO `" + destino.name() + "`.padre VALUES (3, 'tres')");
    raw.exec("DELETE FROM `" + destino.name() + "`.tipos WHERE id = 3");
    QList<QList<QStringList>> antes;
    for (const char* t : kTablas) antes << Filas(raw, destino.name(), t);
    const QString triggers =
        "SELECT COUNT(*) FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = '" + destino.name() + "'";
    const QString temporales = "SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE 'tvrst\\_%' OR "
                               "SCHEMA_NAME LIKE 'tvold\\_%'";

    TsrBackUP rs;
    rs.ED = ed2.get();
    QString etapa;
    int matadas = 0;
    QObject::connect(&rs, &TsrBackUP::MsgStatus, [&](QString& m) {
        if (m.startsWith("#000")) etapa = m;
        if (etapa == "#000¬Restaurando datos" && m.startsWith("#002¬2¬")) {
            for (const QStringList& f : raw.rows("SELECT ID FROM information_schema.PROCESSLIST WHERE DB LIKE 'tvrst\\_%'")) {
                raw.exec("KILL " + f[0]);
                ++matadas;
            }
        }
    });
    QString reporte;
    EXPECT_FALSE(rs.RestaurarCarpeta(carpeta, &reporte));
    EXPECT_GE(matadas, 1);  // every connection loading rows
    EXPECT_TRUE(reporte.contains("los datos anteriores se conservan")) << reporte.toStdString();
    for (int k = 0; k < int(std::size(kTablas)); ++k) EXPECT_EQ(Filas(raw, destino.name(), kTablas[k]), antes[k]) << kTablas[k];
    EXPECT_EQ(raw.scalar(triggers), "1");
    EXPECT_EQ(raw.scalar(temporales), "0");

    QObject::disconnect(&rs, nullptr, nullptr, nullptr);
    EXPECT_TRUE(rs.RestaurarCarpeta(carpeta, &reporte)) << reporte.toStdString();
    for (const char* t : kTablas) EXPECT_EQ(Filas(raw, destino.name(), t), Filas(raw, db().name(), t)) << t;
    EXPECT_EQ(raw.scalar(triggers), "1");
    EXPECT_EQ(raw.scalar(temporales), "0");
}

// A table the server refuses is named in the report, and none of the backup's tables takes
// the old ones' place.
TEST_F(BackUPTest, ARefusedTableIsNamedAndRestoresNothing) {
    const QString carpeta = Respaldar(*ed, tmp.path(), "rechazo");
    QFile f(carpeta + "/script.sql");
    QString script = TextoArchivo::Leer(f.fileName());
    ASSERT_TRUE(script.contains("CREATE TABLE `hijo` ("));
    script.replace("CREATE TABLE `hijo` (", "CREATE TABLE `hijo` (`x` TIPO_INEXISTENTE, ");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(script.toUtf8());
    f.close();

    telvar::test::ScratchDatabase destino("restrech");
    destino.raw().exec("CREATE TABLE padre (id INT PRIMARY KEY, nombre VARCHAR(40))");
    destino.raw().exec("INSERT INTO padre VALUES (7, 'previo')");
    auto ed2 = telvar::test::openTsrADO(destino.name());
    ASSERT_TRUE(ed2);
    TsrBackUP rs;
    rs.ED = ed2.get();
    QString reporte;
    EXPECT_FALSE(rs.RestaurarCarpeta(carpeta, &reporte));
    EXPECT_TRUE(reporte.contains("# No se pudo crear la Tabla `hijo`: ")) << reporte.toStdString();
    EXPECT_TRUE(reporte.contains("TIPO_INEXISTENTE")) << reporte.toStdString();
    auto& raw = db().raw();
    EXPECT_EQ(Filas(raw, destino.name(), "padre"), QList<QStringList>({{"7", "previo"}}));
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE 'tvrst\\_%'"), "0");
}

// Statements of one level run side by side, and only once every lower level ended (a copy made
// by LIKE needs its model); each refusal lands in its own entry.
TEST_F(BackUPTest, TablesAreCreatedLevelByLevel) {
    telvar::test::ScratchDatabase destino("restniv");
    auto ed2 = telvar::test::openTsrADO(destino.name());
    ASSERT_TRUE(ed2);
    QStringList sentencias;
    std::vector<int> niveles;
    for (int k = 0; k < 6; ++k) {
        sentencias << QString("CREATE TABLE c%1 LIKE b%1").arg(k) << QString("CREATE TABLE b%1 LIKE a%1").arg(k)
                   << QString("CREATE TABLE a%1 (id INT PRIMARY KEY) ENGINE=InnoDB").arg(k);
        niveles.insert(niveles.end(), {7, 4, 1});
    }
    sentencias << "CREATE TABLE malo (id TIPO_INEXISTENTE)";
    niveles.push_back(4);
    TsrBackUP rs;
    rs.ED = ed2.get();
    std::vector<int> anunciadas;
    std::vector<QString> errores;
    EXPECT_FALSE(rs.CrearTablas(destino.name(), sentencias, niveles, errores, [&](int k) { anunciadas.push_back(k); }));
    ASSERT_EQ(errores.size(), std::size_t(sentencias.size()));
    for (int k = 0; k < sentencias.size(); ++k)
        EXPECT_EQ(errores[std::size_t(k)].isEmpty(), k + 1 < sentencias.size()) << sentencias[k].toStdString();
    EXPECT_EQ(anunciadas, (std::vector<int>{2, 5, 8, 11, 14, 17, 1, 4, 7, 10, 13, 16, 18, 0, 3, 6, 9, 12, 15}));
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = '" + destino.name() + "'"),
              "18");
}

// Rows an XML file cannot hold leave the backup incomplete: its restore says so and changes
// nothing.
TEST_F(BackUPTest, IncompleteBackupRestoresNothing) {
    auto& raw = db().raw();
    raw.exec("CREATE TABLE control (id INT PRIMARY KEY, t VARCHAR(10)) ENGINE=InnoDB");
    raw.exec("INSERT INTO control VALUES (1, CONCAT('a', CHAR(1), 'b'))");
    TsrBackUP bk;
    bk.FormatoXML = true;
    bk.setRutaBackUPs(tmp.path() + "/");
    bk.setNombreBK("inc");
    bk.ED = ed.get();
    bk.dbBackup();
    EXPECT_EQ(bk.CodigoError, "BK30");
    raw.exec("DROP TABLE control");

    telvar::test::ScratchDatabase destino("restinc");
    destino.raw().exec("CREATE TABLE padre (id INT PRIMARY KEY, nombre VARCHAR(40))");
    destino.raw().exec("INSERT INTO padre VALUES (7, 'previo')");
    auto ed2 = telvar::test::openTsrADO(destino.name());
    ASSERT_TRUE(ed2);
    TsrBackUP rs;
    rs.ED = ed2.get();
    QString reporte;
    EXPECT_FALSE(rs.RestaurarCarpeta(bk.Carpeta(), &reporte));
    EXPECT_TRUE(reporte.contains("incompleto")) << reporte.toStdString();
    EXPECT_TRUE(reporte.contains("`control`")) << reporte.toStdString();
    EXPECT_EQ(Filas(raw, destino.name(), "padre"), QList<QStringList>({{"7", "previo"}}));
}

// Values a binary number cannot carry exactly come back as they were: long and wide DECIMAL,
// the largest floats, zero dates and dates with a zero month; generated columns are computed
// again; a key of 0 and invisible columns stay.
TEST_F(BackUPValoresTest, RestoreKeepsDecimalsFloatLimitsZeroDatesAndGeneratedColumns) {
    auto& raw = db().raw();
    raw.exec("CREATE TABLE exactos (id INT PRIMARY KEY, largo DECIMAL(65,30), ancho DECIMAL(30,10), f FLOAT, "
             "d DATE, dt DATETIME, ts TIMESTAMP NULL, virt INT AS (id * 2) VIRTUAL, guardada VARCHAR(20) AS "
             "(CONCAT('n', id)) STORED) ENGINE=InnoDB");
    raw.exec("INSERT INTO exactos (id, largo, ancho, f, d, dt, ts) VALUES "
             "(1, '12345678901234567890123456789012345.123456789012345678901234567891', "
             "'12345678901234567890.1234567891', 3.4028234663852886e38, '0000-00-00', '0000-00-00 00:00:00', "
             "'0000-00-00 00:00:00'),"
             "(2, '-99999999999999999999999999999999999.999999999999999999999999999999', "
             "'-99999999999999999999.9999999999', -3.4028234663852886e38, '2020-00-15', '2020-02-00 10:11:12', NULL),"
             "(3, 0, 0, 1.17549435e-38, '2024-02-29', '2024-02-29 23:59:59', '2024-02-29 23:59:59')");
    // A key of 0 under AUTO_INCREMENT stays 0, and an invisible column keeps its values.
    raw.exec("SET SESSION sql_mode = CONCAT(@@sql_mode, ',NO_AUTO_VALUE_ON_ZERO')");
    raw.exec("CREATE TABLE autos (id INT AUTO_INCREMENT PRIMARY KEY, oculta INT INVISIBLE, v VARCHAR(5)) ENGINE=InnoDB");
    raw.exec("INSERT INTO autos (id, oculta, v) VALUES (0, 10, 'cero'), (7, NULL, 'siete'), (8, 80, NULL)");
    raw.exec("SET SESSION sql_mode = DEFAULT");
    auto ed = telvar::test::openTsrADO(db().name());
    ASSERT_TRUE(ed);
    QTemporaryDir tmp;
    for (bool xml : {false, true}) {
        SCOPED_TRACE(xml ? "XML" : "DAT");
        const QString carpeta = Respaldar(*ed, tmp.path(), xml ? "x" : "d", xml);
        telvar::test::ScratchDatabase destino(xml ? "exxml" : "exdat");
        auto ed2 = telvar::test::openTsrADO(destino.name());
        ASSERT_TRUE(ed2);
        TsrBackUP rs;
        rs.ED = ed2.get();
        QString reporte;
        EXPECT_TRUE(rs.RestaurarCarpeta(carpeta, &reporte)) << reporte.toStdString();
        const auto tablas = raw.rows("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_TYPE = 'BASE TABLE' "
                                     "AND TABLE_SCHEMA = '" + db().name() + "'");
        ASSERT_FALSE(tablas.isEmpty());
        for (const QStringList& fila : tablas) {
            const QString t = fila[0];
            SCOPED_TRACE(t.toStdString());
            const QString consulta = t == "autos" ? "SELECT id, oculta, v FROM `%1`.autos ORDER BY id"
                                                  : "SELECT * FROM `%1`.`" + t + "` ORDER BY id";
            EXPECT_EQ(raw.rows(consulta.arg(destino.name())), raw.rows(consulta.arg(db().name())));
            const QString suma = "CHECKSUM TABLE `%1`.`" + t + "`";
            EXPECT_EQ(raw.rows(suma.arg(destino.name()))[0][1], raw.rows(suma.arg(db().name()))[0][1]);
        }
    }
}

// A backup taken while eight workstations save documents (a header, then its lines one by one,
// in one transaction) holds every document with all its lines and no line without its document,
// and every document saved before it began.
class BackUPConcurrenteTest : public telvar::test::ScratchDbSuite<BackUPConcurrenteTest> {};

TEST_F(BackUPConcurrenteTest, BackupWhileWorkstationsSaveHoldsWholeDocuments) {
    auto& raw = db().raw();
    raw.exec("CREATE TABLE doc (id INT AUTO_INCREMENT PRIMARY KEY, estacion INT, lineas INT) ENGINE=InnoDB");
    raw.exec("CREATE TABLE linea (doc INT, k INT, valor VARCHAR(20), PRIMARY KEY (doc, k)) ENGINE=InnoDB");
    raw.exec("CREATE TABLE total (estacion INT PRIMARY KEY, docs INT) ENGINE=InnoDB");
    raw.exec("INSERT INTO total SELECT seq, 0 FROM seq_1_to_8");
    auto ed = telvar::test::openTsrADO(db().name());
    ASSERT_TRUE(ed);

    std::atomic<bool> parar{false};
    std::atomic<int> guardados{0}, fallas{0};
    std::vector<std::thread> estaciones;
    for (int h = 1; h <= 8; ++h)
        estaciones.emplace_back([&, h] {
            try {
                telvar::test::RawOdbc cn(db().connectionString());
                for (int i = 0; !parar; ++i) {
                    const int lineas = 1 + (i + h) % 5;
                    cn.exec("START TRANSACTION");
                    cn.exec(QString("INSERT INTO doc (estacion, lineas) VALUES (%1, %2)").arg(h).arg(lineas));
                    const QString id = cn.scalar("SELECT LAST_INSERT_ID()");
                    for (int k = 1; k <= lineas; ++k)
                        cn.exec(QString("INSERT INTO linea VALUES (%1, %2, 'v%2')").arg(id).arg(k));
                    cn.exec(QString("UPDATE total SET docs = docs + 1 WHERE estacion = %1").arg(h));
                    cn.exec("COMMIT");
                    ++guardados;
                }
            } catch (const std::exception&) {
                ++fallas;
            }
        });
    while (guardados < 80 && fallas == 0) std::this_thread::yield();
    const int antes = guardados;
    QTemporaryDir tmp;
    TsrBackUP bk;
    bk.setRutaBackUPs(tmp.path() + "/");
    bk.setNombreBK("vivo");
    bk.ED = ed.get();
    bk.dbBackup();
    parar = true;
    for (auto& t : estaciones) t.join();
    EXPECT_EQ(fallas, 0);
    EXPECT_EQ(bk.CodigoError, "") << bk.DescripcionError.toStdString();

    telvar::test::ScratchDatabase destino("restvivo");
    auto ed2 = telvar::test::openTsrADO(destino.name());
    ASSERT_TRUE(ed2);
    TsrBackUP rs;
    rs.ED = ed2.get();
    QString reporte;
    ASSERT_TRUE(rs.RestaurarCarpeta(bk.Carpeta(), &reporte)) << reporte.toStdString();
    const QString d = "`" + destino.name() + "`.";
    const int docs = raw.scalar("SELECT COUNT(*) FROM " + d + "doc").toInt();
    EXPECT_GE(docs, antes);
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM " + d + "doc x WHERE lineas <> (SELECT COUNT(*) FROM " + d +
                         "linea l WHERE l.doc = x.id)"),
              "0");
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM " + d + "linea l LEFT JOIN " + d + "doc x ON x.id = l.doc WHERE x.id IS NULL"),
              "0");
    EXPECT_EQ(raw.scalar("SELECT SUM(docs) FROM " + d + "total"), QString::number(docs));
}

// A backup waits for no statement of another company, nor holds one up: a write of another
// database queued behind its own row lock still waits for that row when the backup has ended,
// and then goes through (a global read lock would wait for it, stopping every writer meanwhile,
// until its lock wait ran out).
TEST_F(BackUPTest, AnotherDatabasesQueuedWriteNeitherHoldsUpNorIsHeldUpByTheBackup) {
    telvar::test::ScratchDatabase otra("otraempresa");
    auto& raw = db().raw();
    const QString contador = "`" + otra.name() + "`.contador";
    raw.exec("CREATE TABLE " + contador + " (id INT PRIMARY KEY, n INT) ENGINE=InnoDB");
    raw.exec("INSERT INTO " + contador + " VALUES (1, 0)");
    telvar::test::RawOdbc primero(otra.connectionString());
    primero.exec("START TRANSACTION");
    primero.exec("SELECT n FROM contador WHERE id = 1 FOR UPDATE");
    std::atomic<bool> fallo{false};
    std::thread segundo([&] {
        try {
            telvar::test::RawOdbc cn(otra.connectionString());
            cn.exec("SET SESSION innodb_lock_wait_timeout = 30");
            cn.exec("UPDATE contador SET n = n + 1 WHERE id = 1");
        } catch (const std::exception&) {
            fallo = true;
        }
    });
    // The write is running (waiting for its row) while the server lists it.
    const QString esperas = "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE INFO LIKE 'UPDATE contador%'";
    while (raw.scalar(esperas) == "0" && !fallo) std::this_thread::yield();

    TsrBackUP bk;
    bk.setRutaBackUPs(tmp.path() + "/");
    bk.setNombreBK("mientras");
    bk.ED = ed.get();
    bk.dbBackup();
    const QString esperandoAlFinal = raw.scalar(esperas);
    primero.exec("COMMIT");
    segundo.join();
    EXPECT_EQ(bk.CodigoError, "") << bk.DescripcionError.toStdString();
    EXPECT_EQ(esperandoAlFinal, "1");
    EXPECT_FALSE(fallo);
    EXPECT_EQ(raw.scalar("SELECT n FROM " + contador), "1");
}

// The connections of their own open side by side: each a session of its own in the database
// asked for, without a statement timeout, all closed with the object.
TEST_F(BackUPTest, OwnConnectionsAreSessionsOfTheirOwnInTheDatabaseAskedFor) {
    telvar::test::ScratchDatabase otra("conexiones");
    QStringList ids;
    {
        Conexiones c(*ed, 6, otra.name());
        ASSERT_EQ(c.cns.size(), 6u);
        ASSERT_EQ(c.propias.size(), 6u);
        for (const auto& cn : c.cns) {
            EXPECT_EQ(cn->CommandTimeout(), 0);
            auto rs = cn->Execute("SELECT CONNECTION_ID(), DATABASE()");
            ids << (*rs)[0].Value().toText();
            EXPECT_EQ((*rs)[1].Value().toText(), otra.name());
        }
        ids.removeDuplicates();
        EXPECT_EQ(ids.size(), 6);
    }
    const QString vivas = "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID IN (" + ids.join(',') + ")";
    for (int i = 0; i < 250 && db().raw().scalar(vivas) != "0"; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(db().raw().scalar(vivas), "0");
}

// A table is read whole while it ends within the connections' even share; the tables after that
// go in ranges, so the last rows spread over every connection and only they pay the join.
TEST(PartesPorTablaTest, OnlyTablesThatWouldEndLateAreReadInRanges) {
    auto tabla = [](long long filas, bool rangos = true) {
        return TablaPorLeer{"t", "*", {"id"}, 1000, rangos, filas};
    };
    struct Caso {
        const char* nombre;
        std::vector<TablaPorLeer> tablas;
        int conexiones;
        std::vector<int> partes;
    } casos[] = {
        {"ten equal tables on eight", std::vector<TablaPorLeer>(10, tabla(200000)), 8, {1, 1, 1, 1, 1, 1, 1, 1, 7, 7}},
        {"one big table among small ones", {tabla(1000), tabla(1000000), tabla(5000)}, 8, {1, 64, 1}},
        {"a table without a whole-number key stays whole", {tabla(1000000, false), tabla(1000000)}, 8, {1, 32}},
        {"small tables stay whole", {tabla(15000), tabla(15000)}, 8, {1, 1}},
        {"one connection reads every table whole", {tabla(1000000), tabla(1000000)}, 1, {1, 1}},
    };
    for (const auto& c : casos) EXPECT_EQ(PartesPorTabla(c.tablas, c.conexiones), c.partes) << c.nombre;
}

// A table of several statements' worth of rows loads statement by statement in one transaction:
// each row lands exactly once; a file cut short fails the restore with the table's name, changing
// nothing.
class BackUPGrandeTest : public telvar::test::ScratchDbSuite<BackUPGrandeTest> {};

TEST_F(BackUPGrandeTest, LargeTableLoadsInManyStatements) {
    auto& raw = db().raw();
    raw.exec("CREATE TABLE grande (id INT AUTO_INCREMENT PRIMARY KEY, t VARCHAR(200), n DECIMAL(12,2)) ENGINE=InnoDB");
    raw.exec("INSERT INTO grande (t, n) SELECT CONCAT(seq, ' ñandú ', REPEAT('x\\\\''', seq % 50)), seq / 3 "
             "FROM seq_1_to_40000");
    raw.exec("CREATE TABLE chica (id INT PRIMARY KEY) ENGINE=InnoDB");
    raw.exec("INSERT INTO chica VALUES (1), (2)");
    raw.exec("ANALYZE TABLE grande");
    auto ed = telvar::test::openTsrADO(db().name());
    ASSERT_TRUE(ed);
    QTemporaryDir tmp;
    // The big table is read in ranges of its key on several connections (seen in the server's
    // log), joined into one file.
    const QString salida = raw.scalar("SELECT @@log_output");
    raw.exec("TRUNCATE mysql.general_log");
    raw.exec("SET GLOBAL log_output = 'TABLE', general_log = 1");
    const QString carpeta = Respaldar(*ed, tmp.path(), "g");
    raw.exec("SET GLOBAL general_log = 0");
    raw.exec("SET GLOBAL log_output = '" + salida + "'");
    EXPECT_GT(raw.scalar("SELECT COUNT(DISTINCT thread_id) FROM mysql.general_log WHERE argument LIKE '%`grande`.`id` >= %'").toInt(), 1);
    raw.exec("TRUNCATE mysql.general_log");
    ASSERT_GT(QFileInfo(carpeta + "/grande.DAT").size(), 3 << 20);
    const QString entera = tmp.filePath("entera.DAT");
    ed->CN()->SaveQuery("SELECT `id`,`t`,CAST(`n` AS CHAR) AS `n` FROM `grande` ORDER BY `id`", entera, telvar::ado::adPersistADTG);
    QFile a(carpeta + "/grande.DAT"), b(entera);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_TRUE(a.readAll() == b.readAll());
    EXPECT_TRUE(QDir(carpeta).entryList({"*.parte*"}, QDir::Files | QDir::Hidden).isEmpty());

    telvar::test::ScratchDatabase destino("restgrande");
    auto ed2 = telvar::test::openTsrADO(destino.name());
    ASSERT_TRUE(ed2);
    TsrBackUP rs;
    rs.ED = ed2.get();
    QString reporte;
    ASSERT_TRUE(rs.RestaurarCarpeta(carpeta, &reporte)) << reporte.toStdString();
    for (const char* t : {"grande", "chica"}) {
        const QString suma = "CHECKSUM TABLE `%1`.`" + QString(t) + "`";
        EXPECT_EQ(raw.rows(suma.arg(destino.name()))[0][1], raw.rows(suma.arg(db().name()))[0][1]) << t;
    }
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM `" + destino.name() + "`.grande"), "40000");

    QFile dat(carpeta + "/grande.DAT");
    ASSERT_TRUE(dat.resize(dat.size() * 2 / 3));
    raw.exec("DELETE FROM `" + destino.name() + "`.chica WHERE id = 2");
    EXPECT_FALSE(rs.RestaurarCarpeta(carpeta, &reporte));
    EXPECT_TRUE(reporte.contains("`grande`")) << reporte.toStdString();
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM `" + destino.name() + "`.grande"), "40000");
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM `" + destino.name() + "`.chica"), "1");
}

// A range whose file cannot be written leaves its table recorded as not backed up: no file of the
// table and none of its ranges stay behind, whatever the other ranges' order of arrival.
TEST_F(BackUPGrandeTest, ARangeThatCannotBeWrittenLeavesNoFileOfItsTable) {
    auto& raw = db().raw();
    raw.exec("CREATE TABLE rangos (id INT PRIMARY KEY, t VARCHAR(20)) ENGINE=InnoDB");
    raw.exec("INSERT INTO rangos SELECT seq, CONCAT('r', seq) FROM seq_1_to_30000");
    raw.exec("ANALYZE TABLE rangos");
    auto ed = telvar::test::openTsrADO(db().name());
    ASSERT_TRUE(ed);
    QTemporaryDir tmp;
    const QString carpeta = tmp.path() + "/r";
    // A folder where the middle range's file would go.
    ASSERT_TRUE(QDir().mkpath(carpeta + "/rangos.DAT.1.parte"));
    TsrBackUP bk;
    bk.setRutaBackUPs(tmp.path() + "/");
    bk.setNombreBK("r");
    bk.ED = ed.get();
    bk.dbBackup();
    EXPECT_EQ(bk.CodigoError, "BK30");
    EXPECT_TRUE(bk.DescripcionError.contains("rangos")) << bk.DescripcionError.toStdString();
    EXPECT_TRUE(LineasScript(carpeta).contains("# No se pudo acceder a los datos de la Tabla: `rangos`"));
    EXPECT_EQ(QDir(carpeta).entryList({"rangos*"}, QDir::Files | QDir::Hidden), QStringList());
    raw.exec("DROP TABLE rangos");
}

namespace {

QString CopiarCarpeta(const QString& desde, const QString& hacia) {
    QDir().mkpath(hacia);
    for (const QString& f : QDir(desde).entryList(QDir::Files)) QFile::copy(desde + "/" + f, hacia + "/" + f);
    return hacia;
}

void Reescribir(const QString& archivo, const QString& texto) {
    QFile f(archivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(texto.toUtf8());
}

}  // namespace

// A folder whose script or row files ask for anything a backup does not write is refused whole
// before any table is touched, and says why; no scratch database stays behind.
TEST_F(BackUPTest, HostileFoldersAreRefusedBeforeAnythingIsTouched) {
    const QString original = Respaldar(*ed, tmp.path(), "bueno");
    telvar::test::ScratchDatabase otra("otraemp");
    otra.raw().exec("CREATE TABLE u (id INT)");
    otra.raw().exec("INSERT INTO u VALUES (1)");
    QDir(tmp.path()).mkpath("ajena");
    QFile::copy(original + "/hijo.DAT", tmp.path() + "/ajena/padre.DAT");
    const QString ultima = "SET FOREIGN_KEY_CHECKS=1;";

    struct Caso {
        const char* nombre;
        std::function<void(const QString& carpeta, QString& script)> cambio;
        const char* motivo;
    };
    const Caso casos[] = {
        {"otra carpeta", [](const QString&, QString& s) { s.replace("#FILE = padre.DAT", "#FILE = ../ajena/padre.DAT"); },
         "no es un nombre de archivo de la carpeta"},
        {"enlace afuera",
         [&](const QString& c, QString&) {
             QFile::remove(c + "/padre.DAT");
             QFile::link(tmp.path() + "/ajena/padre.DAT", c + "/padre.DAT");
         },
         "está fuera de la carpeta"},
        {"enlace a /dev/zero",
         [](const QString& c, QString&) {
             QFile::remove(c + "/padre.DAT");
             QFile::link("/dev/zero", c + "/padre.DAT");
         },
         "está fuera de la carpeta"},
        {"fifo",
         [](const QString& c, QString&) {
             QFile::remove(c + "/padre.DAT");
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
    telvar::test::ScratchDatabase destino("resthostil2");
    destino.raw().exec("CREATE TABLE padre (id INT PRIMARY KEY, nombre VARCHAR(40))");
    destino.raw().exec("INSERT INTO padre VALUES (7, 'previo')");
    auto ed2 = telvar::test::openTsrADO(destino.name());
    ASSERT_TRUE(ed2);
    auto& raw = db().raw();
    int k = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const QString carpeta = CopiarCarpeta(original, tmp.path() + "/h" + QString::number(k++));
        QString script = TextoArchivo::Leer(carpeta + "/script.sql");
        c.cambio(carpeta, script);
        Reescribir(carpeta + "/script.sql", script);
        TsrBackUP rs;
        rs.ED = ed2.get();
        QString reporte;
        EXPECT_FALSE(rs.RestaurarCarpeta(carpeta, &reporte));
        EXPECT_TRUE(reporte.contains("los datos anteriores se conservan")) << reporte.toStdString();
        EXPECT_TRUE(reporte.contains(QString::fromUtf8(c.motivo))) << reporte.toStdString();
        EXPECT_EQ(Filas(raw, destino.name(), "padre"), QList<QStringList>({{"7", "previo"}}));
        EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM `" + otra.name() + "`.u"), "1");
        EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE 'tvrst\\_%'"), "0");
    }
}
