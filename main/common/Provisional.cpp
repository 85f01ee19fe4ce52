#include "Provisional.h"

#include "Cp1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

}  // namespace

QString RutaRecurso(const QString& nombre, const QString& tipo) {
    if (nombre.isEmpty() || tipo.isEmpty()) return QString();
    const QString carpeta = buscarEntrada(kRaiz, tipo, true);
    if (carpeta.isEmpty()) return QString();
    return buscarEntrada(carpeta, nombre, false);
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
