/*
 * Runs recordset edits against a MySQL scratch table and compares what the recordset reports with
 * what the server stores. The fixture rebuilds `cli` with known rows before a test body runs, so
 * ids and counts can be checked as plain numbers. With optimistic locking a change goes out at
 * Update; with batch locking Update only records it and UpdateBatch sends it. The tests play a
 * second user by changing rows through the raw connection between the read and the write. Other
 * cases detach the recordset, read from a join, or change a table's keys while the connection
 * stays open.
 */
#include <QScopeGuard>

#include "AdoTestSupport.h"
#include "StatementObserver.h"
#include "VbDate.h"

using namespace telvar;
using namespace telvar::ado;
using namespace telvar::ado::test;

class WriteBackTest : public telvar::test::ScratchDbSuite<WriteBackTest> {
protected:
    void SetUp() override {
        ScratchDbSuite::SetUp();
        // The base SetUp can skip or fail the test, and its return does not stop this function, so
        // both flags are checked before any table is touched.
        if (IsSkipped() || HasFailure()) return;
        auto& raw = db().raw();
        raw.exec(QStringLiteral("DROP TABLE IF EXISTS cli"));
        // `nit` is unique without being the primary key, which lets a test provoke a duplicate-key
        // error while `id` is still numbered by the server. `activo` has a default that an insert
        // leaving it unset must pick up.
        raw.exec(QStringLiteral("CREATE TABLE cli (id INT AUTO_INCREMENT PRIMARY KEY, nit VARCHAR(15) NOT NULL UNIQUE, "
                                "nombre VARCHAR(40) NOT NULL DEFAULT '', cupo DECIMAL(14,2), alta DATETIME, foto BLOB, "
                                "activo TINYINT NOT NULL DEFAULT -1) ENGINE=InnoDB"));
        // Explicit ids 1 to 5 leave the auto-increment counter at 6, the number the tests expect
        // for the first row they add.
        raw.exec(QStringLiteral("INSERT INTO cli (id, nit, nombre, cupo) VALUES (1,'800','Ana',100.00),(2,'801','Beto',200.00),"
                                "(3,'802','Caro',300.00),(4,'803','Dario',400.00),(5,'804','Eva',500.00)"));
        cn_ = openConnection(db().connectionString());
    }

    // Asks the server through the raw connection, so the answer never comes from the values the
    // recordset holds in memory.
    QString dbValue(const QString& sql) { return db().raw().scalar(sql); }

    ConnectionPtr cn_;
};

