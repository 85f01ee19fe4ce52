/*
 * Looks up a recordset's fields and defines new ones, working directly on the field list in the
 * recordset's store. Both forms of Item check first and raise when nothing matches, so a Field is
 * built only with a position found in the list. Append validates, fills in a FieldInfo from the
 * type and the caller's overrides, and hands it to the store last, so an error on the way leaves
 * the field list as it was.
 */
#include "Fields.h"

#include "AdoError.h"
#include "RecordStore.h"
#include "Recordset.h"

namespace telvar::ado {

int Fields::Count() const { return rs_->store_->fieldCount(); }

Field Fields::Item(int index) const {
    if (index < 0 || index >= Count()) raise(adErrItemNotFound, QString::number(index));
    return Field(rs_, index);
}

Field Fields::Item(const QString& name) const {
    const int i = indexOf(name);
    if (i < 0) raise(adErrItemNotFound, name);
    return Field(rs_, i);
}

int Fields::indexOf(const QString& name) const {
    // Names come trimmed nearly always: the copy trimmed() makes is skipped then.
    const bool padded = !name.isEmpty() && (name.front().isSpace() || name.back().isSpace());
    // Only outer spaces are dropped: " Total " looks up "Total", while spaces inside a name count.
    return rs_->store_->fieldIndex(padded ? name.trimmed() : name);
}

void Fields::Append(const QString& name, int type, long long definedSize, int attributes, int precision, int numericScale) {
    // Fields can be added only while the recordset is closed.
    if (rs_->open_) raise(adErrObjectOpen);
    if (name.trimmed().isEmpty()) raise(adErrInvalidArgument, QStringLiteral("nombre de campo vacío"));
    if (indexOf(name) >= 0) raise(adErrObjectInCollection, name);
    FieldInfo f;
    f.name = name;
    f.type = type;
    switch (type) {
    case adBoolean: case adSmallInt: case adUnsignedSmallInt: f.definedSize = 2; break;
    case adTinyInt: case adUnsignedTinyInt: f.definedSize = 1; break;
    case adInteger: case adUnsignedInt: case adSingle: f.definedSize = 4; break;
    case adBigInt: case adUnsignedBigInt: case adDouble: case adCurrency: case adDate: f.definedSize = 8; break;
    case adDecimal: case adNumeric: case adVarNumeric: f.definedSize = 19; break;
    case adDBDate: case adDBTime: f.definedSize = 6; break;
    case adDBTimeStamp: f.definedSize = 16; break;
    case adGUID: f.definedSize = 16; break;
    case adChar: case adWChar: case adVarChar: case adVarWChar: case adBSTR: case adLongVarChar: case adLongVarWChar:
    case adBinary: case adVarBinary: case adLongVarBinary:
        // A size of zero or less means unspecified: adVarChar with 0 gets 255, with 40 it gets 40,
        // and the long types get INT32_MAX.
        f.definedSize = definedSize > 0 ? definedSize : (type == adLongVarChar || type == adLongVarWChar || type == adLongVarBinary ? INT32_MAX : 255);
        break;
    default:
        raise(adErrInvalidArgument, QStringLiteral("tipo de campo %1 no admitido").arg(type));
    }
    // For the remaining types a positive size from the caller replaces the one set above, so
    // adInteger with 8 reports 8 instead of 4. This changes the description only; the storage is
    // chosen from the type alone.
    if (definedSize > 0 && !isTextType(type) && !isBinaryType(type)) f.definedSize = definedSize;
    f.storage = storageFor(type);
    if (f.storage == Storage::Decimal) {
        f.precision = precision > 0 ? precision : 18;
        // Zero is a valid scale and is kept, whereas a precision of zero counts as unspecified and
        // becomes 18.
        f.numericScale = numericScale >= 0 ? numericScale : 255;
    } else if (isNumericType(type)) {
        static const QHash<int, int> prec = {{adTinyInt, 3}, {adUnsignedTinyInt, 3}, {adSmallInt, 5}, {adUnsignedSmallInt, 5},
                                             {adInteger, 10}, {adUnsignedInt, 10}, {adBigInt, 19}, {adUnsignedBigInt, 20},
                                             {adSingle, 7}, {adDouble, 15}, {adCurrency, 19}, {adBoolean, 255}};
        // Numeric types absent from the table get 255.
        f.precision = prec.value(type, 255);
    }
    f.attributes = attributes == adFldUnspecified ? (adFldIsNullable | adFldMayBeNull | adFldUpdatable) : attributes;
    // Added after the caller's attributes are taken, so a long type carries the flag even when
    // they omit it.
    if (type == adLongVarChar || type == adLongVarWChar || type == adLongVarBinary) f.attributes |= adFldLong;
    rs_->store_->addField(f);
}

}  // namespace telvar::ado
