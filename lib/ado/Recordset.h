#pragma once
// A client-side recordset: every row is read by the open (exact RecordCount; a large result's
// rest on a thread while its first rows are walked), then walked, found, filtered, sorted,
// edited and written back without further round trips.
// Shared clones (Clone) see the same rows; copy() makes an independent one.
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "AdoEnums.h"
#include "Connection.h"
#include "Field.h"
#include "Fields.h"
#include "Variant.h"

namespace telvar::ado {

inline constexpr std::uint32_t RecordStore_NoRecord = UINT32_MAX;
class RecordStore;
class Criteria;

// Rows of a recordset's view as they stood when taken, read without copying their values: the
// rows' storage is shared and a stored row is never written again (edits go to new rows), so
// later edits, filters and sorts of the recordset leave a taken set as it was.
class ViewRows {
public:
    long long count() const { return (long long)rows_.size(); }
    int fieldCount() const;
    // Row i (0-based) of the set, field f; both must exist.
    Variant value(long long i, int f) const;
    // The stored UTF-8 of row i, field f, without making its text: for a text field's value
    // that is not Null; nullopt otherwise.
    std::optional<std::string_view> textBytes(long long i, int f) const;
    bool empty() const { return rows_.empty(); }
    // Whether the two sets hold the same rows of the same recordset, in any order.
    bool sameRows(const ViewRows& other) const;
    // The stored row under row i: one number names the same values for the life of the rows.
    std::uint32_t storedRow(long long i) const { return rows_[std::size_t(i)]; }
    // Stored rows there are now (every storedRow is below it).
    std::uint32_t storedRows() const;
    // Whether both read from the same stored rows; an empty set of the same storage.
    bool sameStorage(const ViewRows& other) const { return store_ == other.store_; }
    ViewRows storageOnly() const;

private:
    friend class Recordset;
    std::shared_ptr<const RecordStore> store_;
    std::vector<std::uint32_t> rows_;
};

class Recordset : public std::enable_shared_from_this<Recordset> {
public:
    static RecordsetPtr create();
    // Internal: a recordset over rows already read.
    static RecordsetPtr fromStore(std::shared_ptr<RecordStore> store, ConnectionPtr conn, const QString& source,
                                  int lockType);
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    // --- settings before Open ---
    int CursorLocation() const { return cursorLocation_; }
    void setCursorLocation(int location);
    int CursorType() const { return cursorType_; }
    void setCursorType(int type);
    int LockType() const { return lockType_; }
    void setLockType(int type);
    int MaxRecords() const { return maxRecords_; }
    void setMaxRecords(int n) { maxRecords_ = n; }

    // --- opening and closing ---
    // source: a statement, a table name (adCmdTable) or a saved file (adCmdFile, or a
    // source that names an existing file when no connection is given). With no source and
    // no connection the fields appended before make a fabricated recordset.
    void Open(const QString& source = QString(), ConnectionPtr connection = nullptr, int cursorType = adOpenUnspecified,
              int lockType = adLockUnspecified, int options = adCmdUnknown);
    void Close();
    int State() const { return open_ ? adStateOpen : adStateClosed; }
    QString Source() const { return source_; }
    void setSource(const QString& source);
    // An open read kept prepared ("?" markers, its values bound) names the same read with its
    // values written in: Requery, and whoever opens its Source again, get the same rows.
    void setSourceText(const QString& source) { source_ = source; }
    // Runs the source again on the connection; filter and sort stay.
    void Requery();
    ConnectionPtr ActiveConnection() const { return conn_; }
    // nullptr detaches the recordset (its rows stay); a connection attaches it again.
    void setActiveConnection(ConnectionPtr connection);

    // --- fields ---
    telvar::ado::Fields Fields() { return telvar::ado::Fields(this); }
    Field operator[](int index) { return Fields().Item(index); }
    Field operator[](const QString& name) { return Fields().Item(name); }
    Field operator[](const char* name) { return Fields().Item(QString::fromUtf8(name)); }

