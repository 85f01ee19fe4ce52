// Line grammars of report definitions: fonts, column lists, header and footer lines, company
// variables.
#include "Campos.h"
#include "EncPie.h"
#include "Fuentes.h"
#include "ReportSettings.h"
#include "Variables.h"
#include "VbError.h"

#include <QDate>
#include "ErrorOf.h"

#include <gtest/gtest.h>

using namespace telvar;
using namespace telvar::reportctl;

namespace {

// The library settings are process-wide: every test starts from the same ones.
class ReportDefinitionTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset() {
        ReportSettings::setModoDepuracion(false);
        ReportSettings::setRsVariablesPrg(nullptr);
        ReportSettings::setIndexEmpresa(0);
        ReportSettings::setFechaSesion(0);
    }
    static std::shared_ptr<TableRows> companies() {
        const QStringList fields = {"Nit", "Empresa", "Establecimiento", "RepLegal", "Regimen", "Direccion",
                                    "Ciudad", "Pais", "Tel1", "Tel2", "Fax", "Email"};
        QList<QList<Variant>> rows;
        rows << QList<Variant>{"800.1-2", "Uno SAS", "Tienda", "Ana", "Comun", "Cl 1", "Cali", "Colombia",
                               "111", "222", Variant::null(), "a@uno.co"};
        rows << QList<Variant>{"900.3-4", "Dos SAS", "Bodega", "Luis", "Simple", "Cra 2", "Pasto", "Colombia",
                               "333", "444", "555", "b@dos.co"};
        return std::make_shared<TableRows>(fields, rows);
    }
};

using FuentesTest = ReportDefinitionTest;

TEST_F(FuentesTest, FontLinesGiveNamedFonts) {
    struct Case { QString line; QString id, nombre; int estilo; bool bold, italic; int tipo; };
    const Case cases[] = {
        {"F2; Arial; Italic; TrueType", "F2", "Arial", Italic, false, true, TrueType},
        {"F3;Times New Roman;bolditalic", "F3", "Times New Roman", BoldItalic, true, true, TrueType},
        {"F4", "F4", "", Normal, false, false, TrueType},
        {"F5; Arial; Heavy; type1", "F5", "Arial", Normal, false, false, Type1},
        {"F6; Courier; BOLD; TrueType; x; y", "F6", "Courier", Bold, true, false, TrueType},
    };
    Fuentes f;
    for (const Case& c : cases) {
        QString key = QStringLiteral("whatever");
        auto font = f.Add(c.line, key);
        EXPECT_EQ(key, c.id) << c.line.toStdString();
        EXPECT_EQ(font->ID, c.id);
        EXPECT_EQ(font->Nombre, c.nombre);
        EXPECT_EQ(font->Estilo(), c.estilo);
        EXPECT_EQ(font->FontBold, c.bold);
        EXPECT_EQ(font->FontItalic, c.italic);
        EXPECT_EQ(font->Tipo, c.tipo);
    }
    QString key;
    EXPECT_EQ(errorOf([&] { f.Add(QString(), key); }), 9);
    EXPECT_EQ(errorOf([&] { f.Add(QStringLiteral("F2; Courier"), key); }), 457);
    EXPECT_EQ(f.Item(QStringLiteral("F2"))->Nombre, QStringLiteral("Arial"));
    EXPECT_EQ(f.Count(), 5);

    cFont loose;
    loose.setEstilo(7);
    EXPECT_EQ(loose.Estilo(), 7);
    EXPECT_FALSE(loose.FontBold || loose.FontItalic);
}

TEST_F(FuentesTest, MissingFontFallsBackToF1) {
    Fuentes f;
    QString key;
    f.Add(QStringLiteral("F2; Courier"), key);
    EXPECT_EQ(errorOf([&] { f.Item(QStringLiteral("F9")); }), 5);
    f.Add(kFuentePredeterminada, key);
    EXPECT_EQ(f.Item(QStringLiteral("F9"))->ID, QStringLiteral("F1"));
    EXPECT_EQ(f.Item(7)->ID, QStringLiteral("F1"));
    EXPECT_EQ(f.Item(1)->ID, QStringLiteral("F2"));
}

using ColumnListTest = ReportDefinitionTest;

