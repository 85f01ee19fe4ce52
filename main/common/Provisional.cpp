#include "Provisional.h"

#include "Cp1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

namespace telvar::Provisional {

namespace {

const QString kRaiz = QStringLiteral(":/recursos");

QString buscarEntrada(const QString& carpeta, const QString& nombre, bool carpetas) {
    QDir dir(carpeta);
    const auto filtro = carpetas ? QDir::Dirs | QDir::NoDotAndDotDot : QDir::Files;
    const QStringList entradas = dir.entryList(filtro, QDir::Name);
    for (const QString& e : entradas)
        if (e.compare(nombre, Qt::CaseInsensitive) == 0) return dir.filePath(e);
    if (!carpetas)
        for (const QString& e : entradas)
            if (QFileInfo(e).completeBaseName().compare(nombre, Qt::CaseInsensitive) == 0 && e.contains(u'.'))
                return dir.filePath(e);
    return QString();
}

// A folder's entries by name and by name without the last extension, folded to one letter
// case, the first in name order where two fold alike (as the search above takes them).
struct Indice {
    QHash<QString, QString> nombres, bases;
};

Indice indexar(const QString& carpeta) {
    Indice x;
    QDir dir(carpeta);
    const auto poner = [&](QHash<QString, QString>& h, const QString& clave, const QString& e) {
        if (!h.contains(clave)) h.insert(clave, dir.filePath(e));
    };
    for (const QString& e : dir.entryList(QDir::Files, QDir::Name)) {
        poner(x.nombres, e.toCaseFolded(), e);
        if (e.contains(u'.')) poner(x.bases, QFileInfo(e).completeBaseName().toCaseFolded(), e);
    }
    return x;
}

QString enIndice(const Indice& x, const QString& nombre) {
    const QString n = nombre.toCaseFolded();
    if (const auto i = x.nombres.constFind(n); i != x.nombres.cend()) return *i;
    return x.bases.value(n);
}

// Listing a resource folder at every search cost a window's first lookup more than the rest of
// it: each type's folder is listed once for the process (the embedded files never change). A
// name not found lists it again, as a resource file registered later may hold it.
QString rutaIndexada(const QString& nombre, const QString& tipo) {
    static QMutex cerrojo;
    static QHash<QString, Indice> carpetas;
    QMutexLocker l(&cerrojo);
    const QString clave = tipo.toCaseFolded();
    auto i = carpetas.find(clave);
    if (i != carpetas.end()) {
        const QString ruta = enIndice(*i, nombre);
        if (!ruta.isEmpty()) return ruta;
    }
    const QString carpeta = buscarEntrada(kRaiz, tipo, true);
    if (carpeta.isEmpty()) return QString();
    i = carpetas.insert(clave, indexar(carpeta));
    return enIndice(*i, nombre);
}

}  // namespace

QString RutaRecurso(const QString& nombre, const QString& tipo) {
    if (nombre.isEmpty() || tipo.isEmpty()) return QString();
    return rutaIndexada(nombre, tipo);
}

bool LeerRecursoBytes(QByteArray& datos, const QString& nombre, const QString& tipo) {
    const QString ruta = RutaRecurso(nombre, tipo);
    if (ruta.isEmpty()) return false;
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) return false;
    datos = f.readAll();
    return true;
}

QString LeerRecursoTexto(const QString& nombre, const QString& tipo, int) {
    QByteArray datos;
    if (!LeerRecursoBytes(datos, nombre, tipo)) return QString();
    // Our own resource texts are UTF-8; older ones Windows-1252.
    return Cp1252::decodeText(datos);
}

QStringList TiposRecurso() { return QDir(kRaiz).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name); }

QStringList NombresRecurso(const QString& tipo) {
    const QString carpeta = buscarEntrada(kRaiz, tipo, true);
    return carpeta.isEmpty() ? QStringList() : QDir(carpeta).entryList(QDir::Files, QDir::Name);
}

} // namespace telvar::Provisional
