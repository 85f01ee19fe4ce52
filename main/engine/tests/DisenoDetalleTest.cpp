// Field layouts in twips, the detail queries and the section subtotals.
#include <gtest/gtest.h>

#include "ConsultaDetalle.h"
#include "DisenoCampos.h"
#include "RecordingGrid.h"
#include "SqlLexer.h"
#include "SubTotales.h"

using namespace telvar;
using namespace telvar::engine;

namespace {

QList<CajaCampo> Control0() {
    CajaCampo c;
    c.Top = 200;
    c.Left = 300;
    c.Height = 400;
    c.TabIndex = 5;
    return {c};
}

QList<CampoDiseno> Campos(int n, int ancho = 1000) {
    QList<CampoDiseno> l;
    for (int i = 0; i < n; ++i) l << CampoDiseno{i, ancho, 0, 0, 0, {}};
    return l;
}

}  // namespace

TEST(DisenoCamposTest, ColumnLayoutStartsAColumnEveryCamPorColFields) {
    QList<CajaCampo> c = Control0();
    const auto r = DisenoCampos::Columnas(c, Campos(45), 20, 50);
    ASSERT_TRUE(r.error.isEmpty());
    ASSERT_EQ(c.size(), 45);
    EXPECT_EQ(c[19].Top, 200 + 19 * 400);
    EXPECT_EQ(c[19].Left, 300);
    EXPECT_EQ(c[20].Top, 200);
    EXPECT_EQ(c[20].Left, 6000);
    EXPECT_EQ(c[40].Left, 10000);
    EXPECT_EQ(c[44].Top, 200 + 4 * 400);
    EXPECT_EQ(c[44].TabIndex, 5 + 44);
    EXPECT_EQ(r.MaxYCampos, 200 + 20 * 400);
    EXPECT_EQ(r.UltimoCampoVisible, 44);

    QList<CajaCampo> d = Control0();
    DisenoCampos::Columnas(d, Campos(12), 9, 50);
    EXPECT_EQ(d[9].Top, 200);
    EXPECT_EQ(d[9].Left, 6000);
}

TEST(DisenoCamposTest, HiddenFieldsAndTheDataSetWidthStopTheLayout) {
    QList<CajaCampo> c = Control0();
    QList<CampoDiseno> campos = Campos(7);
    campos[2].AnchoCampo = 0;
    campos[3].Alto = 1200;
    const auto r = DisenoCampos::Columnas(c, campos, 20, 5);
    EXPECT_EQ(c.size(), 6);  // field 5 is placed, field 6 never loaded
    EXPECT_EQ(r.colocados, 6);
    EXPECT_FALSE(c[2].Visible);
    EXPECT_TRUE(c[3].multilinea);
    EXPECT_EQ(c[3].Height, 1200);
    EXPECT_EQ(c[4].Top, 200 + 400 + 400 + 400 + 1200);

    // A second run keeps the loaded controls where they are.
    c[1].Top = 9999;
    DisenoCampos::Columnas(c, campos, 20, 5, r);
    EXPECT_EQ(c[1].Top, 9999);
}

TEST(DisenoCamposTest, RowLayoutPlacesRowsUnderTheTallestFieldOfTheRowBefore) {
    QList<CajaCampo> c = Control0();
    QList<CampoDiseno> campos = {
        {0, 1000, 0, 1, 0, {}},
        {1, 1000, 900, 1, 50, {}},
        {2, 1000, 0, 2, 10, QStringLiteral("N")},
        {3, 1000, 0, 2, 25, {}},
    };
    const auto r = DisenoCampos::Filas(c, campos, 12120, 10);
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_EQ(c[0].Top, 200);
    EXPECT_EQ(c[0].Left, 120);
    EXPECT_EQ(c[1].Left, 6120);
    EXPECT_EQ(c[1].Top, 200);
    EXPECT_EQ(c[2].Top, 200 + 900);
    EXPECT_EQ(c[2].Left, c[0].Left);  // "N" keeps the edge of control 0 as loaded
    EXPECT_EQ(c[3].Top, 1100);
    EXPECT_EQ(r.MaxYCampos, 1500);

    QList<CajaCampo> d = Control0();
    const auto salto = DisenoCampos::Filas(d, {{0, 1000, 0, 1, 0, {}}, {1, 1000, 0, 3, 0, {}}}, 12120, 10);
    EXPECT_FALSE(salto.error.isEmpty());
}