TEST_F(ColumnListTest, HeaderLineSaysWhatEachPartHolds) {
    Campos c;
    auto a = c.Add(QStringLiteral("3; Ventas; 1; 15"), QStringLiteral("Campo1"), QStringLiteral("IndexC; Titulo; Alin; Ancho"));
    EXPECT_EQ(a->IndexC, 3);
    EXPECT_EQ(a->Titulo, QStringLiteral("Ventas"));
    EXPECT_EQ(a->Alin, 1);
    EXPECT_FLOAT_EQ(a->Ancho, 850.5f);
    auto b = c.Add(QStringLiteral("3; Ventas"), QStringLiteral("Campo2"), QStringLiteral("IndexC; Titulo; Alin; Ancho"));
    EXPECT_EQ(b->Alin, 0);
    EXPECT_EQ(b->Ancho, 0);
    auto d = c.Add(QStringLiteral("15; 3"), QStringLiteral("Campo3"), QStringLiteral(" ancho ;indexc "));
    EXPECT_FLOAT_EQ(d->Ancho, 850.5f);
    EXPECT_EQ(d->IndexC, 3);
    EXPECT_EQ(c.Add(QStringLiteral("x"), QString(), QStringLiteral("IndexC")), nullptr);
    EXPECT_EQ(c.Count(), 3);
}

TEST_F(ColumnListTest, ConversionsAndErrorsOfColumnParts) {
    const QString orden = QStringLiteral("IndexC; Alin; Ancho; Alto; PosX; PosY; Tamaño; Fuente");
    struct Case { QString line; int error; };
    const Case bad[] = {
        {"; 1", 13},          // empty IndexC
        {"1; ", 13},          // empty Alin
        {"1; x", 13},
        {"40000", 6},
        {"1;0;0;0;0;0;40000", 6},
        {"1;0;0;0;0;0;10;F1;extra", 9},
    };
    for (const Case& c : bad) {
        Campos list;
        EXPECT_EQ(errorOf([&] { list.Add(c.line, QStringLiteral("Campo1"), orden); }), c.error) << c.line.toStdString();
        EXPECT_EQ(list.Count(), 0);
    }
    Campos list;
    EXPECT_EQ(errorOf([&] { list.Add(QStringLiteral("1"), QStringLiteral("Campo1")); }), 9);  // no header line
    auto c = list.Add(QStringLiteral("2,5; 1; ; 12abc; 1,5; -2; 10.5"), QStringLiteral("Campo1"), orden);
    EXPECT_EQ(c->IndexC, 2);  // regional fraction, half to even
    EXPECT_EQ(c->Ancho, 0);
    EXPECT_FLOAT_EQ(c->Alto, static_cast<float>(12 * 56.7));
    EXPECT_FLOAT_EQ(c->PosX, 56.7f);  // leading number: "1,5" reads 1
    EXPECT_FLOAT_EQ(c->Posy, static_cast<float>(-2 * 56.7));
    EXPECT_EQ(c->Size, 10);
    EXPECT_EQ(c->Font, QStringLiteral("F1"));  // no font part: FontPred
    EXPECT_EQ(list.Add(QStringLiteral("1;0;0;0;0;0;11.5"), QStringLiteral("Campo2"), orden)->Size, 12);
    EXPECT_EQ(errorOf([&] { list.Add(QStringLiteral("1"), QStringLiteral("campo1"), orden); }), 457);
    EXPECT_EQ(list.Item(QStringLiteral("Campo1"))->IndexC, 2);
}

TEST_F(ColumnListTest, FontDefaultsDifferBetweenColumnsAndSubtotals) {
    const QString orden = QStringLiteral("IndexC; Fuente; Tamaño");
    Campos campos;
    SubTotales sub;
    SubTotal total;
    for (ColumnList* l : std::initializer_list<ColumnList*>{&campos, &sub, &total}) {
        l->FontPred = QStringLiteral("F3");
        l->FontSizePred = 10.5f;
    }
    auto c = campos.Add(QStringLiteral("1; ; 0"), QStringLiteral("Campo1"), orden);
    EXPECT_EQ(c->Font, QStringLiteral("F3"));
    EXPECT_EQ(c->Size, 10);
    auto s = sub.Add(QStringLiteral("1; ; 0"), QStringLiteral("SubTotal1"), orden);
    EXPECT_EQ(s->Font, QString());
    EXPECT_EQ(s->Size, 0);
    auto s2 = total.Add(QStringLiteral("1"), QStringLiteral("SubTotal1"), orden);
    EXPECT_EQ(s2->Font, QStringLiteral("F3"));
    EXPECT_EQ(s2->Size, 10);
}

