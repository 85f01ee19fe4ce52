// The transfer run of a container on a company database: entries created for every guide, kept
// in line on later runs, the reconciliation paths, the orphans and the dependency checks.
#include "ContenedorSuite.h"

#include <QFile>

using namespace telvar;
using namespace telvar::containers;

// Runs cContenedor::Trasladar on seeded rows and judges it by the rows and log lines it leaves
// behind. SetUp gives container C1 one costed EM line and two guides, SB1 and SB2, bound for
// workstation 2. Correr performs one run and hands back its log, Huella condenses the written rows
// so that two states can be compared, and EntradaDe finds the entry made for a guide. The tests
// mostly run once, disturb rows through raw() and run again to see what is repaired, left alone or
// reported. Expected dialogs have to be queued in test::answers() before the call that raises
// them.
class TrasladoTest : public fixtures::ContenedorSuite<TrasladoTest> {
protected:
    void SetUp() override {
        ContenedorSuite::SetUp();
        // Returning from the base SetUp does not stop this override, so a skipped or failed
        // fixture must be left here, before any statement is sent.
        if (IsSkipped() || HasFailure()) return;
        // Workstation 2 is deleted and inserted again so that its name is the one the dialog texts
        // below quote, whatever the base data held.
        raw().exec("DELETE FROM puestos WHERE IdPuesto = 2");
        raw().exec("INSERT INTO puestos (IdPuesto, Nombre, Sucursal) VALUES (2, 'Bodega Destino', 1)");
        // The destination is workstation 2 and the rate 4000, which turns a guide price of 2 into
        // a unit value of 8000 in CO entries. The type carries its own SQL quotes.
        Contenedor(QStringLiteral("C1"), QStringLiteral("'COMPLETO'"), QStringLiteral("2"), QStringLiteral("4000"));
        EM(QStringLiteral("EM1"), QStringLiteral("C1"));
        // Ten boxes of 12 units, each box 0.5 x 0.5 x 0.5 = 0.125 cubic units. The cost test
        // divides that volume by the 12 units.
        LineaEM(QStringLiteral("EM1"), 1, QStringLiteral("GEN001"), "10", "12", "2", "0.5", "0.5", "0.5");
        // This is the landed expense that CO entries take over from the EM line their guide line
        // points to.
        raw().exec("UPDATE itemsentradas SET CostoFL = 100");
        Guia(QStringLiteral("SB1"), QStringLiteral("C1"));
        LineaSB(QStringLiteral("SB1"), 1, QStringLiteral("GEN001"), "2", "12", "2");
        LineaSB(QStringLiteral("SB1"), 2, QStringLiteral("GEN002"), "3", "6", "1");
        // There is no WHERE, so this has to stay between the two guides: both SB1 lines point to
        // EM line EM1-1, while the SB2 line inserted afterwards has no EM line.
        raw().exec("UPDATE itemssalidas SET IdEnt = 'EM1-1'");
        Guia(QStringLiteral("SB2"), QStringLiteral("C1"), QStringLiteral("222222222222"));
        LineaSB(QStringLiteral("SB2"), 1, QStringLiteral("PAP001"), "1", "1", "3");
    }
    // One run with the log open; answers "Proceso terminado" at the end.
    QStringList Correr(const QString& tipo = QStringLiteral("TR"), ado::RecordsetPtr* huerfanos = nullptr) {
        cContenedor k;
        k.ED = ed.get();
        k.setIdConte(QStringLiteral("C1"));
        k.IniciarLog();
        // Queued first because the closing dialog opens inside Trasladar.
        test::answers().answerMessage(vbOK).text("Proceso terminado");
        // Trasladar takes the type by reference and may rewrite it, so it gets a copy of the
        // constant argument.
        QString td = tipo;
        bool cancelar = false;
        ado::RecordsetPtr rs;
        k.Trasladar(td, cancelar, rs);
        // The log is closed before the file is read back.
        k.FinalizarLog(false);
        if (huerfanos) *huerfanos = rs;
        QFile f(k.RutaLog());
        // An unreadable log gives an empty list, so a test that looks for a line fails with a
        // message.
        if (!f.open(QIODevice::ReadOnly)) return {};
        // The seven pieces dropped are the header: an empty one, a row of #, four fields and
        // another row of #. What is left is one element per line, so contains() and count() on the
        // list match whole lines, not fragments.
        return QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n")).mid(7);
    }
    // Joins a row count and a sum of row checksums for the entry lines outside EM1, the TR and CO
    // headers, and the links. The count shows added or removed rows, the sum shows changed fields,
    // and summing makes row order irrelevant. Keys are part of the checksum, so rows deleted and
    // made again under new keys show too. IFNULL turns the sum of an empty set into 0.
    QString Huella() {
        return q("SELECT CONCAT(COUNT(*), '|', IFNULL(SUM(CRC32(CONCAT_WS('/', IdEntrada, DocRelacionado, IdSal, CodProducto, "
                 "Cant, ValorUnit, CostoFL, UndEmp, M1, CantCajas))), 0)) FROM itemsentradas WHERE DocRelacionado <> 'EM1'") +
               q("SELECT CONCAT('|', COUNT(*), '|', IFNULL(SUM(CRC32(CONCAT_WS('/', IdDocEnt, NumeroDoc, Puesto, DocumentoSal))), 0)) "
                 "FROM documentosentrada WHERE TipoDocumento IN ('TR', 'CO')") +
               q("SELECT CONCAT('|', COUNT(*), '|', IFNULL(SUM(CRC32(CONCAT_WS('/', IdDocEnt, IdDocSal, IdPuestoEnt, "
                 "IdPuestoSal))), 0)) FROM traslados");
    }
    // Entry keys are generated during the run, so tests find an entry through the guide it came
    // from. After a lost entry is made again, this returns the new key.
    QString EntradaDe(const QString& guia) {
        return q(QStringLiteral("SELECT IdDocEnt FROM documentosentrada WHERE DocumentoSal = '%1'").arg(guia));
    }
};

