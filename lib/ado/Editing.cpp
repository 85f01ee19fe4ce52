// Editing a recordset and writing its changes back to the base table.
#include <QStringList>

#include "AdoError.h"
#include "Params.h"
#include "Recordset.h"
#include "RecordStore.h"
#include "SqlText.h"

namespace telvar::ado {

namespace {

// Each part is quoted separately, so the dot between catalog and table stays a separator.
QString qualifiedTable(const RecordStore& s) {
    return s.baseCatalog.isEmpty() ? sqlIdentifier(s.baseTable) : sqlIdentifier(s.baseCatalog) + QLatin1Char('.') + sqlIdentifier(s.baseTable);
}

// False for computed columns, which have no base column, and for columns a join brings from
// another table. Such fields never enter an INSERT, a SET list or a WHERE.
bool writable(const RecordStore& s, int f) {
    const FieldInfo& fi = s.fields[std::size_t(f)];
    return !fi.baseColumn.isEmpty() && fi.baseTable.compare(s.baseTable, Qt::CaseInsensitive) == 0;
}

// Columns whose stored value compares exactly with what the recordset holds.
bool checkable(const RecordStore& s, int f) {
    const FieldInfo& fi = s.fields[std::size_t(f)];
    // A float sent as a parameter may differ in its last digits from the stored one, and an
    // equality test would then miss an unchanged row.
    if (fi.storage == Storage::Single || fi.storage == Storage::Double) return false;
    if (fi.attributes & adFldLong) return false;
    return true;
}

// The outcomes of a failed write. They are kept beside the pending bits, so that UpdateBatch can
// clear them before another try and CancelBatch can find the records that failed.
constexpr std::uint32_t ViolationFlags =
    adRecConcurrencyViolation | adRecIntegrityViolation | adRecSchemaViolation | adRecInvalid | adRecDBDeleted;

}  // namespace

// Without a connection this is false under any lock type; commitEdit and Delete then settle the
// change in memory alone.
bool Recordset::immediateWrites() const { return conn_ && lockType_ != adLockBatchOptimistic; }

void Recordset::requireUpdatable() const {
    requireOpen();
    if (lockType_ == adLockReadOnly) raise(adErrFeatureNotAvailable, QStringLiteral("el conjunto de registros es de solo lectura"));
}

// Changes go to a copy of the current row, so `cur` keeps its values until commitEdit puts the
// copy in its place. A second call during an edit or an add returns early and keeps the row
// already being filled.
void Recordset::beginEdit() {
    requireUpdatable();
    if (editMode_ != adEditNone) return;
    requireCurrent();
    editRecord_ = view_[std::size_t(pos_)];
    editRow_ = store_->copyRow(store_->records[editRecord_].cur);
    editMode_ = adEditInProgress;
}

int Recordset::Status() const {
    requireCurrent();
    if (editMode_ == adEditAdd) return adRecNew;
    const Record& rec = store_->records[currentRecord()];
    // No flags means nothing is pending; `saved` then tells a record written through this
    // recordset from one that was only read.
    if (rec.status == 0) return rec.saved ? adRecOK : adRecUnmodified;
    return int(rec.status);
}

void Recordset::AddNew() {
    requireUpdatable();
    // An open edit is committed first, so if its write fails the error leaves before any new row
    // exists.
    if (editMode_ != adEditNone) Update();
    syncView();
    settleDeleted(0);
    // Kept as a record id, not a position, so that CancelUpdate can find the record again after
    // the view changes.
    beforeAdd_ = (pos_ >= 0 && pos_ < (long long)view_.size()) ? view_[std::size_t(pos_)] : RecordStore_NoRecord;
    const std::uint32_t phys = store_->appendRow();
    const std::uint32_t id = store_->addRecord(phys);
    store_->records[id].status = adRecNew;
    // The new record goes to the end of the view by hand, and the view then takes the store's
    // generation to count as up to date.
    view_.push_back(id);
    viewGeneration_ = store_->generation;
    pos_ = (long long)view_.size() - 1;
    editMode_ = adEditAdd;
    editRecord_ = id;
    editRow_ = phys;
    notifyView();
}

void Recordset::AddNew(const QStringList& fields, const QList<Variant>& values) {
    // Checked before AddNew, so lists of unequal length leave no half-made record behind.
    if (fields.size() != values.size()) raise(adErrInvalidArgument, QStringLiteral("campos y valores"));
    AddNew();
    for (int i = 0; i < fields.size(); ++i) Fields().Item(fields[i]).setValue(values[i]);
    Update();
}

void Recordset::Update() {
    requireOpen();
    if (editMode_ == adEditNone) return;
    commitEdit();
}

void Recordset::Update(const QStringList& fields, const QList<Variant>& values) {
    if (fields.size() != values.size()) raise(adErrInvalidArgument, QStringLiteral("campos y valores"));
    for (int i = 0; i < fields.size(); ++i) Fields().Item(fields[i]).setValue(values[i]);
    Update();
}

// Ends an edit or an add in one of three ways. Immediate mode writes to the table and then makes
// the new row the original; batch mode changes only `cur`, keeping `orig` as the values
// UpdateBatch will look for; without a connection both take the new row at once. editMode_ is
// reset only at the end, so after a failed write the edit is still open and can be corrected,
// repeated or cancelled.
void Recordset::commitEdit() {
    const std::uint32_t id = editRecord_;
    const bool adding = editMode_ == adEditAdd;
    Record& rec = store_->records[id];
    if (immediateWrites()) {
        if (store_->baseTable.isEmpty()) raise(adErrFeatureNotAvailable, QStringLiteral("no hay una tabla base para actualizar"));
        // writeRecord works from the record itself, so the new row and the status go in before the
        // call; this copy is what puts them back.
        const Record saved = rec;
        rec.cur = editRow_;
        if (!adding) rec.status |= adRecModified;
        QList<ErrorItem> errs;
        bool ok = false;
        try {
            ok = writeRecord(id, &errs);
        } catch (...) {
            store_->records[id] = saved;
            throw;
        }
        if (!ok) {
            // Only these two are put back: `underlying` may now hold the table's present values,
            // read by refetchUnderlying, and must survive.
            store_->records[id].cur = saved.cur;
            store_->records[id].status = saved.status;
            // Driver errors arrive in `errs`; an empty list means the statement ran but found no
            // matching row.
            if (!errs.isEmpty()) throw AdoError(adErrProviderFailed, errs.first().description, errs);
            raise(adErrRowNotLocated);
        }
        Record& r = store_->records[id];
        r.orig = r.cur;
        r.status = 0;
        r.saved = true;
        r.underlying = RecordStore::NoRow;
    } else if (lockType_ == adLockBatchOptimistic) {
        rec.cur = editRow_;
        // A record being added already carries adRecNew, which must stand alone so that it is
        // inserted and not updated.
        if (!adding) rec.status |= adRecModified;
    } else {
        rec.cur = rec.orig = editRow_;
        rec.status = 0;
    }
    editMode_ = adEditNone;
    notifyView();
}

void Recordset::CancelUpdate() {
    requireOpen();
    if (editMode_ == adEditNone) return;
    // The record of a cancelled add stays in the store marked as dropped, because ids are indexes
    // into `records` and removing it would shift the later ones. The position returns to the
    // record that was current before AddNew, or goes past the end if there was none or it has left
    // the view.
    if (editMode_ == adEditAdd) {
        Record& rec = store_->records[editRecord_];
        rec.dropped = true;
        rec.status = adRecCanceled;
        long long i = viewIndexOf(editRecord_);
        if (i >= 0) view_.erase(view_.begin() + i);
        ++store_->generation;
        viewGeneration_ = store_->generation;
        editMode_ = adEditNone;
        long long back = beforeAdd_ != RecordStore_NoRecord ? viewIndexOf(beforeAdd_) : -1;
        pos_ = back >= 0 ? back : (long long)view_.size();
        notifyView();
        return;
    }
    // Dropping an edit needs no more than this, since `cur` was never touched and the edited copy
    // is simply no longer used.
    editMode_ = adEditNone;
}

void Recordset::Delete(int affect) {
    requireUpdatable();
    // Any other scope deletes every record in the view, one at a time through the single-record
    // path. An error stops the loop, and the records before it stay deleted.
    if (affect != adAffectCurrent) {
        if (editMode_ != adEditNone) CancelUpdate();
        syncView();
        settleDeleted(0);
        // A copy, because view_ can change while the loop runs; each id is looked up again for its
        // position.
        const std::vector<std::uint32_t> ids = view_;
        for (std::uint32_t id : ids) {
            pos_ = viewIndexOf(id);
            Delete(adAffectCurrent);
            settleDeleted(0);
        }
        pos_ = (long long)view_.size();
        return;
    }
    // A record still being added is not in the table yet, so deleting it is the same as cancelling
    // it.
    if (editMode_ == adEditAdd) {
        CancelUpdate();
        return;
    }
    editMode_ = adEditNone;
    requireCurrent();
    const std::uint32_t id = view_[std::size_t(pos_)];
    Record& rec = store_->records[id];
    if (immediateWrites()) {
        if (store_->baseTable.isEmpty()) raise(adErrFeatureNotAvailable, QStringLiteral("no hay una tabla base para actualizar"));
        const std::uint32_t old = rec.status;
        // Set before the call because writeRecord chooses the DELETE statement by this flag; on
        // failure the old status comes back.
        rec.status |= adRecDeleted;
        QList<ErrorItem> errs;
        bool ok = false;
        try {
            ok = writeRecord(id, &errs);
        } catch (...) {
            store_->records[id].status = old;
            throw;
        }
        if (!ok) {
            store_->records[id].status = old;
            if (!errs.isEmpty()) throw AdoError(adErrProviderFailed, errs.first().description, errs);
            raise(adErrRowNotLocated);
        }
        store_->records[id].dropped = true;
    } else if (lockType_ == adLockBatchOptimistic) {
        // A new record was never stored, so there is nothing to delete on the server and it just
        // disappears. Others keep the flag until UpdateBatch sends the DELETE or CancelBatch
        // clears it.
        if (rec.status & adRecNew) rec.dropped = true;
        else rec.status |= adRecDeleted;
    } else {
        rec.status |= adRecDeleted;
        rec.dropped = true;
    }
    ++store_->generation;
    viewGeneration_ = store_->generation;
    // The id is not taken out of view_ here; this flag records that the current record is gone.
    currentDeleted_ = true;
    notifyView();
}

void Recordset::UpdateBatch(int affect) {
    requireOpen();
    // The open edit joins the batch, so its values are written with the others.
    if (editMode_ != adEditNone) Update();
    if (!conn_ || conn_->State() != adStateOpen) raise(adErrInvalidConnection);
    syncView();
    settleDeleted(0);
    std::vector<std::uint32_t> ids;
    if (affect == adAffectCurrent) {
        requireCurrent();
        ids.push_back(view_[std::size_t(pos_)]);
    } else if (affect == adAffectGroup) {
        ids = view_;
    } else {
        // The remaining scopes take the whole store, including pending records that are not in the
        // view; adAffectGroup stays within the view.
        for (std::uint32_t r = 0; r < store_->records.size(); ++r) ids.push_back(r);
    }
    bool anyPending = false;
    for (std::uint32_t id : ids) anyPending = anyPending || (!store_->records[id].dropped && store_->records[id].pending());
    // Leaving here, before the base table is asked for, lets a recordset with no table behind it
    // call this when it has nothing to write.
    if (!anyPending) return;
    if (store_->baseTable.isEmpty()) raise(adErrFeatureNotAvailable, QStringLiteral("no hay una tabla base para actualizar"));
    for (auto& r : store_->records) r.affected = false;
    // Remembered by id, since rebuilding the view can move or remove the record.
    const std::uint32_t current = (pos_ >= 0 && pos_ < (long long)view_.size()) ? view_[std::size_t(pos_)] : RecordStore_NoRecord;
    QList<ErrorItem> firstErrors;
    int failures = 0;
    // A refused record does not stop the batch: it keeps its pending bits and gains a violation
    // flag, so a later call tries it again. Records already written stay written, and the error is
    // thrown once the view has been rebuilt. A lost connection is different, as writeRecord throws
    // it straight out of the loop.
    for (std::uint32_t id : ids) {
        Record& rec = store_->records[id];
        if (rec.dropped || !rec.pending()) continue;
        rec.affected = true;
        rec.status &= ~ViolationFlags;
        QList<ErrorItem> errs;
        const bool ok = writeRecord(id, &errs);
        Record& r = store_->records[id];
        if (ok) {
            // Must come before the status is cleared, which would erase the deleted flag.
            if (r.deleted()) r.dropped = true;
            r.orig = r.cur;
            r.status = 0;
            r.saved = true;
            r.underlying = RecordStore::NoRow;
        } else {
            ++failures;
            if (firstErrors.isEmpty() && !errs.isEmpty()) firstErrors = errs;
        }
    }
    ++store_->generation;
    rebuildView();
    long long i = current != RecordStore_NoRecord ? viewIndexOf(current) : -1;
    // Falls back to the first record if the current one has gone; in an empty view, 0 equals the
    // size and so lies past the end.
    pos_ = i >= 0 ? i : 0;
    notifyView();
    if (failures > 0) {
        const QString count = QStringLiteral(" (%1 registro(s) no se guardaron)").arg(failures);
        // Only the first driver error is passed on, with the number of failures added to its text;
        // the status of each record tells which ones failed.
        if (!firstErrors.isEmpty()) throw AdoError(adErrProviderFailed, firstErrors.first().description + count, firstErrors);
        throw AdoError(adErrRowNotLocated,
                       QStringLiteral("No se encuentra la fila para su actualización. Algunos valores pueden haber cambiado desde la última vez que se leyeron.") + count);
    }
}

// Gives up pending changes in memory, without contacting the server. New records are dropped;
// changed and deleted ones get their original row and a clear status, which also brings back the
// deleted ones.
void Recordset::CancelBatch(int affect) {
    requireOpen();
    if (editMode_ != adEditNone) CancelUpdate();
    syncView();
    settleDeleted(0);
    std::vector<std::uint32_t> ids;
    if (affect == adAffectCurrent) {
        requireCurrent();
        ids.push_back(view_[std::size_t(pos_)]);
    } else if (affect == adAffectGroup) {
        ids = view_;
    } else {
        for (std::uint32_t r = 0; r < store_->records.size(); ++r) ids.push_back(r);
    }
    for (auto& r : store_->records) r.affected = false;
    for (std::uint32_t id : ids) {
        Record& r = store_->records[id];
        // Records with a violation flag are taken too, so that a failed write leaves no trace in
        // the status.
        if (r.dropped || !(r.pending() || (r.status & ViolationFlags))) continue;
        r.affected = true;
        if (r.status & adRecNew) {
            r.dropped = true;
            r.status = adRecCanceled;
            continue;
        }
        r.cur = r.orig;
        r.status = 0;
        r.underlying = RecordStore::NoRow;
    }
    ++store_->generation;
    rebuildView();
    pos_ = 0;
    notifyView();
}

void Recordset::needKey() {
    if (!store_->keysUnread || !conn_) return;
    // Cleared before the lookup, so the keys are asked for once even when none is usable.
    store_->keysUnread = false;
    findKey();
}

// Chooses the fields that identify a row for writeRecord: the primary key if possible, otherwise
// the first listed unique key whose columns are all in the recordset. With PRIMARY on id and a
// unique key on code, a recordset holding only code and name is matched by code.
void Recordset::findKey() {
    if (!conn_ || store_->baseTable.isEmpty()) return;
    // A view or a table we cannot inspect gives none: write-back matches on every column.
    const auto listed = conn_->tableKeys(qualifiedTable(*store_));
    if (!listed) return;
    const RecordStore& keys = *listed;
    const int fKey = keys.fieldIndex(QStringLiteral("Key_name"));
    const int fCol = keys.fieldIndex(QStringLiteral("Column_name"));
    const int fNonUnique = keys.fieldIndex(QStringLiteral("Non_unique"));
    if (fKey < 0 || fCol < 0 || fNonUnique < 0) return;
    QStringList order;
    QHash<QString, QStringList> columns;
    QHash<QString, bool> unique;
    // The list has one row for each column of a key, so rows are gathered by key name; `order`
    // keeps the sequence in which the keys appeared.
    for (const auto& r : keys.records) {
        const QString k = keys.text(fKey, r.cur);
        if (!columns.contains(k)) order << k;
        columns[k] << keys.text(fCol, r.cur);
        unique[k] = keys.text(fNonUnique, r.cur) == QLatin1String("0");
    }
    if (order.removeAll(QStringLiteral("PRIMARY")) > 0) order.prepend(QStringLiteral("PRIMARY"));
    for (const QString& k : order) {
        if (!unique.value(k)) continue;
        std::vector<int> fields;
        for (const QString& col : columns[k]) {
            int found = -1;
            for (int f = 0; f < store_->fieldCount(); ++f)
                if (writable(*store_, f) && store_->fields[std::size_t(f)].baseColumn.compare(col, Qt::CaseInsensitive) == 0) {
                    found = f;
                    break;
                }
            // Part of a key could match several rows, so one missing column rules out the whole
            // key and the next is tried.
            if (found < 0) { fields.clear(); break; }
            fields.push_back(found);
        }
        if (fields.empty()) continue;
        store_->keyFields = fields;
        for (int f : fields) {
            store_->fields[std::size_t(f)].key = true;
            store_->fields[std::size_t(f)].attributes |= adFldKeyColumn;
        }
        return;
    }
}

// Sends one record's change as a DELETE, INSERT or UPDATE. The deleted flag is tested first, so a
// record changed and then deleted needs only the DELETE. True means the table now agrees with the
// record; false means the status has gained a violation flag, with `errs` filled only when the
// driver reported an error. The caller settles `orig` and the status.
bool Recordset::writeRecord(std::uint32_t id, QList<ErrorItem>* errs) {
    needKey();
    RecordStore& s = *store_;
    const QString table = qualifiedTable(s);
    const bool hasKey = !s.keyFields.empty();
    // Builds the condition that finds the row as `row` holds it, adding parameters in the order of
    // the marks. With a key it uses the key plus the fields in `extra`; without one, every field
    // that compares exactly. If id is 7 and name changed from Ana to Eva, the original row gives
    // id <=> 7 AND name <=> Ana, which fails if someone else has changed the name meanwhile.
    auto whereFor = [&](std::uint32_t row, const std::vector<int>& extra, QList<ParamValue>& params) {
        QStringList parts;
        std::vector<int> fields;
        if (hasKey) {
            fields = s.keyFields;
            for (int f : extra)
                if (std::find(fields.begin(), fields.end(), f) == fields.end() && checkable(s, f)) fields.push_back(f);
        } else {
            for (int f = 0; f < s.fieldCount(); ++f)
                if (writable(s, f) && checkable(s, f)) fields.push_back(f);
        }
        for (int f : fields) {
            // <=> is MySQL's equality that also holds between two NULLs; with = a NULL column
            // would never match.
            parts << sqlIdentifier(s.fields[std::size_t(f)].baseColumn) + QStringLiteral(" <=> ?");
            params << ParamValue::cell(s, f, row);
        }
        return parts.join(QStringLiteral(" AND "));
    };
    try {
        Record& rec = s.records[id];
        if (rec.status & adRecDeleted) {
            QList<ParamValue> params;
            // Without a key, identical rows would all match, and LIMIT 1 keeps the statement to
            // one of them. With a key no other field is compared, so changes others made to the
            // row do not prevent the delete.
            const QString sql = QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ") + whereFor(rec.orig, {}, params) +
                                (hasKey ? QString() : QStringLiteral(" LIMIT 1"));
            if (conn_->executePrepared(sql, params) == 0) {
                s.records[id].status |= adRecConcurrencyViolation | adRecDBDeleted;
                return false;
            }
            return true;
        }
        if (rec.status & adRecNew) {
            QStringList cols, marks;
            QList<ParamValue> params;
            for (int f = 0; f < s.fieldCount(); ++f) {
                // Null fields are left out, so the server fills in column defaults and automatic
                // numbers.
                if (!writable(s, f) || s.isNull(f, rec.cur)) continue;
                cols << sqlIdentifier(s.fields[std::size_t(f)].baseColumn);
                marks << QStringLiteral("?");
                params << ParamValue::cell(s, f, rec.cur);
            }
            const QString sql = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + cols.join(QStringLiteral(", ")) +
                                QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
            if (conn_->executePrepared(sql, params) == 0) {
                s.records[id].status |= adRecInvalid;
                return false;
            }
            for (int f = 0; f < s.fieldCount(); ++f) {
                // The number the server assigned is copied into the current row, so that a later
                // UPDATE or DELETE can find the record by it. It has to be read on the same
                // connection, because LAST_INSERT_ID belongs to the session.
                if (s.fields[std::size_t(f)].autoIncrement && s.isNull(f, s.records[id].cur)) {
                    const QString last = conn_->scalar(QStringLiteral("SELECT LAST_INSERT_ID()"));
                    s.setValue(f, s.records[id].cur, Variant(last));
                }
            }
            return true;
        }
        if (rec.status & adRecModified) {
            std::vector<int> changed;
            for (int f = 0; f < s.fieldCount(); ++f)
                if (writable(s, f) && !s.sameValue(f, rec.orig, rec.cur)) changed.push_back(f);
            // Values set back to what they were need no statement, and the record counts as
            // written.
            if (changed.empty()) return true;
            QStringList sets;
            QList<ParamValue> params;
            for (int f : changed) {
                sets << sqlIdentifier(s.fields[std::size_t(f)].baseColumn) + QStringLiteral(" = ?");
                params << ParamValue::cell(s, f, rec.cur);
            }
            // The marks in SET come before those in WHERE, so the new values are already in
            // `params` when whereFor appends the original ones.
            const QString sql = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + sets.join(QStringLiteral(", ")) +
                                QStringLiteral(" WHERE ") + whereFor(rec.orig, changed, params) +
                                (hasKey ? QString() : QStringLiteral(" LIMIT 1"));
            if (conn_->executePrepared(sql, params) > 0) return true;
            // Nothing changed: either the row already holds these values (the server
            // counts it as untouched) or someone else changed or removed it.
            QList<ParamValue> check;
            // This time the condition uses the current row. If another user has already changed
            // Ana to Eva, the UPDATE finds no Ana, but the probe counts one row with Eva and the
            // write is taken as done.
            const QString probe = QStringLiteral("SELECT COUNT(*) FROM ") + table + QStringLiteral(" WHERE ") +
                                  whereFor(s.records[id].cur, changed, check);
            RecordStore result;
            conn_->fetchQuery(probe, result, check);
            if (!result.records.empty() && result.text(0, result.records.front().cur).toLongLong() > 0) return true;
            s.records[id].status |= adRecConcurrencyViolation;
            refetchUnderlying(id);
            return false;
        }
        return true;
    } catch (const AdoError& e) {
        // A lost connection would fail for every record, so it goes to the caller and is not
        // marked on this one.
        if (e.connectionLost()) throw;
        QList<ErrorItem> items = e.errors();
        // Callers read an empty list as a row not found, so an error without items is given one
        // made from its own number and text.
        if (items.isEmpty()) {
            ErrorItem it;
            it.number = e.number();
            it.description = e.description();
            items << it;
        }
        if (errs) *errs = items;
        // SQLSTATE class 23 covers constraint violations, such as 23000 for a duplicate key; other
        // errors are marked as schema violations.
        s.records[id].status |= items.first().sqlState.startsWith(QLatin1String("23")) ? adRecIntegrityViolation : adRecSchemaViolation;
        return false;
    }
}

// Reads the row as the table holds it now, after an update conflict, and keeps it as `underlying`
// beside the record's own rows. Without a key the row cannot be identified, and nothing is read.
void Recordset::refetchUnderlying(std::uint32_t id) {
    RecordStore& s = *store_;
    if (s.keyFields.empty()) return;
    QStringList cols;
    std::vector<int> fields;
    for (int f = 0; f < s.fieldCount(); ++f)
        if (writable(s, f)) {
            // `cols` and `fields` grow together, so column j of the result belongs to field
            // fields[j].
            cols << sqlIdentifier(s.fields[std::size_t(f)].baseColumn);
            fields.push_back(f);
        }
    QStringList where;
    QList<ParamValue> params;
    for (int f : s.keyFields) {
        where << sqlIdentifier(s.fields[std::size_t(f)].baseColumn) + QStringLiteral(" <=> ?");
        // The original key is used because the edit may have changed the key itself, while the
        // table still has the old one.
        params << ParamValue::cell(s, f, s.records[id].orig);
    }
    RecordStore now;
    conn_->fetchQuery(QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + qualifiedTable(s) +
                          QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")),
                      now, params);
    if (now.records.empty()) {
        s.records[id].status |= adRecDBDeleted;
        return;
    }
    // The values go into an extra row of the same store that only `underlying` refers to, so the
    // pending edit and the original values stay as they are.
    const std::uint32_t phys = s.appendRow();
    for (std::size_t j = 0; j < fields.size(); ++j) s.setValue(fields[j], phys, now.value(int(j), now.records.front().cur));
    s.records[id].underlying = phys;
}

}  // namespace telvar::ado
