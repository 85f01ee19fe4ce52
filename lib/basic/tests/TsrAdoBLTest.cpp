/*
 * Checks the recordset helpers of TsrAdoBL against a scratch database: looking up fields, cloning,
 * reading a column as text and writing one to a file. The suite creates a single table of four
 * rows, and abrir gives each test a new recordset over it, sorted by Id so that MoveNext reaches a
 * known row. The table is shared by the tests, so changes made to a copy must not reach it.
 */
#include "Connection.h"
#include "ObjRst.h"
#include "Recordset.h"
#include "TestSupport.h"
#include "TsrAdoBL.h"
#include "TsrSistemaArchivos.h"
#include "VbError.h"

#include <QFile>
#include <QTemporaryDir>

using namespace telvar;
using telvar::ado::adLockBatchOptimistic;
using telvar::ado::adLockOptimistic;
using telvar::ado::adLockReadOnly;
using telvar::ado::adOpenStatic;

class TsrAdoBLTest : public telvar::test::ScratchDbSuite<TsrAdoBLTest> {
protected:
    static void SetUpTestSuite()
    {
        ScratchDbSuite::SetUpTestSuite();
        // Without a database there is nothing to fill, so the table is left out.
        if (!db_) return;
        auto& raw = db().raw();
        raw.exec("CREATE TABLE mapa (Id INT PRIMARY KEY, Origen VARCHAR(20), Tabla VARCHAR(20), "
                 "Campo VARCHAR(20), sentencia LONGTEXT, datos BLOB)");
        // Each row serves a case: row 1 holds bytes that are not valid UTF-8, row 2 Nulls, row 3
        // an empty text and UTF-8 bytes, row 4 an empty Tabla. The doubled backslashes reach the
        // server as an escape, which it stores as a real line break.
        raw.exec("INSERT INTO mapa VALUES "
                 "(1, 'LLAVE', 'clientes', 'Codigo', 'CREATE TABLE `clientes` (\\n  a INT\\n)', x'5B47454E4552414C5DAC'),"
                 "(2, 'CAMPO', 'clientes', 'Nombre', NULL, NULL),"
                 "(3, 'LLAVE1', 'ventas', 'Numero', '', x'C3B1'),"
                 "(4, 'CAMPO', '', 'Total', 'año', NULL)");
    }

    ado::RecordsetPtr abrir(int lock = adLockReadOnly)
    {
        // Opened on first use and then shared by the recordsets of the same test.
        if (!cn_) {
            cn_ = ado::Connection::create();
            cn_->Open(db().connectionString());
        }
        auto rs = ado::Recordset::create();
        rs->Open("SELECT * FROM mapa ORDER BY Id", cn_, adOpenStatic, lock);
        return rs;
    }

    ado::ConnectionPtr cn_;
};

TEST_F(TsrAdoBLTest, ExisteCampoRSAnswersWithoutError)
{
    auto rs = abrir();
    EXPECT_TRUE(TsrAdoBL::ExisteCampoRS(rs, "Origen"));
    EXPECT_TRUE(TsrAdoBL::ExisteCampoRS(rs, "ORIGEN"));
    EXPECT_FALSE(TsrAdoBL::ExisteCampoRS(rs, "CantCajas"));
    // A null recordset, and below a closed one, must answer false instead of raising an error.
    EXPECT_FALSE(TsrAdoBL::ExisteCampoRS(ado::RecordsetPtr(), "Origen"));
    rs->Close();
    EXPECT_FALSE(TsrAdoBL::ExisteCampoRS(rs, "Origen"));
}

