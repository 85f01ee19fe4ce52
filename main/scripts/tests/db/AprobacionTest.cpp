// The approval scripts on a company database: marks, balances and stock before and after.
#include <QDate>

#include "CompanyDbSuite.h"
#include "CorrerScript.h"
#include "ScriptedAnswers.h"
#include "SesionPrg.h"
#include "VbDate.h"

using namespace telvar;
using namespace telvar::test;

namespace {

using Filas = QList<QStringList>;

// Runs the approval scripts against a small set of vouchers, documents, balances and stock. SetUp
// places the session at workstation 1 on 15 March 2026 and loads the rows through Datos; a test
// then calls CorrerScript and reads the tables back through marcas, docs, saldos and existencias.
// ACCION chooses both marks (AP) or the pre-approval alone (PAP), and SW sets them (-1) or clears
// them (0). Rows that should stay untouched are compared too, so a script that reaches into
// another branch, month or workstation is caught.
class AprobacionTest : public CompanyDbSuite<AprobacionTest> {
protected:
    // The session is reset before its date and workstation are set, so nothing from another test
    // remains. The month script is given no month or branch, so its results for 2603 and branch 1
    // depend on these two values.
    void SetUp() override {
        CompanyDbSuite::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        fecha_ = QDate(2026, 3, 15);
        Sesion() = SesionPrg{};
        Sesion().fechaProg = VbDate::fromQDate(fecha_);
        Sesion().puesto = 1;
        Datos();
    }
    void TearDown() override { Sesion() = SesionPrg{}; }

    RawOdbc& raw() { return db().raw(); }
    void sql(const char* s) { raw().exec(QString::fromUtf8(s)); }

