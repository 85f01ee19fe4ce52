/*
 * Keeps an ADO-style cursor over a RecordStore: view_ lists the record numbers to walk, filtered
 * and sorted, and pos_ is an index into it, -1 before the first and view_.size() past the last.
 * Open and Requery fill a new store, then rebuildView derives the view from it. Recordsets may
 * share one store, so syncView compares generations and rebuilds a view that another one has made
 * stale. A large result may still be arriving: requireOpen reads it to the end, while MoveNext and
 * isEOF go on with the rows stored so far. Moves save a pending edit first, and a deleted current
 * record keeps its slot until settleDeleted removes it.
 */
#include "Recordset.h"

#include <optional>


#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "AdoError.h"
#include "Criteria.h"
#include "Fetch.h"
#include "RecordStore.h"
#include "SqlText.h"

namespace telvar::ado {

namespace {

// Each dotted part is quoted on its own: `ventas`.`lineas` splits into two names, loses its
// backticks, and each goes through sqlIdentifier before the dot is put back. Quoting the whole
// string at once would make the dot part of one name.
QString tableSql(const QString& source) {
    QString s = source.trimmed();
    if (s.startsWith(QLatin1Char('[')) && s.endsWith(QLatin1Char(']'))) s = s.mid(1, s.size() - 2);
    QStringList parts = s.split(QLatin1Char('.'));
    for (auto& p : parts) {
        p = p.trimmed();
        // A lone backtick both starts and ends its part. The size check keeps mid from getting a
        // length of -1, which Qt takes as all the rest.
        if (p.startsWith(QLatin1Char('`')) && p.endsWith(QLatin1Char('`')) && p.size() >= 2) p = p.mid(1, p.size() - 2);
        p = sqlIdentifier(p);
    }
    return QStringLiteral("SELECT * FROM ") + parts.join(QLatin1Char('.'));
}

// Records stored after the view's last, in the order read: the view of an open without filter or
// sort while its rows are still being read.
void appendRecords(std::vector<std::uint32_t>& view, std::size_t records) {
    // Relies on such a view holding record r at index r, so its size is the next record number:
    // with 3 entries and 5 records it adds 3 and 4. A filtered or sorted view would get wrong or
    // repeated records.
    for (auto r = std::uint32_t(view.size()); r < records; ++r) view.push_back(r);
}

}  // namespace

RecordsetPtr Recordset::create() { return RecordsetPtr(new Recordset()); }

// Starts with an empty store of its own, so that Open with neither source nor connection can work
// on fields put there beforehand.
Recordset::Recordset() : store_(std::make_shared<RecordStore>()) {}

Recordset::Recordset(std::shared_ptr<RecordStore> store) : store_(std::move(store)) {}

Recordset::~Recordset() = default;

// The store must not be null, since the view is built from it at once. With no rows, position 0
// equals the view's size, which reads as both BOF and EOF.
RecordsetPtr Recordset::fromStore(std::shared_ptr<RecordStore> store, ConnectionPtr conn, const QString& source, int lockType) {
    RecordsetPtr rs(new Recordset(std::move(store)));
    rs->conn_ = std::move(conn);
    rs->source_ = source;
    rs->lockType_ = lockType;
    rs->open_ = true;
    rs->rebuildView();
    rs->pos_ = 0;
    return rs;
}

// Raises when closed and otherwise makes sure the store is complete, so the methods that call it
// may count, sort or change rows. Although const, it can wait for the driver, lengthen view_ and
// raise an error from the read.
void Recordset::requireOpen() const {
    if (!open_) raise(adErrObjectClosed);
    if (!store_->inFlight) return;
    // Whatever is not a walk forwards needs every row (or changes them): the rest is read first.
    RecordStore& s = *store_;
    // The error is held back until the flight is gone and the view covers the rows that did
    // arrive. Thrown at once, it would leave inFlight set and the view short of the store.
    std::exception_ptr error;
    try {
        s.inFlight->finish();
    } catch (...) {
        error = std::current_exception();
    }
    s.inFlight.reset();
    appendRecords(view_, s.records.size());
    // Other recordsets over this store see the new number and rebuild at their next syncView. This
    // one has just been extended, so it takes the number itself and skips a rebuild.
    ++s.generation;
    viewGeneration_ = s.generation;
    if (error) std::rethrow_exception(error);
}

void Recordset::requireClosed() const {
    if (open_) raise(adErrObjectOpen);
}

// Location and type last only until Open, which replaces them with a static client cursor; the
// lock type set below is kept.
void Recordset::setCursorLocation(int location) {
    requireClosed();
    cursorLocation_ = location;
}

void Recordset::setCursorType(int type) {
    requireClosed();
    cursorType_ = type;
}

void Recordset::setLockType(int type) {
    requireClosed();
    lockType_ = type;
}

void Recordset::setSource(const QString& source) {
    requireClosed();
    source_ = source;
}

// Works on an open recordset too, unlike the setters above: null detaches it and another
// connection attaches it again. During an edit only the connection already held is accepted.
void Recordset::setActiveConnection(ConnectionPtr connection) {
    if (editMode_ != adEditNone && connection != conn_) raise(adErrIllegalOperation, QStringLiteral("edición en curso"));
    // Leaving its connection, it finds its keys while it can: a detached result saved or
    // copied still marks them, and writes back by them once attached again.
    if (!connection && conn_ && store_) needKey();
    conn_ = std::move(connection);
}

// Arguments given here replace what the setters left; empty or unspecified ones leave it alone.
// Rows then come from a file, from a query, or, with neither source nor connection, from the
// fields already in the store.
void Recordset::Open(const QString& source, ConnectionPtr connection, int cursorType, int lockType, int options) {
    requireClosed();
    if (connection) conn_ = std::move(connection);
    if (!source.isEmpty()) source_ = source;
    if (cursorType != adOpenUnspecified) cursorType_ = cursorType;
    if (lockType != adLockUnspecified) lockType_ = lockType;
    // Every cursor is a static client cursor: that is what the system asks for everywhere.
    cursorType_ = adOpenStatic;
    cursorLocation_ = adUseClient;
    // adCmdUnspecified is -1 in ADO, with every bit set, so it must be ruled out before the
    // adCmdFile bit is tested. Without a connection, a source naming an existing file is opened as
    // one whatever the options say.
    const bool isFile = (options != adCmdUnspecified && (options & adCmdFile)) ||
                        (!conn_ && !source_.isEmpty() && QFileInfo(source_).isFile());
    if (isFile) {
        openFromFile(source_);
    } else if (source_.isEmpty() && !conn_) {
        if (store_->fields.empty()) raise(adErrInvalidArgument, QStringLiteral("el conjunto de registros no tiene campos"));
    } else {
        if (!conn_) raise(adErrInvalidConnection);
        if (conn_->State() != adStateOpen) raise(adErrInvalidConnection);
        if (source_.trimmed().isEmpty()) raise(adErrInvalidArgument, QStringLiteral("sin origen"));
        openFromSource(source_, options);
    }
    // Set after the source has been read, so a read that raises leaves the recordset closed.
    // Observers are told last, once view and position agree.
    open_ = true;
    clearFilterAndSort();
    rebuildView();
    pos_ = 0;
    notifyView();
}

// Runs the query into a new store and puts it in place, leaving the view empty for the caller to
// rebuild. Filter, sort and position are also the caller's to reset, as Open and Requery do.
void Recordset::openFromSource(const QString& source, int options) {
    // adCmdText wins over the table bits when both are given; without a table bit the source goes
    // to the server as it stands.
    const bool table = options != adCmdUnspecified && (options & (adCmdTable | adCmdTableDirect)) && !(options & adCmdText);
    const QString sql = table ? tableSql(source) : source;
    // Filled apart from store_, so a query that raises leaves the earlier rows in place. Clones of
    // the earlier result keep the old store.
    auto store = std::make_shared<RecordStore>();
    // A large result is walked while its rest is still being read.
    store->readOnAfterFirstBlock = maxRecords_ <= 0;
    conn_->fetchQuery(sql, *store, {}, lockType_ == adLockReadOnly && maxRecords_ <= 0);
    // Cuts the list of records, not the columns: with a limit of 100 and 250 rows read, records 0
    // to 99 stay and nothing points to the other rows. Reading on is turned off above when there
    // is a limit, so no later rows land behind the cut.
    if (maxRecords_ > 0 && store->records.size() > std::size_t(maxRecords_)) store->records.resize(std::size_t(maxRecords_));
    store_ = store;
    // The view of the rows before means nothing here; the rest of the rows may be read into an
    // empty one (a requery's filter and sort settle them) before the view is built.
    view_.clear();
    if (lockType_ != adLockReadOnly) {
        // Write-back goes to the one table every column comes from, by its key.
        QString table;
        QString catalog;
        bool single = true;
        for (const auto& f : store_->fields) {
            // Columns without a base table or column, such as computed ones, don't count against
            // the single table: id and name from one table plus a sum still leave that table as
            // the base. A second table name leaves the store without a base.
            if (f.baseColumn.isEmpty() || f.baseTable.isEmpty()) continue;
            if (table.isEmpty()) {
                table = f.baseTable;
                catalog = f.baseCatalog;
            } else if (table.compare(f.baseTable, Qt::CaseInsensitive) != 0) {
                single = false;
            }
        }
        if (single && !table.isEmpty()) {
            store_->baseTable = table;
            store_->baseCatalog = catalog;
            // Finding the key is put off here; copy and a detaching setActiveConnection call
            // needKey when they depend on it.
            store_->keysUnread = true;
        }
    }
}

// Drops a pending edit without saving it. Connection, source and lock type stay, so Open can be
// called again without arguments.
void Recordset::Close() {
    if (!open_) raise(adErrObjectClosed);
    editMode_ = adEditNone;
    open_ = false;
    // A new store instead of emptying the old one, because clones and ViewRows may still hold that
    // one.
    store_ = std::make_shared<RecordStore>();
    view_.clear();
    pos_ = -1;
    currentDeleted_ = false;
    clearFilterAndSort();
    notifyView();
}

// A pending edit is cancelled, not saved. Filter and sort are kept as text and set again
// afterwards, because the parsed criterion and the sort's field indexes were made against the old
// store.
void Recordset::Requery() {
    requireOpen();
    if (!conn_ || conn_->State() != adStateOpen) raise(adErrInvalidConnection);
    if (editMode_ != adEditNone) CancelUpdate();
    const QString filterText = filterText_;
    const int group = filterGroup_;
    const QString sort = sort_;
    openFromSource(source_, adCmdUnknown);
    currentDeleted_ = false;
    clearFilterAndSort();
    if (!filterText.isEmpty()) setFilter(filterText);
    else if (group != adFilterNone) setFilter(group);
    if (!sort.isEmpty()) setSort(sort);
    // Needed when there is neither filter nor sort, since the setters above have otherwise built
    // the view already. In that case the read may still be running and the view starts with the
    // rows ready so far.
    rebuildView();
    pos_ = 0;
    notifyView();
}

// --- view and position ---

void Recordset::rebuildView() {
    // Starts from nothing: takes the records in stored order, keeps those the filter lets through,
    // then sorts. pos_ is left to the caller, because an index into the old view says nothing
    // about the new one.
    view_.clear();
    const auto& recs = store_->records;
    // While a read is running the count comes from ready(), not from the vector that is still
    // being filled.
    const std::size_t n = store_->inFlight ? store_->inFlight->ready() : recs.size();
    view_.reserve(n);
    for (std::uint32_t r = 0; r < n; ++r) {
        const Record& rec = recs[r];
        if (rec.dropped) continue;
        // In these cases continue leaves the record out and break goes on to push_back. The three
        // groups do not test deleted(), so a deleted record can appear under them; the default
        // case hides it and applies the text criterion.
        switch (filterGroup_) {
        case adFilterPendingRecords:
            if (!rec.pending()) continue;
            break;
        case adFilterConflictingRecords:
            if (!(rec.status & (adRecConcurrencyViolation | adRecIntegrityViolation | adRecSchemaViolation | adRecInvalid | adRecDBDeleted)))
                continue;
            break;
        case adFilterAffectedRecords:
            if (!rec.affected) continue;
            break;
        default:
            if (rec.deleted()) continue;
            if (filter_ && !filter_->matches(*store_, rec.cur)) continue;
        }
        view_.push_back(r);
    }
    applySort();
    viewGeneration_ = store_->generation;
    // The flag spoke of a slot in the old view. Left set, it would make the next settleDeleted
    // erase a live record.
    currentDeleted_ = false;
}

// Does nothing while the generations match. After a rebuild the cursor is put back on the same
// record by its number, since its index may have changed.
void Recordset::syncView() const {
    if (viewGeneration_ == store_->generation) return;
    // Rows were added or removed through another recordset over the same rows.
    auto* self = const_cast<Recordset*>(this);
    const bool had = pos_ >= 0 && pos_ < (long long)view_.size();
    const std::uint32_t cur = had ? view_[std::size_t(pos_)] : 0;
    const bool atEof = pos_ >= (long long)view_.size();
    self->rebuildView();
    if (had) {
        long long i = viewIndexOf(cur);
        // If the record is gone, the index stays: at 3 in a view of 5 that shrinks to 4, the
        // cursor ends on the record that followed, or at EOF if there was none.
        pos_ = i >= 0 ? i : std::min<long long>(pos_, (long long)view_.size());
    } else {
        // A cursor before the first or past the last record stays on that side, even if the view
        // has grown.
        pos_ = atEof ? (long long)view_.size() : -1;
    }
    notifyView();
}

// rebuildView hands over the records in stored order and the sort is stable, so rows equal on all
// keys keep that order.
void Recordset::applySort() {
    if (sortKeys_.empty() || view_.size() < 2) return;
    const RecordStore& s = *store_;
    // Text keys are folded once, not on every comparison.
    std::vector<std::vector<QString>> folded(sortKeys_.size());
    // The comparator gets record numbers, but folded is indexed by place in the view before
    // sorting, and slot translates. With a view of {4, 7, 9}, slot[7] is 1, so record 7's text is
    // folded[k][1]. It is filled before sorting because view_ changes during it.
    std::vector<std::uint32_t> slot(s.records.size(), 0);
    for (std::uint32_t i = 0; i < view_.size(); ++i) slot[view_[i]] = i;
    for (std::size_t k = 0; k < sortKeys_.size(); ++k) {
        const int f = sortKeys_[k].first;
        if (s.cols[std::size_t(f)].storage != Storage::Text) continue;
        folded[k].resize(view_.size());
        for (std::size_t i = 0; i < view_.size(); ++i) {
            const std::uint32_t row = s.records[view_[i]].cur;
            if (!s.isNull(f, row)) folded[k][i] = s.text(f, row).toCaseFolded();
        }
    }
    auto cmpCell = [&](std::size_t k, std::uint32_t ra, std::uint32_t rb) -> int {
        const int f = sortKeys_[k].first;
        const std::uint32_t a = s.records[ra].cur, b = s.records[rb].cur;
        const Column& c = s.cols[std::size_t(f)];
        const bool na = c.nulls[a], nb = c.nulls[b];
        // Nulls come before values in ascending order and, as the result is turned round for
        // descending keys, after them there. Two nulls tie and the next key decides.
        if (na || nb) return na == nb ? 0 : (na ? -1 : 1);
        switch (c.storage) {
        case Storage::Int32: return c.i32[a] < c.i32[b] ? -1 : c.i32[a] > c.i32[b];
        case Storage::Int64: case Storage::Currency: case Storage::DateTime:
            return c.i64[a] < c.i64[b] ? -1 : c.i64[a] > c.i64[b];
        // Unsigned values lie in the signed column. Without the cast back, those from 2^63 up
        // would compare as negative and sort first.
        case Storage::UInt64: {
            auto x = std::uint64_t(c.i64[a]), y = std::uint64_t(c.i64[b]);
            return x < y ? -1 : x > y;
        }
        case Storage::Single: case Storage::Double: return c.f64[a] < c.f64[b] ? -1 : c.f64[a] > c.f64[b];
        case Storage::Decimal: return c.dec.compare(a, b);
        case Storage::Text: {
            const QString& x = folded[k][slot[ra]];
            const QString& y = folded[k][slot[rb]];
            int r = x.compare(y);
            return r < 0 ? -1 : r > 0;
        }
        case Storage::Bytes: {
            auto x = s.bytes(f, a), y = s.bytes(f, b);
            int r = x.compare(y);
            return r < 0 ? -1 : r > 0;
        }
        }
        return 0;
    };
    std::stable_sort(view_.begin(), view_.end(), [&](std::uint32_t ra, std::uint32_t rb) {
        for (std::size_t k = 0; k < sortKeys_.size(); ++k) {
            int r = cmpCell(k, ra, rb);
            // Descending asks for r > 0, not for the opposite of ascending: a tie has gone on to
            // the next key, and std::stable_sort needs equal rows to be less in neither direction.
            if (r != 0) return sortKeys_[k].second ? r > 0 : r < 0;
        }
        return false;
    });
}

// Searches one by one because a filtered or sorted view has no order by record number; the cost
// grows with the view. Returns -1 when the filter leaves the record out.
long long Recordset::viewIndexOf(std::uint32_t record) const {
    for (std::size_t i = 0; i < view_.size(); ++i)
        if (view_[i] == record) return (long long)i;
    return -1;
}

// A deleted current record still has its slot in view_, so it is taken off the count. Asking for
// the count during a read waits for the whole result.
long long Recordset::RecordCount() const {
    requireOpen();
    syncView();
    return (long long)view_.size() - (currentDeleted_ ? 1 : 0);
}

// An empty view is at BOF and EOF at once, and so is one whose only record has just been deleted.
bool Recordset::isBOF() const {
    requireOpen();
    syncView();
    return view_.empty() || pos_ < 0 || (currentDeleted_ && view_.size() == 1);
}

bool Recordset::isEOF() const {
    // Answers without requireOpen, which would wait for the whole result. It asks for a view of
    // the current generation, because new records are simply appended to it.
    if (open_ && store_->inFlight && !currentDeleted_ && viewGeneration_ == store_->generation) {
        RowsInFlight& flight = *store_->inFlight;
        flight.letGrow();
        // Waits for more rows only when the cursor stands at the end of those in view; in the
        // middle of them the answer is known at once.
        if (pos_ >= (long long)view_.size()) appendRecords(view_, flight.waitBeyond(view_.size()));
        if (!view_.empty() && pos_ < (long long)view_.size()) return false;
        // The end of a walk does not wait for the driver to let go of the result.
        if (flight.allStored()) return true;
    }
    requireOpen();
    syncView();
    return view_.empty() || pos_ >= (long long)view_.size() || (currentDeleted_ && view_.size() == 1);
}

// A record being added counts as current whatever pos_ says, since it is reached through
// editRecord_ and editRow_.
void Recordset::requireCurrent() const {
    requireOpen();
    syncView();
    if (editMode_ == adEditAdd) return;
    if (pos_ < 0 || pos_ >= (long long)view_.size() || currentDeleted_) raise(adErrNoCurrentRecord);
}

// Call requireCurrent first: outside an edit, pos_ is used as an index without a check.
std::uint32_t Recordset::currentRecord() const {
    if (editMode_ != adEditNone) return editRecord_;
    return view_[std::size_t(pos_)];
}

// A record number is a place in records and is what bookmarks carry; the row is where its cells
// lie in the columns, found through cur. During an edit the cells come from editRow_ instead.
// Needs the same check beforehand as currentRecord.
std::uint32_t Recordset::currentRow() const {
    if (editMode_ != adEditNone) return editRow_;
    return store_->records[view_[std::size_t(pos_)]].cur;
}

// Counts from 1 while pos_ counts from 0. The empty view is tested first, as its position 0 would
// otherwise be reported as EOF.
long long Recordset::AbsolutePosition() const {
    requireOpen();
    syncView();
    if (view_.empty()) return adPosUnknown;
    if (pos_ < 0) return adPosBOF;
    if (pos_ >= (long long)view_.size()) return adPosEOF;
    return pos_ + 1;
}

// Erasing the slot leaves pos_ on the record that followed: with {2, 5, 8} and 5 deleted at index
// 1, the view becomes {2, 8} and pos_ 1 means 8. Call it after syncView, so that pos_ is an index
// into the present view.
void Recordset::settleDeleted(int direction) {
    (void)direction;
    if (!currentDeleted_) return;
    view_.erase(view_.begin() + pos_);
    currentDeleted_ = false;
}

// Keeps pos_ between -1 and the view's size: with 5 rows, 9 becomes 5 and -3 becomes -1.
void Recordset::movedTo(long long pos) {
    const long long n = (long long)view_.size();
    pos_ = pos < 0 ? -1 : (pos >= n ? n : pos);
}

// The order matters here and in the moves below: Update may change the rows, syncView then catches
// up, and settleDeleted comes before the position is used, so that positions count without the
// deleted record.
void Recordset::setAbsolutePosition(long long position) {
    requireOpen();
    if (editMode_ != adEditNone) Update();
    syncView();
    settleDeleted(0);
    if (position < 1 || position > (long long)view_.size()) raise(adErrInvalidArgument, QStringLiteral("posición %1").arg(position));
    pos_ = position - 1;
    notifyMove();
}

void Recordset::MoveFirst() {
    requireOpen();
    if (editMode_ != adEditNone) Update();
    syncView();
    settleDeleted(0);
    pos_ = view_.empty() ? 0 : 0;
    notifyMove();
}

void Recordset::MoveLast() {
    requireOpen();
    if (editMode_ != adEditNone) Update();
    syncView();
    settleDeleted(0);
    // An empty view gets 0, not -1, the same resting place as after Open.
    pos_ = view_.empty() ? 0 : (long long)view_.size() - 1;
    notifyMove();
}

void Recordset::MoveNext() {
    // While the rest of a large result is being read, a walk forwards goes through the rows
    // stored and waits at their end for more.
    if (open_ && store_->inFlight && editMode_ == adEditNone && !currentDeleted_ &&
        viewGeneration_ == store_->generation && pos_ < (long long)view_.size()) {
        RowsInFlight& flight = *store_->inFlight;
        flight.letGrow();
        const long long next = pos_ + 1;
        if (next >= (long long)view_.size()) appendRecords(view_, flight.waitBeyond(view_.size()));
        // If no row came and the end is not confirmed either, control falls to Move(1), whose
        // requireOpen finishes the read and raises its error if it had one. A cursor already past
        // the end also goes there, to be refused.
        if (next < (long long)view_.size() || flight.allStored()) {
            pos_ = next;   // past the last record, as Move(1) goes
            notifyMove();
            return;
        }
    }
    Move(1);
}

void Recordset::MovePrevious() { Move(-1); }

void Recordset::Move(long long n, const Variant& start) {
    requireOpen();
    if (editMode_ != adEditNone) Update();
    syncView();
    long long base;
    // With a bookmark, the count starts from that record and the cursor's own place doesn't
    // matter, so moving from EOF or BOF is allowed.
    if (!start.isEmpty() && !start.isNull()) {
        settleDeleted(0);
        base = viewIndexOf(recordFromBookmark(start));
        if (base < 0) raise(adErrInvalidArgument, QStringLiteral("marcador fuera del filtro"));
    } else {
        // Stepping from the last record to EOF is allowed; going on from there is the error. The
        // same holds backwards at BOF.
        if (n > 0 && pos_ >= (long long)view_.size()) raise(adErrNoCurrentRecord);
        if (n < 0 && pos_ < 0) raise(adErrNoCurrentRecord);
        base = pos_;
        // With {2, 5, 8} and 5 deleted at index 1, the view becomes {2, 8}. Move(1) lowers base to
        // 0 and lands on 8 at index 1; without that it would skip it. Move(-1) keeps base 1 and
        // lands on 2.
        if (currentDeleted_) {
            settleDeleted(0);
            // The next record took the deleted one's place.
            if (n > 0) --base;
        }
    }
    movedTo(base + n);
    notifyMove();
}

// Holds the record number plus one, not the view position, so it still finds its record after a
// new filter or sort, and in a clone, which shares the store.
Variant Recordset::Bookmark() const {
    requireCurrent();
    return Variant(double(currentRecord()) + 1.0);
}

std::uint32_t Recordset::recordFromBookmark(const Variant& bookmark) const {
    double d = 0;
    try {
        d = bookmark.cDbl();
    } catch (const VbError&) {
        raise(adErrInvalidArgument, QStringLiteral("marcador no válido"));
    }
    const double id = std::floor(d) - 1;
    // 7 gives record 6, while 7.5, 0 and numbers past the last record are refused. The range is
    // tested on the double, before the cast and before records is indexed.
    if (d != std::floor(d) || id < 0 || id >= double(store_->records.size()) || store_->records[std::size_t(id)].dropped)
        raise(adErrInvalidArgument, QStringLiteral("marcador no válido"));
    return std::uint32_t(id);
}

void Recordset::setBookmark(const Variant& bookmark) {
    requireOpen();
    if (editMode_ != adEditNone) Update();
    syncView();
    const std::uint32_t rec = recordFromBookmark(bookmark);
    // Done before the search, so a bookmark to the record just deleted is no longer found and
    // raises.
    settleDeleted(0);
    long long i = viewIndexOf(rec);
    if (i < 0) raise(adErrInvalidArgument, QStringLiteral("el registro del marcador no está en el filtro"));
    pos_ = i;
    notifyMove();
}

// --- find, filter, sort ---

void Recordset::Find(const QString& criterion, long long skip, int direction, const Variant& start) {
    requireOpen();
    // Parsed before the pending edit is saved, so a criterion with a mistake raises without having
    // written anything.
    auto crit = Criteria::parse(criterion, *store_);
    if (direction != adSearchForward && direction != adSearchBackward) raise(adErrInvalidArgument, QStringLiteral("dirección"));
    if (editMode_ != adEditNone) Update();
    syncView();
    const long long n = (long long)view_.size();
    long long i;
    if (!start.isEmpty() && !start.isNull()) {
        settleDeleted(0);
        i = viewIndexOf(recordFromBookmark(start));
        if (i < 0) raise(adErrInvalidArgument, QStringLiteral("marcador fuera del filtro"));
    } else {
        i = pos_;
        if (currentDeleted_) {
            settleDeleted(0);
            if (direction == adSearchForward) --i;   // the next record took its place
        }
        // From BOF the search begins at the first record whether skip is 0 or 1: i becomes 0, or
        // -1 plus the 1 added below. The next line does the same for the last record from EOF.
        if (i < 0 && direction == adSearchForward) i = -1 + (skip == 0 ? 1 : 0);
        if (i >= n && direction == adSearchBackward) i = n - (skip == 0 ? 1 : 0);
    }
    i += direction == adSearchForward ? skip : -skip;
    const RecordStore& s = *store_;
    // Without a match the cursor ends past the last record going forwards and before the first
    // going backwards, so the caller tests isEOF or isBOF.
    long long hallado = direction == adSearchForward ? n : -1;
    if (direction == adSearchForward) {
        for (i = std::max<long long>(i, 0); i < n; ++i)
            if (crit->matches(s, s.records[view_[std::size_t(i)]].cur)) { hallado = i; break; }
    } else {
        for (i = std::min<long long>(i, n - 1); i >= 0; --i)
            if (crit->matches(s, s.records[view_[std::size_t(i)]].cur)) { hallado = i; break; }
    }
    pos_ = hallado;
    notifyMove();
}

// Text and group exclude each other: each setFilter clears the other's value, so whichever is in
// force is returned.
Variant Recordset::Filter() const {
    if (!filterText_.isEmpty()) return Variant(filterText_);
    return Variant(int(filterGroup_));
}

void Recordset::setFilter(const QString& criterion) {
    requireOpen();
    if (criterion.trimmed().isEmpty()) {
        setFilter(int(adFilterNone));
        return;
    }
    bool isNumber = false;
    // A criterion that is just a number is taken as one of the filter groups, so what Filter
    // returned can be set again in text form.
    const int group = criterion.trimmed().toInt(&isNumber);
    if (isNumber) {
        setFilter(group);
        return;
    }
    // Parsing comes before Update and before any member changes: a criterion that raises leaves
    // the earlier filter and the edit as they were.
    auto crit = Criteria::parse(criterion, *store_);
    if (editMode_ != adEditNone) Update();
    filter_ = crit;
    filterText_ = criterion;
    filterGroup_ = adFilterNone;
    rebuildView();
    pos_ = 0;
    notifyView();
}

void Recordset::setFilter(int group) {
    requireOpen();
    switch (group) {
    case adFilterNone: case adFilterPendingRecords: case adFilterAffectedRecords: case adFilterConflictingRecords: break;
    // Stored as no filter, so Filter reads back adFilterNone.
    case adFilterFetchedRecords: group = adFilterNone; break;
    default: raise(adErrInvalidArgument, QStringLiteral("filtro %1").arg(group));
    }
    if (editMode_ != adEditNone) Update();
    filter_.reset();
    filterText_.clear();
    filterGroup_ = group;
    rebuildView();
    pos_ = 0;
    notifyView();
}

void Recordset::setSort(const QString& sort) {
    requireOpen();
    // Keys are gathered apart, and sortKeys_ is replaced only when every name was found; an
    // unknown field leaves the earlier sort in force. An empty text gives no keys and brings back
    // the stored order.
    std::vector<std::pair<int, bool>> keys;
    for (QString part : sort.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        part = part.trimmed();
        if (part.isEmpty()) continue;
        bool desc = false;
        const QString upper = part.toUpper();
        // "Fecha DESC, Nombre" gives (Fecha, true) and (Nombre, false). The space in the suffix
        // keeps a field whose name merely ends in DESC whole, and 5 and 4 are the suffix lengths
        // with that space.
        if (upper.endsWith(QLatin1String(" DESC"))) { desc = true; part.chop(5); }
        else if (upper.endsWith(QLatin1String(" ASC"))) part.chop(4);
        part = part.trimmed();
        if (part.startsWith(QLatin1Char('`')) && part.endsWith(QLatin1Char('`')) && part.size() > 1) part = part.mid(1, part.size() - 2);
        const int f = store_->fieldIndex(part);
        if (f < 0) raise(adErrItemNotFound, part);
        keys.emplace_back(f, desc);
    }
    if (editMode_ != adEditNone) Update();
    sortKeys_ = keys;
    sort_ = sort.trimmed();
    rebuildView();
    pos_ = 0;
    notifyView();
}

// --- rows out ---

long long Recordset::rowsFrom(const Variant& start) {
    // Prepares the view for GetRows and GetRowsShared and returns the index of the first row to
    // give. Standing on no record raises, so neither of them returns an empty result for an empty
    // view.
    requireOpen();
    if (editMode_ != adEditNone) Update();
    syncView();
    settleDeleted(0);
    long long i = pos_;
    if (!start.isEmpty() && !start.isNull()) {
        i = viewIndexOf(recordFromBookmark(start));
        if (i < 0) raise(adErrInvalidArgument, QStringLiteral("marcador fuera del filtro"));
    }
    if (i < 0 || i >= (long long)view_.size()) raise(adErrNoCurrentRecord);
    return i;
}

std::vector<std::vector<Variant>> Recordset::GetRows(long long rows, const Variant& start, const QStringList& fields) {
    const long long i = rowsFrom(start);
    std::vector<int> cols;
    if (fields.isEmpty()) {
        for (int f = 0; f < store_->fieldCount(); ++f) cols.push_back(f);
    } else {
        for (const auto& name : fields) {
            int f = store_->fieldIndex(name);
            if (f < 0) raise(adErrItemNotFound, name);
            cols.push_back(f);
        }
    }
    // A negative count means all the rest. From index 2 in a view of 5, asking for 10 rows stops
    // at 5 and gives 3, and the cursor is left there, at EOF.
    const long long end = rows < 0 ? (long long)view_.size() : std::min<long long>((long long)view_.size(), i + rows);
    // The outer index is the field and the inner one the row, the layout of ADO's GetRows.
    std::vector<std::vector<Variant>> out(cols.size());
    for (auto& c : out) c.reserve(std::size_t(end - i));
    for (long long r = i; r < end; ++r) {
        const std::uint32_t row = store_->records[view_[std::size_t(r)]].cur;
        for (std::size_t c = 0; c < cols.size(); ++c) out[c].push_back(store_->value(cols[c], row));
    }
    pos_ = end;
    return out;
}

// Copies no cells: the result holds the store and the row numbers. Closing this recordset, or
// sorting and filtering it later, leaves the result's rows and their order alone.
ViewRows Recordset::GetRowsShared(long long rows) {
    const long long i = rowsFrom(Variant());
    const long long end = rows < 0 ? (long long)view_.size() : std::min<long long>((long long)view_.size(), i + rows);
    ViewRows out;
    out.store_ = store_;
    out.rows_.reserve(std::size_t(end - i));
    for (long long r = i; r < end; ++r) out.rows_.push_back(store_->records[view_[std::size_t(r)]].cur);
    pos_ = end;
    return out;
}

int ViewRows::fieldCount() const { return store_ ? store_->fieldCount() : 0; }

// The index is not checked, and there must be a store: a default-made ViewRows has none.
Variant ViewRows::value(long long i, int f) const { return store_->value(f, rows_[std::size_t(i)]); }

// Gives nullopt for a null and also for a field that isn't text, so the caller needs value() to
// tell them apart. The bytes belong to the store and must not be kept longer than it.
std::optional<std::string_view> ViewRows::textBytes(long long i, int f) const {
    const std::uint32_t row = rows_[std::size_t(i)];
    if (store_->cols[f].storage != Storage::Text || store_->isNull(f, row)) return std::nullopt;
    return store_->bytes(f, row);
}

std::uint32_t ViewRows::storedRows() const { return store_ ? store_->physRows : 0; }

// Shares the store without listing any rows, which keeps its storage alive for the holder.
ViewRows ViewRows::storageOnly() const {
    ViewRows v;
    v.store_ = store_;
    return v;
}

// Order doesn't matter, repeats do, and both sets must come from the same store, since row numbers
// mean nothing across stores.
bool ViewRows::sameRows(const ViewRows& other) const {
    if (store_ != other.store_ || rows_.size() != other.rows_.size()) return false;
    if (!store_) return true;
    // Counted, so that equal sizes and no row taken more often than this set holds it mean the same rows.
    std::vector<std::uint32_t> counts(store_->physRows);
    for (std::uint32_t r : rows_) ++counts[r];
    // With {3, 3, 5} against {3, 5, 5}, the counts are two of 3 and one of 5, so the second 5
    // finds zero and the sets differ.
    for (std::uint32_t r : other.rows_)
        if (r >= counts.size() || counts[r]-- == 0) return false;
    return true;
}

// --- clones ---

void Recordset::clearFilterAndSort() {
    filter_.reset();
    filterText_.clear();
    filterGroup_ = adFilterNone;
    sort_.clear();
    sortKeys_.clear();
}

// Takes source and, unless told otherwise, lock type from this recordset, but not its filter or
// sort: the new one shows every undeleted record and stands on the first.
RecordsetPtr Recordset::openOver(std::shared_ptr<RecordStore> store, ConnectionPtr conn, int lockType) const {
    RecordsetPtr rs(new Recordset(std::move(store)));
    rs->conn_ = std::move(conn);
    rs->source_ = source_;
    rs->lockType_ = lockType == adLockUnspecified ? lockType_ : lockType;
    rs->open_ = true;
    rs->rebuildView();
    rs->pos_ = 0;
    return rs;
}

// The clone shares the rows but has its own view, cursor, filter and sort; changes in the rows
// reach it through the generation check. Its lock may match this one's or be read-only.
RecordsetPtr Recordset::Clone(int lockType) {
    requireOpen();
    if (lockType != adLockUnspecified && lockType != lockType_ && lockType != adLockReadOnly)
        raise(adErrInvalidArgument, QStringLiteral("tipo de bloqueo del clon"));
    return openOver(store_, conn_, lockType);
}

// Unlike Clone, copies the cells into a store of its own, without a connection. Pending edits are
// saved first, so the copy has them, and only each record's current row is taken.
RecordsetPtr Recordset::copy(bool filteredOnly, int lockType) {
    requireOpen();
    if (editMode_ != adEditNone) Update();
    syncView();
    settleDeleted(0);
    // Has to come before the fields are copied, as they carry what it finds.
    needKey();
    auto dst = std::make_shared<RecordStore>();
    const RecordStore& src = *store_;
    dst->reserveFields(src.fields.size());
    for (const auto& f : src.fields) dst->addField(f);
    std::vector<std::uint32_t> recs;
    // The filtered copy follows the view, so it also keeps its sort order; the full one goes in
    // stored order and leaves out deleted and dropped records.
    if (filteredOnly) {
        recs = view_;
    } else {
        for (std::uint32_t r = 0; r < src.records.size(); ++r)
            if (!src.records[r].dropped && !src.records[r].deleted()) recs.push_back(r);
    }
    for (auto& c : dst->cols) c.reserve(recs.size());
    for (std::uint32_t r : recs) {
        const std::uint32_t from = src.records[r].cur;
        const std::uint32_t to = dst->appendRow();
        for (int f = 0; f < src.fieldCount(); ++f) dst->copyCell(src, f, from, to);
        dst->addRecord(to);
    }
    return openOver(dst, nullptr, lockType);
}

// Keeps fields, base table, key and connection, so rows added to it have the same write-back
// target. keysUnread goes along with keyFields, so a key not yet looked up is still known to be
// pending.
RecordsetPtr Recordset::emptyLike(const QString& source) {
    requireOpen();
    auto dst = std::make_shared<RecordStore>();
    const RecordStore& src = *store_;
    dst->takeFields(src);
    dst->baseTable = src.baseTable;
    dst->baseCatalog = src.baseCatalog;
    dst->keyFields = src.keyFields;
    dst->keysUnread = src.keysUnread;
    RecordsetPtr rs = openOver(dst, conn_, lockType_);
    rs->source_ = source;
    return rs;
}

namespace {

// Whether the fields from `first` on are `like`'s columns, one for one. A statement kept prepared
// may tell old names of columns another session changed: the columns' own names and kinds say
// whether they are still the ones `like` read.
bool sameColumns(const RecordStore& src, int first, int count, const RecordStore& like) {
    if (like.fieldCount() != count) return false;
    for (int f = 0; f < count; ++f) {
        const FieldInfo& leido = src.fields[std::size_t(first + f)];
        const FieldInfo& molde = like.fields[std::size_t(f)];
        if (leido.storage != molde.storage || leido.type != molde.type || leido.definedSize != molde.definedSize ||
            leido.precision != molde.precision || leido.numericScale != molde.numericScale ||
            (leido.baseColumn != molde.baseColumn && leido.baseColumn.compare(molde.baseColumn, Qt::CaseInsensitive) != 0) ||
            (leido.baseTable != molde.baseTable && leido.baseTable.compare(molde.baseTable, Qt::CaseInsensitive) != 0))
            return false;
    }
    return true;
}

// The fields of the parts made lately, without rows: a read split at every run (a lookup's two
// reads composed in one, a routine's row and the numbers after it) gives its parts the same
// fields each time, whose names then need no lowering and indexing again. Each thread its own.
const RecordStore* partShape(const RecordStore& src, int first, int count) {
    struct Shapes {
        std::array<std::unique_ptr<RecordStore>, 8> stores;
        std::size_t next = 0;
    };
    thread_local Shapes shapes;
    const auto from = src.fields.begin() + first;
    for (const auto& s : shapes.stores)
        if (s && s->fieldCount() == count && std::equal(from, from + count, s->fields.begin())) return s.get();
    auto s = std::make_unique<RecordStore>();
    s->reserveFields(std::size_t(count));
    for (int f = 0; f < count; ++f) s->addField(src.fields[std::size_t(first + f)]);
    // The eight places are reused in turn, so a ninth shape destroys the first. The pointer
    // returned lasts only until then; part takes the fields from it at once.
    auto& slot = shapes.stores[shapes.next++ % shapes.stores.size()];
    slot = std::move(s);
    return slot.get();
}

}  // namespace

// Copies a range of columns and the rows at the given view positions into a new store. With like,
// the part takes its fields, base table, key and lock type, and the result is null if the columns
// differ; without it the part is read-only.
RecordsetPtr Recordset::part(int first, int count, const std::vector<long long>& positions, const QString& source,
                             const Recordset* like) {
    requireOpen();
    syncView();
    const RecordStore& src = *store_;
    if (first < 0 || count < 0 || first + count > src.fieldCount()) raise(adErrItemNotFound, QString::number(first + count));
    if (like) like->requireOpen();
    if (like && !sameColumns(src, first, count, *like->store_)) return nullptr;
    auto dst = std::make_shared<RecordStore>();
    dst->takeFields(like ? *like->store_ : *partShape(src, first, count));
    for (auto& c : dst->cols) c.reserve(positions.size());
    for (const long long p : positions) {
        if (p < 0 || p >= (long long)view_.size()) raise(adErrItemNotFound, QStringLiteral("posición %1").arg(p));
        const std::uint32_t from = src.records[view_[std::size_t(p)]].cur;
        const std::uint32_t to = dst->appendRow();
        // Fields are renumbered from 0: with first 3 and count 2, source fields 3 and 4 become 0
        // and 1. A position listed twice is copied twice.
        for (int f = 0; f < count; ++f) dst->copyCell(src, first + f, from, f, to);
        dst->addRecord(to);
    }
    RecordsetPtr rs;
    if (like) {
        dst->baseTable = like->store_->baseTable;
        dst->baseCatalog = like->store_->baseCatalog;
        dst->keyFields = like->store_->keyFields;
        dst->keysUnread = like->store_->keysUnread;
        rs = like->openOver(dst, conn_, like->lockType_);
    } else {
        rs = openOver(dst, conn_, adLockReadOnly);
    }
    rs->source_ = source;
    return rs;
}

// Divides this recordset by columns: fields from first on go to the returned part, those before it
// stay here with the rows in keep. If the columns don't match like's, the result is null, yet this
// recordset still loses those fields.
RecordsetPtr Recordset::splitOff(int first, const std::vector<long long>& positions, const Recordset& like,
                                 const std::vector<long long>& keep) {
    requireOpen();
    like.requireOpen();
    RecordStore& src = *store_;
    const int count = src.fieldCount() - first;
    if (first <= 0 || count <= 0) raise(adErrInvalidArgument, QStringLiteral("campos de la parte"));
    // Columns can be moved out only when nobody else holds the store and no edit points into it;
    // clones would otherwise lose their cells. In the other case both halves are copied and store_
    // is replaced, leaving the old store to its holders.
    if (store_.use_count() > 1 || editMode_ != adEditNone) {
        RecordsetPtr parte = part(first, count, positions, like.source_, &like);
        RecordsetPtr resto = part(0, first, keep, source_);
        store_ = resto->store_;
        clearFilterAndSort();
        rebuildView();
        pos_ = 0;
        notifyView();
        return parte;
    }
    // Both lists are resolved before anything is moved, since storedRowAt needs the records, view
    // and fields still whole. A wrong position therefore raises with the recordset unchanged.
    std::vector<std::uint32_t> filas, quedan;
    for (const long long p : positions) filas.push_back(storedRowAt(p, first));
    for (const long long p : keep) quedan.push_back(storedRowAt(p, 0));
    RecordsetPtr parte;
    if (sameColumns(src, first, count, *like.store_)) {
        auto dst = std::make_shared<RecordStore>();
        dst->takeFields(*like.store_);
        // Whole columns are moved and no cell is copied. With 100 stored rows and positions
        // leading to rows 0 and 40, the part has two records pointing there while its columns keep
        // all 100, which is why physRows is taken over too.
        for (int f = 0; f < count; ++f) dst->cols[std::size_t(f)] = std::move(src.cols[std::size_t(first + f)]);
        dst->physRows = src.physRows;
        for (const std::uint32_t r : filas) dst->addRecord(r);
        dst->baseTable = like.store_->baseTable;
        dst->baseCatalog = like.store_->baseCatalog;
        dst->keyFields = like.store_->keyFields;
        dst->keysUnread = like.store_->keysUnread;
        parte = like.openOver(dst, conn_, like.lockType_);
    }
    src.dropFieldsFrom(first);
    src.records.clear();
    for (const std::uint32_t r : quedan) src.addRecord(r);
    clearFilterAndSort();
    rebuildView();
    pos_ = 0;
    notifyView();
    return parte;
}

// Counts positions the way storedRowAt takes them, leaving out a deleted current record. A closed
// recordset gives 0 instead of raising.
long long Recordset::viewCount() const {
    if (!open_) return 0;
    requireOpen();
    return (long long)view_.size() - (currentDeleted_ ? 1 : 0);
}

std::uint32_t Recordset::storedRowAt(long long position, int field) const {
    requireOpen();
    if (field < 0 || field >= store_->fieldCount()) raise(adErrItemNotFound, QString::number(field));
    // A deleted current record keeps its slot until the cursor moves; the view skips it.
    if (currentDeleted_ && position >= pos_) ++position;
    if (position < 0 || position >= (long long)view_.size()) raise(adErrItemNotFound, QStringLiteral("posición %1").arg(position));
    const std::uint32_t record = view_[std::size_t(position)];
    // The record being edited shows its values in progress from editRow_; the others show their
    // stored ones.
    return editMode_ != adEditNone && record == editRecord_ ? editRow_ : store_->records[record].cur;
}

Variant Recordset::valueAt(long long position, int field) const { return store_->value(field, storedRowAt(position, field)); }

std::optional<std::string_view> Recordset::textBytesAt(long long position, int field) const {
    const std::uint32_t row = storedRowAt(position, field);
    if (store_->cols[field].storage != Storage::Text || store_->isNull(field, row)) return std::nullopt;
    return store_->bytes(field, row);
}

// The counter is shared with the move observers, so an id belongs to one list only and passing it
// to the other remove method does nothing.
int Recordset::addViewObserver(std::function<void()> observer) {
    viewObservers_.emplace_back(++nextObserver_, std::move(observer));
    return nextObserver_;
}

void Recordset::removeViewObserver(int id) {
    std::erase_if(viewObservers_, [id](const auto& o) { return o.first == id; });
}

void Recordset::notifyView() const {
    // As the calls go through a copy, an observer removed during the round may still be called
    // once more in it; what it captured must live until the round ends.
    if (viewObservers_.empty()) return;
    // An observer may remove itself (or another) while being told.
    const auto observers = viewObservers_;
    for (const auto& o : observers) o.second();
}

int Recordset::addMoveObserver(std::function<void()> observer) {
    moveObservers_.emplace_back(++nextObserver_, std::move(observer));
    return nextObserver_;
}

void Recordset::removeMoveObserver(int id) {
    std::erase_if(moveObservers_, [id](const auto& o) { return o.first == id; });
}

// Told when the cursor moves within the same view; a rebuilt view goes through notifyView instead.
// Calls go through a copy here for the same reason.
void Recordset::notifyMove() const {
    if (moveObservers_.empty()) return;
    const auto observers = moveObservers_;
    for (const auto& o : observers) o.second();
}

std::size_t Recordset::memoryBytes() const {
    // The rest of a running read comes in first, so the figure covers the whole result. A shared
    // store is counted in full by each recordset over it, so adding their figures counts it more
    // than once.
    if (open_) requireOpen();
    return store_->memoryBytes() + view_.capacity() * sizeof(std::uint32_t);
}

}  // namespace telvar::ado
