// Script runner texts and splitting rules, checked byte for byte against a recording connection.
#include <gtest/gtest.h>

#include "ImprimirQt.h"

#include <QStringList>

#include "EjecutorScript.h"
#include "QuestionSeam.h"
#include "ScriptedQuestions.h"
#include "UnansweredQuestion.h"
#include <stdexcept>
#include "TraductorErrores.h"

using namespace telvar::dbaccess;

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString DASH = QString(51, u'-');

class ConexionGrabadora : public ConexionScript {
public:
    QStringList enviadas;
    QStringList eventos;   // BEGIN / COMMIT / ROLLBACK / viewer texts
    QStringList falla;     // statements containing one of these fail
    QStringList confirman; // statements containing one of these commit implicitly
    QString lanza;         // a statement containing it throws, `lanzaVeces` times
    int lanzaVeces = 0;
    bool transaccion = false;
    bool fallaBegin = false, fallaCommit = false;
    int numero = 0;
    QString desc;
    QString usuario = QStringLiteral("ana");
    int linea = -1;

    bool EjecutarSentencia(QString& s) override {
        s = s.trimmed();
        enviadas << s;
        if (!lanza.isEmpty() && s.contains(lanza) && lanzaVeces > 0) {
            --lanzaVeces;
            numero = 2013;
            desc = QStringLiteral("Lost connection");
            throw std::runtime_error("conexion perdida");
        }
        for (const QString& f : falla)
            if (s.contains(f)) {
                numero = 1146;
                desc = QStringLiteral("Table 'x.y' doesn't exist");
                return false;
            }
        numero = 0;
        desc.clear();
        return true;
    }
    int UltimoErrorNumero() const override { return numero; }
    QString UltimoErrorDescripcion() const override { return desc; }
    bool IniciarTransaccion() override {
        eventos << "BEGIN";
        if (fallaBegin) return false;
        transaccion = true;
        return true;
    }
    bool ConfirmarTransaccion() override {
        eventos << "COMMIT";
        if (fallaCommit) return false;
        transaccion = false;
        return true;
    }
    bool DeshacerTransaccion() override {
        eventos << "ROLLBACK";
        transaccion = false;
        return true;
    }
    bool HayTransaccion() const override { return transaccion; }
    // Work stays pending until a statement holding one of `confirman` commits it.
    bool TrabajoPendiente() override {
        for (const QString& c : confirman)
            if (enviadas.last().contains(c)) return false;
        return true;
    }
    void FijarLinea(int i) override { linea = i; }
    QString UsuarioConexion() const override { return usuario; }
    void MostrarTexto(const QString& t) override { eventos << "VER:" + t; }
    void Avisar(const QString& t) override { eventos << "MSG:" + t; }
    bool ModoDepuracion() const override { return false; }
};

struct Corrida {
    QString reporte, resultado, script;
    bool ok = false;
};

Corrida Correr(ConexionGrabadora& cn, const QString& script, OpcionesScript op = {}) {
    Corrida c;
    c.script = script;
    EjecutorScript ej(cn);
    c.reporte = ej.Ejecutar(op, c.script, c.ok, c.resultado);
    return c;
}

QString Ok(int n, const QString& s) {
    return DASH + CRLF + "# SENTENCIA " + QString::number(n) + CRLF + s + CRLF + "# Se ejecutó correctamente" + CRLF;
}

QString Reporte(int n, const QString& log, const QString& errores) {
    return "Cantidad de Sentencias Ejecutadas: " + QString::number(n) + CRLF + CRLF + "SENTENCIAS EJECUTADAS: " +
           CRLF + log + CRLF + CRLF + CRLF + "ERRERES ENCONTRADOS: " + CRLF + errores;
}

}  // namespace

TEST(EjecutorScript, JoinsLinesUntilTheTerminatorAndWritesTheReport) {
    ConexionGrabadora cn;
    auto c = Correr(cn, "INSERT INTO t VALUES (1);\r\nUPDATE t SET a = 1\r\n WHERE b = 2;");
    const QString upd = "UPDATE t SET a = 1\r\n WHERE b = 2;";
    EXPECT_EQ(cn.enviadas, QStringList({"INSERT INTO t VALUES (1);", upd}));
    EXPECT_TRUE(c.ok);
    const QString log = Ok(1, "INSERT INTO t VALUES (1);") + Ok(2, upd);
    EXPECT_EQ(c.resultado, log);
    EXPECT_EQ(c.reporte, Reporte(2, log, ""));
    EXPECT_EQ(cn.linea, 4);  // number of lines after a full run
}

