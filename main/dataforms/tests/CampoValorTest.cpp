// The field control's value: conversion by data type and format, reading it back, the per-cent
// round trip, the check box, and what reaches the bound field definition.
#include <QCheckBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "Campo.h"
#include "ScriptedAnswers.h"
#include "SesionPrg.h"

using namespace telvar;
using namespace telvar::dataforms;

namespace {

// The conversion table of both controls is the model's (CampoModeloTest).

TEST(Campo, LogicoMarcaLaCasilla) {
    Campo campo;
    campo.setTipoDatos(Variant(QStringLiteral("logico")));
    // The type name is stored in upper case, so "logico" and "LOGICO" select the same conversion.
    EXPECT_EQ(campo.TipoDatos().toText(), "LOGICO");
    // A logical field takes words as well as numbers: "SÍ" checks the box and reads back as true,
    // while 0 unchecks it.
    campo.setTexto(Variant(QStringLiteral("SÍ")));
    EXPECT_TRUE(campo.CasillaW()->isChecked());
    EXPECT_EQ(campo.Valor(), Variant(true));
    campo.setTexto(Variant(0));
    EXPECT_FALSE(campo.CasillaW()->isChecked());
}

// A rejected date leaves the box and the value apart: the box goes on showing the last good date,
// while Texto returns the rejected text.
TEST(Campo, FechaQueNoEsFechaAvisaYConservaLaCaja) {
    Campo campo;
    campo.setTipoDatos(Variant(QStringLiteral("FECHA")));
    campo.setTexto(Variant(QStringLiteral("1/2/2024")));
    // The reply has to be queued before the call, because the message comes up inside setTexto.
    // The text check also pins the wording, with the rejected input quoted in it.
    test::answers().answerMessage(vbOK).text(QStringLiteral("El valor introducido << 31/02/zz >> no es una Fecha"));
    campo.setTexto(Variant(QStringLiteral("31/02/zz")));
    EXPECT_EQ(campo.txtCampoW()->text(), "01/02/2024");
    EXPECT_EQ(campo.Texto().toText(), "31/02/zz");
}

TEST(Campo, ValorYAnteriorLleganALaDefinicion) {
    Campo campo;
    // Other tests here leave cmp unset, so the control has to work with and without a definition.
    // Once it is set, setTexto, setValorAnterior and edits of the box write through to it.
    campo.cmp = std::make_shared<appdef::cCampo>();
    campo.setTexto(Variant(QStringLiteral("uno")));
    EXPECT_EQ(campo.cmp->ValorActual(), Variant(QStringLiteral("uno")));
    EXPECT_TRUE(campo.cmp->FueModificado());
    campo.setValorAnterior(QStringLiteral("cero"));
    EXPECT_EQ(campo.ValorAnterior(), "cero");
    EXPECT_EQ(campo.cmp->ValorAnterior(), Variant(QStringLiteral("cero")));

    // What the user types goes there too, whether or not the record is being edited.
    campo.txtCampoW()->setText(QStringLiteral("  dos  tres "));
    // With no type set, the outer spaces go and the inner pair becomes one. The TEXTOSL row "a  b"
    // in SalirReescribeSegunFormato keeps its two spaces, so this is not a rule for all text.
    EXPECT_EQ(campo.cmp->ValorActual(), Variant(QStringLiteral("dos tres")));
    // NuevoEditado was not set, so the edit reaches the definition but does not count as a change
    // of the record.
    EXPECT_FALSE(campo.HuboCambios);
}

TEST(Campo, MultilineaRecortaAlLeer) {
    Campo campo;
    // Switching to the multi-line box also changes the data type to TEXTOML, with no call to
    // setTipoDatos.
    campo.Multilinea(1200);
    EXPECT_TRUE(campo.EsMultilinea);
    EXPECT_EQ(campo.TipoDatos().toText(), "TEXTOML");
    campo.setTexto(Variant(QStringLiteral("  nota\nlarga  ")));
    EXPECT_TRUE(campo.HuboCambios);  // a change of the box counts, also one written by Texto
    // Trimming takes the outer blanks and keeps the line break inside the text. The box is
    // compared after Texto() has run, so the test says nothing about what it holds before that
    // read.
    EXPECT_EQ(campo.Texto().toText(), "nota\nlarga");
    EXPECT_EQ(campo.txtCampoMLW()->toPlainText(), "nota\nlarga");
}

// Delivers the focus event straight to the widget. sendEvent returns after the handlers have run,
// so no window has to be shown or active, but QApplication::focusWidget() does not change either.
void Enfocar(QWidget* w) {
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(w, &in);
}
// Counterpart of Enfocar: the rewriting of the box on leaving has happened by the time this
// returns, so the caller can check the text at once.
void Salir(QWidget* w) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(w, &out);
}

