// The document save on a company database: one number shared by "NUMDOC" and "NUMERO", the
// registry row inside the transaction, a failing statement that leaves nothing, edits that take
// no number, and workstations numbering one type at the same time.
#include <gtest/gtest.h>

#include <QScopeGuard>
#include <QSet>
#include <memory>
#include <thread>

#include "CompanyDbSuite.h"
#include "FormatoNumeracion.h"
#include "GuardarDocumento.h"
#include "OpenTsrADO.h"
#include "RawOdbc.h"
#include "ScriptedAnswers.h"
#include "SesionPrg.h"
#include "StatementObserver.h"
#include "TsrADO.h"
#include "TsrFuente.h"

using namespace telvar;
using namespace telvar::documents;
using telvar::dbaccess::TsrADO;
using telvar::dbaccess::TsrFuente;

namespace {

// Turns pairs of statement and parameters into the list a save takes. An empty second part leaves
// the parameters unset, so a plain statement can sit among those that name a placeholder.
scripts::cScriptSQL Lista(const QList<QPair<QString, QString>>& sentencias) {
    scripts::cScriptSQL l;
    for (const auto& s : sentencias) {
        auto item = l.Add(s.first);
        if (!s.second.isEmpty()) item->setParametros(s.second);
    }
    return l;
}

}  // namespace

// Every test starts with an empty t_doc, an empty registry and all counters at 0, so any row,
// registry entry or number found afterwards was put there by the test itself. Results are read
// through db().raw(), a different connection from the one that saves, so what is seen is what was
// committed.
class GuardarDocumentoTest : public test::CompanyDbSuite<GuardarDocumentoTest> {
protected:
    void SetUp() override {
        CompanyDbSuite::SetUp();
        // A skip or a failure in the base SetUp only returns from that function. Without this
        // check the lines below would go on to use a database that may not be there.
        if (IsSkipped() || HasFailure()) return;
        auto& raw = db().raw();
        raw.exec("DROP TABLE IF EXISTS t_doc");
        // The tests choose Id themselves, so a repeated value gives a failing statement at will.
        // InnoDB is needed because the rollback checks mean nothing on a table without
        // transactions.
        raw.exec("CREATE TABLE t_doc (Id INT PRIMARY KEY, Numero VARCHAR(40)) ENGINE=InnoDB");
        // With the counters at 0 the first number taken is 1, which is what the checks on
        // Contador() rely on.
        raw.exec("UPDATE comprobantes_consec SET ValorActual = 0");
        raw.exec("DELETE FROM documentos");
        Sesion() = SesionPrg{};
        Sesion().caja = 1;
        Sesion().sucursal = 1;
        Sesion().puesto = 1;
        ed = test::openTsrADO(db().name());
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // connection without checking it again.
        ASSERT_TRUE(ed);
        fv.ED = ed.get();
        fv.setID("RM");
    }
    // The last number given for a type in a branch, as another connection sees it. A number taken
    // in a transaction that is still open or was rolled back does not show here.
    QString Contador(const QString& tipo = "RM", int suc = 1) {
        return db().raw().scalar("SELECT ValorActual FROM comprobantes_consec WHERE Comprobante = '" + tipo +
                                 "' AND Sucursal = " + QString::number(suc));
    }
    // The texts saved in t_doc, in Id order and joined by one blank. A row with an empty Numero
    // still counts as a piece, so an empty first row shows as a leading blank.
    QString Numeros() {
        QStringList r;
        for (const auto& fila : db().raw().rows("SELECT Numero FROM t_doc ORDER BY Id")) r << fila.first();
        return r.join(u' ');
    }
    // A new document's save as its window runs it, its registry id taken; false when it was
    // not saved.
    bool Guardar(GuardarDocumento& g, scripts::cScriptSQL& lista) {
        TsrFuente* fntd = nullptr;
        int puesto = -1;
        bool cancel = false;
        g.Guardando(lista, true, cancel, fntd, puesto, false, &fv);
        return !cancel;
    }
    // Takes the registry id first, as the save that follows writes the registry row under it. A
    // missing id is reported as a failure of its own, because a test that expects a refusal would
    // otherwise accept the false returned here.
    bool GuardarNuevo(GuardarDocumento& g, scripts::cScriptSQL& lista) {
        QString id;
        if (g.AntesDeInsertar("documentossalida", id)) return Guardar(g, lista);
        ADD_FAILURE() << "no registry id";
        return false;
    }
    // Declared before fv so that it is destroyed after it: fv.ED is a plain pointer to this
    // connection and does not keep it alive.
    std::unique_ptr<TsrADO> ed;
    TsrFuente fv;
};

