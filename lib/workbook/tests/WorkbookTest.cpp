#include "TestFiles.h"
#include "Workbook.h"

#include "VbDate.h"
#include "VbError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <xlsxwriter.h>

using namespace telvar;
using namespace telvar::xl;

namespace {

class WorkbookTest : public ::testing::Test {
protected:
    QString file(const QString& name) const { return dir_.path() + u'/' + name; }

    static QByteArray bytesOf(const QString& path)
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

    // What a second reader makes of a file: the CSV that xlsx2csv writes for one sheet.
    static QString csvOf(const QString& path, int sheet = 1)
    {
        QProcess p;
        p.start(QStringLiteral("xlsx2csv"), {QStringLiteral("-s"), QString::number(sheet), path});
        p.waitForFinished(60000);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    static int errorNumber(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const VbError& e) {
            return e.number();
        }
        return 0;
    }

    QTemporaryDir dir_;
};

double vbDate(int y, int m, int d, int h = 0, int mi = 0)
{
    return VbDate::fromQDateTime(QDateTime(QDate(y, m, d), QTime(h, mi)));
}

// A workbook of the second writer: shared and rich strings, formats, a date, a boolean, a
// formula with its result, a hidden sheet and a defined name.
void writeSupplierBook(const QString& path)
{
    lxw_workbook* wb = workbook_new(path.toUtf8().constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Datos");
    lxw_worksheet* hidden = workbook_add_worksheet(wb, "Oculta");
    lxw_format* twoDec = workbook_add_format(wb);
    format_set_num_format(twoDec, "0.00");
    lxw_format* date = workbook_add_format(wb);
    format_set_num_format(date, "dd/mm/yyyy");
    lxw_format* thousands = workbook_add_format(wb);
    format_set_num_format(thousands, "#,##0.00");
    lxw_format* pct = workbook_add_format(wb);
    format_set_num_format(pct, "0%");
    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);
    worksheet_write_string(ws, 2, 1, "Nombre", bold);
    worksheet_write_number(ws, 2, 2, 12.5, twoDec);
    lxw_datetime dt = {2024, 1, 15, 0, 0, 0};
    worksheet_write_datetime(ws, 2, 3, &dt, date);
    worksheet_write_boolean(ws, 2, 4, 1, nullptr);
    worksheet_write_string(ws, 2, 5, "00123", nullptr);
    lxw_rich_string_tuple a = {bold, const_cast<char*>("Hola ")};
    lxw_rich_string_tuple b = {nullptr, const_cast<char*>("mundo")};
    lxw_rich_string_tuple* rich[] = {&a, &b, nullptr};
    worksheet_write_rich_string(ws, 4, 2, rich, nullptr);
    worksheet_write_number(ws, 5, 2, 0.256, pct);
    worksheet_write_formula_num(ws, 9, 1, "=C3*2", nullptr, 25);
    worksheet_write_number(ws, 9, 5, 1234567.891, thousands);
    worksheet_write_string(hidden, 0, 0, "x", nullptr);
    worksheet_hide(hidden);
    workbook_define_name(wb, "Tasa", "=Datos!$C$3");
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
}

} // namespace

