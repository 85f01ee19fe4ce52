// The lookup grid offscreen: layout in twips, the search keys, the choice and its results.
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <gtest/gtest.h>

#include "QuestionSeam.h"
#include "SeamWindows.h"

#include "AdoEnums.h"
#include "DisposicionOrigen.h"
#include "ModeloRecordset.h"
#include "OrigenFilas.h"
#include "RejillaOrigen.h"
#include "ScriptedAnswers.h"
#include "SesionPrg.h"
#include "TextosCortados.h"
#include "TituloVentana.h"

using namespace telvar;
using namespace telvar::dataforms;

namespace {

// Codigo (text), Nombre (text), Cantidad (integer), FechaAlta (date), Clave (text).
ado::RecordsetPtr Filas(int n = 5) {
    // A row with n above 5 gets generated values: i = 5 gives Z5, N5 and quantity 60. FechaAlta is
    // never filled in, so the dates stay empty whatever the row.
    auto rs = ado::Recordset::create();
    rs->Fields().Append(QStringLiteral("Codigo"), ado::adVarChar, 10);
    rs->Fields().Append(QStringLiteral("Nombre"), ado::adVarChar, 30);
    rs->Fields().Append(QStringLiteral("Cantidad"), ado::adInteger);
    rs->Fields().Append(QStringLiteral("FechaAlta"), ado::adDate);
    rs->Fields().Append(QStringLiteral("Clave"), ado::adVarChar, 10);
    rs->setLockType(ado::adLockOptimistic);
    rs->Open();
    // The tests count on these values: "b" is in B1, AB2 and B3, "1" is in A1, B1 and C1, O'Neil
    // carries a quote that a criterion must double, and B1 alone has a key. Changing one of them
    // changes the expected rows further down.
    const QStringList codigos = {"A1", "B1", "AB2", "C1", "B3"};
    const QStringList nombres = {"Uno", "Dos", "O'Neil", "Cuatro", "Cinco"};
    const QStringList claves = {"", "k9", "", "", ""};
    for (int i = 0; i < n; ++i)
        rs->AddNew({QStringLiteral("Codigo"), QStringLiteral("Nombre"), QStringLiteral("Cantidad"), QStringLiteral("Clave")},
                   {Variant(i < 5 ? codigos[i] : QStringLiteral("Z%1").arg(i)), Variant(i < 5 ? nombres[i] : QStringLiteral("N%1").arg(i)),
                    Variant(10 * (i + 1)), Variant(i < 5 ? claves[i] : QString())});
    // Adding leaves the last new record current; the tests expect a freshly opened window to stand
    // on A1.
    rs->MoveFirst();
    return rs;
}

// Opens the lookup window without showing it and drives it by calling its handlers directly, so a
// test needs no focus and no event loop. What the window shows is read from its model, and where
// it stands is read from its recordset.
class OrigenFilasTest : public ::testing::Test {
protected:
    // colBus and colDep count columns from one: colBus 2 searches Nombre, and colDep 2 returns it.
    // A colBus of 0 searches the first column. After the load ColBus counts from zero instead, so
    // the tests that read it back see 1 for Nombre.
    std::unique_ptr<OrigenFilas> Abrir(ado::RecordsetPtr rs, const QString& anchos = QStringLiteral("800;4000"),
                                       const QString& inicio = QString(), int colBus = 0, int colDep = 1) {
        auto v = std::make_unique<OrigenFilas>();
        v->AncColS = anchos;
        v->ParteIni = inicio;
        v->ColBus = std::int16_t(colBus);
        v->ColDep = colDep;
        v->datOrigen = std::move(rs);
        // The load works from the widths, the start text, the columns and the rows, so they are
        // all set before it. A value assigned later would miss the layout and the initial search.
        v->Form_Load();
        return v;
    }
    // One call for each character, as a user types: the filter is rebuilt after every one, so
    // intermediate texts are searched too.
    static void Teclear(OrigenFilas& v, const QString& texto) {
        for (QChar c : texto) v.grdOrigen_KeyPress(c);
    }
    // Goes through the model, so it lists the rows that the current filter lets through, in their
    // order on the grid.
    static QStringList Codigos(OrigenFilas& v) {
        QStringList out;
        for (int r = 0; r < v.Modelo()->rowCount(); ++r) out << v.Modelo()->texto(r, 0);
        return out;
    }
    // Reads the recordset's current record, not the grid's selection; a test that compares both
    // checks that they move together.
    static QString Actual(OrigenFilas& v) { return v.datOrigen->Fields().Item(0).Value().toText(); }
};

TEST_F(OrigenFilasTest, SizesComeFromTheWidthListOrTheFieldDefinitions) {
    auto v = Abrir(Filas(20));
    // Sizes here are in twips, 15 to a pixel. The window is the sum of the widths plus 750, 800 +
    // 4000 + 750 = 5550, and the grid is 100 narrower.
    const auto& d = v->Disposicion();
    EXPECT_EQ(d.altoGrid, 4200);
    EXPECT_EQ(d.anchoVentana, 5550);
    EXPECT_EQ(d.anchoGrid, 5450);
    EXPECT_EQ(v->NumCol(), 2);
    EXPECT_EQ(v->width(), std::max(5550 / 15, AnchoParaTitulo(v.get())));   // the list's width, or its title's
    EXPECT_EQ(v->grdOrigen()->columnWidth(1), 4000 / 15);
    EXPECT_FALSE(v->grdOrigen()->isColumnHidden(1));
    // The list names two widths, so the third field onwards is hidden. Hidden columns still get
    // their format, as the date column below shows.
    EXPECT_TRUE(v->grdOrigen()->isColumnHidden(2));
    // Width-list mode formats by type; a FECHA name is a date whatever its type.
    EXPECT_EQ(v->Modelo()->formato(3), QStringLiteral("Medium Date"));
    EXPECT_EQ(v->Modelo()->alineacion(3), 2);

    // A zero width hides its column but keeps its place in the list: 1200 still belongs to the
    // third field, which gets 1200 / 15 = 80 pixels.
    auto w = Abrir(Filas(3), QStringLiteral("600;0;1200"));
    EXPECT_EQ(w->Disposicion().altoGrid, 950);
    EXPECT_TRUE(w->grdOrigen()->isColumnHidden(1));
    EXPECT_EQ(w->grdOrigen()->columnWidth(2), 1200 / 15);

    // With field definitions: their widths, alignments and number formats; the rest hidden.
    auto x = std::make_unique<OrigenFilas>();
    for (int i = 0; i < 7; ++i) {   // more definitions than fields: the extra ones are ignored
        auto c = std::make_shared<appdef::cCampo>();
        // Each width is distinct so that a column taking its neighbour's would show; the zero for
        // i = 1 must hide Nombre.
        c->AnchoCampo = std::int16_t(i == 1 ? 0 : 1000 + i);
        c->Alineacion = 1;
        c->setTipo(i == 2 ? QStringLiteral("NUMERO") : QStringLiteral("TEXTO"));
        // Every definition carries the same format, yet it is expected on the NUMERO column alone:
        // the text columns must come out with none.
        c->Formato = QStringLiteral("#,##0.00");
        x->Campos->Add(c, QStringLiteral("c%1").arg(i));
    }
    x->datOrigen = Filas(3);
    x->Form_Load();
    // NumCol counts the widths of a list, and with field definitions there is no list, so it stays
    // at zero.
    EXPECT_EQ(x->NumCol(), 0);
    EXPECT_TRUE(x->grdOrigen()->isColumnHidden(1));
    EXPECT_EQ(x->grdOrigen()->columnWidth(2), 1002 / 15);
    EXPECT_EQ(x->Modelo()->formato(2), QStringLiteral("#,##0.00"));
    EXPECT_EQ(x->Modelo()->formato(0), QString());
    EXPECT_EQ(x->Modelo()->alineacion(0), 1);
    // The five fields' widths plus the same 750 margin make 4759. The sixth and seventh
    // definitions would add 1005 and 1006 if they were not ignored.
    EXPECT_EQ(x->Disposicion().anchoVentana, 1000 + 0 + 1002 + 1003 + 1004 + 750);
}

// Narrow widths in the list still show every header and text whole, and the grid shows its
// rows (up to 16) under the header, not one cut row.
TEST_F(OrigenFilasTest, HeadersTextsAndRowsAreShownWhole) {
    // One row, a few, and more than the 16 that the grid has to show without scrolling.
    for (int n : {1, 3, 20}) {
        SCOPED_TRACE(n);
        auto v = Abrir(Filas(n), QStringLiteral("200;300;150"));
        QTableView* g = v->grdOrigen();
        EXPECT_EQ(test::textosCortados(v.get()).join(u','), QString()) << "cut";
        // Strictly greater: a column exactly as wide as its text would leave no room for the
        // cell's margins and would elide it.
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < v->Modelo()->rowCount(); ++r)
                EXPECT_GT(g->columnWidth(c), g->fontMetrics().horizontalAdvance(v->Modelo()->texto(r, c)));
        EXPECT_GE(g->rowHeight(0), g->fontMetrics().height());
        // The height left for rows once the header and the frame's two edges are taken off. With
        // 20 rows it must hold 16 of them, with 3 rows just those 3.
        const int filas = g->height() - g->horizontalHeader()->sizeHint().height() - 2 * g->frameWidth();
        EXPECT_GE(filas, std::min(n, 16) * g->rowHeight(0));
        EXPECT_GE(v->height(), g->height());
    }
}

