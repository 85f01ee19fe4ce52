/*
 * Runs against a real MariaDB server and checks a company database as the schema and starter files
 * build it: objects present, keys and chart of accounts consistent, triggers keeping derived
 * values, and the starter data. The fixture shares one database among its tests, so a test that
 * writes rows there puts them back or deletes them before it ends. Later tests build further
 * databases beside it, either through the library's own calls or by starting the command-line
 * tool, and then sign in as the accounts made to see what the server allows. Those accounts belong
 * to the whole server, so the tests that need them drop them first and again at the end.
 */
#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "CompanyDbSuite.h"
#include "AdoRunner.h"
#include "Connection.h"
#include "IniFile.h"
#include "SchemaFiles.h"
#include "ServerGrants.h"
#include "SourceRelay.h"

using namespace telvar::test;
using telvar::schema::CompanyDatabase;
using telvar::schema::CompanyOptions;

// The base class takes the fixture itself as its parameter and supplies db(), the company database
// these tests have in common. What one test leaves there, the next one sees.
class CompanyDatabaseTest : public CompanyDbSuite<CompanyDatabaseTest> {
protected:
    // The result comes back as text, which is why counts below are compared with "0" or "14" and
    // not with numbers.
    QString count(const QString& sql) { return db().raw().scalar(sql); }
};

// Takes the list of objects from the files themselves, so a table, trigger or function added to a
// file is checked with no change here. Each CREATE found must have one entry in the server's
// catalog.
TEST_F(CompanyDatabaseTest, EveryFileLoadsWithItsTablesTriggersAndFunctions) {
    // The two lists are joined, and the two names asserted below, one from each kind, guard
    // against an empty or partial list that would let the loop pass with nothing checked.
    QStringList files = telvar::schema::schemaFiles();
    files << telvar::schema::starterFiles();
    ASSERT_TRUE(files.contains(QStringLiteral("01_configuration.sql")));
    ASSERT_TRUE(files.contains(QStringLiteral("50_starter_company.sql")));
    // The first capture is the kind and the second the bare name: "create table if not exists
    // `puc`" gives "table" and "puc". Views and CREATE OR REPLACE do not match, so they go
    // unchecked here.
    static const QRegularExpression created(
        QStringLiteral("CREATE\\s+(TABLE|TRIGGER|FUNCTION)\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?`?([A-Za-z0-9_]+)`?"), QRegularExpression::CaseInsensitiveOption);
    for (const QString& f : files) {
        const QString text = telvar::schema::schemaFileText(f);
        EXPECT_FALSE(text.trimmed().isEmpty()) << f.toStdString();
        auto it = created.globalMatch(text);
        while (it.hasNext()) {
            const auto m = it.next();
            // The pattern ignores case but the comparisons below do not, hence the upper case.
            const QString kind = m.captured(1).toUpper();
            const QString name = m.captured(2);
            QString sql;
            if (kind == QLatin1String("TABLE"))
                sql = QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = '%1'");
            else if (kind == QLatin1String("TRIGGER"))
                sql = QStringLiteral("SELECT COUNT(*) FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = DATABASE() AND TRIGGER_NAME = '%1'");
            else
                sql = QStringLiteral("SELECT COUNT(*) FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = DATABASE() AND ROUTINE_NAME = '%1'");
            // The catalog is asked for the name in lower case, while the message keeps the
            // spelling of the file. DATABASE() limits the search to the company, so an object of
            // the same name in another database does not count.
            EXPECT_EQ(count(sql.arg(name.toLower())), "1") << f.toStdString() << ": " << kind.toStdString() << " "
                                                           << name.toStdString();
        }
    }
    EXPECT_EQ(count("SELECT @@character_set_database"), "utf8mb4");
}

// Statements that name only some columns must work under the strict mode the program pins.
TEST_F(CompanyDatabaseTest, EveryRequiredColumnHasADefaultUnlessItIsAKey) {
    // Strict mode refuses an INSERT that omits a NOT NULL column with no default. The query lists
    // such columns, leaving out the ones the server numbers by itself and those of a primary key,
    // which a statement has to name anyway.
    const auto rows = db().raw().rows(QStringLiteral(
        "SELECT CONCAT(c.TABLE_NAME, '.', c.COLUMN_NAME) FROM information_schema.COLUMNS c "
        "WHERE c.TABLE_SCHEMA = DATABASE() AND c.IS_NULLABLE = 'NO' AND c.COLUMN_DEFAULT IS NULL "
        "AND c.EXTRA NOT LIKE '%auto_increment%' AND c.COLUMN_KEY <> 'PRI' ORDER BY 1"));
    // The whole list is compared, so the test fails both when a new column lacks its default and
    // when the one accepted exception goes away.
    QStringList missing;
    for (const auto& r : rows) missing << r[0];
    // The resolution of a register's numbering has no sensible default.
    EXPECT_EQ(missing, QStringList{QStringLiteral("cajas_res.CodRes")});
}

// Reads the foreign keys from the catalog and looks for orphans in the rows themselves. The server
// does not go back over rows that were loaded while its key checks were off, so a declared key
// alone proves nothing about the data.
TEST_F(CompanyDatabaseTest, ForeignKeysHold) {
    const auto keys = db().raw().rows(QStringLiteral(
        "SELECT CONSTRAINT_NAME, TABLE_NAME, COLUMN_NAME, REFERENCED_TABLE_NAME, REFERENCED_COLUMN_NAME "
        "FROM information_schema.KEY_COLUMN_USAGE WHERE TABLE_SCHEMA = DATABASE() AND REFERENCED_TABLE_NAME IS NOT NULL"));
    // With no keys the loop below would pass without testing anything.
    ASSERT_FALSE(keys.isEmpty());
    QSet<QString> names;
    for (const auto& k : keys) {
        names.insert(k[0]);
        // The arguments fill child table, parent table, parent column and child column, in that
        // order. A NULL in the child column refers to nothing and is allowed; other values need a
        // parent row. The catalog has a row per column, so a key of several columns is checked one
        // column at a time.
        const QString orphans = count(QStringLiteral("SELECT COUNT(*) FROM `%1` c LEFT JOIN `%2` p ON p.`%3` = c.`%4` "
                                                     "WHERE c.`%4` IS NOT NULL AND p.`%3` IS NULL")
                                          .arg(k[1], k[3], k[4], k[2]));
        EXPECT_EQ(orphans, "0") << k[0].toStdString();
    }
    // Names other parts of the system look foreign keys up by.
    for (const char* n : {"Doc_Comprob_fky", "Diario_Transac_fky", "Productos_Costos_fky", "Productos_Catego_fky",
                          "subpartidas_productos_fky", "CajasRes_Resol_fky", "DocSal_Resoluciones_fky", "fky_DocSal",
                          "Meses_Def_Meses_fky", "MenuP_Privilegios_fky", "Usuarios_PerfilesCorreo_fky"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(n))) << n;
}

