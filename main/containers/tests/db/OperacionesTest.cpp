// The container buttons of the master-detail window over a host of the test's own: preparation
// for billing by cubic measure, the state moves, and the commercial frame's generation, costing
// and price liquidation.
#include "ContenedorSuite.h"

#include "AccionesComerciales.h"
#include "CerrarContenedor.h"
#include "EstadosContenedor.h"
#include "FacturarContenedor.h"
#include "TrasladarContenedor.h"
#include "PrepararContenedor.h"
#include "SesionApp.h"
#include "SqlText.h"
#include "cAplicacion.h"

using namespace telvar;
using namespace telvar::containers;
using telvar::test::answers;

using fixtures::HostPrueba;

// Drives the container window's button classes through a host object and checks what they leave in
// the database. A test inserts its rows, queues the answers to the message boxes it expects,
// builds a button object over host and calls its click handler. It then compares the rights asked
// for, the questions shown and the stored rows. The derived fixtures for states, billing,
// transfers and closing add their own rows once this SetUp has run, so they share the container id
// C1 and the refused form load.
class OperacionesTest : public fixtures::ContenedorSuite<OperacionesTest> {
protected:
    void SetUp() override {
        ContenedorSuite::SetUp();
        // A skip or failure in the suite's SetUp returns from that call alone, so every level of
        // derivation repeats this test before it uses ed or the database.
        if (IsSkipped() || HasFailure()) return;
        host.ed = ed.get();
        host.salida = QStringLiteral("C1");
        // The session may open none of the container forms: a form load is refused.
        appdef::Sesion().FormsRS = ed->OpenRS(QStringLiteral("SELECT 'C0101' CodForm, '01.1.01' IdItem"));
        // The session keeps a bare pointer to a member of this fixture. GoogleTest builds a new
        // fixture for each test, so TearDown has to clear it before the object is destroyed.
        Sesion().objAplicacion = &app;
    }
    void TearDown() override {
        // Runs even when SetUp returned early, in which case clearing the pointers changes
        // nothing.
        Sesion().objAplicacion = nullptr;
        appdef::Sesion().FormsRS = nullptr;
        ContenedorSuite::TearDown();
    }
    // Queues the two messages a refused form load raises, in the order they appear. Call it before
    // the click. In the preparation tests it also proves that the handler got as far as opening
    // the form, since a run that ended sooner would raise neither.
    void FormularioNegado() {
        answers().answerMessage(vbOK).text(QStringLiteral("No tiene permisos para usar este Formulario"));
        answers().answerMessage(vbOK).text(QStringLiteral("No se cargo el Formulario"));
    }
    // A guide line of 2 packages of 0.5 x 0.5 x 0.5 whose product's category lists 100 per
    // cubic unit in the client's list (2): 25 once liquidated.
    void GuiaCubicada(const QString& conte) {
        // The price goes on whatever category GEN001 belongs to, so the test does not depend on
        // the category's id. Each package measures 0.5 x 0.5 x 0.5 = 0.125, two make 0.25, and
        // 0.25 x 100 = 25.
        raw().exec("UPDATE categorias SET Precio2 = 100 WHERE IdCategoria = (SELECT Categoria FROM productos WHERE IdProd = 'GEN001')");
        Guia(QStringLiteral("SB1"), conte);
        LineaSB(QStringLiteral("SB1"), 1, QStringLiteral("GEN001"), "2", "1", "1");
    }
    // Rate first, amount second: "100.0000|25.0000" after liquidation and "0.0000|0.0000" while
    // the line is untouched. It reads the line SB1-1 that GuiaCubicada creates, so call that
    // first.
    QString Liquidado() { return q("SELECT CONCAT(VrCM, '|', TarifaCm) FROM itemssalidas WHERE IdSalida = 'SB1-1'"); }

    HostPrueba host;
    appdef::cAplicacion app;
};

TEST_F(OperacionesTest, PreparingRefusesAllButConsolidatedContainers) {
    // tipo is pasted as an SQL literal and so carries its own quotes, which lets the table tell
    // NULL from the empty string ''. A nullptr inserts no container at all.
    struct Caso {
        const char* tipo;   // nullptr: no such container
        const char* mensaje;
    } casos[] = {
        {"NULL", "Este contenedor tiene un valor errado en el campo TIPO"},
        {"''", "Este contenedor tiene un valor errado en el campo TIPO"},
        {"'SIN CUBICAJE'", "Este contenedor tiene un valor errado en el campo TIPO"},
        {"'COMPLETO'", "Los Contenedores Completos se Facturan por Contabilidad"},
        {nullptr, "Hay una inconsistencia. Consulte a Soporte Tecnico"},
    };
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mensaje);
        // Each case gets its own id, T1 to T5, so the rows of earlier cases can stay in place and
        // T5 is known not to exist.
        host.salida = QStringLiteral("T%1").arg(++n);
        if (c.tipo) Contenedor(host.salida, QString::fromLatin1(c.tipo));
        auto& e = answers().answerMessage(vbOK).text(QString::fromUtf8(c.mensaje));
        if (c.tipo) e.title(QStringLiteral("TelvarSQL - Facturacion"));
        PrepararContenedor(host).cmdPreparar_Click();
        EXPECT_ALL_ANSWERED();
    }
    // The type is checked before any right is requested, so none of the five refusals leaves an
    // entry here.
    EXPECT_TRUE(pedidos.isEmpty());
}

