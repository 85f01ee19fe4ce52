// Costing of purchases on a company database: the worked example, a first purchase, the
// zero-cost answers, a failure on a middle line, the lines prepared however the run ends, cost
// setting and its refusals, pre-approved stock.
#include <gtest/gtest.h>

#include <QHash>
#include <memory>

#include "CompanyDbSuite.h"
#include "Costeo.h"
#include "GeneralPRGPermisos.h"
#include "OpenTsrADO.h"
#include "RawOdbc.h"
#include "ScriptedAnswers.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrVistas.h"
#include "VbDate.h"

using namespace telvar;
using namespace telvar::documents;
using telvar::dbaccess::TsrADO;

class CosteoTest : public test::CompanyDbSuite<CosteoTest> {
protected:
    void SetUp() override {
        CompanyDbSuite::SetUp();
        if (IsSkipped() || HasFailure()) return;
        auto& raw = db().raw();
        raw.exec("DELETE FROM itemsentradas");
        raw.exec("DELETE FROM documentosentrada");
        raw.exec("DELETE FROM existencias");
        raw.exec("UPDATE productos SET Origen = 'NAL', CostoIMP = 0, Gasto = 0 WHERE IdProd = 'GEN001'");
        raw.exec("UPDATE costos SET CostoBase = 500, Impuesto = 95, Gasto = 10, DescFN = 0, CostoVAL = 605, "
                 "CostoMA = NULL, CostoME = NULL, FechaUC = NULL WHERE CodProducto = 'GEN001'");
        raw.exec("DELETE FROM costos WHERE CodProducto = 'GEN002'");
        raw.exec("INSERT INTO existencias (Puesto, Mes, CodProducto, EntPAP, SalPAP) VALUES (1, '2602', 'GEN001', 120, 20)");
        // Freight 120 over a subtotal of 6000 + 2000: factor 0.015; financial discount 1 %.
        raw.exec("INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, NumeroDoc, Fecha, Mes, Flete, DtoFin) "
                 "VALUES ('D1', 'FC', '1', '2026-03-10', '2603', 120, 0.01)");
        Sesion() = SesionPrg{};
        ed = test::openTsrADO(db().name());
        ASSERT_TRUE(ed);
        dataforms::NuevaVistasAPP();
        campos = {{"Fecha", Variant::fromDate(VbDate::dateSerial(2026, 3, 10))}, {"MetodoGasto", Variant(QString("PORCENTAJE"))}};
        host.ED = ed.get();
        host.IdRS = "D1";
        host.Field = [this](const QString& c, const Variant& d) { return campos.value(c, d); };
        host.TipoDoc = "FC";
        host.ManejaIVA = true;
        host.MesSesion = "2603";
        host.Regimen = "COMUN";
        host.TipoEmpresa = "COMERCIAL";
    }
    void TearDown() override {
        GeneralPRG::InstalarAutorizar({});
        CompanyDbSuite::TearDown();
    }
    void Linea(const QString& id, int orden, const QString& prod, const QString& cant, const QString& valor) {
        db().raw().exec("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, Orden, CodProducto, Cant, ValorUnit) VALUES ('" +
                        id + "', 'D1', " + QString::number(orden) + ", '" + prod + "', " + cant + ", " + valor + ")");
    }
    QString Costos(const QString& prod) {
        return db().raw().scalar("SELECT CONCAT_WS('|', CostoBase, Impuesto, Gasto, DescFN, CostoVAL, CostoPP, CostoUC, "
                                 "CostoMA, CostoME, IFNULL(FechaUC, '-')) FROM costos WHERE CodProducto = '" + prod + "'");
    }
    QString Marcas() {
        return db().raw().scalar("SELECT GROUP_CONCAT(AfectoCosto ORDER BY Orden) FROM itemsentradas WHERE DocRelacionado = 'D1'");
    }
    std::unique_ptr<TsrADO> ed;
    QHash<QString, Variant> campos;
    HostCosteo host;
};

