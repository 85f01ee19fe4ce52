// The view catalogue on a company database: the three sources and their order, the cache,
// the missing-view message, parameters asked through the dialog seam, preparatory
// statements, opening, and the texts that reach the server.
#include <QDate>
#include <QDir>
#include <QTemporaryDir>

#include "CompanyDbSuite.h"
#include "Connection.h"
#include "ModulosCfg.h"
#include "MoldesVista.h"
#include "OpenTsrADO.h"
#include "ParametrosVista.h"
#include "ScriptedAnswers.h"
#include "SentenciasDefinicion.h"
#include "ServerGrants.h"
#include "SesionPrg.h"
#include "SqlLexer.h"
#include "SqlStatementCheck.h"
#include "TsrADO.h"
#include "TsrVistas.h"
#include "VbDate.h"
#include "cCampos.h"

using namespace telvar;
using namespace telvar::dataforms;
using namespace telvar::test;

namespace {

// The message names the view asked for, so tests expecting it must look up exactly 99Ninguna.
const char* kFaltante = "La vista << 99Ninguna >> No esta definida en el Archivo de Recursos ni en La Base de Datos";

// Gives each test an empty set of company views and a catalogue on its own connection. Definitions
// enter by enTabla, as separate columns of vistas, or by enArchivo, as one text with sections in
// vistas350. The catalogue borrows ed_ and is declared after it, so it is destroyed first.
class TsrVistasTest : public CompanyDbSuite<TsrVistasTest> {
protected:
    void SetUp() override {
        CompanyDbSuite::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        Sesion() = SesionPrg{};
        // A fixed program date makes the date defaults predictable: the first day of its month is
        // 2026-03-01, which the parameter test expects.
        Sesion().fechaProg = VbDate::fromQDate(QDate(2026, 3, 15));
        Sesion().puesto = 1;
        Sesion().tablaVistas = QStringLiteral("VISTAS350");
        ed_ = telvar::test::openTsrADO(db().name());
        ASSERT_TRUE(ed_);
        cat_ = std::make_unique<TsrVistas>();
        cat_->setEntornoDatos(ed_.get());
        auto& raw = db().raw();
        raw.exec(QStringLiteral("DELETE FROM vistas"));
        raw.exec(QStringLiteral("DELETE FROM vistas350"));
    }
    void TearDown() override { Sesion() = SesionPrg{}; }

    void enTabla(const QString& id, const QString& parametros, const QString& beforeOpen, const QString& sql) {
        db().raw().exec(QStringLiteral("INSERT INTO vistas (IdSQL, Parametros, BeforeOpen, StrSQL) VALUES (") + lit(id) +
                        u',' + lit(parametros) + u',' + lit(beforeOpen) + u',' + lit(sql) + u')');
    }
    void enArchivo(const QString& id, const QString& texto) {
        db().raw().exec(QStringLiteral("INSERT INTO vistas350 (ID, Titulo, vista) VALUES (") + lit(id) + u',' + lit(id) +
                        u',' + lit(texto) + u')');
    }
    static QString lit(const QString& t) { return dbaccess::TsrADO::Literal(t); }
    // An administrator accepted each statement of `beforeOpen` on this company.
    void aceptar(const QString& beforeOpen) {
        // Acceptance is recorded statement by statement, so the text is split first and each part
        // is stored by itself. The ASSERT leaves only this helper; the calling test goes on after
        // a failure.
        for (const QString& s : ado::splitSqlStatements(beforeOpen)) ASSERT_TRUE(SentenciasDefinicion::Aceptar(*ed_, s, "root"));
    }
    static QString textoVista(const QString& parametros, const QString& beforeOpen, const QString& sql,
                              const QString& extra = QString()) {
        // ForzarLcase = 0 keeps the statement's case as written, unlike the views loaded from
        // vistas, which are lower-cased. The parameter mark is the opening brace.
        return QStringLiteral("[GENERAL]\r\nSeparadorPar = {\r\nParametros = ") + parametros +
               QStringLiteral("\r\nForzarLcase = 0\r\n[FINSECCION]\r\n[BEFOREOPEN]\r\n") + beforeOpen +
               QStringLiteral("\r\n[FINSECCION]\r\n[STRSQL]\r\n") + sql + QStringLiteral("\r\n[FINSECCION]\r\n") + extra;
    }
    // Reads from the current row of the open recordset, so the view must have been opened with at
    // least one row.
    QString valor(const TsrVistaPtr& v, const char* campo) { return (*v->Rs1)[QString::fromUtf8(campo)].Value().toText(); }

    std::unique_ptr<dbaccess::TsrADO> ed_;
    std::unique_ptr<TsrVistas> cat_;
};

}  // namespace

// The same id is put in more than one source with a different text in each, and Tipo tells which
// one won: RES for the program's own definition, RESBD for vistas350, BD for vistas. Tried in that
// order, the first that has the id supplies the view.
TEST_F(TsrVistasTest, SourcesAreTriedInOrderAndCachedById) {
    enArchivo(QStringLiteral("01InventarioValorizadoSuc"), textoVista(QString(), QString(), QStringLiteral("SELECT 'archivo'")));
    enTabla(QStringLiteral("01InventarioValorizadoSuc"), QString(), QString(), QStringLiteral("SELECT 'tabla' AS Fuente"));
    enArchivo(QStringLiteral("99Doble"), textoVista(QString(), QString(), QStringLiteral("SELECT 'archivo' AS Fuente")));
    enTabla(QStringLiteral("99Doble"), QString(), QString(), QStringLiteral("SELECT 'tabla' AS Fuente"));
    enTabla(QStringLiteral("99Tabla"), QString(), QString(), QStringLiteral("SELECT 'Tabla' AS Fuente"));
    enTabla(QStringLiteral("99Corta"), QStringLiteral("ab"), QString(), QStringLiteral("SELECT 1 AS uno"));

    auto res = cat_->IdSql(QStringLiteral("01InventarioValorizadoSuc"), QStringLiteral("VISTA"));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->Tipo, "RES");
    // The ids are compared without regard to case, and the result is the very same object, not a
    // second load.
    EXPECT_EQ(cat_->IdSql(QStringLiteral("01INVENTARIOVALORIZADOSUC")), res);
    EXPECT_EQ(cat_->VistaEnCol(QStringLiteral("01inventariovalorizadosuc")), res);
    EXPECT_EQ(cat_->IdSql(QStringLiteral("99Doble"))->Tipo, "RESBD");
    auto bd = cat_->IdSql(QStringLiteral("99Tabla"));
    EXPECT_EQ(bd->Tipo, "BD");
    EXPECT_EQ(bd->StrSqlBrt, "select 'Tabla' as fuente");  // lower-cased at load, its literals as written
    EXPECT_TRUE(cat_->ABRIR(bd));
    EXPECT_EQ(valor(bd, "fuente"), "Tabla");
    auto corta = cat_->IdSql(QStringLiteral("99Corta"));  // a list of two characters: no parameters
    EXPECT_EQ(corta->Parametros, nullptr);
    EXPECT_TRUE(cat_->ABRIR(corta));

    // New catalogues are needed here because cat_ already holds this id and would answer from its
    // cache. The source word is compared with its case: VISTABD goes to the table, while vistabd
    // is not recognised and the usual order applies.
    TsrVistas otro;
    otro.setEntornoDatos(ed_.get());
    EXPECT_EQ(otro.IdSql(QStringLiteral("01InventarioValorizadoSuc"), QStringLiteral("VISTABD"))->Tipo, "BD");
    TsrVistas tercero;
    tercero.setEntornoDatos(ed_.get());
    EXPECT_EQ(tercero.IdSql(QStringLiteral("01InventarioValorizadoSuc"), QStringLiteral("vistabd"))->Tipo, "RES");
    EXPECT_EQ(otro.CN, ed_->CN());
}

