// One view's marker styles and value texts, its parameter members, and the parameter list
// with its session keywords (no database).
#include <QDate>
#include <gtest/gtest.h>

#include "ParametrosVista.h"
#include "ScriptedAnswers.h"
#include "SesionPrg.h"
#include "TestSupport.h"
#include "ClausulaPrograma.h"
#include "TsrVista.h"
#include "VbDate.h"

using namespace telvar;
using namespace telvar::dataforms;
using namespace telvar::test;

namespace {

// Builds the date as the serial number that the session and the variants use, so tests can write
// year, month and day.
double dia(int a, int m, int d) { return VbDate::fromQDate(QDate(a, m, d)); }

class VistaTest : public ::testing::Test {
protected:
    // The session is one global object. It starts from its defaults, then gets a fixed date,
    // branch and post, so that the results do not depend on the day or on an earlier test.
    void SetUp() override {
        sesion = SesionPrg{};
        sesion.fechaProg = dia(2026, 3, 15);
        sesion.sucursal = 2;
        sesion.puesto = 4;
    }
    // The defaults are put back so that tests outside this fixture do not inherit these values.
    void TearDown() override { sesion = SesionPrg{}; }

    // A view with one parameter of that type and value, style "{".
    static std::unique_ptr<TsrVista> vista(const QString& sql, const QString& nombre, const QString& tipo,
                                           const Variant& valor, const QString& sep = QStringLiteral("{")) {
        // A text without "=" goes through setParametro, the way callers give it. One that holds
        // "=" would be refused there as a second equals sign, so it is set directly on the
        // parameter, as are values that are not texts.
        auto v = std::make_unique<TsrVista>();
        v->setID(QStringLiteral("V"));
        v->setSepVariable(sep);
        v->StrSqlBrt = sql;
        v->Parametros = std::make_shared<TsrParametros>();
        v->Parametros->Add(nombre, tipo);
        // Texts arrive as callers give them: "Name = value".
        if (valor.isString() && !valor.stringValue().contains(u'='))
            v->setParametro(nombre + u'=' + valor.stringValue());
        else
            v->ObtenerParametro(nombre)->setValor(valor);
        return v;
    }

    SesionPrg& sesion = Sesion();
};

}  // namespace

