/*
 * Converts between A1-style text and rows and columns counted from 1. Both parsers run readRefPart
 * over trimmed text with a position that moves along, then decide whether the parts found form one
 * cell or a box. Zero stands for a missing part during parsing, and a result reaches the caller's
 * variable only on success. boxAddress goes the other way through columnLetters.
 */
#include "CellRef.h"

namespace telvar::xl {

// Letters are a base-26 count without a zero digit, hence the minus 1 in both steps: 28 gives B
// (27 % 26 = 1), then 27 / 26 = 1 gives A, so "AB". Zero or less gives an empty string.
QString columnLetters(int column)
{
    QString out;
    while (column > 0) {
        const int rest = (column - 1) % 26;
        out.prepend(QChar(u'A' + rest));
        column = (column - 1) / 26;
    }
    return out;
}

int columnNumber(QStringView letters)
{
    // Three letters reach 18278 at most, so n cannot overflow before the column limit is tested at
    // the end.
    if (letters.isEmpty() || letters.size() > 3)
        return 0;
    int n = 0;
    for (QChar ch : letters) {
        const char16_t c = ch.toUpper().unicode();
        if (c < u'A' || c > u'Z')
            return 0;
        n = n * 26 + (c - u'A' + 1);
    }
    return n <= kMaxColumns ? n : 0;
}

namespace {

// Reads [$]letters[$]digits from pos; either part may be missing. Returns false on junk.
bool readRefPart(QStringView text, qsizetype& pos, CellRef& out)
{
    const qsizetype n = text.size();
    if (pos < n && text[pos] == u'$')
        ++pos;
    const qsizetype letters = pos;
    while (pos < n && text[pos].isLetter())
        ++pos;
    if (pos > letters) {
        out.column = columnNumber(text.mid(letters, pos - letters));
        if (out.column == 0)
            return false;
    }
    if (pos < n && text[pos] == u'$')
        ++pos;
    const qsizetype digits = pos;
    long long row = 0;
    while (pos < n && text[pos].isDigit()) {
        row = row * 10 + (text[pos].unicode() - u'0');
        // Tested at each digit, so a long digit string stops here before row can overflow.
        if (row > kMaxRows)
            return false;
        ++pos;
    }
    if (pos > digits) {
        // A written 0 is refused because 0 in CellRef means that the row is absent.
        if (row < 1)
            return false;
        out.row = int(row);
    }
    return pos > letters;
}

} // namespace

bool parseCellRef(QStringView text, CellRef& out)
{
    text = text.trimmed();
    qsizetype pos = 0;
    CellRef r;
    if (!readRefPart(text, pos, r) || pos != text.size() || !r.valid())
        return false;
    out = r;
    return true;
}

bool parseRangeRef(QStringView text, CellBox& out)
{
    text = text.trimmed();
    qsizetype pos = 0;
    CellRef a, b;
    if (!readRefPart(text, pos, a))
        return false;
    if (pos == text.size()) {
        if (!a.valid())
            return false;
        b = a;
    } else {
        if (text[pos] != u':')
            return false;
        ++pos;
        if (!readRefPart(text, pos, b) || pos != text.size())
            return false;
    }
    // Whole columns ("A:C") or whole rows ("3:5").
    const bool wholeColumns = a.row == 0 && b.row == 0 && a.column > 0 && b.column > 0;
    const bool wholeRows = a.column == 0 && b.column == 0 && a.row > 0 && b.row > 0;
    // Mixed pairs such as "A1:C" are refused; each corner must be a full cell unless both are
    // columns or both are rows.
    if (!wholeColumns && !wholeRows && (!a.valid() || !b.valid()))
        return false;
    CellBox box;
    // The corners may come in either order: "C3:A1" gives rows 1 to 3 and columns 1 to 3.
    box.firstRow = wholeColumns ? 1 : std::min(a.row, b.row);
    box.lastRow = wholeColumns ? kMaxRows : std::max(a.row, b.row);
    box.firstColumn = wholeRows ? 1 : std::min(a.column, b.column);
    box.lastColumn = wholeRows ? kMaxColumns : std::max(a.column, b.column);
    out = box;
    return true;
}

QString boxAddress(const CellBox& box, bool absolute)
{
    const QString d = absolute ? QStringLiteral("$") : QString();
    auto one = [&](int r, int c) { return d + columnLetters(c) + d + QString::number(r); };
    QString s = one(box.firstRow, box.firstColumn);
    if (box.lastRow != box.firstRow || box.lastColumn != box.firstColumn)
        s += u':' + one(box.lastRow, box.lastColumn);
    return s;
}

} // namespace telvar::xl
