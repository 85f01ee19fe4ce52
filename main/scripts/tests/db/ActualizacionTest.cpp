// The version 3.2 upgrade scripts on a company database brought back to the older layout:
// what they convert, and that a second run finishes without undoing or repeating anything.
#include <QDate>

#include "CompanyDbSuite.h"
#include "CorrerScript.h"
#include "SesionPrg.h"
#include "VbDate.h"

using namespace telvar;
using namespace telvar::test;

namespace {

using Filas = QList<QStringList>;

// Each test takes a company database back to two-character months and missing columns, adds a few
// rows and runs one upgrade script twice through correr, with the same expectations after both
// passes. The second pass proves that the script can be repeated: months must not gain another
// year prefix and totals must not double. Rows are prepared and checked over the raw connection,
// and the shared session is reset around each test so that no settings carry over.
class ActualizacionTest : public CompanyDbSuite<ActualizacionTest> {
protected:
    // A fatal failure or skip in the base SetUp only returns from that function, so it is tested
    // here before the database is used. The underscores in the LIKE pattern are escaped because a
    // bare one matches any character and could drop other triggers.
    void SetUp() override {
        CompanyDbSuite::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        Sesion() = SesionPrg{};
        // The older layout predates the closed-month guards (an upgrade step made after these).
        for (const QStringList& t : raw().rows(QStringLiteral("SELECT TRIGGER_NAME FROM information_schema.TRIGGERS WHERE "
                                                              "TRIGGER_SCHEMA = DATABASE() AND TRIGGER_NAME LIKE 'tri\\_mes\\_%'")))
            raw().exec(QStringLiteral("DROP TRIGGER `%1`").arg(t[0]));
    }
    void TearDown() override { Sesion() = SesionPrg{}; }
    RawOdbc& raw() { return db().raw(); }
    void sql(const char* s) { raw().exec(QString::fromUtf8(s)); }
    // Fixes the fiscal year at 26, the prefix the expected months carry: '03' becomes '2603'.
    ResultadoScript correr(const char* nombre) {
        return CorrerScript(raw(), QString::fromUtf8(nombre), {QStringLiteral("ANOFISCAL = 26")});
    }
};

}  // namespace