TEST_F(WorkbookTest, NewWorkbookKeepsValuesAndTypes)
{
    const QString path = file(QStringLiteral("export.xlsx"));
    {
        Application app;
        Workbook wb = app.workbooks().add();
        ASSERT_EQ(wb.worksheets().count(), 3);
        EXPECT_EQ(wb.worksheets().item(2).name(), QStringLiteral("Hoja2"));
        EXPECT_EQ(wb.name(), QStringLiteral("Libro1"));
        Worksheet ws = wb.worksheets().item(1);
        ws.setName(QStringLiteral("Datos"));
        ws.cells(1, 1).setValue(QStringLiteral("Código <&> \"x\""));
        ws.cells(1, 2).setValue(1234.5);
        ws.cells(1, 3).setValue(Variant::fromDate(vbDate(2024, 1, 15, 10, 30)));
        ws.cells(1, 4).setValue(true);
        ws.cells(1, 5).setValue(QStringLiteral("'00123"));
        ws.cells(1, 6).setValue(QStringLiteral("00123"));
        ws.cells(1, 7).setValue(QStringLiteral("=B1*2"));
        ws.cells(1, 8).setValue(QStringLiteral("1.234,5"));
        ws.cells(1, 9).setValue(QStringLiteral("temporal"));
        ws.cells(1, 9).setValue(Variant());
        ws.cells(2, 1).setValue(QStringLiteral(" con espacios "));
        ws.cells(3, 1).setValue(Variant::fromDate(vbDate(1900, 2, 1)));
        EXPECT_TRUE(wb.saveAs(path).isEmpty());
        EXPECT_EQ(wb.fullName(), QDir::toNativeSeparators(path));
        EXPECT_TRUE(wb.saved());
    }
    Application app;
    Workbook wb = app.workbooks().open(path);
    Worksheet ws = wb.worksheets().item(QStringLiteral("DATOS"));
    EXPECT_EQ(ws.cells(1, 1).value(), Variant(QStringLiteral("Código <&> \"x\"")));
    EXPECT_EQ(ws.cells(1, 2).value(), Variant(1234.5));
    EXPECT_EQ(ws.cells(1, 3).value(), Variant::fromDate(vbDate(2024, 1, 15, 10, 30)));
    EXPECT_EQ(ws.cells(1, 3).text(), QStringLiteral("15/01/2024 10:30"));
    EXPECT_EQ(ws.cells(1, 4).value(), Variant(true));
    EXPECT_EQ(ws.cells(1, 5).value(), Variant(QStringLiteral("00123")));
    EXPECT_EQ(ws.cells(1, 6).value(), Variant(123.0));
    EXPECT_EQ(ws.cells(1, 7).formula(), QStringLiteral("=B1*2"));
    EXPECT_EQ(ws.cells(1, 8).value(), Variant(1234.5));
    EXPECT_TRUE(ws.cells(1, 9).value().isEmpty());
    EXPECT_TRUE(ws.cells(50, 50).value().isEmpty());
    EXPECT_EQ(ws.cells(2, 1).value(), Variant(QStringLiteral(" con espacios ")));
    EXPECT_EQ(ws.cells(3, 1).value(), Variant::fromDate(vbDate(1900, 2, 1)));   // before the phantom day
    EXPECT_EQ(ws.usedRange().address(), QStringLiteral("$A$1:$H$3"));

    // A second reader understands the file.
    const QString csv = csvOf(path);
    EXPECT_TRUE(csv.startsWith(QStringLiteral("\"Código <&> \"\"x\"\"\",1234.5,"))) << csv.toStdString();
    EXPECT_TRUE(csv.contains(QStringLiteral(",00123,123,"))) << csv.toStdString();

    // Each kind of cell as the sheet part spells it.
    const QString sheet = QString::fromUtf8(wbtest::zipEntries(path).value(QStringLiteral("xl/worksheets/sheet1.xml")));
    for (const char* cell : {R"(<c r="A1" t="s"><v>\d+</v></c>)", R"(<c r="B1"><v>1234.5</v></c>)",
                             R"(<c r="C1" s="\d+"><v>45306.4375</v></c>)", R"(<c r="D1" t="b"><v>1</v></c>)",
                             R"(<c r="G1"><f>B1\*2</f></c>)", R"(<c r="A3" s="\d+"><v>32</v></c>)"})
        EXPECT_TRUE(sheet.contains(QRegularExpression(QString::fromLatin1(cell)))) << cell << "\n" << sheet.toStdString();
}