// Compares the rows after the first run with those after an unchanged second one, so the run must
// recognise its own entries instead of adding more.
TEST_F(TrasladoTest, FirstRunCreatesEveryEntryAndASecondRunWritesNothing) {
    const QStringList log = Correr();
    // The right is asked for once per run, not once per guide: two guides leave a single element.
    EXPECT_EQ(pedidos, QStringList{"07_040"});
    // Numbers follow the order of the guides, the workstation is the container's destination, and
    // the third party is the guide's own.
    EXPECT_EQ(q("SELECT GROUP_CONCAT(CONCAT_WS('/', TipoDocumento, NumeroDoc, Puesto, CodTercero, Contenedor) ORDER BY "
                "DocumentoSal) FROM documentosentrada WHERE TipoDocumento = 'TR'"),
              "TR/0000001/2/900000002/C1,TR/0000002/2/222222222222/C1");
    // In each link the entry side is destination 2 and the exit side is workstation 1, where the
    // guide was made.
    EXPECT_EQ(q("SELECT GROUP_CONCAT(CONCAT_WS('/', IdDocSal, IdPuestoEnt, IdPuestoSal) ORDER BY IdDocSal) FROM traslados"),
              "SB1/2/1,SB2/2/1");
    const QString e1 = EntradaDe(QStringLiteral("SB1"));
    EXPECT_EQ(q(QStringLiteral("SELECT COUNT(*) FROM documentos WHERE IdDocumento = '%1'").arg(e1)), "1");
    // A TR entry keeps the guide's count of boxes, 2 with 12 per pack, where a CO entry would hold
    // 24 units. The last column is 1 when the line key is the entry key, a dash and the order.
    EXPECT_EQ(q(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS('/', IdSal, CodProducto, Cant, UndEmp, CostoUS, "
                               "IdEntrada = CONCAT(DocRelacionado, '-', Orden)) ORDER BY Orden) FROM itemsentradas WHERE "
                               "DocRelacionado = '%1'")
                  .arg(e1)),
              "SB1-1/GEN001/2.00/12/2.0000/1,SB1-2/GEN002/3.00/6/1.0000/1");
    EXPECT_TRUE(log.contains("Creando documento de Entrada...")) << log.join('\n').toStdString();
    EXPECT_TRUE(log.contains("Creando Items de Entradas"));
    EXPECT_EQ(log.count("Este documento se reproceso satisfactoriamente"), 2);

    // Taken before the second run, which is then expected to leave the same fingerprint.
    const QString antes = Huella();
    const QStringList segundo = Correr();
    EXPECT_EQ(Huella(), antes);
    EXPECT_EQ(segundo.count("Este Documento esta correcto"), 2) << segundo.join('\n').toStdString();
    EXPECT_FALSE(segundo.contains("Creando documento de Entrada..."));
}

