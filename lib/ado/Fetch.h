#pragma once
// Internal: reading a result set in blocks into a RecordStore.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "OdbcSupport.h"
#include "RecordStore.h"

namespace telvar::ado {

// Sets the statement up for block reading; call before executing it.
void prepareForFetch(SQLHSTMT stmt);
// Describes the result's columns into store.fields (when the store has none) and reads
// every row. Long values that do not fit the block buffers are read whole.
void fetchResult(SQLHSTMT stmt, RecordStore& store);
// "[-]H+:MM:SS[.ffffff]" as micro-seconds.
std::int64_t parseTime(const char* s, std::ptrdiff_t n);
// A decimal as the server sends it ("-123.45"), of up to 18 digits: its digits as one integer
// and the count after the point. Anything else is left to Decimal::parse.
bool plainDecimal(const char* s, int n, std::int64_t& scaled, int& scale);
// Field description of one result column.
FieldInfo describeColumn(SQLHSTMT stmt, SQLUSMALLINT col);

// Reads an executed statement's rows block by block (bound columns, row arrays), appending
// each block to a store; the caller may empty the store's rows between blocks. Describes the
// columns into store.fields when it has none. A forward-only statement reads its long values
// in place; a static one goes back for them.
class BlockFetch {
public:
    // expectedRows: the result's row count when the driver knows it (-1 when not).
    BlockFetch(SQLHSTMT stmt, RecordStore& store, bool forwardOnly, SQLLEN expectedRows = -1);
    ~BlockFetch();
    BlockFetch(const BlockFetch&) = delete;
    BlockFetch& operator=(const BlockFetch&) = delete;
    // Appends the next block of rows; false when none were left.
    bool next();
    // Appends every row left. A large result of a static cursor is copied on a second thread
    // while the driver fills the next block, into memory other threads fault in ahead.
    void readAll();

private:
    struct Binding {
        SQLSMALLINT cType = SQL_C_CHAR;
        SQLLEN elem = 0;
        std::size_t valuesAt = 0;       // in each set of buffers
        std::size_t indicatorsAt = 0;
    };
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
    };
    class BlockCopier;

    bool fetchBlock(Block& b);
    void copyBlock(Block& b);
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
    std::vector<SQLUSMALLINT> rowStatus_;
    SQLSMALLINT orientation_ = SQL_FETCH_NEXT;
    SQLLEN nextRow_ = 1;
    bool done_ = false;
    SQLLEN expected_ = -1;
    SQLLEN copied_ = 0;                     // rows of this result in the store
    std::vector<std::size_t> arenaStart_;   // each column's arena when the result began
};

}  // namespace telvar::ado
