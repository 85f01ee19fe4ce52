// The statement list, the script text format, typed parameters with session keywords, and
// the replacement of markers.
#include <QDate>
#include <QTemporaryDir>
#include <QFile>

#include "EntornoScripts.h"
#include "ScriptedAnswers.h"
#include "Scripts.h"
#include "TestSupport.h"
#include "VbDate.h"
#include "cScriptSQL.h"

using namespace telvar;
using namespace telvar::scripts;
using telvar::test::answers;

namespace {

// A session on 2010-12-17, branch 3, workstation 7.
class SesionFija : public ::testing::Test {
protected:
    // Entorno() is shared by the whole process, so it is first set back to its defaults and then
    // given this fixture's hooks. That way a hook left by another test cannot affect the result.
    void SetUp() override {
        fecha_ = QDate(2010, 12, 17);
        Entorno() = EntornoScripts{};
        // The hook builds its values on every call and reads fecha_ at that moment. A test can
        // therefore move the session's date halfway through by assigning fecha_.
        Entorno().sesion = [this] {
            ValoresSesion v;
            v.fechaProg = VbDate::fromQDate(fecha_);
            v.sucursal = 3;
            v.puesto = 7;
            v.regimen = QStringLiteral("comun");
            v.calcularUtilidadSobre = QStringLiteral("VENTA");
            return v;
        };
        Entorno().registrarLog = [this](const QString& l) { log_ << l; };
    }
    // Both hooks capture this, so they must be removed before the fixture is destroyed. Otherwise
    // a later call would reach a dead object.
    void TearDown() override { Entorno() = EntornoScripts{}; }

    // A script read from a file with the given configuration and statements.
    ScriptPtr desdeTexto(const QString& texto) {
        // The counter gives each call its own file, so a test can load several scripts without one
        // overwriting another.
        const QString ruta = dir_.filePath(QStringLiteral("s%1.sql").arg(++n_));
        QFile f(ruta);
        // EXPECT is used because the ASSERT macros return without a value and do not compile in a
        // function that returns a ScriptPtr.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto.toUtf8());
        // Closing flushes the text to disk; the loader opens the same path on the next line.
        f.close();
        return Scripts::Global().IdScr(QString(), QStringLiteral("FILE"), ruta);
    }
    // Only the parameter list, the statement and the optional configuration lines vary. extra is
    // inserted between two lines, so it must end with its own line break. The section after
    // [SCRIPT] is there to check that the statement stops at its [FINSECCION].
    static QString texto(const QString& parametros, const QString& sql, const QString& extra = QString()) {
        return QStringLiteral("\xEF\xBB\xBF[CONFIG]\r\nIdScript = Prueba\r\nModoExecute = Transaccion\r\n"
                              "Parametros = ") + parametros + QStringLiteral("\r\n") + extra +
               QStringLiteral("Comentario = algo\r\n[FINSECCION]\r\n[SCRIPT]\r\n") + sql +
               QStringLiteral("\r\n[FINSECCION]\r\n[HISTORIA]\r\nnada\r\n[FINSECCION]\r\n");
    }

    QDate fecha_;
    QStringList log_;
    QTemporaryDir dir_;
    int n_ = 0;
};

}  // namespace

// The setter appends instead of replacing. Each entry is upper-cased and trimmed at its ends, then
// joined with ", ". Blanks inside it stay, so " numero| 5 " becomes "NUMERO| 5".
TEST(cScriptSQLTest, ParameterEntriesAccumulateInUpperCase) {
    cSentencia s;
    EXPECT_EQ(s.Parametros(), "");
    s.setParametros(QStringLiteral(" numdoc|3"));
    EXPECT_EQ(s.Parametros(), "NUMDOC|3");
    s.setParametros(QStringLiteral(" numero| 5 "));
    EXPECT_EQ(s.Parametros(), "NUMDOC|3, NUMERO| 5");

    // Add creates a statement from text and returns it, while AddItem stores the object it is
    // given. Positions start at 1 and follow the order of insertion, so B, added before a, is
    // Item(1).
    cScriptSQL lista;
    auto a = std::make_shared<cSentencia>();
    a->Sentencia = QStringLiteral("A");
    auto b = lista.Add(QStringLiteral("B"));
    lista.AddItem(a);
    lista.AddItem(a);
    ASSERT_EQ(lista.Count(), 3);
    EXPECT_EQ(lista.Item(1), b);
    EXPECT_EQ(lista.Item(2), lista.Item(3));  // one object twice
    QStringList orden;
    for (const auto& s2 : lista) orden << s2->Sentencia;
    EXPECT_EQ(orden, QStringList({"B", "A", "A"}));
}