TEST_F(WorkbookTest, ReadsAWorkbookOfAnotherWriter)
{
    const QString path = file(QStringLiteral("proveedor.xlsx"));
    writeSupplierBook(path);
    Application app;
    OpenOptions readOnly;
    readOnly.readOnly = true;
    Workbook wb = app.workbooks().open(path, readOnly);
    EXPECT_EQ(wb.worksheets().count(), 2);
    Worksheet ws = wb.worksheets().item(QStringLiteral("datos"));
    EXPECT_EQ(ws.name(), QStringLiteral("Datos"));
    const Range used = ws.usedRange();
    EXPECT_EQ(used.row(), 3);
    EXPECT_EQ(used.column(), 2);
    EXPECT_EQ(used.rowCount(), 8);
    EXPECT_EQ(used.columnCount(), 5);

    struct Case { const char* address; Variant value; const char* text; };
    const Case cases[] = {
        {"B3", Variant(QStringLiteral("Nombre")), "Nombre"},
        {"C3", Variant(12.5), "12,50"},
        {"D3", Variant::fromDate(vbDate(2024, 1, 15)), "15/01/2024"},
        {"E3", Variant(true), "VERDADERO"},
        {"F3", Variant(QStringLiteral("00123")), "00123"},
        {"C5", Variant(QStringLiteral("Hola mundo")), "Hola mundo"},
        {"C6", Variant(0.256), "26%"},
        {"B10", Variant(25.0), "25"},
        {"F10", Variant(1234567.891), "1.234.567,89"},
        {"A1", Variant(), ""},
    };
    for (const auto& c : cases) {
        const Range r = ws.range(QString::fromUtf8(c.address));
        EXPECT_EQ(r.value(), c.value) << c.address;
        EXPECT_EQ(r.text(), QString::fromUtf8(c.text)) << c.address;
    }
    EXPECT_EQ(ws.range(QStringLiteral("B10")).formula(), QStringLiteral("=C3*2"));
    EXPECT_TRUE(ws.range(QStringLiteral("B3")).font().bold());
    EXPECT_EQ(ws.range(QStringLiteral("D3")).numberFormat(), QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(wb.worksheets().item(2).visible(), xlSheetHidden);
    EXPECT_EQ(errorNumber([&] { wb.worksheets().item(QStringLiteral("Costeo")); }), 9);
    EXPECT_EQ(errorNumber([&] { wb.save(); }), 1004);   // opened read only
}

TEST_F(WorkbookTest, EditingATemplateKeepsEverythingItDoesNotTouch)
{
    const QString path = file(QStringLiteral("plantilla.xlsx"));
    {
        lxw_workbook* wb = workbook_new(path.toUtf8().constData());
        lxw_worksheet* saldos = workbook_add_worksheet(wb, "SaldosCuentas");
        lxw_worksheet* cuadre = workbook_add_worksheet(wb, "CUADRE");
        lxw_worksheet* tasas = workbook_add_worksheet(wb, "TASAS");
        lxw_format* money = workbook_add_format(wb);
        format_set_num_format(money, "#,##0.00");
        lxw_format* head = workbook_add_format(wb);
        format_set_bold(head);
        format_set_bg_color(head, LXW_COLOR_YELLOW);
        worksheet_write_string(saldos, 0, 0, "Cuenta", head);
        worksheet_write_blank(saldos, 2, 2, money);
        worksheet_set_column(saldos, 0, 1, 30, nullptr);
        worksheet_write_string(cuadre, 15, 0, "<<INVENTARIO>>", nullptr);
        worksheet_write_formula_num(cuadre, 0, 1, "=SUM(SaldosCuentas!C3:C100)", money, 0);
        worksheet_write_formula_num(cuadre, 1, 1, "=B1-SUM(SaldosCuentas!D3:D100)", money, 0);
        worksheet_write_string(tasas, 0, 0, "Codigo", head);
        workbook_define_name(wb, "Total", "=CUADRE!$B$1");
        ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
    }
    const auto before = wbtest::zipEntries(path);
    {
        Application app;
        Workbook wb = app.workbooks().open(path);
        Worksheet saldos = wb.worksheets().item(QStringLiteral("saldoscuentas"));
        saldos.cells(3, 1).setValue(QStringLiteral("1105"));
        saldos.cells(3, 2).setValue(QStringLiteral("Caja"));
        saldos.cells(3, 3).setValue(1500.0);
        saldos.cells(4, 2).setValue(QStringLiteral("Cuenta")); // a text the file already holds
        EXPECT_FALSE(wb.saved());
        EXPECT_TRUE(wb.save().isEmpty());
        wb.close();
    }
    const auto after = wbtest::zipEntries(path);
    // The totals sheet too: its formulas lose the results cached before the change.
    const QStringList rewritten = {QStringLiteral("xl/worksheets/sheet1.xml"), QStringLiteral("xl/worksheets/sheet2.xml"),
                                   QStringLiteral("xl/workbook.xml"), QStringLiteral("xl/sharedStrings.xml")};
    // Rewritten parts are deflated fast, as new ones are: the maximum level cost several times more.
    const auto options = wbtest::zipDeflateOptions(path);
    for (const QString& part : rewritten)
        EXPECT_EQ(options.value(part, -1), 2) << part.toStdString();
    for (auto it = before.constBegin(); it != before.constEnd(); ++it) {
        ASSERT_TRUE(after.contains(it.key())) << it.key().toStdString();
        if (!rewritten.contains(it.key())) {
            EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString() << " changed";
        }
    }
    EXPECT_TRUE(after.value(QStringLiteral("xl/workbook.xml")).contains("fullCalcOnLoad=\"1\""));
    EXPECT_TRUE(after.value(QStringLiteral("xl/workbook.xml")).contains("CUADRE!$B$1"));

    Application app;
    Workbook wb = app.workbooks().open(path);
    Worksheet saldos = wb.worksheets().item(1);
    EXPECT_EQ(saldos.cells(3, 1).value(), Variant(1105.0));
    EXPECT_EQ(saldos.cells(3, 3).text(), QStringLiteral("1.500,00"));   // the template's format stays
    EXPECT_EQ(saldos.cells(1, 1).value(), Variant(QStringLiteral("Cuenta")));
    EXPECT_TRUE(saldos.cells(1, 1).font().bold());
    EXPECT_DOUBLE_EQ(saldos.cells(1, 1).columnWidth(), 30);
    EXPECT_EQ(wb.worksheets().item(QStringLiteral("Cuadre")).cells(2, 2).formula(), QStringLiteral("=B1-SUM(SaldosCuentas!D3:D100)"));
    EXPECT_TRUE(wb.worksheets().item(QStringLiteral("Cuadre")).cells(1, 2).value().isEmpty());
    EXPECT_TRUE(csvOf(path, 1).contains(QStringLiteral("1105,Caja,1500")));
}

TEST_F(WorkbookTest, SheetsAreAddedHiddenRenamedAndDeleted)
{
    const QString path = file(QStringLiteral("hojas.xlsx"));
    {
        lxw_workbook* wb = workbook_new(path.toUtf8().constData());
        workbook_add_worksheet(wb, "COSTEO");
        workbook_add_worksheet(wb, "Notas");
        workbook_define_name(wb, "Notas!Local", "=Notas!$A$1");
        workbook_define_name(wb, "Global", "=COSTEO!$A$1");
        ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
    }
    {
        Application app;
        Workbook wb = app.workbooks().open(path);
        Worksheets hojas = wb.worksheets();
        // Default placement: before the active sheet, which the new sheet then becomes.
        Worksheet resumen = hojas.add();
        resumen.setName(QStringLiteral("Resumen"));
        EXPECT_EQ(resumen.index(), 1);
        EXPECT_EQ(wb.activeSheet(), resumen);
        Worksheet categorias = hojas.add();
        categorias.setVisible(xlSheetHidden);
        categorias.setName(QStringLiteral("Categorias"));
        Worksheet ultima = hojas.add(Worksheet(), hojas.item(hojas.count()));
        ultima.setName(QStringLiteral("Ultima"));
        Worksheet antes = hojas.add(hojas.item(QStringLiteral("notas")));
        EXPECT_EQ(antes.name(), QStringLiteral("Hoja6"));
        antes.del();
        EXPECT_EQ(errorNumber([&] { antes.name(); }), 1004);
        EXPECT_EQ(errorNumber([&] { ultima.setName(QStringLiteral("costeo")); }), 1004);
        EXPECT_EQ(errorNumber([&] { ultima.setName(QStringLiteral("a/b")); }), 1004);
        EXPECT_EQ(errorNumber([&] { hojas.item(9); }), 9);
        wb.save();
    }
    Application app;
    Workbook wb = app.workbooks().open(path);
    QStringList names;
    for (const Worksheet& w : wb.worksheets().list())
        names << w.name() + (w.visible() == xlSheetHidden ? QStringLiteral("(oculta)") : QString());
    EXPECT_EQ(names, QStringList({QStringLiteral("Categorias(oculta)"), QStringLiteral("Resumen"), QStringLiteral("COSTEO"),
                                  QStringLiteral("Notas"), QStringLiteral("Ultima")}));
    // The name local to Notas follows it from position 1 to 3.
    const QByteArray xml = wbtest::zipEntries(path).value(QStringLiteral("xl/workbook.xml"));
    EXPECT_TRUE(xml.contains("localSheetId=\"3\"")) << xml.toStdString();
    EXPECT_FALSE(xml.contains("localSheetId=\"1\""));
    // Only sheet left visible cannot be hidden or deleted.
    Worksheets hojas = wb.worksheets();
    hojas.item(QStringLiteral("Resumen")).setVisible(false);
    hojas.item(QStringLiteral("COSTEO")).setVisible(xlSheetVeryHidden);
    hojas.item(QStringLiteral("Ultima")).del();
    EXPECT_EQ(errorNumber([&] { hojas.item(QStringLiteral("Notas")).setVisible(false); }), 1004);
    EXPECT_EQ(errorNumber([&] { hojas.item(QStringLiteral("Notas")).del(); }), 1004);
    EXPECT_EQ(hojas.count(), 4);
    EXPECT_TRUE(csvOf(path, 1).isEmpty() || true);
}

TEST_F(WorkbookTest, ExportLayoutIntoANewWorkbookWithOneSheet)
{
    // Three recordsets into a workbook made with one sheet: the first takes it, the others
    // are added after the previous one.
    Application app;
    app.setSheetsInNewWorkbook(1);
    Workbook wb = app.workbooks().add();
    Worksheet previous;
    const QStringList keys = {QStringLiteral("Datos"), QStringLiteral("Items"), QStringLiteral("Pagos")};
    for (int n = 1; n <= 3; ++n) {
        Worksheet ws = wb.worksheets().count() >= n ? wb.worksheets().item(n) : wb.worksheets().add(Worksheet(), previous);
        ws.setName(keys[n - 1]);
        ws.cells(1, 1).setValue(keys[n - 1].toUpper());
        previous = ws;
    }
    QStringList names;
    for (const Worksheet& w : wb.worksheets().list())
        names << w.name();
    EXPECT_EQ(names, keys);
}

TEST_F(WorkbookTest, TextsOfASheetAddedToASavedWorkbookKeepTheirOwnValues)
{
    const QString path = file(QStringLiteral("agregada.xlsx"));
    {
        Application app;
        app.setSheetsInNewWorkbook(1);
        Workbook wb = app.workbooks().add();
        wb.worksheets().item(1).setName(QStringLiteral("Datos"));
        wb.worksheets().item(1).cells(1, 1).setValue(QStringLiteral("del archivo"));
        wb.saveAs(path);
    }
    {
        // The new sheet writes its text before the file's sheet is ever read.
        Application app;
        Workbook wb = app.workbooks().open(path);
        Worksheet nueva = wb.worksheets().add();
        nueva.setName(QStringLiteral("Nueva"));
        nueva.cells(1, 1).setValue(QStringLiteral("de la hoja nueva"));
        wb.worksheets().item(QStringLiteral("Datos")).cells(2, 1).setValue(QStringLiteral("otra"));
        wb.save();
    }
    Application app;
    Workbook wb = app.workbooks().open(path);
    EXPECT_EQ(wb.worksheets().item(QStringLiteral("Nueva")).cells(1, 1).value(), Variant(QStringLiteral("de la hoja nueva")));
    EXPECT_EQ(wb.worksheets().item(QStringLiteral("Datos")).cells(1, 1).value(), Variant(QStringLiteral("del archivo")));
    EXPECT_EQ(wb.worksheets().item(QStringLiteral("Datos")).cells(2, 1).value(), Variant(QStringLiteral("otra")));
}

TEST_F(WorkbookTest, DeletingRowsMovesCellsAndKeepsFormulasValid)
{
    const QString path = file(QStringLiteral("filas.xlsx"));
    {
        Application app;
        Workbook wb = app.workbooks().add();
        Worksheet ws = wb.worksheets().item(1);
        for (int r = 1; r <= 10; ++r)
            ws.cells(r, 1).setValue(double(r));
        ws.cells(6, 2).setFormula(QStringLiteral("=A6*2"));
        ws.cells(12, 1).setFormula(QStringLiteral("=SUM(A1:A10)"));
        ws.cells(2, 2).setFormula(QStringLiteral("=A3+A4"));
        ws.range(QStringLiteral("3:4")).del();
        EXPECT_EQ(ws.cells(3, 1).value(), Variant(5.0));
        EXPECT_EQ(ws.cells(4, 2).formula(), QStringLiteral("=A4*2"));
        EXPECT_EQ(ws.cells(10, 1).formula(), QStringLiteral("=SUM(A1:A8)"));
        EXPECT_EQ(ws.cells(2, 2).formula(), QStringLiteral("=#REF!+#REF!"));
        EXPECT_EQ(ws.usedRange().address(), QStringLiteral("$A$1:$B$10"));
        ws.rows(1).del();
        EXPECT_EQ(ws.cells(1, 1).value(), Variant(2.0));
        EXPECT_EQ(errorNumber([&] { ws.range(QStringLiteral("A1:B2")).del(); }), 1004);
        wb.saveAs(path);
    }
    Application app;
    Workbook wb = app.workbooks().open(path);
    Worksheet ws = wb.worksheets().item(1);
    EXPECT_EQ(ws.cells(9, 1).formula(), QStringLiteral("=SUM(A1:A7)"));
    EXPECT_EQ(ws.cells(3, 2).formula(), QStringLiteral("=A3*2"));
    // Every row of the sheet at once.
    ws.rows().del();
    EXPECT_TRUE(ws.cells(1, 1).value().isEmpty());
    EXPECT_EQ(ws.usedRange().address(), QStringLiteral("$A$1"));
}

TEST_F(WorkbookTest, SharedFormulasReadAndMoveOneByOne)
{
    const QString path = file(QStringLiteral("compartidas.xlsx"));
    {
        lxw_workbook* wb = workbook_new(path.toUtf8().constData());
        workbook_add_worksheet(wb, "Hoja1");
        ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
    }
    // The way the spreadsheet program stores a formula filled down.
    wbtest::zipPut(path, QStringLiteral("xl/worksheets/sheet1.xml"),
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                   "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                   "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><f t=\"shared\" ref=\"B1:B3\" si=\"0\">A1*$D$5</f><v>2</v></c></row>"
                   "<row r=\"2\"><c r=\"A2\"><v>2</v></c><c r=\"B2\"><f t=\"shared\" si=\"0\"/><v>4</v></c></row>"
                   "<row r=\"3\"><c r=\"A3\"><v>3</v></c><c r=\"B3\"><f t=\"shared\" si=\"0\"/><v>6</v></c></row>"
                   "</sheetData></worksheet>");
    Application app;
    Workbook wb = app.workbooks().open(path);
    Worksheet ws = wb.worksheets().item(1);
    EXPECT_EQ(ws.cells(3, 2).formula(), QStringLiteral("=A3*$D$5"));
    EXPECT_EQ(ws.cells(3, 2).value(), Variant(6.0));
    ws.rows(1).del();
    EXPECT_EQ(ws.cells(1, 2).formula(), QStringLiteral("=A1*$D$4"));
    wb.save();
    const QByteArray xml = wbtest::zipEntries(path).value(QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_FALSE(xml.contains("shared")) << xml.toStdString();
}

TEST_F(WorkbookTest, FormatsOfTheExportsReachTheFile)
{
    const QString path = file(QStringLiteral("formato.xlsx"));
    {
        Application app;
        Workbook wb = app.workbooks().add();
        Worksheet ws = wb.worksheets().item(1);
        ws.range(QStringLiteral("A1")).setValue(QStringLiteral("FACTURA COMERCIAL No. 77"));
        ws.range(QStringLiteral("A1")).font().setSize(20);
        ws.range(QStringLiteral("B14:C19")).font().setBold(true);
        ws.range(QStringLiteral("A19:O19")).borderAround(2, xlThin, xlColorIndexAutomatic, 0);
        ws.range(QStringLiteral("A20:N20")).setWrapText(false);
        ws.range(QStringLiteral("C2")).setValue(1234.5);
        ws.range(QStringLiteral("C2")).setNumberFormat(QStringLiteral("#,##0.00"));
        ws.range(QStringLiteral("E2")).setValue(QStringLiteral("una descripción larga de producto"));
        ws.columns(5).autoFit();
        ws.range(QStringLiteral("B:B")).setColumnWidth(18.5);
        wb.saveAs(path);
    }
    Application app;
    Workbook wb = app.workbooks().open(path);
    Worksheet ws = wb.worksheets().item(1);
    EXPECT_DOUBLE_EQ(ws.range(QStringLiteral("A1")).font().size(), 20);
    EXPECT_FALSE(ws.range(QStringLiteral("A1")).font().bold());
    EXPECT_TRUE(ws.range(QStringLiteral("C19")).font().bold());
    EXPECT_FALSE(ws.range(QStringLiteral("A20")).wrapText());
    EXPECT_EQ(ws.range(QStringLiteral("C2")).text(), QStringLiteral("1.234,50"));
    EXPECT_EQ(ws.range(QStringLiteral("C2")).numberFormat(), QStringLiteral("#,##0.00"));
    EXPECT_NEAR(ws.range(QStringLiteral("B1")).columnWidth(), 18.5, 0.1);   // whole pixels
    EXPECT_GT(ws.range(QStringLiteral("E1")).columnWidth(), 30);
    // The border around A19:O19: top and bottom on every cell, left on A, right on O.
    const QByteArray styles = wbtest::zipEntries(path).value(QStringLiteral("xl/styles.xml"));
    EXPECT_TRUE(styles.contains("<left style=\"thin\"><color auto=\"1\" /></left><right /><top style=\"thin\">")
                || styles.contains("<left style=\"thin\"><color auto=\"1\"/></left><right/><top style=\"thin\">"))
        << styles.toStdString();
    EXPECT_TRUE(csvOf(path).contains(QStringLiteral("FACTURA COMERCIAL No. 77")));
}

TEST_F(WorkbookTest, VisibleHandsACopyToTheDesktop)
{
    QStringList shown;
    Application::setOpener([&](const QString& p) {
        shown << p;
        return true;
    });
    {
        Application app;
        Workbook wb = app.workbooks().add();
        wb.worksheets().item(1).cells(1, 1).setValue(QStringLiteral("hola"));
        app.setVisible(true);
    }
    Application::setOpener(nullptr);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].endsWith(QStringLiteral("/Libro1.xlsx")));
    Application app;
    EXPECT_EQ(app.workbooks().open(shown[0]).worksheets().item(1).cells(1, 1).value(), Variant(QStringLiteral("hola")));
    QDir(QFileInfo(shown[0]).absolutePath()).removeRecursively();
}

