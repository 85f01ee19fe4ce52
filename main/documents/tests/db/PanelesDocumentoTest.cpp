// The panel tools on the starter document forms: each button sits enabled on the panel its form
// shows, and a click reaches its tool through the window's handlers.
#include <QAbstractButton>
#include <gtest/gtest.h>

#include "DialogoItemsSuite.h"
#include "ManejadoresVentana.h"
#include "RawOdbc.h"
#include "ScriptedAnswers.h"
#include "imports/ManejadoresImportacion.h"

using namespace telvar;
using namespace telvar::documents;
using telvar::test::answers;

class PanelesDocumentoTest : public DialogoItemsSuite<PanelesDocumentoTest> {
protected:
    void SetUp() override {
        DialogoItemsSuite::SetUp();
        if (IsSkipped() || HasFailure()) return;
        forms::ManejadoresVentana::Limpiar();
        imports::RegistrarManejadoresImportacion();
    }
    void TearDown() override {
        forms::ManejadoresVentana::Limpiar();
        DialogoItemsSuite::TearDown();
    }
};

TEST_F(PanelesDocumentoTest, EachToolIsOnItsStarterFormsPanel) {
    struct Caso {
        const char* form;
        const char* item;
        const char* boton;
        const char* texto;
    } casos[] = {
        {"C0202", "02.1.02", "Bt5_1", "Exportar"},
        {"C0309", "03.1.21", "CmdActualizarExist", "Actualizar existencias..."},
        {"C0115", "02.1.04", "CmdGenerarEntrada", "Generar Entrada..."},
        {"C0114", "02.1.03", "GenerarEM", "Generar Entrada..."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.form);
        frmDocumentosES* w = Documento(c.form, c.item);
        QAbstractButton* b = w->BotonOpcion(QString::fromLatin1(c.boton));
        ASSERT_TRUE(b);
        EXPECT_TRUE(b->isEnabled());
        EXPECT_TRUE(b->isVisibleTo(w));
        EXPECT_EQ(b->text(), QString::fromUtf8(c.texto));
    }
}

TEST_F(PanelesDocumentoTest, TheOrdersStockButtonRefreshesTheProducts) {
    frmDocumentosES* w = Documento("C0309", "03.1.21");
    answers().answerMessage(vbOK).text(QStringLiteral("Se han actualizado Existencias correctamente"));
    w->BotonOpcion(QStringLiteral("CmdActualizarExist"))->click();
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND "
                                "TABLE_NAME = 'productos' AND COLUMN_NAME = 'ExistTmp'"),
              "1");
}
