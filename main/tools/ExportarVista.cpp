/*
 * Saves the view shown in the panel to a text file and opens it. The click handler checks the id
 * first, because it becomes the file name, then takes the fields from the host, adds a comment
 * block on the origin and time of the export, and encodes the text as Windows-1252. The file goes
 * to the desktop only after the write has accepted every byte.
 */
#include "ExportarVista.h"

#include <QDir>
#include <QFile>

#include "Ask.h"
#include "Cp1252.h"
#include "GeneralPRG.h"
#include "ProgramFolder.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "VbDate.h"
#include "VbFormat.h"

namespace telvar::tools {

namespace {

// Texts typed in the form may hold bare line feeds: every line of the file ends in CR LF.
QString LineasCrLf(QString t) {
    // Bringing each break to a bare LF first keeps an existing CR LF from being doubled:
    // "a\r\nb\rc" becomes "a\nb\nc", then "a\r\nb\r\nc".
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    return t.replace(QStringLiteral("\n"), kCrLf);
}
}  // namespace

QString ExportarVista::Texto(const QString& id, const QString& parametros, const QString& beforeOpen, const QString& sql,
                             const QString& comentarios) {
    // An empty field still yields its header, a blank line and the end mark, so the five sections
    // are present in every file.
    auto seccion = [](const char* nombre, const QString& contenido) {
        return QStringLiteral("[") + QLatin1String(nombre) + QStringLiteral("]") + kCrLf + LineasCrLf(contenido) + kCrLf +
               QStringLiteral("[FINSECCION]") + kCrLf;
    };
    return seccion("IDVISTA", id) + kCrLf + seccion("PARAMETROS", parametros) + kCrLf + seccion("BEFOREOPEN", beforeOpen) +
           kCrLf + seccion("STRSQL", sql) + kCrLf + kCrLf + seccion("COMENTARIOS", comentarios);
}

bool ExportarVista::IdValido(const QString& id) {
    // Two dots are refused anywhere in the id, even inside a name such as "a..b".
    if (id.trimmed().isEmpty() || id.contains(QStringLiteral(".."))) return false;
    for (QChar c : id)
        if (c.unicode() < 32 || QStringLiteral("/\\:*?\"<>|").contains(c)) return false;
    return true;
}

void ExportarVista::CmdExportarVista_Click() {
    const QString id = host_.TextoCampo(0);
    // The id names the file: one that could leave the folder or name several files writes nothing.
    if (!IdValido(id)) {
        Ask::msgBox(QStringLiteral("El identificador de la vista << ") + id +
                        QStringLiteral(" >> no es un nombre de archivo valido"),
                    vbExclamation, GeneralPRG::TituloPrograma());
        return;
    }
    const QString carpeta = ProgramFolder::filePath(QStringLiteral("Vistas"));
    if (!QDir(carpeta).exists()) QDir().mkpath(carpeta);
    const QString ruta = QDir(carpeta).filePath(id + QStringLiteral(".txt"));

    dbaccess::TsrADO* ed = host_.EntornoDatos();
    // One reading of the clock serves both date and time, so the pair cannot straddle midnight.
    const Variant ahora = Variant::fromDate(VbDate::now());
    const QString comentarios =
        QStringLiteral("Exportado de: ") + Sesion().nombreEmpresa + kCrLf + QStringLiteral("DireccionIP: ") +
        (ed ? ed->DireccionIP() : QString()) + kCrLf + QStringLiteral("Base de Datos: ") +
        (ed ? ed->BaseDatosActiva() : QString()) + kCrLf + QStringLiteral("Fecha: ") +
        VbFormat::format(ahora, QStringLiteral("Short Date")) + QStringLiteral(" Hora: ") +
        VbFormat::format(ahora, QStringLiteral("Long Time"));
    const QByteArray bytes = Cp1252::encode(Texto(id, host_.TextoCampo(1), host_.TextoCampo(2), host_.TextoCampo(3), comentarios));

    QFile f(ruta);
    if (QFile::exists(ruta)) QFile::remove(ruta);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        Ask::msgBox(QStringLiteral("No se pudo escribir el archivo << ") + QDir::toNativeSeparators(ruta) + QStringLiteral(" >>"),
                    vbExclamation, GeneralPRG::TituloPrograma());
        return;
    }
    // Closed before another program opens it, so that buffered bytes are flushed first.
    f.close();
    host_.AbrirArchivo(ruta);
}

}  // namespace telvar::tools