TEST_F(ColumnListTest, StandardHeaderLinesAndLongLines) {
    Campos campos;
    auto c = campos.Add(QStringLiteral("Valor; Total; 1; 20; #,##0; Suma; 0; 0; F2; 9; [a]*2"), QStringLiteral("Campo1"), kOrdenCampos35);
    EXPECT_EQ(c->Nombre, QStringLiteral("Valor"));
    EXPECT_EQ(c->Formato, QStringLiteral("#,##0"));
    EXPECT_EQ(c->SubTot, QStringLiteral("Suma"));
    EXPECT_EQ(c->Font, QStringLiteral("F2"));
    EXPECT_EQ(c->Formula, QStringLiteral("[a]*2"));
    SubTotales sub;
    auto s = sub.Add(QStringLiteral("Valor; Total; 1; 20; #,##0; 0; 0; F2; 9; x"), QStringLiteral("SubTotal1"), kOrdenSubTotales35);
    EXPECT_EQ(s->IndexC, 0);
    EXPECT_EQ(s->SubTot, QString());
    EXPECT_EQ(s->Nombre, QString());
    // 14 parts under 14 names: the twelfth keeps the rest.
    const QString orden = QStringLiteral("A;B;C;D;E;F;G;H;I;J;K;Formula;M;N");
    auto l = campos.Add(QStringLiteral("1;2;3;4;5;6;7;8;9;10;11;x;y;z"), QStringLiteral("Campo2"), orden);
    EXPECT_EQ(l->Formula, QStringLiteral("x;y;z"));
}

TEST_F(ColumnListTest, MissingColumnIsNullUnlessDebugging) {
    Campos campos;
    SubTotales sub;
    EXPECT_EQ(campos.Item(QStringLiteral("Campo9")), nullptr);
    EXPECT_EQ(errorOf([&] { sub.Item(QStringLiteral("SubTotal9")); }), 5);
    ReportSettings::setModoDepuracion(true);
    EXPECT_EQ(errorOf([&] { campos.Item(1); }), 9);
}

using SustituirVariablesTest = ReportDefinitionTest;

TEST_F(SustituirVariablesTest, CompanyValuesOfTheCurrentCompany) {
    EXPECT_EQ(SustituirVariables(QStringLiteral("NIT @NIT|")), QStringLiteral("NIT @NIT|"));  // no companies
    ReportSettings::setRsVariablesPrg(companies());
    ReportSettings::setIndexEmpresa(0);
    EXPECT_EQ(SustituirVariables(QStringLiteral("NIT @nit | @Empresa")), QStringLiteral("NIT 800.1-2  Uno SAS"));
    ReportSettings::setIndexEmpresa(1);
    EXPECT_EQ(SustituirVariables(QStringLiteral("@NIT @CIUDAD @Telefono2 @FAX")), QStringLiteral("900.3-4 Pasto 444 555"));
    ReportSettings::setIndexEmpresa(0);
    EXPECT_EQ(SustituirVariables(QStringLiteral("@FAX @EMAIL")), QStringLiteral("@FAX a@uno.co"));  // null Fax stays
    EXPECT_EQ(SustituirVariables(QStringLiteral("@|")), QStringLiteral("@|"));                      // too short
}

TEST_F(SustituirVariablesTest, IndexBeyondTheCompaniesLeavesThemWhereTheyAre) {
    auto rows = companies();
    ReportSettings::setRsVariablesPrg(rows);
    ReportSettings::setIndexEmpresa(1);
    ReportSettings::setIndexEmpresa(2);
    EXPECT_EQ(ReportSettings::IndexEmpresa(), 2);
    EXPECT_EQ(rows->absolutePosition(), 2);
}

TEST_F(SustituirVariablesTest, WorkingDateAndTodayAreDifferentVariables) {
    ReportSettings::setRsVariablesPrg(companies());
    ReportSettings::setFechaSesion(Variant(QDate(2015, 3, 5)).cDate());
    const QString today = SustituirVariables(QStringLiteral("@FECHA"));
    EXPECT_EQ(SustituirVariables(QStringLiteral("@FECHAPRG / @fecha")), QStringLiteral("05/mar/2015 / ") + today);
    EXPECT_NE(today, QStringLiteral("@FECHA"));
}

TEST_F(SustituirVariablesTest, FieldTokensTakeExactNames) {
    TableRows rows({"Numero", "Cliente", "Nota"}, {{"F-12", "Ana", Variant::null()}});
    EXPECT_EQ(SustituirCampos(QStringLiteral("  Factura {Numero} de {cliente} {Nota} "), &rows),
              QStringLiteral("Factura F-12 de {cliente} {Nota}"));
    TableRows empty({"Numero"}, {});
    EXPECT_EQ(SustituirCampos(QStringLiteral(" {Numero} "), &empty), QStringLiteral("{Numero}"));
}

using EncPieTest = ReportDefinitionTest;

