/*
 * Makes and maintains the shared accounts by sending statements built with ado::ServerGrants
 * through the runner the caller passes. The server keeps an account as one entry per name and
 * host, so the work goes host by host and, inside that, account by account. The passwords come
 * from SharedAccountOptions, and what comes back are the entries found or changed, as "name@host".
 * Nothing is kept between calls and nothing is rolled back, so a run that stops halfway leaves the
 * earlier entries done.
 */
#include "CuentasCompartidas.h"

#include <stdexcept>

#include "PasswordDigest.h"
#include "ServerGrants.h"
#include "SqlText.h"

namespace telvar::schema {
namespace {

const char kGuest[] = "Invitado";
const char kAdmin[] = "Admin";

QString quoted(const QString& text) { return ado::sqlLiteral(text, ado::SqlQuote::Escaped); }

// The last character of a level account's name is its index: "Nivel2" gives 2 and so
// levelPasswords[2]. A shared account named otherwise needs its own branch above, because a name
// without a final digit converts to 0 and would take level 0's password.
QString passwordOf(const SharedAccountOptions& o, const QString& account) {
    if (account == QLatin1String(kGuest)) return o.guestPassword;
    if (account == QLatin1String(kAdmin)) return o.adminPassword;
    return o.levelPasswords[account.right(1).toInt()];
}

}  // namespace

void SharedAccountOptions::addAccountHosts(const QString& hosts) {
    // With the default hosts in place, "192.168.1.%, localhost,," adds one entry: blanks and
    // repeats are dropped. A repeated host would make grantServerAccounts report accounts it had
    // just created as existing.
    for (const QString& h : hosts.split(u',', Qt::SkipEmptyParts))
        if (!h.trimmed().isEmpty() && !accountHosts.contains(h.trimmed())) accountHosts << h.trimmed();
}

bool SharedAccountOptions::hasPasswords() const {
    bool empty = adminPassword.isEmpty() || guestPassword.isEmpty();
    for (const QString& p : levelPasswords) empty = empty || p.isEmpty();
    return !empty;
}

QStringList grantServerAccounts(StatementRunner& db, const QString& database, const SharedAccountOptions& options) {
    // All the arguments are checked before the first statement, so a refused call leaves the
    // server as it was.
    if (!ado::ServerGrants::nameRefusal(database).isEmpty())
        throw std::invalid_argument("invalid database name: " + database.toStdString());
    // A known or empty password must never reach an account.
    if (!options.hasPasswords()) throw std::invalid_argument("the server accounts need passwords");
    if (options.accountHosts.isEmpty()) throw std::invalid_argument("no host for the server accounts");
    QStringList existing;
    for (const QString& host : options.accountHosts) {
        for (const QString& account : ado::ServerGrants::sharedAccounts()) {
            // Asked before the account is created, since afterwards both cases would count 1.
            const bool had = db.scalar(QStringLiteral("SELECT COUNT(*) FROM mysql.user WHERE User = %1 AND Host = %2")
                                           .arg(quoted(account), quoted(host))) != QLatin1String("0");
            if (had) existing << account + u'@' + host;
            try {
                // Only the digest travels: the process list never shows a password.
                db.execute(ado::ServerGrants::createUser(account, host, passwordOf(options, account), true));
            } catch (const std::exception&) {
                throw std::runtime_error("server accounts: could not create the account " + account.toStdString());
            }
            // Runs for accounts that existed too: that is how an account made for one company gets
            // its rights on the next.
            ado::ServerGrants::applyAccountRights(db, account, host, database);
            // The administrator's backup copies the routines and triggers whole: the server
            // shows a routine's text only to its definer or to who may read its table.
            if (account == QLatin1String(kAdmin))
                db.execute(ado::ServerGrants::grantOnTable(QStringLiteral("SELECT"), QStringLiteral("mysql"), QStringLiteral("proc"),
                                                           ado::ServerGrants::account(account, host)));
        }
    }
    return existing;
}

QStringList restoreSharedPasswords(StatementRunner& db, const SharedAccountOptions& options) {
    QStringList restored;
    for (const QString& host : options.accountHosts) {
        for (const QString& account : ado::ServerGrants::sharedAccounts()) {
            if (account == QLatin1String(kAdmin)) continue;  // keeps its own
            const QString password = passwordOf(options, account);
            // hasPasswords is not asked here, so a missing setting skips its account instead of
            // emptying the password.
            if (password.isEmpty()) continue;
            const QString held = db.scalar(QStringLiteral("SELECT authentication_string FROM mysql.user WHERE User = %1 AND Host = %2")
                                               .arg(quoted(account), quoted(host)));
            // A null answer means no such entry. An equal digest needs no statement and stays out
            // of the returned list.
            if (held.isNull() || held == ado::passwordDigest(password)) continue;
            db.execute(ado::ServerGrants::setPasswordDigest(account, host, ado::passwordDigest(password)));
            restored << account + u'@' + host;
        }
    }
    return restored;
}

void grantCentralGuest(StatementRunner& db, const QString& database, const SharedAccountOptions& options) {
    // The other passwords are not used here and may be empty.
    if (options.guestPassword.isEmpty()) throw std::invalid_argument("the guest account needs a password");
    const QString guest = QString::fromLatin1(kGuest);
    for (const QString& host : options.accountHosts) {
        db.execute(ado::ServerGrants::createUser(guest, host, options.guestPassword, true));
        db.execute(ado::ServerGrants::grantOnDatabase(QStringLiteral("SELECT, SHOW VIEW"), database,
                                                      ado::ServerGrants::account(guest, host)));
        ado::ServerGrants::grantScratch(db, guest, host);
    }
}

}  // namespace telvar::schema
