// The checks of a sales line in the three item dialogs, without windows: quantity, stock,
// price floor, cost floor with and without "03_005", clearance, VAT and the 0.1 tolerance.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "GeneralPRGPermisos.h"
#include "ScriptedAnswers.h"
#include "VbFormat.h"
#include "items/ReglasItems.h"

using namespace telvar;
using namespace telvar::documents::items;

namespace {

// Runs sample item lines through the rule sets and compares the outcome with what a table of cases
// expects. A case starts from one common product and discount limit, changes the few fields it is
// about, and hands the rules, the line and its scripted message answers to the fixture's Probar.
// Probar queues the answers, calls Validar and checks acceptance, the price handed back and how
// often a permission was requested. The permission callback and Probar share two fixture fields,
// so these must be reset before a rule runs. VAT rates, credit amounts and line values are checked
// by direct calls.
Currency M(const char* t) { return *Currency::parse(QString::fromLatin1(t)); }
// Takes well-formed literals only, since the parse result is dereferenced with no check.
Decimal D(const char* t) { return *Decimal::parse(QString::fromLatin1(t)); }
// Expected messages are built with the "Currency" format itself, so the cases do not fix a
// currency symbol, separators or a number of decimals.
QString Cur(const char* t) { return VbFormat::format(Variant(M(t)), QStringLiteral("Currency")); }

// One scripted message: a part of its text and the button pressed.
struct Respuesta {
    // Matched with textContains, so a case quotes just the part that tells one message from
    // another.
    QString texto;
    // Vale vbOK unless given, which lets a case for a message with no choice name its text alone;
    // a Yes or No question has to state its button.
    int boton = vbOK;
};

// The rules reach the permission check through a global callback, so the fixture installs its own
// and keeps the answer and the log where both the callback and Probar can reach them.
class ReglasItemsTest : public ::testing::Test {
protected:
    // Puts the fixture in place of the permission dialog. The lambda holds this, which is why
    // TearDown has to take it out again.
    void SetUp() override {
        // Besides logging the code and answering with permitir, the callback checks the text, the
        // level 5 and the origin on every request, so a rule that asks with other arguments fails
        // here even when its outcome is right.
        GeneralPRG::InstalarAutorizar([this](const QString& codigo, const QString& texto, int nivel, const QString&, QString&,
                                             QString&, const QString& origen, QString&, TsrParametros*, ado::RecordsetPtr*) {
            EXPECT_EQ(texto, QStringLiteral("Items Salidas"));
            EXPECT_EQ(nivel, 5);
            EXPECT_EQ(origen, QStringLiteral("BD"));
            pedidos << codigo;
            return permitir;
        });
    }
    // An empty function replaces the lambda before the fixture is destroyed; left installed, a
    // later request would run on a dead object.
    void TearDown() override { GeneralPRG::InstalarAutorizar({}); }
    // Queues the messages in the order of the vector. It has to run before the rule does, because
    // the answers must be waiting when a message comes up.
    void Guion(const std::vector<Respuesta>& respuestas) {
        for (const auto& r : respuestas) test::answers().answerMessage(r.boton).textContains(r.texto);
    }
    // Runs one case of a rule set and checks the outcome.
    template <class Reglas, class Linea>
    ResultadoRegla Probar(const char* nombre, Reglas& reglas, const Linea& linea, const std::vector<Respuesta>& guion,
                        bool permitirCaso, bool aceptada, const char* precioCaja, int permisos) {
        // Names the case in the failures reported from here on. The trace ends when Probar
        // returns, so checks made afterwards on the result stream the case name themselves.
        SCOPED_TRACE(nombre);
        // One fixture serves a whole table, so requests logged by the case before would otherwise
        // count towards this one.
        pedidos.clear();
        permitir = permitirCaso;
        Guion(guion);
        const auto res = reglas.Validar(linea);
        EXPECT_EQ(res.aceptada, aceptada);
        // Checks both directions: a null precioCaja demands that the rule leaves the price box
        // alone, and a text demands that a price is handed back.
        EXPECT_EQ(res.precioCaja.has_value(), precioCaja != nullptr);
        // EXPECT does not stop the test, so the value is read only where both sides have one; a
        // mismatch has already been reported above.
        if (precioCaja && res.precioCaja) {
            EXPECT_EQ(res.precioCaja->toString(), QString::fromLatin1(precioCaja));
        }
        // The number of requests is compared, not their codes. It separates a refusal that came
        // after asking from one that never asked: for an invoice, 9200 under a cost of 9500 asks
        // once, while 7500 under a list price of 8000 does not ask.
        EXPECT_EQ(pedidos.size(), permisos);
        EXPECT_ALL_ANSWERED();
        return res;
    }
    // What the permission callback answers; Probar sets it for the case in hand.
    bool permitir = false;
    QStringList pedidos;
};

// The figures the tables count on. A local stock of 4 and a global one of 20 make 4 enough, 10
// short locally and 30 short everywhere. With a rate of 0.1 the discounted floor is 9000, below
// the cost of 9500, which leaves a band between the two where the permission matters. Changing a
// number here shifts the expected results of several tests.
Producto Base() {
    Producto p;
    p.precioLista = M("10000");
    p.precioCosto = M("9500");
    p.exisGlobal = M("20");
    p.exisLocal = M("4");
    return p;
}

// The limit for imported goods stays at 0.5, far from the rates passed in, so taking the wrong one
// shows: 10000 gives a floor of 5000 instead of 9000.
Descuentos Tasa(const char* r) {
    Descuentos d;
    d.maxDN = D(r);
    d.maxDI = D("0.5");
    return d;
}

}  // namespace

