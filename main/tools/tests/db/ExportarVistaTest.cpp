// The view shown written as a sectioned Windows-1252 file with CR LF line ends, replaced on a
// second export, and refused for an id that is no plain file name.
#include "HerramientasSuite.h"

#include <QDir>
#include <QFile>

#include "ExportarVista.h"

using namespace telvar;
using namespace telvar::tools;
using telvar::test::answers;

// Exports the view held by a scripted host and compares the file byte by byte. The host's texts
// are, in order, the id, the parameters, the statements run before opening and the query; the file
// lands in the Vistas subfolder under the id. Leer reads it in binary, so line ends and encoding
// stay visible.
class ExportarVistaTest : public fixtures::HerramientasSuite<ExportarVistaTest> {
protected:
    QByteArray Leer(const QString& ruta) {
        QFile f(ruta);
        // A file that cannot be opened gives an empty array, so the content checks fail.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(ExportarVistaTest, TheFileHoldsTheFieldsAsShownAndASecondExportReplacesIt) {
    const QString ruta = QDir(carpeta.path()).filePath(QStringLiteral("Vistas/01Año.txt"));
    host.textos = {QString::fromUtf8("01Año"), QStringLiteral("CODIGO Texto"), QStringLiteral("SET @a = 1;\nSET @b = 2;"),
                   QStringLiteral("SELECT 1")};
    ExportarVista(host).CmdExportarVista_Click();
    ASSERT_EQ(host.abiertos, QStringList{ruta});
    const QByteArray bytes = Leer(ruta);
    // \xF1 is ñ as one Windows-1252 byte. The comparison stops at DireccionIP because the rest
    // varies by machine and time.
    const QByteArray esperado = "[IDVISTA]\r\n01A\xF1o\r\n[FINSECCION]\r\n\r\n[PARAMETROS]\r\nCODIGO Texto\r\n[FINSECCION]\r\n\r\n"
                                "[BEFOREOPEN]\r\nSET @a = 1;\r\nSET @b = 2;\r\n[FINSECCION]\r\n\r\n"
                                "[STRSQL]\r\nSELECT 1\r\n[FINSECCION]\r\n\r\n\r\n[COMENTARIOS]\r\nExportado de: EMPRESA DE PRUEBA\r\n"
                                "DireccionIP: ";
    EXPECT_TRUE(bytes.startsWith(esperado)) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("\r\nBase de Datos: " + ed->BaseDatosActiva().toLatin1() + "\r\nFecha: "));
    EXPECT_TRUE(bytes.endsWith("\r\n[FINSECCION]\r\n"));
    EXPECT_FALSE(bytes.contains("\n\n")) << "a bare line feed";

    host.textos = {QString::fromUtf8("01Año"), QString(), QString(), QStringLiteral("SELECT 2")};
    ExportarVista(host).CmdExportarVista_Click();
    const QByteArray segundo = Leer(ruta);
    EXPECT_TRUE(segundo.contains("[PARAMETROS]\r\n\r\n[FINSECCION]"));
    EXPECT_TRUE(segundo.contains("[STRSQL]\r\nSELECT 2\r\n"));
    // The old query is gone, so the file was rewritten, not appended to.
    EXPECT_FALSE(segundo.contains("SELECT 1"));
}

TEST_F(ExportarVistaTest, AnIdThatIsNoPlainFileNameWritesNothing) {
    for (const char* id : {"../fuera", "sub/vista", "sub\\vista", "*", "a?b", ""}) {
        SCOPED_TRACE(id);
        host.textos = {QString::fromLatin1(id), QString(), QString(), QStringLiteral("SELECT 1")};
        answers().answerMessage(vbOK).textContains(QStringLiteral("no es un nombre de archivo valido"));
        ExportarVista(host).CmdExportarVista_Click();
        // Checked inside the loop so that a missing refusal is reported with its id.
        EXPECT_ALL_ANSWERED();
    }
    EXPECT_TRUE(host.abiertos.isEmpty());
    // From Vistas, ../fuera would land here.
    EXPECT_FALSE(QDir(carpeta.path()).exists(QStringLiteral("fuera.txt")));
}