TEST_F(CosteoTest, WeightedAverageOfTheWorkedExampleAndAFirstPurchase) {
    Linea("E1", 1, "GEN001", "10", "600");   // stock 100 before it
    Linea("E2", 2, "GEN002", "4", "500");    // no stock, no cost row
    db().raw().exec("INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, NumeroDoc, Fecha, Mes, Contenedor) "
                    "VALUES ('D0', 'FC', '0', '2026-03-01', '2603', NULL)");
    test::answers().answerInput("si").title("Advertencia");
    Costeo c(host);
    QString id = "otro";
    ASSERT_TRUE(c.PonderarCostos(id, "NAL"));
    EXPECT_EQ(id, "D1");
    // Line: base 600, VAT 19 % = 114, freight 600 x 0.015 = 9, financial discount 6.
    EXPECT_EQ(db().raw().scalar("SELECT CONCAT_WS('|', Iva, CostoIN, CostoIM, CostoFL, DtoFN, Costo) FROM itemsentradas "
                                "WHERE IdEntrada = 'E1'"),
              "0.1900|600.0000|114.0000|9.0000|6.0000|723.0000");
    // (500 x 100 + 600 x 10) / 110 and so on; U = 600 + 114 + 9 - 6.
    EXPECT_EQ(Costos("GEN001"), "509.0909|96.7273|9.9091|0.5455|615.1818|615.1818|717.0000|615.1818|615.1818|2026-03-10");
    EXPECT_EQ(Costos("GEN002"), "500.0000|95.0000|7.5000|5.0000|597.5000|597.5000|597.5000|597.5000|597.5000|2026-03-10");
    EXPECT_EQ(Marcas(), "-1,-1");
    EXPECT_FALSE(ed->TransaccionIniciada());
    // Every header without a container text gets an empty one.
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM documentosentrada WHERE Contenedor IS NULL"), "0");
    // The header's totals carry the rates the costing gave its lines, and the connection's next
    // line writer sums its document again.
    EXPECT_EQ(db().raw().scalar("SELECT CONCAT_WS('|', SubTotal, IVA, TotalDoc) FROM documentosentrada WHERE IdDocEnt = 'D1'"),
              "8000.0000|1520.0000|9520.0000");
    auto diferidos = ed->OpenRS("SELECT @totales_diferidos IS NULL AS libre");
    ASSERT_TRUE(diferidos && !diferidos->isEOF());
    EXPECT_EQ(diferidos->Fields()["libre"].Value().cLng(), 1);

    // Nothing pending: true at once, no question.
    EXPECT_TRUE(c.PonderarCostos(id, "NAL"));
}

TEST_F(CosteoTest, RefusalsBeforeAnyCostIsWritten) {
    Linea("E1", 1, "GEN001", "10", "600");
    Costeo c(host);
    QString id;
    // Not "SI": false, only the cost rows were added.
    test::answers().answerInput("S");
    EXPECT_FALSE(c.PonderarCostos(id, "NAL"));
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM costos WHERE CodProducto = 'GEN002'"), "1");
    // Another month.
    host.MesSesion = "2604";
    Costeo otroMes(host);
    test::answers().answerMessage(vbOK).textContains("Este documento no pertenece a este mes");
    EXPECT_FALSE(otroMes.PonderarCostos(id, "NAL"));
    // No date.
    campos.remove("Fecha");
    Costeo sinFecha(host);
    test::answers().answerMessage(vbOK).text(
        "Este documento no tiene [Fecha]. Hasta que no corrija esto no podrá ponderar costos");
    EXPECT_FALSE(sinFecha.PonderarCostos(id, "NAL"));
    EXPECT_EQ(Marcas(), "0");
    EXPECT_EQ(Costos("GEN001").left(8), "500.0000");
}

