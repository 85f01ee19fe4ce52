#include "CargaDePrueba.h"
#include "ScriptedAnswers.h"
#include "mRegistrarLibrerias.h"

using namespace telvar;
using telvar::mRegistrarLibrerias::RegistrarLibreria;
using telvar::test::answers;
using telvar::test::escribirArchivo;
using telvar::test::fixture;

namespace {

const QString kTitulo = QStringLiteral("DLL/OCX Register");

TEST(RegistrarLibreria, EachFailureIsFalseWithItsMessage) {
    QTemporaryDir dir;
    const QString texto = dir.path() + QStringLiteral("/texto.so");
    escribirArchivo(texto, "no soy una libreria\n");
    struct Caso {
        QString archivo;
        int modo;
        QString mensaje;  // empty: registered
    } casos[] = {
        {fixture("ok"), 0, {}},
        {fixture("ok"), 1, {}},
        {QString(), 0, QStringLiteral("El Archivo  no existe")},
        {dir.path() + QStringLiteral("/falta.so"), 0, QStringLiteral("El Archivo ") + dir.path() + QStringLiteral("/falta.so no existe")},
        {texto, 0, QStringLiteral("An error occured while loading the file ") + texto},
        {fixture("ok"), 2, QStringLiteral("Ocurrio un error cargando el Archivo ") + fixture("ok")},
        {fixture("sin_entrada"), 0,
         QStringLiteral("An error occured while locating the entery point for the file : \n") + fixture("sin_entrada")},
        // An entry point that answers a failure code has not registered anything.
        {fixture("fallo"), 0,
         QStringLiteral("An error occured while attempting to register/unregister the file : \n") + fixture("fallo")},
    };
    for (const Caso& c : casos) {
        if (!c.mensaje.isEmpty()) answers().answerMessage(vbOK).title(kTitulo).text(c.mensaje);
        EXPECT_EQ(RegistrarLibreria(c.archivo, c.modo, true, 5000), c.mensaje.isEmpty()) << c.mensaje.toStdString();
        EXPECT_ALL_ANSWERED();
    }
    // Without messages nothing is asked.
    EXPECT_FALSE(RegistrarLibreria(dir.path() + QStringLiteral("/falta.so"), 0, false));
    EXPECT_FALSE(RegistrarLibreria(fixture("fallo"), 0, false));
}

TEST(RegistrarLibreria, ASlowEntryPointRunsOutTheWaitAndTheCallerGoesOn) {
    answers().answerMessage(vbOK).title(kTitulo).text(
        QStringLiteral("An error occured while attempting to register/unregister the file : \n") + fixture("lenta"));
    EXPECT_FALSE(RegistrarLibreria(fixture("lenta"), 0, true, 50));
    // The worker still runs inside its library, which stays loaded; the next call works.
    EXPECT_TRUE(RegistrarLibreria(fixture("ok"), 0, true, 5000));
}

}  // namespace

namespace {

// The project's own libraries, as built: each one's check passes here (same version as the
// platform library beside it; the data library finds the MariaDB driver).
TEST(RegistrarLibreria, TheProjectLibrariesRegisterAndUnregister) {
    for (const FilaInstalacion& f : FilaInstalacion::tabla()) {
        if (!f.registrar) continue;
        const QString ruta = QStringLiteral(TELVAR_FIXTURE_DIR "/") + f.archivo();
        EXPECT_TRUE(RegistrarLibreria(ruta, 0, false)) << ruta.toStdString();
        EXPECT_TRUE(RegistrarLibreria(ruta, 1, false)) << ruta.toStdString();
    }
}

}  // namespace
