// Excel export of recordsets, saved to a file the user picks, read back through the workbook layer.
#include <gtest/gtest.h>

#include <cmath>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "BaseDatosPrueba.h"
#include "ImprimirQt.h"
#include "RecordStore.h"
#include "TsrRSs.h"
#include "TsrSistemaArchivos.h"
#include "Workbook.h"

using namespace telvar::dbaccess;
using telvar::test::answers;

// Drives ExportarExcel from a scratch table to a saved .xlsx and checks how SQL values, sheet
// names and dialog replies turn into cells and files. Each test opens a connection, fills tables
// whose names no other test uses, and points the application path at a temporary directory. The
// replies to the save dialog and message boxes are queued before the export, in the order they
// should be asked, and EXPECT_ALL_ANSWERED follows it. The saved book is then reopened to check
// its cells, in one test through openpyxl instead of the workbook layer. Tests about the dialogs
// look at which files exist in the directory.
class ExportarExcelTest : public telvar::test::ScratchDbSuite<ExportarExcelTest> {};

TEST_F(ExportarExcelTest, OneSheetPerRecordsetWithHeadersAndTexts) {
    auto ed = telvar::test::openTsrADO(db().name());
    ASSERT_TRUE(ed);
    db().raw().exec("CREATE TABLE prod (codigo VARCHAR(10), precio DECIMAL(10,2), nota VARCHAR(10))");
    // The two prices fall on either side of the filter set below: 1500.5 passes "precio > 100" and
    // 2 does not, so only the '00123' row should reach the sheet.
    db().raw().exec("INSERT INTO prod VALUES ('00123', 1500.5, NULL), ('=1+1', 2, 'x')");
    db().raw().exec("CREATE TABLE vacia (a INT)");
    QTemporaryDir tmp;
    telvar::TsrSistemaArchivos::setRutaApp(tmp.path());
    TsrRSs grupo;
    auto rs = ed->OpenRS("SELECT * FROM prod ORDER BY precio DESC");
    ASSERT_TRUE(rs);
    // The filter is set on the open recordset, not in its SQL, so the query still returns both
    // rows and the export itself has to respect the filter.
    rs->setFilter("precio > 100");
    grupo.Add(rs, "Productos");
    grupo.Add(ed->OpenRS("SELECT * FROM vacia"), "Vacia");
    // Sheet names must be unique within the group regardless of case, so "PRODUCTOS" collides with
    // "Productos" and is refused before any export starts.
    EXPECT_THROW(grupo.Add(rs, "PRODUCTOS"), telvar::VbError);
    const QString archivo = tmp.path() + "/salida.xlsx";
    // A recordset without rows is announced but does not stop the export: the book still gets its
    // "Vacia" sheet, checked at the end as sheet 2.
    answers().answerMessage(telvar::vbOK).text("No Hay Registros para la hoja [Vacia]");
    answers().answerSaveFile(archivo).title("Generando archivos de Copia de Seguridad");
    // With a null recordset and an empty name, both the data and the sheet names come from the
    // group.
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
    // A NULL in the table leaves the cell empty, not holding an empty text or a zero.
    EXPECT_TRUE(hoja.cells(2, 3).value().isEmpty());
    EXPECT_TRUE(hoja.cells(3, 1).value().isEmpty());  // filtered out
    EXPECT_EQ(libro.worksheets().item(2).name(), "Vacia");
}

