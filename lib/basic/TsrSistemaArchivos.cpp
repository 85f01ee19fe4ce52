/*
 * Checks, creates, reads, writes, copies and deletes files whose paths may carry backslashes or
 * differ in letter case from what is on disk. Methods that touch the disk pass the path through
 * ResolverRuta first, so that they act on the existing entry rather than on a second one with
 * another spelling. BytesToFile builds on CrearRuta and FolderPredeterminado, which in turn hangs
 * from RutaApp. Failures come back as a false or empty result, in some overloads with an error
 * number and text; LeerTextoCompleto can throw instead when asked to.
 */
#include "TsrSistemaArchivos.h"

#include "Cp1252.h"
#include "FileSystem.h"
#include "ProgramFolder.h"
#include "VbError.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <atomic>

namespace telvar {

namespace {

QString barras(QString ruta)
{
    ruta.replace(u'\\', u'/');
    return ruta;
}

// Stops at one character so that the root "/" survives.
QString sinSeparadorFinal(QString ruta)
{
    while (ruta.size() > 1 && ruta.endsWith(u'/')) ruta.chop(1);
    return ruta;
}

// The pattern must cover the whole name, and everything except the two wildcards is escaped, so a
// dot matches only a dot. "informe.*" fails against "informe" at first, then matches once its last
// two characters are dropped; "*.*" takes "LEEME" the same way.
bool coincide(const QString& patron, const QString& nombre)
{
    QString expresion;
    for (const QChar c : patron) {
        if (c == u'*')
            expresion += QStringLiteral(".*");
        else if (c == u'?')
            expresion += u'.';
        else
            expresion += QRegularExpression::escape(QString(c));
    }
    const QRegularExpression re(QRegularExpression::anchoredPattern(expresion),
                                QRegularExpression::CaseInsensitiveOption);
    if (re.match(nombre).hasMatch()) return true;
    // As on the older system, "name.*" also takes "name" without extension.
    return patron.endsWith(QStringLiteral(".*")) && coincide(patron.chopped(2), nombre) && !nombre.contains(u'.');
}

void fijarError(int& ErrorNum, QString& ErrorDes, int numero, const QString& texto)
{
    ErrorNum = numero;
    ErrorDes = texto;
}

} // namespace

QString TsrSistemaArchivos::RutaApp()
{
    return ProgramFolder::path();
}

void TsrSistemaArchivos::setRutaApp(const QString& ruta)
{
    // The final separator is removed because FolderPredeterminado appends "/tmp" directly.
    ProgramFolder::setPath(sinSeparadorFinal(barras(ruta)));
}

QString TsrSistemaArchivos::ResolverRuta(const QString& ruta)
{
    return FileSystem::resolveCase(ruta);
}

bool TsrSistemaArchivos::ExisteArchivo(const QString& NombreArchivo, qint64& Size, int& Atributos,
                                       const QString& Tipo)
{
    // Cleared before any test, so each return of false leaves both at 0, also when the path exists
    // but is of the wrong kind.
    Size = 0;
    Atributos = 0;
    if (NombreArchivo.trimmed().isEmpty()) return false;
    const QFileInfo info(ResolverRuta(NombreArchivo));
    if (!info.exists()) return false;
    // A Tipo other than these two accepts files and folders alike.
    const QString tipo = Tipo.trimmed().toUpper();
    if (tipo == u"FILE" && !info.isFile()) return false;
    if (tipo == u"FOLDER" && !info.isDir()) return false;
    Size = info.isFile() ? info.size() : 0;
    // The bits add up: a read-only file gives 32 + 1 = 33, a writable folder named ".datos" 16 + 2
    // = 18.
    Atributos = info.isDir() ? Directorio : Archivo;
    if (!info.isWritable()) Atributos |= SoloLectura;
    if (info.fileName().startsWith(u'.')) Atributos |= Oculto;
    return true;
}

bool TsrSistemaArchivos::ExisteArchivo(const QString& NombreArchivo, const QString& Tipo)
{
    qint64 size = 0;
    int atributos = 0;
    return ExisteArchivo(NombreArchivo, size, atributos, Tipo);
}

bool TsrSistemaArchivos::ExisteRuta(const QString& Ruta, int Tipo)
{
    if (Ruta.trimmed().isEmpty()) return false;
    const QFileInfo info(ResolverRuta(Ruta));
    if (Tipo == Directorio) return info.isDir();
    return info.exists();
}

bool TsrSistemaArchivos::CrearFolder(const QString& Folder)
{
    if (Folder.trimmed().isEmpty()) return false;
    const QString ruta = sinSeparadorFinal(ResolverRuta(Folder));
    if (QFileInfo(ruta).isDir()) return true;
    // The result of mkdir is not used. Looking at the disk afterwards also answers true when
    // another process created the folder in the meantime.
    QDir().mkdir(ruta);
    return QFileInfo(ruta).isDir();
}

bool TsrSistemaArchivos::CrearRuta(const QString& Ruta, int& ErrorNum, QString& ErrorDes)
{
    ErrorNum = 0;
    ErrorDes.clear();
    if (Ruta.trimmed().isEmpty()) {
        fijarError(ErrorNum, ErrorDes, 76, QStringLiteral("No se encontró la ruta de acceso"));
        return false;
    }
    const QString ruta = sinSeparadorFinal(ResolverRuta(Ruta));
    if (QFileInfo(ruta).isDir()) return true;
    // The path is checked again after mkpath, so success means that a folder really stands there.
    if (QDir().mkpath(ruta) && QFileInfo(ruta).isDir()) return true;
    fijarError(ErrorNum, ErrorDes, 75, QStringLiteral("No se pudo crear la ruta ") + ruta);
    return false;
}

bool TsrSistemaArchivos::CrearRuta(const QString& Ruta)
{
    int n = 0;
    QString d;
    return CrearRuta(Ruta, n, d);
}

QString TsrSistemaArchivos::LeerTextoCompleto(const QString& Archivo, bool ErrorSiFalta)
{
    const QString ruta = ResolverRuta(Archivo.trimmed());
    // A folder of that name counts as missing too, and so gives error 53 rather than 75.
    if (ruta.isEmpty() || !QFileInfo(ruta).isFile()) {
        if (ErrorSiFalta) throw VbError(53, QStringLiteral("No se encontró el archivo ") + Archivo);
        return QString();
    }
    bool ok = false;
    const QString texto = Cp1252::readTextFile(ruta, &ok);
    if (!ok && ErrorSiFalta) throw VbError(75, QStringLiteral("No se pudo leer el archivo ") + ruta);
    return texto;
}

// Only the last dot separates the extension: "C:\datos\informe.v2.txt" returns "C:/datos" with
// "informe.v2" and "txt". A name without a dot leaves Extension empty, and a path without a
// separator returns an empty folder. A file directly under the root returns "/", since cutting at
// position 0 would lose it.
QString TsrSistemaArchivos::UbicacionArchivo(const QString& Ruta, QString& Nombre, QString& Extension)
{
    const QString ruta = barras(Ruta.trimmed());
    const qsizetype barra = ruta.lastIndexOf(u'/');
    const QString archivo = ruta.mid(barra + 1);
    const qsizetype punto = archivo.lastIndexOf(u'.');
    Nombre = punto < 0 ? archivo : archivo.left(punto);
    Extension = punto < 0 ? QString() : archivo.mid(punto + 1);
    if (barra < 0) return QString();
    return barra == 0 ? QStringLiteral("/") : ruta.left(barra);
}

QString TsrSistemaArchivos::FolderPredeterminado()
{
    return RutaApp() + QStringLiteral("/tmp");
}

QString TsrSistemaArchivos::BytesToFile(const QByteArray& bDatos, const QString& StrFile, const QString& strExt,
                                        const QString& Folder, bool DropFiles, int& ErrorNum, QString& ErrorDes)
{
    ErrorNum = 0;
    ErrorDes.clear();

    QString folder = sinSeparadorFinal(barras(Folder.trimmed()));
    // A relative folder such as "fotos" becomes RutaApp()/tmp/fotos, so the result does not depend
    // on the working directory.
    if (folder.isEmpty())
        folder = FolderPredeterminado();
    else if (QDir::isRelativePath(folder))
        folder = FolderPredeterminado() + u'/' + folder;
    folder = sinSeparadorFinal(ResolverRuta(folder));
    // CrearRuta fills the error arguments itself, so they pass straight on to the caller.
    if (!CrearRuta(folder, ErrorNum, ErrorDes)) return QString();

    QString nombre = barras(StrFile.trimmed());
    while (nombre.startsWith(u'/')) nombre.remove(0, 1);
    if (nombre.isEmpty()) {
        static std::atomic<int> contador{0};
        // The process id separates programs running at once, the time separates runs, and the
        // atomic counter separates calls within the same millisecond, also from several threads.
        nombre = QStringLiteral("TSR%1_%2_%3")
                     .arg(QCoreApplication::applicationPid())
                     .arg(QDateTime::currentMSecsSinceEpoch())
                     .arg(++contador);
    }
    QString ext = strExt.trimmed();
    if (!ext.isEmpty() && !ext.startsWith(u'.')) ext.prepend(u'.');

    // Resolved again with the file name, so that writing "foto.jpg" replaces an existing
    // "Foto.JPG" instead of adding a second file beside it.
    const QString destino = ResolverRuta(folder + u'/' + nombre + ext);
    if (QFileInfo::exists(destino) && !DropFiles) {
        fijarError(ErrorNum, ErrorDes, 58, QStringLiteral("El archivo ya existe: ") + destino);
        return QString();
    }
    // QSaveFile writes to a temporary file and puts it in place only at commit, so a failed or
    // short write leaves an older file as it was. Empty bDatos passes the size test and produces
    // an empty file.
    QSaveFile f(destino);
    if (!f.open(QIODevice::WriteOnly) || f.write(bDatos) != bDatos.size() || !f.commit()) {
        fijarError(ErrorNum, ErrorDes, 75, QStringLiteral("No se pudo escribir el archivo ") + destino);
        return QString();
    }
    return destino;
}

QString TsrSistemaArchivos::BytesToFile(const QByteArray& bDatos, const QString& StrFile, const QString& strExt,
                                        const QString& Folder, bool DropFiles)
{
    int n = 0;
    QString d;
    return BytesToFile(bDatos, StrFile, strExt, Folder, DropFiles, n, d);
}

// Wildcards work only after the last separator; the part before it is taken as a literal folder.
// An empty pattern, a missing folder or no match at all counts as success, since nothing is left
// to delete.
bool TsrSistemaArchivos::BorrarArchivoGrupo(const QString& Patron, int& ErrorNum, QString& ErrorDes)
{
    ErrorNum = 0;
    ErrorDes.clear();
    const QString patron = barras(Patron.trimmed());
    if (patron.isEmpty()) return true;
    const qsizetype barra = patron.lastIndexOf(u'/');
    // A pattern without a separator applies to the current working directory, not to RutaApp.
    const QString folder = barra < 0 ? QStringLiteral(".") : (barra == 0 ? QStringLiteral("/") : ResolverRuta(patron.left(barra)));
    const QString nombre = patron.mid(barra + 1);
    const QDir dir(folder);
    if (nombre.isEmpty() || !dir.exists()) return true;

    bool todo = true;
    // Only files are listed, so a folder whose name matches is left alone.
    const auto archivos = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& a : archivos) {
        if (!coincide(nombre, a)) continue;
        if (!QFile::remove(dir.filePath(a))) {
            // One failure does not stop the loop. The remaining matches are still tried, and the
            // error arguments describe the last file that could not be deleted.
            todo = false;
            fijarError(ErrorNum, ErrorDes, 75, QStringLiteral("No se pudo borrar el archivo ") + dir.filePath(a));
        }
    }
    return todo;
}

