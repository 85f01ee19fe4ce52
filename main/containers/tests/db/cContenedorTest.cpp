// The container object on a company database: the summary selection, the run log, the document
// lists, the costing, the regeneration of the EM lines and the value per cubic unit of guides.
#include "ContenedorSuite.h"

#include <QDir>
#include <QFile>

#include "GeneralPRG.h"
#include "VbFormat.h"

using namespace telvar;
using namespace telvar::containers;

// Loads containers into cContenedor and compares its figures, the rows it writes and its dialogs
// with amounts worked out by hand. Tests seed rows through Completo or the base helpers, select
// the container, usually through Cargar, and then call the operation under test. Where a test
// changes the container's row behind a loaded object, it selects the container again. Costear and
// GenerarEntrada report their ending in a code and a text; an empty code also comes back from some
// runs that wrote nothing, so the rows are checked as well.
class cContenedorTest : public fixtures::ContenedorSuite<cContenedorTest> {
protected:
    // The data object has to be set before the number, because setIdConte reads the database at
    // once and refuses the selection without it. The fixture keeps ownership of the connection, so
    // it must outlive the returned object.
    std::unique_ptr<cContenedor> Cargar(const QString& salida) {
        auto c = std::make_unique<cContenedor>();
        c->ED = ed.get();
        c->setIdConte(salida);
        return c;
    }
    // A COMPLETO container with expenses 1000 and 8 cubic units over two EM lines.
    void Completo(const QString& salida = QStringLiteral("C1")) {
        Contenedor(salida, QStringLiteral("'COMPLETO'"));
        // The keys are built from the container's number, so a test can hold several containers
        // without clashes.
        EM(salida + QStringLiteral("-EM"), salida);
        // 0.5 x 0.4 x 0.5 = 0.1 per box, 40 boxes: 4; 2 x 2 x 1 = 4 per box, 1 box: 4.
        LineaEM(salida + QStringLiteral("-EM"), 1, QStringLiteral("GEN001"), "40", "10", "2", "0.5", "0.4", "0.5");
        LineaEM(salida + QStringLiteral("-EM"), 2, QStringLiteral("GEN002"), "1", "4", "5", "2", "2", "1");
        // 500 at an exchange of 2 gives the 1000 of expenses; over 4 + 4 = 8 cubic units that is
        // 125 each.
        Gasto(salida + QStringLiteral("-G"), salida, "500", "2");
    }
};

