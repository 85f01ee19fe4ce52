// Enter on a field and the values of SQL variables, decided without a window.
#include <gtest/gtest.h>

#include <QStringList>

#include "EventosCampos.h"
#include "ScriptedAnswers.h"

using namespace telvar;
using namespace telvar::forms;

// Checks two decisions of the field windows on plain values. The first test runs a table of window
// kinds, field actions and positions through DecidirEnter and compares whether the key is consumed
// and which action follows. The second offers fields to ValorVariable through callbacks and checks
// the text, the missing value or the message it ends in.
TEST(EventosCamposTest, EnterOnAFieldDependsOnItsActionLookupAndPlace) {
    using A = AccionTecla;
    const auto M = TipoVentana::Maestro, N = TipoVentana::NuevoRegistro, D = TipoVentana::MaestroDetalles;
    struct Caso {
        TipoVentana v;
        QString accion;
        bool busqueda;
        int indice;
        bool editando;
        bool sub;
        bool consumir;
        A resultado;
    };
    // Last visible field: 5.
    const QList<Caso> casos = {
        {M, "guardar", false, 0, false, false, true, A::Guardar},     // saves even while browsing
        {M, "OTRA", false, 2, true, false, false, A::Ninguna},        // before the last: left to the field
        {M, "OTRA", false, 5, true, false, true, A::Guardar},
        {M, "OTRA", false, 5, false, false, true, A::Ninguna},
        {M, "", true, 5, true, false, true, A::Describir},
        {N, "TABSIG", false, 3, true, false, false, A::Tabular},
        {N, "", false, 5, false, false, true, A::Ninguna},            // browsing: swallowed
        {N, "", false, 5, true, false, true, A::Guardar},
        {D, "", false, 5, true, true, false, A::EntrarRejilla},       // header saved on entering the grid
        {D, "", false, 5, true, false, true, A::Guardar},             // no detail section
        {M, "", false, 5, true, true, true, A::Guardar},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE((c.accion + "/" + QString::number(c.indice)).toStdString());
        // The sub flag alters the result for D but not for M: on the last field, editing and with
        // no action, D enters the grid and leaves the key unconsumed, while M saves and consumes
        // it.
        const auto t = DecidirEnter(c.v, c.accion, c.busqueda, c.indice, 5, c.editando, c.sub);
        EXPECT_EQ(t.consumir, c.consumir);
        EXPECT_EQ(t.accion, c.resultado);
    }
}

TEST(EventosCamposTest, SqlVariablesTakeTheTextOfTheFieldOfThatName) {
    QStringList nombres = {"CodTercero", "TipoComprobante", "Fecha"};
    QStringList textos = {"900", "", "2026/03/01"};
    CamposVentana c;
    c.cuenta = [&] { return int(nombres.size()); };
    c.texto = [&](int i) { return textos[i]; };
    c.nombreCampo = [&](int i) { return nombres[i]; };

    // Names match whatever their case: CODTERCERO finds CodTercero at index 0.
    EXPECT_EQ(ValorVariable(TipoVentana::Maestro, c, "CODTERCERO"), QString("900"));
    // A field that exists but is blank gives an empty string; nullopt is kept for a variable
    // without a value.
    EXPECT_EQ(ValorVariable(TipoVentana::Maestro, c, "TIPOCOMPROBANTE"), QString(""));
    EXPECT_EQ(ValorVariable(TipoVentana::MaestroDetalles, c, "TipoComprobante"), std::nullopt);  // silent
    // CLIENTE gets a value although none of the fields bears that name.
    EXPECT_EQ(ValorVariable(TipoVentana::Maestro, c, "CLIENTE"), QString("CV"));
    test::answers().answerMessage(vbOK).text("No se ha definido la variable: BODEGA");
    EXPECT_EQ(ValorVariable(TipoVentana::Maestro, c, "BODEGA"), std::nullopt);
}