TEST_F(VistaTest, MarkerTextsByteForByte) {
    struct Caso {
        const char* sql;
        const char* tipo;
        Variant valor;
        const char* sep;
        const char* esperado;
    };
    // With "{" as the style, {Usuario} gives a finished literal with a blank on each side, hence
    // the double blank in "x =  'abc' ", and [Usuario] gives the value bare. With "[" as the
    // style, [Usuario] takes the finished form and {Usuario} is left alone. With blanks as
    // markers, the blanks around the name are part of the marker and are replaced with it.
    const Caso casos[] = {
        {"WHERE CodUser = {Usuario}", "TEXTO", Variant(QStringLiteral("abc")), "{", "WHERE CodUser =  'abc' "},
        {"WHERE CodUser = {usuario} OR x = {USUARIO}", "TEXTO", Variant(QStringLiteral(" abc ")), "{",
         "WHERE CodUser =  'abc'  OR x =  'abc' "},
        {"Usos LIKE '%[Usuario]%'", "NUMERO", Variant(3), "{", "Usos LIKE '%3%'"},
        {"x = {Usuario}", "LOGICO", Variant(true), "{", "x =  -1 "},
        {"x = {Usuario}", "LOGICO", Variant(false), "{", "x =  0 "},
        {"x = {Usuario}", "NUMERO", Variant(QStringLiteral("1.234,5")), "{", "x =  1234.5 "},
        {"x = {Usuario}", "NUMERO", Variant(QStringLiteral("1234.5")), "{", "x =  1234.5 "},
        {"x = {Usuario}", "FECHA", Variant::fromDate(dia(2027, 2, 15)), "{", "x =  '2027/02/15' "},
        {"x = [Usuario]", "TEXTO", Variant(QStringLiteral("abc")), "[", "x =  'abc' "},
        {"x = {Usuario}", "TEXTO", Variant(QStringLiteral("abc")), "[", "x = {Usuario}"},
        {"x = Usuario AND y", "TEXTO", Variant(QStringLiteral("abc")), "", "x = 'abc' AND y"},
        // With blanks as markers the name needs a blank on each side.
        {"Usuario = 1", "TEXTO", Variant(QStringLiteral("abc")), "", "Usuario = 1"},
        {"x = Usuario", "TEXTO", Variant(QStringLiteral("abc")), "", "x = Usuario"},
        {"f( Usuario, 2)", "TEXTO", Variant(QStringLiteral("abc")), "", "f( Usuario, 2)"},
        {"x = Usuario\nAND", "TEXTO", Variant(QStringLiteral("abc")), "", "x = Usuario\nAND"},
        // Quotes and backslashes stay inside the literal.
        {"x = {Usuario}", "TEXTO", Variant(QStringLiteral("O'Brien\\")), "{", "x =  'O\\'Brien\\\\' "},
        {"x LIKE '%[Usuario]%'", "TEXTO", Variant(QStringLiteral("a'b")), "{", "x LIKE '%a\\'b%'"},
        // A marker inside a literal gives the value alone, escaped for that literal's quote.
        {"x = 'pre{Usuario}'", "TEXTO", Variant(QStringLiteral("a'b")), "{", "x = 'prea\\'b'"},
        {"x = \"[Usuario]\"", "TEXTO", Variant(QStringLiteral("\" OR 1=1 OR \"")), "{", "x = \"\\\" OR 1=1 OR \\\"\""},
        // Quotes in comments change nothing; markers there stay as written.
        {"-- it's\nx = {Usuario} # [Usuario]", "TEXTO", Variant(QStringLiteral("a'b")), "{",
         "-- it's\nx =  'a\\'b'  # [Usuario]"},
        {"/* ' */ x = [Usuario]", "NUMERO", Variant(5), "{", "/* ' */ x = 5"},
        // A value that holds a marker is not replaced again.
        {"x = {Usuario}", "TEXTO", Variant(QStringLiteral("{Usuario}")), "{", "x =  '{Usuario}' "},
        // A type outside the six: numbers bare, anything else quoted.
        {"x = {Usuario}", "FORMULA", Variant(QStringLiteral("12")), "{", "x =  12 "},
        {"x = {Usuario}", "FORMULA", Variant(QStringLiteral("1; DROP TABLE t")), "{", "x =  '1; DROP TABLE t' "},
    };
    // The view is built anew for each row, and the text is compared whole, blanks included,
    // because a change of one blank is a change of the rule.
    for (const Caso& c : casos) {
        auto v = vista(QString::fromUtf8(c.sql), QStringLiteral("Usuario"), QString::fromUtf8(c.tipo), c.valor,
                       QString::fromUtf8(c.sep));
        // "1.234,5" and "1234.5" both end as 1234.5: a number is read in regional or plain form
        // but written with a decimal point.
        v->ReemplazarParametros();
        EXPECT_TRUE(v->Ok) << c.sql;
        EXPECT_EQ(v->StrSQL, QString::fromUtf8(c.esperado)) << c.sql;
    }
}

TEST_F(VistaTest, UnsafeBareValueLeavesTheTextsAsTheyWere) {
    // In the bare form outside a literal there are no quotes to hold the value, so a TEXTO value
    // is accepted there only if it reads as a number.
    auto v = vista(QStringLiteral("x = [Usuario]"), QStringLiteral("Usuario"), QStringLiteral("TEXTO"),
                   Variant(QStringLiteral("1 OR 1=1")));
    // A known text is put in first, so the test can tell "left as it was" from "emptied".
    v->StrSQL = QStringLiteral("antes");
    v->ReemplazarParametros();
    EXPECT_FALSE(v->Ok);
    EXPECT_EQ(v->StrSQL, "antes");
    EXPECT_FALSE(v->ErrorReemplazo.isEmpty());
    // The view gets a real recordset, so the nullptr below can only come from the failed
    // substitution.
    v->Rs1 = ado::Recordset::create();
    EXPECT_EQ(v->DataSet1(), nullptr);  // never handed out after a failed substitution

    // A bare text that is a number is accepted.
    v->ObtenerParametro(QStringLiteral("usuario"))->setValor(Variant(QStringLiteral("7")));
    // Ok is worked out again on every run, so a corrected value is enough to make the view usable
    // and DataSet1 hands out the same recordset.
    v->ReemplazarParametros();
    EXPECT_TRUE(v->Ok);
    EXPECT_EQ(v->StrSQL, "x = 7");
    EXPECT_EQ(v->DataSet1(), v->Rs1);
}