// The levels of the chart are prefixes of one code. 11100501 belongs to class 1, group 11, major
// account 1110 and sub-account 111005, and each prefix must exist in the table of its level. The
// puc table holds codes of 6 or 8 digits, and an 8-digit one also needs its 6-digit parent in that
// same table.
TEST_F(CompanyDatabaseTest, EveryAccountOfTheChartHasItsParent) {
    struct Level {
        const char* sql;
    } levels[] = {
        {"SELECT COUNT(*) FROM grupos g LEFT JOIN clases p ON p.IdClase = LEFT(g.IdGrupo, 1) WHERE p.IdClase IS NULL"},
        {"SELECT COUNT(*) FROM mayores m LEFT JOIN grupos p ON p.IdGrupo = LEFT(m.IdCuenta, 2) WHERE p.IdGrupo IS NULL"},
        {"SELECT COUNT(*) FROM subcuentas s LEFT JOIN mayores p ON p.IdCuenta = LEFT(s.IdSubCuenta, 4) WHERE p.IdCuenta IS NULL"},
        {"SELECT COUNT(*) FROM puc a LEFT JOIN subcuentas p ON p.IdSubCuenta = LEFT(a.Codigo, 6) WHERE p.IdSubCuenta IS NULL"},
        {"SELECT COUNT(*) FROM puc a LEFT JOIN puc p ON p.Codigo = LEFT(a.Codigo, 6) "
         "WHERE LENGTH(a.Codigo) > 6 AND p.Codigo IS NULL"},
        {"SELECT COUNT(*) FROM puc WHERE LENGTH(Codigo) NOT IN (6, 8) OR SubCta <> LEFT(Codigo, 6)"},
        {"SELECT COUNT(*) FROM grupos WHERE LENGTH(IdGrupo) <> 2"},
        {"SELECT COUNT(*) FROM mayores WHERE LENGTH(IdCuenta) <> 4"},
    };
    // Each query counts the rows that break its rule, so zero is the only good answer and the text
    // of the query serves as the message.
    for (const auto& l : levels) EXPECT_EQ(count(QString::fromLatin1(l.sql)), "0") << l.sql;
    // Joining the keys into one text catches a missing class, an extra one and a duplicate at
    // once.
    EXPECT_EQ(count("SELECT GROUP_CONCAT(IdClase ORDER BY IdClase SEPARATOR '') FROM clases"), "123456789");
    // Accounts the starter company posts to exist and take entries (not summary accounts).
    for (const char* sql : {
             "SELECT COUNT(*) FROM interface i LEFT JOIN puc p ON p.Codigo = i.Cuenta "
             "WHERE i.Cuenta NOT IN ('FORMAPAGO', 'MULTIPLE') AND (p.Codigo IS NULL OR p.Resumen <> 0)",
             "SELECT COUNT(*) FROM formaspago f LEFT JOIN puc p ON p.Codigo = f.CuentaPUC "
             "WHERE f.CuentaPUC NOT IN ('CAJAPUESTO', 'CARTERA') AND (p.Codigo IS NULL OR p.Resumen <> 0)",
             "SELECT COUNT(*) FROM puestos w LEFT JOIN puc p ON p.Codigo = w.CuentaCajaPref "
             "WHERE p.Codigo IS NULL OR p.Resumen <> 0"})
        EXPECT_EQ(count(QString::fromLatin1(sql)), "0") << sql;
    // An account with auxiliaries is a summary account; its auxiliaries take entries.
    EXPECT_EQ(count("SELECT Resumen FROM puc WHERE Codigo = '111005'"), "-1");
    EXPECT_EQ(count("SELECT Resumen FROM puc WHERE Codigo = '11100501'"), "0");
    // This one is a 6-digit account with no auxiliaries, so it takes entries itself. The length of
    // the code does not decide the flag.
    EXPECT_EQ(count("SELECT Resumen FROM puc WHERE Codigo = '110505'"), "0");
}

// SubCta is left out of both statements, so the values read back can only come from the triggers:
// 11050599 gives 110505, and changing the code to 11051099 moves it to 110510.
TEST_F(CompanyDatabaseTest, ChartTriggersKeepTheSubAccountOfACode) {
    auto& raw = db().raw();
    raw.exec("INSERT INTO puc (Codigo, Descripcion) VALUES ('11050599', 'CAJA DE PRUEBA')");
    EXPECT_EQ(raw.scalar("SELECT SubCta FROM puc WHERE Codigo = '11050599'"), "110505");
    raw.exec("UPDATE puc SET Codigo = '11051099' WHERE Codigo = '11050599'");
    EXPECT_EQ(raw.scalar("SELECT SubCta FROM puc WHERE Codigo = '11051099'"), "110510");
    // Other tests read the whole chart, so the trial account goes.
    raw.exec("DELETE FROM puc WHERE Codigo = '11051099'");
}

