// A price list recalculated from a base list or a cost: the refusals before any write, both
// methods, new rows and the backup of the old price, the lists' and the import prices' panels.
#include "HerramientasSuite.h"

#include "GeneralBDDatos.h"
#include "ListaPrecios.h"

using namespace telvar;
using namespace telvar::tools;
using telvar::test::answers;

class ListaPreciosTest : public fixtures::HerramientasSuite<ListaPreciosTest> {
protected:
    void SetUp() override {
        HerramientasSuite::SetUp();
        if (IsSkipped() || HasFailure()) return;
        auto& r = raw();
        r.exec("UPDATE costos SET CostoVAL = 800, CostoPP = 700 WHERE CodProducto = 'GEN001'");
        r.exec("UPDATE costos SET CostoVAL = 500, CostoPP = 400 WHERE CodProducto = 'GEN003'");
        r.exec("UPDATE costos SET CostoVAL = 0, CostoPP = 0 WHERE CodProducto = 'PAP001'");
        r.exec("UPDATE preciob SET BackUP = 0");
        r.exec("DELETE FROM preciob WHERE CodProducto = 'GEN003'");
        r.exec("DELETE FROM configuracion WHERE Opcion = 'REDONDEAR'");
        GeneralBD::OlvidarRedondeo();
        Sesion().calcularUtilidadSobre = QStringLiteral("VENTA");
        permisos = {"03_200", "07_100"};
        host.sqlRegistro = QStringLiteral(
            "SELECT p.IdProd AS codproducto, IFNULL(c.CostoVAL, 0) AS PrecioCosto, IFNULL(c.CostoPP, 0) AS CostoProm, "
            "IFNULL(c.CostoVAL, 0) AS CostoCompra, v.PrecioVenta01, v.PrecioVenta02, v.PrecioVenta03, v.PrecioVenta04, "
            "v.PrecioVenta05 FROM productos p LEFT JOIN costos c ON c.CodProducto = p.IdProd LEFT JOIN preciob v ON "
            "v.CodProducto = p.IdProd WHERE p.IdProd IN ('GEN001', 'GEN003', 'PAP001') ORDER BY p.IdProd");
    }
    void Parametros(const char* lista, const char* base, const char* porcentaje) {
        enAutorizar = [=](TsrParametros& p) {
            p.Item(QStringLiteral("ListaDePrecios")).setValor(Variant(QString::fromLatin1(lista)));
            p.Item(QStringLiteral("ListaBase")).setValor(Variant(QString::fromLatin1(base)));
            p.Item(QStringLiteral("Porcentaje")).setValor(Variant(QString::fromLatin1(porcentaje)));
        };
    }
    QString Lista(int n) {
        return q(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(CodProducto, ':', PrecioVenta0%1, '/', BackUP) ORDER BY CodProducto) "
                                "FROM preciob WHERE CodProducto IN ('GEN001', 'GEN003', 'PAP001')").arg(n));
    }
};

TEST_F(ListaPreciosTest, RefusalsStopBeforeAnyWrite) {
    const QString antes = Lista(3);
    const struct {
        bool importacion;
        const char* lista;
        const char* base;
        const char* porcentaje;
        const char* metodo;
        const char* mensaje;
    } casos[] = {
        {false, "0", "6", "20", "VENTA", "Solo se puede establecer precio de venta a las Listas de 1 a 5"},
        {false, "6", "6", "20", "VENTA", "Solo se puede establecer precio de venta a las Listas de 1 a 5"},
        {false, "3", "7", "20", "VENTA", "Solo se pueden usar como Base las Listas de la 1 a la 6"},
        {true, "3", "8", "20", "VENTA", "Solo se pueden usar como Base las Listas de la 1 a la 5"},
        {false, "3", "6", "1", "VENTA", "La utilidad sobre la venta debe ser menor al 100%"},
        {true, "3", "6", "-10", "COSTO", "Un descuento mayor al 100% daria precios negativos"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mensaje);
        Parametros(c.lista, c.base, c.porcentaje);
        Sesion().calcularUtilidadSobre = QString::fromLatin1(c.metodo);
        answers().answerMessage(vbOK).text(QString::fromUtf8(c.mensaje));
        ListaPrecios host13(host);
        if (c.importacion) host13.cmdRPV_Click();
        else host13.CmdCalcPV_Click();
        EXPECT_ALL_ANSWERED();
    }
    EXPECT_EQ(Lista(3), antes);
    EXPECT_EQ(host.refrescos, 0);
}

