/*
 * Starts a program detached from the installer and translates the outcome into a shell-style
 * number.
 */
#include "General.h"

#include "CargaInstalador.h"

#include <QFileInfo>
#include <QProcess>

namespace telvar::General {

void EjecutarPrograma(const QString& archivo, int& resultado) {
    const QFileInfo info(archivo);
    if (!info.isFile()) {
        resultado = 2;
        return;
    }
    if (!info.isExecutable()) {
        resultado = 5;
        return;
    }
    QProcess proceso;
    proceso.setProgram(info.absoluteFilePath());
    proceso.setWorkingDirectory(CargaInstalador::carpetaInstalador());
    // startDetached tells only whether the launch worked; the program's own exit code is not seen
    // here.
    resultado = proceso.startDetached() ? 42 : 31;
}

}  // namespace telvar::General