    // Two branches (workstations 1 and 2 in branch 1, 3 in branch 2), test document types with
    // known flags, vouchers balanced and not, documents and stale balance and stock rows.
    void Datos() {
        for (const char* t : {"diario", "transacciones", "itemsentradas", "itemssalidas", "documentosentrada",
                              "documentossalida", "saldos", "existencias"})
            raw().exec(QStringLiteral("DELETE FROM ") + QString::fromUtf8(t));
        // IGNORE lets the load run again when the row is already there; the existing row is then
        // kept as it is.
        sql("INSERT IGNORE INTO sucursales (IdSucursal, Nombre, Prefijo, Formato, Direccion, Telefonos, Empresa) "
            "VALUES (2, 'Norte', '2', '0000000', '', '', '01')");
        sql("INSERT IGNORE INTO puestos (IdPuesto, Nombre, Sucursal, CentroCostos, Empresa) VALUES "
            "(2, 'Bodega', 1, 10, '01'), (3, 'Norte', 2, 10, '01')");
        sql("INSERT IGNORE INTO productos (IdProd, NomProd) VALUES ('P1', 'Uno'), ('P2', 'Dos'), ('P3', 'Tres')");
        // The test types are deleted and inserted afresh instead, because the expected figures
        // depend on their exact flags.
        sql("DELETE FROM comprobantes WHERE IdComprobante LIKE 'Z%'");
        // ManejaKardex decides whether a document counts in EntPAP and SalPAP, IncluirVI whether
        // it counts in EntraPAP and SalidPAP. With ManejaPendientes the first pair takes Recibido
        // instead of Cant: E2 has Cant 8 and Recibido 5, and adds 5.
        sql("INSERT INTO comprobantes (IdComprobante, Descripcion, Modulo, SubModulo, ManejaKardex, IncluirVI, "
            "ManejaPendientes, DisminuyePendientes) VALUES "
            "('ZK', 'kardex y VI', 2, 'ENTRADAS', -1, -1, 0, 0), ('ZP', 'pendientes', 2, 'ENTRADAS', -1, 0, -1, 0), "
            "('ZV', 'solo VI', 2, 'ENTRADAS', 0, -1, 0, 0), ('ZS', 'salida', 3, 'SALIDAS', -1, -1, 0, 0), "
            "('ZN', 'nada', 3, 'SALIDAS', 0, 0, 0, 0)");
        // Vouchers.
        sql("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, Mes, Sucursal, Documento, Ok, "
            "PreAprobado, Aprobado, ANULADO) VALUES "
            "('T1', 'ZK', '1', '2026-03-15', '2603', 1, 'E1', 0, 0, 0, 0),"
            "('T2', 'ZS', '1', '2026-03-15', '2603', 1, 'S1', 0, 0, 0, 0),"
            "('T3', 'ZP', '1', '2026-03-10', '2603', 1, 'E2', -1, -1, 0, 0),"
            "('T4', 'ZK', '9', '2026-03-15', '2603', 2, NULL, -1, 0, 0, 0),"
            "('T5', 'IN', '1', '2026-03-01', '2603', 1, NULL, 0, 0, 0, 0),"
            "('T6', 'IN', '2', '2026-03-01', '2603', 1, NULL, 0, 0, 0, 0),"
            "('T7', 'ZV', '7', '2026-02-10', '2602', 1, NULL, -1, -1, -1, 0)");
        // T2 is off by 0.5 and T3 by 0.9, on either side of the tolerance. T5 and T6 are one-sided
        // and balance only as a pair, and T7 has no credit at all. T1 alone has Cambio 2, which
        // makes the plain balance columns differ from the multiplied ones.
        sql("INSERT INTO diario (Asiento, CodTransaccion, Cuenta, Debito, Credito, Cambio) VALUES "
            "('A1', 'T1', '110505', 100, 0, 2), ('A2', 'T1', '413505', 0, 100, 2),"
            "('A3', 'T2', '110505', 100, 0, 1), ('A4', 'T2', '413505', 0, 99.5, 1),"
            "('A5', 'T3', '110505', 100, 0, 1), ('A6', 'T3', '413505', 0, 99.1, 1),"
            "('A7', 'T4', '110505', 40, 0, 1), ('A8', 'T4', '413505', 0, 40, 1),"
            "('A9', 'T5', '110505', 50, 0, 1), ('A10', 'T6', '310505', 0, 50, 1),"
            "('A11', 'T7', '110505', 10, 0, 1)");
        // Documents: E1, E2 and S1 at workstation 1, E3 at 2, E4 at 3 (other branch).
        sql("INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, PreAprobado, Aprobado) VALUES "
            "('E1', 'ZK', '1', '2026-03-15', '2603', 1, 0, 0), ('E2', 'ZP', '1', '2026-03-10', '2603', 1, 0, 0),"
            "('E3', 'ZV', '1', '2026-03-15', '2603', 2, 0, 0), ('E4', 'ZK', '2', '2026-03-15', '2603', 3, 0, 0),"
            "('E5', 'CF', '1', '2026-03-15', '2603', 1, 0, 0)");
        sql("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, CodProducto, Cant, Recibido) VALUES "
            "('I1', 'E1', 'P1', 10, 0), ('I2', 'E2', 'P1', 8, 5), ('I3', 'E3', 'P2', 4, 0), ('I4', 'E4', 'P1', 7, 0),"
            "('I5', 'E5', 'P2', 1, 0)");
        sql("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, PreAprobado, Aprobado) VALUES "
            "('S1', 'ZS', '1', '2026-03-15', '2603', 1, 0, 0)");
        sql("INSERT INTO itemssalidas (IdSalida, DocRelacionado, CodProducto, Cant, Entregado) VALUES ('O1', 'S1', 'P1', 3, 0)");
        // Stale figures.
        sql("INSERT INTO saldos VALUES (1, '2603', '999999', 5, 5, 5, 5), (2, '2603', '110505', 1, 2, 3, 4),"
            "(1, '2604', '110505', 7, 7, 7, 7)");
        // P3 carries a physical count at workstation 1 and none at workstation 2; a rebuild
        // covering both zeroes the first row and deletes the second.
        sql("INSERT INTO existencias (Puesto, Mes, CodProducto, EntPAP, SalPAP, EntraPAP, SalidPAP, ConteoFisico, Llave) VALUES "
            "(1, '2603', 'P1', 1, 0, 0, 0, NULL, '1-2603-P1'), (1, '2603', 'P3', 9, 0, 0, 0, 12, '1-2603-P3'),"
            "(2, '2603', 'P3', 4, 0, 0, 0, NULL, '2-2603-P3'), (3, '2603', 'P1', 99, 0, 0, 0, NULL, '3-2603-P1'),"
            "(1, '2604', 'P2', 6, 0, 0, 0, NULL, '1-2604-P2')");
    }

