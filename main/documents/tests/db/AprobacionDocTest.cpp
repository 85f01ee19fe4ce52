// The approve and annul dialog on a company database: enabling from the row, approval and its
// reversal through the approval scripts, the annul reason loop and the note.
#include <gtest/gtest.h>

#include <memory>

#include "AprobacionDoc.h"
#include "CompanyDbSuite.h"
#include "GeneralBDDatos.h"
#include "GeneralPRGPermisos.h"
#include "OpenTsrADO.h"
#include "RawOdbc.h"
#include "ScriptedAnswers.h"
#include "SesionPrg.h"
#include "StatementObserver.h"
#include "TsrADO.h"
#include "TsrParametros.h"
#include "dlgAP.h"

#include <QGroupBox>
#include <QScopeGuard>
#include <functional>
#include <QPushButton>

using namespace telvar;
using namespace telvar::documents;
using telvar::dbaccess::TsrADO;

// Exercises approval, its reversal and annulment against a real company database and checks the
// rows left behind, the messages shown and the permissions requested. SetUp writes a small set of
// documents and one voucher, opens the connection the code under test uses and puts a scripted
// supervisor in place of the permission dialog. Tests point an AprobacionDoc at a row through
// Sobre, usually load it with Cargar, queue the expected messages and then run the action. Several
// tests change a row or close its month between those steps to see what the action does with
// outdated knowledge. The months are not reset by SetUp, so a test that closes one has to reopen
// it.
class AprobacionDocTest : public test::CompanyDbSuite<AprobacionDocTest> {
protected:
    void SetUp() override {
        CompanyDbSuite::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked here before the database is touched.
        if (IsSkipped() || HasFailure()) return;
        auto& raw = db().raw();
        raw.exec("DELETE FROM itemssalidas");
        raw.exec("DELETE FROM documentossalida");
        raw.exec("DELETE FROM diario");
        raw.exec("DELETE FROM transacciones");
        // S1 is left unapproved and S2 is marked approved below, which gives the tests one row for
        // each direction. Both belong to month 2603, the one the closed-month tests rely on.
        raw.exec("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto) VALUES "
                 "('S1', 'RM', '7', '2026-03-10', '2603', 1), ('S2', 'RM', '8', '2026-03-10', '2603', 1)");
        raw.exec("UPDATE documentossalida SET Aprobado = -1 WHERE IdDocSal = 'S2'");
        raw.exec("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, NotaAnulacion) VALUES "
                 "('T1', 'GC', '1', '')");
        // The session is global, so whatever an earlier test left in it is dropped first. The user
        // set next turns up in the annulment note.
        Sesion() = SesionPrg{};
        Sesion().usuario = "ana";
        ed = test::openTsrADO(db().name());
        ASSERT_TRUE(ed);
        // A borrowed pointer: the fixture owns the connection, and TearDown clears this before the
        // fixture goes.
        Sesion().fmED = ed.get();
        // Plays the supervisor. It logs the code, returns a user name that later has to appear in
        // AnuladoPor, and hands out one entry of motivos per request, so a list of two reasons
        // scripts two rounds of the annulment loop.
        GeneralPRG::InstalarAutorizar([this](const QString& codigo, const QString&, int, const QString&, QString&, QString&,
                                             const QString&, QString& usuario, TsrParametros* p, ado::RecordsetPtr*) {
            pedidos << codigo;
            usuario = "supervisor";
            if (p && !motivos.isEmpty()) p->Item(QStringLiteral("Motivo")).setValor(Variant(motivos.takeFirst()));
            return permitir;
        });
    }
    // Both globals point into this fixture, the callback through this and the session through ed,
    // so they are cleared before the base class tears down.
    void TearDown() override {
        GeneralPRG::InstalarAutorizar({});
        Sesion().fmED = nullptr;
        CompanyDbSuite::TearDown();
    }
    // Sets the table, key field and key value but reads nothing. A test that needs the row's state
    // has to call Cargar itself, and the connection stays owned by the fixture.
    AprobacionDoc Sobre(const QString& tabla, const QString& campo, const QString& llave) {
        AprobacionDoc a;
        a.ED = ed.get();
        a.TablaPrincipal = tabla;
        a.CampoLlave = campo;
        a.VrCampoLlave = llave;
        return a;
    }
    std::unique_ptr<TsrADO> ed;
    QStringList pedidos;
    // Reasons still to be given. What remains after an action shows whether the supervisor was
    // asked at all.
    QStringList motivos;
    bool permitir = true;
};

