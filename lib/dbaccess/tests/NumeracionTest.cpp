// Document types and numbering against the private server, including many connections taking
// numbers of the same type and branch at once.
#include <gtest/gtest.h>

#include <QScopeGuard>
#include <QSet>
#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <thread>

#include "BaseDatosPrueba.h"
#include "ImprimirQt.h"
#include "NumerosComprobante.h"
#include "RawOdbc.h"
#include "TsrFuente.h"

using namespace telvar::dbaccess;
using telvar::test::answers;

class NumeracionTest : public telvar::test::ScratchDbSuite<NumeracionTest> {
protected:
    static void SetUpTestSuite() {
        ScratchDbSuite::SetUpTestSuite();
        if (!db_) return;
        auto& raw = db().raw();
        prueba::CrearTablasNumeracion(raw);
        raw.exec("INSERT INTO sucursales (IdSucursal, Nombre, Prefijo, Formato) VALUES (1, 'Centro', 'ab', '00000'), "
                 "(2, 'Norte', '', ''), (3, 'Sur', 'S', '0000')");
        raw.exec("INSERT INTO comprobantes (IdComprobante, Descripcion, ManejaKardex, TIMP, AfectaCostos, Modulo, SubModulo, "
                 "Contrapartida) VALUES ('FC', 'Factura de compra', -1, -1, -1, 2, 'ENTRADAS', 'CREDITO'), ('TE', NULL, 0, 0, 0, "
                 "NULL, 'ENTRADAS', NULL)");
        raw.exec("INSERT INTO comprobantes (IdComprobante, Descripcion, ManejaResoluciones) VALUES ('FV', 'Factura de "
                 "venta', -1)");
        raw.exec("INSERT INTO resoluciones (ID, TipDoc, Activa, Prefijo, Formato, Consecutivo) VALUES (7, 'FV', -1, 'fe', "
                 "'000000', 99)");
        raw.exec("INSERT INTO cajas_res (CodCaja, CodRes, TipDoc) VALUES (2, 7, 'FV')");
        // TE's financial discount goes to an account of another class, and FC's other lines do not count.
        raw.exec("INSERT INTO interface (TD, Campo, Cuenta, IdItem) VALUES ('FC', 'SubTotal', '143505', 1), ('FC', 'DtoFin', "
                 "'613505', 2), ('TE', 'DtoFin', '530535', 1)");
        raw.exec("INSERT INTO consecutivos (Tabla, Consecutivo) VALUES ('documentos', 41), ('diario', 0)");
    }
    void SetUp() override {
        ScratchDbSuite::SetUp();
        if (IsSkipped() || HasFailure()) return;
        ed = telvar::test::openTsrADO(db().name());
        ASSERT_TRUE(ed);
    }
    std::unique_ptr<TsrADO> ed;
};

TEST_F(NumeracionTest, LoadingADocumentType) {
    TsrFuente f;
    f.ED = ed.get();
    f.setID("  FC  ");
    EXPECT_EQ(f.ID(), "FC");
    EXPECT_EQ(f.Descripcion(), "Factura de compra");
    EXPECT_TRUE(f.ManejaKardex());
    EXPECT_TRUE(f.ManejaIVA());
    EXPECT_TRUE(f.AfectaCostos());
    EXPECT_TRUE(f.AfectaCostoDtoFn());
    EXPECT_FALSE(f.ManejaResoluciones());
    EXPECT_EQ(f.Modulo(), 2);
    EXPECT_EQ(f.SubModulo(), "ENTRADAS");
    EXPECT_EQ(f.Contrapartida(), "CREDITO");

    // A type with a NULL description keeps nothing of the type loaded before.
    f.setID("TE");
    EXPECT_EQ(f.ID(), "TE");
    EXPECT_EQ(f.Descripcion(), "");
    EXPECT_FALSE(f.ManejaKardex());
    EXPECT_FALSE(f.AfectaCostoDtoFn());
    EXPECT_EQ(f.Modulo(), 0);
    EXPECT_EQ(f.Contrapartida(), "");

    f.setID("FC");
    f.setID("ZZ");
    f.setID("ZZ");
    EXPECT_EQ(f.WARNINGs, "El comprobante [ZZ] No existe\r\nEl comprobante [ZZ] No existe");
    EXPECT_EQ(f.ID(), "");
    EXPECT_FALSE(f.ManejaKardex());
    EXPECT_EQ(f.Descripcion(), "");
    EXPECT_EQ(f.SubModulo(), "");

    f.setID("FC");
    f.setID("   ");
    EXPECT_EQ(f.ID(), "FC");
    EXPECT_FALSE(f.ManejaKardex());

    TsrFuente sinED;
    answers().answerMessage(telvar::vbOK).text("Llamada errada a la Clase [Comprobantes] ");
    sinED.setID("FC");
    EXPECT_EQ(sinED.ID(), "");
}

