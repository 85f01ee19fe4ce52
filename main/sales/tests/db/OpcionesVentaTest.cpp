// The exit documents' option buttons on a company database: a ticket excluded and included
// under its permissions, an exit order re-priced from a list (refused when approved, annulled
// or with a sale-basis margin of 100), and the seller changed.
#include <gtest/gtest.h>

#include <memory>

#include "ConexionDbSuite.h"
#include "GeneralPRGPermisos.h"
#include "HostPrueba.h"
#include "OpcionesVenta.h"
#include "OpenTsrADO.h"
#include "ScriptedAnswers.h"
#include "SesionApp.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrParametros.h"

using namespace telvar;
using telvar::test::answers;
using telvar::test::HostPrueba;

// Drives the option buttons of exit documents through a host stub, against real tables seeded
// afresh for each test. Permission requests and the parameter dialog are replaced by hooks that
// read fixture members, so a test changes those members, queues the answers it expects and then
// clicks. Effects are read back by SQL from the stored rows and from counters on the host. The
// answers must be queued before the click, because the click runs its dialogs to the end before it
// returns.
class OpcionesVentaTest : public test::ConexionDbSuite<OpcionesVentaTest> {
protected:
    void SetUp() override {
        Sesion() = SesionPrg{};
        ConexionDbSuite::SetUp();
        // GoogleTest still calls TearDown after a skip or failure here, so returning early only
        // leaves out the seeding and the hooks.
        if (IsSkipped() || HasFailure()) return;
        auto& raw = db().raw();
        raw.exec("DELETE FROM itemssalidas");
        raw.exec("DELETE FROM documentossalida");
        // Only the three test products are removed, with their cost and price rows first, so other
        // products in the database stay as they are. The two document tables are emptied
        // completely, which lets the queries below do without a filter on the document.
        for (const char* t : {"costos", "preciob"})
            raw.exec(QStringLiteral("DELETE FROM %1 WHERE CodProducto IN ('RA', 'RB', 'RC')").arg(QLatin1String(t)));
        raw.exec("DELETE FROM productos WHERE IdProd IN ('RA', 'RB', 'RC')");
        raw.exec("INSERT INTO productos (IdProd, NomProd, Origen) VALUES ('RA', 'Nacional', 'NAL'), ('RB', 'Importado', 'IMP'), "
                 "('RC', 'Sin precio', 'NAL')");
        // RC gets no price row on purpose: its line R3 is the one that must keep its own value
        // when the order is re-priced. The column PrecioVenta02 is the one read for list "2", the
        // default of lista.
        raw.exec("INSERT INTO preciob (CodProducto, PrecioVenta02) VALUES ('RA', 750), ('RB', 800)");
        raw.exec("INSERT INTO costos (CodProducto, CostoVAL) VALUES ('RA', 800)");
        raw.exec("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Mes, Puesto, Vendedor) "
                 "VALUES ('D1', 'OS', '5', '2603', 1, NULL)");
        // R1 and R2 start at 1, far from the 1000 they should reach, and R3 starts at 7 so that a
        // kept price can be told from a re-priced one.
        raw.exec("INSERT INTO itemssalidas (IdSalida, DocRelacionado, CodProducto, Cant, ValorUnit) VALUES "
                 "('R1', 'D1', 'RA', 1, 1), ('R2', 'D1', 'RB', 1, 1), ('R3', 'D1', 'RC', 1, 7)");
        raw.exec("DELETE FROM vendedores");
        raw.exec("INSERT INTO vendedores (IdVendedor, Nombre, Puesto, Multipuesto, Activo) VALUES "
                 "('V1', 'Ana', 1, -1, -1), ('V2', 'Beto', 1, -1, -1)");
        Sesion().puesto = 1;
        host.ed = ed.get();
        // Selects the sale basis, where the price is divided by one minus the margin; the expected
        // prices and the refusal of a margin of 100 both depend on it.
        appdef::Sesion().ParametrosAPP->Add("CALCULAR_UTILIDAD_SOBRE", "Texto", QString(), Variant(), QString(),
                                            Variant(QStringLiteral("VENTA")));
        pedidos.clear();
        concedidos = {"01_101", "01_102", "01_045", "03_020"};
        // The code is recorded before the decision, so refused requests also appear in pedidos.
        // Each request is also checked for level 5 and origin BD, whichever button made it.
        GeneralPRG::InstalarAutorizar([this](const QString& codigo, const QString&, int nivel, const QString&, QString&,
                                             QString&, const QString& origen, QString&, TsrParametros*, ado::RecordsetPtr*) {
            pedidos << codigo;
            EXPECT_EQ(nivel, 5);
            EXPECT_EQ(origen, "BD");
            return concedidos.contains(codigo);
        });
        // Stands in for the parameter dialog. An empty lista returns false, as a cancelled dialog
        // would; otherwise the list and both margins are filled in, with the national margin fixed
        // at 25 and the imported one taken from utilidadIMP.
        Sesion().dialogoParametros = [this](TsrParametros& p) {
            if (lista.isEmpty()) return false;
            p.Item("Lista").setValor(Variant(lista));
            p.Item("UtilidadNAL").setValor(Variant(QStringLiteral("25")));
            p.Item("UtilidadIMP").setValor(Variant(utilidadIMP));
            return true;
        };
    }
    // Both hooks capture this fixture, so they are removed before it is destroyed; otherwise a
    // later call would reach a dead object.
    void TearDown() override {
        GeneralPRG::InstalarAutorizar({});
        Sesion().dialogoParametros = nullptr;
        ConexionDbSuite::TearDown();
    }
    // Joins all unit prices in the order R1, R2, R3, so one string comparison covers the whole
    // order.
    QString Precios() { return db().raw().scalar("SELECT GROUP_CONCAT(ValorUnit ORDER BY IdSalida) FROM itemssalidas"); }

