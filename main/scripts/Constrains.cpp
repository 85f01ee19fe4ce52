/*
 * Turns the CONSTRAINT lines of a table definition into keyed Constrain objects. AddDefs picks the
 * lines, AddDef cuts each into NAME=value pieces, and Constrain::setPropiedad stores each piece in
 * its field.
 */
#include "Constrains.h"

#include "VbError.h"

namespace telvar::scripts {

ConstrainPtr Constrains::AddDef(const QString& StrDef) {
    const QString kNo = QString(QChar(0xAC));
    QString t = StrDef;
    // Keywords get an "=" and, except for the leading CONSTRAINT, a separator in front:
    // "CONSTRAINT fk1 FOREIGN KEY (a)" splits into "CONSTRAINT= fk1 " and "FOREIGN KEY= (a)".
    t.replace(QStringLiteral("CONSTRAINT"), QStringLiteral("CONSTRAINT="));
    t.replace(QStringLiteral("FOREIGN KEY"), kNo + QStringLiteral("FOREIGN KEY="));
    t.replace(QStringLiteral("REFERENCES"), kNo + QStringLiteral("REFERENCES="));
    t.replace(QStringLiteral("ON DELETE"), kNo + QStringLiteral("ON DELETE="));
    t.replace(QStringLiteral("ON UPDATE"), kNo + QStringLiteral("ON UPDATE="));
    auto c = std::make_shared<Constrain>();
    for (const QString& pieza : t.split(u'\xAC')) {
        QString nombre;
        c->setPropiedad(nombre, pieza);
    }
    // The key is known only once the pieces are stored; a duplicate throws before the collection
    // changes.
    if (col_.exists(c->Key))
        throw VbError(457, QStringLiteral("Esta clave ya está asociada a un elemento de esta colección"));
    col_.add(c, c->Key);
    return c;
}

void Constrains::AddDefs(const QString& TableDef) {
    QString t = TableDef.trimmed();
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (QString linea : t.split(u'\n')) {
        linea = linea.trimmed();
        if (linea.endsWith(u',')) linea.chop(1);
        // An error here ends the loop, and constraints from earlier lines stay added.
        if (linea.left(11).toUpper() == u"CONSTRAINT ") AddDef(linea);
    }
}

ConstrainPtr Constrains::Add(const QString& Key, const QString& sKey) {
    auto c = std::make_shared<Constrain>();
    c->Key = Key;
    col_.add(c, sKey);
    return c;
}

ConstrainPtr Constrains::Item(const CollectionIndex& i) const {
    try {
        return col_.item(i);
    } catch (const VbError&) {
        return nullptr;
    }
}

}  // namespace telvar::scripts
