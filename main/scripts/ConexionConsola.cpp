/*
 * Runs typed statements, queries and script files over one ADO connection. The statement, query
 * and transaction methods catch what is thrown, pass it to Recordar and answer false or nullptr,
 * so the last error is read after such a failure. Script files take another path: ExecuteScript
 * goes through EjecutarArchivoEnSesion, which reads the session settings, lets
 * EjecutarArchivoScript run the file in a transaction and then puts the settings back. Errors on
 * that path come back in the returned text or as an exception and do not touch the last error.
 */
#include "ConexionConsola.h"

#include "AdoError.h"
#include "EjecutorScript.h"
#include "ScriptSql.h"
#include "SqlText.h"
#include "VbError.h"
#include "Recordset.h"
#include "TraductorErrores.h"
#include "TsrSistemaArchivos.h"

namespace telvar::scripts {

// The server's own code comes first: a nativeError of 1146 is kept as 1146, while 0 falls back to
// number(). An exception that is neither AdoError nor VbError gets -1 and its what() text. A later
// success does not clear these fields, so they describe the latest failure, not the latest call.
void ConexionConsolaADO::Recordar(const std::exception& e) {
    if (const auto* a = dynamic_cast<const ado::AdoError*>(&e)) {
        numero_ = a->nativeError() ? a->nativeError() : a->number();
        descripcion_ = dbaccess::TraductorErrores::TextoServidor(a->description());
    } else if (const auto* v = dynamic_cast<const VbError*>(&e)) {
        numero_ = v->number();
        descripcion_ = v->description();
    } else {
        numero_ = -1;
        descripcion_ = QString::fromUtf8(e.what());
    }
}

bool ConexionConsolaADO::ExecuteSQL(const QString& sql, long long& filasAfectadas) {
    filasAfectadas = 0;
    // Blank text counts as success and is not sent; the count was zeroed first so the caller does
    // not keep an old one.
    if (sql.trimmed().isEmpty()) return true;
    try {
        cn_->Execute(sql.trimmed(), &filasAfectadas);
        return true;
    } catch (const std::exception& e) {
        Recordar(e);
        return false;
    }
}

ado::RecordsetPtr ConexionConsolaADO::OpenRS(const QString& sql) {
    try {
        return cn_->Execute(sql.trimmed());
    } catch (const std::exception& e) {
        Recordar(e);
        return nullptr;
    }
}

bool ConexionConsolaADO::EjecutarSentencia(QString& sentencia) {
    sentencia = sentencia.trimmed();
    long long n = 0;
    // The ignore marks are looked at only after a failure, when ExecuteSQL has just set numero_. A
    // statement marked for that number, or for all errors, then counts as done, while the error
    // stays recorded.
    if (ExecuteSQL(sentencia, n)) return true;
    return dbaccess::TraductorErrores::MarcaIgnorarTodo(sentencia) ||
           dbaccess::TraductorErrores::MarcaIgnorarNumero(sentencia, numero_);
}

bool ConexionConsolaADO::IniciarTransaccion() {
    try {
        tx_ = std::make_unique<ado::TransactionGuard>(cn_);
        return true;
    } catch (const std::exception& e) {
        Recordar(e);
        return false;
    }
}

bool ConexionConsolaADO::ConfirmarTransaccion() {
    // The guard leaves tx_ before the commit, so HayTransaccion turns false whether or not the
    // commit works. With no transaction open the answer is false and no error is recorded.
    auto tx = std::move(tx_);
    if (!tx) return false;
    try {
        tx->commit();
        return true;
    } catch (const std::exception& e) {
        Recordar(e);
        return false;
    }
}

bool ConexionConsolaADO::DeshacerTransaccion() {
    auto tx = std::move(tx_);
    // Nothing open counts as success here, unlike in ConfirmarTransaccion, so a call after a
    // commit does no harm.
    if (!tx) return true;
    try {
        tx->rollback();
        return true;
    } catch (const std::exception& e) {
        Recordar(e);
        return false;
    }
}

bool ConexionConsolaADO::TrabajoPendiente() {
    try {
        return tx_ && tx_->pendingOnServer();
    } catch (const std::exception&) {
        return true;  // unknown: nothing is named as kept on a guess
    }
}

QString ConexionConsolaADO::ExecuteScript(const QString& archivo, bool& finalizadoOk) {
    return EjecutarArchivoEnSesion(*cn_, archivo, finalizadoOk);
}

QString EjecutarArchivoEnSesion(ado::Connection& cn, const QString& archivo, bool& finalizadoOk) {
    // CONCAT_WS drops NULL arguments, which would shift the later positions, so the character set
    // for results and the database become empty text when NULL and the split gives nine parts.
    // CHAR(1) separates them because sql_mode itself contains commas.
    const QString ajustes = cn.scalar(QStringLiteral(
        "SELECT CONCAT_WS(CHAR(1), @@SESSION.sql_mode, @@character_set_client, @@character_set_connection, "
        "IFNULL(@@character_set_results, ''), @@collation_connection, @@time_zone, IF(@@foreign_key_checks, 1, 0), "
        "IF(@@unique_checks, 1, 0), "
        "IFNULL(DATABASE(), ''))"));
    const QStringList a = ajustes.split(QChar(1));
    // Runs on both exits below. A failure while restoring is swallowed so that it does not replace
    // the script's answer or its exception.
    const auto reponer = [&] {
        if (a.size() != 9) return;
        try {
            // collation_connection comes after character_set_connection because setting the
            // character set resets the collation to that set's default. An empty a[3] goes back as
            // NULL, undoing the IFNULL of the query.
            cn.Execute(QStringLiteral("SET SESSION sql_mode = ") + ado::sqlLiteral(a[0]) +
                       QStringLiteral(", character_set_client = ") + ado::sqlLiteral(a[1]) +
                       QStringLiteral(", character_set_connection = ") + ado::sqlLiteral(a[2]) +
                       QStringLiteral(", character_set_results = ") + (a[3].isEmpty() ? QStringLiteral("NULL") : ado::sqlLiteral(a[3])) +
                       QStringLiteral(", collation_connection = ") + ado::sqlLiteral(a[4]) +
                       QStringLiteral(", time_zone = ") + ado::sqlLiteral(a[5]) + QStringLiteral(", foreign_key_checks = ") +
                       QString::number(a[6].toInt()) + QStringLiteral(", unique_checks = ") + QString::number(a[7].toInt()));
            // Empty means no database was selected when the settings were read, so there is none
            // to return to.
            if (!a[8].isEmpty()) cn.Execute(QStringLiteral("USE ") + ado::sqlIdentifier(a[8]));
        } catch (const std::exception&) {
        }
    };
    try {
        const QString r = EjecutarArchivoScript(cn, archivo, finalizadoOk);
        reponer();
        return r;
    } catch (...) {
        reponer();
        throw;
    }
}

QString EjecutarArchivoScript(ado::Connection& cn, const QString& archivo, bool& finalizadoOk) {
    finalizadoOk = false;
    const dbaccess::ScriptSql script = dbaccess::ScriptSql::Leer(archivo);
    const QStringList& sentencias = script.Sentencias();
    // Thrown before the transaction starts, so an empty script sends nothing to the server.
    if (sentencias.isEmpty()) throw VbError(0, QStringLiteral("El Script esta vacio o no existe"));
    const QString kCrLf = QStringLiteral("\r\n");
    auto linea = [](const QString& s) { return ado::sqlCommentText(s.left(200)); };
    int hechas = 0;
    qsizetype confirmadas = 0;  // statements up to the last definition, which the server made permanent
    ado::TransactionGuard tx(cn.shared_from_this());
    for (qsizetype k = 0; k < sentencias.size(); ++k) {
        // A skipped statement is left out of hechas but keeps its place in the numbering used by
        // the failure report.
        if (script.AyudaDeCarga(k)) continue;
        try {
            script.Ejecutar(cn, k);
        } catch (const std::exception& e) {
            QString error = QString::fromUtf8(e.what());
            if (const auto* a = dynamic_cast<const ado::AdoError*>(&e); a && !a->errors().isEmpty())
                error = dbaccess::TraductorErrores::TextoServidor(a->errors().first().description);
            else if (const auto* v = dynamic_cast<const VbError*>(&e))
                error = v->description();
            // If the rollback fails as well, that second error is ignored so the report still
            // names the statement that stopped the run.
            try {
                tx.rollback();
            } catch (const std::exception&) {
            }
            QString r = QStringLiteral("Error Ejecutando Script: falló la sentencia ") + QString::number(k + 1) +
                        QStringLiteral(" de ") + QString::number(sentencias.size()) + QStringLiteral(": ") + linea(sentencias[k]) +
                        kCrLf + error + kCrLf;
            r += confirmadas == 0 ? QStringLiteral("No se afectó ningún registro.")
                                  : QStringLiteral("Quedaron hechas las ") + QString::number(confirmadas) +
                                        QStringLiteral(" primeras sentencias, hasta la última definición (CREATE, ALTER, DROP...), "
                                                       "que el servidor confirma; las siguientes se deshicieron.");
            return r;
        }
        ++hechas;
        // A statement with an object in Tipos() is treated as a definition, which the server
        // commits implicitly. With five statements of which the third is a CREATE TABLE,
        // confirmadas becomes 3; if the fifth then fails, the answer names statement 5 of 5 and
        // reports the first 3 as kept.
        if (!script.Tipos()[k].object.isEmpty()) confirmadas = k + 1;
    }
    // This stands outside the try block, so an exception from the commit reaches the caller with
    // finalizadoOk still false.
    tx.commit();
    finalizadoOk = true;
    return QStringLiteral("Sentencias Ejecutadas: ") + QString::number(hechas);
}

}  // namespace telvar::scripts