// Whatever writes the lines, the header's subtotal, VAT (the lines' rates are fractions) and
// total follow them; cost and delivery columns leave the header alone.
TEST_F(CompanyDatabaseTest, DocumentHeadersKeepTheTotalsOfTheirLines) {
    // Works through one pair of sales documents step by step; each expected text depends on the
    // lines left by the steps before it, so the order of the statements matters.
    auto& raw = db().raw();
    raw.exec("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc) VALUES ('S1', 'FV', '1'), ('S2', 'FV', '2')");
    raw.exec("INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, NumeroDoc) VALUES ('E1', 'FC', '1')");
    // CONCAT_WS skips NULL values, so a header column left NULL would give a text with fewer parts
    // and fail the comparison.
    const QString sal = "SELECT CONCAT_WS('|', SubTotal, IVA, TotalDoc) FROM documentossalida WHERE IdDocSal = '%1'";
    // L1 is 2 x 3500 = 7000 with VAT of 7000 x 0.19 = 1330. L2 is 5500 less a tenth = 4950 with no
    // VAT. The header must then show 11950, 1330 and 13280.
    raw.exec("INSERT INTO itemssalidas (IdSalida, DocRelacionado, CodProducto, Cant, ValorUnit, Iva, DtoDir) VALUES "
             "('L1', 'S1', 'GEN001', 2, 3500, 0.19, 0), ('L2', 'S1', 'PAP001', 1, 5500, 0, 0.1)");
    EXPECT_EQ(raw.scalar(sal.arg("S1")), "11950.0000|1330.0000|13280.0000");
    // Three units make L1 10500 with VAT of 1995; adding L2's 4950 gives 15450 and a total of
    // 17445.
    raw.exec("UPDATE itemssalidas SET Cant = 3 WHERE IdSalida = 'L1'");
    EXPECT_EQ(raw.scalar(sal.arg("S1")), "15450.0000|1995.0000|17445.0000");
    // The false total of 1 is a marker. If the change of cost and delivery that follows
    // recalculated the header, 17445 would come back and the marker would be lost.
    raw.exec("UPDATE documentossalida SET TotalDoc = 1 WHERE IdDocSal = 'S1'");
    raw.exec("UPDATE itemssalidas SET Costo = 2000, Entregado = 3 WHERE IdSalida = 'L1'");
    EXPECT_EQ(raw.scalar(sal.arg("S1")), "15450.0000|1995.0000|1.0000");
    // A line moved to another document leaves both right; the last line deleted leaves zeros.
    raw.exec("UPDATE itemssalidas SET DocRelacionado = 'S2' WHERE IdSalida = 'L2'");
    // S1 keeps L1 alone: 10500 + 1995 = 12495. The recalculation also replaces the marker total.
    EXPECT_EQ(raw.scalar(sal.arg("S1")), "10500.0000|1995.0000|12495.0000");
    EXPECT_EQ(raw.scalar(sal.arg("S2")), "4950.0000|0.0000|4950.0000");
    raw.exec("DELETE FROM itemssalidas WHERE IdSalida = 'L2'");
    // A SUM over no rows is NULL in SQL, so zeros here show that the header is given real values
    // when its last line goes.
    EXPECT_EQ(raw.scalar(sal.arg("S2")), "0.0000|0.0000|0.0000");
    // Entries the same way; a line of no known header changes nothing.
    raw.exec("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, CodProducto, Cant, ValorUnit, Iva) VALUES "
             "('M1', 'E1', 'GEN001', 10, 2000, 0.19), ('M2', 'X9', 'GEN001', 1, 1, 0)");
    // M1 is 10 x 2000 = 20000 with VAT of 3800. M2 names X9, which has no header: the insert must
    // still go through and must add nothing to E1.
    EXPECT_EQ(raw.scalar("SELECT CONCAT_WS('|', SubTotal, IVA, TotalDoc) FROM documentosentrada WHERE IdDocEnt = 'E1'"),
              "20000.0000|3800.0000|23800.0000");
    // The four tables are emptied whole, so a test that needs documents has to write its own.
    raw.exec("DELETE FROM itemsentradas");
    raw.exec("DELETE FROM itemssalidas");
    raw.exec("DELETE FROM documentosentrada");
    raw.exec("DELETE FROM documentossalida");
}

// The view 06cuentas shows an account only while it is visible and is not a summary account. Two
// accounts that differ in visibility are written, then the shown one is turned into a summary
// account and must disappear as well.
TEST_F(CompanyDatabaseTest, TheFinalAccountsViewListsShownAccountsWithTheirSubAccountFlags) {
    auto& raw = db().raw();
    raw.exec("INSERT INTO puc (Codigo, Descripcion, NaturalezaCta, Porcentaje, BaseMin) VALUES "
             "('41359598', 'VISIBLE', 'credito', 2.5, 100), ('41359599', 'OCULTA', 'CREDITO', 0, 0)");
    raw.exec("UPDATE puc SET Visible = 0 WHERE Codigo = '41359599'");
    // The two "_" stand for any two characters, so both trial accounts could match and only the
    // visible one may come back. "credito" was written in lower case and reads "CREDITO"; class 4,
    // major account 4135 and sub-account 413595 are prefixes of the code.
    EXPECT_EQ(raw.rows("SELECT Codigo, NaturalezaCta, IdClase, IdMayor, IdSubCuenta, Porcentaje, BaseMin FROM `06cuentas` "
                       "WHERE Codigo LIKE '413595__'"),
              (QList<QStringList>{{"41359598", "CREDITO", "4", "4135", "413595", "2.5000", "100.0000"}}));
    raw.exec("UPDATE puc SET Resumen = -1 WHERE Codigo = '41359598'");
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM `06cuentas` WHERE Codigo LIKE '413595__'"), "0");
    raw.exec("DELETE FROM puc WHERE Codigo IN ('41359598', '41359599')");
}

// A document type can be numbered only if its counter exists for the branch, and types that use
// resolutions also need an active one on the register. The last part follows one counter from 0 to
// 1 and back.
TEST_F(CompanyDatabaseTest, EveryDocumentTypeHasItsNumbering) {
    for (const char* code : {"CT", "OS", "FV", "TV", "TS", "TE", "FC", "CO", "EM", "IM", "CF"})
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM comprobantes WHERE IdComprobante = '%1'").arg(code)), "1")
            << code;
    // The cross join makes every pair of type and branch, and the left join leaves NULL where the
    // pair has no counter. A branch added without its counters would therefore show up here.
    EXPECT_EQ(count("SELECT COUNT(*) FROM comprobantes c CROSS JOIN sucursales s LEFT JOIN comprobantes_consec k "
                    "ON k.Comprobante = c.IdComprobante AND k.Sucursal = s.IdSucursal WHERE k.Comprobante IS NULL"),
              "0");
    // Types numbered by resolution have an active one on the cash register.
    EXPECT_EQ(count("SELECT COUNT(*) FROM comprobantes c WHERE c.ManejaResoluciones AND NOT EXISTS (SELECT 1 FROM "
                    "cajas_res cr JOIN resoluciones r ON r.ID = cr.CodRes WHERE cr.TipDoc = c.IdComprobante AND "
                    "cr.CodCaja = 1 AND r.Activa)"),
              "0");
    // The numbering statement hands out 1 for the first purchase invoice of the branch,
    // which the server's next-number function also predicts.
    auto& raw = db().raw();
    // The function only predicts: the counter still stands at 0 after this call, as the UPDATE
    // below getting 1 shows.
    EXPECT_EQ(raw.scalar("SELECT fnnuevoidtd('FC', 1)"), "1");
    EXPECT_EQ(raw.scalar("SELECT fnnuevoidtd('FV', 1)"), "1");
    // LAST_INSERT_ID with an argument stores the new value for this connection while the row is
    // updated, so the number can be read back without another user's number getting in between.
    // The read must use the same connection.
    raw.exec("UPDATE comprobantes_consec SET ValorActual = LAST_INSERT_ID(ValorActual + 1) "
             "WHERE Comprobante = 'FC' AND Sucursal = 1");
    EXPECT_EQ(raw.scalar("SELECT LAST_INSERT_ID()"), "1");
    EXPECT_EQ(raw.scalar("SELECT fnnuevoidtd('FC', 1)"), "2");
    // An unknown type gives NULL, told apart here from an empty text.
    EXPECT_TRUE(raw.scalar("SELECT fnnuevoidtd('ZZ', 1)").isNull());
    // Back to 0, so the first number is 1 again for whatever runs later on this database.
    raw.exec("UPDATE comprobantes_consec SET ValorActual = 0 WHERE Comprobante = 'FC'");
}

