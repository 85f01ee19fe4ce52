// Voucher numbering: the renumbering of one type in the branch (backup first, all or nothing) and
// the control that logs numbers missing from a sequence.
#include "HerramientasSuite.h"

#include <QFile>
#include <QScopeGuard>

#include <atomic>
#include <thread>

#include "CierreAnio.h"
#include "ControlConsecutivos.h"
#include "RawOdbc.h"
#include "StatementObserver.h"
#include "ReenumerarConsecutivos.h"
#include "VentanasDatos.h"

using namespace telvar;
using namespace telvar::tools;
using telvar::test::answers;

class ConsecutivosTest : public fixtures::HerramientasSuite<ConsecutivosTest> {
protected:
    void SetUp() override {
        HerramientasSuite::SetUp();
        if (IsSkipped() || HasFailure()) return;
        Vaciar({"transacciones"});
        Sesion().usuario = QStringLiteral("root");
        Sesion().sucursal = 1;
        Sesion().pda = VbDate::dateSerial(2026, 1, 1);
        bk = QStringLiteral("bk_") + ed->BaseDatosActiva();
        forms::VentanaDatos::setAbridorArchivos([this](const QString& ruta) { abiertos << ruta; });
    }
    void TearDown() override {
        forms::VentanaDatos::setAbridorArchivos({});
        Sesion().dialogoParametros = nullptr;
        if (!bk.isEmpty()) raw().exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(bk));
        HerramientasSuite::TearDown();
    }
    // Vouchers "id:number:date" of the type in branch 1.
    void Comprobantes(const char* tipo, const QStringList& filas, int sucursal = 1) {
        for (const QString& f : filas) {
            const QStringList c = f.split(u':');
            raw().exec(QStringLiteral("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, Mes, Sucursal, Orden) "
                                      "VALUES ('%1', '%2', '%3', %4, '2603', %5, %6)")
                           .arg(c[0], QLatin1String(tipo), c[1], c[2].isEmpty() ? QStringLiteral("NULL") : u'\'' + c[2] + u'\'')
                           .arg(sucursal)
                           .arg(c[0].mid(1).toInt()));
        }
    }
    QString Numeros() {
        return q("SELECT GROUP_CONCAT(CONCAT(IdTransaccion, '=', NumeroComp, '/', Orden) ORDER BY IdTransaccion) FROM transacciones");
    }
    void Renumerar(const char* tipo, const char* descripcion) {
        answers().answerInput(QString::fromLatin1(tipo)).title(QStringLiteral("Reenumerar comprobante"));
        answers().answerMessage(vbYes).text(QStringLiteral("Esta seguro(a) que desea reenumerar el comprobante << ") +
                                            QString::fromLatin1(descripcion) + QStringLiteral(" >>"));
    }
    QString Log() {
        if (abiertos.size() != 1) return QStringLiteral("<%1 logs>").arg(abiertos.size());
        QFile f(abiertos.takeFirst());
        f.open(QIODevice::ReadOnly);
        QStringList l = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // The lines of the listing, after the log's own header.
        QStringList r;
        for (const QString& s : l)
            if (s.startsWith(QStringLiteral("El documento")) || s.startsWith(QStringLiteral("Falta"))) r << s;
        return r.join(u'|');
    }
    QString bk;
    QStringList abiertos;
};

