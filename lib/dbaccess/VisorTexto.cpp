/*
 * Passes text to whichever viewer was installed last, or to a message box while there is none, and
 * reads files embedded in the program through Qt's resource paths.
 */
#include "VisorTexto.h"

#include <QFile>

#include "Ask.h"

namespace telvar::dbaccess {

namespace {
VisorTexto::Visor& Actual() {
    static VisorTexto::Visor visor;
    return visor;
}
}  // namespace

void VisorTexto::Instalar(Visor visor) { Actual() = std::move(visor); }

void VisorTexto::MostrarTexto(const QString& Sentencia) {
    if (Actual()) {
        Actual()(Sentencia);
        return;
    }
    telvar::Ask::msgBox(Sentencia, telvar::vbOKOnly, QStringLiteral("TelvarSQL"));
}

bool VisorTexto::LeerRecursoBytes(QByteArray& bytes, const QString& nombre, const QString& tipo) {
    QFile f(QStringLiteral(":/TsrAdoDB356/") + tipo + u'/' + nombre);
    // On failure the caller's bytes stay untouched, so only the result tells a missing resource
    // from an empty one.
    if (!f.open(QIODevice::ReadOnly)) return false;
    bytes = f.readAll();
    return true;
}

}  // namespace telvar::dbaccess
