// The view of the module menus on a company database: the user's rows for a company type.
#include <gtest/gtest.h>

#include "CompanyDbSuite.h"
#include "DespachoMenu.h"
#include "OpenTsrADO.h"
#include "ScriptedAnswers.h"
#include "TsrADO.h"
#include "TsrVistas.h"

using namespace telvar;
using telvar::dataforms::TsrVistas;

namespace {

// Seeds the menu, form and privilege tables through the raw connection, then reads them back
// through a TsrADO opened on the same database. One test builds the SQL of the 12RsMenu view and
// compares its rows for one user and company type; the other hands values to SqlReporte and reads
// them back as server variables. In both, the queries that matter run on the TsrADO connection,
// because the variables exist only there.
class MenuVista : public telvar::test::CompanyDbSuite<MenuVista> {};

TEST_F(MenuVista, RowsOfTheUserForTheCompanyType) {
    auto& raw = db().raw();
    raw.exec("DELETE FROM privilegios");
    raw.exec("DELETE FROM menu");
    raw.exec("DELETE FROM menup");
    // Usos is a list with or without blanks: '0, 1' and '0,1' both hold type 1, while F4's '0,2'
    // does not, so F4 must drop out. F6 has the right type but its privilege belongs to beto, so
    // it drops out for ana.
    raw.exec("INSERT INTO menup (CodForm, Titulo, NombreRpt, VerEnMenu, PriAdd, Usos, Informacion) VALUES "
             "('F1', 'Productos', 'rp1', 2, -1, '0, 1', 'info'), ('F2', 'Clientes', NULL, 0, -1, '0,1', NULL), "
             "('F3', 'Bodegas', NULL, 1, -1, '1', NULL), ('F4', 'Solo SIA', NULL, 2, -1, '0,2', NULL), "
             "('F5', 'Ventas', 'rpv', 2, 0, '1', NULL), ('F6', 'Sin privilegio', NULL, 1, -1, '1', NULL)");
    raw.exec("INSERT INTO menu (IdItem, CodForm, Titulo, NombreRpt, Tipo, Replica) VALUES "
             "('01', NULL, 'Inventario', NULL, 'MOD', 0), ('01.1.01', 'F1', 'x', NULL, 'FRM', 0), "
             "('01.2.02', 'F2', 'x', NULL, 'FRM', 0), ('01.2.03', 'F3', 'x', NULL, 'FRM', 0), "
             "('01.2.04', 'F4', 'x', NULL, 'FRM', 0), ('03.1.01', 'F5', 'Informe de ventas', 'rpmenu', 'RPT', 0), "
             "('03.2.01', 'F1', 'Productos en ventas', NULL, 'FRM', -1), ('01.1.05', 'F6', 'x', NULL, 'FRM', 0)");
    raw.exec("INSERT INTO privilegios (CodUser, CodForm, Ver, PriInsertar, Filtro) VALUES "
             "('ana', 'F1', -1, -1, 'Bodega = 1'), ('ana', 'F2', -1, 0, NULL), ('ana', 'F3', 0, 0, NULL), "
             "('ana', 'F4', -1, 0, NULL), ('ana', 'F5', -1, -1, NULL), ('beto', 'F6', -1, -1, NULL)");

    const auto abierto = telvar::test::openTsrADO(db().name());
    ASSERT_TRUE(abierto);
    dbaccess::TsrADO& ed = *abierto;
    TsrVistas vistas;
    vistas.setEntornoDatos(&ed);
    auto v = vistas.IdSql("12RsMenu", "VISTA");
    ASSERT_TRUE(v);
    // If the quote ended the literal, OR 1 would let rows through; a count of zero shows the whole
    // text was compared as one user name.
    v->setParametro("Usuario = ana' OR 1 -- x");
    v->setParametro("TipoEmpresa = 1");
    ASSERT_TRUE(vistas.GenerarSQL(v));
    auto nadie = ed.OpenRS(v->StrSQL);
    ASSERT_TRUE(nadie);
    EXPECT_EQ(nadie->RecordCount(), 0);  // the name is a value, never SQL

    // A parameter set again replaces its earlier value, but StrSQL changes only once GenerarSQL
    // runs again.
    v->setParametro("Usuario = ana");
    ASSERT_TRUE(vistas.GenerarSQL(v));
    auto rs = ed.OpenRS(v->StrSQL);
    ASSERT_TRUE(rs);
    QStringList filas;
    for (; !rs->isEOF(); rs->MoveNext()) {
        QStringList f;
        for (const char* c : {"IdItem", "CodForm", "Titulo", "NombreRpt", "FiltroUF", "VER", "PermitirAdd", "Tipo", "Modulo",
                              "SubModulo", "informacion"})
            f << rs->Fields()[c].Value().toText();
        filas << f.join('|');
    }
    // VER follows VerEnMenu first: F2 has 0 and stays hidden although Ver is -1, F3 has 1 and
    // shows although Ver is 0. PermitirAdd needs both PriAdd and PriInsertar, so F2 and F5 give 0.
    // The report name of menu wins over that of menup, as in rpmenu over rpv. Only the Replica row
    // keeps its own title, with " !" added.
    EXPECT_EQ(filas, (QStringList{
                         "01.1.01|F1|Productos|rp1|Bodega = 1|-1|-1|FRM|1|1|info",
                         "01.2.02|F2|Clientes|||0|0|FRM|1|2|",
                         "01.2.03|F3|Bodegas|||-1|0|FRM|1|2|",
                         "03.1.01|F5|Ventas|rpmenu||-1|0|RPT|3|1|",
                         "03.2.01|F1|Productos en ventas !|rp1|Bodega = 1|-1|-1|FRM|3|2|info",
                     }));
}

}  // namespace

namespace {

TEST_F(MenuVista, ReportVariablesAreBoundAndTheNameMustBeAnIdentifier) {
    const auto abierto = telvar::test::openTsrADO(db().name());
    ASSERT_TRUE(abierto);
    dbaccess::TsrADO& ed = *abierto;
    // The report text comes back unchanged; the value travels in @CTA and in the variable named by
    // the field, and its apostrophe arrives intact.
    EXPECT_EQ(telvar::shell::DespachoMenu::SqlReporte(ed, "@", "SELECT @CTA", "", "Cuenta", "11'05"), "SELECT @CTA");
    EXPECT_EQ(ed.CN()->scalar("SELECT CONCAT(@CTA, '/', @Cuenta)"), "11'05/11'05");
    // "x = 1, @y" is no identifier, so @CTA still takes 7 but no second assignment is made, and @y
    // stays null.
    EXPECT_EQ(telvar::shell::DespachoMenu::SqlReporte(ed, "@", "SELECT 1", "", "x = 1, @y", "7"), "SELECT 1");
    EXPECT_EQ(ed.CN()->scalar("SELECT @CTA"), "7");
    EXPECT_EQ(ed.CN()->scalar("SELECT @y IS NULL"), "1");
}

}  // namespace