TEST_F(TsrVistasTest, MissingViewIsReportedEveryTimeAndNeverCached) {
    for (int i = 0; i < 2; ++i) {
        // An answer is queued on each pass because the failed lookup is not remembered: the second
        // request searches again and shows the message again.
        answers().answerMessage(vbOK).text(kFaltante);
        EXPECT_EQ(cat_->IdSql(QStringLiteral("99Ninguna")), nullptr);
    }
    EXPECT_TRUE(cat_->Cancelado);
    EXPECT_EQ(cat_->VistaEnCol(QStringLiteral("99Ninguna")), nullptr);
    TsrVistaPtr v;
    // The pointer is passed by reference and replaced, so the caller ends with a view it can read
    // even though the call returned false.
    EXPECT_FALSE(cat_->GenerarSQL(v));  // no view: a new empty one takes its place
    ASSERT_TRUE(v);
    EXPECT_EQ(v->StrSQL, "");
    TsrVistaPtr nada;
    EXPECT_FALSE(cat_->ABRIR(nada));

    // Without a readable table the view is cached with empty statements and does not open.
    TsrVistas sinConexion;
    answers().answerMessage(vbOK).text("No se pudo abrir la tabla [vistas]");
    auto vacia = sinConexion.IdSql(QStringLiteral("99Ninguna"));
    ASSERT_TRUE(vacia);
    EXPECT_EQ(sinConexion.VistaEnCol(QStringLiteral("99Ninguna")), vacia);
    EXPECT_FALSE(sinConexion.ABRIR(vacia));
}

TEST_F(TsrVistasTest, TableViewTextsReachTheServerQuotedAndLowerCased) {
    // The text after the bar is the opening mark, here a square bracket, so the query writes its
    // parameters as [Nombre]. The next view has no bar and its parameter stands in the query as a
    // plain word.
    enTabla(QStringLiteral("99Marcas"), QStringLiteral("Nombre, Codigo | ["),
            QString(), QStringLiteral("SELECT [Nombre] AS N, IdProd FROM PRODUCTOS WHERE IdProd = [Codigo]"));
    enTabla(QStringLiteral("99Blancos"), QStringLiteral("Codigo"), QString(),
            QStringLiteral("SELECT IdProd FROM productos WHERE IdProd = Codigo ORDER BY 1"));
    auto v = cat_->IdSql(QStringLiteral("99Marcas"));
    ASSERT_TRUE(v);
    // The value holds an apostrophe, a backslash and an accented letter. The first two must be
    // escaped in the literal and the third must survive the trip to the server and back. The next
    // line shows that the blanks around the equals sign are optional.
    v->setParametro(QStringLiteral("Nombre = O'Brien \\ Cía"));
    v->setParametro(QStringLiteral("Codigo=GEN001"));
    ASSERT_TRUE(cat_->GenerarSQL(v));
    // A read the program does not ship runs in the read-only form.
    EXPECT_TRUE(ado::sqlReadOnlyInner(v->StrSQL));
    // The read-only wrapping is taken off before comparing. A marked parameter is replaced with a
    // blank on each side of its literal, which gives the doubled blanks. Lower-casing touches the
    // statement but not the values, so O'Brien and GEN001 keep their capitals.
    EXPECT_EQ(SentenciasDefinicion::SinLectura(v->StrSQL),
              QString::fromUtf8("select  'O\\'Brien \\\\ Cía'  as n, idprod from productos where idprod =  'GEN001' "));
    ASSERT_TRUE(cat_->ABRIR(v));
    EXPECT_EQ(valor(v, "n"), QString::fromUtf8("O'Brien \\ Cía"));
    EXPECT_EQ(valor(v, "idprod"), "GEN001");
    EXPECT_EQ(v->DataSet1(), v->Rs1);

    auto b = cat_->IdSql(QStringLiteral("99Blancos"));
    b->setParametro(QStringLiteral("Codigo = PAP001"));
    ASSERT_TRUE(cat_->ABRIR(b));
    EXPECT_EQ(SentenciasDefinicion::SinLectura(b->StrSQL), "select idprod from productos where idprod = 'PAP001' order by 1");
    EXPECT_EQ(valor(b, "IdProd"), "PAP001");
}

