// The save of the generic windows on a company database: voucher numbers inside the
// transaction, the registry row of a new header, failures that leave nothing behind, and
// workstations saving documents of one type at the same time.
#include <gtest/gtest.h>

#include <QSet>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "CompanyDbSuite.h"
#include "EncabezadoAjuste.h"
#include "OpenTsrADO.h"
#include "RawOdbc.h"
#include "ScriptedAnswers.h"
#include "SesionPrg.h"
#include "TransaccionGuardar.h"
#include "TsrADO.h"
#include "TsrFuente.h"

using namespace telvar;
using namespace telvar::forms;
using telvar::dbaccess::TsrADO;
using telvar::dbaccess::TsrFuente;

namespace {

// One statement of a save as the tests write it. The parameters are a comma-separated list of
// pieces such as "NUMCOM|1, NUMERO|2", each naming a placeholder that the text carries in braces;
// an empty string means the statement has none.
struct Sentencia {
    QString texto;
    QString parametros;
};

// Turns the literal rows into the script object that Guardando runs, keeping their order.
// Parameters are set only when there are some, so a plain statement keeps whatever the item starts
// with.
scripts::cScriptSQL Lista(const QList<Sentencia>& sentencias) {
    scripts::cScriptSQL l;
    for (const auto& s : sentencias) {
        auto item = l.Add(s.texto);
        if (!s.parametros.isEmpty()) item->setParametros(s.parametros);
    }
    return l;
}

// A save whose connection is dropped from another one just before its COMMIT. With
// `confirmarAntes` the work is committed on the server first, so only the answer is lost.
class GuardarCortado : public TransaccionGuardar {
public:
    // Both connections are held by reference and must outlive the save. raw has to be a different
    // connection from ed, because it does the killing while ed stands between its last statement
    // and its COMMIT.
    GuardarCortado(TsrADO& ed, test::RawOdbc& raw, bool confirmarAntes = false)
        : TransaccionGuardar(TipoVentana::MaestroDetalles, ed), ed_(ed), raw_(raw), confirmarAntes_(confirmarAntes) {}

protected:
    void AntesDeConfirmar() override {
        // Sent straight through the connection object as plain text, so the work is already
        // durable when the link is cut. The base class then goes on to its own COMMIT on a dead
        // connection and has to find out what really happened.
        if (confirmarAntes_) ed_.CN()->Execute(QStringLiteral("COMMIT"));
        // The id is read at the moment of the cut, not kept from construction, since a reopened
        // connection has another id.
        raw_.exec(QStringLiteral("KILL CONNECTION ") + ed_.ConectionID());
    }

private:
    TsrADO& ed_;
    test::RawOdbc& raw_;
    bool confirmarAntes_;
};

}  // namespace

class TransaccionGuardarTest : public test::CompanyDbSuite<TransaccionGuardarTest> {
protected:
    // Leaves each test with an empty t_guardar, counters at zero and no document rows, which is
    // why the tests can expect exact values such as "0000001" for a voucher and "0000000001" for a
    // registry id.
    void SetUp() override {
        CompanyDbSuite::SetUp();
        // A skipped or failed base set-up returns normally to this point, so the test must stop by
        // itself before it touches the database.
        if (IsSkipped() || HasFailure()) return;
        auto& raw = db().raw();
        raw.exec("DROP TABLE IF EXISTS t_guardar");
        raw.exec("CREATE TABLE t_guardar (Id INT PRIMARY KEY, Numero VARCHAR(40)) ENGINE=InnoDB");
        raw.exec("UPDATE comprobantes_consec SET ValorActual = 0");
        raw.exec("UPDATE consecutivos SET Consecutivo = 0");
        raw.exec("DELETE FROM documentosentrada");
        raw.exec("DELETE FROM documentossalida");
        raw.exec("DELETE FROM documentos");
        // The session is shared by the whole process. Branch 1 has to agree with the Sucursal = 1
        // that Contador reads, and an empty prefix keeps the numbers as bare digits.
        Sesion().caja = 1;
        Sesion().sucursal = 1;
        Sesion().prefijo.clear();
        ed = test::openTsrADO(db().name());
        ASSERT_TRUE(ed);
        fc.ED = ed.get();
        fc.setID("FC");
    }
    // Reads the counter over the raw connection, not the one that saves, so it shows committed
    // work: a step taken by a save that was rolled back does not appear.
    QString Contador(const QString& tipo = "FC") {
        return db().raw().scalar("SELECT ValorActual FROM comprobantes_consec WHERE Comprobante = '" + tipo +
                                 "' AND Sucursal = 1");
    }
    // Joins the numbers in Id order with one space. An empty number still takes its place, so a
    // result that begins with a space means that row 1 holds an empty string.
    QString Numeros() {
        QStringList r;
        for (const auto& fila : db().raw().rows("SELECT Numero FROM t_guardar ORDER BY Id")) r << fila.first();
        return r.join(u' ');
    }
    // Declared before fc, which keeps a plain pointer to it in ED: members are destroyed in
    // reverse order, so fc goes first.
    std::unique_ptr<TsrADO> ed;
    TsrFuente fc;
};