TEST(EjecutorScript, SplittingRules) {
    struct Caso {
        const char* nombre;
        QString script;
        QStringList esperadas;
        bool ok = true;
    } casos[] = {
        {"LF and CR alone end lines", "SELECT 1;\nSELECT 2;\rSELECT 3;", {"SELECT 1;", "SELECT 2;", "SELECT 3;"}},
        {"-- comment with LF ends at its line", "-- first\nINSERT INTO t VALUES (1);\nINSERT INTO t VALUES (2);",
         {"INSERT INTO t VALUES (1);", "INSERT INTO t VALUES (2);"}},
        {"# comment with LF ends at its line", "INSERT INTO t VALUES (1);\n# note\nINSERT INTO t VALUES (2); # more\nINSERT INTO t VALUES (3);",
         {"INSERT INTO t VALUES (1);", "INSERT INTO t VALUES (2);", "INSERT INTO t VALUES (3);"}},
        {"two statements on one line", "DELETE FROM a; DELETE FROM b;", {"DELETE FROM a;", "DELETE FROM b;"}},
        {"; inside a literal ends nothing", "INSERT INTO t VALUES ('a;\r\nb;', \"c;\");\r\nSELECT 2;",
         {"INSERT INTO t VALUES ('a;\r\nb;', \"c;\");", "SELECT 2;"}},
        {"; inside a comment ends nothing", "SELECT /* a; */ 1 -- b;\r\n;", {"SELECT /* a; */ 1 -- b;\r\n;"}},
        {"closed comment after ; is left out", "DELETE FROM a; /* x */\r\nDELETE FROM b;", {"DELETE FROM a;", "DELETE FROM b;"}},
        {"comment opening a line is cut", "/* c */ DELETE FROM t;", {"DELETE FROM t;"}},
        {"marker opening a line stays", "/*IGNOREERROR*/ DROP TABLE x;", {"/*IGNOREERROR*/ DROP TABLE x;"}},
        {"comment over several lines", "/* one\r\ntwo\r\nthree */ SELECT 9;\r\nSELECT 8;", {"SELECT 9;", "SELECT 8;"}},
        {"# line ending with ; is a comment", "SELECT\r\n# nothing;\r\n2;", {"SELECT\r\n# nothing;\r\n2;"}},
        {"routine block", "#RUTINA\r\nCREATE TRIGGER tr BEFORE INSERT ON t FOR EACH ROW BEGIN\r\nSET NEW.a = 1;\r\n"
                          "END /*IGNOREERROR*/ ;\r\n#FINRUTINA",
         {"CREATE TRIGGER tr BEFORE INSERT ON t FOR EACH ROW BEGIN\r\nSET NEW.a = 1;\r\nEND /*IGNOREERROR*/ ;"}},
        {"routine block with LF", "#RUTINA\nCREATE PROCEDURE p() BEGIN\nSELECT 1;\nEND\n#FINRUTINA\nSELECT 2;",
         {"CREATE PROCEDURE p() BEGIN\r\nSELECT 1;\r\nEND", "SELECT 2;"}},
        {"#RUTINA after an open statement reports it", "SELECT 1\r\n#RUTINA x\r\nBODY\r\n#FINRUTINA", {"BODY"}, false},
        {"small letters are no block", "#rutina\r\nSELECT 1;", {"SELECT 1;"}},
        {"byte-order mark", QStringLiteral("ï»¿SELECT 1;"), {"SELECT 1;"}},
        {"blank lines inside a statement", "SELECT\r\n\r\n  \r\n1;", {"SELECT\r\n\r\n  \r\n1;"}},
        {"a trailing comment is no statement", "SELECT 1;\n-- the end", {"SELECT 1;"}},
    };
    for (const auto& caso : casos) {
        ConexionGrabadora cn;
        auto c = Correr(cn, caso.script);
        EXPECT_EQ(cn.enviadas, caso.esperadas) << caso.nombre;
        EXPECT_EQ(c.ok, caso.ok) << caso.nombre;
    }
}

TEST(EjecutorScript, RoutineLogHasNoDashLine) {
    ConexionGrabadora cn;
    auto c = Correr(cn, "#RUTINA\r\nCREATE PROCEDURE p() SELECT 1\r\n#FINRUTINA\r\nSELECT 2;");
    EXPECT_EQ(c.resultado, CRLF + "# SENTENCIA 1" + CRLF + "CREATE PROCEDURE p() SELECT 1" + CRLF +
                               "# Se ejecutó correctamente" + Ok(2, "SELECT 2;"));
}

