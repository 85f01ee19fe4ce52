// The lookup grid's openers on a company database, with the program's hook installed: a
// field's search button and F11, and the salesperson picker with its key.
#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include <QtTest/QTest>
#include <functional>
#include <gtest/gtest.h>

#include "QuestionSeam.h"
#include "SeamWindows.h"

#include "Campo.h"
#include "CompanyDbSuite.h"
#include "GeneralBDDatos.h"
#include "GeneralPRGDatos.h"
#include "InstalarDialogos.h"
#include "OpenTsrADO.h"
#include "OrigenFilas.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrParametros.h"

using namespace telvar;
using namespace telvar::dataforms;

namespace {

// Drives the real lookup window with key presses, opened by a field's button, by F11 and by the
// salesperson picker, and checks what comes back to the caller. An opener does not return while
// the window is up, so a test first queues its keys with EnLaVentana and then calls the opener;
// the queued step runs inside the window's event loop. SetUp lends the session this fixture's
// connection and installs the grid as the list window, and TearDown takes both out again.
class AbridoresOrigen : public test::CompanyDbSuite<AbridoresOrigen> {
protected:
    void SetUp() override {
        CompanyDbSuite::SetUp();
        // A skip or a fatal failure in the base only leaves the base's own SetUp, so this one has
        // to stop by itself.
        if (IsSkipped() || HasFatalFailure()) return;
        ed = test::openTsrADO(db().name());
        ASSERT_TRUE(ed);
        Sesion().fmED = ed.get();
        Sesion().modoDepuracion = false;
        Sesion().puesto = 2;
        GeneralBD::InstalarVentanaLista(&MostrarOrigenFilas);
        markSeamShowsWindows(QuestionSeam::current().get());  // the lookup window shows, as for a user
    }
    void TearDown() override {
        markSeamShowsWindows(nullptr);
        GeneralBD::InstalarVentanaLista(nullptr);
        // The picker test's hook captures locals of the test by reference, so it must not stay in
        // the session after the test body.
        Sesion().dialogoParametros = nullptr;
        Sesion().fmED = nullptr;
    }
    // Runs `paso` on the lookup window once it is shown; the window's title and tag are kept.
    void EnLaVentana(std::function<void(OrigenFilas&)> paso) {
        // A zero timer waits for the next turn of an event loop, here the one the opener starts.
        // The step is captured by copy because it runs after this call has returned.
        QTimer::singleShot(0, [this, paso] {
            auto* w = qobject_cast<OrigenFilas*>(QApplication::activeModalWidget());
            ASSERT_NE(w, nullptr) << "the lookup grid was not shown";
            // Kept before the step presses a key, so the tests can compare the opening title once
            // the window has closed.
            titulo = w->windowTitle();
            tag = w->Tag;
            paso(*w);
        });
    }
    static void Teclas(OrigenFilas& w, const QString& texto) {
        for (QChar c : texto) QTest::keyClick(w.grdOrigen(), c.toLatin1());
    }
    std::unique_ptr<dbaccess::TsrADO> ed;
    QString titulo, tag;
};

TEST_F(AbridoresOrigen, AFieldsSearchButtonAndF11OpenTheLookupGrid) {
    Campo c;
    c.FormaGenerar = QStringLiteral("ESCOGER");
    c.CargarBus(0, QStringLiteral("SQL"), QStringLiteral("SELECT IdPuesto, Nombre FROM puestos ORDER BY IdPuesto"), 0,
                QStringLiteral("800;4000"), 2, 1, true, true);
    // A pick is written to the box only while the field is being edited.
    c.NuevoEditado = true;
    db().raw().exec("DELETE FROM puestos WHERE IdPuesto > 1");
    db().raw().exec("INSERT INTO puestos (IdPuesto, Nombre, Sucursal) VALUES (2, 'Bodega Norte', 1), (3, 'Bodega Sur', 1)");

    EnLaVentana([](OrigenFilas& w) {
        w.ColBus = 1;   // search by name
        QTest::keyClick(w.grdOrigen(), Qt::Key_Right);
        // The match ignores case and need not be at the start: "sur" finds "Bodega Sur", row 3.
        Teclas(w, QStringLiteral("sur"));
        QTest::keyClick(w.grdOrigen(), Qt::Key_Return);
    });
    c.cmdBuscar_Click();
    EXPECT_EQ(c.txtCampoW()->text(), QStringLiteral("3"));
    EXPECT_EQ(c.Descripcion(), QStringLiteral("Bodega Sur"));
    EXPECT_EQ(titulo, QStringLiteral("Buscando: <<   >>- Buscando por: IdPuesto"));   // as loaded, nothing typed yet

    // F11 with "3" in the box: the window opens on that row.
    QString actual;
    EnLaVentana([&actual](OrigenFilas& w) {
        // Fields count from 0, so Item(1) is Nombre of the row the window opened on.
        actual = w.datOrigen->Fields().Item(1).Value().toText();
        QTest::keyClick(w.grdOrigen(), Qt::Key_Escape);
    });
    QTest::keyClick(c.txtCampoW(), Qt::Key_F11);
    EXPECT_EQ(titulo, QStringLiteral("Buscando: <<  3 >>- Buscando por: IdPuesto"));
    EXPECT_EQ(actual, QStringLiteral("Bodega Sur"));
    EXPECT_EQ(c.txtCampoW()->text(), QStringLiteral("3"));   // Esc leaves the value
}

TEST_F(AbridoresOrigen, TheSalespersonPickerAsksTheKeyInTheWindow) {
    db().raw().exec("DELETE FROM vendedores");
    db().raw().exec("INSERT INTO vendedores (IdVendedor, Nombre, Puesto, Multipuesto, Activo, Clave) VALUES "
                    "('V1', 'Ana', 2, 0, -1, ''), ('V2', 'Beto', 1, -1, -1, 'k9'), ('V3', 'Ciro', 1, 0, -1, '')");
    QStringList claves = {QStringLiteral("mala"), QStringLiteral("k9")};
    QStringList pedidos;
    Sesion().dialogoParametros = [&](TsrParametros& p) {
        pedidos << p.Item(QStringLiteral("Vendedor")).ValorPred().toText();
        // Each request uses up one key, first the wrong one and then "k9"; a third request would
        // find the list empty.
        p.Item(QStringLiteral("Clave")).setValor(Variant(claves.takeFirst()));
        return true;
    };
    EnLaVentana([](OrigenFilas& w) {
        QTest::keyClick(w.grdOrigen(), Qt::Key_Down);   // V2, with a key
        QTest::keyClick(w.grdOrigen(), Qt::Key_Return);  // wrong key: the window stays
        EXPECT_FALSE(w.DevolvioDato);
        QTest::keyClick(w.grdOrigen(), Qt::Key_Return);
    });
    QString codigo = QStringLiteral("previo");
    EXPECT_TRUE(GeneralPRG::SeleccionarVendedor(codigo));
    EXPECT_EQ(codigo, QStringLiteral("V2"));
    EXPECT_EQ(tag, QStringLiteral("Vendedores"));
    EXPECT_EQ(pedidos, QStringList({"Beto", "Beto"}));

    // No key is left in the list, so Esc has to close the window without asking for one, and the
    // code picked before stays.
    EnLaVentana([](OrigenFilas& w) { QTest::keyClick(w.grdOrigen(), Qt::Key_Escape); });
    EXPECT_FALSE(GeneralPRG::SeleccionarVendedor(codigo));
    EXPECT_EQ(codigo, QStringLiteral("V2"));
}

}  // namespace