TEST(Campo, PorcentajeSeConvierteUnaSolaVezEntrarYSalir) {
    Campo campo;
    campo.setFormatoCampo(QStringLiteral("PERCENT"));
    campo.setTipoDatos(Variant(QStringLiteral("NUMERO")));
    campo.NuevoEditado = true;
    // 0.005 is the delicate value. It is half a per cent, yet a typed "0,5" would mean 50 % under
    // the rule below, so a visit without typing has to leave the value alone.
    for (const double fraccion : {0.16, 0.005, 0.0, 0.999}) {
        SCOPED_TRACE(fraccion);
        campo.setTexto(Variant(fraccion));
        const QString antes = campo.Valor().toText();
        // Two visits in a row show a conversion that is applied once too often: 0.16 would drift
        // to 16 or to 0.0016.
        Enfocar(campo.txtCampoW());
        Salir(campo.txtCampoW());
        Enfocar(campo.txtCampoW());
        Salir(campo.txtCampoW());
        EXPECT_EQ(campo.Valor().toText(), antes);
    }
    campo.setTexto(Variant(0.16));
    Enfocar(campo.txtCampoW());
    // On entry the stored fraction is shown as a plain per-cent figure, 0.16 as "16" without the
    // sign, and selected so that typing replaces it.
    EXPECT_EQ(campo.txtCampoW()->text(), "16");
    EXPECT_EQ(campo.txtCampoW()->selectedText(), "16");
    // Typed below one it is the fraction itself: "0,1" is 10 %, as "10" is.
    campo.txtCampoW()->setText(QStringLiteral("0,1"));
    // Valor reads "0,1" both before and after leaving; the visit changes just the box, to
    // "10,00%".
    EXPECT_EQ(campo.Valor().toText(), "0,1");
    Salir(campo.txtCampoW());
    EXPECT_EQ(campo.Valor().toText(), "0,1");
    EXPECT_EQ(campo.txtCampoW()->text(), "10,00%");
    Enfocar(campo.txtCampoW());
    campo.txtCampoW()->clear();
    Salir(campo.txtCampoW());
    // An emptied per-cent box counts as zero once it is left, not as an empty value.
    EXPECT_EQ(campo.Valor().toText(), "0");
}

// A pattern of optional digits ("#.##%", the counter's discount) still shows a number: no bare
// decimal mark, and "0%" for nothing.
TEST(Campo, PorcentajeConDigitosOpcionalesMuestraCifras) {
    // "12,5" is not below one, so it means 12.5 per cent, and the optional second decimal is
    // dropped: "12,5%". The "0.00%" row is the contrast, where required digits give "0,00%".
    const struct {
        const char* formato;
        const char* escrito;
        const char* caja;
    } casos[] = {{"#.##%", "0", "0%"}, {"#.##%", "50", "50%"}, {"#.##%", "12,5", "12,5%"}, {"0.00%", "0", "0,00%"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.formato) + " " + c.escrito);
        Campo campo;
        campo.setFormatoCampo(QString::fromUtf8(c.formato));
        campo.setTipoDatos(Variant(QStringLiteral("NUMERO")));
        campo.NuevoEditado = true;
        Enfocar(campo.txtCampoW());
        campo.txtCampoW()->setText(QString::fromUtf8(c.escrito));
        Salir(campo.txtCampoW());
        EXPECT_EQ(campo.txtCampoW()->text(), QString::fromUtf8(c.caja));
    }
}

