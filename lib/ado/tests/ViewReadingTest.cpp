/*
 * Checks reading a recordset by view position, without the cursor, on small recordsets built in
 * memory with no server. The view is what the cursor would walk: filtered, sorted, without deleted
 * records and with the current edit showing. Observers are told when that view changes, so a
 * reader knows when to read again, and shared row sets keep the values they were taken with
 * whatever happens to the recordset later.
 */
#include "AdoTestSupport.h"

using namespace telvar;
using namespace telvar::ado;
using namespace telvar::ado::test;

namespace {

// Ids 1 to 4 follow insertion order, which is not the alphabetical one, so a sort by Nombre
// visibly reorders the rows. The closing MoveFirst lets each test start on Pera.
RecordsetPtr names() {
    auto rs = Recordset::create();
    rs->Fields().Append(QStringLiteral("Id"), adInteger);
    rs->Fields().Append(QStringLiteral("Nombre"), adVarChar, 30);
    rs->setLockType(adLockOptimistic);
    rs->Open();
    const char* n[] = {"Pera", "Anon", "Mango", "Banano"};
    for (int i = 0; i < 4; ++i) rs->AddNew({QStringLiteral("Id"), QStringLiteral("Nombre")}, {Variant(i + 1), Variant(QString::fromUtf8(n[i]))});
    rs->MoveFirst();
    return rs;
}

// Reads positions 0 to viewCount() - 1, with no cursor call that could disturb the position a test
// checks afterwards.
QStringList column(const RecordsetPtr& rs, int field) {
    QStringList out;
    for (long long i = 0; i < rs->viewCount(); ++i) out << rs->valueAt(i, field).cStr();
    return out;
}

}  // namespace

TEST(ViewReadingTest, ValueAtFollowsFilterAndSortWithoutMovingTheCursor) {
    auto rs = names();
    rs->MoveNext();
    EXPECT_EQ(column(rs, 1), QStringList({"Pera", "Anon", "Mango", "Banano"}));
    // AbsolutePosition counts from 1, valueAt from 0: the cursor is on Anon, which valueAt calls
    // row 1.
    EXPECT_EQ(rs->AbsolutePosition(), 2);

    rs->setSort(QStringLiteral("Nombre"));
    // The match ignores case, or Anon would drop out; Pera is the one name without "an".
    rs->setFilter(QStringLiteral("Nombre LIKE '%an%'"));
    rs->MoveLast();
    EXPECT_EQ(column(rs, 1), QStringList({"Anon", "Banano", "Mango"}));
    // Row 2 of the view is Mango, whose Id is 3: the position follows the sort, not the insertion
    // order.
    EXPECT_EQ(rs->valueAt(2, 0).cLng(), 3);
    EXPECT_EQ(rs->Fields()["Nombre"].Value().cStr(), QStringLiteral("Mango"));

    // Three rows and two fields leave 0 to 2 and 0 to 1 as valid indexes; one past either end, or
    // a negative row, raises an error instead of returning an empty value.
    EXPECT_EQ(errorNumber([&] { rs->valueAt(3, 0); }), adErrItemNotFound);
    EXPECT_EQ(errorNumber([&] { rs->valueAt(0, 2); }), adErrItemNotFound);
    EXPECT_EQ(errorNumber([&] { rs->valueAt(-1, 0); }), adErrItemNotFound);
}

TEST(ViewReadingTest, AnEditAndADeletedCurrentRecordShowAsTheCursorSeesThem) {
    auto rs = names();
    rs->Fields()["Nombre"].setValue(Variant(QStringLiteral("Piña")));
    EXPECT_EQ(rs->valueAt(0, 1).cStr(), QStringLiteral("Piña"));   // the edit buffer
    rs->CancelUpdate();
    EXPECT_EQ(rs->valueAt(0, 1).cStr(), QStringLiteral("Pera"));

    rs->MoveNext();
    rs->Delete();
    // Until the cursor moves the deleted record keeps its slot; the view already skips it.
    EXPECT_EQ(rs->viewCount(), 3);
    EXPECT_EQ(column(rs, 1), QStringList({"Pera", "Mango", "Banano"}));
    // The move gives up the deleted record's slot, and the positions read the same before and
    // after it.
    rs->MoveNext();
    EXPECT_EQ(column(rs, 1), QStringList({"Pera", "Mango", "Banano"}));

    // On a closed recordset the count is 0, so a loop over it simply ends, while asking for a
    // value is an error.
    rs->Close();
    EXPECT_EQ(rs->viewCount(), 0);
    EXPECT_EQ(errorNumber([&] { rs->valueAt(0, 0); }), adErrObjectClosed);
}