TEST_F(CosteoTest, ZeroCostAnswersAndAFailureOnAMiddleLineLeaveNoMark) {
    db().raw().exec("UPDATE costos SET CostoBase = 0, CostoVAL = 0 WHERE CodProducto = 'PAP001'");
    Linea("E1", 1, "GEN001", "10", "600");
    Linea("E2", 2, "PAP001", "3", "0");      // a gift, no stock, no previous cost
    Linea("E3", 3, "GEN003", "2", "1000");
    const QString antes = Costos("GEN001");
    struct Caso {
        int boton;
        bool resultado;
        const char* marcas;
    };
    // Cancelar; Ignorar item; Ponderar Item (ends at the cost-row check); Dejar Pendiente.
    const Caso casos[] = {{0, false, "0,0,0"}, {2, false, "0,0,0"}, {3, true, "-1,0,-1"}};
    for (const auto& caso : casos) {
        db().raw().exec("UPDATE itemsentradas SET AfectoCosto = 0");
        test::answers().answerInput("si");
        test::answers().answerButton(caso.boton).title("Inconsistencia Ponderando Costos").textContains("ADVERTENCIA");
        if (caso.boton == 2)
            test::answers().answerMessage(vbOK).textContains("es un producto Nacional y no tiene Costo en pesos");
        Costeo c(host);
        QString id;
        EXPECT_EQ(c.PonderarCostos(id, "NAL"), caso.resultado) << caso.boton;
        EXPECT_EQ(Marcas(), QString::fromLatin1(caso.marcas)) << caso.boton;
        EXPECT_FALSE(ed->TransaccionIniciada());
        if (!caso.resultado) {
            EXPECT_EQ(Costos("GEN001"), antes) << caso.boton;
        }
        EXPECT_TRUE(test::answers().allConsumed()) << caso.boton;
    }
    // Ignorar item: marked, its product's costs untouched.
    db().raw().exec("UPDATE itemsentradas SET AfectoCosto = 0 WHERE IdEntrada = 'E2'");
    test::answers().answerInput("si");
    test::answers().answerButton(1).title("Inconsistencia Ponderando Costos");
    Costeo c(host);
    QString id;
    EXPECT_TRUE(c.PonderarCostos(id, "NAL"));
    EXPECT_EQ(Marcas(), "-1,-1,-1");
    EXPECT_EQ(db().raw().scalar("SELECT CostoBase FROM costos WHERE CodProducto = 'PAP001'"), "0.0000");
}

TEST_F(CosteoTest, AFailingStatementIsNamedAndWhatCameBeforeItStays) {
    struct Caso {
        const char* disparador;  // makes one write fail
        const char* mensaje;
        const char* iva;         // the line's VAT rate afterwards
    };
    const Caso casos[] = {
        // The freight share: the VAT rates were written before it, the costs never.
        {"CREATE TRIGGER falla BEFORE UPDATE ON itemsentradas FOR EACH ROW "
         "IF NEW.CostoFL <> OLD.CostoFL THEN SIGNAL SQLSTATE '45000'; END IF",
         "Ocurrió un error actualizando la variable [CostoFL]", "0.1900"},
        // The cost rows: nothing of the lines' costing stays, the line is still pending.
        {"CREATE TRIGGER falla BEFORE UPDATE ON costos FOR EACH ROW SIGNAL SQLSTATE '45000'",
         "Ocurrió un error mientras intentaba ponderar costos", "0.1900"},
    };
    Linea("E1", 1, "GEN001", "10", "600");
    const QString antes = Costos("GEN001");
    for (const auto& caso : casos) {
        db().raw().exec("UPDATE itemsentradas SET Iva = 0, CostoFL = 0");
        db().raw().exec(caso.disparador);
        test::answers().answerInput("si");
        test::answers().answerMessage(vbOK).textContains(QString::fromUtf8(caso.mensaje));
        Costeo c(host);
        QString id;
        EXPECT_FALSE(c.PonderarCostos(id, "NAL")) << caso.mensaje;
        db().raw().exec("DROP TRIGGER falla");
        EXPECT_TRUE(test::answers().allConsumed()) << caso.mensaje;
        EXPECT_FALSE(ed->TransaccionIniciada());
        EXPECT_EQ(db().raw().scalar("SELECT Iva FROM itemsentradas WHERE IdEntrada = 'E1'"), caso.iva) << caso.mensaje;
        EXPECT_EQ(Marcas(), "0") << caso.mensaje;
        EXPECT_EQ(Costos("GEN001"), antes) << caso.mensaje;
    }
}

