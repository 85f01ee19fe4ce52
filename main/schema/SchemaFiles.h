#pragma once
// The schema and starter-data texts the program carries (embedded from main/resources/schema).
#include <QString>
#include <QStringList>

namespace telvar::schema {

// Table definitions, one file per area, in load order ("01_configuration.sql", ...).
QStringList schemaFiles();
// Starter company data, in load order ("50_starter_company.sql", ...); without `ledger`, less
// the sample vouchers of kStarterLedgerFile.
QStringList starterFiles(bool ledger = true);
inline constexpr char kStarterLedgerFile[] = "60_starter_ledger.sql";
// The entry transfers' window; upgrades run it again.
inline constexpr char kEntryTransfersFile[] = "62_starter_entry_transfers.sql";
// The text of one of those files; throws std::runtime_error when it is not embedded.
QString schemaFileText(const QString& fileName);

}  // namespace telvar::schema
