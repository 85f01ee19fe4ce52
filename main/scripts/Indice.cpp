/*
 * Holds the fields of one index in the order added and translates its kind between the numbers 0
 * to 2 and the SQL words.
 */
#include "Indice.h"

#include "VbError.h"

namespace telvar::scripts {

void Indice::AddFieldIndex(const QString& StrCmp) {
    for (const QString& c : campos_)
        if (c.compare(StrCmp, Qt::CaseInsensitive) == 0)
            throw VbError(457, QStringLiteral("Esta clave ya está asociada a un elemento de esta colección"));
    campos_.append(StrCmp);
}

QString Indice::StrTipo() const {
    switch (Tipo) {
    case 0: return QStringLiteral("PRIMARY KEY");
    case 1: return QStringLiteral("UNIQUE KEY");
    case 2: return QStringLiteral("KEY");
    default: return QString();
    }
}

void Indice::setStrTipo(const QString& t) {
    if (t == u"PRIMARY KEY") Tipo = 0;
    else if (t == u"UNIQUE KEY") Tipo = 1;
    else if (t == u"KEY") Tipo = 2;
}

bool Indice::LlaveUnica(QString& campo) const {
    // A key over two fields does not count, because neither field alone identifies a row.
    if ((Tipo == 0 || Tipo == 1) && campos_.size() == 1) {
        campo = campos_.first();
        return true;
    }
    campo.clear();
    return false;
}

}  // namespace telvar::scripts
