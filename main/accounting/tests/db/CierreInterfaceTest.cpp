// The month close and the day's accounting interface on a company database: review steps and
// their captions, the month's pre-approval, the day's posting through the posting views, the
// day's pre-approval and its revert, and the windows as the menus create them.
#include <gtest/gtest.h>

#include <QScopeGuard>

#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <QTemporaryDir>

#include "ClassFactory.h"
#include "CompanyDbSuite.h"
#include "SesionMarzo.h"
#include "GeneralPRGPermisos.h"
#include "OpenTsrADO.h"
#include "ProgramFolder.h"
#include "RawOdbc.h"
#include "ScriptedAnswers.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrParametro.h"
#include "TsrParametros.h"
#include "TsrVistas.h"
#include "VbDate.h"
#include "CierreResultados.h"
#include "EdicionComprobante.h"
#include "ImportarSaldos.h"
#include "PuntosClientes.h"
#include <QFile>
#include <QProcess>
#include "Workbook.h"
#include "VentanasContabilidad.h"
#include "button/TsrButton.h"

using namespace telvar;
using namespace telvar::accounting;

// Exercises the month close, the day's posting and pre-approval, the closing of results, the
// import of opening balances, voucher editing and the points file against a real company database.
// A test seeds rows with raw SQL, queues the answers to the dialogs it expects, calls the code and
// reads the tables back. The order matters, because a dialog is answered from what was queued
// before the call. The fixture's permission hook notes the codes asked for in `pedidos` and
// replies with `permitir`, so a test can check which permission was needed and what a refusal
// does.
class CierreInterfaceTest : public test::CompanyDbSuite<CierreInterfaceTest> {
protected:
    void SetUp() override {
        CompanyDbSuite::SetUp();
        // The base class may skip or fail the test, and a return inside its SetUp does not end
        // this one, so the state is checked before the database is touched.
        if (IsSkipped() || HasFailure()) return;
        auto& raw = db().raw();
        // Flags hold -1 for true throughout these tables. With this flag FV is a type that has to
        // be posted, which the review of unposted documents depends on; a CT row in a later test
        // does not have to be.
        raw.exec("UPDATE comprobantes SET Interface = -1 WHERE IdComprobante = 'FV'");
        ed = accounting::testing::SesionMarzo(
            raw, db().name(),
            {"diario", "transacciones", "documentossal_fp", "documentossalida", "documentosentrada", "saldos"});
        ASSERT_TRUE(ed);
        auto& s = Sesion();
        s.puesto = 1;
        s.caja = 1;
        s.nivelUsuario = 5;
        s.usuario = QStringLiteral("Contador");
        ProgramFolder::setPath(carpeta.path());
        GeneralPRG::InstalarAutorizar([this](const QString& codigo, const QString&, int, const QString&, QString&, QString&,
                                             const QString&, QString&, TsrParametros*, ado::RecordsetPtr*) {
            // The code is noted before the answer is given, so refused requests appear in
            // `pedidos` too and its order is the order of asking.
            pedidos << codigo;
            return permitir;
        });
        // The day script asks whether the whole month is meant.
        s.dialogoParametros = [](TsrParametros& p) {
            // A dialog that has no such parameter is accepted with its values as they are;
            // returning true stands for pressing accept.
            if (auto* t = p.Buscar(QStringLiteral("TodoElMes"))) t->setValor(Variant(false));
            return true;
        };
    }
    void TearDown() override {
        // The hook captures this fixture by pointer, so it has to go before the fixture is
        // destroyed. gtest runs TearDown even when SetUp returned early, so these resets must also
        // work with nothing installed.
        GeneralPRG::InstalarAutorizar({});
        Sesion().dialogoParametros = nullptr;
        Sesion().fmED = nullptr;
        Sesion().nivelUsuario = 0;
        ProgramFolder::setPath(QString());
    }
    // The invoice starts without a voucher, which makes it an unposted document. Its month is
    // fixed at 2603 whatever the date, its id doubles as its number, and subtotal and total are
    // equal, so it carries no tax.
    void Venta(const QString& id, const QString& fecha, const QString& total) {
        db().raw().exec(QStringLiteral("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, CodTercero, "
                                       "FormaPago, SubTotal, TotalDoc) VALUES ('%1', 'FV', '%1', '%2', '2603', 1, 'C1', 1, %3, %3)")
                            .arg(id, fecha, total));
    }
    // A voucher of the month with one debit and one credit line.
    void Comprobante(const QString& id, const QString& fecha, const QString& debito, const QString& credito) {
        // The month is 2603 even when the date is not in March, which is how a test makes an
        // incoherent voucher. The difference is simply debit minus credit: "100" and "99.5" leave
        // it off by 0.5. The amounts go into the SQL as text, so they need a decimal point.
        db().raw().exec(QStringLiteral("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, Mes, Sucursal, Ok) "
                                       "VALUES ('%1', 'GC', '%1', '%2', '2603', 1, -1)")
                            .arg(id, fecha));
        db().raw().exec(QStringLiteral("INSERT INTO diario (Asiento, CodTransaccion, Cuenta, Debito, Credito) VALUES "
                                       "('%1-1', '%1', '110505', %2, 0), ('%1-2', '%1', '413595', 0, %3)")
                            .arg(id, debito, credito));
    }

    // Runs the close's current review step; what it lists stays in `listado`.
    void Revisar(CierreMes& c) {
        // The callback stays on the object after this call, so a later EjecutarPaso on it fills
        // `listado` as well. A step that hands over no rows leaves the previous recordset there.
        c.CargarRejilla = [this](ado::RecordsetPtr& rs) { listado = rs; };
        c.EjecutarPaso();
    }

    ado::RecordsetPtr listado;
    QTemporaryDir carpeta;
    std::unique_ptr<dbaccess::TsrADO> ed;
    QStringList pedidos;
    // Set to false to play a user without the permission; the hook reads it at each request, so it
    // can change in the middle of a test.
    bool permitir = true;
};

