/*
 * Checks conversion between Windows-1252 bytes and QString in both directions, including what
 * happens to characters the code page lacks. It then covers text of unknown encoding, from memory
 * and from a file, where valid UTF-8 is preferred.
 */
#include "Cp1252.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using telvar::Cp1252;

TEST(Cp1252, EveryByteSurvivesTheRoundTrip) {
    QByteArray all;
    for (int b = 0; b < 256; ++b) all.append(char(b));
    const QString text = Cp1252::decode(all);
    ASSERT_EQ(text.size(), 256);
    // Starts as the opposite of the expected result, so the check proves that encode sets it.
    bool lossless = false;
    EXPECT_EQ(Cp1252::encode(text, &lossless), all);
    EXPECT_TRUE(lossless);
}

TEST(Cp1252, CharactersOfTheCodePage) {
    struct Case { unsigned char byte; char16_t ch; };
    const Case cases[] = {
        {0xAC, u'¬'}, {0xF1, u'ñ'}, {0xD1, u'Ñ'}, {0xE1, u'á'}, {0x80, u'€'},
        {0x93, u'“'}, {0x94, u'”'}, {0x96, u'–'}, {0x9F, u'Ÿ'}, {0x8A, u'Š'}, {0xBF, u'¿'},
    };
    for (const auto& c : cases) {
        const QByteArray byte(1, char(c.byte));
        EXPECT_EQ(Cp1252::decode(byte), QString(QChar(c.ch))) << int(c.byte);
        EXPECT_EQ(Cp1252::encode(QString(QChar(c.ch))), byte) << int(c.byte);
    }
}

TEST(Cp1252, CharactersOutsideBecomeQuestionMarks) {
    bool lossless = true;
    // The last character takes two UTF-16 units but must give a single "?".
    EXPECT_EQ(Cp1252::encode(u"a\u4E2Db\U0001F600c", &lossless), QByteArray("a?b?c"));
    EXPECT_FALSE(lossless);
    EXPECT_FALSE(Cp1252::canEncode(u"\u4E2D"));
    EXPECT_TRUE(Cp1252::canEncode(u"Año ¬ €"));
}

TEST(Cp1252, TextIsUtf8WhenValidElseWindows1252) {
    struct Case { QByteArray bytes; QString text; };
    // A lone 0xAC, or 0xF1 followed by "o", is not valid UTF-8, so those bytes fall back to
    // Windows-1252. The BOM must not appear in the text.
    const Case cases[] = {
        {QByteArray("Cod\xC2\xACNombre"), QStringLiteral("Cod¬Nombre")},       // UTF-8
        {QByteArray("Cod\xACNombre"), QStringLiteral("Cod¬Nombre")},           // Windows-1252
        {QByteArray("\xEF\xBB\xBF" "A\xC3\xB1o"), QStringLiteral("Año")},       // UTF-8 with BOM
        {QByteArray("A\xF1o \x80"), QStringLiteral("Año €")},                  // Windows-1252
        {QByteArray("plain"), QStringLiteral("plain")},
    };
    for (const auto& c : cases) EXPECT_EQ(Cp1252::decodeText(c.bytes), c.text) << c.bytes.toStdString();

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Caf\xE9\r\n");
    f.close();
    bool ok = false;
    EXPECT_EQ(Cp1252::readTextFile(path, &ok), QStringLiteral("Café\r\n"));
    EXPECT_TRUE(ok);
    // ok is still true from the read before, so the false below must come from this call.
    EXPECT_TRUE(Cp1252::readTextFile(dir.filePath(QStringLiteral("none")), &ok).isEmpty());
    EXPECT_FALSE(ok);
}
