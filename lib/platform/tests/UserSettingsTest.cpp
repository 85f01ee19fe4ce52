#include "UserSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cstdio>

using telvar::UserSettings;

namespace {

class UserSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = UserSettings::storeFolder();
        UserSettings::setStoreFolder(dir_.path());
    }
    void TearDown() override { UserSettings::setStoreFolder(previous_ == dir_.path() ? QString() : previous_); }
    // The counter's resume record of one key, written and on disk; read back.
    static void GuardarRegistro(const QString& clave, const QString& v) {
        UserSettings::saveRecordLater("TelvarSQL", "FrmDocEnt", clave, v);
        UserSettings::waitForWrites();
    }
    static QString Registro(const QString& clave) { return UserSettings::getRecord("TelvarSQL", "FrmDocEnt", clave, "nada"); }
    QTemporaryDir dir_;
    QString previous_;
};

TEST_F(UserSettingsTest, SaveGetDeleteInAnyLetterCase) {
    EXPECT_EQ(UserSettings::getSetting("TelvarSQL", "COM", "Puerto", "COM1"), QStringLiteral("COM1"));
    UserSettings::saveSetting("TelvarSQL", "COM", "Puerto", "COM3");
    UserSettings::saveSetting("TelvarSQL", "COM", "Baudios", "9600");
    UserSettings::saveSetting("TelvarSQL", "Opciones", "Mostrar sugerencias al iniciar", "0");
    UserSettings::saveSetting("TelvarSQL", "com", "PUERTO", "COM4");  // same key, other case

    EXPECT_EQ(UserSettings::getSetting("TelvarSQL", "Com", "puerto"), QStringLiteral("COM4"));
    EXPECT_EQ(UserSettings::getSetting("TelvarSQL", "opciones", "mostrar SUGERENCIAS al iniciar"), QStringLiteral("0"));
    EXPECT_EQ(UserSettings::getSetting("TelvarSQL3.5.5", "COM", "Puerto", "x"), QStringLiteral("x"));  // other application

    const auto all = UserSettings::getAllSettings("TelvarSQL", "COM");
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0], std::make_pair(QStringLiteral("Baudios"), QStringLiteral("9600")));
    EXPECT_EQ(all[1], std::make_pair(QStringLiteral("Puerto"), QStringLiteral("COM4")));
    EXPECT_TRUE(UserSettings::getAllSettings("TelvarSQL", "Nada").isEmpty());

    UserSettings::deleteSetting("TelvarSQL", "COM", "PUERTO");
    EXPECT_EQ(UserSettings::getSetting("TelvarSQL", "COM", "Puerto", "d"), QStringLiteral("d"));
    EXPECT_EQ(UserSettings::getSetting("TelvarSQL", "COM", "Baudios"), QStringLiteral("9600"));
    UserSettings::deleteSetting("TelvarSQL", "opciones");
    EXPECT_TRUE(UserSettings::getAllSettings("TelvarSQL", "Opciones").isEmpty());
    UserSettings::deleteSetting("TelvarSQL");
    EXPECT_TRUE(UserSettings::getAllSettings("TelvarSQL", "COM").isEmpty());
}

TEST_F(UserSettingsTest, ValuesComeBackAsTextUnchanged) {
    const QString values[] = {QStringLiteral("a, b"), QStringLiteral("Año ¬ €"), QStringLiteral("true"),
                              QStringLiteral("@Invalid()"), QStringLiteral(" blancos "), QString()};
    int i = 0;
    for (const QString& v : values) {
        const QString key = QStringLiteral("K%1").arg(i++);
        UserSettings::saveSetting("TelvarSQL", "Prueba", key, v);
        EXPECT_EQ(UserSettings::getSetting("TelvarSQL", "Prueba", key, "absent"), v) << v.toStdString();
    }
}

