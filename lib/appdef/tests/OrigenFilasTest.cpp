// The lookup window offscreen: its sizes from the row count and the width list, and its keys.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTableWidget>
#include <gtest/gtest.h>

#include "OrigenFilas.h"
#include "Recordset.h"
#include "ScriptedAnswers.h"

using namespace telvar;
using namespace telvar::appdef;

namespace {

// Builds an open static recordset of n rows, left on the first one. Rows 0 to 4 take fixed codes
// picked for the searches: "b" starts B1 and B3 but lies inside AB2, so a search at the beginning
// and one anywhere differ. Later rows are filled as Z5/N5, Z6/N6 and so on, and serve only to
// raise the row count.
ado::RecordsetPtr Filas(int n) {
    auto rs = ado::Recordset::create();
    rs->Fields().Append(QStringLiteral("Codigo"), ado::adVarChar, 10);
    rs->Fields().Append(QStringLiteral("Nombre"), ado::adVarChar, 30);
    rs->Fields().Append(QStringLiteral("Valor"), ado::adDouble);
    rs->Open(QString(), nullptr, ado::adOpenStatic, ado::adLockOptimistic);
    const QStringList codigos = {QStringLiteral("A1"), QStringLiteral("B1"), QStringLiteral("AB2"), QStringLiteral("C1"),
                                 QStringLiteral("B3")};
    const QStringList nombres = {QStringLiteral("Uno"), QStringLiteral("Dos"), QStringLiteral("Tres"),
                                 QStringLiteral("Cuatro"), QStringLiteral("Cinco")};
    for (int i = 0; i < n; ++i)
        rs->AddNew({QStringLiteral("Codigo"), QStringLiteral("Nombre"), QStringLiteral("Valor")},
                   {Variant(i < 5 ? codigos[i] : QStringLiteral("Z%1").arg(i)),
                    Variant(i < 5 ? nombres[i] : QStringLiteral("N%1").arg(i)), Variant(1000.5 * (i + 1))});
    rs->MoveFirst();
    return rs;
}

// sendEvent runs the handlers before it returns, so the check on the next line already sees the
// key's effect. The event can live on the stack because sendEvent takes no ownership of it.
void Tecla(QWidget* w, int key, const QString& texto = QString()) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, texto);
    QCoreApplication::sendEvent(w, &e);
}

// The fields are the window's input and are set before Cargar, which reads them to build the grid
// and run the initial search.
std::unique_ptr<OrigenFilas> Abrir(ado::RecordsetPtr rs, const QString& anchos, const QString& inicio = QString(),
                                   int colDep = 1) {
    auto v = std::make_unique<OrigenFilas>();
    v->AncColS = anchos;
    v->ParteIni = inicio;
    v->ColDep = colDep;
    v->datOrigen = std::move(rs);
    v->Cargar();
    return v;
}

TEST(OrigenFilasTest, TamanosDesdeFilasYAnchos) {
    // Twenty rows reach the height limit: 200 + 250 per row stops growing at 16 rows, 4200 twips.
    // The widths add up to 4800, so the window is 4800 + 750 and the grid 4800 + 650. Valor has no
    // entry in the list and stays hidden.
    auto v = Abrir(Filas(20), QStringLiteral("800;4000"));
    EXPECT_EQ(v->AltoGridTw(), 4200);
    EXPECT_EQ(v->AltoVentanaTw(), 4200 + 1575 + 500);
    EXPECT_EQ(v->AnchoVentanaTw(), 5550);
    EXPECT_EQ(v->AnchoGridTw(), 5450);
    EXPECT_EQ(v->AnchoColumnaTw(0), 800);
    EXPECT_EQ(v->AnchoColumnaTw(1), 4000);
    EXPECT_FALSE(v->ColumnaVisible(2));
    EXPECT_EQ(v->NumCol, 2);
    // The widget is sized in pixels at 15 twips each: 5550 / 15 = 370.
    EXPECT_EQ(v->width(), 5550 / 15);

    // Three rows stay below the limit: 200 + 3 * 250 = 950. The third entry shows Valor, whose
    // numbers are aligned right.
    auto tres = Abrir(Filas(3), QStringLiteral("800; 4000; 900"));
    EXPECT_EQ(tres->AltoGridTw(), 950);
    EXPECT_EQ(tres->AnchoVentanaTw(), 800 + 4000 + 900 + 750) << "blanks after ';' change nothing";
    EXPECT_TRUE(tres->ColumnaVisible(2));
    EXPECT_TRUE(tres->Grid()->item(0, 2)->textAlignment() & Qt::AlignRight);

    // An empty list reads as a single width of 0, so only the fixed 750 twips remain.
    auto vacio = Abrir(Filas(3), QString());
    EXPECT_EQ(vacio->AnchoVentanaTw(), 750);
    EXPECT_FALSE(vacio->ColumnaVisible(1));

    // Twelve entries are one more than the list takes. The window reports error 9 in a message
    // instead of throwing it to the caller, so the answer must be in place before Abrir runs.
    telvar::test::answers().answerMessage(vbAbort).title(QStringLiteral("Error inesperado")).textContains(
        QStringLiteral("Ocurrió el error No. 9"));
    Abrir(Filas(3), QStringLiteral("1;1;1;1;1;1;1;1;1;1;1;1"));
}

