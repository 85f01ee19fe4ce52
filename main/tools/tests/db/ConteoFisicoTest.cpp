// The count base of the session's workstation and month: clear, consolidate from the open count
// documents, equal to the book stock; the surplus and shortage documents of the differences and
// the closing of the count documents.
#include "HerramientasSuite.h"

#include "ConteoFisico.h"
#include "FormatoNumeracion.h"

using namespace telvar;
using namespace telvar::tools;
using telvar::test::answers;

// Runs the options menu and the adjustment of the physical count on a small planted stock and
// reads the tables back as text. SetUp gives workstation 1 three counted products in month 2603,
// next to rows of another workstation and another month that must not change. The options rewrite
// baseconteo, which Conteo shows. The adjustment compares count with book stock and writes an SI
// document for surplus and an FI document for shortage, which Lineas and Totales show. Answers are
// queued in the order in which the tool asks.
class ConteoFisicoTest : public fixtures::HerramientasSuite<ConteoFisicoTest> {
protected:
    void SetUp() override {
        HerramientasSuite::SetUp();
        if (IsSkipped() || HasFailure()) return;
        Vaciar({"baseconteo", "existencias", "itemsentradas", "itemssalidas"});
        // Only the types these tests create are deleted, along with the OTRO document that one of
        // them plants.
        raw().exec("DELETE FROM documentosentrada WHERE TipoDocumento IN ('CF', 'SI')");
        raw().exec("DELETE FROM documentossalida WHERE TipoDocumento = 'FI' OR IdDocSal = 'OTRO'");
        // Puts back the counter row that the test of the missing line number deletes.
        raw().exec("INSERT IGNORE INTO consecutivos (Tabla, Consecutivo) VALUES ('itemsentradas', 0)");
        // A trigger outlives the test that creates it, and this one would refuse surplus lines in
        // the tests that follow.
        raw().exec("DROP TRIGGER IF EXISTS t_falla");
        // Workstation 1 in 2603: GEN001 to GEN003 counted; workstation 2 and 2602 are other counts.
        raw().exec("INSERT INTO baseconteo (Puesto, Mes, CodProducto, ConteoFisico) VALUES (1, '2603', 'GEN001', 7), "
                   "(1, '2603', 'GEN002', 4), (1, '2603', 'GEN003', 9), (2, '2603', 'GEN001', 5), (1, '2602', 'GEN001', 6)");
        // GEN001 has no row in 2603: its stock of 5 is carried from 2601, 10 in less 5 out. GEN002
        // has 6.5 and GEN003 has 9, equal to its count.
        raw().exec("INSERT INTO existencias (Puesto, Mes, CodProducto, EntPAP, SalPAP) VALUES (1, '2601', 'GEN001', 10, 5), "
                   "(1, '2603', 'GEN002', 6.5, 0), (1, '2603', 'GEN003', 9, 0), (2, '2603', 'GEN001', 40, 0)");
        // The view shows both workstations, so the tool itself has to keep to workstation 1.
        host.sqlRegistro = QStringLiteral("SELECT IdProd, NombreProd, Puesto, Mes, Exis, ConteoFisico, Diferencia, CostoVal "
                                          "FROM v_conteo_fisico WHERE Mes = '2603' ORDER BY Puesto, IdProd");
    }
    QString Conteo() {
        // Adding 0e0 turns the decimal into a floating number, so 6.5 prints without trailing
        // zeros. An entry such as "12603:GEN001=7" reads workstation 1, month 2603, then product
        // and count.
        return q("SELECT GROUP_CONCAT(CONCAT(Puesto, Mes, ':', CodProducto, '=', ConteoFisico + 0e0) ORDER BY Puesto, Mes, CodProducto) "
                 "FROM baseconteo");
    }
    // Button 0 clears the count, 1 consolidates the count documents and 2 makes the count equal to
    // the stock.
    void Opcion(int boton) { answers().answerButton(boton).title(QStringLiteral("Opciones de Conteo Fisico")); }
    // A count document with its lines ("product, quantity").
    void DocumentoCF(const char* id, const char* mes, int puesto, const char* estado, std::initializer_list<const char*> lineas) {
        raw().exec(QStringLiteral("INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, NumeroDoc, Mes, Puesto, Estado) "
                                  "VALUES ('%1', 'CF', '%1', '%2', %3, '%4')")
                       .arg(QLatin1String(id), QLatin1String(mes)).arg(puesto).arg(QLatin1String(estado)));
        int n = 0;
        // Each entry is pasted into the SELECT as its last two columns, so the product needs its
        // own quotes: "'GEN001', 2". The line keys run CF1-1, CF1-2 and so on.
        for (const char* l : lineas)
            raw().exec(QStringLiteral("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, Orden, CodProducto, Cant) SELECT '%1-%2', '%1', %2, %3")
                           .arg(QLatin1String(id)).arg(++n).arg(QLatin1String(l)));
    }
    // The headers' totals of the adjustment documents, and whether the tool's connection sums
    // headers on its own again.
    QString Totales() {
        // The variable belongs to one database session, so it has to be read over the tool's own
        // connection; raw() would not see it.
        auto rs = host.ed->OpenRS(QStringLiteral("SELECT @totales_diferidos IS NULL"));
        const bool suma = rs && rs->RecordCount() > 0 && (*rs)[0].Value().cLng() == 1;
        return q("SELECT GROUP_CONCAT(t ORDER BY t) FROM (SELECT CONCAT(TipoDocumento, '=', TotalDoc + 0e0) t FROM documentosentrada "
                 "WHERE TipoDocumento = 'SI' UNION ALL SELECT CONCAT(TipoDocumento, '=', TotalDoc + 0e0) FROM documentossalida "
                 "WHERE TipoDocumento = 'FI') x") +
               (suma ? QString() : QStringLiteral(" (deferred)"));
    }
    QString Lineas(const char* tipo, const char* tabla, const char* llave) {
        // A "!" after the price marks a line whose key is not the document's id, a dash and the
        // line's Orden. The sixth letter of the table name, 'e' in itemsentradas and 's' in
        // itemssalidas, picks the header table and its key.
        return q(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(i.CodProducto, ':', i.Cant + 0e0, '@', i.ValorUnit + 0e0, "
                                "IF(i.%3 = CONCAT(d.%4, '-', i.Orden), '', '!')) ORDER BY i.Orden) FROM %2 i JOIN %5 d ON d.%4 = "
                                "i.DocRelacionado WHERE d.TipoDocumento = '%1'")
                     .arg(QLatin1String(tipo), QLatin1String(tabla), QLatin1String(llave),
                          QLatin1String(tabla[5] == 'e' ? "IdDocEnt" : "IdDocSal"),
                          QLatin1String(tabla[5] == 'e' ? "documentosentrada" : "documentossalida")));
    }
};