TEST_F(cContenedorTest, SummaryByTypeFollowsTheWorkedExamples) {
    // Each row gives a type, its inputs and the expected summary. Volume types divide expense by
    // volume: 1000 / 8 = 125 and 1000 / 3 = 333.3333, written raw as 3333333 because Currency
    // keeps four decimals. SIN CUBICAJE divides by the goods' local value instead: 500 / 10000 =
    // 0.05. Types are SQL literals with their quotes, so that NULL can be one of them.
    struct Caso {
        const char* tipo;
        const char* gasto;
        const char* cajas;   // boxes of 1 cubic unit
        Currency vr;
        double porcentaje;
        bool valido;
    } casos[] = {
        {"'COMPLETO'", "1000", "8", Currency::fromInt(125), 0, true},
        {"'consolidado'", "1000", "3", Currency::fromRaw(3333333), 0, true},
        {"'SIN CUBICAJE'", "500", "10", Currency(), 0.05, true},   // 10 boxes x 1 x 1 USD x 1000
        {"'SIN CUBICAJE'", "0", "10", Currency(), 0, true},
        {"NULL", "1000", "8", Currency(), 0, false},
    };
    int n = 0;
    for (const auto& c : casos) {
        // Each case gets its own container number, as rows of earlier cases stay in the tables.
        const QString s = QStringLiteral("S%1").arg(++n);
        Contenedor(s, QString::fromLatin1(c.tipo), "1", "1000");
        // The flags are set to true in every case, as 1 and as -1. That makes the false ones of
        // the NULL type meaningful: an invalid container does not pass on what its row says.
        raw().exec(QStringLiteral("UPDATE contenedores SET Aprobado = 1, Facturado = 0, AfectoCosto = -1 WHERE Salida = '%1'").arg(s));
        EM(s + QStringLiteral("E"), s, "1000");
        raw().exec(QStringLiteral("UPDATE documentosentrada SET TasaCambio = 1000 WHERE IdDocEnt = '%1E'").arg(s));
        // One unit per box at 1 USD and sides of 1, so the box count is the volume and, times the
        // rate of 1000, also the local value.
        LineaEM(s + QStringLiteral("E"), 1, QStringLiteral("GEN001"), QString::fromLatin1(c.cajas), "1", "1", "1", "1", "1");
        // The case of 0 has no expense voucher at all, which must give a percentage of 0.
        if (QString::fromLatin1(c.gasto) != QStringLiteral("0")) Gasto(s + QStringLiteral("G"), s, QString::fromLatin1(c.gasto));
        if (!c.valido) test::answers();  // only the status bar hears about it
        auto k = Cargar(s);
        SCOPED_TRACE(c.tipo);
        EXPECT_EQ(k->VrCmCub(), c.vr);
        EXPECT_NEAR(k->PorcentajeGastos(), c.porcentaje, 1e-12);
        EXPECT_EQ(k->AfectoCostos(), c.valido);
        EXPECT_EQ(k->Aprobado(), c.valido);
        EXPECT_FALSE(k->Facturado());
        // These two states are not set by the update and must read false even for valid
        // containers.
        EXPECT_FALSE(k->Cerrado() || k->Trasladado());
    }
}

TEST_F(cContenedorTest, TheExpensesAreTheCostAccountsDebitsOverTheVolumeWithItsDecimals) {
    // The figures are chosen so that rounding would show: 3666 / 0.3666 is exactly 10000, while a
    // volume of 0.37 would give about 9908.11.
    Contenedor(QStringLiteral("V"), QStringLiteral("'COMPLETO'"));
    EM(QStringLiteral("VE"), QStringLiteral("V"));
    // 10 boxes of 0.036 and one of 0.0066: 0.3666, which a sum kept to the measures' two
    // decimals reads as 0.37.
    LineaEM(QStringLiteral("VE"), 1, QStringLiteral("GEN001"), "10", "24", "1", "0.45", "0.32", "0.25");
    LineaEM(QStringLiteral("VE"), 2, QStringLiteral("GEN002"), "1", "6", "1", "0.11", "0.2", "0.3");
    Gasto(QStringLiteral("G1"), QStringLiteral("V"), "3666");
    // Neither a debit on another account nor a closing's credit on the cost account is an expense.
    raw().exec("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, Mes) VALUES "
               "('G2', 'GC', 'G2', '2026-03-03', '2603')");
    // Counting every account would make the expense 8666, and netting the credit would make it 0.
    // Only 3666 is right.
    raw().exec("INSERT INTO diario (Asiento, CodTransaccion, Cuenta, Debito, Credito, Conte) VALUES "
               "('G2-1', 'G2', '620550', 5000, 0, 'V'), ('G2-2', 'G2', '146501', 0, 3666, 'V')");
    auto k = Cargar(QStringLiteral("V"));
    EXPECT_NEAR(k->TotalCMs(), 0.3666, 1e-9);
    EXPECT_EQ(k->GastoTotal(), Currency::fromInt(3666));
    EXPECT_EQ(k->VrCmCub(), Currency::fromInt(10000));

    // A consolidator measures the guides, with their decimals too: 10 boxes of 0.45 cubed.
    Guia(QStringLiteral("SB1"), QStringLiteral("V"));
    // A single measure stands for all three sides: 0.45 x 0.45 x 0.45 x 10 = 0.91125.
    LineaSB(QStringLiteral("SB1"), 1, QStringLiteral("GEN001"), "10", "24", "1", "0.45");
    auto c = std::make_unique<cContenedor>();
    c->ED = ed.get();
    // The company type has to be set before the selection, since the volume is worked out there.
    // That is why Cargar is not used.
    c->setTipoEmpresa(1);
    c->setIdConte(QStringLiteral("V"));
    EXPECT_NEAR(c->TotalCMs(), 0.91125, 1e-9);
}

