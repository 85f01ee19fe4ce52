/*
 * Builds the runtime's numbered errors, with one factory for each error that pairs its fixed
 * number and text, so callers throw them by name.
 */
#include "VbError.h"

namespace telvar {

// what_ is put together from number_ and description_, which must therefore be initialized first.
VbError::VbError(int number, QString description, QString source)
    : number_(number), description_(std::move(description)), source_(std::move(source)),
      what_((QString::number(number_) + QStringLiteral(": ") + description_).toStdString()) {}

VbError VbError::invalidProcedureCall() { return VbError(5, QStringLiteral("Invalid procedure call or argument")); }
VbError VbError::overflow() { return VbError(6, QStringLiteral("Overflow")); }
VbError VbError::divisionByZero() { return VbError(11, QStringLiteral("Division by zero")); }
VbError VbError::typeMismatch() { return VbError(13, QStringLiteral("Type mismatch")); }
VbError VbError::invalidUseOfNull() { return VbError(94, QStringLiteral("Invalid use of Null")); }

} // namespace telvar
