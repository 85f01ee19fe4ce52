// The maintenance scripts on a company database: re-pricing, merging two product codes,
// the price-list views and the accounting set-up.
#include <QDate>

#include "CompanyDbSuite.h"
#include "CorrerScript.h"
#include "Scripts.h"
#include "SesionPrg.h"
#include "VbDate.h"

using namespace telvar;
using namespace telvar::test;

namespace {

using Filas = QList<QStringList>;

// Runs the stored maintenance scripts on a company database and compares the tables and views they
// leave with figures worked out by hand. Rows are inserted over the raw connection, CorrerScript
// sets the parameters, generates the SQL and runs it all or nothing on that same connection, and
// the results are read back through it. Generation depends on the session, so its date and
// workstation are set before each test. A run is checked for having finished before its figures
// are looked at, since a failed one says nothing about them.
class MantenimientoTest : public CompanyDbSuite<MantenimientoTest> {
protected:
    void SetUp() override {
        CompanyDbSuite::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        Sesion() = SesionPrg{};
        Sesion().fechaProg = VbDate::fromQDate(QDate(2026, 3, 15));
        Sesion().puesto = 1;
    }
    void TearDown() override { Sesion() = SesionPrg{}; }
    RawOdbc& raw() { return db().raw(); }
    void sql(const char* s) { raw().exec(QString::fromUtf8(s)); }
};

}  // namespace

TEST_F(MantenimientoTest, RepricingFromAListOrTheValuedCost) {
    // Origen decides which percentage applies, UtilidadNAL or UtilidadIMP. RC gets no price and no
    // cost, to show what happens to a line that has no base.
    sql("INSERT INTO productos (IdProd, NomProd, Origen) VALUES ('RA', 'Nacional', 'NAL'), ('RB', 'Importado', 'IMP'), "
        "('RC', 'Sin precio', 'NAL')");
    sql("INSERT INTO preciob (CodProducto, PrecioVenta02) VALUES ('RA', 750), ('RB', 800)");
    // Only RA has a valued cost, which is the base used by list 6 below.
    sql("INSERT INTO costos (CodProducto, CostoVAL) VALUES ('RA', 800)");
    sql("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Mes, Puesto) VALUES ('SR', 'FV', 'R1', '2603', 1)");
    // Each line starts at 1, so a price of 1.0000 after a run means that the line was left alone.
    sql("INSERT INTO itemssalidas (IdSalida, DocRelacionado, CodProducto, Cant, ValorUnit) VALUES "
        "('R1', 'SR', 'RA', 1, 1), ('R2', 'SR', 'RB', 1, 1), ('R3', 'SR', 'RC', 1, 1)");
    // Reads the table again at each call, so it shows the prices after the latest run.
    auto precios = [&] {
        return raw().rows(QStringLiteral("SELECT CodProducto, ValorUnit FROM itemssalidas WHERE DocRelacionado = 'SR' ORDER BY 1"));
    };
    const QStringList comunes = {QStringLiteral("IdDoc = SR"), QStringLiteral("UtilidadNAL = 25"),
                                 QStringLiteral("UtilidadIMP = 20")};
    // Profit on the sale price divides: RA 750 / (1 - 0.25) = 1000 and RB 800 / (1 - 0.20) = 1000.
    // The option is accepted in lower case.
    auto r = CorrerScript(raw(), QStringLiteral("ReliquidarDoc"),
                          comunes + QStringList{QStringLiteral("Lista = 2"), QStringLiteral("CalcularUtilidadSobre = venta")});
    ASSERT_TRUE(r.finalizado) << r.resultado.toStdString();
    EXPECT_EQ(precios(), Filas({{"RA", "1000.0000"}, {"RB", "1000.0000"}, {"RC", "1.0000"}}));

    // Profit on the cost multiplies: RA 750 x 1.25 = 937.5 and RB 800 x 1.20 = 960. The base is
    // the list price again, not the 1000 written by the run before.
    r = CorrerScript(raw(), QStringLiteral("ReliquidarDoc"),
                     comunes + QStringList{QStringLiteral("Lista = 2"), QStringLiteral("CalcularUtilidadSobre = COSTO")});
    ASSERT_TRUE(r.finalizado);
    EXPECT_EQ(precios(), Filas({{"RA", "937.5000"}, {"RB", "960.0000"}, {"RC", "1.0000"}}));

    // List 6 takes the valued cost in place of a price column: 800 x 1.25 = 1000 for RA.
    r = CorrerScript(raw(), QStringLiteral("ReliquidarDoc"),
                     comunes + QStringList{QStringLiteral("Lista = 6"), QStringLiteral("CalcularUtilidadSobre = COSTO")});
    ASSERT_TRUE(r.finalizado);
    EXPECT_EQ(precios()[0], QStringList({"RA", "1000.0000"}));

    // List 7 names no column: the run fails and nothing changes.
    r = CorrerScript(raw(), QStringLiteral("ReliquidarDoc"),
                     comunes + QStringList{QStringLiteral("Lista = 7"), QStringLiteral("CalcularUtilidadSobre = COSTO")});
    // The text is generated without complaint; the failure only comes when the server runs it.
    EXPECT_TRUE(r.generado);
    EXPECT_FALSE(r.finalizado);
    // This 1000 is what the list 6 run wrote.
    EXPECT_EQ(precios()[0], QStringList({"RA", "1000.0000"}));
}

