#pragma once
// Internal: reading a result set in blocks into a RecordStore.
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "OdbcSupport.h"
#include "RecordStore.h"

namespace telvar::ado {

// Sets the statement up for block reading; call before executing it.
void prepareForFetch(SQLHSTMT stmt);
struct KeptBinding;
// Describes the result's columns into store.fields (when the store has none) and reads
// every row. Long values that do not fit the block buffers are read whole. With `keep` (a
// statement kept prepared, whose store's fields are its result's as the last run read them),
// the columns stay bound to its buffers for the next run.
void fetchResult(SQLHSTMT stmt, RecordStore& store, KeptBinding* keep = nullptr);
class RowsInFlight;
// The same for a statement the store may keep: with store.readOnAfterFirstBlock and a large
// result, returns once the first block is stored and leaves the rest to store.inFlight, which
// then owns the statement; `owner` (the connection) finishes it before its next use of the
// driver, and `failed` hears of an error of a later block when it is reported. Gives the
// statement back when every row was read here (its columns unbound), null when it went.
std::unique_ptr<odbc::Statement> fetchResult(std::unique_ptr<odbc::Statement> stmt, RecordStore& store, const void* owner,
                                             std::function<void(const AdoError&)> failed);
// "[-]H+:MM:SS[.ffffff]" as micro-seconds.
std::int64_t parseTime(const char* s, std::ptrdiff_t n);
// A decimal as the server sends it ("-123.45"), of up to 18 digits: its digits as one integer
// and the count after the point. Anything else is left to Decimal::parseColumn.
bool plainDecimal(const char* s, int n, std::int64_t& scaled, int& scale);
// Field description of one result column.
FieldInfo describeColumn(SQLHSTMT stmt, SQLUSMALLINT col);

// Values as the server's text protocol sends them, read as the store keeps them: by the stream
// into its store and by a row file written straight from the stream, so both give one file.
// A whole number: digits after an optional minus.
template <class T>
T textInteger(const char* p, std::size_t n) {
    const bool negative = n > 0 && p[0] == '-';
    unsigned long long v = 0;
    for (std::size_t i = negative ? 1 : 0; i < n; ++i) v = v * 10 + unsigned(p[i] - '0');
    return T(negative ? 0 - v : v);
}
// "YYYY-MM-DD[ HH:MM:SS[.ffffff]]"; false for a zero date, which the driver gives as Null.
bool textDateTime(const char* p, std::size_t n, std::int64_t& out);
// A value of a field stored as a number or a date: `i` gets whole numbers, truth values, dates
// and times (micro-seconds), `x` floating numbers. False for a Null (a zero date included).
[[gnu::always_inline]] inline bool textNumber(const FieldInfo& f, const char* p, std::size_t n, std::int64_t& i, double& x) {
    if (!p) return false;
    switch (f.storage) {
    case Storage::Int32:
        if (f.type == adBoolean) {
            unsigned bits = 0;
            for (std::size_t k = 0; k < n; ++k) bits |= (unsigned char)p[k];
            i = bits ? 1 : 0;
        } else {
            i = std::int32_t(textInteger<std::int64_t>(p, n));
        }
        return true;
    case Storage::Int64: case Storage::Currency:
        i = textInteger<std::int64_t>(p, n);
        return true;
    case Storage::UInt64:
        i = std::int64_t(textInteger<std::uint64_t>(p, n));
        return true;
    case Storage::Single: {
        float v = 0;
        std::from_chars(p, p + n, v);
        x = double(v);
        return true;
    }
    case Storage::Double:
        x = 0;
        std::from_chars(p, p + n, x);
        return true;
    case Storage::DateTime:
        if (f.type == adDBTime) {
            i = parseTime(p, std::ptrdiff_t(n));
            return true;
        }
        return textDateTime(p, n, i);
    default:
        return true;
    }
}
// Appends a decimal's text to its column; raises when it is not a number.
void appendDecimalText(DecimalColumn& dec, const FieldInfo& f, const char* p, std::size_t n);

// Reads an executed statement's rows block by block (bound columns, row arrays), appending
// each block to a store; the caller may empty the store's rows between blocks. Describes the
// columns into store.fields when it has none. A forward-only statement reads its long values
// in place; a static one goes back for them.
class BlockFetch {
public:
    // expectedRows: the result's row count when the driver knows it (-1 when not). With `keep`,
    // the columns bound at a run before are read through those buffers when the result fits
    // them, and this read's are left bound for the next (a small result of a static cursor).
    BlockFetch(SQLHSTMT stmt, RecordStore& store, bool forwardOnly, SQLLEN expectedRows = -1,
               KeptBinding* keep = nullptr);
    ~BlockFetch();
    BlockFetch(const BlockFetch&) = delete;
    BlockFetch& operator=(const BlockFetch&) = delete;
    // Appends the next block of rows; false when none were left.
    bool next();
    // Appends every row left. A large result of a static cursor is copied on a second thread
    // while the driver fills the next block, into memory other threads fault in ahead.
    void readAll();
    // Whether readAll would take threads: a large result of a static cursor.
    bool pipelined() const { return pipelined_; }
    // readAll after the first block was read with next(). With `flight`, each block is published
    // once copied, and a block that would move stored rows (a column's room runs out, a long
    // value, a decimal the column cannot keep as it keeps the others) waits until the reader
    // steps aside; stops early when the flight is stopped.
    void readRest(RowsInFlight* flight);