TEST(ConsultaDetalleTest, NewMasterRecordOpensOnlyTheColumns) {
    DetalleDef d;
    d.sql = QStringLiteral("SELECT * FROM Items WHERE IdDoc = @IdRS");
    d.sqlSubForm = QStringLiteral("Items");
    d.tipSQLSub = QStringLiteral("SQL");
    d.sepPar = QStringLiteral("@");
    EXPECT_EQ(ConsultaDetalleNuevo(d).sql, "select * from items where iddoc = '!*!'");
    d.sepPar = QStringLiteral("{");
    EXPECT_EQ(ConsultaDetalleNuevo(d).sql, "select * from (select * from items where iddoc = @idrs)z limit 0;");
    d.tipSQLSub = QStringLiteral("TABLA");
    EXPECT_EQ(ConsultaDetalleNuevo(d).sql, "select * from items limit 0;");
    d.tipSQLSub = QStringLiteral("VISTA");
    EXPECT_EQ(ConsultaDetalleNuevo(d, QStringLiteral("SELECT a FROM b")).sql, "select * from (select a from b) as z limit 0 ");
}

TEST(ConsultaDetalleTest, ExistingMasterRecordFiltersByItsKeyAsOneLiteral) {
    DetalleDef d;
    d.sql = QStringLiteral("SELECT * FROM Items WHERE IdDoc = @IdRS");
    d.sqlSubForm = QStringLiteral("Items");
    d.campoSec = QStringLiteral("IdDoc");
    d.sepLlave = QStringLiteral("'");
    d.tipSQLSub = QStringLiteral("sql");
    d.sepPar = QStringLiteral("@");
    const auto a = ConsultaDetalleExistente(d, QStringLiteral("O'B"));
    EXPECT_EQ(a.setIdRS, "SET @IDRS = 'O''B'");
    EXPECT_EQ(a.sql, "select * from items where iddoc = 'o''b'");
    d.sepPar.clear();
    EXPECT_EQ(ConsultaDetalleExistente(d, QStringLiteral("O'B")).sql,
              "SELECT * FROM (select * from items where iddoc = @idrs)z WHERE IdDoc = 'O''B';");
    d.tipSQLSub = QStringLiteral("T");
    d.sepLlave.clear();
    EXPECT_EQ(ConsultaDetalleExistente(d, QStringLiteral("17")).sql, "SELECT * FROM items WHERE IdDoc = 17;");
    // Every record's query is admitted as one statement.
    EXPECT_EQ(ConsultaDetalleExistente(d, QStringLiteral("18")).plantilla, "SELECT * FROM items WHERE IdDoc = ?;");
    const auto mala = ConsultaDetalleExistente(d, QStringLiteral("17 OR 1=1"));
    EXPECT_TRUE(mala.sql.isEmpty());
    EXPECT_FALSE(mala.error.isEmpty());
    d.tipSQLSub = QStringLiteral("VISTA");
    EXPECT_EQ(ConsultaDetalleExistente(d, QStringLiteral("9"), QStringLiteral("SELECT x")).sql,
              "SELECT * FROM (SELECT x) as z WHERE IdDoc = '9';");
    EXPECT_EQ(ConsultaDetalleExistente(d, QStringLiteral("9"), QStringLiteral("SELECT x"), true).sql, "SELECT x");
}

