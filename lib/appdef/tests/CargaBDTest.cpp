// The database loader against the private server, with fixture rows in `formularios` and
// `campos` of a company database; the field-index repair on the same rows.
#include <gtest/gtest.h>

#include "ApoyoPruebas.h"
#include "CompanyDbSuite.h"
#include "Connection.h"
#include "EntornoTsrADO.h"
#include "TsrADO.h"
#include "ScriptedAnswers.h"
#include "cFormulario.h"

using namespace telvar;
using namespace telvar::appdef;

namespace {

// Loads form definitions from rows of `formularios` and `campos` and checks how null columns,
// rights and subtotals turn out in the objects. The rows are inserted once for the whole suite, so
// a test that changes them has to put them back. Before each test a connection, the data
// environment built on it and a forms list with one row go into the shared session, where the
// loader finds them. The later tests also let the loader write to the tables, to repair field
// indexes and a lost column.
class CargaBDTest : public telvar::test::CompanyDbSuite<CargaBDTest> {
protected:
    static void SetUpTestSuite() {
        // This function hides the one of the base class, so the base must be called by name; it is
        // what provides db_.
        CompanyDbSuite::SetUpTestSuite();
        // Without a database there is nothing to fill, and db() below would have no object to
        // give.
        if (!db_) return;
        auto& raw = db().raw();
        // The backslash makes the underscore literal, so T_100 matches but a code such as TX100
        // does not. Deleting first lets the inserts run on tables that still hold rows from an
        // earlier run.
        raw.exec("DELETE FROM campos WHERE IdForm LIKE 'T\\_%'");
        raw.exec("DELETE FROM formularios WHERE IdForm LIKE 'T\\_%'");
        // T_100 is the master: its NomDet 'vt101' is the ObjetoSQL of T_101, which makes T_101 its
        // detail. Its Llave is null so that Llave1 has to serve. T_200 stands alone and has its
        // own subtotal query.
        raw.exec("INSERT INTO formularios (IdForm, ObjetoSQL, Modulo, Tipo_Obj_SQL, FormPRG, Titulo, Tabla, Llave, "
                 "Llave1, IdComplemento, VerFormPred, TieneDetalles, NomDet, NomCampoPri, NomCampoSec, QueryST, Filtro, "
                 "ContextoAyuda, MostrarHasta) VALUES "
                 "('T_100', 'vt100', 3, 'VISTA', 'FrmMaestroDetalle', 'Pedidos', 'PEDIDOS, Pedidos_Aux', NULL, "
                 "'IdPedido', NULL, 0, -1, 'vt101', 'IdPedido', 'IdPedido', NULL, 'MES', 7, 2),"
                 "('T_101', 'vt101', 3, 'VISTA', NULL, 'Items', 'items', 'IdItem', NULL, 4, NULL, 0, NULL, NULL, "
                 "NULL, NULL, NULL, NULL, NULL),"
                 "('T_200', 'vt200', 1, 'TABLA', 'FrmMaestro', 'Con consulta', 'otra', 'Codigo', NULL, 1, -1, 0, "
                 "NULL, NULL, NULL, 'SELECT 1', NULL, 0, 0)");
        // In T_101 the order of IdxST differs from that of IndexC, so a mix-up shows: Cantidad has
        // 1 in both, Valor has 0 against 2. Nota has an index too, but a blank label and no width.
        // The T_100 fields have no subtotal index at all.
        raw.exec("INSERT INTO campos (LlaveComb, IdForm, IndexC, NomCampo, Titulo, Tipo, Tabla, Campo, Origen, "
                 "Alineacion, ValorPredeterminado, Estilo, AccionENTER, B_TipoOrigen, IdxST, EtiquetaST, OperacionST, "
                 "AnchoST) VALUES "
                 "('T_100-IdPedido', 'T_100', 0, 'IdPedido', 'Pedido', 'Numero', 'pedidos', 'IdPedido', 'Llave', "
                 "NULL, NULL, 'NORMAL', 'TABSIG', 'SQL', NULL, NULL, NULL, NULL),"
                 "('T_100-Fecha', 'T_100', 1, 'Fecha', NULL, 'fecha', 'pedidos', 'Fecha', 'Index', 5, NULL, NULL, "
                 "NULL, NULL, NULL, NULL, NULL, NULL),"
                 "('T_100-Cliente', 'T_100', 2, 'Cliente', NULL, NULL, NULL, NULL, NULL, NULL, '@mes', NULL, NULL, "
                 "NULL, NULL, NULL, NULL, NULL),"
                 "('T_101-IdItem', 'T_101', 0, 'IdItem', NULL, 'NUMERO', 'items', 'IdItem', 'LLAVE', NULL, NULL, "
                 "NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
                 "('T_101-Cantidad', 'T_101', 1, 'Cantidad', NULL, 'NUMERO', 'items', 'Cantidad', 'Index', NULL, "
                 "NULL, NULL, NULL, NULL, 1, 'Cant', NULL, 900),"
                 "('T_101-Valor', 'T_101', 2, 'Valor', NULL, 'NUMERO', 'items', 'Valor', 'Index', NULL, NULL, NULL, "
                 "NULL, NULL, 0, 'Valor', 2, 1200),"
                 "('T_101-Nota', 'T_101', 3, 'Nota', NULL, 'TEXTO', 'items', 'Nota', 'Index', NULL, NULL, NULL, "
                 "NULL, NULL, 2, '', 1, 0),"
                 "('T_200-A', 'T_200', 1, 'A', NULL, 'TEXTO', 'otra', 'A', 'Index', NULL, NULL, NULL, NULL, NULL, "
                 "5, 'A', 3, 100)");
    }

