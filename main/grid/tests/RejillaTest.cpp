// The detail grid without a server: column model, totals, formulas, row statements, column
// references, fields, the cursor's notices and the temporary recordsets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <QFile>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>

#include "FiltroRejilla.h"
#include "RowMerge.h"
#include "FormulasRejilla.h"
#include "GeneralBDOperadores.h"
#include "GeneralPRG.h"
#include "NumerosTecleados.h"
#include "RegionalSettings.h"
#include "RejillaEsp.h"
#include "ScriptedAnswers.h"
#include "SentenciaFila.h"
#include "BarraEstado.h"
#include "BtnsItems.h"
#include "CellTyping.h"
#include "CampoModelo.h"
#include "TsrKeyCodes.h"
#include "TsrData.h"
#include "button/TsrButton.h"
#include "cAdoUtil.h"
#include "cRsTmp.h"

using namespace telvar;
using namespace telvar::grid;

namespace {

// One field definition in short form. The index is the position of the field in the recordset,
// from 0; the grid shows it one column further right, because column 0 is the fixed one. Index 1
// is therefore grid column 2.
struct DefCampo {
    int index;
    QString nombre;
    QString tipo;
    int ancho = 1000;
    QString formato = {};
    QString formula = {};
};

// Builds a recordset in memory, opened with an empty text and no connection. Each row needs one
// value per name, in the same order. The fields are nullable so that Variant::null() can be
// stored, and the cursor is left on the first row, if there is one.
ado::RecordsetPtr Fabricado(const QStringList& nombres, const QList<int>& tipos,
                            const QList<QList<Variant>>& filas) {
    auto rs = ado::Recordset::create();
    for (int i = 0; i < nombres.size(); ++i)
        rs->Fields().Append(nombres[i], tipos[i], tipos[i] == ado::adVarChar ? 50 : 0, ado::adFldIsNullable);
    rs->Open(QString(), nullptr, ado::adOpenStatic, ado::adLockOptimistic);
    for (const auto& f : filas) rs->AddNew(nombres, f);
    if (rs->RecordCount() > 0) rs->MoveFirst();
    return rs;
}

// Turns the short definitions into the engine's field collection. The order of defs is the order
// of the collection, which Item() later counts from 1: Item(5) is the definition at position 4.
// FormOrigen becomes "F" plus the index, so a test can tell by "F3" or "F9" which definition was
// used.
appdef::cCamposPtr Campos(const QString& form, const QList<DefCampo>& defs) {
    auto cmps = std::make_shared<appdef::cCampos>();
    cmps->setIdForm(form);
    for (const auto& d : defs) {
        auto c = std::make_shared<appdef::cCampo>();
        c->Index = std::int16_t(d.index);
        c->setIndexCmp(std::int16_t(d.index));
        c->Nombre = d.nombre;
        c->Titulo = d.nombre.toUpper();
        c->setTipo(d.tipo);
        c->AnchoCampo = std::int16_t(d.ancho);
        c->Formato = d.formato;
        c->Formula = d.formula;
        c->FormOrigen = QStringLiteral("F") + QString::number(d.index);
        cmps->Add(c, form + u'-' + d.nombre);
    }
    return cmps;
}

// A grid set up like the engine's detail grid over a fabricated recordset.
// The settings go in through the engine's grid interface, as the engine writes them.
struct Detalle {
    RejillaEsp rej;
    ado::RecordsetPtr rs;
    // The configuration, the section and the fields go in before Cargar, which lays out the
    // columns from them. SecCfg points into the form configuration held by the grid, so FrmCfg
    // must not be replaced while SecCfg is in use. The value FV-7 is the relation to the parent
    // document; Field("IDRELACION") gives it back.
    Detalle(const QList<DefCampo>& defs, ado::RecordsetPtr r) : rs(std::move(r)) {
        engine::RejillaEspecial& g = rej;
        g.FrmCfg = std::make_shared<appdef::cFormulario>();
        g.FrmCfg->CodForm = QStringLiteral("T01");
        g.FrmCfg->Origen = appdef::CfgRES;
        g.FrmCfg->SeccionD().LlaveUnica = QStringLiteral("IdItem");
        g.FrmCfg->SeccionD().Llave2 = QStringLiteral("Orden");
        g.SecCfg = &g.FrmCfg->SeccionD();
        g.cmps = Campos(QStringLiteral("T01"), defs);
        g.EsPrincipal = false;
        g.Cargar(rs, {}, {}, QVariant(QStringLiteral("FV-7")));
        g.setTituloInf(QStringLiteral("Total Items: 2"));
    }
};

// Definitions for the first five fields of RsItems. The formula of Total names its operands as
// "Cantidad" and "precio", the second in another case than its field, so the formula tests also
// cover the case-blind lookup. Precio has no format on purpose.
QList<DefCampo> CamposItems() {
    return {{0, "IdItem", "TEXTO", 0}, {1, "Cantidad", "NUMERO", 900, "#,##0.00"},
            {2, "Precio", "NUMERO", 1200}, {3, "Total", "NUMERO", 1200, "", "|@Cantidad|*|@precio|"},
            {4, "Activo", "LOGICO", 500}};
}

// Two rows whose Total agrees with Cantidad times Precio: 2 x 10 = 20 and 3 x 5 = 15. Nota has no
// definition in CamposItems, and its second value is null to show how an empty cell is displayed.
ado::RecordsetPtr RsItems() {
    return Fabricado({"IdItem", "Cantidad", "Precio", "Total", "Activo", "Nota"},
                     {ado::adVarChar, ado::adDouble, ado::adDouble, ado::adDouble, ado::adBoolean, ado::adVarChar},
                     {{Variant(QStringLiteral("FV-7-1")), Variant(2.0), Variant(10.0), Variant(20.0), Variant(true),
                       Variant(QStringLiteral("a"))},
                      {Variant(QStringLiteral("FV-7-2")), Variant(3.0), Variant(5.0), Variant(15.0), Variant(false),
                       Variant::null()}});
}

// The context keeps a plain pointer to the model, so the model must outlive it.
ContextoFila Ctx(const ModeloRejilla& m, int fila, bool nueva = false, const QString& relacion = {}) {
    ContextoFila c;
    c.m = &m;
    c.fila = fila;
    c.nueva = nueva;
    c.relacion = relacion;
    return c;
}

// One line of the save map. IndexC counts from 0 and is read from the grid column after it: index
// 1 takes its value from column 2. campoNulo and tipoNulo stand for a missing field name and a
// missing type, which an empty text alone would not express.
FilaMapa Mapa(int idx, const QString& tabla, const QString& campo, const QString& origen, const QString& tipo,
              bool campoNulo = false, bool tipoNulo = false) {
    FilaMapa f;
    f.IndexC = idx;
    f.Tabla = tabla;
    f.Campo = campo;
    f.NomCampo = campo;
    f.Origen = origen;
    f.Tipo = tipo;
    f.campoNulo = campoNulo;
    f.tipoNulo = tipoNulo;
    return f;
}

}  // namespace

// The column count is 1 fixed + 6 fields + 1 marker = 8. The extra definition with index 9 has no
// field in the recordset, so it makes no column, yet its origin form can still be asked for.
TEST(RejillaEspCargar, LaysOutColumnsFromTheFieldDefinitions) {
    auto defs = CamposItems();
    defs << DefCampo{9, "Fuera", "TEXTO"};  // beyond the recordset: only FormOrigenCol
    Detalle d(defs, RsItems());
    Rejilla* g = d.rej.Grid();
    EXPECT_EQ(g->Cols(), 6 + 2);  // fixed column, six fields, marker
    EXPECT_EQ(g->ColWidth(1), 0);
    EXPECT_TRUE(g->isColumnHidden(0));
    EXPECT_EQ(g->ColFormat(2), "#,##0.00");
    EXPECT_EQ(g->ColFormat(3), "");          // NUMERO without a format keeps the default
    EXPECT_EQ(g->ColDataType(1), kTipoTexto);
    EXPECT_EQ(g->ColDataType(5), kTipoLogico);
    EXPECT_EQ(g->ColWidth(6), -1);  // the last definition visited is past it: nothing hidden
    EXPECT_EQ(g->TextMatrix(0, 2), "CANTIDAD");
    EXPECT_EQ(d.rej.AtributosCol(8, 4), "|@Cantidad|*|@precio|");
    EXPECT_EQ(d.rej.AtributosCol(9, 3), "Precio");
    EXPECT_EQ(d.rej.AtributosCol(7, 3), "False");
    EXPECT_EQ(d.rej.FormOrigenCol(9), "F9");
    EXPECT_EQ(d.rej.NombreLlave, "IdItem");
    EXPECT_EQ(d.rej.TDLLAVE, "'");
    EXPECT_TRUE(d.rej.Enlazo);
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(d.rej.BtRej[i]->isEnabled()) << i;  // a detail grid
    EXPECT_TRUE(d.rej.BtExp->isHidden());  // no permission check installed: refused
    EXPECT_EQ(g->Rows(), 3);
    EXPECT_EQ(g->TextMatrix(1, 0), "1");
    // The last column marks rows that came from the recordset with -1. The totals depend on it: a
    // row added by hand has an empty marker and is not counted.
    EXPECT_EQ(g->TextMatrix(2, 7), "-1");
    EXPECT_EQ(g->TextMatrix(1, 5), "-1");
    EXPECT_EQ(g->TextMatrix(2, 5), "0");
    EXPECT_EQ(g->TextMatrix(2, 6), "");
    // The model leaves out the header row and the fixed column, so its index (0, 4) is grid cell
    // (1, 5), the logical value stored as -1.
    EXPECT_EQ(g->Modelo().data(g->Modelo().index(0, 4), Qt::CheckStateRole).toInt(), Qt::Checked);
}

// Each tool button of the grid looks like its own action: exporting is no "Guardar".
TEST(RejillaEspCargar, EveryToolButtonHasItsOwnIcon) {
    RejillaEsp rej;
    QList<QToolButton*> botones{rej.BtSup[0], rej.BtSup[1], rej.BtExp, rej.BtImp, rej.cmdFiltros};
    for (QToolButton* b : rej.BtRej) botones << b;
    // Each pair is compared once, as rendered images of 16 pixels, because QIcon has no comparison
    // of its own. The tooltips name the two buttons that look alike.
    for (int i = 0; i < botones.size(); ++i)
        for (int j = i + 1; j < botones.size(); ++j)
            EXPECT_NE(botones[i]->icon().pixmap(16).toImage(), botones[j]->icon().pixmap(16).toImage())
                << botones[i]->toolTip().toStdString() << " / " << botones[j]->toolTip().toStdString();
}

// The last definition here is for field 2, inside the recordset, so the fields after it are
// hidden. In the test with index 9 the last definition lies past the recordset and nothing is
// hidden.
TEST(RejillaEspCargar, HidesFieldsAfterTheLastDefinitionAndKeepsGaps) {
    // Definitions for fields 0 and 2 only: field 1 keeps the default width, 3 to 5 are hidden.
    Detalle d({{0, "IdItem", "TEXTO", 700}, {2, "Precio", "FECHA", 800}}, RsItems());
    Rejilla* g = d.rej.Grid();
    EXPECT_EQ(g->ColWidth(2), -1);
    EXPECT_EQ(g->ColWidth(3), 800);
    EXPECT_EQ(g->ColDataType(3), 0);  // FECHA: no type, no format
    // Columns 4 to 6 are the fields 3 to 5.
    for (int c = 4; c <= 6; ++c) EXPECT_EQ(g->ColWidth(c), 0) << c;
}

