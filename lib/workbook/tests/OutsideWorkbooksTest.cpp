// Workbooks written by an outside spreadsheet program (the files under fixtures/): the same
// book as .xlsx and as legacy .xls reads the same, formula results and number formats
// included; a book edited here leaves no stale formula result behind.
#include "TestFiles.h"
#include "Workbook.h"

#include "VbDate.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace telvar;
using namespace telvar::xl;

namespace {

QString fixture(const char* name) { return QStringLiteral(TELVAR_WORKBOOK_FIXTURES "/") + QLatin1String(name); }

OpenOptions soloLectura()
{
    OpenOptions o;
    o.readOnly = true;
    return o;
}

TEST(OutsideWorkbooks, XlsxAndXlsReadTheSame)
{
    for (const char* name : {"formulas-libreoffice.xlsx", "formulas-libreoffice.xls"}) {
        SCOPED_TRACE(name);
        Application app;
        Workbook wb = app.workbooks().open(fixture(name), soloLectura());
        Worksheet h = wb.worksheets().item(1);
        EXPECT_EQ(h.cells(1, 1).text(), QStringLiteral("1.500,50"));
        EXPECT_EQ(h.cells(2, 1).text(), QStringLiteral("19%"));
        EXPECT_EQ(h.cells(3, 1).value(), Variant(3001.0));   // formula results
        EXPECT_EQ(h.cells(3, 1).text(), QStringLiteral("3.001,00"));
        EXPECT_EQ(h.cells(3, 2).value(), Variant(5.0));
        // The legacy file keeps no text result for a text formula (the writer stores 0 there).
        if (QByteArray(name).endsWith(".xlsx")) {
            EXPECT_EQ(h.cells(4, 1).value(), Variant(QStringLiteral("Total 3")));
        }
        EXPECT_EQ(h.cells(4, 2).value(), Variant(true));
        // A time of day alone has no date part.
        const Variant hora = h.cells(5, 1).value();
        EXPECT_EQ(hora.type(), VarType::Date);
        EXPECT_NEAR(hora.cDate(), (13 * 60 + 45) / 1440.0, 1e-9);
        EXPECT_EQ(h.cells(5, 2).value(), Variant::fromDate(VbDate::fromQDateTime(QDateTime(QDate(2026, 3, 4), QTime(0, 0)))));
    }
}

// Early dates as LibreOffice writes them (it writes 28 February 1900 as the serial 60, the day
// the other reckoning gives a 29th), a date-time with seconds, and a hidden sheet: the legacy
// file reads as the .xlsx does, cell for cell.
TEST(OutsideWorkbooks, EarlyDatesAndHiddenSheetsOfXlsReadAsInXlsx)
{
    QStringList leidos[2];
    int k = 0;
    for (const char* name : {"fechas-libreoffice.xlsx", "fechas-libreoffice.xls"}) {
        SCOPED_TRACE(name);
        Application app;
        Workbook wb = app.workbooks().open(fixture(name), soloLectura());
        Worksheet h = wb.worksheets().item(1);
        const auto dia = [&](int fila) {
            return VbDate::toQDateTime(h.cells(fila, 1).value().cDate()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        };
        EXPECT_EQ(dia(2), "1900-02-28 00:00:00");
        EXPECT_EQ(dia(4), "1900-03-01 00:00:00");
        EXPECT_EQ(dia(5), "2026-03-04 13:14:15");
        for (int fila = 2; fila <= 5; ++fila) leidos[k] << dia(fila) + u' ' + h.cells(fila, 1).text();
        EXPECT_EQ(h.visible(), xlSheetVisible);
        EXPECT_EQ(wb.worksheets().item(2).visible(), xlSheetHidden);
        ++k;
    }
    EXPECT_EQ(leidos[1], leidos[0]);
}

// A template edited here: the formulas' cached results are dropped on save, so that a program
// that does not recalculate on load computes them; read back, such a cell has no value.
TEST(OutsideWorkbooks, AnEditedTemplateKeepsNoStaleResult)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plantilla.xlsx"));
    ASSERT_TRUE(QFile::copy(fixture("formulas-libreoffice.xlsx"), path));
    {
        Application app;
        Workbook wb = app.workbooks().open(path);
        wb.worksheets().item(1).cells(1, 2).setValue(10.0);
        EXPECT_TRUE(wb.save().isEmpty());
        wb.close();
    }
    const QByteArray hoja = wbtest::zipEntries(path).value(QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_TRUE(hoja.contains("<f aca=\"false\">B1+B2</f></c>")) << hoja.toStdString();
    EXPECT_FALSE(hoja.contains("<v>5</v>"));
    EXPECT_FALSE(hoja.contains("<v>3001</v>"));
    Application app;
    Worksheet h = app.workbooks().open(path, soloLectura()).worksheets().item(1);
    EXPECT_TRUE(h.cells(3, 2).hasFormula());
    EXPECT_TRUE(h.cells(3, 2).value().isEmpty());
    EXPECT_EQ(h.cells(1, 2).value(), Variant(10.0));
}

} // namespace
