/*
 * Packs files into ZIP archives and unpacks them again through libzip. The folder form of
 * Comprimir only lists the files and passes them to the list form, which registers each one and
 * lets zip_close do the real writing. Descomprimir first adds up the sizes the entries declare and
 * compares them with the free disk space, then extracts entry by entry and removes what it wrote
 * if a step fails. Failures go through fallar into per-thread state, so UltimoError and
 * UltimoErrorDes must be read on the same thread before the next call.
 */
#include "TsrZip.h"

#include "TsrSistemaArchivos.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <algorithm>
#include <vector>
#include <zip.h>

namespace telvar {

namespace {

// Kept per thread, so an operation running on another thread cannot overwrite the result a caller
// is about to read.
thread_local int t_error = 0;
thread_local QString t_errorDes;

// Returns false in every case, so a caller can record the failure and leave with a single return
// statement. The number is the same for all failures; only the text tells them apart.
bool fallar(const QString& texto)
{
    t_error = 75;
    t_errorDes = texto;
    return false;
}

} // namespace

int TsrZip::UltimoError() { return t_error; }
QString TsrZip::UltimoErrorDes() { return t_errorDes; }

bool TsrZip::Comprimir(const QString& Folder)
{
    // A final slash would put the archive inside the folder: "/x/copia1/" would give
    // "/x/copia1/.zip" instead of "/x/copia1.zip". The size test keeps a lone "/" from becoming
    // empty.
    QString folder = TsrSistemaArchivos::ResolverRuta(Folder.trimmed());
    while (folder.size() > 1 && folder.endsWith(u'/')) folder.chop(1);
    const QDir dir(folder);
    // The empty test is needed because QDir takes an empty path as the current directory, which
    // does exist.
    if (folder.isEmpty() || !dir.exists()) return fallar(QStringLiteral("No existe la carpeta ") + folder);

    QStringList archivos;
    // Hidden and system files have to be asked for, otherwise QDir leaves them out of the list
    // without a word.
    const auto nombres = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& n : nombres) archivos.append(dir.filePath(n));
    return Comprimir(archivos, folder + QStringLiteral(".zip"));
}