TEST_F(ConsecutivosTest, VouchersAreNumberedAgainInDateOrderWithTheCounterAtTheLast) {
    // Without prefix the old numbers of one date sort as numbers: 9 before 10.
    Comprobantes("RC", {"T1:10:2026-03-02", "T2:9:2026-03-02", "T3:3:2026-03-01"});
    Comprobantes("RC", {"T4:B-1:2026-03-01"}, 2);
    Comprobantes("FV", {"T5:1:2026-03-05"});
    Renumerar("RC", "RECIBO DE CAJA");
    answers().answerMessage(vbOK).text(QStringLiteral("Procso Terminado"));
    ReenumerarConsecutivos(*ed).mnuReenumerarConsec_Click();
    EXPECT_EQ(Numeros(), "T1=3/3,T2=2/2,T3=1/1,T4=B-1/4,T5=1/5");
    EXPECT_EQ(q("SELECT ValorActual FROM comprobantes_consec WHERE Comprobante = 'RC' AND Sucursal = 1"), "3");
    // The copy of the vouchers as they were.
    const QString copia = q(QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = '%1'").arg(bk));
    EXPECT_TRUE(copia.startsWith(QStringLiteral("transacciones_"))) << copia.toStdString();
    EXPECT_EQ(q(QStringLiteral("SELECT GROUP_CONCAT(NumeroComp ORDER BY IdTransaccion) FROM `%1`.`%2`").arg(bk, copia)),
              "10,9,3");
    EXPECT_FALSE(ed->TransaccionIniciada());
}

// A workstation numbers and saves a voucher of the type while the run goes: it waits for the
// run's end and keeps its own number; only the vouchers the run read are numbered again.
TEST_F(ConsecutivosTest, AVoucherSavedDuringTheRunWaitsAndKeepsItsNumber) {
    Comprobantes("RC", {"T1:10:2026-03-02", "T2:9:2026-03-02"});
    test::RawOdbc estacion(db().connectionString());
    const QString id = estacion.scalar("SELECT CONNECTION_ID()");
    std::thread hilo;
    std::atomic<bool> guardado{false};
    bool leido = false, lanzado = false;
    ado::setStatementObserver([&](const ado::Connection&, const QString& sql) {
        if (lanzado) return;
        if (!leido) {
            leido = sql.startsWith(QStringLiteral("SELECT")) && !sql.contains(QStringLiteral("COUNT(*)")) &&
                    sql.contains(QStringLiteral("FROM transacciones WHERE Sucursal"));
            return;
        }
        // Right after the run read its vouchers, the workstation saves one; the run goes on once
        // the save is done or under way on the server.
        lanzado = true;
        hilo = std::thread([&] {
            estacion.exec("UPDATE comprobantes_consec SET ValorActual = ValorActual + 1 WHERE Comprobante = 'RC' AND Sucursal = 1");
            estacion.exec("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, Mes, Sucursal, Orden) "
                          "VALUES ('T9', 'RC', '20000', '2026-03-03', '2603', 1, 9)");
            guardado = true;
        });
        while (!guardado && raw().scalar("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = " + id +
                                         " AND INFO LIKE 'UPDATE comprobantes_consec%'") == "0") {
        }
    });
    Renumerar("RC", "RECIBO DE CAJA");
    answers().answerMessage(vbOK).text(QStringLiteral("Procso Terminado"));
    ReenumerarConsecutivos(*ed).mnuReenumerarConsec_Click();
    ado::setStatementObserver({});
    if (hilo.joinable()) hilo.join();
    EXPECT_TRUE(lanzado);
    EXPECT_EQ(Numeros(), "T1=2/2,T2=1/1,T9=20000/9");
}

TEST_F(ConsecutivosTest, ABranchPrefixAndFormatShapeTheNewNumbers) {
    const struct {
        const char* formato;
        const char* esperado;
    } casos[] = {{"0000", "T1=A-0002/2,T2=A-0001/1"}, {"", "T1=A-2/2,T2=A-1/1"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.formato);
        raw().exec("DELETE FROM transacciones");
        // Two runs in one second would name the same backup table, whose copy then fails.
        raw().exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(bk));
        raw().exec(QStringLiteral("UPDATE sucursales SET Prefijo = 'A', Formato = '%1' WHERE IdSucursal = 1").arg(c.formato));
        // With a prefix the old numbers sort as text: A-10 before A-9.
        Comprobantes("RC", {"T1:A-9:2026-03-02", "T2:A-10:2026-03-02"});
        Renumerar("RC", "RECIBO DE CAJA");
        answers().answerMessage(vbOK).text(QStringLiteral("Procso Terminado"));
        ReenumerarConsecutivos(*ed).mnuReenumerarConsec_Click();
        EXPECT_EQ(Numeros(), c.esperado);
        EXPECT_ALL_ANSWERED();
    }
}

TEST_F(ConsecutivosTest, AFailureInsideTheTransactionLeavesEveryOldNumber) {
    Comprobantes("RC", {"T1:5:2026-03-02", "T2:4:2026-03-03"});
    raw().exec("CREATE TRIGGER tst_consec_bu BEFORE UPDATE ON comprobantes_consec FOR EACH ROW "
               "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'");
    Renumerar("RC", "RECIBO DE CAJA");
    answers().answerMessage(vbOK).text(
        QStringLiteral("Proceso Cancelado por ROLLBACK\r\nNo fue posible Actualizar la tabla [comprobantes_consec]"));
    ReenumerarConsecutivos(*ed).mnuReenumerarConsec_Click();
    raw().exec("DROP TRIGGER tst_consec_bu");
    EXPECT_EQ(Numeros(), "T1=5/1,T2=4/2");
    EXPECT_FALSE(ed->TransaccionIniciada());
}

