#pragma once
// The install run's fixed order: the program, each library after those it loads, the tips.
#include <QList>
#include <QString>

namespace telvar {

struct FilaInstalacion {
    QString tipo;       // resource type
    QString nombre;     // resource name
    QString base;       // file written: base + extension
    QString extension;
    bool registrar = false;  // a library whose entry point registers it
    QString exito;           // band line once registered

    QString archivo() const { return base + extension; }
    QString fallo() const {
        return QStringLiteral("Error Registrando... ") + archivo() + QStringLiteral(", Asegurese que el archivo no este en uso");
    }

    static const QList<FilaInstalacion>& tabla();
};

} // namespace telvar
