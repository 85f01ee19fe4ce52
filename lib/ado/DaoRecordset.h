#pragma once
// The older desktop-database recordset, read only, as the one conversion that takes it expects:
// its fields with their type codes of that model (1 Boolean, 2 Byte, 3 Integer, 4 Long,
// 5 Currency, 6 Single, 7 Double, 8 Date, 10 Text, 11 Long binary, 12 Memo, 15 GUID, 16 Big
// integer, 20 Decimal), their sizes and values, the row count, the position and forward moves.
// It is read through the Access reader of this layer (MDB Tools ODBC) or over any recordset.
#include <QString>
#include <memory>

#include "Recordset.h"

namespace telvar::ado {

enum DaoFieldType {
    dbBoolean = 1,
    dbByte = 2,
    dbInteger = 3,
    dbLong = 4,
    dbCurrency = 5,
    dbSingle = 6,
    dbDouble = 7,
    dbDate = 8,
    dbBinary = 9,
    dbText = 10,
    dbLongBinary = 11,
    dbMemo = 12,
    dbGUID = 15,
    dbBigInt = 16,
    dbDecimal = 20,
};

class DaoRecordset;
using DaoRecordsetPtr = std::shared_ptr<DaoRecordset>;

class DaoRecordset {
public:
    struct DaoField {
        QString Name;
        int Type = dbText;
        long long Size = 0;
    };

    // The rows of `rs` (open), read from its first row on.
    static DaoRecordsetPtr over(RecordsetPtr rs);
    // A statement (or a table name) on an Access file, through the Access reader; a failure of
    // the driver comes back as AdoError.
    static DaoRecordsetPtr openAccess(const QString& file, const QString& source);
    // The type code of this model for a column of the data layer's type.
    static int TipoDao(int adoType);

    int FieldCount() const;
    DaoField Field(int i) const;
    Variant Value(int i) const;
    long long RecordCount() const;
    // 0-based position of the current row, -1 past the end (as the model answers).
    long long AbsolutePosition() const;
    bool isEOF() const;
    void MoveFirst();
    void MoveNext();

private:
    explicit DaoRecordset(RecordsetPtr rs) : rs_(std::move(rs)) {}
    RecordsetPtr rs_;
};

}  // namespace telvar::ado
