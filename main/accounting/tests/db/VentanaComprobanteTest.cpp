// The voucher, initial-balance and profit-and-loss windows as the menu opens them: the
// program's own definitions, the option frame each shows, and a voucher typed in the voucher
// window, header first and then its lines, flagged balanced when the user leaves it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QTemporaryDir>

#include "BotonesStandard.h"
#include "CellTyping.h"
#include "ClassFactory.h"
#include "CompanyDbSuite.h"
#include "FormsList.h"
#include "GeneralPRGPermisos.h"
#include "ManejadoresVentana.h"
#include "NumerosTecleados.h"
#include "OpenTsrADO.h"
#include "Provisional.h"
#include "RawOdbc.h"
#include "SqlText.h"
#include "ScriptedAnswers.h"
#include "SesionApp.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "VbDate.h"
#include "VentanasContabilidad.h"
#include "VentanasDatos.h"
#include "cAplicacion.h"
#include "RejillaEsp.h"

using namespace telvar;

// Drives the accounting windows with simulated clicks and keys and reads the outcome back through
// a raw connection, so what is checked is what reached the tables. SetUpTestSuite registers the
// window handlers once, and SetUp then empties the journal and points the global session at the
// fixture's connection and application object. Abrir builds a window from its definition, and
// Nuevo brings a voucher as far as a saved header, after which the tests type lines into the grid.
// Answers to dialogs are scripted before the action that raises them. The tests share one database
// and set up the counters, stock or costs they depend on, since only the journal tables are
// emptied each time.
class VentanaComprobanteTest : public test::CompanyDbSuite<VentanaComprobanteTest> {
protected:
    // The handler registry is global to the process, so it is emptied before registering; handlers
    // left by another suite would otherwise mix with these. The data windows and the accounting
    // handlers are both needed before Abrir asks for a window.
    static void SetUpTestSuite() {
        CompanyDbSuite::SetUpTestSuite();
        forms::ManejadoresVentana::Limpiar();
        forms::VentanaDatos::Registrar();
        accounting::RegistrarManejadoresContabilidad();
    }
    // The handlers go before the base class closes the suite, so that none of them stays
    // registered for the next suite in the same process.
    static void TearDownTestSuite() {
        forms::ManejadoresVentana::Limpiar();
        CompanyDbSuite::TearDownTestSuite();
    }
    void SetUp() override {
        CompanyDbSuite::SetUp();
        // A skipped or failed base SetUp may leave no database to work on, so nothing below may
        // touch db() in that case.
        if (IsSkipped() || HasFatalFailure()) return;
        // The lines are deleted before their headers, so no line is left pointing at a voucher
        // that is gone. Tests that count rows without a filter rely on both tables starting empty.
        for (const char* t : {"diario", "transacciones"}) db().raw().exec(QStringLiteral("DELETE FROM %1").arg(t));
        ed = test::openTsrADO(db().name());
        ASSERT_TRUE(ed);
        auto& s = Sesion();
        s.fmED = ed.get();
        s.objAplicacion = &app;
        // The working month has to agree with the session date below: 2603 is March 2026, and a
        // new voucher is expected to carry both Mes 2603 and Fecha 2026-03-10.
        s.mesACT = QStringLiteral("2603");
        s.fechaProg = VbDate::dateSerial(2026, 3, 10);
        // There are two session objects, one for the program and one for the application
        // definitions, and both get the same date.
        appdef::Sesion().FechaProg = s.fechaProg;
        s.sucursal = 1;
        s.puesto = 1;
        // Answers with the same state whatever month is asked, so the tests do not depend on month
        // records in the database.
        engine::BotonesStandard::InstalarEstadoMes([](const QString&) { return QStringLiteral("A"); });
        // The session date is not the server's: the user may work on it.
        GeneralPRG::InstalarAutorizar([](auto&&...) { return true; });
    }
    // The session outlives the fixture while ed and app are its members, so the pointers are
    // cleared before they are destroyed. The two installed functions are global as well and are
    // replaced by empty ones.
    void TearDown() override {
        Sesion().fmED = nullptr;
        Sesion().objAplicacion = nullptr;
        engine::BotonesStandard::InstalarEstadoMes({});
        GeneralPRG::InstalarAutorizar({});
    }
    // The window of a menu row: its definition from the program's resources, made by its class.
    std::unique_ptr<QWidget> Abrir(const QString& codigo) {
        // The definition goes from the resource to a file because CargarConf takes a file name. A
        // failed read only marks the test as failed here; the function still goes on and returns
        // what it can.
        QByteArray bytes;
        EXPECT_TRUE(Provisional::LeerRecursoBytes(bytes, codigo, QStringLiteral("FORMS06")));
        QFile archivo(dir.filePath(codigo + ".txt"));
        EXPECT_TRUE(archivo.open(QIODevice::WriteOnly));
        archivo.write(bytes);
        // Closed before CargarConf opens the file by name, so that the buffered bytes are on disk
        // by then.
        archivo.close();
        test::FormRow fila = test::formRow(codigo, "6", codigo);
        // The menu row grants adding, editing and deleting, with -1 as true. The list holds this
        // single row and must be in the session before the definition is loaded.
        fila.addS = fila.editS = fila.delS = -1;
        appdef::Sesion().FormsRS = test::formsList({fila});
        auto f = std::make_shared<appdef::cFormulario>();
        EXPECT_TRUE(f->CargarConf(codigo, archivo.fileName()));
        // The factory call below receives only the class name, so the loaded definition is left in
        // the application object, which the session points to, before the window is made.
        app.FormLoad = f;
        // The result is null when the class is not registered. Callers cast it and stop at
        // ASSERT_TRUE(v), which covers both a null window and one of another class.
        auto w = ClassFactory::create<QWidget>(f->FormPrg);
        if (w) w->resize(1000, 700);
        return w;
    }
    // A new voucher of the window shown: New clicked, its type (when given) and concept typed in
    // their boxes, then a click into the lines, which keeps the header.
    static void Nuevo(forms::frmMaestroDetalles& v, const QString& tipo, const QString& concepto) {
        // The window is shown and made active before any typing, because simulated keys and focus
        // changes depend on it. The ASSERT lines leave only this helper, so callers wrap the call
        // in ASSERT_NO_FATAL_FAILURE to stop as well.
        v.resize(1000, 700);
        v.show();
        QApplication::setActiveWindow(&v);
        ASSERT_TRUE(test::clickButton(v, QStringLiteral("Nuevo registro")));
        ASSERT_TRUE(v.Botones->EsNuevo());
        // An empty type leaves the one the window proposes, which is GC for C0602. Field 1 is the
        // type and field 5 the concept.
        if (!tipo.isEmpty()) test::TeclearCampo(*v.Campo(1)->CajaTexto(), tipo);
        test::TeclearCampo(*v.Campo(5)->CajaTexto(), concepto);
        QTest::mouseClick(v.Rejilla()->Grid()->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
        // Lets queued events run, so that the saved header and its key are there when the caller
        // reads them.
        QCoreApplication::processEvents();
    }

    // Members are destroyed in reverse order, so the connection goes first and the temporary
    // folder last. Each window is a local of its test and is gone before TearDown runs.
    QTemporaryDir dir;
    appdef::cAplicacion app;
    std::unique_ptr<dbaccess::TsrADO> ed;
};

TEST_F(VentanaComprobanteTest, EachWindowShowsItsOptionFrame) {
    struct Caso {
        const char* codigo;
        int marco;
        const char* boton;
    };
    // One voucher of each kind, both out of balance: T1 has a debit of 50 and no credit, and T2
    // has 80 against 70. Each window must pick out its own.
    db().raw().exec("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, Mes, Sucursal) VALUES "
                    "('T1', 'GC', '1', '2026-03-02', '2603', 1), ('T2', 'IN', '1', '2026-03-01', '2603', 1)");
    db().raw().exec("INSERT INTO diario (Asiento, CodTransaccion, Cuenta, Debito, Credito) VALUES "
                    "('T1-1', 'T1', '110505', 50, 0), ('T2-1', 'T2', '110505', 80, 0), ('T2-2', 'T2', '310505', 0, 70)");
    for (const Caso& c : {Caso{"C0602", 2, nullptr}, Caso{"C0631", 3, "cmdImportar"}, Caso{"C0630", 7, "CalcPyG"}}) {
        SCOPED_TRACE(c.codigo);
        auto w = Abrir(c.codigo);
        auto* v = qobject_cast<forms::frmMaestroDetalles*>(w.get());
        ASSERT_TRUE(v);
        ASSERT_FALSE(v->Cancelado());
        w->show();
        // The check runs over every frame and not just the expected one, so a second frame left
        // visible fails too; the index printed tells which.
        for (int i = 0; i < v->NumOpciones(); ++i) EXPECT_EQ(v->Opciones(i)->isVisible(), i == c.marco) << i;
        if (c.boton) {
            EXPECT_TRUE(v->BotonOpcion(c.boton)->isVisible());
        }
        ASSERT_TRUE(v->RsPrimary());
        // C0630 takes neither branch: for it only the frame, the button and the presence of a
        // record set are checked.
        if (c.marco == 2) {
            // Only the ordinary voucher, shown unbalanced.
            EXPECT_EQ(v->RsPrimary()->RecordCount(), 1);
            EXPECT_TRUE(v->lblEstadoTrans->isVisible());
            EXPECT_EQ(v->lblEstadoTrans->text(), "TRANSACCION TEMPORAL");
        } else if (c.marco == 3) {
            // T2 alone is found, with its two lines in the grid. Its difference of 10 is announced
            // in a label of its own, not in the one the voucher window uses.
            EXPECT_EQ(v->RsPrimary()->RecordCount(), 1);
            EXPECT_TRUE(v->lblBalanceo->isVisible());
            EXPECT_EQ(v->lblBalanceo->text(), "BALANCE INICIAL DESCUADRADO");
            EXPECT_EQ(v->Rejilla()->RsRejilla()->RecordCount(), 2);
        }
        // When the variable names a folder, a picture of each window is saved there. It has no
        // part in the result of the test.
        const QString ruta = qEnvironmentVariable("TELVAR_CAPTURA");
        if (!ruta.isEmpty()) w->grab().save(ruta + "/" + c.codigo + ".png");
    }
}

TEST_F(VentanaComprobanteTest, AVoucherIsTypedHeaderFirstAndFlaggedBalancedOnLeaving) {
    auto w = Abrir("C0602");
    auto* v = qobject_cast<forms::frmMaestroDetalles*>(w.get());
    ASSERT_TRUE(v);
    ASSERT_FALSE(v->Cancelado());
    // The apostrophe in the concept would break the INSERT if the text were not quoted for SQL, so
    // the name checks that as well.
    ASSERT_NO_FATAL_FAILURE(Nuevo(*v, {}, QStringLiteral("Aporte de O'Neil")));
    auto& raw = db().raw();
    ASSERT_EQ(raw.scalar("SELECT COUNT(*) FROM transacciones"), "1");
    const QString id = raw.scalar("SELECT IdTransaccion FROM transacciones");
    // The fields nobody typed come from the session: month, branch and date. Orden is expected to
    // equal the voucher's own key, which is why id is appended to the expected text.
    EXPECT_EQ(raw.scalar("SELECT CONCAT(TipoComprobante, '|', Concepto, '|', Mes, '|', Sucursal, '|', Fecha, '|', Orden) FROM transacciones"),
              "GC|Aporte de O'Neil|2603|1|2026-03-10|" + id);
    EXPECT_FALSE(raw.scalar("SELECT NumeroComp FROM transacciones").isEmpty());

    auto& g = *v->Rejilla();
    for (const auto& [cuenta, debito, credito] : {std::tuple{"110505", "250", "0"}, std::tuple{"310505", "0", "250"}}) {
        // Rows() counts the heading row too, so Rows() - 1 is the last row, the blank one where a
        // new line is typed. It is read again for each line because saving one adds another blank
        // row.
        const int r = g.Grid()->Rows() - 1;
        ASSERT_TRUE(test::TeclearLinea(*g.Grid(), r, {{1, cuenta}, {2, "Aporte"}, {5, debito}, {6, credito}, {7, "1"}}));
        // Leaving the row is what saves it; DejarFila returns false if the line was refused.
        ASSERT_TRUE(test::DejarFila(*g.Grid())) << cuenta;
    }
    // The last part of each item is the result of an SQL comparison: 1 means that Asiento is the
    // voucher's key, a hyphen and the line's Orden. Debit less credit gives 250 and -250, so the
    // lines add up to zero.
    EXPECT_EQ(raw.scalar("SELECT GROUP_CONCAT(CONCAT(Cuenta, ':', Debito - Credito, ':', Asiento = CONCAT(CodTransaccion, '-', Orden)) "
                         "ORDER BY Orden) FROM diario WHERE CodTransaccion = " + ado::sqlLiteral(id)),
              "110505:250.0000:1,310505:-250.0000:1");
    // The lines are already stored at this point, so the button does not undo them; it leaves the
    // voucher, and the balance check then sets Ok to -1.
    ASSERT_TRUE(test::clickButton(*v, QStringLiteral("Cancelar")));
    EXPECT_EQ(raw.scalar("SELECT Ok FROM transacciones"), "-1");
    EXPECT_FALSE(v->lblEstadoTrans->isVisible());
}

// A voucher begun with its lines and left by closing its window with "Descartar" goes with its
// lines, and its number goes back to its counter ("Cancelar" keeps it, above).
TEST_F(VentanaComprobanteTest, AVoucherDiscardedAtClosingGoesWithItsLinesAndNumber) {
    auto& raw = db().raw();
    const QString contador = "SELECT ValorActual FROM comprobantes_consec WHERE Comprobante = 'GC' AND Sucursal = 1";
    // The counter is read before the window opens, because its value depends on what earlier tests
    // in the suite consumed.
    const QString antes = raw.scalar(contador);
    auto w = Abrir("C0602");
    auto* v = qobject_cast<forms::frmMaestroDetalles*>(w.get());
    ASSERT_TRUE(v);
    ASSERT_FALSE(v->Cancelado());
    ASSERT_NO_FATAL_FAILURE(Nuevo(*v, {}, QStringLiteral("Aporte que no fue")));
    // The number is taken when the header is saved, before any line exists. Without this check the
    // final comparison could pass with a counter that had never moved.
    ASSERT_EQ(raw.scalar(contador).toInt(), antes.toInt() + 1);
    auto& g = *v->Rejilla();
    for (const auto& [cuenta, debito, credito] : {std::tuple{"110505", "250", "0"}, std::tuple{"310505", "0", "250"}}) {
        ASSERT_TRUE(test::TeclearLinea(*g.Grid(), g.Grid()->Rows() - 1, {{1, cuenta}, {2, "Aporte"}, {5, debito}, {6, credito}, {7, "1"}}));
        ASSERT_TRUE(test::DejarFila(*g.Grid())) << cuenta;
    }
    // Both lines must really be in the table first, or finding none after closing would prove
    // nothing.
    ASSERT_EQ(raw.scalar("SELECT COUNT(*) FROM diario"), "2");
    // Closing asks at once and waits for a reply, so the answer is scripted before close(). The
    // button is chosen by its position, so a change in the order of the buttons changes what this
    // test does.
    test::answers().answerButton(1).title(QStringLiteral("¿Que desea hacer")).text(QStringLiteral("Hay cambios sin guardar"));
    EXPECT_TRUE(w->close());
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM transacciones"), "0");
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM diario"), "0");
    EXPECT_EQ(raw.scalar(contador), antes);
}

// Amounts typed key by key into the voucher grid's cell editor: each stored as the number typed,
// or refused naming the column with nothing stored (the line then takes a corrected amount; a
// negative one is stored with the voucher's warning). Every second line is left by the Up key
// with the editor still open, as a user moves on.
TEST_F(VentanaComprobanteTest, AmountsTypedInTheGridAreStoredAsTypedOrRefused) {
    auto w = Abrir("C0602");
    auto* v = qobject_cast<forms::frmMaestroDetalles*>(w.get());
    ASSERT_TRUE(v);
    ASSERT_FALSE(v->Cancelado());
    ASSERT_NO_FATAL_FAILURE(Nuevo(*v, {}, QStringLiteral("Aportes")));
    const QString id = v->Botones->IdRS.toText();
    auto& raw = db().raw();
    auto& g = *v->Rejilla();
    grid::Rejilla* r = g.Grid();
    // Reads the debit of the voucher's newest line. Adding 0e0 turns the decimal into a floating
    // number, so 250.0000 comes back as 250 and can be compared with the plain text in the list.
    const auto ultimo = [&] {
        return raw.scalar("SELECT Debito + 0e0 FROM diario WHERE CodTransaccion = " + ado::sqlLiteral(id) +
                          " ORDER BY Orden DESC LIMIT 1");
    };
    // Counts the lines stored so far. It gives the expected row count after a refusal, and its
    // parity decides how the next line is left.
    int lineas = 0;
    for (const auto& k : test::kNumerosTecleados) {
        SCOPED_TRACE(k.texto);
        const int fila = r->Rows() - 1;
        ASSERT_TRUE(test::TeclearLinea(*r, fila, {{1, "110505"}, {2, "Aporte"}}));
        // The model counts from zero and leaves out the headings, so index (fila - 1, 4) is the
        // grid's row fila, column 5, the debit.
        test::clickCell(*r, r->model()->index(fila - 1, 4));
        // Only a valid amount can be left with the Up key, as a refused one would not let go of
        // the row. The first line is left with Enter, since lineas is 0, so there is a stored line
        // above whenever Up is used.
        const bool arriba = k.valor && lineas % 2 == 1;
        test::typeInCell(*r, QString::fromUtf8(k.texto), arriba ? test::CellEnd::Open : test::CellEnd::Enter);
        if (k.texto[0] == '-') test::answers().answerMessage(vbOK).text("Debito y Credito, No deben tener Valor 0");
        if (arriba) {
            // The key is sent to the open editor, not to the grid, so the editor itself must
            // commit the text and pass the movement on. Landing on the row above shows that the
            // row was left.
            QTest::keyClick(r->indexWidget(r->currentIndex()), Qt::Key_Up);
            EXPECT_EQ(r->Row(), fila - 1);
        } else {
            if (!k.valor)
                test::answers().answerMessage(vbOK).text(
                    QStringLiteral("El valor << %1 >> del campo Debito no es un numero valido").arg(QString::fromUtf8(k.texto)));
            // DejarFila has to succeed exactly when the list gives a stored value for the text; a
            // null value marks an amount to be refused.
            EXPECT_EQ(test::DejarFila(*r), k.valor != nullptr);
            EXPECT_ALL_ANSWERED();
        }
        // After a refusal the count is unchanged and the cursor stands on the debit cell again, so
        // typing there replaces the bad amount. The corrected line is stored as 1 and the loop
        // goes on from a new blank row.
        if (!k.valor) {
            EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM diario WHERE CodTransaccion = " + ado::sqlLiteral(id)), QString::number(lineas));
            ASSERT_EQ(r->Row(), fila);
            ASSERT_EQ(r->Col(), 5);
            test::typeInCell(*r, QStringLiteral("1"));
            ASSERT_TRUE(test::DejarFila(*r));
        }
        ++lineas;
        EXPECT_EQ(ultimo(), k.valor ? QString::fromUtf8(k.valor) : QStringLiteral("1"));
    }
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM diario WHERE CodTransaccion = " + ado::sqlLiteral(id)), QString::number(lineas));
}

// A receipt typed with "Cruzar con" left empty: the customer's open invoices of the account are
// listed (one already paid is not) and the one picked is settled to zero.
TEST_F(VentanaComprobanteTest, AReceiptPicksTheInvoiceItSettlesFromTheOpenItems) {
    auto& raw = db().raw();
    // F1 is an invoice of 5,000 that receipt R1 has already paid, and F2 one of 17,850 still open.
    // Both belong to the same third party and account, so only the remaining balance tells them
    // apart.
    raw.exec("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, Mes, Sucursal, Ok) VALUES "
             "('F1', 'FV', 'FV-0000001', '2026-03-02', '2603', 1, -1), ('F2', 'FV', 'FV-0000002', '2026-03-03', '2603', 1, -1), "
             "('R1', 'RC', '1', '2026-03-04', '2603', 1, -1)");
    raw.exec("INSERT INTO diario (Asiento, CodTransaccion, Cuenta, Debito, Credito, Tercero, CruzarCon, EsPrincipal, Plazo) VALUES "
             "('F1-1', 'F1', '13050505', 5000, 0, '900000002', '', -1, 30), ('F2-2', 'F2', '13050505', 17850, 0, '900000002', '', -1, 30), "
             "('R1-3', 'R1', '13050505', 0, 5000, '900000002', 'F1-1', 0, 0), ('R1-4', 'R1', '110505', 5000, 0, '900000002', NULL, 0, 0)");
    auto w = Abrir("C0602");
    auto* v = qobject_cast<forms::frmMaestroDetalles*>(w.get());
    ASSERT_TRUE(v);
    ASSERT_NO_FATAL_FAILURE(Nuevo(*v, QStringLiteral("RC"), QStringLiteral("Recibo FV-0000002")));
    const QString id = v->Botones->IdRS.toText();
    // One pick is scripted for two lines: the cash line must not open the list, and the 13050505
    // line must. It is set before typing because the list appears while that line is being entered
    // or saved.
    test::answers().answerPick(0);
    auto& g = *v->Rejilla();
    for (const auto& [cuenta, debito, credito] : {std::tuple{"110505", "17850", "0"}, std::tuple{"13050505", "0", "17850"}}) {
        const int r = g.Grid()->Rows() - 1;
        ASSERT_TRUE(test::TeclearLinea(*g.Grid(), r, {{1, cuenta}, {2, "Recibo"}, {3, "900000002"}, {5, debito}, {6, credito}}));
        ASSERT_TRUE(test::DejarFila(*g.Grid())) << cuenta;
    }
    EXPECT_ALL_ANSWERED();
    const auto preguntas = test::answers().asked();
    ASSERT_FALSE(preguntas.isEmpty());
    // A single row proves that F1-1 was left out, as its 5,000 less 5,000 leaves nothing to
    // settle. The first cell of the row is the item's key, the value that CruzarCon must receive.
    ASSERT_EQ(preguntas.last().rows.size(), 1);
    EXPECT_EQ(preguntas.last().rows[0].value(0), "F2-2");
    EXPECT_EQ(raw.scalar("SELECT CruzarCon FROM diario WHERE CodTransaccion = " + ado::sqlLiteral(id) + " AND Cuenta = '13050505'"),
              "F2-2");
    // The invoice's 17,850 less the receipt's 17,850 leaves zero.
    EXPECT_EQ(raw.scalar("SELECT SUM(Valor + Debito - Credito) FROM cartera_doc WHERE IdCartera = 'F2-2'"), "0.0000");
}

// "Cruzar con" takes the document number the user types for an open item of that third party and
// account, whether the cell is left within the row or the row is saved at once: the line is
// written with the item's key and settles it.
TEST_F(VentanaComprobanteTest, CrossWithTakesATypedDocumentNumber) {
    auto& raw = db().raw();
    // Both invoices stay open here, so the typed number, and not the lack of another candidate,
    // must decide which one is settled.
    raw.exec("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, Mes, Sucursal, Ok) VALUES "
             "('F1', 'FV', 'FV-0000001', '2026-03-02', '2603', 1, -1), ('F2', 'FV', 'FV-0000002', '2026-03-03', '2603', 1, -1)");
    raw.exec("INSERT INTO diario (Asiento, CodTransaccion, Cuenta, Debito, Credito, Tercero, CruzarCon, EsPrincipal, Plazo) VALUES "
             "('F1-1', 'F1', '13050505', 5000, 0, '900000002', '', -1, 30), ('F2-2', 'F2', '13050505', 17850, 0, '900000002', '', -1, 30)");
    auto w = Abrir("C0602");
    auto* v = qobject_cast<forms::frmMaestroDetalles*>(w.get());
    ASSERT_TRUE(v);
    ASSERT_NO_FATAL_FAILURE(Nuevo(*v, QStringLiteral("RC"), QStringLiteral("Recibo FV-0000002")));
    const QString id = v->Botones->IdRS.toText();
    auto& g = *v->Rejilla();
    // Two partial payments and the cash they bring: 5,000 + 12,850 = 17,850. The flag tells which
    // lines name an item; the cash line leaves the cell empty.
    for (const auto& [cuenta, debito, credito, cruzar] :
         {std::tuple{"13050505", "0", "5000", true}, std::tuple{"13050505", "0", "12850", true}, std::tuple{"110505", "17850", "0", false}}) {
        const int r = g.Grid()->Rows() - 1;
        ASSERT_TRUE(test::TeclearLinea(*g.Grid(), r, {{1, cuenta}, {2, "Recibo"}, {3, "900000002"}, {5, debito}, {6, credito}}));
        if (cruzar) {
            // The number is typed in lower case although the voucher holds it in upper case, so
            // the match must not depend on the case.
            ASSERT_TRUE(test::TeclearLinea(*g.Grid(), r, {{8, "fv-0000002"}}));
            // The first line, in row 1, is saved straight from the cell, so the number has to be
            // resolved while saving. The second goes through a click on the next column of the
            // same row first, and the key must show before the row is saved.
            if (r > 1) {
                test::clickCell(*g.Grid(), g.Grid()->model()->index(r - 1, 8));  // the cell left within its row
                EXPECT_EQ(g.Grid()->TextMatrix(r, 8), "F2-2");
            }
        }
        ASSERT_TRUE(test::DejarFila(*g.Grid())) << cuenta << credito;
    }
    EXPECT_ALL_ANSWERED();
    // No answers were scripted, so the document number was resolved without opening the pick list.
    // IFNULL keeps the cash line in the joined text, since CONCAT with a null would drop it.
    EXPECT_EQ(raw.scalar("SELECT GROUP_CONCAT(CONCAT(Cuenta, ':', IFNULL(CruzarCon, '')) ORDER BY Orden) FROM diario WHERE CodTransaccion = " +
                         ado::sqlLiteral(id)),
              "13050505:F2-2,13050505:F2-2,110505:");
    EXPECT_EQ(raw.scalar("SELECT SUM(Valor + Debito - Credito) FROM cartera_doc WHERE IdCartera = 'F2-2'"), "0.0000");
}

// The starter template on a small month counted by periods: ten units opened at 2,000, ten bought
// at 2,600 (with deductible VAT), ten sold at 3,500, one returned, a salary paid; eleven units
// left at a weighted 2,300 (VAT 437 not counted: the company is COMUN). Both buttons pressed.
TEST_F(VentanaComprobanteTest, TheStarterStatementIsCalculatedAndItsResultsClosedFromTheButtons) {
    auto& raw = db().raw();
    raw.exec("DELETE FROM estresper");
    raw.exec("DELETE FROM existencias");
    // The opening month gives 10 units, and March has 11 in (10 bought and 1 returned) and 10 out:
    // 10 + 11 - 10 = 11.
    raw.exec("INSERT INTO existencias (Puesto, Mes, CodProducto, EntPAP, SalPAP) VALUES (1, '2600', 'GEN001', 10, 0), "
             "(1, '2603', 'GEN001', 11, 10)");
    // The average is (10 x 2,000 + 10 x 2,600) / 20 = 2,300. CostoVAL adds the 437 of VAT, so
    // valuing with it by mistake would give 11 x 2,737 = 30,107 instead of 25,300.
    raw.exec("UPDATE costos SET CostoBase = 2300, Impuesto = 437, Gasto = 0, DescFN = 0, CostoVAL = 2737 WHERE CodProducto = 'GEN001'");
    raw.exec("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, Mes, Sucursal, Ok) VALUES "
             "('A', 'IN', '1', '2026-01-01', '2600', 1, -1), ('B', 'FC', '1', '2026-03-02', '2603', 1, -1), "
             "('C', 'FV', '1', '2026-03-03', '2603', 1, -1), ('D', 'DC', '1', '2026-03-04', '2603', 1, -1), "
             "('E', 'CE', '1', '2026-03-05', '2603', 1, -1)");
    // Each voucher balances by itself, for example the sale: 41,650 = 35,000 + 6,650. The purchase
    // is posted to 620505 and not to stock, which is why 143505 still shows the opening 20,000
    // until the closing.
    raw.exec("INSERT INTO diario (Asiento, CodTransaccion, Cuenta, Debito, Credito) VALUES "
             "('A-1', 'A', '143505', 20000, 0), ('A-2', 'A', '310505', 0, 20000), "
             "('B-1', 'B', '620505', 26000, 0), ('B-2', 'B', '240810', 4940, 0), ('B-3', 'B', '220505', 0, 30940), "
             "('C-1', 'C', '110505', 41650, 0), ('C-2', 'C', '413595', 0, 35000), ('C-3', 'C', '240805', 0, 6650), "
             "('D-1', 'D', '417535', 3500, 0), ('D-2', 'D', '240805', 665, 0), ('D-3', 'D', '110505', 0, 4165), "
             "('E-1', 'E', '510506', 5000, 0), ('E-2', 'E', '110505', 0, 5000)");

    auto w = Abrir("C0630");
    auto* v = qobject_cast<forms::frmMaestroDetalles*>(w.get());
    ASSERT_TRUE(v);
    ASSERT_FALSE(v->Cancelado());
    w->show();
    test::answers().answerMessage(vbOK).title("Calcular P y G").text("Proceso Terminado");
    v->BotonOpcion("CalcPyG")->click();
    EXPECT_ALL_ANSWERED();
    // The expected rows follow from one another: sales 35,000 - 3,500 = 31,500 (item 1), less the
    // cost of 20,700 (item 25) gives 10,800 (item 3), and less the 5,000 of expenses gives 5,800
    // (item 5). Items are compared in text order, so 11 comes before 3.
    const QString periodo = raw.scalar("SELECT MIN(IdPeriodo) FROM periodos");
    // The accountant's statement: cost of sales = 20,000 + 26,000 - 11 x 2,300.
    EXPECT_EQ(raw.rows("SELECT Item, (Valor1 + Valor2 + Valor3 + Valor4) + 0e0 FROM estresper WHERE IdPer = '" + periodo +
                       "' ORDER BY Item"),
              (QList<QStringList>{{"1", "31500"}, {"11", "-3500"}, {"21", "20000"}, {"22", "26000"}, {"23", "0"},
                                  {"24", "25300"}, {"25", "20700"}, {"3", "10800"}, {"41", "5000"}, {"42", "0"},
                                  {"43", "5000"},  {"5", "5800"},   {"61", "0"},    {"62", "0"},    {"7", "5800"},
                                  {"8", "0"},      {"9", "5800"}}));

    test::answers().answerMessage(vbOK).text("Proceso terminado, Busque la transaccion < CR > en Transacciones");
    // The closing needs the calculation above to have run, as it works from the profit and the
    // valued stock of the statement.
    v->BotonOpcion("cmdCierreRes")->click();
    EXPECT_ALL_ANSWERED();
    // Results to zero, purchases closed, 1435 brought to the valued stock, the profit to 3605;
    // a valid voucher the year close carries.
    EXPECT_EQ(raw.scalar("SELECT CONCAT(COUNT(*), ' ', MIN(Ok)) FROM transacciones WHERE TipoComprobante = 'CR'"), "1 -1");
    // The voucher balances: debits 5,300 + 35,000 and credits 5,800 + 3,500 + 5,000 + 26,000 are
    // both 40,300. Cash, VAT and supplier accounts do not appear, since only results, purchases,
    // stock and profit are closed.
    EXPECT_EQ(raw.rows("SELECT d.Cuenta, d.Debito + 0e0, d.Credito + 0e0 FROM diario d JOIN transacciones t ON t.IdTransaccion = "
                       "d.CodTransaccion WHERE t.TipoComprobante = 'CR' ORDER BY d.Cuenta"),
              (QList<QStringList>{{"143505", "5300", "0"},
                                  {"360505", "0", "5800"},
                                  {"413595", "35000", "0"},
                                  {"417535", "0", "3500"},
                                  {"510506", "0", "5000"},
                                  {"620505", "0", "26000"}}));
    // The opening 20,000 plus the adjustment of 5,300 equals the 11 units at 2,300.
    EXPECT_EQ(raw.scalar("SELECT SUM(Debito - Credito) + 0e0 FROM diario WHERE Cuenta = '143505'"), "25300");
}

// The statement's levels carry no format in its definition: the grid shows them as amounts.
TEST_F(VentanaComprobanteTest, TheStatementsAmountsShowWithSeparatorsAndDecimals) {
    auto& raw = db().raw();
    raw.exec("DELETE FROM estresper");
    const QString periodo = raw.scalar("SELECT MIN(IdPeriodo) FROM periodos");
    // The four values cover a missing second decimal, a negative with two thousands separators, a
    // zero, and an amount with four significant decimals.
    raw.exec("INSERT INTO estresper (Item, IdPer, Valor1, Valor2, Valor3, Valor4) VALUES ('1', " + ado::sqlLiteral(periodo) +
             ", 77234.5, -1234567, 0, 1234.5678)");
    auto w = Abrir("C0630");
    auto* v = qobject_cast<forms::frmMaestroDetalles*>(w.get());
    ASSERT_TRUE(v);
    ASSERT_FALSE(v->Cancelado());
    w->show();
    QCoreApplication::processEvents();
    const QAbstractItemModel* m = v->Rejilla()->Grid()->model();
    ASSERT_GE(m->rowCount(), 1);
    QStringList niveles;
    // The level columns are found by their heading, so the test does not depend on how many
    // columns come before them.
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString().startsWith(QStringLiteral("Nivel")))
            niveles << m->index(0, c).data().toString();
    // At least two decimals are shown and up to four are kept: 77234.5 becomes 77.234,50 while
    // 1234.5678 is not rounded.
    EXPECT_EQ(niveles, QStringList({"77.234,50", "-1.234.567,00", "0,00", "1.234,5678"}));
    EXPECT_EQ(m->index(0, 0).data().toString(), QStringLiteral("1"));   // the item's code stays as it is
}

