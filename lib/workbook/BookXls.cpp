#include "Book.h"

#include <QDateTime>
#include <QFile>
#include <freexl.h>

namespace telvar::xl::detail {

namespace {

struct XlsHandle {
    const void* h = nullptr;
    ~XlsHandle()
    {
        if (h)
            freexl_close(h);
    }
};

} // namespace

void Book::loadXls(const QString& file)
{
    const QString bookName = name;
    XlsHandle x;
    const QByteArray native = QFile::encodeName(file);
    const int rc = freexl_open(native.constData(), &x.h);
    if (rc != FREEXL_OK)
        fail(kErrApp, QStringLiteral("El archivo '%1' no es un libro de Excel o está dañado (código %2).").arg(bookName).arg(rc));
    unsigned int info = 0;
    if (freexl_get_info(x.h, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        fail(kErrApp, QStringLiteral("El libro '%1' está protegido con contraseña y no se puede abrir.").arg(bookName));
    unsigned int count = 0;
    if (freexl_get_info(x.h, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        fail(kErrApp, QStringLiteral("El archivo '%1' no es un libro de Excel o está dañado.").arg(bookName));

    createNew(bookName, 0);
    const int dateStyle = styles.derive(0, XfChange::format(builtinNumberFormat(14)));
    const int dateTimeStyle = styles.derive(0, XfChange::format(builtinNumberFormat(22)));
    const int timeStyle = styles.derive(0, XfChange::format(builtinNumberFormat(21)));

    for (unsigned int i = 0; i < count; ++i) {
        const char* utf8 = nullptr;
        if (freexl_get_worksheet_name(x.h, static_cast<unsigned short>(i), &utf8) != FREEXL_OK)
            fail(kErrApp, QStringLiteral("El archivo '%1' está dañado.").arg(bookName));
        QString sheetName = QString::fromUtf8(utf8 ? utf8 : "");
        if (sheetName.isEmpty() || sheetByName(sheetName))
            sheetName = uniqueSheetName();
        auto sh = addWorksheet(int(sheets.size()), sheetName);
        if (freexl_select_active_worksheet(x.h, static_cast<unsigned short>(i)) != FREEXL_OK)
            fail(kErrApp, QStringLiteral("El archivo '%1' está dañado.").arg(bookName));
        unsigned int rows = 0;
        unsigned short cols = 0;
        if (freexl_worksheet_dimensions(x.h, &rows, &cols) != FREEXL_OK)
            fail(kErrApp, QStringLiteral("El archivo '%1' está dañado.").arg(bookName));
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue v;
                if (freexl_get_cell_value(x.h, r, c, &v) != FREEXL_OK)
                    fail(kErrApp, QStringLiteral("El archivo '%1' está dañado.").arg(bookName));
                if (v.type == FREEXL_CELL_NULL)
                    continue;
                Cell& cell = sh->obtainCell(int(r) + 1, int(c) + 1);
                switch (v.type) {
                case FREEXL_CELL_INT:
                    cell.kind = CellKind::Number;
                    cell.num = v.value.int_value;
                    break;
                case FREEXL_CELL_DOUBLE:
                    cell.kind = CellKind::Number;
                    cell.num = v.value.double_value;
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                    cell.kind = CellKind::String;
                    cell.setText(sst, QString::fromUtf8(v.value.text_value ? v.value.text_value : ""));
                    break;
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME: {
                    const QString t = QString::fromUtf8(v.value.text_value ? v.value.text_value : "");
                    QDateTime dt;
                    if (v.type == FREEXL_CELL_DATE)
                        dt = QDateTime(QDate::fromString(t, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
                    else if (v.type == FREEXL_CELL_DATETIME)
                        dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                    else
                        dt = QDateTime(QDate(1899, 12, 30), QTime::fromString(t, QStringLiteral("HH:mm:ss")));
                    cell.kind = CellKind::Number;
                    cell.num = v.type == FREEXL_CELL_TIME ? QTime(0, 0).msecsTo(dt.time()) / 86400000.0
                                                          : dateTimeToSerial(dt, false);
                    cell.style = v.type == FREEXL_CELL_DATE ? dateStyle : v.type == FREEXL_CELL_DATETIME ? dateTimeStyle : timeStyle;
                    break;
                }
                default:
                    break;
                }
            }
        }
    }
    if (sheets.empty())
        fail(kErrApp, QStringLiteral("El archivo '%1' no tiene hojas.").arg(bookName));
    name = bookName;
    source = SourceKind::Xls;
    changed = false;
    cellsDirty_ = false;
}

} // namespace telvar::xl::detail
