// The engine with the session's connection object: a stored script run through TsrADO's own
// runner, the table model reading through it, and the console on it.
#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include "AdaptadoresTsrADO.h"
#include "CompanyDbSuite.h"
#include "OpenTsrADO.h"
#include "frmClienteSQL.h"
#include "ScriptedAnswers.h"
#include "Scripts.h"
#include "SesionPrg.h"
#include "VbDate.h"

using namespace telvar;
using namespace telvar::test;
using namespace telvar::scripts;

namespace {

class SesionTsrADOTest : public CompanyDbSuite<SesionTsrADOTest> {
protected:
    void SetUp() override {
        CompanyDbSuite::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        Sesion() = SesionPrg{};
        Sesion().fechaProg = VbDate::fromQDate(QDate(2026, 3, 15));
        Sesion().puesto = 1;
        ed_ = telvar::test::openTsrADO(db().name());
        ASSERT_TRUE(ed_);
    }
    void TearDown() override { Sesion() = SesionPrg{}; }
    std::unique_ptr<dbaccess::TsrADO> ed_;
};

}  // namespace

TEST_F(SesionTsrADOTest, MonthApprovalThroughTheConnectionObject) {
    auto& raw = db().raw();
    // Entries go before transactions, because their foreign key restricts deleting a transaction
    // still in use.
    raw.exec(QStringLiteral("DELETE FROM diario"));
    raw.exec(QStringLiteral("DELETE FROM transacciones"));
    raw.exec(QStringLiteral("DELETE FROM saldos"));
    raw.exec(QStringLiteral("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, Mes, Sucursal) "
                            "VALUES ('W1', 'CE', '1', '2026-03-02', '2603', 1)"));
    // The two entries balance, 30 on each side, in the working month.
    raw.exec(QStringLiteral("INSERT INTO diario (Asiento, CodTransaccion, Cuenta, Debito, Credito, Cambio) VALUES "
                            "('X1', 'W1', '110505', 30, 0, 1), ('X2', 'W1', '413505', 0, 30, 1)"));
    auto s = Scripts::Global().IdScr(QStringLiteral("AprobarMes"));
    // Parameters are given as name = value text and must be set before GenerarSQL, which builds
    // StrSQL from them.
    s->setParametro(QStringLiteral("ACCION = AP"));
    s->setParametro(QStringLiteral("SW = -1"));
    ASSERT_TRUE(Scripts::Global().GenerarSQL(*s));
    bool ok = false;
    QString texto = s->StrSQL;
    const QString resultado = ed_->ExecuteScript(QString(), texto, ok, true);
    ASSERT_TRUE(ok) << resultado.toStdString();
    // The runner has to close the transaction it worked in, or later statements on ed_ would still
    // be inside it.
    EXPECT_FALSE(ed_->TransaccionIniciada());
    EXPECT_EQ(raw.scalar("SELECT CONCAT(PreAprobado, '/', Aprobado, '/', Ok) FROM transacciones WHERE IdTransaccion = 'W1'"),
              "-1/-1/-1");
    // Approval also carries the entries to the balances: the debit of 30 appears under its account
    // and month.
    EXPECT_EQ(raw.scalar("SELECT CAST(DebitoPAP AS DECIMAL(9,2)) FROM saldos WHERE Mes = '2603' AND Cuenta = '110505'"),
              "30.00");
}

TEST_F(SesionTsrADOTest, TableModelAndConsoleOnTheConnectionObject) {
    Tablas ts;
    // The model reads table definitions through the same connection object the scripts run on.
    ts.CnADO = LectorDefinicion(*ed_);
    const TablaPtr t = ts.Add(QStringLiteral("saldos"));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Indices().Item(QStringLiteral("PrimaryKey"))->Strcampos(), "Sucursal,Mes,Cuenta");

    ConexionConsolaTsrADO cn(*ed_);
    frmClienteSQL w(cn);
    // The outcome comes back as text here, so no message answer is queued for it.
    EXPECT_EQ(w.ExecuteSentencia(QStringLiteral("UPDATE tiposcliente SET Porcentaje = Porcentaje + 1 WHERE IdTipoCliente = 1")),
              "Se afectaron 1 Registros");
    w.txtSentencia->setPlainText(QStringLiteral("SELECT * FROM no_hay"));
    // The answer is queued before the click because the message appears while the click is being
    // handled.
    answers().answerMessage(vbOK).text("Nombre de tabla o consulta incorrecto");
    w.cmdEjecutar_Click(1);

    // A script file runs on the session's connection, in its database, not only loads.
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("s.sql")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("UPDATE tiposcliente SET Porcentaje = 50 WHERE IdTipoCliente = 1;\r\n");
    // Closing writes out the buffered text, so the runner finds the whole statement when it opens
    // the file by name.
    f.close();
    bool ok = false;
    cn.ExecuteScript(f.fileName(), ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(db().raw().scalar("SELECT CAST(Porcentaje AS DECIMAL(9,2)) FROM tiposcliente WHERE IdTipoCliente = 1"),
              "50.00");
    EXPECT_FALSE(ed_->TransaccionIniciada());

    // The script sees the session's working date and month, as set on the session's connection.
    ASSERT_TRUE(ed_->ExecuteSQL(QStringLiteral("SET @FechaProg = '2026/03/15', @MesACT = '2603', @TipEmp = 2")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The sum shows that @TipEmp arrives as a number: 2 + 1 gives 3, and the whole text becomes
    // '2603 2026/03/15 3'.
    f.write("UPDATE tiposcliente SET TipoCliente = CONCAT(@MesACT, ' ', @FechaProg, ' ', @TipEmp + 1) WHERE IdTipoCliente = 1;\r\n");
    f.close();
    cn.ExecuteScript(f.fileName(), ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(db().raw().scalar("SELECT TipoCliente FROM tiposcliente WHERE IdTipoCliente = 1"), "2603 2026/03/15 3");
}
