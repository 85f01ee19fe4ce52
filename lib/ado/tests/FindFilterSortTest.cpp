#include "AdoTestSupport.h"

using namespace telvar;
using namespace telvar::ado;
using namespace telvar::ado::test;

// Ten products, enough to tell every operator apart.
class FindFilterSortTest : public telvar::test::ScratchDbSuite<FindFilterSortTest> {
protected:
    static void SetUpTestSuite() {
        ScratchDbSuite::SetUpTestSuite();
        if (!db_) return;
        auto& raw = db().raw();
        raw.exec(QStringLiteral("CREATE TABLE prod (id INT PRIMARY KEY, codigo VARCHAR(10), nombre VARCHAR(40), "
                                "precio DECIMAL(12,2), fecha DATETIME, activo TINYINT, grupo CHAR(2))"));
        raw.exec(QStringLiteral(
            "INSERT INTO prod VALUES "
            "(1,'A01','Tornillo grande',1500.50,'2024-01-15 10:00:00',1,'FE'),"
            "(2,'A02','tornillo pequeño',800.00,'2024-01-15 00:00:00',1,'FE'),"
            "(3,'B01','Martillo',25000.00,'2024-02-01 08:30:00',0,'HE'),"
            "(4,'B02','Destornillador',12000.00,'2024-02-10 00:00:00',1,'HE'),"
            "(5,'C01','Pintura blanca',45000.75,'2023-12-31 23:59:59',1,'PI'),"
            "(6,'C02','Pintura roja',45000.75,NULL,0,'PI'),"
            "(7,'C03',NULL,NULL,'2024-03-01 00:00:00',NULL,'PI'),"
            "(8,'D01','Cañería PVC',9900.00,'2024-03-05 12:00:00',1,'PL'),"
            "(9,'D02','Codo O''Neil',350.00,'2024-03-05 12:00:00',1,'PL'),"
            "(10,'E01','Llave 50%',5000.00,'2024-04-01 00:00:00',1,'HE')"));
    }

    RecordsetPtr open() {
        auto cn = openConnection(db().connectionString());
        return openRs(cn, QStringLiteral("SELECT * FROM prod ORDER BY id"));
    }

    static QString ids(const RecordsetPtr& rs) {
        QStringList out;
        if (rs->RecordCount() == 0) return QString();
        rs->MoveFirst();
        while (!rs->isEOF()) {
            out << rs->Fields()["id"].Value().cStr();
            rs->MoveNext();
        }
        return out.join(QLatin1Char(','));
    }
};

TEST_F(FindFilterSortTest, FilterGrammar) {
    auto rs = open();
    struct Case {
        const char* filter;
        const char* ids;
    } cases[] = {
        {"grupo = 'HE'", "3,4,10"},
        {"GRUPO='he'", "3,4,10"},
        {"precio > 12000", "3,5,6"},
        {"precio >= 12000", "3,4,5,6"},
        {"precio < 800", "9"},
        {"precio <= 800", "2,9"},
        {"precio <> 45000.75", "1,2,3,4,8,9,10"},
        {"precio = 45000.75", "5,6"},
        {"id = '4'", "4"},
        {"nombre LIKE 'tornillo*'", "1,2"},
        {"nombre LIKE '%tornill%'", "1,2,4"},
        {"nombre LIKE '*a'", "5,6"},
        {"nombre LIKE 'p%a'", "5,6"},
        {"nombre LIKE 'martillo'", "3"},
        {"nombre LIKE '%ñ%'", "2,8"},
        {"nombre LIKE 'MARTILLO'", "3"},
        {"nombre LIKE '%O''NEIL'", "9"},
        {"nombre LIKE 'pintura*ROJA'", "6"},
        {"nombre LIKE '%LLO%'", "1,2,3"},
        {"nombre LIKE '%PEQUEÑO'", "2"},
        {"codigo LIKE 'c0%'", "5,6,7"},
        {"precio LIKE '45%'", "5,6"},
        {"nombre = 'Codo O''Neil'", "9"},
        {"fecha >= #2024/02/01# AND fecha < #2024/03/05#", "3,4,7"},
        {"fecha = #01/15/2024#", "2"},
        {"fecha = '2024/01/15'", "2"},
        {"fecha = #2024-03-05 12:00:00#", "8,9"},
        {"fecha < '31/12/2023 23:59:59' OR fecha > #2024-03-31#", "10"},
        {"activo = 1 AND (grupo = 'PI' OR grupo = 'PL')", "5,8,9"},
        {"(activo = 0 OR precio > 40000) AND grupo <> 'PI'", "3"},
        {"grupo = 'FE' OR grupo = 'PL' AND precio > 1000", "1,2,8"},
        {"nombre = NULL", "7"},
        {"nombre <> NULL", "1,2,3,4,5,6,8,9,10"},
        {"precio IS NULL", "7"},
        {"activo = False", "3,6"},
        {"activo = True", ""},
        {"codigo > 'c'", "5,6,7,8,9,10"},
        {"[codigo] = 'E01'", "10"},
        {"precio > -1 AND id < 3", "1,2"},
        // A number beyond every decimal is the plain answer, never an overflow.
        {"precio = 1e308", ""},
        {"precio < 1e308 AND id < 3", "1,2"},
        {"precio > -1e308 AND id > 8", "9,10"},
        {"id < 1e308 AND id > 8", "9,10"},
    };
    for (const auto& c : cases) {
        rs->setFilter(QString::fromUtf8(c.filter));
        EXPECT_EQ(ids(rs), QString::fromUtf8(c.ids)) << c.filter;
        EXPECT_EQ(rs->Filter().cStr(), QString::fromUtf8(c.filter));
    }
    rs->setFilter(QString());
    EXPECT_EQ(rs->RecordCount(), 10);
    EXPECT_EQ(rs->Filter().cStr(), QStringLiteral("0"));
    rs->setFilter(int(adFilterNone));
    EXPECT_EQ(rs->RecordCount(), 10);
}