// A clean step tells the user so and moves on to the next one. Pre-approval opens only after the
// fifth, so the test checks it is still shut after each of the first four.
TEST_F(CierreInterfaceTest, CleanReviewStepsLeadToThePreApproval) {
    CierreMes c;
    EXPECT_EQ(c.CaptionPaso, "Revisar Integridad Mes Incoherente");
    EXPECT_FALSE(c.AprobarHabilitado || c.MasHabilitado || c.MenosHabilitado);
    const QStringList nombres = {"Mes Incoherente", "Comprobantes de Cartera", "Comprobantes de Contenedores", "Comprobantes de Diario",
                                 "Documentos sin Contabilizar"};
    for (int i = 0; i < 5; ++i) {
        test::answers().answerMessage(vbOK).text("No hay inconsistencias perceptibles en " + nombres[i]);
        c.EjecutarPaso();
        EXPECT_ALL_ANSWERED();
        // After the last step there is nowhere to go, hence the cap at index 4. The double blank
        // is part of the caption once a step has run; the starting caption has a single one, so
        // the two texts cannot share a constant.
        EXPECT_EQ(c.CaptionPaso, "Revisar Integridad  " + nombres[std::min(i + 1, 4)]);
        EXPECT_EQ(c.AprobarHabilitado, i == 4);
    }
    test::answers().answerMessage(vbOK).text("Todo esta Ok, Ya puede PreAprobar todos los Documentos para hacer el cierre de Mes");
    // Cleared by hand to prove that running the finished review again sets it, rather than the
    // value being left over from the loop.
    c.AprobarHabilitado = false;
    c.EjecutarPaso();
    EXPECT_TRUE(c.AprobarHabilitado);
}

// January of a new year: the year close's opening voucher belongs to the opening month (YY00)
// and is dated 1 January; it is no voucher of another month. One dated in December still is.
TEST_F(CierreInterfaceTest, TheYearsOpeningVoucherIsNoIncoherentMonth) {
    // The session is moved to January before the close is created, since the month under review
    // comes from the session and not from the rows.
    Sesion().mesACT = QStringLiteral("2601");
    Sesion().fechaProg = VbDate::dateSerial(2026, 1, 10);
    auto& raw = db().raw();
    // Both rows look alike at first: A0 is dated in month 01 but filed under 2600, T1 is dated in
    // month 12 but filed under 2601. Only T1 is an error, as 00 is the opening month of the same
    // year.
    raw.exec("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, Mes, Sucursal, Ok) VALUES "
             "('A0', 'IN', '1', '2026-01-01', '2600', 1, -1), ('T1', 'GC', 'T1', '2025-12-31', '2601', 1, -1)");
    CierreMes c;
    Revisar(c);
    ASSERT_TRUE(listado);
    ASSERT_EQ(listado->RecordCount(), 1);
    EXPECT_EQ((*listado)[1].Value().toText(), "T1");
}

// The journal review sums each voucher of the branch's month by its key: what is off by 0.9 or
// more in local currency is listed; no lines, a smaller difference, another branch or an annulled
// voucher is not.
TEST_F(CierreInterfaceTest, TheJournalReviewListsTheVouchersOffByAPeso) {
    auto& raw = db().raw();
    // T2 is off by 1.00 and is listed, T3 by 0.50 and is not. T5 and T6 are off by 10, so their
    // absence can only come from the branch and the annulment set below.
    Comprobante("T2", "2026-03-05", "100", "99");
    Comprobante("T3", "2026-03-05", "100", "99.5");
    Comprobante("T5", "2026-03-05", "100", "90");
    Comprobante("T6", "2026-03-05", "100", "90");
    Comprobante("T7", "2026-03-05", "100", "99.6");
    raw.exec("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, Mes, Sucursal, Ok) "
             "VALUES ('T4', 'GC', 'T4', '2026-03-05', '2603', 1, -1)");
    raw.exec("UPDATE transacciones SET Sucursal = 2 WHERE IdTransaccion = 'T5'");
    raw.exec("UPDATE transacciones SET ANULADO = -1 WHERE IdTransaccion = 'T6'");
    // T7 is off by 100 - 99.6 = 0.4, under the limit as it stands. Times the exchange rate of 3 it
    // is 1.20, so it shows that the limit applies after conversion.
    raw.exec("UPDATE diario SET Cambio = 3 WHERE CodTransaccion = 'T7'");
    CierreMes c;
    c.setSoloRevisar(true);
    // In review-only mode the steps can be passed without running them, so three moves from step 0
    // land on the journal review at index 3.
    for (int i = 0; i < 3; ++i) c.Mas();
    ASSERT_EQ(c.CaptionPaso, "Revisar Integridad  Comprobantes de Diario");
    Revisar(c);
    ASSERT_TRUE(listado);
    QStringList filas;
    for (listado->MoveFirst(); !listado->isEOF(); listado->MoveNext())
        filas << (*listado)["IdTransaccion"].Value().toText() + u':' +
                     QString::number((*listado)["Diferencia"].Value().cDbl(), 'f', 2);
    // The differences are compared as text with two decimals, which keeps floating-point noise out
    // of the check.
    EXPECT_EQ(filas, QStringList({"T2:1.00", "T7:1.20"}));
}

TEST_F(CierreInterfaceTest, AStepWithRowsStaysAndListsItsVouchers) {
    Comprobante("T1", "2026-02-27", "100", "100");   // dated in another month
    Comprobante("T2", "2026-03-05", "100", "99");    // unbalanced
    CierreMes c;
    Revisar(c);
    ASSERT_TRUE(listado);
    EXPECT_EQ(listado->RecordCount(), 1);
    EXPECT_EQ((*listado)[1].Value().toText(), "T1");
    EXPECT_EQ(c.CaptionPaso, "Revisar Integridad Mes Incoherente");
    EXPECT_EQ(c.FormLink, "");
    // A step that found rows is not marked as reviewed, so the close stays on it and the user has
    // to run it again after correcting the vouchers.
    EXPECT_FALSE(c.PasosRevision[0].Revisado);

    // Review-only mode: ">" stops at the last review step; the one before it lists the
    // unbalanced voucher.
    c.setSoloRevisar(true);
    EXPECT_TRUE(c.MasHabilitado && c.MenosHabilitado);
    // Six moves over five steps: the last ones must have no effect instead of running past the end
    // of the list.
    for (int i = 0; i < 6; ++i) c.Mas();
    EXPECT_EQ(c.PasoActual, 4);
    EXPECT_EQ(c.CaptionPaso, "Revisar Integridad  Documentos sin Contabilizar");
    c.Menos();
    EXPECT_EQ(c.CaptionPaso, "Revisar Integridad  Comprobantes de Diario");
    // Without this reset the recordset of the first step would still be there, and the check below
    // would pass even if the journal step had listed nothing.
    listado.reset();
    c.EjecutarPaso();
    ASSERT_TRUE(listado);
    EXPECT_EQ((*listado)["IdTransaccion"].Value().toText(), "T2");
    EXPECT_EQ(c.FormLink, "");   // review-only mode opens no form
    // The close stands at index 3, so five moves back are two more than needed and must stop at 0.
    for (int i = 0; i < 5; ++i) c.Menos();
    EXPECT_EQ(c.PasoActual, 0);
    c.setSoloRevisar(false);
    // Leaving review-only mode rebuilds the caption with a small "i" in "integridad", unlike the
    // other two places that set it. The comparison is exact, so the difference has to be kept.
    EXPECT_EQ(c.CaptionPaso, "Revisar integridad Mes Incoherente");
    EXPECT_FALSE(c.AprobarHabilitado || c.MasHabilitado || c.MenosHabilitado);
}

