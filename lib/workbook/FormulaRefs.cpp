/*
 * Walks a formula once from left to right, copies what is not a reference, and hands each cell or
 * range reference to a callback whose changes are then written back. Translating by an offset and
 * adjusting after deleted rows are two such callbacks: they alter rows and columns or set invalid.
 * parseCorner and writeCorner stand at the two ends of that path and agree that a zero row or
 * column means an absent part.
 */
#include "FormulaRefs.h"

#include "CellRef.h"

namespace telvar::xl::detail {

namespace {

// The dollar sign counts as a name character, so "$B$7" is read as one run and parseCorner can
// judge it whole.
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'\\' || c == u'$' || c == u'?';
}

// Parses one corner: [$]letters[$]digits, or letters only / digits only (whole column/row).
struct Corner {
    int row = 0, col = 0;
    bool absRow = false, absCol = false;
};

bool parseCorner(QStringView t, Corner& c)
{
    qsizetype i = 0;
    const qsizetype n = t.size();
    // A leading $ is first booked to the column. If no letters follow, it is moved to the row
    // below.
    if (i < n && t[i] == u'$') {
        c.absCol = true;
        ++i;
    }
    const qsizetype ls = i;
    while (i < n && t[i].isLetter() && t[i].unicode() < 128)
        ++i;
    if (i > ls) {
        c.col = columnNumber(t.mid(ls, i - ls));
        if (!c.col)
            return false;
    } else if (c.absCol) {
        // "$3" is an absolute row
        c.absRow = true;
        c.absCol = false;
    }
    if (i < n && t[i] == u'$') {
        // The row already took the leading $, so a second one, as in "$$3", is no reference.
        if (c.absRow)
            return false;
        c.absRow = true;
        ++i;
    }
    const qsizetype ds = i;
    long long r = 0;
    while (i < n && t[i].isDigit()) {
        r = r * 10 + (t[i].unicode() - u'0');
        if (r > kMaxRows)
            return false;
        ++i;
    }
    if (i > ds)
        c.row = int(r);
    // The whole run must be used up, otherwise a name such as "A1B" would be taken for cell A1.
    if (i != n || (c.col == 0 && c.row == 0))
        return false;
    if (c.col == 0 && c.absCol)
        return false;
    // Rows count from 1, so "A0" is no reference; without this test it would pass as the whole
    // column A.
    if (i > ds && r == 0)
        return false;
    return true;
}

QString writeCorner(int row, int col, bool absRow, bool absCol)
{
    QString s;
    if (col) {
        if (absCol)
            s += u'$';
        s += columnLetters(col);
    }
    if (row) {
        if (absRow)
            s += u'$';
        s += QString::number(row);
    }
    return s;
}

QString quoteSheet(const QString& name, bool wasQuoted)
{
    if (!wasQuoted)
        return name;
    QString q = name;
    // An apostrophe inside a quoted name is doubled, the reverse of the reading in
    // rewriteFormulaRefs: Q1's becomes 'Q1''s'.
    q.replace(u'\'', QStringLiteral("''"));
    return u'\'' + q + u'\'';
}

} // namespace