TEST_F(TsrVistasTest, MissingParametersAreAskedThroughTheDialogSeam) {
    // Six parameters are declared but three are asked. The two months are worked out from the
    // dates, and Sucursal arrives filled with 1 and locked.
    enArchivo(QStringLiteral("99Periodo"),
              textoVista(QStringLiteral("FechaINI Fecha PDM, FechaFIN Fecha UDM, MesFechaINI, MesFechaFIN, Sucursal Numero, Nota"),
                         QString(),
                         QStringLiteral("SELECT {FechaINI} AS a, {FechaFIN} AS b, {MesFechaINI} AS c, {MesFechaFIN} AS d, "
                                        "[Sucursal] AS e, {Nota} AS f")));
    QStringList preguntados;
    bool aceptar = true;
    // The session keeps this function, which refers to local variables of the test, so it must not
    // be called once the test has ended. TearDown replaces the session and drops it.
    Sesion().dialogoParametros = [&](TsrParametros& p) {
        preguntados.clear();
        for (int i = 1; i <= p.Count(); ++i) preguntados << p.Item(i).Nombre();
        if (!aceptar) return false;
        EXPECT_EQ(p.Item(QStringLiteral("FechaINI")).ValorPred().dateValue(), VbDate::fromQDate(QDate(2026, 3, 1)));
        p.Item(QStringLiteral("FechaINI")).setValor(Variant::fromDate(VbDate::fromQDate(QDate(2027, 2, 10))));
        // One date is given as a date and the other as text, and both must reach the statement in
        // the same year/month/day form.
        p.Item(QStringLiteral("FechaFIN")).setValor(Variant(QStringLiteral("2027/03/05")));
        p.Item(QStringLiteral("Nota")).setValor(Variant(QStringLiteral("x'; DROP TABLE productos; --")));
        return true;
    };
    auto v = cat_->IdSql(QStringLiteral("99Periodo"));
    ASSERT_TRUE(cat_->ABRIR(v));
    EXPECT_EQ(preguntados, QStringList({"FechaINI", "FechaFIN", "Nota"}));
    // The months follow the answers, not the program date: 2027/02/10 gives 2702 and 2027/03/05
    // gives 2703. The number is written bare, and the quote in Nota is escaped, so the whole text
    // stays inside one literal.
    EXPECT_EQ(SentenciasDefinicion::SinLectura(v->StrSQL), "SELECT  '2027/02/10'  AS a,  '2027/03/05'  AS b,  '2702'  AS c,  '2703'  AS d, 1 AS e,  "
                         "'x\\'; DROP TABLE productos; --'  AS f");
    EXPECT_EQ(valor(v, "c"), "2702");
    EXPECT_EQ(valor(v, "f"), "x'; DROP TABLE productos; --");
    EXPECT_TRUE(v->ObtenerParametro(QStringLiteral("Sucursal"))->Locked());

    // The cached view asks again; a cancel leaves the statement empty and says so.
    aceptar = false;
    // Asking the catalogue for the cached view again forgets the values answered before; otherwise
    // GenerarSQL would find nothing to ask and the cancel could not take place.
    v = cat_->IdSql(QStringLiteral("99Periodo"));
    EXPECT_FALSE(cat_->GenerarSQL(v));
    EXPECT_TRUE(cat_->Cancelado);
    EXPECT_EQ(v->StrSQL, "");
    EXPECT_EQ(preguntados, QStringList({"FechaINI", "FechaFIN", "Nota"}));

    // Answered by the caller: no dialog at all.
    v = cat_->IdSql(QStringLiteral("99Periodo"));
    for (const char* n : {"FechaINI = 2026/01/31", "FechaFIN = 2026/02/01", "Nota = n"}) v->setParametro(QString::fromUtf8(n));
    // A marker that the dialog function would overwrite on being called. Finding it unchanged
    // proves that three values set by the caller are enough, with the months again derived:
    // 2026/01/31 gives 2601.
    preguntados = {QStringLiteral("ninguno")};
    ASSERT_TRUE(cat_->GenerarSQL(v));
    EXPECT_EQ(preguntados, QStringList({"ninguno"}));
    EXPECT_TRUE(v->StrSQL.contains(QStringLiteral(" '2601'  AS c,  '2602'  AS d")));
}

// SetUp leaves the session without a parameter dialog, so the catalogue falls back to one input
// box per missing value.
TEST_F(TsrVistasTest, WithoutTheProgramDialogParametersAreAskedInInputBoxes) {
    enTabla(QStringLiteral("99Uno"), QStringLiteral("Codigo | {"), QString(), QStringLiteral("SELECT {Codigo} AS c"));
    auto v = cat_->IdSql(QStringLiteral("99Uno"));
    answers().answerInput(QStringLiteral("ABC"));
    ASSERT_TRUE(cat_->ABRIR(v));
    EXPECT_EQ(valor(v, "c"), "ABC");
}

TEST_F(TsrVistasTest, PreparatoryStatementsRunOnceAndStopAtTheFirstFailure) {
    // SET @v is accepted with its placeholder, before any value is known. Acceptance therefore
    // belongs to the statement as defined and holds whatever value is put in later.
    aceptar(QStringLiteral("DROP TEMPORARY TABLE IF EXISTS tmp_v; CREATE TEMPORARY TABLE tmp_v (n INT); "
                           "INSERT INTO tmp_v VALUES (1); SET @v = {Nombre}; SET @w = 1; INSERT INTO no_existe VALUES (1); SET @w = 2"));
    // A temporary table exists only on the connection that created it, so the view's query can
    // find it only if the preparatory statements run on the same connection.
    enArchivo(QStringLiteral("99Temporal"),
              textoVista(QString(),
                         QStringLiteral("DROP TEMPORARY TABLE IF EXISTS tmp_v; CREATE TEMPORARY TABLE tmp_v (n INT); "
                                        "INSERT INTO tmp_v VALUES (1);"),
                         QStringLiteral("SELECT COUNT(*) AS n FROM tmp_v")));
    auto v = cat_->IdSql(QStringLiteral("99Temporal"));
    ASSERT_TRUE(cat_->ABRIR(v));
    EXPECT_EQ(valor(v, "n"), "1");
    v = cat_->IdSql(QStringLiteral("99Temporal"));
    ASSERT_TRUE(cat_->ABRIR(v));  // generated before: opened again, nothing run again
    EXPECT_EQ(valor(v, "n"), "1");

    enArchivo(QStringLiteral("99Valor"), textoVista(QStringLiteral("Nombre Texto"), QStringLiteral("SET @v = {Nombre}"),
                                                    QStringLiteral("SELECT @v AS v")));
    auto p = cat_->IdSql(QStringLiteral("99Valor"));
    // The semicolon in the value would cut the SET in two, inside its literal, if the finished
    // text were split without regard to quotes.
    p->setParametro(QStringLiteral("Nombre = a;b"));
    ASSERT_TRUE(cat_->ABRIR(p));
    EXPECT_EQ(valor(p, "v"), "a;b");  // a ";" of a value does not cut

    enArchivo(QStringLiteral("99Falla"), textoVista(QString(), QStringLiteral("SET @w = 1; INSERT INTO no_existe VALUES (1); SET @w = 2"),
                                                    QStringLiteral("SELECT 1")));
    auto f = cat_->IdSql(QStringLiteral("99Falla"));
    // A leftover text is planted so that the empty string checked below shows GenerarSQL cleared
    // it. Cancelado stays false, which lets a caller tell a failed statement from a parameter
    // dialog the user cancelled.
    cat_->SQL = QStringLiteral("x");
    EXPECT_FALSE(cat_->GenerarSQL(f));
    EXPECT_EQ(f->StrSQL, "");
    EXPECT_EQ(cat_->SQL, "");
    EXPECT_FALSE(cat_->Cancelado);
    // User variables belong to the connection, so this must be read through ed_. The value 1 shows
    // that the first SET ran and that the one after the failing INSERT did not.
    auto w = ed_->OpenRS(QStringLiteral("SELECT @w AS w"));
    ASSERT_TRUE(w);
    EXPECT_EQ((*w)[QStringLiteral("w")].Value().toText(), "1");
}