    void SetUp() override {
        CompanyDbSuite::SetUp();
        // A skip or a fatal failure in the base SetUp returns here as usual, so without this test
        // the code would go on to open a connection that may not exist.
        if (IsSkipped() || HasFailure()) return;
        apoyo::SesionLimpia();
        cn_ = ado::Connection::create();
        cn_->Open(db().connectionString());
        ed_ = std::make_unique<dbaccess::TsrADO>();
        // The environment object wraps *ed_, so ed_ needs its connection before any loader works
        // through the session.
        ed_->setCN(cn_);
        Sesion().EntornoDatos = std::make_shared<EntornoTsrADO>(*ed_);
        Sesion().CN = cn_;
        telvar::test::FormRow fila = telvar::test::formRow(QStringLiteral("T_100"), QStringLiteral("1"), QStringLiteral("Pedidos"));
        // Rights are -1 for yes and 0 for no. Add and edit are opposite in the master's and the
        // detail's columns, so reading the wrong set would be noticed.
        fila.add = -1, fila.edit = 0, fila.del = -1, fila.addS = 0, fila.editS = -1, fila.delS = -1;
        Sesion().FormsRS = telvar::test::formsList({fila});
    }

    // The connection is set before loading, and no file path is passed; that is what sends
    // CargarConf to the tables, as Origen confirms.
    cFormularioPtr Cargar(const QString& codigo) {
        auto f = std::make_shared<cFormulario>();
        f->CN = cn_;
        EXPECT_TRUE(f->CargarConf(codigo));
        EXPECT_EQ(f->Origen, CfgBD);
        return f;
    }

    // The session outlives the fixture, while the environment was built on the TsrADO that the
    // fixture owns; it is dropped before that object is destroyed.
    void TearDown() override { Sesion().EntornoDatos.reset(); }

