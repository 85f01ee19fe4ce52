#pragma once
// Whether an SQL fragment the program built (search conditions, an expression of its own) is
// whole code: every quote and comment closed, no comment that would hide the rest of the
// statement, no ";" that would end it. TsrParametro::setClausulaPrograma takes only such a
// fragment.
#include <QString>

namespace telvar {

bool ClausulaCerrada(const QString& sql);

} // namespace telvar