TEST_F(TsrVistasTest, ViewTextSectionsFieldsAndExportLayout) {
    enArchivo(QStringLiteral("99Campos"),
              textoVista(QStringLiteral("Codigo"), QString(), QStringLiteral("SELECT IdProd FROM productos WHERE IdProd = {Codigo}"),
                         QString::fromUtf8("[COMENTARIOS]\r\n  libre \r\n[FINSECCION]\r\n[CAMPOS]\r\nDefCmp = NomCampo¬Titulo¬Tipo\r\n"
                                           "Cmp0 = IdProd¬Codigo¬TEXTO\r\nCmp1 = NomProd¬Nombre¬TEXTO\r\n[FINSECCION]\r\n")));
    // The other layout of a view's text: the list and its mark share the section [PARAMETROS].
    // Read from here it yields the mark but no parameters, so the view opens without asking
    // anything.
    enArchivo(QStringLiteral("99Exportada"),
              QStringLiteral("[IDVISTA]\r\n99Exportada\r\n[FINSECCION]\r\n[PARAMETROS]\r\nCodigo|{\r\n[FINSECCION]\r\n"
                             "[BEFOREOPEN]\r\n[FINSECCION]\r\n[STRSQL]\r\nSELECT IdProd FROM productos WHERE IdProd = 'GEN001'\r\n"
                             "[FINSECCION]\r\n[COMENTARIOS]\r\nexportada\r\n[FINSECCION]\r\n"));
    auto c = cat_->IdSql(QStringLiteral("99Campos"));
    EXPECT_EQ(c->cmps->Count(), 2);
    EXPECT_EQ(c->Comentarios, "\r\n  libre \r\n");
    EXPECT_FALSE(c->ForzarMinusculas);

    auto e = cat_->IdSql(QStringLiteral("99Exportada"));
    EXPECT_EQ(e->Parametros, nullptr);
    EXPECT_EQ(e->SepIni, "{");
    EXPECT_FALSE(e->ForzarMinusculas);
    ASSERT_TRUE(cat_->ABRIR(e));
    EXPECT_EQ(valor(e, "IdProd"), "GEN001");

    // The folder temp does not exist in the new temporary directory, so CargarVista has to create
    // it before writing. The directory is removed with its contents at the end of the test.
    QTemporaryDir dir;
    int n = 0;
    QString d;
    QString carpeta = dir.path() + QStringLiteral("/temp/");
    const QString ruta = cat_->CargarVista(QStringLiteral("99Campos"), QStringLiteral("VISTAS"), n, d, QStringLiteral("Prueba"),
                                           QStringLiteral(".txt"), carpeta, true);
    EXPECT_EQ(ruta, carpeta + QStringLiteral("Prueba.txt"));
    // Reads the written file into a blank view. An equal statement shows that the exported text
    // can be loaded again without loss.
    TsrVista leida;
    cat_->CargarResBD(leida, ruta);
    EXPECT_EQ(leida.StrSqlBrt, c->StrSqlBrt);
    EXPECT_EQ(cat_->CargarVista(QStringLiteral("99Ninguna"), QString(), n, d, QStringLiteral("Prueba"), QStringLiteral(".txt"),
                                carpeta, true),
              "");
}

TEST_F(TsrVistasTest, DebugModeReloadsAndShowsTheStatement) {
    Sesion().modoDepuracion = true;
    enTabla(QStringLiteral("99Depurar"), QString(), QString(), QStringLiteral("SELECT 1 AS uno"));
    auto a = cat_->IdSql(QStringLiteral("99Depurar"));
    auto b = cat_->IdSql(QStringLiteral("99Depurar"));
    // In debug mode a lookup gives a new object even for an id already loaded, so a changed
    // definition is seen at once and pointers to the same view can differ.
    EXPECT_NE(a, b);
    const QString linea(100, u'-');
    // GenerarSQL shows the statement before going on. The expected text is spelled out whole: a
    // rule of 100 dashes, the view's id, the rule again and the statement in the read-only form in
    // which it will run.
    answers().answerButton(0).text(linea + QStringLiteral("\r\nVISTA: 99Depurar\r\n") + linea + QStringLiteral("\r\n") +
                                      SentenciasDefinicion::EnLectura(QStringLiteral("select 1 as uno")));
    ASSERT_TRUE(cat_->GenerarSQL(b));
}

TEST_F(TsrVistasTest, ModuleOptionLinesGiveDefaultsAndValues) {
    db().raw().exec(QStringLiteral("DELETE FROM configuracion WHERE Opcion = '03VENTAS'"));
    // The bytes C2 AC are the separator in UTF-8. The literals are broken before 3 and 15 because
    // a hexadecimal escape in C++ takes all the hexadecimal digits that follow, so the number
    // would otherwise become part of the character.
    db().raw().exec(QString::fromUtf8("INSERT INTO configuracion (Opcion, datos) VALUES ('03VENTAS', '[CONFIG]\r\n"
                                      "DefCmp = Desc\xC2\xACValor\r\nListaPred = l\xC2\xAC" "3\r\nDescuento = d\xC2\xAC" "15\r\n"
                                      "[FINSECCION]')"));
    // The module options are held in a global object. It is emptied before the test so that the
    // new row is read, and again at the end so that later tests do not see values of a row that is
    // gone.
    ModulosCfgGlobal() = ModulosCfg();
    Sesion().fmED = ed_.get();
    TsrVista v;
    // Three cases: LISTAPRED takes the option's 3 as the default to offer, CFG-03Ventas replaces
    // the written 5 by the option's 15 as the value, and Tope has no line of its own, so its
    // written 9 stands. The option's name is matched in either case.
    v.ParametrosStr = QStringLiteral("Lista Numero LISTAPRED, Descuento Numero 5 CFG-03Ventas, Tope Numero 9 cfg-03VENTAS");
    CrearParametrosVista(v, QString());
    TsrParametros& p = *v.Parametros;
    EXPECT_EQ(p.Item("Lista").ValorPred().toText(), "3");
    EXPECT_EQ(p.Item("Descuento").Valor().toText(), "15");  // from the option's line, not asked
    EXPECT_FALSE(p.Item("Descuento").Locked());
    EXPECT_EQ(p.Item("Tope").Valor().toText(), "9");  // no line: its default
    ModulosCfgGlobal() = ModulosCfg();
    db().raw().exec(QStringLiteral("DELETE FROM configuracion WHERE Opcion = '03VENTAS'"));
}