// The lines of an existing record in their stored order: the statements built here end with it;
// a definition's own statement ("@IdRS", a view taking the key) is left as written.
TEST(ConsultaDetalleTest, AnExistingRecordsLinesComeInTheOrderGiven) {
    DetalleDef d;
    d.sql = QStringLiteral("SELECT * FROM Items ORDER BY Orden");
    d.sqlSubForm = QStringLiteral("Items");
    d.campoSec = QStringLiteral("IdDoc");
    d.sepLlave = QStringLiteral("'");
    d.orden = QStringList{QStringLiteral("Orden"), QStringLiteral("IdItem")};
    const struct {
        const char* tipo;
        const char* sepPar;
        bool conParametro;
        const char* sql;
    } casos[] = {
        {"TABLA", "", false, "SELECT * FROM items WHERE IdDoc = 'D1' ORDER BY `Orden`, `IdItem`;"},
        // The server ignores an order inside the derived table.
        {"SQL", "", false, "SELECT * FROM (select * from items order by orden)z WHERE IdDoc = 'D1' ORDER BY `Orden`, `IdItem`;"},
        {"VISTA", "", false, "SELECT * FROM (SELECT v) as z WHERE IdDoc = 'D1' ORDER BY `Orden`, `IdItem`;"},
        {"VISTA", "", true, "SELECT v"},
        {"SQL", "@", false, "select * from items order by orden"},
    };
    for (const auto& c : casos) {
        d.tipSQLSub = QString::fromLatin1(c.tipo);
        d.sepPar = QString::fromLatin1(c.sepPar);
        EXPECT_EQ(ConsultaDetalleExistente(d, QStringLiteral("D1"), QStringLiteral("SELECT v"), c.conParametro).sql, c.sql)
            << c.tipo << c.sepPar;
    }
}

// A detail the program ships is known by the text its definition composes: a definition changed
// in its table, key column or order composes another, which goes through the definitions' gate.
TEST(ConsultaDetalleTest, OnlyTheDetailsTheProgramShipsAreTakenForItsOwn) {
    const struct {
        const char* tabla;
        const char* campo;
        bool ordenado;
        bool propia;
    } casos[] = {
        {"itemssalidas", "DocRelacionado", true, true},
        {"ItemsSalidas", "DocRelacionado", false, true},
        {"itemsentradas", "DocRelacionado", true, true},
        {"itemsentradas", "DocRelacionado", false, false},
        {"itemssalidas2", "DocRelacionado", true, false},
        {"otra.itemssalidas", "DocRelacionado", true, false},
        {"itemssalidas", "docrelacionado", true, false},
        {"itemssalidas", "DocRelacionado OR fn_x() = 1 OR DocRelacionado", true, false},
        {"itemssalidas, usuarios", "DocRelacionado", true, false},
    };
    for (const auto& c : casos) {
        DetalleDef d;
        d.tipSQLSub = QStringLiteral("TABLA");
        d.sqlSubForm = QString::fromLatin1(c.tabla);
        d.campoSec = QString::fromLatin1(c.campo);
        d.sepLlave = QStringLiteral("'");
        if (c.ordenado)
            d.orden = QStringList{QStringLiteral("Orden"),
                                  d.sqlSubForm.startsWith(u"itemsentradas") ? QStringLiteral("IdEntrada") : QStringLiteral("IdSalida")};
        const ConsultaDetalle q = ConsultaDetalleExistente(d, QStringLiteral("D'1"));
        EXPECT_EQ(DetalleDelPrograma(q.plantilla), c.propia) << c.tabla << " " << c.campo;
    }
    // The key column's order alone differs.
    DetalleDef d;
    d.sqlSubForm = QStringLiteral("itemssalidas");
    d.campoSec = QStringLiteral("DocRelacionado");
    d.orden = QStringList{QStringLiteral("IdSalida"), QStringLiteral("Orden")};
    EXPECT_FALSE(DetalleDelPrograma(ConsultaDetalleExistente(d, QStringLiteral("1")).plantilla));
    EXPECT_FALSE(DetalleDelPrograma(QString()));
}