TEST_F(GuardarDocumentoTest, NumdocAndNumeroShareOneNumberAndTheRegistryRowIsWrittenWithTheSave) {
    GuardarDocumento g(*ed);
    QString id;
    ASSERT_TRUE(g.AntesDeInsertar("documentossalida", id));
    ASSERT_FALSE(id.isEmpty());
    TsrFuente* fntd = nullptr;
    // Starts at a value no workstation has here, and fntd starts null, so the checks after the
    // save show that Guardando filled in both.
    int puesto = -1;
    // Starts true so that the check after the save proves Guardando cleared it.
    bool cancel = true;
    // Row 1 asks for {NUMERO} ahead of any {NUMDOC} and is expected empty. Row 2 brings the first
    // {NUMDOC}, and row 3 must repeat its number even with a blank in the parameter. Rows 4 and 5
    // hold placeholders inside quotes.
    auto lista = Lista({{"INSERT INTO t_doc VALUES (1, {NUMERO})", "NUMERO|2"},
                        {"INSERT INTO t_doc VALUES (2, {NUMDOC})", "NUMDOC|3"},
                        {"INSERT INTO t_doc VALUES (3, {NUMERO})", "NUMERO| 4"},
                        {"INSERT INTO t_doc VALUES (4, '{NUMDOC}')", "NUMDOC, |7"},
                        // Placeholders typed in a text are the text: never replaced.
                        {"INSERT INTO t_doc VALUES (5, CONCAT({NUMERO}, ' {NUMDOC} {NUMERO}'))", "NUMERO|1"}});
    g.Guardando(lista, true, cancel, fntd, puesto, false, &fv);
    ASSERT_FALSE(cancel);
    EXPECT_EQ(fntd, &fv);
    EXPECT_EQ(puesto, 1);
    const QString n = g.UltimoNumero();
    EXPECT_FALSE(n.isEmpty());
    // The pieces in Id order are an empty text, n, n, the literal {NUMDOC}, and n followed by the
    // quoted text of row 5. The blank at the start is the join after the empty first row.
    EXPECT_EQ(Numeros(), " " + n + " " + n + " {NUMDOC} " + n + " {NUMDOC} {NUMERO}");
    // Five statements with placeholders moved the counter by one.
    EXPECT_EQ(Contador(), "1");
    EXPECT_EQ(db().raw().scalar("SELECT Tabla FROM documentos WHERE IdDocumento = '" + id + "'"), "documentossalida");
    EXPECT_FALSE(ed->TransaccionIniciada());

    // An edit takes no number and asks no numbering set-up.
    auto edicion = Lista({{"UPDATE t_doc SET Numero = '{NUMDOC}' WHERE Id = 1", "NUMDOC|3"}});
    g.Guardando(edicion, false, cancel, fntd, puesto, false, nullptr);
    ASSERT_FALSE(cancel);
    EXPECT_EQ(db().raw().scalar("SELECT Numero FROM t_doc WHERE Id = 1"), "{NUMDOC}");
    EXPECT_EQ(Contador(), "1");

    // Generating from a quotation without a document type writes nothing and says nothing.
    TsrFuente* ninguna = nullptr;
    g.Guardando(lista, true, cancel, ninguna, puesto, true, &fv);
    // cancel was false after the edit just before, so a true here was set by this call.
    EXPECT_TRUE(cancel);
    EXPECT_EQ(Contador(), "1");
}

