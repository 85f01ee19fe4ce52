#pragma once
// Splits a text of SQL statements the way the mysql client reads it: statements end at
// the current delimiter (";" until a "DELIMITER" line changes it), outside quotes and
// comments. Line comments are dropped; block comments stay with their statement.
#include <QString>
#include <QStringList>

namespace telvar::schema {

struct SqlStatement {
    QString text;   // without the delimiter
    int line = 0;   // line of the text where the statement starts (1-based)
};

QList<SqlStatement> splitSqlScript(const QString& script);

// A file that drops its triggers and makes them again, run so that no table is ever left with
// fewer guards than it had: `before` makes every new trigger beside the old one under a second
// name (the first that cannot be made stops the run before anything is dropped: `after` then
// takes the ones made away), the file follows, and `after` drops the second names once the
// file has gone through. A file stopped half-way leaves the second names guarding.
struct TriggerReplacement {
    QList<SqlStatement> before;
    QList<SqlStatement> after;
};
TriggerReplacement triggerReplacement(const QList<SqlStatement>& file);

}  // namespace telvar::schema
