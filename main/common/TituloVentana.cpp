#include "TituloVentana.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QWidget>

namespace telvar {

int AnchoParaTitulo(const QWidget* ventana) {
    QFont letra = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    letra.setBold(true);
    const QFontMetrics medida(letra);
    // Icon, minimize, maximize and close: each about as wide as the bar is high.
    const int boton = medida.height() + 8;
    return medida.horizontalAdvance(ventana->windowTitle()) + 4 * boton + 2 * medida.averageCharWidth();
}

}  // namespace telvar
