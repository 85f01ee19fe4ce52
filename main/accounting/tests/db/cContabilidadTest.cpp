// The posting engine on a company database: first posting and re-posting, payment-form rows,
// cash accounts, foreign currency, balance limits, approved vouchers, repairs, transfers, the
// closed month, the run log, and a randomised check that every committed voucher balances.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "CompanyDbSuite.h"
#include "OpenTsrADO.h"
#include "ProgramFolder.h"
#include "RawOdbc.h"
#include "ScriptedAnswers.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "cContabilidad.h"

using namespace telvar;
using telvar::accounting::cContabilidad;

namespace {

// One document's row of the posting view, as SQL expressions by column; a column set to
// QString() is left out of the row.
struct Doc {
    // `tipo` feeds the view row built in Fila() and, at the moment Venta() runs, the stored
    // document. Changing it afterwards alters only the view row, so the transfer test also updates
    // the table itself.
    QString id, tipo = QStringLiteral("FV"), numero;
    // Values are raw SQL, so text carries its own quotes ("'C1'") and "NULL" gives a NULL column,
    // while a null QString removes the column. QMap iterates in key order, so rows with the same
    // keys list their columns in the same order, which the UNION ALL in Lista() needs because it
    // matches columns by position.
    QMap<QString, QString> col;
};

// A posting whose connection is killed from another one at its COMMIT. With `confirmarAntes` the
// work is committed on the server first, so only the server's answer is lost.
class ContabilidadCortada : public cContabilidad {
public:
    ContabilidadCortada(test::RawOdbc& raw, bool confirmarAntes) : raw_(raw), confirmarAntes_(confirmarAntes) {}

protected:
    // The engine calls this just before it commits, with its transaction still open. The kill has
    // to come from `raw_`, a second connection, and takes the id of the engine's own connection
    // from `ED`.
    void AntesDeConfirmar() override {
        // This must go through the engine's connection and before the kill: a server rolls back
        // the open transaction of a connection that dies, so without it the posting would be lost
        // and not just its answer.
        if (confirmarAntes_) ED->CN()->Execute(QStringLiteral("COMMIT"));
        raw_.exec(QStringLiteral("KILL CONNECTION ") + ED->ConectionID());
    }

private:
    // Borrowed from the fixture, not owned; it must outlive the engine object.
    test::RawOdbc& raw_;
    bool confirmarAntes_;
};

}  // namespace

// Two connections work side by side here: `ed` carries the engine's postings, while db().raw()
// prepares data and checks results from outside, so the checks see what was committed. Tests add
// rules with Regla(), create documents with Venta(), post them with Postear() or Lista(), then
// read the tables back with the helpers.
class cContabilidadTest : public test::CompanyDbSuite<cContabilidadTest> {
protected:
    void SetUp() override {
        CompanyDbSuite::SetUp();
        // A skip or a fatal failure in the base SetUp() returns only from that function, so it has
        // to be tested here before the database is touched.
        if (IsSkipped() || HasFailure()) return;
        auto& raw = db().raw();
        // A closed month's rows go only once it is open again.
        raw.exec("UPDATE meses SET Estado = 'A'");
        for (const char* t : {"diario", "transacciones", "documentossal_fp"}) raw.exec(QStringLiteral("DELETE FROM %1").arg(t));
        raw.exec("DELETE FROM documentossalida");
        raw.exec("DELETE FROM documentosentrada");
        // Only the rules of these three document types are cleared, so a test using another type
        // in Regla() would have to clear it here too.
        raw.exec("DELETE FROM interface WHERE TD IN ('FV', 'TS', 'DC')");
        // The stored rate of 4000 differs from the rates the documents bring (2000 and 2500), so a
        // line showing 2000 proves that the document's rate was used.
        raw.exec("UPDATE monedas SET Cambio = 4000 WHERE IdMoneda = 2");
        // The accounts starting with 9999 belong to these tests. They are removed first because
        // the plain INSERTs below would collide with rows from an earlier test.
        raw.exec("DELETE FROM puc WHERE Codigo LIKE '9999%'");
        raw.exec("DELETE FROM subcuentas WHERE IdSubCuenta LIKE '9999%'");
        // Currency 2 on the subaccount is what makes 99990501, linked to it through SubCta, a
        // foreign currency account.
        raw.exec("INSERT INTO subcuentas (IdSubCuenta, SubCuenta, Moneda) VALUES ('999905', 'DOLARES', 2)");
        raw.exec("INSERT INTO puc (Codigo, SubCta, Descripcion) VALUES ('99990501', '999905', 'BANCO DOLARES')");
        // This account is not deleted above, so it may already exist; IGNORE keeps the second and
        // later tests from failing on a duplicate key.
        raw.exec("INSERT IGNORE INTO puc (Codigo, SubCta, Descripcion) VALUES ('110515', '110505', 'CAJA DE IMPORTACIONES')");
        ed = test::openTsrADO(db().name());
        ASSERT_TRUE(ed);
        auto& s = Sesion();
        s.fmED = ed.get();
        // The open month agrees with the documents from Venta(), dated 2026-03-10 with Mes 2603.
        s.mesACT = QStringLiteral("2603");
        s.sucursal = 1;
        s.caja = 1;
        s.prefijo.clear();
        s.usuario = QStringLiteral("Contador");
        // The program folder becomes a temporary directory owned by this test instance, so files
        // written there do not pass from one test to the next.
        ProgramFolder::setPath(carpeta.path());
        c = std::make_unique<cContabilidad>();
        c->ED = ed.get();
        // Tests add their rules after this call and the first posting still finds them. Once a
        // posting has run, changed rules need another PREPARAR(), as the re-posting test shows.
        c->PREPARAR();
    }
    void TearDown() override {
        // The engine holds a plain pointer to the connection, so it goes first. The session's
        // pointer is cleared next, because `ed` is destroyed with the fixture right after and the
        // session outlives it.
        c.reset();
        Sesion().fmED = nullptr;
        ProgramFolder::setPath(QString());
    }

