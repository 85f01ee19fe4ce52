/*
 * Drives the installer window through its click methods and checks the lines in its message band,
 * the files it writes and the program it starts. Each test opens the window with abrir, which lays
 * the payload out, stores a program folder if one is given and calls Load. Settings, payload,
 * installer folder and program folder are temporary, and dialogs are answered by replies queued
 * before the click. Libraries in the payload are small fixtures whose registration succeeds or
 * fails as a case needs. Band lines are compared by position, so their order is part of what is
 * tested.
 */
#include "CargaDePrueba.h"
#include "IniFile.h"
#include "Main.h"
#include "ScriptedAnswers.h"
#include "UserSettings.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QTextBrowser>

using namespace telvar;
using telvar::test::answers;
using telvar::test::CargaDePrueba;
using telvar::test::escribirArchivo;
using telvar::test::fixture;
using telvar::test::leerArchivo;

namespace {

// Spelled exactly as the window writes it, since whole lines are compared; a change there has to
// be made here too.
const QString kFallo = QStringLiteral("Fallo la Actualziacion");

class MainTest : public ::testing::Test {
protected:
    // Keeps the stored folder in a temporary place, so a run neither reads nor changes the
    // settings of the user's own installation.
    void SetUp() override { UserSettings::setStoreFolder(ajustes_.path()); }
    void TearDown() override { UserSettings::setStoreFolder(QString()); }

    // The window loaded with the stored "Ruta" (none when null).
    std::unique_ptr<Main> abrir(const QString& ruta = QString(), const QString& danado = QString()) {
        // Laid out again on each call, so contents replaced with poner since the last one take
        // effect.
        carga_.instalar(danado);
        // Null means that nothing is stored now; a value stored earlier in the same test stays.
        // Blank text is stored as it is, which is a case of its own.
        if (!ruta.isNull()) UserSettings::saveSetting(QStringLiteral("TelvarSQL"), QStringLiteral("Opciones"), QStringLiteral("Ruta"), ruta);
        auto w = std::make_unique<Main>();
        w->setEsperaRegistro(5000);
        w->Load();
        return w;
    }
    QString programa() const { return carga_.scratch() + QStringLiteral("/programa"); }
    // Every file written into the program folder, against the payload's bytes.
    void esperarEscritos(int filas) {
        // `filas` counts rows from the top of the table: with 5, rows 0 to 4 must hold the
        // payload's bytes and the files from row 5 on must not exist.
        const QList<FilaInstalacion>& tabla = FilaInstalacion::tabla();
        for (int i = 0; i < tabla.size(); ++i) {
            const QString ruta = programa() + u'/' + tabla[i].archivo();
            if (i < filas)
                EXPECT_EQ(leerArchivo(ruta), carga_.bytes(tabla[i].tipo + u'/' + tabla[i].nombre)) << ruta.toStdString();
            else
                EXPECT_FALSE(QFileInfo::exists(ruta)) << ruta.toStdString();
        }
    }

