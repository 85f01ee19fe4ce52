#include "AdoTestSupport.h"
#include "VbDate.h"

using namespace telvar;
using namespace telvar::ado;
using namespace telvar::ado::test;

namespace {

RecordsetPtr fabricate() {
    auto rs = Recordset::create();
    rs->Fields().Append(QStringLiteral("IdxST"), adInteger);
    rs->Fields().Append(QStringLiteral("EtiquetaST"), adVarChar, 30);
    rs->Fields().Append(QStringLiteral("AnchoST"), adDouble);
    rs->Fields().Append(QStringLiteral("Valor"), adNumeric, 0, adFldUnspecified, 18, 2);
    rs->Fields().Append(QStringLiteral("Fecha"), adDate);
    rs->Fields().Append(QStringLiteral("Saldo"), adCurrency);
    rs->Fields().Append(QStringLiteral("Activo"), adBoolean);
    rs->Fields().Append(QStringLiteral("Datos"), adLongVarBinary);
    rs->setLockType(adLockOptimistic);
    rs->Open();
    return rs;
}

}  // namespace

// The columns of a recordset gone serve the next ones of their kinds with nothing of theirs:
// a row added is Null in every field, and each value set reads back as it was set.
TEST(FabricatedTest, ANewRecordsetKeepsNothingOfOnesGone) {
    const auto fill = [](const RecordsetPtr& rs, int rows) {
        for (int i = 0; i < rows; ++i) {
            rs->AddNew();
            rs->Fields()["IdxST"].setValue(Variant(100 + i));
            rs->Fields()["EtiquetaST"].setValue(Variant(QStringLiteral("viejo %1").arg(i)));
            rs->Fields()["AnchoST"].setValue(Variant(2.5));
            rs->Fields()["Valor"].setValue(Variant(QStringLiteral("99.99")));
            rs->Fields()["Fecha"].setValue(Variant(QStringLiteral("2020-01-02")));
            rs->Fields()["Saldo"].setValue(Variant(QStringLiteral("7.25")));
            rs->Fields()["Activo"].setValue(Variant(true));
            rs->Fields()["Datos"].setValue(Variant(QByteArray("\x01\x02", 2)));
            rs->Update();
        }
    };
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        fill(fabricate(), 5);
        auto rs = fabricate();
        rs->AddNew();
        rs->Update();
        rs->AddNew();
        rs->Fields()["EtiquetaST"].setValue(Variant(QStringLiteral("ñ")));
        rs->Fields()["Valor"].setValue(Variant(QStringLiteral("1.5")));
        rs->Update();
        ASSERT_EQ(rs->RecordCount(), 2);
        rs->MoveFirst();
        for (int f = 0; f < rs->Fields().Count(); ++f) EXPECT_TRUE(rs->Fields()[f].Value().isNull()) << f;
        rs->MoveNext();
        EXPECT_TRUE(rs->Fields()["IdxST"].Value().isNull());
        EXPECT_EQ(rs->Fields()["EtiquetaST"].Value().cStr(), QStringLiteral("ñ"));
        EXPECT_EQ(rs->Fields()["Valor"].Value().decimalValue().toString(), QStringLiteral("1.5"));
        EXPECT_TRUE(rs->Fields()["Datos"].Value().isNull());
    }
}

