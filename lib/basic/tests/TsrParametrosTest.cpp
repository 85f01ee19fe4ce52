/*
 * Checks the parameter list behind report-style filters: adding and finding parameters, converting
 * values by type, building the SQL condition and resolving default keywords. The central rule is
 * the difference between a value that was given, where Ok is true, and one that only comes from
 * the default; CLAUSULA uses the first kind alone. The keyword resolver is static, so the test
 * that sets it also clears it.
 */
#include "TsrParametros.h"
#include "VbDate.h"
#include "VbError.h"

#include <QDate>
#include <gtest/gtest.h>

using telvar::TsrParametro;
using telvar::TsrParametros;
using telvar::Variant;
using telvar::VarType;

namespace {

Variant fecha(int y, int m, int d)
{
    return Variant(QDate(y, m, d));
}

} // namespace

TEST(TsrParametrosTest, AddKeepsOrderAndNamesInAnyCase)
{
    TsrParametros p;
    EXPECT_EQ(p.Count(), 0);
    // This reference is used after two more calls to Add, so growing the list must not move the
    // parameters already in it.
    TsrParametro& a = p.Add("TipoDocumento", "texto", "UCASE", "IM", "", Variant(), false, Variant(), "");
    p.Add("Fecha", "FECHA", "DD/MMM/YYYY", Variant(), "", fecha(2026, 12, 1), true, "FECHA", "");
    p.Add("Proveedor", "TEXTO", "", "*", "06_terceros2", Variant(), false, Variant(), "CodTercero");
    ASSERT_EQ(p.Count(), 3);

    // Positions start at 1. Addresses are compared, not values, to prove that both lookups reach
    // the same object.
    EXPECT_EQ(&p.Item(1), &a);
    EXPECT_EQ(&p.Item("tipodocumento"), &a);
    EXPECT_EQ(p.Item(2).Nombre(), "Fecha");
    EXPECT_EQ(p.Item(3).Variable(), "Proveedor");
    EXPECT_EQ(p.Item(3).CampoLlave(), "CodTercero");
    EXPECT_EQ(p.Item(3).Origen(), "06_terceros2");

    // Type upper-cased, separator from it.
    EXPECT_EQ(a.Tipo(), "TEXTO");
    EXPECT_EQ(a.Separador(), "'");
    // Dates are quoted in SQL just as texts are.
    EXPECT_EQ(p.Item(2).Separador(), "'");

    // No value: not given, starting at the default unless the default is "*".
    EXPECT_FALSE(a.Ok());
    EXPECT_EQ(a.Valor(), Variant("IM"));
    // A default of "*" is not taken as a value, so the parameter stays Empty.
    EXPECT_TRUE(p.Item("Proveedor").Valor().isEmpty());
    EXPECT_TRUE(p.Item("Fecha").Ok());
    EXPECT_TRUE(p.Item("Fecha").Locked());
    EXPECT_EQ(p.Item("Fecha").TAG(), Variant("FECHA"));

    // Adding an existing name answers that parameter, updated; an empty value or tag keeps the old one.
    TsrParametro& f = p.Add("FECHA", "Fecha", "", Variant(), "", Variant(), false, Variant(), "");
    EXPECT_EQ(&f, &p.Item(2));
    EXPECT_EQ(p.Count(), 3);
    // The lock does follow the second call, unlike the value and the tag.
    EXPECT_FALSE(f.Locked());
    EXPECT_EQ(f.Valor(), fecha(2026, 12, 1));
    EXPECT_EQ(f.TAG(), Variant("FECHA"));

    // Missing members: an error to trap, or nullptr from Buscar.
    EXPECT_EQ(p.Buscar("nada"), nullptr);
    // Buscar ignores surrounding blanks as well as case.
    EXPECT_EQ(p.Buscar(" proveedor "), &p.Item(3));
    try {
        // Must raise; FAIL is reached only if it returns.
        p.Item("nada");
        FAIL();
    } catch (const telvar::VbError& e) {
        EXPECT_EQ(e.number(), 5);
    }
    // 0 and 4 are the positions just outside the valid range of 1 to 3.
    EXPECT_THROW(p.Item(0), telvar::VbError);
    EXPECT_THROW(p.Item(4), telvar::VbError);

    // A name beyond ASCII by the text's own case rules, as plain ones.
    TsrParametro& anio = p.Add("Año_Mes", "TEXTO", "", Variant(), "", Variant(), false, Variant(), "");
    // Needs Ñ and ñ to match, which folding only the ASCII letters would miss. The next lookup
    // also has a tab to trim.
    EXPECT_EQ(p.Buscar("AÑO_mes"), &anio);
    EXPECT_EQ(p.Buscar("\taño_MES"), &anio);
}