// Seven units left at an average of 1,234.5678 without VAT are worth 8,641.97 in the books:
// the statement keeps the valued stock in cents and the results closing posts the stock's
// change (12,345.68 - 8,641.97 = 3,703.71) and the profit (5,000 - 3,703.71 = 1,296.29) in cents.
TEST_F(VentanaComprobanteTest, AFourDecimalAverageIsValuedAndClosedInCents) {
    auto& raw = db().raw();
    raw.exec("DELETE FROM estresper");
    raw.exec("DELETE FROM existencias");
    // Ten units opened and three sold leave 7, and 7 x 1,234.5678 = 8,641.9746, which must be kept
    // as 8,641.97.
    raw.exec("INSERT INTO existencias (Puesto, Mes, CodProducto, EntPAP, SalPAP) VALUES (1, '2600', 'GEN001', 10, 0), "
             "(1, '2603', 'GEN001', 0, 3)");
    raw.exec("UPDATE costos SET CostoBase = 1234.5678, Impuesto = 234.5679, Gasto = 0, DescFN = 0, CostoVAL = 1469.1357 "
             "WHERE CodProducto = 'GEN001'");
    raw.exec("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, Mes, Sucursal, Ok) VALUES "
             "('A', 'IN', '1', '2026-01-01', '2600', 1, -1), ('C', 'FV', '1', '2026-03-03', '2603', 1, -1)");
    raw.exec("INSERT INTO diario (Asiento, CodTransaccion, Cuenta, Debito, Credito) VALUES "
             "('A-1', 'A', '143505', 12345.68, 0), ('A-2', 'A', '310505', 0, 12345.68), "
             "('C-1', 'C', '110505', 5000, 0), ('C-2', 'C', '413595', 0, 5000)");
    auto w = Abrir("C0630");
    auto* v = qobject_cast<forms::frmMaestroDetalles*>(w.get());
    ASSERT_TRUE(v);
    ASSERT_FALSE(v->Cancelado());
    w->show();
    test::answers().answerMessage(vbOK).title("Calcular P y G").text("Proceso Terminado");
    v->BotonOpcion("CalcPyG")->click();
    EXPECT_ALL_ANSWERED();
    const QString periodo = raw.scalar("SELECT MIN(IdPeriodo) FROM periodos");
    // The cast keeps four decimals, so an unrounded 8641.9746 would show up here instead of being
    // hidden by the format.
    EXPECT_EQ(raw.scalar("SELECT CAST(Valor1 + Valor2 + Valor3 + Valor4 AS DECIMAL(14,4)) FROM estresper WHERE IdPer = '" + periodo +
                         "' AND Item = '24'"),
              "8641.9700");
    test::answers().answerMessage(vbOK).text("Proceso terminado, Busque la transaccion < CR > en Transacciones");
    v->BotonOpcion("cmdCierreRes")->click();
    EXPECT_ALL_ANSWERED();
    // In cents the voucher still balances: 3,703.71 + 1,296.29 = 5,000. Amounts left with four
    // decimals would fail the comparison even if their totals agreed.
    EXPECT_EQ(raw.rows("SELECT d.Cuenta, CAST(d.Debito AS DECIMAL(14,4)), CAST(d.Credito AS DECIMAL(14,4)) FROM diario d "
                       "JOIN transacciones t ON t.IdTransaccion = "
                       "d.CodTransaccion WHERE t.TipoComprobante = 'CR' ORDER BY d.Cuenta"),
              (QList<QStringList>{{"143505", "0.0000", "3703.7100"}, {"360505", "0.0000", "1296.2900"}, {"413595", "5000.0000", "0.0000"}}));
}