QString rewriteFormulaRefs(const QString& f, const std::function<void(FormulaRef&)>& fn)
{
    QString out;
    out.reserve(f.size() + 8);
    const qsizetype n = f.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = f[i];
        if (c == u'"') {   // text literal
            qsizetype j = i + 1;
            while (j < n) {
                if (f[j] == u'"') {
                    // A doubled quote is an escaped quote inside the literal, not its end.
                    if (j + 1 < n && f[j + 1] == u'"') {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out += f.mid(i, j - i + 1);
            // With no closing quote j equals n: mid has copied the rest, and i moves past n, which
            // ends the scan.
            i = j + 1;
            continue;
        }
        // A token: optional sheet qualifier, then a reference or a name.
        QString sheet;
        bool quoted = false;
        qsizetype start = i;
        qsizetype j = i;
        if (c == u'\'') {
            qsizetype k = i + 1;
            QString name;
            while (k < n) {
                if (f[k] == u'\'') {
                    if (k + 1 < n && f[k + 1] == u'\'') {
                        name += u'\'';
                        k += 2;
                        continue;
                    }
                    break;
                }
                name += f[k++];
            }
            if (k + 1 < n && f[k + 1] == u'!') {
                sheet = name;
                quoted = true;
                j = k + 2;
            } else {
                // Quoted text without a "!" after it is no sheet qualifier and is copied
                // unchanged.
                out += f.mid(i, k - i + 1);
                i = k + 1;
                continue;
            }
        } else if (!(isNameChar(c) || c == u'$')) {
            out += c;
            ++i;
            continue;
        } else if (i > 0 && (isNameChar(f[i - 1]) )) {
            out += c;
            ++i;
            continue;
        }
        // Read name characters (and a possible unquoted qualifier).
        qsizetype k = j;
        while (k < n && isNameChar(f[k]))
            ++k;
        // In "Data!B2" the first run is "Data". The "!" makes it the sheet, and a second run "B2"
        // is read as the reference.
        if (!quoted && k < n && f[k] == u'!' && k > j) {
            sheet = f.mid(j, k - j);
            j = k + 1;
            k = j;
            while (k < n && isNameChar(f[k]))
                ++k;
        }
        QStringView first = QStringView(f).mid(j, k - j);
        Corner a, b;
        // The test for "(" keeps function names apart from cells: "LOG10(" would otherwise be
        // column LOG, row 10.
        bool isRef = !first.isEmpty() && parseCorner(first, a) && !(k < n && f[k] == u'(');
        bool isRange = false;
        qsizetype end = k;
        if (isRef && k < n && f[k] == u':') {
            qsizetype m = k + 1;
            while (m < n && isNameChar(f[m]))
                ++m;
            // Both corners must be of one kind: cells, columns or rows. In "A1:B" they are not, so
            // A1 is handled as a single cell and the scan goes on at the colon.
            if (parseCorner(QStringView(f).mid(k + 1, m - k - 1), b)
                && ((a.col && a.row && b.col && b.row) || (!a.row && !b.row) || (!a.col && !b.col))) {
                isRange = true;
                end = m;
            }
        }
        if (isRef && !isRange && (a.col == 0 || a.row == 0))
            isRef = false;   // a lone column or row is a name or a number
        if (!isRef) {
            // Copied from start, so a qualifier already read is kept along with the name.
            out += f.mid(start, k - start);
            i = k;
            continue;
        }
        FormulaRef r;
        r.sheet = sheet;
        r.row1 = a.row; r.col1 = a.col; r.absRow1 = a.absRow; r.absCol1 = a.absCol;
        if (isRange) {
            r.row2 = b.row; r.col2 = b.col; r.absRow2 = b.absRow; r.absCol2 = b.absCol;
        } else {
            // A single cell fills both corners, so a callback can treat it like a range of one
            // cell.
            r.row2 = a.row; r.col2 = a.col; r.absRow2 = a.absRow; r.absCol2 = a.absCol;
        }
        r.isRange = isRange;
        fn(r);
        // A qualifier is written only where the formula had one. The name comes from r, so a
        // callback can rename the sheet, while the quoting stays as it was.
        if (!sheet.isEmpty())
            out += quoteSheet(r.sheet, quoted) + u'!';
        if (r.invalid) {
            // This replaces both corners but keeps the qualifier: Data!A1 becomes Data!#REF!.
            out += QStringLiteral("#REF!");
        } else {
            out += writeCorner(r.row1, r.col1, r.absRow1, r.absCol1);
            if (isRange)
                out += u':' + writeCorner(r.row2, r.col2, r.absRow2, r.absCol2);
        }
        i = end;
    }
    return out;
}

QString translateFormula(const QString& formula, int dRow, int dCol)
{
    return rewriteFormulaRefs(formula, [&](FormulaRef& r) {
        auto move = [&](int& v, bool abs, int d, int max) {
            // Absent parts (0) and parts with a $ stay put: two rows down, B3+$C$1 becomes
            // B5+$C$1.
            if (v && !abs) {
                v += d;
                // A part pushed off the sheet spoils the whole reference: A1 moved up one row
                // gives row 0, so #REF! is written.
                if (v < 1 || v > max)
                    r.invalid = true;
            }
        };
        move(r.row1, r.absRow1, dRow, kMaxRows);
        move(r.col1, r.absCol1, dCol, kMaxColumns);
        move(r.row2, r.absRow2, dRow, kMaxRows);
        move(r.col2, r.absCol2, dCol, kMaxColumns);
    });
}

QString formulaAfterRowDelete(const QString& formula, const QString& sheetName, bool ownSheet,
                              int first, int last)
{
    // Both ends are included: deleting rows 5 to 7 removes 3 rows, and a reference to row 10
    // becomes row 7. Rows with a $ move too, since the absolute flags are not consulted.
    const int count = last - first + 1;
    return rewriteFormulaRefs(formula, [&](FormulaRef& r) {
        const bool here = r.sheet.isEmpty() ? ownSheet : r.sheet.compare(sheetName, Qt::CaseInsensitive) == 0;
        if (!here || r.row1 == 0)   // another sheet, or whole columns
            return;
        int top = r.row1, bottom = r.row2;
        if (top > bottom)
            std::swap(top, bottom);
        if (top >= first && bottom <= last) {
            r.invalid = true;
            return;
        }
        auto shift = [&](int v, bool isBottom) {
            if (v < first)
                return v;
            if (v > last)
                return v - count;
            // With rows 5 to 7 deleted, A3:A6 shrinks to A3:A4 and A6:A10 becomes A5:A7. A range
            // wholly inside was dealt with above, so top cannot pass bottom here.
            return isBottom ? first - 1 : first;   // an edge inside the deleted rows
        };
        const int o1 = r.row1, o2 = r.row2;
        // Corners keep the order they were written in. The larger row counts as the bottom edge,
        // and with equal rows the second one does.
        r.row1 = shift(o1, o1 > o2);
        r.row2 = shift(o2, o2 >= o1);
    });
}

} // namespace telvar::xl::detail