// The lines a search reads with their record are sorted by the recordset, over their columns in
// the statement, wherever those columns hold the whole order; otherwise the statement orders them.
TEST(ConsultaDetalleTest, JoinedLinesAreSortedByTheirColumnsWhereTheyHoldTheOrder) {
    const struct {
        QStringList orden, columnas;
        const char *leido, *sql;
    } casos[] = {
        {{"Orden", "IdSalida"}, {"IdSalida", "DocRelacionado", "orden"}, "telvar_linea_2, telvar_linea_0", ""},
        {{"Orden", "IdSalida"}, {"DocRelacionado", "Orden"}, "", " ORDER BY telvar_d.`Orden`, telvar_d.`IdSalida`"},
        {{}, {"IdSalida", "Orden"}, "", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.columnas.join(u',').toStdString());
        DetalleDef d;
        d.tipSQLSub = QStringLiteral("TABLA");
        d.sqlSubForm = QStringLiteral("itemssalidas");
        d.campoSec = QStringLiteral("DocRelacionado");
        d.sepLlave = QStringLiteral("'");
        d.orden = c.orden;
        const std::optional<DetalleUnido> u = UnirDetalle(d, c.columnas, QStringLiteral("z"), QStringLiteral("IdDocSal"));
        ASSERT_TRUE(u);
        EXPECT_EQ(u->ordenLeido.toStdString(), c.leido);
        EXPECT_EQ(u->orden.toStdString(), c.sql);
        EXPECT_EQ(u->cuenta, c.columnas.size());
    }
}

