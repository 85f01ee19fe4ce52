/*
 * Gives the class factory a creator that returns each new button as an owned QWidget pointer.
 */
#include "TsrButtonRegistration.h"

#include <QWidget>

#include "ClassFactory.h"
#include "TsrButton.h"

namespace telvar {

void registerTsrButton() {
    ClassFactory::registerClass<QWidget>(tsrButtonClassName(),
                                         []() -> std::unique_ptr<QWidget> { return std::make_unique<TsrButton>(); });
}

} // namespace telvar
