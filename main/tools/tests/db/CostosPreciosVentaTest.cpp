// Costs and sale prices of the product shown: what each permission shows and writes, the
// imported and national cost rules and the history row, and the save failing as a whole.
#include "HerramientasSuite.h"

#include "CostosPreciosVenta.h"

using namespace telvar;
using namespace telvar::tools;
using telvar::test::answers;

class CostosPreciosVentaTest : public fixtures::HerramientasSuite<CostosPreciosVentaTest> {
protected:
    void SetUp() override {
        HerramientasSuite::SetUp();
        if (IsSkipped() || HasFailure()) return;
        raw().exec("DROP TRIGGER IF EXISTS preciob_falla");
        raw().exec("DELETE FROM historial_precios");
        raw().exec("UPDATE preciob SET PrecioVenta01 = 3500, PrecioVenta02 = 3000 WHERE CodProducto = 'GEN001'");
        raw().exec("UPDATE costos SET CostoBase = 2000, Gasto = 0, Impuesto = 380, DescFN = 0, CostoVAL = 2380 "
                   "WHERE CodProducto = 'GEN001'");
        Producto(QStringLiteral("GEN001"));
    }
    void Producto(const QString& codigo) {
        host.sqlRegistro = QStringLiteral("SELECT IdProd, Origen FROM productos WHERE IdProd = '%1'").arg(codigo);
    }
    // The dialog: the values typed, by entry name; what it showed is kept.
    void Teclear(QList<QPair<QString, QString>> valores) {
        host.dialogo = [this, valores](TsrParametros& p) {
            mostradas.clear();
            for (const auto& e : p) mostradas << e->Nombre() + (e->Locked() ? QStringLiteral("*") : QString());
            for (const auto& [n, v] : valores)
                if (TsrParametro* e = p.Buscar(n)) e->setValor(Variant(v));
            return true;
        };
    }
    QString Historial(const char* columnas) {
        return q(QStringLiteral("SELECT CONCAT_WS('|', %1) FROM historial_precios").arg(QLatin1String(columnas)));
    }
    QStringList mostradas;
};

TEST_F(CostosPreciosVentaTest, ARecordBeingEditedIsSavedFirst) {
    host.editado = true;
    permisos = {"02_021", "02_023"};
    answers().answerMessage(vbOK).text(QStringLiteral("Primero debe guardar el Registro"));
    CostosPreciosVenta(host).OpcArtPV_Click();
    EXPECT_EQ(host.dialogos, 0);
    EXPECT_TRUE(pedidos.isEmpty());
}

