/*
 * Pins down the VB string functions on QString: positions count from 1, comparison minds letter
 * case unless the last argument asks for text comparison, and bad arguments raise numbered errors
 * instead of being adjusted. Most checks compare a result directly; those for failures go through
 * a helper that turns a thrown VbError into its number.
 */
#include "VbError.h"
#include "VbStrings.h"

#include <gtest/gtest.h>

using namespace telvar;

namespace {

// Returns 0 when nothing was thrown, so an expected 5 also fails if the call quietly succeeds.
// Exceptions other than VbError pass through and fail the test.
int errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const VbError& e) {
        return e.number();
    }
    return 0;
}

} // namespace

TEST(VbStrings, PiecesAndSearch) {
    const QString s = QStringLiteral("Hola Mundo");
    EXPECT_EQ(VbStrings::left(s, 4), QStringLiteral("Hola"));
    // Asking for more than there is gives the whole text, while the negative length further down
    // is error 5.
    EXPECT_EQ(VbStrings::left(s, 40), s);
    EXPECT_EQ(VbStrings::right(s, 5), QStringLiteral("Mundo"));
    EXPECT_EQ(VbStrings::mid(s, 6), QStringLiteral("Mundo"));
    EXPECT_EQ(VbStrings::mid(s, 6, 2), QStringLiteral("Mu"));
    // A start past the end gives an empty text; only a start below 1 is an error.
    EXPECT_EQ(VbStrings::mid(s, 20, 2), QString());
    EXPECT_EQ(VbStrings::inStr(s, QStringLiteral("o")), 2);
    // The search starts at the third character, but the result counts from the start of the text:
    // the "o" of "Hola" at 2 is passed over and the one at 10 found.
    EXPECT_EQ(VbStrings::inStr(3, s, QStringLiteral("o")), 10);
    EXPECT_EQ(VbStrings::inStr(s, QStringLiteral("MUNDO")), 0);
    EXPECT_EQ(VbStrings::inStr(s, QStringLiteral("MUNDO"), true), 6);
    // An empty search text is found right at the start position; a start past the end, as with 11
    // below, finds nothing.
    EXPECT_EQ(VbStrings::inStr(4, s, QString()), 4);
    EXPECT_EQ(VbStrings::inStr(11, s, QStringLiteral("o")), 0);
    EXPECT_EQ(VbStrings::inStrRev(s, QStringLiteral("o")), 10);
    // Searching backwards from 9 leaves out the "o" at 10, so the one at 2 is the answer.
    EXPECT_EQ(VbStrings::inStrRev(s, QStringLiteral("o"), 9), 2);
    EXPECT_EQ(VbStrings::inStrRev(s, QStringLiteral("x")), 0);
    EXPECT_EQ(VbStrings::len(s), 10);
    EXPECT_EQ(errorOf([&] { VbStrings::mid(s, 0); }), 5);
    EXPECT_EQ(errorOf([&] { VbStrings::left(s, -1); }), 5);
    EXPECT_EQ(errorOf([&] { VbStrings::inStr(0, s, QStringLiteral("a")); }), 5);
}