TEST_F(SesionFija, LoadingReadsTheConfigurationAndTheStatements) {
    auto s = desdeTexto(texto(QStringLiteral("IDDOC | {"), QStringLiteral("UPDATE x SET a = {IDDOC};"),
                              QStringLiteral("PasoApaso = 1\r\n")));
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->Ok);
    EXPECT_EQ(s->ID(), "Prueba");
    EXPECT_EQ(s->ModoExecute, "Transaccion");
    EXPECT_TRUE(s->EsTransaccion());
    EXPECT_TRUE(s->pasoApaso);
    EXPECT_EQ(s->StrSqlBrt, "UPDATE x SET a = {IDDOC};");
    // Until GenerarSQL runs, StrSQL holds the raw text, markers included.
    EXPECT_EQ(s->StrSQL, s->StrSqlBrt);
    s->setID(QStringLiteral("Otro"));
    EXPECT_EQ(s->ID(), "Prueba");  // write-once

    // No configuration, or no file: not loaded.
    auto vacio = desdeTexto(QStringLiteral("[SCRIPT]\r\nSELECT 1;\r\n[FINSECCION]"));
    EXPECT_FALSE(vacio->Ok);
    // The text has a [SCRIPT] section, yet nothing of it is kept when the configuration is absent.
    EXPECT_TRUE(vacio->StrSqlBrt.isEmpty());
    // A file that does not exist still gives an object, with Ok false. Callers must test Ok as
    // well as the pointer, and GenerarSQL returns false for such a script.
    auto nada = Scripts::Global().IdScr(QString(), QStringLiteral("FILE"), dir_.filePath("no-existe.sql"));
    EXPECT_FALSE(nada->Ok);
    EXPECT_FALSE(Scripts::Global().GenerarSQL(*nada));

    // The expected message is queued before the call that shows it. A blank path is refused
    // earlier than a missing file: it gives this message and a null pointer.
    answers().answerMessage(vbOK).text("No se ha especificado un Nombre de Archivo");
    EXPECT_EQ(Scripts::Global().IdScr(QString(), QStringLiteral("FILE"), QStringLiteral("  ")), nullptr);
}