TEST_F(GuardarDocumentoTest, AFailingStatementRollsBackNumberAndRegistryRowAndShowsTheStatement) {
    GuardarDocumento g(*ed);
    QString id;
    ASSERT_TRUE(g.AntesDeInsertar("documentossalida", id));
    TsrFuente* fntd = nullptr;
    int puesto = -1;
    bool cancel = false;
    // The second insert repeats Id 1, so it fails when a number has been taken and a row written,
    // which gives the rollback something to undo. The third is there to come after the failure.
    auto lista = Lista({{"INSERT INTO t_doc VALUES (1, {NUMDOC})", "NUMDOC|3"},
                        {"INSERT INTO t_doc VALUES (1, {NUMERO})", "NUMERO|4"},
                        {"INSERT INTO t_doc VALUES (3, 'nunca')", ""}});
    // Answers have to be queued before the save runs, since the box is raised and answered inside
    // the call.
    test::answers()
        .answerButton(0)
        .title("Error Guardando Regsitro")
        .textContains("El registro no se guardo. Para ver la Sentencia SQL haga Click en el Logo");
    g.Guardando(lista, true, cancel, fntd, puesto, false, &fv);
    EXPECT_TRUE(cancel);
    const auto preguntas = test::answers().asked();
    ASSERT_EQ(preguntas.size(), 1);
    // The opening quote right after "1, " shows that the box holds the statement with the number
    // already written in as text, not the one the caller passed with its placeholder.
    EXPECT_TRUE(preguntas.first().sql.startsWith("INSERT INTO t_doc VALUES (1, '"));
    EXPECT_FALSE(preguntas.first().sql.contains("{NUMERO}"));
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM t_doc"), "0");
    EXPECT_EQ(Contador(), "0");
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM documentos"), "0");
    EXPECT_FALSE(ed->TransaccionIniciada());

    // A registry row the server refuses takes no number with it and shows its own statement.
    ASSERT_TRUE(g.AntesDeInsertar("documentossalida", id));
    // Written over the other connection, this row takes the id before the save does, so the save's
    // own registry insert hits a duplicate key.
    db().raw().exec("INSERT INTO documentos (IdDocumento, Tabla) VALUES ('" + id + "', 'otra')");
    test::answers().answerButton(0).title("Error Guardando Regsitro");
    g.Guardando(lista, true, cancel, fntd, puesto, false, &fv);
    EXPECT_TRUE(cancel);
    const auto otra = test::answers().asked();
    // asked() keeps the boxes of the whole test: the one from the first failure and this one,
    // hence last() below.
    ASSERT_EQ(otra.size(), 2);
    EXPECT_TRUE(otra.last().sql.startsWith("INSERT INTO documentos")) << otra.last().sql.toStdString();
    EXPECT_EQ(Contador(), "0");
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM t_doc"), "0");
    // After a refusal the last number reads as empty, so a caller cannot show a number that was
    // rolled back.
    EXPECT_EQ(g.UltimoNumero(), "");
    EXPECT_FALSE(ed->TransaccionIniciada());
}

TEST_F(GuardarDocumentoTest, ARefusedCreditCheckWritesNothing) {
    GuardarDocumento g(*ed);
    // Returning false is the refusal, and the text left in msg is what the box must show. The
    // third argument, a list of further statements, is not used here.
    g.ValidarCredito = [](bool, QString& msg, QStringList&) {
        msg = "Sin cupo";
        return false;
    };
    TsrFuente* fntd = nullptr;
    int puesto = -1;
    bool cancel = false;
    auto lista = Lista({{"INSERT INTO t_doc VALUES (1, {NUMDOC})", "NUMDOC|3"}});
    test::answers().answerMessage(vbOK).text("Sin cupo");
    g.Guardando(lista, true, cancel, fntd, puesto, false, &fv);
    EXPECT_TRUE(cancel);
    EXPECT_EQ(Contador(), "0");
}

