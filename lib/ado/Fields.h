#pragma once
// The field list of a recordset: by position from 0 or by name without regard to case.
#include <QString>

#include "AdoEnums.h"
#include "Field.h"

namespace telvar::ado {

class Fields {
public:
    explicit Fields(Recordset* rs) : rs_(rs) {}

    int Count() const;
    // Error 3265 when there is no such field.
    Field Item(int index) const;
    Field Item(const QString& name) const;
    Field operator[](int index) const { return Item(index); }
    Field operator[](const QString& name) const { return Item(name); }
    Field operator[](const char* name) const { return Item(QString::fromUtf8(name)); }
    // Position of the field, -1 when the recordset has none of that name.
    int indexOf(const QString& name) const;
    bool contains(const QString& name) const { return indexOf(name) >= 0; }

    // Adds a field to a recordset that is not open yet (a fabricated recordset).
    // definedSize 0 takes the type's usual size; precision and scale apply to adDecimal and
    // adNumeric.
    void Append(const QString& name, int type, long long definedSize = 0, int attributes = adFldUnspecified,
                int precision = -1, int numericScale = -1);

private:
    Recordset* rs_;
};

}  // namespace telvar::ado