    // Adds one posting rule. `item` is the rule number that the log messages quote, `cuenta` is an
    // account or a word such as FORMAPAGO, and `campo` is the word that selects the document's
    // amount. Texts go into the statement unescaped, so they must not contain a quote.
    void Regla(const QString& td, int item, const QString& partida, const QString& cuenta, const QString& campo,
               const QString& concepto = QString()) {
        db().raw().exec(QStringLiteral("INSERT INTO interface (TD, IdItem, partida, Cuenta, Concepto, Campo) VALUES "
                                       "('%1', %2, '%3', '%4', '%5', '%6')")
                            .arg(td).arg(item).arg(partida, cuenta, concepto, campo));
    }
    // Cash sale: total to the workstation's cash, subtotal and VAT to sales and VAT.
    void ReglasVenta() {
        // FORMAPAGO is not an account: it is resolved through the document's CuentaPuc. Venta()
        // sets that to CAJAPUESTO, which leads to the cash account of workstation 1, 110505.
        Regla("FV", 1, "Debito", "FORMAPAGO", "TOTAL");
        Regla("FV", 2, "Credito", "413595", "SUBTOTAL", "VENTAS");
        Regla("FV", 3, "Credito", "240805", "IVA", "IVA GENERADO");
    }

    // Creates a sale in two places: the returned view row, which a test may edit before posting,
    // and the stored row in documentossalida, which receives the voucher link. The defaults
    // balance under ReglasVenta(): 119 debit against 100 + 19 credit. The id must be new within
    // the test.
    Doc Venta(const QString& id, const QString& numero, const QString& subtotal = "100", const QString& iva = "19",
              const QString& total = "119") {
        Doc d;
        d.id = id;
        d.numero = numero;
        // Transaccion is listed even though it is NULL, because Fila() puts the current link only
        // into a column that is present.
        d.col = {{"VariableFP", "'CONTADO'"}, {"Transaccion", "NULL"}, {"Fecha", "DATE '2026-03-10'"},
                 {"SubTotal", subtotal}, {"StIva", iva}, {"StDtoFin", "0"}, {"ReteIVA", "0"}, {"ReteFuente", "0"},
                 {"ReteICA", "0"}, {"CREE", "0"}, {"Total", total}, {"Plazo", "0"}, {"CodTercero", "'C1'"},
                 {"Puesto", "1"}, {"CuentaPuc", "'CAJAPUESTO'"}, {"CtaCartera", "'130505'"}, {"Contenedor", "NULL"}};
        db().raw().exec(QStringLiteral("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, "
                                       "CodTercero) VALUES ('%1', '%2', '%3', '2026-03-10', '2603', 1, 'C1')")
                            .arg(id, d.tipo, numero));
        return d;
    }

    // Posts the document as the callers do: its row, the current link read from the table.
    bool Postear(const Doc& d, const QString& grupo = QStringLiteral("SALIDAS"), bool mudo = true) {
        // The row is built anew on each call, so a second posting of the same Doc carries the link
        // left by the first one and becomes a re-posting.
        auto rs = ed->OpenRS(Fila(d, grupo));
        EXPECT_TRUE(rs);
        bool ok = true;
        // `ok` is an in-out flag that starts true. Tests that need to know whether a voucher
        // exists also look at Vinculo(), ErrorNum() or Contabilizado().
        if (rs) c->ContabDoc(*rs, grupo, ok, mudo);
        return ok;
    }
    // The documents' rows in one list, in the given order.
    ado::RecordsetPtr Lista(const QList<Doc>& docs) {
        QStringList filas;
        // Links are read while the list is being built, so a list has to be rebuilt after the
        // links in the table change.
        for (const auto& d : docs) filas << Fila(d, QStringLiteral("SALIDAS"));
        return ed->OpenRS(filas.join(QStringLiteral(" UNION ALL ")));
    }
    // What postings leave: vouchers, lines, links and the two counters, one text per row.
    QStringList Estado() {
        // The two counters are part of the state, so a run that used up a different quantity of
        // numbers shows as a difference even when its vouchers look the same.
        QStringList r;
        for (const char* sql : {"SELECT * FROM transacciones ORDER BY IdTransaccion", "SELECT * FROM diario ORDER BY Asiento",
                                "SELECT IdDocSal, Transaccion FROM documentossalida ORDER BY IdDocSal",
                                "SELECT Tabla, Consecutivo FROM consecutivos WHERE Tabla IN ('transacciones', 'diario')"})
            for (const auto& f : db().raw().rows(sql)) r << f.join(u'|');
        return r;
    }
    // Builds a SELECT without a table that yields the document as one row. The link comes from the
    // stored document, looked up in documentosentrada for the ENTRADAS group and in
    // documentossalida for the others.
    QString Fila(const Doc& d, const QString& grupo) {
        const bool entrada = grupo == u"ENTRADAS";
        const QString link = db().raw().scalar(QStringLiteral("SELECT IFNULL(Transaccion, '') FROM %1 WHERE %2 = '%3'")
                                                   .arg(entrada ? "documentosentrada" : "documentossalida",
                                                        entrada ? "IdDocEnt" : "IdDocSal", d.id));
        QStringList sel = {QStringLiteral("'%1' AS TipoDocumento").arg(d.tipo), QStringLiteral("'%1' AS IdDoc").arg(d.id),
                           QStringLiteral("'%1' AS NumeroDoc").arg(d.numero)};
        for (auto it = d.col.begin(); it != d.col.end(); ++it) {
            // Tests for a null QString, not for the text "NULL". The foreign currency test relies
            // on the difference: one case has no TasaCambio column, the next has the column with a
            // NULL in it.
            if (it.value().isNull()) continue;
            const QString v = it.key() == u"Transaccion" && !link.isEmpty() ? QStringLiteral("'%1'").arg(link) : it.value();
            sel << v + QStringLiteral(" AS `") + it.key() + u'`';
        }
        return QStringLiteral("SELECT ") + sel.join(", ");
    }