TEST_F(GuardarDocumentoTest, TheCreditChecksWritesFollowTheHeaderInItsTransaction) {
    GuardarDocumento g(*ed);
    QString id;
    ASSERT_TRUE(g.AntesDeInsertar("documentossalida", id));
    g.ValidarCredito = [&](bool, QString&, QStringList& despues) {
        // This update finds its row only if it runs after the header's insert, so the "+plazo"
        // ending checked below proves the order. Put first, it would match nothing and the number
        // would stay bare.
        despues << "UPDATE t_doc SET Numero = CONCAT(Numero, '+plazo') WHERE Id = 1"
                << "INSERT INTO documentossal_aut (IdDoc, ValorAut, Usuario) VALUES ('" + id + "', 10, 'Admin')";
        return true;
    };
    TsrFuente* fntd = nullptr;
    int puesto = -1;
    bool cancel = true;
    auto cabecera = Lista({{"INSERT INTO t_doc VALUES (1, {NUMDOC})", "NUMDOC|3"}});
    g.Guardando(cabecera, true, cancel, fntd, puesto, false, &fv);
    ASSERT_FALSE(cancel);
    EXPECT_EQ(Numeros(), g.UltimoNumero() + "+plazo");
    // The value is read back as text with the decimals of its column, so 10 comes as 10.0000.
    EXPECT_EQ(db().raw().scalar("SELECT ValorAut FROM documentossal_aut WHERE IdDoc = '" + id + "'"), "10.0000");

    // A write that fails (no such user) refuses the save: nothing of it stays.
    ASSERT_TRUE(g.AntesDeInsertar("documentossalida", id));
    g.ValidarCredito = [&](bool, QString&, QStringList& despues) {
        despues << "INSERT INTO documentossal_aut (IdDoc, ValorAut, Usuario) VALUES ('" + id + "', 10, 'nadie')";
        return true;
    };
    test::answers().answerButton(0).title("Error Guardando Regsitro");
    auto otra = Lista({{"INSERT INTO t_doc VALUES (2, '{NUMDOC}')", "NUMDOC|3"}});
    g.Guardando(otra, true, cancel, fntd, puesto, false, &fv);
    EXPECT_TRUE(cancel);
    // The one row left is from the first save. The header of the second was inserted before the
    // failing write and went back with it.
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM t_doc"), "1");
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM documentos WHERE IdDocumento = '" + id + "'"), "0");
    EXPECT_FALSE(ed->TransaccionIniciada());
}

// Four threads save five documents each, so 20 numbers are expected. The total shows that no save
// was refused, the set that none was repeated, and the counter that none was taken and lost.
TEST_F(GuardarDocumentoTest, ConcurrentSavesOfOneTypeNeverShareANumber) {
    constexpr int kHilos = 4, kPorHilo = 5;
    std::vector<std::thread> hilos;
    // Sized before the threads start. Each thread then appends to its own element alone, so the
    // lists need no lock.
    std::vector<QStringList> numeros(kHilos);
    for (int h = 0; h < kHilos; ++h) {
        // h is captured by value because the loop changes it while the thread is starting; the
        // rest is shared by reference and outlives the threads, which are joined below.
        hilos.emplace_back([&, h] {
            Sesion().caja = 1;
            Sesion().sucursal = 1;
            auto propia = test::openTsrADO(db().name());
            // A thread that cannot connect just ends. Its five numbers are then missing from the
            // total, and the test fails there.
            if (!propia) return;
            TsrFuente f;
            f.ED = propia.get();
            f.setID("RM");
            GuardarDocumento g(*propia);
            for (int i = 0; i < kPorHilo; ++i) {
                // Each thread has its own range of Ids, such as 200 to 204 for thread 2, so the
                // inserts cannot collide on the key and the threads compete for the number alone.
                auto lista = Lista({{QString("INSERT INTO t_doc VALUES (%1, {NUMDOC})").arg(h * 100 + i), "NUMDOC|3"}});
                TsrFuente* fntd = nullptr;
                int puesto = -1;
                bool cancel = true;
                g.Guardando(lista, true, cancel, fntd, puesto, false, &f);
                if (!cancel) numeros[h] << g.UltimoNumero();
            }
        });
    }
    // The lists may be read only after every thread has ended.
    for (auto& t : hilos) t.join();
    QSet<QString> todos;
    int total = 0;
    for (const auto& l : numeros) {
        total += l.size();
        for (const auto& n : l) todos.insert(n);
    }
    EXPECT_EQ(total, kHilos * kPorHilo);
    EXPECT_EQ(todos.size(), total);
    EXPECT_EQ(Contador(), QString::number(total));
}

