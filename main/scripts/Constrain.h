#pragma once
// One foreign key of a table model.
#include <QString>

namespace telvar::scripts {

class Constrain {
public:
    QString Key;
    QString ForeignKey;
    QString ReferenceTable;
    QString ReferenceField;
    QString OnUPDATE = QStringLiteral("RESTRICT");
    QString OnDELETE = QStringLiteral("RESTRICT");

    // Table "." field.
    QString References() const { return ReferenceTable + u'.' + ReferenceField; }
    // "table (fields)": kept as given, split into table and fields.
    void setReferences(const QString& texto);

    QString Propiedad(const QString& NombrePropiedad) const;
    // With an empty name the value is "NAME = value" and the name found is handed back.
    void setPropiedad(QString& NombrePropiedad, const QString& valor);
    void setPropiedad(const QString& NombrePropiedad, const QString& valor) {
        QString n = NombrePropiedad;
        setPropiedad(n, valor);
    }

private:
    QString referencias_;
};

}  // namespace telvar::scripts
