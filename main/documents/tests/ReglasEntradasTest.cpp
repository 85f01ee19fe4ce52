// The rules of an incoming line without windows: keys, the limits of a return and of boxes
// against an order, the VAT rate of an edited return, the exchange rate in a formula, the
// zero reading of a price box, the price column of a picked row and the statistics statements.
#include <gtest/gtest.h>

#include "ScriptedAnswers.h"
#include "incoming/ReglasEntradas.h"

using namespace telvar;
using namespace telvar::documents::incoming;
using telvar::test::answers;

namespace {

// Both helpers dereference the parse result unchecked, so the literals passed to them must be
// valid numbers.
Currency Monto(const char* t) { return *Currency::parse(QString::fromLatin1(t)); }
Decimal Fraccion(const char* t) { return *Decimal::parse(QString::fromLatin1(t)); }

}  // namespace

// The document number may arrive as text or as a number; both give the same form, number, dash,
// order.
TEST(ReglasEntradas, LineKeyIsTheDocumentAndTheOrder) {
    EXPECT_EQ(LlaveLinea(Variant(QStringLiteral("1532")), 4051), "1532-4051");
    EXPECT_EQ(LlaveLinea(Variant(1045), 20377), "1045-20377");
}

// Only a quantity above the balance raises the question. Yes goes on with the balance in place of
// what was typed, even when that balance is 0; No stops the line.
TEST(ReglasEntradas, ReturnAboveTheBalanceAsksForTheMaximum) {
    // Equal passes unasked.
    EXPECT_TRUE(LimiteDevolucion(Monto("5"), Monto("5")).seguir);
    // An unset cantidad means that the typed quantity stands, which differs from a quantity of 0.
    EXPECT_FALSE(LimiteDevolucion(Monto("5"), Monto("5")).cantidad);
    answers().answerMessage(vbYes).title("Límite máximo excedido").text(
        "No puede devolver mas de << 0 >> Unidades\r\nDesea recibir la cantidad máxima permitida");
    ResultadoLimite r = LimiteDevolucion(Monto("3"), Monto("0"));
    EXPECT_TRUE(r.seguir);
    ASSERT_TRUE(r.cantidad);
    EXPECT_EQ(*r.cantidad, Monto("0"));
    answers().answerMessage(vbNo).textContains("<< 2.5 >>");
    r = LimiteDevolucion(Monto("3"), Monto("2.5"));
    EXPECT_FALSE(r.seguir);
    EXPECT_ALL_ANSWERED();
}

// The answers work the other way round from a return: Yes lets the 11 boxes through as typed, so
// cantidad stays unset, while No stops and hands back the order's limit.
TEST(ReglasEntradas, BoxesAboveTheOrderAreQuestioned) {
    EXPECT_TRUE(LimiteCajas(Monto("10"), Monto("10")).seguir);
    answers().answerMessage(vbYes).title("Límite máximo excedido").text(
        "No deberia ingresar mas de << 10 >> Cajas\r\n¿Desea ingresarlas de todas maneras?");
    ResultadoLimite r = LimiteCajas(Monto("11"), Monto("10"));
    EXPECT_TRUE(r.seguir);
    EXPECT_FALSE(r.cantidad);
    answers().answerMessage(vbNo).textContains("<< 0 >> Cajas");
    r = LimiteCajas(Monto("1"), Monto("0"));
    EXPECT_FALSE(r.seguir);
    ASSERT_TRUE(r.cantidad);
    EXPECT_EQ(*r.cantidad, Monto("0"));
    EXPECT_ALL_ANSWERED();
}

// The first argument is the rate on the return, the second the rate of the sale. When they differ,
// Yes takes the sale's 0.16, No keeps 0.19 and Cancel sets cancelada. The rates are fractions,
// shown in the question as whole percentages.
TEST(ReglasEntradas, ReturnedVatRate) {
    // A null stored rate takes the sale's; an equal one is kept; both unasked.
    EXPECT_EQ(TasaDevolucion(std::nullopt, Fraccion("0.16")).tasa, Fraccion("0.16"));
    EXPECT_EQ(TasaDevolucion(Fraccion("0.16"), Fraccion("0.16")).tasa, Fraccion("0.16"));
    struct Caso {
        int boton;
        const char* tasa;
        bool cancelada;
    };
    for (const Caso& c : {Caso{vbYes, "0.16", false}, Caso{vbNo, "0.19", false}, Caso{vbCancel, "0.19", true}}) {
        answers().answerMessage(c.boton).title("Cambios en tarifa de IVA").text(
            "Este producto se vendió con IVA del 16% y se estádevolviendo con IVA del 19%\r\n¿Desea corregirlo?");
        const ResultadoTasa r = TasaDevolucion(Fraccion("0.19"), Fraccion("0.16"));
        EXPECT_EQ(r.estado, "EL IVA DE ESTE PRODUCTO HA CAMBIADO");
        EXPECT_EQ(r.cancelada, c.cancelada) << c.boton;
        // After a cancel the rate is not compared, so the value in that table row is not a promise
        // about the result.
        if (!r.cancelada) {
            EXPECT_EQ(r.tasa, Fraccion(c.tasa)) << c.boton;
        }
    }
    EXPECT_ALL_ANSWERED();
}

