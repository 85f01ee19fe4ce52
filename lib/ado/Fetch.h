#pragma once
// Internal: reading a result set in blocks into a RecordStore.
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

}  // namespace telvar::ado