    // Members are built in declaration order, and opciones takes host in its initializer, so host
    // has to stay above it.
    HostPrueba host;
    sales::OpcionesVenta opciones{host};
    QStringList pedidos, concedidos;
    QString lista = QStringLiteral("2");
    QString utilidadIMP = QStringLiteral("20");
};

TEST_F(OpcionesVentaTest, ATicketIsExcludedAndIncludedUnderItsPermissions) {
    auto excluir = [&] { return db().raw().scalar("SELECT Excluir FROM documentossalida WHERE IdDocSal = 'D1'"); };
    // Excluding again runs the statement again (the server may count the row unchanged).
    for (const char* aviso : {" < 1 > Registro actualizado", "> Registro actualizado"}) {
        // Buttons count from zero: 0 excludes, 1 includes, 2 only shows a message and 3 leaves
        // without one.
        answers().answerButton(0).title("¡Que desea hacer?").text("Elija una opción");
        answers().answerMessage(vbOK).textContains(QString::fromUtf8(aviso));
        opciones.cmdOpcionesDES_Click();
        EXPECT_EQ(excluir(), "-1");
    }
    // With the permission withdrawn no message is queued, and the ticket must stay excluded at -1.
    concedidos.removeAll("01_102");
    answers().answerButton(1);
    opciones.cmdOpcionesDES_Click();
    EXPECT_EQ(excluir(), "-1");
    concedidos << "01_102";
    answers().answerButton(1);
    answers().answerMessage(vbOK).text(" < 1 > Registro actualizado");
    opciones.cmdOpcionesDES_Click();
    EXPECT_EQ(excluir(), "0");
    answers().answerButton(2);
    answers().answerMessage(vbOK).text("Opcion en desarrolo");
    opciones.cmdOpcionesDES_Click();
    answers().answerButton(3);
    opciones.cmdOpcionesDES_Click();
    EXPECT_TRUE(answers().allConsumed());
    // Two exclusions, one refused inclusion and one granted inclusion make four requests; buttons
    // 2 and 3 ask for no permission.
    EXPECT_EQ(pedidos, QStringList({"01_101", "01_101", "01_102", "01_102"}));
}

TEST_F(OpcionesVentaTest, TheOrderButtonsDoNothingOnANewOrEditedOrMissingRecord) {
    // Each pass sets just one obstacle: a new record, then an edited one, then an empty id. All
    // three buttons are pressed under each, and the empty pedidos below shows that they stop
    // before asking for permission.
    for (int caso = 0; caso < 3; ++caso) {
        host.nuevo = caso == 0;
        host.editado = caso == 1;
        host.id = caso == 2 ? QString() : QStringLiteral("D1");
        for (int i = 0; i < 3; ++i) opciones.cmdROS_Click(i);
    }
    EXPECT_TRUE(answers().allConsumed());
    EXPECT_TRUE(pedidos.isEmpty());
    // The same button on a saved record does show its message, so the silence above comes from the
    // state of the record.
    host.nuevo = host.editado = false;
    host.id = QStringLiteral("D1");
    answers().answerMessage(vbOK).text("Esta rutina está obsoleta");
    opciones.cmdROS_Click(0);
    EXPECT_TRUE(answers().allConsumed());
}