// The bar shows the whole title, the window manager's bold letters and buttons included: a
// window narrower than its title widens with its grid, its rows still whole and no bar over
// them; a longer search text widens it again, never past the screen.
TEST_F(OrigenFilasTest, TheWindowIsAsWideAsItsTitle) {
    QFont negrita = QGuiApplication::font();
    negrita.setBold(true);
    const QFontMetrics fm(negrita);
    const int pantalla = QGuiApplication::primaryScreen()->availableGeometry().width();
    // Run after each change of title, because widening the window must not undo the rest: the grid
    // follows, the rows stay whole and no text is cut. The four font heights stand for the room
    // the bar's buttons take, and the screen's width less 20 caps what is asked of a long title.
    const auto seVe = [&](OrigenFilas& v) {
        QTableView* g = v.grdOrigen();
        EXPECT_GE(v.width(), std::min(pantalla - 20, fm.horizontalAdvance(v.windowTitle()) + 4 * fm.height())) << v.windowTitle().toStdString();
        EXPECT_LE(v.width(), pantalla);
        EXPECT_GE(g->width(), v.width() - 10);   // the grid widens with the window
        EXPECT_EQ(g->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        const int filas = g->height() - g->horizontalHeader()->sizeHint().height() - 2 * g->frameWidth();
        EXPECT_GE(filas, std::min(v.Modelo()->rowCount(), 16) * g->rowHeight(0));
        EXPECT_EQ(test::textosCortados(&v).join(u','), QString());
    };
    // A list wide enough by itself, a narrow one with more rows than fit, and one with a hidden
    // column and a single row.
    const struct {
        QString anchos;
        int filas;
    } casos[] = {{QStringLiteral("800;4000"), 5}, {QStringLiteral("200;300;150"), 20}, {QStringLiteral("600;0;1200"), 1}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.anchos.toStdString());
        auto v = Abrir(Filas(c.filas), c.anchos);
        seVe(*v);
    }

    // The long name is put in a row so that typing it still finds something; a text without
    // matches would change the status line as well as the title.
    auto rs = Filas(2);
    const QString largo = QStringLiteral("Tornillo hexagonal galvanizado de tres octavos por dos pulgadas con tuerca");
    rs->AddNew({QStringLiteral("Codigo"), QStringLiteral("Nombre")}, {Variant(QStringLiteral("T1")), Variant(largo)});
    rs->MoveFirst();
    auto v = Abrir(rs, QStringLiteral("800;4000"), QString(), 2);
    int antes = v->width();
    // The second text is the rest of the name after its first 18 characters, "Tornillo hexagonal".
    // It is added to what was typed before, so the search text grows into the whole name and the
    // title must widen twice.
    for (const QString& tecleado : {QStringLiteral("tornillo hexagonal"), largo.mid(18)}) {
        SCOPED_TRACE(tecleado.toStdString());
        Teclear(*v, tecleado);
        EXPECT_TRUE(v->windowTitle().contains(tecleado.toUpper()));
        EXPECT_GT(v->width(), antes);
        antes = v->width();
        seVe(*v);
    }
    // Typed in lower case and found all the same: the search ignores case.
    EXPECT_EQ(Codigos(*v), QStringList({"T1"}));
}