TEST(EjecutorScript, FailureWithoutAllOrNothingGoesOnButIsNoSuccess) {
    ConexionGrabadora cn;
    cn.falla << "FROM y";
    auto c = Correr(cn, "SELECT 1;\r\nSELECT * FROM y;\r\n#RUTINA\r\nSELECT * FROM y\r\n#FINRUTINA\r\nSELECT 3;");
    EXPECT_EQ(cn.enviadas.size(), 4);
    EXPECT_FALSE(c.ok);
    const QString e1 = "SELECT * FROM y;";
    const QString log = Ok(1, "SELECT 1;") + DASH + CRLF + "# SENTENCIA 2" + CRLF + e1 + CRLF + CRLF +
                        "#  LINEA: 1   Error No. 1146: Table 'x.y' doesn't exist" + CRLF + CRLF + "# SENTENCIA 3" +
                        CRLF + "SELECT * FROM y" + CRLF + "#  LINEA: 4  Error No. 1146: Table 'x.y' doesn't exist" +
                        Ok(4, "SELECT 3;");
    const QString errores = CRLF + "/**** Filename:  Error en linea: 1    *****/" + CRLF + e1 + CRLF +
                            "/****  Error [#RUTINA] en linea: 4    *****/" + CRLF + "SELECT * FROM y";
    EXPECT_EQ(c.resultado, log);
    EXPECT_EQ(c.reporte, Reporte(2, log, errores));
}

TEST(EjecutorScript, UnexpectedFailureAsksToAbortRetryOrGoOn) {
    struct Caso {
        int respuesta;
        QStringList enviadas;
        bool ok;
        bool vacio;
    };
    const Caso casos[] = {
        {telvar::vbRetry, {"SELECT 1;", "DROP TABLE t;", "DROP TABLE t;", "SELECT 3;"}, false, false},
        {telvar::vbIgnore, {"SELECT 1;", "DROP TABLE t;", "SELECT 3;"}, false, false},
        {telvar::vbAbort, {"SELECT 1;", "DROP TABLE t;"}, false, true},
    };
    for (const Caso& caso : casos) {
        auto guion = std::make_shared<telvar::ScriptedQuestions>();
        telvar::QuestionSeam::install(guion);
        guion->answerMessage(caso.respuesta)
            .title("TelvarScript")
            .text("Ocurrio el error 2013: Lost connection" + CRLF + "¿Que desea hacer?");
        ConexionGrabadora cn;
        cn.lanza = "DROP";
        cn.lanzaVeces = 1;
        auto c = Correr(cn, "SELECT 1;\r\nDROP TABLE t;\r\nSELECT 3;");
        EXPECT_EQ(cn.enviadas, caso.enviadas) << caso.respuesta;
        EXPECT_EQ(c.ok, caso.ok) << caso.respuesta;
        EXPECT_EQ(c.reporte.isEmpty(), caso.vacio) << caso.respuesta;
        EXPECT_TRUE(guion->allConsumed()) << guion->report().toStdString();
        telvar::QuestionSeam::install(nullptr);
    }
}

TEST(EjecutorScript, UnexpectedFailureOfAnAllOrNothingRunUndoesWithoutAsking) {
    ConexionGrabadora cn;
    cn.lanza = "DROP";
    cn.lanzaVeces = 1;
    OpcionesScript op;
    op.TodoOnada = true;
    auto c = Correr(cn, "SELECT 1;\r\nDROP TABLE t;\r\nSELECT 3;", op);  // no seam: a question would throw
    EXPECT_EQ(cn.enviadas, QStringList({"SELECT 1;", "DROP TABLE t;"}));
    EXPECT_TRUE(c.reporte.isEmpty());
    EXPECT_FALSE(c.ok);
    EXPECT_TRUE(cn.eventos.contains("ROLLBACK"));
}