// Widths set together reach the view when the outermost batch ends, each column set and no
// other: a column between two that were set keeps the width the user gave it.
TEST(RejillaEspCargar, WidthsSetTogetherReachTheViewWhenTheBatchEnds) {
    Rejilla g;
    g.setCols(7);
    // Widths are given in twips and shown in pixels at 15 twips each, so 600 makes 40 pixels, 1500
    // makes 100 and 900 makes 60.
    g.setColWidth(3, 600);
    g.setColumnWidth(2, 77);  // column 3, then dragged by the user
    {
        // The batch lasts as long as this object. Batches nest: the end of the inner one must not
        // pass the widths on while the outer one is still open.
        ModeloRejilla::AnchosJuntos juntos(g.Modelo());
        {
            ModeloRejilla::AnchosJuntos dentro(g.Modelo());
            g.setColWidth(1, 0);
            g.setColWidth(2, 1500);
        }
        g.setColWidth(4, 0);
        g.setColWidth(5, 900);
        // Column 1 was set to 0 in the inner batch, which is over by now, yet the view must not
        // know of it before the outer batch ends.
        EXPECT_FALSE(g.isColumnHidden(0)) << "told before the batch ended";
    }
    // View sections count from 0, so section 0 is grid column 1. Section 2 keeps the 77 pixels of
    // the drag because column 3 was not set within the batch, although its neighbours on both
    // sides were. Section 5 was never set and stays visible.
    EXPECT_TRUE(g.isColumnHidden(0));
    EXPECT_EQ(g.columnWidth(1), 100);
    EXPECT_EQ(g.columnWidth(2), 77);
    EXPECT_TRUE(g.isColumnHidden(3));
    EXPECT_EQ(g.columnWidth(4), 60);
    EXPECT_FALSE(g.isColumnHidden(5));
}

// Without a form configuration the headers show the field names as they are and numbers appear
// without a format, so 5.0 reads "5".
TEST(RejillaEspCargar, PlainDisplayNamesColumnsByField) {
    RejillaEsp rej;
    auto rs = RsItems();
    rej.Cargar(rs);
    EXPECT_EQ(rej.Modo, 1);
    EXPECT_EQ(rej.Grid()->TextMatrix(0, 1), "IdItem");
    EXPECT_EQ(rej.Grid()->TextMatrix(2, 3), "5");
    EXPECT_FALSE(rej.Cargando);
    ado::RecordsetPtr nada;
    rej.Cargar(nada);  // quietly nothing
    // Loading a null recordset leaves the earlier one in place, so the grid still holds valid
    // rows.
    EXPECT_EQ(rej.RsRejilla(), rs);
}

// The grid's headers keep what their titles measured, and still measure as a plain header does
// a title changed, another font, the sort mark or the model's reset.
TEST(RejillaCabecera, MeasuresAsAPlainHeader) {
    Rejilla r;
    r.setCols(3);
    r.setRows(3);
    // A standard header on the same model serves as the reference: whatever titles the model
    // holds, both headers must ask for the same size.
    QHeaderView plano(Qt::Horizontal);
    plano.setModel(&r.Modelo());
    QHeaderView* h = r.horizontalHeader();
    // Font and sort mark belong to the header and not to the model, so they are copied to the
    // reference before each comparison. Without this the two would differ for reasons the test is
    // not about.
    const auto igual = [&](const char* paso) {
        plano.setFont(h->font());
        plano.setSortIndicatorShown(h->isSortIndicatorShown());
        EXPECT_EQ(h->sizeHint(), plano.sizeHint()) << paso;
    };
    r.setTextMatrix(0, 1, QStringLiteral("Cant"));
    r.setTextMatrix(0, 2, QStringLiteral("Precio"));
    igual("titles");
    // A longer title has to replace the measure kept from "Precio".
    r.setTextMatrix(0, 2, QStringLiteral("Descripción del producto vendido"));
    igual("a longer title");
    QFont grande = h->font();
    grande.setPointSize(grande.pointSize() + 8);
    h->setFont(grande);
    igual("another font");
    h->setSortIndicatorShown(true);
    igual("the sort mark");
    // Clear drops the long title, and the new one is a single letter. A measure kept from before
    // the reset would leave the header too large.
    r.Clear();
    r.setTextMatrix(0, 1, QStringLiteral("X"));
    igual("after a reset");
}

TEST(RejillaEspTotales, CountsOnlyNumericLoadedCells) {
    RegionalSettings::setCurrent(RegionalSettings{});
    auto rs = Fabricado({"A", "B", "C"}, {ado::adVarChar, ado::adVarChar, ado::adVarChar},
                        {{Variant(QStringLiteral("10")), Variant(QStringLiteral("x")), Variant(QStringLiteral("1,5"))},
                         {Variant(QStringLiteral("palabra")), Variant(QStringLiteral("y")), Variant(QStringLiteral("2"))},
                         {Variant(QStringLiteral("5")), Variant::null(), Variant(QStringLiteral("1.000"))}});
    RejillaEsp rej;
    rej.Cargar(rs);
    // The first argument picks the operation and the second the field from 0. Operation 1 is the
    // sum, 2 the count of numeric cells and 3 their average: column A holds 10, a word and 5,
    // which gives 15, 2 and 7.5.
    auto cur = [&](int op, int i) { return rej.SubTotal(op, i).toDouble(); };
    EXPECT_EQ(cur(0, 0), 1);
    EXPECT_EQ(cur(1, 0), 15);
    EXPECT_EQ(cur(2, 0), 2);
    EXPECT_EQ(cur(3, 0), 7.5);
    EXPECT_EQ(cur(4, 0), 0);
    EXPECT_EQ(cur(5, 0), 0);
    for (int op = 0; op < 6; ++op) EXPECT_EQ(cur(op, 1), 0) << op;  // no number at all
    // The comma is the decimal separator and the point groups thousands: 1,5 + 2 + 1.000 = 1003.5.
    EXPECT_EQ(cur(1, 2), 1003.5);  // regional separators
    // A column past the last field and an operation outside 0 to 5 both answer 0 and raise no
    // error.
    EXPECT_EQ(cur(1, 61), 0);
    EXPECT_EQ(cur(9, 0), 0);
    EXPECT_EQ(rej.TotalCols(), "5");

    // A filter: only the rows it lets through count.
    rs->setFilter(QStringLiteral("B = 'y'"));
    // The filter does not reach the grid by itself; the rows are loaded again first. One row is
    // left, with a word in A and 2 in C, hence sums of 0 and 2.
    rej.CargarRejilla(false);
    EXPECT_EQ(cur(1, 0), 0);
    EXPECT_EQ(cur(1, 2), 2);
    EXPECT_EQ(rej.Grid()->Rows(), 2);

    // A row added in the grid is neither counted nor numbered.
    rs->setFilter(0);
    rej.CargarRejilla(false);
    // The text is split at tabs: an empty fixed column, then 100 in column 1. The new row is
    // number 4, and the sum stays at 15 because its marker is empty.
    rej.Grid()->AddItem(QStringLiteral("\t100"));
    rej.TotalizarRejilla();
    EXPECT_EQ(cur(1, 0), 15);
    const int marca = rej.Grid()->Cols() - 1;
    EXPECT_EQ(rej.Grid()->TextMatrix(4, marca), "");
    EXPECT_EQ(rej.Grid()->TextMatrix(4, 0), "");
}

// The grid shows the recordset's rows as they were at the load; a sort shows them again in the
// new order with the same totals; a cell written in the grid keeps its text until the next load.
TEST(RejillaEspTotales, ReloadsShowTheRowsAsLoaded) {
    RegionalSettings::setCurrent(RegionalSettings{});
    auto rs = Fabricado({"N", "T", "P"}, {ado::adInteger, ado::adVarChar, ado::adDouble},
                        {{Variant(2), Variant(QStringLiteral("b")), Variant(1.5)},
                         {Variant(1), Variant(QStringLiteral("c")), Variant(2.25)},
                         {Variant(3), Variant(QStringLiteral("a")), Variant(-4.0)}});
    RejillaEsp rej;
    rej.Cargar(rs);
    Rejilla* g = rej.Grid();
    const int marca = g->Cols() - 1;
    auto suma = [&](int i) { return rej.SubTotal(1, i).toDouble(); };
    // Collects one column from top to bottom without the header, so that the order of the rows can
    // be compared in one go.
    auto columna = [&](int c) {
        QStringList t;
        for (int r = 1; r < g->Rows(); ++r) t << g->TextMatrix(r, c);
        return t;
    };
    EXPECT_EQ(columna(2), QStringList({"b", "c", "a"}));
    EXPECT_EQ(columna(0), QStringList({"1", "2", "3"}));
    EXPECT_EQ(columna(marca), QStringList({"-1", "-1", "-1"}));
    EXPECT_EQ(suma(0), 6);
    // 1.5 + 2.25 - 4 = -0.25. These values are exact in binary, so comparing for equality is
    // sound.
    EXPECT_EQ(suma(2), -0.25);

    // The edit goes to the recordset behind the grid's back. The grid has to keep its "b" until
    // something loads the rows again.
    rs->MoveFirst();
    rs->Fields()["T"].setValue(Variant(QStringLiteral("x")));
    rs->Update();
    EXPECT_EQ(g->TextMatrix(1, 2), "b") << "the recordset's later edit waits for the next load";

    g->setRow(1);
    g->setCol(3);
    // The argument is the direction and the cursor gives the column: 1 sorts column 3 descending,
    // so P runs 2.25, 1.5, -4. Column N then happens to read 1, 2, 3. The sort loads the rows
    // again, which is why the "x" written above appears now.
    rej.OrdenarColumna(1);
    EXPECT_EQ(columna(2), QStringList({"c", "x", "a"}));
    EXPECT_EQ(columna(1), QStringList({"1", "2", "3"}));
    EXPECT_EQ(columna(0), QStringList({"1", "2", "3"}));
    EXPECT_EQ(suma(0), 6);
    EXPECT_EQ(suma(2), -0.25);

    // Written into the grid and not into the recordset. The total follows the cell, 1 + 10 + 3 =
    // 14, and the next sort loads the stored 2 again, which brings the sum back to 6.
    g->setTextMatrix(2, 1, QStringLiteral("10"));
    rej.TotalizarRejilla();
    EXPECT_EQ(g->TextMatrix(2, 1), "10");
    EXPECT_EQ(g->TextMatrix(2, 2), "x");
    EXPECT_EQ(g->TextMatrix(2, marca), "-1");
    EXPECT_EQ(suma(0), 14);
    rej.OrdenarColumna(1);
    EXPECT_EQ(g->TextMatrix(2, 1), "2");
    EXPECT_EQ(suma(0), 6);

    // Cells past a narrowed width are gone, also when the grid widens again.
    g->setCols(2);
    g->setCols(marca + 1);
    EXPECT_EQ(columna(1), QStringList({"1", "2", "3"}));
    EXPECT_EQ(columna(2), QStringList({"", "", ""}));
    EXPECT_EQ(columna(marca), QStringList({"", "", ""}));
}

