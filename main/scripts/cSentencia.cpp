/*
 * Joins parameters with a separator that stays empty until the first.
 */
#include "cSentencia.h"

namespace telvar::scripts {

void cSentencia::setParametros(const QString& valor) {
    lista_ += separador_ + valor;
    separador_ = QStringLiteral(",");
}

}  // namespace telvar::scripts
