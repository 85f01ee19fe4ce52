#pragma once
// What the after-save step needs of other folders, installed at start-up: the posting of a saved
// document (accounting) and whether a container has affected costs (containers). The document
// window only knows these hooks: without the posting installed the after-save step says the
// document was not posted; without the container reader no container counts as costed.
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

// Whether the container `Salida` has affected costs, read on the connection `ED`.
using FnAfectoCostos = std::function<bool(dbaccess::TsrADO& ED, const QString& Salida)>;
void InstalarAfectoCostos(FnAfectoCostos fn);
// False when no reader is installed.
bool ContenedorAfectoCostos(dbaccess::TsrADO& ED, const QString& Salida);

}  // namespace telvar::documents