TEST_F(CierreInterfaceTest, ThePreApprovalOfTheMonthMarksOnlyBalancedVouchers) {
    // These two sit on either side of the limit of 0.9: 100 - 99.11 = 0.89 passes, 100 - 99.10 =
    // 0.90 does not.
    Comprobante("B1", "2026-03-05", "100", "99.11");
    Comprobante("B2", "2026-03-06", "100", "99.10");
    CierreMes c;
    test::answers().answerMessage(vbNo).title("Advertencia").textContains("¿Esta realmente seguro(a) de PreAprobar todas las transacciones de mes 2603?");
    c.AprobarMes();
    // Answering No to the warning must leave the vouchers untouched; the same call is then
    // repeated with Yes on the same data.
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM transacciones WHERE PreAprobado = -1"), "0");
    test::answers().answerMessage(vbYes).title("Advertencia");
    test::answers().answerMessage(vbOK).text("Se han PreAprobado correctamente los Documentos del Mes << 2603 >>");
    c.AprobarMes();
    // The month's approval sets both flags, PreAprobado and Aprobado. B2 does not stop it: the
    // success message still appears and the unbalanced voucher is just left unmarked.
    EXPECT_EQ(db().raw().rows("SELECT IdTransaccion, PreAprobado, Aprobado FROM transacciones ORDER BY IdTransaccion"),
              (QList<QStringList>{{"B1", "-1", "-1"}, {"B2", "0", "0"}}));
}

// An invoice of a posting type that was never posted, or whose voucher was annulled, keeps the
// month open: the close lists it and approves nothing until it has a live voucher. A quotation
// (a type that does not post) and an annulled invoice are no hindrance.
TEST_F(CierreInterfaceTest, TheCloseRefusesTheMonthWhileAPostingDocumentHasNoLiveVoucher) {
    auto& raw = db().raw();
    Venta("V1", "2026-03-05", "500");
    Venta("V2", "2026-03-05", "700");
    raw.exec("UPDATE documentossalida SET TipoDocumento = 'CT' WHERE IdDocSal = 'V2'");
    Venta("V3", "2026-03-06", "900");
    raw.exec("UPDATE documentossalida SET ANULADO = -1 WHERE IdDocSal = 'V3'");
    Comprobante("B1", "2026-03-05", "500", "500");
    CierreMes c;
    // The cases run in order on the same rows. The first leaves V1 without a voucher, the second
    // links it to B1 while B1 is annulled, and the third brings B1 back to life, which is enough
    // to let the month through.
    const struct {
        const char* paso;
        const char* anulado;
        bool cierra;
    } casos[] = {{"never posted", nullptr, false}, {"its voucher annulled", "-1", false}, {"posted", "0", true}};
    for (const auto& k : casos) {
        SCOPED_TRACE(k.paso);
        if (k.anulado) {
            raw.exec("UPDATE documentossalida SET Transaccion = 'B1' WHERE IdDocSal = 'V1'");
            raw.exec(QStringLiteral("UPDATE transacciones SET ANULADO = %1 WHERE IdTransaccion = 'B1'").arg(k.anulado));
        }
        // The question comes first in all three cases, so a refusal is only told after the user
        // has said Yes.
        test::answers().answerMessage(vbYes).title("Advertencia");
        if (k.cierra)
            test::answers().answerMessage(vbOK).text("Se han PreAprobado correctamente los Documentos del Mes << 2603 >>");
        else
            test::answers().answerMessage(vbOK).title("Documentos sin Contabilizar").textContains("FV V1  V1");
        c.AprobarMes();
        EXPECT_ALL_ANSWERED();
        // V1 is the document whose state changes, so it shows both outcomes: still 0 after a
        // refusal, -1 once the month was approved.
        EXPECT_EQ(raw.scalar("SELECT PreAprobado FROM documentossalida WHERE IdDocSal = 'V1'"), k.cierra ? "-1" : "0");
    }
    // The review lists the same documents as a step of its own.
    raw.exec("UPDATE transacciones SET ANULADO = -1 WHERE IdTransaccion = 'B1'");
    // The step and the mode are set directly, which jumps to the fifth review without running the
    // four before it.
    c.PasoActual = 4;
    c.SoloRevisar = true;
    Revisar(c);
    ASSERT_TRUE(listado);
    ASSERT_EQ(listado->RecordCount(), 1);
    EXPECT_EQ((*listado)[1].Value().toText(), "V1");
}

// The window says why "PreAprobar Documentos" is grey and what to do next: at the start, with a
// step's rows listed (an invoice never posted), in review-only mode, and no more once every step
// came back clean.
TEST_F(CierreInterfaceTest, TheMonthCloseWindowSaysWhyThePreApprovalWaitsAndWhatToDo) {
    Venta("V1", "2026-03-05", "500");
    // The windows have to be registered before the factory can create one by its name.
    RegistrarVentanasContabilidad();
    auto w = ClassFactory::create<QWidget>("frmCierreMes");
    auto* cm = qobject_cast<frmCierreMes*>(w.get());
    ASSERT_TRUE(cm);
    // The notice wraps, so the height it needs depends on its width. The window gets a fixed size
    // and is shown, so that the height checked further down comes from a real layout.
    cm->resize(1000, 640);
    cm->show();
    const QLabel* aviso = cm->lblAviso();
    ASSERT_TRUE(aviso);
    EXPECT_EQ(aviso->text(), "\"PreAprobar Documentos\" se habilita cuando todas las revisiones del mes << 2603 >> salen sin "
                             "inconsistencias: pulse \"Revisar Integridad Mes Incoherente\".");
    for (const char* paso : {"Mes Incoherente", "Comprobantes de Cartera", "Comprobantes de Contenedores", "Comprobantes de Diario"}) {
        test::answers().answerMessage(vbOK).text(QStringLiteral("No hay inconsistencias perceptibles en ") + paso);
        QTest::mouseClick(cm->cmdOpcion(), Qt::LeftButton);
        EXPECT_ALL_ANSWERED();
    }
    // The unposted invoice is listed: the sentence names the step, the count and the remedy.
    QTest::mouseClick(cm->cmdOpcion(), Qt::LeftButton);
    EXPECT_FALSE(cm->cmdAprobarMes()->isEnabled());
    EXPECT_EQ(aviso->text(),
              "El mes << 2603 >> no se puede PreAprobar todavía: la revisión << Documentos sin Contabilizar >> encontró 1 registro "
              "(en la lista). Estos documentos no están contabilizados (o su comprobante está anulado): contabilícelos en "
              "Contabilidad > \"Interface Contable\" con la fecha de cada uno, o anúlelos. Luego pulse de nuevo \"Revisar "
              "Integridad Documentos sin Contabilizar\".");
    // Every word of it is shown.
    EXPECT_GE(aviso->height(), aviso->heightForWidth(aviso->width()));
    EXPECT_TRUE(aviso->isVisible());
    // A picture of the window is saved only when the environment names a folder; a normal run
    // writes nothing.
    if (const QString ruta = qEnvironmentVariable("TELVAR_CAPTURA"); !ruta.isEmpty()) cm->grab().save(ruta + "/P0615.png");
    cm->chkSR()->setChecked(true);
    EXPECT_TRUE(aviso->text().startsWith("En \"Solo Revisar\" el mes no se PreAprueba")) << aviso->text().toStdString();
    // Going into review-only mode and back must keep the current step and the four clean results,
    // or the single click further down could not enable the button.
    cm->chkSR()->setChecked(false);

    // Posted: the step comes back clean and the button speaks for itself.
    Comprobante("B1", "2026-03-05", "500", "500");
    // The link alone is what counts as posted here: the review looks for a voucher that exists and
    // is not annulled.
    db().raw().exec("UPDATE documentossalida SET Transaccion = 'B1' WHERE IdDocSal = 'V1'");
    test::answers().answerMessage(vbOK).text(QStringLiteral("No hay inconsistencias perceptibles en Documentos sin Contabilizar"));
    QTest::mouseClick(cm->cmdOpcion(), Qt::LeftButton);
    EXPECT_ALL_ANSWERED();
    EXPECT_TRUE(cm->cmdAprobarMes()->isEnabled());
    EXPECT_TRUE(aviso->text().isEmpty()) << aviso->text().toStdString();
}

