#pragma once
// A small payload on disk laid out as the installer's own (TYPE/NAME files and MANIFIESTO), with
// the installer's folder beside it; the registration fixtures stand in for the libraries.
#include "CargaInstalador.h"
#include "FilaInstalacion.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <TestSupport.h>
#include <gtest/gtest.h>

namespace telvar::test {

inline QString fixture(const char* nombre) {
    return QStringLiteral(TELVAR_FIXTURE_DIR "/libinstaller_fixture_%1.so").arg(QString::fromUtf8(nombre));
}

inline QByteArray leerArchivo(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void escribirArchivo(const QString& ruta, const QByteArray& bytes) {
    QDir().mkpath(ruta.section(u'/', 0, -2));
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << ruta.toStdString();
    f.write(bytes);
}

class CargaDePrueba {
public:
    // The program is a script that leaves "arrancado" in the folder it runs in.
    CargaDePrueba() {
        archivos_[QStringLiteral("BINARIOS/EJECUTABLE")] = "#!/bin/sh\ntouch arrancado\n";
        for (const FilaInstalacion& f : FilaInstalacion::tabla())
            if (f.registrar) archivos_[f.tipo + u'/' + f.nombre] = leerArchivo(fixture("ok"));
        archivos_[QStringLiteral("TXT/TIPOFDAY")] = "Consejo uno\nConsejo dos\n";
        archivos_[QStringLiteral("VERSION/NOTASVERSION")] = "<h2>Version de prueba</h2>";
    }
    ~CargaDePrueba() {
        CargaInstalador::setRaiz(QStringLiteral(":/"));
        CargaInstalador::setCarpetaInstalador(QString());
    }

    void poner(const QString& nombre, const QByteArray& bytes) { archivos_[nombre] = bytes; }
    QByteArray bytes(const QString& nombre) const { return archivos_.value(nombre); }

    // Lays the payload out and points the installer at it. `danado` is written with other bytes
    // than its manifest lists.
    void instalar(const QString& danado = QString()) {
        QString manifiesto;
        for (auto it = archivos_.cbegin(); it != archivos_.cend(); ++it) {
            escribirArchivo(raiz() + it.key(), it.key() == danado ? it.value() + "x" : it.value());
            manifiesto += QString::fromLatin1(QCryptographicHash::hash(it.value(), QCryptographicHash::Sha256).toHex()) +
                          QStringLiteral("  ") + it.key() + u'\n';
        }
        escribirArchivo(raiz() + QStringLiteral("MANIFIESTO"), manifiesto.toUtf8());
        QDir().mkpath(instalador());
        CargaInstalador::setRaiz(raiz());
        CargaInstalador::setCarpetaInstalador(instalador());
    }

    QString raiz() const { return dir_.path() + QStringLiteral("/carga/"); }
    QString instalador() const { return dir_.path() + QStringLiteral("/instalador"); }
    QString scratch() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QMap<QString, QByteArray> archivos_;
};

}  // namespace telvar::test
