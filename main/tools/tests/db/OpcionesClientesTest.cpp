// The client's type, salesperson and credit terms: each group written only under its
// permission, the salesperson trimmed or cleared to NULL.
#include "HerramientasSuite.h"

#include "OpcionesClientes.h"

using namespace telvar;
using namespace telvar::tools;
using telvar::test::answers;

// Runs the client options dialog on client 900000002 and reads the row back. SetUp gives the row
// known values, makes it the host's current record and installs a dialog callback that notes the
// locked parameters and then enters `valores`. A test sets `permisos` and `valores`, clicks, and
// compares the row as the '|' joined string from Cliente(). The callback enters values into locked
// parameters too, so an unchanged column shows that the lock kept the value out of the row.
class OpcionesClientesTest : public fixtures::HerramientasSuite<OpcionesClientesTest> {
protected:
    void SetUp() override {
        HerramientasSuite::SetUp();
        if (IsSkipped() || HasFailure()) return;
        raw().exec("UPDATE clientes SET TipoCliente = 1, Vendedor = '1000000005', Cartera = 0, Plazo = 0, Cupo = 0, "
                   "CodPlan = 'P01' WHERE IdCliente = '900000002'");
        host.sqlRegistro = QStringLiteral("SELECT IdCliente FROM clientes WHERE IdCliente = '900000002'");
        host.dialogo = [this](TsrParametros& p) {
            bloqueadas.clear();
            for (const auto& e : p)
                if (e->Locked()) bloqueadas << e->Nombre();
            for (const auto& [n, v] : valores) p.Item(n).setValor(v);
            return true;
        };
    }
    QString Cliente() {
        // CONCAT_WS skips NULL arguments, so IFNULL is what keeps a cleared salesperson visible as
        // 'null'.
        return q("SELECT CONCAT_WS('|', TipoCliente, IFNULL(Vendedor, 'null'), Cartera, Plazo, Cupo, CodPlan) FROM clientes "
                 "WHERE IdCliente = '900000002'");
    }
    QList<QPair<QString, Variant>> valores;
    QStringList bloqueadas;
};

TEST_F(OpcionesClientesTest, EachGroupIsWrittenOnlyUnderItsPermission) {
    valores = {{"TipoCliente", Variant(QStringLiteral("2"))}, {"Vendedor", Variant(QStringLiteral("  V9 "))},
               {"ManejaCartera", Variant(true)}, {"Plazo", Variant(30)}, {"Plan", Variant(QStringLiteral("P02"))},
               {"Cupo", Variant(QStringLiteral("1500000,5"))}};
    // The cases run in order on one row that is not reset between them. The third still shows 'V9'
    // from the second, since 'Vendedor' is locked again; '1500000,5' reads back as 1500000.5000
    // and the ticked credit box as -1.
    const struct {
        QSet<QString> permisos;
        const char* fila;
        QStringList bloqueadas;
    } casos[] = {
        {{"08_001"}, "1|1000000005|0|0|0.0000|P01", {"TipoCliente", "Vendedor", "ManejaCartera", "Plazo", "Plan", "Cupo"}},
        {{"08_001", "08_004"}, "1|V9|0|0|0.0000|P01", {"TipoCliente", "ManejaCartera", "Plazo", "Plan", "Cupo"}},
        {{"08_001", "08_005", "08_006"}, "2|V9|-1|30|1500000.5000|P02", {"Vendedor"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.fila);
        permisos = c.permisos;
        OpcionesClientes(host).OpcClientes_Click();
        EXPECT_EQ(Cliente(), c.fila);
        EXPECT_EQ(bloqueadas, c.bloqueadas);
    }
    // Three runs but two refreshes: the first, with all six parameters locked, writes nothing.
    EXPECT_EQ(host.refrescos, 2);
}

TEST_F(OpcionesClientesTest, AClearedSalespersonIsNullAndCreditOffIsZero) {
    // SetUp leaves Cartera at 0, so it is turned on here for the final 0 to prove a write.
    raw().exec("UPDATE clientes SET Cartera = -1 WHERE IdCliente = '900000002'");
    permisos = {"08_001", "08_004", "08_006"};
    valores = {{"Vendedor", Variant(QStringLiteral("   "))}, {"ManejaCartera", Variant(false)}};
    OpcionesClientes(host).OpcClientes_Click();
    EXPECT_EQ(Cliente(), "1|null|0|0|0.0000|P01");
}

TEST_F(OpcionesClientesTest, RefusalsAndAWindowWithoutClient) {
    permisos = {};
    OpcionesClientes(host).OpcClientes_Click();
    EXPECT_EQ(pedidos, QStringList{"08_001"});
    EXPECT_EQ(host.dialogos, 0);
    permisos = {"08_001"};
    // The permission is granted but the record has no IdCliente, so a message comes instead of the
    // dialog.
    host.sqlRegistro = QStringLiteral("SELECT IdTercero FROM terceros WHERE IdTercero = '900000003'");
    answers().answerMessage(vbOK).text(QString::fromUtf8("Ocurrió un error Consultando parametros de Clientes"));
    OpcionesClientes(host).OpcClientes_Click();
    EXPECT_EQ(host.dialogos, 0);
}