TEST_F(cContenedorTest, AnUnknownNumberKeepsThePreviousContainersValues) {
    Completo(QStringLiteral("A"));
    // B has neither entries nor expenses, so figures left over from A would be seen at once.
    Contenedor(QStringLiteral("B"), QStringLiteral("'SIN CUBICAJE'"));
    auto k = Cargar(QStringLiteral("A"));
    EXPECT_EQ(k->VrCmCub(), Currency::fromInt(125));
    EXPECT_DOUBLE_EQ(k->TotalCMs(), 8);
    k->setIdConte(QStringLiteral("B"));
    EXPECT_EQ(k->Tipo(), "SIN CUBICAJE");
    // A container that exists replaces the previous figures even when its own are zero.
    EXPECT_EQ(k->VrCmCub(), Currency());
    EXPECT_EQ(k->PorcentajeGastos(), 0);
    // A quote in the number changes no statement and selects nothing.
    k->setIdConte(QStringLiteral("X' OR '1'='1"));
    // The number itself is taken over although no container has it, while the type read below is
    // still that of B.
    EXPECT_EQ(k->IdConte(), "X' OR '1'='1");
    EXPECT_EQ(k->Tipo(), "SIN CUBICAJE");
    // The query ran and came back empty, which differs from having no recordset at all.
    ASSERT_TRUE(k->RsResumen());
    EXPECT_TRUE(k->RsResumen()->isEOF());
}

TEST_F(cContenedorTest, MissingColumnsAreAddedAndTheSecondAttemptLoads) {
    Completo();
    // Removes columns the selection reads, to imitate a database that lacks them.
    for (const char* c : {"Aprobado", "Facturado", "Tipo", "AfectoCosto", "EstadoOper"})
        raw().exec(QStringLiteral("ALTER TABLE contenedores DROP COLUMN %1").arg(QLatin1String(c)));
    // A single selection has to cover both steps, adding the columns and loading the container.
    auto k = Cargar(QStringLiteral("C1"));
    EXPECT_EQ(q("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = "
                "'contenedores' AND COLUMN_NAME IN ('Aprobado', 'Facturado', 'Tipo', 'AfectoCosto', 'EstadoOper')"),
              "5");
    ASSERT_TRUE(k->RsResumen());
    EXPECT_EQ(k->Tipo(), "");   // the new column reads its default
    // The volume, 4 + 4, is measured on the EM lines and is available although the type is now
    // empty.
    EXPECT_DOUBLE_EQ(k->TotalCMs(), 8);
}

TEST_F(cContenedorTest, WithoutADataObjectTheSelectionIsRefused) {
    cContenedor k;
    test::answers().answerMessage(vbOK).text("No se ha establecido conexión con el Servidor");
    k.setIdConte(QStringLiteral("C1"));
    // The refused number is not kept, unlike an unknown one chosen with a connection.
    EXPECT_EQ(k.IdConte(), "");
}

TEST_F(cContenedorTest, ConsolidatorsMeasureTheGuidesAndValueTheEntries) {
    Completo();
    Guia(QStringLiteral("SB1"), QStringLiteral("C1"));
    LineaSB(QStringLiteral("SB1"), 1, QStringLiteral("GEN001"), "2", "10", "2", "1");   // 2 cubic units
    auto k = std::make_unique<cContenedor>();
    k->ED = ed.get();
    // Must precede the selection, which decides there whether guides or EM lines give the volume.
    k->setTipoEmpresa(1);
    k->setIdConte(QStringLiteral("C1"));
    EXPECT_DOUBLE_EQ(k->TotalCMs(), 2);
    // 1000 over the 2 cubic units of the guide; the 8 of the EM lines would give 125.
    EXPECT_EQ(k->VrCmCub(), Currency::fromInt(500));
    // The value still comes from the EM lines, 800 + 20 = 820, and not from the guide.
    EXPECT_DOUBLE_EQ(k->TotalUS(), 40 * 10 * 2 + 1 * 4 * 5);
}

