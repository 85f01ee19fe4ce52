/*
 * Collects serial text in pendiente_ and cuts it into scanner codes. Tick goes through Llegada
 * first, so terminated frames leave the same way from both, and only the remainder is subject to
 * the wait that nuevo_ controls.
 */
#include "LectorEscaner.h"

#include "ConfRs232.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace telvar::sales {

void LectorEscaner::Tomar(const QString& marco, QStringList& codigos) {
    // An empty read, or the prefix alone, holds no code: nothing is looked up.
    const QString codigo = telvar::CodigoEscaner(marco);
    if (!codigo.trimmed().isEmpty()) codigos << codigo;
}

QStringList LectorEscaner::Llegada(const QString& texto) {
    QStringList codigos;
    if (texto.isEmpty()) return codigos;
    pendiente_ += texto;
    nuevo_ = true;
    qsizetype fin;
    // Each terminator closes a frame: "X1\r\n" is cut into "X1\r" and "\n".
    while ((fin = pendiente_.indexOf(QRegularExpression(QStringLiteral("[\\r\\n]")))) >= 0) {
        Tomar(pendiente_.left(fin + 1), codigos);
        pendiente_.remove(0, fin + 1);
    }
    if (pendiente_.isEmpty()) nuevo_ = false;
    return codigos;
}

QStringList LectorEscaner::Tick(const QString& texto) {
    QStringList codigos = Llegada(texto);
    if (pendiente_.isEmpty()) return codigos;
    // "AB" is held at the first tick and taken at the second, unless "CD" arrives between them and
    // sets nuevo_ again.
    if (nuevo_) {
        nuevo_ = false;  // still arriving: one more tick
        return codigos;
    }
    Tomar(pendiente_, codigos);
    pendiente_.clear();
    return codigos;
}

void LectorEscaner::Vaciar() {
    pendiente_.clear();
    nuevo_ = false;
}

QString CodigoDeFoto(const QString& ruta) {
    const QString nombre = QFileInfo(QString(ruta).replace(u'\\', u'/')).completeBaseName();
    const qsizetype n = nombre.size();
    // Searches from the end, so the last hyphen wins: "AB12-7-2" gives "AB12-7".
    for (qsizetype pos = n; pos > n - 4 && pos > 4; --pos)
        if (nombre[pos - 1] == u'-') return nombre.left(pos - 1);
    return nombre;
}

} // namespace telvar::sales
