// Stock transfers on a company database: the review's states, carrying out a new transfer
// (entry header numbered with its link, lines tied to their exit lines), repairing a changed
// one, the refusals that write nothing, all-or-nothing and concurrent carry-outs, the lighter
// review, the year's review and the legacy line-link repair.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <memory>
#include <thread>
#include <vector>

#include "CompanyDbSuite.h"
#include "GuardarDocumento.h"
#include "OpenTsrADO.h"
#include "ScriptedAnswers.h"
#include "SesionPrg.h"
#include "Traslados.h"
#include "TsrADO.h"
#include "VbDate.h"

using namespace telvar;
using namespace telvar::documents;
using telvar::test::answers;

// Runs Traslados against a real company database seeded with one exit transfer, T1, and reads the
// outcome twice: from the texts left in the panel and from the tables through raw(). Host()
// supplies the recordsets, the numbering object and the session facts, and Correr() builds a new
// Traslados on them for a single mode. Entrada() finds the entry transfer tied to T1, and Lineas()
// turns its lines into one comparable string. Dialog answers have to be queued before the call
// that raises the dialog, and allConsumed() afterwards proves that the dialogs really appeared.
class TrasladosTest : public test::CompanyDbSuite<TrasladosTest> {
protected:
    void SetUp() override {
        CompanyDbSuite::SetUp();
        // A skip or failure in the base SetUp does not end this function by itself. Without this
        // return the code below would go on to use a database that may not be there.
        if (IsSkipped() || HasFailure()) return;
        auto& raw = db().raw();
        raw.exec("DELETE FROM traslados");
        raw.exec("DELETE FROM itemsentradas");
        raw.exec("DELETE FROM documentosentrada");
        raw.exec("DELETE FROM itemssalidas");
        raw.exec("DELETE FROM documentossalida");
        raw.exec("DELETE FROM documentos");
        // Counters go back to zero so that the next TE number is known: the first carry-out must
        // leave ValorActual at 1.
        raw.exec("UPDATE comprobantes_consec SET ValorActual = 0");
        raw.exec("DELETE FROM puestos WHERE IdPuesto = 2");
        // The destination ties up by name: third party BODEGA has type 4 and carries the same name
        // as workstation 2, so a transfer sent to BODEGA enters at workstation 2.
        raw.exec("INSERT INTO puestos (IdPuesto, Nombre, Sucursal) VALUES (2, 'BODEGA', 1)");
        raw.exec("DELETE FROM terceros WHERE IdTercero IN ('BODEGA', 'OTRA')");
        raw.exec("INSERT INTO terceros (IdTercero, Nombre, Apellido, TipoTercero) VALUES ('BODEGA', 'BODEGA', '', '4'), "
                 "('OTRA', 'OTRA', '', '7')");
        raw.exec("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, Destino) "
                 "VALUES ('T1', 'TS', '1', '2026-03-10', '2603', 1, 'BODEGA')");
        // The two exit lines are the reference for the line checks: T1-1 is 3 of GEN001 at 100,
        // and T1-2 is 2 of GEN002 at 50.
        raw.exec("INSERT INTO itemssalidas (IdSalida, DocRelacionado, Orden, CodProducto, Cant, ValorUnit) VALUES "
                 "('T1-1', 'T1', 1, 'GEN001', 3, 100), ('T1-2', 'T1', 2, 'GEN002', 2, 50)");
        Sesion() = SesionPrg{};
        Sesion().caja = 1;
        Sesion().sucursal = 1;
        Sesion().puesto = 1;
        ed = test::openTsrADO(db().name());
        // A fatal assertion leaves SetUp here, so the next line never dereferences a null
        // connection.
        ASSERT_TRUE(ed);
        numeracion = std::make_unique<GuardarDocumento>(*ed);
    }
    void TearDown() override {
        // db_ can be empty when the base SetUp skipped or failed, and TearDown runs in that case
        // too. Workstation 2 is removed before the base class does its own cleaning up.
        if (db_) db().raw().exec("DELETE FROM puestos WHERE IdPuesto = 2");
        CompanyDbSuite::TearDown();
    }
    // Gives the class under test what it needs from its surroundings. The two recordset callbacks
    // run their query again at each call, so a later review sees rows changed in between. They
    // copy id but hold the fixture by pointer, so a host must not outlive the test.
    HostTraslado Host(const QString& id = "T1") {
        HostTraslado h;
        h.ED = ed.get();
        h.Encabezado = [this, id] {
            auto rs = ed->OpenRS("SELECT * FROM documentossalida WHERE IdDocSal = '" + id + "'");
            return rs;
        };
        h.Lineas = [this, id] { return ed->OpenRS("SELECT * FROM itemssalidas WHERE DocRelacionado = '" + id + "'"); };
        h.Numeracion = numeracion.get();
        h.PuestoActivo = 1;
        h.NombrePuestoActivo = "Puesto Principal";
        // The day serial and the texts below it must agree: 46091 is 2026-03-10, which gives month
        // 2603 and period 2026, the same as the seeded header.
        h.FechaProg = 46091;  // 2026-03-10
        h.Mes = "2603";
        h.Periodo = "2026";
        h.PrefijoId = "A";
        return h;
    }
    // A new Traslados is built for each run while the panel is shared. Nothing the object
    // remembered carries over to the next run, but panel texts stay until something overwrites
    // them.
    void Correr(const QString& modo) {
        Traslados t(Host(), panel);
        t.EfectuarTraslado(modo);
    }
    // MAX over no rows gives NULL, which IFNULL turns into an empty string. Empty therefore means
    // that T1 has no link, or only a link without an entry.
    QString Entrada() { return db().raw().scalar("SELECT IFNULL(MAX(IdDocEnt), '') FROM traslados WHERE IdDocSal = 'T1'"); }
    // Joins the lines as exit line, product and quantity, for example T1-1:GEN001x3.00. The IFNULL
    // matters: CONCAT with a NULL part is NULL and GROUP_CONCAT skips it, so a line without IdSal
    // would vanish from the result instead of showing as a dash.
    QString Lineas(const QString& ent) {
        return db().raw().scalar("SELECT GROUP_CONCAT(CONCAT(IFNULL(IdSal, '-'), ':', CodProducto, 'x', Cant) ORDER BY IdSal) "
                                 "FROM itemsentradas WHERE DocRelacionado = '" +
                                 ent + "'");
    }
    std::unique_ptr<dbaccess::TsrADO> ed;
    // Built on *ed, so it is declared after ed: members are destroyed in reverse order, and the
    // connection outlives the object using it.
    std::unique_ptr<GuardarDocumento> numeracion;
    PanelTraslado panel;
};

