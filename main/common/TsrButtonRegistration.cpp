/*
 * Supplies a creator for the owner-drawn button and passes it to a class factory's registration
 * function; an empty registrar is ignored.
 */
#include "TsrButtonRegistration.h"

#include "TsrButton.h"

namespace telvar {

QWidget* createTsrButton(QWidget* parent) { return new TsrButton(parent); }

void registerTsrButton(const TsrWidgetRegistrar& registrar) {
    if (registrar) registrar(tsrButtonClassName(), &createTsrButton);
}

} // namespace telvar
