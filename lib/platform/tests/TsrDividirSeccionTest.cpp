#include "TsrDividirSeccion.h"

#include <gtest/gtest.h>

using telvar::TsrDividirSeccion;

TEST(TsrDividirSeccionTest, ValorClaveReadsKeyLines)
{
    TsrDividirSeccion s(QString::fromUtf8(
        "  Titulo  =  Clientes  \r\n"
        "sin igual en esta linea\r\n"
        "\r\n"
        "SQL = SELECT * FROM t WHERE a = 1\r\n"
        "Vacia =   \r\n"
        "niveles = 3\r\n"
        "NIVELES = 4\r\n"
        "= sin clave\r\n"
        "Ultima=fin"));
    EXPECT_EQ(s.Count(), 5);

    const std::tuple<const char*, const char*, const char*> casos[] = {
        {"Titulo", "", "Clientes"},                        // trimmed key and value
        {"TITULO", "", "Clientes"},                        // any case
        {"sql", "", "SELECT * FROM t WHERE a = 1"},        // further "=" stay in the value
        {"Niveles", "0", "4"},                             // later line wins
        {"Vacia", "def", "def"},                           // blank -> default
        {"NoExiste", "def", "def"},                        // missing -> default
        {"Ultima", "", "fin"},                             // last line without CR LF
    };
    for (const auto& [clave, def, esperado] : casos)
        EXPECT_EQ(s.ValorClave(clave, def), QString::fromUtf8(esperado)) << clave;

    s.ConfigSeccion("otra = 1");
    EXPECT_EQ(s.Count(), 1);
    EXPECT_EQ(s.ValorClave("Titulo", "x"), "x");
    EXPECT_EQ(s.ConfigSeccion(), "otra = 1");
}

TEST(TsrDividirSeccionTest, ValorColReadsNamedColumns)
{
    TsrDividirSeccion s(QString::fromUtf8(
        "DefCmp= IndexC ¬ NomCampo  ¬ Titulo ¬ Valor\r\n"
        "Cmp0  = 0 ¬ Codigo ¬ Código del cliente ¬ 10\r\n"
        "Cmp1  = 1 ¬ Nombre ¬   \r\n"
        "Cmp2  = 2\r\n"
        "ValorizarTraslados = NO ¬ x ¬ y ¬ SI\r\n"));

    const std::tuple<const char*, const char*, const char*, const char*> casos[] = {
        {"Cmp0", "NomCampo", "", "Codigo"},
        {"cmp0", " titulo ", "", "Código del cliente"},   // key and column in any case, trimmed
        {"Cmp0", "IndexC", "", "0"},                      // first name is column 0
        {"Cmp1", "Titulo", "def", "def"},                 // blank part
        {"Cmp1", "Valor", "def", "def"},                  // fewer parts than the column
        {"Cmp2", "NomCampo", "def", "def"},
        {"Cmp0", "NoHay", "def", "def"},                  // no such column
        {"Cmp9", "NomCampo", "def", "def"},               // no such key
        {"ValorizarTraslados", "Valor", "NO", "SI"},
    };
    for (const auto& [clave, col, def, esperado] : casos)
        EXPECT_EQ(s.ValorCol(clave, col, def), QString::fromUtf8(esperado)) << clave << "/" << col;

    TsrDividirSeccion sinDef("Cmp0 = a ¬ b");
    EXPECT_EQ(sinDef.ValorCol("Cmp0", "a", "def"), "def");   // no DefCmp line
}