TEST_F(TransaccionGuardarTest, NumbersTakenInsideTheSaveFillTheirPlaceholders) {
    TransaccionGuardar t(TipoVentana::MaestroDetalles, *ed);
    t.fuente = &fc;
    TsrFuente* fntd = nullptr;
    // Three statements draw a number: rows 2, 4 and 6 take 0000001, 0000002 and 0000003. NUMERO
    // draws nothing and repeats the last one, so row 3 shows 0000001 again. In row 4 NUMCOM is
    // resolved before NUMERO, which gives 0000002 on both sides of the slash. Row 5 names no
    // well-formed piece and so leaves the counter alone.
    auto lista = Lista({
        {"INSERT INTO t_guardar VALUES (1, {NUMERO})", "NUMERO|2"},           // before any number: empty
        {"INSERT INTO t_guardar VALUES (2, {NUMCOM})", "NUMCOM|3"},
        {"INSERT INTO t_guardar VALUES (3, {NUMERO})", "NUMERO|4"},           // repeats the last one
        {"INSERT INTO t_guardar VALUES (4, CONCAT({NUMCOM}, '/', {NUMERO}))", "NUMCOM|1, NUMERO|2"},
        {"INSERT INTO t_guardar VALUES (5, '{NUMCOM}')", "NUMCOM, |7"},          // pieces passed over
        // Placeholders typed in a text, or in a comment, are never replaced.
        {"INSERT INTO t_guardar VALUES (6, CONCAT({NUMCOM}, ' {NUMCOM} {NUMERO}')) -- {NUMERO}", "NUMCOM|3, NUMERO|4"},
    });
    ASSERT_TRUE(t.Guardando(lista, true, fntd));
    EXPECT_EQ(fntd, &fc);
    EXPECT_EQ(Numeros(), " 0000001 0000001 0000002/0000002 {NUMCOM} 0000003 {NUMCOM} {NUMERO}");
    EXPECT_EQ(t.UltimoNumero(), "0000003");
    EXPECT_EQ(Contador(), "3");
    EXPECT_FALSE(ed->TransaccionIniciada());

    // An edited record runs its statements as built: no number is taken.
    auto edicion = Lista({{"UPDATE t_guardar SET Numero = '{NUMCOM}' WHERE Id = 1", "NUMCOM|3"}});
    // The second argument tells a new record from an edited one. The placeholder is inside quotes
    // so that the statement is still valid SQL when nothing replaces it, and the counter staying
    // at 3 shows that no number was drawn.
    ASSERT_TRUE(t.Guardando(edicion, false, fntd));
    EXPECT_EQ(db().raw().scalar("SELECT Numero FROM t_guardar WHERE Id = 1"), "{NUMCOM}");
    EXPECT_EQ(Contador(), "3");

    // The master and quick windows never number, and an empty list opens no transaction.
    TransaccionGuardar maestro(TipoVentana::Maestro, *ed);
    maestro.fuente = &fc;
    auto sinNumero = Lista({{"INSERT INTO t_guardar VALUES (7, '{NUMCOM}')", "NUMCOM|3"}});
    ASSERT_TRUE(maestro.Guardando(sinNumero, true, fntd));
    EXPECT_EQ(db().raw().scalar("SELECT Numero FROM t_guardar WHERE Id = 7"), "{NUMCOM}");
    scripts::cScriptSQL vacia;
    // An empty list counts as a successful save in each kind of window. The loop also covers a
    // window without a fuente, which does not matter here because there is nothing to number.
    for (auto v : {TipoVentana::Maestro, TipoVentana::NuevoRegistro, TipoVentana::MaestroDetalles}) {
        TransaccionGuardar w(v, *ed);
        EXPECT_TRUE(w.Guardando(vacia, true, fntd));
        EXPECT_FALSE(ed->TransaccionIniciada());
    }
    EXPECT_EQ(Contador(), "3");
}

