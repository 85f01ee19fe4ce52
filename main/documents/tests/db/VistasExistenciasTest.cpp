// The stock views the document window and the item dialogs read, opened on the starter company,
// and the statements the item dialogs make of them.
#include <gtest/gtest.h>

#include <memory>

#include "CompanyDbSuite.h"
#include "OpenTsrADO.h"
#include "RawOdbc.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrVistas.h"
#include "VbDate.h"
#include "items/FrmItemsFV.h"

using namespace telvar;
using telvar::dataforms::TsrVistaPtr;

namespace {

// Opens stock views by id on a small set of stock rows and compares single fields of the first
// row. SetUp fixes the session's date and workstation, which the views use when a parameter is not
// given, and then hands the connection to the shared views object. abrir() takes a view from its
// id to an open recordset; valor() and numero() read from it. The last test opens no view: it
// compares the statement text of the item dialog with the text the view generates.
class VistasExistenciasTest : public test::CompanyDbSuite<VistasExistenciasTest> {
protected:
    void SetUp() override {
        CompanyDbSuite::SetUp();
        if (IsSkipped() || HasFailure()) return;
        Sesion() = SesionPrg{};
        // The date sets the last month counted. With 15 March 2026 the rows of 2602 and 2603 count
        // and the one of 2604 does not.
        Sesion().fechaProg = VbDate::fromQDate(QDate(2026, 3, 15));
        Sesion().puesto = 1;
        auto& raw = db().raw();
        raw.exec("DELETE FROM existencias");
        // Workstation 1: 30 - 5; workstation 2: 12; a later month is left out.
        raw.exec("INSERT INTO existencias (Puesto, Mes, CodProducto, EntPAP, SalPAP) VALUES "
                 "(1, '2602', 'GEN001', 30, 5), (2, '2603', 'GEN001', 12, 0), (1, '2604', 'GEN001', 100, 0)");
        ed = test::openTsrADO(db().name());
        ASSERT_TRUE(ed);
        // The views object is reached through a global function, so a new one is made for each
        // test and given this test's connection. Settings left by an earlier test cannot leak in.
        dataforms::NuevaVistasAPP();
        dataforms::VistasAPP().setEntornoDatos(ed.get());
    }
    void TearDown() override {
        Sesion() = SesionPrg{};
        CompanyDbSuite::TearDown();
    }
    // Opens a view with the given parameter settings; null when it does not open.
    TsrVistaPtr abrir(const QString& id, const QStringList& parametros) {
        auto& vistas = dataforms::VistasAPP();
        auto v = vistas.IdSql(id, QStringLiteral("VISTA"));
        if (!v) return nullptr;
        for (const QString& p : parametros) v->setParametro(p);
        if (!vistas.GenerarSQL(v) || !vistas.ABRIR(v) || !v->Rs1) return nullptr;
        return v;
    }
    // Reads from the current row, so the tests first assert that the view opened and is not at its
    // end.
    static QString valor(const TsrVistaPtr& v, const char* campo) {
        return (*v->Rs1)[QString::fromUtf8(campo)].Value().toText();
    }
    static double numero(const TsrVistaPtr& v, const char* campo) {
        return (*v->Rs1)[QString::fromUtf8(campo)].Value().cDbl();
    }
    std::unique_ptr<dbaccess::TsrADO> ed;
};

}  // namespace

TEST_F(VistasExistenciasTest, LocalStockOfTheActiveOrAnotherWorkstation) {
    struct Caso {
        QStringList parametros;
        double existencia;
    } casos[] = {
        {{"CODIGO = GEN001", "TC = 1"}, 25},                 // the active workstation by default
        {{"CODIGO = GEN001", "PtoACT = 2", "TC = 1"}, 12},
        {{"CODIGO = GEN002", "TC = 1"}, 0},                  // no stock rows
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.parametros.join(", ").toStdString());
        auto v = abrir("01ExistenciasPtoCodigo", c.parametros);
        ASSERT_TRUE(v);
        // A product without stock rows must still give a row, with stock 0, rather than an empty
        // result.
        ASSERT_FALSE(v->Rs1->isEOF());
        EXPECT_DOUBLE_EQ(numero(v, "Existencia"), c.existencia);
    }
}