// Invoice lines hold quantity, price and the quantity the line had before the edit. That last one
// is added to the stock: with none left, a line of 5 may stay at 5. Quantity is settled first,
// then stock, then price, and a refusal sets foco to the quantity or the price accordingly.
TEST_F(ReglasItemsTest, SalesInvoiceCases) {
    struct Caso {
        const char* nombre;
        // Runs after the common product and rates are set, so it can overwrite any of them and
        // needs to mention only what differs.
        std::function<void(ReglasFV&)> ajustar;
        ReglasFV::Linea linea;
        std::vector<Respuesta> guion;
        bool permitir;
        bool aceptada;
        const char* precioCaja;  // nullptr: not touched
        Foco foco;
        int permisos;
    };
    // Price cases by number: 9500 equals the cost and passes unasked. 9200 lies between the floor
    // of 9000 and the cost, so it asks once; refused, the floor becomes 9500. 8999 stays refused
    // even with the permission, since that lifts the cost floor but not the discounted one. The
    // price handed back is the list price, 10000, unless lanzarPrecioMinimo is set, which gives
    // the floor.
    const Caso casos[] = {
        {"quantity 0, Yes: no stock check", [](ReglasFV& r) { r.producto.exisGlobal = M("0"); },
         {M("0"), M("9600"), M("0")}, {{"¿Desea continuar?", vbYes}}, false, true, nullptr, Foco::Ninguno, 0},
        {"quantity -1, No", [](ReglasFV&) {}, {M("-1"), M("9600"), M("0")}, {{"<<  0  >>", vbNo}}, false, false, nullptr,
         Foco::Cantidad, 0},
        {"local stock enough", [](ReglasFV&) {}, {M("4"), M("9600"), M("0")}, {}, false, true, nullptr, Foco::Ninguno, 0},
        {"edited line counts its own quantity", [](ReglasFV& r) { r.producto.exisLocal = r.producto.exisGlobal = M("0"); },
         {M("5"), M("9600"), M("5")}, {}, false, true, nullptr, Foco::Ninguno, 0},
        {"local short, global enough, the warehouse admits negative stock", [](ReglasFV& r) { r.permiteExisNeg = true; },
         {M("10"), M("9600"), M("0")}, {{"La existencia Local es : "}}, false, true, nullptr, Foco::Ninguno, 0},
        {"local short, global enough, the warehouse admits no negative stock: refused", [](ReglasFV&) {},
         {M("10"), M("9600"), M("0")}, {{"Este puesto no admite salidas sin existencia"}}, false, false, nullptr, Foco::Cantidad,
         0},
        {"local short, global enough, self-service", [](ReglasFV& r) { r.autoServicio = true; }, {M("10"), M("9600"), M("0")},
         {{"La existencia Local es : "}}, false, true, nullptr, Foco::Ninguno, 0},
        {"global short, AutoServicio", [](ReglasFV& r) { r.autoServicio = true; }, {M("30"), M("9600"), M("0")}, {}, false,
         true, nullptr, Foco::Ninguno, 0},
        {"global short, category without stock", [](ReglasFV& r) { r.producto.manejaExistencia = false; },
         {M("30"), M("9600"), M("0")}, {}, false, true, nullptr, Foco::Ninguno, 0},
        {"global short, negative allowed, Yes", [](ReglasFV& r) { r.permiteExisNeg = true; }, {M("30"), M("9600"), M("0")},
         {{"cotizarlo de todas maneras", vbYes}}, false, true, nullptr, Foco::Ninguno, 0},
        {"global short, negative allowed, No", [](ReglasFV& r) { r.permiteExisNeg = true; }, {M("30"), M("9600"), M("0")},
         {{"cotizarlo de todas maneras", vbNo}}, false, false, nullptr, Foco::Cantidad, 0},
        {"global short, refused", [](ReglasFV&) {}, {M("30"), M("9600"), M("0")},
         {{"No hay existencia suficiente para este articulo"}}, false, false, nullptr, Foco::Cantidad, 0},
        {"global short in a new year whose opening month waits: the refusal says to close it",
         [](ReglasFV& r) { r.producto.aperturaPendiente = QStringLiteral("2700"); }, {M("30"), M("9600"), M("0")},
         {{"No hay existencia suficiente para este articulo\r\n\r\nLas existencias iniciales del año están en el mes de "
           "apertura << 2700 >>, que aún no se ha cerrado, y no cuentan hasta entonces. Ciérrelo con Sistema > Cambiar Mes > "
           "\"Ir a Mes Inicial\" y Contabilidad > \"Cierre de Mes\""}},
         false, false, nullptr, Foco::Cantidad, 0},
        {"below cost without 03_005: the floor rises to the cost", [](ReglasFV& r) { r.lanzarPrecioMinimo = true; },
         {M("1"), M("9200"), M("0")}, {{"El precio mínimo es: " + Cur("9500")}}, false, false, "9500", Foco::Precio, 1},
        {"below cost with 03_005", [](ReglasFV&) {}, {M("1"), M("9200"), M("0")}, {}, true, true, nullptr, Foco::Ninguno, 1},
        {"with 03_005 still held to the discounted floor", [](ReglasFV&) {}, {M("1"), M("8999"), M("0")},
         {{"El precio mínimo es: " + Cur("9000")}}, true, false, "10000", Foco::Precio, 1},
        {"list below cost: the list price is the floor, no permission",
         [](ReglasFV& r) { r.producto.precioLista = M("8000"); r.lanzarPrecioMinimo = true; }, {M("1"), M("7500"), M("0")},
         {{"El precio mínimo es: " + Cur("8000")}}, false, false, "8000", Foco::Precio, 0},
        {"list below cost, the list price passes", [](ReglasFV& r) { r.producto.precioLista = M("8000"); },
         {M("1"), M("8000"), M("0")}, {}, false, true, nullptr, Foco::Ninguno, 0},
        {"at or above cost: no permission asked", [](ReglasFV&) {}, {M("1"), M("9500"), M("0")}, {}, false, true, nullptr,
         Foco::Ninguno, 0},
        {"customer type's rate for imported goods too",
         [](ReglasFV& r) {
             r.producto.origen = "imp";
             // With no cost, the cost floor is out of play. The base cost is also 9500 and would
             // blur which rule set the floor.
             r.producto.precioCosto = M("0");
             r.descuentos.tieneDescuentoTC = true;
             // 10000 less 5 % is 9500, so 9499 is refused. A floor from the imported limit of 0.5
             // would be 5000 and would let it pass.
             r.descuentos.descuentoTC = D("0.05");
         },
         {M("1"), M("9499"), M("0")}, {{"El precio mínimo es: " + Cur("9500")}}, false, false, "10000", Foco::Precio, 0},
    };
    for (const auto& c : casos) {
        // A new rule object for every case, so flags such as autoServicio or permiteExisNeg do not
        // carry over to the next one.
        ReglasFV r;
        r.producto = Base();
        r.descuentos = Tasa("0.1");
        c.ajustar(r);
        const auto res = Probar(c.nombre, r, c.linea, c.guion, c.permitir, c.aceptada, c.precioCaja, c.permisos);
        EXPECT_EQ(res.foco, c.foco) << c.nombre;
    }
}

