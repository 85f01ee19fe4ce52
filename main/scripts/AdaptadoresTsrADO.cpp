#include "AdaptadoresTsrADO.h"

#include "BD_ADO.h"
#include "Field.h"
#include "Fields.h"
#include "Recordset.h"
#include "TsrSistemaArchivos.h"
#include "VbError.h"

namespace telvar::scripts {

bool ConexionConsolaTsrADO::ExecuteSQL(const QString& sql, long long& filasAfectadas) {
    QString s = sql;
    int n = 0;
    const bool ok = ed_.ExecuteSQL(s, n);
    filasAfectadas = n;
    return ok;
}

QString ConexionConsolaTsrADO::ExecuteScript(const QString& archivo, bool& finalizadoOk) {
    // Named as a file the runner would only load it: the console runs its text.
    QString texto = TsrSistemaArchivos::LeerTextoCompleto(archivo, true);
    return ed_.ExecuteScript(QString(), texto, finalizadoOk, true);
}

Tablas::LectorDefinicion LectorDefinicion(dbaccess::TsrADO& ed) {
    return [&ed](const QString& nombre) -> std::optional<QString> {
        try {
            ado::RecordsetPtr rs = ed.OpenRS(SentenciaShowCreate(nombre));
            if (!rs || rs->isEOF()) return std::nullopt;
            const int i = rs->Fields().indexOf(QStringLiteral("Create Table"));
            if (i < 0) return std::nullopt;
            return rs->Fields().Item(i).Value().toText();
        } catch (const VbError&) {
            return std::nullopt;
        }
    };
}

}  // namespace telvar::scripts