    // Lines of a voucher as "account D debit C credit", in account order.
    QStringList Lineas(const QString& id) {
        // Accounts are text and sort as text, so 11100501 comes between 110505 and 130505. Tests
        // that pick a line by position depend on this order.
        QStringList r;
        for (const auto& f : db().raw().rows(QStringLiteral("SELECT Cuenta, Debito, Credito FROM diario WHERE CodTransaccion = '%1' "
                                                            "ORDER BY Cuenta").arg(id)))
            r << f[0] + " D" + f[1] + " C" + f[2];
        return r;
    }
    // Gives the voucher id stored on an outgoing document, or an empty text when the link is NULL.
    // After a refused first posting it must be empty.
    QString Vinculo(const QString& id) {
        return db().raw().scalar(QStringLiteral("SELECT IFNULL(Transaccion, '') FROM documentossalida WHERE IdDocSal = '%1'").arg(id));
    }
    QString LeerLog() {
        // Opened without text translation, so the \r\n line ends stay in the result and the tests
        // can compare them.
        QFile f(c->RutaLog());
        if (!f.open(QIODevice::ReadOnly)) return QString();
        return QString::fromUtf8(f.readAll());
    }

    // Members are destroyed in reverse order, so the engine goes before the connection it points
    // to, also when SetUp() stops halfway.
    QTemporaryDir carpeta;
    std::unique_ptr<dbaccess::TsrADO> ed;
    std::unique_ptr<cContabilidad> c;
};

TEST_F(cContabilidadTest, FirstPostingWritesTheVoucherItsLinesAndTheLink) {
    ReglasVenta();
    const Doc d = Venta("D1", "562");
    c->IniciarLog();
    ASSERT_TRUE(Postear(d));
    EXPECT_EQ(c->ErrorNum(), 0);
    const QString id = Vinculo("D1");
    ASSERT_FALSE(id.isEmpty());
    const auto cab = db().raw().rows(QStringLiteral("SELECT TipoComprobante, NumeroComp, Modulo, Mes, Auto, Ok, Sucursal, Orden, "
                                                    "Documento, Concepto, Fecha FROM transacciones WHERE IdTransaccion = '%1'").arg(id));
    ASSERT_EQ(cab.size(), 1);
    // Flags are stored as -1 for true. Orden holds the same value as the voucher id, and the
    // number 562 is the document's own.
    EXPECT_EQ(cab[0], (QStringList{"FV", "562", "3", "2603", "-1", "-1", "1", id, "D1", " FormaPago: CONTADO", "2026-03-10"}));
    EXPECT_EQ(Lineas(id), (QStringList{"110505 D119.0000 C0.0000", "240805 D0.0000 C19.0000", "413595 D0.0000 C100.0000"}));
    // Line keys are the voucher id and the line's order; the value word and group concept are kept.
    const auto l = db().raw().rows(QStringLiteral("SELECT Asiento, Orden, Concepto, VariableIC, ConceptoGrp, Revisado, Tercero, Puesto "
                                                  "FROM diario WHERE CodTransaccion = '%1' AND Cuenta = '110505'").arg(id));
    ASSERT_EQ(l.size(), 1);
    // The key is made of the two parts joined by a hyphen: a line of voucher 12 with order 3 would
    // be 12-3.
    EXPECT_EQ(l[0][0], id + "-" + l[0][1]);
    EXPECT_EQ(l[0].mid(2), (QStringList{"FV# 562", "TOTAL", "CONTADO", "-1", "C1", "1"}));
    c->FinalizarLog(false);
    const QString log = LeerLog();
    // The header is written per document and the outcome line names the voucher id, so the text
    // can only be checked once the link is known.
    EXPECT_TRUE(log.contains("***** Contabilizando SALIDAS IdDocumento: D1 - FV No. 562 ****\r\n"));
    EXPECT_TRUE(log.contains(QStringLiteral("La transaccion %1 ( FV No. 562)  Se Contabilizó  correctamente.\r\n").arg(id)));
}

TEST_F(cContabilidadTest, RepostingKeepsKeysAndSettlementAndDropsLinesNoRuleWrites) {
    ReglasVenta();
    Doc d = Venta("D2", "600");
    ASSERT_TRUE(Postear(d));
    const QString id = Vinculo("D2");
    const QString orden = db().raw().scalar("SELECT Orden FROM transacciones WHERE IdTransaccion = '" + id + "'");
    const QString asiento = db().raw().scalar("SELECT Asiento FROM diario WHERE CodTransaccion = '" + id + "' AND Cuenta = '413595'");
    // A settlement mark set from outside the engine. If re-posting deleted and re-inserted the
    // line instead of updating it, both this mark and the line key read above would be lost.
    db().raw().exec("UPDATE diario SET CruzarCon = 'X-1' WHERE Asiento = '" + asiento + "'");
    // The VAT now goes to another account; the sale's total changes.
    db().raw().exec("UPDATE interface SET Cuenta = '240810' WHERE TD = 'FV' AND IdItem = 3");
    c->PREPARAR();   // a run reads the rules once: the changed rule takes effect in the next run
    d.col["SubTotal"] = "200";
    d.col["StIva"] = "38";
    d.col["Total"] = "238";
    c->IniciarLog();
    ASSERT_TRUE(Postear(d));
    EXPECT_EQ(Vinculo("D2"), id);
    EXPECT_EQ(db().raw().scalar("SELECT Orden FROM transacciones WHERE IdTransaccion = '" + id + "'"), orden);
    // 238 = 200 + 38. The line on 240805 is gone because no rule writes that account any more, and
    // 240810 takes its place within the same voucher.
    EXPECT_EQ(Lineas(id), (QStringList{"110505 D238.0000 C0.0000", "240810 D0.0000 C38.0000", "413595 D0.0000 C200.0000"}));
    EXPECT_EQ(db().raw().scalar("SELECT CONCAT(Asiento, '|', CruzarCon) FROM diario WHERE CodTransaccion = '" + id +
                                "' AND Cuenta = '413595'"),
              asiento + "|X-1");
    c->FinalizarLog(false);
    EXPECT_TRUE(LeerLog().contains(QStringLiteral("Se Reprocesó  correctamente.")));
}

