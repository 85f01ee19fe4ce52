// Formulas, page tokens and value formats of the report generator, over fabricated recordsets.
#include <QTemporaryDir>

#include "AdoEnums.h"
#include "Fields.h"
#include "GeneralPRG.h"
#include "ScriptedAnswers.h"
#include "SesionPrg.h"
#include "TsrImpresora.h"
#include "VbError.h"
#include "mTelvarReport.h"

using namespace telvar;
using namespace telvar::ado;
using namespace telvar::reports;

namespace {

RecordsetPtr Fila() {
    auto rs = Recordset::create();
    rs->Fields().Append(QStringLiteral("Valor"), adCurrency);
    rs->Fields().Append(QStringLiteral("Nombre"), adVarChar, 40);
    rs->Fields().Append(QStringLiteral("Cant"), adInteger);
    rs->Fields().Append(QStringLiteral("Precio"), adDouble);
    rs->Fields().Append(QStringLiteral("Nota"), adVarChar, 40);
    rs->setLockType(adLockOptimistic);
    rs->Open();
    rs->AddNew({QStringLiteral("Nombre"), QStringLiteral("Cant"), QStringLiteral("Precio")},
               {Variant(QStringLiteral("O'Neil \\ x")), Variant(5), Variant(1234.5)});
    rs->MoveFirst();
    return rs;
}

RecordsetPtr Grupos() {
    auto rs = Recordset::create();
    rs->Fields().Append(QStringLiteral("Grupo"), adVarChar, 20);
    rs->Fields().Append(QStringLiteral("Cantidad"), adDouble);
    rs->Fields().Append(QStringLiteral("Valor"), adDouble);
    rs->Fields().Append(QStringLiteral("Pag"), adVarChar, 20);
    rs->setLockType(adLockOptimistic);
    rs->Open();
    const char* g[] = {"O'R", "B", "O'R", "O'R"};
    const double c[] = {2, 0, 0, 1}, v[] = {10, 5, 7, 3};
    for (int i = 0; i < 4; ++i)
        rs->AddNew({QStringLiteral("Grupo"), QStringLiteral("Cantidad"), QStringLiteral("Valor"), QStringLiteral("Pag")},
                   {Variant(QString::fromUtf8(g[i])), Variant(c[i]), Variant(v[i]), Variant(QStringLiteral("campo"))});
    rs->MoveFirst();
    return rs;
}

}  // namespace

TEST(FormulaRV, ExpandsTokensAndRowValuesAndCalcFormulaComputesThem) {
    TsrImpresora imp;
    imp.RsDatos = Fila();
    const ValoresSeccion sec{{10, 20.25}, {1000}};
    struct {
        const char* formula;
        const char* expandida;
        double valor;
        bool falla;  // cannot be computed: the reason comes back
    } casos[] = {
        {"ST1 * 2", "", 0, false},                                 // no "=": no value, nothing evaluated
        {" = st2 + SC1 + sT2", "  = 20.25 + 10 + 20.25", 50.5, false},  // the leading blank is a piece too
        {"= SI1 * 0.19", " = 1000 * 0.19", 190, false},
        {"= {Precio} * 2", " = 1234.5 * 2", 2469, false},
        {"= {Valor} + 1", " = 0 + 1", 1, false},                   // null money column
        {"= IF({Nota} = '', 3, 4)", " = IF('' = '', 3, 4)", 3, false},  // null text column
        {"= IF({Nombre} = 'O''NEIL \\\\ X', 1, 2)", " = IF('O\\'NEIL \\\\ X' = 'O''NEIL \\\\ X', 1, 2)", 1, false},
        {"= {Cant} * 2", " = '5' * 2", 10, false},                 // integers are written as texts
        {"= {Falta} + 1", " = {FALTA} + 1", 0, true},             // no such column: not computable
        {"=ST1 + 1", " =ST1 + 1", 0, true},                       // "=" glued to a token hides it
        {"= 1 / 0", " = 1 / 0", 0, false},
        {"= CM0 + 2", " = 0 + 2", 2, false},                       // rsRep not set
        {"=  ST1", " =  10", 10, false},                           // doubled blank: an empty piece
    };
    for (const auto& c : casos) {
        QString f = QString::fromUtf8(c.formula);
        int errores = 0;
        QString e = imp.FormulaRV(f, sec, errores);
        EXPECT_EQ(e, QString::fromUtf8(c.expandida)) << c.formula;
        EXPECT_EQ(errores, 0) << c.formula;
        QString porque;
        EXPECT_DOUBLE_EQ(TsrImpresora::CalcFormula(e, &porque), c.valor) << c.formula;
        EXPECT_EQ(porque.isEmpty(), !c.falla) << c.formula;
    }
    // The caller's formula keeps the row values put in for the column markers.
    QString f = QStringLiteral("= {Precio} - {Cant}");
    int errores = 0;
    imp.FormulaRV(f, sec, errores);
    EXPECT_EQ(f, QStringLiteral("= 1234.5 - '5'"));
}

