// The import-order base: its refresh from the import purchases (freight share per unit, the
// latest purchase winning, lines without units per package), a supplier's 'PP' order with the
// base reset in one transaction, a product's sales figures and the open orders' export.
#include "HerramientasSuite.h"

#include "ListaPrecios.h"
#include "PedidosImportacion.h"

using namespace telvar;
using namespace telvar::tools;
using telvar::test::answers;

// Drives the import-order window through its click methods and checks what each leaves in the
// database. The data flows from Compra, which writes a purchase with its warehouse entry, through
// the refresh into basepedidos, read by Base(). The order tests skip the refresh: BaseInicial
// fills basepedidos directly and Planear sets supplier, quantity, costs and position. Expected
// message boxes and picks are queued before the click that asks for them. The last two tests look
// at the sales dialog and the open orders' export through installed callbacks.
class PedidosImportacionTest : public fixtures::HerramientasSuite<PedidosImportacionTest> {
protected:
    void SetUp() override {
        HerramientasSuite::SetUp();
        // A skip or failure in the base SetUp returns only from that function, so it is checked
        // here before the tables are touched.
        if (IsSkipped() || HasFailure()) return;
        Vaciar({"basepedidos", "itemsentradas", "estadisticas_inv"});
        raw().exec("DELETE FROM documentosentrada");
        // Order lines take their numbers from this row. One case below deletes it; INSERT IGNORE
        // restores it or leaves an existing one alone.
        raw().exec("INSERT IGNORE INTO consecutivos (Tabla, Consecutivo) VALUES ('itemsentradas', 0)");
        raw().exec("DROP TRIGGER IF EXISTS t_falla");
        // Freight rates behind the expected shares: 120 for CONT-0001 and 200 for CONT-0002.
        raw().exec("UPDATE contenedores SET VrCmCub = 120 WHERE Salida = 'CONT-0001'");
        raw().exec("UPDATE contenedores SET VrCmCub = 200 WHERE Salida = 'CONT-0002'");
        raw().exec("UPDATE productos SET Origen = 'IMP' WHERE IdProd IN ('GEN001', 'GEN002')");
    }
    // An import purchase 'IM' and the warehouse entry that received it from a container.
    void Compra(const char* id, const char* fecha, int orden, const char* proveedor, const char* contenedor,
                std::initializer_list<const char*> lineas) {
        raw().exec(QStringLiteral("INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, NumeroDoc, Fecha, Orden, CodTercero) "
                                  "VALUES ('%1', 'IM', '%1', '%2', %3, '%4')")
                       .arg(QLatin1String(id), QLatin1String(fecha)).arg(orden).arg(QLatin1String(proveedor)));
        // The entry's id is 'E' plus the purchase's, and DocumentoOrigen points back to it. The
        // container is written on the entry, not on the purchase, so the freight rate is reached
        // from here.
        raw().exec(QStringLiteral("INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, NumeroDoc, Fecha, Orden, DocumentoOrigen, "
                                  "Contenedor) VALUES ('E%1', 'EM', 'E%1', '%2', %3, '%1', '%4')")
                       .arg(QLatin1String(id), QLatin1String(fecha)).arg(orden).arg(QLatin1String(contenedor)));
        int n = 0;
        // `l` is spliced in as SQL values, so text in it needs its own quotes. Line keys count
        // from 1: the second line of IM1 is 'EIM1-2' under document 'EIM1'.
        for (const char* l : lineas)  // "product, units per package, cost, m1, m2, m3"
            raw().exec(QStringLiteral("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, Orden, CodProducto, UndEmp, CostoUS, M1, M2, "
                                      "M3) SELECT 'E%1-%2', 'E%1', %2, %3")
                           .arg(QLatin1String(id)).arg(++n).arg(QLatin1String(l)));
    }
    QString Base(const char* producto) {
        return q(QStringLiteral("SELECT CONCAT_WS('|', UndEmp, CostoUC, GastoUC, IFNULL(FechaUC, '-'), ProveedorUC, Estado) FROM basepedidos "
                                "WHERE CodProducto = '%1'")
                     .arg(QLatin1String(producto)));
    }
    void Planear(const char* producto, double cajas, const char* costoEC, int orden) {
        // `costoEC` goes in as SQL text so that a caller can pass NULL as well as a number.
        // CostoUC stays at 10, the cost used when the order cost is 0.
        raw().exec(QStringLiteral("UPDATE basepedidos SET ProveedorUC = '800000004', Sugerido = 3, PedidoTmp = %2, CostoUC = 10, "
                                  "CostoEC = %3, Orden = %4 WHERE CodProducto = '%1'")
                       .arg(QLatin1String(producto)).arg(cajas).arg(QLatin1String(costoEC)).arg(orden));
    }
    void BaseInicial() {
        // Starts again from column defaults with one unit per package, so no quantity, supplier or
        // state is carried from one case to the next.
        raw().exec("DELETE FROM basepedidos");
        raw().exec("INSERT INTO basepedidos (CodProducto, UndEmp) SELECT IdProd, 1 FROM productos WHERE IdProd IN ('GEN001', 'GEN002', "
                   "'GEN003', 'PAP001')");
    }
    QString Pedidos() { return q("SELECT COUNT(*) FROM documentosentrada WHERE TipoDocumento = 'PP'"); }
};