// Covers the four combinations of first posting or re-posting with work committed or rolled back.
// In each, the engine loses its connection at the commit and must report what the server kept, not
// merely that the commit failed.
TEST_F(cContabilidadTest, ACommitLostWithTheConnectionIsAnsweredFromWhatTheServerHolds) {
    ReglasVenta();
    struct Caso {
        bool reposteo, confirmada;
        QString lineaVentas;  // the sales line the server holds afterwards
    } casos[] = {
        {false, true, "413595 D0.0000 C200.0000"},
        {false, false, ""},
        {true, true, "413595 D0.0000 C200.0000"},
        {true, false, "413595 D0.0000 C100.0000"},
    };
    int n = 0;
    for (const auto& k : casos) {
        SCOPED_TRACE(QStringLiteral("re-post %1, committed %2").arg(k.reposteo).arg(k.confirmada).toStdString());
        const QString id = QStringLiteral("K%1").arg(++n);
        Doc d = Venta(id, id);
        if (k.reposteo) {
            // Uses the ordinary engine, from SetUp() or from the end of the previous round, and
            // leaves a voucher with 100 in sales. The interrupted posting then tries to raise it
            // to 200, so the amount found later tells which version survived.
            ASSERT_TRUE(Postear(d));
        }
        d.col["SubTotal"] = "200";
        d.col["StIva"] = "38";
        d.col["Total"] = "238";
        // Replaces the engine but keeps the same `ed`, so recovery has to happen on the connection
        // object that the other tests also use.
        c = std::make_unique<ContabilidadCortada>(db().raw(), k.confirmada);
        c->ED = ed.get();
        c->PREPARAR();
        EXPECT_EQ(Postear(d), k.confirmada);
        EXPECT_EQ(c->Contabilizado(), k.confirmada);
        // A transaction still marked as open after the loss would spoil the next posting on this
        // connection.
        EXPECT_FALSE(ed->TransaccionIniciada());
        const QString voucher = Vinculo(id);
        // Only a first posting that was not committed leaves no link. A re-posting that was rolled
        // back still has its earlier voucher.
        EXPECT_EQ(voucher.isEmpty(), !k.reposteo && !k.confirmada);
        const QStringList lineas = Lineas(voucher);
        // Sales are the third line in account order, after 110505 and 240805. value(2) gives an
        // empty text instead of failing when there are no lines, which is what the second case
        // expects.
        EXPECT_EQ(lineas.value(2), k.lineaVentas);
        // The reopened connection posts the next document.
        c = std::make_unique<cContabilidad>();
        c->ED = ed.get();
        c->PREPARAR();
        EXPECT_TRUE(Postear(d));
        EXPECT_EQ(Lineas(Vinculo(id)).value(2), "413595 D0.0000 C200.0000");
    }
}

// Posts the same ten documents twice from the same starting state, first one by one with
// ContabDoc() and then as a list with ContabDocs(), and demands the same tables, counters,
// outcomes and messages. The set mixes good documents with an unbalanced one, a repeated number
// and one already posted.
TEST_F(cContabilidadTest, AListPostsWhatRowByRowPostingDoes) {
    ReglasVenta();
    QList<Doc> docs;
    for (int i = 1; i <= 5; ++i) docs << Venta(QStringLiteral("L%1").arg(i), QStringLiteral("70%1").arg(i));
    // 150 debit against 100 + 19 credit: the difference of 31 is far above the tolerance.
    docs << Venta("L6", "706", "100", "19", "150");   // unbalanced: never written
    docs << Venta("L7", "707");
    docs << Venta("L8", "708");
    docs << Venta("L9", "708", "300", "57", "357");   // the same number: the server refuses a new voucher
    docs << Venta("L10", "710");
    // Index 3 is L4. Its amounts are changed after this posting, so the later runs must update its
    // voucher to 238 and keep its id.
    ASSERT_TRUE(Postear(docs[3]));   // already posted: re-posted in its place
    docs[3].col["SubTotal"] = "200";
    docs[3].col["StIva"] = "38";
    docs[3].col["Total"] = "238";
    // The counters are noted after L4 was posted and before the comparison starts. Both runs must
    // begin from these values or their voucher ids would differ.
    const QString antesT = db().raw().scalar("SELECT Consecutivo FROM consecutivos WHERE Tabla = 'transacciones'");
    const QString antesD = db().raw().scalar("SELECT Consecutivo FROM consecutivos WHERE Tabla = 'diario'");
    db().raw().exec("CREATE TABLE copia_transacciones AS SELECT * FROM transacciones");
    db().raw().exec("CREATE TABLE copia_diario AS SELECT * FROM diario");
    const QStringList inicio = Estado();

    std::vector<std::pair<bool, QString>> filaPorFila, lista;
    auto rs = Lista(docs);
    ASSERT_TRUE(rs);
    // One recordset serves the whole loop: ContabDoc() posts the current row and the test moves
    // on, while ContabDocs() later walks the rows itself.
    for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext()) {
        bool ok = true;
        c->ContabDoc(*rs, "SALIDAS", ok, true);
        filaPorFila.emplace_back(c->Contabilizado(), c->Motivo());
    }
    const QStringList esperado = Estado();
    // If nothing had been posted, the final comparison would pass without proving anything.
    ASSERT_NE(esperado, inicio);

    // Back to the start: the earlier voucher only, the same counters.
    const QString l4 = Vinculo("L4");
    db().raw().exec("DELETE FROM diario");
    db().raw().exec("DELETE FROM transacciones");
    db().raw().exec("INSERT INTO transacciones SELECT * FROM copia_transacciones");
    db().raw().exec("INSERT INTO diario SELECT * FROM copia_diario");
    db().raw().exec("DROP TABLE copia_transacciones, copia_diario");
    // Clears the links the first run left on the other documents; with them the list would be
    // re-posting where the first run posted for the first time.
    db().raw().exec("UPDATE documentossalida SET Transaccion = IF(IdDocSal = 'L4', '" + l4 + "', NULL)");
    db().raw().exec("UPDATE consecutivos SET Consecutivo = " + antesT + " WHERE Tabla = 'transacciones'");
    db().raw().exec("UPDATE consecutivos SET Consecutivo = " + antesD + " WHERE Tabla = 'diario'");
    // Proves that the manual restoration is complete before the second run is compared with the
    // first.
    ASSERT_EQ(Estado(), inicio);

    // A new engine, so nothing held in memory from the row by row run can influence the list.
    c = std::make_unique<cContabilidad>();
    c->ED = ed.get();
    c->PREPARAR();
    c->IniciarLog();
    rs = Lista(docs);
    ASSERT_TRUE(rs);
    for (const auto& r : c->ContabDocs(*rs, "SALIDAS", true)) lista.emplace_back(r.contabilizado, r.motivo);
    // The list call consumes the whole recordset; a caller that wants the rows again has to go
    // back to the first.
    EXPECT_TRUE(rs->isEOF());
    EXPECT_FALSE(ed->TransaccionIniciada());
    EXPECT_EQ(Estado(), esperado);
    ASSERT_EQ(lista.size(), filaPorFila.size());
    for (std::size_t i = 0; i < lista.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lista[i].first, filaPorFila[i].first);
        // The unbalanced voucher was never numbered in a list: its outcome names no number.
        if (i == 5) EXPECT_EQ(lista[i].second, "La transaccion ( FV No. 706) no se Contabilizó porque quedaria descuadrada. "
                                               "Revise los Parametros de Contabilizacion o consulte a Soporte");
        else EXPECT_EQ(lista[i].second.toStdString(), filaPorFila[i].second.toStdString());
    }
    c->FinalizarLog(false);
    // The log keeps row order: each document's outcome after the one before.
    const QString log = LeerLog();
    qsizetype desde = 0;
    for (const auto& fila : lista) {
        // Each search starts where the previous match ended, so a message that was logged too
        // early is not found and the test fails. Mere presence in the log would not be enough.
        const qsizetype i = log.indexOf(fila.second, desde);
        ASSERT_GE(i, 0) << fila.second.toStdString();
        desde = i + fila.second.size();
    }
}