TEST_F(ConteoFisicoTest, ClearingTouchesTheWholeCountOfTheWorkstationAndMonth) {
    // A filter that hides every row: nothing asked, nothing done.
    host.filtro = QStringLiteral("IdProd = 'XXX'");
    Opcion(0);
    ConteoFisico(host).cmdOpciones_Click();
    EXPECT_ALL_ANSWERED();
    const QString antes = Conteo();
    // The filter shows only GEN001, yet clearing sets GEN002 and GEN003 to 0 as well. The rows
    // stay in the table.
    host.filtro = QStringLiteral("IdProd = 'GEN001'");
    Opcion(0);
    answers().answerMessage(vbNo).title(QStringLiteral("Advertencia"));
    ConteoFisico(host).cmdOpciones_Click();
    EXPECT_EQ(Conteo(), antes);
    Opcion(0);
    answers().answerMessage(vbYes).text(QString::fromUtf8("Está seguro que desa borrar el conteo Físico actual? "));
    ConteoFisico(host).cmdOpciones_Click();
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(Conteo(), "12602:GEN001=6,12603:GEN001=0,12603:GEN002=0,12603:GEN003=0,22603:GEN001=5");
    // Only the run answered with Yes refreshes the view.
    EXPECT_EQ(host.refrescos, 1);
}

// The open documents of workstation 1 in 2603 give GEN001 2 + 3 = 5 and GEN002 1.5, replacing the
// old counts. CF3 is closed, CF4 belongs to workstation 2 and CF5 to 2602; a leak from one of them
// would show as an extra 100.
TEST_F(ConteoFisicoTest, ConsolidatingSumsTheOpenCountDocumentsOfTheWorkstationAndMonth) {
    DocumentoCF("CF1", "2603", 1, "PROCESO", {"'GEN001', 2", "'GEN002', 1.5"});
    DocumentoCF("CF2", "2603", 1, "PROCESO", {"'GEN001', 3"});
    DocumentoCF("CF3", "2603", 1, "CERRADO", {"'GEN001', 100"});
    DocumentoCF("CF4", "2603", 2, "PROCESO", {"'GEN001', 100"});
    DocumentoCF("CF5", "2602", 1, "PROCESO", {"'GEN001', 100"});
    Opcion(1);
    answers().answerMessage(vbYes).text(QStringLiteral("Esta seguro que desea reemplazar el Conteo Fisico Actual"));
    answers().answerMessage(vbOK).textContains(QStringLiteral("Todos los documentos de Conteo Fisico han sido consolidados. "));
    ConteoFisico(host).cmdOpciones_Click();
    EXPECT_ALL_ANSWERED();
    // GEN003 is in no open document: 0.
    EXPECT_EQ(Conteo(), "12602:GEN001=6,12603:GEN001=5,12603:GEN002=1.5,12603:GEN003=0,22603:GEN001=5");
}