TEST(FabricatedTest, AppendedFieldsMakeAnEditableRecordsetWithoutConnection) {
    auto rs = fabricate();
    EXPECT_EQ(rs->State(), adStateOpen);
    EXPECT_EQ(rs->RecordCount(), 0);
    EXPECT_TRUE(rs->isEOF());
    EXPECT_EQ(rs->Fields()["Valor"].Precision(), 18);
    EXPECT_EQ(rs->Fields()["Valor"].NumericScale(), 2);
    EXPECT_EQ(rs->Fields()["EtiquetaST"].DefinedSize(), 30);
    const char* labels[] = {"Código", "Nombre", "Saldo", "Años"};
    for (int i = 0; i < 4; ++i) {
        rs->AddNew();
        rs->Fields()["IdxST"].setValue(Variant(i + 1));
        rs->Fields()["EtiquetaST"].setValue(Variant(QString::fromUtf8(labels[i])));
        rs->Fields()["AnchoST"].setValue(Variant(1000.5 * i));
        rs->Fields()["Valor"].setValue(Variant(QStringLiteral("12.505")));
        rs->Fields()["Activo"].setValue(Variant(i % 2 == 0));
        rs->Update();
    }
    EXPECT_EQ(rs->RecordCount(), 4);
    rs->MoveFirst();
    EXPECT_EQ(rs->Fields()["EtiquetaST"].Value().cStr(), QStringLiteral("Código"));
    EXPECT_EQ(rs->Fields()["Valor"].Value().decimalValue().toString(), QStringLiteral("12.50"));   // half to even at 2
    EXPECT_EQ(rs->Fields()["Activo"].Value().type(), VarType::Boolean);
    EXPECT_TRUE(rs->Fields()["Fecha"].Value().isNull());

    // Conversions that cannot work fail and leave the value as it was.
    EXPECT_EQ(errorNumber([&] { rs->Fields()["IdxST"].setValue(Variant(QStringLiteral("abc"))); }), 13);
    EXPECT_EQ(errorNumber([&] { rs->Fields()["IdxST"].setValue(Variant(1e12)); }), 6);
    rs->CancelUpdate();
    EXPECT_EQ(rs->Fields()["IdxST"].Value().cLng(), 1);

    rs->Fields()["Saldo"].setValue(Variant(QStringLiteral("1234.5678")));
    rs->Fields()["Fecha"].setValue(Variant(QStringLiteral("2024-02-29 10:11:12")));
    rs->Update();
    EXPECT_EQ(rs->Fields()["Saldo"].Value().currencyValue(), Currency::fromRaw(12345678));
    EXPECT_EQ(VbDate::toQDateTime(rs->Fields()["Fecha"].Value().dateValue()), QDateTime(QDate(2024, 2, 29), QTime(10, 11, 12)));

    rs->setSort(QStringLiteral("AnchoST DESC"));
    EXPECT_EQ(rs->Fields()["IdxST"].Value().cLng(), 4);
    rs->setFilter(QStringLiteral("Activo = True"));
    EXPECT_EQ(rs->RecordCount(), 2);
    rs->setFilter(QStringLiteral("EtiquetaST LIKE 'a*'"));
    EXPECT_EQ(rs->RecordCount(), 1);
    rs->Delete();
    EXPECT_EQ(rs->RecordCount(), 0);
    rs->setFilter(int(adFilterNone));
    EXPECT_EQ(rs->RecordCount(), 3);

    rs->AddNew();
    EXPECT_EQ(rs->RecordCount(), 4);
    rs->CancelUpdate();
    EXPECT_EQ(rs->RecordCount(), 3);

    EXPECT_EQ(errorNumber([&] { rs->Fields().Append(QStringLiteral("Otro"), adInteger); }), adErrObjectOpen);
    auto fresh = Recordset::create();
    fresh->Fields().Append(QStringLiteral("a"), adInteger);
    EXPECT_EQ(errorNumber([&] { fresh->Fields().Append(QStringLiteral("A"), adInteger); }), adErrObjectInCollection);
    EXPECT_EQ(errorNumber([&] { fresh->Fields().Append(QStringLiteral("b"), 9999); }), adErrInvalidArgument);
    EXPECT_EQ(errorNumber([&] { Recordset::create()->Open(); }), adErrInvalidArgument);
}