TEST(OrigenFilasTest, BusquedaInicialTecleoYPasos) {
    auto v = Abrir(Filas(5), QStringLiteral("800;4000"), QStringLiteral("b"));
    EXPECT_EQ(v->Grid()->currentRow(), 1) << "the initial search matches the beginning";
    // The load title has its own spacing, two blanks before the text and none after ">>", unlike
    // the title used while typing.
    EXPECT_EQ(v->windowTitle(), "Buscando: <<  B >>- Buscando por: Codigo");

    Tecla(v->Grid(), Qt::Key_Delete);
    EXPECT_EQ(v->ParteIni, "");
    Tecla(v->Grid(), Qt::Key_B, QStringLiteral("b"));
    EXPECT_EQ(v->Grid()->currentRow(), 1);
    EXPECT_EQ(v->Estado(), "Dos");
    // The text is now "b2", which only AB2 contains; a search at the beginning would find no row.
    Tecla(v->Grid(), Qt::Key_2, QStringLiteral("2"));
    EXPECT_EQ(v->Grid()->currentRow(), 2) << "typing searches anywhere in the value";
    Tecla(v->Grid(), Qt::Key_Backspace);
    EXPECT_EQ(v->ParteIni, "b");
    // Rows 1, 2 and 4 contain a "b". Landing on 2 rather than 4 shows that Backspace did not leave
    // the search standing on row 2.
    Tecla(v->Grid(), Qt::Key_F4);
    EXPECT_EQ(v->Grid()->currentRow(), 2) << "F4 steps to the next match";
    Tecla(v->Grid(), Qt::Key_F4);
    EXPECT_EQ(v->Grid()->currentRow(), 4);
    // No match follows row 4, so the selection stays where it is and the status line tells the
    // user.
    Tecla(v->Grid(), Qt::Key_F4);
    EXPECT_EQ(v->Grid()->currentRow(), 4);
    EXPECT_TRUE(v->Estado().startsWith("No se encontro: B\r << F4 = SIGUIENTE >>"));
    Tecla(v->Grid(), Qt::Key_F5);
    EXPECT_EQ(v->Grid()->currentRow(), 2);

    // The list configures columns 0 and 1, so the second Right has nowhere to go. Moving the
    // column also empties the typed text.
    Tecla(v->Grid(), Qt::Key_Right);
    Tecla(v->Grid(), Qt::Key_Right);
    EXPECT_EQ(v->ColBus, 1) << "the search column stops at the last configured column";
    EXPECT_EQ(v->ParteIni, "");
}