TEST_F(PedidosImportacionTest, WithoutImportPurchasesNothingIsAdded) {
    answers().answerMessage(vbOK).text(QStringLiteral("No hay Compras Importadas"));
    PedidosImportacion(host).cmdActualizarPI_Click();
    EXPECT_EQ(q("SELECT COUNT(*) FROM basepedidos"), "0");
}

TEST_F(PedidosImportacionTest, TheRefreshTakesTheLatestPurchaseAndItsFreightShare) {
    raw().exec("UPDATE productos SET Activo = 0 WHERE IdProd = 'GEN003'");
    raw().exec("UPDATE productos SET Remate = 1 WHERE IdProd = 'PAP001'");
    // GEN001: 0.5 x 0.4 x 0.3 / 6 x 120 = 1.2; a later purchase on the same date but a higher
    // order gives GEN002 its data; PAP002's line has no units per package: no freight share,
    // and the rest of its purchase is still refreshed.
    Compra("IM1", "2026-01-10", 1, "800000004", "CONT-0001", {"'GEN001', 6, 7.5, 0.5, 0.4, 0.3", "'GEN002', 4, 3, 1, 1, 1",
                                                               "'PAP002', 0, 9, 1, 1, 1"});
    // GEN002 gets 0.5 x 0.5 x 0.4 / 10 x 200 = 2.0 from this purchase: its date ties with IM1, so
    // order 2 beats order 1.
    Compra("IM2", "2026-01-10", 2, "900000003", "CONT-0002", {"'GEN002', 10, 5, 0.5, 0.5, 0.4"});
    // The highest order but an earlier date: the date counts before the order, so the cost 99 must
    // not reach GEN001.
    Compra("IM0", "2025-12-01", 9, "900000003", "CONT-0002", {"'GEN001', 2, 99, 1, 1, 1"});
    answers().answerMessage(vbOK).text(QStringLiteral("Proceso terminado"));
    PedidosImportacion(host).cmdActualizarPI_Click();
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(Base("GEN001"), "6|7.5000|1.2000|2026-01-10|800000004|NORMAL");
    EXPECT_EQ(Base("GEN002"), "10|5.0000|2.0000|2026-01-10|900000003|NORMAL");
    EXPECT_EQ(Base("PAP002"), "0|9.0000|0.0000|2026-01-10|800000004|NORMAL");
    // Inactive, clearance and no-stock products get no row.
    EXPECT_EQ(q("SELECT GROUP_CONCAT(CodProducto ORDER BY CodProducto) FROM basepedidos"), "GEN001,GEN002,PAP002");
    // A row ordered keeps its state through a later refresh.
    raw().exec("UPDATE basepedidos SET Estado = 'PEDIDO' WHERE CodProducto = 'GEN001'");
    answers().answerMessage(vbOK).text(QStringLiteral("Proceso terminado"));
    PedidosImportacion(host).cmdActualizarPI_Click();
    EXPECT_EQ(Base("GEN001"), "6|7.5000|1.2000|2026-01-10|800000004|PEDIDO");
}