// The grid measures few texts, yet its columns and row numbers must be as wide as Qt's own
// table makes them: texts past the rows Qt samples do not count, kerned and accented pairs,
// texts that need shaping, breaks or soft hyphens, and numbers that are no strings.
TEST_F(OrigenFilasTest, TheGridsWidthsAreThoseOfQtsOwnTable) {
    const QStringList nombres = {
        "Tornillo", "AVATAR Toyota", "LÁPIZ ÑANDÚ", "office ffi", "Ωμέγα", "línea\ndos partes", "guion\u00ADsuave", "",
        "ABC      ", "Cañería PVC ½\"", "WAVE", "Yo.", "r. T.", "ÄÃÄÃÄÃ", "1,234.50"};
    // The same model feeds both tables, so any difference in width comes from the measuring. The
    // numbers added to the names jump on every seventh row (row 7 gets 91, row 8 gets 8), so the
    // longest text is not simply the last one.
    const auto modelo = [&](int filas) {
        auto m = std::make_unique<QStandardItemModel>(filas, 4);
        for (int r = 0; r < filas; ++r) {
            m->setData(m->index(r, 0), QStringLiteral("C%1").arg(r, 6, 10, QLatin1Char('0')));
            m->setData(m->index(r, 1), nombres[r % nombres.size()] + QStringLiteral(" %1").arg(r % 7 ? r : r * 13));
            m->setData(m->index(r, 2), QLocale(QLocale::English).toString(r * 1234.5, 'f', 2));
            // Stored as an int, not as text, so the table has to turn it into a string before
            // measuring it.
            m->setData(m->index(r, 3), r * 7);
        }
        // Only past the rows sampled: neither table widens for it.
        if (filas > 1050) m->setData(m->index(1050, 0), QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWW"));
        return m;
    };
    // A family that is not installed is replaced by another one, which does no harm here: both
    // tables get the same font and are compared with each other, not with fixed numbers.
    for (const QFont& letra : {QFont(), QFont(QStringLiteral("DejaVu Serif"), 12), QFont(QStringLiteral("Nimbus Roman"), 9)}) {
        SCOPED_TRACE(letra.family().toStdString());
        // 1100 rows go past the sample and include the very wide text at row 1050; 40 and 3 are
        // measured whole.
        for (int filas : {1100, 40, 3}) {
            SCOPED_TRACE(filas);
            // Declared before the two tables so that it outlives them, since a view does not own
            // its model.
            const auto m = modelo(filas);
            QTableView qt;
            RejillaOrigen nuestra;
            for (QTableView* t : {&qt, static_cast<QTableView*>(&nuestra)}) {
                t->setFont(letra);
                t->setModel(m.get());
            }
            // Called through the base class because QTableView makes sizeHintForColumn protected,
            // while it is public in QAbstractItemView. The call is virtual, so each table still
            // answers with its own measure.
            for (int c = 0; c < m->columnCount(); ++c)
                EXPECT_EQ(static_cast<QAbstractItemView&>(nuestra).sizeHintForColumn(c),
                          static_cast<QAbstractItemView&>(qt).sizeHintForColumn(c)) << c;
            EXPECT_EQ(nuestra.verticalHeader()->sizeHint(), qt.verticalHeader()->sizeHint());
        }
    }
}

TEST_F(OrigenFilasTest, LayoutRulesWithoutAWindow) {
    const std::vector<DisposicionOrigen::Campo> campos = {
        {"Codigo", ado::adVarChar}, {"Total", ado::adDouble}, {"Precio", ado::adNumeric}, {"fechaNum", ado::adInteger}};
    // No field definitions, hence the width list's rules. The blanks after the semicolons do not
    // count: 600 + 1500 + 1200 + 4000 = 7300.
    const auto d = DisposicionOrigen::Calcular(nullptr, QStringLiteral("600; 1500; 1200; 4000"), campos, 3);
    EXPECT_EQ(d.total, 7300);
    EXPECT_EQ(d.NumCol, 4);
    // Both are numbers, aligned by their type, but the format depends on which type it is: a
    // double shows grouped without decimals, a numeric gets Standard.
    EXPECT_EQ(d.columnas[1].formato, QStringLiteral("###,###"));
    EXPECT_EQ(d.columnas[1].alineacion, 1);
    EXPECT_EQ(d.columnas[2].formato, QStringLiteral("Standard"));
    // An integer field, yet its name begins with "fecha", in whatever case, and that wins over the
    // type.
    EXPECT_EQ(d.columnas[3].formato, QStringLiteral("Medium Date"));
    EXPECT_EQ(d.columnas[3].alineacion, 2);
    EXPECT_EQ(d.columnas[0].alineacion, 0);

    // Criteria: the search text is one literal, its quotes doubled.
    EXPECT_EQ(CriterioOrigen::Inicial("Nombre", ado::adVarChar, "O'N"), QStringLiteral("Nombre LIKE 'O''N%'"));
    // A number is compared for equality, since a pattern has no meaning on it. Inicial anchors a
    // text at its start, while Busqueda finds it anywhere.
    EXPECT_EQ(CriterioOrigen::Inicial("Id", ado::adInteger, "12"), QStringLiteral("Id = '12'"));
    EXPECT_EQ(CriterioOrigen::Busqueda("Nombre", ado::adVarWChar, "a b"), QStringLiteral("Nombre LIKE '%a b%'"));
    EXPECT_EQ(CriterioOrigen::Busqueda("Id", ado::adNumeric, "3"), QStringLiteral("Id = '3'"));
    // An empty criterion means that the type cannot be searched; typing on such a column then
    // leaves the rows as they are.
    EXPECT_EQ(CriterioOrigen::Busqueda("F", ado::adDate, "3"), QString());
    EXPECT_EQ(CriterioOrigen::Busqueda("T", 201, "3"), QString());
}

TEST_F(OrigenFilasTest, TheInitialSearchAndItsApostropheFromAnOpener) {
    // The start text moves to the first row that begins with it and does not filter. Its title
    // places the blanks differently from the one shown while typing, and both are compared to the
    // letter.
    auto v = Abrir(Filas(), QStringLiteral("800;4000"), QStringLiteral("b"));
    EXPECT_EQ(Actual(*v), QStringLiteral("B1"));
    EXPECT_EQ(v->windowTitle(), QStringLiteral("Buscando: <<  B >>- Buscando por: Codigo"));
    EXPECT_EQ(v->Estado(), QStringLiteral("Dos"));  // the row found, described from the start
    EXPECT_EQ(Abrir(Filas(), QStringLiteral("800;4000"))->Estado(), QStringLiteral("Uno"));

    // The quote reaches the criterion doubled, so the search runs and finds the row instead of
    // being refused as a broken expression.
    auto w = Abrir(Filas(), QStringLiteral("800;4000"), QStringLiteral("O'N"), 2);
    EXPECT_FALSE(w->HayQueCerrar());
    EXPECT_EQ(w->datOrigen->Fields().Item(1).Value().toText(), QStringLiteral("O'Neil"));

    // With no match the window stays usable: it stands on the first row with its plain title, and
    // the status line names the text in capitals.
    auto x = Abrir(Filas(), QStringLiteral("800;4000"), QStringLiteral("zz"));
    EXPECT_EQ(Actual(*x), QStringLiteral("A1"));
    EXPECT_EQ(x->windowTitle(), QStringLiteral("Buscar código"));
    EXPECT_EQ(x->Estado(), QStringLiteral("No se encontro: ZZ\r << F4 = SIGUIENTE >>   << F5 = ANTERIOR >>"));

    // Letters for a numeric column: the window goes at its activation, with no message.
    auto y = Abrir(Filas(), QStringLiteral("800;4000"), QStringLiteral("abc"), 3);
    // The load only marks the window to be closed; Form_Activate does the closing. Whoever opens
    // it must therefore let it activate, and gets no value back.
    EXPECT_TRUE(y->HayQueCerrar());
    y->Form_Activate();
    EXPECT_TRUE(y->Descargado);
    EXPECT_FALSE(y->DevolvioDato);
}

TEST_F(OrigenFilasTest, TypingNarrowsTheRowsAndFixedCriteriaAddUp) {
    auto v = Abrir(Filas(), QStringLiteral("800;4000;600"));
    Teclear(*v, QStringLiteral("b"));
    // AB2 is included because typing matches anywhere in the text, unlike the start text given by
    // an opener.
    EXPECT_EQ(Codigos(*v), QStringList({"B1", "AB2", "B3"}));
    EXPECT_EQ(v->windowTitle(), QStringLiteral("Buscando: << B >> - Buscando por: Codigo"));
    EXPECT_EQ(v->Estado(), QStringLiteral("Dos"));
    // A quote typed in the grid never enters the search text, so ParteIni stays "b" and the filter
    // is not rebuilt with it.
    Teclear(*v, QStringLiteral("'"));   // discarded
    EXPECT_EQ(v->ParteIni, QStringLiteral("b"));
    Teclear(*v, QStringLiteral("x"));
    EXPECT_EQ(v->Modelo()->rowCount(), 0);
    EXPECT_TRUE(v->Estado().startsWith(QStringLiteral("No se encontro: BX")));
    // The backspace cuts "bx" to "b" and filters again, which brings the three rows back.
    v->grdOrigen_KeyPress(u'\b');
    EXPECT_EQ(v->Modelo()->rowCount(), 3);
    // Erasing the last character is different: an empty text builds no criterion, so the rows of
    // "b" remain although the title shows nothing being searched.
    v->grdOrigen_KeyPress(u'\b');
    EXPECT_EQ(v->ParteIni, QString());
    EXPECT_EQ(v->Modelo()->rowCount(), 3);   // the last filter stays
    EXPECT_EQ(v->windowTitle(), QStringLiteral("Buscando: <<  >> - Buscando por: Codigo"));
    Teclear(*v, QStringLiteral("%"));   // narrows nothing
    EXPECT_EQ(v->Modelo()->rowCount(), 3);
    v->grdOrigen_KeyPress(u'\b');

    // F7 on the code, Right arrow, typing on the name: both criteria together.
    Teclear(*v, QStringLiteral("b"));
    // F7 moves the current criterion into the accumulated filter and empties the text, so the next
    // search starts afresh on top of it.
    v->Form_KeyDown(Qt::Key_F7);
    EXPECT_EQ(v->FiltroAcumulado(), QStringLiteral("Codigo LIKE '%b%'"));
    EXPECT_EQ(v->ParteIni, QString());
    v->grdOrigen_KeyDown(Qt::Key_Right);
    EXPECT_EQ(v->ColBus, 1);
    Teclear(*v, QStringLiteral("o"));
    // The same three rows pass: Dos, O'Neil and Cinco all contain an "o". The filter text below is
    // what proves that both criteria apply.
    EXPECT_EQ(Codigos(*v), QStringList({"B1", "AB2", "B3"}));
    EXPECT_EQ(v->datOrigen->Filter().toText(), QStringLiteral("Codigo LIKE '%b%' AND Nombre LIKE '%o%'"));
    // F12 shows every row; the next character filters with the fixed criterion again.
    v->Form_KeyDown(Qt::Key_F12);
    EXPECT_EQ(v->Modelo()->rowCount(), 5);
    // F12 lifts the filter but keeps the typed "o", so it is erased first. Typing "d" then joins
    // the fixed code criterion, and Dos is the one name left.
    v->grdOrigen_KeyPress(u'\b');
    Teclear(*v, QStringLiteral("d"));
    EXPECT_EQ(Codigos(*v), QStringList({"B1"}));

    // Arrows move the search column within the width list and empty the search text.
    v->grdOrigen_KeyDown(Qt::Key_Right);
    v->grdOrigen_KeyDown(Qt::Key_Right);
    EXPECT_EQ(v->ColBus, 2);
    EXPECT_EQ(v->ParteIni, QString());
    v->grdOrigen_KeyDown(Qt::Key_Left);
    v->grdOrigen_KeyDown(Qt::Key_Left);
    v->grdOrigen_KeyDown(Qt::Key_Left);
    EXPECT_EQ(v->ColBus, 0);
}

TEST_F(OrigenFilasTest, TypingOnOtherColumnTypesAndWrongNumbers) {
    auto v = Abrir(Filas(), QStringLiteral("800;4000;600;1000;500"), QString(), 4);   // the date column
    // The date column gives no criterion: the character is kept in the search text and the five
    // rows stay.
    Teclear(*v, QStringLiteral("2"));
    EXPECT_EQ(v->ParteIni, QStringLiteral("2"));
    EXPECT_EQ(v->Modelo()->rowCount(), 5);

    auto w = Abrir(Filas(), QStringLiteral("800;4000;600"), QString(), 3);   // Cantidad
    // Numbers match whole, so "3" alone finds no row and "30" finds the one with that quantity.
    // Each filter replaces the previous one, or the empty result of "3" could not recover.
    Teclear(*w, QStringLiteral("30"));
    EXPECT_EQ(Codigos(*w), QStringList({"AB2"}));
    // Letters on a number: the recordset refuses the criterion and the user is told.
    test::answers().answerMessage(vbIgnore).title(QStringLiteral("Error inesperado")).textContains(QStringLiteral("Ocurrió el error No. 3001"));
    Teclear(*w, QStringLiteral("x"));
    EXPECT_ALL_ANSWERED();
}

TEST_F(OrigenFilasTest, NextAndPreviousMatchWithinTheRows) {
    auto v = Abrir(Filas());
    Teclear(*v, QStringLiteral("1"));
    EXPECT_EQ(Codigos(*v), QStringList({"A1", "B1", "C1"}));
    // Tab empties the search text but leaves the three filtered rows, which is the state the next
    // and previous keys need here.
    v->grdOrigen_KeyDown(Qt::Key_Tab);
    EXPECT_EQ(v->ParteIni, QString());
    // Set directly and not typed, so that no filter runs and the row does not move before F4.
    v->ParteIni = QStringLiteral("1");
    // The search starts after the current row: A1 also contains "1", yet F4 goes to B1. Recordset,
    // model and grid must all end on that row.
    v->Form_KeyDown(Qt::Key_F4);
    EXPECT_EQ(Actual(*v), QStringLiteral("B1"));
    EXPECT_EQ(v->Modelo()->filaActual(), 1);
    EXPECT_EQ(v->grdOrigen()->currentIndex().row(), 1);
    v->Form_KeyDown(Qt::Key_F4);
    v->Form_KeyDown(Qt::Key_F4);   // past the last match: back on the remembered row
    EXPECT_EQ(Actual(*v), QStringLiteral("C1"));
    EXPECT_TRUE(v->Estado().startsWith(QStringLiteral("No se encontro: 1")));
    v->Form_KeyDown(Qt::Key_F5);
    EXPECT_EQ(Actual(*v), QStringLiteral("B1"));
    EXPECT_EQ(v->Estado(), QStringLiteral("Dos"));
    v->ParteIni = QStringLiteral("  ");
    v->Form_KeyDown(Qt::Key_F5);   // blanks only: nothing
    EXPECT_EQ(Actual(*v), QStringLiteral("B1"));
}

TEST_F(OrigenFilasTest, EnterAndEscResults) {
    // The start text places the window on C1 without filtering, and colDep 2 makes Nombre the
    // value returned.
    auto v = Abrir(Filas(), QStringLiteral("800;4000"), QStringLiteral("C"), 0, 2);
    v->Form_KeyDown(Qt::Key_Return);
    EXPECT_TRUE(v->DevolvioDato);
    EXPECT_EQ(v->ValorDev, QStringLiteral("Cuatro"));
    // The whole row as name=value pairs joined by bars, hidden columns included. The date that was
    // never set and the empty key both leave nothing after the equals sign.
    EXPECT_EQ(v->RegOF, QStringLiteral("Codigo=C1|Nombre=Cuatro|Cantidad=40|FechaAlta=|Clave="));
    EXPECT_EQ(Actual(*v), QStringLiteral("C1"));
    EXPECT_TRUE(v->Cerrando());
    // Esc would otherwise clear a choice already made: the accepted value has to survive keys that
    // arrive while the window is closing.
    v->Form_KeyDown(Qt::Key_Escape);   // ignored once closing
    EXPECT_TRUE(v->DevolvioDato);

    auto w = Abrir(Filas(), QStringLiteral("800;4000"), QString(), 0, 0);
    w->Form_KeyDown(Qt::Key_Escape);
    EXPECT_FALSE(w->DevolvioDato);
    EXPECT_EQ(w->ValorDev, QString());
    EXPECT_TRUE(w->Cerrando());
}

TEST_F(OrigenFilasTest, TheSalespersonKeyIsAskedBeforeTheRowIsAccepted) {
    Sesion().dialogoParametros = nullptr;   // the question seam answers the key
    auto v = Abrir(Filas());
    // The tag turns the key question on, and its case does not matter: the second window uses it
    // in capitals.
    v->Tag = QStringLiteral("Vendedores");
    v->Form_KeyDown(Qt::Key_Return);   // A1 has no key
    EXPECT_TRUE(v->DevolvioDato);

    auto w = Abrir(Filas(), QStringLiteral("800;4000"), QStringLiteral("B1"));
    w->Tag = QStringLiteral("VENDEDORES");
    // A wrong key and a cancelled question both leave the window open with nothing returned, so
    // Enter can be pressed again on the same row. The three attempts run on one window to check
    // that a refusal leaves no trace.
    test::answers().answerInput(QStringLiteral("mala")).text(QStringLiteral("Clave"));
    w->Form_KeyDown(Qt::Key_Return);
    EXPECT_FALSE(w->DevolvioDato);
    EXPECT_FALSE(w->Cerrando());
    test::answers().cancel(Question::Kind::Input);
    w->Form_KeyDown(Qt::Key_Return);
    EXPECT_FALSE(w->DevolvioDato);
    test::answers().answerInput(QStringLiteral("k9"));
    w->Form_KeyDown(Qt::Key_Return);
    EXPECT_TRUE(w->DevolvioDato);
    EXPECT_EQ(w->ValorDev, QStringLiteral("B1"));
}

TEST_F(OrigenFilasTest, ARowChangeInTheGridMovesTheRecordsetAndTheSearchColumn) {
    auto v = Abrir(Filas(), QStringLiteral("800;4000"));
    // Moves the grid's own current cell, with no handler called by the test. The row must reach
    // the recordset, and the column must become the one searched, with an empty search text.
    v->grdOrigen()->setCurrentIndex(v->Modelo()->index(3, 1));
    EXPECT_EQ(Actual(*v), QStringLiteral("C1"));
    EXPECT_EQ(v->ColBus, 1);
    EXPECT_EQ(v->Estado(), QStringLiteral("Cuatro"));
    EXPECT_EQ(v->windowTitle(), QStringLiteral("Buscando: <<  >> - Buscando por: Nombre"));
}

}  // namespace

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include "GeneralBDDatos.h"
#include "InstalarDialogos.h"
#include "TsrRutinas.h"

