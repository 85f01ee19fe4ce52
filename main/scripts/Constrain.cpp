/*
 * Fills a foreign key from named properties and reads them back by name, comparing names in upper
 * case. REFERENCES text is also split, so one assignment sets the kept text, the table and the
 * field.
 */
#include "Constrain.h"

#include <QStringList>

namespace telvar::scripts {

void Constrain::setReferences(const QString& texto) {
    referencias_ = texto;
    QString t = texto;
    // Both parts come from one split: "clientes (id)" becomes "clientes " and "id", which are then
    // trimmed. Without an opening bracket ReferenceField keeps its previous value.
    t.replace(u'(', u'\xAC').remove(u')');
    const QStringList p = t.split(u'\xAC');
    ReferenceTable = p[0].trimmed();
    if (p.size() > 1) ReferenceField = p[1].trimmed();
}

QString Constrain::Propiedad(const QString& NombrePropiedad) const {
    const QString n = NombrePropiedad.toUpper();
    if (n == u"CONSTRAINT" || n == u"KEY") return Key;
    if (n == u"FOREIGN KEY") return ForeignKey;
    if (n == u"REFERENCES") return referencias_;
    if (n == u"REFERENCETABLE") return ReferenceTable;
    if (n == u"REFERENCEFIELD") return ReferenceField;
    if (n == u"ONUPDATE") return OnUPDATE;
    if (n == u"ONDELETE") return OnDELETE;
    return QString();
}

void Constrain::setPropiedad(QString& NombrePropiedad, const QString& valor0) {
    QString valor = QString(valor0).remove(u'`');
    // The piece "ON DELETE= CASCADE" gives the name ON DELETE and the value CASCADE. A name that
    // matches no case below changes nothing.
    if (NombrePropiedad.isEmpty()) {
        const QStringList p = valor.split(u'=');
        NombrePropiedad = p[0].trimmed().toUpper();
        valor = p.size() > 1 ? p[1].trimmed() : QString();
    }
    const QString n = NombrePropiedad.toUpper();
    if (n == u"CONSTRAINT" || n == u"KEY") Key = valor;
    else if (n == u"FOREIGN KEY") ForeignKey = QString(valor).remove(u'(').remove(u')');
    else if (n == u"REFERENCES") setReferences(valor);
    else if (n == u"REFERENCETABLE") ReferenceTable = valor;
    else if (n == u"REFERENCEFIELD") ReferenceField = valor;
    else if (n == u"ON UPDATE") OnUPDATE = valor;
    else if (n == u"ON DELETE") OnDELETE = valor;
}

}  // namespace telvar::scripts
