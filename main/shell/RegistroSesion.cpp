/*
 * Keeps the `sesiones` table in step with the server's connections at sign-in. Registrar makes
 * sure the table and its Usuario column exist, deletes rows whose connection ids can no longer be
 * live, then inserts the row of the current connection. Two connections take part: fmED reads and
 * writes the table, administrador supplies the process list that decides which of the lower ids
 * go.
 */
#include "RegistroSesion.h"

#include <QSet>

#include "TraductorErrores.h"
#include "TsrADO.h"

namespace telvar::shell {
namespace {

using dbaccess::TsrADO;
namespace CodigoError = dbaccess::CodigoError;

bool Perdida(int codigo) {
    return codigo == CodigoError::SinConexion || codigo == CodigoError::ConexionPerdida ||
           codigo == CodigoError::PerdidaEnConsulta;
}

// Ids of the process list, and whether it shows every connection of the server: only an
// account with the PROCESS right sees the others' connections.
bool ListaProcesos(TsrADO& administrador, const QString& propio, QSet<qlonglong>& ids) {
    if (!administrador.CN() || administrador.CN()->State() == 0) return false;
    auto rs = administrador.OpenRS(QStringLiteral("SHOW PROCESSLIST"), ado::adLockReadOnly, ado::adOpenStatic, false, true);
    if (!rs) return false;
    for (; !rs->isEOF(); rs->MoveNext()) ids.insert(rs->Fields()[QStringLiteral("Id")].Value().cLngLng());
    auto derecho = administrador.OpenRS(QStringLiteral("SELECT COUNT(*) FROM information_schema.USER_PRIVILEGES "
                                                       "WHERE PRIVILEGE_TYPE = 'PROCESS'"),
                                        ado::adLockReadOnly, ado::adOpenStatic, false, true);
    const bool todos = derecho && !derecho->isEOF() && derecho->Fields()[0].Value().cLng() > 0;
    // The caller's own id must be in the list too. A list without it may not describe the server
    // fmED is on, and pruning by it could delete rows of live sessions.
    return todos && ids.contains(propio.toLongLong());
}

}  // namespace

QString RegistroSesion::TextoCreacion() {
    return QStringList{QStringLiteral("CREATE TABLE `sesiones` ("), QStringLiteral("  `Usuario` VarChar(15) DEFAULT NULL,"),
                       QStringLiteral("  `Hilo` Int(10) DEFAULT 1,"), QStringLiteral("  `PC` varchar(100) DEFAULT '',"),
                       QStringLiteral("  `HDD` varchar(100) DEFAULT '',"), QStringLiteral("  PRIMARY KEY (`Hilo`)"),
                       QStringLiteral(") ENGINE=InnoDB ")}
        .join(QStringLiteral("\r\n"));
}

QString RegistroSesion::TextoColumnaUsuario() {
    // FIRST puts the column where TextoCreacion places it, so completed and new tables share one
    // column order.
    return QStringLiteral("ALTER TABLE `sesiones` ADD COLUMN `Usuario` VarChar(15) DEFAULT NULL FIRST;");
}

bool RegistroSesion::Registrar(TsrADO& fmED, TsrADO& administrador, const QString& cuenta, const QString& pc,
                               const QString& hdd) {
    if (!fmED.ExisteTabla(QStringLiteral("sesiones"))) {
        fmED.ExecuteSQL(TextoCreacion());
        fmED.AddNombreTabla(QStringLiteral("sesiones"));
    }
    // Without the table there is nowhere to record the session; the sign-in goes on unrecorded.
    if (!fmED.ExisteTabla(QStringLiteral("sesiones"))) return true;

    if (!fmED.ExisteCampo(QStringLiteral("sesiones"), QStringLiteral("Usuario"))) {
        // A false answer can come from a dropped connection, so the error number is read before
        // trying to alter the table.
        if (Perdida(fmED.LastErrorNumber())) return false;
        if (!fmED.ExecuteSQL(TextoColumnaUsuario()) && fmED.LastErrorNumber() == CodigoError::SinConexion) return false;
    }

    bool numero = false;
    const qlonglong hilo = fmED.ConectionID().trimmed().toLongLong(&numero);
    if (!numero) return true;
    // The server numbers its connections upwards from its start: an id at or above ours
    // belongs to an earlier run of the server.
    fmED.ExecuteSQL(QStringLiteral("DELETE FROM sesiones WHERE Hilo >= %1;").arg(hilo));
    // With id 40, the delete above removes rows 40 and 57 and leaves 12 and 31; if the list holds
    // 31 and 40, the loop below then removes 12 alone.
    QSet<qlonglong> vivos;
    // The others are pruned only when the list shows every connection of the server.
    if (ListaProcesos(administrador, QString::number(hilo), vivos)) {
        auto rs = fmED.OpenRS(QStringLiteral("SELECT Hilo FROM sesiones"), ado::adLockReadOnly, ado::adOpenStatic, false, true);
        if (rs)
            for (; !rs->isEOF(); rs->MoveNext()) {
                const qlonglong h = rs->Fields()[0].Value().cLngLng();
                if (!vivos.contains(h)) fmED.ExecuteSQL(QStringLiteral("DELETE FROM sesiones WHERE Hilo = %1;").arg(h));
            }
    }
    // Hilo is the primary key, so this insert needs the earlier delete to have cleared a leftover
    // row with the same id.
    fmED.ExecuteSQL(QStringLiteral("INSERT INTO sesiones (Usuario, Hilo, PC, HDD) VALUES (") + TsrADO::Literal(cuenta) +
                    QStringLiteral(", %1, ").arg(hilo) + TsrADO::Literal(pc) + QStringLiteral(", ") +
                    TsrADO::Literal(hdd) + QStringLiteral(")"));
    return true;
}

}  // namespace telvar::shell