TEST(ConsultaDetalleTest, OneLineIsReadAgainOnlyWhereLinesDoNotDependOnEachOther) {
    const QString detalle = QStringLiteral("SELECT * FROM (select i.*, p.nomprod from itemsentradas i left join productos p on "
                                           "p.idprod = i.codproducto order by i.orden)z WHERE DocRelacionado = 'E-1';");
    const QStringList columnas = {QStringLiteral("identrada"), QStringLiteral("Cant"), QStringLiteral("nomprod")};
    const auto q = ConsultaLineaDetalle(detalle, columnas, QStringLiteral("IdEntrada"));
    ASSERT_TRUE(q);
    const QString desde = QStringLiteral(" FROM (") + detalle.chopped(1) + QStringLiteral("\n) AS telvar_linea");
    // The line, then every key in the detail's order in one value, in one statement.
    EXPECT_EQ(*q, "SELECT telvar_linea.*, NULL AS telvar_llaves" + desde + " WHERE telvar_linea.`IdEntrada` = ? UNION ALL SELECT "
                  "NULL, NULL, NULL, CONCAT(COUNT(*), ':', IFNULL(GROUP_CONCAT(CONCAT(IFNULL(telvar_linea.`IdEntrada`, ''), "
                  "'\x1f') SEPARATOR ''), ''))" + desde);
    EXPECT_FALSE(ConsultaLineaDetalle(detalle, columnas, QStringLiteral("IdSalida")));
    // An outer order of the detail's columns orders the keys; the line is read without it.
    const QString ordenado = QStringLiteral("SELECT * FROM itemsentradas WHERE DocRelacionado = 'E-1' ORDER BY `Orden`, IdEntrada DESC");
    const auto o = ConsultaLineaDetalle(ordenado, {QStringLiteral("IdEntrada"), QStringLiteral("orden")}, QStringLiteral("IdEntrada"));
    ASSERT_TRUE(o);
    const QString desdeOrdenado = QStringLiteral(" FROM (SELECT * FROM itemsentradas WHERE DocRelacionado = 'E-1'\n) AS telvar_linea");
    EXPECT_EQ(*o, "SELECT telvar_linea.*, NULL AS telvar_llaves" + desdeOrdenado + " WHERE telvar_linea.`IdEntrada` = ? UNION ALL "
                  "SELECT NULL, NULL, CONCAT(COUNT(*), ':', IFNULL(GROUP_CONCAT(CONCAT(IFNULL(telvar_linea.`IdEntrada`, ''), '\x1f') "
                  "ORDER BY telvar_linea.`orden`, telvar_linea.`IdEntrada` DESC SEPARATOR ''), ''))" + desdeOrdenado);
    // Lines whose values or place depend on other lines; words inside literals do not count.
    const struct {
        const char* sql;
        bool unaLinea;
    } casos[] = {
        {"SELECT * FROM itemssalidas WHERE DocRelacionado = 'sum(1) order by x'", true},
        {"SELECT * FROM itemssalidas WHERE DocRelacionado = 'S-1' ORDER BY Orden", true},
        {"SELECT * FROM itemssalidas ORDER BY Orden ASC, `IdSalida` -- last\n", true},
        {"SELECT * FROM itemssalidas WHERE DocRelacionado = 'S-1' -- last", true},
        {"SELECT * FROM itemssalidas # last\nORDER BY Orden", true},
        // An order the keys cannot follow by the detail's own columns.
        {"SELECT * FROM itemssalidas ORDER BY Cant", false},
        {"SELECT * FROM itemssalidas i ORDER BY i.Orden", false},
        {"SELECT * FROM itemssalidas ORDER BY 2", false},
        {"SELECT * FROM itemssalidas ORDER BY Orden + 0", false},
        {"SELECT * FROM itemssalidas ORDER BY Orden,", false},
        {"SELECT * FROM itemssalidas ORDER BY Orden FOR UPDATE", false},
        {"SELECT * FROM itemssalidas ORDER BY 'Orden'", false},
        {"SELECT i.*, (SELECT SUM(Cant) FROM itemssalidas) AS t FROM itemssalidas i", false},
        {"SELECT CodProducto, COUNT(*) FROM itemssalidas GROUP BY CodProducto", false},
        {"SELECT *, ROW_NUMBER() OVER (ORDER BY Orden) AS n FROM itemssalidas", false},
        {"SELECT *, @s := @s + Cant FROM itemssalidas", false},
        {"SELECT DISTINCT CodProducto FROM itemssalidas", false},
        {"SELECT * FROM itemssalidas LIMIT 10", false},
        {"SELECT * FROM a; SELECT * FROM b", false},
    };
    for (const auto& c : casos) {
        const auto q = ConsultaLineaDetalle(QString::fromLatin1(c.sql), {QStringLiteral("IdSalida"), QStringLiteral("Orden")},
                                            QStringLiteral("IdSalida"));
        EXPECT_EQ(q.has_value(), c.unaLinea) << c.sql;
        if (!q) continue;
        // A comment of the detail's statement hides nothing of what wraps it.
        QString codigo;
        for (const ado::SqlToken& t : ado::sqlTokens(*q))
            if (t.region == ado::SqlRegion::Code) codigo += q->mid(t.start, t.length);
        EXPECT_EQ(codigo.count(QStringLiteral(") AS telvar_linea")), 2) << c.sql;
    }
}

TEST(ConsultaDetalleTest, TheKeysOfEveryLineReadWholeOrNotAtAll) {
    const struct {
        const char* texto;
        std::optional<QStringList> llaves;
    } casos[] = {
        {"3:E-1\x1f" "E-10\x1f" "E-2\x1f", QStringList{"E-1", "E-10", "E-2"}},
        {"0:", QStringList{}},
        // A key the server had as Null reads as an empty one, as any Null value reads.
        {"2:\x1f" "E-2\x1f", QStringList{"", "E-2"}},
        // Cut short by the server's limit on the text, in a key or right after one.
        {"3:E-1\x1f" "E-10\x1f" "E-", std::nullopt},
        {"3:E-1\x1f" "E-10\x1f", std::nullopt},
        // A key that holds the mark.
        {"2:E-1\x1f" "E\x1f" "-2\x1f", std::nullopt},
        {"0:E-1\x1f", std::nullopt},
        {"", std::nullopt},
        {"x:E-1\x1f", std::nullopt},
        {"-1:", std::nullopt},
    };
    for (const auto& c : casos) {
        std::optional<QStringList> leidas;
        if (const auto r = LlavesDetalle(c.texto)) {
            leidas.emplace();
            for (const std::string_view k : *r) *leidas << QString::fromUtf8(k.data(), qsizetype(k.size()));
        }
        EXPECT_EQ(leidas, c.llaves) << c.texto;
    }
}