TEST_F(CosteoTest, EveryLineIsPreparedWhetherTheRunEndsOrStops) {
    db().raw().exec("UPDATE costos SET CostoBase = 0, CostoVAL = 0 WHERE CodProducto = 'PAP001'");
    Linea("E1", 1, "GEN001", "10", "600");
    Linea("E2", 2, "PAP001", "3", "0");      // a gift: the dialog
    Linea("E3", 3, "GEN003", "2", "1000");   // costed in an earlier run, at no VAT
    const QString ivaRegalo = db().raw().scalar("SELECT CAST(t.PorIva / 100 AS DECIMAL(7,4)) FROM productos p "
                                                "JOIN tarifas t ON t.IdTar = p.IVA WHERE p.IdProd = 'PAP001'");
    struct Caso {
        int boton;
        bool resultado;
        const char* marcas;
    };
    // Cancelar stops the run before any write; Dejar Pendiente ends it in its final write.
    const Caso casos[] = {{0, false, "0,0,-1"}, {3, true, "-1,0,-1"}};
    for (const auto& caso : casos) {
        db().raw().exec("UPDATE itemsentradas SET AfectoCosto = IF(IdEntrada = 'E3', -1, 0), Iva = 0, CostoFL = 0, Costo = 0, "
                        "CostoIN = 0, CostoIM = 0, DtoFN = 0");
        test::answers().answerInput("si");
        test::answers().answerButton(caso.boton).title("Inconsistencia Ponderando Costos");
        Costeo c(host);
        QString id;
        EXPECT_EQ(c.PonderarCostos(id, "NAL"), caso.resultado) << caso.boton;
        EXPECT_EQ(Marcas(), QString::fromLatin1(caso.marcas)) << caso.boton;
        // Freight 120 over the subtotal 8000: 0.015; financial discount 1 %. The pending lines
        // take their rates; the costed one keeps its own, its cost columns are made again.
        EXPECT_EQ(db().raw().scalar("SELECT GROUP_CONCAT(CONCAT_WS('|', Iva, CostoIN, CostoIM, CostoFL, DtoFN, Costo) "
                                    "ORDER BY Orden SEPARATOR ' ') FROM itemsentradas"),
                  "0.1900|600.0000|114.0000|9.0000|6.0000|723.0000 " + ivaRegalo +
                      "|0.0000|0.0000|0.0000|0.0000|0.0000 0.0000|1000.0000|0.0000|15.0000|10.0000|1015.0000")
            << caso.boton;
        // The header is summed with the new rates, and the connection's next writer sums again.
        EXPECT_EQ(db().raw().scalar("SELECT IVA FROM documentosentrada WHERE IdDocEnt = 'D1'"), "1140.0000") << caso.boton;
        auto diferidos = ed->OpenRS("SELECT @totales_diferidos IS NULL AS libre");
        ASSERT_TRUE(diferidos && !diferidos->isEOF());
        EXPECT_EQ(diferidos->Fields()["libre"].Value().cLng(), 1);
        EXPECT_TRUE(test::answers().allConsumed()) << caso.boton;
    }
}

TEST_F(CosteoTest, AnImportedPurchaseAveragesTheForeignCostAndKeepsTheOldOne) {
    auto& raw = db().raw();
    raw.exec("UPDATE productos SET Origen = 'IMP', CostoIMP = 18, Gasto = 0 WHERE IdProd = 'GEN001'");
    raw.exec("UPDATE existencias SET EntPAP = 70, SalPAP = 20 WHERE CodProducto = 'GEN001'");  // stock 50
    Linea("E1", 1, "GEN001", "10", "600");
    raw.exec("UPDATE itemsentradas SET CostoUS = 20 WHERE IdEntrada = 'E1'");
    test::answers().answerInput("si");
    Costeo c(host);
    QString id;
    ASSERT_TRUE(c.PonderarCostos(id, "IMP"));
    // (18 x 50 + 20 x 10) / 60; the freight share 600 x 120 / 6000 = 12 weighs against no expense.
    EXPECT_EQ(raw.scalar("SELECT CONCAT_WS('|', CostoIMP, Gasto) FROM productos WHERE IdProd = 'GEN001'"), "18.3333|2.0000");
    EXPECT_EQ(raw.scalar("SELECT CONCAT_WS('|', bk_CostoIMP, bk_GastoIMP, AfectoCosto) FROM itemsentradas"), "18.0000|0.0000|-1");
    EXPECT_FALSE(ed->TransaccionIniciada());
    EXPECT_TRUE(test::answers().allConsumed());
    // Reverted, the foreign cost and its expense are those it found; costed again, it weighs once.
    ASSERT_TRUE(c.RevertirCosteo("D1"));
    EXPECT_EQ(raw.scalar("SELECT CONCAT_WS('|', CostoIMP, Gasto) FROM productos WHERE IdProd = 'GEN001'"), "18.0000|0.0000");
    test::answers().answerInput("si");
    ASSERT_TRUE(c.PonderarCostos(id, "IMP"));
    EXPECT_EQ(raw.scalar("SELECT CONCAT_WS('|', CostoIMP, Gasto) FROM productos WHERE IdProd = 'GEN001'"), "18.3333|2.0000");

    // Without stock, a national purchase of it without a foreign cost asks; No leaves everything
    // as it was.
    raw.exec("UPDATE itemsentradas SET AfectoCosto = 0, CostoUS = 0");
    raw.exec("UPDATE existencias SET EntPAP = 20 WHERE CodProducto = 'GEN001'");
    test::answers().answerInput("si");
    test::answers().answerMessage(vbNo).title("Advertencia").textContains(
        "El item No. 1 corresponde a un producto Importado y no tiene CostoUS");
    EXPECT_FALSE(c.PonderarCostos(id, "NAL"));
    EXPECT_EQ(Marcas(), "0");
    EXPECT_EQ(raw.scalar("SELECT CostoIMP FROM productos WHERE IdProd = 'GEN001'"), "18.3333");
    EXPECT_FALSE(ed->TransaccionIniciada());
    EXPECT_TRUE(test::answers().allConsumed());
}