TEST(FormulaRV, TokensNamingNothingFail) {
    TsrImpresora imp;
    imp.RsDatos = Fila();
    const ValoresSeccion sec{{10, 20}, {1000}};
    for (const char* formula : {"= ST3", "= SI2", "= SC0", "= STR(1)", "= SIGN(1)"}) {
        QString f = QString::fromUtf8(formula);
        int errores = 0;
        EXPECT_THROW(imp.FormulaRV(f, sec, errores), VbError) << formula;
    }
    QString f = QStringLiteral("= STX");
    int errores = 0;
    EXPECT_THROW(imp.FormulaRV(f, sec, errores), VbError);
    EXPECT_EQ(errores, -1);
    // CM reads rsRep's columns counted from 0, written by type.
    imp.rsRep = Fila();
    f = QStringLiteral("= CM3 + CM2");
    EXPECT_EQ(imp.FormulaRV(f, sec, errores), QStringLiteral(" = 1234.5 + '5'"));
    f = QStringLiteral("= CM5");
    EXPECT_THROW(imp.FormulaRV(f, sec, errores), VbError);
}

TEST(mTelvarReport, ReemplazarVariablesFillsPageAndNonNullFields) {
    auto rs = Grupos();
    EXPECT_EQ(mTelvarReport::ReemplazarVariables(QStringLiteral("  Pag {pag} de {GRUPO} {Cantidad}x {Falta} "), rs, 3),
              QStringLiteral("Pag 3 de O'R 2x {Falta}"));
    // A field named Pag never reaches its token: the page number goes first.
    EXPECT_EQ(mTelvarReport::ReemplazarVariables(QStringLiteral("{Pag}"), rs, 12), QStringLiteral("12"));
    EXPECT_EQ(mTelvarReport::ReemplazarVariables(QStringLiteral(" sin marcas "), rs, 1), QStringLiteral("sin marcas"));
    auto vacio = Recordset::create();
    vacio->Fields().Append(QStringLiteral("A"), adInteger);
    vacio->Open();
    EXPECT_EQ(mTelvarReport::ReemplazarVariables(QStringLiteral(" {Pag} "), vacio, 1), QStringLiteral("{Pag}"));
}

TEST(mTelvarReport, EvaluarFormulaGroupTotalsAndLocalExpressions) {
    auto rs = Grupos();
    rs->MoveNext();
    rs->MoveNext();  // third row: group O'R, Cantidad 0
    mTelvarReport::NuevaCorrida();
    EXPECT_DOUBLE_EQ(mTelvarReport::EvaluarFormula(QStringLiteral("subtotalgrp , Valor , Grupo"), rs), 20);
    EXPECT_EQ(rs->Fields()["Valor"].Value().cDbl(), 7);  // the caller's position is left alone
    // A group is totalled once in a run (the value changed since is not seen); a new run totals again.
    rs->Update({QStringLiteral("Valor")}, {Variant(17.0)});
    EXPECT_DOUBLE_EQ(mTelvarReport::EvaluarFormula(QStringLiteral("SUBTOTALGRP,Valor,Grupo"), rs), 20);
    mTelvarReport::NuevaCorrida();
    EXPECT_DOUBLE_EQ(mTelvarReport::EvaluarFormula(QStringLiteral("SUBTOTALGRP,Valor,Grupo"), rs), 30);
    EXPECT_DOUBLE_EQ(mTelvarReport::EvaluarFormula(QStringLiteral("SUBTOTALGRP,Valor"), rs), 0);
    EXPECT_THROW(mTelvarReport::EvaluarFormula(QStringLiteral("SUBTOTALGRP,Valor,Grupo = 1 OR 1"), rs), VbError);
    const QString cociente = QStringLiteral("=IF({Cantidad}>0, {Valor}/{Cantidad}, 0)");
    EXPECT_DOUBLE_EQ(mTelvarReport::EvaluarFormula(cociente, rs), 0);
    rs->MoveFirst();
    EXPECT_DOUBLE_EQ(mTelvarReport::EvaluarFormula(cociente, rs), 5);
    EXPECT_DOUBLE_EQ(mTelvarReport::EvaluarFormula(QStringLiteral("=IF({grupo} = 'O''R', 1, 2)"), rs), 1);
    EXPECT_DOUBLE_EQ(mTelvarReport::EvaluarFormula(QStringLiteral("{Cantidad}*2"), rs), 0);
    // What cannot be computed is never 0: the error names the formula.
    try {
        mTelvarReport::EvaluarFormula(QStringLiteral("=SLEEP(5)"), rs);
        ADD_FAILURE() << "=SLEEP(5) computed";
    } catch (const VbError& e) {
        EXPECT_EQ(e.description(), QStringLiteral("La fórmula << =SLEEP(5) >> de este reporte no se puede calcular "
                                                  "(función no permitida 'SLEEP'). Corrija la fórmula en la definición del reporte."));
    }
    EXPECT_DOUBLE_EQ(mTelvarReport::EvaluarFormula(QStringLiteral("=FLOOR({Valor} / 4) + 10 DIV 3"), rs), 5);
    EXPECT_THROW(mTelvarReport::EvaluarFormula(QStringLiteral("=1/0"), rs), VbError);
}

