#pragma once
#include "Recordset.h"

#include <QString>

namespace telvar {

// Recordset helpers of the basic library.
class TsrAdoBL {
public:
    // True when the recordset has a column of that name (any case); false, without error,
    // otherwise, also for a closed or missing recordset.
    static bool ExisteCampoRS(ado::Recordset* rs, const QString& campo);
    static bool ExisteCampoRS(const ado::RecordsetPtr& rs, const QString& campo) { return ExisteCampoRS(rs.get(), campo); }

    // An independent open copy with the same fields: only the rows that pass the source's
    // filter when SoloDatosFiltrados, all rows otherwise. LockType -1 keeps the source's.
    // Changes to the copy never reach the source, whose current row stays where it was.
    static ado::RecordsetPtr Clone(ado::Recordset& rs, bool SoloDatosFiltrados = false, int LockType = -1);
    static ado::RecordsetPtr Clone(const ado::RecordsetPtr& rs, bool SoloDatosFiltrados = false, int LockType = -1);

    // The whole value of a column of the current row as text ("" for Null); bytes are read
    // as UTF-8 when valid, else as Windows-1252.
    static QString CargarTexto(ado::Recordset& rs, const QString& campo);
    static QString CargarTexto(const ado::RecordsetPtr& rs, const QString& campo) { return CargarTexto(*rs, campo); }
    static QString CargarTexto(const ado::Field& campo);

    // Writes a column of the current row into Folder + Archivo (text as UTF-8, bytes as they
    // are) and returns the path, or "" when the value is Null or empty or nothing could be
    // written. An empty Folder is the library's own folder, an empty Archivo a fresh name;
    // missing folders are created and an older file is replaced.
    static QString BlobToFile(ado::Recordset& rs, const QString& campo, const QString& Folder = QString(),
                              const QString& Archivo = QString());
    static QString BlobToFile(const ado::RecordsetPtr& rs, const QString& campo, const QString& Folder = QString(),
                              const QString& Archivo = QString())
    {
        return BlobToFile(*rs, campo, Folder, Archivo);
    }
};

} // namespace telvar