    QTemporaryDir ajustes_;
    CargaDePrueba carga_;
};

TEST_F(MainTest, WindowCaptionsAndPlaces) {
    auto w = abrir(QString());
    w->resize(800, 600);
    w->show();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("TelvarSQL Updater"));
    const auto* marco = w->findChild<QGroupBox*>(QStringLiteral("marco"));
    ASSERT_TRUE(marco);
    // With a margin of 8 on both sides, a window 800 wide leaves the frame 784.
    EXPECT_EQ(marco->geometry(), QRect(8, 8, 800 - 16, 401));
    const auto* banda = w->findChild<QListWidget*>(QStringLiteral("LblRes"));
    // The band starts 8 below the frame, at 417, and takes the rest down to the lower margin: 600
    // - 8 - 417 = 175.
    EXPECT_EQ(banda->geometry(), QRect(8, 8 + 401 + 8, 800 - 16, 600 - 8 - (8 + 401 + 8)));
    // The notes take the frame's 784 less their left edge of 360 and 13 on the right, which is
    // 411.
    EXPECT_EQ(w->findChild<QTextBrowser*>(QStringLiteral("rtbNotas"))->geometry(), QRect(360, 24, 800 - 16 - 360 - 13, 361));
    struct {
        const char* boton;
        QRect donde;
    } botones[] = {{"CmdExaminar", {16, 48, 44, 44}}, {"cmdRegistrar", {16, 136, 44, 44}}, {"cmdEjecutar", {16, 224, 44, 44}}};
    for (const auto& b : botones) EXPECT_EQ(marco->findChild<QWidget*>(QString::fromUtf8(b.boton))->geometry(), b.donde) << b.boton;
    struct {
        const char* etiqueta;
        const char* texto;
        QPoint donde;
    } etiquetas[] = {{"Label1_0", "Examinar...", {8, 16}}, {"Label1_2", "Registrar Componentes", {8, 104}},
                     {"Label1_3", "Ingresar al Sistema", {8, 192}}};
    for (const auto& e : etiquetas) {
        const auto* l = w->findChild<QLabel*>(QString::fromUtf8(e.etiqueta));
        ASSERT_TRUE(l) << e.etiqueta;
        EXPECT_EQ(l->text(), QString::fromUtf8(e.texto));
        EXPECT_EQ(l->pos(), e.donde);
        // A position is relative to the parent widget, so the places above only mean something if
        // the parent is right.
        EXPECT_EQ(l->parentWidget()->objectName(), QStringLiteral("picIcon2"));
    }
    // The payload's notes are HTML; finding the heading as plain text shows that they were loaded
    // into the browser.
    EXPECT_TRUE(w->findChild<QTextBrowser*>(QStringLiteral("rtbNotas"))->toPlainText().contains(QStringLiteral("Version de prueba")));
}

// With nothing stored, the installer's folder is taken as a normal path. A blank value or a folder
// that no longer exists also leads there, but the line says that there was no previous path.
// Blanks around a good path are trimmed.
TEST_F(MainTest, LoadTakesTheStoredFolderOrTheInstallersOwn) {
    QDir().mkpath(programa());
    struct Caso {
        QString ruta;  // null: none stored
        QString linea;
    } casos[] = {
        {QString(), QStringLiteral("Ruta de TelvarSQL: ") + carga_.instalador()},
        {QStringLiteral("   "), QStringLiteral("No hay ruta previa: ") + carga_.instalador()},
        {programa() + QStringLiteral("/borrada"), QStringLiteral("No hay ruta previa: ") + carga_.instalador()},
        {QStringLiteral(" ") + programa() + QStringLiteral(" "), QStringLiteral("Ruta de TelvarSQL: ") + programa()},
    };
    for (const Caso& c : casos) {
        // The case without a stored folder would otherwise find one left by an earlier case or run
        // of the loop.
        UserSettings::deleteSetting(QStringLiteral("TelvarSQL"));
        auto w = abrir(c.ruta);
        EXPECT_EQ(w->banda(), QStringList{c.linea}) << c.ruta.toStdString();
    }
}