TEST(TsrParametrosTest, ValorIsCheckedAgainstTipo)
{
    // One parameter goes through all the cases, so changing Tipo must affect how the next value is
    // converted.
    TsrParametro p;
    const QDate hoy = QDate::currentDate();
    struct Caso {
        const char* tipo;
        Variant entrada;
        Variant esperado;   // Empty: today's date
    } casos[] = {
        {"NUMERO", Variant("12"), Variant(12)},
        {"NUMERO", Variant("1.234,5"), Variant(1234.5)},     // regional notation
        {"NUMERO", Variant(3.5), Variant(3.5)},
        {"NUMERO", Variant("abc"), Variant(0)},
        {"NUMERO", Variant(""), Variant(0)},
        {"FECHA", Variant("14/12/2026"), fecha(2026, 12, 14)},
        {"FECHA", fecha(2026, 1, 31), fecha(2026, 1, 31)},
        {"FECHA", Variant("no es fecha"), Variant()},
        {"LOGICO", Variant(false), Variant(false)},
        {"LOGICO", Variant("NO"), Variant(false)},
        {"LOGICO", Variant("Si"), Variant(true)},
        {"LOGICO", Variant(0), Variant(false)},
        {"LOGICO", Variant("-1"), Variant(true)},
        {"LOGICO", Variant("quizas"), Variant(true)},
        {"TEXTO", Variant(" abc "), Variant(" abc ")},
        {"TEXTOML", Variant(5), Variant(5)},
    };
    for (const auto& c : casos) {
        p.setTipo(c.tipo);
        // Cleared before each case, so that the check below proves setValor itself turns it on.
        p.setOk(false);
        p.setValor(c.entrada);
        EXPECT_TRUE(p.Ok());
        if (c.esperado.isEmpty()) {
            ASSERT_TRUE(p.Valor().isDate()) << c.tipo;
            // Only the day is compared, because the fallback value may carry a time.
            EXPECT_EQ(telvar::VbDate::toQDate(p.Valor().dateValue()), hoy);
        } else {
            EXPECT_EQ(p.Valor(), c.esperado) << c.tipo << " " << c.entrada.toText().toStdString();
        }
    }
}

TEST(TsrParametrosTest, ClausulaJoinsTheGivenValuesSafely)
{
    TsrParametros p;
    EXPECT_EQ(p.CLAUSULA(), "");
    // The default is Empty here and "FV" is the given value, which is what brings it into the
    // clause.
    p.Add("TipoComprobante", "TEXTO", "", Variant(), "comprobantes", "FV", true, Variant(), "");
    p.Add("Bodega", "NUMERO", "", 1, "", Variant(), false, Variant(), "");     // default only: not given
    p.Add("Fecha", "Fecha", "", Variant(), "", fecha(2026, 12, 14), true, Variant(), "");
    p.Add("Sucursal", "NUMERO", "", Variant(), "", "3", true, Variant(), "");
    p.Add("Nombre", "TEXTO", "", Variant(), "", "O'Brien \\ x", false, Variant(), "");
    p.Add("Activo", "LOGICO", "", Variant(), "", true, false, Variant(), "");
    // Bodega is missing because it has only a default. Sucursal was given as the text "3" but is
    // written as a bare number, true becomes -1, and the quote and the backslash inside Nombre are
    // both doubled.
    EXPECT_EQ(p.CLAUSULA(),
              "(TipoComprobante = 'FV') AND (Fecha = '2026-12-14') AND (Sucursal = 3)"
              " AND (Nombre = 'O''Brien \\\\ x') AND (Activo = -1)");

    // It follows later values.
    p.Item("Bodega").setValor("7");
    // An emptied text drops out of the clause, while Bodega, now given, appears in second place,
    // where it was added.
    p.Item("Nombre").setValor("");
    EXPECT_EQ(p.CLAUSULA(), "(TipoComprobante = 'FV') AND (Bodega = 7) AND (Fecha = '2026-12-14')"
                            " AND (Sucursal = 3) AND (Activo = -1)");

    // A name that is no plain column name is quoted as one.
    TsrParametros q;
    q.Add("a b`c", "TEXTO", "", Variant(), "", "x");
    // The backtick inside the name is doubled, so it does not end the quoted name early.
    EXPECT_EQ(q.CLAUSULA(), "(`a b``c` = 'x')");
}

TEST(TsrParametrosTest, DefaultKeywordsResolveThroughTheSession)
{
    // An Empty answer means the word is no keyword and stays as a literal default. The comparison
    // with "PDM" works although the test passes "pdm", because the word arrives in upper case.
    TsrParametros::setResolverDefault([](const QString& palabra) -> Variant {
        if (palabra == "PDM") return fecha(2026, 12, 1);
        return Variant();
    });
    TsrParametros p;
    TsrParametro& desde = p.Add("Desde", "FECHA", "DD/MMM/YYYY", "pdm");
    TsrParametro& otro = p.Add("Otro", "TEXTO", "", "literal");
    // Cleared before the checks: the keyword must have been resolved during Add and its result
    // stored. It also keeps the resolver from reaching other tests.
    TsrParametros::setResolverDefault(nullptr);

    EXPECT_EQ(desde.ValorPred(), fecha(2026, 12, 1));
    EXPECT_EQ(desde.Default(), fecha(2026, 12, 1));
    // The keyword is kept beside its resolved date; for a literal default it stays empty, as
    // checked below.
    EXPECT_EQ(desde.VarDefault(), "PDM");
    EXPECT_EQ(desde.Valor(), fecha(2026, 12, 1));
    EXPECT_FALSE(desde.Ok());
    EXPECT_EQ(otro.ValorPred(), Variant("literal"));
    EXPECT_EQ(otro.VarDefault(), "");

    // Editar opens the editing state and Guardar ends it.
    p.Editar();
    EXPECT_TRUE(p.EnEdicion());
    p.Guardar();
    EXPECT_FALSE(p.EnEdicion());
}
