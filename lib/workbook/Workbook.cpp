/*
 * Offers workbooks through light handles (Workbook, Worksheet, Range, Font) that share the Book
 * and Sheet objects beneath them. A call on a handle first checks that its book or sheet is still
 * there, then reads or edits the cells; edits to cells end in touchCells, and formatting goes
 * through Styles::derive, which turns a cell's style index into another. Application owns the list
 * of open books and the active one; Workbooks adds to that list, and Workbook::close takes a book
 * off it and clears its app pointer, which makes handles still held elsewhere fail with an error.
 */
#include "Workbook.h"

#include "Book.h"
#include "RegionalSettings.h"
#include "VbDate.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>

namespace telvar::xl {

using detail::Book;
using detail::Cell;
using detail::CellKind;
using detail::Sheet;
using detail::XfChange;
using detail::fail;
using detail::kErrApp;
using detail::kErrSubscript;

namespace {

// Ranges larger than this are formatted only where cells exist, as a whole-sheet or
// whole-column format would otherwise create millions of cells.
constexpr long long kDenseLimit = 1'000'000;

// Number format codes write the month as a lower-case m, so the M of the regional pattern is
// converted. Month lists may be longer than twelve and are cut; a list that is too short is
// ignored, and the default names of DisplaySettings stay.
DisplaySettings regionalDisplay()
{
    const RegionalSettings& rs = RegionalSettings::current();
    DisplaySettings ds;
    ds.decimal = rs.decimalChar();
    ds.thousands = rs.thousandsChar();
    QString shortDate = rs.shortDateFormat;
    shortDate.replace(u'M', u'm');
    ds.shortDate = shortDate;
    if (rs.abbreviatedMonthNames.size() >= 12)
        ds.monthsShort = rs.abbreviatedMonthNames.mid(0, 12);
    if (rs.monthNames.size() >= 12)
        ds.monthsLong = rs.monthNames.mid(0, 12);
    // Regional lists start on Sunday; the formatter counts from Monday.
    if (rs.abbreviatedDayNames.size() == 7)
        ds.daysShort = rs.abbreviatedDayNames.mid(1) + rs.abbreviatedDayNames.mid(0, 1);
    if (rs.dayNames.size() == 7)
        ds.daysLong = rs.dayNames.mid(1) + rs.dayNames.mid(0, 1);
    return ds;
}

// Workbook serials (1900 system with its phantom 29 February, or 1904) and the runtime's
// date serials (days since 30 December 1899).
double toVbDate(double serial, bool date1904)
{
    // Serial 0 of the 1904 system is 1 January 1904, which lies 1462 days after 30 December 1899.
    if (date1904)
        return serial + 1462;
    // A time of day alone (no date part) is the same fraction in both systems.
    if (serial >= 0 && serial < 1)
        return serial;
    // Before the phantom day the two counts differ by one: 1 January 1900 is 1 in the workbook and
    // 2 in the runtime, and 28 February is 59 against 60. From 1 March 1900, serial 61, they
    // agree.
    if (serial < 60)
        return serial + 1;
    if (serial < 61)
        return 60 + (serial - 60);   // the phantom day shows as 28 February
    return serial;
}

// Runtime dates from 1 up to 61 move down a day, so 28 February 1900 goes from 60 to 59 and the
// phantom day 60 is not produced. Values below 1 are times of day and stay as they are.
double fromVbDate(double vb, bool date1904)
{
    if (date1904)
        return vb - 1462;
    if (vb < 61 && vb >= 1)
        return vb - 1;
    return vb;
}

// A typed text that reads as a number under the regional settings ("1.234,5", "-12",
// "3,5%", "1E3"); nullopt otherwise.
std::optional<double> numberFromText(const QString& raw, const DisplaySettings& ds)
{
    // Most texts start with a letter: no number there.
    qsizetype first = 0;
    while (first < raw.size() && raw[first].isSpace())
        ++first;
    if (first == raw.size())
        return std::nullopt;
    const QChar c0 = raw[first];
    // A cheap test that spares most texts the copying and scanning below. A leading thousands
    // separator or percent sign is refused here as well.
    if (!(c0.isDigit() || c0 == u'-' || c0 == u'+' || c0 == ds.decimal))
        return std::nullopt;
    QString t = raw.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool percent = false;
    if (t.endsWith(u'%')) {
        percent = true;
        t.chop(1);
        t = t.trimmed();
    }
    QString plain;
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        plain += t[i++];
    // sinceSep counts the digits after the latest thousands separator, and -1 means none was seen.
    // With a comma as decimal, "1.234,5" reaches the comma with sinceSep at 3 and gives 1234.5,
    // whereas "1.23" ends with 2 and stays a text. This keeps entries that merely contain the
    // separator from turning into numbers.
    int digitsBefore = 0, sinceSep = -1;
    bool sawDecimal = false, sawExp = false, anyDigit = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c.isDigit() && c.unicode() < 128) {
            plain += c;
            anyDigit = true;
            if (!sawDecimal && !sawExp) {
                ++digitsBefore;
                if (sinceSep >= 0)
                    ++sinceSep;
            }
        } else if (c == ds.thousands && !sawDecimal && !sawExp && anyDigit) {
            if (sinceSep >= 0 && sinceSep != 3)
                return std::nullopt;
            sinceSep = 0;
        } else if (c == ds.decimal && !sawDecimal && !sawExp) {
            if (sinceSep >= 0 && sinceSep != 3)
                return std::nullopt;
            sawDecimal = true;
            plain += u'.';
        } else if ((c == u'E' || c == u'e') && anyDigit && !sawExp) {
            sawExp = true;
            plain += u'e';
            if (i + 1 < t.size() && (t[i + 1] == u'-' || t[i + 1] == u'+'))
                plain += t[++i];
        } else {
            return std::nullopt;
        }
    }
    // The last group is checked here, as no later separator does it. Unfinished input such as "-",
    // "1E" or "1E-" is refused too.
    if (!anyDigit || (sinceSep >= 0 && !sawDecimal && sinceSep != 3) || plain.endsWith(u'e')
        || plain.endsWith(u'-') || plain.endsWith(u'+'))
        return std::nullopt;
    bool ok = false;
    double v = plain.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    // "3,5%" has become 3.5 by now and is stored as 0.035.
    return percent ? v / 100 : v;
}