TEST_F(TsrAdoBLTest, CloneIsAnIndependentCopy)
{
    auto rs = abrir(adLockBatchOptimistic);
    // Leaves rows 1 and 3: row 2 has another Origen, and row 4 fails on both conditions.
    rs->setFilter("Origen LIKE 'LLAVE%' AND Tabla <> ''");
    rs->MoveLast();
    // Marks row 3, the last one in the filter, to prove later that cloning did not move the
    // source.
    const Variant marca = rs->Bookmark();

    // Only the filtered rows, or all of them.
    auto filtrado = TsrAdoBL::Clone(rs, true, -1);
    auto todo = TsrAdoBL::Clone(rs, false, -1);
    ASSERT_EQ(filtrado->RecordCount(), 2);
    EXPECT_EQ(todo->RecordCount(), 4);
    filtrado->MoveFirst();
    EXPECT_EQ(filtrado->Fields().Item("Id").Value(), Variant(1));
    filtrado->MoveNext();
    EXPECT_EQ(filtrado->Fields().Item("Id").Value(), Variant(3));
    EXPECT_EQ(filtrado->Fields().Count(), rs->Fields().Count());

    // The source keeps its row, filter and values whatever happens to the copies.
    todo->MoveFirst();
    todo->Fields().Item("Tabla").setValue("cambiada");
    // Update on the copy must stay in memory; the query on the raw connection below confirms that
    // the table still has the old value.
    todo->Update();
    todo->setFilter("Id = 2");
    EXPECT_EQ(rs->Bookmark(), marca);
    EXPECT_EQ(rs->RecordCount(), 2);
    rs->MoveFirst();
    EXPECT_EQ(rs->Fields().Item("Tabla").Value(), Variant("clientes"));
    EXPECT_EQ(db().raw().scalar("SELECT Tabla FROM mapa WHERE Id = 1"), "clientes");

    // A copy of a copy works the same; a missing recordset is an error, not a crash.
    auto otra = TsrAdoBL::Clone(*todo, true);
    EXPECT_EQ(otra->RecordCount(), 1);
    EXPECT_THROW(TsrAdoBL::Clone(ado::RecordsetPtr()), VbError);

    ObjRst cache{"CJA-1", filtrado};
    EXPECT_EQ(cache.rs->RecordCount(), 2);
}

TEST_F(TsrAdoBLTest, CargarTextoReadsWholeColumns)
{
    auto rs = abrir();
    rs->MoveFirst();
    EXPECT_EQ(TsrAdoBL::CargarTexto(rs, "sentencia"), "CREATE TABLE `clientes` (\n  a INT\n)");
    EXPECT_EQ(TsrAdoBL::CargarTexto(rs, "datos"), QString::fromUtf8("[GENERAL]¬"));   // Windows-1252 bytes
    EXPECT_EQ(TsrAdoBL::CargarTexto(rs->Fields().Item("Id")), "1");
    rs->MoveNext();
    EXPECT_EQ(TsrAdoBL::CargarTexto(rs, "sentencia"), "");                              // Null
    rs->MoveNext();
    EXPECT_EQ(TsrAdoBL::CargarTexto(rs, "datos"), QString::fromUtf8("ñ"));              // UTF-8 bytes
    rs->MoveNext();
    EXPECT_EQ(TsrAdoBL::CargarTexto(rs, "sentencia"), QString::fromUtf8("año"));
    EXPECT_THROW(TsrAdoBL::CargarTexto(rs, "NoExiste"), VbError);
    rs->MoveNext();
    // This MoveNext went past row 4, the last one.
    EXPECT_THROW(TsrAdoBL::CargarTexto(rs, "sentencia"), VbError);                     // no current row
}

TEST_F(TsrAdoBLTest, BlobToFileWritesTheColumn)
{
    QTemporaryDir tmp;
    // The program folder is static state shared with other tests, so it is saved here and put back
    // at the end.
    const QString anterior = TsrSistemaArchivos::RutaApp();
    TsrSistemaArchivos::setRutaApp(tmp.path());

    auto rs = abrir();
    rs->MoveFirst();
    // The folder does not exist yet and is written with backslashes; the file must be created all
    // the same and its path returned with forward slashes.
    const QString ruta = TsrAdoBL::BlobToFile(rs, "sentencia", tmp.path() + "\\FormsBD\\01\\", "01CLI.txt");
    EXPECT_EQ(ruta, tmp.path() + "/FormsBD/01/01CLI.txt");
    EXPECT_EQ(TsrSistemaArchivos::LeerTextoCompleto(ruta), "CREATE TABLE `clientes` (\n  a INT\n)");

    const QString bytes = TsrAdoBL::BlobToFile(rs, "datos", tmp.path() + "/x", "d.bin");
    QFile f(bytes);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("[GENERAL]\xAC"));

    // No folder and no name: a fresh file in the library's folder.
    const QString libre = TsrAdoBL::BlobToFile(rs, "sentencia");
    EXPECT_TRUE(libre.startsWith(tmp.path() + "/tmp/"));
    EXPECT_EQ(TsrSistemaArchivos::LeerTextoCompleto(libre), "CREATE TABLE `clientes` (\n  a INT\n)");

    rs->MoveNext();   // Null
    // A Null column gives an empty path and creates no file, unlike a column with text.
    EXPECT_EQ(TsrAdoBL::BlobToFile(rs, "sentencia", tmp.path(), "nulo.txt"), "");
    EXPECT_FALSE(QFile::exists(tmp.path() + "/nulo.txt"));

    TsrSistemaArchivos::setRutaApp(anterior);
}
