// Excel export of recordsets, saved to a file the user picks, read back through the workbook layer.
#include <gtest/gtest.h>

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
    auto ed = prueba::Abrir(db().name());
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
