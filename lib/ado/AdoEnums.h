/*
 * Gives the data layer ADO's numeric vocabulary as plain unscoped enums. They convert to int by
 * themselves, so options can be passed, combined and compared as bare numbers, and changing a
 * value would break callers that hold the number. Some lists are single choices and others are
 * bits to be combined. The enumerators all land in the namespace, so each name must be unique
 * across the lists.
 */
#pragma once
// Numbers of the data platform's enumerations; callers pass and compare these numbers.

namespace telvar::ado {

enum CursorType { adOpenUnspecified = -1, adOpenForwardOnly = 0, adOpenKeyset = 1, adOpenDynamic = 2, adOpenStatic = 3 };

enum LockType {
    adLockUnspecified = -1,
    adLockReadOnly = 1,
    adLockPessimistic = 2,
    adLockOptimistic = 3,
    adLockBatchOptimistic = 4
};

enum CursorLocation { adUseServer = 2, adUseClient = 3 };

// Apart from closed, the states are bits: open while fetching is 1 | 8 = 9. Test for open with a
// mask, not with equality.
enum ObjectState { adStateClosed = 0, adStateOpen = 1, adStateConnecting = 2, adStateExecuting = 4, adStateFetching = 8 };

// Unspecified is -1, which has every bit set, so compare it for equality before testing any bit.
enum CommandType {
    adCmdUnspecified = -1,
    adCmdUnknown = 8,
    adCmdText = 1,
    adCmdTable = 2,
    adCmdStoredProc = 4,
    adCmdFile = 256,
    adCmdTableDirect = 512
};

// Shares one options number with CommandType and overlaps none of its positive values: text
// without rows is 1 | 128 = 129.
enum ExecuteOption { adExecuteNoRecords = 128 };

// Field types, numbered as the platform's data-type codes.
enum DataType {
    adEmpty = 0,
    adSmallInt = 2,
    adInteger = 3,
    adSingle = 4,
    adDouble = 5,
    adCurrency = 6,
    adDate = 7,
    adBSTR = 8,
    adBoolean = 11,
    adVariant = 12,
    adDecimal = 14,
    adTinyInt = 16,
    adUnsignedTinyInt = 17,
    adUnsignedSmallInt = 18,
    adUnsignedInt = 19,
    adBigInt = 20,
    adUnsignedBigInt = 21,
    adGUID = 72,
    adBinary = 128,
    adChar = 129,
    adWChar = 130,
    adNumeric = 131,
    adDBDate = 133,
    adDBTime = 134,
    adDBTimeStamp = 135,
    adVarNumeric = 139,
    adVarChar = 200,
    adLongVarChar = 201,
    adVarWChar = 202,
    adLongVarWChar = 203,
    // The codes from 200 up are not one family: 200 to 203 are text, this one and the next are
    // bytes. A range test would mix them.
    adVarBinary = 204,
    adLongVarBinary = 205
};

// Bits, except for -1: a column that is nullable and may be null carries 0x20 | 0x40 = 0x60.
enum FieldAttribute {
    adFldUnspecified = -1,
    adFldMayDefer = 0x2,
    adFldUpdatable = 0x4,
    adFldUnknownUpdatable = 0x8,
    adFldFixed = 0x10,
    adFldIsNullable = 0x20,
    adFldMayBeNull = 0x40,
    adFldLong = 0x80,
    adFldRowID = 0x100,
    adFldKeyColumn = 0x8000
};

// Plain choices, not bits: 3 is a group of its own and not 1 and 2 together.
enum FilterGroup {
    adFilterNone = 0,
    adFilterPendingRecords = 1,
    adFilterAffectedRecords = 2,
    adFilterFetchedRecords = 3,
    adFilterConflictingRecords = 5
};

// Bits again, but OK is zero and can only be found by equality.
enum RecordStatus {
    adRecOK = 0,
    adRecNew = 0x1,
    adRecModified = 0x2,
    adRecDeleted = 0x4,
    adRecUnmodified = 0x8,
    adRecInvalid = 0x10,
    adRecCanceled = 0x100,
    adRecConcurrencyViolation = 0x800,
    adRecIntegrityViolation = 0x1000,
    adRecSchemaViolation = 0x20000,
    adRecDBDeleted = 0x40000
};

enum SearchDirection { adSearchForward = 1, adSearchBackward = -1 };

// Negative, so that they cannot be taken for a real position, which counts from 1.
enum Position { adPosUnknown = -1, adPosBOF = -2, adPosEOF = -3 };

enum EditMode { adEditNone = 0, adEditInProgress = 1, adEditAdd = 2, adEditDelete = 4 };

enum Affect { adAffectCurrent = 1, adAffectGroup = 2, adAffectAll = 3, adAffectAllChapters = 4 };

enum PersistFormat { adPersistADTG = 0, adPersistXML = 1 };

enum Schema { adSchemaColumns = 4, adSchemaTables = 20, adSchemaPrimaryKeys = 28 };

enum BookmarkPosition { adBookmarkCurrent = 0, adBookmarkFirst = 1, adBookmarkLast = 2 };

enum GetRowsOption { adGetRowsRest = -1 };

// The one rule for text columns: every data type that is not a number, a date or bytes (the
// fixed, variable, wide and long text types among them).
bool isTextType(int adType);

}  // namespace telvar::ado
