#pragma once
#include <QByteArray>
#include <QString>

namespace telvar {

// File and folder services of the basic library. Paths may come with "\" (stored paths of the
// older system); they are turned to "/", and a path that does not exist as written is matched
// against existing names without regard to letter case, as the older system's file system did.
class TsrSistemaArchivos {
public:
    // Windows attribute bits that ExisteArchivo reports and ExisteRuta takes.
    enum Atributo { SoloLectura = 1, Oculto = 2, Directorio = 16, Archivo = 32 };

    // The program folder without a final separator, shared by every library of the process.
    static QString RutaApp();
    static void setRutaApp(const QString& ruta);

    // "\" -> "/", then each component that is missing as written is taken from an existing
    // entry of the same name in another letter case.
    static QString ResolverRuta(const QString& ruta);

    // Tipo "FILE": a file exists at NombreArchivo; "FOLDER": a folder does. Size and Atributos
    // receive its size in bytes and its attribute bits (0 when nothing was found).
    static bool ExisteArchivo(const QString& NombreArchivo, qint64& Size, int& Atributos,
                              const QString& Tipo = QStringLiteral("FILE"));
    static bool ExisteArchivo(const QString& NombreArchivo, const QString& Tipo = QStringLiteral("FILE"));

    // Tipo 16 (Directorio): a folder exists; 32 (Archivo): a file or a folder exists.
    static bool ExisteRuta(const QString& Ruta, int Tipo = Directorio);

    // Creates one folder (its parent must exist); true when the folder exists afterwards.
    static bool CrearFolder(const QString& Folder);
    // Creates every missing folder of Ruta; true when the whole path exists afterwards.
    static bool CrearRuta(const QString& Ruta, int& ErrorNum, QString& ErrorDes);
    static bool CrearRuta(const QString& Ruta);

    // The whole file as text, line ends kept: UTF-8 when the bytes are valid UTF-8, else
    // Windows-1252. Empty when the file cannot be read, or with ErrorSiFalta error 53 when it
    // is missing and 75 when it cannot be read.
    static QString LeerTextoCompleto(const QString& Archivo, bool ErrorSiFalta = false);

    // The folder of Ruta without a final separator; Nombre gets the file name without its
    // extension, Extension the extension without its dot.
    static QString UbicacionArchivo(const QString& Ruta, QString& Nombre, QString& Extension);

    // Writes bDatos to Folder/StrFile + strExt and returns the path written, or empty (with
    // ErrorNum and ErrorDes set) when nothing was written. An empty Folder means the library's
    // own folder (RutaApp()/tmp), a relative one lies under it; missing folders are created.
    // An empty StrFile gets a fresh name. DropFiles false refuses to replace an existing file.
    static QString BytesToFile(const QByteArray& bDatos, const QString& StrFile, const QString& strExt,
                               const QString& Folder, bool DropFiles, int& ErrorNum, QString& ErrorDes);
    static QString BytesToFile(const QByteArray& bDatos, const QString& StrFile, const QString& strExt,
                               const QString& Folder = QString(), bool DropFiles = true);

    // Deletes every file matching Patron ("folder\*.*", "folder\name.*", one full name); the
    // wildcards "*" and "?" apply to the file name, in any case. True when no matching file
    // is left.
    static bool BorrarArchivoGrupo(const QString& Patron, int& ErrorNum, QString& ErrorDes);
    static bool BorrarArchivoGrupo(const QString& Patron);

    // Copies one file to Destino (a file path, or a folder ending in a separator or existing,
    // which keeps the source's name). Accion 1 replaces a file already there; any other
    // value leaves it and fails. True when the copy is in place.
    static bool CopiarArchivo(const QString& Origen, const QString& Destino, int Accion = 1);

    // The folder BytesToFile uses when given none.
    static QString FolderPredeterminado();
};

} // namespace telvar