// The number is built from the branch of the workstation passed in, not from the session's branch
// 1. Workstation 7 belongs to branch 2, whose counter goes from 41 to 42, and prefix "nt" with
// format "0000" gives NT-0042.
TEST_F(GuardarDocumentoTest, AsignarConsecutivoNumbersForAnotherBranchsWorkstation) {
    auto& raw = db().raw();
    raw.exec("INSERT IGNORE INTO sucursales (IdSucursal, Nombre, Prefijo, Formato) VALUES (2, 'Norte', 'nt', '0000')");
    raw.exec("INSERT IGNORE INTO puestos (IdPuesto, Nombre, Sucursal) VALUES (7, 'Caja norte', 2)");
    raw.exec("INSERT IGNORE INTO comprobantes_consec (comprobante, Sucursal, ValorActual) VALUES ('TE', 2, 41)");
    // INSERT IGNORE leaves a row that exists already as it was, and SetUp has set such a row to 0,
    // so the starting value is written again here.
    raw.exec("UPDATE comprobantes_consec SET ValorActual = 41 WHERE comprobante = 'TE' AND Sucursal = 2");
    GuardarDocumento g(*ed);
    auto lista = Lista({{"INSERT INTO t_doc VALUES (1, {NUMDOC})", "NUMDOC|1"},
                        {"INSERT INTO t_doc VALUES (2, {NUMERO})", "NUMERO|1"}});
    bool cancel = true;
    QString texto;
    g.AsignarConsecutivo(lista, cancel, "TE", 7, texto);
    ASSERT_FALSE(cancel);
    EXPECT_EQ(Numeros(), "NT-0042 NT-0042");
    // The text lists the placeholder of each statement with the value it received, separated by
    // "¬".
    EXPECT_EQ(texto, "NUMDOC = NT-0042¬NUMERO = NT-0042");
    EXPECT_EQ(Contador("TE", 2), "42");

    // A workstation without a branch row: nothing stays.
    auto otra = Lista({{"INSERT INTO t_doc VALUES (3, {NUMDOC})", "NUMDOC|1"}});
    test::answers().answerMessage(vbOK).text("No se pudo Obtener Informacion de la Sucursal Destino");
    g.AsignarConsecutivo(otra, cancel, "TE", 99, texto);
    EXPECT_TRUE(cancel);
    EXPECT_FALSE(ed->TransaccionIniciada());
    EXPECT_EQ(Contador("TE", 2), "42");
}