    // Sorted by key, so T1 to T7 sit at indexes 0 to 6 and tests can pick a row by position.
    Filas marcas() {
        return raw().rows(QStringLiteral(
            "SELECT IdTransaccion, PreAprobado, Aprobado, Ok FROM transacciones ORDER BY IdTransaccion"));
    }
    Filas docs() {
        return raw().rows(QStringLiteral(
            "SELECT IdDocEnt, PreAprobado, Aprobado FROM documentosentrada UNION ALL "
            "SELECT IdDocSal, PreAprobado, Aprobado FROM documentossalida ORDER BY 1"));
    }
    Filas saldos() {
        return raw().rows(QStringLiteral(
            "SELECT Sucursal, Mes, Cuenta, CAST(DebitoPAP AS DECIMAL(12,2)), CAST(CreditoPAP AS DECIMAL(12,2)), "
            "CAST(DebitosPAP AS DECIMAL(12,2)), CAST(CreditosPAP AS DECIMAL(12,2)) FROM saldos ORDER BY 1, 2, 3"));
    }
    // A missing physical count comes back as '-', which keeps it distinct from a count of zero.
    Filas existencias() {
        return raw().rows(QStringLiteral(
            "SELECT Puesto, Mes, CodProducto, CAST(EntPAP AS DECIMAL(12,2)), CAST(SalPAP AS DECIMAL(12,2)), "
            "CAST(EntraPAP AS DECIMAL(12,2)), CAST(SalidPAP AS DECIMAL(12,2)), IFNULL(CAST(ConteoFisico AS DECIMAL(12,2)), '-'), "
            "Llave FROM existencias ORDER BY 1, 2, 3"));
    }

    QDate fecha_;
};

}  // namespace

TEST_F(AprobacionTest, MonthApprovalMarksChecksAndRebuilds) {
    const auto r = CorrerScript(raw(), QStringLiteral("AprobarMes"), {QStringLiteral("ACCION = AP"), QStringLiteral("SW = -1")});
    ASSERT_TRUE(r.generado);
    ASSERT_TRUE(r.finalizado) << r.resultado.toStdString();
    // The month check recomputes Ok from diario and clears the marks of vouchers that fail it. T7
    // was fully marked and loses everything.
    EXPECT_EQ(marcas(), Filas({{"T1", "-1", "-1", "-1"},
                               {"T2", "-1", "-1", "-1"},    // differs by 0.5: balanced
                               {"T3", "0", "0", "0"},       // differs by 0.9: marks cleared
                               {"T4", "0", "0", "-1"},      // other branch
                               {"T5", "-1", "-1", "-1"},    // "IN" vouchers balance together
                               {"T6", "-1", "-1", "-1"},
                               {"T7", "0", "0", "0"}}));    // every month of the branch is checked
    // Approval spans the branch's workstations, so E3 at workstation 2 is marked too. E2 keeps its
    // marks even though its voucher T3 lost them.
    EXPECT_EQ(docs(), Filas({{"E1", "-1", "-1"}, {"E2", "-1", "-1"}, {"E3", "-1", "-1"}, {"E4", "0", "0"},
                             {"E5", "-1", "-1"}, {"S1", "-1", "-1"}}));
    // For 110505 the first figure adds T1, T2 and T5 as entered, 100 + 100 + 50 = 250; the third
    // multiplies by Cambio, 200 + 100 + 50 = 350. T3 lost its pre-approval and is left out. The
    // stale 999999 row disappears because the month is rebuilt, not updated.
    EXPECT_EQ(saldos(), Filas({{"1", "2603", "110505", "250.00", "0.00", "350.00", "0.00"},
                               {"1", "2603", "310505", "0.00", "50.00", "0.00", "50.00"},
                               {"1", "2603", "413505", "0.00", "199.50", "0.00", "299.50"},
                               {"1", "2604", "110505", "7.00", "7.00", "7.00", "7.00"},
                               {"2", "2603", "110505", "1.00", "2.00", "3.00", "4.00"}}));
    // P1 takes 10 from E1 and 5 from E2, but EntraPAP has only E1's 10 because ZP has IncluirVI 0.
    // E3 is the reverse: its type has no kardex, so P2 shows 0 and 4. The physical count E5 adds
    // no row.
    EXPECT_EQ(existencias(), Filas({{"1", "2603", "P1", "15.00", "3.00", "10.00", "3.00", "-", "1-2603-P1"},
                                    {"1", "2603", "P3", "0.00", "0.00", "0.00", "0.00", "12.00", "1-2603-P3"},
                                    {"1", "2604", "P2", "6.00", "0.00", "0.00", "0.00", "-", "1-2604-P2"},
                                    {"2", "2603", "P2", "0.00", "0.00", "4.00", "0.00", "-", "2-2603-P2"},
                                    {"3", "2603", "P1", "99.00", "0.00", "0.00", "0.00", "-", "3-2603-P1"}}));

    // Reverting clears both marks and leaves only what other months, branches and counts hold.
    const auto v = CorrerScript(raw(), QStringLiteral("AprobarMes"), {QStringLiteral("ACCION = AP"), QStringLiteral("SW = 0")});
    ASSERT_TRUE(v.finalizado) << v.resultado.toStdString();
    EXPECT_EQ(raw().scalar("SELECT COUNT(*) FROM transacciones WHERE Sucursal = 1 AND Mes = '2603' AND (PreAprobado <> 0 OR Aprobado <> 0)"), "0");
    EXPECT_EQ(saldos(), Filas({{"1", "2604", "110505", "7.00", "7.00", "7.00", "7.00"},
                               {"2", "2603", "110505", "1.00", "2.00", "3.00", "4.00"}}));
    // P1 and P2 lose their rows, while P3 stays at zero because deleting it would lose the count
    // of 12.
    EXPECT_EQ(existencias(), Filas({{"1", "2603", "P3", "0.00", "0.00", "0.00", "0.00", "12.00", "1-2603-P3"},
                                    {"1", "2604", "P2", "6.00", "0.00", "0.00", "0.00", "-", "1-2604-P2"},
                                    {"3", "2603", "P1", "99.00", "0.00", "0.00", "0.00", "-", "3-2603-P1"}}));
}

