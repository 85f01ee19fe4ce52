#include "AnchoTexto.h"

#include <QFontMetrics>
#include <QHash>

namespace telvar {

int AnchoTexto(const QFont& fuente, const QString& texto) {
    // The widgets' thread only. Bounded: titles are few, and a font changed now and then.
    static QHash<QString, int> medidos;
    const QString clave = fuente.key() + QChar(0x1f) + texto;
    if (const auto it = medidos.constFind(clave); it != medidos.cend()) return *it;
    if (medidos.size() >= 4096) medidos.clear();
    const int ancho = QFontMetrics(fuente).horizontalAdvance(texto);
    medidos.insert(clave, ancho);
    return ancho;
}

}  // namespace telvar