TEST_F(NumeracionTest, MissingPostingColumnsAreAdded) {
    db().raw().exec("ALTER TABLE comprobantes DROP COLUMN GrupoContab, DROP COLUMN VistaContab");
    TsrFuente f;
    f.ED = ed.get();
    f.setID("FC");
    EXPECT_EQ(f.VistaContab(), "06ContabDE");
    EXPECT_EQ(f.GrupoContab(), "ENTRADAS");
    EXPECT_TRUE(ed->ExisteCampo("comprobantes", "GrupoContab"));
}

TEST_F(NumeracionTest, BranchCounterNumbers) {
    TsrFuente f;
    f.ED = ed.get();
    f.setID("FC");
    QString msg = "x";
    ASSERT_TRUE(f.ConfigConsec(-1, 1, &msg)) << msg.toStdString();
    EXPECT_EQ(msg, "");
    EXPECT_EQ(f.Prefijo(), "ab");
    EXPECT_EQ(f.Formato(), "00000");
    EXPECT_EQ(f.Resolucion(), -1);
    EXPECT_EQ(db().raw().scalar("SELECT ValorActual FROM comprobantes_consec WHERE Comprobante='FC' AND Sucursal=1"), "0");
    EXPECT_EQ(ed->NuevoComprobante(f, 1, -1, &msg), "AB-00001");
    db().raw().exec("UPDATE comprobantes_consec SET ValorActual = 16 WHERE Comprobante='FC' AND Sucursal=1");
    EXPECT_EQ(ed->NuevoComprobante(f, 1), "AB-00017");
    EXPECT_FALSE(ed->TransaccionIniciada());

    ASSERT_TRUE(f.ConfigConsec(-1, 2, &msg));
    EXPECT_EQ(ed->NuevoComprobante(f, 2), "1");

    // Inside the caller's transaction: neither commit nor rollback.
    ASSERT_TRUE(ed->BEGIN());
    EXPECT_EQ(ed->NuevoComprobante(f, 2), "2");
    EXPECT_TRUE(ed->TransaccionIniciada());
    ASSERT_TRUE(ed->ROLLBACK());
    EXPECT_EQ(ed->NuevoComprobante(f, 2), "2");

    EXPECT_FALSE(f.ConfigConsec(-1, 9, &msg));
    EXPECT_EQ(msg, "No existe el comprobante: FC o la Sucursal 9");
    EXPECT_EQ(f.Resolucion(), -1);
    EXPECT_EQ(f.Formato(), "");
}

TEST_F(NumeracionTest, SeveralNumbersInOneTakeAndTheUnusedGivenBackInsideTheirTransaction) {
    TsrFuente f;
    f.ED = ed.get();
    f.setID("FC");
    QString msg;
    ASSERT_TRUE(f.ConfigConsec(-1, 1, &msg));
    db().raw().exec("UPDATE comprobantes_consec SET ValorActual = 8 WHERE Comprobante='FC' AND Sucursal=1");
    EXPECT_EQ(NuevosComprobantes(*ed, f, 1, 3, msg), QStringList({"AB-00009", "AB-00010", "AB-00011"}));
    // Outside their transaction another user may hold later numbers: nothing is given back.
    EXPECT_FALSE(DevolverComprobantes(*ed, "FC", 1, 0, 1, msg));
    ASSERT_TRUE(ed->BEGIN());
    EXPECT_EQ(NuevosComprobantes(*ed, f, 1, 4, msg), QStringList({"AB-00012", "AB-00013", "AB-00014", "AB-00015"}));
    EXPECT_TRUE(DevolverComprobantes(*ed, "FC", 1, 0, 3, msg));
    EXPECT_FALSE(DevolverComprobantes(*ed, "FC", 1, 0, 13, msg));  // never below zero
    ASSERT_TRUE(ed->COMMIT());
    EXPECT_EQ(ed->NuevoComprobante(f, 1), "AB-00013");

    // A resolution's counter the same way.
    f.setID("FV");
    ASSERT_TRUE(f.ConfigConsec(2, 1, &msg));
    ASSERT_TRUE(ed->BEGIN());
    EXPECT_EQ(NuevosComprobantes(*ed, f, 1, 2, msg), QStringList({"FE-000100", "FE-000101"}));
    EXPECT_TRUE(DevolverComprobantes(*ed, "FV", 1, f.Resolucion(), 1, msg));
    ASSERT_TRUE(ed->COMMIT());
    EXPECT_EQ(ed->NuevoComprobante(f, 1), "FE-000101");
    db().raw().exec("UPDATE resoluciones SET Consecutivo = 99 WHERE ID = 7");
}