// Documents and vouchers are named by type and number, a number that carries its type alone:
// never "FV FV-0000003".
TEST_F(AprobacionDocTest, ADocumentsNameNeverDoublesItsType) {
    // The name is built by an SQL expression, so the server evaluates it on quoted literals. The
    // third number has its type in the middle, which a test for a leading "FV" alone would miss.
    for (const auto& [numero, nombre] : {std::pair{"0000003", "FV 0000003"}, std::pair{"FV-0000003", "FV-0000003"},
                                         std::pair{"N2FV-0000001", "N2FV-0000001"}})
        EXPECT_EQ(db().raw().scalar("SELECT " + GeneralBD::SqlNombreDocumento(QStringLiteral("'FV'"),
                                                                               QStringLiteral("'%1'").arg(QString::fromLatin1(numero)))),
                  QString::fromLatin1(nombre));
}

TEST_F(AprobacionDocTest, TheButtonsFollowTheRow) {
    dlgAP abierto;
    abierto.setTablaPrincipal("documentossalida");
    abierto.setCampoLlave("IdDocSal");
    abierto.setVrCampoLlave("S1");
    // The connection goes in as a dynamic property of type QObject*, and it must be there before
    // Cargar reads the row.
    abierto.setProperty("ED", QVariant::fromValue<QObject*>(ed.get()));
    abierto.Cargar();
    EXPECT_TRUE(abierto.cmdAprobar()->isEnabled());
    EXPECT_FALSE(abierto.cmdDesaprobar()->isEnabled());
    EXPECT_TRUE(abierto.cmdAnular(0)->isEnabled());
    // The dialog is never shown, so isVisible would be false for anything in it; isVisibleTo tells
    // whether the frame would appear along with the dialog.
    EXPECT_FALSE(abierto.Frame4()->isVisibleTo(&abierto));
    EXPECT_FALSE(abierto.cmdEDS(0)->isEnabled());

    auto aprobado = Sobre("documentossalida", "IdDocSal", "S2");
    aprobado.Cargar(0);
    EXPECT_FALSE(aprobado.PuedeAprobar);
    EXPECT_TRUE(aprobado.PuedeDesaprobar);
    // A voucher takes its type from TipoComprobante, here GC, and unlike the document above it
    // offers the annulment part.
    auto voucher = Sobre("transacciones", "IdTransaccion", "T1");
    voucher.Cargar(1);
    EXPECT_TRUE(voucher.MostrarAnulacion);
    EXPECT_TRUE(voucher.Sincronizacion);
    EXPECT_EQ(voucher.TipoDoc, "GC");
}

TEST_F(AprobacionDocTest, ApprovalAndItsReversalRunTheScriptAllOrNothing) {
    auto a = Sobre("documentossalida", "IdDocSal", "S1");
    a.Cargar(0);
    test::answers().answerMessage(vbOK).text("Se ha Aprobado correctamente el Documento S1");
    a.Aprobar();
    EXPECT_EQ(db().raw().scalar("SELECT Aprobado FROM documentossalida WHERE IdDocSal = 'S1'"), "-1");
    test::answers().answerMessage(vbOK).text("Se ha DesAprobado correctamente el Documento S1");
    a.Desaprobar();
    EXPECT_EQ(db().raw().scalar("SELECT Aprobado FROM documentossalida WHERE IdDocSal = 'S1'"), "0");
    // The log holds both codes in order, so approving and reversing are shown to ask for different
    // permissions.
    EXPECT_EQ(pedidos, (QStringList{"12_100", "12_201"}));
    // A refused permission writes nothing and says nothing.
    permitir = false;
    // No answer is queued for this call, in keeping with a refusal that shows no message.
    a.Aprobar();
    EXPECT_EQ(db().raw().scalar("SELECT Aprobado FROM documentossalida WHERE IdDocSal = 'S1'"), "0");
    // A quotation is approved by a direct update under its own permission.
    permitir = true;
    // The type is changed in the table, and a new object is loaded below so that it sees CT; the
    // first one still carries what it read before.
    db().raw().exec("UPDATE documentossalida SET TipoDocumento = 'CT' WHERE IdDocSal = 'S1'");
    auto ct = Sobre("documentossalida", "IdDocSal", "S1");
    ct.Cargar(0);
    test::answers().answerMessage(vbOK).text("El documento se ha Aprobado correctamente");
    ct.Aprobar();
    // Only the last code is compared, because the log still holds the earlier requests, the
    // refused one included.
    EXPECT_EQ(pedidos.last(), "12_102");
    EXPECT_EQ(db().raw().scalar("SELECT Aprobado FROM documentossalida WHERE IdDocSal = 'S1'"), "-1");
}

