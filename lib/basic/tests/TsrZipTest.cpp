/*
 * Checks TsrZip by packing real folders and reading the result with libzip directly, and with the
 * unzip tool where it is installed, so an error shared by both directions of the class would still
 * show. The last two tests change the size fields inside a finished archive, to make its entries
 * declare less or more than they hold, and expect Descomprimir to refuse it with an empty target
 * folder.
 */
#include "TsrZip.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zip.h>

using telvar::TsrZip;

namespace {

// Usable only for files whose folder exists: opening for writing creates the file but no folders.
void escribir(const QString& ruta, const QByteArray& bytes)
{
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << ruta.toStdString();
    f.write(bytes);
}

// Entry name -> contents, read back with libzip.
QMap<QString, QByteArray> leerZip(const QString& ruta)
{
    QMap<QString, QByteArray> r;
    int codigo = 0;
    // ZIP_CHECKCONS adds stricter consistency checks on the archive. One that fails to open gives
    // an empty map, which then fails the comparison in the test.
    zip_t* z = zip_open(QFile::encodeName(ruta).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &codigo);
    if (!z) return r;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, i, 0, &st);
        QByteArray datos(qsizetype(st.size), '\0');
        zip_file_t* f = zip_fopen_index(z, i, 0);
        if (f) {
            zip_fread(f, datos.data(), st.size);
            zip_fclose(f);
        }
        r.insert(QString::fromUtf8(st.name), datos);
    }
    zip_close(z);
    return r;
}

} // namespace

TEST(TsrZipTest, FolderGoesIntoFolderDotZip)
{
    QTemporaryDir tmp;
    const QString folder = tmp.path() + "/copia1";
    ASSERT_TRUE(QDir().mkpath(folder + "/sub"));
    QByteArray grande;
    // Gives 108890 bytes of varied text, so the large entry is more than a few identical bytes.
    for (int i = 0; i < 20000; ++i) grande += QByteArray::number(i) + ";";
    escribir(folder + "/script.sql", "CREATE TABLE t (a INT);\n");
    // The length is given because the data starts with a zero byte, where a plain C string would
    // end.
    escribir(folder + "/001IndexTableBackUP.DAT", QByteArray("\x00\x01\x02\xFF", 4));
    escribir(folder + "/clientes.DAT", grande);
    escribir(folder + QString::fromUtf8("/año.DAT"), "x");
    escribir(folder + "/sub/ignorado.txt", "no");
    // Not a ZIP file at all, so the test passes only if the old contents are ignored and replaced.
    escribir(tmp.path() + "/copia1.zip", "an older archive");

    ASSERT_TRUE(TsrZip::Comprimir(tmp.path() + "\\copia1\\")) << TsrZip::UltimoErrorDes().toStdString();
    EXPECT_EQ(TsrZip::UltimoError(), 0);

    const auto contenido = leerZip(tmp.path() + "/copia1.zip");
    // QMap sorts its keys, so this checks which entries exist, not their order in the archive. The
    // file in sub must be absent.
    EXPECT_EQ(contenido.keys(), QStringList({"001IndexTableBackUP.DAT", QString::fromUtf8("año.DAT"),
                                             "clientes.DAT", "script.sql"}));
    EXPECT_EQ(contenido.value("clientes.DAT"), grande);
    EXPECT_EQ(contenido.value("001IndexTableBackUP.DAT"), QByteArray("\x00\x01\x02\xFF", 4));
    EXPECT_EQ(contenido.value("script.sql"), "CREATE TABLE t (a INT);\n");

    // Other zip tools read it too.
    const QString unzip = QStandardPaths::findExecutable("unzip");
    if (!unzip.isEmpty()) {
        QProcess p;
        // The t option tests every entry against its checksum without extracting anything.
        p.start(unzip, {"-tq", tmp.path() + "/copia1.zip"});
        ASSERT_TRUE(p.waitForFinished());
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().toStdString();
    }
}

TEST(TsrZipTest, FailuresAreReported)
{
    QTemporaryDir tmp;
    EXPECT_FALSE(TsrZip::Comprimir(tmp.path() + "/no_existe"));
    EXPECT_NE(TsrZip::UltimoError(), 0);
    EXPECT_FALSE(QFile::exists(tmp.path() + "/no_existe.zip"));

    // A listed file that is missing fails the whole archive and leaves no partial file.
    escribir(tmp.path() + "/a.txt", "a");
    // a.txt has already been added when b.txt turns out to be missing, so the archive must be
    // discarded, not closed.
    EXPECT_FALSE(TsrZip::Comprimir(QStringList{tmp.path() + "/a.txt", tmp.path() + "/b.txt"}, tmp.path() + "/x.zip"));
    EXPECT_FALSE(QFile::exists(tmp.path() + "/x.zip"));

    // An empty folder still gives a valid, empty archive.
    ASSERT_TRUE(QDir().mkpath(tmp.path() + "/vacia"));
    EXPECT_TRUE(TsrZip::Comprimir(tmp.path() + "/vacia"));
    int codigo = 0;
    // Opened without ZIP_CREATE, so a missing or unreadable file fails here instead of passing as
    // a new empty archive.
    zip_t* z = zip_open(QFile::encodeName(tmp.path() + "/vacia.zip").constData(), ZIP_RDONLY, &codigo);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(zip_get_num_entries(z, 0), 0);
    zip_close(z);
}

