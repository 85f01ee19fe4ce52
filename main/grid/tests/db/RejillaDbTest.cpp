// The detail grid on a scratch database: rows saved as the cursor leaves them, a failing
// statement that keeps the cursor, and the row delete with its refusals.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "OpenTsrADO.h"
#include "RawOdbc.h"
#include "RejillaEsp.h"
#include "ScriptedAnswers.h"
#include "SesionPrg.h"
#include "TestSupport.h"
#include "GeneralPRGPermisos.h"
#include "TsrADO.h"
#include "TsrData.h"
#include "Workbook.h"

using namespace telvar;
using namespace telvar::grid;

namespace {

class RejillaDbTest : public test::ScratchDbSuite<RejillaDbTest> {
protected:
    void SetUp() override {
        ScratchDbSuite::SetUp();
        if (IsSkipped()) return;
        auto& raw = db().raw();
        raw.exec("DROP TABLE IF EXISTS items");
        raw.exec("CREATE TABLE items (IdItem VARCHAR(20) PRIMARY KEY, IdDoc VARCHAR(20), Cantidad DOUBLE, "
                 "Nota VARCHAR(30), Sinc CHAR(1))");
        raw.exec("INSERT INTO items VALUES ('D1-1', 'D1', 2, 'a', 'N'), ('D1-2', 'D1', 3, NULL, NULL), "
                 "('D1''3', 'D1', 4, 'b', 'S'), ('D1-4', 'D1', 5, NULL, NULL)");
        ed = test::openTsrADO(db().name());
        ASSERT_TRUE(ed);
        telvar::Sesion().fmED = ed.get();  // the sent-rows check looks at the session's tables

        g.FrmCfg = std::make_shared<appdef::cFormulario>();
        g.FrmCfg->CodForm = QStringLiteral("T02");
        g.FrmCfg->Origen = appdef::CfgRES;
        auto& s = g.FrmCfg->SeccionD();
        s.LlaveUnica = QStringLiteral("IdItem");
        s.PermitirDELETE = true;
        g.SecCfg = &s;
        g.cmps = std::make_shared<appdef::cCampos>();
        g.cmps->setIdForm(QStringLiteral("T02"));
        const char* nombres[] = {"IdItem", "IdDoc", "Cantidad", "Nota"};
        const char* tipos[] = {"TEXTO", "TEXTO", "NUMERO", "TEXTO"};
        const char* origenes[] = {"LLAVE", "RELACION", "", ""};
        auto rsg = s.Campos().rsg();
        for (int i = 0; i < 4; ++i) {
            auto c = std::make_shared<appdef::cCampo>();
            c->Index = std::int16_t(i);
            c->Nombre = QString::fromUtf8(nombres[i]);
            c->setTipo(QString::fromUtf8(tipos[i]));
            c->AnchoCampo = 1000;
            g.cmps->Add(c, QStringLiteral("T02-") + c->Nombre);
            rsg->AddNew({"IndexC", "Tabla", "NomCampo", "Campo", "Tipo", "Origen"},
                        {Variant(i), Variant(QStringLiteral("Items")), Variant(c->Nombre), Variant(c->Nombre),
                         Variant(c->Tipo()), Variant(QString::fromUtf8(origenes[i]))});
        }
        g.NombreTabla = QStringLiteral("items");
        g.NombreLlave = QStringLiteral("IdItem");
        g.ClaveHija = QStringLiteral("IdDoc");
        g.EntornoDatos = ed.get();
        g.CN = ed->CN();
        g.SePuedeInsertar = true;
        g.SePuedeActualizar = true;
        g.SePuedeEliminar = true;
        auto rs = ed->OpenRS(QStringLiteral("SELECT IdItem, IdDoc, Cantidad, Nota FROM items ORDER BY IdItem"));
        g.Cargar(rs, {}, {}, QVariant(QStringLiteral("D1")));
        g.ModoBt(true);
        g.Enlazo = false;
    }

    void TearDown() override { telvar::Sesion() = SesionPrg{}; }

    void Teclear(int r, int c, const QString& texto) {
        Rejilla* v = g.Grid();
        v->setRow(r);
        v->setCol(c);
        v->Modelo().setData(v->Modelo().index(r - 1, c - 1), texto, Qt::EditRole);
    }