// The totals read loaded values without making their texts where they can: every such reading
// must be what the cell's text reads as, under either decimal separator.
TEST(RejillaEspTotales, LoadedValuesReadAsTheirTexts) {
    // One row holds the same number in seven kinds of column: double, integer, big integer,
    // logical, text, date and decimal.
    QList<QList<Variant>> filas;
    const QList<double> dobles = {0.0, 1.5, -2.25, 0.1 + 0.2, 1e-4, 9.99e-5, 123456789012345.0, 1234567890123456.0,
                                  1e15, -0.0001234, 1.0 / 3, 2e20, 100.0, 12345.678901234};
    // The values are clamped before the casts because 2e20 does not fit the integer types, and
    // converting a double out of range is undefined in C++. The dates stay within 40 days from day
    // 45000.
    for (double d : dobles)
        filas.append({Variant(d), Variant(int(std::clamp(d, -1e9, 1e9))),
                      Variant::fromLongLong(-(long long)std::clamp(d * 1000, -1e18, 1e18)), Variant(d > 1),
                      Variant(QStringLiteral("x%1").arg(d)), Variant::fromDate(45000.0 + int(std::fabs(std::fmod(d, 40.0)))),
                      Variant(Decimal::fromDouble(d))});
    std::uint64_t x = 88172645463325252ULL;  // xorshift: the same numbers on every run
    for (int i = 0; i < 300; ++i) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        // The divisor is a power of two between 1 and 32768, taken from the top four bits of x.
        // The numbers stay within a billion on either side of zero and have between 0 and 15
        // binary places.
        const double d = double(std::int64_t(x % 2000000001) - 1000000000) / double(std::uint64_t(1) << (x >> 60));
        // Two of three rows get a whole day and the third a day with a time part, 0.25 or 1.25, so
        // dates with and without a time both occur. The decimals run through 0 to 11 places.
        filas.append({Variant(d), Variant::null(), Variant::fromLongLong(std::int64_t(x >> 20) - 1), Variant(false),
                      Variant(QString::number(d)), Variant::fromDate(i % 3 ? 45000.0 + i % 7 : 0.25 + i % 2),
                      Variant(*Decimal::parse(QString::number(d, 'f', i % 12)))});
    }
    // Texts the totals decide from their stored bytes, and their neighbours that need the reading.
    const QStringList textos = {"  12", "1.234,5", "1,234.5", "-3", "abc", "", "Ñandú", "éxito", "Ω", "ª1",
                                "$ 1.000", "$1", "bs 5", "Bs5", "12345", "007", "123456789012345",
                                "1234567890123456", "1e3", "\t7", "\u00a08", "٣", "½", "12 ", "1 2", "0x1F"};
    for (const QString& t : textos)
        filas.append({Variant::null(), Variant::null(), Variant::null(), Variant::null(), Variant(t), Variant::null(), Variant::null()});
    // Decimals of every scale, trailing zeros and more digits than a double holds among them.
    for (const char* n : {"0", "-0.000", "12.5000", "-7.05", "0.1", "123456789012345678.123456789", "-0.0000000001", "1000"})
        filas.append({Variant::null(), Variant::null(), Variant::null(), Variant::null(), Variant::null(), Variant::null(),
                      Variant(*Decimal::parse(QString::fromLatin1(n)))});
    // A row of nulls, whose texts are empty and must read as no number in each column.
    filas.append({Variant::null(), Variant::null(), Variant::null(), Variant::null(), Variant::null(), Variant::null(), Variant::null()});
    auto rs = Fabricado({"D", "I", "L", "B", "T", "F", "N"},
                        {ado::adDouble, ado::adInteger, ado::adBigInt, ado::adBoolean, ado::adVarChar, ado::adDate, ado::adNumeric},
                        filas);
    for (const char* decimal : {",", "."}) {
        RegionalSettings r;
        r.decimalSeparator = QString::fromLatin1(decimal);
        r.thousandsSeparator = *decimal == ',' ? QStringLiteral(".") : QStringLiteral(",");
        // Dates written with the thousands separator read as numbers: both kinds of date occur.
        r.shortDateFormat = *decimal == ',' ? QStringLiteral("dd.MM.yyyy") : QStringLiteral("dd/MM/yyyy");
        // A currency symbol that begins with a letter makes such texts candidates for a number.
        r.currencySymbol = *decimal == ',' ? QStringLiteral("$") : QStringLiteral("Bs");
        // The settings apply to the whole process and are put in place before the grid is filled,
        // so that the texts and the readings follow the same pattern.
        RegionalSettings::setCurrent(r);
        RejillaEsp rej;
        rej.Cargar(rs);
        const ModeloRejilla& m = rej.Grid()->Modelo();
        for (int pasada = 0; pasada < 2; ++pasada) {  // read, then from what was read
            m.LecturasVigentes();
            for (int f = 1; f < m.Rows(); ++f)
                for (int c = 1; c <= 7; ++c) {
                    double esperado = 0, leido = 0;
                    // Reading the cell's text gives the expected answer. The direct reading has to
                    // agree both on whether the cell is a number and on its value, bit for bit and
                    // not merely to within a tolerance.
                    const bool es = LeerNumeroCelda(m.TextMatrix(f, c), esperado);
                    ASSERT_EQ(m.NumeroCelda(f, c, leido), es) << decimal << " " << qPrintable(m.TextMatrix(f, c));
                    if (es) {
                        EXPECT_EQ(leido, esperado) << decimal << " " << qPrintable(m.TextMatrix(f, c));
                    }
                }
        }
    }
    // Puts the default settings back, since later tests run in the same process and read numbers
    // by them.
    RegionalSettings::setCurrent(RegionalSettings{});
}