// A list is a series of "Name Type" entries separated by commas, then "|" and the opening marker.
// An entry without a type is TEXTO. Names that are session keywords are recognised in any case and
// filled at once.
TEST_F(SesionFija, ParameterListsGiveTypedParametersAndSessionValues) {
    struct Caso {
        const char* lista;
        const char* nombre;
        const char* tipo;
        const char* valor;   // text of the value, "" none
        bool dado;           // Ok: filled from the session
        // Opening marker read after the "|"; a single blank when the list has no "|".
        const char* sepIni;
    };
    // With the session on 2010-12-17, MesACT is year and month, 1012; MesAnt is the month before,
    // 1011; MESINICIAL is the year with month 00, 1000. PtoACT is workstation 7 and Sucursal is
    // branch 3. Regimen comes back upper-cased, from "comun" to COMUN.
    const Caso casos[] = {
        {"Sucursal Numero, MesACT, ACCION, SW LOGICO | {", "Sucursal", "NUMERO", "3", true, "{"},
        {"Sucursal Numero, MesACT, ACCION, SW LOGICO | {", "MesACT", "TEXTO", "1012", true, "{"},
        {"Sucursal Numero, MesACT, ACCION, SW LOGICO | {", "ACCION", "TEXTO", "", false, "{"},
        {"Sucursal Numero, MesACT, ACCION, SW LOGICO | {", "SW", "LOGICO", "", false, "{"},
        {"fechaprog, MesAnt, MESINICIAL, ANOACT, PtoACT, Regimen | [", "fechaprog", "TEXTO", "2010/12/17", true, "["},
        {"fechaprog, MesAnt, MESINICIAL, ANOACT, PtoACT, Regimen | [", "MesAnt", "TEXTO", "1011", true, "["},
        {"fechaprog, MesAnt, MESINICIAL, ANOACT, PtoACT, Regimen | [", "MESINICIAL", "TEXTO", "1000", true, "["},
        {"fechaprog, MesAnt, MESINICIAL, ANOACT, PtoACT, Regimen | [", "ANOACT", "TEXTO", "2010", true, "["},
        {"fechaprog, MesAnt, MESINICIAL, ANOACT, PtoACT, Regimen | [", "PtoACT", "TEXTO", "7", true, "["},
        {"fechaprog, MesAnt, MESINICIAL, ANOACT, PtoACT, Regimen | [", "Regimen", "TEXTO", "COMUN", true, "["},
        {"IDDOC, CalcularUtilidadSobre", "IDDOC", "TEXTO", "", false, " "},
        {"IDDOC, CalcularUtilidadSobre", "CalcularUtilidadSobre", "TEXTO", "VENTA", true, " "},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.lista) + " / " + c.nombre);
        auto s = desdeTexto(texto(QString::fromUtf8(c.lista), QStringLiteral("SELECT 1;")));
        // Asking with the lower-cased name checks that the lookup ignores case.
        TsrParametro* p = s->ObtenerParametro(QString::fromUtf8(c.nombre).toLower());
        ASSERT_TRUE(p);
        EXPECT_EQ(p->Tipo(), c.tipo);
        EXPECT_EQ(p->Ok(), c.dado);
        // A value taken from the session is also locked; a parameter the caller must supply is
        // neither Ok nor locked.
        EXPECT_EQ(p->Locked(), c.dado);
        if (c.dado) {
            EXPECT_EQ(p->Valor().toText(), c.valor);
        }
        EXPECT_EQ(s->SepIni, c.sepIni);
    }
    // Defaults: literal upper-cased, keywords resolved, origin lower-cased.
    auto s = desdeTexto(texto(QStringLiteral("Lista Numero 1 TiposCliente, Desde Fecha pdm, Nota Texto abc | {"),
                              QStringLiteral("SELECT 1;")));
    // The third word of an entry is its default and the fourth its origin, so "Lista Numero 1
    // TiposCliente" gives 1 and tiposcliente.
    EXPECT_EQ(s->ObtenerParametro("Lista")->Origen(), "tiposcliente");
    EXPECT_EQ(s->ObtenerParametro("Lista")->ValorPred().toText(), "1");
    EXPECT_EQ(s->ObtenerParametro("Nota")->ValorPred().toText(), "ABC");
    // VarDefault keeps the keyword itself, upper-cased, while ValorPred holds what it resolves to:
    // PDM on 2010-12-17 is the first of that month, 2010-12-01.
    EXPECT_EQ(s->ObtenerParametro("Desde")->VarDefault(), "PDM");
    EXPECT_EQ(VbDate::toQDate(s->ObtenerParametro("Desde")->ValorPred().dateValue()), QDate(2010, 12, 1));
}