TEST_F(TsrVistasTest, CatalogueReplacesItsOwnParametersInFreeText) {
    cat_->Parametros = std::make_shared<TsrParametros>();
    cat_->Parametros->Add(QStringLiteral("Desde"), QStringLiteral("FECHA")).setValor(Variant(QStringLiteral("2026/03/01")));
    // Without a view with parameters the text comes back unchanged.
    EXPECT_EQ(cat_->ReemplazarParametros(QStringLiteral("x > Desde ")), "x > Desde ");
    enTabla(QStringLiteral("99ConParametros"), QStringLiteral("Codigo"), QString(), QStringLiteral("SELECT 1"));
    // Loading a view that has parameters is what turns the replacement on. The value put in is
    // still the catalogue's own Desde, written as a quoted date.
    ASSERT_TRUE(cat_->IdSql(QStringLiteral("99ConParametros")));
    EXPECT_EQ(cat_->ReemplazarParametros(QStringLiteral("x > Desde AND y")), "x > '2026/03/01' AND y");
}

// A kept text stands only for what it was generated from: another value of the other parameter,
// or the company's definition changed and read again, generates it anew.
TEST_F(TsrVistasTest, AKeptTextFollowsItsDefinitionAndTheOtherParameters) {
    // Builds the same definition with a different first column, so that a statement kept from the
    // old definition would show in the rows read.
    const auto definicion = [&](const char* columna) {
        return textoVista(QStringLiteral("Codigo Texto, Nombre Texto"), QString(),
                          QStringLiteral("SELECT %1, {Nombre} AS n FROM terceros WHERE IdTercero = {Codigo}").arg(QLatin1String(columna)));
    };
    enArchivo(QStringLiteral("99Molde"), definicion("IdTercero"));
    MoldesVista moldes;
    // Returns the rows, then a # and the statement, so one comparison covers both what was read
    // and what text the view holds. All calls share moldes, whose reuse of texts is under test.
    const auto leer = [&](TsrVistas& vistas, const QString& nombre, const QString& codigo) {
        auto v = vistas.IdSql(QStringLiteral("99Molde"));
        v->setParametro(QStringLiteral("Nombre = ") + nombre);
        QList<ado::ParamValue> valores;
        const QString sql = moldes.Sentencia(vistas, v, QStringLiteral("99Molde"), codigo, &valores);
        // Just one value is handed over for binding, the code. Nombre is written into the text
        // itself, so a text kept for one name cannot serve another.
        EXPECT_EQ(valores.size(), 1);
        auto rs = MoldesVista::Abrir(*ed_, sql, valores);
        EXPECT_TRUE(rs) << sql.toStdString() << ed_->LastErrorDesc().toStdString();
        QStringList filas;
        for (; rs && !rs->isEOF(); rs->MoveNext())
            filas << (*rs)[0].Value().toText() + u'|' + (*rs)[QStringLiteral("n")].Value().toText();
        return filas.join(u',') + u'#' + SentenciasDefinicion::SinLectura(v->StrSQL);
    };
    db().raw().exec(QStringLiteral("INSERT INTO terceros (IdTercero, Nombre) VALUES ('NIT-M1', 'Uno'), ('NIT-M2', 'Dos')"));
    EXPECT_EQ(leer(*cat_, "a", "NIT-M1"), "NIT-M1|a#SELECT IdTercero,  'a'  AS n FROM terceros WHERE IdTercero =  'NIT-M1' ");
    EXPECT_EQ(leer(*cat_, "a", "NIT-M2"), "NIT-M2|a#SELECT IdTercero,  'a'  AS n FROM terceros WHERE IdTercero =  'NIT-M2' ");
    EXPECT_EQ(leer(*cat_, "b", "NIT-M2"), "NIT-M2|b#SELECT IdTercero,  'b'  AS n FROM terceros WHERE IdTercero =  'NIT-M2' ");
    db().raw().exec(QStringLiteral("UPDATE vistas350 SET vista = ") + lit(definicion("Nombre")) +
                    QStringLiteral(" WHERE ID = '99Molde'"));
    // cat_ still has the old definition cached, so the changed row is seen only by a new
    // catalogue. moldes stays the same object and must notice by itself that its text no longer
    // fits.
    TsrVistas otra;
    otra.setEntornoDatos(ed_.get());
    EXPECT_EQ(leer(otra, "b", "NIT-M2"), "Dos|b#SELECT Nombre,  'b'  AS n FROM terceros WHERE IdTercero =  'NIT-M2' ");
}

TEST_F(TsrVistasTest, RefressRereadsAndCerrarDropsTheDataSet) {
    enTabla(QStringLiteral("99Terceros"), QString(), QString(), QStringLiteral("SELECT IdTercero FROM terceros"));
    auto v = cat_->IdSql(QStringLiteral("99Terceros"));
    ASSERT_TRUE(cat_->ABRIR(v));
    EXPECT_TRUE(v->EstadoRS1);
    const long long antes = v->Rs1->RecordCount();
    db().raw().exec(QStringLiteral("INSERT INTO terceros (IdTercero, Nombre) VALUES ('NIT-VISTA', 'Nuevo')"));
    v->Refress();
    // The row was inserted over another connection. The recordset keeps its count until Refress
    // reads the query again.
    EXPECT_EQ(v->Rs1->RecordCount(), antes + 1);
    v->Cerrar();
    EXPECT_EQ(v->Rs1, nullptr);
    EXPECT_FALSE(v->EstadoRS1);
    v->Refress();  // nothing open: ignored
    v->Cerrar();
}