TEST_F(MantenimientoTest, MergingTwoProductCodes) {
    // MA is the code that stays and MB the one merged into it. Their brands, costs and prices
    // differ, so the record of the merge shows which value came from which product.
    sql("INSERT INTO productos (IdProd, NomProd, Marca) VALUES ('MA', 'Queda', 'X'), ('MB', 'Se va', 'Y')");
    sql("INSERT INTO costos (CodProducto, CostoBase, CostoVAL) VALUES ('MA', 10, 11), ('MB', 20, 21)");
    sql("INSERT INTO preciob (CodProducto, PrecioVenta01) VALUES ('MA', 100), ('MB', 200)");
    sql("INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, NumeroDoc, Mes, Puesto) VALUES ('EM', 'FC', 'M1', '2603', 1)");
    sql("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, CodProducto, Cant) VALUES ('M1', 'EM', 'MB', 4), ('M2', 'EM', 'MA', 1)");
    // Workstation 1 has both codes in the same month and workstation 2 only the old one. The key
    // is workstation, month and product, so just renaming MB to MA would collide on workstation 1:
    // its two rows have to be added together.
    sql("INSERT INTO existencias (Puesto, Mes, CodProducto, EntPAP, SalPAP, EntraPAP, SalidPAP, ConteoFisico, Llave) VALUES "
        "(1, '2603', 'MA', 5, 1, 5, 1, NULL, '1-2603-MA'), (1, '2603', 'MB', 2, 0, 2, 0, 3, '1-2603-MB'),"
        "(2, '2603', 'MB', 1, 0, 0, 0, NULL, '2-2603-MB')");
    const auto r = CorrerScript(raw(), QStringLiteral("12CombinarProductos"),
                                {QStringLiteral("CodNuevo = MA"), QStringLiteral("CodViejo = MB")});
    ASSERT_TRUE(r.finalizado) << r.resultado.toStdString();
    // productos_combinados keeps both products as they were before the merge, under the identifier
    // new-old, with the surviving code first.
    EXPECT_EQ(raw().rows(QStringLiteral("SELECT ID, Estado, IdProd, Marca, GastoProd, CostoBase, PrecioVenta01, Orden "
                                        "FROM productos_combinados ORDER BY Orden")),
              Filas({{"MA-MB", "ORIGINAL", "MA", "X", "0.0000", "10.0000", "100.0000", "1"},
                     {"MA-MB", "COMBINADO", "MB", "Y", "0.0000", "20.0000", "200.0000", "2"}}));
    // On workstation 1, in is 5 + 2 = 7 and out 1 + 0 = 1; a null count plus 3 gives 3. On
    // workstation 2 the row changes its code and its null count becomes 0. Llave is rebuilt with
    // spaces where the inserted keys had hyphens. The casts fix two decimals so that the text can
    // be compared.
    EXPECT_EQ(raw().rows(QStringLiteral(
                  "SELECT Puesto, Mes, CodProducto, CAST(EntPAP AS DECIMAL(9,2)), CAST(SalPAP AS DECIMAL(9,2)), "
                  "CAST(EntraPAP AS DECIMAL(9,2)), CAST(SalidPAP AS DECIMAL(9,2)), CAST(ConteoFisico AS DECIMAL(9,2)), Llave "
                  "FROM existencias WHERE CodProducto IN ('MA', 'MB') ORDER BY 1")),
              Filas({{"1", "2603", "MA", "7.00", "1.00", "7.00", "1.00", "3.00", "1 2603 MA"},
                     {"2", "2603", "MA", "1.00", "0.00", "0.00", "0.00", "0.00", "2 2603 MA"}}));
    EXPECT_EQ(raw().scalar("SELECT COUNT(*) FROM productos WHERE IdProd = 'MB'"), "0");
    EXPECT_EQ(raw().scalar("SELECT COUNT(*) FROM costos WHERE CodProducto = 'MB'"), "0");
    EXPECT_EQ(raw().scalar("SELECT COUNT(*) FROM preciob WHERE CodProducto = 'MB'"), "0");
    // Line M1 was entered with MB and now carries MA; M2 had it from the start.
    EXPECT_EQ(raw().scalar("SELECT GROUP_CONCAT(CodProducto ORDER BY IdEntrada) FROM itemsentradas WHERE DocRelacionado = 'EM'"),
              "MA,MA");
}

