// The SQL console, offscreen, on a scratch database.
#include <QFile>
#include <QTemporaryDir>

#include "Connection.h"
#include "ProgramFolder.h"
#include "ScriptedAnswers.h"
#include "TestSupport.h"
#include "frmClienteSQL.h"

using namespace telvar;
using namespace telvar::test;
using namespace telvar::scripts;

namespace {

class frmClienteSQLTest : public ScratchDbSuite<frmClienteSQLTest> {
protected:
    void SetUp() override {
        ScratchDbSuite::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        db().raw().exec(QStringLiteral("DROP TABLE IF EXISTS t"));
        db().raw().exec(QStringLiteral("CREATE TABLE t (id INT PRIMARY KEY, nombre VARCHAR(20), activo TINYINT(1))"));
        db().raw().exec(QStringLiteral("INSERT INTO t VALUES (1, 'uno', -1), (2, 'dos', 0)"));
        cn_ = ado::Connection::create();
        cn_->Open(db().connectionString());
        consola_ = std::make_unique<ConexionConsolaADO>(cn_);
        w_ = std::make_unique<frmClienteSQL>(*consola_);
        w_->show();
    }
    void tomar(const QString& s) {
        w_->txtSentencia->setPlainText(s);
        w_->CmdLst_Click(0);
    }

    ado::ConnectionPtr cn_;
    std::unique_ptr<ConexionConsolaADO> consola_;
    std::unique_ptr<frmClienteSQL> w_;
};

}  // namespace

TEST_F(frmClienteSQLTest, StatementsAreTakenIntoTheList) {
    EXPECT_EQ(w_->windowTitle(), "Edito SQL");
    EXPECT_TRUE(frmClienteSQL::PuedeAbrir("root"));
    EXPECT_FALSE(frmClienteSQL::PuedeAbrir("Admin"));
    w_->CmdLst_Click(0);  // empty box: nothing
    EXPECT_EQ(w_->Lista().Texto(1, 1), "");
    tomar(QStringLiteral("SELECT 1"));
    w_->CmdLst_Click(1);  // not edited since taken: nothing
    tomar(QStringLiteral("SELECT 2"));
    tomar(QStringLiteral("SELECT a,\nb\nFROM t"));
    ASSERT_EQ(w_->Lista().Filas(), 4);
    EXPECT_EQ(w_->Lista().Texto(1, 0), "1");
    EXPECT_EQ(w_->Lista().Texto(3, 0), "3");
    EXPECT_EQ(w_->Lista().Texto(3, 1), "SELECT a,\r\nb\r\nFROM t");
    EXPECT_EQ(w_->LstScript->rowHeight(2), 3 * w_->LstScript->rowHeight(0));
    // Entering a row puts its statement in the box.
    w_->LstScript->setCurrentCell(1, 1);
    EXPECT_EQ(w_->txtSentencia->toPlainText(), "SELECT 2");
}

TEST_F(frmClienteSQLTest, RunAllReportsEachStatementAndFillsTheGrid) {
    tomar(QStringLiteral("UPDATE t SET nombre = 'x'"));
    tomar(QStringLiteral("SELECT id, nombre, activo FROM t ORDER BY id"));
    answers().answerMessage(vbYes).text("Esta seguro de Ejecutar todo es Script\r\nSe ejecutaran 2 Sentencias");
    answers().answerMessage(vbOK).text("Sentencia No. 1: Se afectaron 2 Registros\r\nSentencia No. 2: ");
    w_->cmdEjecutar_Click(2);
    EXPECT_ALL_ANSWERED();
    ASSERT_EQ(w_->Rejilla->columnCount(), 4);
    ASSERT_EQ(w_->Rejilla->rowCount(), 2);
    EXPECT_EQ(w_->Rejilla->item(0, 2)->text(), "x");
    EXPECT_EQ(w_->Rejilla->item(0, 3)->checkState(), Qt::Checked);
    EXPECT_EQ(w_->Rejilla->item(1, 3)->checkState(), Qt::Unchecked);

    // A query without rows leaves the grid empty with its columns.
    EXPECT_EQ(w_->ExecuteSentencia(QStringLiteral("SELECT id FROM t WHERE id < 0")), "");
    EXPECT_EQ(w_->Rejilla->rowCount(), 0);
    EXPECT_EQ(w_->Rejilla->columnCount(), 2);

    // Export beside the program.
    QTemporaryDir dir;
    ProgramFolder::setPath(dir.path());
    answers().answerMessage(vbOK).text("Ok");
    w_->cmdExportar_Click();
    EXPECT_TRUE(QFile::exists(dir.filePath("DatosExportados.xls")));
}