// The closing month falls on 31 December, a date of month 12: the close approves month 13, the
// month it names, and leaves December alone.
TEST_F(CierreInterfaceTest, TheClosingMonthIsPreApprovedAsTheMonthTheCloseNames) {
    Comprobante("B1", "2026-12-31", "100", "100");
    Comprobante("B2", "2026-12-31", "70", "70");
    // Both vouchers carry the date of 31 December, so only the Mes column tells them apart. Code
    // that derived the month from the date would get 2612 and approve B2 instead.
    db().raw().exec("UPDATE transacciones SET Mes = IF(IdTransaccion = 'B1', '2613', '2612')");
    auto& s = Sesion();
    s.mesACT = QStringLiteral("2613");
    s.fechaProg = VbDate::dateSerial(2026, 12, 31);
    test::answers().answerMessage(vbYes).title("Advertencia");
    test::answers().answerMessage(vbOK).text("Se han PreAprobado correctamente los Documentos del Mes << 2613 >>");
    CierreMes().AprobarMes();
    EXPECT_EQ(db().raw().rows("SELECT IdTransaccion, PreAprobado FROM transacciones ORDER BY IdTransaccion"),
              (QList<QStringList>{{"B1", "-1"}, {"B2", "0"}}));
    // The balances must follow the same month: B1's 100 appears under 2613, as a debit on one
    // account and a credit on the other, while B2's 70 appears nowhere.
    EXPECT_EQ(db().raw().rows("SELECT Mes, Cuenta, CAST(DebitoPAP - CreditoPAP AS DECIMAL(14,2)) FROM saldos ORDER BY Cuenta"),
              (QList<QStringList>{{"2613", "110505", "100.00"}, {"2613", "413595", "-100.00"}}));
}

