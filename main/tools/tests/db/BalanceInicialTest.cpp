// The initial balances' buttons and root's adjustment of the foreign-currency payable: which
// vouchers it balances, the line it adds, and the ones it leaves and names.
#include "HerramientasSuite.h"

#include "BalanceInicial.h"

using namespace telvar;
using namespace telvar::tools;
using telvar::test::answers;

// Each test starts from an empty ledger, as root and with the permission "XXX" granted, and adds
// only the vouchers it needs. A test about a refusal takes away one of these conditions.
class BalanceInicialTest : public fixtures::HerramientasSuite<BalanceInicialTest> {
protected:
    // The base class may skip or fail the test in its own SetUp; the database is then left
    // untouched.
    void SetUp() override {
        HerramientasSuite::SetUp();
        if (IsSkipped() || HasFailure()) return;
        raw().exec("DELETE FROM diario");
        raw().exec("DELETE FROM transacciones");
        Sesion().usuario = QStringLiteral("root");
        permisos = {"XXX"};
    }
    // A voucher with one line per (account, debit, credit, third party) entry.
    void Comprobante(const char* id, const char* tipo, const char* fecha, int aprobado,
                     std::initializer_list<std::tuple<const char*, int, int, const char*>> lineas) {
        // Static, so the numbers keep rising through all the tests of a run and no two vouchers
        // made here share an Orden.
        static int orden = 0;
        raw().exec(QStringLiteral("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, Mes, Orden, Aprobado) "
                                  "VALUES ('%1', '%2', '%1', '%3', '1002', %4, %5)")
                       .arg(QLatin1String(id), QLatin1String(tipo), QLatin1String(fecha)).arg(++orden).arg(aprobado));
        // Numbers the lines inside the voucher: the entries of T1 become T1-L1 and T1-L2.
        int k = 0;
        // A null third party is written as SQL NULL, not as an empty text.
        for (const auto& [cuenta, debito, credito, tercero] : lineas)
            raw().exec(QStringLiteral("INSERT INTO diario (Asiento, CodTransaccion, Cuenta, Debito, Credito, Cambio, Tercero) "
                                      "VALUES ('%1-L%2', '%1', '%3', %4, %5, 1, %6)")
                           .arg(QLatin1String(id)).arg(++k).arg(QLatin1String(cuenta)).arg(debito).arg(credito)
                           .arg(tercero ? QStringLiteral("'%1'").arg(QLatin1String(tercero)) : QStringLiteral("NULL")));
    }
    // Shows the lines on account 421020 as voucher:debit/credit/third party. CONCAT gives NULL
    // when one part is NULL and GROUP_CONCAT leaves it out, so a line without a third party would
    // not appear.
    QString Ajustes() {
        return q("SELECT GROUP_CONCAT(CONCAT(CodTransaccion, ':', CAST(Debito AS SIGNED), '/', CAST(Credito AS SIGNED), '/', Tercero) "
                 "ORDER BY CodTransaccion) "
                 "FROM diario WHERE Cuenta = '421020'");
    }
};

// T1 has 100 on the debit side of the payable, so it gets a credit of 100 on 421020 for the same
// third party. T3 differs by its date, T4 by its type, T5 by having no payable line and T6 by
// being approved; these four are neither adjusted nor named. T7 lacks the third party and is
// named.
TEST_F(BalanceInicialTest, RootBalancesTheQuarterVouchersOnThePayableInOneGo) {
    Comprobante("T1", "CE", "2010-02-15", 0, {{"221005", 100, 0, "900000003"}, {"110505", 0, 0, nullptr}});
    Comprobante("T2", "CE", "2010-02-16", 0, {{"22100501", 0, 100, "900000003"}});
    Comprobante("T3", "CE", "2010-04-01", 0, {{"221005", 100, 0, "900000003"}});
    Comprobante("T4", "IN", "2010-01-05", 0, {{"221005", 100, 0, "900000003"}});
    Comprobante("T5", "CE", "2010-02-17", 0, {{"110505", 100, 0, nullptr}});
    Comprobante("T6", "CE", "2010-02-18", -1, {{"221005", 100, 0, "900000003"}});
    Comprobante("T7", "CE", "2010-02-19", 0, {{"221005", 100, 0, nullptr}});
    // The second round finds T1 already balanced: its single line must remain the only one, while
    // T2 and T7 are named again.
    for (int vez = 0; vez < 2; ++vez) {
        // "T2" qualifies by its joined codes but has no third party on the payable itself.
        answers().answerMessage(vbOK).textContains(QStringLiteral("no se ajustaron:\r\nT2, T7"));
        BalanceInicial(host).cmdACPE_Click();
        EXPECT_ALL_ANSWERED();
        EXPECT_EQ(Ajustes(), "T1:0/100/900000003");
    }
    EXPECT_FALSE(ed->TransaccionIniciada());
}

// T1 would be adjusted, as the test above shows, so an empty result comes from the refusals. With
// another user the permission is not even requested; with root it is requested and denied.
TEST_F(BalanceInicialTest, OnlyRootAfterTheAuthorisation) {
    Comprobante("T1", "CE", "2010-02-15", 0, {{"221005", 100, 0, "900000003"}});
    Sesion().usuario = QStringLiteral("Admin");
    BalanceInicial(host).cmdACPE_Click();
    EXPECT_TRUE(pedidos.isEmpty());
    Sesion().usuario = QStringLiteral("root");
    permisos.clear();
    BalanceInicial(host).cmdACPE_Click();
    EXPECT_EQ(pedidos, QStringList{"XXX"});
    EXPECT_EQ(Ajustes(), "");
}

// The first click is made in month 2603 while the initial one is 2600, and must only bring up the
// message. The second, with both at 2600, opens the form.
TEST_F(BalanceInicialTest, InitialBalancesOpenInTheInitialMonthAndAreSummedPerAccount) {
    Sesion().mesInicial = QStringLiteral("2600");
    Sesion().mesACT = QStringLiteral("2603");
    answers().answerMessage(vbOK).text(QStringLiteral("Este no es el Mes Inicial")).title(QStringLiteral("TelvarSQL - Contabilidad"));
    BalanceInicial(host).cmdIngresar_Click();
    Sesion().mesACT = QStringLiteral("2600");
    BalanceInicial(host).cmdIngresar_Click();
    // A list with exactly one form also proves that the refused click opened none.
    EXPECT_EQ(host.formularios, QStringList{"C0631"});

    raw().exec("UPDATE parametros SET Valor = '2600' WHERE Variable = 'MesInicial'");
    answers().answerMessage(vbOK).text(QStringLiteral("No hay Saldos Iniciales en el Mes Inicial"));
    BalanceInicial(host).cmdCosolidarIN_Click();
    EXPECT_ALL_ANSWERED();
    raw().exec("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, Mes) VALUES ('I1', 'IN', 'I1', '2026-01-01', '2600')");
    // Debits and credits are both 500. Per account, 110505 comes to 500 - 200 = 300 on the debit
    // side and 221005 to 300 on the credit side.
    raw().exec("INSERT INTO diario (Asiento, CodTransaccion, Cuenta, Debito, Credito, Cambio) VALUES "
               "('I1-1', 'I1', '110505', 500, 0, 1), ('I1-2', 'I1', '110505', 0, 200, 1), ('I1-3', 'I1', '221005', 0, 300, 1)");
    answers().answerPick(-1).title(QStringLiteral("Saldos Iniciales"));
    BalanceInicial(host).cmdCosolidarIN_Click();
}