// The list version of the lost commit. Both documents must share one fate, posted or not, and each
// result must say so.
TEST_F(cContabilidadTest, AListsCommitLostWithTheConnectionIsAnsweredFromWhatTheServerHolds) {
    ReglasVenta();
    for (const bool confirmada : {true, false}) {
        SCOPED_TRACE(confirmada);
        // A different prefix per round keeps ids and numbers apart, because the vouchers of the
        // committed round stay in the tables during the second.
        const QString p = confirmada ? "P" : "Q";
        const QList<Doc> docs = {Venta(p + "1", p + "1"), Venta(p + "2", p + "2")};
        c = std::make_unique<ContabilidadCortada>(db().raw(), confirmada);
        c->ED = ed.get();
        c->PREPARAR();
        auto rs = Lista(docs);
        ASSERT_TRUE(rs);
        const auto r = c->ContabDocs(*rs, "SALIDAS", true);
        ASSERT_EQ(r.size(), 2u);
        for (const auto& d : r) {
            EXPECT_EQ(d.contabilizado, confirmada);
            EXPECT_EQ(d.ok, confirmada);
        }
        EXPECT_FALSE(ed->TransaccionIniciada());
        EXPECT_EQ(Vinculo(p + "1").isEmpty(), !confirmada);
        // A sale under ReglasVenta() has three lines: cash, sales and VAT. With no link the
        // voucher id is empty and no line may be found.
        EXPECT_EQ(Lineas(Vinculo(p + "2")).size(), confirmada ? 3 : 0);
    }
}

// The limit is inclusive and works in both directions: 1000.00 against 1000.90 stays, 1000.91 does
// not. In the last case the credit is 0 and gives no line, so the whole 1000 is unbalanced.
TEST_F(cContabilidadTest, OnlyBalancedVouchersWithDebitsStay) {
    Regla("FV", 1, "Debito", "110505", "TOTAL");
    Regla("FV", 2, "Credito", "413595", "SUBTOTAL");
    struct Caso {
        QString total, subtotal;
        bool queda;
    };
    const QList<Caso> casos = {{"1000.00", "1000.90", true}, {"1000.90", "1000.00", true}, {"1000.00", "1000.91", false},
                               {"1000.00", "0", false}};
    int n = 0;
    for (const auto& k : casos) {
        SCOPED_TRACE((k.total + " / " + k.subtotal).toStdString());
        const QString id = QStringLiteral("B%1").arg(++n);
        Postear(Venta(id, id, k.subtotal, "0", k.total));
        EXPECT_EQ(!Vinculo(id).isEmpty(), k.queda);
        EXPECT_EQ(c->ErrorNum(), k.queda ? 0 : 1);
        if (!k.queda) {
            EXPECT_TRUE(c->ErrorDes().contains("quedaría descuadrada"));
            // QString::number() prints a double with up to six significant digits and no trailing
            // zeros: "1000.00" is expected as 1000 and "1000.91" as 1000.91.
            EXPECT_TRUE(c->ErrorDes().endsWith("Debitos: " + QString::number(k.total.toDouble()) + "\r\nCreditos: " +
                                               QString::number(k.subtotal.toDouble())));
            EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM transacciones WHERE NumeroComp = '" + id + "'"), "0");
        }
    }
    // A refused voucher must take its lines with it; a line pointing to a voucher that does not
    // exist would mean a partial rollback.
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM diario WHERE CodTransaccion NOT IN (SELECT IdTransaccion FROM transacciones)"),
              "0");
}

