/*
 * Checks the server settings and the raw ODBC access that other suites build on, using the suite's
 * shared scratch database. One test covers settings, text and nulls, the other the error details.
 */
#include "TestSupport.h"

using namespace telvar::test;

class ScratchDatabaseTest : public ScratchDbSuite<ScratchDatabaseTest> {};

TEST_F(ScratchDatabaseTest, ServerRunsWithTheSettingsTheSystemRelies) {
    auto& raw = db().raw();
    EXPECT_EQ(raw.scalar("SELECT @@lower_case_table_names"), "1");
    EXPECT_EQ(raw.scalar("SELECT @@character_set_server"), "utf8mb4");
    raw.exec("CREATE TABLE Foo (Id INT PRIMARY KEY, Nombre VARCHAR(20))");
    // The table is written Foo, FOO and foo on purpose: with lower_case_table_names at 1 they are
    // the same table. The accented letter checks that text survives the round trip.
    raw.exec("INSERT INTO FOO VALUES (1, 'año'), (2, NULL)");
    auto rows = raw.rows("SELECT Id, Nombre FROM foo ORDER BY Id");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0][1], QString::fromUtf8("año"));
    EXPECT_TRUE(rows[1][1].isNull());
    EXPECT_EQ(raw.scalar("SELECT DATABASE()"), db().name());
}

TEST_F(ScratchDatabaseTest, ErrorsCarryTheServerNumber) {
    try {
        db().raw().exec("SELECT * FROM no_such_table");
        FAIL() << "expected an error";
    } catch (const OdbcError& e) {
        // Both codes report a missing table: the server's own number and the standard SQL state.
        EXPECT_EQ(e.native, 1146);
        EXPECT_EQ(e.sqlState, "42S02");
    }
}
