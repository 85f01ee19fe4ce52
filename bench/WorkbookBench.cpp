// Writes a workbook of N rows x 10 columns through the workbook layer and through
// libxlsxwriter, then reads the same file through the layer and with xlsx2csv, each in
// alternated pairs. Usage: workbook_bench [rows] [folder] [pairs]

#include "BenchPares.h"
#include "Workbook.h"

#include "VbDate.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <xlsxwriter.h>

using namespace telvar;
using namespace telvar::xl;

namespace {

// The row generator both writers share: codes, texts, quantities, prices, dates.
struct RowData {
    // note is empty on six rows of seven; both writers then leave the cell out, so the two
    // workbooks hold the same cells.
    QString code, name, brand, unit, note;
    double qty, price, total, rate, date;
};

// Depends on i alone, so both writers and each repeat get the same data. Row 7 gives P000007, Sur,
// MT, the note, quantity 8, price 1000 + 7 x 13.25 = 1092.75 and total 8742.
RowData rowAt(int i)
{
    static const char* brands[] = {"ACME", "Norte", "Sur", "Delta", "Omega"};
    static const char* units[] = {"UND", "CAJA", "KG", "MT"};
    RowData r;
    r.code = QStringLiteral("P%1").arg(i, 6, 10, QChar(u'0'));
    // Names repeat after 5000 rows while codes do not, which mixes repeated and distinct texts.
    r.name = QStringLiteral("Producto de prueba número %1").arg(i % 5000);
    r.brand = QString::fromLatin1(brands[i % 5]);
    r.unit = QString::fromLatin1(units[i % 4]);
    r.note = i % 7 == 0 ? QStringLiteral("revisar") : QString();
    r.qty = double(i % 250 + 1);
    r.price = 1000.0 + (i % 997) * 13.25;
    r.total = r.qty * r.price;
    r.rate = 0.19;
    r.date = 45292 + (i % 365);
    return r;
}

double seconds(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e9; }

double writeLayer(const QString& path, int rows)
{
    // Started before the Application is made: the time covers start-up, making the rows, setting
    // the cells and the save.
    QElapsedTimer t;
    t.start();
    Application app;
    Workbook wb = app.workbooks().add();
    Worksheet ws = wb.worksheets().item(1);
    const QStringList heads = {"CODIGO", "NOMBRE", "MARCA", "UNIDAD", "NOTA", "CANT", "PRECIO", "TOTAL", "IVA", "FECHA"};
    for (int c = 0; c < heads.size(); ++c)
        ws.cells(1, c + 1).setValue(heads[c]);
    for (int i = 0; i < rows; ++i) {
        const RowData d = rowAt(i);
        // Cells count from 1 and row 1 has the headings, so item 0 goes to row 2.
        const int r = i + 2;
        ws.cells(r, 1).setValue(d.code);
        ws.cells(r, 2).setValue(d.name);
        ws.cells(r, 3).setValue(d.brand);
        ws.cells(r, 4).setValue(d.unit);
        if (!d.note.isEmpty())
            ws.cells(r, 5).setValue(d.note);
        ws.cells(r, 6).setValue(d.qty);
        ws.cells(r, 7).setValue(d.price);
        ws.cells(r, 8).setValue(d.total);
        ws.cells(r, 9).setValue(d.rate);
        // Passed as a date and not as a bare number, to match the date format the other writer
        // sets.
        ws.cells(r, 10).setValue(Variant::fromDate(d.date));
    }
    wb.saveAs(path);
    return seconds(t);
}

double writeLibxlsxwriter(const QString& path, int rows)
{
    QElapsedTimer t;
    t.start();
    lxw_workbook* wb = workbook_new(path.toUtf8().constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    lxw_format* date = workbook_add_format(wb);
    // Index 14 is a built-in date format of the xlsx format. Dates are stored there as plain
    // numbers, so without it the column would show as numbers.
    format_set_num_format_index(date, 14);
    const char* heads[] = {"CODIGO", "NOMBRE", "MARCA", "UNIDAD", "NOTA", "CANT", "PRECIO", "TOTAL", "IVA", "FECHA"};
    for (int c = 0; c < 10; ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), heads[c], nullptr);
    for (int i = 0; i < rows; ++i) {
        const RowData d = rowAt(i);
        // This library counts rows and columns from 0, so item 0 goes to row 1, the same sheet row
        // as in writeLayer.
        const lxw_row_t r = lxw_row_t(i + 1);
        // The UTF-8 bytes live only until the call ends, which is enough because the library keeps
        // its own copy of the text.
        worksheet_write_string(ws, r, 0, d.code.toUtf8().constData(), nullptr);
        worksheet_write_string(ws, r, 1, d.name.toUtf8().constData(), nullptr);
        worksheet_write_string(ws, r, 2, d.brand.toUtf8().constData(), nullptr);
        worksheet_write_string(ws, r, 3, d.unit.toUtf8().constData(), nullptr);
        if (!d.note.isEmpty())
            worksheet_write_string(ws, r, 4, d.note.toUtf8().constData(), nullptr);
        worksheet_write_number(ws, r, 5, d.qty, nullptr);
        worksheet_write_number(ws, r, 6, d.price, nullptr);
        worksheet_write_number(ws, r, 7, d.total, nullptr);
        worksheet_write_number(ws, r, 8, d.rate, nullptr);
        worksheet_write_number(ws, r, 9, d.date, date);
    }
    // The file is written here, so the close has to be inside the timed part. It also frees wb and
    // all that belongs to it.
    if (workbook_close(wb) != LXW_NO_ERROR)
        std::fprintf(stderr, "libxlsxwriter failed\n");
    return seconds(t);
}

// Reads every cell of the used range, as the import routines do, and checks a sum so the
// work cannot be skipped.
double readLayer(const QString& path, double& checksum, long long& cells)
{
    QElapsedTimer t;
    t.start();
    Application app;
    Workbook wb = app.workbooks().open(path);
    Worksheet ws = wb.worksheets().item(1);
    const Range used = ws.usedRange();
    checksum = 0;
    cells = 0;
    // Goes by the used range's own first row and column. For 100,000 rows that is 100,001 x 10 =
    // 1,000,010 cells, with the headings and the empty notes among them.
    for (int r = used.row(); r < used.row() + used.rowCount(); ++r)
        for (int c = used.column(); c < used.column() + used.columnCount(); ++c) {
            const Variant v = ws.cells(r, c).value();
            ++cells;
            if (v.isNumber())
                checksum += v.cDbl();
        }
    // Closed without saving, so the input stays as it was for the next pair.
    wb.close(false);
    return seconds(t);
}

// The layer's read in a process of its own, as xlsx2csv runs in one: both pay for starting
// up and for fresh memory.
double readLayerProcess(const QString& self, const QString& path, QString& report)
{
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(self, {QStringLiteral("--read"), path});
    // -1 waits without a limit; the default of 30 seconds could cut off a long read. A program
    // that could not be started also ends up here.
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        std::fprintf(stderr, "reader failed: %s\n", p.readAllStandardError().constData());
    // Overwritten on each run, so main prints the line of the last one.
    report = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    return seconds(t);
}

// Takes in the start of the process and the writing of the CSV file, as its counterpart takes in
// its own start-up.
double readXlsx2csv(const QString& path, const QString& csv)
{
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(QStringLiteral("xlsx2csv"), {path, csv});
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        std::fprintf(stderr, "xlsx2csv failed: %s\n", p.readAllStandardError().constData());
    return seconds(t);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication qapp(argc, argv);
    // Child mode, started by readLayerProcess. It is tested first because otherwise --read would
    // be taken as the row count. Its single output line is what the parent keeps as the report.
    if (argc > 2 && QByteArray(argv[1]) == "--read") {
        double sum = 0;
        long long cells = 0;
        // The returned time is not used: the parent's clock also covers the start of this process.
        readLayer(QString::fromLocal8Bit(argv[2]), sum, cells);
        std::printf("%lld cells, checksum %.2f\n", cells, sum);
        return 0;
    }
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int pares = argc > 3 ? std::atoi(argv[3]) : 5;
    // Removes its folder when main ends, so it has to live through both measures. Files written to
    // a folder given by the caller stay.
    QTemporaryDir tmp;
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : tmp.path();
    QDir().mkpath(folder);
    const QString ours = folder + QStringLiteral("/capa.xlsx");
    // Both readers use this file, so the write measure has to run before the read one.
    const QString theirs = folder + QStringLiteral("/libxlsxwriter.xlsx");

    // The write has no target of its own: it shows what the layer's save costs.
    bench::Informar(QStringLiteral("write of %1 rows x 10 columns, layer").arg(rows), QStringLiteral("libxlsxwriter"),
                    bench::Alternar(pares, [&] { return writeLayer(ours, rows); }, [&] { return writeLibxlsxwriter(theirs, rows); }),
                    0);

    // The program starts itself again for the read, so its own path is needed.
    const QString self = QCoreApplication::applicationFilePath();
    QString report;
    // The layer must read faster than xlsx2csv.
    bench::Informar(QStringLiteral("read of every cell, layer in its own process"), QStringLiteral("xlsx2csv"),
                    bench::Alternar(pares, [&] { return readLayerProcess(self, theirs, report); },
                                    [&] { return readXlsx2csv(theirs, folder + QStringLiteral("/salida.csv")); }),
                    1.0);
    std::printf("layer's read: %s\n", report.toUtf8().constData());
    return 0;
}