// Lines read again into the grid's recordset (a line saved or deleted through an item dialog)
// change only their grid rows, and the grid and its totals end as a grid loaded anew shows them.
TEST(RejillaEspTotales, LinesReadAgainChangeOnlyTheirRows) {
    RegionalSettings::setCurrent(RegionalSettings{});
    const QStringList nombres{"IdItem", "Cant", "Valor"};
    const QList<int> tipos{ado::adVarChar, ado::adNumeric, ado::adDouble};
    const auto linea = [](const char* id, const char* cant, double valor) {
        return QList<Variant>{Variant(QString::fromLatin1(id)), Variant(*Decimal::parse(QString::fromLatin1(cant))), Variant(valor)};
    };
    auto rs = Fabricado(nombres, tipos, {linea("L-1", "2.5", 10), linea("L-2", "3", 0.1), linea("L-3", "1", 0.2)});
    RejillaEsp rej;
    rej.Cargar(rs);
    ModeloRejilla& m = rej.Grid()->Modelo();
    // The spies are attached after the first load, so its reset is not recorded.
    QSignalSpy reset(&m, &QAbstractItemModel::modelReset);
    QSignalSpy insertadas(&m, &QAbstractItemModel::rowsInserted);
    QSignalSpy quitadas(&m, &QAbstractItemModel::rowsRemoved);
    QSignalSpy cambiadas(&m, &QAbstractItemModel::dataChanged);
    // Takes a full picture of a grid: header, fixed column, marker, and the sum and count of the
    // three fields. Two grids with equal pictures show the same thing.
    const auto cuadro = [](RejillaEsp& r) {
        QStringList t;
        for (int f = 0; f < r.Grid()->Rows(); ++f)
            for (int c = 0; c < r.Grid()->Cols(); ++c) t << r.Grid()->TextMatrix(f, c);
        for (int i = 0; i < 3; ++i) t << r.SubTotal(1, i).toString() << r.SubTotal(2, i).toString();
        return t;
    };
    // The cases build on one another: each starts from the rows the one before left. "added again"
    // meets four rows, and "added among" starts after L-1 is gone.
    const struct {
        const char* caso;
        const char* clave;
        QList<QList<Variant>> leidas;
        std::vector<std::string_view> orden;
        int insertada, cambiada;  // the grid row told, 0 when none
        bool rehecha;             // a removed row resets the view: its cursor must not move onto half-changed rows
    } casos[] = {
        {"edited", "L-2", {linea("L-2", "4.25", 0.3)}, {"L-1", "L-2", "L-3"}, 0, 2, false},
        {"added", "L-4", {linea("L-4", "7", 0.7)}, {"L-1", "L-2", "L-3", "L-4"}, 4, 0, false},
        {"added again", "L-5", {linea("L-5", "0.5", 0.1)}, {"L-1", "L-2", "L-3", "L-4", "L-5"}, 5, 0, false},
        {"deleted", "L-1", {}, {"L-2", "L-3", "L-4", "L-5"}, 0, 0, true},
        {"added among", "L-10", {linea("L-10", "1", 0.4)}, {"L-10", "L-2", "L-3", "L-4", "L-5"}, 0, 0, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        for (QSignalSpy* s : {&reset, &insertadas, &quitadas, &cambiadas}) s->clear();
        auto leidas = Fabricado(nombres, tipos, c.leidas);
        // The key names the line that was read again. Rows found for it replace the old ones, and
        // no rows mean the line was deleted. The last argument gives the order the recordset must
        // end in.
        ASSERT_TRUE(ado::MergeRows(*rs, {QString::fromLatin1(c.clave)}, *leidas, QStringLiteral("IdItem"), c.orden));
        // Called through the engine's interface, the way the engine itself reaches the grid.
        static_cast<engine::RejillaEspecial&>(rej).FilasCambiadas();
        EXPECT_EQ(reset.count(), c.rehecha ? 1 : 0);
        EXPECT_EQ(insertadas.count(), c.insertada ? 1 : 0);
        if (c.insertada) {
            // The second argument of rowsInserted is the first new row, counted from 0 without the
            // header: grid row 4 is told as 3.
            EXPECT_EQ(insertadas.first().at(1).toInt(), c.insertada - 1);
        }
        EXPECT_EQ(quitadas.count(), 0);
        if (c.cambiada) {
            // Several dataChanged signals may arrive, for instance for totals or row numbers, so
            // it is enough that one of them begins at the changed row in its first column.
            EXPECT_TRUE(std::any_of(cambiadas.cbegin(), cambiadas.cend(), [&](const QList<QVariant>& a) {
                return a.at(0).toModelIndex().row() == c.cambiada - 1 && a.at(0).toModelIndex().column() == 0;
            }));
        }
        // A second grid loaded from a copy shows what the result should look like. The copy keeps
        // its moves away from the recordset the first grid is using.
        RejillaEsp nueva;
        auto copia = rs->copy();
        nueva.Cargar(copia);
        EXPECT_EQ(cuadro(rej), cuadro(nueva));
    }
    // The lines left are L-10, L-2, L-3, L-4 and L-5: 1 + 4.25 + 1 + 7 + 0.5 = 13.75.
    EXPECT_EQ(rej.SubTotal(1, 1).toString(), "13.75");
}

// With no rows the marker column still has to be made once. Later loads must find it and not add
// another, so the count of 4 is compared before and after.
TEST(RejillaEspTotales, EmptyRecordsetLeavesTheHeaderAndOneHiddenMarkerColumn) {
    auto rs = Fabricado({"A", "B"}, {ado::adInteger, ado::adInteger}, {});
    RejillaEsp rej;
    rej.Cargar(rs);
    const int cols = rej.Grid()->Cols();
    EXPECT_EQ(cols, 4);  // fixed column, two fields, the marker
    EXPECT_EQ(rej.Grid()->Rows(), 1);
    rej.CargarRejilla(false);
    rej.TotalizarRejilla();
    EXPECT_EQ(rej.Grid()->Cols(), cols);  // reloads and totals add no more hidden columns
    EXPECT_EQ(rej.Grid()->ColWidth(cols - 1), 0);
    EXPECT_EQ(rej.SubTotal(1, 0).toDouble(), 0);
}

// Rules of the language that differ from C++: powers group from the left, (2^3)^2 = 64, and bind
// tighter than the minus sign, so -2^2 = -4. The remainder takes the sign of the dividend, Int
// goes down to -3 where Fix cuts to -2, and results are kept to four decimals. Division by zero,
// texts, unknown names and unfinished expressions give 0.
TEST(EvalFormula, NumericExpressionsOfTheScriptLanguage) {
    struct {
        const char* e;
        double v;
    } casos[] = {
        {"=2*3", 6},        {"7 \\ 2", 3},        {"2^3^2", 64},        {"-2^2", -4},
        {"10 Mod 4", 2},    {"-7 mod 3", -1},     {"1/3", 0.3333},      {"(1+2)*-3", -9},
        {"Abs(-2.5)", 2.5}, {"Int(-2.5)", -3},    {"Fix(-2.5)", -2},    {"Round(2.567, 2)", 2.57},
        {"Sqr(16)", 4},     {"1/0", 0},           {"5 \\ 0", 0},        {"\"a\" & 1", 0},
        {"MsgBox(1)", 0},   {"Cantidad * 2", 0},  {"", 0},              {"2 +", 0},
    };
    for (const auto& c : casos)
        EXPECT_EQ(EvalFormula(QString::fromUtf8(c.e)).toDouble(), c.v) << c.e;
}

TEST(RejillaEspFormulas, ComputesFormulaColumnsFromTheRow) {
    auto defs = CamposItems();
    defs[2].formula = QStringLiteral("|@Cantidad|+|@Cantidad|");  // left of Total, computed first
    Detalle d(defs, RsItems());
    Rejilla* g = d.rej.Grid();
    g->setTextMatrix(1, 2, QStringLiteral("4"));
    // Columns are computed from left to right, so Total sees the new Precio: 4 + 4 = 8, then 4 x 8
    // = 32. In the other order Total would still use the old price of 10.
    d.rej.ActFormulas(1);
    EXPECT_EQ(g->TextMatrix(1, 3), "8");
    EXPECT_EQ(g->TextMatrix(1, 4), "32");  // uses the new Precio

    // An empty cell adds nothing; a cell enters as the number it reads as, whatever the
    // separator: typed by the regional pattern, written by the program as stored. A wordy or
    // refused cell makes the formula 0.
    const QStringList campos = {"IdItem", "Cantidad", "Precio"};
    g->setTextMatrix(1, 2, QString());
    g->setTextMatrix(1, 3, QStringLiteral("7"));
    // The empty Cantidad vanishes and leaves "+7", which the evaluator accepts. A name that is no
    // column becomes 0, so the formula can still be computed.
    EXPECT_EQ(*ReemplazarVariables(QStringLiteral("|@cantidad| + |@PRECIO|"), campos, g->Modelo(), 1), "+7");
    EXPECT_EQ(*ReemplazarVariables(QStringLiteral("|@Nada|*2"), campos, g->Modelo(), 1), "0*2");
    // Edit mode is needed for what follows, because the cells are typed into through their editor.
    d.rej.ModoBt(true);
    // Goes through the cell's editor and not through setTextMatrix. The model remembers that the
    // text was typed, and that decides how it is read.
    const auto tecleado = [&](const char* t) {
        g->setRow(1);
        g->setCol(2);
        test::typeInCell(*g, QString::fromUtf8(t));
    };
    // Written by the program, "0.5" is read as stored. Typed, "1.000" follows the regional pattern
    // and means a thousand.
    for (const auto& [escrito, tecleo, valor] : {std::tuple{"2,5", false, "2.5"}, {"1.000,5", false, "1000.5"}, {"0.5", false, "0.5"},
                                                {"2,5", true, "2.5"}, {"1.000", true, "1000"}, {"-3,25", true, "-3.25"}}) {
        if (tecleo) tecleado(escrito);
        else g->setTextMatrix(1, 2, QString::fromUtf8(escrito));
        EXPECT_EQ(ReemplazarVariables(QStringLiteral("|@Cantidad|*2"), campos, g->Modelo(), 1), QString::fromUtf8(valor) + "*2")
            << escrito << tecleo;
    }
    // 2.5 + 2.5 = 5: the comma is turned into a point before the formula is evaluated.
    g->setTextMatrix(1, 2, QStringLiteral("2,5"));
    d.rej.ActFormulas(1);
    EXPECT_EQ(g->TextMatrix(1, 3), "5");
    // "3456.78" is refused when typed, since the point is the thousands separator and stands in
    // the wrong place. The replacement then gives no text at all, and the formula column becomes
    // 0.
    for (const char* malo : {"abc", "3456.78"}) {
        tecleado(malo);
        EXPECT_FALSE(ReemplazarVariables(QStringLiteral("|@Cantidad|*2"), campos, g->Modelo(), 1)) << malo;
    }
    d.rej.ActFormulas(1);
    EXPECT_EQ(g->TextMatrix(1, 3), "0");

    // Formulas of three characters or fewer are not formulas.
    EXPECT_FALSE(EsFormula(QStringLiteral("1+2")));
    EXPECT_TRUE(EsFormula(QStringLiteral("1+2+3")));
}

// Runs one map through both statements. The table name is lower-cased, quotes and backslashes in
// texts are doubled, and blank cells become Null.
TEST(SentenciaFila, InsertAndUpdateFromTheSaveMap) {
    ModeloRejilla m;
    m.setCols(8);
    m.setRows(2);
    // Position 0 is the fixed column, so map index 0 reads "O'Brien\" from column 1 and index 6
    // reads "x" from column 7.
    const QStringList celdas = {"", "O'Brien\\", "12,5", "sí", "25/12/2024", "", " ", "x"};
    for (int c = 0; c < celdas.size(); ++c) m.setTextMatrix(1, c, celdas[c]);
    // An origin of IDX, Index or nothing reads the cell. RELACION and MES take their value from
    // the context and SINCRO writes 0. The AUTONUMERICO line and the one without a field name are
    // left out of the statement, and an unknown type such as MONEDA is written as a quoted text.
    std::vector<FilaMapa> mapa = {
        Mapa(0, "ItemsSalidas", "Nombre", "IDX", "TEXTO"),
        Mapa(1, "ItemsSalidas", "Cantidad", "", "NUMERO"),
        Mapa(2, "ItemsSalidas", "Activo", "Index", "LOGICO"),
        Mapa(3, "ItemsSalidas", "Fecha", "", "FECHA"),
        Mapa(4, "ItemsSalidas", "Vacio", "", "TEXTO"),
        Mapa(5, "ItemsSalidas", "Blanco", "", "NUMERO"),
        Mapa(6, "ItemsSalidas", "Raro", "", "MONEDA"),
        Mapa(0, "ItemsSalidas", "IdDoc", "RELACION", "TEXTO"),
        Mapa(0, "ItemsSalidas", "Mes", "MES", "TEXTO"),
        Mapa(0, "ItemsSalidas", "Sincro", "SINCRO", "NUMERO"),
        Mapa(0, "ItemsSalidas", "Id", "", "AUTONUMERICO"),
        Mapa(0, "ItemsSalidas", "", "", "TEXTO", true, false),
    };
    ContextoFila ctx = Ctx(m, 1, true, "FV-7");
    ctx.mes = "2412";
    ctx.nombreLlave = "IdItem";
    ctx.valorLlave = "K'1";
    SentenciaFila nueva(ctx);
    EXPECT_EQ(nueva.CadenaSQL(mapa),
              "INSERT INTO `itemssalidas` (`Nombre`, `Cantidad`, `Activo`, `Fecha`, `Vacio`, `Blanco`, `Raro`, `IdDoc`, `Mes`, `Sincro`) "
              "VALUES ('O''Brien\\\\', 12.5, -1, '2024/12/25', Null, Null, 'x', 'FV-7', '2412', 0);");

    // The same row is now treated as an existing one, so the statement becomes an UPDATE by the
    // key in the context.
    ctx.nueva = false;
    SentenciaFila vieja(ctx);
    // Tells that the key is a text, so K'1 is quoted and its quote doubled.
    vieja.setSepLlave("'");
    // The map is passed in another order on purpose: the SET list follows the map and not the
    // columns.
    EXPECT_EQ(vieja.CadenaSQL({mapa[0], mapa[2], mapa[1]}),
              "UPDATE `itemssalidas` SET `Nombre` = 'O''Brien\\\\', `Activo` = -1, `Cantidad` = 12.5 WHERE `IdItem` = 'K''1';");

    // A bare key must be a number; anything else is quoted.
    EXPECT_EQ(LiteralLlave("42", ""), "42");
    EXPECT_EQ(LiteralLlave("1 OR 1=1", ""), "'1 OR 1=1'");
    EXPECT_EQ(LiteralLlave("inf", ""), "'inf'");
}

TEST(SentenciaFila, TypedValuesAreWrittenAsTypedOrRefused) {
    ModeloRejilla m;
    m.setCols(2);
    m.setRows(2);
    const struct {
        const char* tipo;
        const char* celda;
        const char* valor;  // nullptr: refused
    } casos[] = {
        {"LOGICO", "sí", "-1"},   {"LOGICO", "Yes", "-1"},  {"LOGICO", "1", "-1"},     {"LOGICO", "no", "0"},
        {"LOGICO", "", "0"},      {"NUMERO", "12,5", "12.5"}, {"NUMERO", "", "Null"},  {"NUMERO", "-3", "-3"},
        {"NUMERO", "12-3", nullptr}, {"NUMERO", "inf", nullptr}, {"NUMERO", "abc", nullptr},
        {"NUMERO", "1e308", nullptr}, {"FECHA", "29/02/2024", "'2024/02/29'"}, {"FECHA", " ", "Null"},
        {"FECHA", "31/02/2024", nullptr}, {"FECHA", "2024-02-30", nullptr}, {"FECHA", "mañana", nullptr},
    };
    // Map index 0 reads cell (1, 1), so one cell serves for each case in turn.
    for (const auto& k : casos) {
        SCOPED_TRACE(std::string(k.tipo) + " " + k.celda);
        m.setTextMatrix(1, 1, QString::fromUtf8(k.celda));
        SentenciaFila s(Ctx(m, 1));
        const auto v = s.ValorCampoSQL(Mapa(0, "t", "Valor", "", k.tipo));
        if (k.valor) {
            EXPECT_EQ(v, QString::fromUtf8(k.valor));
        } else {
            // A refusal is no value plus a message naming the field. One refused field also stops
            // the whole statement, so no row is saved with a part of its values.
            EXPECT_FALSE(v);
            EXPECT_EQ(s.error, GeneralPRG::MensajeValorTipo(k.tipo, QString::fromUtf8(k.celda), "Valor"));
            EXPECT_FALSE(s.CadenaSQL({Mapa(0, "t", "Valor", "", k.tipo)}));
        }
    }
    EXPECT_EQ(GeneralPRG::MensajeValorTipo("NUMERO", "12-3", "Cantidad"),
              "El valor << 12-3 >> del campo Cantidad no es un numero valido");
    // An empty numeric cell takes the field's default, so a journal line never carries a NULL
    // amount that drops it out of the voucher's balance; a default that is no number leaves it
    // NULL and a typed value that is no number is still refused.
    const std::tuple<const char*, const char*, const char*> defectos[] = {
        {"", "0", "0"}, {"", "1", "1"}, {"7", "0", "7"}, {"", "@MES", "Null"}, {"abc", "0", nullptr}};
    // The default steps in for an empty cell and nowhere else: a typed 7 wins over a default of 0,
    // and "abc" is refused although a default exists.
    for (const auto& [t, pred, v] : defectos) {
        m.setTextMatrix(1, 1, QString::fromUtf8(t));
        ContextoFila ctx = Ctx(m, 1);
        // The function answers for the field "n" alone. The default is held by value in the
        // closure, so it does not depend on the loop variable.
        ctx.valorPred = [p = QString::fromUtf8(pred)](const QString& campo) { return campo == u"n" ? p : QString(); };
        SentenciaFila s(ctx);
        const auto valor = s.ValorCampoSQL(Mapa(0, "t", "n", "", "NUMERO"));
        if (v) EXPECT_EQ(valor, QString::fromUtf8(v)) << t << " / " << pred;
        else EXPECT_FALSE(valor) << t << " / " << pred;
    }
}

// A number typed in a cell's editor is read by the regional pattern or refused; a text the
// program wrote into the cell (a stored parameter's "0.1") is read as stored.
TEST(SentenciaFila, TypedNumbersReadByTheRegionalPatternStoredTextsAsStored) {
    ModeloRejilla m;
    m.setCols(2);
    m.setRows(2);
    const FilaMapa numero = Mapa(0, "t", "Valor", "", "NUMERO");
    for (const auto& k : test::kNumerosTecleados) {
        SCOPED_TRACE(k.texto);
        // Writing through setTextMatrix clears the typed mark of the case before, so the check
        // below proves that setData sets it anew.
        m.setTextMatrix(1, 1, QString());
        // An edit through EditRole is what the cell's editor does, and it marks the cell as typed.
        ASSERT_TRUE(m.setData(m.index(0, 0), QString::fromUtf8(k.texto), Qt::EditRole));
        EXPECT_TRUE(m.Tecleada(1, 1));
        SentenciaFila s(Ctx(m, 1));
        const auto v = s.ValorCampoSQL(numero);
        if (k.valor) {
            EXPECT_EQ(v, QString::fromUtf8(k.valor));
        } else {
            EXPECT_FALSE(v);
            EXPECT_EQ(s.error, GeneralPRG::MensajeValorTipo("NUMERO", QString::fromUtf8(k.texto), "Valor"));
        }
    }
    // The same kind of text reads differently by its source: "3456.78" is refused when typed but
    // accepted when the program wrote it.
    for (const auto& [escrito, valor] : {std::pair{"0.1", "0.1"}, {"3456.78", "3456.78"}, {"1.234,5", "1234.5"}}) {
        m.setTextMatrix(1, 1, QString::fromUtf8(escrito));
        EXPECT_FALSE(m.Tecleada(1, 1));
        EXPECT_EQ(SentenciaFila(Ctx(m, 1)).ValorCampoSQL(numero), QString::fromUtf8(valor)) << escrito;
    }
}

// A key made of the document and a line number. The cells are empty, so each value comes from the
// context: IdDoc takes the relation because it is the child key, Orden the next number, and
// IdAsiento joins both as CE-9-31.
TEST(SentenciaFila, CombinedKeyTakesTheNextConsecutive) {
    ModeloRejilla m;
    m.setCols(4);
    m.setRows(2);
    std::vector<FilaMapa> mapa = {
        Mapa(0, "Diario", "IdDoc", "", "TEXTO"),
        Mapa(1, "Diario", "Orden", "NUEVOIT", "NUMERO"),
        Mapa(2, "Diario", "IdAsiento", "LLAVECOMB", "TEXTO"),
    };
    ContextoFila ctx = Ctx(m, 1, true, "CE-9");
    // Given in lower case while the map says IdDoc and Orden, so the match must not depend on
    // case.
    ctx.claveHija = "iddoc";
    ctx.llave2 = "orden";
    QStringList pedidos;
    // Records the table each number is asked for. The list below shows a single request, so Orden
    // and the combined key share the number 31.
    ctx.consecutivo = [&](const QString& t) { pedidos << t; return 31; };
    QStringList sinTipo;
    ctx.sinTipo = [&](const QString& c) { sinTipo << c; };
    SentenciaFila s(ctx);
    // A line without a type is reported by its field name and left out; the rest of the statement
    // is still built.
    mapa.push_back(Mapa(3, "Diario", "Nota", "", "", false, true));
    EXPECT_EQ(s.CadenaSQL(mapa), "INSERT INTO `diario` (`IdDoc`, `Orden`, `IdAsiento`) VALUES ('CE-9', 31, 'CE-9-31');");
    EXPECT_EQ(pedidos, QStringList{"diario"});
    EXPECT_EQ(sinTipo, QStringList{"Nota"});
    // Building the text key also sets the delimiter, which a later statement for this row needs in
    // its WHERE clause.
    EXPECT_EQ(s.SepLlave(), "'");
}

// A new line's text key carries the branch's prefix, so that lines typed at two branches with
// their own counters never share a key; a number taken from a counter stays a number.
TEST(SentenciaFila, ANewTextLineKeyCarriesTheBranchPrefix) {
    ModeloRejilla m;
    m.setCols(2);
    m.setRows(2);
    // Both fields ask for a new number and differ just in type: the text key gets the prefix, the
    // numeric order stays a bare 31.
    const std::vector<FilaMapa> mapa = {Mapa(0, "itemsentradas", "IdEntrada", "NUEVOIT", "TEXTO"),
                                        Mapa(1, "itemsentradas", "Orden", "NUEVOIT", "NUMERO")};
    // With the prefix N2 the key is 'N2-31'. An empty prefix gives '31', without a leading hyphen.
    for (const auto& [prefijo, sql] :
         {std::pair{"N2", "INSERT INTO `itemsentradas` (`IdEntrada`, `Orden`) VALUES ('N2-31', 31);"},
          std::pair{"", "INSERT INTO `itemsentradas` (`IdEntrada`, `Orden`) VALUES ('31', 31);"}}) {
        ContextoFila ctx = Ctx(m, 1, true, "N2-0000000001");
        ctx.prefijo = QString::fromLatin1(prefijo);
        ctx.consecutivo = [](const QString&) { return 31; };
        EXPECT_EQ(SentenciaFila(ctx).CadenaSQL(mapa), QString::fromLatin1(sql)) << prefijo;
    }
}

// A number between bars stands for that column of the row. Column 0 and columns past the last one
// are left as written, and so are references inside comments.
TEST(ConvertirSQL, ColumnReferencesInALookupText) {
    ModeloRejilla m;
    m.setCols(5);
    m.setRows(2);
    m.setTextMatrix(1, 3, QStringLiteral("O'Brien"));
    m.setTextMatrix(1, 4, QStringLiteral("7"));
    m.setTextMatrix(1, 2, QStringLiteral("1 OR 1=1"));
    const struct {
        const char* texto;
        const char* sql;
    } casos[] = {
        {"SELECT * FROM t", "SELECT * FROM t"},
        {"SELECT * FROM t WHERE Cod = '|3|'", "SELECT * FROM t WHERE Cod = 'O''Brien'"},
        {"WHERE a = |0| AND b = |61|", "WHERE a = |0| AND b = |61|"},
        {"WHERE n = |4|", "WHERE n = 7"},
        // Outside a literal a cell that is not a number goes in as one literal.
        {"WHERE n = |3|", "WHERE n = 'O''Brien'"},
        // Quotes in comments, back-quoted names and double-quoted texts do not move the cell.
        {"SELECT * FROM t -- the client's\nWHERE Id = |2|", "SELECT * FROM t -- the client's\nWHERE Id = '1 OR 1=1'"},
        {"SELECT * FROM t /* it's */ WHERE Id = |2| AND x = \"|3|\"",
         "SELECT * FROM t /* it's */ WHERE Id = '1 OR 1=1' AND x = \"O'Brien\""},
        {"SELECT `it's` FROM t WHERE Id = |2|", "SELECT `it's` FROM t WHERE Id = '1 OR 1=1'"},
        {"SELECT * FROM t -- |2|\nWHERE a || b", "SELECT * FROM t -- |2|\nWHERE a || b"},
    };
    // The place of the reference decides its form. Within a single-quoted text the cell's own
    // quotes are doubled. Within double quotes O'Brien goes in unchanged. Outside, 7 stays bare
    // and other texts become one quoted literal.
    for (const auto& k : casos) EXPECT_EQ(ConvertirSQL(QString::fromUtf8(k.texto), m, 1), QString::fromUtf8(k.sql)) << k.texto;
}

TEST(RejillaEspCampos, FieldReadsAndWritesTheCursorRow) {
    Detalle d(CamposItems(), RsItems());
    d.rej.Grid()->setRow(2);
    bool ok = false;
    // IDRELACION is not a column: it gives the relation value handed to Cargar, whichever row the
    // cursor is on.
    EXPECT_EQ(d.rej.Field("IDRELACION", ok).toText(), "FV-7");
    EXPECT_TRUE(ok);
    EXPECT_EQ(d.rej.Field("Cantidad", ok).toText(), "3");
    EXPECT_TRUE(ok);
    // An unknown name answers an empty value with ok false, so callers can tell it from an empty
    // cell.
    EXPECT_EQ(d.rej.Field("Nada", ok).toText(), "");
    EXPECT_FALSE(ok);
    d.rej.Grid()->setTextMatrix(2, 2, QString());
    // An empty cell of a numeric column answers a Long and not an empty text, so callers can
    // calculate with it.
    EXPECT_EQ(d.rej.Field("Cantidad", ok).type(), VarType::Long);
    d.rej.setField("Precio", ok, Variant(9));
    EXPECT_TRUE(ok);
    EXPECT_EQ(d.rej.Grid()->TextMatrix(2, 3), "9");
    d.rej.setField("Nada", ok, Variant(9));
    EXPECT_FALSE(ok);
    // The answer is queued before the call that shows the box, and its text is checked at the same
    // time.
    test::answers().answerMessage(vbOK).text("Llamada erronea a la función << IdLlave >>");
    EXPECT_EQ(d.rej.idLlave(2), 0);  // ClaveHija empty: a message and 0
    d.rej.ClaveHija = QStringLiteral("precio");
    EXPECT_EQ(d.rej.idLlave(2), 2);
}

TEST(RejillaEspFilas, LeavingAModifiedRowAsksTheHostAndStaysWhenRefused) {
    Detalle d(CamposItems(), RsItems());
    // The right is granted before edit mode is switched on.
    d.rej.SePuedeActualizar = true;
    d.rej.ModoBt(true);
    Rejilla* g = d.rej.Grid();
    EXPECT_EQ(g->Rows(), 3);  // no insert right: no entry row
    g->setRow(1);
    d.rej.Enlazo = false;
    int pedidos = 0;
    // Stands in for the host: it counts the requests and refuses through ok, which is passed by
    // reference.
    QObject::connect(&d.rej, &RejillaEsp::AntesDeGuardar,
                     [&](Rejilla*, QString& tabla, int& fila, bool&, bool& ok) {
                         ++pedidos;
                         EXPECT_EQ(fila, 1);
                         EXPECT_EQ(tabla, "");
                         ok = false;
                     });
    // Acts as a finished cell edit. Model index (0, 1) is grid cell (1, 2), Cantidad, so the row
    // counts as modified but not as new.
    g->Modelo().setData(g->Modelo().index(0, 1), QStringLiteral("4"), Qt::EditRole);
    EXPECT_TRUE(d.rej.FilaModificada);
    EXPECT_FALSE(d.rej.FilaNueva);
    // Moving away starts the save of row 1. The host refuses, so the cursor has to return to the
    // row that still holds the unsaved change.
    g->setRow(2);
    EXPECT_EQ(pedidos, 1);
    EXPECT_EQ(g->Row(), 1);  // the change was cancelled
    // 4 x 10 = 40, so a host looking at the row sees finished values.
    EXPECT_EQ(g->TextMatrix(1, 4), "40");  // formulas ran before the host was asked
}

TEST(RejillaEspFilas, SavingNeedsTheRightOfItsStatement) {
    Detalle d(CamposItems(), RsItems());
    // The insert right without the update right: the grid offers an entry row but must not save
    // changes to existing lines.
    d.rej.SePuedeInsertar = true;
    d.rej.ModoBt(true);
    Rejilla* g = d.rej.Grid();
    EXPECT_EQ(g->Rows(), 4);  // the entry row
    d.rej.ModoBt(true);
    EXPECT_EQ(g->Rows(), 4);  // only one
    g->setRow(1);
    d.rej.Enlazo = false;
    g->Modelo().setData(g->Modelo().index(0, 1), QStringLiteral("4"), Qt::EditRole);
    // Row 1 comes from the recordset, so its save would be an update. The message is shown, and
    // the row stays modified so that the typed value is not lost.
    test::answers().answerMessage(vbOK).text("No tiene permiso para modificar registros en esta tabla");
    EXPECT_FALSE(d.rej.Guardar());
    EXPECT_TRUE(d.rej.FilaModificada);

    // An entry row left untouched goes away.
    d.rej.FilaModificada = false;
    // Together with the cleared change mark, this makes an entry row nobody has filled in. Guardar
    // reports success, removes the row and saves nothing.
    d.rej.FilaNueva = true;
    EXPECT_TRUE(d.rej.Guardar());
    EXPECT_EQ(g->Rows(), 3);
    EXPECT_FALSE(d.rej.FilaNueva);
}

// A number cell types the keys pressed, so its save reads or refuses what the user sees; the
// keypad's decimal key types the decimal comma, in number cells only.
TEST(RejillaEspFilas, NumericColumnsTypeTheKeysPressedAndTheKeypadComma) {
    Detalle d(CamposItems(), RsItems());
    d.rej.ModoBt(true);
    Rejilla* g = d.rej.Grid();
    // Column 2 is numeric and column 1 holds text. The first text is no valid number on purpose:
    // the editor must take it as typed and leave the refusal to the save.
    for (const auto& [col, texto] : {std::pair{2, "1.000,5x"}, std::pair{1, "a.b"}}) {
        g->setRow(1);
        g->setCol(col);
        // The editor is left open, because the next key has to be sent to it with the keypad
        // modifier.
        test::typeInCell(*g, QString::fromLatin1(texto), test::CellEnd::Open);
        QWidget* editor = g->indexWidget(g->currentIndex());
        ASSERT_TRUE(editor);
        QTest::keyClick(editor, Qt::Key_Period, Qt::KeypadModifier);
        QTest::keyClick(editor, Qt::Key_Return);
        // Lets pending events run, so that the closing of the editor has reached the cell before
        // it is read.
        QCoreApplication::processEvents();
        EXPECT_EQ(g->TextMatrix(1, col), QString::fromLatin1(texto) + (col == 2 ? "," : "."));
        EXPECT_TRUE(g->Modelo().Tecleada(1, col));
    }
}

TEST(RejillaEspPosicion, CacheSortAndMoves) {
    RejillaEsp rej;
    auto rs = Fabricado({"N", "T"}, {ado::adInteger, ado::adVarChar},
                        {{Variant(2), Variant(QStringLiteral("b"))},
                         {Variant(1), Variant(QStringLiteral("c"))},
                         {Variant(3), Variant(QStringLiteral("a"))}});
    rej.Cargar(rs);
    auto a = Fabricado({"x"}, {ado::adInteger}, {}), b = Fabricado({"x"}, {ado::adInteger}, {});
    // A second recordset under the same key replaces the first. Keys are matched by case, so "col"
    // finds nothing.
    rej.setCollRsRet("Col", a);
    rej.setCollRsRet("Col", b);
    EXPECT_EQ(rej.CollRsRet("Col"), b);
    EXPECT_EQ(rej.CollRsRet("col"), nullptr);

    Rejilla* g = rej.Grid();
    g->setCol(0);
    // With the cursor in the fixed column there is no field to sort by, and the order stays as
    // loaded.
    rej.OrdenarColumna(0);
    EXPECT_EQ(g->TextMatrix(1, 1), "2");  // the fixed column: nothing
    g->setRow(1);
    g->setCol(1);
    // Direction 1 is descending, which puts 3 first; direction 0 is ascending and leaves the plain
    // field name in the recordset's Sort.
    rej.OrdenarColumna(1);
    EXPECT_EQ(g->TextMatrix(1, 1), "3");
    g->setCol(2);
    rej.OrdenarColumna(0);
    EXPECT_EQ(rs->Sort(), "T");
    EXPECT_EQ(g->TextMatrix(1, 2), "a");
    EXPECT_EQ(g->TextMatrix(3, 2), "c");

    rej.MoverA(3);
    EXPECT_EQ(g->Row(), 3);
}

// Journal lines: the concept and third party carried from line to line, values of an earlier
// pick by the document's nature, the row marker, the position and the voucher totals.
TEST(RejillaEspCeldas, EnteringCellsOfJournalLines) {
    // Five lines with debits of 10 to 50 and no credits. The debit total is 150, and concept and
    // third party are empty so that they can be offered.
    QList<QList<Variant>> filas;
    for (int i = 1; i <= 5; ++i)
        filas << QList<Variant>{Variant(QString::number(i)), Variant(QStringLiteral("1105")), Variant(QString()),
                                Variant(QString()), Variant(double(i * 10)), Variant(0.0)};
    Detalle d({{0, "IdLinea", "TEXTO"}, {1, "Cuenta", "TEXTO"}, {2, "Concepto", "TEXTO"}, {3, "Tercero", "TEXTO"},
               {4, "Debito", "NUMERO"}, {5, "Credito", "NUMERO"}},
              Fabricado({"IdLinea", "Cuenta", "Concepto", "Tercero", "Debito", "Credito"},
                        {ado::adVarChar, ado::adVarChar, ado::adVarChar, ado::adVarChar, ado::adDouble, ado::adDouble},
                        filas));
    Rejilla* g = d.rej.Grid();
    d.rej.SePuedeActualizar = true;
    d.rej.ModoBt(true);
    g->setRow(3);
    EXPECT_EQ(d.rej.LblInf->text(), "Item 3 de 5");
    // The current row shows a star in the fixed column in place of its number. Leaving the row
    // puts the number back, as row 3 shows after the move to row 4.
    EXPECT_EQ(g->TextMatrix(3, 0), "*");
    EXPECT_EQ(d.rej.DEBITOS.toDouble(), 150);
    EXPECT_EQ(d.rej.LlaveActual, "3");
    g->setRow(4);
    EXPECT_EQ(g->TextMatrix(3, 0), "3");
    EXPECT_EQ(g->TextMatrix(4, 0), "*");

    // The concept typed on one line is offered to the next one's empty cell.
    g->setCol(3);
    g->setText(QStringLiteral("Pago"));
    // Leaving the cell is what stores the concept; entering an empty concept cell on another row
    // is what fills it in.
    g->setCol(4);
    EXPECT_EQ(d.rej.Concepto, "Pago");
    g->setRow(5);
    g->setCol(2);
    g->setCol(3);
    EXPECT_EQ(g->TextMatrix(5, 3), "Pago");
    // Offering the value counts as a change, so the row will be saved with it.
    EXPECT_TRUE(d.rej.FilaModificada);

    // A value of the row picked in another column goes only to the column of the document's nature.
    auto elegido = Fabricado({"Valor"}, {ado::adDouble}, {{Variant(75.0)}});
    // Item counts from 1, so 5 and 6 are Debito and Credito, the same numbers as their grid
    // columns. "Cuenta-Valor" names the column the row was picked in and the field to take from
    // that row.
    d.rej.cmps->Item(5)->FormaGenerar = QStringLiteral("RECUPERAR");
    d.rej.cmps->Item(5)->SqlEL = QStringLiteral("Cuenta-Valor");
    d.rej.cmps->Item(6)->FormaGenerar = QStringLiteral("RECUPERAR");
    d.rej.cmps->Item(6)->SqlEL = QStringLiteral("Cuenta-Valor");
    d.rej.NaturalezaTD = QStringLiteral("CREDITO");
    d.rej.setCollRsRet(QStringLiteral("Cuenta"), elegido);
    // The document is of credit nature, so the debit cell keeps its 50 and the 75 goes to the
    // credit cell.
    g->setCol(5);
    EXPECT_EQ(g->TextMatrix(5, 5), "50");
    g->setCol(6);
    EXPECT_EQ(g->TextMatrix(5, 6), "75");
    // A new row forgets the picks.
    g->setRow(4);
    EXPECT_EQ(d.rej.CollRsRet(QStringLiteral("Cuenta")), nullptr);
}

// The function keys on the grid and the keys the cell editor lets through.
TEST(RejillaEspTeclas, FunctionKeysAndEditorKeys) {
    Detalle d({{0, "IdLinea", "TEXTO"}, {1, "Debito", "NUMERO"}, {2, "Credito", "NUMERO"}, {3, "Nota", "TEXTO"}},
              Fabricado({"IdLinea", "Debito", "Credito", "Nota"}, {ado::adVarChar, ado::adDouble, ado::adDouble, ado::adVarChar},
                        {{Variant(QStringLiteral("1")), Variant(100.0), Variant(0.0), Variant(QString())},
                         {Variant(QStringLiteral("2")), Variant(0.0), Variant(250.0), Variant(QString())}}));
    Rejilla* g = d.rej.Grid();
    // Sends the key code straight to the grid's signal, without a window or keyboard focus.
    auto tecla = [g](int codigo) { emit g->KeyDown(codigo, 0); };

    // F8 works in any mode; the others only while the grid is editable.
    tecla(TsrKeyCodes::F8);
    EXPECT_FALSE(d.rej.FraFiltroEsp->isHidden());
    tecla(TsrKeyCodes::F8);
    EXPECT_TRUE(d.rej.FraFiltroEsp->isHidden());
    g->setRow(2);
    g->setRow(1);
    // F7 outside edit mode must not add a row: header and two lines make 3.
    tecla(TsrKeyCodes::F7);
    EXPECT_EQ(g->Rows(), 3);

    // F4 balances the voucher; F7 adds entry rows only with the insert right.
    d.rej.PrincipalModEdit = true;
    d.rej.ModoBt(true);
    g->setCol(2);
    tecla(TsrKeyCodes::F4);
    EXPECT_EQ(g->TextMatrix(1, 2), "150");
    EXPECT_TRUE(d.rej.FilaModificada);
    // Edit mode alone is not enough for F7; the row appears once the insert right is given.
    tecla(TsrKeyCodes::F7);
    EXPECT_EQ(g->Rows(), 3);
    d.rej.SePuedeInsertar = true;
    tecla(TsrKeyCodes::F7);
    EXPECT_EQ(g->Rows(), 4);

    // F3: the quick-creation window's value, the row left as it was.
    d.rej.FilaModificada = false;
    QStringList pedidos;
    // Replaces the window by a function that notes what it was asked and answers through the
    // reference. The form comes from the column's definition, F3 for field 3, and the cell's text
    // "nu" is handed over as the starting value.
    dataforms::CampoModelo::setAbridorNR([&](const QString& form, int modo, QString& valor) {
        pedidos << form + u'|' + QString::number(modo) + u'|' + valor;
        valor = QStringLiteral("N-1");
        return true;
    });
    g->setCol(4);
    g->setText(QStringLiteral("nu"));
    tecla(TsrKeyCodes::F3);
    // The hook is static and holds a reference to the local list, so it is removed before that
    // list goes out of scope.
    dataforms::CampoModelo::setAbridorNR({});
    EXPECT_EQ(pedidos, QStringList{"F3|1|nu"});
    EXPECT_EQ(g->TextMatrix(1, 4), "N-1");
    EXPECT_FALSE(d.rej.FilaModificada);

    // The editor: characters of "AUTO" columns and of a grid out of edit mode are refused; a
    // number column takes what is typed (its save refuses what does not read); function keys go
    // no further, letters do.
    d.rej.cmps->Item(4)->FormaGenerar = QStringLiteral("AUTO");
    d.rej.Cargar(d.rs, {}, {}, QVariant(QStringLiteral("FV-7")));
    d.rej.ModoBt(true);
    // The codes are passed by reference, and a handler swallows a key by setting it to 0. That is
    // why they are variables and are compared after the signals.
    int a = 'x', b = '-', c = 'x', e = 8;
    emit g->KeyPressEdit(1, 4, a);
    emit g->KeyPressEdit(1, 2, b);
    emit g->KeyPressEdit(1, 2, c);
    emit g->KeyPressEdit(1, 2, e);
    // Just the "AUTO" column swallows its letter. The numeric column lets the minus, the letter
    // and the backspace through.
    EXPECT_EQ(QList<int>({a, b, c, e}), QList<int>({0, '-', 'x', 8}));
    d.rej.ModoBt(false);
    int f = 'x';
    emit g->KeyPressEdit(1, 1, f);
    EXPECT_EQ(f, 0);
    // 116 is F5 and 38 the up arrow. Function keys come back as 0, while the letter and the arrow
    // stay for the editor.
    int f5 = 116, letra = 'A', flecha = 38, f11 = TsrKeyCodes::F11;
    for (int* k : {&f5, &letra, &flecha, &f11}) emit g->KeyDownEdit(1, 1, *k, 0);
    EXPECT_EQ(QList<int>({f5, letra, flecha, f11}), QList<int>({0, 'A', 38, 0}));
}

TEST(RejillaEspTeclas, DoubleClickBarsAndCursors) {
    Detalle d(CamposItems(), RsItems());
    Rejilla* g = d.rej.Grid();
    int avisos = 0;
    // The host receives the name and value of the key field of the clicked row, here the second
    // line.
    QObject::connect(&d.rej, &RejillaEsp::DobleClick, [&](QString& campo, Variant& valor, QString&) {
        ++avisos;
        EXPECT_EQ(campo, "IdItem");
        EXPECT_EQ(valor.toText(), "FV-7-2");
    });
    g->setRow(2);
    emit g->DblClick();
    // The signal depends on edit mode here: the same double click is ignored before ModoBt(true)
    // and told once after it.
    EXPECT_EQ(avisos, 0);  // neither loaded plainly nor in edit mode
    d.rej.ModoBt(true);
    emit g->DblClick();
    EXPECT_EQ(avisos, 1);

    d.rej.setVerBarraEstado(false);
    d.rej.setVerEncabezado(false);
    EXPECT_TRUE(d.rej.Pie->isHidden());
    EXPECT_TRUE(d.rej.Encab->isHidden());
    test::answers().answerMessage(vbOK).text("HAY 2 Registros");
    d.rej.Datoscampos(d.rs);

    cCursor k;
    k.setID(QStringLiteral("A"));
    k.setID(QStringLiteral("B"));
    EXPECT_EQ(k.ID(), "A");

    // A list already in quotes stays as it is, doubled quotes included, and bare names are quoted
    // one by one. A text that is no proper list becomes a single literal without its inner quotes,
    // and an empty one gives an empty literal.
    EXPECT_EQ(ListaFiltroUsuario(QStringLiteral("'FV', 'O''X'")), "'FV', 'O''X'");
    EXPECT_EQ(ListaFiltroUsuario(QStringLiteral("FV, NC")), "'FV', 'NC'");
    EXPECT_EQ(ListaFiltroUsuario(QStringLiteral("'a'); DROP TABLE x; --")), "'a); DROP TABLE x; --'");
    EXPECT_EQ(ListaFiltroUsuario(QString()), "''");
}

TEST(cRsTmp, CopiesRowByRowInBatchesOfFifty) {
    QList<QList<Variant>> filas;
    for (int i = 1; i <= 120; ++i) filas << QList<Variant>{Variant(i), Variant(i + 0.5)};
    auto rs = Fabricado({"N", "D"}, {ado::adInteger, ado::adDouble}, filas);
    // Moves from row 1 to row 11, a position the copy must not disturb.
    rs->Move(10);
    cRsTmp t;
    QList<std::pair<int, bool>> lotes;
    QObject::connect(&t, &cRsTmp::FetchOk, [&](int& lote, bool& completo, ado::RecordsetPtr&) {
        lotes << std::pair{lote, completo};
    });
    t.setRsOrigen(rs);
    t.CrearRsTMP(2);
    // 120 rows give batch 1 after 50 and batch 2 after 100. The remaining 20 fill no batch, so the
    // closing signal repeats number 2 with the complete flag set.
    EXPECT_EQ(lotes, (QList<std::pair<int, bool>>{{1, false}, {2, false}, {2, true}}));
    EXPECT_EQ(t.rstmp->RecordCount(), 120);
    // Two source fields and cState.
    EXPECT_EQ(t.rstmp->Fields().Count(), 3);
    t.rstmp->MoveFirst();
    EXPECT_EQ(t.rstmp->Fields()["cState"].Value().toText(), "0");
    EXPECT_EQ(t.rstmp->Fields()["D"].Value().cDbl(), 1.5);
    EXPECT_EQ(rs->AbsolutePosition(), 11);  // the caller's position is its own

    // Takes the recordset itself and not a clone, so the row copied is number 11, where the caller
    // stands. There are two fields, because this copy has no state column.
    auto vacia = t.CloneFieldStructure(rs, true);
    EXPECT_EQ(vacia->Fields().Count(), 2);
    EXPECT_EQ(vacia->RecordCount(), 1);
    EXPECT_EQ(vacia->Fields()["N"].Value().cLng(), 11);
}

TEST(cRsTmp, DaoRecordsetsAreCopiedByTheConversionTable) {
    // The older model's recordset as the Access reader gives it: one column of each kind.
    QList<QList<Variant>> filas;
    for (int i = 1; i <= 60; ++i)
        filas << QList<Variant>{Variant(i % 2 == 0), Variant(std::uint8_t(i)), Variant(i * 1000),
                                Variant(*Currency::parse("1234.5678")), Variant::fromDate(46000.5),
                                Variant(i == 2 ? Variant::null() : Variant(QStringLiteral("fila %1").arg(i))),
                                Variant(i + 0.25)};
    auto origen = Fabricado({"B", "Y", "L", "C", "D", "T", "X"},
                            {ado::adBoolean, ado::adUnsignedTinyInt, ado::adInteger, ado::adCurrency, ado::adDBTimeStamp,
                             ado::adVarChar, ado::adDouble},
                            filas);
    // The older model is laid over the recordset made above, so moving that recordset also moves
    // this one. The single-row case below relies on it.
    auto dao = ado::DaoRecordset::over(origen);
    EXPECT_EQ(dao->Field(3).Type, ado::dbCurrency);
    EXPECT_EQ(dao->Field(6).Type, ado::dbDouble);

    cRsTmp t;
    QList<std::pair<int, bool>> lotes;
    QObject::connect(&t, &cRsTmp::FetchOk, [&](int& lote, bool& completo, ado::RecordsetPtr&) { lotes << std::pair{lote, completo}; });
    // The Double column is outside the table: told, and copied as a double.
    test::answers().answerMessage(vbOK).text("ADVERTENCIA: El campo   << X >>  Es de un tipo inesperado << 7 >> ");
    BarraEstado barra(3);
    // The progress text goes to the registered bar. It is taken out again after the copy, because
    // the bar is a local object of this test.
    GeneralPRG::RegistrarBarraEstado(&barra);
    auto r = t.DAO_TO_ADO(dao);
    GeneralPRG::RegistrarBarraEstado(nullptr);
    EXPECT_EQ(barra.TextoPanel(2), "60 de 60");
    EXPECT_TRUE(test::answers().allConsumed());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->State(), ado::adStateClosed);  // the result is empty; the copy is rstmp
    ASSERT_TRUE(t.rstmp);
    // Logical becomes a tiny integer, byte and long share the integer type, currency becomes
    // numeric, and cState closes the list.
    const QList<int> tipos = {ado::adTinyInt, ado::adInteger, ado::adInteger, ado::adNumeric, ado::adDBTimeStamp,
                              ado::adVarChar, ado::adDouble, ado::adVarChar};
    ASSERT_EQ(t.rstmp->Fields().Count(), tipos.size());
    for (int i = 0; i < tipos.size(); ++i) EXPECT_EQ(t.rstmp->Fields()[i].Type(), tipos[i]) << i;
    EXPECT_EQ(t.rstmp->Fields()[7].Name(), "cState");
    EXPECT_EQ(t.rstmp->RecordCount(), 60);
    // Rows are counted from 0 in that model: the batch of fifty is told after row 51.
    EXPECT_EQ(lotes, (QList<std::pair<int, bool>>{{1, false}, {1, true}}));
    // Row 2 was built with a null text, an even number for the logical column and 2 x 1000 in L,
    // so it checks three conversions at once.
    t.rstmp->setAbsolutePosition(2);
    EXPECT_EQ(t.rstmp->Fields()["L"].Value().cLng(), 2000);
    EXPECT_TRUE(t.rstmp->Fields()["B"].Value().cBool());
    EXPECT_TRUE(t.rstmp->Fields()["T"].Value().isNull());
    EXPECT_EQ(t.rstmp->Fields()["C"].Value().cDbl(), 1234.5678);
    EXPECT_EQ(t.rstmp->Fields()["D"].Value().cDbl(), 46000.5);
    EXPECT_EQ(t.rstmp->Fields()["cState"].Value().toText(), "0");

    // Structure only; only the current row; no rows at all; no recordset.
    test::answers().answerMessage(vbOK).textContains("<< X >>");
    t.DAO_TO_ADO(dao, 0);
    EXPECT_EQ(t.rstmp->RecordCount(), 0);
    test::answers().answerMessage(vbOK).textContains("<< X >>");
    // Row 5 of the underlying recordset has 5 x 1000 in L, which shows that RegInc 1 starts from
    // the current row.
    origen->setAbsolutePosition(5);
    t.DAO_TO_ADO(dao, 1);
    ASSERT_EQ(t.rstmp->RecordCount(), 1);
    t.rstmp->MoveFirst();
    EXPECT_EQ(t.rstmp->Fields()["L"].Value().cLng(), 5000);
    lotes.clear();
    auto vacio = ado::DaoRecordset::over(Fabricado({"T"}, {ado::adVarChar}, {}));
    // A source without rows replaces rstmp by an empty copy and sends no signal.
    t.DAO_TO_ADO(vacio);
    EXPECT_EQ(t.rstmp->RecordCount(), 0);
    EXPECT_TRUE(lotes.isEmpty());
    auto antes = t.rstmp;
    // A null source returns before anything is built, so the earlier copy is still the same
    // object.
    t.DAO_TO_ADO(nullptr);
    EXPECT_EQ(t.rstmp, antes);
    EXPECT_TRUE(test::answers().allConsumed());
}

