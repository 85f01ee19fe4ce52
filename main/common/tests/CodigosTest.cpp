// Codes: product codes, document numbers, the price code, rounding levels and document tables.
#include "Criptografia.h"
#include "GeneradorCodigo.h"
#include "GeneralBD.h"
#include "RegionalSettings.h"
#include "ScriptedAnswers.h"
#include "TsrDividirSeccion.h"

#include <QRegularExpression>
#include <TestSupport.h>
#include <gtest/gtest.h>

using namespace telvar;
using telvar::test::answers;

namespace {

TEST(Codigos, IncrementarCodigoNuncaDaLaVuelta) {
    const struct { const char* codigo; const char* siguiente; } casos[] = {
        {"FV0099", "FV0100"}, {"ABC", "ABC"}, {"", ""}, {"A999", "A1000"}, {"999", "1000"},
        {"X-0009", "X-0010"}, {"7", "8"},     {"B1-12345678901234567899", "B1-12345678901234567900"},
        {"AB12C", "AB12C"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(GeneralBD::IncrementarCodigo(QString::fromUtf8(c.codigo)), QString::fromUtf8(c.siguiente)) << c.codigo;
}

// The scheme the upgrade writes by default: description of field 5 (3), field 1 (3), consecutive (3).
const QString kEsquemaPorDefecto = QStringLiteral(
    "[GENERAL]\r\nForGenCodigo = PERSONALIZADO\r\nLargoCons = 3\r\nLargoCodigo = 9\r\n[FINSECCION]\r\n"
    "[GRUPO1]\r\nOrigen = Descripcion\r\nLargo = 3\r\nIdxCampo = 5\r\n[FINSECCION]\r\n"
    "[GRUPO2]\r\nOrigen = Campo\r\nLargo = 3\r\nIdxCampo = 1\r\n[FINSECCION]\r\n"
    "[GRUPO3]\r\nOrigen = Consecutivo\r\nLargo = 3\r\n[FINSECCION]\r\n");

struct Almacen {
    QStringList codigos;
    QList<std::pair<QString, int>> consultas;
    GeneradorCodigo::MayorCodigo mayor() {
        return [this](const QString& inicio, int largo) -> std::optional<Variant> {
            consultas << std::make_pair(inicio, largo);
            QString mejor;
            for (const QString& c : codigos)
                if (c.size() == largo && c.startsWith(inicio, Qt::CaseInsensitive) && c.toUpper() > mejor.toUpper()) mejor = c;
            if (mejor.isEmpty()) return std::nullopt;
            return Variant(mejor);
        };
    }
};

QList<CampoCodigo> campos(const QString& nombre, const QString& categoria) {
    QList<CampoCodigo> c(6);
    c[1].Texto = nombre;
    c[5].Descripcion = categoria;
    return c;
}

TEST(Codigos, EsquemaPersonalizado) {
    Almacen a;
    GeneradorCodigo g(kEsquemaPorDefecto, a.mayor());
    const auto f = campos(QStringLiteral("Arandela plana"), QStringLiteral("Tornillos"));
    EXPECT_EQ(g.Generar(f, QString()), QStringLiteral("TORARA001"));
    ASSERT_EQ(a.consultas.size(), 1);
    EXPECT_EQ(a.consultas[0], std::make_pair(QStringLiteral("TorAra"), 9));
    a.codigos << QStringLiteral("TorAra041") << QStringLiteral("TorAra0410") << QStringLiteral("TorArb099");
    EXPECT_EQ(g.Generar(f, QStringLiteral("X")), QStringLiteral("TORARA042"));
    EXPECT_EQ(g.Generar(f, QStringLiteral("torara777")), QStringLiteral("torara777"));
}

TEST(Codigos, PartesDeCampo) {
    const QString esquema = QStringLiteral("[GENERAL]\r\nForGenCodigo = PERSONALIZADO\r\n[FINSECCION]\r\n"
                                           "[GRUPO1]\r\nOrigen = CAMPO\r\nLargo = 3\r\nIdxCampo = 0\r\n[FINSECCION]\r\n");
    Almacen a;
    GeneradorCodigo g(esquema, a.mayor());
    QList<CampoCodigo> c(1);
    c[0].Texto = QStringLiteral("7");
    EXPECT_EQ(g.Generar(c, QString()), QStringLiteral("007"));
    c[0].Texto = QStringLiteral("ab");
    EXPECT_EQ(g.Generar(c, QString()), QStringLiteral("AB-"));
    EXPECT_TRUE(a.consultas.isEmpty());  // no consecutive group: no query
}

TEST(Codigos, MetodosDeCategoria) {
    Almacen a;
    const auto f = campos(QStringLiteral("Arandela"), QStringLiteral("AB"));
    GeneradorCodigo catcon(QStringLiteral("[GENERAL]\r\nForGenCodigo = CATCON\r\n[FINSECCION]"), a.mayor());
    EXPECT_EQ(catcon.Generar(f, QString()), QStringLiteral("AB-001"));
    GeneradorCodigo nomcon(QStringLiteral("[GENERAL]\r\n[FINSECCION]"), a.mayor());  // default CATNOMCON
    EXPECT_EQ(nomcon.Generar(f, QString()), QStringLiteral("AB-ARA001"));
    GeneradorCodigo minusculas(QStringLiteral("[GENERAL]\r\nForGenCodigo = catcon\r\n[FINSECCION]"), a.mayor());
    EXPECT_EQ(minusculas.Generar(f, QString()), QString());
    EXPECT_EQ(GeneradorCodigo(QString(), a.mayor()).Generar(f, QString()), QString());
}

TEST(Codigos, ConsecutivoLlenoNoSeRepite) {
    Almacen a;
    a.codigos << QStringLiteral("TORARA999");
    GeneradorCodigo g(kEsquemaPorDefecto, a.mayor());
    answers().answerMessage(vbOK).text(QStringLiteral("Debe aumentar el numero de digitos para el consecutivo"));
    EXPECT_EQ(g.Generar(campos(QStringLiteral("Arandela"), QStringLiteral("Tornillos")), QString()), QString());
    EXPECT_EQ(GeneradorCodigo::SiguienteConsecutivo(Variant(QStringLiteral("41")), 2, 5), QStringLiteral("   42"));
    EXPECT_EQ(GeneradorCodigo::SiguienteConsecutivo(Variant::null(), 1, 4), QStringLiteral("0001"));
}

TEST(ClavePrecio, LetrasPorDigito) {
    RegionalSettings::setCurrent(RegionalSettings::colombia());
    Criptografia c;
    c.AlfabetosNumericos(QStringLiteral("1234567890"), QStringLiteral("ABCDEFGHIJ"));
    const struct { double n; int dec; const char* cod; } casos[] = {
        {1234, 2, "ABCD"}, {1100, 2, "AXJX"}, {1110, 0, "AXXJ"}, {12.05, 2, "AB.JE"}, {-56, 0, "EF"}, {12.5, 0, "AB"},
    };
    for (const auto& k : casos) EXPECT_EQ(c.EncriptarNumero(k.n, k.dec), QString::fromUtf8(k.cod)) << k.n;
    EXPECT_EQ(c.DesEncriptarNumero(QStringLiteral("AB.JE")), QStringLiteral("12,05"));
    EXPECT_EQ(c.DesEncriptarNumero(QStringLiteral("axjx")), QStringLiteral("1100"));
    Criptografia porDefecto;
    const QString cod = porDefecto.EncriptarNumero(9087654.32, 2);
    EXPECT_FALSE(cod.contains(QRegularExpression(QStringLiteral("[0-9]"))));
    EXPECT_EQ(porDefecto.DesEncriptarNumero(cod), QStringLiteral("9087654,32"));
}

TEST(Redondeo, PorNiveles) {
    TsrDividirSeccion niveles(QStringLiteral("DefCmp = Oper¬Limite¬RedA\r\nNiveles = 3\r\nNivel1 = <¬1000¬10\r\n"
                                             "Nivel2 = <¬100000¬100\r\nNivel3 = >¬0¬1000\r\n"));
    const struct { const char* monto; const char* esperado; } casos[] = {
        {"837.25", "840"}, {"840", "840"}, {"12301", "12400"}, {"250001", "251000"}, {"-150", "-150"},
        {"0.01", "10"},    {"1000", "1000"}, {"1000.01", "1100"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(GeneralBD::RedondearConNiveles(*Currency::parse(QString::fromUtf8(c.monto)), niveles),
                  *Currency::parse(QString::fromUtf8(c.esperado)))
            << c.monto;
    // A level without Oper catches every amount; no levels, or none applying, leave it alone.
    TsrDividirSeccion sinOper(QStringLiteral("DefCmp = Oper¬Limite¬RedA\r\nNiveles = 1\r\nNivel1 = ¬5¬50\r\n"));
    EXPECT_EQ(GeneralBD::RedondearConNiveles(Currency::fromInt(51), sinOper), Currency::fromInt(100));
    TsrDividirSeccion ninguno(QStringLiteral("DefCmp = Oper¬Limite¬RedA\r\nNiveles = 1\r\nNivel1 = <¬5¬50\r\n"));
    EXPECT_EQ(GeneralBD::RedondearConNiveles(Currency::fromInt(51), ninguno), Currency::fromInt(51));
    EXPECT_EQ(GeneralBD::RedondearConNiveles(Currency::fromInt(51), TsrDividirSeccion()), Currency::fromInt(51));
}

TEST(Documentos, TablasPorModulo) {
    struct Caso { int modulo; const char* grupo; bool resultado; const char* tabla; };
    const Caso casos[] = {
        {1, "entradas", true, "documentosentrada"}, {7, "PEDIDOS_PROV", true, "documentosentrada"},
        {2, "*********", true, "documentossalida"}, {3, "CUENTASCOBRO", true, "documentossalida"},
        {1, "OTRO", true, "previo"},                {5, "X", false, "transacciones"},
        {9, "SALIDAS", false, ""},
    };
    for (const auto& c : casos) {
        GeneralBD::TablasDoc t{QStringLiteral("previo"), {}, {}, {}};
        EXPECT_EQ(GeneralBD::TablasPorModulo(c.modulo, QString::fromUtf8(c.grupo), t), c.resultado) << c.modulo << c.grupo;
        EXPECT_EQ(t.tablaDoc, QString::fromUtf8(c.tabla)) << c.modulo << c.grupo;
    }
    GeneralBD::TablasDoc t;
    GeneralBD::TablasPorModulo(4, QString(), t);
    EXPECT_EQ(t.llaveItem, QStringLiteral("CodTransaccion"));
}

TEST(Busqueda, ClausulaPorPalabras) {
    EXPECT_EQ(GeneralBD::ClausulaBusqueda(QStringLiteral("  tornillo   acero "), QStringLiteral("Nombre")),
              QStringLiteral("WHERE (Nombre LIKE 'tornillo%') and (Nombre LIKE '%acero%')"));
    EXPECT_EQ(GeneralBD::ClausulaBusqueda(QStringLiteral("a*b"), QStringLiteral("N"), QStringLiteral("CONTIENE")),
              QStringLiteral("WHERE (N LIKE '%a%') and (N LIKE '%b%')"));
    EXPECT_EQ(GeneralBD::ClausulaBusqueda(QStringLiteral("   "), QStringLiteral("N")), QString());
    // A backslash is a character of the word, not the LIKE escape: doubled for LIKE, then for the literal.
    EXPECT_EQ(GeneralBD::ClausulaBusqueda(QStringLiteral("a\\b"), QStringLiteral("N")), QStringLiteral("WHERE (N LIKE 'a\\\\\\\\b%')"));
    EXPECT_EQ(GeneralBD::ClausulaBusqueda(QStringLiteral("*"), QStringLiteral("N")), QStringLiteral("WHERE (N LIKE '%')"));
    EXPECT_EQ(GeneralBD::ClausulaBusqueda(QStringLiteral("o'brien"), QStringLiteral("N")),
              QStringLiteral("WHERE (N LIKE 'o\\'brien%')"));
    EXPECT_EQ(GeneralBD::ClausulaBusqueda(QStringLiteral("a b c d e f g h"), QStringLiteral("N")).count(QStringLiteral("LIKE")), 8);
}

}  // namespace