TEST_F(TrasladoTest, CostBearingEntriesCarryUnitsLocalValueAndLandedCost) {
    // Not costed: two questions, and either "No" ends the run before any guide.
    test::answers().answerMessage(vbNo).title("ADVERTENCIA...");
    // Correr is not used here because it queues the closing dialog, and these runs end before
    // reaching it.
    cContenedor k;
    k.ED = ed.get();
    k.setIdConte(QStringLiteral("C1"));
    // Given in lower case to show that Trasladar hands the type back in upper case.
    QString td = QStringLiteral("co");
    bool cancelar = false;
    ado::RecordsetPtr rs;
    k.Trasladar(td, cancelar, rs);
    EXPECT_EQ(td, "CO");
    // Answers are used in the order they are queued: Yes to the first question leads to the
    // second, where No ends the run.
    test::answers().answerMessage(vbYes).title("ADVERTENCIA...");
    test::answers().answerMessage(vbNo).title("Confirmando respuesta...");
    k.Trasladar(td, cancelar, rs);
    EXPECT_EQ(q("SELECT COUNT(*) FROM documentosentrada WHERE TipoDocumento = 'CO'"), "0");

    // Marks the container as costed directly in its row, without a costing. The object that Correr
    // creates then reads a rate of 100 and skips the two questions.
    raw().exec("UPDATE contenedores SET VrCmCub = 100, AfectoCosto = -1");
    test::answers().answerMessage(vbOK).text("EL Articulo PAP001 No tiene Gasto");
    // The entries are made at the destination: the guides of another workstation are named.
    test::answers().answerMessage(vbOK).title("Puesto destino").textContains(
        "<< Bodega Destino >>, y debe trasladarse al puesto de su guía:\r\nSB # SB1: Puesto Principal\r\nSB # SB2: Puesto Principal");
    Correr(QStringLiteral("CO"));
    const QString e1 = EntradaDe(QStringLiteral("SB1"));
    EXPECT_EQ(q(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS('/', Cant, CantCajas, ValorUnit, CostoFL) ORDER BY Orden) FROM "
                               "itemsentradas WHERE DocRelacionado = '%1'")
                  .arg(e1)),
              // The landed expense of the EM line each came from, as it is.
              "24.00/2.00/8000.0000/100.0000,18.00/3.00/4000.0000/100.0000");
    // The header sums its lines once they are all in: 24 x 8,000 + 18 x 4,000.
    EXPECT_EQ(q(QStringLiteral("SELECT CONCAT_WS('/', SubTotal, TotalDoc) FROM documentosentrada WHERE IdDocEnt = '%1'").arg(e1)),
              "264000.0000/264000.0000");
    // The SB2 line points to no EM line, and it is the article the dialog named as having no
    // expense.
    EXPECT_EQ(q(QStringLiteral("SELECT CostoFL FROM itemsentradas WHERE DocRelacionado = '%1'").arg(EntradaDe("SB2"))), "0.0000");

    // A changed guide line is brought into line with its EM line's landed expense; one that
    // comes from no EM line, by cubic measure and the container's rate.
    raw().exec("UPDATE itemssalidas SET Cant = 4 WHERE IdSalida = 'SB1-1'");
    raw().exec("UPDATE itemssalidas SET UndEmp = 0, IdEnt = NULL WHERE IdSalida = 'SB1-2'");
    // This log is kept because its lines are checked at the end of the test, after three more
    // runs.
    const QStringList log = Correr(QStringLiteral("CO"));
    EXPECT_EQ(q(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS('/', Cant, CantCajas, CostoFL) ORDER BY Orden) FROM itemsentradas "
                               "WHERE DocRelacionado = '%1'")
                  .arg(e1)),
              // A line without units per pack costs 0.
              "48.00/4.00/100.0000,0.00/3.00/0.0000");
    // 0.125 cubic units over 12 units at 100 for a line of no EM line.
    raw().exec("UPDATE itemssalidas SET Cant = 5, IdEnt = NULL WHERE IdSalida = 'SB1-1'");
    Correr(QStringLiteral("CO"));
    // 0.125 / 12 x 100 = 1.04167, stored with four decimals.
    EXPECT_EQ(q(QStringLiteral("SELECT CostoFL FROM itemsentradas WHERE IdSal = 'SB1-1' AND DocRelacionado = '%1'").arg(e1)),
              "1.0417");

    // The EM line's expense raised after the entry was made: the entry follows, its quantities
    // untouched, and a second run finds it correct.
    raw().exec("UPDATE itemssalidas SET IdEnt = 'EM1-1' WHERE IdSalida = 'SB1-1'");
    // Quantities already agree after the previous run, 5 x 12 = 60, so the expense is the only
    // difference left and the run takes the path that updates it alone.
    raw().exec("UPDATE itemsentradas SET CostoFL = 150 WHERE IdEntrada = 'EM1-1'");
    EXPECT_TRUE(Correr(QStringLiteral("CO")).contains("Actualizando el gasto de los Items de Entradas"));
    EXPECT_EQ(q(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS('/', Cant, CostoFL) ORDER BY Orden) FROM itemsentradas "
                               "WHERE DocRelacionado = '%1'")
                  .arg(e1)),
              "60.00/150.0000,0.00/0.0000");
    EXPECT_TRUE(Correr(QStringLiteral("CO")).contains("Este Documento esta correcto"));
    EXPECT_TRUE(log.contains("Actualizando Items de Entradas"));
    EXPECT_TRUE(log.contains("Los siguientes artículos no tienen Unidad de Empaque, su gasto quedó en 0 (Cero): GEN002"));
}