TEST(RejillaEspTemporal, WorkingCopyOfTheGridRows) {
    Detalle d(CamposItems(), RsItems());
    // The working copy is a recordset of its own standing on its first row, so a caller can move
    // through it without moving the grid's.
    auto copia = d.rej.CrearRsTEMP();
    ASSERT_TRUE(copia);
    EXPECT_EQ(copia->RecordCount(), 2);
    EXPECT_EQ(copia->AbsolutePosition(), 1);
    EXPECT_NE(copia, d.rej.RsRejilla());
}

TEST(cAdoUtil, PicturesInByteColumnsAndThePositionText) {
    // The remainder comes first even when it is 0: 2048 is 0 + 1024 + 1024, and 1500 is 476 +
    // 1024.
    EXPECT_EQ(cAdoUtil::Trozos(2048), (QList<int>{0, 1024, 1024}));
    EXPECT_EQ(cAdoUtil::Trozos(1500), (QList<int>{476, 1024}));

    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::red);
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(img.save(ruta));
    auto rs = ado::Recordset::create();
    rs->Fields().Append(QStringLiteral("Logo"), ado::adLongVarBinary, 0, ado::adFldIsNullable);
    rs->Open(QString(), nullptr, ado::adOpenStatic, ado::adLockOptimistic);
    rs->AddNew();
    cAdoUtil u;
    u.PutLargeImageInField(rs->Fields()["Logo"], ruta);
    rs->Update();
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The column holds the file's bytes as they are, not a picture encoded again, so a comparison
    // with the file must be exact.
    EXPECT_EQ(rs->Fields()["Logo"].Value().bytesValue(), f.readAll());
    bool ok = false;
    const QImage vuelta = u.GetLargeImageFromField(rs->Fields()["Logo"], ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(vuelta.size(), img.size());
    // PNG keeps colours without loss, so the pixel can be compared exactly.
    EXPECT_EQ(vuelta.pixelColor(5, 5), QColor(Qt::red));

    // Bytes that are no picture give ok false. No answer is queued for a message box here, as this
    // reading reports errors through the flag alone.
    rs->Fields()["Logo"].setValue(Variant(QByteArray("no es una imagen")));
    u.GetLargeImageFromField(rs->Fields()["Logo"], ok);
    EXPECT_FALSE(ok);

    EXPECT_EQ(u.RecordLocation(rs.get(), QStringLiteral("Registro ")), "Registro 1 de 1");
    // Moves past the single row; at the end the position text is empty, without even the title.
    rs->MoveNext();
    EXPECT_EQ(u.RecordLocation(rs.get(), QStringLiteral("Registro ")), "");
}