// A balance of 5 is allowed for exactly 5 units with either setting; 6 units bring up one of two
// questions, depending on whether negative stock is permitted.
TEST(ReglasEntradas, ContainerSaleAboveTheBalance) {
    EXPECT_TRUE(LimiteContenedor(Monto("5"), Monto("5"), false).seguir);
    EXPECT_TRUE(LimiteContenedor(Monto("5"), Monto("5"), true).seguir);
    struct Caso {
        bool negativo;
        int boton;
        bool seguir;
        const char* cantidad;  // nullptr: the field keeps what was typed
    };
    // Without negative stock, Yes sells the 5 available and No stops with the typed 6 left in
    // place. With it, Yes sells the typed 6 and No stops but puts 5 in the field.
    const Caso casos[] = {{false, vbYes, true, "5"}, {false, vbNo, false, nullptr}, {true, vbYes, true, nullptr}, {true, vbNo, false, "5"}};
    for (const Caso& c : casos) {
        answers().answerMessage(c.boton).title("Límite máximo excedido").text(
            c.negativo ? "La existencia de este producto es << 5 >> Unidades\r\nDesea vender con existencia negativa"
                       : "No puede vender mas de << 5 >> Unidades\r\nDesea vender la cantidad máxima permitida");
        const ResultadoLimite r = LimiteContenedor(Monto("6"), Monto("5"), c.negativo);
        EXPECT_EQ(r.seguir, c.seguir) << c.negativo << c.boton;
        // Checked apart from the value, so a result that sets a quantity where none is expected
        // fails as well.
        EXPECT_EQ(bool(r.cantidad), c.cantidad != nullptr) << c.negativo << c.boton;
        if (r.cantidad && c.cantidad) {
            EXPECT_EQ(*r.cantidad, Monto(c.cantidad));
        }
    }
    EXPECT_ALL_ANSWERED();
}

// A missing first rate takes the second without a question, and equal rates leave estado empty.
// For differing rates Yes gives the second argument, 0.19, and No keeps the first, 0.05.
TEST(ReglasEntradas, ContainerSaleVatRate) {
    EXPECT_EQ(TasaContenedor(std::nullopt, Fraccion("0.19")).tasa, Fraccion("0.19"));
    EXPECT_TRUE(TasaContenedor(Fraccion("0.19"), Fraccion("0.19")).estado.isEmpty());
    struct Caso {
        int boton;
        const char* tasa;
        bool cancelada;
    };
    for (const Caso& c : {Caso{vbYes, "0.19", false}, Caso{vbNo, "0.05", false}, Caso{vbCancel, "0.05", true}}) {
        answers().answerMessage(c.boton).title("Cambios en tarifa de IVA").text(
            "Parece que la tarifa de IVA de este producto ha cambiado de 19% a 5%\r\n¿Desea actualizarla?");
        const ResultadoTasa r = TasaContenedor(Fraccion("0.05"), Fraccion("0.19"));
        EXPECT_EQ(r.estado, "EL IVA DE ESTE PRODUCTO HA CAMBIADO");
        EXPECT_EQ(r.cancelada, c.cancelada) << c.boton;
        if (!r.cancelada) {
            EXPECT_EQ(r.tasa, Fraccion(c.tasa)) << c.boton;
        }
    }
    EXPECT_ALL_ANSWERED();
}

