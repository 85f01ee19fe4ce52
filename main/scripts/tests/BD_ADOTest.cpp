// The helper module: quoting, field kinds, connection strings, and the script runner's texts.
#include <QFile>
#include <QTemporaryDir>

#include "BD_ADO.h"
#include "ScriptedAnswers.h"
#include "SesionPrg.h"
#include "TestSupport.h"

using namespace telvar;
using namespace telvar::scripts;

namespace {

// Records what the runner sends; statements holding "FALLA" fail.
class ConexionFalsa : public dbaccess::ConexionScript {
public:
    // The text is recorded before the outcome is decided, so failed statements appear in enviadas
    // too. A failure without CREATE leaves pendiente as it was.
    bool EjecutarSentencia(QString& s) override {
        enviadas << s;
        // A definition statement commits the work before it, as the server does.
        if (s.contains(QStringLiteral("CREATE"))) pendiente = false;
        else if (!s.contains(QStringLiteral("FALLA"))) pendiente = true;
        return !s.contains(QStringLiteral("FALLA"));
    }
    bool TrabajoPendiente() override { return pendiente; }
    // 1064 is MySQL's number for a syntax error.
    int UltimoErrorNumero() const override { return 1064; }
    QString UltimoErrorDescripcion() const override { return QStringLiteral("sintaxis"); }
    // Transaction orders are logged apart from the statements, so a test can compare each list on
    // its own.
    bool IniciarTransaccion() override { ordenes << "BEGIN"; abierta = true; return true; }
    bool ConfirmarTransaccion() override { ordenes << "COMMIT"; abierta = false; return true; }
    bool DeshacerTransaccion() override { ordenes << "ROLLBACK"; abierta = false; return true; }
    bool HayTransaccion() const override { return abierta; }
    void FijarLinea(int) override {}
    QString UsuarioConexion() const override { return QStringLiteral("root"); }
    void MostrarTexto(const QString&) override {}
    void Avisar(const QString&) override {}
    bool ModoDepuracion() const override { return false; }

    QStringList enviadas;
    QStringList ordenes;
    bool abierta = false;
    bool pendiente = false;
};

// A grid in memory for the runner's listing. celdas holds the header at index 0, and alto keeps
// the height in lines of the same row, so the two lists must grow together.
class Rejilla : public RejillaSentencias {
public:
    int Filas() const override { return int(celdas.size()); }
    // value() answers an empty text outside the grid, while PonerTexto and AltoFila need a row
    // that already exists.
    QString Texto(int f, int c) const override { return celdas.value(f).value(c); }
    void PonerTexto(int f, int c, const QString& t) override { celdas[f][c] = t; }
    void AgregarFila() override { celdas << QStringList({"", ""}); alto << 1; }
    void AltoFila(int f, int l) override { alto[f] = l; }
    void Reiniciar() override {
        celdas = {{"#", "Sentencia"}, {"1", ""}};
        alto = {1, 1};
    }
    QList<QStringList> celdas;
    QList<int> alto;
};

// Scripts are written here with bare line feeds and reach the runner with CRLF. A text that
// already had CRLF would get its carriage returns doubled.
QString crlf(const char* s) { return QString::fromUtf8(s).replace(QStringLiteral("\n"), QStringLiteral("\r\n")); }

}  // namespace