// A condition the program built goes in as it is, in code only; typed text is a literal again.
TEST_F(VistaTest, ProgramClauseOnlyFromProgramCode) {
    // The parameter starts with an ordinary typed value, which the clause then replaces.
    auto v = vista(QStringLiteral("SELECT * FROM p WHERE {ClausulaSW}"), QStringLiteral("ClausulaSW"),
                   QStringLiteral("TEXTO"), Variant(QStringLiteral("-1")));
    TsrParametro* p = v->ObtenerParametro(QStringLiteral("ClausulaSW"));
    // A clause set by the program goes in without quotes, its own doubled quote untouched, and
    // locks the parameter.
    p->setClausulaPrograma(QStringLiteral("(N LIKE '%a''b%')"));
    EXPECT_TRUE(p->Locked());
    v->ReemplazarParametros();
    EXPECT_TRUE(v->Ok);
    EXPECT_EQ(v->StrSQL, "SELECT * FROM p WHERE  (N LIKE '%a''b%') ");
    // A value given as text takes away the clause status along with the clause: "x OR 1" comes out
    // as a quoted literal. If the status survived, typed text would be run as SQL.
    v->setParametro(QStringLiteral("ClausulaSW = x OR 1"));
    v->ReemplazarParametros();
    EXPECT_EQ(v->StrSQL, "SELECT * FROM p WHERE  'x OR 1' ");
    // Here the marker stands between quotes, where a condition would be mere text. The
    // substitution fails with its own message instead of escaping the clause.
    v->StrSqlBrt = QStringLiteral("SELECT '{ClausulaSW}'");
    p->setClausulaPrograma(QStringLiteral("1=1"));
    v->ReemplazarParametros();
    EXPECT_FALSE(v->Ok);
    EXPECT_EQ(v->ErrorReemplazo, "La condicion de {ClausulaSW} no puede ir dentro de un texto");
    // A fragment that is not whole code is refused and leaves the parameter as it was.
    for (const char* mal : {"(N LIKE 'a)", "1=1 -- ", "1=1 /* x */", "1=1; DROP TABLE p", "1=1 # x", "`a"}) {
        // The samples break the rule in different ways: a quote or backtick left open, a comment,
        // and a semicolon that would end the statement. Any of them could change the meaning of
        // the SQL that follows the marker.
        EXPECT_FALSE(ClausulaCerrada(QString::fromUtf8(mal))) << mal;
        p->setClausulaPrograma(QString::fromUtf8(mal));
        // The clause set before is still there, so a refused one neither clears nor half replaces
        // it.
        EXPECT_EQ(p->Valor().toText(), "1=1") << mal;
    }
    // The same characters inside a closed literal are plain text, so the check has to follow the
    // quotes and not just search for ";" or "--".
    EXPECT_TRUE(ClausulaCerrada(QStringLiteral("(N LIKE '%;--%')")));
}

TEST_F(VistaTest, WithoutParametersTheRawTextsAreCopied) {
    TsrVista v;
    // With no parameter list the marker is not an error: it stays in the text and Ok is true.
    v.StrSqlBrt = QStringLiteral("SELECT {x}");
    v.BeforeOpenBrt = QStringLiteral("SET @a = 1; SET @b = 2");
    v.ReemplazarParametros();
    EXPECT_TRUE(v.Ok);
    EXPECT_EQ(v.StrSQL, "SELECT {x}");
    // The statements before opening are cut at the semicolon and lose their outer blanks.
    EXPECT_EQ(v.SentenciasBeforeOpen(), QStringList({"SET @a = 1", "SET @b = 2"}));
}

