#pragma once
// A recordset's rows as a workbook file, without asking: the cells as TsrADO::ExportarExcel
// writes them (defined beside it, in TsrAdoDB356_excel).
#include <QString>

#include "Recordset.h"

namespace telvar::dbaccess {

// The rows of `rs` (none when null) on the sheet `nombreHoja` of a new workbook written as
// `archivo`, replacing a file of that name; an .xls name is written as the .xlsx beside it.
// Answers the name written; the workbook layer's errors are thrown.
QString GuardarLibroExcel(ado::Recordset* rs, const QString& nombreHoja, const QString& archivo);

}  // namespace telvar::dbaccess