// With saldos renamed, one of the script's statements fails, and the marks must then read as they
// did before the run.
TEST_F(AprobacionTest, AFailingStatementRollsTheWholeScriptBack) {
    const Filas antes = marcas();
    sql("RENAME TABLE saldos TO saldos_aparte");
    const auto r = CorrerScript(raw(), QStringLiteral("AprobarMes"), {QStringLiteral("ACCION = AP"), QStringLiteral("SW = -1")});
    // The name is restored before an assertion can leave the test, or later tests would find no
    // table. In MySQL a RENAME also commits implicitly, so changes the script had left pending
    // would become permanent and show in the comparison below.
    sql("RENAME TABLE saldos_aparte TO saldos");
    ASSERT_TRUE(r.generado);
    EXPECT_FALSE(r.finalizado);
    EXPECT_TRUE(r.fallida.contains(QStringLiteral("saldos")));
    EXPECT_EQ(marcas(), antes);
    EXPECT_EQ(docs()[0], QStringList({"E1", "0", "0"}));
}

// Three runs on E1 build on one another: approve both marks, withdraw the pre-approval alone, then
// approve again with the voucher's Ok at 0.
TEST_F(AprobacionTest, DocumentApprovalTouchesOnlyItsRowsAndItsMonth) {
    Sesion().fechaProg = VbDate::fromQDate(QDate(2026, 4, 2));  // the session is already in the next month
    // This script goes by the stored Ok and does not recompute it, unlike the month approval: T2
    // stays at 0 below although it would pass the check.
    sql("UPDATE transacciones SET Ok = -1 WHERE IdTransaccion = 'T1'");
    const auto r = CorrerScript(raw(), QStringLiteral("AprobarDoc"),
                                {QStringLiteral("ACCION = AP"), QStringLiteral("SW = -1"), QStringLiteral("IDDOC = E1")});
    ASSERT_TRUE(r.finalizado) << r.resultado.toStdString();
    EXPECT_EQ(marcas(), Filas({{"T1", "-1", "-1", "-1"},
                               {"T2", "0", "0", "0"},
                               {"T3", "-1", "0", "-1"},     // another document's voucher keeps its marks
                               {"T4", "0", "0", "-1"},
                               {"T5", "0", "0", "0"},
                               {"T6", "0", "0", "0"},
                               {"T7", "-1", "-1", "-1"}}));
    EXPECT_EQ(docs()[0], QStringList({"E1", "-1", "-1"}));
    EXPECT_EQ(docs()[1], QStringList({"E2", "0", "0"}));
    // The document's month (2603) is rebuilt; the session's month (2604) and branch 2 are not.
    EXPECT_EQ(saldos(), Filas({{"1", "2603", "110505", "200.00", "0.00", "300.00", "0.00"},
                               {"1", "2603", "413505", "0.00", "199.10", "0.00", "299.10"},
                               {"1", "2604", "110505", "7.00", "7.00", "7.00", "7.00"},
                               {"2", "2603", "110505", "1.00", "2.00", "3.00", "4.00"}}));
    // Only the document's own workstation is rebuilt: the stale 4.00 at workstation 2 stays, while
    // the month approval removes it. P1 is 10 and not 15 because E2 is not pre-approved.
    EXPECT_EQ(existencias(), Filas({{"1", "2603", "P1", "10.00", "0.00", "10.00", "0.00", "-", "1-2603-P1"},
                                    {"1", "2603", "P3", "0.00", "0.00", "0.00", "0.00", "12.00", "1-2603-P3"},
                                    {"1", "2604", "P2", "6.00", "0.00", "0.00", "0.00", "-", "1-2604-P2"},
                                    {"2", "2603", "P3", "4.00", "0.00", "0.00", "0.00", "-", "2-2603-P3"},
                                    {"3", "2603", "P1", "99.00", "0.00", "0.00", "0.00", "-", "3-2603-P1"}}));

    // Reverting only the pre-approval keeps the approval; the document's stock row goes away.
    const auto v = CorrerScript(raw(), QStringLiteral("AprobarDoc"),
                                {QStringLiteral("ACCION = PAP"), QStringLiteral("SW = 0"), QStringLiteral("IDDOC = E1")});
    ASSERT_TRUE(v.finalizado) << v.resultado.toStdString();
    EXPECT_EQ(docs()[0], QStringList({"E1", "0", "-1"}));
    EXPECT_EQ(marcas()[0], QStringList({"T1", "0", "-1", "-1"}));
    // P1 has no physical count, so its row is deleted instead of being kept at zero like P3.
    EXPECT_EQ(raw().scalar("SELECT COUNT(*) FROM existencias WHERE Puesto = 1 AND Mes = '2603' AND CodProducto = 'P1'"), "0");
    // T3 alone is left, 100 at Cambio 1. Before the withdrawal T1 added 100 to the first figure
    // and 100 x 2 to the third, which gave 200 and 300.
    EXPECT_EQ(saldos()[0], QStringList({"1", "2603", "110505", "100.00", "0.00", "100.00", "0.00"}));

    // An unbalanced voucher of the document loses the marks the run gave it.
    sql("UPDATE transacciones SET Ok = 0 WHERE IdTransaccion = 'T1'");
    const auto w = CorrerScript(raw(), QStringLiteral("AprobarDoc"),
                                {QStringLiteral("ACCION = AP"), QStringLiteral("SW = -1"), QStringLiteral("IDDOC = E1")});
    ASSERT_TRUE(w.finalizado);
    // T1 also loses the approval the second run had left. The stored Ok of 0 decides, even though
    // its lines do balance; the document itself keeps both marks.
    EXPECT_EQ(marcas()[0], QStringList({"T1", "0", "0", "0"}));
    EXPECT_EQ(docs()[0], QStringList({"E1", "-1", "-1"}));
}