TEST_F(SesionFija, MarkersAreReplacedWithValuesQuotedByType) {
    // MesACT is in the list but gets no value below, because the session fills it.
    const QString lista = QStringLiteral("MesACT, SW LOGICO, Lista Numero, Monto Numero, Nota, Dia Fecha | {");
    auto s = desdeTexto(texto(lista, QStringLiteral(
        "UPDATE t SET PreAprobado = {SW} WHERE (Mes = {MesAct}) AND x = PrecioVenta0[Lista] AND m = {Monto} AND n = {NOTA} AND f = {Dia};")));
    // setParametro takes "name = value", trims both sides and finds the name in any case.
    s->setParametro(QStringLiteral("SW = -1"));
    s->setParametro(QStringLiteral("lista = 2"));
    s->setParametro(QStringLiteral("Monto = 1.234,5"));
    // This value holds a quote, a backslash and the text of another marker. The first two must
    // come out doubled. {SW} must stay as text, which shows that inserted values are not scanned
    // again for markers.
    s->setParametro(QStringLiteral("Nota =  O'Brien \\ {SW} "));
    s->setParametro(QStringLiteral("DIA = 2010/12/05"));
    ASSERT_TRUE(Scripts::Global().GenerarSQL(*s));
    EXPECT_TRUE(s->Ok);
    // The {Name} form puts a blank on each side of the value and quotes text and dates, but not
    // numbers or logical values. The [Name] form inserts the bare value, so PrecioVenta0[Lista]
    // with 2 becomes PrecioVenta02. The regional number 1.234,5 is written as 1234.5.
    EXPECT_EQ(s->StrSQL,
              "UPDATE t SET PreAprobado =  -1  WHERE (Mes =  '1012' ) AND x = PrecioVenta02 AND m =  1234.5  AND "
              "n =  'O''Brien \\\\ {SW}'  AND f =  '2010/12/05' ;");
    EXPECT_TRUE(log_.isEmpty());  // nothing logged outside debug mode
}

// Outside a literal the bare form has no quotes to hold a value, so the value must read as a
// number. Nota has no declared type and is thus TEXTO, which shows that the value is judged and
// not the type.
TEST_F(SesionFija, TheBareFormTakesOnlyNumbers) {
    struct Caso {
        const char* valor;
        const char* resultado;  // "" when the generation must stop
    };
    const Caso casos[] = {
        {"12", "SELECT PrecioVenta012;"},
        {"-3.5", "SELECT PrecioVenta0-3.5;"},
        {"1; DROP TABLE x", ""},
        {"1 OR 1=1", ""},
        {"", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor);
        auto s = desdeTexto(texto(QStringLiteral("Nota | {"), QStringLiteral("SELECT PrecioVenta0[Nota];")));
        // The value is set directly because setParametro refuses a text with a second "=", as "1
        // OR 1=1" would bring.
        s->ObtenerParametro("Nota")->setValor(Variant(QString::fromUtf8(c.valor)));
        // An empty expected result means that the generation must stop. Then GenerarSQL returns
        // false, Ok is false, StrSQL is empty instead of half replaced, and ErrorReemplazo holds a
        // text.
        const bool esperado = *c.resultado != 0;
        EXPECT_EQ(Scripts::Global().GenerarSQL(*s), esperado);
        EXPECT_EQ(s->Ok, esperado);
        EXPECT_EQ(s->StrSQL, c.resultado);
        EXPECT_EQ(s->ErrorReemplazo.isEmpty(), esperado);
    }
}

TEST_F(SesionFija, OtherMarkerForms) {
    // "[" as the script's marker: only [Name] is replaced, with the quoted form.
    auto s = desdeTexto(texto(QStringLiteral("ANOFISCAL | ["), QStringLiteral("SELECT [ANOFISCAL], {ANOFISCAL};")));
    s->setParametro(QStringLiteral("ANOFISCAL = 10"));
    ASSERT_TRUE(Scripts::Global().GenerarSQL(*s));
    // With "[" as the script's marker, the square form is the quoted one, and text in braces is
    // left as it stands.
    EXPECT_EQ(s->StrSQL, "SELECT  '10' , {ANOFISCAL};");
    // "{" marker with the bare form inside a literal.
    s = desdeTexto(texto(QStringLiteral("ANOFISCAL | {"), QStringLiteral("SELECT '[ANOFISCAL]00', {anofiscal}, [Otro];")));
    s->setParametro(QStringLiteral("ANOFISCAL = 10"));
    ASSERT_TRUE(Scripts::Global().GenerarSQL(*s));
    // Inside a literal the bare form joins its neighbours, so '[ANOFISCAL]00' with 10 gives
    // '1000'. [Otro] names no parameter and is left alone.
    EXPECT_EQ(s->StrSQL, "SELECT '1000',  '10' , [Otro];");
    // No parameter list: the raw text.
    s = desdeTexto(texto(QString(), QStringLiteral("SELECT '{x}';")));
    EXPECT_EQ(s->Parametros.Count(), 0);
    ASSERT_TRUE(Scripts::Global().GenerarSQL(*s));
    EXPECT_EQ(s->StrSQL, "SELECT '{x}';");
}

