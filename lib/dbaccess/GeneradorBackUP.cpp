/*
 * Runs one backup from the question for a file name to the finished zip. Generar asks until the
 * name is free, lets TsrBackUP write its folder, and then, if the options say so, compresses the
 * folder and deletes the written files. Progress texts sent meanwhile pass through
 * ProgresoBackUP::Aplicar into Progreso, and Mostrar hands that to the window's callback. Deleting
 * comes last, so a failure in an earlier step leaves the folder in place.
 */
#include "GeneradorBackUP.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include "Ask.h"
#include "TsrADO.h"
#include "TsrBackUP.h"
#include "TsrGeneral.h"
#include "TsrSistemaArchivos.h"
#include "TsrZip.h"
#include "UnansweredQuestion.h"

namespace telvar::dbaccess {

namespace {
const QString kSep = QStringLiteral("¬");

// Whole seconds, the rest cut off: 3725900 ms is 3725 s, written 01:02:05. Hours are not wrapped
// at 24.
QString Transcurrido(qint64 ms) {
    const qint64 s = ms / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}
}  // namespace

// "#002" takes its total from the last "#001", so the count must come first: "#001¬12" and then
// "#002¬5¬x" show "5 de 12". A missing number counts as 1, and "#000" resets the position but
// keeps the old total.
void ProgresoBackUP::Aplicar(const QString& msg) {
    const QStringList partes = msg.split(kSep);
    const QString marca = msg.left(4);
    if (marca == QStringLiteral("#000")) {
        if (partes.size() > 1) Etapa = partes[1];
        Valor = 0;
    } else if (marca == QStringLiteral("#001")) {
        const int n = partes.size() > 1 ? partes[1].toInt() : 1;
        Maximo = n;
        Valor = 1;
        Status = QStringLiteral("1 de ") + QString::number(n);
    } else if (marca == QStringLiteral("#002")) {
        const int k = partes.size() > 1 ? partes[1].toInt() : 1;
        Valor = k;
        Status = QString::number(k) + QStringLiteral(" de ") + QString::number(Maximo);
        if (partes.size() > 2) Objeto = partes[2];
    } else {
        Status = msg;
    }
}

void GeneradorBackUP::Mostrar() {
    if (AlCambiar) AlCambiar(Progreso);
}

// An empty result is not always a failure: it also comes back when the user cancels or when the
// options leave the backup uncompressed.
QString GeneradorBackUP::Generar() {
    try {
        // Each turn starts with a new default name and a new TsrBackUP; only a name already in use
        // leads to another turn.
        for (;;) {
            const QString carpetaDef = telvar::TsrSistemaArchivos::RutaApp() + QStringLiteral("/BackUPs/") +
                                       (fileNameBD_.isEmpty() ? QStringLiteral("SinNombre") : fileNameBD_) +
                                       QStringLiteral("/");
            const QDateTime t = QDateTime::currentDateTime();
            // The arguments fill the literal before the database's name is joined to it, so a "%1"
            // within that name would stay untouched.
            const QString nombreDef = ed_.BaseDatosActiva() + QStringLiteral("_%1_%2_%3_%4_%5_%6")
                                                                  .arg(t.date().day()).arg(t.date().month())
                                                                  .arg(t.date().year()).arg(t.time().hour())
                                                                  .arg(t.time().minute()).arg(t.time().second());
            TsrBackUP oBK;
            // The direct connection runs this inside the emit, so the window is told while
            // dbBackup is still working. The connection ends with oBK, at the end of the turn.
            QObject::connect(&oBK, &TsrBackUP::MsgStatus, &oBK, [this](QString& m) {
                Progreso.Aplicar(m);
                Mostrar();
            }, Qt::DirectConnection);
            oBK.setRutaBackUPs(carpetaDef);
            const QString zip = telvar::Ask::saveFile(QStringLiteral("Generando archivos de Copia de Seguridad"),
                                                      QStringLiteral("BackUP (*.zip)|*.zip"), 1, carpetaDef,
                                                      nombreDef + QStringLiteral(".zip"));
            if (zip.isEmpty()) return QString();  // cancelled
            if (telvar::TsrSistemaArchivos::ExisteArchivo(zip, QStringLiteral("FILE"))) {
                telvar::Ask::msgBox(QStringLiteral("Ya existe otro archivo con el mismo nombre, por favor elija otro nombre."),
                                    telvar::vbInformation, QStringLiteral("Ya existe el archivo"));
                continue;
            }
            QString nombre, extension;
            const QString padre = telvar::TsrSistemaArchivos::UbicacionArchivo(zip, nombre, extension);
            const QString carpeta = padre + u'/' + nombre;
            // Files already in the folder are not ours: never mix a backup into them.
            if (QDir(carpeta).exists() && !QDir(carpeta).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
                telvar::Ask::msgBox(QStringLiteral("Ya existe la carpeta << ") + carpeta +
                                        QStringLiteral(" >> y no está vacía, por favor elija otro nombre."),
                                    telvar::vbInformation, QStringLiteral("Ya existe el archivo"));
                continue;
            }
            // The folder the user chose replaces the default one, so the backup lands beside the
            // zip.
            oBK.setRutaBackUPs(padre + u'/');
            oBK.setNombreBK(nombre);
            if (oBK.NombreBK().isEmpty()) return QString();
            // Only lent: the connection belongs to the caller and must outlive this object.
            oBK.ED = &ed_;
            oBK.NombreBD = fileNameBD_;
            oBK.FormatoXML = false;
            QElapsedTimer reloj;
            reloj.start();
            // These are plain booleans by position, so a swapped pair would still compile; Datos
            // goes before Tablas.
            oBK.dbBackup(true, Opciones.Datos, Opciones.Tablas, Opciones.Vistas, Opciones.Procedimientos,
                         Opciones.Funciones, Opciones.Triggers);
            Progreso.Status = QStringLiteral("Tiempo transcurrido haciendo BackUP: ") + Transcurrido(reloj.elapsed());
            Mostrar();
            // A failed backup is also reported through CodigoError without an exception. Checked
            // before compressing, so that an incomplete backup is never zipped and its files
            // deleted.
            if (!oBK.CodigoError.isEmpty()) {
                // What failed and why, on the screen and in the session log; the folder stays.
                const QString detalle = oBK.DescripcionError + QStringLiteral("\r\nLos archivos quedan en ") + carpeta;
                TsrGeneral::RegistrarLog(QStringLiteral("El BackUP termino con errores: ") + detalle);
                telvar::Ask::msgBox(QStringLiteral("El BackUP termino con errores\r\n") + detalle);
                return QString();
            }
            if (!Opciones.Comprimir) return QString();
            // Restarted so that the backup's own time is left out of the compression's.
            reloj.restart();
            Progreso.Etapa = QStringLiteral("Comprimiendo...");
            Progreso.Objeto = nombre + QStringLiteral(".zip");
            Mostrar();
            if (!telvar::TsrZip::Comprimir(carpeta)) {
                telvar::Ask::msgBox(QStringLiteral("Ocurrio un intentando Comprimir el BackUP"));
                return QString();
            }
            // Reached only once the zip was made; until then the folder is the only copy.
            if (Opciones.BorrarArchivos) {
                Progreso.Etapa = QStringLiteral("Borrando Archivos...");
                Progreso.Objeto = nombre + QStringLiteral("/*.*");
                Mostrar();
                // Deletes by the list of written files rather than by folder, so a file put there
                // meanwhile by someone else survives.
                for (const QString& f : oBK.ArchivosEscritos()) QFile::remove(f);
                QDir(padre).rmdir(nombre);  // only when nothing else is left in it
            }
            TsrGeneral::RegistrarLog(QStringLiteral("BackUP: ") + carpeta + QStringLiteral(".zip"));
            telvar::Ask::msgBox(QStringLiteral("Proceso terminado\r\nCopia de Seguridad: ") + carpeta + QStringLiteral(".zip"));
            Progreso.Status = QStringLiteral("Tiempo transcurrido compactando...: ") + Transcurrido(reloj.elapsed());
            Mostrar();
            return carpeta + QStringLiteral(".zip");
        }
    } catch (const telvar::UnansweredQuestion&) {
        // Passed on before the general handler, which would itself ask with another message box.
        throw;
    } catch (const std::exception&) {
        // In debugging mode the caller gets the exception itself; otherwise the user sees a
        // general message and the result is empty.
        if (TsrGeneral::ModoDepuracion()) throw;
        telvar::Ask::msgBox(QStringLiteral("Ocurrio un error no se pudo hacer la Copia de Seguiridad"));
        return QString();
    }
}

}  // namespace telvar::dbaccess
