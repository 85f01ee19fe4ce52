// Statement texts of a data form: placeholders, tokens, opening statements, column check and
// opening filter.
#include <gtest/gtest.h>

#include "SesionPrg.h"
#include "SqlFormulario.h"
#include "TsrParametros.h"
#include "cCampo.h"

using namespace telvar;
using namespace telvar::engine;

namespace {

ValoresForm Valores() {
    ValoresForm v;
    v.MES = QStringLiteral("2611");
    v.Pto = 3;
    v.FecPrg = 46350;  // 2026-11-24
    v.Formulario = QStringLiteral("F01");
    v.NomSQL = QStringLiteral("vfac");
    v.IdRS = QStringLiteral("42");
    v.IdSubForm = QStringLiteral("F01D");
    v.SqlSubForm = QStringLiteral("items");
    return v;
}

appdef::cCampoPtr Campo(int index, const QString& nombre, const QString& tipo = QStringLiteral("NUMERO")) {
    auto c = std::make_shared<appdef::cCampo>();
    c->Index = static_cast<std::int16_t>(index);
    c->Nombre = nombre;
    c->setTipo(tipo);
    return c;
}

}  // namespace

TEST(NormalizarSQLTest, ReplacesSessionMarkersAndDropsUnknownOnes) {
    Sesion().nombrePuesto = QStringLiteral("CAJA1");
    Sesion().periodo = QString();
    const ValoresForm v = Valores();
    const struct { const char* in; const char* out; } casos[] = {
        {"", ""},
        {"SELECT 1", "SELECT 1"},
        {"CALL p('{@MES}', {@puesto})", "CALL p('2611', 3)"},
        {"x={@NOMPUESTO} y={@PERIODO}", "x=CAJA1 y=0000"},
        {"d='{@FECHAPROG}'", "d='2026/11/24'"},
        {"a{@LISTAPRED}b{ @MES }c{@OTRO}", "abc"},
        {"a{@MES", "a@MES"},
        {"{@MES}", "2611"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(NormalizarSQL(QString::fromUtf8(c.in), v), QString::fromUtf8(c.out)) << c.in;
}

TEST(ConvertSQLTest, ReplacesTokensBetweenBars) {
    ValoresForm v = Valores();
    const struct { const char* in; const char* out; } casos[] = {
        {"SELECT 1", "SELECT 1"},
        {"WHERE f='|IDFORM|' AND id=|IDRS|", "WHERE f='F01' AND id=42"},
        {"WHERE f=| idform |", "WHERE f=F01"},
        {"x=|SQLFORM||SQLSUBFORM|", "x=vfacitems"},
        {"x=|'IDSUBFORM'|", "x='F01D'"},
        {"x=|IDRS|", "x=42"},
        {"x=|a'b| OR a || b", "x=|a'b| OR a || b"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ConvertSQL(QString::fromUtf8(c.in), v, 5), QString::fromUtf8(c.out)) << c.in;

    // A record key holding quotes stays one literal wherever its token stands; quotes in a
    // comment do not move it.
    v.IdRS = QStringLiteral("1' OR '1'='1");
    const struct { const char* in; const char* out; } llaves[] = {
        {"WHERE Cod = '|IDRS|'", "WHERE Cod = '1'' OR ''1''=''1'"},
        {"WHERE Cod = |'IDRS'|", "WHERE Cod = '1'' OR ''1''=''1'"},
        {"WHERE Cod = |IDRS|", "WHERE Cod = '1'' OR ''1''=''1'"},
        {"-- the form's key\nWHERE Cod = |IDRS|", "-- the form's key\nWHERE Cod = '1'' OR ''1''=''1'"},
    };
    for (const auto& c : llaves)
        EXPECT_EQ(ConvertSQL(QString::fromUtf8(c.in), v, 5), QString::fromUtf8(c.out)) << c.in;
    v.IdRS = QStringLiteral("42");

    EXPECT_EQ(ConvertSQL(QStringLiteral("x=|IDCONTE|"), v, 1, [] { return QStringLiteral("C7"); }), "x='C7'");
    v.IdRS.clear();
    EXPECT_EQ(ConvertSQL(QStringLiteral("id=|IDRS|"), v, 1), "id=-2");
    EXPECT_EQ(ConvertSQL(QStringLiteral("SELECT |IDFORM|"), v, 0), QString());
}

// A key that stands alone in literals becomes one "?" per place, to take the key as a value;
// a key written as a number, inside a longer literal, or a text with a "?" of its own stays
// with ConvertSQL.
TEST(ConvertSQLTest, PreparedFormMarksTheKeyWhereItIsALiteral) {
    ValoresForm v = Valores();
    v.IdRS = QStringLiteral("0007");
    const struct { const char* in; const char* sql; int marcas; } casos[] = {
        {"SELECT TotalDoc FROM d WHERE Id = |'IDRS'|", "SELECT TotalDoc FROM d WHERE Id = ?", 1},
        {"WHERE f='|IDFORM|' AND (a = '|IDRS|' OR b = |'IDRS'|)", "WHERE f='F01' AND (a = ? OR b = ?)", 2},
        {"WHERE Id = |IDRS|", "", 0},
        {"WHERE Id = 'X-|IDRS|'", "", 0},
        {"WHERE Id = |'IDRS'| AND c = '?'", "", 0},
        {"SELECT 1", "", 0},
    };
    for (const auto& c : casos) {
        const std::optional<SqlConMarcas> r = ConvertSQLPreparada(QString::fromUtf8(c.in), v, 1);
        EXPECT_EQ(r.has_value(), c.marcas > 0) << c.in;
        if (!r) continue;
        EXPECT_EQ(r->sql, QString::fromUtf8(c.sql)) << c.in;
        EXPECT_EQ(r->marcas, c.marcas) << c.in;
    }
    // Quotes in the key never reach the text; no record or no key, no form.
    v.IdRS = QStringLiteral("1' OR '1'='1");
    EXPECT_EQ(ConvertSQLPreparada(QStringLiteral("WHERE Cod = |'IDRS'|"), v, 1)->sql, "WHERE Cod = ?");
    EXPECT_FALSE(ConvertSQLPreparada(QStringLiteral("WHERE Cod = |'IDRS'|"), v, 0));
    v.IdRS.clear();
    EXPECT_FALSE(ConvertSQLPreparada(QStringLiteral("WHERE Cod = |'IDRS'|"), v, 1));
}

TEST(ArmarAperturaTest, StatementBySqlKind) {
    const ValoresForm v = Valores();
    EntradaApertura e;
    e.sqlSeccion = QStringLiteral("SELECT * FROM t");
    e.sqlString = QStringLiteral("vt");

    auto con = [&](const char* tipo, const char* where, const char* prm) {
        EntradaApertura x = e;
        x.tipSQL = QString::fromUtf8(tipo);
        x.whereForm = QString::fromUtf8(where);
        x.strParametros = QString::fromUtf8(prm);
        x.sqlSeccion = *prm ? QStringLiteral("SELECT * FROM t WHERE [CLAUSULA]") : e.sqlSeccion;
        x.clausula = QStringLiteral("a = 1");
        return ArmarApertura(x, v);
    };
    EXPECT_EQ(con("VIEW", "", "").sql, "SELECT * FROM vt ;");
    EXPECT_EQ(con("view", " WHERE a=1", "").sql, "SELECT * FROM vt  WHERE a=1;");
    EXPECT_EQ(con("SQL", "", "").sql, "SELECT * FROM t ;");
    EXPECT_EQ(con("SQL", " WHERE a=1", "").sql, "SELECT * FROM (SELECT * FROM t)z  WHERE a=1 ;");
    EXPECT_EQ(con("SQL", " WHERE b=2", "a").sql, "SELECT * FROM t WHERE a = 1 ; ");
    EXPECT_EQ(con("SQLPAR", "", "").sql, "SELECT * FROM (SELECT * FROM t)z  ;");
    const auto par = con("SQLPAR", "", "a");
    EXPECT_TRUE(par.pideParametros);
    EXPECT_TRUE(par.avisaError);
    EXPECT_EQ(par.sql, "SELECT * FROM t WHERE a = 1 ; ");

    const auto vista = con("VISTA", "", "");
    EXPECT_EQ(vista.via, SentenciaApertura::Via::Vista);
    EXPECT_FALSE(vista.fijaSQL1);

    EntradaApertura sp = e;
    sp.tipSQL = QStringLiteral("STOREPROC");
    sp.sqlString = QStringLiteral("CALL p('{@MES}')");
    const auto proc = ArmarApertura(sp, v);
    EXPECT_EQ(proc.via, SentenciaApertura::Via::Execute);
    EXPECT_EQ(proc.sql, "CALL p('2611')");

    EntradaApertura otro = e;
    otro.tipSQL = QString();
    EXPECT_EQ(ArmarApertura(otro, v).sql, "vt");
    EXPECT_FALSE(ArmarApertura(otro, v).fijaSQL1);

    EntradaApertura propio = e;
    propio.tipSQL = QStringLiteral("VISTA");
    propio.sqlForm = QStringLiteral("SELECT 2");
    const auto p = ArmarApertura(propio, v);
    EXPECT_EQ(p.via, SentenciaApertura::Via::OpenRS);
    EXPECT_EQ(p.sql, "SELECT 2");
    EXPECT_TRUE(p.fijaSQL1);
}

TEST(ArmarAperturaTest, SqlParValuesAreQuotedByTypeAndNumbersChecked) {
    TsrParametros prm;
    prm.Add(QStringLiteral("NOMBRE"), QStringLiteral("TEXTO"), QString(), Variant(), QString(), Variant(QStringLiteral("O'Neil")));
    prm.Add(QStringLiteral("CANT"), QStringLiteral("NUMERO"), QString(), Variant(), QString(), Variant(5));
    const auto r = SustituirParametrosSQLPAR(QStringLiteral("SELECT * FROM t WHERE n={NOMBRE} AND c={CANT}"), prm);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->contains(QStringLiteral("'O\\'Neil'")) || r->contains(QStringLiteral("'O''Neil'"))) << r->toStdString();
    EXPECT_TRUE(r->contains(QStringLiteral("c= 5"))) << r->toStdString();

    prm.Item(QStringLiteral("CANT")).setValor(Variant(QStringLiteral("1 OR 1=1")));
    const auto r2 = SustituirParametrosSQLPAR(QStringLiteral("SELECT * FROM t WHERE c={CANT}"), prm);
    EXPECT_TRUE(!r2 || !r2->contains(QStringLiteral("OR"))) << r2->toStdString();
}

TEST(RevisarColumnasTest, NamesEachFieldOutOfPlace) {
    appdef::cSeccion sec;
    sec.IdxLlaveUnica = 0;
    sec.Campos().Add(Campo(0, QStringLiteral("Id")), QStringLiteral("Id"));
    sec.Campos().Add(Campo(1, QStringLiteral("Nombre")), QStringLiteral("Nombre"));
    sec.Campos().Add(Campo(5, QStringLiteral("Fuera")), QStringLiteral("Fuera"));

    auto ok = RevisarColumnas(sec, {QStringLiteral("ID"), QStringLiteral("nombre")}, QStringLiteral("F1"));
    EXPECT_TRUE(ok.errorIndice);  // index 5 is past the columns, without a line
    EXPECT_TRUE(ok.errores.isEmpty());

    auto mal = RevisarColumnas(sec, {QStringLiteral("codigo"), QStringLiteral("otro"), QString(), QString(),
                                     QString(), QStringLiteral("fuera")},
                               QStringLiteral("F1"));
    EXPECT_EQ(mal.errores,
              "El campo << Id >> Es el Campo Llave del formulario << F1 >> pero no concuerda con el Index del DataSet\r\n"
              "Es formulario quedara de Solo Lectura\r\n"
              "El campo << F1-Nombre >> No concuerda con el Index del DataSet");
}

TEST(FiltroAperturaTest, OpeningModesFilterTheKey) {
    appdef::cSeccion sec;
    sec.LlaveUnica = QStringLiteral("Codigo");
    sec.IdxLlaveUnica = 0;
    sec.Campos().Add(Campo(0, QStringLiteral("Codigo"), QStringLiteral("TEXTO")), QStringLiteral("Codigo"));
    EXPECT_EQ(FiltroApertura(1, sec, QString()), "Codigo = -77");
    sec.SepLlave = QStringLiteral("'");
    EXPECT_EQ(FiltroApertura(1, sec, QString()), "Codigo = '!*!'");
    EXPECT_EQ(FiltroApertura(2, sec, QStringLiteral("A'B")), "Codigo = 'A''B'");
    EXPECT_EQ(FiltroApertura(0, sec, QStringLiteral("x")), QString());
    sec.Campos().Item(1)->setTipo(QStringLiteral("NUMERO"));
    EXPECT_EQ(FiltroApertura(1, sec, QString()), "Codigo = 0");
}