// Checks the data a new company needs before anyone can work in it: open periods, users with their
// passwords, a register that can invoice, tax rates, and prices and costs for the products.
TEST_F(CompanyDatabaseTest, StarterCompanyIsReadyForTheFirstLogin) {
    auto& raw = db().raw();
    // A period is the two-digit year followed by 00 to 13, which makes 14 rows for 2026. The first
    // of them, 2600, must also be the starting month in each of the three places read below.
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM meses WHERE IdMes BETWEEN '2600' AND '2613' AND Estado = 'A'"), "14");
    EXPECT_EQ(raw.scalar("SELECT Valor FROM parametros WHERE Variable = 'MesInicial'"), "2600");
    EXPECT_EQ(raw.scalar("SELECT `04_fn_MesIni`()"), "2600");
    EXPECT_EQ(raw.scalar("SELECT MesIni FROM empresas WHERE Empresa = '01'"), "2600");
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM usuarios WHERE IdUsuario = 'root' AND PassWord = PASSWORD('root-test')"), "1");
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM usuarios WHERE IdUsuario = 'Admin' AND PassWord = PASSWORD('admin-test')"), "1");
    // The cashier starts with a password of its own.
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM usuarios WHERE IdUsuario = 'Caja' AND PassWord = PASSWORD('caja-test')"), "1");
    // Admin sells: a selling group, and a register of the workstation that numbers sales invoices.
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM usuarios u JOIN cajas c ON c.IdCaja = u.Caja AND c.Puesto = u.Puesto "
                         "JOIN cajas_res cr ON cr.CodCaja = c.IdCaja JOIN resoluciones r ON r.ID = cr.CodRes "
                         "WHERE u.IdUsuario = 'Admin' AND u.GrupoUser LIKE '%VENTAS%' AND r.TipDoc = 'FV' AND r.Activa <> 0"),
              "1");
    // The sort is by number; sorted as text, 19 would come before 5.
    EXPECT_EQ(raw.scalar("SELECT GROUP_CONCAT(CAST(PorIva AS SIGNED) ORDER BY PorIva) FROM tarifas"), "0,5,19");
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM controlversion WHERE Version = '3.5.5'"), "4");
    EXPECT_EQ(raw.scalar("SELECT GROUP_CONCAT(ID ORDER BY ID) FROM check_update"), "1,2,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,24,28,29,30,33,34,35,40,41,43,44,46,47,48,49,52,53,57,62,63,64,65,66,67,68,69,70,71,72,73,77,78");
    // The joined count equals the number of products when each has one price row and one cost row.
    // A missing row lowers it and a second one raises it.
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM productos p JOIN preciob b ON b.CodProducto = p.IdProd "
                         "JOIN costos c ON c.CodProducto = p.IdProd"),
              raw.scalar("SELECT COUNT(*) FROM productos"));
    // The session's secrets are not left behind on the connection that built it.
    EXPECT_TRUE(raw.scalar("SELECT @ClaveAdmin").isNull());
}

// The mark written and the mark stored differ: a trigger turns the exchange's 'Z' into 'S', and an
// ordinary change that does not mention the mark turns it into 'M'.
TEST_F(CompanyDatabaseTest, SyncMarksFollowChangesAndTheExchange) {
    auto& raw = db().raw();
    raw.exec("UPDATE productos SET Sinc = 'Z' WHERE IdProd = 'GEN001'");  // written by the exchange
    EXPECT_EQ(raw.scalar("SELECT Sinc FROM productos WHERE IdProd = 'GEN001'"), "S");
    raw.exec("UPDATE productos SET NomProd = 'JABON EN BARRA X' WHERE IdProd = 'GEN001'");
    EXPECT_EQ(raw.scalar("SELECT Sinc FROM productos WHERE IdProd = 'GEN001'"), "M");
    // The product gets its first name back for the other tests.
    raw.exec("UPDATE productos SET NomProd = 'JABON EN BARRA', Sinc = 'N' WHERE IdProd = 'GEN001'");
    // The starter's rows are the same in every copy of it: none is pending.
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM terceros WHERE Sinc <> 'S' OR IdSinc <> IdTercero"), "0");
}

// Creation runs many statements, and a failure halfway must take the new database away again. The
// runner below makes that failure happen at a fixed point while everything else reaches the real
// server.
TEST_F(CompanyDatabaseTest, FailedCreationLeavesNoDatabaseBehind) {
    auto connection = telvar::ado::Connection::create();
    connection->Open(telvar::test::connectionString());
    // A runner whose server refuses the 40th statement.
    class FailingRunner : public telvar::schema::StatementRunner {
    public:
        explicit FailingRunner(telvar::ado::Connection& cn) : inner_(cn) {}
        void execute(const QString& sql) override {
            // The comparison is with 40 exactly, so only that statement fails. The ones after it
            // go through, which the cleanup needs in order to drop the half-made database;
            // refusing everything from 40 on would block it too.
            if (++n_ == 40) throw std::runtime_error("refused");
            inner_.execute(sql);
        }
        // Queries are passed on without being counted; only statements that go through execute
        // move the counter.
        QString scalar(const QString& sql) override { return inner_.scalar(sql); }
        QStringList column(const QString& sql) override { return inner_.column(sql); }

    private:
        telvar::ado::AdoRunner inner_;
        // The count runs for the life of the runner, so a second creation with the same object
        // would not fail again.
        int n_ = 0;
    };
    FailingRunner runner(*connection);
    CompanyOptions options = CompanyDb::defaultOptions();
    options.database = db().name() + QStringLiteral("_f");
    // The runner throws a plain runtime_error, yet the caller must receive a SchemaError.
    EXPECT_THROW(CompanyDatabase::create(runner, options), telvar::schema::SchemaError);
    // A separate runner asks whether the database exists, so the answer does not pass through the
    // one that fails.
    telvar::ado::AdoRunner check(*connection);
    EXPECT_FALSE(CompanyDatabase::exists(check, options.database));
    // A name that could carry SQL is refused before anything runs.
    options.database = QStringLiteral("x`; DROP DATABASE mysql; --");
    // The exception type tells the two refusals apart: a bad name is an invalid argument, while a
    // failed statement is a SchemaError.
    EXPECT_THROW(CompanyDatabase::create(check, options), std::invalid_argument);
}