TEST_F(ConteoFisicoTest, EscapeLeadsToEqualToStockWhichIgnoresTheFilter) {
    // With no change made there is no refresh, and choosing button 2 below leads to the same
    // question.
    host.filtro = QStringLiteral("IdProd = 'GEN002'");
    // Esc answers the cancel position: "Igual a Existencia", which asks first.
    answers().cancel(Question::Kind::Buttons);
    answers().answerMessage(vbNo).text(QStringLiteral("Esta seguro que desea Hacer   el Conteo Fisico Igual a  la Existencia"));
    ConteoFisico(host).cmdOpciones_Click();
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(host.refrescos, 0);
    Opcion(2);
    answers().answerMessage(vbYes);
    ConteoFisico(host).cmdOpciones_Click();
    EXPECT_ALL_ANSWERED();
    // Every row of workstation 1; workstation 2's row belongs to another count and is left.
    EXPECT_EQ(Conteo(), "12602:GEN001=6,12603:GEN001=5,12603:GEN002=6.5,12603:GEN003=9,22603:GEN001=5");
    EXPECT_EQ(host.refrescos, 1);
}

// Surplus 2 at 2380 makes 4760 and shortage 2.5 at 9520 makes 23800. Both headers must carry these
// totals, with the connection no longer deferring them. Only CF1 is closed, as CF2 is the count of
// workstation 2.
TEST_F(ConteoFisicoTest, AdjustingWritesSurplusAndShortageAndClosesTheCount) {
    DocumentoCF("CF1", "2603", 1, "PROCESO", {"'GEN001', 7"});
    DocumentoCF("CF2", "2603", 2, "PROCESO", {"'GEN001', 5"});
    // GEN001: 7 against 5, +2; GEN002: 4 against 6.5, -2.5; GEN003 even.
    answers().answerMessage(vbYes).text(QString::fromUtf8("Está seguro que desea Ajustar Faltantes y Sobrantes? "));
    answers().answerMessage(vbOK).textContains(QStringLiteral("Se creo el Documento Sobrante de Inventario (SI) No. "));
    answers().answerMessage(vbOK).textContains(QStringLiteral("Se creo el Documento Faltante de Inventario (FI) No. "));
    answers().answerMessage(vbOK).textContains(QString::fromUtf8("Todos los documentos de Conteo Físico han sido cerrados."));
    ConteoFisico(host).cmdAjustar_Click();
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(Lineas("SI", "itemsentradas", "IdEntrada"), "GEN001:2@2380");
    EXPECT_EQ(Lineas("FI", "itemssalidas", "IdSalida"), "GEN002:2.5@9520");
    EXPECT_EQ(Totales(), "FI=23800,SI=4760");
    EXPECT_EQ(q("SELECT GROUP_CONCAT(CONCAT(IdDocEnt, ':', Estado) ORDER BY IdDocEnt) FROM documentosentrada WHERE TipoDocumento = 'CF'"),
              "CF1:CERRADO,CF2:PROCESO");
}

