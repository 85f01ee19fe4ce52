#include "UserSettings.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using telvar::UserSettings;

namespace {

class UserSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = UserSettings::storeFolder();
        UserSettings::setStoreFolder(dir_.path());
    }
    void TearDown() override { UserSettings::setStoreFolder(previous_ == dir_.path() ? QString() : previous_); }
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

}  // namespace
