#pragma once
// Internal: the rows of a recordset, column by column. Physical rows are only appended;
// a record points at the physical row holding its current values and at the one holding
// the values it was read with, so edits, cancels and batch write-back never move data.
// Bookmarks are record numbers and so survive Filter and Sort.
#include <QHash>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "AdoEnums.h"
#include "Decimal.h"
#include "PageWarmer.h"
#include "Variant.h"

namespace telvar::ado {

enum class Storage : std::uint8_t { Int32, Int64, UInt64, Single, Double, Currency, Decimal, DateTime, Text, Bytes };

struct FieldInfo {
    QString name;
    int type = adVarChar;
    long long definedSize = 0;
    int precision = 255;
    int numericScale = 255;
    int attributes = 0;
    Storage storage = Storage::Text;
    // Where the column comes from, for write-back.
    QString baseTable;
    QString baseColumn;
    QString baseCatalog;
    bool autoIncrement = false;
    bool key = false;
    bool operator==(const FieldInfo&) const = default;
};

// Storage and the platform's numbers for a data-type code.
Storage storageFor(int adType);
bool isBinaryType(int adType);
bool isNumericType(int adType);
bool isDateType(int adType);

// Micro-seconds since 1899-12-30 00:00 <-> the runtime's date serial. A serial is read to the
// nearest millisecond, or without `toMillisecond` to the micro-second (what a recordset's value
// of a DATETIME(6) column carries, up to the serial's precision).
std::int64_t microsFromSerial(double serial, bool toMillisecond = true);
double serialFromMicros(std::int64_t micros);
std::int64_t microsFromParts(int y, int mo, int d, int h, int mi, int s, long long micro);
// A date, date-time or time value as ISO text ("2026-03-04T05:06:07.500000", "-838:59:59"): the
// date or time part alone for adDBDate and adDBTime, six digits of fraction when there is one.
QString microsToIso(std::int64_t micros, int adType);

// Decimals of a column: as integers of the column's first scale while every value has that scale
// and fits 64 bits (what a DECIMAL column of the server sends), else as they are.
class DecimalColumn {
public:
    Decimal operator[](std::size_t i) const;
    // Value i as an integer of `scale` decimals, without building a Decimal; false when the
    // column keeps its values as they are.
    bool scaledAt(std::size_t i, std::int64_t& v, int& scale) const {
        if (isWide_) return false;
        v = scaled_[i];
        scale = scale_ < 0 ? 0 : scale_;
        return true;
    }
    void set(std::size_t i, const Decimal& d);
    void push_back(const Decimal& d);
    // Appends v / 10^scale when the column keeps that scale; false (nothing appended) otherwise.
    bool pushScaled(std::int64_t v, int scale);
    // Whether n more values of `scale` go in as integers without moving the stored ones.
    bool takesScaled(int scale, std::size_t n) const {
        return !isWide_ && scale_ >= 0 && scale == scale_ && scaled_.size() + n <= scaled_.capacity();
    }
    // Whether the column keeps its values as they are, with room for n more.
    bool takesAsTheyAre(std::size_t n) const { return isWide_ && wide_.size() + n <= wide_.capacity(); }
    void clear();
    // Empty and as a new column, keeping its room (a kept read's store used again).
    void reset() {
        clear();
        scale_ = -1;
        isWide_ = false;
    }
    void reserve(std::size_t n);
    std::size_t capacityBytes() const;
    // The reserved room past the values.
    void addRoom(std::vector<PageWarmer::Range>& out);
    int compare(std::size_t a, std::size_t b) const;

private:
    bool fits(const Decimal& d, std::int64_t& scaled) const;
    void widen();
    std::vector<std::int64_t> scaled_;
    std::vector<Decimal> wide_;
    int scale_ = -1;   // no value yet
    bool isWide_ = false;
};

// The text and byte values of a column, end to end. Grown with realloc: the C library moves a
// large block by remapping its pages, where a string would copy it into fresh memory.
class ByteArena {
public:
    ByteArena() = default;
    ~ByteArena() { std::free(p_); }
    ByteArena(const ByteArena& o);
    ByteArena(ByteArena&& o) noexcept : p_(std::exchange(o.p_, nullptr)), n_(std::exchange(o.n_, 0)), cap_(std::exchange(o.cap_, 0)) {}
    ByteArena& operator=(ByteArena o) noexcept {
        std::swap(p_, o.p_);
        std::swap(n_, o.n_);
        std::swap(cap_, o.cap_);
        return *this;
    }
    const char* data() const { return p_; }
    std::size_t size() const { return n_; }
    std::size_t capacity() const { return cap_; }
    PageWarmer::Range room() { return {p_ + n_, cap_ - n_}; }
    void clear() { n_ = 0; }
    // Room for n bytes in all, exactly.
    void reserve(std::size_t n);
    void append(const char* d, std::size_t n) {
        if (n == 0) return;
        if (n > cap_ - n_) reserve(std::max(n_ + n, cap_ * 2));
        std::memcpy(p_ + n_, d, n);
        n_ += n;
    }

private:
    char* p_ = nullptr;
    std::size_t n_ = 0;
    std::size_t cap_ = 0;
};

struct Column {
    Storage storage = Storage::Text;
    std::vector<std::int32_t> i32;
    std::vector<std::int64_t> i64;   // Int64, UInt64 (bit pattern), Currency (raw), DateTime (micros)
    std::vector<double> f64;         // Single and Double
    DecimalColumn dec;
    ByteArena arena;                 // Text (UTF-8) and Bytes, up to 4 GB a column
    std::vector<std::uint32_t> off;
    std::vector<std::uint32_t> len;
    std::vector<std::uint8_t> nulls;