TEST_F(PedidosImportacionTest, AnOrderIsWrittenAndItsBaseRowsResetTogether) {
    BaseInicial();
    // CostoEC 0 falls back to CostoUC, so GEN001 is ordered at 10. GEN002 has its own 15.5 and,
    // with Orden 1, becomes the first line although it is planned second.
    Planear("GEN001", 2, "0", 2);
    Planear("GEN002", 1.5, "15.5", 1);
    Planear("GEN003", 0, "NULL", 0);                                 // nothing to order
    raw().exec("UPDATE basepedidos SET ProveedorUC = '900000003', PedidoTmp = 4 WHERE CodProducto = 'PAP001'");  // not imported
    answers().answerPick(0).title(QStringLiteral("Buscar código"));
    answers().answerMessage(vbOK).text(QString::fromUtf8("El pedido se Generó Correctamente"));
    PedidosImportacion(host).cmdGenerarPP_Click();
    EXPECT_ALL_ANSWERED();
    const QString id = q("SELECT IdDocEnt FROM documentosentrada WHERE TipoDocumento = 'PP'");
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(q(QStringLiteral("SELECT CONCAT_WS('|', CodTercero, Puesto, Estado, NumeroDoc <> '') FROM documentosentrada WHERE IdDocEnt = '%1'")
                    .arg(id)),
              "800000004|1|PEDIDO|1");
    // In the base's order, each at its order cost; line keys from the header's.
    EXPECT_EQ(q(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS(':', CodProducto, Sugerido + 0e0, CantCajas + 0e0, CostoUS + 0e0, "
                               "IdEntrada = CONCAT(DocRelacionado, '-', Orden)) ORDER BY Orden) FROM itemsentradas WHERE DocRelacionado = '%1'")
                    .arg(id)),
              "GEN002:3:1.5:15.5:1,GEN001:3:2:10:1");
    // Ordered rows lose Sugerido, PedidoTmp and Orden and turn 'PEDIDO'; GEN003 keeps its Sugerido
    // 3 and PAP001 its 4 packages. Adding 0e0 turns decimals into doubles, so trailing zeros are
    // not printed.
    EXPECT_EQ(q("SELECT GROUP_CONCAT(CONCAT_WS(':', CodProducto, Sugerido + 0e0, PedidoTmp + 0e0, Orden, Estado) ORDER BY CodProducto) "
                "FROM basepedidos"),
              "GEN001:0:0:0:PEDIDO,GEN002:0:0:0:PEDIDO,GEN003:3:0:0:NORMAL,PAP001:0:4:0:NORMAL");
    // Nothing left to order for that supplier: no list, no question.
    PedidosImportacion(host).cmdGenerarPP_Click();
    EXPECT_EQ(Pedidos(), "1");
}

TEST_F(PedidosImportacionTest, AFailingLineLeavesNeitherTheOrderNorTheResets) {
    // `preparar` is the statement that makes the order fail; with a null `mensaje` the error box
    // is expected but its text is not checked.
    const struct {
        const char* caso;
        const char* preparar;
        const char* mensaje;
    } casos[] = {
        {"third line refused",
         "CREATE TRIGGER t_falla BEFORE INSERT ON itemsentradas FOR EACH ROW "
         "IF NEW.CodProducto = 'GEN003' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'rechazada'; END IF",
         "No se pudo insertar un Item en el pedido, el proceso ha sido cancelado"},
        {"no line number", "DELETE FROM consecutivos WHERE Tabla = 'itemsentradas'", nullptr},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        BaseInicial();
        // SetUp marks GEN001 and GEN002 as imported; GEN003 needs it too, or the line to be
        // refused would not be in the order.
        raw().exec("UPDATE productos SET Origen = 'IMP' WHERE IdProd = 'GEN003'");
        Planear("GEN001", 1, "0", 1);
        Planear("GEN002", 1, "0", 2);
        // Orden 3 puts this line last, so two good lines come before the one the trigger refuses
        // and have to be undone with it.
        Planear("GEN003", 1, "0", 3);
        raw().exec(c.preparar);
        answers().answerPick(0);
        if (c.mensaje)
            answers().answerMessage(vbOK).text(QString::fromLatin1(c.mensaje));
        else
            answers().answerMessage(vbOK);
        PedidosImportacion(host).cmdGenerarPP_Click();
        EXPECT_ALL_ANSWERED();
        EXPECT_EQ(Pedidos(), "0");
        // Finds lines left without a header, which the count of orders alone would miss.
        EXPECT_EQ(q("SELECT COUNT(*) FROM itemsentradas i LEFT JOIN documentosentrada d ON d.IdDocEnt = i.DocRelacionado "
                    "WHERE d.IdDocEnt IS NULL"),
                  "0");
        // One package planned on each of three products: a sum of 3 shows that none of their rows
        // was reset.
        EXPECT_EQ(q("SELECT SUM(PedidoTmp) FROM basepedidos"), "3.0000000");
        EXPECT_FALSE(ed->TransaccionIniciada());
        // Undoes both ways of failing, whichever was used, so the next case meets just its own.
        raw().exec("DROP TRIGGER IF EXISTS t_falla");
        raw().exec("INSERT IGNORE INTO consecutivos (Tabla, Consecutivo) VALUES ('itemsentradas', 0)");
    }
}