TEST_F(TrasladosTest, CarryingOutCreatesTheNumberedEntryTransferWithItsLinkedLines) {
    // The mode is in lower case here and in upper case further down; both must start the review.
    // The count of zero that follows shows that a review of a transfer not yet carried out creates
    // no entry header.
    Correr("revisar");
    EXPECT_EQ(panel.Caption, "Efectuar Traslado");
    EXPECT_EQ(panel.Estado, "No se ha efectuado");
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM documentosentrada"), "0");

    Correr("EFECTUAR");
    EXPECT_EQ(panel.Caption, "Traslado Efectuado");
    // A carry-out ends with Ok and a clean review with OK. The comparison is case-sensitive, so
    // the two spellings tell which path wrote the text.
    EXPECT_EQ(panel.Estado, "Traslado Ok");
    const QString ent = Entrada();
    ASSERT_FALSE(ent.isEmpty());
    // The entry header mirrors the exit: workstation 2 receives, the exit workstation's name
    // stands in CodTercero, and the date is the programme date from the host. The panel's number
    // is trimmed because it may be padded.
    EXPECT_EQ(db().raw().scalar("SELECT CONCAT(TipoDocumento, '|', NumeroDoc, '|', Puesto, '|', CodTercero, '|', Fecha) "
                                "FROM documentosentrada WHERE IdDocEnt = '" + ent + "'"),
              "TE|" + panel.NumTE.trimmed() + "|2|Puesto Principal|2026-03-10");
    EXPECT_EQ(db().raw().scalar("SELECT ValorActual FROM comprobantes_consec WHERE Comprobante = 'TE' AND Sucursal = 1"), "1");
    EXPECT_EQ(db().raw().scalar("SELECT CONCAT(IdPuestoSal, '>', IdPuestoEnt) FROM traslados WHERE IdDocSal = 'T1'"), "1>2");
    // The entry must also be registered once in documentos under the same id as its header.
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM documentos WHERE IdDocumento = '" + ent + "'"), "1");
    EXPECT_EQ(Lineas(ent), "T1-1:GEN001x3.00,T1-2:GEN002x2.00");
    EXPECT_EQ(panel.PtoEnt, "BODEGA");

    Correr("REVISAR");
    EXPECT_EQ(panel.Caption, "Traslado Efectuado");
    EXPECT_EQ(panel.Estado, "Traslado OK");
    EXPECT_EQ(panel.PtoSal, "Puesto Principal");
    // After a review the panel shows the number with the prefix TE. and a space, whereas after the
    // carry-out it held the bare number.
    EXPECT_EQ(panel.NumTE, "TE. " + db().raw().scalar("SELECT NumeroDoc FROM documentosentrada"));
}

