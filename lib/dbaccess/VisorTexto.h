#pragma once
// The library's modal text viewer (statements in debug mode, step-by-step scripts, script
// logs) and its resource reader. The window itself lives in the GUI companion, which installs
// it; without it the text goes through the question seam as a message with an OK button.
#include <QByteArray>
#include <QString>
#include <functional>

namespace telvar::dbaccess {

class VisorTexto {
public:
    // Shows the text and returns when the viewer is closed.
    static void MostrarTexto(const QString& Sentencia);
    using Visor = std::function<void(const QString&)>;
    static void Instalar(Visor visor);

    // A resource of raw bytes carried by the library (Qt resource ":/TsrAdoDB356/<tipo>/<nombre>").
    static bool LeerRecursoBytes(QByteArray& bytes, const QString& nombre, const QString& tipo);
};

}  // namespace telvar::dbaccess
