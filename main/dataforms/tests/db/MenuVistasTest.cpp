// The menu views the program carries, on a starter company: the menu items of a user with
// privileges for a company type, with the rights pairs, VER and the module numbers.
#include <gtest/gtest.h>

#include "CompanyDbSuite.h"
#include "OpenTsrADO.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrVista.h"
#include "TsrVistas.h"

using namespace telvar;
using namespace telvar::dataforms;

namespace {

// Fills the menu tables with a small set whose result can be worked out by hand, then opens the
// views for the user ana and company type 1. In this data -1 stands for yes and 0 for no. ed_ is
// declared before vistas_, so the catalogue is destroyed before the connection it borrows.
class MenuVistasTest : public test::CompanyDbSuite<MenuVistasTest> {
protected:
    void SetUp() override {
        CompanyDbSuite::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        Sesion() = SesionPrg{};
        auto& raw = db().raw();
        raw.exec("DELETE FROM privilegios");
        raw.exec("DELETE FROM menu");
        raw.exec("DELETE FROM menup");
        // The forms differ in VerEnMenu so that the menu view's VER can be told from the
        // privilege: F2 with 0 is hidden though ana may see it, F3 with 1 is shown though she may
        // not. F4 serves company type 2 only, so it must drop out for type 1.
        raw.exec("INSERT INTO menup (CodForm, Titulo, VerEnMenu, PriAdd, PriEdit, SecDelete, Usos) VALUES "
                 "('F1', 'Productos', 2, -1, -1, -1, '0,1'), ('F2', 'Clientes', 0, -1, 0, -1, '1'), "
                 "('F3', 'Bodegas', 1, -1, -1, -1, '1'), ('F4', 'Solo otra', 2, -1, -1, -1, '2')");
        raw.exec("INSERT INTO menu (IdItem, CodForm, Titulo, Tipo, Replica) VALUES "
                 "('01', NULL, 'Inventario', 'MOD', 0), ('01.1.01', 'F1', 'x', 'FRM', 0), ('01.2.02', 'F2', 'x', 'FRM', 0), "
                 "('03.4.01', 'F3', 'x', 'FRM', 0), ('03.1.02', 'F4', 'x', 'FRM', 0), ('05.0', NULL, 'Pestana', 'TAB', 0)");
        // A right needs both the form and the user: F1 allows editing but ana's privilege does
        // not, F2 is the reverse, and PermitirEdit comes out 0 for both.
        raw.exec("INSERT INTO privilegios (CodUser, CodForm, Ver, PriInsertar, PriEditar, SecEliminar) VALUES "
                 "('ana', 'F1', -1, -1, 0, -1), ('ana', 'F2', -1, -1, -1, -1), ('ana', 'F3', 0, 0, 0, 0), "
                 "('ana', 'F4', -1, -1, -1, -1)");
        ed_ = test::openTsrADO(db().name());
        ASSERT_TRUE(ed_);
        vistas_.setEntornoDatos(ed_.get());
    }
    void TearDown() override { Sesion() = SesionPrg{}; }

    // The rows of a view for ana and company type 1, as "IdItem|VER|Add|Edit|DeleteS|Modulo|SubModulo".
    QStringList Filas(const QString& id) {
        auto v = vistas_.IdSql(id);
        // Failures come back as a one-element list, so a comparison in a test prints the reason
        // instead of stopping on a null view.
        if (!v) return {QStringLiteral("sin vista")};
        // The synchronising view has no Usuario parameter, so it is set only where the view
        // declares it.
        if (v->Parametros && v->Parametros->Buscar(QStringLiteral("Usuario"))) v->setParametro(QStringLiteral("Usuario = ana"));
        v->setParametro(QStringLiteral("TipoEmpresa = 1"));
        if (!vistas_.ABRIR(v)) return {QStringLiteral("no abre")};
        QStringList out;
        auto& rs = *v->Rs1;
        // A side result: the column names of the view opened last stay in columnas_, so a test
        // must read them after its own call to Filas and before the next.
        columnas_.clear();
        for (int i = 0; i < rs.Fields().Count(); ++i) columnas_ << rs.Fields().Item(i).Name();
        for (rs.MoveFirst(); !rs.isEOF(); rs.MoveNext()) {
            if (!columnas_.contains(QStringLiteral("VER"))) {
                out << rs[QStringLiteral("IdItem")].Value().toText();
                continue;
            }
            QStringList f;
            for (const char* c : {"IdItem", "VER", "PermitirAdd", "PermitirEdit", "PermitirDeleteS", "Modulo", "SubModulo"})
                f << rs[QString::fromLatin1(c)].Value().toText();
            out << f.join(u'|');
        }
        return out;
    }

    std::unique_ptr<dbaccess::TsrADO> ed_;
    TsrVistas vistas_;
    QStringList columnas_;
};

const QStringList kColumnas = {"IdItem", "CodForm", "Titulo", "NombreRpt", "FiltroUF", "VER", "VerEnMenu", "PermitirAdd",
                               "PermitirEdit", "PermitirDelete", "PermitirAddS", "PermitirEditS", "PermitirDeleteS", "Tipo",
                               "Replica", "DistinguirTE", "Usos", "Modulo", "SubModulo", "Filtro", "ContextoAyuda",
                               "informacion"};

// The last two numbers of a row come from its item code: 01.2.02 gives module 1 and submodule 2,
// 03.4.01 gives 3 and 4.
TEST_F(MenuVistasTest, TheMenuViewGivesTheItemsOfTheUserForTheCompanyType) {
    EXPECT_EQ(Filas(QStringLiteral("12RsMenu")), QStringList({"01.1.01|-1|-1|0|-1|1|1", "01.2.02|0|-1|0|-1|1|2",
                                                               "03.4.01|-1|0|0|0|3|4"}));
    EXPECT_EQ(columnas_, kColumnas);
}

TEST_F(MenuVistasTest, TheOlderMenuViewsTakeVerFromThePrivilege) {
    QStringList sinVerEnMenu = kColumnas;
    sinVerEnMenu.removeAll(QStringLiteral("VerEnMenu"));
    // Same data, other VER: 01.2.02 now shows -1 and 03.4.01 shows 0, straight from ana's
    // privileges. The rights columns do not change.
    const QStringList esperadas = {"01.1.01|-1|-1|0|-1|1|1", "01.2.02|-1|-1|0|-1|1|2", "03.4.01|0|0|0|0|3|4"};
    EXPECT_EQ(Filas(QStringLiteral("12RSMENU_OLD")), esperadas);
    EXPECT_EQ(columnas_, sinVerEnMenu);
    // Rebuilt into the temporary table on every opening.
    EXPECT_EQ(Filas(QStringLiteral("12RsMenuX")), esperadas);
    EXPECT_EQ(columnas_, sinVerEnMenu);
    EXPECT_EQ(Filas(QStringLiteral("12RsMenuX")), esperadas);
}

TEST_F(MenuVistasTest, TheSyncViewAndTheExportedCopy) {
    // Modules and tabs always; forms only for the company type.
    EXPECT_EQ(Filas(QStringLiteral("12MenuSinc")), QStringList({"01", "01.1.01", "01.2.02", "03.4.01", "05.0"}));

    auto e = vistas_.IdSql(QStringLiteral("12_RsMenu"));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Tipo, QStringLiteral("RES"));
    EXPECT_EQ(e->Parametros, nullptr);
    EXPECT_FALSE(e->ForzarMinusculas);
    EXPECT_EQ(e->StrSqlBrt, vistas_.IdSql(QStringLiteral("12RsMenu"))->StrSqlBrt);
}

}  // namespace