TEST(TsrImpresora, DarFormatoByFormatWord) {
    TsrImpresora imp;
    Sesion().rutaFotos = QStringLiteral("fotos");
    struct {
        Variant valor;
        const char* formato;
        QString esperado;
    } casos[] = {
        {Variant::null(), "", QString()},
        {Variant::null(), "C39", QStringLiteral("**")},
        {Variant::null(), "letras", QString()},
        {Variant(QStringLiteral("JUAN PEREZ")), "tcase", QStringLiteral("Juan Perez")},
        {Variant(QStringLiteral("Abc")), "LCASE", QStringLiteral("abc")},
        {Variant(QStringLiteral("Abc")), "Ucase", QStringLiteral("ABC")},
        {Variant(QStringLiteral("Abc")), "NULO", QString()},
        {Variant(QStringLiteral("Abc")), "null", QString()},
        {Variant(QStringLiteral("123")), "C39", QStringLiteral("*123*")},
        {Variant(QStringLiteral("abc")), "LETRAS", QString()},
        {Variant(1500), "LETRAS", GeneralPRG::NumeroEnLetras(1500.0) + QStringLiteral(" PESOS")},
        {Variant(7.5), "LETRAS", QStringLiteral("SIETE PESOS CON CINCUENTA CENTAVOS")},
        {Variant(QStringLiteral("P1")), "IMG", QStringLiteral("fotos/P1.JPG")},
        {Variant(QStringLiteral("P1")), "img-1", QStringLiteral("fotos/P1-1.JPG")},
        {Variant(QStringLiteral("P1")), "IMG-1.JPG", QStringLiteral("fotos/P1-1.JPG")},
        {Variant(7.6), "0", QStringLiteral("8")},
        {Variant(1e30), "LETRAS", Variant(1e30).cStr()},  // beyond the money range: left as it is
    };
    for (auto& c : casos) {
        Variant v = c.valor;
        QString f = QString::fromUtf8(c.formato);
        short tam = 9;
        EXPECT_EQ(imp.DarFormato(v, f, tam), c.esperado) << c.formato;
        EXPECT_EQ(f, f.toUpper());
        EXPECT_FALSE(v.isNull());
        EXPECT_EQ(tam, 9);
    }
    EXPECT_TRUE(imp.Aviso.isEmpty());
    Variant v(QStringLiteral("X1"));
    QString f = QStringLiteral("c128");
    short tam = 9;
    EXPECT_EQ(imp.DarFormato(v, f, tam), QStringLiteral("X1"));
    EXPECT_EQ(imp.Aviso, QStringLiteral("No se ha definido el Formato << C128 >>"));
    f = QStringLiteral("Titulo");
    EXPECT_EQ(imp.DarFormato(v, f, tam), QStringLiteral("X1"));
    EXPECT_EQ(tam, 16);
    Sesion().rutaFotos.clear();
}
