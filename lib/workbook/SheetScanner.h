#pragma once

// Reads the cells of a worksheet's XML without building a document tree: the cell area of a
// large sheet is by far the biggest part of a workbook, and a tree of it costs memory and
// time. Everything else of the sheet goes to pugixml.

#include "Book.h"

#include <QByteArray>
#include <vector>

namespace telvar::xl::detail {

struct SheetXmlParts {
    QByteArray rest;        // the sheet's XML with an empty cell area (<sheetData/>)
    qsizetype cellsBegin = 0, cellsEnd = 0;   // the cell area's content within the original
    bool found = false;
};

// Locates the cell area; `rest` is filled with the remainder.
SheetXmlParts splitSheetXml(const QByteArray& xml);

// Parses the rows and cells of the cell area. Shared strings resolve through `sst`; dates
// of the ISO kind through `date1904`. Throws (through fail) on malformed content, with
// `where` naming the sheet in the message.
std::vector<Row> scanCells(const char* begin, const char* end, const SharedStrings& sst, bool date1904,
                           const QString& where);

// The plain texts of the items of a shared-string table.
std::vector<QString> scanStringItems(const char* begin, const char* end);

} // namespace telvar::xl::detail
