// The long-text editors offscreen on a starter company: rows of a definition table browsed,
// added, edited, saved and cancelled; the close question; the script file editor.
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "CompanyDbSuite.h"
#include "FrmRTF.h"
#include "OpenTsrADO.h"
#include "ScriptedAnswers.h"
#include "SesionPrg.h"
#include "TsrADO.h"

using namespace telvar;
using telvar::schema::FrmRTF;
using telvar::test::answers;

namespace {

class EditorTextos : public telvar::test::CompanyDbSuite<EditorTextos> {
protected:
    void SetUp() override {
        CompanyDbSuite::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ed = telvar::test::openTsrADO(db().name());
        ASSERT_TRUE(ed);
        db().raw().exec("DELETE FROM rpts350");
    }
    void TearDown() override { Sesion().dialogoParametros = nullptr; }
    // As the support menus open it: key, text column, then the rows.
    std::unique_ptr<FrmRTF> abrir(const QString& sql, const QString& llave, const QString& campo) {
        auto w = std::make_unique<FrmRTF>();
        w->setProperty("NombreCampoLlave", llave);
        w->setProperty("NombreCampoRtf", campo);
        w->setProperty("DataSet", QVariant::fromValue(ed->OpenRS(sql, ado::adLockOptimistic, ado::adOpenDynamic)));
        return w;
    }

    std::unique_ptr<dbaccess::TsrADO> ed;
};

TEST_F(EditorTextos, ANewRowTakesTheOtherColumnsAndSavesItsText) {
    QStringList preguntados;
    Sesion().dialogoParametros = [&](TsrParametros& p) {
        for (int i = 1; i <= p.Count(); ++i) preguntados << p.Item(i).Nombre();
        p.Item("ID").setValor(Variant(QStringLiteral("07Ventas")));
        p.Item("Titulo").setValor(Variant(QStringLiteral("Ventas del mes")));
        return true;
    };
    auto w = abrir("SELECT * FROM rpts350 ORDER BY ID", "ID", "rpt");
    w->cmdBD(FrmRTF::Nuevo);
    EXPECT_EQ(preguntados, QStringList({"ID", "NombreBase", "Titulo", "Fecha", "FechaMin", "Sinc"}));
    EXPECT_TRUE(w->Editando());
    EXPECT_FALSE(w->boton(FrmRTF::Nuevo)->isEnabled());
    w->doc()->setPlainText("[GENERAL]\nNombreBase = Ventas");
    w->cmdBD(FrmRTF::Guardar);
    EXPECT_FALSE(w->Editando());
    EXPECT_TRUE(w->doc()->isReadOnly());
    EXPECT_EQ(db().raw().rows("SELECT ID, Titulo, rpt FROM rpts350"),
              (QList<QStringList>{{"07Ventas", "Ventas del mes", "[GENERAL]\nNombreBase = Ventas"}}));

    // Browsing: the caption names the row after the window's own name, without a two-digit
    // module number; "00" and letters stay.
    db().raw().exec("INSERT INTO rpts350 (ID, rpt) VALUES ('00Base', 'cero'), ('Libre', 'libre')");
    auto v = abrir("SELECT * FROM rpts350 ORDER BY ID", "ID", "rpt");
    EXPECT_EQ(v->doc()->toPlainText(), "cero");
    v->cmdBD(FrmRTF::Siguiente);
    EXPECT_EQ(v->windowTitle(), "Variables del Sistema - Ventas");
    v->cmdBD(FrmRTF::Ultimo);
    EXPECT_EQ(v->windowTitle(), "Variables del Sistema - Libre");
    EXPECT_EQ(v->doc()->toPlainText(), "libre");
    v->cmdBD(FrmRTF::Primero);
    EXPECT_EQ(v->windowTitle(), "Variables del Sistema - 00Base");
}

TEST_F(EditorTextos, CancellingAndClosingAskBeforeLosingAnEdit) {
    db().raw().exec("INSERT INTO rpts350 (ID, rpt) VALUES ('01Uno', 'original')");
    auto w = abrir("SELECT * FROM rpts350 ORDER BY ID", "ID", "rpt");
    w->show();
    w->cmdBD(FrmRTF::Editar);
    w->doc()->setPlainText("cambiado");
    // "Volver" keeps the window and the text; "Descartar" puts the text back and closes.
    answers().answerButton(2).title("¿Que desea hacer").text("Hay cambios sin guardar");
    EXPECT_FALSE(w->close());
    EXPECT_EQ(w->doc()->toPlainText(), "cambiado");
    // The window's own "Cerrar" asks the same; "Descartar" puts the text back and closes.
    answers().answerButton(1).text("Hay cambios sin guardar");
    w->findChild<QPushButton*>("cmdCerrar")->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->doc()->toPlainText(), "original");
    EXPECT_EQ(db().raw().scalar("SELECT rpt FROM rpts350"), "original");

    // A new row cancelled goes away; the key column a table lacks is told.
    Sesion().dialogoParametros = [](TsrParametros& p) {
        p.Item(1).setValor(Variant(QStringLiteral("99Nuevo")));
        return true;
    };
    auto n = abrir("SELECT * FROM rpts350 ORDER BY ID", "ID", "rpt");
    n->cmdBD(FrmRTF::Nuevo);
    n->cmdBD(FrmRTF::Cancelar);
    EXPECT_EQ(n->doc()->toPlainText(), "");
    EXPECT_EQ(n->DataSet()->RecordCount(), 1);
    auto f = abrir("SELECT * FROM forms350", "ID", "form");
    answers().answerMessage(vbOK).text("Ocurrió un error inesperado. El nombre del campo llave no concuerda");
    f->cmdBD(FrmRTF::Nuevo);
}

TEST_F(EditorTextos, TheFontAndTheScriptFileEditor) {
    auto w = abrir("SELECT * FROM rpts350", "ID", "rpt");
    answers().answerInput("Courier").title("Fuente");
    w->Fuente();
    EXPECT_EQ(w->doc()->font().family(), "Courier");

    QTemporaryDir carpeta;
    const QString archivo = carpeta.filePath("guion.sql");
    {
        QFile f(archivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("SELECT * FROM Clientes;");
    }
    schema::frmRTF_Old o;
    answers().answerOpenFile(archivo);
    o.Abrir();
    EXPECT_EQ(o.rtf()->toPlainText(), "SELECT * FROM Clientes;");
    o.rtf()->setPlainText("UPDATE x;");
    answers().answerSaveFile(archivo);
    o.GuardarArchivo();
    QFile f(archivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "UPDATE x;");
}

}  // namespace
