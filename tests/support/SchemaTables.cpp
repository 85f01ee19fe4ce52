/*
 * Walks the schema scripts statement by statement and runs the CREATE TABLE statements whose name
 * was asked for and is absent from the current database. Tables are therefore made in script
 * order, whatever the order of the request. Names no script defines stay in the list and become
 * the exception.
 */
#include "SchemaTables.h"

#include <QRegularExpression>
#include <stdexcept>

#include "SchemaFiles.h"
#include "SqlScript.h"

namespace telvar::test {

void createSchemaTables(RawOdbc& raw, const QStringList& tables) {
    static const QRegularExpression createTable(QStringLiteral(R"(^\s*CREATE\s+TABLE\s+`?(\w+)`?)"),
                                                QRegularExpression::CaseInsensitiveOption);
    raw.exec(QStringLiteral("SET FOREIGN_KEY_CHECKS = 0"));
    QStringList missing = tables;
    for (const QString& file : telvar::schema::schemaFiles()) {
        for (const auto& statement : telvar::schema::splitSqlScript(telvar::schema::schemaFileText(file))) {
            const auto m = createTable.match(statement.text);
            if (!m.hasMatch()) continue;
            const QString name = m.captured(1);
            // Zero means not asked for or already handled. removeAll also takes out duplicates in
            // the request, and the comparison is case-sensitive.
            if (missing.removeAll(name) == 0) continue;
            const QString exists = raw.scalar(
                QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
                               "AND TABLE_NAME = '%1'").arg(name));
            if (exists == QLatin1String("0")) raw.exec(statement.text);
        }
    }
    // Reached after the known tables were created, and they stay.
    if (!missing.isEmpty())
        throw std::runtime_error("not tables of the schema: " + missing.join(QStringLiteral(", ")).toStdString());
}

}  // namespace telvar::test
