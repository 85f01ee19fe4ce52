// Saving a recordset to a file and opening one from a file.
#include "AdoError.h"
#include "Recordset.h"

namespace telvar::ado {

void Recordset::Save(const QString& path, int format) {
    (void)path;
    (void)format;
    raise(adErrFeatureNotAvailable, QStringLiteral("guardar en archivo"));
}

void Recordset::openFromFile(const QString& path) {
    (void)path;
    raise(adErrFeatureNotAvailable, QStringLiteral("abrir archivo"));
}

}  // namespace telvar::ado