TEST_F(cContenedorTest, TheRunLogHasItsHeaderAndOnlyWritesWhileOpen) {
    Completo();
    auto k = Cargar(QStringLiteral("C1"));
    // Written before the log is open, so it must be dropped without an error; the same holds for
    // the line after closing.
    k->RegistrarLog(QStringLiteral("antes"));
    k->IniciarLog();
    ASSERT_TRUE(k->LogAbierto());
    k->RegistrarLog(QStringLiteral("linea uno"));
    k->FinalizarLog(false);
    k->RegistrarLog(QStringLiteral("despues"));
    EXPECT_EQ(QFileInfo(k->RutaLog()).dir().dirName(), "LOGs");
    EXPECT_TRUE(QFileInfo(k->RutaLog()).fileName().startsWith("SALIDA_C1_"));
    QFile f(k->RutaLog());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lineas = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
    // An ASSERT, because the checks below index up to element 7 and would read past the end of a
    // shorter list.
    ASSERT_GE(lineas.size(), 8);
    // The file starts with a line break, so the first piece is empty and the header fills pieces 1
    // to 6.
    EXPECT_EQ(lineas[0], "");
    EXPECT_EQ(lineas[1], QString(50, u'#'));
    EXPECT_EQ(lineas[2], "SALIDA: C1");
    EXPECT_EQ(lineas[3], "Usuario: Admin");
    EXPECT_TRUE(lineas[4].startsWith("Fecha: ") && lineas[4].contains(" Hora: "));
    EXPECT_EQ(lineas[5], "Computador: EQUIPO1");
    EXPECT_EQ(lineas[6], QString(50, u'#'));
    EXPECT_EQ(lineas[7], "linea uno");
    EXPECT_FALSE(lineas.join(u'|').contains("antes") || lineas.join(u'|').contains("despues"));
}

TEST_F(cContenedorTest, DocumentListsByType) {
    Completo();
    Guia(QStringLiteral("SB1"), QStringLiteral("C1"));
    LineaSB(QStringLiteral("SB1"), 1, QStringLiteral("GEN001"), "2", "10", "2");
    LineaSB(QStringLiteral("SB1"), 2, QStringLiteral("GEN002"), "3", "10", "2");
    auto k = Cargar(QStringLiteral("C1"));
    // The type is accepted in lower case.
    auto sb = k->DocumentosC(QStringLiteral("sb"));
    ASSERT_TRUE(sb);
    ASSERT_EQ(sb->RecordCount(), 1);
    // The guide is one row whose packages add up over its lines, 2 + 3 = 5.
    EXPECT_EQ(sb->Fields()[QStringLiteral("Bultos")].Value().cDbl(), 5);
    auto tr = k->DocumentosTR();
    ASSERT_TRUE(tr);
    // A type with no documents yields an empty recordset, whereas an undefined type yields none.
    EXPECT_EQ(tr->RecordCount(), 0);
    test::answers().answerMessage(vbOK).text("El Tipo de Documento << XX >> No esta definido ");
    EXPECT_FALSE(k->DocumentosC(QStringLiteral("xx")));
}

// --- costing ---