namespace {

// Sends a real key event to the widget, so it takes the same path as a user's key through the
// window's event handling. sendEvent returns once the event is handled and does not take it over,
// hence the object on the stack.
void Tecla(QWidget* w, int key, const QString& texto = QString()) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, texto);
    QCoreApplication::sendEvent(w, &e);
}

TEST_F(OrigenFilasTest, ThePickListShowsTheWindowThroughTheInstalledHook) {
    // The hook is global: it is put back to null after the call so that later tests do not open
    // this window.
    GeneralBD::InstalarVentanaLista(&MostrarOrigenFilas);
    markSeamShowsWindows(QuestionSeam::current().get());  // the lookup window shows, as for a user
    QString titulo;
    // Queued before the call below, which blocks until the window closes. The timer fires inside
    // the window's own event loop, when it is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<OrigenFilas*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        titulo = w->windowTitle();
        // The "b" leaves B1, AB2 and B3 with B1 current, Down goes to AB2 and Enter accepts it.
        // The title is read before typing, so it shows the empty start text.
        Tecla(w->grdOrigen(), Qt::Key_B, QStringLiteral("b"));   // B1, AB2, B3
        Tecla(w->grdOrigen(), Qt::Key_Down);
        Tecla(w->grdOrigen(), Qt::Key_Return);
    });
    Variant valor;
    QString descripcion, registro;
    long long filas = 0;
    const bool ok = GeneralBD::BuscarEnLista(QStringLiteral("800;4000"), QString(), 1, valor, QString(), descripcion, registro,
                                             filas, QStringLiteral("BOUND"), QString(), QString(), nullptr, Filas());
    GeneralBD::InstalarVentanaLista(nullptr);
    markSeamShowsWindows(nullptr);
    EXPECT_TRUE(ok);
    EXPECT_EQ(titulo, QStringLiteral("Buscando: <<   >>- Buscando por: Codigo"));
    // The count is that of the rows given, not of the three left by the typed filter.
    EXPECT_EQ(filas, 5);
    EXPECT_EQ(valor.toText(), QStringLiteral("AB2"));
    EXPECT_EQ(descripcion, QStringLiteral("O'Neil"));
}

