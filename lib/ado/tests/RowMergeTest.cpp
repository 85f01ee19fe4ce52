/*
 * Builds small recordsets in memory and checks when MergeRows can bring held rows up to date in
 * place and when it must answer false, so that the whole is read again. A merge takes the held
 * rows, the keys asked for, the rows read for them, the key field's name and the key order the
 * source gives now. HeldLines makes both the held and the read side, and LinesText turns the
 * merged rows into one comparable string. The tests also cover the cursor, row status, duplicate
 * keys and the recordset states that refuse a merge.
 */
#include "AdoTestSupport.h"
#include "RowMerge.h"

using namespace telvar;
using namespace telvar::ado;

namespace {

// Rows "Id=Cant" of a recordset shaped like a document's lines; with `keys`, rows "Id=Cant=Keys"
// and a third field for them.
RecordsetPtr HeldLines(const QStringList& rows, bool keys = false) {
    auto rs = Recordset::create();
    rs->Fields().Append(QStringLiteral("IdEntrada"), adVarChar, 20);
    rs->Fields().Append(QStringLiteral("Cant"), adNumeric, 0, adFldUnspecified, 18, 2);
    if (keys) rs->Fields().Append(QStringLiteral("Llaves"), adVarChar, 40);
    rs->setLockType(adLockOptimistic);
    rs->Open();
    for (const QString& f : rows) {
        // Empty parts are kept, so "K-2=7=" gives "K-2", "7" and an empty third value. A row
        // without enough "=" signs would index past the end of p.
        const QStringList p = f.split(u'=');
        if (keys)
            rs->AddNew({QStringLiteral("IdEntrada"), QStringLiteral("Cant"), QStringLiteral("Llaves")},
                       {Variant(p[0]), Variant(p[1]), Variant(p[2])});
        else
            rs->AddNew({QStringLiteral("IdEntrada"), QStringLiteral("Cant")}, {Variant(p[0]), Variant(p[1])});
    }
    // AddNew leaves the cursor on the row just added, and the tests count on starting at the first
    // one. An empty recordset has no first row to move to.
    if (rs->RecordCount() > 0) rs->MoveFirst();
    return rs;
}

// Reads by view position and not through the cursor, so a test can still check the current row
// afterwards. normalized() lets a Cant held with two decimals compare as "7".
QString LinesText(Recordset& rs) {
    QStringList t;
    for (long long i = 0; i < rs.viewCount(); ++i)
        t << rs.valueAt(i, 0).toText() + u'=' + rs.valueAt(i, 1).decimalValue().normalized().toString();
    return t.join(u' ');
}

}  // namespace