TEST_F(VistaTest, SemicolonsOfTheRawTextCutTheStatements) {
    // The value holds a semicolon itself, so cutting after the substitution without regard to
    // quotes would split the INSERT in two.
    auto v = vista(QStringLiteral("SELECT 1"), QStringLiteral("N"), QStringLiteral("TEXTO"), Variant(QStringLiteral("a;b")));
    v->BeforeOpenBrt =
        QStringLiteral("DROP TABLE IF EXISTS t; CREATE TABLE t (x TEXT); -- y;\nINSERT INTO t VALUES ({N}, 'c;d');");
    v->ReemplazarParametros();
    // Only the raw text's own ";" in plain code cut: not one in a value, a literal or a comment.
    EXPECT_EQ(v->SentenciasBeforeOpen(),
              QStringList({"DROP TABLE IF EXISTS t", "CREATE TABLE t (x TEXT)",
                           "-- y;\nINSERT INTO t VALUES ( 'a;b' , 'c;d')"}));
}

TEST_F(VistaTest, SeparatorIdAndParameterMembers) {
    TsrVista v;
    v.setID(QStringLiteral("Uno"));
    // The first ID stays; a later one is ignored without a message.
    v.setID(QStringLiteral("Dos"));
    EXPECT_EQ(v.ID(), "Uno");
    // The blanks are trimmed and the closing mark is derived from the opening one.
    v.setSepVariable(QStringLiteral(" [ "));
    EXPECT_EQ(v.SepIni, "[");
    EXPECT_EQ(v.SepFin, "]");
    answers().answerMessage(vbOK).text("La Vista << Uno >> Esta usando un Separador de Variables no Permitido << # >>");
    // A mark that is not allowed shows the message and leaves the earlier "[" in force.
    v.setSepVariable(QStringLiteral("#"));
    EXPECT_EQ(v.SepVariable(), "[");
    // Only blanks is a valid choice and means that blanks are the markers.
    v.setSepVariable(QStringLiteral("  "));
    EXPECT_EQ(v.SepIni, " ");

    v.setParametro(QStringLiteral("Nada = 1"));  // no parameters: ignored
    v.Parametros = std::make_shared<TsrParametros>();
    v.Parametros->Add(QStringLiteral("Usuario"), QStringLiteral("TEXTO"));
    // The text is split at "=", the blanks around both halves are dropped and the name is found in
    // any case.
    v.setParametro(QStringLiteral(" usuario =  abc "));
    EXPECT_EQ(v.ObtenerParametro(QStringLiteral("USUARIO"))->Valor().toText(), "abc");
    // Nothing after "=" is still an answer: the value becomes empty and Ok turns true.
    v.setParametro(QStringLiteral("Usuario ="));
    EXPECT_EQ(v.ObtenerParametro(QStringLiteral("Usuario"))->Valor().toText(), "");
    EXPECT_TRUE(v.ObtenerParametro(QStringLiteral("Usuario"))->Ok());
    // A text without "=" or with two of them gets the same kind of message as an unknown name. The
    // name is quoted as it was cut, so "Usuario = a = b" shows a second blank after it.
    answers().answerMessage(vbOK).text("El parametro Usuario No esta definido");
    v.setParametro(QStringLiteral("Usuario"));
    answers().answerMessage(vbOK).text("El parametro Usuario  No esta definido");
    v.setParametro(QStringLiteral("Usuario = a = b"));
    answers().answerMessage(vbOK).text("El parametro Otro No esta definido");
    // An unknown name is reported and not added to the list.
    v.setParametro(QStringLiteral("Otro=1"));
    EXPECT_EQ(v.ObtenerParametro(QStringLiteral("Otro")), nullptr);
}