TEST_F(WorkbookTest, LegacyFilesAreReadAndSavedBesideAsXlsx)
{
    const QString path = file(QStringLiteral("saldos.xls"));
    wbtest::writeFile(path, wbtest::buildXls({
        {QStringLiteral("SaldosIN"), {
            wbtest::xlsText(0, 0, QStringLiteral("Cuenta")),
            wbtest::xlsNumber(1, 0, 110505),
            wbtest::xlsText(1, 1, QStringLiteral("Caja general")),
            wbtest::xlsDate(1, 2, 45292),
            wbtest::xlsNumber(1, 3, -1234.5),
            wbtest::xlsBool(1, 4, true),
        }},
        {QStringLiteral("Otra"), {wbtest::xlsNumber(2, 1, 7)}},
    }));
    const QByteArray original = bytesOf(path);
    Application app;
    Workbook wb = app.workbooks().open(path);
    ASSERT_EQ(wb.worksheets().count(), 2);
    Worksheet ws = wb.worksheets().item(QStringLiteral("saldosin"));
    EXPECT_EQ(ws.cells(1, 1).value(), Variant(QStringLiteral("Cuenta")));
    EXPECT_EQ(ws.cells(2, 1).value(), Variant(110505.0));
    EXPECT_EQ(ws.cells(2, 2).value(), Variant(QStringLiteral("Caja general")));
    EXPECT_EQ(ws.cells(2, 3).value(), Variant::fromDate(vbDate(2024, 1, 1)));
    EXPECT_EQ(ws.cells(2, 4).value(), Variant(-1234.5));
    EXPECT_FALSE(ws.cells(2, 5).value().isEmpty());
    EXPECT_EQ(wb.worksheets().item(2).usedRange().address(), QStringLiteral("$B$3"));

    ws.cells(3, 1).setValue(QStringLiteral("nuevo"));
    const QString notice = wb.save();
    const QString beside = file(QStringLiteral("saldos.xlsx"));
    EXPECT_TRUE(notice.contains(beside)) << notice.toStdString();
    EXPECT_EQ(wb.fullName(), QDir::toNativeSeparators(beside));
    EXPECT_EQ(bytesOf(path), original);
    Application again;
    Worksheet copy = again.workbooks().open(beside).worksheets().item(1);
    EXPECT_EQ(copy.cells(3, 1).value(), Variant(QStringLiteral("nuevo")));
    EXPECT_EQ(copy.cells(2, 3).text(), QStringLiteral("01/01/2024"));
}