TEST_F(TrasladosTest, AChangedExitTransferIsReportedAndRepaired) {
    Correr("EFECTUAR");
    const QString ent = Entrada();
    ASSERT_FALSE(ent.isEmpty());
    auto& raw = db().raw();
    // The exit changes: a quantity, a new line; the entry side gets a second copy of a line and
    // a line that belongs to no exit line.
    raw.exec("UPDATE itemssalidas SET Cant = 5 WHERE IdSalida = 'T1-1'");
    raw.exec("INSERT INTO itemssalidas (IdSalida, DocRelacionado, Orden, CodProducto, Cant, ValorUnit) VALUES "
             "('T1-3', 'T1', 3, 'GEN003', 1, 10)");
    raw.exec("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, CodProducto, Cant, ValorUnit, IdSal) VALUES "
             "('X1', '" + ent + "', 'GEN002', 2, 50, 'T1-2'), ('X2', '" + ent + "', 'GEN001', 1, 1, NULL)");
    Correr("REVISAR");
    EXPECT_EQ(panel.Caption, "Arreglar Traslado");
    EXPECT_EQ(panel.Estado, "Items Errados");
    // Three commas mean four lines: the two copied ones plus X1 and X2. The review has reported
    // the errors without touching any of them.
    EXPECT_EQ(Lineas(ent).count(','), 3);

    Correr("EFECTUAR");
    // One carry-out settles four differences: T1-1 takes the new quantity 5, T1-2 is down to one
    // copy, T1-3 is added, and X2, which had no exit line, is gone.
    EXPECT_EQ(Lineas(ent), "T1-1:GEN001x5.00,T1-2:GEN002x2.00,T1-3:GEN003x1.00");
    Correr("REVISAR");
    EXPECT_EQ(panel.Estado, "Traslado OK");

    // Every exit line removed: carrying out empties the entry side.
    raw.exec("DELETE FROM itemssalidas WHERE DocRelacionado = 'T1'");
    // An exit without lines counts as an error here because the entry still has three. With no
    // entry yet, the same empty exit is refused, as RefusalsWriteNothing shows.
    Correr("REVISAR");
    EXPECT_EQ(panel.Estado, "Items Errados");
    Correr("EFECTUAR");
    EXPECT_EQ(Lineas(ent), "");
    EXPECT_EQ(panel.Estado, "Traslado Ok");
}