TEST_F(PedidosImportacionTest, SalesFiguresOfTheProductShownReadOnly) {
    host.sqlRegistro = QStringLiteral("SELECT 'GEN001' AS CodProducto");
    // SetUp emptied estadisticas_inv, so the product has no figures yet and the message comes
    // instead of the dialog.
    answers().answerMessage(vbOK).text(QStringLiteral("No hay historial de ventas de este Articulo, o falta Actualizar "));
    PedidosImportacion(host).ChameleonBtn4_Click();
    EXPECT_ALL_ANSWERED();
    raw().exec("INSERT INTO estadisticas_inv (CodProducto, PrimeraVenta, UltimaVenta, TotalUnds) VALUES ('GEN001', '2026-03-05', "
               "'2026-03-05', 12)");
    QStringList vistos;
    host.dialogo = [&](TsrParametros& p) {
        // Item() counts from 1. A '!' is added to a parameter that is not locked, so a plain
        // 'CodProducto=GEN001' checks value and lock at once.
        for (int i = 1; i <= p.Count(); ++i)
            vistos << p.Item(i).Nombre() + u'=' + p.Item(i).Valor().toText() + (p.Item(i).Locked() ? QString() : QStringLiteral("!"));
        return true;
    };
    PedidosImportacion(host).ChameleonBtn4_Click();
    ASSERT_EQ(vistos.size(), 9);
    EXPECT_EQ(vistos[0], "CodProducto=GEN001");
    // First and last sale on one day: no days, no daily average.
    EXPECT_EQ(vistos.mid(6), (QStringList{"TotalUnds=12", "TotalDias=0", "PromedioDiario=0"}));
}

TEST_F(PedidosImportacionTest, TheOpenOrdersGoToThePageWriter) {
    // PP1 and PP2 are open and give 2 + 3 = 5 packages of GEN001; PP3 is 'RECIBIDO', and its 50
    // would stand out if it were counted.
    raw().exec("INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, NumeroDoc, Estado) VALUES ('PP1', 'PP', '1', 'PEDIDO'), "
               "('PP2', 'PP', '2', 'PEDIDO'), ('PP3', 'PP', '3', 'RECIBIDO')");
    raw().exec("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, CodProducto, CantCajas, UndEmp) VALUES "
               "('PP1-1', 'PP1', 'GEN001', 2, 6), ('PP2-1', 'PP2', 'GEN001', 3, 6), ('PP3-1', 'PP3', 'GEN001', 50, 6)");
    QStringList filas;
    ListaPrecios::InstalarExportarHTML([&](ado::RecordsetPtr rs, const QString&, const QString&, const QString& d) {
        EXPECT_TRUE(d.isEmpty());
        for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext())
            filas << (*rs)[QStringLiteral("Referencia")].Value().toText() + u':' + QString::number((*rs)[QStringLiteral("Cant")].Value().cDbl());
    });
    PedidosImportacion(host).ChameleonBtn3_Click();
    // The installed writer holds `filas` by reference and would outlive it, so an empty one
    // replaces it before the test returns.
    ListaPrecios::InstalarExportarHTML({});
    EXPECT_EQ(filas, QStringList{"300G:5"});
}