TEST(SubTotalesTest, GridTotalsAndTheRatioOfTheFirstTwo) {
    engine::testing::RecordingGrid det, mae;
    det.subtotals[{1, 3}] = Currency::fromInt(4);
    det.subtotals[{1, 5}] = Currency::fromInt(10);
    const QList<FilaSubTotal> filas = {
        {3, QStringLiteral("Cantidad"), 800, 1000, 1, {}},
        {5, {}, 800, 1000, {}, QStringLiteral("#,##0.00")},
        {0, QStringLiteral("Promedio"), 800, 1000, 125, {}},
    };
    const auto c = CalcularSubTotales(filas, {}, &det, &mae);
    ASSERT_EQ(c.size(), 3);
    EXPECT_EQ(c[0].Titulo, "Cantidad");
    EXPECT_EQ(c[1].Titulo, "SubTotal1");
    EXPECT_EQ(c[1].Formato, "#,##0.00");
    EXPECT_EQ(c[0].valor, 4);
    EXPECT_EQ(c[1].valor, 10);
    EXPECT_EQ(c[2].valor, 2.5);
    EXPECT_TRUE(mae.calls.isEmpty());  // the detail grid wins

    det.subtotals.remove({1, 3});
    EXPECT_EQ(CalcularSubTotales(filas, {}, &det, nullptr)[2].valor, 10);  // zero first total divides by 1

    // The master grid: no operation gives 0.
    mae.subtotals[{1, 3}] = Currency::fromInt(7);
    const auto m = CalcularSubTotales(filas, {}, nullptr, &mae);
    EXPECT_EQ(m[0].valor, 7);
    EXPECT_EQ(m[1].valor, 0);

    // A subtotal query: column k feeds box k; 125 is not applied.
    const auto q = CalcularSubTotales(
        filas, [](int k) -> std::optional<double> { return k == 1 ? std::optional<double>(3.5) : std::nullopt; },
        &det, nullptr);
    EXPECT_EQ(q[0].valor, 3.5);
    EXPECT_EQ(q[1].valor, 0);
    EXPECT_EQ(q[2].valor, 0);
}

TEST(ConsultaDetalleTest, TheFieldsConstantAndAnyOtherConstant) {
    DetalleDef d;
    d.tipSQLSub = QStringLiteral("CONSTANTE");
    d.sqlSubForm = QStringLiteral("12_SqlCampos");
    d.campoSec = QStringLiteral("IdForm");
    d.sepLlave = QStringLiteral("'");
    EXPECT_EQ(ConsultaDetalleNuevo(d).sql, "select * from (select * from campos)z where (idform = '!*');");
    EXPECT_EQ(ConsultaDetalleExistente(d, QStringLiteral("F'1")).sql,
              "SELECT * FROM (SELECT * FROM campos)z WHERE IdForm = 'F''1';");
    d.tipSQLSub = QStringLiteral("constante");  // the existing record's kind is read in capitals
    EXPECT_EQ(ConsultaDetalleExistente(d, QStringLiteral("F1")).sql,
              "SELECT * FROM (SELECT * FROM campos)z WHERE IdForm = 'F1';");

    d.tipSQLSub = QStringLiteral("CONSTANTE");
    d.sqlSubForm = QStringLiteral("OTRA");
    const auto nuevo = ConsultaDetalleNuevo(d);
    EXPECT_TRUE(nuevo.sql.isEmpty());
    EXPECT_EQ(nuevo.error, "No se ha definido Constante sqlsubform");
    const auto existente = ConsultaDetalleExistente(d, QStringLiteral("F1"));
    EXPECT_TRUE(existente.sql.isEmpty());
    EXPECT_TRUE(existente.error.isEmpty());
}