TEST_F(cContenedorTest, CubicCostingSpreadsTheExpensesAndMarksTheContainer) {
    Completo();
    LineaEM(QStringLiteral("C1-EM"), 3, QStringLiteral("PAP001"), "1", "0", "1", "1", "1", "1");   // no units per pack
    LineaEM(QStringLiteral("C1-EM"), 4, QStringLiteral("PAP002"), "1", "2", "1", "1", "1", "1", -1);   // already posted
    // A marker value on the posted line, which the costing must leave untouched.
    raw().exec("UPDATE itemsentradas SET CostoFL = 7 WHERE Orden = 4");
    auto k = Cargar(QStringLiteral("C1"));
    // The two extra lines add 1 cubic unit each to the 8 of Completo, so the posted line and the
    // one without units per pack still count in the volume.
    EXPECT_EQ(k->VrCmCub(), Currency::fromInt(100));   // 1000 over 10 cubic units
    test::answers()
        .answerMessage(vbYes)
        .title("Cubicaje...")
        .text("Este contenedor tiene gastos causados por: " + VbFormat::format(Variant(Currency::fromInt(1000)), "Currency") +
              "\r\nY contiene 10,00 Cms Cub.\r\nSe liquidará  a:  100\r\n\r\n¿Desea continuar?");
    // The article without units per pack is named in a dialog of its own, after the confirmation.
    test::answers().answerMessage(vbOK).textContains("PAP001");
    QString num, desc;
    k->Costear(num, desc);
    EXPECT_EQ(num, "");
    EXPECT_TRUE(k->AfectoCostos());
    // Costing a container that was not costed asks for this right alone; reverting has a separate
    // one.
    EXPECT_EQ(pedidos, QStringList{"07_300"});
    // 0.1 cubic units per box, 10 per pack, 100 each: 1.
    EXPECT_EQ(q("SELECT CostoFL FROM itemsentradas WHERE Orden = 1"), "1.0000");
    // Without units per pack there is nothing to divide the box's expense by, so the line is
    // costed at 0.
    EXPECT_EQ(q("SELECT CostoFL FROM itemsentradas WHERE Orden = 3"), "0.0000");
    EXPECT_EQ(q("SELECT CostoFL FROM itemsentradas WHERE Orden = 4"), "7.0000");
    // The costing also copies units per pack and measures from the EM line to the product.
    EXPECT_EQ(q("SELECT CONCAT(UndEmpaque, '/', Med1, '/', Med3) FROM productos WHERE IdProd = 'GEN001'"), "10/0.50/0.50");
    // The container keeps the rate it was costed at; -1 is the stored form of true.
    EXPECT_EQ(q("SELECT CONCAT(AfectoCosto, '/', VrCmCub) FROM contenedores WHERE Salida = 'C1'"), "-1/100.0000");
}

TEST_F(cContenedorTest, PercentageCostingLeavesProductsAlone) {
    Contenedor(QStringLiteral("P"), QStringLiteral("'SIN CUBICAJE'"));
    EM(QStringLiteral("PE"), QStringLiteral("P"));
    raw().exec("UPDATE documentosentrada SET TasaCambio = 2500 WHERE IdDocEnt = 'PE'");
    // 10000 local: 2 boxes of 1 at 2 USD and 2500.
    LineaEM(QStringLiteral("PE"), 1, QStringLiteral("GEN001"), "2", "1", "2", "1", "1", "1");
    Gasto(QStringLiteral("PG"), QStringLiteral("P"), "500");
    auto k = Cargar(QStringLiteral("P"));
    // An ASSERT, as the dialog text and the cost below both depend on this percentage.
    ASSERT_DOUBLE_EQ(k->PorcentajeGastos(), 0.05);
    test::answers().answerMessage(vbYes).title("Gastos...").textContains("El porcentaje de gastos es :  5,00%");
    QString num, desc;
    k->Costear(num, desc);
    EXPECT_EQ(num, "");
    // 2 USD x 2500 x 5%.
    EXPECT_EQ(q("SELECT CostoFL FROM itemsentradas WHERE DocRelacionado = 'PE'"), "250.0000");
    // Units per pack stay at 0 here, since this costing uses no measures and has none to hand on.
    EXPECT_EQ(q("SELECT UndEmpaque FROM productos WHERE IdProd = 'GEN001'"), "0");
    // The container is marked as costed, but its value per cubic unit stays 0.
    EXPECT_EQ(q("SELECT CONCAT(AfectoCosto, '/', VrCmCub) FROM contenedores WHERE Salida = 'P'"), "-1/0.0000");
}

