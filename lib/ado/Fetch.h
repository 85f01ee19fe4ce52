#pragma once
// Internal: reading a result set in blocks into a RecordStore.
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

private:
    struct Binding {
        SQLSMALLINT cType = SQL_C_CHAR;
        SQLLEN elem = 0;
        // Left uninitialised: the driver writes each fetched row, and a block sized for a
        // thousand rows costs its zeroing on every small result.
        std::unique_ptr<char[]> buf;
        std::vector<SQLLEN> ind;
    };
    SQLHSTMT h_;
    RecordStore& store_;
    bool forwardOnly_;
    int ncols_ = 0;
    std::vector<Binding> b_;
    SQLULEN arraySize_ = 1;
    SQLULEN fetched_ = 0;
    std::vector<SQLUSMALLINT> rowStatus_;
    SQLSMALLINT orientation_ = SQL_FETCH_NEXT;
    SQLLEN nextRow_ = 1;
    bool done_ = false;
    SQLLEN expected_ = -1;
    std::vector<std::size_t> arenaStart_;   // each column's arena when the result began
    void growArenas();
};

}  // namespace telvar::ado