// A recordset of the same fields and no rows: each field found by its name in any case (one not
// in ASCII too) and holding values of its own type.
TEST(FabricatedTest, AnEmptyLikeHasTheSourcesFieldsAndNoRows) {
    auto rs = fabricate();
    rs->AddNew();
    rs->Fields()["IdxST"].setValue(Variant(7));
    rs->Update();
    auto otro = Recordset::create();
    otro->Fields().Append(QString::fromUtf8("Año"), adVarChar, 4);
    otro->Fields().Append(QStringLiteral("Valor"), adNumeric, 0, adFldUnspecified, 18, 2);
    otro->setLockType(adLockOptimistic);
    otro->Open();
    for (const RecordsetPtr& fuente : {rs, otro}) {
        RecordsetPtr vacio = fuente->emptyLike(QStringLiteral("SELECT 1"));
        EXPECT_EQ(vacio->RecordCount(), 0);
        ASSERT_EQ(vacio->Fields().Count(), fuente->Fields().Count());
        for (int i = 0; i < fuente->Fields().Count(); ++i) {
            const QString nombre = fuente->Fields()[i].Name();
            EXPECT_EQ(vacio->Fields()[nombre.toUpper()].Name(), nombre);
            EXPECT_EQ(vacio->Fields()[i].Type(), fuente->Fields()[i].Type());
            EXPECT_EQ(vacio->Fields()[i].DefinedSize(), fuente->Fields()[i].DefinedSize());
        }
        vacio->AddNew();
        vacio->Fields()["Valor"].setValue(Variant(QStringLiteral("12.505")));
        vacio->Update();
        EXPECT_EQ(vacio->Fields()["VALOR"].Value().decimalValue().toString(), QStringLiteral("12.50"));
        EXPECT_EQ(fuente->RecordCount(), fuente == rs ? 1 : 0);
    }
    RecordsetPtr vacio = otro->emptyLike(QString());
    vacio->AddNew();
    vacio->Fields()[QString::fromUtf8("AÑO")].setValue(Variant(QStringLiteral("2026")));
    vacio->Update();
    EXPECT_EQ(vacio->Fields()[QString::fromUtf8("año")].Value().toText(), "2026");
}

// Parts of reads alike (the same count of fields, a name, a case or a kind apart) come each with
// its own fields, however often they follow each other: a part looks its fields up as its source.
TEST(FabricatedTest, EachPartHasItsOwnFieldsWhateverPartsCameBefore) {
    const auto fuente = [](const QList<std::pair<QString, int>>& campos) {
        auto rs = Recordset::create();
        rs->Fields().Append(QStringLiteral("Primero"), adInteger);
        for (const auto& [nombre, tipo] : campos) rs->Fields().Append(nombre, tipo, tipo == adVarChar ? 20 : 0);
        rs->setLockType(adLockOptimistic);
        rs->Open();
        rs->AddNew();
        rs->Fields()[0].setValue(Variant(1));
        rs->Fields()[1].setValue(campos[0].second == adInteger ? Variant(7) : Variant(QStringLiteral("siete")));
        rs->Update();
        return rs;
    };
    const QList<RecordsetPtr> lecturas{
        fuente({{QStringLiteral("Codigo"), adInteger}, {QStringLiteral("Nombre"), adVarChar}}),
        fuente({{QStringLiteral("Codigo"), adInteger}, {QStringLiteral("Precio"), adVarChar}}),
        fuente({{QStringLiteral("codigo"), adInteger}, {QStringLiteral("Nombre"), adVarChar}}),
        fuente({{QStringLiteral("Codigo"), adVarChar}, {QStringLiteral("Nombre"), adVarChar}}),
    };
    for (int vuelta = 0; vuelta < 3; ++vuelta)
        for (const RecordsetPtr& rs : lecturas) {
            RecordsetPtr parte = rs->part(1, 2, {0}, QStringLiteral("SELECT 1"));
            ASSERT_EQ(parte->Fields().Count(), 2);
            for (int i = 0; i < 2; ++i) {
                const QString nombre = rs->Fields()[i + 1].Name();
                EXPECT_EQ(parte->Fields()[i].Name(), nombre);
                EXPECT_EQ(parte->Fields()[i].Type(), rs->Fields()[i + 1].Type());
                EXPECT_EQ(parte->Fields().indexOf(nombre.toUpper()), i);
            }
            EXPECT_EQ(parte->Fields().indexOf(QStringLiteral("Primero")), -1);
            EXPECT_EQ(parte->Fields().indexOf(rs->Fields()[2].Name() == u"Nombre" ? QStringLiteral("Precio") : QStringLiteral("Nombre")), -1);
            EXPECT_EQ(parte->Fields()[0].Value().toText(), rs->Fields()[1].Value().toText());
        }
}