TEST_F(frmClienteSQLTest, EmptyListSyntaxErrorsAndLeaving) {
    answers().answerMessage(vbYes).textContains("Se ejecutaran 1 Sentencias");
    answers().answerMessage(vbOK).text("Sentencia No. 1: Se afectaron 0 Registros");
    w_->cmdEjecutar_Click(0);

    w_->txtSentencia->setPlainText(QStringLiteral("SELEC mal FROM t"));
    answers().answerMessage(vbOK).text(
        "La Sentencia se ejecuto con errores, Revise las Palabras Reservadas o los Nombres de Campo");
    w_->cmdEjecutar_Click(1);
    w_->txtSentencia->setPlainText(QStringLiteral("SELECT * FROM no_hay"));
    answers().answerMessage(vbOK).text("Nombre de tabla o consulta incorrecto");
    w_->cmdEjecutar_Click(1);

    answers().answerMessage(vbNo).title("Salir del Editor");
    w_->cmdSalir_Click();
    EXPECT_TRUE(w_->isVisible());
    answers().answerMessage(vbYes).title("Salir del Editor");
    w_->cmdSalir_Click();
    EXPECT_FALSE(w_->isVisible());
}

TEST_F(frmClienteSQLTest, OtherErrorsAskAbortRetryOrIgnore) {
    tomar(QStringLiteral("INSERT INTO t VALUES (1, 'otra', 0)"));
    tomar(QStringLiteral("UPDATE t SET nombre = 'x' WHERE id = 2"));
    answers().answerMessage(vbYes).textContains("Se ejecutaran 2 Sentencias");
    answers().answerMessage(vbIgnore).title("Error inesperado").textContains("Ocurrió el error 1062: ");
    answers().answerMessage(vbOK).text("Sentencia No. 2: Se afectaron 1 Registros");
    w_->cmdEjecutar_Click(2);
    EXPECT_ALL_ANSWERED();

    // Retry runs the statement again; Abort ends the run.
    w_->txtSentencia->setPlainText(QStringLiteral("INSERT INTO t VALUES (1, 'otra', 0)"));
    answers().answerMessage(vbRetry).textContains("Ocurrió el error 1062: ");
    answers().answerMessage(vbAbort).textContains("Ocurrió el error 1062: ");
    w_->cmdEjecutar_Click(1);
    EXPECT_ALL_ANSWERED();
}

// "Abrir Script..." runs the whole file as one all-or-nothing script: what a definition made
// permanent stays, everything after it is rolled back with the failing statement.
TEST_F(frmClienteSQLTest, OpenScriptRunsTheFileAllOrNothing) {
    QTemporaryDir dir;
    auto escribir = [&](const char* nombre, const QByteArray& texto) {
        const QString ruta = dir.filePath(QString::fromLatin1(nombre));
        QFile f(ruta);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto);
        return ruta;
    };
    answers().answerOpenFile(escribir("bien.sql", "INSERT INTO t VALUES (3, 'tres', 0);\r\n"
                                                  "UPDATE t SET nombre = 'UNO' WHERE id = 1;\r\n"));
    w_->CargarTxt_Click();
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(db().raw().scalar("SELECT GROUP_CONCAT(nombre ORDER BY id) FROM t"), "UNO,dos,tres");

    answers().answerOpenFile(escribir("mal.sql", "INSERT INTO t VALUES (4, 'cuatro', 0);\r\n"
                                                 "CREATE TABLE t2 (id INT) ENGINE=InnoDB;\r\n"
                                                 "INSERT INTO t VALUES (5, 'cinco', 0);\r\n"
                                                 "INSERT INTO t VALUES (5, 'repetido', 0);\r\n"));
    w_->CargarTxt_Click();
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(db().raw().scalar("SELECT GROUP_CONCAT(id ORDER BY id) FROM t"), "1,2,3,4");
    EXPECT_EQ(cn_->scalar(QStringLiteral("SELECT @@autocommit")), "1");

    // A file that cannot be read is trapped; Retry asks again, Abort ends.
    const QString falta = dir.filePath(QStringLiteral("no_hay.sql"));
    answers().answerOpenFile(falta);
    answers().answerMessage(vbRetry).title("Error inesperado").textContains(QString::fromUtf8("Ocurrió el error # :53: "));
    answers().answerMessage(vbAbort).title("Error inesperado").textContains(QString::fromUtf8("Ocurrió el error # :53: "));
    w_->CargarTxt_Click();
    EXPECT_ALL_ANSWERED();
}
