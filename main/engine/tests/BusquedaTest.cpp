// Criteria of the search panel: the typed keyword is one literal whatever it holds.
#include <gtest/gtest.h>

#include "AdoEnums.h"
#include "Busqueda.h"

using namespace telvar;
using namespace telvar::engine;

TEST(CriterioBusquedaTest, KeywordIsOneLiteralByColumnType) {
    EXPECT_EQ(CriterioBusqueda("Nombre", ado::adVarChar, " ana "), "Nombre LIKE 'ana %'");
    EXPECT_EQ(CriterioBusqueda("Nombre", ado::adVarWChar, "O'Neil' OR 'x"), "Nombre LIKE 'O''Neil'' OR ''x%'");
    EXPECT_EQ(CriterioBusqueda("Fecha", ado::adDBTimeStamp, "2026/11/24"), "Fecha = '2026/11/24'");
    for (const char* nada : {"abc", "2026-02-30", "1e9"})
        EXPECT_EQ(CriterioBusqueda("Fecha", ado::adDBTimeStamp, nada), QString()) << nada;
    EXPECT_EQ(CriterioBusqueda("Codigo", ado::adInteger, "12abc"), "Codigo = 12");
    EXPECT_EQ(CriterioBusqueda("Codigo", ado::adChar, "x OR 1=1"), "Codigo = 0");
    EXPECT_EQ(CriterioBusqueda("Codigo", ado::adInteger, "  "), QString());
}