// An entry that unpacks to more than its header declares (a small archive that would fill the
// disk) is refused, and nothing of the archive stays in the folder.
TEST(TsrZipTest, AnEntryLargerThanItsDeclaredSizeIsRefused)
{
    QTemporaryDir tmp;
    const QString folder = tmp.path() + "/bomba";
    ASSERT_TRUE(QDir().mkpath(folder));
    escribir(folder + "/script.sql", "x");
    // 4 MiB of zeros, which compress to a small fraction of that size.
    escribir(folder + "/ceros.DAT", QByteArray(4 << 20, '\0'));
    ASSERT_TRUE(TsrZip::Comprimir(folder));
    QFile f(folder + ".zip");
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray z = f.readAll();
    // Both headers of the large entry say 1000 bytes.
    const auto poner = [&](qsizetype en) {
        // 1000 is 0x03E8, stored with its low byte first.
        const char mil[4] = {char(0xE8), char(0x03), 0, 0};
        z.replace(en, 4, QByteArray(mil, 4));
    };
    // In a ZIP local header the unpacked size is at offset 22 and the name at 30; in the central
    // directory entry below they are at 24 and 46. Comparing the name leaves script.sql alone.
    for (qsizetype i = z.indexOf("PK\x03\x04"); i >= 0; i = z.indexOf("PK\x03\x04", i + 1))
        if (z.mid(i + 30, 9) == "ceros.DAT") poner(i + 22);
    for (qsizetype i = z.indexOf("PK\x01\x02"); i >= 0; i = z.indexOf("PK\x01\x02", i + 1))
        if (z.mid(i + 46, 9) == "ceros.DAT") poner(i + 24);
    // The patched data has the same length as the original, so writing it from the start replaces
    // the file exactly.
    f.seek(0);
    f.write(z);
    f.close();
    const QString destino = tmp.path() + "/fuera";
    ASSERT_TRUE(QDir().mkpath(destino));
    EXPECT_FALSE(TsrZip::Descomprimir(folder + ".zip", destino));
    EXPECT_TRUE(TsrZip::UltimoErrorDes().contains("ceros.DAT")) << TsrZip::UltimoErrorDes().toStdString();
    // The partly extracted file has to be gone too, not just later entries.
    EXPECT_TRUE(QDir(destino).isEmpty());
}

// An archive whose entries declare more than the folder's disk has free is refused before a
// byte is written, saying both sizes.
TEST(TsrZipTest, AnArchiveDeclaringMoreThanTheFreeSpaceIsRefusedBeforeUnpacking)
{
    QTemporaryDir tmp;
    const QString destino = tmp.path() + "/fuera";
    ASSERT_TRUE(QDir().mkpath(destino));
    // Each entry says it unpacks to 3.75 GiB: enough of them to pass the disk's free space.
    constexpr quint32 declarado = 0xF0000000u;
    const qint64 libres = QStorageInfo(destino).bytesAvailable();
    // The division rounds down, so one more entry passes the free space and the second is a
    // margin. With 100 GiB free, 100 / 3.75 gives 26, and 28 entries declare 105 GiB.
    const qint64 entradas = libres / qint64(declarado) + 2;
    // Each entry needs a real file on disk, so the number is limited and the test is skipped on
    // very large disks.
    if (entradas > 5000) GTEST_SKIP() << "the disk has too much free space to outgrow";
    const QString folder = tmp.path() + "/grande";
    ASSERT_TRUE(QDir().mkpath(folder));
    // Four digits are enough for the limit of 5000 and keep the prefix that the patching below
    // looks for.
    for (qint64 i = 0; i < entradas; ++i) escribir(folder + QStringLiteral("/parte%1.DAT").arg(i, 4, 10, QChar(u'0')), "x");
    ASSERT_TRUE(TsrZip::Comprimir(folder));
    QFile f(folder + ".zip");
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray z = f.readAll();
    // 0xF0000000 with its low byte first. It stays below 0xFFFFFFFF, which in a ZIP header means
    // that the size is stored elsewhere.
    const char tam[4] = {0, 0, 0, char(0xF0)};
    // Same offsets as in the previous test, but applied to every entry, since all names start with
    // parte.
    for (qsizetype i = z.indexOf("PK\x03\x04"); i >= 0; i = z.indexOf("PK\x03\x04", i + 1))
        if (z.mid(i + 30, 5) == "parte") z.replace(i + 22, 4, QByteArray(tam, 4));
    for (qsizetype i = z.indexOf("PK\x01\x02"); i >= 0; i = z.indexOf("PK\x01\x02", i + 1))
        if (z.mid(i + 46, 5) == "parte") z.replace(i + 24, 4, QByteArray(tam, 4));
    f.seek(0);
    f.write(z);
    f.close();
    EXPECT_FALSE(TsrZip::Descomprimir(folder + ".zip", destino));
    const QString error = TsrZip::UltimoErrorDes();
    // Checks for both halves of the message, which shows that the free space test refused the
    // archive and not a later read error.
    EXPECT_TRUE(error.contains("se descomprime en") && error.contains("MB libres")) << error.toStdString();
    EXPECT_TRUE(QDir(destino).isEmpty());
}