namespace {

const char* const kSharedAccounts[] = {"Invitado", "Nivel0", "Nivel1", "Nivel2", "Nivel3", "Admin"};

// The shared accounts are the server's, not a database's: each test starts without them.
void dropSharedAccounts(RawOdbc& raw) {
    // An account is a name together with a host, so one name can have several rows and each pair
    // needs its own DROP USER. This reaches the whole server, not just the databases of this
    // suite.
    for (const auto& row : raw.rows(QStringLiteral("SELECT User, Host FROM mysql.user WHERE User IN "
                                                   "('Invitado','Nivel0','Nivel1','Nivel2','Nivel3','Admin')")))
        raw.exec(QStringLiteral("DROP USER '%1'@'%2'").arg(row[0], row[1]));
}

// A port of 0 means the server's own; the tests that come in through a relay pass the relay's
// port. Name, password and database go in with a single arg call, so a "%1" inside a password is
// not taken for a placeholder.
QString loginText(const char* user, const QString& password, const QString& database, int port = 0) {
    const ServerInfo s = serverInfo();
    return QStringLiteral("DRIVER={%1};SERVER=%2;PORT=%3;UID=%4;PWD=%5;DATABASE=%6;")
        .arg(s.driver, s.host)
        .arg(port > 0 ? port : s.port)
        .arg(QString::fromLatin1(user), password, database);
}

}  // namespace

// Creates a company for 2027 beside the suite's own, with the shared server accounts, then signs
// in as some of them to see the limits of each level. The second half calls the granting step
// again with other hosts to see how it treats accounts that already exist.
TEST_F(CompanyDatabaseTest, SecondCompanyWithServerAccountsInAnotherDatabase) {
    // Accounts that exist keep their passwords when the rights are granted, so leftovers would
    // make the sign-ins below fail.
    dropSharedAccounts(db().raw());
    CompanyOptions options = CompanyDb::defaultOptions();
    options.fiscalYear = 2027;
    options.serverAccounts = true;
    options.guestPassword = QStringLiteral("guest-test");
    for (int i = 0; i < 4; ++i) options.levelPasswords[i] = QStringLiteral("level%1-test").arg(i);
    CompanyDb second(QStringLiteral("second"), options);
    // Both databases are counted, so the periods of 2027 must be in the new one and must not have
    // leaked into the first.
    EXPECT_EQ(second.raw().scalar("SELECT COUNT(*) FROM meses WHERE IdMes LIKE '27%'"), "14");
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM meses WHERE IdMes LIKE '27%'"), "0");

    // Made for the loopback host only, never for any host.
    auto& raw = second.raw();
    EXPECT_EQ(raw.scalar("SELECT GROUP_CONCAT(DISTINCT Host ORDER BY Host) FROM mysql.user WHERE User IN "
                         "('Invitado','Nivel0','Nivel1','Nivel2','Nivel3','Admin')"),
              "127.0.0.1,localhost");
    // Accounts have rights on the program database only, and as much as their level.
    const auto grants = raw.rows(QStringLiteral("SHOW GRANTS FOR 'Nivel3'@'127.0.0.1'"));
    // SHOW GRANTS gives one row per scope. The row for *.* is there even for an account with no
    // global rights and must then say USAGE, which grants nothing; the rights themselves must come
    // in a row for this database.
    bool onDatabase = false;
    for (const auto& g : grants) {
        if (g[0].contains(QStringLiteral("ON *.*"))) {
            EXPECT_TRUE(g[0].startsWith(QStringLiteral("GRANT USAGE"))) << g[0].toStdString();
        }
        // In a grant on a whole database "_" is a wildcard, so the name is written there in
        // escaped form. The expected text is built with the same function and not from the bare
        // name.
        onDatabase = onDatabase || g[0].contains(QStringLiteral("ON %1.*").arg(telvar::ado::ServerGrants::databasePattern(second.name())));
    }
    EXPECT_TRUE(onDatabase);
    // The guest may only run the sign-in check, which tells no digest.
    const auto guestGrants = raw.rows(QStringLiteral("SHOW GRANTS FOR 'Invitado'@'localhost'"));
    // The two rows are read by index below, so the size is asserted first. A third row would mean
    // a right the guest should not have.
    ASSERT_EQ(guestGrants.size(), 2);
    EXPECT_TRUE(guestGrants[0][0].startsWith(QStringLiteral("GRANT USAGE ON *.*"))) << guestGrants[0][0].toStdString();
    // A grant on a single routine takes the database name literally, which is why the bare name is
    // expected here.
    EXPECT_TRUE(guestGrants[1][0].startsWith(QStringLiteral("GRANT EXECUTE ON FUNCTION `%1`.`fn_acceso_usuario`")
                                                 .arg(second.name())))
        << guestGrants[1][0].toStdString();
    RawOdbc guest(loginText("Invitado", QStringLiteral("guest-test"), second.name()));
    EXPECT_THROW(guest.scalar("SELECT COUNT(*) FROM usuarios"), OdbcError);
    // An unknown user gets nothing back. QString treats a null text and an empty one as equal, so
    // either passes.
    EXPECT_EQ(guest.scalar("SELECT fn_acceso_usuario('nadie', '')"), "");

    // Level 0 reads, and counts the three starter users, but may not change a row. Level 1 below
    // may change rows but not the structure of a table.
    RawOdbc level0(loginText("Nivel0", QStringLiteral("level0-test"), second.name()));
    EXPECT_EQ(level0.scalar("SELECT COUNT(*) FROM usuarios"), "3");
    EXPECT_THROW(level0.exec("UPDATE productos SET Remate = -1"), OdbcError);
    RawOdbc level1(loginText("Nivel1", QStringLiteral("level1-test"), second.name()));
    EXPECT_NO_THROW(level1.exec("UPDATE productos SET Remate = 0"));
    EXPECT_THROW(level1.exec("ALTER TABLE productos ADD COLUMN Prueba INT"), OdbcError);

    // A network host the installer names replaces the loopback host; an existing account is
    // reported and keeps its password; an account never gets an empty password.
    auto connection = telvar::ado::Connection::create();
    connection->Open(telvar::test::connectionString(second.name()));
    // Every statement is kept: none may carry a password, which the server's process list and
    // logs would show.
    class RecordingRunner : public telvar::schema::StatementRunner {
    public:
        explicit RecordingRunner(telvar::ado::Connection& cn) : inner_(cn) {}
        void execute(const QString& sql) override {
            // The text is kept before it is run, so a statement that the server refuses is on the
            // list too.
            sent << sql;
            inner_.execute(sql);
        }
        QString scalar(const QString& sql) override { return inner_.scalar(sql); }
        QStringList column(const QString& sql) override { return inner_.column(sql); }
        QStringList sent;

    private:
        telvar::ado::AdoRunner inner_;
    } runner(*connection);
    options.database = second.name();
    // The first host is new to the server; the second already has its six accounts from the
    // creation above.
    options.accountHosts = QStringList{QStringLiteral("10.9.8.%"), QStringLiteral("127.0.0.1")};
    const QStringList existing = telvar::schema::grantServerAccounts(runner, options.database, options);
    // The server is sent the digest, which starts with "*", in place of the password. The loop
    // below then looks for four of the real passwords in everything sent.
    EXPECT_TRUE(runner.sent.join(u'\n').contains(QStringLiteral("IDENTIFIED BY PASSWORD '*")));
    for (const QString& password : {options.guestPassword, options.adminPassword, options.levelPasswords[0],
                                    options.levelPasswords[3]})
        EXPECT_FALSE(runner.sent.join(u'\n').contains(password)) << password.toStdString();
    EXPECT_EQ(existing.size(), 6);
    EXPECT_TRUE(existing.contains(QStringLiteral("Nivel1@127.0.0.1"))) << existing.join(u' ').toStdString();
    EXPECT_EQ(raw.rows(QStringLiteral("SHOW GRANTS FOR 'Invitado'@'10.9.8.%'")).size(), 2);
    options.guestPassword.clear();
    EXPECT_THROW(telvar::schema::grantServerAccounts(runner, options.database, options), std::invalid_argument);
    dropSharedAccounts(raw);
}