TEST(VbStrings, ReplaceSplitJoinTrim) {
    EXPECT_EQ(VbStrings::replace(QStringLiteral("a-b-c"), QStringLiteral("-"), QStringLiteral("+")), QStringLiteral("a+b+c"));
    EXPECT_EQ(VbStrings::replace(QStringLiteral("a-b-c"), QStringLiteral("-"), QStringLiteral("+"), 1, 1), QStringLiteral("a+b-c"));
    // The result begins at the start position: from 3 on the text is "b-c", and "a-" is dropped,
    // not copied.
    EXPECT_EQ(VbStrings::replace(QStringLiteral("a-b-c"), QStringLiteral("-"), QString(), 3), QStringLiteral("bc"));
    // A count of -1 replaces every match; text comparison lets "x" match "X" too.
    EXPECT_EQ(VbStrings::replace(QStringLiteral("aXbx"), QStringLiteral("x"), QStringLiteral("_"), 1, -1, true), QStringLiteral("a_b_"));
    EXPECT_EQ(VbStrings::replace(QStringLiteral("abc"), QString(), QStringLiteral("_")), QStringLiteral("abc"));
    // Two delimiters in a row give an empty part. The parentheses round the list keep its commas
    // from being read as further macro arguments.
    EXPECT_EQ(VbStrings::split(QStringLiteral("a;b;;c"), QStringLiteral(";")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QString(), QStringLiteral("c")}));
    EXPECT_EQ(VbStrings::split(QStringLiteral("a b c")), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    // The limit counts parts, not cuts: the second and last part keeps the rest with its
    // delimiter.
    EXPECT_EQ(VbStrings::split(QStringLiteral("a;b;c"), QStringLiteral(";"), 2),
              (QStringList{QStringLiteral("a"), QStringLiteral("b;c")}));
    // An empty text gives no parts at all, not one empty part, whereas an empty delimiter gives
    // the whole text as one part.
    EXPECT_TRUE(VbStrings::split(QString(), QStringLiteral(";")).isEmpty());
    EXPECT_EQ(VbStrings::split(QStringLiteral("abc"), QString()), QStringList{QStringLiteral("abc")});
    EXPECT_EQ(VbStrings::join({QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral(", ")), QStringLiteral("a, b"));
    EXPECT_EQ(VbStrings::trim(QStringLiteral("  a b \t ")), QStringLiteral("a b \t"));   // blanks only
    EXPECT_EQ(VbStrings::lTrim(QStringLiteral("  a ")), QStringLiteral("a "));
    EXPECT_EQ(VbStrings::rTrim(QStringLiteral("  a ")), QStringLiteral("  a"));
}

TEST(VbStrings, CaseCharactersAndFill) {
    // A word starts after a blank only, so "peña" behind the hyphen stays small; the run of three
    // blanks is kept.
    EXPECT_EQ(VbStrings::strConv(QStringLiteral("jOSÉ   de la OSSA-peña"), VbStrings::ProperCase),
              QStringLiteral("José   De La Ossa-peña"));
    EXPECT_EQ(VbStrings::uCase(QStringLiteral("año")), QStringLiteral("AÑO"));
    EXPECT_EQ(VbStrings::lCase(QStringLiteral("ÁRBOL")), QStringLiteral("árbol"));
    EXPECT_EQ(VbStrings::space(3), QStringLiteral("   "));
    // Only the first character of the text is repeated.
    EXPECT_EQ(VbStrings::string(4, QStringLiteral("#x")), QStringLiteral("####"));
    EXPECT_EQ(VbStrings::asc(QStringLiteral("A")), 65);
    EXPECT_EQ(VbStrings::asc(QStringLiteral("ñ")), 0xF1);
    EXPECT_EQ(VbStrings::asc(QStringLiteral("¬")), 0xAC);
    // asc and chr use the Windows-1252 codes, where the euro sign is 0x80; ascW below gives its
    // Unicode value, 0x20AC.
    EXPECT_EQ(VbStrings::asc(QStringLiteral("€")), 0x80);
    EXPECT_EQ(VbStrings::chr(0xAC), QStringLiteral("¬"));
    EXPECT_EQ(VbStrings::chr(0x80), QStringLiteral("€"));
    EXPECT_EQ(VbStrings::chr(13), QStringLiteral("\r"));
    EXPECT_EQ(VbStrings::ascW(QStringLiteral("€")), 0x20AC);
    // By character code "a" (97) comes after "B" (66), giving 1; by text "a" comes before "b",
    // giving -1.
    EXPECT_EQ(VbStrings::strComp(QStringLiteral("a"), QStringLiteral("B")), 1);
    EXPECT_EQ(VbStrings::strComp(QStringLiteral("a"), QStringLiteral("B"), true), -1);
    EXPECT_EQ(errorOf([] { VbStrings::asc(QString()); }), 5);
    EXPECT_EQ(errorOf([] { VbStrings::chr(256); }), 5);
    EXPECT_EQ(errorOf([] { VbStrings::space(-1); }), 5);
}

TEST(VbStrings, Like) {
    struct Case { const char* s; const char* pattern; bool binary; bool text; };
    // The two flags are the results expected with binary and with text comparison. They differ
    // where only letter case decides: "f" is outside [A-Z] in binary but inside it as text, and
    // [!A-Z] turns both results round. Inside brackets "*" and "[" stand for themselves, as does a
    // hyphen at the end. "_" is an ordinary character, and the pattern must cover the whole text,
    // so "ab" does not match "abc".
    const Case cases[] = {
        {"abc", "abc", true, true},
        {"abc", "ABC", false, true},
        {"abc", "a?c", true, true},
        {"ac", "a?c", false, false},
        {"abc", "a*", true, true},
        {"", "*", true, true},
        {"aXXXbYYYc", "a*b*c", true, true},
        {"a1", "a#", true, true},
        {"ab", "a#", false, false},
        {"F", "[A-Z]", true, true},
        {"f", "[A-Z]", false, true},
        {"f", "[!A-Z]", true, false},
        {"-", "[a-]", true, true},
        {"*", "[*]", true, true},
        {"a*b", "a[*]b", true, true},
        {"[", "[[]", true, true},
        {"12_013", "##_###", true, true},
        {"FV0001", "F[VC]*", true, true},
        {"abc", "ab", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VbStrings::like(QString::fromUtf8(c.s), QString::fromUtf8(c.pattern)), c.binary) << c.s << " " << c.pattern;
        EXPECT_EQ(VbStrings::like(QString::fromUtf8(c.s), QString::fromUtf8(c.pattern), true), c.text) << c.s << " " << c.pattern;
    }
    // A bracket left open is an invalid pattern and raises 93; it is not taken as a plain "[".
    EXPECT_EQ(errorOf([] { VbStrings::like(QStringLiteral("a"), QStringLiteral("[a")); }), 93);
}