TEST(BD_ADOTest, QuotingKindsAndConnectionStrings) {
    EXPECT_EQ(BD_ADO::ComillasSQL("sin comillas"), "sin comillas");
    EXPECT_EQ(BD_ADO::ComillasSQL("'"), "''");
    // Without the C++ escapes, a\' becomes a\\'': backslash and quote are both doubled, so the
    // quote cannot close the literal.
    EXPECT_EQ(BD_ADO::ComillasSQL("a\\' OR 1=1 -- "), "a\\\\'' OR 1=1 -- ");
    EXPECT_EQ(BD_ADO::ComillasSQL(QString(300, u'\'')), QString(600, u'\''));  // no limit on quotes
    EXPECT_EQ(BD_ADO::ComillasSQL(""), "");

    const std::pair<int, const char*> kinds[] = {{0, "Numero"}, {3, "Numero"}, {6, "Numero"}, {16, "Numero"},
                                                 {21, "Numero"}, {131, "Numero"}, {7, "Fecha"}, {133, "Fecha"},
                                                 {11, "Logico"}, {134, "Hora"}, {135, "Fecha/Hora"}, {200, "TextoSL"},
                                                 {129, "TextoSL"}, {205, "TextoSL"}};
    for (const auto& [t, k] : kinds) {
        EXPECT_EQ(BD_ADO::TipoDato(t), k) << t;
        // TipoCampo gives the kind in upper case, except that TextoSL becomes TEXTO: 135 gives
        // FECHA/HORA and 200 gives TEXTO.
        EXPECT_EQ(BD_ADO::TipoCampo(t), QString::fromUtf8(k) == u"TextoSL" ? QStringLiteral("TEXTO")
                                                                           : QString::fromUtf8(k).toUpper())
            << t;
    }

    // The folder is trimmed and its closing backslash is not doubled. The extension is added only
    // when the name lacks it, in whatever case, and user and password do not appear in the string.
    EXPECT_EQ(BD_ADO::CadenaConexion(1, " C:\\Datos\\ ", "Cambio", "u", "p"),
              "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\Datos\\Cambio.mdb;Persist Security Info=False");
    EXPECT_EQ(BD_ADO::CadenaConexion(1, "C:\\", "cambio.MDB", "", ""),
              "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\cambio.MDB;Persist Security Info=False");
    // Kinds 2 and 3 differ only in the driver named; the spaces around each value are trimmed.
    EXPECT_EQ(BD_ADO::CadenaConexion(2, " srv", " bd ", " u ", " p "),
              "DRIVER={MySQL ODBC 3.51 Driver};SERVER=srv;DATABASE=bd;UID=u;PWD=p;OPTION=3");
    // Values holding the text's own characters are braced and cannot add a key.
    EXPECT_EQ(BD_ADO::CadenaConexion(3, "srv", "bd", "u", "a;CHARSET=gbk}"),
              "DRIVER={MySQL ODBC 5.1 Driver};SERVER=srv;DATABASE=bd;UID=u;PWD={a;CHARSET=gbk}}};OPTION=3");
    EXPECT_EQ(BD_ADO::CadenaConexion(3, "srv", "bd", "u", "p"),
              "DRIVER={MySQL ODBC 5.1 Driver};SERVER=srv;DATABASE=bd;UID=u;PWD=p;OPTION=3");
    // Kind 4 has no connection string and answers an empty text.
    EXPECT_EQ(BD_ADO::CadenaConexion(4, "srv", "bd", "u", "p"), "");
}