// Constants are written in a fixed notation, with a decimal point and English TRUE or FALSE,
// independent of the regional settings. Range::text is the counterpart that follows the cell's
// format and the display settings.
QString constantText(const Cell& c, const detail::SharedStrings& sst)
{
    switch (c.kind) {
    case CellKind::Number: return QString::number(c.num, 'g', 15);
    case CellKind::String: return c.textIn(sst);
    case CellKind::Boolean: return c.num != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case CellKind::Error: return c.textIn(sst);
    case CellKind::Empty: break;
    }
    return {};
}

// The built-in short date carries an internal marker, so that it can follow the regional pattern
// when shown. Callers get m/d/yyyy instead, and setNumberFormat translates that code back.
QString publicFormatCode(QString code)
{
    code.replace(QStringLiteral("\x01shortdate"), QStringLiteral("m/d/yyyy"));
    return code;
}

// Folds the interface's two values into the single style name of the file format. Dashed lines
// have just one heavier variant, so medium and thick give the same name; dotted and double ignore
// the weight. The empty result for no line makes derive clear the edge.
QString edgeStyle(int lineStyle, int weight)
{
    const bool medium = weight == xlMedium, thick = weight == xlThick;
    switch (lineStyle) {
    case xlLineStyleNone: return {};
    case xlDash: return medium || thick ? QStringLiteral("mediumDashed") : QStringLiteral("dashed");
    case xlDot: return QStringLiteral("dotted");
    case xlDouble: return QStringLiteral("double");
    case xlDashDot: return medium || thick ? QStringLiteral("mediumDashDot") : QStringLiteral("dashDot");
    case xlDashDotDot: return medium || thick ? QStringLiteral("mediumDashDotDot") : QStringLiteral("dashDotDot");
    case xlSlantDashDot: return QStringLiteral("slantDashDot");
    default:   // continuous, and values the interface does not define, by weight
        if (weight == xlHairline) return QStringLiteral("hair");
        if (medium) return QStringLiteral("medium");
        if (thick) return QStringLiteral("thick");
        return QStringLiteral("thin");
    }
}

// One slot serves all Application objects in the process. As a local static it is built on first
// use, whatever the order in which other globals are set up.
Application::Opener& openerSlot()
{
    static Application::Opener opener;
    return opener;
}

} // namespace

// ---------------------------------------------------------------- Range

Sheet& Range::sheet() const
{
    if (!sheet_)
        fail(91, QStringLiteral("Variable de objeto o bloque With no establecido"));
    sheet_->owner();
    return *sheet_;
}

// With create, f gets a cell for each position of the box, made when missing; without it, or
// beyond kDenseLimit, just the cells that exist. The row comes as a separate argument because a
// Cell knows its column alone. f must not add or remove cells, as the second loop runs directly
// over the containers.
template <typename F>
void Range::forEachCell(F&& f, bool create) const
{
    Sheet& s = sheet();
    s.load();
    if (create && count() <= kDenseLimit) {
        for (int r = box_.firstRow; r <= box_.lastRow; ++r)
            for (int c = box_.firstColumn; c <= box_.lastColumn; ++c)
                f(s.obtainCell(r, c), r);
        return;
    }
    for (auto& row : s.rows) {
        if (row.r < box_.firstRow || row.r > box_.lastRow)
            continue;
        for (auto& cell : row.cells)
            if (cell.col >= box_.firstColumn && cell.col <= box_.lastColumn)
                f(cell, row.r);
    }
}

Worksheet Range::worksheet() const
{
    sheet();
    return Worksheet(sheet_);
}

QString Range::address(bool absolute) const
{
    return boxAddress(box_, absolute);
}