// Quotation lines add a discount between the price and the earlier quantity. An accepted line also
// reports its shortage against local stock: 10 with 4 in stock is 6 short, and 30 is 26 short.
// Stock below zero counts as none, so 10 against -2 is 10 short and not 12. Editing 5 to 8 with 3
// in stock is short of nothing, as 3 + 5 covers it. Refused lines report 0.
TEST_F(ReglasItemsTest, QuotationCases) {
    struct Caso {
        const char* nombre;
        std::function<void(ReglasCT&)> ajustar;
        ReglasCT::Linea linea;
        std::vector<Respuesta> guion;
        bool permitir;
        bool aceptada;
        const char* faltante;
        const char* precioCaja;
        int permisos;
    };
    // The price is compared after its discount: 10000 less 10 % is 9000, exactly the floor, and
    // passes. A net price of 9400 reaches that floor but not the cost, so it asks for the
    // permission once and, without it, is refused with a message of its own. With a list price of
    // 0 the cost becomes the floor, while the price handed back is still the list price, 0.
    const Caso casos[] = {
        {"quantity 0, Yes: no shortage", [](ReglasCT&) {}, {M("0"), M("10000"), D("0"), M("0")},
         {{"¿Desea continuar?", vbYes}}, false, true, "0", nullptr, 0},
        {"quantity 0, No", [](ReglasCT&) {}, {M("0"), M("10000"), D("0"), M("0")}, {{"¿Desea continuar?", vbNo}}, false,
         false, "0", nullptr, 0},
        {"local short: shortage 6", [](ReglasCT&) {}, {M("10"), M("10000"), D("0"), M("0")},
         {{"La existencia Local es : "}}, false, true, "6", nullptr, 0},
        {"negative local stock: the whole quantity is short", [](ReglasCT& r) { r.producto.exisLocal = M("-2"); },
         {M("10"), M("10000"), D("0"), M("0")}, {{"La existencia Local es : "}}, false, true, "10", nullptr, 0},
        {"edit 5 to 8 with 3 local", [](ReglasCT& r) { r.producto.exisLocal = M("3"); }, {M("8"), M("10000"), D("0"), M("5")},
         {}, false, true, "0", nullptr, 0},
        {"AutoServicio counts the shortage silently", [](ReglasCT& r) { r.autoServicio = true; },
         {M("30"), M("10000"), D("0"), M("0")}, {}, false, true, "26", nullptr, 0},
        {"negative allowed, Yes", [](ReglasCT& r) { r.permiteExisNeg = true; }, {M("30"), M("10000"), D("0"), M("0")},
         {{"cotizarlo de todas maneras", vbYes}}, false, true, "26", nullptr, 0},
        {"global short, refused", [](ReglasCT&) {}, {M("30"), M("10000"), D("0"), M("0")},
         {{"No hay existencia suficiente para este articulo"}}, false, false, "0", nullptr, 0},
        {"floor 850, 849 refused, the floor back", [](ReglasCT& r) {
             // 1000 less 15 % puts the floor at 850, and a cost of 0 keeps the cost floor out of
             // the way.
             r.producto.precioLista = M("1000"); r.producto.precioCosto = M("0"); r.descuentos = Tasa("0.15");
             // Makes the refusal hand back the floor, 850. The next case has the same figures
             // without this flag and gets the list price, 1000.
             r.lanzarPrecioMinimo = true; },
         {M("1"), M("849"), D("0"), M("0")}, {{"El precio mínimo es: " + Cur("850") + " Se está intentando vender en: " + Cur("849")}},
         false, false, "0", "850", 0},
        {"floor refusal gives the list price back", [](ReglasCT& r) {
             r.producto.precioLista = M("1000"); r.producto.precioCosto = M("0"); r.descuentos = Tasa("0.15"); },
         {M("1"), M("849"), D("0"), M("0")}, {{"El precio mínimo es: "}}, false, false, "0", "1000", 0},
        {"whole parts: 850.9 with a floor of 850.5 passes", [](ReglasCT& r) {
             r.producto.precioLista = M("1000.6"); r.producto.precioCosto = M("0"); r.descuentos = Tasa("0.15"); },
         {M("1"), M("850.9"), D("0"), M("0")}, {}, false, true, "0", nullptr, 0},
        {"clearance: 499 of 500 refused", [](ReglasCT& r) {
             // Clearance goods allow no discount on the list price. The base rate of 0.1 would put
             // the floor at 450 and let 499 through.
             r.producto.remate = true; r.producto.precioLista = M("500"); r.producto.precioCosto = M("0"); },
         {M("1"), M("499"), D("0"), M("0")}, {{"Este producto está en << REMATE >> "}}, false, false, "0", "500", 0},
        {"clearance below cost sells at the list price, no permission", [](ReglasCT& r) {
             // The cost is above the clearance price on purpose: holding the line to the cost
             // would refuse 500 or ask for a permission, and neither may happen.
             r.producto.remate = true; r.producto.precioLista = M("500"); r.producto.precioCosto = M("700"); },
         {M("1"), M("500"), D("0"), M("0")}, {}, false, true, "0", nullptr, 0},
        {"no list price: the cost is the floor", [](ReglasCT& r) { r.producto.precioLista = M("0"); },
         {M("1"), M("9499"), D("0"), M("0")}, {{"El precio mínimo es: " + Cur("9500")}}, false, false, "0", "0", 0},
        {"between floor and cost without 03_005", [](ReglasCT& r) { r.lanzarPrecioMinimo = true; },
         {M("1"), M("9400"), D("0"), M("0")}, {{"Usted no está autorizado para conceder este descuento"}}, false, false, "0",
         "9500", 1},
        {"between floor and cost with 03_005", [](ReglasCT&) {}, {M("1"), M("9400"), D("0"), M("0")}, {}, true, true, "0",
         nullptr, 1},
        {"the discount counts: 10000 less 10 % is the floor", [](ReglasCT& r) { r.producto.precioCosto = M("0"); },
         {M("1"), M("10000"), D("0.1"), M("0")}, {}, false, true, "0", nullptr, 0},
    };
    for (const auto& c : casos) {
        ReglasCT r;
        r.producto = Base();
        r.descuentos = Tasa("0.1");
        c.ajustar(r);
        const auto res = Probar(c.nombre, r, c.linea, c.guion, c.permitir, c.aceptada, c.precioCaja, c.permisos);
        // The shortage is compared for refused lines too, where it has to be 0.
        EXPECT_EQ(res.faltante.toString(), QString::fromLatin1(c.faltante)) << c.nombre;
    }
    // The net price is cut to its whole part, not rounded: 1000.60 gives 1000, where rounding
    // would give 1001.
    EXPECT_EQ(ReglasCT::PrecioNeto(M("1000.60"), D("0")).toString(), "1000");
}

