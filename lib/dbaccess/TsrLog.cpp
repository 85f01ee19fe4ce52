/*
 * Writes a log as UTF-8 lines ending in CR LF. IniciarLog picks the path, opens the file and, for
 * a session log, writes the header through RegistrarLog; FinalizarLog closes it and can show it.
 * The open file and its flag change together, so lines sent before a successful start or after the
 * end are dropped silently.
 */
#include "TsrLog.h"

#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QSysInfo>
#include <stdexcept>

#include "Ask.h"
#include "TsrGeneral.h"
#include "TsrSistemaArchivos.h"

namespace telvar::dbaccess {

namespace {
const QString kCrLf = QStringLiteral("\r\n");

QString UsuarioSistema() {
    QString u = qEnvironmentVariable("USER");
    if (u.isEmpty()) u = qEnvironmentVariable("USERNAME");
    return u;
}
QString Computador() {
    QString c = qEnvironmentVariable("COMPUTERNAME");
    if (c.isEmpty()) c = QSysInfo::machineHostName();
    return c;
}
}  // namespace

void TsrLog::IniciarLog(const QString& FileName) {
    // Cleared before anything can fail: every early exit then leaves the log closed, and a file
    // still open from an earlier start is closed here.
    abierto_ = false;
    archivo_.reset();
    try {
        if (!FileName.isEmpty()) {
            ruta_ = FileName;
        } else {
            const QString folder = telvar::TsrSistemaArchivos::RutaApp() + QStringLiteral("/LogPRG");
            if (!telvar::TsrSistemaArchivos::ExisteArchivo(folder, QStringLiteral("FOLDER")) &&
                !telvar::TsrSistemaArchivos::CrearFolder(folder)) {
                telvar::Ask::msgBox(QStringLiteral("No se pudo crear un Directorio para Logs"));
                return;
            }
            const QDateTime t = QDateTime::currentDateTime();
            const QDate d = t.date();
            const QTime h = t.time();
            // The parts are not zero-padded: 5 March 2024 at 09:07:03 gives
            // SESION_2024_3_5_9_7_3.txt, so names do not sort by time.
            ruta_ = folder + QStringLiteral("/SESION_%1_%2_%3_%4_%5_%6.txt")
                                 .arg(d.year()).arg(d.month()).arg(d.day())
                                 .arg(h.hour()).arg(h.minute()).arg(h.second());
        }
        auto f = std::make_unique<QFile>(ruta_);
        // An existing file is emptied. Without the Text flag, Qt leaves the CR LF pairs as they
        // are written.
        if (!f->open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw std::runtime_error(f->errorString().toStdString());
        archivo_ = std::move(f);
        // Must precede the header, because RegistrarLog discards lines while this is false.
        abierto_ = true;
        if (!FileName.isEmpty()) return;
        const QDateTime t = QDateTime::currentDateTime();
        RegistrarLog(QString());
        RegistrarLog(QString(50, u'#') + kCrLf + QStringLiteral("Usuario: ") + UsuarioSistema() + kCrLf +
                     QStringLiteral("Fecha: ") + t.date().toString(QStringLiteral("dd/MM/yyyy")) +
                     QStringLiteral(" Hora: ") + t.time().toString(QStringLiteral("HH:mm:ss")) + kCrLf +
                     QStringLiteral("Computador: ") + Computador() + kCrLf + QString(50, u'#'));
    } catch (const std::exception&) {
        // In debug mode the caller gets the exception itself and no message is shown.
        if (TsrGeneral::ModoDepuracion()) throw;
        abierto_ = false;
        archivo_.reset();
        telvar::Ask::msgBox(QStringLiteral("No pudo iniciar un Archivo de Registro para este proceso"));
    }
}

void TsrLog::RegistrarLog(const QString& strBuffer) {
    if (!abierto_ || !archivo_) return;
    archivo_->write((strBuffer + kCrLf).toUtf8());
}

void TsrLog::FinalizarLog(bool MostrarLog) {
    // Closing flushes the buffered lines before the viewer reads the file; ruta_ is kept, so the
    // path is still known afterwards.
    if (archivo_) archivo_->close();
    archivo_.reset();
    abierto_ = false;
    if (MostrarLog && !ruta_.isEmpty())
        QProcess::startDetached(QStringLiteral("xdg-open"), {ruta_}, telvar::TsrSistemaArchivos::RutaApp());
}

}  // namespace telvar::dbaccess