// n counts from 1 relative to the box and may go past its end: row 5 of B2:C3 is B6:C6. The limit
// is the sheet, not the range.
Range Range::rows(int n) const
{
    if (n < 1 || box_.firstRow + n - 1 > kMaxRows)
        fail(kErrApp, QStringLiteral("Fila %1 fuera del rango.").arg(n));
    CellBox b = box_;
    b.firstRow = b.lastRow = box_.firstRow + n - 1;
    return Range(sheet_, b);
}

Range Range::columns(int n) const
{
    if (n < 1 || box_.firstColumn + n - 1 > kMaxColumns)
        fail(kErrApp, QStringLiteral("Columna %1 fuera del rango.").arg(n));
    CellBox b = box_;
    b.firstColumn = b.lastColumn = box_.firstColumn + n - 1;
    return Range(sheet_, b);
}

// Offsets count from 1 at the top left cell, and zero or negative ones are accepted as long as the
// result is on the sheet: from B2, (0, 0) is A1.
Range Range::cells(int row, int column) const
{
    const int r = box_.firstRow + row - 1, c = box_.firstColumn + column - 1;
    if (r < 1 || r > kMaxRows || c < 1 || c > kMaxColumns)
        fail(kErrApp, QStringLiteral("La celda (%1, %2) está fuera de la hoja.").arg(r).arg(c));
    return Range(sheet_, CellBox{r, c, r, c});
}

Range Range::entireRow() const
{
    return Range(sheet_, CellBox{box_.firstRow, 1, box_.lastRow, kMaxColumns});
}

Range Range::entireColumn() const
{
    return Range(sheet_, CellBox{1, box_.firstColumn, kMaxRows, box_.lastColumn});
}

// A range of several cells answers with its top left one. Cells that are missing or have no
// content give an empty Variant, and errors come back as their text.
Variant Range::value() const
{
    Sheet& s = sheet();
    const Cell* c = s.findCell(box_.firstRow, box_.firstColumn);
    if (!c)
        return Variant();
    switch (c->kind) {
    case CellKind::Empty: return Variant();
    case CellKind::String: return Variant(c->textIn(s.owner().sst));
    case CellKind::Error: return Variant(c->textIn(s.owner().sst));
    case CellKind::Boolean: return Variant(c->num != 0);
    case CellKind::Number: {
        Book& b = s.owner();
        // A negative number is no date of the workbook (a negative duration): it reads as a number.
        if (c->num >= 0 && b.styles.isDate(c->style)) {
            const double vb = toVbDate(c->num, b.date1904);
            // A serial outside the runtime's date range falls through and is returned as a plain
            // number.
            if (VbDate::isValid(vb))
                return Variant::fromDate(vb);
        }
        return Variant(c->num);
    }
    }
    return Variant();
}

// Differs from value() for numbers with a date format: those come back as the raw workbook serial,
// without conversion.
Variant Range::value2() const
{
    const Cell* c = sheet().findCell(box_.firstRow, box_.firstColumn);
    return c && c->kind == CellKind::Number ? Variant(c->num) : value();
}

// Converts the value once and then writes the same stored form to the cells of the box. Strings
// are interpreted as if typed: a leading equals sign with something after it makes a formula, text
// that reads as a number becomes one, and an empty string clears like an empty Variant.
void Range::setValue(const Variant& v)
{
    Sheet& s = sheet();
    Book& b = s.owner();
    s.load();   // the shared strings are read with the sheet
    if (v.isString()) {
        const QString& t = v.stringValue();
        if (t.size() > 1 && t.startsWith(u'=')) {
            setFormula(t);
            return;
        }
    }
    // Work out the stored form once.
    CellKind kind = CellKind::Empty;
    double num = 0;
    QString text;
    bool isDate = false;
    switch (v.type()) {
    case VarType::Empty:
    case VarType::Null:
        break;
    case VarType::Boolean:
        kind = CellKind::Boolean;
        num = v.boolValue() ? 1 : 0;
        break;
    case VarType::Date:
        kind = CellKind::Number;
        num = fromVbDate(v.dateValue(), b.date1904);
        isDate = true;
        break;
    case VarType::String: {
        const QString& t = v.stringValue();
        // The apostrophe forces text and is not stored: '0012 keeps its zeros as 0012, while 0012
        // without it would become the number 12.
        if (t.startsWith(u'\'')) {
            kind = CellKind::String;
            text = t.mid(1);
        } else if (auto n = numberFromText(t, b.display)) {
            kind = CellKind::Number;
            num = *n;
        } else if (!t.isEmpty()) {
            kind = CellKind::String;
            text = t;
        }
        break;
    }
    case VarType::ByteArray:
        fail(13, QStringLiteral("No coinciden los tipos"));
    default:
        kind = CellKind::Number;
        num = v.cDbl();
        break;
    }
    // Remembers the latest style conversion, so a run of cells with the same style asks derive
    // once rather than for each cell.
    int dateStyleFrom = -1, dateStyleTo = 0;
    // A fraction means a time of day is present: 45000.5 gets format 22, date with time, and 45000
    // gets format 14. The tolerance absorbs rounding noise.
    const bool withTime = isDate && std::fabs(num - std::floor(num)) > 1e-9;
    // The text enters the shared table once, and the cells all refer to that index; -1 stands for
    // no shared string.
    const int sstIndex = kind == CellKind::String ? b.sst.add(text) : -1;
    forEachCell([&](Cell& c, int row) {
        c.kind = kind;
        c.num = num;
        c.sst = sstIndex;
        // An old formula or inline text must not survive next to the new value. Remaining
        // attributes keep extra alive; without them it is freed.
        if (c.extra) {
            c.extra->text.clear();
            c.extra->formula.clear();
            c.extra->formulaAttrs.clear();
            if (c.extra->attrs.isEmpty())
                c.extra.reset();
        }
        // A date would show as a bare number under General, so such cells get a date format. A
        // format chosen earlier, even one that is not for dates, is respected.
        if (isDate && !b.styles.isDate(c.style) && b.styles.formatCode(c.style) == u"General") {
            if (dateStyleFrom != c.style) {
                dateStyleFrom = c.style;
                dateStyleTo = b.styles.derive(c.style, XfChange::format(builtinNumberFormat(withTime ? 22 : 14)));
            }
            c.style = dateStyleTo;
        }
        (void)row;
    }, kind != CellKind::Empty);
    // Clearing ran without create, so emptying a large area adds no cells.
    if (kind == CellKind::Empty) {
        // Cells left with nothing go away.
        for (auto& row : s.rows)
            if (row.r >= box_.firstRow && row.r <= box_.lastRow)
                row.cells.erase(std::remove_if(row.cells.begin(), row.cells.end(),
                                               [&](const Cell& c) { return c.col >= box_.firstColumn && c.col <= box_.lastColumn && c.blank(); }),
                                row.cells.end());
    }
    b.touchCells(s);
}