TEST_F(OperacionesTest, PreparingWithoutOptionsAsksTheRightAloneAndOpensTheFormReadOnly) {
    Contenedor(QStringLiteral("C1"), QStringLiteral("'consolidado'"));
    GuiaCubicada(QStringLiteral("C1"));
    // These two rights govern the options of a container not yet billed. Refusing them raises no
    // message, which is why they are asked with IGNORAR, and the run goes on to 07_030 with no
    // options to offer.
    negados = {QStringLiteral("07_031"), QStringLiteral("07_033")};
    FormularioNegado();
    PrepararContenedor(host).cmdPreparar_Click();
    EXPECT_EQ(pedidos, (QStringList{"07_031", "07_033", "07_030"}));
    EXPECT_EQ(acciones, (QStringList{"IGNORAR", "IGNORAR", "SOLICITAR"}));
    // With no option chosen nothing is liquidated, although the line has a volume and its category
    // a price.
    EXPECT_EQ(Liquidado(), "0.0000|0.0000");
}

TEST_F(OperacionesTest, ABilledContainerWithOptionsForcesASupervisorAndLiquidatesBeforeTheForm) {
    Contenedor(QStringLiteral("C1"), QStringLiteral("'CONSOLIDADO'"));
    // The billed flag is -1 when set. It switches the option rights from 07_031 and 07_033 to
    // 07_032 and 07_034, and the last request from SOLICITAR to FORZARAUT.
    raw().exec("UPDATE contenedores SET Facturado = -1");
    GuiaCubicada(QStringLiteral("C1"));
    // Its collection account line takes the new rate; an approved one keeps its own.
    raw().exec("INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, Contenedor, Aprobado) VALUES ('TR1', 'TR', 'C1', 0), "
               "('TR2', 'TR', 'C1', -1)");
    // Both entry lines point through IdSal to the same guide line SB1-1, so the approval of their
    // documents is the one thing that can make their rates differ.
    raw().exec("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, CodProducto, IdSal) VALUES ('TR1-1', 'TR1', 'GEN001', "
               "'SB1-1'), ('TR2-1', 'TR2', 'GEN001', 'SB1-1')");
    int opciones = 0;
    // Stands in for the user in the options dialog: it notes how many options were offered and
    // ticks each one. opciones is captured by reference and stays in scope for the whole click.
    enDialogo = [&](TsrParametros& p) {
        opciones = p.Count();
        for (const auto& o : p) o->setValor(Variant(true));
    };
    answers().answerMessage(vbYes).title(QStringLiteral("Advertencia")).text(
        QStringLiteral("Este contenedor ya fue Facturado. Si continua se reliquidaran todas las Cuentas de Cobro. \n¿Desea continuar?"));
    // The first warning is accepted and this one declined. The liquidation expected below stands
    // in spite of this No, and the form is still opened afterwards.
    answers().answerMessage(vbNo).title(QStringLiteral("Advertencia")).textContains(QStringLiteral("debera Reprocesar"));
    FormularioNegado();
    PrepararContenedor(host).cmdPreparar_Click();
    EXPECT_EQ(pedidos, (QStringList{"07_032", "07_034", "07_030"}));
    EXPECT_EQ(acciones.last(), "FORZARAUT");
    EXPECT_EQ(opciones, 2);
    EXPECT_EQ(Liquidado(), "100.0000|25.0000");
    // TR1-1 sorts first and has taken the rate of 100. TR2-1 belongs to the approved document and
    // stays at 0.
    EXPECT_EQ(q("SELECT GROUP_CONCAT(VrCM ORDER BY IdEntrada) FROM itemsentradas"), "100.0000,0.0000");
}

TEST_F(OperacionesTest, PreparingEndsQuietlyWhenRefusedAndSkipsOnlyTheCallOnNo) {
    Contenedor(QStringLiteral("C1"), QStringLiteral("'CONSOLIDADO'"));
    GuiaCubicada(QStringLiteral("C1"));
    // No message is queued for this run: a refusal of 07_030 ends it before the form is tried,
    // whereas in the second run the form messages do appear.
    negados = {QStringLiteral("07_030")};
    PrepararContenedor(host).cmdPreparar_Click();
    EXPECT_EQ(acciones.last(), "SOLICITAR");

    negados.clear();
    // Ticks one option by its key. Answering No to its confirmation skips the liquidation but not
    // the form, so the form messages are queued after it and the amounts stay at zero.
    enDialogo = [](TsrParametros& p) { p.Item(QStringLiteral("Autoliquidar")).setValor(Variant(true)); };
    answers().answerMessage(vbNo).text(QStringLiteral("¿Esta seguro que desea Autoliquidar los cubicajes para este contenedor?"));
    FormularioNegado();
    PrepararContenedor(host).cmdPreparar_Click();
    EXPECT_EQ(Liquidado(), "0.0000|0.0000");
}

// --- states ---