TEST_F(ListaPreciosTest, MarginOnTheSalePriceFromTheCostSkippingAZeroBase) {
    Parametros("3", "6", "20");
    answers().answerMessage(vbYes).title(QStringLiteral("Recalcular Precios")).text(QString::fromUtf8(
        "¿Está seguro que desea Recalcular el Precio de Venta para la Lista << 3 >> \\rcon una utilidad del 20% Sobre el << "
        "PrecioCosto >> Por el método de Utilidad sobre VENTA?").replace(QStringLiteral("\\r"), QStringLiteral("\r")));
    ListaPrecios(host).CmdCalcPV_Click();
    // 800 / 0.8 and 500 / 0.8; the product without a cost keeps its list price.
    EXPECT_EQ(Lista(3), "GEN001:1000.0000/0.0000,GEN003:625.0000/0.0000,PAP001:0.0000/0.0000");
    EXPECT_EQ(host.refrescos, 1);
    EXPECT_EQ(pedidos, QStringList{"03_200"});
}

TEST_F(ListaPreciosTest, MarkupOnTheCostKeepsTheOldPriceInTheBackup) {
    Sesion().calcularUtilidadSobre = QStringLiteral("COSTO");
    raw().exec("UPDATE preciob SET PrecioVenta02 = 3000 WHERE CodProducto = 'GEN001'");
    Parametros("2", "6", "0,2");
    answers().answerMessage(vbYes);
    ListaPrecios(host).CmdCalcPV_Click();
    EXPECT_EQ(Lista(2), "GEN001:960.0000/3000.0000,GEN003:600.0000/0.0000,PAP001:4800.0000/0.0000");
}

TEST_F(ListaPreciosTest, ImportPricesFromThePurchaseCostWriteZeroBasesAndABackupOnNewRows) {
    Parametros("4", "7", "-0,1");
    answers().answerMessage(vbYes).textContains(QStringLiteral("con un descuento del 10% Sobre el  << CostoCompra >> ?"));
    ListaPrecios(host).cmdRPV_Click();
    // 800 / 1.1 rounds to four decimals; the zero cost writes a zero price.
    EXPECT_EQ(Lista(4), "GEN001:727.2727/0.0000,GEN003:454.5455/0.0000,PAP001:0.0000/0.0000");
    EXPECT_EQ(pedidos, QStringList{"07_100"});
}

TEST_F(ListaPreciosTest, AFailedWriteAsksAndNoStopsWithoutRefresh) {
    raw().exec("DROP TRIGGER IF EXISTS preciob_falla");
    raw().exec("CREATE TRIGGER preciob_falla BEFORE UPDATE ON preciob FOR EACH ROW SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'no'");
    Parametros("3", "6", "20");
    answers().answerMessage(vbYes);
    answers().answerMessage(vbNo).textContains(QStringLiteral("Ocurrio un error Actualizando Precio de Venta para el Articulo <<GEN001 >>"));
    ListaPrecios(host).CmdCalcPV_Click();
    raw().exec("DROP TRIGGER preciob_falla");
    EXPECT_EQ(host.refrescos, 0);
    EXPECT_EQ(q("SELECT COUNT(*) FROM preciob WHERE CodProducto = 'GEN003'"), "0");
}

TEST_F(ListaPreciosTest, ExportWithoutTheExporterSaysItIsNotAvailable) {
    answers().answerInput(QStringLiteral("02"));
    answers().answerMessage(vbOK).text(QStringLiteral("La exportacion a HTML no esta disponible en este equipo"));
    ListaPrecios(host).ChameleonBtn5_Click();
    QString definiciones;
    ListaPrecios::InstalarExportarHTML([&](ado::RecordsetPtr rs, const QString& llave, const QString& sufijo, const QString& d) {
        EXPECT_TRUE(rs && rs->RecordCount() == 3);
        EXPECT_EQ(llave + sufijo, "CodProducto-1");
        definiciones = d;
    });
    answers().answerInput(QStringLiteral("02"));
    ListaPrecios(host).ChameleonBtn5_Click();
    ListaPrecios::InstalarExportarHTML({});
    EXPECT_TRUE(definiciones.contains(QStringLiteral("Cmp4 = 8 ¬ PrecioVenta02 ¬ PrecioVenta ¬")));
}