    // --- position ---
    long long RecordCount() const;
    bool isBOF() const;
    bool isEOF() const;
    // 1-based position; adPosUnknown (-1) when empty, adPosBOF (-2), adPosEOF (-3).
    long long AbsolutePosition() const;
    void setAbsolutePosition(long long position);
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    // Moves n records from the current one, or from the bookmark start when given.
    void Move(long long n, const Variant& start = Variant());
    // A bookmark identifies a record for the life of the rows, whatever Filter and Sort do.
    Variant Bookmark() const;
    void setBookmark(const Variant& bookmark);

    // Searches from the current record (or from start), skipping `skip` records, forwards
    // or backwards; without a match the recordset stands at EOF (forwards) or BOF.
    void Find(const QString& criterion, long long skip = 0, int direction = adSearchForward,
              const Variant& start = Variant());

    // A criterion text, or adFilterNone / adFilterPendingRecords / adFilterAffectedRecords /
    // adFilterConflictingRecords. Reads back as the text, or as the number (0 with no filter).
    Variant Filter() const;
    void setFilter(const QString& criterion);
    void setFilter(int group);
    QString Sort() const { return sort_; }
    // "Field [ASC|DESC], ..."; empty removes the order.
    void setSort(const QString& sort);

    // Rows from the current record on, as values[field][row] (the runtime's 2-D order);
    // rows -1 reads to the end. The recordset is left after the last row read.
    std::vector<std::vector<Variant>> GetRows(long long rows = adGetRowsRest, const Variant& start = Variant(),
                                              const QStringList& fields = QStringList());

    // The rows GetRows would read, as a shared set instead of copied values; the recordset is
    // left after the last row, as GetRows leaves it.
    ViewRows GetRowsShared(long long rows = adGetRowsRest);

    // A second recordset over the same rows, with its own position, filter and sort.
    RecordsetPtr Clone(int lockType = adLockUnspecified);
    // An independent copy: all rows, or only the rows the current filter lets through.
    // It keeps no link to the source or to its connection.
    RecordsetPtr copy(bool filteredOnly = false, int lockType = adLockUnspecified);
    // An independent read-only recordset of `count` of this one's fields from `first` on, over
    // the records at `positions` of its view (0-based, in that order), on its connection under
    // `source`: the rows a read of those columns alone gives (one read that composes several
    // splits back into theirs so). With `like` (a table's own read, `emptyLike` of it): shaped
    // and writable as it (its fields by name, lock, base table and keys), and nullptr unless
    // each field holds its field's kind of value from the same column (type, size, base table
    // and column).
    RecordsetPtr part(int first, int count, const std::vector<long long>& positions, const QString& source,
                      const Recordset* like = nullptr);
    // A recordset of this one's fields, base table and connection without rows, as a read of
    // `source` that finds none gives it (for a caller that knows there is nothing to read).
    RecordsetPtr emptyLike(const QString& source);
    // part with `like` of the fields from `first` on, moving the values of a read nothing else
    // holds (a clone or an edit copies them): they go to a recordset shaped as `like` over the
    // records at `positions` (nullptr when they are not its columns: they are dropped), and this
    // one keeps its other fields, of the records at `keep` only, in that order.
    RecordsetPtr splitOff(int first, const std::vector<long long>& positions, const Recordset& like,
                          const std::vector<long long>& keep);

    // --- editing ---
    int EditMode() const { return editMode_; }
    // Status of the current record (adRecUnmodified, adRecNew, adRecModified, ...).
    int Status() const;
    void AddNew();
    void AddNew(const QStringList& fields, const QList<Variant>& values);
    void Update();
    void Update(const QStringList& fields, const QList<Variant>& values);
    void CancelUpdate();
    void Delete(int affect = adAffectCurrent);
    // Batch mode: writes every pending change; rows the server did not take keep their
    // changes and a conflict status, and the first failure is thrown after all were tried.
    void UpdateBatch(int affect = adAffectAll);
    void CancelBatch(int affect = adAffectAll);

    // --- persistence ---
    // adPersistXML: the XML rowset format; adPersistADTG: our binary format (".DAT").
    // The file must not exist yet.
    void Save(const QString& path, int format = adPersistXML);

    // Memory the rows take (for the benchmark).
    std::size_t memoryBytes() const;