TEST_F(TrasladoTest, ReconciliationRepairsLinksLinesAndWorkstations) {
    // A first run makes consistent entries; the statements below then break SB1 and SB2 in
    // different ways, and one later run has to repair both.
    Correr();
    const QString e1 = EntradaDe(QStringLiteral("SB1")), e2 = EntradaDe(QStringLiteral("SB2"));
    // SB1: a wrong link and the entry at another workstation; lines changed and removed.
    raw().exec("UPDATE traslados SET IdPuestoSal = 9 WHERE IdDocSal = 'SB1'");
    // Moving the entry to workstation 1 is what raises the question below, which names workstation
    // 1 as the present place and 2 as the destination.
    raw().exec(QStringLiteral("UPDATE documentosentrada SET Puesto = 1 WHERE IdDocEnt = '%1'").arg(e1));
    raw().exec("UPDATE itemssalidas SET Cant = 7 WHERE IdSalida = 'SB1-1'");
    // The guide line goes but its entry line stays, so the run has to delete that entry line as
    // well as update the other.
    raw().exec("DELETE FROM itemssalidas WHERE IdSalida = 'SB1-2'");
    // SB2: its link lost the entry key, and the entry is gone too.
    raw().exec(QStringLiteral("DELETE FROM itemsentradas WHERE DocRelacionado = '%1'").arg(e2));
    raw().exec(QStringLiteral("DELETE FROM documentosentrada WHERE IdDocEnt = '%1'").arg(e2));
    // The link row itself remains, so the run must not leave a second link for SB2 beside it.
    raw().exec("UPDATE traslados SET IdDocEnt = NULL WHERE IdDocSal = 'SB2'");

    // Yes lets the run move the entry; the header is expected at workstation 2 afterwards.
    test::answers().answerMessage(vbYes).title("Advertencia").text(
        "EL traslado de Entrada esta en el Puesto: Puesto Principal\r¿Desea moverlo para Bodega Destino?");
    const QStringList log = Correr();
    // Whole log lines are compared, so these texts must match letter by letter what the run
    // writes.
    EXPECT_TRUE(log.contains("La BOdega Destino esta errada en el Interface de Traslados, Se aarglo este inconveniente"));
    EXPECT_TRUE(log.contains("La Bodega Destino esta errada en Eocumentos de Entrada, Se aarglo este inconveniente"));
    // The link went from 2/9 to 1/1: its entry side took the workstation where the entry stood
    // before the move, not the destination it was moved to.
    EXPECT_EQ(q("SELECT CONCAT(IdPuestoEnt, '/', IdPuestoSal) FROM traslados WHERE IdDocSal = 'SB1'"), "1/1");
    EXPECT_EQ(q(QStringLiteral("SELECT Puesto FROM documentosentrada WHERE IdDocEnt = '%1'").arg(e1)), "2");
    // Quantity 7 came over from the changed guide line, and the entry line of the deleted SB1-2 is
    // gone.
    EXPECT_EQ(q(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(IdSal, '/', Cant)) FROM itemsentradas WHERE DocRelacionado = '%1'").arg(e1)),
              "SB1-1/7.00");
    const QString nueva = EntradaDe(QStringLiteral("SB2"));
    // The lost entry is made anew under a fresh key instead of reviving the old one.
    EXPECT_NE(nueva, e2);
    EXPECT_EQ(q("SELECT COUNT(*) FROM traslados WHERE IdDocSal = 'SB2'"), "1");
    EXPECT_EQ(q(QStringLiteral("SELECT COUNT(*) FROM itemsentradas WHERE DocRelacionado = '%1'").arg(nueva)), "1");

    // The link to the moved entry still says workstation 1: repaired once more, then all is correct.
    Correr();
    // The run just before repaired the link, so this one must find nothing to do for either guide.
    const QStringList tercera = Correr();
    EXPECT_EQ(tercera.count("Este Documento esta correcto"), 2) << tercera.join('\n').toStdString();
}