// Two lines of one product whose keys sort unlike their order: taken out of the average, the
// purchase leaves the cost it found, however the rows were written.
TEST_F(CosteoTest, APurchaseTakenOutOfTheAverageLeavesTheCostItFound) {
    db().raw().exec("UPDATE documentosentrada SET Flete = 0, DtoFin = 0");
    Linea("E2", 1, "GEN001", "10", "610");
    Linea("E1", 2, "GEN001", "20", "770");
    test::answers().answerInput("si");
    Costeo c(host);
    QString id;
    ASSERT_TRUE(c.PonderarCostos(id, "NAL"));
    // (100 x 500 + 10 x 610) / 110 = 510, then (110 x 510 + 20 x 770) / 130 = 71,500 / 130 = 550.
    EXPECT_EQ(Costos("GEN001").section(u'|', 0, 0), "550.0000");
    ASSERT_TRUE(Costeo::Repromediar(*ed, "D1", true));
    EXPECT_EQ(Costos("GEN001").section(u'|', 0, 5), "500.0000|95.0000|10.0000|0.0000|605.0000|605.0000");
    ASSERT_TRUE(Costeo::Repromediar(*ed, "D1", false));
    EXPECT_EQ(Costos("GEN001").section(u'|', 0, 0), "550.0000");
    // Reverted, it gives its weighing back; costed again, it weighs once.
    ASSERT_TRUE(c.RevertirCosteo("D1"));
    EXPECT_EQ(Marcas(), "0,0");
    EXPECT_EQ(Costos("GEN001").section(u'|', 0, 0), "500.0000");
    test::answers().answerInput("si");
    ASSERT_TRUE(c.PonderarCostos(id, "NAL"));
    EXPECT_EQ(Costos("GEN001").section(u'|', 0, 0), "550.0000");
}

TEST_F(CosteoTest, ALineWithoutQuantityIsRefused) {
    Linea("E1", 1, "GEN001", "0", "600");
    test::answers().answerInput("si");
    test::answers().answerMessage(vbOK).textContains(" no tiene Cant");
    Costeo c(host);
    QString id;
    EXPECT_FALSE(c.PonderarCostos(id, "NAL"));
    EXPECT_EQ(Marcas(), "0");
}

