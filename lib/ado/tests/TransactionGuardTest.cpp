/*
 * Checks on a real server that a transaction guard undoes its work when its scope ends without a
 * commit, by normal exit, exception or lost connection. The guarded connection does the writing,
 * while the suite's raw connection, a separate session, counts the rows and so sees just what has
 * been committed. The raw session also kills the guarded one to make a commit fail. After the
 * guard is gone, the tests look at the connection as well as the tables, since it must be out of
 * its transaction and usable again.
 */
#include "AdoTestSupport.h"
#include "TransactionGuard.h"

using namespace telvar;
using namespace telvar::ado;
using namespace telvar::ado::test;

class TransactionGuardTest : public telvar::test::ScratchDbSuite<TransactionGuardTest> {
protected:
    // Returning from the base SetUp does not stop this one, so a skip or failure there is checked
    // before connecting. g2 is dropped but not created, because one test creates it in
    // mid-transaction. InnoDB is named since a rollback needs a transactional engine.
    void SetUp() override {
        ScratchDbSuite::SetUp();
        if (IsSkipped() || HasFailure()) return;
        cn = openConnection(db().connectionString());
        cn->Execute(QStringLiteral("DROP TABLE IF EXISTS g1, g2"));
        cn->Execute(QStringLiteral("CREATE TABLE g1 (id INT PRIMARY KEY) ENGINE=InnoDB"));
    }
    QString count(const char* table) {
        return db().raw().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table));
    }
    ConnectionPtr cn;
};

TEST_F(TransactionGuardTest, RollsBackUnlessCommittedAndLeavesAutocommitOn) {
    {
        TransactionGuard tx(cn);
        cn->Execute(QStringLiteral("INSERT INTO g1 VALUES (1)"));
        // The row is pending for its own session while the raw one still counts 0.
        EXPECT_TRUE(tx.pendingOnServer());
        EXPECT_EQ(count("g1"), QStringLiteral("0"));
    }
    EXPECT_EQ(count("g1"), QStringLiteral("0"));
    try {
        TransactionGuard tx(cn);
        cn->Execute(QStringLiteral("INSERT INTO g1 VALUES (2)"));
        // The server undoes just the failing statement, so the first row 2 is still pending here;
        // it is the guard's destructor, run as the exception unwinds, that removes it.
        cn->Execute(QStringLiteral("INSERT INTO g1 VALUES (2)"));  // duplicate key throws out of the scope
        tx.commit();
        ADD_FAILURE() << "expected a duplicate key";
    } catch (const AdoError&) {
    }
    EXPECT_EQ(count("g1"), QStringLiteral("0"));
    {
        TransactionGuard tx(cn);
        cn->Execute(QStringLiteral("INSERT INTO g1 VALUES (3)"));
        tx.commit();
        EXPECT_FALSE(tx.active());
        // A commit ends the guard's work: a second one is an error, and the destructor leaves row
        // 3 in place.
        EXPECT_EQ(errorNumber([&] { tx.commit(); }), adErrIllegalOperation);
    }
    EXPECT_EQ(count("g1"), QStringLiteral("1"));
    EXPECT_FALSE(cn->inTransaction());
    EXPECT_EQ(cn->scalar(QStringLiteral("SELECT @@autocommit")), QStringLiteral("1"));
}

// A statement that commits implicitly keeps what came before it; what follows is again inside
// a transaction and goes with the rollback.
TEST_F(TransactionGuardTest, AfterAnImplicitCommitLaterStatementsAreInANewTransaction) {
    {
        TransactionGuard tx(cn);
        cn->Execute(QStringLiteral("INSERT INTO g1 VALUES (1)"));
        // CREATE TABLE makes the server commit row 1 first, so nothing is pending although the
        // guard is still open.
        cn->Execute(QStringLiteral("CREATE TABLE g2 (id INT PRIMARY KEY) ENGINE=InnoDB"));
        EXPECT_FALSE(tx.pendingOnServer());
        cn->Execute(QStringLiteral("INSERT INTO g1 VALUES (2)"));
        cn->Execute(QStringLiteral("INSERT INTO g2 VALUES (2)"));
        EXPECT_TRUE(tx.pendingOnServer());
        EXPECT_EQ(count("g1"), QStringLiteral("1"));
    }
    // Row 2 went with the rollback and row 1 stayed. g2 itself also remains, but empty, as its
    // creation was already committed.
    EXPECT_EQ(db().raw().scalar(QStringLiteral("SELECT GROUP_CONCAT(id) FROM g1")), QStringLiteral("1"));
    EXPECT_EQ(count("g2"), QStringLiteral("0"));
    EXPECT_EQ(cn->scalar(QStringLiteral("SELECT @@autocommit")), QStringLiteral("1"));
}

TEST_F(TransactionGuardTest, AFailedCommitIsReportedAndNothingStays) {
    // Read while the session is alive, so that the raw connection can name it in KILL.
    const QString id = cn->scalar(QStringLiteral("SELECT CONNECTION_ID()"));
    {
        TransactionGuard tx(cn);
        cn->Execute(QStringLiteral("INSERT INTO g1 VALUES (1)"));
        db().raw().exec(QStringLiteral("KILL %1").arg(id));
        try {
            tx.commit();
            ADD_FAILURE() << "a COMMIT on a killed connection reported success";
        } catch (const AdoError& e) {
            EXPECT_TRUE(e.connectionLost()) << e.nativeError();
        }
        // A failed commit also finishes the guard; the row is lost with the killed session.
        EXPECT_FALSE(tx.active());
    }
    EXPECT_FALSE(cn->inTransaction());
    EXPECT_EQ(count("g1"), QStringLiteral("0"));

    // Leaving the scope on a dead connection neither throws nor leaves the object in a transaction.
    auto other = openConnection(db().connectionString());
    const QString otherId = other->scalar(QStringLiteral("SELECT CONNECTION_ID()"));
    {
        TransactionGuard tx(other);
        other->Execute(QStringLiteral("INSERT INTO g1 VALUES (2)"));
        db().raw().exec(QStringLiteral("KILL %1").arg(otherId));
    }
    EXPECT_FALSE(other->inTransaction());
    EXPECT_EQ(count("g1"), QStringLiteral("0"));
}
