/*
 * Presents a Recordset through the older model by forwarding calls and translating type codes and
 * positions. openAccess opens a static, read-only recordset on its own connection and hands it to
 * over, which wraps any recordset. The wrapper keeps no position of its own, so its moves move the
 * wrapped recordset for every holder of it.
 */
#include "DaoRecordset.h"

#include "AdoEnums.h"
#include "AdoError.h"
#include "Connection.h"
#include "Field.h"
#include "Fields.h"

namespace telvar::ado {

// A null recordset gives a null wrapper, so the other methods can use rs_ without testing it.
DaoRecordsetPtr DaoRecordset::over(RecordsetPtr rs) {
    if (!rs) return nullptr;
    return DaoRecordsetPtr(new DaoRecordset(std::move(rs)));
}

DaoRecordsetPtr DaoRecordset::openAccess(const QString& file, const QString& source) {
    // A path holding ";" would add keys to the connection text.
    if (file.contains(u';')) throw AdoError(adErrInvalidArgument, QStringLiteral("Nombre de archivo no válido: ") + file);
    auto cn = Connection::create();
    cn->Open(QStringLiteral("DRIVER={MDBTools};DBQ=") + file + u';');
    auto rs = Recordset::create();
    rs->Open(source, cn, adOpenStatic, adLockReadOnly);
    return over(rs);
}

// Several types share one code: signed and unsigned bytes are both dbByte, and dates, times and
// timestamps are all dbDate. A type not listed is reported as dbText.
int DaoRecordset::TipoDao(int adoType) {
    switch (adoType) {
    case adBoolean: return dbBoolean;
    case adUnsignedTinyInt:
    case adTinyInt: return dbByte;
    case adSmallInt: return dbInteger;
    case adInteger: return dbLong;
    case adCurrency: return dbCurrency;
    case adSingle: return dbSingle;
    case adDouble: return dbDouble;
    case adDate:
    case adDBDate:
    case adDBTime:
    case adDBTimeStamp: return dbDate;
    case adBinary:
    case adVarBinary: return dbBinary;
    case adLongVarBinary: return dbLongBinary;
    case adLongVarChar:
    case adLongVarWChar: return dbMemo;
    case adGUID: return dbGUID;
    case adBigInt: return dbBigInt;
    case adNumeric:
    case adDecimal: return dbDecimal;
    default: return dbText;
    }
}

int DaoRecordset::FieldCount() const { return rs_->Fields().Count(); }

DaoRecordset::DaoField DaoRecordset::Field(int i) const {
    const ado::Field f = rs_->Fields()[i];
    return {f.Name(), TipoDao(f.Type()), f.DefinedSize()};
}

Variant DaoRecordset::Value(int i) const { return rs_->Fields()[i].Value(); }

long long DaoRecordset::RecordCount() const { return rs_->RecordCount(); }

long long DaoRecordset::AbsolutePosition() const {
    // Tested first because outside the rows there is no position to convert; on the third row the
    // wrapped position 3 becomes 2.
    if (rs_->isEOF() || rs_->isBOF()) return -1;
    return rs_->AbsolutePosition() - 1;
}

bool DaoRecordset::isEOF() const { return rs_->isEOF(); }

void DaoRecordset::MoveFirst() { rs_->MoveFirst(); }

void DaoRecordset::MoveNext() { rs_->MoveNext(); }

}  // namespace telvar::ado