TEST_F(TrasladosTest, ALinkWithoutEntryIsDroppedAndAMovedEntryIsTold) {
    auto& raw = db().raw();
    // A link row whose entry id is NULL. The full review reports it and deletes it, so the next
    // carry-out starts as if T1 had never been linked.
    raw.exec("INSERT INTO traslados (IdDocSal, IdDocEnt, IdPuestoSal, IdPuestoEnt) VALUES ('T1', NULL, 1, 2)");
    Correr("REVISAR");
    EXPECT_EQ(panel.Estado, "Inconsistencia");
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM traslados"), "0");

    Correr("EFECTUAR");
    const QString ent = Entrada();
    // Moves the entry to workstation 1 while T1 still names BODEGA, which is workstation 2. The
    // lines still match, so only the workstation can be at fault.
    raw.exec("UPDATE documentosentrada SET Puesto = 1 WHERE IdDocEnt = '" + ent + "'");
    Correr("REVISAR");
    EXPECT_EQ(panel.Caption, "Arreglar Traslado");
    EXPECT_EQ(panel.Estado, "Puesto Destino Errado");
    // Moving the entry back depends on a yes to this question. The answer is queued first because
    // the question comes up inside the carry-out.
    answers().answerMessage(vbYes).title("Advertencia").textContains("¿Desea moverlo para BODEGA?");
    Correr("EFECTUAR");
    EXPECT_TRUE(answers().allConsumed());
    EXPECT_EQ(raw.scalar("SELECT Puesto FROM documentosentrada WHERE IdDocEnt = '" + ent + "'"), "2");
}

TEST_F(TrasladosTest, RefusalsWriteNothing) {
    auto& raw = db().raw();
    // preparar is the statement that spoils the transfer; mensaje is a part of the refusal
    // expected for it, not the whole text.
    struct Caso {
        const char* preparar;
        const char* mensaje;
    };
    const Caso casos[] = {
        {"UPDATE documentossalida SET Destino = NULL", "Este Traslado no tiene un Puesto como DESTINO Asignado"},
        {"UPDATE documentossalida SET Destino = '222222222222'", "Hay un error en la configuración del tercero"},
        {"UPDATE documentossalida SET Destino = 'NADIE'", "debe ser de Tipo 4 o 7"},
        {"UPDATE documentossalida SET Destino = 'OTRA'", "Hay un error en la configuración del tercero"},
        {"UPDATE documentossalida SET Puesto = 2", "porque pertenece a la bodega [BODEGA] y usted esta en la bodega [Puesto "
                                                   "Principal]"},
        {"DELETE FROM itemssalidas", "El documento esta vacio"},
    };
    // The destination 222222222222 is given type 1 so that its case does not depend on the type
    // stored in the starter company.
    raw.exec("UPDATE terceros SET TipoTercero = '1' WHERE IdTercero = '222222222222'");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensaje);
        raw.exec(QString::fromUtf8(c.preparar));
        answers().answerMessage(vbOK).textContains(QString::fromUtf8(c.mensaje));
        // A missing destination ends with its own message. The other cases are refused while the
        // TE is being made, so a second, general message follows and needs its own answer.
        if (QString::fromUtf8(c.mensaje) != "Este Traslado no tiene un Puesto como DESTINO Asignado")
            answers().answerMessage(vbOK).text("No se puedo generar el Documento TE, Intente de nuevo");
        Correr("EFECTUAR");
        EXPECT_TRUE(answers().allConsumed());
        EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM documentosentrada"), "0");
        EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM traslados"), "0");
        // Puts back the two header fields the cases change, so that one refusal cannot cause the
        // next. Deleted exit lines are not restored here, which is why that case has to stay last.
        raw.exec("UPDATE documentossalida SET Destino = 'BODEGA', Puesto = 1");
    }
    // SetUp recreates only BODEGA and OTRA, so this third party must be set back by hand. The loop
    // uses only non-fatal expectations, so a failed check does not keep the test from getting
    // here.
    raw.exec("UPDATE terceros SET TipoTercero = 'PN' WHERE IdTercero = '222222222222'");
}

