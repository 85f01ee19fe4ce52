#pragma once
// The posting of a saved document, installed at start-up by the accounting folder. The document
// window only knows this hook: without one installed the after-save step says the document was
// not posted, and nothing else happens.
#include <QString>
#include <functional>

#include "Recordset.h"

namespace telvar::dbaccess {
class TsrADO;
}

namespace telvar::documents {

// What a posting run answers: `Ok` true when the document was posted; `ErrorNum` above 0 after
// an error, with its text in `ErrorDes`; `Motivo` the reason of a document left unposted.
struct ResultadoContabilizacion {
    bool Ok = false;
    int ErrorNum = 0;
    QString ErrorDes;
    QString Motivo;   // why nothing was posted, as the engine's run log says it
};

// Posts the rows of `RsDoc` (the document type's per-document posting view, opened) with the
// posting rules of the group `GrupoDatos`, on the connection `ED`, in a transaction of its own.
// `Mudo` asks for a silent run.
using FnContabilizar = std::function<ResultadoContabilizacion(dbaccess::TsrADO& ED, ado::RecordsetPtr RsDoc,
                                                              const QString& GrupoDatos, bool Mudo)>;

// Installs the posting engine (an empty function removes it).
void InstalarContabilizacion(FnContabilizar fn);
// The installed posting engine; empty when none is installed.
const FnContabilizar& Contabilizacion();

}  // namespace telvar::documents
