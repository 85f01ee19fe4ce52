/*
 * Checks the file and folder routines on real files in a temporary folder: extracting a resource,
 * copying with a question before overwriting, and making, finding and deleting. The fixture lays
 * out a small payload before each test, with one resource that does not match its manifest.
 * Message boxes are answered by replies queued before the call that asks. Results come back
 * through reference parameters, so the tests preset or reset these where a stale value could pass
 * for a new one.
 */
#include "ArchivosCarpetas.h"
#include "CargaDePrueba.h"
#include "ScriptedAnswers.h"

#include <QFileInfo>

using namespace telvar;
using namespace telvar::ArchivosCarpetas;
using telvar::test::answers;
using telvar::test::CargaDePrueba;
using telvar::test::escribirArchivo;
using telvar::test::leerArchivo;

namespace {

class ArchivosCarpetasTest : public ::testing::Test {
protected:
    // The named resource is written with one extra byte while the manifest keeps the hash of the
    // original, which makes it the damaged one.
    void SetUp() override { carga_.instalar(QStringLiteral("BINARIOS/TSRAPP356")); }
    QString extraer(const QString& nombre, QString& carpeta, const QString& base = QStringLiteral("Prog"),
                    const QString& ext = QStringLiteral(".bin")) {
        // Clears the outcome of the call before, so the number and text checked afterwards come
        // from this one.
        numero_ = 0;
        texto_.clear();
        return ExtraerRecurso(nombre, QStringLiteral("binarios"), numero_, texto_, base, ext, carpeta);
    }
    CargaDePrueba carga_;
    int numero_ = 0;
    QString texto_;
};

TEST_F(ArchivosCarpetasTest, ExtraerRecursoWritesTheBytesWhereTheFolderSays) {
    const QByteArray programa = carga_.bytes(QStringLiteral("BINARIOS/EJECUTABLE"));

    // An empty folder is TEMP under the installer's folder, made when missing.
    QString carpeta;
    // The payload holds BINARIOS/EJECUTABLE, so asking for "binarios" and "ejecutable" also checks
    // that case does not matter.
    EXPECT_EQ(extraer(QStringLiteral("ejecutable"), carpeta), carga_.instalador() + QStringLiteral("/TEMP/Prog.bin"));
    EXPECT_EQ(carpeta, carga_.instalador() + QStringLiteral("/TEMP/"));
    EXPECT_EQ(leerArchivo(carpeta + QStringLiteral("Prog.bin")), programa);
    // The file must be executable although its extension is .bin.
    EXPECT_TRUE(QFileInfo(carpeta + QStringLiteral("Prog.bin")).isExecutable());

    // An existing folder without its "/" gets one, in the caller's own text; a longer file there
    // ends exactly as long as the resource.
    carpeta = carga_.scratch() + QStringLiteral("/destino");
    // The resource is a script of a few bytes, so anything left of these 4096 would show up in the
    // comparison.
    escribirArchivo(carpeta + QStringLiteral("/Prog.bin"), QByteArray(4096, 'z'));
    const QString escrito = extraer(QStringLiteral("EJECUTABLE"), carpeta);
    EXPECT_EQ(carpeta, carga_.scratch() + QStringLiteral("/destino/"));
    EXPECT_EQ(escrito, carpeta + QStringLiteral("Prog.bin"));
    EXPECT_EQ(leerArchivo(carpeta + QStringLiteral("Prog.bin")), programa);

    // A folder that cannot be made sends the file beside the installer.
    escribirArchivo(carga_.scratch() + QStringLiteral("/archivo"), "no es carpeta");
    // "archivo" is a plain file, so no folder can be made below it.
    carpeta = carga_.scratch() + QStringLiteral("/archivo/sub/");
    EXPECT_EQ(extraer(QStringLiteral("EJECUTABLE"), carpeta), carga_.instalador() + QStringLiteral("/Prog.bin"));
}

TEST_F(ArchivosCarpetasTest, ExtraerRecursoLeavesTheFormerTargetOnAMissingOrDamagedResource) {
    QString carpeta = carga_.scratch() + QStringLiteral("/destino/");
    escribirArchivo(carpeta + QStringLiteral("Prog.bin"), "anterior");
    // The first name is not in the payload at all; the second is there but fails its manifest
    // hash. Both must give an empty path, their own error number and a text.
    struct Caso {
        const char* recurso;
        int numero;
    } casos[] = {{"NOEXISTE", ErrArchivoNoEncontrado}, {"TSRAPP356", ErrRecursoDanado}};
    for (const Caso& c : casos) {
        EXPECT_TRUE(extraer(QString::fromUtf8(c.recurso), carpeta).isEmpty()) << c.recurso;
        EXPECT_EQ(numero_, c.numero) << c.recurso;
        EXPECT_FALSE(texto_.isEmpty()) << c.recurso;
        EXPECT_EQ(leerArchivo(carpeta + QStringLiteral("Prog.bin")), QByteArray("anterior")) << c.recurso;
        // Hidden files are listed too, since a temporary file could be one.
        EXPECT_EQ(QDir(carpeta).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Prog.bin")})
            << "no temporary file stays behind";
    }
}

TEST_F(ArchivosCarpetasTest, CopiarConConfirmacionAnswersItsCodes) {
    const QString origen = carga_.scratch() + QStringLiteral("/TelvarSQL");
    const QString destino = carga_.scratch() + QStringLiteral("/TelvarSQL_OLD");
    escribirArchivo(origen, "nuevo");

    // 9 is none of the codes expected here (0 declined, 1 new file, 2 overwritten), so the first
    // check proves that the routine set it.
    quint8 resultado = 9;
    CopiarConConfirmacion(origen, destino, resultado);  // a new target: no question
    EXPECT_EQ(resultado, 1);
    EXPECT_EQ(leerArchivo(destino), QByteArray("nuevo"));

    escribirArchivo(destino, "viejo");
    answers().answerMessage(vbNo).title(QStringLiteral("¿Reemplazar archivo existente?"))
        .text(QStringLiteral("El archivo ") + destino + QStringLiteral(" ya existe\n¿Desea sobreescribirlo?"));
    CopiarConConfirmacion(origen, destino, resultado);
    EXPECT_EQ(resultado, 0);
    EXPECT_EQ(leerArchivo(destino), QByteArray("viejo"));

    answers().answerMessage(vbYes).title(QStringLiteral("¿Reemplazar archivo existente?"));
    CopiarConConfirmacion(origen, destino, resultado);
    EXPECT_EQ(resultado, 2);
    EXPECT_EQ(leerArchivo(destino), QByteArray("nuevo"));

    // The same idea the other way round: 7 has to survive both failures below, because a copy that
    // could not be tried or finished sets no code.
    resultado = 7;
    answers().answerMessage(vbOK).text(QStringLiteral("El archivo: /no/hay no existe"));
    CopiarConConfirmacion(QStringLiteral("/no/hay"), destino, resultado);
    EXPECT_EQ(resultado, 7);

    // A target that cannot be written: the disk error is said, the code kept.
    answers().answerMessage(vbOK).title(QStringLiteral("Error en disco")).textContains(QStringLiteral("Ocurrio el error 75: "));
    // The target's parent folder does not exist, so the write fails without a question about
    // replacing.
    CopiarConConfirmacion(origen, carga_.scratch() + QStringLiteral("/no/hay/copia"), resultado);
    EXPECT_EQ(resultado, 7);
}

TEST_F(ArchivosCarpetasTest, FolderAndFileRoutines) {
    const QString base = carga_.scratch() + QStringLiteral("/r");
    int n = 0;
    QString t;
    EXPECT_FALSE(CrearDirectorios(QString(), n, t));
    // The doubled "/" must not matter: the folder is found below as /a/b/c.
    EXPECT_TRUE(CrearDirectorios(base + QStringLiteral("/a//b/c"), n, t));
    QString carpeta = base + QStringLiteral("/a/b/c");
    EXPECT_TRUE(ExisteDirectorio(carpeta));
    // A folder that exists gets its closing "/" in the caller's own text.
    EXPECT_EQ(carpeta, base + QStringLiteral("/a/b/c/"));
    QString falta = base + QStringLiteral("/x");
    EXPECT_FALSE(ExisteDirectorio(falta));
    escribirArchivo(base + QStringLiteral("/bloquea"), "x");
    // A file stands where a folder on the path would have to be.
    EXPECT_FALSE(CrearDirectorios(base + QStringLiteral("/bloquea/d"), n, t));
    EXPECT_EQ(n, ErrAccesoRuta);

    // The kind is compared without regard to case, and one that is neither file nor folder answers
    // false.
    EXPECT_TRUE(ExisteEnDisco(base + QStringLiteral("/bloquea"), QStringLiteral("file")));
    EXPECT_FALSE(ExisteEnDisco(base + QStringLiteral("/bloquea"), QStringLiteral("FOLDER")));
    EXPECT_TRUE(ExisteEnDisco(base, QStringLiteral("Folder")));
    EXPECT_FALSE(ExisteEnDisco(base, QStringLiteral("FILE")));
    EXPECT_FALSE(ExisteEnDisco(base, QStringLiteral("OTRO")));

    for (const char* f : {"/Prog.so", "/Prog.TXT", "/Prog_OLD", "/otro.so"}) escribirArchivo(base + QString::fromUtf8(f), "x");
    EXPECT_FALSE(BorrarArchivos(QStringLiteral("   "), n, t));
    // Reset so that the error number checked next can only come from the call that finds no match.
    n = 0;
    EXPECT_FALSE(BorrarArchivos(base + QStringLiteral("/nada.*"), n, t));
    EXPECT_EQ(n, ErrArchivoNoEncontrado);
    // The lower-case pattern takes Prog.so and Prog.TXT. Prog_OLD stays because it has no dot
    // after "Prog".
    EXPECT_TRUE(BorrarArchivos(base + QStringLiteral("/prog.*"), n, t));
    QStringList quedan = QDir(base).entryList(QDir::Files);
    // The sort goes by character code, which puts the capital P before the lower-case names.
    quedan.sort();
    EXPECT_EQ(quedan, (QStringList{QStringLiteral("Prog_OLD"), QStringLiteral("bloquea"), QStringLiteral("otro.so")}));
}

}  // namespace