// Runs the tool three times on one name: it creates the company, then leaves it alone with
// --if-missing, then fails without that option.
TEST_F(CompanyDatabaseTest, NewCompanyToolCreatesOnceWithIfMissing) {
    const QString tool = QCoreApplication::applicationDirPath() + QStringLiteral("/telvar-newcompany");
    const QString name = db().name() + QStringLiteral("_tool");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TELVAR_COMPANY_DB"), name);
    // Each call starts a process of its own, waits up to two minutes and returns the exit code
    // with both output streams joined, so a message is found whichever stream it went to.
    auto run = [&](const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(tool, args);
        p.waitForFinished(120000);
        return std::make_pair(p.exitCode(), QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()));
    };
    auto [code1, out1] = run({QStringLiteral("--if-missing"), QStringLiteral("--no-accounts"), QStringLiteral("--year"),
                              QStringLiteral("2025")});
    EXPECT_EQ(code1, 0) << out1.toStdString();
    // No year is given this time. Finding an existing company counts as success, and the output
    // has to say so.
    auto [code2, out2] = run({QStringLiteral("--if-missing"), QStringLiteral("--no-accounts")});
    EXPECT_EQ(code2, 0) << out2.toStdString();
    EXPECT_TRUE(out2.contains(QStringLiteral("exists"))) << out2.toStdString();
    auto [code3, out3] = run({QStringLiteral("--no-accounts")});
    EXPECT_NE(code3, 0) << out3.toStdString();
    RawOdbc check(telvar::test::connectionString(name));
    // 2500 comes from the year 2025 of the first run, so the two later runs did not build the
    // company again.
    EXPECT_EQ(check.scalar("SELECT Valor FROM parametros WHERE Variable = 'MesInicial'"), "2500");
    check.exec(QStringLiteral("DROP DATABASE `%1`").arg(name));
}