// Here the link still holds the key of the deleted entry, unlike the case where the key itself was
// lost. The run has to notice that the key leads nowhere.
TEST_F(TrasladoTest, ALinkToAMissingEntryIsReplacedOnce) {
    Correr();
    const QString e2 = EntradaDe(QStringLiteral("SB2"));
    raw().exec(QStringLiteral("DELETE FROM itemsentradas WHERE DocRelacionado = '%1'").arg(e2));
    raw().exec(QStringLiteral("DELETE FROM documentosentrada WHERE IdDocEnt = '%1'").arg(e2));
    // The workstation name is empty in the question because there is no entry to read it from.
    // Even after No, the entry is made again.
    test::answers().answerMessage(vbNo).title("Advertencia").textContains("esta en el Puesto: \r");
    Correr();
    // One link and one header show that the dead link was replaced rather than joined by a second.
    EXPECT_EQ(q("SELECT COUNT(*) FROM traslados WHERE IdDocSal = 'SB2'"), "1");
    EXPECT_EQ(q("SELECT COUNT(*) FROM documentosentrada WHERE DocumentoSal = 'SB2'"), "1");
    const QStringList log = Correr();
    EXPECT_EQ(log.count("Este Documento esta correcto"), 2) << log.join('\n').toStdString();
}

