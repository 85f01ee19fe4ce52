/*
 * Reads one row of puc through the connection in ED and keeps its three fields for the getters. ED
 * must be set before ID() is called, or a message appears and nothing is loaded.
 */
#include "cCuentaPUC.h"

#include "Ask.h"
#include "GeneralPRG.h"
#include "TsrADO.h"

namespace telvar {

QString cCuentaPUC::ID(const QString& Cuenta, bool) {
    if (!ED) {
        Ask::msgBox(QStringLiteral("No se ha asignado valor a la Clase TsrADO"), vbOKOnly, GeneralPRG::TituloPrograma());
        return QString();
    }
    if (cargada_) return QString();
    if (auto rs = ED->OpenRS(QStringLiteral("SELECT Codigo, Resumen, NaturalezaCta FROM puc WHERE Codigo = ") +
                             dbaccess::TsrADO::Literal(Cuenta))) {
        if (rs->RecordCount() > 0) {
            rs->MoveFirst();
            codigo_ = rs->Fields().Item(0).Value().toText();
            const Variant r = rs->Fields().Item(1).Value();
            resumen_ = !r.isNull() && r.cBool();
            naturaleza_ = rs->Fields().Item(2).Value().toText();
            // Set only when a row was found, so an unknown code is queried again on the next call.
            cargada_ = true;
        }
        rs->Close();
    }
    return QString();
}

} // namespace telvar