// On a year "Cerrar Año" closed, the vouchers keep their numbers: refused before anything,
// naming the month, with no copy made.
TEST_F(ConsecutivosTest, AClosedYearsVouchersKeepTheirNumbers) {
    Comprobantes("RC", {"T1:5:2026-03-02", "T2:4:2026-03-03"});
    const auto reabrir = qScopeGuard([this] { raw().exec("UPDATE meses SET Estado = 'A'"); });
    ASSERT_FALSE(schema::CierreAnio::CerrarMesesAnioAnterior(*ed, QStringLiteral("2027")).isEmpty());
    Renumerar("RC", "RECIBO DE CAJA");
    answers().answerMessage(vbOK).title(QStringLiteral("Mes cerrado")).textContains(
        QStringLiteral("el Mes Marzo (2603) ya esta cerrado y sus comprobantes conservan su número"));
    ReenumerarConsecutivos(*ed).mnuReenumerarConsec_Click();
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(Numeros(), "T1=5/1,T2=4/2");
    EXPECT_EQ(q(QStringLiteral("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = '%1'").arg(bk)), "0");
}

TEST_F(ConsecutivosTest, OnlyRootRenumbersAndOnlyAKnownTypeWithVouchers) {
    Comprobantes("RC", {"T1:5:2026-03-02"});
    Sesion().usuario = QStringLiteral("Admin");
    answers().answerMessage(vbOK).text(QStringLiteral("Usted no posee privilegios suficientes para realizar este procedimiento"));  // told, nothing else asked
    ReenumerarConsecutivos(*ed).mnuReenumerarConsec_Click();
    EXPECT_ALL_ANSWERED();
    Sesion().usuario = QStringLiteral("ROOT");
    answers().cancel(Question::Kind::Input);
    ReenumerarConsecutivos(*ed).mnuReenumerarConsec_Click();
    answers().answerInput(QStringLiteral("R'"));
    ReenumerarConsecutivos(*ed).mnuReenumerarConsec_Click();
    // A type without vouchers in the branch ends after the question, without a backup.
    Renumerar("FV", "FACTURA DE VENTA");
    ReenumerarConsecutivos(*ed).mnuReenumerarConsec_Click();
    EXPECT_EQ(Numeros(), "T1=5/1");
    EXPECT_EQ(q(QStringLiteral("SELECT COUNT(*) FROM information_schema.schemata WHERE schema_name = '%1'").arg(bk)), "0");
}

TEST_F(ConsecutivosTest, TheNextNumberKeepsPrefixAndWidth) {
    const struct {
        const char* numero;
        const char* siguiente;
    } casos[] = {{"000458", "000459"}, {"FV-0099", "FV-0100"}, {"A-999", "A-1000"}, {"7", "8"}, {"FV-", "FV-1"}, {"", "1"}};
    for (const auto& c : casos)
        EXPECT_EQ(ControlConsecutivos::SumarExpresion(QString::fromLatin1(c.numero)), QString::fromLatin1(c.siguiente)) << c.numero;
}

TEST_F(ConsecutivosTest, TheControlLogsGapsUndatedRowsAndDatesGoingBack) {
    Sesion().dialogoParametros = [](TsrParametros& p) {
        p.Item(QStringLiteral("TipoComprobante")).setValor(Variant(QStringLiteral("RC")));
        return true;
    };
    Comprobantes("RC", {"T1:0008:2025-12-30", "T2:0009:2026-03-02", "T3:0011:", "T4:0012:2026-01-05",
                        "T5:0013:2026-01-05"});
    Comprobantes("FV", {"T6:0001:2026-03-02"});
    ControlConsecutivos(*ed).mnuControlConsec_Click();
    // The row after a gap is passed over again, its date check with it.
    EXPECT_EQ(Log(), "El documento: 0008 Tiene fecha incoherente|El documento: 0011 No tiene fecha|"
                     "Falta consecutivo: 0010|El documento: 0011 No tiene fecha");

    // A sequence lost for longer than the view has rows ends the walk.
    raw().exec("DELETE FROM transacciones");
    Comprobantes("RC", {"T1:1:2026-03-02", "T2:6:2026-03-02", "T3:7:2026-03-02"});
    answers().answerMessage(vbOK).text(QStringLiteral("La Secuencia termino de manera inesperada"));
    ControlConsecutivos(*ed).mnuControlConsec_Click();
    EXPECT_EQ(Log(), "Falta consecutivo: 2|Falta consecutivo: 3|Falta consecutivo: 4|Falta consecutivo: 5");

    // No rows: no log and no message.
    raw().exec("DELETE FROM transacciones");
    ControlConsecutivos(*ed).mnuControlConsec_Click();
    EXPECT_TRUE(abiertos.isEmpty());
}