TEST_F(TrasladosTest, AnEmptyEntryTransferIsFilledAndAFailedCarryOutLeavesNothing) {
    auto& raw = db().raw();
    // A counter that gives no number fails the line copy: header, link and registry row go too.
    const QString contador = raw.scalar("SELECT Consecutivo FROM consecutivos WHERE Tabla = 'itemsentradas'");
    raw.exec("UPDATE consecutivos SET Consecutivo = -1 WHERE Tabla = 'itemsentradas'");
    answers().answerMessage(vbOK).textContains("No se pudieron agregar Items a Entradas");
    Correr("EFECTUAR");
    raw.exec("UPDATE consecutivos SET Consecutivo = " + contador + " WHERE Tabla = 'itemsentradas'");
    EXPECT_TRUE(answers().allConsumed());
    // The failed carry-out must close its transaction; one left open would take in the next
    // carry-out on the same connection.
    EXPECT_FALSE(ed->TransaccionIniciada());
    for (const char* tabla : {"documentosentrada", "traslados", "documentos"})
        EXPECT_EQ(raw.scalar(QString("SELECT COUNT(*) FROM ") + tabla), "0") << tabla;
    // The number is rolled back with the rest: the counter is at 0 again, so a failed attempt
    // leaves no gap in the TE series.
    EXPECT_EQ(raw.scalar("SELECT ValorActual FROM comprobantes_consec WHERE Comprobante = 'TE' AND Sucursal = 1"), "0");

    Correr("EFECTUAR");
    const QString ent = Entrada();
    // Leaves the header and its link but no lines. The review then offers the carry-out as for a
    // new transfer, yet carrying out must fill the same header: same id, and still one row in
    // documentosentrada.
    raw.exec("DELETE FROM itemsentradas WHERE DocRelacionado = '" + ent + "'");
    Correr("REVISAR");
    EXPECT_EQ(panel.Caption, "Efectuar Traslado");
    Correr("EFECTUAR");
    EXPECT_EQ(Entrada(), ent);
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM documentosentrada"), "1");
    EXPECT_EQ(Lineas(ent), "T1-1:GEN001x3.00,T1-2:GEN002x2.00");
}

TEST_F(TrasladosTest, ConcurrentCarryOutsMakeOneEntryTransfer) {
    auto& raw = db().raw();
    // Another session holds the exit header: both carry-outs review, then wait for it.
    raw.exec("START TRANSACTION");
    raw.exec("SELECT IdDocSal FROM documentossalida WHERE IdDocSal = 'T1' FOR UPDATE");
    constexpr int kHilos = 2;
    std::vector<std::thread> hilos;
    // Sized before the threads start, so the vector never reallocates and each thread writes only
    // its own panel.
    std::vector<PanelTraslado> paneles(kHilos);
    for (int i = 0; i < kHilos; ++i)
        hilos.emplace_back([&, i] {
            // Each thread opens its own connection and numbering object, so the two carry-outs
            // meet only in the database. The callbacks from Host() are replaced as well, because
            // they would query through the fixture's shared connection.
            auto propia = test::openTsrADO(db().name());
            if (!propia) return;
            GuardarDocumento g(*propia);
            HostTraslado h = Host();
            h.ED = propia.get();
            h.Numeracion = &g;
            h.Encabezado = [&] { return propia->OpenRS("SELECT * FROM documentossalida WHERE IdDocSal = 'T1'"); };
            h.Lineas = [&] { return propia->OpenRS("SELECT * FROM itemssalidas WHERE DocRelacionado = 'T1'"); };
            Traslados(h, paneles[i]).EfectuarTraslado("EFECTUAR");
        });
    // Released once both wait on the header: their locking reads stand in the server's process
    // list while this session holds the row (a row-lock wait inside the optimiser's constant-row
    // read is not listed as a waiting transaction). The 5 s bound only guards against a hang, well
    // inside the carry-outs' 20 s statement timeout.
    QElapsedTimer espera;
    espera.start();
    // This query contains the very text it searches for, so its own connection must be left out.
    // Otherwise a single waiting thread would already make the count 2 and the lock would be
    // released too early.
    while (espera.elapsed() < 5000 &&
           raw.scalar("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB = DATABASE() AND ID <> CONNECTION_ID() "
                      "AND INFO LIKE '%FROM documentossalida%FOR UPDATE%'")
                   .toInt() < kHilos) {
    }
    raw.exec("COMMIT");
    // Rows and panels are read only after both threads have ended, since the threads write into
    // paneles.
    for (auto& t : hilos) t.join();
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM documentosentrada"), "1");
    // A counter at 1 shows that the second carry-out took no number: once it got the header it
    // found the transfer already made. It still ends with Traslado Ok, like the first.
    EXPECT_EQ(raw.scalar("SELECT ValorActual FROM comprobantes_consec WHERE Comprobante = 'TE' AND Sucursal = 1"), "1");
    EXPECT_EQ(Lineas(Entrada()), "T1-1:GEN001x3.00,T1-2:GEN002x2.00");
    for (const PanelTraslado& p : paneles) EXPECT_EQ(p.Estado, "Traslado Ok");
}

