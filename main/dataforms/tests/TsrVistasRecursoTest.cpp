// The catalogue over the test program's own view resources (no database): resource lookup
// in any case, the view-text sections, the export layout and a refused marker style.
#include <QDate>
#include <gtest/gtest.h>

#include "ScriptedAnswers.h"
#include "SesionPrg.h"
#include "TestSupport.h"
#include "TsrVistas.h"
#include "VbDate.h"
#include "cCampos.h"

using namespace telvar;
using namespace telvar::dataforms;
using namespace telvar::test;

namespace {

class VistasRecursoTest : public ::testing::Test {
protected:
    void SetUp() override {
        Sesion() = SesionPrg{};
        Sesion().fechaProg = VbDate::fromQDate(QDate(2027, 2, 10));
        Sesion().sucursal = 3;
    }
    void TearDown() override { Sesion() = SesionPrg{}; }
    TsrVistas cat;
};

}  // namespace

TEST_F(VistasRecursoTest, ResourceViewWithSectionsFieldsAndParameters) {
    auto v = cat.IdSql(QStringLiteral("99pruebaperiodo"));
    ASSERT_TRUE(v);
    EXPECT_EQ(v->Tipo, "RES");
    EXPECT_EQ(v->ID(), "99pruebaperiodo");
    EXPECT_EQ(cat.IdSql(QStringLiteral("99PRUEBAPERIODO")), v);
    EXPECT_EQ(v->Comentario, "Movimiento de un periodo");
    EXPECT_EQ(v->Comentarios, "\n  sin recortar\n");
    EXPECT_EQ(v->cmps->Count(), 2);
    EXPECT_FALSE(v->ForzarMinusculas);
    ASSERT_TRUE(v->Parametros);
    EXPECT_EQ(v->Parametros->Count(), 6);
    EXPECT_EQ(v->ObtenerParametro(QStringLiteral("FechaFIN"))->ValorPred().dateValue(),
              VbDate::fromQDate(QDate(2027, 2, 28)));

    QStringList preguntados;
    Sesion().dialogoParametros = [&](TsrParametros& p) {
        for (int i = 1; i <= p.Count(); ++i) {
            preguntados << p.Item(i).Nombre();
            // "ANTERIOR" had no answer yet when the view was asked for again: its default is empty.
            const bool texto = p.Item(i).Tipo() == u"TEXTO";
            if (texto) {
                EXPECT_EQ(p.Item(i).ValorPred().toText(), "");
            }
            p.Item(i).setValor(texto ? Variant(QStringLiteral("n")) : p.Item(i).ValorPred());
        }
        return true;
    };
    ASSERT_TRUE(cat.GenerarSQL(v));
    EXPECT_EQ(preguntados, QStringList({"FechaINI", "FechaFIN", "Nombre"}));
    EXPECT_EQ(v->StrSQL, QStringLiteral("SELECT * FROM diario WHERE Fecha BETWEEN  '2027/02/01'  AND  '2027/02/28'  AND Mes BETWEEN  "
                         "'2702'  AND  '2702'  AND Sucursal = 3 AND Concepto =  'n' "));
}

TEST_F(VistasRecursoTest, ExportLayoutAndRefusedSeparator) {
    auto e = cat.IdSql(QStringLiteral("99PruebaExportada"));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Parametros, nullptr);
    EXPECT_EQ(e->SepIni, "{");
    EXPECT_FALSE(e->ForzarMinusculas);
    EXPECT_EQ(e->StrSqlBrt, "SELECT IdProd FROM productos WHERE IdProd = {Codigo}");

    answers().answerMessage(vbOK).text(
        "La Vista << 99PruebaSeparador >> Esta usando un Separador de Variables no Permitido << # >>");
    auto s = cat.IdSql(QStringLiteral("99PruebaSeparador"));
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->ForzarMinusculas);
    // Lower-cased outside its literals only: a value in quotes stays as written.
    EXPECT_EQ(s->StrSqlBrt, "select idprod from productos where idprod = {codigo} and clase <> 'Servicio'");
    s->setParametro(QStringLiteral("Codigo = A"));
    ASSERT_TRUE(cat.GenerarSQL(s));
    EXPECT_EQ(s->StrSQL, "");  // no marker style: nothing is generated
    EXPECT_FALSE(cat.ABRIR(s));
}