// A name whose rights the server cannot hold (its "_" escaped, it passes 64 characters) or with
// letters beyond ASCII is refused in Spanish before anything is made: no database, no right of
// any account on it.
TEST_F(CompanyDatabaseTest, ANameTheToolDoesNotTakeIsRefusedBeforeAnythingIsMade) {
    // Builds a name of exactly 64 characters, the server's own limit, but full of "_". From a base
    // of 20 characters, the added "_" makes 21, 22 pairs make 65, and the cut leaves 64. At least
    // 23 of those are "_", and each takes one more character when escaped, so the written form
    // passes 87 or reaches it.
    QString largo = db().name() + QStringLiteral("_");
    while (largo.size() < 64) largo += QStringLiteral("_x");
    largo.truncate(64);
    const struct {
        QString name;
        // A piece of the Spanish message, expected both from the library and in the output of the
        // tool.
        const char* says;
    } cases[] = {{largo, "es demasiado largo"}, {db().name() + QStringLiteral("r7ñ€"), "use solo letras sin tilde"}};
    auto connection = telvar::ado::Connection::create();
    connection->Open(connectionString());
    telvar::ado::AdoRunner runner(*connection);
    auto& raw = db().raw();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_FALSE(CompanyDatabase::isValidName(c.name));
        EXPECT_TRUE(CompanyDatabase::nameRefusal(c.name).contains(QString::fromUtf8(c.says)));
        CompanyOptions options;
        options.database = c.name;
        options.starterData = false;
        options.serverAccounts = true;
        // The library is tried first and the tool after it, with the same name; both must refuse,
        // and the checks below cover what either could have left behind.
        EXPECT_THROW(CompanyDatabase::create(runner, options), std::invalid_argument);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TELVAR_COMPANY_DB"), c.name);
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/telvar-newcompany"), QStringList{});
        ASSERT_TRUE(p.waitForFinished(120000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        EXPECT_NE(p.exitCode(), 0) << out.toStdString();
        EXPECT_TRUE(out.contains(QString::fromUtf8(c.says))) << out.toStdString();
        EXPECT_EQ(raw.scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = '%1'").arg(c.name)),
                  "0");
        // These tables hold rights on databases, tables and routines. Their database names may be
        // stored with "\_", so the backslashes are removed before comparing; the four in the
        // source become two in the SQL, which the server reads as one.
        for (const char* t : {"db", "tables_priv", "procs_priv"})
            EXPECT_EQ(raw.scalar(QStringLiteral("SELECT COUNT(*) FROM mysql.%1 WHERE REPLACE(Db, '\\\\', '') = '%2'")
                                     .arg(QLatin1String(t), c.name)),
                      "0")
                << t;
    }
}

// Without passwords in the environment the tool generates them into the installation settings
// (owner-only), and the accounts and program users take them. root's password, which no
// workstation needs, goes to the server administrator's file: no file of the program folder
// holds it or the server administrator's password, and a copy an earlier installation left
// there moves out.
TEST_F(CompanyDatabaseTest, NewCompanyToolTakesGeneratedPasswordsFromTheInstallationSettings) {
    // Leftover accounts could carry other passwords or hosts, and the checks below count and sign
    // in by both.
    dropSharedAccounts(db().raw());
    // One folder stands for the program folder that workstations see, the other for the server
    // administrator's own place. The test depends on their being separate.
    QTemporaryDir home, administrador;
    const QString settings = home.filePath(QStringLiteral("instalacion.ini"));
    const QString serverSettings = administrador.filePath(QStringLiteral("servidor.ini"));
    {
        // Plants a root password as an earlier installation would have left it. The block ends
        // this object before the tool opens the same file.
        telvar::IniFile anterior(settings);
        anterior.writeString(QStringLiteral("Cuentas"), QStringLiteral("root"), QStringLiteral("RootDeAntes2024"));
    }
    const QString name = db().name() + QStringLiteral("_acc");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TELVAR_COMPANY_DB"), name);
    env.insert(QStringLiteral("TELVAR_HOME"), home.path());
    env.insert(QStringLiteral("TELVAR_SERVER_SETTINGS"), serverSettings);
    // Values inherited from the environment of the test run would be used in place of generated
    // ones, so they are removed.
    for (const char* v : {"TELVAR_PW_ROOT", "TELVAR_PW_ADMIN", "TELVAR_PW_INVITADO", "TELVAR_PW_NIVEL0", "TELVAR_PW_NIVEL1",
                          "TELVAR_PW_NIVEL2", "TELVAR_PW_NIVEL3", "TELVAR_ACCOUNT_HOST", "TELVAR_INSTALL_SETTINGS"})
        env.remove(QString::fromLatin1(v));
    // The same process object serves every run of the tool in this test and keeps its environment.
    // Reading all output after each run leaves the next text with its own messages only.
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/telvar-newcompany"), QStringList{});
    p.waitForFinished(120000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    ASSERT_EQ(p.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(settings)) << out.toStdString();

    ASSERT_TRUE(QFile::exists(settings));
    EXPECT_FALSE(QFile::permissions(settings) & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                                 QFileDevice::WriteGroup | QFileDevice::WriteOther));
    telvar::IniFile ini(settings);
    const QString nivel1 = ini.readString(QStringLiteral("Cuentas"), QStringLiteral("Nivel1"));
    const QString root = telvar::IniFile(serverSettings).readString(QStringLiteral("Cuentas"), QStringLiteral("root"));
    // The planted value must arrive unchanged: root's password is moved, not generated again, and
    // its key must be gone from the first file.
    EXPECT_EQ(root, QStringLiteral("RootDeAntes2024"));
    EXPECT_TRUE(out.contains(serverSettings)) << out.toStdString();
    EXPECT_FALSE(ini.hasKey(QStringLiteral("Cuentas"), QStringLiteral("root")));
    EXPECT_FALSE(QFile::permissions(serverSettings) & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
    // What the workstations get: the program folder's files, none with root's or the server
    // administrator's password.
    const QString serverAdmin = telvar::test::serverInfo().password;
    // Hidden files and subfolders are included, so a backup or temporary copy that holds the
    // password would be found as well.
    QDirIterator files(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile f(files.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        const QByteArray text = f.readAll();
        EXPECT_FALSE(text.contains(root.toUtf8())) << f.fileName().toStdString();
        // An empty text is contained in any file, so a server administrator with no password has
        // to be left out of this check.
        EXPECT_FALSE(!serverAdmin.isEmpty() && text.contains(serverAdmin.toUtf8())) << f.fileName().toStdString();
    }
    // A generated password has at least 16 characters, differs between accounts and is not the
    // fixed text that the last comparison names.
    EXPECT_GE(nivel1.size(), 16);
    EXPECT_NE(nivel1, ini.readString(QStringLiteral("Cuentas"), QStringLiteral("Nivel2")));
    EXPECT_NE(nivel1, QStringLiteral("telvar-nivel1"));

    auto& raw = db().raw();
    EXPECT_EQ(raw.scalar(QStringLiteral("SELECT COUNT(*) FROM mysql.user WHERE Host = '%' AND User = 'Nivel1'")), "0");
    RawOdbc level1(loginText("Nivel1", nivel1, name));
    EXPECT_EQ(level1.scalar(QStringLiteral("SELECT COUNT(*) FROM usuarios WHERE IdUsuario = 'root'")), "1");
    // The placeholders are numbered out of order: %1 is the password and %2 the database. The
    // program's root user must hold the digest of the planted password.
    EXPECT_EQ(raw.scalar(QStringLiteral("SELECT COUNT(*) FROM `%2`.usuarios WHERE IdUsuario = 'root' AND PassWord = "
                                        "PASSWORD('%1')").arg(root, name)),
              "1");
    EXPECT_THROW(RawOdbc(loginText("Nivel1", QStringLiteral("telvar-nivel1"), name)), OdbcError);

    // A level account that changed its own password is set back by the tool's next run.
    level1.exec("SET PASSWORD = PASSWORD('cambiada')");
    // The company already exists, so --if-missing makes nothing new there, but the accounts are
    // still brought back to what the settings file says.
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/telvar-newcompany"), {QStringLiteral("--if-missing")});
    p.waitForFinished(120000);
    const QString again = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    ASSERT_EQ(p.exitCode(), 0) << again.toStdString();
    EXPECT_TRUE(again.contains(QStringLiteral("Nivel1@"))) << again.toStdString();
    // The generated password works again, which shows that the file decides and not the change
    // made by the account.
    EXPECT_NO_THROW(RawOdbc(loginText("Nivel1", nivel1, name)));

    // The office's other computers: the accounts made for its network too, loopback kept. The
    // relays come in from a second loopback address, which the accounts were made for, and from
    // a third, which they were not.
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/telvar-newcompany"),
            {QStringLiteral("--if-missing"), QStringLiteral("--account-host"), QStringLiteral("127.0.0.2")});
    p.waitForFinished(120000);
    const QString red = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    ASSERT_EQ(p.exitCode(), 0) << red.toStdString();
    EXPECT_TRUE(red.contains(QStringLiteral("localhost, 127.0.0.1, 127.0.0.2"))) << red.toStdString();
    {
        const ServerInfo s = serverInfo();
        // Each relay passes a connection on to the server from its own loopback address, so the
        // server sees a different client host although everything runs on one computer. Both stop
        // at the end of this block.
        telvar::test::SourceRelay oficina(QStringLiteral("127.0.0.2"), s.host, s.port);
        telvar::test::SourceRelay otra(QStringLiteral("127.0.0.3"), s.host, s.port);
        const QString admin = ini.readString(QStringLiteral("Cuentas"), QStringLiteral("Admin"));
        const QString nivel0 = ini.readString(QStringLiteral("Cuentas"), QStringLiteral("Nivel0"));
        const QString nivel2 = ini.readString(QStringLiteral("Cuentas"), QStringLiteral("Nivel2"));
        for (int puerto : {0, oficina.port()}) {
            RawOdbc n0(loginText("Nivel0", nivel0, name, puerto));
            EXPECT_EQ(n0.scalar("SELECT COUNT(*) FROM usuarios WHERE IdUsuario = 'Caja'"), "1") << puerto;
            // USER() gives the client as the server sees it, which proves that the relay really
            // changed the address and that the checks around it mean something.
            EXPECT_EQ(n0.scalar("SELECT SUBSTRING_INDEX(USER(), '@', -1)"), puerto ? "127.0.0.2" : "127.0.0.1");
            // Setting a column to itself needs the right to update but leaves the values as they
            // were.
            EXPECT_NO_THROW(RawOdbc(loginText("Nivel2", nivel2, name, puerto)).exec("UPDATE productos SET Remate = Remate"))
                << puerto;
            EXPECT_NO_THROW(RawOdbc(loginText("Admin", admin, name, puerto)).exec("UPDATE meses SET Estado = Estado")) << puerto;
        }
        // The passwords are the right ones, so the refusal can only come from the host, for which
        // no account was made.
        for (const auto& [cuenta, clave] : {std::pair{"Nivel0", nivel0}, std::pair{"Nivel2", nivel2}, std::pair{"Admin", admin}})
            EXPECT_THROW(RawOdbc(loginText(cuenta, clave, name, otra.port())), OdbcError) << cuenta;
    }

    // The central configuration database carries the shipped definitions and no program user;
    // the guest reads it and writes nothing.
    const QString central = name + QStringLiteral("_cfg");
    // The environment still names the company, so the option on the command line must win for the
    // central database.
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/telvar-newcompany"),
            {QStringLiteral("--central"), QStringLiteral("--database"), central});
    p.waitForFinished(120000);
    ASSERT_EQ(p.exitCode(), 0) << QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).toStdString();
    RawOdbc guest(loginText("Invitado", ini.readString(QStringLiteral("Cuentas"), QStringLiteral("Invitado")), central));
    // The nine characters read are exactly "[GENERAL]", the opening section of the form's text.
    EXPECT_EQ(guest.scalar("SELECT CONCAT(Titulo, '|', LEFT(form, 9)) FROM forms350 WHERE CodForm = 'C0101'"),
              "Productos|[GENERAL]");
    EXPECT_EQ(guest.scalar("SELECT CONCAT(NombreBase, '|', Titulo) FROM rpts350 WHERE ID = '03Cotizacion0'"),
              "03Cotizacion|Cotizacion");
    EXPECT_EQ(guest.scalar("SELECT COUNT(*) FROM vistas350 WHERE Titulo = '12MenuSinc'"), "1");
    EXPECT_NE(guest.scalar("SELECT COUNT(*) FROM menup"), "0");
    // The guest may read this table here, where it is empty; in a company database the same query
    // is refused.
    EXPECT_EQ(guest.scalar("SELECT COUNT(*) FROM usuarios"), "0");
    EXPECT_THROW(guest.exec("CREATE TEMPORARY TABLE menu_tmp SELECT * FROM menu"), OdbcError);
    // The right to make temporary tables goes by database. The guest has it in telvar_temporal and
    // not in the central one, so the copy is made there while its rows are read from the central
    // database.
    EXPECT_NO_THROW(guest.exec("CREATE TEMPORARY TABLE telvar_temporal.menu_tmp SELECT * FROM menu"));
    EXPECT_THROW(guest.exec("DELETE FROM forms350"), OdbcError);
    EXPECT_THROW(guest.scalar(QStringLiteral("SELECT COUNT(*) FROM `%1`.productos").arg(name)), OdbcError);
    // Both databases go before the accounts, and nothing of this test is left to the suite's own
    // company.
    raw.exec(QStringLiteral("DROP DATABASE `%1`").arg(central));
    raw.exec(QStringLiteral("DROP DATABASE `%1`").arg(name));
    dropSharedAccounts(raw);
}

