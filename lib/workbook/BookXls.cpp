/*
 * Loads a legacy .xls file into the Book model in two passes over the same file. loadXls walks the
 * sheets through FreeXL and builds sheets and cells with plain values; loadXlsRecords then unpacks
 * the "Workbook" stream from the compound file and overlays stored numbers, formula results,
 * number formats and sheet visibility. The second pass finds sheets by name and mostly amends
 * existing cells, so it has to run last. Both write texts to the book's shared strings and take
 * cell formats from its styles. A failure in the first pass ends the load through fail(), while an
 * unreadable stream only skips the second.
 */
#include "Book.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <cstring>
#include <freexl.h>
#include <optional>

namespace telvar::xl::detail {

namespace {

// Closes the FreeXL handle on every way out of loadXls, including the exceptions raised by fail().
// The handle starts null, so an open that yields nothing closes nothing.
struct XlsHandle {
    const void* h = nullptr;
    ~XlsHandle()
    {
        if (h)
            freexl_close(h);
    }
};

// Little-endian reads: bytes 34 12 give 0x1234. The uchar casts stop a byte of 0x80 or more from
// sign-extending into the high half. Neither function checks bounds, so callers make sure the
// bytes are there.
std::uint16_t u16(const char* p) { return std::uint16_t(uchar(p[0]) | uchar(p[1]) << 8); }
std::uint32_t u32(const char* p) { return std::uint32_t(u16(p)) | std::uint32_t(u16(p + 2)) << 16; }

// The stream of that name in a compound file; nullopt when the file does not hold it whole.
std::optional<QByteArray> compoundStream(const QByteArray& f, const char* wanted)
{
    // The 512-byte minimum covers every header read below; the last of the 109 table entries ends
    // at 76 + 4 * 109 = 512.
    if (f.size() < 512 || !f.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return std::nullopt;
    const char* h = f.constData();
    const int shift = u16(h + 30), miniShift = u16(h + 32);
    // Bounds the shifts before they are used as sizes: 9 gives 512-byte sectors, 12 gives 4096. A
    // mini sector has to be smaller than a sector.
    if (shift < 7 || shift > 16 || miniShift >= shift)
        return std::nullopt;
    const qint64 sec = qint64(1) << shift, mini = qint64(1) << miniShift;
    const std::uint32_t fats = u32(h + 44), dirStart = u32(h + 48), cutoff = u32(h + 56), miniFatStart = u32(h + 60),
                        difat = u32(h + 68), difats = u32(h + 72);
    constexpr std::uint32_t kFin = 0xFFFFFFFA;   // the highest sector number; above it chain ends and marks
    // Sector 0 starts one sector into the file, after the header, hence id + 1: with 512-byte
    // sectors, id 2 is at offset 1536. The product is 64-bit so that a large id cannot wrap. Null
    // means an end mark or a sector not wholly inside the file.
    const auto sector = [&](std::uint32_t id) -> const char* {
        const qint64 at = (qint64(id) + 1) * sec;
        return id < kFin && at + sec <= f.size() ? h + at : nullptr;
    };
    std::vector<std::uint32_t> fatSectors;
    // The header lists the first 109 sectors of the allocation table. Further ones are listed in a
    // linked run of sectors, read next.
    for (int i = 0; i < 109 && fatSectors.size() < fats; ++i)
        fatSectors.push_back(u32(h + 76 + 4 * i));
    for (std::uint32_t k = 0, d = difat; k < difats && fatSectors.size() < fats; ++k) {
        const char* p = sector(d);
        if (!p)
            return std::nullopt;
        // The last four bytes of each such sector link to the next one, so 512 bytes hold 127
        // entries, not 128.
        for (qint64 i = 0; i < sec / 4 - 1 && fatSectors.size() < fats; ++i)
            fatSectors.push_back(u32(p + 4 * i));
        d = u32(p + sec - 4);
    }
    std::vector<std::uint32_t> fat;
    for (std::uint32_t id : fatSectors) {
        const char* p = sector(id);
        if (!p)
            return std::nullopt;
        for (qint64 i = 0; i < sec / 4; ++i)
            fat.push_back(u32(p + 4 * i));
    }
    // A chain of sectors as one block; false for a broken or looping chain.
    const auto chain = [&](std::uint32_t start, const std::vector<std::uint32_t>& table, const auto& read) {
        std::size_t pasos = 0;
        // The range check comes first because the loop step reads table[s]. A valid chain visits
        // each sector at most once, so more steps than table entries means a loop.
        for (std::uint32_t s = start; s < kFin; s = table[s])
            if (s >= table.size() || ++pasos > table.size() || !read(s))
                return false;
        return true;
    };
    // Appends whole sectors, so the result can be longer than the stream; callers compare it with
    // the recorded size and cut it.
    const auto leer = [&](std::uint32_t start, QByteArray& out) {
        return chain(start, fat, [&](std::uint32_t s) {
            const char* p = sector(s);
            if (p)
                out.append(p, sec);
            return p != nullptr;
        });
    };
    QByteArray dir;
    // At least one 128-byte entry is needed: the first is the root, whose start sector is used
    // below for small streams.
    if (!leer(dirStart, dir) || dir.size() < 128)
        return std::nullopt;
    for (qsizetype e = 0; e + 128 <= dir.size(); e += 128) {
        const char* p = dir.constData() + e;
        // The stored length is in bytes and counts the closing null: "Workbook" has 18, giving 18
        // / 2 - 1 = 8 characters. A length of 0 gives -1 and so an empty name.
        const int largo = std::min<int>(u16(p + 64), 64) / 2 - 1;
        QString nombre;
        for (int i = 0; i < largo; ++i)
            nombre += QChar(u16(p + 2 * i));
        // Type 2 is a stream; storages and the root entry are passed over even if the name
        // matches.
        if (p[66] != 2 || nombre.compare(QLatin1String(wanted), Qt::CaseInsensitive) != 0)
            continue;
        const std::uint32_t start = u32(p + 116), size = u32(p + 120);
        QByteArray out;
        // The header's cutoff decides where the data lives: with 4096, a stream of 4096 bytes is
        // in ordinary sectors and one of 4095 in the mini stream.
        if (size >= cutoff) {
            if (!leer(start, out) || out.size() < qsizetype(size))
                return std::nullopt;
        } else {
            // Small streams live in the root's mini stream, in mini sectors of their own table.
            const char* root = dir.constData();
            QByteArray miniStream, miniFatBytes;
            if (!leer(u32(root + 116), miniStream) || !leer(miniFatStart, miniFatBytes))
                return std::nullopt;
            std::vector<std::uint32_t> miniFat;
            for (qsizetype i = 0; i + 4 <= miniFatBytes.size(); i += 4)
                miniFat.push_back(u32(miniFatBytes.constData() + i));
            const bool ok = chain(start, miniFat, [&](std::uint32_t s) {
                // Mini sectors count from the start of the mini stream with no header before them,
                // unlike sector(). With 64-byte ones, number 3 covers bytes 192 to 255 and needs a
                // mini stream of at least 256.
                if ((qint64(s) + 1) * mini > miniStream.size())
                    return false;
                out.append(miniStream.constData() + qint64(s) * mini, mini);
                return true;
            });
            if (!ok || out.size() < qsizetype(size))
                return std::nullopt;
        }
        // Drops the padding that fills the last sector.
        out.truncate(size);
        return out;
    }
    return std::nullopt;
}

// A BIFF8 string: its characters one byte each or two, after a count of `anchoCuenta` bytes
// and a flags byte (rich text and extended data come before the characters).
QString biffString(const char* p, const char* fin, int anchoCuenta)
{
    // Too short for the count and the flags byte: an empty string. Text cut off later gives the
    // characters that fit before `fin`. With a one-byte count, 05 00 48 6F 6A 61 31 reads as
    // "Hoja1".
    if (fin - p < anchoCuenta + 1)
        return QString();
    const int n = anchoCuenta == 1 ? uchar(p[0]) : u16(p);
    p += anchoCuenta;
    const uchar flags = uchar(*p++);
    // Skips the two-byte count of formatting runs, and below it the four-byte size of the extended
    // data; the data they describe follows the characters and is not read.
    if (flags & 0x08)
        p += 2;
    if (flags & 0x04)
        p += 4;
    QString t;
    for (int i = 0; i < n && p < fin; ++i) {
        if (flags & 0x01) {
            if (fin - p < 2)
                break;
            t += QChar(u16(p));
            p += 2;
        } else {
            t += QChar(uchar(*p++));
        }
    }
    return t;
}

// Codes as stored in formula results; 0x2A, the code of #N/A, and unlisted codes take the default.
QString errorText(int code)
{
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    default: return QStringLiteral("#N/A");
    }
}

} // namespace

// What the reader library leaves out of a legacy workbook: the results of formula cells and
// every cell's number format, read from the records of its stream. A stream that cannot be
// read leaves the cells as they are.
void Book::loadXlsRecords(const QString& file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return;
    // BIFF8 workbooks use this stream name. Older ones call it "Book", so they end here and keep
    // what the first pass read.
    std::optional<QByteArray> libro = compoundStream(in.readAll(), "Workbook");
    if (!libro)
        return;
    const char* const b = libro->constData();
    const qsizetype total = libro->size();
    QHash<int, QString> formatos;
    std::vector<int> xfFormato;
    struct HojaXls {
        QString nombre;
        // Offset in the stream where the sheet's own records begin.
        std::uint32_t desde;
        int estado;   // 0 visible, 1 hidden, 2 very hidden
    };
    std::vector<HojaXls> hojas;
    bool fechas1904 = false;
    qsizetype at = 0;
    // First part of the stream, the workbook-wide records up to the first end record (0x000A).
    // `fin` is clamped to the stream, so a record claiming more than is left is read only as far
    // as it goes.
    while (at + 4 <= total) {
        const int tipo = u16(b + at), largo = u16(b + at + 2);
        const char* p = b + at + 4;
        const char* fin = p + std::min<qsizetype>(largo, total - at - 4);
        at += 4 + largo;
        if (tipo == 0x041E && fin - p >= 2)
            formatos.insert(u16(p), biffString(p + 2, fin, 2));
        else if (tipo == 0x00E0 && fin - p >= 4)
            xfFormato.push_back(u16(p + 2));
        else if (tipo == 0x0085 && fin - p >= 6)
            hojas.push_back({biffString(p + 6, fin, 1), u32(p), uchar(p[4]) & 0x03});
        else if (tipo == 0x0022 && fin - p >= 2)
            fechas1904 = u16(p) == 1;
        else if (tipo == 0x000A)
            break;
    }
    QHash<int, int> estiloDe;   // format id -> derived cell format
    // Turns a cell's XF index into a style of this book, or -1 to leave the cell's style alone:
    // index out of range, General (id 0) or a format without a known code. A FORMAT record in the
    // file wins over the built-in code of the same id. Results, -1 included, are cached by format
    // id, so XFs that differ only in font or borders share one style.
    const auto estilo = [&](int xf) {
        if (xf < 0 || xf >= int(xfFormato.size()) || xfFormato[std::size_t(xf)] == 0)
            return -1;
        const int id = xfFormato[std::size_t(xf)];
        if (auto it = estiloDe.constFind(id); it != estiloDe.constEnd())
            return *it;
        const QString codigo = formatos.contains(id) ? formatos.value(id) : builtinNumberFormat(id);
        const int s = codigo.isEmpty() ? -1 : styles.derive(0, XfChange::format(codigo));
        estiloDe.insert(id, s);
        return s;
    };
    // Numbers as the file stores them: the reader library turns date cells into texts of its
    // own reckoning (the serial 60, 29 February 1900, comes back as another day).
    date1904 = fechas1904;
    // Corrects a number already loaded and creates no cell; cells of another kind keep their
    // value. Records count rows and columns from 0, the sheet from 1.
    const auto numero = [&](Sheet& sh, int fila, int col, double v) {
        if (fila >= 65536 || col >= 256)
            return;
        if (Cell* c = sh.findCell(fila + 1, col + 1); c && c->kind == CellKind::Number)
            c->num = v;
    };
    // RK packs a number into 32 bits. Bit 1 marks a 30-bit signed integer, otherwise the bits are
    // the top of a double; bit 0 asks for division by 100. For example 49383 is 12345 * 4 + 3,
    // which gives 12345 / 100 = 123.45.
    const auto rk = [](std::uint32_t r) {
        double v;
        if (r & 0x02) {
            v = double(std::int32_t(r) >> 2);
        } else {
            const std::uint64_t bits = std::uint64_t(r & 0xFFFFFFFCu) << 32;
            std::memcpy(&v, &bits, sizeof v);
        }
        return (r & 0x01) ? v / 100 : v;
    };
    for (const auto& [nombreHoja, desde, estado] : hojas) {
        const auto sh = sheetByName(nombreHoja);
        if (!sh || !sh->worksheet)
            continue;
        if (estado != 0 && sh->state.isEmpty()) {
            try {
                setSheetState(*sh, estado == 2 ? QStringLiteral("veryHidden") : QStringLiteral("hidden"));
            } catch (...) {
                // The only visible sheet stays visible.
            }
        }
        Cell* pendiente = nullptr;   // a formula whose text result comes in the next record
        // Second part: each sheet's records from its own offset up to its end record.
        for (qsizetype k = desde; k + 4 <= total;) {
            const int tipo = u16(b + k), largo = u16(b + k + 2);
            const char* p = b + k + 4;
            const char* fin = p + std::min<qsizetype>(largo, total - k - 4);
            k += 4 + largo;
            if (tipo == 0x000A)
                break;
            const auto formato = [&](int fila, int col, int xf) {
                const int s = estilo(xf);
                if (s < 0 || fila >= 65536 || col >= 256)
                    return;
                if (Cell* c = sh->findCell(fila + 1, col + 1))
                    c->style = s;
            };
            // The text of a formula has to be in the record right after it. `pendiente` points
            // into the row's cells, which a later insertion may move, so any other record clears
            // it.
            if (tipo == 0x0207 && pendiente) {
                pendiente->kind = CellKind::String;
                pendiente->setText(sst, biffString(p, fin, 2));
                pendiente = nullptr;
                continue;
            }
            pendiente = nullptr;
            // The cell records handled below start with row, column and XF index, two bytes each.
            if (fin - p < 6)
                continue;
            const int fila = u16(p), col = u16(p + 2);
            switch (tipo) {
            case 0x0006:   // FORMULA: the result it was saved with
                if (fin - p >= 14 && fila < 65536 && col < 256) {
                    // Creates the cell if the first pass left none. The cell receives only the
                    // result; the formula itself is not kept.
                    Cell& c = sh->obtainCell(fila + 1, col + 1);
                    // The result takes eight bytes from offset 6. FFFF in the last two, which no
                    // ordinary double has, marks a result that is not a number; byte 6 then gives
                    // its type and byte 8 the boolean or error code.
                    if (u16(p + 12) != 0xFFFF) {
                        c.kind = CellKind::Number;
                        std::memcpy(&c.num, p + 6, sizeof c.num);
                    } else if (uchar(p[6]) == 0) {
                        pendiente = &c;
                    } else if (uchar(p[6]) == 1) {
                        c.kind = CellKind::Boolean;
                        c.num = p[8] ? 1 : 0;
                    } else if (uchar(p[6]) == 2) {
                        c.kind = CellKind::Error;
                        c.setText(sst, errorText(uchar(p[8])));
                    } else {
                        c.kind = CellKind::String;
                        c.setText(sst, QString());
                    }
                    // Comes after obtainCell because formato only styles cells that exist.
                    formato(fila, col, u16(p + 4));
                }
                break;
            case 0x0203:   // NUMBER
                if (fin - p >= 14) {
                    double v;
                    std::memcpy(&v, p + 6, sizeof v);
                    numero(*sh, fila, col, v);
                }
                formato(fila, col, u16(p + 4));
                break;
            case 0x027E:   // RK
                if (fin - p >= 10)
                    numero(*sh, fila, col, rk(u32(p + 6)));
                formato(fila, col, u16(p + 4));
                break;
            // Texts, booleans and errors: the value from the first pass stands and only the format
            // is added.
            case 0x00FD: case 0x0204: case 0x0205:
                formato(fila, col, u16(p + 4));
                break;
            case 0x00BD:   // MULRK: a run of numbers, each with its format
                // Each entry is a two-byte XF and a four-byte RK, and the record closes with the
                // last column, two bytes. Asking for 8 bytes keeps that tail from being read as an
                // entry: three numbers from column 2 take 4 + 18 + 2 = 24 bytes and give columns
                // 2, 3 and 4.
                for (const char* q = p + 4; fin - q >= 8; q += 6) {
                    const int c = col + int(q - p - 4) / 6;
                    numero(*sh, fila, c, rk(u32(q + 2)));
                    formato(fila, c, u16(q));
                }
                break;
            default:
                break;
            }
        }
    }
}

void Book::loadXls(const QString& file)
{
    // Set aside before createNew, used in the messages and put back at the end.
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

    // No starting sheets, so the book holds only those added from the file, in its order.
    createNew(bookName, 0);
    // Provisional formats for cells FreeXL reports as dates, dates with time, and times.
    // loadXlsRecords replaces them where the file has a usable format.
    const int dateStyle = styles.derive(0, XfChange::format(builtinNumberFormat(14)));
    const int dateTimeStyle = styles.derive(0, XfChange::format(builtinNumberFormat(22)));
    const int timeStyle = styles.derive(0, XfChange::format(builtinNumberFormat(21)));

    for (unsigned int i = 0; i < count; ++i) {
        const char* utf8 = nullptr;
        if (freexl_get_worksheet_name(x.h, static_cast<unsigned short>(i), &utf8) != FREEXL_OK)
            fail(kErrApp, QStringLiteral("El archivo '%1' está dañado.").arg(bookName));
        QString sheetName = QString::fromUtf8(utf8 ? utf8 : "");
        // An empty or repeated name would not do for a new sheet, so it gets a generated one.
        if (sheetName.isEmpty() || sheetByName(sheetName))
            sheetName = uniqueSheetName();
        auto sh = addWorksheet(int(sheets.size()), sheetName);
        // FreeXL gives dimensions and cell values for the active sheet, so this has to come before
        // both.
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
                // Empty cells are skipped before obtainCell, so they add nothing to the sheet.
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
                    // A time becomes a fraction of a day: "06:00:00" is 21600000 / 86400000 =
                    // 0.25. The 1899 date given to it above plays no part. Dates get a serial in
                    // the 1900 system, which the stored number replaces when loadXlsRecords can
                    // read it.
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
    // Needs the sheets and number cells built above: it looks sheets up by name and corrects only
    // cells that are already numbers.
    loadXlsRecords(file);
    name = bookName;
    source = SourceKind::Xls;
    // Filling the model is not an edit by the user, so the book starts as unchanged.
    changed = false;
    cellsDirty_ = false;
}

} // namespace telvar::xl::detail
