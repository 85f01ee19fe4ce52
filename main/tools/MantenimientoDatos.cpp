/*
 * Copies the configuration tables into a backup database and lists the documents that still lack a
 * voucher. Both jobs run on the connection handed in as ed_, but the copy may move to a second
 * connection opened with an administrator's account when the backup database has to be created.
 * The listing only reads: it runs one query for entries and one for exits and feeds both into the
 * same run log, which is opened for the user at the end. The two jobs share no state beyond the
 * session.
 */
#include "MantenimientoDatos.h"

#include <QDateTime>

#include "AnfitrionHerramienta.h"
#include "CuentasBaseNueva.h"
#include "Ask.h"
#include "GeneralPRG.h"
#include "SesionPrg.h"
#include "SqlHerramientas.h"
#include "SqlText.h"
#include "TsrADO.h"
#include "TsrLog.h"
#include "VbFormat.h"
#include "VentanasDatos.h"

namespace telvar::tools {

void BackUpConfiguracion::mnuBackUpConfig_Click() {
    // A false answer ends the click once the connection has been reopened. Nothing is copied in
    // that run, so the user has to start it again.
    if (!ed_.VariablesEntorno()) {
        ed_.ReAbrirCN();
        return;
    }
    // The backup database takes its name from the active one: "ventas" is copied into "bk_ventas".
    const QString bd = QStringLiteral("bk_") + ed_.BaseDatosActiva();
    // The copy runs on the session's account; where that account may not make the backup
    // database, a server administrator gives his account for this run (never stored), as the
    // restore and the year closing ask for it.
    dbaccess::TsrADO administrador;
    // cn is the connection that makes the copies. It stays on ed_ unless the administrator's
    // account is needed, and administrador is declared at this level so that it outlives the block
    // that opens it.
    dbaccess::TsrADO* cn = &ed_;
    // CREATE DATABASE is sent only when the database is missing, and the block is entered only
    // when that creation fails too. With the database already in place no account is asked for.
    if (!ed_.ExisteBD(bd) && !ed_.ExecuteSQL(QStringLiteral("CREATE DATABASE ") + ado::sqlIdentifier(bd))) {
        // The session's own account is tried first, as the restore tries it.
        QString usuario = ed_.UsuarioCN();
        // The session's password is offered only when it belongs to the account of this
        // connection. For another account the field starts empty, so a password is never paired
        // with the wrong user.
        QString clave = Sesion().cuentaServidor == usuario ? Sesion().claveServidor : QString();
        ado::ConnectionPtr propia;
        bool abierta = false;
        if (schema::CuentaDestino(ed_.DireccionIP(), ed_.Puerto(), usuario, clave, QStringLiteral("BackUP Cofiguracion"))) {
            try {
                // The connection opens on the active database because copiar names the source
                // table without a database.
                abierta = administrador.AbrirCN(propia, dbaccess::MYSQL50, ed_.DireccionIP(), ed_.BaseDatosActiva(), usuario,
                                                clave, ed_.Puerto());
            } catch (const std::exception&) {
                abierta = false;
            }
        }
        // Existence is asked again on the new connection, since this account may see a database
        // that the session's account could not.
        if (!abierta || (!administrador.ExisteBD(bd) &&
                         !administrador.ExecuteSQL(QStringLiteral("CREATE DATABASE ") + ado::sqlIdentifier(bd)))) {
            Ask::msgBox(QStringLiteral("No se copió la configuración: la Base de Datos << ") + bd +
                            QStringLiteral(" >> donde se copia no existe y la cuenta de la sesión no puede crearla.\r\n"
                                           "Vuelva a intentarlo con la cuenta de un administrador del servidor, o pídale "
                                           "que la cree o que dé a esta cuenta ese derecho."),
                        vbOKOnly | vbExclamation, QStringLiteral("BackUP Cofiguracion"));
            return;
        }
        cn = &administrador;
    }
    // The stamp is taken once so that all the tables of a run share it: at 14:07 every name ends
    // in "_14_07". A second run within the same minute meets names already taken, and its copies
    // are reported as failed.
    const QString sello = QDateTime::currentDateTime().toString(QStringLiteral("yyyy_MM_dd_HH_mm"));
    // CREATE TABLE ... AS SELECT brings columns and rows but not the indexes or keys, so a copy
    // serves to recover data and is not a drop-in replacement for the table.
    auto copiar = [&](const QString& tabla) {
        return cn->ExecuteSQL(QStringLiteral("CREATE TABLE ") + ado::sqlIdentifier(bd) + u'.' +
                              ado::sqlIdentifier(tabla + u'_' + sello) + QStringLiteral(" AS \r\nSELECT * FROM ") +
                              ado::sqlIdentifier(tabla) + u';');
    };
    QString resultado = QStringLiteral("Resultados: ");
    auto linea = [&](const QString& tabla, bool ok) {
        resultado += kCrLf + tabla + (ok ? QStringLiteral(" Ok") : QStringLiteral(" Falló"));
    };
    // The menu items are copied only with their menus.
    if (copiar(QStringLiteral("menup"))) linea(QStringLiteral("menu"), copiar(QStringLiteral("menu")));
    const auto& s = Sesion();
    // Each table is copied on its own: one that fails gets its "Falló" line and the next ones are
    // still tried.
    for (const QString& t : {s.tablaVistas, s.tablaForms, s.tablaReportes, QStringLiteral("permisos_especiales")})
        linea(t, copiar(t));
    Ask::msgBox(resultado);
}

void DocumentosSinContabilizar::mnuContabDSC_Click() {
    if (Sesion().nivelUsuario < 3) {
        Ask::msgBox(QStringLiteral("Usted no tiene privilegios suficientes para este procedimiento"));
        return;
    }
    // The comparison with this date is strict, so documents dated on the session date itself are
    // not listed.
    const QString fecha = GeneralPRG::FechaSQL(Sesion().fechaProg);
    auto sentencia = [&](bool entradas) {
        // The LEFT JOIN with ISNULL keeps documents whose voucher is not found, and GROUP BY turns
        // a document of three items back into one row. For an exit of type TS the destination
        // comes from traslados, or else from the workstation named in Destino, or in CodTercero
        // when Destino is empty. If origin and destination share Sucursal, no pd row qualifies and
        // the exit is left out.
        const QStringList l{
            QStringLiteral("SELECT d.* "),
            entradas ? QStringLiteral("FROM ((comprobantes c JOIN documentosentrada d ON c.IdComprobante = d.TipoDocumento)")
                     : QStringLiteral("FROM ((comprobantes c JOIN documentossalida d ON c.IdComprobante = d.TipoDocumento)"),
            entradas ? QStringLiteral("JOIN itemsentradas i ON IdDocEnt = DocRelacionado)")
                     : QStringLiteral("JOIN itemssalidas i ON IdDOcSal = DocRelacionado)"),
            QStringLiteral("LEFT JOIN transacciones t ON d.Transaccion = t.IdTransaccion "),
            QStringLiteral("WHERE c.Interface AND d.Fecha < '") + fecha + QStringLiteral("' AND ISNULL(t.IdTransaccion) "),
            // A transfer between two workstations of one branch is never posted (the month
            // close's review leaves it out too): neither its exit nor its entry waits for a voucher.
            entradas ? QStringLiteral("AND NOT EXISTS (SELECT 1 FROM traslados x JOIN puestos po ON po.IdPuesto = x.IdPuestoSal "
                                      "JOIN puestos pd ON pd.IdPuesto = x.IdPuestoEnt WHERE x.IdDocEnt = d.IdDocEnt "
                                      "AND po.Sucursal = pd.Sucursal) ")
                     : QStringLiteral("AND (d.TipoDocumento <> 'TS' OR EXISTS (SELECT 1 FROM puestos po JOIN puestos pd "
                                      "ON pd.Sucursal <> po.Sucursal WHERE po.IdPuesto = d.Puesto AND pd.IdPuesto = "
                                      "IFNULL((SELECT x.IdPuestoEnt FROM traslados x WHERE x.IdDocSal = d.IdDocSal LIMIT 1), "
                                      "(SELECT p.IdPuesto FROM puestos p WHERE p.Nombre = IFNULL(NULLIF(d.Destino, ''), "
                                      "d.CodTercero) LIMIT 1)))) "),
            QStringLiteral("GROUP BY DocRelacionado "),
            QStringLiteral("ORDER BY d.Mes, d.Puesto, d.Fecha, TipoDocumento, d.Orden "),
        };
        return l.join(kCrLf);
    };
    const QString malaSentencia = QStringLiteral("Hay un error en la Sentencia para obtener Documentos sin Contabilizar");
    dbaccess::TsrLog log;
    bool iniciado = false;
    // Returns before touching the log when there are no rows, so iniciado also tells whether
    // anything was written. The log is started once and both calls add to it, entries first.
    auto escribir = [&](const ado::RecordsetPtr& rs) {
        if (rs->RecordCount() <= 0) return;
        if (!iniciado) log.IniciarLog();
        iniciado = true;
        for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext()) {
            // A null date becomes empty text and does not reach the formatter.
            const Variant f = (*rs)[QStringLiteral("Fecha")].Value();
            log.RegistrarLog((f.isNull() ? QString() : VbFormat::format(f, QStringLiteral("Short Date"))) +
                             QStringLiteral(" Pto. ") + (*rs)[QStringLiteral("Puesto")].Value().toText() +
                             QStringLiteral("    FormaPago: ") +
                             VbFormat::format((*rs)[QStringLiteral("FormaPago")].Value(), QStringLiteral("00")) +
                             QStringLiteral(" - ") + (*rs)[QStringLiteral("TipoDocumento")].Value().toText() +
                             QStringLiteral(": ") + (*rs)[QStringLiteral("NumeroDoc")].Value().toText());
        }
    };
    auto entradas = ed_.OpenRS(sentencia(true));
    if (!entradas) {
        Ask::msgBox(malaSentencia);
        return;
    }
    escribir(entradas);
    auto salidas = ed_.OpenRS(sentencia(false));
    // A failure here does not return as it does for the entries: what was already logged is still
    // closed and opened below.
    if (!salidas)
        Ask::msgBox(malaSentencia);
    else
        escribir(salidas);
    if (!iniciado) {
        // Nothing to list is said too: the click left no log to open.
        Ask::msgBox(QStringLiteral("No hay documentos sin contabilizar antes de la fecha de la sesión"), vbInformation);
        return;
    }
    // The log is finished before its path is handed over to be opened.
    log.FinalizarLog(false);
    if (!log.Ruta().isEmpty()) forms::VentanaDatos::AbrirArchivo(log.Ruta());
}

}  // namespace telvar::tools
