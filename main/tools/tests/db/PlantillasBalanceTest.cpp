// The balance templates: the folder's list and a new template's name, the export of the account
// rows, the inventory block below the marker and the foreign-currency rates, read back.
#include "HerramientasSuite.h"

#include <QDir>
#include <QFile>

#include "PlantillasBalance.h"
#include "ExcelHelpers.h"

using namespace telvar;
using namespace telvar::tools;
using telvar::test::answers;

// Exercises the balance templates with real workbooks in the fixture's folder. cmdBalance_Click is
// called with 0 to export, 1 to name a new template and 2 to open one; with an empty folder, 0 and
// 2 both lead to the offer to create one. Picks, names and save paths are queued beforehand, and
// `host.abiertos` records which file was opened. The export tests then open the written file again
// and compare its cells through Valores, which reads one row between two columns, both included.
class PlantillasBalanceTest : public fixtures::HerramientasSuite<PlantillasBalanceTest> {
protected:
    QString Carpeta() { return QDir(carpeta.path()).filePath(QStringLiteral("Plantillas/Balances")); }
    void Archivo(const QString& nombre) {
        // Makes an empty file, since the list is checked by name and extension. A failed ASSERT
        // returns from this helper, not from the test that called it.
        QDir().mkpath(Carpeta());
        QFile f(QDir(Carpeta()).filePath(nombre));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Texts as they stand, numbers written with "." whatever the regional settings.
    QStringList Valores(xl::Worksheet& h, int fila, int desde, int hasta) {
        QStringList v;
        for (int c = desde; c <= hasta; ++c) {
            const Variant x = h.cells(fila, c).value();
            v << (x.type() == VarType::Double ? QString::number(x.cDbl()) : x.toText());
        }
        return v;
    }
};

TEST_F(PlantillasBalanceTest, AnEmptyFolderOffersANewTemplate) {
    answers().answerMessage(vbNo).title(QStringLiteral("Plantilla de Balance")).text(QString::fromUtf8("No hay plantillas de Balance\r\n¿Desea crear una ahora?"));
    PlantillasBalance(host).cmdBalance_Click(0);
    EXPECT_ALL_ANSWERED();
    // Declining the offer still leaves the folder created.
    EXPECT_TRUE(QDir(Carpeta()).exists());
    answers().answerMessage(vbYes);
    answers().answerInput(QStringLiteral("Balance")).text(QStringLiteral("Digite un nombre para esta Plantilla"));
    PlantillasBalance(host).cmdBalance_Click(2);
    EXPECT_ALL_ANSWERED();
    // With no templates the bare name is proposed; with three, the next test expects 'Balance03'.
    EXPECT_EQ(answers().asked().last().defaultText, "Balance");
    const QString ruta = QDir(Carpeta()).filePath(QStringLiteral("Balance.xlsx"));
    EXPECT_EQ(host.abiertos, QStringList{ruta});
    xl::Application app;
    xl::Workbook libro = app.workbooks().open(ruta);
    xl::Worksheet hoja;
    for (const char* nombre : {"SaldosCuentas", "CUADRE", "TASAS"}) EXPECT_TRUE(xl::m_Excel::ExisteHoja(libro, QLatin1String(nombre), hoja));
}

TEST_F(PlantillasBalanceTest, TheListShowsEachTypeAndANewNameMustBeFree) {
    for (const char* f : {"Balance.xlsx", "Anterior.xls", "Macros.xlsm"}) Archivo(QString::fromLatin1(f));
    // The list comes sorted by name, so index 1 is Balance.xlsx, the path expected in
    // `host.abiertos`.
    answers().answerPick(1).title(QStringLiteral("Plantilla de Balance"));
    PlantillasBalance(host).cmdBalance_Click(2);
    const Question lista = answers().asked().last();
    ASSERT_EQ(lista.rows.size(), 3);
    EXPECT_EQ(lista.rows[0].mid(0, 3), (QStringList{"Anterior", "Excel 97-2003", "xls"}));
    EXPECT_EQ(lista.rows[1].mid(0, 3), (QStringList{"Balance", "Excel 2007-2013", "xlsx"}));
    EXPECT_EQ(lista.rows[2].mid(0, 3), (QStringList{"Macros", "Excel ?", "xlsm"}));
    EXPECT_EQ(host.abiertos, QStringList{QDir(Carpeta()).filePath(QStringLiteral("Balance.xlsx"))});
    // Three templates: "Balance03"; a taken name is asked again, a path is refused.
    answers().answerInput(QStringLiteral("Balance"));
    // Each prompt states why the previous answer was turned down: this text is about 'Balance',
    // the next one about '../Fuera'. The empty answer then ends the questions without creating a
    // template.
    answers().answerInput(QStringLiteral("../Fuera")).text(QStringLiteral("Ya existe una plantilla con el nombre: Balance\r\n Digite otro nombre:"));
    answers().answerInput(QString()).textContains(QStringLiteral("rutas"));
    PlantillasBalance(host).cmdBalance_Click(1);
    EXPECT_ALL_ANSWERED();
    // The new name was asked for three times, so the first of those prompts is third from the end.
    EXPECT_EQ(answers().asked()[answers().asked().size() - 3].defaultText, "Balance03");
    EXPECT_EQ(QDir(Carpeta()).entryList(QDir::Files).size(), 3);
    // Where '../Fuera' would have landed, one level above the templates.
    EXPECT_FALSE(QFile::exists(QDir(carpeta.path()).filePath(QStringLiteral("Plantillas/Fuera.xlsx"))));
}

TEST_F(PlantillasBalanceTest, TheExportFillsTheAccountsTheInventoryBlockAndTheRates) {
    QDir().mkpath(Carpeta());
    const QString plantilla = QDir(Carpeta()).filePath(QStringLiteral("Balance.xlsx"));
    ASSERT_TRUE(PlantillasBalance::EscribirPlantilla(plantilla));
    raw().exec("UPDATE origenes SET CambioVI = 3950.5 WHERE IdOrigen = 'IMP'");
    // The program date is a count of days from 30 December 1899: 29 February 2016 is 42429, and it
    // gives the proposed name 'Balance_2016_02_29'.
    Sesion().fechaProg = QDate(1899, 12, 30).daysTo(QDate(2016, 2, 29));
    // Debit, credit and inventory accounts; the inventory value comes from the view, not the row.
    host.sqlRegistro = QStringLiteral(
        "SELECT '110505' AS CODIGO, 'Caja general' AS Nombre, 1 AS Moneda, 0 AS Tasa, 'DEBITO' AS NaturalezaCta, '1' AS Clase, "
        "250.5 AS SaldoDeb, 0 AS SaldoCre UNION ALL "
        "SELECT '220505', 'Proveedores', 1, 0, 'credito', '2', 0, 80 UNION ALL "
        "SELECT '143505', 'Inventario', NULL, 0, 'DEBITO', '1', 999, 0");
    // Stock behind the 21420 expected both in the account row and in the inventory block; the 999
    // of the record above must not appear.
    raw().exec("INSERT INTO existencias (Puesto, Mes, CodProducto, EntPAP, SalPAP) VALUES (1, '1501', 'PAP002', 2, 0)");
    const QString destino = QDir(carpeta.path()).filePath(QStringLiteral("Salida.xlsx"));
    answers().answerPick(0);
    answers().answerSaveFile(destino).title(QStringLiteral("Exportar Balance a MS Excel"));
    PlantillasBalance(host).cmdBalance_Click(0);
    EXPECT_ALL_ANSWERED();
    const Question guardar = answers().asked().last();
    EXPECT_EQ(guardar.defaultText, "Balance_2016_02_29");
    EXPECT_EQ(guardar.filter, "Excel 2007-2013 (*.xlsx)|*.xlsx");
    EXPECT_EQ(host.abiertos, QStringList{destino});

    xl::Application app;
    // The saved file is opened through a new application, so the checks see what reached the disk.
    xl::Workbook libro = app.workbooks().open(destino);
    xl::Worksheet saldos = libro.worksheets().item(QStringLiteral("SaldosCuentas"));
    // Accounts start in row 3. Columns 6 to 8 hold the code at 6, 4 and 2 digits: 110505, 1105 and
    // 11.
    EXPECT_EQ(Valores(saldos, 3, 1, 8), (QStringList{"110505", "Caja general", "250.5", "0", "1", "110505", "1105", "11"}));
    EXPECT_EQ(Valores(saldos, 4, 1, 4), (QStringList{"220505", "Proveedores", "0", "80"}));
    EXPECT_EQ(Valores(saldos, 5, 1, 4), (QStringList{"143505", "Inventario", "21420", "0"}));
    xl::Worksheet cuadre = libro.worksheets().item(QStringLiteral("CUADRE"));
    // The import rate beside the marker; the row below it untouched; one row per origin after.
    EXPECT_EQ(cuadre.cells(20, 3).value().cDbl(), 3950.5);
    EXPECT_TRUE(cuadre.cells(21, 2).value().isEmpty());
    EXPECT_EQ(Valores(cuadre, 22, 2, 4), (QStringList{"IMP", "IMPORTADO", "1"}));
    EXPECT_TRUE(cuadre.cells(22, 5).value().isEmpty());
    EXPECT_EQ(cuadre.cells(22, 7).value().cDbl(), 21420);
    xl::Worksheet tasas = libro.worksheets().item(QStringLiteral("TASAS"));
    EXPECT_EQ(Valores(tasas, 1, 1, 4), (QStringList{"Codigo", "NombreCuenta", "Naturaleza", "TasaCambio"}));
}

TEST_F(PlantillasBalanceTest, AnOldTemplateWithoutSummaryIsOpenedAsCopied) {
    QDir().mkpath(Carpeta());
    {
        // The inner block ends the application and workbook before the procedure opens the file.
        // No CUADRE or TASAS sheet is added, which is what makes this template an old one.
        xl::Application app;
        xl::Workbook libro = app.workbooks().add();
        libro.worksheets().item(1).setName(QStringLiteral("SaldosCuentas"));
        libro.saveAs(QDir(Carpeta()).filePath(QStringLiteral("Vieja.xlsx")));
        libro.close(false);
    }
    host.sqlRegistro = QStringLiteral("SELECT '110505' AS CODIGO, 'Caja' AS Nombre, 1 AS Moneda, 0 AS Tasa, 'DEBITO' AS NaturalezaCta, "
                                      "'1' AS Clase, 5 AS SaldoDeb, 0 AS SaldoCre");
    const QString destino = QDir(carpeta.path()).filePath(QStringLiteral("Copia.xlsx"));
    answers().answerPick(0);
    answers().answerSaveFile(destino);
    answers().answerMessage(vbOK).text(QString::fromUtf8("Parece que está usando una plantilla de Balance desactualizada"));
    PlantillasBalance(host).cmdBalance_Click(0);
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(host.abiertos, QStringList{destino});
    xl::Application app;
    xl::Workbook copia = app.workbooks().open(destino);
    // Row 3, where the accounts would begin, is empty: the copy was opened without being filled.
    EXPECT_TRUE(copia.worksheets().item(QStringLiteral("SaldosCuentas")).cells(3, 1).value().isEmpty());
}