TEST(RowMergeTest, RowsReadAgainTakeTheirPlaceOrTheWholeIsToBeReadAgain) {
    // In "one added among, one gone", K-10 and K-1 are asked for and only K-10 is read. The order
    // lacks K-1, so that row is dropped, and K-10 goes in where the order has it, ahead of K-2.
    const struct {
        const char* name;
        QStringList keys;
        QStringList read;
        std::vector<std::string_view> order;
        bool merged;
        const char* result;
    } cases[] = {
        {"edited", {"K-2"}, {"K-2=7"}, {"K-1", "K-2", "K-3"}, true, "K-1=1 K-2=7 K-3=3"},
        {"added last", {"K-4"}, {"K-4=4"}, {"K-1", "K-2", "K-3", "K-4"}, true, "K-1=1 K-2=2 K-3=3 K-4=4"},
        {"deleted", {"K-2"}, {}, {"K-1", "K-3"}, true, "K-1=1 K-3=3"},
        {"key compared as read", {"k-2"}, {"K-2=7"}, {"K-1", "K-2", "K-3"}, false, nullptr},
        // The source puts the new row among the others ("K-10" before "K-2" as text).
        {"added among", {"K-10"}, {"K-10=9"}, {"K-1", "K-10", "K-2", "K-3"}, true, "K-1=1 K-10=9 K-2=2 K-3=3"},
        {"added first", {"K-0"}, {"K-0=5"}, {"K-0", "K-1", "K-2", "K-3"}, true, "K-0=5 K-1=1 K-2=2 K-3=3"},
        {"one added among, one gone", {"K-10", "K-1"}, {"K-10=9"}, {"K-10", "K-2", "K-3"}, true, "K-10=9 K-2=2 K-3=3"},
        {"others moved", {"K-4"}, {"K-4=4"}, {"K-2", "K-1", "K-3", "K-4"}, false, nullptr},
        // Another row changed meanwhile: it went, or a row nobody asked for came.
        {"other row gone", {"K-2"}, {"K-2=7"}, {"K-1", "K-2"}, false, nullptr},
        {"other row new", {"K-4"}, {"K-4=4"}, {"K-1", "K-2", "K-3", "K-5", "K-4"}, false, nullptr},
        {"row not asked for", {"K-2"}, {"K-2=7", "K-3=8"}, {"K-1", "K-2", "K-3"}, false, nullptr},
        {"asked row still there but not read", {"K-2"}, {}, {"K-1", "K-2", "K-3"}, false, nullptr},
        {"key twice", {"K-4"}, {"K-4=4"}, {"K-1", "K-2", "K-3", "K-4", "K-4"}, false, nullptr},
        {"added last, its key held already", {"K-3"}, {"K-3=9"}, {"K-1", "K-2", "K-3", "K-3"}, false, nullptr},
        {"added last, a held key in another case", {"K-4"}, {"K-4=4"}, {"K-1", "k-2", "K-3", "K-4"}, false, nullptr},
        {"added last, a key beyond ASCII", {"K-Ñ"}, {"K-Ñ=4"}, {"K-1", "K-2", "K-3", "K-Ñ"}, true, "K-1=1 K-2=2 K-3=3 K-Ñ=4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto held = HeldLines({"K-1=1", "K-2=2", "K-3=3"});
        // GetRowsShared takes the rows from the cursor to the end, so from the last row it takes
        // just K-3, whose Cant of 3 is checked below. It leaves the cursor past the end, hence the
        // second MoveLast.
        held->MoveLast();
        const ViewRows before = held->GetRowsShared();
        held->MoveLast();
        auto read = HeldLines(c.read);
        // The field is IdEntrada: its name matches in any case, while the key values do not, as
        // the "k-2" case shows.
        EXPECT_EQ(MergeRows(*held, c.keys, *read, QStringLiteral("idEntrada"), c.order), c.merged);
        if (!c.merged) continue;
        EXPECT_EQ(LinesText(*held), QString::fromUtf8(c.result));
        // The stored rows taken before read as they were; the cursor stays on its row.
        EXPECT_EQ(before.value(0, 1).decimalValue().normalized().toString(), "3");
        // The cursor follows the row and not its position: K-3 moves from index 2 to 1 in
        // "deleted" and to 3 in "added first".
        EXPECT_EQ((*held)["IdEntrada"].Value().toText(), "K-3");
        // Merged values count as read from the source, not as edits waiting to be written.
        EXPECT_EQ(held->Status(), adRecUnmodified);
    }
}

TEST(RowMergeTest, ALineAddedLastKeepsTheCursorAndRefusesAKeyHeldTwice) {
    // The same read recordset serves several merges, so a merge must leave its rows as they were.
    auto read = HeldLines({"K-4=4"});
    const std::vector<std::string_view> order{"K-1", "K-2", "K-3", "K-4"};
    auto first = HeldLines({"K-1=1", "K-2=2", "K-3=3"});
    ASSERT_TRUE(MergeRows(*first, {"K-4"}, *read, QStringLiteral("IdEntrada"), order));
    EXPECT_EQ((*first)["IdEntrada"].Value().toText(), "K-1");
    auto past = HeldLines({"K-1=1", "K-2=2", "K-3=3"});
    past->MoveLast();
    past->MoveNext();
    ASSERT_TRUE(MergeRows(*past, {"K-4"}, *read, QStringLiteral("IdEntrada"), order));
    // Past the end there is no row to stay on, so the cursor lands on the first row and not on the
    // added K-4.
    EXPECT_EQ((*past)["IdEntrada"].Value().toText(), "K-1");
    EXPECT_EQ(LinesText(*past), "K-1=1 K-2=2 K-3=3 K-4=4");
    auto empty = HeldLines({});
    ASSERT_TRUE(MergeRows(*empty, {"K-4"}, *read, QStringLiteral("IdEntrada"), {"K-4"}));
    EXPECT_EQ(LinesText(*empty), "K-4=4");
    // Held rows and order agree here, but K-1 names two rows, so a key no longer tells which row
    // is meant.
    auto twice = HeldLines({"K-1=1", "K-1=2", "K-3=3"});
    EXPECT_FALSE(MergeRows(*twice, {"K-4"}, *read, QStringLiteral("IdEntrada"), {"K-1", "K-1", "K-3", "K-4"}));
}

TEST(RowMergeTest, OnlyTheLeadingRowsOfAReadAreLines) {
    // The line's row, then a row of every line's key in a field of its own (as one statement
    // reads them): only the first row counts, the extra field is left alone.
    auto read = HeldLines({"K-2=7=", "=0=K-1 K-2 K-3"}, true);
    const std::vector<std::string_view> order{"K-1", "K-2", "K-3"};
    // Without a row count the second row counts too, and its empty key is not among those asked
    // for.
    EXPECT_FALSE(MergeRows(*HeldLines({"K-1=1", "K-2=2", "K-3=3"}), {"K-2"}, *read, QStringLiteral("IdEntrada"), order));
    auto held = HeldLines({"K-1=1", "K-2=2", "K-3=3"});
    EXPECT_TRUE(MergeRows(*held, {"K-2"}, *read, QStringLiteral("IdEntrada"), order, 1));
    EXPECT_EQ(LinesText(*held), "K-1=1 K-2=7 K-3=3");
}

TEST(RowMergeTest, ASortedFilteredOrEditedRecordsetIsReadAgainWhole) {
    auto read = HeldLines({"K-2=7"});
    // This order matches the held keys, so the refusals below come from the recordset's state or,
    // in the last check, from a field name it does not have.
    const std::vector<std::string_view> order{"K-1", "K-2"};
    auto sorted = HeldLines({"K-1=1", "K-2=2"});
    sorted->setSort(QStringLiteral("Cant DESC"));
    EXPECT_FALSE(MergeRows(*sorted, {"K-2"}, *read, QStringLiteral("IdEntrada"), order));
    auto filtered = HeldLines({"K-1=1", "K-2=2"});
    // Both rows pass this filter, yet the merge is refused: a filter being set is enough, even if
    // it hides nothing.
    filtered->setFilter(QStringLiteral("Cant > 0"));
    EXPECT_FALSE(MergeRows(*filtered, {"K-2"}, *read, QStringLiteral("IdEntrada"), order));
    auto edited = HeldLines({"K-1=1", "K-2=2"});
    // The pending edit is on K-1, not on the K-2 asked for; it still blocks the merge.
    edited->Fields()["Cant"].setValue(Variant(5));
    EXPECT_FALSE(MergeRows(*edited, {"K-2"}, *read, QStringLiteral("IdEntrada"), order));
    EXPECT_FALSE(MergeRows(*HeldLines({"K-1=1", "K-2=2"}), {"K-2"}, *read, QStringLiteral("Otra"), order));
}