TEST(BD_ADOTest, RunnerTextsAndStatements) {
    struct Caso {
        const char* nombre;
        const char* script;
        // When set, the run opens a transaction, stops at the first failure and rolls back;
        // otherwise later statements still run and no transaction order is given.
        bool todoOnada;
        const char* resultado;
        QStringList enviadas;
        // ROLLBACK is sent even when a CREATE has already committed earlier work. The message then
        // lists INSERT 1 and the CREATE as kept, and only INSERT 2 is undone.
        QStringList ordenes;
        bool finalizado;
    };
    // A statement ends at a line closed by a semicolon. One that fits a line is sent with a CRLF
    // before it; one over several lines has them trimmed and joined by CRLF. A # line drops the
    // unfinished statement before it, so "SELECT x" is not sent, nor is a last statement without
    // its semicolon. Between #RUTINA and #FINRUTINA the text goes as one statement with its
    // indents, without blank and # lines.
    const Caso casos[] = {
        {"dos sentencias", "SELECT 1;\nSELECT 2;", false, "Sentencias Ejecutadas: 2\r\n",
         {"\r\nSELECT 1;", "\r\nSELECT 2;"}, {}, true},
        {"tres lineas", "SELECT a,\n  b\nFROM t;", false, "Sentencias Ejecutadas: 1\r\n",
         {"SELECT a,\r\nb\r\nFROM t;"}, {}, true},
        {"comentario de bloque", "/* inicio\nSELECT nada;\n fin */ SELECT 3;\nSELECT 4;", false,
         "Sentencias Ejecutadas: 2\r\n", {"\r\n SELECT 3;", "\r\nSELECT 4;"}, {}, true},
        {"rutina", "#RUTINA\nCREATE PROCEDURE p()\nBEGIN\n\n# nota\n  SELECT 1;\nEND;\n#FINRUTINA\nSELECT 5;", false,
         "Sentencias Ejecutadas: 2\r\n", {"CREATE PROCEDURE p()\r\nBEGIN\r\n  SELECT 1;\r\nEND;", "\r\nSELECT 5;"}, {}, true},
        {"# descarta", "SELECT x\n# corte\nSELECT 6;\nSELECT sin_fin", false, "Sentencias Ejecutadas: 1\r\n",
         {"\r\nSELECT 6;"}, {}, true},
        {"falla y sigue", "SELECT 1;\nSELECT 2;\n\nFALLA;\nSELECT 3;", false,
         "Sentencias Ejecutadas: 3\r\n\r\n/****  Error en linea: 3    *****/\r\n\r\nFALLA;",
         {"\r\nSELECT 1;", "\r\nSELECT 2;", "\r\nFALLA;", "\r\nSELECT 3;"}, {}, true},
        {"falla todo o nada", "SELECT 1;\nSELECT 2;\n\nFALLA;\nSELECT 3;", true,
         "Error Ejecutando Script (No se afecto ningun Registro): \r\n\r\n/****  Error en linea: 3    *****/\r\n\r\nFALLA;",
         {"\r\nSELECT 1;", "\r\nSELECT 2;", "\r\nFALLA;"}, {"BEGIN", "ROLLBACK"}, false},
        {"rutina falla", "#RUTINA\nFALLA\n#FINRUTINA", false,
         "Sentencias Ejecutadas: 0\r\n\r\n/****  Error [#RUTINA] en linea: 2    *****/\r\nFALLA", {"FALLA"}, {}, true},
        {"todo bien", "SELECT 1;", true, "Sentencias Ejecutadas: 1\r\n", {"\r\nSELECT 1;"}, {"BEGIN", "COMMIT"}, true},
        {"DDL ya confirmado", "INSERT 1;\nCREATE TABLE x (a INT);\nINSERT 2;\nFALLA;", true,
         "Error Ejecutando Script (quedaron confirmadas las sentencias que siguen; lo demas se deshizo): \r\n"
         "SENTENCIA 1: INSERT 1;\r\nSENTENCIA 2: CREATE TABLE x (a INT);\r\n\r\n"
         "/****  Error en linea: 3    *****/\r\n\r\nFALLA;",
         {"\r\nINSERT 1;", "\r\nCREATE TABLE x (a INT);", "\r\nINSERT 2;", "\r\nFALLA;"}, {"BEGIN", "ROLLBACK"},
         false},
        {"DML solo: nada quedo", "INSERT 1;\nFALLA;", true,
         "Error Ejecutando Script (No se afecto ningun Registro): \r\n\r\n/****  Error en linea: 1    *****/\r\n\r\nFALLA;",
         {"\r\nINSERT 1;", "\r\nFALLA;"}, {"BEGIN", "ROLLBACK"}, false},
        {"muy corto", "ab", false, "Sentencias Ejecutadas: 0\r\n", {}, {}, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ConexionFalsa cn;
        BD_ADO::OpcionesEjecucion op;
        op.todoOnada = c.todoOnada;
        // Starts as the opposite of the expected value, so the check below fails if the runner
        // leaves it unset.
        bool ok = !c.finalizado;
        EXPECT_EQ(BD_ADO::EjecutarTextoScript(cn, crlf(c.script), ok, op), c.resultado);
        EXPECT_EQ(cn.enviadas, c.enviadas);
        EXPECT_EQ(cn.ordenes, c.ordenes);
        EXPECT_EQ(ok, c.finalizado);
    }
}

TEST(BD_ADOTest, RunnerFileTemporaryTableTransactionAndListing) {
    ConexionFalsa cn;
    bool ok = false;
    // An empty path counts as an empty script that ends well. It sends nothing, which the list of
    // sent statements below relies on, since cn is used again.
    EXPECT_EQ(BD_ADO::EjecutarScript(cn, QString(), ok), "Sentencias Ejecutadas: 0\r\n");
    EXPECT_TRUE(ok);

    QTemporaryDir dir;
    const QString ruta = dir.filePath("s.sql");
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The first three bytes are a UTF-8 byte order mark, which must not reach the first statement.
    // The literal is split because the C of CREATE would otherwise be read as one more hex digit
    // of the escape.
    f.write("\xEF\xBB\xBF" "CREATE TABLE `Cambio` (a INT);\r\nINSERT INTO `cambio` VALUES (1);\r\nSELECT * FROM Cambio;");
    // Closing flushes the text to disk before the runner opens the file by its path.
    f.close();
    BD_ADO::OpcionesEjecucion op;
    op.tablaTemporal = QStringLiteral("Cambio");
    op.scriptAdicional = QStringLiteral("SELECT 9;");
    // Three statements of the file and the additional one make 4; the DROP sent first is not
    // counted. The name in backquotes is matched without regard to case, so `cambio` is replaced
    // as well.
    EXPECT_EQ(BD_ADO::EjecutarScript(cn, ruta, ok, op), "Sentencias Ejecutadas: 4\r\n");
    // The session table is dropped, never the real one; uses without backquotes stay.
    EXPECT_EQ(cn.enviadas, QStringList({"DROP TEMPORARY TABLE IF EXISTS `telvar_temporal`.`Cambio_tmp`",
                                        "\r\nCREATE TEMPORARY TABLE `telvar_temporal`.`Cambio_tmp` (a INT);",
                                        "\r\nINSERT INTO `telvar_temporal`.`Cambio_tmp` VALUES (1);", "\r\nSELECT * FROM Cambio;",
                                        "\r\nSELECT 9;"}));
    // A name that would close its own backquotes and add statements makes the run end with ok
    // false.
    op.tablaTemporal = QStringLiteral("x`; DROP TABLE y; --");
    EXPECT_NE(BD_ADO::EjecutarScript(cn, ruta, ok, op).left(10), "Sentencia");
    EXPECT_FALSE(ok);

    // Inside the caller's transaction: no BEGIN, COMMIT or ROLLBACK of its own.
    ConexionFalsa abierta;
    // Set by hand, without IniciarTransaccion, so ordenes stays empty unless the runner gives an
    // order itself.
    abierta.abierta = true;
    BD_ADO::OpcionesEjecucion todo;
    todo.todoOnada = true;
    BD_ADO::EjecutarTextoScript(abierta, crlf("SELECT 1;\nFALLA;"), ok, todo);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(abierta.ordenes.isEmpty());
    // After the failure the transaction is still open, and ending it is left to the caller.
    EXPECT_TRUE(abierta.abierta);

    // Listing: nothing runs, each statement and routine is a row.
    ConexionFalsa nada;
    Rejilla r;
    BD_ADO::OpcionesEjecucion lista;
    lista.rejilla = &r;
    lista.todoOnada = true;
    EXPECT_EQ(BD_ADO::EjecutarTextoScript(nada, crlf("SELECT 1;\nSELECT a,\nb;\n#RUTINA\nX;\nY;\n#FINRUTINA"), ok, lista),
              "Sentencias Ejecutadas: 0\r\n");
    EXPECT_TRUE(nada.enviadas.isEmpty());
    EXPECT_TRUE(nada.ordenes.isEmpty());
    // The header, two statements and one routine; the routine takes a single row although both of
    // its lines end in a semicolon.
    ASSERT_EQ(r.Filas(), 4);
    EXPECT_EQ(r.celdas[1], QStringList({"1", "SELECT 1;"}));
    EXPECT_EQ(r.celdas[2], QStringList({"2", "SELECT a,\r\nb;"}));
    EXPECT_EQ(r.celdas[3], QStringList({"3", "X;\r\nY;"}));
    // The height follows the statement's line count, here two.
    EXPECT_EQ(r.alto[2], 2);
}