QString Range::formula() const
{
    Sheet& s = sheet();
    const Cell* c = s.findCell(box_.firstRow, box_.firstColumn);
    if (!c)
        return {};
    if (c->hasFormula())
        return u'=' + c->extra->formula;
    return constantText(*c, s.owner().sst);
}

bool Range::hasFormula() const
{
    Sheet& s = sheet();
    const Cell* c = s.findCell(box_.firstRow, box_.firstColumn);
    return c && c->hasFormula();
}

void Range::setFormula(const QString& f)
{
    // This is the exact opposite of the test that makes setValue call setFormula. The two must
    // stay complementary, or they would call each other without end: a lone "=" is passed to
    // setValue and stored there as text.
    if (!f.startsWith(u'=') || f.size() < 2) {
        setValue(Variant(f));
        return;
    }
    Sheet& s = sheet();
    const QString body = f.mid(1);
    forEachCell([&](Cell& c, int) {
        c.ext().formula = body;
        c.extra->formulaAttrs.clear();
        c.kind = CellKind::Empty;   // the result is worked out when the file is opened
        c.extra->text.clear();
        c.sst = -1;
    }, true);
    s.owner().touchCells(s);
}

// Gives what a user would see, so booleans appear in Spanish here, unlike in formula(). A cell
// whose formula was just set has no result yet and yields an empty text.
QString Range::text() const
{
    Sheet& s = sheet();
    const Cell* c = s.findCell(box_.firstRow, box_.firstColumn);
    if (!c)
        return {};
    Book& b = s.owner();
    const QString code = b.styles.formatCode(c->style);
    switch (c->kind) {
    case CellKind::Number: return formatNumber(c->num, code, b.date1904, b.display);
    case CellKind::String: return formatText(c->textIn(b.sst), code);
    case CellKind::Boolean: return c->num != 0 ? QStringLiteral("VERDADERO") : QStringLiteral("FALSO");
    case CellKind::Error: return c->textIn(b.sst);
    case CellKind::Empty: break;
    }
    return {};
}

QString Range::numberFormat() const
{
    Sheet& s = sheet();
    const Cell* c = s.findCell(box_.firstRow, box_.firstColumn);
    return publicFormatCode(s.owner().styles.formatCode(c ? c->style : 0));
}

void Range::setNumberFormat(const QString& code)
{
    Sheet& s = sheet();
    Book& b = s.owner();
    QString stored = code;
    // Stored as the built-in code of format 14, so the date follows the regional short pattern and
    // numberFormat() returns m/d/yyyy again.
    if (stored == u"m/d/yyyy")
        stored = builtinNumberFormat(14);
    const XfChange ch = XfChange::format(stored);
    forEachCell([&](Cell& c, int) { c.style = b.styles.derive(c.style, ch); }, true);
    b.touchCells(s);
}

// Font keeps just a sheet and a box and builds a Range from them when needed, so it shares that
// class's checks and cell walk. A missing cell reports the default style, 0.
bool Font::bold() const
{
    Range r(sheet_, box_);
    Sheet& s = r.sheet();
    const Cell* c = s.findCell(box_.firstRow, box_.firstColumn);
    return s.owner().styles.bold(c ? c->style : 0);
}