// Times are durations (beyond a day, negative) under a duration format; whole numbers beyond
// what a cell's number holds keep every digit.
TEST_F(ExportarExcelTest, TimesAsDurationsAndLargeIntegersExact) {
    auto ed = telvar::test::openTsrADO(db().name());
    ASSERT_TRUE(ed);
    db().raw().exec("CREATE TABLE medidas (id INT, h TIME, n BIGINT, u BIGINT UNSIGNED)");
    // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold, and
    // 18446744073709551615 is 2^64 - 1, the top of BIGINT UNSIGNED. 838:59:59 is the longest value
    // a TIME column takes.
    db().raw().exec("INSERT INTO medidas VALUES (1, '838:59:59', 9007199254740993, 18446744073709551615), "
                    "(2, '-01:02:03', -9007199254740993, 5), (3, '13:45:00', 42, 0)");
    QTemporaryDir tmp;
    telvar::TsrSistemaArchivos::setRutaApp(tmp.path());
    auto rs = ed->OpenRS("SELECT * FROM medidas ORDER BY id");
    ASSERT_TRUE(rs);
    const QString archivo = tmp.path() + "/medidas.xlsx";
    answers().answerSaveFile(archivo).title("Generando archivos de Copia de Seguridad");
    ed->ExportarExcel(&rs, false, "Medidas");
    EXPECT_ALL_ANSWERED();

    telvar::xl::Application app;
    auto hoja = app.workbooks().open(archivo).worksheets().item(1);
    // fila is the sheet row: the headers take row 1, so the record with id 1 is on row 2. A null
    // hora marks the negative duration, -01:02:03, which is 3600 + 120 + 3 = 3723 seconds and is
    // compared as the day fraction -3723 / 86400.
    const struct {
        int fila;
        const char* hora;
        const char* n;
        const char* u;
    } casos[] = {{2, "838:59:59", "9007199254740993", "18446744073709551615"},
                 {3, nullptr, "-9007199254740993", "5"},
                 {4, "13:45:00", "42", "0"}};
    for (const auto& c : casos) {
        // The brackets in [h] let the hours run past 24; a plain h would show only what is left
        // after whole days.
        EXPECT_EQ(hoja.cells(c.fila, 2).numberFormat(), "[h]:mm:ss") << c.fila;
        // A negative duration is shown by no date format: its number is read.
        if (c.hora) EXPECT_EQ(hoja.cells(c.fila, 2).text(), c.hora) << c.fila;
        else EXPECT_DOUBLE_EQ(hoja.cells(c.fila, 2).value().cDbl(), -3723 / 86400.0);
        // Compared as text because reading it as a double would round 9007199254740993 to
        // 9007199254740992 and hide a lost digit.
        EXPECT_EQ(hoja.cells(c.fila, 3).value().toText(), c.n) << c.fila;
        EXPECT_EQ(hoja.cells(c.fila, 4).value().toText(), c.u) << c.fila;
    }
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
        // Clears the previous case's script and record of questions, so that the index into
        // asked() below counts from this case's first dialog.
        answers().reset();
        const QString archivo = tmp.path() + "/" + c.nombre + ".xlsx";
        auto rs = ed->OpenRS("SELECT * FROM cancelar");
        ASSERT_TRUE(rs);
        answers().cancel(telvar::Question::Kind::SaveFile).title(titulo);
        answers().answerMessage(c.respuesta).title("Error inesperado").text(error);
        // Only Retry brings a second save dialog. For Ignore and Abort none is queued, since the
        // export must end after the error message.
        if (c.guarda) answers().answerSaveFile(archivo).title(titulo);
        ed->ExportarExcel(&rs, false, "Hoja");
        EXPECT_ALL_ANSWERED();
        const auto preguntas = answers().asked();
        ASSERT_GE(preguntas.size(), 2);
        // Question 0 is the cancelled dialog and question 1 the error message. The low four bits
        // of a message box style hold its button set, so the mask drops the icon and other flags.
        EXPECT_EQ(preguntas[1].style & 0xF, telvar::vbAbortRetryIgnore);
        EXPECT_EQ(QFile::exists(archivo), c.guarda);
        // Counts all the .xlsx files in the directory, so a book saved under some other name is
        // noticed too. Removing the file afterwards lets the next case start from zero.
        EXPECT_EQ(QDir(tmp.path()).entryList({"*.xlsx"}, QDir::Files).size(), c.guarda ? 1 : 0);
        if (c.guarda) QFile::remove(archivo);
    }

    // A name already taken is refused and asked again; the existing file stays as it was.
    answers().reset();
    const QString ocupado = tmp.path() + "/ocupado.xlsx";
    {
        // The inner block destroys the QFile, which flushes and closes it, so the text is on disk
        // before the export meets the taken name.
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

// Values a cell's number cannot hold as they are: a float as its shortest text, decimals of more
// digits than a double's as text, date-times and times cut to the thousandth (never rounded into the next second, day or year)
// and dates before 1900 as text.
TEST_F(ExportarExcelTest, NumbersAndDateTimesGoAsAWorkbookHoldsThem) {
    auto ed = telvar::test::openTsrADO(db().name());
    ASSERT_TRUE(ed);
    db().raw().exec("CREATE TABLE limites (id INT, f FLOAT, d DECIMAL(30,6), w DECIMAL(65,30), dt DATETIME(6), h TIME(6), "
                    "fe DATE)");
    // The first row puts its date-time and time one microsecond short of the next second, where
    // rounding would carry over: 2026-12-31 23:59:59.999999 would become 2027. Rows two and three
    // hold range ends, a negative time and dates on both sides of 1900.
    db().raw().exec("INSERT INTO limites VALUES "
                    "(1, 0.1, 99999999999999.999999, 0.5, '2026-12-31 23:59:59.999999', '838:59:59.999999', '2026-03-04'), "
                    "(2, -1.5, 12.5, -12345678901234567890123456789012345.123456789012345678901234567890, '9999-12-31 23:59:59.999999', '-00:00:01.5', "
                    "'1899-12-31'), "
                    "(3, 3.4e38, 1234567890.123456, 0.1, '1000-01-01 00:00:00', '13:45:00', '9999-12-31')");
    QTemporaryDir tmp;
    telvar::TsrSistemaArchivos::setRutaApp(tmp.path());
    auto rs = ed->OpenRS("SELECT * FROM limites ORDER BY id");
    ASSERT_TRUE(rs);
    const QString archivo = tmp.path() + "/limites.xlsx";
    answers().answerSaveFile(archivo).title("Generando archivos de Copia de Seguridad");
    ed->ExportarExcel(&rs, false, "Limites");
    EXPECT_ALL_ANSWERED();

    telvar::xl::Application app;
    auto hoja = app.workbooks().open(archivo).worksheets().item(1);
    auto celda = [&](int fila, int col) { return hoja.cells(fila, col); };
    // A FLOAT 0.1 widened straight to a double is about 0.100000001490116. Equality with the
    // double 0.1 holds only if the value goes through its shortest decimal text.
    EXPECT_EQ(celda(2, 2).value(), telvar::Variant(0.1));
    EXPECT_EQ(celda(3, 2).value(), telvar::Variant(-1.5));
    EXPECT_EQ(celda(4, 2).value(), telvar::Variant(3.4e38));
    // Number or text is decided by the value, not the column: 99999999999999.999999 has 20
    // significant digits and goes as text, 12.5 in the same column stays a number, and
    // 1234567890.123456 with its 16 digits is text again.
    EXPECT_EQ(celda(2, 3).value(), telvar::Variant(QStringLiteral("99999999999999.999999")));
    EXPECT_EQ(celda(3, 3).value(), telvar::Variant(12.5));
    EXPECT_EQ(celda(4, 3).value(), telvar::Variant(QStringLiteral("1234567890.123456")));
    EXPECT_EQ(celda(2, 4).value(), telvar::Variant(0.5));
    EXPECT_EQ(celda(4, 4).value(), telvar::Variant(0.1));
    // The inserted value has 30 decimals ending in 0; the text keeps all its significant digits
    // and drops only that last zero.
    EXPECT_EQ(celda(3, 4).value().toText().toStdString(), "-12345678901234567890123456789012345.12345678901234567890123456789");

    // Date-times: the micro-seconds past the thousandth cut, shown by a format with them.
    const auto micros = [&](int fila, int col) { return telvar::ado::microsFromSerial(celda(fila, col).value().cDate()); };
    EXPECT_EQ(micros(2, 5), telvar::ado::microsFromParts(2026, 12, 31, 23, 59, 59, 999000));
    EXPECT_EQ(celda(2, 5).numberFormat(), "m/d/yyyy h:mm:ss.000");
    // Rounding up here would give the year 10000, past the last date a workbook can hold.
    EXPECT_EQ(micros(3, 5), telvar::ado::microsFromParts(9999, 12, 31, 23, 59, 59, 999000));
    EXPECT_EQ(celda(4, 5).value().toText(), "1000-01-01 00:00:00");
    // Durations cut towards zero.
    EXPECT_EQ(std::llround(celda(2, 6).value2().cDbl() * 86400e6), ((838 * 60 + 59) * 60 + 59) * 1000000LL + 999000);
    EXPECT_EQ(celda(2, 6).numberFormat(), "[h]:mm:ss.000");
    EXPECT_DOUBLE_EQ(celda(3, 6).value().cDbl(), -1.5 / 86400);
    // The column is TIME(6), yet a time without a fraction shows no thousandths: the format
    // follows the value in the cell.
    EXPECT_EQ(celda(4, 6).text(), "13:45:00");
    EXPECT_EQ(micros(2, 7), telvar::ado::microsFromParts(2026, 3, 4, 0, 0, 0, 0));
    EXPECT_EQ(celda(3, 7).value().toText(), "1899-12-31");
    EXPECT_EQ(micros(4, 7), telvar::ado::microsFromParts(9999, 12, 31, 0, 0, 0, 0));
}

// DATETIME and TIMESTAMP cells as a spreadsheet program reads them (openpyxl): the value with its
// seconds, under a format that shows them.
TEST_F(ExportarExcelTest, DateTimesShowTheirSecondsInTheProgramUsersHave) {
    auto ed = telvar::test::openTsrADO(db().name());
    ASSERT_TRUE(ed);
    db().raw().exec("CREATE TABLE momentos (id INT, dt DATETIME, ts TIMESTAMP NULL)");
    db().raw().exec("INSERT INTO momentos VALUES (1, '2026-03-04 13:14:15', '2026-03-04 13:14:15')");
    QTemporaryDir tmp;
    telvar::TsrSistemaArchivos::setRutaApp(tmp.path());
    auto rs = ed->OpenRS("SELECT * FROM momentos");
    ASSERT_TRUE(rs);
    const QString archivo = tmp.path() + "/momentos.xlsx";
    answers().answerSaveFile(archivo);
    ed->ExportarExcel(&rs, false, "Momentos");
    EXPECT_ALL_ANSWERED();
    QProcess py;
    // The script takes row 2, the first record, skips the id column and prints each remaining
    // cell's ISO value and number format, joined by a bar.
    py.start(QFile::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3",
             {"-c", "import openpyxl, sys\nh = openpyxl.load_workbook(sys.argv[1]).active\n"
                    "print('|'.join(f'{c.value.isoformat()} {c.number_format}' for c in h[2][1:]))",
              archivo});
    ASSERT_TRUE(py.waitForFinished(60000));
    // A non-zero exit, for example when openpyxl cannot be imported, is a failure under CI and a
    // skip elsewhere, so a developer's machine does not need the package.
    if (py.exitCode() != 0) {
        if (telvar::test::underCI()) FAIL() << "python3 with openpyxl needed: " << py.readAllStandardError().toStdString();
        GTEST_SKIP() << "no python3 with openpyxl";
    }
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).trimmed(),
              "2026-03-04T13:14:15 m/d/yyyy h:mm:ss|2026-03-04T13:14:15 m/d/yyyy h:mm:ss");
}