TEST_F(cContenedorTest, CostingEndingsAndTheirCodes) {
    // A refused confirmation changes nothing; a refused revert keeps the costed container.
    Completo();
    auto k = Cargar(QStringLiteral("C1"));
    QString num, desc;
    test::answers().answerMessage(vbNo).title("Cubicaje...");
    k->Costear(num, desc);
    // Each ending has its own code; 0003 is a refused confirmation.
    EXPECT_EQ(num, "0003");
    EXPECT_EQ(desc, "La operacion ha sido Cancelada por que el valor de CM Cubico << 125,00 >> parece no ser correcto");
    EXPECT_EQ(q("SELECT AfectoCosto FROM contenedores WHERE Salida = 'C1'"), "0");

    // Without the costing right no question is asked, and the code left over from the previous
    // call is cleared.
    negados = {"07_300"};
    k->Costear(num, desc);
    EXPECT_EQ(num, "");
    EXPECT_EQ(q("SELECT SUM(CostoFL) FROM itemsentradas"), "0.0000");

    // The container is made to look costed in its row and selected again, so the next call begins
    // with the revert.
    raw().exec("UPDATE contenedores SET AfectoCosto = -1 WHERE Salida = 'C1'");
    k->setIdConte(QStringLiteral("C1"));
    // Denies the right to revert: the call stops with 0001 and the mark stays at -1.
    negados = {"07_350"};
    k->Costear(num, desc);
    EXPECT_EQ(num, "0001");
    EXPECT_EQ(desc, "Este contenedor ya afecto costos");
    EXPECT_EQ(q("SELECT AfectoCosto FROM contenedores WHERE Salida = 'C1'"), "-1");

    // Reverted, then "No": the container stays reverted.
    negados.clear();
    // With the rights back, the revert is done before the confirmation, so answering No no longer
    // undoes it.
    test::answers().answerMessage(vbNo).title("Cubicaje...");
    k->Costear(num, desc);
    EXPECT_EQ(num, "0003");
    EXPECT_EQ(q("SELECT AfectoCosto FROM contenedores WHERE Salida = 'C1'"), "0");
    EXPECT_FALSE(k->AfectoCostos());

    // Costs on the account the costing does not read are named first; "No" spreads nothing.
    raw().exec("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, Mes) VALUES "
               "('G9', 'GC', 'G9', '2026-03-03', '2603')");
    // 100 at an exchange of 3 is the 300 shown in the dialog. The credit on the other account
    // balances the voucher.
    raw().exec("INSERT INTO diario (Asiento, CodTransaccion, Cuenta, Debito, Credito, Cambio, Conte) VALUES "
               "('G9-1', 'G9', '620550', 100, 0, 3, 'C1'), ('G9-2', 'G9', '220505', 0, 100, 3, 'C1')");
    test::answers().answerMessage(vbNo).title("Gastos del contenedor").textContains(
        "620550: " + VbFormat::format(Variant(Currency::fromInt(300)), "Currency"));
    k->Costear(num, desc);
    // This question precedes the confirmation, so nothing has been spread when the run ends.
    EXPECT_EQ(num, "0009");
    EXPECT_EQ(q("SELECT SUM(CostoFL) FROM itemsentradas"), "0.0000");
}

