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
#include "VbDate.h"

using namespace telvar;
using namespace telvar::dataforms;

namespace {

struct CasoTexto {
    const char* tipo;
    const char* formato;
    bool editando;
    Variant dado;
    const char* valor;  // the value read back as text ("true"/"false" for a truth value; nullptr: not checked)
    const char* caja;   // what the single-line box shows
};

class CampoValor : public ::testing::TestWithParam<CasoTexto> {};

TEST_P(CampoValor, TextoSegunTipoYFormato) {
    const CasoTexto& c = GetParam();
    Campo campo;
    campo.setFormatoCampo(QString::fromUtf8(c.formato));
    campo.setTipoDatos(Variant(QString::fromUtf8(c.tipo)));
    campo.NuevoEditado = c.editando;
    campo.setTexto(c.dado);
    if (QByteArray(c.tipo) == "LOGICO") {
        EXPECT_EQ(campo.Texto(), Variant(QByteArray(c.valor) == "true"));
    } else if (c.valor) {
        EXPECT_EQ(campo.Texto().toText(), QString::fromUtf8(c.valor));
    }
    EXPECT_EQ(campo.txtCampoW()->text(), QString::fromUtf8(c.caja));
    EXPECT_FALSE(campo.MovPrivado);
    EXPECT_FALSE(campo.HuboCambios);
}

INSTANTIATE_TEST_SUITE_P(
    Tabla, CampoValor,
    ::testing::Values(
        CasoTexto{"NUMERO", "PERCENT", false, Variant(16), "0,16", "16,00%"},
        CasoTexto{"NUMERO", "PERCENT", false, Variant(0.16), "0,16", "16,00%"},
        CasoTexto{"NUMERO", "percent", true, Variant(16), "0,16", "0,16"},
        CasoTexto{"NUMERO", "0.0%", false, Variant(QStringLiteral("12,5")), "0,125", "12,5%"},
        CasoTexto{"NUMERO", "", false, Variant(QString()), "0", "0"},
        CasoTexto{"NUMERO", "", false, Variant::null(), "0", "0"},
        CasoTexto{"NUMERO", "", false, Variant(1234.5), "1234,5", "1234,5"},
        CasoTexto{"NUMERO", "#,##0.00", false, Variant(1234.5), "1234,5", "1.234,50"},
        CasoTexto{"NUMERO", "#,##0.00", true, Variant(1234.5), "1234,5", "1234,5"},
        CasoTexto{"TEXTOSL", "", false, Variant(QStringLiteral(" a  b   c ")), "a b c", "a b c"},
        CasoTexto{"TEXTO", "UCASE", false, Variant(QStringLiteral("hola mundo")), "hola mundo", "HOLA MUNDO"},
        CasoTexto{"TEXTOSL", "LCASE", false, Variant(QStringLiteral("HoLa")), "HoLa", "hola"},
        CasoTexto{"TEXTOSL", "TCASE", false, Variant(QStringLiteral("juan  perez")), "juan perez", "Juan Perez"},
        CasoTexto{"TEXTOSL", "PASSWORD", false, Variant(QStringLiteral("x1 y")), "x1 y", "x1 y"},
        CasoTexto{"TEXTOSL", "FECHA", false, Variant::fromDate(VbDate::dateSerial(2024, 3, 5)), nullptr,
                  "05/03/2024"},
        CasoTexto{"FECHA", "", false, Variant(QStringLiteral(" 5/3/2024 ")), "5/3/2024", "05/03/2024"},
        CasoTexto{"FECHA", "", false, Variant::null(), "", ""},
        CasoTexto{"LOGICO", "S/N", false, Variant(QStringLiteral("sí")), "true", "S"},
        CasoTexto{"LOGICO", "SI/NO", false, Variant(QStringLiteral("Yes")), "true", "Sí"},
        CasoTexto{"LOGICO", "S/N", false, Variant(QStringLiteral("1")), "true", "S"},
        CasoTexto{"LOGICO", "S/N", false, Variant(-1), "true", "S"},
        CasoTexto{"LOGICO", "S/N", false, Variant(2), "false", "N"},
        CasoTexto{"LOGICO", "SI/NO", false, Variant(QStringLiteral("no")), "false", "No"},
        CasoTexto{"LOGICO", "S/N", false, Variant(QString()), "false", "N"}));

TEST(Campo, LogicoMarcaLaCasilla) {
    Campo campo;
    campo.setTipoDatos(Variant(QStringLiteral("logico")));
    EXPECT_EQ(campo.TipoDatos().toText(), "LOGICO");
    campo.setTexto(Variant(QStringLiteral("SÍ")));
    EXPECT_TRUE(campo.CasillaW()->isChecked());
    EXPECT_EQ(campo.Valor(), Variant(true));
    campo.setTexto(Variant(0));
    EXPECT_FALSE(campo.CasillaW()->isChecked());
}

TEST(Campo, FechaQueNoEsFechaAvisaYConservaLaCaja) {
    Campo campo;
    campo.setTipoDatos(Variant(QStringLiteral("FECHA")));
    campo.setTexto(Variant(QStringLiteral("1/2/2024")));
    test::answers().answerMessage(vbOK).text(QStringLiteral("El valor introducido << 31/02/zz >> no es una Fecha"));
    campo.setTexto(Variant(QStringLiteral("31/02/zz")));
    EXPECT_EQ(campo.txtCampoW()->text(), "01/02/2024");
    EXPECT_EQ(campo.Texto().toText(), "31/02/zz");
}

TEST(Campo, ValorYAnteriorLleganALaDefinicion) {
    Campo campo;
    campo.cmp = std::make_shared<appdef::cCampo>();
    campo.setTexto(Variant(QStringLiteral("uno")));
    EXPECT_EQ(campo.cmp->ValorActual(), Variant(QStringLiteral("uno")));
    EXPECT_TRUE(campo.cmp->FueModificado());
    campo.setValorAnterior(QStringLiteral("cero"));
    EXPECT_EQ(campo.ValorAnterior(), "cero");
    EXPECT_EQ(campo.cmp->ValorAnterior(), Variant(QStringLiteral("cero")));

    // What the user types goes there too, whether or not the record is being edited.
    campo.txtCampoW()->setText(QStringLiteral("  dos  tres "));
    EXPECT_EQ(campo.cmp->ValorActual(), Variant(QStringLiteral("dos tres")));
    EXPECT_FALSE(campo.HuboCambios);
}

TEST(Campo, MultilineaRecortaAlLeer) {
    Campo campo;
    campo.Multilinea(1200);
    EXPECT_TRUE(campo.EsMultilinea);
    EXPECT_EQ(campo.TipoDatos().toText(), "TEXTOML");
    campo.setTexto(Variant(QStringLiteral("  nota\nlarga  ")));
    EXPECT_TRUE(campo.HuboCambios);  // a change of the box counts, also one written by Texto
    EXPECT_EQ(campo.Texto().toText(), "nota\nlarga");
    EXPECT_EQ(campo.txtCampoMLW()->toPlainText(), "nota\nlarga");
}

void Enfocar(QWidget* w) {
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(w, &in);
}
void Salir(QWidget* w) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(w, &out);
}