// Rules 1 and 2 balance by themselves at 119, so the three rules that yield no line must be passed
// over without stopping the posting. The second half turns to a document for which no rule yields
// a line.
TEST_F(cContabilidadTest, RulesWithoutLineAreLoggedAndNoLinesAtAllRollBack) {
    Regla("FV", 1, "Debito", "110505", "TOTAL");
    Regla("FV", 2, "Credito", "413595", "TOTAL");
    Regla("FV", 3, "Credito", "FORMAPAGO", "IVA");     // the document names no payment account
    Regla("FV", 4, "Cargo", "240805", "IVA");          // neither side
    Regla("FV", 5, "Credito", "240805", "FLETE");      // a word without amount
    c->IniciarLog();
    Doc d = Venta("R1", "R1");
    // Only rule 3 uses FORMAPAGO here, so the missing payment account affects that rule alone. Its
    // amount, 19, is not zero, so the account is the reason for the missing line.
    d.col["CuentaPuc"] = "NULL";
    ASSERT_TRUE(Postear(d));
    const QString id = Vinculo("R1");
    EXPECT_EQ(Lineas(id), (QStringList{"110505 D119.0000 C0.0000", "413595 D0.0000 C119.0000"}));
    c->FinalizarLog(false);
    const QString log = LeerLog();
    EXPECT_TRUE(log.contains("La regla 3 del interface no produjo cuenta"));
    EXPECT_TRUE(log.contains("La regla 4 del interface tiene la partida [CARGO]"));

    // Every rule gives 0: no line, no voucher, the unbalance error.
    Doc cero = Venta("R2", "R2", "0", "0", "119");
    db().raw().exec("DELETE FROM interface WHERE TD = 'FV'");
    Regla("FV", 1, "Debito", "110505", "SUBTOTAL");
    // Needed because the rules were replaced after a posting had already read the old ones.
    c->PREPARAR();
    Postear(cero);
    EXPECT_EQ(c->ErrorNum(), 1);
    EXPECT_EQ(Vinculo("R2"), "");
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM transacciones WHERE NumeroComp = 'R2'"), "0");
}

TEST_F(cContabilidadTest, ALaterRuleOnTheSameAccountAddsToItsLine) {
    Regla("FV", 1, "Debito", "110505", "TOTAL");
    Regla("FV", 2, "Credito", "110505", "IVA");
    Regla("FV", 3, "Credito", "413595", "SUBTOTAL");
    ASSERT_TRUE(Postear(Venta("A1", "A1", "100", "130", "230")));
    // 230 debit and 130 credit on one account: one line of 100 on the debit side.
    EXPECT_EQ(Lineas(Vinculo("A1")), (QStringList{"110505 D100.0000 C0.0000", "413595 D0.0000 C100.0000"}));
    // The two new rules turn both accounts round. On 110505 the 100 debit meets 230 credit and
    // becomes 130 credit; on 413595 the 100 credit meets 230 debit and becomes 130 debit. A net
    // amount that changes sign has to move to the other side, not stay as a negative.
    Regla("FV", 4, "Credito", "110505", "TOTAL");
    Regla("FV", 5, "Debito", "413595", "TOTAL");
    c->PREPARAR();
    ASSERT_TRUE(Postear(Venta("A2", "A2", "100", "130", "230")));
    EXPECT_EQ(Lineas(Vinculo("A2")), (QStringList{"110505 D0.0000 C130.0000", "413595 D130.0000 C0.0000"}));
}

TEST_F(cContabilidadTest, PaymentFormRowsPostEachFormToItsAccount) {
    Regla("FV", 1, "Debito", "FORMAPAGO", "TOTAL");
    Regla("FV", 2, "Credito", "413595", "TOTAL");
    Doc d = Venta("M1", "M1", "300", "0", "300");
    // MULTIPLE tells the engine to take amounts and accounts from the documentossal_fp rows
    // instead of one account from the document.
    d.col["VariableFP"] = "'MULTIPLE'";
    d.col["CuentaPuc"] = "'MULTIPLE'";
    // 100 + 50 + 150 gives the 300 of the total. Form 1 leads to cash 110505, form 2 to the
    // receivable 130505 and form 3 to the bank 11100501.
    db().raw().exec("INSERT INTO documentossal_fp (ID, IdDoc, FormaPago, Valor) VALUES ('1', 'M1', 1, 100), ('2', 'M1', 2, 50), "
                    "('3', 'M1', 3, 150)");
    ASSERT_TRUE(Postear(d));
    const QString id = Vinculo("M1");
    EXPECT_EQ(Lineas(id), (QStringList{"110505 D100.0000 C0.0000", "11100501 D150.0000 C0.0000", "130505 D50.0000 C0.0000",
                                       "413595 D0.0000 C300.0000"}));
    // The receivable account keeps balances per third party; the group concept is the form's name.
    EXPECT_EQ(db().raw().scalar("SELECT CONCAT(EsPrincipal, '|', ConceptoGrp) FROM diario WHERE CodTransaccion = '" + id +
                                "' AND Cuenta = '130505'"),
              "-1|CREDITO");
    // Imported goods take the cash of imports for a cash payment form; a non-split posting
    // drops the document's split rows.
    d.col["Origen"] = "'IMP'";
    ASSERT_TRUE(Postear(d));
    // Only the cash form moves, from 110505 to 110515, so checking the first line is enough here.
    EXPECT_EQ(Lineas(id).first(), "110515 D100.0000 C0.0000");
    d.col["VariableFP"] = "'CONTADO'";
    // An account number in CuentaPuc is used as it stands, without going through the workstation.
    d.col["CuentaPuc"] = "'11100501'";
    ASSERT_TRUE(Postear(d));
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM documentossal_fp WHERE IdDoc = 'M1'"), "0");
    EXPECT_EQ(Lineas(id), (QStringList{"11100501 D300.0000 C0.0000", "413595 D0.0000 C300.0000"}));
}

TEST_F(cContabilidadTest, AWorkstationWithoutCashAccountWritesNoCashLine) {
    ReglasVenta();
    db().raw().exec("UPDATE puestos SET CuentaCajaPref = NULL WHERE IdPuesto = 1");
    // The expected answer must be queued before posting, and the posting is run with `mudo` false
    // so that the message appears.
    test::answers().answerMessage(vbOK).text("Esta mal definido el Parametro CAJAPUESTO").title("Error en Definicion de Parametros");
    Postear(Venta("C1", "C1"), "SALIDAS", false);
    // SetUp() does not restore the workstation, so it is done here, before the checks, and later
    // tests find their cash account again.
    db().raw().exec("UPDATE puestos SET CuentaCajaPref = '110505' WHERE IdPuesto = 1");
    EXPECT_EQ(c->ErrorNum(), 1);   // only credits were left
    EXPECT_EQ(Vinculo("C1"), "");
}

