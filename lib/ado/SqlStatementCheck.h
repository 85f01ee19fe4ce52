#pragma once
// What a statement asks of the server, read through the one SQL lexer: whether it loads a file
// of this workstation (LOAD DATA/XML LOCAL), and whether it is one of the kinds a backup of one
// database writes, naming that database only.
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

#include "ParamValue.h"

namespace telvar::ado {

// Whether the statement's code loads a file of the client (LOAD DATA LOCAL or LOAD XML LOCAL);
// `file` gets the file it names (the literal's text) when it does.
bool sqlLoadsLocalFile(QStringView statement, QString* file = nullptr);

// The databases a restore may touch and those it may not.
struct SqlBackupScope {
    QString database;             // the database restored into
    QStringList otherDatabases;   // every other database the restoring account sees
};

// Why a statement is not one of a backup's own kinds, empty when it is: session settings
// (SET of foreign/unique checks, sql_mode, time zone, character sets), DROP and CREATE of
// tables, indexes, views, routines and triggers. No name in it may stand for another database
// or the server's own schemas, and no part of it (a routine's body included) may touch accounts
// or rights, files, global settings, other databases or run statement text of its own.
QString sqlBackupStatementRefusal(QStringView statement, const SqlBackupScope& scope);

// Whether the statement only reads: one SELECT, nothing after it, and none of the words that
// reach beyond rows (files, accounts, global settings, statement text built at run time). The
// server's read-only mode is what refuses a write a function of it would make: this only tells
// which statements to try so.
bool sqlPlainRead(QStringView statement);

// A key of a read's ORDER BY as one of its output columns: by name, or by its place (from 1)
// with no name.
struct SqlOutputOrder {
    QString column;
    int position = 0;
    bool descending = false;
};

// A plain read as it can stand as a derived table of a larger read: its text without the ";"
// that ends it and, with `liftOrder`, without its ORDER BY, whose keys come as the read's
// output columns, for the larger read to order its rows by. nullopt when it cannot stand so: not
// a plain read, a quote, comment or parenthesis left open, code in a comment the server runs
// ("/*!"), a union at its top; with `liftOrder`
// also a key that is not a place or a column its select list names (an expression, a column
// read but not selected), or anything after the keys (LIMIT, FOR UPDATE, ...).
struct SqlDerivedRead {
    QString read;
    QList<SqlOutputOrder> order;
};
std::optional<SqlDerivedRead> sqlDerivedRead(QStringView read, bool liftOrder);

// A read in the server's read-only mode ("SET STATEMENT tx_read_only = 1 FOR " and the read), and
// the read such a statement holds (its form in any case), nullopt for any other statement. The
// connection runs that form on the driver, which reports no columns for it, as its read in a
// read-only transaction of its own.
QString sqlReadOnlyRead(const QString& read);
std::optional<QString> sqlReadOnlyInner(const QString& statement);

// A table or column name read from a company's definitions (its blanks around trimmed), quoted
// as sqlIdentifier does; nullopt when it is empty or holds a dot, with which it could name a
// table of another database.
std::optional<QString> sqlOwnName(const QString& name);

// What a statement of a script acts on: its first word ("INSERT", "SET", "CREATE", ...) and,
// after CREATE, DROP, ALTER or RENAME, the kind of object it names ("TABLE", "VIEW",
// "TRIGGER", "PROCEDURE", ...). Upper case, empty when missing; the code of versioned
// comments counts as the server reads it.
struct SqlStatementKind {
    QString verb;
    QString object;
};
SqlStatementKind sqlStatementKind(QStringView statement);

// A write's text with the values it writes as "?" markers, each value appended to `values` in
// order: a single-quoted text or a whole number that is a whole item of a VALUES row or of a
// CALL's arguments, or the whole right side of `name =`. Anything else stays as written, so
// that the marked text reads as the written one did: a text and an integer bind as the same
// literal would read, and no function's argument changes its type. Statements that differ
// only in such values then share one kept statement. nullopt for a text with markers of its own.
std::optional<QString> sqlValuesAsMarkers(QStringView statement, QList<ParamValue>& values);

}  // namespace telvar::ado
