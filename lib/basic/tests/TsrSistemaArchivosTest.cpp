/*
 * Checks the file helpers on real files: finding paths in any letter case and with either slash,
 * creating folders, reading text in two encodings, and writing, deleting and copying files. Each
 * test gets its own temporary folder, set as the program folder for its duration, so default
 * locations fall inside it. Many paths are written on purpose with backslashes or another case
 * than the one on disk. Output arguments start with wrong values to prove that the calls fill
 * them.
 */
#include "TsrCadenas.h"
#include "TsrDividirSeccion.h"
#include "TsrSistemaArchivos.h"
#include "VbError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using telvar::TsrSistemaArchivos;

namespace {

// A failed ASSERT leaves only this helper, not the test that called it, and it requires a void
// return type.
void escribir(const QString& ruta, const QByteArray& bytes)
{
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << ruta.toStdString();
    f.write(bytes);
}

// Redirects the static program folder to a temporary one and restores it afterwards, so tests do
// not affect each other or the real folder.
class TsrSistemaArchivosTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        base = tmp.path();
        anterior = TsrSistemaArchivos::RutaApp();
        // The final backslash is deliberate: setRutaApp has to remove it, or the paths compared
        // with base would not match.
        TsrSistemaArchivos::setRutaApp(base + "\\");
    }
    void TearDown() override { TsrSistemaArchivos::setRutaApp(anterior); }

    QTemporaryDir tmp;
    QString base;
    QString anterior;
};

} // namespace

TEST_F(TsrSistemaArchivosTest, RutaAppHasNoFinalSeparator)
{
    EXPECT_EQ(TsrSistemaArchivos::RutaApp(), base);
    // A Windows path is only rewritten, not looked up, so the folder does not need to exist.
    TsrSistemaArchivos::setRutaApp("C:\\Telvar\\");
    EXPECT_EQ(TsrSistemaArchivos::RutaApp(), "C:/Telvar");
}

TEST_F(TsrSistemaArchivosTest, ExistenceChecksMatchNamesInAnyCase)
{
    ASSERT_TRUE(QDir(base).mkpath("Reportes/Sub"));
    escribir(base + "/Reportes/FV01.ini", "12345");

    qint64 size = -1;
    int atributos = -1;
    EXPECT_TRUE(TsrSistemaArchivos::ExisteArchivo(base + "\\REPORTES\\fv01.INI", size, atributos, "FILE"));
    EXPECT_EQ(size, 5);
    // Masked, because other attribute bits may be set as well.
    EXPECT_EQ(atributos & TsrSistemaArchivos::Archivo, TsrSistemaArchivos::Archivo);

    // The folder exists but is no file, so the answer is false and the size of 5 left by the
    // earlier call goes back to 0.
    EXPECT_FALSE(TsrSistemaArchivos::ExisteArchivo(base + "/reportes", size, atributos, "FILE"));
    EXPECT_EQ(size, 0);
    EXPECT_TRUE(TsrSistemaArchivos::ExisteArchivo(base + "/reportes", "FOLDER"));
    EXPECT_FALSE(TsrSistemaArchivos::ExisteArchivo(base + "/reportes/fv01.ini", "FOLDER"));
    EXPECT_FALSE(TsrSistemaArchivos::ExisteArchivo(base + "/reportes/fv02.ini"));
    EXPECT_FALSE(TsrSistemaArchivos::ExisteArchivo(""));

    // With 16 only a folder counts; a final separator makes no difference.
    EXPECT_TRUE(TsrSistemaArchivos::ExisteRuta(base + "\\reportes\\sub\\", 16));
    EXPECT_FALSE(TsrSistemaArchivos::ExisteRuta(base + "/reportes/fv01.ini", 16));
    EXPECT_TRUE(TsrSistemaArchivos::ExisteRuta(base + "/reportes/fv01.ini", 32));
    EXPECT_TRUE(TsrSistemaArchivos::ExisteRuta(base + "/reportes", 32));   // 32 also answers for a folder
    EXPECT_FALSE(TsrSistemaArchivos::ExisteRuta(base + "/nada", 32));
}