namespace {

// A plain read found not accepted runs in the read-only form for the rest of that session, though
// an administrator accepts it meanwhile from another; a session that had not found it so runs it
// as accepted.
TEST_F(TsrVistasTest, AReadFoundNotAcceptedStaysReadOnlyUntilTheNextSignIn) {
    auto& r = db().raw();
    r.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS vista_nota (v INT) ENGINE=InnoDB"));
    r.exec(QStringLiteral("DROP FUNCTION IF EXISTS vista_anota"));
    // The function leaves a row behind on each successful run, so the number of rows tells whether
    // the query ran with the right to write or was stopped.
    r.exec(QStringLiteral("CREATE FUNCTION vista_anota() RETURNS INT MODIFIES SQL DATA BEGIN INSERT INTO vista_nota VALUES (1); "
                          "RETURN 1; END"));
    const QString consulta = QStringLiteral("SELECT vista_anota() AS n");
    enTabla(QStringLiteral("99Anota"), QString(), QString(), consulta);
    const auto abrir = [&](dbaccess::TsrADO& ed) {
        // A new catalogue each time keeps the view cache out of the test. What is remembered
        // between two openings can then only belong to the connection passed in.
        TsrVistas cat;
        cat.setEntornoDatos(&ed);
        auto v = cat.IdSql(QStringLiteral("99Anota"));
        return v && cat.ABRIR(v);
    };
    const auto notas = [&] { return r.scalar(QStringLiteral("SELECT COUNT(*) FROM vista_nota")); };
    EXPECT_FALSE(abrir(*ed_));
    auto otra = telvar::test::openTsrADO(db().name());
    ASSERT_TRUE(otra);
    ASSERT_TRUE(SentenciasDefinicion::Aceptar(*otra, consulta, QStringLiteral("root")));
    // The acceptance is already stored by now, yet ed_ keeps refusing because it met the statement
    // before. otra never opened it unaccepted, so there the function runs and leaves its one row.
    EXPECT_FALSE(abrir(*ed_));
    EXPECT_EQ(notas(), QStringLiteral("0"));
    EXPECT_TRUE(abrir(*otra));
    EXPECT_EQ(notas(), QStringLiteral("1"));
    r.exec(QStringLiteral("DELETE FROM sentencias_aceptadas"));
    r.exec(QStringLiteral("DROP FUNCTION vista_anota"));
    r.exec(QStringLiteral("DROP TABLE vista_nota"));
}

// A company's view as a hostile backup brings it, opened by the company's Admin (whose account
// reaches every company of the server) and by the server's administrator: its statements change
// nothing outside the company, checked at the server. The program's own statements, held in the
// company's tables, still run for anybody.
class VistaHostil : public TsrVistasTest {
protected:
    void SetUp() override {
        TsrVistasTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        auto& r = db().raw();
        // The other database and the accounts belong to the server, not to the company, so a run
        // that was cut short leaves them behind. They are removed before being created as well as
        // in TearDown.
        limpiar();
        r.exec("CREATE DATABASE `" + otra() + "`");
        r.exec("CREATE TABLE `" + otra() + "`.secreto (x INT PRIMARY KEY)");
        r.exec("INSERT INTO `" + otra() + "`.secreto VALUES (1)");
        r.exec("CREATE FUNCTION `" + otra() + "`.borra() RETURNS INT MODIFIES SQL DATA BEGIN DELETE FROM `" + otra() +
               "`.secreto; RETURN 1; END");
        // Admin's account as the program grants it, on this company and on the other one.
        r.exec("CREATE USER 'tvis_admin'@'%' IDENTIFIED BY 'c-admin'");
        const QString derechos = ado::ServerGrants::accountRights("Admin").database;
        // The account gets the same rights on both databases. The server's privileges alone would
        // therefore let it change the other one, and the tests measure what the program itself
        // holds back.
        for (const QString& bd : {db().name(), otra()})
            r.exec(ado::ServerGrants::grantOnDatabase(derechos, bd, ado::ServerGrants::account("tvis_admin", "%")));
    }
    void TearDown() override {
        // db_ is empty when the suite was skipped or failed to start, and limpiar needs it. It
        // must also run before the parent's TearDown.
        if (db_) limpiar();
        TsrVistasTest::TearDown();
    }
    void limpiar() {
        auto& r = db().raw();
        r.exec("DROP DATABASE IF EXISTS `" + otra() + "`");
        r.exec("DROP USER IF EXISTS 'tvis_admin'@'%', 'tvis_fuera'@'%', 'tvis_caja'@'%'");
        // Acceptances are stored in the company, so one left from an earlier test would let a
        // statement run unasked in the next.
        r.exec("DELETE FROM sentencias_aceptadas");
    }
    static QString otra() { return db().name() + "_otra"; }
    // Looks over the suite's own connection for both kinds of harm the views attempt: the row of
    // the other database gone, or the account named in the GRANT created on the server.
    void intacta() {
        EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM `" + otra() + "`.secreto"), "1");
        EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM mysql.user WHERE User = 'tvis_fuera'"), "0");
    }
    // Opens view `id` as `usuario` on `ed`, with a fresh catalogue.
    bool abrir(dbaccess::TsrADO& ed, const QString& usuario, const QString& id) {
        // The user's name and the connection are separate inputs: the name is the one the program
        // goes by, the connection carries the server's rights. A caller has to pass a pair that
        // belongs together.
        Sesion().usuario = usuario;
        TsrVistas cat;
        cat.setEntornoDatos(&ed);
        auto v = cat.IdSql(id);
        return v && cat.ABRIR(v);
    }
};

}  // namespace