TEST_F(WriteBackTest, ImmediateModeWritesEachChangeAtOnce) {
    auto rs = openRs(cn_, QStringLiteral("SELECT * FROM cli ORDER BY id"), adLockOptimistic);
    EXPECT_TRUE(rs->Fields()["id"].Attributes() & adFldKeyColumn);
    rs->Fields()["nombre"].setValue(Variant(QStringLiteral("Ana María")));
    EXPECT_EQ(rs->EditMode(), adEditInProgress);
    // While an edit is in progress OriginalValue still gives the text as read. After the write it
    // moves on to the saved text, as the last check of this block shows.
    EXPECT_EQ(rs->Fields()["nombre"].OriginalValue().cStr(), QStringLiteral("Ana"));
    rs->Fields()["cupo"].setValue(Variant(QStringLiteral("150.75")));
    rs->Update();
    EXPECT_EQ(rs->EditMode(), adEditNone);
    EXPECT_EQ(dbValue(QStringLiteral("SELECT CONCAT(nombre, '|', cupo) FROM cli WHERE id = 1")), QStringLiteral("Ana María|150.75"));
    EXPECT_EQ(rs->Fields()["nombre"].OriginalValue().cStr(), QStringLiteral("Ana María"));

    rs->AddNew();
    rs->Fields()["nit"].setValue(Variant(QStringLiteral("900")));
    rs->Fields()["nombre"].setValue(Variant(QStringLiteral("Nuevo")));
    rs->Fields()["alta"].setValue(Variant(QStringLiteral("2024-05-06 07:08:09")));
    // A leading zero byte and a final 0xFF show that the blob is neither cut at a null nor passed
    // through a text encoding.
    rs->Fields()["foto"].setValue(Variant(QByteArray::fromHex("0001FF")));
    rs->Update();
    EXPECT_EQ(rs->Fields()["id"].Value().cLng(), 6);   // the server's number comes back
    EXPECT_EQ(rs->RecordCount(), 6);
    EXPECT_EQ(dbValue(QStringLiteral("SELECT CONCAT(nombre,'|',alta,'|',HEX(foto),'|',activo) FROM cli WHERE id = 6")),
              QStringLiteral("Nuevo|2024-05-06 07:08:09|0001FF|-1"));

    // The cursor stands on the new row, so going to the first and one further makes id 2 the row
    // deleted.
    rs->MoveFirst();
    rs->MoveNext();
    rs->Delete();
    EXPECT_EQ(rs->RecordCount(), 5);
    EXPECT_EQ(dbValue(QStringLiteral("SELECT COUNT(*) FROM cli WHERE id = 2")), QStringLiteral("0"));
    rs->MoveNext();
    EXPECT_EQ(rs->Fields()["id"].Value().cLng(), 3);   // the record after the deleted one

    // A duplicate key keeps the new row pending with the server's error.
    rs->AddNew();
    rs->Fields()["nit"].setValue(Variant(QStringLiteral("803")));
    try {
        rs->Update();
        FAIL() << "expected a duplicate key";
    } catch (const AdoError& e) {
        // 1062 is MySQL's duplicate entry error and 23000 the SQLSTATE class for integrity
        // violations; both must survive the trip through AdoError.
        EXPECT_EQ(e.nativeError(), 1062);
        EXPECT_EQ(e.sqlState(), QStringLiteral("23000"));
    }
    EXPECT_EQ(rs->EditMode(), adEditAdd);
    // Dropping the pending row gives 5 again: five at the start, one added, one deleted.
    rs->CancelUpdate();
    EXPECT_EQ(rs->RecordCount(), 5);
    EXPECT_EQ(dbValue(QStringLiteral("SELECT COUNT(*) FROM cli")), QStringLiteral("5"));
}

// The original value of an edited column takes part in finding the row. `nombre` was read as 'Ana'
// and is now 'Otro', so the first Update matches nothing and must not write. `cupo` is unchanged
// on the server, so saving it works although the recordset's `nombre` is still out of date.
TEST_F(WriteBackTest, ImmediateModeRefusesToOverwriteAChangedRow) {
    auto rs = openRs(cn_, QStringLiteral("SELECT id, nombre, cupo FROM cli ORDER BY id"), adLockOptimistic);
    db().raw().exec(QStringLiteral("UPDATE cli SET nombre = 'Otro' WHERE id = 1"));
    rs->Fields()["nombre"].setValue(Variant(QStringLiteral("Mio")));
    EXPECT_EQ(errorNumber([&] { rs->Update(); }), adErrRowNotLocated);
    EXPECT_EQ(dbValue(QStringLiteral("SELECT nombre FROM cli WHERE id = 1")), QStringLiteral("Otro"));
    rs->CancelUpdate();
    // Cancelling returns to the value as read, not to the one now on the server.
    EXPECT_EQ(rs->Fields()["nombre"].Value().cStr(), QStringLiteral("Ana"));
    // A column nobody else touched still saves.
    rs->Fields()["cupo"].setValue(Variant(1));
    rs->Update();
    EXPECT_EQ(dbValue(QStringLiteral("SELECT cupo FROM cli WHERE id = 1")), QStringLiteral("1.00"));

    // Opened without a lock type, the recordset is read-only: the refusal comes at setValue and
    // AddNew, before any Update.
    auto ro = openRs(cn_, QStringLiteral("SELECT * FROM cli"));
    EXPECT_EQ(errorNumber([&] { ro->Fields()["nombre"].setValue(Variant(QStringLiteral("x"))); }), adErrFeatureNotAvailable);
    EXPECT_EQ(errorNumber([&] { ro->AddNew(); }), adErrFeatureNotAvailable);
}