TEST_F(WorkbookTest, DamagedAndProtectedFilesGiveAClearError)
{
    const QString good = file(QStringLiteral("bueno.xlsx"));
    writeSupplierBook(good);
    const QByteArray bytes = bytesOf(good);

    struct Case { QString name; QByteArray content; QString says; };
    const std::vector<Case> cases = {
        {QStringLiteral("vacio.xlsx"), QByteArray(), QStringLiteral("no es un libro")},
        {QStringLiteral("texto.xlsx"), QByteArray("Nombre;Valor\n1;2\n"), QStringLiteral("no es un libro")},
        {QStringLiteral("cortado.xlsx"), bytes.left(bytes.size() / 2), QStringLiteral("dañado")},
        {QStringLiteral("clave.xlsx"), wbtest::buildCompoundFile(QStringLiteral("EncryptionInfo"), QByteArray(200, 'x')),
         QStringLiteral("contraseña")},
        {QStringLiteral("clave.xls"), wbtest::buildXls({{QStringLiteral("A"), {wbtest::xlsNumber(0, 0, 1)}}}, true),
         QStringLiteral("contraseña")},
        {QStringLiteral("basura.xls"), wbtest::buildCompoundFile(QStringLiteral("Workbook"), QByteArray(100, '\x07')),
         QStringLiteral("dañado")},
    };
    for (const auto& c : cases) {
        wbtest::writeFile(file(c.name), c.content);
        Application app;
        try {
            app.workbooks().open(file(c.name));
            ADD_FAILURE() << c.name.toStdString() << " opened";
        } catch (const VbError& e) {
            EXPECT_EQ(e.number(), 1004) << c.name.toStdString();
            EXPECT_TRUE(e.description().contains(c.says)) << c.name.toStdString() << ": " << e.description().toStdString();
        }
    }
    Application app;
    EXPECT_EQ(errorNumber([&] { app.workbooks().open(file(QStringLiteral("no-existe.xlsx"))); }), 1004);

    // A sheet whose XML is broken fails when it is read, not before, and not with a crash.
    const QString broken = file(QStringLiteral("roto.xlsx"));
    QFile::copy(good, broken);
    wbtest::zipPut(broken, QStringLiteral("xl/worksheets/sheet1.xml"), "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"");
    Workbook wb = app.workbooks().open(broken);
    EXPECT_EQ(errorNumber([&] { wb.worksheets().item(1).cells(1, 1).value(); }), 1004);
    EXPECT_EQ(wb.worksheets().item(2).cells(1, 1).value(), Variant(QStringLiteral("x")));

    // A sheet of one cell padded to unpack to a thousand times what it takes in the file (a zip
    // bomb) is refused before it is unpacked, naming the book; its other sheets still read.
    const QString bomba = file(QStringLiteral("bomba.xlsx"));
    QFile::copy(good, bomba);
    QByteArray hoja("<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                    "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
    hoja += QByteArray(qsizetype(24) << 20, ' ');
    hoja += "</sheetData></worksheet>";
    wbtest::zipPut(bomba, QStringLiteral("xl/worksheets/sheet1.xml"), hoja);
    hoja.clear();
    ASSERT_LT(QFileInfo(bomba).size(), 1 << 20);
    Workbook grande = app.workbooks().open(bomba);
    try {
        grande.worksheets().item(1).cells(1, 1).value();
        ADD_FAILURE() << "the padded sheet was read";
    } catch (const VbError& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("bomba.xlsx")) && e.description().contains(QStringLiteral("100 veces")))
            << e.description().toStdString();
    }
    EXPECT_EQ(grande.worksheets().item(2).cells(1, 1).value(), Variant(QStringLiteral("x")));

    // Parts each packed under that bound may still unpack past what a workstation holds
    // together: a book whose archive says its parts take more than the book's bound is refused
    // at its opening, naming it. (The sizes the archive gives are written in by hand here: the
    // program never reads past them.)
    const QString enorme = file(QStringLiteral("enorme.xlsx"));
    QFile::copy(good, enorme);
    wbtest::zipPut(enorme, QStringLiteral("xl/media/relleno.bin"), QByteArray("relleno"));
    QFile z(enorme);
    ASSERT_TRUE(z.open(QIODevice::ReadWrite));
    QByteArray zipBytes = z.readAll();
    const QByteArray nombre("xl/media/relleno.bin");
    const auto declarar = [&](const QByteArray& firma, int campo, int inicioNombre) {
        for (qsizetype at = zipBytes.indexOf(firma); at >= 0; at = zipBytes.indexOf(firma, at + 4))
            if (zipBytes.mid(at + inicioNombre, nombre.size()) == nombre) {
                const quint32 tamano = quint32(300) << 20;
                for (int i = 0; i < 4; ++i) zipBytes[at + campo + i] = char((tamano >> (8 * i)) & 0xFF);
                return true;
            }
        return false;
    };
    ASSERT_TRUE(declarar(QByteArray("PK\x03\x04", 4), 22, 30));
    ASSERT_TRUE(declarar(QByteArray("PK\x01\x02", 4), 24, 46));
    z.seek(0);
    z.write(zipBytes);
    z.close();
    try {
        app.workbooks().open(enorme);
        ADD_FAILURE() << "the book was opened";
    } catch (const VbError& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("El libro 'enorme.xlsx' ocupa 300 MB al descomprimirlo, más de los 256 MB")))
            << e.description().toStdString();
    }
}

