// Numbering resolutions of the cash box shown: the save-first guard, linking with the
// replace question, unlinking down to none.
#include "HerramientasSuite.h"

#include "ResolucionesCaja.h"

using namespace telvar;
using namespace telvar::tools;
using telvar::test::answers;

// Drives the link and unlink buttons of ResolucionesCaja against a test database, with box 1 as
// the current record. SetUp links box 1 to the resolutions in the table, a test queues its answers
// and then clicks, and Vinculos reads back what the database holds. A new ResolucionesCaja is made
// for a click, so whatever carries over to the next click lies in host and in the tables.
class ResolucionesCajaTest : public fixtures::HerramientasSuite<ResolucionesCajaTest> {
protected:
    void SetUp() override {
        HerramientasSuite::SetUp();
        if (IsSkipped() || HasFailure()) return;
        raw().exec("DELETE FROM cajas_res");
        // The linking test inserts R-1 of type FV. Left in place, it would be linked by the next
        // statement as a second FV of box 1.
        raw().exec("DELETE FROM resoluciones WHERE NumeroRes LIKE 'R-%'");
        raw().exec("INSERT INTO cajas_res (CodCaja, CodRes, TipDoc) SELECT 1, ID, TipDoc FROM resoluciones");
        host.sqlRegistro = QStringLiteral("SELECT IdCaja, Nombre FROM cajas WHERE IdCaja = 1");
    }
    QString Vinculos() {
        return q("SELECT GROUP_CONCAT(CONCAT(cr.TipDoc, ':', r.NumeroRes) ORDER BY cr.TipDoc) FROM cajas_res cr "
                 "JOIN resoluciones r ON r.ID = cr.CodRes WHERE cr.CodCaja = 1");
    }
};

TEST_F(ResolucionesCajaTest, ARecordBeingEditedIsRepairedAndReloadedButNotLinked) {
    // A resolution that changed its type since it was linked takes its link along.
    raw().exec("DELETE FROM cajas_res WHERE TipDoc = 'FV'");
    // The link now says FV while its resolution 18760000000002 is still TV. The click has to bring
    // the link back to TV, even though the record being edited stops the linking itself.
    raw().exec("UPDATE cajas_res SET TipDoc = 'FV' WHERE TipDoc = 'TV'");
    host.editado = true;
    answers().answerMessage(vbOK).text(QStringLiteral("Debe guardar primero"));
    ResolucionesCaja(host).mcbVincularRes_Click();
    EXPECT_EQ(host.refrescos, 1);
    EXPECT_EQ(Vinculos(), "TV:18760000000002");
}

TEST_F(ResolucionesCajaTest, LinkingATypeTheBoxHasAsksBeforeReplacing) {
    raw().exec("INSERT INTO resoluciones (Sucursal, TipDoc, NumeroRes, FechaRes, Prefijo, ConsecutivoIni, ConsecutivoFin) "
               "VALUES (1, 'FV', 'R-1', '2026-02-03', 'F2', 1, 500)");
    const QString viejo = q("SELECT ID FROM resoluciones WHERE NumeroRes = '18760000000001'");
    // No comes first because it leaves the old link in place, so the second round meets the same
    // question. After Yes the FV of the box is already R-1.
    for (int respuesta : {vbNo, vbYes}) {
        answers().answerPick(0);
        answers().answerMessage(respuesta).title(QStringLiteral("Vinculando Resoluciones"))
            .textContains(QStringLiteral(" ID ") + viejo.rightJustified(6, u' ') + QStringLiteral(" - 18760000000001 del 01-01-2026 Prefijo: FV"));
        if (respuesta == vbYes) answers().answerMessage(vbOK).text(QStringLiteral("La resolucion se ha vinculado correctamente"));
        ResolucionesCaja(host).mcbVincularRes_Click();
        EXPECT_ALL_ANSWERED();
    }
    EXPECT_EQ(Vinculos(), "FV:R-1,TV:18760000000002");
    EXPECT_FALSE(ed->TransaccionIniciada());
    // Closing the list changes nothing.
    answers().answerPick(-1);
    ResolucionesCaja(host).mcbVincularRes_Click();
    EXPECT_EQ(Vinculos(), "FV:R-1,TV:18760000000002");
}

TEST_F(ResolucionesCajaTest, UnlinkingDownToNone) {
    // Pick 0 takes the first row of the list: FV at first, then TV, which moves up once FV is
    // gone.
    for (const char* etiqueta : {"18760000000001 del 01-01-2026 Prefijo: FV", "18760000000002 del 01-01-2026 Prefijo: TV"}) {
        answers().answerPick(0);
        answers().answerMessage(vbYes).title(QString::fromUtf8("Desvincular resolución")).textContains(QString::fromLatin1(etiqueta));
        answers().answerMessage(vbOK).text(QString::fromUtf8("La resolución ") + QString::fromLatin1(etiqueta) +
                                           QStringLiteral(" Se ha desvinculado correctamente"));
        ResolucionesCaja(host).mcbDesVincularRes_Click();
        EXPECT_ALL_ANSWERED();
    }
    // GROUP_CONCAT over no rows gives NULL, which has to compare equal to the empty text here.
    EXPECT_EQ(Vinculos(), "");
    answers().answerMessage(vbOK).text(QStringLiteral("No hay mas Resoluciones disponibles para esta Caja"));
    ResolucionesCaja(host).mcbDesVincularRes_Click();
    // No current record: nothing after the repair and the reload.
    host.sqlRegistro = QStringLiteral("SELECT IdCaja FROM cajas WHERE IdCaja = 99");
    ResolucionesCaja(host).mcbDesVincularRes_Click();
}
