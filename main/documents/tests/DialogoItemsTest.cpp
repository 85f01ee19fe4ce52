// The common part of the item dialogs, offscreen: the position panel, the question before a
// pending line is dropped, and Ctrl+P (a refused save stops it; a finished document hides the
// dialog with Imprimir set).
#include <gtest/gtest.h>

#include "BarraEstado.h"
#include "Recordset.h"
#include "ScriptedAnswers.h"
#include "items/DialogoItems.h"

using namespace telvar;
using namespace telvar::documents::items;

namespace {

// A dialog with the document-specific parts replaced by counters, so the tests can see which path
// the base class took. Setting guardar to false imitates a refused save: the attempt is counted,
// but the pending flags stay up.
class Prueba : public DialogoItems {
public:
    void Mostrar(bool) override {}
    bool EstaEnLista(QString&, const QString&) override { return false; }
    int cancelados = 0;
    int guardados = 0;
    bool guardar = true;

protected:
    void CancelarItem() override {
        ++cancelados;
        Agregando = Editando = false;
    }
    bool GuardarItem() override {
        ++guardados;
        if (guardar) Agregando = Editando = false;
        return guardar;
    }
    Currency TotalDocumento() override { return Currency::fromInt(1000); }
    bool EliminarItem() override { return false; }
};

// The scripted answers are matched against this text, so it has to agree with the dialog's
// question character for character.
const QString kPregunta = QStringLiteral("Este documento esta en modo Edicion, si lo cierra perdera los cambios no guardados");

}  // namespace

// The panel shows the position and the count. No recordset gives 0 / 0, the second of three rows
// gives 2 / 3, and moving past the last row gives 0 / 3, because there is no current row although
// the count remains.
TEST(DialogoItems, PositionPanelCountsTheLines) {
    Prueba d;
    d.PosRS();
    EXPECT_EQ(d.BarraEstadoItems()->TextoPanel(1), "0 / 0");
    auto rs = ado::Recordset::create();
    // The recordset exists only in memory, so its column is defined before it is opened.
    rs->Fields().Append(QStringLiteral("codproducto"), ado::adVarChar, 20);
    rs->setLockType(ado::adLockOptimistic);
    rs->Open();
    for (const char* c : {"A", "B", "C"}) rs->AddNew({QStringLiteral("codproducto")}, {Variant(QString::fromLatin1(c))});
    rs->MoveFirst();
    rs->MoveNext();
    d.RsPrimary = rs;
    d.PosRS();
    EXPECT_EQ(d.BarraEstadoItems()->TextoPanel(1), "2 / 3");
    rs->MoveLast();
    rs->MoveNext();
    d.PosRS();
    EXPECT_EQ(d.BarraEstadoItems()->TextoPanel(1), "0 / 3");
}

TEST(DialogoItems, APendingLineAsksBeforeTheDialogGoes) {
    Prueba d;
    EXPECT_TRUE(d.PuedeDescargar());  // nothing pending: no question
    d.Editando = true;
    // Button 1 keeps the dialog: the edit stays pending and nothing is cancelled. Button 0 further
    // down gives the edit up, which calls CancelarItem once.
    test::answers().answerButton(1).title("Advertencia...").text(kPregunta);
    EXPECT_FALSE(d.PuedeDescargar());
    EXPECT_TRUE(d.Editando);
    EXPECT_EQ(d.cancelados, 0);
    test::answers().answerButton(0).text(kPregunta);
    EXPECT_TRUE(d.PuedeDescargar());
    EXPECT_EQ(d.cancelados, 1);
    EXPECT_ALL_ANSWERED();
}

TEST(DialogoItems, CtrlPFinishesOnlyWhenThePendingLineIsSaved) {
    Prueba d;
    d.VariableFP = QStringLiteral("CONTADO");
    d.show();
    d.Agregando = true;
    d.guardar = false;
    // The new line goes straight to a save, with no question scripted. The refusal leaves the
    // dialog visible and Imprimir false.
    d.Terminar(QStringLiteral("P1"));
    EXPECT_EQ(d.guardados, 1);
    EXPECT_FALSE(d.Imprimir);
    EXPECT_TRUE(d.isVisible());

    d.Terminar(QString());  // an empty code cancels the pending line and finishes
    EXPECT_EQ(d.cancelados, 1);
    EXPECT_TRUE(d.Imprimir);
    EXPECT_FALSE(d.isVisible());
}

// A pending edit is asked about, where the new line of the test above was saved without a
// question. Keeping the edit stops the finish.
TEST(DialogoItems, CtrlPWithAPendingEditAsksAndStaysShownWhenKept) {
    Prueba d;
    d.VariableFP = QStringLiteral("contado");
    d.show();
    d.Editando = true;
    test::answers().answerButton(1).text(kPregunta);
    d.Terminar(QStringLiteral("P1"));
    EXPECT_FALSE(d.Imprimir);
    EXPECT_TRUE(d.isVisible());
    EXPECT_ALL_ANSWERED();
}