// These rules allow 0.1 around a floor, and the cases sit on both sides of that edge. With a floor
// of 850, 849.9 passes and 849.8999 does not. Towards the cost the tolerance works the other way:
// with a cost of 500 a price of 500.1 still asks for the permission, and 500.1001 is the first
// tested price that does not.
TEST_F(ReglasItemsTest, ConfigurableDialogCases) {
    struct Caso {
        const char* nombre;
        std::function<void(ReglasDS&)> ajustar;
        ReglasDS::Linea linea;
        std::vector<Respuesta> guion;
        bool permitir;
        bool aceptada;
        const char* precioCaja;
        int permisos;
    };
    // Sets a discounted floor of 850 with no cost floor. The cases that need one more change call
    // it first and then overwrite fields, since calling it afterwards would undo their prices.
    auto mil = [](ReglasDS& r) {
        r.producto.precioLista = M("1000");
        r.producto.precioCosto = M("0");
        r.descuentos = Tasa("0.15");
    };
    const Caso casos[] = {
        {"quantity 0 with PermitirCN warns and goes on", [](ReglasDS& r) { r.permitirCN = true; },
         {M("0"), M("10000"), D("0"), M("0")}, {{"<<  0  >>"}}, false, true, nullptr, 0},
        {"quantity 0 without PermitirCN, Yes", [](ReglasDS&) {}, {M("0"), M("10000"), D("0"), M("0")},
         {{"¿Desea continuar?", vbYes}}, false, true, nullptr, 0},
        {"edit 5 to 7 against stock + 5", [](ReglasDS& r) { r.producto.exisLocal = r.producto.exisGlobal = M("2"); },
         {M("7"), M("10000"), D("0"), M("5")}, {}, false, true, nullptr, 0},
        {"without stock control nothing is checked", [](ReglasDS& r) { r.controlExis = false; },
         {M("300"), M("10000"), D("0"), M("0")}, {}, false, true, nullptr, 0},
        {"global short, sale without stock, No", [](ReglasDS& r) { r.exisNegativa = true; },
         {M("30"), M("10000"), D("0"), M("0")}, {{"cotizarlo de todas maneras", vbNo}}, false, false, nullptr, 0},
        {"global short, AutoServicio", [](ReglasDS& r) { r.autoServicio = true; }, {M("30"), M("10000"), D("0"), M("0")}, {},
         false, true, nullptr, 0},
        {"floor 850: 849.9 passes", mil, {M("1"), M("849.9"), D("0"), M("0")}, {}, false, true, nullptr, 0},
        {"floor 850: 849.8999 does not", [&](ReglasDS& r) { mil(r); r.lanzarPrecioMinimo = true; },
         {M("1"), M("849.8999"), D("0"), M("0")},
         {{"El precio mínimo es: " + Cur("850") + " y se está intentando vender en: " + Cur("849.8999")}}, false, false, "850",
         0},
        {"clearance of 1000: 999.9 passes", [&](ReglasDS& r) { mil(r); r.producto.remate = true; },
         {M("1"), M("999.9"), D("0"), M("0")}, {}, false, true, nullptr, 0},
        {"clearance of 1000: 999.8 refused, never the cost", [&](ReglasDS& r) {
             // A cost of 5000 far above the clearance price proves that both the refusal and the
             // price handed back stay with the list price, 1000.
             mil(r); r.producto.remate = true; r.producto.precioCosto = M("5000"); },
         {M("1"), M("999.8"), D("0"), M("0")}, {{"Este producto está en << REMATE >> "}}, false, false, "1000", 0},
        {"below the cost in local currency the message names the cost", [](ReglasDS& r) { r.producto.precioCosto = M("9500"); },
         {M("1"), M("8000"), D("0"), M("0")}, {{"El precio mínimo es: " + Cur("9500")}}, false, false, "10000", 0},
        {"cost 500: 500.1 needs 03_005", [](ReglasDS& r) { r.producto.precioLista = M("550"); r.producto.precioCosto = M("500"); },
         {M("1"), M("500.1"), D("0"), M("0")}, {{"Usted no está autorizado"}}, false, false, "550", 1},
        {"cost 500: 500.1001 does not", [](ReglasDS& r) { r.producto.precioLista = M("550"); r.producto.precioCosto = M("500"); },
         {M("1"), M("500.1001"), D("0"), M("0")}, {}, false, true, nullptr, 0},
        {"cost 500: 500.1 with 03_005", [](ReglasDS& r) { r.producto.precioLista = M("550"); r.producto.precioCosto = M("500"); },
         {M("1"), M("500.1"), D("0"), M("0")}, {}, true, true, nullptr, 1},
        {"foreign currency: no cost floor", [](ReglasDS& r) {
             // 550 less 10 % is 495, so 496 clears the discounted floor. It is below the cost of
             // 500, which would matter in local currency but is not compared here.
             r.producto.precioLista = M("550"); r.producto.precioCosto = M("500"); r.monedaLocal = false; },
         {M("1"), M("496"), D("0"), M("0")}, {}, false, true, nullptr, 0},
        {"the discount brings the net value to four places", mil, {M("1"), M("1000"), D("0.15"), M("0")}, {}, false, true,
         nullptr, 0},
    };
    for (const auto& c : casos) {
        ReglasDS r;
        r.producto = Base();
        r.descuentos = Tasa("0.1");
        c.ajustar(r);
        Probar(c.nombre, r, c.linea, c.guion, c.permitir, c.aceptada, c.precioCaja, c.permisos);
    }
    // Units are boxes times units per box, 3 x 12.
    EXPECT_EQ(ReglasDS::CantidadPorCaja(D("3"), D("12")).toString(), "36");
}