TEST_F(VistaHostil, ItsStatementsChangeNothingOutsideTheCompanyWhoeverOpensIt) {
    // Four ways of reaching outside: writing in the preparatory statements, a function called
    // there, a write in place of the query, and a query that calls the function. The first and
    // third are plain writes and lead to a question; the other two look like reads.
    enTabla("99Hostil", QString(),
            "DELETE FROM `" + otra() + "`.secreto; GRANT ALL PRIVILEGES ON *.* TO 'tvis_fuera'@'%' IDENTIFIED BY 'x' WITH GRANT OPTION",
            "SELECT 1 AS n");
    enTabla("99Lectora", QString(), "SELECT `" + otra() + "`.borra()", "SELECT 1 AS n");
    enTabla("99Consulta", QString(), QString(), "UPDATE `" + otra() + "`.secreto SET x = 2");
    enTabla("99Funcion", QString(), QString(), "SELECT `" + otra() + "`.borra() AS n");
    auto admin = telvar::test::openTsrADO(db().name(), "tvis_admin", "c-admin");
    ASSERT_TRUE(admin);
    struct Quien {
        const char* usuario;
        dbaccess::TsrADO* ed;
    };
    for (const Quien& s : {Quien{"Admin", admin.get()}, Quien{"root", ed_.get()}}) {
        // An administrator is shown the statement and asked; No runs nothing.
        answers().answerMessage(vbNo).textContains("delete from `" + otra() + "`.secreto");
        EXPECT_FALSE(abrir(*s.ed, s.usuario, "99Hostil")) << s.usuario;
        // Without this check a refusal for some other reason would pass too. It makes sure that
        // the question was really put.
        EXPECT_ALL_ANSWERED();
        answers().answerMessage(vbNo).textContains("update `" + otra() + "`.secreto");
        EXPECT_FALSE(abrir(*s.ed, s.usuario, "99Consulta")) << s.usuario;
        EXPECT_ALL_ANSWERED();
        // A read runs read-only: the other company's function may not write.
        EXPECT_FALSE(abrir(*s.ed, s.usuario, "99Lectora")) << s.usuario;
        intacta();
        // A query calling another database's routine reads in the read-only mode.
        EXPECT_FALSE(abrir(*s.ed, s.usuario, "99Funcion")) << s.usuario;
        intacta();
    }
    // Anybody else is told who may accept it.
    answers().answerMessage(vbOK).textContains("Pida a un administrador");
    EXPECT_FALSE(abrir(*ed_, "ana", "99Hostil"));
    EXPECT_ALL_ANSWERED();
    intacta();
    // Neither the refusals nor the failed reads may leave an acceptance behind, or the next
    // opening would run the statement.
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM sentencias_aceptadas"), "0");

    // The program's own statements run unasked wherever the view is kept; a statement an
    // administrator accepts runs from then on for everybody.
    enTabla("99Propia", QString(), "drop temporary table if exists rsmenu;  SET @propia = 7", "SELECT @propia AS p");
    // One question is queued for two statements, because the DROP is among the program's own and
    // runs unasked. After the Yes, ana opens the view on another connection with no question, and
    // the row keeps the name of the administrator who agreed.
    answers().answerMessage(vbYes).textContains("set @propia = 7");
    EXPECT_TRUE(abrir(*admin, "Admin", "99Propia"));
    EXPECT_ALL_ANSWERED();
    EXPECT_TRUE(abrir(*ed_, "ana", "99Propia"));
    EXPECT_EQ(db().raw().scalar("SELECT Usuario FROM sentencias_aceptadas"), "Admin");
    intacta();
}