// Follows one failed save and its retry. The registry id is drawn by AntesDeInsertar, ahead of the
// save, and is not given back; the voucher number is drawn inside the transaction and is. After
// the retry the id is therefore 0000000002 while the voucher is still 0000001.
TEST_F(TransaccionGuardarTest, AFailingStatementUndoesTheWholeSaveBeforeTheBox) {
    TransaccionGuardar t(TipoVentana::MaestroDetalles, *ed);
    t.fuente = &fc;
    QString id;
    ASSERT_TRUE(t.AntesDeInsertar("transacciones", id));
    EXPECT_EQ(id, "0000000001");
    const QString docs = db().raw().scalar("SELECT COUNT(*) FROM documentos");

    TsrFuente* fntd = nullptr;
    // The first statement succeeds and draws 0000001, the second repeats primary key 1 and is
    // refused, and the third must not run. Both the row and the counter step of the first one have
    // to be undone.
    auto lista = Lista({
        {"INSERT INTO t_guardar VALUES (1, {NUMCOM})", "NUMCOM|3"},
        {"INSERT INTO t_guardar VALUES (1, 'repetido')", ""},
        {"INSERT INTO t_guardar VALUES (3, 'nunca')", ""},
    });
    test::answers()
        .answerButton(0)
        .title("Error Guardando Regsitro")
        .textContains("El registro no se guardo. Para ver la Sentencia SQL haga Click en el Logo");
    EXPECT_FALSE(t.Guardando(lista, true, fntd));
    const auto preguntas = test::answers().asked();
    // Exactly one box is expected, and it must carry the statement that failed, not the first or
    // the last of the list.
    ASSERT_EQ(preguntas.size(), 1);
    EXPECT_EQ(preguntas.first().sql, "INSERT INTO t_guardar VALUES (1, 'repetido')");
    EXPECT_TRUE(preguntas.first().text.startsWith("Ocurrio el error No. "));
    EXPECT_FALSE(ed->TransaccionIniciada());
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM t_guardar"), "0");
    EXPECT_EQ(Contador(), "0");
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM documentos"), docs);

    // Saving again draws another id; the first is a gap, never a registry row without its document.
    ASSERT_TRUE(t.AntesDeInsertar("transacciones", id));
    EXPECT_EQ(id, "0000000002");
    auto bien = Lista({{"INSERT INTO t_guardar VALUES (1, {NUMCOM})", "NUMCOM|3"}});
    ASSERT_TRUE(t.Guardando(bien, true, fntd));
    EXPECT_EQ(db().raw().scalar("SELECT CONCAT(Tabla, '|', Orden) FROM documentos WHERE IdDocumento = '0000000002'"),
              "transacciones|2");
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM documentos WHERE IdDocumento = '0000000001'"), "0");
    EXPECT_EQ(Numeros(), "0000001");

    // Containers draw nothing; a prefix goes before the ten digits.
    ASSERT_TRUE(t.AntesDeInsertar("Contenedores", id));
    // An empty id together with a true result is a valid answer, so a caller cannot take the empty
    // id for a failure. No step is used up either: the next id drawn is 3, straight after 2.
    EXPECT_TRUE(id.isEmpty());
    t.prefijo = "B";
    ASSERT_TRUE(t.AntesDeInsertar("transacciones", id));
    EXPECT_EQ(id, "B-0000000003");
}