TEST_F(AprobacionTest, VoucherApprovalRebuildsTheVoucherMonth) {
    // Ok is set by hand because this script does not recompute it either: T1 stays at 0 below
    // though it balances.
    sql("UPDATE transacciones SET Ok = -1 WHERE IdTransaccion = 'T2'");
    const auto r = CorrerScript(raw(), QStringLiteral("AprobarTRANS"),
                                {QStringLiteral("ACCION = AP"), QStringLiteral("SW = -1"), QStringLiteral("IDTRAN = T2"),
                                 QStringLiteral("IDDOC = ")});
    ASSERT_TRUE(r.finalizado) << r.resultado.toStdString();
    EXPECT_EQ(marcas()[1], QStringList({"T2", "-1", "-1", "-1"}));
    EXPECT_EQ(marcas()[0], QStringList({"T1", "0", "0", "0"}));
    // T2 and the already pre-approved T3 make up the month: 99.50 + 99.10 = 198.60 of credit. Both
    // have Cambio 1, so the two pairs of columns agree.
    EXPECT_EQ(saldos(), Filas({{"1", "2603", "110505", "200.00", "0.00", "200.00", "0.00"},
                               {"1", "2603", "413505", "0.00", "198.60", "0.00", "198.60"},
                               {"1", "2604", "110505", "7.00", "7.00", "7.00", "7.00"},
                               {"2", "2603", "110505", "1.00", "2.00", "3.00", "4.00"}}));
    EXPECT_EQ(existencias().size(), 5);  // no document: stock untouched
    // The stale 1.00 in EntPAP (index 3) is still there; a rebuild from the unmarked documents
    // would have removed it.
    EXPECT_EQ(existencias()[0][3], "1.00");
}

