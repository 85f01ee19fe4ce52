#pragma once
// Creates a company database: the schema of every table the system uses and, unless told
// otherwise, the starter company; optionally the shared server accounts of the program
// (CuentasCompartidas.h, main/serveraccounts).
#include <QString>
#include <QStringList>
#include <stdexcept>

#include "AdoRunner.h"
#include "CuentasCompartidas.h"
#include "ServerGrants.h"
#include "StatementRunner.h"

namespace telvar::schema {

using ado::AdoRunner;
using ado::StatementRunner;

// The routine of the program database that the guest account may call: user and typed password
// in, "level|password state|active|user" out ("" when the user does not exist).
inline constexpr const char* kAccessRoutine = ado::kAccessRoutine;
// A user of levels 0 to 3 changes his own password: user, current and new password in; 1 when
// changed, 0 when refused (wrong current password, another level's account calling, unknown user).
inline constexpr const char* kPasswordRoutine = "fn_cambiar_clave";
// A supervisor's password check: user and typed password in, "level|-1" (right) or "level|0"
// out, NULL for an unknown user. No digest leaves it.
inline constexpr const char* kSupervisorRoutine = "fn_clave_supervisor";
// The stored password of a user's mail profile: user and typed password in, the stored form
// out (NULL for another account, a wrong password or no profile).
inline constexpr const char* kMailPasswordRoutine = "fn_clave_correo";
// The schema file that (re)creates the routines above; upgrades run it again.
inline constexpr const char* kSecurityRoutinesFile = "10_security_routines.sql";
// The triggers that keep each document header's totals with its lines.
inline constexpr const char* kDocumentTotalsFile = "11_document_totals.sql";
// A closed month's vouchers, documents and balances refused at the server; upgrades, the
// restore and the year close run it again.
inline constexpr const char* kClosedMonthsFile = "17_closed_months.sql";
// The branch exchange's map and the products without barcode; upgrades run it again.
inline constexpr const char* kSyncMapFile = "18_sync_map.sql";
// The voucher type, rights and procedures the container runs need; upgrades run it again.
inline constexpr const char* kContainersFile = "12_containers.sql";
// The views of the price lists the recalculation offers; upgrades run it again.
inline constexpr const char* kPriceListViewsFile = "13_price_lists.sql";
// The view of the receivables documents with their payments the year closing crosses; upgrades
// run it again.
inline constexpr const char* kReceivablesViewFile = "14_receivables.sql";
// The counter screens' price-code function and customer list; upgrades run it again.
inline constexpr const char* kCounterFile = "13_counter.sql";
// The staging table of a container's costed goods lines; the invoicing window and the upgrade
// make the table from it where it is missing.
inline constexpr const char* kContainerStagingFile = "13_container_staging.sql";
// The merge of two third-party codes (procedure CambiarCliente); upgrades run it again.
inline constexpr const char* kThirdPartyMergeFile = "15_third_party_merge.sql";
// The views the document window's panel tools read; upgrades run it again.
inline constexpr const char* kDocumentImportViewsFile = "14_document_imports.sql";

// The voucher types and views of the master window's order and count panels; upgrades run it again.
inline constexpr const char* kToolPanelsFile = "15_tool_panels.sql";
// The import declarations an entry line names; upgrades make the table from it where missing.
inline constexpr const char* kImportDeclarationsFile = "16_import_declarations.sql";
// The counters' functions (a number raised and read in one round trip); upgrades run it again.
inline constexpr const char* kCountersFile = "19_counters.sql";

// A statement of a schema file that the server refused.
class SchemaError : public std::runtime_error {
public:
    SchemaError(const QString& file, int line, const QString& reason);
    const QString& file() const { return file_; }
    int line() const { return line_; }

private:
    QString file_;
    int line_;
};

// Definitions shipped with the program, each a name and its text.
struct CentralDefinitions {
    QList<std::pair<QString, QString>> forms, reports, views;
};

// The shared accounts' passwords and hosts (SharedAccountOptions) come with the company's own:
// Admin's password is also the program user's.
struct CompanyOptions : SharedAccountOptions {
    QString database;             // letters, digits and "_" only
    int fiscalYear = 0;           // four digits; 0 means the current year
    bool starterData = true;
    // With the starter data: the sample vouchers of its ledger (the costs of a starter container).
    bool starterLedger = true;
    // Program users "root" and "Admin" (stored as the server's password digest).
    QString rootPassword;
    // The starter's cashier "Caja": an initial password of its own (never Admin's), asked to be
    // changed at its first sign-in like Admin's. Made at random when left empty.
    QString cashierPassword;
    // Shared server accounts: "Invitado", "Nivel0".."Nivel3" and "Admin", made for the hosts of
    // accountHosts only.
    bool serverAccounts = false;

    // Settings from the environment (see docs/schema.md): TELVAR_COMPANY_DB,
    // TELVAR_FISCAL_YEAR, TELVAR_ACCOUNT_HOST, TELVAR_PW_ROOT, TELVAR_PW_ADMIN, TELVAR_PW_CAJA,
    // TELVAR_PW_INVITADO, TELVAR_PW_NIVEL0 .. TELVAR_PW_NIVEL3. Passwords not set stay empty.
    static CompanyOptions fromEnvironment();
    // Fills every password left empty from section "Cuentas" of the installation settings
    // (InstallationSettings), generating and storing there the ones it lacks, so that every
    // company of an installation shares them; root's from and into the server administrator's
    // settings (ServerSettings), where a copy an earlier installation left in the installation
    // settings is moved. False when the settings cannot be written.
    bool takeInstallationPasswords();
    int year() const;
};

class CompanyDatabase {
public:
    static bool isValidName(const QString& database);
    // Why a new company cannot take `database` as its name, in the program's words (empty when
    // it can): letters without accents, digits and "_", and rights the server can hold on it.
    static QString nameRefusal(const QString& database);
    static bool exists(StatementRunner& db, const QString& database);
    // Creates the database, loads the schema files and the starter data, and leaves the
    // runner's connection in the new database. A database of that name must not exist.
    // On any failure the half-made database is dropped and the error rethrown. Returns the
    // server accounts that existed already (their passwords were kept; grantServerAccounts).
    static QStringList create(StatementRunner& db, const CompanyOptions& options);
    // The central configuration database a workstation pulls definitions from: the schema and
    // the starter menus, the shipped definitions in the definition tables, no program user;
    // the guest account reads it and writes nothing (created when missing, with
    // options.guestPassword). Same failure rule as create().
    static void createCentral(StatementRunner& db, CompanyOptions options, const CentralDefinitions& definitions);
    // Runs one embedded file statement by statement in the current database.
    static void runFile(StatementRunner& db, const QString& fileName);
    // Text as an SQL string literal (quotes and backslashes escaped).
    static QString quoted(const QString& text);
};

}  // namespace telvar::schema