class EstadosTest : public OperacionesTest {
protected:
    void SetUp() override {
        OperacionesTest::SetUp();
        if (IsSkipped() || HasFailure()) return;
        raw().exec("DELETE FROM estados_conte");
        raw().exec("DELETE FROM estados");
        // Opcional is 0 for the mandatory states A and D and -1 for B, C and E. E follows the last
        // mandatory state, and X belongs to another use but shares order 2 with B, so it would
        // show up in the offered list if the use were not filtered. Usuarios is empty in some rows
        // and NULL in C, and both mean that no user is named.
        raw().exec("INSERT INTO estados (ID, USO, Estado, Orden, Opcional, Descripcion, Usuarios) VALUES "
                   "(1, 'CONTENEDORES', 'A', 1, 0, '', ''), (2, 'CONTENEDORES', 'B', 2, -1, '', ''), "
                   "(3, 'CONTENEDORES', 'C', 3, -1, '', NULL), (4, 'CONTENEDORES', 'D', 4, 0, 'Final', '{Admin}'), "
                   "(5, 'CONTENEDORES', 'E', 5, -1, '', ''), (6, 'OTRO', 'X', 2, 0, '', '')");
        Contenedor(QStringLiteral("C1"), QStringLiteral("'CONSOLIDADO'"));
    }
    void Alcanzado(int id) {
        // Values go in by column position, so they must follow the table's column order. The date
        // and the user 'ana' differ from what the button records, which keeps prepared rows apart
        // from written ones.
        raw().exec(QStringLiteral("INSERT INTO estados_conte VALUES (%1, 'C1', '2026-01-05', 'ana', 'x')").arg(id));
    }
    // "Cambiar Estado", picking row `fila` of the states offered (and told `fin` after); their
    // names come back.
    QStringList Cambiar(int fila, const char* fin = nullptr) {
        answers().answerButton(1).title(QStringLiteral("Opcines - contenedores"));
        answers().answerPick(fila);
        // Leave fin out when the change is expected to be cancelled, as no closing message is
        // shown then.
        if (fin) answers().answerMessage(vbOK).text(QString::fromUtf8(fin));
        EstadosContenedor(host).CmdOpcConte_Click();
        QStringList nombres;
        // The questions of earlier calls in the same test are still in the list, so the search
        // runs backwards and stops at the latest pick that had rows. The first column of each row
        // is the state's name.
        const auto preguntas = answers().asked();
        for (auto it = preguntas.rbegin(); it != preguntas.rend() && nombres.isEmpty(); ++it)
            if (it->kind == Question::Kind::Pick)
                for (const auto& r : it->rows) nombres << r.first();
        return nombres;
    }
    QString Registrado() { return q("SELECT GROUP_CONCAT(CONCAT_WS('|', IdEst, DATE(Fecha), Usuario) ORDER BY IdEst) FROM estados_conte"); }
};

TEST_F(EstadosTest, TheNextMandatoryStateAndTheOptionalOnesBeforeItAreOffered) {
    // Nothing is reached yet and A is mandatory, so the offer stops at A.
    EXPECT_EQ(Cambiar(0, "El estado se ha cambiado correctamente"), QStringList{"A"});
    EXPECT_EQ(Registrado(), "1|2026-03-10|Admin");
    EXPECT_EQ(q("SELECT @CONTE"), QString());   // the variables stay on the window's connection

    // From A the offer runs through the optional B and C up to the mandatory D and leaves out E.
    // Row 1 is C, and the skipped B gets no row in the history.
    EXPECT_EQ(Cambiar(1, "El estado se ha cambiado correctamente"), (QStringList{"B", "C", "D"}));
    EXPECT_EQ(Registrado(), "1|2026-03-10|Admin,3|2026-03-10|Admin");
    // C has a NULL user list, so no authorisation by named users was asked for.
    EXPECT_TRUE(listas.isEmpty());
}

TEST_F(EstadosTest, AStateThatNamesUsersAlwaysAsksOneOfThemAndCancellingRecordsNothing) {
    Alcanzado(1);
    negados = {QStringLiteral("TMP7000")};
    // With A reached the offer is B, C, D, so row 2 is D, the state that names {Admin}. The
    // request is made although the session's own user is Admin. Refusing TMP7000 leaves the
    // history as it was.
    Cambiar(2);
    EXPECT_EQ(acciones, QStringList{"ForzarAut"});
    EXPECT_EQ(listas, QStringList{"{Admin}"});
    EXPECT_EQ(Registrado(), "1|2026-01-05|ana");

    negados.clear();
    // The upper-case name differs from the session's Admin, so the stored row shows that the state
    // is recorded under the authorising user and not the session's.
    supervisor = QStringLiteral("ADMIN");
    Cambiar(2, "El estado se ha cambiado correctamente");
    EXPECT_EQ(Registrado(), "1|2026-01-05|ana,4|2026-03-10|ADMIN");
}