TEST_F(FindFilterSortTest, MalformedCriteriaFailWithNumbersAndLeaveTheFilter) {
    auto rs = open();
    rs->setFilter(QStringLiteral("grupo = 'PI'"));
    struct Case {
        const char* criterion;
        int number;
    } cases[] = {
        {"grupo =", adErrInvalidArgument},
        {"grupo = 'PI", adErrInvalidArgument},
        {"nombre LIKE '%O'Neil%'", adErrInvalidArgument},
        {"id = 'abc'", adErrInvalidArgument},
        {"precio > 12x", adErrInvalidArgument},
        {"fecha = #2024/13/45#", adErrInvalidArgument},
        {"(grupo = 'PI'", adErrInvalidArgument},
        {"grupo = 'PI')", adErrInvalidArgument},
        {"grupo 'PI'", adErrInvalidArgument},
        {"= 'PI'", adErrInvalidArgument},
        {"grupo = 'PI' AND", adErrInvalidArgument},
        {"precio < NULL", adErrInvalidArgument},
        {"noexiste = 1", adErrItemNotFound},
        {"id = 1 OR nada LIKE 'x'", adErrItemNotFound},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(errorNumber([&] { rs->setFilter(QString::fromUtf8(c.criterion)); }), c.number) << c.criterion;
        EXPECT_EQ(errorNumber([&] { rs->Find(QString::fromUtf8(c.criterion)); }), c.number) << c.criterion;
    }
    EXPECT_EQ(rs->Filter().cStr(), QStringLiteral("grupo = 'PI'"));
    EXPECT_EQ(ids(rs), QStringLiteral("5,6,7"));
    EXPECT_EQ(errorNumber([&] { rs->setSort(QStringLiteral("nada DESC")); }), adErrItemNotFound);
}

TEST_F(FindFilterSortTest, FindsFromTheCurrentRowBothWays) {
    auto rs = open();
    auto id = [&] { return rs->Fields()["id"].Value().cLng(); };
    rs->Find(QStringLiteral("grupo = 'PI'"));
    EXPECT_EQ(id(), 5);
    rs->Find(QStringLiteral("grupo = 'PI'"));   // skip 0: the current row matches
    EXPECT_EQ(id(), 5);
    rs->Find(QStringLiteral("grupo = 'PI'"), 1);
    EXPECT_EQ(id(), 6);
    rs->Find(QStringLiteral("grupo = 'PI'"), 1, adSearchBackward);
    EXPECT_EQ(id(), 5);
    rs->Find(QStringLiteral("grupo = 'PI'"), 1, adSearchBackward);
    EXPECT_TRUE(rs->isBOF());
    rs->MoveLast();
    rs->Find(QStringLiteral("nombre LIKE 'tornillo%'"), 0, adSearchBackward);
    EXPECT_EQ(id(), 2);
    rs->Find(QStringLiteral("grupo = 'XX'"));
    EXPECT_TRUE(rs->isEOF());
    // From a bookmark, whatever the current row.
    rs->MoveFirst();
    rs->Find(QStringLiteral("activo = 1"), 0, adSearchForward);
    const Variant mark = rs->Bookmark();
    rs->MoveLast();
    rs->Find(QStringLiteral("activo = 1"), 1, adSearchForward, mark);
    EXPECT_EQ(id(), 2);
    // Within the filter only.
    rs->setFilter(QStringLiteral("grupo = 'HE'"));
    rs->Find(QStringLiteral("precio > 100"), 1);
    EXPECT_EQ(id(), 4);
    rs->Find(QStringLiteral("id = 1"));
    EXPECT_TRUE(rs->isEOF());
}