// A discarded document's number goes back only while it is still the counter's last: once a
// later number was taken, or for a number the counter never gave, nothing moves.
TEST_F(NumeracionTest, ADiscardedNumberIsGivenBackOnlyWhileItIsTheLast) {
    TsrFuente f;
    f.ED = ed.get();
    QString msg;
    for (const char* tipo : {"FC", "FV"}) {
        SCOPED_TRACE(tipo);
        f.setID(tipo);
        ASSERT_TRUE(f.ConfigConsec(2, 1, &msg));
        const QString primero = ed->NuevoComprobante(f, 1);
        const QString segundo = ed->NuevoComprobante(f, 1);
        EXPECT_FALSE(DevolverUltimoComprobante(*ed, f, 1, primero));
        EXPECT_FALSE(DevolverUltimoComprobante(*ed, f, 1, QStringLiteral("X-1")));
        EXPECT_TRUE(DevolverUltimoComprobante(*ed, f, 1, segundo));
        EXPECT_FALSE(DevolverUltimoComprobante(*ed, f, 1, segundo));  // once
        EXPECT_EQ(ed->NuevoComprobante(f, 1), segundo);
    }
    db().raw().exec("UPDATE resoluciones SET Consecutivo = 99 WHERE ID = 7");
}

TEST_F(NumeracionTest, MissingCounterRowIsAnErrorNeverAStaleNumber) {
    TsrFuente f;
    f.ED = ed.get();
    f.setID("FC");
    QString msg;
    ASSERT_TRUE(f.ConfigConsec(-1, 3, &msg));
    EXPECT_EQ(ed->NuevoComprobante(f, 3), "S-0001");
    db().raw().exec("DELETE FROM comprobantes_consec WHERE Comprobante='FC' AND Sucursal=3");
    ASSERT_TRUE(f.ConfigConsec(-1, 3, &msg));  // from the cache, no query
    EXPECT_EQ(ed->NuevoComprobante(f, 3, -1, &msg), "Error");
    EXPECT_EQ(msg, "Ocurrio un Error incrementando el Consecutivo");
    EXPECT_FALSE(ed->TransaccionIniciada());
    EXPECT_EQ(ed->TablaConsec("no_hay_contador"), 0);
}

// A company the upgrade has not reached lacks the counters' procedures: its numbers come from the
// statements, in the same sequence, and the procedures serve again once they are there.
TEST_F(NumeracionTest, ACompanyWithoutTheCountersProceduresNumbersAlike) {
    auto& raw = db().raw();
    raw.exec("INSERT INTO consecutivos (Tabla, Consecutivo) VALUES ('sin_funcion', 4)");
    raw.exec("DROP PROCEDURE sp_tomar_consecutivo");
    raw.exec("DROP PROCEDURE sp_tomar_comprobante");
    const auto volver = qScopeGuard([&] { prueba::CrearFuncionesContador(raw); });
    TsrFuente f;
    f.ED = ed.get();
    f.setID("FC");
    QString msg;
    ASSERT_TRUE(f.ConfigConsec(-1, 2, &msg));
    raw.exec("UPDATE comprobantes_consec SET ValorActual = 30 WHERE Comprobante = 'FC' AND Sucursal = 2");
    EXPECT_EQ(ed->TablaConsec("sin_funcion"), 5) << ed->LastErrorDesc().toStdString();
    EXPECT_EQ(ed->TablaConsec("sin_funcion", 3), 8);
    EXPECT_EQ(ed->NuevoComprobante(f, 2, -1, &msg), "31") << msg.toStdString();
    const auto juntos = ed->TomarNumeros({{"sin_funcion", 2}, {QString(), 1, &f, 2}}, &msg);
    ASSERT_EQ(juntos.size(), 2u) << msg.toStdString();
    EXPECT_EQ(juntos[0].valor, 10);
    EXPECT_EQ(juntos[1].texto, "32");
    for (const int parado : {1, 0}) {
        const TsrADO::SentenciaLigada impedimento{"SELECT 'parado' FROM DUAL WHERE ? = 1", {telvar::ado::ParamValue::of(telvar::Variant(parado))}};
        QString impedido;
        const auto t = ed->TomarNumeros({{"sin_funcion", 2}}, &msg, &impedimento, &impedido);
        EXPECT_EQ(impedido, parado ? "parado" : "");
        EXPECT_EQ(t.size(), parado ? 0u : 1u);
        EXPECT_EQ(db().raw().scalar("SELECT Consecutivo FROM consecutivos WHERE Tabla = 'sin_funcion'"), parado ? "10" : "12");
    }
    // A row that carries the take, written alone first; outside a transaction it carries none.
    const TsrADO::SentenciaLigada fila = ed->NuevoDocLigado("SINF1", "documentossalida", 1, "C1");
    EXPECT_TRUE(ed->TomarNumeros({{"sin_funcion"}}, &msg, nullptr, nullptr, &fila).empty());
    EXPECT_EQ(msg, "No se tomaron los números: una fila que los lleva se escribe dentro de una transacción");
    EXPECT_EQ(ed->LastErrorDesc(), msg);
    ASSERT_TRUE(ed->BEGIN());
    EXPECT_EQ(ed->TomarNumeros({{"sin_funcion"}}, &msg, nullptr, nullptr, &fila).size(), 1u) << msg.toStdString();
    ASSERT_TRUE(ed->COMMIT());
    EXPECT_EQ(db().raw().scalar("SELECT CONCAT(Tabla, Orden, CodTercero) FROM documentos WHERE IdDocumento = 'SINF1'"), "documentossalida1C1");
    EXPECT_EQ(db().raw().scalar("SELECT Consecutivo FROM consecutivos WHERE Tabla = 'sin_funcion'"), "13");
    EXPECT_EQ(ed->TablaConsec("no_hay_contador"), 0);
    EXPECT_EQ(ed->LastErrorDesc(), "No existe el consecutivo [no_hay_contador] en la tabla consecutivos");
    prueba::CrearFuncionesContador(raw);
    auto otra = telvar::test::openTsrADO(db().name());
    ASSERT_TRUE(otra);
    EXPECT_EQ(otra->TablaConsec("sin_funcion"), 14);
    EXPECT_EQ(otra->NuevoComprobante(f, 2), "33");
}