TEST_F(EstadosTest, AfterTheLastMandatoryStateNothingIsOfferedAndTheHistoryIsListed) {
    Alcanzado(1);
    // D is the last mandatory state. E is still unreached, but being optional with no mandatory
    // state after it, it is not offered.
    Alcanzado(4);
    answers().answerButton(1).title(QStringLiteral("Opcines - contenedores"));
    answers().answerMessage(vbOK).text(QStringLiteral("No hay mas estados disponibles"));
    EstadosContenedor(host).CmdOpcConte_Click();

    answers().answerButton(0);
    answers().answerPick(-1);
    EstadosContenedor(host).CmdOpcConte_Click();
    const auto rows = answers().asked().last().rows;
    // Fatal on purpose: rows[1] is read next and would be out of range with fewer rows.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].mid(0, 2), (QStringList{"4", "D"}));

    // Neither this third choice nor the import button may write to the history, so the count stays
    // at the two prepared rows.
    answers().answerButton(2);
    EstadosContenedor(host).CmdOpcConte_Click();
    EstadosContenedor(host).cmdImportarDF_Click();
    EXPECT_EQ(q("SELECT COUNT(*) FROM estados_conte"), "2");
}

// --- commercial frame ---

TEST_F(OperacionesTest, GenerationWantsASavedRecordAndBothRunsReportTheirOutcome) {
    Contenedor(QStringLiteral("C1"), QStringLiteral("'COMPLETO'"));
    host.editado = true;
    answers().answerMessage(vbOK).text(QStringLiteral("Debe guardar primero"));
    AccionesComerciales(host).Bt6_2_Click();
    // The check for unsaved changes comes before any right is requested.
    EXPECT_TRUE(pedidos.isEmpty());

    // Costing goes ahead on a record being edited; a container without entries has nothing to
    // cost and says so with its code.
    negados = {QStringLiteral("07_300")};
    answers().answerMessage(vbOK).text(QStringLiteral("Proceso terminado"));
    AccionesComerciales(host).Bt6_3_Click();
    EXPECT_EQ(pedidos, QStringList{"07_300"});

    host.editado = false;
    // Answering No to the warning about missing costs does not stop the run here: the closing
    // message still follows.
    answers().answerMessage(vbNo).textContains(QStringLiteral("aún no se ha costeado"));
    answers().answerMessage(vbOK).text(QStringLiteral("Proceso terminado"));
    AccionesComerciales(host).Bt6_2_Click();
}

TEST_F(OperacionesTest, ThePriceLiquidationFormNeedsTheUsersRight) {
    Contenedor(QStringLiteral("C1"), QStringLiteral("'COMPLETO'"));
    // The refusal comes from the session's form list, which SetUp fills with a single other form.
    FormularioNegado();
    AccionesComerciales(host).Bt6_4_Click();
}

// --- billing ---

class FacturarTest : public OperacionesTest {
protected:
    void SetUp() override {
        OperacionesTest::SetUp();
        if (IsSkipped() || HasFailure()) return;
        // The documents below are posted to month 2603, so the state of the months is set before
        // billing.
        raw().exec("UPDATE meses SET Estado = 'A'");
        Contenedor(QStringLiteral("C1"), QStringLiteral("'consolidado'"));
        // The totals differ, 1000 and 500, so each posting can be traced back to its document.
        raw().exec("INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, NumeroDoc, Orden, Fecha, Mes, Puesto, CodTercero, "
                   "Contenedor, SubTotal, IVA, TotalDoc) VALUES "
                   "('TR1', 'TR', '1', 1, '2026-03-10', '2603', 1, '900000002', 'C1', 1000, 0, 1000), "
                   "('TR2', 'TR', '2', 2, '2026-03-10', '2603', 1, '900000002', 'C1', 500, 0, 500)");
    }
    QString Diario() {
        // Sorted by document and account, so the order of insertion does not matter. With no
        // postings GROUP_CONCAT yields NULL, which the tests compare with an empty QString.
        return q("SELECT GROUP_CONCAT(CONCAT(d.Documento, ':', l.Cuenta, ' ', l.Debito, '/', l.Credito) ORDER BY d.Documento, l.Cuenta) "
                 "FROM diario l JOIN transacciones d ON d.IdTransaccion = l.CodTransaccion");
    }
};

TEST_F(FacturarTest, EachCollectionAccountIsPostedAndTheBilledFlagIsLeftAlone) {
    answers().answerMessage(vbYes).title(QStringLiteral("Interface Contable")).text(QStringLiteral("Desea Facturar este Contenedor"));
    answers().answerMessage(vbNo).title(QStringLiteral("Registro de eventos"));
    FacturarContenedor(host).CmdFacturar_Click();
    // The right is asked once for each collection account, hence twice for TR1 and TR2.
    EXPECT_EQ(pedidos, (QStringList{"07_022", "07_022"}));
    // Each document gives a balanced pair: its total as a debit on 13050501 and the same amount as
    // a credit on 413595.
    EXPECT_EQ(Diario(), "TR1:13050501 1000.0000/0.0000,TR1:413595 0.0000/1000.0000,"
                        "TR2:13050501 500.0000/0.0000,TR2:413595 0.0000/500.0000");
    EXPECT_EQ(q("SELECT COUNT(*) FROM documentosentrada WHERE Transaccion IS NOT NULL"), "2");
    EXPECT_EQ(q("SELECT Facturado FROM contenedores"), "0");
    EXPECT_EQ(dataforms::VistasAPP().EntornoDatos(), ed.get());
}