TEST_F(MantenimientoTest, PriceListViewsTwiceOver) {
    // The second pass finds the views of the first already there and must still finish.
    for (int vez = 0; vez < 2; ++vez) {
        const auto r = CorrerScript(raw(), QStringLiteral("03ActualizacionVentas"), {});
        ASSERT_TRUE(r.finalizado) << r.resultado.toStdString();
    }
    // The same text is stored under its other name.
    EXPECT_TRUE(CorrerScript(raw(), QStringLiteral("06ActualizacionVentas"), {}).finalizado);
    // The two base views do not end alike: this one reaches list 7, while the _lp one stops at 6.
    EXPECT_EQ(raw().scalar("SELECT GROUP_CONCAT(IdLista ORDER BY IdLista) FROM v_listas_base WHERE IdLista >= 6"), "6,7");
    EXPECT_EQ(raw().scalar("SELECT MAX(IdLista) FROM v_listas_base_lp"), "6");
    EXPECT_EQ(raw().scalar("SELECT COUNT(*) FROM v_lista_rpt"),
              raw().scalar("SELECT COUNT(*) FROM tiposcliente WHERE IdTipoCliente < 6"));
    // A list marked as calculated automatically leaves the manual lists at once, as they are a
    // view: the script is not run again.
    sql("UPDATE tiposcliente SET CalcularAuto = -1 WHERE IdTipoCliente = 2");
    EXPECT_EQ(raw().scalar("SELECT COUNT(*) FROM v_listas_manuales WHERE IdLista = 2"), "0");
}

TEST_F(MantenimientoTest, AccountingSetUpMarksSummaryAccounts) {
    // The chart views come from the schema's own text.
    const QString texto = scripts::Scripts::TextoRecurso(QStringLiteral("06ActualizacionContabilidad32"));
    // The text comes back with its include marks already replaced by the views they stand for.
    EXPECT_FALSE(texto.contains(QStringLiteral("#INCLUIR")));
    EXPECT_TRUE(texto.contains(QStringLiteral("CREATE OR REPLACE VIEW `06puc` AS")));
    EXPECT_TRUE(texto.contains(QStringLiteral("CREATE OR REPLACE VIEW `06cuentas` AS")));
    // With these views gone, the script has to create them rather than replace them.
    sql("DROP VIEW `06cuentas`");
    sql("DROP VIEW `06puc`");
    sql("DELETE FROM puc WHERE Codigo LIKE '9999%'");
    // A small chart with three levels: 9999, under it 999905, and under that two auxiliary
    // accounts.
    sql("INSERT INTO puc (Codigo, Descripcion, NaturalezaCta) VALUES ('9999', 'Mayor', 'DEBITO'), "
        "('999905', 'Sub', 'DEBITO'), ('99990501', 'Aux 1', 'DEBITO'), ('99990502', 'Aux 2', 'CREDITO')");
    for (int vez = 0; vez < 2; ++vez) {
        const auto r = CorrerScript(raw(), QStringLiteral("06ActualizacionContabilidad32"), {});
        ASSERT_TRUE(r.finalizado) << r.resultado.toStdString();
    }
    // An eight-digit account gets its first six digits as SubCta, 99990501 giving 999905, while
    // the shorter codes hold themselves. Only 999905, which has auxiliaries directly under it, is
    // marked as summary with -1; 9999 is not. The second run leaves the same marks.
    EXPECT_EQ(raw().rows(QStringLiteral("SELECT Codigo, SubCta, Resumen FROM puc WHERE Codigo LIKE '9999%' ORDER BY 1")),
              Filas({{"9999", "9999", "0"}, {"999905", "999905", "-1"}, {"99990501", "999905", "0"},
                     {"99990502", "999905", "0"}}));
    // The summary account is missing from this view, though its parent and its auxiliaries are in
    // it.
    EXPECT_EQ(raw().scalar("SELECT GROUP_CONCAT(Codigo ORDER BY Codigo) FROM `06pca` WHERE Codigo LIKE '9999%'"),
              "9999,99990501,99990502");
    EXPECT_EQ(raw().scalar("SELECT Mostrar FROM `06puc` WHERE Codigo = '999905'"), "No");
    // The script is not run after this insert, so SubCta has to be filled in as the row is
    // written.
    sql("INSERT INTO puc (Codigo, Descripcion) VALUES ('99990503', 'Aux 3')");
    EXPECT_EQ(raw().scalar("SELECT SubCta FROM puc WHERE Codigo = '99990503'"), "999905");
    // Every view answers.
    for (const char* v : {"06asientos", "06puc", "06cuentas", "06pca", "06puc_act", "06plancuentas"})
        EXPECT_NO_THROW(raw().scalar(QStringLiteral("SELECT COUNT(*) FROM `%1`").arg(QString::fromUtf8(v)))) << v;
}
