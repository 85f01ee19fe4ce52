// Excel export of recordsets, saved to a file the user picks, read back through the workbook layer.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "BaseDatosPrueba.h"
#include "ImprimirQt.h"
#include "TsrRSs.h"
#include "TsrSistemaArchivos.h"
#include "Workbook.h"

using namespace telvar::dbaccess;
using telvar::test::answers;

class ExportarExcelTest : public telvar::test::ScratchDbSuite<ExportarExcelTest> {};

TEST_F(ExportarExcelTest, OneSheetPerRecordsetWithHeadersAndTexts) {
    auto ed = telvar::test::openTsrADO(db().name());
    ASSERT_TRUE(ed);
    db().raw().exec("CREATE TABLE prod (codigo VARCHAR(10), precio DECIMAL(10,2), nota VARCHAR(10))");
    db().raw().exec("INSERT INTO prod VALUES ('00123', 1500.5, NULL), ('=1+1', 2, 'x')");
    db().raw().exec("CREATE TABLE vacia (a INT)");
    QTemporaryDir tmp;
    telvar::TsrSistemaArchivos::setRutaApp(tmp.path());
    TsrRSs grupo;
    auto rs = ed->OpenRS("SELECT * FROM prod ORDER BY precio DESC");
    ASSERT_TRUE(rs);
    rs->setFilter("precio > 100");
    grupo.Add(rs, "Productos");
    grupo.Add(ed->OpenRS("SELECT * FROM vacia"), "Vacia");
    EXPECT_THROW(grupo.Add(rs, "PRODUCTOS"), telvar::VbError);
    const QString archivo = tmp.path() + "/salida.xlsx";
    answers().answerMessage(telvar::vbOK).text("No Hay Registros para la hoja [Vacia]");
    answers().answerSaveFile(archivo).title("Generando archivos de Copia de Seguridad");
    ed->ExportarExcel(nullptr, false, QString(), &grupo);
    EXPECT_ALL_ANSWERED();

    telvar::xl::Application app;
    auto libro = app.workbooks().open(archivo);
    auto hoja = libro.worksheets().item(1);
    EXPECT_EQ(hoja.name(), "Productos");
    EXPECT_EQ(hoja.cells(1, 1).value().toText(), "CODIGO");
    EXPECT_EQ(hoja.cells(1, 2).value().toText(), "PRECIO");
    EXPECT_EQ(hoja.cells(2, 1).value().toText(), "00123");  // stays text
    EXPECT_DOUBLE_EQ(hoja.cells(2, 2).value().cDbl(), 1500.5);
    EXPECT_TRUE(hoja.cells(2, 3).value().isEmpty());
    EXPECT_TRUE(hoja.cells(3, 1).value().isEmpty());  // filtered out
    EXPECT_EQ(libro.worksheets().item(2).name(), "Vacia");
}

// The save dialog closed without a file is an error of the save step: Retry asks for the file
// again, Ignore and Abort leave without saving. A name already taken is asked again.
TEST_F(ExportarExcelTest, CancelledSaveDialogGoesThroughAbortRetryIgnore) {
    auto ed = telvar::test::openTsrADO(db().name());
    ASSERT_TRUE(ed);
    db().raw().exec("CREATE TABLE IF NOT EXISTS cancelar (a INT)");
    db().raw().exec("INSERT INTO cancelar VALUES (1), (2)");
    QTemporaryDir tmp;
    telvar::TsrSistemaArchivos::setRutaApp(tmp.path());
    const QString titulo = "Generando archivos de Copia de Seguridad";
    const QString error = QString::fromUtf8("Ocurriò el Error 32755: Cancel was selected.");
    struct Caso {
        const char* nombre;
        int respuesta;  // to the error after the cancelled dialog
        bool guarda;
    } casos[] = {{"reintentar", telvar::vbRetry, true}, {"ignorar", telvar::vbIgnore, false},
                 {"abortar", telvar::vbAbort, false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        answers().reset();
        const QString archivo = tmp.path() + "/" + c.nombre + ".xlsx";
        auto rs = ed->OpenRS("SELECT * FROM cancelar");
        ASSERT_TRUE(rs);
        answers().cancel(telvar::Question::Kind::SaveFile).title(titulo);
        answers().answerMessage(c.respuesta).title("Error inesperado").text(error);
        if (c.guarda) answers().answerSaveFile(archivo).title(titulo);
        ed->ExportarExcel(&rs, false, "Hoja");
        EXPECT_ALL_ANSWERED();
        const auto preguntas = answers().asked();
        ASSERT_GE(preguntas.size(), 2);
        EXPECT_EQ(preguntas[1].style & 0xF, telvar::vbAbortRetryIgnore);
        EXPECT_EQ(QFile::exists(archivo), c.guarda);
        EXPECT_EQ(QDir(tmp.path()).entryList({"*.xlsx"}, QDir::Files).size(), c.guarda ? 1 : 0);
        if (c.guarda) QFile::remove(archivo);
    }

    // A name already taken is refused and asked again; the existing file stays as it was.
    answers().reset();
    const QString ocupado = tmp.path() + "/ocupado.xlsx";
    {
        QFile f(ocupado);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("no tocar");
    }
    const QString nuevo = tmp.path() + "/nuevo.xlsx";
    auto rs = ed->OpenRS("SELECT * FROM cancelar");
    answers().answerSaveFile(ocupado).title(titulo);
    answers().answerMessage(telvar::vbOK).title("Ya existe el archivo").text(
        "Ya existe otro archivo con el mismo nombre, por favor elija otro nombre.");
    answers().answerSaveFile(nuevo).title(titulo);
    ed->ExportarExcel(&rs, false, "Hoja");
    EXPECT_ALL_ANSWERED();
    EXPECT_TRUE(QFile::exists(nuevo));
    QFile f(ocupado);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("no tocar"));
}