// Seven rows become pending: edits to 1, 2 and 3, the deletion of 4, the inserts of 950 and 800,
// and an edit of 5 that changes nothing. Row 3 and the second 800 are refused; the other five must
// be saved all the same.
TEST_F(WriteBackTest, BatchModeSavesWhatTheServerTookAndMarksTheRest) {
    auto rs = openRs(cn_, QStringLiteral("SELECT * FROM cli ORDER BY id"), adLockBatchOptimistic);
    // The last argument is the row to start from. Rows were read in id order, so row n holds id n
    // and the search begins on the wanted row wherever the cursor stands.
    auto pick = [&](int id) { rs->Find(QStringLiteral("id = %1").arg(id), 0, adSearchForward, Variant(double(id))); };
    pick(1);
    rs->Fields()["cupo"].setValue(Variant(111));
    rs->Update();
    EXPECT_EQ(rs->Status(), adRecModified);
    pick(2);
    rs->Fields()["nombre"].setValue(Variant(QStringLiteral("Beto B")));
    rs->Update();
    pick(3);
    rs->Fields()["nombre"].setValue(Variant(QStringLiteral("Caro C")));   // someone else changes it meanwhile
    rs->Update();
    pick(4);
    rs->Delete();
    rs->MoveFirst();
    rs->AddNew();
    rs->Fields()["nit"].setValue(Variant(QStringLiteral("950")));
    rs->Update();
    rs->AddNew();
    rs->Fields()["nit"].setValue(Variant(QStringLiteral("800")));        // duplicate of row 1
    rs->Update();
    pick(5);
    rs->Fields()["nombre"].setValue(Variant(QStringLiteral("Eva")));     // same value as stored
    rs->Update();
    EXPECT_EQ(dbValue(QStringLiteral("SELECT cupo FROM cli WHERE id = 1")), QStringLiteral("100.00"));   // nothing sent yet

    rs->setFilter(int(adFilterPendingRecords));
    EXPECT_EQ(rs->RecordCount(), 7);   // the deleted row and the unchanged value count too
    rs->setFilter(int(adFilterNone));

    // Done after the read and the local edit, so the original 'Caro' no longer matches what the
    // server has.
    db().raw().exec(QStringLiteral("UPDATE cli SET nombre = 'Carolina' WHERE id = 3"));
    try {
        rs->UpdateBatch();
        FAIL() << "expected the batch to report its failures";
    } catch (const AdoError& e) {
        // Two rows failed, but only the duplicate raised a server error. An update that matches no
        // row raises none, so row 3 shows its conflict through Status.
        EXPECT_EQ(e.nativeError(), 1062);
    }
    // Row 4 is gone, row 3 keeps the outside change, and row 6 is the new 950 with its default
    // empty `nombre` and a null `cupo`, shown as '-'.
    EXPECT_EQ(dbValue(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(id,':',nombre,':',IFNULL(cupo,'-')) ORDER BY id) FROM cli")),
              QStringLiteral("1:Ana:111.00,2:Beto B:200.00,3:Carolina:300.00,5:Eva:500.00,6::-"));
    rs->setFilter(int(adFilterConflictingRecords));
    ASSERT_EQ(rs->RecordCount(), 2);
    rs->MoveFirst();
    EXPECT_EQ(rs->Fields()["id"].Value().cLng(), 3);
    // Status is a set of flags, so the bit is tested with & and others may be set beside it.
    EXPECT_TRUE(rs->Status() & adRecConcurrencyViolation);
    EXPECT_EQ(rs->Fields()["nombre"].Value().cStr(), QStringLiteral("Caro C"));
    // The three values of a conflict: Value is the refused edit, UnderlyingValue what the server
    // holds now, and OriginalValue what was first read.
    EXPECT_EQ(rs->Fields()["nombre"].UnderlyingValue().cStr(), QStringLiteral("Carolina"));
    EXPECT_EQ(rs->Fields()["nombre"].OriginalValue().cStr(), QStringLiteral("Caro"));
    rs->MoveNext();
    EXPECT_EQ(rs->Fields()["nit"].Value().cStr(), QStringLiteral("800"));
    EXPECT_TRUE(rs->Status() & adRecIntegrityViolation);

    rs->setFilter(int(adFilterNone));
    EXPECT_EQ(rs->RecordCount(), 6);   // 1, 2, 3, 5, the new 950 and the refused 800
    rs->Find(QStringLiteral("nit = '950'"));
    EXPECT_EQ(rs->Fields()["id"].Value().cLng(), 6);
    EXPECT_EQ(rs->Status(), adRecOK);

    // Only what is still pending is undone: the refused 800 disappears, six rows becoming five,
    // and row 3 returns to 'Caro'. The saved 950 stays.
    rs->CancelBatch();
    EXPECT_EQ(rs->RecordCount(), 5);
    rs->Find(QStringLiteral("id = 3"), 0, adSearchForward, Variant(1.0));
    EXPECT_EQ(rs->Fields()["nombre"].Value().cStr(), QStringLiteral("Caro"));
}