TEST_F(VistasExistenciasTest, GlobalRowCarriesWhatTheItemDialogsRead) {
    auto v = abrir("03ExistenciasGlbVentasCodigo", {"CODIGO = GEN001", "TC = 2"});
    ASSERT_TRUE(v);
    ASSERT_FALSE(v->Rs1->isEOF());
    EXPECT_EQ(valor(v, "Origen"), "NAL");
    EXPECT_DOUBLE_EQ(numero(v, "CostoVal"), 2380);
    EXPECT_DOUBLE_EQ(numero(v, "PorIVA"), 0.19);  // a fraction, as the lines' VAT
    EXPECT_EQ(valor(v, "NombreProd"), "JABON EN BARRA");
    EXPECT_DOUBLE_EQ(numero(v, "PrecioVenta"), 3000);
    // The global figure adds both workstations: 30 - 5 = 25 in the first and 12 in the second make
    // 37. ExisLocal is only the 25 of the active workstation.
    EXPECT_DOUBLE_EQ(numero(v, "Existencia"), 37);
    EXPECT_DOUBLE_EQ(numero(v, "ExisGlobal"), 37);
    EXPECT_DOUBLE_EQ(numero(v, "ExisLocal"), 25);
    EXPECT_DOUBLE_EQ(numero(v, "UndEmp"), 0);
    EXPECT_EQ(valor(v, "UndCom"), "UND");
    // Only checked for being other than zero, so the test does not depend on which number stands
    // for true.
    EXPECT_NE(numero(v, "ManejaExistencias"), 0);
    EXPECT_EQ(numero(v, "REMATE"), 0);
    EXPECT_DOUBLE_EQ(numero(v, "CostoIMP"), 0);
}

TEST_F(VistasExistenciasTest, GlobalPriceIsNullWithoutAPriceRow) {
    db().raw().exec("DELETE FROM preciob WHERE CodProducto = 'PAP001'");
    auto v = abrir("03ExistenciasGlbVentasCodigo", {"CODIGO = PAP001", "TC = 1"});
    ASSERT_TRUE(v);
    ASSERT_FALSE(v->Rs1->isEOF());
    // A missing price must come as NULL, which differs from a price of 0, and the product's row
    // must still be there.
    EXPECT_TRUE((*v->Rs1)["PrecioVenta"].Value().isNull());
    EXPECT_DOUBLE_EQ(numero(v, "PorIVA"), 0);
    EXPECT_DOUBLE_EQ(numero(v, "Existencia"), 0);
}

// The dialog keeps a view's text and writes each code into it: every statement must be the
// one the view generates for that code, whatever the code holds and whatever else changed.
TEST_F(VistasExistenciasTest, ItemDialogStatementsAreTheViewsOwn) {
    // One dialog serves the whole test on purpose of the comparison: whatever text it keeps from
    // one view, TC or month must not turn up in the statement for another.
    documents::items::FrmItemsFV d;
    // Builds the reference by generating the view anew for each code. TC is set only where the
    // view has that parameter. A failed generation gives a marker text, so it shows up as a
    // mismatch.
    const auto generada = [&](const QString& id, const QString& codigo, int tc) {
        auto& vistas = dataforms::VistasAPP();
        vistas.setEntornoDatos(ed.get());
        auto v = vistas.IdSql(id, QStringLiteral("VISTA"));
        v->ObtenerParametro(QStringLiteral("CODIGO"))->setValor(Variant(codigo));
        if (auto* p = v->ObtenerParametro(QStringLiteral("TC"))) p->setValor(Variant(tc));
        return vistas.GenerarSQL(v) ? v->StrSQL : QStringLiteral("(failed)");
    };
    // The codes include surrounding blanks, a quote, a backslash, a percent sign and an empty
    // text, where simply pasting the code into a statement could differ from what the view writes.
    const QString codigos[] = {QStringLiteral("GEN001"), QStringLiteral(" GEN002  "), QStringLiteral("O'BRIEN \\ 10%"),
                               QString(), QStringLiteral("TelvarCodigoProducto7f31")};
    for (const char* vista : {"03ExistenciasGlbVentasCodigo", "03ExistenciasPtosVentas", "PruebaCodigoEnTexto"})
        for (int tc : {1, 3})
            for (int mes : {3, 4}) {
                // The month changes while the dialog stays the same, so text kept for March must
                // not be served in April when the view's statement differs.
                Sesion().fechaProg = VbDate::fromQDate(QDate(2026, mes, 15));
                for (const QString& c : codigos) {
                    SCOPED_TRACE(QStringLiteral("%1 TC %2 month %3 code [%4]").arg(vista).arg(tc).arg(mes).arg(c).toStdString());
                    const QString id = QString::fromLatin1(vista);
                    EXPECT_EQ(d.SentenciaProducto(id, c, ed.get(), {{QStringLiteral("TC"), Variant(tc)}}), generada(id, c, tc));
                }
            }
    // The statement finds the product.
    Sesion().fechaProg = VbDate::fromQDate(QDate(2026, 3, 15));
    auto rs = ed->OpenRS(d.SentenciaProducto(QStringLiteral("03ExistenciasGlbVentasCodigo"), QStringLiteral("GEN001"), ed.get(),
                                             {{QStringLiteral("TC"), Variant(2)}}));
    ASSERT_TRUE(rs);
    ASSERT_FALSE(rs->isEOF());
    EXPECT_DOUBLE_EQ((*rs)["PrecioVenta"].Value().cDbl(), 3000);
    EXPECT_DOUBLE_EQ((*rs)["ExisLocal"].Value().cDbl(), 25);
}