void Font::setBold(bool on)
{
    Range r(sheet_, box_);
    Sheet& s = r.sheet();
    Book& b = s.owner();
    const XfChange ch = XfChange::boldness(on);
    // derive starts from each cell's own style, so cells with different formats keep their
    // differences and change in boldness alone.
    r.forEachCell([&](Cell& c, int) { c.style = b.styles.derive(c.style, ch); }, true);
    b.touchCells(s);
}

double Font::size() const
{
    Range r(sheet_, box_);
    Sheet& s = r.sheet();
    const Cell* c = s.findCell(box_.firstRow, box_.firstColumn);
    return s.owner().styles.fontSize(c ? c->style : 0);
}

void Font::setSize(double points)
{
    if (points < 1 || points > 409)
        fail(kErrApp, QStringLiteral("El tamaño de fuente debe estar entre 1 y 409."));
    Range r(sheet_, box_);
    Sheet& s = r.sheet();
    Book& b = s.owner();
    const XfChange ch = XfChange::size(points);
    r.forEachCell([&](Cell& c, int) { c.style = b.styles.derive(c.style, ch); }, true);
    b.touchCells(s);
}

bool Range::wrapText() const
{
    Sheet& s = sheet();
    const Cell* c = s.findCell(box_.firstRow, box_.firstColumn);
    return s.owner().styles.wrap(c ? c->style : 0);
}

void Range::setWrapText(bool on)
{
    Sheet& s = sheet();
    Book& b = s.owner();
    const XfChange ch = XfChange::wrapping(on);
    forEachCell([&](Cell& c, int) { c.style = b.styles.derive(c.style, ch); }, true);
    b.touchCells(s);
}

// Draws the outline of the box and no inner lines. Each cell gets the edges it has on the border:
// a corner gets two, a single cell all four, and inner cells are visited but keep their style.
void Range::borderAround(int lineStyle, int weight, int colorIndex, std::optional<long> color)
{
    Sheet& s = sheet();
    Book& b = s.owner();
    const QString style = edgeStyle(lineStyle, weight);
    QString argb = QStringLiteral("auto");
    // With the automatic index, colour 0 counts as not given and leaves the line automatic; with
    // another index it means black.
    if (color && !(colorIndex == xlColorIndexAutomatic && *color == 0)) {
        // The interface's colours carry red in the low byte.
        const long c = *color;
        // The file wants opaque ARGB, so the bytes are turned round: 0x336699 becomes FF996633,
        // and 255, pure red, becomes FFFF0000.
        argb = QStringLiteral("FF%1%2%3").arg(c & 0xFF, 2, 16, QChar(u'0')).arg((c >> 8) & 0xFF, 2, 16, QChar(u'0'))
                   .arg((c >> 16) & 0xFF, 2, 16, QChar(u'0')).toUpper();
    }
    forEachCell([&](Cell& c, int row) {
        XfChange ch;
        ch.borderColor = argb;
        if (row == box_.firstRow) ch.top = style;
        if (row == box_.lastRow) ch.bottom = style;
        if (c.col == box_.firstColumn) ch.left = style;
        if (c.col == box_.lastColumn) ch.right = style;
        if (ch.top || ch.bottom || ch.left || ch.right)
            c.style = b.styles.derive(c.style, ch);
    }, true);
    b.touchCells(s);
}

double Range::columnWidth() const
{
    return sheet().columnWidth(box_.firstColumn);
}

void Range::setColumnWidth(double width)
{
    if (width < 0 || width > 255)
        fail(kErrApp, QStringLiteral("El ancho de columna debe estar entre 0 y 255."));
    sheet().setColumnWidth(box_.firstColumn, box_.lastColumn, width);
}

// Estimates widths from the displayed text, using the longest line of each cell: 10 characters
// give 10 * 1.1 + 1 = 12, and 255 is the upper limit. Hidden precision or a long formula does not
// count. Columns without any text are absent from the map and keep their width.
void Range::autoFit()
{
    Sheet& s = sheet();
    s.load();
    std::map<int, int> widest;   // column -> characters
    for (auto& row : s.rows) {
        if (row.r < box_.firstRow || row.r > box_.lastRow)
            continue;
        for (auto& c : row.cells) {
            if (c.col < box_.firstColumn || c.col > box_.lastColumn)
                continue;
            int len = 0;
            for (const QString& line : Range(sheet_, CellBox{row.r, c.col, row.r, c.col}).text().split(u'\n'))
                len = std::max(len, int(line.size()));
            if (len > 0)
                widest[c.col] = std::max(widest[c.col], len);
        }
    }
    for (auto [col, chars] : widest)
        s.setColumnWidth(col, col, std::min(255.0, chars * 1.1 + 1.0));
}

// An empty value removes content and formulas without changing the style index of the cells that
// remain.
void Range::clearContents()
{
    setValue(Variant());
}