// A write left to its thread: in the order given, read back by the next call, in the folder it
// was given even when the folder changes right after, and on disk once waited for.
TEST_F(UserSettingsTest, AWriteLeftToItsThreadIsReadBackAndLandsInItsFolder) {
    UserSettings::saveSettingLater("TelvarSQL", "FrmDocEnt", "clave", "primero");
    UserSettings::saveSettingLater("TelvarSQL", "FrmDocEnt", "clave", "segundo");
    EXPECT_EQ(UserSettings::getSetting("TelvarSQL", "FrmDocEnt", "clave"), QStringLiteral("segundo"));

    QTemporaryDir otra;
    UserSettings::saveSettingLater("TelvarSQL", "FrmDocEnt", "clave", "tercero");
    UserSettings::setStoreFolder(otra.path());
    EXPECT_EQ(UserSettings::getSetting("TelvarSQL", "FrmDocEnt", "clave", "ninguno"), QStringLiteral("ninguno"));
    UserSettings::setStoreFolder(dir_.path());
    UserSettings::saveSettingLater("TelvarSQL", "FrmDocEnt", "otra", "cuarto");
    UserSettings::waitForWrites();
    // What a program started after a crash reads from the file.
    QSettings archivo(QDir(dir_.path()).filePath("TelvarSQL.ini"), QSettings::IniFormat);
    EXPECT_EQ(archivo.value("FrmDocEnt/clave").toString(), QStringLiteral("tercero"));
    EXPECT_EQ(archivo.value("FrmDocEnt/otra").toString(), QStringLiteral("cuarto"));
}