TEST_F(TsrSistemaArchivosTest, FoldersAreCreated)
{
    EXPECT_TRUE(TsrSistemaArchivos::CrearFolder(base + "\\LogPRG"));
    EXPECT_TRUE(QFileInfo(base + "/LogPRG").isDir());
    EXPECT_TRUE(TsrSistemaArchivos::CrearFolder(base + "/logprg"));           // already there, other case
    // The call above found LogPRG and answered true without creating a second folder in lower
    // case.
    EXPECT_FALSE(QFileInfo(base + "/logprg").exists());
    // Neither a nor b exists, so c has no parent to be created in.
    EXPECT_FALSE(TsrSistemaArchivos::CrearFolder(base + "/a/b/c"));           // one level only

    int n = -1;
    QString d = "x";
    // CrearRuta makes the missing parents too, unlike CrearFolder, and clears both error arguments
    // on success.
    EXPECT_TRUE(TsrSistemaArchivos::CrearRuta(base + "\\FormsBD\\01\\", n, d));
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(d.isEmpty());
    EXPECT_TRUE(QFileInfo(base + "/FormsBD/01").isDir());

    // A plain file takes the place where a folder is needed, so the path cannot be completed
    // whatever the user's permissions.
    escribir(base + "/archivo", "x");
    EXPECT_FALSE(TsrSistemaArchivos::CrearRuta(base + "/archivo/sub", n, d));  // a file is in the way
    EXPECT_NE(n, 0);
    EXPECT_FALSE(d.isEmpty());
}

TEST_F(TsrSistemaArchivosTest, LeerTextoCompletoReadsUtf8OrWindows1252)
{
    // "[GENERAL]\r\nDefCmp= A ¬ B\r\nCmp0 = año ¬ €\r\n[FINSECCION]" written in Windows-1252.
    const QByteArray cp1252("[GENERAL]\r\nDefCmp= A \xAC B\r\nCmp0 = a\xF1o \xAC \x80\r\n[FINSECCION]\r\n");
    // These bytes are not valid UTF-8, which forces the second encoding. The byte 80 read as €
    // tells Windows-1252 from Latin-1, where it is a control character.
    escribir(base + "/Forms.txt", cp1252);
    const QString texto = TsrSistemaArchivos::LeerTextoCompleto(base + "\\forms.TXT");
    EXPECT_EQ(texto, QString::fromUtf8("[GENERAL]\r\nDefCmp= A ¬ B\r\nCmp0 = año ¬ €\r\n[FINSECCION]\r\n"));
    // Carries the decoded text on to the section parser: ¬ separates the columns, so a wrongly
    // decoded AC byte would leave Cmp0 in one piece instead of año in A and € in B.
    telvar::TsrDividirSeccion s(telvar::TsrCadenas::MidSeccion(texto, "general"));
    EXPECT_EQ(s.ValorCol("Cmp0", "A"), QString::fromUtf8("año"));
    EXPECT_EQ(s.ValorCol("Cmp0", "B"), QString::fromUtf8("€"));

    // Starts with a byte order mark, which must not show up in the text. The two kinds of line end
    // are kept as they are.
    escribir(base + "/utf8.txt", "\xEF\xBB\xBFl\xC3\xADnea 1\r\nl\xC3\xADnea 2\n");
    EXPECT_EQ(TsrSistemaArchivos::LeerTextoCompleto(base + "/utf8.txt"), QString::fromUtf8("línea 1\r\nlínea 2\n"));

    // By default a missing file or a folder reads as empty text; the error 53 below comes only
    // when the second argument asks for it.
    EXPECT_EQ(TsrSistemaArchivos::LeerTextoCompleto(base + "/no_existe.txt"), QString());
    EXPECT_EQ(TsrSistemaArchivos::LeerTextoCompleto(base), QString());
    try {
        TsrSistemaArchivos::LeerTextoCompleto(base + "/no_existe.txt", true);
        FAIL() << "a missing file must raise when asked to";
    } catch (const telvar::VbError& e) {
        EXPECT_EQ(e.number(), 53);
    }
}

