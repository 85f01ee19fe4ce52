// The lines of a sales document as the sales-invoice dialog writes them: keys and order from the
// shared counter (also with two workstations), a counter without a number refusing the line,
// the edited line, the delete and the document total.
#include <gtest/gtest.h>

#include <memory>

#include "CompanyDbSuite.h"
#include "OpenTsrADO.h"
#include "RawOdbc.h"
#include "ScriptedAnswers.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "items/LineasSalida.h"

using namespace telvar;
using namespace telvar::documents::items;

namespace {
// The parse result is dereferenced unchecked, so each literal must be a well-formed amount with a
// point as decimal separator, such as 1000.25.
Currency M(const char* t) { return *Currency::parse(QString::fromLatin1(t)); }
Decimal D(const char* t) { return *Decimal::parse(QString::fromLatin1(t)); }
}  // namespace

class LineasSalidaTest : public test::CompanyDbSuite<LineasSalidaTest> {
protected:
    void SetUp() override {
        CompanyDbSuite::SetUp();
        if (IsSkipped() || HasFailure()) return;
        auto& raw = db().raw();
        // Rows that hang on a document go before the document, and lines before the products they
        // name, so no reference is left to a deleted row. The quote in P'1 makes every statement
        // that carries the product prove its escaping.
        raw.exec("DELETE FROM documentossal_fp");
        raw.exec("DELETE FROM itemssalidas");
        raw.exec("DELETE FROM documentossalida");
        raw.exec("DELETE FROM productos WHERE IdProd IN ('P''1', 'P2')");
        raw.exec("INSERT INTO productos (IdProd, NomProd) VALUES ('P''1', 'uno'), ('P2', 'dos')");
        raw.exec("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto) VALUES "
                 "('7001', 'FV', '7', '2026-03-10', '2603', 1)");
        // The refusal test deletes this counter row, so it is created again if absent and then set
        // to 44. The next number drawn is 45, which the expected keys rely on.
        raw.exec("INSERT IGNORE INTO consecutivos (Tabla, Consecutivo) VALUES ('itemssalidas', 0)");
        raw.exec("UPDATE consecutivos SET Consecutivo = 44 WHERE Tabla = 'itemssalidas'");
        Sesion() = SesionPrg{};
        // Two connections to the same database: one is handed to LineasSalida as its first
        // argument, the other as its second and also lent to the global session as a raw pointer.
        // The fixture keeps ownership of both.
        ed = test::openTsrADO(db().name());
        sesion = test::openTsrADO(db().name());
        ASSERT_TRUE(ed && sesion);
        Sesion().fmED = sesion.get();
    }
    void TearDown() override {
        // The session pointer is cleared here because the fixture's connections are destroyed
        // after TearDown and the global would then dangle.
        Sesion().fmED = nullptr;
        CompanyDbSuite::TearDown();
    }
    // GROUP_CONCAT gives NULL over no rows; IFNULL turns that into an empty string, so an empty
    // table compares equal to "".
    QString Filas() {
        return db().raw().scalar("SELECT IFNULL(GROUP_CONCAT(CONCAT(IdSalida, '|', Orden, '|', CodProducto, '|', Cant, '|', "
                                 "ValorUnit, '|', Iva) ORDER BY Orden SEPARATOR ';'), '') FROM itemssalidas");
    }
    std::unique_ptr<dbaccess::TsrADO> ed;
    std::unique_ptr<dbaccess::TsrADO> sesion;
};

TEST_F(LineasSalidaTest, NewLinesTakeTheirKeyAndOrderFromTheCounter) {
    LineasSalida lineas(*ed, *sesion, "7001");
    QString id;
    // The counter stood at 44, so the line takes 45: the key is the document, a hyphen and the
    // number, and the same number becomes Orden.
    ASSERT_TRUE(lineas.Insertar({"P'1", M("2"), M("590"), D("0.19")}, &id));
    EXPECT_EQ(id, "7001-45");
    // A second workstation drawing from the same counter.
    auto otra = test::openTsrADO(db().name());
    ASSERT_TRUE(otra);
    LineasSalida lineas2(*ed, *otra, "7001");
    ASSERT_TRUE(lineas2.Insertar({"P2", M("1.5"), M("1000.25"), D("0")}, &id));
    EXPECT_EQ(id, "7001-46");
    EXPECT_EQ(Filas(), "7001-45|45|P'1|2.00|590.0000|0.1900;7001-46|46|P2|1.50|1000.2500|0.0000");
    // 2 x 590 = 1180 plus 1.5 x 1000.25 = 1500.375 gives 2680.375. The 19% Iva of the first line
    // is not added.
    EXPECT_EQ(lineas.Subtotal().toString(), "2680.375");

    // An edit replaces product, quantity, value and Iva but leaves Orden and DocRelacionado as
    // they were.
    ASSERT_TRUE(lineas.Actualizar("7001-45", {"P2", M("3"), M("600"), D("0.16")}));
    EXPECT_EQ(db().raw().scalar("SELECT CONCAT(Orden, '|', DocRelacionado, '|', CodProducto, '|', Cant, '|', ValorUnit, '|', "
                                "Iva) FROM itemssalidas WHERE IdSalida = '7001-45'"),
              "45|7001|P2|3.00|600.0000|0.1600");

    EXPECT_TRUE(lineas.Eliminar("7001-46"));
    EXPECT_FALSE(lineas.Eliminar("7001-46"));  // nothing left to delete: silent
    // Only the edited line remains: 3 x 600 = 1800.
    EXPECT_EQ(lineas.Subtotal().toString(), "1800");
    EXPECT_ALL_ANSWERED();
}

TEST_F(LineasSalidaTest, ACounterWithoutANumberRefusesTheLine) {
    db().raw().exec("DELETE FROM consecutivos WHERE Tabla = 'itemssalidas'");
    LineasSalida lineas(*ed, *sesion, "7001");
    test::answers().answerMessage(vbOK).text("Ocurrio un error. El registro no se guardó");
    // A preset value shows that a refused line leaves the caller's key untouched.
    QString id = "x";
    EXPECT_FALSE(lineas.Insertar({"P2", M("1"), M("10"), D("0")}, &id));
    EXPECT_EQ(id, "x");
    EXPECT_EQ(Filas(), "");
    EXPECT_EQ(lineas.Subtotal().toString(), "0");
    EXPECT_ALL_ANSWERED();
}

TEST_F(LineasSalidaTest, AFailedStatementIsToldAndWritesNothing) {
    LineasSalida lineas(*ed, *sesion, "7001");
    test::answers().answerMessage(vbOK).text("Ocurrio un error. El registro no se guardó");
    // The counter has its number here, so the refusal comes from the insert itself and gives the
    // same message.
    EXPECT_FALSE(lineas.Insertar({"NO-EXISTE", M("1"), M("10"), D("0")}));  // no such product
    EXPECT_EQ(Filas(), "");
    EXPECT_ALL_ANSWERED();
}