    // --- reading the view for a grid ---
    // Neither call moves the cursor or settles the view against changes made through a
    // clone, so a grid may call them while it paints.
    // Records the current view shows (RecordCount without the settling); 0 when closed.
    long long viewCount() const;
    // The value of field `field` on the record at 0-based `position` of the view (the edit
    // buffer's value for the record being edited). Error 3265 for a field or position out of range.
    Variant valueAt(long long position, int field) const;
    // The same value's stored UTF-8, without making its text: for a text field's value that is
    // not Null (nullopt otherwise); valid while the recordset holds its rows.
    std::optional<std::string_view> textBytesAt(long long position, int field) const;

    // Observers of the view: called after the records in view, their order or their saved
    // values changed (open, requery, close, filter, sort, add, cancel, delete, update, batch
    // write-back), never from viewCount or valueAt. Returns an id for removeViewObserver.
    int addViewObserver(std::function<void()> observer);
    void removeViewObserver(int id);

    // The move notice (MoveComplete): called after MoveFirst, MoveLast, MoveNext, MovePrevious,
    // Move, AbsolutePosition, Bookmark and Find put the cursor on a record, BOF or EOF. Returns an
    // id for removeMoveObserver.
    int addMoveObserver(std::function<void()> observer);
    void removeMoveObserver(int id);

private:
    // The stored row under a view position (the edit buffer's for the record being edited).
    std::uint32_t storedRowAt(long long position, int field) const;
    friend class Field;
    friend class telvar::ado::Fields;
    Recordset();
    // Over rows already read: no empty store made to be dropped.
    explicit Recordset(std::shared_ptr<RecordStore> store);

    void requireOpen() const;
    void requireClosed() const;
    void requireCurrent() const;
    void requireUpdatable() const;
    // Record number of the current record.
    std::uint32_t currentRecord() const;
    // Physical row the fields read from (the edit buffer during an edit).
    std::uint32_t currentRow() const;
    void rebuildView();
    void syncView() const;
    void applySort();
    void settleDeleted(int direction);
    void movedTo(long long pos);
    std::uint32_t recordFromBookmark(const Variant& bookmark) const;
    long long viewIndexOf(std::uint32_t record) const;
    // Ready to read rows from the current record on (GetRows and GetRowsShared); its view index.
    long long rowsFrom(const Variant& start);
    void beginEdit();
    void commitEdit();
    void openFromSource(const QString& source, int options);
    void openFromFile(const QString& path);
    bool immediateWrites() const;
    // Write-back of one record; returns false (with status flags set) on a conflict.
    bool writeRecord(std::uint32_t record, QList<ErrorItem>* serverErrors);
    void refetchUnderlying(std::uint32_t record);
    void findKey();
    // findKey the first time the keys are needed (a write-back, a field's attributes, a copy, a save),
    // on the connection the recordset has then.
    void needKey();
    void clearFilterAndSort();
    // A new open recordset over `store` with this one's source (a clone or a copy).
    RecordsetPtr openOver(std::shared_ptr<RecordStore> store, ConnectionPtr conn, int lockType) const;
    void notifyView() const;
    void notifyMove() const;
    std::vector<std::pair<int, std::function<void()>>> moveObservers_;
    std::vector<std::pair<int, std::function<void()>>> viewObservers_;
    int nextObserver_ = 0;
    std::uint32_t beforeAdd_ = RecordStore_NoRecord;

    std::shared_ptr<RecordStore> store_;
    ConnectionPtr conn_;
    QString source_;
    int cursorLocation_ = adUseClient;
    int cursorType_ = adOpenStatic;
    int lockType_ = adLockReadOnly;
    int maxRecords_ = 0;
    bool open_ = false;

    mutable std::vector<std::uint32_t> view_;
    mutable long long pos_ = -1;
    mutable std::uint64_t viewGeneration_ = 0;
    bool currentDeleted_ = false;

    QString filterText_;
    int filterGroup_ = adFilterNone;
    std::shared_ptr<Criteria> filter_;
    QString sort_;
    std::vector<std::pair<int, bool>> sortKeys_;   // field, descending

    int editMode_ = adEditNone;
    std::uint32_t editRecord_ = 0;
    std::uint32_t editRow_ = 0;
};

}  // namespace telvar::ado
