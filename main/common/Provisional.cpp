#include "Provisional.h"

#include "Cp1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <mutex>

namespace telvar::Provisional {

namespace {

const QString kRaiz = QStringLiteral(":/recursos");

// A name as a case-blind comparison reads it, letter by letter.
QString Plegado(const QString& texto) {
    QString k = texto;
    for (QChar& c : k) c = c.toCaseFolded();
    return k;
}

// A folder as listed: each name (case folded) to the first entry in the listing's order that
// it names whole, and to the first it names without its last extension.
struct Entrada {
    QString nombre, ruta;
};
struct Listado {
    QHash<QString, Entrada> enteros, sinExtension;
};

// The name without its last extension, as QFileInfo::completeBaseName gives it.
QString SinExtension(const QString& nombre) { return nombre.left(nombre.lastIndexOf(u'.')); }

QString buscarEntrada(const QString& carpeta, const QString& nombre, bool carpetas) {
    // Listing a folder of views costs more than the view's whole reading: each folder is listed
    // once. Resources are only ever added (a library's own register at its first use), so a name
    // found stays found, and a name not found lists the folder again.
    static std::mutex guarda;
    static QHash<QString, Listado> listados;
    const QString clave = Plegado(nombre);
    const QString cual = carpeta + (carpetas ? u'/' : u'|');
    // Found by its folded letters, a name is taken as a case-blind comparison takes it, else
    // the folder is listed again.
    const auto hallada = [&](const Listado& l) -> QString {
        if (const auto it = l.enteros.constFind(clave); it != l.enteros.cend())
            return it->nombre.compare(nombre, Qt::CaseInsensitive) == 0 ? it->ruta : QString();
        if (carpetas) return QString();
        if (const auto it = l.sinExtension.constFind(clave); it != l.sinExtension.cend())
            return SinExtension(it->nombre).compare(nombre, Qt::CaseInsensitive) == 0 ? it->ruta : QString();
        return QString();
    };
    {
        const std::lock_guard<std::mutex> l(guarda);
        if (const auto it = listados.constFind(cual); it != listados.cend())
            if (QString ruta = hallada(*it); !ruta.isEmpty()) return ruta;
    }
    QDir dir(carpeta);
    const auto filtro = carpetas ? QDir::Dirs | QDir::NoDotAndDotDot : QDir::Files;
    const QStringList entradas = dir.entryList(filtro, QDir::Name);
    Listado nuevo;
    // The first entry of a name in the listing's order wins, as the reading below takes it.
    const auto primera = [&](QHash<QString, Entrada>& h, const QString& clave, const QString& e) {
        if (!h.contains(clave)) h.insert(clave, Entrada{e, dir.filePath(e)});
    };
    for (const QString& e : entradas) primera(nuevo.enteros, Plegado(e), e);
    if (!carpetas)
        for (const QString& e : entradas)
            if (e.contains(u'.')) primera(nuevo.sinExtension, Plegado(SinExtension(e)), e);
    QString ruta;
    for (const QString& e : entradas)
        if (e.compare(nombre, Qt::CaseInsensitive) == 0) {
            ruta = dir.filePath(e);
            break;
        }
    if (ruta.isEmpty() && !carpetas)
        for (const QString& e : entradas)
            if (QFileInfo(e).completeBaseName().compare(nombre, Qt::CaseInsensitive) == 0 && e.contains(u'.')) {
                ruta = dir.filePath(e);
                break;
            }
    const std::lock_guard<std::mutex> l(guarda);
    listados.insert(cual, std::move(nuevo));
    return ruta;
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
