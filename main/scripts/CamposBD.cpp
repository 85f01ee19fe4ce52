/*
 * Holds a table's columns in a collection and builds each CampoBD from a definition line or from
 * separate parts, setting its type before its options. Item answers a failed lookup with null and
 * a status notice, while Existe tests a name quietly.
 */
#include "CamposBD.h"

#include "GeneralPRG.h"
#include "SesionPrg.h"
#include "VbError.h"

namespace telvar::scripts {

CampoBDPtr CamposBD::AddDef(const QString& StrDef) {
    auto c = std::make_shared<CampoBD>();
    const int blanco = StrDef.indexOf(u' ');
    QString nombre = blanco < 0 ? StrDef : StrDef.left(blanco);
    nombre = nombre.trimmed().remove(u'`');
    c->Key = nombre;
    c->Nombre = nombre;
    QString tipo, opciones;
    if (blanco >= 0) {
        const QString resto = StrDef.mid(blanco + 1);
        // Cutting at the first closing parenthesis keeps the size with the type: Precio
        // decimal(10,2) NOT NULL gives decimal(10,2) and NOT NULL. Without one, the next blank
        // separates them.
        const int par = resto.indexOf(u')');
        if (par >= 0) {
            tipo = resto.left(par + 1).trimmed();
            opciones = resto.mid(par + 1).trimmed();
        } else {
            const int b2 = resto.indexOf(u' ');
            if (b2 >= 0) {
                tipo = resto.left(b2).trimmed();
                opciones = resto.mid(b2 + 1).trimmed();
            } else {
                tipo = resto.trimmed();
            }
        }
    }
    c->setTipo(tipo);
    c->setOpciones(opciones);
    // Tested before the add, so a repeated name raises error 457 and leaves the collection as it
    // was.
    if (col_.exists(c->Key)) throw VbError(457, QStringLiteral("Esta clave ya está asociada a un elemento de esta colección"));
    col_.add(c, c->Key);
    return c;
}

CampoBDPtr CamposBD::Add(const QString& Key, const QString& Tabla, const QString& TipoDato, const QString& Opciones) {
    auto c = std::make_shared<CampoBD>();
    c->Key = Key;
    c->Nombre = Key;
    c->Tabla = Tabla;
    // The last table given here is the one named in Item's notice.
    NombreTabla = Tabla;
    c->setTipo(TipoDato);
    c->setOpciones(Opciones);
    col_.add(c);
    return c;
}

CampoBDPtr CamposBD::Item(const CollectionIndex& vntIndexKey) const {
    if (const QString* nombre = std::get_if<QString>(&vntIndexKey)) {
        if (!col_.exists(*nombre)) {
            GeneralPRG::AvisoEstado(QStringLiteral("El Campo: [") + *nombre + QStringLiteral("] No existe en la tabla [") +
                          NombreTabla + u']');
            return nullptr;
        }
        return col_.item(*nombre);
    }
    try {
        return col_.item(vntIndexKey);
    } catch (const VbError& e) {
        GeneralPRG::AvisoEstado(QString::number(e.number()) + QStringLiteral(" #: ") + e.description());
        return nullptr;
    }
}

bool CamposBD::Existe(const QString& nombre, CampoBDPtr* ObjCmp) const {
    // A name that is not found also sets ObjCmp to null, so no earlier column lingers there.
    const CampoBDPtr* campo = col_.find(nombre);
    if (ObjCmp) *ObjCmp = campo ? *campo : nullptr;
    return campo != nullptr;
}

}  // namespace telvar::scripts