TEST_F(cContenedorTest, AContainerWithoutValueAsksAndCostsAtZero) {
    Contenedor(QStringLiteral("Z"), QStringLiteral("''"));
    EM(QStringLiteral("ZE"), QStringLiteral("Z"));
    LineaEM(QStringLiteral("ZE"), 1, QStringLiteral("GEN001"), "1", "2", "1", "1", "1", "1");
    // A value other than 0, so that the later 0 proves the costing wrote it.
    raw().exec("UPDATE itemsentradas SET CostoFL = 9");
    auto k = Cargar(QStringLiteral("Z"));
    QString num, desc;
    test::answers().answerMessage(vbNo).title("ADVERTENCIA...").textContains("El valor del CM3 no debe ser 0");
    k->Costear(num, desc);
    EXPECT_EQ(num, "0002");
    // The same question answered Yes costs the lines at 0 and still marks the container as costed.
    test::answers().answerMessage(vbYes).title("ADVERTENCIA...");
    k->Costear(num, desc);
    EXPECT_EQ(num, "");
    EXPECT_EQ(q("SELECT CostoFL FROM itemsentradas"), "0.0000");
    EXPECT_EQ(q("SELECT CONCAT(AfectoCosto, '/', VrCmCub) FROM contenedores WHERE Salida = 'Z'"), "-1/0.0000");
}

TEST_F(cContenedorTest, AFailedSpreadRollsBackAndLeavesTheContainerNotCosted) {
    Completo();
    auto k = Cargar(QStringLiteral("C1"));
    // The spread cannot write: the column refuses negative values through a check.
    raw().exec("ALTER TABLE itemsentradas ADD CONSTRAINT chk_prueba CHECK (CostoFL < 0.5)");
    // The constraint admits the zeros already stored, so adding it succeeds, but not 0.1 / 10 x
    // 125 = 1.25. The failure therefore happens while spreading, after the user agreed.
    test::answers().answerMessage(vbYes).title("Cubicaje...");
    test::answers().answerMessage(vbOK).text("Ocurrió un error, no se actualizó el gasto");
    QString num, desc;
    k->Costear(num, desc);
    // Dropped before the checks so that the table is back in its usual form for what follows.
    raw().exec("ALTER TABLE itemsentradas DROP CONSTRAINT chk_prueba");
    EXPECT_EQ(num, "0007");
    EXPECT_FALSE(k->AfectoCostos());
    EXPECT_EQ(q("SELECT AfectoCosto FROM contenedores WHERE Salida = 'C1'"), "0");
    // The product is unchanged too, so no half of the costing survives the failure.
    EXPECT_EQ(q("SELECT UndEmpaque FROM productos WHERE IdProd = 'GEN001'"), "0");
}

// --- regeneration ---

TEST_F(cContenedorTest, RegenerationRebuildsQuantitiesValuesAndLandedCost) {
    Completo();
    // A line with no boxes, which has to be handled both in the quantity and in the volume.
    raw().exec("UPDATE itemsentradas SET CantCajas = 0 WHERE Orden = 2");
    // Marked as costed before loading, so the regeneration does not ask to cost first.
    raw().exec("UPDATE contenedores SET AfectoCosto = -1 WHERE Salida = 'C1'");
    auto k = Cargar(QStringLiteral("C1"));
    QString num, desc;
    k->GenerarEntrada(num, desc, false);
    EXPECT_EQ(num, "") << ed->LastErrorDesc().toStdString();
    // A regeneration without the revert flag asks for no right when the container is already
    // costed.
    EXPECT_TRUE(pedidos.isEmpty());
    // The EM takes the import purchase's supplier and rate.
    EXPECT_EQ(q("SELECT CONCAT(CodTercero, '/', TasaCambio) FROM documentosentrada WHERE IdDocEnt = 'C1-EM'"), "800000004/3000.0000");
    // 40 boxes x 10 units = 400, and 2 USD x the purchase's rate of 3000 = 6000.
    EXPECT_EQ(q("SELECT CONCAT(Cant, '/', ValorUnit) FROM itemsentradas WHERE Orden = 1"), "400.00/6000.0000");
    // The quantity is 1 x 4 = 4.
    EXPECT_EQ(q("SELECT Cant FROM itemsentradas WHERE Orden = 2"), "4.00");   // no boxes counts one
    // VrCmCub of the selection: 1000 over 4 + 0 cubic units (the second line lost its box): 250.
    EXPECT_EQ(q("SELECT CostoFL FROM itemsentradas WHERE Orden = 1"), QString::number(0.1 / 10 * k->VrCmCub().toDouble(), 'f', 4));
}