    void reserve(std::size_t n);
    // No values, as a new column of its kind, keeping its room.
    void clearValues();
    std::size_t memoryBytes() const;
    // The reserved room past the values, where the next rows go.
    void addRoom(std::vector<PageWarmer::Range>& out);
    // Appends a value to the arena; its offset. Raises when the column would pass 4 GB.
    std::uint32_t place(const char* data, std::size_t n);
};

class RowsInFlight;

// 16 bytes: a large recordset holds one per row.
struct Record {
    std::uint32_t cur = 0;
    std::uint32_t orig = 0;
    std::uint32_t underlying = UINT32_MAX;
    std::uint32_t status : 24 = adRecOK;   // the highest status bit is adRecDBDeleted (0x40000)
    std::uint32_t affected : 1 = 0;        // touched by the last batch write-back or cancel
    std::uint32_t saved : 1 = 0;           // written back successfully
    std::uint32_t dropped : 1 = 0;         // an added record that was cancelled or a deletion written back
    bool deleted() const { return status & adRecDeleted; }
    bool pending() const { return status & (adRecNew | adRecModified | adRecDeleted); }
};

class RecordStore {
public:
    static constexpr std::uint32_t NoRow = UINT32_MAX;

    RecordStore() = default;
    RecordStore(const RecordStore&) = default;
    RecordStore(RecordStore&&) = default;
    RecordStore& operator=(const RecordStore&) = default;
    RecordStore& operator=(RecordStore&&) = default;
    // Its small columns wait, emptied with their room, for the thread's next stores.
    ~RecordStore();

    std::vector<FieldInfo> fields;
    std::vector<Column> cols;
    std::vector<Record> records;
    std::uint32_t physRows = 0;
    std::uint64_t generation = 0;   // bumps when records are added or removed

    // Base table of an updatable result, with its key fields (by index).
    QString baseTable;
    QString baseCatalog;
    std::vector<int> keyFields;
    // The base table's keys are not looked up yet: a result only read never asks for them.
    bool keysUnread = false;

    void addField(const FieldInfo& f);
    // Room for n more fields: a result's fields are added one by one, and its columns would
    // otherwise be moved at every doubling.
    void reserveFields(std::size_t n);
    // The fields of `src`, with no rows (what a result of the same columns starts from).
    void takeFields(const RecordStore& src);
    // Drops the fields from `n` on with their columns.
    void dropFieldsFrom(int n);
    int fieldIndex(const QString& name) const;   // without regard to case; -1 when absent
    int fieldCount() const { return int(fields.size()); }

    // Forgets every row and record, keeping the fields and the memory (for reading in blocks).
    void clearRows();
    // A store no recordset holds any more, made again what takeFields(shape) makes of a new
    // one while keeping its columns' room (columns a split took come back empty); false
    // (nothing changed) when the columns it kept are not of shape's kinds.
    bool reuseAs(const RecordStore& shape);
    std::uint32_t appendRow();                   // every value Null
    std::uint32_t copyRow(std::uint32_t src);
    std::uint32_t addRecord(std::uint32_t phys); // record number

    bool isNull(int f, std::uint32_t row) const { return cols[f].nulls[row] != 0; }
    std::string_view bytes(int f, std::uint32_t row) const;
    QString text(int f, std::uint32_t row) const;
    Variant value(int f, std::uint32_t row) const;
    // Converts to the field's type; throws VbError (13, 6) when the value does not fit.
    void setValue(int f, std::uint32_t row, const Variant& v);
    void setNull(int f, std::uint32_t row);
    bool sameValue(int f, std::uint32_t a, std::uint32_t b) const;
    // Copies one value from a store with the same field types.
    void copyCell(const RecordStore& src, int f, std::uint32_t srcRow, std::uint32_t dstRow) { copyCell(src, f, srcRow, f, dstRow); }
    // The same from field `srcField` of `src` into field `dstField`, of the same type.
    void copyCell(const RecordStore& src, int srcField, std::uint32_t srcRow, int dstField, std::uint32_t dstRow);

    std::size_t memoryBytes() const;

    // Set before a recordset's read: the rest of a large result may be read after the first
    // block, while the rows already stored are walked.
    bool readOnAfterFirstBlock = false;
    // That rest while it is being read (see Fetch.h). After the rows: it stops before they go.
    std::shared_ptr<RowsInFlight> inFlight;

private:
    void putBytes(int f, std::uint32_t row, const char* data, std::size_t n);
    // The lower-cased names' places, shared by the stores of one shape (a kept statement's
    // runs), so that a name looked up in one is known in the next; `stamp` is new whenever
    // the names change, and names a lookup's answer in the thread's cache.
    struct FieldNames {
        QHash<QString, int> index;
        std::uint64_t stamp = 0;
    };
    // The names to add to: this store's own (a copy when they are shared), with a new stamp.
    FieldNames& ownNames();
    std::shared_ptr<FieldNames> names_;
};

}  // namespace telvar::ado