TEST_F(TransaccionGuardarTest, NumberingThatCannotNumberRollsBackAndSaysWhy) {
    TsrFuente* fntd = nullptr;
    // "NUMCOM" in a window without a document type.
    {
        // No fuente is assigned, so the window has nothing to take a number from. The plain insert
        // listed ahead of the numbered one must not survive, which the count at the end of the
        // test checks.
        TransaccionGuardar t(TipoVentana::MaestroDetalles, *ed);
        auto lista = Lista({{"INSERT INTO t_guardar VALUES (1, 'x')", ""},
                            {"INSERT INTO t_guardar VALUES (2, {NUMCOM})", "NUMCOM|3"}});
        test::answers()
            .answerMessage(vbOK)
            .title("Configuración de Comprobantes")
            .text("No se ha definido un Comprobante Válido para este documento");
        EXPECT_FALSE(t.Guardando(lista, true, fntd));
        EXPECT_FALSE(ed->TransaccionIniciada());
    }
    // A type whose numbering cannot be prepared: nothing is begun.
    {
        TsrFuente qq;
        qq.ED = ed.get();
        qq.setID("QQ");
        TransaccionGuardar t(TipoVentana::MaestroDetalles, *ed);
        t.fuente = &qq;
        auto lista = Lista({{"INSERT INTO t_guardar VALUES (1, {NUMCOM})", "NUMCOM|3"}});
        test::answers().answerMessage(vbOK).title("Configuración de Comprobantes");
        EXPECT_FALSE(t.Guardando(lista, true, fntd));
        EXPECT_FALSE(ed->TransaccionIniciada());
    }
    // The counter refuses the step inside the save: "Error" is never a number.
    {
        // The trigger makes the server refuse any UPDATE of the counter table, so the numbering
        // fails at the moment the number is drawn, after the type itself was prepared without
        // trouble.
        db().raw().exec("CREATE TRIGGER t_sin_numero BEFORE UPDATE ON comprobantes_consec FOR EACH ROW "
                        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'sin numero'");
        TransaccionGuardar t(TipoVentana::MaestroDetalles, *ed);
        t.fuente = &fc;
        auto lista = Lista({{"INSERT INTO t_guardar VALUES (1, 'x')", ""},
                            {"INSERT INTO t_guardar VALUES (2, {NUMCOM})", "NUMCOM|3"}});
        test::answers().answerMessage(vbOK).title("Configuración de Comprobantes").textContains("Consecutivo");
        EXPECT_FALSE(t.Guardando(lista, true, fntd));
        // Dropped before the checks. Left in place, it would also refuse the UPDATE with which
        // SetUp resets the counters.
        db().raw().exec("DROP TRIGGER t_sin_numero");
        EXPECT_FALSE(ed->TransaccionIniciada());
        EXPECT_TRUE(t.UltimoNumero().isEmpty());
    }
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM t_guardar"), "0");
}

TEST_F(TransaccionGuardarTest, AConnectionDroppedBeforeTheCommitLeavesNothingAndSaysSo) {
    auto& raw = db().raw();
    GuardarCortado t(*ed, raw);
    t.fuente = &fc;
    QString id;
    ASSERT_TRUE(t.AntesDeInsertar("transacciones", id));
    // Read after AntesDeInsertar, so the step that drew the id is already counted in it. The
    // comparison further down therefore tells whether the lost save itself moved this counter.
    const QString orden = raw.scalar("SELECT Consecutivo FROM consecutivos WHERE Tabla = 'documentos'");
    TsrFuente* fntd = nullptr;
    auto lista = Lista({{"INSERT INTO t_guardar VALUES (1, {NUMCOM})", "NUMCOM|3"},
                        {"UPDATE documentos SET Numero = {NUMERO} WHERE IdDocumento = '" + id + "'", "NUMERO|2"}});
    // A link lost at the COMMIT is told in a message with one OK, unlike a refused statement,
    // whose box has buttons and shows the SQL.
    test::answers().answerMessage(vbOK).title("Error Guardando Regsitro").textContains("El registro no se guardó.");
    EXPECT_FALSE(t.Guardando(lista, true, fntd));
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM t_guardar"), "0");
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM documentos WHERE IdDocumento = '" + id + "'"), "0");
    EXPECT_EQ(Contador(), "0");
    EXPECT_EQ(raw.scalar("SELECT Consecutivo FROM consecutivos WHERE Tabla = 'documentos'"), orden);

    // The reopened connection saves again.
    ASSERT_TRUE(t.AntesDeInsertar("transacciones", id));
    // A plain TransaccionGuardar is needed here, since t would cut the connection again before its
    // COMMIT. The voucher is 0000001 once more because the lost save gave its number back.
    TransaccionGuardar otra(TipoVentana::MaestroDetalles, *ed);
    otra.fuente = &fc;
    auto segunda = Lista({{"INSERT INTO t_guardar VALUES (1, {NUMCOM})", "NUMCOM|3"}});
    ASSERT_TRUE(otra.Guardando(segunda, true, fntd));
    EXPECT_EQ(Numeros(), "0000001");

    // A COMMIT that reached the server before the link dropped is a save: the registry row says so.
    GuardarCortado hecha(*ed, raw, true);
    // AntesDeInsertar matters in this case: the registry row with the id it draws is the evidence,
    // looked up after the link is lost, that the COMMIT took effect.
    hecha.fuente = &fc;
    ASSERT_TRUE(hecha.AntesDeInsertar("transacciones", id));
    auto tercera = Lista({{"INSERT INTO t_guardar VALUES (2, {NUMCOM})", "NUMCOM|3"}});
    test::answers().answerMessage(vbOK).title("Error Guardando Regsitro").textContains("El registro quedó guardado.");
    // The result is true although a box appears under the error title. A false here would invite
    // the user to save the same document twice.
    EXPECT_TRUE(hecha.Guardando(tercera, true, fntd));
    EXPECT_EQ(Numeros(), "0000001 0000002");
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM documentos WHERE IdDocumento = '" + id + "'"), "1");
}

TEST_F(TransaccionGuardarTest, AConnectionKilledMidSaveLeavesNothing) {
    TransaccionGuardar t(TipoVentana::MaestroDetalles, *ed);
    t.fuente = &fc;
    TsrFuente* fntd = nullptr;
    // The connection kills itself halfway through the list, so the loss shows up as a failing
    // statement, and the box is the one with buttons. The server rolls back an open transaction
    // when its connection ends, which removes row 1 and the counter step.
    auto lista = Lista({{"INSERT INTO t_guardar VALUES (1, {NUMCOM})", "NUMCOM|3"},
                        {"KILL CONNECTION " + ed->ConectionID(), ""},
                        {"INSERT INTO t_guardar VALUES (2, 'nunca')", ""}});
    test::answers().answerButton(0).title("Error Guardando Regsitro");
    EXPECT_FALSE(t.Guardando(lista, true, fntd));
    EXPECT_FALSE(ed->TransaccionIniciada());
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM t_guardar"), "0");
    EXPECT_EQ(Contador(), "0");
}

TEST_F(TransaccionGuardarTest, WorkstationsSavingOneTypeAtOnceGetDistinctNumbers) {
    constexpr int kPuestos = 8, kDocumentos = 5;
    // The threads report failures through this counter and make no test assertions themselves; the
    // main thread checks it once they are joined.
    std::atomic<int> fallos{0};
    std::vector<std::thread> hilos;
    const QString base = db().name();
    for (int p = 0; p < kPuestos; ++p) {
        // p is captured by value because the loop changes it while the threads run. The rest is
        // captured by reference, which holds because the join comes before those locals go away.
        hilos.emplace_back([&, p] {
            auto propio = test::openTsrADO(base);
            if (!propio) {
                ++fallos;
                return;
            }
            TsrFuente tipo;
            tipo.ED = propio.get();
            tipo.setID("FC");
            TransaccionGuardar t(TipoVentana::MaestroDetalles, *propio);
            t.fuente = &tipo;
            for (int d = 0; d < kDocumentos; ++d) {
                TsrFuente* fntd = nullptr;
                // Ids cannot collide: workstation 0 uses 0 to 4, workstation 1 uses 100 to 104,
                // and the last one 700 to 704. A failed insert therefore does not come from the
                // test's own keys.
                auto lista = Lista({{"INSERT INTO t_guardar VALUES (" + QString::number(p * 100 + d) + ", {NUMCOM})",
                                     "NUMCOM|3"}});
                if (!t.Guardando(lista, true, fntd)) ++fallos;
            }
        });
    }
    for (auto& h : hilos) h.join();
    EXPECT_EQ(fallos.load(), 0);
    const auto filas = db().raw().rows("SELECT Numero FROM t_guardar");
    QSet<QString> numeros;
    for (const auto& f : filas) numeros.insert(f.first());
    EXPECT_EQ(filas.size(), kPuestos * kDocumentos);
    EXPECT_EQ(numeros.size(), kPuestos * kDocumentos);
    // 40 rows with 40 distinct numbers rule out repeats, and a counter of exactly 40 rules out
    // steps spent without a document.
    EXPECT_EQ(Contador(), QString::number(kPuestos * kDocumentos));
}

TEST_F(TransaccionGuardarTest, AdjustmentHeadersAreCreatedWhole) {
    auto& raw = db().raw();
    raw.exec("INSERT IGNORE INTO comprobantes (IdComprobante, Descripcion, Modulo) VALUES "
             "('SI', 'SOBRANTE DE INVENTARIO', 1), ('FI', 'FALTANTE DE INVENTARIO', 1)");
    raw.exec("INSERT IGNORE INTO comprobantes_consec (Comprobante, Sucursal, ValorInicial, ValorActual) VALUES "
             "('SI', 1, 0, 0), ('FI', 1, 0, 0)");
    // These values come back in the header checked below: Mes and IdPeriodo are both 2603, and
    // Puesto is 1.
    Sesion().mesACT = "2603";
    Sesion().periodo = "2603";
    Sesion().puesto = 1;

    // The type is passed in and out: "si" goes in and comes back as "SI", the form in which it is
    // stored. The id and the number are filled only as results.
    QString id, numero, td = "si";
    ASSERT_TRUE(fCrearEnc(*ed, id, td, numero));
    EXPECT_EQ(td, "SI");
    EXPECT_EQ(numero, "0000001");
    EXPECT_EQ(raw.scalar("SELECT CONCAT(TipoDocumento, '|', NumeroDoc, '|', CodTercero, '|', FormaPago, '|', Mes, "
                         "'|', Puesto, '|', Orden, '|', IdPeriodo) FROM documentosentrada WHERE IdDocEnt = '" + id + "'"),
              "SI|0000001|PV|1|2603|1|1|2603");
    QString id2, numero2, td2 = "FI";
    ASSERT_TRUE(fCrearEnc(*ed, id2, td2, numero2));
    EXPECT_NE(id, id2);
    EXPECT_EQ(raw.scalar("SELECT CodTercero FROM documentossalida WHERE IdDocSal = '" + id2 + "'"), "CV");
    // DISTINCT folds the two registry rows into one value, so both carry PV even though the
    // outgoing header itself has CV.
    EXPECT_EQ(raw.scalar("SELECT GROUP_CONCAT(DISTINCT CodTercero) FROM documentos WHERE IdDocumento IN ('" + id +
                         "', '" + id2 + "')"),
              "PV");

    // A header that cannot be written takes nothing: no registry row, no counter steps.
    const QString docs = raw.scalar("SELECT Consecutivo FROM consecutivos WHERE Tabla = 'documentos'");
    // With inserts into the header table refused, the call must fail as a whole: the id stays
    // empty, and the SI counter stays at 1, the number taken by the header created earlier.
    raw.exec("CREATE TRIGGER t_no_entrada BEFORE INSERT ON documentosentrada FOR EACH ROW "
             "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'no'");
    QString id3, numero3, td3 = "SI";
    EXPECT_FALSE(fCrearEnc(*ed, id3, td3, numero3));
    raw.exec("DROP TRIGGER t_no_entrada");
    EXPECT_TRUE(id3.isEmpty());
    EXPECT_EQ(raw.scalar("SELECT Consecutivo FROM consecutivos WHERE Tabla = 'documentos'"), docs);
    EXPECT_EQ(Contador("SI"), "1");
    EXPECT_FALSE(ed->TransaccionIniciada());

    // A type that cannot be numbered stops before the header.
    raw.exec("CREATE TRIGGER t_sin_numero BEFORE UPDATE ON comprobantes_consec FOR EACH ROW "
             "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'sin numero'");
    test::answers().answerMessage(vbOK).title("Configuración de Comprobantes");
    QString id4, numero4, td4 = "FI";
    EXPECT_FALSE(fCrearEnc(*ed, id4, td4, numero4));
    raw.exec("DROP TRIGGER t_sin_numero");
    // The one row is the FI header created earlier in this test. The refused one added none, and
    // the registry counter has not moved either.
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM documentossalida"), "1");
    EXPECT_EQ(raw.scalar("SELECT Consecutivo FROM consecutivos WHERE Tabla = 'documentos'"), docs);
}