TEST_F(AprobacionDocTest, AnnulAsksForAReasonUntilOneIsGivenAndAppendsItToTheNote) {
    // A long note already in place shows that the reason is added after it and nothing is cut: 150
    // characters, a line break of 2 and 47 of new text make 199.
    db().raw().exec("UPDATE transacciones SET NotaAnulacion = '" + QString(150, 'v') + "'");
    auto a = Sobre("transacciones", "IdTransaccion", "T1");
    // The first reason is blanks only and has to count as none. The apostrophe in the second would
    // end an SQL string early if it were put in unescaped.
    motivos = {"  ", "O'Brien se equivocó"};
    test::answers().answerMessage(vbOK).text("Debe especificar un Motivo o Comentario");
    test::answers().answerMessage(vbOK).text("Este documento ha sido << ANULADO >>");
    a.Anular(0, 0);
    // The permission is requested anew on each round of the loop, so one blank reason makes two
    // requests.
    EXPECT_EQ(pedidos, (QStringList{"12_120", "12_120"}));
    // AnuladoPor takes the supervisor who gave the permission, while the note names ana, the
    // session's user.
    EXPECT_EQ(db().raw().scalar("SELECT CONCAT(Anulado, '|', AnuladoPor) FROM transacciones"), "-1|supervisor");
    const QString nota = db().raw().scalar("SELECT NotaAnulacion FROM transacciones");
    EXPECT_EQ(nota, QString(150, 'v') + "\r\nANULADO POR << ana >> Nota: O'Brien se equivocó");
    // Annulled already; approved rows are refused before any permission.
    test::answers().answerMessage(vbOK).text("Este documento ya fue ANULADO");
    a.Anular(0, 0);
    // The same object is used again without a reload, so the refusal has to come from the row as
    // it is now.
    db().raw().exec("UPDATE transacciones SET Anulado = 0, Aprobado = -1");
    test::answers().answerMessage(vbOK).text("Este documento no se puede ANULAR en este momento porque ya esta Aprobado");
    a.Anular(0, 0);
    // Still the two requests of the first annulment: both refusals came before the supervisor was
    // asked.
    EXPECT_EQ(pedidos.size(), 2);
    // A document header outside company type 2 is refused first: no supervisor, no reason asked.
    auto doc = Sobre("documentossalida", "IdDocSal", "S1");
    // Adds the annulment columns where they are missing, so the refusal below is not owed to their
    // absence and Anulado can be read afterwards.
    db().raw().exec("ALTER TABLE documentossalida ADD COLUMN IF NOT EXISTS Anulado tinyint(1) DEFAULT 0, "
                    "ADD COLUMN IF NOT EXISTS AnuladoPor varchar(15) DEFAULT NULL, "
                    "ADD COLUMN IF NOT EXISTS NotaAnulacion varchar(200) DEFAULT NULL");
    motivos = {"x"};
    test::answers().answerMessage(vbOK).text("Esta Opción no está permitida para este Documento");
    doc.Anular(0, 0);
    EXPECT_EQ(pedidos.size(), 2);
    // The reason is still in the list, which shows that the callback was not reached.
    EXPECT_EQ(motivos, QStringList{"x"});
    EXPECT_EQ(db().raw().scalar("SELECT IFNULL(Anulado, 0) FROM documentossalida WHERE IdDocSal = 'S1'"), "0");
}

