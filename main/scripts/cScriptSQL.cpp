/*
 * Appends statements to a keyed list; Add returns the stored object, so the caller can fill its
 * other fields afterwards.
 */
#include "cScriptSQL.h"

namespace telvar::scripts {

cSentenciaPtr cScriptSQL::Add(const QString& Sentencia, const QString& sKey) {
    auto s = std::make_shared<cSentencia>();
    s->Sentencia = Sentencia;
    col_.add(s, sKey);
    return s;
}

void cScriptSQL::AddItem(const cSentenciaPtr& cs, const QString& sKey) { col_.add(cs, sKey); }

}  // namespace telvar::scripts