// A new document numbered by its first statement goes to the server as one statement, its number
// written there in the text the client's format gives, and the session is left as it was.
TEST_F(GuardarDocumentoTest, ANumberedSaveIsOneStatementAndLeavesTheSessionAsFound) {
    auto& raw = db().raw();
    raw.exec("DROP TABLE IF EXISTS t_auto");
    raw.exec("CREATE TABLE t_auto (Id INT AUTO_INCREMENT PRIMARY KEY, Numero VARCHAR(40)) ENGINE=InnoDB");
    // The server's text of the number is the client's, whatever the picture.
    struct Caso {
        const char* prefijo;
        const char* formato;
        qint64 valor;
    };
    // Each case compares the text the server builds from the SQL expression with the one the
    // client builds. They cover a number longer than its picture (123456 in "0000"), a thousands
    // separator, letters around or instead of the digits, and a prefix with a quote that has to be
    // escaped in the SQL.
    for (const Caso& c : {Caso{"", "", 7}, Caso{"fv", "", 7}, Caso{"FV", "0000", 7}, Caso{"FV", "0000", 123456},
                          Caso{"", "#,##0", 1234}, Caso{"", "N° 000-A", 5}, Caso{"", "SIN", 5}, Caso{"o'k", "00", 3}}) {
        const QString sql = dbaccess::FormatoNumeracion::NumeroDocumentoSql(c.prefijo, QString::number(c.valor), c.formato);
        const auto rs = ed->OpenRS("SELECT " + sql);
        ASSERT_TRUE(rs && !rs->isEOF()) << sql.toStdString();
        EXPECT_EQ(rs->Fields()[0].Value().toText(), dbaccess::FormatoNumeracion::NumeroDocumento(c.prefijo, c.valor, c.formato))
            << sql.toStdString();
    }

    // Gives the session a known last insert id. The insert into t_auto during the save generates
    // one of its own, so reading 77 afterwards shows that the save put the old value back.
    ASSERT_TRUE(ed->OpenRS("SELECT LAST_INSERT_ID(77)"));
    GuardarDocumento g(*ed);
    QString id;
    ASSERT_TRUE(g.AntesDeInsertar("documentossalida", id));
    // The semicolon at the end of the first statement must not break the single block it is sent
    // in. The last statement writes back the value the row has already, and with UNAFILA it must
    // still pass, because the row was found though nothing in it changed.
    auto lista = Lista({{"INSERT INTO t_doc VALUES (1, {NUMDOC});", "NUMDOC|3"},
                        {"INSERT INTO t_auto (Numero) VALUES ({NUMERO})", "NUMERO|2"},
                        {"UPDATE t_doc SET Numero = CONCAT(Numero, '') WHERE Id = 1", "UNAFILA|1"}});
    ASSERT_TRUE(fv.ConfigConsec(1, 1));  // the type's set-up, read once and kept
    QStringList enviadas;
    // Set after the registry id and the numbering set-up have been read, so what is counted is
    // what the save itself sends.
    ado::setStatementObserver([&](const ado::Connection&, const QString& sql) { enviadas << sql; });
    const bool guardado = Guardar(g, lista);
    // Removed before any assertion can leave the test, because the observer holds a reference to
    // the local list.
    ado::setStatementObserver({});
    ASSERT_TRUE(guardado);
    ASSERT_EQ(enviadas.size(), 1) << enviadas.join("\n").toStdString();
    EXPECT_TRUE(enviadas.first().startsWith("BEGIN NOT ATOMIC"));
    const QString n = g.UltimoNumero();
    EXPECT_EQ(n, dbaccess::FormatoNumeracion::NumeroDocumento(fv.Prefijo(), 1, fv.Formato()));
    // Both tables hold one row, so the unrestricted join gives one row with the number from each.
    EXPECT_EQ(raw.scalar("SELECT CONCAT(d.Numero, '|', a.Numero) FROM t_doc d, t_auto a"), n + "|" + n);
    EXPECT_EQ(Contador(), "1");
    EXPECT_EQ(raw.scalar("SELECT Tabla FROM documentos WHERE IdDocumento = '" + id + "'"), "documentossalida");
    const auto rs = ed->OpenRS("SELECT CONCAT(LAST_INSERT_ID(), '|', @@autocommit + 0, '|', @@in_transaction)");
    ASSERT_TRUE(rs && !rs->isEOF());
    // The three parts are the last insert id set before the save, autocommit on, and no
    // transaction open on the server.
    EXPECT_EQ(rs->Fields()[0].Value().toText(), "77|1|0");
    EXPECT_FALSE(ed->TransaccionIniciada());

    // A statement of the list that answers rows: its rows are never taken for the number.
    GuardarDocumento g2(*ed);
    ASSERT_TRUE(g2.AntesDeInsertar("documentossalida", id));
    auto conLectura = Lista({{"UPDATE t_doc SET Numero = {NUMDOC} WHERE Id = 1", "NUMDOC|3"}, {"SELECT 'otra fila' FROM DUAL", ""}});
    ASSERT_TRUE(Guardar(g2, conLectura));
    // The counter stood at 1, so this save takes 2. The row answered by the SELECT, "otra fila",
    // must not end up as the number.
    EXPECT_EQ(g2.UltimoNumero(), dbaccess::FormatoNumeracion::NumeroDocumento(fv.Prefijo(), 2, fv.Formato()));
    EXPECT_EQ(raw.scalar("SELECT Numero FROM t_doc"), g2.UltimoNumero());
    raw.exec("DROP TABLE t_auto");
}

