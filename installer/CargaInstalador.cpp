/*
 * Finds payload entries under a configurable root, reads them and checks them against a manifest
 * kept at that root. A lookup goes from type folder to name, ignoring letter case, and the path it
 * finds is read either in place from the resource or through QFile. The root and the installer's
 * folder are process-wide settings behind one mutex. Reading does not check the bytes, so a caller
 * must pass them to the manifest check itself.
 */
#include "CargaInstalador.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QResource>

#include <openssl/evp.h>

namespace telvar {

namespace {
// Guards gRaiz and gCarpeta; the accessors return copies, so no caller reads them unlocked.
QMutex gMutex;
QString gRaiz = QStringLiteral(":/");
// Empty means not set, and the executable's folder is used.
QString gCarpeta;

// Resource paths are case sensitive, so the entries are listed and the real spelling of the match
// is returned; empty when none matches.
QString entrada(const QString& carpeta, const QString& nombre) {
    const QStringList nombres = QDir(carpeta).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const QString& n : nombres)
        if (n.compare(nombre, Qt::CaseInsensitive) == 0) return carpeta + u'/' + n;
    return QString();
}
}  // namespace

QString CargaInstalador::raiz() {
    QMutexLocker lock(&gMutex);
    return gRaiz;
}

void CargaInstalador::setRaiz(const QString& raiz) {
    QMutexLocker lock(&gMutex);
    gRaiz = raiz.endsWith(u'/') ? raiz : raiz + u'/';
}

QString CargaInstalador::carpetaInstalador() {
    {
        QMutexLocker lock(&gMutex);
        if (!gCarpeta.isEmpty()) return gCarpeta;
    }
    return QCoreApplication::applicationDirPath();
}

void CargaInstalador::setCarpetaInstalador(const QString& carpeta) {
    QMutexLocker lock(&gMutex);
    // Trailing slashes go, but a lone "/" is kept so the root folder does not turn into an empty
    // text, which would mean not set.
    gCarpeta = carpeta;
    while (gCarpeta.size() > 1 && gCarpeta.endsWith(u'/')) gCarpeta.chop(1);
}

QString CargaInstalador::buscar(const QString& tipo, const QString& nombre) {
    QString base = raiz();
    // The root's closing "/" is dropped because entrada adds its own: ":/" becomes ":", then
    // ":/BINARIOS", then ":/BINARIOS/EJECUTABLE".
    base.chop(1);
    const QString carpeta = entrada(base, tipo);
    return carpeta.isEmpty() ? QString() : entrada(carpeta, nombre);
}

bool CargaInstalador::leer(const QString& tipo, const QString& nombre, QByteArray* bytes) {
    const QString ruta = buscar(tipo, nombre);
    if (ruta.isEmpty()) return false;
    if (ruta.startsWith(u':')) {
        const QResource recurso(ruta);
        // Uncompressed bytes are handed out as a view of the resource's memory, so they are valid
        // only while the resource stays registered. Compressed ones fall through to QFile, which
        // unpacks them.
        if (recurso.isValid() && recurso.compressionAlgorithm() == QResource::NoCompression) {
            *bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(recurso.data()), recurso.size());
            return true;
        }
    }
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) return false;
    *bytes = f.readAll();
    return f.error() == QFileDevice::NoError;
}

bool CargaInstalador::coincideConManifiesto(const QString& tipo, const QString& nombre, const QByteArray& bytes) {
    QFile manifiesto(raiz() + QStringLiteral("MANIFIESTO"));
    if (!manifiesto.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
    const QString clave = tipo + u'/' + nombre;
    QByteArray esperada;
    while (!manifiesto.atEnd()) {
        const QString linea = QString::fromUtf8(manifiesto.readLine()).trimmed();
        // The first space ends the hash; the rest, trimmed, is the resource key, so the two spaces
        // of the sha256sum form do no harm. Blank lines have no space and are skipped.
        const qsizetype corte = linea.indexOf(u' ');
        if (corte > 0 && linea.mid(corte).trimmed().compare(clave, Qt::CaseInsensitive) == 0) {
            esperada = linea.left(corte).toLatin1().toLower();
            break;
        }
    }
    if (esperada.isEmpty()) return false;
    // The processor's SHA instructions where it has them: the check costs about what writing does.
    unsigned char huella[EVP_MAX_MD_SIZE];
    unsigned int largo = 0;
    if (!EVP_Digest(bytes.constData(), size_t(bytes.size()), huella, &largo, EVP_sha256(), nullptr)) return false;
    // toHex writes lower-case digits, which is why the manifest's hash was lowered. The 32 digest
    // bytes give 64 characters, so a shortened hash in the manifest never matches.
    return QByteArray(reinterpret_cast<const char*>(huella), int(largo)).toHex() == esperada;
}

}  // namespace telvar
