#pragma once
// A maintenance tool that would change rows of a closed month (the server refuses them) stops
// before anything runs, saying which month stops it and what to do.
#include <QString>

namespace telvar::dbaccess {
class TsrADO;
}

namespace telvar::tools {

// True when the month `expresionMes` gives is closed, after a box with the closed month's text
// (TsrADO::MesCerrado) and a line with `queHacer`.
bool DetieneMesCerrado(dbaccess::TsrADO& ed, const QString& expresionMes, const QString& accion, const QString& motivo,
                       const QString& queHacer);

}  // namespace telvar::tools