// The files keep the client's DELIMITER convention, so an administrator can load them by hand.
TEST_F(CompanyDatabaseTest, FilesAlsoLoadWithTheMariadbClient) {
    // Needs the client program and a socket to the server, and is skipped where either is absent.
    const QString client = QStandardPaths::findExecutable(QStringLiteral("mariadb"));
    const ServerInfo s = serverInfo();
    if (client.isEmpty() || s.socket.isEmpty()) GTEST_SKIP() << "no mariadb client or socket";
    const QString name = db().name() + QStringLiteral("_cli");
    // The starter files take the year and the passwords from session variables, so they are set
    // ahead of the first file, in the same session.
    QByteArray script = "SET @AnoFiscal = 2026, @ClaveRoot = 'r', @ClaveAdmin = 'a', @ClaveCaja = 'c';\n";
    for (const QString& f : telvar::schema::schemaFiles() + telvar::schema::starterFiles())
        script += telvar::schema::schemaFileText(f).toUtf8() + "\n";
    db().raw().exec(QStringLiteral("CREATE DATABASE `%1`").arg(name));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The password goes through the environment, so it does not appear among the arguments of the
    // process.
    env.insert(QStringLiteral("MYSQL_PWD"), s.password);
    p.setProcessEnvironment(env);
    p.start(client, {QStringLiteral("--socket=") + s.socket, QStringLiteral("-u") + s.user,
                     QStringLiteral("--init-command=SET SESSION sql_mode='STRICT_ALL_TABLES'"), name});
    p.write(script);
    // Without the end of input the client would keep waiting for more statements until the time
    // limit.
    p.closeWriteChannel();
    p.waitForFinished(120000);
    // Reading from a pipe, the client stops at the first error and returns a code other than 0, so
    // 0 means that every statement went through.
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // The catalog counts views along with tables. Both ways of loading must give the same number,
    // which also requires that no test has left an extra table in the shared database.
    EXPECT_EQ(db().raw().scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = '%1'").arg(name)),
              db().raw().scalar("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE()"));
    db().raw().exec(QStringLiteral("DROP DATABASE `%1`").arg(name));
}
