/*
 * Presents a recordset as indexed rows and columns, and a missing one as an empty table with bof
 * and eof both true. A loop that runs until eof therefore needs no null check.
 */
#include "RecordsetRows.h"

namespace telvar {

int RecordsetRows::recordCount() const { return rs_ ? static_cast<int>(rs_->RecordCount()) : 0; }
bool RecordsetRows::bof() const { return !rs_ || rs_->isBOF(); }
bool RecordsetRows::eof() const { return !rs_ || rs_->isEOF(); }
void RecordsetRows::setAbsolutePosition(int position) {
    if (rs_) rs_->setAbsolutePosition(position);
}
int RecordsetRows::fieldCount() const { return rs_ ? rs_->Fields().Count() : 0; }
QString RecordsetRows::fieldName(int index) const { return rs_ ? rs_->Fields().Item(index).Name() : QString(); }
Variant RecordsetRows::value(int index) const {
    // Raises ADO's own number for "no current record", also when there is no recordset at all.
    if (!rs_ || rs_->isBOF() || rs_->isEOF())
        throw VbError(3021, QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a current record."));
    return rs_->Fields().Item(index).Value();
}

} // namespace telvar