TEST(Campo, PorcentajeSeConvierteUnaSolaVezEntrarYSalir) {
    Campo campo;
    campo.setFormatoCampo(QStringLiteral("PERCENT"));
    campo.setTipoDatos(Variant(QStringLiteral("NUMERO")));
    campo.NuevoEditado = true;
    for (const double fraccion : {0.16, 0.005, 0.0, 0.999}) {
        SCOPED_TRACE(fraccion);
        campo.setTexto(Variant(fraccion));
        const QString antes = campo.Valor().toText();
        Enfocar(campo.txtCampoW());
        Salir(campo.txtCampoW());
        Enfocar(campo.txtCampoW());
        Salir(campo.txtCampoW());
        EXPECT_EQ(campo.Valor().toText(), antes);
    }
    campo.setTexto(Variant(0.16));
    Enfocar(campo.txtCampoW());
    EXPECT_EQ(campo.txtCampoW()->text(), "16");
    EXPECT_EQ(campo.txtCampoW()->selectedText(), "16");
    // The user types points, below one too.
    campo.txtCampoW()->setText(QStringLiteral("0,5"));
    EXPECT_EQ(campo.Valor().toText(), "0,005");
    Salir(campo.txtCampoW());
    EXPECT_EQ(campo.Valor().toText(), "0,005");
    EXPECT_EQ(campo.txtCampoW()->text(), "0,50%");
    Enfocar(campo.txtCampoW());
    campo.txtCampoW()->clear();
    Salir(campo.txtCampoW());
    EXPECT_EQ(campo.Valor().toText(), "0");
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
        campo.NuevoEditado = true;
        campo.cmp = std::make_shared<appdef::cCampo>();
        Enfocar(campo.txtCampoW());
        campo.txtCampoW()->setText(QString::fromUtf8(c.escrito));
        Salir(campo.txtCampoW());
        EXPECT_EQ(campo.txtCampoW()->text(), QString::fromUtf8(c.caja));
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
    EXPECT_EQ(avisos, 2);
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
    EXPECT_EQ(pedidas, 0);
    campo.setGrupoArt(QStringLiteral("G1"));
    Enfocar(campo.txtCampoW());
    Enfocar(campo.txtCampoW());
    EXPECT_EQ(pedidas, 1);
    EXPECT_TRUE(campo.MascaraAct);

    // The multi-line box asks only while editing, but a first focus uses the request up.
    Campo nota;
    nota.Multilinea(900);
    nota.setGrupoArt(QStringLiteral("G1"));
    QObject::connect(&nota, &Campo::MostrarMascara, [&] { ++pedidas; });
    Enfocar(nota.txtCampoMLW());
    EXPECT_TRUE(nota.MascaraAct);
    EXPECT_EQ(pedidas, 1);
}

}  // namespace