TEST_F(CierreInterfaceTest, TheDayPostingListsAndPostsTheDaysDocuments) {
    db().raw().exec("DELETE FROM interface WHERE TD = 'FV'");
    // FORMAPAGO is not an account number but a rule that picks the account from the document's
    // form of payment; for these sales it turns into 110505, as the sum checked later shows.
    db().raw().exec("INSERT INTO interface (TD, IdItem, partida, Cuenta, Concepto, Campo) VALUES "
                    "('FV', 1, 'Debito', 'FORMAPAGO', '', 'TOTAL'), ('FV', 2, 'Credito', '413595', 'VENTAS', 'TOTAL')");
    InterfaceDia d;
    // No documents that day.
    test::answers().answerMessage(vbOK).textContains("No hay documentos para Contabilizar el dia 10/");
    // Index 1 stands for outgoing documents and 0 for incoming ones. The permission is asked even
    // on a day that has nothing to post.
    d.Contabilizar(1, "Interface");
    EXPECT_EQ(pedidos, QStringList{"01_051"});
    EXPECT_ALL_ANSWERED();

    Venta("S1", "2026-03-10", "50");
    Venta("S2", "2026-03-10", "70");
    Venta("S3", "2026-03-11", "90");
    // This local recordset hides the fixture's member of the same name. The lambda holds it by
    // reference, so it must live as long as `d` can still call back.
    ado::RecordsetPtr listado;
    d.CargarRejilla = [&](ado::RecordsetPtr& rs) { listado = rs; };
    test::answers().answerMessage(vbNo).text("Desea Contabilizar Estos Documentos").title("Interface Contable");
    d.Contabilizar(1, "Interface");
    ASSERT_TRUE(listado);
    EXPECT_EQ(listado->RecordCount(), 2);
    // The list is shown before the question, so answering No has to leave the tables as they were:
    // two documents listed, no voucher written.
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM transacciones"), "0");

    // "Si" to the summary on a computer with no program for it: the message says where it is.
    QTemporaryDir sinProgramas;
    // The desktop finds the program for a file type through these folders. Pointing all four at an
    // empty one makes the computer look as if it had none, whatever is installed on the machine
    // running the test.
    const char* const xdg[] = {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"};
    QList<QByteArray> antes;
    for (const char* v : xdg) {
        antes << qgetenv(v);
        qputenv(v, sinProgramas.path().toUtf8());
    }
    const auto volver = qScopeGuard([&] {
        // qgetenv gives a null array for a variable that was not set, which is not the same as one
        // set to an empty value. Such a variable is removed again, not set to empty, and the guard
        // does this even if an assertion leaves the test early.
        for (int i = 0; i < 4; ++i) antes[i].isNull() ? qunsetenv(xdg[i]) : qputenv(xdg[i], antes[i]);
    });
    test::answers().answerMessage(vbYes).text("Desea Contabilizar Estos Documentos");
    test::answers().answerMessage(vbYes).title("Registro de eventos");
    test::answers()
        .answerMessage(vbOK)
        .textContains("No hay en este equipo un programa que muestre el resumen. Quedó guardado en:\r\n")
        .title("Registro de eventos");
    d.Contabilizar(1, "Interface");
    EXPECT_ALL_ANSWERED();
    const QString aviso = test::answers().asked().last().text;
    // The path is whatever follows the first line break in the message; the 2 skips the "\r\n"
    // itself. The file must really be there, as the message is all the user has to find it.
    EXPECT_TRUE(QFile::exists(aviso.mid(aviso.indexOf(QStringLiteral("\r\n")) + 2))) << aviso.toStdString();
    EXPECT_EQ(db().raw().rows("SELECT IdDocSal, IFNULL(Transaccion, '') <> '' FROM documentossalida ORDER BY IdDocSal"),
              (QList<QStringList>{{"S1", "1"}, {"S2", "1"}, {"S3", "0"}}));
    // 50 + 70 = 120; the 90 of S3, dated a day later, is not in it.
    EXPECT_EQ(db().raw().scalar("SELECT SUM(Debito) FROM diario WHERE Cuenta = '110505'"), "120.0000");

    // A document left unposted is told on screen with the log's reason.
    db().raw().exec("UPDATE documentossalida SET TotalDoc = 0 WHERE IdDocSal = 'S2'");
    test::answers().answerMessage(vbYes).text("Desea Contabilizar Estos Documentos");
    test::answers()
        .answerMessage(vbOK)
        .text("Se contabilizaron 1 de 2 documentos.\r\n\r\n"
              "FV No. S2: Este documento no se reprocesó porque el Total es 0 (CERO)")
        .title("Interface Contable");
    test::answers().answerMessage(vbNo).title("Registro de eventos");
    d.Contabilizar(1, "Interface");
}

// A purchase from a supplier subject to withholding credits him what is owed, the total less the
// 2.5 % withheld on the subtotal (one without a form of payment too); a return to a supplier on credit lowers what he is owed. A COMUN
// company deducts the purchase VAT (240810); for a SIMPLIFICADO one it is part of the purchases.
// The figures are the accountant's, in cents.
TEST_F(CierreInterfaceTest, TheDayPostingWithholdsFromASubjectSupplierAndReturnsToTheSupplier) {
    using Lineas = QList<QStringList>;
    // The expected lines are account, third party, debit and credit, ordered by account. E1 comes
    // to 4 x 2500 + 1234.57 = 11234.57, E2 to 10000 and R1 to 2 x 2500 = 5000, each with 19 % VAT
    // on top, so R1 is 5000 + 950 = 5950.
    const struct {
        const char* regimen;
        Lineas e1, e2, r1;
    } casos[] = {
        // 11,234.57 + VAT 2,134.57 = 13,369.14; withheld 280.86 (280.86425), owed 13,088.28.
        {"COMUN",
         {{"220505", "900000006", "0.0000", "13088.2800"}, {"236540", "900000006", "0.0000", "280.8600"},
          {"240810", "900000006", "2134.5700", "0.0000"}, {"620505", "900000006", "11234.5700", "0.0000"}},
         {{"220505", "900000003", "0.0000", "11900.0000"}, {"240810", "900000003", "1900.0000", "0.0000"},
          {"620505", "900000003", "10000.0000", "0.0000"}},
         {{"220505", "900000003", "5950.0000", "0.0000"}, {"240810", "900000003", "0.0000", "950.0000"},
          {"620505", "900000003", "0.0000", "5000.0000"}}},
        // The same documents; the withholding still on the subtotal without VAT.
        {"SIMPLIFICADO",
         {{"220505", "900000006", "0.0000", "13088.2800"}, {"236540", "900000006", "0.0000", "280.8600"},
          {"620505", "900000006", "13369.1400", "0.0000"}},
         {{"220505", "900000003", "0.0000", "11900.0000"}, {"620505", "900000003", "11900.0000", "0.0000"}},
         {{"220505", "900000003", "5950.0000", "0.0000"}, {"620505", "900000003", "0.0000", "5950.0000"}}},
    };
    auto& raw = db().raw();
    for (const auto& k : casos) {
        SCOPED_TRACE(k.regimen);
        // The second regime inserts the same ids again, so the first one's documents, lines and
        // vouchers have to go first.
        for (const char* t : {"diario", "transacciones", "documentosentrada", "documentossalida", "itemsentradas", "itemssalidas"})
            raw.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        // The regime belongs to the company, not to the document, so it must be changed before the
        // posting runs.
        raw.exec(QStringLiteral("UPDATE empresas SET REGIMEN = '%1'").arg(QLatin1String(k.regimen)));
        raw.exec("INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, CodTercero, FormaPago) VALUES "
                 "('E1', 'FC', 'E1', '2026-03-10', '2603', 1, '900000006', 2), ('E2', 'FC', 'E2', '2026-03-10', '2603', 1, '900000003', NULL)");
        // The document rows above carry no totals; the amounts come from these lines. The VAT of
        // the second line is 1234.57 x 0.19 = 234.5683, which with 1900 rounds to 2134.57.
        raw.exec("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, CodProducto, Cant, ValorUnit, DtoDir, Iva) VALUES "
                 "('E1-1', 'E1', 'GEN001', 4, 2500, 0, 0.19), ('E1-2', 'E1', 'PAP001', 1, 1234.57, 0, 0.19), "
                 "('E2-1', 'E2', 'GEN001', 4, 2500, 0, 0.19)");
        raw.exec("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, CodTercero, FormaPago) VALUES "
                 "('R1', 'DP', 'R1', '2026-03-10', '2603', 1, '900000003', 2)");
        raw.exec("INSERT INTO itemssalidas (IdSalida, DocRelacionado, CodProducto, Cant, ValorUnit, DtoDir, Iva) VALUES "
                 "('R1-1', 'R1', 'GEN001', 2, 2500, 0, 0.19)");
        InterfaceDia d;
        // The purchases are incoming documents and the return to the supplier is an outgoing one,
        // so both directions have to be posted to cover the three.
        for (int indice : {0, 1}) {
            test::answers().answerMessage(vbYes).text("Desea Contabilizar Estos Documentos");
            test::answers().answerMessage(vbNo).title("Registro de eventos");
            d.Contabilizar(indice, "Interface");
            EXPECT_ALL_ANSWERED();
        }
        const auto asientos = [&](const char* doc) {
            return raw.rows(QStringLiteral("SELECT j.Cuenta, j.Tercero, j.Debito, j.Credito FROM diario j JOIN transacciones t "
                                           "ON t.IdTransaccion = j.CodTransaccion WHERE t.Documento = '%1' ORDER BY j.Cuenta")
                                .arg(QLatin1String(doc)));
        };
        EXPECT_EQ(asientos("E1"), k.e1);
        EXPECT_EQ(asientos("E2"), k.e2);
        EXPECT_EQ(asientos("R1"), k.r1);
        // A purchase without a form of payment is owed to the supplier, and its voucher says so.
        EXPECT_EQ(raw.scalar("SELECT Concepto FROM transacciones WHERE Documento = 'E2'"), " FormaPago: CREDITO");
    }
}

TEST_F(CierreInterfaceTest, TheDayIsPreApprovedAndRevertedByLevelAndPermission) {
    Venta("S1", "2026-03-10", "50");
    InterfaceDia d;
    // Below level 5 the three calls do nothing at all: no message, no change of mode and not even
    // a request for permission.
    Sesion().nivelUsuario = 4;
    d.PreAprobar();
    d.AprobarDia();
    d.AlternarModo();
    EXPECT_TRUE(pedidos.isEmpty());
    EXPECT_EQ(d.CaptionAP, "PreAprobar Dia");

    Sesion().nivelUsuario = 5;
    test::answers().answerMessage(vbOK).textContains("Se han PreAprobado correctamente los Documentos del dia ");
    d.PreAprobar();
    EXPECT_EQ(db().raw().scalar("SELECT PreAprobado FROM documentossalida WHERE IdDocSal = 'S1'"), "-1");
    d.AlternarModo();
    EXPECT_EQ(d.CaptionAP, "Revertir PreAprobado");
    test::answers().answerMessage(vbOK).textContains("Se han Revertido PreAprobado correctamente los Documentos del dia ");
    d.PreAprobar();
    EXPECT_EQ(db().raw().scalar("SELECT PreAprobado FROM documentossalida WHERE IdDocSal = 'S1'"), "0");
    // Approving and reverting need different permissions, 12_116 and 12_111, each asked once.
    // Changing the mode asks for none.
    EXPECT_EQ(pedidos, (QStringList{"12_116", "12_111"}));

    // A closed month is refused before anything runs, naming it and what to do.
    db().raw().exec("UPDATE meses SET Estado = 'C' WHERE IdMes = '2603'");
    // This goes back to approving. In revert mode the 0 expected after the refusal would prove
    // nothing, because the document is at 0 already.
    d.AlternarModo();
    test::answers()
        .answerMessage(vbOK)
        .title("Mes cerrado")
        .textContains("(2603) ya esta cerrado y sus documentos conservan su estado.\r\nPara trabajar en un mes abierto cambie la fecha "
                      "(menú Sistema > Cambiar Fecha Temporal)");
    d.PreAprobar();
    EXPECT_EQ(db().raw().scalar("SELECT PreAprobado FROM documentossalida WHERE IdDocSal = 'S1'"), "0");
    db().raw().exec("UPDATE meses SET Estado = 'A' WHERE IdMes = '2603'");
    d.AlternarModo();
    pedidos.clear();

    // With the level high enough the permission is what decides, and unlike a low level its
    // refusal is told to the user.
    permitir = false;
    test::answers().answerMessage(vbOK).text("Acceso no Autorizado");
    d.PreAprobar();
    test::answers().answerMessage(vbOK).text("Acceso no Autorizado");
    d.AprobarDia();
    permitir = true;
    test::answers().answerMessage(vbOK).text("Opcion en desarrollo");
    d.AprobarDia();
    d.AlternarModo();
    EXPECT_EQ(d.CaptionAP, "PreAprobar Dia");
}

TEST_F(CierreInterfaceTest, TheWindowsOpenByNameWithTheirCaptionsAndStates) {
    RegistrarVentanasContabilidad();
    auto w = ClassFactory::create<QWidget>("frmCierreMes");
    ASSERT_TRUE(w);
    auto* cm = qobject_cast<frmCierreMes*>(w.get());
    ASSERT_TRUE(cm);
    EXPECT_EQ(cm->windowTitle(), "Cierre de Mes");
    EXPECT_EQ(cm->cmdOpcion()->Caption(), "Revisar Integridad Mes Incoherente");
    EXPECT_FALSE(cm->cmdAprobarMes()->isEnabled());
    EXPECT_FALSE(cm->cmdMas()->isEnabled());
    // Ticking review-only is what brings the arrows to life; in the normal mode the steps advance
    // only by coming back clean.
    cm->chkSR()->setChecked(true);
    EXPECT_TRUE(cm->cmdMas()->isEnabled());
    EXPECT_FALSE(cm->property("Cancelado").toBool());

    auto v = ClassFactory::create<QWidget>("frmInterface");
    auto* fi = qobject_cast<frmInterface*>(v.get());
    ASSERT_TRUE(fi);
    EXPECT_EQ(fi->cmdContab(0)->Caption(), "Contabilizar Documentos de ENTRADA");
    EXPECT_EQ(fi->cmdContab(1)->Caption(), "Contabilizar Documentos de SALIDA");
    EXPECT_EQ(fi->cmdAP(0)->Caption(), "PreAprobar Dia");
    // A click on the picture changes between approving and reverting, and the button's caption has
    // to follow.
    fi->Picture1_Click();
    EXPECT_EQ(fi->cmdAP(0)->Caption(), "Revertir PreAprobado");
    EXPECT_FALSE(fi->property("EsFormDatos").toBool());
}

TEST_F(CierreInterfaceTest, TheClosingOfResultsBalancesByConstruction) {
    auto& raw = db().raw();
    raw.exec("DELETE FROM puc WHERE Codigo IN ('499901', '599901', '699901')");
    // The third account's nature is written in mixed case on purpose for the check: it must still
    // be treated as a debit account and closed with a credit.
    raw.exec("INSERT INTO puc (Codigo, SubCta, Descripcion, NaturalezaCta) VALUES ('499901', '413595', 'INGRESO', 'CREDITO'), "
             "('599901', '413595', 'GASTO', 'DEBITO'), ('699901', '413595', 'COSTO', 'Debito')");
    raw.exec("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, Mes, Sucursal) "
             "VALUES ('G1', 'GC', 'G1', '2026-03-05', '2603', 1)");
    // The voucher balances at 100: income 100 on the credit side against 30 + 50 + 20. The last
    // line is no result account, so the closing must leave it alone.
    raw.exec("INSERT INTO diario (Asiento, CodTransaccion, Cuenta, Debito, Credito) VALUES ('G1-1', 'G1', '499901', 0, 100), "
             "('G1-2', 'G1', '599901', 30, 0), ('G1-3', 'G1', '699901', 50, 0), ('G1-4', 'G1', '110505', 20, 0)");
    // The statement's inventory lines: columns 4 to 7 add up, empty ones count 0.
    auto pyg = ed->OpenRS("SELECT 'InvInicial' AS Campo, 'a' AS B, 'b' AS C, 10 AS V1, 10 AS V2, NULL AS V3, NULL AS V4 "
                          "UNION ALL SELECT 'InvFinal', 'a', 'b', 25, 0, 0, 0");
    ASSERT_TRUE(pyg);
    test::answers().answerMessage(vbOK).text("Proceso terminado, Busque la transaccion < CR > en Transacciones");
    const QString id = CierreResultados::Ejecutar(*ed, pyg);
    ASSERT_FALSE(id.isEmpty());
    // Each result account gets its balance on the opposite side. The inventory goes from 10 + 10 =
    // 20 to 25, so 5 is debited to 143505. The profit is 100 - 30 - 50 + 5 = 25, credited to
    // 360505, and both sides add up to 105.
    EXPECT_EQ(raw.rows("SELECT Cuenta, Debito, Credito, Tercero FROM diario WHERE CodTransaccion = '" + id + "' ORDER BY Cuenta"),
              (QList<QStringList>{{"143505", "5.0000", "0.0000", "CV"},
                                  {"360505", "0.0000", "25.0000", "CV"},
                                  {"499901", "100.0000", "0.0000", "CV"},
                                  {"599901", "0.0000", "30.0000", "CV"},
                                  {"699901", "0.0000", "50.0000", "CV"}}));
    EXPECT_EQ(raw.scalar("SELECT CONCAT(TipoComprobante, '|', Modulo, '|', Mes, '|', Concepto) FROM transacciones WHERE IdTransaccion = '" +
                         id + "'"),
              "CR|4|2603|Cierre de Resultados");

    // A second closing asks first; after it the result accounts stand at zero, so only a zero
    // result line is written.
    test::answers().answerMessage(vbNo).title("Cierre de Resultados");
    // A No returns an empty id, which is how the caller can tell that no voucher was made.
    EXPECT_EQ(CierreResultados::Ejecutar(*ed, pyg), "");
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM transacciones WHERE TipoComprobante = 'CR'"), "1");
    // This statement has neither of the two inventory rows and fewer columns than the first, so
    // the closing has to cope without them.
    auto sinInventario = ed->OpenRS("SELECT 'Otro' AS Campo, 'a' AS B, 'b' AS C, 1 AS V1");
    test::answers().answerMessage(vbYes).title("Cierre de Resultados");
    test::answers().answerMessage(vbOK).textContains("Proceso terminado");
    const QString id2 = CierreResultados::Ejecutar(*ed, sinInventario);
    // A profit went to 360505, while a result of zero lands on 361005. The line is written even
    // so, which keeps the voucher from being empty.
    EXPECT_EQ(raw.rows("SELECT Cuenta, Debito, Credito FROM diario WHERE CodTransaccion = '" + id2 + "' ORDER BY Cuenta"),
              (QList<QStringList>{{"361005", "0.0000", "0.0000"}}));
}

TEST_F(CierreInterfaceTest, InitialBalancesComeFromTheSheetOneVoucherPerThirdParty) {
    const QString ruta = carpeta.filePath("saldos.xlsx");
    {
        // The block closes the spreadsheet application before the import opens the file.
        xl::Application app;
        auto libro = app.workbooks().add();
        auto hoja = libro.worksheets().item(1);
        hoja.setName("SaldosIN");
        // The import reads the date from the third column, then account, concept, value and third
        // party from the fifth, sixth, seventh and ninth. The values come in two styles, "1.234,5"
        // and "-1234.5", and both must be read as 1234.5 in size.
        const QList<QVariantList> filas = {
            {"Fecha", "", "Fecha", "", "Cuenta", "Concepto", "Valor", "", "Tercero"},
            {"", "", "2026-03-01", "", "130505", "Saldo O'Neil", "1.234,5", "", "C1"},
            {"", "", "2026-03-01", "", "110505", "Caja", "-1234.5", "", "C1"},
            {"", "", "2026-03-02", "", "220505", "Proveedor", "-50", "", "P1"},
            {"", "", "2026-03-02", "", "110505", "Caja", "50", "", "P1"}};
        for (int r = 0; r < filas.size(); ++r)
            for (int c = 0; c < filas[r].size(); ++c)
                if (!filas[r][c].toString().isEmpty())
                    hoja.cells(r + 1, c + 1).setValue(c == 2 && r > 0 ? Variant::fromDate(VbDate::dateSerial(2026, 3, r < 3 ? 1 : 2))
                                                                      : Variant("'" + filas[r][c].toString()));
        libro.saveAs(ruta);
    }
    Sesion().sucursal = 1;
    test::answers().answerMessage(vbOK).text("Proceso Terminado");
    ASSERT_TRUE(ImportarSaldos::ImportarArchivo(*ed, ruta));
    // Four rows become two vouchers, each taking its concept from its first row. The value goes to
    // the debit column with its sign, so a credit shows as a negative debit and each voucher adds
    // up to 0. The apostrophe in the concept checks that text reaches the database intact.
    EXPECT_EQ(db().raw().rows("SELECT t.TipoComprobante, t.Concepto, t.Fecha, t.Sucursal, t.Modulo, d.Cuenta, d.Concepto, d.Debito, "
                              "d.Tercero, d.EsPrincipal FROM transacciones t JOIN diario d ON d.CodTransaccion = t.IdTransaccion "
                              "ORDER BY d.Orden"),
              (QList<QStringList>{{"IN", "Saldo O'Neil", "2026-03-01", "1", "4", "130505", "Saldo O'Neil ", "1234.5000", "C1", "-1"},
                                  {"IN", "Saldo O'Neil", "2026-03-01", "1", "4", "110505", "Caja ", "-1234.5000", "C1", "-1"},
                                  {"IN", "Proveedor", "2026-03-02", "1", "4", "220505", "Proveedor ", "-50.0000", "P1", "-1"},
                                  {"IN", "Proveedor", "2026-03-02", "1", "4", "110505", "Caja ", "50.0000", "P1", "-1"}}));
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM transacciones"), "2");

    // A date cell that reads as no date is refused with its row, and nothing of the run stays.
    int k = 0;
    // Three ways of being no date: plain text, a day that February does not have, and a number far
    // beyond the range of dates.
    for (const Variant& malo : {Variant(QStringLiteral("abc")), Variant(QStringLiteral("2026-02-30")), Variant(1e9)}) {
        SCOPED_TRACE(malo.toText().toStdString());
        const QString archivo = carpeta.filePath(QStringLiteral("malo%1.xlsx").arg(++k));
        {
            xl::Application app;
            auto libro = app.workbooks().open(ruta);
            // Row 4 opens the second voucher, after the rows of the first. The failure therefore
            // comes halfway, and the checks below make sure that no part of the first is kept and
            // no transaction is left open.
            libro.worksheets().item(QStringLiteral("SaldosIN")).cells(4, 3).setValue(malo);
            libro.saveAs(archivo);
        }
        test::answers().answerMessage(vbOK).text("La fecha de la fila 4 no es una fecha. No se importo ningun saldo");
        EXPECT_FALSE(ImportarSaldos::ImportarArchivo(*ed, archivo));
        EXPECT_FALSE(ed->TransaccionIniciada());
        EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM transacciones"), "2");
    }

    // A workbook without the sheet stores nothing.
    {
        xl::Application app;
        auto libro = app.workbooks().add();
        libro.saveAs(carpeta.filePath("otro.xlsx"));
    }
    test::answers().answerMessage(vbOK).text("No existe una hoja llamada SaldosIN");
    EXPECT_FALSE(ImportarSaldos::ImportarArchivo(*ed, carpeta.filePath("otro.xlsx")));
}

TEST_F(CierreInterfaceTest, EditingAVoucherRefusesApprovedOnesAndRevertsPreApprovedOnesWithPermission) {
    auto& raw = db().raw();
    Sesion().anioFiscal = "2026";
    Comprobante("E1", "2026-03-05", "100", "100");
    // The month is emptied so that the test can see it being filled in from the voucher's date.
    raw.exec("UPDATE transacciones SET Mes = '', PreAprobado = -1 WHERE IdTransaccion = 'E1'");
    // These balances hold just this voucher's 100 on each account. Reverting it takes them to
    // zero, and rows that reach zero are expected to disappear.
    raw.exec("INSERT INTO saldos (Sucursal, Mes, Cuenta, DebitoPAP, CreditoPAP, DebitosPAP, CreditosPAP) VALUES "
             "(1, '2603', '110505', 100, 0, 100, 0), (1, '2603', '413595', 0, 100, 0, 100)");
    // Without the permission nothing is reverted; the month code is derived all the same.
    permitir = false;
    bool ok = true;
    // The id comes with blanks around it, as a form may pass it, and must still find the voucher.
    // `ok` goes in as true and is turned to false to stop the edit.
    EdicionComprobante::AntesDeEditar(*ed, " E1 ", ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(raw.scalar("SELECT CONCAT(Mes, '|', PreAprobado) FROM transacciones WHERE IdTransaccion = 'E1'"), "2603|-1");
    permitir = true;
    ok = true;
    EdicionComprobante::AntesDeEditar(*ed, "E1", ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(pedidos, (QStringList{"12_111", "12_111"}));
    EXPECT_EQ(raw.scalar("SELECT PreAprobado FROM transacciones WHERE IdTransaccion = 'E1'"), "0");
    // Reverting must undo the balances together with the flag; otherwise the month would still
    // count a voucher that is open for changes.
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM saldos"), "0");

    // Approved is stronger than pre-approved: the permission is still granted here, and the edit
    // is refused all the same.
    raw.exec("UPDATE transacciones SET Aprobado = -1 WHERE IdTransaccion = 'E1'");
    test::answers().answerMessage(vbOK).text("EsteDocumento ya fué Aprobado y no se puede Modificar");
    ok = true;
    EdicionComprobante::AntesDeEditar(*ed, "E1", ok);
    EXPECT_FALSE(ok);
}

TEST_F(CierreInterfaceTest, ThePointsFileHasOneLinePerSaleLineAndNamesCustomersWithoutCode) {
    auto& raw = db().raw();
    // Deleting customers and products that other tables refer to would fail with the checks on. In
    // MySQL this setting lasts for the session, so it affects this raw connection and not the one
    // in `ed`.
    raw.exec("SET FOREIGN_KEY_CHECKS = 0");
    raw.exec("DELETE FROM itemssalidas");
    raw.exec("DELETE FROM terceros WHERE IdTercero IN ('T1', 'T2')");
    raw.exec("DELETE FROM productos WHERE IdProd IN ('PP1', 'PP2')");
    raw.exec("INSERT INTO terceros (IdTercero, Nombre, Apellido, Codigo) VALUES ('T1', 'Ana, la', 'Paz', '12345678'), "
             "('T2', 'Luis', 'Gil; \"el\"', '123')");
    raw.exec("INSERT INTO productos (IdProd, NomProd, CodBarras, Puntos) VALUES ('PP1', 'Con puntos', 'PP1', 5), ('PP2', 'Sin puntos', 'PP2', 0)");
    raw.exec("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, CodTercero) VALUES "
             "('X1', 'TV', '7', '2026-03-10', '2603', 1, 'T1'), ('X2', 'TV', '8', '2026-03-11', '2603', 1, 'T2'), "
             "('X3', 'TV', '9', '2026-03-20', '2603', 1, 'T2')");
    // Of these four lines two reach the file: I2 is for a product worth 0 points, and I4 belongs
    // to a sale of 20 March, outside the dates asked for.
    raw.exec("INSERT INTO itemssalidas (IdSalida, DocRelacionado, Orden, CodProducto, Cant) VALUES "
             "('I1', 'X1', 1, 'PP1', 2), ('I2', 'X1', 2, 'PP2', 1), ('I3', 'X2', 3, 'PP1', 1), ('I4', 'X3', 4, 'PP1', 1)");
    // Both ends count: the sales of the 10th and of the 11th are each in the result.
    auto rs = PuntosClientes::Consultar(*ed, VbDate::dateSerial(2026, 3, 10), VbDate::dateSerial(2026, 3, 11));
    ASSERT_TRUE(rs);
    const QString ruta = carpeta.filePath("puntos.csv");
    QString clientes;
    ASSERT_TRUE(PuntosClientes::Escribir(*rs, ruta, clientes));
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A field holding the regional list separator (";", which a spreadsheet may split at too) or a
    // quote is quoted; a CSV reader gets every field back whole.
    EXPECT_EQ(QString::fromUtf8(f.readAll()),
              "12345678,T1,\"Ana, la Paz\",PP1,2,20260310,7\r\n123,T2,\"Luis Gil; \"\"el\"\"\",PP1,1,20260311,8\r\n");
    // A customer whose code is too short to be one, like 123, is named for the user to correct.
    // The line is still written to the file, so the points are not lost.
    EXPECT_EQ(clientes, "Luis Gil; \"el\" <<  123 >>");
    // The file is read back by a CSV reader that shares no code with the writer, so a mistake in
    // quoting cannot hide by being made on both sides. The test needs Python on the machine.
    QProcess py;
    py.start(QFile::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3",
             {"-c", "import csv, json, sys\nprint(json.dumps(list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8')))))",
              ruta});
    ASSERT_TRUE(py.waitForFinished(30000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).trimmed(),
              "[[\"12345678\", \"T1\", \"Ana, la Paz\", \"PP1\", \"2\", \"20260310\", \"7\"], "
              "[\"123\", \"T2\", \"Luis Gil; \\\"el\\\"\", \"PP1\", \"1\", \"20260311\", \"8\"]]");
}