// The counter's procedure answers its number without leaving it as the session's last id: the
// connection takes the session for unchanged by it, and its reads keep streaming on the second
// session of the account.
TEST_F(NumeracionTest, ANumberLeavesTheSessionAsTheCallerHadIt) {
    auto& raw = db().raw();
    raw.exec("INSERT INTO consecutivos (Tabla, Consecutivo) VALUES ('ultimo_id', 70)");
    const auto sesiones = [&] {
        return raw.scalar("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB = '" + db().name() + "'");
    };
    TsrFuente f;
    f.ED = ed.get();
    f.setID("FC");
    QString msg;
    ASSERT_TRUE(f.ConfigConsec(-1, 2, &msg));
    ASSERT_TRUE(ed->OpenRS("SELECT COUNT(*) FROM consecutivos"));
    const QString antes = sesiones();
    ed->CN()->OpenPrepared("SELECT LAST_INSERT_ID(41)", {});
    EXPECT_EQ(ed->TablaConsec("ultimo_id"), 71);
    EXPECT_NE(ed->NuevoComprobante(f, 2), "Error");
    ASSERT_TRUE(ed->OpenRS("SELECT COUNT(*) FROM consecutivos"));
    EXPECT_EQ(sesiones(), antes);
    EXPECT_EQ(ed->CN()->OpenPrepared("SELECT LAST_INSERT_ID()", {})->Fields()[0].Value().toText(), "41");
}

TEST_F(NumeracionTest, CacheIsKeyedByTypeToo) {
    db().raw().exec("INSERT INTO comprobantes (IdComprobante, Descripcion) VALUES ('EM', 'Entrada')");
    db().raw().exec("UPDATE sucursales SET Prefijo = 'ab' WHERE IdSucursal = 1");
    TsrFuente f;
    f.ED = ed.get();
    QString msg;
    f.setID("FC");
    ASSERT_TRUE(f.ConfigConsec(-1, 1, &msg));
    f.setID("EM");
    ASSERT_TRUE(f.ConfigConsec(-1, 1, &msg));  // another type: its own counter row is created
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM comprobantes_consec WHERE Comprobante='EM'"), "1");
    ObjRst o;
    EXPECT_TRUE(f.ExisteObjRs("SUC1", o));
    EXPECT_FALSE(f.ExisteObjRs("SUC5", o));
}

TEST_F(NumeracionTest, ResolutionNumbers) {
    TsrFuente f;
    f.ED = ed.get();
    f.setID("FV");
    ASSERT_TRUE(f.ManejaResoluciones());
    QString msg;
    EXPECT_EQ(ed->NuevoComprobante(f, 1, -1, &msg), "Error");  // ConfigConsec never ran
    EXPECT_EQ(msg, "No se ha establecido una Resolucion de Facturación");
    EXPECT_FALSE(f.ConfigConsec(-1, 1, &msg));
    EXPECT_EQ(msg, "No hay [resoliciones] vinculadas a la Caja -1 para el comprobante [FV]");
    EXPECT_EQ(ed->NuevoComprobante(f, 1, -1, &msg), "Error");
    ASSERT_TRUE(f.ConfigConsec(2, 1, &msg));
    EXPECT_EQ(f.Resolucion(), 7);
    EXPECT_EQ(ed->NuevoComprobante(f, 1), "FE-000100");
}

