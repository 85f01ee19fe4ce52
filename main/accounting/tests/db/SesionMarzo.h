#pragma once
// The accounting tests work in March 2026 (day 10) of branch 1 on a scratch starter company.
#include <QString>
#include <initializer_list>
#include <memory>

#include "OpenTsrADO.h"
#include "RawOdbc.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrVistas.h"
#include "VbDate.h"

namespace telvar::accounting::testing {

// Empties `vaciar`, opens the session connection on `base` and sets month, date, branch and the
// views' connection; null when the connection does not open.
inline std::unique_ptr<dbaccess::TsrADO> SesionMarzo(telvar::test::RawOdbc& raw, const QString& base,
                                                     std::initializer_list<const char*> vaciar) {
    for (const char* t : vaciar) raw.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    auto ed = telvar::test::openTsrADO(base);
    if (!ed) return ed;
    auto& s = Sesion();
    s.fmED = ed.get();
    s.mesACT = QStringLiteral("2603");
    s.fechaProg = VbDate::dateSerial(2026, 3, 10);
    s.sucursal = 1;
    dataforms::VistasAPP().setEntornoDatos(ed.get());
    return ed;
}

}  // namespace telvar::accounting::testing