TEST_F(WriteBackTest, ADetachedRecordsetSavesAfterReconnecting) {
    auto rs = openRs(cn_, QStringLiteral("SELECT id, nombre, cupo, alta FROM cli ORDER BY id"), adLockBatchOptimistic);
    // Detaching has to come before Close, while the connection can still be asked for the table's
    // keys.
    rs->setActiveConnection(nullptr);
    cn_->Close();
    // Its keys were found as it left the connection.
    EXPECT_TRUE(rs->Fields()["id"].Attributes() & adFldKeyColumn);
    rs->Fields()["cupo"].setValue(Variant(QStringLiteral("12345678.91")));
    rs->Fields()["alta"].setValue(Variant::fromDate(VbDate::join(DateParts{2024, 12, 31, 23, 59, 59})));
    rs->Update();
    // Failing for lack of a connection keeps the change pending, so the same edit goes out below
    // without being made again.
    EXPECT_EQ(errorNumber([&] { rs->UpdateBatch(); }), adErrInvalidConnection);
    auto again = openConnection(db().connectionString());
    rs->setActiveConnection(again);
    rs->UpdateBatch();
    EXPECT_EQ(dbValue(QStringLiteral("SELECT CONCAT(cupo,'|',alta) FROM cli WHERE id = 1")), QStringLiteral("12345678.91|2024-12-31 23:59:59"));
    EXPECT_EQ(rs->Status(), adRecOK);
}

// A result only read never asks for its table's keys; its first write-back reads them and goes
// by the key.
TEST_F(WriteBackTest, KeysAreReadWhenTheFirstWriteNeedsThem) {
    QStringList enviadas;
    // The observer holds `enviadas` by reference. The guard is declared after the list and so runs
    // before it is destroyed, also when an ASSERT leaves the test early.
    setStatementObserver([&](const Connection&, const QString& sql) { enviadas << sql; });
    const auto quitar = qScopeGuard([] { setStatementObserver({}); });
    auto rs = openRs(cn_, QStringLiteral("SELECT * FROM cli ORDER BY id"), adLockOptimistic);
    for (; !rs->isEOF(); rs->MoveNext()) rs->Fields()["nombre"].Value();
    EXPECT_TRUE(enviadas.filter(QStringLiteral("SHOW KEYS")).isEmpty());
    rs->MoveFirst();
    rs->Fields()["nombre"].setValue(Variant(QStringLiteral("Ana B")));
    rs->Update();
    EXPECT_EQ(enviadas.filter(QStringLiteral("SHOW KEYS")).size(), 1);
    const QStringList cambios = enviadas.filter(QRegularExpression(QStringLiteral("^UPDATE")));
    ASSERT_EQ(cambios.size(), 1);
    // `nit` was selected too, so its absence from the statement shows that the row was located by
    // the primary key and not by comparing all its columns.
    EXPECT_FALSE(cambios[0].contains(QStringLiteral("nit"))) << qPrintable(cambios[0]);
    EXPECT_EQ(dbValue(QStringLiteral("SELECT nombre FROM cli WHERE id = 1")), QStringLiteral("Ana B"));
}

