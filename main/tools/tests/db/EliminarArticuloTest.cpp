// Deleting or hiding the product shown: hidden when it has movements, refused with stock,
// deleted with its leftovers in one transaction, or nothing at all when its own row stays.
#include "HerramientasSuite.h"

#include <QScopeGuard>

#include "CierreAnio.h"

#include "EliminarArticulo.h"

using namespace telvar;
using namespace telvar::tools;
using telvar::test::answers;

// Clicks the delete button for product GEN003 through a scripted host and checks what is left in
// the database. SetUp clears documents and stock and puts the product back with its cost and
// price; Documento then adds the movement a test needs. The kind of movement decides the outcome:
// a sale (FV) leads to the offer to hide, while CT, CF and SI documents are deleted with the
// product unless their month is closed. Restos sums up the remaining rows in one string.
class EliminarArticuloTest : public fixtures::HerramientasSuite<EliminarArticuloTest> {
protected:
    void SetUp() override {
        HerramientasSuite::SetUp();
        if (IsSkipped() || HasFailure()) return;
        Vaciar({"itemsentradas", "documentosentrada", "itemssalidas", "documentossalida", "existencias"});
        auto& r = raw();
        // A test that deleted the product leaves it for the next one as the starter has it.
        r.exec("INSERT IGNORE INTO productos (IdProd, NomProd, Marca, Referencia, Categoria, UndComercial, Origen, IVA) "
               "VALUES ('GEN003', 'ARROZ BLANCO', 'GENERICA', '500G', 'GEN', 'UND', 'NAL', 1)");
        r.exec("INSERT IGNORE INTO costos (CodProducto, CostoBase) VALUES ('GEN003', 1800)");
        r.exec("INSERT IGNORE INTO preciob (CodProducto, PrecioVenta01) VALUES ('GEN003', 2800)");
        // INSERT IGNORE leaves an existing row as it is, so a product hidden by an earlier test
        // has to be shown again by this separate update.
        r.exec("UPDATE productos SET Activo = -1 WHERE IdProd = 'GEN003'");
        permisos = {"01_010"};
        host.sqlRegistro = QStringLiteral("SELECT IdProd, NomProd FROM productos WHERE IdProd = 'GEN003'");
        // Runs on ed, the connection whose transaction the tests look at, so that a rollback there
        // covers this delete as well.
        host.eliminar = [this] { return ed->ExecuteSQL(QStringLiteral("DELETE FROM productos WHERE IdProd = 'GEN003'")); };
    }
    // One document of the type with one line of GEN003.
    void Documento(const char* tipo, bool entrada) {
        // Static, so ids go on rising from one test to the next instead of starting again at D1.
        static int n = 0;
        const QString id = QStringLiteral("D%1").arg(++n);
        if (entrada) {
            raw().exec(QStringLiteral("INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, Fecha, Puesto, Mes) "
                                      "VALUES ('%1', '%2', '2026-03-10', 1, '2603')").arg(id, QLatin1String(tipo)));
            // With Cant 0 the line is a movement of the product that brings in no stock, which
            // would be a different reason for refusal.
            raw().exec(QStringLiteral("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, CodProducto, Cant) "
                                      "VALUES ('%1-1', '%1', 'GEN003', 0)").arg(id));
        } else {
            raw().exec(QStringLiteral("INSERT INTO documentossalida (IdDocSal, TipoDocumento, Fecha, Puesto, Mes) "
                                      "VALUES ('%1', '%2', '2026-03-10', 1, '2603')").arg(id, QLatin1String(tipo)));
            raw().exec(QStringLiteral("INSERT INTO itemssalidas (IdSalida, DocRelacionado, CodProducto, Cant) "
                                      "VALUES ('%1-1', '%1', 'GEN003', 0)").arg(id));
        }
    }
    QString Restos() {
        // The order is product, exit lines, entry lines, cost, price: 1|1|0|1|1 is a product with
        // one exit line and no entries. Document headers are not counted.
        return q("SELECT CONCAT_WS('|', (SELECT COUNT(*) FROM productos WHERE IdProd = 'GEN003'), "
                 "(SELECT COUNT(*) FROM itemssalidas WHERE CodProducto = 'GEN003'), "
                 "(SELECT COUNT(*) FROM itemsentradas WHERE CodProducto = 'GEN003'), "
                 "(SELECT COUNT(*) FROM costos WHERE CodProducto = 'GEN003'), "
                 "(SELECT COUNT(*) FROM preciob WHERE CodProducto = 'GEN003'))");
    }
};