TEST_F(TrasladoTest, AnApprovedEntryIsLeftAsItIsAndOrphansAreReported) {
    Correr();
    const QString e1 = EntradaDe(QStringLiteral("SB1"));
    // Approval is set after the entry exists, and the guide line is then changed from 2 to 9, so a
    // run that ignored the approval would show in the quantity.
    raw().exec(QStringLiteral("UPDATE documentosentrada SET Aprobado = -1 WHERE IdDocEnt = '%1'").arg(e1));
    raw().exec("UPDATE itemssalidas SET Cant = 9 WHERE IdSalida = 'SB1-1'");
    // An entry of the container that no guide links to.
    raw().exec("INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, CodTercero, Contenedor) "
               "VALUES ('X-1', 'TR', '77', '2026-03-05', '2603', 2, '900000002', 'C1')");
    // Receives the recordset Trasladar fills with entries that no guide links to.
    ado::RecordsetPtr huerfanos;
    const QStringList log = Correr(QStringLiteral("TR"), &huerfanos);
    EXPECT_TRUE(log.join('\n').contains(" Ya esta Aprobado Si desea Reprocesarlo primero tendra que Desaprobarlo"));
    // Still the quantity of the first run, not the 9 now on the guide.
    EXPECT_EQ(q(QStringLiteral("SELECT Cant FROM itemsentradas WHERE IdSal = 'SB1-1' AND DocRelacionado = '%1'").arg(e1)), "2.00");
    EXPECT_TRUE(log.contains("Los siguientes documentos << TR >> Estan duplicados y deben Eliminarse:"));
    // The line gives the number, the third party's code and the packages, 0 because the inserted
    // header has no lines.
    EXPECT_TRUE(log.contains("TR: 77    " + q("SELECT IFNULL(Codigo, '') FROM terceros WHERE IdTercero = '900000002'") + "  Blts: 0"));
    ASSERT_TRUE(huerfanos);
    // Only X-1 counts as an orphan; the approved entry was skipped but is still linked to its
    // guide.
    EXPECT_EQ(huerfanos->RecordCount(), 1);
    // Orphans are reported and left in place: the run deletes none of them.
    EXPECT_EQ(q("SELECT COUNT(*) FROM documentosentrada WHERE IdDocEnt = 'X-1'"), "1");
}

TEST_F(TrasladoTest, RunsThatDoNotStart) {
    // Lists the rights to be denied. No dialog is queued for this run, as the refusal is silent.
    negados = {"07_040"};
    cContenedor k;
    k.ED = ed.get();
    k.setIdConte(QStringLiteral("C1"));
    QString td = QStringLiteral("TR");
    bool cancelar = false;
    ado::RecordsetPtr rs;
    k.Trasladar(td, cancelar, rs);
    negados.clear();
    raw().exec("UPDATE contenedores SET PtoDestino = NULL");
    // Selected again so that the object is loaded after the destination was cleared.
    k.setIdConte(QStringLiteral("C1"));
    test::answers().answerMessage(vbOK).text("Debe Especificar el Puesto Destino");
    k.Trasladar(td, cancelar, rs);
    // One check covers both attempts, the denied right and the empty destination.
    EXPECT_EQ(q("SELECT COUNT(*) FROM documentosentrada WHERE TipoDocumento = 'TR'"), "0");
}