TEST_F(VistaTest, RefusedSeparatorKeepsTheTexts) {
    // setSepVariable is not called here. Ok ends true while StrSQL stays empty, so Ok alone does
    // not tell that StrSQL was filled.
    auto v = std::make_unique<TsrVista>();
    v->StrSqlBrt = QStringLiteral("SELECT {A}");
    v->Parametros = std::make_shared<TsrParametros>();
    v->Parametros->Add(QStringLiteral("A"), QStringLiteral("NUMERO")).setValor(Variant(1));
    v->ReemplazarParametros();
    EXPECT_TRUE(v->Ok);
    EXPECT_EQ(v->StrSQL, "");
}

TEST_F(VistaTest, DeclarationsAndKeywordsOnFirstLoad) {
    TsrVista v;
    // The declarations are split at commas, then at blanks into name, type, default and origin.
    // The empty piece, the lower-case name and the double blank are there to test that splitting.
    v.ParametrosStr = QStringLiteral(
        "FechaINI Fecha PDM, FechaFIN Fecha UDM,, sucursal, SucursalX Numero, Nombre Texto ANTERIOR, "
        "Lista Numero LISTAPRED, Descuento Numero 5 CFG-03Ventas, Tope Numero 9 cfg-03VENTAS, "
        "Cuenta  Numero, MesFechaINI, MesACT, PtoAct Numero, Consolidado Logico, FormulaCosteo Formula");
    CrearParametrosVista(v, QStringLiteral("R1"));
    TsrParametros& p = *v.Parametros;
    // The empty piece between the two commas is skipped; it would have been the fifteenth.
    ASSERT_EQ(p.Count(), 14);

    EXPECT_EQ(p.Item("FechaINI").Tipo(), "FECHA");
    // From the session date of 15 March 2026, PDM gives the first day of the month and UDM the
    // last.
    EXPECT_EQ(p.Item("FechaINI").ValorPred().dateValue(), dia(2026, 3, 1));
    EXPECT_EQ(p.Item("FechaINI").VarDefault(), "PDM");
    EXPECT_EQ(p.Item("FechaFIN").ValorPred().dateValue(), dia(2026, 3, 31));
    // A keyword for a date only fills the default, so the user is still asked.
    EXPECT_FALSE(p.Item("FechaINI").Ok());

    // A declaration without a type becomes TEXTO. The name is one the session knows, so the value
    // 2 is filled in, marked as answered and locked.
    EXPECT_EQ(p.Item("Sucursal").Tipo(), "TEXTO");
    EXPECT_TRUE(p.Item("Sucursal").Ok());
    EXPECT_TRUE(p.Item("Sucursal").Locked());
    EXPECT_EQ(p.Item("Sucursal").Valor().toText(), "2");
    // The whole name has to match: SucursalX begins like a session name but stays an ordinary
    // parameter.
    EXPECT_FALSE(p.Item("SucursalX").Ok());
    EXPECT_FALSE(p.Item("SucursalX").Locked());

    // ANTERIOR means the last value used. On the first load there is none, so the default is "*".
    EXPECT_EQ(p.Item("Nombre").ValorPred().toText(), "*");
    // Without a session connection the module options give their defaults.
    EXPECT_EQ(p.Item("Lista").ValorPred().toText(), "1");
    EXPECT_EQ(p.Item("Lista").VarDefault(), "LISTAPRED");
    EXPECT_EQ(p.Item("Descuento").Valor().toText(), "5");  // not asked
    EXPECT_TRUE(p.Item("Descuento").Ok());
    EXPECT_FALSE(p.Item("Descuento").Locked());
    // The origin is stored in lower case however it was declared, so compare against lower case.
    EXPECT_EQ(p.Item("Descuento").Origen(), "cfg-03ventas");
    EXPECT_EQ(p.Item("Tope").Valor().toText(), "9");

    // Two blanks: the type is empty and the type word is read as the default.
    EXPECT_EQ(p.Item("Cuenta").Tipo(), "");
    EXPECT_EQ(p.Item("Cuenta").ValorPred().toText(), "NUMERO");

    EXPECT_TRUE(p.Item("MesFechaINI").Ok());
    // Year and month in two digits each: March 2026 gives "2603".
    EXPECT_EQ(p.Item("MesACT").Valor().toText(), "2603");
    EXPECT_EQ(p.Item("PtoAct").Valor().toText(), "4");
    // With the session's default number of branches this is answered by itself; the next test sets
    // three and it is asked.
    EXPECT_TRUE(p.Item("Consolidado").Valor().boolValue());
    EXPECT_TRUE(p.Item("Consolidado").Ok());
    EXPECT_EQ(p.Item("FormulaCosteo").Valor().toText(), "Existencia * CostoVal");
}

