/*
 * Parses index lines into Indice objects stored under their names. An index joins the collection
 * as the last step, so a line that fails leaves the collection unchanged.
 */
#include "Indices.h"

#include "VbError.h"

namespace telvar::scripts {

IndicePtr Indices::AddDef(const QString& Tipo, const QString& StrDef) {
    // Quotes go first, then the keyword, then the name up to the bracket: "UNIQUE KEY `uk`
    // (`a`,`b`)" becomes "uk (a,b)", with name uk and fields a and b. Text after the closing
    // bracket is ignored.
    QString linea = QString(StrDef).remove(u'`').trimmed();
    auto ix = std::make_shared<Indice>();
    const QString tipo = Tipo.toUpper();
    if (tipo == u"PRIMARY KEY") {
        ix->Tipo = 0;
        // The primary key gets a fixed name, so a second one fails the duplicate check below.
        ix->NameIndex = QStringLiteral("PrimaryKey");
        linea = linea.remove(QStringLiteral("PRIMARY KEY ")).trimmed();
    } else if (tipo == u"UNIQUE KEY" || tipo == u"KEY") {
        ix->Tipo = tipo == u"KEY" ? 2 : 1;
        linea = linea.remove(tipo == u"KEY" ? QStringLiteral("KEY ") : QStringLiteral("UNIQUE KEY ")).trimmed();
        const int par = linea.indexOf(u'(');
        ix->NameIndex = (par < 0 ? linea : linea.left(par)).trimmed();
    }
    const int abre = linea.indexOf(u'(');
    if (abre < 0) throw VbError(5, QStringLiteral("Llamada a procedimiento o argumento no válido"));
    const int cierra = linea.indexOf(u')', abre + 1);
    if (cierra > abre)
        for (const QString& campo : linea.mid(abre + 1, cierra - abre - 1).split(u','))
            ix->AddFieldIndex(campo.trimmed());
    if (col_.exists(ix->NameIndex))
        throw VbError(457, QStringLiteral("Esta clave ya está asociada a un elemento de esta colección"));
    col_.add(ix, ix->NameIndex);
    return ix;
}

IndicePtr Indices::Add(const QString& Key, const QString& sKey) {
    auto ix = std::make_shared<Indice>();
    ix->NameIndex = Key;
    col_.add(ix, sKey);
    return ix;
}

IndicePtr Indices::Item(const CollectionIndex& i) const {
    try {
        return col_.item(i);
    } catch (const VbError&) {
        return nullptr;
    }
}

}  // namespace telvar::scripts
