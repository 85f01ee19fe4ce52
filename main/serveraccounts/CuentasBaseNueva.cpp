/*
 * Readies the server accounts that work with a newly made database. It finds an account able to
 * create databases, asking for an administrator's when the session's is not enough, grants rights
 * to the shared and user accounts, and gives each database a locked account to act as definer of
 * its stored objects. That account's name is computed from the database name alone, so the code
 * that rewrites definers and the code that creates the account agree without sharing state. Grant
 * failures are gathered as text for the caller, while those of the definer account are thrown.
 */
#include "CuentasBaseNueva.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include "AdoRunner.h"
#include "ServerGrants.h"
#include "Ask.h"
#include "Connection.h"
#include "CuentasRestauracion.h"
#include "Field.h"
#include "Fields.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "TsrADO.h"
#include "TsrParametros.h"

namespace telvar::schema {

using dbaccess::TsrADO;

namespace {

// What a program user's own account may do on the new year's database.
const QString kDerechosUsuario = QStringLiteral(
    "SELECT, INSERT, UPDATE, DELETE, CREATE, REFERENCES, INDEX, CREATE TEMPORARY TABLES, SHOW VIEW, EXECUTE");

// The connection may create databases on its server.
bool PuedeCrearBD(TsrADO& ed) {
    // No missing right means yes. A lost connection or an error while reading the grants counts as
    // no, so the caller goes on to ask for another account.
    try {
        return ed.CN() && DerechosQueFaltan(*ed.CN(), {QStringLiteral("CREATE")}).isEmpty();
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

// usuario and clave go in as the session's account and come out as the one to use; they change
// only when the result is true by way of the dialog. The typed account is not tried here, so the
// caller finds out when it connects.
bool CuentaDestino(const QString& host, const QString& puerto, QString& usuario, QString& clave, const QString& titulo) {
    {
        // The trial connection lives in its own block and is gone before the dialog waits for the
        // user.
        TsrADO prueba;
        ado::ConnectionPtr cn;
        if (prueba.AbrirCN(cn, dbaccess::MYSQL50, host, QString(), usuario, clave, puerto) && PuedeCrearBD(prueba)) return true;
    }
    TsrParametros p;
    p.Add(QStringLiteral("Cuenta_Administrador"), QStringLiteral("TEXTO"));
    p.Add(QStringLiteral("Clave"), QStringLiteral("TEXTO"), QStringLiteral("PASSWORD"));
    Ask::msgBox(QStringLiteral("La cuenta de la sesión no puede crear Bases de Datos en el servidor << ") + host +
                    QStringLiteral(" >>.\r\nDigite la cuenta de un administrador del servidor."),
                vbInformation, titulo);
    if (!DialogoParametros(p)) return false;
    const QString cuenta = p.Item(QStringLiteral("Cuenta_Administrador")).Valor().toText();
    // An empty account name counts as a cancel, and both arguments are still untouched at this
    // point.
    if (cuenta.isEmpty()) return false;
    usuario = cuenta;
    clave = p.Item(QStringLiteral("Clave")).Valor().toText();
    return true;
}

// The shared accounts get those of the account table, a user's own account the year's set,
// reading table by table. Each account on every host the server knows it by. A user's account is
// granted only when it is already the program's: a name a backup brings never draws in another
// account of the server.
QString DerechosCuentas(TsrADO& admin, const QStringList& usuarios, const QString& baseDatos, QStringList* omitidas) {
    // Collects one note per failure; an empty result means that no grant failed.
    QStringList notas;
    QStringList cuentas = ado::ServerGrants::sharedAccounts();
    for (const QString& u : usuarios) {
        // The server's own administrator holds every right already.
        if (u.isEmpty() || u == QLatin1String("root") || cuentas.contains(u, Qt::CaseInsensitive)) continue;
        // The list is also what duplicates are checked against, ignoring case: after "Ana", "ana"
        // is skipped.
        cuentas << u;
    }
    if (!admin.CN()) return QStringLiteral("No se aplicaron privilegios: no hay conexión con el Servidor");
    ado::AdoRunner runner(*admin.CN());
    for (const QString& cuenta : cuentas) {
        // The server keeps one row per user and host, and rights belong to that pair, so each host
        // needs its own grant.
        auto hosts = admin.OpenRS(QStringLiteral("SELECT Host FROM mysql.user WHERE User = ") + TsrADO::Literal(cuenta));
        if (!hosts) {
            notas << QStringLiteral("No se aplicaron privilegios a << ") + cuenta + QStringLiteral(" >> ") + admin.LastErrorDesc();
            continue;
        }
        // A user with no account on the server is passed over without a note.
        if (hosts->isEOF()) continue;
        const bool compartida = ado::ServerGrants::accountRights(cuenta).known;
        QString motivo;
        // An account outside the program goes to omitidas with the reason, apart from the
        // failures; if the caller passes null, it is skipped silently.
        if (!compartida && !ado::ServerGrants::programAccount(runner, cuenta, motivo)) {
            if (omitidas)
                *omitidas << QStringLiteral("No se dieron privilegios a la cuenta << ") + cuenta +
                                 QStringLiteral(" >> del Servidor: no es de un usuario del programa (") + motivo + u')';
            continue;
        }
        for (; !hosts->isEOF(); hosts->MoveNext()) {
            const QString host = (*hosts)["Host"].Value().toText();
            // Caught per host, so a failure on one does not stop the remaining hosts or accounts.
            try {
                if (compartida) {
                    ado::ServerGrants::applyAccountRights(runner, cuenta, host, baseDatos);
                } else {
                    // SELECT is taken out of the database-wide set, since granted there it would
                    // cover every table; the next call gives the read rights separately.
                    ado::ServerGrants::setDatabaseRights(runner, cuenta, host, baseDatos,
                                                         ado::ServerGrants::withoutSelect(kDerechosUsuario));
                    ado::ServerGrants::applyUserReadRights(runner, cuenta, host, baseDatos);
                }
            } catch (const std::exception& e) {
                notas << QStringLiteral("No se aplicaron privilegios a << ") + cuenta + QLatin1Char('@') + host +
                             QStringLiteral(" >> ") + QString::fromUtf8(e.what());
            }
        }
    }
    return notas.join(QStringLiteral("\r\n"));
}

// The same database name always gives the same account, and a different letter case gives another.
// The prefix and 24 hexadecimal digits make 30 characters, within the server's limit of 32 for
// user names.
QString CuentaObjetos(const QString& baseDatos) {
    return QStringLiteral("tvobj_") +
           QString::fromLatin1(QCryptographicHash::hash(baseDatos.toUtf8(), QCryptographicHash::Sha1).toHex().left(24));
}

// Points a CREATE statement at this database's own definer account. Text without such a definer,
// or with one of another form or host, comes back unchanged.
QString ConCuentaObjetos(const QString& texto, const QString& baseDatos) {
    // Only in the statement's head, where the server writes the definer.
    static const QRegularExpression definidor(QStringLiteral("^\\s*CREATE\\b[^`]*DEFINER\\s*=\\s*(`tvobj_[0-9a-f]{24}`)@`localhost`"),
                                              QRegularExpression::CaseInsensitiveOption);
    // [^`]* cannot cross a backtick, so the match must be the first quoted name after CREATE; a
    // similar text in the body is never touched.
    const QRegularExpressionMatch m = definidor.match(texto);
    if (!m.hasMatch()) return texto;
    QString r = texto;
    // The captured group includes its backticks, so the new name must arrive already quoted. The
    // host after it stays.
    r.replace(m.capturedStart(1), m.capturedLength(1), ado::sqlIdentifier(CuentaObjetos(baseDatos)));
    return r;
}

// Can be repeated for the same database, since an existing account is kept. The lock prevents
// logins, yet objects defined by the account still run with its rights, which are the Admin set
// limited to this database.
void PrepararCuentaObjetos(ado::Connection& cn, const QString& baseDatos) {
    const QString cuenta = TsrADO::Literal(CuentaObjetos(baseDatos)) + QStringLiteral("@'localhost'");
    cn.Execute(QStringLiteral("CREATE USER IF NOT EXISTS ") + cuenta + QStringLiteral(" ACCOUNT LOCK"));
    cn.Execute(ado::ServerGrants::grantOnDatabase(ado::ServerGrants::accountRights(QStringLiteral("Admin")).database, baseDatos, cuenta));
}

}  // namespace telvar::schema
