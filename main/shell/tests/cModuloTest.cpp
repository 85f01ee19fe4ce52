// Module bar and module panel: options in the order added, the click with its option, removal
// by id with the rest renumbered, and the panel's title.
#include <QLabel>
#include <QSignalSpy>
#include <QToolButton>
#include <gtest/gtest.h>

#include "cModulo.h"

using namespace telvar::shell;

namespace {

// Keeps its own copy of the option, so what was received can be checked whatever the bar does
// afterwards.
struct Clic {
    int indice = 0;
    cOpcion opcion;
};

} // namespace

TEST(cModulo, ElClicLlevaLaOpcionYSuPosicionDesdeUno) {
    cModulo barra;
    barra.setTipo(QStringLiteral("BARRAH"));
    barra.Add(QStringLiteral("Ventas"), QStringLiteral("Modulo de ventas"), QStringLiteral("03"));
    barra.Add(QStringLiteral("Compras"), {}, QStringLiteral("02"), QStringLiteral("DEFAULT"), {}, 2, TsrReporte,
              QStringLiteral("RptCompras"));
    barra.Add(QStringLiteral("Contabilidad"), {}, QStringLiteral("06"));
    barra.Mostrar();

    QList<Clic> clics;
    QObject::connect(&barra, &cModulo::Click, [&](int i, const cOpcion& o) { clics.append({i, o}); });
    // Positions count from one, and a position without a button gives null, so this is asserted
    // before the pointer is used.
    ASSERT_NE(barra.Boton(2), nullptr);
    EXPECT_EQ(barra.Boton(2)->text(), QStringLiteral("Compras"));
    // A press on the real button and the direct EnviarClick call below must both end in the same
    // signal.
    barra.Boton(2)->click();
    ASSERT_EQ(clics.size(), 1);
    EXPECT_EQ(clics[0].indice, 2);
    EXPECT_EQ(clics[0].opcion.ID, QStringLiteral("02"));
    EXPECT_EQ(clics[0].opcion.Tipo, TsrReporte);
    EXPECT_EQ(clics[0].opcion.NombreRpt, QStringLiteral("RptCompras"));
    EXPECT_EQ(clics[0].opcion.IdxTab, 2);
    ASSERT_NE(barra.OpcionActiva(), nullptr);
    // Index counts from zero while the signal and Boton count from one: Compras is position 2 with
    // Index 1.
    EXPECT_EQ(barra.OpcionActiva()->Index + 1, 2);

    barra.EnviarClick(3, 0);
    EXPECT_EQ(clics.size(), 2);
    EXPECT_EQ(clics[1].opcion.Caption, QStringLiteral("Contabilidad"));
    barra.EnviarClick(9, 0);  // no such option
    EXPECT_EQ(clics.size(), 2);
}

TEST(cModulo, BorrarPorIdRenumeraYOlvidaLaActiva) {
    cModulo barra;
    barra.Add(QStringLiteral("A"), {}, QStringLiteral("1"));
    barra.Add(QStringLiteral("B"), {}, QStringLiteral("2"));
    barra.Add(QStringLiteral("C"), {}, QStringLiteral("3"));
    barra.Mostrar();
    // Makes B the active option, so that deleting it has something to forget.
    barra.EnviarClick(2);
    barra.Delete(QStringLiteral("2"));
    ASSERT_EQ(barra.Count(), 2);
    // C was position 3 with Index 2; once B is gone it moves to position 2 with Index 1. Its
    // button follows without another call to Mostrar.
    EXPECT_EQ(barra.Opcion(2).Caption, QStringLiteral("C"));
    EXPECT_EQ(barra.Opcion(2).Index, 1);
    EXPECT_EQ(barra.OpcionActiva(), nullptr);
    EXPECT_EQ(barra.Boton(2)->text(), QStringLiteral("C"));
    EXPECT_EQ(barra.Boton(3), nullptr);
    barra.Delete(QStringLiteral("no existe"));
    EXPECT_EQ(barra.Count(), 2);
    barra.Descargar();
    EXPECT_EQ(barra.Count(), 0);
    EXPECT_EQ(barra.Boton(1), nullptr);
}

TEST(cModulo, ElPanelMuestraSuTituloYLaBarraNo) {
    cModulo panel;
    panel.setTipo(QStringLiteral("modulo"));
    panel.setTitulo(QStringLiteral("Inventarios"));
    panel.Add(QStringLiteral("Productos"), {}, QStringLiteral("P0101"));
    panel.Mostrar();
    auto* titulo = panel.findChild<QLabel*>(QStringLiteral("Titulo"));
    ASSERT_NE(titulo, nullptr);
    // The panel itself is not shown here, so isVisible would be false in both halves of the test;
    // isHidden tells whether the label was hidden explicitly.
    EXPECT_FALSE(titulo->isHidden());
    EXPECT_EQ(panel.Boton(1)->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);

    // No type is set, so this also checks that the default look is the bar: the title is stored
    // but its label stays hidden.
    cModulo barra;
    barra.setTitulo(QStringLiteral("Ventanas"));
    barra.Add(QStringLiteral("Productos"), {}, QStringLiteral("P0101"));
    barra.Mostrar();
    EXPECT_TRUE(barra.findChild<QLabel*>(QStringLiteral("Titulo"))->isHidden());
    EXPECT_EQ(barra.Boton(1)->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
}