// A closed year's documents keep their approval and annulment: each action is refused before a
// supervisor is asked, naming the month, and nothing changes.
TEST_F(AprobacionDocTest, AClosedMonthsDocumentIsNeitherApprovedNorAnnulled) {
    auto& raw = db().raw();
    raw.exec("UPDATE meses SET Estado = 'C' WHERE IdMes LIKE '26%'");
    // Reopens the months however the test ends, since SetUp does not restore them and later tests
    // need them open.
    const auto reabrir = qScopeGuard([&] { raw.exec("UPDATE meses SET Estado = 'A'"); });
    // Folds the approval and annulment state of all documents into one string, so a single
    // comparison at the end also catches a change to a row the action was not aimed at.
    const QString estado = "SELECT GROUP_CONCAT(CONCAT(IdDocSal, Aprobado, IFNULL(ANULADO, 0)) ORDER BY IdDocSal) FROM documentossalida";
    const QString antes = raw.scalar(estado);
    const struct {
        const char* llave;
        const char* accion;
        std::function<void(AprobacionDoc&)> hacer;
    } casos[] = {{"S1", "Aprobar", [](AprobacionDoc& a) { a.Aprobar(); }},
                 {"S2", "DesAprobar", [](AprobacionDoc& a) { a.Desaprobar(); }},
                 {"S1", "ANULAR", [](AprobacionDoc& a) { a.Anular(0, 2); }}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.accion);
        auto a = Sobre("documentossalida", "IdDocSal", QString::fromLatin1(c.llave));
        a.Cargar(2);
        test::answers().answerMessage(vbOK).title("Mes cerrado").textContains(
            QStringLiteral("No es posible %1 el documento %2: el Mes Marzo (2603) ya esta cerrado")
                .arg(QLatin1String(c.accion), QLatin1String(c.llave)));
        c.hacer(a);
        EXPECT_ALL_ANSWERED();
    }
    EXPECT_TRUE(pedidos.isEmpty()) << pedidos.join(',').toStdString();
    EXPECT_EQ(raw.scalar(estado), antes);
}

// A quotation's month is read with the dialog's row: closed then, the approval is refused before a
// supervisor is asked; closed between the dialog's read and the click, the approval changes
// nothing and names the month all the same.
TEST_F(AprobacionDocTest, AQuotationsApprovalHoldsToTheMonthAtItsWrite) {
    auto& raw = db().raw();
    raw.exec("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto) VALUES "
             "('C1', 'CT', '9', '2026-03-10', '2603', 1)");
    const auto reabrir = qScopeGuard([&] { raw.exec("UPDATE meses SET Estado = 'A'"); });
    const QString aprobado = "SELECT IFNULL(Aprobado, 0) FROM documentossalida WHERE IdDocSal = 'C1'";
    const QString cerrado = "No es posible Aprobar el documento C1: el Mes Marzo (2603) ya esta cerrado";
    // The first pass closes the month before Cargar and the second after it, so the second runs on
    // a loaded row that still says the month is open.
    for (const bool antes : {true, false}) {
        SCOPED_TRACE(antes ? "closed before the dialog" : "closed after the dialog's read");
        pedidos.clear();
        if (antes) raw.exec("UPDATE meses SET Estado = 'C' WHERE IdMes = '2603'");
        auto a = Sobre("documentossalida", "IdDocSal", "C1");
        a.Cargar(0);
        // Without the type CT the approval would take the script path, and the rest of the pass
        // would test something else.
        ASSERT_EQ(a.TipoDoc, "CT");
        if (!antes) raw.exec("UPDATE meses SET Estado = 'C' WHERE IdMes = '2603'");
        test::answers().answerMessage(vbOK).title("Mes cerrado").textContains(cerrado);
        a.Aprobar();
        EXPECT_ALL_ANSWERED();
        // Closed beforehand, the month is known from the row and nobody is asked. Closed
        // afterwards, the supervisor is asked first and the write finds the month closed.
        EXPECT_EQ(pedidos.isEmpty(), antes) << pedidos.join(',').toStdString();
        EXPECT_EQ(raw.scalar(aprobado), "0");
        // Reopens for the next pass, which loads its row with the month open. C1 is still
        // unapproved, so it needs no reset.
        raw.exec("UPDATE meses SET Estado = 'A'");
    }
    // Open, it is approved.
    auto a = Sobre("documentossalida", "IdDocSal", "C1");
    a.Cargar(0);
    test::answers().answerMessage(vbOK).text("El documento se ha Aprobado correctamente");
    a.Aprobar();
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(raw.scalar(aprobado), "-1");
}

