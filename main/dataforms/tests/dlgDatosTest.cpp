// The field dialog: one field control per field of the main section, stacked 120 twips apart,
// each bound to its field definition; created by name like every window.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "ClassFactory.h"
#include "GeneralPRG.h"
#include "ScriptedAnswers.h"
#include "SesionApp.h"
#include "SesionPrg.h"
#include "TsrTwips.h"
#include "VbError.h"
#include "cAplicacion.h"
#include "dlgDatos.h"

using namespace telvar;
using namespace telvar::dataforms;

namespace {

// The dialog takes its definition from the session's application object, so the fixture gives each
// test a blank session with a `cAplicacion` of its own; a test then loads `FormLoad` before
// building the dialog.
class DlgDatosTest : public ::testing::Test {
protected:
    void SetUp() override {
        appdef::Sesion() = appdef::SesionApp();
        app_ = std::make_unique<appdef::cAplicacion>();
        Sesion().objAplicacion = app_.get();
    }
    // The session holds a bare pointer to the object `app_` owns; it is cleared before the fixture
    // frees that object, so the global session is not left pointing at it.
    void TearDown() override { Sesion().objAplicacion = nullptr; }

    // A definition whose main section holds fields with these indexes, in this order.
    appdef::cFormularioPtr Definicion(const QList<int>& indices) {
        auto frm = std::make_shared<appdef::cFormulario>();
        for (int i : indices) {
            auto c = std::make_shared<appdef::cCampo>();
            // `Index` numbers the control in the dialog and need not follow the order in which the
            // fields are added; the skipped-index test relies on the two differing.
            c->Index = std::int16_t(i);
            c->Nombre = QStringLiteral("Campo%1").arg(i);
            frm->SeccionM().Campos().Add(c, c->Nombre);
        }
        app_->FormLoad = frm;
        return frm;
    }
    std::unique_ptr<appdef::cAplicacion> app_;
};

// The tops follow from height and gap: 120 + 495 + 120 = 735, then 735 + 495 + 120 = 1350.
// Controls count from 0 and definition items from 1, hence `Item(i + 1)`.
TEST_F(DlgDatosTest, TresCamposSeApilan) {
    const auto frm = Definicion({0, 1, 2});
    dlgDatos dlg;
    EXPECT_EQ(dlg.windowTitle(), "Dialog Caption");
    EXPECT_EQ(dlg.size(), QSize(TsrTwips::toPixels(5955), TsrTwips::toPixels(3195)));
    EXPECT_EQ(dlg.OKButton()->text(), "Aceptar");
    EXPECT_EQ(dlg.CancelButton()->text(), "Cancelar");
    EXPECT_EQ(dlg.IndicesCampos(), (QList<int>{0, 1, 2}));
    const int tops[] = {120, 735, 1350};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(dlg.CampoTw(i), QRect(120, tops[i], 4815, 495));
        EXPECT_EQ(dlg.Campos(i)->geometry(), TsrTwips::toPixels(120, tops[i], 4815, 495));
        // The dialog is not shown here, so `isVisible` would be false; `isVisibleTo` tells whether
        // the control would appear along with it.
        EXPECT_TRUE(dlg.Campos(i)->isVisibleTo(&dlg));
        EXPECT_EQ(dlg.Campos(i)->cmp, frm->SeccionM().Campos().Item(i + 1));
    }
    // What the user types goes into the bound definition.
    dlg.Campos(2)->txtCampoW()->setText(QStringLiteral("valor"));
    EXPECT_EQ(frm->SeccionM().Campos().Item(3)->ValorActual(), Variant(QStringLiteral("valor")));
    EXPECT_EQ(dlg.Formulario(), frm);
}

TEST_F(DlgDatosTest, UnSoloCampoNoCargaMiembros) {
    const auto frm = Definicion({0});
    dlgDatos dlg;
    EXPECT_EQ(dlg.IndicesCampos(), (QList<int>{0}));
    EXPECT_EQ(dlg.CampoTw(0), QRect(120, 120, 4815, 495));
    EXPECT_EQ(dlg.Campos(0)->cmp, frm->SeccionM().Campos().Item(1));
    EXPECT_EQ(dlg.Campos(1), nullptr);
}

TEST_F(DlgDatosTest, IndiceSaltadoSeApilaDebajoDelUltimo) {
    Definicion({0, 3, 1});
    dlgDatos dlg;
    // The list comes out ascending, although the members were created in the order 0, 3, 1.
    EXPECT_EQ(dlg.IndicesCampos(), (QList<int>{0, 1, 3}));
    EXPECT_EQ(dlg.Campos(2), nullptr);
    EXPECT_EQ(dlg.CampoTw(3).top(), 735);
    // Member 1 would follow member 0 and overlap member 3: it goes below the lowest one.
    EXPECT_EQ(dlg.CampoTw(1).top(), 1350);
    EXPECT_EQ(dlg.Campos(3)->cmp->Index, 3);
    EXPECT_EQ(dlg.Campos(1)->cmp->Index, 1);
}

TEST_F(DlgDatosTest, SinDefinicionEsUnError) {
    app_->FormLoad = nullptr;
    EXPECT_THROW(dlgDatos dlg, VbError);
    // The constructor must fail on a missing application object just as on a missing definition.
    Sesion().objAplicacion = nullptr;
    EXPECT_THROW(dlgDatos dlg, VbError);
}

TEST_F(DlgDatosTest, SeCreaPorSuNombre) {
    Definicion({0, 1});
    RegistrarDlgDatos();
    // The lookup ignores case: the class is asked for in capitals and unregistered below under its
    // mixed-case name.
    std::unique_ptr<QWidget> w = ClassFactory::create<QWidget>(QStringLiteral("DLGDATOS"));
    auto* dlg = dynamic_cast<dlgDatos*>(w.get());
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->IndicesCampos().size(), 2);
    ClassFactory::unregisterClass(QStringLiteral("dlgDatos"));
}

}  // namespace