TEST(Campo, SalirReescribeSegunFormato) {
    struct Caso {
        const char* tipo;
        const char* formato;
        const char* escrito;
        const char* caja;
    } casos[] = {
        {"FECHA", "", "5/3/2024", "05/03/2024"},
        {"TEXTOSL", "UCASE", "abc", "ABC"},
        {"TEXTOSL", "PASSWORD", "abc", "abc"},
        {"NUMERO", "#,##0.00", "1234,5", "1.234,50"},
        {"TEXTOSL", "", "a  b", "a  b"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.formato);
        Campo campo;
        campo.setFormatoCampo(QString::fromUtf8(c.formato));
        campo.setTipoDatos(Variant(QString::fromUtf8(c.tipo)));
        // Editing has to be on before the text is put in, or the edit would not raise HuboCambios.
        campo.NuevoEditado = true;
        campo.cmp = std::make_shared<appdef::cCampo>();
        Enfocar(campo.txtCampoW());
        campo.txtCampoW()->setText(QString::fromUtf8(c.escrito));
        Salir(campo.txtCampoW());
        // QLineEdit::text() returns the real characters whatever the echo mode, so the PASSWORD
        // row compares "abc" and not the masking dots.
        EXPECT_EQ(campo.txtCampoW()->text(), QString::fromUtf8(c.caja));
        // The format touches just what is shown. For "1234,5" the box turns into "1.234,50", while
        // Valor and the definition keep "1234,5" as typed.
        EXPECT_EQ(campo.Valor().toText(), QString::fromUtf8(c.escrito));
        EXPECT_EQ(campo.cmp->ValorActual().toText(), QString::fromUtf8(c.escrito));
        EXPECT_TRUE(campo.HuboCambios);
    }
}

TEST(Campo, SinEditarEnfocarYSalirNoTocanNada) {
    Campo campo;
    campo.setFormatoCampo(QStringLiteral("#,##0.00"));
    campo.setTipoDatos(Variant(QStringLiteral("NUMERO")));
    campo.setTexto(Variant(1234.5));
    Enfocar(campo.txtCampoW());
    Salir(campo.txtCampoW());
    // Without NuevoEditado a focus visit neither strips the format nor counts as a change, and the
    // setTexto above does not count either, unlike one on a multi-line box.
    EXPECT_EQ(campo.txtCampoW()->text(), "1.234,50");
    EXPECT_FALSE(campo.HuboCambios);
}

TEST(Campo, ClicEnLaCasillaMientrasSeEdita) {
    Campo campo;
    campo.setTipoDatos(Variant(QStringLiteral("LOGICO")));
    campo.NuevoEditado = true;
    int avisos = 0;
    QObject::connect(&campo, &Campo::FueModificado, [&] { ++avisos; });
    campo.CasillaW()->click();
    // One click raises the signal twice, so a slot connected to it has to bear being called again
    // for the same change.
    EXPECT_EQ(avisos, 2);
    // A click stores -1, the number VB uses for True, as text; unchecking stores 0.
    EXPECT_EQ(campo.Valor(), Variant(QStringLiteral("-1")));
    EXPECT_EQ(campo.Texto().toText(), "-1");
    campo.CasillaW()->click();
    EXPECT_EQ(avisos, 4);
    EXPECT_EQ(campo.Valor(), Variant(0));
    EXPECT_FALSE(campo.CasillaW()->isChecked());
}

TEST(Campo, MascaraSePideUnaVez) {
    Campo campo;
    int pedidas = 0;
    QObject::connect(&campo, &Campo::MostrarMascara, [&] { ++pedidas; });
    Enfocar(campo.txtCampoW());
    // With no group set there is nothing to ask for, and this focus does not use the request up:
    // the first one after setGrupoArt still raises it.
    EXPECT_EQ(pedidas, 0);
    campo.setGrupoArt(QStringLiteral("G1"));
    Enfocar(campo.txtCampoW());
    Enfocar(campo.txtCampoW());
    // MascaraAct works as a latch: the first focus sets it and raises the signal, the second finds
    // it set and stays silent.
    EXPECT_EQ(pedidas, 1);
    EXPECT_TRUE(campo.MascaraAct);

    // The multi-line box asks only while editing, but a first focus uses the request up.
    Campo nota;
    nota.Multilinea(900);
    nota.setGrupoArt(QStringLiteral("G1"));
    QObject::connect(&nota, &Campo::MostrarMascara, [&] { ++pedidas; });
    Enfocar(nota.txtCampoMLW());
    EXPECT_TRUE(nota.MascaraAct);
    // The counter is shared with the first control, so a total still at 1 means that nota raised
    // nothing, although its latch is set.
    EXPECT_EQ(pedidas, 1);
}

}  // namespace