// The counter window hands the row it has just written: the dialog shows it without a read and
// the approval is its one UPDATE. What another workstation did meanwhile is answered as after
// the dialog's own read: approved again, the month named, and a row gone never approved.
TEST_F(AprobacionDocTest, AQuotationsApprovalAnswersWhatChangedSinceItsRow) {
    auto& raw = db().raw();
    const auto reabrir = qScopeGuard([&] { raw.exec("UPDATE meses SET Estado = 'A'"); });
    int enviadas = 0;
    // Counts the statements sent, which is how the test tells a dialog that reads its row from one
    // that trusts the row it was given.
    ado::setStatementObserver([&](const ado::Connection&, const QString&) { ++enviadas; });
    // The observer refers to the local counter, so it has to be removed before the counter goes
    // out of scope.
    const auto quitar = qScopeGuard([] { ado::setStatementObserver({}); });
    const struct {
        const char* nombre;
        const char* despues;  // another workstation, after the row was written or read
        const char* mensaje;
        bool mesCerrado;
        const char* queda;  // Aprobado then; empty: no row
    } casos[] = {
        {"nothing changed", "", "El documento se ha Aprobado correctamente", false, "-1"},
        {"approved elsewhere", "UPDATE documentossalida SET Aprobado = -1 WHERE IdDocSal = 'C1'",
         "El documento se ha Aprobado correctamente", false, "-1"},
        {"month closed", "UPDATE meses SET Estado = 'C' WHERE IdMes = '2603'",
         "No es posible Aprobar el documento C1: el Mes Marzo (2603) ya esta cerrado", true, "0"},
        {"row gone", "DELETE FROM documentossalida WHERE IdDocSal = 'C1'", "No se pudo Aprobar el documento C1: ya no existe", false,
         ""},
    };
    for (const bool conocida : {true, false}) {
        for (const auto& c : casos) {
            SCOPED_TRACE(std::string(conocida ? "row held: " : "row read: ") + c.nombre);
            // Every pass starts from open months and a new unapproved C1, because the pass before
            // may have approved it, deleted it or closed its month.
            raw.exec("UPDATE meses SET Estado = 'A'");
            raw.exec("DELETE FROM documentossalida WHERE IdDocSal = 'C1'");
            raw.exec("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto) VALUES "
                     "('C1', 'CT', '9', '2026-03-10', '2603', 1)");
            pedidos.clear();
            auto a = Sobre("documentossalida", "IdDocSal", "C1");
            // The held row carries what Cargar would otherwise read: type, approval and whether
            // the month is open. With it loading sends no statement, without it exactly one.
            if (conocida)
                a.FilaConocida = {{QStringLiteral("TipoDoc"), QStringLiteral("CT")}, {QStringLiteral("Aprobado"), false},
                                  {QStringLiteral("MesAbierto"), true}};
            enviadas = 0;
            a.Cargar(0);
            EXPECT_EQ(enviadas, conocida ? 0 : 1);
            ASSERT_TRUE(a.PuedeAprobar);
            ASSERT_EQ(a.TipoDoc, "CT");
            // An empty text stands for no change by another workstation.
            if (*c.despues) raw.exec(QString::fromLatin1(c.despues));
            if (c.mesCerrado) test::answers().answerMessage(vbOK).title("Mes cerrado").textContains(QString::fromLatin1(c.mensaje));
            else test::answers().answerMessage(vbOK).text(QString::fromLatin1(c.mensaje));
            // Reset again so that the load and the change made in between are not counted as part
            // of the approval.
            enviadas = 0;
            a.Aprobar();
            EXPECT_ALL_ANSWERED();
            // One request in every case: none of these changes was known at the click, so the
            // supervisor is asked before the write discovers them.
            EXPECT_EQ(pedidos, QStringList{"12_102"});
            // The approval alone is one statement; a refusal reads why.
            if (!*c.despues) {
                // Checked for the undisturbed case alone, since a refusal needs further reading to
                // find its reason.
                EXPECT_EQ(enviadas, 1);
            }
            // For the deleted row the query returns nothing and the expected value is an empty
            // string, which also shows that the approval did not bring the row back.
            EXPECT_EQ(raw.scalar("SELECT IFNULL(Aprobado, 0) FROM documentossalida WHERE IdDocSal = 'C1'"),
                      *c.queda ? QString::fromLatin1(c.queda) : QString());
        }
    }
}