    struct Binding {
        SQLSMALLINT cType = SQL_C_CHAR;
        SQLLEN elem = 0;
        std::size_t valuesAt = 0;       // in each set of buffers
        std::size_t indicatorsAt = 0;
    };

private:
    struct Overflow {
        std::uint32_t phys;
        int col;
        SQLULEN blockRow;
    };
    struct Block {
        int set = 0;           // which set of buffers holds it
        SQLULEN rows = 0;
        SQLLEN start = 0;      // its first row in the result
        std::vector<Overflow> overflow;   // long values to read whole
        bool moves = false;    // its copy moves stored rows: the reader stands aside meanwhile
        bool stopped = false;  // the reading was stopped before its copy
    };
    class BlockCopier;

    bool fetchBlock(Block& b);
    bool fitsInPlace(const Block& b) const;
    void copyBlock(Block& b);
    void storeBlock(Block& b, RowsInFlight* flight);
    void storedBlock(const Block& b, RowsInFlight* flight);
    void readOverflow(const Block& b);
    void growArenas(const Block& b);
    const char* values(const Binding& x, int set) const { return buffers_.get() + setBytes_ * std::size_t(set) + x.valuesAt; }
    const SQLLEN* indicators(const Binding& x, int set) const {
        return reinterpret_cast<const SQLLEN*>(buffers_.get() + setBytes_ * std::size_t(set) + x.indicatorsAt);
    }

    SQLHSTMT h_;
    RecordStore& store_;
    bool forwardOnly_;
    bool pipelined_ = false;
    int ncols_ = 0;
    std::vector<Binding> b_;
    // The bound buffers, one set or two of setBytes_ each, the second bound through the
    // statement's bind offset. Left uninitialised: the driver writes each fetched row, and a
    // block sized for a thousand rows costs its zeroing on every small result.
    std::unique_ptr<char[]> buffers_;
    std::size_t setBytes_ = 0;
    SQLLEN bindOffset_ = 0;
    SQLULEN arraySize_ = 1;
    SQLULEN fetched_ = 0;
    SQLULEN* fetchedAt_ = &fetched_;   // where the driver writes a block's row count
    std::vector<SQLUSMALLINT> rowStatus_;
    SQLSMALLINT orientation_ = SQL_FETCH_NEXT;
    SQLLEN nextRow_ = 1;
    bool done_ = false;
    SQLLEN expected_ = -1;
    SQLLEN copied_ = 0;                     // rows of this result in the store
    std::vector<std::size_t> arenaStart_;   // each column's arena when the result began
    KeptBinding* keep_ = nullptr;           // takes the bindings back when the read ends
};

// The columns a statement kept prepared leaves bound between its runs, with their buffers:
// binding every column again cost the driver more than reading a small result. Valid while
// the statement's result has the fields the bindings were made for; cleared otherwise.
struct KeptBinding {
    bool bound = false;
    std::vector<BlockFetch::Binding> columns;
    std::unique_ptr<char[]> buffers;
    std::size_t setBytes = 0;
    SQLULEN arraySize = 0;
    std::size_t rowBytes = 0;      // a row in the buffers
    std::size_t storedBytes = 0;   // a row in the store at least
    std::vector<SQLUSMALLINT> rowStatus;
    // The statement's rows-fetched and row-status pointers stay on these between runs.
    SQLULEN fetched = 0;
    void clear() { *this = KeptBinding(); }
};

// The rest of a large result, read on a thread of its own while the caller walks the rows
// already stored. Rows are only appended: below ready() nothing is written again, and stored
// rows move only while the reader has stepped aside (letGrow, waitBeyond, finish).
class RowsInFlight {
public:
    RowsInFlight(std::unique_ptr<odbc::Statement> stmt, std::unique_ptr<BlockFetch> fetch, RecordStore& store,
                 const void* owner, std::function<void(const AdoError&)> failed);
    // Stops the reading at the next block; the rows stored stay.
    ~RowsInFlight();
    RowsInFlight(const RowsInFlight&) = delete;
    RowsInFlight& operator=(const RowsInFlight&) = delete;

    // Records stored for good.
    std::uint32_t ready() const { return ready_.load(std::memory_order_acquire); }
    // Steps aside when the reading waits to move stored rows. The caller holds nothing of the
    // store meanwhile.
    void letGrow() {
        if (wantsReader_.load(std::memory_order_acquire)) stepAside();
    }
    // Waits until more than `have` records are stored or the reading ended; the records stored.
    std::uint32_t waitBeyond(std::size_t have);
    // Every record is stored and none will move; the driver may still be letting go of the
    // statement (finish() waits for that).
    bool allStored() const { return allStored_.load(std::memory_order_acquire); }
    // Every row stored when it returns; throws, once, the error that ended the reading.
    void finish();
    // finish() for each reading of `owner`, keeping their errors for their readers.
    static void finishAll(const void* owner);

private:
    friend class BlockFetch;
    void run();
    void stepAside();
    void join();
    // The reading's side: false when told to stop.
    bool holdReader();
    void releaseReader();
    void publish(std::size_t records);
    bool stopping();

    std::unique_ptr<odbc::Statement> stmt_;
    std::unique_ptr<BlockFetch> fetch_;
    RecordStore& store_;
    const void* owner_;
    std::function<void(const AdoError&)> failed_;
    std::atomic<std::uint32_t> ready_{0};
    std::atomic<bool> wantsReader_{false};
    std::atomic<bool> allStored_{false};
    std::mutex m_;
    std::condition_variable cv_;
    bool readerAway_ = false;   // the reader holds nothing of the store
    bool moving_ = false;       // the reading may move stored rows
    bool stop_ = false;
    bool done_ = false;
    std::exception_ptr error_;
    std::thread thread_;
};

}  // namespace telvar::ado
