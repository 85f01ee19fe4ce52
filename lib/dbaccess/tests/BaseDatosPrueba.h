#pragma once
// Shared pieces of the database tests: the server's port as the connection object takes it and the
// few tables of the numbering, as the schema files define them.
#include "OpenTsrADO.h"
#include "SchemaTables.h"
#include "ScriptedAnswers.h"
#include "TestSupport.h"

namespace prueba {

inline QString Puerto() { return QString::number(telvar::test::serverInfo().port); }

// Tables of document types and numbering. Foreign keys to the tables left out are not checked on
// this connection.
inline void CrearTablasNumeracion(telvar::test::RawOdbc& raw) {
    telvar::test::createSchemaTables(raw, {"comprobantes", "sucursales", "comprobantes_consec", "consecutivos",
                                           "resoluciones", "cajas_res", "documentos", "interface", "meses"});
}

}  // namespace prueba