TEST_F(CosteoTest, CostSettingTakesThePurchaseValuesAndNeedsItsPermission) {
    Linea("E1", 1, "GEN001", "10", "600");
    db().raw().exec("UPDATE documentosentrada SET Flete = 0, DtoFin = 0");
    Costeo c(host);
    QString id;
    // Without the permission nothing is written.
    GeneralPRG::InstalarAutorizar([](const QString&, const QString&, int, const QString&, QString&, QString&,
                                     const QString&, QString&, TsrParametros*, ado::RecordsetPtr*) { return false; });
    EXPECT_FALSE(c.EstablecerCostos(id, "NAL"));
    EXPECT_EQ(Marcas(), "0");
    QString pedido;
    GeneralPRG::InstalarAutorizar([&pedido](const QString& codigo, const QString&, int, const QString&, QString&,
                                            QString&, const QString&, QString&, TsrParametros*, ado::RecordsetPtr*) {
        pedido = codigo;
        return true;
    });
    test::answers().answerInput("Si").title("Advertencia").textContains("¿Realmente desea Costear");
    EXPECT_TRUE(c.EstablecerCostos(id, "NAL"));
    EXPECT_EQ(pedido, "02_035");
    EXPECT_EQ(Costos("GEN001"), "600.0000|114.0000|0.0000|0.0000|714.0000|714.0000|714.0000|714.0000|714.0000|2026-03-10");
    // Annulled, the cost before it comes back.
    ASSERT_TRUE(Costeo::Repromediar(*ed, "D1", true));
    EXPECT_EQ(Costos("GEN001").section(u'|', 0, 5), "500.0000|95.0000|10.0000|0.0000|605.0000|605.0000");
    // A second run finds nothing pending.
    test::answers().answerMessage(vbOK).textContains("Esta compra ya << Ponderó Costos >>");
    EXPECT_FALSE(c.EstablecerCostos(id, "NAL"));
    // Reverted, it can run again.
    ASSERT_TRUE(c.RevertirCosteo("D1"));
    EXPECT_EQ(Marcas(), "0");
}

// A pre-approved purchase of a type that handles pending quantities brought only what was received
// into the stock: that is what comes out of it before its lines are averaged.
TEST_F(CosteoTest, APreApprovedPurchaseTakesOutWhatItsApprovalBrought) {
    auto& raw = db().raw();
    // 100 on hand before it, and the 4 of its 10 received.
    raw.exec("UPDATE existencias SET EntPAP = 124 WHERE CodProducto = 'GEN001'");
    raw.exec("UPDATE documentosentrada SET PreAprobado = -1 WHERE IdDocEnt = 'D1'");
    Linea("E1", 1, "GEN001", "10", "600");
    raw.exec("UPDATE itemsentradas SET Recibido = 4 WHERE IdEntrada = 'E1'");
    test::answers().answerInput("si").title("Advertencia");
    Costeo c(host);
    QString id;
    ASSERT_TRUE(c.PonderarCostos(id, "NAL"));
    // As over a stock of 100: (500 x 100 + 600 x 10) / 110.
    EXPECT_EQ(raw.scalar("SELECT ExisCosto FROM itemsentradas WHERE IdEntrada = 'E1'"), "100.0000");
    EXPECT_EQ(Costos("GEN001").section(u'|', 0, 0), "509.0909");
}

// Pre-approved stock: an opening stock document, never costed, counts in full; a pre-approved
// purchase counts the lines it costed, not those it left pending.
TEST_F(CosteoTest, PreApprovedStockLeavesOutAnotherPurchasesPendingLines) {
    auto& raw = db().raw();
    raw.exec("UPDATE documentosentrada SET Flete = 0, DtoFin = 0");
    // 100 on hand, 40 of the opening stock and 10 + 5 of a purchase besides, all pre-approved.
    raw.exec("UPDATE existencias SET EntPAP = 175 WHERE CodProducto = 'GEN001'");
    raw.exec("INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, NumeroDoc, Fecha, Mes, PreAprobado) VALUES "
             "('D2', 'II', '2', '2026-03-01', '2603', -1), ('D3', 'FC', '3', '2026-03-02', '2603', -1)");
    raw.exec("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, Orden, CodProducto, Cant, Recibido, ValorUnit, AfectoCosto) "
             "VALUES ('I1', 'D2', 1, 'GEN001', 40, 40, 500, 0), ('C1', 'D3', 1, 'GEN001', 10, 10, 500, -1), "
             "('C2', 'D3', 2, 'GEN001', 5, 5, 0, 0)");
    Linea("E1", 1, "GEN001", "10", "600");
    test::answers().answerInput("si");
    Costeo c(host);
    QString id;
    ASSERT_TRUE(c.PonderarCostos(id, "NAL"));
    // Over 175 - 20 - 5 = 150: (500 x 150 + 600 x 10) / 160 = 81,000 / 160 = 506.25;
    // VAT (95 x 150 + 114 x 10) / 160 = 15,390 / 160 = 96.1875; freight 10 x 150 / 160 = 9.375.
    EXPECT_EQ(raw.scalar("SELECT ExisCosto FROM itemsentradas WHERE IdEntrada = 'E1'"), "150.0000");
    EXPECT_EQ(Costos("GEN001").section(u'|', 0, 4), "506.2500|96.1875|9.3750|0.0000|611.8125");
}