TEST_F(ActualizacionTest, BranchesUpgradeConvertsMonthsAndBalancesOnce) {
    // The rows go before the columns change: Mes is about to shrink to two characters, which
    // four-character months would not fit, and the checks below compare whole tables.
    sql("DELETE FROM diario");
    sql("DELETE FROM transacciones");
    sql("DROP TABLE saldos");
    sql("ALTER TABLE transacciones DROP COLUMN PreAprobado, DROP COLUMN Sucursal, MODIFY Mes varchar(2) NOT NULL DEFAULT ''");
    sql("ALTER TABLE diario DROP COLUMN CentroCostos, DROP COLUMN Base");
    sql("ALTER TABLE puc DROP COLUMN BaseMin, DROP COLUMN Porcentaje");
    sql("ALTER TABLE comprobantes DROP COLUMN UsarEn");
    sql("DELETE FROM meses");
    // Closed months with gaps between them: the script must convert these four, reopen them (C to
    // A) and add no others.
    sql("INSERT INTO meses (IdMes, CodMes, Mes, Estado) VALUES ('00', '00', 'INICIO', 'C'), ('01', '01', 'ENERO', 'C'), "
        "('03', '03', 'MARZO', 'C'), ('13', '13', 'CIERRE', 'C')");
    // The initial month ends one lower, with the year in front: '07' becomes '2606'.
    sql("UPDATE parametros SET Valor = '07' WHERE Variable = 'MesInicial'");
    // U1 starts with Ok 0 though it balances and U4 with -1 though it does not, so the right marks
    // afterwards can only come from a recount of diario.
    sql("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, Mes, Ok) VALUES "
        "('U1', 'CE', '1', '2026-03-10', '03', 0), ('U2', 'CE', '2', NULL, '01', 0), ('U3', 'IN', '1', '2026-01-01', '00', 0),"
        "('U4', 'CE', '3', '2026-03-11', '03', -1)");
    sql("INSERT INTO diario (Asiento, CodTransaccion, Cuenta, Debito, Credito, Cambio) VALUES "
        "('V1', 'U1', '110505', 100, 0, 0), ('V2', 'U1', '413505', 0, 100, 1), ('V3', 'U2', '110505', 5, 0, 1),"
        "('V4', 'U3', '110505', 70, 0, 1), ('V5', 'U3', '310505', 0, 70, 1), ('V6', 'U4', '110505', 9, 0, 1)");

    // Both passes meet the same checks; a repeated conversion would show, for instance, as an
    // initial month of 2605.
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        const auto r = correr("ActSucursales32");
        ASSERT_TRUE(r.generado);
        ASSERT_TRUE(r.finalizado) << r.resultado.toStdString() << r.fallida.toStdString();
        EXPECT_EQ(raw().rows(QStringLiteral("SELECT IdMes, Mes, Estado FROM meses ORDER BY 1")),
                  Filas({{"2600", "INICIO", "A"}, {"2601", "ENERO", "A"}, {"2603", "MARZO", "A"}, {"2613", "CIERRE", "A"}}));
        EXPECT_EQ(raw().scalar("SELECT Valor FROM parametros WHERE Variable = 'MesInicial'"), "2606");
        EXPECT_EQ(raw().rows(QStringLiteral("SELECT IdTransaccion, Mes, Ok, PreAprobado, Sucursal FROM transacciones ORDER BY 1")),
                  Filas({{"U1", "2603", "-1", "-1", "1"},     // Cambio 0 counts as 1: balanced
                         {"U2", "2600", "0", "0", "1"},       // no date: the opening month
                         {"U3", "2606", "-1", "-1", "1"},     // "IN": the initial month
                         {"U4", "2603", "0", "0", "1"}}));    // does not balance
        // Only the pre-approved U1 and U3 reach the balances; the 5 of U2 and the 9 of U4 stay
        // out. The table was dropped above, so the script has to create it too. The casts fix two
        // decimals because the values are compared as text.
        EXPECT_EQ(raw().rows(QStringLiteral("SELECT Sucursal, Mes, Cuenta, CAST(DebitoPAP AS DECIMAL(9,2)), "
                                            "CAST(CreditoPAP AS DECIMAL(9,2)) FROM saldos ORDER BY 2, 3")),
                  Filas({{"1", "2603", "110505", "100.00", "0.00"},
                         {"1", "2603", "413505", "0.00", "100.00"},
                         {"1", "2606", "110505", "70.00", "0.00"},
                         {"1", "2606", "310505", "0.00", "70.00"}}));
        EXPECT_EQ(raw().scalar("SELECT UsarEn FROM comprobantes WHERE IdComprobante = 'IN'"), "I");
        // One numbering row per voucher type in branch 1; inserting them again would break the
        // equality.
        EXPECT_EQ(raw().scalar("SELECT COUNT(*) FROM comprobantes_consec WHERE Sucursal = 1"),
                  raw().scalar("SELECT COUNT(*) FROM comprobantes"));
        EXPECT_NO_THROW(raw().scalar("SELECT COUNT(*) FROM `06puc_act`"));
        EXPECT_NO_THROW(raw().scalar("SELECT BaseMin FROM puc LIMIT 1"));
    }
}