TEST_F(TrasladosTest, AnotherBranchsWorkstationNumbersTheEntryWithItsCounter) {
    auto& raw = db().raw();
    raw.exec("INSERT IGNORE INTO sucursales (IdSucursal, Nombre, Prefijo, Formato) VALUES (2, 'Norte', 'nt', '0000')");
    raw.exec("INSERT IGNORE INTO comprobantes_consec (comprobante, Sucursal, ValorActual) VALUES ('TE', 2, 0)");
    // The insert above is ignored when the row already exists, so the value is set separately.
    // From 41 the next number is 42, which prefix nt and format 0000 turn into NT-0042.
    raw.exec("UPDATE comprobantes_consec SET ValorActual = 41 WHERE comprobante = 'TE' AND Sucursal = 2");
    // Only the destination workstation changes branch; the session stays in branch 1. The number
    // must therefore come from the branch that receives the goods.
    raw.exec("UPDATE puestos SET Sucursal = 2 WHERE IdPuesto = 2");
    Correr("EFECTUAR");
    EXPECT_EQ(panel.NumTE.trimmed(), "NT-0042");
    EXPECT_EQ(raw.scalar("SELECT NumeroDoc FROM documentosentrada"), "NT-0042");
}

TEST_F(TrasladosTest, TheLighterReviewPairsLinesByPositionAndComparesValues) {
    auto& raw = db().raw();
    // Starts from a fresh panel, because a text left by the previous case could hide that this
    // review wrote none.
    auto revisar = [&] {
        panel = PanelTraslado{};
        Traslados(Host(), panel).RevisarTR();
    };
    revisar();
    EXPECT_EQ(panel.Caption, "Efectuar Traslado");
    Correr("EFECTUAR");
    const QString ent = Entrada();
    struct Caso {
        const char* cambio;
        const char* deshacer;
        const char* caption;
        const char* estado;
    };
    // Each row breaks one thing in a correctly carried-out transfer and says how to mend it. The
    // line renamed to T1-0 keeps its product, quantity and value; only its key differs, and that
    // key now sorts before T1-1.
    const Caso casos[] = {
        {"", "", "Traslado Efectuado", "Traslado OK"},
        // The full review ignores unit values; this one does not.
        {"UPDATE itemsentradas SET ValorUnit = 1 WHERE IdSal = 'T1-2'", "UPDATE itemsentradas SET ValorUnit = 50 WHERE IdSal = 'T1-2'",
         "Arreglar Traslado", "Items Errados"},
        {"UPDATE itemssalidas SET IdSalida = 'T1-0' WHERE IdSalida = 'T1-2'",
         "UPDATE itemssalidas SET IdSalida = 'T1-2' WHERE IdSalida = 'T1-0'", "Arreglar Traslado", "Items Errados"},
        {"DELETE FROM itemssalidas WHERE IdSalida = 'T1-2'",
         "INSERT INTO itemssalidas (IdSalida, DocRelacionado, Orden, CodProducto, Cant, ValorUnit) VALUES "
         "('T1-2', 'T1', 2, 'GEN002', 2, 50)",
         "Arregalr Traslado", ""},
        {"UPDATE traslados SET IdPuestoEnt = 1", "UPDATE traslados SET IdPuestoEnt = 2", "Inconsistencia...", ""},
        {"UPDATE itemsentradas SET DocRelacionado = 'nadie'", "UPDATE itemsentradas SET DocRelacionado = '%1'",
         "Arreglar Traslado", "TE sin Items"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cambio);
        if (*c.cambio) raw.exec(QString::fromUtf8(c.cambio));
        revisar();
        EXPECT_EQ(panel.Caption, QString::fromUtf8(c.caption));
        // An empty estado in the table means that the review leaves this text alone, so the
        // default of a new panel is expected.
        EXPECT_EQ(panel.Estado, *c.estado ? QString::fromUtf8(c.estado) : PanelTraslado{}.Estado);
        QString deshacer = QString::fromUtf8(c.deshacer);
        // The entry's id is known only at run time, so it replaces %1 here. Undoing the change
        // gives the next case a matching transfer again.
        if (!deshacer.isEmpty()) raw.exec(deshacer.replace("%1", ent));
    }
    // A link without its entry keeps its row.
    raw.exec("UPDATE traslados SET IdDocEnt = NULL");
    revisar();
    EXPECT_EQ(panel.Caption, "Arreglar Traslado");
    // The full review deletes such a link, while this one only reports it.
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM traslados"), "1");
}