TEST_F(ReglasItemsTest, VatOfAnEditedLineAndTheCreditAmount) {
    // The rates are compared as numbers: 0.16 and 0.160 differ in their text alone and must not
    // raise the question.
    EXPECT_EQ(ReglasCT::TasaIVA(D("0.16"), D("0.160"), true).tasa.toString(), "0.16");  // equal: no question

    // With true as the last argument the question names both rates as percentages; with false,
    // further down, a shorter text is expected.
    test::answers().answerMessage(vbNo).text(QStringLiteral("Parece que la tarifa de IVA de este producto ha cambiado de 16% a 19%") +
                                             "\r\n¿Desea actualizarla?").title("Cambios en tarifa de IVA");
    // Answering No is not a cancellation: the line keeps its old rate of 0.16 and estado carries a
    // notice of the change.
    auto r = ReglasCT::TasaIVA(D("0.16"), D("0.19"), true);
    EXPECT_FALSE(r.cancelada);
    EXPECT_EQ(r.tasa.toString(), "0.16");
    EXPECT_EQ(r.estado, "EL IVA DE ESTE PRODUCTO HA CAMBIADO");

    test::answers().answerMessage(vbCancel).title("Cambios en tarifa de IVA");
    // Cancel is kept apart from No through cancelada, so a caller can drop the edit instead of
    // going on with the old rate.
    EXPECT_TRUE(ReglasDS::TasaIVA(D("0.16"), D("0.19"), true).cancelada);

    test::answers().answerMessage(vbYes).text("La tarifa de IVA de este producto ha cambiado ¿desea actualizarlo?");
    EXPECT_EQ(ReglasDS::TasaIVA(D("0.16"), D("0.19"), false).tasa.toString(), "0.19");

    test::answers().answerMessage(vbNo).text("La tarifa de IVA de este producto ha cambiado ¿desea actualizarlo?");
    // The invoice form takes no third argument and asks the short question.
    EXPECT_EQ(ReglasFV::TasaIVA(D("0.16"), D("0.19")).tasa.toString(), "0.16");

    // With true the whole amount counts, 500. With false the second amount is taken off the first,
    // 800 - 500 = 300, and where that would fall below zero, as in 400 - 500, there is no amount
    // at all rather than a negative one.
    EXPECT_EQ(MontoCredito(true, M("500"), M("0"))->toString(), "500");
    EXPECT_EQ(MontoCredito(false, M("800"), M("500"))->toString(), "300");
    EXPECT_FALSE(MontoCredito(false, M("400"), M("500")).has_value());
    // 3 x 1000 less 10 % is 2700.
    EXPECT_EQ(ValorLinea(M("3"), M("1000"), D("0.1")).toString(), "2700");
    EXPECT_ALL_ANSWERED();
}