TEST_F(MainTest, BrowseSetsTheFolderAndWritesConfigIni) {
    auto w = abrir(programa());
    const QString ini = carga_.instalador() + QStringLiteral("/Config.ini");

    answers().cancel(Question::Kind::SaveFile);
    w->CmdExaminar_Click();
    // Cancelling leaves only the line that Load wrote.
    EXPECT_EQ(w->banda().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(ini));

    // The folder need not exist: the program folder is the text of the answer up to its last "/".
    answers().answerSaveFile(QStringLiteral("/opt/otra/TelvarSQL"));
    w->CmdExaminar_Click();
    EXPECT_EQ(w->RutaPrograma(), QStringLiteral("/opt/otra/"));
    EXPECT_EQ(w->banda().last(), QStringLiteral("Ruta del Sistema: /opt/otra/TelvarSQL"));
    // The folder is stored with its closing "/", in the Config.ini beside the installer and not in
    // the chosen folder.
    EXPECT_EQ(IniFile(ini).readString(QStringLiteral("Sistema"), QStringLiteral("RutaPrg"), QString()), QStringLiteral("/opt/otra/"));

    // A name without a folder: no folder, nothing written, and the install run stops at once.
    QFile::remove(ini);
    answers().answerSaveFile(QStringLiteral("TelvarSQL"));
    w->CmdExaminar_Click();
    EXPECT_EQ(w->RutaPrograma(), QString());
    EXPECT_EQ(w->banda().last(), QStringLiteral("Ruta del Sistema: TelvarSQL"));
    EXPECT_FALSE(QFileInfo::exists(ini));
    // Counted before the click, because the run has to stop without even an error line.
    const int lineas = w->banda().size();
    w->cmdRegistrar_Click();
    EXPECT_EQ(w->banda().size(), lineas);
}

TEST_F(MainTest, InstallRunWritesEveryRowByteForByteAndBacksUpTheFormerProgram) {
    escribirArchivo(programa() + QStringLiteral("/TelvarSQL"), "programa anterior");
    auto w = abrir(programa());  // stored without its trailing "/", as the program stores it
    // No reply is queued here, as a first backup has no older one to overwrite.
    w->cmdRegistrar_Click();  // no backup yet: made without a question
    EXPECT_EQ(leerArchivo(programa() + QStringLiteral("/TelvarSQL_OLD")), QByteArray("programa anterior"));
    esperarEscritos(FilaInstalacion::tabla().size());
    const QStringList banda = w->banda();
    // One line from Load, one for the program, seven for the registered libraries and one for the
    // tips file. Row n of the table, counted from 0, is therefore at banda[n + 1].
    ASSERT_EQ(banda.size(), 1 + 1 + 7 + 1) << banda.join(u'|').toStdString();
    EXPECT_EQ(banda[1], QStringLiteral("Actualizó: ") + programa() + QStringLiteral("/TelvarSQL"));
    EXPECT_EQ(banda[2], QStringLiteral("libtelvar_platform.so se Registro Correctamente"));
    // This row's line ends in dots, unlike the others checked here.
    EXPECT_EQ(banda[6], QStringLiteral("libtelvar_reportctl.so se Registro Correctamente..."));
    EXPECT_EQ(banda[8], QStringLiteral("libTsrApp356.so se Registro Correctamente"));
    EXPECT_EQ(banda[9], QStringLiteral("TIPOFDAY.TXT se Instaló Correctamente"));
    EXPECT_TRUE(QFileInfo(programa() + QStringLiteral("/TelvarSQL")).isExecutable());

    // Again, now with a backup: declining keeps everything as it is.
    escribirArchivo(programa() + QStringLiteral("/TelvarSQL"), "otro");
    answers().answerMessage(vbNo).title(QStringLiteral("¿Reemplazar archivo existente?"));
    w->cmdRegistrar_Click();
    EXPECT_EQ(w->banda().last(), QStringLiteral("Actualziacion Cancelada..."));
    // One more line than before: the refusal ends the run before any row is written.
    EXPECT_EQ(w->banda().size(), banda.size() + 1);
    EXPECT_EQ(leerArchivo(programa() + QStringLiteral("/TelvarSQL")), QByteArray("otro"));
    EXPECT_EQ(leerArchivo(programa() + QStringLiteral("/TelvarSQL_OLD")), QByteArray("programa anterior"));
}