// A form's filter token (the counter's document type) picks through the routines' list: the
// same window, its rows shown whole under the header. A table wider than the screen (columns
// past the width list's slots keep their own width) scrolls sideways under its rows, not over them.
TEST_F(OrigenFilasTest, TheDefinitionsPickListShowsItsRows) {
    // Two named columns and 23 more make 25, and the row gets one value for each of them. Far
    // wider than the screen, the table must scroll sideways.
    QString ancha = QStringLiteral("IdComprobante TEXTO; Descripcion TEXTO"), fila = QStringLiteral("CT,Cotizacion");
    for (int c = 0; c < 23; ++c) {
        ancha += QStringLiteral("; DisminuyePendientes%1 TEXTO").arg(c);
        fila += QStringLiteral(",0");
    }
    const struct {
        QString definicion, valores, elegido;
        int filas;
        bool barraHorizontal;
    } casos[] = {
        {QStringLiteral("IdComprobante TEXTO; Descripcion TEXTO; Modulo TEXTO"), QStringLiteral("CT,Cotizacion,03;FV,Factura de venta,03"),
         QStringLiteral("FV"), 2, false},
        {ancha, fila, QStringLiteral("CT"), 1, true},
    };
    InstalarSelectorOrigenFilas();
    markSeamShowsWindows(QuestionSeam::current().get());
    for (const auto& c : casos) {
        SCOPED_TRACE(c.filas);
        // The starting -1 cannot be a real count, so the checks below fail if the timer never
        // found the window.
        int visibles = -1, filas = -1;
        bool barra = false;
        QTimer::singleShot(0, [&] {
            auto* w = qobject_cast<OrigenFilas*>(QApplication::activeModalWidget());
            ASSERT_NE(w, nullptr);
            QTableView* g = w->grdOrigen();
            filas = w->Modelo()->rowCount();
            // Measured while the window is open, since the bar and the cells' places mean nothing
            // once it has closed.
            barra = g->horizontalScrollBar()->isVisible();
            visibles = 0;
            // A row is seen when its code and its description lie whole inside the viewport.
            for (int r = 0; r < filas; ++r)
                if (g->viewport()->rect().contains(g->visualRect(w->Modelo()->index(r, 0))) &&
                    g->viewport()->rect().contains(g->visualRect(w->Modelo()->index(r, 1))))
                    ++visibles;
            // With two rows Down moves to FV; with one row there is nowhere to go and Enter takes
            // CT.
            Tecla(g, Qt::Key_Down);
            Tecla(g, Qt::Key_Return);
        });
        QString valor, descripcion;
        appdef::TsrRutinas rutinas;
        const bool ok = rutinas.Escoger(QStringLiteral("800; 4000"), QString(), 0, valor, QString(), &descripcion, nullptr, nullptr,
                                        QStringLiteral("UBOUND"), c.definicion, c.valores);
        EXPECT_EQ(filas, c.filas);
        EXPECT_EQ(visibles, c.filas);
        EXPECT_EQ(barra, c.barraHorizontal);
        EXPECT_TRUE(ok);
        EXPECT_EQ(valor, c.elegido);
    }
    // Both settings outlast the test, so they are undone here for those that follow.
    appdef::TsrRutinas::InstalarSelector(nullptr);
    markSeamShowsWindows(nullptr);
}

// Here exec() alone drives the window, with no call to its load or its activation, to check that
// the failed load of letters on the numeric third column ends the modal loop by itself.
TEST_F(OrigenFilasTest, AWindowWhoseLoadFailedIsGoneAtItsActivation) {
    OrigenFilas v;
    v.datOrigen = Filas();
    v.ColBus = 3;
    v.ParteIni = QStringLiteral("abc");
    QTimer guardia;
    guardia.setSingleShot(true);
    // Without this a window that failed to close would hang the whole run. After five seconds it
    // ends the loop, and the timer being no longer active then fails the test.
    QObject::connect(&guardia, &QTimer::timeout, &v, [&] { v.done(QDialog::Rejected); });
    guardia.start(5000);
    v.exec();
    EXPECT_TRUE(guardia.isActive());   // it closed itself
    EXPECT_TRUE(v.Descargado);
    EXPECT_FALSE(v.DevolvioDato);
}

}  // namespace