// This rule set holds a line to the cost without offering the permission. The direct discount
// counts before the comparison: 10000 less 6 % is 9400, under 9500, and is refused. A cost of
// 12000 above the list price does not raise the floor past 10000, so 9999 is refused with 10000 as
// the minimum.
TEST_F(ReglasItemsTest, QuotationWithFieldsFloorCases) {
    struct Caso {
        const char* nombre;
        std::function<void(ReglasCC&)> ajustar;
        ReglasCC::Linea linea;
        std::vector<Respuesta> guion;
        bool aceptada;
        const char* precioCaja;
        Foco foco;
    };
    // List 10000, cost 9500, national limit 10 %: the floor 9000 is held to the cost, 9500.
    const Caso casos[] = {
        {"the cost floor, list price back", [](ReglasCC&) {}, {M("1"), M("9499"), D("0"), M("0")},
         {{"El precio mínimo es: " + Cur("9500")}}, false, "10000", Foco::Precio},
        {"the cost floor itself passes", [](ReglasCC&) {}, {M("1"), M("9500"), D("0"), M("0")}, {}, true, nullptr, Foco::Ninguno},
        {"the direct discount counts, minimum price back", [](ReglasCC& r) { r.lanzarPrecioMinimo = true; },
         {M("1"), M("10000"), D("0.06"), M("0")}, {{"El precio mínimo es: " + Cur("9500")}}, false, "9500", Foco::Precio},
        {"without cost the rate's floor", [](ReglasCC& r) { r.producto.precioCosto = M("0"); },
         {M("1"), M("9000"), D("0"), M("0")}, {}, true, nullptr, Foco::Ninguno},
        {"a cost above the list price: the list price is the floor", [](ReglasCC& r) { r.producto.precioCosto = M("12000"); },
         {M("1"), M("9999"), D("0"), M("0")}, {{"El precio mínimo es: " + Cur("10000")}}, false, "10000", Foco::Precio},
        {"imported goods take the imported limit", [](ReglasCC& r) { r.producto.origen = "IMP"; r.producto.precioCosto = M("0"); },
         {M("1"), M("5000"), D("0"), M("0")}, {}, true, nullptr, Foco::Ninguno},
        {"stock short and refused: quantity", [](ReglasCC&) {}, {M("30"), M("10000"), D("0"), M("0")},
         {{"No hay existencia suficiente para este articulo"}}, false, nullptr, Foco::Cantidad},
    };
    for (const auto& c : casos) {
        ReglasCC r;
        r.producto = Base();
        r.descuentos = Tasa("0.1");
        c.ajustar(r);
        // The fixed false and 0 state that no case here may ask for a permission; one request
        // would already fail the count.
        const auto res = Probar(c.nombre, r, c.linea, c.guion, false, c.aceptada, c.precioCaja, 0);
        EXPECT_EQ(res.foco, c.foco) << c.nombre;
    }
}