TEST_F(CostosPreciosVentaTest, PermissionsChooseTheEntriesAndViewingWritesNothing) {
    struct Caso {
        QSet<QString> permisos;
        const char* producto;
        QStringList pedidos;
        QStringList mostradas;   // "*": read-only
    } casos[] = {
        {{}, "GEN001", {"02_021", "02_022", "02_023", "02_024"}, {}},
        {{"02_024"}, "GEN001", {"02_021", "02_022", "02_023", "02_024"}, {"CostoBase*", "GastoNAL*", "Impuesto*"}},
        {{"02_022"}, "GEN001", {"02_021", "02_022", "02_023", "02_024"},
         {"PrecioVenta01*", "PrecioVenta02*", "PrecioVenta03*", "PrecioVenta04*", "PrecioVenta05*"}},
        {{"02_021", "02_023"}, "PAP002", {"02_021", "02_023"},
         {"CostoIMP", "GastoIMP", "CambioCV*", "CostoBase*", "GastoNAL*", "Impuesto*", "PrecioVenta01", "PrecioVenta02",
          "PrecioVenta03", "PrecioVenta04", "PrecioVenta05"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mostradas.join(',').toStdString());
        permisos = c.permisos;
        pedidos.clear();
        mostradas.clear();
        host.dialogos = 0;
        Producto(QString::fromLatin1(c.producto));
        // Typing into read-only entries changes nothing.
        Teclear({{"CostoBase", "1"}, {"PrecioVenta01", "1"}});
        if (!c.permisos.contains("02_021") && !c.permisos.contains("02_023")) {
            CostosPreciosVenta(host).OpcArtPV_Click();
            EXPECT_EQ(q("SELECT COUNT(*) FROM historial_precios"), "0");
            EXPECT_EQ(q("SELECT CostoBase FROM costos WHERE CodProducto = 'GEN001'"), "2000.0000");
        } else {
            host.dialogo = [this](TsrParametros& p) {
                for (const auto& e : p) mostradas << e->Nombre() + (e->Locked() ? QStringLiteral("*") : QString());
                return false;
            };
            CostosPreciosVenta(host).OpcArtPV_Click();
        }
        EXPECT_EQ(pedidos, c.pedidos);
        EXPECT_EQ(mostradas, c.mostradas);
        EXPECT_EQ(host.dialogos, c.permisos.isEmpty() ? 0 : 1);
        EXPECT_FALSE(ed->TransaccionIniciada());
    }
}

TEST_F(CostosPreciosVentaTest, AcceptingWithoutTypingGivesAProductWithoutPricesItsRowAndAHistoryRow) {
    raw().exec("DELETE FROM preciob WHERE CodProducto = 'GEN003'");
    Producto(QStringLiteral("GEN003"));
    permisos = {"02_021"};
    Teclear({});
    CostosPreciosVenta(host).OpcArtPV_Click();
    EXPECT_EQ(q("SELECT CONCAT_WS('|', PrecioVenta01, PrecioVenta05) FROM preciob WHERE CodProducto = 'GEN003'"),
              "0.0000|0.0000");
    EXPECT_EQ(Historial("CodProducto, IFNULL(PrecioVenta01_new, 'null'), IFNULL(CostoVAL_new, 'null')"), "GEN003|null|null");
}

TEST_F(CostosPreciosVentaTest, ImportedCostComesFromTheImportCostAndTheExchangeRate) {
    raw().exec("UPDATE origenes SET CambioCV = 2000 WHERE IdOrigen = 'IMP'");
    raw().exec("UPDATE productos SET CostoIMP = 4, Gasto = 5 WHERE IdProd = 'PAP002'");
    raw().exec("UPDATE costos SET Gasto = 7, Impuesto = 1, CostoVAL = 9008 WHERE CodProducto = 'PAP002'");
    Producto(QStringLiteral("PAP002"));
    permisos = {"02_023"};
    Teclear({{"CostoIMP", "10"}});
    CostosPreciosVenta(host).OpcArtPV_Click();
    EXPECT_EQ(q("SELECT CONCAT_WS('|', CostoIMP, Gasto) FROM productos WHERE IdProd = 'PAP002'"), "10.0000|5.0000");
    EXPECT_EQ(q("SELECT CONCAT_WS('|', CostoBase, Gasto, Impuesto, CostoVAL) FROM costos WHERE CodProducto = 'PAP002'"),
              "20000.0000|7.0000|1.0000|20006.0000");
    EXPECT_EQ(Historial("CostoIMP_old, CostoIMP_new, CostoBase_old, CostoBase_new, CostoVAL_old, CostoVAL_new, "
                        "IFNULL(Gasto_new, 'null')"),
              "4.0000|10.0000|9000.0000|20000.0000|9008.0000|20006.0000|null");
    EXPECT_EQ(q("SELECT COUNT(*) FROM preciob WHERE CodProducto = 'PAP002' AND PrecioVenta01 = 15000"), "1");
}

TEST_F(CostosPreciosVentaTest, NationalTotalAddsTheNewFiguresToTheCurrentOnesLessTheDiscount) {
    raw().exec("UPDATE costos SET CostoBase = 100, Gasto = 10, Impuesto = 19, DescFN = 5, CostoVAL = 124 "
               "WHERE CodProducto = 'GEN001'");
    permisos = {"02_021", "02_023"};
    // An emptied price writes 0; a price typed back to its value is recorded as changed.
    Teclear({{"Impuesto", "20"}, {"PrecioVenta01", ""}, {"PrecioVenta02", "3000"}});
    CostosPreciosVenta(host).OpcArtPV_Click();
    EXPECT_EQ(q("SELECT CONCAT_WS('|', CostoBase, Impuesto, CostoVAL) FROM costos WHERE CodProducto = 'GEN001'"),
              "100.0000|20.0000|125.0000");
    EXPECT_EQ(q("SELECT CONCAT_WS('|', PrecioVenta01, PrecioVenta02) FROM preciob WHERE CodProducto = 'GEN001'"),
              "0.0000|3000.0000");
    EXPECT_EQ(Historial("Impuesto_old, Impuesto_new, CostoVAL_old, CostoVAL_new, PrecioVenta01_old, PrecioVenta01_new, "
                        "PrecioVenta02_old, PrecioVenta02_new, IFNULL(CostoBase_new, 'null')"),
              "19.0000|20.0000|124.0000|125.0000|3500.0000|0.0000|3000.0000|3000.0000|null");
}

TEST_F(CostosPreciosVentaTest, AFailedPriceStatementUndoesTheWholeSaveAndSaysSo) {
    raw().exec("CREATE TRIGGER preciob_falla BEFORE UPDATE ON preciob FOR EACH ROW "
               "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'sin precios'");
    permisos = {"02_021", "02_023"};
    Teclear({{"CostoBase", "2500"}, {"PrecioVenta01", "4000"}});
    answers().answerMessage(vbOK).textContains(QStringLiteral("No se pudieron actualizar los precios de venta"));
    CostosPreciosVenta(host).OpcArtPV_Click();
    raw().exec("DROP TRIGGER preciob_falla");
    EXPECT_FALSE(ed->TransaccionIniciada());
    EXPECT_EQ(q("SELECT CostoBase FROM costos WHERE CodProducto = 'GEN001'"), "2000.0000");
    EXPECT_EQ(q("SELECT COUNT(*) FROM historial_precios"), "0");
}

TEST_F(CostosPreciosVentaTest, AnOpenTransactionStopsTheSaveWithItsMessage) {
    permisos = {"02_021"};
    Teclear({{"PrecioVenta01", "4000"}});
    ASSERT_TRUE(ed->BEGIN());
    answers().answerMessage(vbOK).textContains(QStringLiteral("Ya hay una transaccion Iniciada"));
    CostosPreciosVenta(host).OpcArtPV_Click();
    EXPECT_TRUE(ed->TransaccionIniciada());
    ed->ROLLBACK();
    EXPECT_EQ(q("SELECT PrecioVenta01 FROM preciob WHERE CodProducto = 'GEN001'"), "3500.0000");
}