TEST_F(OpcionesVentaTest, RepricingFromAListKeepsLinesWithoutAPrice) {
    auto& raw = db().raw();
    // Both answers are queued in the order the click asks for them: the confirmation first, the
    // closing message last.
    answers().answerMessage(vbYes).title("Advertencia").text("Esta seguro que desea Reliquidar este Documento");
    answers().answerMessage(vbOK).text("Proceso Terminado");
    opciones.cmdROS_Click(1);
    EXPECT_TRUE(answers().allConsumed());
    // Sale basis: 750 / (1 - 25%) and 800 / (1 - 20%); the product without a price keeps 7.
    EXPECT_EQ(Precios(), "1000.0000,1000.0000,7.0000");
    // A successful run calls each of these on the host once.
    EXPECT_EQ(host.enlaces, 1);
    EXPECT_EQ(host.despuesDeGuardar, 1);

    struct Caso {
        const char* preparar;
        const char* mensaje;
    };
    const Caso casos[] = {
        {"UPDATE documentossalida SET Aprobado = -1", "Este documento está Aprobado o Anulado, no se puede Reliquidar"},
        {"UPDATE documentossalida SET ANULADO = -1", "Este documento está Aprobado o Anulado, no se puede Reliquidar"},
        {"", "La utilidad sobre la venta debe ser menor que 100"},
        {"", "Operacion cancelada"},
    };
    // All lines go back to 1, so a refused case that still wrote prices would show up as 1000 on
    // R1 and R2.
    raw.exec("UPDATE itemssalidas SET ValorUnit = 1");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensaje);
        if (*c.preparar) raw.exec(QString::fromUtf8(c.preparar));
        // The inputs are derived from the expected message: a margin of 100 would make the divisor
        // 1 - 100% = 0, and an empty list makes the dialog hook report a cancel.
        utilidadIMP = QString::fromUtf8(c.mensaje).startsWith("La utilidad") ? QStringLiteral("100") : QStringLiteral("20");
        lista = QString::fromUtf8(c.mensaje).startsWith("Operacion") ? QString() : QStringLiteral("2");
        // Only the refusal is queued, with no Yes before it: all four cases are expected to end
        // before the confirmation question.
        answers().answerMessage(vbOK).text(QString::fromUtf8(c.mensaje));
        opciones.cmdROS_Click(1);
        EXPECT_TRUE(answers().allConsumed());
        EXPECT_EQ(Precios(), "1.0000,1.0000,1.0000");
        // Clears both flags so that the approved case cannot be the cause of the refusal in the
        // annulled one.
        raw.exec("UPDATE documentossalida SET Aprobado = 0, ANULADO = 0");
    }
    // Valid inputs are restored so that the answer No, and then the missing permission, are the
    // only reasons left for unchanged prices.
    lista = QStringLiteral("2");
    utilidadIMP = QStringLiteral("20");
    // Answering No changes nothing; refused permission asks nothing more.
    answers().answerMessage(vbNo).title("Advertencia");
    opciones.cmdROS_Click(1);
    concedidos.clear();
    opciones.cmdROS_Click(1);
    EXPECT_TRUE(answers().allConsumed());
    EXPECT_EQ(Precios(), "1.0000,1.0000,1.0000");
}

TEST_F(OpcionesVentaTest, TheSellerChangesUnlessSellersFollowTheCustomer) {
    auto vendedor = [&] { return db().raw().scalar("SELECT IFNULL(Vendedor, '-') FROM documentossalida WHERE IdDocSal = 'D1'"); };
    // When sellers follow the customer, the button stops at this message before any permission is
    // requested, hence the empty pedidos.
    host.clientesVendedores = true;
    answers().answerMessage(vbOK).text("El Sistema está configurado para vincular los Vendedores con el Maestro de Clientes.");
    opciones.cmdROS_Click(2);
    EXPECT_TRUE(pedidos.isEmpty());
    host.clientesVendedores = false;
    // A form without a seller field ignores the button after the permission.
    opciones.cmdROS_Click(2);
    EXPECT_EQ(pedidos, QStringList{"03_020"});
    // Adding the key gives the form a seller field, even though its value is empty, and that is
    // enough for the button to go on to the search.
    host.campos["vendedor"] = Variant(QString());
    // Picks count from zero, so 1 takes the second seller, V2. The document starts with a NULL
    // seller, which the query would show as a dash.
    answers().answerPick(1).title("Buscar código");
    answers().answerMessage(vbOK).text("proceso terminado");
    opciones.cmdROS_Click(2);
    EXPECT_TRUE(answers().allConsumed());
    EXPECT_EQ(vendedor(), "V2");
    EXPECT_EQ(host.refrescos, 1);
}