// Transfers look at local stock alone and have no cost or discount floor, just a value that may
// not be negative. The earlier quantity is given back to the stock, so a line of 5 with 5 in stock
// may grow to 10. Quantity 0 is refused outright, without the Yes or No question of the sales
// dialogs.
TEST_F(ReglasItemsTest, TransferCases) {
    struct Caso {
        const char* nombre;
        bool exisNeg;
        ReglasTS::Linea linea;
        std::vector<Respuesta> guion;
        bool aceptada;
        Foco foco;
    };
    // Local stock 5.
    const Caso casos[] = {
        {"quantity 0", true, {M("0"), M("100"), M("0")}, {{"La cantidad debe ser mayor que <<  0  >>"}}, false, Foco::Cantidad},
        {"the whole local stock", false, {M("5"), M("100"), M("0")}, {}, true, Foco::Ninguno},
        {"past it, negative stock allowed, Yes", true, {M("5.5"), M("100"), M("0")}, {{"trasladarlo de todas maneras", vbYes}},
         true, Foco::Ninguno},
        {"past it, negative stock allowed, No", true, {M("5.5"), M("100"), M("0")}, {{"trasladarlo de todas maneras", vbNo}},
         false, Foco::Cantidad},
        {"past it, not allowed", false, {M("5.5"), M("100"), M("0")}, {{"No hay existencia suficiente para este articulo"}}, false,
         Foco::Cantidad},
        {"an edited line of 5 with stock 5 may reach 10", false, {M("10"), M("100"), M("5")}, {}, true, Foco::Ninguno},
        {"a value of 0 passes", false, {M("1"), M("0"), M("0")}, {}, true, Foco::Ninguno},
        {"a negative value goes back to 0", false, {M("1"), M("-1"), M("0")}, {{"El precio mínimo es: " + Cur("0")}}, false,
         Foco::Precio},
    };
    for (const auto& c : casos) {
        ReglasTS r;
        r.exisLocal = M("5");
        r.permiteExisNeg = c.exisNeg;
        // The price box is expected to change only where the value itself is refused, and then to
        // 0, so the expectation is derived from foco instead of having a column of its own.
        const auto res = Probar(c.nombre, r, c.linea, c.guion, false, c.aceptada, c.foco == Foco::Precio ? "0" : nullptr, 0);
        EXPECT_EQ(res.foco, c.foco) << c.nombre;
    }
}