TEST_F(ConteoFisicoTest, AShortageLineNeverOverwritesAnotherDocumentsLine) {
    // GEN002 now equals its stock, while GEN001 falls short by 4 and GEN003 by 8. With no surplus
    // there is no SI document to take the next document number, so the FI gets the one worked out
    // below.
    raw().exec("UPDATE baseconteo SET ConteoFisico = 6.5 WHERE CodProducto = 'GEN002'");
    raw().exec("UPDATE baseconteo SET ConteoFisico = 1 WHERE Puesto = 1 AND Mes = '2603' AND CodProducto IN ('GEN001', 'GEN003')");
    // The key the first shortage line takes already belongs to another document's line.
    const qint64 doc = q("SELECT Consecutivo FROM consecutivos WHERE Tabla = 'documentos'").toLongLong() + 1;
    const qint64 linea = q("SELECT Consecutivo FROM consecutivos WHERE Tabla = 'itemssalidas'").toLongLong() + 1;
    // Built from the next document number and the next line number, so it holds only while nothing
    // else draws from either counter before the adjustment.
    const QString llave = dbaccess::FormatoNumeracion::IdRegistro(Sesion().prefijo, doc) + QStringLiteral("-") + QString::number(linea);
    raw().exec(QStringLiteral("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc) VALUES ('OTRO', 'SM', 'OTRO')"));
    raw().exec(QStringLiteral("INSERT INTO itemssalidas (IdSalida, DocRelacionado, Orden, CodProducto, Cant) VALUES ('%1', 'OTRO', 1, "
                              "'PAP001', 3)")
                   .arg(llave));
    answers().answerMessage(vbYes);
    // Answering No stops after the first failed line; the tool then says that the unfinished FI
    // has to be deleted.
    answers().answerMessage(vbNo).title(QStringLiteral("ADVERTENCIA"))
        .textContains(QString::fromUtf8("Ocurrió un error insertando un item en el Faltante de Inventario No. "));
    answers().answerMessage(vbOK).textContains(QString::fromUtf8("Deberá Eliminar el FI No. "));
    ConteoFisico(host).cmdAjustar_Click();
    EXPECT_ALL_ANSWERED();
    // The planted line keeps its document, product and quantity, so the clash ended in an error
    // and not in a replacement.
    EXPECT_EQ(q(QStringLiteral("SELECT CONCAT(DocRelacionado, ':', CodProducto, ':', Cant + 0e0) FROM itemssalidas WHERE IdSalida = '%1'").arg(llave)),
              "OTRO:PAP001:3");
}

TEST_F(ConteoFisicoTest, FailedSurplusLinesAreListedAndTheClosingAsked) {
    // All three products are now in surplus: 15, 13.5 and 11 over their stock.
    raw().exec("UPDATE baseconteo SET ConteoFisico = 20 WHERE Puesto = 1 AND Mes = '2603'");
    DocumentoCF("CF1", "2603", 1, "PROCESO", {});
    // Refuses two of the three lines, one before and one after GEN002, so the pass has to go on
    // after a failure.
    raw().exec("CREATE TRIGGER t_falla BEFORE INSERT ON itemsentradas FOR EACH ROW "
               "IF NEW.CodProducto IN ('GEN001', 'GEN003') THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'rechazada'; END IF");
    answers().answerMessage(vbYes);
    // Yes carries on with the next line; the failed products are gathered and listed again in the
    // final message.
    answers().answerMessage(vbYes).textContains(QStringLiteral("<< Codigo de producto GEN001 >>"));
    answers().answerMessage(vbYes).textContains(QStringLiteral("<< Codigo de producto GEN003 >>"));
    answers().answerMessage(vbOK).textContains(QStringLiteral(" Con los siguientes errores: \r\nNo se pudo insertar un registro en el SI << Codigo: GEN001"
                                                              "\r\nNo se pudo insertar un registro en el SI << Codigo: GEN003"));
    answers().answerMessage(vbNo).textContains(QString::fromUtf8("¿Desea CERRAR todos los Documentos de Conteo?"));
    ConteoFisico(host).cmdAjustar_Click();
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(Lineas("SI", "itemsentradas", "IdEntrada"), "GEN002:13.5@9520");
    // Only the line that went in counts: 13.5 at 9520 makes 128520.
    EXPECT_EQ(Totales(), "SI=128520");
    // Answering No to the closing question leaves the count document open.
    EXPECT_EQ(q("SELECT Estado FROM documentosentrada WHERE IdDocEnt = 'CF1'"), "PROCESO");
}

// Without its counter row the first surplus line, GEN001, gets no number. The pass ends there, so
// the shortage of GEN002 produces no FI document either.
TEST_F(ConteoFisicoTest, ALineWithoutNumberStopsThePass) {
    raw().exec("DELETE FROM consecutivos WHERE Tabla = 'itemsentradas'");
    answers().answerMessage(vbYes);
    answers().answerMessage(vbOK).textContains(QStringLiteral("No se pudo numerar un item del SI No. "));
    ConteoFisico(host).cmdAjustar_Click();
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(q("SELECT COUNT(*) FROM itemsentradas"), "0");
    EXPECT_EQ(q("SELECT COUNT(*) FROM documentossalida WHERE TipoDocumento = 'FI'"), "0");
}