TEST(EjecutorScript, AllOrNothingStopsAndRollsBackItsOwnTransaction) {
    ConexionGrabadora cn;
    cn.falla << "third";
    cn.usuario = "root";
    OpcionesScript op;
    op.TodoOnada = true;
    auto c = Correr(cn, "SELECT 1;\r\nSELECT 2;\r\nSELECT third;\r\nSELECT 4;", op);
    EXPECT_EQ(cn.enviadas.size(), 3);
    EXPECT_FALSE(c.ok);
    EXPECT_EQ(cn.eventos.first(), "BEGIN");
    EXPECT_TRUE(cn.eventos.contains("ROLLBACK"));
    EXPECT_FALSE(cn.eventos.contains("COMMIT"));
    EXPECT_TRUE(c.reporte.endsWith(DASH));
    EXPECT_EQ(c.reporte, c.resultado);
    EXPECT_EQ(cn.eventos.last(), "VER:" + c.resultado);  // the log is shown to root
}

TEST(EjecutorScript, AllOrNothingLeavesTheCallersTransactionAlone) {
    ConexionGrabadora cn;
    cn.transaccion = true;
    cn.falla << "bad";
    OpcionesScript op;
    op.TodoOnada = true;
    auto c = Correr(cn, "SELECT 1;\r\nSELECT bad;", op);
    EXPECT_FALSE(c.ok);
    EXPECT_TRUE(cn.eventos.isEmpty());
    EXPECT_TRUE(cn.transaccion);
}

TEST(EjecutorScript, TrailingStatementWithoutTerminatorIsReported) {
    ConexionGrabadora cn;
    OpcionesScript op;
    op.TodoOnada = true;
    auto c = Correr(cn, "SELECT 1;\r\nSELECT 2", op);
    EXPECT_EQ(cn.enviadas, QStringList({"SELECT 1;"}));
    EXPECT_FALSE(c.ok);
    EXPECT_TRUE(c.resultado.contains("SELECT 2"));
    EXPECT_TRUE(cn.eventos.contains("ROLLBACK"));
    EXPECT_FALSE(cn.eventos.contains("COMMIT"));

    // The same with LF line ends and a comment before it: never dropped.
    ConexionGrabadora lf;
    auto l = Correr(lf, "# one\nSELECT 1;\n-- two\nSELECT 2", op);
    EXPECT_EQ(lf.enviadas, QStringList({"SELECT 1;"}));
    EXPECT_FALSE(l.ok);
    EXPECT_TRUE(l.resultado.contains("# SENTENCIA SIN TERMINAR\r\nSELECT 2\r\n"));

    ConexionGrabadora cn2;
    auto c2 = Correr(cn2, "#RUTINA\r\nCREATE PROCEDURE p() SELECT 1");
    EXPECT_TRUE(cn2.enviadas.isEmpty());
    EXPECT_FALSE(c2.ok);
    EXPECT_TRUE(c2.reporte.contains("#FINRUTINA"));
}

TEST(EjecutorScript, BeginAndCommitAreChecked) {
    OpcionesScript op;
    op.TodoOnada = true;
    ConexionGrabadora a;
    a.fallaBegin = true;
    auto c = Correr(a, "SELECT 1;", op);
    EXPECT_FALSE(c.ok);
    EXPECT_TRUE(a.enviadas.isEmpty());

    ConexionGrabadora b;
    b.fallaCommit = true;
    auto d = Correr(b, "SELECT 1;", op);
    EXPECT_FALSE(d.ok);
    EXPECT_EQ(b.eventos, QStringList({"BEGIN", "COMMIT", "ROLLBACK"}));
}

TEST(EjecutorScript, DryRunStepByStepAndShortTexts) {
    ConexionGrabadora seco;
    OpcionesScript op;
    op.Desglosar = true;
    auto c = Correr(seco, "SELECT 1;\r\nSELECT 2;", op);
    EXPECT_TRUE(seco.enviadas.isEmpty());
    EXPECT_TRUE(c.reporte.startsWith("Cantidad de Sentencias Ejecutadas: 0"));

    ConexionGrabadora paso;
    OpcionesScript op2;
    op2.pasoApaso = true;
    Correr(paso, "SELECT 1;\r\n\r\nSELECT 2;", op2);
    EXPECT_EQ(paso.eventos, QStringList({"VER:Linea: 0\r\nSELECT 1;", "VER:Linea: 2\r\nSELECT 2;"}));

    ConexionGrabadora corto;
    auto d = Correr(corto, "S;");  // with CR LF added: 4 characters
    EXPECT_TRUE(d.ok);
    EXPECT_TRUE(corto.enviadas.isEmpty());

    ConexionGrabadora vacio;
    auto e = Correr(vacio, "   ");
    EXPECT_FALSE(e.ok);
    EXPECT_EQ(vacio.eventos, QStringList({"MSG:El Script esta vacio o no existe"}));
}