void Range::del()
{
    Sheet& s = sheet();
    // Rows below move up when rows are deleted, which works for the sheet's full width; a narrower
    // box is refused before anything changes.
    if (box_.firstColumn != 1 || box_.lastColumn != kMaxColumns)
        fail(kErrApp, QStringLiteral("Solo se pueden eliminar filas completas."));
    s.deleteRows(box_.firstRow, box_.lastRow);
}

// ---------------------------------------------------------------- Worksheet

Sheet& Worksheet::sheet() const
{
    if (!sheet_)
        fail(91, QStringLiteral("Variable de objeto o bloque With no establecido"));
    sheet_->owner();
    return *sheet_;
}

QString Worksheet::name() const { return sheet().name; }

void Worksheet::setName(const QString& n)
{
    Sheet& s = sheet();
    s.owner().renameSheet(s, n);
}

// An unknown or empty state reads as visible.
int Worksheet::visible() const
{
    const QString& st = sheet().state;
    if (st == u"hidden")
        return xlSheetHidden;
    if (st == u"veryHidden")
        return xlSheetVeryHidden;
    return xlSheetVisible;
}

// The empty state stands for visible, which activate() depends on. 1 is accepted as visible
// besides the constant, and other values fail before the sheet is touched.
void Worksheet::setVisible(int v)
{
    Sheet& s = sheet();
    QString state;
    if (v == xlSheetHidden)
        state = QStringLiteral("hidden");
    else if (v == xlSheetVeryHidden)
        state = QStringLiteral("veryHidden");
    else if (v != xlSheetVisible && v != 1)
        fail(kErrApp, QStringLiteral("Valor de visibilidad no válido: %1.").arg(v));
    s.owner().setSheetState(s, state);
}

int Worksheet::index() const
{
    Sheet& s = sheet();
    return s.owner().positionOf(s) + 1;
}

// A sheet knows its Book by reference, whereas a Workbook handle needs the shared pointer, so the
// application's list is searched for the entry with the same address.
Workbook Worksheet::parent() const
{
    Sheet& s = sheet();
    Book& b = s.owner();
    if (b.app)
        for (const auto& bk : b.app->books_)
            if (bk.get() == &b)
                return Workbook(bk);
    fail(kErrApp, QStringLiteral("El libro de la hoja ya está cerrado."));
}

Range Worksheet::usedRange() const
{
    Sheet& s = sheet();
    const auto box = s.usedBox();
    return Range(sheet_, box ? *box : CellBox{});
}

Range Worksheet::cells() const
{
    sheet();
    return Range(sheet_, CellBox{1, 1, kMaxRows, kMaxColumns});
}

Range Worksheet::cells(int row, int column) const
{
    sheet();
    if (row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns)
        fail(kErrApp, QStringLiteral("La celda (%1, %2) está fuera de la hoja.").arg(row).arg(column));
    return Range(sheet_, CellBox{row, column, row, column});
}

Range Worksheet::range(const QString& address) const
{
    sheet();
    CellBox b;
    if (!parseRangeRef(address, b))
        fail(kErrApp, QStringLiteral("'%1' no es una dirección de celda válida.").arg(address));
    return Range(sheet_, b);
}

// The corners may come in either order, and both may be larger than a cell: C5 and A1 give A1:C5,
// the smallest box around the two.
Range Worksheet::range(const Range& from, const Range& to) const
{
    sheet();
    CellBox b;
    b.firstRow = std::min(from.box_.firstRow, to.box_.firstRow);
    b.firstColumn = std::min(from.box_.firstColumn, to.box_.firstColumn);
    b.lastRow = std::max(from.box_.lastRow, to.box_.lastRow);
    b.lastColumn = std::max(from.box_.lastColumn, to.box_.lastColumn);
    return Range(sheet_, b);
}

Range Worksheet::rows() const { return cells(); }

Range Worksheet::rows(int n) const
{
    sheet();
    if (n < 1 || n > kMaxRows)
        fail(kErrApp, QStringLiteral("Fila %1 fuera de la hoja.").arg(n));
    return Range(sheet_, CellBox{n, 1, n, kMaxColumns});
}

Range Worksheet::columns() const { return cells(); }

Range Worksheet::columns(int n) const
{
    sheet();
    if (n < 1 || n > kMaxColumns)
        fail(kErrApp, QStringLiteral("Columna %1 fuera de la hoja.").arg(n));
    return Range(sheet_, CellBox{1, n, kMaxRows, n});
}

void Worksheet::activate()
{
    Sheet& s = sheet();
    Book& b = s.owner();
    // Just a visible sheet has an empty state, so both kinds of hidden sheet are refused.
    if (!s.state.isEmpty())
        fail(kErrApp, QStringLiteral("No se puede activar una hoja oculta."));
    b.activeTab = b.positionOf(s);
}

void Worksheet::del()
{
    Sheet& s = sheet();
    s.owner().deleteSheet(sheet_);
}

// ---------------------------------------------------------------- Worksheets

Book& Worksheets::book() const
{
    // The handle keeps the Book object alive after closing, so the pointer alone proves nothing;
    // close() clears app, and that is the sign checked here.
    if (!book_ || !book_->app)
        fail(kErrApp, QStringLiteral("El libro ya está cerrado."));
    return *book_;
}