// The type's read brings the numbering of its cash box or branch: it is then prepared without a
// read of its own (what changed meanwhile is not looked at), and a box without a resolution
// prepares as ever.
TEST_F(NumeracionTest, TheTypesReadBringsItsNumbering) {
    TsrFuente f;
    f.ED = ed.get();
    f.setID("FV", 2, 1);
    ASSERT_EQ(f.ID(), "FV");
    ASSERT_TRUE(f.ManejaResoluciones());
    db().raw().exec("DELETE FROM cajas_res WHERE CodCaja = 2");
    QString msg;
    const bool preparada = f.ConfigConsec(2, 1, &msg);
    db().raw().exec("INSERT INTO cajas_res (CodCaja, CodRes, TipDoc) VALUES (2, 7, 'FV')");
    ASSERT_TRUE(preparada) << msg.toStdString();
    EXPECT_EQ(f.Resolucion(), 7);
    EXPECT_EQ(f.Prefijo(), "fe");
    EXPECT_EQ(f.Formato(), "000000");

    TsrFuente sinCaja;
    sinCaja.ED = ed.get();
    sinCaja.setID("FV", 5, 1);
    EXPECT_EQ(sinCaja.Descripcion(), "Factura de venta");
    EXPECT_FALSE(sinCaja.ConfigConsec(5, 1, &msg));
    EXPECT_EQ(msg, "No hay [resoliciones] vinculadas a la Caja 5 para el comprobante [FV]");

    TsrFuente antes;  // the type's counter row on branch 1
    antes.ED = ed.get();
    antes.setID("FC");
    ASSERT_TRUE(antes.ConfigConsec(-1, 1, &msg)) << msg.toStdString();
    TsrFuente sucursal;
    sucursal.ED = ed.get();
    sucursal.setID("FC", 2, 1);
    EXPECT_FALSE(sucursal.ManejaResoluciones());
    db().raw().exec("UPDATE sucursales SET Prefijo = 'zz' WHERE IdSucursal = 1");
    const bool deSucursal = sucursal.ConfigConsec(2, 1, &msg);
    db().raw().exec("UPDATE sucursales SET Prefijo = 'ab' WHERE IdSucursal = 1");
    ASSERT_TRUE(deSucursal) << msg.toStdString();
    EXPECT_EQ(sucursal.Resolucion(), -1);
    EXPECT_EQ(sucursal.Prefijo(), "ab");
    EXPECT_EQ(sucursal.Formato(), "00000");
}

TEST_F(NumeracionTest, NamedCountersAndRegistryIds) {
    QString id;
    EXPECT_TRUE(ed->NuevoDoc("900123", id, "documentossalida"));
    EXPECT_EQ(id, "0000000042");
    EXPECT_TRUE(ed->NuevoDoc("900123", id, "documentossalida", "x"));
    EXPECT_EQ(id, "x-0000000043");
    EXPECT_EQ(db().raw().scalar("SELECT HechoPor FROM documentos WHERE IdDocumento = 'x-0000000043'"),
              telvar::test::serverInfo().user);
    EXPECT_EQ(ed->TablaConsec("diario"), 1);
    EXPECT_EQ(db().raw().scalar("SELECT UsuarioPC FROM consecutivos WHERE Tabla = 'diario'"), ed->ConectionID());
}