TEST_F(TsrSistemaArchivosTest, UbicacionArchivoSplitsAPath)
{
    // The name is cut at the last separator and the last dot, so plantilla.balance.xlsx keeps its
    // first dot. A file in the root gives "/", and one without a folder gives an empty text.
    const std::tuple<const char*, const char*, const char*, const char*> casos[] = {
        {"C:\\Telvar\\BackUPs\\copia1.zip", "C:/Telvar/BackUPs", "copia1", "zip"},
        {"/var/x/plantilla.balance.xlsx", "/var/x", "plantilla.balance", "xlsx"},
        {"/var/x/sinextension", "/var/x", "sinextension", ""},
        {"solo.txt", "", "solo", "txt"},
        {"/raiz.txt", "/", "raiz", "txt"},
    };
    for (const auto& [ruta, folder, nombre, ext] : casos) {
        QString n = "?", e = "?";
        EXPECT_EQ(TsrSistemaArchivos::UbicacionArchivo(ruta, n, e), QString(folder)) << ruta;
        EXPECT_EQ(n, QString(nombre)) << ruta;
        EXPECT_EQ(e, QString(ext)) << ruta;
    }
}

TEST_F(TsrSistemaArchivosTest, BytesToFileWritesAndReplaces)
{
    int n = -1;
    QString d;
    // The tmp folder does not exist yet; BytesToFile has to create it.
    const QString ruta = TsrSistemaArchivos::BytesToFile("abc", "nv", ".txt", base + "\\tmp\\", true, n, d);
    EXPECT_EQ(ruta, base + "/tmp/nv.txt");
    EXPECT_EQ(n, 0);
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "abc");
    f.close();

    // Same name in another case replaces the file instead of making a twin.
    EXPECT_EQ(TsrSistemaArchivos::BytesToFile("xyz", "NV", "TXT", base + "/TMP", true, n, d), ruta);
    // Still one file, under its first spelling. The extension was also passed without its dot this
    // time.
    EXPECT_EQ(QDir(base + "/tmp").entryList(QDir::Files).size(), 1);

    // Without the replace flag an existing file stays untouched.
    EXPECT_EQ(TsrSistemaArchivos::BytesToFile("new", "nv", ".txt", base + "/tmp", false, n, d), QString());
    // The refusal is reported through the error number as well as by the empty path.
    EXPECT_NE(n, 0);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "xyz");
    f.close();

    // No folder: the library's own folder under the program folder, created when missing;
    // a relative folder lies under it; no name: a fresh one each time.
    EXPECT_EQ(TsrSistemaArchivos::BytesToFile("1", "Prueba", ".txt"), base + "/tmp/Prueba.txt");
    // A relative folder is placed under tmp, not under the current directory.
    EXPECT_EQ(TsrSistemaArchivos::BytesToFile("1", "Prueba", ".txt", "01CLI"), base + "/tmp/01CLI/Prueba.txt");
    const QString a = TsrSistemaArchivos::BytesToFile("1", "", "");
    const QString b = TsrSistemaArchivos::BytesToFile("2", "", "");
    EXPECT_FALSE(a.isEmpty());
    // Two calls without a name must not share a file, or the second would overwrite the first.
    EXPECT_NE(a, b);
    EXPECT_TRUE(QFileInfo(b).isFile());

    // A folder that cannot be made gives no path.
    escribir(base + "/bloqueo", "x");
    // The parent is a file, so the folder cannot be created and nothing can be written.
    EXPECT_EQ(TsrSistemaArchivos::BytesToFile("1", "a", ".txt", base + "/bloqueo/sub", true, n, d), QString());
    EXPECT_NE(n, 0);
}