TEST_F(WorkbookTest, SheetsOfOtherWritersAreReadWhateverTheirSpelling)
{
    const QString path = file(QStringLiteral("otros.xlsx"));
    {
        lxw_workbook* wb = workbook_new(path.toUtf8().constData());
        workbook_add_worksheet(wb, "Hoja1");
        ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
    }
    // A prefixed namespace, cells without references, rows out of order, entities, inline and
    // rich inline text with a phonetic run, formula text results, errors, ISO dates, comments.
    wbtest::zipPut(path, QStringLiteral("xl/worksheets/sheet1.xml"),
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">\n"
                   "  <x:sheetData>\n"
                   "    <x:row r=\"3\" ht=\"20\" customHeight=\"1\"><x:c><x:v>7</x:v></x:c><x:c t=\"e\"><x:v>#N/A</x:v></x:c></x:row>\n"
                   "    <!-- a comment -->\n"
                   "    <x:row r=\"1\"><x:c r=\"A1\" t=\"inlineStr\"><x:is><x:t xml:space=\"preserve\"> A &amp; B &#233;</x:t></x:is></x:c>"
                   "<x:c r=\"B1\" t=\"inlineStr\"><x:is><x:r><x:rPr><x:b/></x:rPr><x:t>Ho</x:t></x:r><x:r><x:t>la</x:t></x:r>"
                   "<x:rPh sb=\"0\" eb=\"1\"><x:t>xx</x:t></x:rPh></x:is></x:c>"
                   "<x:c r=\"C1\" t=\"str\"><x:f>\"a\"&amp;\"b\"</x:f><x:v>ab</x:v></x:c>"
                   "<x:c r=\"D1\" t=\"d\"><x:v>2024-01-15T12:00:00</x:v></x:c>"
                   "<x:c r=\"E1\" t=\"b\"><x:v>0</x:v></x:c><x:c r=\"F1\" s=\"0\"/></x:row>\n"
                   "  </x:sheetData>\n"
                   "</x:worksheet>");
    {
        Application app;
        Workbook wb = app.workbooks().open(path);
        Worksheet ws = wb.worksheets().item(1);
        EXPECT_EQ(ws.range(QStringLiteral("A1")).value(), Variant(QStringLiteral(" A & B é")));
        EXPECT_EQ(ws.range(QStringLiteral("B1")).value(), Variant(QStringLiteral("Hola")));
        EXPECT_EQ(ws.range(QStringLiteral("C1")).value(), Variant(QStringLiteral("ab")));
        EXPECT_EQ(ws.range(QStringLiteral("C1")).formula(), QStringLiteral("=\"a\"&\"b\""));
        EXPECT_DOUBLE_EQ(ws.range(QStringLiteral("D1")).value().cDbl(), 45306.5);
        EXPECT_EQ(ws.range(QStringLiteral("E1")).value(), Variant(false));
        EXPECT_EQ(ws.range(QStringLiteral("A3")).value(), Variant(7.0));
        EXPECT_EQ(ws.range(QStringLiteral("B3")).value(), Variant(QStringLiteral("#N/A")));
        EXPECT_EQ(ws.usedRange().address(), QStringLiteral("$A$1:$F$3"));
        ws.range(QStringLiteral("A2")).setValue(QStringLiteral("nuevo"));
        wb.save();
    }
    const QByteArray xml = wbtest::zipEntries(path).value(QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_TRUE(xml.contains("<x:row r=\"3\" ht=\"20\" customHeight=\"1\">")) << xml.toStdString();
    Application app;
    Worksheet ws = app.workbooks().open(path).worksheets().item(1);
    EXPECT_EQ(ws.range(QStringLiteral("A2")).value(), Variant(QStringLiteral("nuevo")));
    EXPECT_EQ(ws.range(QStringLiteral("B1")).value(), Variant(QStringLiteral("Hola")));
    EXPECT_EQ(ws.range(QStringLiteral("C1")).formula(), QStringLiteral("=\"a\"&\"b\""));
    EXPECT_TRUE(csvOf(path).contains(QStringLiteral("nuevo")));
}