// A counter raised without its read: only inside a transaction, which the next statement's
// LAST_INSERT_ID() and the rollback both see; a missing row raises nothing and says so.
TEST_F(NumeracionTest, ACounterRaisedUnreadServesTheNextStatementsOfItsTransaction) {
    auto& raw = db().raw();
    raw.exec("INSERT INTO consecutivos (Tabla, Consecutivo) VALUES ('lineas', 7)");
    QString error;
    EXPECT_FALSE(SubirConsecutivo(*ed, "lineas", error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(raw.scalar("SELECT Consecutivo FROM consecutivos WHERE Tabla = 'lineas'"), "7");

    ASSERT_TRUE(ed->BEGIN());
    EXPECT_TRUE(SubirConsecutivo(*ed, "lineas", error));
    EXPECT_EQ(ed->CN()->scalar("SELECT LAST_INSERT_ID()"), "8");
    EXPECT_TRUE(SubirConsecutivo(*ed, "lineas", error));
    EXPECT_EQ(ed->CN()->scalar("SELECT LAST_INSERT_ID()"), "9");
    ASSERT_TRUE(ed->ROLLBACK());
    EXPECT_EQ(raw.scalar("SELECT Consecutivo FROM consecutivos WHERE Tabla = 'lineas'"), "7");

    ASSERT_TRUE(ed->BEGIN());
    EXPECT_TRUE(SubirConsecutivo(*ed, "lineas", error));
    ASSERT_TRUE(ed->COMMIT());
    EXPECT_EQ(raw.scalar("SELECT Consecutivo FROM consecutivos WHERE Tabla = 'lineas'"), "8");

    ASSERT_TRUE(ed->BEGIN());
    error.clear();
    EXPECT_FALSE(SubirConsecutivo(*ed, "ninguna", error));
    EXPECT_EQ(error, "No existe el consecutivo [ninguna] en la tabla consecutivos");
    ed->ROLLBACK();
}

// A number is taken once its raise is committed: the connection dying right after the COMMIT
// neither turns it into a failure nor hands it out again.
TEST_F(NumeracionTest, ACommittedNumberIsHandedOutWhenTheConnectionDiesRightAfter) {
    db().raw().exec("INSERT INTO consecutivos (Tabla, Consecutivo) VALUES ('tras_commit', 7)");
    int confirmados = 0;
    QObject::connect(ed.get(), &TsrADO::ConsecutivoConfirmado, [&](const QString& tabla, int n) {
        ++confirmados;
        EXPECT_EQ(tabla, "tras_commit");
        EXPECT_EQ(n, 8);
        db().raw().exec("KILL " + ed->ConectionID());
    });
    EXPECT_EQ(ed->TablaConsec("tras_commit"), 8) << ed->LastErrorDesc().toStdString();
    EXPECT_EQ(confirmados, 1);
    EXPECT_EQ(db().raw().scalar("SELECT Consecutivo FROM consecutivos WHERE Tabla = 'tras_commit'"), "8");
    EXPECT_FALSE(ed->TransaccionIniciada());
}

// Several counters in one statement, a document type's among them: two workstations taking them
// at once never share a number and leave no gap, each counter its own run; one counter that
// cannot number refuses the whole take, and inside a transaction its rollback gives back the rest.
TEST_F(NumeracionTest, NumbersTakenTogether) {
    auto& raw = db().raw();
    raw.exec("INSERT INTO consecutivos (Tabla, Consecutivo) VALUES ('lote_registro', 10), ('lote_lineas', 0)");
    raw.exec("INSERT INTO comprobantes (IdComprobante, Descripcion) VALUES ('LT', 'Lote')");
    TsrFuente f;
    f.ED = ed.get();
    f.setID("LT");
    QString msg;
    ASSERT_TRUE(f.ConfigConsec(-1, 2, &msg)) << msg.toStdString();  // its counter row, before the workstations
    constexpr int kPuestos = 2, kTomas = 40;
    std::vector<std::vector<std::vector<TsrADO::NumeroTomado>>> tomados(kPuestos);
    std::vector<std::thread> puestos;
    const QString base = db().name();
    for (int h = 0; h < kPuestos; ++h)
        puestos.emplace_back([&, h] {
            auto cn = telvar::test::openTsrADO(base);
            if (!cn) return;
            TsrFuente propia;
            propia.ED = cn.get();
            propia.setID("LT");
            QString m;
            if (!propia.ConfigConsec(-1, 2, &m)) return;
            for (int k = 0; k < kTomas; ++k)
                tomados[h].push_back(cn->TomarNumeros({{"lote_registro"}, {QString(), 1, &propia, 2}, {"lote_lineas", 3}}, &m));
        });
    for (auto& p : puestos) p.join();
    QSet<qint64> registros, documentos, lineas;
    for (const auto& puesto : tomados) {
        ASSERT_EQ(puesto.size(), size_t(kTomas));
        for (const auto& t : puesto) {
            ASSERT_EQ(t.size(), 3u);
            registros.insert(t[0].valor);
            EXPECT_EQ(t[1].texto, QString::number(t[1].valor));
            documentos.insert(t[1].valor);
            EXPECT_EQ(t[2].valor % 3, 0) << t[2].valor;  // the last of three of its own
            lineas.insert(t[2].valor / 3);
        }
    }
    for (qint64 v = 1; v <= kPuestos * kTomas; ++v) {
        EXPECT_TRUE(registros.contains(10 + v)) << "registry " << v;
        EXPECT_TRUE(documentos.contains(v)) << "document " << v;
        EXPECT_TRUE(lineas.contains(v)) << "lines " << v;
    }
    EXPECT_EQ(registros.size() + documentos.size() + lineas.size(), size_t(3 * kPuestos * kTomas));

    const QString contadores = "SELECT CONCAT((SELECT GROUP_CONCAT(Consecutivo ORDER BY Tabla) FROM consecutivos WHERE Tabla "
                               "LIKE 'lote%'), '|', (SELECT ValorActual FROM comprobantes_consec WHERE Comprobante = 'LT'))";
    const QString antes = raw.scalar(contadores);
    // A read that goes first in the take's statement: while it answers, nothing is raised.
    for (const int parado : {1, 0}) {
        const TsrADO::SentenciaLigada impedimento{"SELECT CONCAT('parado ', ?) FROM DUAL WHERE ? = 1",
                                              {telvar::ado::ParamValue::of(telvar::Variant("L")),
                                               telvar::ado::ParamValue::of(telvar::Variant(parado))}};
        QString impedido;
        const auto t = ed->TomarNumeros({{"lote_registro"}, {QString(), 1, &f, 2}, {"lote_lineas", 3}}, &msg, &impedimento, &impedido);
        EXPECT_EQ(impedido, parado ? "parado L" : "");
        EXPECT_EQ(t.size(), parado ? 0u : 3u) << msg.toStdString();
        if (parado) EXPECT_EQ(raw.scalar(contadores), antes);
        else EXPECT_EQ(t[2].valor, 3 * (kPuestos * kTomas + 1));
    }
    // A row that carries the take in its RETURNING: both or, rolled back, neither.
    const TsrADO::SentenciaLigada fila = ed->NuevoDocLigado("LOTE1", "documentossalida", 7, "C1");
    for (const bool guardar : {false, true}) {
        ASSERT_TRUE(ed->BEGIN());
        const auto t = ed->TomarNumeros({{QString(), 1, &f, 2}, {"lote_lineas", 3}}, &msg, nullptr, nullptr, &fila);
        EXPECT_EQ(t.size(), 2u) << msg.toStdString();
        ASSERT_TRUE(guardar ? ed->COMMIT() : ed->ROLLBACK());
        EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM documentos WHERE IdDocumento = 'LOTE1'"), guardar ? "1" : "0");
        EXPECT_EQ(raw.scalar("SELECT Consecutivo FROM consecutivos WHERE Tabla = 'lote_lineas'"),
                  QString::number(3 * (kPuestos * kTomas + 1 + int(guardar))));
    }
    const QString tomado = raw.scalar(contadores);
    ASSERT_TRUE(ed->BEGIN());
    EXPECT_TRUE(ed->TomarNumeros({{"lote_registro"}, {QString(), 1, &f, 2}, {"no_hay_lote"}}, &msg).empty());
    EXPECT_EQ(msg, "No existe el consecutivo [no_hay_lote] en la tabla consecutivos");
    ASSERT_TRUE(ed->ROLLBACK());
    EXPECT_EQ(raw.scalar(contadores), tomado);
    raw.exec("UPDATE comprobantes_consec SET ValorActual = -1 WHERE Comprobante = 'LT'");
    EXPECT_TRUE(ed->TomarNumeros({{"lote_registro"}, {QString(), 1, &f, 2}}, &msg).empty());
    EXPECT_EQ(msg, "Ocurrio un Error incrementando el Consecutivo");
    EXPECT_EQ(ed->LastErrorDesc(), "No existe el contador del comprobante [LT]");
}

// A take of several counters meets a transaction holding them in the other order: the server
// undoes the take whole as the deadlock's victim, and it takes them one at a time instead.
TEST_F(NumeracionTest, NumbersTakenTogetherOutlastADeadlock) {
    auto& raw = db().raw();
    raw.exec("INSERT INTO consecutivos (Tabla, Consecutivo) SELECT CONCAT('cruce_', seq), 0 FROM seq_0_to_4");
    auto otra = telvar::test::openTsrADO(db().name());
    ASSERT_TRUE(otra);
    // The other transaction holds the second counter and many rows more: the lighter take is
    // the one undone.
    ASSERT_TRUE(otra->BEGIN());
    for (int k = 1; k <= 4; ++k)  // each by its key: no other row locked
        ASSERT_TRUE(otra->ExecuteSQL(QStringLiteral("UPDATE consecutivos SET Consecutivo = Consecutivo + 100 WHERE Tabla = 'cruce_%1'").arg(k)));
    std::vector<TsrADO::NumeroTomado> tomados;
    QString msg;
    std::thread toma([&] {
        auto cn = telvar::test::openTsrADO(db().name());
        if (cn) tomados = cn->TomarNumeros({{"cruce_0"}, {"cruce_1"}}, &msg);
    });
    // The take holds the first counter and waits for the second; the other asks for the first.
    for (int i = 0; i < 500 && raw.scalar("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB = DATABASE() AND INFO "
                                          "LIKE 'UPDATE consecutivos x%'") == "0";
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(otra->ExecuteSQL("UPDATE consecutivos SET Consecutivo = Consecutivo + 100 WHERE Tabla = 'cruce_0'"));
    ASSERT_TRUE(otra->COMMIT());
    toma.join();
    ASSERT_EQ(tomados.size(), 2u) << msg.toStdString();
    EXPECT_EQ(tomados[0].valor, 101);
    EXPECT_EQ(tomados[1].valor, 101);
}

TEST_F(NumeracionTest, ConcurrentConnectionsNeverRepeatANumber) {
    constexpr int kHilos = 8, kNumeros = 200;
    db().raw().exec("INSERT INTO comprobantes (IdComprobante, Descripcion) VALUES ('CT', 'Cotizacion')");
    db().raw().exec("INSERT INTO comprobantes_consec VALUES ('CT', 2, 0, 0)");
    std::vector<QStringList> tomados(kHilos);
    std::vector<std::thread> hilos;
    const QString base = db().name();
    for (int h = 0; h < kHilos; ++h) {
        hilos.emplace_back([&, h] {
            auto cn = telvar::test::openTsrADO(base);
            if (!cn) return;
            TsrFuente f;
            f.ED = cn.get();
            f.setID("CT");
            QString msg;
            if (!f.ConfigConsec(-1, 2, &msg)) return;
            for (int k = 0; k < kNumeros; ++k) tomados[h] << cn->NuevoComprobante(f, 2, -1, &msg);
        });
    }
    for (auto& t : hilos) t.join();
    QSet<int> vistos;
    int total = 0;
    for (const auto& l : tomados) {
        EXPECT_EQ(l.size(), kNumeros);
        for (const QString& n : l) {
            bool ok = false;
            const int v = n.toInt(&ok);
            ASSERT_TRUE(ok) << n.toStdString();
            EXPECT_FALSE(vistos.contains(v)) << v;
            vistos.insert(v);
            ++total;
        }
    }
    EXPECT_EQ(total, kHilos * kNumeros);
    for (int v = 1; v <= kHilos * kNumeros; ++v) EXPECT_TRUE(vistos.contains(v)) << "gap at " << v;
}

// Connections killed at random while sixteen workstations take numbers: a number is handed out at
// most once, a failed take hands out none, and a kill loses at most the one number it cut off.
TEST_F(NumeracionTest, KilledConnectionsNeverRepeatANumber) {
    constexpr int kHilos = 16, kIntentos = 60, kCadaCuantos = 23;
    db().raw().exec("INSERT INTO comprobantes (IdComprobante, Descripcion) VALUES ('KI', 'Prueba')");
    db().raw().exec("INSERT INTO comprobantes_consec VALUES ('KI', 2, 0, 0)");
    const QString base = db().name();
    std::vector<QList<int>> tomados(kHilos);
    std::vector<int> fallas(kHilos, 0);
    std::mutex mutex;
    std::vector<QString> hilosCN(kHilos);
    std::atomic<int> intentos{0}, vivos{kHilos};
    std::vector<std::thread> hilos;
    for (int h = 0; h < kHilos; ++h) {
        hilos.emplace_back([&, h] {
            std::unique_ptr<TsrADO> cn;
            TsrFuente f;
            for (int k = 0; k < kIntentos; ++k) {
                if (!cn) {
                    cn = telvar::test::openTsrADO(base);
                    if (!cn) break;
                    f.ED = cn.get();
                    f.setID("KI");
                    QString msg;
                    if (!f.ConfigConsec(-1, 2, &msg)) break;
                    std::lock_guard<std::mutex> l(mutex);
                    hilosCN[h] = cn->ConectionID();
                }
                const QString n = cn->NuevoComprobante(f, 2);
                ++intentos;
                bool ok = false;
                const int v = n.toInt(&ok);
                if (ok) {
                    tomados[h] << v;
                } else {
                    EXPECT_EQ(n, "Error");
                    ++fallas[h];
                    std::lock_guard<std::mutex> l(mutex);
                    hilosCN[h].clear();
                    cn.reset();   // a killed connection is replaced
                }
            }
            --vivos;
        });
    }
    // The killer strikes a random workstation every few takes, wherever its statement stands.
    int muertes = 0;
    {
        telvar::test::RawOdbc verdugo(telvar::test::connectionString(base));
        std::mt19937 azar(36);
        int siguiente = kCadaCuantos;
        while (vivos > 0) {
            if (intentos < siguiente) {
                std::this_thread::yield();
                continue;
            }
            siguiente += kCadaCuantos;
            QString victima;
            {
                std::lock_guard<std::mutex> l(mutex);
                victima = hilosCN[azar() % kHilos];
            }
            if (victima.isEmpty()) continue;
            try {
                verdugo.exec("KILL CONNECTION " + victima);
                ++muertes;
            } catch (const std::exception&) {
                // already gone
            }
        }
    }
    for (auto& t : hilos) t.join();
    QSet<int> vistos;
    int entregados = 0, fallidos = 0;
    for (int h = 0; h < kHilos; ++h) {
        fallidos += fallas[h];
        for (int v : tomados[h]) {
            EXPECT_FALSE(vistos.contains(v)) << "number " << v << " handed out twice";
            vistos.insert(v);
            ++entregados;
        }
    }
    const int contador = db().raw().scalar("SELECT ValorActual FROM comprobantes_consec WHERE Comprobante = 'KI'").toInt();
    EXPECT_GT(muertes, 0);
    EXPECT_GT(fallidos, 0);
    EXPECT_EQ(entregados + fallidos, intentos.load());
    for (int v : vistos) EXPECT_LE(v, contador);
    // Every raise that committed was handed out, but for one at most per kill.
    EXPECT_GE(contador, entregados);
    EXPECT_LE(contador - entregados, muertes);
}