TEST_F(EncPieTest, StandardHeaderLineParts) {
    EncPie e;
    QString orden = kOrdenLineas;
    auto c = e.Add(QStringLiteral("Informe de ventas; 2; ; ; 0; 10; F5; 16"), QStringLiteral("Fila1"), orden);
    EXPECT_EQ(c->Texto, QStringLiteral("Informe de ventas"));
    EXPECT_EQ(c->Tipo, QStringLiteral("TEXTO"));
    EXPECT_EQ(c->Alin, 2);
    EXPECT_EQ(c->Ancho, 0);
    EXPECT_EQ(c->PosX, 0);
    EXPECT_FLOAT_EQ(c->Posy, 567);
    EXPECT_EQ(c->Font, QStringLiteral("F5"));
    EXPECT_EQ(c->Size, 16);
    EXPECT_EQ(orden, kOrdenLineas.toUpper());
    EXPECT_EQ(e.Add(QStringLiteral("x"), QString(), orden), nullptr);
    EXPECT_EQ(e.Count(), 1);
}

TEST_F(EncPieTest, ReportAndSectionLinesDiffer) {
    QString orden = kOrdenLineas;
    EncPie e;
    EncabezadoSec s;
    auto a = e.Add(QStringLiteral("Total; 1"), QStringLiteral("Fila1"), orden);
    auto b = s.Add(QStringLiteral("Total; 1"), QStringLiteral("Fila1"), orden);
    EXPECT_EQ(a->Font, QStringLiteral("F1"));
    EXPECT_EQ(a->Size, 10);
    EXPECT_EQ(b->Font, QString());
    EXPECT_EQ(b->Size, 0);
    EXPECT_EQ(b->Tipo, QString());
    QString diez = QStringLiteral("A;B;C;D;E;F;G;H;I;J");
    PieSec p;
    EXPECT_NO_THROW(p.Add(QStringLiteral("1;2;3;4;5;6;7;8;9;10"), QStringLiteral("Fila1"), diez));
    EXPECT_EQ(errorOf([&] { e.Add(QStringLiteral("1;2;3;4;5;6;7;8;9;10;11"), QStringLiteral("Fila2"), diez); }), 9);
}

TEST_F(EncPieTest, NumericPartsOfLines) {
    QString orden = kOrdenLineas;
    struct Case { QString line; int alin; float ancho; int size; };
    const Case cases[] = {
        {"t; x; 12abc; ; ; ; ; z", 0, 0, 10},
        {"t; 1; 12; ; ; ; ; ", 1, static_cast<float>(12 * 56.7), 10},
        {"t; 0; 0; ; ; ; ; 10.5", 0, 0, 10},
    };
    for (const Case& c : cases) {
        EncPie e;
        auto l = e.Add(c.line, QStringLiteral("Fila1"), orden);
        EXPECT_EQ(l->Alin, c.alin) << c.line.toStdString();
        EXPECT_FLOAT_EQ(l->Ancho, c.ancho) << c.line.toStdString();
        EXPECT_EQ(l->Size, c.size) << c.line.toStdString();
    }
    EncPie e;
    EXPECT_EQ(errorOf([&] { e.Add(QStringLiteral("t; 300"), QStringLiteral("Fila1"), orden); }), 6);
    EXPECT_EQ(e.Count(), 0);
    e.Add(QStringLiteral("t"), QStringLiteral("Fila1"), orden);
    EXPECT_EQ(errorOf([&] { e.Add(QStringLiteral("u"), QStringLiteral("FILA1"), orden); }), 457);
}

TEST_F(EncPieTest, MissingLineIsNullUnlessDebugging) {
    EncPie e;
    EXPECT_EQ(e.LineaTexto(3), nullptr);
    EXPECT_EQ(errorOf([&] { e.Item(3); }), 9);
    ReportSettings::setModoDepuracion(true);
    EXPECT_EQ(errorOf([&] { e.LineaTexto(3); }), 9);
}

TEST_F(EncPieTest, TextsTakeCompanyVariablesWhenAdded) {
    ReportSettings::setRsVariablesPrg(companies());
    QString orden = kOrdenLineas;
    EncPie e;
    EXPECT_EQ(e.Add(QStringLiteral("@EMPRESA|NIT @NIT; 2"), QStringLiteral("Fila1"), orden)->Texto,
              QStringLiteral("Uno SASNIT 800.1-2"));
    EXPECT_EQ(e.Add(QStringLiteral(" @linea "), QStringLiteral("Fila2"), orden)->Texto, QStringLiteral("@linea"));
}

} // namespace
