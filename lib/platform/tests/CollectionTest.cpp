/*
 * Exercises an ordered collection whose elements are reached by position from 1 or by an optional
 * key that ignores case. The first test builds one collection step by step, so each expectation
 * depends on the edits before it. The others check that Null Variants can be stored, and that
 * failed calls raise the right error and leave the contents alone.
 */
#include "Collection.h"
#include "Variant.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

using telvar::Collection;
using telvar::VbError;

namespace {

int errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const VbError& e) {
        return e.number();
    }
    return 0;
}

// Reads through the const iterators, so comparing the list checks iteration order as well as
// content.
QStringList itemsOf(const Collection<QString>& c) {
    QStringList out;
    for (const QString& s : c) out << s;
    return out;
}

TEST(Collection, KeysPositionsAndOrder) {
    Collection<QString> c;
    EXPECT_EQ(c.count(), 0);
    EXPECT_TRUE(itemsOf(c).isEmpty());
    c.add("uno", "K1");
    c.add("tres");                        // no key
    // A numeric argument is a position and a QString is a key. Position 2 is "tres" here, so "dos"
    // lands between "uno" and "tres".
    c.addBefore("dos", "k2", 2);
    c.addAfter("cuatro", "K4", 3);
    c.addBefore("cero", "K0", QStringLiteral("k1"));
    c.addAfter("uno y medio", "", QStringLiteral("K1"));
    EXPECT_EQ(itemsOf(c), QStringList({"cero", "uno", "uno y medio", "dos", "tres", "cuatro"}));
    EXPECT_EQ(c.count(), 6);
    EXPECT_EQ(c.item(1), QStringLiteral("cero"));
    EXPECT_EQ(c[QStringLiteral("k4")], QStringLiteral("cuatro"));
    EXPECT_EQ(c.item(QStringLiteral("K2")), QStringLiteral("dos"));
    EXPECT_TRUE(c.exists("K2"));
    EXPECT_FALSE(c.exists("K3"));
    // "uno y medio" was added with an empty key, which counts as no key and so cannot be found.
    EXPECT_FALSE(c.exists(""));
    ASSERT_NE(c.find("k2"), nullptr);
    EXPECT_EQ(*c.find("k2"), QStringLiteral("dos"));
    EXPECT_EQ(c.find("K3"), nullptr);
    EXPECT_EQ(c.find(""), nullptr);
    // The key keeps the spelling it was added with, though lookups ignore case.
    EXPECT_EQ(c.keyAt(2), QStringLiteral("K1"));

    c.item(QStringLiteral("k1")) = "UNO";
    c.remove(QStringLiteral("K0"));
    // With "cero" already gone, position 2 is "uno y medio".
    c.remove(2);
    EXPECT_EQ(itemsOf(c), QStringList({"UNO", "dos", "tres", "cuatro"}));
    EXPECT_FALSE(c.exists("k0"));
    c.add("cero otra vez", "k0");  // a removed key may come back
    EXPECT_EQ(c.item(5), QStringLiteral("cero otra vez"));
    for (QString& s : c) s = s.toUpper();
    EXPECT_EQ(c.item(4), QStringLiteral("CUATRO"));

    // Keys beyond ASCII and with digits or signs compare in any case too.
    c.add("anio", QString::fromUtf8("AÑO_2026"));
    c.add("campo", "Cod_Prod[1]");
    EXPECT_EQ(c[QString::fromUtf8("año_2026")], QStringLiteral("anio"));
    EXPECT_EQ(c[QStringLiteral("COD_PROD[1]")], QStringLiteral("campo"));
    EXPECT_TRUE(c.exists(QString::fromUtf8("Año_2026")));
    // Comparing addresses shows that find gives the stored element itself, not a copy. Five
    // elements were left before "anio", so it sits at position 6.
    EXPECT_EQ(c.find(QString::fromUtf8("aÑo_2026")), &c.item(6));
    EXPECT_FALSE(c.exists(QStringLiteral("cod_prod[2]")));
}

TEST(Collection, HoldsVariants) {
    Collection<telvar::Variant> c;
    c.add(telvar::Variant(3), "Cantidad");
    c.add(telvar::Variant::null(), "Fecha");
    c.add(telvar::Variant(QStringLiteral("Ana")));
    EXPECT_EQ(c.item(QStringLiteral("cantidad")).longValue(), 3);
    EXPECT_TRUE(c.item(2).isNull());
    EXPECT_EQ(c.item(3).stringValue(), QStringLiteral("Ana"));
}

TEST(Collection, Errors) {
    Collection<int> c;
    c.add(10, "Diez");
    c.add(20);
    // The lambdas capture the collection by reference and run only in the loop below, all against
    // the same two elements.
    struct Case { const char* what; std::function<void()> f; int error; };
    const Case cases[] = {
        {"duplicate key, other case", [&] { c.add(11, "DIEZ"); }, 457},
        {"position 0", [&] { c.item(0); }, 9},
        {"position past the end", [&] { c.item(3); }, 9},
        {"missing key", [&] { c.item(QStringLiteral("Once")); }, 5},
        {"empty key", [&] { c.item(QString()); }, 5},
        {"remove past the end", [&] { c.remove(5); }, 9},
        {"remove missing key", [&] { c.remove(QStringLiteral("x")); }, 5},
        {"before a missing key", [&] { c.addBefore(1, "", QStringLiteral("x")); }, 5},
        {"after position 3", [&] { c.addAfter(1, "", 3); }, 9},
    };
    for (const auto& k : cases) EXPECT_EQ(errorOf(k.f), k.error) << k.what;
    // Two failed inserts with a valid value are among the cases, so a partial insert would show in
    // the count.
    EXPECT_EQ(c.count(), 2);  // nothing changed
    try {
        c.add(1, "diez");
    } catch (const VbError& e) {
        EXPECT_EQ(e.description(), QStringLiteral("This key is already associated with an element of this collection"));
    }
}

}  // namespace