// The amount is divided by the document's rate: 2000000 / 2000 = 1000 on the dollar line. The
// balance check has to multiply it back, since 1000 debit against 2000000 credit would otherwise
// never agree.
TEST_F(cContabilidadTest, ForeignCurrencyLinesCarryTheRateAndCountInLocalCurrency) {
    Regla("FV", 1, "Debito", "99990501", "TOTAL");
    Regla("FV", 2, "Credito", "413595", "TOTAL");
    Doc d = Venta("F1", "F1", "2000000", "0", "2000000");
    d.col["TasaCambio"] = "2000";
    ASSERT_TRUE(Postear(d));
    const QString id = Vinculo("F1");
    EXPECT_EQ(Lineas(id), (QStringList{"413595 D0.0000 C2000000.0000", "99990501 D1000.0000 C0.0000"}));
    EXPECT_EQ(db().raw().scalar("SELECT Cambio FROM diario WHERE CodTransaccion = '" + id + "' AND Cuenta = '99990501'"),
              "2000.0000");

    struct Caso {
        QString tasa;  // QString(): no column
        QString mensaje;
    };
    const QList<Caso> casos = {{QString(), "no incluye el campo [Tasa de Cambio]"},
                               {"NULL", "no especifica la Tasa de Cambio"},
                               {"0", "Tasa de Cambio = 0 (Cero)"},
                               {"1", "Tasa de Cambio = 1 (Uno)"}};
    int n = 0;
    for (const auto& k : casos) {
        SCOPED_TRACE(k.mensaje.toStdString());
        // F1 is taken by the posting above, so the four refused documents are F2 to F5.
        const QString id = QStringLiteral("F%1").arg(++n + 1);
        Doc e = Venta(id, id, "10", "0", "10");
        e.col["TasaCambio"] = k.tasa;
        test::answers().answerMessage(vbOK).textContains(k.mensaje);
        Postear(e);   // shown in silent mode too
        EXPECT_EQ(Vinculo(e.id), "");
        EXPECT_ALL_ANSWERED();
    }
}

TEST_F(cContabilidadTest, AnApprovedVoucherIsNeverChanged) {
    ReglasVenta();
    Doc d = Venta("P1", "P1");
    ASSERT_TRUE(Postear(d));
    const QString id = Vinculo("P1");
    db().raw().exec("UPDATE transacciones SET Aprobado = -1 WHERE IdTransaccion = '" + id + "'");
    d.col["Total"] = "500";
    test::answers().answerMessage(vbOK).textContains("ya fué abrobada");
    // The total was changed to 500, so an unchanged 119 on the cash line shows that the refusal
    // came before any write.
    EXPECT_FALSE(Postear(d, "SALIDAS", false));
    EXPECT_EQ(Lineas(id).first(), "110505 D119.0000 C0.0000");

    // EstaAprobado reads -1 only as approved.
    for (const auto& [valor, aprobado] : QList<std::pair<QString, bool>>{{"NULL", false}, {"1", false}, {"0", false}, {"-1", true}}) {
        db().raw().exec("UPDATE transacciones SET Aprobado = " + valor + " WHERE IdTransaccion = '" + id + "'");
        EXPECT_EQ(c->EstaAprobado("Transacciones", "IdTransaccion", id), aprobado) << valor.toStdString();
    }
    // The quote in the key has to reach the server as part of the value, not end the text; a key
    // that matches no row counts as not approved.
    EXPECT_FALSE(c->EstaAprobado("Transacciones", "IdTransaccion", "no'existe"));
}

TEST_F(cContabilidadTest, AVoucherWithoutIdIsRepairedOrDeletedOnlyWhenTheUserSaysSo) {
    ReglasVenta();
    // A voucher with the same type and number as the sale, but with an empty id. Its order, 77, is
    // what the repair uses to build the id.
    db().raw().exec("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Orden) VALUES ('', 'FV', 'V1', 77)");
    db().raw().exec("INSERT INTO diario (Asiento, CodTransaccion, Cuenta, Debito) VALUES ('viejo', '', '110505', 5)");
    // The repair sets the id built from the row's order, then the posting starts again.
    ASSERT_TRUE(Postear(Venta("V1", "V1")));
    EXPECT_EQ(Vinculo("V1"), "77");
    EXPECT_EQ(Lineas("77"), (QStringList{"110505 D119.0000 C0.0000", "240805 D0.0000 C19.0000", "413595 D0.0000 C100.0000"}));
    // The old line on 110505 is adopted: it keeps its key "viejo" and takes the new amount, 119
    // instead of 5, as in any re-posting.
    EXPECT_EQ(db().raw().scalar("SELECT Asiento FROM diario WHERE CodTransaccion = '77' AND Cuenta = '110505'"), "viejo");
}

TEST_F(cContabilidadTest, TransfersWithinOneBranchAreNotPosted) {
    Regla("TS", 1, "Debito", "110505", "TOTAL");
    Regla("TS", 2, "Credito", "413595", "TOTAL");
    // The destination workstation belongs to branch 1, the same as the session's, which makes the
    // transfer an internal one.
    db().raw().exec("INSERT INTO puestos (IdPuesto, Nombre, Sucursal) VALUES (2, 'Bodega', 1)");
    Doc d = Venta("T1", "T1");
    // For a transfer, CodTercero holds the name of the destination workstation. Venta() stored the
    // document as an FV sale to C1, so type and destination are changed in the table.
    db().raw().exec("UPDATE documentossalida SET TipoDocumento = 'TS', CodTercero = 'Bodega' WHERE IdDocSal = 'T1'");
    d.tipo = "TS";
    c->IniciarLog();
    Postear(d);
    c->FinalizarLog(false);
    db().raw().exec("DELETE FROM puestos WHERE IdPuesto = 2");
    EXPECT_EQ(Vinculo("T1"), "");
    // Not even the document's header may be logged: the transfer is left out before its posting
    // starts.
    EXPECT_FALSE(LeerLog().contains("Contabilizando"));
}

