/*
 * Checks, without opening a window or a database, which window class a menu entry leads to and how
 * a report's SQL is built.
 */
#include <gtest/gtest.h>

#include "DespachoMenu.h"
#include "TsrADO.h"

using telvar::shell::DespachoMenu;

TEST(DespachoMenu, FrmnrChoosesTheWindowByTheDefinition) {
    struct Caso {
        const char* formPrg;
        bool tieneSub;
        const char* tabla;
        const char* clase;
    };
    // Only FRMNR, in any case, is replaced. Without a subform it gives FRMMAESTRO; with one, the
    // table decides, and spaces before its name do not count.
    const Caso casos[] = {
        {"FRMNR", false, "documentosentrada", "FRMMAESTRO"},
        {"frmNr", true, "  documentosentrada", "FRMDOCUMENTOES"},
        {"FrmNR", true, "docs", "FRMMAESTRODETALLES"},
        {"FRMNR", true, "productos", "FRMMAESTRODETALLES"},
        {"frmCaja", true, "documentos", "frmCaja"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(DespachoMenu::ClaseVentana(c.formPrg, c.tieneSub, c.tabla), QString::fromLatin1(c.clase)) << c.formPrg;
    EXPECT_TRUE(DespachoMenu::EsReemplazado("frmnr"));
    EXPECT_FALSE(DespachoMenu::EsReemplazado("frmMaestro"));
}

TEST(DespachoMenu, ReportSqlByItsSeparator) {
    telvar::dbaccess::TsrADO sinConexion;
    // Both spellings of the mark are replaced, and an unconnected object is enough for it.
    EXPECT_EQ(DespachoMenu::SqlReporte(sinConexion, "[", "SELECT * FROM v WHERE [filtrowhere] AND [FILTROWHERE]", "a = 1", "", ""),
              "SELECT * FROM v WHERE a = 1 AND a = 1");
    EXPECT_EQ(DespachoMenu::SqlReporte(sinConexion, "", "SELECT 1", "a = 1", "Cuenta", "1105"), "");
}
