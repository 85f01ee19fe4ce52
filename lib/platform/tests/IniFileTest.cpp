#include "IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using telvar::IniFile;

namespace {

class IniFileTest : public ::testing::Test {
protected:
    QString write(const QByteArray& bytes, const QString& name = QStringLiteral("vbTelvarMnu.ini")) {
        const QString path = dir_.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QByteArray bytesOf(const QString& path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    QTemporaryDir dir_;
};

// Windows-1252 bytes, LF and CR LF mixed, blanks, quotes, comments, a duplicate section.
const QByteArray kFixture =
    "; conexiones\r\n"
    "[CN1]\r\n"
    "  Servidor =  192.168.1.10  \r\n"
    "BaseDatos=telvar2026\r\n"
    "Puerto=\"3306\"\r\n"
    "Clave='  con blancos  '\r\n"
    "Comillas=\"a\" y \"b\"\r\n"
    "Vacio=\r\n"
    "Igual=a=b\r\n"
    "Fotos=C:\\Fotos\\A\xF1o\n"
    "\r\n"
    "[ Ventana ]\n"
    "Estado=2\n"
    "[cn1]\r\n"
    "Servidor=segundo\r\n";

TEST_F(IniFileTest, ReadsWithTheProfileRules) {
    const IniFile ini(write(kFixture));
    struct Case { const char* section; const char* key; QString expected; };
    const Case cases[] = {
        {"CN1", "Servidor", QStringLiteral("192.168.1.10")},   // trimmed, first section wins
        {"cn1", "SERVIDOR", QStringLiteral("192.168.1.10")},   // any letter case
        {"CN1", "Puerto", QStringLiteral("3306")},             // quotes stripped
        {"CN1", "Clave", QStringLiteral("  con blancos  ")},   // quoted blanks kept
        {"CN1", "Comillas", QStringLiteral("a\" y \"b")},        // first and last quote go, as Windows does
        {"CN1", "Vacio", QString()},
        {"CN1", "Igual", QStringLiteral("a=b")},
        {"CN1", "Fotos", QStringLiteral("C:\\Fotos\\Año")},   // Windows-1252 byte 0xF1
        {"VENTANA", "Estado", QStringLiteral("2")},            // blanks around the section name
        {"CN1", "Estado", QStringLiteral("dflt")},             // key of another section
        {"CN2", "Servidor", QStringLiteral("dflt")},
        {"CN1", "Falta", QStringLiteral("dflt")},
    };
    const IniFile::Snapshot snap = ini.snapshot();  // one read, the same answers
    for (const auto& c : cases) {
        EXPECT_EQ(ini.readString(QString::fromUtf8(c.section), QString::fromUtf8(c.key), QStringLiteral("dflt")),
                  c.expected)
            << c.section << "/" << c.key;
        EXPECT_EQ(snap.readString(QString::fromUtf8(c.section), QString::fromUtf8(c.key), QStringLiteral("dflt")),
                  c.expected)
            << "snapshot " << c.section << "/" << c.key;
    }
    EXPECT_EQ(snap.readString("X", "Y", "def  "), QStringLiteral("def"));
    EXPECT_EQ(IniFile(dir_.filePath(QStringLiteral("none.ini"))).readString("CN1", "Servidor", "3306"),
              QStringLiteral("3306"));
    EXPECT_EQ(ini.readString("X", "Y", "def  "), QStringLiteral("def"));  // default loses trailing blanks
}

TEST_F(IniFileTest, BufferSizeCutsLongValues) {
    const QByteArray longValue(300, 'x');
    const IniFile ini(write("[A]\r\nK=" + longValue + "\r\n"));
    EXPECT_EQ(ini.readString("A", "K", {}, IniFile::ProfileBufferSize).size(), 255);
    EXPECT_EQ(ini.readString("A", "K").size(), 300);
    EXPECT_EQ(ini.readString("A", "Missing", QString(300, u'd'), IniFile::ProfileBufferSize).size(), 255);
}

TEST_F(IniFileTest, ListsSectionsAndKeys) {
    const IniFile ini(write(kFixture));
    EXPECT_EQ(ini.sectionNames(), QStringList({"CN1", "Ventana", "cn1"}));
    EXPECT_EQ(ini.keyNames("cn1"),
              QStringList({"Servidor", "BaseDatos", "Puerto", "Clave", "Comillas", "Vacio", "Igual", "Fotos"}));
    EXPECT_TRUE(ini.keyNames("nada").isEmpty());
    EXPECT_TRUE(ini.hasKey("ventana", "ESTADO"));
    EXPECT_FALSE(ini.hasSection("CN9"));
}

TEST_F(IniFileTest, WritesKeyByKeyKeepingTheRest) {
    const QString path = write(
        "; cabecera\r\n"
        "[CN1]\r\n"
        "Servidor = viejo ; nota\r\n"
        "Puerto=3306\r\n"
        "\r\n"
        "[MENU]\r\n"
        "Ancho=800\r\n");
    IniFile ini(path);
    ASSERT_TRUE(ini.writeString("cn1", "SERVIDOR", "nuevo"));
    ASSERT_TRUE(ini.writeString("CN1", "Fotos", "C:\\Fotos\\Año"));
    ASSERT_TRUE(ini.writeString("VENTANA", "Estado", "2"));
    EXPECT_EQ(bytesOf(path),
              QByteArray("; cabecera\r\n"
                         "[CN1]\r\n"
                         "Servidor=nuevo\r\n"
                         "Puerto=3306\r\n"
                         "Fotos=C:\\Fotos\\A\xC3\xB1o\r\n"
                         "\r\n"
                         "[MENU]\r\n"
                         "Ancho=800\r\n"
                         "[VENTANA]\r\n"
                         "Estado=2\r\n"));

    ASSERT_TRUE(ini.deleteKey("cn1", "puerto"));
    ASSERT_TRUE(ini.deleteSection("menu"));
    ASSERT_TRUE(ini.deleteKey("NADA", "x"));
    EXPECT_EQ(bytesOf(path),
              QByteArray("; cabecera\r\n"
                         "[CN1]\r\n"
                         "Servidor=nuevo\r\n"
                         "Fotos=C:\\Fotos\\A\xC3\xB1o\r\n"
                         "\r\n"
                         "[VENTANA]\r\n"
                         "Estado=2\r\n"));
    EXPECT_EQ(ini.readString("CN1", "Fotos"), QStringLiteral("C:\\Fotos\\Año"));
}

TEST_F(IniFileTest, WriteCreatesTheFileAndKeepsUnicodeThatHasNoByte) {
    IniFile ini(dir_.filePath(QStringLiteral("nuevo.ini")));
    ASSERT_TRUE(ini.writeString("CN1", "Servidor", "localhost"));
    EXPECT_EQ(bytesOf(ini.path()), QByteArray("[CN1]\r\nServidor=localhost\r\n"));
    // A new file is UTF-8.
    ASSERT_TRUE(ini.writeString("CN1", "A\u00D1O", "0000"));
    EXPECT_EQ(bytesOf(ini.path()), QByteArray("[CN1]\r\nServidor=localhost\r\nA\xC3\x91O=0000\r\n"));

    // A UTF-8 file is read as UTF-8; a value the code page cannot hold keeps the file in UTF-8.
    IniFile utf(write("[A]\r\nNombre=Se\xC3\xB1or\r\n", QStringLiteral("utf.ini")));
    EXPECT_EQ(utf.readString("A", "Nombre"), QStringLiteral("Señor"));
    ASSERT_TRUE(utf.writeString("A", "Otro", QStringLiteral("\u4E2D")));
    EXPECT_EQ(utf.readString("A", "Otro"), QStringLiteral("\u4E2D"));
    EXPECT_EQ(utf.readString("A", "Nombre"), QStringLiteral("Señor"));

    // A file an earlier system wrote in its code page keeps it.
    IniFile viejo(write("[A]\r\nNombre=Se\xF1or\r\n", QStringLiteral("viejo.ini")));
    ASSERT_TRUE(viejo.writeString("A", "A\u00D1O", QStringLiteral("0000")));
    EXPECT_EQ(bytesOf(viejo.path()), QByteArray("[A]\r\nNombre=Se\xF1or\r\nA\xD1O=0000\r\n"));

    EXPECT_FALSE(IniFile(dir_.filePath(QStringLiteral("no/such/folder/x.ini"))).writeString("A", "B", "C"));
}

}  // namespace