int Worksheets::count() const
{
    int n = 0;
    for (const auto& s : book().sheets)
        if (all_ || s->worksheet)
            ++n;
    return n;
}

// Applies the same filter as count(), so item(index) counts positions among the listed sheets.
// With all_ unset, other kinds of sheet leave no gap in the numbering.
std::vector<Worksheet> Worksheets::list() const
{
    std::vector<Worksheet> out;
    for (const auto& s : book().sheets)
        if (all_ || s->worksheet)
            out.push_back(Worksheet(s));
    return out;
}

Worksheet Worksheets::item(int index) const
{
    const auto l = list();
    if (index < 1 || index > int(l.size()))
        fail(kErrSubscript, QStringLiteral("Subíndice fuera del intervalo"));
    return l[size_t(index - 1)];
}

Worksheet Worksheets::item(const QString& name) const
{
    for (const auto& s : book().sheets)
        if ((all_ || s->worksheet) && s->name.compare(name, Qt::CaseInsensitive) == 0)
            return Worksheet(s);
    fail(kErrSubscript, QStringLiteral("Subíndice fuera del intervalo"));
}

Worksheet Worksheets::item(const Variant& key) const
{
    // Numbers select by position; a date is numeric too, but is looked up by name through its
    // text.
    if (key.isNumber() && !key.isDate())
        return item(int(key.cLng()));
    return item(key.cStr());
}

// before takes precedence when both references are given. Without either, the new sheets go in
// front of the active one. A reference from another book is refused, as its position would mean
// nothing here.
Worksheet Worksheets::add(const Worksheet& before, const Worksheet& after, int count)
{
    Book& b = book();
    if (count < 1)
        fail(kErrApp, QStringLiteral("El número de hojas a agregar debe ser mayor que cero."));
    int position;
    if (!before.isNull()) {
        if (&before.sheet().owner() != &b)
            fail(kErrApp, QStringLiteral("La hoja de referencia es de otro libro."));
        position = b.positionOf(*before.sheet_);
    } else if (!after.isNull()) {
        if (&after.sheet().owner() != &b)
            fail(kErrApp, QStringLiteral("La hoja de referencia es de otro libro."));
        position = b.positionOf(*after.sheet_) + 1;
    } else {
        position = b.sheets.empty() ? 0 : b.activeTab;
    }
    std::shared_ptr<Sheet> last;
    // The sheets go in at the same position one after another, each pushing the earlier ones to
    // the right: with position 2 and count 3, the third ends at 2 and the first at 4. The last one
    // added is active and is the one returned.
    for (int i = 0; i < count; ++i) {
        last = b.addWorksheet(position, b.uniqueSheetName());
        b.activeTab = position;
    }
    return Worksheet(last);
}

// ---------------------------------------------------------------- Workbook

Book& Workbook::book() const
{
    if (!book_ || !book_->app)
        fail(kErrApp, QStringLiteral("El libro ya está cerrado."));
    return *book_;
}

Worksheet Workbook::activeSheet() const
{
    Book& b = book();
    if (b.sheets.empty())
        return {};
    // The clamp keeps a stored tab number outside the list from indexing past its end.
    return Worksheet(b.sheets[size_t(std::clamp(b.activeTab, 0, int(b.sheets.size()) - 1))]);
}

QString Workbook::name() const { return book().name; }

QString Workbook::fullName() const
{
    Book& b = book();
    return b.path.isEmpty() ? b.name : QDir::toNativeSeparators(b.path);
}

QString Workbook::path() const
{
    Book& b = book();
    return b.path.isEmpty() ? QString() : QFileInfo(b.path).absolutePath();
}

bool Workbook::readOnly() const { return book().readOnly; }
bool Workbook::saved() const { return !book().changed; }
QString Workbook::lastNotice() const { return book().notice; }

QString Workbook::save()
{
    Book& b = book();
    if (b.path.isEmpty())
        fail(kErrApp, QStringLiteral("El libro '%1' nunca se ha guardado: use Guardar como.").arg(b.name));
    if (b.readOnly)
        fail(kErrApp, QStringLiteral("El libro '%1' se abrió solo para lectura.").arg(b.name));
    b.saveTo(b.path);
    return b.notice;
}

QString savedFileName(const QString& fileName)
{
    return QFileInfo(fileName).suffix().compare(u"xls", Qt::CaseInsensitive) == 0 ? detail::xlsxBeside(fileName) : fileName;
}

QString Workbook::saveAs(const QString& fileName)
{
    Book& b = book();
    if (fileName.trimmed().isEmpty())
        fail(kErrApp, QStringLiteral("Falta el nombre del archivo."));
    // The read-only mark is lifted after the write, so a failed save leaves it in place.
    b.saveTo(fileName);
    b.readOnly = false;
    return b.notice;
}

