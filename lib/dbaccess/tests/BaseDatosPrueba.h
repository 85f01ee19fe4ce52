#pragma once
// Shared pieces of the database tests: the server's port as the connection object takes it, the
// few tables of the numbering, as the schema files define them, and a small database to back up
// (the folder restore's tests use it too).
#include <QTemporaryDir>
#include <memory>

#include "CompanyDatabase.h"
#include "OpenTsrADO.h"
#include "SchemaFiles.h"
#include "SqlScript.h"
#include "SchemaTables.h"
#include "ScriptedAnswers.h"
#include "TestSupport.h"
#include "TextoArchivo.h"
#include "TsrBackUP.h"

namespace prueba {

inline QString Puerto() { return QString::number(telvar::test::serverInfo().port); }

// The counters' functions, as a company has them.
inline void CrearFuncionesContador(telvar::test::RawOdbc& raw) {
    for (const auto& s : telvar::schema::splitSqlScript(telvar::schema::schemaFileText(QLatin1String(telvar::schema::kCountersFile))))
        raw.exec(s.text);
}

// Tables of document types and numbering, and the counters' functions. Foreign keys to the tables
// left out are not checked on this connection.
inline void CrearTablasNumeracion(telvar::test::RawOdbc& raw) {
    telvar::test::createSchemaTables(raw, {"comprobantes", "sucursales", "comprobantes_consec", "consecutivos",
                                           "resoluciones", "cajas_res", "documentos", "interface", "meses"});
    CrearFuncionesContador(raw);
}

// Tables of every kind of engine and value, with a view, a function, a procedure and a trigger.
inline void CrearOrigen(telvar::test::RawOdbc& raw) {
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

// A table of several statements' worth of rows (40,000, texts with quotes and backslashes) and a
// small one.
inline void CrearGrande(telvar::test::RawOdbc& raw) {
    raw.exec("CREATE TABLE grande (id INT AUTO_INCREMENT PRIMARY KEY, t VARCHAR(200), n DECIMAL(12,2)) ENGINE=InnoDB");
    raw.exec("INSERT INTO grande (t, n) SELECT CONCAT(seq, ' ñandú ', REPEAT('x\\\\''', seq % 50)), seq / 3 "
             "FROM seq_1_to_40000");
    raw.exec("CREATE TABLE chica (id INT PRIMARY KEY) ENGINE=InnoDB");
    raw.exec("INSERT INTO chica VALUES (1), (2)");
}

// A suite over that database, with a connection to it and a folder of its own for each test.
template <class Derived>
class SuiteOrigen : public telvar::test::ScratchDbSuite<Derived> {
protected:
    using Base = telvar::test::ScratchDbSuite<Derived>;
    static void SetUpTestSuite() {
        Base::SetUpTestSuite();
        if (Base::db_) CrearOrigen(Base::db().raw());
    }
    void SetUp() override {
        Base::SetUp();
        if (this->IsSkipped() || this->HasFailure()) return;
        ed = telvar::test::openTsrADO(Base::db().name());
        ASSERT_TRUE(ed);
        ASSERT_TRUE(tmp.isValid());
    }
    std::unique_ptr<telvar::dbaccess::TsrADO> ed;
    QTemporaryDir tmp;
};

inline QStringList LineasScript(const QString& carpeta) {
    return telvar::dbaccess::TextoArchivo::Leer(carpeta + "/script.sql").split("\r\n");
}

// Backs the database of `ed` up into raiz/nombre.
inline QString Respaldar(telvar::dbaccess::TsrADO& ed, const QString& raiz, const QString& nombre, bool xml = false,
                         long long filasPorLector = 0) {
    telvar::dbaccess::TsrBackUP bk;
    bk.FormatoXML = xml;
    if (filasPorLector > 0) bk.FilasPorLector = filasPorLector;
    bk.setRutaBackUPs(raiz + "/");
    bk.setNombreBK(nombre);
    bk.ED = &ed;
    bk.dbBackup();
    EXPECT_EQ(bk.CodigoError, "") << bk.DescripcionError.toStdString();
    return bk.Carpeta();
}

}  // namespace prueba