// `escritas` includes the row whose registration fails, because its file is written before it is
// registered. A damaged row is not included, as its file never arrives. So the fifth row failing
// to register gives 5, and the seventh being damaged gives 6.
TEST_F(MainTest, AFailedRowStopsTheRunAndLeavesLaterRowsUnwritten) {
    struct Caso {
        const char* recurso;
        const char* nombre;
        QString danado;
        int escritas;
        QString linea;
        QString fallo;
    } casos[] = {
        // Registration fails in a middle row: the rows before stay written and registered.
        {"WORKBOOK", "fallo", QString(), 5,
         QStringLiteral("Error Registrando... libtelvar_workbook.so, Asegurese que el archivo no este en uso"), kFallo},
        // A damaged payload file never takes its place.
        {"WORKBOOK", "ok", QStringLiteral("BINARIOS/TSRADODB356"), 6,
         QStringLiteral("El archivo libTsrAdoDB356.so del instalador está dañado"), kFallo},
        // The fourth row's failure ends with its own wording.
        {"BASIC", "fallo", QString(), 4,
         QStringLiteral("Error Registrando... libtelvar_basic.so, Asegurese que el archivo no este en uso"),
         QStringLiteral("Fallo la Actualziación")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.recurso);
        // Files of the case before would otherwise pass for rows written in this one.
        QDir(programa()).removeRecursively();
        QDir().mkpath(programa());
        // carga_ is shared by the cases, so a replaced library stays replaced. The second case
        // puts the good WORKBOOK back, without which the second and third would stop at that row.
        carga_.poner(QStringLiteral("BINARIOS/TELVAR_") + QString::fromLatin1(c.recurso), leerArchivo(fixture(c.nombre)));
        auto w = abrir(programa(), c.danado);
        w->cmdRegistrar_Click();
        esperarEscritos(c.escritas);
        const QStringList banda = w->banda();
        // Guards the slice below, which takes the last two lines: the reason, then the closing
        // line.
        ASSERT_GE(banda.size(), 2);
        EXPECT_EQ(banda.mid(banda.size() - 2), (QStringList{c.linea, c.fallo})) << banda.join(u'|').toStdString();
    }
}

TEST_F(MainTest, AFailedWriteOfTheProgramStopsTheRun) {
    // The folder occupies the program's own name, so the very first row cannot be written.
    QDir().mkpath(programa() + QStringLiteral("/TelvarSQL"));  // a folder where the program goes
    auto w = abrir(programa());
    w->cmdRegistrar_Click();
    const QStringList banda = w->banda();
    // The line from Load, the reason and the closing line; no later row adds one.
    ASSERT_EQ(banda.size(), 3) << banda.join(u'|').toStdString();
    EXPECT_TRUE(banda[1].startsWith(QStringLiteral("No se pudo escribir ") + programa() + QStringLiteral("/TelvarSQL: ")));
    EXPECT_EQ(banda[2], kFallo);
    EXPECT_FALSE(QFileInfo::exists(programa() + QStringLiteral("/libtelvar_platform.so")));
}

TEST_F(MainTest, StartRunsTheProgramFromTheInstallersFolder) {
    QDir().mkpath(programa());
    auto w = abrir(programa());
    // Nothing has been installed yet, so the program file is missing.
    w->cmdEjecutar_Click();
    EXPECT_EQ(w->banda().last(), QStringLiteral("No se ha encontrado el Archivo TelvarSQL"));

    // Writes the payload's script as the program, which the next click then starts.
    w->cmdRegistrar_Click();
    w->cmdEjecutar_Click();
    EXPECT_EQ(w->banda().last(),
              QStringLiteral("El programa se inicio correctamente desde :\n") + programa() + QStringLiteral("/TelvarSQL"));
    // The script makes "arrancado" in its working folder, so finding it here proves that the
    // program ran in the installer's folder and not its own. It runs as a separate process, hence
    // the wait of up to 10 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(carga_.instalador() + QStringLiteral("/arrancado")); }, 10000));

    // A program that cannot start.
    QFile::setPermissions(programa() + QStringLiteral("/TelvarSQL"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The file is still there but has lost its execute permission, so the message differs from the
    // one for a missing program.
    w->cmdEjecutar_Click();
    EXPECT_EQ(w->banda().last(), QStringLiteral("Ocurrio un error al Ejecutar el programa"));
}

}  // namespace