// Without a value, changes are dropped. Saving comes first, and if it fails the exception leaves
// the book open and listed. The app pointer is copied before it is cleared, as the list is still
// needed afterwards. This handle's book_ keeps the Book alive while the list lets go of it, and
// the last remaining book becomes active if the closed one was.
void Workbook::close(std::optional<bool> saveChanges)
{
    Book& b = book();
    if (saveChanges.value_or(false))
        save();
    Application* app = b.app;
    b.app = nullptr;
    b.closeAll();
    auto& books = app->books_;
    books.erase(std::remove(books.begin(), books.end(), book_), books.end());
    if (app->active_ == book_)
        app->active_ = books.empty() ? nullptr : books.back();
}

// ---------------------------------------------------------------- Workbooks

Workbook Workbooks::open(const QString& fileName, const OpenOptions& options)
{
    auto b = std::make_shared<Book>();
    // The display settings are in place before the file is read. The book joins the list after
    // openFile succeeds, so a file that fails to open leaves the application unchanged.
    b->display = regionalDisplay();
    b->openFile(fileName, options.readOnly);
    b->app = &app_;
    app_.books_.push_back(b);
    app_.active_ = b;
    return Workbook(b);
}

Workbook Workbooks::add()
{
    auto b = std::make_shared<Book>();
    b->display = regionalDisplay();
    // The counter is raised for each new book and not lowered by closing, so after Libro1 is
    // closed the next is Libro2.
    b->createNew(QStringLiteral("Libro%1").arg(++app_.newCounter_), app_.sheetsInNewWorkbook_);
    b->app = &app_;
    app_.books_.push_back(b);
    app_.active_ = b;
    return Workbook(b);
}

int Workbooks::count() const { return int(app_.books_.size()); }

Workbook Workbooks::item(int index) const
{
    if (index < 1 || index > count())
        fail(kErrSubscript, QStringLiteral("Subíndice fuera del intervalo"));
    return Workbook(app_.books_[size_t(index - 1)]);
}

Workbook Workbooks::item(const QString& name) const
{
    for (const auto& b : app_.books_)
        if (b->name.compare(name, Qt::CaseInsensitive) == 0)
            return Workbook(b);
    fail(kErrSubscript, QStringLiteral("Subíndice fuera del intervalo"));
}

// Each close() removes its book from the list, which is what ends the loop. Unsaved changes are
// discarded.
void Workbooks::close()
{
    while (!app_.books_.empty())
        Workbook(app_.books_.back()).close(false);
}

// ---------------------------------------------------------------- Application

Application::Application() : workbooks_(*this) {}

// Books point back to this object. Closing them here clears those pointers, so a handle that
// outlives the application reports a closed book instead of following a dangling pointer.
Application::~Application()
{
    quit();
}

Workbook Application::activeWorkbook() const
{
    return active_ ? Workbook(active_) : Workbook();
}

Worksheets Application::worksheets() const
{
    if (!active_)
        fail(91, QStringLiteral("No hay un libro abierto."));
    return Workbook(active_).worksheets();
}

Worksheet Application::activeSheet() const
{
    return active_ ? Workbook(active_).activeSheet() : Worksheet();
}

void Application::setSheetsInNewWorkbook(int n)
{
    if (n < 1 || n > 255)
        fail(kErrApp, QStringLiteral("El número de hojas de un libro nuevo debe estar entre 1 y 255."));
    sheetsInNewWorkbook_ = n;
}

// Switching on opens the books in the desktop's own program, and switching off just records the
// flag. A file that matches the book in memory is opened directly; a new or changed book, or one
// read from xls, is first written as an xlsx copy.
void Application::setVisible(bool on)
{
    visible_ = on;
    if (!on)
        return;
    for (const auto& b : books_) {
        QString file = b->path;
        if (file.isEmpty() || b->changed || b->source == detail::SourceKind::Xls) {
            // The user gets a copy to look at and save where they like.
            QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/telvar-libro-XXXXXX"));
            // The other program reads the copy after this function has returned, so the folder
            // must outlive the QTemporaryDir object.
            dir.setAutoRemove(false);
            if (!dir.isValid())
                fail(kErrApp, QStringLiteral("No se pudo crear una carpeta temporal para mostrar el libro."));
            const QString base = QFileInfo(b->name).completeBaseName();
            file = b->saveCopy(dir.path() + u'/' + (base.isEmpty() ? QStringLiteral("Libro") : base) + QStringLiteral(".xlsx"));
        }
        if (!openWithDesktop(file))
            fail(kErrApp, QStringLiteral("No se pudo abrir '%1' con el programa asociado.").arg(file));
    }
}

void Application::quit()
{
    workbooks_.close();
}

void Application::setOpener(Opener opener)
{
    openerSlot() = std::move(opener);
}

// A registered opener replaces the desktop call, and its answer is passed on. startDetached
// reports whether xdg-open could be started, not whether the file was then shown.
bool Application::openWithDesktop(const QString& path)
{
    if (openerSlot())
        return openerSlot()(path);
    return QProcess::startDetached(QStringLiteral("xdg-open"), {path});
}

} // namespace telvar::xl
