#pragma once

#include <QString>
#include <QStringView>

namespace telvar::xl {

inline constexpr int kMaxRows = 1048576;
inline constexpr int kMaxColumns = 16384;

// Column number (1 = A) to letters and back; 0 when the letters are not a column.
QString columnLetters(int column);
int columnNumber(QStringView letters);

// One cell reference in A1 notation ("B7", "$B$7"); row and column are 0 when absent
// (a whole-column "B" or whole-row "7" part of a range).
struct CellRef {
    int row = 0;
    int column = 0;
    bool valid() const { return row > 0 && column > 0; }
};

// Parses "B7", "$B$7"; false when the text is not one cell.
bool parseCellRef(QStringView text, CellRef& out);

// A rectangle of cells, 1-based and inclusive.
struct CellBox {
    int firstRow = 1;
    int firstColumn = 1;
    int lastRow = 1;
    int lastColumn = 1;
    int rows() const { return lastRow - firstRow + 1; }
    int columns() const { return lastColumn - firstColumn + 1; }
};

// Parses "A1", "A1:C3", "$A$1:$C$3", "A:C", "3:5"; false when it is no range.
bool parseRangeRef(QStringView text, CellBox& out);

// "A1" or "A1:C3"; with absolute true "$A$1:$C$3" as Excel's Address gives it.
QString boxAddress(const CellBox& box, bool absolute = false);

} // namespace telvar::xl