TEST(OrigenFilasTest, FiltroEnterYEscape) {
    auto v = Abrir(Filas(5), QStringLiteral("800;4000"), QString(), 2);
    // B1, AB2 and B3 contain "b", so F7 leaves three rows.
    Tecla(v->Grid(), Qt::Key_B, QStringLiteral("b"));
    Tecla(v->Grid(), Qt::Key_F7);
    EXPECT_EQ(v->Grid()->rowCount(), 3);
    // Only AB2 is left with an "a", since the first filter already dropped A1. One row also shows
    // that the text starts afresh after F7: "ba" would match no code.
    Tecla(v->Grid(), Qt::Key_A, QStringLiteral("a"));
    Tecla(v->Grid(), Qt::Key_F7);
    EXPECT_EQ(v->Grid()->rowCount(), 1) << "a second F7 narrows the first";
    Tecla(v->Grid(), Qt::Key_Return);
    EXPECT_TRUE(v->DevolvioDato);
    EXPECT_EQ(v->ValorDev, "Tres");
    // The chosen row comes back as name=value pairs joined by "|". The first 22 characters cover
    // Codigo and Nombre and leave out how Valor is written.
    EXPECT_EQ(v->RegOF.left(22), "Codigo=AB2|Nombre=Tres");
    Tecla(v->Grid(), Qt::Key_Escape);
    EXPECT_TRUE(v->DevolvioDato) << "keys after the choice change nothing";

    // Escape with no earlier choice returns nothing, so the caller can tell a cancel by
    // DevolvioDato.
    auto w = Abrir(Filas(5), QStringLiteral("800;4000"));
    Tecla(w->Grid(), Qt::Key_Escape);
    EXPECT_FALSE(w->DevolvioDato);
    EXPECT_EQ(w->ValorDev, "");
}

// Typed quotes, and letters in a number column, find nothing instead of breaking the criterion.
TEST(OrigenFilasTest, TecleoQueLaColumnaNoAdmite) {
    // One text column and one integer column, so the same keys can be tried against both kinds of
    // criterion.
    auto filas = [] {
        auto rs = ado::Recordset::create();
        rs->Fields().Append(QStringLiteral("Nombre"), ado::adVarChar, 20);
        rs->Fields().Append(QStringLiteral("Numero"), ado::adInteger);
        rs->Open(QString(), nullptr, ado::adOpenStatic, ado::adLockOptimistic);
        for (const auto& [nombre, numero] : {std::pair{"O'Brien", 7}, std::pair{"Ana", 12}})
            rs->AddNew({QStringLiteral("Nombre"), QStringLiteral("Numero")},
                       {Variant(QString::fromUtf8(nombre)), Variant(numero)});
        rs->MoveFirst();
        return rs;
    };

    auto v = Abrir(filas(), QStringLiteral("2000;800"), QStringLiteral("o'b"));
    EXPECT_FALSE(v->HayQueCerrar);
    EXPECT_EQ(v->Grid()->currentRow(), 0) << "the initial search takes the quote as text";
    Tecla(v->Grid(), Qt::Key_Delete);
    // "a" alone matches both names, but "a'" is in neither, because the quote in O'Brien follows
    // the O.
    Tecla(v->Grid(), Qt::Key_A, QStringLiteral("a"));
    Tecla(v->Grid(), Qt::Key_Apostrophe, QStringLiteral("'"));
    EXPECT_TRUE(v->Estado().startsWith("No se encontro: A'"));
    Tecla(v->Grid(), Qt::Key_F4);
    Tecla(v->Grid(), Qt::Key_F7);
    EXPECT_EQ(v->Grid()->rowCount(), 0) << "filtering by the quote keeps no row";

    // On Numero, "12" selects row 1. Adding "x" makes a text that is no number, and it must end as
    // an ordinary "not found" showing the whole text in capitals.
    auto w = Abrir(filas(), QStringLiteral("2000;800"));
    Tecla(w->Grid(), Qt::Key_Right);
    ASSERT_EQ(w->ColBus, 1);
    Tecla(w->Grid(), Qt::Key_1, QStringLiteral("1"));
    Tecla(w->Grid(), Qt::Key_2, QStringLiteral("2"));
    EXPECT_EQ(w->Grid()->currentRow(), 1);
    Tecla(w->Grid(), Qt::Key_X, QStringLiteral("x"));
    EXPECT_TRUE(w->Estado().startsWith("No se encontro: 12X"));
}

}  // namespace