TEST_F(TrasladosTest, TheYearsReviewListsEachKindOfBrokenLink) {
    auto& raw = db().raw();
    Traslados t(Host(), panel);
    // The dates are formatted the way the program does it, so the expected report does not depend
    // on how a date is written on the machine.
    const QString f1 = Variant::fromDate(VbDate::dateSerial(2026, 3, 10)).toText();
    const QString f2 = Variant::fromDate(VbDate::dateSerial(2026, 3, 11)).toText();
    EXPECT_EQ(t.InformeTraslados(), "Traslados Sin Efectuar: \r\nTS No. 1 (Fecha: " + f1 + " )  (Puesto: 1 )  (Items 2 )");
    answers().answerMessage(vbOK).text("Usted no esta Autorizado para esta opcion");
    // Host() sets no user level, so the review is refused for this object. The host made next,
    // with level 3, is let through.
    t.cmdRevisarTR();
    HostTraslado h = Host();
    h.NivelUsuario = 3;
    // A transfer without lines is no inconsistency.
    const auto lineas = raw.rows("SELECT IdSalida, CodProducto, Cant, ValorUnit FROM itemssalidas");
    raw.exec("DELETE FROM itemssalidas");
    answers().answerMessage(vbOK).text("Se ha revisado todo el año y no se han encontrado inconsistencias en TRASLADOS");
    Traslados(h, panel).cmdRevisarTR();
    EXPECT_TRUE(answers().allConsumed());
    for (const QStringList& l : lineas)
        raw.exec("INSERT INTO itemssalidas (IdSalida, DocRelacionado, CodProducto, Cant, ValorUnit) VALUES ('" + l[0] + "', 'T1', '" +
                 l[1] + "', " + l[2] + ", " + l[3] + ")");

    Correr("EFECTUAR");
    const QString ent = Entrada();
    const QString te = raw.scalar("SELECT NumeroDoc FROM documentosentrada");
    // An entry line of no exit line, a second copy of an exit line, an exit transfer never
    // carried out, and an entry transfer without link or date.
    raw.exec("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, CodProducto, Cant, ValorUnit, IdSal) VALUES "
             "('X1', '" + ent + "', 'GEN003', 1, 1, 'nada'), ('X2', '" + ent + "', 'GEN001', 3, 100, 'T1-1')");
    raw.exec("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, Destino) "
             "VALUES ('T2', 'TS', '2', '2026-03-11', '2603', 1, 'BODEGA')");
    raw.exec("INSERT INTO itemssalidas (IdSalida, DocRelacionado, Orden, CodProducto, Cant, ValorUnit) VALUES "
             "('T2-1', 'T2', 1, 'GEN001', 1, 100)");
    raw.exec("INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, NumeroDoc, Mes, Puesto) VALUES ('E7', 'TE', '77', '2603', 0)");
    // Sets the date to NULL explicitly, whatever default the column gave it. The report must then
    // print an empty date rather than fail.
    raw.exec("UPDATE documentosentrada SET Fecha = NULL WHERE IdDocEnt = 'E7'");
    // The first section counts 1 item although the entry has four lines: only X1 names an exit
    // line that does not exist. E7 has no lines at all, so its row ends without an item count.
    EXPECT_EQ(t.InformeTraslados(),
              "Traslados Huerfanos: \r\nTE No. " + te + " (Fecha: " + f1 + " )  (Puesto: 2 )  (Items 1 )\r\n\r\n" +
                  "Traslados Sin Efectuar: \r\nTS No. 2 (Fecha: " + f2 + " )  (Puesto: 1 )  (Items 1 )\r\n\r\n" +
                  "Traslados Huerfanos: \r\nTE No. 77 (Fecha:  )  (Puesto: 0 )  \r\n\r\n" +
                  "Traslados Errados: \r\nTS No. 1 (Fecha: " + f1 + " )  (Puesto: 1 ) ");
    answers().answerButton(0).textContains("Traslados Sin Efectuar: ");
    Traslados(h, panel).cmdRevisarTR();
    EXPECT_TRUE(answers().allConsumed());
}