    std::unique_ptr<dbaccess::TsrADO> ed;
    RejillaEsp g;
};

TEST_F(RejillaDbTest, RowsAreSavedWhenTheCursorLeavesThem) {
    auto& raw = db().raw();
    int cambios = 0;
    QObject::connect(&g, &RejillaEsp::CambioDatos, [&] { ++cambios; });
    Teclear(1, 4, QStringLiteral("O'Brien\\"));
    g.Grid()->setRow(2);
    EXPECT_EQ(raw.scalar("SELECT Nota FROM items WHERE IdItem = 'D1''3'"), "O'Brien\\");
    EXPECT_EQ(cambios, 1);
    EXPECT_FALSE(g.FilaModificada);

    // The entry row: a new row with the relation value, inserted when left.
    const int entrada = g.Grid()->Rows() - 1;
    Teclear(entrada, 1, QStringLiteral("D1-9"));
    Teclear(entrada, 3, QStringLiteral("7,5"));
    EXPECT_TRUE(g.FilaNueva);
    g.Grid()->setRow(1);
    EXPECT_EQ(raw.scalar("SELECT CONCAT(IdDoc, '/', Cantidad) FROM items WHERE IdItem = 'D1-9'"), "D1/7.5");
    EXPECT_EQ(g.Grid()->Rows(), 7);  // five rows and a new entry row
}

TEST_F(RejillaDbTest, AFailingStatementKeepsTheCursorAndShowsTheBox) {
    Teclear(2, 1, QStringLiteral("D1-2"));  // the key of another row
    test::answers().answerButton(0).title("Error guardando datos...");
    g.Grid()->setRow(3);
    EXPECT_EQ(g.Grid()->Row(), 2);
    EXPECT_TRUE(g.FilaModificada);
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM items WHERE IdItem IN ('D1-1', 'D1-2')"), "2");
}

TEST_F(RejillaDbTest, DeleteByTheKeyAndRefusals) {
    auto& raw = db().raw();
    // Row 1 (D1'3) was already sent elsewhere.
    g.Grid()->setRow(1);
    test::answers().answerMessage(vbOK).text("Este Registro Ya Fue Sincronizado con otra Base de Datos no se puede Eliminar");
    g.PulsarBtRej(4);
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM items"), "4");

    raw.exec("UPDATE items SET Sinc = 'N' WHERE IdItem = 'D1''3'");
    test::answers().answerMessage(vbYes).title("Advertencia...").textContains("IdItem = 'D1''3';");
    g.PulsarBtRej(4);
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM items"), "3");
    EXPECT_EQ(g.Grid()->Row(), 1);
    EXPECT_EQ(g.Grid()->TextMatrix(1, 1), "D1-1");

    // The last row deleted: the cursor goes to the new last row.
    g.Grid()->setRow(3);
    test::answers().answerMessage(vbYes).title("Advertencia...");
    g.PulsarBtRej(4);
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM items"), "2");
    EXPECT_EQ(g.Grid()->Row(), 2);

    // No: nothing.
    test::answers().answerMessage(vbNo).title("Advertencia...");
    g.PulsarBtRej(4);
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM items"), "2");
}

TEST_F(RejillaDbTest, ExportNeedsTheRightAndWritesEveryRowToTheSheetDatos) {
    QTemporaryDir tmp;
    QStringList mostrados;
    xl::Application::setOpener([&](const QString& ruta) {
        const QString copia = tmp.filePath(QStringLiteral("libro%1.xlsx").arg(mostrados.size()));
        QFile::copy(ruta, copia);
        mostrados << copia;
        return true;
    });
    g.RsRejilla()->setFilter(QStringLiteral("Cantidad > 3"));
    g.CargarRejilla(false);
    g.ExportarExcel();  // the right is refused until the users' check is installed
    EXPECT_TRUE(mostrados.isEmpty());

    QStringList pedidos;
    GeneralPRG::InstalarAutorizar([&](const QString& codigo, const QString& descripcion, int nivel, const QString&,
                                      QString&, QString&, const QString& origen, QString&, TsrParametros*,
                                      ado::RecordsetPtr*) {
        pedidos << codigo + u'|' + descripcion + u'|' + QString::number(nivel) + u'|' + origen;
        return true;
    });
    g.ExportarExcel();
    GeneralPRG::InstalarAutorizar({});
    xl::Application::setOpener({});
    EXPECT_EQ(pedidos, QStringList{"12_800|Exportando datos...|5|BD"});
    ASSERT_EQ(mostrados.size(), 1);
    EXPECT_EQ(g.RsRejilla()->RecordCount(), 2);  // the grid keeps its filter

    xl::Application app;
    auto libro = app.workbooks().open(mostrados[0]);
    auto hoja = libro.worksheets().item(1);
    EXPECT_EQ(hoja.name(), "Datos");
    EXPECT_EQ(hoja.cells(1, 1).value().toText(), "IDITEM");
    EXPECT_EQ(hoja.cells(2, 1).value().toText(), "D1'3");
    EXPECT_EQ(hoja.cells(5, 1).value().toText(), "D1-4");  // every row, not only the filtered ones
    EXPECT_DOUBLE_EQ(hoja.cells(5, 3).value().cDbl(), 5);
}

TEST_F(RejillaDbTest, NavigatorBarDeletesByItsKeyAndStaysInPlace) {
    auto& raw = db().raw();
    raw.exec("DELETE FROM items");
    raw.exec("INSERT INTO items (IdItem) VALUES ('1'), ('2''x'), ('3'), ('4'), ('5')");
    TsrData bar;
    bar.ED = ed.get();
    bar.NombreTabla = QStringLiteral("items");
    bar.CampoLlave = QStringLiteral("IdItem");
    bar.setPermitirEliminar(true);
    bar.setRecordSet(ed->OpenRS(QStringLiteral("SELECT IdItem FROM items ORDER BY IdItem")));
    int borrados = 0;
    QObject::connect(&bar, &TsrData::AfterDelete, [&](bool&) { ++borrados; });
    bar.RecordSet()->setAbsolutePosition(2);
    test::answers().answerMessage(vbYes).title("Advertencia");
    bar.Pulsar(4);
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM items"), "4");
    EXPECT_EQ(bar.RecordSet()->AbsolutePosition(), 2);
    EXPECT_EQ(bar.txtAP->text(), "2");
    EXPECT_EQ(bar.TextRC->text(), "4");
    EXPECT_EQ(borrados, 1);
    bar.Pulsar(3);
    test::answers().answerMessage(vbYes).title("Advertencia");
    bar.Pulsar(4);
    EXPECT_EQ(bar.RecordSet()->AbsolutePosition(), 3);
}

}  // namespace