TEST_F(WriteBackTest, ARecordsetOverAJoinCannotWriteBack) {
    db().raw().exec(QStringLiteral("CREATE TABLE IF NOT EXISTS ciudad (id INT PRIMARY KEY, nombre VARCHAR(20))"));
    auto rs = openRs(cn_, QStringLiteral("SELECT c.id, c.nombre, d.nombre AS ciudad FROM cli c LEFT JOIN ciudad d ON d.id = c.id"),
                     adLockOptimistic);
    // The edit itself is accepted and stays local; the refusal comes only at Update, and
    // CancelUpdate then clears the edit.
    rs->Fields()["nombre"].setValue(Variant(QStringLiteral("x")));
    EXPECT_EQ(errorNumber([&] { rs->Update(); }), adErrFeatureNotAvailable);
    rs->CancelUpdate();
    EXPECT_EQ(dbValue(QStringLiteral("SELECT nombre FROM cli WHERE id = 1")), QStringLiteral("Ana"));
}

// A table's keys are read once per connection; a schema change made through it is seen.
TEST_F(WriteBackTest, KeysFollowASchemaChangeMadeThroughTheConnection) {
    // The table starts with no key, so the first answer remembered for it is "none", which the
    // ALTER below must make the connection forget.
    cn_->Execute(QStringLiteral("CREATE TABLE sinllave (cod VARCHAR(5) NOT NULL, nombre VARCHAR(20)) ENGINE=InnoDB"));
    cn_->Execute(QStringLiteral("INSERT INTO sinllave VALUES ('A', 'uno'), ('B', 'dos')"));
    auto rs = openRs(cn_, QStringLiteral("SELECT * FROM sinllave ORDER BY cod"), adLockOptimistic);
    EXPECT_FALSE(rs->Fields()["cod"].Attributes() & adFldKeyColumn);
    rs->Close();
    // The leading comment must not keep the ALTER from being recognised as a schema change, or the
    // old answer about keys would still be given.
    cn_->Execute(QStringLiteral("/* clave */ ALTER TABLE sinllave ADD PRIMARY KEY (cod)"));
    rs = openRs(cn_, QStringLiteral("SELECT * FROM sinllave ORDER BY cod"), adLockOptimistic);
    EXPECT_TRUE(rs->Fields()["cod"].Attributes() & adFldKeyColumn);
    rs->Fields()["nombre"].setValue(Variant(QStringLiteral("otro")));
    rs->Update();
    EXPECT_EQ(dbValue(QStringLiteral("SELECT GROUP_CONCAT(nombre ORDER BY cod) FROM sinllave")), QStringLiteral("otro,dos"));
    rs->Close();
    // A comment longer than the part of a statement first read still hides nothing.
    cn_->Execute(QStringLiteral("/* ") + QString(600, u'x') + QStringLiteral(" */ ALTER TABLE sinllave DROP PRIMARY KEY"));
    rs = openRs(cn_, QStringLiteral("SELECT * FROM sinllave ORDER BY cod"), adLockOptimistic);
    EXPECT_FALSE(rs->Fields()["cod"].Attributes() & adFldKeyColumn);
}