    ado::ConnectionPtr cn_;
    std::unique_ptr<dbaccess::TsrADO> ed_;
};

TEST_F(CargaBDTest, FormaConSubformularioDerechosYCampos) {
    const auto f = Cargar(QStringLiteral("T_100"));
    EXPECT_EQ(f->FormPrg, "FrmMaestroDetalle");
    EXPECT_EQ(f->Modulo, 3);
    EXPECT_EQ(f->Titulo, "Pedidos");
    // The column is null: a missing complement becomes 255, not 0.
    EXPECT_EQ(f->IdComplemento, 255);
    EXPECT_EQ(f->ContextoAyuda, 7);
    EXPECT_EQ(f->FiltroForm, "MES");
    EXPECT_EQ(f->QueryST, "");

    cSeccion& m = f->SeccionM();
    EXPECT_EQ(m.CodForm, "T_100");
    // 'PEDIDOS, Pedidos_Aux' is cut at the comma and put in lower case. The second part keeps the
    // blank after the comma, so code comparing TablaSec must allow for it.
    EXPECT_EQ(m.TablaPri, "pedidos");
    EXPECT_EQ(m.TablaSec, " pedidos_aux");
    EXPECT_EQ(m.LlaveUnica, "IdPedido") << "Llave null takes Llave1";
    EXPECT_EQ(m.VistaPred, VistaHoja);
    EXPECT_EQ(m.MostrarHasta, 2);
    EXPECT_TRUE(m.TieneSub);
    EXPECT_EQ(m.ClaveHija, "IdPedido");
    EXPECT_TRUE(m.PermitirADD);
    EXPECT_FALSE(m.PermitirEDIT);
    EXPECT_TRUE(m.PermitirDELETE);
    EXPECT_EQ(m.IdxLlaveUnica, 0);
    // The key field is a number, so its values need no delimiter in a statement.
    EXPECT_EQ(m.SepLlave, "");

    ASSERT_EQ(m.Campos().Count(), 3);
    const auto fecha = m.Campos().Item(QStringLiteral("T_100-Fecha"));
    EXPECT_EQ(fecha->Tipo(), "FECHA");
    EXPECT_EQ(fecha->SepTD, "'");
    // The grid keeps the stored 5, and the control's own alignment is derived from it as centred.
    EXPECT_EQ(fecha->AlineacionGrid, 5);
    EXPECT_EQ(fecha->Alineacion, Cen);
    // A date field without a default takes the session's date variable.
    EXPECT_EQ(fecha->VariableVP, "@FECHASESION");
    const auto cliente = m.Campos().Item(3);
    // Cliente has nulls nearly everywhere, so the checks that follow list the values the loader
    // fills in, beginning with the field name as title.
    EXPECT_EQ(cliente->Titulo, "Cliente");
    EXPECT_EQ(cliente->Estilo, "NORMAL");
    EXPECT_EQ(cliente->Origen, "Index");
    EXPECT_EQ(cliente->Tipo(), "TEXTOSL");
    EXPECT_EQ(cliente->TipoOri, "SQL");
    EXPECT_EQ(cliente->AccionENTER, "TABSIG");
    // '@mes' is recognised in lower case and replaced by the open month, while VariableVP keeps
    // the name in capitals so the default can be worked out again later.
    EXPECT_EQ(cliente->ValorPred, "2403");
    EXPECT_EQ(cliente->VariableVP, "@MES");
    // Three fields but two rows: Cliente has neither table nor column, so it gets no row in the
    // save map.
    EXPECT_EQ(m.Campos().rsg()->RecordCount(), 2);
    ASSERT_EQ(m.Campos().Tbls()->Count(), 1);

    cSeccion& d = f->SeccionD();
    EXPECT_EQ(d.CodForm, "T_101");
    EXPECT_EQ(d.LlaveUnica, "IdItem");
    EXPECT_FALSE(d.PermitirADD) << "detail rights come from the S columns of the master's row";
    EXPECT_TRUE(d.PermitirEDIT);
    EXPECT_TRUE(d.PermitirDELETE);
    EXPECT_EQ(d.Campos().Count(), 4);

    // Subtotals of the detail's fields, by IdxST, each carrying its own IndexC.
    ASSERT_TRUE(f->TieneST);
    ASSERT_TRUE(f->ClnRsST);
    auto& st = *f->ClnRsST;
    // Of the three detail fields with a subtotal index two arrive; Nota, with its blank label and
    // zero width, is left out.
    ASSERT_EQ(st.RecordCount(), 2);
    st.MoveFirst();
    EXPECT_EQ(st[QStringLiteral("EtiquetaST")].Value().toText(), "Valor");
    EXPECT_EQ(st[QStringLiteral("OperacionST")].Value().cLng(), 2);
    // Valor comes first through IdxST 0, yet still points to its field at IndexC 2.
    EXPECT_EQ(st[QStringLiteral("IndexC")].Value().cLng(), 2);
    st.MoveNext();
    EXPECT_EQ(st[QStringLiteral("EtiquetaST")].Value().toText(), "Cant");
    EXPECT_EQ(st[QStringLiteral("OperacionST")].Value().cLng(), 1) << "a null operation is a sum";
}

TEST_F(CargaBDTest, ConsultaPropiaDeSubtotalesYFormasSinFila) {
    const auto f = Cargar(QStringLiteral("T_200"));
    EXPECT_EQ(f->QueryST, "SELECT 1");
    // The session's list holds T_100 alone, so the definition of T_200 loads but without the add
    // right.
    EXPECT_FALSE(f->SeccionM().PermitirADD) << "a form missing from the user's list has no rights";
    ASSERT_TRUE(f->TieneST);
    f->ClnRsST->MoveFirst();
    // Field A has IndexC 1 and IdxST 5, so the 5 shows which of the two was used.
    EXPECT_EQ((*f->ClnRsST)[QStringLiteral("IndexC")].Value().cLng(), 5) << "with its own query IndexC is IdxST";

    // A code without any row still loads with a true result, as Cargar checks, and gives an empty
    // form.
    const auto g = Cargar(QStringLiteral("T_999"));
    EXPECT_EQ(g->SeccionM().Campos().Count(), 0);
    EXPECT_FALSE(g->TieneST);
    EXPECT_FALSE(g->ClnRsST) << "no subtotal rows leaves no recordset";

    // By code straight from the tables: every field with a subtotal index.
    auto h = std::make_shared<cFormulario>();
    h->CN = cn_;
    // The second argument has no effect here: the definition comes from the tables, found by its
    // code.
    EXPECT_TRUE(h->CargarRes(QStringLiteral("T_100"), QStringLiteral("ignorado")));
    EXPECT_EQ(h->CodForm, "T_100");
    EXPECT_EQ(h->SeccionD().Campos().Count(), 4);
    EXPECT_EQ(h->SeccionD().PermitirADD, h->SeccionM().PermitirADD) << "the detail form has no row of its own";
    // The same form had subtotals when CargarConf loaded it, because there they came from the
    // detail's fields.
    EXPECT_FALSE(h->TieneST) << "the master's own fields carry no subtotal index";
}

TEST_F(CargaBDTest, ReparacionDeIndicesSoloParaRootYPorDefectoCancela) {
    const auto f = Cargar(QStringLiteral("T_100"));
    auto rs = ado::Recordset::create();
    // The columns stand at positions 0, 1 and 2. Against the definition, idpedido matches in
    // another case, Fecha is missing, cliente has moved from 2 to 1 and Nuevo is not yet known.
    rs->Open(QStringLiteral("SELECT 1 AS idpedido, 'x' AS cliente, 2 AS Nuevo"), cn_, ado::adOpenStatic,
             ado::adLockReadOnly);

    telvar::test::answers().answerMessage(vbOK).text(
        QStringLiteral("Usted no posee privilegios suficientes para realizar este procedimiento"));
    // The clean session has no user name, so the repair is refused before any question about a
    // field.
    EXPECT_FALSE(f->ArreglarIndexC(rs, 1));

    Sesion().NombreUsuario = QStringLiteral("ROOT");
    // Fecha sits at position 1, which exists: the three-button question, answered by closing it.
    telvar::test::answers()
        .cancel(telvar::Question::Kind::Buttons)
        .title(QStringLiteral("Campo no encontrado"))
        .text(QStringLiteral("El campo << Fecha >> No existe en el DataSet. ¿Que desea hacer?"));
    // Closing the question counts as Cancelar and skips that field; the repair goes on with the
    // others and still answers true.
    EXPECT_TRUE(f->ArreglarIndexC(rs, 1));
    const auto& q = telvar::test::answers().asked().last();
    // The first button offers the column found at the missing field's position, here position 1,
    // cliente.
    EXPECT_EQ(q.buttonsText, "Cambiar por << cliente >>; Eliminarlo; Cancelar");
    EXPECT_EQ(q.defaultIndex, 2);
    EXPECT_EQ(q.cancelIndex, 2);

    auto& raw = db().raw();
    // Cliente follows its column from 2 to 1 in the table, while Fecha keeps its name because the
    // question was cancelled.
    EXPECT_EQ(raw.scalar("SELECT IndexC FROM campos WHERE LlaveComb = 'T_100-Cliente'"), "1");
    EXPECT_EQ(raw.scalar("SELECT NomCampo FROM campos WHERE LlaveComb = 'T_100-Fecha'"), "Fecha");
    // The new field takes its position and type from the recordset column and its table from the
    // section; the two widths are fixed starting values.
    EXPECT_EQ(raw.rows("SELECT IndexC, B_AnchoDescrip, AnchoTitulo, Tipo, Tabla FROM campos WHERE LlaveComb = 'T_100-Nuevo'"),
              (QList<QStringList>{{"2", "2000", "1800", "Numero", "pedidos"}}));
    // The definition in memory follows the tables: the three loaded fields plus Nuevo.
    EXPECT_EQ(f->SeccionM().Campos().Count(), 4);
    EXPECT_EQ(f->SeccionM().Campos().Item(QStringLiteral("T_100-Cliente"))->Nombre, "Cliente");

    telvar::test::answers().answerMessage(vbOK).text(QStringLiteral("No se ha especificado un Numero de Seccion correcto"));
    EXPECT_FALSE(f->ArreglarIndexC(rs, 3));
    // The suite inserted its rows once, so the added field and the moved index are put back for
    // the other tests.
    raw.exec("DELETE FROM campos WHERE LlaveComb = 'T_100-Nuevo'");
    raw.exec("UPDATE campos SET IndexC = 2 WHERE LlaveComb = 'T_100-Cliente'");
}

TEST_F(CargaBDTest, SinColumnaValorSTOfreceReparar) {
    auto& raw = db().raw();
    // From here until the repair the table lacks the column, so the other tests of the suite
    // depend on this one getting it back.
    raw.exec("ALTER TABLE campos DROP COLUMN ValorST");
    // The question comes up inside CargarConf, so its answer has to be queued beforehand. Button 0
    // accepts the repair, after which the same load goes on to its subtotals.
    telvar::test::answers().answerButton(0).title(QStringLiteral("Error configurando SubTotales"));
    const auto f = Cargar(QStringLiteral("T_100"));
    EXPECT_TRUE(f->TieneST);
    // The search is limited to the current database, since the server may hold other databases
    // that also have a `campos` table.
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND "
                         "TABLE_NAME = 'campos' AND COLUMN_NAME = 'ValorST'"),
              "1");
}

}  // namespace
