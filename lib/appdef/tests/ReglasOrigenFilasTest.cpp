// The rules both lookup windows share: width lists, sizes in twips and the search texts
// that narrow nothing.
#include <gtest/gtest.h>

#include "ReglasOrigenFilas.h"
#include "VbError.h"

using namespace telvar;
using namespace telvar::appdef;

// Each entry keeps its digits and drops other characters, and an entry without digits counts as 0.
// So "8a0,0;x" gives 800 and 0, total 800. A width of 0 hides its column only when another entry
// follows it. Eleven entries are the longest list accepted.
TEST(ReglasOrigenFilasTest, AWidthListReadsDigitsAndSemicolonsOnly) {
    struct Caso {
        const char* lista;
        std::vector<int> anchos;
        int total;
        std::vector<bool> ocultas;
    };
    const Caso casos[] = {
        {"800;4000", {800, 4000}, 4800, {false, false}},
        {"600; 1500; 1200; 4000", {600, 1500, 1200, 4000}, 7300, {false, false, false, false}},
        {"800;0;4000", {800, 0, 4000}, 4800, {false, true, false}},
        {"800;0", {800, 0}, 800, {false, false}},   // the last entry never hides its column
        {"8a0,0;x", {800, 0}, 800, {false, false}},
        {"", {0}, 0, {false}},
        {"1;2;3;4;5;6;7;8;9;10;11", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 66, std::vector<bool>(11, false)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.lista);
        const auto l = ReglasOrigenFilas::LeerAnchos(QString::fromUtf8(c.lista));
        EXPECT_EQ(l.anchos, c.anchos);
        EXPECT_EQ(l.total, c.total);
        EXPECT_EQ(l.NumCol(), int(c.anchos.size()));
        for (int i = 0; i < l.NumCol(); ++i) EXPECT_EQ(l.Oculta(i), c.ocultas[std::size_t(i)]) << i;
    }
    // The catch is written out because the error number matters: 9, subscript out of range, is
    // what the window shows to the user.
    try {
        ReglasOrigenFilas::LeerAnchos(QStringLiteral("1;2;3;4;5;6;7;8;9;10;11;12"));
        ADD_FAILURE() << "a twelfth entry must fail";
    } catch (const VbError& e) {
        EXPECT_EQ(e.number(), 9);
    }
}

TEST(ReglasOrigenFilasTest, SizesAndTextsInTwips) {
    // The height is 200 + 250 per row: 3 rows give 950 and 15 give 3950. Sixteen rows reach 4200,
    // and it stays there for any larger count tried.
    EXPECT_EQ(ReglasOrigenFilas::AltoGrid(3), 950);
    EXPECT_EQ(ReglasOrigenFilas::AltoGrid(15), 3950);
    EXPECT_EQ(ReglasOrigenFilas::AltoGrid(16), 4200);
    EXPECT_EQ(ReglasOrigenFilas::AltoGrid(100000), 4200);
    EXPECT_EQ(ReglasOrigenFilas::AltoVentana(3), 950 + 1575 + 500);
    EXPECT_EQ(ReglasOrigenFilas::AnchoVentana(4800), 5550);
    EXPECT_EQ(ReglasOrigenFilas::AnchoGrid(4800), 5450);

    // A wildcard text is one to four repeats of the same sign. Five signs, a mix of both, or a
    // blank are searched as ordinary text.
    for (const char* t : {"*", "**", "***", "****", "%", "%%", "%%%", "%%%%"}) EXPECT_TRUE(ReglasOrigenFilas::EsComodin(QString::fromUtf8(t))) << t;
    for (const char* t : {"", "*****", "%%%%%", "*%", "a*", " "}) EXPECT_FALSE(ReglasOrigenFilas::EsComodin(QString::fromUtf8(t))) << t;

    // The two titles differ only in their blanks around the text, and both put the text in
    // capitals.
    EXPECT_EQ(ReglasOrigenFilas::TituloBusqueda(QStringLiteral("ab"), QStringLiteral("Nombre")),
              QStringLiteral("Buscando: << AB >> - Buscando por: Nombre"));
    EXPECT_EQ(ReglasOrigenFilas::TituloCarga(QStringLiteral("ab"), QStringLiteral("Nombre")),
              QStringLiteral("Buscando: <<  AB >>- Buscando por: Nombre"));
    EXPECT_EQ(ReglasOrigenFilas::NoEncontrado(QStringLiteral("x")),
              QStringLiteral("No se encontro: X\r << F4 = SIGUIENTE >>   << F5 = ANTERIOR >>"));
}

// With three columns the search column stays within 0 to 2: Left at 0 and Right at 2 leave it in
// place but still count as handled. A handled key always empties the text, even when the column
// does not move. Key_A returns false and leaves the text untouched, so the caller can treat it as
// typing.
TEST(ReglasOrigenFilasTest, GridKeysEmptyTheTextAndMoveTheSearchColumnWithinTheList) {
    struct Caso {
        int key;
        int colAntes;
        int colDespues;
        bool atendida;
    };
    const Caso casos[] = {
        {Qt::Key_Left, 1, 0, true},  {Qt::Key_Left, 0, 0, true},  {Qt::Key_Right, 0, 1, true},
        {Qt::Key_Right, 2, 2, true}, {Qt::Key_Tab, 1, 1, true},   {Qt::Key_Delete, 1, 1, true},
        {Qt::Key_Up, 1, 1, true},    {Qt::Key_Down, 1, 1, true},  {Qt::Key_A, 1, 1, false},
    };
    for (const auto& c : casos) {
        int col = c.colAntes;
        QString texto = QStringLiteral("ab");
        EXPECT_EQ(ReglasOrigenFilas::TeclaRejilla(c.key, col, 3, texto), c.atendida) << c.key;
        EXPECT_EQ(col, c.colDespues) << c.key;
        EXPECT_EQ(texto.isEmpty(), c.atendida) << c.key;
    }
}