bool TsrZip::Comprimir(const QStringList& Archivos, const QString& ArchivoZip)
{
    t_error = 0;
    t_errorDes.clear();
    const QString destino = TsrSistemaArchivos::ResolverRuta(ArchivoZip.trimmed());
    if (destino.isEmpty()) return fallar(QStringLiteral("Falta el nombre del archivo ZIP"));

    int codigo = 0;
    const QByteArray destinoLocal = QFile::encodeName(destino);
    // ZIP_TRUNCATE ignores the contents of an existing file, but the disk is touched only in
    // zip_close. Until then zip_discard leaves an older archive as it was.
    zip_t* zip = zip_open(destinoLocal.constData(), ZIP_CREATE | ZIP_TRUNCATE, &codigo);
    if (!zip) {
        // There is no archive handle to ask for a message here, so the text is built from the bare
        // code.
        zip_error_t e;
        zip_error_init_with_code(&e, codigo);
        const QString texto = QString::fromLocal8Bit(zip_error_strerror(&e));
        zip_error_fini(&e);
        return fallar(QStringLiteral("No se pudo crear ") + destino + QStringLiteral(": ") + texto);
    }

    for (const QString& archivo : Archivos) {
        const QString ruta = TsrSistemaArchivos::ResolverRuta(archivo);
        const QFileInfo info(ruta);
        if (!info.isFile()) {
            zip_discard(zip);
            return fallar(QStringLiteral("No existe el archivo ") + ruta);
        }
        // Offset 0 and length -1 mean the whole file. The data is read later, during zip_close, so
        // the files must stay in place until then.
        zip_source_t* fuente = zip_source_file(zip, QFile::encodeName(ruta).constData(), 0, -1);
        const QByteArray nombre = info.fileName().toUtf8();
        // With ZIP_FL_OVERWRITE a repeated bare name replaces the earlier entry: of a/x.txt and
        // b/x.txt only the second stays.
        if (!fuente || zip_file_add(zip, nombre.constData(), fuente, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            const QString texto = QString::fromLocal8Bit(zip_strerror(zip));
            // The archive takes over the source only when zip_file_add succeeds. After a failure
            // it still belongs to this method and must be freed here.
            if (fuente) zip_source_free(fuente);
            zip_discard(zip);
            return fallar(QStringLiteral("No se pudo agregar ") + ruta + QStringLiteral(": ") + texto);
        }
    }

    // A failed zip_close leaves the handle open, so its message can still be read and the handle
    // must then be discarded.
    if (zip_close(zip) < 0) {
        const QString texto = QString::fromLocal8Bit(zip_strerror(zip));
        zip_discard(zip);
        return fallar(QStringLiteral("No se pudo escribir ") + destino + QStringLiteral(": ") + texto);
    }
    // libzip writes nothing for an archive without entries; an empty folder still gives a file.
    if (Archivos.isEmpty() && !QFileInfo::exists(destino)) {
        // The bytes not listed are zero, which makes this a ZIP end record that counts no entries.
        static const char vacio[22] = {'P', 'K', 5, 6};
        QFile f(destino);
        if (!f.open(QIODevice::WriteOnly) || f.write(vacio, sizeof vacio) != sizeof vacio)
            return fallar(QStringLiteral("No se pudo escribir ") + destino);
    }
    return true;
}

bool TsrZip::Descomprimir(const QString& ArchivoZip, const QString& Carpeta)
{
    t_error = 0;
    t_errorDes.clear();
    const QString origen = TsrSistemaArchivos::ResolverRuta(ArchivoZip.trimmed());
    const QDir dir(TsrSistemaArchivos::ResolverRuta(Carpeta.trimmed()));
    if (!dir.exists()) return fallar(QStringLiteral("No existe la carpeta ") + Carpeta);
    int codigo = 0;
    zip_t* zip = zip_open(QFile::encodeName(origen).constData(), ZIP_RDONLY, &codigo);
    if (!zip) return fallar(QStringLiteral("No se pudo abrir ") + origen);
    QStringList escritos;
    // Common exit for failures once the archive is open: closes it, deletes the files extracted so
    // far and returns false through fallar.
    auto abandonar = [&](const QString& texto) {
        zip_close(zip);
        for (const QString& e : escritos) QFile::remove(e);
        return fallar(texto);
    };
    const zip_int64_t n = zip_get_num_entries(zip, 0);
    // What the entries say they unpack to must fit the folder's disk; an entry that writes more
    // than it said is cut there and refused.
    std::vector<zip_uint64_t> declarados(std::size_t(std::max<zip_int64_t>(n, 0)), 0);
    zip_uint64_t total = 0;
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(zip, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            return abandonar(QStringLiteral("El archivo ") + origen + QStringLiteral(" no declara el tamaño de sus entradas"));
        declarados[std::size_t(i)] = st.size;
        // The sum stops at the largest value instead of wrapping round to a small one that would
        // pass the disk test. With 10 left before the limit, a size of 20 sets the total to the
        // maximum.
        total = st.size > ~zip_uint64_t(0) - total ? ~zip_uint64_t(0) : total + st.size;
    }
    const QStorageInfo disco(dir.absolutePath());
    // The test is skipped when the volume cannot be identified. A negative free space counts as 0,
    // since the cast would turn it into a huge number.
    if (disco.isValid() && total > zip_uint64_t(std::max<qint64>(disco.bytesAvailable(), 0)))
        return abandonar(QStringLiteral("El archivo ") + origen + QStringLiteral(" se descomprime en ") +
                         QString::number(double(total) / 1048576.0, 'f', 1) + QStringLiteral(" MB y el disco de ") +
                         dir.absolutePath() + QStringLiteral(" tiene ") +
                         QString::number(double(disco.bytesAvailable()) / 1048576.0, 'f', 1) + QStringLiteral(" MB libres"));
    for (zip_int64_t i = 0; i < n; ++i) {
        // A name that libzip cannot give arrives as null, becomes an empty string and is refused
        // just below.
        const QString nombre = QString::fromUtf8(zip_get_name(zip, zip_uint64_t(i), ZIP_FL_ENC_GUESS));
        // Only bare file names: no folder, no "..", nothing that could point elsewhere.
        if (nombre.isEmpty() || nombre.contains(u'/') || nombre.contains(u'\\') || nombre == QStringLiteral(".") ||
            nombre == QStringLiteral("..") || nombre.contains(u':') || nombre.contains(QChar(0)))
            return abandonar(QStringLiteral("El archivo ") + origen + QStringLiteral(" contiene una entrada no valida: ") + nombre);
        const QString ruta = dir.filePath(nombre);
        if (QFileInfo(ruta).absolutePath() != dir.absolutePath())
            return abandonar(QStringLiteral("El archivo ") + origen + QStringLiteral(" contiene una entrada no valida: ") + nombre);
        zip_file_t* f = zip_fopen_index(zip, zip_uint64_t(i), 0);
        QFile salida(ruta);
        // The entry is tested first, so no output file is created for an entry that cannot be
        // opened.
        if (!f || !salida.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            if (f) zip_fclose(f);
            return abandonar(QStringLiteral("No se pudo extraer ") + nombre);
        }
        // Noted only once it is open, so abandonar never deletes a file this call failed to open.
        escritos << ruta;
        char bloque[65536];
        zip_int64_t leidos = 0;
        zip_uint64_t escritos_ = 0;
        bool excede = false;
        while ((leidos = zip_fread(f, bloque, sizeof bloque)) > 0) {
            escritos_ += zip_uint64_t(leidos);
            // Counted before writing, so the excess never reaches the disk. An entry declared as
            // 1000 bytes that yields a block of 65536 stops here with nothing written.
            if ((excede = escritos_ > declarados[std::size_t(i)])) break;
            if (salida.write(bloque, leidos) != leidos) break;
        }
        zip_fclose(f);
        if (excede)
            return abandonar(QStringLiteral("El archivo ") + origen + QStringLiteral(" no es valido: la entrada ") + nombre +
                             QStringLiteral(" es mayor que su tamaño declarado"));
        // A negative count is a read error. After a failed write the count is still positive, so
        // the file's own error state has to be asked as well.
        if (leidos < 0 || salida.error() != QFileDevice::NoError)
            return abandonar(QStringLiteral("No se pudo extraer ") + nombre +
                             (salida.error() != QFileDevice::NoError ? QStringLiteral(": ") + salida.errorString() : QString()));
    }
    zip_close(zip);
    return true;
}

} // namespace telvar