TEST_F(EliminarArticuloTest, AProductWithASaleIsOfferedForHiding) {
    Documento("FV", false);
    // No comes first because Yes changes the product: after No it must still be active (-1), after
    // Yes it is hidden (0).
    for (int respuesta : {vbNo, vbYes}) {
        answers().answerMessage(respuesta).title(QStringLiteral("Advertencia"))
            .textContains(QString::fromUtf8("¿Desea Ocultar el Artículo << GEN003 >> ?"));
        EliminarArticulo(host).cmdEliminarArt_Click();
        EXPECT_EQ(q("SELECT Activo FROM productos WHERE IdProd = 'GEN003'"), respuesta == vbYes ? "0" : "-1");
    }
    EXPECT_EQ(Restos(), "1|1|0|1|1");
}

TEST_F(EliminarArticuloTest, QuotationsAndCountsGoWithTheProductInOneTransaction) {
    // One exit line and two entry lines, so Restos would read 1|1|2|1|1 before the click.
    Documento("CT", false);
    Documento("CF", true);
    Documento("SI", true);
    answers().answerMessage(vbYes).text(QStringLiteral("Esta seguro que desea Eliminar el Articulo seleccionado"));
    answers().answerMessage(vbOK).text(QStringLiteral("Proceso terminado"));
    EliminarArticulo(host).cmdEliminarArt_Click();
    EXPECT_EQ(Restos(), "0|0|0|0|0");
    EXPECT_FALSE(ed->TransaccionIniciada());
}

TEST_F(EliminarArticuloTest, WhenTheProductRowStaysEveryDeleteIsUndone) {
    Documento("CT", false);
    // Only the delete of the product's own row fails. The lines, cost and price deleted by the
    // tool must come back with it.
    host.eliminar = [] { return false; };
    answers().answerMessage(vbYes).text(QStringLiteral("Esta seguro que desea Eliminar el Articulo seleccionado"));
    answers().answerMessage(vbOK).text(QStringLiteral("Proceso cancelado por Roolback"));
    EliminarArticulo(host).cmdEliminarArt_Click();
    EXPECT_EQ(Restos(), "1|1|0|1|1");
    EXPECT_FALSE(ed->TransaccionIniciada());
}

TEST_F(EliminarArticuloTest, GuardsAndRefusals) {
    // Being edited: nothing, not even the permission.
    host.editado = true;
    EliminarArticulo(host).cmdEliminarArt_Click();
    // An empty list shows that the editing state is tested before the permission is asked for.
    EXPECT_TRUE(pedidos.isEmpty());
    host.editado = false;
    permisos.clear();
    EliminarArticulo(host).cmdEliminarArt_Click();
    EXPECT_EQ(pedidos, QStringList{"01_010"});
    // Stock at a workstation: told, neither deleted nor hidden.
    permisos = {"01_010"};
    // There are no documents here, so the three units alone cause the refusal, although they
    // belong to an earlier month, 2601.
    raw().exec("INSERT INTO existencias (CodProducto, Puesto, Mes, EntPAP) VALUES ('GEN003', 1, '2601', 3)");
    answers().answerMessage(vbOK).text(QStringLiteral("Este Articulo no se puede Eliminar porque tiene Existencia"));
    EliminarArticulo(host).cmdEliminarArt_Click();
    // The text is the count 1 followed by Activo -1, not two numbers with a dash.
    EXPECT_EQ(q("SELECT CONCAT(COUNT(*), Activo) FROM productos WHERE IdProd = 'GEN003'"), "1-1");
}

// On a year "Cerrar Año" closed, a quotation of its months keeps the product: refused before
// anything, naming the month, and the product may be hidden instead.
TEST_F(EliminarArticuloTest, AQuotationOfAClosedMonthKeepsTheProductWhichMayBeHidden) {
    Documento("CT", false);
    // The guard reopens the months even when the ASSERT below leaves the test early; SetUp does
    // not touch meses.
    const auto reabrir = qScopeGuard([this] { raw().exec("UPDATE meses SET Estado = 'A'"); });
    // The argument is the year after the one closed: 2027 closes 2026 and with it month 2603 of
    // the quotation.
    ASSERT_TRUE(schema::CierreAnio::CerrarMesesAnioAnterior(*ed, QStringLiteral("2027")).startsWith("Los meses de 2026"));
    answers().answerMessage(vbYes).title(QStringLiteral("Advertencia")).textContains(QString::fromUtf8(
        "No es posible eliminar el artículo << GEN003 >>: el Mes Marzo (2603) ya esta cerrado"));
    EliminarArticulo(host).cmdEliminarArt_Click();
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(Restos(), "1|1|0|1|1");
    EXPECT_EQ(q("SELECT Activo FROM productos WHERE IdProd = 'GEN003'"), "0");
}