TEST_F(FacturarTest, ABilledContainerAsksItsOwnRightAndNoPostsNothing) {
    raw().exec("UPDATE contenedores SET Facturado = -1");
    answers().answerMessage(vbNo).text(QStringLiteral("Desea Facturar este Contenedor"));
    FacturarContenedor(host).CmdFacturar_Click();
    // A container flagged as billed is checked against 07_024 instead of 07_022, and answering No
    // leaves the journal empty.
    EXPECT_EQ(pedidos, QStringList{"07_024"});
    EXPECT_EQ(Diario(), QString());

    // An approved voucher is not posted again: stopping there keeps what was posted before.
    negados.clear();
    pedidos.clear();
    answers().answerMessage(vbYes).text(QStringLiteral("Desea Facturar este Contenedor"));
    answers().answerMessage(vbNo).title(QStringLiteral("Registro de eventos"));
    FacturarContenedor(host).CmdFacturar_Click();
    raw().exec("UPDATE transacciones SET Aprobado = -1");
    // The total changes from 1000 to 700 so that a second posting of TR1 would show up in the
    // journal. Without this change a repost would produce the same text and go unnoticed.
    raw().exec("UPDATE documentosentrada SET TotalDoc = 700, SubTotal = 700 WHERE IdDocEnt = 'TR1'");
    const QString antes = Diario();
    answers().answerMessage(vbYes).text(QStringLiteral("Desea Facturar este Contenedor"));
    answers().answerMessage(vbOK).textContains(QStringLiteral("ya fué abrobada"));
    answers().answerMessage(vbNo).title(QStringLiteral("Documento Aprobado"));
    FacturarContenedor(host).CmdFacturar_Click();
    EXPECT_EQ(Diario(), antes);

    // Without collection accounts, billing says what is missing.
    raw().exec("DELETE FROM documentosentrada");
    answers().answerMessage(vbYes).text(QStringLiteral("Desea Facturar este Contenedor"));
    answers().answerMessage(vbOK).title(QStringLiteral("Facturacion...")).textContains(QStringLiteral("no tiene Cuentas de Cobro << TR >>"));
    FacturarContenedor(host).CmdFacturar_Click();
    EXPECT_EQ(Diario(), antes);
}

// --- transfers ---

class TrasladarTest : public OperacionesTest {
protected:
    void SetUp() override {
        OperacionesTest::SetUp();
        if (IsSkipped() || HasFailure()) return;
        raw().exec("DELETE FROM puestos WHERE IdPuesto = 2");
        raw().exec("INSERT INTO puestos (IdPuesto, Nombre, Sucursal) VALUES (2, 'Bodega Destino', 1)");
        // The last argument is the destination workstation, the row 2 inserted just above. SB1 has
        // two lines and SB2 has none, so every full run also goes through the case of an empty
        // guide.
        Contenedor(QStringLiteral("C1"), QStringLiteral("'CONSOLIDADO'"), QStringLiteral("2"));
        Guia(QStringLiteral("SB1"), QStringLiteral("C1"));
        LineaSB(QStringLiteral("SB1"), 1, QStringLiteral("GEN001"), "2", "12", "2");
        LineaSB(QStringLiteral("SB1"), 2, QStringLiteral("GEN002"), "3", "6", "1");
        // Gives each line its own box count, 1 + 4 = 5 and 2 + 4 = 6, so the copied lines can be
        // told apart.
        raw().exec("UPDATE itemssalidas SET CantCajas = Orden + 4, PesoKg = 7");
        Guia(QStringLiteral("SB2"), QStringLiteral("C1"));
        raw().exec("UPDATE documentossalida SET Tercero2 = '800000004'");
    }
    void Correr() {
        // SB2 stays empty, so its message comes back on every run. A test that expects a further
        // question must queue it before calling Correr, which both queues these answers and
        // clicks.
        answers().answerMessage(vbOK).text(QStringLiteral("El Documento SB2 No tiene Items"));
        answers().answerMessage(vbOK).text(QStringLiteral("Proceso terminado"));
        TrasladarContenedor(host).cmdTrasladar_Click();
        EXPECT_ALL_ANSWERED();
    }
    QString Entrada() {
        return q("SELECT CONCAT_WS('|', TipoDocumento, Puesto, DocumentoSal, Contenedor, Tercero2, Orden > 0) FROM documentosentrada "
                 "WHERE TipoDocumento = 'TR'");
    }
    QString Lineas() {
        return q("SELECT GROUP_CONCAT(CONCAT_WS('/', CodProducto, CantCajas, UndEmp, CostoUS, M1, PesoKg, IdSal) ORDER BY Orden) "
                 "FROM itemsentradas");
    }
    QString Huella() {
        // A fingerprint of the line ids, their order and products, of the links, and of the number
        // of entries. Summing the CRCs makes it independent of row order, and IFNULL keeps an
        // empty table from turning the whole text into NULL.
        return q("SELECT CONCAT(COUNT(*), '|', IFNULL(SUM(CRC32(CONCAT_WS('/', IdEntrada, Orden, CodProducto))), 0)) FROM itemsentradas") +
               q("SELECT CONCAT('|', COUNT(*), '|', IFNULL(SUM(CRC32(CONCAT_WS('/', IdDocEnt, IdDocSal, IdPuestoEnt, IdPuestoSal))), "
                 "0)) FROM traslados") +
               q("SELECT CONCAT('|', COUNT(*)) FROM documentosentrada");
    }
};

