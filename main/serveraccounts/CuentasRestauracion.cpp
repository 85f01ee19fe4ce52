/*
 * Names a restore's temporary objects, checks the rights it needs and clears away what an
 * interrupted one left. One generated name ties everything together: the account, the scratch
 * database, the comment on the new database and the server lock all carry it. The cleanup can
 * therefore judge each leftover by asking whether that name is still in use. It relies on the
 * rights check first, because without a full view of the connections it could not tell a dead
 * restore from a running one.
 */
#include "CuentasRestauracion.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QSet>

#include "Connection.h"
#include "Recordset.h"
#include "SqlText.h"

namespace telvar::schema {

namespace {

// LimpiarSobrantes spells this prefix out again in its LIKE patterns, so both must change
// together. The backslash there makes the underscore literal instead of a wildcard.
const QString kPrefijo = QStringLiteral("tvrst_");

}  // namespace

QString MarcaRestauracion(ado::Connection& cn, const QString& baseDatos) {
    auto rs = cn.Execute(QStringLiteral("SELECT SCHEMA_COMMENT FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = ") +
                         ado::sqlLiteral(baseDatos, ado::SqlQuote::Escaped));
    const QString marca = rs && !rs->isEOF() ? (*rs)[0].Value().toText() : QString();
    // A database with an ordinary comment, or one that does not exist, gives an empty mark.
    return marca.startsWith(kPrefijo) ? marca : QString();
}

QString NombreRestauracion() {
    // Gives names such as "tvrst_1700000000_9f3a01c". The random part is hexadecimal and cannot
    // end in "o", which leaves that letter free to mark the side database.
    return kPrefijo + QString::number(QDateTime::currentSecsSinceEpoch()) + u'_' +
           QString::number(QRandomGenerator::global()->generate(), 16);
}

QStringList DerechosQueFaltan(ado::Connection& cn, const QStringList& derechos, bool conceder) {
    QSet<QString> tiene, concede;
    // GRANTEE holds the quoted form, so admin@localhost is rebuilt as 'admin'@'localhost'.
    // CURRENT_USER() is the entry the server matched at sign-in, whose host may be a pattern.
    for (auto rs = cn.Execute(QStringLiteral(
             "SELECT PRIVILEGE_TYPE, IS_GRANTABLE FROM information_schema.USER_PRIVILEGES WHERE GRANTEE = "
             "CONCAT('''', SUBSTRING_INDEX(CURRENT_USER(), '@', 1), '''@''', SUBSTRING_INDEX(CURRENT_USER(), '@', -1), '''')"));
         rs && !rs->isEOF(); rs->MoveNext()) {
        const QString d = (*rs)[0].Value().toText().toUpper();
        tiene.insert(d);
        if ((*rs)[1].Value().toText().compare(QStringLiteral("YES"), Qt::CaseInsensitive) == 0) concede.insert(d);
    }
    QStringList faltan;
    bool sinConceder = false;
    for (const QString& d : derechos) {
        if (!tiene.contains(d.toUpper())) faltan << d;
        else if (conceder && !concede.contains(d.toUpper())) sinConceder = true;
    }
    // Added once, however many rights lack it: asking for CREATE USER and SELECT when both are
    // held but SELECT cannot be passed on gives just "GRANT OPTION".
    if (sinConceder) faltan << QStringLiteral("GRANT OPTION");
    return faltan;
}

void LimpiarSobrantes(ado::Connection& cn) {
    try {
        // Without the whole list of connections a restore running elsewhere would look dead.
        if (!DerechosQueFaltan(cn, {QStringLiteral("PROCESS")}).isEmpty()) return;
        QSet<QString> vivas;
        // Users and databases go into one set because they share the name: a connection signed in
        // as the restore's account protects its scratch database even with no database selected.
        for (auto rs = cn.Execute(QStringLiteral("SELECT LOWER(USER), LOWER(DB) FROM information_schema.PROCESSLIST "
                                                 "WHERE USER LIKE 'tvrst\\_%' OR DB LIKE 'tvrst\\_%'"));
             rs && !rs->isEOF(); rs->MoveNext()) {
            vivas.insert((*rs)[0].Value().toText());
            vivas.insert((*rs)[1].Value().toText());
        }
        // A running restore holds the lock of its scratch name from before it makes anything.
        const auto sobrante = [&](const QString& nombre) {
            // A restore's side database of old tables ("<scratch>o") lives with its scratch one.
            const QString n = nombre.toLower();
            // For "tvrst_17_abo" a connection on "tvrst_17_ab" is enough to keep it.
            if (vivas.contains(n) || (n.endsWith(u'o') && vivas.contains(n.chopped(1)))) return false;
            for (const QString& l : {nombre, nombre.endsWith(u'o') ? nombre.chopped(1) : nombre}) {
                auto rs = cn.Execute(QStringLiteral("SELECT IS_FREE_LOCK(") + ado::sqlLiteral(l, ado::SqlQuote::Escaped) + u')');
                // Any answer but 1, NULL included, counts as in use, so doubt keeps the object.
                if (!rs || rs->isEOF() || (*rs)[0].Value().toText() != QLatin1String("1")) return false;
            }
            return true;
        };
        QStringList cuentas, bases;
        for (auto rs = cn.Execute(QStringLiteral("SELECT User, Host FROM mysql.user WHERE User LIKE 'tvrst\\_%'")); rs && !rs->isEOF();
             rs->MoveNext())
            if (sobrante((*rs)[0].Value().toText()))
                cuentas << ado::sqlLiteral((*rs)[0].Value().toText(), ado::SqlQuote::Escaped) + u'@' +
                           ado::sqlLiteral((*rs)[1].Value().toText(), ado::SqlQuote::Escaped);
        for (auto rs = cn.Execute(QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE 'tvrst\\_%'"));
             rs && !rs->isEOF(); rs->MoveNext())
            if (sobrante((*rs)[0].Value().toText())) bases << (*rs)[0].Value().toText();
        // New databases whose restore did not end.
        QStringList sinTerminar;
        for (auto rs = cn.Execute(QStringLiteral("SELECT SCHEMA_NAME, SCHEMA_COMMENT FROM information_schema.SCHEMATA WHERE "
                                                 "SCHEMA_COMMENT LIKE 'tvrst\\_%'"));
             rs && !rs->isEOF(); rs->MoveNext())
            if (sobrante((*rs)[1].Value().toText())) sinTerminar << (*rs)[0].Value().toText();
        // These were judged by their comment, not their own name: "empresa" marked "tvrst_17_ab"
        // goes when that restore is gone. IF EXISTS lets two cleanups run at once without one
        // failing on what the other dropped.
        for (const QString& b : sinTerminar) cn.Execute(QStringLiteral("DROP DATABASE IF EXISTS ") + ado::sqlIdentifier(b));
        for (const QString& c : cuentas) cn.Execute(QStringLiteral("DROP USER IF EXISTS ") + c);
        for (const QString& b : bases) cn.Execute(QStringLiteral("DROP DATABASE IF EXISTS ") + ado::sqlIdentifier(b));
    } catch (const std::exception&) {
        // An account that may not see or drop them leaves them to one that may.
    }
}

}  // namespace telvar::schema