TEST(ViewReadingTest, ObserversHearEveryChangeOfTheViewButNotMoves) {
    auto rs = names();
    int heard = 0;
    const int id = rs->addViewObserver([&] { ++heard; });
    // Resets the counter before each step, so a step answers for its own notifications alone.
    const auto after = [&](auto&& step) {
        heard = 0;
        step();
        return heard;
    };
    EXPECT_EQ(after([&] { rs->MoveNext(); rs->MoveLast(); rs->Find(QStringLiteral("Id = 2")); }), 0);
    EXPECT_EQ(after([&] { (void)rs->valueAt(0, 0); (void)rs->viewCount(); }), 0);
    // At least one, not exactly one: a single step may notify several times, and observers must
    // allow for that.
    EXPECT_GE(after([&] { rs->setFilter(QStringLiteral("Id > 1")); }), 1);
    EXPECT_GE(after([&] { rs->setFilter(int(adFilterNone)); }), 1);
    EXPECT_GE(after([&] { rs->setSort(QStringLiteral("Nombre DESC")); }), 1);
    EXPECT_GE(after([&] { rs->AddNew(); }), 1);
    EXPECT_GE(after([&] { rs->CancelUpdate(); }), 1);
    EXPECT_GE(after([&] { rs->MoveFirst(); rs->Fields()["Nombre"].setValue(Variant(QStringLiteral("Uva"))); rs->Update(); }), 1);
    EXPECT_GE(after([&] { rs->Delete(); }), 1);

    // A change made through a clone is heard when this recordset next settles its view.
    auto clone = rs->Clone();
    clone->MoveFirst();
    clone->Delete();
    // viewCount() does not settle the view, so the clone's delete goes unheard until RecordCount()
    // does.
    EXPECT_EQ(after([&] { (void)rs->viewCount(); }), 0);
    EXPECT_GE(after([&] { (void)rs->RecordCount(); }), 1);

    rs->removeViewObserver(id);
    EXPECT_EQ(after([&] { rs->setSort(QString()); }), 0);
    rs->addViewObserver([&] { ++heard; });
    EXPECT_GE(after([&] { rs->Close(); }), 1);
}

TEST(ViewReadingTest, SharedRowsKeepWhatTheyWereTakenWith) {
    auto rs = names();
    rs->setSort(QStringLiteral("Nombre"));
    // Rows are taken from the cursor to the end, so it must be on the first record to get all
    // four.
    rs->MoveFirst();
    const ViewRows taken = rs->GetRowsShared();
    EXPECT_TRUE(rs->isEOF());  // as GetRows leaves it
    ASSERT_EQ(taken.count(), 4);
    ASSERT_EQ(taken.fieldCount(), 2);
    // From here on names means this lambda, which hides the function that built the recordset.
    const auto names = [](const ViewRows& v) {
        QStringList out;
        for (long long i = 0; i < v.count(); ++i) out << v.value(i, 1).cStr();
        return out;
    };
    const QStringList sorted = {"Anon", "Banano", "Mango", "Pera"};
    EXPECT_EQ(names(taken), sorted);

    // The same rows in another order are the same rows; part of them, or a copy's, are not.
    rs->setSort(QStringLiteral("Id DESC"));
    rs->MoveFirst();
    EXPECT_TRUE(rs->GetRowsShared().sameRows(taken));
    rs->MoveFirst();
    // Three of the four rows are not the same set; the copy below has equal values but rows of its
    // own.
    EXPECT_FALSE(rs->GetRowsShared(3).sameRows(taken));
    auto copy = rs->copy();
    copy->MoveFirst();
    EXPECT_FALSE(copy->GetRowsShared().sameRows(taken));

    // Later edits, deletes and filters leave a taken set as it was.
    rs->MoveFirst();
    // In Id DESC order the first record is Id 4, Banano, which becomes Uva; the last is Id 1,
    // Pera, which is deleted. The filter then hides Id 2 as well, yet the taken set still lists
    // all four old names.
    rs->Fields()["Nombre"].setValue(Variant(QStringLiteral("Uva")));
    rs->Update();
    rs->MoveLast();
    rs->Delete();
    rs->setFilter(QStringLiteral("Id > 2"));
    EXPECT_EQ(names(taken), sorted);
    rs->setFilter(int(adFilterNone));
    rs->MoveFirst();
    // With the filter off, Ids 4, 3 and 2 remain, so a new set has three rows and starts with Uva.
    const ViewRows after = rs->GetRowsShared();
    EXPECT_EQ(after.count(), 3);
    EXPECT_FALSE(after.sameRows(taken));
    EXPECT_EQ(after.value(0, 1).cStr(), QStringLiteral("Uva"));
}
