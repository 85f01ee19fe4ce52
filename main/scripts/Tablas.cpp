/*
 * Keeps table models in one collection under prefixed keys. Add answers a held table without
 * looking at any text; otherwise it takes the given definition, or the server's, and stores the
 * new table only once the text has parsed.
 */
#include "Tablas.h"

#include "VbError.h"

namespace telvar::scripts {

namespace {
const QString kPrefijo = QStringLiteral("Table-");
}

QString SentenciaShowCreate(const QString& nombre) { return QStringLiteral("SHOW CREATE TABLE ") + nombre + u';'; }

bool Tablas::AddTbl(const TablaPtr& t) {
    const QString clave = kPrefijo + t->Nombre();
    if (col_.exists(clave)) return false;
    col_.add(t, clave);
    return true;
}

TablaPtr Tablas::Add(const QString& Nombre, const QString& StrDef) {
    const QString clave = kPrefijo + Nombre;
    if (col_.exists(clave)) return col_.item(clave);
    QString texto = StrDef;
    if (texto.isEmpty()) {
        // An empty text means the definition is asked of the server, so without a reader set there
        // is nothing to parse.
        if (!CnADO) return nullptr;
        const auto leido = CnADO(Nombre);
        if (!leido) return nullptr;
        texto = *leido;
    }
    auto t = std::make_shared<Tabla>();
    try {
        // Kept before parsing, so it also holds a text that failed.
        ultimaDef_ = texto;
        t->setTableDef(texto);
    } catch (const VbError&) {
        return nullptr;
    }
    col_.add(t, clave);
    return t;
}

void Tablas::Remove(const QString& Nombre) {
    const QString clave = kPrefijo + Nombre;
    if (col_.exists(clave)) col_.remove(clave);
}

bool Tablas::Existe(const QString& Nombre, TablaPtr* ObjTbl) const {
    const QString clave = kPrefijo + Nombre;
    const bool hay = col_.exists(clave);
    if (ObjTbl) *ObjTbl = hay ? col_.item(clave) : nullptr;
    return hay;
}

std::uint8_t Tablas::MaximoNivel() {
    std::uint8_t m = 0;
    // Levels 1, 3 and 2 give 3; an empty set gives 0.
    for (const TablaPtr& t : col_) m = std::max(m, t->NIVEL);
    maximoNivel_ = m;
    return m;
}

}  // namespace telvar::scripts