TEST_F(TsrSistemaArchivosTest, BorrarArchivoGrupoDeletesMatchingFiles)
{
    ASSERT_TRUE(QDir(base).mkpath("bk/sub"));
    // The names are chosen to catch loose matching: Prueba2.txt shares a prefix with Prueba, and
    // sinpunto and Prueba have no dot.
    for (const char* nombre : {"a.tmp", "B.TMP", "c.txt", "sinpunto", "Prueba.txt", "Prueba.ini", "Prueba", "Prueba2.txt"})
        escribir(base + "/bk/" + nombre, "x");

    // Lists the folder again at each call, so every check sees the state after the latest
    // deletion.
    const auto quedan = [&] { return QDir(base + "/bk").entryList(QDir::Files, QDir::Name); };

    EXPECT_TRUE(TsrSistemaArchivos::BorrarArchivoGrupo(base + "\\BK\\*.tmp"));
    EXPECT_EQ(quedan(), QStringList({"Prueba", "Prueba.ini", "Prueba.txt", "Prueba2.txt", "c.txt", "sinpunto"}));

    // The pattern also takes Prueba, which has no extension, as Windows wildcards do, but it must
    // leave Prueba2.txt.
    EXPECT_TRUE(TsrSistemaArchivos::BorrarArchivoGrupo(base + "/bk/prueba.*"));
    EXPECT_EQ(quedan(), QStringList({"Prueba2.txt", "c.txt", "sinpunto"}));

    EXPECT_TRUE(TsrSistemaArchivos::BorrarArchivoGrupo(base + "/bk/C.TXT"));
    EXPECT_EQ(quedan(), QStringList({"Prueba2.txt", "sinpunto"}));

    // "*.*" means every file, even sinpunto, which has no dot.
    EXPECT_TRUE(TsrSistemaArchivos::BorrarArchivoGrupo(base + "/bk/*.*"));
    EXPECT_TRUE(quedan().isEmpty());
    EXPECT_TRUE(QFileInfo(base + "/bk/sub").isDir());   // folders are not files

    // Nothing to delete counts as success, even when the folder itself is missing.
    EXPECT_TRUE(TsrSistemaArchivos::BorrarArchivoGrupo(base + "/no/existe/*.*"));
}

TEST_F(TsrSistemaArchivosTest, CopiarArchivoCopiesOneFile)
{
    ASSERT_TRUE(QDir(base).mkpath("Fotos"));
    ASSERT_TRUE(QDir(base).mkpath("FOTOSTMP"));
    escribir(base + "/Fotos/A01-1.jpg", "nuevo");
    escribir(base + "/FOTOSTMP/B02-1.jpg", "viejo");

    // The marker text tells a missing file from an empty one.
    const auto leer = [](const QString& ruta) {
        QFile f(ruta);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no existe>");
    };
    // A third argument of 0 refuses to replace an existing target; the same copy with 1 succeeds
    // below.
    EXPECT_FALSE(TsrSistemaArchivos::CopiarArchivo(base + "\\fotos\\A01-1.jpg", base + "\\FOTOSTMP\\B02-1.jpg", 0));
    EXPECT_EQ(leer(base + "/FOTOSTMP/B02-1.jpg"), "viejo");
    EXPECT_TRUE(TsrSistemaArchivos::CopiarArchivo(base + "\\fotos\\A01-1.jpg", base + "\\fotostmp\\b02-1.JPG", 1));
    EXPECT_EQ(leer(base + "/FOTOSTMP/B02-1.jpg"), "nuevo");
    // The target was named in another case, yet the existing file was replaced under its own name
    // and no second one appeared.
    EXPECT_EQ(QDir(base + "/FOTOSTMP").entryList(QDir::Files), QStringList{"B02-1.jpg"});

    // A target ending in a separator is a folder, so the copy keeps the name of its source.
    EXPECT_TRUE(TsrSistemaArchivos::CopiarArchivo(base + "/Fotos/A01-1.jpg", base + "/FOTOSTMP\\"));
    EXPECT_EQ(leer(base + "/FOTOSTMP/A01-1.jpg"), "nuevo");
    EXPECT_FALSE(TsrSistemaArchivos::CopiarArchivo(base + "/Fotos/no.jpg", base + "/FOTOSTMP/no.jpg"));
    // A failed copy must not leave an empty target behind.
    EXPECT_FALSE(QFile::exists(base + "/FOTOSTMP/no.jpg"));
}