TEST_F(cContabilidadTest, AClosedMonthTakesNoPosting) {
    ReglasVenta();
    Doc d = Venta("K1", "K1");
    // The month is closed after the document exists, so the refusal concerns the posting alone.
    // SetUp() opens it again for the next test.
    db().raw().exec("UPDATE meses SET Estado = 'C' WHERE IdMes = '2603'");
    EXPECT_FALSE(Postear(d));
    EXPECT_EQ(Vinculo("K1"), "");
}

TEST_F(cContabilidadTest, ANumberThatCannotBeTakenStopsThePosting) {
    ReglasVenta();
    // An asterisk as number asks the engine to take a new one from the counters, which are removed
    // in the next two lines.
    Doc d = Venta("N1", "*");
    db().raw().exec("DELETE FROM comprobantes_consec WHERE Comprobante = 'FV'");
    db().raw().exec("DELETE FROM cajas_res WHERE TipDoc = 'FV'");
    test::answers().answerMessage(vbOK).textContains("No fué posible obtener un nuevo número");
    Postear(d);
    // The table was emptied in SetUp(), so a count of 0 means that no voucher without a valid
    // number was written.
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM transacciones"), "0");
}

TEST_F(cContabilidadTest, TheRunLogHasItsHeaderAndNothingIsWrittenWhileClosed) {
    // Entries outside the span from IniciarLog() to FinalizarLog() are dropped without error, so
    // callers may log without checking whether a run is open.
    c->RegistrarLog("antes");
    c->IniciarLog();
    ASSERT_TRUE(c->LogOk);
    c->RegistrarLog("entrada");
    c->FinalizarLog(false);
    EXPECT_FALSE(c->LogOk);
    c->RegistrarLog("despues");
    const QString log = LeerLog();
    EXPECT_TRUE(QFileInfo(c->RutaLog()).fileName().startsWith("LogContabilidad_"));
    EXPECT_TRUE(log.startsWith("\r\n" + QString(50, '#') + "\r\nUsuario: Contador\r\nFecha: "));
    // The header closes with a second line of 50 signs and the entry follows directly, which also
    // shows that nothing was added after closing.
    EXPECT_TRUE(log.endsWith(QString(50, '#') + "\r\nentrada\r\n"));
    EXPECT_FALSE(log.contains("antes"));
    EXPECT_FALSE(log.contains("despues"));
}

TEST_F(cContabilidadTest, DataGroupsNameTheDocumentTable) {
    // Built without connection or PREPARAR(): naming the table and key of a data group depends
    // only on setGrpDatos(). Group names are accepted in any letter case, and several groups may
    // share one table.
    cContabilidad o;
    EXPECT_EQ(o.TablaGrpDatos(), "");
    o.setGrpDatos("salidas");
    EXPECT_EQ(o.TablaGrpDatos() + "." + o.LlaveGrpDatos(), "documentossalida.IdDocSal");
    o.setGrpDatos("CUENTASCOBRO");
    EXPECT_EQ(o.TablaGrpDatos(), "documentossalida");
    o.setGrpDatos("Entradas_Imp");
    EXPECT_EQ(o.TablaGrpDatos() + "." + o.LlaveGrpDatos(), "documentosentrada.IdDocEnt");
    o.setGrpDatos("CONTENEDORES");
    EXPECT_EQ(o.TablaGrpDatos() + "." + o.LlaveGrpDatos(), "contenedores.Salida");
    EXPECT_EQ(o.ErrorNum(), 0);
    EXPECT_EQ(o.ErrorDes(), "");
    EXPECT_EQ(o.EstadoCls, "LISTA");
}

TEST_F(cContabilidadTest, EveryCommittedVoucherBalances) {
    // Random rules and amounts: whatever the rules make, what stays balances within 0.9.
    auto* g = QRandomGenerator::global();
    // Includes the dollar account, so some vouchers mix currencies. The same account may be drawn
    // for several rules, which also exercises the netting on one line.
    const QStringList cuentas = {"110505", "413595", "240805", "130505", "99990501"};
    const QStringList campos = {"TOTAL", "SUBTOTAL", "IVA", "RETEFUENTE"};
    for (int r = 1; r <= 6; ++r)
        Regla("FV", r, g->bounded(2) ? "Debito" : "Credito", cuentas[g->bounded(cuentas.size())], campos[g->bounded(campos.size())]);
    for (int i = 0; i < 25; ++i) {
        const int sub = g->bounded(1, 5000), iva = g->bounded(0, 900);
        Doc d = Venta(QStringLiteral("R%1").arg(i), QStringLiteral("R%1").arg(i), QString::number(sub), QString::number(iva),
                      QString::number(sub + iva));
        d.col["ReteFuente"] = QString::number(g->bounded(0, 50));
        d.col["TasaCambio"] = "2500";
        // The result is ignored on purpose: random rules often give unbalanced vouchers and those
        // must be refused. Only what was committed is judged below.
        Postear(d);
    }
    // Looks for offenders and expects none. Each amount is multiplied by its line's rate, so a
    // dollar line of 2 at 2500 counts as 5000. The second condition also rejects vouchers whose
    // debits add up to zero or less.
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM (SELECT t.IdTransaccion FROM transacciones t JOIN diario d ON "
                                "d.CodTransaccion = t.IdTransaccion GROUP BY t.IdTransaccion HAVING "
                                "ABS(SUM((d.Debito - d.Credito) * d.Cambio)) > 0.9 OR SUM(d.Debito * d.Cambio) <= 0) x"),
              "0");
    // Ok must be -1 on every voucher that stayed; another value would mean one was committed
    // before its posting was complete.
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM transacciones WHERE Ok <> -1"), "0");
}
