#include "TsrCadenas.h"

#include <gtest/gtest.h>

using telvar::TsrCadenas;

namespace {

const QString kTexto = QString::fromUtf8(
    "[GENERAL]\r\n"
    "  IdForm = 01CLI \r\n"
    "[FINSECCION]\r\n"
    "\r\n"
    "[Seccion1]\r\n"
    "\tTabla = clientes\r\n"
    "[FINSECCION]\r\n"
    "[SQLDEF]\r\n"
    "v1 = SELECT 1\r\n"
    "[SCRIPT]\r\n"
    "Linea1 = x\r\n"
    "[finseccion]\r\n"
    "[ULTIMA]\r\n"
    "  sin fin  \r\n");

} // namespace

TEST(TsrCadenasTest, MidSeccionCutsTheNamedSection)
{
    struct Caso {
        const char* seccion;
        const char* siguiente;
        const char* esperado;
    } casos[] = {
        {"GENERAL", "", "IdForm = 01CLI"},
        {"general", "", "IdForm = 01CLI"},            // name in any case
        {"SECCION1", "", "Tabla = clientes"},         // tabs, CR and LF stripped at both ends
        {"SQLDEF", "SCRIPT", "v1 = SELECT 1"},        // up to the next section when named
        {"SCRIPT", "", "Linea1 = x"},                 // end marker in any case
        {"ULTIMA", "", "sin fin"},                    // no end marker: to the end of the text
        {"NOEXISTE", "", ""},                         // absent section
        {"", "", ""},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(TsrCadenas::MidSeccion(kTexto, QString::fromUtf8(c.seccion), QString::fromUtf8(c.siguiente)),
                  QString::fromUtf8(c.esperado))
            << c.seccion;
    }
    // Without the next-section marker nothing ends the body but [FINSECCION].
    EXPECT_EQ(TsrCadenas::MidSeccion(kTexto, "SQLDEF"), "v1 = SELECT 1\r\n[SCRIPT]\r\nLinea1 = x");
}

TEST(TsrCadenasTest, PrimeraPalabraTakesTheFirstWordInCapitals)
{
    const std::pair<const char*, const char*> casos[] = {
        {"select * from x", "SELECT"},
        {"  \r\n\tUpdate t SET a=1", "UPDATE"},
        {"BEGIN;", "BEGIN;"},
        {"(1) show tables", "SHOW"},     // starts at the first letter
        {"SELECT\r\n* FROM x", "SELECT"}, // a line end ends the word too
        {"", ""},
        {"123 ;", ""},
    };
    for (const auto& [entrada, esperado] : casos)
        EXPECT_EQ(TsrCadenas::PrimeraPalabra(QString::fromUtf8(entrada)), QString::fromUtf8(esperado)) << entrada;
}

TEST(TsrCadenasTest, CadenaLargaAccumulatesLinesPerObject)
{
    TsrCadenas c;
    EXPECT_EQ(c.CadenaLarga("SELECT a", false), "SELECT a");
    EXPECT_EQ(c.CadenaLarga("FROM t"), "SELECT a\r\nFROM t");
    EXPECT_EQ(c.CadenaLarga("WHERE x", true), "SELECT a\r\nFROM t\r\nWHERE x");
    EXPECT_EQ(c.CadenaLarga("nuevo", false), "nuevo");

    TsrCadenas::Global().CadenaLarga("global", false);
    EXPECT_EQ(c.Texto(), "nuevo");
    EXPECT_EQ(TsrCadenas::Global().CadenaLarga("2"), "global\r\n2");
}