// Refused, the save leaves nothing (no row, no number, no registry row) and says why in the
// words the steps one by one use.
TEST_F(GuardarDocumentoTest, ARefusedSaveLeavesNothingAndSaysWhy) {
    auto& raw = db().raw();
    struct Caso {
        const char* nombre;
        // The second statement of the list, its parameters, and the query that gives the reason
        // when it finds no row. It follows an insert that takes a number, so a refusal at this
        // point has a row and a number to undo.
        QString segunda, parametros, sinFila;
        QString titulo, texto;  // the box's (empty title: a plain message)
    };
    const QString cerrado = "UPDATE meses SET Estado = 'C' WHERE IdMes = '2603'";
    // The first four cases run the same update, which finds no row, and differ in the query for
    // the reason. A text that is not empty is shown as it is. No query, an empty text, or a query
    // without rows all fall back to the general message.
    const QList<Caso> casos = {
        {"its reason", "UPDATE t_doc SET Numero = 'x' WHERE Id = 99", "UNAFILA|1", "SELECT 'No hay fila 99' FROM DUAL", "",
         "No hay fila 99"},
        {"no reason", "UPDATE t_doc SET Numero = 'x' WHERE Id = 99", "UNAFILA|1", "", "", "Esta Orden ya fue generada"},
        {"an empty reason", "UPDATE t_doc SET Numero = 'x' WHERE Id = 99", "UNAFILA|1", "SELECT '' FROM DUAL", "",
         "Esta Orden ya fue generada"},
        {"a reason without row", "UPDATE t_doc SET Numero = 'x' WHERE Id = 99", "UNAFILA|1", "SELECT 'nunca' FROM DUAL WHERE 0",
         "", "Esta Orden ya fue generada"},
        {"closed month", "INSERT INTO documentossalida (IdDocSal, TipoDocumento, Fecha, Mes, Puesto) VALUES ('X1', 'RM', "
                         "'2026-03-10', '2603', 1)",
         "", "", "Error Guardando Regsitro", "El Mes Marzo ya esta cerrado"},
        {"no counter row", "SELECT 1", "", "", "", "Ocurrio un Error incrementando el Consecutivo"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const bool mes = QString(c.nombre) == "closed month";
        const bool sinContador = QString(c.nombre) == "no counter row";
        if (mes) raw.exec(cerrado);
        if (sinContador) {
            // Keeps the counter row aside so that the guard below can put it back for the cases
            // and tests that follow.
            raw.exec("CREATE TABLE t_cc AS SELECT * FROM comprobantes_consec WHERE Comprobante = 'RM' AND Sucursal = 1");
            raw.exec("DELETE FROM comprobantes_consec WHERE Comprobante = 'RM' AND Sucursal = 1");
        }
        // Runs at the end of each pass, after the checks, and also if the pass is left early.
        // Otherwise a closed month or a missing counter would reach the next case.
        const auto reponer = qScopeGuard([&] {
            raw.exec("UPDATE meses SET Estado = 'A'");
            if (sinContador) {
                raw.exec("INSERT INTO comprobantes_consec SELECT * FROM t_cc");
                raw.exec("DROP TABLE t_cc");
            }
        });
        GuardarDocumento g(*ed);
        auto lista = Lista({{"INSERT INTO t_doc VALUES (1, {NUMDOC})", "NUMDOC|3"}});
        auto segunda = lista.Add(c.segunda);
        if (!c.parametros.isEmpty()) segunda->setParametros(c.parametros);
        segunda->SinFila = c.sinFila;
        if (c.titulo.isEmpty()) test::answers().answerMessage(vbOK).text(c.texto);
        else test::answers().answerButton(0).title(c.titulo).textContains(c.texto);
        EXPECT_FALSE(GuardarNuevo(g, lista));
        EXPECT_EQ(test::answers().asked().size(), 1);
        EXPECT_TRUE(test::answers().allConsumed() && test::answers().failures().isEmpty()) << test::answers().report().toStdString();
        // Clears the boxes seen so far, so that the next case again expects exactly one.
        test::answers().reset();
        EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM t_doc"), "0");
        EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM documentos"), "0");
        EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM documentossalida WHERE IdDocSal = 'X1'"), "0");
        // Adds up every counter, so a number taken from another type or branch would show too.
        // IFNULL covers a table without rows, where SUM gives null.
        EXPECT_EQ(raw.scalar("SELECT IFNULL(SUM(ValorActual), 0) FROM comprobantes_consec"), "0");
        EXPECT_EQ(g.UltimoNumero(), "");
        EXPECT_FALSE(ed->TransaccionIniciada());
    }
}

// The connection lost as the save goes: a new connection tells whether it got there.
TEST_F(GuardarDocumentoTest, ASaveLostWithTheConnectionIsCheckedOnANewOne) {
    GuardarDocumento g(*ed);
    auto lista = Lista({{"INSERT INTO t_doc VALUES (1, {NUMDOC})", "NUMDOC|3"}});
    // Read while the connection still lives, since the observer needs it to name the connection to
    // kill.
    const QString conexion = ed->ConectionID();
    // Kills the saving connection from the other one at the moment the block goes out, so the save
    // gets no answer from the server and has to find out elsewhere whether it was stored.
    ado::setStatementObserver([&](const ado::Connection&, const QString& sql) {
        if (sql.startsWith("BEGIN NOT ATOMIC")) db().raw().exec("KILL CONNECTION " + conexion);
    });
    test::answers().answerMessage(vbOK).title("Error Guardando Regsitro").textContains("El registro no se guardó.");
    const bool guardado = GuardarNuevo(g, lista);
    ado::setStatementObserver({});
    EXPECT_FALSE(guardado);
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM t_doc"), "0");
    EXPECT_EQ(Contador(), "0");
    EXPECT_EQ(g.UltimoNumero(), "");
}