TEST_F(FindFilterSortTest, SortsAndKeepsBookmarksAcrossFilterAndSort) {
    auto rs = open();
    rs->setSort(QStringLiteral("grupo DESC, precio ASC"));
    EXPECT_EQ(ids(rs), QStringLiteral("9,8,7,5,6,10,4,3,2,1"));
    rs->setSort(QStringLiteral("nombre"));
    EXPECT_EQ(ids(rs), QStringLiteral("7,8,9,4,10,3,5,6,1,2"));
    rs->setSort(QStringLiteral("fecha DESC"));
    EXPECT_EQ(ids(rs).split(QLatin1Char(',')).last(), QStringLiteral("6"));
    EXPECT_EQ(rs->Sort(), QStringLiteral("fecha DESC"));

    rs->setSort(QString());
    rs->setAbsolutePosition(4);
    const Variant mark = rs->Bookmark();
    rs->setSort(QStringLiteral("precio DESC"));
    rs->setFilter(QStringLiteral("grupo = 'HE'"));
    rs->MoveLast();
    rs->setBookmark(mark);
    EXPECT_EQ(rs->Fields()["id"].Value().cLng(), 4);
    rs->setFilter(QStringLiteral("grupo = 'PI'"));
    EXPECT_EQ(errorNumber([&] { rs->setBookmark(mark); }), adErrInvalidArgument);
    EXPECT_EQ(errorNumber([&] { rs->setBookmark(Variant(999.0)); }), adErrInvalidArgument);
    EXPECT_EQ(errorNumber([&] { rs->setBookmark(Variant(QStringLiteral("x"))); }), adErrInvalidArgument);
    EXPECT_EQ(ids(rs), QStringLiteral("5,6,7"));
}

TEST_F(FindFilterSortTest, ClonesShareRowsAndCopiesDoNot) {
    auto cn = openConnection(db().connectionString());
    auto rs = openRs(cn, QStringLiteral("SELECT * FROM prod ORDER BY id"), adLockBatchOptimistic);
    rs->setFilter(QStringLiteral("grupo = 'HE'"));
    rs->MoveLast();

    auto shared = rs->Clone();
    EXPECT_EQ(shared->RecordCount(), 10);   // a clone starts without the filter
    EXPECT_EQ(rs->Fields()["id"].Value().cLng(), 10);   // and does not move the source
    shared->setBookmark(rs->Bookmark());
    EXPECT_EQ(shared->Fields()["id"].Value().cLng(), 10);
    shared->Fields()["nombre"].setValue(Variant(QStringLiteral("Llave inglesa")));
    shared->Update();
    EXPECT_EQ(rs->Fields()["nombre"].Value().cStr(), QStringLiteral("Llave inglesa"));

    auto filtered = rs->copy(true);
    EXPECT_EQ(filtered->RecordCount(), 3);
    EXPECT_EQ(filtered->ActiveConnection(), nullptr);
    EXPECT_EQ(filtered->Fields().Count(), rs->Fields().Count());
    EXPECT_EQ(filtered->Fields()["precio"].Type(), adNumeric);
    auto all = rs->copy(false);
    EXPECT_EQ(all->RecordCount(), 10);
    all->Find(QStringLiteral("id = 10"));
    all->Fields()["nombre"].setValue(Variant(QStringLiteral("otra")));
    all->Update();
    EXPECT_EQ(rs->Fields()["nombre"].Value().cStr(), QStringLiteral("Llave inglesa"));
    rs->CancelBatch();
}