// The writer keeps its file open between writes: what another program wrote meanwhile is kept,
// a value the file no longer holds is written again, and a folder removed is made again.
TEST_F(UserSettingsTest, AWriterKeptOpenStillWritesWhatTheDiskLacks) {
    const QString ruta = QDir(dir_.path()).filePath("TelvarSQL.ini");
    const auto texto = [&] {
        QFile f(ruta);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    UserSettings::saveSettingLater("TelvarSQL", "FrmDocEnt", "clave", "a");
    UserSettings::waitForWrites();
    EXPECT_TRUE(texto().contains("clave=a")) << texto().toStdString();

    {  // another program
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[FrmDocEnt]\nclave=b\najena=c\n");
    }
    UserSettings::saveSettingLater("TelvarSQL", "FrmDocEnt", "clave", "a");
    UserSettings::waitForWrites();
    EXPECT_TRUE(texto().contains("clave=a")) << texto().toStdString();
    EXPECT_TRUE(texto().contains("ajena=c")) << texto().toStdString();

    ASSERT_TRUE(QDir(dir_.path()).removeRecursively());
    UserSettings::saveSettingLater("TelvarSQL", "FrmDocEnt", "otra", "d");
    UserSettings::waitForWrites();
    EXPECT_TRUE(texto().contains("otra=d")) << texto().toStdString();
}

// A record: the setting of its name until first written, then its own file, the last value of
// a burst, in any letter case, kept with text and names the settings' file would escape, and
// in a folder made again when removed. The application's settings are left as they were.
TEST_F(UserSettingsTest, ARecordIsItsOwnFileReplacedWhole) {
    const QString clave = QStringLiteral("127.0.0.1:telvar_2026:ana");
    const QString texto = QStringLiteral("[GENERAL]\r\nTIPODOC = CT\r\n IDDOC = 12; ñ\r\n[FINSECCION]");
    UserSettings::saveSetting("TelvarSQL", "VENTA EN LINEA", clave, "anterior");
    EXPECT_EQ(UserSettings::getRecord("TelvarSQL", "Venta en linea", clave), QStringLiteral("anterior"));
    EXPECT_EQ(UserSettings::getRecord("TelvarSQL", "FrmDocEnt", clave, "nada"), QStringLiteral("nada"));

    for (const char* v : {"1", "2", "3"}) UserSettings::saveRecordLater("TelvarSQL", "VENTA EN LINEA", clave, v);
    UserSettings::saveRecordLater("TelvarSQL", "venta en linea", clave.toUpper(), texto);
    UserSettings::saveRecordLater("TelvarSQL", "FrmDocEnt", clave, "otro");
    EXPECT_EQ(UserSettings::getRecord("TelvarSQL", "Venta En Linea", clave), texto);
    EXPECT_EQ(UserSettings::getRecord("TelvarSQL", "FrmDocEnt", clave), QStringLiteral("otro"));
    EXPECT_EQ(UserSettings::getSetting("TelvarSQL", "VENTA EN LINEA", clave), QStringLiteral("anterior"));
    EXPECT_EQ(QDir(dir_.path()).entryList({"*.tmp", "*.lock"}, QDir::Files | QDir::Hidden), QStringList());

    // A server's long name and a login's: a key past what a file's name holds.
    const QString larga = QString(300, u'x') + u':' + clave;
    UserSettings::saveRecordLater("TelvarSQL", "FrmDocEnt", larga, "largo");
    EXPECT_EQ(UserSettings::getRecord("TelvarSQL", "FrmDocEnt", larga), QStringLiteral("largo"));
    EXPECT_EQ(UserSettings::getRecord("TelvarSQL", "FrmDocEnt", clave), QStringLiteral("otro"));

    ASSERT_TRUE(QDir(dir_.path()).removeRecursively());
    UserSettings::saveRecordLater("TelvarSQL", "FrmDocEnt", clave, "de nuevo");
    EXPECT_EQ(UserSettings::getRecord("TelvarSQL", "FrmDocEnt", clave), QStringLiteral("de nuevo"));
}

// The record's one file, once written.
QString archivoDelRegistro(const QString& carpeta) {
    const QStringList r = QDir(carpeta).entryList({"*.reg"}, QDir::Files);
    return r.size() == 1 ? QDir(carpeta).filePath(r[0]) : QString();
}

QByteArray leer(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void escribir(const QString& ruta, const QByteArray& bytes) {
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// A record kept in place: the plain text earlier versions wrote is read and replaced; a write
// broken off anywhere in its slot leaves the value before, and the next write takes that slot,
// never the one holding the value before; a text past a slot still goes whole.
TEST_F(UserSettingsTest, ARecordWrittenInPlaceLeavesTheValueBeforeWhenAWriteBreaksOff) {
    const QString clave = QStringLiteral("127.0.0.1:telvar_2026:ana");
    const auto guardar = [&](const QString& v) { GuardarRegistro(clave, v); };
    const auto registro = [&] { return Registro(clave); };
    guardar("uno");
    const QString ruta = archivoDelRegistro(dir_.path());
    ASSERT_FALSE(ruta.isEmpty());

    const QString anterior = QStringLiteral("[GENERAL]\r\nTIPODOC = CT\r\nMODO = EDICION \r\n IDDOC = 0000000012\r\n[FINSECCION]");
    escribir(ruta, anterior.toUtf8());  // as earlier versions left it
    EXPECT_EQ(registro(), anterior);
    guardar("dos");
    EXPECT_EQ(registro(), QStringLiteral("dos"));
    guardar("tres");
    const QByteArray antes = leer(ruta);
    const QString cuatro = QStringLiteral("cuatro ñ ") + QString(600, u'4');
    guardar(cuatro);
    const QByteArray despues = leer(ruta);
    ASSERT_EQ(antes.size(), despues.size());
    // Where the write of "cuatro" stopped: its first bytes on disk, the rest as before.
    qsizetype nuevo = 0;
    while (nuevo < antes.size() && antes[nuevo] == despues[nuevo]) ++nuevo;
    ASSERT_LT(nuevo, 32);  // it went to the slot of "dos", from its header on
    for (const qsizetype corte : {nuevo + 1, qsizetype(16), qsizetype(31), qsizetype(40), qsizetype(512), qsizetype(600)}) {
        escribir(ruta, despues.left(corte) + antes.mid(corte));
        EXPECT_EQ(registro(), QStringLiteral("tres")) << corte;
    }
    QByteArray estropeado = despues;
    estropeado[300] = char(estropeado[300] ^ 1);  // a bit of its text changed
    escribir(ruta, estropeado);
    EXPECT_EQ(registro(), QStringLiteral("tres"));
    escribir(ruta, despues);
    EXPECT_EQ(registro(), cuatro);

    // Broken off again: the next write goes where it broke off, "tres" kept in the other slot.
    escribir(ruta, despues.left(100) + antes.mid(100));
    guardar("cinco");
    EXPECT_EQ(registro(), QStringLiteral("cinco"));
    QByteArray sinCinco = leer(ruta);
    ASSERT_EQ(sinCinco.size(), antes.size());
    for (int k = 0; k < 40; ++k) sinCinco[k] = 0;  // where "cinco" went, as "cuatro" before
    escribir(ruta, sinCinco);
    EXPECT_EQ(registro(), QStringLiteral("tres"));

    const QString larga(5000, u'L');
    guardar(larga);
    EXPECT_EQ(registro(), larga);
    EXPECT_EQ(leer(ruta), larga.toUtf8());
    guardar("seis");
    EXPECT_EQ(registro(), QStringLiteral("seis"));
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(ruta).fileName()});
}

// Another program of the same user reads what this one wrote and writes the record too, also
// replacing the file: the value written last is the one read, by either.
TEST_F(UserSettingsTest, ARecordIsSharedWithAnotherProgramOfTheUser) {
    const QString clave = QStringLiteral("127.0.0.1:telvar_2026:ana");
    const auto guardar = [&](const QString& v) { GuardarRegistro(clave, v); };
    const auto registro = [&] { return Registro(clave); };
    const auto otro = [&](const QStringList& valores) {
        QProcess hijo;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TELVAR_REGISTRO_HIJO", (QStringList{dir_.path(), clave} + valores).join(u'\n'));
        hijo.setProcessEnvironment(env);
        hijo.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=RegistroDeOtroPrograma.*"});
        EXPECT_TRUE(hijo.waitForFinished(60000));
        EXPECT_EQ(hijo.exitCode(), 0) << hijo.readAllStandardError().toStdString();
        const QByteArray salida = hijo.readAllStandardOutput();
        const qsizetype i = salida.indexOf("registro=[");
        return i < 0 ? QString() : QString::fromUtf8(salida.mid(i + 10, salida.indexOf("]fin", i) - i - 10));
    };
    guardar("padre 1");
    EXPECT_EQ(otro({"hijo 1", QString(5000, u'L'), "hijo 2"}), QStringLiteral("padre 1"));
    EXPECT_EQ(registro(), QStringLiteral("hijo 2"));
    guardar("padre 2");  // its file was replaced meanwhile
    EXPECT_EQ(registro(), QStringLiteral("padre 2"));
    EXPECT_EQ(otro({"hijo 3", "hijo 4"}), QStringLiteral("padre 2"));
    guardar("padre 3");  // after two writes of the other
    EXPECT_EQ(registro(), QStringLiteral("padre 3"));
    EXPECT_EQ(otro({}), QStringLiteral("padre 3"));
}

// The other program of the test above: reads the record and writes the values it is given.
TEST(RegistroDeOtroPrograma, LeeYEscribe) {
    const QStringList pedido = qEnvironmentVariable("TELVAR_REGISTRO_HIJO").split(u'\n');
    if (pedido.size() < 2) GTEST_SKIP() << "run by the test of the record shared with another program only";
    UserSettings::setStoreFolder(pedido[0]);
    std::printf("registro=[%s]fin\n", UserSettings::getRecord("TelvarSQL", "FrmDocEnt", pedido[1]).toUtf8().constData());
    for (const QString& v : pedido.mid(2)) {
        UserSettings::saveRecordLater("TelvarSQL", "FrmDocEnt", pedido[1], v);
        UserSettings::waitForWrites();  // each one written, none superseded in a burst
    }
}

}  // namespace