TEST_F(ActualizacionTest, InventoryUpgradeMovesStockToTheMonthlyTableOnce) {
    for (const char* t : {"itemsentradas", "itemssalidas", "documentosentrada", "documentossalida"})
        raw().exec(QStringLiteral("DELETE FROM ") + QString::fromUtf8(t));
    sql("DROP TABLE existencias");
    sql("CREATE TABLE existencias (CodProducto varchar(15) NOT NULL, Puesto tinyint(3) unsigned NOT NULL, "
        "Existencia double DEFAULT NULL, PRIMARY KEY (CodProducto, Puesto))");
    sql("ALTER TABLE documentosentrada CHANGE Puesto Afectar tinyint(3) unsigned NOT NULL DEFAULT '0', "
        "CHANGE Mes CodMes varchar(2) DEFAULT NULL, DROP COLUMN PreAprobado");
    sql("ALTER TABLE documentossalida CHANGE Puesto Afectar tinyint(3) unsigned NOT NULL DEFAULT '0', "
        "CHANGE Mes CodMes varchar(2) DEFAULT NULL, DROP COLUMN PreAprobado");
    sql("ALTER TABLE itemsentradas DROP COLUMN Recibido");
    sql("ALTER TABLE itemssalidas DROP COLUMN Entregado");
    sql("UPDATE parametros SET Valor = '01' WHERE Variable = 'MesInicial'");
    sql("INSERT IGNORE INTO productos (IdProd, NomProd) VALUES ('K1', 'Uno')");
    // This 12 disagrees with the documents (2 + 6 - 1 = 7), which tells a rebuild from documents
    // apart from a copy of the old figure.
    sql("INSERT INTO existencias VALUES ('K1', 1, 12)");
    // D2 has an empty month and must end in the opening month, 2600.
    sql("INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, NumeroDoc, Fecha, CodMes, Afectar) VALUES "
        "('D1', 'CO', '1', '2026-03-10', '03', 1), ('D2', 'II', '1', '2026-01-01', '', 1)");
    sql("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, CodProducto, Cant) VALUES ('J1', 'D1', 'K1', 6), ('J2', 'D2', 'K1', 2)");
    sql("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, CodMes, Afectar) VALUES "
        "('D3', 'RM', '1', '2026-03-12', '03', 1)");
    sql("INSERT INTO itemssalidas (IdSalida, DocRelacionado, CodProducto, Cant) VALUES ('J3', 'D3', 'K1', 1)");

    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        const auto r = correr("ActInventario32");
        ASSERT_TRUE(r.finalizado) << r.resultado.toStdString() << r.fallida.toStdString();
        EXPECT_EQ(raw().rows(QStringLiteral("SELECT IdDocEnt, Puesto, Mes, PreAprobado FROM documentosentrada ORDER BY 1")),
                  Filas({{"D1", "1", "2603", "-1"}, {"D2", "1", "2600", "-1"}}));
        EXPECT_EQ(raw().scalar("SELECT Mes FROM documentossalida WHERE IdDocSal = 'D3'"), "2603");
        // The old table is kept aside; the new one holds the figures of every pre-approved document.
        EXPECT_EQ(raw().scalar("SELECT Existencia FROM existencias_copiaact WHERE CodProducto = 'K1'"), "12");
        // D1 and D3 share one March row, 6 in and 1 out, and Llave joins workstation, month and
        // product. Adding the documents again on the second pass would give 12 and 2.
        EXPECT_EQ(raw().rows(QStringLiteral("SELECT Puesto, Mes, CodProducto, CAST(EntPAP AS DECIMAL(9,2)), "
                                            "CAST(SalPAP AS DECIMAL(9,2)), Llave FROM existencias ORDER BY 2")),
                  Filas({{"1", "2600", "K1", "2.00", "0.00", "1-2600-K1"}, {"1", "2603", "K1", "6.00", "1.00", "1-2603-K1"}}));
        EXPECT_EQ(raw().scalar("SELECT ManejaPendientes FROM comprobantes WHERE IdComprobante = 'FV'"), "-1");
        // The initial month '01' steps back by one to 00, hence 2600.
        EXPECT_EQ(raw().scalar("SELECT `04_fn_MesIni`()"), "2600");
        EXPECT_NO_THROW(raw().scalar("SELECT COUNT(*) FROM infsalidas"));
        EXPECT_NO_THROW(raw().scalar("SELECT COUNT(*) FROM consproductos"));
    }
}