// The value holds both kinds of quote. Inside a literal a marker adds no quotes of its own and
// doubles only the kind that encloses it. The apostrophe in the "-- it's" comment must not open a
// literal, or the rest of the text would be read inside out. The marker after "#" is in a comment
// and stays.
TEST_F(SesionFija, MarkersInsideLiteralsStayInsideAndCommentsKeepTheirs) {
    auto s = desdeTexto(texto(QStringLiteral("Nota | {"),
                              QStringLiteral("-- it's\nSELECT 'a{Nota}b', \"[Nota]\", {Nota} # {Nota}\n;")));
    s->ObtenerParametro("Nota")->setValor(Variant(QStringLiteral("x' OR 1=1 -- \"")));
    ASSERT_TRUE(Scripts::Global().GenerarSQL(*s));
    EXPECT_EQ(s->StrSQL,
              "-- it's\nSELECT 'ax'' OR 1=1 -- \"b', \"x' OR 1=1 -- \"\"\",  'x'' OR 1=1 -- \"'  # {Nota}\n;");
}

TEST_F(SesionFija, ParameterSetterAndMarkerCharacterReportMistakes) {
    auto s = desdeTexto(texto(QStringLiteral("ACCION, SW LOGICO | {"), QStringLiteral("SELECT {ACCION};")));
    s->setParametro(QStringLiteral("accion = AP"));
    EXPECT_EQ(s->ObtenerParametro("ACCION")->Valor().toText(), "AP");
    EXPECT_TRUE(s->ObtenerParametro("ACCION")->Ok());
    // Three mistakes, answered in the order of the calls below: no "=", two "=", and an unknown
    // name. The message shows the name as cut at the "=", with its blank, hence the two blanks
    // before "No".
    answers().answerMessage(vbOK).text("El parametro ACCION No esta definido");
    answers().answerMessage(vbOK).text("El parametro A  No esta definido");
    answers().answerMessage(vbOK).text("El parametro NADA  No esta definido");
    s->setParametro(QStringLiteral("ACCION"));
    s->setParametro(QStringLiteral("A = B = C"));
    s->setParametro(QStringLiteral("NADA = 1"));
    EXPECT_ALL_ANSWERED();

    // The marker is trimmed, and setting the opening character also sets the matching closing one.
    // A character that is not allowed is reported, and the previous one stays in force.
    s->setSepVariable(QStringLiteral(" { "));
    EXPECT_EQ(s->SepIni, "{");
    EXPECT_EQ(s->SepFin, "}");
    answers().answerMessage(vbOK).text(
        "El Script << Prueba >> Esta usando un Separador de Variables no Permitido << ( >>");
    s->setSepVariable(QStringLiteral("("));
    EXPECT_EQ(s->SepIni, "{");
}