TEST_F(VistaTest, CachedUseRefreshesKeywordsAndAsksTheRest) {
    // Set before the parameters are created, because the number of branches is read at that
    // moment.
    sesion.sucursales = 3;
    TsrVista v;
    v.ParametrosStr = QStringLiteral("FechaINI Fecha PDM, Nombre Texto ANTERIOR, MesACT, MesFechaINI, Consolidado Logico, "
                                     "Descuento Numero 5 CFG-03VENTAS");
    CrearParametrosVista(v, QString());
    TsrParametros& p = *v.Parametros;
    EXPECT_FALSE(p.Item("Consolidado").Ok());  // several branches: asked
    // These two stand for the user's answers in the first use; the refresh below must treat them
    // differently.
    p.Item("Nombre").setValor(Variant(QStringLiteral("ultimo")));
    p.Item("FechaINI").setValor(Variant::fromDate(dia(2026, 3, 10)));

    // The date moves to May before the refresh, so a value kept from March would show. The
    // reference p is still used afterwards, so the refresh has to work on the same list.
    sesion.fechaProg = dia(2026, 5, 20);
    RefrescarParametrosVista(v, QString());
    EXPECT_EQ(p.Item("MesACT").Valor().toText(), "2605");
    EXPECT_TRUE(p.Item("MesACT").Ok());
    EXPECT_TRUE(p.Item("MesFechaINI").Ok());
    // Ok is cleared so that the question is asked again, and the last answer, "ultimo", becomes
    // its default.
    EXPECT_FALSE(p.Item("Nombre").Ok());
    EXPECT_EQ(p.Item("Nombre").ValorPred().toText(), "ultimo");
    EXPECT_FALSE(p.Item("FechaINI").Ok());
    // A date keyword is worked out afresh from the session date: the answer of 10 March is not
    // kept and the default is 1 May.
    EXPECT_EQ(p.Item("FechaINI").ValorPred().dateValue(), dia(2026, 5, 1));
    EXPECT_FALSE(p.Item("Descuento").Ok());  // a configured value is asked on the next use
    // The value itself survives; only its status as an answer is withdrawn.
    EXPECT_EQ(p.Item("Descuento").Valor().toText(), "5");
    EXPECT_FALSE(p.Item("Consolidado").Ok());

    sesion.sucursales = 1;
    // With one branch there is nothing to choose, so the refresh answers the question that was
    // open a moment ago.
    RefrescarParametrosVista(v, QString());
    EXPECT_TRUE(p.Item("Consolidado").Ok());
    EXPECT_TRUE(p.Item("Consolidado").Valor().boolValue());
}

TEST_F(VistaTest, TableViewParameterTextCarriesTheSeparator) {
    struct Caso {
        const char* texto;
        const char* sepIni;
    };
    // In a view of type BD the part after "|" is the separator, trimmed of blanks. A missing bar
    // and a bar with nothing after it both mean blanks as markers.
    const Caso casos[] = {{"Usuario, Tipo Numero | [ ", "["}, {"Usuario | {", "{"}, {"Usuario", " "}, {"Usuario|", " "}};
    for (const Caso& c : casos) {
        TsrVista v;
        v.Tipo = QStringLiteral("BD");
        v.ParametrosStr = QString::fromUtf8(c.texto);
        CrearParametrosVista(v, QString());
        EXPECT_EQ(v.SepIni, QString::fromUtf8(c.sepIni)) << c.texto;
        // The list counts from 1, and the name must come out without the bar and what follows it.
        EXPECT_EQ(v.Parametros->Item(1).Nombre(), "Usuario");
    }
}