TEST_F(AprobacionTest, DayPreApprovalMarksTheDayAndRebuildsTheWorkstationMonth) {
    answers().answerInput("0").text("TodoElMes");
    const auto r = CorrerScript(raw(), QStringLiteral("AprobarDia"), {QStringLiteral("ACCION = PAP"), QStringLiteral("SW = -1")});
    // This script recomputes Ok for the branch's month, so no voucher needs it set beforehand. T5
    // and T6 pass as a pair but get no pre-approval, having no document of the day.
    ASSERT_TRUE(r.finalizado) << r.resultado.toStdString();
    // Documents of the day at workstation 1, but not the physical count (CF) nor E2 (another day).
    EXPECT_EQ(docs(), Filas({{"E1", "-1", "0"}, {"E2", "0", "0"}, {"E3", "0", "0"}, {"E4", "0", "0"},
                             {"E5", "0", "0"}, {"S1", "-1", "0"}}));
    // Vouchers of those documents; the month's check clears T3 (0.9) and leaves T7 (another month).
    EXPECT_EQ(marcas(), Filas({{"T1", "-1", "0", "-1"},
                               {"T2", "-1", "0", "-1"},
                               {"T3", "0", "0", "0"},
                               {"T4", "0", "0", "-1"},
                               {"T5", "0", "0", "-1"},
                               {"T6", "0", "0", "-1"},
                               {"T7", "-1", "-1", "-1"}}));
    // T1 and T2 count: 100 + 100 = 200 of debit as entered, 200 + 100 = 300 with Cambio. T5 and T6
    // are not pre-approved, so 310505 has no row.
    EXPECT_EQ(saldos(), Filas({{"1", "2603", "110505", "200.00", "0.00", "300.00", "0.00"},
                               {"1", "2603", "413505", "0.00", "199.50", "0.00", "299.50"},
                               {"1", "2604", "110505", "7.00", "7.00", "7.00", "7.00"},
                               {"2", "2603", "110505", "1.00", "2.00", "3.00", "4.00"}}));
    // E1's 10 in and S1's 3 out appear in both pairs because ZK and ZS have both flags. The
    // rebuild stops at the session's workstation, so workstation 2 keeps its stale P3.
    EXPECT_EQ(existencias(), Filas({{"1", "2603", "P1", "10.00", "3.00", "10.00", "3.00", "-", "1-2603-P1"},
                                    {"1", "2603", "P3", "0.00", "0.00", "0.00", "0.00", "12.00", "1-2603-P3"},
                                    {"1", "2604", "P2", "6.00", "0.00", "0.00", "0.00", "-", "1-2604-P2"},
                                    {"2", "2603", "P3", "4.00", "0.00", "0.00", "0.00", "-", "2-2603-P3"},
                                    {"3", "2603", "P1", "99.00", "0.00", "0.00", "0.00", "-", "3-2603-P1"}}));
}