bool TsrSistemaArchivos::CopiarArchivo(const QString& Origen, const QString& Destino, int Accion)
{
    const QString origen = ResolverRuta(Origen.trimmed());
    if (origen.isEmpty() || !QFileInfo(origen).isFile()) return false;
    QString destino = ResolverRuta(Destino.trimmed());
    if (destino.isEmpty()) return false;
    if (destino.endsWith(u'/') || QFileInfo(destino).isDir())
        destino = sinSeparadorFinal(destino) + u'/' + QFileInfo(origen).fileName();
    // Copying a file onto itself counts as done whatever Accion says, and must be caught before
    // the existing target is treated as an older file to replace.
    if (QFileInfo(destino).absoluteFilePath() == QFileInfo(origen).absoluteFilePath()) return true;
    if (QFileInfo::exists(destino)) {
        // A folder standing where the file should go is refused even with Accion 1.
        if (Accion != 1 || !QFileInfo(destino).isFile()) return false;
        // Copy beside it first, so a failed copy leaves the old file in place.
        const QString temporal = destino + QStringLiteral(".tsrcopia");
        // QFile::copy does not overwrite, so a temporary file left by an interrupted copy would
        // make this one fail.
        QFile::remove(temporal);
        if (!QFile::copy(origen, temporal)) return false;
        // QFile::rename does not overwrite either, so the old file has to go before the new one
        // takes its name. If it cannot be removed, the temporary copy is dropped and the old file
        // stays.
        if (!QFile::remove(destino)) {
            QFile::remove(temporal);
            return false;
        }
        return QFile::rename(temporal, destino);
    }
    return QFile::copy(origen, destino);
}

bool TsrSistemaArchivos::BorrarArchivoGrupo(const QString& Patron)
{
    int n = 0;
    QString d;
    return BorrarArchivoGrupo(Patron, n, d);
}

} // namespace telvar