TEST_F(cContenedorTest, RegenerationEndings) {
    Completo();
    auto k = Cargar(QStringLiteral("C1"));
    QString num, desc;
    // Not costed, and the costing is not wanted now.
    test::answers().answerMessage(vbNo).title("EDVERTENCIA...");
    k->GenerarEntrada(num, desc, false);
    EXPECT_EQ(num, "");
    // The seeded lines start with a quantity of 0, so a sum of 0 tells that the regeneration never
    // reached them.
    EXPECT_EQ(q("SELECT SUM(Cant) FROM itemsentradas"), "0.00");
    // Wanted, but refused by its right: nothing is written.
    negados = {"07_300"};
    test::answers().answerMessage(vbYes).title("EDVERTENCIA...");
    // Yes starts the costing from inside the regeneration, and its denied right ends both with an
    // empty code.
    k->GenerarEntrada(num, desc, false);
    EXPECT_EQ(num, "");
    EXPECT_EQ(q("SELECT SUM(Cant) FROM itemsentradas"), "0.00");
    // Reverting needs its own right.
    negados = {"TMP_REV"};
    // The last argument asks for a revert, which is checked against its own right first.
    k->GenerarEntrada(num, desc, true);
    EXPECT_EQ(num, "000?");
    EXPECT_EQ(desc, "?");
    // A posted line stops it and names its document.
    negados.clear();
    raw().exec("UPDATE contenedores SET AfectoCosto = -1");
    raw().exec("UPDATE itemsentradas SET AfectoCosto = -1 WHERE Orden = 2");
    // Selected again after the update, so the costed mark is seen and the question about costing
    // is not raised.
    k->setIdConte(QStringLiteral("C1"));
    test::answers().answerMessage(vbOK).textContains("EM # C1-EM Fecha: Mar/2/2026");
    k->GenerarEntrada(num, desc, false);
    EXPECT_EQ(num, "0030");
    EXPECT_EQ(q("SELECT SUM(Cant) FROM itemsentradas"), "0.00");
}

TEST_F(cContenedorTest, ValuePerCubicUnitByRateAndByPriceList) {
    Completo();
    // Different prices in the two lists show which one each guide was valued by.
    raw().exec("UPDATE categorias SET Precio1 = 11, Precio2 = 22 WHERE IdCategoria = 'ASE'");
    Guia(QStringLiteral("SB1"), QStringLiteral("C1"), QStringLiteral("900000002"));   // list 2
    Guia(QStringLiteral("SB2"), QStringLiteral("C1"), QStringLiteral("NOEXISTE"));    // list 1
    LineaSB(QStringLiteral("SB1"), 1, QStringLiteral("GEN001"), "1", "1", "1");
    LineaSB(QStringLiteral("SB2"), 1, QStringLiteral("GEN002"), "1", "1", "1");
    auto k = Cargar(QStringLiteral("C1"));
    // A rate of 0 means the price list of each guide's client, and a client that is not on file
    // falls back to list 1.
    k->ActualizarCub(0);
    EXPECT_EQ(q("SELECT GROUP_CONCAT(VrCM ORDER BY DocRelacionado) FROM itemssalidas"), "22.0000,11.0000");
    // A rate other than 0 replaces the lists for every guide. 3.5 is exact in a float, so no
    // rounding shows in the stored value.
    k->ActualizarCub(3.5f);
    EXPECT_EQ(q("SELECT GROUP_CONCAT(VrCM ORDER BY DocRelacionado) FROM itemssalidas"), "3.5000,3.5000");
}