TEST(FiltroRejilla, OperatorsByTypeAndConditions) {
    // The numbers are positions in the operator list: 0 is greater, 2 greater or equal, 4 equal, 5
    // different, 6 begins with and 7 contains. Texts may use all eight, numbers not the last two,
    // logical fields just equal and different.
    EXPECT_EQ(OperadoresPara("TEXTO"), (QList<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(OperadoresPara("NUMERO"), (QList<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(OperadoresPara("LOGICO"), (QList<int>{4, 5}));
    EXPECT_TRUE(OperadoresPara("TEXTOSL").isEmpty());
    EXPECT_EQ(GeneralBD::IndiceOperador("contiene"), 7);
    EXPECT_EQ(GeneralBD::IndiceOperador("Nada"), -1);

    // Text values are trimmed and their quotes doubled; numbers are read by the regional pattern
    // and written with a point.
    EXPECT_EQ(CondicionFiltro("Nombre", "TEXTO", 7, " ab "), "Nombre LIKE '%ab%'");
    EXPECT_EQ(CondicionFiltro("Nombre", "TEXTO", 6, "ab"), "Nombre LIKE 'ab%'");
    EXPECT_EQ(CondicionFiltro("Nombre", "TEXTO", 4, "O'Brien"), "Nombre = 'O''Brien'");
    EXPECT_EQ(CondicionFiltro("Cantidad", "NUMERO", 2, "5"), "Cantidad >= 5");
    EXPECT_EQ(CondicionFiltro("Cantidad", "NUMERO", 0, "1.500,5"), "Cantidad > 1500.5");
    // Just the word "si" counts as true and gives -1. Anything else is 0, even "1" or the word
    // with a space before it.
    EXPECT_EQ(CondicionFiltro("Activo", "LOGICO", 4, "si"), "Activo = -1");
    EXPECT_EQ(CondicionFiltro("Activo", "LOGICO", 4, "1"), "Activo = 0");
    EXPECT_EQ(CondicionFiltro("Activo", "LOGICO", 5, " si"), "Activo <> 0");  // not trimmed
    // A word compared with a numeric field raises an error and yields no condition.
    EXPECT_THROW(CondicionFiltro("Cantidad", "NUMERO", 4, "abc"), VbError);
    EXPECT_EQ(AgregarCondicion("", "A = 1"), "A = 1");
    EXPECT_EQ(AgregarCondicion("A = 1", "B = 2"), "A = 1 AND B = 2");
}

TEST(FiltroRejilla, ThePanelNarrowsTheRowsAndTheTotals) {
    auto defs = CamposItems();
    defs << DefCampo{5, "Nota", "TEXTOSL"};
    auto rs = Fabricado({"IdItem", "Cantidad", "Precio", "Total", "Activo", "Nota"},
                        {ado::adVarChar, ado::adDouble, ado::adDouble, ado::adDouble, ado::adBoolean, ado::adVarChar},
                        {{Variant(QStringLiteral("a")), Variant(2.0), Variant(10.0), Variant(20.0), Variant(true), Variant(QStringLiteral("x"))},
                         {Variant(QStringLiteral("b'c")), Variant(3.0), Variant(5.0), Variant(15.0), Variant(false), Variant(QStringLiteral("y"))},
                         {Variant(QStringLiteral("d")), Variant(7.0), Variant(1.0), Variant(7.0), Variant(true), Variant(QStringLiteral("z"))}});
    Detalle d(defs, rs);
    // The section's fields by position, as the engine's definitions are.
    for (const auto& c : *d.rej.cmps) d.rej.SecCfg->Campos().Add(c, c->Nombre);
    Rejilla* g = d.rej.Grid();
    g->setRow(1);
    g->setCol(2);
    // The panel opens on the column under the cursor: grid column 2 is Cantidad, a number, so it
    // offers six operators and the value 0.
    d.rej.MostrarFiltros();
    EXPECT_FALSE(d.rej.FraFiltroEsp->isHidden());
    EXPECT_EQ(d.rej.cmdFiltros->toolTip(), "Ocultar Filtros");
    EXPECT_EQ(d.rej.CmbCamposFil->currentItem()->text(), "Cantidad");
    EXPECT_EQ(d.rej.ListaOperadores->count(), 6);
    EXPECT_EQ(d.rej.Valor->text(), "0");

    d.rej.ListaOperadores->setCurrentRow(2);  // Mayor o Igual
    d.rej.Valor->setText(QStringLiteral("3"));
    d.rej.AplicarFiltro();
    // Quantities 3 and 7 pass and 2 does not: two rows and the header, and a sum of 10.
    EXPECT_EQ(g->Rows(), 3);
    EXPECT_EQ(d.rej.SubTotal(1, 1).toDouble(), 10);

    // The value box still holds the 3 from before. It is cleared and the field chosen a second
    // time to get the suggestion.
    d.rej.ElegirCampoFiltro(4);  // Activo: Igual, Diferente and the suggestion SI
    EXPECT_EQ(d.rej.ListaOperadores->count(), 2);
    d.rej.Valor->clear();
    d.rej.ElegirCampoFiltro(4);
    EXPECT_EQ(d.rej.Valor->text(), "SI");
    d.rej.CmbCamposFil->setCurrentRow(4);
    d.rej.AplicarFiltro();
    // The new condition is joined to the old one by AND. Of the quantities 3 and 7 just the last
    // row is active, so a single row remains.
    EXPECT_EQ(rs->Filter().toText(), "Cantidad >= 3 AND Activo = -1");
    EXPECT_EQ(g->Rows(), 2);
    EXPECT_EQ(g->TextMatrix(1, 1), "d");

    // A type without operators: the error box, the filter as it was.
    d.rej.CmbCamposFil->setCurrentRow(5);
    d.rej.ElegirCampoFiltro(5);
    test::answers().answerMessage(vbAbort).title("Error inesperado").textContains("Ocurrió el error # :");
    d.rej.AplicarFiltro();
    // The failed attempt must not touch the filter already in force; the two earlier conditions
    // are still there.
    EXPECT_EQ(rs->Filter().toText(), "Cantidad >= 3 AND Activo = -1");

    d.rej.QuitarFiltro();
    EXPECT_EQ(g->Rows(), 4);
    d.rej.MostrarFiltros();
    EXPECT_TRUE(d.rej.FraFiltroEsp->isHidden());
    EXPECT_EQ(d.rej.cmdFiltros->toolTip(), "Activar Filtros");
}

TEST(TsrData, NavigatesAndShowsThePosition) {
    TsrData bar;
    QStringList acciones;
    int movidas = 0;
    QObject::connect(&bar, &TsrData::EjecutarAccion, [&](QString& a, bool&) { acciones << a; });
    QObject::connect(&bar, &TsrData::SeMovio, [&] { ++movidas; });
    // Without a recordset the moving buttons and the export do nothing. Button 5 is the exception:
    // it asks the host to add.
    for (int i : {0, 1, 2, 3, 4, 6}) bar.Pulsar(i);
    EXPECT_TRUE(acciones.isEmpty());
    bar.Pulsar(5);
    EXPECT_EQ(acciones, QStringList{"ADD"});
    int tecla = '3';
    // A digit typed in the position box has no effect either while there is nothing to move in.
    bar.TeclaPosicion(tecla);
    EXPECT_EQ(bar.txtAP->text(), "0");

    QList<QList<Variant>> filas;
    for (int i = 1; i <= 5; ++i) filas << QList<Variant>{Variant(i)};
    auto rs = Fabricado({"N"}, {ado::adInteger}, filas);
    // Leaves the cursor past the end, a position from which the next button has to find its way
    // back to valid rows.
    rs->MoveLast();
    rs->MoveNext();  // after the last row
    bar.setRecordSet(rs);
    bar.Pulsar(2);   // first goes to row 1, then on to row 2
    EXPECT_EQ(rs->AbsolutePosition(), 2);
    EXPECT_EQ(bar.txtAP->text(), "2");
    EXPECT_EQ(bar.TextRC->text(), "5");
    // Pressed twice on row 2, the second press meets the first row and has to stay there. The same
    // holds at the other end, where next after last stays on 5.
    bar.Pulsar(1);
    bar.Pulsar(1);
    EXPECT_EQ(rs->AbsolutePosition(), 1);
    bar.Pulsar(3);
    bar.Pulsar(2);
    EXPECT_EQ(rs->AbsolutePosition(), 5);
    bar.Pulsar(6);
    EXPECT_EQ(acciones.last(), "EXPORTAR");

    // The position is changed from outside, and Movio brings the bar's text up to date.
    rs->setAbsolutePosition(3);
    bar.Movio();
    // 13 is the Enter key. A position of 7 lies past the five rows, so the box returns to the
    // current 3, while 4 is accepted and moves the recordset.
    bar.txtAP->setText("7");
    tecla = 13;
    bar.TeclaPosicion(tecla);
    EXPECT_EQ(bar.txtAP->text(), "3");
    bar.txtAP->setText("4");
    tecla = 13;
    bar.TeclaPosicion(tecla);
    EXPECT_EQ(rs->AbsolutePosition(), 4);
    // Letters are swallowed by setting the code to 0.
    tecla = 'a';
    bar.TeclaPosicion(tecla);
    EXPECT_EQ(tecla, 0);
    EXPECT_GT(movidas, 0);
}

TEST(TsrData, LayoutByScaleAndActionButtons) {
    TsrData bar;
    bar.setFactorEscala(1.5f);
    bar.AjustarTamano();
    // Sizes are worked out in twips and divided by 15 for pixels: 570 / 15 = 38, 450 / 15 = 30 and
    // 480 / 15 = 32.
    EXPECT_EQ(bar.height(), 38);               // 570 twips
    EXPECT_EQ(bar.CmdMove[0]->width(), 30);    // 450
    EXPECT_EQ(bar.CmdMove[0]->height(), 32);   // 480
    const int ancho = bar.width();
    bar.setPermitirImprimir(true);
    EXPECT_FALSE(bar.CmdMove[6]->isHidden());
    // Allowing the button shows it at once, but the bar grows only when the layout runs again:
    // (450 + 30) / 15 = 32 pixels more.
    bar.AjustarTamano();
    EXPECT_EQ(bar.width(), ancho + 32);  // one more button of 450 twips and its gap of 30
    bar.setPermitirImprimir(false);
    EXPECT_TRUE(bar.CmdMove[6]->isHidden());
}

TEST(TsrData, FittingLaysTheBarOutLargerWhateverItsParentsWidth) {
    TsrData bar;
    QWidget ancho, estrecho;
    // One parent is far wider than the bar and the other far narrower. The width found must come
    // from the bar's own layout in both.
    ancho.resize(2000, 50);
    estrecho.resize(60, 900);
    bar.Encajar(&ancho);
    // Fractions are rounded to the nearest pixel: 440 / 15 = 29.3 gives 29, 520 / 15 = 34.7 gives
    // 35 and 3325 / 15 = 221.7 gives 222.
    EXPECT_EQ(bar.height(), 29);              // 435 twips
    EXPECT_EQ(bar.CmdMove[0]->width(), 29);   // 440
    EXPECT_EQ(bar.CmdMove[0]->height(), 25);  // 375
    EXPECT_EQ(bar.txtAP->width(), 35);        // 520
    const int w = bar.width();
    EXPECT_EQ(w, 222);  // its own layout: 3325 twips
    bar.setPermitirEliminar(true);
    bar.Encajar(&estrecho);
    // 3325 + 400 + 30 = 3755 twips, and 3755 / 15 = 250.3 gives 250, although the parent is 60
    // pixels wide.
    EXPECT_EQ(bar.width(), 250);  // and the delete button of 400 twips with its gap: 3755
    EXPECT_EQ(bar.CmdMove[4]->height(), 24);  // 360
}

TEST(BtnsItems, ClicksMoveTheRecordsetAndReachTheHostOnce) {
    BtnsItems b;
    QList<int> clics;
    QObject::connect(&b, &BtnsItems::ItemClick, [&](int& a) { clics << a; });
    // Even the buttons that do not move anything stay silent until a recordset is set.
    for (int n : {0, 4, 8}) b.HacerClick(n);
    EXPECT_TRUE(clics.isEmpty());  // no recordset

    auto vacio = Fabricado({"N", "T"}, {ado::adInteger, ado::adVarChar}, {});
    b.setRecordSet(vacio);
    // With no rows the moving buttons are not told to the host. Just 4, 6, 7 and 8 get through.
    for (int n : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12}) b.HacerClick(n);
    EXPECT_EQ(clics, (QList<int>{4, 6, 7, 8}));
    // Setting the recordset fills the list with its field names. The later one with a single field
    // replaces the names and does not add to them.
    EXPECT_EQ(b.cmbLC->count(), 2);
    EXPECT_EQ(b.cmbLC->itemText(1), "T");

    clics.clear();
    auto rs = Fabricado({"N"}, {ado::adInteger}, {{Variant(1)}, {Variant(2)}, {Variant(3)}});
    b.setRecordSet(rs);
    EXPECT_EQ(b.cmbLC->count(), 1);
    b.HacerClick(1);
    EXPECT_EQ(rs->AbsolutePosition(), 1);
    b.HacerClick(3);
    b.HacerClick(2);
    EXPECT_EQ(rs->AbsolutePosition(), 3);
    // Each click is told once and in the order made, after a recordset with rows takes the place
    // of the empty one.
    EXPECT_EQ(clics, (QList<int>{1, 3, 2}));

    // 11 exchanges the first frame for the second and 12 changes back, so exactly one of them is
    // shown at a time.
    b.HacerClick(11);
    EXPECT_TRUE(b.Frame1->isHidden());
    EXPECT_FALSE(b.Frame2->isHidden());
    b.HacerClick(12);
    EXPECT_FALSE(b.Frame1->isHidden());
    EXPECT_TRUE(b.Frame2->isHidden());

    // The edit permission is given before the mode changes. The mode name is written in small
    // letters here and in capitals below, and both are accepted.
    b.setPermitirEDIT(true);
    b.CambiarModo(QStringLiteral("edicion"));
    EXPECT_FALSE(b.cmdBD(0)->isEnabled());
    EXPECT_TRUE(b.cmdBD(6)->isEnabled());
    // The Enter button follows the mode: while editing it is button 7.
    EXPECT_EQ(b.BotonEnter, b.cmdBD(7));
    clics.clear();
    b.HacerClick(6);
    b.CambiarModo(QStringLiteral("NAVEGACION"));
    // Back in navigation, button 6 is disabled again, and 4 is too although editing is allowed,
    // while 5 is enabled.
    EXPECT_FALSE(b.cmdBD(6)->isEnabled());
    EXPECT_FALSE(b.cmdBD(4)->isEnabled());
    EXPECT_TRUE(b.cmdBD(5)->isEnabled());
    b.HacerClick(6);  // disabled, still reaches the host
    EXPECT_EQ(clics, (QList<int>{6, 6}));
}
