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

}  // namespace telvar::schema
