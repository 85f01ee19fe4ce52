/*
 * Writes payload resources and copied files to disk through one helper, escribirEntero, so
 * extraction and copying share the same replace-by-rename step. Extraction first settles the
 * folder, then asks CargaInstalador for the bytes, checks them against the manifest and only then
 * writes. The folder helpers edit the caller's text: ExisteDirectorio adds the closing "/" that
 * later concatenations rely on. Failures travel back as a number and a text, except in the
 * confirmed copy, which speaks to the user in message boxes.
 */
#include "ArchivosCarpetas.h"

#include "Ask.h"
#include "CargaInstalador.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace telvar::ArchivosCarpetas {

namespace {

// Written beside the target under a temporary name and renamed over it: the target is never seen
// half written, and on any failure the former one stays.
bool escribirEntero(const QString& destino, const QByteArray& bytes, QFileDevice::Permissions permisos, QString& error) {
    // The temporary file sits in the target's own folder because rename cannot cross file systems.
    // It deletes itself on the early returns, so a failed write leaves no stray file behind.
    QTemporaryFile f(destino + QStringLiteral(".XXXXXX"));
    // The flush brings out a write error, such as a full disk, before the rename. Permissions are
    // set here too, so the target appears with its final mode.
    if (!f.open() || f.write(bytes) != bytes.size() || !f.flush() || !f.setPermissions(permisos)) {
        error = f.errorString();
        return false;
    }
    f.close();
    // The C rename replaces an existing target in one step, while QFile::rename refuses when the
    // target exists.
    if (::rename(QFile::encodeName(f.fileName()).constData(), QFile::encodeName(destino).constData()) != 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // The temporary name is gone after the rename, so there is nothing left to remove on
    // destruction.
    f.setAutoRemove(false);
    return true;
}

// Mode 0755: others may read and run the file, only the owner may write it.
constexpr QFileDevice::Permissions kEjecutable = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                 QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                 QFileDevice::ExeOther;
// Mode 0644, for payload files that are not run or loaded.
constexpr QFileDevice::Permissions kTexto =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;

}  // namespace

QString ExtraerRecurso(const QString& nombre, const QString& tipo, int& errNumero, QString& errTexto,
                       const QString& base, const QString& extension, QString& carpeta) {
    // carpeta is in and out: an empty text is filled in here and a missing closing "/" is added by
    // ExisteDirectorio, so the caller sees the folder that was tried first.
    const QString instalador = CargaInstalador::carpetaInstalador();
    if (carpeta.isEmpty()) carpeta = instalador + QStringLiteral("/TEMP/");
    QString destino;
    int n = 0;
    QString t;
    if (ExisteDirectorio(carpeta)) {
        destino = carpeta + base + extension;
    } else if (CrearDirectorios(carpeta, n, t)) {
        // n and t are scratch values: finding nothing to delete is normal here and must not reach
        // the caller's errNumero and errTexto.
        BorrarArchivos(carpeta + base + QStringLiteral(".*"), n, t);
        destino = carpeta + base + extension;
    } else {
        BorrarArchivos(instalador + u'/' + base + QStringLiteral(".*"), n, t);
        destino = instalador + u'/' + base + extension;
    }

    QByteArray bytes;
    if (!CargaInstalador::leer(tipo, nombre, &bytes)) {
        errNumero = ErrArchivoNoEncontrado;
        errTexto = QStringLiteral("No se encontró el recurso ") + tipo + u'/' + nombre;
        return QString();
    }
    // The check runs on the same bytes that are written below, so the file on disk is what was
    // compared with the manifest.
    if (!CargaInstalador::coincideConManifiesto(tipo, nombre, bytes)) {
        errNumero = ErrRecursoDanado;
        errTexto = QStringLiteral("El recurso ") + tipo + u'/' + nombre + QStringLiteral(" está dañado");
        return QString();
    }
    QString error;
    // The resource type alone decides the mode: "BINARIOS" in any letter case gets 0755, another
    // type such as "TXT" gets 0644.
    const bool binario = tipo.compare(QStringLiteral("BINARIOS"), Qt::CaseInsensitive) == 0;
    if (!escribirEntero(destino, bytes, binario ? kEjecutable : kTexto, error)) {
        errNumero = ErrAccesoRuta;
        errTexto = error;
        return QString();
    }
    return destino;
}

void CopiarConConfirmacion(const QString& origen, const QString& destino, quint8& resultado) {
    if (!ExisteEnDisco(origen, QStringLiteral("FILE"))) {
        Ask::msgBox(QStringLiteral("El archivo: ") + origen + QStringLiteral(" no existe"), vbOKOnly);
        return;
    }
    // Kept apart from resultado until the copy has succeeded, so a failure leaves the caller's
    // value as it was.
    quint8 codigo = 1;
    if (ExisteEnDisco(destino, QStringLiteral("FILE"))) {
        const int respuesta = Ask::msgBox(QStringLiteral("El archivo ") + destino +
                                              QStringLiteral(" ya existe\n¿Desea sobreescribirlo?"),
                                          vbYesNo, QStringLiteral("¿Reemplazar archivo existente?"));
        if (respuesta != vbYes) {
            resultado = 0;
            return;
        }
        codigo = 2;
    }
    QFile f(origen);
    QString error;
    const bool leido = f.open(QIODevice::ReadOnly);
    const QByteArray bytes = leido ? f.readAll() : QByteArray();
    // readAll gives back what it could read even after an error, so the error state is tested too;
    // otherwise a partial source would be copied as if whole.
    if (!leido || f.error() != QFileDevice::NoError) {
        error = f.errorString();
    } else if (escribirEntero(destino, bytes, f.permissions(), error)) {
        resultado = codigo;
        return;
    }
    Ask::msgBox(QStringLiteral("Ocurrio el error ") + QString::number(ErrAccesoRuta) + QStringLiteral(": ") + error,
                vbInformation, QStringLiteral("Error en disco"));
}

bool BorrarArchivos(const QString& patron, int& errNumero, QString& errTexto) {
    const QString p = patron.trimmed();
    // An empty pattern gives false without filling the error values.
    if (p.isEmpty()) return false;
    const QFileInfo info(p);
    // Only the name part may hold wildcards; the folder part is taken literally. The filter leaves
    // folders out, so a matching folder is not touched.
    const QFileInfoList archivos = info.dir().entryInfoList({info.fileName()}, QDir::Files | QDir::Hidden | QDir::System);
    if (archivos.isEmpty()) {
        errNumero = ErrArchivoNoEncontrado;
        errTexto = QStringLiteral("No se encontró el archivo ") + p;
        return false;
    }
    // Stops at the first file that cannot be deleted; those removed before it stay removed.
    for (const QFileInfo& a : archivos) {
        QFile f(a.absoluteFilePath());
        if (!f.remove()) {
            errNumero = ErrAccesoRuta;
            errTexto = f.errorString();
            return false;
        }
    }
    return true;
}

bool ExisteDirectorio(QString& carpeta) {
    if (!carpeta.endsWith(u'/')) carpeta += u'/';
    return QFileInfo(carpeta).isDir();
}

// Grows the path one piece at a time: "/a/b" is tried as "/a/" and then "/a/b/". A path without a
// leading "/" is built from the working directory. Folders made before a failure are left in
// place.
bool CrearDirectorios(const QString& ruta, int& errNumero, QString& errTexto) {
    if (ruta.isEmpty()) return false;
    QString creciente = ruta.startsWith(u'/') ? QStringLiteral("/") : QString();
    for (const QString& pieza : ruta.split(u'/', Qt::SkipEmptyParts)) {
        creciente += pieza + u'/';
        QString carpeta = creciente;
        if (!ExisteDirectorio(carpeta) && !QDir().mkdir(carpeta)) {
            errNumero = ErrAccesoRuta;
            errTexto = QStringLiteral("No se pudo crear la carpeta ") + carpeta;
            return false;
        }
    }
    return true;
}

// A type other than the two known ones answers false, as does a path of the wrong kind, such as a
// folder asked for as "FILE".
bool ExisteEnDisco(const QString& ruta, const QString& tipo) {
    const QFileInfo info(ruta);
    const QString t = tipo.toUpper();
    if (t == QStringLiteral("FILE")) return info.isFile();
    if (t == QStringLiteral("FOLDER")) return info.isDir();
    return false;
}

}  // namespace telvar::ArchivosCarpetas
