#pragma once
// The header of an inventory adjustment made by the physical count: "SI" (surplus, an entry
// document) or "FI" (shortage, an exit document), with its id, row order and number.
#include <QString>

namespace telvar::dbaccess {
class TsrADO;
}

namespace telvar::forms {

// Creates the header on `ed` (the master window's connection) in one transaction: the registry
// row, the row order, the voucher number and the header stand or fall together. TD is put in
// upper case in place; IdDoc and NUMDOC are set only when the header was written.
bool fCrearEnc(dbaccess::TsrADO& ed, QString& IdDoc, QString& TD, QString& NUMDOC);

}  // namespace telvar::forms