TEST_F(TrasladarTest, TheFirstRunCreatesTheEntryWithItsLinkAndLinesAndASecondWritesNothing) {
    Correr();
    EXPECT_EQ(pedidos, QStringList{"07_040"});
    // The entry takes the container's destination 2 as its workstation and keeps the guide, the
    // container and the guide's third party. The final 1 means that it was given an order number.
    EXPECT_EQ(Entrada(), "TR|2|SB1|C1|800000004|1");
    EXPECT_EQ(Lineas(), "GEN001/5.00/12/2.0000/0.50/7.000/SB1-1,GEN002/6.00/6/1.0000/0.50/7.000/SB1-2");
    EXPECT_EQ(q("SELECT CONCAT_WS('|', IdDocSal, IdPuestoEnt, IdPuestoSal) FROM traslados"), "SB1|2|1");
    const QString antes = Huella();
    Correr();
    EXPECT_EQ(Huella(), antes);
}

TEST_F(TrasladarTest, RefusedRightOrMissingDestinationStopEarly) {
    raw().exec("INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, CodTercero, Tercero2) VALUES ('ORIG', 'FC', '900000002', "
               "'900000002')");
    // Both guides now come from ORIG, whose third party is 900000002 while theirs is 800000004.
    // Any copy from the origin therefore shows up as a changed value.
    raw().exec("UPDATE documentossalida SET DocumentoOrigen = 'ORIG'");
    raw().exec("UPDATE documentossalida SET Aprobado = -1 WHERE IdDocSal = 'SB2'");
    negados = {QStringLiteral("07_040")};
    TrasladarContenedor(host).cmdTrasladar_Click();
    // A refused right stops the run before the third parties are taken, so both guides keep
    // theirs.
    EXPECT_EQ(q("SELECT GROUP_CONCAT(Tercero2 ORDER BY IdDocSal) FROM documentossalida"), "800000004,800000004");

    // The third parties are taken before the destination is checked; an approved guide keeps its own.
    negados.clear();
    raw().exec("UPDATE contenedores SET PtoDestino = NULL");
    answers().answerMessage(vbOK).text(QStringLiteral("Debe Especificar el Puesto Destino"));
    TrasladarContenedor(host).cmdTrasladar_Click();
    EXPECT_EQ(q("SELECT GROUP_CONCAT(Tercero2 ORDER BY IdDocSal) FROM documentossalida"), "900000002,800000004");
    EXPECT_EQ(q("SELECT COUNT(*) FROM traslados"), "0");
}

TEST_F(TrasladarTest, LinksWorkstationsAndLinesAreRepairedOnTheNextRun) {
    Correr();
    const QString tr = q("SELECT IdDocEnt FROM documentosentrada WHERE TipoDocumento = 'TR'");
    // A link that lost its entry: a new entry replaces it.
    raw().exec("UPDATE traslados SET IdDocEnt = NULL");
    Correr();
    EXPECT_EQ(q("SELECT COUNT(*) FROM traslados"), "1");
    EXPECT_NE(q("SELECT IdDocEnt FROM traslados"), tr);
    // The replaced entry and its lines are removed by hand so that the queries below, which select
    // by type or count all lines, see the new entry alone.
    raw().exec(QStringLiteral("DELETE FROM itemsentradas WHERE DocRelacionado = '%1'").arg(tr));
    raw().exec(QStringLiteral("DELETE FROM documentosentrada WHERE IdDocEnt = '%1'").arg(tr));

    // Wrong workstations in the link and an entry elsewhere (left there), a line missing: the
    // link is set right and the lines are rebuilt with new order numbers.
    raw().exec("UPDATE traslados SET IdPuestoEnt = 9, IdPuestoSal = 9");
    raw().exec("UPDATE documentosentrada SET Puesto = 1 WHERE TipoDocumento = 'TR'");
    // Taken before the deletion. A lowest order number above this one proves that both lines were
    // written anew and not just the missing one.
    const QString orden = q("SELECT MAX(Orden) FROM itemsentradas");
    raw().exec("DELETE FROM itemsentradas ORDER BY Orden DESC LIMIT 1");
    // No leaves the entry at workstation 1, yet the link is still corrected to 2 and 1 and the
    // lines are still rebuilt.
    answers().answerMessage(vbNo).title(QStringLiteral("Advertencia")).textContains(QStringLiteral("¿Desea moverlo para 2?"));
    Correr();
    EXPECT_EQ(q("SELECT CONCAT_WS('|', IdPuestoEnt, IdPuestoSal) FROM traslados"), "2|1");
    EXPECT_EQ(q("SELECT Puesto FROM documentosentrada WHERE TipoDocumento = 'TR'"), "1");
    EXPECT_EQ(q("SELECT COUNT(*) FROM itemsentradas"), "2");
    EXPECT_GT(q("SELECT MIN(Orden) FROM itemsentradas").toInt(), orden.toInt());

    // The window shows no lines while the entry has some: asked, and rebuilt on Yes.
    raw().exec("UPDATE documentosentrada SET Puesto = 2 WHERE TipoDocumento = 'TR'");
    host.lineasVisibles = false;
    answers().answerMessage(vbYes).title(QStringLiteral("Advertencia...")).text(
        QStringLiteral("El TS no tiene Items pero el TE Si. ¿Desea borrar eso Items?"));
    Correr();
    EXPECT_EQ(q("SELECT COUNT(*) FROM itemsentradas"), "2");
}