// The rate is written with a decimal point, and a rate of 1 is written out too. The marker is
// matched by case, so {tasacambio} stays, and {Cant} is left untouched in every case.
TEST(ReglasEntradas, ExchangeRateAndZeroReading) {
    EXPECT_EQ(ConTasaCambio("={Cant}*{TasaCambio}", Fraccion("3900.5")), "={Cant}*3900.5");
    EXPECT_EQ(ConTasaCambio("={Cant}*{TasaCambio}", Decimal::fromInt(1)), "={Cant}*1");
    EXPECT_EQ(ConTasaCambio("={Cant}*{tasacambio}", Fraccion("3900")), "={Cant}*{tasacambio}");
    struct Caso {
        Variant v;
        bool cero;
    };
    // The regional reading: a typed fraction is kept, so "0,50" is no zero.
    const Caso casos[] = {{Variant(QString()), true},       {Variant(QStringLiteral("0")), true},
                          {Variant(QStringLiteral("0,50")), false}, {Variant(QStringLiteral("12")), false},
                          {Variant(QStringLiteral("abc")), true},   {Variant(), true},
                          {Variant(0.0), true},                     {Variant(3500), false}};
    for (const Caso& c : casos) EXPECT_EQ(LeeComoCero(c.v), c.cero) << c.v.toText().toStdString();
}

// Each rule names document types with a fixed column, then a list of columns tried in order for
// the other types. A listed type has no fallback: DC with only Costo present gives an empty name,
// although Costo is in the list.
TEST(ReglasEntradas, PriceColumnOfAPickedRow) {
    const ColumnasPrecio compra{{"DC", "DE"}, "PrecioVenta", {"Costo", "CostoVal"}, false};
    // For SR with ValorUnit and CostoVal present, Costo is missing, so CostoVal is taken and aviso
    // is set. With ValorUnit alone the last entry is reached and aviso stays false.
    const ColumnasPrecio pedido{{"DC", "DE"}, "ValorUnit", {"Costo", "CostoVal", "ValorUnit"}, true};
    struct Caso {
        const ColumnasPrecio* c;
        const char* tipo;
        QStringList columnas;
        const char* elegida;
        bool aviso;
    };
    const Caso casos[] = {
        {&compra, "DE", {"PrecioVenta", "Costo"}, "PrecioVenta", false},
        {&compra, "FC", {"PrecioVenta", "Costo"}, "Costo", false},
        {&compra, "FC", {"PrecioVenta", "CostoVal"}, "CostoVal", false},
        {&compra, "FC", {"PrecioVenta"}, "", false},
        {&pedido, "SR", {"ValorUnit", "CostoVal"}, "CostoVal", true},
        {&pedido, "SR", {"ValorUnit"}, "ValorUnit", false},
        {&pedido, "DC", {"Costo"}, "", false},
    };
    for (const Caso& c : casos) {
        // The function passed in answers whether a column exists, so the choice can be tested
        // without a recordset; the comparison ignores case.
        const PrecioElegido e = ColumnaPrecio(*c.c, c.tipo, [&](const QString& n) { return c.columnas.contains(n, Qt::CaseInsensitive); });
        EXPECT_EQ(e.columna, QString::fromLatin1(c.elegida)) << c.tipo << c.columnas.join(',').toStdString();
        EXPECT_EQ(e.aviso, c.aviso) << c.tipo;
    }
}

// The code's marker comes before the workstation's, so the values have to be bound in that order.
TEST(ReglasEntradas, StatisticsStatements) {
    // Counts: lower case outside the literals, the code whole and escaped where it is written in;
    // kept prepared, the code and the workstation are its two markers.
    EXPECT_TRUE(SentenciaConteos().contains("and ie.codproducto = ? and de.puesto = ? \r\norder by ie.orden"));
    // The quote inside the code checks the escaping, AbC'1 becoming 'AbC''1', and its mixed case
    // shows that the lowering of the statement skips literals. The workstation is written as a
    // bare number.
    const QString conteos = SentenciaConteos("AbC'1", 3);
    EXPECT_TRUE(conteos.startsWith("select concat(tipodocumento, '-', numerodoc) as doc , cant \r\n")) << conteos.toStdString();
    EXPECT_TRUE(conteos.contains("where de.estado = 'PROCESO' and de.tipodocumento = 'CF' and ie.codproducto = 'AbC''1' and de.puesto = 3 \r\norder by ie.orden"))
        << conteos.toStdString();
    // Purchases: the code is the statement's one value.
    EXPECT_TRUE(SentenciaUltimasCompras().endsWith("WHERE (CodProducto = ?) AND (`d`.`TipoDocumento` IN ('CO','FC')) \r\nORDER BY d.Fecha DESC LIMIT 6"));
}
