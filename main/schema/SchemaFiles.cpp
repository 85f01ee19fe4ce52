/*
 * Lists and reads the SQL texts embedded as Qt resources. The two-digit prefix of a name decides
 * both its group and, through the sort by name, its place in the load order.
 */
#include "SchemaFiles.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

namespace telvar::schema {
namespace {

const char* const kFolder = ":/schema";

// Files named "NN_*.sql": the definitions are numbered below 50, the starter data from 50.
QStringList filesNumbered(bool starter) {
    QStringList out;
    const QStringList all = QDir(QString::fromLatin1(kFolder)).entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    for (const QString& f : all) {
        bool ok = false;
        const int number = f.left(2).toInt(&ok);
        // "01_configuration.sql" gives 1 and is a definition, "50_starter_company.sql" gives 50
        // and is starter data; "1_x.sql" is skipped because "1_" is no number. The size is tested
        // before at(2) reads the third character.
        if (!ok || f.size() < 4 || f.at(2) != QLatin1Char('_')) continue;
        if ((number >= 50) == starter) out << f;
    }
    return out;
}

}  // namespace

QStringList schemaFiles() { return filesNumbered(false); }
QStringList starterFiles(bool ledger) {
    QStringList files = filesNumbered(true);
    if (!ledger) files.removeAll(QString::fromLatin1(kStarterLedgerFile));
    return files;
}

QString schemaFileText(const QString& fileName) {
    QFile f(QString::fromLatin1(kFolder) + QLatin1Char('/') + fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("schema file not embedded: " + fileName.toStdString());
    return QString::fromUtf8(f.readAll());
}

}  // namespace telvar::schema