// --- closing ---

class CerrarTest : public OperacionesTest {
protected:
    void SetUp() override {
        OperacionesTest::SetUp();
        if (IsSkipped() || HasFailure()) return;
        raw().exec("UPDATE meses SET Estado = 'A'");
        Contenedor(QStringLiteral("C1"), QStringLiteral("'CONSOLIDADO'"));
        raw().exec("UPDATE contenedores SET Estado = 'PROCESO'");
        // The closing voucher debits this account. IGNORE keeps the row if the chart of accounts
        // already has it.
        raw().exec("INSERT IGNORE INTO puc (Codigo, SubCta, Descripcion) VALUES ('620548', '620548', 'COSTOS DE CONTENEDORES')");
        // The cost rows of the window: journal lines of the transit account 146501 for this
        // container, the same account and container that Costo writes.
        host.sqlDetalle = QStringLiteral("SELECT l.Asiento, l.Concepto, l.Tercero AS Nit, l.Debito FROM diario l WHERE l.Cuenta = "
                                         "'146501' AND l.Conte = 'C1' ORDER BY l.Asiento");
        Sesion().numTipoEmpresa = 0;
    }
    void TearDown() override {
        // The company type lives in the shared session, so a value set by one test would carry
        // over to the next.
        Sesion().numTipoEmpresa = 0;
        OperacionesTest::TearDown();
    }
    // A cost voucher of the container on the transit account.
    void Costo(int n, const QString& debito, const QString& credito, const QString& base, const QString& cambio = QStringLiteral("1")) {
        raw().exec(QStringLiteral("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, Mes) VALUES "
                                  "('G%1', 'GC', 'G%1', '2026-03-03', '2603')").arg(n));
        // n builds every key, as in G1 and G1-1, so it must not repeat within a test unless the
        // earlier rows were deleted. The first arg fills each %1, then the four-string arg fills
        // %2 to %5 in one pass. The amounts are pasted as SQL numbers.
        raw().exec(QStringLiteral("INSERT INTO diario (Asiento, CodTransaccion, Cuenta, Concepto, Tercero, Debito, Credito, Base, "
                                  "Cambio, Conte) VALUES ('G%1-1', 'G%1', '146501', 'FLETE %1', '800000004', %2, %3, %4, %5, 'C1')")
                       .arg(n).arg(debito, credito, base, cambio));
    }
    void Cerrar(std::initializer_list<std::pair<int, const char*>> respuestas) {
        // The confirmation comes first, then the given answers in the order listed. Every one of
        // them must be used up, so a message that fails to appear also fails the test.
        answers().answerMessage(vbYes).text(QStringLiteral("Desea Cerrar este Contenedor"));
        for (const auto& [r, texto] : respuestas) answers().answerMessage(r).textContains(QString::fromUtf8(texto));
        CerrarContenedor(host).cmdCompletarGC_Click();
        EXPECT_ALL_ANSWERED();
    }
    QString Cierre() {
        // Reads just the CN vouchers, which leaves out the GC cost vouchers made by Costo. With no
        // closing voucher the result is NULL and equals an empty QString.
        return q("SELECT GROUP_CONCAT(CONCAT_WS(' ', l.Cuenta, l.Tercero, l.Debito, l.Credito, l.Conte) ORDER BY l.Orden) FROM diario l "
                 "JOIN transacciones t ON t.IdTransaccion = l.CodTransaccion WHERE t.TipoComprobante = 'CN'");
    }
};

TEST_F(CerrarTest, TheCostBalanceDecidesWhetherTheClosingVoucherIsWritten) {
    struct Caso {
        const char* debito;
        const char* credito;
        const char* base;
        std::vector<std::pair<int, const char*>> respuestas;
    } casos[] = {
        {"1000", "999.5", "0", {{vbOK, "Este contenedor ya está cerrado"}}},
        {"0", "0", "0", {{vbOK, "Este contenedor no tiene costos causados"}}},
        {"1200", "0", "1000", {{vbNo, "mayor que la base declarada"}, {vbOK, "Suma de Debitos no es igual"}}},
        {"800", "300", "1000", {{vbOK, "Este contenedor tiene un cierre previo"}}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.debito);
        raw().exec("DELETE FROM diario");
        raw().exec("DELETE FROM transacciones");
        Costo(1, QString::fromLatin1(c.debito), QString::fromLatin1(c.credito), QString::fromLatin1(c.base));
        answers().answerMessage(vbYes).text(QStringLiteral("Desea Cerrar este Contenedor"));
        for (const auto& [r, texto] : c.respuestas) answers().answerMessage(r).textContains(QString::fromUtf8(texto));
        CerrarContenedor(host).cmdCompletarGC_Click();
        EXPECT_ALL_ANSWERED();
        EXPECT_EQ(Cierre(), QString());
    }
    // One right per click: it is asked even in the cases that end without a voucher.
    EXPECT_EQ(pedidos.size(), 4);
}

