#pragma once
#include <QString>
#include <QStringList>

namespace telvar {

// Zip archives of the basic library (backups of a folder into one file).
class TsrZip {
public:
    // Every file of Folder (not its sub-folders) into the archive Folder + ".zip", replacing an
    // older archive of that name. True when all of them are in it.
    static bool Comprimir(const QString& Folder);
    // The given files, stored under their bare names, into the archive ArchivoZip.
    static bool Comprimir(const QStringList& Archivos, const QString& ArchivoZip);
    // The archive's files into Carpeta (which must exist), each under its bare name: an entry
    // whose name is a path, or would land outside the folder, is refused and nothing is kept.
    static bool Descomprimir(const QString& ArchivoZip, const QString& Carpeta);

    // Number and text of the last failure of this thread (0 and empty after a success).
    static int UltimoError();
    static QString UltimoErrorDes();
};

} // namespace telvar
