#pragma once
// One column of a recordset's current record. A Field is a light handle: it stays valid
// while its recordset is open and always reads the recordset's current record.
#include <QString>

#include "Variant.h"

namespace telvar::ado {

class Recordset;

class Field {
public:
    Field(Recordset* rs, int index) : rs_(rs), index_(index) {}

    int index() const { return index_; }
    QString Name() const;
    int Type() const;
    long long DefinedSize() const;
    int Precision() const;
    int NumericScale() const;
    int Attributes() const;
    // Length in bytes of the current value (text as UTF-8), -1 for Null.
    long long ActualSize() const;

    Variant Value() const;
    // Converts to the field's type (error 13 or 6 when it does not fit); starts an edit.
    void setValue(const Variant& v);
    Field& operator=(const Variant& v) {
        setValue(v);
        return *this;
    }
    // The value as read from the source (or as last saved).
    Variant OriginalValue() const;
    // The value the server holds, as far as the recordset knows it: re-read after a
    // write-back conflict, otherwise the original value.
    Variant UnderlyingValue() const;

private:
    Recordset* rs_;
    int index_;
};

}  // namespace telvar::ado