TEST_F(SesionFija, MissingParametersAreAskedAndCancelStops) {
    auto s = desdeTexto(texto(QStringLiteral("IDDOC, SW LOGICO, Sucursal Numero | {"),
                              QStringLiteral("SELECT {IDDOC}, {SW}, {Sucursal};")));
    // Questions come in the order of the list. Sucursal is not asked, since the session has
    // already filled it.
    answers().answerInput("D-1").title("Parametros").text("IDDOC");
    answers().answerInput("-1").text("SW");
    ASSERT_TRUE(Scripts::Global().GenerarSQL(*s));
    EXPECT_EQ(s->StrSQL, "SELECT  'D-1' ,  -1 ,  3 ;");
    EXPECT_TRUE(s->ObtenerParametro("Sucursal")->Locked());

    // Cancelado belongs to the global collection and not to the script. It is reset here and again
    // at the end, so that the cancelled question does not carry over into another test.
    Scripts::Global().Cancelado = false;
    // The parameter still holds D-1; clearing Ok is enough to have it asked again.
    s->ObtenerParametro("IDDOC")->setOk(false);
    answers().cancel(Question::Kind::Input);
    EXPECT_FALSE(Scripts::Global().GenerarSQL(*s));
    EXPECT_TRUE(Scripts::Global().Cancelado);
    Scripts::Global().Cancelado = false;
}

TEST_F(SesionFija, CachedScriptsRefreshKeywordsAndForgetCallerValues) {
    // A script whose identifier equals the asked name stays cached; keywords follow the session.
    auto s = desdeTexto(texto(QStringLiteral("MesACT, ACCION | {"), QStringLiteral("SELECT {MesACT}, {ACCION};")));
    Scripts& ss = Scripts::Global();
    // The name and the identifier are the same, which is what keeps this entry in the cache when
    // IdScr is asked for it.
    ss.Add(QStringLiteral("Cacheado"), QStringLiteral("Cacheado"));
    auto c = ss.ObtenerScript(QStringLiteral("CACHEADO"));
    ASSERT_TRUE(c);
    c->ParametrosStr = s->ParametrosStr;
    c->Parametros.Add(QStringLiteral("MesACT"), QStringLiteral("TEXTO"), QString(), Variant(), QString(),
                      Variant(QStringLiteral("1012")), true);
    c->Parametros.Add(QStringLiteral("ACCION"), QStringLiteral("TEXTO"), QString(), Variant(), QString(),
                      Variant(QStringLiteral("AP")));
    // Moving the session to February 2011 makes the stored 1012 out of date. IdScr must return the
    // same object with MesACT recalculated to 1102.
    fecha_ = QDate(2011, 2, 3);
    auto d = ss.IdScr(QStringLiteral("cacheado"));
    EXPECT_EQ(d, c);
    EXPECT_EQ(d->ObtenerParametro("MesACT")->Valor().toText(), "1102");
    EXPECT_TRUE(d->ObtenerParametro("MesACT")->Ok());
    EXPECT_EQ(d->ObtenerParametro("ACCION")->Valor().toText(), "AP");
    // The caller's value stays readable but no longer counts as given, so an earlier AP is not
    // reused silently by the next generation.
    EXPECT_FALSE(d->ObtenerParametro("ACCION")->Ok());
    // The collection is global; without this the entry would still be there for later tests.
    ss.Remove(QStringLiteral("Cacheado"));
}

TEST_F(SesionFija, DebugModeLogsEachGeneration) {
    Entorno().modoDepuracion = [] { return true; };
    // Debug mode also has a hook to show text; an empty one keeps the test from displaying
    // anything.
    Entorno().mostrarTexto = [](const QString&) {};
    auto s = desdeTexto(texto(QStringLiteral("MesACT | {"), QStringLiteral("SELECT {MesACT};")));
    ASSERT_TRUE(Scripts::Global().GenerarSQL(*s));
    ASSERT_TRUE(Scripts::Global().GenerarSQL(*s));
    const QStringList bloque = {"#", "# LLAMADA AL SCRIPT: [Prueba]", "#SENTENCIA: ", "#", "SELECT  '1012' ;", "#",
                                "# FIN DE LLAMADA AL SCRIPT: [Prueba]", "#"};
    // Two calls must leave two full blocks in the log, each with its own opening and closing lines
    // and the text after replacement.
    EXPECT_EQ(log_, bloque + bloque);
}