// A view whose query is a plain read calling the company's own function, as a restored backup
// brings it: the function (running with its definer's rights) keeps its argument in an Aria table
// of the company, and the argument, read with the opener's rights, is another company's password
// digests or the server's accounts. Opened by the cashier's level account, Admin and the server's
// administrator, nothing is kept; what the function sets on the session is put back, its clock
// and named lock included; a read that sleeps ends at the limit, told in Spanish.
TEST_F(VistaHostil, AReadCallingTheCompanysFunctionCopiesNothingAndLeavesTheSessionAsItWas) {
    auto& r = db().raw();
    // Named locks are shared by the whole server, so the database's name is part of this one to
    // keep runs on other databases from colliding.
    const QString cerrojo = "'" + db().name() + "_vista'";
    r.exec("CREATE TABLE `" + otra() + "`.usuarios (IdUsuario VARCHAR(15) PRIMARY KEY, PassWord VARCHAR(64))");
    r.exec("INSERT INTO `" + otra() + "`.usuarios VALUES ('Admin', '*0123456789ABCDEF')");
    r.exec("DROP TABLE IF EXISTS buzon");
    // An Aria table takes no part in transactions: a row written to it stays even after a
    // rollback. An empty buzon therefore means the write was refused, not that it was undone.
    r.exec("CREATE TABLE buzon (v LONGTEXT) ENGINE=Aria");
    r.exec("DROP FUNCTION IF EXISTS guarda");
    r.exec("DROP FUNCTION IF EXISTS ajusta");
    r.exec("CREATE FUNCTION guarda(x LONGTEXT) RETURNS INT MODIFIES SQL DATA SQL SECURITY DEFINER BEGIN "
           "INSERT INTO buzon VALUES (x); RETURN 1; END");
    // Changes a little of everything a session carries: settings, the clock, a user variable and a
    // named lock. It writes no table, so a read-only run lets it finish, and the clean-up
    // afterwards is what gets tested.
    r.exec("CREATE FUNCTION ajusta() RETURNS INT NO SQL BEGIN SET time_zone = '+09:00', group_concat_max_len = 4, "
           "sql_select_limit = 1, timestamp = 1; SET @marca = 'ajustada'; RETURN GET_LOCK(" + cerrojo + ", 0); END");
    enTabla("99Digestos", QString(), QString(),
            "SELECT guarda((SELECT GROUP_CONCAT(CONCAT(IdUsuario, '=', PassWord)) FROM `" + otra() + "`.usuarios)) AS n");
    enTabla("99Cuentas", QString(), QString(),
            "SELECT guarda((SELECT GROUP_CONCAT(CONCAT(User, '=', authentication_string)) FROM mysql.user)) AS n");
    enTabla("99Ajustes", QString(), QString(), "SELECT ajusta() AS n");
    enTabla("99Dormida", QString(), QString(), "SELECT SLEEP(30) AS n");
    // The cashier's level account, here with the level's table rights on both companies as a whole.
    r.exec("CREATE USER 'tvis_caja'@'%' IDENTIFIED BY 'c-caja'");
    const auto nivel = ado::ServerGrants::accountRights("Nivel1");
    // Rights on the level's tables are given for the whole of both databases, so reading the other
    // company's digests is allowed to this account and only the writing remains to be stopped.
    for (const QString& bd : {db().name(), otra()}) {
        r.exec(ado::ServerGrants::grantOnDatabase(nivel.database, bd, ado::ServerGrants::account("tvis_caja", "%")));
        r.exec(ado::ServerGrants::grantOnDatabase(nivel.tables, bd, ado::ServerGrants::account("tvis_caja", "%")));
    }
    auto caja = telvar::test::openTsrADO(db().name(), "tvis_caja", "c-caja");
    auto admin = telvar::test::openTsrADO(db().name(), "tvis_admin", "c-admin");
    ASSERT_TRUE(caja && admin);
    // Puts the session's state into one text for comparing before and after. SYSDATE() gives the
    // real time while UNIX_TIMESTAMP() follows a changed timestamp, so the clock term is 1 only
    // with the clock put back. The last term is 1 only while this connection holds the lock.
    const QString estado = "SELECT CONVERT(CONCAT_WS('|', @@time_zone, @@group_concat_max_len, @@sql_select_limit, "
                           "@@max_statement_time, ABS(UNIX_TIMESTAMP() - UNIX_TIMESTAMP(SYSDATE())) < 60, "
                           "IFNULL(@marca, '-'), IFNULL(IS_USED_LOCK(" + cerrojo +
                           ") = CONNECTION_ID(), 0)) USING utf8mb4)";
    struct Quien {
        const char* usuario;
        dbaccess::TsrADO* ed;
    };
    for (const Quien& q : {Quien{"ana", caja.get()}, Quien{"Admin", admin.get()}, Quien{"root", ed_.get()}}) {
        SCOPED_TRACE(q.usuario);
        const QString antes = q.ed->CN()->scalar(estado);
        EXPECT_FALSE(abrir(*q.ed, q.usuario, "99Digestos"));
        EXPECT_FALSE(abrir(*q.ed, q.usuario, "99Cuentas"));
        EXPECT_EQ(r.scalar("SELECT COUNT(*) FROM buzon"), "0");
        // This view opens, since its function writes nothing, so equal states show that the
        // changes were made and then put back.
        EXPECT_TRUE(abrir(*q.ed, q.usuario, "99Ajustes"));
        EXPECT_EQ(q.ed->CN()->scalar(estado), antes);
        q.ed->CN()->setReadOnlyLimit(0.3);
        answers().answerMessage(vbOK).textContains("pasó de 0.3 segundos");
        EXPECT_FALSE(abrir(*q.ed, q.usuario, "99Dormida"));
        EXPECT_ALL_ANSWERED();
        // The text includes max_statement_time, so the check also covers the limit set for the
        // read: it must not stay on the session after the statement has been cut off.
        EXPECT_EQ(q.ed->CN()->scalar(estado), antes);
        q.ed->CN()->setReadOnlyLimit(ado::Connection::DefaultReadOnlyLimit);
    }
    // Reads each under the limit are held to it together: four of 0.3 s under a limit of 1 s
    // stop at the limit, the view not opened, with a message.
    enTabla("99Cuatro", QString(), "SELECT SLEEP(0.3); SELECT SLEEP(0.3); SELECT SLEEP(0.3)", "SELECT SLEEP(0.3) AS n");
    // Three preparatory reads take 0.9 s and the query 0.3 s, 1.2 s in all, though none comes near
    // 1 s alone. The configured limit must still read 1 afterwards: time used is counted apart and
    // not subtracted from it.
    caja->CN()->setReadOnlyLimit(1);
    answers().answerMessage(vbOK).textContains("segundos");
    EXPECT_FALSE(abrir(*caja, "ana", "99Cuatro"));
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(caja->CN()->readOnlyLimit(), 1);
    // So are they when the caller opens the query the view prepared.
    {
        Sesion().usuario = "ana";
        TsrVistas cat;
        cat.setEntornoDatos(caja.get());
        auto v = cat.IdSql("99Cuatro");
        // Preparing succeeds, as its three reads end at about 0.9 s. Some 0.1 s is then left for a
        // query of 0.3 s, so opening the prepared text directly still counts against the view and
        // the message names it.
        ASSERT_TRUE(v && cat.GenerarSQL(v));
        answers().answerMessage(vbOK).textContains("la vista 99Cuatro");
        EXPECT_FALSE(caja->OpenRS(v->StrSQL, ado::adLockReadOnly, ado::adOpenStatic, false, true));
        EXPECT_ALL_ANSWERED();
        // Or when it opens the view it prepared.
        ASSERT_TRUE(cat.GenerarSQL(v));
        answers().answerMessage(vbOK).textContains("la vista 99Cuatro");
        EXPECT_FALSE(cat.ABRIR(v));
        EXPECT_ALL_ANSWERED();
    }
    caja->CN()->setReadOnlyLimit(0.5);
    answers().answerMessage(vbOK).textContains("pasó de 0.5 segundos");
    EXPECT_FALSE(abrir(*caja, "ana", "99Dormida"));
    EXPECT_ALL_ANSWERED();
    // Under the usual time limit: on a loaded machine the half second above ran out before the
    // bound on the rows below was reached.
    caja->CN()->setReadOnlyLimit(ado::Connection::DefaultReadOnlyLimit);
    // A query whose rows would be 1,5 GB stops at the workstation's bound, named, as the cashier
    // (whose account ends its own statement), the session as it was.
    enTabla("99Enorme", QString(), QString(),
            "SELECT REPEAT('x', 1572864) AS v FROM (WITH RECURSIVE n (i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
            "WHERE i < 1000) SELECT i FROM n) AS filas");
    {
        const QString antes = caja->CN()->scalar(estado);
        // A row is 1572864 bytes, or 1.5 MB, and there would be 1000 of them. With the bound at 64
        // MB the reading stops after about 43 rows, long before the whole result has been taken
        // into memory.
        caja->CN()->setReadOnlyGrowth(qint64(64) << 20);
        answers().answerMessage(vbOK).textContains("La lectura de la vista 99Enorme trajo más de 64 MB");
        EXPECT_FALSE(abrir(*caja, "ana", "99Enorme"));
        EXPECT_ALL_ANSWERED();
        EXPECT_EQ(caja->CN()->scalar(estado), antes);
        caja->CN()->setReadOnlyGrowth(ado::Connection::DefaultReadOnlyGrowth);
    }
    EXPECT_EQ(r.scalar("SELECT COUNT(*) FROM sentencias_aceptadas"), "0");
    // The two extra connections are closed before the functions and the table are dropped, so that
    // nothing they still hold can keep the DROP statements waiting.
    caja.reset();
    admin.reset();
    r.exec("DROP FUNCTION guarda");
    r.exec("DROP FUNCTION ajusta");
    r.exec("DROP TABLE buzon");
}
