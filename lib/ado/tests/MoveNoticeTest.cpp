// The move notice: every cursor move tells its observers once, nothing else does.
#include "AdoTestSupport.h"

using namespace telvar;
using namespace telvar::ado;

TEST(MoveNoticeTest, EachMoveTellsTheObserversOnce) {
    auto rs = Recordset::create();
    rs->Fields().Append(QStringLiteral("Id"), adInteger);
    rs->setLockType(adLockOptimistic);
    rs->Open();
    for (int i = 1; i <= 3; ++i) rs->AddNew({QStringLiteral("Id")}, {Variant(i)});
    int heard = 0;
    long long at = 0;
    const int id = rs->addMoveObserver([&] {
        ++heard;
        at = rs->isEOF() || rs->isBOF() ? -1 : rs->AbsolutePosition();
    });
    rs->MoveFirst();
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(at, 1);
    rs->MoveNext();
    rs->MoveLast();
    rs->MovePrevious();
    EXPECT_EQ(heard, 4);
    EXPECT_EQ(at, 2);
    rs->setAbsolutePosition(3);
    const Variant marca = rs->Bookmark();
    rs->MoveFirst();
    rs->setBookmark(marca);
    EXPECT_EQ(heard, 7);
    EXPECT_EQ(at, 3);
    rs->MoveFirst();
    rs->Find(QStringLiteral("Id = 9"));  // not found: EOF is told too
    EXPECT_EQ(heard, 9);
    EXPECT_EQ(at, -1);

    rs->setFilter(QStringLiteral("Id > 1"));  // a filter is a change of the view, not a move
    EXPECT_EQ(heard, 9);

    rs->removeMoveObserver(id);
    rs->MoveFirst();
    EXPECT_EQ(heard, 9);
}
