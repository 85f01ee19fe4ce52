#pragma once

#include <QString>
#include <functional>

namespace telvar::xl::detail {

// A reference met in a formula: one cell or the two corners of a range. Row or column
// is 0 for whole columns ("A:C") or whole rows ("3:5").
struct FormulaRef {
    QString sheet;          // qualifier as written, unquoted; empty when none
    int row1 = 0, col1 = 0, row2 = 0, col2 = 0;
    bool absRow1 = false, absCol1 = false, absRow2 = false, absCol2 = false;
    bool isRange = false;
    bool invalid = false;   // set by the callback to write #REF!
};

// Rewrites every cell and range reference of a formula through `fn`, leaving text
// literals, function names and defined names alone.
QString rewriteFormulaRefs(const QString& formula, const std::function<void(FormulaRef&)>& fn);

// The formula a shared formula gives at an offset from its anchor: relative parts move.
QString translateFormula(const QString& formula, int dRow, int dCol);

// The formula after rows first..last of `sheetName` were deleted (rows below move up;
// references into the deleted rows become #REF!). `ownSheet` says whether the formula
// stands on that sheet, so that references without a sheet name point there.
QString formulaAfterRowDelete(const QString& formula, const QString& sheetName, bool ownSheet,
                              int first, int last);

} // namespace telvar::xl::detail
