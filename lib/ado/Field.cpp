/*
 * Reads and writes one column of a recordset without holding any value itself: each call goes
 * through the recordset to its store. The descriptive getters look the column up by position. The
 * value getters first require a current record, then choose one of its rows in the store (current,
 * original or underlying) and read the column there. Writes put the recordset into edit mode
 * first.
 */
#include "Field.h"

#include "AdoError.h"
#include "RecordStore.h"
#include "Recordset.h"

namespace telvar::ado {

QString Field::Name() const { return rs_->store_->fields[std::size_t(index_)].name; }
int Field::Type() const { return rs_->store_->fields[std::size_t(index_)].type; }
long long Field::DefinedSize() const { return rs_->store_->fields[std::size_t(index_)].definedSize; }
int Field::Precision() const { return rs_->store_->fields[std::size_t(index_)].precision; }
int Field::NumericScale() const { return rs_->store_->fields[std::size_t(index_)].numericScale; }
int Field::Attributes() const {
    rs_->needKey();
    return rs_->store_->fields[std::size_t(index_)].attributes;
}

long long Field::ActualSize() const {
    rs_->requireCurrent();
    const std::uint32_t row = rs_->currentRow();
    const RecordStore& s = *rs_->store_;
    // Null is tested before the length, so -1 stays distinct from the 0 of an empty text.
    if (s.isNull(index_, row)) return -1;
    switch (s.cols[std::size_t(index_)].storage) {
    case Storage::Text: case Storage::Bytes: return qint64(s.bytes(index_, row).size());
    default: return DefinedSize();
    }
}

Variant Field::Value() const {
    // Reports and exports read every value of every row: the common case, an open recordset
    // standing on a record it is not editing, takes no call for each check.
    const Recordset& r = *rs_;
    const RecordStore& s = *r.store_;
    // These tests guard the two lookups that follow, from view position to record and from record
    // to its current row. With an outdated view or a position off either end they would pick a
    // wrong record or run past the view, so such cases take the checked path below.
    if (r.open_ && r.editMode_ == adEditNone && !r.currentDeleted_ && r.viewGeneration_ == s.generation && r.pos_ >= 0 &&
        r.pos_ < (long long)r.view_.size())
        return s.value(index_, s.records[r.view_[std::size_t(r.pos_)]].cur);
    rs_->requireCurrent();
    return rs_->store_->value(index_, rs_->currentRow());
}

void Field::setValue(const Variant& v) {
    // Must come first: editRow_ is read only after the edit has begun.
    rs_->beginEdit();
    rs_->store_->setValue(index_, rs_->editRow_, v);
}

Variant Field::OriginalValue() const {
    rs_->requireCurrent();
    const Record& r = rs_->store_->records[rs_->currentRecord()];
    if (r.status & adRecNew) return Variant::null();
    return rs_->store_->value(index_, r.orig);
}

Variant Field::UnderlyingValue() const {
    rs_->requireCurrent();
    const Record& r = rs_->store_->records[rs_->currentRecord()];
    // A row re-read from the server wins over everything else, even for a record marked new.
    // Without one, a new record gives Null and others their original row.
    if (r.underlying != RecordStore::NoRow) return rs_->store_->value(index_, r.underlying);
    if (r.status & adRecNew) return Variant::null();
    return rs_->store_->value(index_, r.orig);
}

}  // namespace telvar::ado