TEST_F(CerrarTest, TheClosingVoucherMovesEachCostAndItsExactTotal) {
    // The costs add up to 800.6666, below the declared base of 2000, so no question about the base
    // comes up. The third cost is zero and gets no line in the voucher.
    Costo(1, "500.3333", "0", "2000");
    Costo(2, "300.3333", "0", "0");
    Costo(3, "0", "0", "0");
    Cerrar({});
    // Each cost keeps its own third party and the single credit goes to PV. The total keeps four
    // decimals: rounded to cents it would be 800.67 and no longer match the debits.
    EXPECT_EQ(Cierre(), "620548 800000004 500.3333 0.0000 C1,620548 800000004 300.3333 0.0000 C1,"
                        "146501 PV 0.0000 800.6666 C1");
    EXPECT_EQ(q("SELECT CONCAT_WS('|', Concepto, Conte, Auto, Sucursal, Fecha) FROM transacciones WHERE TipoComprobante = 'CN'"),
              "Costos Contenedor C1||-1|1|2026-03-10");
    // Nothing moves the container itself; the next run finds it closed.
    EXPECT_EQ(q("SELECT Estado FROM contenedores"), "PROCESO");
    // The credit of 800.6666 now offsets the costs on the transit account. The container counts as
    // closed by its balance, not by its Estado.
    Cerrar({{vbOK, "Este contenedor ya está cerrado"}});
}

TEST_F(CerrarTest, ARefusedLineLeavesNothingOfTheClosing) {
    Costo(1, "500", "0", "1000");
    // Without this account the debit line is refused partway through the closing voucher.
    raw().exec("DELETE FROM puc WHERE Codigo = '620548'");
    // Counts the vouchers, journal lines and documents and adds the voucher counter, so the
    // comparison also shows that a failed closing uses up no number.
    const QString antes = q("SELECT CONCAT((SELECT COUNT(*) FROM transacciones), '|', (SELECT COUNT(*) FROM diario), '|', "
                            "(SELECT COUNT(*) FROM documentos), '|', (SELECT Consecutivo FROM consecutivos WHERE Tabla = 'transacciones'))");
    answers().answerMessage(vbYes).text(QStringLiteral("Desea Cerrar este Contenedor"));
    CerrarContenedor(host).cmdCompletarGC_Click();
    EXPECT_EQ(q("SELECT CONCAT((SELECT COUNT(*) FROM transacciones), '|', (SELECT COUNT(*) FROM diario), '|', "
                "(SELECT COUNT(*) FROM documentos), '|', (SELECT Consecutivo FROM consecutivos WHERE Tabla = 'transacciones'))"),
              antes);
}

TEST_F(CerrarTest, StatesAndCompanyTypesThatCannotClose) {
    // Lower case on purpose: the state is recognised whatever its case. This refusal comes before
    // the confirmation and before any right is asked.
    raw().exec("UPDATE contenedores SET Estado = 'cerrado'");
    answers().answerMessage(vbOK).textContains(QStringLiteral("Este contenedor ya está cerrado, si tiene saldo"));
    CerrarContenedor(host).cmdCompletarGC_Click();
    EXPECT_TRUE(pedidos.isEmpty());

    raw().exec("UPDATE contenedores SET Estado = 'PROCESO'");
    Sesion().numTipoEmpresa = 3;
    // The company type is checked later than the state: the right 07_010 has been asked and the
    // confirmation accepted by then.
    Cerrar({{vbOK, "solo está previsto para SIAs y Consolidadores de Carga"}});
    EXPECT_EQ(pedidos, QStringList{"07_010"});
}

TEST_F(CerrarTest, AConsolidatorPostsTheResultAndClosesOnTheSecondYes) {
    Sesion().numTipoEmpresa = 1;
    // 900 pesos and USD 0,25 at 4.000: the balance in pesos, each line at its rate.
    Costo(1, "900", "0", "0");
    Costo(2, "0.25", "0", "0", "4000");
    Cerrar({{vbNo, "¿Desea cerrarlo de manera definitiva?"}});
    // 900 x 1 + 0.25 x 4000 = 1900. With this company type the debit is one line on PV for the
    // whole balance, not one line per cost as with type 0.
    EXPECT_EQ(Cierre(), "620548 PV 1900.0000 0.0000 C1,146501 PV 0.0000 1900.0000 C1");
    // The voucher is written even though the definitive closing was declined: Estado stays PROCESO
    // and Aprobado 0, which read together as PROCESO0.
    EXPECT_EQ(q("SELECT CONCAT(Estado, Aprobado) FROM contenedores"), "PROCESO0");
    EXPECT_EQ(host.refrescos, 1);

    // The balance is already cleared, but for this company type the run asks again instead of
    // reporting the container as closed. Yes sets both the state and the approval flag.
    Cerrar({{vbYes, "¿Desea cerrarlo de manera definitiva?"}, {vbOK, "Este contenedor ha sido cerrado"}});
    EXPECT_EQ(q("SELECT CONCAT(Estado, Aprobado) FROM contenedores"), "CERRADO-1");
}