// An .xls name is only read: the user is told before the save which .xlsx name the book takes,
// and may pick another.
TEST_F(ExportarExcelTest, AnXlsNameIsToldBeforeTheSave) {
    auto ed = telvar::test::openTsrADO(db().name());
    ASSERT_TRUE(ed);
    db().raw().exec("CREATE TABLE IF NOT EXISTS viejo (a INT)");
    db().raw().exec("INSERT INTO viejo VALUES (1)");
    QTemporaryDir tmp;
    telvar::TsrSistemaArchivos::setRutaApp(tmp.path());
    const QString titulo = "Generando archivos de Copia de Seguridad";
    auto rs = ed->OpenRS("SELECT * FROM viejo");
    ASSERT_TRUE(rs);
    // Cancel on the format message returns to the save dialog, so uno.xlsx is never written. The
    // second name ends in .XLS to show that the extension is recognised in capitals too, and OK
    // accepts dos.xlsx.
    answers().answerSaveFile(tmp.path() + "/uno.xls").title(titulo);
    answers().answerMessage(telvar::vbCancel).title("Formato del libro").textContains("'" + tmp.path() + "/uno.xlsx'");
    answers().answerSaveFile(tmp.path() + "/dos.XLS").title(titulo);
    answers().answerMessage(telvar::vbOK).title("Formato del libro").textContains("solo se puede leer");
    ed->ExportarExcel(&rs, false, "Hoja");
    EXPECT_ALL_ANSWERED();
    // Lists files of any extension, so a leftover uno.xlsx or a book written under the .XLS name
    // would also fail here.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList{"dos.xlsx"});
}