TEST_F(TrasladoTest, DependenciesOfATransferEntry) {
    Correr();
    const QString e1 = EntradaDe(QStringLiteral("SB1"));
    // The entry leads to its charge voucher through this column; without it there would be no
    // dependency to find.
    raw().exec(QStringLiteral("UPDATE documentosentrada SET Transaccion = 'CC1' WHERE IdDocEnt = '%1'").arg(e1));
    raw().exec("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, Mes) VALUES ('CC1', 'CC', '15', "
               "'2026-03-06', '2603'), ('RC1', 'RC', '3', '2026-03-07', '2603')");
    // The receipt RC1 counts as a movement on the charge because its CruzarCon names the charge's
    // entry CC1-1.
    raw().exec("INSERT INTO diario (Asiento, CodTransaccion, Cuenta, Debito, Tercero, CruzarCon) VALUES "
               "('CC1-1', 'CC1', '13050501', 5000, '900000002', ''), ('RC1-1', 'RC1', '13050501', 0, '900000002', 'CC1-1')");
    // No container is selected: the check works from the document type and key alone.
    cContenedor k;
    k.ED = ed.get();
    QString expl;
    // The two questions come in this order. Yes to the existing charge leads to the one about its
    // movements, and No there makes the check return false.
    test::answers().answerMessage(vbYes).title("Buscando Dependencias").textContains("Ya existe la Cuenta de Cobro No. 15 Por Valor de ");
    test::answers().answerMessage(vbNo).title("Buscando Dependencias").textContains("RC: 3");
    EXPECT_FALSE(k.RevisarDependencias(QStringLiteral("TR"), e1, expl));
    EXPECT_EQ(expl, "Ademas esta Cuenta de Cobro ya ha tenido Movimientos, Si continua tendra que corregir estos Abonos "
                    "manualmente\r\nRC: 3");
    // A cost-bearing entry only answers for its own approval; an unknown key is free.
    EXPECT_TRUE(k.RevisarDependencias(QStringLiteral("CO"), e1, expl));
    EXPECT_TRUE(k.RevisarDependencias(QStringLiteral("TR"), QStringLiteral("NOEXISTE"), expl));
    // The variable held the text of the first call, so an empty value shows that a free entry
    // clears it.
    EXPECT_EQ(expl, "");
    // An unreadable voucher refuses.
    raw().exec("ALTER TABLE transacciones CHANGE NumeroComp NumeroCompX varchar(20)");
    EXPECT_FALSE(k.RevisarDependencias(QStringLiteral("TR"), e1, expl));
    // The column gets its name back before the last check, and since EXPECT does not end the test
    // this line is reached even when the refusal fails. CHANGE needs the full definition, so the
    // type and default are repeated.
    raw().exec("ALTER TABLE transacciones CHANGE NumeroCompX NumeroComp varchar(20) NOT NULL DEFAULT ''");
    EXPECT_EQ(expl, "No se pudo obtener informacion de la Cuenta de Cobro. Consulte a Soporte Tecnico");
}

TEST_F(TrasladoTest, AGuideWithoutLinesGetsNoHeader) {
    Guia(QStringLiteral("SB3"), QStringLiteral("C1"));
    cContenedor k;
    k.ED = ed.get();
    k.setIdConte(QStringLiteral("C1"));
    // fCrearEncTR reads the current guide from a recordset, so one is built with the aliases
    // Tercero and PtoDes, the latter fixed at workstation 2.
    auto guia = ed->OpenRS("SELECT IdDocSal, CodTercero Tercero, 2 PtoDes FROM documentossalida WHERE IdDocSal = 'SB3'");
    QString id;
    test::answers().answerMessage(vbOK).text("El Documento SB3 No tiene Items");
    EXPECT_FALSE(k.fCrearEncTR(guia, id, QStringLiteral("TR")));
    EXPECT_EQ(id, "");
    // No number was used up: a guide without lines is turned away before the counter moves.
    EXPECT_EQ(q("SELECT Consecutivo FROM consecutivos WHERE Tabla = 'documentos'"), "0");
}