// Each voucher typed in "Comprobantes" takes the next number of its own type's counter, whatever
// type the window opens with.
TEST_F(VentanaComprobanteTest, EachTypeOfVoucherIsNumberedFromItsOwnCounter) {
    auto& raw = db().raw();
    // The counters are forced to known values whether or not the rows already exist; for an
    // existing row only ValorActual changes. The three are far enough apart that a number from the
    // wrong counter would be noticed.
    raw.exec("INSERT INTO comprobantes_consec (Comprobante, Sucursal, ValorInicial, ValorActual) VALUES "
             "('RC', 1, 0, 40), ('CE', 1, 0, 7), ('GC', 1, 0, 3) ON DUPLICATE KEY UPDATE ValorActual = VALUES(ValorActual)");
    // RC comes twice with another type in between, so its second number, 42, shows that it goes on
    // from its own 41 and not from the last number given.
    const struct {
        const char* tipo;
        const char* numero;
    } casos[] = {{"RC", "0000041"}, {"CE", "0000008"}, {"RC", "0000042"}, {"GC", "0000004"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tipo);
        auto w = Abrir("C0602");
        auto* v = qobject_cast<forms::frmMaestroDetalles*>(w.get());
        ASSERT_TRUE(v);
        ASSERT_NO_FATAL_FAILURE(Nuevo(*v, QString::fromLatin1(c.tipo), QStringLiteral("Numeracion")));
        const QString id = v->Botones->IdRS.toText();
        ASSERT_FALSE(id.isEmpty());
        // The number is the counter's new value padded with zeros to seven digits: 40 + 1 is
        // stored as 0000041.
        EXPECT_EQ(raw.scalar("SELECT CONCAT(TipoComprobante, ' ', NumeroComp) FROM transacciones WHERE IdTransaccion = " +
                             ado::sqlLiteral(id)),
                  QString::fromLatin1(c.tipo) + u' ' + QString::fromLatin1(c.numero));
    }
    // Each counter ends at the last number it gave, so RC advanced by two and the others by one.
    EXPECT_EQ(raw.rows("SELECT Comprobante, ValorActual FROM comprobantes_consec WHERE Sucursal = 1 AND Comprobante IN ('RC', 'CE', 'GC') "
                       "ORDER BY Comprobante"),
              (QList<QStringList>{{"CE", "8"}, {"GC", "4"}, {"RC", "42"}}));
}
