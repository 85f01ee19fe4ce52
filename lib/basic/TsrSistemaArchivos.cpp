#include "TsrSistemaArchivos.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <atomic>
#include <mutex>

namespace telvar {

namespace {

std::mutex g_mutex;
QString g_rutaApp;
bool g_rutaAppFijada = false;

QString barras(QString ruta)
{
    ruta.replace(u'\\', u'/');
    return ruta;
}

QString sinSeparadorFinal(QString ruta)
{
    while (ruta.size() > 1 && ruta.endsWith(u'/')) ruta.chop(1);
    return ruta;
}

// Windows-1252 bytes 0x80-0x9F; the rest of the code page is Latin-1.
constexpr char16_t kCp1252Alto[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039,
    0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString textoDeArchivo(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString texto = utf8.decode(bytes);
    if (!utf8.hasError()) {
        if (texto.startsWith(QChar(0xFEFF))) texto.remove(0, 1);
        return texto;
    }
    texto.resize(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        texto[i] = (b >= 0x80 && b < 0xA0) ? QChar(kCp1252Alto[b - 0x80]) : QChar(b);
    }
    return texto;
}

// Name of an entry of `folder` equal to `nombre` in any case, or empty.
QString buscarSinMayusculas(const QString& folder, const QString& nombre)
{
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    const auto entradas = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& e : entradas)
        if (e.compare(nombre, Qt::CaseInsensitive) == 0) return e;
    return QString();
}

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
    std::lock_guard lock(g_mutex);
    if (!g_rutaAppFijada) {
        const QString home = qEnvironmentVariable("TELVAR_HOME");
        if (!home.isEmpty())
            g_rutaApp = sinSeparadorFinal(barras(home));
        else if (QCoreApplication::instance())
            g_rutaApp = QCoreApplication::applicationDirPath();
        else
            g_rutaApp = QDir::currentPath();
        g_rutaAppFijada = true;
    }
    return g_rutaApp;
}

void TsrSistemaArchivos::setRutaApp(const QString& ruta)
{
    std::lock_guard lock(g_mutex);
    g_rutaApp = sinSeparadorFinal(barras(ruta));
    g_rutaAppFijada = true;
}

QString TsrSistemaArchivos::ResolverRuta(const QString& ruta)
{
    const QString escrita = barras(ruta);
    if (escrita.isEmpty() || QFileInfo::exists(escrita)) return escrita;

    const bool absoluta = escrita.startsWith(u'/');
    const bool barraFinal = escrita.endsWith(u'/');
    const QStringList partes = escrita.split(u'/', Qt::SkipEmptyParts);
    QString actual = absoluta ? QStringLiteral("/") : QString();
    for (qsizetype i = 0; i < partes.size(); ++i) {
        QString parte = partes[i];
        const auto unir = [&](const QString& p) {
            return actual.isEmpty() ? p : (actual.endsWith(u'/') ? actual + p : actual + u'/' + p);
        };
        if (parte != u"." && parte != u".." && !QFileInfo::exists(unir(parte))) {
            const QString encontrada = buscarSinMayusculas(actual, parte);
            if (encontrada.isEmpty()) {
                // Nothing further can match: the rest stays as written.
                actual = unir(partes.mid(i).join(u'/'));
                break;
            }
            parte = encontrada;
        }
        actual = unir(parte);
    }
    if (barraFinal && !actual.endsWith(u'/')) actual += u'/';
    return actual;
}

bool TsrSistemaArchivos::ExisteArchivo(const QString& NombreArchivo, qint64& Size, int& Atributos,
                                       const QString& Tipo)
{
    Size = 0;
    Atributos = 0;
    if (NombreArchivo.trimmed().isEmpty()) return false;
    const QFileInfo info(ResolverRuta(NombreArchivo));
    if (!info.exists()) return false;
    const QString tipo = Tipo.trimmed().toUpper();
    if (tipo == u"FILE" && !info.isFile()) return false;
    if (tipo == u"FOLDER" && !info.isDir()) return false;
    Size = info.isFile() ? info.size() : 0;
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

QString TsrSistemaArchivos::LeerTextoCompleto(const QString& Archivo)
{
    if (Archivo.trimmed().isEmpty()) return QString();
    QFile f(ResolverRuta(Archivo));
    if (!QFileInfo(f.fileName()).isFile() || !f.open(QIODevice::ReadOnly)) return QString();
    return textoDeArchivo(f.readAll());
}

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
    if (folder.isEmpty())
        folder = FolderPredeterminado();
    else if (QDir::isRelativePath(folder))
        folder = FolderPredeterminado() + u'/' + folder;
    folder = sinSeparadorFinal(ResolverRuta(folder));
    if (!CrearRuta(folder, ErrorNum, ErrorDes)) return QString();

    QString nombre = barras(StrFile.trimmed());
    while (nombre.startsWith(u'/')) nombre.remove(0, 1);
    if (nombre.isEmpty()) {
        static std::atomic<int> contador{0};
        nombre = QStringLiteral("TSR%1_%2_%3")
                     .arg(QCoreApplication::applicationPid())
                     .arg(QDateTime::currentMSecsSinceEpoch())
                     .arg(++contador);
    }
    QString ext = strExt.trimmed();
    if (!ext.isEmpty() && !ext.startsWith(u'.')) ext.prepend(u'.');

    const QString destino = ResolverRuta(folder + u'/' + nombre + ext);
    if (QFileInfo::exists(destino) && !DropFiles) {
        fijarError(ErrorNum, ErrorDes, 58, QStringLiteral("El archivo ya existe: ") + destino);
        return QString();
    }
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

bool TsrSistemaArchivos::BorrarArchivoGrupo(const QString& Patron, int& ErrorNum, QString& ErrorDes)
{
    ErrorNum = 0;
    ErrorDes.clear();
    const QString patron = barras(Patron.trimmed());
    if (patron.isEmpty()) return true;
    const qsizetype barra = patron.lastIndexOf(u'/');
    const QString folder = barra < 0 ? QStringLiteral(".") : (barra == 0 ? QStringLiteral("/") : ResolverRuta(patron.left(barra)));
    const QString nombre = patron.mid(barra + 1);
    const QDir dir(folder);
    if (nombre.isEmpty() || !dir.exists()) return true;

    bool todo = true;
    const auto archivos = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& a : archivos) {
        if (!coincide(nombre, a)) continue;
        if (!QFile::remove(dir.filePath(a))) {
            todo = false;
            fijarError(ErrorNum, ErrorDes, 75, QStringLiteral("No se pudo borrar el archivo ") + dir.filePath(a));
        }
    }
    return todo;
}

bool TsrSistemaArchivos::BorrarArchivoGrupo(const QString& Patron)
{
    int n = 0;
    QString d;
    return BorrarArchivoGrupo(Patron, n, d);
}

} // namespace telvar