TEST_F(TrasladosTest, TheLegacyRepairLinksLinesByPositionOnceAndForAll) {
    auto& raw = db().raw();
    raw.exec("INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto) "
             "VALUES ('E9', 'TE', '9', '2026-03-10', '2603', 2)");
    raw.exec("INSERT INTO traslados (IdDocSal, IdDocEnt, IdPuestoSal, IdPuestoEnt) VALUES ('T1', 'E9', 1, 2)");
    // First pair matches; the second differs in product; the third has no exit line.
    raw.exec("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, CodProducto, Cant, ValorUnit, IdSal) VALUES "
             "('E9-5', 'E9', 'GEN001', 3, 100, NULL), ('E9-6', 'E9', 'GEN003', 2, 50, NULL), "
             "('E9-7', 'E9', 'GEN002', 2, 50, NULL)");
    // Shows id, link and order of all entry lines. The IFNULLs keep unlinked lines visible, since
    // GROUP_CONCAT would drop a NULL.
    auto estado = [&] {
        return raw.scalar("SELECT GROUP_CONCAT(CONCAT(IdEntrada, ':', IFNULL(IdSal, '-'), ':', IFNULL(Orden, '-')) "
                          "ORDER BY IdEntrada) FROM itemsentradas");
    };
    HostTraslado h = Host();
    h.NivelUsuario = 4;
    answers().answerMessage(vbOK).text("Usted no esta Autorizado para esta Opcion");
    Traslados(h, panel).CmdAsociarTR();
    h.NivelUsuario = 5;
    // Level 5 gets past the check that stopped level 4, but answering no must leave the three
    // lines as they were inserted.
    answers().answerMessage(vbNo).title("Advertencia...");
    Traslados(h, panel).CmdAsociarTR();
    EXPECT_EQ(estado(), "E9-5:-:0,E9-6:-:0,E9-7:-:0");
    // The second pass must change nothing more. E9-7 equals T1-2 in product, quantity and value,
    // yet stays unlinked because lines are paired by position. The linked line gets Orden 5, like
    // the ending of E9-5, and not the 1 of T1-1.
    for (int vez = 0; vez < 2; ++vez) {
        answers().answerMessage(vbYes).title("Advertencia...").textContains("antes del 15 de Marzo de 2010");
        Traslados(h, panel).CmdAsociarTR();
        EXPECT_EQ(estado(), "E9-5:T1-1:5,E9-6:-:0,E9-7:-:0");
    }
    EXPECT_TRUE(answers().allConsumed());
    EXPECT_FALSE(ed->TransaccionIniciada());
}
