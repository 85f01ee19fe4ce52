// Converting a product sold in boxes of twelve to pieces, in one transaction that a failing
// statement undoes as a whole.
#include "HerramientasSuite.h"

#include <QScopeGuard>

#include "CierreAnio.h"

#include "ConvertirUnidades.h"

using namespace telvar;
using namespace telvar::tools;
using telvar::test::answers;

class ConvertirUnidadesTest : public fixtures::HerramientasSuite<ConvertirUnidadesTest> {
protected:
    void SetUp() override {
        HerramientasSuite::SetUp();
        if (IsSkipped() || HasFailure()) return;
        auto& r = raw();
        r.exec("DROP TRIGGER IF EXISTS costos_falla");
        r.exec("SET FOREIGN_KEY_CHECKS = 0");
        r.exec("DELETE FROM itemsentradas");
        r.exec("DELETE FROM documentosentrada");
        r.exec("SET FOREIGN_KEY_CHECKS = 1");
        r.exec("INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, Fecha, Puesto, Mes) VALUES ('E1', 'FC', '2026-03-10', 1, '2603')");
        r.exec("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, CodProducto, Cant) VALUES ('E1-1', 'E1', 'PAP002', 2)");
        r.exec("DELETE FROM itemssalidas WHERE DocRelacionado = 'CU1'");
        r.exec("DELETE FROM documentossalida WHERE IdDocSal = 'CU1'");
        r.exec("UPDATE preciob SET PrecioVenta01 = 120, PrecioVenta03 = 150 WHERE CodProducto = 'PAP002'");
        r.exec("UPDATE costos SET CostoBase = 60 WHERE CodProducto = 'PAP002'");
        r.exec("UPDATE productos SET UndComercial = 'CJ' WHERE IdProd = 'PAP002'");
        permisos = {"01_910"};
        host.sqlRegistro = QStringLiteral("SELECT IdProd, UndComercial FROM productos WHERE IdProd = 'PAP002'");
        host.camposNombre = {{"IdProd", "PAP002"}, {"UndComercial", "CJ"}};
    }
    QString Producto() {
        return q("SELECT CONCAT_WS('|', (SELECT Cant FROM itemsentradas WHERE IdEntrada = 'E1-1'), v.PrecioVenta01, v.PrecioVenta03, "
                 "c.CostoBase, p.UndComercial) FROM productos p JOIN preciob v ON v.CodProducto = p.IdProd "
                 "JOIN costos c ON c.CodProducto = p.IdProd WHERE p.IdProd = 'PAP002'");
    }
    void Pregunta(int respuesta) {
        answers().answerMessage(respuesta).title(QStringLiteral("ADVERTENCIA")).textContains(QString::fromUtf8(
            "Las cantidades se multiplicarán por 12 y los precios se dividirán entre 12"));
    }
};

TEST_F(ConvertirUnidadesTest, ABoxOfTwelveBecomesTwelvePieces) {
    // The year's opening stock: 3 boxes at 18.200, and a sale of 2 boxes at 30.000, one delivered.
    auto& r = raw();
    r.exec("INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, Fecha, Puesto, Mes) VALUES ('I1', 'II', '2026-01-01', 1, '2600')");
    r.exec("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, CodProducto, Cant, ValorUnit) VALUES ('I1-1', 'I1', 'PAP002', 3, 18200)");
    r.exec("INSERT INTO documentossalida (IdDocSal, TipoDocumento, Fecha, Puesto, Mes) VALUES ('CU1', 'TV', '2026-03-11', 1, '2603')");
    r.exec("INSERT INTO itemssalidas (IdSalida, DocRelacionado, CodProducto, Cant, Entregado, ValorUnit, Costo) "
           "VALUES ('CU1-1', 'CU1', 'PAP002', 2, 1, 30000, 18200)");
    Pregunta(vbYes);
    answers().answerMessage(vbOK).text(QStringLiteral("Proceso terminado"));
    ConvertirUnidades(host).cmdConvertirUnd_Click();
    EXPECT_EQ(Producto(), "24.00|10.0000|150.0000|5.0000|1");
    EXPECT_FALSE(ed->TransaccionIniciada());
    // Each line keeps its value: the opening stock 54.600 (the value its voucher carries), the
    // sale 60.000 at a cost of 36.400, 12 of its 24 pieces delivered.
    EXPECT_EQ(q("SELECT CONCAT_WS('|', Cant, ROUND(Cant * ValorUnit, 2)) FROM itemsentradas WHERE IdEntrada = 'I1-1'"), "36.00|54600.00");
    EXPECT_EQ(q("SELECT CONCAT_WS('|', Cant, Entregado, ROUND(Cant * ValorUnit, 2), ROUND(Cant * Costo, 2)) FROM itemssalidas "
                "WHERE IdSalida = 'CU1-1'"),
              "24.00|12.00|60000.00|36400.00");
}

TEST_F(ConvertirUnidadesTest, AFailingStatementLeavesTheProductAsItWas) {
    raw().exec("CREATE TRIGGER costos_falla BEFORE UPDATE ON costos FOR EACH ROW SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'no'");
    Pregunta(vbYes);
    answers().answerMessage(vbOK).text(QString::fromUtf8("Ocurrió un error actualzando [costos]"));
    ConvertirUnidades(host).cmdConvertirUnd_Click();
    raw().exec("DROP TRIGGER costos_falla");
    EXPECT_EQ(Producto(), "2.00|120.0000|150.0000|60.0000|CJ");
    EXPECT_FALSE(ed->TransaccionIniciada());
}

TEST_F(ConvertirUnidadesTest, NothingHappensForSinglePiecesARefusalOrANo) {
    Pregunta(vbNo);
    ConvertirUnidades(host).cmdConvertirUnd_Click();
    for (const char* unidad : {"UND", "NOEXISTE", ""}) {
        host.camposNombre[QStringLiteral("UndComercial")] = QString::fromLatin1(unidad);
        ConvertirUnidades(host).cmdConvertirUnd_Click();
    }
    permisos.clear();
    answers().answerMessage(vbOK).text(QStringLiteral("Usted no es un usuario autorizado"));
    ConvertirUnidades(host).cmdConvertirUnd_Click();
    EXPECT_EQ(Producto(), "2.00|120.0000|150.0000|60.0000|CJ");
}

// On a year "Cerrar Año" closed, a product its months bought keeps its quantities: refused
// before anything, naming the month.
TEST_F(ConvertirUnidadesTest, AProductAClosedMonthBoughtIsNotConverted) {
    const auto reabrir = qScopeGuard([this] { raw().exec("UPDATE meses SET Estado = 'A'"); });
    ASSERT_TRUE(schema::CierreAnio::CerrarMesesAnioAnterior(*ed, QStringLiteral("2027")).startsWith("Los meses de 2026"));
    answers().answerMessage(vbOK).title(QStringLiteral("Mes cerrado")).textContains(QString::fromUtf8(
        "No es posible convertir a unidades el producto << PAP002 >>: el Mes Marzo (2603) ya esta cerrado"));
    ConvertirUnidades(host).cmdConvertirUnd_Click();
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(Producto(), "2.00|120.0000|150.0000|60.0000|CJ");
}
